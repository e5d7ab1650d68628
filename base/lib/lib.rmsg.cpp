// Task messages: free-form messages between the client and tasks started
// with a message queue, sent on the task's server connection and read
// back from it between replies. Waiting covers several tasks and caller
// descriptors at once; a connection found broken becomes one lost-
// connection message per task on it.
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "lib.conn.h"
#include "lib.queue.h"
#include "lib.rdwr.h"
#include "lib.rex.h"

#define HOST_BUF (SORV_HOST_MAX + 1)

static int openFileLimit(void)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > INT32_MAX)
        return INT32_MAX;
    return (int)rl.rlim_cur;
}

static bool msgQueueEmpty(zoQueue *q)
{
    return q == NULL || q->head == NULL || q->head->forw == q->head;
}

int zoMsgRdy_(int tid, int *len)
{
    struct tid *t = tidFindIgnoreConn_(tid);
    if (t == NULL)
        return -1;
    if (msgQueueEmpty(t->msgQueue))
        return 0;
    if (len != NULL)
        *len = ((struct tMsg *)t->msgQueue->head->forw->data)->len;
    return 1;
}

// Reads one header from a task's socket in the wait and acts on it: the
// number of tasks it made ready, or -1.
static int readOnTask(struct tid *t, std::vector<struct pollfd> &ready)
{
    int sock = t->sock;
    char buf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    ZORHeader hdr;
    xdrmem_create(&xdrs, buf, sizeof(buf), XDR_DECODE);
    int cc = readDecodeHdr_(sock, buf, b_read_fix, &xdrs, &hdr);
    xdr_destroy(&xdrs);
    // Other tasks of the same connection do not read from it again in
    // this pass.
    for (struct pollfd &p : ready)
        if (p.fd == sock)
            p.revents = 0;
    if (cc == 0 && hdr.opcode == SORV_TASKMSG)
        return enqueueTaskMsg_(sock, hdr.refcode, &hdr) < 0 ? -1 : 1;
    if (cc == 0)
        return ackAsyncReturnCode_(sock, &hdr) < 0 ? -1 : 0;
    // The connection is gone: every task on it learns so.
    int n = 0;
    int *tids = NULL;
    if (tidSameConnection_(sock, &n, &tids) < 0)
        return -1;
    for (int i = 0; i < n; i++) {
        if (enqueueTaskMsg_(-1, tids[i], &hdr) < 0) {
            free(tids);
            return -1;
        }
    }
    free(tids);
    char host[HOST_BUF];
    bool known = gethostbysock_(sock, host) == 0;
    close(sock);
    if (known)
        _lostconnection_(host);
    else
        tid_lostconnection(sock);
    return n;
}

int zoMsgWait_(int ntids, int *tids, int *nReady, int nfds, int *fds, int *nfdReady, int *readyFds,
               struct timeval *timeout, int)
{
    if ((nReady == NULL && nfdReady == NULL) || (tids == NULL && fds == NULL) || (ntids == 0 && nfds == 0))
        return 0;
    if (readyFds != NULL)
        for (int i = 0; i < nfds; i++)
            readyFds[i] = -1;
    int limit = openFileLimit();
    int ms = timeout == NULL ? -1 : (int)(timeout->tv_sec * 1000 + timeout->tv_usec / 1000);
    for (;;) {
        if (nReady != NULL)
            *nReady = 0;
        if (nfdReady != NULL)
            *nfdReady = 0;
        std::vector<struct pollfd> set;
        for (int i = 0; fds != NULL && i < nfds; i++) {
            if (fds[i] < 0 || fds[i] >= limit) {
                zoerrno = ZOE_BAD_ARGS;
                return -1;
            }
            set.push_back({fds[i], POLLIN, 0});
        }
        size_t callerFds = set.size();
        int queued = 0;
        for (int i = 0; tids != NULL && i < ntids; i++) {
            if (zoMsgRdy_(tids[i], NULL) == 1) {
                queued++;
                continue;
            }
            struct tid *t = tid_find(tids[i]);
            if (t == NULL)
                return -1;
            if (t->sock < 0 || t->sock >= limit) {
                zoerrno = ZOE_BAD_ARGS;
                return -1;
            }
            set.push_back({t->sock, POLLIN, 0});
        }
        if (queued > 0) {
            *nReady = queued;
            return 0;
        }
        if (set.empty())
            return 0;
        int cc = poll(set.data(), (nfds_t)set.size(), ms);
        if (cc < 0 && errno == EINTR)
            continue;
        if (cc < 0) {
            zoerrno = ZOE_SELECT_SYS;
            return -1;
        }
        if (nfdReady != NULL) {
            int n = 0;
            for (size_t i = 0; i < callerFds; i++) {
                if (set[i].revents != 0) {
                    if (readyFds != NULL)
                        readyFds[i] = set[i].fd;
                    n++;
                }
            }
            *nfdReady = n;
        }
        if (cc == 0) {
            if (nReady != NULL)
                *nReady = 0;
            return 0;
        }
        if (nReady != NULL) {
            int n = 0;
            for (int i = 0; tids != NULL && i < ntids; i++) {
                struct tid *t = tidFindIgnoreConn_(tids[i]);
                if (t == NULL)
                    return -1;
                bool readable = false;
                for (size_t j = callerFds; j < set.size(); j++)
                    if (t->sock >= 0 && set[j].fd == t->sock && set[j].revents != 0)
                        readable = true;
                if (!readable)
                    continue;
                int r = readOnTask(t, set);
                if (r < 0)
                    return -1;
                n += r;
            }
            *nReady = n;
        }
        if ((nReady != NULL && *nReady > 0) || (nfdReady != NULL && *nfdReady > 0))
            return 0;
    }
}

int zoMsgRcv_(int tid, char *buf, int bufLen, int)
{
    struct tid *t = tidFindIgnoreConn_(tid);
    if (t == NULL)
        return -1;
    for (;;) {
        if (t->eof) {
            zoerrno = ZOE_NO_SUCH_RCHILD;
            return -1;
        }
        if (zoMsgRdy_(tid, NULL) == 1) {
            zoQueueEntry *e = zoQueueDequeue_(t->msgQueue);
            if (e == NULL) {
                zoerrno = ZOE_MSG_SYS;
                return -1;
            }
            struct tMsg *msg = (struct tMsg *)e->data;
            free(e);
            int type = msg->type;
            int len = msg->len;
            if (len > bufLen) {
                tMsgDestroy_(msg);
                zoerrno = ZOE_MSG_SYS;
                return -1;
            }
            if (type == TMSG_LOSTCONN) {
                tMsgDestroy_(msg);
                zoerrno = ZOE_LOSTCON;
                return -1;
            }
            if (type == TMSG_EOF) {
                t->eof = 1;
                tMsgDestroy_(msg);
                return 0;
            }
            if (len > 0)
                memcpy(buf, msg->data, (size_t)len);
            tMsgDestroy_(msg);
            return len;
        }
        if (t->sock < 0) {
            zoerrno = ZOE_LOSTCON;
            tid_remove(tid);
            return -1;
        }
        int nReady = 0;
        int cc = zoMsgWait_(1, &tid, &nReady, 0, NULL, NULL, NULL, NULL, 0);
        if (cc < 0)
            return cc;
        if (nReady == 0)
            return -1;
        // The wait may have removed nothing, but the record is found again
        // in case a lost connection changed it.
        if ((t = tidFindIgnoreConn_(tid)) == NULL)
            return -1;
    }
}

// Writes header and body; on a peer that hung up the socket is closed and
// forgotten (the caller's copy set to -1) and zoerrno is 42.
static int writeMessage(int *sock, ZORHeader *hdr, const char *buf, int len)
{
    char head[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    xdrmem_create(&xdrs, head, sizeof(head), XDR_ENCODE);
    bool ok = xdr_ZORHeader(&xdrs, hdr);
    int hlen = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    if (b_write_fix(*sock, head, hlen) == hlen && (len == 0 || b_write_fix(*sock, buf, len) == len))
        return 0;
    if (errno == EPIPE) {
        closeAndForget_(*sock);
        *sock = -1;
        zoerrno = ZOE_LOSTCON;
    }
    return -1;
}

int zoMsgSnd_(int tid, char *buf, int len, int)
{
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return -1;
    if (t->sock < 0 || len < 0) {
        zoerrno = t->sock < 0 ? ZOE_LOSTCON : ZOE_BAD_ARGS;
        return -1;
    }
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    initZORHeader_(&hdr);
    hdr.opcode = SORV_TASKMSG;
    hdr.refcode = (uint16_t)nextSorvSN_(t->sock);
    hdr.reserved0 = (uint16_t)tid;
    hdr.reserved1 = (uint32_t)tid;
    hdr.length = (uint32_t)len;
    if (writeMessage(&t->sock, &hdr, buf, len) < 0)
        return -1;
    return ackReturnCode_(t->sock) < 0 ? -1 : len;
}

int zoMsgSnd2_(int *sock, int opCode, char *buf, int len, int)
{
    if (sock == NULL || *sock < 0 || len < 0)
        return -1;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    initZORHeader_(&hdr);
    hdr.opcode = (int16_t)opCode;
    hdr.refcode = (uint16_t)nextSorvSN_(*sock);
    hdr.reserved0 = 0xffff;
    hdr.reserved1 = 0xffffffffu;
    hdr.length = (uint32_t)len;
    if (writeMessage(sock, &hdr, buf, len) < 0)
        return -1;
    return ackReturnCode_(*sock) < 0 ? -1 : len;
}
