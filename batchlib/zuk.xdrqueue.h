// Codecs of the batch queue reply.
#ifndef ZUK_XDRQUEUE_H
#define ZUK_XDRQUEUE_H

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

#define QUEUE_POST80_NUM_KEYS 22
#define QUEUE_POST80_VERSION 24

extern const structinfo __structinfo_queueKVP[];

bool_t xdr_queueInfoReply(XDR *xdrs, struct queueInfoReply *reply, ZORHeader *hdr);
bool_t xdr_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *queue, ZORHeader *hdr, int *nIdx);
bool_t xdr_shareAcctInfoEnt(XDR *xdrs, struct shareAcctInfoEnt *sa, ZORHeader *hdr);
bool_t xdr_postZOR80_queueInfoEnt(XDR *xdrs, struct queueInfoEnt *queue, ZORHeader *hdr);
bool_t xdr_queueKVP(XDR *xdrs, struct keyValList *kvp, ZORHeader *hdr);
// The count comes in by value and values is a plain pointer, so a decode cannot hand back a new
// count or a new array. The caller has to settle both before the call.
bool_t xdr_long_array(XDR *xdrs, ZORHeader *hdr, int n, int64_t *values);

#endif
