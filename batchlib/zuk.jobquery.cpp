// The field-keyed job query: a short query text naming the jobs and the
// main filters, the list of wanted reply fields and the other filters as
// keyed texts go to the master; the reply head opens a stream of one packet
// per job holding only the asked fields, read one record per call.
#include "zuk.jobquery.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.channel.h"
#include "lib.id.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.jobhead.h"
#include "zuk.jobinfo.h"
#include "zuk.route.h"
#include "zuk.util.h"

#define ZUK_OP_JOB_INFO_QUERY 91
#define QUERY_TEXT_START 10240
#define QUERY_VALUE_MAX 4900
#define QUERY_SCRATCH_LEN 5000
#define USER_NAME_BUF 512
#define QUERY_FIXED_SIZE 1052
#define REPLY_3THOST 0x1
#define HEAD_EXT_VERSION 24

// Filter limits, in characters.
enum {
    MAX_CLUSTER = 39,
    MAX_USER = 511,
    MAX_JOB_NAME = 512,
    MAX_QUEUE = 60,
    MAX_APP = 60,
    MAX_LONG = 4096,
};

// The keys of the query's filter pairs.
enum {
    QUERY_KEY_JOB_NAME = 11,
    QUERY_KEY_DESCRIPTION = 24,
    QUERY_KEY_PROJECT = 25,
    QUERY_KEY_JOB_GROUP = 26,
    QUERY_KEY_SERVICE_CLASS = 27,
    QUERY_KEY_LICENSE_PROJECT = 28,
    QUERY_KEY_QUEUE = 29,
    QUERY_KEY_HOSTS = 30,
    QUERY_KEY_APP = 31,
    QUERY_KEY_RUSAGE = 32,
    QUERY_KEY_RSV_ID = 36,
};

// The fields a query asks when its caller raises none, by the list's ids.
#define FIELD_ID_(id, name, ...) FIELD_ID_##name = id,
#define FIELD_ID_AGAIN_(id, name)
enum { JOB_QUERY_FIELDS(FIELD_ID_, FIELD_ID_AGAIN_) };
#undef FIELD_ID_AGAIN_
#undef FIELD_ID_
static const int defaultFields[] = {FIELD_ID_jobId,      FIELD_ID_userName, FIELD_ID_status,   FIELD_ID_jobBill,
                                    FIELD_ID_numToHosts, FIELD_ID_toHosts,  FIELD_ID_reasons,  FIELD_ID_srcJobId,
                                    FIELD_ID_srcCluster, FIELD_ID_isInProvisioning};

void clearjobInfoQueryContent(struct jobInfoQuery *req)
{
    if (req != NULL)
        memset(req, 0, sizeof *req);
}

void add_pair2submit_ext_wrap(struct submit_ext **ext, int key, const char *value)
{
    if (value != NULL)
        add_pair2submit_ext(ext, key, value);
}

char *creatPorcessedUserName(const char *userName)
{
    if (userName == NULL) {
        char user[USER_NAME_BUF];
        if (getZORUser_(user, sizeof user) != 0)
            return NULL;
        return strdup(user);
    }
    if (strcmp(userName, "all") == 0)
        return NULL;
    return strdup(userName);
}

char *creatPorcessedHostName(const char *hostName, char **cluster, int options)
{
    if (hostName == NULL)
        return NULL;
    char *list = NULL, *local = NULL;
    char **out = cluster != NULL ? cluster : &local;
    int opts = options;
    if (*out == NULL)
        processHostname(hostName, &opts, out, &list);
    free(local);
    if (list != NULL)
        return list;
    return strdup(hostName);
}

char *converJobIdlist2string(int count, const int64_t *jobIds)
{
    if (count < 1 || jobIds == NULL)
        return NULL;
    std::string text;
    char id[ZUK_JOBID_TEXT_LEN];
    for (int i = 0; i < count; i++) {
        if (i > 0)
            text += ',';
        text += zuk_jobid2str_r(jobIds[i], id);
    }
    return strdup(text.c_str());
}

char *converSrcClusters2string(int count, char **clusters)
{
    if (count < 1)
        return NULL;
    std::string text;
    for (int i = 0; i < count; i++) {
        if (i > 0)
            text += ',';
        if (clusters != NULL && clusters[i] != NULL)
            text += clusters[i];
    }
    return strdup(text.c_str());
}

int putIntoQueryString(char **buf, const char *key, const char *value, int *size, int *space)
{
    if (buf == NULL || *buf == NULL || space == NULL || size == NULL || *space < 0)
        return 0;
    if (key == NULL || value == NULL)
        return 1;
    if (strlen(value) > QUERY_VALUE_MAX)
        return 0;
    char scratch[QUERY_SCRATCH_LEN];
    int len = snprintf(scratch, sizeof scratch, " %s=(%s) ", key, value);
    if (len < 0 || (size_t)len >= sizeof scratch)
        return 0;
    // The counter says what is free; grow before the append so the text and
    // its terminator always fit.
    if (*space <= len) {
        char *grown = (char *)realloc(*buf, (size_t)(*size + len));
        if (grown == NULL)
            return 0;
        memset(grown + *size, 0, (size_t)len);
        *buf = grown;
        *size += len;
        *space += len;
    }
    strcat(*buf, scratch);
    *space -= len;
    return 1;
}

// The query text: user, job ids, their clusters, then the option words.
static std::string queryText(const char *user, int options, const struct queryInfo *info, int options2)
{
    std::string text;
    if (info != NULL && info->jobListNum > 0)
        text.reserve((size_t)info->jobListNum * (ZUK_JOBID_TEXT_LEN + MAX_CLUSTER + 2));
    if (user != NULL && *user != '\0')
        text.append("user=(").append(user).append(") ");
    if (info != NULL && info->jobListNum > 0) {
        char id[ZUK_JOBID_TEXT_LEN];
        text += "jobIds=(";
        for (int i = 0; i < info->jobListNum; i++) {
            if (i > 0)
                text += ',';
            text += zuk_jobid2str_r(info->jobList[i], id);
        }
        text += ")jobSouceClusterNames=(";
        for (int i = 0; i < info->jobListNum; i++) {
            if (i > 0)
                text += ',';
            if (info->sourceClusterName != NULL && info->sourceClusterName[i] != NULL)
                text += info->sourceClusterName[i];
        }
        text += ')';
    }
    if (options != 0)
        text.append(" options=").append(std::to_string(options)).append(" ");
    if (options2 != 0)
        text.append(" options2=").append(std::to_string(options2)).append(" ");
    if (info != NULL && info->reasonLevel == 1)
        text += " reasonLevel=1 ";
    return text;
}

int buildQueryReq(struct jobInfoQuery *req, const char *userName, int options, struct queryInfo *info,
                  char **cluster, const int *fieldMarks, int numMarks, int options2)
{
    if (req == NULL)
        return -1;
    clearjobInfoQueryContent(req);
    char user[USER_NAME_BUF] = "";
    if (userName == NULL) {
        if (getZORUser_(user, sizeof user) != 0)
            return -1;
    } else if (strcmp(userName, "all") != 0) {
        snprintf(user, sizeof user, "%s", userName);
    }
    std::string text = queryText(user, options, info, options2);
    size_t size = text.size() + 1 > QUERY_TEXT_START ? text.size() + 1 : QUERY_TEXT_START;
    if ((req->queryString = (char *)calloc(1, size)) == NULL)
        return -1;
    memcpy(req->queryString, text.c_str(), text.size() + 1);

    if (info != NULL) {
        char *hosts = creatPorcessedHostName(info->hostName, cluster, info->options);
        const struct {
            int key;
            const char *value;
        } pairs[] = {
            {QUERY_KEY_JOB_NAME, info->jobName},
            {QUERY_KEY_QUEUE, info->queueName},
            {QUERY_KEY_APP, info->appName},
            {QUERY_KEY_JOB_GROUP, info->jobGroupName},
            {QUERY_KEY_PROJECT, info->projectName},
            {QUERY_KEY_LICENSE_PROJECT, info->licenseProjectName},
            {QUERY_KEY_SERVICE_CLASS, info->serviceClassName},
            {QUERY_KEY_DESCRIPTION, info->jobDescription},
            {QUERY_KEY_HOSTS, hosts},
            {QUERY_KEY_RUSAGE, info->rusageParam},
            {QUERY_KEY_RSV_ID, info->rsvId},
        };
        for (const auto &p : pairs)
            add_pair2submit_ext_wrap(&req->submitExt, p.key, p.value);
        free(hosts);
    }

    req->numFields = 0;
    int room = numMarks > 0 ? numMarks : 0;
    if (room < (int)(sizeof defaultFields / sizeof defaultFields[0]))
        room = (int)(sizeof defaultFields / sizeof defaultFields[0]);
    if ((req->fields = (int *)calloc((size_t)room, sizeof(int))) == NULL) {
        free(req->queryString);
        req->queryString = NULL;
        return -1;
    }
    for (int i = 0; fieldMarks != NULL && i < numMarks; i++)
        if (fieldMarks[i] != 0)
            req->fields[req->numFields++] = i;
    if (req->numFields == 0) {
        memcpy(req->fields, defaultFields, sizeof defaultFields);
        req->numFields = (int)(sizeof defaultFields / sizeof defaultFields[0]);
    }
    return 0;
}

int checkQueryInfo(const struct queryInfo *info)
{
    if (info == NULL)
        return ZUKE_BAD_ARG;
    for (int i = 0; info->sourceClusterName != NULL && i < info->jobListNum; i++)
        if (textLen_(info->sourceClusterName[i]) > MAX_CLUSTER)
            return ZUKE_UNKNOWN_CLUSTER;
    const struct {
        const char *text;
        size_t max;
        int error;
    } limits[] = {
        {info->userName, MAX_USER, ZUKE_BAD_USER},
        {info->jobName, MAX_JOB_NAME, ZUKE_BAD_JOB_NAME},
        {info->queueName, MAX_QUEUE, ZUKE_BAD_QUEUE},
        {info->appName, MAX_APP, ZUKE_BAD_APP},
        {info->jobGroupName, MAX_LONG, ZUKE_BAD_ARG},
        {info->projectName, MAX_LONG, ZUKE_BAD_ARG},
        {info->licenseProjectName, MAX_LONG, ZUKE_BAD_ARG},
        {info->serviceClassName, MAX_LONG, ZUKE_BAD_ARG},
        {info->jobDescription, MAX_LONG, ZUKE_BAD_DESCRIPTION},
    };
    for (const auto &l : limits)
        if (textLen_(l.text) > l.max)
            return l.error;
    return 0;
}

int freeQueryReq(struct jobInfoQuery *req)
{
    if (req == NULL)
        return 0;
    free(req->queryString);
    free(req->fields);
    freeSubmitExt(&req->submitExt);
    req->queryString = NULL;
    req->fields = NULL;
    req->submitExt = NULL;
    return 0;
}

// ---- Opening ----------------------------------------------------------------

static struct jobInfoHeadExt queryHead;
static struct jobInfoHead emptyHead;
static struct jobInfoHead4Query plainForm;

static bool hasKey(const struct submit_ext *ext, int key)
{
    for (int i = 0; ext != NULL && i < ext->count; i++)
        if (ext->ids[i] == key)
            return true;
    return false;
}

static struct jobInfoHeadExt *failQuery(char *request, char *reply)
{
    free(request);
    free(reply);
    closeKvdSock();
    return NULL;
}

struct jobInfoHeadExt *zuk_queryjobinfo_ext_2(struct jobInfoQuery *req, const char *cluster)
{
    static const char fname[] = "zuk_queryjobinfo_ext";
    if (req == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = ZUK_OP_JOB_INFO_QUERY;
    openJobQueryState_(0);

    zorAuth auth;
    if (authWithoutTrivak_(&auth) == -1)
        return NULL;
    if (hasKey(req->submitExt, SUBMIT_EXT_NONINTERACT))
        setAuthNonInteractBit(&auth);

    int size = (int)(textLen_(req->queryString) / 4 * 4) + QUERY_FIXED_SIZE + xdrsize_submit_ext(req->submitExt) +
               xdr_zorAuthSize(&auth) + getZorHeaderLen() + 8 * req->numFields;
    if (logclass & (LC_TRACE | LC_COMM))
        zo_syslog(LOG_DEBUG, "%s: The length of the job info query message is: <%d>", fname, size);
    char *request = (char *)calloc(1, (size_t)size);
    if (request == NULL) {
        zo_syslog(LOG_ERR, failedSysMsg_, fname, "malloc");
        return NULL;
    }
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)size, XDR_ENCODE);
    bool_t encoded = xdr_encodeMsg(&xdrs, req, &hdr, (zoXdrFunc)xdr_jobInfoQuery, 0, &auth);
    int len = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!encoded) {
        zukerrno = ZUKE_XDR;
        free(request);
        return NULL;
    }

    kvdSock = -1;
    char *reply = NULL;
    int cc = callmaster(cluster, request, len, &reply, &hdr, &kvdSock, 0, NULL);
    if (cc == -1) {
        free(request);
        return NULL;
    }
    if (hdr.reserved1 & REPLY_3THOST)
        g_kvd_support_3Thost = 1;
    zukerrno = (int16_t)hdr.opcode;
    memset(&queryHead, 0, sizeof queryHead);
    memset(&emptyHead, 0, sizeof emptyHead);
    memset(&plainForm, 0, sizeof plainForm);
    if (zukerrno != ZUKE_NO_ERROR) {
        free(reply);
        if (zukerrno == ZUKE_NO_JOB) {
            // Nothing will stream: the kept connection goes now.
            queryHead.jobInfoHead = &emptyHead;
            closeKvdSock();
            free(request);
            return &queryHead;
        }
        return failQuery(request, NULL);
    }

    xdrmem_create(&xdrs, reply, (u_int)(cc > 0 ? cc : 0), XDR_DECODE);
    bool ext = hdr.version >= HEAD_EXT_VERSION &&
               (getOptionsFromQueryString(req->queryString) & QOPT_HOST_GROUPS) != 0;
    bool_t decoded;
    if (ext) {
        decoded = xdr_jobInfoHeadExt(&xdrs, &queryHead, &hdr);
    } else {
        decoded = xdr_jobInfoHead4Query(&xdrs, &plainForm, &hdr);
        queryHead.jobInfoHead = plainForm.jobInfoHead;
        queryHead.numReplyFields = plainForm.numReplyFields;
    }
    xdr_destroy(&xdrs);
    if (!decoded || queryHead.jobInfoHead == NULL) {
        zukerrno = ZUKE_XDR;
        return failQuery(request, reply);
    }
    if (ext)
        initHMemberTab(&queryHead);
    struct jobInfoHead *head = queryHead.jobInfoHead;
    openJobQueryState_(head->numJobs);
    if ((head->numStrRefTable > 0 && head->strRefTable != NULL && buildStrRefTab(head) != 0) ||
        (head->numReasonMsgConf > 0 && head->reasonMsgConf != NULL && buildReasonMsgTab(head) != 0) ||
        (head->numRsrcMsgConf > 0 && head->rsrcMsgConf != NULL && buildRscReasonMsgTab(head) != 0))
        return failQuery(request, reply);
    free(reply);
    free(request);
    return &queryHead;
}

struct jobInfoHeadExt *zuk_queryjobinfo_ext(int numFields, int *fields, char *queryStr)
{
    struct jobInfoQuery req;
    clearjobInfoQueryContent(&req);
    req.numFields = numFields;
    req.fields = fields;
    req.queryString = queryStr;
    return zuk_queryjobinfo_ext_2(&req, NULL);
}

int zuk_queryjobinfo(int numFields, int *fields, char *queryStr)
{
    struct jobInfoHeadExt *ext = zuk_queryjobinfo_ext(numFields, fields, queryStr);
    if (ext == NULL || zukerrno == ZUKE_NO_JOB)
        return -1;
    int count = ext->jobInfoHead->numJobs;
    if (ext->jobInfoHead != &emptyHead)
        free(ext->jobInfoHead);
    ext->jobInfoHead = NULL;
    return count;
}

int zuk_queryjobinfo_2(struct jobInfoQuery *req, const char *cluster)
{
    struct jobInfoHeadExt *ext = zuk_queryjobinfo_ext_2(req, cluster);
    if (ext == NULL || zukerrno == ZUKE_NO_JOB)
        return -1;
    return ext->jobInfoHead->numJobs;
}

// ---- Fetching ---------------------------------------------------------------

// The field-keyed reader: the public record it fills, the wire record each
// packet is decoded into with its submission and the room of its extended
// block, the packet's buffer, and the shape (field list and version) of the
// last decode, which the next packet of the same shape is decoded over.
struct fieldReader_ {
    struct jobInfoEnt job;
    struct jobInfoReply wire;
    struct extBlockRoom_ extRoom;
    struct submitReq submit;
    ZORHeader hdr;
    ZORHeader decodedHdr;
    int shapeVersion;   // of the last decoded packet
    bool decoded;
    struct jobInfoQuery lastQuery;
    // The packets are read into one buffer, or left in the channel's
    // read-ahead buffer: the decode copies what it keeps, so the packet may
    // go at the next read or when the channel closes.
    char *body;
    int bodySize;
};
static struct fieldReader_ fieldReader;

// What the previous packet's decode left in the wire record goes back
// through the codec's release pass over that packet's field list.
static void releaseFieldWire(struct fieldReader_ *rd)
{
    if (rd->decoded) {
        struct jobInfoQueryReply qr = {&rd->lastQuery, &rd->wire, &rd->extRoom};
        XDR xdrs;
        xdrmem_create(&xdrs, NULL, 0, XDR_FREE);
        xdr_jobInfoQueryReply(&xdrs, &qr, &rd->decodedHdr);
        xdr_destroy(&xdrs);
    }
    free(rd->lastQuery.fields);
    memset(&rd->lastQuery, 0, sizeof rd->lastQuery);
    rd->decoded = false;
}

// The conversion sets every field of the record it knows at the packet's
// version; only what it gates on a newer master, and the usage pairs it keeps
// from an earlier record when this one sends none, start each record clear.
static void clearFieldJobGaps_(struct jobInfoEnt *e)
{
    e->extraTime = 0;
    e->maxMem = e->avgMem = 0;
    e->fwdTime = 0;
    e->srcJobId = e->dstJobId = 0;
    e->isInProvisioning = e->provisionWord = 0;
    KVPair *pairs = &e->runRusage.kvps;
    if (pairs->array != NULL) {
        freeKeyValue(pairs->array, pairs->numKVP);
        free(pairs->array);
    }
    pairs->array = NULL;
    pairs->numKVP = 0;
}

struct jobInfoEnt *zuk_fetchjobinfo_ext(int *more, int numFields, int *fields, char *queryStr,
                                        struct jobInfoHeadExt *head)
{
    struct fieldReader_ *rd = &fieldReader;
    if (more != NULL)
        *more = 0;
    clearFieldJobGaps_(&rd->job);

    char *body = NULL;
    if (readNextPacketKept_(&rd->body, &rd->bodySize, &body, _zuk_recvtimeout, &rd->hdr, kvdSock) < 0) {
        if (zukerrno == ZUKE_EOF)
            kvdSock = -1;   // the empty packet closed the channel already
        else if (rd->hdr.reserved1 == 0)
            zukerrno = ZUKE_EOF;
        closeKvdSock();
        return NULL;
    }
    // A packet of the last one's shape (the same fields at the same version)
    // is decoded over it: each field's codec releases what it holds before it
    // decodes, whatever the header flags, so the release pass is only for a
    // new shape.
    int asked = numFields > 0 && fields != NULL ? numFields : 0;
    bool sameShape = rd->decoded && rd->lastQuery.numFields == asked && rd->shapeVersion == rd->hdr.version &&
                     (asked == 0 || memcmp(rd->lastQuery.fields, fields, sizeof(int) * (size_t)asked) == 0);
    if (!sameShape)
        releaseFieldWire(rd);
    rd->wire.jobBill = &rd->submit;
    // The per-field codecs add a job's extension values to the list they
    // find; a job whose packet lacks a key must not show the previous job's.
    freeSubmitExt(&rd->submit.submitExt);
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        rd->submit.rLimits[i] = -1;
        rd->submit.rLimits64[i] = -1;
    }
    if (!sameShape && asked > 0) {
        if ((rd->lastQuery.fields = (int *)malloc(sizeof(int) * (size_t)numFields)) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            closeKvdSock();
            return NULL;
        }
        memcpy(rd->lastQuery.fields, fields, sizeof(int) * (size_t)numFields);
        rd->lastQuery.numFields = numFields;
    }
    (void)queryStr;

    struct jobInfoQueryReply qr = {&rd->lastQuery, &rd->wire, &rd->extRoom};
    XDR xdrs;
    xdrmem_create(&xdrs, body, rd->hdr.length, XDR_DECODE);
    rd->shapeVersion = rd->hdr.version;
    bool_t decoded = xdr_jobInfoQueryReply(&xdrs, &qr, &rd->hdr);
    xdr_destroy(&xdrs);
    rd->decodedHdr = rd->hdr;
    rd->decoded = true;
    if (!decoded) {
        zukerrno = ZUKE_XDR;
        releaseFieldWire(rd);
        rd->wire.numToHosts = 0;
        rd->wire.toHosts = NULL;
        closeKvdSock();
        return NULL;
    }
    if (convertJobInfoReply_(&rd->job, &rd->wire, &rd->hdr, head, true) != 0)
        return NULL;
    if (more != NULL)
        *more = (int)rd->hdr.reserved1;
    return &rd->job;
}

struct jobInfoEnt *zuk_fetchjobinfo(int *more, int numFields, int *fields, char *queryStr)
{
    return zuk_fetchjobinfo_ext(more, numFields, fields, queryStr, NULL);
}
