// Codecs of the job status updates that the sibling grid product exchanges
// with the batch system, and of their acknowledgements.
#ifndef ZUK_XDRGRIDJOB_H
#define ZUK_XDRGRIDJOB_H

#include "zuk.xdrelem.h"

bool_t xdr_ambJobInfo(XDR *xdrs, struct ambJobInfo *info, ZORHeader *hdr);
bool_t xdr_ambJobStatus(XDR *xdrs, struct ambJobStatus *status, ZORHeader *hdr);
bool_t xdr_ambJobProgress(XDR *xdrs, struct ambJobProgress *progress, ZORHeader *hdr);
bool_t xdr_ambJobStatusUpdateReq(XDR *xdrs, struct ambJobStatusUpdateReq *req, ZORHeader *hdr);
bool_t xdr_ambJobStatusUpdateReqArray(XDR *xdrs, struct ambJobStatusUpdateReqArray *reqs, ZORHeader *hdr);
bool_t xdr_ambJobUpdateAck(XDR *xdrs, struct ambJobUpdateAck *ack, ZORHeader *hdr);
bool_t xdr_ambJobStatusUpdateReply(XDR *xdrs, struct ambJobStatusUpdateReply *reply, ZORHeader *hdr);
bool_t xdr_ambJobStatusUpdateReplyArray(XDR *xdrs, struct ambJobStatusUpdateReplyArray *replies, ZORHeader *hdr);

int xdrsize_ambJobInfo(const struct ambJobInfo *info);
int xdrsize_ambJobStatus(const struct ambJobStatus *status);
int xdrsize_ambJobProgress(const struct ambJobProgress *progress);
int xdrsize_ambJobStatusUpdateReq(const struct ambJobStatusUpdateReq *req);
int xdrsize_ambJobStatusUpdateReqArray(const struct ambJobStatusUpdateReqArray *reqs);
int xdrsize_ambJobUpdateAck(const struct ambJobUpdateAck *ack);
int xdrsize_ambJobStatusUpdateReply(const struct ambJobStatusUpdateReply *reply);
int xdrsize_ambJobStatusUpdateReplyArray(const struct ambJobStatusUpdateReplyArray *replies);

#endif
