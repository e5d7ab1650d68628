// Host-group control request and reply codecs.
#ifndef ZUK_XDRHGCTRL_H
#define ZUK_XDRHGCTRL_H

#include "zuk.xdrelem.h"

bool_t xdr_hgCtrlReq(XDR *xdrs, struct hgCtrlReq *req, ZORHeader *hdr);
bool_t xdr_hgCtrlReply(XDR *xdrs, struct hgCtrlReply *reply, ZORHeader *hdr);

#endif
