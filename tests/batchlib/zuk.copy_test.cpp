#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "zuk.h"

TEST(RecordCopy, ListsAreDeepAndEmptyOnesAreNull)
{
    float loads[] = {1.5f, -2.0f, 3.25f};
    float *l = copyLoadValues(3, loads);
    float *f = copyFloatArray(3, loads);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(l, loads);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(l[i], loads[i]);
        EXPECT_EQ(f[i], loads[i]);
    }
    free(l);
    free(f);

    int ints[] = {4, 5};
    int *n = copyIntArray(2, ints);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n[0], 4);
    EXPECT_EQ(n[1], 5);
    free(n);

    char *names[] = {(char *)"a", NULL, (char *)"ccc"};
    char **s = copyStringArray(3, names);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s[0], "a");
    EXPECT_STREQ(s[1], "") << "a missing string copies as empty";
    EXPECT_STREQ(s[2], "ccc");
    EXPECT_NE(s[0], names[0]);
    for (int i = 0; i < 3; i++)
        free(s[i]);
    free(s);

    EXPECT_EQ(copyIntArray(0, ints), nullptr);
    EXPECT_EQ(copyIntArray(-1, ints), nullptr);
    EXPECT_EQ(copyFloatArray(2, NULL), nullptr);
    EXPECT_EQ(copyStringArray(0, names), nullptr);
    EXPECT_EQ(copyXF(0, NULL), nullptr);
    EXPECT_EQ(copyReserveItemArray(0, NULL), nullptr);
    EXPECT_EQ(copyExternalMsgReply(0, NULL), nullptr);
    KVPair none = copyKeyValPairInfo(0, NULL);
    EXPECT_EQ(none.numKVP, 0);
    EXPECT_EQ(none.array, nullptr);
}

TEST(RecordCopy, RecordListsCopyEveryMemberAndFreeClean)
{
    struct xFile files[] = {{(char *)"in", (char *)"out", 3}, {NULL, (char *)"x", 8}};
    struct xFile *xf = copyXF(2, files);
    ASSERT_NE(xf, nullptr);
    EXPECT_STREQ(xf[0].subFn, "in");
    EXPECT_STREQ(xf[0].execFn, "out");
    EXPECT_EQ(xf[0].options, 3);
    EXPECT_STREQ(xf[1].subFn, "");
    EXPECT_EQ(xf[1].options, 8);
    for (int i = 0; i < 2; i++) {
        freeXFile(&xf[i]);
        EXPECT_EQ(xf[i].subFn, nullptr);
        freeXFile(&xf[i]);
    }
    free(xf);

    float v[] = {1, 2};
    struct reserveItem items[] = {{(char *)"slots", 2, v, 7}, {NULL, 0, NULL, 9}};
    struct reserveItem *r = copyReserveItemArray(2, items);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r[0].rsrcName, "slots");
    EXPECT_EQ(r[0].numValues, 2);
    ASSERT_NE(r[0].values, nullptr);
    EXPECT_NE(r[0].values, v);
    EXPECT_EQ(r[0].values[1], 2);
    EXPECT_EQ(r[0].itemInt, 7);
    EXPECT_STREQ(r[1].rsrcName, "");
    EXPECT_EQ(r[1].values, nullptr);
    EXPECT_EQ(r[1].itemInt, 9);
    for (int i = 0; i < 2; i++)
        freeReserveItem(&r[i]);
    free(r);

    struct jobExternalMsgReply m = {};
    m.jobId = (int64_t)1 << 40;
    m.msgIdx = 2;
    m.desc = (char *)"note";
    m.userId = 500;
    m.msgLong = 123456789L;
    m.msgTime = 1700000000;
    m.msgInt = -3;
    m.userName = (char *)"ann";
    struct jobExternalMsgReply *from[] = {&m, NULL};
    struct jobExternalMsgReply **c = copyExternalMsgReply(2, from);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c[0], nullptr);
    EXPECT_EQ(c[0]->jobId, m.jobId);
    EXPECT_EQ(c[0]->msgIdx, 2);
    EXPECT_STREQ(c[0]->desc, "note");
    EXPECT_NE(c[0]->desc, m.desc);
    EXPECT_EQ(c[0]->userId, 500);
    EXPECT_EQ(c[0]->msgLong, 123456789L);
    EXPECT_EQ(c[0]->msgTime, 1700000000);
    EXPECT_EQ(c[0]->msgInt, -3);
    EXPECT_STREQ(c[0]->userName, "ann");
    ASSERT_NE(c[1], nullptr) << "a missing entry copies as an empty record";
    EXPECT_EQ(c[1]->desc, nullptr);
    for (int i = 0; i < 2; i++) {
        freeJobExternalMsgReply(c[i]);
        free(c[i]);
    }
    free(c);

    struct keyValue kv[] = {{(char *)"k", (char *)"v"}, {(char *)"k2", NULL}};
    KVPair p = copyKeyValPairInfo(2, kv);
    ASSERT_EQ(p.numKVP, 2);
    EXPECT_STREQ(p.array[0].key, "k");
    EXPECT_STREQ(p.array[0].value, "v");
    EXPECT_STREQ(p.array[1].value, "");
    for (int i = 0; i < 2; i++) {
        free(p.array[i].key);
        free(p.array[i].value);
    }
    free(p.array);
}

TEST(RecordCopy, JobUsageCopyOwnsItsListsAndFreeResetsThem)
{
    struct pidInfo pids[] = {{10, 1, 10, 5}, {11, 10, 10, 5}};
    int pgids[] = {10};
    struct jRusage src = {};
    src.mem = 2048;
    src.swap = 4096;
    src.utime = 7;
    src.stime = 3;
    src.npids = 2;
    src.pidInfo = pids;
    src.npgids = 1;
    src.pgid = pgids;
    src.nthreads = 4;

    struct jRusage copy = {};
    copyJRusage(&copy, &src);
    EXPECT_EQ(copy.mem, 2048);
    EXPECT_EQ(copy.swap, 4096);
    EXPECT_EQ(copy.utime, 7);
    EXPECT_EQ(copy.stime, 3);
    EXPECT_EQ(copy.nthreads, 4);
    ASSERT_EQ(copy.npids, 2);
    ASSERT_NE(copy.pidInfo, pids);
    EXPECT_EQ(copy.pidInfo[1].ppid, 10);
    EXPECT_EQ(copy.pidInfo[1].jobid, 5);
    ASSERT_EQ(copy.npgids, 1);
    EXPECT_EQ(copy.pgid[0], 10);

    freeJRusage(&copy);
    EXPECT_EQ(copy.pidInfo, nullptr);
    EXPECT_EQ(copy.npids, 0);
    EXPECT_EQ(copy.pgid, nullptr);
    EXPECT_EQ(copy.npgids, 0);
    freeJRusage(&copy);
    freeJRusage(NULL);
}

namespace {

char **heapNames(std::initializer_list<const char *> names)
{
    char **list = (char **)calloc(names.size(), sizeof(char *));
    size_t i = 0;
    for (const char *n : names)
        list[i++] = strdup(n);
    return list;
}

}  // namespace

// Whatever a release leaves behind, the leak sanitizer reports.
TEST(RecordRelease, OwnedMembersGoAndCountsReset)
{
    struct jobInfoHead head = {};
    head.numJobs = 2;
    head.jobIds = (int64_t *)calloc(2, sizeof(int64_t));
    head.numHosts = 2;
    head.hostNames = heapNames({"h1", "h2"});
    head.numClusters = 2;
    head.clusterNames = heapNames({"c1", "c2"});
    head.numRemoteHosts = (int *)calloc(2, sizeof(int));
    head.remoteHosts = (char ***)calloc(2, sizeof(char **));
    head.numRemoteHosts[0] = 1;
    head.remoteHosts[0] = heapNames({"r1"});
    head.numRemoteHosts[1] = 0;
    EXPECT_EQ(freeCompleteJobHead(&head), &head);
    EXPECT_EQ(head.jobIds, nullptr);
    EXPECT_EQ(head.hostNames, nullptr);
    EXPECT_EQ(head.numHosts, 0);
    EXPECT_EQ(head.clusterNames, nullptr);
    EXPECT_EQ(head.numClusters, 0);
    EXPECT_EQ(head.remoteHosts, nullptr);
    EXPECT_EQ(head.numRemoteHosts, nullptr);
    freeCompleteJobHead(&head);
    EXPECT_EQ(freeCompleteJobHead(NULL), nullptr);

    // Two counted names and the two extras the option bits announce.
    struct infoReq req = {};
    req.options = 0x80 | 0x100;
    req.numNames = 2;
    req.names = heapNames({"a", "b", "extra1", "extra2"});
    req.resReq = strdup("mem>1");
    EXPECT_EQ(freeInfoReq(&req), &req);
    EXPECT_EQ(req.names, nullptr);
    EXPECT_EQ(req.numNames, 0);
    EXPECT_EQ(req.resReq, nullptr);
    freeInfoReq(&req);

    struct submitKvdReply reply = {};
    reply.jobId = 5;
    reply.queue = strdup("normal");
    reply.detail = strdup("why");
    EXPECT_EQ(freeSubmitKvdReply(&reply), &reply);
    EXPECT_EQ(reply.queue, nullptr);
    EXPECT_EQ(reply.detail, nullptr);
    EXPECT_EQ(reply.jobId, 5);
    freeSubmitKvdReply(&reply);
}
