// Job selection helpers of the job-control commands: the latest of several
// jobs, whether history and accounting go through the master, array indices
// condensed into ranges, and job ids ordered with elements by index.
#include "zuk.h"
#include "lib.table.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

enum {
    INDEX_BUF_FIRST = 32,
    JOB_ID_TABLE_SLOTS = 101,
    BINDIR_PATH_LEN = 8192,
};

// Job numbers wrap: two ids are compared on a circle of this size.
static const int64_t JOB_ID_CIRCLE = 299999999999999LL;

// The whole high word, top bit included, so that the rewrite gives every
// id back as it came.
static int arrayIndexOf(int64_t id)
{
    return (int)(uint32_t)((uint64_t)id >> 32);
}

static int64_t elementId(int jobNumber, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)jobNumber);
}

void findLastJob(const struct jobInfoEnt *job, int64_t *lastId, time_t *lastTime)
{
    if (job == NULL || lastId == NULL || lastTime == NULL)
        return;
    int64_t diff = *lastId - job->jobId;
    if (diff < 0)
        diff += JOB_ID_CIRCLE;
    if (*lastId == 0 || job->submitTime > *lastTime ||
        (job->submitTime == *lastTime && diff >= JOB_ID_CIRCLE / 2)) {
        *lastId = job->jobId;
        *lastTime = job->submitTime;
    }
}

int isNeed2CallKvd(int kind)
{
    static const char *const readers[] = {"ploven", "yelmar"};
    const char *bindir = getenv("ZOR_BINDIR");
    if (bindir == NULL || kind < 0 || kind >= (int)(sizeof readers / sizeof readers[0]))
        return 1;
    char path[BINDIR_PATH_LEN];
    snprintf(path, sizeof path, "%s/%s", bindir, readers[kind]);
    struct stat st;
    if (stat(path, &st) == 0 && !(st.st_mode & S_ISUID))
        return 0;
    return 1;
}

int createNewArrayIndexRange2List(listHeader *list, int index)
{
    struct arrayIndexRange *r = (struct arrayIndexRange *)calloc(1, sizeof(*r));
    if (r == NULL) {
        perror("calloc");
        return -1;
    }
    r->start = index;
    r->end = index;
    r->step = 1;
    listInsertEntryAtBack(list, &r->link);
    return 0;
}

int addJobIndex2RangeList(int low, int high, listHeader **list)
{
    (void)low;
    if (list == NULL)
        return -1;
    if (*list == NULL) {
        *list = listCreate("Array index range List");
        if (*list == NULL)
            return -1;
    }
    int index = high;
    struct arrayIndexRange *last = (struct arrayIndexRange *)listGetBackEntry(*list);
    if (last != NULL) {
        if (last->end != last->start && last->end + last->step == index) {
            last->end = index;
            return 0;
        }
        if (last->end == last->start && index > last->start) {
            last->end = index;
            last->step = index - last->start;
            return 0;
        }
    }
    return createNewArrayIndexRange2List(*list, index);
}

int fillJobArrayIdRange(struct jobArrayIndex *ranges, listHeader *list)
{
    int n = list != NULL ? list->numEnts : 0;
    ranges->indexRangeCnt = n;
    ranges->indexRangeStart = (int *)calloc(n > 0 ? n : 1, sizeof(int));
    ranges->indexRangeEnd = (int *)calloc(n > 0 ? n : 1, sizeof(int));
    ranges->indexRangeStep = (int *)calloc(n > 0 ? n : 1, sizeof(int));
    if (ranges->indexRangeStart == NULL || ranges->indexRangeEnd == NULL || ranges->indexRangeStep == NULL) {
        free(ranges->indexRangeStart);
        free(ranges->indexRangeEnd);
        free(ranges->indexRangeStep);
        memset(ranges, 0, sizeof(*ranges));
        return -1;
    }
    int i = 0;
    for (listEntry *e = n > 0 ? list->forw : NULL; i < n; e = e->forw, i++) {
        const struct arrayIndexRange *r = (const struct arrayIndexRange *)e;
        ranges->indexRangeStart[i] = r->start;
        ranges->indexRangeEnd[i] = r->end;
        ranges->indexRangeStep[i] = r->step;
    }
    return 0;
}

int cmpint(const void *a, const void *b)
{
    int x = *(const int *)a;
    int y = *(const int *)b;
    return x < y ? -1 : x > y;
}

void freeIndexBuf(struct indexBuf *buf)
{
    if (buf == NULL)
        return;
    free(buf->indices);
    free(buf);
}

static int appendIndex(struct indexBuf *buf, int index)
{
    if (buf->count == buf->capacity) {
        int *grown = (int *)realloc(buf->indices, (size_t)buf->capacity * 2 * sizeof(int));
        if (grown == NULL)
            return -1;
        buf->indices = grown;
        buf->capacity *= 2;
    }
    buf->indices[buf->count++] = index;
    return 0;
}

static void freeIndexBufEntry(void *data)
{
    freeIndexBuf((struct indexBuf *)data);
}

// Every job number is noted once, at its first id, so a whole-job id
// beside elements of the same job cannot make the rewrite outgrow the
// array; the job's whole ids come before its elements.
int sortJobIds(int64_t *ids, int count)
{
    if (count < 1)
        return 0;
    if (ids == NULL)
        return -1;
    int *numbers = (int *)malloc((size_t)count * sizeof(int));
    if (numbers == NULL)
        return -1;
    hTab byJob;
    h_initTab_(&byJob, JOB_ID_TABLE_SLOTS);
    int nNumbers = 0;
    int rc = 0;
    for (int i = 0; i < count && rc == 0; i++) {
        int job = zuk_jobid_number(ids[i]);
        int index = arrayIndexOf(ids[i]);
        char key[16];
        snprintf(key, sizeof key, "%d", job);
        int isNew = 0;
        hEnt *ent = h_addEnt_(&byJob, key, &isNew);
        if (ent == NULL) {
            rc = -1;
            break;
        }
        if (isNew) {
            struct indexBuf *buf = (struct indexBuf *)calloc(1, sizeof(*buf));
            if (buf != NULL)
                buf->indices = (int *)malloc(INDEX_BUF_FIRST * sizeof(int));
            if (buf == NULL || buf->indices == NULL) {
                free(buf);
                h_delEnt_(&byJob, ent);
                rc = -1;
                break;
            }
            buf->capacity = INDEX_BUF_FIRST;
            ent->data = buf;
            numbers[nNumbers++] = job;
        }
        struct indexBuf *buf = (struct indexBuf *)ent->data;
        if (index == 0)
            buf->wholeCount++;
        else
            rc = appendIndex(buf, index);
    }
    if (rc == 0) {
        qsort(numbers, (size_t)nNumbers, sizeof(int), cmpint);
        int out = 0;
        for (int i = 0; i < nNumbers; i++) {
            char key[16];
            snprintf(key, sizeof key, "%d", numbers[i]);
            struct indexBuf *buf = (struct indexBuf *)h_getEnt_(&byJob, key)->data;
            for (int k = 0; k < buf->wholeCount; k++)
                ids[out++] = elementId(numbers[i], 0);
            qsort(buf->indices, (size_t)buf->count, sizeof(int), cmpint);
            for (int k = 0; k < buf->count; k++)
                ids[out++] = elementId(numbers[i], buf->indices[k]);
        }
    }
    h_freeTab_(&byJob, freeIndexBufEntry);
    free(numbers);
    return rc;
}
