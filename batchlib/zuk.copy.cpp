// Deep copies of the records and lists the library hands to its callers,
// and the releases of the small records they are built from. A copy of an
// empty or missing list is NULL; a missing string copies as "".
#include "zuk.h"
#include "lib.misc.h"
#include "zuk.util.h"
#include "zuk.xdrjob.h"
#include "zuk.xdrsub.h"

#include <stdlib.h>
#include <string.h>

#include <array>
#include <initializer_list>

template <typename T> static T *zeroedArray(int count)
{
    return (T *)calloc((size_t)count, sizeof(T));
}

template <typename T> static T *copyBlock(int count, const T *from)
{
    if (count < 1 || from == NULL)
        return NULL;
    T *to = zeroedArray<T>(count);
    if (to != NULL)
        memcpy(to, from, (size_t)count * sizeof(T));
    return to;
}

float *copyFloatArray(int count, const float *values)
{
    return copyBlock(count, values);
}

float *copyLoadValues(int count, const float *values)
{
    return copyBlock(count, values);
}

int *copyIntArray(int count, const int *values)
{
    return copyBlock(count, values);
}

struct pidInfo *copyPidInfoArray(int count, const struct pidInfo *pids)
{
    return copyBlock(count, pids);
}

char **copyStringArray(int count, char *const *strings)
{
    if (count < 1 || strings == NULL)
        return NULL;
    char **to = zeroedArray<char *>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++)
        to[i] = putstr_(strings[i]);
    return to;
}

struct xFile *copyXF(int count, const struct xFile *files)
{
    if (count < 1 || files == NULL)
        return NULL;
    struct xFile *to = zeroedArray<struct xFile>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        to[i].subFn = putstr_(files[i].subFn);
        to[i].execFn = putstr_(files[i].execFn);
        to[i].options = files[i].options;
    }
    return to;
}

struct jobExternalMsgReply **copyExternalMsgReply(int count, struct jobExternalMsgReply *const *msgs)
{
    if (count < 1 || msgs == NULL)
        return NULL;
    struct jobExternalMsgReply **to = zeroedArray<struct jobExternalMsgReply *>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        const struct jobExternalMsgReply *from = msgs[i];
        struct jobExternalMsgReply *m = zeroedArray<struct jobExternalMsgReply>(1);
        to[i] = m;
        if (m == NULL || from == NULL)
            continue;
        m->jobId = from->jobId;
        m->msgIdx = from->msgIdx;
        m->desc = putstr_(from->desc);
        m->userId = from->userId;
        m->msgLong = from->msgLong;
        m->msgTime = from->msgTime;
        m->msgInt = from->msgInt;
        m->userName = putstr_(from->userName);
    }
    return to;
}

struct reserveItem *copyReserveItemArray(int count, const struct reserveItem *items)
{
    if (count < 1 || items == NULL)
        return NULL;
    struct reserveItem *to = zeroedArray<struct reserveItem>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        to[i].rsrcName = putstr_(items[i].rsrcName);
        to[i].numValues = items[i].numValues;
        to[i].values = copyFloatArray(items[i].numValues, items[i].values);
        to[i].itemInt = items[i].itemInt;
    }
    return to;
}

KVPair copyKeyValPairInfo(int count, const struct keyValue *pairs)
{
    KVPair out = {0, NULL};
    if (count < 1 || pairs == NULL)
        return out;
    out.array = zeroedArray<struct keyValue>(count);
    if (out.array == NULL)
        return out;
    out.numKVP = count;
    for (int i = 0; i < count; i++) {
        out.array[i].key = putstr_(pairs[i].key);
        out.array[i].value = putstr_(pairs[i].value);
    }
    return out;
}

void copyJRusage(struct jRusage *to, const struct jRusage *from)
{
    if (to == NULL || from == NULL)
        return;
    to->mem = from->mem;
    to->swap = from->swap;
    to->utime = from->utime;
    to->stime = from->stime;
    to->npids = from->npids;
    to->pidInfo = copyPidInfoArray(from->npids, from->pidInfo);
    to->npgids = from->npgids;
    to->pgid = copyIntArray(from->npgids, from->pgid);
    to->nthreads = from->nthreads;
}

void freeJRusage(struct jRusage *ru)
{
    if (ru == NULL)
        return;
    free(ru->pidInfo);
    ru->pidInfo = NULL;
    ru->npids = 0;
    free(ru->pgid);
    ru->pgid = NULL;
    ru->npgids = 0;
}

void freeXFile(struct xFile *file)
{
    if (file == NULL)
        return;
    free(file->subFn);
    file->subFn = NULL;
    free(file->execFn);
    file->execFn = NULL;
}

struct submitKvdReply *freeSubmitKvdReply(struct submitKvdReply *reply)
{
    if (reply == NULL)
        return NULL;
    free(reply->queue);
    reply->queue = NULL;
    free(reply->detail);
    reply->detail = NULL;
    return reply;
}


static void freeXFiles(struct xFile **xf, int *nxf)
{
    if (*xf != NULL)
        for (int i = 0; i < *nxf; i++)
            freeXFile(&(*xf)[i]);
    free(*xf);
    *xf = NULL;
    *nxf = 0;
}

void freeLenData(struct lenData *data)
{
    if (data == NULL)
        return;
    freeStr_(&data->data);
}

void freeRequeue(struct requeue *rq)
{
    if (rq == NULL)
        return;
    free(rq->exitValues);
    rq->exitValues = NULL;
}

void freeSubmitReq(struct submitReq *r)
{
    if (r == NULL)
        return;
    for (char **s : {&r->jobName, &r->queue, &r->resReq, &r->hostSpec, &r->dependCond, &r->timeEvent,
                     &r->inFile, &r->outFile, &r->errFile, &r->command, &r->inFileSpool,
                     &r->commandSpool, &r->chkpntDir, &r->preExecCmd, &r->mailUser, &r->projectName,
                     &r->userGroup, &r->cwd, &r->subHomeDir, &r->fromHost, &r->loginShell,
                     &r->schedHostType, &r->exceptList})
        freeStr_(s);
    freeStringsCounted_(&r->askedHosts, &r->numAskedHosts);
    freeStringsCounted_(&r->askedClusters, &r->numAskedClusters);
    freeStringsCounted_(&r->excludeUsrGroups, &r->numExcludeUsrGroups);
    freeXFiles(&r->xf, &r->nxf);
    for (char **s : {&r->jobFile, &r->rsvId, &r->jobGroup, &r->sla, &r->extsched, &r->warningAction,
                     &r->licenseProject, &r->app, &r->absPriority})
        freeStr_(s);
    freeLenData(&r->jobFileData);
    freeStr_(&r->postExecCmd);
    freeStr_(&r->requeueEValues);
    freeRequeue(&r->requeue);
    for (char **s : {&r->notifyCmd, &r->jobDescription, &r->flow_id, &r->subcwd, &r->outdir})
        freeStr_(s);
    freeSubmitExt(&r->submitExt);
    freeStr_(&r->gdTmpls);
    freeStr_(&r->gdVmActions);
    freeNetworkReq(&r->network);
    freeStr_(&r->allocHostfilePath);
    freeAllocHostInfo(&r->allocHosts);
    freeStinFiles_(&r->stinFile, &r->nStinFile);
    freeStr_(&r->dataGrp);
    freeLenData(&r->userTgt);
}

// The string members of a submit, in declaration order; free and copy
// walk the same list so that a copy owns exactly what freeSubmit releases.
#define SUBMIT_STRINGS(s)                                                                          \
    &s->jobName, &s->queue, &s->resReq, &s->hostSpec, &s->dependCond, &s->timeEvent, &s->inFile,   \
        &s->outFile, &s->errFile, &s->command, &s->modCommand, &s->chkpntDir, &s->preExecCmd,     \
        &s->mailUser, &s->projectName, &s->loginShell, &s->userGroup, &s->exceptList, &s->rsvId,  \
        &s->jobGroup, &s->sla, &s->extsched, &s->warningAction, &s->licenseProject, &s->app,      \
        &s->jsdlFile, &s->apsValue, &s->postExecCmd, &s->cwd, &s->requeueEValues, &s->notifyCmd,  \
        &s->jobDescription, &s->flow_id, &s->outdir, &s->gdTmpls, &s->gdVmActions,                \
        &s->networkReq, &s->hostFile, &s->subEnvVars
// Newer strings that a copy leaves NULL when the source has none.
#define SUBMIT_OPTIONAL_STRINGS(s) &s->dataReq, &s->dataGrp

void freeSubmit(struct submit *s)
{
    if (s == NULL)
        return;
    for (char **p : {SUBMIT_STRINGS(s), SUBMIT_OPTIONAL_STRINGS(s)})
        freeStr_(p);
    freeStringsCounted_(&s->askedHosts, &s->numAskedHosts);
    freeStringsCounted_(&s->askedClusters, &s->numAskedClusters);
    freeStringsCounted_(&s->excludeUsrGroups, &s->numExcludeUsrGroups);
    freeXFiles(&s->xf, &s->nxf);
    freeSubmitExt(&s->submitExt);
}

void copySubmit(struct submit *to, const struct submit *from)
{
    if (to == NULL || from == NULL)
        return;
    *to = *from;
    struct submit *t = to;
    const struct submit *f = from;
    char **dst[] = {SUBMIT_STRINGS(t)};
    char *const *src[] = {SUBMIT_STRINGS(f)};
    for (size_t i = 0; i < sizeof(dst) / sizeof(dst[0]); i++)
        *dst[i] = putstr_(*src[i]);
    char **optDst[] = {SUBMIT_OPTIONAL_STRINGS(t)};
    char *const *optSrc[] = {SUBMIT_OPTIONAL_STRINGS(f)};
    for (size_t i = 0; i < sizeof(optDst) / sizeof(optDst[0]); i++)
        *optDst[i] = *optSrc[i] != NULL ? putstr_(*optSrc[i]) : NULL;
    to->askedHosts = copyStringArray(from->numAskedHosts, from->askedHosts);
    to->numAskedHosts = to->askedHosts != NULL ? from->numAskedHosts : 0;
    to->askedClusters = copyStringArray(from->numAskedClusters, from->askedClusters);
    to->numAskedClusters = to->askedClusters != NULL ? from->numAskedClusters : 0;
    to->excludeUsrGroups = copyStringArray(from->numExcludeUsrGroups, from->excludeUsrGroups);
    to->numExcludeUsrGroups = to->excludeUsrGroups != NULL ? from->numExcludeUsrGroups : 0;
    to->xf = copyXF(from->nxf, from->xf);
    to->nxf = to->xf != NULL ? from->nxf : 0;
    to->submitExt = copySubmitExt(from->submitExt);
}

static void freeExternalMsgs(struct jobExternalMsgReply ***msgs, int *count)
{
    if (*msgs != NULL)
        for (int i = 0; i < *count; i++) {
            freeJobExternalMsgReply((*msgs)[i]);
            free((*msgs)[i]);
        }
    free(*msgs);
    *msgs = NULL;
    *count = 0;
}

// The string members and string lists of a job record, walked alike by
// the copy and the release: the texts of the job record's list and the
// public record's others.
#define JOBINFO_RECORD_TEXT_(kind, member, pub) &j->pub,
#define JOBINFO_OTHER_TEXT_(member) &j->member,
static std::array<char **, jobEntryTexts_> jobInfoStrings(struct jobInfoEnt *j)
{
    return {JOB_RECORD_TEXTS(JOBINFO_RECORD_TEXT_) JOB_ENTRY_OTHER_TEXTS(JOBINFO_OTHER_TEXT_)};
}
#undef JOBINFO_OTHER_TEXT_
#undef JOBINFO_RECORD_TEXT_
struct stringList {
    char ***list;
    int *count;
};
#define JOBINFO_LISTS(j)                                                                           \
    {&j->execHosts, &j->numExecHosts}, {&j->idxNames, &j->numIdxNames},                            \
        {&j->startHosts, &j->startNumHosts}, {&j->startAllocSlots, &j->startNumAllocSlots},       \
        {&j->allocSlots, &j->numAllocSlots}

void freeJobInfoEnt(struct jobInfoEnt *j)
{
    if (j == NULL)
        return;
    for (char **s : jobInfoStrings(j))
        freeStr_(s);
    for (stringList l : std::initializer_list<stringList>{JOBINFO_LISTS(j)})
        freeStringsCounted_(l.list, l.count);
    free(j->reasonTb);
    j->reasonTb = NULL;
    free(j->loadSched);
    j->loadSched = NULL;
    free(j->loadStop);
    j->loadStop = NULL;
    freeSubmit(&j->submit);
    freeJRusage(&j->runRusage);
    freeExternalMsgs(&j->externalMsg, &j->numExternalMsg);
    if (j->reserveItems != NULL)
        for (int i = 0; i < j->numReserveItems; i++)
            freeReserveItem(&j->reserveItems[i]);
    free(j->reserveItems);
    j->reserveItems = NULL;
    j->numReserveItems = 0;
    freeAllocHostInfo(&j->allocHostFile);
    freeStinFiles_(&j->stinFile, &j->numStinFile);
    if (j->estResults != NULL) {
        freeStr_(&j->estResults->estJobAlloc);
        free(j->estResults);
        j->estResults = NULL;
    }
}

struct jobInfoEnt *copyJobInfoEnt(const struct jobInfoEnt *from)
{
    if (from == NULL)
        return NULL;
    struct jobInfoEnt *to = zeroedArray<struct jobInfoEnt>(1);
    if (to == NULL)
        return NULL;
    *to = *from;
    // What a copy does not own is library storage of the query that the
    // next read replaces: the copy holds none of it.
    to->numHRusage = 0;
    to->hRusage = NULL;
    to->gkinfo = NULL;
    to->numNetworkAlloc = 0;
    to->networkAlloc = NULL;
    to->numAffinityAlloc = 0;
    to->affinityAlloc = NULL;
    to->pendingReasonInfo = NULL;
    memset(&to->ext, 0, sizeof(to->ext));

    std::array<char **, jobEntryTexts_> dst = jobInfoStrings(to),
                                        src = jobInfoStrings(const_cast<struct jobInfoEnt *>(from));
    for (size_t i = 0; i < dst.size(); i++)
        *dst[i] = putstr_(*src[i]);
    struct jobInfoEnt *mf = const_cast<struct jobInfoEnt *>(from);
    stringList dl[] = {JOBINFO_LISTS(to)};
    stringList sl[] = {JOBINFO_LISTS(mf)};
    for (size_t i = 0; i < sizeof(dl) / sizeof(dl[0]); i++) {
        *dl[i].list = copyStringArray(*sl[i].count, *sl[i].list);
        *dl[i].count = *dl[i].list != NULL ? *sl[i].count : 0;
    }
    to->reasonTb = copyIntArray(from->nReasons, from->reasonTb);
    to->loadSched = copyLoadValues(from->nIdx, from->loadSched);
    to->loadStop = copyLoadValues(from->nIdx, from->loadStop);
    copySubmit(&to->submit, &from->submit);
    copyJRusage(&to->runRusage, &from->runRusage);
    to->externalMsg = copyExternalMsgReply(from->numExternalMsg, from->externalMsg);
    to->numExternalMsg = to->externalMsg != NULL ? from->numExternalMsg : 0;
    to->reserveItems = copyReserveItemArray(from->numReserveItems, from->reserveItems);
    to->numReserveItems = to->reserveItems != NULL ? from->numReserveItems : 0;
    to->allocHostFile = NULL;
    copyAllocHostInfo(&to->allocHostFile, from->allocHostFile);
    to->stinFile = NULL;
    if (from->numStinFile < 1 || copyJobStinFile(&to->stinFile, from->stinFile, from->numStinFile) < 0) {
        to->stinFile = NULL;
        to->numStinFile = 0;
    }
    to->estResults = NULL;
    if (from->estResults != NULL &&
        (to->estResults = zeroedArray<struct estResults>(1)) != NULL) {
        *to->estResults = *from->estResults;
        to->estResults->estJobAlloc = putstr_(from->estResults->estJobAlloc);
    }
    return to;
}

// ---- Host records ---------------------------------------------------------------

void freeHostInfoEnt(struct hostInfoEnt *h)
{
    if (h == NULL)
        return;
    freeStr_(&h->host);
    free(h->busySched);
    free(h->busyStop);
    h->busySched = h->busyStop = NULL;
    float **loads[] = {&h->load, &h->loadSched, &h->loadStop, &h->realLoad};
    for (float **l : loads) {
        free(*l);
        *l = NULL;
    }
    freeStr_(&h->hostText1);
    freeStr_(&h->hostText3);
}

struct hostDataReply *freeHostDataReply(struct hostDataReply *reply)
{
    if (reply == NULL)
        return NULL;
    for (int i = 0; reply->hosts != NULL && i < reply->numHosts; i++)
        freeHostInfoEnt(&reply->hosts[i]);
    free(reply->hosts);
    reply->hosts = NULL;
    reply->numHosts = 0;
    return reply;
}

int copyHostInfoEnt(struct hostInfoEnt *to, const struct hostInfoEnt *from)
{
    if (to == NULL || from == NULL)
        return -1;
    *to = *from;
    int words = from->nIdx / 32 + 1;
    to->host = putstr_(from->host);
    to->hostText1 = putstr_(from->hostText1);
    to->hostText3 = putstr_(from->hostText3);
    to->busySched = copyIntArray(words, from->busySched);
    to->busyStop = copyIntArray(words, from->busyStop);
    to->load = copyLoadValues(from->nIdx, from->load);
    to->loadSched = copyLoadValues(from->nIdx, from->loadSched);
    to->loadStop = copyLoadValues(from->nIdx, from->loadStop);
    to->realLoad = copyLoadValues(from->nIdx, from->realLoad);
    const void *copies[] = {to->host,     to->hostText1, to->hostText3, to->busySched, to->busyStop,
                            to->load,     to->loadSched, to->loadStop,  to->realLoad};
    for (const void *c : copies)
        if (c == NULL)
            return -1;
    return 0;
}

// ---- Queue records --------------------------------------------------------------

// Every text member of a queue record, in declaration order.
#define QUEUE_TEXTS 47
static void queueTexts(struct queueInfoEnt *q, char **texts[QUEUE_TEXTS])
{
    char **all[QUEUE_TEXTS] = {&q->queueName, &q->description, &q->userList, &q->hostList, &q->hostsAsWritten,
                               &q->runWindows, &q->cpuLimitHostSpec, &q->dispatchWindows, &q->nqsQueues,
                               &q->userShares, &q->defaultHostSpec, &q->administrators, &q->preExec, &q->postExec,
                               &q->requeueEValues, &q->resReq, &q->sndJobsTo, &q->rcvJobsFrom, &q->resumeCond,
                               &q->stopCond, &q->jobStarter, &q->suspendActCmd, &q->resumeActCmd, &q->terminateActCmd,
                               &q->preemption, &q->chkpntDir, &q->fairshareQueues, &q->defaultExtSched,
                               &q->mandatoryExtSched, &q->slotPool, &q->jobWarningAction, &q->qText31, &q->gkResReq,
                               &q->cpuReq, &q->serviceInstancePreemption, &q->queueGroup, &q->exclusiveCuType,
                               &q->resRsvLimit, &q->successExitValues, &q->qText39, &q->networkReq, &q->qText38,
                               &q->hostPreExec, &q->hostPostExec, &q->ruvReq, &q->fwdUsers, &q->gpuReq};
    memcpy(texts, all, sizeof all);
}

void freeShareAcctInfoEnt(struct shareAcctInfoEnt *sa)
{
    if (sa != NULL)
        freeStr_(&sa->shareAcct);
}

void freeApsFactorInfo(struct apsFactorInfo *f)
{
    if (f != NULL)
        freeStr_(&f->name);
}

static void freeKeyValPair(struct keyVal *pair)
{
    if (pair == NULL)
        return;
    freeStr_(&pair->key);
    freeStr_(&pair->val);
}

void freeApsFactorMap(struct keyVal *pair)
{
    freeKeyValPair(pair);
}

void freeApsLongNameMap(struct keyVal *pair)
{
    freeKeyValPair(pair);
}

void freeQueueInfoEnt(struct queueInfoEnt *q)
{
    if (q == NULL)
        return;
    char **texts[QUEUE_TEXTS];
    queueTexts(q, texts);
    for (char **t : texts)
        freeStr_(t);
    free(q->loadSched);
    free(q->loadStop);
    q->loadSched = q->loadStop = NULL;
    for (int i = 0; q->shareAccts != NULL && i < q->numShareAccts; i++)
        freeShareAcctInfoEnt(&q->shareAccts[i]);
    free(q->shareAccts);
    q->shareAccts = NULL;
    q->numShareAccts = 0;
    for (int i = 0; i < q->numApsFactors; i++) {
        if (q->apsFactors != NULL)
            freeApsFactorInfo(&q->apsFactors[i]);
        if (q->apsFactorMap != NULL)
            freeApsFactorMap(&q->apsFactorMap[i]);
        if (q->apsLongNameMap != NULL)
            freeApsLongNameMap(&q->apsLongNameMap[i]);
    }
    free(q->apsFactors);
    free(q->apsFactorMap);
    free(q->apsLongNameMap);
    q->apsFactors = NULL;
    q->apsFactorMap = q->apsLongNameMap = NULL;
    q->numApsFactors = 0;
    free(q->jobSizeList);
    q->jobSizeList = NULL;
    q->numJobSizes = 0;
    for (int i = 0; q->queueKVP.kvs != NULL && i < q->queueKVP.numkvs; i++)
        freeKeyValPair(&q->queueKVP.kvs[i]);
    free(q->queueKVP.kvs);
    q->queueKVP.kvs = NULL;
    q->queueKVP.numkvs = 0;
}

struct queueInfoReply *freeCompleteQueueInfoReply(struct queueInfoReply *reply)
{
    if (reply == NULL)
        return NULL;
    for (int i = 0; reply->queues != NULL && i < reply->numQueues; i++)
        freeQueueInfoEnt(&reply->queues[i]);
    free(reply->queues);
    reply->queues = NULL;
    reply->numQueues = 0;
    return reply;
}

struct shareAcctInfoEnt *copyShareAcctInfoEnt(int count, const struct shareAcctInfoEnt *from)
{
    struct shareAcctInfoEnt *to = copyBlock(count, from);
    for (int i = 0; to != NULL && i < count; i++)
        to[i].shareAcct = putstr_(from[i].shareAcct);
    return to;
}

struct apsFactorInfo *copyApsFactorInfo(int count, const struct apsFactorInfo *from)
{
    struct apsFactorInfo *to = copyBlock(count, from);
    for (int i = 0; to != NULL && i < count; i++)
        to[i].name = putstr_(from[i].name);
    return to;
}

static struct keyVal *copyKeyVals(int count, const struct keyVal *from)
{
    if (count < 1 || from == NULL)
        return NULL;
    struct keyVal *to = zeroedArray<struct keyVal>(count);
    for (int i = 0; to != NULL && i < count; i++) {
        to[i].key = putstr_(from[i].key);
        to[i].val = putstr_(from[i].val);
    }
    return to;
}

struct keyVal *copyApsFactorMap(int count, const struct keyVal *from)
{
    return copyKeyVals(count, from);
}

struct keyVal *copyApsLongNameMap(int count, const struct keyVal *from)
{
    return copyKeyVals(count, from);
}

// Every member is carried, so that a copy equals its source field by field.
int copyQueueInfoEnt(struct queueInfoEnt *to, const struct queueInfoEnt *from)
{
    if (to == NULL || from == NULL)
        return -1;
    *to = *from;
    char **toTexts[QUEUE_TEXTS], **fromTexts[QUEUE_TEXTS];
    queueTexts(to, toTexts);
    queueTexts(const_cast<struct queueInfoEnt *>(from), fromTexts);
    for (int i = 0; i < QUEUE_TEXTS; i++)
        *toTexts[i] = putstr_(*fromTexts[i]);
    to->loadSched = copyLoadValues(from->numLoadIndices, from->loadSched);
    to->loadStop = copyLoadValues(from->numLoadIndices, from->loadStop);
    to->shareAccts = copyShareAcctInfoEnt(from->numShareAccts, from->shareAccts);
    to->numShareAccts = to->shareAccts != NULL ? from->numShareAccts : 0;
    to->apsFactors = copyApsFactorInfo(from->numApsFactors, from->apsFactors);
    to->apsFactorMap = copyApsFactorMap(from->numApsFactors, from->apsFactorMap);
    to->apsLongNameMap = copyApsLongNameMap(from->numApsFactors, from->apsLongNameMap);
    to->jobSizeList = copyIntArray(from->numJobSizes, from->jobSizeList);
    to->numJobSizes = to->jobSizeList != NULL ? from->numJobSizes : 0;
    to->queueKVP.kvs = copyKeyVals(from->queueKVP.numkvs, from->queueKVP.kvs);
    to->queueKVP.numkvs = to->queueKVP.kvs != NULL ? from->queueKVP.numkvs : 0;
    return 0;
}

// ---- Provisioning records ---------------------------------------------------------

void freeGkActionInfoEnt(struct gkActionInfoEnt *a)
{
    if (a == NULL)
        return;
    for (char **t : {&a->gaText1, &a->gaText2, &a->gaText3, &a->gaText4})
        freeStr_(t);
}

void freeGkProvisionInfoEnt(struct gkProvisionInfoEnt *p)
{
    if (p == NULL)
        return;
    for (char **t : {&p->gpText1, &p->gpText2, &p->gpText3})
        freeStr_(t);
    freeStringsCounted_(&p->names, &p->numNames);
    for (int i = 0; p->actions != NULL && i < p->numActions; i++)
        freeGkActionInfoEnt(&p->actions[i]);
    free(p->actions);
    p->actions = NULL;
    p->numActions = 0;
}

void freeGkProvisionReply(struct gkProvisionReply *reply)
{
    if (reply == NULL)
        return;
    for (int i = 0; reply->provisions != NULL && i < reply->numProvisions; i++)
        freeGkProvisionInfoEnt(&reply->provisions[i]);
    free(reply->provisions);
    reply->provisions = NULL;
    reply->numProvisions = 0;
    freeStringsCounted_(&reply->names, &reply->numNames);
}

void freeGkHostInfoEnt(struct gkHostInfoEnt *h)
{
    if (h == NULL)
        return;
    for (char **t : {&h->ghText1, &h->ghText2, &h->ghText3, &h->ghText4, &h->ghText5, &h->ghText6, &h->ghText7,
                     &h->ghText8, &h->ghText9, &h->ghText10, &h->ghText11, &h->ghText12})
        freeStr_(t);
    freeStringsCounted_(&h->names, &h->numNames);
    free(h->jobIds);
    h->jobIds = NULL;
    h->numJobIds = 0;
}

struct gkHostDataReply *freeGkHostDataReply(struct gkHostDataReply *reply)
{
    if (reply == NULL)
        return NULL;
    for (int i = 0; reply->hosts != NULL && i < reply->numHosts; i++)
        freeGkHostInfoEnt(&reply->hosts[i]);
    free(reply->hosts);
    reply->hosts = NULL;
    reply->numHosts = 0;
    return reply;
}

void freeGkTemplateInfoEnt(struct gkTemplateInfoEnt *t)
{
    if (t == NULL)
        return;
    for (char **s : {&t->gtText1, &t->gtText2, &t->gtText3, &t->gtText4, &t->gtText5, &t->gtText6, &t->gtText7})
        freeStr_(s);
    freeStringsCounted_(&t->names1, &t->numNames1);
    freeStringsCounted_(&t->names2, &t->numNames2);
}

struct gkTemplateDataReply *freeGkTemplateDataReply(struct gkTemplateDataReply *reply)
{
    if (reply == NULL || reply->numTemplates == 0)
        return reply;
    for (int i = 0; reply->templates != NULL && i < reply->numTemplates; i++)
        freeGkTemplateInfoEnt(&reply->templates[i]);
    free(reply->templates);
    reply->templates = NULL;
    reply->numTemplates = 0;
    return reply;
}

struct gkParameterDataReply *freeGkParameterDataReply(struct gkParameterDataReply *reply)
{
    if (reply == NULL)
        return NULL;
    for (char **t : {&reply->gmText1, &reply->gmText2, &reply->gmText3, &reply->gmText4, &reply->gmText5,
                     &reply->gmText6, &reply->gmText7})
        freeStr_(t);
    return reply;
}
