// Requeue exit-value lists of queues, application profiles, the parameters
// section and single submissions: the check that reports each bad word in
// the words of its setting and keeps the good ones, and the parse into the
// exit-value records of the wire submission request. One call at a time.
#include "zuk.h"
#include "zuk.conf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.misc.h"

#define EXIT_VALUE_COUNT 256
#define REQUEUE_FIRST_CAPACITY 16
#define NOT_A_NUMBER 2147483647

const char *const rq_errmsg_fmt[14] = {
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> is not an integer "
    "between 0-255; ignoring",
    "%s: REQUEUE_EXIT_VALUES <%s> of application profile <%s> in <%s> is not an integer between 0-255; ignoring",
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> is repeated; ignoring",
    "%s: REQUEUE_EXIT_VALUES <%s> of application profile <%s> in <%s> is repeated; ignoring",
    "%s: File %s in section Queue ending at line %d: No valid requeue exit values <%s> for queue <%s>; ignoring",
    "%s: No valid requeue exit values <%s> for application profile <%s> in <%s>; ignoring",
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> with \"all\"; ignoring",
    "%s: REQUEUE_EXIT_VALUES <%s> for application profile <%s> in <%s> with \"all\"; ignoring",
    "%s: File %s in section Queue ending at line %d: requeue exit value <%s> for queue <%s> without \"all\"; "
    "ignoring",
    "%s: REQUEUE_EXIT_VALUES <%s> for application profile <%s> in <%s> without \"all\"; ignoring",
    "%s: File %s in the Parameters section ending at line %d: An exit value <%s> in "
    "PREEXEC_EXCLUDE_EXIT_VALUES/PREEXEC_EXCLUDE_HOST_EXIT_VALUES is specified more than once; ignoring redundant "
    "values",
    "%s: File %s in the Parameters section ending at line %d: Requeue exit value <%s> must be an integer between "
    "1-98 or 100-255; ignoring",
    "%s: File %s in the Parameters section ending at line %d: The value \"all\" overrides the specific exit value "
    "<%s>; ignoring the specific value",
    "%s: File %s in the Parameters section ending at line %d: The value <%s> can only be specified when using the "
    "keyword \"all\"; ignoring the value",
};

// The faults of a check (FAULT_RANGE: 0 or 99 in the parameters setting,
// or an EXCLUDE word where it is refused), each with its report in the four settings: a row
// of rq_errmsg_fmt for the queue, profile and parameters settings (-1: no
// report) and the batch error of the submission setting.
enum requeueFault { FAULT_NOT_INT, FAULT_REPEATED, FAULT_NO_VALUES, FAULT_WITH_ALL, FAULT_WITHOUT_ALL, FAULT_RANGE };
static const struct {
    int queueRow, appRow, paramsRow, batchError;
} faultReports[] = {
    {0, 1, 11, ZUKE_REQUEUE_NOT_INT},    {2, 3, 10, ZUKE_REQUEUE_REPEATED},
    {4, 5, -1, ZUKE_REQUEUE_NO_VALUES},  {6, 7, 12, ZUKE_REQUEUE_WITH_ALL},
    {8, 9, 13, ZUKE_REQUEUE_WITHOUT_ALL}, {0, 1, 11, ZUKE_REQUEUE_EXCLUDE},
};

static const char CHECK_LABEL[] = "requeueEValuesCheck";

// Where "all" stands: nowhere, outside or inside the EXCLUDE group.
enum allContext { ALL_NOWHERE = -1, ALL_OUTSIDE = 0, ALL_INSIDE = 1 };

struct requeueCheck {
    const char *list, *file, *name;
    int line, setting;
    int refused;
};

// Reports one refused word. Only the submission setting stops: it names
// the word on standard error and gives -1 with the batch error set.
static int refuseWord(requeueCheck &c, requeueFault fault, const char *word)
{
    const auto &r = faultReports[fault];
    const char *file = c.file != NULL ? c.file : "", *name = c.name != NULL ? c.name : "";
    switch (c.setting) {
    case REQUEUE_SETTING_SUBMIT:
        fprintf(stderr, "%s: ", word);
        zukerrno = r.batchError;
        return -1;
    case REQUEUE_SETTING_QUEUE:
        zo_syslog(LOG_ERR, rq_errmsg_fmt[r.queueRow], CHECK_LABEL, file, c.line, word, name);
        break;
    case REQUEUE_SETTING_APP:
        zo_syslog(LOG_ERR, rq_errmsg_fmt[r.appRow], CHECK_LABEL, word, name, file);
        break;
    default:
        if (r.paramsRow >= 0)
            zo_syslog(LOG_ERR, rq_errmsg_fmt[r.paramsRow], CHECK_LABEL, file, c.line, word);
        break;
    }
    c.refused = 1;
    return 0;
}

// An exit code 0 to 255, or -1.
static int exitCode(const char *word)
{
    if (!isint_(word))
        return -1;
    int v = my_atoi(word, EXIT_VALUE_COUNT, -1);
    return v == NOT_A_NUMBER ? -1 : v;
}

static int isExcludeOpen(const char *word)
{
    return strncasecmp(word, "EXCLUDE(", 8) == 0;
}

// First pass: where "all" stands. A repeated "all" is reported here.
static int findAll(requeueCheck &c, int *where)
{
    char *cursor = const_cast<char *>(c.list);
    int groupOpen = 0, count = 0;
    *where = ALL_NOWHERE;
    for (char *word; (word = a_getNextWord_(&cursor)) != NULL;) {
        if (strncmp(word, "all", 3) == 0) {
            if (word[3] != '\0')
                break;
            if (++count > 1)
                return refuseWord(c, FAULT_REPEATED, word);
            *where = groupOpen ? ALL_INSIDE : ALL_OUTSIDE;
        } else if (isExcludeOpen(word)) {
            groupOpen = 1;
        } else if (word[0] == ')') {
            groupOpen = 0;
        }
    }
    return 0;
}

static void appendPrefixed(char *list, size_t *len, const char *prefix, const char *word)
{
    size_t p = strlen(prefix), w = strlen(word);
    memcpy(list + *len, prefix, p);
    memcpy(list + *len + p, word, w);
    *len += p + w;
    list[(*len)++] = ' ';
}

// Second pass: each word checked and, when it passes, appended to the
// normalised list. 0 to go on, -1 to stop at once.
static int checkWords(requeueCheck &c, int allWhere, char *list, size_t *len, int *kept, int *sawAll)
{
    static const char *const excludeWord = "EXCLUDE";
    char plain[EXIT_VALUE_COUNT] = {0}, excepted[EXIT_VALUE_COUNT] = {0};
    const int params = c.setting == REQUEUE_SETTING_PARAMS;
    int groupOpen = 0;
    char *cursor = const_cast<char *>(c.list);
    for (char *word; (word = a_getNextWord_(&cursor)) != NULL;) {
        const int context = groupOpen ? ALL_INSIDE : ALL_OUTSIDE;
        int v = exitCode(word);
        requeueFault fault;
        if (v >= 0) {
            if (params && (v == 0 || v == 99))
                fault = FAULT_RANGE;
            else if (allWhere == context)
                fault = FAULT_WITH_ALL;
            else if (v > 0 && plain[v])
                fault = FAULT_REPEATED;
            else {
                appendPrefixed(list, len, "", word);
                plain[v] = 1;
                (*kept)++;
                continue;
            }
        } else if (strcmp(word, "all") == 0) {
            if (!*sawAll)
                appendPrefixed(list, len, "", word);
            *sawAll = 1;
            continue;
        } else if (word[0] == '~') {
            const char *rest = word + 1;
            int n = exitCode(rest);
            if (n < 0)
                fault = FAULT_NOT_INT;
            else if (params && (n == 0 || n == 99))
                fault = FAULT_RANGE;
            else if (allWhere != context)
                fault = FAULT_WITHOUT_ALL;
            else if (n > 0 && excepted[n])
                fault = FAULT_REPEATED;
            else {
                appendPrefixed(list, len, "~", rest);
                excepted[n] = 1;
                (*kept)++;
                continue;
            }
        } else if (strncasecmp(word, excludeWord, 7) == 0) {
            if (c.setting == REQUEUE_SETTING_SUBMIT && word[7] != '(')
                fault = FAULT_RANGE;
            else if (params)
                fault = FAULT_RANGE;
            else {
                appendPrefixed(list, len, "", word);
                groupOpen = 1;
                continue;
            }
        } else if (word[0] == ')' && groupOpen) {
            appendPrefixed(list, len, "", word);
            groupOpen = 0;
            continue;
        } else {
            fault = FAULT_NOT_INT;
        }
        if (refuseWord(c, fault, word) < 0)
            return -1;
    }
    return 0;
}

int requeueEValuesCheck(char **out, const char *list, const char *file, const char *name, int line, int setting)
{
    requeueCheck c = {list != NULL ? list : "", file, name, line, setting, 0};
    int allWhere = ALL_NOWHERE;
    if (findAll(c, &allWhere) < 0)
        return -1;
    // Every word is appended at most once with one blank, and a word the
    // splitter cuts at a parenthesis adds one blank more: twice the text.
    size_t size = 2 * strlen(c.list) + 2;
    char *normal = (char *)malloc(size);
    if (normal == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", CHECK_LABEL, "malloc", (int)size);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    size_t len = 0;
    int kept = 0, sawAll = 0;
    if (checkWords(c, allWhere, normal, &len, &kept, &sawAll) < 0) {
        free(normal);
        return -1;
    }
    if (kept == 0 && !sawAll) {
        free(normal);
        if (setting == REQUEUE_SETTING_SUBMIT) {
            fprintf(stderr, "%s: ", c.list);
            zukerrno = ZUKE_REQUEUE_NO_VALUES;
            return -1;
        }
        if (setting != REQUEUE_SETTING_PARAMS) {
            const auto &r = faultReports[FAULT_NO_VALUES];
            const char *f = file != NULL ? file : "", *n = name != NULL ? name : "";
            if (setting == REQUEUE_SETTING_QUEUE)
                zo_syslog(LOG_ERR, rq_errmsg_fmt[r.queueRow], CHECK_LABEL, f, line, c.list, n);
            else
                zo_syslog(LOG_ERR, rq_errmsg_fmt[r.appRow], CHECK_LABEL, c.list, n, f);
        }
        zukerrno = ZUKE_WORDS_DROPPED;
        return -1;
    }
    if (len > 0)
        len--;
    normal[len] = '\0';
    if (out != NULL) {
        char *copy = (char *)malloc(len + 1);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", CHECK_LABEL, "malloc", (int)(len + 1));
            free(normal);
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        memcpy(copy, normal, len + 1);
        *out = copy;
    }
    free(normal);
    if (c.refused) {
        zukerrno = ZUKE_WORDS_DROPPED;
        return -1;
    }
    return 0;
}

// Capacity of the record array of the parse under way.
static int numAlloc = REQUEUE_FIRST_CAPACITY;

// fill_struct's work: 0, -1 for a value already present, -2 when the
// array cannot grow.
static int addRecord(requeueEStruct **records, int index, int value, int type)
{
    requeueEStruct *r = *records;
    for (int i = 0; i < index; i++)
        if (r[i].exitValue == value)
            return -1;
    if (index >= numAlloc - 1) {
        numAlloc *= 2;
        requeueEStruct *grown = (requeueEStruct *)realloc(r, (size_t)numAlloc * sizeof(*r));
        if (grown == NULL) {
            numAlloc /= 2;
            zukerrno = ZUKE_NO_MEM;
            return -2;
        }
        *records = r = grown;
    }
    r[index] = {type, value, 1};
    r[index + 1] = {REQUEUE_END_TYPE, 0, 0};
    return 0;
}

int fill_struct(requeueEStruct **records, int index, int value, int type)
{
    return addRecord(records, index, value, type) < 0 ? -1 : 0;
}

int requeueEStructParse(requeueEStruct **out, const char *list, int *errMark, int setting)
{
    const int submit = setting == REQUEUE_SETTING_SUBMIT;
    numAlloc = REQUEUE_FIRST_CAPACITY;
    requeueEStruct *records = (requeueEStruct *)calloc((size_t)numAlloc, sizeof(*records));
    if (records == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    records[0].excludeFlag = REQUEUE_END_TYPE;
    int count = 0, exclude = 0;
    char *cursor = const_cast<char *>(list != NULL ? list : "");
    for (char *word; (word = a_getNextWord_(&cursor)) != NULL;) {
        int value;
        if (isint_(word) || word[0] == '~') {
            int v = exitCode(word[0] == '~' ? word + 1 : word);
            if (v < 0) {
                if (submit) {
                    free(records);
                    zukerrno = ZUKE_REQUEUE_NOT_INT;
                    return -1;
                }
                if (errMark != NULL)
                    *errMark = 1;
                continue;
            }
            value = word[0] != '~' ? v : v == 0 ? REQUEUE_VALUE_NOT_ZERO : -v;
        } else if (strncmp(word, "all", 3) == 0) {
            value = REQUEUE_VALUE_ALL;
        } else {
            if (isExcludeOpen(word))
                exclude = 1;
            else if (word[0] == ')')
                exclude = 0;
            continue;
        }
        int type = setting == REQUEUE_SETTING_PARAMS ? 1 : exclude;
        int added = addRecord(&records, count, value, type);
        if (added < 0) {
            // Running out of memory fails every setting.
            if (submit || added == -2) {
                free(records);
                if (added == -1)
                    zukerrno = ZUKE_REQUEUE_REPEATED;
                return -1;
            }
            if (errMark != NULL)
                *errMark = 1;
            continue;
        }
        count++;
    }
    requeueEStruct *cut = (requeueEStruct *)realloc(records, (size_t)(count + 1) * sizeof(*records));
    if (cut == NULL) {
        free(records);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    *out = cut;
    return count + 1;
}
