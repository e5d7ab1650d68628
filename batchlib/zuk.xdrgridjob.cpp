// Job status updates of the sibling grid product. No field is version
// gated; strings always travel (NULL as the empty string), and a list a
// failed decode allocated stays with the record for its free operation.
#include "zuk.xdrgridjob.h"

#include <stdlib.h>

namespace {

// A counted list of records, each as one array element. A decoder
// allocates the zeroed entries right after the count; the free operation
// releases every entry and then the list.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
bool_t recordList(XDR *xdrs, int *count, T **items, ZORHeader *hdr, int minBytes)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; *items != NULL && i < *count; i++)
            Codec(xdrs, &(*items)[i], hdr);
        free(*items);
        *items = NULL;
        *count = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, count))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        *items = NULL;
        if (!countFits_(xdrs, *count, minBytes) || !allocItems_(xdrs, items, *count)) {
            *count = 0;
            return FALSE;
        }
    }
    if (*count > 0 && *items == NULL)
        return FALSE;
    for (int i = 0; i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<T, Codec>))
            return FALSE;
    return TRUE;
}

bool_t jobId(XDR *xdrs, int64_t *id, ZORHeader *hdr)
{
    return xdrs->x_op == XDR_FREE || xdr_longId(xdrs, id, hdr);
}

}  // namespace

bool_t xdr_ambJobInfo(XDR *xdrs, struct ambJobInfo *info, ZORHeader *)
{
    return xdr_VAR_stringA(xdrs, &info->info1) && xdr_int(xdrs, &info->infoCode) &&
           xdr_VAR_stringA(xdrs, &info->info2) && xdr_VAR_stringA(xdrs, &info->info3) &&
           xdr_VAR_stringA(xdrs, &info->info4);
}

bool_t xdr_ambJobStatus(XDR *xdrs, struct ambJobStatus *status, ZORHeader *)
{
    return xdr_VAR_stringA(xdrs, &status->status);
}

bool_t xdr_ambJobProgress(XDR *xdrs, struct ambJobProgress *progress, ZORHeader *)
{
    return xdr_VAR_stringA(xdrs, &progress->progress);
}

bool_t xdr_ambJobStatusUpdateReq(XDR *xdrs, struct ambJobStatusUpdateReq *req, ZORHeader *hdr)
{
    // A status is at least its length word and an empty text.
    return jobId(xdrs, &req->jobId, hdr) && xdr_int(xdrs, &req->updateFlags) &&
           xdr_ambJobInfo(xdrs, &req->jobInfo, hdr) &&
           recordList<struct ambJobStatus, xdr_ambJobStatus>(xdrs, &req->numStatus, &req->statusList, hdr, 8) &&
           xdr_ambJobProgress(xdrs, &req->jobProgress, hdr);
}

bool_t xdr_ambJobStatusUpdateReqArray(XDR *xdrs, struct ambJobStatusUpdateReqArray *reqs, ZORHeader *hdr)
{
    // An update holds its length word, a job id, flags, an information
    // block of four texts and a code, a count and a progress text.
    return recordList<struct ambJobStatusUpdateReq, xdr_ambJobStatusUpdateReq>(xdrs, &reqs->numReqs, &reqs->reqs, hdr,
                                                                              44);
}

bool_t xdr_ambJobUpdateAck(XDR *xdrs, struct ambJobUpdateAck *ack, ZORHeader *)
{
    return xdr_int(xdrs, &ack->ackCode) && xdr_VAR_stringA(xdrs, &ack->ackText);
}

bool_t xdr_ambJobStatusUpdateReply(XDR *xdrs, struct ambJobStatusUpdateReply *reply, ZORHeader *hdr)
{
    if (!jobId(xdrs, &reply->jobId, hdr))
        return FALSE;
    for (struct ambJobUpdateAck &ack : reply->acks) {
        bool_t ok = xdrs->x_op == XDR_FREE ? xdr_ambJobUpdateAck(xdrs, &ack, hdr)
                                           : xdr_arrayElement(xdrs, &ack, hdr, elemOf_<struct ambJobUpdateAck, xdr_ambJobUpdateAck>);
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

bool_t xdr_ambJobStatusUpdateReplyArray(XDR *xdrs, struct ambJobStatusUpdateReplyArray *replies, ZORHeader *hdr)
{
    // A reply holds its length word, a job id and three framed
    // acknowledgements of a code and a text.
    return recordList<struct ambJobStatusUpdateReply, xdr_ambJobStatusUpdateReply>(xdrs, &replies->numReplies,
                                                                                  &replies->replies, hdr, 48);
}

int xdrsize_ambJobInfo(const struct ambJobInfo *info)
{
    return 4 + xdrsize_str_(info->info1) + xdrsize_str_(info->info2) + xdrsize_str_(info->info3) +
           xdrsize_str_(info->info4);
}

int xdrsize_ambJobStatus(const struct ambJobStatus *status)
{
    return xdrsize_str_(status->status);
}

int xdrsize_ambJobProgress(const struct ambJobProgress *progress)
{
    return xdrsize_str_(progress->progress);
}

int xdrsize_ambJobStatusUpdateReq(const struct ambJobStatusUpdateReq *req)
{
    int size = 16 + xdrsize_ambJobInfo(&req->jobInfo) + xdrsize_ambJobProgress(&req->jobProgress);
    for (int i = 0; req->statusList != NULL && i < req->numStatus; i++)
        size += xdrsize_ambJobStatus(&req->statusList[i]) + 4;
    return size;
}

int xdrsize_ambJobStatusUpdateReqArray(const struct ambJobStatusUpdateReqArray *reqs)
{
    int size = 4;
    for (int i = 0; reqs->reqs != NULL && i < reqs->numReqs; i++)
        size += xdrsize_ambJobStatusUpdateReq(&reqs->reqs[i]) + 4;
    return size;
}

int xdrsize_ambJobUpdateAck(const struct ambJobUpdateAck *ack)
{
    return 4 + xdrsize_str_(ack->ackText);
}

int xdrsize_ambJobStatusUpdateReply(const struct ambJobStatusUpdateReply *reply)
{
    int size = 8;
    for (const struct ambJobUpdateAck &ack : reply->acks)
        size += xdrsize_ambJobUpdateAck(&ack) + 4;
    return size;
}

int xdrsize_ambJobStatusUpdateReplyArray(const struct ambJobStatusUpdateReplyArray *replies)
{
    int size = 4;
    for (int i = 0; replies->replies != NULL && i < replies->numReplies; i++)
        size += xdrsize_ambJobStatusUpdateReply(&replies->replies[i]) + 4;
    return size;
}
