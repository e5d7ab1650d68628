// The guaranteed resource pool query: pools asked for by name from the
// master batch daemon. The decoded pools belong to the caller, who
// releases them with zuk_freeGuaranteedResourcePoolEntArray.
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.grpinfo.h"
#include "zuk.xdrgpool.h"

namespace {

bool_t poolReqBody(XDR *xdrs, void *req, ZORHeader *hdr)
{
    // The request travels through askMaster_ as void *, so this cast must match the type of the
    // req passed there.
    return xdr_guaranteedResourcePoolInfoReq(xdrs, (struct guaranteedResourcePoolInfoReq *)req, hdr);
}

}  // namespace

int zuk_guaranteedResourcePoolInfo(struct guaranteedResourcePoolInfoReq *req,
                                   struct guaranteedResourcePoolEnt **pools, int *numPools)
{
    if (req == NULL || pools == NULL || numPools == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        if (logclass & (LC_EXEC | LC_TRACE))
            zo_syslog(LOG_DEBUG, "%s: Bad argument for guaranteedResourcePoolInfo call. ",
                      "zuk_guaranteedResourcePoolInfo");
        return -1;
    }
    ZORHeader hdr;
    initZORHeader_(&hdr);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) == -1)
        return -1;
    hdr.opcode = ZUK_OP_GUAR_POOL_INFO;
    char *reply = NULL;
    int got = askMaster_(NULL, &hdr, &auth, (size_t)xdrSize_guaranteedResourcePoolInfoReq(req), req, poolReqBody,
                         &reply);
    if (got < 0)
        return -1;
    // An empty answer without an error returns 0 and leaves *pools and *numPools as the caller set
    // them.
    if (got > 0 && zukerrno == ZUKE_NO_ERROR) {
        struct guaranteedResourcePoolInfoReply decoded = {0, NULL};
        XDR xdrs;
        xdrmem_create(&xdrs, reply, (u_int)got, XDR_DECODE);
        // The decoded array passes to the caller. A count below 1 is reported as 0 with a NULL
        // array, so the two outputs agree.
        if (xdr_guaranteedResourcePoolInfoReply(&xdrs, &decoded, &hdr)) {
            *numPools = decoded.numPools > 0 ? decoded.numPools : 0;
            *pools = decoded.numPools >= 1 ? decoded.pools : NULL;
        } else {
            zukerrno = ZUKE_XDR;
        }
        xdr_destroy(&xdrs);
    }
    // The decoder reads from reply, so it is freed only after xdr_destroy. ZUKE_XDR from a failed
    // decode becomes -1 in the return below.
    free(reply);
    return zukerrno == ZUKE_NO_ERROR ? 0 : -1;
}
