// Codecs of the signal requests: one job, a list of jobs, index ranges of a
// job array. Key/value pairs travel only when the sender flags the header.
#ifndef ZUK_XDRSIGNAL_H
#define ZUK_XDRSIGNAL_H

#include "zuk.xdrelem.h"

// Header flag: the request carries its key/value pairs.
#define SIGNAL_HDR_KVS 0x1
#define SIGNAL_KVS_VERSION 34
#define SIGNAL_OPTIONS_VERSION 24
#define SIGNAL_INDEX_VERSION 8

bool_t xdr_signalReq(XDR *xdrs, struct signalReq *req, ZORHeader *hdr);
bool_t xdr_signalBulkJobs(XDR *xdrs, struct signalBulkJobs *req, ZORHeader *hdr);
bool_t xdr_signalJobArrayReq(XDR *xdrs, struct signalJobArrayReq *req, ZORHeader *hdr);
int xdrsize_signalJobReq(const struct signalReq *req);
int xdrsize_signalBulkJobs(const struct signalBulkJobs *req);
int xdrsize_signalJobArrayReq(const struct signalJobArrayReq *req);

#endif
