// Tag query, tag record and clean-up reply codecs.
#ifndef ZUK_XDRTAG_H
#define ZUK_XDRTAG_H

#include "zuk.xdrelem.h"

bool_t xdr_tagInfoReq(XDR *xdrs, struct tagInfoReq *req, ZORHeader *hdr);
int xdrsize_tagInfoReq(const struct tagInfoReq *req);
bool_t xdr_tagInfo(XDR *xdrs, struct tagInfo *tag, ZORHeader *hdr);
int xdrsize_tagInfo(const struct tagInfo *tag);
bool_t xdr_tagInfoReply(XDR *xdrs, struct tagInfoReply *reply, ZORHeader *hdr);
int xdrsize_tagInfoReply(const struct tagInfoReply *reply);
bool_t xdr_tagInfoCleanReply(XDR *xdrs, struct tagInfoCleanReply *reply, ZORHeader *hdr);
int xdrsize_tagInfoCleanReply(const struct tagInfoCleanReply *reply);

#endif
