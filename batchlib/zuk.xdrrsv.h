// Advance reservation messages: add, modify and remove requests, the
// information and policy replies, the commands run around a reservation,
// and the planner's records with their size estimates.
#ifndef ZUK_XDRRSV_H
#define ZUK_XDRRSV_H

#include <stdint.h>

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"
#include "zuk.h"
#include "zuk.rsv.h"

#define RSV_JOBS_VERSION 15
#define RSV_USED_VERSION 20
#define RSV_UNIT_VERSION 30
#define RSV_EXT_VERSION 34
#define RSV_EXT_FLAG 0x1
#define RSV_RM_EXT_FLAG 0x2

bool_t xdr_rsvExecCmd(XDR *xdrs, struct rsvExecCmd **cmd, ZORHeader *hdr);
bool_t xdr_addRsvRequest(XDR *xdrs, struct addRsvRequest *req, ZORHeader *hdr);
bool_t xdr_modRsvRequestOnly(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr);
bool_t xdr_modRsvRequest(XDR *xdrs, struct modRsvRequest *req, ZORHeader *hdr);
bool_t xdr_rmRsvRequest(XDR *xdrs, struct rmRsvRequest *req, ZORHeader *hdr);
bool_t xdr_hostRsvInfoEnt(XDR *xdrs, struct hostRsvInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvInfoEnt(XDR *xdrs, struct rsvInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvInfoReply(XDR *xdrs, struct rsvInfoReply *reply, ZORHeader *hdr);
bool_t xdr_rsvPolicyInfoEnt(XDR *xdrs, struct rsvPolicyInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_rsvPolicyReply(XDR *xdrs, struct rsvPolicyReply *reply, ZORHeader *hdr);
bool_t xdr_ResAlloc(XDR *xdrs, struct ResAlloc *ra, ZORHeader *hdr);
bool_t xdr_tmDay(XDR *xdrs, struct tmDay *day, ZORHeader *hdr);

int xdrsize_rsvExecCmd(const struct rsvExecCmd *cmd);
int xdrsize_addRsvRequest(const struct addRsvRequest *req);
int xdrsize_modRsvRequest(const struct modRsvRequest *req);
int xdrsize_rmRsvRequest(struct rmRsvRequest *req);
int xdrsize_hostRsvInfoEnt(const struct hostRsvInfoEnt *ent);
int xdrsize_rsvInfoEnt(const struct rsvInfoEnt *ent);
int xdrsize_rsvInfoReply(const struct rsvInfoReply *reply);
int xdrsize_rsvPolicyInfoEnt(const struct rsvPolicyInfoEnt *ent);
int xdrsize_rsvPolicyReply(const struct rsvPolicyReply *reply);
int xdrsize_ResAlloc(const struct ResAlloc *ra);
int xdrsize_RsvEnt(const struct RsvEnt *ent);
int xdrsize_RsvEnt_Vector(const struct RsvEnt *ents, int count);


#endif
