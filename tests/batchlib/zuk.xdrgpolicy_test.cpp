// Global policy daemon codecs against libtirpc bytes; release routines
// after partial decodes run under LeakSanitizer.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrgpolicy.h"

// Compares the policy structures' encoded bytes with sequences built by hand through Wire, then
// decodes those same bytes and reads fields back out of the result. The tests also pin the xdrsize
// functions, whose results are allowances that can exceed the encoded length. Decoding hands
// storage to the target struct, so a decoded struct is released before it is used for another
// decode. Truncated input and negative counts must make a decode fail, and the cut loops stop one
// word short of the full message.
TEST(XdrGpolicy, StatusRequestAndReplyForms)
{
    ZORHeader hdr = hdrOf(34);
    struct globalPolicyStatusReq req = {GPOLICY_STATUS_NAMES, 0, NULL};
    EXPECT_EQ(encodeWith(xdr_globalPolicyStatusReq, &req, &hdr), Wire().i(2).i(0).bytes);
    req.options = 1;
    // With option 1 the name count is left off the wire, so the message is a single word.
    EXPECT_EQ(encodeWith(xdr_globalPolicyStatusReq, &req, &hdr), Wire().i(1).bytes);
    // The size stays at 16 although this form encodes to 4 bytes, so it must not be read as the
    // exact message length.
    EXPECT_EQ(xdrsize_globalPolicyStatusReq(&req), 16);
    struct globalPolicyStatusReq rback = {};
    ASSERT_TRUE(decodeWith(xdr_globalPolicyStatusReq, Wire().i(2).i(1).s("fs1").bytes, &rback, &hdr));
    EXPECT_STREQ(rback.names[0], "fs1");
    freeGlobalPolicyStatusReq(&rback);
    EXPECT_FALSE(decodeWith(xdr_globalPolicyStatusReq, Wire().i(2).i(-1).bytes, &rback, &hdr));
    // The count promises two names but the input ends after one, leaving a half-filled list for
    // the release below.
    EXPECT_FALSE(decodeWith(xdr_globalPolicyStatusReq, Wire().i(2).i(2).s("a").bytes, &rback, &hdr));
    freeGlobalPolicyStatusReq(&rback);

    struct globalPolicyStatusReply reply = {0, NULL};
    // Option 0 sends the option word alone, so a NULL status is legal here.
    EXPECT_EQ(encodeWith(xdr_globalPolicyStatusReply, &reply, &hdr), Wire().i(0).bytes);
    char t1[] = "on", t2[] = "c1", fs[] = "fs1", p1[] = "cl1";
    struct globalFairshareParticipantEnt part = {p1, 3};
    struct globalFairshareStatusEnt ent = {fs, 1, &part};
    struct globalPolicyStatus status = {t1, t2, 1, &ent};
    reply = {GPOLICY_STATUS_FOLLOWS, &status};
    Wire w = Wire().i(-1).s("on").s("c1").i(1).elem(Wire().s("fs1").i(1).elem(Wire().s("cl1").i(3)));
    EXPECT_EQ(encodeWith(xdr_globalPolicyStatusReply, &reply, &hdr), w.bytes);
    // Working outwards, the participant part gives 8 + 8 = 16, the fairshare 40, the status 72,
    // and the whole reply 88 + 4 = 92.
    EXPECT_EQ(xdrsize_globalPolicyStatusReply(&reply),
              ((12 + ((16 + 8 + 8 + (12 + 8 + (8 + 8) + 4)) & ~3) + 4) & ~3) + 4);
    struct globalPolicyStatusReply back = {};
    ASSERT_TRUE(decodeWith(xdr_globalPolicyStatusReply, w.bytes, &back, &hdr));
    ASSERT_NE(back.status, nullptr);
    EXPECT_EQ(back.status->fairshares[0].participants[0].status, 3);
    freeWith(xdr_globalPolicyStatusReply, &back, &hdr);
    EXPECT_EQ(back.status, nullptr);

    // Every cut of the reply fails and its partial result releases cleanly.
    for (size_t n = 4; n < w.bytes.size(); n += 4) {
        std::vector<char> cut(w.bytes.begin(), w.bytes.begin() + (long)n);
        EXPECT_FALSE(decodeWith(xdr_globalPolicyStatusReply, cut, &back, &hdr)) << n;
        // The struct is not reset between rounds, so the next, longer cut decodes into whatever
        // this release leaves behind.
        freeGlobalPolicyStatusReply(&back);
    }
}

// A NULL cluster goes out as an empty string and comes back as "", so a round trip does not
// preserve NULL.
TEST(XdrGpolicy, LoadRequestSendsNullLastStringEmpty)
{
    ZORHeader hdr = hdrOf(34);
    char a[] = "fsA";
    char *names[] = {a};
    struct globalFairshareLoadReq req = {1, names, NULL};
    Wire w = Wire().i(1).s("fsA").s("");
    EXPECT_EQ(encodeWith(xdr_globalFairshareLoadReq, &req, &hdr), w.bytes);
    // 24 is already a multiple of four, so the mask changes nothing and the result is 28.
    EXPECT_EQ(xdrsize_globalFairshareLoadReq(&req), ((12 + 8 + 4) & ~3) + 4);
    struct globalFairshareLoadReq back = {};
    ASSERT_TRUE(decodeWith(xdr_globalFairshareLoadReq, w.bytes, &back, &hdr));
    EXPECT_STREQ(back.cluster, "");
    freeWith(xdr_globalFairshareLoadReq, &back, &hdr);
    EXPECT_EQ(back.names, nullptr);

    // The configuration request keeps nothing of a failed decode.
    struct globalFairshareConfReq conf = {};
    // No release follows this failure, unlike the status request above, so the decoder itself must
    // free the one name it read and clear both fields.
    EXPECT_FALSE(decodeWith(xdr_globalFairshareConfReq, Wire().i(2).s("x").bytes, &conf, &hdr));
    EXPECT_EQ(conf.names, nullptr);
    EXPECT_EQ(conf.numNames, 0);
    EXPECT_FALSE(decodeWith(xdr_globalFairshareConfReq, Wire().i(-5).bytes, &conf, &hdr));
    struct gpolicyReq g = {};
    ASSERT_TRUE(decodeWith(xdr_gpolicyReq, Wire().s("p").s("q").bytes, &g, &hdr));
    EXPECT_STREQ(g.text, "q");
    freeGpolicyReq(&g);
    struct jwdCtrlReq j = {4, a, 1};
    EXPECT_EQ(encodeWith(xdr_jwdCtrlReq, &j, &hdr), Wire().i(4).s("fsA").i(1).bytes);
}

TEST(XdrGpolicy, LoadAndConfigurationRepliesNest)
{
    ZORHeader hdr = hdrOf(34);
    char acct[] = "/g1", who[] = "c2", name[] = "fs1";
    struct participantShareLoad part = {who, {{1, 2, 3, 4}, {0.5f, 2.0f}}};
    struct globalShareAcctEnt sa = {acct, {{5, 6, 7, 8}, {1.5f, -1.0f}}, 1, &part};
    struct globalFairshareLoadEnt ent = {name, 1, 2, &sa};
    struct globalFairshareLoadReply reply = {0, 1, &ent};
    // These float values are exact in binary, which lets the decoded ones be compared with plain
    // equality.
    Wire load1 = Wire().i(1).i(2).i(3).i(4).f(0.5f).f(2.0f);
    Wire load2 = Wire().i(5).i(6).i(7).i(8).f(1.5f).f(-1.0f);
    Wire acctW = Wire().s("/g1").elem(load2).i(1).elem(Wire().s("c2").elem(load1));
    Wire w = Wire().i(0).i(1).elem(Wire().s("fs1").i(1).i(2).elem(acctW));
    EXPECT_EQ(encodeWith(xdr_globalFairshareLoadReply, &reply, &hdr), w.bytes);
    struct globalFairshareLoadReply back = {};
    ASSERT_TRUE(decodeWith(xdr_globalFairshareLoadReply, w.bytes, &back, &hdr));
    // The neighbouring integer is 1, so swapping the two fields would show up here.
    EXPECT_EQ(back.ents[0].type, 2);
    EXPECT_EQ(back.ents[0].accts[0].load.slInts[3], 8);
    EXPECT_EQ(back.ents[0].accts[0].participants[0].load.slFloats[1], 2.0f);
    freeWith(xdr_globalFairshareLoadReply, &back, &hdr);
    // The first cut keeps both leading integers, so a count of one arrives with no entry behind
    // it.
    for (size_t n = 8; n < w.bytes.size(); n += 4) {
        std::vector<char> cut(w.bytes.begin(), w.bytes.begin() + (long)n);
        EXPECT_FALSE(decodeWith(xdr_globalFairshareLoadReply, cut, &back, &hdr)) << n;
        freeGlobalFairshareLoadReply(&back);
    }
    EXPECT_EQ(xdrsize_participantShareLoad(&part), ((8 + 28) & ~3) + 4);

    char m1[] = "u1", last[] = "x";
    char *members[] = {m1};
    // The distinct values 7 and 8 expose a change in field order between the member list and the
    // trailing string.
    struct globalFairshareConfEnt ce = {name, 1, members, 7, 8, last};
    struct globalFairshareConfReply cr = {0, 1, &ce};
    Wire cw = Wire().i(0).i(1).elem(Wire().s("fs1").i(1).s("u1").i(7).i(8).s("x"));
    EXPECT_EQ(encodeWith(xdr_globalFairshareConfReply, &cr, &hdr), cw.bytes);
    // The terms add up to 64, already aligned, and the final 4 makes 68.
    EXPECT_EQ(xdrsize_globalFairshareConfReply(&cr), ((24 + 12 + 8 + 8 + 8 + 4) & ~3) + 4);
    struct globalFairshareConfReply cback = {};
    ASSERT_TRUE(decodeWith(xdr_globalFairshareConfReply, cw.bytes, &cback, &hdr));
    EXPECT_STREQ(cback.ents[0].members[0], "u1");
    freeGlobalFairshareConfReply(&cback);
    for (size_t n = 8; n < cw.bytes.size(); n += 4) {
        std::vector<char> cut(cw.bytes.begin(), cw.bytes.begin() + (long)n);
        EXPECT_FALSE(decodeWith(xdr_globalFairshareConfReply, cut, &cback, &hdr)) << n;
        freeGlobalFairshareConfReply(&cback);
    }
}
