// Connections and requests of the remote execution client: start-up, one
// authenticated connection per host, numbered requests sent with signals
// blocked, and the reading of return codes while task messages and late
// replies to asynchronous requests arrive on the same socket.
#include <errno.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib.conn.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.mervot.h"
#include "lib.param.h"
#include "lib.priv.h"
#include "lib.queue.h"
#include "lib.rdwr.h"
#include "lib.rex.h"
#include "lib.sig.h"
#include "lib.sock.h"
#include "lib.trivak.h"
#include "lib.vorn.h"

struct sockaddr_storage sorv_addr_;
ZOBitSet *connection_ok_ = NULL;
zoQueue *requestQ = NULL;
unsigned int requestSN = 0;
int zor_sorv_version = -1;
struct config_param zorbaseParams_[] = {{"ZUK_KRB_TGT_FWD", NULL}, {"ZUK_KRB_LIB_PATH", NULL}, {NULL, NULL}};

// Largest reply body the client takes from a server.
#define SORV_REPLY_MAX (64 * 1024 * 1024)
#define HOST_BUF (SORV_HOST_MAX + 1)

static bool privilegedPorts(void)
{
    return rootuid_ && paramValue_(GP_ZOR_AUTH) == NULL;
}

// Gives up root for good: all three user ids become the real one, and the
// change is checked.
static int giveUpRoot(void)
{
    uid_t uid = getuid();
    if (setresuid(uid, uid, uid) != 0)
        return -1;
    uid_t r, e, s;
    if (getresuid(&r, &e, &s) != 0 || r != uid || e != uid || s != uid)
        return -1;
    return 0;
}

static int failInit(int options)
{
    if (rootuid_ && !(options & ZO_INITREX_KEEP_ROOT))
        giveUpRoot();
    return -1;
}

static int requestMatch(void *key, void *data, void *extra)
{
    zoRequest *req = (zoRequest *)data;
    if (zoReqCmp_(*(int *)key, req, extra) != 0)
        return 1;
    return extra == NULL || req->sock == *(int *)extra ? 0 : 1;
}

int initRexState_(void)
{
    if (requestQ == NULL && zoQueueInit2_(&requestQ, requestMatch, NULL) < 0) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    if (connection_ok_ == NULL && (connection_ok_ = newZOBitSet(0)) == NULL)
        return -1;
    return 0;
}

int zo_initrex(int num, int options)
{
    if (geteuid() == 0)
        rootuid_ = 1;
    if (initenv_(zorbaseParams_, NULL) < 0)
        return failInit(options);
    inithostsock_();
    if (initRexState_() < 0)
        return failInit(options);
    memset(&sorv_addr_, 0, sizeof(sorv_addr_));
    sorv_addr_.ss_family = (sa_family_t)getMyAddressFamily();

    int port = 0;
    const char *text = paramValue_(GP_ZOR_SORV_PORT);
    if (text != NULL) {
        char *end = NULL;
        long v = strtol(text, &end, 10);
        if (end != text && *end == '\0' && v > 0 && v <= 65535)
            port = (int)v;
    } else if (paramValue_(GP_ZOR_SORV_DEBUG) == NULL) {
        struct servent *sv = getservbyname("sorv", "tcp");
        if (sv != NULL)
            port = ntohs((uint16_t)sv->s_port);
    } else {
        port = SORV_DEFAULT_PORT;
    }
    if (port == 0) {
        zoerrno = ZOE_SORV_NOT_REG;
        return failInit(options);
    }
    sockaddr_setport((struct sockaddr *)&sorv_addr_, htons((uint16_t)port));

    initconntbl_();
    if (!privilegedPorts())
        return num;
    int reserved = opensocks_(num);
    if (!(options & ZO_INITREX_KEEP_ROOT) && giveUpRoot() < 0) {
        zoerrno = ZOE_PERMISSION;
        return -1;
    }
    return reserved > 0 ? reserved : -1;
}

int sorvTimeout_(void)
{
    const char *text = paramValue_(GP_ZOR_SORV_TIMEOUT);
    if (text == NULL)
        return SORV_DEFAULT_TIMEOUT;
    return atoi(text);
}

// Takes the resolved address into sorv_addr_ with the port (network byte
// order) and releases the chain.
static void takeServerAddress(struct addrinfo *ai, int port)
{
    memset(&sorv_addr_, 0, sizeof(sorv_addr_));
    memcpy(&sorv_addr_, ai->ai_addr, (size_t)sockaddr_size(ai->ai_addr));
    sockaddr_setport((struct sockaddr *)&sorv_addr_, port);
    ns_freeaddrinfo(ai);
}

int resetSorvAddr(const char *host, unsigned short port)
{
    if (host == NULL)
        return -1;
    struct addrinfo *ai = ns_refreshEntryByName_(host);
    if (ai == NULL || ai->ai_addr == NULL) {
        if (ai != NULL)
            ns_freeaddrinfo(ai);
        return -1;
    }
    takeServerAddress(ai, port);
    return 0;
}

// The connection of a host when there is one, by the name given or by
// the official name.
static int knownConnection(const char *name)
{
    int socks[2];
    return _isconnected_(name, socks) ? socks[0] : -1;
}

// Resolves the host into sorv_addr_ (keeping the port) and its official
// name: 0, or -1 (zoerrno 46, or unchanged for a refused family).
static int resolveHost(const char *host, char *official, bool sameFamily)
{
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == NULL || ai->ai_addr == NULL) {
        if (ai != NULL)
            ns_freeaddrinfo(ai);
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    if (sameFamily && ai->ai_family != sorv_addr_.ss_family) {
        ns_freeaddrinfo(ai);
        return -1;
    }
    mystrncpy(official, ai->ai_canonname != NULL ? ai->ai_canonname : host, HOST_BUF);
    takeServerAddress(ai, sockaddr_getport((struct sockaddr *)&sorv_addr_));
    return 0;
}

static int newSocket(void)
{
    if (privilegedPorts()) {
        if (currentsocket_ > totsockets_ + ZO_FIRST_RESERVED_SOCK - 1) {
            zoerrno = ZOE_NOMORE_SOCK;
            return -1;
        }
        return currentsocket_++;
    }
    return CreateSockTrivak_(sorv_addr_.ss_family, SOCK_STREAM);
}

// Connects to sorv_addr_, refreshing the address and trying once more on
// a failure: 0, or -1 with zoerrno 70. A fresh socket takes the second try
// where the first one cannot be reused.
static int connectSorv(int *sock, const char *host, int timeout)
{
    socklen_t len = (socklen_t)sockaddr_size((struct sockaddr *)&sorv_addr_);
    if (b_connect_(*sock, (struct sockaddr *)&sorv_addr_, len, timeout) == 0)
        return 0;
    uint16_t port = (uint16_t)sockaddr_getport((struct sockaddr *)&sorv_addr_);
    if (resetSorvAddr(host, port) < 0) {
        zoerrno = ZOE_CONN_SYS;
        return -1;
    }
    if (!privilegedPorts()) {
        int fresh = CreateSockTrivak_(sorv_addr_.ss_family, SOCK_STREAM);
        if (fresh >= 0) {
            if (dup2(fresh, *sock) >= 0)
                close(fresh);
            else {
                close(*sock);
                *sock = fresh;
            }
        }
    }
    len = (socklen_t)sockaddr_size((struct sockaddr *)&sorv_addr_);
    if (b_connect_(*sock, (struct sockaddr *)&sorv_addr_, len, timeout) == 0)
        return 0;
    zoerrno = ZOE_CONN_SYS;
    return -1;
}

static int fillAuth(zorAuth *auth, const char *host)
{
    struct authAuxInfo aux;
    memset(&aux, 0, sizeof(aux));
    aux.client = "user";
    aux.server = "sorv";
    aux.auxPass = "yes";
    memset(auth, 0, sizeof(*auth));
    setUseDomainName_(1);
    int cc = getAuth_(auth, host, &aux);
    setUseDomainName_(0);
    return cc;
}

static void runGaskolInto(struct lenData *data)
{
    putEnv("RUN_FOR_CON_SORV", "yes");
    if (runGaskol_(data, NULL) < 0) {
        data->len = 0;
        data->data = NULL;
    }
    putEnv("RUN_FOR_CON_SORV", "");
}

static int connectBufferSize(const zorAuth *auth, const struct sorvConnect *req)
{
    int size = xdr_zorAuthSize(auth) + 68 + (req->eexec.len & ~3);
    for (int i = 0; i < req->tokens.ntokens; i++)
        size += 16 + (req->tokens.tokens[i].blobLen & ~3) + (req->tokens.tokens[i].extraLen & ~3);
    return size;
}

// Connects, sends the connect request and records the connection: the
// socket, or -1 with the socket closed.
static int sendConnect(int sock, const char *host, const char *official, int timeout, struct sorvConnect *req,
                       zorAuth *auth)
{
    int size = connectBufferSize(auth, req);
    char *buf = (char *)malloc((size_t)size);
    if (buf == NULL) {
        zoerrno = ZOE_NO_MEM;
        close(sock);
        return -1;
    }
    if (connectSorv(&sock, host, timeout) < 0 ||
        callSorv_(sock, SORV_CONNECT, req, buf, size, elemOf_<struct sorvConnect, xdr_sorvConnect>, NULL, NULL, auth) < 0 ||
        connected_(official, sock, -1, currentSN) < 0) {
        free(buf);
        close(sock);
        return -1;
    }
    free(buf);
    zoRemoveBit(connection_ok_, sock);
    return sock;
}

int zo_connect_ext(const char *host, int options)
{
    if (host == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    int timeout = sorvTimeout_();
    int sock = knownConnection(host);
    if (sock >= 0)
        return sock;
    char official[HOST_BUF];
    if (resolveHost(host, official, privilegedPorts()) < 0)
        return -1;
    if ((sock = knownConnection(official)) >= 0)
        return sock;
    if ((sock = newSocket()) < 0)
        return -1;
    zorAuth auth;
    if (fillAuth(&auth, official) < 0) {
        close(sock);
        releaseCredential_(&auth);
        return -1;
    }
    struct sorvConnect req;
    memset(&req, 0, sizeof(req));
    req.options = options;
    if (!(options & ZO_CONNECT_NO_GASKOL))
        runGaskolInto(&req.eexec);
    sock = sendConnect(sock, host, official, timeout, &req, &auth);
    freeAFSTokens_(&req.tokens);
    free(req.eexec.data);
    releaseCredential_(&auth);
    return sock;
}

int zo_connect(const char *host)
{
    return zo_connect_ext(host, 0);
}

int zo_tazik_connect(const char *host)
{
    static int first = 1;
    static zorAuth auth;
    static struct sorvConnect req;
    static struct lenData eexec;
    if (host == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    int timeout = sorvTimeout_();
    int sock = knownConnection(host);
    if (sock >= 0)
        return sock;
    char official[HOST_BUF];
    if (resolveHost(host, official, true) < 0)
        return -1;
    if ((sock = knownConnection(official)) >= 0)
        return sock;
    if ((sock = newSocket()) < 0)
        return -1;
    memset(&req, 0, sizeof(req));
    if (first) {
        // Only the first connection of the process carries the data block;
        // later ones reuse the same authentication block.
        if (fillAuth(&auth, official) < 0) {
            close(sock);
            releaseCredential_(&auth);
            return -1;
        }
        runGaskolInto(&eexec);
        req.eexec = eexec;
        first = 0;
    }
    sock = sendConnect(sock, host, official, timeout, &req, &auth);
    free(eexec.data);
    eexec.data = NULL;
    eexec.len = 0;
    if (sock < 0) {
        // A failed connection releases the cached block whole; the next
        // call builds it anew.
        releaseCredential_(&auth);
        memset(&auth, 0, sizeof(auth));
        first = 1;
    }
    return sock;
}

// ---- Sequence numbers and sending -------------------------------------------------

int nextSorvSN_(int sock)
{
    if (requestSN >= SORV_SEQ_WRAP) {
        currentSN = SORV_SEQ_RESTART;
        requestSN = SORV_SEQ_RESTART + 1;
    } else {
        currentSN = (int)requestSN++;
    }
    char host[HOST_BUF];
    if (gethostbysock_(sock, host) == 0)
        _setcurseqno_(host, currentSN);
    return currentSN;
}

int sorvWaitReadable_(int sock, struct timeval *timeout)
{
    int ms = -1;
    if (timeout != NULL)
        ms = (int)(timeout->tv_sec * 1000 + timeout->tv_usec / 1000);
    struct pollfd p = {sock, POLLIN, 0};
    int cc;
    do
        cc = poll(&p, 1, ms);
    while (cc < 0 && errno == EINTR);
    // A descriptor that is not open fails the wait, as select would.
    if (cc > 0 && (p.revents & POLLNVAL)) {
        errno = EBADF;
        return -1;
    }
    return cc < 0 ? -1 : cc > 0 ? 1 : 0;
}

int callSorv_(int sock, int opCode, void *body, char *buf, int bufLen, zoXdrFunc codec, int *listenSock,
              struct timeval *timeout, zorAuth *auth)
{
    sigset_t newMask, oldMask;
    if (blockALL_SIGS_(&newMask, &oldMask) < 0)
        return -1;
    nextSorvSN_(sock);
    int cc = zoSendMsg_(sock, opCode, 0, body, buf, bufLen, codec, bWriteFixIo_, auth);
    if (cc < 0 || listenSock == NULL) {
        sigprocmask(SIG_SETMASK, &oldMask, NULL);
        return cc < 0 ? -1 : 0;
    }
    int ready = sorvWaitReadable_(*listenSock, timeout);
    if (ready <= 0) {
        zoerrno = ready == 0 ? ZOE_TIME_OUT : ZOE_SELECT_SYS;
        sigprocmask(SIG_SETMASK, &oldMask, NULL);
        return -1;
    }
    struct sockaddr_storage from;
    socklen_t len = sizeof(from);
    int s = b_accept_(*listenSock, (struct sockaddr *)&from, &len);
    if (s < 0) {
        zoerrno = ZOE_ACCEPT_SYS;
        sigprocmask(SIG_SETMASK, &oldMask, NULL);
        return -1;
    }
    close(*listenSock);
    *listenSock = s;
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
    return 0;
}

// ---- Replies -----------------------------------------------------------------

// Reads and drops a body nobody takes, so that the next header is found.
static void skipBody(int sock, uint32_t length)
{
    char scrap[1024];
    while (length > 0) {
        int n = length > sizeof(scrap) ? (int)sizeof(scrap) : (int)length;
        if (b_read_fix(sock, scrap, n) != n)
            return;
        length -= (uint32_t)n;
    }
}

int expectReturnCode_(int sock, int seq, ZORHeader *hdr)
{
    char buf[ZOR_STRICT_HEADER_LEN];
    for (;;) {
        XDR xdrs;
        xdrmem_create(&xdrs, buf, sizeof(buf), XDR_DECODE);
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: calling readDecodeHdr_...", "expectReturnCode_");
        int cc = readDecodeHdr_(sock, buf, b_read_fix, &xdrs, hdr);
        xdr_destroy(&xdrs);
        if (cc < 0)
            return -1;
        if (hdr->opcode == SORV_TASKMSG) {
            if ((cc = enqueueTaskMsg_(sock, hdr->refcode, hdr)) < 0)
                return cc;
            continue;
        }
        if (hdr->refcode == (uint16_t)seq)
            return 0;
        if ((cc = ackAsyncReturnCode_(sock, hdr)) < 0)
            return cc;
    }
}

int ackReturnCode_(int sock)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "ackReturnCode_");
    char host[HOST_BUF];
    currentSN = gethostbysock_(sock, host) == 0 ? _getcurseqno_(host) : -1;
    ZORHeader hdr;
    int cc = expectReturnCode_(sock, currentSN, &hdr);
    if (cc < 0)
        return cc;
    skipBody(sock, hdr.length);
    zor_sorv_version = hdr.version;
    return sorvRC2ZOErr_(hdr.opcode) == 0 ? 0 : -1;
}

int ackAsyncReturnCode_(int sock, ZORHeader *hdr)
{
    int seq = hdr->refcode;
    zoQueueEntry *entry = zoQueueSearch_(&sock, &seq, requestQ);
    if (entry == NULL) {
        skipBody(sock, hdr->length);
        zoerrno = ZOE_PROTOC_SORV;
        return -1;
    }
    zoQueueEntryRemove_(entry);
    zoRequest *req = (zoRequest *)entry->data;
    free(entry);
    req->rc = hdr->opcode;
    req->done = 1;
    if (hdr->length > 0) {
        if (hdr->length > SORV_REPLY_MAX) {
            zoerrno = ZOE_PROTOC_SORV;
            return -1;
        }
        int len = (int)hdr->length;
        req->replyBuf = (char *)malloc((size_t)len);
        if (req->replyBuf == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        if (b_read_fix(sock, req->replyBuf, len) != len) {
            free(req->replyBuf);
            req->replyBuf = NULL;
            zoerrno = ZOE_MSG_SYS;
            return -1;
        }
        req->replyLen = len;
    }
    int cc = req->complete != NULL ? req->complete(req) : 0;
    free(req->replyBuf);
    req->replyBuf = NULL;
    req->replyLen = 0;
    if (req->callback != NULL)
        cc = req->callback(req, req->arg);
    return cc;
}

// Server return codes that map to a base error of their own; codes 0 and
// 38 are success, any other code reaches the caller as 10000 + code.
static const struct {
    int rc;
    int err;
} sorvErrTable[] = {
    {2, ZOE_SORV_TOOMANY},  {3, ZOE_BADUSER},       {4, ZOE_ROOTUSER},       {5, ZOE_PERMISSION},
    {6, ZOE_PROTOC_SORV},   {7, ZOE_SORV_CALLBACK}, {8, ZOE_SORV_NOMEM},     {9, ZOE_SORV_FATAL},
    {10, ZOE_SORV_PTY},     {11, ZOE_SORV_PTY},     {12, ZOE_SORV_SOCKP},    {13, ZOE_SORV_FORK},
    {15, ZOE_NO_DIR},       {16, ZOE_NO_SUCH_RCHILD}, {17, ZOE_SORV_PERM},   {18, ZOE_RES_VERSION},
    {19, ZOE_DIR_ACCESS},   {21, ZOE_NLSF_HOST},    {23, ZOE_RES_RUSAGE},    {24, ZOE_RES_PARENT},
    {32, ZOE_MLS_INVALID},  {33, ZOE_MLS_CLEARANCE}, {34, ZOE_MLS_DOMINATE}, {35, ZOE_MLS_RHOST},
    {36, ZOE_NO_PASSWD},    {37, ZOE_LOGON_FAIL},   {39, ZOE_FILE_SYS},      {40, ZOE_CODE_153},
};

int sorvRC2ZOErr_(int rc)
{
    int16_t code = (int16_t)rc;
    if (code == SORV_RC_OK || code == SORV_RC_DONE) {
        zoerrno = ZOE_NO_ERR;
        return 0;
    }
    zoerrno = SORV_RC_UNKNOWN_BASE + code;
    for (const auto &e : sorvErrTable)
        if (e.rc == code)
            zoerrno = e.err;
    return zoerrno;
}

// ---- Connection state ----------------------------------------------------------

static void dropSocketRequests(int sock)
{
    if (requestQ == NULL || requestQ->head == NULL)
        return;
    zoQueueEntry *head = requestQ->head;
    for (zoQueueEntry *e = head->forw, *next; e != head; e = next) {
        next = e->forw;
        if (((zoRequest *)e->data)->sock == sock) {
            zoQueueEntryRemove_(e);
            free(e);
        }
    }
}

void _lostconnection_(const char *host)
{
    int sock = getConnectionNum_(host);
    if (sock < 0)
        return;
    tid_lostconnection(sock);
    if (connection_ok_ != NULL)
        zoRemoveBit(connection_ok_, sock);
    // Replies that can no longer come: their handles stay with the callers.
    dropSocketRequests(sock);
}

void closeAndForget_(int sock)
{
    char host[HOST_BUF];
    bool known = gethostbysock_(sock, host) == 0;
    close(sock);
    if (known)
        _lostconnection_(host);
}

int connAck_(int sock, const char *host)
{
    if (connection_ok_ == NULL || zoBitIsSet(connection_ok_, (unsigned)sock))
        return 0;
    zoAddBit(connection_ok_, sock);
    if (ackReturnCode_(sock) == 0)
        return 0;
    close(sock);
    _lostconnection_(host);
    return -1;
}

int zoConnWait_(const char *host)
{
    int socks[2];
    if (host == NULL || !_isconnected_(host, socks))
        return -1;
    return connAck_(socks[0], host);
}

int sendCmdBill_(int sock, int opCode, struct sorvCmdBill *bill, int *listenSock, struct timeval *timeout)
{
    int size = 1024 + (int)(strlen(bill->cwd) & ~3u) + 8;
    for (char **a = bill->argv; a != NULL && *a != NULL; a++)
        size += (int)(strlen(*a) & ~3u) + 8;
    // The twelve limits travel as elements of a length word and four words.
    size += SORV_NLIMITS * 20;
    char *buf = (char *)malloc((size_t)size);
    if (buf == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    mode_t mask = umask(0);
    umask(mask);
    bill->filemask = (int)mask;
    int prio = 0;
    bill->priority = zo_getpriority(&prio) ? prio : 0;
    if (getLimits(bill->rlimits) < 0) {
        free(buf);
        zoerrno = ZOE_LIMIT_SYS;
        return -1;
    }
    int cc = callSorv_(sock, opCode, bill, buf, size, elemOf_<struct sorvCmdBill, xdr_sorvCmdBill>, listenSock, timeout, NULL);
    free(buf);
    return cc;
}

// ---- Request handles --------------------------------------------------------------

zoRequest *zoReqHandCreate_(int tid, int seq, int sock, void *extra, zoReqCompleteFn complete,
                            zoReqCallbackFn callback, void *arg)
{
    zoRequest *req = (zoRequest *)calloc(1, sizeof(zoRequest));
    if (req == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    req->tid = tid;
    req->seq = seq;
    req->sock = sock;
    req->extra = extra;
    req->complete = complete;
    req->callback = callback;
    req->arg = arg;
    return req;
}

zoRequest *zoReqQueue_(int tid, int sock, void *extra, zoReqCompleteFn complete, zoReqCallbackFn callback,
                       void *arg)
{
    zoRequest *req = zoReqHandCreate_(tid, currentSN, sock, extra, complete, callback, arg);
    if (req == NULL)
        return NULL;
    if (zoQueueDataAppend_(req, requestQ) < 0) {
        free(req);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    return req;
}

int zoReqCmp_(int seq, zoRequest *req, void *)
{
    return seq == req->seq ? 0 : seq > req->seq ? -1 : 1;
}

static zoQueueEntry *pendingEntry(zoRequest *req)
{
    if (requestQ == NULL || requestQ->head == NULL)
        return NULL;
    for (zoQueueEntry *e = requestQ->head->forw; e != requestQ->head; e = e->forw)
        if (e->data == req)
            return e;
    return NULL;
}

void zoReqForget_(zoRequest *req)
{
    zoQueueEntry *e = pendingEntry(req);
    if (e != NULL) {
        zoQueueEntryRemove_(e);
        free(e);
    }
}

int zoReqWait_(zoRequest *req, int)
{
    if (req == NULL)
        return -1;
    if (req->done)
        return 0;
    // A handle whose connection went is no longer pending: its reply
    // cannot come.
    if (pendingEntry(req) == NULL) {
        zoerrno = ZOE_LOSTCON;
        return -1;
    }
    ZORHeader hdr;
    if (expectReturnCode_(req->sock, req->seq, &hdr) < 0)
        return -1;
    return ackAsyncReturnCode_(req->sock, &hdr);
}

int zoReqTest_(zoRequest *req)
{
    return req != NULL && req->done ? 1 : 0;
}

void zoReqFree_(zoRequest *req)
{
    if (req == NULL)
        return;
    // Off the queue first, so that no late reply finds freed memory.
    zoReqForget_(req);
    free(req->replyBuf);
    free(req);
}

void taskHost_(const struct tid *t, char *host)
{
    if (gethostbysock_(t->sock, host) < 0)
        mystrncpy(host, t->host, HOST_BUF);
}
