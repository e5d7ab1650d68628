// Cluster queries to the local master batch daemon: the clusters it works
// with, their queue pairs and application entries, and in the extended form
// the clusters of resource leasing. The cluster arrays belong to the reply
// codec until the next cluster query.
#include <stdlib.h>
#include <string.h>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.grpinfo.h"
#include "zuk.h"
#include "zuk.route.h"
#include "zuk.xdrcluster.h"

#define ZUK_OP_CLUSTER_INFO 24
#define CLUSTER_SEND_ROOM 2048
#define CLUSTER_QUERY_NONINTERACT 0x1

namespace {

bool_t cInfoReqBody(XDR *xdrs, void *req, ZORHeader *hdr)
{
    return xdr_cInfoReq(xdrs, (struct cInfoReq *)req, hdr);
}

// Sends the request; the reply buffer and the answering header come back,
// or -1 with the error number set.
int askClusters(char **clusters, int numClusters, int options, ZORHeader *hdr, char **reply, int *count)
{
    if (numClusters > 0 && clusters == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    initZORHeader_(hdr);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) == -1)
        return -1;
    if (options & CLUSTER_QUERY_NONINTERACT)
        setAuthNonInteractBit(&auth);

    struct cInfoReq req = {numClusters < 0 ? 0 : numClusters, clusters};
    hdr->opcode = ZUK_OP_CLUSTER_INFO;
    // Sized from the names, so that every list the caller gives fits.
    int got = askMaster_(NULL, hdr, &auth, (size_t)xdrsize_cInfoReq_(&req) + CLUSTER_SEND_ROOM, &req, cInfoReqBody,
                         reply);
    if (got < 0)
        return -1;
    if (zukerrno != ZUKE_NO_ERROR) {
        if (count != NULL)
            *count = 0;
        free(*reply);
        *reply = NULL;
        return -1;
    }
    return got;
}

template <typename T> bool decodeInto(char *reply, int length, T *record, ZORHeader *hdr,
                                      bool_t (*codec)(XDR *, T *, ZORHeader *))
{
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)length, XDR_DECODE);
    bool ok = codec(&xdrs, record, hdr);
    xdr_destroy(&xdrs);
    free(reply);
    if (!ok)
        zukerrno = ZUKE_XDR;
    return ok;
}

}  // namespace

struct rmbCluInfoEnt *zuk_clusterinfo(int *count, char **clusters, int numClusters)
{
    ZORHeader hdr;
    char *reply = NULL;
    int got = askClusters(clusters, numClusters, 0, &hdr, &reply, count);
    if (got < 0)
        return NULL;
    struct rmbInfoReply rmb;
    memset(&rmb, 0, sizeof rmb);
    if (!decodeInto(reply, got, &rmb, &hdr, xdr_rmbInfoReply))
        return NULL;
    if (count != NULL)
        *count = rmb.numClusters;
    return rmb.clusters;
}

struct clusterInfoExReply *zuk_clusterinfoEx(int *count, char **clusters, int numClusters)
{
    return zuk_clusterinfoEx_2(count, clusters, numClusters, 0);
}

struct clusterInfoExReply *zuk_clusterinfoEx_2(int *count, char **clusters, int numClusters, int options)
{
    ZORHeader hdr;
    char *reply = NULL;
    int got = askClusters(clusters, numClusters, options, &hdr, &reply, count);
    if (got < 0)
        return NULL;
    struct cInfoReply info;
    memset(&info, 0, sizeof info);
    if (!decodeInto(reply, got, &info, &hdr, xdr_cInfoReply)) {
        XDR fx;
        fx.x_op = XDR_FREE;
        xdr_leaseInfoReply(&fx, &info.leaseInfo, &hdr);
        return NULL;
    }
    struct clusterInfoExReply *ex = (struct clusterInfoExReply *)calloc(1, sizeof *ex);
    if (ex == NULL) {
        XDR fx;
        fx.x_op = XDR_FREE;
        xdr_leaseInfoReply(&fx, &info.leaseInfo, &hdr);
        if (count != NULL)
            *count = 0;
        return NULL;
    }
    ex->clusters = info.rmbInfo.clusters;
    ex->leaseInt = info.leaseInfo.leaseInt;
    ex->numConsumers = info.leaseInfo.numConsumers;
    ex->consumers = info.leaseInfo.consumers;
    ex->numProviders = info.leaseInfo.numProviders;
    ex->providers = info.leaseInfo.providers;
    if (count != NULL)
        *count = info.rmbInfo.numClusters;
    return ex;
}

int sortHostByCluster(const void *a, const void *b)
{
    const char *x = *(const char *const *)a;
    const char *y = *(const char *const *)b;
    const char *cx = strchr(x, '@');
    const char *cy = strchr(y, '@');
    if (cx == NULL && cy == NULL)
        return strcmp(x, y);
    if (cx == NULL)
        return -1;
    if (cy == NULL)
        return 1;
    int c = strcmp(cx, cy);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return strcmp(x, y);
}
