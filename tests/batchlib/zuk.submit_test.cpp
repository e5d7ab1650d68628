#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "lib.initenv.h"
#include "peers/batchd/batchd_submit.h"
#include "peers/batchd_peer.h"
#include "peers/kdc_peer.h"
#include "sleep_record.h"
#include "submit_record.h"
#include "transport_support.h"
#include "zuk.submit.h"

namespace {

using submitrec::dup;
using submitrec::strings;

// A caller's record with every copied member set.
struct CallerRecord {
    struct submit rec;
    CallerRecord()
    {
        memset(&rec, 0, sizeof rec);
        char **texts[] = {&rec.jobName,     &rec.queue,        &rec.resReq,         &rec.hostSpec,
                          &rec.dependCond,  &rec.timeEvent,    &rec.inFile,         &rec.outFile,
                          &rec.errFile,     &rec.command,      &rec.modCommand,     &rec.chkpntDir,
                          &rec.preExecCmd,  &rec.mailUser,     &rec.projectName,    &rec.loginShell,
                          &rec.userGroup,   &rec.exceptList,   &rec.rsvId,          &rec.jobGroup,
                          &rec.sla,         &rec.extsched,     &rec.warningAction,  &rec.licenseProject,
                          &rec.app,         &rec.jsdlFile,     &rec.apsValue,       &rec.postExecCmd,
                          &rec.cwd,         &rec.requeueEValues, &rec.notifyCmd,    &rec.jobDescription,
                          &rec.flow_id,     &rec.outdir,       &rec.gdTmpls,        &rec.gdVmActions,
                          &rec.networkReq,  &rec.hostFile,     &rec.subEnvVars,     &rec.dataReq,
                          &rec.dataGrp};
        int n = 0;
        for (char **t : texts)
            *t = dup(("text" + std::to_string(n++)).c_str());
        rec.numAskedHosts = 2;
        rec.askedHosts = strings({"h1", "h2"});
        rec.numAskedClusters = 1;
        rec.askedClusters = strings({"c1"});
        rec.nxf = 1;
        rec.xf = (struct xFile *)calloc(1, sizeof(struct xFile));
        rec.xf[0] = {dup("s"), dup("e"), 3};
        add_pair2submit_ext(&rec.submitExt, 1062, "p");
        add_pair2submit_ext(&rec.submitExt, 1044, "10 20");
        rec.armCorrelator = calloc(1, 512);
        ((char *)rec.armCorrelator)[511] = 'z';
        rec.numExcludeUsrGroups = 1;
        rec.excludeUsrGroups = strings({"x"});
        rec.options = 0x12;
    }
    ~CallerRecord()
    {
        freeMemoryJobSubReq(&rec);
        free(rec.excludeUsrGroups[0]);
        free(rec.excludeUsrGroups);
    }
};

}  // namespace

TEST(WorkingCopy, FreshCopiesWhileItRunsTheCallersPointersAfter)
{
    CallerRecord caller;
    struct submit before = caller.rec;
    struct submit save;
    ASSERT_EQ(saveAndChangeJobSubReq(&caller.rec, &save), 0);
    EXPECT_EQ(memcmp(&save, &before, sizeof save), 0);
    // Same texts, own storage; lists and the correlator too.
    EXPECT_NE(caller.rec.jobName, before.jobName);
    EXPECT_STREQ(caller.rec.jobName, before.jobName);
    EXPECT_NE(caller.rec.dataGrp, before.dataGrp);
    EXPECT_STREQ(caller.rec.dataGrp, before.dataGrp);
    EXPECT_NE(caller.rec.askedHosts, before.askedHosts);
    EXPECT_STREQ(caller.rec.askedHosts[1], "h2");
    EXPECT_STREQ(caller.rec.askedClusters[0], "c1");
    EXPECT_STREQ(caller.rec.xf[0].execFn, "e");
    EXPECT_EQ(caller.rec.xf[0].options, 3);
    ASSERT_NE(caller.rec.submitExt, before.submitExt);
    EXPECT_STREQ(get_pairFromSubmit_ext(caller.rec.submitExt, 1044), "10 20");
    EXPECT_EQ(((char *)caller.rec.armCorrelator)[511], 'z');
    // The excluded groups stay the caller's.
    EXPECT_EQ(caller.rec.excludeUsrGroups, before.excludeUsrGroups);

    // The driver changes its copy at will; the caller gets its own back.
    add_pair2submit_ext(&caller.rec.submitExt, 1076, "Y");
    free(caller.rec.queue);
    caller.rec.queue = dup("fromEnv");
    restoreJobSubReq(&caller.rec, &save);
    EXPECT_EQ(memcmp(&caller.rec, &before, sizeof before), 0);
    EXPECT_EQ(get_pairFromSubmit_ext(caller.rec.submitExt, 1076), nullptr);

    // Empty lists and missing texts stay empty.
    struct submit bare;
    memset(&bare, 0, sizeof bare);
    bare.numAskedHosts = 0;
    bare.askedHosts = caller.rec.askedHosts;   // a count of 0 copies nothing
    ASSERT_EQ(saveAndChangeJobSubReq(&bare, &save), 0);
    EXPECT_EQ(bare.askedHosts, nullptr);
    EXPECT_EQ(bare.jobName, nullptr);
    EXPECT_EQ(bare.submitExt, nullptr);
    restoreJobSubReq(&bare, &save);
    EXPECT_EQ(bare.askedHosts, caller.rec.askedHosts);

    EXPECT_EQ(saveAndChangeJobSubReq(NULL, &save), -1);
    EXPECT_EQ(saveAndChangeJobSubReq(&bare, NULL), -1);
    restoreJobSubReq(NULL, &save);
    freeMemoryJobSubReq(NULL);
}

TEST(WorkingCopy, EveryFailedAllocationLeavesTheCallersRecord)
{
    CallerRecord caller;
    struct submit before = caller.rec;
    long total = allocfail::eachFailure(
        [&] {
            struct submit save;
            if (saveAndChangeJobSubReq(&caller.rec, &save) == 0)
                restoreJobSubReq(&caller.rec, &save);
        },
        [&](long n) { EXPECT_EQ(memcmp(&caller.rec, &before, sizeof before), 0) << n; });
    EXPECT_GT(total, 45);
}

// ---- zuk_submit against the master peer ----

namespace {

using peers::BatchdPeer;
using peers::SubmitFixture;
using peers::SubmitMaster;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

// A plain batch job; its texts are the caller's own heap strings.
struct Job {
    struct submit rec;
    explicit Job(const char *command)
    {
        memset(&rec, 0, sizeof rec);
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            rec.rLimits[i] = -1;
            rec.rLimits64[i] = -1;
        }
        rec.command = dup(command);
        rec.beginTime = rec.termTime = 0;
        rec.userPriority = -1;
        rec.warningTimePeriod = -1;
        rec.runtimeEstimation = -1;
        rec.migThreshold = -1;
    }
    ~Job() { free(rec.command); }
};

struct Outcome {
    int64_t jobId;
    int err;
    std::string out, err2;
    std::string queue, badName;
    int badIndex;
    bool same;
};

Outcome submitJob(Job &job)
{
    struct submit before = job.rec;
    submitJobReply reply;
    memset(&reply, 0xa5, sizeof reply);
    Outcome o;
    fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.jobId = zuk_submit(&job.rec, &reply);
    o.err = zukerrno;
    fflush(stdout);
    o.out = testing::internal::GetCapturedStdout();
    o.err2 = testing::internal::GetCapturedStderr();
    o.queue = reply.queue != NULL ? reply.queue : "(null)";
    o.badName = reply.badName != NULL ? reply.badName : "(null)";
    o.badIndex = reply.badIndex;
    free(reply.badName);
    o.same = memcmp(&before, &job.rec, sizeof before) == 0;
    return o;
}

int64_t jobid(int number, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)number);
}

std::string confLines(uint16_t port, const std::string &more = "")
{
    return portLine("ZUK_KVD_PORT", port) + "ZUK_API_RECVTIMEOUT=5\n" + more;
}

}  // namespace

TEST(ZukSubmit, AcceptedJobTravelsJoinedAndPrintsItsLine)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(1234, "normal"));
    master.push(SubmitFixture::accept(0, "normal"));
    master.push(SubmitFixture::accept(1235, "night"));
    Conf conf(confLines(peer.port()));
    expectInChild([&] {
        conf.start();
        unsetenv("ZUK_NTRIES");
        Job job("sleep 10\n\necho done\n");
        Outcome o = submitJob(job);
        EXPECT_EQ(o.jobId, 1234);
        EXPECT_EQ(o.out, "Job <1234> is submitted to default queue <normal>.\n");
        EXPECT_EQ(o.queue, "normal");
        EXPECT_TRUE(o.same);
        EXPECT_STREQ(job.rec.command, "sleep 10\n\necho done\n");

        // Taken without a job id: 0, a protocol error and no job line.
        o = submitJob(job);
        EXPECT_EQ(o.jobId, 0);
        EXPECT_EQ(o.err, ZUKE_PROTOCOL);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.same);

        // A default queue from the environment goes with the request only.
        setenv("ZUK_DEFAULTQUEUE", "night", 1);
        o = submitJob(job);
        unsetenv("ZUK_DEFAULTQUEUE");
        EXPECT_EQ(o.jobId, 1235);
        EXPECT_EQ(o.out, "Job <1235> is submitted to queue <night>.\n");
        EXPECT_TRUE(o.same);
        EXPECT_EQ(job.rec.queue, nullptr);
        EXPECT_EQ(job.rec.options & SUB_QUEUE, 0);
    });
    auto seen = master.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].req.t("queue"), "night");
    EXPECT_TRUE(seen[0].parsed);
    EXPECT_EQ(seen[0].req.t("command"), "sleep 10; echo done");
    EXPECT_FALSE(seen[0].req.jobFileData.empty());
}

// The -env text reaches the debug log with its names only.
TEST(ZukSubmit, EnvironmentSelectionIsLoggedWithoutValues)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(56, "normal"));
    Conf conf(confLines(peer.port()));
    expectInChild([&] {
        conf.start();
        unsetenv("ZUK_NTRIES");
        setenv("HOME", "/tmp", 1);
        Job job("true");
        char spec[] = "HOME, TOKEN=s3cret";
        job.rec.subEnvVars = spec;
        submitJobReply reply = {};
        fflush(stdout);
        testing::internal::CaptureStdout();
        testsupport::LogCapture log;
        int64_t id = zuk_submit(&job.rec, &reply);
        std::string text = log.text();
        std::string out = testing::internal::GetCapturedStdout();
        job.rec.subEnvVars = nullptr;
        free(reply.badName);
        EXPECT_EQ(id, 56) << out << text;
        EXPECT_NE(text.find(": the paramemter for -env is: HOME, TOKEN\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    });
}

// The external-scheduler string is checked before the site program runs
// and again after it changed the record: a valid one travels, a refused
// one fails with 225 and the checker's text, and nothing is sent.
TEST(ZukSubmit, ExternalSchedulerStringsAreCheckedBeforeAndAfterTheSiteProgram)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(61, "normal"));
    master.push(SubmitFixture::accept(62, "normal"));
    Conf conf(confLines(peer.port(), "ZOR_ENABLE_EXTSCHEDULER=y\n"));
    // The default method mervot makes the master program gaskol run.
    std::string gaskol = conf.dir.file("gaskol"), mervot = conf.dir.file("mervot");
    auto siteProgram = [&](const char *extsched) {
        testsupport::writeFile(mervot, "#!/bin/sh\n");
        testsupport::writeFile(gaskol, std::string("#!/bin/sh\necho 'ZUK_SUB_EXTSCHED_PARAM=\"") + extsched +
                                           "\"' > \"$ZUK_SUB_MODIFY_FILE\"\n");
        chmod(mervot.c_str(), 0755);
        chmod(gaskol.c_str(), 0755);
    };
    const char *cpuText = "checkCpuList(): The CPU ID must be a positive integer or 0\n";
    const char *x1Text = "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option\n";
    expectInChild([&] {
        conf.start();
        setenv("ZUK_NTRIES", "1", 1);
        testsupport::TempDir tmp;
        zoTmpDir_ = tmp.path().c_str();
        struct {
            const char *own, *site;
            int64_t id;
            int err;
            const char *err2;
        } cases[] = {
            {"CPUSET[CPU_LIST=1]", nullptr, 61, 0, ""},
            {"CPUSET[CPU_LIST=x]", nullptr, -1, 225, cpuText},
            {nullptr, "X1[MSP]", 62, 0, ""},
            {nullptr, "X1[MSP; SSP]", -1, 225, x1Text},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.own != nullptr ? c.own : c.site);
            unlink(gaskol.c_str());
            unlink(mervot.c_str());
            if (c.site != nullptr)
                siteProgram(c.site);
            Job job("true");
            std::string own = c.own != nullptr ? c.own : "";
            if (c.own != nullptr) {
                job.rec.extsched = own.data();
                job.rec.options2 |= SUB2_EXTSCHED;
            }
            zukerrno = 0;
            Outcome o = submitJob(job);
            job.rec.extsched = nullptr;
            EXPECT_EQ(o.jobId, c.id);
            EXPECT_EQ(o.err2, c.err2);
            if (c.id < 0) {
                EXPECT_EQ(o.err, c.err);
                EXPECT_EQ(std::string(zuk_sysmsg()), "Extsched option syntax error");
            }
            EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the hook directory is left";
        }
        zoTmpDir_ = nullptr;
    });
    auto seen = master.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].req.t("extsched"), "CPUSET[CPU_LIST=1]");
    EXPECT_EQ(seen[1].req.t("extsched"), "X1[MSP]");
}

TEST(ZukSubmit, ThresholdRepliesWaitAndTryAgain)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.pushRepeated(SubmitFixture::refuse(229, "user1", 1), 2);
    master.push(SubmitFixture::refuse(764, "user1", 0));
    master.push(SubmitFixture::accept(55, "normal"));
    Conf conf(confLines(peer.port()));
    expectInChild([&] {
        conf.start();
        unsetenv("ZUK_NTRIES");
        unsetenv("MIRT_QUIET_INFO");
        Job job("true");
        sleeps::Record rec;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.jobId, 55);
        EXPECT_EQ(o.err2, "user1: Pending job threshold reached. Retrying in 1 seconds...\n"
                          "user1: Pending job threshold reached. Retrying in 1 seconds...\n"
                          "user1: " + std::string(zuk_errmsg[764]) + ". Retrying in 1 seconds...\n");
        // A wait of 0 still waits a second.
        EXPECT_EQ(rec.slept(), (std::vector<long>{1000, 1000, 1000}));
        EXPECT_TRUE(o.same);
    });
    EXPECT_EQ(master.seen().size(), 4u);
}

TEST(ZukSubmit, RefusalsComeBackInTheReply)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::refuse(229, "user1", 7));
    master.push(SubmitFixture::empty(746));
    master.push(SubmitFixture::refuse(23, "hostX", 2));
    Conf conf(confLines(peer.port()));
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        setenv("MIRT_QUIET_INFO", "", 1);
        conf.start();
        Job job("true");
        Outcome o = submitJob(job);
        EXPECT_EQ(o.jobId, -1);
        EXPECT_EQ(o.err, 229);
        EXPECT_EQ(o.badName, "user1");
        EXPECT_EQ(o.badIndex, 7);
        EXPECT_EQ(o.err2, "");
        EXPECT_TRUE(o.same);

        o = submitJob(job);
        EXPECT_EQ(o.jobId, -1);
        EXPECT_EQ(o.err, 746);
        EXPECT_EQ(o.queue, "");
        EXPECT_EQ(o.badName, "");
        EXPECT_TRUE(o.same);

        o = submitJob(job);
        EXPECT_EQ(o.err, 23);
        EXPECT_EQ(o.badName, "hostX");
        EXPECT_EQ(o.badIndex, 2);

        // A comma in the select section is refused before anything is sent.
        char y[] = "y";
        zukParams[ZP_ZUK_MIRT_REJECT_COMMA].paramValue = y;
        free(job.rec.resReq);
        job.rec.resReq = dup("select[a,b] rusage[mem=1,swap=2]");
        job.rec.options |= SUB_RES_REQ;
        o = submitJob(job);
        EXPECT_EQ(o.jobId, -1);
        EXPECT_EQ(o.err, 95);
        EXPECT_EQ(o.queue, "");
        EXPECT_TRUE(o.same);
        free(job.rec.resReq);
        job.rec.resReq = dup("select[mem>1");
        o = submitJob(job);
        EXPECT_EQ(o.err, 95);
        free(job.rec.resReq);
        job.rec.resReq = NULL;
    });
    EXPECT_EQ(master.seen().size(), 3u);
}

TEST(ZukSubmit, ConfiguredRetriesAfterDroppedConnectionsThreeSecondsApart)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.pushRepeated(SubmitFixture::drop(), 10);
    Conf conf(confLines(peer.port(), "ZUK_MIRT_ERR_RETRY=\"RETRY_CNT[2] ERR_TYPE[MSG_SYS]\"\n"));
    expectInChild([&] {
        setenv("ZUK_NTRIES", "1", 1);
        conf.start();
        Job job("true");
        sleeps::Record rec;
        Outcome o = submitJob(job);
        EXPECT_EQ(o.jobId, -1);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
        EXPECT_TRUE(o.same);
        EXPECT_EQ(rec.slept(), (std::vector<long>{3000, 3000}));
    });
    EXPECT_EQ(master.seen().size(), 3u);
}

TEST(ZukSubmit, MasterRefusalsRefreshTheMasterThreeTimesAtMost)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.pushRepeated(SubmitFixture::refuse(34), 2);
    master.push(SubmitFixture::accept(9, "normal"));
    master.pushRepeated(SubmitFixture::refuse(50), 6);
    Conf conf(confLines(peer.port()));
    expectInChild([&] {
        conf.start();
        unsetenv("ZUK_NTRIES");
        Job job("true");
        EXPECT_EQ(submitJob(job).jobId, 9);
        Outcome o = submitJob(job);
        EXPECT_EQ(o.jobId, -1);
        EXPECT_EQ(o.err, 50);
        EXPECT_TRUE(o.same);
    });
    // 3 answers for the first job, 1 + 3 for the second.
    EXPECT_EQ(master.seen().size(), 7u);
}

TEST(ZukSubmit, InteractiveJobHandsItsIdOverAndBecomesTheHelper)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(4321, "interactive", 2));
    Conf conf(confLines(peer.port()));
    std::string seenFile = conf.dir.file("seen");
    std::string dulm = conf.dir.write("dulm", "#!/bin/sh\necho \"$1 $3 $ZUK_JOBID\" > " + seenFile + "\n");
    chmod(dulm.c_str(), 0755);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The starting program's acknowledgement waits in the pair already, so
    // that no thread of ours runs while the child is forked.
    int ack = 1;
    ASSERT_EQ(write(fds[0], &ack, sizeof ack), (ssize_t)sizeof ack);
    expectInChild([&] {
        setenv("JOBID_FD", std::to_string(fds[1]).c_str(), 1);
        setenv("MIRT_QUIET", "", 1);
        conf.start();
        Job job("true");
        job.rec.options = SUB_INTERACTIVE;
        submitJobReply reply = {NULL, 0, NULL, 0};
        zuk_submit(&job.rec, &reply);
        ADD_FAILURE() << "the helper did not take over";
    });
    close(fds[1]);
    char buf[16];
    ssize_t got = read(fds[0], buf, sizeof buf);
    close(fds[0]);
    std::string handed(buf, got > 0 ? (size_t)got : 0);
    int64_t id = jobid(4321, 2);
    uint32_t words[2] = {(uint32_t)id, (uint32_t)(id >> 32)};
    EXPECT_EQ(handed, std::string((const char *)words, sizeof words));
    EXPECT_EQ(testsupport::readFile(seenFile), "-N 0 " + std::to_string(id) + "\n");
    auto seen = master.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].req.dulmPort, 0);
}

namespace {

// Where an interactive job's helper finds its standard input, under a
// controlling terminal of its own (a pseudo-terminal).
enum StdinKind { FILE_AT_START, FILE_READ_FROM, PIPE, TERMINAL };

struct TerminalCase {
    StdinKind in;
    bool outOnTerminal;
    int options4;
    bool helperOnTerminal;
    bool ptyKept;
};

}  // namespace

TEST(ZukSubmit, InteractiveJobReopensTheTerminalAndKeepsPtyOnlyWithOne)
{
    int ptm = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(ptm, 0);
    ASSERT_EQ(grantpt(ptm), 0);
    ASSERT_EQ(unlockpt(ptm), 0);
    const std::string slave = ptsname(ptm);
    const TerminalCase cases[] = {
        {FILE_READ_FROM, false, 0, true, false},
        {FILE_AT_START, false, 0, false, false},
        {PIPE, false, SUB4_REOPEN_TTY, true, false},
        {PIPE, false, 0, false, false},
        {FILE_AT_START, true, 0, false, true},
        {TERMINAL, false, SUB4_REOPEN_TTY, true, true},
    };
    for (const TerminalCase &c : cases) {
        SCOPED_TRACE("stdin kind " + std::to_string(c.in) + ", stdout on the terminal " +
                     std::to_string(c.outOnTerminal) + ", options4 " + std::to_string(c.options4));
        BatchdPeer peer;
        SubmitMaster master(peer);
        master.push(SubmitFixture::accept(77, "interactive"));
        Conf conf(confLines(peer.port()));
        std::string seenFile = conf.dir.file("seen");
        std::string dulm = conf.dir.write("dulm", "#!/bin/sh\ntty > " + seenFile + "\nexit 0\n");
        chmod(dulm.c_str(), 0755);
        std::string input = conf.dir.write("input", "first line\nsecond line\n");
        expectInChild([&] {
            // A session of its own whose controlling terminal is the slave.
            ASSERT_GE(setsid(), 0);
            int tty = open(slave.c_str(), O_RDWR);
            ASSERT_GE(tty, 0);
            int in = -1;
            if (c.in == TERMINAL) {
                in = dup(tty);
            } else if (c.in == PIPE) {
                int p[2];
                ASSERT_EQ(pipe(p), 0);
                close(p[1]);
                in = p[0];
            } else {
                in = open(input.c_str(), O_RDONLY);
                char line[12];
                if (c.in == FILE_READ_FROM) {
                    ASSERT_EQ(read(in, line, sizeof line), (ssize_t)sizeof line);
                }
            }
            ASSERT_EQ(dup2(in, STDIN_FILENO), STDIN_FILENO);
            int out = c.outOnTerminal ? dup(tty) : open("/dev/null", O_WRONLY);
            ASSERT_EQ(dup2(out, STDOUT_FILENO), STDOUT_FILENO);
            close(in);
            close(out);
            close(tty);
            setenv("MIRT_QUIET", "", 1);
            conf.start();
            Job job("true");
            job.rec.options = SUB_INTERACTIVE | SUB_PTY;
            job.rec.options4 = c.options4;
            submitJobReply reply = {NULL, 0, NULL, 0};
            zuk_submit(&job.rec, &reply);
            ADD_FAILURE() << "the helper did not take over";
        });
        // A re-opened terminal is known by the name it was opened by.
        std::string where = c.in == TERMINAL ? slave : c.helperOnTerminal ? "/dev/tty" : "not a tty";
        EXPECT_EQ(testsupport::readFile(seenFile), where + "\n");
        auto seen = master.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ((seen[0].req.options & SUB_PTY) != 0, c.ptyKept);
    }
    close(ptm);
}

// With ticket forwarding on (either key), the request carries the user's
// ticket-granting ticket as the bytes of a file credential cache that
// MIT's klist reads; with neither key, no ticket travels.
TEST(ZukSubmit, ForwardedTicketTravelsWithTheRequest)
{
    const struct {
        const char *confLine;
        bool ticket;
    } cases[] = {
        {"ZUK_KRB_TGT_FWD=y\n", true},
        {"ZOR_FORWARD_USER_TGT=Y\n", true},
        {"ZUK_KRB_TGT_FWD=n\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.confLine);
        BatchdPeer peer;
        SubmitMaster master(peer);
        master.push(SubmitFixture::accept(5, "normal"));
        Conf conf(confLines(peer.port(), c.confLine));
        // The realm's settings are this case's only.
        testsupport::ScopedEnv krbConfig("KRB5_CONFIG", getenv("KRB5_CONFIG"));
        testsupport::ScopedEnv kdcConfig("KRB5_KDC_PROFILE", getenv("KRB5_KDC_PROFILE"));
        peers::Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_TRUE(kdc.kinit("user", ""));
        expectInChild([&] {
            setenv("KRB5CCNAME", kdc.cache("user").c_str(), 1);
            conf.start();
            Job job("true");
            EXPECT_EQ(submitJob(job).jobId, 5);
        });
        auto seen = master.seen();
        ASSERT_EQ(seen.size(), 1u);
        const std::string &tgt = seen[0].req.userTgt;
        if (!c.ticket) {
            EXPECT_EQ(tgt.size(), 0u);
            continue;
        }
        std::string listed = kdc.klistOfBytes(tgt.data(), tgt.size());
        EXPECT_NE(listed.find("Default principal: u1@TEST.REALM"), std::string::npos) << listed;
        EXPECT_NE(listed.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << listed;
    }
}

// A job that waits for its end without being interactive becomes the
// helper too, but hands no job id over and leaves SIGINT unblocked.
TEST(ZukSubmit, BlockingJobBecomesTheHelperWithoutTheInteractiveSteps)
{
    BatchdPeer peer;
    SubmitMaster master(peer);
    master.push(SubmitFixture::accept(4322, "normal"));
    Conf conf(confLines(peer.port()));
    std::string seenFile = conf.dir.file("seen");
    std::string dulm = conf.dir.write(
        "dulm", "#!/bin/sh\necho \"$1 $3 $ZUK_JOBID $(grep SigBlk /proc/$$/status | cut -f2)\" > " + seenFile + "\n");
    chmod(dulm.c_str(), 0755);
    std::string outFile = conf.dir.file("stdout"), errFile = conf.dir.file("stderr");
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    expectInChild([&] {
        setenv("JOBID_FD", std::to_string(fds[1]).c_str(), 1);
        unsetenv("MIRT_QUIET");
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(out, 0);
        ASSERT_GE(err, 0);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        conf.start();
        Job job("true");
        job.rec.options2 = SUB2_BLOCK;
        submitJobReply reply = {NULL, 0, NULL, 0};
        zuk_submit(&job.rec, &reply);
        ADD_FAILURE() << "the helper did not take over";
    });
    close(fds[1]);
    char buf[16];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 0) << "no job id on JOBID_FD";
    close(fds[0]);
    EXPECT_EQ(testsupport::readFile(seenFile), "-N 0 " + std::to_string(jobid(4322, 0)) + " 0000000000000000\n");
    EXPECT_EQ(testsupport::readFile(outFile), "Job <4322> is submitted to default queue <normal>.\n");
    EXPECT_EQ(testsupport::readFile(errFile), "<<Waiting for dispatch ...>>\n");
    auto seen = master.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].req.dulmPort, 0);
}
