// Codecs of the live-reconfiguration request, of the daemon's reply text to
// it and of the simulation status reply. The request's strings always
// travel (NULL as the empty string); its estimate bounds the encoded size.
#include "zuk.xdrlive.h"

#include "zuk.xdrelem.h"

bool_t xdr_liveConfRequest(XDR *xdrs, struct liveConfRequest *req, ZORHeader *hdr)
{
    (void)hdr;
    return xdr_enum(xdrs, &req->actions) && xdr_enum(xdrs, &req->object_type) &&
           xdr_VAR_stringA(xdrs, &req->identity) && xdr_VAR_stringA(xdrs, &req->key_value) &&
           xdr_VAR_stringA(xdrs, &req->comments) && xdr_int(xdrs, &req->options);
}

int xdrsize_liveConfRequest(const struct liveConfRequest *req)
{
    return xdrsize_str_(req->identity) + xdrsize_str_(req->key_value) +
           xdrsize_str_(req->comments) + 12;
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
    return xdr_int(xdrs, &reply->status) && xdr_time_t(xdrs, &reply->startTime) &&
           xdr_time_t(xdrs, &reply->currentTime);
}
