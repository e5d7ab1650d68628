// Per-field job-information codecs. A field-keyed query names the job
// fields it wants by number; for each job the daemon sends exactly those,
// each in its own form, found through one table. Nothing on the wire marks
// which field follows: both sides walk the same list. Decoding into a
// reused reply releases what the previous job left in a field first, so a
// long query holds one job's worth of memory.
#include "zuk.xdrfield.h"

#include <array>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.xdrcomplex.h"
#include "zuk.util.h"
#include "zuk.xdrjob.h"

namespace {



const int64_t INT_LIMIT = 2147483647;

// ---- Primitives of the rows ------------------------------------------------

// A string member owned by the record: a decode takes the next job's text
// into the member's buffer where it holds it.
bool_t codeText(XDR *xdrs, char **text)
{
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [text](xdrMemIn_ &m) { return xdr_var_stringKept_(m, text); });
    return xdr_var_stringKept_(xdrs, text);
}

// A memory figure as an int: 0 when it does not fit.
bool_t codeMemInt(XDR *xdrs, int64_t *value)
{
    int v = *value <= INT_LIMIT ? (int)*value : 0;
    if (xdrs->x_op == XDR_ENCODE && *value < -INT_LIMIT - 1)
        v = 0;
    if (!xdrInt_(xdrs, &v))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        *value = v;
    return TRUE;
}

bool_t codeMemLong(XDR *xdrs, int64_t *value)
{
    uint64_t v = (uint64_t)*value;
    if (!xdr_ulonglong(xdrs, &v))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        *value = (int64_t)v;
    return TRUE;
}

// The smallest wire form of one list entry, to bound counts read from a peer.
const int MIN_ENTRY_BYTES = 4;

static_assert(JOBINFO_HOSTNAME_LEN == HOST_NAME_BUF_LEN, "one size of host-name buffer");

// Name lists after their counts. The count field releases the list it
// counts before a decode overwrites it, so that count and list always
// agree, whatever the next job asks for.
bool_t codeListCount(XDR *xdrs, char ***list, int *count)
{
    if (xdrs->x_op == XDR_DECODE)
        releaseHostList_(list, count);
    return xdrInt_(xdrs, count);
}

// Decoded host names go into buffers of bufLen bytes, other lists take
// texts of their own length (bufLen 0).
bool_t codeNameList(XDR *xdrs, char ***list, int *count, int bufLen)
{
    if (xdrs->x_op != XDR_ENCODE) {
        char **old = *list;
        int n = *count;
        releaseHostList_(&old, &n);
        *list = NULL;
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
        if (*count <= 0)
            return TRUE;
        if (!countFits_(xdrs, *count, MIN_ENTRY_BYTES)
            || (*list = takeHostList_(*count, true)) == NULL) {
            *count = 0;
            return FALSE;
        }
    }
    if (xdrMemDecoding_(xdrs) && bufLen > 0 && *list != NULL) {
        // Host names, job after job: read on the stream's copied position.
        bool_t ok = xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) {
            for (int i = 0; i < *count; i++) {
                // A decoded name is terminated: its buffer needs no zeroing.
                char *name = bufLen == HOST_NAME_BUF_LEN ? takeHostBuf_() : (char *)malloc((size_t)bufLen);
                if (((*list)[i] = name) == NULL || !xdr_fixed_stringIn_(m, name, (u_int)bufLen - 1))
                    return FALSE;
            }
            return TRUE;
        });
        if (!ok) {
            releaseHostList_(list, count);
            *count = 0;
        }
        return ok;
    }
    for (int i = 0; *list != NULL && i < *count; i++) {
        bool_t ok;
        if (bufLen > 0) {
            // A decoded name is terminated: its buffer needs no zeroing.
            if (xdrs->x_op == XDR_DECODE && ((*list)[i] = bufLen == HOST_NAME_BUF_LEN ? takeHostBuf_() : (char *)malloc((size_t)bufLen)) == NULL)
                ok = FALSE;
            else if (xdrs->x_op == XDR_DECODE)
                ok = xdr_fixed_stringIn_(xdrs, (*list)[i], (u_int)bufLen - 1);
            else
                ok = xdr_string(xdrs, &(*list)[i], (u_int)bufLen - 1);
        } else {
            ok = xdr_var_string(xdrs, &(*list)[i]);
        }
        if (!ok) {
            if (xdrs->x_op == XDR_DECODE)
                releaseHostList_(list, count);
            *count = 0;
            return FALSE;
        }
    }
    return TRUE;
}

// ---- Plain members -------------------------------------------------------------

// The codecs of the list's fields that move one member (JOB_QUERY_FIELDS).
#define FIELD_CODEC_(name) bool_t xdr_jobInfoReply_##name(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
#define CODEC_INT(name, member) \
    FIELD_CODEC_(name) { return xdrInt_(xdrs, &r->member); }
#define CODEC_FLOAT(name, member) \
    FIELD_CODEC_(name) { return xdr_float(xdrs, &r->member); }
#define CODEC_TIME(name, member) \
    FIELD_CODEC_(name) { return xdrTime_(xdrs, &r->member); }
#define CODEC_TEXT(name, member) \
    FIELD_CODEC_(name) { return (void)LISTED_TEXT_##member, codeText(xdrs, &r->member); }
#define CODEC_BUFFER(name, member) \
    FIELD_CODEC_(name) { return codeText(xdrs, &r->member); }
// Submission members, reached through jobBill, which the caller supplies.
#define CODEC_SUB_INT(name, member) \
    FIELD_CODEC_(name) { return r->jobBill == NULL ? xdrs->x_op == XDR_FREE : xdrInt_(xdrs, &r->jobBill->member); }
#define CODEC_SUB_TIME(name, member) \
    FIELD_CODEC_(name) { return r->jobBill == NULL ? xdrs->x_op == XDR_FREE : xdrTime_(xdrs, &r->jobBill->member); }
#define CODEC_SUB_TEXT(name, member) \
    FIELD_CODEC_(name) { return r->jobBill == NULL ? xdrs->x_op == XDR_FREE : codeText(xdrs, &r->jobBill->member); }
#define CODEC_OWN(name, member)
#define FIELD_CODEC(id, name, codec, member) CODEC_##codec(name, member)
#define NO_CODEC(id, name)
JOB_QUERY_FIELDS(FIELD_CODEC, NO_CODEC)
#undef NO_CODEC
#undef FIELD_CODEC

bool_t xdr_jobInfoReply_numToHosts(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeListCount(xdrs, &r->toHosts, &r->numToHosts);
}

bool_t xdr_jobInfoReply_nallocslot(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeListCount(xdrs, &r->allocslot, &r->nallocslot);
}

bool_t xdr_jobInfoReply_numAskHosts(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (r->jobBill == NULL)
        return xdrs->x_op == XDR_FREE;
    return codeListCount(xdrs, &r->jobBill->askedHosts, &r->jobBill->numAskedHosts);
}

// ---- Job ids -------------------------------------------------------------------

bool_t xdr_jobInfoReply_jobId(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    return xdr_longId(xdrs, &r->jobId, hdr);
}

bool_t xdr_jobInfoReply_jobindex(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    return xdr_longId(xdrs, &r->jobId, hdr);
}

bool_t xdr_jobInfoReply_srcJobId(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    return hdr->version < REPLY_V_FORWARD || xdr_longId(xdrs, &r->srcJobId, hdr);
}

// Always on the wire; kept only from peers that know the member.
bool_t codeLateJobId(XDR *xdrs, int64_t *member, ZORHeader *hdr)
{
    int64_t id = *member;
    if (!xdr_longId(xdrs, &id, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE && hdr->version >= REPLY_V_FORWARD)
        *member = id;
    return TRUE;
}

bool_t xdr_jobInfoReply_srcjobid(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    return codeLateJobId(xdrs, &r->srcJobId, hdr);
}

bool_t xdr_jobInfoReply_dstjobid(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    return codeLateJobId(xdrs, &r->dstJobId, hdr);
}

bool_t xdr_jobInfoReply_srcCluster(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE && hdr->version < REPLY_V_FORWARD)
        return TRUE;
    return codeText(xdrs, &r->srcCluster);
}

// ---- Memory figures ----------------------------------------------------------

bool_t xdr_jobInfoReply_avgMem(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeMemInt(xdrs, &r->avgMem);
}

bool_t xdr_jobInfoReply_maxMem(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeMemInt(xdrs, &r->maxMem);
}

bool_t xdr_jobInfoReply_avgMem_long(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeMemLong(xdrs, &r->avgMem);
}

bool_t xdr_jobInfoReply_maxMem_long(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeMemLong(xdrs, &r->maxMem);
}

// ---- Submission record and its lists ---------------------------------------

bool_t fullSubmitReq(XDR *xdrs, void *req, ZORHeader *hdr)
{
    return xdr_submitReq(xdrs, (struct submitReq *)req, hdr);
}

bool_t shortSubmitReq(XDR *xdrs, void *req, ZORHeader *hdr)
{
    return xdr_submitReq_short(xdrs, (struct submitReq *)req, hdr);
}

// In this path every string of the submission record belongs to the
// record, the full form's fixed buffers included: the full form writes into
// buffers of their fixed size, which other fields may have replaced by
// texts of their own length.
struct submitBuffer {
    char *submitReq::*member;
    size_t size;
};
const submitBuffer submitBuffers[] = {
    {&submitReq::fromHost, SUBREQ_BUF_LEN},     {&submitReq::jobFile, SUBREQ_BUF_LEN},
    {&submitReq::inFile, SUBREQ_BUF_LEN},       {&submitReq::outFile, SUBREQ_BUF_LEN},
    {&submitReq::errFile, SUBREQ_BUF_LEN},      {&submitReq::inFileSpool, SUBREQ_BUF_LEN},
    {&submitReq::commandSpool, SUBREQ_BUF_LEN}, {&submitReq::hostSpec, SUBREQ_BUF_LEN},
    {&submitReq::cwd, SUBREQ_BUF_LEN},          {&submitReq::subHomeDir, SUBREQ_BUF_LEN},
    {&submitReq::chkpntDir, SUBREQ_CHKPNTDIR_LEN},
};

void releaseSubmitBuffers(struct submitReq *s)
{
    for (const submitBuffer &b : submitBuffers) {
        free(s->*b.member);
        s->*b.member = NULL;
    }
}

bool giveSubmitBuffers(struct submitReq *s)
{
    releaseSubmitBuffers(s);
    for (const submitBuffer &b : submitBuffers)
        if ((s->*b.member = (char *)calloc(1, b.size)) == NULL)
            return false;
    return true;
}

bool_t xdr_jobInfoReply_jobBill(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (r->jobBill == NULL)
        return xdrs->x_op == XDR_FREE;
    ZORHeader form = *hdr;
    if (xdrs->x_op == XDR_ENCODE)
        form.version = (uint8_t)r->jobBillVersion;
    else if (xdrs->x_op == XDR_FREE)
        form.version = 0;
    bool full = form.version < REPLY_V_SHORT_SUBMIT;
    // The full form leaves the transfer files, the user ticket and the
    // excluded groups to the record's owner; on this road the owner is this
    // field, the next decode and the release pass.
    if (xdrs->x_op != XDR_ENCODE && full)
        releaseSubmitReqOwnerLists_(r->jobBill);
    if (xdrs->x_op == XDR_DECODE && full && !giveSubmitBuffers(r->jobBill))
        return FALSE;
    bool_t ok = xdr_arrayElement(xdrs, r->jobBill, &form, full ? fullSubmitReq : shortSubmitReq);
    if (xdrs->x_op == XDR_FREE)
        releaseSubmitBuffers(r->jobBill);
    hdr->reserved0 = form.reserved0;
    return ok;
}

bool_t xdr_jobInfoReply_toHosts(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeNameList(xdrs, &r->toHosts, &r->numToHosts, JOBINFO_HOSTNAME_LEN);
}

bool_t xdr_jobInfoReply_askHosts(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (r->jobBill == NULL)
        return xdrs->x_op == XDR_FREE;
    return codeNameList(xdrs, &r->jobBill->askedHosts, &r->jobBill->numAskedHosts, JOBINFO_HOSTNAME_LEN);
}

bool_t xdr_jobInfoReply_allocslot(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return codeNameList(xdrs, &r->allocslot, &r->nallocslot, 0);
}

bool_t xdr_jobInfoReply_networkreq(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (r->jobBill == NULL)
        return xdrs->x_op == XDR_FREE;
    struct networkReq *n = &r->jobBill->network;
    return xdrInt_(xdrs, &n->options) && xdrInt_(xdrs, &n->nInstance) && xdrInt_(xdrs, &n->nProtocol) &&
           codeText(xdrs, &n->protocols);
}

// ---- Resource limits -------------------------------------------------------

bool_t xdr_jobInfoReply_rlimits(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (r == NULL || r->jobBill == NULL)
        return FALSE;
    struct submitReq *s = r->jobBill;
    int n = ZUK_RLIM_NLIMITS;
    if (xdrs->x_op == XDR_ENCODE)
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            s->rLimits[i] = rLimit32_(s->rLimits64[i]);
    if (!xdrInt_(xdrs, &n) || (xdrs->x_op == XDR_DECODE && !countFits_(xdrs, n, MIN_ENTRY_BYTES)))
        return FALSE;
    for (int i = 0; i < n; i++) {
        int v = i < ZUK_RLIM_NLIMITS ? s->rLimits[i] : 0;
        if (!xdrInt_(xdrs, &v))
            return FALSE;
        if (xdrs->x_op == XDR_DECODE && i < ZUK_RLIM_NLIMITS)
            s->rLimits[i] = v;
    }
    for (int i = n; xdrs->x_op == XDR_DECODE && i < ZUK_RLIM_NLIMITS; i++)
        s->rLimits[i] = -1;
    return TRUE;
}

bool_t xdr_jobInfoReply_rlimits64(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (r == NULL || r->jobBill == NULL)
        return FALSE;
    struct submitReq *s = r->jobBill;
    int n = ZUK_RLIM_NLIMITS;
    if (!xdrInt_(xdrs, &n) || (xdrs->x_op == XDR_DECODE && !countFits_(xdrs, n, (int)sizeof(uint64_t))))
        return FALSE;
    for (int i = 0; i < n; i++) {
        uint64_t v = i < ZUK_RLIM_NLIMITS ? (uint64_t)s->rLimits64[i] : 0;
        if (!xdr_ulonglong(xdrs, &v))
            return FALSE;
        if (xdrs->x_op == XDR_DECODE && i < ZUK_RLIM_NLIMITS)
            s->rLimits64[i] = (int64_t)v;
    }
    for (int i = n; xdrs->x_op == XDR_DECODE && i < ZUK_RLIM_NLIMITS; i++)
        s->rLimits64[i] = -1;
    return TRUE;
}

const int RLIMIT_PROCESSES = 10;

bool_t xdr_jobInfoReply_procsslimit(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (r->jobBill == NULL)
        return xdrs->x_op == XDR_FREE;
    struct submitReq *s = r->jobBill;
    if (xdrs->x_op == XDR_ENCODE)
        s->rLimits[RLIMIT_PROCESSES] = rLimit32_(s->rLimits64[RLIMIT_PROCESSES]);
    return xdrInt_(xdrs, &s->rLimits[RLIMIT_PROCESSES]);
}

// ---- Usage ------------------------------------------------------------------

bool_t xdr_jobInfoReply_runRusage(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op != XDR_ENCODE) {
        XDR release;
        xdrmem_create(&release, NULL, 0, XDR_FREE);
        xdr_jRusage(&release, &r->runRusage, hdr);
        xdr_jruKVP(&release, &r->runRusage, hdr);
        xdr_destroy(&release);
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
    }
    if (!xdr_jRusage(xdrs, &r->runRusage, hdr))
        return FALSE;
    return hdr->version < REPLY_V_PENDING || xdr_jruKVP(xdrs, &r->runRusage, hdr);
}

bool_t xdr_jobInfoReply_nthreads(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE && hdr->version < REPLY_V_NTHREADS) {
        r->runRusage.nthreads = 0;
        return TRUE;
    }
    return xdrInt_(xdrs, &r->runRusage.nthreads);
}

bool_t hostUsageElem(XDR *xdrs, void *hr, ZORHeader *hdr)
{
    return xdr_hRusage(xdrs, (struct hostRusage *)hr, hdr);
}

bool_t xdr_jobInfoReply_hRusage(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op != XDR_ENCODE) {
        freeHostRusage(r->numHRusage, &r->hRusage);
        r->hRusage = NULL;
        r->numHRusage = 0;
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
        int n;
        if (!xdrInt_(xdrs, &n) || !countFits_(xdrs, n, MIN_ENTRY_BYTES))
            return FALSE;
        if (n == 0)
            return TRUE;
        if ((r->hRusage = (struct hostRusage *)calloc((size_t)n, sizeof *r->hRusage)) == NULL)
            return FALSE;
        r->numHRusage = n;
        for (int i = 0; i < n; i++)
            if (!xdr_arrayElement(xdrs, &r->hRusage[i], hdr, hostUsageElem))
                return FALSE;
        return TRUE;
    }
    int valid = 0;
    for (int i = 0; r->hRusage != NULL && i < r->numHRusage; i++)
        valid += hRusageSent_(&r->hRusage[i]);
    if (!xdrInt_(xdrs, &valid))
        return FALSE;
    for (int i = 0; r->hRusage != NULL && i < r->numHRusage; i++)
        if (hRusageSent_(&r->hRusage[i]) && !xdr_arrayElement(xdrs, &r->hRusage[i], hdr, hostUsageElem))
            return FALSE;
    return TRUE;
}

bool_t xdr_jobInfoReply_counter(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return xdr_intRun_(xdrs, r->counter, JGRP_NUM_COUNTERS);
}

bool_t xdr_jobInfoReply_aps(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    return xdr_float(xdrs, &r->apsValue1) && xdr_float(xdrs, &r->apsValue2) && xdr_float(xdrs, &r->apsValue3) &&
           xdrInt_(xdrs, &r->apsInt) && xdrTime_(xdrs, &r->apsTime);
}

// ---- Values kept in the submission's extension list -------------------------

enum setFeed { FEED_KEY, FEED_ALL };

bool_t codeExtValue(XDR *xdrs, struct jobInfoReply *r, int key, setFeed feed, bool emptyFirst)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (r->jobBill == NULL)
        return FALSE;
    struct submit_ext **ext = &r->jobBill->submitExt;
    struct id_VarStringSet set;
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE && *ext != NULL) {
        for (int i = 0; i < (*ext)->count; i++) {
            if ((feed == FEED_KEY && (*ext)->ids[i] != key) || (*ext)->values[i] == NULL)
                continue;
            if (!add_VarStringSet(&set, (*ext)->ids[i], (*ext)->values[i])) {
                freeId_VarStringSet(&set);
                return FALSE;
            }
        }
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        if (emptyFirst && get_pairFromSubmit_ext(*ext, key) != NULL)
            add_pair2submit_ext(ext, key, "");
        for (int i = 0; i < set.num; i++)
            if (set.entries[i].id == key)
                add_pair2submit_ext(ext, key, set.entries[i].str);
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

#define EXT_VALUE(name, key, feed, emptyFirst) \
    bool_t xdr_jobInfoReply_##name(XDR *xdrs, struct jobInfoReply *r, ZORHeader *) \
    { \
        return codeExtValue(xdrs, r, key, feed, emptyFirst); \
    }

EXT_VALUE(AbsRunLimit, SUBMIT_EXT_ABS_RUNLIMIT, FEED_KEY, false)
EXT_VALUE(requeueTime, SUBMIT_EXT_REQUEUE_TIME, FEED_KEY, false)
EXT_VALUE(PendTimeLimit, SUBMIT_EXT_PEND_LIMIT, FEED_ALL, false)
EXT_VALUE(EligiblePendTimeLimit, SUBMIT_EXT_ELIGIBLE_PEND_LIMIT, FEED_ALL, false)
EXT_VALUE(effectivePendTimeLimit, SUBMIT_EXT_EFFECTIVE_PEND_LIMIT, FEED_KEY, false)
EXT_VALUE(effectiveEligiblePendTimeLimit, SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT, FEED_KEY, false)
EXT_VALUE(gpuEffReqStr, SUBMIT_EXT_GPU_EFFECTIVE, FEED_KEY, true)
EXT_VALUE(mervotcmd, SUBMIT_EXT_MERVOT_METHOD, FEED_KEY, true)
EXT_VALUE(k8s, SUBMIT_EXT_K8S_DATA, FEED_KEY, true)

bool_t xdr_jobInfoReply_planstarttime(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    struct extJobInfoEnt *ext = &r->extJobInfoEnt;
    struct id_VarStringSet set;
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE && (ext->flag & EXT_FUTURE_ALLOC) && ext->futureAlloc.allocStartTime > 0) {
        char text[1024];
        snprintf(text, sizeof text, "%ld", (long)ext->futureAlloc.allocStartTime);
        if (!add_VarStringSet(&set, SUBMIT_EXT_PLAN_START, text))
            return FALSE;
    }
    bool_t ok = xdr_id_VarStringSet(xdrs, &set);
    for (int i = 0; ok && xdrs->x_op == XDR_DECODE && i < set.num; i++) {
        if (set.entries[i].id != SUBMIT_EXT_PLAN_START || set.entries[i].str == NULL)
            continue;
        ext->flag |= EXT_FUTURE_ALLOC;
        ext->futureAlloc.allocStartTime = (time_t)atol(set.entries[i].str);
    }
    freeId_VarStringSet(&set);
    return ok;
}

// ---- External messages and signal extension --------------------------------

const char GPU_MSG_MARK[] = ":gpus=";

bool_t xdr_jobInfoReply_GPUAllocPost(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++) {
            struct jobExternalMsgReply *m = r->extMsg[i];
            if (m == NULL || m->msgIdx != 0 || m->desc == NULL || strstr(m->desc, GPU_MSG_MARK) == NULL)
                continue;
            int one = 1;
            return xdrInt_(xdrs, &one) && xdr_var_string(xdrs, &m->desc) && xdrInt_(xdrs, &m->msgIdx);
        }
        int none = 0;
        return xdrInt_(xdrs, &none);
    }
    freeExtMsgs_(r);
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int n;
    if (!xdrInt_(xdrs, &n))
        return FALSE;
    if (n < 1)
        return TRUE;
    if (!countFits_(xdrs, n, MIN_ENTRY_BYTES) ||
        (r->extMsg = (struct jobExternalMsgReply **)calloc((size_t)n, sizeof *r->extMsg)) == NULL)
        return FALSE;
    r->numExtMsg = n;
    for (int i = 0; i < n; i++)
        if ((r->extMsg[i] = (struct jobExternalMsgReply *)calloc(1, sizeof *r->extMsg[i])) == NULL)
            return FALSE;
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &r->extMsg[i]->desc) || !xdrInt_(xdrs, &r->extMsg[i]->msgIdx)) {
            for (int j = 0; j <= i; j++) {
                free(r->extMsg[j]->desc);
                r->extMsg[j]->desc = NULL;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// The pairs this codec decoded itself, on its own failure.
void releaseSigExt(struct jobSigExt *sig)
{
    for (int i = 0; sig->kvs != NULL && i < sig->numkvs; i++) {
        free(sig->kvs[i].key);
        free(sig->kvs[i].val);
    }
    free(sig->kvs);
    sig->kvs = NULL;
    sig->numkvs = 0;
}

bool_t xdr_jobInfoReply_sigExt(XDR *xdrs, struct jobInfoReply *r, ZORHeader *)
{
    struct jobSigExt *sig = &r->extJobInfoEnt.sigExt;
    if (xdrs->x_op == XDR_ENCODE) {
        // A count without its pairs, or below zero (as a peer's extended
        // block may leave it), has no pairs to follow it: refused, or the
        // reader would take the next field for pairs.
        if (sig->numkvs < 0 || (sig->numkvs > 0 && sig->kvs == NULL) || !xdrInt_(xdrs, &sig->numkvs))
            return FALSE;
        for (int i = 0; i < sig->numkvs; i++)
            if (!xdr_var_string(xdrs, &sig->kvs[i].key) || !xdr_var_string(xdrs, &sig->kvs[i].val))
                return FALSE;
        return TRUE;
    }
    // The pairs may share their block with other members of the extended
    // block (the engine lets two fields point at one block): only the whole
    // block is released.
    freeExtJobBlock_(&r->extJobInfoEnt);
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int n;
    if (!xdrInt_(xdrs, &n))
        return FALSE;
    if (n == 0)
        return TRUE;
    if (!countFits_(xdrs, n, MIN_ENTRY_BYTES)
        || (sig->kvs = (struct keyVal *)calloc((size_t)n, sizeof *sig->kvs)) == NULL)
        return FALSE;
    sig->numkvs = n;
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &sig->kvs[i].key) || !xdr_var_string(xdrs, &sig->kvs[i].val)) {
            releaseSigExt(sig);
            return FALSE;
        }
    }
    return TRUE;
}


// ---- Records attached to the reply ------------------------------------------

bool_t xdr_jobInfoReply_gkinfo(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_ENCODE) {
        int flag = r->gkinfo != NULL;
        return xdrInt_(xdrs, &flag) && (!flag || xdr_gkInfo(xdrs, r->gkinfo, hdr));
    }
    int flag = 0;
    bool_t read = xdrs->x_op == XDR_DECODE && xdrInt_(xdrs, &flag);
    if (!read || flag != 1) {
        freeGkInfoOf_(r);
        return xdrs->x_op == XDR_FREE || read;
    }
    // The last job's record is decoded over, its buffers kept.
    if (r->gkinfo == NULL && (r->gkinfo = (struct gkInfo *)calloc(1, sizeof *r->gkinfo)) == NULL)
        return FALSE;
    if (!xdr_gkInfo(xdrs, r->gkinfo, hdr)) {
        r->gkinfo = NULL;   // a failed decode releases the record itself
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jobInfoReply_pendingReasonInfo(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    static const char fname[] = "xdr_jobInfoReply_pendingReasonInfo";
    if (xdrs == NULL || r == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op != XDR_ENCODE) {
        freePendingReasons_(r);
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
    }
    if (hdr->version < REPLY_V_PENDING) {
        if (xdrs->x_op == XDR_DECODE)
            r->firstJobId = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE && r->firstJobId == NOT_ENCODE_FIRST_JOB_ID)
        return FALSE;
    if (!xdr_longId(xdrs, &r->firstJobId, hdr)) {
        zo_syslog(LOG_ERR, failedMsg_, fname, "xdr_int");
        return FALSE;
    }
    if (r->firstJobId != 0) {
        if (xdrs->x_op == XDR_DECODE) {
            r->numPendingReasonInfo = 0;
            r->pendingReasonInfo = NULL;
        }
        return TRUE;
    }
    int n = r->numPendingReasonInfo;
    if (!xdrInt_(xdrs, &n)) {
        zo_syslog(LOG_ERR, failedMsg_, fname, "xdr_int");
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        if (n < 1)
            return TRUE;
        if (!countFits_(xdrs, n, MIN_ENTRY_BYTES) ||
            (r->pendingReasonInfo = (struct pendingReasonInfo *)calloc((size_t)n, sizeof *r->pendingReasonInfo)) ==
                NULL) {
            zo_syslog(LOG_ERR, failedMsg_, fname, "calloc");
            return FALSE;
        }
        r->numPendingReasonInfo = n;
    }
    // Only the first record travels; the others of a longer list stay zero.
    if (r->pendingReasonInfo != NULL && !xdr_pendingReasonInfo(xdrs, &r->pendingReasonInfo[0], hdr)) {
        zo_syslog(LOG_ERR, failedMsg_, fname, "xdr_pendingReasonInfo");
        if (xdrs->x_op == XDR_DECODE)
            freePendingReasons_(r);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jobInfoReply_gpuAlloc(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    static const char fname[] = "xdr_jobInfoReply_gpuAlloc";
    if (r == NULL)
        return FALSE;
    struct extJobInfoEnt *ext = &r->extJobInfoEnt;
    if (xdrs->x_op == XDR_ENCODE) {
        int has = ext->gpuAlloc != NULL;
        if (!xdrInt_(xdrs, &has)) {
            zo_syslog(LOG_ERR, failedItemMsg_, fname, "xdr_int", "hasGpuAlloc");
            return FALSE;
        }
        return !has || xdr_gpuAlloc(xdrs, ext->gpuAlloc, hdr);
    }
    // As for the signal pairs: GPU records decoded by the engine may be
    // shared, and their reference counts came from the peer.
    freeExtJobBlock_(ext);
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int has;
    if (!xdrInt_(xdrs, &has)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fname, "xdr_int", "hasGpuAlloc");
        return FALSE;
    }
    if ((ext->gpuAlloc = (struct gpuJobData *)calloc(1, sizeof *ext->gpuAlloc)) == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, fname, "calloc", "gpuAlloc");
        return FALSE;
    }
    return has != 1 || xdr_gpuAlloc(xdrs, ext->gpuAlloc, hdr);
}

}  // namespace

// Rows in the list's order; the lookup takes the first row of an id.
#define FIELD_ROW(id, name, ...) {id, xdr_jobInfoReply_##name},
const struct jobInfoReplyField jobInfoReplyXdrFunc[JOBINFO_FIELD_ROWS] = {JOB_QUERY_FIELDS(FIELD_ROW, FIELD_ROW)};
#undef FIELD_ROW

// Every field of every streamed job is looked up: the rows are indexed by
// id once, the first row of an id holding its place.
static const std::array<int, JOBINFO_NUM_FIELDS> &rowsById()
{
    static const std::array<int, JOBINFO_NUM_FIELDS> rowOf = [] {
        std::array<int, JOBINFO_NUM_FIELDS> rows;
        rows.fill(-1);
        for (int i = JOBINFO_FIELD_ROWS - 1; i >= 0; i--) {
            int fid = jobInfoReplyXdrFunc[i].id;
            if (fid >= 0 && fid < JOBINFO_NUM_FIELDS)
                rows[(size_t)fid] = i;
        }
        return rows;
    }();
    return rowOf;
}

int getJobInfoReplyColIndex(int id)
{
    if (id < 0 || id >= JOBINFO_NUM_FIELDS)
        return -1;
    return rowsById()[(size_t)id];
}

int askedUnsuptField(int numFields, const int *fields, int limit)
{
    if (numFields < 1 || fields == NULL || limit < 1)
        return 0;
    for (int i = 0; i < numFields; i++)
        if (fields[i] >= limit)
            return 1;
    return 0;
}

// ---- The query ---------------------------------------------------------------

static void releaseQuery(struct jobInfoQuery *q)
{
    free(q->fields);
    q->fields = NULL;
    q->numFields = 0;
    free(q->queryString);
    q->queryString = NULL;
    freeSubmitExt(&q->submitExt);
}

bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *q, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        releaseQuery(q);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        q->fields = NULL;
        q->queryString = NULL;
        q->submitExt = NULL;
    }
    if (!xdrInt_(xdrs, &q->numFields))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        if (!countFits_(xdrs, q->numFields, MIN_ENTRY_BYTES)) {
            q->numFields = 0;
            return FALSE;
        }
        if (q->numFields > 0 && (q->fields = (int *)calloc((size_t)q->numFields, sizeof(int))) == NULL) {
            q->numFields = 0;
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; q->fields != NULL && i < q->numFields; i++) {
        if (!xdrInt_(xdrs, &q->fields[i])) {
            if (xdrs->x_op == XDR_DECODE) {
                free(q->fields);
                q->fields = NULL;
                q->numFields = 0;
            }
            return FALSE;
        }
    }
    if (!xdr_var_string(xdrs, &q->queryString))
        return FALSE;
    if (hdr->version < JOBINFOQUERY_EXT_VERSION)
        return TRUE;
    struct id_VarStringSet set;
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE && q->submitExt != NULL) {
        for (int i = 0; i < q->submitExt->count; i++) {
            if (!add_VarStringSet(&set, q->submitExt->ids[i], q->submitExt->values[i])) {
                freeId_VarStringSet(&set);
                return FALSE;
            }
        }
    }
    bool_t ok = xdr_id_VarStringSet(xdrs, &set);
    for (int i = 0; ok && xdrs->x_op == XDR_DECODE && i < set.num; i++)
        add_pair2submit_ext(&q->submitExt, set.entries[i].id, set.entries[i].str);
    freeId_VarStringSet(&set);
    return ok;
}

int sizeofJobInfoQuery(const struct jobInfoQuery *q)
{
    return 20 + 8 * q->numFields + 8 + xdrsize_pad_(q->queryString) + xdrsize_submit_ext(q->submitExt);
}

// A block decoded into the room goes with the room.
static void dropExtBlock(struct extJobInfoEnt *ext, struct extBlockRoom_ *room)
{
    if (room != NULL && room->block == ext)
        releaseExtBlockRoom_(room);
    else
        freeExtJobBlock_(ext);
}

static bool_t codeExtBlock(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr, struct extBlockRoom_ *room)
{
    static const char fname[] = "xdr_jobInfoQueryReply";
    struct extJobInfoEnt *ext = &r->extJobInfoEnt;
    if (xdrs->x_op == XDR_ENCODE) {
        if (!xdr_complex(xdrs, ext, __structinfo_extJobInfoEnt)) {
            zo_syslog(LOG_ERR, failedMsg_, fname, "xdr_complex(XDR_ENCODE)");
            dropExtBlock(ext, room);
            return FALSE;
        }
        if (hdr->version == REPLY_V_EXT)
            hdr->reserved0 |= JOBINFO_HDR_EXT_JOB;
        return TRUE;
    }
    // What the block's own fields decoded above, or the previous job left,
    // is released before the block itself is read (the room's block went
    // before the fields).
    freeExtJobBlock_(ext);
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!replySendsBlock_(hdr->version, hdr->reserved0, JOBINFO_HDR_EXT_JOB))
        return TRUE;
    if (!(room != NULL ? xdr_extJobBlockKept_(xdrs, ext, room) : xdr_complex(xdrs, ext, __structinfo_extJobInfoEnt))) {
        dropExtBlock(ext, room);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jobInfoQueryReply(XDR *xdrs, struct jobInfoQueryReply *qr, ZORHeader *hdr)
{
    struct jobInfoQuery *q = qr->query;
    struct jobInfoReply *r = qr->reply;
    // The block of the last decode in the room goes first: the fields below
    // release the block they decode into, which must then be empty.
    if (qr->extRoom != NULL && qr->extRoom->block == &r->extJobInfoEnt && xdrs->x_op != XDR_ENCODE)
        releaseExtBlockRoom_(qr->extRoom);
    // The codecs touch the reply only: the field list and the row index
    // are read once for all fields.
    const int *fields = q->fields;
    int numFields = fields != NULL ? q->numFields : 0;
    const std::array<int, JOBINFO_NUM_FIELDS> &rows = rowsById();
    for (int i = 0; i < numFields; i++) {
        int id = fields[i];
        if (id < 0 || id >= JOBINFO_NUM_FIELDS)
            return FALSE;
        int row = rows[(size_t)id];
        if (row < 0)
            continue;
        if (!jobInfoReplyXdrFunc[row].codec(xdrs, r, hdr))
            return FALSE;
    }
    return codeExtBlock(xdrs, r, hdr, qr->extRoom);
}
