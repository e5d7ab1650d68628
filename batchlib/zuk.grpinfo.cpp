// User-group, host-group and compute-unit queries to the master batch
// daemon. One group reply record lives as long as the process: every query
// releases what the previous one decoded into it, so the entries handed out
// stay valid until the next group query.
#include "zuk.grpinfo.h"

#include <stdlib.h>
#include <string.h>

#include "lib.initenv.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.route.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrinfo.h"

#define GRP_SEND_ROOM 4096
#define GRP_V34_USER_FLAG 0x1

namespace {

struct groupInfoReply groupReply;

bool_t groupReplyBody(XDR *xdrs, void *reply, ZORHeader *hdr)
{
    return xdr_groupInfoReply(xdrs, (struct groupInfoReply *)reply, hdr);
}

// The remote-expansion bit of host-group queries is on unless the
// configuration says no; the key is read anew on every query.
bool remoteExpandOff()
{
    struct config_param table[] = {{"ZUK_DALVIS_ALLREMOTE_EXPAND", NULL}, {NULL, NULL}};
    bool off = false;
    if (initenv_(table, NULL) >= 0 && table[0].paramValue != NULL)
        off = table[0].paramValue[0] == 'n' || table[0].paramValue[0] == 'N';
    free(table[0].paramValue);
    return off;
}

// Header, authentication block and request encoded, sent and answered.
// Returns the reply's length with the reply buffer and the answering
// header, or -1 with the batch error number set.
int askGroupInfo(const char *cluster, int options, struct infoReq *req, ZORHeader *hdr, char **reply, bool userV34Flag)
{
    initZORHeader_(hdr);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) == -1)
        return -1;
    if (options & GRP_QUERY_NONINTERACT)
        setAuthNonInteractBit(&auth);
    if (userV34Flag && hdr->version == ZOR_HEADER_VERSION && (options & GRP_QUERY_USER))
        hdr->reserved0 |= GRP_V34_USER_FLAG;
    hdr->opcode = ZUK_OP_GROUP_INFO;
    // Sized from the request itself, so that the largest name list fits.
    size_t size = (size_t)xdrsize_infoReq(req) + GRP_SEND_ROOM;
    return askMaster_(cluster, hdr, &auth, size, req, elemOf_<struct infoReq, xdr_infoReq>, reply);
}

bool decodeReply(char *reply, int length, void *record, ZORHeader *hdr, zoXdrFunc codec)
{
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)length, XDR_DECODE);
    bool ok = codec(&xdrs, record, hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        xdr_zorfree(codec, record, hdr);
        zukerrno = ZUKE_XDR;
    }
    return ok;
}

}  // namespace

int askMaster_(const char *cluster, ZORHeader *hdr, zorAuth *auth, size_t bodySize, void *req, zoXdrFunc codec,
               char **reply)
{
    size_t size = (size_t)xdr_zorAuthSize(auth) + (size_t)getZorHeaderLen() + bodySize;
    char *request = (char *)malloc(size);
    if (request == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)size, XDR_ENCODE);
    if (!xdr_encodeMsg(&xdrs, req, hdr, codec, 0, auth)) {
        xdr_destroy(&xdrs);
        free(request);
        zukerrno = ZUKE_XDR;
        return -1;
    }
    int length = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);

    *reply = NULL;
    int got = callmaster(cluster, request, length, reply, hdr, NULL, 0, NULL);
    free(request);
    if (got < 0)
        return -1;
    zukerrno = (int16_t)hdr->opcode;
    return got;
}

int sendGrpReq(const char *cluster, int options, struct infoReq *req, struct groupInfoReply *reply)
{
    freeGroupInfoReply(reply);
    ZORHeader hdr;
    char *buf = NULL;
    int got = askGroupInfo(cluster, options, req, &hdr, &buf, true);
    if (got < 0)
        return -1;
    int rc = -1;
    if (zukerrno == ZUKE_NO_ERROR || zukerrno == ZUK_REPLY_NO_GROUP) {
        int code = zukerrno;
        if (decodeReply(buf, got, reply, &hdr, groupReplyBody)) {
            zukerrno = code;
            rc = 0;
        }
    }
    free(buf);
    return rc;
}

static bool_t cuReplyBody(XDR *xdrs, void *reply, ZORHeader *hdr)
{
    return xdr_cuInfoReply(xdrs, (struct cuInfoReply *)reply, hdr);
}

int sendCuReq(const char *cluster, int options, struct infoReq *req, struct cuInfoReply *reply)
{
    if (!(options & GRP_QUERY_CU))
        return -1;
    ZORHeader hdr;
    char *buf = NULL;
    int got = askGroupInfo(cluster, options, req, &hdr, &buf, false);
    if (got < 0)
        return -1;
    int rc = 0;
    if (zukerrno == ZUKE_NO_ERROR || zukerrno == ZUK_REPLY_NO_CU) {
        int code = zukerrno;
        if (decodeReply(buf, got, reply, &hdr, cuReplyBody))
            zukerrno = code;
        else
            rc = -1;
    }
    free(buf);
    return rc;
}

struct groupInfoEnt *getGrpInfo(char **names, int *count, int options, char **cuText)
{
    if (count == NULL || *count < 0 || *count > GRP_QUERY_MAX_NAMES ||
        ((options & GRP_QUERY_CU) && cuText == NULL)) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    if (options & GRP_QUERY_HOST) {
        options |= GRP_QUERY_REMOTE;
        if (remoteExpandOff())
            options &= ~GRP_QUERY_REMOTE;
    }

    struct infoReq req;
    memset(&req, 0, sizeof req);
    char emptyResReq[1] = "";
    req.resReq = emptyResReq;
    const char *cluster = NULL;
    if (names == NULL || *count == 0) {
        options |= GRP_QUERY_ALL;
    } else {
        for (int i = 0; i < *count; i++)
            if (!(options & GRP_QUERY_USER) && zo_isclustername(names[i]) > 0) {
                options |= GRP_QUERY_ALL;
                cluster = names[i];
            }
        if (cluster == NULL) {
            req.numNames = *count;
            req.names = names;
        }
    }
    req.options = options;

    if (options & GRP_QUERY_CU) {
        // The compute units arrive in the same record as the groups.
        freeGroupInfoReply(&groupReply);
        struct cuInfoReply cu = {&groupReply, NULL};
        if (sendCuReq(cluster, options, &req, &cu) == 0 && cu.cuText != NULL && cu.cuText[0] != '\0') {
            *cuText = strdup(cu.cuText);
            free(cu.cuText);
            if (*cuText == NULL) {
                freeGroupInfoReply(&groupReply);
                zukerrno = ZUKE_NO_MEM;
                *count = 0;
                return NULL;
            }
            *count = groupReply.numGroups;
            return groupReply.groups;
        }
        freeCuInfoReply(&cu);
        *count = 0;
        return NULL;
    }
    if (sendGrpReq(cluster, options, &req, &groupReply) == 0) {
        *count = groupReply.numGroups;
        return groupReply.groups;
    }
    *count = 0;
    return NULL;
}

struct groupInfoEnt *zuk_usergrpinfo(char **groups, int *count, int options)
{
    return getGrpInfo(groups, count, options | GRP_QUERY_USER, NULL);
}

struct groupInfoEnt *zuk_hostgrpinfo(char **groups, int *count, int options)
{
    return getGrpInfo(groups, count, options | GRP_QUERY_HOST, NULL);
}

struct groupInfoEnt *zuk_cu_info(char **groups, int *count, int options, char **cuText)
{
    return getGrpInfo(groups, count, options | GRP_QUERY_HOST, cuText);
}

void freeGroupInfoReply(struct groupInfoReply *reply)
{
    if (reply == NULL)
        return;
    // Every version frees the same members; the newest header reaches them all.
    ZORHeader hdr;
    initZORHeader_(&hdr);
    xdr_zorfree(groupReplyBody, reply, &hdr);
}

void freeCuInfoReply(struct cuInfoReply *reply)
{
    if (reply == NULL)
        return;
    freeGroupInfoReply(reply->groupInfo);
    free(reply->cuText);
    reply->cuText = NULL;
}

int xdrsize_groupInfoReply(const struct groupInfoReply *reply)
{
    if (reply == NULL)
        return 4;
    int n = reply->numGroups;
    int size = 52 * n + 8 + 4 * n + 4;
    for (int i = 0; reply->groups != NULL && i < n; i++) {
        const struct groupInfoEnt *g = &reply->groups[i];
        size += xdrsize_pad_(g->group) + 4 + xdrsize_pad_(g->memberList) + 4 + 12;
        for (int j = 0; g->userShares != NULL && j < g->numUserShares; j++)
            size += xdrsize_pad_(g->userShares[j].user) + 4 + 16;
    }
    return size + 4;
}
