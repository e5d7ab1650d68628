// Host-group control codecs against libtirpc bytes.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrhgctrl.h"

// Exercises the host-group request and reply codecs in both directions, then feeds the decoders
// cut lists and bad counts. One record is reused through each test, which works only because the
// free operation runs after each decode, failed ones included: a refused record may still own
// strings read before the fault. Lists must end up NULL with a count of 0 when they are empty,
// refused or released.
TEST(XdrHgCtrl, RequestBytesAndRoundTrip)
{
    ZORHeader hdr = hdrOf(34);
    char grp[] = "hg1", msg[] = "why", h1[] = "hA", h2[] = "hB";
    struct hgCtrlReq req = {7, grp, 0, NULL, msg};
    EXPECT_EQ(encodeWith(xdr_hgCtrlReq, &req, &hdr), Wire().i(7).s("hg1").i(0).s("why").bytes);
    struct hgCtrlReq back = {};
    ASSERT_TRUE(decodeWith(xdr_hgCtrlReq, Wire().i(7).s("hg1").i(0).s("why").bytes, &back, &hdr));
    EXPECT_EQ(back.hosts, nullptr);
    EXPECT_STREQ(back.message, "why");
    freeWith(xdr_hgCtrlReq, &back, &hdr);

    char *hosts[] = {h1, h2};
    req.numHosts = 2;
    req.hosts = hosts;
    Wire two = Wire().i(7).s("hg1").i(2).s("hA").s("hB").s("why");
    EXPECT_EQ(encodeWith(xdr_hgCtrlReq, &req, &hdr), two.bytes);
    ASSERT_TRUE(decodeWith(xdr_hgCtrlReq, two.bytes, &back, &hdr));
    EXPECT_STREQ(back.hosts[1], "hB");
    freeWith(xdr_hgCtrlReq, &back, &hdr);
    EXPECT_EQ(back.numHosts, 0);

    // Hosts may be NULL when their count is 0, but the message is required. Starting ok at TRUE
    // ensures that the FALSE comes from the encoder.
    req.message = NULL;
    bool_t ok = TRUE;
    encodeWith(xdr_hgCtrlReq, &req, &hdr, &ok);
    EXPECT_FALSE(ok);
}

TEST(XdrHgCtrl, RequestRefusesBadCountsAndCutHosts)
{
    ZORHeader hdr = hdrOf(34);
    struct hgCtrlReq back = {};
    // The count 1000 is positive, but only one short string follows it, so it has to be judged
    // against the bytes that are left.
    for (int count : {-1, 1000}) {
        EXPECT_FALSE(decodeWith(xdr_hgCtrlReq, Wire().i(1).s("g").i(count).s("x").bytes, &back, &hdr)) << count;
        EXPECT_EQ(back.hosts, nullptr);
        EXPECT_EQ(back.numHosts, 0);
        // The group string g was read before the bad count, and this call releases it before the
        // next round decodes into back.
        freeWith(xdr_hgCtrlReq, &back, &hdr);
    }
    // The second host is cut: the list goes, the group string stays for free mode.
    std::vector<char> cut = Wire().i(1).s("g").i(2).s("hA").i(9).bytes;
    // The closing word 9 is read as the length of the second host name, with no characters behind
    // it, after hA was already stored.
    EXPECT_FALSE(decodeWith(xdr_hgCtrlReq, cut, &back, &hdr));
    EXPECT_EQ(back.hosts, nullptr);
    freeWith(xdr_hgCtrlReq, &back, &hdr);
}

TEST(XdrHgCtrl, ReplyBytesAndPartialDecodes)
{
    ZORHeader hdr = hdrOf(34);
    char f1[] = "hX", f2[] = "hY";
    char *fail[] = {f1, f2};
    int reasons[] = {3, 4};
    struct hgCtrlReply reply = {0, 2, NULL, fail, reasons};
    // Both counts come first, then the failed names, then their reasons, so reason 4 belongs to hY
    // by position alone.
    Wire w = Wire().i(0).i(2).s("hX").s("hY").i(3).i(4);
    EXPECT_EQ(encodeWith(xdr_hgCtrlReply, &reply, &hdr), w.bytes);
    struct hgCtrlReply back = {};
    ASSERT_TRUE(decodeWith(xdr_hgCtrlReply, w.bytes, &back, &hdr));
    EXPECT_EQ(back.succHosts, nullptr);
    EXPECT_STREQ(back.failHosts[1], "hY");
    EXPECT_EQ(back.failReasons[1], 4);
    freeWith(xdr_hgCtrlReply, &back, &hdr);
    EXPECT_EQ(back.numFail, 0);

    // Cut in the reasons, the failed hosts or the succeeded hosts; counts
    // beyond the bytes or negative. Free mode cleans whatever stays.
    const std::vector<std::vector<char>> bad = {
        Wire().i(1).i(2).s("hA").s("hX").s("hY").i(3).bytes,
        Wire().i(1).i(2).s("hA").s("hX").bytes,
        Wire().i(2).i(0).s("hA").bytes,
        Wire().i(0).i(-1).bytes,
        Wire().i(0).i(3).s("hX").i(1).bytes,
        Wire().i(-2).i(0).bytes,
    };
    // The entry at index 4, for example, promises three failed hosts, delivers hX, and then gives
    // a length of 1 with no text behind it.
    for (size_t i = 0; i < bad.size(); i++) {
        EXPECT_FALSE(decodeWith(xdr_hgCtrlReply, bad[i], &back, &hdr)) << i;
        freeWith(xdr_hgCtrlReply, &back, &hdr);
    }
}
