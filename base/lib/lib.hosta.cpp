// Asked hosts and clusters: a command option's list split into words,
// plain host names replaced by their official names, condensed patterns
// and cluster names kept as written. The lists are the module's until the
// next call, unless handed over.
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.host.h"
#include "lib.words.h"

#define ASKED_LIST_START 64
#define ASKED_WORD_MAX 256
#define ASKED_PATTERN_MAX 4096
#define OFFICIAL_NAME_BUF 1025

static char **hlist;
static int nhlist;
static char **clist;
static int nclist;

static void releaseList(char ***list, int *count)
{
    if (*list != NULL) {
        for (int i = 0; i < *count; i++)
            free((*list)[i]);
        free(*list);
    }
    *list = NULL;
    *count = 0;
}

// Appends a copy of word, doubling the array when it is full; -1 when
// memory runs out (the list is then released).
static int pushWordCopy(char ***list, int *count, int *capacity, const char *word)
{
    if (*count == *capacity) {
        char **bigger = (char **)realloc(*list, sizeof(char *) * (size_t)(*capacity) * 2);
        if (bigger == NULL)
            return -1;
        *list = bigger;
        *capacity *= 2;
    }
    char *copy = strdup(word);
    if (copy == NULL)
        return -1;
    (*list)[(*count)++] = copy;
    return 0;
}

static int s_getAskedHosts_(const char *text, char ***list, int *count, int *badIndex, int resolve,
                            int handOver)
{
    releaseList(&hlist, &nhlist);
    int capacity = ASKED_LIST_START;
    hlist = (char **)calloc((size_t)capacity, sizeof(char *));
    if (hlist == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    if (badIndex != NULL)
        *badIndex = 0;
    int bad = 0;
    char *copy = strdup(text != NULL ? text : "");
    if (copy == NULL) {
        releaseList(&hlist, &nhlist);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    char *cursor = copy;
    for (char *w = getNextWord2_(&cursor); w != NULL; w = getNextWord2_(&cursor)) {
        char word[ASKED_PATTERN_MAX + 1];
        char official[OFFICIAL_NAME_BUF];
        const char *take = word;
        if (vyd_strchr(w, '[') != NULL || vyd_strchr(w, ']') != NULL) {
            snprintf(word, sizeof(word), "%.*s", ASKED_PATTERN_MAX, w);
        } else {
            snprintf(word, sizeof(word), "%.*s", ASKED_WORD_MAX, w);
            if (zo_isclustername(word) <= 0 && resolve) {
                if (ns_getHostNameByName_(word, official, sizeof(official)) != NULL) {
                    take = official;
                } else if (!bad) {
                    bad = 1;
                    if (badIndex != NULL)
                        *badIndex = nhlist;
                }
            }
        }
        if (pushWordCopy(&hlist, &nhlist, &capacity, take) < 0) {
            free(copy);
            releaseList(&hlist, &nhlist);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
    }
    free(copy);
    if (count != NULL)
        *count = nhlist;
    if (list != NULL)
        *list = hlist;
    if (handOver) {
        hlist = NULL;
        nhlist = 0;
    }
    if (bad) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    return 0;
}

int getAskedHosts_(const char *text, char ***list, int *count, int *badIndex, int resolve)
{
    return s_getAskedHosts_(text, list, count, badIndex, resolve, 0);
}

int getAskedHosts2_(const char *text, char ***list, int *count, int *badIndex, int resolve)
{
    return s_getAskedHosts_(text, list, count, badIndex, resolve, 1);
}

int getAskedClusters_(const char *text, char ***list, int *count)
{
    releaseList(&clist, &nclist);
    int capacity = ASKED_LIST_START;
    clist = (char **)calloc((size_t)capacity, sizeof(char *));
    char *copy = strdup(text != NULL ? text : "");
    if (clist == NULL || copy == NULL) {
        free(copy);
        releaseList(&clist, &nclist);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    char *cursor = copy;
    for (char *w = getNextWord2_(&cursor); w != NULL; w = getNextWord2_(&cursor)) {
        char word[ASKED_WORD_MAX + 1];
        snprintf(word, sizeof(word), "%.*s", ASKED_WORD_MAX, w);
        if (pushWordCopy(&clist, &nclist, &capacity, word) < 0) {
            free(copy);
            releaseList(&clist, &nclist);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
    }
    free(copy);
    if (count != NULL)
        *count = nclist;
    if (list != NULL)
        *list = clist;
    return 0;
}
