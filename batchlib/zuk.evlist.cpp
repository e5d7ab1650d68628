// Host lists and job-array index ranges of the event records, with their
// line forms: a host list is its count and one quoted name per entry, a name
// repeated n times written once as "n*name" when the short event file bit is
// set (and expanded again when records of versions after 5.1 are read); a
// range list is its count and a start, end and step per range.
#include "zuk.evfield.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>

// The largest list an expansion may build: a compressed entry cannot make
// a reader allocate without bound.
static const long long MAX_EXPANDED_HOSTS = 1LL << 24;
static const size_t HOST_ENTRY_LEN = 512;

int compressHostList(int count, char **hosts, int *outCount, char ***outHosts)
{
    if (count < 0 || (count > 0 && hosts == NULL) || outCount == NULL || outHosts == NULL)
        return -1;
    *outCount = 0;
    *outHosts = NULL;
    if (count == 0 || !(extensionFlags & EXTENSION_SHORT_EVENTFILE))
        return 0;
    struct nameList *names = zuk_compressStrList2(hosts, count);
    if (names == NULL)
        return -1;
    if (names->count == count)
        return 0;
    char **list = (char **)calloc(names->count > 0 ? (size_t)names->count : 1, sizeof(char *));
    if (list == NULL)
        return -1;
    for (int i = 0; i < names->count; i++) {
        if (names->counts[i] > 1) {
            size_t size = strlen(names->names[i]) + 16;
            list[i] = (char *)malloc(size);
            if (list[i] != NULL)
                snprintf(list[i], size, "%d*%s", names->counts[i], names->names[i]);
        } else {
            list[i] = strdup(names->names[i]);
        }
        if (list[i] == NULL) {
            freeHostList(i, list);
            return -1;
        }
    }
    *outCount = names->count;
    *outHosts = list;
    return 0;
}

int writeHostList(FILE *fp, int count, char **hosts)
{
    if (fp == NULL || count < 0 || (count > 0 && hosts == NULL))
        return -1;
    int shortCount = 0;
    char **shortList = NULL;
    if (compressHostList(count, hosts, &shortCount, &shortList) != 0)
        shortList = NULL;
    int n = shortList != NULL ? shortCount : count;
    char **list = shortList != NULL ? shortList : hosts;
    int rc = evPutf_(fp, " %d", n) == 0 ? 0 : -1;
    for (int i = 0; rc == 0 && i < n; i++)
        if (evPutStr_(fp, list[i]) != 0)
            rc = -1;
    freeHostList(shortCount, shortList);
    return rc;
}

// The count of a compressed entry "n*name" (n above 0), or 0 for a plain one.
static long long compressedCount(const char *entry, const char **name)
{
    char head[HOST_ENTRY_LEN];
    snprintf(head, sizeof(head), "%s", entry);
    char *star = vyd_strchr(head, '*');
    if (star == NULL || star == head || star[1] == '\0')
        return 0;
    *star = '\0';
    if (!islongint_(head))
        return 0;
    long long n = atoi64_(head);
    if (n <= 0)
        return 0;
    *name = entry + (star - head) + 1;
    return n;
}

int uncompressHostList(int *count, char ***hosts)
{
    if (count == NULL || hosts == NULL || *count < 0 || (*count > 0 && *hosts == NULL))
        return ZUKE_BAD_ARG;
    if (*count == 0 || !evAbove_(5.1))
        return 0;
    // First the size, so that nothing is allocated for a list that cannot
    // be. Slots of null entries stay at the end, as far as the caller's
    // count leaves room for them.
    long long total = 0;
    for (int i = 0; i < *count; i++) {
        const char *name;
        if ((*hosts)[i] == NULL)
            continue;
        long long n = compressedCount((*hosts)[i], &name);
        total += n > 0 ? n : 1;
        if (total > MAX_EXPANDED_HOSTS)
            return ZUKE_NO_MEM;
    }
    if (total < *count)
        total = *count;
    char **list = (char **)calloc((size_t)total, sizeof(char *));
    if (list == NULL)
        return ZUKE_NO_MEM;
    int filled = 0;
    for (int i = 0; i < *count; i++) {
        const char *entry = (*hosts)[i];
        if (entry == NULL)
            continue;
        const char *name = entry;
        long long n = compressedCount(entry, &name);
        if (n == 0) {
            n = 1;
            name = entry;
        }
        for (long long k = 0; k < n; k++) {
            list[filled] = strdup(name);
            if (list[filled] == NULL) {
                freeHostList(filled, list);
                return ZUKE_NO_MEM;
            }
            filled++;
        }
    }
    freeHostList(*count, *hosts);
    *hosts = list;
    *count = (int)total;
    return 0;
}

void freeHostList(int count, char **hosts)
{
    if (hosts == NULL)
        return;
    for (int i = 0; i < count; i++)
        free(hosts[i]);
    free(hosts);
}

int mallocArrayRange(struct arrayRange *range)
{
    if (range->indexRangeCnt < 1)
        return 0;
    int *block = (int *)calloc(3 * (size_t)range->indexRangeCnt, sizeof(int));
    if (block == NULL)
        return ZUKE_NO_MEM;
    range->indexRangeStart = block;
    range->indexRangeEnd = block + range->indexRangeCnt;
    range->indexRangeStep = block + 2 * (size_t)range->indexRangeCnt;
    return 0;
}

void freeArrayRange(struct arrayRange *range)
{
    if (range == NULL || range->indexRangeCnt <= 0 || range->indexRangeStart == NULL)
        return;
    free(range->indexRangeStart);
    range->indexRangeStart = NULL;
}

int copyArrayRange(struct arrayRange *dst, const struct arrayRange *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    // A source whose block is missing (its read ran out of memory) has no
    // ranges to give.
    dst->indexRangeCnt = src->indexRangeStart != NULL ? src->indexRangeCnt : 0;
    if (dst->indexRangeCnt < 1)
        return 0;
    dst->indexRangeStart = NULL;
    if (mallocArrayRange(dst) != 0)
        return ZUKE_NO_MEM;
    memcpy(dst->indexRangeStart, src->indexRangeStart, 3 * (size_t)src->indexRangeCnt * sizeof(int));
    return 0;
}

int writeArrayRange(FILE *fp, const struct arrayRange *range)
{
    if (evPutf_(fp, " %d", range->indexRangeCnt) != 0)
        return ZUKE_SYS_CALL;
    for (int i = 0; i < range->indexRangeCnt; i++)
        if (evPutf_(fp, " %d %d %d", range->indexRangeStart[i], range->indexRangeEnd[i],
                    range->indexRangeStep[i]) != 0)
            return ZUKE_SYS_CALL;
    return 0;
}

// The consumed count is that of the line form: every number and the blank
// after it, also after the last one, less one; a caller moves its cursor by
// it plus one with evAdvance_, which stops on the line's end.
int readArrayRange(char *cursor, struct arrayRange *range, int *consumed)
{
    char *cp = cursor;
    int n = 0;
    *consumed = 0;
    sscanf(cp, "%d%n", &range->indexRangeCnt, &n);
    // Each range takes at least six characters; more ranges than the line
    // can hold are not believed and nothing is allocated.
    if (range->indexRangeCnt > 0 && (size_t)range->indexRangeCnt > strlen(cp + n))
        range->indexRangeCnt = 0;
    evAdvance_(&cp, n + 1);
    *consumed += n + 1;
    if (mallocArrayRange(range) != 0) {
        range->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < range->indexRangeCnt; i++) {
        n = 0;
        sscanf(cp, "%d%d%d%n", &range->indexRangeStart[i], &range->indexRangeEnd[i],
               &range->indexRangeStep[i], &n);
        evAdvance_(&cp, n + 1);
        *consumed += n + 1;
    }
    (*consumed)--;
    return 0;
}
