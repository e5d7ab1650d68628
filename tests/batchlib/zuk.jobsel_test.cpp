// Job selection helpers: ordering ids with array elements by index, index
// ranges, the latest job on the id circle, and the reader-program check.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zuk.h"

namespace {

int64_t id(int job, int index = 0)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)job);
}

TEST(JobSelection, SortJobIdsOrdersJobsThenIndices)
{
    struct Case {
        std::vector<int64_t> in, out;
    } cases[] = {
        {{id(7, 3), id(5), id(7, 1), id(2)}, {id(2), id(5), id(7, 1), id(7, 3)}},
        // More elements than the first index buffer holds.
        {{}, {}},
        // A whole-job id beside the job's own elements stays, ahead of them.
        {{id(7, 2), id(7), id(7, 1), id(3)}, {id(3), id(7), id(7, 1), id(7, 2)}},
        {{id(4), id(4)}, {id(4), id(4)}},
    };
    for (int i = 100; i > 0; i--)
        cases[1].in.push_back(id(9, i));
    for (int i = 1; i <= 100; i++)
        cases[1].out.push_back(id(9, i));
    for (Case &c : cases) {
        ASSERT_EQ(sortJobIds(c.in.data(), (int)c.in.size()), 0);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(JobSelection, IndicesCondenseIntoRanges)
{
    struct Case {
        std::vector<int> indices;
        std::vector<int> starts, ends, steps;
    } cases[] = {
        {{1, 2, 3, 7}, {1, 7}, {3, 7}, {1, 1}},
        {{1, 3, 5, 6}, {1, 6}, {5, 6}, {2, 1}},
        {{4}, {4}, {4}, {1}},
        {{2, 2}, {2, 2}, {2, 2}, {1, 1}},
    };
    for (const Case &c : cases) {
        listHeader *list = NULL;
        for (int i : c.indices)
            ASSERT_EQ(addJobIndex2RangeList(12, i, &list), 0);
        jobArrayIndex r{};
        ASSERT_EQ(fillJobArrayIdRange(&r, list), 0);
        ASSERT_EQ(r.indexRangeCnt, (int)c.starts.size());
        EXPECT_EQ(std::vector<int>(r.indexRangeStart, r.indexRangeStart + r.indexRangeCnt), c.starts);
        EXPECT_EQ(std::vector<int>(r.indexRangeEnd, r.indexRangeEnd + r.indexRangeCnt), c.ends);
        EXPECT_EQ(std::vector<int>(r.indexRangeStep, r.indexRangeStep + r.indexRangeCnt), c.steps);
        free(r.indexRangeStart);
        free(r.indexRangeEnd);
        free(r.indexRangeStep);
        listDestroy(list, NULL);
    }
}

TEST(JobSelection, LatestJobWinsOnTheIdCircle)
{
    jobInfoEnt a{}, b{};
    int64_t last = 0;
    time_t when = 0;
    a.jobId = 10;
    a.submitTime = 100;
    findLastJob(&a, &last, &when);
    EXPECT_EQ(last, 10);
    b.jobId = 5;
    b.submitTime = 200;
    findLastJob(&b, &last, &when);
    EXPECT_EQ(last, 5);
    // Same time: the larger id is later, unless it wrapped past the circle.
    a.jobId = 6;
    a.submitTime = 200;
    findLastJob(&a, &last, &when);
    EXPECT_EQ(last, 6);
    b.jobId = 299999999999990LL;
    findLastJob(&b, &last, &when);
    EXPECT_EQ(last, 6);
}

TEST(JobSelection, HistoryReadsItselfOnlyWithAPlainReader)
{
    // The environment change stays in the child.
    testsupport::expectInChild([] {
        testsupport::TempDir bin;
        const std::string &dir = bin.path();
        unsetenv("ZOR_BINDIR");
        EXPECT_EQ(isNeed2CallKvd(0), 1);
        setenv("ZOR_BINDIR", dir.c_str(), 1);
        EXPECT_EQ(isNeed2CallKvd(0), 1);  // no reader there
        std::string reader = dir + "/ploven";
        FILE *f = fopen(reader.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        chmod(reader.c_str(), 0755);
        EXPECT_EQ(isNeed2CallKvd(0), 0);
        EXPECT_EQ(isNeed2CallKvd(1), 1);  // accounting has its own reader
        EXPECT_EQ(isNeed2CallKvd(2), 1);
        chmod(reader.c_str(), 04755);
        EXPECT_EQ(isNeed2CallKvd(0), 1);
    });
}

}  // namespace
