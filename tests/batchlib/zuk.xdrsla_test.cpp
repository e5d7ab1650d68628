// Job-group and service-class replies against libtirpc bytes; the pool
// reply at the end of a service-class reply comes from the daemon peer.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "xdr_wire.h"
#include "zuk.xdrsla.h"

using namespace peers;

namespace {

// The decoders take over the stream: run one on its own copy of bytes.
template <typename T, typename Fn>
T *decodeWhole(Fn fn, const std::vector<char> &bytes, int version, int *count, unsigned flags = 0)
{
    // Static so that the bytes outlive the call, since the decoder takes over the stream made on
    // them. Each instantiation has its own buffer, and its next decode replaces the content.
    static std::vector<char> keep;
    keep = bytes;
    ZORHeader hdr = hdrOf(version, flags);
    XDR x;
    xdrmem_create(&x, keep.data(), (u_int)keep.size(), XDR_DECODE);
    return fn(&x, count, &hdr);
}

// text2 goes before text1, and the eight counters hold 1 to 8. An older entry must decode with
// text4 as "" below version 17, and with text3 as NULL and moreInt as INT_MAX below 19.
Wire jgrpBytes(int version)
{
    Wire w;
    w.s("second").s("first");
    for (int i = 0; i < 8; i++)
        w.i(i + 1);
    if (version >= 17)
        w.s("fourth");
    if (version >= 19) {
        w.i(42).s("third");
        for (int i = 0; i < 6; i++)
            w.i(100 + i);
    }
    return w;
}

// One service class with a goal for each entry of goalTypes. Only goals of type 1 or 2 carry the
// extra word 7, so a decoder that misjudged the type would read the later fields one word off.
Wire classBytes(const std::string &name, const std::vector<int> &goalTypes)
{
    Wire w;
    w.s(name).f(1.5f).s("c1").s("c2").s("c3");
    for (int i = 0; i < 8; i++)
        w.i(i);
    w.i((int)goalTypes.size()).f(2.5f);
    for (int type : goalTypes) {
        w.i(3).i(type).s("goal").i(4).i(5).i(6);
        if (type == 1 || type == 2)
            w.i(7);
    }
    for (int i = 0; i < 6; i++)
        w.i(20 + i);
    return w.s("c4").i(9);
}

// The control records come first and their extensions follow as a second run, framed and in the
// same order, so a record and its extension belong together by position.
Wire controlBytes(const std::vector<std::string> &names)
{
    Wire w;
    w.i((int)names.size());
    for (const auto &n : names)
        w.s(n).s("ctl2").i(1).i(2).i(3).s("ctl3");
    for (size_t i = 0; i < names.size(); i++)
        w.elem(Wire().i(10).i(11).s("ext"));
    return w;
}

// Two pools that each list the consumer once, with numbers that differ by pool: 30, 40, 50 and 31,
// 41, 51. allochosts appears twice, and the guarantee must take the later value.
std::string poolsFor(const std::string &consumer)
{
    std::vector<PeerPool> pools(2);
    for (int p = 0; p < 2; p++) {
        pools[p].name = "P" + std::to_string(p + 1);
        pools[p].kind = p + 5;
        pools[p].text3 = "pt3";
        PeerConsumer c;
        c.name = consumer;
        c.ints[2] = 30 + p;
        c.ints[3] = 40 + p;
        c.ints[4] = 50 + p;
        c.kvs = {{"allochosts", "old"}, {"allochosts", "hosts" + std::to_string(p)}};
        pools[p].consumers = {c};
    }
    return guarPoolBody(34, 0x2, 0, pools);
}

}  // namespace

TEST(XdrJgrpList, EntriesAcrossVersionsAndHeldStorage)
{
    for (int version : {16, 17, 19}) {
        Wire w;
        w.i(2).add(jgrpBytes(version)).add(jgrpBytes(version));
        int n = -1;
        struct jgrpListEnt *g = decodeWhole<struct jgrpListEnt>(xdr_jgrplist, w.bytes, version, &n);
        ASSERT_NE(g, nullptr) << version;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(g[1].text1, "first");
        EXPECT_STREQ(g[1].text2, "second");
        EXPECT_EQ(g[1].counters[7], 8);
        EXPECT_STREQ(g[1].text4, version >= 17 ? "fourth" : "");
        if (version >= 19) {
            EXPECT_STREQ(g[1].text3, "third");
            EXPECT_EQ(g[1].moreInt, 42);
            EXPECT_EQ(g[1].moreInts[5], 105);
        } else {
            EXPECT_EQ(g[1].text3, nullptr);
            EXPECT_EQ(g[1].moreInt, INT_MAX);
        }
    }
    int n = -1;
    // An empty list and a failure both return NULL with count 0; zukerrno tells them apart, so an
    // empty list has to leave ZUKE_NO_ERROR there.
    EXPECT_EQ(decodeWhole<struct jgrpListEnt>(xdr_jgrplist, Wire().i(0).bytes, 19, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zukerrno, ZUKE_NO_ERROR);
    // A negative count, a count of 1000 with no entries behind it, and two whole entries followed
    // by one word too many.
    for (const auto &bad : {Wire().i(-1).bytes, Wire().i(1000).bytes, Wire().i(2).add(jgrpBytes(19)).i(0).bytes}) {
        n = -1;
        EXPECT_EQ(decodeWhole<struct jgrpListEnt>(xdr_jgrplist, bad, 19, &n), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_EQ(n, 0);
    }
}

TEST(XdrServiceClasses, GuaranteesFromThePoolsThatNameTheClass)
{
    std::string pools = poolsFor("gold");
    Wire w;
    // The control records are in another order than the classes, and "gone" matches no class: the
    // two are joined by name, not by position.
    w.i(2).add(classBytes("gold", {3})).add(classBytes("silver", {3, 1})).add(controlBytes({"silver", "gone", "gold"}));
    w.bytes.insert(w.bytes.end(), pools.begin(), pools.end());
    int n = -1;
    // The pool reply's consumer pairs travel under header flag 0x2.
    struct serviceClass *c = decodeWhole<struct serviceClass>(xdr_serviceClasses, w.bytes, 34, &n, 0x2);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(c[0].classText3, "c3");
    EXPECT_EQ(c[0].goals[0].goalInt3, 3);
    EXPECT_EQ(c[1].goals[1].goalInt7, 7);
    EXPECT_EQ(c[0].moreInts[5], 25);
    EXPECT_STREQ(c[0].classText4, "c4");
    ASSERT_NE(c[0].control, nullptr);
    EXPECT_STREQ(c[0].control->name, "gold");
    // Compares addresses: ctrlText is the control record's own text2 and not a copy, so it is
    // valid no longer than that record.
    EXPECT_EQ(c[0].ctrlText, c[0].control->text2);
    EXPECT_EQ(c[0].control->ctrlInts[2], 3);
    ASSERT_NE(c[1].controlExt, nullptr);
    EXPECT_EQ(c[1].controlExt->extInts[1], 11);
    EXPECT_STREQ(c[1].controlExt->extText, "ext");

    ASSERT_EQ(c[0].numGuarantees, 2);
    for (int p = 0; p < 2; p++) {
        const struct slaGuarantee &g = c[0].guarantees[p];
        EXPECT_EQ(g.poolName, "P" + std::to_string(p + 1));
        EXPECT_EQ(g.poolKind, p + 5);
        EXPECT_STREQ(g.poolText3, "pt3");
        EXPECT_EQ(g.guarInts[0], 30 + p);
        // The order changes here: consumer ints 2, 3 and 4 land in guarInts 0, 2 and 1, so P1
        // gives 30, 50, 40.
        EXPECT_EQ(g.guarInts[1], 50 + p);
        EXPECT_EQ(g.guarInts[2], 40 + p);
        EXPECT_EQ(g.allocHosts, "hosts" + std::to_string(p));
    }
    EXPECT_EQ(c[1].numGuarantees, 0);   // two goals

    // Without a pool reply the classes still decode; the first array goes.
    Wire noPools;
    noPools.i(1).add(classBytes("bronze", {3})).add(controlBytes({"bronze"}));
    c = decodeWhole<struct serviceClass>(xdr_serviceClasses, noPools.bytes, 34, &n);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(c[0].numGuarantees, 0);

    Wire cut;
    // The control record stops after its name, so the class decoded before it must be given up
    // too.
    cut.i(1).add(classBytes("bronze", {3})).i(1).s("bronze");
    zukerrno = ZUKE_NO_MEM;   // left over from an earlier call
    c = decodeWhole<struct serviceClass>(xdr_serviceClasses, cut.bytes, 34, &n);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zukerrno, ZUKE_XDR);
}
