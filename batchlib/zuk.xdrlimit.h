// Resource limit codecs: the limit query, the limit configuration table,
// the usage tables and the limit replies built from them.
#ifndef ZUK_XDRLIMIT_H
#define ZUK_XDRLIMIT_H

#include "zuk.h"
#include "lib.xdr.h"
#include "lib.xdrcomplex.h"

// Header flag bit that announces the per-limit extra information.
#define LIMIT_HDR_EXTRA_INFO 0x2
// Peers from this version send the usage table's trailing int.
#define LIMIT_USAGE_TRAILER_VERSION 24
// Peers from this version send the cluster's resource table.
#define LIMIT_INFO_RESTABLE_VERSION 15

// By XDR convention xdrs->x_op selects encoding, decoding or freeing, so a single codec per
// structure serves all three and takes the message header beside the stream. Each structure with a
// codec also has a size function, which sees only the structure. Larger structures are meant to be
// handled through their own codec, not by walking their parts by hand.
extern const structinfo _limit_ReferenceExtraInfo[];

bool_t xdr_limitConsumer(XDR *xdrs, struct limitConsumer *c, ZORHeader *hdr);
bool_t xdr_limitInfoReq(XDR *xdrs, struct limitInfoReq *req, ZORHeader *hdr);
bool_t xdr_Limit_RL_ConsRef(XDR *xdrs, struct Limit_RL_ConsRef *cell, ZORHeader *hdr);
bool_t xdr_Limit_RL_Reference(XDR *xdrs, struct Limit_RL_Reference *ref, ZORHeader *hdr);
bool_t xdr_Limit_ExtraInfo(XDR *xdrs, struct Limit_ExtraInfo *extra, ZORHeader *hdr);
bool_t xdr_Limit_RsrcInfo(XDR *xdrs, struct Limit_RsrcInfo *r, ZORHeader *hdr);
bool_t xdr_Limit_RL_ResourceSet(XDR *xdrs, struct Limit_RL_ResourceSet *set, ZORHeader *hdr);
bool_t xdr_Limit_RL_RsrcUsageItem(XDR *xdrs, struct Limit_RL_RsrcUsageItem *item, ZORHeader *hdr);
bool_t xdr_Limit_RL_RsrcUsage(XDR *xdrs, struct Limit_RL_RsrcUsage *usage, ZORHeader *hdr);
// Takes the same structure as the codec without the suffix, so the compiler does not notice when
// one is used in place of the other.
bool_t xdr_Limit_RL_RsrcUsage_YK(XDR *xdrs, struct Limit_RL_RsrcUsage *usage, ZORHeader *hdr);
bool_t xdr_Limit_RL_Info(XDR *xdrs, struct Limit_RL_Info *info, ZORHeader *hdr);
bool_t xdr_Limit_RL_Info_YK(XDR *xdrs, struct Limit_RL_Info *info, ZORHeader *hdr);
bool_t xdr_Limit_RL_Info_List(XDR *xdrs, struct Limit_RL_Info_List *list, ZORHeader *hdr);
bool_t xdr_globalLimitInfoReply(XDR *xdrs, struct globalLimitInfoReply *reply, ZORHeader *hdr);

// These take neither stream nor header, so they can be called where no XDR pass is running.
void objfree_Limit_RsrcInfo(struct Limit_RsrcInfo *r);
void objfree_Limit_RL_ResourceSet(struct Limit_RL_ResourceSet *set);

// The size functions get no ZORHeader, so they are not told the peer's version.
int xdrsize_limitConsumer(const struct limitConsumer *c);
int xdrsize_limitInfoReq(const struct limitInfoReq *req);
int xdrsize_Limit_RL_ConsRef(const struct Limit_RL_ConsRef *cell);
int xdrsize_Limit_RL_Reference(const struct Limit_RL_Reference *ref);
int xdrsize_Limit_ExtraInfo(const struct Limit_ExtraInfo *extra);
int xdrsize_Limit_RsrcInfo(const struct Limit_RsrcInfo *r);
int xdrsize_Limit_RL_ResourceSet(const struct Limit_RL_ResourceSet *set);
int xdrsize_Limit_RL_RsrcUsageItem(const struct Limit_RL_RsrcUsageItem *item);
int xdrsize_Limit_RL_RsrcUsage(const struct Limit_RL_RsrcUsage *usage);
int xdrsize_Limit_RL_Info(const struct Limit_RL_Info *info);
// The lower-case "info" differs from the structure's name, so a search for Limit_RL_Info_List
// misses the function name itself.
int xdrsize_Limit_RL_info_List(const struct Limit_RL_Info_List *list);
int xdrsize_globalLimitInfoReply(const struct globalLimitInfoReply *reply);

#endif
