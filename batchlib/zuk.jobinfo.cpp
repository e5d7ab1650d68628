// The classic job query: the opening sends one job-information request
// (operation 2), decodes the reply head and keeps the connection in
// kvdSock; each read turns the next streamed packet into the static job
// record, restoring from per-query caches the reason lists and requirement
// texts that the master sends once; the close drops the connection.
#include "zuk.jobinfo.h"

#include <ctype.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "lib.channel.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.table.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.jobhead.h"
#include "zuk.reasoncache.h"
#include "zuk.route.h"
#include "zuk.xdrjob.h"
#include "lib.misc.h"
#include "zuk.jobquery.h"
#include "zuk.util.h"

#define ZUK_OP_JOB_INFO 2

// Option bits of the request.
#define JOBINFO_OPT_SEL_MASK_FREE (QOPT_ARRAY | QOPT_LONG_PEND | QOPT_BRIEF | 0x2000 | QOPT_EXCEPTION | QOPT_NON_INTERACTIVE)
#define JOBINFO_OPT_ALL_SELECT 16
#define JOBINFO_OPT_KEEP (QOPT_EXCEPTION | QOPT_NON_INTERACTIVE)
#define JOBINFO_REPLY_3THOST 0x1

#define HDR_FLAG_GPU 0x4
#define HDR_FLAG_SUBMIT_TAIL 0x8
#define JOBINFO_NUM_OLD_COUNTERS 8

#define FORCE_RUN_MARK "RUSKELJOB["
#define NETWORK_REQ_LEN 512
#define OFFICIAL_HOST_BUF 1025
#define CACHE_SLOTS 1000
#define HOST_NAME_MAX_LEN 255

// Fixed request buffers: sizes and the limits that refuse a text.
enum {
    REQ_USER_LEN = 512,
    REQ_JOBNAME_LEN = 512,
    REQ_QUEUE_LEN = 60,
    REQ_HOST_LEN = 256,
    REQ_APP_LEN = 60,
    REQ_LONG_LEN = 4096,
    REQ_CLUSTER_LEN = 40,
    REQ_RSV_LEN = 40,
};

int kvdSock = -1;
int g_kvd_support_3Thost = 0;
hTab *condHMemberTab = NULL;
int isCondHost = 0;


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
// The groups of the member table's "all" and "allremote" entries, looked
// up once per table.
static struct {
    bool known;
    const char *all, *allRemote;
} condWildcards;

// An empty member table names no group for any host, the wildcards
// included, so condensing leaves every list as it is.
static bool condenseMayChange_(const struct jobInfoHeadExt *cond)
{
    if (cond == NULL || cond->hostGroupInfo == NULL)
        return false;
    return !(isCondHost && condHMemberTab != NULL && condHMemberTab->numEnts == 0);
}
// The classic road's reasons by job id, each distinct list and block held
// once; made by the first opening and kept for the process.
static struct classicReasons {
    struct jobIdMap_ listOf, blockOf;
    struct reasonLists_ lists;
    struct reasonBlocks_ blocks;
} *reasonCache;

static struct jobReqBuffers_ classicReq;
static struct jobInfoReq &jobReq = classicReq.req;

// The header of the last packet read: its reserved word counts the records
// still to come.
static ZORHeader readHdr;

static struct jobInfoHead plainHead;
static struct jobInfoHeadExt headExt;
static bool headIsExt = false;
static bool headDecoded = false;

void closeKvdSock(void)
{
    if (kvdSock >= 0)
        closeSession(kvdSock);
    kvdSock = -1;
}

// ---- Query state --------------------------------------------------------------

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

static void releaseHead(void)
{
    if (!headDecoded)
        return;
    if (headIsExt) {
        ZORHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        hdr.version = ZOR_HEADER_VERSION;
        xdr_zorfree((zoXdrFunc)xdr_jobInfoHeadExt, &headExt, &hdr);
    } else {
        ZORHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        xdr_zorfree((zoXdrFunc)xdr_jobInfoHead, &plainHead, &hdr);
    }
    memset(&headExt, 0, sizeof headExt);
    headDecoded = false;
}

void resetJobQueryCaches_(void)
{
    resetTab(&appTab, HTAB_FREE_DATA, 0);
    resetTab(&queueTab, HTAB_FREE_DATA, 0);
    resetTab(&pendReasonInfoRferTab, freeReasonInfoData, 0);
    curSizeForReasonMsg = 0;
    emptyHeadMsgTabs();
    freeStrRefTab();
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
            h_initTab_(*tab, CACHE_SLOTS);
    appMemo.used = queueMemo.used = 0;
}

static void resetQueryState(void)
{
    resetJobQueryCaches_();
    releaseHead();
}

void openJobQueryState_(int numJobs)
{
    resetQueryState();
    resetTab(&pendReasonInfoRferTab, freeReasonInfoData,
             numJobs < 1 ? 1 : numJobs < CACHE_SLOTS ? numJobs : CACHE_SLOTS);
}

bool allocJobReqBuffers_(struct jobReqBuffers_ *b)
{
    if (b->ready)
        return true;
    struct jobInfoReq &jobReq = b->req;
    struct {
        char **field;
        int size;
    } bufs[] = {
        {&jobReq.userName, REQ_USER_LEN},       {&jobReq.jobName, REQ_JOBNAME_LEN},
        {&jobReq.queueName, REQ_QUEUE_LEN},     {&jobReq.hostName, REQ_HOST_LEN},
        {&jobReq.appName, REQ_APP_LEN},         {&jobReq.jobDescription, REQ_LONG_LEN},
        {&jobReq.jobGroupName, REQ_LONG_LEN},   {&jobReq.projectName, REQ_LONG_LEN},
        {&jobReq.licenseProjectName, REQ_LONG_LEN}, {&jobReq.serviceClassName, REQ_LONG_LEN},
        {&jobReq.sourceClusterName, REQ_CLUSTER_LEN}, {&jobReq.rsvId, REQ_RSV_LEN},
    };
    bool ok = true;
    for (auto &b : bufs)
        ok = ok && (*b.field = (char *)calloc(1, (size_t)b.size)) != NULL;
    if (!ok) {
        for (auto &b : bufs) {
            free(*b.field);
            *b.field = NULL;
        }
        return false;
    }
    b->hostLen = REQ_HOST_LEN;
    b->ready = true;
    return true;
}

// Copies text into a fixed request buffer; a NULL text is sent empty.
// Refuses with the error a text of limit characters or more.
static bool copyLimited(char *to, const char *text, size_t limit, int error)
{
    if (text == NULL) {
        to[0] = '\0';
        return true;
    }
    size_t len = strlen(text);
    if (len >= limit) {
        zukerrno = error;
        return false;
    }
    memcpy(to, text, len + 1);
    return true;
}

// ---- Host handling ----------------------------------------------------------

// Blanks separate words, except inside square brackets.
static std::vector<std::string> splitHostWords(const char *text)
{
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == '[')
            depth++;
        else if (*p == ']' && depth > 0)
            depth--;
        if (isspace((unsigned char)*p) && depth == 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

int processHostname(const char *host, int *options, char **cluster, char **hostList)
{
    if (host == NULL || cluster == NULL || hostList == NULL || *cluster != NULL || *hostList != NULL)
        return 0;
    char **names = NULL;
    int count = 0;
    for (const std::string &w : splitHostWords(host)) {
        int code = 0;
        if (expandCondensedHosts_r(w.c_str(), &count, _zuk_maxAskedHosts, &code, &names) != 0) {
            freeStrings_(names, count);
            return -1;
        }
    }
    for (int i = 0; i < count; i++) {
        if (zo_isclustername(names[i]) == 1) {
            *cluster = strdup(names[i]);
            *hostList = strdup("");
            freeStrings_(names, count);
            if (*cluster == NULL || *hostList == NULL) {
                free(*cluster);
                free(*hostList);
                *cluster = *hostList = NULL;
                zukerrno = ZUKE_SYS_CALL;
                return -1;
            }
            return 0;
        }
    }
    if (options != NULL)
        *options &= ~QOPT_S;
    std::string list;
    for (int i = 0; i < count; i++) {
        std::string name = names[i];
        bool resolved = false;
        if (name.find('@') == std::string::npos) {
            char official[OFFICIAL_HOST_BUF];
            if (ns_getHostNameByName_(names[i], official, sizeof official) != NULL) {
                char *one = official;
                if (zo_gethostinfo("-", NULL, &one, 1, 32) != NULL) {
                    name = official;
                    resolved = true;
                }
            }
        }
        if (!resolved && name.size() >= HOST_NAME_MAX_LEN) {
            freeStrings_(names, count);
            zukerrno = ZUKE_BAD_HOST;
            return -1;
        }
        list += name + " ";
    }
    freeStrings_(names, count);
    if ((*hostList = strdup(list.c_str())) == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}

// ---- Request ------------------------------------------------------------------

int isJobIdInSubmit_Ext(struct submit_ext *ext)
{
    return get_pairFromSubmit_ext(ext, SUBMIT_EXT_JOBIDS) != NULL ? 1 : 0;
}

static int textSize(const char *s)
{
    return s == NULL ? 4 : (int)((strlen(s) + 1) & ~3u) + 4;
}

int xdrJobInfoReqSize(const struct jobInfoReq *req)
{
    int size = 1100 + textSize(req->userName) + 4 + textSize(req->jobName) + 4 + textSize(req->queueName) + 4 +
               textSize(req->hostName) + 4 + textSize(req->appName) + 8 + textSize(req->jobDescription) + 4 +
               xdrsize_submit_ext(req->submitExt) + 4 + textSize(req->jobGroupName) + 8 +
               textSize(req->projectName) + 8 + textSize(req->licenseProjectName) + 8 +
               textSize(req->serviceClassName) + 8;
    if (req->submitExt != NULL) {
        size += 4;
        for (int i = 0; i < req->submitExt->count; i++)
            size += textSize(req->submitExt->values[i]) + 12;
    }
    return size;
}

void initHMemberTab(struct jobInfoHeadExt *head)
{
    if (head == NULL || head->hostGroupInfo == NULL)
        return;
    if (condHMemberTab == NULL && (condHMemberTab = (hTab *)calloc(1, sizeof(hTab))) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return;
    }
    h_freeTab_(condHMemberTab, HTAB_FREE_DATA);
    condWildcards.known = false;
    h_initTab_(condHMemberTab, CACHE_SLOTS);
    isCondHost = 1;
    struct groupInfoReply *groups = head->hostGroupInfo;
    for (int g = 0; groups->groups != NULL && g < groups->numGroups; g++) {
        struct groupInfoEnt *grp = &groups->groups[g];
        if ((grp->options & 0x2) == 0 || grp->memberList == NULL || strcmp(grp->memberList, "-") == 0)
            continue;
        for (const std::string &member : splitHostWords(grp->memberList)) {
            int isNew = 0;
            hEnt *ent = h_addEnt_(condHMemberTab, member.c_str(), &isNew);
            if (ent == NULL) {
                zukerrno = ZUKE_NO_MEM;
                return;
            }
            if (isNew && (ent->data = strdup(grp->group != NULL ? grp->group : "")) == NULL) {
                h_rmEnt_(condHMemberTab, ent);
                zukerrno = ZUKE_NO_MEM;
                return;
            }
        }
    }
}

// Copies the caller's texts into the request's fixed buffers, refusing a
// text over its limit, and resolves the host words: a word naming a cluster
// empties the host list and gives that cluster in destination. -1 with the
// batch error set; drop then says whether a kept connection is to go.
int fillJobReqTexts_(const struct jobInfoReq *in, struct jobReqBuffers_ *b, int *options, std::string *destination,
                     bool *drop)
{
    struct jobInfoReq &jobReq = b->req;
    *drop = false;
    freeSubmitExt(&jobReq.submitExt);
    jobReq.submitExt = copySubmitExt(in->submitExt);
    if (isJobIdInSubmit_Ext(jobReq.submitExt)) {
        for (char *t : {jobReq.projectName, jobReq.jobGroupName, jobReq.serviceClassName, jobReq.licenseProjectName})
            t[0] = '\0';
    } else if (!copyLimited(jobReq.projectName, in->projectName, REQ_LONG_LEN - 1, ZUKE_BAD_ARG) ||
               !copyLimited(jobReq.jobGroupName, in->jobGroupName, REQ_LONG_LEN - 1, ZUKE_BAD_ARG) ||
               !copyLimited(jobReq.serviceClassName, in->serviceClassName, REQ_LONG_LEN - 1, ZUKE_BAD_ARG) ||
               !copyLimited(jobReq.licenseProjectName, in->licenseProjectName, REQ_LONG_LEN - 1, ZUKE_BAD_ARG)) {
        return -1;
    }
    if (!copyLimited(jobReq.jobDescription, in->jobDescription, REQ_LONG_LEN - 1, ZUKE_BAD_DESCRIPTION) ||
        !copyLimited(jobReq.rsvId, in->rsvId, REQ_RSV_LEN, ZUKE_BAD_RSV_NAME) ||
        !copyLimited(jobReq.appName, in->appName, REQ_APP_LEN, ZUKE_BAD_APP) ||
        !copyLimited(jobReq.queueName, in->queueName, REQ_QUEUE_LEN - 1, ZUKE_BAD_QUEUE))
        return -1;

    char *cluster = NULL;
    jobReq.hostName[0] = '\0';
    if (in->hostName != NULL) {
        char *list = NULL;
        if (processHostname(in->hostName, options, &cluster, &list) != 0) {
            *drop = zukerrno == ZUKE_BAD_HOST || zukerrno == ZUKE_SYS_CALL;
            return -1;
        }
        int need = (int)strlen(list) + 1;
        if (need > b->hostLen) {
            char *grown = (char *)realloc(jobReq.hostName, (size_t)need);
            if (grown == NULL) {
                free(list);
                free(cluster);
                zukerrno = ZUKE_SYS_CALL;
                *drop = true;
                return -1;
            }
            jobReq.hostName = grown;
            b->hostLen = need;
        }
        memcpy(jobReq.hostName, list, (size_t)need);
        free(list);
    }
    // Everything that fails from here on also drops a kept connection.
    *drop = true;
    *destination = cluster != NULL ? cluster : "";
    free(cluster);

    if (in->jobName != NULL && strlen(in->jobName) >= REQ_JOBNAME_LEN - 1) {
        zukerrno = ZUKE_BAD_JOB_NAME;
        return -1;
    }
    copyLimited(jobReq.jobName, in->jobName, REQ_JOBNAME_LEN, ZUKE_BAD_JOB_NAME);
    if (in->userName != NULL) {
        if (strlen(in->userName) > REQ_USER_LEN - 1) {
            zukerrno = ZUKE_BAD_USER;
            return -1;
        }
        strcpy(jobReq.userName, in->userName);
    } else if (getZORUser_(jobReq.userName, REQ_USER_LEN) != 0) {
        return -1;
    }
    if (in->jobId < 0) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    jobReq.jobId = in->jobId;
    if (!copyLimited(jobReq.sourceClusterName, in->sourceClusterName, REQ_CLUSTER_LEN, ZUKE_UNKNOWN_CLUSTER))
        return -1;
    return 0;
}

static struct jobInfoHeadExt *failOpen(char *request, char *reply)
{
    free(request);
    free(reply);
    closeKvdSock();
    return NULL;
}

struct jobInfoHeadExt *zuk_openjobinfo_req(struct jobInfoReq *caller)
{
    struct jobInfoReq empty;
    memset(&empty, 0, sizeof empty);
    const struct jobInfoReq *in = caller != NULL ? caller : &empty;

    resetQueryState();
    int options = in->options;
    int options2 = in->options2 | QOPT2_OPENING;

    zorAuth auth;
    if (authWithoutTrivak_(&auth) == -1)
        return NULL;
    if (options & QOPT_NON_INTERACTIVE)
        setAuthNonInteractBit(&auth);
    if (options & QOPT_A)
        options |= QOPT_ALL;
    if (!allocJobReqBuffers_(&classicReq)) {
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }

    std::string destination;
    bool drop = false;
    if (fillJobReqTexts_(in, &classicReq, &options, &destination, &drop) != 0) {
        if (drop)
            closeKvdSock();
        return NULL;
    }
    jobReq.options = (options & ~JOBINFO_OPT_SEL_MASK_FREE) == 0 ? JOBINFO_OPT_ALL_SELECT : options;
    jobReq.options |= options & JOBINFO_OPT_KEEP;
    jobReq.options2 = options2;
    jobReq.reasonLevel = in->reasonLevel;

    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = ZUK_OP_JOB_INFO;
    int size = xdr_zorAuthSize(&auth) + xdrJobInfoReqSize(&jobReq) + getZorHeaderLen();
    char *request = (char *)calloc(1, (size_t)size);
    if (request == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        return failOpen(NULL, NULL);
    }
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)size, XDR_ENCODE);
    bool_t encoded = xdr_encodeMsg(&xdrs, &jobReq, &hdr, (zoXdrFunc)xdr_jobInfoReq, 0, &auth);
    int len = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!encoded) {
        zukerrno = ZUKE_XDR;
        return failOpen(request, NULL);
    }

    kvdSock = -1;
    char *reply = NULL;
    int cc = callmaster(destination.empty() ? NULL : destination.c_str(), request, len, &reply, &hdr, &kvdSock, 0,
                        NULL);
    if (cc == -1)
        return failOpen(request, reply);
    if (hdr.reserved1 & JOBINFO_REPLY_3THOST)
        g_kvd_support_3Thost = 1;
    zukerrno = hdr.opcode;
    if (zukerrno != ZUKE_NO_ERROR)
        return failOpen(request, reply);

    xdrmem_create(&xdrs, reply, (u_int)(cc > 0 ? cc : 0), XDR_DECODE);
    bool_t decoded;
    headIsExt = (jobReq.options & JOBINFO_OPT_HOST_GROUPS) != 0;
    memset(&headExt, 0, sizeof headExt);
    if (headIsExt) {
        decoded = xdr_jobInfoHeadExt(&xdrs, &headExt, &hdr);
    } else {
        memset(&plainHead, 0, sizeof plainHead);
        decoded = xdr_jobInfoHead(&xdrs, &plainHead, &hdr);
        headExt.jobInfoHead = &plainHead;
    }
    xdr_destroy(&xdrs);
    headDecoded = true;
    if (!decoded) {
        zukerrno = ZUKE_XDR;
        return failOpen(request, reply);
    }
    if (headIsExt)
        initHMemberTab(&headExt);

    struct jobInfoHead *head = headExt.jobInfoHead;
    // The table grows with what it holds; sized for every job it would cost
    // a slot per job even when no job brings structured reasons.
    resetTab(&pendReasonInfoRferTab, freeReasonInfoData,
             head->numJobs < 1 ? 1 : head->numJobs < CACHE_SLOTS ? head->numJobs : CACHE_SLOTS);
    if ((head->numStrRefTable > 0 && head->strRefTable != NULL && buildStrRefTab(head) != 0) ||
        (head->numReasonMsgConf > 0 && head->reasonMsgConf != NULL && buildReasonMsgTab(head) != 0) ||
        (head->numRsrcMsgConf > 0 && head->rsrcMsgConf != NULL && buildRscReasonMsgTab(head) != 0))
        return failOpen(request, reply);
    readHdr.reserved1 = (uint32_t)(head->numJobs > 0 ? head->numJobs : 0);
    free(request);
    free(reply);
    return &headExt;
}

struct jobInfoHeadExt *zuk_openjobinfo_a_p_ext(int64_t jobId, const char *jobName, const char *userName,
                                               const char *queue, const char *host, int options, int reasonLevel)
{
    struct jobInfoReq req;
    memset(&req, 0, sizeof req);
    req.jobId = jobId;
    req.jobName = (char *)jobName;
    req.userName = (char *)userName;
    req.queueName = (char *)queue;
    req.hostName = (char *)host;
    req.options = options;
    req.reasonLevel = reasonLevel;
    if (options & QOPT_NON_INTERACTIVE)
        add_pair2submit_ext(&req.submitExt, SUBMIT_EXT_NONINTERACT, "noninteract");
    struct jobInfoHeadExt *head = zuk_openjobinfo_req(&req);
    freeSubmitExt(&req.submitExt);
    return head;
}

struct jobInfoHeadExt *zuk_openjobinfo_a_ext(int64_t jobId, const char *jobName, const char *userName,
                                             const char *queue, const char *host, int options)
{
    return zuk_openjobinfo_a_p_ext(jobId, jobName, userName, queue, host, options, 0);
}

struct jobInfoHead *zuk_openjobinfo_a_p(int64_t jobId, const char *jobName, const char *userName,
                                        const char *queue, const char *host, int options, int reasonLevel)
{
    struct jobInfoHeadExt *ext = zuk_openjobinfo_a_p_ext(jobId, jobName, userName, queue, host,
                                                         options & ~JOBINFO_OPT_HOST_GROUPS, reasonLevel);
    return ext != NULL ? ext->jobInfoHead : NULL;
}

struct jobInfoHead *zuk_openjobinfo_a(int64_t jobId, const char *jobName, const char *userName, const char *queue,
                                      const char *host, int options)
{
    return zuk_openjobinfo_a_p(jobId, jobName, userName, queue, host, options, 0);
}

int zuk_openjobinfo(int64_t jobId, const char *jobName, const char *userName, const char *queue, const char *host,
                    int options)
{
    struct jobInfoHead *head = zuk_openjobinfo_a(jobId, jobName, userName, queue, host, options);
    return head != NULL ? head->numJobs : -1;
}

// ---- Reading ----------------------------------------------------------------

// Storage of the reader, reused by every read of the process.
static struct jobInfoEnt jobEnt;
// The classic query's reader: the record it decodes each message into, in
// place, and the message it keeps.
static struct jobReader_ reader;
static struct jobInfoReply &wireJob = reader.job;
static struct submitReq &wireSubmit = reader.submit;
static bool readBuffers = false;
static char *networkReqString;
// The field-keyed road writes its requirement text here, not over the
// classic reader's.
static char fieldNetworkReq[NETWORK_REQ_LEN];
static int npids, npgids, nthreads;
static struct pidInfo *pidInfo;
static int *pgid;
static char *ownApsDetail;

static bool allocReadBuffers(void)
{
    if (readBuffers)
        return true;
    char **bufs[] = {&wireSubmit.fromHost, &wireSubmit.jobFile, &wireSubmit.inFile,     &wireSubmit.outFile,
                     &wireSubmit.errFile,  &wireSubmit.inFileSpool, &wireSubmit.commandSpool,
                     &wireSubmit.hostSpec, &wireSubmit.cwd, &wireSubmit.subHomeDir};
    bool ok = (wireJob.userName = (char *)calloc(1, JOBINFO_USER_NAME_LEN)) != NULL;
    for (char **b : bufs)
        ok = ok && (*b = (char *)calloc(1, SUBREQ_BUF_LEN)) != NULL;
    ok = ok && (wireSubmit.chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN)) != NULL;
    ok = ok && (networkReqString = (char *)calloc(1, NETWORK_REQ_LEN)) != NULL;
    if (!ok) {
        for (char **b : bufs) {
            free(*b);
            *b = NULL;
        }
        free(wireSubmit.chkpntDir);
        free(wireJob.userName);
        free(networkReqString);
        wireSubmit.chkpntDir = wireJob.userName = networkReqString = NULL;
        return false;
    }
    readBuffers = true;
    return true;
}

// The message of the last record (the reader's kept message): the decode
// leaves the record's texts in it, so it lives until the next read, which
// reads over it (the record's texts there are passed over by address after
// that read, never read). A message whole in the channel's read-ahead
// buffer is decoded where it lies (the same lifetime: the next read refills
// that buffer); only one that spans the buffer's end is copied into the
// reader's keptBody.
// The read-ahead buffer of the query closed last: the last record may lie
// in it, and stays valid until the next read.
static char *closedAhead;

static struct jobInfoEnt *failRead(void)
{
    closeKvdSock();
    return NULL;
}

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

static int restoreNamedResReq_(hTab *tab, struct resReqMemo_ *memo, const char *name, char **text)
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
    xdrReleaseText_(&reader.msg, text);
    *text = copy;
    return 0;
}

// A requirement text cached by queue or application name; "-" stands for
// the cached text.
static inline int restoreResReq(hTab *tab, struct resReqMemo_ *memo, const char *name, char **text)
{
    if (tab == NULL || name == NULL || *name == '\0' || *text == NULL || **text == '\0')
        return 0;
    return restoreNamedResReq_(tab, memo, name, text);
}

// Cuts the forced-run marker out of the text, where it lies at or past
// first, and keeps what it says.
// noinline: with the decode's other cold paths kept out of line, 0.6 % of the classic table.
__attribute__((noinline)) static void cutForceRunMark_(struct jobInfoEnt *e, char **text, const char *first)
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
        xdrReleaseText_(&reader.msg, text);
        *text = copy;
    }
}

// The forced-run marker "RUSKELJOB[time=..:user=..]" leaves the text.
static inline void takeForceRunMark(struct jobInfoEnt *e, char **text)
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
        cutForceRunMark_(e, text, first);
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
static int convertRecord_(struct jobInfoEnt *e, struct jobInfoReply *r, ZORHeader *hdr, struct jobInfoHeadExt *cond)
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
        takeForceRunMark(e, &r->ver13Text);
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
        if (!FieldRoad && (restoreResReq(appTab, &appMemo, q->app, &r->ver26Text1) != 0 ||
                           restoreResReq(queueTab, &queueMemo, q->queue, &r->ver26Text2) != 0))
            return -1;
    } else {
        e->srcCluster = e->dstCluster = NULL;
    }
    COPY_RUN_(e->appResReq, wire_, r, ver26Text1, effectiveResReq);

    e->submit.networkReq = NULL;
    if (since(REPLY_V_NETWORK)) {
        char *text = FieldRoad ? fieldNetworkReq : networkReqString;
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
                         bool fieldRoad)
{
    if (replySendsBlock_(hdr->version, hdr->reserved0, HDR_FLAG_SUBMIT_TAIL))
        return fieldRoad ? convertRecord_<true, true>(e, r, hdr, cond) : convertRecord_<false, true>(e, r, hdr, cond);
    return fieldRoad ? convertRecord_<true, false>(e, r, hdr, cond) : convertRecord_<false, false>(e, r, hdr, cond);
}

struct jobInfoEnt *zuk_readjobinfo_cond(int *more, struct jobInfoHeadExt *cond)
{
    if (closedAhead != NULL) {
        free(closedAhead);
        closedAhead = NULL;
    }
    char *body = NULL;
    if (readNextPacketKept_(&reader.keptBody, &reader.keptBodySize, &body, _zuk_recvtimeout, &readHdr, kvdSock) < 0) {
        if (zukerrno == ZUKE_EOF)
            kvdSock = -1;   // the empty packet closed the channel already
        else if (readHdr.reserved1 == 0)
            zukerrno = ZUKE_EOF;
        return failRead();
    }
    if (!allocReadBuffers()) {
        zukerrno = ZUKE_NO_MEM;
        return failRead();
    }
    wireJob.jobBill = &wireSubmit;
    wireJob.srcJobId = wireJob.dstJobId = -1;
    if (!readJobInPlace_(&reader, body, (u_int)readHdr.length, &readHdr)) {
        zukerrno = ZUKE_XDR;
        return failRead();
    }
    if (convertJobInfoReply_(&jobEnt, &wireJob, &readHdr, cond, false) != 0)
        return NULL;
    if (more != NULL)
        *more = (int)readHdr.reserved1;
    return &jobEnt;
}

struct jobInfoEnt *zuk_readjobinfo(int *more)
{
    return zuk_readjobinfo_cond(more, NULL);
}

int zuk_closejobinfo(void)
{
    if (condHMemberTab != NULL) {
        h_freeTab_(condHMemberTab, HTAB_FREE_DATA);
        free(condHMemberTab);
        condHMemberTab = NULL;
    }
    condWildcards.known = false;
    isCondHost = 0;
    free(closedAhead);
    closedAhead = kvdSock >= 0 ? chanTakeReadAhead_(kvdSock) : NULL;
    int cc = closeSession(kvdSock);
    kvdSock = -1;
    return cc;
}

// ---- Condensed host groups --------------------------------------------------

static bool hasAt(const char *s)
{
    return s != NULL && strchr(s, '@') != NULL;
}

static const char *groupOfByWalk(const char *name, struct groupInfoReply *groups)
{
    std::string local = name;
    size_t at = local.find('@');
    if (at != std::string::npos)
        local.resize(at);
    bool broker = getYaskelmFlag4Lib() != 0;
    for (int g = 0; groups->groups != NULL && g < groups->numGroups; g++) {
        struct groupInfoEnt *grp = &groups->groups[g];
        if ((grp->options & 0x2) == 0 || grp->memberList == NULL || strcmp(grp->memberList, "-") == 0)
            continue;
        for (const std::string &m : splitHostWords(grp->memberList)) {
            if (m == local || (m == "all" && !hasAt(name) && !hasAt(grp->group)) ||
                (m == "allremote" && hasAt(name)) || (broker && m == "all" && hasAt(name) && hasAt(grp->group)))
                return grp->group;
        }
    }
    return NULL;
}

static const char *groupOfByTable(const char *name)
{
    hEnt *ent = h_getEnt_(condHMemberTab, name);
    if (ent != NULL)
        return (const char *)ent->data;
    if (!condWildcards.known) {
        hEnt *all = h_getEnt_(condHMemberTab, "all");
        hEnt *allRemote = all == NULL ? h_getEnt_(condHMemberTab, "allremote") : NULL;
        condWildcards.all = all != NULL ? (const char *)all->data : NULL;
        condWildcards.allRemote = allRemote != NULL ? (const char *)allRemote->data : NULL;
        condWildcards.known = true;
    }
    if (condWildcards.all != NULL) {
        const char *grp = condWildcards.all;
        if ((!hasAt(name) && !hasAt(grp)) || (hasAt(name) && hasAt(grp) && getYaskelmFlag4Lib() != 0))
            return grp;
        return NULL;
    }
    if (condWildcards.allRemote != NULL && hasAt(name))
        return condWildcards.allRemote;
    return NULL;
}

void condenseExecHosts(int count, char **hosts, struct jobInfoHeadExt *cond)
{
    if (!condenseMayChange_(cond) || hosts == NULL)
        return;
    for (int i = 0; i < count; i++) {
        if (hosts[i] == NULL)
            continue;
        const char *grp = isCondHost && condHMemberTab != NULL ? groupOfByTable(hosts[i])
                                                               : groupOfByWalk(hosts[i], cond->hostGroupInfo);
        if (grp == NULL)
            continue;
        char *copy = strdup(grp);
        if (copy != NULL) {
            xdrReleaseText_(&reader.msg, &hosts[i]);   // the name may lie in the message
            hosts[i] = copy;
        }
    }
}
