// Pool and power codecs: encoders announce what they add at version 34,
// and the power reply against libtirpc bytes.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrgpool.h"

// Checks the pool reply, the pool request and the power reply by sending records through
// encodeWith and decodeWith, with Wire building the expected or damaged bytes by hand. The header
// carries state between the two directions: the pool encoder sets bits in it, and the decoder is
// then given that same header. Records are reused from step to step, so each decode relies on the
// free before it, or on a failed decode having left the list pointer NULL.
TEST(XdrGuarPool, Version34EncoderAnnouncesItsExtensions)
{
    char name[] = "P1", con[] = "sla1", host[] = "hostA", adm[] = "adm", e[] = "";
    struct guarConsumer c = {};
    c.name = con;
    c.conInts[2] = 3;
    c.extCon.memLoanUse = 11;
    struct guarHost h = {};
    h.name = host;
    h.extHost.availPkg = 2;
    struct guaranteedResourcePoolEnt pool = {};
    pool.name = name;
    pool.poolText2 = pool.poolText3 = pool.poolText4 = pool.poolText5 = e;
    pool.numConsumers = 1;
    pool.consumers = &c;
    pool.numHosts = 1;
    pool.hosts = &h;
    pool.extraInfo.admins = adm;
    pool.extraInfo.totalMem = 64;
    struct guaranteedResourcePoolInfoReply reply = {1, &pool};
    ZORHeader hdr = hdrOf(34);
    // The encode must come before the flag checks and the decode below, because it writes the
    // extension bits into hdr.
    auto bytes = encodeWith(xdr_guaranteedResourcePoolInfoReply, &reply, &hdr);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(hdr.reserved0 & GPOOL_EXT_FLAG);
    EXPECT_EQ(hdr.reserved1 & GPOOL_CON_EXT_WORD, (uint32_t)GPOOL_CON_EXT_WORD);
    // A loose lower bound only: the estimate has to exceed half of the bytes really sent.
    EXPECT_GT(xdrSize_guaranteedResourcePoolInfoReply(&reply), (int)bytes.size() / 2);

    struct guaranteedResourcePoolInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_guaranteedResourcePoolInfoReply, bytes, &back, &hdr));
    ASSERT_EQ(back.numPools, 1);
    EXPECT_EQ(back.pools[0].consumers[0].extCon.memLoanUse, 11);
    EXPECT_EQ(back.pools[0].hosts[0].extHost.availPkg, 2);
    EXPECT_STREQ(back.pools[0].extraInfo.admins, "adm");
    EXPECT_EQ(back.pools[0].extraInfo.totalMem, 64);
    freeWith(xdr_guaranteedResourcePoolInfoReply, &back, &hdr);
    EXPECT_EQ(back.pools, nullptr);

    // A cut reply leaves nothing behind; a negative count is refused.
    bytes.resize(bytes.size() - 12);
    EXPECT_FALSE(decodeWith(xdr_guaranteedResourcePoolInfoReply, bytes, &back, &hdr));
    EXPECT_EQ(back.pools, nullptr);
    EXPECT_FALSE(decodeWith(xdr_guaranteedResourcePoolInfoReply, Wire().i(-1).bytes, &back, &hdr));
}

TEST(XdrGuarPool, RequestGatesItsFurtherString)
{
    char n1[] = "P1", text[] = "";
    char *names[] = {n1};
    struct guaranteedResourcePoolInfoReq req = {1, names, text};
    ZORHeader v25 = hdrOf(25), v26 = hdrOf(26);
    Wire full;
    full.i(1).s("P1").s("");
    // Even at version 25 the encoder sends the further string: 4 bytes of count, 8 for P1 with
    // length and padding, 4 for the empty text, 16 in all.
    EXPECT_EQ(encodeWith(xdr_guaranteedResourcePoolInfoReq, &req, &v25), full.bytes);
    struct guaranteedResourcePoolInfoReq back = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_guaranteedResourcePoolInfoReq, full.bytes, &back, &v25, &used));
    // The version 25 decoder stops after the names, 4 + 8 = 12 bytes, and leaves the last 4
    // unread, so reqText stays NULL.
    EXPECT_EQ(used, 12u);
    EXPECT_EQ(back.reqText, nullptr);
    freeWith(xdr_guaranteedResourcePoolInfoReq, &back, &v25);
    ASSERT_TRUE(decodeWith(xdr_guaranteedResourcePoolInfoReq, full.bytes, &back, &v26));
    EXPECT_STREQ(back.reqText, "");
    EXPECT_STREQ(back.poolNames[0], "P1");
    freeWith(xdr_guaranteedResourcePoolInfoReq, &back, &v26);
    // Two names are announced but one follows, so the decoder must give back the name it already
    // read together with the array.
    EXPECT_FALSE(decodeWith(xdr_guaranteedResourcePoolInfoReq, Wire().i(2).s("P1").bytes, &back, &v26));
    EXPECT_EQ(back.poolNames, nullptr);
    EXPECT_EQ(xdrSize_guaranteedResourcePoolInfoReq(&req), 8 + 12 + 8);
}

TEST(XdrGuarPool, PowerPoliciesFollowOnlyWhenAnnounced)
{
    ZORHeader hdr = hdrOf(34);
    struct rsrcInfoReply reply = {};
    ASSERT_TRUE(decodeWith(xdr_rsrcInfoReply, Wire().i(1).i(0).bytes, &reply, &hdr));
    EXPECT_EQ(reply.power, nullptr);
    EXPECT_EQ(encodeWith(xdr_rsrcInfoReply, &reply, &hdr), Wire().i(1).i(0).bytes);

    Wire wire;
    // Unlike the 0 above, the second word is now 1 and a power block follows. Its single policy
    // holds a name, two hosts, a further text and five integers, the last of which lands in
    // policyInts[4].
    wire.i(1).i(1).i(1).elem(Wire().s("pol").i(2).s("h1").s("h2").s("x").i(1).i(2).i(3).i(4).i(5));
    ASSERT_TRUE(decodeWith(xdr_rsrcInfoReply, wire.bytes, &reply, &hdr));
    ASSERT_NE(reply.power, nullptr);
    ASSERT_EQ(reply.power->numPolicies, 1);
    EXPECT_STREQ(reply.power->policies[0].hosts[1], "h2");
    EXPECT_EQ(reply.power->policies[0].policyInts[4], 5);
    EXPECT_EQ(encodeWith(xdr_rsrcInfoReply, &reply, &hdr), wire.bytes);
    freeWith(xdr_rsrcInfoReply, &reply, &hdr);
    EXPECT_EQ(reply.power, nullptr);

    // A policy with empty strings and no hosts is the smallest one.
    Wire smallest;
    smallest.i(1).i(1).i(1).elem(Wire().s("").i(0).s("").i(1).i(2).i(3).i(4).i(5));
    ASSERT_TRUE(decodeWith(xdr_rsrcInfoReply, smallest.bytes, &reply, &hdr));
    ASSERT_NE(reply.power, nullptr);
    EXPECT_EQ(reply.power->policies[0].policyInts[4], 5);
    EXPECT_EQ(encodeWith(xdr_rsrcInfoReply, &reply, &hdr), smallest.bytes);
    freeWith(xdr_rsrcInfoReply, &reply, &hdr);

    Wire cut = wire;
    // Drops the fifth integer, so the decode fails with the policy nearly complete. No free
    // follows, which means the failing decode itself has to release the block and reset the
    // pointer.
    cut.bytes.resize(cut.bytes.size() - 4);
    EXPECT_FALSE(decodeWith(xdr_rsrcInfoReply, cut.bytes, &reply, &hdr));
    EXPECT_EQ(reply.power, nullptr);
}

