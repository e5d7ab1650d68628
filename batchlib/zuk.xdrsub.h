// Submission codecs of the batch protocol: the submission request in its
// full, short and packed forms, job modification, bulk submission and the
// master daemon's replies to submissions.
#ifndef ZUK_XDRSUB_H
#define ZUK_XDRSUB_H

#include "zuk.xdrelem.h"

// Ids of the submission's id/string set.
#define SUBREQ_ID_INFILE 1
#define SUBREQ_ID_OUTFILE 2
#define SUBREQ_ID_ERRFILE 3
#define SUBREQ_ID_CWD 4
#define SUBREQ_ID_COMMAND 10
#define SUBREQ_ID_JOBNAME 11
#define SUBREQ_ID_INFILE_SPOOL 12
#define SUBREQ_ID_COMMAND_SPOOL 13
#define SUBREQ_ID_CHKPNTDIR 22
#define SUBREQ_ID_USERGROUP 23
#define SUBREQ_ID_JOB_DESCRIPTION 24
#define SUBREQ_ID_PROJECT 1062
#define SUBREQ_ID_RLIMITS64 1086
#define SUBREQ_USERGROUP_LONG 60
#define SUBREQ_HDR_EXT_BLOCK 0x8
#define SUBMIT_REPLY_DETAIL_ID 11

bool_t xdr_submitReq(XDR *xdrs, struct submitReq *req, ZORHeader *hdr);
bool_t xdr_submitReq_short(XDR *xdrs, struct submitReq *req, ZORHeader *hdr);
bool_t xdr_packSubmitReq(XDR *xdrs, struct packSubmitReq *pack, ZORHeader *hdr);
int xdrSubReqSize(const struct submitReq *req);
// Everything a heap submission record owns, its buffers and the record too.
void freeDecodedSubmitReq_(struct submitReq *req, ZORHeader *hdr);
int xdrIdVarStrSubSize(const struct submitReq *req);

bool_t xdr_modifyReq(XDR *xdrs, struct modifyReq *req, ZORHeader *hdr);

bool_t xdr_bulkSubReq(XDR *xdrs, struct bulkSubReq *req, ZORHeader *hdr);
bool_t xdr_bulkSubReqElem(XDR *xdrs, struct bulkSubReqElem *elem, ZORHeader *hdr);
bool_t xdr_bulkSubReply(XDR *xdrs, struct bulkSubReply *reply, ZORHeader *hdr);
bool_t xdr_bulkSubReplyElem(XDR *xdrs, struct bulkSubReplyElem *elem, ZORHeader *hdr);
bool_t xdr_submitReply(XDR *xdrs, struct submitReply *reply, ZORHeader *hdr);
int xdrsize_bulkSubReq(const struct bulkSubReq *req);
int xdrsize_bulkSubReqElem(const struct bulkSubReqElem *elem);
int xdrsize_bulkSubReply(int count, const struct bulkSubReplyElem *replies);
int xdrsize_bulkSubReplyElem(const struct bulkSubReplyElem *elem);
int xdrsize_submitReply(const struct submitReply *reply);

bool_t xdr_submitKvdReply(XDR *xdrs, struct submitKvdReply *reply, ZORHeader *hdr);
int xdrsize_submitKvdReply(struct submitKvdReply reply);
bool_t xdr_packSubmitKvdReply(XDR *xdrs, struct packSubmitKvdReply *pack, ZORHeader *hdr);
int xdrsize_packSubmitKvdReply(const struct packSubmitKvdReply *pack);

#endif
