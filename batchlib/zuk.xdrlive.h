// Live-reconfiguration request and simulation status codecs.
#ifndef ZUK_XDRLIVE_H
#define ZUK_XDRLIVE_H

#include "zuk.h"
#include "lib.xdr.h"

// A codec encodes, decodes or frees its structure as xdrs->x_op directs, and the size functions
// give a sender an upper bound for a request or pack before encoding.
bool_t xdr_liveConfRequest(XDR *xdrs, struct liveConfRequest *req, ZORHeader *hdr);
int xdrsize_liveConfRequest(const struct liveConfRequest *req);
bool_t xdr_liveConfPackRequest(XDR *xdrs, struct liveConfPackRequest *pack, ZORHeader *hdr);
int xdrsize_liveConfPackRequest(const struct liveConfPackRequest *pack);
bool_t xdr_var_string4hdr(XDR *xdrs, char **str, ZORHeader *hdr);
bool_t xdr_simStatusReply(XDR *xdrs, struct simStatusReply *reply, ZORHeader *hdr);

#endif
