// Codecs of the messages addressed to a job: the short job message, the
// usage pack that the batch daemons pass on, and the external message
// request and reply.
#ifndef ZUK_XDRJOBMSG_H
#define ZUK_XDRJOBMSG_H

#include "zuk.xdrelem.h"

// Peers before this version send no array index.
#define JOBMSG_INDEX_VERSION 8
// External messages name their poster from here on.
#define EXTMSG_USERNAME_VERSION 9
#define RUSAGEPACK_HOSTS_VERSION 24
#define RUSAGEPACK_EXTENSION_VERSION 30
#define RUSAGEPACK_KVP_VERSION 34
// Header flag of an external-message reply: extStatus travels.
#define EXTMSG_HDR_EXTSTATUS 0x1
#define MAXJOBRUSAGE_MEM_KEY "MAXJOBRUSAGE_MEM_KEY"
#define MAXJOBRUSAGE_SWAP_KEY "MAXJOBRUSAGE_SWAP_KEY"

bool_t xdr_zukMsg(XDR *xdrs, struct zukMsg *msg, ZORHeader *hdr);
int xdrsize_zukMsg(const struct zukMsg *msg);
bool_t xdr_jRusagePack(XDR *xdrs, struct jRusagePack *pack, ZORHeader *hdr);
bool_t xdr_jobExternalMsgReq(XDR *xdrs, struct jobExternalMsgReq *req, ZORHeader *hdr);
int xdrsize_jobExternalMsgReq(const struct jobExternalMsgReq *req);
bool_t xdr_jobExternalMsgReply(XDR *xdrs, struct jobExternalMsgReply *reply, ZORHeader *hdr);
int xdrsize_jobExternalMsgReply(const struct jobExternalMsgReply *reply);
int xdrsize_longId(int64_t jobId);

#endif
