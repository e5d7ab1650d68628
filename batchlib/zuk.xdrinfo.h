// Codecs of the batch information requests.
#ifndef ZUK_XDRINFO_H
#define ZUK_XDRINFO_H

#include "lib.xdr.h"
#include "zuk.h"

#define INFOREQ_RESREQ_VERSION 4    // older peers send no resource requirement

bool_t xdr_infoReq(XDR *xdrs, struct infoReq *req, ZORHeader *hdr);
int xdrsize_infoReq(const struct infoReq *req);

#endif
