// Codecs of the small requests that act on one job: switch to another
// queue (one job or array elements), move within the queue, migrate,
// peek at the output and set an attribute.
#ifndef ZUK_XDRJOBOP_H
#define ZUK_XDRJOBOP_H

#include "zuk.xdrelem.h"

// Peers before this version send no array index and no peek location.
#define JOBOP_INDEX_VERSION 8
// Migration: the list of long host names, the action, the action text.
#define MIGREQ_LONG_HOSTS_VERSION 22
#define MIGREQ_ACTION_VERSION 26
#define MIGREQ_ACTION_STR_VERSION 29
// A host name of this many characters or more travels in the long list.
#define MIGREQ_LONG_NAME 255
#define JOBPEEK_OUTFILE_LEN 256
#define JOBPEEK_OUTFILE_BUF 1024
#define MIGREQ_SHORT_NAME_BUF 256

bool_t xdr_jobPeekReq(XDR *xdrs, struct jobPeekReq *req, ZORHeader *hdr);
bool_t xdr_jobPeekReply(XDR *xdrs, struct jobPeekReply *reply, ZORHeader *hdr);
bool_t xdr_jobSwitchReq(XDR *xdrs, struct jobSwitchReq *req, ZORHeader *hdr);
bool_t xdr_jobArraySwitchReq(XDR *xdrs, struct jobArraySwitchReq *req, ZORHeader *hdr);
bool_t xdr_jobMoveReq(XDR *xdrs, struct jobMoveReq *req, ZORHeader *hdr);
bool_t xdr_migReq(XDR *xdrs, struct migReq *req, ZORHeader *hdr);
bool_t xdr_jobAttrReq(XDR *xdrs, struct jobAttrReq *req, ZORHeader *hdr);
int xdrsize_jobSwitchReq(const struct jobSwitchReq *req);
int xdrsize_jobArraySwitchReq(const struct jobArraySwitchReq *req);

#endif
