// Codecs of the job dependency query and of the conditional wait.
#ifndef ZUK_XDRJOBDEP_H
#define ZUK_XDRJOBDEP_H

#include "zuk.xdrelem.h"

// Declares the stream codecs for the dependency query, its reply and the conditional wait, each
// taking the stream, the record and the message header. The size functions take the record alone,
// so their result cannot depend on the header's version.
bool_t xdr_jobDepRequest(XDR *xdrs, struct jobDepRequest *req, ZORHeader *hdr);
bool_t xdr_queriedJobs(XDR *xdrs, struct queriedJobs *job, ZORHeader *hdr);
bool_t xdr_DepJobs(XDR *xdrs, struct DepJobs *dep, ZORHeader *hdr);
bool_t xdr_jobDependency(XDR *xdrs, struct jobDependency *reply, ZORHeader *hdr);
int xdrsize_jobDependency(const struct jobDependency *reply);
bool_t xdr_condWaitReq(XDR *xdrs, struct condWaitReq *req, ZORHeader *hdr);
int xdrsize_condWaitReq(const struct condWaitReq *req);
bool_t xdr_waitReply(XDR *xdrs, struct waitReply *reply, ZORHeader *hdr);
int xdrsize_waitReply(const struct waitReply *reply);

#endif
