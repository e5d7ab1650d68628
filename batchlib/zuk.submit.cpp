// The submission driver's splitter of resource requirements: the eight
// keyword sections of one requirement text, pointing into a buffer kept
// (and grown) between calls.
#include "zuk.h"

#include <stdlib.h>
#include <string.h>

const char *const resReqKeywords[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                      "span",   "same",  "cu",     "affinity"};

static char *sectBuf = NULL;
static size_t sectCap = 0;
static char emptySect[1] = "";
static char blankSect[2] = " ";

// The first occurrence of the keyword directly followed by '['.
static char *findKeyword(char *text, const char *word)
{
    size_t len = strlen(word);
    for (char *p = strstr(text, word); p != NULL; p = strstr(p + 1, word))
        if (p[len] == '[')
            return p;
    return NULL;
}

static void trimTrailing(char *s)
{
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        s[--n] = '\0';
}

int getSections(const char *resReq, char *sections[RESREQ_NSECTIONS], int counts[RESREQ_NSECTIONS])
{
    if (resReq == NULL || sections == NULL || counts == NULL)
        return -1;
    size_t len = strlen(resReq);
    if (len + 1 > sectCap) {
        char *grown = (char *)realloc(sectBuf, len + 1);
        if (grown == NULL)
            return -5;
        sectBuf = grown;
        sectCap = len + 1;
    }
    memcpy(sectBuf, resReq, len + 1);

    // Every keyword is located before anything is cut, so a section's text
    // never hides a later keyword.
    char *starts[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        starts[i] = findKeyword(sectBuf, resReqKeywords[i]);
    char *ends[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        ends[i] = NULL;
        if (starts[i] == NULL)
            continue;
        char *open = starts[i] + strlen(resReqKeywords[i]);
        char *close = strchr(open + 1, ']');
        if (close == NULL)
            return -1;
        ends[i] = close;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (starts[i] == NULL)
            continue;
        *starts[i] = '\0';
        *ends[i] = '\0';
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (starts[i] == NULL) {
            sections[i] = i == 0 ? sectBuf : emptySect;
            continue;
        }
        char *text = starts[i] + strlen(resReqKeywords[i]) + 1;
        trimTrailing(text);
        // An empty bracket still counts as found: one blank marks it.
        sections[i] = *text == '\0' ? blankSect : text;
        counts[i]++;
    }
    if (starts[0] == NULL)
        trimTrailing(sectBuf);
    return 0;
}
