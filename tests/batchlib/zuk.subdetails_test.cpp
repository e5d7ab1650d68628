// The submission-details items of the long report's submission line.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// A job record printed unwrapped, so each item reads as written.
struct SubJob {
    jobInfoEnt job;
    int uf = unFormatSig;
    SubJob()
    {
        memset(&job, 0, sizeof(job));
        unFormatSig = 1;
    }
    ~SubJob()
    {
        freeSubmitExt(&job.submit.submitExt);
        unFormatSig = uf;
    }
    void ext(int key, const char *value) { add_pair2submit_ext(&job.submit.submitExt, key, value); }
    std::string details()
    {
        return printed([&] { prtSubDetails(&job); });
    }
};

}  // namespace

TEST(SubmissionDetails, OptionItemsInOrder)
{
    {
        SubJob j;
        EXPECT_EQ(j.details(), ";\n");
        j.job.submit.options = 0x100 | 0x80 | 0x40 | 0x2000 | 0x1000;
        j.job.submit.options3 = 0x100;
        EXPECT_EQ(j.details(), ", Notify when job begins/ends, Exclusive Execution, Not Re-runnable, Restart force;\n");
    }
    {
        SubJob j;
        j.ext(1088, "1");
        EXPECT_EQ(j.details(), ", Notify when job exits;\n");
        j.job.submit.options = 0x100;
        EXPECT_EQ(j.details(), ", Notify when job begins/exits;\n");
    }
    {
        SubJob j;
        char a[] = "a", b[] = "b", c[] = "c";
        char *hosts[] = {a, b, c};
        j.job.submit.askedHosts = hosts;
        j.job.submit.numAskedHosts = 3;
        j.job.submit.options4 = 0x2 | 0x4 | 0x8;
        char t1[] = "t1";
        j.job.submit.gdTmpls = t1;
        EXPECT_EQ(j.details(), ", Specified Hosts <a>, <b>, <c>, Requested machine template <t1>, "
                               "Requested machine type <vm>;\n");
        j.job.submit.numAskedHosts = 0;
        j.job.submit.options4 = 0x1;
        EXPECT_EQ(j.details(), ", Requested machine template <none>;\n");
    }
}

TEST(SubmissionDetails, ProcessorsAndCheckpointDirectory)
{
    expectInChild([] {
        struct {
            int min, max;
            const char *hpc, *want;
        } cases[] = {
            {4, 4, NULL, ", 4 Processors Requested;\n"},
            {2, 8, NULL, ", 2-8 Processors Requested;\n"},
            {2, 8, "y", ", 2-8 Task(s);\n"},
            {1, 1, NULL, ";\n"},
        };
        for (const auto &c : cases) {
            SubJob j;
            zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = c.hpc ? strdup(c.hpc) : NULL;
            j.job.submit.numProcessors = c.min;
            j.job.submit.maxNumProcessors = c.max;
            EXPECT_EQ(j.details(), c.want) << c.min << "-" << c.max;
        }

        SubJob j;
        char dir[] = "/ckpt/1234", plain[] = "ckptdir";
        j.job.jobId = (int64_t)2 << 32 | 1234;
        j.job.submit.options = 0x800;
        j.job.submit.chkpntPeriod = 90;
        j.job.submit.chkpntDir = dir;
        std::string id = run("python3 -c 'print(2*2**32+1234)'");
        id.erase(id.find_last_not_of("\n") + 1);
        EXPECT_EQ(j.details(), ", Checkpoint period 1 minute(s), Checkpoint directory </ckpt/" + id + ">;\n");
        j.job.jobId = 1234;
        EXPECT_EQ(j.details(), ", Checkpoint period 1 minute(s), Checkpoint directory </ckpt/1234>;\n");
        j.job.submit.chkpntDir = plain;
        j.job.submit.chkpntPeriod = 0;
        EXPECT_EQ(j.details(), ", Checkpoint directory <ckptdir>;\n");
    });
}

TEST(SubmissionDetails, ExtensionItems)
{
    {
        SubJob j;
        j.ext(1045, "10");
        j.ext(1047, "2");
        j.ext(1049, "y");
        j.ext(1046, "ignored: its bit is clear");
        EXPECT_EQ(j.details(), ", Requested RUV Options <core_isolation=2: kib=y>;\n");
    }
    {
        SubJob j;
        j.ext(1045, "64");
        j.ext(1047, "2");
        EXPECT_EQ(j.details(), ";\n");
    }
    {
        // A GPU request carried by one key: the other fields are their zero
        // values, not the parser's unset markers.
        SubJob j;
        j.job.submit.options4 = 0x10000000 | 0x2000000;
        j.ext(1036, "2");
        j.ext(1030, "3600");
        EXPECT_EQ(j.details(), ", Specified pending time limit <60> minutes, Requested GPU "
                               "<num=2:mode=shared:mps=no:j_exclusive=no:aff=no:block=no:gpack=no>;\n");
    }
    {
        SubJob j;
        j.ext(1088, "20");  // state notification and host attributes
        j.ext(1089, "DONE");
        j.ext(1104, "rack1");
        EXPECT_EQ(j.details(), ", Job requested notification when it reaches the <DONE> state, "
                               "Requested Attributes <rack1>;\n");
    }
}

TEST(SubmissionDetails, LongDependencyWithOrphanTermination)
{
    SubJob j;
    std::string cond(4000, 'd');
    j.job.submit.dependCond = cond.data();
    j.job.submit.options4 = 0x8000;
    EXPECT_EQ(j.details(),
              ", Dependency Condition <" + cond + "> - immediate orphan termination for job <Y>;\n");
    j.job.submit.options4 = 0;
    EXPECT_EQ(j.details(), ", Dependency Condition <" + cond + ">;\n");
}
