// Single-exchange job questions to the master: the slot counters by job
// state and a job's stored script or environment, asked as a list of named
// text pairs and answered the same way, and the pending-reason summary of
// the jobs a classic request selects. Each call opens and closes its own
// connection in kvdSock.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.jobinfo.h"
#include "zuk.jobquery.h"
#include "zuk.route.h"
#include "zuk.xdrjobctl.h"
#include "zuk.util.h"

#define ZUK_OP_JOB_COUNTERS 161
#define ZUK_OP_JOB_SCRIPT 163
#define ZUK_OP_JOB_ENV 164
#define ZUK_OP_PEND_SUMMARY 226
#define ZUKE_NO_MATCH_KV 463

#define QUERY_PAIR_COUNT 17
#define SUMMARY_OPT_FREE 0x2380
#define SUMMARY_OPT_KEEP QOPT_EXCEPTION
#define SUMMARY_OPT_ALL 16

#define KEY_ERROR_MSG "Error Message"
#define KEY_SCRIPT_PREFIX "Content of Job Scipt"
#define KEY_ENV_PREFIX "Prefix of Env Key"

char *errorMsg = NULL;


// ---- Step timing -------------------------------------------------------------

// A step is logged when the process timing level is above the step's own.
static bool stepTimed(int level)
{
    return timinglevel > level && clockticks > 0;
}

static void startStep(int level, struct callClock_ *clock)
{
    if (stepTimed(level))
        callClockRead_(clock);
}

static void endStep(int level, const char *name, const struct callClock_ *clock)
{
    if (stepTimed(level))
        logCallTime_(level, name, clock);
}

// Encodes header, authentication block and body into a new buffer of size
// bytes; the encoded length, or -1 with batch error 61 (buffer released).
static int encodeTimed(char *buffer, int size, void *body, ZORHeader *hdr, zoXdrFunc codec, zorAuth *auth)
{
    struct callClock_ clock;
    startStep(1, &clock);
    XDR xdrs;
    xdrmem_create(&xdrs, buffer, (u_int)size, XDR_ENCODE);
    bool_t ok = xdr_encodeMsg(&xdrs, body, hdr, codec, 0, auth);
    int len = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    endStep(1, "xdr_encodeMsg", &clock);
    if (!ok) {
        zukerrno = ZUKE_XDR;
        return -1;
    }
    return len;
}

// Sends the request and keeps the connection in kvdSock for the caller. A
// connection an earlier query left open goes first, so none is lost.
static int exchangeTimed(const char *cluster, char *request, int len, char **reply, ZORHeader *hdr)
{
    struct callClock_ clock;
    startStep(0, &clock);
    closeKvdSock();
    int cc = callmaster(cluster, request, len, reply, hdr, &kvdSock, 0, NULL);
    endStep(0, "callmaster", &clock);
    return cc;
}

// ---- The key/value exchange ----------------------------------------------------

static bool pairsNonInteractive(const PKVPs *pairs)
{
    for (int i = 0; pairs->param != NULL && i < pairs->num; i++) {
        if (pairs->param[i].key == NULL || strcmp(pairs->param[i].key, "options") != 0)
            continue;
        int options = 0;
        return pairs->param[i].value != NULL && sscanf(pairs->param[i].value, "%d", &options) == 1 &&
               (options & QOPT_NON_INTERACTIVE) != 0;
    }
    return false;
}

static bool_t pairsBody(XDR *xdrs, void *list, ZORHeader *hdr)
{
    return xdr_PKVPs(xdrs, (PKVPs *)list, hdr);
}

int zuk_queryjobinfo2(PKVPs *pairs, const char *cluster, int opCode)
{
    static const char fname[] = "zuk_queryjobinfo2";
    if (pairs == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    zorAuth auth;
    if (authWithoutTrivak_(&auth) == -1)
        return -1;
    if (pairsNonInteractive(pairs))
        setAuthNonInteractBit(&auth);

    int size = xdrsize_PKVPs(pairs) + getZorHeaderLen() + xdr_zorAuthSize(&auth);
    char *request = (char *)calloc(1, (size_t)size);
    if (request == NULL) {
        zo_syslog(LOG_ERR, failedSysMsg_, fname, "malloc");
        return -1;
    }
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = (int16_t)opCode;
    int len = encodeTimed(request, size, pairs, &hdr, pairsBody, &auth);
    if (len < 0) {
        free(request);
        return -1;
    }
    free_PKVPs(pairs);

    char *reply = NULL;
    int cc = exchangeTimed(cluster, request, len, &reply, &hdr);
    if (cc == -1) {
        free(request);
        return -1;
    }
    zukerrno = (int16_t)hdr.opcode;
    if (zukerrno == ZUKE_NO_ERROR || zukerrno == ZUKE_NO_MATCH_KV) {
        XDR xdrs;
        xdrmem_create(&xdrs, reply, (u_int)(cc > 0 ? cc : 0), XDR_DECODE);
        bool_t ok = xdr_PKVPs(&xdrs, pairs, &hdr);
        xdr_destroy(&xdrs);
        if (!ok) {
            free_PKVPs(pairs);
            zukerrno = ZUKE_XDR;
            free(reply);
            free(request);
            return -1;
        }
    }
    free(reply);
    free(request);
    return 1;
}

// ---- Filter to pairs -------------------------------------------------------------

static void setPair(struct param_entry *e, const char *key, const char *value, bool *ok)
{
    e->key = strdup(key);
    e->value = value != NULL ? strdup(value) : NULL;
    if (e->key == NULL || (value != NULL && e->value == NULL))
        *ok = false;
}

int queryInfo2PKVPs(PKVPs *pairs, struct queryInfo *info)
{
    if (pairs == NULL || info == NULL || pairs->param == NULL || pairs->num < QUERY_PAIR_COUNT)
        return -1;
    char *jobs = converJobIdlist2string(info->jobListNum, info->jobList);
    char *clusters = info->sourceClusterName != NULL
                         ? converSrcClusters2string(info->jobListNum, info->sourceClusterName)
                         : NULL;
    std::string listNum = std::to_string(info->jobListNum), options = std::to_string(info->options),
                options2 = std::to_string(info->options2);
    const struct {
        const char *key;
        const char *value;
    } rows[QUERY_PAIR_COUNT] = {
        {"jobListNum", listNum.c_str()},
        {"jobList", jobs},
        {"options", options.c_str()},
        {"userName", info->userName},
        {"jobName", info->jobName},
        {"queueName", info->queueName},
        {"hostName", info->hostName},
        {"appName", info->appName},
        {"jobGroupName", info->jobGroupName},
        {"projectName", info->projectName},
        {"licenseProjectName", info->licenseProjectName},
        {"serviceClassName", info->serviceClassName},
        {"jobDescription", info->jobDescription},
        {"sourceClusterName", clusters != NULL ? clusters : ""},
        {"options2", options2.c_str()},
        {"rusageParam", info->rusageParam},
        {"rsvId", info->rsvId},
    };
    bool ok = true;
    for (int i = 0; i < QUERY_PAIR_COUNT; i++)
        setPair(&pairs->param[i], rows[i].key, rows[i].value, &ok);
    free(jobs);
    free(clusters);
    time_t now = time(NULL);
    char stamp[64];
    free(pairs->name);
    pairs->name = strdup(ctime_r(&now, stamp) != NULL ? stamp : "");
    return ok && pairs->name != NULL ? 0 : -1;
}

int collect_queryInfo_info(PKVPs *pairs, int count, struct queryInfo *info)
{
    if (pairs == NULL || count < QUERY_PAIR_COUNT)
        return -1;
    pairs->num = count;
    pairs->name = NULL;
    if ((pairs->param = (struct param_entry *)calloc((size_t)count, sizeof *pairs->param)) == NULL) {
        pairs->num = 0;
        return -1;
    }
    if (queryInfo2PKVPs(pairs, info) != 0) {
        free_PKVPs(pairs);
        return -1;
    }
    return 0;
}

// Asks one key/value question about the filter: the pairs carry the
// processed user and host texts in place of the caller's for the time of
// the conversion. 1 with the reply in pairs, -1 with the batch error set;
// the connection is closed either way.
static int askFilter(struct queryInfo *info, int opCode, PKVPs *pairs)
{
    memset(pairs, 0, sizeof *pairs);
    if ((zukerrno = checkQueryInfo(info)) != 0)
        return -1;
    char *cluster = NULL;
    char *user = creatPorcessedUserName(info->userName);
    char *hosts = creatPorcessedHostName(info->hostName, &cluster, info->options);
    char *callerUser = info->userName, *callerHosts = info->hostName;
    info->userName = user;
    info->hostName = hosts;
    int collected = collect_queryInfo_info(pairs, QUERY_PAIR_COUNT, info);
    info->userName = callerUser;
    info->hostName = callerHosts;
    free(user);
    free(hosts);
    int rc = -1;
    if (collected != 0)
        zukerrno = ZUKE_NO_MEM;
    else
        rc = zuk_queryjobinfo2(pairs, cluster, opCode);
    if (rc == -1)
        free_PKVPs(pairs);
    closeKvdSock();
    free(cluster);
    return rc;
}

static void keepErrorMsg(const char *value)
{
    free(errorMsg);
    errorMsg = value != NULL ? strdup(value) : NULL;
}

static bool entryKeyIs(const struct param_entry *e, const char *key)
{
    return e->key != NULL && strcmp(e->key, key) == 0;
}

static bool keyStarts(const struct param_entry *e, const char *prefix)
{
    return e->key != NULL && strncmp(e->key, prefix, strlen(prefix)) == 0;
}

// ---- Counters ----------------------------------------------------------------------

static const struct {
    const char *key;
    size_t offset;
} counterKeys[] = {
    {"Slots of run jobs", offsetof(struct jobQueryCounters, runSlots)},
    {"Slots of SSUSP jobs", offsetof(struct jobQueryCounters, ssuspSlots)},
    {"Slots of USUSP jobs", offsetof(struct jobQueryCounters, ususpSlots)},
    {"Slots of UNKNOWN jobs", offsetof(struct jobQueryCounters, unknownSlots)},
    {"Slots of PEND jobs", offsetof(struct jobQueryCounters, pendSlots)},
    {"Slots of FWDPEND jobs", offsetof(struct jobQueryCounters, fwdPendSlots)},
    {"Slots of PROV jobs", offsetof(struct jobQueryCounters, provSlots)},
    {"Slots of PSUSP jobs", offsetof(struct jobQueryCounters, psuspSlots)},
};

void ConvertPKVPs2jobQueryCounters(PKVPs *reply, struct jobQueryCounters *counters)
{
    if (counters == NULL)
        return;
    memset(counters, 0, sizeof *counters);
    for (int i = 0; reply != NULL && reply->param != NULL && i < reply->num; i++) {
        const struct param_entry *e = &reply->param[i];
        if (entryKeyIs(e, KEY_ERROR_MSG)) {
            keepErrorMsg(e->value);
            continue;
        }
        for (const auto &k : counterKeys)
            if (entryKeyIs(e, k.key))
                *(int *)((char *)counters + k.offset) = e->value != NULL ? atoi(e->value) : 0;
    }
}

void modifyJobstatusCount(struct jobQueryCounters *counters, int options, struct queryInfo *info)
{
    if (counters == NULL || (info != NULL && info->jobListNum >= 1))
        return;
    bool pend = options & QOPT_PEND, susp = options & QOPT_SUSP, run = options & QOPT_RUN;
    if (pend) {
        if (!susp)
            counters->ssuspSlots = counters->ususpSlots = -1;
        if (!run)
            counters->runSlots = -1;
    }
    if (run && !susp)
        counters->ssuspSlots = counters->ususpSlots = -1;
    if (susp) {
        if (!run)
            counters->runSlots = -1;
        if (!run && !pend)
            counters->unknownSlots = counters->pendSlots = counters->fwdPendSlots = -1;
    }
}

struct jobQueryCounters *zuk_queryjobcounters(struct queryInfo *info)
{
    zukerrno = ZUKE_NO_ERROR;
    struct jobQueryCounters *counters = (struct jobQueryCounters *)calloc(1, sizeof *counters);
    if (counters == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    PKVPs pairs;
    if (askFilter(info, ZUK_OP_JOB_COUNTERS, &pairs) == -1) {
        free(counters);
        return NULL;
    }
    ConvertPKVPs2jobQueryCounters(&pairs, counters);
    modifyJobstatusCount(counters, info->options, info);
    free_PKVPs(&pairs);
    return counters;
}

// ---- Job file ---------------------------------------------------------------------

void ConvertPKVPs2jobQueryJobFile(PKVPs *reply, struct jobQueryJobFile *file)
{
    if (reply == NULL || file == NULL || reply->param == NULL)
        return;
    if (reply->num == 1) {
        const struct param_entry *e = &reply->param[0];
        if (keyStarts(e, KEY_SCRIPT_PREFIX)) {
            file->numEnvs = 0;
            free(file->jobScript);
            file->jobScript = e->value != NULL ? strdup(e->value) : NULL;
        } else if (entryKeyIs(e, KEY_ERROR_MSG)) {
            keepErrorMsg(e->value);
        }
        return;
    }
    if (reply->num < 1 || (file->envs = (char **)calloc((size_t)reply->num, sizeof(char *))) == NULL)
        return;
    file->numEnvs = reply->num;
    for (int i = 0; i < reply->num; i++) {
        const struct param_entry *e = &reply->param[i];
        if (keyStarts(e, KEY_ENV_PREFIX))
            file->envs[i] = e->value != NULL ? strdup(e->value) : NULL;
        else if (entryKeyIs(e, KEY_ERROR_MSG))
            keepErrorMsg(e->value);
    }
}

void free_jobQueryJobFile(struct jobQueryJobFile *file)
{
    if (file == NULL)
        return;
    for (int i = 0; file->envs != NULL && i < file->numEnvs; i++)
        free(file->envs[i]);
    free(file->envs);
    free(file->jobScript);
    file->envs = NULL;
    file->jobScript = NULL;
    file->numEnvs = 0;
}

struct jobQueryJobFile *zuk_queryjob_jobfile(struct queryInfo *info)
{
    zukerrno = ZUKE_NO_ERROR;
    struct jobQueryJobFile *file = (struct jobQueryJobFile *)calloc(1, sizeof *file);
    if (file == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    int opCode = 0;
    if (info != NULL && (info->options2 & JOBFILE_OPT2_SCRIPT))
        opCode = ZUK_OP_JOB_SCRIPT;
    else if (info != NULL && (info->options2 & JOBFILE_OPT2_ENV))
        opCode = ZUK_OP_JOB_ENV;
    // Without either question there is nothing to ask the master.
    if (opCode == 0) {
        zukerrno = ZUKE_BAD_ARG;
        return file;
    }
    PKVPs pairs;
    if (askFilter(info, opCode, &pairs) == -1)
        return file;
    ConvertPKVPs2jobQueryJobFile(&pairs, file);
    free_PKVPs(&pairs);
    return file;
}

// ---- Pending-reason summary -----------------------------------------------------

static struct jobPendingSummary jpslist;
static bool jpsDecoded = false;
static struct jobReqBuffers_ summaryReq;

static void releaseSummaryLists(struct jobPendingSummary *s)
{
    struct {
        int *count;
        struct jobPendingSummaryElem **list;
    } lists[] = {
        {&s->nMainreasons, &s->mainreasons},
        {&s->nHostreasons, &s->hostreasons},
        {&s->nCandidaterns, &s->candidaterns},
        {&s->nNoncandidaterns, &s->noncandidaterns},
    };
    for (auto &l : lists) {
        for (int i = 0; *l.list != NULL && i < *l.count; i++)
            free((*l.list)[i].reasonmsg);
        free(*l.list);
        *l.list = NULL;
        *l.count = 0;
    }
}

void free_jobPendingSummary(struct jobPendingSummary *summary)
{
    if (summary == NULL)
        return;
    releaseSummaryLists(summary);
    free(summary);
}

static struct jobPendingSummary *failSummary(char *request, char *reply)
{
    free(request);
    free(reply);
    closeKvdSock();
    return NULL;
}

struct jobPendingSummary *zuk_jobpendingsummary(struct jobInfoReq *caller)
{
    struct jobInfoReq empty;
    memset(&empty, 0, sizeof empty);
    const struct jobInfoReq *in = caller != NULL ? caller : &empty;

    resetJobQueryCaches_();
    zorAuth auth;
    if (authWithoutTrivak_(&auth) == -1)
        return NULL;
    if (in->options & QOPT_NON_INTERACTIVE)
        setAuthNonInteractBit(&auth);
    if (!allocJobReqBuffers_(&summaryReq)) {
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    int options = in->options;
    std::string destination;
    bool drop = false;
    if (fillJobReqTexts_(in, &summaryReq, &options, &destination, &drop) != 0) {
        if (drop)
            closeKvdSock();
        return NULL;
    }
    struct jobInfoReq &req = summaryReq.req;
    // Unlike the classic opening, the non-interactive bit counts as a
    // selection here and is not added back.
    int tested = options & ~SUMMARY_OPT_KEEP;
    req.options = ((tested & ~SUMMARY_OPT_FREE) == 0 ? SUMMARY_OPT_ALL : tested) | (options & SUMMARY_OPT_KEEP);
    req.options2 = in->options2;
    req.reasonLevel = in->reasonLevel;

    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = ZUK_OP_PEND_SUMMARY;
    int size = xdr_zorAuthSize(&auth) + xdrJobInfoReqSize(&req) + getZorHeaderLen();
    char *request = (char *)calloc(1, (size_t)size);
    if (request == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        return failSummary(NULL, NULL);
    }
    int len = encodeTimed(request, size, &req, &hdr, (zoXdrFunc)xdr_jobInfoReq, &auth);
    freeSubmitExt(&req.submitExt);
    if (len < 0)
        return failSummary(request, NULL);

    char *reply = NULL;
    int cc = exchangeTimed(destination.empty() ? NULL : destination.c_str(), request, len, &reply, &hdr);
    if (cc == -1)
        return failSummary(request, reply);
    zukerrno = (int16_t)hdr.opcode;
    if (zukerrno != ZUKE_NO_ERROR && zukerrno != ZUKE_NO_MATCH_KV)
        return failSummary(request, reply);

    if (jpsDecoded)
        xdrfree_complex(&jpslist, __structinfo_jobPendingSummary);
    memset(&jpslist, 0, sizeof jpslist);
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)(cc > 0 ? cc : 0), XDR_DECODE);
    bool_t ok = xdr_jobPendingSummary(&xdrs, &jpslist, &hdr);
    xdr_destroy(&xdrs);
    jpsDecoded = true;
    if (!ok) {
        xdrfree_complex(&jpslist, __structinfo_jobPendingSummary);
        memset(&jpslist, 0, sizeof jpslist);
        zukerrno = ZUKE_XDR;
        return failSummary(request, reply);
    }
    free(request);
    free(reply);
    closeKvdSock();
    return &jpslist;
}
