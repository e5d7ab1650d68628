// Occupy requests and vacated hosts. The cluster and host names of an
// occupy request are bare words on the line, so a writer refuses a name
// that is empty or holds white space (it could not be read back), and a
// reader refuses a word of 1024 characters or more.
#include "zuk.evoccupy.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"
#include "lib.misc.h"
#include "lib.queue.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Turns job occupy requests and vacated-host records into line text and back, and copies and frees
// them. A reader moves one cursor along the line: leading integers, then for occupy requests each
// request's words and hosts, then the index and user name; the writers put the fields in that same
// order. Requests live in a queue that owns them once appended. Each request starts zeroed and its
// host count covers just the names already stored, so occupyReqDestroy can release one at any
// stage of building. A read or copy that fails midway leaves the requests gathered so far in the
// record, for freeJobOccupyReqLog to release.
static const size_t WORD_MAX = 1023;

int occupyReqCompare(void *key, void *data, void *mode)
{
    const struct occupyReq *req = (const struct occupyReq *)data;
    switch ((intptr_t)mode) {
    case 0:
        // The key is cut to 32 bits before it is widened, so a pointer value of 0x100000007 looks
        // for job 7, and an id outside the int range matches no key.
        return req != NULL && req->execJid == (int64_t)(int)(intptr_t)key ? 0 : 1;
    case 1:
        if (req == NULL || req->execCluster == NULL || key == NULL)
            return 1;
        return strcmp((const char *)key, req->execCluster);
    default:
        // An unknown mode matches nothing.
        return 1;
    }
}

void occupyReqDestroy(void *data)
{
    struct occupyReq *req = (struct occupyReq *)data;
    if (req == NULL)
        return;
    free(req->execCluster);
    // Needs a count no larger than the names stored; a NULL list is passed over whatever the count
    // says.
    freeHostList(req->numOccupyHosts, req->occupyHosts);
    free(req);
}

// One word as "%s" takes it: blanks skipped, then up to the next white
// space. The characters consumed, or -1 when there is no word or it is too
// long for the reader's buffer.
static int scanWord(const char *cp, const char **word, size_t *len)
{
    const char *p = cp;
    // The cast matters: isspace is undefined for the negative values that bytes above 127 have
    // where char is signed.
    while (isspace((unsigned char)*p))
        p++;
    const char *w = p;
    while (*p != '\0' && !isspace((unsigned char)*p))
        p++;
    if (p == w || (size_t)(p - w) > WORD_MAX)
        return -1;
    *word = w;
    *len = (size_t)(p - w);
    // Includes the blanks skipped: " hostA 5" gives 6 while the word's length is 5, so the caller
    // can move its cursor by the result alone.
    return (int)(p - cp);
}

static char *copyWord(const char *word, size_t len)
{
    char *s = (char *)malloc(len + 1);
    if (s != NULL) {
        memcpy(s, word, len);
        s[len] = '\0';
    }
    return s;
}

// The cluster, remote job id and host count of one request, then its
// hosts.
static int readOccupyReq(char **cp, struct occupyReq *req)
{
    static const char group[] = "%s offset[%d:%d]: execCluster execJid numOccupyHosts";
    const char *word = NULL;
    size_t len = 0;
    // got counts the fields converted, and sum the characters they took from the cursor. For "c1
    // 77 2 h1 h2" sum goes 2, 5, 7, and the advance by 8 lands on "h1".
    int got = 0, sum = 0;
    int n = scanWord(*cp, &word, &len);
    if (n >= 0) {
        got = 1;
        sum = n;
        char *end;
        const char *from = *cp + sum;
        int64_t jid = mystrtoll(from, &end, 10);
        // An unmoved end means there was no number, which leaves got at 1.
        if (end != from) {
            got = 2;
            req->execJid = jid;
            sum += (int)(end - from);
            const char *at = *cp + sum;
            long long hosts;
            if (evTakeNum_(&at, &hosts)) {
                got = 3;
                req->numOccupyHosts = evClampInt_(hosts);
                sum = (int)(at - *cp);
            }
        }
    }
    if (got != 3) {
        // got + 1 is the position of the first field that failed, 2 for a bad execJid.
        evMessage_(group, evColumn_(*cp), got + 1);
        return ZUKE_EVENT_FORMAT;
    }
    char *start = *cp;
    evAdvance_(cp, sum + 1);
    // word still points into the line, so it can be copied after the cursor has moved on.
    if ((req->execCluster = copyWord(word, len)) == NULL)
        return ZUKE_NO_MEM;
    int count = req->numOccupyHosts;
    // The announced count is held aside and the field restarts at 0, to grow with each stored
    // name; otherwise cleanup after a failure would trust entries that were not read.
    req->numOccupyHosts = 0;
    if (count < 0)
        return ZUKE_NO_MEM;
    // Checked before the calloc, so that a count the line cannot hold is refused without
    // allocating for it.
    if (evCountFits_(start, *cp, &count, 3, group))
        return ZUKE_EVENT_FORMAT;
    if (count == 0)
        return 0;
    if ((req->occupyHosts = (char **)calloc((size_t)count, sizeof(char *))) == NULL)
        return ZUKE_NO_MEM;
    for (int h = 0; h < count; h++) {
        n = scanWord(*cp, &word, &len);
        if (n < 0) {
            evMessage_("%s offset[%d:%d]: occupyHosts[%d]", evColumn_(*cp), 1, h);
            return ZUKE_EVENT_FORMAT;
        }
        evAdvance_(cp, n + 1);
        if ((req->occupyHosts[h] = copyWord(word, len)) == NULL)
            return ZUKE_NO_MEM;
        // Raised after the copy succeeded, which keeps the count equal to the names owned.
        req->numOccupyHosts = h + 1;
    }
    return 0;
}

int readJobOccupyReq(char *line, struct jobOccupyReqLog *rec)
{
    char *cp = line;
    int rc;
    // A failure here leaves occupyRequests as the caller passed it, so a record that will be freed
    // after any failure must arrive with that pointer cleared.
    if (evInts_(&cp, {&rec->jobId, &rec->userId, &rec->numOccupyRequests},
                "%s offset[%d:%d]: First 3 fields: jobId userId numOccupyRequests"))
        return ZUKE_EVENT_FORMAT;
    if (zoQueueInit_(&rec->occupyRequests, occupyReqCompare, occupyReqDestroy) != 0) {
        rec->occupyRequests = NULL;
        return ZUKE_NO_MEM;
    }
    // A count of zero or less leaves an empty queue.
    for (int r = 0; r < rec->numOccupyRequests; r++) {
        struct occupyReq *req = (struct occupyReq *)calloc(1, sizeof(*req));
        if (req == NULL)
            return ZUKE_NO_MEM;
        // The job id stands once on the line, in the record's first field, and is repeated in
        // every request.
        req->jobId = rec->jobId;
        // A request is appended only when complete. Until the append succeeds it still belongs to
        // this function, hence the destroy below.
        if ((rc = readOccupyReq(&cp, req)) == 0 && zoQueueDataAppend_(req, rec->occupyRequests) < 0)
            rc = ZUKE_NO_MEM;
        if (rc != 0) {
            occupyReqDestroy(req);
            return rc;
        }
    }
    // Lines of version 3.0 or older carry no idx, and the field then keeps the value it came with.
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    return evJobUserName_(&cp, rec->userId, rec->userName, "readJobOccupyReq");
}

// A name that a reader takes back as the same one word.
static int bareWord(const char *name)
{
    if (name == NULL || *name == '\0')
        return 0;
    for (const char *p = name; *p != '\0'; p++)
        if (isspace((unsigned char)*p))
            return 0;
    return 1;
}

static int putRequest(evOut_ *fp, const struct occupyReq *req)
{
    if (req == NULL || !bareWord(req->execCluster))
        return ZUKE_SYS_CALL;
    char jid[ZUK_JOBID_TEXT_LEN];
    // A missing list is written as count 0, so the number on the line agrees with the names that
    // follow it.
    int count = req->occupyHosts != NULL && req->numOccupyHosts > 0 ? req->numOccupyHosts : 0;
    int rc = evPutf_(fp, " %s %s %d", req->execCluster, zuk_jobidinstr_r(req->execJid, jid), count);
    // Stops at the first name that is not a bare word, since a blank inside it would shift every
    // later field for the reader.
    for (int h = 0; rc == 0 && h < count; h++)
        rc = bareWord(req->occupyHosts[h]) ? evPutf_(fp, " %s", req->occupyHosts[h])
                                           : ZUKE_SYS_CALL;
    return rc;
}

int writeJobOccupyReq(evOut_ *fp, struct jobOccupyReqLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->userId, rec->numOccupyRequests)))
        return rc;
    int visited = 0;
    zoQueue *q = rec->occupyRequests;
    if (q != NULL && q->head != NULL) {
        // The queue is a ring whose head carries no request, so the walk starts after the head and
        // ends on meeting it again. visited rises only after a request was put successfully.
        for (zoQueueEntry *e = q->head->forw; e != NULL && e != q->head; e = e->forw, visited++)
            if ((rc = putRequest(fp, (const struct occupyReq *)e->data)))
                return rc;
    }
    // The count announces the requests: a line that disagrees is not written.
    if (visited != rec->numOccupyRequests)
        return ZUKE_MBATCHD;
    // idx goes out whatever the version, whereas the reader expects it only above 3.0.
    if ((rc = evPutf_(fp, " %d", rec->idx)) || (rc = evPutStr_(fp, rec->userName)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobOccupyReqLog(struct jobOccupyReqLog *rec)
{
    if (rec->occupyRequests != NULL)
        zoQueueDestroy_(rec->occupyRequests);
    // Cleared so that a second call does nothing.
    rec->occupyRequests = NULL;
}

static struct occupyReq *copyRequest(const struct occupyReq *src)
{
    struct occupyReq *req = (struct occupyReq *)calloc(1, sizeof(*req));
    if (req == NULL)
        return NULL;
    // Shared by both duplications below and tested once after them, so a failure of either
    // releases the whole request.
    int ok = 1;
    req->jobId = src->jobId;
    req->execJid = src->execJid;
    req->execCluster = evDupStr_(src->execCluster, &ok);
    req->occupyHosts = evDupList_(src->occupyHosts, src->numOccupyHosts, &ok);
    // A list that was not copied gets count 0, keeping count and list in step for
    // occupyReqDestroy.
    req->numOccupyHosts = req->occupyHosts != NULL ? src->numOccupyHosts : 0;
    if (!ok) {
        occupyReqDestroy(req);
        return NULL;
    }
    return req;
}

int cpJobOccupyReqEvent(struct jobOccupyReqLog *dst, const struct jobOccupyReqLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // The assignment above made both records point at one queue. Without this reset, freeing the
    // copy after an early return would destroy the source's requests. Whatever dst held before is
    // overwritten, not freed.
    dst->occupyRequests = NULL;
    if (src->occupyRequests == NULL)
        return 0;
    if (zoQueueInit_(&dst->occupyRequests, occupyReqCompare, occupyReqDestroy) != 0) {
        dst->occupyRequests = NULL;
        return ZUKE_NO_MEM;
    }
    const zoQueue *q = src->occupyRequests;
    for (zoQueueEntry *e = q->head != NULL ? q->head->forw : NULL; e != NULL && e != q->head;
         e = e->forw) {
        if (e->data == NULL)
            continue;
        struct occupyReq *req = copyRequest((const struct occupyReq *)e->data);
        // The copies appended so far stay in dst, whose queue the caller still has to free.
        if (req == NULL)
            return ZUKE_NO_MEM;
        if (zoQueueDataAppend_(req, dst->occupyRequests) < 0) {
            // A refused append leaves the request with this function.
            occupyReqDestroy(req);
            return ZUKE_NO_MEM;
        }
    }
    return 0;
}

int readJobVacated(char *line, struct jobVacatedLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->jobId, &rec->userId}, "%s offset[%d:%d]: jobId userId"))
        return ZUKE_EVENT_FORMAT;
    // As in readJobOccupyReq, idx is on the line only above version 3.0.
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    return evJobUserName_(&cp, rec->userId, rec->userName, "readJobVacated");
}

int writeJobVacated(evOut_ *fp, struct jobVacatedLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->jobId, rec->userId, rec->idx)) ||
        (rc = evPutStr_(fp, rec->userName)))
        return rc;
    return evPutf_(fp, "\n");
}

int cpJobVacatedEvent(struct jobVacatedLog *dst, const struct jobVacatedLog *src)
{
    // The structure assignment below is the whole copy; a NULL record gives -1 and changes
    // nothing.
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobOccupyReq(FILE *fp, struct jobOccupyReqLog *rec)
{
    return evStreamForm_(fp, writeJobOccupyReq, rec);
}

int writeJobVacated(FILE *fp, struct jobVacatedLog *rec)
{
    return evStreamForm_(fp, writeJobVacated, rec);
}
