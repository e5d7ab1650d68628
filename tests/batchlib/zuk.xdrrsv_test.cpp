// Advance reservation messages against bytes written with libtirpc.
#include <gtest/gtest.h>

#include <string>

#include "xdr_wire.h"
#include "zuk.xdrrsv.h"

namespace {

// A list of one pair as the messaging layer frames it.
Wire listBytes(const std::string &name, const std::string &key, const std::string &value)
{
    return Wire().i(1).s(name).elem(Wire().i(PKVP_VALUE_PRESENT).s(key).s(value));
}

// Expected bytes of the fixture's add request, without its key-value list. Texts the fixture
// leaves NULL stand here as empty strings, because the encoder writes NULL as "". Two texts join
// at version 20 and one more at 30, so a version 19 message ends with the time window.
Wire addHead(int version)
{
    Wire w;
    w.i(0x80000).s("user1").i(4).i(4).i(2).s("hostA").s("hostB").s("").s("8:00-9:00");
    if (version >= 20)
        w.s("desc").s("");
    if (version >= 30)
        w.s("");
    return w;
}

// A filled add request whose pointers lead into the fixture's own arrays. It must stay alive and
// in place while req is in use: a copied fixture would still point into the one it was copied
// from.
struct AddFixture {
    char name[6] = "user1", h1[6] = "hostA", h2[6] = "hostB", tw[10] = "8:00-9:00", desc[5] = "desc";
    char lname[5] = "list", key[7] = "queues", val[3] = "q1";
    char *hosts[2] = {h1, h2};
    struct param_entry pair = {PKVP_VALUE_PRESENT, key, val, NULL};
    PKVPs list = {1, lname, &pair};
    struct addRsvRequest req = {};
    AddFixture()
    {
        req.options = 0x80000;
        req.name = name;
        req.minNumProcs = req.maxNumProcs = 4;
        req.numAskedHosts = 2;
        req.askedHosts = hosts;
        req.timeWindow = tw;
        req.desc = desc;
        req.keyValues = &list;
    }
};

// The 2 decodes as numReserved and the 16 as hostMaxJobs. numUsed, here 3, travels from version
// 20; an older message must decode it as 0.
Wire hostRsv(const std::string &host, int version)
{
    Wire w;
    w.s(host).i(2).i(1).i(8).i(16);
    if (version >= 20)
        w.i(3);
    return w;
}

// One information entry as a peer of the given version sends it. The durations count matters only
// from version 20, and flags only at version 34: below that the key-value list is absent, above it
// the list is always there.
Wire rsvInfoBytes(int version, int durations, unsigned flags)
{
    Wire w;
    w.i(1).s("rsv1").s("g1:u1").i(1).elem(hostRsv("hostA", version)).s("tw");
    if (version >= 15)
        w.i(1).i(77).i(3).i(4);
    if (version >= 20) {
        w.i(durations);
        for (int i = 0; i < durations; i++)
            w.s("d" + std::to_string(i));
        w.s("").i(9).s("t2").s("t3");
    }
    if (version >= 30)
        w.s("unit");
    if (version > 34 || (version == 34 && (flags & RSV_EXT_FLAG)))
        w.add(listBytes("ext", "k", "v"));
    return w;
}

}  // namespace

TEST(XdrRsv, ExecCommandsAndTheirShifts)
{
    ZORHeader hdr = hdrOf(34);
    struct rsvExecCmd *none = NULL;
    EXPECT_EQ(encodeWith(xdr_rsvExecCmd, &none, &hdr), Wire().i(0).bytes);
    // The event count is 1 but there is no event array; the missing command alone must turn the
    // whole record into count 0.
    struct rsvExecCmd noCommand = {NULL, 1, NULL};
    struct rsvExecCmd *p = &noCommand;
    EXPECT_EQ(encodeWith(xdr_rsvExecCmd, &p, &hdr), Wire().i(0).bytes);

    char cmd[] = "/bin/run";
    int shift = 30;
    struct rsvExecEvent events[] = {{RSV_ACTION_PRE, 1, &shift}, {RSV_ACTION_POST, 0, NULL}};
    struct rsvExecCmd full = {cmd, 2, events};
    p = &full;
    Wire expect;
    // After the event count and the command, each event is its type, a word telling whether a
    // shift follows, and the shift itself if so. The pre event takes three words here and the post
    // event two.
    expect.i(2).s("/bin/run").i(1).i(1).i(30).i(2).i(0);
    EXPECT_EQ(encodeWith(xdr_rsvExecCmd, &p, &hdr), expect.bytes);
    // The estimate may exceed the encoded length. The 8-character command counts (9 & ~3) + 8 =
    // 16, though it encodes in 12 bytes; with 4 for the count, 8 + 4 for the event with a shift
    // and 8 for the other this makes 40, against 36 bytes encoded.
    EXPECT_EQ(xdrsize_rsvExecCmd(&full), 16 + 4 + 8 + 4 + 8);
    EXPECT_EQ(xdrsize_rsvExecCmd(NULL), 0);

    struct rsvExecCmd *back = NULL;
    ASSERT_TRUE(decodeWith(xdr_rsvExecCmd, expect.bytes, &back, &hdr));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->cmd, "/bin/run");
    EXPECT_EQ(*back->events[0].shift, 30);
    EXPECT_EQ(back->events[1].shift, nullptr);
    freeWith(xdr_rsvExecCmd, &back, &hdr);
    EXPECT_EQ(back, nullptr);
    ASSERT_TRUE(decodeWith(xdr_rsvExecCmd, Wire().i(0).bytes, &back, &hdr));
    EXPECT_EQ(back, nullptr);

    // A shift on an action that is neither pre nor post is refused both ways.
    events[0].type = 3;
    bool_t ok = TRUE;
    encodeWith(xdr_rsvExecCmd, &p, &hdr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(decodeWith(xdr_rsvExecCmd, Wire().i(1).s("c").i(3).i(1).i(5).bytes, &back, &hdr));
    EXPECT_FALSE(decodeWith(xdr_rsvExecCmd, Wire().i(-1).bytes, &back, &hdr));
    // Fifty events are announced but the bytes stop after the command. The failure must not leave
    // a partly built command in back.
    EXPECT_FALSE(decodeWith(xdr_rsvExecCmd, Wire().i(50).s("c").bytes, &back, &hdr));
    EXPECT_EQ(back, nullptr);
}

TEST(XdrRsv, AddRequestListTravelsFromVersion34UnderFlag1)
{
    AddFixture f;
    ZORHeader v34 = hdrOf(34);
    Wire expect = addHead(34);
    expect.add(listBytes("list", "queues", "q1"));
    EXPECT_EQ(encodeWith(xdr_addRsvRequest, &f.req, &v34), expect.bytes);
    // The header came in without the flag; the encoder sets it to announce the list. The decode
    // below reuses this header and so sees the flag.
    EXPECT_TRUE(v34.reserved0 & RSV_EXT_FLAG);

    struct addRsvRequest back = {};
    ASSERT_TRUE(decodeWith(xdr_addRsvRequest, expect.bytes, &back, &v34));
    EXPECT_STREQ(back.askedHosts[1], "hostB");
    EXPECT_STREQ(back.resReq, "");
    EXPECT_STREQ(back.desc, "desc");
    ASSERT_NE(back.keyValues, nullptr);
    EXPECT_EQ(back.keyValues->num, 1);
    EXPECT_STREQ(back.keyValues->param[0].value, "q1");
    freeWith(xdr_addRsvRequest, &back, &v34);

    // Version 33 has no place for the list, so the encoder drops it and leaves the flag unset. The
    // decoder still builds a list, with no pairs and an empty name, so keyValues is not NULL.
    ZORHeader v33 = hdrOf(33);
    auto old = encodeWith(xdr_addRsvRequest, &f.req, &v33);
    EXPECT_EQ(old, addHead(33).bytes);
    EXPECT_EQ(v33.reserved0, 0);
    ASSERT_TRUE(decodeWith(xdr_addRsvRequest, old, &back, &v33));
    ASSERT_NE(back.keyValues, nullptr);
    EXPECT_EQ(back.keyValues->num, 0);
    EXPECT_STREQ(back.keyValues->name, "");
    freeWith(xdr_addRsvRequest, &back, &v33);

    // Below version 20 desc is not sent and stays NULL, whereas rsvUnit, which is not sent either,
    // comes back as an empty string.
    ZORHeader v19 = hdrOf(19);
    ASSERT_TRUE(decodeWith(xdr_addRsvRequest, addHead(19).bytes, &back, &v19));
    EXPECT_EQ(back.desc, nullptr);
    EXPECT_STREQ(back.rsvUnit, "");
    freeWith(xdr_addRsvRequest, &back, &v19);

    // A list that is not there cannot travel; a cut request leaves nothing.
    f.req.keyValues = NULL;
    bool_t ok = TRUE;
    encodeWith(xdr_addRsvRequest, &f.req, &v34, &ok);
    EXPECT_FALSE(ok);
    Wire cut = addHead(34);
    // The list announces two pairs and ends after its name. By then the texts before it are
    // decoded, so the failing call has to release them and clear back.name.
    cut.i(2).s("name");
    EXPECT_FALSE(decodeWith(xdr_addRsvRequest, cut.bytes, &back, &v34));
    EXPECT_EQ(back.name, nullptr);
}

TEST(XdrRsv, ModifyAndRemoveRequests)
{
    AddFixture f;
    char m1[] = "first";
    struct modRsvRequest mod = {m1, f.req, NULL};
    ZORHeader v34 = hdrOf(34, RSV_EXT_FLAG);
    Wire expect;
    // The first frame holds disableDates and then the id, the reverse of the struct's order; the
    // NULL dates go out as an empty string. The add request follows in a frame of its own.
    expect.elem(Wire().s("").s("first")).elem(addHead(34).add(listBytes("list", "queues", "q1")));
    EXPECT_EQ(encodeWith(xdr_modRsvRequest, &mod, &v34), expect.bytes);
    struct modRsvRequest back = {};
    ASSERT_TRUE(decodeWith(xdr_modRsvRequest, expect.bytes, &back, &v34));
    EXPECT_STREQ(back.rsvId, "first");
    EXPECT_STREQ(back.disableDates, "");
    EXPECT_STREQ(back.addReq.name, "user1");
    freeWith(xdr_modRsvRequest, &back, &v34);
    EXPECT_EQ(xdrsize_modRsvRequest(&mod), xdrsize_addRsvRequest(&f.req) + 128 + 12 + 12);

    char id[] = "rsv#1";
    struct rmRsvRequest rm = {id, {5}};
    ZORHeader enc = hdrOf(34);
    auto bytes = encodeWith(xdr_rmRsvRequest, &rm, &enc);
    EXPECT_TRUE(enc.reserved0 & RSV_RM_EXT_FLAG);
    EXPECT_GT(bytes.size(), Wire().s("rsv#1").bytes.size());
    struct rmRsvRequest rb = {NULL, {-1}};
    ASSERT_TRUE(decodeWith(xdr_rmRsvRequest, bytes, &rb, &enc));
    EXPECT_EQ(rb.opts.options, 5);
    freeWith(xdr_rmRsvRequest, &rb, &enc);

    // Without the flag the decoder stops after the id, at byte 12: a length word and five
    // characters padded to eight. The option bytes that follow stay unread.
    ZORHeader noFlag = hdrOf(34);
    rb.opts.options = -1;
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_rmRsvRequest, bytes, &rb, &noFlag, &used));
    EXPECT_EQ(used, Wire().s("rsv#1").bytes.size());
    EXPECT_EQ(rb.opts.options, -1);   // as the caller set it
    freeWith(xdr_rmRsvRequest, &rb, &noFlag);
}

TEST(XdrRsv, InformationEntriesAcrossTheirVersions)
{
    for (int version : {14, 19, 20, 30, 34, 35}) {
        for (unsigned flags : {0u, (unsigned)RSV_EXT_FLAG}) {
            ZORHeader hdr = hdrOf(version, flags);
            Wire wire = rsvInfoBytes(version, 3, flags);
            struct rsvInfoEnt ent = {};
            ASSERT_TRUE(decodeWith(xdr_rsvInfoEnt, wire.bytes, &ent, &hdr)) << version;
            EXPECT_STREQ(ent.rsvHosts[0].hostName, "hostA");
            EXPECT_EQ(ent.rsvHosts[0].numReserved, 2);
            EXPECT_EQ(ent.rsvHosts[0].hostMaxJobs, 16);
            EXPECT_EQ(ent.rsvHosts[0].numUsed, version >= 20 ? 3 : 0);
            EXPECT_EQ(ent.numRsvJobs, version >= 15 ? 1 : 0);
            if (version >= 15) {
                int num = 0, idx = 0;
                jobId64To32(ent.jobIds[0], &num, &idx);
                EXPECT_EQ(num, 77);
                EXPECT_EQ(idx, 3);
                EXPECT_EQ(ent.jobStates[0], 4);
            }
            if (version >= 20) {
                // The array has one slot more than the count, closed by NULL: three durations end
                // at index 3.
                ASSERT_NE(ent.disabledDurations, nullptr);
                EXPECT_STREQ(ent.disabledDurations[2], "d2");
                EXPECT_EQ(ent.disabledDurations[3], nullptr);
                EXPECT_EQ(ent.state, 9);
                EXPECT_STREQ(ent.creator, "t3");
            }
            EXPECT_STREQ(ent.rsvUnit, version >= 30 ? "unit" : "");
            ASSERT_NE(ent.keyValues, nullptr);
            bool list = version > 34 || (version == 34 && flags);
            EXPECT_EQ(ent.keyValues->num, list ? 1 : 0);
            ZORHeader out = hdrOf(version, flags);
            // NULL and "" travel alike from version 30; an encoder at 34
            // always sends the list, which an unflagged read left empty.
            if (version >= 30 && (version != 34 || flags)) {
                EXPECT_EQ(encodeWith(xdr_rsvInfoEnt, &ent, &out), wire.bytes) << version;
            }
            freeWith(xdr_rsvInfoEnt, &ent, &hdr);
            EXPECT_EQ(ent.rsvId, nullptr);
        }
    }
}

TEST(XdrRsv, RepliesWhoseEntryFailsLeaveNothing)
{
    ZORHeader hdr = hdrOf(35);
    Wire good = rsvInfoBytes(35, 1, 0);
    Wire third = rsvInfoBytes(35, 1, 0);
    // The last 8 bytes are the value "v" of the entry's list. The shortened bytes are framed
    // afterwards, so it is the entry itself that runs short, and the two entries decoded before it
    // must be released as well.
    third.bytes.resize(third.bytes.size() - 8);
    Wire reply;
    reply.i(3).elem(good).elem(good).elem(third);
    struct rsvInfoReply r = {};
    EXPECT_FALSE(decodeWith(xdr_rsvInfoReply, reply.bytes, &r, &hdr));
    EXPECT_EQ(r.rsvs, nullptr);
    EXPECT_EQ(r.numRsvs, 0);

    // An entry that decodes but overruns its frame is released too.
    Wire overrun;
    overrun.i(1).i(8).add(good);
    EXPECT_FALSE(decodeWith(xdr_rsvInfoReply, overrun.bytes, &r, &hdr));
    EXPECT_EQ(r.rsvs, nullptr);

    Wire ok;
    ok.i(1).elem(good);
    ASSERT_TRUE(decodeWith(xdr_rsvInfoReply, ok.bytes, &r, &hdr));
    EXPECT_EQ(r.numRsvs, 1);
    EXPECT_EQ(encodeWith(xdr_rsvInfoReply, &r, &hdr), ok.bytes);
    freeWith(xdr_rsvInfoReply, &r, &hdr);
    EXPECT_EQ(r.rsvs, nullptr);

    // Counts a peer cannot back with bytes are refused.
    struct rsvInfoEnt e = {};
    ZORHeader v20 = hdrOf(20);
    Wire bad;
    // At version 20 the last word is the duration count. INT_MAX durations with no bytes behind
    // them must be refused, and one slot more for the closing NULL would not even fit an int.
    bad.i(1).s("r").s("n").i(0).s("tw").i(0).i(2147483647);
    EXPECT_FALSE(decodeWith(xdr_rsvInfoEnt, bad.bytes, &e, &v20));
    Wire neg;
    neg.i(1).s("r").s("n").i(-3);
    EXPECT_FALSE(decodeWith(xdr_rsvInfoEnt, neg.bytes, &e, &v20));
    EXPECT_EQ(e.rsvId, nullptr);

    Wire pol;
    // The second policy lacks its fourth text. The policies are released, but badIndex, read
    // before them, keeps the 1 from the message.
    pol.i(2).i(1).elem(Wire().s("p1").s("a").s("b").s("c")).elem(Wire().s("p2").s("a").s("b"));
    struct rsvPolicyReply pr = {};
    EXPECT_FALSE(decodeWith(xdr_rsvPolicyReply, pol.bytes, &pr, &hdr));
    EXPECT_EQ(pr.policies, nullptr);
    EXPECT_EQ(pr.badIndex, 1);
    Wire pol1;
    pol1.i(1).i(0).elem(Wire().s("p1").s("a").s("b").s("c"));
    ASSERT_TRUE(decodeWith(xdr_rsvPolicyReply, pol1.bytes, &pr, &hdr));
    EXPECT_STREQ(pr.policies[0].policyText4, "c");
    EXPECT_EQ(xdrsize_rsvPolicyReply(&pr), 8 + 4 * 8 + 4);
    freeWith(xdr_rsvPolicyReply, &pr, &hdr);
}

TEST(XdrRsv, PlannerRecordsAndEstimates)
{
    ZORHeader v19 = hdrOf(19), v20 = hdrOf(20);
    struct ResAlloc ra = {};
    ASSERT_TRUE(decodeWith(xdr_ResAlloc, Wire().s("mem").i(4).i(2).i(1).bytes, &ra, &v20));
    EXPECT_EQ(ra.numSusp, 1);
    EXPECT_EQ(xdrsize_ResAlloc(&ra), 12 + 12);   // "mem": (4 & ~3) + 8
    freeWith(xdr_ResAlloc, &ra, &v20);
    // A stale 9, so that the 0 below must come from the decoder: before version 20 the message has
    // no such word.
    ra.numSusp = 9;
    ASSERT_TRUE(decodeWith(xdr_ResAlloc, Wire().s("mem").i(4).i(2).bytes, &ra, &v19));
    EXPECT_EQ(ra.numSusp, 0);
    freeWith(xdr_ResAlloc, &ra, &v19);
    EXPECT_FALSE(decodeWith(xdr_ResAlloc, Wire().s("mem").i(4).bytes, &ra, &v20));
    EXPECT_EQ(ra.resName, nullptr);

    struct tmDay day = {1, 2, 3, 4};
    EXPECT_EQ(encodeWith(xdr_tmDay, &day, &v20), Wire().i(1).i(2).i(3).i(4).bytes);
    EXPECT_FALSE(xdr_tmDay(NULL, &day, &v20));

    char res[] = "mem", n1[] = "abc";
    struct ResAlloc allocs[] = {{res, 1, 0, 0}};
    char *names[] = {n1};
    struct RsvEnt ent = {};
    ent.version = n1;
    strcpy(ent.creator, "r1");
    ent.numAlloc = 1;
    ent.alloc = allocs;
    // The job array stays NULL and the period header holds a count but no entries: the estimate
    // works from these counts alone.
    ent.numRsvJobs = 2;
    listHeader periods = {};
    periods.numEnts = 1;
    ent.disabledDurations = &periods;
    ent.numUsers = 1;
    ent.users = names;
    // 44 + six NULL texts and "abc" + "r1" + (24 + 4) + 2 * 12 + 32 + (12 + 4)
    int expect = 44 + 6 * 8 + 12 + 8 + 28 + 24 + 32 + 16;
    EXPECT_EQ(xdrsize_RsvEnt(&ent), expect);
    // A vector adds 4 for its count and 4 for the record's frame: 212 + 8 = 220.
    EXPECT_EQ(xdrsize_RsvEnt_Vector(&ent, 1), 4 + expect + 4);
}
