#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

namespace {

char *dup(const std::string &s)
{
    return strdup(s.c_str());
}

char **dupList(int n, const std::string &stem)
{
    char **v = (char **)calloc((size_t)n, sizeof(char *));
    for (int i = 0; i < n; i++)
        v[i] = dup(stem + std::to_string(i));
    return v;
}

// Every string member of a submit, so that a test fills and checks them all.
std::vector<char **> submitStrings(struct submit *s)
{
    return {&s->jobName, &s->queue, &s->resReq, &s->hostSpec, &s->dependCond, &s->timeEvent,
            &s->inFile, &s->outFile, &s->errFile, &s->command, &s->modCommand, &s->chkpntDir,
            &s->preExecCmd, &s->mailUser, &s->projectName, &s->loginShell, &s->userGroup,
            &s->exceptList, &s->rsvId, &s->jobGroup, &s->sla, &s->extsched, &s->warningAction,
            &s->licenseProject, &s->app, &s->jsdlFile, &s->apsValue, &s->postExecCmd, &s->cwd,
            &s->requeueEValues, &s->notifyCmd, &s->jobDescription, &s->flow_id, &s->outdir,
            &s->gdTmpls, &s->gdVmActions, &s->networkReq, &s->hostFile, &s->subEnvVars,
            &s->dataReq, &s->dataGrp};
}

std::vector<char **> jobStrings(struct jobInfoEnt *j)
{
    return {&j->userName, &j->cwd, &j->submitText, &j->fromHost, &j->execHome, &j->execCwd,
            &j->execUsername, &j->groupPath, &j->groupName, &j->detailReason, &j->additionalInfo,
            &j->chargeGroup, &j->execRusage, &j->srcCluster, &j->dstCluster, &j->forceRunUser,
            &j->appResReq, &j->queueResReq, &j->combinedResReq, &j->effectiveResReq,
            &j->outputDir, &j->subcwd, &j->clusterName, &j->hostFile, &j->dataGrp, &j->apsDetail,
            &j->ctnerImage, &j->ctxUser};
}

std::vector<std::pair<char ***, int *>> jobLists(struct jobInfoEnt *j)
{
    return {{&j->execHosts, &j->numExecHosts}, {&j->idxNames, &j->numIdxNames},
            {&j->startHosts, &j->startNumHosts}, {&j->startAllocSlots, &j->startNumAllocSlots},
            {&j->allocSlots, &j->numAllocSlots}};
}

// A job record whose every owned member is on the heap.
struct jobInfoEnt *heapJob()
{
    struct jobInfoEnt *j = (struct jobInfoEnt *)calloc(1, sizeof(struct jobInfoEnt));
    j->jobId = ((int64_t)7 << 32) | 1234;
    j->status = 4;
    j->submitTime = 1700000000;
    j->cpuTime = 12.5f;
    j->maxMem = 1LL << 40;
    j->counter[3] = 9;
    int k = 0;
    for (char **s : jobStrings(j))
        *s = dup("job" + std::to_string(k++));
    int n = 1;
    for (auto l : jobLists(j)) {
        *l.first = dupList(n, "h");
        *l.second = n++;
    }
    j->nReasons = 2;
    j->reasonTb = (int *)calloc(2, sizeof(int));
    j->reasonTb[1] = 77;
    j->nIdx = 3;
    j->loadSched = (float *)calloc(3, sizeof(float));
    j->loadStop = (float *)calloc(3, sizeof(float));
    j->loadStop[2] = 0.5f;
    k = 0;
    for (char **s : submitStrings(&j->submit))
        *s = dup("sub" + std::to_string(k++));
    j->submit.options = 0x11;
    j->submit.rLimits[2] = 5;
    j->submit.rLimits64[4] = 1LL << 35;
    j->submit.askedHosts = dupList(2, "ask");
    j->submit.numAskedHosts = 2;
    j->submit.askedClusters = dupList(1, "cl");
    j->submit.numAskedClusters = 1;
    j->submit.nxf = 1;
    j->submit.xf = (struct xFile *)calloc(1, sizeof(struct xFile));
    j->submit.xf[0] = {dup("a"), dup("b"), 2};
    j->runRusage.mem = 100;
    j->runRusage.npgids = 1;
    j->runRusage.pgid = (int *)calloc(1, sizeof(int));
    j->numExternalMsg = 1;
    j->externalMsg = (struct jobExternalMsgReply **)calloc(1, sizeof(void *));
    j->externalMsg[0] = (struct jobExternalMsgReply *)calloc(1, sizeof(struct jobExternalMsgReply));
    j->externalMsg[0]->desc = dup("posted");
    j->externalMsg[0]->userName = dup("bob");
    j->numReserveItems = 1;
    j->reserveItems = (struct reserveItem *)calloc(1, sizeof(struct reserveItem));
    j->reserveItems[0].rsrcName = dup("mem");
    j->reserveItems[0].numValues = 1;
    j->reserveItems[0].values = (float *)calloc(1, sizeof(float));
    j->numStinFile = 1;
    j->stinFile = (struct stinFile *)calloc(1, sizeof(struct stinFile));
    j->stinFile[0].host = dup("hA");
    j->stinFile[0].name = dup("/in");
    j->stinFile[0].hash = dup("ff");
    j->estResults = (struct estResults *)calloc(1, sizeof(struct estResults));
    j->estResults->estJobAlloc = dup("hA*2");
    j->estResults->estStartTime = 99;
    return j;
}

} // namespace

TEST(RecordCopy, JobRecordCopyEqualsItsSourceAndBothFreeClean)
{
    struct jobInfoEnt *src = heapJob();
    struct jobInfoEnt *cp = copyJobInfoEnt(src);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->jobId, src->jobId);
    EXPECT_EQ(cp->status, 4);
    EXPECT_EQ(cp->submitTime, src->submitTime);
    EXPECT_EQ(cp->cpuTime, 12.5f);
    EXPECT_EQ(cp->maxMem, src->maxMem);
    EXPECT_EQ(cp->counter[3], 9);
    std::vector<char **> a = jobStrings(src), b = jobStrings(cp);
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_STREQ(*b[i], *a[i]) << i;
        EXPECT_NE(*b[i], *a[i]) << "string " << i << " is shared";
    }
    auto la = jobLists(src), lb = jobLists(cp);
    for (size_t i = 0; i < la.size(); i++) {
        ASSERT_EQ(*lb[i].second, *la[i].second) << i;
        EXPECT_NE(*lb[i].first, *la[i].first) << i;
        for (int k = 0; k < *la[i].second; k++)
            EXPECT_STREQ((*lb[i].first)[k], (*la[i].first)[k]);
    }
    EXPECT_EQ(cp->reasonTb[1], 77);
    EXPECT_EQ(cp->loadStop[2], 0.5f);
    std::vector<char **> sa = submitStrings(&src->submit), sb = submitStrings(&cp->submit);
    for (size_t i = 0; i < sa.size(); i++) {
        EXPECT_STREQ(*sb[i], *sa[i]) << i;
        EXPECT_NE(*sb[i], *sa[i]) << "submit string " << i << " is shared";
    }
    EXPECT_EQ(cp->submit.options, 0x11);
    EXPECT_EQ(cp->submit.rLimits[2], 5);
    EXPECT_EQ(cp->submit.rLimits64[4], 1LL << 35);
    EXPECT_STREQ(cp->submit.askedHosts[1], "ask1");
    EXPECT_STREQ(cp->submit.askedClusters[0], "cl0");
    EXPECT_STREQ(cp->submit.xf[0].execFn, "b");
    EXPECT_EQ(cp->runRusage.mem, 100);
    EXPECT_STREQ(cp->externalMsg[0]->desc, "posted");
    EXPECT_STREQ(cp->reserveItems[0].rsrcName, "mem");
    EXPECT_STREQ(cp->stinFile[0].hash, "ff");
    EXPECT_STREQ(cp->estResults->estJobAlloc, "hA*2");
    EXPECT_EQ(cp->estResults->estStartTime, 99);

    // A missing string copies as empty, except the newest submit strings.
    free(src->submit.jobName);
    src->submit.jobName = nullptr;
    free(src->submit.dataGrp);
    src->submit.dataGrp = nullptr;
    struct submit s2 = {};
    copySubmit(&s2, &src->submit);
    EXPECT_STREQ(s2.jobName, "");
    EXPECT_EQ(s2.dataGrp, nullptr);
    freeSubmit(&s2);
    EXPECT_EQ(s2.askedHosts, nullptr);
    EXPECT_EQ(s2.numAskedHosts, 0);

    freeJobInfoEnt(cp);
    EXPECT_EQ(cp->userName, nullptr);
    EXPECT_EQ(cp->numExecHosts, 0);
    EXPECT_EQ(cp->estResults, nullptr);
    freeJobInfoEnt(cp);
    free(cp);
    freeJobInfoEnt(src);
    free(src);
    freeJobInfoEnt(nullptr);
    EXPECT_EQ(copyJobInfoEnt(nullptr), nullptr);
}

TEST(RecordRelease, SubmissionRequestReleasesWhatItOwns)
{
    struct submitReq r = {};
    r.jobName = strdup("j");
    r.hostSpec = (char *)calloc(256, 1);
    r.askedHosts = dupList(3, "h");
    r.numAskedHosts = 3;
    r.excludeUsrGroups = dupList(1, "g");
    r.numExcludeUsrGroups = 1;
    r.nxf = 1;
    r.xf = (struct xFile *)calloc(1, sizeof(struct xFile));
    r.xf[0].subFn = strdup("f");
    r.jobFileData.len = 3;
    r.jobFileData.data = strdup("abc");
    r.requeue.numExitValues = 2;
    r.requeue.exitValues = (struct requeueExitValue *)calloc(2, sizeof(struct requeueExitValue));
    r.network.protocols = strdup("mpi");
    r.nStinFile = 1;
    r.stinFile = (struct stinFile *)calloc(1, sizeof(struct stinFile));
    r.stinFile[0].name = strdup("/x");
    r.userTgt.data = strdup("tgt");
    r.rLimits[1] = 42;
    freeSubmitReq(&r);
    EXPECT_EQ(r.askedHosts, nullptr);
    EXPECT_EQ(r.numAskedHosts, 0);
    EXPECT_EQ(r.nxf, 0);
    EXPECT_EQ(r.nStinFile, 0);
    EXPECT_EQ(r.jobFileData.data, nullptr);
    EXPECT_EQ(r.jobFileData.len, 3) << "the length stays";
    EXPECT_EQ(r.requeue.numExitValues, 2) << "the count stays";
    EXPECT_EQ(r.network.protocols, nullptr);
    EXPECT_EQ(r.rLimits[1], 42);
    freeSubmitReq(&r);
    freeSubmitReq(nullptr);
}

TEST(HostRecordCopy, CopiesOwnedMembersAndSharesTheRest)
{
    const int nIdx = 33;   // two words of status bits
    int busySched[2] = {1, 2}, busyStop[2] = {3, 4};
    float load[nIdx], sched[nIdx], stop[nIdx], real[nIdx];
    for (int i = 0; i < nIdx; i++) {
        load[i] = (float)i;
        sched[i] = (float)(i + 100);
        stop[i] = (float)(i + 200);
        real[i] = (float)(i + 300);
    }
    char name[] = "h1", window[] = "w", last[] = "t3", text2[] = "t2";
    hostInfoEnt src;
    memset(&src, 0, sizeof src);
    src.host = name;
    src.hostText1 = window;
    src.hostText3 = last;
    src.hostText2 = text2;
    src.nIdx = nIdx;
    src.busySched = busySched;
    src.busyStop = busyStop;
    src.load = load;
    src.loadSched = sched;
    src.loadStop = stop;
    src.realLoad = real;
    src.hStatus = 0x20;
    src.hostInt4 = 9;
    src.countExt5 = 5;

    hostInfoEnt copy;
    ASSERT_EQ(copyHostInfoEnt(&copy, &src), 0);
    EXPECT_STREQ(copy.host, "h1");
    EXPECT_NE(copy.host, src.host);
    EXPECT_STREQ(copy.hostText1, "w");
    EXPECT_STREQ(copy.hostText3, "t3");
    EXPECT_EQ(copy.hostText2, src.hostText2);   // shared
    EXPECT_NE(copy.busyStop, src.busyStop);
    EXPECT_EQ(copy.busyStop[1], 4);
    EXPECT_EQ(copy.realLoad[32], 332.0f);
    EXPECT_EQ(copy.loadStop[0], 200.0f);
    EXPECT_EQ(copy.hostInt4, 9);
    EXPECT_EQ(copy.hStatus, 0x20);
    EXPECT_EQ(copy.countExt5, 5);
    freeHostInfoEnt(&copy);
    EXPECT_EQ(copy.host, nullptr);
    EXPECT_EQ(copy.load, nullptr);

    // Without load indices there is nothing to copy the load arrays into.
    src.nIdx = 0;
    EXPECT_EQ(copyHostInfoEnt(&copy, &src), -1);
    freeHostInfoEnt(&copy);

    hostDataReply reply;
    memset(&reply, 0, sizeof reply);
    reply.numHosts = 1;
    reply.hosts = (hostInfoEnt *)calloc(1, sizeof(hostInfoEnt));
    src.nIdx = nIdx;
    ASSERT_EQ(copyHostInfoEnt(&reply.hosts[0], &src), 0);
    EXPECT_EQ(freeHostDataReply(&reply), &reply);
    EXPECT_EQ(reply.hosts, nullptr);
    EXPECT_EQ(reply.numHosts, 0);
    freeHostInfoEnt(NULL);
    EXPECT_EQ(freeHostDataReply(NULL), nullptr);
}

namespace {

char **heapNames(int n)
{
    char **names = (char **)calloc((size_t)n, sizeof(char *));
    for (int i = 0; i < n; i++)
        names[i] = strdup("name");
    return names;
}

}  // namespace

// The provisioning releases take every string, list and entry array a
// decoder fills; counts read 0 after and a second release changes nothing.
TEST(ProvisioningRelease, RepliesReleaseEveryOwnedMember)
{
    gkProvisionReply prov = {};
    prov.numProvisions = 2;
    prov.provisions = (gkProvisionInfoEnt *)calloc(2, sizeof(gkProvisionInfoEnt));
    for (int i = 0; i < 2; i++) {
        gkProvisionInfoEnt &p = prov.provisions[i];
        p.gpText1 = strdup("a");
        p.gpText3 = strdup("c");
        p.numNames = 2;
        p.names = heapNames(2);
        p.numActions = 1;
        p.actions = (gkActionInfoEnt *)calloc(1, sizeof(gkActionInfoEnt));
        p.actions[0].gaText1 = strdup("x");
        p.actions[0].gaText4 = strdup("y");
    }
    prov.numNames = 1;
    prov.names = heapNames(1);
    freeGkProvisionReply(&prov);
    EXPECT_EQ(prov.provisions, nullptr);
    EXPECT_EQ(prov.numProvisions, 0);
    EXPECT_EQ(prov.names, nullptr);
    EXPECT_EQ(prov.numNames, 0);
    freeGkProvisionReply(&prov);
    freeGkProvisionReply(NULL);

    gkHostDataReply hosts = {};
    hosts.numHosts = 1;
    hosts.hosts = (gkHostInfoEnt *)calloc(1, sizeof(gkHostInfoEnt));
    gkHostInfoEnt &h = hosts.hosts[0];
    h.ghText1 = strdup("h");
    h.ghText12 = strdup("last");
    h.numJobIds = 2;
    h.jobIds = (int64_t *)calloc(2, sizeof(int64_t));
    h.numNames = 3;
    h.names = heapNames(3);
    hosts.ghdInt1 = 4;
    EXPECT_EQ(freeGkHostDataReply(&hosts), &hosts);
    EXPECT_EQ(hosts.hosts, nullptr);
    EXPECT_EQ(hosts.numHosts, 0);
    EXPECT_EQ(hosts.ghdInt1, 4);
    EXPECT_EQ(freeGkHostDataReply(NULL), nullptr);

    gkTemplateDataReply tmpl = {};
    EXPECT_EQ(freeGkTemplateDataReply(&tmpl), &tmpl);
    tmpl.numTemplates = 1;
    tmpl.templates = (gkTemplateInfoEnt *)calloc(1, sizeof(gkTemplateInfoEnt));
    tmpl.templates[0].gtText7 = strdup("t7");
    tmpl.templates[0].numNames1 = 1;
    tmpl.templates[0].names1 = heapNames(1);
    tmpl.templates[0].numNames2 = 2;
    tmpl.templates[0].names2 = heapNames(2);
    EXPECT_EQ(freeGkTemplateDataReply(&tmpl), &tmpl);
    EXPECT_EQ(tmpl.templates, nullptr);
    EXPECT_EQ(tmpl.numTemplates, 0);

    gkParameterDataReply params = {};
    params.gmText1 = strdup("p1");
    params.gmText7 = strdup("p7");
    params.gmInts[3] = 9;
    EXPECT_EQ(freeGkParameterDataReply(&params), &params);
    EXPECT_EQ(params.gmText1, nullptr);
    EXPECT_EQ(params.gmText7, nullptr);
    EXPECT_EQ(params.gmInts[3], 9);
    EXPECT_EQ(freeGkParameterDataReply(NULL), nullptr);
}
