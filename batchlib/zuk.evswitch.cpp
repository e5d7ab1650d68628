// Queue switches and moves of jobs: the older records take their user name
// from the user id, the newer carry cluster ids, remote results in the
// older form and index ranges; JOB_MOVE of 10.1 adds newer-form results.
#include "zuk.evswitch.h"
#include "zuk.evfield.h"
#include "zuk.evrmt.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

// Source and destination cluster ids, or their defaults before 9.1.
static int readClusters(char **cp, int gated, char **src, int64_t *srcId, char **dst,
                        int64_t *dstId)
{
    int rc;
    // readJobSwitch passes gated as 1 because its lines carry the ids only from 9.1 on;
    // readJobSwitch2 passes 0 and parses them whatever the version. On this path both names become
    // heap copies, since freeSwitch hands them to free, and the two job ids are left untouched.
    if (gated && !evAtLeast_(9.1)) {
        *src = evStrdup_("");
        *dst = evStrdup_("");
        return *src == NULL || *dst == NULL ? ZUKE_NO_MEM : 0;
    }
    if ((rc = evHeapStr_(cp, src, "srcCluster", EV_AFTER_QUOTE)))
        return rc;
    if (evInt64_(cp, srcId, "%s offset[%d:%d] srcJobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(cp, dst, "dstCluster", EV_AFTER_QUOTE)))
        return rc;
    return evInt64_(cp, dstId, "%s offset[%d:%d] dstJobId");
}

// Puts each name and its id in the order readClusters takes them, source first, so the two
// functions have to change together. The cast makes the argument match %lld on platforms where
// int64_t is plain long.
static int putClusters(evOut_ *fp, const char *src, int64_t srcId, const char *dst, int64_t dstId)
{
    int rc;
    if ((rc = evPutStr_(fp, src)) || (rc = evPutf_(fp, " %lld", (long long)srcId)) ||
        (rc = evPutStr_(fp, dst)) || (rc = evPutf_(fp, " %lld", (long long)dstId)))
        return rc;
    return 0;
}

// The user name: on the line above 4.0, else from the user id.
static int readUserName(char **cp, int uid, char *name, const char *reader)
{
    // The name arrives as a bare pointer, so sizeof would not give the array's length; the 60 in
    // both calls must not exceed the callers' userName arrays.
    if (evAbove_(4.0))
        return evFixedStr_(cp, name, 60, "userName", 1);
    return evUserName_(uid, name, 60, reader);
}

// From 9.1 on: the remote stage, the result count and the results.
static int readResultBlock(char **cp, int *stage, int *count, struct rmtJobCtrlRecord **results)
{
    // An older record without the block counts as success: the stage keeps the -1 its reader set
    // beforehand, and the count and the list stay as the caller had them.
    if (!evAtLeast_(9.1))
        return 0;
    if (evInts_(cp, {stage}, "%s offset[%d:%d] rmtJobCtrlStage") ||
        evCount_(cp, count, "%s offset[%d:%d] numRmtCtrlResult"))
        return ZUKE_EVENT_FORMAT;
    return evRmtResults_(cp, count, results);
}

int readJobSwitch(char *line, struct jobSwitchLog *rec)
{
    char *cp = line;
    int rc;
    rec->rmtJobCtrlStage = -1;
    if (evInts_(&cp, {&rec->userId, &rec->jobId},
                "%s offset[%d:%d]: First 2 fields: userId jobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->queue, sizeof(rec->queue), "queue", 1)))
        return rc;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readUserName(&cp, rec->userId, rec->userName, "readJobSwitch")))
        return rc;
    if ((rc = readClusters(&cp, 1, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                           &rec->dstJobId)))
        return rc;
    if ((rc = readResultBlock(&cp, &rec->rmtJobCtrlStage, &rec->numRmtCtrlResult,
                              &rec->rmtCtrlResult)))
        return rc;
    if (!evAtLeast_(10.1))
        return 0;
    struct arrayRange *r = &rec->arrayIndex;
    if (evCount_(&cp, &r->indexRangeCnt, "%s offset[%d:%d] indexRangeCnt"))
        return ZUKE_EVENT_FORMAT;
    if (r->indexRangeCnt < 1)
        return 0;
    // The allocator gets only the struct, so the count must be set before the call. After a
    // failure it goes back to 0, so that no later loop over the ranges indexes arrays that were
    // not made.
    if (mallocArrayRange2(r) != 0) {
        r->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    // Each range is three numbers: a count of 2 followed by 1 10 1 20 30 2 gives starts 1 and 20,
    // ends 10 and 30, steps 1 and 2.
    for (int i = 0; i < r->indexRangeCnt; i++)
        if (evInts_(&cp, {&r->indexRangeStart[i], &r->indexRangeEnd[i], &r->indexRangeStep[i]},
                    "%s offset[%d:%d] %d indexRangeStart indexRangeEnd indexRangeStep", i))
            return ZUKE_EVENT_FORMAT;
    return 0;
}

// Writes the count and then one triple for each range, the layout the readers loop over. A count
// of 0 writes just the number, which readJobSwitch accepts as a record without ranges.
static int putSwitchRanges(evOut_ *fp, const struct arrayRange *r)
{
    if (evPutf_(fp, " %d", r->indexRangeCnt))
        return ZUKE_SYS_CALL;
    for (int i = 0; r->indexRangeStart != NULL && i < r->indexRangeCnt; i++)
        if (evPutf_(fp, " %d %d %d", r->indexRangeStart[i], r->indexRangeEnd[i],
                    r->indexRangeStep[i]))
            return ZUKE_SYS_CALL;
    return 0;
}

// Has no version test: idx, clusters, results and ranges all go out, in the order readJobSwitch
// takes them. The chain stops at the first failing call and returns its code, so a failure can
// leave part of a line in the output.
int writeJobSwitch(evOut_ *fp, struct jobSwitchLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->userId, rec->jobId)) ||
        (rc = evPutStr_(fp, rec->queue)) || (rc = evPutf_(fp, " %d", rec->idx)) ||
        (rc = evPutStr_(fp, rec->userName)) ||
        (rc = putClusters(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster, rec->dstJobId)) ||
        (rc = evPutf_(fp, " %d %d", rec->rmtJobCtrlStage, rec->numRmtCtrlResult)) ||
        (rc = evPutRmtResults_(fp, rec->numRmtCtrlResult, rec->rmtCtrlResult)) ||
        (rc = putSwitchRanges(fp, &rec->arrayIndex)) || (rc = evPutf_(fp, "\n")))
        return rc;
    return 0;
}

// The switch records own the same parts under the same names.
template <typename R> static void freeSwitch(R *rec)
{
    freeArrayRange2(&rec->arrayIndex);
    free(rec->srcCluster);
    free(rec->dstCluster);
    // With the pointers cleared, a second release passes NULL to free, which does nothing.
    rec->srcCluster = rec->dstCluster = NULL;
    evFreeRmtResults_(&rec->numRmtCtrlResult, &rec->rmtCtrlResult);
}

// A NULL string copies as NULL and is no failure. The flag is only ever cleared, not set, so one
// flag can gather the outcome of several copies.
static char *dupStr(const char *s, int *ok)
{
    if (s == NULL)
        return NULL;
    char *d = strdup(s);
    if (d == NULL)
        *ok = 0;
    return d;
}

template <typename R> static int copySwitch(R *dst, const R *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // The assignment above made dst share every pointer with src. The list is detached first, so
    // that a failed copy cannot leave both records owning it.
    dst->rmtCtrlResult = NULL;
    dst->numRmtCtrlResult = 0;
    // A failure here does not stop the copying: the cluster pointers still have to be replaced by
    // own copies or NULL, or releasing dst would free the strings of src.
    int ok = copyArrayRange2(&dst->arrayIndex, &src->arrayIndex) == 0;
    dst->srcCluster = dupStr(src->srcCluster, &ok);
    dst->dstCluster = dupStr(src->dstCluster, &ok);
    if (evCopyRmtResults_(src->numRmtCtrlResult, src->rmtCtrlResult, &dst->rmtCtrlResult))
        ok = 0;
    // The count is worked out from the new list rather than the source's, so this has to follow
    // the copy.
    dst->numRmtCtrlResult = evListCount_(src->numRmtCtrlResult, dst->rmtCtrlResult);
    return ok ? 0 : ZUKE_NO_MEM;
}

void freeJobSwitchLog(struct jobSwitchLog *rec)
{
    freeSwitch(rec);
}

int cpJobSwitchEvent(struct jobSwitchLog *dst, const struct jobSwitchLog *src)
{
    return copySwitch(dst, src);
}

int readJobSwitch2(char *line, struct jobSwitch2Log *rec)
{
    static const char countLiteral[] = "%s offset[%d:%d]: Fields: indexRangeCnt";
    // Clearing comes first so that a record abandoned at an early return holds NULL pointers and
    // zero counts for freeJobSwitch2Log; the -1 has to be set after it.
    memset(rec, 0, sizeof(*rec));
    rec->rmtJobCtrlStage = -1;
    char *cp = line;
    int rc, pending = 0;
    if (evInts_(&cp, {&rec->userId, &rec->jobId},
                "%s offset[%d:%d]: First 2 fields: userId jobId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->queue, sizeof(rec->queue), "queue", 1)) ||
        (rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
        return rc;
    struct arrayRange *r = &rec->arrayIndex;
    if (evCount_(&cp, &r->indexRangeCnt, countLiteral))
        return ZUKE_EVENT_FORMAT;
    // Unlike JOB_SWITCH, this record must have at least one range. evCount_ lets 0 through, so the
    // message is raised by hand, with the column just past the count.
    if (r->indexRangeCnt == 0) {
        evMessage_(countLiteral, evColumn_(cp), 2);
        return ZUKE_EVENT_FORMAT;
    }
    if (mallocArrayRange2(r) != 0) {
        r->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    // The condition is tested afresh after a bad triple and relies on freeArrayRange2 having left
    // no start array or no count, which ends the loop.
    for (int i = 0; r->indexRangeStart != NULL && i < r->indexRangeCnt; i++) {
        char *at = cp;
        if (evInts_(&cp, {&r->indexRangeStart[i], &r->indexRangeEnd[i], &r->indexRangeStep[i]},
                    "%s offset[%d:%d]: Fields: indexRangeStart[%d] indexRangeEnd[%d] "
                    "indexRangeStep[%d]",
                    i, i, i)) {
            // The rest of the record is still read; the ranges are dropped.
            pending = ZUKE_EVENT_FORMAT;
            freeArrayRange2(r);
            // Back to the start of the failed triple, so that readClusters begins from a known
            // place and not from somewhere within the numbers.
            cp = at;
        }
    }
    if ((rc = readClusters(&cp, 0, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                           &rec->dstJobId)))
        return rc;
    if (evAtLeast_(9.1)) {
        static const char literal[] = "%s offset[%d:%d] rmtJobCtrlStage";
        char *at = cp;
        if (evInts_(&cp, {&rec->rmtJobCtrlStage, &rec->numRmtCtrlResult}, literal))
            return ZUKE_EVENT_FORMAT;
        // More results than characters left are not believed.
        int n = rec->numRmtCtrlResult;
        // A result takes at least one character, and strnlen looks no further than n. With 40
        // characters left, a count of 500 gives 40 and is refused before anything is allocated for
        // it, while a count of 3 gives 3 and passes.
        if (n > 0 && strnlen(cp, (size_t)n) < (size_t)n) {
            rec->numRmtCtrlResult = 0;
            evMessage_(literal, evColumn_(at), 2);
            return ZUKE_EVENT_FORMAT;
        }
        if ((rc = evRmtResults_(&cp, &rec->numRmtCtrlResult, &rec->rmtCtrlResult)))
            return rc;
    }
    // A range error is reported only here, once the rest has been read; a failure in between
    // returns its own code instead.
    return pending;
}

// The ranges stand before the clusters here, the reverse of writeJobSwitch, and there is no idx;
// readJobSwitch2 depends on this order.
int writeJobSwitch2(evOut_ *fp, struct jobSwitch2Log *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->userId, rec->jobId)) ||
        (rc = evPutStr_(fp, rec->queue)) || (rc = evPutStr_(fp, rec->userName)) ||
        (rc = putSwitchRanges(fp, &rec->arrayIndex)) ||
        (rc = putClusters(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster, rec->dstJobId)) ||
        (rc = evPutf_(fp, " %d %d", rec->rmtJobCtrlStage, rec->numRmtCtrlResult)) ||
        (rc = evPutRmtResults_(fp, rec->numRmtCtrlResult, rec->rmtCtrlResult)) ||
        (rc = evPutf_(fp, "\n")))
        return rc;
    return 0;
}

void freeJobSwitch2Log(struct jobSwitch2Log *rec)
{
    freeSwitch(rec);
}

int cpJobSwitchEvent2(struct jobSwitch2Log *dst, const struct jobSwitch2Log *src)
{
    return copySwitch(dst, src);
}

int readJobMove(char *line, struct jobMoveLog *rec)
{
    char *cp = line;
    int rc;
    rec->rmtJobCtrlStage = -1;
    if (evInts_(&cp, {&rec->userId, &rec->jobId, &rec->position, &rec->base},
                "%s offset[%d:%d]: First 4 fields: userId jobId position base"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readUserName(&cp, rec->userId, rec->userName, "readJobMove")))
        return rc;
    if ((rc = readResultBlock(&cp, &rec->rmtJobCtrlStage, &rec->numRmtCtrlResult,
                              &rec->rmtCtrlResult)))
        return rc;
    if (!evAtLeast_(10.1))
        return 0;
    if ((rc = readArrayRange2(&cp, &rec->arrayIndex)))
        return rc;
    if (evCount_(&cp, &rec->numRmtCtrlResult2, "%s offset[%d:%d] numRmtCtrlResult2"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evNewRmtResults_(&cp, &rec->numRmtCtrlResult2, &rec->rmtCtrlResult2)))
        return rc;
    // The last number is optional: without it the flags stay 0.
    const char *at = cp;
    long long flags;
    // Read through a copy of the cursor, since the address of a char pointer does not convert to
    // that of a const char pointer. Finding no number is not an error.
    if (evTakeNum_(&at, &flags))
        rec->moveFlags = (int)flags;
    return 0;
}

int writeJobMove(evOut_ *fp, struct jobMoveLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d", rec->userId, rec->jobId, rec->position, rec->base,
                      rec->idx)) ||
        (rc = evPutStr_(fp, rec->userName)) ||
        (rc = evPutf_(fp, " %d %d", rec->rmtJobCtrlStage, rec->numRmtCtrlResult)) ||
        (rc = evPutRmtResults_(fp, rec->numRmtCtrlResult, rec->rmtCtrlResult)) ||
        (rc = putSwitchRanges(fp, &rec->arrayIndex)) ||
        (rc = evPutf_(fp, " %d", rec->numRmtCtrlResult2)) ||
        (rc = evPutNewRmtResults_(fp, rec->numRmtCtrlResult2, rec->rmtCtrlResult2)) ||
        (rc = evPutf_(fp, " %d\n", rec->moveFlags)))
        return rc;
    return 0;
}

void freeJobMoveLog(struct jobMoveLog *rec)
{
    evFreeRmtResults_(&rec->numRmtCtrlResult, &rec->rmtCtrlResult);
    freeArrayRange2(&rec->arrayIndex);
    evFreeNewRmtResults_(&rec->numRmtCtrlResult2, &rec->rmtCtrlResult2);
}

int cpJobMoveEvent(struct jobMoveLog *dst, const struct jobMoveLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Everything owned is detached before the first copy, so whichever copy fails, dst holds no
    // pointer of src.
    dst->rmtCtrlResult = NULL;
    dst->numRmtCtrlResult = 0;
    dst->rmtCtrlResult2 = NULL;
    dst->numRmtCtrlResult2 = 0;
    dst->arrayIndex = {};
    int ok = 1;
    if (evCopyRmtResults_(src->numRmtCtrlResult, src->rmtCtrlResult, &dst->rmtCtrlResult))
        ok = 0;
    dst->numRmtCtrlResult = evListCount_(src->numRmtCtrlResult, dst->rmtCtrlResult);
    if (copyArrayRange2(&dst->arrayIndex, &src->arrayIndex))
        ok = 0;
    if (evCopyNewRmtResults_(src->numRmtCtrlResult2, src->rmtCtrlResult2, &dst->rmtCtrlResult2))
        ok = 0;
    dst->numRmtCtrlResult2 = evListCount_(src->numRmtCtrlResult2, dst->rmtCtrlResult2);
    return ok ? 0 : ZUKE_NO_MEM;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobSwitch(FILE *fp, struct jobSwitchLog *rec)
{
    // The name stands for two overloads and the parameter type of evStreamForm_ selects one. It
    // has to be the evOut_ form, as the FILE form would call itself.
    return evStreamForm_(fp, writeJobSwitch, rec);
}

int writeJobSwitch2(FILE *fp, struct jobSwitch2Log *rec)
{
    return evStreamForm_(fp, writeJobSwitch2, rec);
}

int writeJobMove(FILE *fp, struct jobMoveLog *rec)
{
    return evStreamForm_(fp, writeJobMove, rec);
}
