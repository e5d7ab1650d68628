// Host attribute requests: the client-side checks that clean a request's
// host and attribute lists before it is sent, and the record codecs.
#ifndef ZUK_ATTR_H
#define ZUK_ATTR_H

#include "zuk.h"
#include "lib.xdr.h"
#include "lib.xdrcomplex.h"

// What an attribute name may hold besides its leading letter.
#define ATTR_NAME_CHARS "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789=-_."

extern const structinfo _attrInfoReq[];
extern const structinfo _attrErrReply[];
extern const structinfo _attrInfoReply[];

typedef int (*attrElemCheck)(char *elem, char *errBuf);

int validateAttrInfoReq(struct attrInfoReq *req, char *msg);
int checkAttrActionOptions(struct attrInfoReq *req, char *errBuf);
int validateHostsField(struct attrInfoReq *req, char *errBuf);
int validateAttrsField(struct attrInfoReq *req, char *errBuf);
int validateDescField(char *desc, char *errBuf);
int validateAndRefineList(char ***list, int *count, char *errBuf, attrElemCheck check, int allAllowed);
int checkHostName(char *name, char *errBuf);
int checkAttrName(char *name, char *errBuf);
void setAttrRetMsg(int action, const struct attrErrReply *detail, char *msg);
int isAttrErrInfoNo(void);
void dumpAttrInfoReq(const struct attrInfoReq *req);
int isAttrKeyword_(const char *name);

bool_t xdr_attrInfoReq(XDR *xdrs, struct attrInfoReq *req, ZORHeader *hdr);
bool_t xdr_attrInfoReply(XDR *xdrs, struct attrInfoReply *reply, ZORHeader *hdr);
bool_t xdr_attrErrReply(XDR *xdrs, struct attrErrReply *reply, ZORHeader *hdr);
int xdrsize_attrInfoReq(struct attrInfoReq *req);
int xdrsize_attrInfoReply(struct attrInfoReply *reply);
int xdrsize_attrErrReply(struct attrErrReply *reply);

#endif
