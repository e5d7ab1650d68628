// Codecs of the batch information requests.
#ifndef ZUK_XDRINFO_H
#define ZUK_XDRINFO_H

#include "lib.xdr.h"
#include "zuk.h"

#define INFOREQ_RESREQ_VERSION 4    // older peers send no resource requirement

bool_t xdr_infoReq(XDR *xdrs, struct infoReq *req, ZORHeader *hdr);
int xdrsize_infoReq(const struct infoReq *req);

#define CU_REPLY_VERSION 22         // older peers send no compute units

bool_t xdr_cuInfoReply(XDR *xdrs, struct cuInfoReply *reply, ZORHeader *hdr);
int xdrsize_cuInfoReply(const struct cuInfoReply *reply);
// Records the master daemon's header version for the submission codecs.
void setKvdClientHdrVersion(int version);

#endif
