// Records about the cluster rather than a job: the master daemon's start
// and stop, administrators' operations on queues, hosts, host groups and
// host closure locks, host power operations, the load index names and the
// slot figures of a service partition. Older lines lack the later fields;
// a user name older than its field is looked up from the user id.
#include "zuk.evadmin.h"
#include "zuk.evfield.h"

#include <stdlib.h>
#include <string.h>

/* ---- KVD_START, KVD_DIE -------------------------------------------------- */

int readKvdStart(char *line, struct kvdStartLog *rec)
{
    // The calls move cp along the line, so the fields must be asked for in the order writeKvdStart
    // puts them. The first failure ends the read and its code goes back unchanged.
    char *cp = line;
    int rc;
    if ((rc = evFixedStr_(&cp, rec->master, sizeof(rec->master), "master", 0)) ||
        (rc = evFixedStr_(&cp, rec->cluster, sizeof(rec->cluster), "cluster", 0)))
        return rc;
    return evInts_(&cp, {&rec->numHosts, &rec->numQueues}, "%s offset[%d:%d]: numHosts numQueues");
}

// The writer puts the leading blank in its number formats and the newline in the last one, so the
// number fields have to close the record.
int writeKvdStart(evOut_ *fp, struct kvdStartLog *rec)
{
    int rc;
    if ((rc = evPutStr_(fp, rec->master)) || (rc = evPutStr_(fp, rec->cluster)))
        return rc;
    return evPutf_(fp, " %d %d\n", rec->numHosts, rec->numQueues);
}

// The three steps follow the growth of the record: master and two counts stand on every line, the
// message from 6.0, the last count from 9.111.
int readKvdDie(char *line, struct kvdDieLog *rec)
{
    char *cp = line;
    int rc;
    if ((rc = evFixedStr_(&cp, rec->master, sizeof(rec->master), "master", 0)))
        return rc;
    if (evInts_(&cp, {&rec->numRemoveJobs, &rec->exitCode}, "%s offset[%d:%d]: numRemoveJobs exitCode"))
        return ZUKE_EVENT_FORMAT;
    // A line below 6.0 leaves rec->message as the caller passed it in; nothing here empties it.
    if (evAtLeast_(6.0) && (rc = evFixedStr_(&cp, rec->message, sizeof(rec->message), "message", 0)))
        return rc;
    if (!evAtLeast_(9.111))
        return 0;
    // Below 9.111 the function has already returned 0, and numHostStautsLogs keeps the value it
    // had on entry.
    return evInts_(&cp, {&rec->numHostStautsLogs}, "%s offset[%d]: numHostStautsLogs");
}

// All fields go out whatever version the record was read from, so a record taken from an older
// line is written back in the longest form.
int writeKvdDie(evOut_ *fp, struct kvdDieLog *rec)
{
    int rc;
    if ((rc = evPutStr_(fp, rec->master)) ||
        (rc = evPutf_(fp, " %d %d", rec->numRemoveJobs, rec->exitCode)) || (rc = evPutStr_(fp, rec->message)))
        return rc;
    return evPutf_(fp, " %d\n", rec->numHostStautsLogs);
}

/* ---- QUEUE_CTRL, HOST_CTRL, EVENT_HGHOST_CTRL ---------------------------- */

// The user and message fields that close the control lines: the name from
// the line above 4.0 (else looked up from the id), the message from 6.0.
static int readUserAndMessage(char **cp, int userId, char *userName, char *message, const char *reader)
{
    // The sizes 60 and 512 are literals because only bare pointers arrive: every record passed
    // here needs a userName of at least 60 bytes and a message of at least 512.
    int rc;
    // The test is strict, so a line of exactly 4.0 still has its name looked up from userId. The
    // caller must therefore have set userId before this call.
    if (evAbove_(4.0))
        rc = evFixedStr_(cp, userName, 60, "userName", 1);
    else
        rc = evUserName_(userId, userName, 60, reader);
    if (rc != 0)
        return rc;
    // The message is emptied before the version test, so a line below 6.0 yields an empty text and
    // not what the record held earlier.
    message[0] = '\0';
    return evAtLeast_(6.0) ? evFixedStr_(cp, message, 512, "message", 0) : 0;
}

// QUEUE_CTRL and HOST_CTRL: the same line but for the name of what the
// operation was applied to.
static int readCtrl(char *line, int *opCode, char *name, size_t size, const char *label, int nonEmpty,
                    int *userId, char *userName, char *message, const char *reader)
{
    char *cp = line;
    int rc;
    // The targets come in as separate pointers because the queue and host records are different
    // types; only the name's size, its label and the nonEmpty flag vary between the two callers.
    if (evInts_(&cp, {opCode}, "%s offset[%d:%d]: opCode"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, name, size, label, nonEmpty)))
        return rc;
    *userId = -1;
    // Below 2.2 the line has no id, so userId stays -1 and that -1 is what the name lookup
    // receives. From 2.2 up to 4.0 the id read here is the one looked up.
    if (evAtLeast_(2.2)) {
        if (evInts_(&cp, {userId}, "%s offset[%d:%d]: userId"))
            return ZUKE_EVENT_FORMAT;
    }
    return readUserAndMessage(&cp, *userId, userName, message, reader);
}

int readQueueCtrl(char *line, struct queueCtrlLog *rec)
{
    // A queue line passes 1 as the nonEmpty flag where readHostCtrl passes 0, so the two readers
    // ask for different treatment of an empty name.
    return readCtrl(line, &rec->opCode, rec->queue, sizeof(rec->queue), "queue", 1, &rec->userId, rec->userName,
                    rec->message, "readQueueCtrl");
}

int readHostCtrl(char *line, struct hostCtrlLog *rec)
{
    return readCtrl(line, &rec->opCode, rec->host, sizeof(rec->host), "host", 0, &rec->userId, rec->userName,
                    rec->message, "readHostCtrl");
}

// The order here is the one readCtrl and readUserAndMessage read back: operation, name, user id,
// user name, message. A change in either place must be made in both.
static int writeCtrl(evOut_ *fp, int opCode, const char *name, int userId, const char *userName,
                     const char *message)
{
    int rc;
    if ((rc = evPutf_(fp, " %d", opCode)) || (rc = evPutStr_(fp, name)) || (rc = evPutf_(fp, " %d", userId)) ||
        (rc = evPutStr_(fp, userName)) || (rc = evPutStr_(fp, message)))
        return rc;
    return evPutf_(fp, "\n");
}

int writeQueueCtrl(evOut_ *fp, struct queueCtrlLog *rec)
{
    return writeCtrl(fp, rec->opCode, rec->queue, rec->userId, rec->userName, rec->message);
}

int writeHostCtrl(evOut_ *fp, struct hostCtrlLog *rec)
{
    return writeCtrl(fp, rec->opCode, rec->host, rec->userId, rec->userName, rec->message);
}

// The group name stands between the host and the user id, which is why this record does not go
// through readCtrl.
int readHgHostCtrl(char *line, struct hgHostCtrlLog *rec)
{
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->opCode}, "%s offset[%d:%d]: opCode"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->host, sizeof(rec->host), "host", 0)) ||
        (rc = evFixedStr_(&cp, rec->grpname, sizeof(rec->grpname), "grpname", 0)))
        return rc;
    // The id is read without a version test, so every line of this kind must carry it; only the
    // name and message after it depend on the version.
    if (evInts_(&cp, {&rec->userId}, "%s offset[%d:%d]: userId"))
        return ZUKE_EVENT_FORMAT;
    return readUserAndMessage(&cp, rec->userId, rec->userName, rec->message, "readHgHostCtrl");
}

int writeHgHostCtrl(evOut_ *fp, struct hgHostCtrlLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d", rec->opCode)) || (rc = evPutStr_(fp, rec->host)) ||
        (rc = evPutStr_(fp, rec->grpname)) || (rc = evPutf_(fp, " %d", rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->message)))
        return rc;
    return evPutf_(fp, "\n");
}

/* ---- HOST_CLOSURE_LOCK_ID_CTRL ------------------------------------------- */

int readHclosureLockIdCtrl(char *line, struct host_closure_lock_id_log *rec)
{
    // Both pointers are checked before the memset below touches the record.
    if (line == NULL || rec == NULL)
        return ZUKE_EVENT_FORMAT;
    // Clearing first gives a failed read null pointers and zero counts to release. It also
    // overwrites pointers the record already holds, so the caller must pass one that owns nothing.
    memset(rec, 0, sizeof(*rec));
    char *cp = line;
    int rc;
    if (evInts_(&cp, {&rec->opCode}, "%s offset[%d:%d]: opCode"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evCount_(&cp, &rec->numLockIds, "%s offset[%d:%d]: numLockIds")))
        return rc;
    // With a count of 0 no array is made: lockIds stays null from the memset and the host name
    // follows the count directly.
    if (rec->numLockIds > 0) {
        rec->lockIds = (char **)evCalloc_((size_t)rec->numLockIds, sizeof(char *));
        if (rec->lockIds == NULL) {
            // The count goes back to 0 so that it never promises entries in a list that was not
            // allocated.
            rec->numLockIds = 0;
            return ZUKE_NO_MEM;
        }
        // A failure part way returns at once and leaves the ids read so far in the record, to be
        // released with freeHclosureLockIdCtrl.
        for (int i = 0; i < rec->numLockIds; i++)
            if ((rc = evHeapStr_(&cp, &rec->lockIds[i], "lockIds", EV_AFTER_QUOTE)))
                return rc;
    }
    if ((rc = evFixedStr_(&cp, rec->host, sizeof(rec->host), "host", 0)))
        return rc;
    if (evInts_(&cp, {&rec->userId}, "%s offset[%d:%d]: userId"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
        return rc;
    return evFixedStr_(&cp, rec->message, sizeof(rec->message), "message", 0);
}

int writeHclosureLockIdCtrl(evOut_ *fp, struct host_closure_lock_id_log *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d", rec->opCode, rec->numLockIds)))
        return rc;
    // One string is written for each counted id even when the list is null, because the reader
    // takes exactly numLockIds strings before it looks for the host.
    for (int i = 0; i < rec->numLockIds; i++)
        if ((rc = evPutStr_(fp, rec->lockIds != NULL ? rec->lockIds[i] : NULL)))
            return rc;
    if ((rc = evPutStr_(fp, rec->host)) || (rc = evPutf_(fp, " %d", rec->userId)) ||
        (rc = evPutStr_(fp, rec->userName)) || (rc = evPutStr_(fp, rec->message)))
        return rc;
    return evPutf_(fp, "\n");
}

// Only the id list is released here; the host, user name and message are arrays inside the record
// and need no release.
void freeHclosureLockIdCtrl(struct host_closure_lock_id_log *rec)
{
    evFreeList_(rec->numLockIds, &rec->lockIds);
}

// The record itself goes too, so it must be a heap block that evFree_ can take, never one on the
// stack or inside another record.
void free_host_closure_lock_id_log(struct host_closure_lock_id_log *rec)
{
    if (rec == NULL)
        return;
    freeHclosureLockIdCtrl(rec);
    evFree_(rec);
}

/* ---- HOST_POWER_STATUS --------------------------------------------------- */

int readHostPowerStatusLog(char *line, struct hostPowerStatusLog *rec)
{
    char *cp = line;
    int rc;
    // Each number has its own message text, so a failed read reports the one field that was
    // missing; the table order is the order on the line.
    struct {
        int *field;
        const char *literal;
    } heads[] = {
        {&rec->reqId, "%s offset[%d:%d]: reqId"},
        {&rec->status, "%s offset[%d:%d]: status"},
        {&rec->trigger, "%s offset[%d:%d]: trigger"},
    };
    for (const auto &h : heads) {
        if (evInts_(&cp, {h.field}, h.literal))
            return ZUKE_EVENT_FORMAT;
    }
    // These two strings are allocated for the record, unlike the fixed arrays of the other
    // records, and free_hostPowerStatusLog gives them back.
    if ((rc = evHeapStr_(&cp, &rec->triggerName, "triggerName", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->message, "message", EV_AFTER_QUOTE)))
        return rc;
    if (evInts_(&cp, {&rec->opCode}, "%s offset[%d:%d]: opCode"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evCount_(&cp, &rec->numHosts, "%s offset[%d:%d]: numHosts")))
        return rc;
    // The names stay as written: a "3*h" entry is not expanded here.
    return rec->numHosts == 0 ? 0 : evStrElements_(&cp, &rec->numHosts, &rec->hosts, "hosts");
}

int writeHostPowerStatusLog(evOut_ *fp, struct hostPowerStatusLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->reqId, rec->status, rec->trigger)) ||
        (rc = evPutStr_(fp, rec->triggerName)) || (rc = evPutStr_(fp, rec->message)) ||
        (rc = evPutf_(fp, " %d", rec->opCode)))
        return rc;
    // Whatever writeHostList returns other than 0 becomes ZUKE_SYS_CALL, while the other steps
    // pass on their own codes.
    if (writeHostList(fp, rec->numHosts, rec->hosts) != 0)
        return ZUKE_SYS_CALL;
    return evPutf_(fp, "\n");
}

// The members are released and nulled and the count is set to 0, so the record ends up empty; the
// record itself stays with the caller.
void free_hostPowerStatusLog(struct hostPowerStatusLog *rec)
{
    evFree_(rec->triggerName);
    rec->triggerName = NULL;
    evFree_(rec->message);
    rec->message = NULL;
    evFreeList_(rec->numHosts, &rec->hosts);
    rec->numHosts = 0;
}

/* ---- LOAD_INDEX ---------------------------------------------------------- */

int readLoadIndex(char *line, struct loadIndexLog *rec)
{
    char *cp = line;
    int rc = evCount_(&cp, &rec->nIdx, "%s offset[%d:%d]: nIdx");
    if (rc != 0)
        return rc;
    // A negative count is answered like a failed allocation, and is set to 0 first so that no
    // later loop or release works with it.
    if (rec->nIdx < 0) {
        rec->nIdx = 0;
        return ZUKE_NO_MEM;
    }
    // No names follow a count of 0, and rec->name is left as it came in.
    if (rec->nIdx == 0)
        return 0;
    rec->name = (char **)evCalloc_((size_t)rec->nIdx, sizeof(char *));
    if (rec->name == NULL) {
        rec->nIdx = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < rec->nIdx; i++)
        if ((rc = evHeapStr_(&cp, &rec->name[i], "name[i]", EV_AFTER_QUOTE)))
            return rc;
    return 0;
}

int writeLoadIndex(evOut_ *fp, struct loadIndexLog *rec)
{
    int rc = evPutf_(fp, " %d", rec->nIdx);
    // The loop condition holds rc, so the first failed name stops the loop and the newline is not
    // written after it.
    for (int i = 0; rc == 0 && i < rec->nIdx; i++)
        rc = evPutStr_(fp, rec->name != NULL ? rec->name[i] : NULL);
    return rc != 0 ? rc : evPutf_(fp, "\n");
}

void freeLoadIndexLog(struct loadIndexLog *rec)
{
    evFreeList_(rec->nIdx, &rec->name);
}

// The target's name pointer is overwritten and not released, so dst must not own a list when it is
// passed in.
int cpLoadIndexEvent(struct loadIndexLog *dst, const struct loadIndexLog *src)
{
    dst->nIdx = src->nIdx;
    dst->name = NULL;
    // A source with a count but no list gives a copy of the same shape, for example nIdx 3 with a
    // null name, which writeLoadIndex accepts.
    if (src->name == NULL || src->nIdx < 1)
        return 0;
    if ((dst->name = dupStrArray(src->name, src->nIdx)) == NULL) {
        dst->nIdx = 0;
        return ZUKE_NO_MEM;
    }
    return 0;
}

/* ---- CPUPROFILE_STATUS --------------------------------------------------- */

int readCpuProfile(char *line, struct cpuProfileLog *rec)
{
    char *cp = line;
    int n = 0;
    int rc = evFixedStr_(&cp, rec->servicePartition, sizeof(rec->servicePartition), "servicePartition", 1);
    if (rc != 0)
        return rc;
    // A second pointer walks the numbers, so cp still stands at their start if evScanned_ has to
    // report the line.
    const char *at = cp;
    int got = 0;
    // The loop ends at the first number that is missing, with the earlier fields already stored;
    // got tells how many were found.
    for (int *field : {&rec->slotsRequired, &rec->slotsAllocated, &rec->slotsLent, &rec->slotsBorrowed}) {
        long long v;
        if (!evTakeNum_(&at, &v))
            break;
        *field = (int)v;
        got++;
    }
    if (got == 4)
        return 0;
    // A partition of the oldest form logs what it requires only.
    if (got == 1) {
        // A line with the single number 5 becomes 5 required, 5 allocated, 0 lent and 0 borrowed.
        rec->slotsAllocated = rec->slotsRequired;
        rec->slotsLent = rec->slotsBorrowed = 0;
        return 0;
    }
    // What is left is 0, 2 or 3 numbers, which match neither form of the line, so they are passed
    // on with 4 as the expected count.
    return evScanned_(&cp, got, 4, n, "%s offset[%d:%d]: slotsRequired slotsAllocated slotsLent slotsBorrowed");
}

// Four numbers are written in every case, so a record read from a one-number line goes out in the
// longer form.
int writeCpuProfile(evOut_ *fp, struct cpuProfileLog *rec)
{
    int rc = evPutStr_(fp, rec->servicePartition);
    if (rc != 0)
        return rc;
    return evPutf_(fp, " %d %d %d %d\n", rec->slotsRequired, rec->slotsAllocated, rec->slotsLent,
                   rec->slotsBorrowed);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeKvdStart(FILE *fp, struct kvdStartLog *rec)
{
    // The name given to evStreamForm_ is overloaded, and the evOut_ form is the one that must be
    // picked: it makes the fields, while this one takes the stream.
    return evStreamForm_(fp, writeKvdStart, rec);
}

int writeKvdDie(FILE *fp, struct kvdDieLog *rec)
{
    return evStreamForm_(fp, writeKvdDie, rec);
}

int writeQueueCtrl(FILE *fp, struct queueCtrlLog *rec)
{
    return evStreamForm_(fp, writeQueueCtrl, rec);
}

int writeHostCtrl(FILE *fp, struct hostCtrlLog *rec)
{
    return evStreamForm_(fp, writeHostCtrl, rec);
}

int writeHgHostCtrl(FILE *fp, struct hgHostCtrlLog *rec)
{
    return evStreamForm_(fp, writeHgHostCtrl, rec);
}

int writeHclosureLockIdCtrl(FILE *fp, struct host_closure_lock_id_log *rec)
{
    return evStreamForm_(fp, writeHclosureLockIdCtrl, rec);
}

int writeHostPowerStatusLog(FILE *fp, struct hostPowerStatusLog *rec)
{
    return evStreamForm_(fp, writeHostPowerStatusLog, rec);
}

int writeLoadIndex(FILE *fp, struct loadIndexLog *rec)
{
    return evStreamForm_(fp, writeLoadIndex, rec);
}

int writeCpuProfile(FILE *fp, struct cpuProfileLog *rec)
{
    return evStreamForm_(fp, writeCpuProfile, rec);
}
