// Codecs of the single-exchange job requests. A forced-run host travels as
// "host#slots" when it asks for slots; the queue-jobs reply allocates one
// entry per job and releases everything when any entry fails.
#include "zuk.xdrjobctl.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// ---- Forced run -------------------------------------------------------------

static void freeRunJobHosts(struct runJobReq *req)
{
    for (int i = 0; req->hostname != NULL && i < req->numHosts; i++)
        free(req->hostname[i]);
    free(req->hostname);
    free(req->slots);
    req->hostname = NULL;
    req->slots = NULL;
    req->numHosts = 0;
}

bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeRunJobHosts(req);
        return TRUE;
    }
    int number = 0, index = 0;
    if (xdrs->x_op == XDR_ENCODE)
        jobId64To32(req->jobId, &number, &index);
    if (!xdr_int(xdrs, &req->numHosts) || !xdr_int(xdrs, &number) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        req->hostname = NULL;
        req->slots = NULL;
        if (!countFits_(xdrs, req->numHosts, 4)) {
            req->numHosts = 0;
            return FALSE;
        }
        size_t n = (size_t)req->numHosts;
        if ((req->hostname = (char **)calloc(n ? n : 1, sizeof(char *))) == NULL)
            return FALSE;
        if ((req->slots = (int *)calloc(n ? n : 1, sizeof(int))) == NULL) {
            free(req->hostname);
            req->hostname = NULL;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numHosts; i++) {
        if (xdrs->x_op == XDR_ENCODE) {
            std::string name = req->hostname[i] != NULL ? req->hostname[i] : "";
            if (req->slots != NULL && req->slots[i] > 0)
                name += "#" + std::to_string(req->slots[i]);
            char *p = name.data();
            if (!xdr_var_string(xdrs, &p))
                return FALSE;
            continue;
        }
        if (!xdr_var_string(xdrs, &req->hostname[i])) {
            freeRunJobHosts(req);
            return FALSE;
        }
        char *mark = vyd_strrchr(req->hostname[i], '#');
        if (mark != NULL) {
            *mark = '\0';
            req->slots[i] = atoi(mark + 1);
        }
    }
    if (xdrs->x_op == XDR_DECODE && hdr->version < RUNJOB_INDEX_VERSION)
        index = 0;
    else if (!xdr_int(xdrs, &index)) {
        if (xdrs->x_op == XDR_DECODE)
            freeRunJobHosts(req);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(&req->jobId, number, index);
    return TRUE;
}

// ---- Jobs of a list of queues ----------------------------------------------

void free_jobExtschInfoReq(struct jobExtschInfoReq *req)
{
    if (req == NULL)
        return;
    for (int i = 0; req->queues != NULL && i < req->numQueues; i++)
        free(req->queues[i]);
    free(req->queues);
    req->queues = NULL;
    req->numQueues = 0;
}

static bool_t queueNameElement(XDR *xdrs, void *name, ZORHeader *)
{
    return xdr_var_string(xdrs, (char **)name);
}

bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free_jobExtschInfoReq(req);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(req, 0, sizeof *req);
    if (!xdr_int(xdrs, &req->numQueues))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE && req->numQueues > 0) {
        if (!countFits_(xdrs, req->numQueues, 8) ||
            (req->queues = (char **)calloc((size_t)req->numQueues, sizeof(char *))) == NULL) {
            req->numQueues = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numQueues; i++) {
        if (!xdr_arrayElement(xdrs, &req->queues[i], hdr, queueNameElement)) {
            if (xdrs->x_op == XDR_DECODE)
                free_jobExtschInfoReq(req);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_jobExtschInfoReq(const struct jobExtschInfoReq *req)
{
    if (req == NULL)
        return 0;
    int sum = 4;
    for (int i = 0; req->queues != NULL && i < req->numQueues; i++)
        sum += xdrsize_str_(req->queues[i]) + 4;
    return sum;
}

bool_t xdr_jobExtschInfo(XDR *xdrs, struct jobExtschInfo *job, ZORHeader *hdr)
{
    if (xdrs == NULL || job == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        memset(job, 0, sizeof *job);
    int number = 0, index = 0;
    if (xdrs->x_op == XDR_ENCODE)
        jobId64To32(job->jobId, &number, &index);
    if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &index) || !xdr_int(xdrs, &job->value) ||
        !xdr_time_t(xdrs, &job->timeValue) || !xdr_jRusage(xdrs, &job->runRusage, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(&job->jobId, number, index);
    if (xdrs->x_op == XDR_ENCODE || hdr->version >= EXTSCH_NTHREADS_VERSION) {
        if (!xdr_int(xdrs, &job->runRusage.nthreads))
            return FALSE;
    } else {
        job->runRusage.nthreads = 0;
    }
    if (hdr->version >= EXTSCH_KVP_VERSION && !xdr_jruKVP(xdrs, &job->runRusage, hdr)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobExtschInfo", "xdr_jruKVP");
        return FALSE;
    }
    return TRUE;
}

// The usage's lists and its key/value extension go with the entry.
static void freeExtschJob(struct jobExtschInfo *job)
{
    if (job == NULL)
        return;
    free(job->runRusage.pidInfo);
    free(job->runRusage.pgid);
    freeKeyValue(job->runRusage.kvps.array, job->runRusage.kvps.numKVP);
    free(job->runRusage.kvps.array);
    free(job);
}

void free_jobExtschInfoReply(struct jobExtschInfoReply *reply)
{
    if (reply == NULL)
        return;
    for (int i = 0; reply->jobs != NULL && i < reply->numJobs; i++)
        freeExtschJob(reply->jobs[i]);
    free(reply->jobs);
    reply->jobs = NULL;
    reply->numJobs = 0;
}

static bool_t extschJobElement(XDR *xdrs, void *job, ZORHeader *hdr)
{
    return xdr_jobExtschInfo(xdrs, (struct jobExtschInfo *)job, hdr);
}

bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free_jobExtschInfoReply(reply);
        return TRUE;
    }
    bool dec = xdrs->x_op == XDR_DECODE;
    if (dec)
        memset(reply, 0, sizeof *reply);
    if (!xdr_int(xdrs, &reply->numJobs))
        return FALSE;
    if (dec && reply->numJobs > 0) {
        if (!countFits_(xdrs, reply->numJobs, 40) ||
            (reply->jobs = (struct jobExtschInfo **)calloc((size_t)reply->numJobs, sizeof(void *))) == NULL) {
            reply->numJobs = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < reply->numJobs; i++) {
        if (dec && (reply->jobs[i] = (struct jobExtschInfo *)calloc(1, sizeof(struct jobExtschInfo))) == NULL) {
            free_jobExtschInfoReply(reply);
            return FALSE;
        }
        if (!xdr_arrayElement(xdrs, reply->jobs[i], hdr, extschJobElement)) {
            if (dec)
                free_jobExtschInfoReply(reply);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_jobExtschInfoReply(const struct jobExtschInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    int sum = 4;
    for (int i = 0; reply->jobs != NULL && i < reply->numJobs; i++) {
        struct jRusage *ru = &reply->jobs[i]->runRusage;
        sum += 56 + 20 * ru->npids + 8 * ru->npgids + xdrsize_jruKVP(&ru->kvps);
    }
    return sum;
}

// ---- Job diagnosis ----------------------------------------------------------

const structinfo __structinfo_jobDiagnoseReq[] = {
    {0, "jobId", offsetof(struct jobDiagnoseReq, jobId), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "fileName", offsetof(struct jobDiagnoseReq, fileName), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "options", offsetof(struct jobDiagnoseReq, options), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "count", offsetof(struct jobDiagnoseReq, count), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "arrayIdx", offsetof(struct jobDiagnoseReq, arrayIdx), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct jobDiagnoseReq)};

bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    return xdr_complex(xdrs, req, __structinfo_jobDiagnoseReq);
}

int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req)
{
    return req == NULL ? 0 : xdrsize_complex(req, __structinfo_jobDiagnoseReq);
}

// ---- Diagnosis --------------------------------------------------------------

bool_t xdr_diagnoseJobReq(XDR *xdrs, struct diagnoseJobReq *req, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(req->jobs);
        req->jobs = NULL;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        req->numJobs = 0;
        req->jobs = NULL;
    }
    if (!xdr_int(xdrs, &req->numJobs))
        return FALSE;
    if (decode) {
        if (!countFits_(xdrs, req->numJobs, 8)) {
            req->numJobs = 0;
            return FALSE;
        }
        if (req->numJobs > 0 && (req->jobs = (int64_t *)calloc((size_t)req->numJobs, sizeof(int64_t))) == NULL) {
            req->numJobs = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numJobs; i++) {
        int number = 0, index = 0;
        if (!decode)
            jobId64To32(req->jobs[i], &number, &index);
        if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &index)) {
            if (decode) {
                free(req->jobs);
                req->jobs = NULL;
                req->numJobs = 0;
            }
            return FALSE;
        }
        if (decode)
            jobId32To64(&req->jobs[i], number, index);
    }
    return TRUE;
}

int xdrsize_diagnoseJobReq(const struct diagnoseJobReq *req)
{
    return req == NULL ? 0 : 8 * req->numJobs + 4;
}

bool_t xdr_diagnoseQueryReq(XDR *xdrs, struct diagnoseQueryReq *req, ZORHeader *)
{
    if (req == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(req->fileName);
        req->fileName = NULL;
        return TRUE;
    }
    return xdr_int(xdrs, &req->options) && xdr_int(xdrs, &req->count) && xdr_VAR_stringA(xdrs, &req->fileName);
}

int xdrsize_diagnoseQueryReq(const struct diagnoseQueryReq *req)
{
    if (req == NULL)
        return 0;
    return 8 + xdrsize_str_(req->fileName);
}

// ---- Pending-reason summary --------------------------------------------------

const structinfo __structinfo_jobPendingSummaryElem[] = {
    {0, "reasonmsg", offsetof(struct jobPendingSummaryElem, reasonmsg), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "reasoncategory", offsetof(struct jobPendingSummaryElem, reasoncategory), FIELDTYPE_ELEM, &xdr_prim_int,
     NULL},
    {2, "pendjobsnum", offsetof(struct jobPendingSummaryElem, pendjobsnum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "occurrence", offsetof(struct jobPendingSummaryElem, occurrence), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "candidateflag", offsetof(struct jobPendingSummaryElem, candidateflag), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct jobPendingSummaryElem)};

const structinfo __structinfo_jobPendingSummary[] = {
    {0, "nMainreasons", offsetof(struct jobPendingSummary, nMainreasons), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "mainreasons", offsetof(struct jobPendingSummary, mainreasons), 0, NULL, __structinfo_jobPendingSummaryElem},
    {2, "nHostreasons", offsetof(struct jobPendingSummary, nHostreasons), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "hostreasons", offsetof(struct jobPendingSummary, hostreasons), 2, NULL, __structinfo_jobPendingSummaryElem},
    {4, "nCandidaterns", offsetof(struct jobPendingSummary, nCandidaterns), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "candidaterns", offsetof(struct jobPendingSummary, candidaterns), 4, NULL,
     __structinfo_jobPendingSummaryElem},
    {6, "nNoncandidaterns", offsetof(struct jobPendingSummary, nNoncandidaterns), FIELDTYPE_ELEM, &xdr_prim_int,
     NULL},
    {7, "noncandidaterns", offsetof(struct jobPendingSummary, noncandidaterns), 6, NULL,
     __structinfo_jobPendingSummaryElem},
    STRUCTINFO_END(struct jobPendingSummary)};

bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *summary, ZORHeader *)
{
    if (xdrs == NULL || summary == NULL)
        return FALSE;
    return xdr_complex(xdrs, summary, __structinfo_jobPendingSummary);
}

int xdrsize_jobPendingSummary(struct jobPendingSummary *summary)
{
    return summary == NULL ? 0 : xdrsize_complex(summary, __structinfo_jobPendingSummary);
}
