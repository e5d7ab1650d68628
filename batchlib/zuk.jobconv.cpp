// The conversion of a decoded job record into the public record, for both
// query roads: the fields the record's version carries, the reasons and
// requirement texts restored from the per-query caches (the master sends a
// list or a text once and refers to it after), the host lists condensed
// into their groups, and the texts the record only points at; the caches
// it restores from are its own, reset with each query.
#include "zuk.jobinfo.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <new>
#include <string>

#include "lib.id.h"
#include "lib.table.h"
#include "lib.xdr.h"
#include "lib.misc.h"
#include "zuk.reasoncache.h"
#include "zuk.xdrjob.h"
#include "zuk.util.h"

#define HDR_FLAG_GPU 0x4
#define HDR_FLAG_SUBMIT_TAIL 0x8
#define JOBINFO_NUM_OLD_COUNTERS 8
#define FORCE_RUN_MARK "RUSKELJOB["
#define NETWORK_REQ_LEN 512

// ---- The per-query caches ------------------------------------------------------

static hTab *appTab, *queueTab, *pendReasonInfoRferTab;
// The entries of the names a requirement table met last: records of a few
// queues alternate, and a name found here is not hashed again. An entry
// lives until its table is reset, which empties the memo too.
struct resReqMemo_ {
    static constexpr int slots = 8;
    static constexpr size_t nameMax = 48;
    struct {
        char name[nameMax];
        hEnt *ent;
    } slot[slots];
    int used, next;
};
static struct resReqMemo_ appMemo, queueMemo;

// The classic road's reasons by job id, each distinct list and block held
// once; made by the first opening and kept for the process.
static struct classicReasons {
    struct jobIdMap_ listOf, blockOf;
    struct reasonLists_ lists;
    struct reasonBlocks_ blocks;
} *reasonCache;

static void freeReasonInfoData(void *data)
{
    freeReasonInfo((struct pendingReasonInfo *)data);
}

static void resetTab(hTab **tab, hTabFreeFn mode, int slots)
{
    if (*tab == NULL)
        *tab = (hTab *)calloc(1, sizeof(hTab));
    else
        h_freeTab_(*tab, mode);
    if (*tab != NULL && slots > 0)
        h_initTab_(*tab, slots);
}

void resetConversionCaches_(void)
{
    resetTab(&appTab, HTAB_FREE_DATA, 0);
    resetTab(&queueTab, HTAB_FREE_DATA, 0);
    resetTab(&pendReasonInfoRferTab, freeReasonInfoData, 0);
    if (reasonCache != NULL) {
        idMapClear_(&reasonCache->listOf);
        idMapClear_(&reasonCache->blockOf);
        clearReasonLists_(&reasonCache->lists);
        clearReasonBlocks_(&reasonCache->blocks);
    } else {
        reasonCache = new (std::nothrow) classicReasons;
    }
    for (hTab **tab : {&appTab, &queueTab})
        if (*tab != NULL)
            h_initTab_(*tab, JOBQUERY_CACHE_SLOTS);
    appMemo.used = queueMemo.used = 0;
}

// The table grows with what it holds; sized for every job it would cost
// a slot per job even when no job brings structured reasons.
void sizePendingReasonTab_(int numJobs)
{
    resetTab(&pendReasonInfoRferTab, freeReasonInfoData,
             numJobs < 1 ? 1 : numJobs < JOBQUERY_CACHE_SLOTS ? numJobs : JOBQUERY_CACHE_SLOTS);
}

// ---- The conversion ------------------------------------------------------------

// Storage of the converted records, reused by every record of the process:
// each road writes its requirement text into a buffer of its own.
static char classicNetworkReq[NETWORK_REQ_LEN];
static char fieldNetworkReq[NETWORK_REQ_LEN];
static int npids, npgids, nthreads;
static struct pidInfo *pidInfo;
static int *pgid;
static char *ownApsDetail;

// Pending reasons through the per-query caches. -1 when memory runs out.
static int fieldRoadReasons(struct jobInfoEnt *e, struct jobInfoReply *r, int version)
{
    e->reasonTb = r->reasonTb;
    e->nReasons = r->numReasons;
    e->pendingReasonInfo = NULL;
    if (version < REPLY_V_PENDING)
        return 0;
    char key[ZUK_JOBID_TEXT_LEN];
    bool carries = r->numPendingReasonInfo > 0 && r->pendingReasonInfo != NULL;
    if (!carries) {
        if (r->firstJobId == 0)
            return 0;
        snprintf(key, sizeof key, "%lld", (long long)r->firstJobId);
        hEnt *shared = h_getEnt_(pendReasonInfoRferTab, key);
        e->pendingReasonInfo = shared != NULL ? (struct pendingReasonInfo *)shared->data : NULL;
        return 0;
    }
    snprintf(key, sizeof key, "%lld", (long long)r->jobId);
    int isNew = 0;
    hEnt *info = h_addEnt_(pendReasonInfoRferTab, key, &isNew);
    if (info == NULL)
        return -1;
    if (!isNew) {
        h_delEnt_(pendReasonInfoRferTab, info);
        return 0;
    }
    struct pendingReasonInfo *copy = (struct pendingReasonInfo *)calloc(1, sizeof *copy);
    if (copy == NULL) {
        h_delEnt_(pendReasonInfoRferTab, info);
        zo_syslog(LOG_ERR, failedSysMsg_, "zuk_fetchjobinfo_ext", "calloc");
        return -1;
    }
    // A failed copy has released copy itself.
    if (copyReasonInfo(copy, &r->pendingReasonInfo[0]) != 0) {
        h_delEnt_(pendReasonInfoRferTab, info);
        return -1;
    }
    info->data = copy;
    e->pendingReasonInfo = copy;
    return 0;
}

static int restoreReasons(struct jobInfoEnt *e, struct jobInfoReply *r, int version)
{
    e->reasonTb = NULL;
    e->nReasons = 0;
    e->pendingReasonInfo = NULL;
    if (r->numReasons <= 0)
        return 0;
    if (reasonCache == NULL)
        return -1;
    struct classicReasons &c = *reasonCache;
    int64_t key = r->reasonTb == NULL && r->firstJobId != 0 ? r->firstJobId : r->jobId;

    int list = idMapFind_(&c.listOf, key);
    if (list < 0) {
        // A record that only names another job's reasons brings none.
        int n = r->reasonTb != NULL ? r->numReasons : 0;
        if ((list = internReasonList_(&c.lists, r->reasonTb, n)) < 0 || idMapAdd_(&c.listOf, key, list) != 0)
            return -1;
    }
    const std::vector<int> &cached = c.lists.lists[(size_t)list];
    // A count above the cached list is cut to it.
    e->nReasons = r->numReasons < (int)cached.size() ? r->numReasons : (int)cached.size();
    e->reasonTb = e->nReasons > 0 ? (int *)cached.data() : NULL;

    if (version < REPLY_V_PENDING)
        return 0;
    bool carries = r->numPendingReasonInfo > 0 && r->pendingReasonInfo != NULL;
    if (!carries && r->firstJobId == 0)
        return 0;
    int block = idMapFind_(&c.blockOf, key);
    if (!carries) {
        e->pendingReasonInfo = block >= 0 ? c.blocks.blocks[(size_t)block] : NULL;
        return 0;
    }
    if (block >= 0)
        return idMapRemove_(&c.blockOf, key);
    if ((block = internReasonBlock_(&c.blocks, &r->pendingReasonInfo[0])) < 0 ||
        idMapAdd_(&c.blockOf, key, block) != 0)
        return -1;
    e->pendingReasonInfo = c.blocks.blocks[(size_t)block];
    return 0;
}

static hEnt *memoFind_(const struct resReqMemo_ *m, const char *name)
{
    for (int i = 0; i < m->used; i++)
        if (m->slot[i].name[0] == name[0] && strcmp(m->slot[i].name, name) == 0)
            return m->slot[i].ent;
    return NULL;
}

// A name too long for a slot is not kept; the oldest slot makes way.
static void memoKeep_(struct resReqMemo_ *m, const char *name, hEnt *ent)
{
    size_t len = strlen(name);
    if (len >= resReqMemo_::nameMax)
        return;
    int at = takeRecentSlot_(&m->used, &m->next, resReqMemo_::slots);
    memcpy(m->slot[at].name, name, len + 1);
    m->slot[at].ent = ent;
}

static int restoreNamedResReq_(hTab *tab, struct resReqMemo_ *memo, const char *name, char **text,
                               const xdrKeptMsg_ *kept)
{
    hEnt *known = memoFind_(memo, name);
    if (strcmp(*text, "-") != 0) {
        int isNew = 0;
        hEnt *ent = known;
        if (ent == NULL && (ent = h_addEnt_(tab, name, &isNew)) != NULL)
            memoKeep_(memo, name, ent);
        // Records of one queue mostly repeat its text.
        if (ent != NULL && !isNew && ent->data != NULL && strcmp((const char *)ent->data, *text) == 0)
            return 0;
        char *copy = strdup(*text);
        if (ent == NULL || copy == NULL) {
            free(copy);
            return -1;
        }
        free(ent->data);
        ent->data = copy;
        return 0;
    }
    hEnt *ent = known;
    if (ent == NULL && (ent = h_getEnt_(tab, name)) != NULL)
        memoKeep_(memo, name, ent);
    if (ent == NULL || ent->data == NULL)
        return 0;
    char *copy = strdup((const char *)ent->data);
    if (copy == NULL)
        return -1;
    xdrReleaseText_(kept, text);
    *text = copy;
    return 0;
}

// A requirement text cached by queue or application name; "-" stands for
// the cached text. A text replaced lies in the kept message (NULL: none)
// or is the record's own.
static inline int restoreResReq(hTab *tab, struct resReqMemo_ *memo, const char *name, char **text,
                                const xdrKeptMsg_ *kept)
{
    if (tab == NULL || name == NULL || *name == '\0' || *text == NULL || **text == '\0')
        return 0;
    return restoreNamedResReq_(tab, memo, name, text, kept);
}

// Cuts the forced-run marker out of the text, where it lies at or past
// first, and keeps what it says.
// noinline, as six other functions of the listing are (stringKeptAnew in
// lib.xdr.cpp, addReasonBlock_, copyJUsageLists_, dropMixedTexts,
// decodeSubmitInPlace_ and codeAnyStream): without the seven noinline the
// classic table takes 315,906 instructions more (+0.6 %) and the default
// table 143,885 more (+0.4 %), callgrind's counts of the instruction budget.
__attribute__((noinline)) static void cutForceRunMark_(struct jobInfoEnt *e, char **text, const char *first,
                                                       const xdrKeptMsg_ *kept)
{
    const char *mark = strstr(first, FORCE_RUN_MARK);
    if (mark == NULL)
        return;
    std::string before(*text, (size_t)(mark - *text));
    const char *content = mark + strlen(FORCE_RUN_MARK);
    const char *close = strchr(content, ']');
    std::string inside = close != NULL ? std::string(content, (size_t)(close - content)) : std::string(content);
    std::string cleaned = before + (close != NULL ? close + 1 : "");
    time_t when = 0;
    convert_str2runJobInfo(inside.c_str(), &when, &e->forceRunUser);
    e->forceRunTime = (int)when;
    char *copy = strdup(cleaned.c_str());
    if (copy != NULL) {
        xdrReleaseText_(kept, text);
        *text = copy;
    }
}

// The forced-run marker "RUSKELJOB[time=..:user=..]" leaves the text.
static inline void takeForceRunMark(struct jobInfoEnt *e, char **text, const xdrKeptMsg_ *kept)
{
    e->forceRunTime = 0;
    // Mostly there is nothing to release: no call for it.
    if (e->forceRunUser != NULL) {
        free(e->forceRunUser);
        e->forceRunUser = NULL;
    }
    if (*text == NULL)
        return;
    // Most texts hold no 'R' at all; the mark lies at or past the first.
    const char *first = strchr(*text, FORCE_RUN_MARK[0]);
    if (first != NULL)
        cutForceRunMark_(e, text, first, kept);
}

char *getNetworkReqAsString(struct networkReq *req)
{
    static char text[NETWORK_REQ_LEN];
    text[0] = '\0';
    if (req == NULL || req->nInstance == -1)
        return text;
    const char *type = (req->options & NET_SN_ALL) ? "sn_all" : "sn_single";
    const char *usage = (req->options & NET_USAGE_SHARED) ? "shared" : "dedicated";
    const char *protocol = req->protocols != NULL ? req->protocols : "";
    if (req->options & NET_MODE_US)
        snprintf(text, sizeof text, "type=%s:protocol=%s:mode=%s:usage=%s:instance=%d", type, protocol, "US", usage,
                 req->nInstance);
    else if (req->options & NET_TYPE_OMITTED)
        snprintf(text, sizeof text, "protocol=%s:mode=%s:usage=%s", protocol, "IP", usage);
    else
        snprintf(text, sizeof text, "type=%s:protocol=%s:mode=%s:usage=%s", type, protocol, "IP", usage);
    return text;
}

// A field of the record and the decoded field it takes: places, sizes and
// alignments. A run of such pairs lies alike when every field sits at the
// same distance from the run's first in both records, has the same size,
// and follows the field before with no more than alignment padding (no
// other field) in between; such a run is copied at once.
struct fieldPair_ {
    size_t to, toSize, toAlign, from, fromSize, fromAlign;
};
#define ENT_FIELD_(f) offsetof(struct jobInfoEnt, f), sizeof(((struct jobInfoEnt *)0)->f), \
                      alignof(decltype(((struct jobInfoEnt *)0)->f))
#define WIRE_FIELD_(T, f) offsetof(T, f), sizeof(((T *)0)->f), alignof(decltype(((T *)0)->f))
#define PAIR_(to, T, from) fieldPair_{ENT_FIELD_(to), WIRE_FIELD_(T, from)}
#define RUN_BYTES_(T, first, last) (offsetof(T, last) + sizeof(((T *)0)->last) - offsetof(T, first))

static constexpr bool liesAlike_(std::initializer_list<fieldPair_> run)
{
    const fieldPair_ *first = run.begin();
    for (const fieldPair_ *p = run.begin(); p != run.end(); ++p) {
        if (p->toSize != p->fromSize || p->to - first->to != p->from - first->from)
            return false;
        if (p == first)
            continue;
        size_t toEnd = p[-1].to + p[-1].toSize, fromEnd = p[-1].from + p[-1].fromSize;
        if (p->to < toEnd || p->to - toEnd >= p->toAlign || p->from < fromEnd || p->from - fromEnd >= p->fromAlign)
            return false;
    }
    return true;
}

typedef struct jobInfoReply wire_;
typedef struct submitReq bill_;
static_assert(liesAlike_({PAIR_(reasons, wire_, reasons), PAIR_(subreasons, wire_, reasons2)}));
static_assert(liesAlike_({PAIR_(eventRemainTime, wire_, eventTimeLeft), PAIR_(cpuTime, wire_, cpuTime)}));
static_assert(liesAlike_({PAIR_(loadSched, wire_, loadSched), PAIR_(loadStop, wire_, loadStop)}));
static_assert(liesAlike_({PAIR_(execHome, wire_, execHome), PAIR_(execCwd, wire_, execCwd),
                          PAIR_(execUsername, wire_, execUsername)}));
static_assert(liesAlike_({PAIR_(jType, wire_, jType), PAIR_(groupPath, wire_, parentGroup),
                          PAIR_(groupName, wire_, groupName), PAIR_(counter, wire_, counter),
                          PAIR_(value16, wire_, ver6Short), PAIR_(jobPriority, wire_, jobpriority),
                          PAIR_(numExternalMsg, wire_, numExtMsg), PAIR_(externalMsg, wire_, extMsg),
                          PAIR_(clusterId, wire_, remoteClusterIdx), PAIR_(detailReason, wire_, detailReason),
                          PAIR_(idleFactor, wire_, idleFactor), PAIR_(excptMask, wire_, excptMask),
                          PAIR_(additionalInfo, wire_, ver13Text)}));
static_assert(liesAlike_({PAIR_(value16, wire_, ver6Short), PAIR_(jobPriority, wire_, jobpriority),
                          PAIR_(numExternalMsg, wire_, numExtMsg), PAIR_(externalMsg, wire_, extMsg)}));
static_assert(liesAlike_({PAIR_(resizeMinTasks, wire_, apsInt), PAIR_(resizeMaxTasks, wire_, ver21Int)}));
static_assert(liesAlike_({PAIR_(startNumHosts, wire_, ver21NumHosts), PAIR_(startHosts, wire_, ver21Hosts),
                          PAIR_(startNumAllocSlots, wire_, ver30NumHosts), PAIR_(startAllocSlots, wire_, ver30Hosts)}));
static_assert(liesAlike_({PAIR_(apsValue, wire_, apsValue1), PAIR_(apsSystemPriority, wire_, apsValue2)}));
static_assert(liesAlike_({PAIR_(hRusage, wire_, hRusage), PAIR_(maxMem, wire_, maxMem), PAIR_(avgMem, wire_, avgMem)}));
static_assert(liesAlike_({PAIR_(srcCluster, wire_, srcCluster), PAIR_(srcJobId, wire_, srcJobId),
                          PAIR_(dstCluster, wire_, dstCluster), PAIR_(dstJobId, wire_, dstJobId)}));
static_assert(liesAlike_({PAIR_(appResReq, wire_, ver26Text1), PAIR_(queueResReq, wire_, ver26Text2),
                          PAIR_(combinedResReq, wire_, combinedResReq), PAIR_(effectiveResReq, wire_, effectiveResReq)}));
static_assert(liesAlike_({PAIR_(gkinfo, wire_, gkinfo), PAIR_(outputDir, wire_, outputdir),
                          PAIR_(isInProvisioning, wire_, isInProvisioning), PAIR_(provisionWord, wire_, ver26Int)}));
static_assert(liesAlike_({PAIR_(numNetworkAlloc, wire_, numNetworkAlloc), PAIR_(networkAlloc, wire_, networkAlloc),
                          PAIR_(numAffinityAlloc, wire_, numHostAffinity), PAIR_(affinityAlloc, wire_, hostAffinity)}));
static_assert(liesAlike_({PAIR_(hostFile, bill_, allocHostfilePath), PAIR_(allocHostFile, bill_, allocHosts)}));
static_assert(liesAlike_({PAIR_(numStinFile, bill_, nStinFile), PAIR_(stinFile, bill_, stinFile),
                          PAIR_(dataGrp, bill_, dataGrp)}));
static_assert(liesAlike_({PAIR_(submit.options, bill_, options), PAIR_(submit.options2, bill_, options2)}));
static_assert(liesAlike_({PAIR_(submit.jobName, bill_, jobName), PAIR_(submit.queue, bill_, queue),
                          PAIR_(submit.numAskedHosts, bill_, numAskedHosts), PAIR_(submit.askedHosts, bill_, askedHosts),
                          PAIR_(submit.resReq, bill_, resReq), PAIR_(submit.rLimits, bill_, rLimits),
                          PAIR_(submit.hostSpec, bill_, hostSpec), PAIR_(submit.numProcessors, bill_, numProcessors),
                          PAIR_(submit.dependCond, bill_, dependCond), PAIR_(submit.timeEvent, bill_, timeEvent)}));
static_assert(liesAlike_({PAIR_(submit.inFile, bill_, inFile), PAIR_(submit.outFile, bill_, outFile),
                          PAIR_(submit.errFile, bill_, errFile), PAIR_(submit.command, bill_, command)}));
static_assert(liesAlike_({PAIR_(submit.preExecCmd, bill_, preExecCmd), PAIR_(submit.mailUser, bill_, mailUser)}));
static_assert(liesAlike_({PAIR_(submit.userGroup, bill_, userGroup), PAIR_(submit.exceptList, bill_, exceptList),
                          PAIR_(submit.userPriority, bill_, userPriority), PAIR_(submit.rsvId, bill_, rsvId)}));
static_assert(liesAlike_({PAIR_(submit.jobGroup, bill_, jobGroup), PAIR_(submit.sla, bill_, sla)}));
static_assert(liesAlike_({PAIR_(submit.runtimeEstimation, bill_, runtimeEstimation),
                          PAIR_(submit.requeueEValues, bill_, requeueEValues)}));
static_assert(liesAlike_({PAIR_(submit.initChkpntPeriod, bill_, initChkpntPeriod),
                          PAIR_(submit.migThreshold, bill_, migThreshold), PAIR_(submit.notifyCmd, bill_, notifyCmd),
                          PAIR_(submit.jobDescription, bill_, jobDescription),
                          PAIR_(submit.submitExt, bill_, submitExt), PAIR_(submit.options4, bill_, options4)}));
static_assert(liesAlike_({PAIR_(submit.askedClusters, bill_, askedClusters), PAIR_(submit.flow_id, bill_, flow_id)}));
static_assert(liesAlike_({PAIR_(submit.outdir, bill_, outdir), PAIR_(submit.gdTmpls, bill_, gdTmpls),
                          PAIR_(submit.gdVmActions, bill_, gdVmActions)}));
static_assert(liesAlike_({PAIR_(submit.excludeUsrGroups, bill_, excludeUsrGroups),
                          PAIR_(submit.numExcludeUsrGroups, bill_, numExcludeUsrGroups)}));

// Copies the run of decoded fields first..last of wire record type T to
// the record's field to, the first of a run asserted alike above.
#define COPY_RUN_(to, T, from, first, last) memcpy(&(to), &(from)->first, RUN_BYTES_(T, first, last))

// Current: the record carries every field (see convertRecord_).
template <bool Current>
static void copySubmit(struct submit *__restrict s, const struct submitReq *__restrict q, int version, unsigned flags)
{
    auto since = [version](int v) { return Current || version >= v; };
    COPY_RUN_(s->options, bill_, q, options, options2);
    s->options3 = q->options3;
    COPY_RUN_(s->jobName, bill_, q, jobName, timeEvent);
    memcpy(s->rLimits64, q->rLimits64, sizeof s->rLimits64);
    s->beginTime = (int)q->beginTime;
    s->termTime = (int)q->termTime;
    s->sigValue = q->sigValue;
    COPY_RUN_(s->inFile, bill_, q, inFile, command);
    s->chkpntPeriod = (int)q->chkpntPeriod;
    s->chkpntDir = q->chkpntDir;
    s->nxf = q->nxf;
    s->xf = q->xf;
    COPY_RUN_(s->preExecCmd, bill_, q, preExecCmd, mailUser);
    s->postExecCmd = q->postExecCmd;
    s->projectName = q->projectName;
    s->maxNumProcessors = q->maxNumProcessors;
    s->loginShell = q->loginShell;
    COPY_RUN_(s->userGroup, bill_, q, userGroup, rsvId);
    COPY_RUN_(s->jobGroup, bill_, q, jobGroup, sla);
    s->extsched = q->extsched;
    s->warningTimePeriod = q->warningTimePeriod;
    s->warningAction = q->warningAction;
    s->licenseProject = q->licenseProject;
    s->app = q->app;
    s->apsValue = q->absPriority;
    s->cwd = q->cwd;
    COPY_RUN_(s->runtimeEstimation, bill_, q, runtimeEstimation, requeueEValues);
    if (Current) {
        COPY_RUN_(s->initChkpntPeriod, bill_, q, initChkpntPeriod, options4);
    } else {
        s->initChkpntPeriod = q->initChkpntPeriod;
        s->migThreshold = q->migThreshold;
        s->notifyCmd = q->notifyCmd;
        s->jobDescription = since(REPLY_V_EXITINFO) ? q->jobDescription : NULL;
        s->submitExt = since(REPLY_V_EXITINFO) ? q->submitExt : NULL;
        s->options4 = since(REPLY_V_GKINFO) ? q->options4 : 0;
    }
    s->numAskedClusters = q->numAskedClusters;
    COPY_RUN_(s->askedClusters, bill_, q, askedClusters, flow_id);
    COPY_RUN_(s->outdir, bill_, q, outdir, gdVmActions);
    s->hostFile = q->allocHostfilePath;
    s->dataGrp = since(REPLY_V_SLOTS) ? q->dataGrp : NULL;
    if (Current || (version == REPLY_V_PENDING && (flags & HDR_FLAG_SUBMIT_TAIL))) {
        COPY_RUN_(s->excludeUsrGroups, bill_, q, excludeUsrGroups, numExcludeUsrGroups);
    } else {
        s->excludeUsrGroups = NULL;
        s->numExcludeUsrGroups = 0;
    }
}

// The field-keyed road fills a narrower record: no per-query caches, its
// own version gates, and a few fields the classic road leaves out.
static void narrowToFieldRoad(struct jobInfoEnt *e, struct jobInfoReply *r, int v)
{
    struct submitReq *q = r->jobBill;
    e->appResReq = e->queueResReq = NULL;
    e->forceRunTime = 0;
    free(e->forceRunUser);
    e->forceRunUser = NULL;
    e->numReserveItems = 0;
    e->reserveItems = NULL;
    e->apsAdminFactor = 0;
    e->startNumHosts = e->startNumAllocSlots = 0;
    e->startHosts = e->startAllocSlots = NULL;
    e->hostChangeTime = 0;
    e->numAffinityAlloc = 0;
    e->affinityAlloc = NULL;
    e->clusterName = NULL;
    e->allocHostFile = NULL;
    e->submit.requeueEValues = NULL;
    e->submit.initChkpntPeriod = 0;
    e->submit.migThreshold = 0;
    e->submit.gdTmpls = NULL;
    e->submit.gdVmActions = NULL;
    e->submit.flow_id = NULL;
    e->runTime = r->runTime;
    e->numStinFile = q->nStinFile;
    e->stinFile = q->stinFile;
    e->dataGrp = q->dataGrp;
    e->apsDetail = r->apsdetail;
    e->aclMask = r->aclmask;
    e->ctnerImage = r->ctnerimage;
    e->ctxUser = r->ctxuser;
    if (v < REPLY_V_RESERVEITEMS) {
        e->submit.notifyCmd = NULL;
        e->resizeMinTasks = e->resizeMaxTasks = 0;
    }
    if (v < REPLY_V_TEXT29) {
        e->apsValue = e->apsSystemPriority = 0;
        e->resizeReqTime = 0;
    }
    if (v < REPLY_V_PENDING) {
        e->ext.sigExt.numkvs = 0;
        e->ext.sigExt.kvs = NULL;
        e->ext.numReqSlot = 0;
    }
    e->ext.estRunTimeHow = 0;
    e->ext.nPod = e->ext.isLoaningGSLA = e->ext.nPool = 0;
    e->ext.pod = NULL;
    e->ext.guarPool = NULL;
    if (v < REPLY_V_SLOTS)
        e->hostFile = NULL;
}

// Fills the static job record from the decoded wire record. Current: the
// record carries every field a version gate holds back (a master of the
// newest version, or of the one before that sends the submission's tail),
// so the gated runs are copied at once too; the allocation data keeps its
// own flag.
template <bool FieldRoad, bool Current>
static int convertRecord_(struct jobInfoEnt *e, struct jobInfoReply *r, ZORHeader *hdr, struct jobInfoHeadExt *cond,
                          const xdrKeptMsg_ *kept)
{
    const int v = hdr->version;
    auto since = [v](int version) { return Current || v >= version; };
    e->jobId = r->jobId;
    e->status = r->status;
    if ((FieldRoad ? fieldRoadReasons(e, r, v) : restoreReasons(e, r, v)) != 0)
        return -1;
    COPY_RUN_(e->reasons, wire_, r, reasons, reasons2);
    e->startTime = (int)r->startTime;
    e->eStartTime = (int)r->eStartTime;
    e->endTime = (int)r->endTime;
    e->lastEventTime = (int)r->lastEventTime;
    e->nextEventTime = (int)r->nextEventTime;
    COPY_RUN_(e->eventRemainTime, wire_, r, eventTimeLeft, cpuTime);
    e->numExecHosts = r->numToHosts;
    e->execHosts = r->toHosts;
    e->nIdx = r->nIdx;
    COPY_RUN_(e->loadSched, wire_, r, loadSched, loadStop);
    e->exitStatus = r->exitStatus;
    e->execUid = r->ver3Int;
    e->reserveTime = (int)r->reserveTime;
    e->jobPid = r->ver4Int;
    e->userName = r->userName;
    COPY_RUN_(e->execHome, wire_, r, execHome, execUsername);
    e->subcwd = r->jobBill->subcwd;

    struct submitReq *q = r->jobBill;
    e->submitTime = (int)q->subTime;
    e->submitWord = q->umask;
    e->cwd = q->cwd;
    e->submitText = q->subHomeDir;
    e->fromHost = q->fromHost;
    copySubmit<Current>(&e->submit, q, v, hdr->reserved0);
    if ((unifiedUnit == 0 || unifiedUnit == -1) && !since(REPLY_V_LIMITS_IN_BYTES)) {
        convertRLimit(e->submit.rLimits, 1);
        convertRLimit64(e->submit.rLimits64, 1);
    }

    e->runRusageTime = (int)r->fixedTime;
    e->runRusage.npids = npids;
    e->runRusage.pidInfo = pidInfo;
    e->runRusage.npgids = npgids;
    e->runRusage.pgid = pgid;
    e->runRusage.nthreads = nthreads;
    copyJUsage(&e->runRusage, &r->runRusage);
    if (e->runRusage.utime < 0)
        e->runRusage.utime = 0;
    if (e->runRusage.stime < 0)
        e->runRusage.stime = 0;
    npids = e->runRusage.npids;
    pidInfo = e->runRusage.pidInfo;
    npgids = e->runRusage.npgids;
    pgid = e->runRusage.pgid;
    nthreads = e->runRusage.nthreads;
    if (r->runRusage.pidInfo != NULL || r->runRusage.pgid != NULL) {
        free(r->runRusage.pidInfo);
        free(r->runRusage.pgid);
        r->runRusage.pidInfo = NULL;
        r->runRusage.pgid = NULL;
    }
    r->runRusage.npids = r->runRusage.npgids = 0;

    if (since(REPLY_V_IDLE) && !FieldRoad)
        takeForceRunMark(e, &r->ver13Text, kept);
    if (Current) {
        COPY_RUN_(e->jType, wire_, r, jType, ver13Text);
    } else {
        e->jType = r->jType;
        e->groupPath = r->parentGroup;
        e->groupName = r->groupName;
        // Copies of a fixed size are a few moves.
        if (FieldRoad || v >= REPLY_V_COUNTERS)
            memcpy(e->counter, r->counter, sizeof(int) * JOBINFO_NUM_COUNTERS);
        else
            memcpy(e->counter, r->counter, sizeof(int) * JOBINFO_NUM_OLD_COUNTERS);
        COPY_RUN_(e->value16, wire_, r, ver6Short, extMsg);
        // Fields an older master does not send hold no pointer into an
        // earlier record, which the next decode has released.
        e->clusterId = v >= REPLY_V_CLUSTER ? r->remoteClusterIdx : 0;
        e->detailReason = v >= REPLY_V_DETAIL ? r->detailReason : NULL;
        e->idleFactor = v >= REPLY_V_IDLE ? r->idleFactor : -1.0f;
        e->excptMask = v >= REPLY_V_IDLE ? r->excptMask : -1;
        e->additionalInfo = v >= REPLY_V_IDLE ? r->ver13Text : NULL;
    }
    e->execRusage = since(REPLY_V_EXECRUSAGE) ? r->execRusage : NULL;
    if (since(REPLY_V_TEXTS))
        e->extraTime = (int)r->ver15Time;

    // The names are the decoded record's list, valid as long as it is.
    bool names = since(REPLY_V_TEXTS) && r->ver15NumTexts > 0 && r->ver15Texts != NULL;
    e->idxNames = names ? r->ver15Texts : NULL;
    e->numIdxNames = names ? r->ver15NumTexts : 0;

    COPY_RUN_(e->resizeMinTasks, wire_, r, apsInt, ver21Int);
    e->resizeReqTime = (int)r->apsTime;
    e->hostChangeTime = (int)r->ver21Time;
    COPY_RUN_(e->startNumHosts, wire_, r, ver21NumHosts, ver30Hosts);
    if (condenseMayChange_(cond)) {
        condenseExecHosts(e->numExecHosts, e->execHosts, cond);
        condenseExecHosts(e->startNumHosts, e->startHosts, cond);
        condenseExecHosts(e->startNumAllocSlots, e->startAllocSlots, cond);
    }

    COPY_RUN_(e->apsValue, wire_, r, apsValue1, apsValue2);
    e->apsAdminFactor = r->apsValue3;
    e->numReserveItems = 0;
    e->reserveItems = NULL;
    if (since(REPLY_V_RESERVEITEMS)) {
        e->runTime = r->runTime;
        e->numReserveItems = r->numReserveItems;
        e->reserveItems = r->numReserveItems > 0 ? r->reserveItems : NULL;
    }
    e->chargeGroup = since(REPLY_V_CHARGE) ? r->chargeGroup : NULL;
    e->exitInfo = since(REPLY_V_EXITINFO) ? r->exitInfo : -1;
    if (Current) {
        e->numHRusage = r->numHRusage;
        COPY_RUN_(e->hRusage, wire_, r, hRusage, avgMem);
    } else {
        e->numHRusage = v >= REPLY_V_HRUSAGE ? r->numHRusage : 0;
        e->hRusage = v >= REPLY_V_HRUSAGE ? r->hRusage : NULL;
    }
    if (Current) {
        COPY_RUN_(e->gkinfo, wire_, r, gkinfo, ver26Int);
    } else {
        e->gkinfo = v >= REPLY_V_GKINFO ? r->gkinfo : NULL;
        e->outputDir = r->outputdir;
    }
    if (since(REPLY_V_FORWARD)) {
        if (!Current) {
            e->maxMem = r->maxMem;
            e->avgMem = r->avgMem;
            e->isInProvisioning = r->isInProvisioning;
            e->provisionWord = r->ver26Int;
        }
        e->fwdTime = (int)r->fwdtime;
        COPY_RUN_(e->srcCluster, wire_, r, srcCluster, dstJobId);
        if (!FieldRoad && (restoreResReq(appTab, &appMemo, q->app, &r->ver26Text1, kept) != 0 ||
                           restoreResReq(queueTab, &queueMemo, q->queue, &r->ver26Text2, kept) != 0))
            return -1;
    } else {
        e->srcCluster = e->dstCluster = NULL;
    }
    COPY_RUN_(e->appResReq, wire_, r, ver26Text1, effectiveResReq);

    e->submit.networkReq = NULL;
    if (since(REPLY_V_NETWORK)) {
        char *text = FieldRoad ? fieldNetworkReq : classicNetworkReq;
        text[0] = '\0';
        if (e->submit.options4 & SUB4_NETWORK)
            snprintf(text, NETWORK_REQ_LEN, "%s", getNetworkReqAsString(&q->network));
        e->submit.networkReq = text;
        COPY_RUN_(e->numNetworkAlloc, wire_, r, numNetworkAlloc, hostAffinity);
    } else {
        e->numNetworkAlloc = 0;
        e->networkAlloc = NULL;
        e->numAffinityAlloc = r->numHostAffinity;
        e->affinityAlloc = r->hostAffinity;
    }
    COPY_RUN_(e->hostFile, bill_, q, allocHostfilePath, allocHosts);
    e->estResults = r->estResults;
    const char *withName = zukParams[ZP_ZOR_INCLUDE_CLUSTERNAME].paramValue;
    e->clusterName = withName != NULL && strcasecmp(withName, "Y") == 0 ? r->ver29Text : NULL;
    e->numAllocSlots = r->nallocslot;
    e->allocSlots = r->allocslot;
    if (since(REPLY_V_SLOTS)) {
        COPY_RUN_(e->numStinFile, bill_, q, nStinFile, dataGrp);
    } else {
        e->numStinFile = 0;
        e->stinFile = NULL;
        e->dataGrp = NULL;
    }

    e->ext = r->extJobInfoEnt;
    bool gpu = replySendsBlock_(v, hdr->reserved0, HDR_FLAG_GPU);
    if (FieldRoad)
        ;   // the allocation data as sent, at every version
    else if (gpu && e->ext.gpuAlloc != NULL)
        mergeGpuData4Job(e->ext.gpuAlloc, 0);
    else
        e->ext.gpuAlloc = NULL;

    if (ownApsDetail != NULL) {
        free(ownApsDetail);
        ownApsDetail = NULL;
    }
    if (since(REPLY_V_PENDING)) {
        e->apsDetail = r->apsdetail;
    } else {
        if ((ownApsDetail = strdup("-")) == NULL)
            return -1;
        e->apsDetail = ownApsDetail;
    }
    e->pendIneligibleTime = r->pendIneligibleTime;
    e->pendState = r->pendState;
    e->totalPendingTime = r->totalPendingTime;
    if (FieldRoad)
        narrowToFieldRoad(e, r, v);
    return 0;
}

int convertJobInfoReply_(struct jobInfoEnt *e, struct jobInfoReply *r, ZORHeader *hdr, struct jobInfoHeadExt *cond,
                         bool fieldRoad, const xdrKeptMsg_ *kept)
{
    if (replySendsBlock_(hdr->version, hdr->reserved0, HDR_FLAG_SUBMIT_TAIL))
        return fieldRoad ? convertRecord_<true, true>(e, r, hdr, cond, kept)
                         : convertRecord_<false, true>(e, r, hdr, cond, kept);
    return fieldRoad ? convertRecord_<true, false>(e, r, hdr, cond, kept)
                     : convertRecord_<false, false>(e, r, hdr, cond, kept);
}

