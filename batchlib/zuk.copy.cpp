// Deep copies of the records and lists the library hands to its callers,
// and the releases of the small records they are built from. A copy of an
// empty or missing list is NULL; a missing string copies as "".
#include "zuk.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

template <typename T> static T *zeroedArray(int count)
{
    return (T *)calloc((size_t)count, sizeof(T));
}

template <typename T> static T *copyBlock(int count, const T *from)
{
    if (count < 1 || from == NULL)
        return NULL;
    T *to = zeroedArray<T>(count);
    if (to != NULL)
        memcpy(to, from, (size_t)count * sizeof(T));
    return to;
}

float *copyFloatArray(int count, const float *values)
{
    return copyBlock(count, values);
}

float *copyLoadValues(int count, const float *values)
{
    return copyBlock(count, values);
}

int *copyIntArray(int count, const int *values)
{
    return copyBlock(count, values);
}

struct pidInfo *copyPidInfoArray(int count, const struct pidInfo *pids)
{
    return copyBlock(count, pids);
}

char **copyStringArray(int count, char *const *strings)
{
    if (count < 1 || strings == NULL)
        return NULL;
    char **to = zeroedArray<char *>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++)
        to[i] = putstr_(strings[i]);
    return to;
}

struct xFile *copyXF(int count, const struct xFile *files)
{
    if (count < 1 || files == NULL)
        return NULL;
    struct xFile *to = zeroedArray<struct xFile>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        to[i].subFn = putstr_(files[i].subFn);
        to[i].execFn = putstr_(files[i].execFn);
        to[i].options = files[i].options;
    }
    return to;
}

struct jobExternalMsgReply **copyExternalMsgReply(int count, struct jobExternalMsgReply *const *msgs)
{
    if (count < 1 || msgs == NULL)
        return NULL;
    struct jobExternalMsgReply **to = zeroedArray<struct jobExternalMsgReply *>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        const struct jobExternalMsgReply *from = msgs[i];
        struct jobExternalMsgReply *m = zeroedArray<struct jobExternalMsgReply>(1);
        to[i] = m;
        if (m == NULL || from == NULL)
            continue;
        m->jobId = from->jobId;
        m->msgIdx = from->msgIdx;
        m->desc = putstr_(from->desc);
        m->userId = from->userId;
        m->msgLong = from->msgLong;
        m->msgTime = from->msgTime;
        m->msgInt = from->msgInt;
        m->userName = putstr_(from->userName);
    }
    return to;
}

struct reserveItem *copyReserveItemArray(int count, const struct reserveItem *items)
{
    if (count < 1 || items == NULL)
        return NULL;
    struct reserveItem *to = zeroedArray<struct reserveItem>(count);
    if (to == NULL)
        return NULL;
    for (int i = 0; i < count; i++) {
        to[i].rsrcName = putstr_(items[i].rsrcName);
        to[i].numValues = items[i].numValues;
        to[i].values = copyFloatArray(items[i].numValues, items[i].values);
        to[i].itemInt = items[i].itemInt;
    }
    return to;
}

KVPair copyKeyValPairInfo(int count, const struct keyValue *pairs)
{
    KVPair out = {0, NULL};
    if (count < 1 || pairs == NULL)
        return out;
    out.array = zeroedArray<struct keyValue>(count);
    if (out.array == NULL)
        return out;
    out.numKVP = count;
    for (int i = 0; i < count; i++) {
        out.array[i].key = putstr_(pairs[i].key);
        out.array[i].value = putstr_(pairs[i].value);
    }
    return out;
}

void copyJRusage(struct jRusage *to, const struct jRusage *from)
{
    if (to == NULL || from == NULL)
        return;
    to->mem = from->mem;
    to->swap = from->swap;
    to->utime = from->utime;
    to->stime = from->stime;
    to->npids = from->npids;
    to->pidInfo = copyPidInfoArray(from->npids, from->pidInfo);
    to->npgids = from->npgids;
    to->pgid = copyIntArray(from->npgids, from->pgid);
    to->nthreads = from->nthreads;
}

void freeJRusage(struct jRusage *ru)
{
    if (ru == NULL)
        return;
    free(ru->pidInfo);
    ru->pidInfo = NULL;
    ru->npids = 0;
    free(ru->pgid);
    ru->pgid = NULL;
    ru->npgids = 0;
}

void freeXFile(struct xFile *file)
{
    if (file == NULL)
        return;
    free(file->subFn);
    file->subFn = NULL;
    free(file->execFn);
    file->execFn = NULL;
}

struct submitKvdReply *freeSubmitKvdReply(struct submitKvdReply *reply)
{
    if (reply == NULL)
        return NULL;
    free(reply->queue);
    reply->queue = NULL;
    free(reply->detail);
    reply->detail = NULL;
    return reply;
}
