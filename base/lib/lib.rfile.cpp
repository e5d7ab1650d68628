// Remote files: one file-server task per host, started through the remote
// execution server and reached on the port it reports; requests to a host
// go one at a time over that connection. Descriptors index a process-wide
// table; a stream that lost its framing ends its host, so no stray bytes
// are ever taken as file data.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "lib.errno.h"
#include "lib.host.h"
#include "lib.rdwr.h"
#include "lib.rex.h"
#include "lib.sock.h"

#define RF_SERVER_TASK "_rf_Server_"
#define RF_HOSTS_DEFAULT 5
#define RF_TABLE_STEP 256
#define RF_OFFICIAL_LEN 1025
#define RF_REPLY_BODY_LEN 16384
#define RF_STRING_REPLY_LEN 256
#define RF_PATH_LEN 4096
#define RF_PEERADDR_LEN 128

enum rfOpCode {
    RF_OPEN = 0,
    RF_READ = 1,
    RF_WRITE = 2,
    RF_CLOSE = 3,
    RF_STAT = 4,
    RF_GETMNTHOST = 5,
    RF_LSEEK = 6,
    RF_FSTAT = 7,
    RF_UNLINK = 8,
    RF_TERMINATE = 9,
};

// Request buffers, sized for the largest body of each request.
#define RF_OPEN_BUF 4132
#define RF_RDWR_BUF 32
#define RF_FD_BUF 28
#define RF_PATH_BUF 4120
#define RF_LSEEK_BUF 36
#define RF_HDR_BUF 24

enum { RF_CONTROL_MAXHOSTS = 0, RF_CONTROL_TASKFLAGS = 2 };

struct rhEntry {
    char *host;
    int sock;
    time_t atime;
    struct rhEntry *next;
    int nopen;
};

struct ftEntry {
    struct rhEntry *rh;
    int fd;
};

static struct rhEntry *rHosts;
static int nrh;
static int maxnrh = RF_HOSTS_DEFAULT;
static struct ftEntry *ft;
static int maxOpen;
static int rxFlags;
static char mntHostBuf[RF_STRING_REPLY_LEN + 1];
static char unlinkBuf[RF_STRING_REPLY_LEN + 1];

static struct rhEntry *rhFind(const char *official)
{
    for (struct rhEntry *rh = rHosts; rh != NULL; rh = rh->next)
        if (equalHost_(rh->host, official))
            return rh;
    return NULL;
}

static struct rhEntry *allocRH(void)
{
    struct rhEntry *rh = (struct rhEntry *)calloc(1, sizeof(*rh));
    if (rh == NULL)
        return NULL;
    rh->next = rHosts;
    rHosts = rh;
    nrh++;
    return rh;
}

static int readWhole(int fd, char *buf, int len)
{
    return b_read_fix(fd, buf, len);
}

static int sendRequest(int sock, int code, void *body, zoXdrFunc codec, int bufLen)
{
    char buf[RF_OPEN_BUF];
    return zoSendMsg_(sock, code, 0, body, buf, bufLen, codec, bWriteFixIo_, NULL) < 0 ? -1 : 0;
}

// Unlinks the entry, optionally tells the task to end, closes its socket
// and invalidates every descriptor of the host.
static void dropHost(struct rhEntry *rh, bool sayTerminate)
{
    for (struct rhEntry **p = &rHosts; *p != NULL; p = &(*p)->next) {
        if (*p == rh) {
            *p = rh->next;
            break;
        }
    }
    if (sayTerminate)
        (void)sendRequest(rh->sock, RF_TERMINATE, NULL, NULL, RF_HDR_BUF);
    close(rh->sock);
    for (int i = 0; ft != NULL && i < maxOpen; i++)
        if (ft[i].rh == rh)
            ft[i].rh = NULL;
    free(rh->host);
    free(rh);
    nrh--;
}

// A stream whose framing is lost ends its host; the error number stays
// the one of the failure (or errNo when given).
static int lostStream(struct rhEntry *rh, int errNo)
{
    int keep = errNo != 0 ? errNo : zoerrno;
    dropHost(rh, false);
    zoerrno = keep;
    return -1;
}

static int rhTerminate(const char *host)
{
    char official[RF_OFFICIAL_LEN];
    if (ns_getHostNameByName_(host, official, sizeof(official)) == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    struct rhEntry *rh = rhFind(official);
    if (rh == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    dropHost(rh, true);
    return 0;
}

int zo_conntaskport(int tid)
{
    int seconds = sorvTimeout_();
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return -1;
    union {
        struct sockaddr sa;
        char raw[RF_PEERADDR_LEN];
        struct sockaddr_storage ss;
    } addr;
    socklen_t len = sizeof(addr.raw);
    memset(&addr, 0, sizeof(addr));
    if (getpeername(t->sock, &addr.sa, &len) < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    int s = CreateSock_(addr.sa.sa_family, SOCK_STREAM);
    if (s < 0)
        return -1;
    sockaddr_setport(&addr.sa, t->port);
    if (b_connect_(s, &addr.sa, len, seconds) < 0) {
        close(s);
        zoerrno = ZOE_CONN_SYS;
        return -1;
    }
    return s;
}

// The idle host to drop for a new one: never the newest entry, else the
// first idle one with the oldest connect time.
static struct rhEntry *hostToDrop(void)
{
    struct rhEntry *chosen = NULL;
    for (struct rhEntry *rh = rHosts != NULL ? rHosts->next : NULL; rh != NULL; rh = rh->next)
        if (rh->nopen == 0 && (chosen == NULL || rh->atime < chosen->atime))
            chosen = rh;
    return chosen;
}

static struct rhEntry *rhConnect(const char *host)
{
    const char *fwd = zorbaseParams_[ZORBASE_KRB_TGT_FWD].paramValue;
    if (fwd != NULL && strcasecmp(fwd, "Y") == 0)
        base_setTGTdataenv();
    if (ft == NULL) {
        if ((ft = (struct ftEntry *)calloc(RF_TABLE_STEP, sizeof(*ft))) == NULL) {
            zoerrno = ZOE_NO_MEM;
            return NULL;
        }
        maxOpen = RF_TABLE_STEP;
    }
    char official[RF_OFFICIAL_LEN];
    if (host == NULL || ns_getHostNameByName_(host, official, sizeof(official)) == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return NULL;
    }
    struct rhEntry *rh = rhFind(official);
    if (rh != NULL) {
        rh->atime = time(NULL);
        return rh;
    }
    char *argv[] = {(char *)RF_SERVER_TASK, NULL};
    int tid = zo_rtask(official, argv, rxFlags | RTASK_TASKPORT);
    if (tid < 0)
        return NULL;
    int sock = zo_conntaskport(tid);
    if (sock < 0)
        return NULL;
    char *name = strdup(official);
    if (name == NULL) {
        close(sock);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    if (nrh >= maxnrh) {
        struct rhEntry *old = hostToDrop();
        if (old != NULL && rhTerminate(old->host) < 0) {
            close(sock);
            free(name);
            return NULL;
        }
    }
    if ((rh = allocRH()) == NULL) {
        free(name);
        close(sock);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    rh->sock = sock;
    rh->atime = time(NULL);
    rh->host = name;
    rh->nopen = 0;
    return rh;
}

static struct ftEntry *validFd(int fd)
{
    if (ft == NULL || fd < 0 || fd >= maxOpen || ft[fd].rh == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    return &ft[fd];
}

// A descriptor and the caller's data block of a read or write.
static struct ftEntry *validData(int fd, const void *buf, int len)
{
    struct ftEntry *f = validFd(fd);
    if (f != NULL && (buf == NULL || len < 0)) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    return f;
}

// A negative reply code carries a portable errno number.
static int failedReply(const ZORHeader *hdr)
{
    errno = errnoDecode_(-(int)hdr->opcode);
    zoerrno = ZOE_FILE_SYS;
    return -1;
}

// The reply header; an unreadable one ends the host.
static int readReplyHdr(struct rhEntry *rh, ZORHeader *hdr)
{
    char buf[RF_HDR_BUF];
    XDR xdrs;
    xdrmem_create(&xdrs, buf, sizeof(buf), XDR_DECODE);
    int cc = readDecodeHdr_(rh->sock, buf, readWhole, &xdrs, hdr);
    xdr_destroy(&xdrs);
    if (cc < 0)
        return lostStream(rh, 0);
    return 0;
}

// One request and its reply header; any failure of the stream ends the
// host.
static int requestReply(struct rhEntry *rh, int code, void *body, zoXdrFunc codec, int bufLen, ZORHeader *hdr)
{
    if (sendRequest(rh->sock, code, body, codec, bufLen) < 0)
        return lostStream(rh, 0);
    return readReplyHdr(rh, hdr);
}

// The body of a reply, read whole so that the stream stays in step, and
// decoded when the code is not negative; an optional body may be empty.
static int readReplyBody(struct rhEntry *rh, ZORHeader *hdr, void *body, zoXdrFunc codec, bool optional = false)
{
    if (hdr->length > RF_REPLY_BODY_LEN)
        return lostStream(rh, ZOE_PROTOCOL);
    char *buf = (char *)malloc(RF_REPLY_BODY_LEN);
    if (buf == NULL)
        return lostStream(rh, ZOE_NO_MEM);
    int len = (int)hdr->length;
    if (len > 0 && b_read_fix(rh->sock, buf, len) != len) {
        free(buf);
        return lostStream(rh, ZOE_MSG_SYS);
    }
    if (hdr->opcode < 0) {
        free(buf);
        return failedReply(hdr);
    }
    if (!(optional && len == 0)) {
        XDR xdrs;
        xdrmem_create(&xdrs, buf, (u_int)len, XDR_DECODE);
        bool ok = codec(&xdrs, body, hdr);
        xdr_destroy(&xdrs);
        if (!ok) {
            free(buf);
            return lostStream(rh, ZOE_BAD_XDR);
        }
    }
    free(buf);
    return 0;
}

static bool_t xdrFd(XDR *xdrs, void *fd, ZORHeader *)
{
    return xdr_int(xdrs, (int *)fd);
}

static bool_t xdrStat(XDR *xdrs, void *st, ZORHeader *hdr)
{
    return xdr_stat(xdrs, (struct stat *)st, hdr);
}

static bool_t xdrPath(XDR *xdrs, void *sl, ZORHeader *hdr)
{
    return xdr_stringLen(xdrs, (struct stringLen *)sl, hdr);
}

int zo_ropen(const char *host, const char *path, int flags, int mode)
{
    if (path == NULL || strlen(path) >= RF_PATH_LEN) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct rhEntry *rh = rhConnect(host);
    if (rh == NULL)
        return -1;
    int slot = 0;
    while (slot < maxOpen && ft[slot].rh != NULL)
        slot++;
    if (slot == maxOpen) {
        struct ftEntry *grown = (struct ftEntry *)realloc(ft, sizeof(*ft) * (size_t)(maxOpen + RF_TABLE_STEP));
        if (grown == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        memset(grown + maxOpen, 0, sizeof(*ft) * RF_TABLE_STEP);
        ft = grown;
        maxOpen += RF_TABLE_STEP;
    }
    struct ropenReq req;
    memset(&req, 0, sizeof(req));
    strcpy(req.fn, path);
    req.flags = flags;
    req.mode = mode;
    ZORHeader hdr;
    if (requestReply(rh, RF_OPEN, &req, elemOf_<struct ropenReq, xdr_ropenReq>, RF_OPEN_BUF, &hdr) < 0)
        return -1;
    if (hdr.opcode < 0)
        return failedReply(&hdr);
    ft[slot].rh = rh;
    ft[slot].fd = hdr.opcode;
    rh->nopen++;
    return slot;
}

// Checks the arguments of a read or write and sends its request; the
// descriptor's host comes back in *rhp.
static int sendRdwr(int code, int fd, const void *buf, int len, struct rhEntry **rhp)
{
    struct ftEntry *f = validData(fd, buf, len);
    if (f == NULL)
        return -1;
    *rhp = f->rh;
    struct rrdwrReq req = {f->fd, len};
    if (sendRequest(f->rh->sock, code, &req, elemOf_<struct rrdwrReq, xdr_rrdwrReq>, RF_RDWR_BUF) < 0)
        return lostStream(f->rh, 0);
    return 0;
}

int zo_rread(int fd, void *buf, int len)
{
    struct rhEntry *rh;
    if (sendRdwr(RF_READ, fd, buf, len, &rh) < 0)
        return -1;
    ZORHeader hdr;
    if (readReplyHdr(rh, &hdr) < 0)
        return -1;
    if (hdr.opcode < 0)
        return failedReply(&hdr);
    // More than asked would not fit the caller's buffer.
    if (hdr.length > (uint32_t)len)
        return lostStream(rh, ZOE_MSG_SYS);
    int n = (int)hdr.length;
    if (n > 0 && b_read_fix(rh->sock, (char *)buf, n) != n)
        return lostStream(rh, ZOE_MSG_SYS);
    return n;
}

int zo_rwrite(int fd, void *buf, int len)
{
    struct rhEntry *rh;
    if (sendRdwr(RF_WRITE, fd, buf, len, &rh) < 0)
        return -1;
    if (len > 0 && b_write_fix(rh->sock, (const char *)buf, len) != len)
        return lostStream(rh, ZOE_MSG_SYS);
    ZORHeader hdr;
    if (readReplyHdr(rh, &hdr) < 0)
        return -1;
    if (hdr.opcode < 0)
        return failedReply(&hdr);
    return (int)hdr.length;
}

int64_t zo_rlseek(int fd, int64_t offset, int whence)
{
    struct ftEntry *f = validFd(fd);
    if (f == NULL)
        return -1;
    // The request carries only the low 32 bits of the offset.
    struct rlseekReq req = {f->fd, whence, (int)(uint32_t)offset};
    ZORHeader hdr;
    if (requestReply(f->rh, RF_LSEEK, &req, elemOf_<struct rlseekReq, xdr_rlseekReq>, RF_LSEEK_BUF, &hdr) < 0)
        return -1;
    if (hdr.opcode < 0)
        return failedReply(&hdr);
    return (int64_t)(uint32_t)hdr.length;
}

int zo_rclose(int fd)
{
    struct ftEntry *f = validFd(fd);
    if (f == NULL)
        return -1;
    struct rhEntry *rh = f->rh;
    int remote = f->fd;
    ZORHeader hdr;
    if (requestReply(rh, RF_CLOSE, &remote, xdrFd, RF_FD_BUF, &hdr) < 0)
        return -1;
    f->rh = NULL;
    rh->nopen--;
    if (rh->nopen == 0 && nrh > maxnrh)
        dropHost(rh, true);
    if (hdr.opcode < 0)
        return failedReply(&hdr);
    return 0;
}

int zo_rfstat(int fd, struct stat *st)
{
    struct ftEntry *f = validFd(fd);
    if (f == NULL)
        return -1;
    if (st == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct rhEntry *rh = f->rh;
    int remote = f->fd;
    ZORHeader hdr;
    if (requestReply(rh, RF_FSTAT, &remote, xdrFd, RF_FD_BUF, &hdr) < 0)
        return -1;
    return readReplyBody(rh, &hdr, st, xdrStat);
}

// A request by path on a host, with its reply body decoded by codec.
static int byPath(const char *host, const char *path, int code, void *body, zoXdrFunc codec,
                  bool optional = false)
{
    if (path == NULL || strlen(path) >= RF_PATH_LEN) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct rhEntry *rh = rhConnect(host);
    if (rh == NULL)
        return -1;
    struct stringLen sl = {(char *)path, RF_PATH_LEN};
    ZORHeader hdr;
    if (requestReply(rh, code, &sl, xdrPath, RF_PATH_BUF, &hdr) < 0)
        return -1;
    return readReplyBody(rh, &hdr, body, codec, optional);
}

int zo_rstat(const char *host, const char *path, struct stat *st)
{
    if (st == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    return byPath(host, path, RF_STAT, st, xdrStat);
}

char *zo_rgetmnthost(const char *host, const char *path)
{
    mntHostBuf[0] = '\0';
    struct stringLen sl = {mntHostBuf, RF_STRING_REPLY_LEN};
    return byPath(host, path, RF_GETMNTHOST, &sl, xdrPath) < 0 ? NULL : mntHostBuf;
}

int zo_runlink(const char *host, const char *path)
{
    unlinkBuf[0] = '\0';
    struct stringLen sl = {unlinkBuf, RF_STRING_REPLY_LEN};
    return byPath(host, path, RF_UNLINK, &sl, xdrPath, true);
}

int zo_rfcontrol(int command, int value)
{
    switch (command) {
    case RF_CONTROL_MAXHOSTS:
        if (value < 1)
            break;
        maxnrh = value;
        return 0;
    case RF_CONTROL_TASKFLAGS:
        rxFlags = value;
        return 0;
    default:
        break;
    }
    zoerrno = ZOE_BAD_ARGS;
    return -1;
}

int zo_rfterminate(const char *host)
{
    return rhTerminate(host);
}
