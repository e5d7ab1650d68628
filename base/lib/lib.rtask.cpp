// Remote task start: a command runs on another host through its remote
// execution server, and the first task of a process starts the local I/O
// helper that carries the standard streams of all of them. Task ids run
// 1, 2, 3, ... per process; the pid and process-group queries of a task
// go through request handles.
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib.conn.h"
#include "lib.cwd.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "lib.queue.h"
#include "lib.rdwr.h"
#include "lib.rex.h"
#include "lib.sig.h"

#define HOST_BUF (SORV_HOST_MAX + 1)
#define DULM_PATH_MAX 1024
#define DULM_MSG_TASK 0

short dulm_ok_ = 0;
int cli_dulm_fd[2] = {-1, -1};
uint16_t retport = 0;
int rpid = 0;
char rexcwd_[SORV_CWD_WIRE_MAX];

extern char **environ;

void setRexWd_(const char *dir)
{
    if (dir == NULL)
        rexcwd_[0] = '\0';
    else
        mystrncpy(rexcwd_, dir, sizeof(rexcwd_));
}

void default_tstp_(int)
{
    zo_stoprex();
    kill(getpid(), SIGSTOP);
}

void initSigHandler(int sig)
{
    SIGFUNCTYPE old = Signal_(sig, default_tstp_);
    if (old != SIG_DFL && old != (SIGFUNCTYPE)-1)
        Signal_(sig, old);
}

static void closeControl(void)
{
    if (cli_dulm_fd[0] >= 0)
        close(cli_dulm_fd[0]);
    cli_dulm_fd[0] = -1;
}

static int openFileLimitCapped(void)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > 65536)
        return 65536;
    return (int)rl.rlim_cur;
}

// The grandchild: becomes the helper.
static void execHelper(const char *path, int fd, const char *mode, const sigset_t *oldMask)
{
    if (initenv_(NULL, NULL) < 0)
        _exit(-1);
    char fdText[16];
    snprintf(fdText, sizeof(fdText), "%d", fd);
    char *argv[] = {(char *)path, fdText, (char *)mode, NULL};
    int limit = openFileLimitCapped();
    for (int i = 3; i < limit; i++)
        if (i != fd)
            close(i);
    for (int sig = 1; sig < NSIG_MAP + 1; sig++)
        signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, oldMask, NULL);
    zorExecX(path, argv, execvp);
    _exit(-1);
}

// Starts the helper and takes its port: 0, or -1 with the server socket
// closed and its connection forgotten where the Part says so.
static int startHelper(const char *path, int options, int serverSock, const sigset_t *oldMask)
{
    initSigHandler(SIGTSTP);
    initSigHandler(SIGTTIN);
    initSigHandler(SIGTTOU);
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, cli_dulm_fd) < 0) {
        zoerrno = ZOE_SOCK_SYS;
        closeAndForget_(serverSock);
        return -1;
    }
    const char *mode = !(options & RTASK_TTY) ? "0" : (options & RTASK_TTY_MODE2) ? "2" : "1";
    pid_t child = fork();
    if (child < 0) {
        close(cli_dulm_fd[0]);
        close(cli_dulm_fd[1]);
        cli_dulm_fd[0] = cli_dulm_fd[1] = -1;
        zoerrno = ZOE_FORK;
        return -1;
    }
    if (child == 0) {
        // The helper is no child of the caller: the middle process ends
        // at once.
        pid_t grand = fork();
        if (grand == 0)
            execHelper(path, cli_dulm_fd[1], mode, oldMask);
        int limit = openFileLimitCapped();
        for (int i = 3; i < limit; i++)
            close(i);
        _exit(0);
    }
    close(cli_dulm_fd[1]);
    int32_t me = (int32_t)getpid();
    uint16_t port = 0;
    if (b_write_fix(cli_dulm_fd[0], (const char *)&me, sizeof(me)) != (int)sizeof(me) ||
        b_read_fix(cli_dulm_fd[0], (char *)&port, sizeof(port)) != (int)sizeof(port)) {
        closeControl();
        waitpid(child, NULL, 0);
        zoerrno = ZOE_MSG_SYS;
        return -1;
    }
    retport = port;
    dulm_ok_ = 1;
    pid_t w;
    do
        w = waitpid(child, NULL, 0);
    while (w < 0 && errno == EINTR);
    if (w < 0 && errno != ECHILD) {
        closeControl();
        dulm_ok_ = 0;
        zoerrno = ZOE_WAIT_SYS;
        return -1;
    }
    return 0;
}

static int rexTimeout(void)
{
    int t = sorvTimeout_();
    return t < 1 ? SORV_DEFAULT_TIMEOUT : t;
}

unsigned short getTaskPort(int sock)
{
    ZORHeader hdr;
    if (expectReturnCode_(sock, currentSN, &hdr) < 0)
        return 0;
    return htons((uint16_t)hdr.opcode);
}

int zo_rtaske_(const char *host, char **argv, int options, char **envp, int opCode)
{
    static int atExit = 0;
    if (!atExit) {
        atexit([] { zo_donerex(); });
        atExit = 1;
    }
    int sock = zo_connect(host);
    if (sock < 0)
        return -1;
    char official[HOST_BUF];
    if (gethostbysock_(sock, official) < 0)
        mystrncpy(official, host, sizeof(official));

    sigset_t newMask, oldMask;
    if (blockALL_SIGS_(&newMask, &oldMask) < 0)
        return -1;
    int result = -1;
    auto fail = [&](int err, bool forget) {
        if (err != 0)
            zoerrno = err;
        if (forget) {
            close(sock);
            _lostconnection_(official);
        }
    };
    do {
        if (!zoBitIsSet(connection_ok_, (unsigned)sock)) {
            zoAddBit(connection_ok_, sock);
            struct timeval tv = {rexTimeout(), 0};
            int ready = sorvWaitReadable_(sock, &tv);
            if (ready <= 0) {
                fail(ready == 0 ? ZOE_TIME_OUT : ZOE_SELECT_SYS, true);
                break;
            }
            if (ackReturnCode_(sock) < 0) {
                fail(0, true);
                break;
            }
        }
        char path[DULM_PATH_MAX];
        const char *dir = genParams_[GP_ZOR_SERVERDIR].paramValue;
        struct stat st;
        if (dir == NULL || snprintf(path, sizeof(path), "%s/dulm", dir) >= (int)sizeof(path) ||
            stat(path, &st) != 0) {
            fail(ZOE_NIOS_DOWN, true);
            break;
        }

        bool negate = (options & RTASK_NEG_TID) && !dulm_ok_;
        options &= ~RTASK_NEG_TID;
        if (options & RTASK_TTY_MODE2)
            options |= RTASK_TTY;
        if (!isatty(0) && !isatty(1)) {
            options &= ~RTASK_TTY;
        } else if (options & RTASK_TTY) {
            int cc = (options & RTASK_STTY_ASYNC) ? rstty_async_(official) : rstty_(official);
            if (cc < 0)
                break;
        }
        const char *err = genParams_[GP_ZOR_INTERACTIVE_STDERR].paramValue;
        if (err != NULL && strcasecmp(err, "y") == 0)
            options |= RTASK_STDERR;

        if (!dulm_ok_ && startHelper(path, options, sock, &oldMask) < 0)
            break;
        if (envp != NULL && zo_rsetenv_async(official, envp) < 0)
            break;

        struct sorvCmdBill bill;
        memset(&bill, 0, sizeof(bill));
        if (rexcwd_[0] != '\0')
            mystrncpy(bill.cwd, rexcwd_, sizeof(bill.cwd));
        else if (mygetwd_(bill.cwd) == NULL) {
            fail(ZOE_WDIR, true);
            break;
        }
        bill.retport = retport;
        bill.rpid = ++rpid;
        bill.options = options;
        bill.argv = argv;
        if (sendCmdBill_(sock, opCode, &bill, NULL, NULL) < 0) {
            fail(0, true);
            break;
        }
        uint16_t taskPort = 0;
        if (options & RTASK_TASKPORT) {
            if ((taskPort = getTaskPort(sock)) == 0) {
                fail(0, true);
                break;
            }
        }
        struct sockaddr_storage peer;
        socklen_t len = sizeof(peer);
        if (getpeername(sock, (struct sockaddr *)&peer, &len) < 0) {
            fail(ZOE_SOCK_SYS, true);
            break;
        }
        int32_t msg[4] = {DULM_MSG_TASK, 8, negate ? -bill.rpid : bill.rpid, 0};
        if (peer.ss_family == AF_INET)
            memcpy(&msg[3], &((struct sockaddr_in *)&peer)->sin_addr, sizeof(int32_t));
        if (b_write_fix(cli_dulm_fd[0], (const char *)msg, sizeof(msg)) != (int)sizeof(msg)) {
            fail(ZOE_MSG_SYS, true);
            break;
        }
        if (tid_register(bill.rpid, sock, taskPort, official, (options & RTASK_MSGQUEUE) != 0) < 0) {
            fail(ZOE_NO_MEM, true);
            break;
        }
        result = bill.rpid;
    } while (0);
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
    return result;
}

int zo_rtaske(const char *host, char **argv, int options, char **envp)
{
    return zo_rtaske_(host, argv, options, envp, SORV_RTASK);
}

int zo_rtask2(const char *host, char **argv, int options, char **envp)
{
    return zo_rtaske_(host, argv, options, envp, SORV_RTASK2);
}

int zo_rtask(const char *host, char **argv, int options)
{
    int n = 0;
    while (environ != NULL && environ[n] != NULL)
        n++;
    char **copy = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (copy == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    for (int i = 0; i < n; i++) {
        if ((copy[i] = strdup(environ[i])) == NULL) {
            for (int j = 0; j < i; j++)
                free(copy[j]);
            free(copy);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
    }
    int cc = zo_rtaske(host, argv, options, copy);
    for (int i = 0; i < n; i++)
        free(copy[i]);
    free(copy);
    return cc;
}

// ---- Pid and process group ------------------------------------------------------

int rgetpidCompletionHandler_(zoRequest *req)
{
    if (sorvRC2ZOErr_(req->rc) != 0)
        return -1;
    struct sorvGetpid reply;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    XDR xdrs;
    xdrmem_create(&xdrs, req->replyBuf, (u_int)(req->replyLen < 8 ? req->replyLen : 8), XDR_DECODE);
    bool ok = req->replyBuf != NULL && xdr_sorvGetpid(&xdrs, &reply, &hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    *(int *)req->extra = reply.pid;
    return 0;
}

// Sends a pid request on the socket and queues its handle.
static zoRequest *askPid(int sock, int tid, int pid, int *out)
{
    char host[HOST_BUF];
    if (gethostbysock_(sock, host) < 0 || connAck_(sock, host) < 0)
        return NULL;
    struct sorvGetpid req = {tid, pid};
    char buf[128];
    if (callSorv_(sock, SORV_GETPID, &req, buf, sizeof(buf), elemOf_<struct sorvGetpid, xdr_sorvGetpid>, NULL, NULL, NULL) < 0) {
        closeAndForget_(sock);
        return NULL;
    }
    return zoReqQueue_(tid, sock, out, rgetpidCompletionHandler_, NULL, NULL);
}

zoRequest *zoRGetpidAsync_(int tid, int *pid)
{
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return NULL;
    return askPid(t->sock, tid, -1, pid);
}

static int waitPid(zoRequest *h, int *value)
{
    if (h == NULL)
        return -1;
    int cc = zoReqWait_(h, 0);
    zoReqFree_(h);
    return cc < 0 ? -1 : *value;
}

int zoRGetpid_(int tid, int)
{
    int pid = -1;
    return waitPid(zoRGetpidAsync_(tid, &pid), &pid);
}

int zoRGetpgrp_(int sock, int tid, int pid)
{
    int pgrp = -1;
    return waitPid(askPid(sock, tid, pid, &pgrp), &pgrp);
}
