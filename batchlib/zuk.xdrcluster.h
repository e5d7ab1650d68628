// Codecs of the cluster and multi-cluster information messages.
#ifndef ZUK_XDRCLUSTER_H
#define ZUK_XDRCLUSTER_H

#include "lib.xdr.h"
#include "zuk.h"

// These numbers are thresholds for the version in the ZORHeader that the codecs receive, so
// changing one changes which fields two peers expect from each other.
#define CLUSTER_APPS_VERSION 17      // cluster entries carry application entries
#define CLUSTER_APP_KVS_VERSION 27   // application entries carry key/value pairs
#define CLUSTER_LEASE_VERSION 11     // the combined reply carries the lease part
#define SHARED_RES_HOST_LEN 256

// The codecs share one shape: stream, record, header. The stream's x_op tells a codec whether to
// encode, decode or free, so a caller uses the same function in all three modes.
bool_t xdr_cInfoReq(XDR *xdrs, struct cInfoReq *req, ZORHeader *hdr);
bool_t xdr_queuePairEnt(XDR *xdrs, struct queuePairEnt *q, ZORHeader *hdr);
bool_t xdr_rmbCluAppEnt(XDR *xdrs, struct rmbCluAppEnt *app, ZORHeader *hdr);
bool_t xdr_rmbCluInfoEnt(XDR *xdrs, struct rmbCluInfoEnt *clu, ZORHeader *hdr);
bool_t xdr_rmbInfoReply(XDR *xdrs, struct rmbInfoReply *reply, ZORHeader *hdr);
bool_t xdr_consumerCluEnt(XDR *xdrs, struct consumerCluEnt *c, ZORHeader *hdr);
bool_t xdr_providerCluEnt(XDR *xdrs, struct providerCluEnt *p, ZORHeader *hdr);
bool_t xdr_leaseInfoReply(XDR *xdrs, struct leaseInfoReply *lease, ZORHeader *hdr);
bool_t xdr_cInfoReply(XDR *xdrs, struct cInfoReply *reply, ZORHeader *hdr);
bool_t xdr_zukShareResourceInfoReply(XDR *xdrs, struct zukShareResourceInfoReply *reply, ZORHeader *hdr);
bool_t xdr_zukSharedResourceInfo(XDR *xdrs, struct zukSharedResourceInfo *res, ZORHeader *hdr);
bool_t xdr_zukShareResourceInstance(XDR *xdrs, struct zukShareResourceInstance *inst, ZORHeader *hdr);

// The size functions take neither a stream nor a header, so a result cannot follow the version in
// a message header; it has to come from the record.
int xdrSize_cInfoReply(const struct cInfoReply *reply);
int xdrSize_rmb_cInfo(const struct rmbInfoReply *reply);
int xdrsize_rmbCluAppEnt(const struct rmbCluAppEnt *app);
int xdrSize_lease_cInfo(const struct leaseInfoReply *lease);
int xdrsize_cInfoReq_(const struct cInfoReq *req);

#endif
