// The state-dependent part of the long report: the outcome of a finished
// job, its CPU times per host with GPU energy, kill reasons, suspending
// reasons, the accounting line, the limit block and runtime estimate.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// Base job for the tests below: one host, submitted, started 100 seconds later and ended 600
// seconds after that. job.execHosts points at the member hosts, which points at h1, so the object
// must not be copied. The constructor also resets global report settings, so a test changes
// bShowGPU or unFormatSig after building it.
struct FinishJob {
    jobInfoEnt job;
    zoInfo info;
    char h1[3] = "h1";
    char *hosts[1] = {h1};
    FinishJob()
    {
        memset(&job, 0, sizeof(job));
        memset(&info, 0, sizeof(info));
        reportInUtc(0);
        bShowGPU = 0;
        job.jobId = 7;
        job.submitTime = 1700000000;
        job.startTime = 1700000100;
        job.endTime = 1700000700;
        job.execHosts = hosts;
        job.numExecHosts = 1;
        // The memset left 0 here, and for an exited job 0 adds a "Completed <exit>" line, as the
        // kill reason test shows. With -1 the outcome stands alone.
        job.exitInfo = -1;
        job.cpuTime = 1.5f;
    }
    std::string finish() { return printed([&] { prtJobFinish(&job, NULL, &info, 0); }); }
};

}  // namespace

TEST(FinishSection, OutcomeOfAFinishedJob)
{
    expectInChild([] {
        FinishJob f;
        // Unformatted output keeps each entry on one line, so whole strings can be compared
        // without regard to wrapping.
        unFormatSig = 1;
        std::string end = utcDate(1700000700);
        // exitStatus is laid out like a wait status: 0x100 has 1 in the second byte and reads as
        // exit code 1, while 9 in the low bits reads as signal 9. With 0 there is neither, and the
        // bare word "Exited" is left. An exitInfo of 1 replaces the signal number by a named
        // reason.
        struct Case {
            int status, exitStatus, exitInfo;
            const char *outcome;
        } cases[] = {
            {0x40, 0, -1, "Done successfully."},
            {0x20, 0x100, -1, "Exited with exit code 1."},
            {0x20, 9, 1, "Exited by ZOR signal TERM_PREEMPT."},
            {0x20, 9, -1, "Exited by signal 9."},
            {0x20, 0, -1, "Exited"},
        };
        for (const Case &c : cases) {
            f.job.status = c.status;
            f.job.exitStatus = c.exitStatus;
            f.job.exitInfo = c.exitInfo == 1 ? 1 : -1;
            std::string text = f.finish();
            if (c.exitInfo == 1) {
                // The termination reason also gets its own line.
                ASSERT_EQ(text.rfind(end + ": " + c.outcome + " The CPU time used is 1.5 seconds.\n", 0), 0u)
                    << text;
                continue;
            }
            EXPECT_EQ(text, end + ": " + c.outcome + " The CPU time used is 1.5 seconds.\n\n") << c.outcome;
        }
        f.job.status = 0x40;
        f.job.numExecHosts = 0;
        EXPECT_EQ(f.finish(), end + ": Done successfully.\n\n") << "no host, no CPU time";
        f.job.numExecHosts = 1;
        // A CPU time of 0 is reported as unknown, whereas a job without hosts drops the whole
        // sentence.
        f.job.cpuTime = 0;
        EXPECT_EQ(f.finish(), end + ": Done successfully. The CPU time used is unknown.\n\n");

        // The start lies 1000 seconds before the submission at 1700000000. The stamp shown is
        // 1700000000 + 1000 = 1700001000, not the recorded end of 1700000100.
        f.job.cpuTime = 1000;
        f.job.startTime = 1699999000;
        f.job.endTime = 1700000100;
        EXPECT_EQ(f.finish(), utcDate(1700001000) + ": Done successfully. The CPU time used is 1000.0 seconds.\n\n")
            << "a clock before the submission shows the submission plus the CPU time";
    });
}

TEST(FinishSection, KillReasonsAndZombies)
{
    expectInChild([] {
        FinishJob f;
        unFormatSig = 1;
        std::string end = utcDate(1700000700);
        char key[] = "KILL_REASON", value[] = "by admin";
        keyVal kv = {key, value};
        f.job.ext.sigExt.kvs = &kv;
        f.job.ext.sigExt.numkvs = 1;
        f.job.status = 0x20;
        f.job.exitStatus = 0x100;
        f.job.exitInfo = 0;
        EXPECT_EQ(f.finish(), end + ": Exited with exit code 1. The CPU time used is 1.5 seconds.\n" + end +
                                  ": Completed <exit>; kill reason: by admin.\n\n");
        // Only the count is cleared. The kvs pointer still leads to the reason, so this shows that
        // the count decides whether it is printed.
        f.job.ext.sigExt.numkvs = 0;
        EXPECT_EQ(f.finish(), end + ": Exited with exit code 1. The CPU time used is 1.5 seconds.\n" + end +
                                  ": Completed <exit>.\n\n");
        f.job.exitInfo = 5;
        // The expected text comes from exitInfo2Str itself, so this checks that the reason is
        // placed in the line, not how it is worded.
        std::string why = exitInfo2Str(5);
        EXPECT_EQ(f.finish(), end + ": Exited with exit code 1. The CPU time used is 1.5 seconds.\n" + end +
                                  ": Completed <exit>; " + why + ".\n\n");

        // exitInfo is still 5 from the step above. Together with this reason bit, the pending
        // termination takes the place of both the outcome and the completion line.
        f.job.reasons = 0x2;
        EXPECT_EQ(f.finish(), end + ": Termination request issued; the job will be killed once the host is ok;\n");
        f.job.exitInfo = 8;
        EXPECT_NE(f.finish().find("Exited with exit code 1."), std::string::npos) << "code 8 is no zombie";
    });
}

TEST(FinishSection, CpuTimePerHostWithGpuEnergy)
{
    expectInChild([] {
        FinishJob f;
        std::string end = utcDate(1700000700);
        char a[] = "a", b[] = "b", gpuKey[] = "HOST_GPU_USAGE";
        // The id stands before the '#', and '!' separates the metrics. The report gives each
        // metric its own line and picks the 12.5 out of the energy text for the closing total.
        char usage[] = "0#Energy Consumed: 12.5 Joules!Total Execution Time: 3 seconds";
        param_entry entry = {0, gpuKey, usage, NULL};
        PKVPs kv = {1, NULL, &entry};
        // Zeroed records matter: b sets neither stime nor extInfo, so it counts 4 + 0 seconds and
        // has no GPU block. Host a shows utime plus stime, 2 + 1 = 3.
        hostRusage records[2] = {};
        records[0].name = a;
        records[0].utime = 2;
        records[0].stime = 1;
        records[0].extInfo = &kv;
        records[1].name = b;
        records[1].utime = 4;
        f.job.hRusage = records;
        f.job.numHRusage = 2;
        f.job.status = 0x40;
        // One blank more than the date is wide. The space that opens " HOST" then puts the host
        // lines under the text that follows the date and its colon.
        std::string indent(end.size() + 1, ' ');
        // The GPU record is already attached, but bShowGPU is 0, so neither its metrics nor the
        // energy total may appear. The 1.5 seconds come from the job record and not from the sum
        // over the hosts.
        EXPECT_EQ(f.finish(), end + ": Done successfully. The CPU time used is 1.5 seconds.\n" + indent +
                                  " HOST: a; CPU_TIME: 3 seconds\n" + indent + " HOST: b; CPU_TIME: 4 seconds\n\n");
        bShowGPU = 1;
        EXPECT_EQ(f.finish(), end + ": Done successfully. The CPU time used is 1.5 seconds.\n" + indent +
                                  " HOST: a; CPU_TIME: 3 seconds\n" + indent + "    0\n" + indent +
                                  "        Energy Consumed: 12.5 Joules\n" + indent +
                                  "        Total Execution Time: 3 seconds\n\n\n" + indent +
                                  " HOST: b; CPU_TIME: 4 seconds\nGPU Energy Consumed: 12.500000 Joules\n\n");
        // The same data on one line, with semicolons in place of the line breaks. The total is
        // again 12.5 and not 25, so each report starts its energy sum afresh.
        unFormatSig = 1;
        EXPECT_EQ(f.finish(), end + ": Done successfully. The CPU time used is 1.5 seconds. HOST: a; CPU_TIME: 3 "
                                    "seconds; 0; Energy Consumed: 12.5 Joules; Total Execution Time: 3 seconds;  "
                                    "HOST: b; CPU_TIME: 4 seconds; GPU Energy Consumed: 12.500000 Joules;\n\n");
    });
}

TEST(FinishSection, GpuIdsWithoutMetrics)
{
    expectInChild([] {
        unFormatSig = 0;
        double energy = 1.0;
        // This list has ids but no metrics, and its trailing '-' is not printed. Both GPUs get
        // every metric as a placeholder, and the caller's energy sum must stay at 1.0.
        std::string text = printed([&] { prtGPUInfo("", "0,1-", &energy); });
        std::string block;
        for (const char *id : {"0", "1"})
            block += std::string("    GPU ID: ") + id +
                     "\n        Total Execution Time: -\n        Energy Consumed: -\n        SM Utilization (%): -\n"
                     "        Memory Utilization (%): -\n        Max GPU Memory Used: -\n\n";
        EXPECT_EQ(text, block);
        EXPECT_EQ(energy, 1.0);
        EXPECT_EQ(printed([&] { prtGPUInfo("", NULL, &energy); }), "");
    });
}

TEST(FinishSection, SuspendedAndPendingReasonsStayWrapped)
{
    expectInChild([] {
        FinishJob f;
        f.job.status = 0x10;
        unFormatSig = 1;
        // Even with unFormatSig set, the title keeps its own line. The printer has to switch the
        // global off for this part and put it back, or later sections would come out wrapped.
        EXPECT_EQ(f.finish(), " SUSPENDING REASONS:\n\n");
        EXPECT_EQ(unFormatSig, 1) << "-UF comes back after the reasons";
        f.job.status = 0x1;
        std::string text = f.finish();
        // rfind from position 0 can match only at the very start, so this is a prefix test; the
        // reasons after the title are left open.
        EXPECT_EQ(text.rfind(" PENDING REASONS:\n", 0), 0u) << text;
        EXPECT_EQ(unFormatSig, 1);
    });
}

TEST(FinishSection, AccountingLine)
{
    expectInChild([] {
        FinishJob f;
        std::string end = utcDate(1700000700);
        f.job.status = 0x40;
        EXPECT_EQ(printed([&] { prtAcctFinish(&f.job); }), end + ": Completed <done>.\n");
        // 3 << 8 puts 3 in the exit code byte. A done job with a nonzero code is still done, and
        // the code is added to the line.
        f.job.exitStatus = 3 << 8;
        EXPECT_EQ(printed([&] { prtAcctFinish(&f.job); }), end + ": Completed <done>. Success Exit Code: 3.\n");
        f.job.status = 0x20;
        // exitStatus still holds code 3, yet the accounting line of an exited job does not mention
        // it.
        f.job.exitInfo = 0;
        EXPECT_EQ(printed([&] { prtAcctFinish(&f.job); }), end + ": Completed <exit>.\n");
        f.job.status = 0x4;
        EXPECT_EQ(printed([&] { prtAcctFinish(&f.job); }), end + ": halvend unavail <zombi>.\n");
    });
}

TEST(ResourceLimits, TimeLimitsAndSizeRows)
{
    expectInChild([] {
        unifiedUnit = 0;
        // In limits, -1 means not set, so every entry must be filled before use; in wide the unset
        // value is 0.
        int limits[12];
        int64_t wide[12] = {};
        for (int &l : limits)
            l = -1;
        char host[] = "hostA";
        // 3600 seconds are 60 minutes, and divided by the host factor of 2.0 they give 30.0. Flag
        // 0x8 below drops the host name but keeps the scaling.
        limits[9] = 3600;
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 2.0f, NULL, NULL, 0); }),
                  " RUNLIMIT                \n 30.0 min of hostA\n");
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 2.0f, NULL, NULL, 0x8); }),
                  " RUNLIMIT                \n 30.0 min\n");
        // With a host factor of 0 there is nothing to divide by, so each title is followed by an
        // empty line instead of a time.
        limits[0] = 60;
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 0.0f, NULL, NULL, 0); }),
                  " CPULIMIT                \n\n RUNLIMIT                \n\n");

        limits[0] = limits[9] = -1;
        // The memory limit is set only in the 64-bit array, while limits[5] stays -1, so the value
        // must come from wide. Flag 0x2 below marks it with '!'.
        wide[5] = 8388608;
        limits[4] = 0;
        limits[1] = 0;
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 1.0f, NULL, NULL, 0); }),
                  "\n CORELIMIT MEMLIMIT\n      0 K  8388608 K \n")
            << "a core limit of 0 counts, a file limit of 0 does not";
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 1.0f, NULL, NULL, 0x2); }),
                  "\n CORELIMIT MEMLIMIT\n      0 K  8388608 K! \n");
        // 8388608 K divided by 1024 twice is 8 G. The core limit goes back to -1 so that the
        // memory column stands alone.
        unifiedUnit = 1;
        limits[4] = -1;
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, wide, host, 1.0f, NULL, NULL, 0); }),
                  "\n MEMLIMIT\n      8 G \n");
        unifiedUnit = 0;

        for (int &l : limits)
            l = -1;
        // The expected texts differ by array: {1, 1, 64} shows only its last value and {2, 4, 8}
        // shows all three. When the last is the largest int, just the first two appear, with
        // neither title nor newline.
        int tasks1[] = {1, 1, 64}, tasks2[] = {2, 4, 8}, tasks3[] = {2, 4, 2147483647};
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, NULL, host, 1.0f, tasks1, NULL, 0); }),
                  " TASKLIMIT               \n 64\n");
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, NULL, host, 1.0f, tasks2, NULL, 0); }),
                  " TASKLIMIT               \n 2 4 8\n");
        EXPECT_EQ(printed([&] { prtResourceLimit(limits, NULL, host, 1.0f, tasks3, NULL, 0); }), " 2 4");
        EXPECT_EQ(printed([] { prtAppMemLimitType(5); }), "\nMEMLIMIT_TYPE: \nJOB PROCESS \n");
    });
}

TEST(ResourceLimits, RuntimeEstimateFollowsTheLimits)
{
    expectInChild([] {
        FinishJob f;
        unifiedUnit = 0;
        // The fixture zeroed these limits, but 0 can count as a real limit, so they are marked as
        // not set.
        for (int &l : f.job.submit.rLimits)
            l = -1;
        char host[] = "hostA";
        // 3600 seconds at a factor of 1.0 are 60.0 minutes, and estRunTimeHow picks the closing
        // phrase. The host name is dropped by 0x80 here, not by the 0x8 that prtResourceLimit
        // takes.
        f.job.submit.runtimeEstimation = 3600;
        f.job.ext.estRunTimeHow = 3;
        EXPECT_EQ(printed([&] { prtEstimatedRuntime(&f.job, host, 1.0f, 0); }),
                  " ESTIMATED_RUNTIME:\n 60.0 min of hostA based on queue configuration.\n");
        EXPECT_EQ(printed([&] { prtEstimatedRuntime(&f.job, host, 1.0f, 0x80); }),
                  " ESTIMATED_RUNTIME:\n 60.0 min based on queue configuration.\n");
        f.job.submit.runtimeEstimation = -1;
        EXPECT_EQ(printed([&] { prtEstimatedRuntime(&f.job, host, 1.0f, 0); }), "");
    });
}
