// The key:value blocks of -hux: the command against the master-daemon peer,
// and the block's items and time markers on records made here.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "batchlib/jobinfo_bytes.h"
#include "batchlib/jobreq_wire.h"
#include "peers/batchd_peer.h"
#include "tarvo.h"
#include "tarvo_support.h"

using namespace jobinfo_bytes;

namespace {

std::string str(const Wire &w)
{
    return std::string(w.bytes.begin(), w.bytes.end());
}

// One classic stream of one record (the command asks for host groups: an
// empty group list and a field count follow the head).
peers::PeerAnswer oneJob(const JobFixture &job, const SubmissionFixture &sub)
{
    HeadFixture head;
    head.hosts = {"hA"};
    head.jobIds = {job.jobId};
    Wire subWire = submissionWire34(sub, JOBREPLY_PEER_FLAGS);
    Wire w = jobReplyWire(job, 34, JOBREPLY_PEER_FLAGS, false, &subWire);
    Wire h = headWire(head, 34);
    h.i(0).i(0);
    return peers::jobInfoAnswer(str(h), {str(w)}, 34, JOBREPLY_PEER_FLAGS);
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool hasLine(const std::string &text, const std::string &line)
{
    for (const std::string &l : lines(text))
        if (l == line)
            return true;
    return false;
}

struct Record {
    struct jobInfoEnt job = {};
    struct pidInfo pids[3] = {};
    Record(int status)
    {
        job.jobId = 77;
        job.status = status;
        job.runTime = -1;
        job.submit.runtimeEstimation = -1;
        for (int &l : job.submit.rLimits)
            l = -1;
        job.submit.numProcessors = job.submit.maxNumProcessors = 1;
    }
};

// Two execution hosts of a record, hA holding two slots and hB one, with
// the usage of each.
struct TwoHosts {
    char hA[3] = "hA", hB[3] = "hB";
    char *hosts[3] = {hA, hA, hB};
    struct hostRusage usage[2] = {{hA, 2048, 100, 7, 1, NULL}, {hB, 10, 0, 3, 0, NULL}};
    explicit TwoHosts(Record &r)
    {
        r.job.execHosts = hosts;
        r.job.numExecHosts = 3;
        r.job.hRusage = usage;
        r.job.numHRusage = 2;
    }
};

std::string block(Record &r, bool unformatted = false)
{
    std::string out, err;
    tarvotest::exitOf(
        [&] {
            unFormatSig = unformatted ? 1 : 0;
            displayJobsWithHuxFormat(&r.job, NULL, -1.0f);
        },
        &out, &err);
    return out;
}

}  // namespace

// A running job (estimate 3600 s, no limit, 600 s run) through the command:
// the remaining and end times come from the estimate.
TEST(HuxFormat, RunningJobThroughTheCommand)
{
    tarvotest::Tarvo t;
    JobFixture job;
    job.jobId = 123;
    job.status = 0x4;
    job.toHosts = job.allocslot = {"hA"};
    job.startTime = 1700000100;
    job.runTime = 600;
    job.dstCluster = job.srcCluster = "";
    SubmissionFixture sub;
    sub.runtimeEstimation = 3600;
    t.peer.push(oneJob(job, sub));
    tarvotest::Result r = t.run("-hux -l 123");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char *want : {"JOBID:123", "JOB_STATUS:RUN", "PREDICTEDREMAINTIME:3000sE",
                             "PREDICTEDENDTIME:1700003700sE", "RUNTIME:600s", "ESTIMATEDRUNTIME:3600s"})
        EXPECT_TRUE(hasLine(r.out, want)) << want << "\n" << r.out;
    EXPECT_EQ(r.out.find("PEND_REASONS"), std::string::npos) << r.out;
}

// The markers of the remaining and finishing times: estimate, limit, an
// estimate the job has run past, and nothing for pending jobs.
TEST(HuxFormat, TimeMarkers)
{
    struct Case {
        int status, estimate, limit, run;
        const char *left, *done;
    } cases[] = {
        {0x4, 3600, -1, 600, "3000sE", "4600sE"},
        {0x4, -1, 1200, 600, "600sL", "2200sL"},
        {0x4, 3600, 1200, 600, "600sL", "2200sL"},
        {0x4, 300, 1200, 600, "600sX", "1300sX"},
        {0x4, 300, -1, 600, "", "1300s"},
        {0x4, -1, -1, 600, "", ""},
        {0x1, 3600, -1, 0, "", ""},
        {0x4 | 0x200, 3600, -1, 600, "", ""},
        {0x40, 3600, -1, 600, "3000sE", "9000sE"},
    };
    for (const Case &c : cases) {
        Record r(c.status);
        r.job.startTime = 1000;
        r.job.endTime = 9000;
        r.job.runTime = c.run;
        char left[64], done[64];
        getTimeLeft_hux(left, c.estimate, c.limit, &r.job);
        getDoneTime_hux(done, c.estimate, c.limit, &r.job);
        EXPECT_STREQ(left, c.left) << c.status << " " << c.estimate << " " << c.limit;
        EXPECT_STREQ(done, c.done) << c.status << " " << c.estimate << " " << c.limit;
    }
}

// Usage items: a separator only between items, kilobytes up to 1024, the
// processor range, the process ids, and a forwarded job without remote id.
TEST(HuxFormat, UsageProcessorsAndForwarding)
{
    Record r(0x4);
    r.job.runRusage.swap = 1024;
    r.job.runRusage.utime = 5;
    r.job.submit.maxNumProcessors = 4;
    r.job.runRusage.npids = 2;
    r.job.runRusage.pidInfo = r.pids;
    r.pids[0].pid = 11;
    r.pids[1].pid = 12;
    char cluster[] = "cR";
    r.job.dstCluster = cluster;
    r.job.dstJobId = -1;
    std::string out = block(r);
    EXPECT_TRUE(hasLine(out, "RUSAGE:SWAP(1024Kbytes) RU_UTIME(5s)")) << out;
    EXPECT_TRUE(hasLine(out, "NUM_PROCESSORS:1 - 4")) << out;
    EXPECT_TRUE(hasLine(out, "PIDSTR:11 12")) << out;
    EXPECT_NE(out.find("\nJOBEXECUTIONCLUSTER:cR\nREMOTEJOBID:-\n"), std::string::npos) << out;

    Record m(0x4);
    m.job.runRusage.mem = 1025;
    out = block(m);
    EXPECT_TRUE(hasLine(out, "RUSAGE:MEM(1Mbytes)")) << out;
    EXPECT_EQ(out.find("NUM_PROCESSORS"), std::string::npos) << out;
}

// A pending job: its predicted start and pending-time limits (the first only
// with its option bit), no remaining time and no host usage.
TEST(HuxFormat, PendingJobLimits)
{
    Record r(0x1);
    r.job.eStartTime = 1700005000;
    r.job.submit.options4 = 0x2000000;
    struct submit_ext *ext = NULL;
    add_pair2submit_ext(&ext, 1030, "600");
    add_pair2submit_ext(&ext, 1031, "700");
    add_pair2submit_ext(&ext, 1033, "900");
    r.job.submit.submitExt = ext;
    std::string out = block(r);
    EXPECT_TRUE(hasLine(out, "PREDICTEDSTARTTIME:1700005000s")) << out;
    EXPECT_TRUE(hasLine(out, "PLIMIT:600s")) << out;
    EXPECT_FALSE(hasLine(out, "EPLIMIT:700s")) << out;
    EXPECT_TRUE(hasLine(out, "EFFECTIVE_EPLIMIT:900s")) << out;
    EXPECT_EQ(out.find("PREDICTEDREMAINTIME"), std::string::npos) << out;
    EXPECT_EQ(out.find("HRUSAGE"), std::string::npos) << out;
    freeSubmitExt(&ext);
}

// A suspended job: its reason without the line end, and the usage of each host with
// the slots it holds.
TEST(HuxFormat, SuspendedJobReasonsAndHostUsage)
{
    Record r(0x10);
    r.job.reasons = 0x8;
    TwoHosts two(r);
    // Unformatted, so that each host's usage stays on one line.
    std::string out = block(r, true);
    EXPECT_TRUE(hasLine(out, "PEND_REASONS: The run windows of the queue are closed;"))
        << out;
    EXPECT_NE(out.find("\nHRUSAGE:HOST_NAME(hA) SLOT_NUM(2) RU_UTIME(7s) RU_STIME(1s) MEM_USAGE(2Mbytes) "
                       "SWAP_USAGE(100Kbytes)\nHOST_NAME(hB) SLOT_NUM(1) RU_UTIME(3s) RU_STIME(0s) "
                       "MEM_USAGE(10Kbytes) SWAP_USAGE(0Kbytes)\n"),
              std::string::npos)
        << out;
}

// The host usage goes through the line printer like every item but the
// reasons: each host's line wraps at column 80 under the continuation
// indent, and stays whole when unformatted.
TEST(HuxFormat, HostUsageWrapsLikeTheOtherItems)
{
    Record r(0x4);
    TwoHosts two(r);
    std::string indent(21, ' ');
    std::string first = "HRUSAGE:HOST_NAME(hA) SLOT_NUM(2) RU_UTIME(7s) RU_STIME(1s) MEM_USAGE(2Mbytes) ";
    std::string second = "HOST_NAME(hB) SLOT_NUM(1) RU_UTIME(3s) RU_STIME(0s) MEM_USAGE(10Kbytes) SWAP_US";
    ASSERT_EQ(first.size(), 79u);
    ASSERT_EQ(second.size(), 79u);
    std::string out = block(r);
    EXPECT_NE(out.find("\n" + first + "\n" + indent + "SWAP_USAGE(100Kbytes)\n" + second + "\n" + indent +
                       "AGE(0Kbytes)\n"),
              std::string::npos)
        << out;
    out = block(r, true);
    EXPECT_NE(out.find("\n" + first + "SWAP_USAGE(100Kbytes)\n" + second + "AGE(0Kbytes)\n"), std::string::npos)
        << out;
}
