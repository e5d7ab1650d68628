// Queue reply codecs against bytes written here with libtirpc from the
// record layout, and the self-described key/value part from the
// independent Python writer.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "heap_in_use.h"
#include "test_support.h"
#include "xdr_wire.h"
#include "zuk.xdrqueue.h"

namespace {

// Turns two hex digits at a time into one byte. An odd last digit is dropped by the loop bound,
// and std::stoi throws on a pair that does not start with a number.
std::string unhex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

// Runs the Python writer and decodes the hex it prints. The JSON is passed to the shell inside
// single quotes, so it must not contain one itself.
std::string selfdescWrite(const std::string &json)
{
    std::string out = testsupport::run(std::string("python3 ") + TEST_PEERS_DIR + "/selfdesc.py write queueKVP '" +
                                       json + "'");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return unhex(out);
}

const std::string &kvpBytes()
{
    // The static local starts the Python process once. Every record built afterwards reuses the
    // same bytes.
    static const std::string bytes =
        selfdescWrite("{\"numkvs\": 2, \"kvs\": [{\"key\": \"k1\", \"val\": \"v1\"}, {\"key\": \"k2\", \"val\": \"v2\"}]}");
    return bytes;
}

const int64_t kLimit0 = 2147483648LL;   // beyond 32 bits: older readers see -1

int64_t limit64(int i) { return i == 0 ? kLimit0 : i * 10; }
// What the 32-bit rows carry for limit64: entry 0 does not fit and goes as -1, the others are the
// same number. A decoder that ignores the 64-bit array is caught by entry 0.
int limit32(int i) { return i == 0 ? -1 : i * 10; }
// These values stay small, so the same number can be sent in both the 32-bit and the 64-bit rows.
int64_t def64(int i) { return 1000 + i; }

// The post-8.0 list of the record below, keys in wire order; "" marks a
// pair sent without a value.
const char *const post80[22][2] = {
    {"PREEMPT_DELAY", "11"},          {"FWD_PEND_JOB_FACTOR", "0.250000"}, {"IMPT_TASKBKLG", "9"},
    {"KEY_QUEUEINFOENT_ACP", "5"},    {"KEY_MAXWAITTIME", "6"},            {"KEY_SUCCESS_EXIT_VALUES", "1 2"},
    {"MAX_PROTOCOL_INSTANCES", "4"},  {"NETWORK_REQ", ""},                 {"CPU_FREQUENCY", "2400"},
    {"KEY_MAX_HOST_LIMIT", "8"},      {"KEY_NUM_JOB_SIZE_LIST", "3"},      {"KEY_JOB_SIZE_LIST", "2#4#8#"},
    {"HOST_PRE_PROC", "pre"},         {"HOST_POST_PROC", ""},              {"LOCAL_MAX_PREEXEC_RETRY_ACTION", "-1"},
    {"CHUNK_MAX_WAIT_TIME", "0"},     {"PEND_TIME_LIMIT", "60"},           {"ELIGIBLE_PEND_TIME_LIMIT", "70"},
    {"FWD_JOB_FACTOR", "1.500000"},   {"RUV_REQ", "ruv"},                  {"FWD_USERS", "u1 u2"},
    {"ESTIMATED_RUNTIME", "300"},
};

// Writes the count, the time stamp, then one length-prefixed element for each pair. An element
// starts with a flag that tells whether a value follows the key.
Wire post80Bytes(const std::string &stamp, const char *const (*pairs)[2], int n)
{
    Wire w;
    w.i(n).s(stamp);
    for (int k = 0; k < n; k++) {
        Wire e;
        // An empty text in the table stands for no value: the flag is 0 and the value string is
        // left out altogether, which is not the same as sending "".
        bool valued = pairs[k][1][0] != '\0';
        e.i(valued ? 1 : 0).s(pairs[k][0]);
        if (valued)
            e.s(pairs[k][1]);
        w.elem(e);
    }
    return w;
}

// Describes the sending peer. The version and flags also go into the header given to the codec,
// while the other two fields change only the bytes of the record.
struct Shape {
    int version;
    unsigned flags;
    // Written into the record from version 24. At 34 its bits choose optional parts of the tail:
    // 0x800 the two 64-bit limit arrays, 0x1000 one 64-bit word and 0x4000 one more int.
    int attribFlags3;
    int extraLimits;   // the count of row 26
};

// The halves differ, 7 above and 9 below, so a codec that swaps or drops one of them is noticed.
const uint64_t kLong1 = 0x0000000700000009ULL;

// One queue record as a peer of the given version sends it.
Wire queueRecord(const Shape &sh, const std::string &stamp, int nIdx)
{
    // The blocks below follow wire order and each is gated by the version that brought it in.
    // Their order must not change, since the fields carry no tags and a reader finds them by
    // position alone.
    const int v = sh.version;
    Wire w;
    w.s("normal").s("t1").s("t2").s("t3").s("t5").s("admin");
    // Only eleven limits go here. The twelfth comes in the version 13 block, and the full-width
    // values come in the version 34 tail.
    for (int i = 0; i < 11; i++)
        w.i(limit32(i));
    // The two threshold arrays are interleaved, one loadSched and one loadStop value for each
    // index. With two indices the floats are 1, 2, 2, 3, which makes loadStop[1] equal to 3.
    for (int i = 0; i < nIdx; i++)
        w.f(1.0f + i).f(2.0f + i);
    w.i(7).i(3).i(8).f(0.5f);
    w.i(0x4);   // attribFlags: bit 0x4 sends qText38
    for (int k = 0; k < 10; k++)
        w.i(100 + k);
    w.s("t7").s("t8").s("t9").s("t10").i(15).s("t11").s("t12").s("t13").s("t14").i(16).s("t15");
    w.i(17).i(18).i(19);
    for (const char *t : {"t18", "t19", "t16", "t17", "t20", "t21", "t22", "t23", "t24"})
        w.s(t);
    for (int k = 0; k < 25; k++)
        w.i(200 + k);
    if (v >= 5) {
        Wire sa;
        sa.s("acct").i(1).i(2).f(0.5f).f(1.5f).i(3).i(4).i(5);
        if (v >= 22)
            sa.f(2.5f);
        if (v >= 27)
            sa.f(3.5f).i(6);
        // The last float needs flag 0x1 at version 34 itself and is unconditional above it. Since
        // the element is length-prefixed, its length changes with it.
        if (v > 34 || (v == 34 && (sh.flags & 0x1)))
            sa.f(4.5f);
        w.i(1).elem(sa);
    }
    if (v >= 6)
        w.s("t25").i(20);
    if (v >= 7)
        for (int i = 0; i < 11; i++)
            w.i((int)def64(i));
    if (v >= 8)
        w.i(22).i(21).i(19);
    if (v >= 9)
        w.i(23).i(24).i(225);
    if (v >= 11)
        w.s("t26");
    if (v >= 12)
        w.s("t27").s("t28");
    if (v >= 13) {
        // The count tells how many limits the peer knows. The twelfth limit and its default
        // follow, then one filler word for each limit past twelve, which a reader has to skip or
        // it takes 999 for jobUnderrun.
        w.i(25).s("t29").i(sh.extraLimits).i(limit32(11)).i((int)def64(11));
        for (int k = 12; k < sh.extraLimits; k++)
            w.i(999);
        w.i(26).i(27).f(2.5f).i(28).i(29).i(30).s("t30").i(31).s("t31");
    }
    if (v >= 14)
        w.s("t32");
    if (v >= 15) {
        w.s("t33");
        for (int k = 33; k <= 44; k++)
            w.i(k);
        w.s("t34").i(45).i(46);
    }
    // One factor: its count, a text, the factor's name and numbers, then a key and value for each
    // of the two name maps.
    if (v >= 18)
        w.i(1).s("t35").s("f1").f(0.25f).f(0.75f).i(3).s("m1").s("m2").s("l1").s("l2");
    if (v >= 20)
        w.i(47).i(48).i(50).i(51);
    // Version 20 alone sends these two as fixed ints. From 24 the same values, 5 and 6, travel as
    // pairs in the post-8.0 list, and 21 to 23 carry neither.
    if (v == 20)
        w.i(5).i(6);
    if (v >= 21)
        w.i(49);
    if (v >= 22)
        w.i(52).s("t36");
    if (v >= 23)
        w.s("t37");
    // This short list differs from the post-8.0 one: it has no time stamp, and its element has no
    // flag before the key. Only the low 16 bits of the flags are tested, read as a signed number.
    if (v == 23 && (int16_t)sh.flags > 1)
        w.i(1).elem(Wire().s("IMPT_TASKBKLG").s("9"));
    if (v >= 24) {
        // The flags word has to precede the list and the tail, because a reader needs its bits to
        // know which optional parts follow at version 34.
        w.f(3.0f).f(4.0f).f(5.0f).f(6.0f).f(7.0f).f(8.0f).i(54).i(53).i(55).i(56).i(57).i(58).i(sh.attribFlags3);
        w.add(post80Bytes(stamp, post80, 22));
    }
    if (v >= 27)
        w.s("t38");
    if (v >= 30)
        w.i(61).i(62).u64(kLong1);
    if (v >= 34) {
        w.i(63).i(64).i(14);
        // The self-described part is appended as it is, with no length in front, so a reader must
        // find its end from its contents.
        w.bytes.insert(w.bytes.end(), kvpBytes().begin(), kvpBytes().end());
        // Both arrays carry their own count. They bring back the full 2147483648 that the 32-bit
        // row could only show as -1.
        if (sh.attribFlags3 & 0x800) {
            w.i(12);
            for (int i = 0; i < 12; i++)
                w.u64((uint64_t)limit64(i));
            w.i(12);
            for (int i = 0; i < 12; i++)
                w.u64((uint64_t)def64(i));
        }
        if (sh.attribFlags3 & 0x1000)
            w.u64(kLong1);
        if (sh.attribFlags3 & 0x4000)
            w.i(67);
    }
    return w;
}

// The index count stands once in the reply's head and sizes the threshold rows of each record. The
// record must be built with the same nIdx, or everything after the thresholds is read from the
// wrong place.
Wire queueReply(const Shape &sh, const std::string &stamp, int numQueues = 1, int nIdx = 2)
{
    Wire w;
    w.i(numQueues).i(0).i(nIdx);
    Wire one = queueRecord(sh, stamp, nIdx);
    for (int q = 0; q < numQueues; q++)
        w.elem(one);
    return w;
}

// The text is 25 characters long with its newline, the same length as the stamp the encoder
// writes, so replacing one by the other shifts nothing.
const std::string kStamp = "Thu Dec 17 11:00:00 2026\n";

struct QueueReplyTest : ::testing::Test {
    queueInfoReply reply{};
    // Runs after a failed assertion too, so whatever the last decode left in reply is released
    // through the codec in every test of this fixture.
    void TearDown() override { freeWith(xdr_queueInfoReply, &reply, nullptr); }
};

}  // namespace

// Decoding the bytes of a version-34 master and encoding the result again
// gives the same bytes (the list's time stamp aside).
TEST_F(QueueReplyTest, Version34RoundTrip)
{
    // The three peers differ in two optional parts: the share account's last float, sent with flag
    // 0x1, and the int behind attribFlags3 bit 0x4000. All three send the 64-bit arrays.
    const Shape shapes[] = {{34, 0x1, 0x1800, 12}, {34, 0x0, 0x1800, 12}, {34, 0x1, 0x5800, 12}};
    for (const Shape &sh : shapes) {
        SCOPED_TRACE(sh.flags + sh.attribFlags3);
        ZORHeader hdr = hdrOf(sh.version, sh.flags);
        Wire in = queueReply(sh, kStamp);
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr, &used));
        EXPECT_EQ(used, in.bytes.size());
        ASSERT_EQ(reply.numQueues, 1);
        queueInfoEnt *q = &reply.queues[0];
        EXPECT_STREQ(q->queueName, "normal");
        EXPECT_STREQ(q->cpuLimitHostSpec, "admin");
        // The 32-bit row said -1 for this limit, so the value must have come from the 64-bit array
        // in the tail.
        EXPECT_EQ(q->rLimits64[0], kLimit0);
        EXPECT_EQ(q->defLimits64[11], 1011);
        EXPECT_EQ(q->loadStop[1], 3.0f);
        EXPECT_EQ(q->importTaskBacklog, 9);
        EXPECT_EQ(q->fwdJobFactor, 1.5f);
        // The pair was sent without a value, and that decodes as NULL rather than "".
        EXPECT_EQ(q->networkReq, nullptr);
        EXPECT_STREQ(q->fwdUsers, "u1 u2");
        ASSERT_EQ(q->numJobSizes, 3);
        ASSERT_NE(q->jobSizeList, nullptr);
        EXPECT_EQ(q->jobSizeList[2], 8);
        ASSERT_EQ(q->queueKVP.numkvs, 2);
        EXPECT_STREQ(q->queueKVP.kvs[1].val, "v2");
        EXPECT_EQ(q->shareAccts[0].saFloat5, (sh.flags & 0x1) ? 4.5f : 0.0f);
        EXPECT_EQ(q->pamCredsOptions, (sh.attribFlags3 & 0x4000) ? 67 : 0);
        EXPECT_EQ(q->qLong1, kLong1);
        EXPECT_STREQ(q->apsLongNameMap[0].val, "l2");

        int estimate = xdrsize_QueueInfoReply(&reply);
        std::vector<char> out = encodeWith(xdr_queueInfoReply, &reply, &hdr);
        ASSERT_FALSE(out.empty());
        EXPECT_GE(estimate, (int)out.size());
        // The encoder stamps its list with the current time: read it back.
        // The encoder stamps its list with the current time: read it back.
        std::string text(out.begin(), out.end());
        // The list is found by its first two words, the count 22 (0x16) and the stamp length 25
        // (0x19). The explicit size of 8 is needed because the pattern contains zero bytes, which
        // would end a plain C string.
        size_t listAt = text.find(std::string("\0\0\0\x16\0\0\0\x19", 8));
        ASSERT_NE(listAt, std::string::npos);
        std::string stamp = text.substr(listAt + 8, 25);
        EXPECT_EQ(stamp.back(), '\n');
        // The expected reply is rebuilt around the encoder's own stamp, so the remaining bytes can
        // be compared without exceptions.
        Wire expected = queueReply(sh, stamp);
        EXPECT_EQ(text, std::string(expected.bytes.begin(), expected.bytes.end()));
        // Counts, the element's length, then the name.
        Wire head;
        // The element's length word counts itself: after the three leading words, 12 bytes,
        // everything left in this single-queue reply belongs to the element.
        head.i(1).i(0).i(2).i((int)expected.bytes.size() - 12).s("normal");
        EXPECT_EQ(text.substr(0, head.bytes.size()), std::string(head.bytes.begin(), head.bytes.end()));
    }
}

namespace {

// The text members of a queue record, written out here apart from the
// library's own list.
#define QT(m) offsetof(queueInfoEnt, m)
// A new text member of the record has to be added here. Otherwise scalarsOf leaves its pointer in
// place, and the copy test reports differing scalars because a copy holds its own string.
const size_t kQueueTexts[] = {QT(queueName), QT(description), QT(userList), QT(hostList), QT(hostsAsWritten),
                              QT(runWindows), QT(cpuLimitHostSpec), QT(dispatchWindows), QT(nqsQueues),
                              QT(userShares), QT(defaultHostSpec), QT(administrators), QT(preExec), QT(postExec),
                              QT(requeueEValues), QT(resReq), QT(sndJobsTo), QT(rcvJobsFrom), QT(resumeCond),
                              QT(stopCond), QT(jobStarter), QT(suspendActCmd), QT(resumeActCmd), QT(terminateActCmd),
                              QT(preemption), QT(chkpntDir), QT(fairshareQueues), QT(defaultExtSched),
                              QT(mandatoryExtSched), QT(slotPool), QT(jobWarningAction), QT(qText31), QT(gkResReq),
                              QT(cpuReq), QT(serviceInstancePreemption), QT(queueGroup), QT(exclusiveCuType),
                              QT(resRsvLimit), QT(qText38), QT(qText39), QT(successExitValues), QT(networkReq),
                              QT(hostPreExec), QT(hostPostExec), QT(ruvReq), QT(fwdUsers), QT(gpuReq)};
#undef QT

// Returns a reference to the pointer itself, so callers can clear it as well as read it. The
// offset must be that of a char pointer member.
char *&textAt(queueInfoEnt &q, size_t offset)
{
    return *(char **)((char *)&q + offset);
}

// The record with every heap member cleared: what stays is its scalars.
queueInfoEnt scalarsOf(const queueInfoEnt &q)
{
    queueInfoEnt s;
    // The whole object is copied bytewise, padding included, because the results are compared with
    // memcmp and an assignment need not keep padding bytes.
    memcpy(&s, &q, sizeof s);
    for (size_t off : kQueueTexts)
        textAt(s, off) = NULL;
    s.loadSched = s.loadStop = NULL;
    s.shareAccts = NULL;
    s.apsFactors = NULL;
    s.apsFactorMap = s.apsLongNameMap = NULL;
    s.jobSizeList = NULL;
    s.queueKVP.kvs = NULL;
    return s;
}

}  // namespace

// A copy of a decoded queue owns all its members and equals its source
// field by field; releasing it leaves nothing behind.
TEST_F(QueueReplyTest, CopyEqualsItsSourceAndReleasesClean)
{
    const Shape sh = {34, 0x1, 0x5800, 12};
    ZORHeader hdr = hdrOf(sh.version, sh.flags);
    ASSERT_TRUE(decodeWith(xdr_queueInfoReply, queueReply(sh, kStamp).bytes, &reply, &hdr));
    queueInfoEnt &src = reply.queues[0];
    // The index count is kept in the reply, so it is set on the record here; the threshold loop
    // below runs over it.
    src.numLoadIndices = reply.nIdx;

    // The queue array comes from the heap because freeCompleteQueueInfoReply releases it together
    // with its records. The reply struct itself stays on the stack, and the call returns its
    // address.
    queueInfoReply mine = {0, 1, reply.nIdx, (queueInfoEnt *)calloc(1, sizeof(queueInfoEnt))};
    ASSERT_NE(mine.queues, nullptr);
    queueInfoEnt &copy = mine.queues[0];
    ASSERT_EQ(copyQueueInfoEnt(&copy, &src), 0);
    for (size_t off : kQueueTexts) {
        SCOPED_TRACE(off);
        const char *from = textAt(src, off);
        ASSERT_NE(textAt(copy, off), nullptr);
        EXPECT_STREQ(textAt(copy, off), from != NULL ? from : "");   // NULL copies as ""
        // Equal text at a different address shows that the string was duplicated and not shared.
        EXPECT_NE(textAt(copy, off), from);
    }
    for (int i = 0; i < src.numLoadIndices; i++) {
        EXPECT_EQ(copy.loadSched[i], src.loadSched[i]);
        EXPECT_EQ(copy.loadStop[i], src.loadStop[i]);
    }
    ASSERT_EQ(copy.numShareAccts, src.numShareAccts);
    for (int i = 0; i < src.numShareAccts; i++) {
        EXPECT_STREQ(copy.shareAccts[i].shareAcct, src.shareAccts[i].shareAcct);
        EXPECT_EQ(copy.shareAccts[i].saFloat5, src.shareAccts[i].saFloat5);
        EXPECT_EQ(copy.shareAccts[i].saInt6, src.shareAccts[i].saInt6);
    }
    // Without this check an empty factor list would let the loop below pass while comparing
    // nothing.
    ASSERT_GT(src.numApsFactors, 0);
    for (int i = 0; i < src.numApsFactors; i++) {
        EXPECT_STREQ(copy.apsFactors[i].name, src.apsFactors[i].name);
        EXPECT_EQ(copy.apsFactors[i].gracePeriod, src.apsFactors[i].gracePeriod);
        EXPECT_STREQ(copy.apsFactorMap[i].val, src.apsFactorMap[i].val);
        EXPECT_STREQ(copy.apsLongNameMap[i].key, src.apsLongNameMap[i].key);
    }
    ASSERT_EQ(copy.numJobSizes, 3);
    EXPECT_EQ(copy.jobSizeList[2], 8);
    ASSERT_EQ(copy.queueKVP.numkvs, 2);
    EXPECT_STREQ(copy.queueKVP.kvs[1].val, "v2");
    EXPECT_NE(copy.queueKVP.kvs, src.queueKVP.kvs);
    queueInfoEnt a = scalarsOf(copy), b = scalarsOf(src);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << "scalar members differ";

    EXPECT_EQ(freeCompleteQueueInfoReply(&mine), &mine);
    EXPECT_EQ(mine.queues, nullptr);
    EXPECT_EQ(mine.numQueues, 0);
    EXPECT_EQ(freeCompleteQueueInfoReply(NULL), nullptr);
    EXPECT_EQ(copyQueueInfoEnt(NULL, &src), -1);

    // A released record reads empty, and releasing it again changes nothing.
    queueInfoEnt again;
    // The target is uninitialized on purpose of this check: the copy has to set each member and
    // must not read or release what was there before.
    ASSERT_EQ(copyQueueInfoEnt(&again, &src), 0);
    freeQueueInfoEnt(&again);
    freeQueueInfoEnt(&again);
    EXPECT_EQ(again.chkpntDir, nullptr);
    EXPECT_EQ(again.numShareAccts, 0);
    EXPECT_EQ(again.numApsFactors, 0);
    EXPECT_EQ(again.apsFactorMap, nullptr);
    EXPECT_EQ(again.queueKVP.numkvs, 0);
    freeQueueInfoEnt(NULL);

    // Entry copies: a missing name copies as "", an empty list is NULL.
    shareAcctInfoEnt sa[] = {{NULL, 1, 2.0f, 3, 4.0f, 5, 6, 7.0f, 8, 9.0f, 10, 11, 12.0f}};
    shareAcctInfoEnt *sc = copyShareAcctInfoEnt(1, sa);
    ASSERT_NE(sc, nullptr);
    EXPECT_STREQ(sc[0].shareAcct, "");
    EXPECT_EQ(sc[0].saFloat5, 12.0f);
    // Releases what the entry holds, not the array it lies in, so the array still needs its own
    // free.
    freeShareAcctInfoEnt(&sc[0]);
    EXPECT_EQ(sc[0].shareAcct, nullptr);
    free(sc);
    EXPECT_EQ(copyShareAcctInfoEnt(0, sa), nullptr);
    EXPECT_EQ(copyApsFactorInfo(1, NULL), nullptr);
    EXPECT_EQ(copyApsFactorMap(0, NULL), nullptr);
}

// What an older master leaves out, decoding installs as its default.
TEST_F(QueueReplyTest, OlderPeersGetDefaults)
{
    // The versions sit around the gates, such as 10 and 11 for fairshareQueues or 20 and 21 for
    // the retry limit. Version 13 declares thirteen limits so that one filler word must be
    // skipped, and 23 appears with and without its short list.
    const Shape shapes[] = {{4, 0, 0, 12},  {10, 0, 0, 12}, {11, 0, 0, 12}, {13, 0, 0, 13}, {20, 0, 0, 12},
                            {21, 0, 0, 12}, {23, 0, 0, 12}, {23, 2, 0, 12}, {24, 0, 0, 12}, {30, 0, 0, 12}};
    for (const Shape &sh : shapes) {
        const int v = sh.version;
        SCOPED_TRACE(v * 100 + (int)sh.flags);
        ZORHeader hdr = hdrOf(v, sh.flags);
        Wire in = queueReply(sh, kStamp);
        u_int used = 0;
        ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr, &used));
        EXPECT_EQ(used, in.bytes.size());
        queueInfoEnt *q = &reply.queues[0];
        EXPECT_EQ(q->sigMap[24], 224);
        EXPECT_EQ(q->numShareAccts, v >= 5 ? 1 : 0);
        EXPECT_STREQ(q->fairshareQueues, v >= 11 ? "t26" : "");
        // The default here is a single space, not an empty string as for fairshareQueues, so the
        // two kinds cannot be merged.
        EXPECT_STREQ(q->defaultExtSched, v >= 12 ? "t27" : " ");
        EXPECT_STREQ(q->mandatoryExtSched, v >= 12 ? "t28" : " ");
        EXPECT_EQ(q->taskLimitMin, v >= 9 ? 23 : 1);
        EXPECT_EQ(q->jobWarningTimePeriod, v >= 13 ? 31 : -1);
        // Entry 11 arrives with the version 13 block as 11 * 10 = 110. An older record has no such
        // word and reads 0.
        EXPECT_EQ(q->rLimits[11], v >= 13 ? 110 : 0);
        EXPECT_EQ(q->jobUnderrun, v >= 13 ? 26 : 0) << "read after any further limits";
        EXPECT_EQ(q->qInt37, v >= 15 ? 37 : -1);
        EXPECT_EQ(q->numApsFactors, v >= 18 ? 1 : 0);
        EXPECT_EQ(q->localMaxPreExecRetry, v >= 21 ? 49 : 2147483647);
        EXPECT_EQ(q->exclusiveCuType == nullptr, v < 22);
        EXPECT_EQ(q->fairshareAdjustmentFactor, v >= 24 ? 8.0f : -1.0f);
        EXPECT_STREQ(q->qText38, v >= 27 ? "t38" : " ");
        EXPECT_EQ(q->qLong1, v >= 30 ? kLong1 : UINT64_MAX);
        // No version in the table reaches 34, so this member and the next hold their defaults in
        // each case.
        EXPECT_EQ(q->allocReuseDurationMin, -1);
        EXPECT_EQ(q->jobAcceptIntervalUnit, 0);
        if (v >= 5) {
            EXPECT_EQ(q->shareAccts[0].saFloat3, v >= 22 ? 2.5f : 0.0f);
        }
        // absClusterPreference and the wait time: fixed ints at 20 only, in the list from 24.
        if (v < 20) {
            EXPECT_EQ(q->absClusterPreference, -1);
        }
        if (v == 20 || v >= 24) {
            EXPECT_EQ(q->absClusterPreference, 5);
            EXPECT_EQ(q->maxRschedTime2, 6);
        }
        // Flags of 2 pass the test for a value above 1, so the short list sets the backlog to 9.
        // Version 23 with flags 0 sends no list and gets -1.
        if (v == 23 && sh.flags == 2) {
            EXPECT_EQ(q->importTaskBacklog, 9) << "the task-backlog list";
        } else if (v < 24) {
            EXPECT_EQ(q->importTaskBacklog, -1) << "the post-8.0 defaults";
            EXPECT_EQ(q->preemptDelay, -1);
            EXPECT_EQ(q->networkReq, nullptr);
        } else {
            EXPECT_EQ(q->preemptDelay, 11);
            EXPECT_STREQ(q->successExitValues, "1 2");
        }
    }
}

// Every strict prefix of a reply fails, and nothing it allocated is lost.
TEST_F(QueueReplyTest, TruncatedRepliesFail)
{
    // The first shape turns on every optional part of the version 34 tail and adds a filler limit.
    // The second reaches the short list of version 23.
    const Shape shapes[] = {{34, 0x1, 0x5800, 13}, {23, 2, 0, 12}};
    for (const Shape &sh : shapes) {
        ZORHeader hdr = hdrOf(sh.version, sh.flags);
        Wire in = queueReply(sh, kStamp);
        // The cut moves by single bytes, so it also falls inside words, strings and padding. The
        // same reply object takes each failed decode and must still accept the whole input
        // afterwards.
        for (size_t n = 0; n < in.bytes.size(); n++) {
            std::vector<char> part(in.bytes.begin(), in.bytes.begin() + (long)n);
            ASSERT_FALSE(decodeWith(xdr_queueInfoReply, part, &reply, &hdr)) << n;
        }
        ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr));
    }
}

TEST_F(QueueReplyTest, ImpossibleCountsRefused)
{
    ZORHeader hdr = hdrOf(34, 1);
    // Negative counts, a queue count far beyond the bytes present, and sizes that overflow. For
    // example, 1 << 16 queues times 1 << 16 indices is 2^32, which wraps to 0 in 32 bits and would
    // slip past a narrow check.
    struct {
        int numQueues, nIdx;
    } cases[] = {{-1, 0}, {1, -1}, {100000, 0}, {1, 1 << 28}, {1 << 16, 1 << 16}};
    for (const auto &c : cases) {
        Wire w;
        w.i(c.numQueues).i(0).i(c.nIdx).add(queueRecord({34, 1, 0x1800, 12}, kStamp, 0));
        EXPECT_FALSE(decodeWith(xdr_queueInfoReply, w.bytes, &reply, &hdr)) << c.numQueues << " " << c.nIdx;
    }
    // A job-size count the sizes text cannot hold.
    const char *const huge[2][2] = {{"KEY_NUM_JOB_SIZE_LIST", "1000000000"}, {"KEY_JOB_SIZE_LIST", "2#"}};
    queueInfoEnt q{};
    Wire list = post80Bytes(kStamp, huge, 2);
    EXPECT_FALSE(decodeWith(xdr_postZOR80_queueInfoEnt, list.bytes, &q, &hdr));
    // Releases a size array should the failed decode have left one; free accepts NULL.
    free(q.jobSizeList);
}

// The estimate of a reply the decoder took is summed wide: no queue and
// an index count near 2^31 neither overflows nor asks for more than the
// counts and a few words.
TEST_F(QueueReplyTest, EstimateOfHugeIndexCount)
{
    ZORHeader hdr = hdrOf(34, 1);
    Wire w;
    w.i(0).i(0).i(0x686868ff);
    ASSERT_TRUE(decodeWith(xdr_queueInfoReply, w.bytes, &reply, &hdr));
    EXPECT_EQ(xdrsize_QueueInfoReply(&reply), 20);
    reply.numQueues = 1 << 20;   // the product alone passes INT_MAX
    // The estimate must not walk a million records that do not exist, so the array is hidden
    // during the call. It is put back, with the count at 0, before TearDown releases the reply.
    queueInfoEnt *held = reply.queues;
    reply.queues = nullptr;
    EXPECT_EQ(xdrsize_QueueInfoReply(&reply), INT_MAX);
    reply.queues = held;
    reply.numQueues = 0;
}

// Sent to an older peer, a record keeps the texts and lists it owns: the
// defaults an older peer's record gets are for decoding only.
TEST_F(QueueReplyTest, EncodingForOlderPeersKeepsTheRecord)
{
    ZORHeader hdr = hdrOf(34, 1);
    ASSERT_TRUE(decodeWith(xdr_queueInfoReply, queueReply({34, 0x1, 0x1800, 12}, kStamp).bytes, &reply, &hdr));
    queueInfoEnt *q = &reply.queues[0];
    // The addresses are kept as well as the text, since a default installed during encoding would
    // replace the pointer and lose the string it held.
    char *text38 = q->qText38, *exitValues = q->successExitValues;
    int *sizes = q->jobSizeList;
    // Version 26 lies just below the gate of qText38, and 20 lies below that of the whole post-8.0
    // list, so both kinds of default could be triggered.
    for (int v : {26, 20}) {
        SCOPED_TRACE(v);
        ZORHeader old = hdrOf(v);
        EXPECT_FALSE(encodeWith(xdr_queueInfoReply, &reply, &old).empty());
        EXPECT_EQ(q->qText38, text38);
        EXPECT_EQ(q->successExitValues, exitValues);
        EXPECT_EQ(q->jobSizeList, sizes);
        EXPECT_EQ(q->numJobSizes, 3);
    }
    EXPECT_STREQ(q->qText38, "t38");
}

// A reply of 1,000 queues decoded again and again reuses the codec's
// storage: the heap in use stays the same from one decode to the next.
TEST_F(QueueReplyTest, RepeatedLargeDecodesKeepMemoryFlat)
{
    if (!heapCountIsExact)
        GTEST_SKIP() << heapCountNotExact;
    ZORHeader hdr = hdrOf(34, 1);
    Wire in = queueReply({34, 1, 0x1800, 12}, kStamp, 1000, 4);
    ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr));
    // The second decode lets the storage settle before the baseline is taken. Any growth measured
    // after it comes from the repeated rounds.
    ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr));
    queueInfoEnt *first = reply.queues;
    size_t before = heapInUse();
    for (int round = 0; round < 100; round++) {
        ASSERT_TRUE(decodeWith(xdr_queueInfoReply, in.bytes, &reply, &hdr)) << round;
        ASSERT_EQ(reply.queues, first);
    }
    EXPECT_EQ(heapInUse(), before);
    EXPECT_EQ(reply.numQueues, 1000);
    EXPECT_EQ(reply.queues[999].jobSizeList[1], 4);
}

// The peer's array may be shorter or longer than the twelve entries of the reader. Missing entries
// become -1, so a count of 10 sets entries 10 and 11 to -1; with a count of 13 the extra value is
// read and dropped.
TEST(QueueCodec, LongArrayCounts)
{
    ZORHeader hdr = hdrOf(34);
    struct {
        int count;
        int64_t last;   // entry 11 after decoding
    } cases[] = {{10, -1}, {12, 11}, {13, 11}};
    for (const auto &c : cases) {
        Wire w;
        w.i(c.count);
        for (int i = 0; i < c.count; i++)
            w.u64((uint64_t)i);
        int64_t values[12];
        // Starting from zero shows that a -1 was written by the decoder.
        memset(values, 0, sizeof values);
        std::vector<char> copy(w.bytes);
        XDR x;
        xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
        ASSERT_TRUE(xdr_long_array(&x, &hdr, 12, values)) << c.count;
        // The position must reach the end even for thirteen values, or the next field would start
        // inside this array.
        EXPECT_EQ(xdr_getpos(&x), w.bytes.size());
        xdr_destroy(&x);
        EXPECT_EQ(values[9], 9);
        EXPECT_EQ(values[10], c.count > 10 ? 10 : -1);
        EXPECT_EQ(values[11], c.last);
    }
}

// When encoding, only version 34 without flag 0x1 leaves the float out. Older versions get all
// eleven words, so the gate is not a simple minimum version.
TEST(QueueCodec, ShareAccountLastFloatGate)
{
    shareAcctInfoEnt sa{};
    char name[] = "acct";
    sa.shareAcct = name;
    sa.saFloat5 = 4.5f;
    struct {
        int version;
        unsigned flags;
        size_t words;   // after the name
    } cases[] = {{34, 0x1, 11}, {34, 0x0, 10}, {33, 0x0, 11}, {21, 0, 11}};
    for (const auto &c : cases) {
        ZORHeader hdr = hdrOf(c.version, c.flags);
        shareAcctInfoEnt copy = sa;
        std::vector<char> out = encodeWith(xdr_shareAcctInfoEnt, &copy, &hdr);
        // The name "acct" takes 8 bytes, a length word and four characters. Eleven words after it
        // make 52 bytes, ten make 48.
        EXPECT_EQ(out.size(), 8 + c.words * 4) << c.version << " " << c.flags;
    }
}

// The post-8.0 list a queue record turns into.
TEST(QueueParams, TranslationToPairs)
{
    queueInfoEnt q{};
    init_post80_queue_params(&q);
    q.fwdPendJobFactor = 1.5f;
    char empty[] = "", users[] = "u1";
    q.networkReq = empty;
    q.fwdUsers = users;
    q.numJobSizes = 2;   // a count without sizes sends no sizes
    PKVPs list{};
    ASSERT_TRUE(convertPost80_queueParamsToPKVPs(&q, &list));
    // The list has its full 22 pairs whatever is set; an unset text becomes a pair without a value
    // instead of a missing pair.
    ASSERT_EQ(list.num, 22);
    for (int i = 0; i < 22; i++)
        EXPECT_STREQ(list.param[i].key, post80[i][0]) << i;
    EXPECT_STREQ(list.param[1].value, "1.500000");
    EXPECT_EQ(list.param[5].value, nullptr) << "no success-exit values";
    EXPECT_EQ(list.param[7].value, nullptr) << "empty network requirement";
    EXPECT_STREQ(list.param[10].value, "2");
    // The sizes pair keeps an empty text here, unlike the network requirement, whose empty text
    // becomes NULL.
    EXPECT_STREQ(list.param[11].value, "");
    EXPECT_STREQ(list.param[20].value, "u1");
    ASSERT_NE(list.name, nullptr);
    EXPECT_EQ(strlen(list.name), 25u);

    ZORHeader hdr = hdrOf(34);
    std::vector<char> out = encodeWith(xdr_PKVPs, &list, &hdr);
    // The size estimate works from the record, before any list exists, and has to cover the
    // encoded list.
    EXPECT_GE(xdrsize_postZOR80_queueInfoEnt(&q), (int)out.size());
    free_PKVPs(&list);

    int sizes[] = {2, 4, 8};
    q.jobSizeList = sizes;
    q.numJobSizes = 3;
    ASSERT_TRUE(convertPost80_queueParamsToPKVPs(&q, &list));
    EXPECT_STREQ(list.param[10].value, "3");
    EXPECT_STREQ(list.param[11].value, "2#4#8#");
    free_PKVPs(&list);

    // Cleared first, so that the 35 below is known to come from this call.
    zukerrno = 0;
    EXPECT_FALSE(translatePost80_queueParamsToPKVPs(NULL, &list, NULL));
    EXPECT_EQ(zukerrno, 35);
    EXPECT_EQ(xdrsize_postZOR80_queueInfoEnt(NULL), 0);
}

TEST(QueueParams, DefaultsAndDecodedList)
{
    // Three members are set before the defaults go in, because init_post80_queue_params leaves
    // exactly these untouched while other members, zero until then, become -1.
    queueInfoEnt q{};
    q.hostLimitPerJob = 8;
    q.fwdJobFactor = 2.0f;
    q.estimatedRuntime = 30;
    init_post80_queue_params(&q);
    EXPECT_EQ(q.preemptDelay, -1);
    EXPECT_EQ(q.fwdPendJobFactor, -1.0f);
    EXPECT_EQ(q.qInt59, -1);
    EXPECT_EQ(q.hostLimitPerJob, 8) << "left as it was";
    EXPECT_EQ(q.fwdJobFactor, 2.0f);
    EXPECT_EQ(q.estimatedRuntime, 30);
    init_post80_queue_params(NULL);

    // The sizes need their count first.
    const char *const late[3][2] = {
        {"KEY_JOB_SIZE_LIST", "2#4#8#"}, {"KEY_NUM_JOB_SIZE_LIST", "3"}, {"FWD_JOB_FACTOR", "1.500000"}};
    ZORHeader hdr = hdrOf(24);
    Wire list = post80Bytes(kStamp, late, 3);
    // The sizes text arrives before its count and is dropped, but decoding goes on: the count is
    // stored and the factor after it is still read.
    ASSERT_TRUE(decodeWith(xdr_postZOR80_queueInfoEnt, list.bytes, &q, &hdr));
    EXPECT_EQ(q.numJobSizes, 3);
    EXPECT_EQ(q.jobSizeList, nullptr);
    EXPECT_EQ(q.fwdJobFactor, 1.5f);

    // Such a record goes on with its count and the empty sizes text, and
    // a current peer decodes that as the same count without sizes.
    Wire count, sizes;
    // These pairs are written by hand because post80Bytes turns an empty value into a pair without
    // one, and here the flag must be 1 with an empty text behind it.
    count.i(1).s("KEY_NUM_JOB_SIZE_LIST").s("3");
    sizes.i(1).s("KEY_JOB_SIZE_LIST").s("");
    list = Wire();
    list.i(2).s(kStamp).elem(count).elem(sizes);
    queueInfoEnt back{};
    ASSERT_TRUE(decodeWith(xdr_postZOR80_queueInfoEnt, list.bytes, &back, &hdr));
    EXPECT_EQ(back.numJobSizes, 3);
    EXPECT_EQ(back.jobSizeList, nullptr);
    PKVPs sent{};
    // Converting the decoded record again gives the same count and empty text, so passing it on
    // from peer to peer changes nothing.
    ASSERT_TRUE(convertPost80_queueParamsToPKVPs(&back, &sent));
    EXPECT_STREQ(sent.param[10].value, "3");
    EXPECT_STREQ(sent.param[11].value, "");
    free_PKVPs(&sent);
}
