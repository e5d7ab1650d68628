// Batch queue reply codecs and the queue parameters that travel as one
// key/value list. The queue records, their name buffers and their load
// arrays are storage of the reply codec that later decodes reuse (the
// queue array only grows); each queue's load members point into it.
#include "zuk.xdrqueue.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <time.h>

#include "lib.xdrvorn.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrjob.h"

// Encodes, decodes and sizes the reply that lists batch queues. xdr_queueInfoReply moves three
// counts, then runs xdr_queueInfoEnt on each framed queue, which walks the members in wire order
// and lets the header's version decide which ones a decode reads. Later parameters go as text
// pairs: post80Keys drives both the building of the list and its reading back. Decoded queues live
// in storage shared by all calls, so a decoded reply holds only until the next decode or free.
// That storage must be emptied of old strings before a decode fills it, since the record codec
// overwrites pointers.
const structinfo __structinfo_queueKVP[] = {
    {0, "numkvs", offsetof(struct keyValList, numkvs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "kvs", offsetof(struct keyValList, kvs), 0, NULL, __structinfo_keyVal},
    STRUCTINFO_END(struct keyValList),
};

namespace {

// Tells how a row's member turns into text and back: the first two are printed and parsed,
// P80_TEXT is a string owned by the record, and P80_SIZES is an int array whose length sits in
// numJobSizes.
enum post80Kind { P80_INT, P80_FLOAT, P80_TEXT, P80_SIZES };

// The post-8.0 key table in its wire order: a decoder needs the job-size
// count before the sizes.
struct post80Row {
    // The text on the wire, compared with strcmp on decode; changing it cuts the link with peers
    // that send the old one.
    const char *key;
    // Must match the member's real type, because memberOf casts to whatever the kind implies
    // without a check.
    post80Kind kind;
    // Byte offset of the member inside queueInfoEnt.
    size_t offset;
};

#define P80(key, kind, member) {key, kind, offsetof(struct queueInfoEnt, member)}
// The constant must equal the number of rows. A row too many does not compile; a row too few
// leaves a NULL key that applyPost80 would pass to strcmp.
const post80Row post80Keys[QUEUE_POST80_NUM_KEYS] = {
    P80("PREEMPT_DELAY", P80_INT, preemptDelay),
    P80("FWD_PEND_JOB_FACTOR", P80_FLOAT, fwdPendJobFactor),
    P80("IMPT_TASKBKLG", P80_INT, importTaskBacklog),
    P80("KEY_QUEUEINFOENT_ACP", P80_INT, absClusterPreference),
    P80("KEY_MAXWAITTIME", P80_INT, maxRschedTime2),
    P80("KEY_SUCCESS_EXIT_VALUES", P80_TEXT, successExitValues),
    P80("MAX_PROTOCOL_INSTANCES", P80_INT, maxProtocolInstances),
    P80("NETWORK_REQ", P80_TEXT, networkReq),
    P80("CPU_FREQUENCY", P80_INT, cpuFrequency),
    P80("KEY_MAX_HOST_LIMIT", P80_INT, hostLimitPerJob),
    P80("KEY_NUM_JOB_SIZE_LIST", P80_INT, numJobSizes),
    P80("KEY_JOB_SIZE_LIST", P80_SIZES, jobSizeList),
    P80("HOST_PRE_PROC", P80_TEXT, hostPreExec),
    P80("HOST_POST_PROC", P80_TEXT, hostPostExec),
    P80("LOCAL_MAX_PREEXEC_RETRY_ACTION", P80_INT, localMaxPreExecRetryAction),
    P80("CHUNK_MAX_WAIT_TIME", P80_INT, chunkMaxWaitTime),
    P80("PEND_TIME_LIMIT", P80_INT, pendTimeLimit),
    P80("ELIGIBLE_PEND_TIME_LIMIT", P80_INT, eligiblePendTimeLimit),
    P80("FWD_JOB_FACTOR", P80_FLOAT, fwdJobFactor),
    P80("RUV_REQ", P80_TEXT, ruvReq),
    P80("FWD_USERS", P80_TEXT, fwdUsers),
    P80("ESTIMATED_RUNTIME", P80_INT, estimatedRuntime),
};
#undef P80

// Steps in bytes through a char pointer, as the offsets come from offsetof.
template <typename T> T *memberOf(struct queueInfoEnt *q, size_t offset)
{
    return (T *)((char *)q + offset);
}

// "%d#" per size; the empty text without sizes, whatever the count says.
char *jobSizeText(const struct queueInfoEnt *q)
{
    int n = q->jobSizeList != NULL && q->numJobSizes > 0 ? q->numJobSizes : 0;
    // Twelve characters hold the longest int, "-2147483648", and its '#'; the one extra byte is
    // the final NUL.
    char *text = (char *)malloc((size_t)n * 12 + 1);
    if (text == NULL)
        return NULL;
    size_t at = 0;
    text[0] = '\0';
    // The limit of 13 is twelve characters plus the NUL that the next size overwrites. Sizes 2, 4
    // and 8 give "2#4#8#".
    for (int i = 0; i < n; i++)
        at += (size_t)snprintf(text + at, 13, "%d#", q->jobSizeList[i]);
    return text;
}

// The value text of one row: a new string, or NULL for no value. *ok is
// cleared when an allocation fails.
char *post80Value(struct queueInfoEnt *q, const post80Row &row, bool *ok)
{
    char buf[64];
    char *text = NULL;
    switch (row.kind) {
    case P80_INT:
        snprintf(buf, sizeof buf, "%d", *memberOf<int>(q, row.offset));
        text = strdup(buf);
        break;
    case P80_FLOAT:
        // %f of the largest float is some 47 characters.
        snprintf(buf, sizeof buf, "%f", (double)*memberOf<float>(q, row.offset));
        text = strdup(buf);
        break;
    case P80_TEXT: {
        // An absent or empty text travels without a value.
        const char *s = *memberOf<char *>(q, row.offset);
        // Leaves *ok alone, which is how a caller tells a missing value from a failed allocation.
        if (s == NULL || s[0] == '\0')
            return NULL;
        text = strdup(s);
        break;
    }
    // Without sizes this yields an empty string rather than NULL; splitJobSizes reads it back as
    // no sizes.
    case P80_SIZES:
        text = jobSizeText(q);
        break;
    }
    // A text without a value has already returned, so NULL here can only be a failed allocation.
    if (text == NULL)
        *ok = false;
    return text;
}

// Returns FALSE so that the record codec can log and fail in one statement.
bool_t logQueue(const char *step)
{
    zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_queueInfoEnt", step);
    return FALSE;
}

// Moves the strings in array order, so the order of each row array in xdr_queueInfoEnt is wire
// format.
bool_t xdrStringMembers(XDR *xdrs, char **const *members, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(xdrs, members[i]))
            return FALSE;
    return TRUE;
}

// Fills in the defaults for members that an older peer did not send.
void setInts(int *const *members, int n, int value)
{
    for (int i = 0; i < n; i++)
        *members[i] = value;
}

// A header's 16-bit flags word read as a signed number, as the task-backlog
// gate compares it.
bool taskBacklogGate(const ZORHeader *hdr)
{
    // The cast matters for a set top bit: 0x8000 reads as -32768 and keeps the gate shut, where
    // the unsigned value would open it. Only version 23 qualifies.
    return hdr->version == 23 && (int16_t)hdr->reserved0 > 1;
}

// Takes a NULL array, and pairs that are only partly filled as long as the rest was zeroed.
void freeKeyVals(struct keyVal *kvs, int n)
{
    for (int i = 0; kvs != NULL && i < n; i++) {
        free(kvs[i].key);
        free(kvs[i].val);
    }
    free(kvs);
}

// Carries importTaskBacklog as a counted list of pairs, outside the later key list. An encode
// writes exactly one pair; a decode accepts more and picks the one with the matching key.
bool_t taskBacklog(XDR *xdrs, struct queueInfoEnt *q, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_ENCODE) {
        char value[16], key[] = "IMPT_TASKBKLG";
        snprintf(value, sizeof value, "%d", q->importTaskBacklog);
        // The pair points at the two local buffers, so it must not outlive this call or reach
        // freeKeyVals.
        struct keyVal pair = {key, value};
        int one = 1;
        return xdr_int(xdrs, &one) && xdr_arrayElement(xdrs, &pair, hdr, elemOf_<struct keyVal, xdr_keyVal>);
    }
    int count = 0;
    if (!xdr_int(xdrs, &count) || !countFits_(xdrs, count, 12))
        return FALSE;
    struct keyVal *pairs = NULL;
    // Zeroed memory lets freeKeyVals run after a failure in the middle of the list.
    if (count > 0 && (pairs = (struct keyVal *)calloc((size_t)count, sizeof *pairs)) == NULL)
        return FALSE;
    bool_t ok = TRUE;
    // Other keys are read and dropped; should the key come twice, the last value stands.
    for (int i = 0; ok && i < count; i++) {
        ok = xdr_arrayElement(xdrs, &pairs[i], hdr, elemOf_<struct keyVal, xdr_keyVal>);
        if (ok && pairs[i].key != NULL && strcmp(pairs[i].key, "IMPT_TASKBKLG") == 0 && pairs[i].val != NULL)
            q->importTaskBacklog = atoi(pairs[i].val);
    }
    freeKeyVals(pairs, count);
    return ok;
}

// Clears pointer and count together, so a second call finds nothing to do.
void releaseShareAccts(struct queueInfoEnt *q)
{
    for (int i = 0; q->shareAccts != NULL && i < q->numShareAccts; i++)
        free(q->shareAccts[i].shareAcct);
    free(q->shareAccts);
    q->shareAccts = NULL;
    q->numShareAccts = 0;
}

bool_t shareAccts(XDR *xdrs, struct queueInfoEnt *q, ZORHeader *hdr)
{
    if (!xdr_int(xdrs, &q->numShareAccts))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // Overwrites the pointer without freeing it: the previous accounts must have been
        // released, as xdr_queueInfoReply does before it decodes.
        q->shareAccts = NULL;
        // A framed entry holds its length, a name and nine numbers at least.
        if (!countFits_(xdrs, q->numShareAccts, 44)) {
            q->numShareAccts = 0;
            return FALSE;
        }
        if (!allocItems_(xdrs, &q->shareAccts, q->numShareAccts)) {
            q->numShareAccts = 0;
            return FALSE;
        }
    }
    // Refuses an encode whose record has a count but no array.
    if (q->numShareAccts > 0 && q->shareAccts == NULL)
        return FALSE;
    for (int i = 0; i < q->numShareAccts; i++)
        if (!xdr_arrayElement(xdrs, &q->shareAccts[i], hdr, elemOf_<struct shareAcctInfoEnt, xdr_shareAcctInfoEnt>))
            return FALSE;
    return TRUE;
}

// The factors and both name maps share numApsFactors, so all three must be freed before the count
// is cleared.
void releaseAps(struct queueInfoEnt *q)
{
    for (int i = 0; q->apsFactors != NULL && i < q->numApsFactors; i++)
        free(q->apsFactors[i].name);
    free(q->apsFactors);
    freeKeyVals(q->apsFactorMap, q->apsFactorMap != NULL ? q->numApsFactors : 0);
    freeKeyVals(q->apsLongNameMap, q->apsLongNameMap != NULL ? q->numApsFactors : 0);
    q->apsFactors = NULL;
    q->apsFactorMap = q->apsLongNameMap = NULL;
    q->numApsFactors = 0;
}

// Moves the count, then queueGroup, then every factor, and only then the two maps. The group name
// thus travels even when there are no factors.
bool_t apsFactors(XDR *xdrs, struct queueInfoEnt *q)
{
    if (!xdr_int(xdrs, &q->numApsFactors))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        q->apsFactors = NULL;
        q->apsFactorMap = q->apsLongNameMap = NULL;
        // A factor holds a name and three numbers, then four names.
        if (!countFits_(xdrs, q->numApsFactors, 32)) {
            q->numApsFactors = 0;
            return FALSE;
        }
        // When one of the three allocations fails, releaseAps frees those that succeeded; the
        // pointers were cleared above for that purpose.
        if (!allocItems_(xdrs, &q->apsFactors, q->numApsFactors) ||
            !allocItems_(xdrs, &q->apsFactorMap, q->numApsFactors) ||
            !allocItems_(xdrs, &q->apsLongNameMap, q->numApsFactors)) {
            releaseAps(q);
            return FALSE;
        }
    }
    if (!xdr_var_string(xdrs, &q->queueGroup))
        return FALSE;
    if (q->numApsFactors > 0 && (q->apsFactors == NULL || q->apsFactorMap == NULL || q->apsLongNameMap == NULL))
        return FALSE;
    for (int i = 0; i < q->numApsFactors; i++) {
        struct apsFactorInfo *f = &q->apsFactors[i];
        if (!xdr_var_string(xdrs, &f->name) || !xdr_float(xdrs, &f->weight) || !xdr_float(xdrs, &f->limit) ||
            !xdr_int(xdrs, &f->gracePeriod))
            return FALSE;
    }
    // A second pass, because the map strings follow the complete list of factors instead of
    // sitting next to each one.
    for (int i = 0; i < q->numApsFactors; i++)
        if (!xdr_var_string(xdrs, &q->apsFactorMap[i].key) || !xdr_var_string(xdrs, &q->apsFactorMap[i].val) ||
            !xdr_var_string(xdrs, &q->apsLongNameMap[i].key) || !xdr_var_string(xdrs, &q->apsLongNameMap[i].val))
            return FALSE;
    return TRUE;
}

// Row 26 of the record: limit index 11 onwards, as many as the sender has.
bool_t extraLimits(XDR *xdrs, struct queueInfoEnt *q)
{
    // An encode sends its own count, so just the last index follows; a decode replaces it with the
    // peer's count.
    int count = ZUK_NRLIMITS;
    if (!xdr_int(xdrs, &count) || !countFits_(xdrs, count, 4))
        return FALSE;
    // Starts at the last index because xdr_queueInfoEnt has already moved the ones before it.
    for (int i = ZUK_NRLIMITS - 1; i < count; i++) {
        if (i < ZUK_NRLIMITS) {
            if (!xdr_int(xdrs, &q->rLimits[i]) || !xdr_int(xdrs, &q->defLimits[i]))
                return FALSE;
        } else {
            int dropped = 0;
            if (!xdr_int(xdrs, &dropped))
                return FALSE;
        }
    }
    return TRUE;
}

// The 32-bit limits an older reader sees: the 64-bit value where it fits,
// else unlimited.
void deriveLimits32(struct queueInfoEnt *q)
{
    // Overwrites the 32-bit limits in the record itself: 86400 is copied, while 3000000000 does
    // not fit and becomes -1.
    for (int i = 0; i < ZUK_NRLIMITS; i++) {
        q->rLimits[i] = q->rLimits64[i] >= INT32_MIN && q->rLimits64[i] <= INT32_MAX ? (int)q->rLimits64[i] : -1;
        q->defLimits[i] =
            q->defLimits64[i] >= INT32_MIN && q->defLimits64[i] <= INT32_MAX ? (int)q->defLimits64[i] : -1;
    }
}

// Everything a decode allocates in a record, released and cleared; the
// name buffers and load arrays stay with the reply's storage.
void releaseQueueMembers(struct queueInfoEnt *q)
{
    // queueName and cpuLimitHostSpec are missing here on purpose: holdQueues allocates them once
    // and later decodes write into the same buffers. A new string member that a decode allocates
    // must be added to this list.
    char **texts[] = {&q->description, &q->userList, &q->hostList, &q->runWindows, &q->dispatchWindows, &q->nqsQueues,
                      &q->userShares, &q->defaultHostSpec, &q->administrators, &q->preExec, &q->postExec,
                      &q->requeueEValues, &q->resReq, &q->sndJobsTo, &q->rcvJobsFrom, &q->resumeCond, &q->stopCond,
                      &q->jobStarter, &q->suspendActCmd, &q->resumeActCmd, &q->terminateActCmd, &q->preemption,
                      &q->chkpntDir, &q->fairshareQueues, &q->defaultExtSched, &q->mandatoryExtSched, &q->slotPool,
                      &q->jobWarningAction, &q->qText31, &q->gkResReq, &q->cpuReq, &q->serviceInstancePreemption,
                      &q->queueGroup, &q->exclusiveCuType, &q->resRsvLimit, &q->qText38, &q->successExitValues,
                      &q->networkReq, &q->hostPreExec, &q->hostPostExec, &q->ruvReq, &q->fwdUsers};
    // Setting each pointer to NULL allows repeated calls, which happen as every held record is
    // released before each decode, used or not.
    for (char **t : texts) {
        free(*t);
        *t = NULL;
    }
    releaseShareAccts(q);
    releaseAps(q);
    free(q->jobSizeList);
    q->jobSizeList = NULL;
    q->numJobSizes = 0;
    // Frees the pairs by walking the same field table that the codec uses; the fields are cleared
    // afterwards so that the next release sees an empty list.
    xdrfree_complex(&q->queueKVP, __structinfo_queueKVP);
    q->queueKVP.kvs = NULL;
    q->queueKVP.numkvs = 0;
}

// Sizes from "2#4#8#": the decimal text before each '#', up to the count.
bool_t splitJobSizes(struct queueInfoEnt *q, const char *text)
{
    // The key may occur twice in a list, so an earlier array is dropped first.
    free(q->jobSizeList);
    q->jobSizeList = NULL;
    // The empty text is what a sender without sizes writes, whatever its
    // count says.
    if (q->numJobSizes <= 0 || (text != NULL && text[0] == '\0'))
        return TRUE;
    // More sizes than characters cannot come from the text.
    if (text == NULL || (size_t)q->numJobSizes > strlen(text))
        return FALSE;
    // Zeroed, as the text may hold fewer sizes than the count: "2#4#" with a count of 4 gives 2,
    // 4, 0, 0.
    q->jobSizeList = (int *)calloc((size_t)q->numJobSizes, sizeof(int));
    if (q->jobSizeList == NULL)
        return FALSE;
    const char *at = text;
    for (int i = 0; i < q->numJobSizes; i++) {
        const char *hash = strchr(at, '#');
        if (hash == NULL)
            break;
        // atoi stops at the '#', so the text needs no cutting.
        q->jobSizeList[i] = atoi(at);
        at = hash + 1;
    }
    return TRUE;
}

// Looks up each received pair in post80Keys. Unknown keys are passed over, and members without a
// pair keep the defaults that the caller has set beforehand.
bool_t applyPost80(struct queueInfoEnt *q, const PKVPs *list)
{
    for (int i = 0; i < list->num; i++) {
        const struct param_entry *e = &list->param[i];
        if (e->key == NULL)
            continue;
        for (const post80Row &row : post80Keys) {
            if (strcmp(e->key, row.key) != 0)
                continue;
            const char *v = e->value;
            switch (row.kind) {
            case P80_INT:
                *memberOf<int>(q, row.offset) = v != NULL ? atoi(v) : 0;
                // The count is recognised by its offset and refused when negative, before the
                // sizes that depend on it are split.
                if (row.offset == offsetof(struct queueInfoEnt, numJobSizes) && q->numJobSizes < 0)
                    return FALSE;
                break;
            case P80_FLOAT:
                *memberOf<float>(q, row.offset) = v != NULL ? (float)atof(v) : 0.0f;
                break;
            case P80_TEXT: {
                char **member = memberOf<char *>(q, row.offset);
                // Frees what a repeated key may have stored earlier.
                free(*member);
                *member = NULL;
                // The text is copied because the caller frees the whole list right after this
                // call.
                if (v != NULL && (*member = strdup(v)) == NULL)
                    return FALSE;
                break;
            }
            // Relies on the count having come earlier in the list. With the sizes first,
            // numJobSizes is still 0 from the defaults and the sizes are ignored.
            case P80_SIZES:
                if (!splitJobSizes(q, v))
                    return FALSE;
                break;
            }
            // Leaves the row loop after the match; the next pair starts again from the first row.
            break;
        }
    }
    return TRUE;
}

// The reply's decode storage, kept between calls.
struct queueInfoEnt *heldQueues;
// Records allocated, which may be more than the last reply used.
int heldQueueCap;
// One block each for all queues of a reply; each queue's loadSched and loadStop point at a slice
// of nIdx values.
float *schedArea, *stopArea;
// Compared with queues times indices, so it counts load values rather than queues.
int loadAreaSize;

// Goes by the capacity instead of the last reply's count, so records from an earlier, longer reply
// are freed too.
void releaseHeldQueues()
{
    for (int i = 0; i < heldQueueCap; i++) {
        releaseQueueMembers(&heldQueues[i]);
        free(heldQueues[i].queueName);
        free(heldQueues[i].cpuLimitHostSpec);
    }
    free(heldQueues);
    heldQueues = NULL;
    heldQueueCap = 0;
}

bool_t holdQueues(int count)
{
    // A shorter reply reuses the records and their name buffers as they are.
    if (count <= heldQueueCap)
        return TRUE;
    // Growing starts afresh instead of copying, since the contents of the old records were already
    // released for this decode.
    releaseHeldQueues();
    heldQueues = (struct queueInfoEnt *)calloc((size_t)count, sizeof *heldQueues);
    if (heldQueues == NULL)
        return FALSE;
    heldQueueCap = count;
    for (int i = 0; i < count; i++) {
        // Room for the ZUK_QUEUE_NAME_LEN - 1 characters that the decode allows, and the NUL.
        heldQueues[i].queueName = (char *)calloc(1, ZUK_QUEUE_NAME_LEN);
        heldQueues[i].cpuLimitHostSpec = (char *)calloc(1, ZUK_QUEUE_NAME_LEN);
        if (heldQueues[i].queueName == NULL || heldQueues[i].cpuLimitHostSpec == NULL)
            return FALSE;
    }
    return TRUE;
}

// Fits the record codec to the callback type of xdr_arrayElement; the untyped last argument
// carries the address of the reply's nIdx.
bool_t queueElem(XDR *xdrs, void *item, ZORHeader *hdr, void *nIdx)
{
    return xdr_queueInfoEnt(xdrs, (struct queueInfoEnt *)item, hdr, (int *)nIdx);
}

}  // namespace

// Has two uses: with a list it builds the pairs, and without one it only measures them. Both go
// through the same loop, so size and contents cannot drift apart. When it fails, the caller must
// free the partly built list.
int translatePost80_queueParamsToPKVPs(struct queueInfoEnt *queue, PKVPs *pkvps, int *size)
{
    if (queue == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return FALSE;
    }
    // ctime_r needs at least 26 bytes. The time text becomes the list's name.
    char now[64];
    time_t t = time(NULL);
    if (ctime_r(&t, now) == NULL)
        now[0] = '\0';
    // The 4 is the word of the pair count.
    int total = 4 + xdrsize_str_(now);
    if (pkvps != NULL) {
        pkvps->num = 0;
        pkvps->name = strdup(now);
        pkvps->param = (struct param_entry *)calloc(QUEUE_POST80_NUM_KEYS, sizeof *pkvps->param);
        if (pkvps->name == NULL || pkvps->param == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
        // Set only once the array exists, so a list left by a failed allocation claims no pairs.
        pkvps->num = QUEUE_POST80_NUM_KEYS;
    }
    for (int i = 0; i < QUEUE_POST80_NUM_KEYS; i++) {
        const post80Row &row = post80Keys[i];
        // Counts 16 bytes of fixed words a pair, on top of the key and value strings.
        total += 16 + xdrsize_str_(row.key);
        bool ok = true;
        char *value = post80Value(queue, row, &ok);
        if (!ok) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
        total += xdrsize_str_(value);
        // When only measuring, the value has served its purpose once its length is added.
        if (pkvps == NULL) {
            free(value);
            continue;
        }
        // Stored before the key is copied, so that the list already owns the value if that copy
        // fails.
        pkvps->param[i].value = value;
        if ((pkvps->param[i].key = strdup(row.key)) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
    }
    if (size != NULL)
        *size = total;
    return TRUE;
}

int convertPost80_queueParamsToPKVPs(struct queueInfoEnt *queue, PKVPs *pkvps)
{
    return translatePost80_queueParamsToPKVPs(queue, pkvps, NULL);
}

// Builds every value text just to add up the lengths. On failure it logs and returns 0, and the
// reply's estimate then lacks this part.
int xdrsize_postZOR80_queueInfoEnt(struct queueInfoEnt *queue)
{
    int size = 0;
    if (!translatePost80_queueParamsToPKVPs(queue, NULL, &size)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdrsize_postZOR80_queueInfoEnt", "translatePost80_queueParamsToPKVPs");
        return 0;
    }
    return size;
}

// Sets string and array pointers to NULL without freeing them, so it is only for a record whose
// old members were released.
void init_post80_queue_params(struct queueInfoEnt *q)
{
    if (q == NULL)
        return;
    q->preemptDelay = -1;
    q->fwdPendJobFactor = -1.0f;
    q->importTaskBacklog = -1;
    q->absClusterPreference = -1;
    q->maxRschedTime2 = 0;
    q->successExitValues = NULL;
    q->maxProtocolInstances = -1;
    q->networkReq = NULL;
    q->cpuFrequency = 0;
    q->numJobSizes = 0;
    q->jobSizeList = NULL;
    q->hostPreExec = NULL;
    q->hostPostExec = NULL;
    q->localMaxPreExecRetryAction = -1;
    q->chunkMaxWaitTime = 0;
    q->pendTimeLimit = 0;
    q->eligiblePendTimeLimit = 0;
    q->qInt59 = -1;
    q->qInt60 = -1;
    q->qText39 = NULL;
}

int xdrsize_queueKVP(struct keyValList *kvp)
{
    return xdrsize_complex(kvp, __structinfo_queueKVP);
}

// Adds up fixed allowances and the strings. Ten queues with 11 load indices start at 20 + 10 *
// (1080 + 88) = 11700 bytes, before any text is counted.
int xdrsize_QueueInfoReply(struct queueInfoReply *reply)
{
    // Counts from a peer's reply: summed wide, so that no count overflows.
    int64_t size = 20 + (int64_t)reply->numQueues * (1080 + 8 * (int64_t)reply->nIdx);
    for (int i = 0; reply->queues != NULL && i < reply->numQueues; i++) {
        struct queueInfoEnt *q = &reply->queues[i];
        const char *texts[] = {q->description, q->userList, q->hostList, q->runWindows, q->cpuLimitHostSpec,
                               q->dispatchWindows, q->nqsQueues, q->userShares, q->defaultHostSpec, q->administrators,
                               q->preExec, q->postExec, q->requeueEValues, q->resReq, q->sndJobsTo, q->rcvJobsFrom,
                               q->resumeCond, q->stopCond, q->jobStarter, q->suspendActCmd, q->resumeActCmd,
                               q->terminateActCmd, q->preemption, q->chkpntDir, q->fairshareQueues,
                               q->defaultExtSched, q->mandatoryExtSched, q->jobWarningAction, q->qText31, q->gkResReq,
                               q->cpuReq, q->exclusiveCuType, q->resRsvLimit, q->qText38};
        for (const char *t : texts)
            size += getXdrStrlen(t);
        // Each share account adds 56 bytes beside its name.
        for (int j = 0; q->shareAccts != NULL && j < q->numShareAccts; j++)
            size += getXdrStrlen(q->shareAccts[j].shareAcct) + 56;
        // The fixed part is added for each factor even where an array is NULL; only the string
        // lengths need the arrays.
        size += 44 * (int64_t)q->numApsFactors;
        for (int j = 0; j < q->numApsFactors; j++) {
            if (q->apsFactors != NULL)
                size += getXdrStrlen(q->apsFactors[j].name);
            if (q->apsFactorMap != NULL)
                size += getXdrStrlen(q->apsFactorMap[j].key) + getXdrStrlen(q->apsFactorMap[j].val);
            if (q->apsLongNameMap != NULL)
                size += getXdrStrlen(q->apsLongNameMap[j].key) + getXdrStrlen(q->apsLongNameMap[j].val);
        }
        // Measuring the key list formats all its values, so this is the costly step for each
        // queue.
        size += 56 + (int64_t)xdrsize_postZOR80_queueInfoEnt(q) + xdrsize_queueKVP(&q->queueKVP);
    }
    // Brings the 64-bit sum back into the int that callers expect.
    return xdrSizeClamp_(size);
}

// Moves a counted array whose length may differ between the peers. For n = 12, a peer sending 14
// values has the last two read and dropped, and one sending 10 leaves the last two at -1.
bool_t xdr_long_array(XDR *xdrs, ZORHeader *, int n, int64_t *values)
{
    int count = n;
    if (!xdr_int(xdrs, &count))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE && !countFits_(xdrs, count, 8))
        return FALSE;
    // Runs over the sender's count, as each value sent must be consumed to keep the stream
    // aligned.
    for (int i = 0; i < count; i++) {
        uint64_t v = i < n ? (uint64_t)values[i] : 0;
        if (!xdr_ulonglong(xdrs, &v))
            return FALSE;
        if (xdrs->x_op == XDR_DECODE && i < n)
            values[i] = (int64_t)v;
    }
    // Marks the entries that the peer did not send.
    for (int i = count; xdrs->x_op == XDR_DECODE && i < n; i++)
        values[i] = -1;
    return TRUE;
}

bool_t xdr_queueKVP(XDR *xdrs, struct keyValList *kvp, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_queueKVP", xdrs, kvp, __structinfo_queueKVP, hdr);
}

bool_t xdr_shareAcctInfoEnt(XDR *xdrs, struct shareAcctInfoEnt *sa, ZORHeader *hdr)
{
    const int v = hdr->version;
    const bool enc = xdrs->x_op == XDR_ENCODE;
    if (xdrs->x_op == XDR_FREE) {
        free(sa->shareAcct);
        sa->shareAcct = NULL;
        return TRUE;
    }
    // A decode starts from NULL, so that a failed read leaves no stale pointer to be freed later.
    if (!enc)
        sa->shareAcct = NULL;
    if (!xdr_var_string(xdrs, &sa->shareAcct) || !xdr_int(xdrs, &sa->saInt1) || !xdr_int(xdrs, &sa->saInt2) ||
        !xdr_float(xdrs, &sa->saFloat1) || !xdr_float(xdrs, &sa->saFloat2) || !xdr_int(xdrs, &sa->saInt3) ||
        !xdr_int(xdrs, &sa->saInt4) || !xdr_int(xdrs, &sa->saInt5))
        return FALSE;
    // An encode always writes the value; a decode below version 22 puts 0 in its place.
    if (enc || v >= 22) {
        if (!xdr_float(xdrs, &sa->saFloat3))
            return FALSE;
    } else {
        sa->saFloat3 = 0.0f;
    }
    if (enc || v >= 27) {
        if (!xdr_float(xdrs, &sa->saFloat4) || !xdr_int(xdrs, &sa->saInt6))
            return FALSE;
    } else {
        sa->saFloat4 = 0.0f;
        sa->saInt6 = 0;
    }
    // At exactly ZOR_HEADER_VERSION, bit 0 of reserved0 decides in both directions whether
    // saFloat5 travels. A decode from a lower version also goes without it, and in each skipped
    // case the record gets 0.
    if ((v == ZOR_HEADER_VERSION && !(hdr->reserved0 & 0x1)) || (!enc && v < ZOR_HEADER_VERSION)) {
        sa->saFloat5 = 0.0f;
        return TRUE;
    }
    return xdr_float(xdrs, &sa->saFloat5);
}

bool_t xdr_postZOR80_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *q, ZORHeader *hdr)
{
    // While the task-backlog gate is open the defaults are left out altogether, because
    // taskBacklog has just filled importTaskBacklog and they would reset it to -1.
    if (hdr->version < QUEUE_POST80_VERSION) {
        // The defaults stand for what an older peer did not send; a record
        // sent to one keeps its own values.
        if (xdrs->x_op == XDR_DECODE && !taskBacklogGate(hdr))
            init_post80_queue_params(q);
        return TRUE;
    }
    // Starts empty so that free_PKVPs can be called on every path below, in both directions.
    PKVPs list = {0, NULL, NULL};
    if (xdrs->x_op == XDR_ENCODE && !convertPost80_queueParamsToPKVPs(q, &list)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_postZOR80_queueInfoEnt", "convertPost80_queueParamsToPKVPs");
        // The conversion may stop halfway, and what it had built by then belongs to this list.
        free_PKVPs(&list);
        return FALSE;
    }
    if (!xdr_PKVPs(xdrs, &list, hdr)) {
        free_PKVPs(&list);
        return FALSE;
    }
    bool_t ok = TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        // The defaults must come first: applyPost80 only touches members whose key the peer sent.
        init_post80_queue_params(q);
        ok = applyPost80(q, &list);
    }
    // The list is temporary in both directions; a decode has copied what it keeps.
    free_PKVPs(&list);
    return ok;
}

bool_t xdr_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *q, ZORHeader *hdr, int *nIdx)
{
    const int v = hdr->version;
    const bool enc = xdrs->x_op == XDR_ENCODE;
    const bool dec = xdrs->x_op == XDR_DECODE;
    // Releases the share accounts and three strings only; a whole reply is freed by
    // releaseHeldQueues instead.
    if (xdrs->x_op == XDR_FREE) {
        releaseShareAccts(q);
        char **texts[] = {&q->chkpntDir, &q->exclusiveCuType, &q->resRsvLimit};
        for (char **t : texts) {
            free(*t);
            *t = NULL;
        }
        return TRUE;
    }
    // Must come before the first limit is written, as the 32-bit values are taken from the 64-bit
    // ones. This changes the caller's record.
    if (enc)
        deriveLimits32(q);
    // The name buffer is reused, so only its text is cleared; a failed read then leaves an empty
    // name instead of the previous queue's.
    if (dec) {
        if (q->queueName != NULL)
            q->queueName[0] = '\0';
        q->suspendActCmd = q->resumeActCmd = q->terminateActCmd = q->jobWarningAction = NULL;
        q->jobWarningTimePeriod = -1;
    }
    // The limit leaves room for the NUL in the buffer from holdQueues.
    if (!xdr_string(xdrs, &q->queueName, ZUK_QUEUE_NAME_LEN - 1))
        return FALSE;
    char **row2[] = {&q->description, &q->userList, &q->hostList, &q->runWindows};
    if (!xdrStringMembers(xdrs, row2, 4) || !xdr_string(xdrs, &q->cpuLimitHostSpec, ZUK_QUEUE_NAME_LEN - 1))
        return FALSE;
    // The last limit is held back; from version 13 on it travels in extraLimits.
    for (int i = 0; i < ZUK_NRLIMITS - 1; i++)
        if (!xdr_int(xdrs, &q->rLimits[i]))
            return FALSE;
    // The count comes from the reply, not from this record, and both load arrays must have room
    // for that many values.
    q->numLoadIndices = *nIdx;
    // The row arrays list members in wire order, numbers and strings apart; the chain below weaves
    // them together. A new member can go neither here nor there without breaking peers.
    int *row8[] = {&q->attribFlags, &q->attribFlags2, &q->queueJobLimit, &q->replyFigures[0], &q->replyFigures[1],
                   &q->replyFigures[2], &q->replyFigures[3], &q->replyFigures[4], &q->migThreshold,
                   &q->jobAcceptInterval, &q->newJobSchedDelay};
    char **row10[] = {&q->dispatchWindows, &q->nqsQueues, &q->userShares, &q->defaultHostSpec};
    char **row12[] = {&q->administrators, &q->preExec, &q->postExec, &q->requeueEValues};
    int *row14[] = {&q->qInt17, &q->maxReserveTime, &q->maxRschedTime};
    char **row15[] = {&q->resumeCond, &q->stopCond, &q->sndJobsTo, &q->rcvJobsFrom, &q->jobStarter,
                      &q->suspendActCmd, &q->resumeActCmd, &q->terminateActCmd, &q->preemption};
    if (!xdrFloatPairs_(xdrs, q->loadSched, q->loadStop, q->numLoadIndices) || !xdr_int(xdrs, &q->priority) ||
        !xdr_short(xdrs, &q->nice) || !xdr_int(xdrs, &q->userJobLimit) || !xdr_float(xdrs, &q->procJobLimit) ||
        !xdrInts_(xdrs, row8, 11) || !xdrStringMembers(xdrs, row10, 4) || !xdr_int(xdrs, &q->taskLimitMax) ||
        !xdrStringMembers(xdrs, row12, 4) || !xdr_int(xdrs, &q->hostJobLimit) || !xdr_var_string(xdrs, &q->resReq) ||
        !xdrInts_(xdrs, row14, 3) || !xdrStringMembers(xdrs, row15, 9))
        return FALSE;
    // Moves the first 25 entries; sigMap[25] comes with version 9 below.
    for (int i = 0; i < 25; i++)
        if (!xdr_int(xdrs, &q->sigMap[i]))
            return FALSE;

    // This pattern recurs below: an encode writes the part whatever the header says, while a
    // decode reads it only from a peer new enough and otherwise fills in defaults.
    if (enc || v >= 5) {
        if (!shareAccts(xdrs, q, hdr))
            return FALSE;
    } else {
        q->numShareAccts = 0;
        q->shareAccts = NULL;
    }
    if ((enc || v >= 6) && (!xdr_var_string(xdrs, &q->chkpntDir) || !xdr_int(xdrs, &q->chkpntPeriod)))
        return FALSE;
    // Tests the version alone, so an encode under a header below 7 leaves these limits out as
    // well.
    if (v >= 7)
        for (int i = 0; i < ZUK_NRLIMITS - 1; i++)
            if (!xdr_int(xdrs, &q->defLimits[i]))
                return FALSE;
    // maxRschedTime is also in row14 above; on decode the value read here replaces the earlier
    // one.
    int *row20[] = {&q->chunkJobSize, &q->importJobBacklog, &q->maxRschedTime};
    if (enc || v >= 8) {
        if (!xdrInts_(xdrs, row20, 3))
            return FALSE;
    } else {
        setInts(row20, 3, 0);
    }
    if (enc || v >= 9) {
        if (!xdr_int(xdrs, &q->taskLimitMin) || !xdr_int(xdrs, &q->taskLimitDefault) || !xdr_int(xdrs, &q->sigMap[25]))
            return FALSE;
    } else {
        q->taskLimitMin = q->taskLimitDefault = 1;
        q->sigMap[25] = 0;
    }
    // The default is a heap copy because releaseQueueMembers frees the member like any decoded
    // string. The same goes for the other strdup defaults below.
    if (enc || v >= 11) {
        if (!xdr_var_string(xdrs, &q->fairshareQueues))
            return FALSE;
    } else if ((q->fairshareQueues = strdup("")) == NULL) {
        return FALSE;
    }
    if (enc || v >= 12) {
        if (!xdr_var_string(xdrs, &q->defaultExtSched) || !xdr_var_string(xdrs, &q->mandatoryExtSched))
            return FALSE;
    } else if ((q->defaultExtSched = strdup(" ")) == NULL || (q->mandatoryExtSched = strdup(" ")) == NULL) {
        return FALSE;
    }
    if (enc || v >= 13) {
        if (!xdr_int(xdrs, &q->slotShare) || !xdr_var_string(xdrs, &q->slotPool))
            return FALSE;
    } else {
        q->slotShare = 0;
        if ((q->slotPool = strdup("")) == NULL)
            return FALSE;
    }
    // No encode exception here: both directions follow the header's version, and the members keep
    // their values below 13.
    if (v >= 13) {
        int *row27[] = {&q->qInt28, &q->qInt29, &q->qInt30};
        if (!extraLimits(xdrs, q) || !xdr_int(xdrs, &q->jobUnderrun) || !xdr_int(xdrs, &q->jobOverrun) ||
            !xdr_float(xdrs, &q->jobIdle) || !xdrInts_(xdrs, row27, 3))
            return FALSE;
    }
    if (enc || v >= 13) {
        if (!xdr_var_string(xdrs, &q->jobWarningAction) || !xdr_int(xdrs, &q->jobWarningTimePeriod))
            return FALSE;
    } else {
        q->jobWarningTimePeriod = -1;
        if ((q->jobWarningAction = strdup("")) == NULL)
            return FALSE;
    }
    if (v >= 13) {
        if (!xdr_var_string(xdrs, &q->qText31))
            return logQueue(" xdr_var_string");
    } else if (dec) {
        // Cleared on decode only, so that an encode for an older peer leaves the caller's text in
        // place.
        q->qText31 = NULL;
    }
    if (enc || v >= 14) {
        if (!xdr_var_string(xdrs, &q->gkResReq))
            return FALSE;
    } else if ((q->gkResReq = strdup("")) == NULL) {
        return FALSE;
    }
    int *row31[] = {&q->lendBorrowFlags, &q->maxCpuLend, &q->hostReallocationWaitTime, &q->qInt36, &q->qInt37,
                    &q->qInt38, &q->qInt39};
    int *row32[] = {&q->jobSchedulingInterval, &q->taskStopGracePeriod, &q->minVelk, &q->maxVelk, &q->qInt44};
    if (enc || v >= 15) {
        if (!xdr_var_string(xdrs, &q->cpuReq) || !xdrInts_(xdrs, row31, 7) || !xdrInts_(xdrs, row32, 5) ||
            !xdr_var_string(xdrs, &q->serviceInstancePreemption) || !xdr_int(xdrs, &q->qInt45) ||
            !xdr_int(xdrs, &q->interruptibleBackfill))
            return FALSE;
    } else {
        // The first two members of row31, lendBorrowFlags and maxCpuLend, default to 0; the other
        // five get -1.
        setInts(row31, 2, 0);
        setInts(row31 + 2, 5, -1);
        setInts(row32, 5, -1);
        q->qInt45 = q->interruptibleBackfill = 0;
        if ((q->cpuReq = strdup("")) == NULL || (q->serviceInstancePreemption = strdup("")) == NULL)
            return FALSE;
    }
    if (enc || v >= 18) {
        if (!apsFactors(xdrs, q))
            return FALSE;
    } else {
        // Zero count and NULL pointers let releaseAps run on a record from an older peer.
        q->numApsFactors = 0;
        q->queueGroup = NULL;
        q->apsFactors = NULL;
        q->apsFactorMap = q->apsLongNameMap = NULL;
    }
    int *row35[] = {&q->maxJobPreempt, &q->maxPreExecRetry, &q->maxJobRequeue};
    if (enc || v >= 20) {
        if (!xdrInts_(xdrs, row35, 3) || !xdr_int(xdrs, &q->usePamCreds))
            return FALSE;
    } else {
        setInts(row35, 3, INT32_MAX);
        q->usePamCreds = -1;
    }
    // Version 20 alone sends these two as plain ints. The key list carries them under
    // KEY_QUEUEINFOENT_ACP and KEY_MAXWAITTIME.
    if (v == 20) {
        if (!xdr_int(xdrs, &q->absClusterPreference) || !xdr_int(xdrs, &q->maxRschedTime2))
            return FALSE;
    } else if (dec && v < 20) {
        q->absClusterPreference = -1;
        q->maxRschedTime2 = 0;
    }
    if (enc || v >= 21) {
        if (!xdr_int(xdrs, &q->localMaxPreExecRetry))
            return FALSE;
    } else {
        q->localMaxPreExecRetry = INT32_MAX;
    }
    if (v >= 22) {
        if (!xdr_int(xdrs, &q->exclusiveCuLevel) || !xdr_var_string2(xdrs, &q->exclusiveCuType))
            return FALSE;
    } else {
        // An older peer knows neither; the record says so in both directions.
        q->exclusiveCuLevel = -1;
        free(q->exclusiveCuType);
        q->exclusiveCuType = NULL;
    }
    if (enc || v >= 23) {
        if (!xdr_var_string2(xdrs, &q->resRsvLimit))
            return FALSE;
    } else {
        q->resRsvLimit = NULL;
    }
    // Either this message's header or the global clientReqHdr can open the gate. Both peers must
    // come to the same answer, or everything after this point is read out of place.
    if ((taskBacklogGate(hdr) || taskBacklogGate(&clientReqHdr)) && !taskBacklog(xdrs, q, hdr))
        return FALSE;
    float *row42[] = {&q->runTimeFactor, &q->cpuTimeFactor, &q->runJobFactor, &q->histHours,
                      &q->committedRunTimeFactor, &q->fairshareAdjustmentFactor};
    if (enc || v >= 24) {
        for (float *f : row42)
            if (!xdr_float(xdrs, f))
                return FALSE;
        // The flags are set before attribFlags3 is written, because the receiver uses them at the
        // end of the record to decide whether the 64-bit limits and qLong1 follow.
        if (enc)
            q->attribFlags3 |= QUEUE_EXT_LIMITS64 | QUEUE_EXT_LONG1;
        if (!xdr_int(xdrs, &q->runTimeDecay) || !xdr_int(xdrs, &q->enableHistRunTime) ||
            !xdr_int(xdrs, &q->maxSlotsInPool) ||
            !xdr_int(xdrs, &q->usePriorityInPool) || !xdr_int(xdrs, &q->noPreemptInterval) ||
            !xdr_int(xdrs, &q->maxTotalTimePreempt) ||
            !xdr_int(xdrs, &q->attribFlags3))
            return FALSE;
    } else {
        for (float *f : row42)
            *f = -1.0f;
        q->runTimeDecay = q->enableHistRunTime = -1;
        q->maxSlotsInPool = INT32_MAX;
        q->usePriorityInPool = q->noPreemptInterval = q->maxTotalTimePreempt = -1;
        // With no flags set, none of the optional parts at the end is expected.
        q->attribFlags3 = 0;
    }
    // A version-20 peer sent absClusterPreference and the wait time above; the defaults of
    // the missing list must not overwrite them.
    int absClusterPreference = q->absClusterPreference, maxRschedTime2 = q->maxRschedTime2;
    if (!xdr_postZOR80_queueInfoEnt(xdrs, q, hdr))
        return FALSE;
    // Puts back the two values saved before the call.
    if (v == 20) {
        q->absClusterPreference = absClusterPreference;
        q->maxRschedTime2 = maxRschedTime2;
    }
    // Whether the text travels depends on a bit of attribFlags, which was read with row8 long
    // before; the bit must be right by then on both sides.
    if (v >= 27) {
        if ((q->attribFlags & 0x4) && !xdr_var_string(xdrs, &q->qText38))
            return FALSE;
    } else if (dec && (q->qText38 = strdup(" ")) == NULL) {
        return FALSE;
    }
    if (enc || v >= 30) {
        // The 64-bit value goes as two words, low half first: 0x0000000100000002 is sent as 2,
        // then 1.
        u_int low = (u_int)(q->qLong1 & 0xffffffffu), high = (u_int)(q->qLong1 >> 32);
        if (!xdr_int(xdrs, &q->gdHostDefragTimeout) || !xdr_int(xdrs, &q->gdHostDefragMinPendingTime) ||
            !xdr_u_int(xdrs, &low) ||
            !xdr_u_int(xdrs, &high))
            return FALSE;
        // On decode this joins the words just read; on encode it rebuilds the same value.
        q->qLong1 = ((uint64_t)high << 32) | low;
    } else {
        q->gdHostDefragTimeout = q->gdHostDefragMinPendingTime = -1;
        q->qLong1 = UINT64_MAX;
    }
    if (enc || v >= 34) {
        if (!xdr_int(xdrs, &q->allocReuseDurationMin) || !xdr_int(xdrs, &q->allocReuseDurationMax) ||
            !xdr_int(xdrs, &q->jobAcceptIntervalUnit))
            return FALSE;
    } else {
        q->allocReuseDurationMin = q->allocReuseDurationMax = -1;
        q->jobAcceptIntervalUnit = 0;
    }
    // What follows exists from version 34 on, for an encode as well as a decode.
    if (v < 34)
        return TRUE;
    if (!xdr_queueKVP(xdrs, &q->queueKVP, hdr))
        return logQueue("xdr_queueKVP");
    // An encode has set this flag itself above, so it always sends both arrays. A decode goes by
    // what the peer sent.
    if ((q->attribFlags3 & QUEUE_EXT_LIMITS64) && (!xdr_long_array(xdrs, hdr, ZUK_NRLIMITS, q->rLimits64) ||
                                                !xdr_long_array(xdrs, hdr, ZUK_NRLIMITS, q->defLimits64)))
        return logQueue("xdr_long_array");
    // The same value as in the two halves above, now in one piece; on decode this later copy
    // stands.
    if ((q->attribFlags3 & QUEUE_EXT_LONG1) && !xdr_ulonglong(xdrs, &q->qLong1))
        return logQueue("xdr_ulonglong");
    if ((q->attribFlags3 & QUEUE_EXT_PAM_CREDS) && !xdr_int(xdrs, &q->pamCredsOptions))
        return logQueue("xdr_int");
    return TRUE;
}

// Decodes into the held storage and points the reply at it, so the caller must neither free the
// queues nor keep them past the next decode. An encode uses whatever array the reply brings.
bool_t xdr_queueInfoReply(XDR *xdrs, struct queueInfoReply *reply, ZORHeader *hdr)
{
    // Drops the strings of the previous decode before their pointers are overwritten. An encode
    // must skip this, as its reply may itself point at the held records.
    if (xdrs->x_op != XDR_ENCODE)
        for (int i = 0; i < heldQueueCap; i++)
            releaseQueueMembers(&heldQueues[i]);
    if (xdrs->x_op == XDR_FREE) {
        releaseHeldQueues();
        free(schedArea);
        free(stopArea);
        schedArea = stopArea = NULL;
        loadAreaSize = 0;
        reply->queues = NULL;
        return TRUE;
    }
    if (!xdr_int(xdrs, &reply->numQueues) || !xdr_int(xdrs, &reply->badQueue) || !xdr_int(xdrs, &reply->nIdx))
        return FALSE;
    // Checks the counts before anything is allocated. 200 queues with 11 indices need 200 * 11 * 8
    // = 17600 bytes still unread; the product is formed in 64 bits so that it cannot wrap for
    // ints.
    if (xdrs->x_op == XDR_DECODE) {
        // A framed queue record takes well over 256 bytes; its load values 8
        // per index.
        if (!countFits_(xdrs, reply->numQueues, 256) || reply->nIdx < 0 ||
            (uint64_t)reply->numQueues * (uint64_t)reply->nIdx * 8 > xdrBytesLeft_(xdrs) ||
            !holdQueues(reply->numQueues)) {
            // A count left standing beside a NULL array would mislead whoever walks the reply
            // after the failure.
            reply->numQueues = 0;
            reply->queues = NULL;
            return FALSE;
        }
        // The check above has bounded this product to an eighth of the bytes left.
        int need = reply->numQueues * reply->nIdx;
        // The two load areas only grow; a smaller reply uses their front part.
        if (need > loadAreaSize && allocLoadIdx(&schedArea, &stopArea, &loadAreaSize, need) < 0) {
            reply->numQueues = 0;
            reply->queues = NULL;
            return FALSE;
        }
        reply->queues = heldQueues;
        // Set anew on each decode, as the areas may have moved and nIdx may differ. With 11
        // indices, queue 2 starts at value 22 of each area.
        for (int i = 0; i < reply->numQueues; i++) {
            heldQueues[i].loadSched = schedArea + (size_t)i * (size_t)reply->nIdx;
            heldQueues[i].loadStop = stopArea + (size_t)i * (size_t)reply->nIdx;
        }
    }
    // Catches an encode whose reply claims queues but has no array.
    if (reply->numQueues > 0 && reply->queues == NULL)
        return FALSE;
    // Passes the address of nIdx along, since a queue record does not carry its number of load
    // values itself.
    for (int i = 0; i < reply->numQueues; i++)
        if (!xdr_arrayElement(xdrs, &reply->queues[i], hdr, queueElem, &reply->nIdx))
            return FALSE;
    return TRUE;
}
