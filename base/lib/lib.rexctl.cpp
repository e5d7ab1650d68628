// Remote process control: the environment, working directory and terminal
// of remote tasks, their resource usage and signals, remote directories,
// and the caller's resource limits sent with every command request.
// Synchronous requests read their return code at once; the others leave a
// handle that is completed whenever its reply arrives.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.conn.h"
#include "lib.limits.h"
#include "lib.queue.h"
#include "lib.rex.h"

#define HOST_BUF (SORV_HOST_MAX + 1)

extern char **environ;

// ---- Limits -----------------------------------------------------------------

// The process limit behind each slot of the wire's limit array; -1 marks a
// slot that is always unlimited.
static const int limitSlots[SORV_NLIMITS] = {
    RLIMIT_CPU, RLIMIT_FSIZE, RLIMIT_DATA, RLIMIT_STACK, RLIMIT_CORE, RLIMIT_RSS,
    RLIMIT_NOFILE, -1, RLIMIT_AS, -1, RLIMIT_NPROC, -1,
};

int mygetLimits(zoRlimit *limits)
{
    struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    for (int i = 0; i < SORV_NLIMITS; i++)
        rlimitEncode_(&limits[i], &unlimited, i);
    for (int i = 0; i < SORV_NLIMITS; i++) {
        if (limitSlots[i] < 0)
            continue;
        struct rlimit rl;
        if (getrlimit(limitSlots[i], &rl) != 0)
            return -1;
        rlimitEncode_(&limits[i], &rl, i);
    }
    return 0;
}

int getLimits(zoRlimit *limits)
{
    return mygetLimits(limits);
}

// ---- Common start -----------------------------------------------------------------

// The host's connection, made when there is none, and acknowledged.
static int hostConnection(const char *host)
{
    int sock = zo_connect(host);
    if (sock < 0)
        return -1;
    char official[HOST_BUF];
    if (gethostbysock_(sock, official) < 0)
        mystrncpy(official, host, sizeof(official));
    return connAck_(sock, official) < 0 ? -1 : sock;
}

// A host that must already be connected; the acknowledgement waits at
// most the caller's time-out.
static int connectedHost(const char *host, struct timeval *timeout)
{
    int socks[2];
    if (host == NULL || !_isconnected_(host, socks)) {
        zoerrno = ZOE_LOSTCON;
        return -1;
    }
    int sock = socks[0];
    if (zoBitIsSet(connection_ok_, (unsigned)sock))
        return sock;
    zoAddBit(connection_ok_, sock);
    if (timeout != NULL) {
        int ready = sorvWaitReadable_(sock, timeout);
        if (ready <= 0) {
            zoerrno = ready == 0 ? ZOE_TIME_OUT : ZOE_SELECT_SYS;
            return -1;
        }
    }
    if (ackReturnCode_(sock) < 0) {
        closeAndForget_(sock);
        return -1;
    }
    return sock;
}

// The socket of a task, acknowledged; -1 when the task is unknown or the
// acknowledgement failed.
static int taskConnection(int tid)
{
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return -1;
    char host[HOST_BUF];
    taskHost_(t, host);
    return connAck_(t->sock, host) < 0 ? -1 : t->sock;
}

// Sends one request; a failed send closes the socket and forgets the
// connection.
static int sendOrForget(int sock, int opCode, void *body, int size, zoXdrFunc codec)
{
    char *buf = (char *)malloc((size_t)size);
    if (buf == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int cc = callSorv_(sock, opCode, body, buf, size, codec, NULL, NULL, NULL);
    free(buf);
    if (cc < 0)
        closeAndForget_(sock);
    return cc;
}

// ---- Environment, directory, terminal ---------------------------------------------

int rsetenv_(const char *host, char **envp, int mode)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "rsetenv_: Entering this routine...");
    if (envp == NULL)
        return 0;
    int n = 0;
    int size = 512;
    while (envp[n] != NULL)
        size += (int)(strlen(envp[n++]) & ~3u) + 8;
    char **copy = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "rsetenv_: calloc failed");
        return -1;
    }
    memcpy(copy, envp, (size_t)n * sizeof(char *));
    int cc = -1;
    int sock = hostConnection(host);
    if (sock >= 0) {
        struct sorvSetenv req = {copy};
        int op = mode == 1 ? SORV_SETENV : SORV_SETENV_ASYNC;
        cc = sendOrForget(sock, op, &req, size, elemOf_<struct sorvSetenv, xdr_sorvSetenv>);
        if (cc == 0 && mode == 1 && ackReturnCode_(sock) < 0) {
            closeAndForget_(sock);
            cc = -1;
        }
    }
    free(copy);
    return cc;
}

int zo_rsetenv(const char *host, char **)
{
    const char *fwd = zorbaseParams_[ZORBASE_KRB_TGT_FWD].paramValue;
    if (fwd != NULL && strcasecmp(fwd, "Y") == 0)
        base_setTGTdataenv();
    return rsetenv_(host, environ, 1);
}

int zo_rsetenv_async(const char *host, char **envp)
{
    return rsetenv_(host, envp, 2);
}

static bool isAbsoluteDir(const char *dir)
{
    return dir[0] == '/' || (dir[0] != '\0' && dir[1] == ':') || (dir[0] == '\\' && dir[1] == '\\');
}

int zo_chdir(const char *host, const char *dir)
{
    // The path is tested before anything is sent, or connected.
    if (dir == NULL || !isAbsoluteDir(dir)) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    int sock = hostConnection(host);
    if (sock < 0)
        return -1;
    struct sorvChdir req;
    if (strlen(dir) >= sizeof(req.dir)) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    strcpy(req.dir, dir);
    if (sendOrForget(sock, SORV_CHDIR, &req, SORV_CHDIR_WIRE_MAX + 64, elemOf_<struct sorvChdir, xdr_sorvChdir>) < 0)
        return -1;
    if (ackReturnCode_(sock) == 0)
        return 0;
    return zoerrno == ZOE_DIR_ACCESS ? -2 : -1;
}

static struct sorvStty ttyRecord;
static bool ttyCaptured = false;

static int do_rstty2_(int sock, int fd, int noEcho, int async)
{
    if (!ttyCaptured) {
        if (tcgetattr(fd, &ttyRecord.termattr) == 0) {
            if (tcgetpgrp(fd) != getpgrp()) {
                // A background process still hands its task a usable line.
                ttyRecord.termattr.c_lflag |= ICANON | ECHO;
                ttyRecord.termattr.c_cc[VEOF] = 4;
            }
            if (noEcho)
                ttyRecord.termattr.c_lflag &= ~(tcflag_t)ECHO;
        }
        ioctl(fd, TIOCGWINSZ, &ttyRecord.ws);
        ttyCaptured = true;
    }
    int op = async ? SORV_STTY_ASYNC : SORV_STTY;
    if (sendOrForget(sock, op, &ttyRecord, 1024, elemOf_<struct sorvStty, xdr_sorvStty>) < 0)
        return -1;
    if (!async && ackReturnCode_(sock) < 0) {
        closeAndForget_(sock);
        return -1;
    }
    return 0;
}

int do_rstty_(int sock, int fd, int noEcho)
{
    return do_rstty2_(sock, fd, noEcho, 0);
}

static int do_rstty1_(const char *host, int async)
{
    int fd, noEcho;
    if (isatty(0)) {
        fd = 0;
        noEcho = !isatty(1);
    } else if (isatty(1)) {
        fd = 1;
        noEcho = 1;
    } else {
        return 0;
    }
    int sock = hostConnection(host);
    if (sock < 0)
        return -1;
    return do_rstty2_(sock, fd, noEcho, async);
}

int rstty_(const char *host)
{
    return do_rstty1_(host, 0);
}

int rstty_async_(const char *host)
{
    return do_rstty1_(host, 1);
}

int zo_rstty(const char *)
{
    return 0;
}

int zo_createdir(const char *host, const char *path)
{
    if (host == NULL || path == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    int socks[2];
    bool existed = _isconnected_(host, socks);
    int sock = existed ? socks[0] : zo_connect(host);
    if (sock < 0)
        return -1;
    char official[HOST_BUF];
    if (gethostbysock_(sock, official) < 0)
        mystrncpy(official, host, sizeof(official));
    int cc = 0;
    if (!zoBitIsSet(connection_ok_, (unsigned)sock)) {
        zoAddBit(connection_ok_, sock);
        cc = ackReturnCode_(sock);
    }
    if (cc == 0) {
        struct rcreatedir req = {(char *)path};
        int size = (int)(strlen(path) & ~3u) + 64;
        char *buf = (char *)malloc((size_t)size);
        if (buf == NULL) {
            zoerrno = ZOE_NO_MEM;
            cc = -1;
        } else {
            cc = callSorv_(sock, SORV_CREATEDIR, &req, buf, size, elemOf_<struct rcreatedir, xdr_rcreatedir>, NULL, NULL, NULL);
            free(buf);
            if (cc == 0)
                cc = ackReturnCode_(sock);
        }
    }
    if (!existed) {
        close(sock);
        _lostconnection_(official);
    }
    return cc < 0 ? -1 : 0;
}

// ---- Resource usage ------------------------------------------------------------

int rgetRusageCompletionHandler_(zoRequest *req)
{
    if (sorvRC2ZOErr_(req->rc) != 0)
        return -1;
    struct jRusage *ru = (struct jRusage *)req->extra;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.version = (uint8_t)(zor_sorv_version < 0 ? 0 : zor_sorv_version);
    XDR xdrs;
    xdrmem_create(&xdrs, req->replyBuf, (u_int)req->replyLen, XDR_DECODE);
    bool ok = req->replyBuf != NULL && xdr_jRusage2(&xdrs, ru, &hdr) &&
              (zor_sorv_version < SORV_VERSION_RUSAGE_KVP || xdr_jruKVP(&xdrs, ru, &hdr));
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}

// Sends a usage request and queues its handle: the handle, or NULL.
static zoRequest *queueRusage(int sock, int id, struct sorvGetRusage *req, struct jRusage *ru,
                              zoReqCallbackFn callback, void *arg)
{
    if (sendOrForget(sock, SORV_RUSAGE, req, 128, elemOf_<struct sorvGetRusage, xdr_sorvGetRusage>) < 0)
        return NULL;
    return zoReqQueue_(id, sock, ru, rgetRusageCompletionHandler_, callback, arg);
}

zoRequest *zoIRGetRusage_(int tid, struct jRusage *ru, zoReqCallbackFn callback, void *arg, int options)
{
    int sock = taskConnection(tid);
    if (sock < 0)
        return NULL;
    struct sorvGetRusage req;
    req.rid = tid;
    req.whatid = options == 0 || (options & SORV_ID_TASK) ? SORV_ID_TASK : SORV_ID_PROC;
    req.options = options;
    return queueRusage(sock, tid, &req, ru, callback, arg);
}

int zoRGetRusage(int tid, struct jRusage *ru, int options)
{
    zoRequest *h = zoIRGetRusage_(tid, ru, NULL, NULL, options);
    if (h == NULL)
        return -1;
    int cc = zoReqWait_(h, 0);
    zoReqFree_(h);
    return cc < 0 ? -1 : 0;
}

int zoGetRProcRusageTimeout(const char *host, int pid, struct jRusage *ru, int options, struct timeval *timeout)
{
    int sock = connectedHost(host, timeout);
    if (sock < 0)
        return -1;
    struct sorvGetRusage req = {pid, SORV_ID_PROC, options & (RSIG_TASK | RSIG_PROC)};
    zoRequest *h = queueRusage(sock, pid, &req, ru, NULL, NULL);
    if (h == NULL)
        return -1;
    if (timeout != NULL) {
        int ready = sorvWaitReadable_(sock, timeout);
        if (ready <= 0) {
            zoerrno = ready == 0 ? ZOE_TIME_OUT : ZOE_SELECT_SYS;
            zoReqFree_(h);
            return -1;
        }
    }
    int cc = zoReqWait_(h, 0);
    zoReqFree_(h);
    return cc < 0 ? -1 : 0;
}

int zoGetRProcRusage(const char *host, int pid, struct jRusage *ru, int options)
{
    return zoGetRProcRusageTimeout(host, pid, ru, options, NULL);
}

zoRequest *zoGetIRProcRusage_(const char *host, int tid, int pid, struct jRusage *ru, zoReqCallbackFn callback,
                              void *arg)
{
    int sock = connectedHost(host, NULL);
    if (sock < 0)
        return NULL;
    struct sorvGetRusage req = {pid, SORV_ID_PROC, 0};
    return queueRusage(sock, tid, &req, ru, callback, arg);
}

// ---- Signals ------------------------------------------------------------------

int zoSendSigTimeout(const char *host, int id, int sig, int options, struct timeval *timeout)
{
    int sock = connectedHost(host, timeout);
    if (sock < 0)
        return -1;
    if (sig < 0 || sig >= 32 || !(options & (RSIG_TASK | RSIG_PROC))) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct sorvRKill req = {id, (options & RSIG_TASK) ? SORV_ID_TASK : SORV_ID_PROC, sig_encode(sig)};
    if (sendOrForget(sock, SORV_RKILL, &req, 128, elemOf_<struct sorvRKill, xdr_sorvRKill>) < 0)
        return -1;
    if (timeout != NULL) {
        int ready = sorvWaitReadable_(sock, timeout);
        if (ready <= 0) {
            zoerrno = ready == 0 ? ZOE_TIME_OUT : ZOE_SELECT_SYS;
            return -1;
        }
    }
    if (ackReturnCode_(sock) == 0)
        return 0;
    if (!(options & RSIG_KEEPCONN)) {
        int err = zoerrno;
        closeAndForget_(sock);
        zoerrno = err;
    }
    return -1;
}

int sendSig_(const char *host, int id, int sig, int options)
{
    return zoSendSigTimeout(host, id, sig, options, NULL);
}

int zoRSig_(const char *host, int id, int sig, int options)
{
    if (options == 0)
        options = RSIG_TASK;
    if (!(options & (RSIG_TASK | RSIG_PROC)) || id < 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (host != NULL)
        return sendSig_(host, id, sig, options);
    // The rows point into the connection table, which a failed signal
    // changes: the names are copied first.
    struct connRow *rows = NULL;
    int n = _findmyconnections_(&rows);
    std::vector<std::string> hosts;
    for (int i = 0; i < n; i++)
        hosts.emplace_back(rows[i].host);
    int cc = 0;
    for (const std::string &h : hosts) {
        int r = sendSig_(h.c_str(), 0, sig, options);
        if (r < 0) {
            cc = r;
            break;
        }
    }
    return cc;
}

int zo_rkill(int tid, int sig)
{
    if (tid < 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (tid == 0)
        return zoRSig_(NULL, 0, sig, RSIG_TASK);
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return -1;
    char host[HOST_BUF];
    taskHost_(t, host);
    return zoRSig_(host, tid, sig, RSIG_TASK);
}

// ---- Stubs -----------------------------------------------------------------------

FILE *zo_popen(char **, const char *, int)
{
    return NULL;
}

int zo_pclose(FILE *)
{
    return 0;
}
