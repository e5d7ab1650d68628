// Checks of compound ("2*{a} + 3*{b}") and alternative ("{a} || {b}@5")
// resource requirements: the string is cut into simple terms, each checked
// as a simple requirement, with global same sections taken out first. The
// caller's string is edited while it is read and always restored.
#include "zuk.h"
#include "zuk.resreq.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"

#define GLOBAL_TERM "type==any"
#define COMPOUND_LABEL "checkCompoundResReq_r()"
#define ALTERNATIVE_LABEL "checkAlternativeResReq_r"

#define DEBUG_ON() (logclass & (LC_TRACE | LC_RESREQ))
#define SAFE(s) ((s) != NULL ? (s) : "NULL")

// The term readers' buffers, each freed at its reader's next call.
static char *resTermBuf = NULL;
static char *altTermBuf = NULL;

static char *skipWhiteSpace(char *p)
{
    while (isspace((unsigned char)*p))
        p++;
    return p;
}

static int isBlankRange(const char *from, const char *to)
{
    for (const char *p = from; p < to; p++)
        if (!isspace((unsigned char)*p))
            return 0;
    return 1;
}

static void blankRange(char *from, char *to)
{
    for (char *p = from; p < to; p++)
        *p = ' ';
}

static void debugFailed(const char *label, const char *what)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG, "%s: %s() failed.", label, what);
}

static void debugEmpty(const char *label)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG, "%s: Empty resource requirement string", label);
}

// The digits [from, to) as a positive-or-zero int; -1 when they overflow.
static int digitsValue(const char *from, const char *to, int *value)
{
    char buf[32];
    size_t n = (size_t)(to - from);
    if (n == 0 || n >= sizeof(buf))
        return -1;
    memcpy(buf, from, n);
    buf[n] = '\0';
    errno = 0;
    long v = strtol(buf, NULL, 10);
    if (errno != 0 || v > INT_MAX)
        return -1;
    *value = (int)v;
    return 0;
}

// A heap copy of [from, to) without trailing white space.
static char *termCopy(const char *from, const char *to)
{
    while (to > from && isspace((unsigned char)to[-1]))
        to--;
    return my_strndup(from, (size_t)(to - from));
}

// A term text [from, to): no closing brace, an empty term or a nested
// opening brace is malformed.
static int termEnd(char *from, char **close)
{
    *close = strchr(from, '}');
    if (*close == NULL || *close == from)
        return -1;
    for (char *p = from; p < *close; p++)
        if (*p == '{')
            return -1;
    return 0;
}

// An optional count with its '*' before a term's '{': the cursor moves past
// the '{' and the blanks after it; the count's digits are [digits, digitsEnd).
static int readTermHead(char **cursor, char **digits, char **digitsEnd)
{
    char *p = *cursor;
    *digits = p;
    while (isdigit((unsigned char)*p))
        p++;
    *digitsEnd = p;
    if (*digitsEnd != *digits) {
        p = skipWhiteSpace(p);
        if (*p != '*')
            return -1;
        p++;
    }
    p = skipWhiteSpace(p);
    if (*p != '{')
        return -1;
    *cursor = skipWhiteSpace(p + 1);
    return 0;
}

int genRTreeNode_r(const char *resReq, float maxMemVal[2], int options, int /*kind*/, int /*minCount*/,
                   int /*maxCount*/, int /*delay*/)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG3, "%s: simpleResReq=%s", "genRTreeNode_r()", SAFE(resReq));
    if (resReq == NULL) {
        debugEmpty("genRTreeNode_r()");
        return -1;
    }
    if (checkResReq_r(resReq, maxMemVal, options) != 0) {
        if (DEBUG_ON())
            zo_syslog(LOG_DEBUG, "%s: %s(%s) failed.", "genRTreeNode_r()", "checkResReq", resReq);
        return -1;
    }
    return 0;
}

int isGlobalSame_r(const char *text)
{
    if (text == NULL)
        return 0;
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    if (strncmp(p, "same", 4) != 0)
        return 0;
    p += 4;
    while (isspace((unsigned char)*p))
        p++;
    if (*p != '[')
        return 0;
    const char *open = p + 1;
    const char *close = strchr(open, ']');
    if (close == NULL)
        return 0;
    while (open < close && isspace((unsigned char)*open))
        open++;
    const char *end = close;
    while (end > open && isspace((unsigned char)end[-1]))
        end--;
    if (end == open || (end - open == 1 && *open == ':'))
        return 0;
    return isBlankRange(close + 1, close + 1 + strlen(close + 1));
}

// 1 when the text [from, to) is one global same section.
static int rangeIsGlobalSame(const char *from, const char *to)
{
    char *copy = my_strndup(from, (size_t)(to - from));
    int yes = copy != NULL && isGlobalSame_r(copy);
    free(copy);
    return yes;
}

static const char *lastOccurrence(const char *text, const char *pattern)
{
    const char *last = NULL;
    for (const char *p = text; (p = strstr(p, pattern)) != NULL; p++)
        last = p;
    return last;
}

int extractGlobalSame_r(char *resReq, char **same)
{
    if (resReq == NULL || same == NULL)
        return -1;
    *same = NULL;
    char *firstOpen = strchr(resReq, '{');
    char *lastClose = strrchr(resReq, '}');
    const char *firstSame = strstr(resReq, "same");
    const char *lastSame = lastOccurrence(resReq, "same");
    int leading = firstSame != NULL && firstOpen != NULL && lastClose != NULL && firstSame < firstOpen &&
                  rangeIsGlobalSame(resReq, firstOpen);
    int trailing = lastSame != NULL && lastClose != NULL && lastSame > lastClose && isGlobalSame_r(lastClose + 1);
    if (leading && trailing)
        return -1;
    if (!leading && !trailing) {
        int depth = 0;
        for (const char *p = resReq; *p; p++) {
            depth += (*p == '{') - (*p == '}');
            if (depth < 0 || depth > 1)
                return -1;
        }
        return 0;
    }
    if (leading) {
        if (!isBlankRange(lastClose + 1, lastClose + 1 + strlen(lastClose + 1)))
            return -1;
        *same = my_strndup(resReq, (size_t)(firstOpen - resReq));
        blankRange(resReq, firstOpen);
    } else {
        if (*skipWhiteSpace(resReq) != '{')
            return -1;
        *same = my_strndup(lastClose + 1, strlen(lastClose + 1));
        blankRange(lastClose + 1, lastClose + 1 + strlen(lastClose + 1));
    }
    *firstOpen = ' ';
    *lastClose = ' ';
    if (*same == NULL || checkResReqStr_r(resReq) != RESREQ_COMPOUND || !isGlobalSame_r(*same)) {
        free(*same);
        *same = NULL;
        return -1;
    }
    return 0;
}

int getNextResTerm_r(char *pos, int *count, char **term, char **next)
{
    free(resTermBuf);
    resTermBuf = NULL;
    if (pos == NULL || count == NULL || term == NULL || next == NULL) {
        debugEmpty("getNextResTerm_r()");
        return -1;
    }
    char *p = skipWhiteSpace(pos);
    if (*p == '-')
        return -1;
    char *digits, *digitsEnd;
    if (readTermHead(&p, &digits, &digitsEnd) < 0)
        return -1;
    char *close;
    if (termEnd(p, &close) < 0)
        return -1;
    if ((resTermBuf = termCopy(p, close)) == NULL) {
        zo_syslog(LOG_ERR, "%s: Memory allocation fail", "getNextResTerm_r()");
        return RESREQ_ERR_NOMEM;
    }
    *count = -1;
    if (digitsEnd != digits && (digitsValue(digits, digitsEnd, count) < 0 || *count == 0))
        return -1;
    *term = resTermBuf;
    *next = close + 1;
    return 0;
}

// The compound check proper, on a string whose copy the caller holds.
static int checkCompoundTerms(char *resReq, float maxMemVal[2], int options, char **same)
{
    if (extractGlobalSame_r(resReq, same) < 0)
        return -1;
    char *global = NULL;
    if (*same != NULL) {
        size_t n = strlen(GLOBAL_TERM) + strlen(*same) + 2;
        if ((global = (char *)malloc(n)) != NULL)
            snprintf(global, n, "%s %s", GLOBAL_TERM, *same);
    } else
        global = strdup(GLOBAL_TERM);
    int rc = global != NULL ? genRTreeNode_r(global, maxMemVal, options, 0, 0, 0, 0) : -1;
    free(global);
    if (rc < 0) {
        debugFailed(COMPOUND_LABEL, "generateRTreeNode");
        return -1;
    }
    char *pos = resReq;
    int total = 0;
    int sawCountless = 0;
    while (*pos != '\0') {
        pos = skipWhiteSpace(pos);
        int count;
        char *term, *next;
        if (getNextResTerm_r(pos, &count, &term, &next) != 0)
            return -1;
        // Only the last term may go without a count.
        if (sawCountless)
            return -1;
        if (count < 0)
            sawCountless = 1;
        else if (count > INT_MAX - total)
            return -1;
        else
            total += count;
        if (genRTreeNode_r(term, maxMemVal, options, 0, count, count, 0) < 0) {
            debugFailed(COMPOUND_LABEL, "genRTreeNode_r");
            return -1;
        }
        pos = skipWhiteSpace(next);
        if (*pos == '\0')
            break;
        if (*pos != '+')
            return -1;
        pos = skipWhiteSpace(pos + 1);
        if (*pos == '\0')
            return -1;
    }
    return 0;
}

int checkCompoundResReq_r(char *resReq, float maxMemVal[2], int options)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG3, "%s: resReq=%s", COMPOUND_LABEL, SAFE(resReq));
    if (resReq == NULL) {
        debugEmpty(COMPOUND_LABEL);
        return -1;
    }
    if (strchr(resReq, '{') == NULL && strchr(resReq, '}') == NULL)
        return -1;
    char *copy = strdup(resReq);
    if (copy == NULL) {
        debugFailed(COMPOUND_LABEL, "strdup");
        return -1;
    }
    char *same = NULL;
    int rc = checkCompoundTerms(resReq, maxMemVal, options | RESREQ_OPT_NO_USAGE_ALT, &same);
    strcpy(resReq, copy);
    free(copy);
    free(same);
    return rc;
}

int isEndOfAlt_r(const char *resReq, const char *pos)
{
    if (*pos == '\0')
        return 1;
    if (pos[0] != '|' || pos[1] != '|')
        return 0;
    const char *after = pos + 2;
    while (isspace((unsigned char)*after))
        after++;
    if (*after != '{')
        return 0;
    const char *q = pos;
    while (q > resReq && isspace((unsigned char)q[-1]))
        q--;
    if (q > resReq && q[-1] == '}')
        return 1;
    const char *digitsEnd = q;
    while (q > resReq && isdigit((unsigned char)q[-1]))
        q--;
    if (q == digitsEnd)
        return 0;
    while (q > resReq && isspace((unsigned char)q[-1]))
        q--;
    if (q == resReq || q[-1] != '@')
        return 0;
    q--;
    while (q > resReq && isspace((unsigned char)q[-1]))
        q--;
    return q > resReq && q[-1] == '}';
}

// The brace depth from pos to the end of its alternative stays within max.
static int altDepthWithin(char *pos, int max)
{
    int depth = 0;
    for (char *p = pos; !isEndOfAlt_r(pos, p); p++) {
        depth += (*p == '{') - (*p == '}');
        if (depth < 0 || depth > max)
            return 0;
    }
    return 1;
}

int extractGlobalSame4Alt_r(char *pos, char **same)
{
    if (pos == NULL || same == NULL)
        return -1;
    *same = NULL;
    char *outerOpen = NULL, *innerOpen = NULL, *innerClose = NULL, *outerClose = NULL;
    int depth = 0;
    for (char *p = pos; !isEndOfAlt_r(pos, p); p++) {
        if (*p == '{') {
            depth++;
            if (depth == 1 && outerOpen == NULL)
                outerOpen = p;
            else if (depth == 2 && innerOpen == NULL)
                innerOpen = p;
        } else if (*p == '}') {
            depth--;
            if (depth == 1 && innerClose == NULL)
                innerClose = p;
            else if (depth == 0 && outerClose == NULL)
                outerClose = p;
        }
        if ((outerOpen && innerOpen && innerClose && outerClose) || depth > 3 || depth < 0)
            break;
    }
    if (!(outerOpen && innerOpen && innerClose && outerClose))
        return 0;
    // Braces that are not nested as {..{..}..} hold no global same.
    if (!(outerOpen < innerOpen && innerOpen < innerClose && innerClose < outerClose))
        return altDepthWithin(pos, 2) ? 0 : -1;
    // Searched within the alternative only, so that a long list of
    // alternatives is read once.
    const char *firstSame = (const char *)memmem(pos, (size_t)(outerClose - pos), "same", 4);
    const char *sameAfter = (const char *)memmem(innerClose, (size_t)(outerClose - innerClose), "same", 4);
    int leading = firstSame != NULL && firstSame > outerOpen && firstSame < innerOpen &&
                  rangeIsGlobalSame(outerOpen + 1, innerOpen);
    int trailing = sameAfter != NULL && sameAfter < outerClose && rangeIsGlobalSame(innerClose + 1, outerClose);
    if (leading && trailing)
        return -1;
    if (!leading && !trailing)
        return altDepthWithin(pos, 2) ? 0 : -1;
    if (leading) {
        if (!isBlankRange(innerClose + 1, outerClose))
            return -1;
        *same = my_strndup(outerOpen + 1, (size_t)(innerOpen - outerOpen - 1));
        blankRange(outerOpen + 1, innerOpen);
    } else {
        if (!isBlankRange(outerOpen + 1, innerOpen))
            return -1;
        *same = my_strndup(innerClose + 1, (size_t)(outerClose - innerClose - 1));
        blankRange(innerClose + 1, outerClose);
    }
    *innerOpen = ' ';
    *innerClose = ' ';

    *outerOpen = ' ';
    *outerClose = '\0';
    int ok = *same != NULL && checkResReqStr_r(outerOpen) == RESREQ_COMPOUND && isGlobalSame_r(*same);
    if (ok) {
        // {same[x] {{a}}} leaves the simple term a.
        char *first = skipWhiteSpace(outerOpen);
        char *last = strrchr(outerOpen, '}');
        if (*first == '{' && last != NULL) {
            *first = ' ';
            *last = ' ';
        }
    }
    *outerOpen = '{';
    *outerClose = '}';
    if (!ok) {
        free(*same);
        *same = NULL;
        return -1;
    }
    return 0;
}

int getNextAlternativeResTerm_r(char *pos, int *count, int *delay, char **term, char **next)
{
    free(altTermBuf);
    altTermBuf = NULL;
    if (pos == NULL || count == NULL || delay == NULL || term == NULL || next == NULL) {
        debugEmpty(ALTERNATIVE_LABEL);
        return -1;
    }
    char *p = skipWhiteSpace(pos);
    if (*p != '{')
        return -1;
    char *inner = skipWhiteSpace(p + 1);

    // Counted sub-terms begin with digits, '*' and '{'.
    char *q = inner;
    while (isdigit((unsigned char)*q))
        q++;
    int counted = q != inner;
    if (counted) {
        q = skipWhiteSpace(q);
        counted = *q == '*' && *skipWhiteSpace(q + 1) == '{';
    }
    char *termFrom = inner, *termTo = NULL, *altClose = NULL;
    *count = -1;
    if (!counted) {
        if (termEnd(inner, &termTo) < 0)
            return -1;
        altClose = termTo;
    } else {
        int subTerms = 0;
        char *lastClose = NULL;
        p = inner;
        for (;;) {
            char *digits, *digitsEnd;
            if (readTermHead(&p, &digits, &digitsEnd) < 0)
                return -1;
            char *text = p;
            char *close;
            if (termEnd(text, &close) < 0)
                return -1;
            if (++subTerms == 1) {
                if (digitsEnd != digits && digitsValue(digits, digitsEnd, count) < 0)
                    return -1;
                termFrom = text;
                termTo = close;
            } else
                *count = -1;
            lastClose = close;
            p = skipWhiteSpace(close + 1);
            if (*p == '+') {
                p = skipWhiteSpace(p + 1);
                continue;
            }
            if (*p != '}')
                return -1;
            altClose = p;
            break;
        }
        if (subTerms > 1) {
            termFrom = inner;
            termTo = lastClose + 1;
        }
    }
    p = skipWhiteSpace(altClose + 1);
    *delay = -1;
    *next = altClose + 1;
    if (*p == '@') {
        char *digits = skipWhiteSpace(p + 1);
        char *digitsEnd = digits;
        while (isdigit((unsigned char)*digitsEnd))
            digitsEnd++;
        if (digitsValue(digits, digitsEnd, delay) < 0)
            return -1;
        *next = digitsEnd;
    }
    if ((altTermBuf = termCopy(termFrom, termTo)) == NULL) {
        zo_syslog(LOG_ERR, "%s: Memory allocation fail", ALTERNATIVE_LABEL);
        return RESREQ_ERR_NOMEM;
    }
    *term = altTermBuf;
    return 0;
}

// One alternative's term, with the global same text found in it.
static int checkAltTerm(char *term, int count, const char *same, float maxMemVal[2], int options)
{
    int kind = checkResReqStr_r(term);
    if (kind != RESREQ_COMPOUND && same == NULL)
        return genRTreeNode_r(term, maxMemVal, options | RESREQ_OPT_NO_USAGE_ALT, 0, count, count, 0);
    if (same == NULL)
        return checkCompoundResReq_r(term, maxMemVal, options);
    char *text = NULL;
    int n;
    if (kind == RESREQ_COMPOUND)
        n = asprintf(&text, "{%s} %s", term, same);
    else if (count < 1)
        n = asprintf(&text, "{{%s}} %s", term, same);
    else
        n = asprintf(&text, "{%d*{%s}} %s", count, term, same);
    if (n < 0)
        return -1;
    int rc = checkCompoundResReq_r(text, maxMemVal, options);
    free(text);
    return rc;
}

static int checkAlternatives(char *resReq, float maxMemVal[2], int options, char **same)
{
    char *pos = resReq;
    int previous = 0;
    int first = 1;
    while (*pos != '\0') {
        pos = skipWhiteSpace(pos);
        if (DEBUG_ON())
            zo_syslog(LOG_DEBUG2, "%s: pRes=<%s>", ALTERNATIVE_LABEL, pos);
        free(*same);
        *same = NULL;
        if (extractGlobalSame4Alt_r(pos, same) < 0) {
            if (DEBUG_ON())
                zo_syslog(LOG_DEBUG2, "%s: %s() failed.", ALTERNATIVE_LABEL, "extractGlobalSame4Alt_r");
            return -1;
        }
        int count, delay;
        char *term, *next;
        if (getNextAlternativeResTerm_r(pos, &count, &delay, &term, &next) != 0) {
            if (DEBUG_ON())
                zo_syslog(LOG_DEBUG2, "%s: %s() failed.", ALTERNATIVE_LABEL, "getNextAlternativeResTerm_r");
            return -1;
        }
        if (*term != '\0' && checkAltTerm(term, count, *same, maxMemVal, options) < 0) {
            debugFailed(ALTERNATIVE_LABEL, "genRTreeNode");
            return -1;
        }
        // The first alternative starts at once; later delays never decrease.
        int current = delay < 0 ? 0 : delay;
        if (first ? delay > 0 : current < previous)
            return -1;
        previous = current;
        first = 0;
        pos = skipWhiteSpace(next);
        if (*pos == '\0')
            break;
        if (pos[0] != '|' || pos[1] != '|')
            return -1;
        pos = skipWhiteSpace(pos + 2);
        if (*pos == '\0')
            return -1;
    }
    return 0;
}

int checkAlternativeResReq_r(char *resReq, float maxMemVal[2], int options)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG, "%s: resReq=%s", ALTERNATIVE_LABEL, SAFE(resReq));
    if (resReq == NULL || (strchr(resReq, '{') == NULL && strchr(resReq, '}') == NULL))
        return -1;
    if (genRTreeNode_r(GLOBAL_TERM, maxMemVal, options | RESREQ_OPT_NO_USAGE_ALT, 0, 0, 0, 0) < 0) {
        debugFailed(ALTERNATIVE_LABEL, "generateRTreeNode");
        return -1;
    }
    char *copy = strdup(resReq);
    if (copy == NULL) {
        debugFailed(ALTERNATIVE_LABEL, "strdup");
        return -1;
    }
    char *same = NULL;
    int rc = checkAlternatives(resReq, maxMemVal, options, &same);
    strcpy(resReq, copy);
    free(copy);
    free(same);
    return rc;
}
