// Condensed host-name patterns: node[01-10,15] stands for node01 to node10
// and node15. A character-class state machine checks one bracket group and
// counts its names; the expanders write the names with the zero padding as
// written; patterns of several groups are taken apart group by group.
#include "lib.pattern.h"

#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.misc.h"

int myerr = 0;

enum {
    CLASS_COMMA, CLASS_DASH, CLASS_OPEN, CLASS_CLOSE, CLASS_DIGIT, CLASS_OTHER, CLASS_END,
    CLASS_COLON, CLASS_COUNT
};

#define ST_ACC 99
#define ST_REJ (-1)
#define ST_START 0
#define ST_FIRST_NUMBER 3
#define ST_SECOND_NUMBER 6
#define NUMBER_DIGITS_MAX 10
// The batch library's "Cannot allocate memory".
#define PATTERN_BERR_NO_MEM 55
// Line numbers the debug lines of the parser have always carried.
#define PARSER_TRACE_LINE_PATTERN 573
#define PARSER_TRACE_LINE_HOST 698

static const int hsStatus[9][CLASS_COUNT] = {
    /*         ,       -       [       ]       digit   other   end     :      */
    /* 0 */ {1,      1,      2,      ST_REJ, 1,      1,      ST_REJ, 1},
    /* 1 */ {1,      1,      2,      ST_REJ, 1,      1,      ST_ACC, 1},
    /* 2 */ {ST_REJ, ST_REJ, ST_REJ, ST_REJ, 3,      ST_REJ, ST_REJ, ST_REJ},
    /* 3 */ {4,      5,      ST_REJ, 7,      3,      ST_REJ, ST_REJ, 8},
    /* 4 */ {ST_REJ, ST_REJ, ST_REJ, ST_REJ, 3,      ST_REJ, ST_REJ, ST_REJ},
    /* 5 */ {ST_REJ, ST_REJ, ST_REJ, ST_REJ, 6,      ST_REJ, ST_REJ, ST_REJ},
    /* 6 */ {4,      ST_REJ, ST_REJ, 7,      6,      ST_REJ, ST_REJ, ST_REJ},
    /* 7 */ {7,      7,      ST_REJ, ST_REJ, 7,      7,      ST_ACC, 7},
    /* 8 */ {ST_REJ, ST_REJ, ST_REJ, ST_REJ, 6,      ST_REJ, ST_REJ, ST_REJ},
};

// Errors of the checker and the parser: base number and batch number.
struct patternError {
    int zoerr;
    int berr;
};
#define PE_NONE (-1)
enum {
    PE_OPEN_BRACKET, PE_END_INDEX, PE_COMMA, PE_INCORRECT, PE_START_GT_END, PE_DIGITS, PE_END_DIGITS,
    PE_ZEROS, PE_INDEX, PE_LIMIT, PE_NO_MEM
};
static const struct patternError patternErrors[] = {
    {ZOE_CONDHOST_OPEN_BRACKET, 341},
    {ZOE_CONDHOST_END_INDEX, 342},
    {ZOE_CONDHOST_COMMA, 343},
    {ZOE_CONDHOST_SPEC, 344},
    {ZOE_CONDHOST_START_GT_END, 345},
    {ZOE_CONDHOST_DIGITS, 346},
    {ZOE_CONDHOST_END_DIGITS, 347},
    {ZOE_CONDHOST_PREFIX, 348},
    {ZOE_CONDHOST_INDEX, 349},
    {ZOE_ASKED_HOSTS, 375},
    {ZOE_NO_MEMORY, PATTERN_BERR_NO_MEM},
};

// The error of a rejection, by the state in which the character was read.
static const int rejectErrors[9] = {
    PE_INCORRECT, PE_INCORRECT, PE_OPEN_BRACKET, PE_INDEX, PE_COMMA, PE_END_INDEX, PE_INDEX, PE_INCORRECT,
    PE_END_INDEX,
};

static void setPatternError(int which, int *berr)
{
    zoerrno = patternErrors[which].zoerr;
    if (berr != NULL)
        *berr = patternErrors[which].berr;
}

static void setNoMem(void)
{
    myerr = PATTERN_BERR_NO_MEM;
    zoerrno = ZOE_NO_MEMORY;
}

int getIndex(char c)
{
    switch (c) {
    case ',': return CLASS_COMMA;
    case '-': return CLASS_DASH;
    case '[': return CLASS_OPEN;
    case ']': return CLASS_CLOSE;
    case '\0': return CLASS_END;
    case ':': return CLASS_COLON;
    default: return c >= '0' && c <= '9' ? CLASS_DIGIT : CLASS_OTHER;
    }
}

// One index as written: leading zeros, other digits and value.
struct condNumber {
    int zeros;
    int digits;
    long value;
};

static void addDigit(struct condNumber *n, char c)
{
    if (n->value == 0 && c == '0') {
        n->zeros++;
        return;
    }
    n->digits++;
    // Longer indexes are refused by their digit count; keep the value bounded.
    if (n->zeros + n->digits < NUMBER_DIGITS_MAX)
        n->value = n->value * 10 + (c - '0');
}

static int numberLength(const struct condNumber *n)
{
    return n->zeros + n->digits;
}

// A number of value 0 counts one of its zeros as its digit.
static void zeroValueRule(struct condNumber *n)
{
    if (n->value == 0 && n->zeros > 0) {
        n->zeros--;
        n->digits++;
    }
}

// Checks one finished item and adds its names to count; PE_NONE, or the
// error.
static int finishItem(struct condNumber *first, struct condNumber *second, int64_t *count)
{
    if (numberLength(first) >= NUMBER_DIGITS_MAX || numberLength(second) >= NUMBER_DIGITS_MAX)
        return PE_DIGITS;
    bool range = second->zeros != 0 || second->digits != 0 || second->value != 0;
    if (range) {
        if (numberLength(first) > numberLength(second))
            return PE_END_DIGITS;
        if (first->value > second->value)
            return PE_START_GT_END;
        *count += second->value - first->value + 1;
    } else {
        *count += 1;
    }
    zeroValueRule(first);
    zeroValueRule(second);
    if (range && first->zeros < second->zeros)
        return PE_ZEROS;
    *first = {0, 0, 0};
    *second = {0, 0, 0};
    return PE_NONE;
}

int64_t checkHostPattern_ext(const char *pattern, int *berr)
{
    if (pattern == NULL)
        pattern = "";
    int64_t count = 0;
    struct condNumber first = {0, 0, 0}, second = {0, 0, 0};
    bool pending = false;
    int state = ST_START;
    for (const char *p = pattern;; p++) {
        if (pending) {
            pending = false;
            int err = finishItem(&first, &second, &count);
            if (err != PE_NONE) {
                setPatternError(err, berr);
                return -1;
            }
        }
        int cls = getIndex(*p);
        int next = hsStatus[state][cls];
        if (next == ST_REJ) {
            setPatternError(cls == CLASS_END ? PE_INCORRECT : rejectErrors[state], berr);
            return -1;
        }
        if (next == ST_ACC)
            return count > 0 ? count : 1;
        if ((state == ST_FIRST_NUMBER || state == ST_SECOND_NUMBER) &&
            (cls == CLASS_COMMA || cls == CLASS_CLOSE))
            pending = true;
        if (cls == CLASS_DIGIT && next == ST_FIRST_NUMBER)
            addDigit(&first, *p);
        else if (cls == CLASS_DIGIT && next == ST_SECOND_NUMBER)
            addDigit(&second, *p);
        state = next;
    }
}

// Reads one index of a bracket list at *p.
static struct condNumber readIndex(const char **p)
{
    struct condNumber n = {0, 0, 0};
    for (; **p >= '0' && **p <= '9'; (*p)++)
        addDigit(&n, **p);
    return n;
}

// Appends the names of one bracket group to array (count entries); mode 0
// whole names, other modes the number part alone. On a memory failure the
// array is emptied and -1 returned.
static int expandGroup(const char *pattern, char ***array, int *count, int mode)
{
    const char *open = strchr(pattern, '['), *close = strchr(pattern, ']');
    if (open == NULL || close == NULL || close < open) {
        char **grown = (char **)realloc(*array, (size_t)(*count + 1) * sizeof(char *));
        char *copy = grown != NULL ? strdup(pattern) : NULL;
        if (grown != NULL)
            *array = grown;
        if (copy == NULL) {
            setNoMem();
            freeStringsCounted_(array, count);
            return -1;
        }
        (*array)[(*count)++] = copy;
        return 0;
    }
    int prefixLen = (int)(open - pattern);
    const char *suffix = close + 1;
    size_t suffixLen = strlen(suffix);
    for (const char *p = open + 1; p < close;) {
        struct condNumber lo = readIndex(&p), hi = lo;
        if (*p == '-' || *p == ':') {
            p++;
            hi = readIndex(&p);
        }
        if (*p == ',')
            p++;
        else if (p < close && (*p < '0' || *p > '9'))
            p++;                         // not a checked pattern: skip the stray character
        zeroValueRule(&lo);
        zeroValueRule(&hi);
        if (hi.value < lo.value)
            continue;
        int64_t names = (int64_t)hi.value - lo.value + 1;
        if ((int64_t)*count + names > INT32_MAX) {
            setNoMem();
            freeStringsCounted_(array, count);
            return -1;
        }
        char **grown = (char **)realloc(*array, (size_t)(*count + names) * sizeof(char *));
        if (grown == NULL) {
            setNoMem();
            freeStringsCounted_(array, count);
            return -1;
        }
        *array = grown;
        int padding = hi.zeros > 0 ? hi.zeros : 0;
        int width = lo.digits + lo.zeros - hi.zeros;
        if (width < 0)
            width = 0;
        for (long v = lo.value; v <= hi.value; v++) {
            char number[32];
            int numberLen = snprintf(number, sizeof(number), "%0*ld", width, v);
            size_t len = (mode == 0 ? (size_t)prefixLen + suffixLen : 0) + (size_t)padding + (size_t)numberLen;
            char *name = (char *)malloc(len + 1);
            if (name == NULL) {
                setNoMem();
                freeStringsCounted_(array, count);
                return -1;
            }
            char *w = name;
            if (mode == 0) {
                memcpy(w, pattern, (size_t)prefixLen);
                w += prefixLen;
            }
            memset(w, '0', (size_t)padding);
            w += padding;
            memcpy(w, number, (size_t)numberLen);
            w += numberLen;
            if (mode == 0) {
                memcpy(w, suffix, suffixLen);
                w += suffixLen;
            }
            *w = '\0';
            (*array)[(*count)++] = name;
        }
    }
    return 0;
}

char **expandCondensedHostName(const char *pattern, int *count, int mode)
{
    static char **finalHosts = NULL;
    static int curNumHosts = 0;
    if (pattern == NULL || count == NULL)
        return NULL;
    if (*count == 0) {
        finalHosts = NULL;
        curNumHosts = 0;
    }
    int rc = expandGroup(pattern, &finalHosts, &curNumHosts, mode);
    *count = curNumHosts;
    return rc == 0 ? finalHosts : NULL;
}

char **expandCondensedHostName_r(const char *pattern, int *count, char ***array)
{
    if (pattern == NULL || count == NULL || array == NULL)
        return NULL;
    return expandGroup(pattern, array, count, 0) == 0 ? *array : NULL;
}

// The heap text with text appended; NULL (the heap text untouched) when
// memory runs out.
static char *appendToHeap(char *heap, const char *text)
{
    size_t have = heap != NULL ? strlen(heap) : 0, add = strlen(text);
    char *grown = (char *)realloc(heap, have + add + 1);
    if (grown == NULL) {
        setNoMem();
        return NULL;
    }
    memcpy(grown + have, text, add + 1);
    return grown;
}

char *mycat(char *heap, const char *text, const char *label)
{
    (void)label;
    if (text == NULL)
        return heap;
    char *joined = appendToHeap(heap, text);
    return joined != NULL ? joined : heap;
}

static int countChar(const char *text, char c)
{
    int n = 0;
    for (; *text != '\0'; text++)
        n += *text == c;
    return n;
}

// Checks a pattern of one group, adds its names to the running total and
// applies the limit; false with the error set.
static bool checkAndCount(const char *pattern, int count, int limit, int *berr, int64_t *total)
{
    int64_t n = checkHostPattern_ext(pattern, berr);
    *total += n;
    if (n < 0)
        return false;
    if ((int64_t)count + *total > limit) {
        setPatternError(PE_LIMIT, berr);
        return false;
    }
    return true;
}

// The groups after the first: each name of the first group with the rest
// appended is parsed again.
static bool parseSeveralGroups(const char *pattern, int limit, int *berr, int64_t *total,
                               char ***array, int *entries, int mode, int *count)
{
    const char *close = strchr(pattern, ']');
    if (close == NULL)
        return checkAndCount(pattern, *count, limit, berr, total);
    size_t firstLen = (size_t)(close - pattern) + 1;
    char *firstPart = strndup(pattern, firstLen);
    if (firstPart == NULL) {
        setNoMem();
        if (berr != NULL)
            *berr = myerr;
        return false;
    }
    bool ok = checkAndCount(firstPart, *count, limit, berr, total);
    char **names = NULL;
    int n = 0;
    if (ok && expandGroup(firstPart, &names, &n, 0) < 0) {
        if (berr != NULL)
            *berr = myerr;
        ok = false;
    }
    free(firstPart);
    for (int i = 0; ok && i < n; i++) {
        char *joined = appendToHeap(names[i], close + 1);
        if (joined == NULL) {
            if (berr != NULL)
                *berr = myerr;
            ok = false;
            break;
        }
        names[i] = joined;
        int nested = 0;
        ok = condensed_parser(names[i], &nested, limit, berr, total, array, entries, mode) != NULL;
    }
    freeStringsCounted_(&names, &n);
    return ok;
}

static bool parseOneGroup(const char *pattern, int limit, int *berr, int64_t *total,
                          char ***array, int *entries, int mode, int count)
{
    if (!checkAndCount(pattern, count, limit, berr, total))
        return false;
    if (mode == 0) {
        if (expandGroup(pattern, array, entries, 0) < 0) {
            if (berr != NULL)
                *berr = myerr;
            return false;
        }
    } else {
        char **grown = (char **)realloc(*array, (size_t)(*entries + 1) * sizeof(char *));
        char *copy = grown != NULL ? strdup(pattern) : NULL;
        if (grown != NULL)
            *array = grown;
        if (copy == NULL) {
            setNoMem();
            if (berr != NULL)
                *berr = myerr;
            return false;
        }
        (*array)[(*entries)++] = copy;
    }
    if (logclass & (LC_EXEC | LC_TRACE)) {
        for (int i = 0; i < *entries; i++)
            zo_syslog(LOG_DEBUG, "%s:%d, host: %s.", "condensed_parser", PARSER_TRACE_LINE_HOST,
                      (*array)[i]);
    }
    return true;
}

char **condensed_parser(const char *pattern, int *count, int limit, int *berr,
                        int64_t *total, char ***array, int *entries, int mode)
{
    if (count == NULL || total == NULL || array == NULL || entries == NULL) {
        setPatternError(PE_INCORRECT, berr);
        return NULL;
    }
    if (pattern == NULL)
        pattern = "";
    if (logclass & (LC_EXEC | LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s:%d, condensed_str: %s.", "condensed_parser",
                  PARSER_TRACE_LINE_PATTERN, pattern);
    int brackets = countChar(pattern, '[') + countChar(pattern, ']');
    bool ok = brackets > 2
        ? parseSeveralGroups(pattern, limit, berr, total, array, entries, mode, count)
        : parseOneGroup(pattern, limit, berr, total, array, entries, mode, *count);
    if (!ok) {
        freeStringsCounted_(array, entries);
        *count = 0;
        return NULL;
    }
    *count = *entries;
    return *array;
}

// One accumulation of names across calls that share a count variable.
struct accumulation {
    char **list;
    int entries;
};

static char **accumulate(struct accumulation *acc, const char *pattern, int *count, int limit,
                         int *berr, int mode)
{
    if (count == NULL) {
        setPatternError(PE_INCORRECT, berr);
        return NULL;
    }
    if (*count == 0) {
        acc->list = NULL;
        acc->entries = 0;
    }
    int64_t total = 0;
    return condensed_parser(pattern, count, limit, berr, &total, &acc->list, &acc->entries, mode);
}

char **expandCondensedHosts_ext(const char *pattern, int *count, int limit, int *berr)
{
    static struct accumulation sum_hostList = {NULL, 0};
    return accumulate(&sum_hostList, pattern, count, limit, berr, 0);
}

char **convert_multi_to_single_range(const char *pattern, int *count, int limit, int *berr)
{
    static struct accumulation sum_hostList = {NULL, 0};
    return accumulate(&sum_hostList, pattern, count, limit, berr, 1);
}

int expandCondensedHosts_ext_r(const char *pattern, int *count, int limit, int *berr,
                               char ***array)
{
    if (count == NULL || array == NULL) {
        setPatternError(PE_INCORRECT, berr);
        return -1;
    }
    int64_t n = checkHostPattern_ext(pattern, berr);
    if (n < 0)
        return -1;
    if ((int64_t)*count + n > limit) {
        // The caller's names go with the count, so nothing is left behind.
        freeStringsCounted_(array, count);
        setPatternError(PE_LIMIT, berr);
        return -1;
    }
    if (expandCondensedHostName_r(pattern, count, array) == NULL || *count == 0) {
        if (berr != NULL)
            *berr = myerr;
        return -1;
    }
    return 0;
}
