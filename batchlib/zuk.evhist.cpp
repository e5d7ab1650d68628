// The live-reconfiguration history read back: one line per request the
// master applied, fields as in event lines. Faults become "Offset[col:fld]"
// messages in the caller's message buffer; a record partly read is released
// whole and never handed out.
#include "zuk.h"
#include "lib.confmisc.h"
#include "lib.misc.h"
#include "zuk.liveengine.h"
#include "zuk.evfield.h"

#include <stdlib.h>
#include <string.h>

// Past a field and the blank after it, never past the line's end.
static void stepPast(char **cp, int consumed)
{
    *cp += consumed;
    // At the terminator there is no blank to skip. Stepping anyway would leave the string, so
    // after the last field the cursor rests on the '\0'.
    if (**cp != '\0')
        (*cp)++;
}

// Copies the quoted string at the cursor into a heap string in *field, then moves past it and the
// blank behind it. A missing or malformed field gives ZUKE_EVENT_FORMAT with the label in msg; a
// failed allocation gives ZUKE_NO_MEM and leaves msg alone.
static int quotedField(char **cp, char **field, const char *label, const char *fn, char *msg)
{
    if (*cp == NULL) {
        LiC_msglog(LOG_DEBUG, fn, msg, "%s", label);
        return ZUKE_EVENT_FORMAT;
    }
    if (**cp == '\0') {
        LiC_msglog(LOG_DEBUG, fn, msg, "Offset[%d:1]: %s", evOffset_(*cp), label);
        return ZUKE_EVENT_FORMAT;
    }
    // Room for the whole rest of the line, because the length of the string is not known before it
    // is stripped.
    char *scratch = (char *)malloc(strlen(*cp) + 1);
    if (scratch == NULL)
        return ZUKE_NO_MEM;
    int n = stripQStr(*cp, scratch);
    if (n < 0) {
        free(scratch);
        LiC_msglog(LOG_DEBUG, fn, msg, "Offset[%d:1]: %s", evOffset_(*cp) + 1, label);
        return ZUKE_EVENT_FORMAT;
    }
    stepPast(cp, n);
    *field = putstr_(scratch);
    free(scratch);
    return *field == NULL ? ZUKE_NO_MEM : 0;
}

// A scan of want numbers ending in "%n" at the cursor; got is its result.
static int scanned(char **cp, int got, int want, int consumed, const char *literal, const char *fn, char *msg)
{
    // The message names the first field that is missing: with want 2 and got 1 that is field 2. A
    // negative got is reported as field 1.
    if (got < want) {
        LiC_msglog(LOG_DEBUG, fn, msg, literal, evOffset_(*cp) + 1, got < 0 ? 1 : got + 1);
        return ZUKE_EVENT_FORMAT;
    }
    stepPast(cp, consumed);
    return 0;
}

// Reads one request: two numbers, then three quoted strings. The caller's cursor moves only after
// all five are in. On failure *req keeps what was read so far, and the caller has to release it,
// as readSarvelHistRecord does through LiC_clearLogRec.
int readLiveConfReq(char **cursor, struct liveConfRequest **req, char *msg)
{
    static const char fn[] = "readLiveConfReq";
    if ((*req = (struct liveConfRequest *)calloc(1, sizeof(**req))) == NULL)
        return ZUKE_NO_MEM;
    struct liveConfRequest *r = *req;
    char *cp = *cursor;
    int n = 0, rc;
    // The scan has a statement of its own because scanned takes n by value, so n must be filled
    // before that call is made.
    int got = evTakeInts_(cp, {&r->actions, &r->object_type}, &n);
    if ((rc = scanned(&cp, got, 2, n, "Offset[%d:%d]: actions object_type", fn, msg)) ||
        (rc = quotedField(&cp, &r->identity, "identity", fn, msg)) ||
        (rc = quotedField(&cp, &r->key_value, "key_value", fn, msg)) ||
        (rc = quotedField(&cp, &r->comments, "comments", fn, msg)))
        return rc;
    *cursor = cp;
    return 0;
}

// Reads numResult entries into one zeroed array. After a failure the array stays in *results with
// its later entries still zero, so the owner can clear it over the full count.
int readLiveConfResults(char **cursor, struct liveConfResult **results, int numResult, char *msg)
{
    static const char fn[] = "readLiveConfResult";
    static const char objectLiteral[] = "Offset[%d:%d] : object";
    if (numResult < 1 ||
        (*results = (struct liveConfResult *)calloc((size_t)numResult, sizeof(**results))) == NULL)
        return ZUKE_NO_MEM;
    char *cp = *cursor;
    for (int i = 0; i < numResult; i++) {
        struct liveConfResult *r = &(*results)[i];
        int n = 0, rc;
        int got = evTakeInts_(cp, {&r->object_type}, &n);
        if ((rc = scanned(&cp, got, 1, n, objectLiteral, fn, msg)) ||
            (rc = quotedField(&cp, &r->identity, "identity", fn, msg)))
            return rc;
        got = evTakeInts_(cp, {&r->actions}, &n);
        if ((rc = scanned(&cp, got, 1, n, objectLiteral, fn, msg)) ||
            (rc = quotedField(&cp, &r->keyValues, "keyValues", fn, msg)) ||
            (rc = quotedField(&cp, &r->impactedFile, "impactedFile", fn, msg)))
            return rc;
    }
    *cursor = cp;
    return 0;
}

// Releases what the record holds but not the record itself, which its owner frees afterwards.
// Pointers and count are reset, so nothing stale is left behind.
void LiC_clearLogRec(struct sarvelHistRec *rec)
{
    if (rec == NULL)
        return;
    free(rec->version);
    free(rec->user);
    free(rec->reserved);
    rec->version = rec->user = rec->reserved = NULL;
    LiC_freeLiveConfReq(rec->request);
    rec->request = NULL;
    // The entries are cleared before the array that holds them; numResult must still be the
    // allocated length here.
    for (int i = 0; rec->results != NULL && i < rec->numResult; i++)
        LiC_clearResult(&rec->results[i]);
    free(rec->results);
    rec->results = NULL;
    rec->numResult = 0;
}

// Walks the line in its fixed order, with cp as a private copy of the cursor. It returns at the
// first fault and releases nothing; readSarvelHistRecord does that for every error.
static int readFields(char *cp, struct sarvelHistRec *rec, char *msg)
{
    static const char fn[] = "readSarvelHistRecord";
    int n = 0, rc, got;
    if ((rc = quotedField(&cp, &rec->version, "version", fn, msg)))
        return rc;
    got = evTakeInts_(cp, {&rec->time}, &n);
    if ((rc = scanned(&cp, got, 1, n, "Offset[%d:%d]: time", fn, msg)) ||
        (rc = quotedField(&cp, &rec->user, "user", fn, msg)) ||
        (rc = readLiveConfReq(&cp, &rec->request, msg)))
        return rc;
    got = evTakeInts_(cp, {&rec->done}, &n);
    if ((rc = scanned(&cp, got, 1, n, "Offset[%d:%d]: done", fn, msg)))
        return rc;
    char *countAt = cp;
    got = evTakeInts_(cp, {&rec->numResult}, &n);
    // Each result takes characters of the line: a count above what is left
    // cannot be honest and is refused before anything is allocated.
    if (got == 1 && (rec->numResult < 1 || (size_t)rec->numResult > strlen(cp + n))) {
        // Reset so that the record does not claim results that were not allocated. A refused count
        // is reported as field 2, an unreadable one as field 1.
        rec->numResult = 0;
        LiC_msglog(LOG_DEBUG, fn, msg, "Offset[%d:%d]: numResult", evOffset_(countAt) + 1, got + 1);
        return ZUKE_EVENT_FORMAT;
    }
    if ((rc = scanned(&cp, got, 1, n, "Offset[%d:%d]: numResult", fn, msg)))
        return rc;
    // The count is at least 1 and no larger than the text left, as the array allocation requires.
    if ((rc = readLiveConfResults(&cp, &rec->results, rec->numResult, msg)))
        return rc;
    return quotedField(&cp, &rec->reserved, "reserved", fn, msg);
}

int readSarvelHistRecord(char *line, struct sarvelHistRec **out, char *msg)
{
    // *out must be null on entry, so that a record the caller still holds is not overwritten and
    // lost.
    if (line == NULL || out == NULL || msg == NULL || *out != NULL)
        return ZUKE_BAD_ARG;
    // Set before any field is read, ahead of the evOffset_ calls that the error messages make.
    p0 = line;
    struct sarvelHistRec *rec = (struct sarvelHistRec *)calloc(1, sizeof(*rec));
    if (rec == NULL)
        return ZUKE_NO_MEM;
    int rc = readFields(line, rec, msg);
    if (rc != 0) {
        LiC_clearLogRec(rec);
        free(rec);
        return rc;
    }
    *out = rec;
    return 0;
}

// Returns the next record, or null with zukerrno set: ZUKE_EOF at the end, otherwise the reader's
// error. *msgBuf is newly allocated on each call and not freed here, even on success or at the end
// of the file, so the caller has to release it.
struct sarvelHistRec *zuk_getSarvelHistRec(FILE *fp, int *lineNum, char **msgBuf)
{
    zukerrno = 0;
    if ((*msgBuf = (char *)calloc(LIC_MSG_LEN, 1)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    (*lineNum)++;
    char *line;
    do {
        // Cleared before each read, so that a ZOE_NO_MEM seen after a null line comes from this
        // read and is not mistaken for the end of the file.
        zoerrno = 0;
        if ((line = getNextLine_(fp, 0)) == NULL) {
            zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
            return NULL;
        }
    } while (line[0] == '#');
    struct sarvelHistRec *rec = NULL;
    zukerrno = readSarvelHistRecord(line, &rec, *msgBuf);
    if (zukerrno != 0) {
        if (zukerrno == ZUKE_NO_MEM)
            LiC_msglog(LOG_DEBUG, "zuk_getSarvelHistRec", *msgBuf, "Memory allocation failed");
        return NULL;
    }
    return rec;
}
