#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd/batchd_submit.h"
#include "peers/batchd_peer.h"
#include "stdout_capture.h"
#include "submit_record.h"
#include "transport_support.h"
#include "zuk.submit.h"

using namespace peers;
using submitrec::dispose;
using submitrec::fullRecord;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

struct Sent {
    int64_t jobId;
    int err;
    std::string queue;
    std::string badName;
    int badIndex;
};

// One request of fullRecord() through send_batch, its outcome read back.
Sent sendOne(submitReq *r)
{
    zorAuth auth;
    EXPECT_EQ(authWithoutTrivak_(&auth), 0);
    submitJobReply reply = {NULL, -7, NULL, -7};
    Sent s;
    s.jobId = send_batch(r, 0, &reply, &auth);
    s.err = zukerrno;
    s.queue = reply.queue != NULL ? reply.queue : "(null)";
    s.badName = reply.badName != NULL ? reply.badName : "(null)";
    s.badIndex = reply.badIndex;
    free(reply.badName);
    return s;
}

int64_t jobid(int number, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)number);
}

}  // namespace

TEST(SendBatch, DaemonAnswersBecomeJobIdErrorAndReply)
{
    struct Case {
        SubmitFixture answer;
        int64_t jobId;
        int err;
        const char *queue, *badName;
        int badIndex;
    } cases[] = {
        {SubmitFixture::accept(1234, "normal"), 1234, 0, "normal", "", 0},
        {SubmitFixture::accept(77, "short", 5), jobid(77, 5), 0, "short", "", 0},
        // Accepted without a job id: still 0, but a protocol error.
        {SubmitFixture::accept(0, "normal"), 0, ZUKE_PROTOCOL, "normal", "", 0},
        {SubmitFixture::refuse(229, "user1", 4), -1, 229, "", "user1", 4},
        {SubmitFixture::refuse(746, "user2", 2), -1, 746, "", "user2", 2},
        {SubmitFixture::refuse(764, "q", 1), -1, 764, "", "q", 1},
        {SubmitFixture::refuse(34), -1, 34, "", "", 0},
        {SubmitFixture::refuse(50), -1, 50, "", "", 0},
        {SubmitFixture::empty(229), -1, 229, "", "", 0},
    };
    BatchdPeer peer;
    SubmitMaster master(peer);
    for (const Case &c : cases)
        master.push(c.answer);
    master.push(SubmitFixture::drop());
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()) + "ZUK_API_RECVTIMEOUT=5\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);   // one connection per request
        conf.start();
        for (const Case &c : cases) {
            submitReq r = fullRecord();
            Sent s = sendOne(&r);
            SCOPED_TRACE(c.err);
            EXPECT_EQ(s.jobId, c.jobId);
            EXPECT_EQ(s.err, c.err);
            EXPECT_EQ(s.queue, c.queue);
            EXPECT_EQ(s.badName, c.badName);
            EXPECT_EQ(s.badIndex, c.badIndex);
            dispose(&r);
        }
        // A daemon that hangs up: the transport's failure, nothing else.
        submitReq r = fullRecord();
        Sent s = sendOne(&r);
        EXPECT_EQ(s.jobId, -1);
        EXPECT_NE(s.err, 0);
        EXPECT_NE(zoerrno, 0);
        dispose(&r);
    });
    std::vector<SubmitMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), sizeof cases / sizeof cases[0] + 1);
    for (const auto &s : seen) {
        EXPECT_TRUE(s.parsed);
        EXPECT_EQ(s.header.opcode, BATCHD_SUBMIT);
    }
    const PeerSubmitReq &q = seen[0].req;
    EXPECT_EQ(q.t("queue"), "normal");
    EXPECT_EQ(q.t("command"), "sleep 1");
    EXPECT_EQ(q.askedHosts, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(q.t("extsched"), "es");
    EXPECT_FALSE(q.digested);
    EXPECT_EQ(q.jobFileData, "abc");
    EXPECT_EQ(q.excludeUsrGroups, (std::vector<std::string>{"x1"}));
}

TEST(SendBatch, DigestMatchesWhatTheDaemonRecomputesAndExtschedComesBack)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(10, "normal"));
    master.push(SubmitFixture::accept(11, "normal"));
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()) + "ZUK_COMM_INTEGRITY_CHECK=yes\n");
    std::string longIn(300, 'i');
    expectInChild([&] {
        conf.start();
        ASSERT_EQ(zukCommIntegrityCheck, 1);
        submitReq r = fullRecord();
        char *own = r.extsched;
        // A long name travels in the id/string set, a newline in the
        // working directory is dropped before the digest is made.
        free(r.inFile);
        r.inFile = submitrec::buffer(longIn.c_str(), 512);
        strcpy(r.cwd, "/w\nx");
        EXPECT_EQ(sendOne(&r).jobId, 10);
        EXPECT_EQ(r.extsched, own);
        EXPECT_STREQ(r.extsched, "es");
        EXPECT_STREQ(r.cwd, "/wx");
        // Without an extsched of its own the digest still travels.
        free(r.extsched);
        r.extsched = strdup("");
        EXPECT_EQ(sendOne(&r).jobId, 11);
        EXPECT_STREQ(r.extsched, "");
        dispose(&r);
    });
    std::vector<SubmitMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto &s : seen) {
        EXPECT_TRUE(s.parsed);
        EXPECT_TRUE(s.req.digested);
        EXPECT_TRUE(s.digestOk);
    }
    EXPECT_EQ(seen[0].req.ownExtsched, "es");
    EXPECT_EQ(seen[0].req.t("inFile"), longIn);
    EXPECT_EQ(seen[0].req.t("cwd"), "/wx");
    EXPECT_EQ(seen[1].req.ownExtsched, "");
}

TEST(PostSubMsg, JobLineThenTimesAndWaitLines)
{
    expectInChild([] {
        setenv("TZ", "UTC", 1);
        tzset();
        unsetenv("MIRT_STDERR");
        struct submit sub;
        memset(&sub, 0, sizeof sub);
        char queue[] = "normal";
        submitJobReply reply = {queue, 1234, NULL, 0};

        testing::internal::CaptureStderr();
        std::string out = printed([&] { postSubMsg(&sub, 1234, &reply); });
        EXPECT_EQ(out, "Job <1234> is submitted to default queue <normal>.\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        sub.options = SUB_QUEUE | SUB_INTERACTIVE;
        sub.options2 = SUB2_BLOCK;
        sub.options3 = SUB3_XFJOB;
        sub.beginTime = 1700000000;
        sub.termTime = 1700003600;
        testing::internal::CaptureStderr();
        out = printed([&] { postSubMsg(&sub, jobid(5, 3), &reply); });
        EXPECT_EQ(out, "Job <5[3]> is submitted to queue <normal>.\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Job will be scheduled after " + utcDate(1700000000, "%a %b %e %H:%M:%S %Y") + "\n" +
                      "Job will be terminated by " + utcDate(1700003600, "%a %b %e %H:%M:%S %Y") + "\n" +
                      "<<ssh X11 forwarding job>>\n<<Waiting for dispatch ...>>\n<<Waiting for dispatch ...>>\n");

        // MIRT_STDERR moves the job line to standard error.
        setenv("MIRT_STDERR", "", 1);
        memset(&sub, 0, sizeof sub);
        testing::internal::CaptureStderr();
        out = printed([&] { postSubMsg(&sub, 1234, &reply); });
        EXPECT_EQ(out, "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Job <1234> is submitted to default queue <normal>.\n");
    });
}
