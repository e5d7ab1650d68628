// The usage block of a running job: sizes, thread count, process groups
// in their short and long forms, and the per-host blocks.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

struct UsageJob {
    jobInfoEnt job;
    char h1[3] = "h1";
    char *hosts[2] = {h1, h1};
    UsageJob()
    {
        memset(&job, 0, sizeof(job));
        reportInUtc();
        unifiedUnit = 0;
        job.status = 0x4;
        job.runRusageTime = 1700000000;
        job.execHosts = hosts;
        job.numExecHosts = 2;
        job.idleFactor = -1;
        job.runRusage.mem = -1;
        job.runRusage.swap = -1;
    }
    std::string usage() { return printed([&] { prtJobRusage(&job); }); }
};

}  // namespace

TEST(UsageSection, SizesAndThreadsOnOneUnformattedLine)
{
    expectInChild([] {
        UsageJob u;
        EXPECT_EQ(u.usage(), "") << "an all-zero running job";
        std::string head = utcDate(1700000000) + ": Resource usage collected. ";
        struct {
            long kb;
            const char *text;
        } sizes[] = {{1, "MEM: 1 Kbytes"},          {1024, "MEM: 1024 Kbytes"},
                     {1025, "MEM: 1 Mbytes"},        {2047, "MEM: 1 Mbytes"},
                     {1048576, "MEM: 1024 Mbytes"},  {INT64_MAX, "MEM: 9007199254740991 Mbytes"}};
        for (const auto &s : sizes) {
            u.job.runRusage.mem = s.kb;
            EXPECT_EQ(u.usage(), head + s.text + "\n\n");
        }
        u.job.runRusage.mem = -1;
        u.job.runRusage.swap = 2048;
        u.job.runRusage.utime = 5;
        u.job.runRusage.stime = 2;
        u.job.runRusage.nthreads = 3;
        EXPECT_EQ(u.usage(), head + "The CPU time used is 7 seconds. ; SWAP: 2 Mbytes; NTHREAD: 3; \n\n");
        u.job.status = 0x40;
        EXPECT_EQ(u.usage(), "") << "finished jobs show their usage elsewhere";
        u.job.status = 0x1;
        EXPECT_EQ(u.usage(), head + "The CPU time used is 7 seconds. ");
    });
}

TEST(UsageSection, FormattedSwapAfterMissingMemoryAndHostBlocks)
{
    expectInChild([] {
        UsageJob u;
        unFormatSig = 0;
        std::string ind(21, ' ');
        u.job.runRusage.swap = 2048;
        char key[] = "GPU_COUNT", value[] = "2", hidden[] = "HOST_GFLOPS", pids[] = "PIDs", list[] = "1 2";
        param_entry pairs[] = {{0, key, value, NULL}, {0, hidden, value, NULL}, {0, pids, list, NULL}};
        PKVPs kv = {3, NULL, pairs};
        hostRusage rec = {};
        rec.name = u.h1;
        rec.mem = 2048;
        rec.swap = 10;
        rec.utime = 4;
        rec.stime = 1;
        rec.extInfo = &kv;
        u.job.hRusage = &rec;
        u.job.numHRusage = 1;
        std::string host = ind + "HOST: h1\n" + ind + "MEM: 2 Mbytes;  SWAP: 10 Kbytes; CPU_TIME: 5 seconds\n" + ind +
                           "GPU_COUNT: 2\n";
        EXPECT_EQ(u.usage(), utcDate(1700000000) + ": Resource usage collected.\n" + ind + "SWAP: 2 Mbytes\n\n" +
                                 host + ind + "PIDs: 1 2\n\n");
        zukParams[ZP_ZUK_SHORT_PROCINFO].paramValue = strdup("Y");
        EXPECT_EQ(u.usage(), utcDate(1700000000) + ": Resource usage collected.\n" + ind + "SWAP: 2 Mbytes\n\n" +
                                 host + "\n")
            << "the short process form drops the host's PIDs";
    });
}

TEST(UsageSection, ProcessGroupsShortAndLong)
{
    expectInChild([] {
        UsageJob u;
        int groups[] = {10, 20, 30};
        pidInfo procs[] = {{11, 10, 10, 0}, {21, 20, 20, 0}, {22, 20, 20, 0},
                           {31, 30, 30, 0}, {32, 30, 30, 0}, {33, 30, 30, 0}};
        u.job.runRusage.pgid = groups;
        u.job.runRusage.npgids = 3;
        u.job.runRusage.pidInfo = procs;
        u.job.runRusage.npids = 6;
        std::string head = utcDate(1700000000) + ": Resource usage collected. ";
        EXPECT_EQ(u.usage(), head + "PGID: 10; PIDs: 11; PGID: 20; PIDs: 21 22; PGID: 30; PIDs: 31 32 33;\n\n");
        zukParams[ZP_ZUK_SHORT_PROCINFO].paramValue = strdup("y");
        EXPECT_EQ(u.usage(), head + "PGID(s):  10:1 PID, 20:2 PIDs, 30:3 PIDs\n\n");
        char h2[] = "h2";
        u.hosts[1] = h2;
        EXPECT_EQ(u.usage(), head + "\n\n") << "groups of a job on two hosts are not shown";
        zukParams[ZP_ZUK_TARVO_DISPLAY_OLD_PGIDLIST].paramValue = strdup("Y");
        EXPECT_EQ(u.usage(), head + "PGID(s):  10:1 PID, 20:2 PIDs, 30:3 PIDs\n\n");
    });
}

TEST(UsageSection, PredispatchedPendingText)
{
    expectInChild([] {
        UsageJob u;
        gkInfo gk = {};
        gk.flag = 0x3;
        gk.numVmHosts = 1;
        u.job.gkinfo = &gk;
        EXPECT_EQ(fakePredispatchedGKJobPendingReason(&u.job), nullptr);
        zukParams[ZP_ZUK_GD_TARVO_DISABLE_HV_NAME].paramValue = strdup("Y");
        EXPECT_STREQ(fakePredispatchedGKJobPendingReason(&u.job), " Waiting for virtual machine to start up\n");
        gk.numVmHosts = 0;
        EXPECT_STREQ(fakePredispatchedGKJobPendingReason(&u.job), " Waiting for provision request to finish\n");
        gk.flag = 0x2;
        EXPECT_EQ(fakePredispatchedGKJobPendingReason(&u.job), nullptr);
    });
}

// The idle factor is written as "%6.2f" writes it, formatted and not.
TEST(UsageSection, IdleFactorAsPrintfWritesIt)
{
    expectInChild([] {
        UsageJob u;
        u.job.runRusage.utime = 5;
        std::string head = utcDate(1700000000) + ": Resource usage collected.";
        for (float f : {0.0f, 0.125f, 0.375f, 0.75f, 1.005f, 99.995f, 123456.78f, 1e20f, INFINITY}) {
            char number[64];
            snprintf(number, sizeof number, "%6.2f", f);
            u.job.idleFactor = f;
            unFormatSig = 1;
            EXPECT_EQ(u.usage(), head + " The CPU time used is 5 seconds. IDLE_FACTOR(cputime/runtime): " +
                                     number + "; \n\n")
                << f;
            unFormatSig = 0;
            std::string ind(21, ' ');
            EXPECT_EQ(u.usage(), head + "\n" + ind + "The CPU time used is 5 seconds.\n" + ind +
                                     "IDLE_FACTOR(cputime/runtime): " + number + "\n\n")
                << f;
        }
    });
}
