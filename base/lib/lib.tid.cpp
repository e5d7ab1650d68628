// Task table of the remote execution client: every remote task by its id,
// in 23 chained buckets, with its server connection, host, own port and,
// for tasks started with one, the queue of the messages the server sent
// for it. A record outlives its connection so that queued messages can
// still be read.
#include <stdlib.h>
#include <string.h>

#include "lib.queue.h"
#include "lib.rdwr.h"
#include "lib.rex.h"

static struct tid *tidTable[TID_BUCKETS];

static int bucketOf(int tid)
{
    return tid % TID_BUCKETS;
}

void tMsgDestroy_(void *data)
{
    struct tMsg *msg = (struct tMsg *)data;
    if (msg == NULL)
        return;
    free(msg->data);
    free(msg);
}

int tid_register(int tid, int sock, uint16_t port, const char *host, int withQueue)
{
    if (tid <= 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    struct tid *t = (struct tid *)calloc(1, sizeof(struct tid));
    if (t == NULL || (t->host = strdup(host != NULL ? host : "")) == NULL) {
        free(t);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    t->tid = tid;
    t->sock = sock;
    t->port = port;
    if (withQueue) {
        if (zoQueueInit_(&t->msgQueue, NULL, tMsgDestroy_) < 0 || t->msgQueue == NULL) {
            free(t->host);
            free(t);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        t->eof = 0;
        t->refCount = 2;
    } else {
        t->eof = 1;
        t->refCount = 1;
    }
    int b = bucketOf(tid);
    t->next = tidTable[b];
    tidTable[b] = t;
    return 0;
}

struct tid *tidFindIgnoreConn_(int tid)
{
    if (tid > 0)
        for (struct tid *t = tidTable[bucketOf(tid)]; t != NULL; t = t->next)
            if (t->tid == tid)
                return t;
    zoerrno = ZOE_NO_SUCH_RCHILD;
    return NULL;
}

struct tid *tid_find(int tid)
{
    struct tid *t = tidFindIgnoreConn_(tid);
    if (t != NULL && t->sock < 0) {
        zoerrno = ZOE_LOSTCON;
        return NULL;
    }
    return t;
}

int tid_remove(int tid)
{
    if (tid <= 0)
        return -1;
    struct tid **link = &tidTable[bucketOf(tid)];
    while (*link != NULL && (*link)->tid != tid)
        link = &(*link)->next;
    struct tid *t = *link;
    if (t == NULL)
        return -1;
    if (--t->refCount > 0)
        return 0;
    *link = t->next;
    if (t->msgQueue != NULL)
        zoQueueDestroy_(t->msgQueue);
    free(t->host);
    free(t);
    return 0;
}

void tid_lostconnection(int sock)
{
    for (struct tid *bucket : tidTable)
        for (struct tid *t = bucket; t != NULL; t = t->next)
            if (t->sock == sock)
                t->sock = -1;
}

int tidSameConnection_(int sock, int *count, int **tids)
{
    int n = 0;
    for (struct tid *bucket : tidTable)
        for (struct tid *t = bucket; t != NULL; t = t->next)
            if (t->sock == sock)
                n++;
    int *list = (int *)calloc((size_t)(n > 0 ? n : 1), sizeof(int));
    if (list == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int i = 0;
    for (struct tid *bucket : tidTable)
        for (struct tid *t = bucket; t != NULL; t = t->next)
            if (t->sock == sock)
                list[i++] = t->tid;
    *count = n;
    *tids = list;
    return 0;
}

int isTaskMsgEnd_(const ZORHeader *hdr)
{
    return hdr->length == 0 &&
           ((int32_t)hdr->reserved1 == -1 || (hdr->reserved1 == 0 && (int16_t)hdr->reserved0 == -1));
}

// Largest body a task message may announce; the reply readers take no more.
#define TMSG_BODY_MAX (64 * 1024 * 1024)

int enqueueTaskMsg_(int sock, int tid, ZORHeader *hdr)
{
    struct tid *t = tid_find(tid);
    if (t == NULL)
        return -1;
    struct tMsg *msg = (struct tMsg *)calloc(1, sizeof(struct tMsg));
    if (msg == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    if (sock < 0) {
        msg->type = TMSG_LOSTCONN;
    } else if (isTaskMsgEnd_(hdr)) {
        msg->type = TMSG_EOF;
    } else {
        if (hdr->length > TMSG_BODY_MAX) {
            free(msg);
            zoerrno = ZOE_PROTOC_SORV;
            return -1;
        }
        int len = (int)hdr->length;
        msg->data = (char *)malloc(len > 0 ? (size_t)len : 1);
        if (msg->data == NULL) {
            free(msg);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        if (len > 0 && b_read_fix(sock, msg->data, len) != len) {
            tMsgDestroy_(msg);
            zoerrno = ZOE_MSG_SYS;
            return -1;
        }
        msg->type = TMSG_DATA;
        msg->len = len;
    }
    // A task registered without a queue keeps nothing; the body is read
    // all the same so that the connection stays in step.
    if (t->msgQueue == NULL || zoQueueDataAppend_(msg, t->msgQueue) < 0) {
        bool noQueue = t->msgQueue == NULL;
        tMsgDestroy_(msg);
        if (noQueue)
            return 0;
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    return 0;
}
