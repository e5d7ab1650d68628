// The records of a running job's resizing: the notification's start,
// acceptance and end, the grow request, the release of hosts, the cancel
// and the change of allocation itself. Host lists are read expanded and
// written compressed when the short event file bit asks; fields of later
// versions take their documented defaults on older lines.
#include "zuk.evresize.h"
#include "zuk.evfield.h"
#include "zuk.evjobstart.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// A host list whose count was read just before: its quoted names, then the
// expansion of "n*name" entries.
static int readResizeHosts(char **cp, int *count, char ***hosts, const char *label)
{
    // The count goes in as the number of entries on the line and comes out as the number of hosts,
    // which is why both calls take its address. Two entries "3*hostA" "hostB" leave a count of 4
    // and four names. The expansion must wait for all the entries, and is skipped when reading
    // them failed.
    int rc = evStrElements_(cp, count, hosts, label);
    return rc != 0 ? rc : uncompressHostList(count, hosts);
}

// A count that closes a scanned group: more entries than the rest of the
// line can hold are refused before anything is allocated, with the group's
// message and the field after it.
static int groupCountFits(const char *group, const char *cp, int *count, int fields, const char *literal)
{
    // An entry takes at least one character, so the length of the rest of the line bounds the
    // count: 5000 entries with 40 characters left are refused. Zero and negative counts pass, so a
    // caller for which zero is an error has to test for it itself.
    if (*count <= 0 || (size_t)*count <= strlen(cp))
        return 0;
    *count = 0;
    // The offset counts from 1 at the start of the line p0: a group 12 characters in is reported
    // as 13, and as 1 when no line start is set. With fields 4 the message points at field 5, the
    // first host name. The count was cleared above so that no later release walks a list that was
    // never made.
    evMessage_(literal, p0 != NULL ? (int)(group - p0) + 1 : 1, fields + 1);
    return ZUKE_EVENT_FORMAT;
}

// The count goes out with the names, so callers must not write it themselves.
static int writeHosts(evOut_ *fp, int count, char **hosts)
{
    // The -1 of writeHostList is not a batch error number, and callers hand this result straight
    // up, so any failure becomes ZUKE_SYS_CALL.
    return writeHostList(fp, count, hosts) != 0 ? ZUKE_SYS_CALL : 0;
}

// The affinity field of the release and resize lines: an empty text is no
// allocation, any other goes through the allocation codec of the start and
// finish records; a text it cannot parse is logged and refused.
static int readAffinity(char **cp, struct affinityAlloc4JobData **affinity, const char *reader)
{
    // The text is a temporary of this function: once it has been read, both the good and the
    // refused case run down to the evFree_ at the end, so nothing may return in between.
    char *text = NULL;
    int rc = evHeapStr_(cp, &text, "affinity", EV_AFTER_QUOTE);
    if (rc != 0)
        return rc;
    *affinity = NULL;
    // Cleared first because the parser reports failure as NULL alone. A ZUKE_NO_MEM left over from
    // an earlier call would otherwise make a malformed text look like a shortage of memory.
    zukerrno = 0;
    if (text[0] != '\0' && (*affinity = parseAffinityAllocField(text)) == NULL) {
        // Memory that could not be had is no fault of the line.
        rc = zukerrno == ZUKE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EVENT_FORMAT;
        // A shortage of memory is returned without a log line; the message is for text that does
        // not parse.
        if (rc == ZUKE_EVENT_FORMAT)
            zo_syslog(LOG_ERR, "%s: cannot parse the affinity allocation", reader);
    }
    evFree_(text);
    return rc;
}

// Releases what the allocation holds before the struct itself, then clears the caller's pointer,
// so a second call does nothing.
static void freeAffinity(struct affinityAlloc4JobData **affinity)
{
    if (*affinity != NULL) {
        freeupAffinityJobData(*affinity);
        free(*affinity);
    }
    *affinity = NULL;
}

// A NULL source is a good copy of "no allocation". Testing it first leaves a NULL from
// dupAffinityJobData with one meaning, a failed copy.
static int copyAffinity(struct affinityAlloc4JobData **dst, const struct affinityAlloc4JobData *src)
{
    *dst = NULL;
    if (src == NULL)
        return 0;
    *dst = dupAffinityJobData(src);
    return *dst != NULL ? 0 : ZUKE_NO_MEM;
}

// The job id text of a log line: the number with its array index.
static const char *resizeJobText(int jobId, int idx)
{
    // The index goes in the upper 32 bits and the job number in the lower: job 7 with index 3
    // gives 3 * 4294967296 + 7 = 12884901895. The casts through uint32_t keep a sign bit from
    // spreading into the other half. A negative job number is passed on as it is, without the
    // index.
    int64_t id = jobId < 0 ? (int64_t)jobId : (int64_t)(((uint64_t)(uint32_t)idx << 32) | (uint32_t)jobId);
    return zuk_jobid2str(id);
}

/* ---- JOB_RESIZE_NOTIFY_START, _ACCEPT, _DONE ----------------------------- */

// The status sequence number that 9.11 added to the accept and done lines.
static int readNextStatusNo(char **cp, int *nextStatusNo)
{
    *nextStatusNo = -1;
    // Older lines end before this field, and the -1 set above stands for it. Reading it regardless
    // would turn a good old line into a format error.
    if (!evAtLeast_(9.11))
        return 0;
    return evInts_(cp, {nextStatusNo}, "%s offset[%d:%d] nextStatusNo");
}


int readJobResizeNotifyStart(char *line, struct jobResizeNotifyStartLog *rec)
{
    static const char reader[] = "readJobResizeNotifyStart";
    char *cp = line;
    int rc;
    static const char first[] = "%s offset[%d:%d]: jodId idx notifyId numResizeHosts";
    // Marks where the first group starts, so that a count refused after the scan, when cp has
    // moved on, is still reported at the group's own offset.
    char *group = cp;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->notifyId, &rec->numResizeHosts}, first))
        return ZUKE_EVENT_FORMAT;
    // Has to be tested here, since groupCountFits lets zero through.
    if (rec->numResizeHosts == 0) {
        zo_syslog(LOG_ERR, "%s: The numResizeHosts for JOB_RESIZE_NOTIFY_START is zero for job <%d>",
                  reader, rec->jobId);
        return ZUKE_EVENT_FORMAT;
    }
    if ((rc = groupCountFits(group, cp, &rec->numResizeHosts, 4, first)))
        return rc;
    if ((rc = readResizeHosts(&cp, &rec->numResizeHosts, &rec->resizeHosts, "resizeHosts")))
        return rc;
    rec->nextStatusNo = -1;
    // The fields from here on depend on the version of the line: flags from 9.1, the status number
    // from 9.11, the slot hosts from 9.13. They are read in the order in which they stand on the
    // line, so a new one belongs after the last.
    if (evAtLeast_(9.1)) {
        if (evInts_(&cp, {&rec->flags}, "%s offset[%d:%d]: flags"))
            return ZUKE_EVENT_FORMAT;
    }
    if ((rc = readNextStatusNo(&cp, &rec->nextStatusNo)))
        return rc;
    if (!evAtLeast_(9.13))
        return 0;
    if ((rc = evCount_(&cp, &rec->numResizeHosts4Slots, "%s offset[%d:%d]: numResizeHosts4Slots")))
        return rc;
    // A line of 9.13 or later must name slot hosts, unlike the release record, where a count of
    // zero is accepted.
    if (rec->numResizeHosts4Slots == 0) {
        zo_syslog(LOG_ERR,
                  "%s: The numResizeHosts4Slots for JOB_RESIZE_NOTIFY_START is zero for job <%d>", reader,
                  rec->jobId);
        return ZUKE_EVENT_FORMAT;
    }
    return readResizeHosts(&cp, &rec->numResizeHosts4Slots, &rec->resizeHosts4Slots, "resizeHosts4Slots");
}

// Writes the full layout whatever version the record was read from, in the order the reader takes
// it. The chain stops at the first failure with its error in rc.
int writeJobResizeNotifyStart(evOut_ *fp, struct jobResizeNotifyStartLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->idx, rec->notifyId)) ||
        (rc = writeHosts(fp, rec->numResizeHosts, rec->resizeHosts)) ||
        (rc = evPutf_(fp, " %d %d", rec->flags, rec->nextStatusNo)) ||
        (rc = writeHosts(fp, rec->numResizeHosts4Slots, rec->resizeHosts4Slots)))
        return rc;
    return evPutf_(fp, "\n");
}

// Uses the counts as they stand after expansion, so a count must not be changed without its list.
void free_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *rec)
{
    evFreeList_(rec->numResizeHosts, &rec->resizeHosts);
    evFreeList_(rec->numResizeHosts4Slots, &rec->resizeHosts4Slots);
}

// A copied host list: NULL and count 0 when the source has none.
static int copyResizeHosts(int *count, char ***hosts, int srcCount, char **srcHosts)
{
    *hosts = NULL;
    if (srcHosts == NULL || srcCount < 1)
        return 0;
    // The caller's struct assignment has already put the source's count in the copy. It is cleared
    // on failure so that count and NULL list agree when the partial copy is released.
    if ((*hosts = dupStrArray(srcHosts, srcCount)) == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    return 0;
}

int cpJobResizeNotifyStartEvent(struct jobResizeNotifyStartLog *dst,
                                const struct jobResizeNotifyStartLog *src)
{
    *dst = *src;
    // Both lists are cleared before the first is duplicated. If that one fails, the second would
    // otherwise still point at the source's names, and releasing the copy would free them.
    dst->resizeHosts = dst->resizeHosts4Slots = NULL;
    int rc;
    if ((rc = copyResizeHosts(&dst->numResizeHosts, &dst->resizeHosts, src->numResizeHosts, src->resizeHosts)))
        return rc;
    return copyResizeHosts(&dst->numResizeHosts4Slots, &dst->resizeHosts4Slots, src->numResizeHosts4Slots,
                     src->resizeHosts4Slots);
}

int readJobResizeNotifyAccept(char *line, struct jobResizeNotifyAcceptLog *rec)
{
    char *cp = line;
    if (evInts_(&cp,
                {&rec->jobId, &rec->idx, &rec->notifyId, &rec->resizeNotifyCmdPid,
                 &rec->resizeNotifyCmdPGid, &rec->status},
                "%s offset[%d:%d]: jodId idx notifyId, resizeNotifyCmdPid resizeNotifyCmdPGid status"))
        return ZUKE_EVENT_FORMAT;
    return readNextStatusNo(&cp, &rec->nextStatusNo);
}

int writeJobResizeNotifyAccept(evOut_ *fp, struct jobResizeNotifyAcceptLog *rec)
{
    // A record read from a line older than 9.11 goes out with -1 as its last field, the default
    // its reader gave it.
    return evPutf_(fp, " %d %d %d %d %d %d %d\n", rec->jobId, rec->idx, rec->notifyId,
                   rec->resizeNotifyCmdPid, rec->resizeNotifyCmdPGid, rec->status, rec->nextStatusNo);
}

int readJobResizeNotifyDone(char *line, struct jobResizeNotifyDoneLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->notifyId, &rec->status}, "%s offset[%d:%d]: jodId idx notifyId status"))
        return ZUKE_EVENT_FORMAT;
    return readNextStatusNo(&cp, &rec->nextStatusNo);
}

int writeJobResizeNotifyDone(evOut_ *fp, struct jobResizeNotifyDoneLog *rec)
{
    return evPutf_(fp, " %d %d %d %d %d\n", rec->jobId, rec->idx, rec->notifyId, rec->status,
                   rec->nextStatusNo);
}

// The accept and done records own nothing: copied as they are.
int cpJobResizeNotifyAcceptEvent(struct jobResizeNotifyAcceptLog *dst, const struct jobResizeNotifyAcceptLog *src)
{
    *dst = *src;
    return 0;
}

int cpJobResizeNotifyDoneEvent(struct jobResizeNotifyDoneLog *dst, const struct jobResizeNotifyDoneLog *src)
{
    *dst = *src;
    return 0;
}

/* ---- JOB_RESIZE_REQUEST, _RELEASE, _CANCEL ------------------------------- */

static int readUserAndCommand(char **cp, char **userName, char **command)
{
    // If the first string fails, the second is not read and its pointer is left as the caller had
    // it.
    int rc = evHeapStr_(cp, userName, "userName", EV_AFTER_QUOTE);
    return rc != 0 ? rc : evHeapStr_(cp, command, "resizeNotifyCmd", EV_AFTER_QUOTE);
}

int readJobResizeRequest(char *line, struct jobResizeRequestLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->options, &rec->userId}, "%s offset[%d:%d]: jodId idx options userId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readUserAndCommand(&cp, &rec->userName, &rec->resizeNotifyCmd)))
        return rc;
    // The status number is part of this group at every version, so it is read together with min
    // and max and not through readNextStatusNo, which skips it before 9.11.
    return evInts_(&cp, {&rec->min, &rec->max, &rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo");
}

int writeJobResizeRequest(evOut_ *fp, struct jobResizeRequestLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->jobId, rec->idx, rec->options, rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->resizeNotifyCmd)))
        return rc;
    return evPutf_(fp, " %d %d %d\n", rec->min, rec->max, rec->nextStatusNo);
}

// The strings go to plain free and so must be heap memory. freeLogRec returns before any release
// call when the record is owned in an arena.
void free_jobResizeRequestLog(struct jobResizeRequestLog *rec)
{
    free(rec->userName);
    rec->userName = NULL;
    free(rec->resizeNotifyCmd);
    rec->resizeNotifyCmd = NULL;
}

int cpJobResizeRequestEvent(struct jobResizeRequestLog *dst, const struct jobResizeRequestLog *src)
{
    *dst = *src;
    // Cleared together, so that a failure on the first string does not leave the second shared
    // with the source.
    dst->userName = dst->resizeNotifyCmd = NULL;
    int rc = evCopyStr_(&dst->userName, src->userName);
    return rc != 0 ? rc : evCopyStr_(&dst->resizeNotifyCmd, src->resizeNotifyCmd);
}

// A host count that must not be zero: the zero is logged with the job, and
// a count the line cannot hold is refused before anything is allocated.
static int nonZeroCount(char **cp, int *count, const char *literal, const char *zeroFormat,
                        const char *reader, const char *job)
{
    int rc = evCount_(cp, count, literal);
    if (rc != 0)
        return rc;
    if (*count == 0) {
        // The caller's format must take exactly two strings, the reader's name and the job text.
        // That is why callers print a plain job number into a small array first.
        zo_syslog(LOG_ERR, zeroFormat, reader, job);
        return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

int readJobResizeRelease(char *line, struct jobResizeReleaseLog *rec)
{
    static const char reader[] = "readJobResizeRelease";
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->reqId, &rec->options, &rec->userId},
                "%s offset[%d:%d]: jodId idx reqId options userId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readUserAndCommand(&cp, &rec->userName, &rec->resizeNotifyCmd)))
        return rc;
    // Room enough for any 32-bit number: the longest, -2147483648, takes 11 characters and the
    // NUL.
    char job[16];
    snprintf(job, sizeof(job), "%d", rec->jobId);
    // The list is read only once its count has been accepted, as the chain stops at the first
    // error.
    if ((rc = nonZeroCount(&cp, &rec->numResizeHosts, "%s offset[%d:%d]: numResizeHosts",
                           "%s: The numResizeHosts for JOB_RESIZE_RELEASE is zero for job <%s>", reader, job)) ||
        (rc = readResizeHosts(&cp, &rec->numResizeHosts, &rec->resizeHosts, "resizeHosts")))
        return rc;
    // The affinity text stands before the status number on the line, so it must be taken first
    // although both came with 9.11. On older lines the affinity pointer is not touched.
    if (evAtLeast_(9.11) && (rc = readAffinity(&cp, &rec->affinity, reader)))
        return rc;
    if ((rc = readNextStatusNo(&cp, &rec->nextStatusNo)))
        return rc;
    if (!evAtLeast_(9.13))
        return 0;
    if ((rc = evCount_(&cp, &rec->numResizeHosts4Slots, "%s offset[%d:%d]: numResizeHosts4Slots")))
        return rc;
    // No slot list is no error here: the count stays as read.
    if (rec->numResizeHosts4Slots <= 0)
        return 0;
    return readResizeHosts(&cp, &rec->numResizeHosts4Slots, &rec->resizeHosts4Slots, "resizeHosts4Slots");
}

int writeJobResizeRelease(evOut_ *fp, struct jobResizeReleaseLog *rec)
{
    int rc;
    // The affinity field and the status number are written for every record, whatever its version.
    // The reader finds them by position, so leaving one out would shift everything behind it. A
    // slot host count below zero goes out as an empty list.
    if ((rc = evPutf_(fp, " %d %d %d %d %d", rec->jobId, rec->idx, rec->reqId, rec->options, rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->resizeNotifyCmd)) ||
        (rc = writeHosts(fp, rec->numResizeHosts, rec->resizeHosts)) ||
        (rc = putAffinityField_(fp, rec->affinity)) || (rc = evPutf_(fp, " %d", rec->nextStatusNo)) ||
        (rc = writeHosts(fp, rec->numResizeHosts4Slots > 0 ? rec->numResizeHosts4Slots : 0,
                         rec->resizeHosts4Slots)))
        return rc;
    return evPutf_(fp, "\n");
}

void free_jobResizeReleaseLog(struct jobResizeReleaseLog *rec)
{
    free(rec->userName);
    rec->userName = NULL;
    free(rec->resizeNotifyCmd);
    rec->resizeNotifyCmd = NULL;
    evFreeList_(rec->numResizeHosts, &rec->resizeHosts);
    freeAffinity(&rec->affinity);
    evFreeList_(rec->numResizeHosts4Slots, &rec->resizeHosts4Slots);
}

int cpJobResizeReleaseEvent(struct jobResizeReleaseLog *dst, const struct jobResizeReleaseLog *src)
{
    *dst = *src;
    dst->userName = dst->resizeNotifyCmd = NULL;
    // All owned pointers are cleared before the first duplicate is made, since any of the five
    // copies below may fail and leave the later ones undone. A new owned field has to be added
    // here, to the copies and to the release.
    dst->resizeHosts = dst->resizeHosts4Slots = NULL;
    dst->affinity = NULL;
    int rc;
    if ((rc = evCopyStr_(&dst->userName, src->userName)) ||
        (rc = evCopyStr_(&dst->resizeNotifyCmd, src->resizeNotifyCmd)) ||
        (rc = copyResizeHosts(&dst->numResizeHosts, &dst->resizeHosts, src->numResizeHosts, src->resizeHosts)) ||
        (rc = copyAffinity(&dst->affinity, src->affinity)))
        return rc;
    return copyResizeHosts(&dst->numResizeHosts4Slots, &dst->resizeHosts4Slots, src->numResizeHosts4Slots,
                     src->resizeHosts4Slots);
}

int readJobResizeCancel(char *line, struct jobResizeCancelLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->userId}, "%s offset[%d:%d]: jodId idx userId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->userName, "userName", EV_AFTER_QUOTE)))
        return rc;
    return readNextStatusNo(&cp, &rec->nextStatusNo);
}

int writeJobResizeCancel(evOut_ *fp, struct jobResizeCancelLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->idx, rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)))
        return rc;
    return evPutf_(fp, " %d\n", rec->nextStatusNo);
}

void free_jobResizeCancelLog(struct jobResizeCancelLog *rec)
{
    free(rec->userName);
    rec->userName = NULL;
}

int cpJobResizeCancelEvent(struct jobResizeCancelLog *dst, const struct jobResizeCancelLog *src)
{
    *dst = *src;
    return evCopyStr_(&dst->userName, src->userName);
}

/* ---- JOB_RESIZE ---------------------------------------------------------- */

int readJobResize(char *line, struct jobResizeLog *rec)
{
    static const char reader[] = "readJobResize";
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->jobId, &rec->idx, &rec->startTime, &rec->userId}, "%s offset[%d:%d]: jodId idx startTime userId"))
        return ZUKE_EVENT_FORMAT;
    // The name is kept in an array within the record, not on the heap: a struct assignment copies
    // it, and free_jobResizeLog has nothing to do for it.
    if ((rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
        return rc;
    static const char second[] =
        "%s offset[%d:%d]: resizeType lastResizeStartTime lastResizeFinishTime numExecHosts";
    // The second group starts behind the user name, and a refused numExecHosts is reported from
    // here, not from the start of the line.
    char *group = cp;
    if (evInts_(&cp, {&rec->resizeType, &rec->lastResizeStartTime, &rec->lastResizeFinishTime, &rec->numExecHosts}, second))
        return ZUKE_EVENT_FORMAT;
    // Keeps a copy of the text for two messages, the one just below and the one on slot hosts much
    // further down. This form includes the array index; the numResizeHosts message uses the bare
    // job number.
    char job[32];
    snprintf(job, sizeof(job), "%s", resizeJobText(rec->jobId, rec->idx));
    if (rec->numExecHosts == 0) {
        zo_syslog(LOG_ERR, "%s: The number of execution hosts is zero for job <%s>", reader, job);
        return ZUKE_EVENT_FORMAT;
    }
    if ((rc = groupCountFits(group, cp, &rec->numExecHosts, 4, second)))
        return rc;
    if ((rc = readResizeHosts(&cp, &rec->numExecHosts, &rec->execHosts, "execHosts")))
        return rc;
    char number[16];
    snprintf(number, sizeof(number), "%d", rec->jobId);
    if ((rc = nonZeroCount(&cp, &rec->numResizeHosts, "%s offset[%d:%d]: numResizeHosts",
                           "%s: The numResizeHosts for JOB_RESIZE is zero for job <%s>", reader, number)) ||
        (rc = readResizeHosts(&cp, &rec->numResizeHosts, &rec->resizeHosts, "resizeHosts")))
        return rc;
    if (evAtLeast_(9.11) && (rc = readAffinity(&cp, &rec->affinity, reader)))
        return rc;
    // Set before the version test, so that a record from a line older than 9.13 has no trigger and
    // can be written and released.
    rec->hasTrigger = 0;
    rec->trigger = NULL;
    if (!evAtLeast_(9.13))
        return 0;
    if ((rc = nonZeroCount(&cp, &rec->numAllocSlots, "%s offset[%d:%d]: numAllocSlots",
                           "%s: The number of slot execution hosts is zero for job <%s>", reader, job)) ||
        (rc = readResizeHosts(&cp, &rec->numAllocSlots, &rec->allocSlots, "allocSlots")))
        return rc;
    if ((rc = evCount_(&cp, &rec->numResizeSlots, "%s offset[%d:%d]: numResizeSlots")))
        return rc;
    // Unlike the other three lists of this record, this one may be empty; nothing is allocated for
    // it then.
    if (rec->numResizeSlots != 0 &&
        (rc = readResizeHosts(&cp, &rec->numResizeSlots, &rec->resizeSlots, "resizeSlots")))
        return rc;
    if (evInts_(&cp, {&rec->hasTrigger}, "%s offset[%d:%d]: hasTrigger"))
        return ZUKE_EVENT_FORMAT;
    if (rec->hasTrigger == 0)
        return 0;
    rec->trigger = (struct jobResizeTrigger *)evCalloc_(1, sizeof(*rec->trigger));
    if (rec->trigger == NULL) {
        // Flag and pointer must agree: writeJobResize refuses a record whose flag is set without a
        // trigger.
        rec->hasTrigger = 0;
        return ZUKE_NO_MEM;
    }
    // The trigger already belongs to the record, so if its numbers cannot be read it stays there
    // for the record's release.
    int *v = rec->trigger->value;
    return evInts_(&cp, {&v[0], &v[1], &v[2]}, "%s offset[%d:%d] trigger");
}

int writeJobResize(evOut_ *fp, struct jobResizeLog *rec)
{
    int rc;
    // The number of execution hosts is not among these fields: writeHosts puts it right after
    // lastResizeFinishTime, where the reader takes it as the fourth number of its second group.
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->jobId, rec->idx, rec->startTime, rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)) ||
        (rc = evPutf_(fp, " %d %d %d", rec->resizeType, rec->lastResizeStartTime, rec->lastResizeFinishTime)) ||
        (rc = writeHosts(fp, rec->numExecHosts, rec->execHosts)) ||
        (rc = writeHosts(fp, rec->numResizeHosts, rec->resizeHosts)) ||
        (rc = putAffinityField_(fp, rec->affinity)) ||
        (rc = writeHosts(fp, rec->numAllocSlots, rec->allocSlots)) ||
        (rc = writeHosts(fp, rec->numResizeSlots, rec->resizeSlots)) ||
        (rc = evPutf_(fp, " %d", rec->hasTrigger)))
        return rc;
    if (rec->hasTrigger != 0) {
        // The reader expects three numbers after a flag other than 0. Without a trigger there are
        // none to give, so the line is refused rather than ended short.
        if (rec->trigger == NULL)
            return ZUKE_SYS_CALL;
        const int *v = rec->trigger->value;
        if ((rc = evPutf_(fp, " %d %d %d", v[0], v[1], v[2])))
            return rc;
    }
    return evPutf_(fp, "\n");
}

void free_jobResizeLog(struct jobResizeLog *rec)
{
    evFreeList_(rec->numExecHosts, &rec->execHosts);
    evFreeList_(rec->numResizeHosts, &rec->resizeHosts);
    freeAffinity(&rec->affinity);
    evFreeList_(rec->numAllocSlots, &rec->allocSlots);
    evFreeList_(rec->numResizeSlots, &rec->resizeSlots);
    // The trigger holds its numbers within itself, so one free is enough.
    free(rec->trigger);
    rec->trigger = NULL;
}

int cpJobResizeEvent(struct jobResizeLog *dst, const struct jobResizeLog *src)
{
    *dst = *src;
    // The struct assignment left every pointer shared with the source. All six are cleared before
    // anything can fail, so that an early return leaves a copy that owns just what it duplicated.
    dst->execHosts = dst->resizeHosts = dst->allocSlots = dst->resizeSlots = NULL;
    dst->affinity = NULL;
    dst->trigger = NULL;
    int rc;
    if ((rc = copyResizeHosts(&dst->numExecHosts, &dst->execHosts, src->numExecHosts, src->execHosts)) ||
        (rc = copyResizeHosts(&dst->numResizeHosts, &dst->resizeHosts, src->numResizeHosts, src->resizeHosts)) ||
        (rc = copyAffinity(&dst->affinity, src->affinity)))
        return rc;
    if (src->allocSlots != NULL && src->numAllocSlots > 0 &&
        (dst->allocSlots = dupAllocSlots(src->allocSlots, src->numAllocSlots)) == NULL) {
        // Count and list are kept in agreement, as copyResizeHosts does for the two lists above.
        dst->numAllocSlots = 0;
        return ZUKE_NO_MEM;
    }
    if (src->resizeSlots != NULL && src->numResizeSlots > 0 &&
        (dst->resizeSlots = dupResizeSlots(src->resizeSlots, src->numResizeSlots)) == NULL) {
        dst->numResizeSlots = 0;
        return ZUKE_NO_MEM;
    }
    // Goes by the pointer, not by hasTrigger, which the struct assignment has already copied. The
    // trigger's values lie within it, so assigning the struct copies them in full.
    if (src->trigger != NULL) {
        dst->trigger = (struct jobResizeTrigger *)malloc(sizeof(*dst->trigger));
        if (dst->trigger == NULL)
            return ZUKE_NO_MEM;
        *dst->trigger = *src->trigger;
    }
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobResizeNotifyStart(FILE *fp, struct jobResizeNotifyStartLog *rec)
{
    // The name given here is overloaded, and this is no call to itself: evStreamForm_ fixes the
    // type of put to a function on an evOut_, with the remaining arguments deduced from rec, which
    // selects the line buffer form.
    return evStreamForm_(fp, writeJobResizeNotifyStart, rec);
}

int writeJobResizeNotifyAccept(FILE *fp, struct jobResizeNotifyAcceptLog *rec)
{
    return evStreamForm_(fp, writeJobResizeNotifyAccept, rec);
}

int writeJobResizeNotifyDone(FILE *fp, struct jobResizeNotifyDoneLog *rec)
{
    return evStreamForm_(fp, writeJobResizeNotifyDone, rec);
}

int writeJobResizeRequest(FILE *fp, struct jobResizeRequestLog *rec)
{
    return evStreamForm_(fp, writeJobResizeRequest, rec);
}

int writeJobResizeRelease(FILE *fp, struct jobResizeReleaseLog *rec)
{
    return evStreamForm_(fp, writeJobResizeRelease, rec);
}

int writeJobResizeCancel(FILE *fp, struct jobResizeCancelLog *rec)
{
    return evStreamForm_(fp, writeJobResizeCancel, rec);
}

int writeJobResize(FILE *fp, struct jobResizeLog *rec)
{
    // When the line buffer form fails half-way, what it had made still goes to fp: a flag set
    // without a trigger leaves the fields up to hasTrigger on the stream, with no line end, and
    // returns ZUKE_SYS_CALL.
    return evStreamForm_(fp, writeJobResize, rec);
}
