// Batch host reply codecs. The host records, their name buffers and their
// load arrays are storage of the reply codec that later decodes reuse (the
// host array only grows); each host's array members point into it.
#include "zuk.xdrhost.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "lib.xdrvorn.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrgpu.h"
#include "zuk.xdrjob.h"

int zukSharedResConfigured_ = 0;

const structinfo __structinfo_hostAttrInfo[] = {
    {0, "attr", offsetof(struct hostAttrInfo, attr), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "ttl", offsetof(struct hostAttrInfo, ttl), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    {2, "creator", offsetof(struct hostAttrInfo, creator), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {3, "desc", offsetof(struct hostAttrInfo, desc), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct hostAttrInfo),
};

const structinfo __structinfo_hostInfoExtEnt[] = {
    {0, "instanceID", offsetof(struct hostInfoExtEnt, instanceID), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "attrNum", offsetof(struct hostInfoExtEnt, attrNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "attrs", offsetof(struct hostInfoExtEnt, attrs), 1, NULL, __structinfo_hostAttrInfo},
    STRUCTINFO_END(struct hostInfoExtEnt),
};

namespace {

// The decode storage, kept between calls.
struct hostInfoEnt *heldHosts;
int heldHostCap;
int heldHostsUsed;
char *nameArea;
float *schedArea, *stopArea;
int schedAreaSize;
float *loadArea, *realLoadArea;
int *busySchedArea, *busyStopArea;

bool_t logFailed(const char *step)
{
    zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_hostInfoEnt", step);
    return FALSE;
}

bool_t fromV34(const ZORHeader *hdr, int flag)
{
    return hdr->version > ZOR_HEADER_VERSION || (hdr->version == ZOR_HEADER_VERSION && (hdr->reserved0 & flag));
}

void releaseNetworks(struct hostInfoEnt *h)
{
    for (int i = 0; h->networkInfoArray != NULL && i < h->numNetwork; i++)
        freeNetworkInfoEnt(&h->networkInfoArray[i]);
    free(h->networkInfoArray);
    h->networkInfoArray = NULL;
    h->numNetwork = 0;
}

bool_t networks(XDR *xdrs, struct hostInfoEnt *h, ZORHeader *hdr)
{
    if (!xdr_int(xdrs, &h->numNetwork))
        return logFailed("xdr_int/numNetwork");
    if (xdrs->x_op == XDR_DECODE) {
        h->networkInfoArray = NULL;
        // A framed entry holds its length, a name and three ints.
        if (!countFits_(xdrs, h->numNetwork, 20)) {
            h->numNetwork = 0;
            return logFailed("xdr_int/numNetwork");
        }
        if (h->numNetwork > 0 &&
            (h->networkInfoArray = (struct networkInfoEnt *)calloc((size_t)h->numNetwork,
                                                                   sizeof(struct networkInfoEnt))) == NULL) {
            h->numNetwork = 0;
            return logFailed("calloc");
        }
    }
    if (h->numNetwork > 0 && h->networkInfoArray == NULL)
        return FALSE;
    for (int i = 0; i < h->numNetwork; i++) {
        if (!xdr_arrayElement(xdrs, &h->networkInfoArray[i], hdr, elemOf_<struct networkInfoEnt, xdr_networkInfoEnt>)) {
            if (xdrs->x_op == XDR_DECODE)
                releaseNetworks(h);
            return logFailed("xdr_arrayElement/networkInfoArray");
        }
    }
    return TRUE;
}

bool_t topology(XDR *xdrs, struct hostInfoEnt *h)
{
    int present = h->topology != NULL ? 1 : 0;
    if (xdrs->x_op == XDR_DECODE)
        h->topology = NULL;
    if (!xdr_int(xdrs, &present))
        return FALSE;
    if (present != 1)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE && xtree_new(&h->topology) < 0)
        return FALSE;
    return xtree_xdr(xdrs, h->topology);
}

}  // namespace

void freeNetworkInfoEnt(struct networkInfoEnt *net)
{
    if (net == NULL)
        return;
    free(net->name);
    net->name = NULL;
}

bool_t xdr_networkInfoEnt(XDR *xdrs, struct networkInfoEnt *net, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeNetworkInfoEnt(net);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        net->name = NULL;
    return xdr_var_string(xdrs, &net->name) && xdr_int(xdrs, &net->netInt1) && xdr_int(xdrs, &net->netInt2) &&
           xdr_int(xdrs, &net->netInt3);
}

int xdrsize_networkInfoEnt(const struct networkInfoEnt *net)
{
    return xdrsize_str_(net->name) + 12;
}

int xdrsize_hostInfoExtEnt(struct hostInfoExtEnt *ext)
{
    return xdrsize_complex(ext, __structinfo_hostInfoExtEnt);
}

bool_t xdrfree_hostInfoExtEnt(struct hostInfoExtEnt *ext)
{
    return xdrfree_complex(ext, __structinfo_hostInfoExtEnt);
}

bool_t xdr_hostInfoEnt_gpuData(XDR *xdrs, struct hostInfoEnt *host, ZORHeader *hdr)
{
    int has = host->gpuData != NULL ? 1 : 0;
    if (!xdr_int(xdrs, &has)) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_hostInfoEnt_gpuData", "xdr_int", "hasGpuData");
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        host->gpuData = (struct gpuHostData *)calloc(1, sizeof(struct gpuHostData));
        if (host->gpuData == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %s.", "xdr_hostInfoEnt_gpuData", "vyd_calloc", "gpuData");
            return FALSE;
        }
    }
    return has != 1 || xdr_gpuHostData(xdrs, host->gpuData, hdr);
}

bool_t xdr_hostInfoEnt(XDR *xdrs, struct hostInfoEnt *h, ZORHeader *hdr, int *nIdx)
{
    const int v = hdr->version;
    const bool enc = xdrs->x_op == XDR_ENCODE;
    if (xdrs->x_op == XDR_FREE) {
        freeHostInfo4API(h);
        return TRUE;
    }
    if (!enc) {
        if (h->host != NULL)
            h->host[0] = '\0';
        if (h->hostText1 != NULL)
            h->hostText1[0] = '\0';
        free(h->hostText2);
        h->hostText2 = NULL;
    }
    if (!xdr_string(xdrs, &h->host, ZUK_MAXHOSTNAMELEN - 1) || !xdr_float(xdrs, &h->hostFloat1))
        return logFailed(" xdr_float");
    if (!xdr_string(xdrs, &h->hostText1, ZUK_HOSTTEXT1_LEN - 1))
        return logFailed(" xdr_var_string");
    int *const head[] = {&h->hostInt1, &h->slotLimit, &h->count1, &h->count2, &h->count3,
                         &h->count4, &h->hStatus, &h->hostInt3, &h->hostInt2};
    if (!xdrInts_(xdrs, head, 9))
        return FALSE;

    h->nIdx = *nIdx;
    int words = h->nIdx / 32 + 1;
    if (h->busySched == NULL || h->busyStop == NULL)
        return FALSE;
    for (int i = 0; i < words; i++)
        if (!xdr_int(xdrs, &h->busySched[i]) || !xdr_int(xdrs, &h->busyStop[i]))
            return FALSE;
    if (!xdrFloatPairs_(xdrs, h->loadSched, h->loadStop, h->nIdx))
        return logFailed(" xdr_float");

    if (enc || v >= HOST_LOAD_VERSION) {
        if (!xdrFloatPairs_(xdrs, h->realLoad, h->load, h->nIdx) || !xdr_int(xdrs, &h->count5))
            return logFailed(" xdr_float");
    } else {
        h->realLoad = h->load = NULL;
        h->count5 = 0;
    }
    float *five[] = {&h->hostFloat2, &h->hostFloat3, &h->hostFloat4, &h->hostFloat5, &h->hostFloat6};
    if (enc || v >= HOST_FLOATS_VERSION)
        for (float *f : five)
            if (!xdr_float(xdrs, f))
                return logFailed(" xdr_float");
    if (v >= HOST_TEXT2_VERSION) {
        if (!xdr_float(xdrs, &h->hostFloat7) || !xdr_float(xdrs, &h->hostFloat8))
            return logFailed(" xdr_float");
        if (!xdr_var_string(xdrs, &h->hostText2))
            return logFailed(" xdr_var_string");
    }
    if (!enc) {
        h->numNetwork = 0;
        h->networkInfoArray = NULL;
        h->hostText3 = NULL;
        h->topology = NULL;
        h->gpuData = NULL;
        memset(&h->hostInfoExt, 0, sizeof h->hostInfoExt);
    }
    if ((enc || v >= HOST_NETWORK_VERSION) && !networks(xdrs, h, hdr))
        return FALSE;
    if (v >= HOST_NETWORK_VERSION) {
        if (!xdr_var_string(xdrs, &h->hostText3))
            return logFailed(" xdr_var_string");
        if (!topology(xdrs, h))
            return FALSE;
    }
    if (v >= HOST_INTS_VERSION) {
        int *const three[] = {&h->hostInt5, &h->hostInt6, &h->hostInt7};
        if (!xdrInts_(xdrs, three, 3))
            return FALSE;
    } else if (!enc) {
        h->hostInt5 = h->hostInt6 = h->hostInt7 = 0;
    }
    if (v >= HOST_COUNTEXT_VERSION) {
        int *const ext[] = {&h->countExt1, &h->countExt2, &h->countExt3, &h->countExt4, &h->countExt5};
        if (!xdrInts_(xdrs, ext, 5))
            return FALSE;
    } else if (!enc) {
        h->countExt1 = h->count1;
        h->countExt2 = h->count2;
        h->countExt3 = h->count3;
        h->countExt4 = h->count4;
        h->countExt5 = h->count5;
    }
    if (enc && v == ZOR_HEADER_VERSION)
        hdr->reserved0 |= HOST_V34_GPU_FLAG;
    if ((enc || fromV34(hdr, HOST_V34_GPU_FLAG)) && !xdr_hostInfoEnt_gpuData(xdrs, h, hdr))
        return logFailed(" xdr_gpuHostData");
    if (enc && v == ZOR_HEADER_VERSION)
        hdr->reserved0 |= HOST_V34_EXT_FLAG;
    if ((enc || fromV34(hdr, HOST_V34_EXT_FLAG)) && !xdr_complex(xdrs, &h->hostInfoExt, __structinfo_hostInfoExtEnt))
        return FALSE;
    return TRUE;
}

void freeHostInfo4API(struct hostInfoEnt *h)
{
    if (h == NULL)
        return;
    free(h->hostText2);
    h->hostText2 = NULL;
    releaseNetworks(h);
    free(h->hostText3);
    h->hostText3 = NULL;
    if (h->topology != NULL)
        xtree_destroy(h->topology);
    h->topology = NULL;
    if (h->gpuData != NULL) {
        freeGPUHostData(h->gpuData);
        free(h->gpuData);
    }
    h->gpuData = NULL;
    xdrfree_hostInfoExtEnt(&h->hostInfoExt);
    memset(&h->hostInfoExt, 0, sizeof h->hostInfoExt);
}

namespace {

void releaseStorage()
{
    for (int i = 0; heldHosts != NULL && i < heldHostsUsed; i++)
        freeHostInfo4API(&heldHosts[i]);
    free(heldHosts);
    free(nameArea);
    free(schedArea);
    free(stopArea);
    free(loadArea);
    free(realLoadArea);
    free(busySchedArea);
    free(busyStopArea);
    heldHosts = NULL;
    nameArea = NULL;
    schedArea = stopArea = loadArea = realLoadArea = NULL;
    busySchedArea = busyStopArea = NULL;
    heldHostCap = heldHostsUsed = schedAreaSize = 0;
}

// Room for numHosts hosts of nIdx indices; every host's members point into
// the areas. False when memory runs out (the storage is then released).
bool prepareStorage(int numHosts, int nIdx)
{
    for (int i = 0; heldHosts != NULL && i < heldHostsUsed; i++)
        freeHostInfo4API(&heldHosts[i]);
    heldHostsUsed = 0;
    if (numHosts > heldHostCap) {
        free(heldHosts);
        free(nameArea);
        heldHostCap = 0;
        heldHosts = (struct hostInfoEnt *)calloc((size_t)numHosts, sizeof(struct hostInfoEnt));
        nameArea = (char *)malloc((size_t)numHosts * (ZUK_MAXHOSTNAMELEN + ZUK_HOSTTEXT1_LEN));
        if (heldHosts == NULL || nameArea == NULL) {
            releaseStorage();
            return false;
        }
        heldHostCap = numHosts;
    }
    size_t loads = (size_t)numHosts * (size_t)nIdx;
    if (loads > (size_t)schedAreaSize || schedArea == NULL) {
        if (loads > INT32_MAX || allocLoadIdx(&schedArea, &stopArea, &schedAreaSize, (int)loads) < 0) {
            releaseStorage();
            return false;
        }
    }
    free(loadArea);
    free(realLoadArea);
    free(busySchedArea);
    free(busyStopArea);
    loadArea = realLoadArea = NULL;
    busySchedArea = busyStopArea = NULL;
    size_t words = (size_t)(nIdx / 32 + 1);
    if (numHosts > 0) {
        loadArea = (float *)calloc(loads > 0 ? loads : 1, sizeof(float));
        realLoadArea = (float *)calloc(loads > 0 ? loads : 1, sizeof(float));
        busySchedArea = (int *)calloc((size_t)numHosts * words, sizeof(int));
        busyStopArea = (int *)calloc((size_t)numHosts * words, sizeof(int));
        if (loadArea == NULL || realLoadArea == NULL || busySchedArea == NULL || busyStopArea == NULL) {
            releaseStorage();
            return false;
        }
    }
    for (int i = 0; i < numHosts; i++) {
        struct hostInfoEnt *h = &heldHosts[i];
        memset(h, 0, sizeof *h);
        h->host = nameArea + (size_t)i * (ZUK_MAXHOSTNAMELEN + ZUK_HOSTTEXT1_LEN);
        h->hostText1 = h->host + ZUK_MAXHOSTNAMELEN;
        h->loadSched = schedArea + (size_t)i * (size_t)nIdx;
        h->loadStop = stopArea + (size_t)i * (size_t)nIdx;
        h->load = loadArea + (size_t)i * (size_t)nIdx;
        h->realLoad = realLoadArea + (size_t)i * (size_t)nIdx;
        h->busySched = busySchedArea + (size_t)i * words;
        h->busyStop = busyStopArea + (size_t)i * words;
    }
    return true;
}

bool_t hostElem(XDR *xdrs, void *host, ZORHeader *hdr, void *nIdx)
{
    return xdr_hostInfoEnt(xdrs, (struct hostInfoEnt *)host, hdr, (int *)nIdx);
}

// A decode that fails keeps no host: what the decoded ones own goes, and
// the reply counts none, so that no later release walks a count that the
// storage never held.
bool_t dropHosts(struct hostDataReply *reply)
{
    for (int i = 0; heldHosts != NULL && i < heldHostsUsed; i++)
        freeHostInfo4API(&heldHosts[i]);
    heldHostsUsed = 0;
    reply->numHosts = 0;
    reply->hosts = NULL;
    return FALSE;
}

}  // namespace

bool_t xdr_hostDataReply(XDR *xdrs, struct hostDataReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        releaseStorage();
        reply->hosts = NULL;
        reply->numHosts = 0;
        return TRUE;
    }
    const bool dec = xdrs->x_op == XDR_DECODE;
    if (!xdr_int(xdrs, &reply->numHosts) || !xdr_int(xdrs, &reply->badHost) || !xdr_int(xdrs, &reply->nIdx))
        return dec ? dropHosts(reply) : FALSE;
    if (dec) {
        reply->hosts = NULL;
        // Every host takes a dozen words and two floats per index; counts,
        // and their product, beyond the bytes left cannot be right.
        uint64_t left = xdrBytesLeft_(xdrs);
        if (reply->numHosts < 0 || reply->nIdx < 0 || (uint64_t)reply->numHosts * 48 > left ||
            (uint64_t)reply->numHosts * (uint64_t)reply->nIdx * 8 > left || !prepareStorage(reply->numHosts, reply->nIdx))
            return dropHosts(reply);
        heldHostsUsed = reply->numHosts;
        reply->hosts = reply->numHosts > 0 ? heldHosts : NULL;
    }
    if (reply->numHosts > 0 && reply->hosts == NULL)
        return FALSE;
    for (int i = 0; i < reply->numHosts; i++)
        if (!xdr_arrayElement(xdrs, &reply->hosts[i], hdr, hostElem, &reply->nIdx))
            return dec ? dropHosts(reply) : FALSE;
    if (xdrs->x_op == XDR_ENCODE || hdr->version >= HOST_REPLYFLAGS_VERSION) {
        if (!xdr_int(xdrs, &reply->replyFlags))
            return dec ? dropHosts(reply) : FALSE;
    } else {
        reply->replyFlags = 0;
    }
    if (xdrs->x_op == XDR_DECODE && (reply->replyFlags & HOST_REPLY_SHARED_RES))
        zukSharedResConfigured_ = 1;
    return TRUE;
}

bool_t xdr_hostAndHostGrpDataReply(XDR *xdrs, struct hostAndHostGrpDataReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE) {
        reply->hostData = (struct hostDataReply *)calloc(1, sizeof(struct hostDataReply));
        reply->groupInfo = (struct groupInfoReply *)calloc(1, sizeof(struct groupInfoReply));
        if (reply->hostData == NULL || reply->groupInfo == NULL)
            return FALSE;
    }
    if (reply->hostData == NULL || reply->groupInfo == NULL)
        return xdrs->x_op == XDR_FREE;
    return xdr_hostDataReply(xdrs, reply->hostData, hdr) && xdr_groupInfoReply(xdrs, reply->groupInfo, hdr);
}
