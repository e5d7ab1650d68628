// Codecs of the single-exchange job requests: the forced run, the jobs of a
// list of queues for an external scheduler, the job diagnosis, the pending
// summary, the proxied request, resizing a running job and cleaning
// finished jobs out of the master.
#ifndef ZUK_XDRJOBCTL_H
#define ZUK_XDRJOBCTL_H

#include "zuk.xdrelem.h"

// Masters before this version send no array index in a forced-run request.
#define RUNJOB_INDEX_VERSION 8
// Thread count and key/value usage extension of the queue-jobs reply.
#define EXTSCH_NTHREADS_VERSION 13
#define EXTSCH_KVP_VERSION 34

bool_t xdr_runJobReq(XDR *xdrs, struct runJobReq *req, ZORHeader *hdr);

bool_t xdr_jobExtschInfoReq(XDR *xdrs, struct jobExtschInfoReq *req, ZORHeader *hdr);
int xdrsize_jobExtschInfoReq(const struct jobExtschInfoReq *req);
void free_jobExtschInfoReq(struct jobExtschInfoReq *req);
bool_t xdr_jobExtschInfo(XDR *xdrs, struct jobExtschInfo *job, ZORHeader *hdr);
bool_t xdr_jobExtschInfoReply(XDR *xdrs, struct jobExtschInfoReply *reply, ZORHeader *hdr);
int xdrsize_jobExtschInfoReply(const struct jobExtschInfoReply *reply);
void free_jobExtschInfoReply(struct jobExtschInfoReply *reply);

extern const structinfo __structinfo_jobDiagnoseReq[];
bool_t xdr_jobDiagnoseReq(XDR *xdrs, struct jobDiagnoseReq *req, ZORHeader *hdr);
int xdrsize_jobDiagnoseReq(struct jobDiagnoseReq *req);

bool_t xdr_diagnoseJobReq(XDR *xdrs, struct diagnoseJobReq *req, ZORHeader *hdr);
int xdrsize_diagnoseJobReq(const struct diagnoseJobReq *req);
bool_t xdr_diagnoseQueryReq(XDR *xdrs, struct diagnoseQueryReq *req, ZORHeader *hdr);
int xdrsize_diagnoseQueryReq(const struct diagnoseQueryReq *req);

extern const structinfo __structinfo_jobPendingSummaryElem[];
extern const structinfo __structinfo_jobPendingSummary[];
bool_t xdr_jobPendingSummary(XDR *xdrs, struct jobPendingSummary *sum, ZORHeader *hdr);
int xdrsize_jobPendingSummary(struct jobPendingSummary *sum);
extern const structinfo __structinfo_proxyReq[];
bool_t xdr_proxyReq(XDR *xdrs, struct proxyReq *req, ZORHeader *hdr);
int xdrsize_proxyReq(struct proxyReq *req);

extern const structinfo __structinfo_job_resize_request[];
bool_t xdr_jobResizeRequest(XDR *xdrs, struct job_resize_request *req, ZORHeader *hdr);
int xdrsize_jobResizeRequest(struct job_resize_request *req);
bool_t xdr_jobResizeRelease(XDR *xdrs, struct jobResizeRelease *req, ZORHeader *hdr);
int xdrsize_jobResizeRelease(const struct jobResizeRelease *req);
bool_t xdr_jobResizeCancel(XDR *xdrs, struct jobResizeCancel *req, ZORHeader *hdr);

bool_t xdr_jobCleanReq(XDR *xdrs, struct jobCleanReq *req, ZORHeader *hdr);
int xdrsize_jobCleanReq(const struct jobCleanReq *req);
bool_t xdr_jobCleanReply(XDR *xdrs, struct jobCleanReply *reply, ZORHeader *hdr);
int xdrsize_jobCleanReply(const struct jobCleanReply *reply);

#endif
