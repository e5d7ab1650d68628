// Job dependency query and conditional wait. A dependency reply names at
// least one queried job; an empty list is refused both ways.
#include "zuk.xdrjobdep.h"
#include "lib.xdr.h"
#include "zuk.util.h"

#include <stdlib.h>
#include <string.h>

namespace {


// Releases the texts inside the entries before the arrays that hold them, then resets pointers and
// counts so that a second call finds nothing. A NULL array skips its loop even if its count is
// still set.
void freeDependency(struct jobDependency *r)
{
    for (int i = 0; r->queriedJobs != NULL && i < r->numQueriedJobs; i++)
        free(r->queriedJobs[i].name);
    free(r->queriedJobs);
    r->queriedJobs = NULL;
    r->numQueriedJobs = 0;
    for (int i = 0; r->depJobs != NULL && i < r->numDepJobs; i++) {
        free(r->depJobs[i].name);
        free(r->depJobs[i].text);
    }
    free(r->depJobs);
    r->depJobs = NULL;
    r->numDepJobs = 0;
}

// A decoder allocates count zeroed entries; a count beyond the bytes left
// is refused, a failed allocation sets the memory error.
template <typename T> bool_t allocEntries(XDR *xdrs, T **items, int *count, int minBytes)
{
    // When not decoding there is nothing to allocate; the check just refuses a positive count
    // whose array is missing, before the caller's loop would index it.
    if (!xdrDecoding_(xdrs))
        return *count <= 0 || *items != NULL;
    *items = NULL;
    if (!countFits_(xdrs, *count, minBytes)) {
        *count = 0;
        // The count is set to 0 on this path and the next, so a later release does not expect
        // entries that were not allocated.
        return FALSE;
    }
    if (!allocItems_(xdrs, items, *count)) {
        zukerrno = ZUKE_NO_MEM;
        *count = 0;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool_t xdr_jobDepRequest(XDR *xdrs, struct jobDepRequest *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    // The request owns no memory, so a free pass simply succeeds.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return xdr_longId(xdrs, &req->jobId, hdr) && xdr_int(xdrs, &req->options) && xdr_int(xdrs, &req->param);
}

bool_t xdr_queriedJobs(XDR *xdrs, struct queriedJobs *job, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&job->name);
        return TRUE;
    }
    return xdr_longId(xdrs, &job->jobId, hdr) && xdr_var_string(xdrs, &job->name) &&
           xdr_int(xdrs, &job->value);
}

// The fourth value travels before the third.
bool_t xdr_DepJobs(XDR *xdrs, struct DepJobs *dep, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&dep->name);
        freeStr_(&dep->text);
        return TRUE;
    }
    return xdr_longId(xdrs, &dep->jobId, hdr) && xdr_var_string(xdrs, &dep->name) &&
           xdr_int(xdrs, &dep->value1) && xdr_int(xdrs, &dep->value2) && xdr_int(xdrs, &dep->value4) &&
           xdr_int(xdrs, &dep->value3) && xdr_var_string(xdrs, &dep->text) &&
           xdr_longId(xdrs, &dep->relatedJobId, hdr);
}

// Sends a value, the queried jobs, a second value and then the dependencies. A decode that fails
// partway does not clean up after itself: the entries read so far stay in the reply for an
// XDR_FREE pass, which ends in freeDependency.
bool_t xdr_jobDependency(XDR *xdrs, struct jobDependency *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeDependency(reply);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        // These resets come before the first read, because the release relies on NULL to tell that
        // a list was not allocated.
        reply->queriedJobs = NULL;
        reply->depJobs = NULL;
        reply->numDepJobs = 0;
    }
    if (!xdr_int(xdrs, &reply->value1) || !xdr_int(xdrs, &reply->numQueriedJobs))
        return FALSE;
    if (reply->numQueriedJobs == 0) {
        zukerrno = ZUKE_XDR;
        return FALSE;
    }
    // A queried job holds its length word, a job id, a name and a value.
    if (!allocEntries(xdrs, &reply->queriedJobs, &reply->numQueriedJobs, 20))
        return FALSE;
    // Elements go through xdr_arrayElement, with elemOf_ fitting the typed codec to its callback.
    // The minimum of 20 bytes checked above is 4 for the length word, 8 for the job id, 4 for the
    // name's length and 4 for the value.
    for (int i = 0; i < reply->numQueriedJobs; i++)
        if (!xdr_arrayElement(xdrs, &reply->queriedJobs[i], hdr, elemOf_<struct queriedJobs, xdr_queriedJobs>))
            return FALSE;
    if (!xdr_int(xdrs, &reply->value2) || !xdr_int(xdrs, &reply->numDepJobs))
        return FALSE;
    // Unlike the queried jobs, an empty dependency list is valid. On a decode depJobs then stays
    // NULL from the reset above.
    if (reply->numDepJobs == 0)
        return TRUE;
    // An entry holds its length word, two job ids, four values and two texts.
    if (!allocEntries(xdrs, &reply->depJobs, &reply->numDepJobs, 44))
        return FALSE;
    for (int i = 0; i < reply->numDepJobs; i++)
        if (!xdr_arrayElement(xdrs, &reply->depJobs[i], hdr, elemOf_<struct DepJobs, xdr_DepJobs>))
            return FALSE;
    return TRUE;
}

int xdrsize_jobDependency(const struct jobDependency *reply)
{
    if (reply == NULL)
        return 0;
    // The fixed part uses the same 20 and 44 bytes per entry as the decoder's checks. One queried
    // job and two dependencies give 24 + 20 + 88 + 4 = 136 bytes, and the loops below add the
    // texts.
    int size = 24 + 20 * reply->numQueriedJobs + 44 * reply->numDepJobs + 4;
    for (int i = 0; reply->queriedJobs != NULL && i < reply->numQueriedJobs; i++)
        size += xdrsize_str_(reply->queriedJobs[i].name) + 4;
    for (int i = 0; reply->depJobs != NULL && i < reply->numDepJobs; i++)
        size += xdrsize_str_(reply->depJobs[i].name) + xdrsize_str_(reply->depJobs[i].text) + 8;
    return size;
}

// Both texts go first, then the two ints, which are the 8 bytes added in xdrsize_condWaitReq. A
// free pass releases the two texts.
bool_t xdr_condWaitReq(XDR *xdrs, struct condWaitReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&req->condition);
        freeStr_(&req->text);
        return TRUE;
    }
    return xdr_var_string(xdrs, &req->condition) && xdr_var_string(xdrs, &req->text) &&
           xdr_int(xdrs, &req->value1) && xdr_int(xdrs, &req->value2);
}

int xdrsize_condWaitReq(const struct condWaitReq *req)
{
    return req == NULL ? 0 : xdrsize_str_(req->condition) + xdrsize_str_(req->text) + 8;
}

bool_t xdr_waitReply(XDR *xdrs, struct waitReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStr_(&reply->text);
        return TRUE;
    }
    // The result precedes the text, and a failure to code it stops before the text is touched.
    return xdr_int(xdrs, &reply->result) && xdr_var_string(xdrs, &reply->text);
}

int xdrsize_waitReply(const struct waitReply *reply)
{
    return reply == NULL ? 0 : 4 + xdrsize_str_(reply->text);
}
