// Restart submissions from checkpoint logs the tests write line by line in
// the event-file layout: the checkpoint directory, the rebuilt request as
// the master batch daemon peer reads it off the wire, and the refusals.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "identity_refusal.h"
#include "peers/batchd/batchd_submit.h"
#include "peers/batchd_peer.h"
#include "submit_record.h"
#include "test_support.h"
#include "transport_support.h"
#include "zuk.conn.h"
#include "zuk.mervot.h"
#include "zuk.subrestart.h"
#include "zuk.subuser.h"

using namespace peers;
using testsupport::expectInChild;
using testsupport::TempDir;
using transport::Conf;
using transport::portLine;

namespace {

const std::string unlimited = " -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";

// A version 2.2 submission record: job 1234 of ann, two processors, queue "night",
// the requirement "select[mem>1]", project "proj1".
std::string jobNewLine(const std::string &name, int options)
{
    return "\"JOB_NEW\" \"2.2\" 1000 1234 500 " + std::to_string(options) +
           " 2 1700000000 0 0 0 0 0 \"ann\"" + unlimited +
           " \"hs\" 1.50 18 \"night\" \"select[mem>1]\" \"hostA\" \"/home/ann/w\" \"\" \"\" "
           "\"out\" \"\" \"/home/ann\" \"job.sh\" 0 \"\" \"\" \"" + name + "\" \"sleep 1\" 0 \"m@x\" \"proj1\"\n";
}

// The start of job 1234: process group 777 on hx.
const std::string jobStartLine = "\"JOB_START\" \"2.2\" 1001 1234 4 700 777 1.0 1 \"hx\" \"\" \"\"\n";

int64_t elementId(int number, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)number);
}

// A checkpoint directory holding the job directory of element 7 of array
// job 1234 with the given log.
struct Checkpoint {
    TempDir top;
    std::string jobDir;
    explicit Checkpoint(const std::string &log)
    {
        jobDir = top.file(std::to_string(elementId(1234, 7)));
        EXPECT_EQ(mkdir(jobDir.c_str(), 0755), 0);
        testsupport::writeFile(jobDir + "/chklog", log);
    }
};

struct submit restartRecord(const std::string &command)
{
    struct submit s;
    memset(&s, 0, sizeof(s));
    s.options = SUB_RESTART;
    s.command = strdup(command.c_str());
    s.jobName = strdup("mine");
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        s.rLimits[i] = -1;
        s.rLimits64[i] = -1;
    }
    return s;
}

// The record's texts, and the directory each restart makes for the site
// programs' files.
void release(struct submit *s)
{
    hookDirRemove_();
    free(s->command);
    free(s->jobName);
    free(s->projectName);
}

}  // namespace

TEST(RestartSubmit, CheckpointDirectory)
{
    TempDir top;
    char dir[SUBREQ_CHKPNTDIR_LEN];
    // The job's own directory, named by its id.
    EXPECT_EQ(getChkDir("/ck/1234", dir), 0);
    EXPECT_STREQ(dir, "/ck/1234");
    // The one job directory inside.
    mkdir(top.file("notes").c_str(), 0755);
    EXPECT_EQ(getChkDir(top.path().c_str(), dir), -1) << "no job directory";
    mkdir(top.file("30064772306").c_str(), 0755);
    EXPECT_EQ(getChkDir(top.path().c_str(), dir), 0);
    EXPECT_EQ(std::string(dir), top.file("30064772306"));
    mkdir(top.file("99").c_str(), 0755);
    EXPECT_EQ(getChkDir(top.path().c_str(), dir), -1) << "two job directories";
    EXPECT_EQ(getChkDir(top.file("missing").c_str(), dir), -1);
    EXPECT_EQ(getChkDir(("/" + std::string(SUBREQ_CHKPNTDIR_LEN, 'd') + "/1").c_str(), dir), -1);
}

// An array element restarted from its own directory: the element's name,
// the old job's process group and host, the checkpoint directory, and the
// old queue for a call that names none; the request comes back as given.
TEST(RestartSubmit, RequestRebuiltFromTheCheckpointLog)
{
    Checkpoint ck(jobNewLine("sim[1-100]", SUB_JOB_NAME | SUB_QUEUE | SUB_PROJECT_NAME | SUB_RES_REQ) +
                  jobStartLine);
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(5555, "normal"));
    master.push(SubmitFixture::accept(5556, "normal"));
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    expectInChild([&] {
        conf.start();
        setenv("MIRT_QUIET", "", 1);
        zorAuth auth;
        ASSERT_EQ(authWithoutTrivak_(&auth), 0);
        submitJobReply reply = {NULL, 0, NULL, 0};

        // Preparation: the caller's record takes name, project and
        // processors, nothing is sent.
        struct submit sub = restartRecord(ck.jobDir);
        submitReq req = submitrec::fullRecord();
        req.options |= SUB_RESTART;
        req.options &= ~SUB_QUEUE;
        const submitReq given = req;
        // The site programs' output makes the round trip through the child.
        std::string siteText(10000, 'x');
        siteText[4096] = '\n';
        ed.data = strdup(siteText.c_str());
        ed.len = (int)siteText.size();
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_PREPARE, SUB_RESTART_OWN_COPY), -1);
        ASSERT_NE(ed.data, nullptr);
        EXPECT_EQ(std::string(ed.data, (size_t)ed.len), siteText);
        EXPECT_STREQ(sub.jobName, "sim[7]");
        EXPECT_STREQ(sub.projectName, "proj1");
        EXPECT_EQ(sub.numProcessors, 2);
        EXPECT_EQ(memcmp(&req, &given, sizeof(req)), 0);

        // Sending: the old requirement without one of the call's own.
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_SEND, SUB_RESTART_OWN_COPY), 5555)
            << zukerrno;
        EXPECT_EQ(memcmp(&req, &given, sizeof(req)), 0);
        // With one of its own and a queue named, both are kept.
        req.options |= SUB_RES_REQ;
        sub.options |= SUB_QUEUE | SUB_RES_REQ;
        char mine[] = "select[swp>2]";
        sub.resReq = mine;
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_SEND, SUB_RESTART_OWN_COPY), 5556);
        sub.resReq = NULL;
        submitrec::dispose(&req);
        release(&sub);
    });
    std::vector<SubmitMaster::Seen> seen = master.seen();
    ASSERT_EQ(seen.size(), 2u);
    const PeerSubmitReq &q = seen[0].req;
    ASSERT_TRUE(seen[0].parsed);
    EXPECT_EQ(q.t("jobName"), "sim[7]");
    EXPECT_EQ(q.restartPid, 777);
    EXPECT_EQ(q.t("fromHost"), "hx");
    EXPECT_EQ(q.t("chkpntDir"), ck.jobDir);
    EXPECT_EQ(q.t("queue"), "night");
    EXPECT_EQ(q.t("resReq"), "select[mem>1]");
    EXPECT_EQ(q.t("command"), "sleep 1");
    EXPECT_EQ(q.t("projectName"), "proj1");
    EXPECT_EQ(q.t("cwd"), "/home/ann/w");
    EXPECT_EQ(q.numProcessors, 2);
    EXPECT_TRUE(q.options & SUB_CHKPNT_DIR);
    EXPECT_TRUE(q.options & SUB_JOB_NAME);
    const PeerSubmitReq &own = seen[1].req;
    EXPECT_EQ(own.t("queue"), "normal") << "the request's own";
    EXPECT_EQ(own.t("resReq"), "select[swp>2]");
}

TEST(RestartSubmit, LogsThatCannotBeUsed)
{
    struct Case {
        std::string log;
        int err;
    } cases[] = {
        {jobStartLine + jobNewLine("sim", SUB_JOB_NAME), 32},   // no submission first
        {jobNewLine("sim", SUB_JOB_NAME), ZUKE_SYS_CALL},       // no start record
        {"", 32},
    };
    for (const Case &c : cases) {
        Checkpoint ck(c.log);
        expectInChild([&] {
            struct submit sub = restartRecord(ck.jobDir);
            submitReq req = submitrec::emptyRecord();
            submitJobReply reply = {NULL, 0, NULL, 0};
            zorAuth auth;
            memset(&auth, 0, sizeof(auth));
            zukerrno = 0;
            EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_SEND, SUB_RESTART_OWN_COPY), -1);
            EXPECT_EQ(zukerrno, c.err) << c.log;
            EXPECT_STREQ(sub.jobName, "mine");
            submitrec::dispose(&req);
            release(&sub);
        });
    }
    // No job directory under the path named.
    TempDir empty;
    expectInChild([&] {
        struct submit sub = restartRecord(empty.path());
        submitReq req = submitrec::emptyRecord();
        submitJobReply reply = {NULL, 0, NULL, 0};
        zorAuth auth;
        memset(&auth, 0, sizeof(auth));
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_PREPARE, SUB_RESTART_OWN_COPY), -1);
        EXPECT_EQ(zukerrno, 32);
        submitrec::dispose(&req);
        release(&sub);
    });
    // A log the real user may not read.
    Checkpoint ck(jobNewLine("sim", SUB_JOB_NAME) + jobStartLine);
    chmod((ck.jobDir + "/chklog").c_str(), 0600);
    chmod(ck.top.path().c_str(), 0755);
    expectInChild([&] {
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        struct submit sub = restartRecord(ck.jobDir);
        submitReq req = submitrec::emptyRecord();
        submitJobReply reply = {NULL, 0, NULL, 0};
        zorAuth auth;
        memset(&auth, 0, sizeof(auth));
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_PREPARE, SUB_RESTART_OWN_COPY), -1);
        EXPECT_EQ(zukerrno, ZUKE_PERMISSION);
        // A child that cannot take the real ids reads nothing.
        refuseIdentityChanges();
        zukerrno = 0;
        EXPECT_EQ(subRestart(&sub, &req, &reply, &auth, SUB_RESTART_PREPARE, SUB_RESTART_OWN_COPY), -1);
        EXPECT_EQ(zukerrno, ZUKE_SETUID_FAILED);
        EXPECT_STREQ(sub.jobName, "mine");
        submitrec::dispose(&req);
        release(&sub);
    });
}
