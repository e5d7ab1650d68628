// Request routing: callmaster sends through the job-query broker when one
// is configured, else to the master batch daemon through callkvd, and
// retries queries the daemon refuses while too many run. callkvd finds the
// master, picks its port or a query proxy and recovers from failed
// connections with the configured texts and pauses between passes.
#include "zuk.route.h"

#include <arpa/inet.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/times.h>

#include <random>
#include <string>

#include "zuk.conn.h"
#include "zuk.err.h"
#include "zuk.master.h"
#include "zuk.ports.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.trivak.h"
#include "lib.xdr.h"

// Operation codes of the requests that only read (isQueryReq).
static const int queryOpCodes[] = {
    2,   3,   5,   6,   7,   17,  18,  20,  24,  30,  36,  39,  47,  48,  60,  61,  91,  97, 119,
    121, 122, 124, 132, 135, 142, 161, 163, 164, 200, 201, 202, 203, 220, 222, 226, 230, 234,
};

// Query codes that always go to the query port.
static const int queryPortOpCodes[] = {2, 20, 91, 161, 163, 164, 226};


// "%M" is expanded by the log output: these formats go by pointer so that
// the printf checker does not misread them.
static const char callkvdFailedFmt[] = "%s: callkvd() failed: %M";
static const char calljwdFailedFmt[] = "%s: call_server() failed: %M\n";

static bool inTable(const int *table, size_t n, int code)
{
    for (size_t i = 0; i < n; i++)
        if (table[i] == code)
            return true;
    return false;
}

int isQueryReq(int opCode)
{
    return inTable(queryOpCodes, sizeof(queryOpCodes) / sizeof(queryOpCodes[0]), opCode) ? 1 : 0;
}

int setHandShakeFlag(int opCode)
{
    if (zukParams[ZP_ZOR_VX].paramValue != NULL)
        return CALL_SERVER_NO_HANDSHAKE;
    if (opCode == ZUK_OP_SUBMIT) {
        const char *v = zukParams[ZP_ZUK_ENABLE_SUB_HANDSHAKE].paramValue;
        return v != NULL && strcasecmp(v, "y") == 0 ? 0 : CALL_SERVER_NO_HANDSHAKE;
    }
    return opCode == ZUK_OP_NO_HANDSHAKE ? CALL_SERVER_NO_HANDSHAKE : 0;
}

int kvdTries(void)
{
    static int tries = -1;
    if (tries < 0) {
        const char *v = getenv("ZUK_NTRIES");
        tries = v != NULL ? atoi(v) : ZUK_UNLIMITED_TRIES;
    }
    return tries;
}

int kvdRetrySleep(void)
{
    const char *v = zukParams[ZP_ZUK_QUERY_RETRY_INTERVAL_STEP].paramValue;
    if (v == NULL)
        return ZUK_DEFAULT_RETRY_STEP;
    if (isint_(v) && atoi(v) > 0)
        return atoi(v);
    zo_syslog(LOG_WARNING,
              "%s: ZUK_QUERY_RETRY_INTERVAL_STEP value <%s> must be a positive integer. Setting to default "
              "value of %d seconds.",
              "kvdRetrySleep", v, ZUK_DEFAULT_RETRY_STEP);
    return ZUK_DEFAULT_RETRY_STEP;
}

// The pause between passes after a refused connection: the connect
// time-out, and never less than a second so that no retry loop spins.
static void pauseBetweenPasses(void)
{
    millisleep_((_zuk_conntimeout > 0 ? _zuk_conntimeout : 1) * MS_PER_SECOND);
}

static bool routeTracing(void)
{
    return (logclass & LC_TRACE) != 0;
}

static void closeChan(int *chan)
{
    if (*chan >= 0)
        chanClose_(*chan);
    *chan = -1;
}

// Decodes the header at the start of an encoded request.
static bool requestHeader(const char *fname, char *request, int length, ZORHeader *hdr)
{
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)length, XDR_DECODE);
    bool ok = xdr_ZORHeader(&xdrs, hdr);
    xdr_destroy(&xdrs);
    if (!ok)
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "xdr_ZORHeader");
    return ok;
}

// A daemon debug request asks the query port for its query operation.
static bool debugReqForQueryPort(char *request, int length, ZORHeader *reqHdr)
{
    XDR xdrs;
    xdrmem_create(&xdrs, request, (u_int)length, XDR_DECODE);
    ZORHeader hdr;
    zorAuth auth;
    struct debugReq dreq;
    memset(&auth, 0, sizeof(auth));
    memset(&dreq, 0, sizeof(dreq));
    bool ok = xdr_ZORHeader(&xdrs, &hdr) && xdr_zorAuth(&xdrs, &auth, reqHdr) &&
              xdr_debugReq(&xdrs, &dreq, reqHdr);
    xdr_destroy(&xdrs);
    if (!ok)
        zo_syslog(LOG_ERR, "%s: %s() failed.", "callkvd", "xdr_debugReq");
    if (auth.kind == ZOR_AUTH_KIND_CRED || auth.kind == ZOR_AUTH_KIND_EAUTH || auth.kind == ZOR_AUTH_KIND_INTERNAL)
        free(auth.k.trivak.data);
    free(dreq.hostName);
    free(dreq.logClassStr);
    return ok && dreq.opCode == ZUK_DEBUG_OP_QUERY;
}

static uint16_t masterPort(int opCode, bool remote, char *request, int length, ZORHeader *reqHdr)
{
    if (opCode == ZUK_OP_DEBUG)
        return debugReqForQueryPort(request, length, reqHdr) ? get_kvd_queryport() : get_kvd_port();
    if (!isQueryReq(opCode) || remote)
        return get_kvd_port();
    if (inTable(queryPortOpCodes, sizeof(queryPortOpCodes) / sizeof(queryPortOpCodes[0]), opCode))
        return get_kvd_queryport();
    return isQueryPortEnh() == 1 ? get_kvd_queryport() : get_kvd_port();
}

// The first usable proxy after the current one in list order, or -1.
static int nextUsableProxy(struct proxyEntry **list, int count, int current)
{
    for (int step = 1; step <= count; step++) {
        int i = ((current < 0 ? -1 : current) + step) % count;
        if (i != current && list[i]->status == PROXY_USABLE)
            return i;
    }
    return -1;
}

// A proxy picked at random, with a generator of our own so that the
// process-wide rand() sequence stays the caller's; a failed pick moves on
// to the next usable proxy.
static int pickProxy(struct proxyEntry **list, int count)
{
    struct tms t;
    std::minstd_rand gen((unsigned int)times(&t));
    gen();
    int index = (int)(1.0 * ((double)gen() / 2147483647.0) * 1000.0) % count;
    if (list[index]->status == PROXY_USABLE)
        return index;
    return nextUsableProxy(list, count, index);
}

// State of one callkvd call across its passes.
struct kvdRoute {
    const char *cluster;
    std::string host;
    std::string savedMaster;
    uint16_t port = 0;
    int options = 0;
    bool remote = false;
    ZORHeader reqHdr;
    struct proxyEntry **proxies = NULL;
    int nProxies = 0;
    bool usingProxy = false;
    int proxyIndex = -1;
};

static void dropProxies(kvdRoute *rt)
{
    clear_proxylist(rt->proxies, rt->nProxies);
    rt->proxies = NULL;
    rt->nProxies = 0;
}

// Port and options of the pass once the host is chosen.
static void routeOptions(kvdRoute *rt, char *request, int length)
{
    int op = rt->reqHdr.opcode;
    if (!rt->usingProxy)
        rt->port = masterPort(op, rt->remote, request, length, &rt->reqHdr);
    rt->options = setHandShakeFlag(op);
    if (op == ZUK_OP_SUBMIT)
        rt->options |= CALL_SERVER_KEEP_SOCK;
    if (rt->usingProxy)
        rt->options |= CALL_SERVER_PROXY;
    if (routeTracing())
        zo_syslog(LOG_DEBUG, "%s: kvd_port=%d", "callkvd", ntohs(rt->port));
}

// Steps of a fresh pass: master host, remote flag, request header, proxy.
// 0, or -1 when the call ends (the batch error number is set).
static int choosePass(kvdRoute *rt, char *request, int length)
{
    static const char fname[] = "callkvd";
    rt->remote = false;
    if (rt->cluster == NULL) {
        const char *master = getMasterName();
        if (master == NULL) {
            if (routeTracing())
                zo_syslog(LOG_DEBUG, "%s: getMasterName() failed", fname);
            return -1;
        }
        rt->host = master;
    } else {
        char *names[1] = {(char *)rt->cluster};
        int num = 1;
        struct clusterInfo *ci = zo_clusterinfo(NULL, &num, names, 1, 0);
        if (ci == NULL) {
            zo_syslog(LOG_DEBUG, "%s: zo_clusterinfo() failed", fname);
            zukerrno = ZUKE_UNKNOWN_CLUSTER;
            return -1;
        }
        if (!(ci->status & 1)) {
            zukerrno = ZUKE_UNKNOWN_CLUSTER;
            zo_syslog(LOG_DEBUG, "%s: Remote cluster not OK", fname);
            return -1;
        }
        rt->host = ci->masterName;
        if (rt->reqHdr.opcode == ZUK_OP_SUBMIT && getenv("ZOR_SUBMIT_TO_CLUSTER") != NULL &&
            isCmdFromFLForwardJob() == 1)
            pingVorn(rt->host.c_str());
    }
    if (routeTracing())
        zo_syslog(LOG_DEBUG, "%s: masterHost=%s", fname, rt->host.c_str());

    if (rt->cluster != NULL) {
        const char *local = zo_getclustername();
        if (local == NULL) {
            zo_syslog(LOG_DEBUG, "%s: zo_getclustername() failed", fname);
            zukerrno = ZUKE_ZOLIB;
            return -1;
        }
        rt->remote = strcmp(local, rt->cluster) != 0;
    }
    if (!requestHeader(fname, request, length, &rt->reqHdr))
        return -1;

    rt->usingProxy = false;
    if (isQueryReq(rt->reqHdr.opcode) && !rt->remote) {
        if (rt->proxies == NULL)
            rt->proxies = get_proxy_list(&rt->nProxies);
        uint16_t proxyPort = get_proxy_port();
        if (rt->proxies != NULL && rt->nProxies > 0 && proxyPort != 0) {
            int pick = pickProxy(rt->proxies, rt->nProxies);
            if (pick >= 0) {
                rt->proxyIndex = pick;
                rt->savedMaster = rt->host;
                rt->host = rt->proxies[pick]->host;
                rt->usingProxy = true;
                rt->port = proxyPort;
            }
        }
    }
    routeOptions(rt, request, length);
    return 0;
}

// Gives up the current proxy for the next usable one, or for the master.
static void nextProxy(kvdRoute *rt, char *request, int length)
{
    int next = rt->proxies != NULL ? nextUsableProxy(rt->proxies, rt->nProxies, rt->proxyIndex) : -1;
    if (next >= 0) {
        rt->proxyIndex = next;
        rt->host = rt->proxies[next]->host;
    } else {
        dropProxies(rt);
        rt->usingProxy = false;
        rt->proxyIndex = -1;
        rt->host = rt->savedMaster;
    }
    routeOptions(rt, request, length);
}

static void markProxyFailed(kvdRoute *rt)
{
    if (rt->proxies != NULL && rt->proxyIndex >= 0)
        rt->proxies[rt->proxyIndex]->status = PROXY_FAILED;
}

// The cached master names are stale after a failed pass.
static void forgetMaster(void)
{
    clearCachedMasterName();
    clearSubCachedMasterName();
}

int callkvd(const char *cluster, char *request, int length, char **reply, ZORHeader *header, int *socket,
            int hasExtra, struct lenData *extra)
{
    static const char fname[] = "callkvd";
    kvdRoute rt;
    rt.cluster = cluster;
    memset(&rt.reqHdr, 0, sizeof(rt.reqHdr));
    int attempt = 0;
    bool firstRefusal = true;
    int chan = -1;

    for (;;) {
        attempt++;
        if (!(rt.options & CALL_SERVER_WAIT_ONLY)) {
            rt.usingProxy = false;
            if (choosePass(&rt, request, length) < 0) {
                closeChan(&chan);
                dropProxies(&rt);
                return -1;
            }
        }
        bool newPass = false;
        while (!newPass) {
            int r = call_server(rt.host.c_str(), rt.port, request, length, reply, header, _zuk_conntimeout,
                                _zuk_recvtimeout, &chan, hasExtra, extra, rt.options);
            if (routeTracing())
                zo_syslog(LOG_DEBUG3, "call_server: cc=%d zukerrno=%d zoerrno=%d", r, zukerrno, zoerrno);

            if (r == 0 && rt.usingProxy && (rt.options & CALL_SERVER_PROXY)) {
                if (zukerrno == ZUKE_CONN_TIMEOUT) {
                    markProxyFailed(&rt);
                    zo_syslog(LOG_INFO, "%s:connection with proxy host<%s> times out.", fname, rt.host.c_str());
                    closeChan(&chan);
                    nextProxy(&rt, request, length);
                    continue;
                }
                if (zukerrno == ZUKE_TIME_OUT) {
                    markProxyFailed(&rt);
                    zo_syslog(LOG_INFO, "%s:waiting for kvd response times out.", fname);
                    closeChan(&chan);
                    newPass = true;
                    continue;
                }
                if (zukerrno == ZUKE_CONN_NONEXIST) {
                    // The proxy has no master connection yet: wait while
                    // attempts are left, then fail with its answer.
                    printKvdDownMsg();
                    pauseBetweenPasses();
                    closeChan(&chan);
                    if (attempt < kvdTries()) {
                        newPass = true;
                        continue;
                    }
                    dropProxies(&rt);
                    return -1;
                }
            }
            if (r >= 0) {
                if (socket != NULL)
                    *socket = chan;
                else
                    closeChan(&chan);
                dropProxies(&rt);
                return r;
            }

            rt.options &= ~(CALL_SERVER_WAIT_ONLY | CALL_SERVER_USE_SOCKET);
            if (rt.usingProxy && zukerrno != ZUKE_QUERY_LIMIT) {
                markProxyFailed(&rt);
                closeChan(&chan);
                nextProxy(&rt, request, length);
                continue;
            }
            if (rt.usingProxy || r != -2 || attempt >= kvdTries()) {
                closeChan(&chan);
                dropProxies(&rt);
                return -1;
            }

            switch (zukerrno) {
            case ZUKE_NOT_IN_CLUSTER:
                if (!firstRefusal) {
                    if (routeTracing())
                        zo_syslog(LOG_DEBUG, "%s: call_server() failed: %s", fname, zuk_sysmsg());
                    closeChan(&chan);
                    dropProxies(&rt);
                    return -1;
                }
                firstRefusal = false;
                forgetMaster();
                closeChan(&chan);
                newPass = true;
                continue;
            case ZUKE_ZOLIB:
                if (zoerrno == ZOE_TIME_OUT) {
                    printKvdBusyMsg();
                    if (chan >= 0 && rt.reqHdr.opcode == ZUK_OP_SUBMIT)
                        rt.options |= CALL_SERVER_WAIT_ONLY | CALL_SERVER_USE_SOCKET;
                } else {
                    printKvdConnectFailMsg();
                }
                break;
            case ZUKE_CONN_TIMEOUT:
                printKvdConnectFailMsg();
                break;
            case ZUKE_CONN_REFUSED:
                printKvdDownMsg();
                pauseBetweenPasses();
                break;
            default:
                if (routeTracing())
                    zo_syslog(LOG_DEBUG, "%s: call_server() failed: %s", fname, zuk_sysmsg());
                closeChan(&chan);
                dropProxies(&rt);
                return -1;
            }
            if (routeTracing())
                {
                const char *fmt = callkvdFailedFmt;
                zo_syslog(LOG_DEBUG, fmt, fname);
            }
            forgetMaster();
            if (!(rt.options & CALL_SERVER_WAIT_ONLY))
                closeChan(&chan);
            newPass = true;
        }
    }
}

// QW_NTRIES: the tries of the broker route; unset or not an integer is
// unlimited, 0 turns the route off.
static int brokerTries(void)
{
    const char *v = getenv("QW_NTRIES");
    if (v == NULL)
        return ZUK_UNLIMITED_TRIES;
    return my_atoi(v, ZUK_UNLIMITED_TRIES, -1);
}

static int brokerRoute(char *request, int length, char **reply, ZORHeader *header, int *socket, int hasExtra,
                       struct lenData *extra, int tries)
{
    for (int attempt = 1; attempt <= tries; attempt++) {
        bool more = attempt < tries;
        int r = callQw(request, length, reply, header, socket, hasExtra, extra);
        if (r == 0 && header->opcode == ZUKE_QW_NO_MASTER) {
            if (more) {
                fputs("quelwin could not reach the korvend ... still trying\n", stderr);
                pauseBetweenPasses();
            }
            clearCachedMasterName();
            continue;
        }
        if (r != -2)
            return r;
        switch (zukerrno) {
        case ZUKE_CONN_TIMEOUT:
            if (more)
                fputs("Cannot connect to quelwin. Please wait ...\n", stderr);
            break;
        case ZUKE_CONN_REFUSED:
            if (more) {
                fputs("quelwin is down. Please wait ...\n", stderr);
                pauseBetweenPasses();
            }
            break;
        case ZUKE_ZOLIB:
            if (more)
                fputs(zoerrno == ZOE_TIME_OUT ? "quelwin is processing your request. Please wait ...\n"
                                              : "Cannot connect to quelwin. Please wait ...\n",
                      stderr);
            break;
        default:
            if (routeTracing())
                zo_syslog(LOG_DEBUG, "%s: callQw() failed: %s", "callmaster", zuk_sysmsg());
            return -1;
        }
        clearCachedMasterName();
    }
    return -1;
}

int callmaster(const char *cluster, char *request, int length, char **reply, ZORHeader *header, int *socket,
               int hasExtra, struct lenData *extra)
{
    if (routeTracing())
        zo_syslog(LOG_DEBUG1, "%s: Entering this routine...", "callmaster");
    if (cluster == NULL)
        cluster = isCmdFromYKJob();
    const char *forward = getenv("ZOR_SUBMIT_TO_CLUSTER");
    if (cluster == NULL && header->opcode == ZUK_OP_SUBMIT && forward != NULL && isCmdFromFLForwardJob() == 1)
        cluster = forward;

    if (cluster == NULL && getQwPort() != 0) {
        int tries = brokerTries();
        if (tries > 0)
            return brokerRoute(request, length, reply, header, socket, hasExtra, extra, tries);
    }

    int op = header->opcode;
    int tries = kvdTries();
    int step = kvdRetrySleep();
    for (int k = 1;; k++) {
        int r = callkvd(cluster, request, length, reply, header, socket, hasExtra, extra);
        if (!isQueryReq(op))
            return r;
        int code = r < 0 ? (zukerrno & 0xffff) : header->opcode;
        if (code != ZUKE_QUERY_LIMIT && code != ZUKE_QUERY_LIMIT2)
            return r;
        printKvdRetryMsg();
        if (tries != ZUK_UNLIMITED_TRIES && --tries == 0) {
            fputs("\n", stderr);
            return r;
        }
        // The refusal's body is not the caller's: only the last one is kept.
        if (reply != NULL && *reply != NULL) {
            free(*reply);
            *reply = NULL;
        }
        if (socket != NULL)
            closeChan(socket);
        if (zukParams[ZP_ZUK_KVD_QUERY_RETRY_MSG].paramValue == NULL)
            fprintf(stderr, "retrying in %d second(s).\n", step * k);
        millisleep_(step * MS_PER_SECOND * k);
    }
}

int callQw(char *request, int length, char **reply, ZORHeader *header, int *socket, int hasExtra,
           struct lenData *extra)
{
    static const char fname[] = "callqw";
    const char *host = getQwHost();
    if (host == NULL) {
        zo_syslog(LOG_DEBUG, "%s: getQwHost() failed", fname);
        return -1;
    }
    uint16_t port = getQwPort();
    if (port == 0) {
        zo_syslog(LOG_DEBUG, "%s: getQwPort() failed", fname);
        return -1;
    }
    ZORHeader reqHdr;
    if (!requestHeader(fname, request, length, &reqHdr))
        return -1;
    int options = setHandShakeFlag(reqHdr.opcode);
    if (routeTracing()) {
        zo_syslog(LOG_DEBUG, "%s: qwHost=%s", fname, host);
        zo_syslog(LOG_DEBUG, "%s: qwPort=%d", fname, ntohs(port));
    }
    int r = call_server(host, port, request, length, reply, header, _zuk_conntimeout, _zuk_recvtimeout, socket,
                        hasExtra, extra, options);
    if (routeTracing())
        zo_syslog(LOG_DEBUG3, "%s: rc=%d zukerrno=%d zoerrno=%d", fname, r, zukerrno, zoerrno);
    return r;
}

int calljwd(char *request, int length, char **reply, ZORHeader *header, int *socket, int hasExtra,
            struct lenData *extra)
{
    static const char fname[] = "calljwd";
    const char *cluster = zukParams[ZP_ZUK_JWD_CLUSTER].paramValue;
    if (cluster == NULL) {
        zukerrno = ZUKE_JWD_CLUSTER;
        return -1;
    }
    char *names[1] = {(char *)cluster};
    int num = 1;
    struct clusterInfo *ci = zo_clusterinfo(NULL, &num, names, 1, 0);
    if (ci == NULL) {
        zukerrno = zoerrno == ZOE_BAD_CLUSTER ? ZUKE_JWD_CLUSTER : ZUKE_ZOLIB;
        return -1;
    }
    if (!(ci->status & 1)) {
        zukerrno = ZUKE_JWD_CLUSTER;
        return -1;
    }
    std::string host = ci->masterName;
    int r = -1;
    for (int attempt = 1;; attempt++) {
        ZORHeader reqHdr;
        if (!requestHeader(fname, request, length, &reqHdr))
            return r;
        uint16_t port = get_jwd_port();
        if (routeTracing())
            zo_syslog(LOG_DEBUG, "%s: jwdPort=%d", fname, ntohs(port));
        r = call_server(host.c_str(), port, request, length, reply, header, _zuk_conntimeout, _zuk_recvtimeout,
                        socket, hasExtra, extra, 0);
        if (r >= 0 || r != -2)
            return r;
        switch (zukerrno) {
        case ZUKE_ZOLIB:
            fputs(zoerrno == ZOE_TIME_OUT ? "JWD is processing your request. Please wait ...\n"
                                          : "JWD is down. Please wait...\n",
                  stderr);
            break;
        case ZUKE_CONN_TIMEOUT:
            fputs("Cannot connect to JWD. Please wait ...\n", stderr);
            break;
        case ZUKE_CONN_REFUSED:
            fputs("JWD is down. Please wait...\n", stderr);
            pauseBetweenPasses();
            break;
        default:
            zo_syslog(LOG_DEBUG, "%s: call_server() failed: %s\n", fname, zuk_sysmsg());
            return r;
        }
        const char *fmt = calljwdFailedFmt;
        zo_syslog(LOG_DEBUG, fmt, fname);
        if (attempt >= kvdTries())
            return r;
    }
}

int cmdCallHVD_(const char *host, char *request, int length, char **reply, ZORHeader *header, int *socket)
{
    static const char fname[] = "cmdCallHVD_";
    uint16_t port = get_hvd_port();
    if (routeTracing())
        zo_syslog(LOG_DEBUG, "%s: hvd_port=%d", fname, ntohs(port));
    int r = call_server(host, port, request, length, reply, header, _zuk_conntimeout,
                        _zuk_recvtimeout > 0 ? _zuk_recvtimeout : ZUK_HVD_RECVTIMEOUT, socket, 0, NULL,
                        CALL_SERVER_NO_HANDSHAKE);
    if (r < 0) {
        zo_syslog(LOG_DEBUG, "%s: cc=%d zukerrno=%d zoerrno=%d", fname, r, zukerrno, zoerrno);
        return -1;
    }
    return r;
}

int callmasterAuth_(int opcode, void *body, zoXdrFunc codec, int bodySize, char **reply, ZORHeader *replyHdr)
{
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    *reply = NULL;
    if (authTicketTokens_(&auth, NULL, NULL, NULL) == -1)
        return -1;
    int size = bodySize + xdr_zorAuthSize(&auth) + getZorHeaderLen();
    char *request = NULL;
    int len = encodeRequest_(opcode, body, codec, &auth, size, &request);
    releaseCredential_(&auth);
    if (len < 0)
        return -1;
    int cc = callmaster(NULL, request, len, reply, replyHdr, NULL, 0, NULL);
    free(request);
    if (cc < 0) {
        free(*reply);
        *reply = NULL;
        return -1;
    }
    zukerrno = replyHdr->opcode;
    return cc;
}
