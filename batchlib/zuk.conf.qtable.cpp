// The queue reader's tables: the queue records in the order they were read
// (grown 5, then doubled) and the host partitions, with the release of a
// host-partition record. A table entry owns what its record points to.
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <unordered_map>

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
            confNoMemory_(fn, "myrealloc", bytes);
            freeQueueInfo(queue);
            return 0;
        }
        queues = grown;
        queuesize = want;
    }
    struct queueInfoEnt *entry = (struct queueInfoEnt *)malloc(sizeof(*entry));
    if (entry == NULL) {
        confNoMemory_(fn, "malloc", sizeof(*entry));
        freeQueueInfo(queue);
        return 0;
    }
    *entry = *queue;
    queues[numofqueues++] = entry;
    return 1;
}

namespace {

// Names of the queue table to their first position. The index follows the
// table by itself: it takes the entries added since it last looked and is
// rebuilt when the table was replaced or emptied.
std::unordered_map<std::string, int> queueIndex;
struct queueInfoEnt **indexedTable;
int indexedCount;

struct queueInfoEnt *scanQueues(const char *name)
{
    for (int i = 0; i < numofqueues; i++)
        if (queues[i]->queueName != NULL && strcmp(queues[i]->queueName, name) == 0)
            return queues[i];
    return NULL;
}

}  // namespace

void resetQueueIndex(void)
{
    queueIndex.clear();
    indexedTable = NULL;
    indexedCount = 0;
}

struct queueInfoEnt *zuk_getQueueData(const char *name)
{
    if (name == NULL || queues == NULL)
        return NULL;
    try {
        if (indexedTable != queues || indexedCount > numofqueues) {
            queueIndex.clear();
            indexedTable = queues;
            indexedCount = 0;
        }
        for (; indexedCount < numofqueues; indexedCount++)
            if (queues[indexedCount]->queueName != NULL)
                queueIndex.emplace(queues[indexedCount]->queueName, indexedCount);
        auto it = queueIndex.find(name);
        if (it == queueIndex.end())
            return NULL;
        struct queueInfoEnt *q = queues[it->second];
        // A record renamed in place since it was indexed.
        if (q->queueName != NULL && strcmp(q->queueName, name) == 0)
            return q;
    } catch (const std::bad_alloc &) {
        resetQueueIndex();
    }
    return scanQueues(name);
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
    if (part == NULL)
        return 0;
    if (hostparts == NULL)
        hostpartsize = 0;
    if (numofhparts >= hostpartsize) {
        int want = hostpartsize == 0 ? FIRST_TABLE_SIZE : hostpartsize * 2;
        size_t bytes = (size_t)want * sizeof(*hostparts);
        struct hostPartInfoEnt *grown = (struct hostPartInfoEnt *)realloc(hostparts, bytes);
        if (grown == NULL) {
            confNoMemory_("addHpart", "myrealloc", bytes);
            freeHostPartInfo(part);
            return 0;
        }
        hostparts = grown;
        hostpartsize = want;
    }
    hostparts[numofhparts++] = *part;
    return 1;
}
