// Cluster, master, host and GPU questions to the load-information daemon:
// each a thin request over the transport plus the conversion of the
// daemon's compact records into library-owned records, which stay valid
// until the next call of the same kind. The cluster name and the cluster
// name list never change in a process and are cached.
#include "lib.info.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.vorn.h"
#include "lib.xdr.h"
#include "lib.xdrvorn.h"

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#define CLUSTER_NAME_CACHE_LEN 40
#define MASTER_NAME_BUF_LEN 256
#define TYPE_TEXT_LEN 40
#define UNKNOWN_TYPE_INDEX 128
#define UNKNOWN_MODEL_INDEX 1026
#define HOSTINFO_SKIP_UNKNOWN 0x80000
#define HOSTINFO_LOCAL_ONLY   0x40000
#define HINFO_SERVER    0x1
#define HINFO_SERVER2   0x8
#define HINFO_FLAG10    0x10
#define HINFO_TOPO_MARK 0x20
#define SHARED_RES_NAME_MAX 38
#define INDEX_NAME_FLAGS 0x6

static char clusterNameCache[CLUSTER_NAME_CACHE_LEN];
static char masterNameBuf[MASTER_NAME_BUF_LEN];

static struct clusterList clusterNames;
static int clusterNamesStale = 1;

static struct clusterInfo *clusterRecords = NULL;
static int numClusterRecords = 0;
static struct clusterInfoReply clusterReply;
static struct shortZoInfo clusterTable;

static struct hostInfo *hostRecords = NULL;
static int numHostRecords = 0;
static struct hostInfoReply hostReply;
static struct shortZoInfo hostTable;

static struct hostGpuInfo *gpuRecords = NULL;
static int numGpuRecords = 0;
static struct hostGpuInfoReply gpuReply;

// ---- Cluster name, master, cluster information -----------------------------

static bool_t replyString(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_stringLen(xdrs, (struct stringLen *)record, hdr);
}

static bool_t replyMaster(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_masterInfo(xdrs, (struct masterInfo *)record, hdr);
}

int getname_(int code, char *buffer, int size)
{
    static const char fname[] = "getname_";
    if (initenv_(NULL, NULL) < 0)
        return -1;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (code == VORN_GET_CLUSTERNAME) {
        struct stringLen sl = {buffer, size};
        return callVorn_(VORN_GET_CLUSTERNAME, NULL, NULL, &sl, replyString, NULL, VORN_CALL_LOCAL, NULL);
    }
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    if (callVorn_(VORN_GET_MASTINFO, NULL, NULL, &masterInfo_, replyMaster, NULL, VORN_CALL_LOCAL, &hdr) < 0)
        return -1;
    zo_setDockerImgXDRFlag(hdr.reserved0);
    if (applyMasterInfo_(&masterInfo_) < 0)
        return -1;
    mystrncpy(buffer, masterInfo_.hostName, (size_t)size);
    return 0;
}

char *zo_getclustername(void)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "zo_getclustername");
    if (clusterNameCache[0] == '\0') {
        char name[CLUSTER_NAME_CACHE_LEN + 1];
        memset(name, 0, sizeof(name));
        if (getname_(VORN_GET_CLUSTERNAME, name, CLUSTER_NAME_CACHE_LEN) < 0)
            return NULL;
        // A name that fills the whole cache has no room for its end.
        if (strlen(name) >= CLUSTER_NAME_CACHE_LEN) {
            zoerrno = ZOE_BAD_XDR;
            return NULL;
        }
        mystrncpy(clusterNameCache, name, sizeof(clusterNameCache));
    }
    return clusterNameCache;
}

char *zo_getmastername(void)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "zo_getmastername");
    int rc;
    if (zo_isCallVornUdpOptimize()) {
        callVornUdpEnforceMulticast_(1);
        rc = getname_(VORN_GET_MASTINFO, masterNameBuf, sizeof(masterNameBuf));
        callVornUdpEnforceMulticast_(0);
    } else {
        rc = getname_(VORN_GET_MASTINFO, masterNameBuf, sizeof(masterNameBuf));
    }
    return rc < 0 ? NULL : masterNameBuf;
}

static bool_t replyClusterList(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_clusterList(xdrs, (struct clusterList *)record, hdr);
}

static void dropClusterNames(void)
{
    for (int i = 0; i < clusterNames.nClus && clusterNames.clusterNames != NULL; i++)
        free(clusterNames.clusterNames[i]);
    free(clusterNames.clusterNames);
    clusterNames.clusterNames = NULL;
    clusterNames.nClus = 0;
    clusterNamesStale = 1;
}

int zo_isclustername(const char *name)
{
    if (name == NULL)
        return 0;
    if (clusterNamesStale) {
        struct clusterList list;
        memset(&list, 0, sizeof(list));
        if (callVorn_(VORN_GET_CLUSTERS, NULL, NULL, &list, replyClusterList, NULL, 0, NULL) < 0)
            return -1;
        dropClusterNames();
        clusterNames = list;
        clusterNamesStale = 0;
    }
    for (int i = 0; i < clusterNames.nClus; i++)
        if (clusterNames.clusterNames[i] != NULL && strcmp(clusterNames.clusterNames[i], name) == 0)
            return 1;
    return 0;
}

// The taken names as a new array in out with their count; none gives NULL
// and 0, no memory zoerrno 23 and -1.
static int takenArray(const std::vector<char *> &taken, char ***out)
{
    *out = NULL;
    if (taken.empty())
        return 0;
    char **array = (char **)malloc(taken.size() * sizeof(char *));
    if (array == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    memcpy(array, taken.data(), taken.size() * sizeof(char *));
    *out = array;
    return (int)taken.size();
}

int expandList_(char ***out, int mask, char **names)
{
    std::vector<char *> taken;
    for (int i = 0; i < 32; i++)
        if (((unsigned)mask & (1u << i)) && names != NULL && names[i] != NULL)
            taken.push_back(names[i]);
    return takenArray(taken, out);
}

// As expandList_, bounded by how many names the table holds.
static int expandMask(char ***out, int mask, char **names, int nNames)
{
    int bounded = nNames <= 0 ? 0 : nNames >= 32 ? mask : (int)((unsigned)mask & ((1u << nNames) - 1u));
    return expandList_(out, bounded, names);
}

int expandList1_(char ***out, int count, int *bitmap, char **names)
{
    if (count < 1 || bitmap == NULL)
        return 0;
    std::vector<char *> taken;
    for (int i = 0; i < count; i++)
        if ((unsigned)bitmap[i / 32] & (1u << (i % 32)))
            taken.push_back(names[i]);
    return takenArray(taken, out);
}

int copyAdmins_(struct clusterInfo *record, const struct shortCInfo *wire)
{
    record->adminIds = NULL;
    record->admins = NULL;
    if (wire->nAdmins < 1)
        return 0;
    record->adminIds = (int *)calloc((size_t)wire->nAdmins, sizeof(int));
    record->admins = (char **)calloc((size_t)wire->nAdmins, sizeof(char *));
    bool ok = record->adminIds != NULL && record->admins != NULL;
    for (int i = 0; ok && i < wire->nAdmins; i++) {
        record->adminIds[i] = wire->adminIds[i];
        record->admins[i] = putstr_(wire->admins[i] != NULL ? wire->admins[i] : "");
        ok = record->admins[i] != NULL;
    }
    if (!ok) {
        for (int i = 0; record->admins != NULL && i < wire->nAdmins; i++)
            free(record->admins[i]);
        free(record->admins);
        free(record->adminIds);
        record->admins = NULL;
        record->adminIds = NULL;
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    return 0;
}

static void freeClusterRecords(struct clusterInfo *records, int count)
{
    for (int i = 0; records != NULL && i < count; i++) {
        free(records[i].resources);
        free(records[i].hostModels);
        free(records[i].hostTypes);
        if (records[i].nAdmins > 0) {
            for (int j = 0; records[i].admins != NULL && j < records[i].nAdmins; j++)
                free(records[i].admins[j]);
            free(records[i].admins);
            free(records[i].adminIds);
        }
    }
    free(records);
}

struct clusterInfo *expandSCinfo(struct clusterInfoReply *reply)
{
    freeClusterRecords(clusterRecords, numClusterRecords);
    clusterRecords = NULL;
    numClusterRecords = 0;

    int n = reply->nClus > 0 ? reply->nClus : 0;
    struct clusterInfo *records = (struct clusterInfo *)calloc((size_t)(n > 0 ? n : 1), sizeof(struct clusterInfo));
    if (records == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    struct shortZoInfo *table = reply->shortZoInfo;
    int built = 0;
    bool failed = false;
    for (; built < n && !failed; built++) {
        struct clusterInfo *c = &records[built];
        const struct shortCInfo *w = &reply->clusterMatrix[built];
        mystrncpy(c->clusterName, w->clName, sizeof(c->clusterName));
        mystrncpy(c->masterName, w->masterName, sizeof(c->masterName));
        mystrncpy(c->managerName, w->managerName, sizeof(c->managerName));
        mystrncpy(c->clusterText, w->clusterText, sizeof(c->clusterText));
        memcpy(c->clusterTag1, w->clusterTag1, sizeof(c->clusterTag1));
        memcpy(c->clusterTag2, w->clusterTag2, sizeof(c->clusterTag2));
        c->clusterTag1[sizeof(c->clusterTag1) - 1] = '\0';
        c->clusterTag2[sizeof(c->clusterTag2) - 1] = '\0';
        c->managerId = w->managerId;
        c->status = w->status;
        c->numServers = w->numServers;
        c->numClients = w->numClients;
        c->nAdmins = w->nAdmins;
        c->clusterAttr = w->clusterAttr;
        if (copyAdmins_(c, w) < 0) {
            c->nAdmins = 0;
            failed = true;
            break;
        }
        c->resources = c->hostTypes = c->hostModels = NULL;
        // A bit map reaches neither past its own length nor past the names.
        int nr = w->nRes != 0
                     ? expandList1_(&c->resources, std::min(table->nRes, w->nRes), w->resBitMaps, table->resName)
                     : expandMask(&c->resources, w->resClass, table->resName, table->nRes);
        int nt = w->nTypes != 0 ? expandList1_(&c->hostTypes, std::min(table->nTypes, w->nTypes),
                                               w->hostTypeBitMaps, table->hostTypes)
                                : expandMask(&c->hostTypes, w->typeClass, table->hostTypes, table->nTypes);
        int nm = w->nModels != 0 ? expandList1_(&c->hostModels, std::min(table->nModels, w->nModels),
                                                w->hostModelBitMaps, table->hostModels)
                                 : expandMask(&c->hostModels, w->modelClass, table->hostModels, table->nModels);
        c->nResources = nr;
        c->nTypes = nt;
        c->nModels = nm;
        if (nr < 0 || nt < 0 || nm < 0)
            failed = true;
    }
    if (failed) {
        freeClusterRecords(records, built + 1 <= n ? built + 1 : n);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    clusterRecords = records;
    numClusterRecords = n;
    return records;
}

static bool_t reqClusterInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_clusterInfoReq(xdrs, (struct clusterInfoReq *)record, hdr);
}

static bool_t replyClusterInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_clusterInfoReply(xdrs, (struct clusterInfoReply *)record, hdr);
}

struct clusterInfo *zo_clusterinfo(const char *resReq, int *numClusters, char **clusterList, int listSize,
                                   int options)
{
    if (listSize != 0 && clusterList == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    if (initenv_(NULL, NULL) < 0)
        return NULL;
    for (int i = 0; i < listSize; i++) {
        int rc = zo_isclustername(clusterList[i]);
        if (rc < 0)
            return NULL;
        if (rc == 0) {
            zoerrno = ZOE_BAD_CLUSTER;
            return NULL;
        }
    }
    struct clusterInfoReq req;
    req.resReq = (char *)(resReq != NULL ? resReq : "");
    req.listsize = listSize;
    req.clusters = clusterList;
    req.options = options;
    clusterReply.shortZoInfo = &clusterTable;
    if (callVorn_(VORN_GET_CLUSINFO, &req, reqClusterInfo, &clusterReply, replyClusterInfo, NULL, VORN_CALL_TCP,
                  NULL) < 0)
        return NULL;
    if (numClusters != NULL)
        *numClusters = clusterReply.nClus;
    return expandSCinfo(&clusterReply);
}

// ---- Host information ------------------------------------------------------

// The accepted names of a host list (official names, clusters, host@cluster)
// after expansion; skipped unknown hosts print a line. 0, or -1 with zoerrno.
static int acceptNames(char **hostList, int listSize, int options, std::vector<std::string> *out,
                       const char *unknownFmt, int *skipped, bool *sawCluster)
{
    char **names = NULL;
    int failIndex = -1;
    int n = expandHostlist(hostList, listSize, &names, &failIndex, NULL);
    if (n < 0) {
        if (zoerrno >= ZOE_CONDHOST_OPEN_BRACKET && zoerrno <= ZOE_ASKED_HOSTS)
            zo_perror(failIndex >= 0 && failIndex < listSize && hostList[failIndex] != NULL ? hostList[failIndex]
                                                                                          : "");
        return -1;
    }
    int rc = 0;
    *skipped = 0;
    for (int i = 0; i < n && rc == 0; i++) {
        const char *name = names[i];
        if (name == NULL) {
            zoerrno = ZOE_BAD_ARGS;
            rc = -1;
            break;
        }
        int isCluster = zo_isclustername(name);
        if (isCluster < 0) {
            rc = -1;
            break;
        }
        if (isCluster == 1) {
            if (sawCluster != NULL)
                *sawCluster = true;
            out->push_back(name);
            continue;
        }
        const char *at = strchr(name, '@');
        std::string hostPart = at != NULL ? std::string(name, (size_t)(at - name)) : std::string(name);
        char official[1025];
        if (ns_getHostNameByName_(hostPart.c_str(), official, (int)sizeof(official)) == NULL) {
            if (options & HOSTINFO_SKIP_UNKNOWN) {
                fprintf(stderr, unknownFmt, hostPart.c_str(), "unknown host name");
                (*skipped)++;
                continue;
            }
            zoerrno = ZOE_BAD_HOSTNAME;
            rc = -1;
            break;
        }
        if (at != NULL) {
            if (zo_isclustername(at + 1) != 1) {
                zoerrno = ZOE_BAD_CLUSTER;
                rc = -1;
                break;
            }
            out->push_back(std::string(official) + "@" + (at + 1));
        } else {
            out->push_back(official);
        }
    }
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
    return rc;
}

// The host-selection request shared by the host and GPU queries: fills
// prefs (local host first) and req; 0, or -1 with zoerrno.
static int buildHostRequest(const char *resReq, char **hostList, int listSize, int options,
                            std::vector<std::string> *prefs, struct decisionReq *req, const char **host,
                            int *callOptions)
{
    const char *me = zo_getmyhostname2();
    if (me == NULL)
        return -1;
    std::string local(me);
    prefs->clear();
    prefs->push_back(local);
    memset(req, 0, sizeof(*req));
    req->ofWhat = 0;
    if (listSize != 0) {
        if (hostList == NULL) {
            zoerrno = ZOE_BAD_ARGS;
            return -1;
        }
        std::vector<std::string> names;
        int skipped = 0;
        if (acceptNames(hostList, listSize, options, &names, "%s: %s.\n", &skipped, NULL) < 0)
            return -1;
        if (names.empty()) {
            zoerrno = ZOE_BAD_HOSTNAME;
            return -1;
        }
        prefs->insert(prefs->end(), names.begin(), names.end());
        req->ofWhat = 1;
    }
    req->options = options;
    mystrncpy(req->hostType, " ", sizeof(req->hostType));
    req->numHosts = 0;
    req->resReq = (char *)(resReq != NULL ? resReq : " ");
    *host = NULL;
    *callOptions = VORN_CALL_TCP;
    if (options & HOSTINFO_LOCAL_ONLY) {
        if (prefs->size() != 2 || !equalHost_((*prefs)[1].c_str(), local.c_str())) {
            zoerrno = ZOE_BAD_ARGS;
            return -1;
        }
        req->options &= ~HOSTINFO_LOCAL_ONLY;
        *host = me;
        *callOptions = VORN_CALL_LOCAL;
    }
    return 0;
}

static std::vector<char *> prefPointers(std::vector<std::string> &prefs)
{
    std::vector<char *> p;
    for (std::string &s : prefs)
        p.push_back(s.data());
    return p;
}

static bool_t replyHostInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_hostInfoReply(xdrs, (struct hostInfoReply *)record, hdr);
}

static void freeHostRecords(struct hostInfo *records, int count)
{
    for (int i = 0; records != NULL && i < count; i++) {
        free(records[i].resources);
        free(records[i].dResources);
        xtree_destroy(records[i].topology);
    }
    free(records);
}

static const char *unknownText(void)
{
    static char unknown[] = "unknown";
    return unknown;
}

struct hostInfo *expandSHinfo(struct hostInfoReply *reply)
{
    int n = reply->nHost > 0 ? reply->nHost : 0;
    struct hostInfo *records = (struct hostInfo *)calloc((size_t)(n > 0 ? n : 1), sizeof(struct hostInfo));
    if (records == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    struct shortZoInfo *table = reply->shortZoInfo;
    for (int i = 0; i < n; i++) {
        struct hostInfo *h = &records[i];
        struct shortHInfo *w = &reply->hostMatrix[i];
        mystrncpy(h->hostName, w->hostName, sizeof(h->hostName));
        int t = w->hTypeIndx, m = w->hModelIndx;
        h->hostType = (char *)(t == UNKNOWN_TYPE_INDEX || t < 0 || t >= table->nTypes ? unknownText()
                                                                                       : table->hostTypes[t]);
        bool modelKnown = m >= 0 && m < UNKNOWN_MODEL_INDEX && m < table->nModels;
        h->hostModel = (char *)(modelKnown ? table->hostModels[m] : unknownText());
        h->cpuFactor = modelKnown ? table->cpuFactors[m] : 1.0f;
        h->maxCpus = w->maxCpus;
        h->maxMem = w->maxMem;
        h->maxSwap = w->maxSwap;
        h->maxTmp = w->maxTmp;
        h->nDisks = w->nDisks;
        int nr, nd = 0;
        if (w->nRInt == 0) {
            nr = expandMask(&h->resources, w->resClass, table->resName, table->nRes);
        } else {
            nr = expandList1_(&h->resources, table->nRes, w->resBitMaps, table->resName);
            nd = expandList1_(&h->dResources, table->nRes, w->dResBitMaps, table->resName);
        }
        h->nResources = nr;
        h->nDRes = nd;
        h->windows = w->windows;
        h->numIndx = reply->nIndex;
        h->busyThreshold = w->busyThreshold;
        h->isServer = (w->flags & HINFO_SERVER2) ? 2 : (w->flags & HINFO_SERVER) ? 1 : 0;
        h->rexPriority = w->rexPriority;
        h->extraFlags = w->extraFlags;
        h->classCode = w->classCode;
        h->numCores = w->numCores;
        h->hostAddr[0] = '\0';
        if (w->addr.ss_family == AF_INET || w->addr.ss_family == AF_INET6)
            sockaddr_ntop_address((struct sockaddr *)&w->addr, h->hostAddr, (int)sizeof(h->hostAddr), 0);
        h->numProcs = w->numProcs;
        h->coresPerProc = w->coresPerProc;
        h->threadsPerCore = w->threadsPerCore;
        h->topology = NULL;
        if (w->topology != NULL && w->topology->type != 0) {
            h->topology = xtree_duplicate(w->topology);
            if (h->topology != NULL && (w->flags & HINFO_TOPO_MARK))
                xtree_new_attr(h->topology, XATTR_HOST_MARK, XDATA_INT, 1);
        }
        h->statusTime = w->statusTime;
        h->flag10 = (w->flags & HINFO_FLAG10) ? 1 : 0;
        if (nr < 0 || nd < 0) {
            freeHostRecords(records, i + 1);
            zoerrno = ZOE_NO_MEM;
            return NULL;
        }
    }
    freeEachHostTop(n, reply->hostMatrix);
    freeHostRecords(hostRecords, numHostRecords);
    hostRecords = records;
    numHostRecords = n;
    return records;
}

struct hostInfo *zo_gethostinfo(const char *resReq, int *numhosts, char **hostlist, int listsize, int options)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG1, "%s: Entering this routine...", "zo_gethostinfo");
    std::vector<std::string> prefs;
    struct decisionReq req;
    const char *host;
    int callOptions;
    if (buildHostRequest(resReq, hostlist, listsize, options, &prefs, &req, &host, &callOptions) < 0)
        return NULL;
    std::vector<char *> p = prefPointers(prefs);
    req.numPrefs = (int)p.size();
    req.preferredHosts = p.data();
    std::string target = host != NULL ? host : "";
    hostReply.shortZoInfo = &hostTable;
    if (callVornVarXdrSize_(VORN_GET_HOSTINFO, &req, xdrDecisionRecord_, sizeDecisionRecord_, &hostReply, replyHostInfo,
                            host != NULL ? target.c_str() : NULL, callOptions, NULL) < 0)
        return NULL;
    if (numhosts != NULL)
        *numhosts = hostReply.nHost;
    return expandSHinfo(&hostReply);
}

int free4hostinfo(void)
{
    freeHostRecords(hostRecords, numHostRecords);
    hostRecords = NULL;
    numHostRecords = 0;
    dropClusterNames();
    return 0;
}

// The one record of a single host (NULL: the local host).
static struct hostInfo *infoOfOneHost(const char *host, int *count)
{
    const char *name = host;
    if (name == NULL && (name = zo_getmyhostname2()) == NULL)
        return NULL;
    std::string copy(name);
    char *list[1] = {copy.data()};
    int n = 0;
    struct hostInfo *h = zo_gethostinfo("-", &n, list, 1, 0);
    if (count != NULL)
        *count = n;
    // A reply without the host has no record to read.
    if (h != NULL && n < 1) {
        zoerrno = ZOE_BAD_HOST;
        return NULL;
    }
    return h;
}

char *zo_gethosttype(const char *hostName)
{
    static char type[TYPE_TEXT_LEN];
    struct hostInfo *h = infoOfOneHost(hostName, NULL);
    if (h == NULL)
        return NULL;
    mystrncpy(type, h->hostType, sizeof(type));
    return type;
}

char *zo_gethostmodel(const char *hostName)
{
    static char model[TYPE_TEXT_LEN];
    struct hostInfo *h = infoOfOneHost(hostName, NULL);
    if (h == NULL)
        return NULL;
    mystrncpy(model, h->hostModel, sizeof(model));
    return model;
}

float *zo_gethostfactor(const char *host)
{
    static float factor;
    struct hostInfo *h = infoOfOneHost(host, NULL);
    if (h == NULL)
        return NULL;
    factor = h->cpuFactor;
    return &factor;
}

int zo_gethostfactor4Yaskelm(const char *host, float *factor)
{
    if (factor != NULL)
        *factor = 0;
    int count = 0;
    struct hostInfo *h = infoOfOneHost(host, &count);
    if (h == NULL)
        return -1;
    if (count >= 2)
        return -2;
    if (factor != NULL)
        *factor = h->cpuFactor;
    return 0;
}

static bool_t reqModel(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_stringLen(xdrs, (struct stringLen *)record, hdr);
}

static bool_t replyFloat(XDR *xdrs, void *record, ZORHeader *)
{
    return xdr_float(xdrs, (float *)record);
}

float *zo_getmodelfactor(const char *model)
{
    static float factor;
    if (model == NULL)
        return zo_gethostfactor(NULL);
    if (initenv_(NULL, NULL) < 0)
        return NULL;
    std::string copy(model);
    struct stringLen sl = {copy.data(), ZO_TYPE_NAME_LEN};
    float value = 0;
    if (callVorn_(VORN_GET_CPUF, &sl, reqModel, &value, replyFloat, NULL, 0, NULL) < 0)
        return NULL;
    factor = value;
    return &factor;
}

static bool_t replyZoInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_zoInfo(xdrs, (struct zoInfo *)record, hdr);
}

struct zoInfo *zo_info(void)
{
    static struct zoInfo info;
    if (initenv_(NULL, NULL) < 0)
        return NULL;
    free(info.resTable);
    memset(&info, 0, sizeof(info));
    if (callVorn_(VORN_INFO, NULL, NULL, &info, replyZoInfo, NULL, VORN_CALL_TCP, NULL) < 0)
        return NULL;
    return &info;
}

char **zo_indexnames(struct zoInfo *info)
{
    static char **names = NULL;
    if (info == NULL && (info = zo_info()) == NULL)
        return NULL;
    free(names);
    names = NULL;
    int count = 0;
    for (int i = 0; i < info->nRes; i++)
        if ((info->resTable[i].flags & INDEX_NAME_FLAGS) == INDEX_NAME_FLAGS)
            count++;
    names = (char **)calloc((size_t)count + 1, sizeof(char *));
    if (names == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    int k = 0;
    for (int i = 0; i < info->nRes; i++)
        if ((info->resTable[i].flags & INDEX_NAME_FLAGS) == INDEX_NAME_FLAGS)
            names[k++] = info->resTable[i].name;
    return names;
}

static bool_t reqResourceInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_resourceInfoReq(xdrs, (struct resourceInfoReq *)record, hdr);
}

static bool_t replyResourceInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_resourceInfoReply(xdrs, (struct resourceInfoReply *)record, hdr);
}

struct zoResourceInfo *zo_sharedresourceinfo(char **resources, int *numResources, const char *hostName, int options)
{
    static struct resourceInfoReply reply;
    static ZORHeader replyHdr;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG1, "%s: Entering this routine...", "zo_sharedresourceinfo");
    if (reply.numResources > 0)
        xdr_zorfree((zoXdrFunc)replyResourceInfo, &reply, &replyHdr);
    memset(&reply, 0, sizeof(reply));
    if (numResources == NULL || *numResources < 0 || (*numResources > 0 && resources == NULL)) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    struct resourceInfoReq req;
    memset(&req, 0, sizeof(req));
    char empty[1] = "";
    char *all[1] = {empty};
    if (*numResources == 0 && resources == NULL) {
        req.numResourceNames = 1;
        req.resourceNames = all;
    } else {
        for (int i = 0; i < *numResources; i++)
            if (resources[i] == NULL || strlen(resources[i]) > SHARED_RES_NAME_MAX) {
                zoerrno = ZOE_BAD_RESOURCE;
                *numResources = i;
                return NULL;
            }
        req.numResourceNames = *numResources;
        req.resourceNames = resources;
    }
    char official[ZO_HOST_NAME_LEN];
    char blank[2] = " ";
    if (hostName == NULL) {
        req.hostName = blank;
    } else {
        if (strlen(hostName) > ZO_HOST_NAME_LEN - 1 ||
            ns_getHostNameByName_(hostName, official, (int)sizeof(official)) == NULL) {
            zoerrno = ZOE_BAD_HOSTNAME;
            return NULL;
        }
        req.hostName = official;
    }
    req.options = options;
    if (callVorn_(VORN_GET_RESOUINFO, &req, reqResourceInfo, &reply, replyResourceInfo, NULL, VORN_CALL_TCP,
                  &replyHdr) < 0)
        return NULL;
    *numResources = reply.numResources;
    return reply.resources;
}

// ---- GPU topology, CPU binding, host GPU information -----------------------

static bool_t replyTree(XDR *xdrs, void *record, ZORHeader *)
{
    return xtree_xdr(xdrs, (xnode *)record);
}

int zo_getGpuTopo(xnode **out)
{
    if (initenv_(NULL, NULL) < 0 || out == NULL)
        return -1;
    xnode *tree = NULL;
    if (xtree_new(&tree) < 0)
        return -1;
    const char *me = zo_getmyhostname2();
    std::string local = me != NULL ? me : "";
    if (me == NULL || callVorn_(VORN_GET_GPUTOPO, NULL, NULL, tree, replyTree, local.c_str(), VORN_CALL_LOCAL,
                                NULL) < 0) {
        xtree_destroy(tree);
        return me != NULL && (zoerrno == ZOE_NO_GPU_TOPOLOGY || zoerrno == ZOE_PROTOC_VORN) ? 0 : -1;
    }
    *out = tree;
    return 0;
}

static bool_t reqInt(XDR *xdrs, void *record, ZORHeader *)
{
    return xdr_int(xdrs, (int *)record);
}

static bool_t replyBindList(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_cpuBindInfoList(xdrs, (struct cpuBindInfoList *)record, hdr);
}

int zo_bindinfo(int daemonType, struct cpuBindInfoList *list)
{
    if (list == NULL)
        return -1;
    const char *me = zo_getmyhostname2();
    if (me == NULL)
        return -1;
    std::string local(me);
    if (callVorn_(VORN_GET_BINDINFO, &daemonType, reqInt, list, replyBindList, local.c_str(), 0, NULL) < 0)
        return -1;
    return list->numBind;
}

struct bindVar {
    int daemonType;
    int tag;
    const char *name;
};

static const struct bindVar bindVars[] = {
    {CPUBIND_MBD, 0, "KORVEND_MAIN"},     {CPUBIND_MBD, 1, "KORVEND_ESTDRV"},
    {CPUBIND_MBD, 2, "KORVEND_CONN"},     {CPUBIND_MBD, 3, "KORVEND_LOG"},
    {CPUBIND_MBD, 6, "KORVEND_OTHER"},    {CPUBIND_SBD, 0, "KORSIND_MAIN"},
    {CPUBIND_SBD, 4, "KORSIND_ESTIMATOR"}, {CPUBIND_SBD, 6, "KORSIND_OTHER"},
    {CPUBIND_VORN, 0, "VORN_MAIN"},       {CPUBIND_VORN, 5, "VORN_UDP"},
    {CPUBIND_VORN, 6, "VORN_OTHER"},
};

#define CPU_LIST_TEXT_MAX 511

void cpuBindInfo2Env(struct cpuBindInfoList *list)
{
    for (int i = 0; list != NULL && i < list->numBind; i++) {
        const struct cpuBindInfo *b = &list->bindList[i];
        if (b->daemonType < CPUBIND_MBD || b->daemonType > CPUBIND_VORN)
            continue;
        const char *var = NULL;
        for (const struct bindVar &v : bindVars)
            if (v.daemonType == b->daemonType && v.tag == b->threadTag)
                var = v.name;
        if (var == NULL) {
            zo_syslog(LOG_ERR, "%s: Unknown thread/process tag <%d>", "cpuBindInfo2Env", b->threadTag);
            continue;
        }
        // A list too long for the value ends at the last whole number.
        std::string value;
        for (int c = 0; c < b->numCpus; c++) {
            std::string num = std::to_string(b->cpuList[c]);
            size_t need = value.size() + (value.empty() ? 0 : 1) + num.size();
            if (need > CPU_LIST_TEXT_MAX)
                break;
            if (!value.empty())
                value += ' ';
            value += num;
        }
        putEnv(var, value.c_str());
    }
    putEnv("ZOR_INTELLIGENT_CPU_BIND_ENABLED", "Y");
}

void destroyCpuBindInfoList(struct cpuBindInfoList *list)
{
    if (list == NULL)
        return;
    for (int i = 0; i < list->numBind && list->bindList != NULL; i++)
        free(list->bindList[i].cpuList);
    free(list->bindList);
    free(list);
}

void freeHostGpuAttrFields(struct gpuAttr *attr)
{
    if (attr == NULL)
        return;
    free(attr->nvlinkMasks);
    attr->nvlinkMasks = NULL;
    attr->nNvlinks = 0;
}

void freeHostGpuLoadFields(struct gpuLoad *)
{
}

void zo_freeHostGpuInfoFields(struct hostGpuInfo *record)
{
    if (record == NULL)
        return;
    for (int i = 0; i < record->ngpus; i++) {
        if (record->gpuAttrs != NULL)
            freeHostGpuAttrFields(&record->gpuAttrs[i]);
        if (record->gpuLoads != NULL)
            freeHostGpuLoadFields(&record->gpuLoads[i]);
    }
    free(record->gpuAttrs);
    free(record->gpuLoads);
    record->gpuAttrs = NULL;
    record->gpuLoads = NULL;
    record->ngpus = 0;
    xtree_destroy(record->topology);
    record->topology = NULL;
}

void zo_freeHostGpuInfo(struct hostGpuInfo **record)
{
    if (record == NULL || *record == NULL)
        return;
    zo_freeHostGpuInfoFields(*record);
    // What the decoder gave the record beyond the fields above.
    for (int i = 0; i < (*record)->gKvs.numkvs && (*record)->gKvs.kvs != NULL; i++) {
        free((*record)->gKvs.kvs[i].key);
        free((*record)->gKvs.kvs[i].val);
    }
    free((*record)->gKvs.kvs);
    free(*record);
    *record = NULL;
}

void freeupZorLiveConf(struct zorLiveConf *conf)
{
    if (conf == NULL)
        return;
    free(conf->objectName);
    conf->objectName = NULL;
    if (conf->numPairs == 0)
        return;
    if (conf->keys == NULL || conf->values == NULL) {
        zo_syslog(LOG_ERR, "%s: invalid parameter: %d pairs without their keys or values", "freeupZorLiveConf",
                  conf->numPairs);
        return;
    }
    for (int i = 0; i < conf->numPairs; i++) {
        free(conf->keys[i]);
        free(conf->values[i]);
    }
    free(conf->keys);
    free(conf->values);
    conf->keys = NULL;
    conf->values = NULL;
}

static void freeGpuRecords(struct hostGpuInfo *records, int count)
{
    for (int i = 0; records != NULL && i < count; i++)
        zo_freeHostGpuInfoFields(&records[i]);
    free(records);
}

struct hostGpuInfo *expandHostGpuInfo(struct hostGpuInfoReply *reply)
{
    int n = reply->nHosts > 0 ? reply->nHosts : 0;
    struct hostGpuInfo *records = (struct hostGpuInfo *)calloc((size_t)(n > 0 ? n : 1), sizeof(struct hostGpuInfo));
    if (records == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    for (int i = 0; i < n; i++) {
        struct hostGpuInfo *h = &records[i];
        struct hostGpuInfo *w = reply->hosts[i];
        if (w == NULL)
            continue;
        mystrncpy(h->hostName, w->hostName, sizeof(h->hostName));
        if (w->ngpus > 0) {
            mystrncpy(h->gpuHostText, w->gpuHostText, sizeof(h->gpuHostText));
            h->gpuValue1 = w->gpuValue1;
            h->gpuValue2 = w->gpuValue2;
            h->gpuValue3 = w->gpuValue3;
            h->gpuAttrs = (struct gpuAttr *)calloc((size_t)w->ngpus, sizeof(struct gpuAttr));
            h->gpuLoads = (struct gpuLoad *)calloc((size_t)w->ngpus, sizeof(struct gpuLoad));
            bool ok = h->gpuAttrs != NULL && h->gpuLoads != NULL;
            if (ok)
                h->ngpus = w->ngpus;
            for (int g = 0; ok && g < w->ngpus; g++) {
                h->gpuAttrs[g] = w->gpuAttrs[g];
                h->gpuAttrs[g].nvlinkMasks = NULL;
                h->gpuAttrs[g].nNvlinks = 0;
                if (w->gpuAttrs[g].nNvlinks > 0 && w->gpuAttrs[g].nvlinkMasks != NULL) {
                    size_t bytes = (size_t)w->gpuAttrs[g].nNvlinks * sizeof(int);
                    h->gpuAttrs[g].nvlinkMasks = (int *)malloc(bytes);
                    ok = h->gpuAttrs[g].nvlinkMasks != NULL;
                    if (ok) {
                        memcpy(h->gpuAttrs[g].nvlinkMasks, w->gpuAttrs[g].nvlinkMasks, bytes);
                        h->gpuAttrs[g].nNvlinks = w->gpuAttrs[g].nNvlinks;
                    }
                }
                h->gpuLoads[g] = w->gpuLoads[g];
            }
            if (!ok) {
                if (h->ngpus == 0) {
                    free(h->gpuAttrs);
                    free(h->gpuLoads);
                    h->gpuAttrs = NULL;
                    h->gpuLoads = NULL;
                }
                freeGpuRecords(records, i + 1);
                zoerrno = ZOE_NO_MEM;
                return NULL;
            }
        }
        if (w->topology != NULL && w->topology->type != 0)
            h->topology = xtree_duplicate(w->topology);
        if (w->topology != NULL)
            xtree_fini(w->topology);
    }
    freeGpuRecords(gpuRecords, numGpuRecords);
    gpuRecords = records;
    numGpuRecords = n;
    return records;
}

static bool_t replyHostGpu(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_hostGpuInfoReply(xdrs, (struct hostGpuInfoReply *)record, hdr);
}

static void dropGpuReply(void)
{
    for (int i = 0; i < gpuReply.nHosts && gpuReply.hosts != NULL; i++)
        zo_freeHostGpuInfo(&gpuReply.hosts[i]);
    free(gpuReply.hosts);
    memset(&gpuReply, 0, sizeof(gpuReply));
}

struct hostGpuInfo *zo_gethostgpuinfo(const char *resReq, int *numhosts, char **hostlist, int listsize, int options)
{
    dropGpuReply();
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: Entering this routine...", "zo_gethostgpuinfo");
    std::vector<std::string> prefs;
    struct decisionReq req;
    const char *host;
    int callOptions;
    if (buildHostRequest(resReq, hostlist, listsize, options, &prefs, &req, &host, &callOptions) < 0)
        return NULL;
    std::vector<char *> p = prefPointers(prefs);
    req.numPrefs = (int)p.size();
    req.preferredHosts = p.data();
    std::string target = host != NULL ? host : "";
    if (callVornVarXdrSize_(VORN_GET_HOSTGPUINFO, &req, xdrDecisionRecord_, sizeDecisionRecord_, &gpuReply, replyHostGpu,
                            host != NULL ? target.c_str() : NULL, callOptions, NULL) < 0) {
        dropGpuReply();
        return NULL;
    }
    if (numhosts != NULL)
        *numhosts = gpuReply.nHosts;
    return expandHostGpuInfo(&gpuReply);
}
