// Several -R options of one submission: the classifiers that refuse
// compound and multi-phase texts, the sorter that merges every text into
// eight accumulated sections (usage alternatives crossed into one list),
// the writer of the merged requirement and the per-section checks.
#include "zuk.setoption.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"

enum { SECT_SELECT, SECT_ORDER, SECT_RUSAGE, SECT_FILTER, SECT_SPAN, SECT_SAME, SECT_CU, SECT_AFFINITY };

static const char sortName[] = "sortBySections()";
static const char multiSectMsg[] =
    "Syntax Error: Multiple -R resource requirement strings are not supported on \"span\", \"cu\" and "
    "\"affinity\" sections. Specify multiple -R resource requirement strings only on order, same, rusage, "
    "and select sections.\n";

int chkCompoundResReq(const char *text)
{
    return text != NULL && strchr(text, '{') != NULL && strchr(text, '}') != NULL ? 1 : 0;
}

int chkMultiPhaseResReq(char *text)
{
    if (text == NULL)
        return 0;
    char *usage = strstr(text, "rusage");
    if (usage == NULL)
        return 0;
    char *close = strchr(usage, ']');
    if (close == NULL)
        return 0;
    *close = '\0';
    int found = strchr(usage, '(') != NULL;
    *close = ']';
    return found ? 1 : 0;
}

// The refusals of several -R end without a line end, also on standard
// error, unlike the setter's other messages.
int chkResOptions(int severalR, int compound, int multiPhase, char **msg)
{
    if (severalR && compound) {
        msgOutBare(msg, "Compound and alternative resource requirement cannot work with multiple -R options");
        return 0;
    }
    if (severalR && multiPhase) {
        msgOutBare(msg, "Multi-phase resource requirement cannot work with multiple -R options");
        return 0;
    }
    return 1;
}

int isFakeResString(const char *text)
{
    for (const char *p = text; *p != '\0'; p++)
        if (!isspace((unsigned char)*p))
            return 0;
    return 1;
}

int isExclamationMarkValidInOrderSection(const char *order, int *leading)
{
    if (leading != NULL)
        *leading = 0;
    if (order == NULL)
        return 1;
    const char *bang = vyd_strchr(order, '!');
    if (bang == NULL)
        return 1;
    if (bang != order || vyd_strchr(bang + 1, '!') != NULL)
        return 0;
    if (leading != NULL)
        *leading = 1;
    return 1;
}

int isSlotsInRusageSection(const char *text)
{
    if (text == NULL)
        return 0;
    for (const char *p = strstr(text, "slots"); p != NULL; p = strstr(p + 1, "slots")) {
        char after = p[5];
        bool endOk = after == '\0' || isspace((unsigned char)after) || after == '=';
        bool startOk = p == text || isspace((unsigned char)p[-1]) || p[-1] == ':' || p[-1] == '|' || p[-1] == ',';
        if (endOk && startOk)
            return 1;
    }
    return 0;
}

char *replaceDashwithTypeEqualAny(char *text)
{
    if (text == NULL)
        return NULL;
    trimSpaces(text);
    const char *src = *text == '\0' ? "select[]" : text;
    size_t size = 2 * strlen(src) + 1;
    if (size < 12)
        size = 12;
    char *out = (char *)calloc(size, 1);
    if (out == NULL) {
        fprintf(stderr, "%s: %s() failed, %m.", "replaceDashwithTypeEqualAny", "calloc");
        return NULL;
    }
    strcpy(out, strcmp(src, "-") == 0 ? "type == any" : src);
    return out;
}

int checkGkResReq(const char *text)
{
    (void)text;
    return 1;
}

// old "," alt, with a blank side left out.
static char *joinAlt(const char *old, const char *alt)
{
    bool oldBlank = old == NULL || isFakeResString(old);
    bool altBlank = isFakeResString(alt);
    size_t n = (oldBlank ? 0 : strlen(old)) + 1 + (altBlank ? 0 : strlen(alt)) + 1;
    char *out = (char *)malloc(n);
    if (out == NULL)
        return NULL;
    snprintf(out, n, "%s,%s", oldBlank ? "" : old, altBlank ? "" : alt);
    return out;
}

static int countAlternatives(const char *text)
{
    int n = 1;
    for (const char *p = strstr(text, "||"); p != NULL; p = strstr(p + 2, "||"))
        n++;
    return n;
}

int checkRSibling(char *usage, char ***alts, int *altCount)
{
    if (usage == NULL || alts == NULL || altCount == NULL || *altCount < 0)
        return -1;
    int n = countAlternatives(usage);
    int count = *altCount;
    if (count > 0 && n == 1) {
        for (int j = 0; j < count; j++) {
            char *joined = joinAlt((*alts)[j], usage);
            if (joined == NULL)
                return -1;
            free((*alts)[j]);
            (*alts)[j] = joined;
        }
        return 0;
    }

    char **pieces = (char **)calloc((size_t)n, sizeof(char *));
    if (pieces == NULL)
        return -1;
    static char blank[] = " ";
    if (n == 1)
        pieces[0] = usage;
    else {
        int got = 0;
        char *p = usage;
        while (*p != '\0' && got < n) {
            while (*p == '|')
                *p++ = '\0';
            if (*p == '\0')
                break;
            pieces[got++] = p;
            while (*p != '\0' && *p != '|')
                p++;
        }
        while (*p == '|')
            *p++ = '\0';
        for (; got < n; got++)
            pieces[got] = blank;
    }
    for (int i = 0; i < n; i++)
        if (pieces[i] != blank)
            trimSpaces(pieces[i]);

    size_t total = (size_t)(count > 0 ? count : 1) * (size_t)n;
    char **fresh = (char **)calloc(total + 1, sizeof(char *));
    if (fresh == NULL) {
        free(pieces);
        return -1;
    }
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < (count > 0 ? count : 1); j++) {
            char *entry = count > 0 ? joinAlt((*alts)[j], pieces[i]) : putstr_(pieces[i]);
            if (entry == NULL) {
                for (size_t k = 0; k < total; k++)
                    free(fresh[k]);
                free(fresh);
                free(pieces);
                return -1;
            }
            fresh[(size_t)i * (size_t)(count > 0 ? count : 1) + (size_t)j] = entry;
        }
    }
    free(pieces);
    if (*alts != NULL) {
        for (int j = 0; j < count; j++)
            free((*alts)[j]);
        free(*alts);
    }
    *alts = fresh;
    *altCount = (int)total;
    return 0;
}

static void freeSections(char *sects[RESREQ_NSECTIONS])
{
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        free(sects[i]);
        sects[i] = NULL;
    }
}

static int sortFailed(char *sects[RESREQ_NSECTIONS], const char *call)
{
    zo_syslog(LOG_ERR, "%s: %s() failed, %m.", sortName, call);
    zukerrno = ZUKE_NO_MEM;
    freeSections(sects);
    return -1;
}

// The accumulated text followed by a joint and a new text.
static char *appendText(const char *acc, const char *joint, const char *add, const char *tail)
{
    size_t n = strlen(acc) + strlen(joint) + strlen(add) + strlen(tail) + 1;
    char *out = (char *)malloc(n);
    if (out != NULL)
        snprintf(out, n, "%s%s%s%s", acc, joint, add, tail);
    return out;
}

static char *joinAlternatives(char **alts, int count)
{
    size_t n = 1;
    for (int i = 0; i < count; i++)
        n += strlen(alts[i]) + 2;
    char *out = (char *)malloc(n);
    if (out == NULL)
        return NULL;
    char *w = out;
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            memcpy(w, "||", 2);
            w += 2;
        }
        size_t len = strlen(alts[i]);
        memcpy(w, alts[i], len);
        w += len;
    }
    *w = '\0';
    return out;
}

static int mergeOne(int i, char *sects[RESREQ_NSECTIONS], int first[RESREQ_NSECTIONS], char *add, char ***alts,
                    int *altCount)
{
    char *acc = sects[i];
    char *merged = NULL;
    if (first[i] == 1) {
        if (i == SECT_SELECT) {
            if ((merged = appendText("(", acc, ")", "")) == NULL)
                return sortFailed(sects, "malloc");
            free(sects[i]);
            sects[i] = acc = merged;
        } else if (i == SECT_RUSAGE && checkRSibling(acc, alts, altCount) < 0)
            return sortFailed(sects, "checkRSibling");
        first[i] = 0;
    }
    switch (i) {
    case SECT_SELECT:
        merged = appendText(acc, "&&(", add, ")");
        break;
    case SECT_ORDER: {
        bool accBang = acc[0] == '!';
        bool addBang = add[0] == '!';
        if (addBang && !accBang)
            merged = appendText("!", acc, ":", add + 1);
        else
            merged = appendText(acc, ":", addBang ? add + 1 : add, "");
        break;
    }
    case SECT_SAME:
        merged = appendText(acc, ":", add, "");
        break;
    case SECT_RUSAGE:
        // A crossing that ran out of memory fails the sort like the
        // sorter's own allocations.
        if (checkRSibling(add, alts, altCount) < 0)
            return sortFailed(sects, "checkRSibling");
        if ((merged = joinAlternatives(*alts, *altCount)) == NULL)
            return sortFailed(sects, "realloc");
        break;
    default:
        return 0;
    }
    if (merged == NULL)
        return sortFailed(sects, "malloc");
    free(sects[i]);
    sects[i] = merged;
    return 0;
}

int sortBySections(char *resReq, char *sects[RESREQ_NSECTIONS], int first[RESREQ_NSECTIONS],
                   int counts[RESREQ_NSECTIONS], char ***alts, int *altCount)
{
    if (first == NULL || counts == NULL || alts == NULL || altCount == NULL || sects == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    char *found[RESREQ_NSECTIONS];
    int rc = getSections(resReq, found, counts);
    if (rc != 0) {
        zukerrno = ZUKE_BAD_RESREQ;
        return rc;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (counts[i] > 1 && (sects[i] == NULL || sects[i][0] == '\0')) {
            free(sects[i]);
            if ((sects[i] = putstr_(" ")) == NULL)
                return sortFailed(sects, "putstr_");
        }
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        char *add = found[i];
        if (*add == '\0')
            continue;
        if (sects[i] == NULL) {
            first[i] = 1;
            if ((sects[i] = putstr_(add)) == NULL)
                return sortFailed(sects, "putstr_");
            continue;
        }
        if (i == SECT_FILTER || i == SECT_SPAN || i == SECT_CU || i == SECT_AFFINITY) {
            fputs(multiSectMsg, stderr);
            zukerrno = ZUKE_BAD_RESREQ;
            freeSections(sects);
            return -1;
        }
        if (isFakeResString(add))
            continue;
        if (isFakeResString(sects[i])) {
            char *copy = putstr_(add);
            if (copy == NULL)
                return sortFailed(sects, "putstr_");
            free(sects[i]);
            sects[i] = copy;
            continue;
        }
        if (mergeOne(i, sects, first, add, alts, altCount) < 0)
            return -1;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (sects[i] != NULL)
            trimSpaces(sects[i]);
    return 0;
}

char *mergeSections(char *sects[RESREQ_NSECTIONS], const int counts[RESREQ_NSECTIONS])
{
    size_t n = 1;
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (sects[i] != NULL || counts[i] != 0)
            n += strlen(resReqKeywords[i]) + 3 + (sects[i] != NULL ? strlen(sects[i]) : 0);
    char *out = (char *)malloc(n);
    if (out == NULL) {
        if (logclass & 0x2)
            zo_syslog(LOG_DEBUG, "%s: reqSect realloc (%d) failed: %m", "mergeSections()", (int)n);
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    size_t used = 0;
    out[0] = '\0';
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (sects[i] == NULL && counts[i] == 0)
            continue;
        used += (size_t)snprintf(out + used, n - used, " %s[%s]", resReqKeywords[i], sects[i] != NULL ? sects[i] : "");
    }
    return out;
}
