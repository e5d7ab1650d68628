#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <climits>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zuk.h"
#include "zuk.usage.h"

namespace {

std::vector<int> pgidsOf(const jRusage &ru)
{
    return std::vector<int>(ru.pgid, ru.pgid + ru.npgids);
}

void freeUsage(jRusage *ru)
{
    free(ru->pidInfo);
    free(ru->pgid);
    for (int i = 0; i < ru->kvps.numKVP; i++) {
        free(ru->kvps.array[i].key);
        free(ru->kvps.array[i].value);
    }
    free(ru->kvps.array);
}

}  // namespace

TEST(JobUsage, CopyReplacesListsAndKeepsPairsWhenSourceHasNone)
{
    pidInfo pids[2] = {{10, 1, 100, 0}, {11, 1, 101, 0}};
    int pgids[2] = {100, 101};
    jRusage from = {};
    from.mem = 5;
    from.swap = 6;
    from.utime = 7;
    from.stime = 8;
    from.nthreads = 3;
    from.power = 1.5;
    from.npids = 2;
    from.pidInfo = pids;
    from.npgids = 2;
    from.pgid = pgids;

    jRusage to = {};
    to.pidInfo = (pidInfo *)calloc(1, sizeof(pidInfo));
    to.npids = 1;
    keyValue kv = {strdup("k"), strdup("v")};
    to.kvps.array = (keyValue *)calloc(1, sizeof(keyValue));
    to.kvps.array[0] = kv;
    to.kvps.numKVP = 1;

    copyJUsage(&to, &from);
    EXPECT_EQ(to.mem, 5);
    EXPECT_EQ(to.stime, 8);
    EXPECT_EQ(to.nthreads, 3);
    EXPECT_EQ(to.power, 1.5);
    ASSERT_EQ(to.npids, 2);
    EXPECT_NE(to.pidInfo, pids);
    EXPECT_EQ(to.pidInfo[1].pgid, 101);
    EXPECT_EQ(pgidsOf(to), (std::vector<int>{100, 101}));
    ASSERT_EQ(to.kvps.numKVP, 1);
    EXPECT_STREQ(to.kvps.array[0].key, "k");

    keyValue src[1] = {{(char *)"a", NULL}};
    from.kvps.array = src;
    from.kvps.numKVP = 1;
    from.npids = 0;
    copyJUsage(&to, &from);
    EXPECT_EQ(to.npids, 0);
    EXPECT_EQ(to.pidInfo, nullptr);
    ASSERT_EQ(to.kvps.numKVP, 1);
    EXPECT_STREQ(to.kvps.array[0].key, "a");
    EXPECT_STREQ(to.kvps.array[0].value, "");
    freeUsage(&to);

    // With no list on either side only the values move.
    jRusage values = {}, plain = {};
    values.mem = 5;
    values.swap = 6;
    values.utime = 7;
    values.stime = 8;
    values.nthreads = 3;
    values.power = 1.5;
    copyJUsage(&plain, &values);
    EXPECT_EQ(memcmp(&plain, &values, sizeof plain), 0);
}

TEST(JobUsage, MergeTwiceAddsTimesButListsEachProcessOnce)
{
    pidInfo pids[2] = {{10, 1, 100, 9}, {11, 1, 100, 9}};
    int pgids[1] = {100};
    jRusage from = {};
    from.utime = 2;
    from.stime = 3;
    from.mem = 4;
    from.swap = 5;
    from.nthreads = 1;
    from.npids = 2;
    from.pidInfo = pids;
    from.npgids = 1;
    from.pgid = pgids;

    jRusage to = {};
    EXPECT_EQ(mergeJUsage(&to, &from), 0);
    EXPECT_EQ(mergeJUsage(&to, &from), 0);
    EXPECT_EQ(to.utime, 4);
    EXPECT_EQ(to.stime, 6);
    EXPECT_EQ(to.mem, 8);
    EXPECT_EQ(to.swap, 10);
    EXPECT_EQ(to.nthreads, 2);
    ASSERT_EQ(to.npids, 2);
    EXPECT_EQ(to.pidInfo[0].pid, 10);
    EXPECT_EQ(to.pidInfo[1].pgid, 100);
    EXPECT_EQ(to.pidInfo[1].ppid, 0);
    EXPECT_EQ(pgidsOf(to), (std::vector<int>{100}));
    EXPECT_EQ(mergeJUsage(NULL, &from), 0);
    EXPECT_EQ(mergeJUsage(&to, NULL), 0);
    freeUsage(&to);
}

TEST(ResourceLimits, ConvertSizeEntriesOnly)
{
    int limits[ZUK_RLIM_NLIMITS];
    for (int &l : limits)
        l = 1048576;
    limits[ZUK_RLIM_DATA] = -1;
    convertRLimit(limits, 1);
    EXPECT_EQ(limits[ZUK_RLIM_RSS], 1024);
    EXPECT_EQ(limits[ZUK_RLIM_SWAP], 1024);
    EXPECT_EQ(limits[ZUK_RLIM_DATA], -1);
    for (int e : {0, 6, 7, 9, 10, 11})
        EXPECT_EQ(limits[e], 1048576) << e;
    convertRLimit(limits, 0);
    EXPECT_EQ(limits[ZUK_RLIM_FSIZE], 1048576);
    // Too large for bytes in 32 bits: saturates rather than turning negative.
    limits[ZUK_RLIM_CORE] = 2097152;
    convertRLimit(limits, 0);
    EXPECT_EQ(limits[ZUK_RLIM_CORE], INT_MAX);

    int64_t limits64[ZUK_RLIM_NLIMITS] = {};
    limits64[ZUK_RLIM_STACK] = (int64_t)1 << 40;
    limits64[ZUK_RLIM_CPU] = 5000;
    convertRLimit64(limits64, 1);
    EXPECT_EQ(limits64[ZUK_RLIM_STACK], (int64_t)1 << 30);
    EXPECT_EQ(limits64[ZUK_RLIM_CPU], 5000);
    convertRLimit64(limits64, 0);
    EXPECT_EQ(limits64[ZUK_RLIM_STACK], (int64_t)1 << 40);
}

TEST(ResourceLimits, LimitsFitTheirByteCounts)
{
    int limits[ZUK_RLIM_NLIMITS] = {};
    for (int e : {0, 6, 7, 9, 10, 11})
        limits[e] = INT_MAX;
    limits[ZUK_RLIM_SWAP] = 2097151;
    EXPECT_EQ(limitIsOk_(limits), 1);
    limits[ZUK_RLIM_SWAP] = 2097152;
    EXPECT_EQ(limitIsOk_(limits), 0);

    int64_t limits64[ZUK_RLIM_NLIMITS] = {};
    limits64[ZUK_RLIM_CPU] = INT64_MAX;
    limits64[ZUK_RLIM_RSS] = ((int64_t)1 << 53) - 1;
    EXPECT_EQ(limitIsOk64_(limits64), 1);
    limits64[ZUK_RLIM_RSS] = (int64_t)1 << 53;
    EXPECT_EQ(limitIsOk64_(limits64), 0);
}

TEST(JobIds, PackAndUnpackEdgeValues)
{
    struct {
        int64_t id64;
        int jobId, index;
    } cases[] = {
        {((int64_t)5 << 32) | 1234, 1234, 5},
        {-1, -1, 0},
        {0, 0, 0},
        {((int64_t)0x7fffffff << 32) | 0x7fffffff, INT_MAX, INT_MAX},
    };
    for (auto &c : cases) {
        int jobId = 99, index = 99;
        jobId64To32(c.id64, &jobId, &index);
        EXPECT_EQ(jobId, c.jobId) << c.id64;
        EXPECT_EQ(index, c.index) << c.id64;
        int64_t back = 0;
        jobId32To64(&back, c.jobId, c.index);
        EXPECT_EQ(back, c.id64);
    }
    // A negative job id fills the high word; the index loses its sign bit
    // on the way back.
    int64_t id = 0;
    jobId32To64(&id, -5, 3);
    EXPECT_EQ((uint64_t)id >> 32, 0xffffffffu);
    int jobId, index;
    jobId64To32(id, &jobId, &index);
    EXPECT_EQ(jobId, -5);
    EXPECT_EQ(index, 0x7fffffff);
}

TEST(JobSizes, DuplicatesAndRequestFit)
{
    int sizes[] = {4, 2, 4, 8, 2};
    int n = 5;
    EXPECT_EQ(removeDuplicateJobSize(sizes, &n), 1);
    EXPECT_EQ(std::vector<int>(sizes, sizes + n), (std::vector<int>{4, 2, 8}));
    EXPECT_EQ(removeDuplicateJobSize(sizes, &n), 0);
    int zero = 0;
    EXPECT_EQ(removeDuplicateJobSize(sizes, &zero), 0);
    EXPECT_EQ(removeDuplicateJobSize(NULL, &n), 0);

    qsort(sizes, n, sizeof(int), cmp_params_key_jobSizeList);
    EXPECT_EQ(std::vector<int>(sizes, sizes + n), (std::vector<int>{2, 4, 8}));
    EXPECT_EQ(chkJobSizeList(4, 4, n, sizes), 1);
    EXPECT_EQ(chkJobSizeList(3, 3, n, sizes), 0);
    EXPECT_EQ(chkJobSizeList(2, 8, n, sizes), 0);
    EXPECT_EQ(chkJobSizeList(16, 16, n, sizes), 0);
    EXPECT_EQ(chkJobSizeList(3, 9, 0, sizes), 1);
    EXPECT_EQ(chkJobSizeList(3, 9, 3, NULL), 1);
    int big[] = {INT_MIN, INT_MAX};
    EXPECT_LT(cmp_params_key_jobSizeList(&big[0], &big[1]), 0);
    EXPECT_GT(cmp_params_key_jobSizeList(&big[1], &big[0]), 0);
}

TEST(PendTimeLimit, FormatsAndCodes)
{
    struct {
        const char *text;
        int result;
    } cases[] = {
        {"90", 90},          {"1:30", 90},         {"0", -2},         {"0:0", -2},
        {"1:x", -1},         {"-5", -1},           {"", -1},          {":5", -1},
        {"5:", -1},          {"1:-1", -1},         {"35791395", -3},  {"35791394", 35791394},
        {"596523:14", 35791394}, {"596523:15", -3}, {"2147483647:59", -3},
    };
    for (auto &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(parsePendTimeLimit(text.data()), c.result) << c.text;
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(parsePendTimeLimit(NULL), 0);

    EXPECT_EQ(convertMins2SecsTime(-1), 0);
    EXPECT_EQ(convertMins2SecsTime(35791394), 2147483640);
    EXPECT_EQ(convertMins2SecsTime(35791395), INT_MAX);
}

namespace {
time_t fixedClock()
{
    return 1000;
}
}  // namespace

TEST(BatchTime, HookMovesTheClockInEstimatorMode)
{
    time_t before = time(NULL), out = 0;
    EXPECT_GE(getCurrentTime(&out), before);
    EXPECT_GE(out, before);
    EXPECT_GE(getBatchNow(), before);

    setBatchNow(fixedClock);
    EXPECT_EQ(getBatchNow(), 1000);
    EXPECT_GE(my_time(NULL), before);
    setBatchEstimatorMode(ZO_ESTIMATOR_MODE);
    EXPECT_EQ(my_time(&out), 1000);
    EXPECT_EQ(out, 1000);
    setBatchNow(NULL);
    EXPECT_GE(my_time(NULL), before);
    setBatchEstimatorMode(0);
}

TEST(FloatEquality, WithinTenThousandth)
{
    EXPECT_EQ(my_isfloateq(1.0f, 1.00005f), 1);
    EXPECT_EQ(my_isfloateq(1.0f, 1.0002f), 0);
    EXPECT_EQ(my_isfloateq(-3.0f, -3.0f), 1);
}

TEST(JobFile, SendsBigEndianLengthThenBytes)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    char data[] = "#!/bin/sh\necho hi\n";
    lenData jf = {(int)strlen(data), data};
    EXPECT_EQ(sndJobFile_(fds[1], &jf), 0);
    close(fds[1]);
    unsigned char buf[64];
    ssize_t got = read(fds[0], buf, sizeof(buf));
    close(fds[0]);
    ASSERT_EQ(got, 4 + jf.len);
    uint32_t len;
    memcpy(&len, buf, 4);
    EXPECT_EQ(ntohl(len), (uint32_t)jf.len);
    EXPECT_EQ(std::string((char *)buf + 4, jf.len), data);

    zukerrno = 0;
    EXPECT_EQ(sndJobFile_(-1, &jf), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    zukerrno = 0;
}
