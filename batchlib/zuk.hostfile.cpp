// User host files: the allocation file of a submission (a host name and an
// optional slot count per line, a host named on consecutive lines merged)
// and plain lists of host names. Words that do not fit their buffers are
// refused, never cut.
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.confmisc.h"
#include "zo.h"
#include "zuk.h"

namespace {

constexpr int HOSTFILE_NAME_MAX = 1023;
constexpr int HOSTFILE_COUNT_BUF = 512;
constexpr int HOSTFILE_GROW = 512;
constexpr long long HOSTFILE_COUNT_MAX = 2147483647LL;

// The next word of the line into buf; *tooLong when it does not fit.
char *takeWord(char **cursor, char *buf, size_t size, bool *tooLong)
{
    char *word = getNextWord_r(cursor, buf, size);
    *tooLong = word != NULL && strlen(word) == size - 1;
    return word;
}

// A slot count: digits only, from 1 to 2147483647; -1 otherwise.
long long slotCount(const char *word)
{
    long long value = 0;
    for (const char *p = word; *p != '\0'; p++) {
        if (!isdigit((unsigned char)*p))
            return -1;
        value = value * 10 + (*p - '0');
        if (value > HOSTFILE_COUNT_MAX)
            return -1;
    }
    return value >= 1 ? value : -1;
}

bool growList(struct allocHostInfo *list, int *room)
{
    int size = *room + HOSTFILE_GROW;
    char **names = (char **)realloc(list->hostNames, (size_t)size * sizeof(char *));
    if (names == NULL)
        return false;
    list->hostNames = names;
    int *slots = (int *)realloc(list->numSlots, (size_t)size * sizeof(int));
    if (slots == NULL)
        return false;
    list->numSlots = slots;
    *room = size;
    return true;
}

// One line of an allocation file into the list; a batch error number, or 0.
int allocLine(char *line, struct allocHostInfo *list, int *room, long long *total)
{
    char name[HOSTFILE_NAME_MAX + 2], count[HOSTFILE_COUNT_BUF + 1], extra[2];
    bool tooLong = false;
    char *cursor = line;
    char *host = takeWord(&cursor, name, sizeof name, &tooLong);
    if (host != NULL && host[0] == '#')
        return 0;
    if (host == NULL || tooLong || !isalnum((unsigned char)host[0]))
        return ZUKE_HOSTFILE_FORMAT;
    long long slots = 1;
    char *word = takeWord(&cursor, count, sizeof count, &tooLong);
    if (word != NULL && (tooLong || (slots = slotCount(word)) < 0))
        return ZUKE_HOSTFILE_FORMAT;
    if (getNextWord_r(&cursor, extra, sizeof extra) != NULL)
        return ZUKE_HOSTFILE_FORMAT;
    if (*total + slots > HOSTFILE_COUNT_MAX)
        return ZUKE_HOSTFILE_FORMAT;
    int last = list->numAllocHosts - 1;
    if (last >= 0 && strncmp(list->hostNames[last], host, HOSTFILE_NAME_MAX) == 0) {
        list->numSlots[last] += (int)slots;
    } else {
        if (list->numAllocHosts == *room && !growList(list, room))
            return ZUKE_NO_MEM;
        char *copy = strdup(host);
        if (copy == NULL)
            return ZUKE_NO_MEM;
        list->hostNames[list->numAllocHosts] = copy;
        list->numSlots[list->numAllocHosts++] = (int)slots;
    }
    *total += slots;
    return 0;
}

}  // namespace

int getAllocHosts(const char *fileName, struct allocHostInfo **info, int *badLine)
{
    if (badLine != NULL)
        *badLine = -1;
    if (fileName == NULL || fileName[0] == '\0' || info == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    FILE *fp = fopen(fileName, "r");
    if (fp == NULL) {
        zukerrno = (errno == ENOENT || errno == EACCES) ? ZUKE_HOSTFILE_ACCESS : ZUKE_SYS_CALL;
        return -1;
    }
    struct allocHostInfo *list = (struct allocHostInfo *)calloc(1, sizeof *list);
    if (list == NULL) {
        fclose(fp);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    int room = 0, lineNum = 0, rc = 0;
    long long total = 0;
    for (char *line; rc == 0 && (line = getNextLineC_(fp, &lineNum, 0)) != NULL;) {
        rc = allocLine(line, list, &room, &total);
        if (rc == ZUKE_HOSTFILE_FORMAT && badLine != NULL)
            *badLine = lineNum;
    }
    fclose(fp);
    if (rc == 0 && list->numAllocHosts == 0)
        rc = ZUKE_HOSTFILE_FORMAT;
    if (rc != 0) {
        freeAllocHostInfo(&list);
        zukerrno = rc;
        return -1;
    }
    *info = list;
    return (int)total;
}

int getAllocSlotsNum(const struct allocHostInfo *info)
{
    if (info == NULL)
        return -1;
    int sum = 0;
    for (int i = 0; info->numSlots != NULL && i < info->numAllocHosts; i++)
        sum += info->numSlots[i];
    return sum;
}

int readHostFile(char ***names, const char *fileName)
{
    if (names == NULL || fileName == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    FILE *fp = fopen(fileName, "r");
    if (fp == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    char **list = NULL;
    int count = 0, room = 0, rc = 0;
    char word[HOSTFILE_NAME_MAX + 2];
    for (char *line; rc == 0 && (line = getNextLine_(fp, 0)) != NULL;) {
        bool tooLong = false;
        char *name = takeWord(&line, word, sizeof word, &tooLong);
        if (name == NULL)
            continue;
        if (tooLong) {
            rc = ZUKE_HOSTFILE_FORMAT;
            break;
        }
        if (room - count < 2) {
            char **grown = (char **)realloc(list, (size_t)(room + HOSTFILE_GROW) * sizeof(char *));
            if (grown == NULL) {
                rc = ZUKE_NO_MEM;
                break;
            }
            memset(grown + room, 0, HOSTFILE_GROW * sizeof(char *));
            list = grown;
            room += HOSTFILE_GROW;
        }
        if ((list[count] = strdup(name)) == NULL)
            rc = ZUKE_NO_MEM;
        else
            count++;
    }
    fclose(fp);
    if (rc == 0 && count == 0)
        rc = ZUKE_BATCHLIB;
    if (rc != 0) {
        for (int i = 0; i < count; i++)
            free(list[i]);
        free(list);
        zukerrno = rc;
        return -1;
    }
    *names = list;
    return count;
}
