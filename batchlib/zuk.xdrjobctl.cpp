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
    // The NULL test guards the loop because numHosts can still hold a count while hostname is
    // NULL, as after a failed slots allocation. Entries not yet decoded are NULL from calloc and
    // free ignores them, so a half-read list can be released here too.
    for (int i = 0; req->hostname != NULL && i < req->numHosts; i++)
        free(req->hostname[i]);
    free(req->hostname);
    free(req->slots);
    // Clearing the pointers and the count lets a later XDR_FREE pass over the same request run
    // without freeing anything twice.
    req->hostname = NULL;
    req->slots = NULL;
    req->numHosts = 0;
}

// The wire order is host count, job number, options, host strings and, last, the array index. The
// 64-bit job id is split before encoding and rebuilt once the index is known. A decode that fails
// in the host loop or at the index releases both lists; a failed encode leaves the caller's lists
// alone.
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
        // A host string takes at least its 4-byte length word, so a count of 100 needs 400 bytes
        // still to come. The check stands before the allocations because they are sized by this
        // count.
        if (!countFits_(xdrs, req->numHosts, 4)) {
            req->numHosts = 0;
            return FALSE;
        }
        size_t n = (size_t)req->numHosts;
        // An empty list still allocates one entry, since calloc of zero bytes may return NULL and
        // would then pass for a lack of memory. The zero fill matters as well: unread names stay
        // NULL for the cleanup, and a host without a slot mark keeps 0 slots.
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
            // The text is built in a local string, so the caller's name stays unchanged. Host
            // "hostA" with 4 slots travels as "hostA#4", and with 0 slots or no slots array as
            // plain "hostA". A NULL name goes out as an empty string, which keeps the number of
            // strings equal to numHosts.
            std::string name = req->hostname[i] != NULL ? req->hostname[i] : "";
            if (req->slots != NULL && req->slots[i] > 0)
                name += "#" + std::to_string(req->slots[i]);
            char *p = name.data();
            if (!xdr_var_string(xdrs, &p))
                return FALSE;
            continue;
        }
        // Only a decode gets here: encoding continued the loop above and XDR_FREE returned at the
        // top.
        if (!xdr_var_string(xdrs, &req->hostname[i])) {
            freeRunJobHosts(req);
            return FALSE;
        }
        // The search runs from the end, so the last '#' splits the text. "hostA#4" is cut in place
        // to "hostA" and slots becomes 4; without a mark the name stays whole and slots keeps its
        // zero.
        char *mark = vyd_strrchr(req->hostname[i], '#');
        if (mark != NULL) {
            *mark = '\0';
            req->slots[i] = atoi(mark + 1);
        }
    }
    // The version gate applies to reading only. With header version 7 the index becomes 0 and no
    // bytes are consumed, with version 8 it is read. An encode writes the index whatever the
    // header says.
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

// Adapts the string codec to the callback signature of xdr_arrayElement. The void pointer is the
// address of the queue's char pointer, not the text itself, so a decode can store the string it
// allocates.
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
    // Zeroing the request first means a failed read of the count leaves no stale pointer for a
    // later free.
    if (xdrs->x_op == XDR_DECODE)
        memset(req, 0, sizeof *req);
    if (!xdr_int(xdrs, &req->numQueues))
        return FALSE;
    // A count of zero allocates nothing and leaves queues NULL. Otherwise the count must fit at 8
    // bytes per queue, the element's length word plus the string's own, before calloc is tried.
    // Both failures reset numQueues, so the count does not promise entries that don't exist.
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
    // Starts with the 4 bytes of the count. Each queue then adds its string size and 4 more for
    // the length word in front of an array element.
    int sum = 4;
    for (int i = 0; req->queues != NULL && i < req->numQueues; i++)
        sum += xdrsize_str_(req->queues[i]) + 4;
    return sum;
}

// Codes one reply entry. The number and index are joined into jobId after the fixed fields are
// read. Releasing an entry is not done here but in freeExtschJob, so a failed decode leaves its
// partial lists attached for the caller to free.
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
        !xdrTime_(xdrs, &job->timeValue) || !xdr_jRusage(xdrs, &job->runRusage, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(&job->jobId, number, index);
    // Reading and writing differ: an encode sends the thread count for whatever version the header
    // holds, while a decode takes it from version 13 on and otherwise sets 0.
    if (xdrs->x_op == XDR_ENCODE || hdr->version >= EXTSCH_NTHREADS_VERSION) {
        if (!xdr_int(xdrs, &job->runRusage.nthreads))
            return FALSE;
    } else {
        job->runRusage.nthreads = 0;
    }
    // Unlike the thread count, this extension follows the header version in both directions. With
    // version 20, for example, a decode reads the thread count but skips the key/value part.
    if (hdr->version >= EXTSCH_KVP_VERSION && !xdr_jruKVP(xdrs, &job->runRusage, hdr)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_jobExtschInfo", "xdr_jruKVP");
        return FALSE;
    }
    return TRUE;
}

// The usage's lists and its key/value extension go with the entry.
static void freeExtschJob(struct jobExtschInfo *job)
{
    // Entries can be NULL when a reply is released after a failure halfway through its list.
    if (job == NULL)
        return;
    free(job->runRusage.pidInfo);
    free(job->runRusage.pgid);
    // The contents of the key/value pairs go before the array that holds them, because
    // freeKeyValue still needs to walk it.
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

// Jobs are held as an array of pointers, with one separate allocation per entry. On a decode, a
// failure at any entry releases the entire reply through free_jobExtschInfoReply, so the caller
// gets a full list or none; a failed encode leaves the caller's reply as it was.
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
        // The pointer array is allocated only if the bytes left can hold the count at 40 bytes per
        // job, so 1000 jobs need at least 40000 bytes. Resetting numJobs on failure keeps the
        // count in step with the missing array.
        if (!countFits_(xdrs, reply->numJobs, 40) ||
            (reply->jobs = (struct jobExtschInfo **)calloc((size_t)reply->numJobs, sizeof(void *))) == NULL) {
            reply->numJobs = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < reply->numJobs; i++) {
        // numJobs already holds the full count while the later pointers are still NULL from
        // calloc. The release therefore walks the whole array and relies on freeExtschJob to skip
        // those.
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
        // Grows with the usage lists: a job with 2 pids and 1 pgid adds 56 + 40 + 8 = 104 bytes,
        // plus its key/value part. The entries themselves must not be NULL here.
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

// The field table above drives the coding, and the operation in xdrs is passed through, so there
// is no separate XDR_FREE branch. The job id travels as a plain int with the array index as a
// field of its own, not as a split 64-bit id.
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
    // Both fields are reset before the first read, so a decode that fails early leaves nothing to
    // release.
    if (decode) {
        req->numJobs = 0;
        req->jobs = NULL;
    }
    if (!xdr_int(xdrs, &req->numJobs))
        return FALSE;
    if (decode) {
        // A job costs exactly 8 bytes here, its number and its index, so the count can be checked
        // against the bytes left before the array is allocated.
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
            // A decode drops the partial array and the count together; when encoding, the array
            // belongs to the caller and is left alone.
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
    // One word for the count and two for each job: 3 jobs give 8 * 3 + 4 = 28 bytes.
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
    // The fields travel in this order, and the first failure stops the chain. The 8 in
    // xdrsize_diagnoseQueryReq covers the two ints.
    return xdr_int(xdrs, &req->options) && xdr_int(xdrs, &req->count) && xdr_VAR_stringA(xdrs, &req->fileName);
}

int xdrsize_diagnoseQueryReq(const struct diagnoseQueryReq *req)
{
    if (req == NULL)
        return 0;
    return 8 + xdrsize_str_(req->fileName);
}

// ---- Resize -----------------------------------------------------------------

const structinfo __structinfo_job_resize_request[] = {
    {0, "jobId", offsetof(struct job_resize_request, jobId), FIELDTYPE_ELEM, &xdr_prim_long, NULL},
    {1, "options", offsetof(struct job_resize_request, options), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "min", offsetof(struct job_resize_request, min), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "max", offsetof(struct job_resize_request, max), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "notifyCmd", offsetof(struct job_resize_request, notifyCmd), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct job_resize_request)};

bool_t xdr_jobResizeRequest(XDR *xdrs, struct job_resize_request *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    return xdr_complex(xdrs, req, __structinfo_job_resize_request);
}

int xdrsize_jobResizeRequest(struct job_resize_request *req)
{
    return req == NULL ? 0 : xdrsize_complex(req, __structinfo_job_resize_request);
}

// Takes the addresses of the fields so that it can reset them in the caller's record. It copes
// with one array missing, which happens when only one of the two allocations in
// xdr_jobResizeRelease succeeded.
static void freeHostSlots(char ***hosts, int **slots, int *count)
{
    if (*hosts != NULL)
        for (int i = 0; i < *count; i++)
            free((*hosts)[i]);
    free(*hosts);
    *hosts = NULL;
    free(*slots);
    *slots = NULL;
    *count = 0;
}

// A job id as number then index, with no version gate.
static bool_t jobIdBoth(XDR *xdrs, int64_t *jobId)
{
    int number = 0, index = 0;
    // Only a decode starts from zeros; the id must be split before the two ints are written and
    // joined after both are read.
    if (xdrs->x_op != XDR_DECODE)
        jobId64To32(*jobId, &number, &index);
    if (!xdr_int(xdrs, &number) || !xdr_int(xdrs, &index))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(jobId, number, index);
    return TRUE;
}

// Sends the job id, options and host count, then the host names as one run, the slot counts as a
// second run, and the notify command last. This differs from the forced run, where the slot count
// is part of the host text.
bool_t xdr_jobResizeRelease(XDR *xdrs, struct jobResizeRelease *req, ZORHeader *)
{
    if (req == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeHostSlots(&req->resizeHosts, &req->resizeSlots, &req->numResizeHosts);
        free(req->notifyCmd);
        req->notifyCmd = NULL;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    // Clearing the pointers before the first read lets a failed decode be followed by XDR_FREE
    // without touching stale addresses.
    if (decode) {
        req->resizeHosts = NULL;
        req->resizeSlots = NULL;
        req->notifyCmd = NULL;
    }
    if (!jobIdBoth(xdrs, &req->jobId) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (!xdr_int(xdrs, &req->numResizeHosts)) {
        if (decode)
            req->numResizeHosts = 0;
        return FALSE;
    }
    if (decode) {
        // Each host costs at least its length word and its slot count.
        if (!countFits_(xdrs, req->numResizeHosts, 8)) {
            req->numResizeHosts = 0;
            return FALSE;
        }
        if (req->numResizeHosts > 0) {
            req->resizeHosts = (char **)calloc((size_t)req->numResizeHosts, sizeof(char *));
            req->resizeSlots = (int *)calloc((size_t)req->numResizeHosts, sizeof(int));
            // Both allocations are tested together, and freeHostSlots releases whichever one
            // succeeded.
            if (req->resizeHosts == NULL || req->resizeSlots == NULL) {
                zukerrno = ZUKE_NO_MEM;
                freeHostSlots(&req->resizeHosts, &req->resizeSlots, &req->numResizeHosts);
                return FALSE;
            }
        }
    }
    bool ok = true;
    for (int i = 0; ok && i < req->numResizeHosts; i++) {
        char empty[1] = "";
        char **host = &req->resizeHosts[i];
        // When encoding, a NULL name is replaced by an empty string from a local buffer, so the
        // request itself is not modified. In other cases sent is NULL and the codec works on the
        // record's own pointer, which a decode needs to store its result.
        char *sent = !decode && *host == NULL ? empty : NULL;
        ok = xdr_var_string(xdrs, sent != NULL ? &sent : host);
    }
    for (int i = 0; ok && i < req->numResizeHosts; i++)
        ok = xdr_int(xdrs, &req->resizeSlots[i]);
    if (ok) {
        char empty[1] = "";
        char *sent = !decode && req->notifyCmd == NULL ? empty : NULL;
        ok = xdr_var_string(xdrs, sent != NULL ? &sent : &req->notifyCmd);
    }
    // An encode failure leaves the host arrays alone, as they belong to the caller.
    if (!ok && decode)
        freeHostSlots(&req->resizeHosts, &req->resizeSlots, &req->numResizeHosts);
    return ok;
}

int xdrsize_jobResizeRelease(const struct jobResizeRelease *req)
{
    if (req == NULL)
        return 0;
    int size = 16;
    for (int i = 0; req->resizeHosts != NULL && i < req->numResizeHosts; i++)
        size += xdrsize_str_(req->resizeHosts[i]) + 4;
    // The first 16 bytes are the split job id, options and host count. Two hosts make the fixed
    // part 16 + 2 * 4 + 2 * 4 + 8 = 40 bytes, to which the sizes of the names and the command are
    // added.
    return size + 4 * req->numResizeHosts + xdrsize_str_(req->notifyCmd) + 8;
}

bool_t xdr_jobResizeCancel(XDR *xdrs, struct jobResizeCancel *req, ZORHeader *)
{
    // The request holds just a job id and owns no memory, so freeing has nothing to do.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return jobIdBoth(xdrs, &req->jobId);
}

// ---- Clean ------------------------------------------------------------------

static bool_t cleanJobs(XDR *xdrs, int count, int64_t *jobs)
{
    // Shared by the clean request and the clean reply. On a decode the array must already have
    // room for count ids.
    for (int i = 0; i < count; i++)
        if (!jobIdBoth(xdrs, &jobs[i]))
            return FALSE;
    return TRUE;
}

bool_t xdr_jobCleanReq(XDR *xdrs, struct jobCleanReq *req, ZORHeader *)
{
    // Listing the addresses of the four names lets one loop free, clear or code them. The order of
    // this list is also their order on the wire, so it must not be changed on one side alone.
    char **names[] = {&req->name1, &req->name2, &req->name3, &req->name4};
    if (xdrs->x_op == XDR_FREE) {
        req->options = 0;
        req->numJobs = 0;
        free(req->jobs);
        req->jobs = NULL;
        for (char **n : names) {
            free(*n);
            *n = NULL;
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        req->jobs = NULL;
        for (char **n : names)
            *n = NULL;
    }
    // The job count travels between the two option words.
    if (!xdr_int(xdrs, &req->options) || !xdr_int(xdrs, &req->numJobs) || !xdr_int(xdrs, &req->options2))
        return FALSE;
    if (decode) {
        if (!countFits_(xdrs, req->numJobs, 8)) {
            req->numJobs = 0;
            return FALSE;
        }
        if (req->numJobs > 0 && (req->jobs = (int64_t *)calloc((size_t)req->numJobs, sizeof(int64_t))) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            req->numJobs = 0;
            return FALSE;
        }
    }
    // A failure from here on returns without releasing anything. What was decoded so far stays in
    // the record, where the XDR_FREE branch can find it.
    if (!cleanJobs(xdrs, req->numJobs, req->jobs))
        return FALSE;
    for (char **n : names) {
        char empty[1] = "";
        char *sent = !decode && *n == NULL ? empty : NULL;
        if (!xdr_var_string(xdrs, sent != NULL ? &sent : n))
            return FALSE;
    }
    return TRUE;
}

int xdrsize_jobCleanReq(const struct jobCleanReq *req)
{
    if (req == NULL)
        return 0;
    // Length word plus text rounded up to 4 bytes: "abc" gives (3 + 7) & ~3 = 8, and an empty
    // string gives 4. NULL also counts 4, because the encoder sends it as an empty string.
    auto padded = [](const char *s) { return s == NULL ? 4 : (int)((strlen(s) + 7) & ~(size_t)3); };
    int size = 8 * req->numJobs + padded(req->name1) + padded(req->name2) + padded(req->name3) +
               padded(req->name4) + 32;
    return (size & ~3) + 4;
}

bool_t xdr_jobCleanReply(XDR *xdrs, struct jobCleanReply *reply, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        reply->result = 0;
        // The decoder allocates the two arrays only for a positive count, and this test relies on
        // the same rule. Whoever changes numJobs must keep it matching the arrays.
        if (reply->numJobs > 0) {
            free(reply->jobs);
            free(reply->resultCodes);
        }
        reply->jobs = NULL;
        reply->resultCodes = NULL;
        reply->numJobs = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        memset(reply, 0, sizeof(*reply));
    if (!xdr_int(xdrs, &reply->result) || !xdr_int(xdrs, &reply->numJobs))
        return FALSE;
    if (decode) {
        // A cleaned job takes 12 bytes, 8 for its split id and 4 for its result code. The two are
        // not interleaved: the ids come first as one run, then the codes in the same order.
        if (!countFits_(xdrs, reply->numJobs, 12)) {
            reply->numJobs = 0;
            return FALSE;
        }
        if (reply->numJobs > 0) {
            reply->jobs = (int64_t *)calloc((size_t)reply->numJobs, sizeof(int64_t));
            reply->resultCodes = (int *)calloc((size_t)reply->numJobs, sizeof(int));
            if (reply->jobs == NULL || reply->resultCodes == NULL) {
                zukerrno = ZUKE_NO_MEM;
                free(reply->jobs);
                free(reply->resultCodes);
                reply->jobs = NULL;
                reply->resultCodes = NULL;
                reply->numJobs = 0;
                return FALSE;
            }
        }
    }
    if (!cleanJobs(xdrs, reply->numJobs, reply->jobs))
        return FALSE;
    for (int i = 0; i < reply->numJobs; i++)
        if (!xdr_int(xdrs, &reply->resultCodes[i]))
            return FALSE;
    return TRUE;
}

int xdrsize_jobCleanReply(const struct jobCleanReply *reply)
{
    return reply == NULL ? 0 : 12 * reply->numJobs + 20;
}

// ---- Pending summary and proxied requests -------------------------------------

const structinfo __structinfo_jobPendingSummaryElem[] = {
    {0, "reasonmsg", offsetof(struct jobPendingSummaryElem, reasonmsg), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "reasoncategory", offsetof(struct jobPendingSummaryElem, reasoncategory), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "pendjobsnum", offsetof(struct jobPendingSummaryElem, pendjobsnum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "occurrence", offsetof(struct jobPendingSummaryElem, occurrence), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "candidateflag", offsetof(struct jobPendingSummaryElem, candidateflag), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct jobPendingSummaryElem)};

// In the array rows the fourth column is the index of the row holding the count: hostreasons has
// 2, which is nHostreasons. Inserting or moving a row means renumbering these references too.
const structinfo __structinfo_jobPendingSummary[] = {
    {0, "nMainreasons", offsetof(struct jobPendingSummary, nMainreasons), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "mainreasons", offsetof(struct jobPendingSummary, mainreasons), 0, NULL, __structinfo_jobPendingSummaryElem},
    {2, "nHostreasons", offsetof(struct jobPendingSummary, nHostreasons), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "hostreasons", offsetof(struct jobPendingSummary, hostreasons), 2, NULL, __structinfo_jobPendingSummaryElem},
    {4, "nCandidaterns", offsetof(struct jobPendingSummary, nCandidaterns), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {5, "candidaterns", offsetof(struct jobPendingSummary, candidaterns), 4, NULL, __structinfo_jobPendingSummaryElem},
    {6, "nNoncandidaterns", offsetof(struct jobPendingSummary, nNoncandidaterns), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {7, "noncandidaterns", offsetof(struct jobPendingSummary, noncandidaterns), 6, NULL,
     __structinfo_jobPendingSummaryElem},
    STRUCTINFO_END(struct jobPendingSummary)};

bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *sum, ZORHeader *hdr)
{
    if (xdrs == NULL || sum == NULL || hdr == NULL)
        return FALSE;
    return xdr_complex(xdrs, sum, __structinfo_jobPendingSummary);
}

int xdrsize_jobPendingSummary(struct jobPendingSummary *sum)
{
    return sum == NULL ? 0 : xdrsize_complex(sum, __structinfo_jobPendingSummary);
}

// The engine's opaque primitive reads a length and a pointer, the layout of
// the record's lenData.
static_assert(sizeof(struct lenData) == sizeof(opaqueData) &&
                  offsetof(struct lenData, len) == offsetof(opaqueData, len) &&
                  offsetof(struct lenData, data) == offsetof(opaqueData, data),
              "lenData is coded as an opaque block");

// The data row treats the record's lenData as an opaque block, which holds only while the layouts
// checked by the assertion above agree.
const structinfo __structinfo_proxyReq[] = {
    {0, "options", offsetof(struct proxyReq, options), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "fromHost", offsetof(struct proxyReq, fromHost), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "fromIPaddrs", offsetof(struct proxyReq, fromIPaddrs), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {3, "fromPort", offsetof(struct proxyReq, fromPort), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "data", offsetof(struct proxyReq, data), FIELDTYPE_ELEM, &xdr_prim_opaque, NULL},
    STRUCTINFO_END(struct proxyReq)};

bool_t xdr_proxyReq(XDR *xdrs, struct proxyReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    return xdr_complex(xdrs, req, __structinfo_proxyReq);
}

int xdrsize_proxyReq(struct proxyReq *req)
{
    return req == NULL ? 0 : xdrsize_complex(req, __structinfo_proxyReq);
}
