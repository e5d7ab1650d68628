// What the master did to a job: signals and signal actions, forced runs,
// cleaning, requeueing, exceptions, attribute setting and the execution on
// the job's hosts. Each reader takes the fields after the line header in
// the order its writer puts them; fields newer than the line's version
// take their documented defaults.
#include "zuk.evjobact.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"
#include "zuk.evrmt.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

// Converts the records of job actions between event-file text and structs, and copies and frees
// those structs. A reader moves one cursor through the line, and the version tests decide which
// later fields are taken, so a field taken out of turn would shift the ones after it. The evOut_
// writers put the fields without version tests; the stream forms at the end hand that work to them
// through evStreamForm_. Copies of records that own memory duplicate what the pointers lead to, so
// source and copy can be freed separately.
static const int FORCE_TEXT_MAX = 512;

// An index range list of one block, by readArrayRange.
static int readIndexRanges(char **cp, struct arrayRange *range)
{
    // The cursor moves only after a successful parse; on an error it still points at the start of
    // the ranges.
    int consumed = 0;
    int rc = readArrayRange(*cp, range, &consumed);
    if (rc != 0)
        return rc;
    // The extra one steps over the character that follows the ranges, so the next field starts at
    // the cursor.
    evAdvance_(cp, consumed + 1);
    return 0;
}

// Fields are found by position, so a record without ranges still puts a 0 here; leaving it out
// would make the reader take the next field as the ranges.
static int putIndexRanges(evOut_ *fp, const struct arrayRange *range)
{
    if (range->indexRangeStart == NULL)
        return evPutf_(fp, " 0");
    return writeArrayRange(fp, range);
}

// Clearing the struct after the free leaves no stale pointer behind, and putIndexRanges then takes
// the record as having no ranges.
static void releaseRanges(struct arrayRange *range)
{
    freeArrayRange(range);
    *range = {};
}

/* ---- JOB_SIGNAL ----------------------------------------------------------- */

int readJobSignal(char *line, struct signalLog *rec)
{
    // The first field that fails ends the read, and strings taken before it stay in rec, so the
    // caller has to run freeSignalLog after a failure too. A field skipped by a version test, such
    // as idx, keeps what rec held before the call.
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->userId, &rec->runCount},
                "%s offset[%d:%d]: First 3 fields: jobId userId runCount"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->signalSymbol, "signalSymbol", EV_AFTER_QUOTE)))
        return rc;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    // Lines above 4.0 carry the user name themselves. For older ones it is looked up from userId,
    // except that -1 gives "unknown" without a lookup.
    if (evAbove_(4.0)) {
        if ((rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
            return rc;
    } else if (rec->userId == -1) {
        snprintf(rec->userName, sizeof(rec->userName), "unknown");
    } else if ((rc = evUserName_(rec->userId, rec->userName, sizeof(rec->userName),
                                 "readJobSignal"))) {
        return rc;
    }
    if ((rc = evJobClusters_(&cp, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                             &rec->dstJobId)))
        return rc;
    // The ranges, jStatus and the key-value pairs came in together at 10.1, so one test covers the
    // rest of the line.
    if (!evAtLeast_(10.1))
        return 0;
    if ((rc = readIndexRanges(&cp, &rec->arrayIndex)))
        return rc;
    if (evInts_(&cp, {&rec->jStatus}, "%s offset[%d:%d]: jStatus"))
        return ZUKE_EVENT_FORMAT;
    return evKeyValues_(&cp, &rec->numkvs, &rec->kvs, "signalLog kvs key", "signalLog kvs value");
}

int writeJobSignal(evOut_ *fp, struct signalLog *rec)
{
    int rc;
    // The chain puts the fields in the reader's order and stops at the first nonzero code, which
    // is returned. The pair count is written as 0 when kvs is null, whatever numkvs says, to agree
    // with the loop below.
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->userId, rec->runCount)) ||
        (rc = evPutStr_(fp, rec->signalSymbol)) || (rc = evPutf_(fp, " %d", rec->idx)) ||
        (rc = evPutStr_(fp, rec->userName)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)) ||
        (rc = putIndexRanges(fp, &rec->arrayIndex)) ||
        (rc = evPutf_(fp, " %d %d", rec->jStatus, rec->kvs != NULL ? rec->numkvs : 0)))
        return rc;
    // Each pair goes out as key, then value, after the count already written.
    for (int i = 0; rec->kvs != NULL && i < rec->numkvs; i++)
        if ((rc = evPutStr_(fp, rec->kvs[i].key)) || (rc = evPutStr_(fp, rec->kvs[i].value)))
            return rc;
    return evPutf_(fp, "\n");
}

void freeSignalLog(struct signalLog *rec)
{
    evFreeStrs_({&rec->signalSymbol, &rec->srcCluster, &rec->dstCluster});
    releaseRanges(&rec->arrayIndex);
    // freeKeyValue needs the count to walk the pairs, so numkvs is reset only after it has run;
    // the array itself is released separately.
    if (rec->kvs != NULL) {
        freeKeyValue(rec->kvs, rec->numkvs);
        evFree_(rec->kvs);
    }
    rec->kvs = NULL;
    rec->numkvs = 0;
}

int cpsignalEvent(struct signalLog *dst, const struct signalLog *src)
{
    // A null argument gives -1 with dst untouched. Otherwise dst is overwritten without being
    // freed, so it must own nothing on entry.
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // The struct assignment made dst share the source's pointers. The pairs are cleared here
    // because their copy below is skipped for an empty list, which would leave the shared pointer
    // in place.
    dst->kvs = NULL;
    dst->numkvs = 0;
    dst->arrayIndex = {};
    // Failures are gathered in ok instead of returned at once, so each owned pointer is replaced
    // before the function ends. A partial copy therefore holds none of the source's memory and can
    // go to freeSignalLog.
    int ok = 1;
    dst->signalSymbol = evDupStr_(src->signalSymbol, &ok);
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->dstCluster = evDupStr_(src->dstCluster, &ok);
    if (copyArrayRange(&dst->arrayIndex, &src->arrayIndex) != 0)
        ok = 0;
    if (src->kvs != NULL && src->numkvs > 0 && (dst->kvs = copyKeyValuePair(src->kvs, src->numkvs)) == NULL)
        ok = 0;
    // The count is worked out from the new pointer as well as the old count, since a skipped or
    // failed copy leaves no list for it to describe.
    dst->numkvs = evListCount_(src->numkvs, dst->kvs);
    return ok ? 0 : ZUKE_NO_MEM;
}

/* ---- JOB_SIGACT ----------------------------------------------------------- */

int readJobSigAct(char *line, struct jobSigActLog *rec)
{
    char *cp = line;
    int rc;
    // Set before parsing because lines older than 9.1 return early: a 9.0 line leaves the stage at
    // -1, not at a number that could pass for a real one.
    rec->rmtJobCtrlStage = -1;
    if (evInts_(&cp, {&rec->jobId, &rec->period, &rec->pid, &rec->jStatus, &rec->reasons,
                      &rec->flags, &rec->actStatus},
                "%s offset[%d:%d]: First 7 fields: jobId period pid jStatus reasons flags "
                "actStatus"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->signalSymbol, "signalSymbol", EV_AFTER_QUOTE)))
        return rc;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    if (!evAtLeast_(9.1))
        return 0;
    // The count is read first and then passed by address with the list, so evRmtResults_ can use
    // and adjust both together.
    if (evInts_(&cp, {&rec->rmtJobCtrlStage}, "%s offset[%d:%d]: rmtJobCtrlStage") ||
        evCount_(&cp, &rec->numRmtCtrlResult, "%s offset[%d:%d]: numRmtCtrlResult"))
        return ZUKE_EVENT_FORMAT;
    return evRmtResults_(&cp, &rec->numRmtCtrlResult, &rec->rmtCtrlResult);
}

int writeJobSigAct(evOut_ *fp, struct jobSigActLog *rec)
{
    int rc;
    // A missing list is written as count 0, so the number in the line matches the entries that
    // follow it.
    int count = rec->rmtCtrlResult != NULL ? rec->numRmtCtrlResult : 0;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d", rec->jobId, rec->period, rec->pid,
                      rec->jStatus, rec->reasons, rec->flags, rec->actStatus)) ||
        (rc = evPutStr_(fp, rec->signalSymbol)) ||
        (rc = evPutf_(fp, " %d %d %d", rec->idx, rec->rmtJobCtrlStage, count)) ||
        (rc = evPutRmtResults_(fp, count, rec->rmtCtrlResult)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobSigActLog(struct jobSigActLog *rec)
{
    evFreeStrs_({&rec->signalSymbol});
    // Count and list are passed by address together, so that the pair can be reset as one.
    evFreeRmtResults_(&rec->numRmtCtrlResult, &rec->rmtCtrlResult);
}

int cpSigActEvent(struct jobSigActLog *dst, const struct jobSigActLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Detached from the source before the copy, so a failed evCopyRmtResults_ cannot leave dst
    // pointing at the source's list.
    dst->rmtCtrlResult = NULL;
    dst->numRmtCtrlResult = 0;
    int ok = 1;
    dst->signalSymbol = evDupStr_(src->signalSymbol, &ok);
    if (evCopyRmtResults_(src->numRmtCtrlResult, src->rmtCtrlResult, &dst->rmtCtrlResult))
        ok = 0;
    dst->numRmtCtrlResult = evListCount_(src->numRmtCtrlResult, dst->rmtCtrlResult);
    return ok ? 0 : ZUKE_NO_MEM;
}

/* ---- JOB_FORCE ------------------------------------------------------------ */

// The forced-run text: quoted, at most 512 characters; a bad one is refused
// without a message.
static int readForceText(char **cp, char **field)
{
    // The length of the text is unknown until it is stripped, so the scratch buffer is made as
    // long as the rest of the line plus its terminator.
    char *scratch = (char *)evMalloc_(strlen(*cp) + 1);
    if (scratch == NULL)
        return ZUKE_NO_MEM;
    int n = stripQStr(*cp, scratch);
    // The sign of n is tested first, so scratch is not measured after a failed strip. A text of
    // 512 characters passes and one of 513 is refused.
    if (n < 0 || strlen(scratch) > (size_t)FORCE_TEXT_MAX) {
        evFree_(scratch);
        return ZUKE_EVENT_FORMAT;
    }
    // Moves past the quoted text and the character after it. The field then gets a copy of its own
    // size, and the line-sized scratch is freed whether or not that copy succeeded.
    evAdvance_(cp, n + 1);
    *field = evStrdup_(scratch);
    evFree_(scratch);
    return *field == NULL ? ZUKE_NO_MEM : 0;
}

int readJobForce(char *line, struct jobForceLog *rec)
{
    static const char first[] =
        "%s offset[%d:%d]: First 5 fields: jobId userId idx options numExecHosts";
    char *cp = line;
    int rc;
    // Preset for lines older than 9.1, which end before the remote control fields.
    rec->rmtJobCtrlStage = -1;
    if (evInts_(&cp, {&rec->jobId, &rec->userId, &rec->idx, &rec->options, &rec->numExecHosts},
                first))
        return ZUKE_EVENT_FORMAT;
    // The host count comes from the text and governs the list built next, so it is checked against
    // the line before evHostNames_ relies on it.
    if (evCountFits_(line, cp, &rec->numExecHosts, 5, first))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHostNames_(&cp, &rec->numExecHosts, &rec->execHosts, "execHosts")))
        return rc;
    if ((rc = evJobUserName_(&cp, rec->userId, rec->userName, "readJobForce")))
        return rc;
    // Lines up to 4.2 have no text. They get an allocated empty string, not a literal, so
    // freeJobForceLog can release the field in both cases.
    if (evAbove_(4.2))
        rc = readForceText(&cp, &rec->forceText);
    else
        rc = (rec->forceText = evStrdup_("")) == NULL ? ZUKE_NO_MEM : 0;
    if (rc != 0 || !evAtLeast_(9.1))
        return rc;
    if (evInts_(&cp, {&rec->rmtJobCtrlStage}, "%s offset[%d:%d]: rmtJobCtrlStage") ||
        evCount_(&cp, &rec->numRmtCtrl, "%s offset[%d:%d]: numRmtCtrl"))
        return ZUKE_EVENT_FORMAT;
    return evRmtResults_(&cp, &rec->numRmtCtrl, &rec->rmtCtrlResult);
}

int writeJobForce(evOut_ *fp, struct jobForceLog *rec)
{
    int rc;
    int count = rec->rmtCtrlResult != NULL ? rec->numRmtCtrl : 0;
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->jobId, rec->userId, rec->idx, rec->options)))
        return rc;
    // Only four numbers were put above; the fifth that the reader expects, numExecHosts, is left
    // to writeHostList, which gets the count with the names. Its failure is reported as
    // ZUKE_SYS_CALL, whatever code it returned.
    if (writeHostList(fp, rec->execHosts != NULL ? rec->numExecHosts : 0, rec->execHosts) != 0)
        return ZUKE_SYS_CALL;
    if ((rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->forceText)) ||
        (rc = evPutf_(fp, " %d %d", rec->rmtJobCtrlStage, count)) ||
        (rc = evPutRmtResults_(fp, count, rec->rmtCtrlResult)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobForceLog(struct jobForceLog *rec)
{
    // The list is freed by its count, so the count is cleared afterwards.
    evFreeList_(rec->numExecHosts, &rec->execHosts);
    rec->numExecHosts = 0;
    evFreeStrs_({&rec->forceText});
    evFreeRmtResults_(&rec->numRmtCtrl, &rec->rmtCtrlResult);
}

int cpJobForceRequestEvent(struct jobForceLog *dst, const struct jobForceLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Only the remote results need clearing first; execHosts and forceText are assigned straight
    // from their duplicating calls below.
    dst->rmtCtrlResult = NULL;
    dst->numRmtCtrl = 0;
    int ok = 1;
    dst->execHosts = evDupList_(src->execHosts, src->numExecHosts, &ok);
    dst->numExecHosts = evListCount_(src->numExecHosts, dst->execHosts);
    dst->forceText = evDupStr_(src->forceText, &ok);
    if (evCopyRmtResults_(src->numRmtCtrl, src->rmtCtrlResult, &dst->rmtCtrlResult))
        ok = 0;
    dst->numRmtCtrl = evListCount_(src->numRmtCtrl, dst->rmtCtrlResult);
    return ok ? 0 : ZUKE_NO_MEM;
}

/* ---- JOB_CLEAN, JOB_REQUEUE, JOB_EXCEPTION, JOB_ATTR_SET ------------------ */

int readJobClean(char *line, struct jobCleanLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->idx}, "%s offset[%d:%d]: jobId idx"))
        return ZUKE_EVENT_FORMAT;
    // Before 10.1 the line ends after idx, and arrayIndex is left as the caller had it.
    return evAtLeast_(10.1) ? readIndexRanges(&cp, &rec->arrayIndex) : 0;
}

int writeJobClean(evOut_ *fp, struct jobCleanLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->jobId, rec->idx)) ||
        (rc = putIndexRanges(fp, &rec->arrayIndex)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobCleanLog(struct jobCleanLog *rec)
{
    releaseRanges(&rec->arrayIndex);
}

int cpJobCleanEvent(struct jobCleanLog *dst, const struct jobCleanLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    // The fields are set one by one and the ranges cleared before they are copied, so dst does not
    // share the source's ranges. The result is copyArrayRange's own code, not ZUKE_NO_MEM as in
    // the other deep copies.
    dst->jobId = src->jobId;
    dst->idx = src->idx;
    dst->arrayIndex = {};
    return copyArrayRange(&dst->arrayIndex, &src->arrayIndex);
}

int readJobRequeue(char *line, struct jobRequeueLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId}, "%s offset[%d:%d]: jobId"))
        return ZUKE_EVENT_FORMAT;
    // Each later field has its own test: a 3.0 line gives jobId alone, and idx and jobStatus keep
    // the values rec came with.
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    if (evAtLeast_(9.13) && evInts_(&cp, {&rec->jobStatus}, "%s offset[%d:%d]: jobStatus"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

int writeJobRqueue(evOut_ *fp, struct jobRequeueLog *rec)
{
    // Writes the three fields whatever version the record was read from, so the line must be
    // stamped with a version whose reader expects all of them.
    return evPutf_(fp, " %d %d %d\n", rec->jobId, rec->idx, rec->jobStatus);
}

// Records that own nothing are copied as they are.
template <typename R> static int copyPlain(R *dst, const R *src)
{
    // Fit only for structs without owned pointers. If one of these records gained such a field,
    // both copies would hold the same memory and freeing both would release it twice.
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    return 0;
}

int cpJobRequeueEvent(struct jobRequeueLog *dst, const struct jobRequeueLog *src)
{
    return copyPlain(dst, src);
}

int readJobException(char *line, struct jobExceptionLog *rec)
{
    char *cp = line;
    // No version test here: the six numbers are required on every line, and a shorter line is a
    // format error.
    if (evInts_(&cp, {&rec->jobId, &rec->exceptMask, &rec->actMask, &rec->timeEvent,
                      &rec->exceptInfo, &rec->idx},
                "%s offset[%d:%d]: 6 fields: jobId execptMask actMask timeEvent exceptInfo idx"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

int writeJobException(evOut_ *fp, struct jobExceptionLog *rec)
{
    return evPutf_(fp, " %d %d %d %d %d %d\n", rec->jobId, rec->exceptMask, rec->actMask,
                   rec->timeEvent, rec->exceptInfo, rec->idx);
}

int cpJobExceptionEvent(struct jobExceptionLog *dst, const struct jobExceptionLog *src)
{
    return copyPlain(dst, src);
}

int readJobAttrSet(char *line, struct jobAttrSetLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->uid, &rec->port},
                "%s offset[%d:%d]: jobId idx uid port"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

// The line keeps the blank after its last number.
int writeJobAttrSet(evOut_ *fp, struct jobAttrSetLog *rec)
{
    return evPutf_(fp, " %d %d %d %d \n", rec->jobId, rec->idx, rec->uid, rec->port);
}

int cpJobAttrSetEvent(struct jobAttrSetLog *dst, const struct jobAttrSetLog *src)
{
    return copyPlain(dst, src);
}

/* ---- JOB_EXECUTE ---------------------------------------------------------- */

// The storage strings of 10.1: the count is optional, an empty string is
// held as a NULL entry.
static int readExecStorage(char **cp, struct jobExecuteLog *rec)
{
    // A trial cursor, so that *cp stays put unless a positive count is found.
    const char *at = *cp;
    long long n;
    // No number at all gives a count of 0, and n is not looked at since the trial cursor has not
    // moved. A count of 0 or below is stored as read, within int range, with no list;
    // writeJobExecute later writes a negative one as 0.
    if (!evTakeNum_(&at, &n) || n <= 0) {
        rec->numStorageInfo = at != *cp ? evClampInt_(n) : 0;
        rec->storageInfo = NULL;
        return 0;
    }
    // Keeps the place where the count began, because the cursor moves on before evCountFits_
    // compares the count with the text.
    char *group = *cp;
    rec->numStorageInfo = evClampInt_(n);
    evAdvance_(cp, (int)(at - *cp) + 1);
    if (evCountFits_(group, *cp, &rec->numStorageInfo, 2, "%s offset[%d:%d] numStorageInfo"))
        return ZUKE_EVENT_FORMAT;
    // The zeroed array matters when a string fails midway: with 3 entries and a failure at the
    // second, the third is still null when freeJobExecuteLog walks the list.
    rec->storageInfo = (char **)evCalloc_((unsigned)rec->numStorageInfo, sizeof(char *));
    if (rec->storageInfo == NULL) {
        // Without an array the count must not stay positive, or later users would expect entries.
        rec->numStorageInfo = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < rec->numStorageInfo; i++) {
        int rc = evHeapStr_(cp, &rec->storageInfo[i], "storageInfo", EV_AFTER_QUOTE);
        if (rc != 0)
            return rc;
        // The empty string's memory is given back here; writeJobExecute turns a null entry into an
        // empty string again, so the entry keeps its place in the list.
        if (*rec->storageInfo[i] == '\0')
            evFreeStrs_({&rec->storageInfo[i]});
    }
    return 0;
}

int readJobExecute(char *line, struct jobExecuteLog *rec)
{
    char *cp = line;
    int rc;
    // These defaults stand when the version tests below skip the fields. 2147483647 is the largest
    // 32-bit int, so an older line gets the longest duration that the field can hold.
    rec->SLAscaledRunLimit = -1;
    rec->duration4PreemptBackfill = 2147483647;
    rec->nextStatusNo = -1;
    if (evInts_(&cp, {&rec->jobId, &rec->execUid, &rec->jobPGid},
                "%s offset[%d:%d]: First 3 fields: jobId execUid jobPGid"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->execCwd, "execCwd", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->execHome, "execHome", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->execUsername, "execUsername", EV_AFTER_QUOTE)))
        return rc;
    // The two tests on 3.0 differ on purpose of the format: a 3.0 line holds jobPid but not idx,
    // which needs a later version.
    if (evAtLeast_(3.0) && evInts_(&cp, {&rec->jobPid}, "%s offset[%d:%d]: jobPid"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    // The string calls are made for old lines too, with the test as an argument, while the numbers
    // are skipped outright. A 6.0 line holds additionalInfo and SLAscaledRunLimit, but neither
    // execRusage nor position.
    if ((rc = evGatedStr_(&cp, evAtLeast_(6.0), &rec->additionalInfo, "additionalInfo")))
        return rc;
    if (evAtLeast_(6.0) &&
        evInts_(&cp, {&rec->SLAscaledRunLimit}, "%s offset[%d:%d]: SLAscaledRunLimit"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evGatedStr_(&cp, evAbove_(6.0), &rec->execRusage, "execRusage")))
        return rc;
    if (evAbove_(6.0) && evInts_(&cp, {&rec->position}, "%s offset[%d:%d]: position"))
        return ZUKE_EVENT_FORMAT;
    if (evAbove_(6.1) && evInts_(&cp, {&rec->duration4PreemptBackfill},
                                 "%s offset[%d:%d]: duration4PreemptBackfill"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evJobClusters_(&cp, &rec->srcCluster, &rec->srcJobId, &rec->dstCluster,
                             &rec->dstJobId)) ||
        (rc = evGatedStr_(&cp, evAtLeast_(9.1), &rec->outdir, "outdir")))
        return rc;
    if (evAtLeast_(9.11) &&
        evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo"))
        return ZUKE_EVENT_FORMAT;
    // The storage group closes the line, so an absent count can be told from a present one without
    // mistaking another field for it.
    return evAtLeast_(10.1) ? readExecStorage(&cp, rec) : 0;
}

int writeJobExecute(evOut_ *fp, struct jobExecuteLog *rec)
{
    int rc;
    // The order has to follow readJobExecute exactly, with execCwd before execHome; the strings
    // carry no names that would reveal a swap.
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->execUid, rec->jobPGid)) ||
        (rc = evPutStr_(fp, rec->execCwd)) || (rc = evPutStr_(fp, rec->execHome)) ||
        (rc = evPutStr_(fp, rec->execUsername)) ||
        (rc = evPutf_(fp, " %d %d", rec->jobPid, rec->idx)) ||
        (rc = evPutStr_(fp, rec->additionalInfo)) ||
        (rc = evPutf_(fp, " %d", rec->SLAscaledRunLimit)) ||
        (rc = evPutStr_(fp, rec->execRusage)) ||
        (rc = evPutf_(fp, " %d %d", rec->position, rec->duration4PreemptBackfill)) ||
        (rc = evPutJobClusters_(fp, rec->srcCluster, rec->srcJobId, rec->dstCluster,
                                rec->dstJobId)) ||
        (rc = evPutStr_(fp, rec->outdir)) ||
        (rc = evPutf_(fp, " %d", rec->nextStatusNo)))
        return rc;
    // Unlike the other writers, this one keeps the count when the list is null and fills in empty
    // strings: a count of 2 without a list writes 2 and two empty strings, so count and entries
    // still agree.
    int count = rec->numStorageInfo > 0 ? rec->numStorageInfo : 0;
    if ((rc = evPutf_(fp, " %d", count)))
        return rc;
    for (int i = 0; i < count; i++) {
        const char *entry = rec->storageInfo != NULL ? rec->storageInfo[i] : NULL;
        if ((rc = evPutStr_(fp, entry != NULL ? entry : "")))
            return rc;
    }
    return evPutf_(fp, "\n");
}

void freeJobExecuteLog(struct jobExecuteLog *rec)
{
    evFreeStrs_({&rec->execHome, &rec->execCwd, &rec->execUsername, &rec->additionalInfo,
                 &rec->execRusage, &rec->srcCluster, &rec->dstCluster, &rec->outdir});
    // Entries may be null, either from empty strings or from a read that stopped early. The count
    // is needed for the walk and is cleared after it.
    evFreeList_(rec->numStorageInfo, &rec->storageInfo);
    rec->numStorageInfo = 0;
}

int cpJobExecuteEvent(struct jobExecuteLog *dst, const struct jobExecuteLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    int ok = 1;
    // Every pointer taken over by the struct assignment is replaced from here on, even after a
    // failure, so dst can be freed without touching the source's strings.
    dst->execHome = evDupStr_(src->execHome, &ok);
    dst->execCwd = evDupStr_(src->execCwd, &ok);
    dst->execUsername = evDupStr_(src->execUsername, &ok);
    dst->additionalInfo = evDupStr_(src->additionalInfo, &ok);
    dst->execRusage = evDupStr_(src->execRusage, &ok);
    dst->srcCluster = evDupStr_(src->srcCluster, &ok);
    dst->dstCluster = evDupStr_(src->dstCluster, &ok);
    dst->outdir = evDupStr_(src->outdir, &ok);
    dst->storageInfo = evDupList_(src->storageInfo, src->numStorageInfo, &ok);
    dst->numStorageInfo = evListCount_(src->numStorageInfo, dst->storageInfo);
    return ok ? 0 : ZUKE_NO_MEM;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobSignal(FILE *fp, struct signalLog *rec)
{
    // The name is overloaded, and the evOut_ form is the one passed on. The field order is thus
    // kept in one place for both kinds of output.
    return evStreamForm_(fp, writeJobSignal, rec);
}

int writeJobSigAct(FILE *fp, struct jobSigActLog *rec)
{
    return evStreamForm_(fp, writeJobSigAct, rec);
}

int writeJobForce(FILE *fp, struct jobForceLog *rec)
{
    return evStreamForm_(fp, writeJobForce, rec);
}

int writeJobClean(FILE *fp, struct jobCleanLog *rec)
{
    return evStreamForm_(fp, writeJobClean, rec);
}

int writeJobRqueue(FILE *fp, struct jobRequeueLog *rec)
{
    return evStreamForm_(fp, writeJobRqueue, rec);
}

int writeJobException(FILE *fp, struct jobExceptionLog *rec)
{
    return evStreamForm_(fp, writeJobException, rec);
}

int writeJobAttrSet(FILE *fp, struct jobAttrSetLog *rec)
{
    return evStreamForm_(fp, writeJobAttrSet, rec);
}

// A field added to the evOut_ form reaches stream output without a change here.
int writeJobExecute(FILE *fp, struct jobExecuteLog *rec)
{
    return evStreamForm_(fp, writeJobExecute, rec);
}
