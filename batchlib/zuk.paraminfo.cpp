// The batch parameter query: one request to the master batch daemon and
// its reply, decoded into the library's own record. The record and the
// request live as long as the process; every call clears and refills them.
#include <stdlib.h>
#include <string.h>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.h"
#include "zuk.route.h"
#include "zuk.xdrinfo.h"
#include "zuk.xdrparam.h"

#define ZUK_OP_PARAMETER_INFO 20
#define ZUK_REPLY_UNKNOWN_USER 16
#define PARAMINFO_SEND_ROOM 116
#define PARAMINFO_EMPTY_NAME_ROOM 257
#define PARAM_NO_LIMIT 2147483647

namespace {

struct parameterInfo paramInfo;
struct infoReq infoRequest;
// The one-entry list of the empty name that the last call made, if any.
char **ownNames;

void releaseOwnNames()
{
    if (ownNames == NULL)
        return;
    free(ownNames[0]);
    free(ownNames);
    ownNames = NULL;
}

int extraNames(int options)
{
    return ((options & INFOREQ_EXTRA_NAME1) ? 1 : 0) + ((options & INFOREQ_EXTRA_NAME2) ? 1 : 0);
}

}  // namespace

struct parameterInfo *zuk_parameterinfo(char **names, int *count, int options)
{
    freeParameterInfo(&paramInfo);
    memset(&paramInfo, 0, sizeof paramInfo);
    paramInfo.MAX_PEND_SLOTS = PARAM_NO_LIMIT;

    releaseOwnNames();
    memset(&infoRequest, 0, sizeof infoRequest);

    int numNames = count != NULL ? *count : 0;
    // Without names the request carries the one empty name: a count (with
    // the extra names the options announce) beyond it would be read past.
    if (numNames < 0 || (names == NULL && numNames + extraNames(options) > 1)) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    char emptyResReq[1] = "";
    infoRequest.options = options;
    infoRequest.numNames = numNames;
    infoRequest.resReq = emptyResReq;
    if (names != NULL) {
        infoRequest.names = names;
    } else {
        ownNames = (char **)calloc(1, sizeof(char *));
        if (ownNames == NULL || (ownNames[0] = strdup("")) == NULL) {
            free(ownNames);
            ownNames = NULL;
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
        infoRequest.names = ownNames;
    }

    ZORHeader hdr;
    initZORHeader_(&hdr);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) == -1)
        return NULL;
    if (options & 1)
        setAuthNonInteractBit(&auth);
    hdr.opcode = ZUK_OP_PARAMETER_INFO;

    int size = xdr_zorAuthSize(&auth) + getZorHeaderLen() + PARAMINFO_SEND_ROOM +
               (names == NULL ? PARAMINFO_EMPTY_NAME_ROOM : 0);
    char *request = (char *)malloc((size_t)size);
    if (request == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)size, XDR_ENCODE);
    if (!xdr_encodeMsg(&xdrs, &infoRequest, &hdr, elemOf_<struct infoReq, xdr_infoReq>, 0, &auth)) {
        xdr_destroy(&xdrs);
        free(request);
        zukerrno = ZUKE_XDR;
        return NULL;
    }
    int length = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    infoRequest.resReq = NULL;

    char *reply = NULL;
    int got = callmaster(NULL, request, length, &reply, &hdr, NULL, 0, NULL);
    free(request);
    if (got < 0)
        return NULL;

    zukerrno = (int16_t)hdr.opcode;
    struct parameterInfo *result = NULL;
    if (zukerrno == ZUKE_NO_ERROR || zukerrno == ZUK_REPLY_UNKNOWN_USER) {
        xdrmem_create(&xdrs, reply, (u_int)got, XDR_DECODE);
        if (xdr_parameterInfo(&xdrs, &paramInfo, NULL, &hdr)) {
            result = &paramInfo;
        } else {
            freeParameterInfo(&paramInfo);
            zukerrno = ZUKE_XDR;
        }
        xdr_destroy(&xdrs);
    }
    free(reply);
    return result;
}
