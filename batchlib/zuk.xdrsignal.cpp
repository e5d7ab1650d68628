// Signal requests to the master daemon. The checkpoint period and flags
// travel only with the checkpoint, delete and the -27 action.
#include "zuk.xdrsignal.h"

#include "lib.xdrvorn.h"
#include "zuk.xdrgpu.h"
#include "lib.xdr.h"

#include <stdlib.h>

namespace {

bool kvsTravel(const ZORHeader *hdr)
{
    return (hdr->reserved0 & SIGNAL_HDR_KVS) && hdr->version >= SIGNAL_KVS_VERSION;
}

void freeKeyValPairs(int *count, struct keyVal **kvs)
{
    if (*kvs != NULL)
        freeKeyVals_(*kvs, *count);
    *kvs = NULL;
    *count = 0;
}

bool_t pairElement(XDR *xdrs, void *pair, ZORHeader *hdr)
{
    return xdr_keyVal(xdrs, (struct keyVal *)pair, hdr);
}

// The pairs block; a decode that fails inside it releases the whole record
// through its own codec.
template <typename R>
bool_t pairsBlock(XDR *xdrs, R *req, ZORHeader *hdr, bool_t (*codec)(XDR *, R *, ZORHeader *))
{
    if (!kvsTravel(hdr))
        return TRUE;
    if (!xdr_int(xdrs, &req->numKvs))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        req->kvs = NULL;
        if (!countFits_(xdrs, req->numKvs, 8)) {
            req->numKvs = 0;
            return FALSE;
        }
        if (req->numKvs > 0 && (req->kvs = (struct keyVal *)calloc((size_t)req->numKvs, sizeof(struct keyVal))) == NULL) {
            req->numKvs = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numKvs; i++) {
        if (!xdr_arrayElement(xdrs, &req->kvs[i], hdr, pairElement)) {
            if (xdrDecoding_(xdrs))
                xdr_zorfree((zoXdrFunc)codec, req, hdr);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t jobIdPair(XDR *xdrs, int64_t *jobId, int *number, int *index)
{
    if (!xdrDecoding_(xdrs))
        jobId64To32(*jobId, number, index);
    return xdr_int(xdrs, number);
}

}  // namespace

bool_t xdr_signalReq(XDR *xdrs, struct signalReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeKeyValPairs(&req->numKvs, &req->kvs);
        return TRUE;
    }
    int number = 0, index = 0;
    if (!xdr_int(xdrs, &req->sigValue) || !jobIdPair(xdrs, &req->jobId, &number, &index))
        return FALSE;
    if (req->sigValue == -1 || req->sigValue == -3 || req->sigValue == -27) {
        if (!xdrTime_(xdrs, &req->period) || !xdr_int(xdrs, &req->actFlags))
            return FALSE;
    }
    if (!xdrDecoding_(xdrs) || hdr->version >= SIGNAL_INDEX_VERSION) {
        if (!xdr_int(xdrs, &index))
            return FALSE;
    } else {
        index = 0;
    }
    if (xdrDecoding_(xdrs))
        jobId32To64(&req->jobId, number, index);
    if (hdr->version >= SIGNAL_OPTIONS_VERSION && !xdr_int(xdrs, &req->options))
        return FALSE;
    return pairsBlock(xdrs, req, hdr, xdr_signalReq);
}

bool_t xdr_signalBulkJobs(XDR *xdrs, struct signalBulkJobs *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeKeyValPairs(&req->numKvs, &req->kvs);
        free(req->jobs);
        req->jobs = NULL;
        return TRUE;
    }
    if (!xdr_int(xdrs, &req->sigValue) || !xdr_int(xdrs, &req->numJobs) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        req->jobs = NULL;
        if (!countFits_(xdrs, req->numJobs, 8)) {
            req->numJobs = 0;
            return FALSE;
        }
        if (req->numJobs > 0 && (req->jobs = (int64_t *)calloc((size_t)req->numJobs, sizeof(int64_t))) == NULL)
            return FALSE;
    }
    for (int i = 0; i < req->numJobs; i++) {
        int number = 0, index = 0;
        if (!jobIdPair(xdrs, &req->jobs[i], &number, &index) || !xdr_int(xdrs, &index)) {
            if (xdrDecoding_(xdrs)) {
                free(req->jobs);
                req->jobs = NULL;
            }
            return FALSE;
        }
        if (xdrDecoding_(xdrs))
            jobId32To64(&req->jobs[i], number, index);
    }
    return pairsBlock(xdrs, req, hdr, xdr_signalBulkJobs);
}

bool_t xdr_signalJobArrayReq(XDR *xdrs, struct signalJobArrayReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeKeyValPairs(&req->numKvs, &req->kvs);
        freeJobArrayIndex_(&req->arrayIndex);
        return TRUE;
    }
    int number = 0, index = 0;
    if (!jobIdPair(xdrs, &req->jobId, &number, &index) || !xdr_int(xdrs, &index))
        return FALSE;
    if (xdrDecoding_(xdrs))
        jobId32To64(&req->jobId, number, index);
    if (!xdr_jobArrayIndex(xdrs, &req->arrayIndex, hdr) || !xdr_int(xdrs, &req->sigValue) ||
        !xdr_int(xdrs, &req->options))
        return FALSE;
    return pairsBlock(xdrs, req, hdr, xdr_signalJobArrayReq);
}

int xdrsize_signalJobReq(const struct signalReq *req)
{
    return req == NULL ? 0 : 8 + xdrsize_kvs(req->kvs, req->numKvs);
}

int xdrsize_signalBulkJobs(const struct signalBulkJobs *req)
{
    return req == NULL ? 0 : 32 * req->numJobs + xdrsize_kvs(req->kvs, req->numKvs);
}

int xdrsize_signalJobArrayReq(const struct signalJobArrayReq *req)
{
    return req == NULL ? 0 : 16 + xdrsize_jobArrayIndex(&req->arrayIndex) + xdrsize_kvs(req->kvs, req->numKvs);
}
