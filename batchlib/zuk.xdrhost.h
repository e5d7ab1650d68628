// Codecs of the batch host reply.
#ifndef ZUK_XDRHOST_H
#define ZUK_XDRHOST_H

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"

#define HOST_LOAD_VERSION 4        // real and effective load, count5
#define HOST_REPLYFLAGS_VERSION 5
#define HOST_FLOATS_VERSION 11
#define HOST_TEXT2_VERSION 13
#define HOST_NETWORK_VERSION 27    // networks, hostText3, topology
#define HOST_INTS_VERSION 28
#define HOST_COUNTEXT_VERSION 30
// Single bits, so both can stand in one word: 0x4 | 0x10 gives 0x14, and each is still tested
// alone with &.
#define HOST_V34_GPU_FLAG 0x4
#define HOST_V34_EXT_FLAG 0x10
#define HOST_REPLY_SHARED_RES 0x1

extern int zukSharedResConfigured_;
// Declared with open bounds, so sizeof does not work on these tables here; a walk over one must
// find its end from the entries themselves.
extern const structinfo __structinfo_hostAttrInfo[];
extern const structinfo __structinfo_hostInfoExtEnt[];

// Takes nIdx by pointer, so one count of load indexes can be passed on from host to host.
bool_t xdr_hostInfoEnt(XDR *xdrs, struct hostInfoEnt *host, ZORHeader *hdr, int *nIdx);
bool_t xdr_networkInfoEnt(XDR *xdrs, struct networkInfoEnt *net, ZORHeader *hdr);
bool_t xdr_hostInfoEnt_gpuData(XDR *xdrs, struct hostInfoEnt *host, ZORHeader *hdr);
bool_t xdr_hostDataReply(XDR *xdrs, struct hostDataReply *reply, ZORHeader *hdr);
bool_t xdr_hostAndHostGrpDataReply(XDR *xdrs, struct hostAndHostGrpDataReply *reply, ZORHeader *hdr);
int xdrsize_networkInfoEnt(const struct networkInfoEnt *net);
int xdrsize_hostInfoExtEnt(struct hostInfoExtEnt *ext);
bool_t xdrfree_hostInfoExtEnt(struct hostInfoExtEnt *ext);

#endif
