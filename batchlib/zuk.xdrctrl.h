// Codecs of the administrative requests: control of a queue or a host or
// of a list of hosts, and the job group requests with their reply.
#ifndef ZUK_XDRCTRL_H
#define ZUK_XDRCTRL_H

#include "zuk.xdrelem.h"

#define CTRL_MESSAGE_VERSION 13
#define JGRP_OPTIONS2_VERSION 8
#define JGRP_STR4_VERSION 17
#define JGRP_LIMIT_VERSION 19
#define JGRP_NAMES_VERSION 20
#define JGRP_EXT_VERSION 34
// Header flag of a job group request: the extension block travels.
#define JGRP_HDR_EXT 0x1

extern const structinfo __structinfo__jgrpReqExt_t[];

bool_t xdr_controlReq(XDR *xdrs, struct controlReq *req, ZORHeader *hdr);
bool_t xdr_ctrlReqHostList(XDR *xdrs, struct ctrlReqHostList *req, ZORHeader *hdr);
int xdr_sizeCtrlReqHostList(const struct ctrlReqHostList *req);
bool_t xdr_hostListCtrlRep(XDR *xdrs, struct hostListCtrlRep *rep, ZORHeader *hdr);
int xdrsize_hostListCtrlRep(const struct hostListCtrlRep *rep);
bool_t xdr_jgrpReq(XDR *xdrs, struct jgrpReq *req, ZORHeader *hdr);
int xdrsize_jgrpReqExt(struct jgrpReqExt *ext);
bool_t xdrfree_complex_jgrpReqExt(struct jgrpReqExt *ext);
bool_t xdr_jgrpReply(XDR *xdrs, struct jgrpReply *reply, ZORHeader *hdr);
bool_t xdr_jgrpCtrl(XDR *xdrs, struct jgrpCtrl *ctrl, ZORHeader *hdr);

#endif
