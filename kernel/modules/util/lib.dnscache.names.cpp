// Host-name equality and host range patterns. Two names are one host when
// the shorter is a leading, dot-bounded part of the longer in any case; a
// range pattern (rack[1-16], web[a-c,x]) stands for its prefix followed by
// each numeric or one-letter value of its bracket body.
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "zo.h"
#include "lib.host.h"
#include "lib.misc.h"

// Official-name buffers of sameHost_ (longest host name plus one).
#define OFFICIAL_NAME_SIZE 1025
#define WORD_SET_SIZE 2048
#define RANGE_NUMERIC 0
#define RANGE_ALPHA 1
#define RANGE_INVALID (-1)

int equalHost_(const char *name1, const char *name2)
{
    if (name1 == NULL || name2 == NULL)
        return 0;
    while (*name1 != '\0' && *name2 != '\0') {
        if (tolower((unsigned char)*name1) != tolower((unsigned char)*name2))
            return 0;
        name1++;
        name2++;
    }
    // The shorter name ended: the longer must end too, or go on with '.'.
    return (*name1 == '\0' || *name1 == '.') && (*name2 == '\0' || *name2 == '.');
}

int sameHost_(const char *name1, const char *name2)
{
    if (name1 == NULL || name2 == NULL)
        return 0;
    if (strcmp(name1, name2) == 0)
        return 1;
    char official1[OFFICIAL_NAME_SIZE], official2[OFFICIAL_NAME_SIZE];
    if (ns_getHostNameByName_(name1, official1, sizeof(official1)) == NULL ||
        ns_getHostNameByName_(name2, official2, sizeof(official2)) == NULL)
        return 0;
    return strcmp(official1, official2) == 0;
}

int charInSet(char c, const char *set)
{
    return set != NULL && c != '\0' && strchr(set, c) != NULL;
}

char *my_getNextWordSet(char **position, const char *separators)
{
    static char word[WORD_SET_SIZE];
    if (position == NULL || *position == NULL)
        return NULL;
    char *p = *position;
    while (charInSet(*p, separators))
        p++;
    if (*p == '\0') {
        *position = p;
        return NULL;
    }
    size_t n = 0;
    for (; *p != '\0' && !charInSet(*p, separators); p++) {
        if (n < sizeof(word) - 1)
            word[n++] = *p;
    }
    word[n] = '\0';
    *position = p;
    return word;
}

static void traceErr(const char *fmt, const char *fname, const char *arg)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_ERR, fmt, fname, arg);
}

int chkRangeField(char *field)
{
    static const char fname[] = "chkRangeField";
    if (field == NULL)
        return RANGE_INVALID;
    while (isspace((unsigned char)*field))
        field++;
    size_t len = strlen(field);
    while (len > 0 && isspace((unsigned char)field[len - 1]))
        field[--len] = '\0';
    if (len == 0) {
        traceErr("%s: range min/max Field cannot be NULL", fname, NULL);
        return RANGE_INVALID;
    }
    size_t digits = strspn(field, "0123456789");
    if (digits == len)
        return RANGE_NUMERIC;
    if (digits == 0 && isalpha((unsigned char)field[0])) {
        if (len == 1)
            return RANGE_ALPHA;
        traceErr("%s: Alphabetical field can only be one letter", fname, NULL);
        return RANGE_INVALID;
    }
    if (digits > 0 && isalpha((unsigned char)field[digits]))
        traceErr("%s: %s Cannot mix digital and alphabetical indices", fname, field);
    else
        traceErr("%s: %s contains illegal range specification, no white spaces between values is allowed",
                 fname, field);
    return RANGE_INVALID;
}

// One value of the syntax check: its kind joins those already seen; false
// once the pattern mixes numbers and letters or the value is invalid.
static bool rangeValueOk(char *value, bool *numeric, bool *alpha, const char *pattern)
{
    int kind = chkRangeField(value);
    if (kind == RANGE_INVALID)
        return false;
    if (kind == RANGE_NUMERIC)
        *numeric = true;
    else
        *alpha = true;
    if (*numeric && *alpha) {
        traceErr("%s: %s Cannot mix digital and alphabetical indices", "checkRangeSyntax", pattern);
        return false;
    }
    return true;
}

// The items of a body cut at its commas, each a value or two values joined
// by dashes.
static bool rangeBodyOk(char *body, const char *pattern)
{
    bool numeric = false, alpha = false;
    char *items = body;
    for (char *item; (item = my_getNextWordSet(&items, ",")) != NULL;) {
        // The word buffer is shared with the dash split below.
        char copy[WORD_SET_SIZE];
        mystrncpy(copy, item, sizeof(copy));
        if (strchr(copy, '-') == NULL) {
            if (!rangeValueOk(copy, &numeric, &alpha, pattern))
                return false;
            continue;
        }
        int values = 0;
        char *bounds = copy;
        for (char *value; (value = my_getNextWordSet(&bounds, "-")) != NULL; values++) {
            if (!rangeValueOk(value, &numeric, &alpha, pattern))
                return false;
        }
        if (values != 2)
            return false;
    }
    return true;
}

int checkRangeSyntax(const char *pattern)
{
    static const char fname[] = "checkRangeSyntax";
    if (pattern == NULL || pattern[0] == '\0')
        return 0;
    char *copy = strdup(pattern);
    if (copy == NULL) {
        traceErr("%s: %s() failed", fname, "strdup");
        return 0;
    }
    int ok = 0;
    char *text = copy;
    while (isspace((unsigned char)*text))
        text++;
    char *open = strchr(text, '[');
    char *close = strchr(text, ']');
    size_t end = strlen(text);
    while (end > 0 && isspace((unsigned char)text[end - 1]))
        end--;
    if (open == NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: %s does not contain [, skip the syntax check.", fname, pattern);
    } else if (open == text) {
        traceErr("%s: %s does not contain a name", fname, pattern);
    } else if (close < open || text[end - 1] != ']') {
        traceErr("%s: [] do not match in %s", fname, pattern);
    } else if (text + end - 1 == open + 1) {
        traceErr("%s: %s contains NULL range specification", fname, pattern);
    } else {
        text[end - 1] = '\0';
        ok = rangeBodyOk(open + 1, pattern);
    }
    free(copy);
    return ok;
}

// Decimal digits at p, saturating at INT_MAX; *end after the run.
static int readDecimal(const char *p, const char **end)
{
    long long v = 0;
    for (; isdigit((unsigned char)*p); p++) {
        if (v < INT_MAX)
            v = v * 10 + (*p - '0');
    }
    *end = p;
    return v > INT_MAX ? INT_MAX : (int)v;
}

// The value of a name or of a body item at p: a run of digits, or one
// character standing for its code.
static int readRangeValue(const char *p, const char **end, int *kind)
{
    if (isdigit((unsigned char)*p)) {
        *kind = RANGE_NUMERIC;
        return readDecimal(p, end);
    }
    *kind = RANGE_ALPHA;
    *end = p + 1;
    return (unsigned char)*p;
}

// The values of a valid pattern's body in body order, each item an
// interval; a range written downwards (rack[3-1]) holds its first value.
// Blanks inside the brackets are skipped, as the syntax check trims them.
struct rangeBody {
    std::vector<std::pair<int, int>> items;
    int kind = RANGE_NUMERIC;
};

static bool readRangeBody(const char *open, struct rangeBody *body)
try {
    bool upper = false;
    for (const char *p = open; *p != '\0';) {
        if (*p == '-') {
            upper = true;
            p++;
            continue;
        }
        if (*p == '[' || *p == ']' || *p == ',' || isspace((unsigned char)*p)) {
            p++;
            continue;
        }
        int value = readRangeValue(p, &p, &body->kind);
        if (upper && !body->items.empty())
            body->items.back().second = std::max(body->items.back().first, value);
        else
            body->items.push_back({value, value});
        upper = false;
    }
    return !body->items.empty();
} catch (...) {
    return false;
}

// The first value of [from, to] that no item before item i holds, or a
// value above to when there is none. A value repeated in the body is named
// once, where it first appears, so that every walk ends.
static long long firstNew(const struct rangeBody &body, size_t i, long long from, long long to)
{
    long long v = from;
    for (bool moved = true; moved && v <= to;) {
        moved = false;
        for (size_t j = 0; j < i; j++) {
            if (v >= body.items[j].first && v <= body.items[j].second) {
                v = (long long)body.items[j].second + 1;
                moved = true;
            }
        }
    }
    return v;
}

// The item where a value first appears, or the item count.
static size_t firstHolder(const struct rangeBody &body, int value)
{
    size_t i = 0;
    while (i < body.items.size() && (value < body.items[i].first || value > body.items[i].second))
        i++;
    return i;
}

static char *writeRangeName(char *current, const char *pattern, size_t k, long long value, int kind)
{
    if (kind == RANGE_NUMERIC)
        sprintf(current, "%.*s%lld", (int)k, pattern, value);
    else
        sprintf(current, "%.*s%c", (int)k, pattern, (int)value);
    return current;
}

char *nextAlphaNumericRange(char *current, const char *pattern)
{
    if (current == NULL || pattern == NULL || pattern[0] == '\0')
        return NULL;
    if (!checkRangeSyntax(pattern)) {
        if (current[0] != '\0')
            return NULL;
        strcpy(current, pattern);
        return current;
    }
    const char *open = strchr(pattern, '[');
    size_t k = (size_t)(open - pattern);
    struct rangeBody body;
    if (!readRangeBody(open, &body))
        return NULL;
    if (current[0] == '\0')
        return writeRangeName(current, pattern, k, body.items[0].first, body.kind);
    if (strlen(current) <= k || strncmp(current, pattern, k) != 0)
        return NULL;
    const char *end;
    int kind;
    int last = readRangeValue(current + k, &end, &kind);
    size_t i = kind == body.kind ? firstHolder(body, last) : body.items.size();
    if (i == body.items.size())
        return NULL;
    long long from = (long long)last + 1;
    for (; i < body.items.size(); i++) {
        long long v = firstNew(body, i, from, body.items[i].second);
        if (v <= body.items[i].second)
            return writeRangeName(current, pattern, k, v, body.kind);
        if (i + 1 < body.items.size())
            from = body.items[i + 1].first;
    }
    return NULL;
}

int nodeInAlphaNumericRange(const char *node, const char *pattern)
{
    if (node == NULL || pattern == NULL || node[0] == '\0' || pattern[0] == '\0' ||
        !checkRangeSyntax(pattern))
        return 0;
    while (isspace((unsigned char)*node))
        node++;
    const char *open = strchr(pattern, '[');
    size_t k = (size_t)(open - pattern);
    if (strlen(node) <= k || strncmp(node, pattern, k) != 0)
        return 0;
    struct rangeBody body;
    if (!readRangeBody(open, &body))
        return 0;
    const char *end;
    int kind;
    int value = readRangeValue(node + k, &end, &kind);
    return kind == body.kind && firstHolder(body, value) < body.items.size();
}
