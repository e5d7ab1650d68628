// Codecs of the one-job requests: peek, switch, array switch, move,
// migrate and attribute. A job id travels as its number and, from peers of
// version 8, its array index; migration sends host names of 255 characters
// or more in a second list, with their positions, that older peers skip.
#include "zuk.xdrjobop.h"
#include "lib.misc.h"
#include "lib.xdr.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// The job number now; the index, with its version gate, after the fields
// that precede it on the wire.
struct jobIdWire {
    // One jobIdWire serves one codec call: it holds both halves while the fields between them go
    // by.
    int number = 0;
    int index = 0;
};

bool_t jobNumberWire(XDR *xdrs, const int64_t *jobId, jobIdWire *w)
{
    if (!xdrDecoding_(xdrs))
        jobId64To32(*jobId, &w->number, &w->index);
    return xdr_int(xdrs, &w->number);
}

// With gated false the index is read at any version, as the array switch needs; an encoder sends
// it in either case. A gated decode at version 7 reads nothing and takes index 0.
bool_t jobIndex(XDR *xdrs, int64_t *jobId, jobIdWire *w, const ZORHeader *hdr, bool gated)
{
    if (!xdrDecoding_(xdrs) || !gated || hdr->version >= JOBOP_INDEX_VERSION) {
        if (!xdr_int(xdrs, &w->index))
            return FALSE;
    } else {
        w->index = 0;
    }
    // The record's jobId is written only here, so a decode that fails earlier leaves it as it was.
    if (xdrDecoding_(xdrs))
        jobId32To64(jobId, w->number, w->index);
    return TRUE;
}

// A string held inside the record, of at most size - 1 characters: the
// decoder writes the terminator after the last one.
bool_t inlineString(XDR *xdrs, char *buf, u_int size)
{
    if (xdrDecoding_(xdrs))
        buf[0] = '\0';
    // xdr_string wants the address of a pointer; given one that is not null, it fills the record's
    // own buffer.
    char *p = buf;
    return xdr_string(xdrs, &p, size - 1);
}

// An encoder's string: a missing one travels empty.
bool_t sentString(XDR *xdrs, char **str, u_int bound)
{
    char empty[1] = "";
    // Working on a copy keeps the address of the local buffer out of the record.
    char *p = *str != NULL ? *str : empty;
    return xdr_string(xdrs, &p, bound);
}

// One zeroed heap byte, so that the holder can free it like a received string; null when memory
// runs out.
char *emptyString(void)
{
    return (char *)calloc(1, 1);
}

}  // namespace

bool_t xdr_jobPeekReq(XDR *xdrs, struct jobPeekReq *req, ZORHeader *hdr)
{
    // The record holds no pointers of its own to release, so freeing succeeds at once.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    jobIdWire w;
    return jobNumberWire(xdrs, &req->jobId, &w) && jobIndex(xdrs, &req->jobId, &w, hdr, true);
}

bool_t xdr_jobPeekReply(XDR *xdrs, struct jobPeekReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(reply->outFile);
        reply->outFile = NULL;
        free(reply->outLocation);
        reply->outLocation = NULL;
        return TRUE;
    }
    if (!xdrDecoding_(xdrs)) {
        char empty[1] = "";
        char *location = reply->outLocation != NULL ? reply->outLocation : empty;
        return sentString(xdrs, &reply->outFile, JOBPEEK_OUTFILE_LEN - 1) && xdr_var_string(xdrs, &location);
    }
    // The old pointers are overwritten, not freed, so a decode needs a record that owns nothing.
    reply->outLocation = NULL;
    // xdr_string fills this buffer in place and accepts at most 255 characters, well inside its
    // 1024 bytes.
    if ((reply->outFile = (char *)calloc(1, JOBPEEK_OUTFILE_BUF)) == NULL)
        return FALSE;
    if (!xdr_string(xdrs, &reply->outFile, JOBPEEK_OUTFILE_LEN - 1)) {
        free(reply->outFile);
        reply->outFile = NULL;
        return FALSE;
    }
    // Before version 8 no location is on the wire, and an owned empty string takes its place.
    bool_t ok = hdr->version >= JOBOP_INDEX_VERSION ? xdr_var_string(xdrs, &reply->outLocation)
                                                    : (reply->outLocation = emptyString()) != NULL;
    if (!ok) {
        free(reply->outFile);
        reply->outFile = NULL;
    }
    return ok;
}

bool_t xdr_jobSwitchReq(XDR *xdrs, struct jobSwitchReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    jobIdWire w;
    return jobNumberWire(xdrs, &req->jobId, &w) && inlineString(xdrs, req->queue, sizeof(req->queue)) &&
           jobIndex(xdrs, &req->jobId, &w, hdr, true);
}

bool_t xdr_jobArraySwitchReq(XDR *xdrs, struct jobArraySwitchReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeJobArrayIndex_(&req->arrayIndex);
        return TRUE;
    }
    jobIdWire w;
    // The index directly follows the number here and is not gated by version, unlike in the other
    // requests.
    if (!jobNumberWire(xdrs, &req->jobId, &w) || !jobIndex(xdrs, &req->jobId, &w, hdr, false))
        return FALSE;
    if (!xdr_jobArrayIndex(xdrs, &req->arrayIndex, hdr))
        return FALSE;
    // By now arrayIndex holds decoded data, so a failure on the queue name has to release it.
    if (!inlineString(xdrs, req->queue, sizeof(req->queue))) {
        if (xdrDecoding_(xdrs))
            freeJobArrayIndex_(&req->arrayIndex);
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jobMoveReq(XDR *xdrs, struct jobMoveReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    jobIdWire w;
    // moveOp goes ahead of the job number, which comes first in the other requests.
    return xdr_int(xdrs, &req->moveOp) && jobNumberWire(xdrs, &req->jobId, &w) && xdr_int(xdrs, &req->position) &&
           jobIndex(xdrs, &req->jobId, &w, hdr, true);
}

bool_t xdr_jobAttrReq(XDR *xdrs, struct jobAttrReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    jobIdWire w;
    return jobNumberWire(xdrs, &req->jobId, &w) && xdr_u_short(xdrs, &req->port) &&
           inlineString(xdrs, req->host, sizeof(req->host)) && jobIndex(xdrs, &req->jobId, &w, hdr, true);
}

int xdrsize_jobSwitchReq(const struct jobSwitchReq *req)
{
    (void)req;
    return 76;
}

int xdrsize_jobArraySwitchReq(const struct jobArraySwitchReq *req)
{
    // The fixed part is the plain switch request's 76; a null request is sized as that part alone.
    return (req != NULL ? xdrsize_jobArrayIndex(&req->arrayIndex) : 0) + 76;
}

// Long names are taken out of the first list and sent after the array index with their positions.
// Hosts a, L, b with L long give a count of 2 with a and b, then a count of 1, position 1 and L.
static bool_t encodeMigReq(XDR *xdrs, struct migReq *req, ZORHeader *hdr)
{
    // Filled in rising order, which the decoder insists on.
    std::vector<int> longPos;
    for (int i = 0; i < req->numAskedHosts; i++)
        if (req->askedHosts[i] != NULL && strlen(req->askedHosts[i]) >= MIGREQ_LONG_NAME)
            longPos.push_back(i);
    jobIdWire w;
    int nShort = req->numAskedHosts - (int)longPos.size();
    if (!jobNumberWire(xdrs, &req->jobId, &w) || !xdr_int(xdrs, &req->options) || !xdr_int(xdrs, &nShort))
        return FALSE;
    // Since longPos is sorted, one cursor is enough to recognise the names set aside.
    size_t next = 0;
    for (int i = 0; i < req->numAskedHosts; i++) {
        if (next < longPos.size() && longPos[next] == i) {
            next++;
            continue;
        }
        if (!sentString(xdrs, &req->askedHosts[i], MIGREQ_SHORT_NAME_BUF - 1))
            return FALSE;
    }
    if (!jobIndex(xdrs, &req->jobId, &w, hdr, true))
        return FALSE;
    if (hdr->version >= MIGREQ_LONG_HOSTS_VERSION) {
        int nLong = (int)longPos.size();
        if (!xdr_int(xdrs, &nLong))
            return FALSE;
        for (int pos : longPos)
            if (!xdr_int(xdrs, &pos) || !xdr_var_string(xdrs, &req->askedHosts[pos]))
                return FALSE;
    }
    if (hdr->version >= MIGREQ_ACTION_VERSION && !xdr_int(xdrs, &req->action))
        return FALSE;
    char empty[1] = "";
    char *text = req->actionStr != NULL ? req->actionStr : empty;
    return xdr_var_string(xdrs, &text);
}

// The decoder's lists until they are joined into the record.
struct migNames {
    std::vector<char *> shortNames;
    std::vector<char *> longNames;
    std::vector<int> longPos;
    // Frees whatever the lists still own, so a decode can return at any point. The join must empty
    // both name lists once the record has taken the strings over.
    ~migNames()
    {
        for (char *s : shortNames)
            free(s);
        for (char *s : longNames)
            free(s);
    }
};

static bool_t decodeMigNames(XDR *xdrs, struct migReq *req, ZORHeader *hdr, jobIdWire *w, migNames *n)
{
    int nShort;
    // Even an empty string takes a four-byte length, so a count above a quarter of the bytes left
    // is refused before anything is allocated.
    if (!jobNumberWire(xdrs, &req->jobId, w) || !xdr_int(xdrs, &req->options) || !xdr_int(xdrs, &nShort) ||
        !countFits_(xdrs, nShort, 4))
        return FALSE;
    for (int i = 0; i < nShort; i++) {
        char *buf = (char *)calloc(1, MIGREQ_SHORT_NAME_BUF);
        if (buf == NULL)
            return FALSE;
        // Handed to the list before the read, so that a failed read does not lose the buffer.
        n->shortNames.push_back(buf);
        if (!xdr_string(xdrs, &buf, MIGREQ_SHORT_NAME_BUF - 1))
            return FALSE;
    }
    if (!jobIndex(xdrs, &req->jobId, w, hdr, true))
        return FALSE;
    if (hdr->version < MIGREQ_LONG_HOSTS_VERSION)
        return TRUE;
    int nLong;
    // Each long name needs at least 8 bytes: its position and its string length.
    if (!xdr_int(xdrs, &nLong) || !countFits_(xdrs, nLong, 8))
        return FALSE;
    // Positions name slots of the joined list: each must come after the
    // one before it and lie inside the list, or the join would overrun.
    int total = nShort + nLong;
    for (int i = 0; i < nLong; i++) {
        int pos;
        char *name = NULL;
        // With two short names and one long one, total is 3, so positions 0 to 2 pass and 3 is
        // refused.
        if (!xdr_int(xdrs, &pos) || pos < 0 || pos >= total || (i > 0 && pos <= n->longPos.back()))
            return FALSE;
        if (!xdr_var_string(xdrs, &name))
            return FALSE;
        n->longPos.push_back(pos);
        n->longNames.push_back(name);
    }
    return TRUE;
}

bool_t xdr_migReq(XDR *xdrs, struct migReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeStrings_(req->askedHosts, req->numAskedHosts);
        req->askedHosts = NULL;
        req->numAskedHosts = 0;
        free(req->actionStr);
        req->actionStr = NULL;
        return TRUE;
    }
    if (!xdrDecoding_(xdrs))
        return encodeMigReq(xdrs, req, hdr);

    // Cleared without freeing, so the caller must pass a record that owns no memory.
    req->numAskedHosts = 0;
    req->askedHosts = NULL;
    req->actionStr = NULL;
    jobIdWire w;
    migNames n;
    if (!decodeMigNames(xdrs, req, hdr, &w, &n))
        return FALSE;
    int total = (int)(n.shortNames.size() + n.longNames.size());
    char **hosts = total > 0 ? (char **)calloc((size_t)total, sizeof(char *)) : NULL;
    if (total > 0 && hosts == NULL)
        return FALSE;
    size_t s = 0, l = 0;
    // Short names a, b and long name L at position 1 give a, L, b. As the positions are distinct
    // and below total, the slots left over number exactly the short names, so s cannot run past
    // its list.
    for (int i = 0; i < total; i++) {
        if (l < n.longPos.size() && n.longPos[l] == i)
            hosts[i] = n.longNames[l++];
        else
            hosts[i] = n.shortNames[s++];
    }
    // The strings now belong to hosts; without these two calls the destructor of n would free them
    // a second time.
    n.shortNames.clear();
    n.longNames.clear();
    req->askedHosts = hosts;
    req->numAskedHosts = total;
    if (hdr->version >= MIGREQ_ACTION_VERSION) {
        if (!xdr_int(xdrs, &req->action))
            goto fail;
    } else {
        // -1 stands for an action that the older message does not carry.
        req->action = -1;
    }
    if (hdr->version >= MIGREQ_ACTION_STR_VERSION ? !xdr_var_string(xdrs, &req->actionStr)
                                                  : (req->actionStr = emptyString()) == NULL)
        goto fail;
    return TRUE;
fail:
    // Only the joined list needs releasing by hand, as n was emptied when the record took its
    // strings.
    freeStrings_(req->askedHosts, req->numAskedHosts);
    req->askedHosts = NULL;
    req->numAskedHosts = 0;
    return FALSE;
}
