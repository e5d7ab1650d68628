// The planned allocation and Kubernetes sections of the long report: dates
// as GNU date writes them, resources with their affinity lines, and pod
// columns that widen to their longest value.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// Checks the text of prtAllocPlanner and prtKubeInfo against hand-built job records. PlanJob holds
// a pending job with a plan over two hosts, and the test changes one condition after another to
// show what adds, alters or suppresses the section. The pod test fills its records in place.
// Expected dates come from utcDate with this format, so reportInUtc has to run before anything is
// printed.
const char *const kPlanDate = "%a %b %d %T %Y";

// The job and its resource rows point at arrays inside the same object, so use it where it was
// built; a copy would still point into the original.
struct PlanJob {
    jobInfoEnt job;
    char host1[6] = "host1", host2[6] = "host2", slots[6] = "slots", mem[4] = "mem";
    char aff1[8] = "0,1", aff2[8] = "0,2";
    char *affs[2] = {aff1, aff2};
    jobAllocRsrcInfoEnt rsrc[3];
    PlanJob()
    {
        memset(&job, 0, sizeof(job));
        job.status = 0x1;
        job.ext.flag = 0x1;
        job.ext.futureAlloc.allocPriority = 2;
        job.ext.futureAlloc.allocStartTime = 1700003600;
        job.ext.futureAlloc.allocFinishTime = 1700007200;
        // The 2 is the number of strings in affs. Both host1 rows print under one host heading,
        // with the affinity lines after the last of them.
        rsrc[0] = {host1, slots, 4, 2, affs};
        rsrc[1] = {host1, mem, 1024, 0, NULL};
        rsrc[2] = {host2, slots, 2, 0, NULL};
        job.ext.futureAlloc.allocNumRsrc = 3;
        job.ext.futureAlloc.allocRsrc = rsrc;
    }
};

}  // namespace

TEST(PlannedAllocation, TimesRankAndResources)
{
    expectInChild([] {
        reportInUtc();
        // This global supplies the Created date in the heading; it is not part of the job record.
        scoutStartedTime = 1700000000;
        zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue = NULL;
        PlanJob p;
        std::string head = "\n PLANNED ALLOCATION (Created: " + utcDate(1700000000, kPlanDate) +
                           "):\n Rank:        2\n Start time:  " + utcDate(1700003600, kPlanDate) + "\n";
        EXPECT_EQ(printed([&] { prtAllocPlanner(&p.job); }),
                  head + " Finish time: " + utcDate(1700007200, kPlanDate) + "\n");

        // The largest 32-bit time stands for no known finish and prints as a dash.
        p.job.ext.futureAlloc.allocFinishTime = 0x7FFFFFFF;
        // This option bit adds the Resources part, which the first print above lacks. In it the
        // affinity text 0,1 comes out as /0/1.
        p.job.submit.options4 = 0x80000000;
        EXPECT_EQ(printed([&] { prtAllocPlanner(&p.job); }),
                  head + " Finish time: -\n Resources:\n   host1\n     slots: 4 \n     mem: 1024 MB\n"
                         "     affinity: /0/1\n               /0/2\n   host2\n     slots: 2 \n");

        // The parameter changes only the label: 1024 MB becomes 1024 GB, with the number not
        // converted.
        zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue = strdup("GB");
        EXPECT_NE(printed([&] { prtAllocPlanner(&p.job); }).find("     mem: 1024 GB\n"), std::string::npos);

        // Only a pending job with a ranked plan shows it.
        p.job.status = 0x4;
        EXPECT_EQ(printed([&] { prtAllocPlanner(&p.job); }), "");
        // Pending again, so the empty output below can come only from the zero priority.
        p.job.status = 0x1;
        p.job.ext.futureAlloc.allocPriority = 0;
        EXPECT_EQ(printed([&] { prtAllocPlanner(&p.job); }), "");
    });
}

TEST(KubernetesPods, ColumnsWidenToTheLongestValue)
{
    expectInChild([] {
        reportInUtc();
        // The 20-letter name widens POD and Running widens PHASE, while default and n1 are shorter
        // than their headings, which then set the width.
        char ns[] = "default", longName[] = "abcdefghijklmnopqrst", phase[] = "Running", node[] = "n1";
        _kubernetesPodData_ pods[2];
        // The second pod stays all zero, so each of its NULL texts prints as a dash.
        memset(pods, 0, sizeof(pods));
        pods[0].ns = ns;
        pods[0].name = longName;
        pods[0].phase = phase;
        pods[0].node = node;
        jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.ext.nPod = 2;
        job.ext.pod = pods;
        EXPECT_EQ(printed([&] { prtKubeInfo(&job); }),
                  "\n KUBERNETES:\n"
                  " NAMESPACE  POD                   PHASE    NODE  GPU\n"
                  " default    abcdefghijklmnopqrst  Running  n1    -  \n"
                  " -          -                     -        -     -  \n");
        // The pod pointer is still set; a count of zero alone drops the section, heading included.
        job.ext.nPod = 0;
        EXPECT_EQ(printed([&] { prtKubeInfo(&job); }), "");
    });
}
