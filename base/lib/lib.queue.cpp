// Locked queues: data pointers in a circular doubly linked ring behind a
// head entry, every walk and relink under the queue's recursive lock. The
// queue searches with the caller's compare and releases with its destroy.
#include "lib.queue.h"

#include <stdlib.h>
#include <string.h>

static void lockQueue(zoQueue *queue)
{
    ts_mutex_lock(queue->head->lock);
}

static void unlockQueue(zoQueue *queue)
{
    ts_mutex_unlock(queue->head->lock);
}

static int initQueue(zoQueue **queue, zoQueueCompareFn compare, void (*destroy)(void *))
{
    zoQueue *q = (zoQueue *)calloc(1, sizeof(zoQueue));
    zoQueueEntry *head = (zoQueueEntry *)calloc(1, sizeof(zoQueueEntry));
    pthread_mutex_t *lock = (pthread_mutex_t *)calloc(1, sizeof(pthread_mutex_t));
    if (q == NULL || head == NULL || lock == NULL) {
        free(q);
        free(head);
        free(lock);
        zoerrno = ZOE_NO_MEM;
        if (queue != NULL)
            *queue = NULL;
        return -1;
    }
    head->forw = head->back = head;
    head->lock = lock;
    ts_mutexRecursive_create(lock);
    q->head = head;
    q->compare = compare;
    q->destroy = destroy;
    *queue = q;
    return 0;
}

int zoQueueInit_(zoQueue **queue, zoQueueCompareFn compare, void (*destroy)(void *))
{
    return initQueue(queue, compare, destroy != NULL ? destroy : free);
}

int zoQueueInit2_(zoQueue **queue, zoQueueCompareFn compare, void (*destroy)(void *))
{
    return initQueue(queue, compare, destroy);
}

void zoQueueEntryDestroyAll_(zoQueue *queue)
{
    if (queue == NULL || queue->head == NULL)
        return;
    zoQueueEntry *head = queue->head;
    for (zoQueueEntry *e = head->forw, *next; e != head; e = next) {
        next = e->forw;
        zoQueueEntryDestroy_(e, queue);
    }
}

void zoQueueDestroy_(zoQueue *queue)
{
    zoQueueEntryDestroyAll_(queue);
    if (queue->head != NULL) {
        ts_mutex_destroy(queue->head->lock);
        free(queue->head->lock);
        free(queue->head);
    }
    free(queue);
}

// Links entry between before and before->forw under the queue's lock.
static int linkEntry(zoQueueEntry *entry, zoQueue *queue, bool atBack)
{
    if (queue == NULL || entry == NULL)
        return -1;
    if (queue->head == NULL) {
        zoerrno = ZOE_MSG_SYS;
        return -1;
    }
    lockQueue(queue);
    zoQueueEntry *head = queue->head;
    zoQueueEntry *before = atBack ? head->back : head;
    entry->back = before;
    entry->forw = before->forw;
    before->forw->back = entry;
    before->forw = entry;
    entry->lock = head->lock;
    unlockQueue(queue);
    return 0;
}

int zoQueueEntryAppend_(zoQueueEntry *entry, zoQueue *queue)
{
    return linkEntry(entry, queue, true);
}

int zoQueueEntryAddFront_(zoQueueEntry *entry, zoQueue *queue)
{
    return linkEntry(entry, queue, false);
}

static int linkData(void *data, zoQueue *queue, bool atBack)
{
    if (queue == NULL)
        return -1;
    zoQueueEntry *entry = (zoQueueEntry *)calloc(1, sizeof(zoQueueEntry));
    if (entry == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int rc = linkEntry(entry, queue, atBack);
    if (rc < 0) {
        free(entry);
        return rc;
    }
    entry->data = data;
    return rc;
}

int zoQueueDataAppend_(void *data, zoQueue *queue)
{
    return linkData(data, queue, true);
}

int zoQueueDataAddFront_(void *data, zoQueue *queue)
{
    return linkData(data, queue, false);
}

void zoQueueEntryRemove_(zoQueueEntry *entry)
{
    if (entry == NULL || entry->forw == NULL || entry->back == NULL)
        return;
    pthread_mutex_t *lock = entry->lock;
    ts_mutex_lock(lock);
    entry->back->forw = entry->forw;
    entry->forw->back = entry->back;
    entry->forw = entry->back = NULL;
    ts_mutex_unlock(lock);
    entry->lock = NULL;
}

void zoQueueEntryDestroy_(zoQueueEntry *entry, zoQueue *queue)
{
    if (entry == NULL)
        return;
    if (entry->forw != NULL)
        zoQueueEntryRemove_(entry);
    if (queue != NULL && queue->destroy != NULL && entry->data != NULL)
        queue->destroy(entry->data);
    free(entry);
}

zoQueueEntry *zoQueueDequeue_(zoQueue *queue)
{
    if (queue == NULL || queue->head == NULL || queue->head->forw == queue->head)
        return NULL;
    lockQueue(queue);
    zoQueueEntry *entry = queue->head->forw;
    zoQueueEntryRemove_(entry);
    unlockQueue(queue);
    return entry;
}

int zoQueueDequeueData_(zoQueue *queue, void **data)
{
    zoQueueEntry *entry = zoQueueDequeue_(queue);
    if (entry == NULL)
        return 0;
    if (data != NULL)
        *data = entry->data;
    free(entry);
    return 1;
}

void *zoQueueDataGet_(int index, zoQueue *queue)
{
    if (queue == NULL || queue->head == NULL || index < 0)
        return NULL;
    lockQueue(queue);
    zoQueueEntry *head = queue->head, *e = head;
    int at = -1;
    while (at < index && e->forw != head) {
        e = e->forw;
        at++;
    }
    void *data = at == index ? e->data : NULL;
    unlockQueue(queue);
    return data;
}

// The first entry whose data matches key, under the lock; NULL without one.
static zoQueueEntry *findEntry(zoQueue *queue, void *key, void *extra)
{
    for (zoQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw)
        if (queue->compare(key, e->data, extra) == 0)
            return e;
    return NULL;
}

zoQueueEntry *zoQueueSearch_(void *extra, void *key, zoQueue *queue)
{
    if (queue == NULL || queue->head == NULL || queue->compare == NULL)
        return NULL;
    lockQueue(queue);
    zoQueueEntry *e = findEntry(queue, key, extra);
    unlockQueue(queue);
    return e;
}

zoQueueEntry *zoQueueSearchRelease_(void *key, zoQueue *queue)
{
    if (queue == NULL || queue->head == NULL || queue->compare == NULL)
        return NULL;
    lockQueue(queue);
    zoQueueEntry *e = findEntry(queue, key, NULL);
    if (e != NULL) {
        // Out of the ring; its own links stay for the caller to drop.
        e->back->forw = e->forw;
        e->forw->back = e->back;
    }
    unlockQueue(queue);
    return e;
}

void zoQueueIter_(zoQueue *queue, void (*fn)(void *data, void *arg), void *arg)
{
    if (queue == NULL || queue->head == NULL || fn == NULL)
        return;
    lockQueue(queue);
    for (zoQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw)
        fn(e->data, arg);
    unlockQueue(queue);
}

void zoQueueSetAdd_(zoQueue *dest, zoQueue *src, int (*fn)(zoQueueEntry *entry, zoQueue *dest))
{
    if (src == NULL || src->head == NULL || fn == NULL)
        return;
    lockQueue(src);
    for (zoQueueEntry *e = src->head->forw, *next; e != src->head; e = next) {
        next = e->forw;
        bool move = fn(e, dest) == 0;
        zoQueueEntryRemove_(e);
        if (move)
            zoQueueEntryAppend_(e, dest);
    }
    unlockQueue(src);
}

// Stable merge sort of entries by the queue's compare; it only compares
// and moves, so it ends whatever the compare answers.
static void mergeSort(zoQueueEntry **v, zoQueueEntry **tmp, size_t lo, size_t hi,
                      zoQueueCompareFn compare, void *arg)
{
    if (hi - lo < 2)
        return;
    size_t mid = lo + (hi - lo) / 2;
    mergeSort(v, tmp, lo, mid, compare, arg);
    mergeSort(v, tmp, mid, hi, compare, arg);
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi)
        tmp[k++] = compare(v[i], v[j], arg) > 0 ? v[j++] : v[i++];
    while (i < mid)
        tmp[k++] = v[i++];
    while (j < hi)
        tmp[k++] = v[j++];
    memcpy(v + lo, tmp + lo, (hi - lo) * sizeof(*v));
}

void zoQueueSort_(zoQueue *queue, void *arg)
{
    if (queue == NULL || queue->head == NULL || queue->compare == NULL)
        return;
    lockQueue(queue);
    size_t n = 0;
    for (zoQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw)
        n++;
    zoQueueEntry **entries = (zoQueueEntry **)malloc(2 * n * sizeof(zoQueueEntry *) + 1);
    if (entries == NULL) {
        // Out of memory: the queue keeps its order.
        unlockQueue(queue);
        zoerrno = ZOE_NO_MEM;
        return;
    }
    size_t i = 0;
    for (zoQueueEntry *e = queue->head->forw; e != queue->head; e = e->forw)
        entries[i++] = e;
    mergeSort(entries, entries + n, 0, n, queue->compare, arg);
    // Ascending: relinked from the last to the first, each at the front.
    for (i = n; i-- > 0;) {
        zoQueueEntryRemove_(entries[i]);
        zoQueueEntryAddFront_(entries[i], queue);
    }
    free(entries);
    unlockQueue(queue);
}
