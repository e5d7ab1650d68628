// Exact-size and time-limited socket I/O: transfers loop until exactly the
// asked number of bytes moved (never a partial count), interrupted calls are
// retried within a fixed budget, and every wait for a peer is bounded.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "zo.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.rdwr.h"

// Read calls a blocking exact read may make, and the larger budget of big
// transfers.
#define RD_BUDGET        3000
#define RD_BUDGET_BIG    30000000
#define RD_BIG_THRESHOLD 3072000
#define WR_BUDGET        3000

#define IO_TIMEOUT_DEFAULT_MS 2000

int b_read_fix(int s, char *buf, int n)
{
    if (n <= 0)
        return 0;
    long budget = n > RD_BIG_THRESHOLD ? RD_BUDGET_BIG : RD_BUDGET;
    int left = n;
    while (left > 0 && budget-- > 0) {
        ssize_t cc = read(s, buf, (size_t)left);
        if (cc > 0) {
            buf += cc;
            left -= (int)cc;
        } else if (cc == 0) {
            errno = ECONNRESET;
            return 0;
        } else if (errno != EINTR) {
            return 0;
        }
    }
    return left > 0 ? 0 : n;
}

int b_write_fix(int s, const char *buf, int n)
{
    if (n <= 0)
        return 0;
    int left = n;
    for (int tries = 0; left > 0 && tries < WR_BUDGET; tries++) {
        ssize_t cc = write(s, buf, (size_t)left);
        if (cc > 0) {
            buf += cc;
            left -= (int)cc;
        } else if (cc < 0 && errno != EINTR) {
            zoerrno = ZOE_SOCK_SYS;
            return 0;
        }
    }
    if (left > 0) {
        zoerrno = ZOE_SOCK_SYS;
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG2, "b_write_fix(): sent %d bytes out of %d bytes", n - left, n);
        return 0;
    }
    return n;
}

static long elapsedUs(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000000L + (now.tv_nsec - start->tv_nsec) / 1000;
}

// The loop shared by the non-blocking exact transfers: try, and between
// tries that leave bytes outstanding sleep napMs until limitMs is spent.
static int nbTransfer(int s, char *rbuf, const char *wbuf, int n, int limitMs, int napMs)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", rbuf != NULL ? "nb_read_fix" : "nb_write_fix");
    if (n <= 0)
        return 0;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int done = 0;
    while (done < n) {
        ssize_t cc = rbuf != NULL ? read(s, rbuf + done, (size_t)(n - done))
                                  : write(s, wbuf + done, (size_t)(n - done));
        if (cc > 0) {
            done += (int)cc;
            if (done == n)
                break;
        } else if (cc == 0) {
            if (rbuf != NULL) {
                errno = ECONNRESET;
                return 0;
            }
        } else if (errno != EAGAIN && errno != EINTR) {
            if (rbuf == NULL && errno == EPIPE)
                zoerrno = ZOE_LOSTCON;
            return 0;
        }
        if (elapsedUs(&start) > (long)limitMs * 1000) {
            errno = ETIMEDOUT;
            return 0;
        }
        millisleep_(napMs);
    }
    return n;
}

int getIOTimeOut(void)
{
    static int ioTimeoutMs = 0;
    if (ioTimeoutMs <= 0) {
        const char *v = genParams_[GP_ZOR_IO_TIMEOUT].paramValue;
        int secs = v != NULL ? atoi(v) : 0;
        ioTimeoutMs = secs > 0 && secs <= INT32_MAX / 1000 ? secs * 1000 : IO_TIMEOUT_DEFAULT_MS;
    }
    return ioTimeoutMs;
}

int nb_read_fix(int s, char *buf, int n)
{
    int limit = getIOTimeOut();
    return nbTransfer(s, buf, NULL, n, limit, limit / 20);
}

int nb_read_fix2(int s, char *buf, int n, int timeoutMs)
{
    return nbTransfer(s, buf, NULL, n, timeoutMs, timeoutMs / 2);
}

int nb_write_fix(int s, const char *buf, int n)
{
    int limit = getIOTimeOut();
    return nbTransfer(s, NULL, buf, n, limit, limit / 20);
}

int nb_write_fix2(int s, const char *buf, int n, int timeoutMs)
{
    return nbTransfer(s, NULL, buf, n, timeoutMs, timeoutMs / 2);
}

int nb_read_timeout(int s, char *buf, int n, int seconds)
{
    if (n <= 0)
        return 0;
    int left = n;
    while (left > 0) {
        struct timeval tv = {seconds, 0};
        int cc = rd_select_(s, &tv);
        if (cc < 0) {
            zoerrno = ZOE_SELECT_SYS;
            return 0;
        }
        if (cc == 0) {
            zoerrno = ZOE_TIME_OUT;
            return 0;
        }
        ssize_t got = recv(s, buf, (size_t)left, 0);
        if (got > 0) {
            buf += got;
            left -= (int)got;
        } else if (got == 0) {
            errno = ECONNRESET;
            return 0;
        } else if (errno != EAGAIN && errno != EINTR) {
            return 0;
        }
    }
    return n;
}

// A non-blocking connect that the wait reports writable has finished; it
// succeeded only when the socket holds no pending error.
static int connectResult(int s)
{
    int err = 0;
    socklen_t len = sizeof(err);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
        return -1;
    if (err != 0) {
        errno = err;
        return -1;
    }
    return 0;
}

int nb_connect(int s, const struct sockaddr *addr, socklen_t len, int seconds)
{
    if (s < 0 || addr == NULL || (int)len <= 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (connect(s, addr, len) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return -1;
    int events = FD_EV_WRITE | FD_EV_EXCEPT;
    struct timeval tv = {seconds, 0};
    int cc = fd_select(s, &events, seconds < 0 ? NULL : &tv);
    if (cc < 0) {
        zoerrno = ZOE_SELECT_SYS;
        return -1;
    }
    if (cc == 0) {
        zoerrno = ZOE_TIME_OUT;
        return -1;
    }
    if (events & FD_EV_EXCEPT) {
        connectResult(s);
        zoerrno = ZOE_CONN_SYS;
        return -1;
    }
    if (connectResult(s) < 0) {
        zoerrno = ZOE_CONN_SYS;
        return -1;
    }
    return 0;
}

void alarmer_(int)
{
}

int b_connect_(int s, const struct sockaddr *addr, socklen_t len, int seconds)
{
    struct itimerval savedTimer;
    if (getitimer(ITIMER_REAL, &savedTimer) < 0)
        return -1;

    struct sigaction act, oldAct;
    memset(&act, 0, sizeof(act));
    act.sa_handler = alarmer_;
    sigfillset(&act.sa_mask);
    act.sa_flags = 0;   // no restart: the alarm must interrupt connect
    if (sigaction(SIGALRM, &act, &oldAct) < 0)
        return -1;

    sigset_t newMask, oldMask;
    sigprocmask(SIG_SETMASK, NULL, &oldMask);
    unblocksig(SIGALRM);
    blockSigs_(SIGALRM, &newMask, NULL);

    alarm((unsigned)(seconds > 0 ? seconds : 0));
    int cc = connect(s, addr, len);
    int savedErrno = errno;
    if (cc < 0 && savedErrno == EINTR)
        savedErrno = ETIMEDOUT;

    // Setting the saved timer back also puts back the caller's alarm, which
    // shares the real-time timer, and cancels ours.
    setitimer(ITIMER_REAL, &savedTimer, NULL);
    sigaction(SIGALRM, &oldAct, NULL);
    sigprocmask(SIG_SETMASK, &oldMask, NULL);

    if (cc < 0) {
        errno = savedErrno;
        return -1;
    }
    return 0;
}

int fd_select(int fd, int *events, struct timeval *timeout)
{
    if (events == NULL || fd < 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    int asked = *events;
    if (fd < FD_SETSIZE) {
        int cc;
        fd_set rd, wr, ex;
        do {
            FD_ZERO(&rd);
            FD_ZERO(&wr);
            FD_ZERO(&ex);
            if (asked & FD_EV_READ)
                FD_SET(fd, &rd);
            if (asked & FD_EV_WRITE)
                FD_SET(fd, &wr);
            if (asked & FD_EV_EXCEPT)
                FD_SET(fd, &ex);
            // select may change the time-out; every restart gets the original.
            struct timeval tv;
            if (timeout != NULL)
                tv = *timeout;
            cc = select(fd + 1, &rd, &wr, &ex, timeout != NULL ? &tv : NULL);
        } while (cc < 0 && errno == EINTR);
        if (cc < 0)
            return -1;
        *events = (FD_ISSET(fd, &rd) ? FD_EV_READ : 0) | (FD_ISSET(fd, &wr) ? FD_EV_WRITE : 0)
                  | (FD_ISSET(fd, &ex) ? FD_EV_EXCEPT : 0);
        return cc;
    }

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "fd_select: fd <%d>, rweEvent <%d>, using poll()", fd, asked);
    struct pollfd pfd;
    pfd.fd = fd;
    pfd.events = (short)(((asked & FD_EV_READ) ? POLLIN : 0) | ((asked & FD_EV_WRITE) ? POLLOUT : 0));
    int ms = timeout != NULL ? (int)(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    int cc;
    do {
        pfd.revents = 0;
        cc = poll(&pfd, 1, ms);
    } while (cc < 0 && errno == EINTR);
    if (cc < 0)
        return -1;
    // select refuses a descriptor that is not open; so does this wait.
    if (pfd.revents & POLLNVAL) {
        errno = EBADF;
        return -1;
    }
    *events = ((pfd.revents & POLLIN) ? FD_EV_READ : 0) | ((pfd.revents & POLLOUT) ? FD_EV_WRITE : 0)
              | ((pfd.revents & (POLLERR | POLLHUP)) ? FD_EV_EXCEPT : 0);
    return cc;
}

int rd_select_(int fd, struct timeval *timeout)
{
    int events = FD_EV_READ;
    return fd_select(fd, &events, timeout);
}

int detectTimeout_(int fd, int seconds)
{
    struct timeval tv = {seconds, 0};
    int cc = rd_select_(fd, seconds == 0 ? NULL : &tv);
    if (cc < 0) {
        zoerrno = ZOE_SELECT_SYS;
        return -1;
    }
    if (cc == 0) {
        zoerrno = ZOE_TIME_OUT;
        return -1;
    }
    return 0;
}

int b_accept_(int s, struct sockaddr *addr, socklen_t *len)
{
    sigset_t newMask, oldMask;
    blockSigs_(0, &newMask, &oldMask);
    int cc = accept(s, addr, len);
    int saved = errno;
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
    errno = saved;
    return cc;
}

// Signals that report a fault or ask the process to end are never blocked.
static const int neverBlocked[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP,
                                   SIGFPE, SIGBUS, SIGSEGV, SIGPIPE, SIGTERM};

int blockSigs_(int keep, sigset_t *newMask, sigset_t *oldMask)
{
    sigset_t local;
    sigset_t *mask = newMask != NULL ? newMask : &local;
    sigfillset(mask);
    if (keep > 0 && keep <= 32)
        sigdelset(mask, keep);
    for (int sig : neverBlocked)
        sigdelset(mask, sig);
    return sigprocmask(SIG_BLOCK, mask, oldMask);
}

int unblocksig(int sig)
{
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    return sigprocmask(SIG_UNBLOCK, &mask, NULL);
}
