// String key/value lists of the batch library: plain keyValue arrays with
// a separate count (append, merge, look up, remove, duplicate, free), the
// reason and issuing host of a job's latest signal, named PKVPs copies and
// per-host GPU usage entries.
#include "zuk.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

static const char callFailedErrno[] = "%s: %s() failed, %m.";
static const char callFailed[] = "%s: %s() failed.";

// Reason and issuing-host keys of each signal kind, indexed by kind.
static const struct {
    const char *reason;
    const char *host;
} SIGNAL_KEYS[] = {
    {NULL, NULL},
    {"KILL_REASON", "KILL_ISSUE_HOST"},
    {"SUSPEND_REASON", "SUSPEND_ISSUE_HOST"},
    {"RESUME_REASON", "RESUME_ISSUE_HOST"},
};

static void freePairStrings(struct keyValue *array, int count)
{
    for (int i = 0; i < count; i++) {
        free(array[i].key);
        free(array[i].value);
        array[i].key = NULL;
        array[i].value = NULL;
    }
}

int addKeyValue(struct keyValue **array, int *count, const char *key, const char *value)
{
    if (array == NULL || count == NULL || key == NULL || value == NULL)
        return -1;
    struct keyValue *grown =
        (struct keyValue *)realloc(*array, (size_t)(*count + 1) * sizeof(struct keyValue));
    if (grown == NULL)
        return -1;
    *array = grown;
    char *k = putstr_(key), *v = putstr_(value);
    if (k == NULL || v == NULL) {
        free(k);
        free(v);
        return -1;
    }
    grown[*count].key = k;
    grown[*count].value = v;
    (*count)++;
    return 0;
}

int freeKeyValue(struct keyValue *array, int count)
{
    if (array == NULL || count < 1)
        return -1;
    freePairStrings(array, count);
    return 0;
}

int mergeKeyValue(struct keyValue **array, int *count, const char *key, const char *value)
{
    static const char fn[] = "mergeKeyValue";
    if (array == NULL || count == NULL || *array == NULL || key == NULL || value == NULL ||
        *count < 1)
        return -1;
    for (int i = 0; i < *count; i++) {
        if ((*array)[i].key == NULL || strcmp((*array)[i].key, key) != 0)
            continue;
        char *copy = putstr_(value);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, callFailedErrno, fn, "strdup");
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        free((*array)[i].value);
        (*array)[i].value = copy;
        return 0;
    }
    return addKeyValue(array, count, key, value);
}

int getSpecKeyValue(struct keyValue *array, int count, const char *key, char **value)
{
    if (array == NULL || key == NULL || value == NULL || count < 1)
        return -1;
    for (int i = 0; i < count; i++) {
        if (array[i].key != NULL && strcmp(array[i].key, key) == 0) {
            *value = array[i].value;
            break;
        }
    }
    return 0;
}

static bool pairKeyIs(const struct keyValue *pair, const char *key)
{
    return pair->key != NULL && strcmp(pair->key, key) == 0;
}

int removeKeyValue(struct keyValue **array, int *count, const char *key)
{
    if (array == NULL || count == NULL || *array == NULL || key == NULL || *count < 1)
        return -1;
    int matches = 0;
    for (int i = 0; i < *count; i++)
        matches += pairKeyIs(&(*array)[i], key);
    if (matches == 0)
        return 0;
    if (*count == 1) {
        freePairStrings(*array, 1);
        free(*array);
        *array = NULL;
        *count = 0;
        return 0;
    }
    struct keyValue *kept = (struct keyValue *)calloc(*count - 1, sizeof(struct keyValue));
    if (kept == NULL)
        return -1;
    int n = 0;
    for (int i = 0; i < *count; i++) {
        if (pairKeyIs(&(*array)[i], key))
            freePairStrings(&(*array)[i], 1);
        else
            kept[n++] = (*array)[i];
    }
    free(*array);
    if (n == 0) {
        free(kept);
        kept = NULL;
    }
    *array = kept;
    *count = n;
    return 0;
}

int dupKeyValuePair(struct keyValue **to, int *toCount, const struct keyValue *from, int fromCount)
{
    if (to == NULL || toCount == NULL || *to != NULL || *toCount != 0 || from == NULL ||
        fromCount < 1)
        return -1;
    struct keyValue *copy = (struct keyValue *)calloc(fromCount, sizeof(struct keyValue));
    if (copy == NULL)
        return -1;
    for (int i = 0; i < fromCount; i++) {
        if (from[i].key == NULL || from[i].value == NULL ||
            (copy[i].key = strdup(from[i].key)) == NULL ||
            (copy[i].value = strdup(from[i].value)) == NULL) {
            freePairStrings(copy, i + 1);
            free(copy);
            return -1;
        }
    }
    *to = copy;
    *toCount = fromCount;
    return 0;
}

int freeOldandDupNewKeyValuePair(struct keyValue **to, int *toCount, const struct keyValue *from,
                                 int fromCount)
{
    if (to == NULL || toCount == NULL)
        return -1;
    if (*to != NULL && *toCount != 0) {
        freePairStrings(*to, *toCount);
        free(*to);
        *to = NULL;
        *toCount = 0;
    }
    if (from == NULL || fromCount < 1)
        return -1;
    return dupKeyValuePair(to, toCount, from, fromCount);
}

struct keyValue *copyKeyValuePair(const struct keyValue *from, int count)
{
    static const char fn[] = "copyKeyValuePair";
    if (from == NULL || count < 1)
        return NULL;
    struct keyValue *copy = (struct keyValue *)calloc(count, sizeof(struct keyValue));
    if (copy == NULL) {
        zo_syslog(LOG_ERR, callFailed, fn, "calloc");
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        copy[i].key = putstr_(from[i].key);
        copy[i].value = putstr_(from[i].value);
        if (copy[i].key == NULL || copy[i].value == NULL) {
            zo_syslog(LOG_ERR, callFailed, fn, "putstr_");
            freePairStrings(copy, i + 1);
            free(copy);
            return NULL;
        }
    }
    return copy;
}

// Stores a pair by merging into a non-empty list, else by appending.
static void storeKeyValue(struct keyValue **array, int *count, const char *key, const char *value)
{
    if (*count > 0)
        mergeKeyValue(array, count, key, value);
    else
        addKeyValue(array, count, key, value);
}

int mergeNewKeyValuePair4Sig(struct keyValue **array, int *count, const struct keyValue *newPairs,
                             int newCount, int kind)
{
    if (array == NULL || count == NULL || newPairs == NULL || newCount < 1 ||
        kind < SIG_REASON_KILL || kind > SIG_REASON_RESUME)
        return -1;
    const char *reasonKey = SIGNAL_KEYS[kind].reason, *hostKey = SIGNAL_KEYS[kind].host;
    const char *reason = NULL, *host = NULL;
    for (int i = 0; i < newCount; i++) {
        if (pairKeyIs(&newPairs[i], reasonKey))
            reason = newPairs[i].value;
        else if (pairKeyIs(&newPairs[i], hostKey))
            host = newPairs[i].value;
    }
    if (reason != NULL && host != NULL) {
        storeKeyValue(array, count, reasonKey, reason);
        mergeKeyValue(array, count, hostKey, host);
    } else if (reason != NULL) {
        removeKeyValue(array, count, hostKey);
        storeKeyValue(array, count, reasonKey, reason);
    } else if (host != NULL) {
        removeKeyValue(array, count, reasonKey);
        storeKeyValue(array, count, hostKey, host);
    } else {
        removeKeyValue(array, count, reasonKey);
        removeKeyValue(array, count, hostKey);
    }
    return 0;
}

// A copy of an optional string: false only when a present string cannot be
// copied.
static bool copyOptional(char **to, const char *from)
{
    *to = from != NULL ? strdup(from) : NULL;
    return from == NULL || *to != NULL;
}

int dup_PKVPs(PKVPs *to, const PKVPs *from)
{
    if (to == NULL || from == NULL)
        return 0;
    free_PKVPs(to);
    time_t now = my_time(NULL);
    char stamp[32];
    if (ctime_r(&now, stamp) == NULL)
        stamp[0] = '\0';
    stamp[strcspn(stamp, "\n")] = '\0';
    if ((to->name = strdup(stamp)) == NULL)
        return 0;
    if (from->num > 0) {
        to->param = (struct param_entry *)calloc(from->num, sizeof(struct param_entry));
        if (to->param == NULL) {
            free_PKVPs(to);
            return 0;
        }
        to->num = from->num;
        for (int i = 0; i < from->num; i++) {
            const struct param_entry *e = &from->param[i];
            struct param_entry *d = &to->param[i];
            if (!copyOptional(&d->key, e->key) || !copyOptional(&d->value, e->value) ||
                !copyOptional(&d->value2, e->value2)) {
                free_PKVPs(to);
                return 0;
            }
        }
    }
    return 1;
}

void freegRusage(int *count, struct gRusage **array)
{
    if (count == NULL || array == NULL || *count < 1 || *array == NULL)
        return;
    for (int i = 0; i < *count; i++) {
        struct gRusage *g = &(*array)[i];
        free(g->hostName);
        if (g->kvs != NULL)
            freePairStrings(g->kvs, g->numkvs);
        free(g->kvs);
        g->kvs = NULL;
        g->numkvs = 0;
    }
    free(*array);
    *array = NULL;
    *count = 0;
}
