// Socket toolbox of the messaging layer: sockets kept off descriptors 0-2,
// bound to a privileged source port when the process is root and the
// configuration asks for it (a cursor walks 1023 down to 512 and wraps),
// listening sockets on a port or a port range, blocking modes and a
// time-limited connect by host name.
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include "zo.h"
#include "lib.host.h"
#include "lib.param.h"
#include "lib.sock.h"
#include "lib.rdwr.h"
#include "lib.sockaddr.h"
#include "lib.xdr.h"

#define LISTEN_BACKLOG 1024

// Next privileged port bindPrivPort tries; never reset.
static uint16_t privPort = PRIV_PORT_HIGH;

static bool addrBusy(int err)
{
    return err == EADDRINUSE || err == EADDRNOTAVAIL;
}

int bindPrivPort(int s, struct sockaddr *addr, socklen_t len)
{
    static const char fname[] = "bindPrivPort";
    if (s < 0 || addr == NULL || (int)len < 1) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    for (int tries = 0; tries < PRIV_PORT_TRIES; tries++) {
        if (privPort < PRIV_PORT_LOW)
            privPort = PRIV_PORT_HIGH;
        sockaddr_setport(addr, htons(privPort));
        if (bind(s, addr, len) == 0) {
            privPort--;
            return 0;
        }
        if (!addrBusy(errno)) {
            zo_syslog(LOG_ERR, "%s: bind failed, errno=%d, %s", fname, errno, strerror(errno));
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
        privPort--;
    }
    zo_syslog(LOG_WARNING, "%s: privilege port between %d and %d can not be used. errno=%d %s", fname,
              PRIV_PORT_LOW, PRIV_PORT_HIGH, errno, strerror(errno));
    zoerrno = ZOE_SOCK_SYS;
    return -1;
}

static bool authConfigured(void)
{
    return genParams_[GP_ZOR_AUTH].paramValue != NULL;
}

// The family a socket really gets: IPv4 while IPv6 support is off.
static int socketFamily(int family)
{
    return isEnableSupport4IPv6() ? family : AF_INET;
}

// Zeroes a socket-address buffer and makes it the any-address of the family.
static void wildcardAddress(struct sockaddr_storage *ss, int family)
{
    memset(ss, 0, sizeof(*ss));
    ss->ss_family = (sa_family_t)family;
    sockaddr_setaddrspecial((struct sockaddr *)ss, SOCKADDR_WILDCARD);
}

// Creates the socket of the two creators and reports its failure.
static int creatorSocket(const char *fname, int family, int type, int options)
{
    int s = Socket2(family, type, 0, options);
    if (s < 0) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: Socket_ failed, %s", fname, strerror(errno));
        zoerrno = ZOE_SOCK_SYS;
    }
    return s;
}

static void setCloseOnExec(int s)
{
    int flags = fcntl(s, F_GETFD);
    if (flags >= 0)
        fcntl(s, F_SETFD, flags | FD_CLOEXEC);
}

int CreateSock_(int family, int type)
{
    return CreateSock2(family, type, 0);
}

int CreateSock2(int family, int type, int options)
{
    if (family != AF_INET && family != AF_INET6) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    bool privileged = geteuid() == 0 && (!authConfigured() || (options & CREATESOCK_PRIV_FORCED));
    int s = creatorSocket("CreateSock_", family, type, options);
    if (s < 0)
        return -1;
    struct sockaddr_storage addr;
    wildcardAddress(&addr, socketFamily(family));
    socklen_t len = (socklen_t)sockaddr_size((struct sockaddr *)&addr);
    int cc;
    if (privileged) {
        cc = bindPrivPort(s, (struct sockaddr *)&addr, len);
    } else {
        cc = bind(s, (struct sockaddr *)&addr, len);
        if (cc < 0)
            zoerrno = ZOE_SOCK_SYS;
    }
    if (cc < 0) {
        int saved = errno;
        close(s);
        errno = saved;
        return -1;
    }
    setCloseOnExec(s);
    return s;
}

int CreateSockTrivak_(int family, int type)
{
    return CreateSockTrivak2(family, type, 0);
}

int CreateSockTrivak2(int family, int type, int options)
{
    static const char fname[] = "CreateSockTrivak_";
    // Cursor, try counter and whether the last call searched privileged ports.
    static uint16_t port = 0;
    static uint16_t i = 0;
    static uint8_t isroot = 0;

    if (family != AF_INET && family != AF_INET6) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    bool privileged = geteuid() == 0 && nonPrivilegedPorts() == 0 && !authConfigured();
    if (privileged) {
        if (!isroot)
            port = PRIV_PORT_HIGH;
        isroot = 1;
        if (port < PRIV_PORT_LOW)
            port = PRIV_PORT_HIGH;
    } else {
        isroot = 0;
        port = 0;
    }
    int s = creatorSocket("CreateSockTrivak_", family, type, options);
    if (s < 0)
        return -1;
    struct sockaddr_storage addr;
    wildcardAddress(&addr, socketFamily(family));
    socklen_t len = (socklen_t)sockaddr_size((struct sockaddr *)&addr);
    for (i = 0; i < PRIV_PORT_TRIES;) {
        sockaddr_setport((struct sockaddr *)&addr, htons(port));
        if (privileged)
            port--;
        if (bind(s, (struct sockaddr *)&addr, len) == 0)
            break;
        if (!privileged || !addrBusy(errno)) {
            if (privileged && (logclass & LC_COMM))
                zo_syslog(LOG_DEBUG, "%s: bind failed, %s", fname, strerror(errno));
            close(s);
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
        if (port < PRIV_PORT_LOW)
            port = PRIV_PORT_HIGH;
        i++;
    }
    if (privileged && i == PRIV_PORT_TRIES) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: went through all , %s", fname, strerror(errno));
        close(s);
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    setCloseOnExec(s);
    return s;
}

int Socket_(int family, int type, int protocol)
{
    return Socket2(family, type, protocol, 0);
}

int Socket2(int family, int type, int protocol, int)
{
    int s = socket(socketFamily(family), type, protocol);
    if (s < 0 || s > 2)
        return s;
    int moved = get_nonstd_desc_(s);
    if (moved < 0) {
        int saved = errno;
        close(s);
        errno = saved;
    }
    return moved;
}

int get_nonstd_desc_(int desc)
{
    if (desc > 2)
        return desc;
    // Duplicates that land on 0-2 stay open until one lands above them.
    int held[4];
    int nheld = 0;
    held[nheld++] = desc;
    int fd = desc;
    while (fd < 3) {
        fd = dup(desc);
        if (fd < 0) {
            int saved = errno;
            for (int k = 1; k < nheld; k++)
                close(held[k]);
            errno = saved;
            return -1;
        }
        if (fd < 3)
            held[nheld++] = fd;
    }
    for (int k = 0; k < nheld; k++)
        close(held[k]);
    return fd;
}

int nonStdSocket(int domain, int type, int protocol)
{
    int low[3];
    int nlow = 0;
    int s = -1;
    for (int tries = 0; tries < 4; tries++) {
        s = socket(domain, type, protocol);
        if (s < 0 || s > 2)
            break;
        low[nlow++] = s;
    }
    int saved = errno;
    for (int k = 0; k < nlow; k++)
        close(low[k]);
    errno = saved;
    return s;
}

enum { TRY_NONE, TRY_SOCKET_FAILED, TRY_BIND_FAILED };

// Binds a reusable stream socket to the first resolved passive address of
// the port; *how tells where the last attempt failed.
static int bindPassive(const char *fname, int family, int port, int *how)
{
    struct addrinfo *res = NULL;
    *how = TRY_NONE;
    int rc = my_getaddrinfo_(NULL, port, AI_PASSIVE, family, SOCK_STREAM, &res);
    if (rc != 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "getaddrinfo", gai_strerror(rc));
        return -2;
    }
    int bound = -1;
    for (struct addrinfo *ai = res; ai != NULL && bound < 0; ai = ai->ai_next) {
        int s = Socket_(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s < 0) {
            *how = TRY_SOCKET_FAILED;
            continue;
        }
        int on = 1;
        if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) < 0)
            zo_syslog(LOG_ERR, "%s: cannot set socket options: %s", fname, strerror(errno));
        if (bind(s, ai->ai_addr, ai->ai_addrlen) == 0) {
            bound = s;
        } else {
            close(s);
            zoerrno = ZOE_SOCK_SYS;
            *how = TRY_BIND_FAILED;
        }
    }
    freeaddrinfo(res);
    return bound;
}

static int listenOnRange(const char *fname, int family, uint16_t low, uint16_t high)
{
    // Unsigned wider than the ports, so a range ending at 65535 ends.
    for (unsigned port = low; port <= high; port++) {
        int how;
        int s = bindPassive(fname, family, (int)port, &how);
        if (s < 0) {
            if (s != -2)
                zoerrno = ZOE_SOCK_SYS;
            continue;
        }
        if (listen(s, LISTEN_BACKLOG) == 0)
            return s;
        close(s);
        zoerrno = ZOE_SOCK_SYS;
    }
    zo_syslog(LOG_ERR, "%s: All ports in the range <%d-%d> are in use. Set a different port range with "
              "ZOR_DULM_PORT_RANGE in zor.conf.", fname, low, high);
    return -1;
}

static int listenOnPort(const char *fname, int family, int port)
{
    int how;
    int s = bindPassive(fname, family, port, &how);
    if (s == -2)
        return -1;
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return how == TRY_BIND_FAILED ? -2 : -1;
    }
    if (listen(s, LISTEN_BACKLOG) < 0) {
        close(s);
        zoerrno = ZOE_SOCK_SYS;
        return -3;
    }
    return s;
}

int createSock2PortRange(int family, uint16_t low, uint16_t high)
{
    static const char fname[] = "createSock2PortRange";
    if (family != AF_INET && family != AF_INET6 && family != 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if ((low == 0 && high == 0) || low > high)
        return listenOnPort(fname, family, 0);
    return listenOnRange(fname, family, low, high);
}

int TcpCreate_(int family, int server, int port)
{
    static const char fname[] = "TcpCreate_";
    if ((family != AF_INET && family != AF_INET6 && family != 0) || (family == 0 && !server)) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (!server) {
        int s = Socket_(family, SOCK_STREAM, 0);
        if (s < 0)
            zoerrno = ZOE_SOCK_SYS;
        return s;
    }
    return listenOnPort(fname, family, port);
}

int io_nonblock_(int s)
{
    return fcntl(s, F_SETFL, O_NONBLOCK);
}

int io_block_(int s)
{
    int flags = fcntl(s, F_GETFL);
    if (flags < 0)
        return flags;
    return fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
}

svrsock *svrsockCreate_(uint16_t port, int backlog, const struct sockaddr *addr, void *userData)
{
    static const char fname[] = "svrsockCreate_";
    svrsock *ss = (svrsock *)calloc(1, sizeof(*ss));
    struct sockaddr *buf = (struct sockaddr *)calloc(1, ZO_SOCKADDR_BUF);
    if (ss == NULL || buf == NULL) {
        free(ss);
        free(buf);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    if (backlog < 1)
        backlog = SVRSOCK_DEFAULT_BACKLOG;
    int s = -1;
    int recorded = port;
    if (addr != NULL) {
        s = socket(addr->sa_family, SOCK_STREAM, 0);
        if (s >= 0 && bind(s, addr, (socklen_t)sockaddr_size(addr)) < 0) {
            close(s);
            s = -1;
        }
        if (s >= 0)
            recorded = ntohs((uint16_t)sockaddr_getport(addr));
    } else {
        int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
        struct addrinfo *res = NULL;
        int rc = my_getaddrinfo_(NULL, port, AI_PASSIVE, family, SOCK_STREAM, &res);
        if (rc != 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "getaddrinfo", gai_strerror(rc));
        } else {
            for (struct addrinfo *ai = res; ai != NULL && s < 0; ai = ai->ai_next) {
                s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
                if (s >= 0 && bind(s, ai->ai_addr, ai->ai_addrlen) < 0) {
                    close(s);
                    s = -1;
                }
            }
            freeaddrinfo(res);
        }
    }
    if (s >= 0 && listen(s, backlog) < 0) {
        close(s);
        s = -1;
    }
    if (s >= 0 && recorded == 0) {
        socklen_t len = ZO_SOCKADDR_BUF;
        if (getsockname(s, buf, &len) < 0) {
            close(s);
            s = -1;
        } else {
            recorded = ntohs((uint16_t)sockaddr_getport(buf));
        }
    }
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        free(buf);
        free(ss);
        return NULL;
    }
    ss->sock = s;
    ss->port = recorded;
    ss->addr = buf;
    ss->backlog = backlog;
    ss->userData = userData;
    return ss;
}

int svrsockAccept_(svrsock *ss, int)
{
    static const char fname[] = "svrsockAccept_";
    if (ss == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct sockaddr_storage from;
    socklen_t len = sizeof(from);
    int s = accept(ss->sock, (struct sockaddr *)&from, &len);
    if (s < 0) {
        int saved = errno;
        zoerrno = ZOE_ACCEPT_SYS;
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "accept");
        zo_syslog(LOG_ERR, "svrsockAccept_ failed, errno=%d", saved);
        return -1;
    }
    return s;
}

char *svrsockToString_(const svrsock *ss)
{
    if (ss == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    const char *host = zo_getmyhostname2();
    if (host == NULL)
        return NULL;
    size_t size = strlen(host) + 7;
    char *text = (char *)malloc(size);
    if (text == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    snprintf(text, size, "%s:%u", host, (unsigned)(uint16_t)ss->port);
    return text;
}

void svrsockDestroy_(svrsock *ss)
{
    close(ss->sock);
    free(ss->addr);
    free(ss);
}

// Waits for a connect in progress; 0 connected, -1 with zoerrno.
static int waitConnected(int s, struct timeval *timeout)
{
    if (s >= FD_SETSIZE) {
        zoerrno = ZOE_SELECT_SYS;
        return -1;
    }
    for (int waits = 0; waits < 2; waits++) {
        fd_set wr;
        FD_ZERO(&wr);
        FD_SET(s, &wr);
        struct timeval tv;
        if (timeout != NULL)
            tv = *timeout;
        int cc = select(s + 1, NULL, &wr, NULL, timeout != NULL ? &tv : NULL);
        if (cc < 0 && errno == EINTR)
            continue;
        if (cc < 0) {
            zoerrno = ZOE_SELECT_SYS;
            return -1;
        }
        if (cc == 0) {
            zoerrno = ZOE_TIME_OUT;
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof(err);
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) {
            if (err != 0)
                errno = err;
            zoerrno = ZOE_CONN_SYS;
            return -1;
        }
        return 0;
    }
    return 0;
}

int TcpConnect_(const char *host, uint16_t port, struct timeval *timeout)
{
    struct addrinfo *chain = ns_getAddrinfoByName_(host);
    if (chain == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof(addr));
    memcpy(&addr, chain->ai_addr, chain->ai_addrlen < sizeof(addr) ? chain->ai_addrlen : sizeof(addr));
    socklen_t len = chain->ai_addrlen;
    ns_freeaddrinfo(chain);
    sockaddr_setport((struct sockaddr *)&addr, htons(port));

    int s = socket(addr.ss_family, SOCK_STREAM, 0);
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    int fail = 0;
    if (io_nonblock_(s) < 0) {
        zoerrno = ZOE_MISC_SYS;
        fail = 1;
    } else if (connect(s, (struct sockaddr *)&addr, len) < 0) {
        if (errno != EINPROGRESS) {
            zoerrno = ZOE_CONN_SYS;
            fail = 1;
        } else if (waitConnected(s, timeout) < 0) {
            fail = 1;
        }
    }
    if (fail) {
        int saved = errno;
        close(s);
        errno = saved;
        return -1;
    }
    return s;
}

char *getMsgBuffer_(int s, int *length)
{
    *length = -1;
    char hbuf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    ZORHeader hdr;
    xdrmem_create(&xdrs, hbuf, sizeof(hbuf), XDR_DECODE);
    int cc = readDecodeHdr_(s, hbuf, b_read_fix, &xdrs, &hdr);
    xdr_destroy(&xdrs);
    if (cc < 0) {
        zoerrno = ZOE_MSG_SYS;
        return NULL;
    }
    // The length travels as one int-sized read.
    if (hdr.length > INT32_MAX) {
        zoerrno = ZOE_PROTOCOL;
        return NULL;
    }
    *length = (int)hdr.length;
    if (hdr.length == 0) {
        zoerrno = ZOE_NO_ERR;
        return NULL;
    }
    char *buf = (char *)malloc(hdr.length);
    if (buf == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    if (b_read_fix(s, buf, (int)hdr.length) != (int)hdr.length) {
        free(buf);
        zoerrno = ZOE_MSG_SYS;
        return NULL;
    }
    return buf;
}
