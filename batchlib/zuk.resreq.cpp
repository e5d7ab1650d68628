// Syntax check of a simple resource requirement: the string is classified,
// split into its eight sections (a strict splitter first, a lenient one as a
// fallback) and only the usage section is read value by value, raising the
// caller's largest memory and swap amounts as it goes.
#include "zuk.h"
#include "zuk.resreq.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "lib.cmdline.h"
#include "lib.misc.h"

// Section keywords; the position is the section index.
static const char *const keywords[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                       "span",   "same",  "cu",     "affinity"};

// Absent sections point here; nothing ever writes into it.
static char emptySection[1] = "";

// The splitters' buffers, kept from call to call and grown for longer strings.
static char *strictBuf = NULL;
static size_t strictCap = 0;
static char *lenientBuf = NULL;
static size_t lenientCap = 0;

#define DEBUG_ON() (logclass & (LC_TRACE | LC_RESREQ))
#define SAFE(s) ((s) != NULL ? (s) : "NULL")

void *my_malloc(size_t size, const char * /*caller*/)
{
    return malloc(size);
}

void *my_calloc(size_t count, size_t size, const char *caller)
{
    void *p = my_malloc(count * size, caller);
    if (p != NULL)
        memset(p, 0, count * size);
    return p;
}

static int isBlankText(const char *s)
{
    for (; *s; s++)
        if (!isspace((unsigned char)*s))
            return 0;
    return 1;
}

static int growBuffer(char **buf, size_t *cap, size_t need)
{
    if (need <= *cap)
        return 0;
    free(*buf);
    *buf = (char *)my_malloc(need, "growBuffer");
    *cap = *buf != NULL ? need : 0;
    return *buf != NULL ? 0 : -1;
}

// Appends n bytes of src to the text at dst, of *used bytes so far.
static void appendBytes(char *dst, size_t *used, const char *src, size_t n)
{
    memcpy(dst + *used, src, n);
    *used += n;
    dst[*used] = '\0';
}

int isAltResReq_r(const char *s)
{
    if (s == NULL)
        return 0;
    int open = 0, close = 0;
    for (const char *p = s; *p; p++) {
        if (*p == '{')
            open++;
        else if (*p == '}')
            close++;
        else if (*p == '|' && open > 0 && open == close && p[1] == '|') {
            const char *q = p + 2;
            while (isspace((unsigned char)*q))
                q++;
            if (*q == '{')
                return 1;
        }
    }
    return 0;
}

// 1 when every c of the text is doubled (the pair is passed over).
static int allDoubled(const char *s, char c)
{
    for (const char *p = s; *p; p++) {
        if (*p != c)
            continue;
        if (p[1] != c)
            return 0;
        p++;
    }
    return 1;
}

int checkResReqStr_r(const char *s)
{
    if (s == NULL)
        return RESREQ_UNBALANCED;
    // Affinity sections may hold single '|' characters of their own, so
    // they are set aside before the operator tests.
    char *work = NULL;
    size_t workLen = 0;
    int skipBar = 0;
    const char *piece = s;
    const char *scan = s;
    const char *p;
    while ((p = strstr(scan, "affinity")) != NULL) {
        const char *q = p + strlen("affinity");
        while (isspace((unsigned char)*q))
            q++;
        if (*q != '[') {
            scan = p + strlen("affinity");
            continue;
        }
        const char *close = strchr(q, ']');
        if (close == NULL) {
            free(work);
            work = NULL;
            skipBar = 1;
            break;
        }
        if (work == NULL && (work = (char *)my_calloc(strlen(s) + 1, 1, "checkResReqStr_r")) == NULL)
            return RESREQ_UNBALANCED;
        appendBytes(work, &workLen, piece, (size_t)(p - piece));
        scan = piece = close + 1;
    }
    if (work != NULL)
        appendBytes(work, &workLen, piece, strlen(piece));
    const char *text = work != NULL ? work : s;
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG3, "%s: the resReq string to be checked is <%s>", "checkResReqStr_r", text);

    int result;
    if (!skipBar && !allDoubled(text, '|'))
        result = RESREQ_SINGLE_BAR;
    else if (!allDoubled(text, '&'))
        result = RESREQ_SINGLE_AMP;
    else {
        int open = 0, close = 0;
        for (const char *c = text; *c; c++) {
            open += *c == '{';
            close += *c == '}';
        }
        if (open == 0 && close == 0)
            result = RESREQ_SIMPLE;
        else if (open != close)
            result = RESREQ_UNBALANCED;
        else if (strstr(text, "||") != NULL && isAltResReq_r(text))
            result = RESREQ_ALTERNATIVE;
        else
            result = RESREQ_COMPOUND;
    }
    free(work);
    return result;
}

int checkResReq_r(const char *resReq, float maxMemVal[2], int options)
{
    int switches = (options & RESREQ_OPT_LOCATE_ONLY) ? 0 : RESREQ_PARSE_USAGE;
    if ((options & RESREQ_OPT_NO_USAGE_ALT) && !(options & RESREQ_OPT_LOCATE_ONLY))
        switches |= RESREQ_PARSE_NO_USAGE_ALT;
    if (parseResReq_r(resReq, maxMemVal, switches | RESREQ_PARSE_STRICT) == 0)
        return 0;
    if (parseResReq_r(resReq, maxMemVal, switches) == 0)
        return 0;
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG, "%s: parseResReq_r(%s) failed", "checkResReq_r()", SAFE(resReq));
    return -1;
}

int parseResReq_r(const char *resReq, float maxMemVal[2], int switches)
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG3, "%s: resReq=%s", "parseResReq_r()", SAFE(resReq));
    char *sections[RESREQ_NSECTIONS];
    int rc = (switches & RESREQ_PARSE_STRICT) ? parseSection_new_r(resReq, sections)
                                              : parseSection_r(resReq, sections);
    if (rc != 0)
        return rc;
    if (!(switches & RESREQ_PARSE_USAGE))
        return 0;
    char *usage = sections[RESREQ_SECT_RUSAGE];
    if ((switches & RESREQ_PARSE_NO_USAGE_ALT) && strstr(usage, "||") != NULL)
        return RESREQ_ERR_SYNTAX;

    char *p = usage;
    while (*p == '|')
        p++;
    for (;;) {
        char *end = strchr(p, '|');
        if (end == NULL)
            return parseUsage_r(p, maxMemVal, switches);
        size_t run = strspn(end, "|");
        if (run != 2)
            return RESREQ_ERR_SYNTAX;
        *end = '\0';
        rc = parseUsage_r(p, maxMemVal, switches);
        *end = '|';
        if (rc != 0)
            return rc;
        p = end + run;
    }
}

static void emptySections(char *sections[RESREQ_NSECTIONS])
{
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        sections[i] = emptySection;
}

int parseSection_new_r(const char *resReq, char *sections[RESREQ_NSECTIONS])
{
    if (DEBUG_ON())
        zo_syslog(LOG_DEBUG3, "%s: resReq=%s", "parseSection_new_r", SAFE(resReq));
    if (resReq == NULL) {
        if (DEBUG_ON())
            zo_syslog(LOG_DEBUG, "%s, Empty resource requirement string", "parseSection_new_r");
        return RESREQ_ERR_SYNTAX;
    }
    size_t len = strlen(resReq);
    char *copy = (char *)my_malloc(len + 1, "parseSection_new_r");
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s, Memory allocation fail", "parseSection_new_r");
        return RESREQ_ERR_NOMEM;
    }
    if (len >= 2 && resReq[0] == resReq[len - 1] && (resReq[0] == '\'' || resReq[0] == '"')) {
        memcpy(copy, resReq + 1, len - 2);
        copy[len - 2] = '\0';
    } else
        memcpy(copy, resReq, len + 1);
    int rc = fillSections_r(copy, sections);
    free(copy);
    return rc;
}

int fillSections_r(const char *text, char *sections[RESREQ_NSECTIONS])
{
    if (growBuffer(&strictBuf, &strictCap, strlen(text) + 1) < 0) {
        zo_syslog(LOG_ERR, "%s, Memory allocation fail", "fillSections_r");
        return RESREQ_ERR_NOMEM;
    }
    strcpy(strictBuf, text);
    emptySections(sections);
    int seen[RESREQ_NSECTIONS] = {0};
    char *pos = strictBuf;
    for (;;) {
        char *start;
        int len;
        int r = getFirstSection_r(pos, &start, &len);
        if (r == -1)
            break;
        if (r == -2)
            return RESREQ_ERR_SYNTAX;
        int index = r == RESREQ_PLAIN_TEXT ? RESREQ_SECT_SELECT : r;
        // Text between or after sections is refused, and so is a section
        // given twice (plain text counts as the select section).
        if ((r == RESREQ_PLAIN_TEXT && pos != strictBuf) || seen[index])
            return RESREQ_ERR_SYNTAX;
        seen[index] = 1;
        sections[index] = start;
        if (r == RESREQ_PLAIN_TEXT && start[len] == '\0')
            break;
        start[len - 1] = '\0';
        pos = start + len;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        if (sections[i][0] != '\0')
            rmHeadAndTailBlanks_r(&sections[i]);
    return 0;
}

int getFirstSection_r(char *text, char **start, int *len)
{
    if (text == NULL || isBlankText(text))
        return -1;
    char *first = text;
    while (isspace((unsigned char)*first))
        first++;
    char *earliest = NULL;
    int index = -1;
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        char *occ = getFirstKwdPos_r(first, keywords[i]);
        if (occ != NULL && (earliest == NULL || occ < earliest)) {
            earliest = occ;
            index = i;
        }
    }
    if (earliest == NULL) {
        *start = text;
        *len = (int)strlen(text);
        return RESREQ_PLAIN_TEXT;
    }
    if (earliest > first) {
        *start = text;
        *len = (int)(earliest - text);
        return RESREQ_PLAIN_TEXT;
    }
    char *kwEnd = earliest + strlen(keywords[index]);
    char *open = strchr(kwEnd, '[');
    *start = open + 1;
    char *close = strchr(kwEnd, ']');
    if (close == NULL) {
        *len = 0;
        return -2;
    }
    *len = (int)(close - open);
    return index;
}

char *getFirstKwdPos_r(char *text, const char *keyword)
{
    if (text == NULL || *text == '\0')
        return NULL;
    size_t n = strlen(keyword);
    for (char *p = text; (p = strstr(p, keyword)) != NULL; p += n)
        if (isValidKwd_r(text, p, keyword) == 0)
            return p;
    return NULL;
}

int isValidKwd_r(const char *text, const char *occurrence, const char *keyword)
{
    if (occurrence != text && occurrence[-1] != ' ' && occurrence[-1] != ']')
        return -1;
    // Only blanks up to the first '[' after the keyword: the first other
    // character is that '['.
    const char *p = occurrence + strlen(keyword);
    while (*p == ' ')
        p++;
    return *p == '[' ? 0 : -1;
}

void rmHeadAndTailBlanks_r(char **text)
{
    char *p = *text;
    while (isspace((unsigned char)*p))
        p++;
    size_t len = strlen(p);
    while (len > 0 && isspace((unsigned char)p[len - 1]))
        p[--len] = '\0';
    *text = p;
}

int parseSection_r(const char *resReq, char *sections[RESREQ_NSECTIONS])
{
    if (resReq == NULL)
        return RESREQ_ERR_SYNTAX;
    if (growBuffer(&lenientBuf, &lenientCap, strlen(resReq) + 1) < 0)
        return RESREQ_ERR_NOMEM;
    strcpy(lenientBuf, resReq);
    char *keyAt[RESREQ_NSECTIONS];
    char *openAt[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        keyAt[i] = openAt[i] = NULL;
        size_t n = strlen(keywords[i]);
        for (char *p = lenientBuf; (p = strstr(p, keywords[i])) != NULL; p += n) {
            char *q = p + n;
            while (isspace((unsigned char)*q))
                q++;
            if (*q == '[') {
                keyAt[i] = p;
                openAt[i] = q;
                break;
            }
        }
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (keyAt[i] == NULL) {
            sections[i] = i == RESREQ_SECT_SELECT ? lenientBuf : emptySection;
            continue;
        }
        *keyAt[i] = '\0';
        char *q = openAt[i] + 1;
        while (*q != '\0' && *q != ']')
            q++;
        if (*q != ']')
            return RESREQ_ERR_SYNTAX;
        *q = '\0';
        sections[i] = openAt[i] + 1;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        size_t len = strlen(sections[i]);
        while (len > 0 && sections[i][len - 1] == ' ')
            sections[i][--len] = '\0';
    }
    return 0;
}

int parseUsage_r(const char *usage, float maxMemVal[2], int /*switches*/)
{
    if (usage == NULL || isBlankText(usage))
        return 0;
    char *copy = (char *)my_malloc(strlen(usage) + 1, "parseUsage_r");
    if (copy == NULL)
        return RESREQ_ERR_NOMEM;
    strcpy(copy, usage);
    int pieces = 0;
    for (const char *p = copy; *p; p++)
        if (*p != ',' && (p == copy || p[-1] == ','))
            pieces++;
    int rc = 0;
    if (pieces > RESREQ_MAX_USAGE_PIECES)
        rc = RESREQ_ERR_SYNTAX;
    char *save = NULL;
    int position = 0;
    for (char *piece = strtok_r(copy, ",", &save); rc == 0 && piece != NULL; piece = strtok_r(NULL, ",", &save))
        rc = parseSubUsageExpr_r(piece, maxMemVal, position++);
    free(copy);
    return rc;
}

static int raiseMax(float *slot, const float *values, int count)
{
    for (int i = 0; i < count; i++) {
        if (!(values[i] >= 0.0f && values[i] < 2147483648.0f))
            return RESREQ_ERR_VALUE;
        if (values[i] > *slot)
            *slot = values[i];
    }
    return 0;
}

int parseSubUsageExpr_r(char *expr, float maxMemVal[2], int /*position*/)
{
    if (expr == NULL || isBlankText(expr))
        return 0;
    size_t len = strlen(expr);
    while (len > 0 && expr[len - 1] == ' ')
        expr[--len] = '\0';
    char *cursor = expr;
    float *values = NULL;
    int count = 0;
    int rc = 0;
    for (;;) {
        const char *token = getNextToken(&cursor);
        if (token == NULL)
            break;
        // The value reader reuses the tokenizer's buffer.
        char name[ZO_TOKEN_LEN];
        strcpy(name, token[0] == '-' ? token + 1 : token);
        if (*cursor != '=') {
            rc = RESREQ_ERR_VALUE;
            break;
        }
        if (strcmp(name, "duration") == 0) {
            if (getMultiTimeVals_r(&cursor, &count, &values) < 0)
                rc = RESREQ_ERR_VALUE;
        } else if (getMultiVals_r(&cursor, &count, &values) < 0)
            rc = RESREQ_ERR_VALUE;
        else if (strcmp(name, "mem") == 0)
            rc = raiseMax(&maxMemVal[0], values, count);
        else if (strcmp(name, "swp") == 0 || strcmp(name, "swap") == 0)
            rc = raiseMax(&maxMemVal[1], values, count);
        else if (strcmp(name, "threshold") == 0 && count != 1)
            rc = RESREQ_ERR_VALUE;
        if (rc != 0)
            break;
    }
    free(values);
    return rc;
}

int trimSpaces_r(char **text)
{
    if (text == NULL || *text == NULL)
        return -1;
    char *p = *text;
    while (isspace((unsigned char)*p))
        *p++ = '\0';
    size_t len = strlen(p);
    while (len > 0 && isspace((unsigned char)p[len - 1]))
        p[--len] = '\0';
    *text = p;
    return len > 0 ? 0 : -1;
}

// Reads the next value text of a usage expression into a trimmed pointer.
static char *nextValueText(char **cursor, int *count, float **values)
{
    if (cursor == NULL || count == NULL || values == NULL)
        return NULL;
    *count = 0;
    free(*values);
    *values = NULL;
    char *text = getNextToken(cursor);
    if (text == NULL || trimSpaces_r(&text) < 0)
        return NULL;
    return text;
}

// The contents of a parenthesised list, cut at its ')'; NULL when it does
// not end with one.
static char *listContents(char *text)
{
    size_t len = strlen(text);
    if (text[len - 1] != ')')
        return NULL;
    text[len - 1] = '\0';
    return text + 1;
}

int getMultiVals_r(char **cursor, int *count, float **values)
{
    char *text = nextValueText(cursor, count, values);
    if (text == NULL)
        return -1;
    if (text[0] != '(') {
        if (!isanumber_(text) || (*values = (float *)my_malloc(sizeof(float), "getMultiVals_r")) == NULL)
            return -1;
        (*values)[0] = (float)strtod(text, NULL);
        *count = 1;
        return 1;
    }
    char *inner = listContents(text);
    if (inner == NULL)
        return -1;
    // A list of n words needs at least 2n - 1 characters.
    size_t cap = strlen(inner) / 2 + 1;
    float *list = (float *)my_malloc(cap * sizeof(float), "getMultiVals_r");
    if (list == NULL)
        return -1;
    int n = 0;
    char *save = NULL;
    for (char *w = strtok_r(inner, " \t\n\r\f\v", &save); w != NULL; w = strtok_r(NULL, " \t\n\r\f\v", &save)) {
        if (!isanumber_(w)) {
            free(list);
            return -1;
        }
        list[n++] = (float)strtod(w, NULL);
    }
    if (n == 0) {
        free(list);
        return -1;
    }
    *values = list;
    *count = n;
    return n;
}

static int isUnit(char c)
{
    return c == 'h' || c == 'm' || c == 's';
}

// Seconds of one duration word whose unit letter, if any, is cut off.
static float durationSeconds(double amount, char unit)
{
    if (unit == 'h')
        return (float)(amount * 3600);
    if (unit == 's')
        return (float)amount;
    return (float)(amount * 60);
}

int getMultiTimeVals_r(char **cursor, int *count, float **values)
{
    char *text = nextValueText(cursor, count, values);
    if (text == NULL)
        return -1;
    if (text[0] != '(') {
        char *p = text;
        while (isdigit((unsigned char)*p))
            p++;
        char unit = '\0';
        if (isUnit(*p)) {
            unit = *p;
            *p = '\0';
        }
        if (!isanumber_(text) || (*values = (float *)my_malloc(sizeof(float), "getMultiTimeVals_r")) == NULL)
            return -1;
        (*values)[0] = durationSeconds(strtod(text, NULL), unit);
        *count = 1;
        return 0;
    }
    char *inner = listContents(text);
    if (inner == NULL || trimSpaces_r(&inner) < 0)
        return -1;
    int n = 1;
    for (char *p = inner; *p; p++) {
        if (isspace((unsigned char)*p)) {
            if (!isspace((unsigned char)p[1]))
                n++;
        } else if (isUnit(*p)) {
            if (p[1] != '\0' && !isspace((unsigned char)p[1]))
                return -1;
        } else if (!isdigit((unsigned char)*p))
            return -1;
    }
    float *list = (float *)my_malloc((size_t)n * sizeof(float), "getMultiTimeVals_r");
    if (list == NULL)
        return -1;
    int i = 0;
    char *save = NULL;
    for (char *w = strtok_r(inner, " \t\n\r\f\v", &save); w != NULL && i < n;
         w = strtok_r(NULL, " \t\n\r\f\v", &save)) {
        size_t len = strlen(w);
        char unit = '\0';
        if (isUnit(w[len - 1])) {
            unit = w[len - 1];
            w[len - 1] = '\0';
        }
        // A lone unit letter leaves no digits: it reads as 0.
        list[i++] = durationSeconds(strtod(w, NULL), unit);
    }
    *values = list;
    *count = i;
    return 0;
}
