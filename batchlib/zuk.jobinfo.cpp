// The classic job query: the opening sends one job-information request
// (operation 2), decodes the reply head and keeps the connection in
// kvdSock; each read decodes the next streamed packet in place and has it
// converted (zuk.jobconv.cpp) into the static job record; the close drops
// the connection.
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

// Option bits of the request. JOBINFO_OPT_NO_SELECT_BIT has no option of
// the command's; like the display bits beside it, it selects no jobs.
#define JOBINFO_OPT_NO_SELECT_BIT 0x2000
#define JOBINFO_OPT_SEL_MASK_FREE                                                                      \
    (QOPT_ARRAY | QOPT_LONG_PEND | QOPT_BRIEF | JOBINFO_OPT_NO_SELECT_BIT | QOPT_EXCEPTION | QOPT_NON_INTERACTIVE)
#define JOBINFO_OPT_ALL_SELECT 16
#define JOBINFO_OPT_KEEP (QOPT_EXCEPTION | QOPT_NON_INTERACTIVE)
#define JOBINFO_REPLY_3THOST 0x1

#define OFFICIAL_HOST_BUF 1025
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


// The groups of the member table's "all" and "allremote" entries, looked
// up once per table.
static struct {
    bool known;
    const char *all, *allRemote;
} condWildcards;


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
    resetConversionCaches_();
    curSizeForReasonMsg = 0;
    emptyHeadMsgTabs();
    freeStrRefTab();
}

static void resetQueryState(void)
{
    resetJobQueryCaches_();
    releaseHead();
}

void openJobQueryState_(int numJobs)
{
    resetQueryState();
    sizePendingReasonTab_(numJobs);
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
    h_initTab_(condHMemberTab, JOBQUERY_CACHE_SLOTS);
    isCondHost = 1;
    struct groupInfoReply *groups = head->hostGroupInfo;
    for (int g = 0; groups->groups != NULL && g < groups->numGroups; g++) {
        struct groupInfoEnt *grp = &groups->groups[g];
        if ((grp->options & GRP_CONDENSED) == 0 || grp->memberList == NULL || strcmp(grp->memberList, "-") == 0)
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
    sizePendingReasonTab_(head->numJobs);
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
    if (!ok) {
        for (char **b : bufs) {
            free(*b);
            *b = NULL;
        }
        free(wireSubmit.chkpntDir);
        free(wireJob.userName);
        wireSubmit.chkpntDir = wireJob.userName = NULL;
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
    if (convertJobInfoReply_(&jobEnt, &wireJob, &readHdr, cond, false, &reader.msg) != 0)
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
        if ((grp->options & GRP_CONDENSED) == 0 || grp->memberList == NULL || strcmp(grp->memberList, "-") == 0)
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
