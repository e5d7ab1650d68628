// Codecs of the live-reconfiguration request and of a pack of them, of the
// daemon's reply text to it and of the simulation status reply. The
// request's strings always travel (NULL as the empty string); its estimate
// bounds the encoded size. A pack that fails to decode keeps nothing.
#include "zuk.xdrlive.h"

#include "zuk.xdrelem.h"

#include <stdlib.h>

bool_t xdr_liveConfRequest(XDR *xdrs, struct liveConfRequest *req, ZORHeader *hdr)
{
    (void)hdr;
    return xdr_enum(xdrs, &req->actions) && xdr_enum(xdrs, &req->object_type) &&
           xdr_VAR_stringA(xdrs, &req->identity) && xdr_VAR_stringA(xdrs, &req->key_value) &&
           xdr_VAR_stringA(xdrs, &req->comments) && xdr_int(xdrs, &req->seq);
}

int xdrsize_liveConfRequest(const struct liveConfRequest *req)
{
    return xdrsize_str_(req->identity) + xdrsize_str_(req->key_value) +
           xdrsize_str_(req->comments) + 12;
}

static void releaseLiveConfRequests(struct liveConfPackRequest *pack, int count, ZORHeader *hdr)
{
    for (int i = count - 1; pack->requests != NULL && i >= 0; i--)
        xdr_zorfree(elemOf_<struct liveConfRequest, xdr_liveConfRequest>, &pack->requests[i], hdr);
    free(pack->requests);
    pack->requests = NULL;
    pack->numRequests = 0;
}

bool_t xdr_liveConfPackRequest(XDR *xdrs, struct liveConfPackRequest *pack, ZORHeader *hdr)
{
    if (xdrs == NULL || pack == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releaseLiveConfRequests(pack, pack->numRequests, hdr);
        return TRUE;
    }
    if (!xdr_int(xdrs, &pack->numRequests))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        pack->requests = NULL;
        // A request holds its length word, two enumerations, three texts
        // and its options.
        if (!countFits_(xdrs, pack->numRequests, 28)) {
            pack->numRequests = 0;
            return FALSE;
        }
        if (!allocItems_(xdrs, &pack->requests, pack->numRequests)) {
            zukerrno = ZUKE_NO_MEM;
            pack->numRequests = 0;
            return FALSE;
        }
    }
    if (pack->numRequests > 0 && pack->requests == NULL)
        return FALSE;
    for (int i = 0; i < pack->numRequests; i++) {
        if (!xdr_arrayElement(xdrs, &pack->requests[i], hdr, elemOf_<struct liveConfRequest, xdr_liveConfRequest>)) {
            // The request being read may hold the texts it got before failing.
            if (xdrs->x_op == XDR_DECODE)
                releaseLiveConfRequests(pack, i + 1, hdr);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_liveConfPackRequest(const struct liveConfPackRequest *pack)
{
    if (pack == NULL)
        return 0;
    int64_t size = 4 + 8 * xdrCount_(pack->numRequests);
    for (int i = 0; pack->requests != NULL && i < pack->numRequests; i++)
        size += xdrsize_liveConfRequest(&pack->requests[i]) + 4;
    return xdrSizeClamp_((size & ~3) + 4);
}

bool_t xdr_var_string4hdr(XDR *xdrs, char **str, ZORHeader *hdr)
{
    if (xdrs == NULL || str == NULL || hdr == NULL)
        return FALSE;
    switch (xdrs->x_op) {
    case XDR_ENCODE: {
        char empty[1] = "";
        char *p = *str == NULL ? empty : *str;
        return xdr_var_string(xdrs, &p);
    }
    case XDR_DECODE: {
        char *text = NULL;
        if (!xdr_var_string(xdrs, &text))
            return FALSE;
        *str = text;
        return TRUE;
    }
    case XDR_FREE:
        break;
    }
    return TRUE;
}

bool_t xdr_simStatusReply(XDR *xdrs, struct simStatusReply *reply, ZORHeader *hdr)
{
    (void)hdr;
    return xdr_int(xdrs, &reply->status) && xdrTime_(xdrs, &reply->startTime) &&
           xdrTime_(xdrs, &reply->currentTime);
}
