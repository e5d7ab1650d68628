// Global policy daemon codecs: fair-share configuration and loads, policy
// status, control requests.
#ifndef ZUK_XDRGPOLICY_H
#define ZUK_XDRGPOLICY_H

#include "zuk.xdrelem.h"

// Declares the codecs and size routines for the policy daemon's records. A codec takes the stream,
// the record and the message header, and returns FALSE on the first field that fails. The same
// function encodes, decodes or releases, depending on the stream's x_op. Codecs of records with
// framed parts pass the header down to them; the flat ones ignore it. After a failed decode the
// caller releases the record, except for the configuration request, which cleans up after itself
// once its count has been read.
bool_t xdr_gpolicyReq(XDR *xdrs, struct gpolicyReq *req, ZORHeader *hdr);
bool_t xdr_jwdCtrlReq(XDR *xdrs, struct jwdCtrlReq *req, ZORHeader *hdr);
bool_t xdr_globalFairshareConfReq(XDR *xdrs, struct globalFairshareConfReq *req, ZORHeader *hdr);
bool_t xdr_globalFairshareConfEnt(XDR *xdrs, struct globalFairshareConfEnt *ent, ZORHeader *hdr);
bool_t xdr_globalFairshareConfReply(XDR *xdrs, struct globalFairshareConfReply *reply, ZORHeader *hdr);
bool_t xdr_globalFairshareLoadReq(XDR *xdrs, struct globalFairshareLoadReq *req, ZORHeader *hdr);
bool_t xdr_globalFairshareLoadReply(XDR *xdrs, struct globalFairshareLoadReply *reply, ZORHeader *hdr);
bool_t xdr_globalFairshareLoadEnt(XDR *xdrs, struct globalFairshareLoadEnt *ent, ZORHeader *hdr);
bool_t xdr_globalShareAcctEnt(XDR *xdrs, struct globalShareAcctEnt *acct, ZORHeader *hdr);
bool_t xdr_participantShareLoad(XDR *xdrs, struct participantShareLoad *p, ZORHeader *hdr);
// Has no release step, since a load holds only numbers.
bool_t xdr_shareLoad(XDR *xdrs, struct shareLoad *load, ZORHeader *hdr);
bool_t xdr_globalPolicyStatusReq(XDR *xdrs, struct globalPolicyStatusReq *req, ZORHeader *hdr);
bool_t xdr_globalPolicyStatusReply(XDR *xdrs, struct globalPolicyStatusReply *reply, ZORHeader *hdr);
bool_t xdr_globalPolicyStatus(XDR *xdrs, struct globalPolicyStatus *status, ZORHeader *hdr);
bool_t xdr_globalFairshareStatusEnt(XDR *xdrs, struct globalFairshareStatusEnt *ent, ZORHeader *hdr);
bool_t xdr_globalFairshareParticipantEnt(XDR *xdrs, struct globalFairshareParticipantEnt *p, ZORHeader *hdr);

// The size routines return bytes and give 0 for a NULL record. Apart from that case, results are
// multiples of 4 and include at least one spare step of rounding.
int xdrsize_globalFairshareConfReq(const struct globalFairshareConfReq *req);
int xdrsize_globalFairshareConfReply(const struct globalFairshareConfReply *reply);
int xdrsize_globalFairshareLoadReq(const struct globalFairshareLoadReq *req);
int xdrsize_globalFairshareLoadReply(const struct globalFairshareLoadReply *reply);
int xdrsize_globalFairshareLoadEnt(const struct globalFairshareLoadEnt *ent);
int xdrsize_globalShareAcctEnt(const struct globalShareAcctEnt *acct);
int xdrsize_participantShareLoad(const struct participantShareLoad *p);
int xdrsize_globalPolicyStatusReq(const struct globalPolicyStatusReq *req);
int xdrsize_globalPolicyStatus(const struct globalPolicyStatus *status);
int xdrsize_globalPolicyStatusReply(const struct globalPolicyStatusReply *reply);

#endif
