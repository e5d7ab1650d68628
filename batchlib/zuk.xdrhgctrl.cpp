// Host-group control: the request names the group, its hosts and a message;
// the reply lists the hosts done, the hosts failed and each failure's
// reason. A failed decode keeps nothing of the list it was filling.
#include "zuk.xdrhgctrl.h"

#include <stdlib.h>

// Decoding allocates a zeroed array of count items; zoerrno tells a failed
// allocation from a count the stream cannot hold.
template <typename T> static bool_t allocCounted(XDR *xdrs, T **items, int count)
{
    if (!countFits_(xdrs, count, 4))
        return FALSE;
    if (!allocItems_(xdrs, items, count)) {
        zoerrno = ZOE_NO_MEM;
        return FALSE;
    }
    return TRUE;
}

// The count strings of list; a decode that fails releases the list.
static bool_t codeHostArray(XDR *xdrs, char **list, int count)
{
    for (int i = 0; i < count; i++) {
        if (!xdr_var_string(xdrs, &list[i])) {
            if (xdrs->x_op == XDR_DECODE) {
                for (int j = 0; j < i; j++)
                    free(list[j]);
                free(list);
            }
            return FALSE;
        }
    }
    return TRUE;
}

static void freeHostArray(char ***list, int count)
{
    for (int i = 0; *list != NULL && i < count; i++)
        free((*list)[i]);
    free(*list);
    *list = NULL;
}

bool_t xdr_hgCtrlReq(XDR *xdrs, struct hgCtrlReq *req, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeHostArray(&req->hosts, req->numHosts);
        free(req->grpName);
        free(req->message);
        req->grpName = req->message = NULL;
        req->numHosts = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        req->grpName = req->message = NULL;
        req->hosts = NULL;
        req->numHosts = 0;
    }
    if (!xdr_int(xdrs, &req->opCode) || !xdr_var_string(xdrs, &req->grpName) || !xdr_int(xdrs, &req->numHosts))
        return FALSE;
    if (!allocCounted(xdrs, &req->hosts, req->numHosts)) {
        req->numHosts = 0;
        return FALSE;
    }
    if (req->numHosts > 0 && req->hosts == NULL)
        return FALSE;
    if (!codeHostArray(xdrs, req->hosts, req->numHosts)) {
        if (xdrs->x_op == XDR_DECODE) {
            req->hosts = NULL;
            req->numHosts = 0;
        }
        return FALSE;
    }
    return xdr_var_string(xdrs, &req->message);
}

bool_t xdr_hgCtrlReply(XDR *xdrs, struct hgCtrlReply *reply, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        if (reply->numSucc > 0 || reply->numFail > 0) {
            freeHostArray(&reply->succHosts, reply->numSucc);
            freeHostArray(&reply->failHosts, reply->numFail);
            free(reply->failReasons);
            reply->failReasons = NULL;
            reply->numSucc = reply->numFail = 0;
        }
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        reply->succHosts = reply->failHosts = NULL;
        reply->failReasons = NULL;
        reply->numSucc = reply->numFail = 0;
    }
    if (!xdr_int(xdrs, &reply->numSucc) || !xdr_int(xdrs, &reply->numFail))
        return FALSE;
    // Each failed host takes a string and a reason: at least two words.
    if (!countFits_(xdrs, reply->numSucc, 4) || !countFits_(xdrs, reply->numFail, 8) ||
        (decode && (uint64_t)reply->numSucc * 4 + (uint64_t)reply->numFail * 8 > xdrBytesLeft_(xdrs))) {
        reply->numSucc = reply->numFail = 0;
        return FALSE;
    }
    if (!allocCounted(xdrs, &reply->succHosts, reply->numSucc) ||
        !allocCounted(xdrs, &reply->failHosts, reply->numFail) ||
        !allocCounted(xdrs, &reply->failReasons, reply->numFail)) {
        if (decode) {
            free(reply->succHosts);
            free(reply->failHosts);
            reply->succHosts = reply->failHosts = NULL;
            reply->numSucc = reply->numFail = 0;
        }
        return FALSE;
    }
    if ((reply->numSucc > 0 && reply->succHosts == NULL) ||
        (reply->numFail > 0 && (reply->failHosts == NULL || reply->failReasons == NULL)))
        return FALSE;
    if (!codeHostArray(xdrs, reply->succHosts, reply->numSucc)) {
        if (decode) {
            reply->succHosts = NULL;
            reply->numSucc = 0;
        }
        return FALSE;
    }
    if (!codeHostArray(xdrs, reply->failHosts, reply->numFail)) {
        if (decode) {
            reply->failHosts = NULL;
            free(reply->failReasons);
            reply->failReasons = NULL;
            reply->numFail = 0;
        }
        return FALSE;
    }
    for (int i = 0; i < reply->numFail; i++) {
        if (!xdr_int(xdrs, &reply->failReasons[i])) {
            if (decode) {
                free(reply->failReasons);
                reply->failReasons = NULL;
            }
            return FALSE;
        }
    }
    return TRUE;
}
