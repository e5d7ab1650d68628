// Small messages coded by the descriptor engine: container images, the
// resource connector's provider status, packed job diagnosis requests and
// host-closure lock ids.
#ifndef ZUK_XDRDESC_H
#define ZUK_XDRDESC_H

#include "zuk.xdrelem.h"

// These declarations also give the tables external linkage, which a const array in C++ would
// otherwise lack. They show no length, so code that walks a table depends on its closing
// STRUCTINFO_END row. The nested tables of the provider status are static in the source file and
// therefore absent here.
extern const structinfo __structinfo_container_info_req[];
extern const structinfo __structinfo_hostCnrInfo[];
extern const structinfo __structinfo_imageInfo[];
extern const structinfo __structinfo_container_info_set[];
extern const structinfo __structinfo_rcProviderStatusReq[];
extern const structinfo __structinfo_rcProviderStatusRep[];
extern const structinfo __structinfo_packJobDiagnoseReq[];
extern const structinfo __structinfo_hclosureLockIDsReq[];
extern const structinfo __structinfo_hclosureLockIDsReply[];

// The header argument keeps the signature in line with the hand-written codecs; these functions do
// not look at it.
bool_t xdr_container_info_req(XDR *xdrs, struct container_info_req *req, ZORHeader *hdr);
// The size functions walk the same table as the codec above them, so the record must be as
// complete as for encoding: counts have to match their arrays.
int xdrsize_conainter_info_req(struct container_info_req *req);
bool_t xdr_host_container_info(XDR *xdrs, struct hostCnrInfo *info, ZORHeader *hdr);
int xdrsize_host_conainter_info(struct hostCnrInfo *info);
bool_t xdr_image_info(XDR *xdrs, struct imageInfo *info, ZORHeader *hdr);
int xdrsize_image_info(struct imageInfo *info);
bool_t xdr_container_info_set(XDR *xdrs, struct container_info_set *set, ZORHeader *hdr);
int xdrsize_container_info_set(struct container_info_set *set);
bool_t xdr_rcProviderStatusReq(XDR *xdrs, struct rcProviderStatusReq *req, ZORHeader *hdr);
int xdrsize_rcProviderStatusReq(struct rcProviderStatusReq *req);
bool_t xdr_rcProviderStatusRep(XDR *xdrs, struct rcProviderStatusRep *rep, ZORHeader *hdr);
int xdrsize_rcProviderStatusRep(struct rcProviderStatusRep *rep);
bool_t xdr_packJobDiagnoseReq(XDR *xdrs, struct packJobDiagnoseReq *req, ZORHeader *hdr);
int xdrsize_packJobDiagnoseReq(struct packJobDiagnoseReq *req);
bool_t xdr_hclosureLockIDsReq(XDR *xdrs, struct hclosureLockIDsReq *req, ZORHeader *hdr);
int xdrsize_hclosureLockIDsReq(struct hclosureLockIDsReq *req);
bool_t xdr_hclosureLockIDsReply(XDR *xdrs, struct hclosureLockIDsReply *reply, ZORHeader *hdr);
int xdrsize_hclosureLockIDsReply(struct hclosureLockIDsReply *reply);

#endif
