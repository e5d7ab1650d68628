// Remote job-control results of the event records and the range lists of
// three separate arrays that the switch and move records carry.
#include "zuk.evrmt.h"
#include "zuk.evfield.h"

#include <stdlib.h>
#include <string.h>

// More entries than characters left cannot be on the line: such a count is
// not believed, so that no huge array is allocated for a damaged line.
static int plausible(const char *cp, int count)
{
    // Each entry takes at least one character, so this is a lower bound and not a proof. With "1
    // 2" left, a count of 5 fails because strnlen finds 3, while a count of 3 passes. Counts below
    // one pass too, so callers still have to test for them. strnlen stops after count characters
    // and never walks the whole of a long line.
    return count < 1 || strnlen(cp, (size_t)count) == (size_t)count;
}

// Both strings become the property of the record. If the second one fails, the first stays in
// place for the caller to release with the record.
static int readStrings(char **cp, char **cluster, char **ctrlId)
{
    int rc = evHeapStr_(cp, cluster, "rmtCluster", EV_AFTER_QUOTE);
    return rc != 0 ? rc : evHeapStr_(cp, ctrlId, "rmtJobCtrlId", EV_AFTER_QUOTE);
}

// Folds each failure of evCount_ into the one format code, so callers need not tell its results
// apart.
static int readCount(char **cp, int *count, const char *literal)
{
    return evCount_(cp, count, literal) != 0 ? ZUKE_EVENT_FORMAT : 0;
}

// Reads the older form, in which a job is a single 64-bit number. The record has to come in
// cleared, as readResults hands it over, because an array whose count is below one is never
// assigned here. The fields are read in the order in which writeRmtJobCtrlRecord2File puts them.
// Every step is guarded by rc, so the first failure skips the rest, and the cursor is still handed
// back at the point reached.
int readRmtJobCtrlRecordFromLine(char **cursor, struct rmtJobCtrlRecord *rec)
{
    char *cp = *cursor;
    int rc = readStrings(&cp, &rec->rmtCluster, &rec->rmtJobCtrlId);
    if (rc == 0)
        rc = readCount(&cp, &rec->numSuccJobId, "%s offset[%d:%d] numSuccJobId");
    if (rc == 0 && rec->numSuccJobId > 0) {
        rec->succJobIdArray = (int64_t *)evCalloc_((size_t)rec->numSuccJobId, sizeof(int64_t));
        if (rec->succJobIdArray == NULL) {
            // The count goes back to zero with the missing array, since writers and release loops
            // trust it as the number of entries they can touch.
            rec->numSuccJobId = 0;
            rc = ZUKE_NO_MEM;
        }
        // A failure ends the loop but leaves the count at its full value: the array does have that
        // many elements, even if the later ones were not read.
        for (int i = 0; rc == 0 && i < rec->numSuccJobId; i++)
            rc = evInt64_(&cp, &rec->succJobIdArray[i], "%s offset[%d:%d] succJobIdArray[%d]", i);
    }
    if (rc == 0)
        rc = readCount(&cp, &rec->numFailJobId, "%s offset[%d:%d] numFailJobId");
    if (rc == 0 && rec->numFailJobId > 0) {
        rec->failJobIdArray = (int64_t *)evCalloc_((size_t)rec->numFailJobId, sizeof(int64_t));
        // The reasons are asked for only once the ids are there, so the single test of failReason
        // below covers both allocations. That holds because failReason is null on entry.
        if (rec->failJobIdArray != NULL)
            rec->failReason = (int *)evCalloc_((size_t)rec->numFailJobId, sizeof(int));
        if (rec->failReason == NULL) {
            // Said to be a format fault without a message: kept so.
            rec->numFailJobId = 0;
            rc = ZUKE_EVENT_FORMAT;
        }
        for (int i = 0; rc == 0 && i < rec->numFailJobId; i++) {
            // The pair is scanned on a copy of the cursor, and cp itself moves only through
            // evScanned_. For "103 x" the id 103 is stored, got ends at 1, and evScanned_ is told
            // that 1 of 2 numbers converted.
            const char *at = cp;
            long long id = 0, reason = 0;
            int got = evTakeNum_(&at, &id);
            if (got) {
                rec->failJobIdArray[i] = (int64_t)id;
                if (evTakeNum_(&at, &reason)) {
                    rec->failReason[i] = (int)reason;
                    got++;
                }
            }
            rc = evScanned_(&cp, got, 2, (int)(at - cp),
                            "%s offset[%d:%d]: failJobIdArray[%d] failReason[%d]", i, i);
        }
    }
    *cursor = cp;
    return rc;
}

// The entries of one side of a newer-form result.
static int readJobArrayIDs(char **cp, struct jobArrayID *ids, int count, const char *head,
                           const char *ranges, int *reasons)
{
    // Each entry is a base id, a range count, that many start, end and step triples and, on the
    // fail side only, a reason. "7 2 1 10 1 20 30 2" is base 7 with the ranges 1 to 10 step 1 and
    // 20 to 30 step 2. A failure returns at once and leaves the entries read so far in ids for the
    // owner of the record to release.
    for (int i = 0; i < count; i++) {
        struct jobArrayID *e = &ids[i];
        struct jobArrayIndex *ai = &e->arrayIndex;
        // The trailing indexes fill the [%d] places of the message text in order: two for a head,
        // three pairs for a range. A change to one of the texts needs the same change in the
        // arguments.
        if (evInts_(cp, {&e->baseID, &ai->indexRangeCnt}, head, i, i))
            return ZUKE_EVENT_FORMAT;
        if (!plausible(*cp, ai->indexRangeCnt)) {
            // No range array exists yet, so the count must not stay behind and send a writer or
            // copier through null pointers.
            ai->indexRangeCnt = 0;
            evMessage_(head, evColumn_(*cp), 2, i, i);
            return ZUKE_EVENT_FORMAT;
        }
        if (ai->indexRangeCnt > 0) {
            size_t n = (size_t)ai->indexRangeCnt;
            ai->indexRangeStart = (int *)evCalloc_(n, sizeof(int));
            ai->indexRangeEnd = (int *)evCalloc_(n, sizeof(int));
            ai->indexRangeStep = (int *)evCalloc_(n, sizeof(int));
            if (!ai->indexRangeStart || !ai->indexRangeEnd || !ai->indexRangeStep) {
                // The base id is kept aside and put back, so it outlives the release of whichever
                // range arrays were obtained.
                int base = e->baseID;
                freeJobArrayID(e);
                e->baseID = base;
                return ZUKE_NO_MEM;
            }
        }
        for (int j = 0; j < ai->indexRangeCnt; j++)
            if (evInts_(cp, {&ai->indexRangeStart[j], &ai->indexRangeEnd[j], &ai->indexRangeStep[j]},
                        ranges, i, j, i, j, i, j))
                return ZUKE_EVENT_FORMAT;
        // The reason comes after the ranges of its own entry, not in a list at the end. The succ
        // side passes NULL and reads no such field.
        if (reasons != NULL &&
            evInts_(cp, {&reasons[i]}, "%s offset[%d:%d] failReason[%d]", i))
            return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

// Reads the newer form, where an entry is a base id with index ranges instead of one number. As in
// the older reader, the record must come in cleared and the cursor is handed back on failure too.
int readNewRmtJobCtrlRecordFromLine(char **cursor, struct rmtJobCtrlRecord2 *rec)
{
    // These four texts differ only in the side they name, which lets readJobArrayIDs serve both
    // lists.
    static const char succHead[] =
        "%s offset[%d:%d]: outRecord->succJobIdArray[%d].baseID "
        "outRecord->succJobIdArray[%d].arrayIndex.indexRangeCnt";
    static const char succRange[] =
        "%s offset[%d:%d]: outRecord->succJobIdArray[%d].arrayIndex.indexRangeStart[%d] "
        "outRecord->succJobIdArray[%d].arrayIndex.indexRangeEnd[%d] "
        "outRecord->succJobIdArray[%d].arrayIndex.indexRangeStep[%d]";
    static const char failHead[] =
        "%s offset[%d:%d]: outRecord->failJobIdArray[%d].baseID "
        "outRecord->failJobIdArray[%d].arrayIndex.indexRangeCnt";
    static const char failRange[] =
        "%s offset[%d:%d]: outRecord->failJobIdArray[%d].arrayIndex.indexRangeStart[%d] "
        "outRecord->failJobIdArray[%d].arrayIndex.indexRangeEnd[%d] "
        "outRecord->failJobIdArray[%d].arrayIndex.indexRangeStep[%d]";
    char *cp = *cursor;
    int rc = readStrings(&cp, &rec->rmtCluster, &rec->rmtJobCtrlId);
    if (rc == 0)
        rc = readCount(&cp, &rec->numSuccJobId, "%s offset[%d:%d] numSuccJobId");
    if (rc == 0 && rec->numSuccJobId > 0) {
        rec->succJobIdArray =
            (struct jobArrayID *)evCalloc_((size_t)rec->numSuccJobId, sizeof(struct jobArrayID));
        if (rec->succJobIdArray == NULL) {
            rec->numSuccJobId = 0;
            rc = ZUKE_NO_MEM;
        } else {
            // If this fails, numSuccJobId keeps its value so that the entries already holding
            // range arrays can still be reached and released.
            rc = readJobArrayIDs(&cp, rec->succJobIdArray, rec->numSuccJobId, succHead, succRange,
                                 NULL);
        }
    }
    if (rc == 0)
        rc = readCount(&cp, &rec->numFailJobId, "%s offset[%d:%d] numFailJobId");
    if (rc == 0 && rec->numFailJobId > 0) {
        rec->failJobIdArray =
            (struct jobArrayID *)evCalloc_((size_t)rec->numFailJobId, sizeof(struct jobArrayID));
        rec->failReason = (int *)evCalloc_((size_t)rec->numFailJobId, sizeof(int));
        // Both arrays are requested before the test, so either one may exist alone. Both are
        // released and cleared together, and a nonzero fail count therefore means that ids and
        // reasons are both present.
        if (rec->failJobIdArray == NULL || rec->failReason == NULL) {
            evFree_(rec->failJobIdArray);
            evFree_(rec->failReason);
            rec->failJobIdArray = NULL;
            rec->failReason = NULL;
            rec->numFailJobId = 0;
            rc = ZUKE_NO_MEM;
        } else {
            rc = readJobArrayIDs(&cp, rec->failJobIdArray, rec->numFailJobId, failHead, failRange,
                                 rec->failReason);
        }
    }
    *cursor = cp;
    return rc;
}

// Writes the older form with a blank before each number. Two good jobs 101 and 102 and one failed
// job 103 with reason 5 give " 2 101 102 1 103 5" after the two strings. Any failed put ends the
// call with ZUKE_SYS_CALL, and what was put before it is not taken back.
int writeRmtJobCtrlRecord2File(evOut_ *fp, const struct rmtJobCtrlRecord *rec)
{
    int rc;
    if ((rc = evPutStr_(fp, rec->rmtCluster)) || (rc = evPutStr_(fp, rec->rmtJobCtrlId)) ||
        (rc = evPutf_(fp, " %d", rec->numSuccJobId)))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < rec->numSuccJobId; i++)
        if (evPutf_(fp, " %lld", (long long)rec->succJobIdArray[i]))
            return ZUKE_SYS_CALL;
    if (evPutf_(fp, " %d", rec->numFailJobId))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < rec->numFailJobId; i++)
        if (evPutf_(fp, " %lld %d", (long long)rec->failJobIdArray[i], rec->failReason[i]))
            return ZUKE_SYS_CALL;
    return 0;
}

// Mirrors the head and range reads of readJobArrayIDs. Base 7 with the one range 1 to 10 step 1
// comes out as " 7 1 1 10 1". The caller adds the reason where there is one.
static int putJobArrayID(evOut_ *fp, const struct jobArrayID *e)
{
    const struct jobArrayIndex *ai = &e->arrayIndex;
    if (evPutf_(fp, " %d %d", e->baseID, ai->indexRangeCnt))
        return ZUKE_SYS_CALL;
    for (int j = 0; j < ai->indexRangeCnt; j++)
        if (evPutf_(fp, " %d %d %d", ai->indexRangeStart[j], ai->indexRangeEnd[j],
                    ai->indexRangeStep[j]))
            return ZUKE_SYS_CALL;
    return 0;
}

int writeNewRmtJobCtrlRecord2File(evOut_ *fp, const struct rmtJobCtrlRecord2 *rec)
{
    if (evPutStr_(fp, rec->rmtCluster) || evPutStr_(fp, rec->rmtJobCtrlId) ||
        evPutf_(fp, " %d", rec->numSuccJobId))
        return ZUKE_SYS_CALL;
    for (int i = 0; i < rec->numSuccJobId; i++)
        if (putJobArrayID(fp, &rec->succJobIdArray[i]))
            return ZUKE_SYS_CALL;
    if (evPutf_(fp, " %d", rec->numFailJobId))
        return ZUKE_SYS_CALL;
    // The reason has to follow the ranges of its entry, because the reader takes it from there.
    for (int i = 0; i < rec->numFailJobId; i++)
        if (putJobArrayID(fp, &rec->failJobIdArray[i]) ||
            evPutf_(fp, " %d", rec->failReason[i]))
            return ZUKE_SYS_CALL;
    return 0;
}

// A null source is a valid value and yields null without touching ok. The flag is only ever
// cleared, so one variable can gather the outcome of many copies and be tested once at the end.
static char *dupOrNull(const char *s, int *ok)
{
    if (s == NULL)
        return NULL;
    char *d = evStrdup_(s);
    if (d == NULL)
        *ok = 0;
    return d;
}

// Copies raw bytes, so it suits plain element types such as int and int64_t. Elements that own
// arrays go through dupJobArrayIDs, or both copies would point at the same ranges.
template <typename T> static T *dupArray(const T *src, int count, int *ok)
{
    if (src == NULL || count < 1)
        return NULL;
    T *d = (T *)evMalloc_((size_t)count * sizeof(T));
    if (d == NULL)
        *ok = 0;
    else
        memcpy(d, src, (size_t)count * sizeof(T));
    return d;
}

// Clears dst without releasing it, so anything it owned must be freed first, and dst must not be
// src. After ZUKE_NO_MEM it still holds the parts that were copied, and these remain the caller's
// to free.
int cpRmtJobCtrlRecord(struct rmtJobCtrlRecord *dst, const struct rmtJobCtrlRecord *src)
{
    int ok = 1;
    memset(dst, 0, sizeof(*dst));
    dst->rmtCluster = dupOrNull(src->rmtCluster, &ok);
    dst->rmtJobCtrlId = dupOrNull(src->rmtJobCtrlId, &ok);
    dst->succJobIdArray = dupArray(src->succJobIdArray, src->numSuccJobId, &ok);
    // The count is worked out from the new array as well as from the source count, since that
    // array may be null after a failed allocation.
    dst->numSuccJobId = evListCount_(src->numSuccJobId, dst->succJobIdArray);
    dst->failJobIdArray = dupArray(src->failJobIdArray, src->numFailJobId, &ok);
    dst->failReason = dupArray(src->failReason, src->numFailJobId, &ok);
    dst->numFailJobId = evListCount_(src->numFailJobId, dst->failJobIdArray);
    return ok ? 0 : ZUKE_NO_MEM;
}

// The ranges of a list when all three of its arrays are there.
template <typename R> static const int *rangesOf(const R *r)
{
    return r->indexRangeStart && r->indexRangeEnd && r->indexRangeStep ? r->indexRangeStart : NULL;
}

// Makes a deep copy in which every entry gets range arrays of its own. A failed range allocation
// clears ok but does not stop the loop, so the result is still an array that can be released entry
// by entry.
static struct jobArrayID *dupJobArrayIDs(const struct jobArrayID *src, int count, int *ok)
{
    if (src == NULL || count < 1)
        return NULL;
    struct jobArrayID *d = (struct jobArrayID *)evCalloc_((size_t)count, sizeof(*d));
    if (d == NULL) {
        *ok = 0;
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        const struct jobArrayIndex *from = &src[i].arrayIndex;
        struct jobArrayIndex *to = &d[i].arrayIndex;
        d[i].baseID = src[i].baseID;
        // One count serves all three copies. It depends on rangesOf, so a source lacking any of
        // the three arrays is not treated as a full list.
        int n = evListCount_(from->indexRangeCnt, rangesOf(from));
        to->indexRangeStart = dupArray(from->indexRangeStart, n, ok);
        to->indexRangeEnd = dupArray(from->indexRangeEnd, n, ok);
        to->indexRangeStep = dupArray(from->indexRangeStep, n, ok);
        to->indexRangeCnt = evListCount_(n, rangesOf(to));
    }
    return d;
}

// Follows the same contract as cpRmtJobCtrlRecord: dst is overwritten unreleased, and on
// ZUKE_NO_MEM it holds a partial copy that still has to be freed.
int cpNewRmtJobCtrlRecord(struct rmtJobCtrlRecord2 *dst, const struct rmtJobCtrlRecord2 *src)
{
    int ok = 1;
    memset(dst, 0, sizeof(*dst));
    dst->rmtCluster = dupOrNull(src->rmtCluster, &ok);
    dst->rmtJobCtrlId = dupOrNull(src->rmtJobCtrlId, &ok);
    dst->succJobIdArray = dupJobArrayIDs(src->succJobIdArray, src->numSuccJobId, &ok);
    dst->numSuccJobId = evListCount_(src->numSuccJobId, dst->succJobIdArray);
    dst->failJobIdArray = dupJobArrayIDs(src->failJobIdArray, src->numFailJobId, &ok);
    dst->failReason = dupArray(src->failReason, src->numFailJobId, &ok);
    dst->numFailJobId = evListCount_(src->numFailJobId, dst->failJobIdArray);
    return ok ? 0 : ZUKE_NO_MEM;
}

// Shared by both record forms; R follows from the reader passed in. The count has already been
// read by the caller, and *results is left untouched when it is below one, so the caller must have
// set that pointer to null.
template <typename R>
static int readResults(char **cp, int *count, R **results, int (*reader)(char **, R *))
{
    if (*count < 1)
        return 0;
    // Tested before allocating, because the count comes straight from the line and each record is
    // far larger than the one character it is checked against.
    if (!plausible(*cp, *count)) {
        *count = 0;
        return ZUKE_EVENT_FORMAT;
    }
    *results = (R *)evCalloc_((size_t)*count, sizeof(R));
    if (*results == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        int rc = reader(cp, &(*results)[i]);
        // Count and array stay as they are, so the matching release function can walk all entries,
        // including the half-read one.
        if (rc != 0)
            return rc;
    }
    return 0;
}

int evRmtResults_(char **cp, int *count, struct rmtJobCtrlRecord **results)
{
    return readResults(cp, count, results, readRmtJobCtrlRecordFromLine);
}

int evNewRmtResults_(char **cp, int *count, struct rmtJobCtrlRecord2 **results)
{
    return readResults(cp, count, results, readNewRmtJobCtrlRecordFromLine);
}

// Puts the entries only. The count has to be written by the caller beforehand, just as
// evRmtResults_ expects it to have been read already.
int evPutRmtResults_(evOut_ *fp, int count, const struct rmtJobCtrlRecord *results)
{
    for (int i = 0; i < count; i++) {
        int rc = writeRmtJobCtrlRecord2File(fp, &results[i]);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int evPutNewRmtResults_(evOut_ *fp, int count, const struct rmtJobCtrlRecord2 *results)
{
    for (int i = 0; i < count; i++) {
        int rc = writeNewRmtJobCtrlRecord2File(fp, &results[i]);
        if (rc != 0)
            return rc;
    }
    return 0;
}

void evFreeRmtResults_(int *count, struct rmtJobCtrlRecord **results)
{
    // The array is tested in the loop condition because a record can hold a positive count beside
    // a null array, for instance after copyResults ran out of memory. Clearing both afterwards
    // leaves an empty list.
    for (int i = 0; *results != NULL && i < *count; i++)
        freeRmtJobCtrlRecord(&(*results)[i]);
    evFree_(*results);
    *results = NULL;
    *count = 0;
}

void evFreeNewRmtResults_(int *count, struct rmtJobCtrlRecord2 **results)
{
    for (int i = 0; *results != NULL && i < *count; i++)
        freeRmtJobCtrlRecord2(&(*results)[i]);
    evFree_(*results);
    *results = NULL;
    *count = 0;
}

// Never reports a count, so the caller sets its own beside *dst. An empty or null source gives a
// null array and success.
template <typename R>
static int copyResults(int count, const R *src, R **dst, int (*copy)(R *, const R *))
{
    *dst = NULL;
    if (count < 1 || src == NULL)
        return 0;
    *dst = (R *)evCalloc_((size_t)count, sizeof(R));
    if (*dst == NULL)
        return ZUKE_NO_MEM;
    int rc = 0;
    // Goes on after a failed entry, so that every element has been through the copy function and
    // the array can be released as a whole. The failure is remembered in rc.
    for (int i = 0; i < count; i++)
        if (copy(&(*dst)[i], &src[i]) != 0)
            rc = ZUKE_NO_MEM;
    return rc;
}

int evCopyRmtResults_(int count, const struct rmtJobCtrlRecord *src, struct rmtJobCtrlRecord **dst)
{
    return copyResults(count, src, dst, cpRmtJobCtrlRecord);
}

int evCopyNewRmtResults_(int count, const struct rmtJobCtrlRecord2 *src,
                         struct rmtJobCtrlRecord2 **dst)
{
    return copyResults(count, src, dst, cpNewRmtJobCtrlRecord);
}

// Either all three arrays exist afterwards or none does. With a count below one the pointers are
// not touched, so they must already be null or otherwise valid. On failure the count stays as it
// was, and both callers here set it to zero themselves.
int mallocArrayRange2(struct arrayRange *range)
{
    if (range->indexRangeCnt < 1)
        return 0;
    size_t n = (size_t)range->indexRangeCnt;
    range->indexRangeStart = (int *)evCalloc_(n, sizeof(int));
    range->indexRangeEnd = (int *)evCalloc_(n, sizeof(int));
    range->indexRangeStep = (int *)evCalloc_(n, sizeof(int));
    if (range->indexRangeStart && range->indexRangeEnd && range->indexRangeStep)
        return 0;
    freeArrayRange2(range);
    return ZUKE_NO_MEM;
}

// Reads a count followed by start, end and step triples. It is more lenient than the record
// readers: the only failure it returns is that of the allocation, and text that does not convert
// still gives 0.
int readArrayRange2(char **cursor, struct arrayRange *range)
{
    const char *at = *cursor;
    long long v;
    // Without a number neither the cursor nor the range changes, so the caller's initial values
    // stand as the result.
    if (!evTakeNum_(&at, &v))
        return 0;
    range->indexRangeCnt = (int)v;
    // The extra one steps over the character that ended the number. For "2 1 10 1" the count takes
    // one character and the cursor moves by two, onto the first start value.
    evAdvance_(cursor, (int)(at - *cursor) + 1);
    // An unbelievable count becomes an empty list, not an error, and the cursor remains behind the
    // count.
    if (!plausible(*cursor, range->indexRangeCnt))
        range->indexRangeCnt = 0;
    int rc = mallocArrayRange2(range);
    if (rc != 0) {
        range->indexRangeCnt = 0;
        return rc;
    }
    for (int i = 0; i < range->indexRangeCnt; i++) {
        at = *cursor;
        int *slot[3] = {&range->indexRangeStart[i], &range->indexRangeEnd[i],
                        &range->indexRangeStep[i]};
        int whole = 1;
        // Values are stored as they convert. For "5 9 x" start and end receive 5 and 9, then whole
        // drops to zero and the cursor does not move for this entry.
        for (int k = 0; whole && k < 3; k++) {
            if ((whole = evTakeNum_(&at, &v)))
                *slot[k] = (int)v;
        }
        // A range that does not convert is passed over unreported.
        evAdvance_(cursor, whole ? (int)(at - *cursor) + 1 : 0);
    }
    return 0;
}

// Can meet a partly filled set, as after a failed mallocArrayRange2. The pointers are nulled so
// that a later call does not release them twice, but indexRangeCnt is left for the caller to
// reset.
void freeArrayRange2(struct arrayRange *range)
{
    evFree_(range->indexRangeStart);
    evFree_(range->indexRangeEnd);
    evFree_(range->indexRangeStep);
    range->indexRangeStart = range->indexRangeEnd = range->indexRangeStep = NULL;
}

int copyArrayRange2(struct arrayRange *dst, const struct arrayRange *src)
{
    // The old arrays of dst are dropped, not freed, so release them beforehand. The nulls matter
    // for an empty source, where mallocArrayRange2 assigns nothing.
    dst->indexRangeStart = dst->indexRangeEnd = dst->indexRangeStep = NULL;
    dst->indexRangeCnt = evListCount_(src->indexRangeCnt, rangesOf(src));
    if (mallocArrayRange2(dst) != 0) {
        dst->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    // With no ranges the pointers are null, and memcpy must not be given those even for zero
    // bytes.
    size_t bytes = dst->indexRangeCnt > 0 ? (size_t)dst->indexRangeCnt * sizeof(int) : 0;
    if (bytes) {
        memcpy(dst->indexRangeStart, src->indexRangeStart, bytes);
        memcpy(dst->indexRangeEnd, src->indexRangeEnd, bytes);
        memcpy(dst->indexRangeStep, src->indexRangeStep, bytes);
    }
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord *rec)
{
    // The name passed on stands for the evOut_ overload above, so both forms share a single
    // definition of the field order.
    return evStreamForm_(fp, writeRmtJobCtrlRecord2File, rec);
}

int writeNewRmtJobCtrlRecord2File(FILE *fp, const struct rmtJobCtrlRecord2 *rec)
{
    return evStreamForm_(fp, writeNewRmtJobCtrlRecord2File, rec);
}

int evPutRmtResults_(FILE *fp, int count, const struct rmtJobCtrlRecord *results)
{
    // As with the evOut_ form, the count only limits the loop and is not itself written.
    return evStreamForm_(fp, evPutRmtResults_, count, results);
}

int evPutNewRmtResults_(FILE *fp, int count, const struct rmtJobCtrlRecord2 *results)
{
    return evStreamForm_(fp, evPutNewRmtResults_, count, results);
}
