// Server connection and reply exchange: connects to a batch daemon (with a
// second try when the host's address changed), performs the optional
// handshake, sends one framed request through the channel layer and reads
// the reply header and body. A caller that takes the socket keeps the
// connection, for instance to read the records of a streamed query.
#include "zuk.conn.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/times.h>
#include <unistd.h>

#include <arpa/inet.h>

#include "zuk.master.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.msleep.h"
#include "lib.rdwr.h"
#include "lib.sock.h"
#include "lib.xdr.h"
#include "lib.misc.h"

chanBuf *sndBuf = NULL;
time_t preConnTime = 0;
int zuk_kvd_version = -1;

// Set by a host program through _setInternalKey; then requests carry it.
static char *internalKey = NULL;

// Base error numbers after which a raw header read counts as a failed
// system call rather than an undecodable header.
static const int rawReadSysErrors[] = {
    ZOE_MSG_SYS, ZOE_SOCK_SYS, ZOE_ACCEPT_SYS, ZOE_SIG_SYS, ZOE_WAIT_SYS, ZOE_EXECV_SYS, ZOE_LIMIT_SYS,
    ZOE_FILE_SYS, ZOE_CONN_SYS, ZOE_SELECT_SYS, ZOE_PIPE, ZOE_ESUB, ZOE_MISC_SYS, ZOE_REGISTRY_SYS,
};

#define SECONDS_TO_MS 1000

// "%M" is expanded by the log output: the format goes by pointer so that
// the printf checker does not misread it.
static const char failedZoFmtText[] = "%s: %s() failed. %M.";
static const char *failedZoFmt(void)
{
    return failedZoFmtText;
}

// ---- Connection ------------------------------------------------------------

// One connect of a new channel to the address: limited to the time-out, or
// only started when the time-out is negative. The channel, or -1 with the
// batch error number set when no channel could be opened and -2 when the
// connect failed (errno and zoerrno then tell why).
static int connectOnce(const struct sockaddr *addr, int timeout, int privileged)
{
    int chan = chanClientSocketExt_(addr->sa_family, CHAN_TYPE_STREAM, 0, privileged ? CHAN_OPT_PRIVPORT : 0);
    if (chan < 0) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    int cc;
    if (timeout >= 0) {
        cc = chanConnectExt_(chan, addr, timeout * SECONDS_TO_MS, 0);
    } else {
        cc = chanOpen2Ext_(chan, addr, 0);
        preConnTime = time(NULL);
    }
    if (cc < 0) {
        int savedErrno = errno, savedZoerrno = zoerrno;
        chanClose_(chan);   // a failed start has already released the slot
        errno = savedErrno;
        zoerrno = savedZoerrno;
        return -2;
    }
    return chan;
}

// Copies the first address of a chain into the caller's buffer with the port.
static void takeAddress(const struct addrinfo *ai, struct sockaddr_storage *addr, uint16_t port)
{
    memset(addr, 0, sizeof(*addr));
    size_t len = ai->ai_addrlen < ZO_SOCKADDR_BUF ? ai->ai_addrlen : ZO_SOCKADDR_BUF;
    memcpy(addr, ai->ai_addr, len);
    sockaddr_setport((struct sockaddr *)addr, port);
}

int serv_connect(const char *host, uint16_t port, int timeout, int privileged)
{
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == NULL) {
        zukerrno = ZUKE_BAD_HOST;
        return -1;
    }
    struct sockaddr_storage addr;
    takeAddress(ai, &addr, port);
    ns_freeaddrinfo(ai);

    if (geteuid() != 0 || _zuk_nonPriviledgePort == 1)
        privileged = 0;

    int chan = connectOnce((struct sockaddr *)&addr, timeout, privileged);
    if (chan == -1)
        return -1;
    if (chan == -2) {
        // The cached address may be stale: try the host's fresh address once.
        int savedErrno = errno, savedZoerrno = zoerrno;
        struct addrinfo *fresh = ns_refreshEntryByName_(host);
        if (fresh == NULL) {
            zukerrno = ZUKE_BAD_HOST;
            return -1;
        }
        if (sockaddr_cmpaddr(fresh->ai_addr, (struct sockaddr *)&addr) != 0) {
            takeAddress(fresh, &addr, port);
            chan = connectOnce((struct sockaddr *)&addr, timeout, privileged);
            if (chan == -1) {
                ns_freeaddrinfo(fresh);
                return -1;
            }
        } else {
            errno = savedErrno;
            zoerrno = savedZoerrno;
        }
        ns_freeaddrinfo(fresh);
    }
    if (chan < 0) {
        if (zoerrno == ZOE_TIME_OUT)
            zukerrno = ZUKE_CONN_TIMEOUT;
        else if (zoerrno == ZOE_CONN_SYS && errno == ECONNREFUSED)
            zukerrno = ZUKE_CONN_REFUSED;
        else
            zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    return chan;
}

int handShake_(int chan, char perform, int timeout)
{
    if (perform == 0)
        return 0;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.opcode = ZUK_HANDSHAKE_REQ;
    char buf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    xdrmem_create(&xdrs, buf, sizeof(buf), XDR_ENCODE);
    bool_t encoded = xdr_ZORHeader(&xdrs, &hdr);
    xdr_destroy(&xdrs);
    if (!encoded) {
        zukerrno = ZUKE_XDR;
        return -1;
    }
    chanBuf request;
    memset(&request, 0, sizeof(request));
    request.data = buf;
    request.len = getZorHeaderLen();
    chanBuf reply;
    memset(&reply, 0, sizeof(reply));
    ZORHeader answer;
    memset(&answer, 0, sizeof(answer));
    int cc = chanRpc_(chan, &request, &reply, &answer, timeout * SECONDS_TO_MS);
    free(reply.data);
    if (cc < 0) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    if (answer.opcode == ZUK_HANDSHAKE_OK)
        return 0;
    zukerrno = answer.opcode;
    return -1;
}

// ---- Connect timing --------------------------------------------------------

void callClockRead_(struct callClock_ *reading)
{
    reading->real = times(&reading->cpu);
}

void logCallTime_(int level, const char *label, const struct callClock_ *start)
{
    struct callClock_ end;
    callClockRead_(&end);
    zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", level, label,
              ticksToMs_(end.real - start->real), ticksToMs_(end.cpu.tms_utime - start->cpu.tms_utime),
              ticksToMs_(end.cpu.tms_stime - start->cpu.tms_stime));
}

// serv_connect, timed for the profiler and the timing log when either asks.
static int timedConnect(const char *host, uint16_t port, int timeout, int privileged)
{
    static int site = 0;
    static const char label[] = "call_server:server_connect";
    bool profiled = clockticks > 0 && funcProfile_trackTime(1);
    bool logged = clockticks > 0 && timinglevel >= 2;
    if (!profiled && !logged)
        return serv_connect(host, port, timeout, privileged);

    struct callClock_ start, end;
    if (profiled)
        funcProfile_enterFunc(&site);
    callClockRead_(&start);
    int chan = serv_connect(host, port, timeout, privileged);
    if (profiled) {
        callClockRead_(&end);
        funcProfile_leaveFunc(&site, label, ticksToUs_(end.real - start.real),
                              ticksToUs_(end.cpu.tms_utime - start.cpu.tms_utime),
                              ticksToUs_(end.cpu.tms_stime - start.cpu.tms_stime));
    }
    if (logged)
        logCallTime_(1, label, &start);
    return chan;
}

// ---- Exchange --------------------------------------------------------------

// Hands the channel to the caller through the socket pointer, or closes it.
static void keepOrClose(int chan, int *socket)
{
    if (socket != NULL)
        *socket = chan;
    else
        chanClose_(chan);
}

// Queues the request (and the extra data behind its length word) on the
// channel in non-blocking mode; 0 or -1 after closing the channel.
static int enqueueRequest(int chan, const char *request, int requestLength, int hasExtra, const struct lenData *extra,
                          int options)
{
    if (chanSetMode_(chan, CHAN_MODE_NONBLOCK) < 0) {
        zo_syslog(LOG_ERR, failedZoFmt(), "callserver", "chanSetMode");
        chanClose_(chan);
        return -1;
    }
    bool withExtra = hasExtra && extra != NULL;
    int total = requestLength + (withExtra ? extra->len + (int)sizeof(uint32_t) : 0);
    if (total == 0)
        return 0;
    if (chanAllocBuf_(&sndBuf, total) < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "call_server", "chanAllocBuf_", total);
        chanClose_(chan);
        return -1;
    }
    sndBuf->len = total;
    memcpy(sndBuf->data, request, (size_t)requestLength);
    if (withExtra) {
        uint32_t word = htonl((uint32_t)extra->len);
        memcpy(sndBuf->data + requestLength, &word, sizeof(word));
        if (extra->len > 0)
            memcpy(sndBuf->data + requestLength + sizeof(word), extra->data, (size_t)extra->len);
    }
    if (!(options & (CALL_SERVER_NO_TIMEOUT | CALL_SERVER_NO_TIMEOUT2)) && chanEnqueue_(chan, sndBuf) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, errno= %d.", "call_server", "chanEnqueue_", cherrno);
        chanFreeBuf_(sndBuf);
        sndBuf = NULL;
        chanClose_(chan);
        return -1;
    }
    return 0;
}

int call_server(const char *host, uint16_t port, char *request, int requestLength, char **reply, ZORHeader *header,
                int connectTimeout, int receiveTimeout, int *socket, int hasExtra, struct lenData *extra, int options)
{
    static const char fname[] = "call_server";

    if (reply != NULL)
        *reply = NULL;
    zukerrno = ZUKE_NO_ERROR;
    // Queued requests are never answered here.
    if (options & CALL_SERVER_ENQUEUE_ONLY)
        options |= CALL_SERVER_NO_WAIT_REPLY;

    int chan;
    if (options & CALL_SERVER_USE_SOCKET) {
        if (socket == NULL) {
            zo_syslog(LOG_ERR, "%s: CALL_SERVER_USE_SOCKET defined, but %s is NULL", fname, "connectedSock");
            zukerrno = ZUKE_BAD_ARG;
            return -2;
        }
        chan = *socket;
    } else {
        int timeout = (options & (CALL_SERVER_NO_TIMEOUT | CALL_SERVER_NO_TIMEOUT2)) ? -1 : connectTimeout;
        chan = timedConnect(host, port, timeout, (options & CALL_SERVER_NO_PRIVPORT) ? 0 : 1);
        if (chan < 0)
            return -2;
    }

    // A caller's socket was connected, and shaken hands on, by an earlier
    // call: a second handshake would meet the pending reply instead.
    if (!(options & (CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_USE_SOCKET)) && handShake_(chan, 1, connectTimeout) < 0) {
        chanClose_(chan);
        zo_syslog(LOG_DEBUG, "%s: handShake_(socket=%d, conn_timeout=%d) failed", fname, chan, connectTimeout);
        return -2;
    }

    chanBuf extraBuf;
    memset(&extraBuf, 0, sizeof(extraBuf));
    chanBuf requestBuf;
    memset(&requestBuf, 0, sizeof(requestBuf));
    requestBuf.data = request;
    requestBuf.len = requestLength;
    if (hasExtra && extra != NULL) {
        extraBuf.data = extra->data;
        extraBuf.len = extra->len;
        requestBuf.forw = &extraBuf;
    }

    chanBuf replyBuf;
    memset(&replyBuf, 0, sizeof(replyBuf));
    if (options & CALL_SERVER_ENQUEUE_ONLY) {
        if (enqueueRequest(chan, request, requestLength, hasExtra, extra, options) < 0)
            return -2;
    } else {
        int cc = chanRpc_(chan, (options & CALL_SERVER_WAIT_ONLY) ? NULL : &requestBuf,
                          (options & CALL_SERVER_NO_WAIT_REPLY) ? NULL : &replyBuf, header,
                          receiveTimeout * SECONDS_TO_MS);
        if (cc < 0) {
            zukerrno = ZUKE_ZOLIB;
            if ((options & CALL_SERVER_KEEP_SOCK) && socket != NULL)
                *socket = chan;
            else
                chanClose_(chan);
            return (options & CALL_SERVER_NO_HANDSHAKE) ? -2 : -1;
        }
        if ((options & CALL_SERVER_PROXY) && !(options & CALL_SERVER_NO_WAIT_REPLY) &&
            (header->opcode == ZUKE_TIME_OUT || header->opcode == ZUKE_CONN_TIMEOUT ||
             header->opcode == ZUKE_CONN_NONEXIST))
            zukerrno = header->opcode;
    }

    if (options & CALL_SERVER_NO_WAIT_REPLY) {
        keepOrClose(chan, socket);
        return 0;
    }
    if (reply != NULL)
        *reply = replyBuf.data;
    else
        free(replyBuf.data);
    keepOrClose(chan, socket);
    return (int)header->length;
}

// ---- Replies of a kept connection ------------------------------------------

static bool rawReadSysError(int err)
{
    for (int e : rawReadSysErrors)
        if (e == err)
            return true;
    return false;
}

int getServerMsg(int fd, ZORHeader *header, char **body)
{
    static const char fname[] = "getServerMsg";
    char buf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    xdrmem_create(&xdrs, buf, sizeof(buf), XDR_DECODE);
    int cc = readDecodeHdr_(fd, buf, b_read_fix, &xdrs, header);
    xdr_destroy(&xdrs);
    if (cc < 0) {
        if (rawReadSysError(zoerrno)) {
            zukerrno = ZUKE_SYS_CALL;
            zo_syslog(LOG_ERR, "%s: readDecodeHdr_() failed for read reply header from korvend: %m", fname);
        } else {
            zukerrno = ZUKE_XDR;
        }
        close(fd);
        return -1;
    }
    zuk_kvd_version = header->version;
    if (header->length == 0)
        return 0;
    if (header->length > (uint32_t)ZUK_MAX_RAW_REPLY) {
        close(fd);
        zukerrno = ZUKE_PROTOCOL;
        zo_syslog(LOG_ERR, "%s: korvend's reply header length <%d> is greater than <%d>", fname,
                  (int)header->length, ZUK_MAX_RAW_REPLY);
        return -1;
    }
    int len = (int)header->length;
    *body = (char *)malloc((size_t)len);
    if (*body == NULL) {
        close(fd);
        zukerrno = ZUKE_NO_MEM;
        zo_syslog(LOG_ERR, "call_server: malloc (%d) failed:%m", len);
        return -1;
    }
    if (b_read_fix(fd, *body, len) != len) {
        close(fd);
        free(*body);
        *body = NULL;
        zukerrno = ZUKE_SYS_CALL;
        zo_syslog(LOG_ERR, "%s: b_read_fix() failed for read message from korvend: %m", fname);
        return -1;
    }
    return len;
}

int readNextPacketKept_(char **kept, int *keptSize, char **body, int timeout, ZORHeader *header, int socket)
{
    if (socket < 0) {
        zukerrno = ZUKE_CONN_NONEXIST;
        return -1;
    }
    // Packets follow each other on the stream: read them in large blocks.
    if (chanReadAhead_(socket) < 0) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    int len = chanReadReplyKept_(socket, kept, keptSize, body, header, timeout * SECONDS_TO_MS);
    if (len < 0) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    if (len == 0) {
        chanClose_(socket);
        zukerrno = ZUKE_EOF;
        return -1;
    }
    return (int)header->reserved1;
}

int readNextPacket(char **body, int timeout, ZORHeader *header, int socket)
{
    char *data = NULL;
    int size = 0;
    int more = readNextPacketKept_(&data, &size, NULL, timeout, header, socket);
    if (more < 0) {
        free(data);
        return -1;
    }
    *body = data;
    return more;
}

int closeSession(int socket)
{
    return chanClose_(socket);
}

// ---- Authentication blocks -------------------------------------------------

int authWithoutTrivak_(zorAuth *auth)
{
    static const char fname[] = "authWithoutTrivak_";
    if (auth == NULL) {
        zo_syslog(LOG_ERR, "%s: auth is NULL.", fname);
        return -1;
    }
    memset(auth, 0, sizeof(*auth));
    auth->uid = (int)getuid();
    if (getZORUser_(auth->userName, sizeof(auth->userName)) != 0) {
        zo_syslog(LOG_ERR, failedZoFmt(), fname, "getZORUser_");
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    auth->gid = (int)getgid();
    auth->kind = ZOR_AUTH_KIND_DEFAULT;
    return 0;
}

static void replaceText(char **slot, const char *text)
{
    free(*slot);
    *slot = text != NULL ? strdup(text) : NULL;
}

// A failed pass of a submission may have used a stale master: forget it
// (and the host when it was that master) so that the next pass looks again.
static bool forgetSubmissionMaster(const char **host, bool hostWasCachedMaster)
{
    if (!isUsedBySubmission || subCachedMasterName == NULL)
        return false;
    if (hostWasCachedMaster)
        *host = NULL;
    clearSubCachedMasterName();
    replaceText(&subCachedClusterName, NULL);
    return true;
}

int authTicketTokens_(zorAuth *auth, int *ticket, const char *host, struct authAuxInfo *principal)
{
    static const char fname[] = "authTicketTokens_";
    struct authAuxInfo localPrincipal;
    char service[ZUK_SERVICE_PRINCIPAL_LEN];
    char clusterName[ZO_CLUSTER_NAME_LEN];

    if (ticket != NULL)
        ticket[0] = ticket[1] = 0;
    if (principal == NULL) {
        memset(&localPrincipal, 0, sizeof(localPrincipal));
        principal = &localPrincipal;
    }
    const char *target = host;
    for (int pass = 1; pass <= 2; pass++) {
        if (isUsedBySubmission && subCachedClusterName != NULL) {
            snprintf(clusterName, sizeof(clusterName), "%s", subCachedClusterName);
        } else {
            const char *local = zo_getclustername();
            if (local == NULL) {
                zukerrno = ZUKE_ZOLIB;
                return -1;
            }
            snprintf(clusterName, sizeof(clusterName), "%s", local);
            if (isUsedBySubmission)
                replaceText(&subCachedClusterName, clusterName);
        }

        bool toMaster = host == NULL;
        if (toMaster) {
            if (target == NULL)
                target = getMasterName();
            if (target == NULL)
                return -1;
            snprintf(service, sizeof(service), "korvend@%s", clusterName);
            principal->server = service;
        } else {
            principal->server = "halvend";
            principal->clusterName = clusterName;
        }
        principal->client = "user";
        bool targetIsCachedMaster = subCachedMasterName != NULL && target != NULL &&
                                    strcmp(target, subCachedMasterName) == 0;

        if (internalKey != NULL) {
            if (getZORUser_(auth->userName, sizeof(auth->userName)) == 0) {
                char *copy = strdup(internalKey);
                if (copy == NULL) {
                    zukerrno = ZUKE_NO_MEM;
                    return -1;
                }
                auth->kind = ZOR_AUTH_KIND_INTERNAL;
                auth->k.trivak.data = copy;
                auth->k.trivak.len = (int)strlen(internalKey) + 1;
                return 0;
            }
            if (pass == 1 && forgetSubmissionMaster(&target, targetIsCachedMaster))
                continue;
            zo_syslog(LOG_ERR, failedZoFmt(), fname, "getZORUser_");
            zoerrno = ZOE_BADUSER;
            zukerrno = ZUKE_BATCHLIB;
            return -1;
        }

        if (getAuth_(auth, target, principal) == 0)
            return 0;
        if (pass == 1 && forgetSubmissionMaster(&target, targetIsCachedMaster))
            continue;
        zukerrno = ZUKE_ZOLIB;
        releaseCredential_(auth);
        return -1;
    }
    return -1;
}

void _setInternalKey(const char *key)
{
    if (key == NULL)
        return;
    replaceText(&internalKey, key);
}

// ---- CPU factors -----------------------------------------------------------

float *getCpuFactor(const char *name, int isHost)
{
    for (;;) {
        float *factor = isHost == 1 ? zo_gethostfactor(name) : zo_getmodelfactor(name);
        if (factor != NULL)
            return factor;
        if (zoerrno != ZOE_MASTR_UNKNW && zoerrno != ZOE_VORN_DOWN && zoerrno != ZOE_TIME_OUT) {
            zukerrno = ZUKE_ZOLIB;
            return NULL;
        }
        fputs("ZOR daemon (VORN) not responding ... still trying\n", stderr);
        // Never spin, also with a connect time-out of 0.
        millisleep_((_zuk_conntimeout > 0 ? _zuk_conntimeout : 1) * SECONDS_TO_MS);
    }
}
