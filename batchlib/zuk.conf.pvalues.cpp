// Value parsers shared by parameter keywords and queue keywords: time
// values with a millisecond unit, plan settings, the relaxed dispatch order,
// run-time limits with a host spec, the over-run-limit kill settings, and
// the setup error-code lists (codes, ranges and ~exclusions merged into a
// normal form).
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "lib.misc.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

#define INT_UNSET 2147483647
#define PARAM_INT_MAX 2147483646
#define PLAN_DELAY_MAX 525600
#define MINUTES_MAX 35791394
#define SCRATCH_MAX 511
#define KILL_INTERVAL_MIN 30
#define KILL_WAIT_DEFAULT 10
#define RELAX_DURATION_WORD 20  // strlen("ALLOC_REUSE_DURATION")
#define RELAX_SHARE_WORD 5      // strlen("SHARE")

namespace {

// A whole integer text within [low, high], else false.
bool intInRange(const std::string &text, long long low, long long high, int *out)
{
    if (text.empty() || !isint_(text.c_str()))
        return false;
    long long v = strtoll(text.c_str(), NULL, 10);
    if (v < low || v > high)
        return false;
    *out = (int)v;
    return true;
}

}  // namespace

int getTimeConfigUnit(char *text)
{
    if (text == NULL)
        return -1;
    char *ms = strstr(text, "ms");
    if (ms == NULL)
        return 2;
    while (ms > text + 1 && isspace((unsigned char)ms[-1]))
        ms--;
    *ms = '\0';
    return 1;
}

int validatePlanSettings(const char *value, int *delay, int *maxJobs, int *rschedTime)
{
    *delay = -1;
    *maxJobs = -1;
    *rschedTime = INT_UNSET;
    if (value == NULL)
        return -1;
    if (strcasecmp(value, "n") == 0 || strcasecmp(value, "no") == 0)
        return 0;
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0)
        return 1;
    std::string text = std::string(value).substr(0, SCRATCH_MAX);
    size_t p = 0;
    while (true) {
        p = text.find_first_not_of(' ', p);
        if (p == std::string::npos)
            return 1;
        size_t open = text.find('[', p);
        if (open == std::string::npos)
            return -1;
        std::string name = confTrimmed(text.substr(p, open - p));
        if (name.empty() || open + 1 >= text.size())
            return -1;
        size_t close = text.find(']', open + 1);
        std::string number = confTrimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        int n = 0;
        if (strcasecmp(name.c_str(), "delay") == 0 && intInRange(number, 0, PLAN_DELAY_MAX, &n))
            *delay = n;
        else if (strcasecmp(name.c_str(), "max_jobs") == 0 && intInRange(number, 1, INT_UNSET, &n))
            *maxJobs = n;
        else if (strcasecmp(name.c_str(), "rsched_time") == 0 && intInRange(number, 0, INT_UNSET, &n))
            *rschedTime = n;
        else
            return -1;
        if (close == std::string::npos)
            return 1;
        p = close + 1;
    }
}

int checkRelaxJobDispatchOrderStr(const char *value, char *durationText, char *shareText)
{
    if (value == NULL || durationText == NULL || shareText == NULL)
        return -1;
    if (toupper((unsigned char)value[0]) == 'Y' || toupper((unsigned char)value[0]) == 'N')
        return 0;
    const char *p = value;
    while (true) {
        while (isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            return 0;
        char *target;
        if (strncasecmp(p, "ALLOC_REUSE_DURATION", RELAX_DURATION_WORD) == 0) {
            target = durationText;
            p += RELAX_DURATION_WORD;
        } else if (strncasecmp(p, "SHARE", RELAX_SHARE_WORD) == 0) {
            target = shareText;
            p += RELAX_SHARE_WORD;
        } else {
            return -1;
        }
        while (isspace((unsigned char)*p))
            p++;
        if (*p != '[')
            return -1;
        const char *close = strchr(p + 1, ']');
        if (close == NULL || close - (p + 1) >= SCRATCH_MAX)
            return -1;
        memcpy(target, p + 1, (size_t)(close - (p + 1)));
        target[close - (p + 1)] = '\0';
        p = close + 1;
    }
}

int checkRelaxJobDispatchOrderShareStr(const char *text)
{
    if (text == NULL || *text == '\0')
        return -1;
    std::string copy = text;
    char *cursor = &copy[0];
    int words = 0;
    for (char *w; (w = getNextWord_(&cursor)) != NULL; words++)
        if (strcasecmp(w, "user") != 0 && strcasecmp(w, "project") != 0 && strcasecmp(w, "group") != 0)
            return -1;
    return words > 0 ? 0 : -1;
}

void processRelaxJobDispatchOrder(const char *value, struct parameterInfo *param, const char *caller,
                                  const char *fname, int lineNum)
{
    if (value == NULL || *value == '\0' || param == NULL)
        return;
    const char *key = "RELAX_JOB_DISPATCH_ORDER";
    param->RELAX_JOB_DISPATCH_ORDER_SHARE = 0;
    char duration[SCRATCH_MAX + 1] = "";
    char share[SCRATCH_MAX + 1] = "";
    bool malformed = checkRelaxJobDispatchOrderStr(value, duration, share) < 0;
    auto off = [&] {
        param->RELAX_JOB_DISPATCH_ORDER = 0;
        param->MIN_ALLOC_REUSE_TIME = -1;
        param->MAX_ALLOC_REUSE_TIME = -1;
    };
    if (getBatchEstimatorMode()) {
        off();
        return;
    }
    if (strcasecmp(value, "N") == 0 || strcasecmp(value, "Y") == 0) {
        param->RELAX_JOB_DISPATCH_ORDER = strcasecmp(value, "N") == 0 ? 1 : 2;
        param->MIN_ALLOC_REUSE_TIME = -1;
        param->MAX_ALLOC_REUSE_TIME = -1;
        return;
    }
    if (malformed || (duration[0] == '\0' && share[0] == '\0')) {
        zo_syslog(LOG_ERR, "%s: File %s in section Parameter ending at line %d: %s value <%s> is not valid; ignored",
                  caller, fname, lineNum, key, value);
        zukerrno = ZUKE_CONF_WARNING;
        off();
        return;
    }
    if (duration[0] != '\0') {
        char *cursor = duration;
        char *w = getNextWord_(&cursor);
        int first = 0, second = 0;
        bool ok = w != NULL && intInRange(w, 0, PARAM_INT_MAX, &first);
        bool two = false;
        if (ok && (w = getNextWord_(&cursor)) != NULL) {
            two = true;
            ok = intInRange(w, 1, PARAM_INT_MAX, &second) && getNextWord_(&cursor) == NULL;
        }
        if (!ok) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameter ending at line %d: Value <%s> of %s does not consist of 1 or 2 "
                      "positive integers between 0 and %d; ignored",
                      caller, fname, lineNum, value, key, PARAM_INT_MAX);
            zukerrno = ZUKE_CONF_WARNING;
            off();
        } else if (two && first > second) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameter ending at line %d: Value <%s> of %s minimum is greater than "
                      "maximum; ignored",
                      caller, fname, lineNum, value, key);
            zukerrno = ZUKE_CONF_WARNING;
            off();
        } else {
            param->RELAX_JOB_DISPATCH_ORDER = 3;
            param->MIN_ALLOC_REUSE_TIME = two ? first : -1;
            param->MAX_ALLOC_REUSE_TIME = two ? second : first;
        }
    }
    if (share[0] == '\0')
        return;
    if (checkRelaxJobDispatchOrderShareStr(share) < 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameter ending at line %d: SHARE[%s] of %s is not valid. Valid values are "
                  "user, project, and group, with multiple values separated by a space; Ignoring...",
                  caller, fname, lineNum, share, key);
        zukerrno = ZUKE_CONF_WARNING;
        off();
        return;
    }
    if (duration[0] == '\0') {
        param->RELAX_JOB_DISPATCH_ORDER = 2;
        param->MIN_ALLOC_REUSE_TIME = -1;
    }
    char *cursor = share;
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        if (strcasecmp(w, "user") == 0)
            param->RELAX_JOB_DISPATCH_ORDER_SHARE |= 1;
        else if (strcasecmp(w, "project") == 0)
            param->RELAX_JOB_DISPATCH_ORDER_SHARE |= 2;
        else
            param->RELAX_JOB_DISPATCH_ORDER_SHARE |= 4;
    }
}

int parseTimeLimit(const char *value, const char *key, const char *caller, const char *fname, int lineNum,
                   int *limit, char **hostSpec)
{
    if (value == NULL || key == NULL || caller == NULL || fname == NULL || limit == NULL || hostSpec == NULL)
        return -1;
    *limit = -1;
    std::string copy = value;
    size_t slash = copy.find('/');
    std::string time = copy.substr(0, slash);
    if (slash != std::string::npos) {
        std::string rest = copy.substr(slash + 1);
        char *cursor = &rest[0];
        char *w = getNextWord_(&cursor);
        std::string spec = w != NULL ? w : "";
        if (*hostSpec != NULL && strcmp(*hostSpec, spec.c_str()) != 0) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: You specified <%s> for the keyword %s, "
                      "hostspec %s conflicts with the previous hostspec %s. Ignoring this hostspec.",
                      caller, fname, lineNum, value, key, spec.c_str(), *hostSpec);
            return -1;
        }
        std::string extra = confTrimmed(cursor != NULL ? cursor : "");
        if (!extra.empty()) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: You specified <%s> for the keyword %s, "
                      "has extra parameters: %s. Ignoring this parameter.",
                      caller, fname, lineNum, value, key, extra.c_str());
            return -1;
        }
        char *keep = putstr_(spec.c_str());
        if (keep == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "zuk.conf:parseTimeLimit", "putstr_");
            return -1;
        }
        free(*hostSpec);
        *hostSpec = keep;
    }
    size_t colon = time.find(':');
    int first = 0, second = 0;
    bool ok = intInRange(time.substr(0, colon), 0, MINUTES_MAX, &first);
    if (ok && colon != std::string::npos)
        ok = intInRange(time.substr(colon + 1), 0, MINUTES_MAX, &second);
    if (!ok) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending at line %d: You specified <%s> for the keyword %s, must be "
                  "a positive integer between 0 and %d. Ignoring this parameter.",
                  caller, fname, lineNum, value, key, MINUTES_MAX);
        *limit = -1;
        return -1;
    }
    // Minutes and seconds add in 64 bits; a total past the 32-bit field is
    // refused like a number out of range.
    long long seconds = colon == std::string::npos ? (long long)first * 60
                                                   : ((long long)first * 60 + second) * 60;
    if (seconds > INT_UNSET) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending at line %d: You specified <%s> for the keyword %s, must be "
                  "a positive integer between 0 and %d. Ignoring this parameter.",
                  caller, fname, lineNum, value, key, MINUTES_MAX);
        return -1;
    }
    *limit = (int)seconds;
    return 0;
}

int parseKillJobsOverRunlimit(const char *value, struct parameterInfo *param, const char *fname, int lineNum)
{
    static const char fn[] = "parseKillJobsOverRunlimit";
    if (value == NULL || param == NULL) {
        zo_syslog(LOG_ERR, "%s: Input parameter is NULL. ", fn);
        return -1;
    }
    std::string copy = value;
    size_t colon = copy.find(':');
    int interval = 0;
    if (!intInRange(confTrimmed(copy.substr(0, colon)), KILL_INTERVAL_MIN, PARAM_INT_MAX, &interval)) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending at line %d: The interval set in KILL_JOBS_OVER_RUNLIMIT "
                  "must be a positive integer greater than or equal to %d; Ignored.",
                  fn, fname, lineNum, KILL_INTERVAL_MIN);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    int wait = KILL_WAIT_DEFAULT;
    if (colon != std::string::npos && !intInRange(confTrimmed(copy.substr(colon + 1)), 1, PARAM_INT_MAX, &wait)) {
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Parameters ending at line %d: The wait time set in KILL_JOBS_OVER_RUNLIMIT "
                  "must be a positive integer. Set to the default value (%d).",
                  fn, fname, lineNum, KILL_WAIT_DEFAULT);
        zukerrno = ZUKE_CONF_WARNING;
        wait = KILL_WAIT_DEFAULT;
    }
    param->KILL_JOBS_OVER_RUNLIMIT_INTERVAL = interval;
    param->KILL_JOBS_OVER_RUNLIMIT_WAITTIME = wait;
    return 0;
}

// ---- Setup error-code lists -------------------------------------------------

namespace {

const char checkFn[] = "checkRequeueSetupRuvApiError";
const int CODE_TABLE_SLOTS = 5;

// One code or range of a list; a single code is a range with equal ends.
struct codeRange {
    int low, high;
};

codeRange *rangeOf(const hEnt *e)
{
    return (codeRange *)e->data;
}

// The included and the excluded items of a list, keyed by the word as
// written; each entry's range belongs to its table.
struct codeTables {
    hTab included, excluded;
    codeTables()
    {
        h_initTab_(&included, CODE_TABLE_SLOTS);
        h_initTab_(&excluded, CODE_TABLE_SLOTS);
    }
    ~codeTables()
    {
        h_freeTab_(&included, HTAB_FREE_DATA);
        h_freeTab_(&excluded, HTAB_FREE_DATA);
    }
    codeTables(const codeTables &) = delete;
    codeTables &operator=(const codeTables &) = delete;
};

enum listRead { LIST_READ, LIST_BAD_WORD, LIST_NO_MEMORY };

// Splits a list into its included and excluded items, a repeated word
// entered once; at a bad word, why in *error.
listRead readCodeList(const char *list, codeTables &tabs, std::string *error)
{
    std::string copy = list;
    char *cursor = &copy[0];
    char word[SCRATCH_MAX + 1];
    while (getNextWord_r(&cursor, word, sizeof(word)) != NULL) {
        int excl = 0, low = 0, high = 0;
        const char *reason = NULL;
        if (parseRequeueSetupRuvApiError(word, &excl, &low, &high, &reason) < 0) {
            if (error != NULL)
                *error = reason != NULL ? "Error parsing <" + std::string(word) + "> " + reason + ";"
                                        : "Error parsing <" + std::string(word) + ">;";
            return LIST_BAD_WORD;
        }
        hTab *tab = excl ? &tabs.excluded : &tabs.included;
        int isNew = 0;
        hEnt *e = h_addEnt_(tab, word, &isNew);
        if (e == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", checkFn, "h_addEnt_");
            return LIST_NO_MEMORY;
        }
        if (!isNew) {
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG, "%s: word=<%s> is a duplicate", checkFn, word);
            continue;
        }
        codeRange *r = (codeRange *)calloc(1, sizeof(codeRange));
        if (r == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", checkFn, "calloc");
            h_delEnt_(tab, e);
            return LIST_NO_MEMORY;
        }
        r->low = low;
        r->high = high;
        e->data = r;
        if (logclass & LC_TRACE) {
            const char *what = excl ? "exclude" : "requeue on";
            if (low == high)
                zo_syslog(LOG_DEBUG, "%s: word=<%s> %s %d", checkFn, word, what, low);
            else
                zo_syslog(LOG_DEBUG, "%s: word=<%s> %s %d-%d", checkFn, word, what, low, high);
        }
    }
    return LIST_READ;
}

void appendRanges(std::string &form, hTab *tab, const char *mark)
{
    hTabIter iter;
    char item[48];
    for (hEnt *e = h_firstEnt_(tab, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        const codeRange *r = rangeOf(e);
        if (r->low == r->high)
            snprintf(item, sizeof(item), "%s%d ", mark, r->low);
        else
            snprintf(item, sizeof(item), "%s%d-%d ", mark, r->low, r->high);
        form += item;
    }
}

}  // namespace

void *myDupData(void *data)
{
    if (data == NULL)
        return NULL;
    codeRange *copy = (codeRange *)calloc(1, sizeof(codeRange));
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "myDupData", "calloc");
        return NULL;
    }
    *copy = *(const codeRange *)data;
    return copy;
}

void mergeEntriesInTbl(hTab *tab)
{
    if (tab == NULL || tab->slots == NULL || HTAB_NUM_ELEMENTS(tab) < 2)
        return;
    hTabIter outer;
    // The iterator has stepped past A before A can be removed.
    for (hEnt *a = h_firstEnt_(tab, &outer); a != NULL; a = h_nextEnt_(&outer)) {
        if (a->data == NULL) {
            h_delEnt_(tab, a);
            continue;
        }
        const codeRange A = *rangeOf(a);
        hTabIter inner;
        for (hEnt *b = h_firstEnt_(tab, &inner); b != NULL; b = h_nextEnt_(&inner)) {
            if (b == a || b->data == NULL)
                continue;
            codeRange &B = *rangeOf(b);
            bool merged = true;
            if (A.low >= B.low && A.high <= B.high)
                ;
            else if (A.low < B.low && A.high >= B.low && A.high <= B.high)
                B.low = A.low;
            else if (A.low >= B.low && A.low <= B.high && A.high > B.high)
                B.high = A.high;
            else if ((long long)A.high + 1 == B.low)
                B.low = A.low;
            else
                merged = false;
            if (merged) {
                h_delEnt_(tab, a);
                break;
            }
        }
    }
}

int parseRequeueSetupRuvApiError(const char *word, int *exclude, int *low, int *high, const char **reason)
{
    static char because[128];
    if (word == NULL || *word == '\0' || exclude == NULL || low == NULL || high == NULL)
        return -1;
    const char *p = word;
    *exclude = *p == '~' ? 1 : 0;
    if (*p == '~')
        p++;
    auto fail = [&](const char *text) {
        snprintf(because, sizeof(because), "%s", text);
        if (reason != NULL)
            *reason = because;
        return -1;
    };
    if (!isdigit((unsigned char)*p))
        return fail(*exclude ? "expecting a digit" : "expecting a digit or tilde (~)");
    std::string text = p;
    size_t dash = text.find('-');
    int n = 0;
    char formatted[sizeof(because)];
    if (!intInRange(text.substr(0, dash), 0, INT_UNSET, &n)) {
        snprintf(formatted, sizeof(formatted), "expecting an integer (<= %d)", INT_UNSET);
        return fail(formatted);
    }
    *low = *high = n;
    if (n < 1)
        return fail("expecting an integer greater than zero");
    if (dash == std::string::npos)
        return 0;
    if (!intInRange(text.substr(dash + 1), 0, INT_UNSET, &n)) {
        snprintf(formatted, sizeof(formatted), "expecting an integer (<= %d) to end a range", INT_UNSET);
        return fail(formatted);
    }
    *high = n;
    if (*low >= *high)
        return fail("expecting the start of a range to be smaller than the end");
    return 0;
}

int checkRequeueSetupRuvApiError(const char *list, char **text)
{
    if (text != NULL)
        *text = NULL;
    if (list == NULL)
        return -1;
    codeTables tabs;
    std::string error;
    switch (readCodeList(list, tabs, &error)) {
    case LIST_BAD_WORD:
        if (text != NULL)
            *text = strdup(error.c_str());
        return -1;
    case LIST_NO_MEMORY:
        return -1;
    case LIST_READ:
        break;
    }
    mergeEntriesInTbl(&tabs.excluded);
    mergeEntriesInTbl(&tabs.included);
    hTab *effective = NULL;
    h_dupTab_(&effective, &tabs.included, myDupData);
    if (effective == NULL || HTAB_NUM_ELEMENTS(effective) != HTAB_NUM_ELEMENTS(&tabs.included)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", checkFn, "h_dupTab_");
        if (effective != NULL) {
            h_freeTab_(effective, HTAB_FREE_DATA);
            free(effective);
        }
        return -1;
    }
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(effective, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        const codeRange *r = rangeOf(e);
        hTabIter xi;
        for (hEnt *x = h_firstEnt_(&tabs.excluded, &xi); x != NULL; x = h_nextEnt_(&xi)) {
            if (r->low >= rangeOf(x)->low && r->high <= rangeOf(x)->high) {
                if (logclass & LC_TRACE)
                    zo_syslog(LOG_DEBUG, "%s: requeue <%s> masked by excluded <%s>", checkFn, e->key, x->key);
                h_delEnt_(effective, e);
                break;
            }
        }
    }
    bool none = HTAB_NUM_ELEMENTS(effective) == 0;
    h_freeTab_(effective, HTAB_FREE_DATA);
    free(effective);
    if (none) {
        if (text != NULL)
            *text = strdup("There are no effective requeue values configured;");
        return 1;
    }
    if (text == NULL)
        return 0;
    std::string form;
    appendRanges(form, &tabs.included, "");
    appendRanges(form, &tabs.excluded, "~");
    if (form.size() <= SCRATCH_MAX)
        *text = strdup(form.c_str());
    return 0;
}

int isRequeueSetupRuvApiError(const char *list, int code)
{
    if (list == NULL || *list == '\0')
        return 0;
    codeTables tabs;
    if (readCodeList(list, tabs, NULL) != LIST_READ)
        return 0;
    hTabIter iter;
    for (hEnt *x = h_firstEnt_(&tabs.excluded, &iter); x != NULL; x = h_nextEnt_(&iter))
        if (code >= rangeOf(x)->low && code <= rangeOf(x)->high)
            return 0;
    for (hEnt *r = h_firstEnt_(&tabs.included, &iter); r != NULL; r = h_nextEnt_(&iter))
        if (code >= rangeOf(r)->low && code <= rangeOf(r)->high)
            return 1;
    return 0;
}
