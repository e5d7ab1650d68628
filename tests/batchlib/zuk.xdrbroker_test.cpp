// Broker and mega-host messages against bytes written with libtirpc.
#include <gtest/gtest.h>

#include <string>

#include "xdr_wire.h"
#include "zuk.xdrbroker.h"

namespace {

Wire megaBytes(int copy1, int copy2, int flags, bool wide, uint64_t v1, uint64_t v2)
{
    Wire w;
    w.s("t1").s("t2").s("t3").s("t4").s("t5").i(copy1).i(copy2).i(8).i(2).s("a").s("b").i(10).i(flags).i(1).s("c");
    for (int i = 0; i < 6; i++)
        w.i(13 + i);
    if (wide)
        w.u64(v1).u64(v2);
    return w;
}

}  // namespace

TEST(XdrBroker, MegaHostSendsWideValuesAtItsEnd)
{
    ZORHeader hdr = hdrOf(34);
    Wire wire = megaBytes(0, 0, 1, true, (1ULL << 32) + 5, (1ULL << 33) + 1);
    struct megaHostInfo mh = {};
    ASSERT_TRUE(decodeWith(xdr_megaHostInfo, wire.bytes, &mh, &hdr));
    EXPECT_STREQ(mh.texts[4], "t5");
    EXPECT_STREQ(mh.list1[1], "b");
    EXPECT_STREQ(mh.list2[0], "c");
    EXPECT_EQ(mh.ints[5], 18);
    EXPECT_EQ(mh.values[0], (1ULL << 32) + 5);
    auto bytes = encodeWith(xdr_megaHostInfo, &mh, &hdr);
    EXPECT_EQ(bytes, wire.bytes);
    // The tail holds the low word first: 00000005 00000001.
    std::vector<char> tail(bytes.end() - 16, bytes.end() - 8);
    EXPECT_EQ(tail, Wire().i(5).i(1).bytes);
    EXPECT_EQ(xdrsize_megaHostInfo(&mh), 5 * 8 + 88 + 3 * 8);
    freeWith(xdr_megaHostInfo, &mh, &hdr);
    EXPECT_EQ(mh.list1, nullptr);

    // Small values travel in fields 6 and 7 too; a flag word without bit 1
    // leaves the values 0 and the tail unread.
    struct megaHostInfo small = {};
    small.values[0] = 7;
    small.values[1] = 0x80000000ULL;
    char t[] = "t";
    for (char *&s : small.texts)
        s = t;
    auto sb = encodeWith(xdr_megaHostInfo, &small, &hdr);
    EXPECT_EQ(std::vector<char>(sb.begin() + 40, sb.begin() + 48), Wire().i(7).i(0).bytes);
    EXPECT_EQ(small.flags & MEGAHOST_WIDE_FLAG, 1);
    Wire narrow = megaBytes(3, 4, 0, false, 0, 0);
    ASSERT_TRUE(decodeWith(xdr_megaHostInfo, narrow.bytes, &mh, &hdr));
    EXPECT_EQ(mh.values[0], 0u);
    EXPECT_EQ(mh.values[1], 0u);
    freeWith(xdr_megaHostInfo, &mh, &hdr);

    struct yaskelmInfoReply empty = {};
    EXPECT_EQ(encodeWith(xdr_yaskelmInfoReply, &empty, &hdr), Wire().i(0).bytes);
    Wire reply;
    reply.i(2).elem(wire).elem(megaBytes(0, 0, 1, false, 0, 0));
    struct yaskelmInfoReply r = {};
    EXPECT_FALSE(decodeWith(xdr_yaskelmInfoReply, reply.bytes, &r, &hdr));   // second one cut
    EXPECT_EQ(r.hosts, nullptr);
    EXPECT_FALSE(decodeWith(xdr_yaskelmInfoReply, Wire().i(-1).bytes, &r, &hdr));
}

TEST(XdrBroker, ResourceAndMultiClusterLists)
{
    ZORHeader hdr = hdrOf(34);
    Wire res;
    res.i(1).elem(Wire().s("r1").i(3).f(1).f(2).f(3).f(4));
    struct yaskelmResourceReply rr = {};
    ASSERT_TRUE(decodeWith(xdr_yaskelmResourceReply, res.bytes, &rr, &hdr));
    EXPECT_FLOAT_EQ(rr.resources[0].floats[3], 4);
    EXPECT_EQ(encodeWith(xdr_yaskelmResourceReply, &rr, &hdr), res.bytes);
    EXPECT_EQ(xdrsize_yaskelmResourceReply(&rr), 4 + 8 + 20 + 4);
    freeWith(xdr_yaskelmResourceReply, &rr, &hdr);

    Wire host;
    host.s("h1").s("h2").s("h3").i(1).i(2).i(3).i(1).s("l1").i(0).i(2).s("x").s("y").i(1).s("f").f(0.5f).i(1).s("k").s(
        "v");
    Wire info1, info2;
    info1.i(1).s("n1").i(1).elem(host);
    info2.i(0).i(0);
    Wire wire;
    wire.add(info1).add(info2);
    struct flMegaHostInfoReply fr = {};
    ASSERT_TRUE(decodeWith(xdr_flMegaHostInfoReply, wire.bytes, &fr, &hdr));
    ASSERT_NE(fr.first, nullptr);
    ASSERT_NE(fr.second, nullptr);
    const struct flMegaHost &h = fr.first->hosts[0];
    EXPECT_STREQ(h.list3[1], "y");
    EXPECT_STREQ(h.floats[0].name, "f");
    EXPECT_STREQ(h.textPairs[0].value, "v");
    EXPECT_EQ(fr.second->numHosts, 0);
    EXPECT_EQ(encodeWith(xdr_flMegaHostInfoReply, &fr, &hdr), wire.bytes);
    freeWith(xdr_flMegaHostInfoReply, &fr, &hdr);
    EXPECT_EQ(fr.first, nullptr);
    Wire cut = info1;
    cut.i(1);
    EXPECT_FALSE(decodeWith(xdr_flMegaHostInfoReply, cut.bytes, &fr, &hdr));
    EXPECT_EQ(fr.first, nullptr);

    struct extHostInfo ext = {};
    ext.totalSlot = 8;
    ext.loanMemUse = 99;
    auto eb = encodeWith(xdr_extHostInfo, &ext, &hdr);
    struct extHostInfo back = {};
    ASSERT_TRUE(decodeWith(xdr_extHostInfo, eb, &back, &hdr));
    EXPECT_EQ(back.loanMemUse, 99);
    EXPECT_EQ(back.totalSlot, 8);
}
