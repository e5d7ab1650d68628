// Release and deep copy of event records and the duplicating helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "alloc_fail.h"
#include "zuk.h"

namespace {

// A release may be repeated on the same record, and for types that own no heap memory it leaves
// the data as it was: the job id set here is still 5 after two calls.
TEST(EventRecordRelease, NothingOwnedNothingDone)
{
    eventRec rec{};
    rec.type = EVENT_UNFULFILL;
    rec.typeData.unfulfillLog.jobId = 5;
    freeLogRec(&rec);
    freeLogRec(&rec);
    EXPECT_EQ(rec.typeData.unfulfillLog.jobId, 5);
    // The union still holds the job id 5 of the earlier type, so a release routine that took those
    // bytes for a pointer would free garbage.
    for (int type : {0, 89, -1, 31, (int)EVENT_JOB_PENDING_REASONS}) {
        rec.type = type;
        freeLogRec(&rec);
    }
    freeLogRec(nullptr);
}

TEST(EventRecordCopy, WhichTypesAreCopied)
{
    eventRec src{}, dst{};
    snprintf(src.version, sizeof(src.version), "10.108");
    src.eventTime = 77;
    src.type = EVENT_QUEUE_CTRL;
    // The fill makes a write by a refused copy show up in the memcmp below. It also serves the
    // header-only copy further down, since the refused calls in between have to leave it in place.
    memset(&dst, 0x11, sizeof(dst));
    eventRec before = dst;
    EXPECT_EQ(cpEventRecord(&dst, &src), -1);
    EXPECT_EQ(memcmp(&dst, &before, sizeof(dst)), 0);
    EXPECT_EQ(cpEventRecord(nullptr, &src), -1);
    EXPECT_EQ(cpEventRecord(&dst, nullptr), -1);
    src.type = 0;
    EXPECT_EQ(cpEventRecord(&dst, &src), -1);

    // A job event without a copy routine: the header only.
    src.type = EVENT_TASK_FINISH;
    src.typeData.unfulfillLog.jobId = 9;
    EXPECT_EQ(cpEventRecord(&dst, &src), 0);
    EXPECT_STREQ(dst.version, "10.108");
    EXPECT_EQ(dst.type, EVENT_TASK_FINISH);
    EXPECT_EQ(dst.eventTime, 77);
    // Four bytes of 0x11 read as one int: the job id 9 of the source did not come across, so the
    // caller cannot rely on typeData after a copy of such a type.
    EXPECT_EQ(dst.typeData.unfulfillLog.jobId, 0x11111111);
}

TEST(EventRecordCopy, StringArrays)
{
    // The preset 33 shows that a null array or a zero count gives NULL without an error. A caller
    // tells that NULL from a failed allocation by ZUKE_NO_MEM alone.
    zukerrno = 33;
    EXPECT_EQ(dupStrArray(nullptr, 3), nullptr);
    char *one[] = {(char *)"a"};
    EXPECT_EQ(dupStrArray(one, 0), nullptr);
    EXPECT_EQ(zukerrno, 33);
    char *names[] = {(char *)"a", nullptr, (char *)"c"};
    EXPECT_GE(allocfail::eachFailure(
        [&] {
            char **copy = dupAllocSlots(names, 3);
            if (copy == nullptr) {
                EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
                return;
            }
            EXPECT_STREQ(copy[0], "a");
            // A null entry stays null in the copy, and freeHostList has to take it.
            EXPECT_EQ(copy[1], nullptr);
            EXPECT_NE(copy[2], names[2]);
            freeHostList(3, copy);
        },
        [](long) {}), 1);
}

TEST(EventRecordCopy, HostUsageSharesNothing)
{
    // Everything in the source comes from calloc and strdup because freeHostRusage releases it at
    // the end. The second entry keeps a null name and null extInfo, which the copy must carry
    // over.
    hostRusage *src = (hostRusage *)calloc(2, sizeof(hostRusage));
    src[0].name = strdup("h1");
    src[0].mem = 1;
    src[0].stime = 4;
    src[0].extInfo = (PKVPs *)calloc(1, sizeof(PKVPs));
    src[0].extInfo->num = 1;
    src[0].extInfo->param = (param_entry *)calloc(1, sizeof(param_entry));
    src[0].extInfo->param[0].key = strdup("k");
    src[0].extInfo->param[0].value = strdup("v");
    src[1].swap = 2;
    EXPECT_EQ(dupHRusage(src, 0), nullptr);
    EXPECT_EQ(dupHRusage(nullptr, 2), nullptr);
    EXPECT_GE(allocfail::eachFailure(
        [&] {
            hostRusage *copy = dupHRusage(src, 2);
            if (copy == nullptr) {
                EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
                return;
            }
            EXPECT_STREQ(copy[0].name, "h1");
            EXPECT_NE(copy[0].name, src[0].name);
            EXPECT_EQ(copy[0].stime, 4);
            EXPECT_EQ(copy[1].name, nullptr);
            EXPECT_EQ(copy[1].swap, 2);
            ASSERT_NE(copy[0].extInfo, nullptr);
            EXPECT_STREQ(copy[0].extInfo->param[0].value, "v");
            // Released first, the copy leaves the source whole.
            freeHostRusage(2, &copy);
            EXPECT_STREQ(src[0].extInfo->param[0].key, "k");
        },
        [](long) {}), 1);
    // The other order of release: the source goes first and the copy must still read "h1".
    hostRusage *copy = dupHRusage(src, 2);
    freeHostRusage(2, &src);
    EXPECT_STREQ(copy[0].name, "h1");
    freeHostRusage(2, &copy);
}

}  // namespace
