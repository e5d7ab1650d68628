// Lists of host (or other) names: distinct names with counts built from
// repeated names or from the two text forms of a multi-CPU host list, their
// printed layouts, word de-duplication and host-name forms. The list
// builders return process-wide results that their next call replaces.
#include "zuk.h"
#include "lib.host.h"
#include "lib.misc.h"
#include "lib.words.h"
#include "lib.table.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <vector>

static const size_t SPLIT_NAME_SIZE = 2048;
static const size_t PRINT_CHUNK = 512;
static const int WORD_TABLE_SLOTS = 20;
static const int OFFICIAL_NAME_SIZE = 1025;
static const char LOST_AND_FOUND[] = "lost_and_found";
static const char NQS_PREFIX[] = "nqs://";
static const char callFailed[] = "%s: %s() failed, %m.";

static void clearNameList(struct nameList *list)
{
    for (int i = 0; i < list->count; i++)
        free(list->names[i]);
    free(list->names);
    free(list->counts);
    list->names = NULL;
    list->counts = NULL;
    list->count = 0;
}

// Room for n entries; 0, or -1 with the allocation failure logged.
static int allocNameList(struct nameList *list, size_t n, const char *fn)
{
    list->names = (char **)calloc(n, sizeof(char *));
    list->counts = (int *)calloc(n, sizeof(int));
    if (list->names == NULL || list->counts == NULL) {
        zo_syslog(LOG_ERR, callFailed, fn, "calloc");
        clearNameList(list);
        return -1;
    }
    return 0;
}

static int appendName(struct nameList *list, const char *name, int count, const char *fn)
{
    char *copy = strdup(name);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, callFailed, fn, "strdup");
        return -1;
    }
    list->names[list->count] = copy;
    list->counts[list->count] = count;
    list->count++;
    return 0;
}

// Empties list and makes room for the words of text (a word and its
// separator take two characters); the room, or 0 on failure.
static size_t startWordList(struct nameList *list, const char *text, const char *fn)
{
    clearNameList(list);
    size_t room = strlen(text) / 2 + 1;
    return allocNameList(list, room, fn) < 0 ? 0 : room;
}

// Appends an entry within the room; on failure the list is emptied.
static int addWordEntry(struct nameList *list, size_t room, const char *name, int count,
                        const char *fn)
{
    if ((size_t)list->count >= room) {
        zo_syslog(LOG_ERR, "%s: list exceeded allocated memory (shouldn't happen)\n", fn);
        clearNameList(list);
        return -1;
    }
    if (appendName(list, name, count, fn) < 0) {
        clearNameList(list);
        return -1;
    }
    return 0;
}

// Shrinks the arrays to the entries held; on failure the list is emptied.
static struct nameList *fitNameList(struct nameList *list, const char *fn)
{
    if (list->count == 0)
        return list;
    char **names = (char **)realloc(list->names, list->count * sizeof(char *));
    if (names != NULL)
        list->names = names;
    int *counts = (int *)realloc(list->counts, list->count * sizeof(int));
    if (counts != NULL)
        list->counts = counts;
    if (names == NULL || counts == NULL) {
        zo_syslog(LOG_ERR, callFailed, fn, "realloc");
        clearNameList(list);
        return NULL;
    }
    return list;
}

char *zuk_splitName(const char *item, int *count)
{
    static const char fn[] = "zuk_splitName";
    static char name[SPLIT_NAME_SIZE];
    static int lastCount;
    if (item == NULL || count == NULL) {
        zo_syslog(LOG_ERR, "%s: bad input.\n", fn);
        return NULL;
    }
    size_t n = 0;
    int starSeen = 0;
    lastCount = 1;
    for (const char *p = item; *p; p++) {
        if (*p == '*') {
            name[n] = '\0';
            starSeen = 1;
            if (sscanf(name, "%d", &lastCount) != 1 || lastCount < 1) {
                lastCount = 1;
                zo_syslog(LOG_ERR, "%s: bad input format.  Assuming 1 host.\n", fn);
            }
            n = 0;
            continue;
        }
        if (n + 1 >= sizeof(name)) {
            zo_syslog(LOG_ERR, "%s: bad input.\n", fn);
            return NULL;
        }
        name[n++] = *p;
    }
    name[n] = '\0';
    if (!starSeen || n == 0)
        lastCount = 1;
    *count = lastCount;
    return name;
}

// Distinct names are found through a flat open-addressed index of where
// each first appeared, so long execution-host lists compress in linear
// time without an allocation per name.
static struct nameList *compressInto(struct nameList *list, char **names, int n, const char *fn)
{
    clearNameList(list);
    if (n < 1)
        return list;
    if (names == NULL)
        return NULL;
    if (allocNameList(list, n, fn) < 0)
        return NULL;
    struct slot {
        int entry;    // index in list, -1 for a free slot
        int source;   // index in names of its first appearance
    };
    size_t size = 16;
    while (size < (size_t)n * 2)
        size <<= 1;
    std::vector<slot> index;
    try {
        index.assign(size, slot{-1, 0});
    } catch (const std::bad_alloc &) {
        zo_syslog(LOG_ERR, callFailed, fn, "malloc");
        clearNameList(list);
        return NULL;
    }
    const size_t mask = size - 1;
    for (int i = 0; i < n; i++) {
        if (names[i] == NULL)
            continue;
        size_t h = std::hash<std::string_view>{}(names[i]) & mask;
        while (index[h].entry >= 0 && strcmp(names[index[h].source], names[i]) != 0)
            h = (h + 1) & mask;
        if (index[h].entry >= 0) {
            list->counts[index[h].entry]++;
            continue;
        }
        if (appendName(list, names[i], 1, fn) < 0) {
            clearNameList(list);
            return NULL;
        }
        index[h] = slot{list->count - 1, i};
    }
    return list;
}

struct nameList *zuk_compressStrList(char **names, int n)
{
    static struct nameList list;
    return compressInto(&list, names, n, "zuk_compressStrList");
}

struct nameList *zuk_compressStrList2(char **names, int n)
{
    static struct nameList list;
    return compressInto(&list, names, n, "zuk_compressStrList2");
}

char *zuk_printNameList(struct nameList *list, int layout)
{
    static const char fn[] = "zuk_printNameList";
    static char *result;
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: NULL input.\n", fn);
        return NULL;
    }
    free(result);
    size_t capacity = PRINT_CHUNK, len = 0;
    result = (char *)calloc(capacity, 1);
    if (result == NULL) {
        zo_syslog(LOG_ERR, callFailed, fn, "calloc");
        return NULL;
    }
    std::string piece;
    for (int i = 0; i < list->count; i++) {
        const char *name = list->names[i] ? list->names[i] : "";
        piece.clear();
        if (layout == NAMELIST_LAYOUT_COUNT_STAR) {
            piece = std::to_string(list->counts[i]) + "*" + name + " ";
        } else if (layout == NAMELIST_LAYOUT_NAME_COUNT) {
            piece = std::string(name) + " " + std::to_string(list->counts[i]) + " ";
        } else {
            for (int k = 0; k < list->counts[i]; k++)
                piece.append(name).append(" ");
        }
        if (piece.size() + len >= capacity) {
            // Doubling keeps long lists linear; the step below is the least
            // that fits the piece.
            size_t grown = capacity + piece.size() + PRINT_CHUNK;
            if (grown < capacity * 2)
                grown = capacity * 2;
            char *bigger = (char *)realloc(result, grown);
            if (bigger == NULL) {
                zo_syslog(LOG_ERR, callFailed, fn, "realloc");
                free(result);
                result = NULL;
                return NULL;
            }
            result = bigger;
            capacity = grown;
        }
        memcpy(result + len, piece.c_str(), piece.size() + 1);
        len += piece.size();
    }
    return result;
}

struct nameList *zuk_parseLongStr(const char *text)
{
    static const char fn[] = "zuk_parseLongStr";
    static struct nameList list;
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_ERR, "%s: bad input", fn);
        return NULL;
    }
    size_t room = startWordList(&list, text, fn);
    if (room == 0)
        return NULL;

    char *cursor = const_cast<char *>(text);
    char *word = getNextWord_(&cursor);
    if (word == NULL) {
        zo_syslog(LOG_ERR, "%s: blank input\n", fn);
        clearNameList(&list);
        return &list;
    }
    std::string current = word;
    int count = 1;
    while ((word = getNextWord_(&cursor)) != NULL) {
        if (current == word) {
            count++;
            continue;
        }
        if (addWordEntry(&list, room, current.c_str(), count, fn) < 0)
            return NULL;
        current = word;
        count = 1;
    }
    if (addWordEntry(&list, room, current.c_str(), count, fn) < 0)
        return NULL;
    return fitNameList(&list, fn);
}

struct nameList *zuk_parseShortStr(const char *text, int layout)
{
    static const char fn[] = "zuk_parseShortStr";
    static struct nameList list;
    if (text == NULL || *text == '\0')
        return NULL;
    size_t room = startWordList(&list, text, fn);
    if (room == 0)
        return NULL;

    char *cursor = const_cast<char *>(text);
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        std::string name;
        int count;
        if (layout == NAMELIST_LAYOUT_NAME_COUNT) {
            name = word;
            char *countWord = getNextWord_(&cursor);
            if (countWord == NULL || name.size() >= SPLIT_NAME_SIZE) {
                zo_syslog(LOG_ERR, "%s: ZUK_MCPU_HOSTS format error\n", fn);
                clearNameList(&list);
                return NULL;
            }
            count = atoi(countWord);
        } else {
            char *split = zuk_splitName(word, &count);
            if (split == NULL) {
                clearNameList(&list);
                return NULL;
            }
            name = split;
        }
        if (addWordEntry(&list, room, name.c_str(), count, fn) < 0)
            return NULL;
    }
    return fitNameList(&list, fn);
}

int removeDuplicates(const char *words, char **result)
{
    if (words == NULL || result == NULL)
        return -1;
    size_t len = strlen(words);
    free(*result);
    *result = (char *)calloc(len + 2, 1);
    char *copy = strdup(words);
    if (*result == NULL || copy == NULL) {
        free(copy);
        zukerrno = ZUKE_NO_MEM;
        return -2;
    }
    hTab seen;
    h_initTab_(&seen, WORD_TABLE_SLOTS);
    char *cursor = copy, *word;
    size_t used = 0;
    int nWords = 0;
    while ((word = getNextWord2_(&cursor)) != NULL) {
        int isNew = 0;
        if (h_addEnt_(&seen, word, &isNew) == NULL || !isNew)
            continue;
        size_t wlen = strlen(word);
        if (nWords > 0)
            (*result)[used++] = ' ';
        memcpy(*result + used, word, wlen + 1);
        used += wlen;
        nWords++;
    }
    free(copy);
    h_delTab_(&seen);
    return nWords == 0 ? -1 : 0;
}

int countWords(const char *text)
{
    if (text == NULL)
        return -1;
    char *copy = strdup(text);
    if (copy == NULL)
        return -1;
    int n = 0;
    char *save = NULL;
    for (char *tok = strtok_r(copy, " ", &save); tok != NULL; tok = strtok_r(NULL, " ", &save))
        n++;
    free(copy);
    return n;
}

int cmpHost(const char *name1, const char *name2)
{
    const char *at = strchr(name1, '@') == NULL ? strchr(name2, '@') : NULL;
    if (at == NULL)
        return strcmp(name1, name2);
    size_t n = (size_t)(at - name2);
    int c = strncmp(name1, name2, n);
    if (c != 0)
        return c;
    return (unsigned char)name1[n];
}

char *generateHostOfficialName(const char *name)
{
    static const char fn[] = "generateHostOfficialName";
    if (name == NULL)
        return NULL;
    const char *failedCall = "strdup";
    char *out = NULL;
    if (strcmp(name, LOST_AND_FOUND) == 0) {
        out = strdup(LOST_AND_FOUND);
    } else {
        char *work = strdup(name);
        if (work == NULL)
            goto nomem;
        char *cluster = strchr(work, '@');
        if (cluster != NULL)
            *cluster++ = '\0';
        char *dot = strchr(work, '.');
        if (dot != NULL)
            *dot = '\0';
        char official[OFFICIAL_NAME_SIZE];
        const char *resolved = NULL;
        if (strchr(work, ':') == NULL)
            resolved = ns_getHostNameByName_(work, official, sizeof(official));
        if (resolved != NULL && cluster == NULL) {
            out = strdup(resolved);
        } else if (resolved != NULL) {
            failedCall = "calloc";
            size_t size = strlen(resolved) + strlen(cluster) + 2;
            out = (char *)calloc(size, 1);
            if (out != NULL)
                snprintf(out, size, "%s@%s", resolved, cluster);
        } else if (cluster != NULL) {
            out = strdup(name);
        } else {
            free(work);
            return NULL;
        }
        free(work);
    }
    if (out != NULL)
        return out;
nomem:
    zo_syslog(LOG_ERR, callFailed, fn, failedCall);
    zukerrno = ZUKE_NO_MEM;
    return NULL;
}

int getNqsHostName(const char *name, char *buf, int size)
{
    const char *at = name != NULL ? strchr(name, '@') : NULL;
    if (at == NULL || buf == NULL || size < 0 || (size_t)size < strlen(name) + 7)
        return -1;
    snprintf(buf, size, "%s%s:%.*s", NQS_PREFIX, at + 1, (int)(at - name), name);
    return 0;
}

int isNqsHostName(const char *name)
{
    return name != NULL && strncmp(name, NQS_PREFIX, strlen(NQS_PREFIX)) == 0;
}
