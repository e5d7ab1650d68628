// Locked queues of data pointers: the zoQueue operations (records in zo.h).
#ifndef LIB_QUEUE_H
#define LIB_QUEUE_H

#include "zo.h"

int zoQueueInit_(zoQueue **queue, zoQueueCompareFn compare, void (*destroy)(void *));
int zoQueueInit2_(zoQueue **queue, zoQueueCompareFn compare, void (*destroy)(void *));
void zoQueueDestroy_(zoQueue *queue);
void zoQueueEntryDestroyAll_(zoQueue *queue);
int zoQueueEntryAppend_(zoQueueEntry *entry, zoQueue *queue);
int zoQueueEntryAddFront_(zoQueueEntry *entry, zoQueue *queue);
int zoQueueDataAppend_(void *data, zoQueue *queue);
int zoQueueDataAddFront_(void *data, zoQueue *queue);
void zoQueueEntryRemove_(zoQueueEntry *entry);
void zoQueueEntryDestroy_(zoQueueEntry *entry, zoQueue *queue);
zoQueueEntry *zoQueueDequeue_(zoQueue *queue);
int zoQueueDequeueData_(zoQueue *queue, void **data);
void *zoQueueDataGet_(int index, zoQueue *queue);
zoQueueEntry *zoQueueSearch_(void *extra, void *key, zoQueue *queue);
zoQueueEntry *zoQueueSearchRelease_(void *key, zoQueue *queue);
void zoQueueIter_(zoQueue *queue, void (*fn)(void *data, void *arg), void *arg);
void zoQueueSetAdd_(zoQueue *dest, zoQueue *src, int (*fn)(zoQueueEntry *entry, zoQueue *dest));
void zoQueueSort_(zoQueue *queue, void *arg);

#endif
