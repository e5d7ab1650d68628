// The queue reader's tables: the queue records in the order they were read
// (grown 5, then doubled) and the host partitions, with the release of a
// host-partition record. A table entry owns what its record points to.
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.xdruser.h"

#define FIRST_TABLE_SIZE 5

struct queueInfoEnt **queues;
int numofqueues;
int queuesize;

namespace {

int hostpartsize;

void noMemory(const char *fn, const char *call, size_t size)
{
    zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, call, (int)size);
    zukerrno = ZUKE_NO_MEM;
}

}  // namespace

int addQueue(struct queueInfoEnt *queue)
{
    static const char fn[] = "addQueue";
    if (queue == NULL)
        return 1;
    if (queues == NULL)
        queuesize = 0;
    if (numofqueues >= queuesize) {
        int want = queuesize == 0 ? FIRST_TABLE_SIZE : queuesize * 2;
        size_t bytes = (size_t)want * sizeof(*queues);
        struct queueInfoEnt **grown = (struct queueInfoEnt **)realloc(queues, bytes);
        if (grown == NULL) {
            noMemory(fn, "myrealloc", bytes);
            freeQueueInfoEnt(queue);
            return 0;
        }
        queues = grown;
        queuesize = want;
    }
    struct queueInfoEnt *entry = (struct queueInfoEnt *)malloc(sizeof(*entry));
    if (entry == NULL) {
        noMemory(fn, "malloc", sizeof(*entry));
        freeQueueInfoEnt(queue);
        return 0;
    }
    *entry = *queue;
    queues[numofqueues++] = entry;
    return 1;
}

struct queueInfoEnt *zuk_getQueueData(const char *name)
{
    for (int i = 0; name != NULL && i < numofqueues; i++)
        if (queues[i]->queue != NULL && strcmp(queues[i]->queue, name) == 0)
            return queues[i];
    return NULL;
}

void freeHostPartInfo(struct hostPartInfoEnt *part)
{
    if (part == NULL)
        return;
    free(part->hostList);
    part->hostList = NULL;
    for (int i = 0; part->users != NULL && i < part->numUsers; i++) {
        free(part->users[i].user);
        part->users[i].user = NULL;
    }
    free(part->users);
    part->users = NULL;
    part->numUsers = 0;
    free(part->hostsText);
    part->hostsText = NULL;
}

int addHpart(struct hostPartInfoEnt *part, const char *fname, int lineNum)
{
    (void)fname;
    (void)lineNum;
    if (hostparts == NULL)
        hostpartsize = 0;
    if (numofhparts >= hostpartsize) {
        int want = hostpartsize == 0 ? FIRST_TABLE_SIZE : hostpartsize * 2;
        size_t bytes = (size_t)want * sizeof(*hostparts);
        struct hostPartInfoEnt *grown = (struct hostPartInfoEnt *)realloc(hostparts, bytes);
        if (grown == NULL) {
            noMemory("addHpart", "myrealloc", bytes);
            freeHostPartInfo(part);
            return 0;
        }
        hostparts = grown;
        hostpartsize = want;
    }
    hostparts[numofhparts++] = *part;
    return 1;
}
