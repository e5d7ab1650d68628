/*
 * Sends packs with zuk_submitPack to a scripted batch daemon peer and checks both sides: the
 * printed lines, counts and results that the caller gets, and the records that arrived. A test
 * first queues its replies on the PackMaster, then writes a configuration naming the peer's port
 * and submits in a child process. Back in the parent, master.seen() shows what was received. Where
 * no reply is queued, the peer accepts the records itself.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd/batchd_pack.h"
#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "zuk.subpack.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// Records of a pack, their texts owned here.
struct Pack {
    std::vector<submit> recs;
    std::vector<submit *> ptrs;
    explicit Pack(std::vector<const char *> commands)
    {
        // The vector gets its final size before any address is taken, because growing it later
        // would move the records and leave ptrs dangling.
        recs.resize(commands.size());
        for (size_t i = 0; i < commands.size(); i++) {
            submit &s = recs[i];
            // Zero is not "unset" for every field, so limits, priority and warning period are set
            // to -1 after the clearing.
            memset(&s, 0, sizeof s);
            for (int k = 0; k < ZUK_RLIM_NLIMITS; k++)
                s.rLimits[k] = -1, s.rLimits64[k] = -1;
            s.userPriority = -1;
            s.warningTimePeriod = -1;
            // A heap copy, because the destructor frees the command of each record.
            s.command = strdup(commands[i]);
        }
        for (submit &s : recs)
            ptrs.push_back(&s);
    }
    ~Pack()
    {
        for (submit &s : recs) {
            free(s.command);
            freeSubmitExt(&s.submitExt);
        }
    }
    // The returned structure points into ptrs and is usable only while this Pack lives.
    packSubmit request() { return {(int)ptrs.size(), ptrs.data()}; }
};

// What one submission gave: its return value, the two counters, zukerrno afterwards and the text
// from standard output and standard error.
struct Outcome {
    int result = 0, accepted = 0, rejected = 0, err = 0;
    std::string out, err2;
};

// One zuk_submitPack, its outputs captured.
Outcome submitPack(Pack &p, packSubmitReply *reply = nullptr)
{
    Outcome o;
    packSubmit req = p.request();
    // Text still buffered from before must go out first, or it would land in the capture.
    fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.result = zuk_submitPack(&req, reply, &o.accepted, &o.rejected);
    // Saved right after the call, before other library calls can change it.
    o.err = zukerrno;
    // Buffered output must reach the capture before it is read back.
    fflush(stdout);
    fflush(stderr);
    o.out = testing::internal::GetCapturedStdout();
    o.err2 = testing::internal::GetCapturedStderr();
    return o;
}

std::string conf(BatchdPeer &peer)
{
    return portLine("ZUK_KVD_PORT", peer.port()) + "ZUK_API_RECVTIMEOUT=5\nZUK_PACK_GASKOL=N\n";
}

std::vector<std::string> commands(const PackMaster::Seen &s)
{
    std::vector<std::string> out;
    for (const PeerSubmitReq &r : s.reqs)
        out.push_back(r.t("command"));
    return out;
}

}  // namespace

TEST(PackSubmit, InteractiveRecordStopsThePackUnlessErrorsAreSkipped)
{
    // Each pass has its own peer, so the requests seen later belong to that pass alone.
    for (bool skip : {false, true}) {
        BatchdPeer peer;
        PackMaster master(peer);
        Conf c(conf(peer) + (skip ? "ZUK_PACK_SKIP_ERROR=Y\n" : ""));
        expectInChild([&] {
            setenv("ZUK_NTRIES", "1", 1);
            c.start();
            Pack p({"echo one", "echo two", "echo three"});
            p.recs[1].options |= SUB_INTERACTIVE;
            // Maps record index to input line, with 0 as the end mark. The global points at this
            // local array, so it is set back to null after the call.
            int lines[] = {1, 2, 3, 0};
            req2line = lines;
            Outcome o = submitPack(p);
            req2line = nullptr;
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.err2, "Line#2 Bad argument. Job not submitted.\n");
            // Without skipping, the pack ends at the refused record, but the record before it is
            // still sent and accepted. With skipping, the third record goes out too.
            if (!skip) {
                EXPECT_EQ(o.out, "Line#1 Job <100> is submitted to default queue <normal>.\n");
                EXPECT_EQ(o.accepted, 1);
            } else {
                EXPECT_EQ(o.out, "Line#1 Job <100> is submitted to default queue <normal>.\n"
                                 "Line#3 Job <101> is submitted to default queue <normal>.\n");
                EXPECT_EQ(o.accepted, 2);
            }
            EXPECT_EQ(o.rejected, 1);
            // The caller's records come back as they were.
            EXPECT_STREQ(p.recs[0].command, "echo one");
            EXPECT_EQ(p.recs[0].options & SUB_QUEUE, 0);
        });
        std::vector<PackMaster::Seen> seen = master.seen();
        // The accepted records travel together in one request, whichever mode is set.
        ASSERT_EQ(seen.size(), 1u) << skip;
        EXPECT_TRUE(seen[0].parsed);
        EXPECT_EQ(seen[0].header.opcode, BATCHD_SUBMIT_PACK);
        if (!skip)
            EXPECT_EQ(commands(seen[0]), (std::vector<std::string>{"echo one"}));
        else
            EXPECT_EQ(commands(seen[0]), (std::vector<std::string>{"echo one", "echo three"}));
        // The queue goes out empty. The name in the printed line comes from the reply.
        EXPECT_EQ(seen[0].reqs[0].t("queue"), "");
        EXPECT_NE(seen[0].reqs[0].jobFileData.find("# ZUKELTO: User input\necho one\n"), std::string::npos);
    }
}

TEST(PackSubmit, ReportsPerLine)
{
    BatchdPeer peer;
    PackMaster master(peer);
    PackResult ok;
    ok.jobNumber = 7;
    ok.queue = "short";
    PackResult limit;
    limit.err = 39;
    limit.badIndex = 7;
    PackResult cpu;
    cpu.err = 39;
    cpu.badIndex = 0;
    // Replies are used in the order they are pushed, one for each of the three submissions below.
    // In this one, index 7 of error 39 has no limit name, while index 0 is printed as CPULIMIT.
    master.push(PackFixture::of({ok, limit, cpu}));
    // A reply that holds fewer results than records sent.
    PackResult first;
    first.jobNumber = 8;
    first.queue = "normal";
    master.push(PackFixture::of({first}));
    master.push(PackFixture::refuse(50));
    Conf c(conf(peer) + "ZUK_PACK_SKIP_ERROR=Y\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        c.start();
        // The message is taken from the library so that the expected lines follow its wording.
        zukerrno = 39;
        std::string text39 = zuk_sysmsg();
        {
            Pack p({"a", "b", "c"});
            char q[] = "short";
            p.recs[0].queue = q;
            p.recs[0].options |= SUB_QUEUE;
            int lines[] = {4, 5, 6, 9, 0};
            char bad[] = "Bad option -Z";
            char *msgs[] = {nullptr, nullptr, nullptr, bad};
            req2line = lines;
            err4Reqs = msgs;
            Outcome o = submitPack(p);
            req2line = nullptr;
            err4Reqs = nullptr;
            EXPECT_EQ(o.out, "Line#4 Job <7> is submitted to queue <short>.\n");
            EXPECT_EQ(o.err2, "Line#5 : " + text39 + ". Job not submitted.\n" + "Line#6 CPULIMIT: " + text39 +
                                  ". Job not submitted.\n" + "Line#9 Bad option -Z. Job not submitted.\n");
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.accepted, 1);
            // Two refusals by the daemon plus the line that came with its own message.
            EXPECT_EQ(o.rejected, 3);
        }
        {
            Pack p({"x", "y"});
            Outcome o = submitPack(p);
            EXPECT_EQ(o.out, "Job <8> is submitted to default queue <normal>.\n");
            EXPECT_EQ(o.err2, "");
            // The second record got no verdict: not a success.
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.accepted, 1);
            EXPECT_EQ(skipErrorLine, 0);
        }
        {
            Pack p({"z"});
            Outcome o = submitPack(p);
            // When the whole request is refused, there is no verdict for any record: both counters
            // are -1, nothing is printed and zukerrno holds the daemon's code 50.
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.err, 50);
            EXPECT_EQ(o.accepted, -1);
            EXPECT_EQ(o.rejected, -1);
            EXPECT_EQ(o.out + o.err2, "");
        }
    });
    EXPECT_EQ(master.seen().size(), 3u);
}

TEST(PackSubmit, CallerReplyStructure)
{
    BatchdPeer peer;
    PackMaster master(peer);
    PackResult ok;
    ok.jobNumber = 11;
    ok.arrayIndex = 2;
    ok.queue = "normal";
    PackResult refused;
    refused.err = 229;
    refused.badName = "user1";
    refused.badIndex = 3;
    master.push(PackFixture::of({ok, refused}));
    Conf c(conf(peer) + "ZUK_PACK_SKIP_ERROR=Y\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        c.start();
        Pack p({"a", "b", "c"});
        // The middle record is refused before sending, so the two queued results belong to the
        // first and third records.
        p.recs[1].options |= SUB_INTERACTIVE;
        // With a reply structure the results go into its arrays and nothing is printed.
        packSubmitReply reply = {0, nullptr, nullptr};
        Outcome o = submitPack(p, &reply);
        EXPECT_EQ(o.out + o.err2, "");
        EXPECT_EQ(o.result, -1);
        EXPECT_EQ(o.accepted, 1);
        EXPECT_EQ(o.rejected, 2);
        // The arrays are indexed by the caller's records, not by those sent: the daemon's second
        // result is found at index 2.
        ASSERT_EQ(reply.num, 3);
        EXPECT_EQ(reply.errs[0], 0);
        ASSERT_NE(reply.replies[0], nullptr);
        // The array index fills the upper 32 bits and the job number the lower ones: 2 *
        // 4294967296 + 11 = 8589934603.
        EXPECT_EQ(reply.replies[0]->jobId, ((int64_t)2 << 32) | 11);
        EXPECT_STREQ(reply.replies[0]->queue, "normal");
        EXPECT_EQ(reply.errs[1], ZUKE_BAD_ARG);
        // This record never reached the daemon, so it has an error code but no reply.
        EXPECT_EQ(reply.replies[1], nullptr);
        EXPECT_EQ(reply.errs[2], 229);
        ASSERT_NE(reply.replies[2], nullptr);
        EXPECT_STREQ(reply.replies[2]->badName, "user1");
        EXPECT_EQ(reply.replies[2]->badIndex, 3);
        // The caller owns each reply, the strings in it and the two arrays. Entries may be null.
        for (int i = 0; i < reply.num; i++) {
            if (reply.replies[i] != nullptr) {
                free(reply.replies[i]->queue);
                free(reply.replies[i]->badName);
                free(reply.replies[i]);
            }
        }
        free(reply.replies);
        free(reply.errs);
    });
}

TEST(PackSubmit, DigestOfEveryRecord)
{
    BatchdPeer peer;
    PackMaster master(peer);
    // The record's external-scheduler text must pass the check to travel.
    Conf c(conf(peer) + "ZUK_COMM_INTEGRITY_CHECK=y\nZOR_ENABLE_EXTSCHEDULER=y\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        // Suppresses the line for an accepted job, which is why the output is expected to be
        // empty.
        setenv("MIRT_QUIET", "1", 1);
        c.start();
        Pack p({"a", "b"});
        char es[] = "own";
        p.recs[1].extsched = es;
        p.recs[1].options2 |= SUB2_EXTSCHED;
        Outcome o = submitPack(p);
        // With all records accepted the result is 1, whereas a single refusal makes it -1.
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.accepted, 2);
        EXPECT_EQ(o.out, "");
        // The caller's text must be unchanged after the submission.
        EXPECT_STREQ(p.recs[1].extsched, "own");
    });
    std::vector<PackMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].digestsOk);
    ASSERT_EQ(seen[0].reqs.size(), 2u);
    EXPECT_EQ(seen[0].reqs[1].ownExtsched, "own");
}

// Each record's external-scheduler string is checked: a valid one travels
// with its record, a refused one fails its line with the checker's text.
TEST(PackSubmit, ExternalSchedulerStringOfEachRecordIsChecked)
{
    BatchdPeer peer;
    PackMaster master(peer);
    Conf c(conf(peer) + "ZUK_PACK_SKIP_ERROR=Y\nZOR_ENABLE_EXTSCHEDULER=y\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        c.start();
        Pack p({"a", "b", "c"});
        // The second string fails because x is not a CPU number.
        char good[] = "CPUSET[CPU_LIST=1]", bad[] = "CPUSET[CPU_LIST=x]";
        p.recs[0].extsched = good;
        p.recs[1].extsched = bad;
        p.recs[0].options2 |= SUB2_EXTSCHED;
        p.recs[1].options2 |= SUB2_EXTSCHED;
        int lines[] = {1, 2, 3, 0};
        req2line = lines;
        Outcome o = submitPack(p);
        req2line = nullptr;
        EXPECT_EQ(o.result, -1);
        EXPECT_EQ(o.accepted, 2);
        EXPECT_EQ(o.rejected, 1);
        // The checker writes its own line first, then the pack reports the input line with the
        // error's message.
        EXPECT_EQ(o.err2, "checkCpuList(): The CPU ID must be a positive integer or 0\n"
                          "Line#2 Extsched option syntax error. Job not submitted.\n");
    });
    std::vector<PackMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(commands(seen[0]), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(seen[0].reqs[0].t("extsched"), "CPUSET[CPU_LIST=1]");
    // Index 1 is now the third record, "c". Its empty text shows that the refused string of "b"
    // was not carried over.
    EXPECT_EQ(seen[0].reqs[1].t("extsched"), "");
}

TEST(PackSubmit, StandardErrorAndRequirementCheckModes)
{
    BatchdPeer peer;
    PackMaster master(peer);
    PackResult ok;
    ok.jobNumber = 5;
    ok.queue = "normal";
    PackResult valid;
    // In requirement-check mode, 328 reports a valid requirement. It is printed as such and
    // counted as accepted.
    valid.err = 328;
    PackResult refused;
    refused.err = 95;
    master.push(PackFixture::of({ok, valid, refused}));
    Conf c(conf(peer) + "ZUK_PACK_SKIP_ERROR=Y\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        // MIRT_STDERR moves the lines of accepted jobs to standard error. MIRT_CHK_RESREQ sets the
        // check bit in each request and changes the refusal to "cannot be submitted".
        setenv("MIRT_STDERR", "1", 1);
        setenv("MIRT_CHK_RESREQ", "1", 1);
        c.start();
        Pack p({"a", "b", "c"});
        int lines[] = {1, 2, 3, 0};
        req2line = lines;
        Outcome o = submitPack(p);
        req2line = nullptr;
        zukerrno = 95;
        std::string text95 = zuk_sysmsg();
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err2, "Line#1 Job <5> is submitted to default queue <normal>.\n"
                          "Line#2 Resource requirement string is valid.\n"
                          "Line#3 " + text95 + ". Job cannot be submitted.\n");
        // One submitted job and one valid requirement.
        EXPECT_EQ(o.accepted, 2);
        EXPECT_EQ(o.rejected, 1);
        EXPECT_EQ(o.result, -1);
    });
    std::vector<PackMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].reqs.size(), 3u);
    EXPECT_NE(seen[0].reqs[0].options3 & SUB3_CHECK_RES_REQ, 0);
}
