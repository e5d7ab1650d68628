// Codecs of the load-information daemon's message bodies: load, placement
// and host records, cluster, configuration and administration requests,
// typed attribute values, topology trees, key/value lists and GPU data.
#ifndef LIB_XDRVORN_H
#define LIB_XDRVORN_H

#include "zo.h"

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "lib.vorn.h"
#include "lib.xdr.h"

// Peer versions from which optional parts travel.
#define VORN_VER_FLAGS          5
#define VORN_VER_TYPE_MODEL_6   6
#define VORN_VER_FULL_MEM       7
#define VORN_VER_MODEL_ARCHS    8
#define VORN_VER_LOCK_USER      9
#define VORN_VER_LOAD_OPTS      13
#define VORN_VER_DRES_MAPS      14
#define VORN_VER_CLASS_CORES    15
#define VORN_VER_HOST_ADDR      16
#define VORN_VER_CPU_LAYOUT     18
#define VORN_VER_DRES_IN_HOST   24
#define VORN_VER_TOPOLOGY       26
#define VORN_VER_LONG_STRINGS   34

#define VORN_RESREQ_ID 33               // id of a long requirement in the string set
#define XTREE_MAX_DEPTH 64

extern int sharedResConfigured_;

// Attribute value types: name, assign, free, byte size, size and codec.
struct xtypeinfo {
    const char *name;
    int (*assign)(xdata *value, int type, ...);
    int (*release)(xdata *value);
    int size;
    int (*sizeOf)(xdata *value);
    bool_t (*code)(XDR *xdrs, xdata *value);
};
extern const struct xtypeinfo xtypeinfo[XDATA_NTYPES];

int default_assign(xdata *value, int type, ...);
int default_free(xdata *value);
bool_t default_xdr(XDR *xdrs, xdata *value);
bool_t xdr_LONG64(XDR *xdrs, int64_t *value);
int xdata_xdrsize_string(xdata *value);
bool_t xdata_xdr_string(XDR *xdrs, xdata *value);
bool_t xattr_xdr(XDR *xdrs, xattr *attr);
int xattr_xdrsize(xattr *attr);
bool_t xtree_xdr(XDR *xdrs, xnode *node);
bool_t xtree_encode(XDR *xdrs, xnode *node);
bool_t xtree_decode(XDR *xdrs, xnode *node);
int xtree_xdrsize(xnode *node);

bool_t xdr_keyVal(XDR *xdrs, struct keyVal *pair, ZORHeader *hdr);
bool_t xdr_kvs(XDR *xdrs, int *numkvs, struct keyVal **kvs, ZORHeader *hdr);
// Releases both texts of count pairs, then the array.
void freeKeyVals_(struct keyVal *pairs, int count);
int xdrsize_keyValue(const struct keyValue *pair);
int xdrsize_kvs(const struct keyValue *pairs, int count);
bool_t xdr_hostGpuInfoReply(XDR *xdrs, struct hostGpuInfoReply *reply, ZORHeader *hdr);
bool_t xdr_hostGpuInfo(XDR *xdrs, struct hostGpuInfo *host, ZORHeader *hdr);
bool_t xdr_gpuAttr(XDR *xdrs, struct gpuAttr *attr, ZORHeader *hdr);
bool_t xdr_nvlinkMask_int(XDR *xdrs, int *mask, ZORHeader *hdr);
bool_t xdr_gpuLoad(XDR *xdrs, struct gpuLoad *load, ZORHeader *hdr);
bool_t xdr_cpuBindInfoList(XDR *xdrs, struct cpuBindInfoList *list, ZORHeader *hdr);
bool_t xdr_cpuBindInfo(XDR *xdrs, struct cpuBindInfo *bind, ZORHeader *hdr);

bool_t xdr_decisionReq(XDR *xdrs, struct decisionReq *req, ZORHeader *hdr);
int xdrsize_decisionReq(const struct decisionReq *req);
// The decision request in the shape of the load server's request codecs.
bool_t xdrDecisionRecord_(XDR *xdrs, void *record, ZORHeader *hdr);
int sizeDecisionRecord_(void *record);
// Releases the preferred hosts and the resource requirement of a request.
void freeDecisionPrefs_(struct decisionReq *req);
bool_t xdr_placeInfo(XDR *xdrs, struct placeInfo *info, ZORHeader *hdr);
bool_t xdr_placeReply(XDR *xdrs, struct placeReply *reply, ZORHeader *hdr);
bool_t xdr_jobXfer(XDR *xdrs, struct jobXfer *xfer, ZORHeader *hdr);
int xdrsize_jobXfer(const struct jobXfer *xfer);
bool_t xdr_loadReply(XDR *xdrs, struct loadReply *reply, ZORHeader *hdr);
bool_t xdr_hostLoad(XDR *xdrs, struct hostLoad *load, ZORHeader *hdr, int *nIndex);
bool_t xdr_hostInfoReply(XDR *xdrs, struct hostInfoReply *reply, ZORHeader *hdr);
bool_t xdr_shortZoInfo(XDR *xdrs, struct shortZoInfo *info, ZORHeader *hdr);
bool_t xdr_shortHInfoEx(XDR *xdrs, struct shortHInfo *host, ZORHeader *hdr, int *nIndex);
bool_t xdr_shortHInfo(XDR *xdrs, struct shortHInfo *host, ZORHeader *hdr, int *nIndex);
void freeEachHostTop(int count, struct shortHInfo *hosts);
bool_t xdr_resItem(XDR *xdrs, struct resItem *item, ZORHeader *hdr);
bool_t xdr_vornHostAnnReq(XDR *xdrs, struct vornHostAnnReq *req, ZORHeader *hdr);
int xdrsize_vornHostAnnReq(const struct vornHostAnnReq *req);
int xdrsize_encodeHost_4HINFO(const char *text1, const char *text2, int a, int b);
int xdrsize_encodeHost_4LINFO(int n);

bool_t xdr_zoInfo(XDR *xdrs, struct zoInfo *info, ZORHeader *hdr);
bool_t xdr_masterInfo(XDR *xdrs, struct masterInfo *info, ZORHeader *hdr);
bool_t xdr_clusterInfoReq(XDR *xdrs, struct clusterInfoReq *req, ZORHeader *hdr);
bool_t xdr_clusterList(XDR *xdrs, struct clusterList *list, ZORHeader *hdr);
bool_t xdr_clusterInfoReply(XDR *xdrs, struct clusterInfoReply *reply, ZORHeader *hdr);
bool_t xdr_shortCInfo(XDR *xdrs, struct shortCInfo *info, ZORHeader *hdr);
bool_t xdr_cInfo(XDR *xdrs, struct cInfo *info, ZORHeader *hdr);
void freeUpMemp(struct shortCInfo *block, int count);
bool_t xdr_resourceInfoReq(XDR *xdrs, struct resourceInfoReq *req, ZORHeader *hdr);
bool_t xdr_resourceInfoReply(XDR *xdrs, struct resourceInfoReply *reply, ZORHeader *hdr);
bool_t xdr_zoResourceInfo(XDR *xdrs, struct zoResourceInfo *info, ZORHeader *hdr);
bool_t xdr_zoResourceInstance(XDR *xdrs, struct zoResourceInstance *inst, ZORHeader *hdr);
bool_t xdr_zorUpdConf(XDR *xdrs, struct zorUpdConf *req, ZORHeader *hdr);
bool_t xdr_zorUpdAdmins(XDR *xdrs, struct zorUpdAdmins *req, ZORHeader *hdr);
bool_t xdr_zorAddHost(XDR *xdrs, struct zorAddHost *req, ZORHeader *hdr);
bool_t xdr_zorRemoveHost(XDR *xdrs, struct zorRemoveHost *req, ZORHeader *hdr);
bool_t xdr_vornLock(XDR *xdrs, struct vornLock *lock, ZORHeader *hdr);
bool_t xdr_userPasswd(XDR *xdrs, struct userPasswd *pw, ZORHeader *hdr);
bool_t xdr_userPasswdWithAuth(XDR *xdrs, struct userPasswdWithAuth *pw, ZORHeader *hdr);
bool_t xdr_voqActivate(XDR *xdrs, struct voqActivate *req, ZORHeader *hdr);
bool_t xdr_voqVarskEnv(XDR *xdrs, struct voqVarskEnv *req, ZORHeader *hdr);
bool_t xdr_zorLiveConf(XDR *xdrs, struct zorLiveConf *req, ZORHeader *hdr);
// A live-configuration request behind an authentication block of the local
// host; the block a decode read is the receiver's through
// zorLiveConfPeerAuth_ until the next decode or the free direction.
bool_t xdr_zorLiveConf_auth(XDR *xdrs, struct zorLiveConf *req, ZORHeader *hdr);
zorAuth *zorLiveConfPeerAuth_(void);
bool_t xdr_liveHostReplay(XDR *xdrs, struct liveHostReplay *reply, ZORHeader *hdr);

#endif
