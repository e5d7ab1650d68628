// Host lists and job-array index ranges of the event records, with their
// line forms: a host list is its count and one quoted name per entry, a name
// repeated n times written once as "n*name" when the short event file bit is
// set (and expanded again when records of versions after 5.1 are read); a
// range list is its count and a start, end and step per range.
#include "zuk.evfield.h"
#include "lib.misc.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <string>

// The largest list an expansion may build, in names and in the bytes of
// the copies it makes (each name with its terminator): a compressed entry
// cannot make a reader allocate without bound, whether by its count or by
// the length of the name it repeats.
static const long long MAX_EXPANDED_HOSTS = 1LL << 24;
static const long long MAX_EXPANDED_BYTES = 1LL << 28;
static const size_t HOST_ENTRY_LEN = 512;

// The distinct names of a list that repeats some when the short event file
// bit asks for compression; NULL when the list goes out as it is (*failed
// tells a failure of the counter from that).
static struct nameList *repeatedNames(int count, char **hosts, int *failed)
{
    *failed = 0;
    if (count == 0 || !(extensionFlags & EXTENSION_SHORT_EVENTFILE))
        return NULL;
    struct nameList *names = zuk_compressStrList2(hosts, count);
    if (names == NULL) {
        *failed = 1;
        return NULL;
    }
    return names->count == count ? NULL : names;
}

// The text of a distinct name: "n*name" for a repeated one.
static const char *entryText(const struct nameList *names, int i, std::string &buf)
{
    if (names->counts[i] <= 1)
        return names->names[i];
    buf = std::to_string(names->counts[i]);
    buf += '*';
    buf += names->names[i];
    return buf.c_str();
}

int compressHostList(int count, char **hosts, int *outCount, char ***outHosts)
{
    if (count < 0 || (count > 0 && hosts == NULL) || outCount == NULL || outHosts == NULL)
        return -1;
    *outCount = 0;
    *outHosts = NULL;
    int failed;
    struct nameList *names = repeatedNames(count, hosts, &failed);
    if (names == NULL)
        return failed ? -1 : 0;
    char **list = (char **)evCalloc_(names->count > 0 ? (size_t)names->count : 1, sizeof(char *));
    if (list == NULL)
        return -1;
    std::string buf;
    for (int i = 0; i < names->count; i++) {
        list[i] = evStrdup_(entryText(names, i, buf));
        if (list[i] == NULL) {
            freeHostList(i, list);
            return -1;
        }
    }
    *outCount = names->count;
    *outHosts = list;
    return 0;
}

// Writes what compressHostList would give without building its copies; a
// failure of the counter writes the list as it is.
int writeHostList(evOut_ *fp, int count, char **hosts)
{
    if (fp == NULL || count < 0 || (count > 0 && hosts == NULL))
        return -1;
    int failed;
    struct nameList *names = repeatedNames(count, hosts, &failed);
    int n = names != NULL ? names->count : count;
    if (evPutf_(fp, " %d", n) != 0)
        return -1;
    std::string buf;
    for (int i = 0; i < n; i++)
        if (evPutStr_(fp, names != NULL ? entryText(names, i, buf) : hosts[i]) != 0)
            return -1;
    return 0;
}

// The count of a compressed entry "n*name" (n above 0), or 0 for a plain
// one. Only the first 511 characters are looked at for the count and its
// star. The text before the first star must be all digits, so no two-byte
// character can stand before it and a plain scan finds the same star as
// the Shift-JIS aware search.
static long long compressedCount(const char *entry, const char **name)
{
    size_t digits = 0;
    while (digits < HOST_ENTRY_LEN - 1 && entry[digits] >= '0' && entry[digits] <= '9')
        digits++;
    if (digits == 0 || digits + 2 > HOST_ENTRY_LEN - 1 || entry[digits] != '*' ||
        entry[digits + 1] == '\0')
        return 0;
    // All digits: a count that does not fit a long long is no count.
    long long n = 0;
    for (size_t i = 0; i < digits; i++) {
        int d = entry[i] - '0';
        if (n > (LLONG_MAX - d) / 10)
            return 0;
        n = n * 10 + d;
    }
    if (n <= 0)
        return 0;
    *name = entry + digits + 1;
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
    long long total = 0, bytes = 0;
    for (int i = 0; i < *count; i++) {
        const char *name = (*hosts)[i];
        if (name == NULL)
            continue;
        long long n = compressedCount(name, &name);
        if (n == 0)
            n = 1;
        total += n;
        if (total > MAX_EXPANDED_HOSTS)
            return ZUKE_NO_MEM;
        // The entry itself becomes the first copy; n is at most 2^24 here,
        // so the product cannot overflow.
        if (n > 1 && (bytes += (n - 1) * (long long)(strlen(name) + 1)) > MAX_EXPANDED_BYTES)
            return ZUKE_NO_MEM;
    }
    if (total < *count)
        total = *count;
    char **list = (char **)evCalloc_((size_t)total, sizeof(char *));
    if (list == NULL)
        return ZUKE_NO_MEM;
    // The copies beyond the first of each entry are made first, so that a
    // failure leaves the caller's list as it was; then every entry's own
    // string becomes its first copy, its count cut off in place.
    int filled = 0;
    for (int i = 0; i < *count; i++) {
        const char *entry = (*hosts)[i];
        if (entry == NULL)
            continue;
        const char *name = entry;
        long long n = compressedCount(entry, &name);
        filled++;
        for (long long k = 1; k < n; k++) {
            list[filled] = evStrdup_(name);
            if (list[filled] == NULL) {
                freeHostList((int)total, list);
                return ZUKE_NO_MEM;
            }
            filled++;
        }
    }
    filled = 0;
    for (int i = 0; i < *count; i++) {
        char *entry = (*hosts)[i];
        if (entry == NULL)
            continue;
        const char *name = entry;
        long long n = compressedCount(entry, &name);
        if (n > 0)
            memmove(entry, name, strlen(name) + 1);
        list[filled] = entry;
        filled += n > 0 ? (int)n : 1;
    }
    evFree_(*hosts);
    *hosts = list;
    *count = (int)total;
    return 0;
}

void freeHostList(int count, char **hosts)
{
    if (hosts == NULL)
        return;
    for (int i = 0; i < count; i++)
        evFree_(hosts[i]);
    evFree_(hosts);
}

int mallocArrayRange(struct arrayRange *range)
{
    if (range->indexRangeCnt < 1)
        return 0;
    int *block = (int *)evCalloc_(3 * (size_t)range->indexRangeCnt, sizeof(int));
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
    evFree_(range->indexRangeStart);
    range->indexRangeStart = NULL;
}

int copyArrayRange(struct arrayRange *dst, const struct arrayRange *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    // A source whose block is missing (its read ran out of memory) has no
    // ranges to give.
    dst->indexRangeCnt = evListCount_(src->indexRangeCnt, src->indexRangeStart);
    if (dst->indexRangeCnt < 1)
        return 0;
    dst->indexRangeStart = NULL;
    if (mallocArrayRange(dst) != 0)
        return ZUKE_NO_MEM;
    memcpy(dst->indexRangeStart, src->indexRangeStart, 3 * (size_t)src->indexRangeCnt * sizeof(int));
    return 0;
}

int writeArrayRange(evOut_ *fp, const struct arrayRange *range)
{
    if (evPutf_(fp, " %d", range->indexRangeCnt) != 0)
        return ZUKE_SYS_CALL;
    for (int i = 0; i < range->indexRangeCnt; i++)
        if (evPutf_(fp, " %d %d %d", range->indexRangeStart[i], range->indexRangeEnd[i],
                    range->indexRangeStep[i]) != 0)
            return ZUKE_SYS_CALL;
    return 0;
}

// One "%d" conversion: blanks, a sign, digits; 0 when there is no number.
// Unlike a scan of the whole rest of the line per range, this keeps a line
// of many ranges linear.
static int takeDecimal(const char **cp, int *value)
{
    long long v;
    if (!evTakeNum_(cp, &v))
        return 0;
    *value = (int)v;
    return 1;
}

// The consumed count is that of the line form: every number group and the
// blank after it, also after the last one, less one; a caller moves its
// cursor by it plus one with evAdvance_, which stops on the line's end.
// As a "%d%d%d%n" scan, a group that does not convert whole consumes
// nothing and keeps the numbers it did convert.
int readArrayRange(char *cursor, struct arrayRange *range, int *consumed)
{
    char *cp = cursor;
    const char *at = cp;
    int n = takeDecimal(&at, &range->indexRangeCnt) ? (int)(at - cp) : 0;
    *consumed = 0;
    // Each range takes at least six characters: a count beyond the
    // characters left on the line is a bad record, as for any counted list,
    // and nothing is allocated.
    if (range->indexRangeCnt > 0 &&
        strnlen(cp + n, (size_t)range->indexRangeCnt) < (size_t)range->indexRangeCnt) {
        range->indexRangeCnt = 0;
        evMessage_("%s offset[%d:%d] indexRangeCnt", evColumn_(cp), 2);
        return ZUKE_EVENT_FORMAT;
    }
    evAdvance_(&cp, n + 1);
    *consumed += n + 1;
    if (mallocArrayRange(range) != 0) {
        range->indexRangeCnt = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < range->indexRangeCnt; i++) {
        at = cp;
        int whole = takeDecimal(&at, &range->indexRangeStart[i]) &&
                    takeDecimal(&at, &range->indexRangeEnd[i]) &&
                    takeDecimal(&at, &range->indexRangeStep[i]);
        n = whole ? (int)(at - cp) : 0;
        evAdvance_(&cp, n + 1);
        *consumed += n + 1;
    }
    (*consumed)--;
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeHostList(FILE *fp, int count, char **hosts)
{
    return evStreamForm_(fp, writeHostList, count, hosts) != 0 ? -1 : 0;
}

int writeArrayRange(FILE *fp, const struct arrayRange *range)
{
    return evStreamForm_(fp, writeArrayRange, range);
}
