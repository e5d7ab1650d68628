// User and host-partition replies against bytes written with libtirpc.
#include <gtest/gtest.h>

#include <string>

#include "xdr_wire.h"
#include "zuk.xdruser.h"

namespace {

// Checks how user and host-partition replies change with the version and flag in the header.
// userNamed fills an entry with numbers counted up from base, so a wrong value points at the
// misplaced field, and userBytes writes the same entry in its plain wire form; the two must stay
// in step. Entries borrow the name buffers, so the strings must outlive them. The partition test
// carries one reply through several decodes, so the order of its steps matters.
struct userInfoEnt userNamed(char *name, int base)
{
    struct userInfoEnt u = {};
    u.userName = name;
    u.jobsPerProcessor = 1.5f;
    u.maxJobs = base;
    for (int i = 0; i < 7; i++)
        u.jobCounts[i] = base + 1 + i;
    u.maxPendJobs = base + 8;
    u.maxPendSlots = base + 9;
    u.numPendJobs = base + 10;
    u.priority = base + 11;
    u.ngpus = base + 12;
    return u;
}

// A user entry as an encoder without the extension sends it.
Wire userBytes(const std::string &name, int base)
{
    Wire w;
    w.s(name).f(1.5f).i(base);
    for (int i = 0; i < 7; i++)
        w.i(base + 1 + i);
    // The numbers base + 8, base + 10 and base + 12 are left out: maxPendJobs, numPendJobs and
    // ngpus travel only with the extension.
    return w.i(base + 9).i(base + 11);
}

}  // namespace

TEST(XdrUserInfo, OldPeerIsNeverSentALongName)
{
    // The lengths sit on either side of the limit: 59 characters still go in the first list, 60 go
    // in the second, which version 21 does not get.
    std::string n59(59, 'a'), n60(60, 'b');
    struct userInfoEnt users[] = {userNamed(n60.data(), 100), userNamed(n59.data(), 200)};
    struct userInfoReply reply = {3, 2, users};
    ZORHeader v21 = hdrOf(21);
    Wire expect;
    expect.i(1).i(3).elem(userBytes(n59, 200));
    EXPECT_EQ(encodeWith(xdr_userInfoReply, &reply, &v21), expect.bytes);
    EXPECT_EQ(users[0].userName, n59.data());   // reordered in place, short first

    ZORHeader v22 = hdrOf(22);
    // Version 22 keeps the version 21 bytes and appends a second count with the long-named
    // entries, so expect is extended, not rebuilt. Decoding joins the lists: 1 + 1 gives numUsers
    // 2, with the long name last.
    expect.i(1).elem(userBytes(n60, 100));
    auto bytes = encodeWith(xdr_userInfoReply, &reply, &v22);
    EXPECT_EQ(bytes, expect.bytes);
    struct userInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_userInfoReply, bytes, &back, &v22));
    ASSERT_EQ(back.numUsers, 2);
    EXPECT_EQ(back.users[1].userName, n60);
    EXPECT_EQ(back.users[1].jobCounts[6], 107);
    EXPECT_EQ(back.users[1].priority, 0);   // not sent below 34
    EXPECT_EQ(back.badUser, 3);
}

// An empty reply has no entry array to reorder; both forms are sent.
TEST(XdrUserInfo, EmptyReplyIsSentWithoutEntries)
{
    struct userInfoReply reply = {4, 0, NULL};
    ZORHeader v21 = hdrOf(21), v22 = hdrOf(22);
    // The 4 is badUser; the last zero in the longer form is the count of the second list.
    Wire shortOnly, both;
    shortOnly.i(0).i(4);
    both.i(0).i(4).i(0);
    EXPECT_EQ(encodeWith(xdr_userInfoReply, &reply, &v21), shortOnly.bytes);
    EXPECT_EQ(encodeWith(xdr_userInfoReply, &reply, &v22), both.bytes);
}

TEST(XdrUserInfo, EntriesFromOlderPeersGetTheirDefaults)
{
    // Expected in integer fields that the older entry does not carry, so that they differ from a
    // real zero.
    const int none = -2147483647;
    // The integers on the wire count up from 1: maxJobs takes 1 and jobCounts[0] takes 2. So
    // count3 is the 3 in jobCounts[1], count8 is the 8 in jobCounts[6], and a ninth integer goes
    // to maxPendSlots.
    struct {
        int version;
        Wire wire;
        int count3, count8, pendSlots;
    } cases[] = {
        {1, Wire().s("u").f(2.0f).i(1).i(2), none, none, none},
        {13, Wire().s("u").f(2.0f).i(1).i(2).i(3).i(4).i(5).i(6).i(7).i(8), 3, 8, none},
        {33, Wire().s("u").f(2.0f).i(1).i(2).i(3).i(4).i(5).i(6).i(7).i(8).i(9), 3, 8, 9},
    };
    for (auto &c : cases) {
        ZORHeader hdr = hdrOf(c.version);
        Wire reply;
        reply.i(1).i(0).elem(c.wire);
        // From version 22 on, the count of the second list is part of the reply even when it is
        // zero.
        if (c.version >= 22)
            reply.i(0);
        struct userInfoReply r = {};
        ASSERT_TRUE(decodeWith(xdr_userInfoReply, reply.bytes, &r, &hdr)) << c.version;
        ASSERT_EQ(r.numUsers, 1);
        EXPECT_STREQ(r.users[0].userName, "u");
        EXPECT_EQ(r.users[0].jobCounts[1], c.count3) << c.version;
        EXPECT_EQ(r.users[0].jobCounts[5], c.version >= 2 ? 7 : none);
        EXPECT_EQ(r.users[0].jobCounts[6], c.count8);
        EXPECT_EQ(r.users[0].maxPendSlots, c.pendSlots);
        EXPECT_EQ(r.users[0].priority, 0);
    }
}

TEST(XdrUserInfo, Version34CarriesTheExtensionOnlyUnderFlag1)
{
    std::string name = "user1";
    struct userInfoEnt u = userNamed(name.data(), 10);
    // userNamed leaves this field zero, so only a value set here can show that it was carried.
    u.ngpus_shared_jexcl = 77;
    struct userInfoReply reply = {0, 1, &u};
    ZORHeader plain = hdrOf(34);
    Wire expect;
    expect.i(1).i(0).elem(userBytes(name, 10)).i(0);
    EXPECT_EQ(encodeWith(xdr_userInfoReply, &reply, &plain), expect.bytes);

    ZORHeader ext = hdrOf(34, USERINFO_EXT_FLAG);
    auto bytes = encodeWith(xdr_userInfoReply, &reply, &ext);
    ASSERT_FALSE(bytes.empty());
    struct userInfoReply back = {};
    ASSERT_TRUE(decodeWith(xdr_userInfoReply, bytes, &back, &ext));
    ASSERT_EQ(back.numUsers, 1);
    EXPECT_EQ(back.users[0].maxPendJobs, 18);
    EXPECT_EQ(back.users[0].maxPendSlots, 19);
    EXPECT_EQ(back.users[0].numPendJobs, 20);
    EXPECT_EQ(back.users[0].ngpus, 22);
    EXPECT_EQ(back.users[0].ngpus_shared_jexcl, 77);
    EXPECT_EQ(back.users[0].priority, 21);
}

TEST(XdrUserInfo, RefusesBadCountsAndLongNames)
{
    ZORHeader hdr = hdrOf(30);
    std::string longName(512, 'x');
    // In turn: a negative first count, a negative second count, 400 further entries with no bytes
    // behind them, and a name of 512 characters. The middle two begin with a valid entry, so it is
    // the second count that fails.
    const std::vector<char> refused[] = {
        Wire().i(-1).i(0).bytes,
        Wire().i(1).i(0).elem(userBytes("u", 1)).i(-2).bytes,
        Wire().i(1).i(0).elem(userBytes("u", 1)).i(400).bytes,
        Wire().i(1).i(0).elem(userBytes(longName, 1)).i(0).bytes,
    };
    for (const auto &bytes : refused) {
        struct userInfoReply r = {};
        EXPECT_FALSE(decodeWith(xdr_userInfoReply, bytes, &r, &hdr));
    }
}

TEST(XdrHostPartInfo, ListIsKeptUntilAReplyCarriesPartitions)
{
    ZORHeader hdr = hdrOf(34, USERINFO_EXT_FLAG);
    Wire user;
    user.s("u1").i(1).i(2).f(0.5f).f(1.5f).i(3).i(4).f(2.5f).f(3.5f);
    Wire wire;
    wire.i(1).i(-1).elem(Wire().s("part1").s("hostA hostB").i(1).elem(user));
    struct hostPartInfoReply reply = {};
    ASSERT_TRUE(decodeWith(xdr_hostPartInfoReply, wire.bytes, &reply, &hdr));
    ASSERT_EQ(reply.numHostParts, 1);
    const struct hostPartInfoEnt &p = reply.hostParts[0];
    EXPECT_STREQ(p.partName, "part1");
    EXPECT_STREQ(p.hostList, "hostA hostB");
    ASSERT_EQ(p.numUsers, 1);
    EXPECT_STREQ(p.users[0].user, "u1");
    EXPECT_EQ(p.users[0].hpInt2, 2);
    EXPECT_FLOAT_EQ(p.users[0].hpFloat1, 0.5f);
    EXPECT_FLOAT_EQ(p.users[0].hpFloat4, 3.5f);
    EXPECT_EQ(encodeWith(xdr_hostPartInfoReply, &reply, &hdr), wire.bytes);

    // A reply with zero partitions decodes well but leaves the earlier list and its strings in
    // place. A non-null hostParts therefore does not prove that the latest reply carried any.
    struct hostPartInfoEnt *held = reply.hostParts;
    ASSERT_TRUE(decodeWith(xdr_hostPartInfoReply, Wire().i(0).i(0).bytes, &reply, &hdr));
    EXPECT_EQ(reply.hostParts, held);
    EXPECT_STREQ(held[0].partName, "part1");

    // Version 34 without flag 1 and version 3 leave out what they lack.
    ZORHeader v34 = hdrOf(34), v3 = hdrOf(3);
    struct hostPartUserInfo u = {};
    ASSERT_TRUE(decodeWith(xdr_hostPartUserInfo, Wire().s("u").i(1).i(2).f(1).f(2).i(3).i(4).f(5).bytes, &u, &v34));
    EXPECT_EQ(u.hpFloat4, 0.0f);
    EXPECT_FLOAT_EQ(u.hpFloat3, 5.0f);
    freeWith(xdr_hostPartUserInfo, &u, &v34);
    ASSERT_TRUE(decodeWith(xdr_hostPartUserInfo, Wire().s("u").i(1).i(2).f(1).f(2).bytes, &u, &v3));
    EXPECT_EQ(u.hpInt3, -2147483647);
    // The decode before this one put 5 here, so the zero also shows that no old value survives.
    EXPECT_EQ(u.hpFloat3, 0.0f);
    freeWith(xdr_hostPartUserInfo, &u, &v3);

    // A failed partition leaves the reply without a list and nothing behind.
    Wire bad;
    // The first partition is valid and the second has a name of 60 characters, so the failure
    // comes when one entry is already decoded and has to be released.
    bad.i(2).i(0).elem(Wire().s("p1").s("h").i(0)).elem(Wire().s(std::string(60, 'n')).s("h").i(0));
    EXPECT_FALSE(decodeWith(xdr_hostPartInfoReply, bad.bytes, &reply, &hdr));
}
