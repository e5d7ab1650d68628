/*
 * Builds records by hand, some from string literals and stack arrays and some from the heap,
 * passes them to the conversion, copy and free routines, and checks what comes back. The
 * conversion and copy tests compare contents and, for copied strings, that the pointer differs
 * from the source's. The free tests check that pointers end up null and counts zero. A record
 * handed to a free routine must own the members it releases, so those are filled by strdup, calloc
 * and the helpers here. The last test covers an option bit, calls with fixed answers and a
 * recorded sleep.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "zuk.h"
#include "sleep_record.h"

namespace {

// Comes from malloc because the free routines under test release it as a member of a record. The
// array carries no length, so the count is stated beside it, as numRefs = 2 is for ints({1, 2}).
int *ints(std::initializer_list<int> v)
{
    int *a = (int *)malloc(v.size() * sizeof(int));
    std::copy(v.begin(), v.end(), a);
    return a;
}

// An element whose ranges are (start, end, step) triples, owned.
jobArrayID element(int baseID, std::vector<std::vector<int>> ranges)
{
    // The three arrays run in parallel: range i is start[i], end[i] and step[i]. They stay
    // allocated until freeJobArrayID, or the free of an enclosing record, releases them.
    jobArrayID e = {};
    e.baseID = baseID;
    int n = (int)ranges.size();
    e.arrayIndex.indexRangeCnt = n;
    e.arrayIndex.indexRangeStart = (int *)calloc(n, sizeof(int));
    e.arrayIndex.indexRangeEnd = (int *)calloc(n, sizeof(int));
    e.arrayIndex.indexRangeStep = (int *)calloc(n, sizeof(int));
    for (int i = 0; i < n; i++) {
        e.arrayIndex.indexRangeStart[i] = ranges[i][0];
        e.arrayIndex.indexRangeEnd[i] = ranges[i][1];
        e.arrayIndex.indexRangeStep[i] = ranges[i][2];
    }
    return e;
}

std::vector<std::pair<int, int>> idsOf(const int64_t *ids, int n)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; i++) {
        int job, index;
        jobId64To32(ids[i], &job, &index);
        out.push_back({job, index});
    }
    return out;
}

}  // namespace

TEST(RemoteJobControl, CompactRangesBecomeJobIds)
{
    // Range 1 to 5 by 2 gives 1, 3 and 5, and range 10 to 10 gives 10, so this single element
    // becomes four ids of job 100.
    jobArrayID succ[1] = {element(100, {{1, 5, 2}, {10, 10, 1}})};
    // The 250 failed ids expected below come from job 7 alone: a step of 0 would not advance and 9
    // to 3 is empty, so job 8 adds none.
    jobArrayID fail[2] = {element(7, {{1, 250, 1}}),
                          element(8, {{0, 5, 0}, {9, 3, 1}})};   // never walked
    // Its strings are literals and its element arrays sit on the stack, so this record must not go
    // to freeRmtJobCtrlRecord2. The range arrays are released element by element at the end of the
    // test.
    rmtJobCtrlRecord2 from = {(char *)"c2", NULL, 1, succ, 2, fail, NULL};
    rmtJobCtrlRecord to = {};
    EXPECT_EQ(covertNewrmtJobCtrlRecord2Old(&to, &from), 0);
    EXPECT_STREQ(to.rmtCluster, "c2");
    EXPECT_STREQ(to.rmtJobCtrlId, "");
    EXPECT_EQ(idsOf(to.succJobIdArray, to.numSuccJobId),
              (std::vector<std::pair<int, int>>{{100, 1}, {100, 3}, {100, 5}, {100, 10}}));
    ASSERT_EQ(to.numFailJobId, 250);
    EXPECT_EQ(idsOf(to.failJobIdArray + 249, 1), (std::vector<std::pair<int, int>>{{7, 250}}));
    // The source carries no failure reasons, yet the result has an array for them, read here at
    // the last failed id.
    ASSERT_NE(to.failReason, nullptr);
    EXPECT_EQ(to.failReason[249], 0);
    EXPECT_EQ(freeRmtJobCtrlRecord(&to), 0);
    EXPECT_EQ(to.succJobIdArray, nullptr);
    EXPECT_EQ(to.numFailJobId, 0);

    rmtJobCtrlRecord2 none = {};
    EXPECT_EQ(covertNewrmtJobCtrlRecord2Old(&to, &none), 0);
    EXPECT_EQ(to.succJobIdArray, nullptr);
    EXPECT_EQ(to.numSuccJobId, 0);
    EXPECT_EQ(to.failReason, nullptr);
    freeRmtJobCtrlRecord(&to);

    // The compact record owns the range arrays of every element.
    jobArrayID *three = (jobArrayID *)calloc(3, sizeof(jobArrayID));
    for (int i = 0; i < 3; i++)
        three[i] = element(i, {{1, 2, 1}});
    rmtJobCtrlRecord2 owned = {strdup("c"), strdup("id"), 3, three, 0, NULL, ints({1})};
    owned.failJobIdArray = (jobArrayID *)calloc(2, sizeof(jobArrayID));
    owned.numFailJobId = 2;
    // Element 1 stays as calloc left it, with no ranges and null arrays, and the free has to
    // accept it.
    owned.failJobIdArray[0] = element(5, {{1, 1, 1}});
    EXPECT_EQ(freeRmtJobCtrlRecord2(&owned), 0);
    EXPECT_EQ(owned.numSuccJobId, 0);
    EXPECT_EQ(owned.succJobIdArray, nullptr);
    EXPECT_EQ(freeRmtJobCtrlRecord2(NULL), -1);
    EXPECT_EQ(freeJobArrayID(NULL), -1);
    for (jobArrayID &e : succ)
        freeJobArrayID(&e);
    for (jobArrayID &e : fail)
        freeJobArrayID(&e);
}

TEST(RecordCopies, StageInFiles)
{
    stinFile from[2] = {{1, (char *)"h", (char *)"/in", NULL, 42, 7},
                        {2, NULL, (char *)"/x", (char *)"abc", 0, 0}};
    // Starts at a known address rather than null, so that the count of 0 can be seen to leave the
    // pointer alone.
    stinFile *to = (stinFile *)&from;
    EXPECT_EQ(copyJobStinFile(&to, from, 0), 0);
    EXPECT_EQ(to, (stinFile *)&from);
    EXPECT_EQ(copyJobStinFile(&to, from, -1), -1);
    EXPECT_EQ(copyJobStinFile(NULL, from, 1), -1);
    ASSERT_EQ(copyJobStinFile(&to, from, 2), 2);
    EXPECT_STREQ(to[0].hash, "");
    EXPECT_STREQ(to[1].host, "");
    EXPECT_EQ(to[0].size, 42u);
    EXPECT_EQ(to[0].modifyTime, 7);
    EXPECT_NE(to[1].name, from[1].name);

    // Both pointers name the same list here. The call below overwrites second with null, and to is
    // still read and freed later, so the old list has to outlive that call.
    stinFile *second = to;
    copyStageinFile(&second, from, 0);
    EXPECT_EQ(second, nullptr);
    copyStageinFile(&second, from, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second[0].name, "/in");
    for (stinFile *list : {to, second}) {
        int n = list == to ? 2 : 1;
        for (int i = 0; i < n; i++) {
            free(list[i].host);
            free(list[i].name);
            free(list[i].hash);
        }
        free(list);
    }
}

TEST(RecordCopies, AllocatedHostsAndPendingReasons)
{
    char *names[2] = {(char *)"hostA", (char *)"hostB"};
    int slots[2] = {4, 8};
    allocHostInfo from = {2, names, slots};
    allocHostInfo *copy = (allocHostInfo *)&from;
    copyAllocHostInfo(&copy, &from);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &from);
    EXPECT_STREQ(copy->hostNames[1], "hostB");
    EXPECT_NE(copy->hostNames[1], names[1]);
    EXPECT_EQ(copy->numSlots[1], 8);
    freeAllocHostInfo(&copy);
    EXPECT_EQ(copy, nullptr);
    freeAllocHostInfo(&copy);

    // With no hosts the copy is null, not an empty record; copy is preset to another address so
    // that the change shows.
    allocHostInfo empty = {0, NULL, NULL};
    copy = (allocHostInfo *)&from;
    copyAllocHostInfo(&copy, &empty);
    EXPECT_EQ(copy, nullptr);

    // The record itself is on the heap because the test hands it over and does not free it
    // afterwards. Its second reference entry stays empty, with null refs and a count of 0.
    pendingReasonInfo *info = (pendingReasonInfo *)calloc(1, sizeof(pendingReasonInfo));
    info->numReasonRefs = 2;
    info->reasonRefs = (reasonRefEntry *)calloc(2, sizeof(reasonRefEntry));
    info->reasonRefs[0].refs = ints({1, 2});
    info->reasonRefs[0].numRefs = 2;
    freePendingReasonInfo(info);
    freePendingReasonInfo(NULL);
}

TEST(RecordFrees, LockRequestsRepliesAndTransferredJobs)
{
    // Two hosts are counted but only the first is filled, so the free meets a null entry. The
    // record is on the stack and is returned, so just its members may be released.
    hclosureLockIDsReq req = {1, strdup("l1"), 2, (char **)calloc(2, sizeof(char *)), strdup("m")};
    req.hostList[0] = strdup("hostA");
    EXPECT_EQ(freeHclosureLockIDsReq(&req), &req);
    EXPECT_EQ(req.numHosts, 0);
    EXPECT_EQ(req.hostList, nullptr);
    EXPECT_EQ(req.message, nullptr);

    hclosureLockIDsReply reply = {1, (char **)calloc(1, sizeof(char *)), 1,
                                  (char **)calloc(1, sizeof(char *)), ints({5})};
    reply.succHosts[0] = strdup("a");
    reply.failHosts[0] = strdup("b");
    EXPECT_EQ(freeHclosureLockIDsReply(&reply), &reply);
    EXPECT_EQ(reply.numsucc + reply.numfail, 0);
    EXPECT_EQ(reply.failReasons, nullptr);

    submitTranJob job = {};
    job.field1 = 9;
    job.field4 = strdup("4");
    job.field13 = strdup("13");
    job.field24 = strdup("24");
    job.field19 = (KVPair *)calloc(1, sizeof(KVPair));
    job.field19->numKVP = 1;
    job.field19->array = (keyValue *)calloc(1, sizeof(keyValue));
    job.field19->array[0] = {strdup("k"), strdup("v")};
    EXPECT_EQ(freeSubmitTranJob(&job), &job);
    EXPECT_EQ(job.field4, nullptr);
    EXPECT_EQ(job.field13, nullptr);
    EXPECT_EQ(job.field19, nullptr);
    EXPECT_EQ(job.field1, 9);
    EXPECT_EQ(freeSubmitTranJob(NULL), nullptr);
}

TEST(AuthBlock, NonInteractiveBitAndNoOps)
{
    zorAuth auth = {};
    auth.options = 1;
    // Set twice to show that the bit is or-ed in: the value stays the same and the earlier option
    // 1 survives.
    setAuthNonInteractBit(&auth);
    setAuthNonInteractBit(&auth);
    EXPECT_EQ(auth.options, 1 | ZOR_AUTH_NON_INTERACTIVE);
    setAuthNonInteractBit(NULL);

    EXPECT_EQ(zuk_dump_mallinfo(17), 17);
    EXPECT_EQ(setSupplementaryGroups(1, 2, 3, 4), 0);
    EXPECT_EQ(setSupplementaryGroups_forKvs(1, 2, 3, 4), 0);
    EXPECT_EQ(setSpecifiedGroups(1, 2, 3, 4), 0);
    EXPECT_EQ(isValidPid2SndSig(0, 0, 0), 1);

    sleeps::Record rec;
    // An argument of 0 adds no sleep to the record; 1 adds a single one of 1001.
    postponeSendSignal(0);
    postponeSendSignal(1);
    EXPECT_EQ(rec.slept(), std::vector<long>{1001});
}
