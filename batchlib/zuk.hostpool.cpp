// The host-name pool. A job listing decodes a host list or four for each
// job, most of them the same few names; every name in its own 256-byte
// buffer, taken and freed job after job, would cost an allocation per name.
// Released lists give their buffers and arrays back here, and the next
// lists decoded (by the classic record codec and the field-keyed one) take
// them. The pool is bounded: a buffer or array past its size is freed.
// A reader's held arrays are those of its record under decode, one per host
// list, kept across a record that has no list so that the next one with a
// list takes its array back; they come from the pool and go back to it.
#include "zuk.hostpool.h"

#include <malloc.h>
#include <stdlib.h>
#include <string.h>

namespace {
const int SPARE_HOST_BUFS = 1024;
const int SPARE_HOST_LISTS = 8;

struct hostPool {
    char *bufs[SPARE_HOST_BUFS];
    int numBufs;
    // The arrays, with the names each has room for.
    char **lists[SPARE_HOST_LISTS];
    size_t listRoom[SPARE_HOST_LISTS];
    int numLists;
};
hostPool pool;
}  // namespace

char *takeHostBuf_(void)
{
    return pool.numBufs > 0 ? pool.bufs[--pool.numBufs] : (char *)malloc(HOST_NAME_BUF_LEN);
}

void giveBackHostBuf_(char *name)
{
    if (pool.numBufs < SPARE_HOST_BUFS && malloc_usable_size(name) >= HOST_NAME_BUF_LEN)
        pool.bufs[pool.numBufs++] = name;
    else
        free(name);
}

char **takeHostList_(int n, bool zeroed)
{
    for (int i = pool.numLists - 1; i >= 0; i--) {
        if (pool.listRoom[i] < (size_t)n)
            continue;
        char **list = pool.lists[i];
        pool.lists[i] = pool.lists[pool.numLists - 1];
        pool.listRoom[i] = pool.listRoom[pool.numLists - 1];
        pool.numLists--;
        if (zeroed)
            memset(list, 0, sizeof(char *) * (size_t)n);
        return list;
    }
    return zeroed ? (char **)calloc((size_t)n, sizeof(char *)) : (char **)malloc(sizeof(char *) * (size_t)n);
}

void releaseHostNames_(char **list, int count, const xdrKeptMsg_ *kept)
{
    for (int i = 0; i < count; i++) {
        char *name = list[i];
        if (name == NULL || xdrInKept_(kept, name))
            continue;   // a name left in the message
        giveBackHostBuf_(name);
    }
}

void releaseHostList_(char ***list, int *count, const xdrKeptMsg_ *kept)
{
    if (*list != NULL)
        releaseHostNames_(*list, *count, kept);
    if (*list != NULL && pool.numLists < SPARE_HOST_LISTS) {
        pool.listRoom[pool.numLists] = malloc_usable_size(*list) / sizeof(char *);
        pool.lists[pool.numLists++] = *list;
    } else {
        free(*list);
    }
    *list = NULL;
    *count = 0;
}

void dropHeldHostArray_(struct heldArray_ *held)
{
    int none = 0;
    releaseHostList_(&held->list, &none);
}

char **heldHostArrayTooSmall_(struct heldArray_ *held, int n)
{
    char **list = held->list;
    held->list = NULL;
    if (malloc_usable_size(list) / sizeof(char *) >= (size_t)n)
        return list;
    int none = 0;
    releaseHostList_(&list, &none);
    return NULL;
}

void freeHostPool_(void)
{
    while (pool.numBufs > 0)
        free(pool.bufs[--pool.numBufs]);
    while (pool.numLists > 0)
        free(pool.lists[--pool.numLists]);
}
