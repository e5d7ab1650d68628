// The long job report's own decisions: array summaries end after their
// counters, CPU times are normalised in the caller's record, estimated
// start lines, energy figures, the wrapped middle of an unformatted report,
// broker host names; and the small job-record helpers.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "lib.vorn.h"
#include "peers/quiet.h"
#include "peers/vorn_client.h"
#include "peers/vorn_peer.h"
#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

struct LongJob {
    jobInfoEnt job;
    char user[6] = "alice", queue[7] = "normal", from[6] = "hostF", hostA[12] = "hostA@cl2", hostB[6] = "hostB";
    char *hosts[2] = {hostA, hostB};
    LongJob()
    {
        memset(&job, 0, sizeof(job));
        job.jobId = 1234;
        job.userName = user;
        job.submit.queue = queue;
        job.fromHost = from;
        job.submitTime = 1700000000;
        job.status = 0x4;
        job.startTime = 1700000100;
        job.jobPid = 77;
        job.execHosts = hosts;
        job.numExecHosts = 2;
    }
    std::string report(float factor = -1.0f) { return printed([&] { displayLong(&job, NULL, factor, 0, 0, 0); }); }
};

// Each case runs in a child with the load-information daemon peer that the
// report asks once for the cluster's resources.
void withCluster(const std::function<void()> &body)
{
    expectInChild([body] {
        peers::VornPeer peer(peers::VornFixture{});
        ASSERT_TRUE(peer.ok());
        peers::VornClient client(peer.port());
        reportInUtc();
        body();
    });
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

}  // namespace

TEST(LongReport, ArraySummaryEndsAfterItsCounters)
{
    withCluster([] {
        LongJob j;
        j.job.jType = 3;
        j.job.status = 0x1;
        // all, pending, suspended while pending, running, system and user
        // suspended, exited, done
        int counters[8] = {20, 2, 3, 4, 5, 6, 7, 8};
        memcpy(j.job.counter, counters, sizeof(counters));
        std::string out = j.report();
        const std::string tail = "\n COUNTERS:\n NJOBS PEND DONE RUN EXIT SSUSP USUSP PSUSP\n"
                                 "    20    2   8    4    7     5     6     3\n";
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
        EXPECT_EQ(out.find("SCHEDULING PARAMETERS"), std::string::npos);
        EXPECT_EQ(out.find("Job <1234>"), 1u) << out;
    });
}

// The report of one job leaves nothing in the buffer in front of standard
// output, an array summary's short report too, and prints what it prints
// piece by piece straight to the stream.
TEST(LongReport, EachJobsReportGoesOutWholeWhenItEnds)
{
    withCluster([] {
        for (int kind : {1, 3}) {
            LongJob buffered, plain;
            buffered.job.jType = plain.job.jType = kind;
            bool empty = false;
            std::string out = printed([&] {
                displayLong(&buffered.job, NULL, -1.0f, 0, 0, 0);
                empty = stdoutBuffer_.at == stdoutBuffer_.data;
            });
            EXPECT_TRUE(empty) << kind;
            fflush(stdout);
            testing::internal::CaptureStdout();
            displayLong(&plain.job, NULL, -1.0f, 0, 0, 0);
            fflush(stdout);
            EXPECT_EQ(out, testing::internal::GetCapturedStdout()) << kind;
            EXPECT_NE(out.find("Job <1234>"), std::string::npos) << out;
        }
    });
}

TEST(LongReport, CpuTimeIsNormalisedInTheCallersRecord)
{
    withCluster([] {
        LongJob j;
        j.job.cpuTime = 100.0f;
        j.report(-1.0f);
        EXPECT_FLOAT_EQ(j.job.cpuTime, 100.0f);
        j.report(2.0f);
        EXPECT_FLOAT_EQ(j.job.cpuTime, 50.0f);

        // Per-host records: unknown hosts take the job's factor (1.0),
        // each time is cut toward zero, their sum is the CPU time.
        char h[] = "nosuchhost";
        hostRusage usage[2] = {{h, 0, 0, 10, 3, NULL}, {h, 0, 0, 7, 0, NULL}};
        j.job.hRusage = usage;
        j.job.numHRusage = 2;
        j.report(2.0f);
        EXPECT_EQ(usage[0].utime, 5);
        EXPECT_EQ(usage[0].stime, 1);
        EXPECT_EQ(usage[1].utime, 3);
        EXPECT_FLOAT_EQ(j.job.cpuTime, 9.0f);
    });
}

TEST(LongReport, EstimatedStartOfAPendingJob)
{
    withCluster([] {
        LongJob j;
        j.job.status = 0x1;
        j.job.startTime = 0;
        j.job.eStartTime = 1700003600;
        std::string when = utcDate(1700003600);
        std::string out = j.report();
        EXPECT_NE(out.find(when + ": Job will start no sooner than indicated time stamp;\n"), std::string::npos) << out;
        char info[] = "on hostB";
        j.job.additionalInfo = info;
        out = j.report();
        EXPECT_NE(out.find(when + ": Estimated job start time;\n                     on hostB\n"), std::string::npos)
            << out;
        // A planned allocation replaces the line.
        j.job.ext.flag = 0x1;
        EXPECT_EQ(j.report().find("Estimated job start time"), std::string::npos);
    });
}

TEST(LongReport, EnergyFigures)
{
    withCluster([] {
        LongJob j;
        jobEnergy energy = {"1234", 7200000.0};
        jEnergy = &energy;
        EXPECT_NE(j.report().find("\n ENERGY USAGE:\n 7200000.00 Joule/ 2.0000 kWh\n"), std::string::npos);
        energy.totalEnergy = 0;
        EXPECT_EQ(j.report().find("ENERGY USAGE"), std::string::npos);
        jEnergy = NULL;
    });
}

// -data adds the job's data and stage requirements after its resource
// requirement, and nothing without it.
TEST(LongReport, DataSectionsOnlyWithTheDataOption)
{
    withCluster([] {
        LongJob j;
        struct stinFile tag;
        memset(&tag, 0, sizeof tag);
        char tagName[] = "tagA";
        tag.options = 2;   // a tag, not a file
        tag.name = tagName;
        j.job.submit.options4 = 0x200000;
        j.job.stinFile = &tag;
        j.job.numStinFile = 1;
        EXPECT_EQ(j.report().find("DATA REQUIREMENTS"), std::string::npos);
        bShowData = 1;
        std::string withData = j.report();
        bShowData = 0;
        size_t at = withData.find("\n DATA REQUIREMENTS:\n");
        ASSERT_NE(at, std::string::npos) << withData;
        EXPECT_NE(withData.find("TAG: tagA", at), std::string::npos) << withData;
    });
}

TEST(LongReport, UnformattedReportStillWrapsItsMiddle)
{
    withCluster([] {
        LongJob j;
        // An energy line far wider than the report wraps at column 80 even
        // under -UF, and -UF is in force again afterwards.
        jobEnergy energy = {"1234", 1e70};
        jEnergy = &energy;
        std::string unformatted = j.report();
        EXPECT_EQ(unFormatSig, 1);
        unFormatSig = 0;
        std::string formatted = j.report();
        unFormatSig = 1;
        jEnergy = NULL;
        auto energyBlock = [](const std::string &out) {
            size_t at = out.find("\n ENERGY USAGE:\n");
            return at == std::string::npos ? std::string() : out.substr(at, out.find(" kWh\n", at) - at);
        };
        std::string block = energyBlock(unformatted);
        ASSERT_FALSE(block.empty()) << unformatted;
        EXPECT_NE(block.find("\n" + std::string(21, ' ')), std::string::npos) << block;
        EXPECT_EQ(block, energyBlock(formatted));
    });
}

TEST(LongReport, BrokerHidesClusterNames)
{
    withCluster([] {
        LongJob j;
        isServYaskelm = 1;
        bShowClusterName = 0;
        std::string out = j.report();
        EXPECT_EQ(out.find("@cl2"), std::string::npos) << out;
        EXPECT_STREQ(j.job.execHosts[0], "hostA");
        EXPECT_GE(count(out, "<hostA>"), 1u) << out;
    });
}

// Without the cluster's resources the report cannot label its tables: the
// process ends with 255 after the base error. The refusing peer runs in a
// process of its own, so the report's process holds no peer thread.
TEST(LongReport, NoClusterInformationEndsTheProcess)
{
    expectInChild([] {
        int portPipe[2], holdPipe[2];
        ASSERT_EQ(pipe(portPipe), 0);
        ASSERT_EQ(pipe(holdPipe), 0);
        pid_t peerPid = peers::forkQuiet();
        if (peerPid == 0) {
            close(holdPipe[1]);
            peers::VornPeer peer(peers::VornFixture{});
            peers::VornBehaviour refuse;
            refuse.status = 12;
            peer.behave(VORN_INFO, refuse);
            int port = peer.ok() ? peer.port() : 0;
            if (write(portPipe[1], &port, sizeof port) != sizeof port)
                _exit(1);
            char c;
            while (read(holdPipe[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(holdPipe[0]);
        int port = 0;
        ASSERT_EQ(read(portPipe[0], &port, sizeof port), (ssize_t)sizeof port);
        ASSERT_NE(port, 0);
        peers::VornClient client(port);
        TempDir dir;
        fflush(stdout);
        fflush(stderr);
        pid_t pid = peers::forkQuiet();
        if (pid == 0) {
            if (!freopen(dir.file("err").c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
                _exit(201);
            LongJob j;
            displayLong(&j.job, NULL, -1.0f, 0, 0, 0);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(holdPipe[1]);
        waitpid(peerPid, NULL, 0);
        std::string err = readFile(dir.file("err"));
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 255);
        EXPECT_EQ(err.rfind("zo_info: ", 0), 0u) << err;
    });
}

TEST(JobRecordHelpers, ClusterSuffixesHostsAndPredispatchedJobs)
{
    expectInChild([] {
        char a[] = "h1@c1", b[] = "h2", vm[] = "vm1";
        char *names[] = {a, b};
        truncateClusterName(names, 2);
        EXPECT_STREQ(a, "h1");
        EXPECT_STREQ(b, "h2");
        truncateClusterName(NULL, 2);

        char *vms[] = {vm};
        gkInfo gk = {};
        gk.numVmHosts = 1;
        gk.vmHosts = vms;
        gk.flag = 0x3;
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.execHosts = names;
        job.numExecHosts = 2;
        job.gkinfo = &gk;
        job.status = 0x4 | 0x10000;
        char **hosts = NULL;
        int n = 0;
        EXPECT_EQ(getExHosts(NULL, &hosts, &n), -1);
        EXPECT_EQ(getExHosts(&job, NULL, &n), -1);
        EXPECT_EQ(getExHosts(&job, &hosts, NULL), -1);

        zukParams[ZP_ZUK_GD_TARVO_DISABLE_HV_NAME].paramValue = NULL;
        ASSERT_EQ(getExHosts(&job, &hosts, &n), 0);
        EXPECT_EQ(hosts, names);
        EXPECT_EQ(n, 2);
        fakePredispatchedGKJobToPending(&job);
        EXPECT_EQ(job.status, 0x4 | 0x10000);

        zukParams[ZP_ZUK_GD_TARVO_DISABLE_HV_NAME].paramValue = strdup("Y");
        ASSERT_EQ(getExHosts(&job, &hosts, &n), 0);
        EXPECT_EQ(hosts, vms);
        EXPECT_EQ(n, 1);
        gk.flag = 0x2;
        fakePredispatchedGKJobToPending(&job);
        EXPECT_EQ(job.status, 0x4 | 0x10000);
        gk.flag = 0x3;
        fakePredispatchedGKJobToPending(&job);
        EXPECT_EQ(job.status, 0x1);
    });
}
