// The cluster of -m taking over the job ids' clusters, and the filter that
// matches each record to the requested ids and counts the matches.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

int64_t id(int number, int index = 0)
{
    return (int64_t)(((uint64_t)index << 32) | (uint32_t)number);
}

char **list(std::vector<const char *> names)
{
    char **l = (char **)calloc(names.size() + 1, sizeof(char *));
    for (size_t i = 0; i < names.size(); i++)
        l[i] = strdup(names[i]);
    return l;
}

std::vector<std::string> contents(char **l)
{
    std::vector<std::string> out;
    for (int i = 0; l != nullptr && l[i] != nullptr; i++)
        out.push_back(l[i]);
    return out;
}

TEST(ClusterSubstitution, FirstClusterOfTheHostListTakesOver)
{
    testsupport::expectInChild([] {
        tarvotest::Li li;   // clusters cluster1, cA, cB, cR
        char **clusters = list({"x", "y"});
        substituteClusterName(&clusters, "host1 cB cA");
        EXPECT_EQ(contents(clusters), (std::vector<std::string>{"cB", "cB"}));
        EXPECT_EQ(clusterSpecified, 1);
        for (char **c = clusters; *c; c++)
            free(*c);
        free(clusters);
    });
    testsupport::expectInChild([] {
        tarvotest::Li li;
        char **clusters = list({"x"});
        char **before = clusters;
        substituteClusterName(&clusters, "host[1-3] hostB");
        EXPECT_EQ(clusters, before);
        EXPECT_EQ(contents(clusters), (std::vector<std::string>{"x"}));
        EXPECT_EQ(clusterSpecified, 0);
        // A list past 512 names changes nothing either.
        substituteClusterName(&clusters, "h[1-600]");
        EXPECT_EQ(contents(clusters), (std::vector<std::string>{"x"}));
        EXPECT_EQ(clusterSpecified, 0);
        substituteClusterName(&clusters, NULL);
        free(clusters[0]);
        free(clusters);
    });
}

// The id tables of a command line "123 7[2] 9@cR 123@cR" on cluster1.
void setUpTables(char **sourceClusterName)
{
    static struct localIdandCluster local[] = {{id(123), 0}, {id(7, 2), 1}};
    static struct srcIdandCluster src[] = {{(char *)"cR", id(9), 2}, {(char *)"cR", id(123), 3}};
    localIdandClusterArray = local;
    numLocalIdandCluster = 2;
    srcIdandClusterArray = src;
    numSrcIdandCluster = 2;
    numJids = 4;
    numJobs = (int *)calloc(4, sizeof(int));
    foundJids = 0;
    (void)sourceClusterName;
    resetSkipJobIndex();
}

TEST(RecordFilter, MatchesAndCounts)
{
    testsupport::expectInChild([] {
        tarvotest::Li li;   // the local cluster is cluster1
        char **clusters = list({"cluster1", "cluster1", "cR", "cR"});
        setUpTables(clusters);
        struct Case {
            int64_t jobId;
            int64_t srcJobId;
            const char *srcCluster;
            int skip;
        } cases[] = {
            {id(123), 0, nullptr, 0},        // exactly asked
            {id(123, 1), 0, nullptr, 0},     // an element of the asked array
            {id(123, 2), 0, "", 0},          // empty source cluster: looked up, not found
            {id(7, 2), 0, nullptr, 0},       // exactly asked element
            {id(7, 3), 0, nullptr, 1},       // another element of 7
            {id(7), 0, nullptr, 1},          // the whole array was not asked
            {id(500), id(9, 4), "cR", 0},    // by its source id, element of 9@cR
            {id(501), id(9), "cX", 1},       // source id of another cluster
            {id(502), id(9), "cluster1", 1}, // source is the local cluster: not looked up
            {id(123), id(123), "cR", 0},     // counted in both tables
            {-1, 0, nullptr, 1},
        };
        for (const Case &c : cases) {
            struct jobInfoEnt job = {};
            job.jobId = c.jobId;
            job.srcJobId = c.srcJobId;
            job.srcCluster = (char *)c.srcCluster;
            EXPECT_EQ(skip_job(&job, clusters), c.skip) << std::hex << c.jobId;
        }
        EXPECT_EQ(numJobs[0], 4);   // 123, 123[1], 123[2], 123 again
        EXPECT_EQ(numJobs[1], 1);
        EXPECT_EQ(numJobs[2], 1);
        EXPECT_EQ(numJobs[3], 1);
        EXPECT_EQ(foundJids, 4);    // 123 twice, 7[2], and 123@cR
        // Without a list or without ids every record is skipped.
        EXPECT_EQ(skip_job_ids(id(123), 0, nullptr, nullptr), 1);
        numJids = 0;
        EXPECT_EQ(skip_job_ids(id(123), 0, nullptr, clusters), 1);
    });
}

TEST(RecordFilter, EarliestRequestedIdWins)
{
    testsupport::expectInChild([] {
        // "5[3] 5 5[3]": record 5[3] goes to the first 5[3]; record 5[4] to 5.
        static struct localIdandCluster local[] = {{id(5, 3), 0}, {id(5), 1}, {id(5, 3), 2}};
        localIdandClusterArray = local;
        numLocalIdandCluster = 3;
        numSrcIdandCluster = 0;
        numJids = 3;
        numJobs = (int *)calloc(3, sizeof(int));
        resetSkipJobIndex();
        char **clusters = list({"c", "c", "c"});
        EXPECT_EQ(skip_job_ids(id(5, 3), 0, nullptr, clusters), 0);
        EXPECT_EQ(skip_job_ids(id(5, 4), 0, nullptr, clusters), 0);
        EXPECT_EQ(numJobs[0], 1);
        EXPECT_EQ(numJobs[1], 1);
        EXPECT_EQ(numJobs[2], 0);
        // "5 5[3]": the plain 5 stands first and takes 5[3] by its number.
        static struct localIdandCluster other[] = {{id(5), 0}, {id(5, 3), 1}};
        localIdandClusterArray = other;
        numLocalIdandCluster = 2;
        numJobs[0] = numJobs[1] = 0;
        foundJids = 0;
        EXPECT_EQ(skip_job_ids(id(5, 3), 0, nullptr, clusters), 0);
        EXPECT_EQ(numJobs[0], 1);
        EXPECT_EQ(numJobs[1], 0);
        EXPECT_EQ(foundJids, 0);
    });
}

}  // namespace
