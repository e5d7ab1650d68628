// The information request: option bits, the counted names and up to two
// names more that the options announce, then a resource requirement that
// peers older than version 4 do not send.
#include "zuk.xdrinfo.h"

#include <stdlib.h>
#include <string.h>

#include "zuk.xdrelem.h"
#include "lib.xdr.h"

namespace {

// Names on the wire: the counted ones and the extras the options add; a
// count from outside may be anything, so the sum is taken wide.
int64_t namesOnWire(const struct infoReq *req)
{
    return (int64_t)req->numNames + ((req->options & INFOREQ_EXTRA_NAME1) ? 1 : 0) +
           ((req->options & INFOREQ_EXTRA_NAME2) ? 1 : 0);
}

bool_t groupReplyElem(XDR *xdrs, void *reply, ZORHeader *hdr)
{
    return xdr_groupInfoReply(xdrs, (struct groupInfoReply *)reply, hdr);
}

}  // namespace

bool_t xdr_infoReq(XDR *xdrs, struct infoReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE) {
        req->names = NULL;
        req->resReq = NULL;
    }
    if (xdrs->x_op != XDR_FREE && (!xdr_int(xdrs, &req->options) || !xdr_int(xdrs, &req->numNames)))
        return FALSE;
    int64_t total = namesOnWire(req);
    if (xdrs->x_op == XDR_DECODE) {
        // Every name takes at least one word: a count beyond the bytes left
        // cannot be right.
        if (req->numNames < 0 || (u_int)req->numNames > xdrBytesLeft_(xdrs) / 4) {
            req->numNames = 0;
            return FALSE;
        }
        req->names = (char **)calloc((size_t)req->numNames + 2, sizeof(char *));
        if (req->names == NULL) {
            req->numNames = 0;
            return FALSE;
        }
    }
    for (int64_t i = 0; req->names != NULL && i < total; i++)
        if (!xdr_var_string(xdrs, &req->names[i]))
            return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        // The "" an old peer's request got is released as well.
        free(req->names);
        req->names = NULL;
        return xdr_var_string(xdrs, &req->resReq);
    }
    if (xdrs->x_op == XDR_ENCODE || hdr->version >= INFOREQ_RESREQ_VERSION)
        return xdr_var_string(xdrs, &req->resReq);
    if (xdrs->x_op == XDR_DECODE)
        return (req->resReq = strdup("")) != NULL;
    return TRUE;
}

int xdrsize_infoReq(const struct infoReq *req)
{
    if (req == NULL)
        return 0;
    int size = 24 + xdrTextEstimate_(req->resReq);
    for (int i = 0; req->names != NULL && i < req->numNames; i++)
        size += xdrTextEstimate_(req->names[i]);
    return size;
}

struct infoReq *freeInfoReq(struct infoReq *req)
{
    if (req == NULL)
        return NULL;
    int64_t total = namesOnWire(req);
    for (int64_t i = 0; req->names != NULL && i < total; i++)
        free(req->names[i]);
    free(req->names);
    req->names = NULL;
    req->numNames = 0;
    free(req->resReq);
    req->resReq = NULL;
    return req;
}

bool_t xdr_cuInfoReply(XDR *xdrs, struct cuInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(reply->cuText);
        reply->cuText = NULL;
        return reply->groupInfo == NULL || xdr_arrayElement(xdrs, reply->groupInfo, hdr, groupReplyElem);
    }
    if (xdrs->x_op == XDR_DECODE && reply->groupInfo == NULL) {
        reply->groupInfo = (struct groupInfoReply *)calloc(1, sizeof(struct groupInfoReply));
        if (reply->groupInfo == NULL)
            return FALSE;
    }
    if (hdr->version < CU_REPLY_VERSION) {
        if (reply->groupInfo != NULL)
            reply->groupInfo->numGroups = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE && reply->groupInfo == NULL)
        return FALSE;
    return xdr_var_string2(xdrs, &reply->cuText) && xdr_arrayElement(xdrs, reply->groupInfo, hdr, groupReplyElem);
}

int xdrsize_cuInfoReply(const struct cuInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    int size = 8 + xdrTextEstimate_(reply->cuText) + 4;
    if (reply->groupInfo != NULL)
        size += sizeofGroupInfoReply(reply->groupInfo);
    return (size & ~3) + 4;
}

void setKvdClientHdrVersion(int version)
{
    kvdClientHdrVersion = version;
}
