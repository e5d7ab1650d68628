// Tag codecs: a tag's rows interleave its value columns on the wire,
// compared with libtirpc's xdr_int and xdr_double bytes.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrtag.h"

namespace {

// Checks the tag codecs in both directions: encoded structs must equal bytes put together by hand,
// and decoding those bytes must restore the fields. dbl appends one double and returns the same
// Wire, which the tests build up as the expected bytes. Cut or miscounted input is then decoded
// into the same targets, which relies on a free or a refused decode leaving no old pointers in
// them.
Wire &dbl(Wire &w, double v)
{
    return w.raw([&](XDR *x) { return xdr_double(x, &v); });
}

}  // namespace

TEST(XdrTag, TagRowsInterleaveColumns)
{
    ZORHeader hdr = hdrOf(34);
    char n[] = "t1", a[] = "a", b[] = "", c[] = "ccc";
    int i1[] = {1, 2}, i2[] = {10, 20};
    double d1[] = {0.5, 1.5}, d2[] = {-2.25, 3e9}, d3[] = {7.0, 1e-3};
    struct tagInfo tag = {n, a, b, c, 42, 2, i1, d1, d2, i2, d3};
    Wire w = Wire().s("t1").s("a").s("").s("ccc").i(42).i(2);
    // The struct holds five separate columns, but the wire goes row by row: row 0 is 1, 0.5,
    // -2.25, 10, 7.0, and row 1 follows it.
    for (int r = 0; r < 2; r++) {
        w.i(i1[r]);
        dbl(w, d1[r]);
        dbl(w, d2[r]);
        w.i(i2[r]);
        dbl(w, d3[r]);
    }
    EXPECT_EQ(encodeWith(xdr_tagInfo, &tag, &hdr), w.bytes);
    // The last term is the rows: 4 + 8 + 8 + 4 + 8 = 32 bytes each, twice.
    EXPECT_EQ(xdrsize_tagInfo(&tag), 8 + 8 + 8 + 12 + 44 + 64);

    struct tagInfoReply reply = {1, &tag};
    Wire framed = Wire().i(1).elem(w);
    EXPECT_EQ(encodeWith(xdr_tagInfoReply, &reply, &hdr), framed.bytes);
    struct tagInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_tagInfoReply, framed.bytes, &back, &hdr));
    ASSERT_EQ(back.numTags, 1);
    EXPECT_EQ(back.tags[0].valInt2[1], 20);
    EXPECT_EQ(back.tags[0].valDbl2[1], 3e9);
    EXPECT_EQ(back.tags[0].valDbl3[1], 1e-3);
    EXPECT_STREQ(back.tags[0].text4, "ccc");
    freeWith(xdr_tagInfoReply, &back, &hdr);
    EXPECT_EQ(back.tags, nullptr);

    // A cut row, a negative count and a count beyond the bytes release it all.
    std::vector<char> cut(w.bytes.begin(), w.bytes.end() - 4);
    struct tagInfo t = {};
    EXPECT_FALSE(decodeWith(xdr_tagInfo, cut, &t, &hdr));
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(t.valInt1, nullptr);
    for (int k : {-1, 3}) {
        Wire bad = Wire().s("t").s("").s("").s("").i(0).i(k);
        EXPECT_FALSE(decodeWith(xdr_tagInfo, bad.bytes, &t, &hdr)) << k;
        EXPECT_EQ(t.name, nullptr);
    }
    // Two tags are announced but one follows, so the good first tag must be given up too.
    EXPECT_FALSE(decodeWith(xdr_tagInfoReply, Wire().i(2).elem(w).bytes, &back, &hdr));
    EXPECT_EQ(back.tags, nullptr);
}

TEST(XdrTag, RequestAndCleanReply)
{
    ZORHeader hdr = hdrOf(34);
    char name[] = "grp", t1[] = "x", t2[] = "yy";
    char *tags[] = {t1, t2};
    struct tagInfoReq req = {5, 2, name, tags};
    Wire w = Wire().i(5).i(2).s("grp").s("x").s("yy");
    EXPECT_EQ(encodeWith(xdr_tagInfoReq, &req, &hdr), w.bytes);
    // The sum 40 is already a multiple of four, so the mask leaves it alone and the result is 44.
    EXPECT_EQ(xdrsize_tagInfoReq(&req), ((16 + 8 + 8 + 8) & ~3) + 4);
    struct tagInfoReq rback = {};
    ASSERT_TRUE(decodeWith(xdr_tagInfoReq, w.bytes, &rback, &hdr));
    EXPECT_STREQ(rback.tags[1], "yy");
    freeWith(xdr_tagInfoReq, &rback, &hdr);
    EXPECT_EQ(rback.numTags, 0);
    EXPECT_EQ(rback.options, 0);
    EXPECT_FALSE(decodeWith(xdr_tagInfoReq, Wire().i(5).i(-3).s("grp").bytes, &rback, &hdr));
    freeWith(xdr_tagInfoReq, &rback, &hdr);

    char cn[] = "old";
    char *coded[] = {cn};
    int codes[] = {9};
    struct tagInfoCleanReply clean = {0, 1, NULL, coded, codes};
    Wire cw = Wire().i(0).i(1).s("old").i(9);
    EXPECT_EQ(encodeWith(xdr_tagInfoCleanReply, &clean, &hdr), cw.bytes);
    EXPECT_EQ(xdrsize_tagInfoCleanReply(&clean), 20 + 12 + 4);
    struct tagInfoCleanReply cback = {};
    ASSERT_TRUE(decodeWith(xdr_tagInfoCleanReply, cw.bytes, &cback, &hdr));
    EXPECT_EQ(cback.names, nullptr);
    EXPECT_STREQ(cback.codedNames[0], "old");
    EXPECT_EQ(cback.codes[0], 9);
    freeWith(xdr_tagInfoCleanReply, &cback, &hdr);
    EXPECT_EQ(cback.codes, nullptr);
    // In turn: the second coded name is missing, the first count is negative, and the code after
    // "b" is missing. cback is freed after each refusal because the next round decodes into it
    // again.
    for (const auto &bad : {Wire().i(0).i(2).s("old").i(9).bytes, Wire().i(-1).i(0).bytes,
                            Wire().i(1).i(1).s("a").s("b").bytes}) {
        EXPECT_FALSE(decodeWith(xdr_tagInfoCleanReply, bad, &cback, &hdr));
        freeWith(xdr_tagInfoCleanReply, &cback, &hdr);
    }
}
