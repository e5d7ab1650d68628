/*
 * Checks the XDR codecs for live configuration requests, packs of such requests, counted reply
 * texts and the simulation status reply. Encoded bytes are compared with a Wire put together by
 * hand, then decoded into a fresh record, checked and mostly released through the same codec in
 * free mode. Damaged bodies come last in several tests: the decode has to fail and leave the
 * record in a state that can still be released or reused.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "xdr_wire.h"
#include "zuk.xdrlive.h"

namespace {

TEST(LiveConfRequest, WireFormAndNullComments)
{
    char q1[] = "q1", kv[] = "A=B";
    struct liveConfRequest req = {1, 2, q1, kv, NULL, 0};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_liveConfRequest, &req, &hdr);
    Wire want;
    want.raw([](XDR *x) { enum_t e = 1; return xdr_enum(x, &e); })
        .raw([](XDR *x) { enum_t e = 2; return xdr_enum(x, &e); })
        .s("q1").s("A=B").s("").i(0);
    EXPECT_EQ(got, want.bytes);
    // The computed size is an upper bound, not the exact length: it gives 40 here, while the
    // encoded body takes 32 bytes.
    EXPECT_GE(xdrsize_liveConfRequest(&req), (int)got.size());
    EXPECT_EQ(xdrsize_liveConfRequest(&req), 8 + 12 + 8 + 12);

    struct liveConfRequest back;
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_liveConfRequest, got, &back, &hdr));
    EXPECT_EQ(back.actions, 1);
    EXPECT_EQ(back.object_type, 2);
    EXPECT_STREQ(back.identity, "q1");
    EXPECT_STREQ(back.key_value, "A=B");
    ASSERT_NE(back.comments, nullptr);   // NULL went out as the empty string
    EXPECT_STREQ(back.comments, "");
    freeWith(xdr_liveConfRequest, &back, &hdr);
    EXPECT_EQ(back.identity, nullptr);

    // A body cut inside the strings fails.
    got.resize(got.size() - 8);
    memset(&back, 0, sizeof back);
    // The eight bytes removed held the count of the empty comments and the final int, so identity
    // and key_value decode before the failure and the free below has to cope with a half-filled
    // request.
    EXPECT_FALSE(decodeWith(xdr_liveConfRequest, got, &back, &hdr));
    freeWith(xdr_liveConfRequest, &back, &hdr);
}

TEST(LiveConfRequest, ReplyTextCodec)
{
    ZORHeader hdr = hdrOf(34);
    char *text = (char *)"kept";
    XDR x;
    char buf[64];
    xdrmem_create(&x, buf, sizeof buf, XDR_ENCODE);
    EXPECT_FALSE(xdr_var_string4hdr(NULL, &text, &hdr));
    EXPECT_FALSE(xdr_var_string4hdr(&x, NULL, &hdr));
    EXPECT_FALSE(xdr_var_string4hdr(&x, &text, NULL));
    xdr_destroy(&x);

    char *none = NULL;
    // A null text behind a valid pointer goes out as an empty string, unlike the null arguments
    // refused above.
    std::vector<char> empty = encodeWith(xdr_var_string4hdr, &none, &hdr);
    EXPECT_EQ(empty, Wire().s("").bytes);
    char *out = NULL;
    ASSERT_TRUE(decodeWith(xdr_var_string4hdr, empty, &out, &hdr));
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "");
    free(out);

    std::vector<char> msg = Wire().s("Queue <q1> is not defined").bytes;
    out = NULL;
    ASSERT_TRUE(decodeWith(xdr_var_string4hdr, msg, &out, &hdr));
    EXPECT_STREQ(out, "Queue <q1> is not defined");
    // Free mode leaves the caller's text to the caller.
    freeWith(xdr_var_string4hdr, &out, &hdr);
    ASSERT_NE(out, nullptr);
    free(out);

    // A failed decode leaves the pointer as it was.
    char *before = text;
    msg.resize(msg.size() - 4);
    // The text has 25 characters and 3 bytes of padding. Without the last four bytes 24 characters
    // remain, one short of the count in front.
    EXPECT_FALSE(decodeWith(xdr_var_string4hdr, msg, &text, &hdr));
    EXPECT_EQ(text, before);
}

TEST(LiveConfRequest, SimulationStatusReply)
{
    struct simStatusReply r = {3, 1000, 2000};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_simStatusReply, &r, &hdr);
    EXPECT_EQ(got, Wire().i(3).i(1000).i(2000).bytes);
    struct simStatusReply back = {0, 0, 0};
    ASSERT_TRUE(decodeWith(xdr_simStatusReply, got, &back, &hdr));
    EXPECT_EQ(back.status, 3);
    EXPECT_EQ(back.startTime, 1000);
    EXPECT_EQ(back.currentTime, 2000);
}

// Builds the expected bytes of one request. Pass "" for comments where the request holds NULL,
// since NULL travels as the empty string.
Wire liveWire(int action, int type, const char *id, const char *kv, const char *comments, int options)
{
    return Wire()
        .raw([&](XDR *x) { enum_t e = action; return xdr_enum(x, &e); })
        .raw([&](XDR *x) { enum_t e = type; return xdr_enum(x, &e); })
        .s(id).s(kv).s(comments).i(options);
}

TEST(LiveConfPack, RequestsAsElementsAndNothingKeptOnFailure)
{
    struct liveConfRequest reqs[] = {{1, 2, (char *)"q1", (char *)"A=B", (char *)"c", 0},
                                     {3, 4, (char *)"host9", (char *)"X=Y", NULL, 7}};
    struct liveConfPackRequest pack = {2, reqs};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_liveConfPackRequest, &pack, &hdr);
    Wire first = liveWire(1, 2, "q1", "A=B", "c", 0), second = liveWire(3, 4, "host9", "X=Y", "", 7);
    EXPECT_EQ(got, Wire().i(2).elem(first).elem(second).bytes);
    int want = 4 + 16 + xdrsize_liveConfRequest(&reqs[0]) + 4 + xdrsize_liveConfRequest(&reqs[1]) + 4;
    // Rounding down and then adding four leaves room even when the sum is already a multiple of
    // four: both 40 and 43 become 44.
    EXPECT_EQ(xdrsize_liveConfPackRequest(&pack), (want & ~3) + 4);
    EXPECT_EQ(xdrsize_liveConfPackRequest(NULL), 0);

    struct liveConfPackRequest back = {};
    ASSERT_TRUE(decodeWith(xdr_liveConfPackRequest, got, &back, &hdr));
    ASSERT_EQ(back.numRequests, 2);
    EXPECT_STREQ(back.requests[1].identity, "host9");
    EXPECT_EQ(back.requests[1].seq, 7);
    freeWith(xdr_liveConfPackRequest, &back, &hdr);
    EXPECT_EQ(back.requests, nullptr);

    // The second request cut inside its texts, or a count beyond the bytes:
    // nothing stays allocated.
    std::vector<char> cut = Wire().i(2).elem(first).bytes;
    std::vector<char> tail = second.bytes;
    Wire partial;
    partial.bytes = cut;
    // An element begins with an int that counts itself too, hence the 4 added. The 16 bytes that
    // follow hold two enums, the identity count and "host", so the cut falls inside "host9".
    partial.i((int)tail.size() + 4);
    partial.bytes.insert(partial.bytes.end(), tail.begin(), tail.begin() + 16);
    for (const std::vector<char> &bad : {partial.bytes, Wire().i(1 << 24).bytes}) {
        struct liveConfPackRequest b = {};
        EXPECT_FALSE(decodeWith(xdr_liveConfPackRequest, bad, &b, &hdr));
        EXPECT_EQ(b.requests, nullptr);
        EXPECT_EQ(b.numRequests, 0);
    }
}

}  // namespace
