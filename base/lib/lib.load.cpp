// Load queries and load adjustment: a host-selection request built from
// the caller's requirement, host list and index names, sent to the
// load-information daemon, and the host load records of its reply, which
// stay in one static reply until the next query.
#include "lib.load.h"
#include "lib.host.h"
#include "lib.misc.h"
#include "lib.vorn.h"
#include "lib.xdrvorn.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// Turns a caller's host names, index names and requirement into one request and hands back
// pointers into the shared reply. zo_load and zo_loadofhosts go through zo_loadinfo, which expands
// and resolves the names into preferredHosts from slot 1 on, adds the index filter and calls
// loadinfo_. That step fills slot 0 with the origin host, picks the transport, makes the call and
// releases the preferences. zo_loadadj takes its own route to the daemon and keeps nothing from
// its call, while zo_isgpures is a plain table lookup.
#define LOAD_EXACT         0x1
#define LOAD_SKIP_UNKNOWN  0x80000
#define LOAD_LOCAL_ONLY    0x40000
// Sent as numHosts when the caller wants zero hosts and either gives no list or names a cluster,
// so that no exact count is known.
#define LOAD_ALL_HOSTS     99999
#define LOAD_SHARED_RES    0x1
#define LOAD_GD_UNKNOWN    0x2
#define OFFICIAL_NAME_LEN  1025

int isGD_unknown_ = 0;
// Nothing here resets this flag, so one call of set_loadinfo_UseTcp rules out the local path for
// all later queries of the process.
static int loadinfo_useTcp = 0;
// loadinfo_ returns loadMatrix and indicies from here without copying them, so callers must not
// free them and must copy what they want to keep.
static struct loadReply loadReply_;

void set_loadinfo_UseTcp(void)
{
    loadinfo_useTcp = 1;
}

int is_loadinfo_useTcp(void)
{
    return loadinfo_useTcp;
}

// Joins the names with a colon after each one, so {"r1m", "ut"} becomes "r1m:ut:". A NULL or empty
// array gives an empty text. The result belongs to this function, and the next call frees it.
char *namestofilter_(char **names)
{
    static char *filter = NULL;
    free(filter);
    filter = NULL;
    std::string text;
    for (int i = 0; names != NULL && names[i] != NULL; i++)
        text += std::string(names[i]) + ":";
    filter = putstr_(text.c_str());
    if (filter == NULL)
        zoerrno = ZOE_NO_MEM;
    return filter;
}

// Gives the reply decoder the untyped signature that callVornVarXdrSize_ is passed; record must
// point to a loadReply.
static bool_t replyLoad(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_loadReply(xdrs, (struct loadReply *)record, hdr);
}

// Expects preferredHosts to be allocated with slot 0 empty, since that slot is overwritten. The
// request's preferences are released on every return path, so the caller must not free them again.
// On failure it returns NULL and leaves *numhosts and *namelist as they were.
struct hostLoad *loadinfo_(const char *resreq, struct decisionReq *req, const char *fromhost, int *numhosts,
                           char ***namelist)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "loadinfo_");
    // Cleared before the first early exit, so that freeDecisionPrefs_ is not handed a stale
    // requirement pointer.
    req->resReq = NULL;
    if (req->numHosts < 1) {
        zoerrno = ZOE_BAD_ARGS;
        freeDecisionPrefs_(req);
        return NULL;
    }
    const char *from = fromhost != NULL ? fromhost : zo_getmyhostname2();
    if (from == NULL) {
        freeDecisionPrefs_(req);
        return NULL;
    }
    // Slot 0 carries the host the query is made from; the hosts asked about start at slot 1.
    req->preferredHosts[0] = putstr_(from);
    req->resReq = putstr_(resreq != NULL ? resreq : " ");
    if (req->preferredHosts[0] == NULL || req->resReq == NULL) {
        zoerrno = ZOE_NO_MEM;
        freeDecisionPrefs_(req);
        return NULL;
    }
    int callOptions = VORN_CALL_TCP;
    // Holds when a single host is asked about itself: a list query, two preferences (the origin
    // and one name), one host wanted, and both names equal. Asking for h1 with fromhost h1
    // qualifies; a second name makes numPrefs 3 and the call goes over TCP.
    bool udp = !is_loadinfo_useTcp() && req->ofWhat == 1 && req->numPrefs == 2 && req->numHosts == 1 &&
               equalHost_(req->preferredHosts[1], req->preferredHosts[0]);
    if (udp) {
        callOptions = VORN_CALL_LOCAL;
        if (zo_isCallVornUdpOptimize())
            callVornUdpEnforceMulticast_(1);
    }
    // Declared outside the block below because host points into it until the call is made.
    std::string target;
    const char *host = NULL;
    // The local-only option is accepted just for a query that qualifies for the local path;
    // anything else fails with ZOE_BAD_ARGS. The bit is removed before the request is sent, and
    // without a fromhost the call is aimed at this host by name.
    if (req->options & LOAD_LOCAL_ONLY) {
        if (!udp) {
            zoerrno = ZOE_BAD_ARGS;
            callVornUdpEnforceMulticast_(0);
            freeDecisionPrefs_(req);
            return NULL;
        }
        req->options &= ~LOAD_LOCAL_ONLY;
        if (fromhost == NULL) {
            target = req->preferredHosts[0];
            host = target.c_str();
        }
    }
    int rc = callVornVarXdrSize_(VORN_LOAD, req, xdrDecisionRecord_, sizeDecisionRecord_, &loadReply_, replyLoad, host,
                                 callOptions, NULL);
    // The multicast setting outlives the call, so it is switched off here before the result is
    // examined and a failed call does not leave it on.
    if (isCallVornUdpEnforceMulticast_())
        callVornUdpEnforceMulticast_(0);
    freeDecisionPrefs_(req);
    if (rc < 0)
        return NULL;
    // The shared-resource flag is only ever raised here, while isGD_unknown_ is rewritten from
    // each successful reply.
    if (loadReply_.flags & LOAD_SHARED_RES)
        sharedResConfigured_ = 1;
    isGD_unknown_ = (loadReply_.flags & LOAD_GD_UNKNOWN) ? 1 : 0;
    if (numhosts != NULL)
        *numhosts = loadReply_.nEntry;
    *namelist = loadReply_.indicies;
    return loadReply_.loadMatrix;
}

// Both numhosts and namelist work in two directions. On entry *numhosts is the number of hosts
// wanted, with 0 for all, and *namelist may name the indices to fetch; on success they receive the
// record count and the reply's index names.
struct hostLoad *zo_loadinfo(const char *resreq, int *numhosts, int options, const char *fromhost, char **hostlist,
                             int listsize, char ***namelist)
{
    static const char fname[] = "zo_loadinfo";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);
    if (namelist == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    struct decisionReq req;
    memset(&req, 0, sizeof(req));
    bool withList = hostlist != NULL && listsize != 0;
    req.ofWhat = withList ? 1 : 0;
    req.options = options;
    mystrncpy(req.hostType, " ", sizeof(req.hostType));
    // A caller that passes no count asks for one host.
    int wanted = numhosts != NULL ? *numhosts : 1;
    req.numHosts = wanted;

    char **names = NULL;
    int n = 0;
    if (withList) {
        int failIndex = -1;
        n = expandHostlist(hostlist, listsize, &names, &failIndex, NULL);
        if (n < 0) {
            // Only error codes in this range are printed, with the offending entry if failIndex
            // lies inside the list and an empty text otherwise.
            if (zoerrno >= ZOE_CONDHOST_OPEN_BRACKET && zoerrno <= ZOE_ASKED_HOSTS)
                zo_perror(failIndex >= 0 && failIndex < listsize && hostlist[failIndex] != NULL ? hostlist[failIndex]
                                                                                              : "");
            return NULL;
        }
    }
    // Captures by reference and has to run on each return from here on. Without a list n is 0 and
    // names is NULL, so it does nothing. The request holds its own copies, so freeing these does
    // not touch it.
    auto freeNames = [&]() {
        for (int i = 0; i < n; i++)
            free(names[i]);
        free(names);
    };
    if (wanted == 0) {
        req.numHosts = withList ? n : LOAD_ALL_HOSTS;
        req.options &= ~LOAD_EXACT;
    }

    // One slot more than there are names, because slot 0 is kept for the origin host that
    // loadinfo_ fills in. Zeroed slots let the request be released when it is half built.
    req.preferredHosts = (char **)calloc((size_t)(withList ? n + 1 : 1), sizeof(char *));
    if (req.preferredHosts == NULL) {
        zoerrno = ZOE_NO_MEM;
        freeNames();
        return NULL;
    }
    req.numPrefs = 1;
    if (withList) {
        int skipped = 0;
        bool sawCluster = false;
        for (int i = 0; i < n; i++) {
            const char *name = names[i];
            char *kept = NULL;
            int isCluster = name != NULL ? zo_isclustername(name) : 0;
            if (isCluster < 0) {
                freeDecisionPrefs_(&req);
                freeNames();
                return NULL;
            }
            if (name == NULL) {
                zoerrno = ZOE_BAD_HOSTNAME;
            } else if (isCluster == 1) {
                sawCluster = true;
                kept = putstr_(name);
                if (kept == NULL)
                    zoerrno = ZOE_NO_MEM;
            } else {
                // For a name such as h1@c1 the host part alone is resolved and c1 must be a known
                // cluster. If h1 has the official name h1.dom, the entry sent is h1.dom@c1.
                const char *at = strchr(name, '@');
                std::string hostPart = at != NULL ? std::string(name, (size_t)(at - name)) : std::string(name);
                char official[OFFICIAL_NAME_LEN];
                if (ns_getHostNameByName_(hostPart.c_str(), official, (int)sizeof(official)) == NULL) {
                    // With the skip option an unknown host costs a message and one count; without
                    // it the whole query fails.
                    if (options & LOAD_SKIP_UNKNOWN) {
                        fprintf(stderr, "lovmek: %s %s\n", "unknown host name", hostPart.c_str());
                        skipped++;
                        continue;
                    }
                    zoerrno = ZOE_BAD_HOSTNAME;
                } else if (at != NULL) {
                    if (zo_isclustername(at + 1) != 1) {
                        zoerrno = ZOE_BAD_CLUSTER;
                    } else {
                        kept = putstr_((std::string(official) + "@" + (at + 1)).c_str());
                        if (kept == NULL)
                            zoerrno = ZOE_NO_MEM;
                    }
                } else {
                    kept = putstr_(official);
                    if (kept == NULL)
                        zoerrno = ZOE_NO_MEM;
                }
            }
            if (kept == NULL) {
                freeDecisionPrefs_(&req);
                freeNames();
                return NULL;
            }
            req.preferredHosts[req.numPrefs++] = kept;
        }
        // An exact request for 4 hosts with 3 names fails here. A cluster name lifts the check,
        // since it can stand for several hosts.
        if (n < wanted && (req.options & LOAD_EXACT) && !sawCluster) {
            zoerrno = ZOE_NO_HOST;
            freeDecisionPrefs_(&req);
            freeNames();
            return NULL;
        }
        if (sawCluster && wanted == 0) {
            req.numHosts = LOAD_ALL_HOSTS;
            req.options &= ~LOAD_EXACT;
        } else {
            // Each skipped name lowers the count: three names with 0 wanted and one unknown give 3
            // - 1 = 2. If every name was skipped the count reaches 0 and is rejected below.
            req.numHosts -= skipped;
        }
    }

    std::string composed;
    const char *sent = resreq;
    // Index names passed in become a filter section after the requirement, for example
    // "filter[r1m:ut:]" when there is no requirement. The composed string lives outside this block
    // because sent points into it.
    if (*namelist != NULL) {
        char *filter = namestofilter_(*namelist);
        if (filter == NULL) {
            zoerrno = ZOE_BAD_ARGS;
            freeDecisionPrefs_(&req);
            freeNames();
            return NULL;
        }
        composed = resreq == NULL ? "filter[" + std::string(filter) + "]"
                                  : std::string(resreq) + " filter[" + filter + "]";
        sent = composed.c_str();
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: loadReq.ofWhat=%d loadReq.numHosts=%d loadReq..numPrefs=%d", fname, req.ofWhat,
                  req.numHosts, req.numPrefs);
    if (req.numHosts <= 0) {
        zoerrno = ZOE_BAD_HOSTNAME;
        freeDecisionPrefs_(&req);
        freeNames();
        return NULL;
    }
    // The request's preferences now belong to loadinfo_, which leaves just the expanded names to
    // free.
    struct hostLoad *result = loadinfo_(sent, &req, fromhost, numhosts, namelist);
    freeNames();
    return result;
}

// Starts with a NULL index list, so no filter is added, and the index names of the reply are
// dropped.
struct hostLoad *zo_load(const char *resReq, int *numHosts, int options, const char *fromHost)
{
    char **names = NULL;
    return zo_loadinfo(resReq, numHosts, options, fromHost, NULL, 0, &names);
}

struct hostLoad *zo_loadofhosts(const char *resReq, int *numHosts, int options, const char *fromHost, char **hostList,
                                int listSize)
{
    char **names = NULL;
    return zo_loadinfo(resReq, numHosts, options, fromHost, hostList, listSize, &names);
}

static bool_t reqJobXfer(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_jobXfer(xdrs, (struct jobXfer *)record, hdr);
}

static int sizeJobXfer(void *record)
{
    return xdrsize_jobXfer((const struct jobXfer *)record);
}

// Edits the caller's entries in place: host names become official and negative task counts become
// 0. When a name does not resolve, the entries before it stay changed and nothing is sent.
int zo_loadadj(const char *resreq, struct placeInfo *entries, int count)
{
    if (count < 1 || entries == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    for (int i = 0; i < count; i++) {
        char official[OFFICIAL_NAME_LEN];
        if (ns_getHostNameByName_(entries[i].hostName, official, (int)sizeof(official)) == NULL) {
            zoerrno = ZOE_BAD_HOSTNAME;
            return -1;
        }
        mystrncpy(entries[i].hostName, official, sizeof(entries[i].hostName));
        if (entries[i].numTask < 0)
            entries[i].numTask = 0;
    }
    struct jobXfer xfer;
    xfer.numHosts = count;
    xfer.resReq = putstr_(resreq != NULL ? resreq : " ");
    // The entries are borrowed for the call, so resReq is the one field to free afterwards.
    xfer.placeInfo = entries;
    if (xfer.resReq == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int rc = callVornVarXdrSize_(VORN_LOADADJ, &xfer, reqJobXfer, sizeJobXfer, NULL, NULL, NULL, VORN_CALL_TCP, NULL);
    free(xfer.resReq);
    return rc < 0 ? -1 : 0;
}

struct gpuResName {
    const char *name;
    // True when any name that begins with this text matches, false when the whole name must be
    // equal.
    bool prefix;
};

// With a prefix row, gpu_ut also accepts gpu_ut0, and gpu_mode covers gpu_model as well;
// gpu_driver0 matches nothing because its row is exact.
static const struct gpuResName gpuResNames[] = {
    {"gpu_shared_avg_ut", false}, {"gpu_shared_avg_mut", false}, {"gpu_driver", false},
    {"gpu_temp", true},           {"gpu_ecc", true},             {"gpu_ut", true},
    {"gpu_mut", true},            {"gpu_mtotal", true},          {"gpu_mused", true},
    {"gpu_mode", true},           {"gpu_model", true},           {"gpu_pstate", true},
    {"gpu_status", true},         {"gpu_error", true},           {"gpu_factor", true},
    {"gpu_busid", true},          {"gpu_maxfactor", true},       {"gpu_matrix", true},
    {"gpu_topology", true},
};

int zo_isgpures(const char *name)
{
    if (name == NULL)
        return 0;
    for (const struct gpuResName &g : gpuResNames)
        if (g.prefix ? strncmp(name, g.name, strlen(g.name)) == 0 : strcmp(name, g.name) == 0)
            return 1;
    return 0;
}
