// Cluster information codecs: the request naming clusters, the per-cluster
// reply with queue pairs and application entries, the lease reply and the
// shared-resource reply. The per-cluster array a decode makes is held here
// until the next decode, which releases it whole before reading.
#include "zuk.xdrcluster.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "zuk.xdrelem.h"

namespace {

// Encodes, decodes, frees and sizes cluster requests, cluster and lease replies, and
// shared-resource replies. A cluster reply runs its cluster part first and then, if the version
// allows, its lease part; nested arrays are mostly coded by templates that check the count,
// allocate and pass each element through a length frame. Ownership differs: the decoded cluster
// array stays with the static pointer here and must not be freed by the caller, while request,
// lease and shared-resource arrays are released by running their codec in free mode.
struct rmbCluInfoEnt *heldClusters;
int heldNumClusters;

// Free-mode codecs take a header although no message is at hand, so they get a freshly initialised
// one.
ZORHeader zorFreeHeader()
{
    ZORHeader hdr;
    initZORHeader_(&hdr);
    return hdr;
}

// Free mode of xdr_rmbCluInfoEnt releases the name and what the queue and application entries own,
// but not the two arrays. They are freed here afterwards, since that pass still has to walk them.
void releaseCluster(struct rmbCluInfoEnt *clu)
{
    XDR xdrs;
    xdrs.x_op = XDR_FREE;
    ZORHeader hdr = zorFreeHeader();
    xdr_rmbCluInfoEnt(&xdrs, clu, &hdr);
    free(clu->queues);
    clu->queues = NULL;
    clu->numQueues = 0;
    free(clu->apps);
    clu->apps = NULL;
    clu->numApps = 0;
}

// Does nothing when no array is held, so the first decode can call it as well.
void releaseHeld()
{
    for (int i = 0; heldClusters != NULL && i < heldNumClusters; i++)
        releaseCluster(&heldClusters[i]);
    free(heldClusters);
    heldClusters = NULL;
    heldNumClusters = 0;
}

// A count and its elements; decoding checks the count against the bytes
// left (an element takes at least its length word and minBytes more) and
// allocates the array. A failed element leaves in the count how many were
// decoded before it when stopAtFailure is set.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
bool_t codeElements(XDR *xdrs, int *count, T **items, ZORHeader *hdr, int minBytes)
{
    if (xdrs->x_op != XDR_FREE) {
        if (!xdr_int(xdrs, count))
            return FALSE;
        // The 4 added is the element's length word: a queue pair passes 16, so 5 pairs need at
        // least 100 bytes.
        if (!countFits_(xdrs, *count, 4 + minBytes) || !allocItems_(xdrs, items, *count)) {
            // Only a decode resets the count; an encoder's record is left as it was.
            if (xdrs->x_op == XDR_DECODE)
                *count = 0;
            return FALSE;
        }
    }
    // A failing element ends the loop with the count unchanged and the array still attached, so
    // releasing it is left to the caller.
    for (int i = 0; *items != NULL && i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<T, Codec>))
            return FALSE;
    return TRUE;
}

// Free mode of an element array: each element, then the array.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)> void freeElements(int *count, T **items, ZORHeader *hdr)
{
    // Uses an XDR of its own, so it can also clean up while the caller's stream is in decode mode,
    // as xdr_rmbCluAppEnt does after a failure. The codec is called directly because freeing
    // involves no length frame.
    XDR xdrs;
    xdrs.x_op = XDR_FREE;
    for (int i = 0; *items != NULL && i < *count; i++)
        Codec(&xdrs, &(*items)[i], hdr);
    free(*items);
    *items = NULL;
    *count = 0;
}

// Shared by the consumer and provider entries, which have the same wire form. Free mode stops
// after the name, as the int owns nothing.
bool_t nameAndInt(XDR *xdrs, char **name, int *value)
{
    if (xdrs->x_op == XDR_DECODE)
        *name = NULL;
    return xdr_var_string(xdrs, name) && (xdrs->x_op == XDR_FREE || xdr_int(xdrs, value));
}

}  // namespace

bool_t xdr_cInfoReq(XDR *xdrs, struct cInfoReq *req, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; req->clusters != NULL && i < req->numClusters; i++)
            free(req->clusters[i]);
        free(req->clusters);
        req->clusters = NULL;
        req->numClusters = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, &req->numClusters))
        return FALSE;
    // A name takes at least its 4-byte length word, which bounds the count before the array is
    // allocated.
    if (!countFits_(xdrs, req->numClusters, 4) || !allocItems_(xdrs, &req->clusters, req->numClusters)) {
        if (xdrs->x_op == XDR_DECODE)
            req->numClusters = 0;
        return FALSE;
    }
    // Catches an encoder whose record has a count but no array, before the loop would index NULL.
    if (req->numClusters > 0 && req->clusters == NULL)
        return FALSE;
    for (int i = 0; i < req->numClusters; i++)
        if (!xdr_var_string(xdrs, &req->clusters[i]))
            return FALSE;
    return TRUE;
}

bool_t xdr_queuePairEnt(XDR *xdrs, struct queuePairEnt *q, ZORHeader *)
{
    if (xdrs->x_op == XDR_DECODE)
        q->firstQueue = q->secondQueue = NULL;
    if (!xdr_var_string(xdrs, &q->firstQueue) || !xdr_var_string(xdrs, &q->secondQueue))
        return FALSE;
    return xdrs->x_op == XDR_FREE || (xdr_int(xdrs, &q->firstInt) && xdr_int(xdrs, &q->secondInt));
}

bool_t xdr_rmbCluAppEnt(XDR *xdrs, struct rmbCluAppEnt *app, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(app->firstText);
        free(app->secondText);
        app->firstText = app->secondText = NULL;
        freeElements<struct keyVal, xdr_keyVal>(&app->numKVs, &app->kvs, hdr);
        return TRUE;
    }
    // Everything is cleared first, so the early return for older senders leaves a valid entry with
    // no pairs.
    if (xdrs->x_op == XDR_DECODE) {
        app->firstText = app->secondText = NULL;
        app->numKVs = 0;
        app->kvs = NULL;
    }
    if (!xdr_var_string(xdrs, &app->firstText) || !xdr_var_string(xdrs, &app->secondText))
        return FALSE;
    // Only a decode looks at the version; an encoder always writes the pairs.
    if (xdrs->x_op == XDR_DECODE && hdr->version < CLUSTER_APP_KVS_VERSION)
        return TRUE;
    // A pair holds two strings of at least a word each.
    if (codeElements<struct keyVal, xdr_keyVal>(xdrs, &app->numKVs, &app->kvs, hdr, 8))
        return TRUE;
    // Releases the pairs alone. The two strings stay in the entry and go when the entry itself is
    // freed.
    if (xdrs->x_op == XDR_DECODE)
        freeElements<struct keyVal, xdr_keyVal>(&app->numKVs, &app->kvs, hdr);
    return FALSE;
}

bool_t xdr_rmbCluInfoEnt(XDR *xdrs, struct rmbCluInfoEnt *clu, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(clu->clusterName);
        // Reset because a held cluster can be freed twice: by free mode of xdr_rmbInfoReply, and
        // again by releaseHeld at the next decode.
        clu->clusterName = NULL;
        XDR fx;
        fx.x_op = XDR_FREE;
        for (int i = 0; clu->queues != NULL && i < clu->numQueues; i++)
            xdr_queuePairEnt(&fx, &clu->queues[i], hdr);
        for (int i = 0; clu->apps != NULL && i < clu->numApps; i++)
            xdr_rmbCluAppEnt(&fx, &clu->apps[i], hdr);
        // Both arrays and their counts are left in place for releaseCluster to free.
        return TRUE;
    }
    // Cleared before the first read so that releaseHeld can walk this cluster however early the
    // decode stops.
    if (xdrs->x_op == XDR_DECODE) {
        clu->clusterName = NULL;
        clu->queues = NULL;
        clu->apps = NULL;
        clu->numQueues = clu->numApps = 0;
    }
    if (!xdr_var_string(xdrs, &clu->clusterName))
        return FALSE;
    // A queue pair holds two strings and two ints.
    if (!codeElements<struct queuePairEnt, xdr_queuePairEnt>(xdrs, &clu->numQueues, &clu->queues, hdr, 16))
        return FALSE;
    // An older sender's entry ends after the queue pairs; apps stays NULL with a count of 0.
    if (xdrs->x_op == XDR_DECODE && hdr->version < CLUSTER_APPS_VERSION)
        return TRUE;
    if (!xdr_int(xdrs, &clu->numApps))
        return FALSE;
    // 12 bytes are the frame's length word and the length words of two strings. The pair count is
    // left out because senders below CLUSTER_APP_KVS_VERSION do not write it.
    if (!countFits_(xdrs, clu->numApps, 12)) {
        if (xdrs->x_op == XDR_DECODE)
            clu->numApps = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &clu->apps, clu->numApps)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_rmbCluInfoEnt", "calloc");
        clu->numApps = 0;
        return FALSE;
    }
    for (int i = 0; clu->apps != NULL && i < clu->numApps; i++) {
        if (!xdr_arrayElement(xdrs, &clu->apps[i], hdr, elemOf_<struct rmbCluAppEnt, xdr_rmbCluAppEnt>)) {
            // The failed entry may hold what it decoded before its framing
            // failed: it goes with the others and the array.
            if (xdrs->x_op == XDR_DECODE) {
                // A failure at index 2 gives a count of 3, so entries 0 to 2 are released. The
                // call below then resets apps and numApps, which keeps releaseHeld from freeing
                // them again.
                clu->numApps = i + 1;
                freeElements<struct rmbCluAppEnt, xdr_rmbCluAppEnt>(&clu->numApps, &clu->apps, hdr);
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_rmbInfoReply(XDR *xdrs, struct rmbInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; reply->clusters != NULL && i < reply->numClusters; i++)
            xdr_rmbCluInfoEnt(xdrs, &reply->clusters[i], hdr);
        // The array itself still belongs to heldClusters; freeing it here would make the next
        // decode free it a second time.
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // Replies decoded earlier lose their clusters at this point, even if the reads below then
        // fail.
        releaseHeld();
        reply->clusters = NULL;
    }
    if (!xdr_int(xdrs, &reply->numClusters))
        return FALSE;
    // A cluster holds its name and two counts.
    if (!countFits_(xdrs, reply->numClusters, 16)) {
        if (xdrs->x_op == XDR_DECODE)
            reply->numClusters = 0;
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && reply->numClusters > 0) {
        // Zeroed memory matters: after a failed decode releaseHeld still walks the full count and
        // must find NULL pointers in clusters that were never reached.
        heldClusters = (struct rmbCluInfoEnt *)calloc((size_t)reply->numClusters, sizeof(struct rmbCluInfoEnt));
        if (heldClusters == NULL) {
            reply->numClusters = 0;
            return FALSE;
        }
        // Set only once the allocation has succeeded, so the held count always describes a real
        // array.
        heldNumClusters = reply->numClusters;
        reply->clusters = heldClusters;
    }
    if (reply->numClusters > 0 && reply->clusters == NULL)
        return FALSE;
    // On failure the partly decoded array stays held, and the next decode releases it.
    for (int i = 0; i < reply->numClusters; i++)
        if (!xdr_arrayElement(xdrs, &reply->clusters[i], hdr, elemOf_<struct rmbCluInfoEnt, xdr_rmbCluInfoEnt>))
            return FALSE;
    return TRUE;
}

bool_t xdr_consumerCluEnt(XDR *xdrs, struct consumerCluEnt *c, ZORHeader *)
{
    return nameAndInt(xdrs, &c->clusterName, &c->value);
}

bool_t xdr_providerCluEnt(XDR *xdrs, struct providerCluEnt *p, ZORHeader *)
{
    return nameAndInt(xdrs, &p->clusterName, &p->value);
}

bool_t xdr_leaseInfoReply(XDR *xdrs, struct leaseInfoReply *lease, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeElements<struct consumerCluEnt, xdr_consumerCluEnt>(&lease->numConsumers, &lease->consumers, hdr);
        freeElements<struct providerCluEnt, xdr_providerCluEnt>(&lease->numProviders, &lease->providers, hdr);
        return TRUE;
    }
    // Both lists are emptied before any read, so a failure among the consumers leaves a provider
    // list that can still be freed.
    if (xdrs->x_op == XDR_DECODE) {
        lease->numConsumers = lease->numProviders = 0;
        lease->consumers = NULL;
        lease->providers = NULL;
    }
    // An entry is a name and an int, at least 8 bytes, or 12 with its length word; 3 consumers
    // therefore need 36 bytes.
    return xdr_int(xdrs, &lease->leaseInt) &&
           codeElements<struct consumerCluEnt, xdr_consumerCluEnt>(xdrs, &lease->numConsumers, &lease->consumers,
                                                                   hdr, 8) &&
           codeElements<struct providerCluEnt, xdr_providerCluEnt>(xdrs, &lease->numProviders, &lease->providers,
                                                                   hdr, 8);
}

bool_t xdr_cInfoReply(XDR *xdrs, struct cInfoReply *reply, ZORHeader *hdr)
{
    if (!xdr_rmbInfoReply(xdrs, &reply->rmbInfo, hdr))
        return FALSE;
    // Freeing ignores the version, so the lease lists are walked whichever header is passed.
    if (xdrs->x_op == XDR_FREE)
        return xdr_leaseInfoReply(xdrs, &reply->leaseInfo, hdr);
    // Below CLUSTER_LEASE_VERSION the reply ends with the clusters and leaseInfo is not touched.
    // Zero it before decoding, because free mode will walk it all the same.
    return hdr->version < CLUSTER_LEASE_VERSION || xdr_leaseInfoReply(xdrs, &reply->leaseInfo, hdr);
}

// ---- Shared resources --------------------------------------------------------

namespace {

// Shared-resource arrays: a failed allocation is the base library's memory
// error; a failed element leaves the count of those decoded before it.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
bool_t sharedElements(XDR *xdrs, int *count, T **items, ZORHeader *hdr, int minBytes)
{
    if (xdrs->x_op == XDR_FREE) {
        freeElements<T, Codec>(count, items, hdr);
        return TRUE;
    }
    // The count has already been coded by the caller, since in the resource reply another int lies
    // between it and the elements.
    if (!countFits_(xdrs, *count, 4 + minBytes)) {
        if (xdrs->x_op == XDR_DECODE)
            *count = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, items, *count)) {
        // Tells a lack of memory apart from a count that does not fit, for which this function
        // sets no error code.
        zoerrno = ZOE_NO_MEM;
        *count = 0;
        return FALSE;
    }
    for (int i = 0; *items != NULL && i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<T, Codec>)) {
            // The failed element is released here and the count cut to those before it. A failure
            // at index 2 of 5 frees element 2 and leaves a count of 2, so freeing the record later
            // covers elements 0 and 1.
            if (xdrs->x_op == XDR_DECODE) {
                XDR fx;
                fx.x_op = XDR_FREE;
                Codec(&fx, &(*items)[i], hdr);
                *count = i;
            }
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

bool_t xdr_zukShareResourceInfoReply(XDR *xdrs, struct zukShareResourceInfoReply *reply, ZORHeader *hdr)
{
    // Leaves an empty reply that can be freed if reading the count fails.
    if (xdrs->x_op == XDR_DECODE) {
        reply->numResources = 0;
        reply->resources = NULL;
    }
    if (xdrs->x_op != XDR_FREE && (!xdr_int(xdrs, &reply->numResources) || !xdr_int(xdrs, &reply->extraInt)))
        return FALSE;
    // A resource holds its name and a count.
    return sharedElements<struct zukSharedResourceInfo, xdr_zukSharedResourceInfo>(
        xdrs, &reply->numResources, &reply->resources, hdr, 8);
}

bool_t xdr_zukSharedResourceInfo(XDR *xdrs, struct zukSharedResourceInfo *res, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE) {
        res->resourceName = NULL;
        res->nInstances = 0;
        res->instances = NULL;
    }
    // Also serves free mode, where it handles the name before sharedElements releases the
    // instances.
    if (!xdr_var_string(xdrs, &res->resourceName))
        return FALSE;
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, &res->nInstances))
        return FALSE;
    // An instance holds two strings and a count.
    return sharedElements<struct zukShareResourceInstance, xdr_zukShareResourceInstance>(
        xdrs, &res->nInstances, &res->instances, hdr, 12);
}

bool_t xdr_zukShareResourceInstance(XDR *xdrs, struct zukShareResourceInstance *inst, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(inst->totalValue);
        free(inst->rsvValue);
        inst->totalValue = inst->rsvValue = NULL;
        // Host names are separate allocations, so they go before the list that points to them.
        for (int i = 0; inst->hostList != NULL && i < inst->nHosts; i++)
            free(inst->hostList[i]);
        free(inst->hostList);
        inst->hostList = NULL;
        inst->nHosts = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        inst->totalValue = inst->rsvValue = NULL;
        inst->nHosts = 0;
        inst->hostList = NULL;
    }
    if (!xdr_var_string(xdrs, &inst->totalValue) || !xdr_var_string(xdrs, &inst->rsvValue) ||
        !xdr_int(xdrs, &inst->nHosts))
        return FALSE;
    if (!countFits_(xdrs, inst->nHosts, 4)) {
        if (xdrs->x_op == XDR_DECODE)
            inst->nHosts = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &inst->hostList, inst->nHosts)) {
        zoerrno = ZOE_NO_MEM;
        inst->nHosts = 0;
        return FALSE;
    }
    // Refuses to encode a host count that has no list behind it.
    if (inst->nHosts > 0 && inst->hostList == NULL)
        return FALSE;
    if (xdr_array_string(xdrs, inst->hostList, SHARED_RES_HOST_LEN, inst->nHosts))
        return TRUE;
    // The list goes here and the count becomes 0, so the free pass sharedElements then makes over
    // this instance has only the two value strings left to release.
    if (xdrs->x_op == XDR_DECODE) {
        free(inst->hostList);
        inst->hostList = NULL;
        inst->nHosts = 0;
    }
    return FALSE;
}

// ---- Estimators ----------------------------------------------------------------

int xdrsize_rmbCluAppEnt(const struct rmbCluAppEnt *app)
{
    // The 4 is for the pair count; in the loop each pair adds 4 more for its length word.
    int size = xdrsize_str_(app->firstText) + xdrsize_str_(app->secondText) + 4;
    for (int i = 0; app->kvs != NULL && i < app->numKVs; i++)
        size += xdrsize_keyVal(&app->kvs[i]) + 4;
    return size;
}

int xdrSize_rmb_cInfo(const struct rmbInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    // Clusters and queue pairs count at flat rates, so the length of their names does not change
    // the result; only application entries are measured. Two clusters with 3 queue pairs each and
    // no applications give 168 + 816 + 100 = 1084.
    int size = 80 * reply->numClusters + 8;
    for (int i = 0; reply->clusters != NULL && i < reply->numClusters; i++) {
        const struct rmbCluInfoEnt *clu = &reply->clusters[i];
        size += 136 * clu->numQueues;
        for (int j = 0; clu->apps != NULL && j < clu->numApps; j++)
            size += xdrsize_rmbCluAppEnt(&clu->apps[j]) + 4;
    }
    return size + 100;
}

int xdrSize_lease_cInfo(const struct leaseInfoReply *lease)
{
    if (lease == NULL)
        return 0;
    // An empty lease comes to 8 + 4 + 4 = 16 bytes; each entry adds its name and 4 for its int.
    int size = 8;
    for (int i = 0; lease->consumers != NULL && i < lease->numConsumers; i++)
        size += xdrsize_str_(lease->consumers[i].clusterName) + 4;
    size += 4;
    for (int i = 0; lease->providers != NULL && i < lease->numProviders; i++)
        size += xdrsize_str_(lease->providers[i].clusterName) + 4;
    return size + 4;
}

int xdrSize_cInfoReply(const struct cInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    // The lease part is counted whatever version the peer has, as no header is passed. A reply
    // with no clusters and an empty lease gives 108 + 16 = 124.
    return xdrSize_rmb_cInfo(&reply->rmbInfo) + xdrSize_lease_cInfo(&reply->leaseInfo);
}

// Unlike the reply estimators above, this one needs a non-NULL record. The leading 4 bytes are the
// count.
int xdrsize_cInfoReq_(const struct cInfoReq *req)
{
    int size = 4;
    for (int i = 0; req->clusters != NULL && i < req->numClusters; i++)
        size += xdrsize_str_(req->clusters[i]);
    return size;
}
