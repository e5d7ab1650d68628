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

}  // namespace
