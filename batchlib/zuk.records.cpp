// Deep copies and releases of records that several parts of the batch
// library hold, the flattening of a compact remote job-control result into
// 64-bit job ids, the non-interactive mark of an authentication block, and
// the entry points that this client build keeps as no-ops.
#include "zuk.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "zuk.xdrdesc.h"

#include <stdlib.h>
#include <string.h>

// Copies are built completely in a local block and handed to the caller only once every allocation
// has succeeded, so a failed copy is released here and never seen half filled. The record releases
// free what a record points to, and most of them leave the record itself to the caller with its
// pointers cleared. Remote job-control results go from the compact form, ranges per array element,
// to the flat form with one 64-bit id per job; each form has its own release routine. The
// remaining functions keep no state of their own.
static const char callFailedErrno[] = "%s: %s() failed, %m.";
static const int JOBID_CHUNK = 100;             // ids added per growth step
static const int POSTPONE_SIGNAL_MSEC = 1001;

// Copies count stage-in records into a new array; NULL when it cannot be
// allocated.
static struct stinFile *dupStinFiles(const struct stinFile *from, int count)
{
    // Both callers turn away a count of 0 beforehand, since calloc may answer a zero size with
    // NULL, which would look like a failure here.
    struct stinFile *copy = (struct stinFile *)calloc(count, sizeof(struct stinFile));
    if (copy == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        // The whole-struct copy brings over the plain fields, but also the source's string
        // pointers. All three must be replaced before anything can fail, or the cleanup below
        // would free strings that belong to the source.
        copy[i] = from[i];
        copy[i].host = putstr_(from[i].host);
        copy[i].name = putstr_(from[i].name);
        copy[i].hash = putstr_(from[i].hash);
        if (copy[i].host == NULL || copy[i].name == NULL || copy[i].hash == NULL) {
            // Entry i is included because some of its three strings may exist; those that do not
            // are NULL, which free accepts. Entries after i hold nothing yet.
            for (int j = 0; j <= i; j++) {
                free(copy[j].host);
                free(copy[j].name);
                free(copy[j].hash);
            }
            free(copy);
            return NULL;
        }
    }
    return copy;
}

// Returns the number of records copied, or -1 for bad arguments or lack of memory. In both the -1
// and the 0 case *to is left as it was, so a caller must not read it unless the result is
// positive.
int copyJobStinFile(struct stinFile **to, const struct stinFile *from, int count)
{
    if (to == NULL || from == NULL || count < 0)
        return -1;
    if (count == 0)
        return 0;
    struct stinFile *copy = dupStinFiles(from, count);
    if (copy == NULL)
        return -1;
    *to = copy;
    return count;
}

// Unlike copyJobStinFile, this reports nothing to the caller but sets *to to NULL for an empty
// list and on failure; only the failure is logged. An array already in *to is overwritten, not
// freed.
void copyStageinFile(struct stinFile **to, const struct stinFile *from, int count)
{
    if (to == NULL || from == NULL)
        return;
    if (count < 1) {
        *to = NULL;
        return;
    }
    *to = dupStinFiles(from, count);
    if (*to == NULL)
        zo_syslog(LOG_ERR, callFailedErrno, "copyStinFile", "calloc");
}

// Also copes with a record that copyAllocHostInfo left half built: either array may be missing,
// and names not reached are NULL. Clearing the caller's pointer makes a second call harmless.
void freeAllocHostInfo(struct allocHostInfo **info)
{
    if (info == NULL || *info == NULL)
        return;
    struct allocHostInfo *list = *info;
    for (int i = 0; list->hostNames != NULL && i < list->numAllocHosts; i++)
        free(list->hostNames[i]);
    free(list->hostNames);
    free(list->numSlots);
    free(list);
    *info = NULL;
}

// *to ends up NULL for an empty source and on failure, and otherwise owns a complete copy. What
// *to held before is not freed.
void copyAllocHostInfo(struct allocHostInfo **to, const struct allocHostInfo *from)
{
    static const char fn[] = "copyAllocHostInfo";
    if (to == NULL || from == NULL)
        return;
    *to = NULL;
    if (from->numAllocHosts <= 0)
        return;
    struct allocHostInfo *copy = (struct allocHostInfo *)calloc(1, sizeof(*copy));
    if (copy != NULL) {
        // The count is set before the arrays are filled, because freeAllocHostInfo walks the names
        // by it if the copy is given up.
        copy->numAllocHosts = from->numAllocHosts;
        copy->hostNames = (char **)calloc(from->numAllocHosts, sizeof(char *));
        copy->numSlots = (int *)calloc(from->numAllocHosts, sizeof(int));
    }
    bool ok = copy != NULL && copy->hostNames != NULL && copy->numSlots != NULL;
    for (int i = 0; ok && i < from->numAllocHosts; i++) {
        // Missing source data is no error: without a slot array each host gets 0 slots, and a
        // missing name stays NULL in the copy.
        copy->numSlots[i] = from->numSlots ? from->numSlots[i] : 0;
        const char *name = from->hostNames ? from->hostNames[i] : NULL;
        ok = name == NULL || (copy->hostNames[i] = strdup(name)) != NULL;
    }
    if (!ok) {
        // Logged before the cleanup, as %m takes its text from errno, which later calls may
        // change.
        zo_syslog(LOG_ERR, callFailedErrno, fn, "calloc");
        freeAllocHostInfo(&copy);
        return;
    }
    *to = copy;
}

// Frees the block itself as well, so the caller's pointer is invalid afterwards. Each reference
// entry owns a separate refs array, which has to go before the array of entries.
void freePendingReasonInfo(struct pendingReasonInfo *info)
{
    if (info == NULL)
        return;
    for (int i = 0; info->reasonRefs != NULL && i < info->numReasonRefs; i++)
        free(info->reasonRefs[i].refs);
    free(info->reasonRefs);
    free(info->reasonMsg);
    free(info);
}

// Frees only the three range arrays and resets the element; the element itself may sit inside a
// larger array, as in freeJobArrayIDs, and so cannot be freed here.
int freeJobArrayID(struct jobArrayID *id)
{
    if (id == NULL)
        return -1;
    id->baseID = 0;
    id->arrayIndex.indexRangeCnt = 0;
    free(id->arrayIndex.indexRangeStart);
    free(id->arrayIndex.indexRangeEnd);
    free(id->arrayIndex.indexRangeStep);
    id->arrayIndex.indexRangeStart = NULL;
    id->arrayIndex.indexRangeEnd = NULL;
    id->arrayIndex.indexRangeStep = NULL;
    return 0;
}

static void freeJobArrayIDs(struct jobArrayID **array, int *count)
{
    for (int i = 0; *array != NULL && i < *count; i++)
        freeJobArrayID(&(*array)[i]);
    free(*array);
    *array = NULL;
    *count = 0;
}

// The record stays with the caller, emptied, so it can be released again without harm. A NULL
// record gives -1 here, but 0 in freeRmtJobCtrlRecord.
int freeRmtJobCtrlRecord2(struct rmtJobCtrlRecord2 *rec)
{
    if (rec == NULL)
        return -1;
    free(rec->rmtCluster);
    free(rec->rmtJobCtrlId);
    rec->rmtCluster = NULL;
    rec->rmtJobCtrlId = NULL;
    freeJobArrayIDs(&rec->succJobIdArray, &rec->numSuccJobId);
    freeJobArrayIDs(&rec->failJobIdArray, &rec->numFailJobId);
    free(rec->failReason);
    rec->failReason = NULL;
    return 0;
}

// The id arrays of this form are flat blocks without inner pointers, so one free each is enough.
int freeRmtJobCtrlRecord(struct rmtJobCtrlRecord *rec)
{
    if (rec == NULL)
        return 0;
    free(rec->rmtCluster);
    free(rec->rmtJobCtrlId);
    free(rec->succJobIdArray);
    free(rec->failJobIdArray);
    free(rec->failReason);
    rec->rmtCluster = NULL;
    rec->rmtJobCtrlId = NULL;
    rec->succJobIdArray = NULL;
    rec->failJobIdArray = NULL;
    rec->failReason = NULL;
    rec->numSuccJobId = 0;
    rec->numFailJobId = 0;
    return 0;
}

// The 64-bit ids of every index of every range of the elements; ranges
// with a step below 1 or an end below their start are not walked. The
// array is NULL and the count 0 when no id comes out (or memory runs out).
static int64_t *flattenJobArrayIDs(const struct jobArrayID *elements, int n, int *count)
{
    int64_t *ids = NULL;
    int used = 0, room = 0;
    for (int e = 0; elements != NULL && e < n; e++) {
        const struct jobArrayIndex *idx = &elements[e].arrayIndex;
        if (idx->indexRangeStart == NULL || idx->indexRangeEnd == NULL ||
            idx->indexRangeStep == NULL)
            continue;
        for (int r = 0; r < idx->indexRangeCnt; r++) {
            int start = idx->indexRangeStart[r], end = idx->indexRangeEnd[r];
            int step = idx->indexRangeStep[r];
            if (step < 1 || end < start)
                continue;
            // The index is 64 bits wide so that adding the step cannot overflow when end is near
            // the largest int; an int could wrap and never pass end. A range of 1 to 10 with step
            // 3 yields 1, 4, 7 and 10.
            for (int64_t index = start; index <= end; index += step) {
                // Room grows by a fixed 100 ids: 250 ids take three allocations, at the 1st, 101st
                // and 201st id.
                if (used == room) {
                    int64_t *grown =
                        (int64_t *)realloc(ids, (size_t)(room + JOBID_CHUNK) * sizeof(int64_t));
                    if (grown == NULL) {
                        // A failed realloc leaves the old block allocated, so it is freed here and
                        // the ids gathered so far are dropped rather than returned as a partial
                        // list.
                        free(ids);
                        *count = 0;
                        return NULL;
                    }
                    ids = grown;
                    room += JOBID_CHUNK;
                }
                jobId32To64(&ids[used++], elements[e].baseID, (int)index);
            }
        }
    }
    if (used == 0) {
        free(ids);
        ids = NULL;
    }
    *count = used;
    return ids;
}

// Every field of to is overwritten without being freed, so to must not own anything on entry. The
// result shares no memory with from; each record is released on its own, this one with
// freeRmtJobCtrlRecord.
int covertNewrmtJobCtrlRecord2Old(struct rmtJobCtrlRecord *to, const struct rmtJobCtrlRecord2 *from)
{
    to->rmtCluster = putstr_(from->rmtCluster);
    to->rmtJobCtrlId = putstr_(from->rmtJobCtrlId);
    to->succJobIdArray = flattenJobArrayIDs(from->succJobIdArray, from->numSuccJobId,
                                            &to->numSuccJobId);
    to->failJobIdArray = flattenJobArrayIDs(from->failJobIdArray, from->numFailJobId,
                                            &to->numFailJobId);
    to->failReason = NULL;
    if (to->numFailJobId > 0) {
        // One zeroed reason for each flattened id, not for each element: a single failed element
        // covering indexes 1 to 5 gets five entries.
        to->failReason = (int *)calloc(to->numFailJobId, sizeof(int));
        if (to->failReason == NULL) {
            // Without the reason array the failed ids are dropped too, which keeps the rule that a
            // positive numFailJobId comes with both arrays.
            free(to->failJobIdArray);
            to->failJobIdArray = NULL;
            to->numFailJobId = 0;
        }
    }
    return 0;
}

// Releases the contents only and returns the same pointer, so the caller can go on to free or
// reuse the structure.
struct hclosureLockIDsReq *freeHclosureLockIDsReq(struct hclosureLockIDsReq *req)
{
    if (req == NULL)
        return NULL;
    freeStringsCounted_(&req->hostList, &req->numHosts);
    free(req->lockIDs);
    free(req->message);
    req->lockIDs = NULL;
    req->message = NULL;
    return req;
}

// Released by the engine over the reply's descriptor: a decoded reply whose
// two host lists share a block has that block released once.
struct hclosureLockIDsReply *freeHclosureLockIDsReply(struct hclosureLockIDsReply *reply)
{
    if (reply == NULL)
        return NULL;
    xdrfree_complex(reply, __structinfo_hclosureLockIDsReply);
    return reply;
}

static void freeString(char **s)
{
    free(*s);
    *s = NULL;
}

// Empties the job but does not free it, and returns it. Every released pointer is set to NULL, so
// a repeated call finds nothing left to free.
struct submitTranJob *freeSubmitTranJob(struct submitTranJob *job)
{
    if (job == NULL)
        return NULL;
    freeString(&job->field4);
    freeString(&job->field5);
    freeString(&job->field6);
    // The pair list is nested three deep: the strings of each pair go first, then the array, then
    // the holder.
    if (job->field19 != NULL) {
        for (int i = 0; job->field19->array != NULL && i < job->field19->numKVP; i++) {
            free(job->field19->array[i].key);
            free(job->field19->array[i].value);
        }
        free(job->field19->array);
        free(job->field19);
        job->field19 = NULL;
    }
    char **later[] = {&job->field21, &job->field22, &job->field23, &job->field24,
                      &job->field7,  &job->field8,  &job->field9,  &job->field10,
                      &job->field11, &job->field12, &job->field13};
    for (char **s : later)
        freeString(s);
    return job;
}

void setAuthNonInteractBit(zorAuth *auth)
{
    static const char fn[] = "setAuthNonInteractBit";
    if (auth == NULL)
        return;
    // Or-ed in, so options set earlier are kept.
    auth->options |= ZOR_AUTH_NON_INTERACTIVE;
    // Logged when either the entry for LC2_AUTH or entry 0 of the array is '1'.
    if (logclassArray != NULL && (logclassArray[LC2_AUTH] == '1' || logclassArray[0] == '1'))
        zo_syslog(LOG_DEBUG, "%s: Set zorAuth Non-Interactive bit. New options field value = %d",
                  fn, auth->options);
}

// Hands its argument back and does nothing else.
int zuk_dump_mallinfo(int arg)
{
    return arg;
}

// Like the two group functions after it, ignores its arguments, changes no groups and returns 0.
int setSupplementaryGroups(int, int, int, int)
{
    return 0;
}

int setSupplementaryGroups_forKvs(int, int, int, int)
{
    return 0;
}

int setSpecifiedGroups(int, int, int, int)
{
    return 0;
}

// Blocks the calling thread for the whole wait when flag is nonzero, and returns at once when it
// is 0.
void postponeSendSignal(int flag)
{
    if (flag)
        millisleep_(POSTPONE_SIGNAL_MSEC);
}

// Returns 1 for any arguments; no process is looked up.
int isValidPid2SndSig(int, int, int)
{
    return 1;
}
