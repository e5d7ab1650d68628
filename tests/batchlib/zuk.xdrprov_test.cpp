// Provisioning reply codecs: field order against libtirpc bytes, the
// version gates and the job-id pairs of a provisioned host.
#include <gtest/gtest.h>

#include "xdr_wire.h"
#include "zuk.xdrprov.h"

namespace {

// Builds the expected reply field by field in wire order, so a codec that swaps two fields cannot
// match it. With withLast false the bytes stop just before the seventh string, which is where a
// version 26 reader has to stop.
Wire paramsWire(bool withLast)
{
    Wire w = Wire().s("a").s("");
    for (int i = 0; i < GK_PARAM_INTS; i++)
        w.i(i);
    w.s("c").i(13).s("").i(14).s("").i(15).i(16).s("").i(17).i(18);
    if (withLast)
        w.s("g");
    return w;
}

// A host with job 1234[5] and job 77, one name; every other string NULL.
Wire hostWire()
{
    Wire w = Wire().s("").s("").i(1).i(2).i(3).s("").s("").s("").i(-9).i(4).i(10);
    for (int i = 0; i < 7; i++)
        w.s("");
    // These are the two list counts, ghLong3, the three times and ghInt4. The lists themselves
    // come after all the scalars, so a decoder holds both counts before it reaches an entry.
    w.i(2).i(1).i(11).i(100).i(200).i(300).i(5);
    // Each job id takes two words, the job and then its array index. Plain job 77 therefore
    // travels as 77 and 0.
    return w.i(1234).i(5).i(77).i(0).s("vm1");
}

}  // namespace

// The version gate lies on the decoding side. Encoding under version 26 still writes the last
// string, while decoding the same bytes under 26 leaves it unread and decoding under 27 requires
// it.
TEST(XdrProvision, ParameterReplyGatesItsLastString)
{
    char a[] = "a", c[] = "c", g[] = "g";
    struct gkParameterDataReply p = {};
    p.gmText1 = a;
    p.gmText3 = c;
    p.gmText7 = g;
    for (int i = 0; i < GK_PARAM_INTS; i++)
        p.gmInts[i] = i;
    p.gmInt13 = 13, p.gmInt14 = 14, p.gmInt15 = 15, p.gmInt16 = 16, p.gmInt17 = 17, p.gmInt18 = 18;
    ZORHeader v26 = hdrOf(26), v27 = hdrOf(27);
    // NULL single strings travel as "" whatever the peer.
    EXPECT_EQ(encodeWith(xdr_gkParameterDataReply, &p, &v26), paramsWire(true).bytes);
    EXPECT_EQ(xdrsize_gkParameterDataReply(&p), 7 * 8 + 72);
    struct gkParameterDataReply back = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_gkParameterDataReply, paramsWire(true).bytes, &back, &v26, &used));
    EXPECT_EQ(back.gmText7, nullptr);
    // The count of bytes used shows that the trailing "g" was left in the stream and not read and
    // dropped.
    EXPECT_EQ(used, (u_int)paramsWire(false).bytes.size());
    ASSERT_NE(back.gmText2, nullptr);
    EXPECT_STREQ(back.gmText2, "");
    EXPECT_EQ(back.gmInt18, 18);
    freeWith(xdr_gkParameterDataReply, &back, &v26);
    ASSERT_TRUE(decodeWith(xdr_gkParameterDataReply, paramsWire(true).bytes, &back, &v27));
    EXPECT_STREQ(back.gmText7, "g");
    freeGkParameterDataReply(&back);
    // The missing string fails the decode only after the earlier fields were read. The NULL
    // gmText1 shows that those partial results were released and cleared.
    EXPECT_FALSE(decodeWith(xdr_gkParameterDataReply, paramsWire(false).bytes, &back, &v27));
    EXPECT_EQ(back.gmText1, nullptr);
    EXPECT_FALSE(xdr_gkParameterDataReply(NULL, &p, &v26));
}

TEST(XdrProvision, HostJobIdsTravelAsPairs)
{
    int64_t ids[2];
    jobId32To64(&ids[0], 1234, 5);
    // An id without an array index is just the job number, so 77 needs no packing.
    ids[1] = 77;
    char vm[] = "vm1";
    char *names[] = {vm};
    struct gkHostInfoEnt h = {};
    h.ghInt1 = 1, h.ghInt2 = 2, h.ghEnum1 = 3, h.ghLong1 = -9, h.ghInt3 = 4, h.ghLong2 = 10;
    h.numJobIds = 2, h.numNames = 1, h.ghLong3 = 11;
    h.ghTime1 = 100, h.ghTime2 = 200, h.ghTime3 = 300, h.ghInt4 = 5;
    h.jobIds = ids;
    h.names = names;
    ZORHeader v25 = hdrOf(25), v26 = hdrOf(26);
    EXPECT_EQ(encodeWith(xdr_gkHostInfoEnt, &h, &v26), hostWire().bytes);
    // The estimate may exceed the real size. Here it is 96 + 16 + 52 + 16 = 180 bytes, while the
    // record encodes to 124, because an empty string takes 4 bytes on the wire but is estimated at
    // 8.
    EXPECT_EQ(xdrsize_gkHostInfoEnt(&h), 12 * 8 + 16 + 52 + 16);

    struct gkHostDataReply reply = {1, &h, 8};
    Wire w = Wire().i(1).elem(hostWire()).i(8);
    // Encoded under version 25, the trailing 8 is still written. As with the parameter reply, the
    // version matters when decoding.
    EXPECT_EQ(encodeWith(xdr_gkHostDataReply, &reply, &v25), w.bytes);
    struct gkHostDataReply back = {};
    ASSERT_TRUE(decodeWith(xdr_gkHostDataReply, w.bytes, &back, &v26));
    EXPECT_EQ(back.ghdInt1, 8);
    ASSERT_EQ(back.numHosts, 1);
    EXPECT_EQ(back.hosts[0].jobIds[0], ids[0]);
    EXPECT_EQ(back.hosts[0].jobIds[1], 77);
    // The value crossed the wire as a 32-bit word, so the decoder has to extend its sign.
    EXPECT_EQ(back.hosts[0].ghLong1, -9);
    EXPECT_STREQ(back.hosts[0].names[0], "vm1");
    EXPECT_STREQ(back.hosts[0].ghText12, "");
    freeWith(xdr_gkHostDataReply, &back, &v26);
    // An older peer stops before the trailing int.
    std::vector<char> old = Wire().i(1).elem(hostWire()).bytes;
    ASSERT_TRUE(decodeWith(xdr_gkHostDataReply, old, &back, &v25));
    EXPECT_EQ(back.ghdInt1, -1);
    freeGkHostDataReply(&back);

    // Counts beyond the bytes or negative fail with nothing left over.
    Wire bad = Wire().s("").s("").i(1).i(2).i(3).s("").s("").s("").i(0).i(4).i(0);
    // The record stops right before its counts, so the cases below can append their own.
    for (int i = 0; i < 7; i++)
        bad.s("");
    // Entries of the smallest size fill the reply exactly.
    Wire least = bad;
    // Twelve empty strings and thirteen words make 100 bytes, the least a host can take. A count
    // check that assumed a larger minimum would refuse this valid reply of two.
    least.i(0).i(0).i(0).i(0).i(0).i(0).i(0);
    ASSERT_TRUE(decodeWith(xdr_gkHostDataReply, Wire().i(2).elem(least).elem(least).i(3).bytes, &back, &v26));
    EXPECT_EQ(back.numHosts, 2);
    EXPECT_EQ(back.ghdInt1, 3);
    freeGkHostDataReply(&back);
    // Each pair is a job-id count and a name count: five ids or nine names with no entry bytes
    // behind them, then a negative value for each.
    for (auto counts : {std::pair<int, int>{5, 0}, {0, 9}, {-1, 0}, {0, -1}}) {
        Wire b = bad;
        b.i(counts.first).i(counts.second).i(0).i(0).i(0).i(0).i(0);
        EXPECT_FALSE(decodeWith(xdr_gkHostDataReply, Wire().i(1).elem(b).bytes, &back, &v26));
        EXPECT_EQ(back.hosts, nullptr);
    }
}

// Encoding under version 24 already writes both name lists, but a decoder under 24 stops after the
// first and leaves the second as a zero count and NULL. From 25 the second list is required, so
// the shorter record fails.
TEST(XdrProvision, TemplateSecondListFromVersion25)
{
    char t1[] = "tmpl", n1[] = "img", n2[] = "zone";
    char *l1[] = {n1}, *l2[] = {n2};
    struct gkTemplateInfoEnt t = {};
    t.gtEnum1 = 2, t.gtText1 = t1, t.gtInt1 = 3, t.gtInt2 = 4;
    t.numNames1 = 1, t.names1 = l1, t.numNames2 = 1, t.names2 = l2;
    Wire head = Wire().i(2).s("tmpl").s("").i(3).s("").s("").s("").s("").s("").i(4).i(1).s("img");
    Wire full = head;
    full.i(1).s("zone");
    ZORHeader v24 = hdrOf(24), v25 = hdrOf(25);
    EXPECT_EQ(encodeWith(xdr_gkTemplateInfoEnt, &t, &v24), full.bytes);
    EXPECT_EQ(xdrsize_gkTemplateInfoEnt(&t), 12 + 6 * 8 + 16 + 16 + 4 + 16);
    struct gkTemplateDataReply back = {};
    ASSERT_TRUE(decodeWith(xdr_gkTemplateDataReply, Wire().i(1).elem(head).bytes, &back, &v24));
    EXPECT_EQ(back.templates[0].numNames2, 0);
    EXPECT_EQ(back.templates[0].names2, nullptr);
    EXPECT_STREQ(back.templates[0].names1[0], "img");
    freeWith(xdr_gkTemplateDataReply, &back, &v24);
    ASSERT_TRUE(decodeWith(xdr_gkTemplateDataReply, Wire().i(1).elem(full).bytes, &back, &v25));
    EXPECT_STREQ(back.templates[0].names2[0], "zone");
    freeGkTemplateDataReply(&back);
    EXPECT_FALSE(decodeWith(xdr_gkTemplateDataReply, Wire().i(1).elem(head).bytes, &back, &v25));
    EXPECT_EQ(back.templates, nullptr);
}

// Covers three levels of nesting, an action inside a provision inside a reply, where each nested
// record is preceded by its own length.
TEST(XdrProvision, ProvisionReplyWithActions)
{
    ZORHeader hdr = hdrOf(34);
    char x[] = "x", nm[] = "n1", rn[] = "r";
    char *names[] = {nm}, *rnames[] = {rn};
    struct gkActionInfoEnt act = {1, 2, 3, 4, x, NULL, NULL, 5, NULL};
    struct gkProvisionInfoEnt p = {x, NULL, NULL, 10, 20, 6, 1, names, 1, &act};
    struct gkProvisionReply reply = {1, &p, 1, rnames};
    Wire aw = Wire().i(1).i(2).i(3).i(4).s("x").s("").s("").i(5).s("");
    Wire pw = Wire().s("x").s("").s("").i(10).i(20).i(6).i(1).s("n1").i(1).elem(aw);
    Wire w = Wire().i(1).elem(pw).i(1).s("r");
    EXPECT_EQ(encodeWith(xdr_gkProvisionReply, &reply, &hdr), w.bytes);
    EXPECT_EQ(xdrsize_gkActionInfoEnt(&act), 32 + 20);
    // The last 56 is the action's 52 plus 4 for its length word. The reply below does the same
    // with this sum, turning 116 into 120.
    EXPECT_EQ(xdrsize_gkProvisionInfoEnt(&p), 24 + 12 + 24 + 56);
    EXPECT_EQ(xdrsize_gkProvisionReply(&reply), 4 + 120 + 4 + 12);
    struct gkProvisionReply back = {};
    ASSERT_TRUE(decodeWith(xdr_gkProvisionReply, w.bytes, &back, &hdr));
    EXPECT_EQ(back.provisions[0].actions[0].gaEnum2, 5);
    EXPECT_STREQ(back.provisions[0].actions[0].gaText4, "");
    EXPECT_EQ(back.provisions[0].gpTime2, 20);
    EXPECT_STREQ(back.names[0], "r");
    freeWith(xdr_gkProvisionReply, &back, &hdr);
    // XDR data moves in 4-byte units, so the 108-byte reply is cut at 4, 8 and so on up to 104. At
    // the last cuts the provision has been decoded in full and only the name list is incomplete,
    // yet both lists must come back NULL.
    for (size_t n = 4; n < w.bytes.size(); n += 4) {
        std::vector<char> cut(w.bytes.begin(), w.bytes.begin() + (long)n);
        EXPECT_FALSE(decodeWith(xdr_gkProvisionReply, cut, &back, &hdr)) << n;
        EXPECT_EQ(back.provisions, nullptr);
        EXPECT_EQ(back.names, nullptr);
    }
}
