// Performance monitor and slot information codecs.
#ifndef ZUK_XDRPERF_H
#define ZUK_XDRPERF_H

#include "zuk.xdrelem.h"

// Hosts' slot entries carry a further int from this version on.
#define HOST_SR_INT9_VERSION 24

// Declares a pair of functions for each performance-monitor and slot record: a codec that runs in
// the direction set by the stream's x_op, and a size function for the same record.
extern const structinfo __structinfo_perfmonMetricsEnt[];
extern const structinfo __structinfo_perfmonInfo[];

bool_t xdr_perfmonMetricsEnt(XDR *xdrs, struct perfmonMetricsEnt *ent, ZORHeader *hdr);
// The size functions take no header, so a caller cannot tell them the peer's version as it can the
// codecs.
int xdrsize_perfmonMetricsEnt(const struct perfmonMetricsEnt *ent);
bool_t xdr_perfmonInfo(XDR *xdrs, struct perfmonInfo *info, ZORHeader *hdr);
int xdrsize_perfmonInfo(const struct perfmonInfo *info);
bool_t xdr_slotInfoReq(XDR *xdrs, struct slotInfoReq *req, ZORHeader *hdr);
int xdrsize_slotInfoReq(const struct slotInfoReq *req);
bool_t xdr_SRInfoEnt(XDR *xdrs, struct SRInfoEnt *ent, ZORHeader *hdr);
int xdrsize_SRInfoEnt(const struct SRInfoEnt *ent);
bool_t xdr_hostSRInfoEnt(XDR *xdrs, struct hostSRInfoEnt *ent, ZORHeader *hdr);
int xdrsize_hostSRInfoEnt(const struct hostSRInfoEnt *ent);
bool_t xdr_slotInfoRep(XDR *xdrs, struct slotInfoRep *rep, ZORHeader *hdr);
int xdrsize_slotInfoRep(const struct slotInfoRep *rep);

#endif
