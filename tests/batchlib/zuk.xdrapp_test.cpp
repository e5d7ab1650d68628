// Application profile replies against bytes written with libtirpc.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrapp.h"

namespace {

Wire appBytes(int version, int numKVs)
{
    Wire w;
    w.s("short").s("text");
    for (int i = 1; i <= 8; i++)
        w.i(i * 10);
    w.i(numKVs);
    for (int k = 0; k < numKVs; k++)
        w.elem(Wire().s("key" + std::to_string(k)).s("val" + std::to_string(k)));
    if (version >= 30)
        for (int i = 9; i <= 13; i++)
            w.i(i * 10);
    return w;
}

}  // namespace

TEST(XdrAppInfo, ReplyDecodesAndEncodesAcrossTheVersion30Gate)
{
    for (int version : {29, 30}) {
        Wire wire;
        wire.i(2).elem(appBytes(version, 2)).elem(appBytes(version, 0));
        ZORHeader hdr = hdrOf(version);
        struct appInfoReply reply = {};
        ASSERT_TRUE(decodeWith(xdr_appInfoReply, wire.bytes, &reply, &hdr)) << version;
        ASSERT_EQ(reply.numApps, 2);
        const struct appInfo &a = reply.apps[0];
        EXPECT_STREQ(a.app, "short");
        EXPECT_STREQ(a.appText1, "text");
        EXPECT_EQ(a.appInt1, 10);
        EXPECT_EQ(a.appInt8, 80);
        ASSERT_EQ(a.numKVs, 2);
        EXPECT_STREQ(a.kvs[1].key, "key1");
        EXPECT_STREQ(a.kvs[1].val, "val1");
        EXPECT_EQ(a.appInt9, version >= 30 ? 90 : 0);
        EXPECT_EQ(a.appInt13, version >= 30 ? 130 : 0);
        EXPECT_EQ(reply.apps[1].kvs, nullptr);
        EXPECT_EQ(encodeWith(xdr_appInfoReply, &reply, &hdr), wire.bytes) << version;
        // S("short") and S("text") are 12 each, a pair 24 + 4.
        EXPECT_EQ(xdrsize_appInfoReply(&reply), 4 + (80 + 2 * 28 + 4) + (80 + 4));
        freeWith(xdr_appInfoReply, &reply, &hdr);
        EXPECT_EQ(reply.apps, nullptr);
    }
}

TEST(XdrAppInfo, EmptyReplyAndRefusedReplies)
{
    ZORHeader hdr = hdrOf(30);
    struct appInfoReply reply = {};
    EXPECT_EQ(encodeWith(xdr_appInfoReply, &reply, &hdr), Wire().i(0).bytes);
    ASSERT_TRUE(decodeWith(xdr_appInfoReply, Wire().i(0).bytes, &reply, &hdr));
    EXPECT_EQ(reply.apps, nullptr);

    Wire badPairs = appBytes(30, 0);
    badPairs.bytes.resize(badPairs.bytes.size() - 24);   // numKVs is now the last word
    Wire negative;
    negative.s("a").s("b");
    for (int i = 0; i < 8; i++)
        negative.i(0);
    negative.i(-1);
    const std::vector<char> refused[] = {
        Wire().i(-1).bytes,
        Wire().i(1000).bytes,
        Wire().i(3).elem(appBytes(30, 1)).elem(appBytes(30, 2)).elem(negative).bytes,
        Wire().i(2).elem(appBytes(30, 1)).add(Wire().i(60).s("cut")).bytes,
    };
    for (const auto &bytes : refused) {
        struct appInfoReply r = {};
        EXPECT_FALSE(decodeWith(xdr_appInfoReply, bytes, &r, &hdr));
        EXPECT_EQ(r.apps, nullptr);   // LSan checks that nothing is left
    }
}
