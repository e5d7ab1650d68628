// What the value grammar cannot judge in a live-reconfiguration request:
// number ranges of limits, host attribute lengths, load thresholds, queue
// job limits, host-group members, share lists and guarantee-pool
// distributions; plus the fair-share bracket check and trim that the queue
// reader uses. Each fault is one message in the request's buffer.
#include "zuk.h"

#include "lib.words.h"
#include "zuk.conf.h"
#include "zuk.livevalue.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Rows of the key lists named by the checks.
enum { UL_MAX_JOBS = 1, UL_JLP = 2, UL_ROW5 = 5 };
enum { H_MXJ = 1, H_JLU = 2, H_EXIT_RATE = 3, H_IO = 4, H_MEM = 7, H_SWP = 12, H_TMP = 13, H_UT = 14,
       H_MODEL = 16, H_TYPE = 17 };
enum { HG_GROUP_MEMBER = 1 };
enum { Q_UJOB = 1, Q_PJOB = 2, Q_QJOB = 3, Q_HJOB = 4, Q_FAIRSHARE = 5 };
enum { L_NAME = 0, L_SLOTS = 15, L_SLOTS_PER_PROC = 16, L_MEM = 17, L_MEM_PERC = 18, L_TMP = 19, L_TMP_PERC = 20,
       L_SWP = 21, L_SWP_PERC = 22, L_JOBS = 23, L_FWD_SLOTS = 24, L_FWD_TASKS = 25, L_ELIGIBLE = 26,
       L_RESOURCE = 28, L_JOBS_PER_CYCLE = 30 };
enum { GP_NAME = 0, GP_DISTRIBUTION = 1 };

const int LIC_INT_MAX = 2147483646;
const int64_t LIC_INT64_MAX = 9223372036854775806LL;
const int HOST_NAME_MAX_LEN = 255;
const int HOST_ATTR_MAX_LEN = 39;

// Share-list parser options the checks pass.
const int SHARES_STRICT = 64;
const int SHARES_RMMEMBER = 2048;

// Places of a distribution entry's figures in a consumer record.
enum { GUAR_AMOUNT = 2, GUAR_KIND = 3 };
enum { GUAR_ABSOLUTE = 1, GUAR_PERCENT = 2 };

bool hasValue(const struct keymap *keyList, int row)
{
    return keyList[row].value != NULL && keyList[row].value[0] != '\0';
}

bool isLicInt(const char *v)
{
    return my_atoi(v, INT_MAX, -1) != INT_MAX;
}

bool isLicInt64(const char *v)
{
    return my_atoll(v, INT64_MAX, -1) != INT64_MAX;
}

bool isGreaterThanMinusOne(const char *v)
{
    return my_atof(v, 2147483648.0f, -1.0f) != 2147483648.0f;
}

bool isPercentage(const char *v)
{
    return my_atoi(v, 101, -1) != INT_MAX;
}

bool bufferHoldsText(const char *msgBuf)
{
    return msgBuf != NULL && msgBuf[0] != '\0';
}

}  // namespace

int LiC_checkULimits(struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkULimits";
    if (keyList == NULL || msgBuf == NULL)
        return -1;
    // A user group keeps its GROUP_NAME in the fifth row; its PRIORITY,
    // further down, takes that row's test.
    int priority = LiC_checkKeywords(keyList, "PRIORITY");
    for (int row = UL_MAX_JOBS; row <= UL_ROW5; row++) {
        if (row == UL_ROW5 && priority > 0)
            row = priority;
        if (!hasValue(keyList, row))
            continue;
        const char *v = keyList[row].value, *key = keyList[row].key;
        if (row == UL_JLP) {
            if (!isGreaterThanMinusOne(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for keyword <%s>", v, key);
        } else if (!isLicInt(v)) {
            if (row >= UL_ROW5)
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> for keyword <%s> must be an greater between 0 and %d", v,
                           key, LIC_INT_MAX);
            else
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> for keyword <%s> must be a valid value between 0 and %d", v,
                           key, LIC_INT_MAX);
        }
    }
    return bufferHoldsText(msgBuf) ? -1 : 0;
}

int LiC_parseCheckKeyValues4User(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    (void)req;
    (void)strict;
    return LiC_checkULimits(keyList, msgBuf);
}

int LiC_parseCheckKeyValues4UserGrp(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    static const char fn[] = "LiC_parseCheckKeyValues4UserGrp";
    if (req == NULL || keyList == NULL)
        return -1;
    int options = (req->actions == LIC_ACT_ADDMEMBER || req->actions == LIC_ACT_RMMEMBER) ? 421 : 549;
    if (strict)
        options += SHARES_STRICT;
    if (req->actions == LIC_ACT_RMMEMBER)
        options += SHARES_RMMEMBER;
    int result = LiC_checkULimits(keyList, msgBuf) < 0 ? -1 : 0;
    if (keyList[UG_USER_SHARES].value == NULL)
        return result;
    char *copy = strdup(keyList[UG_USER_SHARES].value);
    if (copy == NULL) {
        LiC_msglog(LOG_ERR, fn, msgBuf, "Out of memory");
        return -1;
    }
    if (strchr(copy, '@') != NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s",
                   req->actions == LIC_ACT_CREATE
                       ? "Cannot specify user shares for a user or usergroup with the suffix \"@\""
                       : "Cannot change user shares for a user or usergroup with the suffix \"@\"");
        result = -1;
    }
    char **names = NULL;
    int *shares = NULL;
    int line = 0;
    int n = zuk_parseShares(copy, fn, &line, &names, &shares, " in Live Config", msgBuf, options);
    if ((strict && n < 0) || (!strict && n < 1)) {
        if (!bufferHoldsText(msgBuf))
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "USER_SHARES syntax not valid");
        result = -1;
    }
    freeShares_(names, shares, n);
    free(copy);
    return result;
}

int LiC_checkLoadThreshold(struct keymap *keyList, int row, double lower, double upper, char *msgBuf)
{
    static const char fn[] = "LiC_checkLoadThreshold";
    if (!hasValue(keyList, row))
        return 0;
    const char *value = keyList[row].value, *key = keyList[row].key;
    std::string text;
    try {
        text = value;
    } catch (...) {
        LiC_msglog(LOG_ERR, fn, msgBuf, "Out of memory");
        return 1;
    }
    size_t slash = text.find('/');
    std::string sched = stripWhite_(text.substr(0, slash));
    std::string stop = slash == std::string::npos ? "" : stripWhite_(text.substr(slash + 1));
    if (slash != std::string::npos && sched.size() + stop.size() + 1 < text.size()) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "You must specify \"loadSched[/loadStop]\" for load threshold");
        return 1;
    }
    bool big = row == H_MEM || row == H_SWP || row == H_TMP;
    double limit = big ? 9223372036854775808.0 : 2147483648.0;
    auto number = [&](const std::string &part) {
        double v = (double)my_atof(part.c_str(), (float)limit, (float)-limit);
        return v;
    };
    int faults = 0;
    double s = number(sched);
    if (s < lower || s >= upper) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Value <%s> of loadSched <%s> is not a float number between %1.1f and %1.1f",
                   value, key, lower, upper);
        faults++;
    }
    if (!stop.empty()) {
        double t = number(stop);
        if (t < lower || t >= upper) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf,
                       "Value <%s> of loadStop <%s> is not a float number between %1.1f and %1.1f", value, key, lower,
                       upper);
            faults++;
        }
    }
    return faults;
}

int LiC_checkHLimits(struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkHLimits";
    int faults = 0;
    if (hasValue(keyList, H_MXJ) && strcmp(keyList[H_MXJ].value, "!") != 0 && !isLicInt(keyList[H_MXJ].value)) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for the key <%s>", keyList[H_MXJ].value,
                   keyList[H_MXJ].key);
        faults++;
    }
    if (hasValue(keyList, H_JLU) && !isLicInt(keyList[H_JLU].value)) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for the key <%s>", keyList[H_JLU].value,
                   keyList[H_JLU].key);
        faults++;
    }
    return faults;
}

int LiC_checkHostBaseParams(struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkHostBaseParams";
    if (keyList == NULL)
        return 0;
    int faults = 0;
    if (keyList[H_TYPE].value != NULL && strlen(keyList[H_TYPE].value) > (size_t)HOST_ATTR_MAX_LEN) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Host type longer than the maximum allowed length %d", HOST_ATTR_MAX_LEN);
        faults++;
    }
    if (keyList[H_MODEL].value != NULL && strlen(keyList[H_MODEL].value) > (size_t)HOST_ATTR_MAX_LEN) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Host model longer than the maximum allowed length %d", HOST_ATTR_MAX_LEN);
        faults++;
    }
    return faults;
}

int LiC_checkHostBatchParams(struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkHostBatchParams";
    if (keyList == NULL)
        return 0;
    int faults = 0;
    if (hasValue(keyList, H_EXIT_RATE) &&
        my_atof(keyList[H_EXIT_RATE].value, 2147483648.0f, 0.0f) == 2147483648.0f) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for the key <%s>", keyList[H_EXIT_RATE].value,
                   keyList[H_EXIT_RATE].key);
        faults++;
    }
    for (int row = H_IO; row <= H_TMP; row++) {
        bool big = row == H_MEM || row == H_SWP || row == H_TMP;
        faults += LiC_checkLoadThreshold(keyList, row, 0.0, big ? 9223372036854775808.0 : 2147483648.0, msgBuf);
    }
    faults += LiC_checkLoadThreshold(keyList, H_UT, 0.0, 1.0, msgBuf);
    return faults + LiC_checkHLimits(keyList, msgBuf);
}

int LiC_parseCheckKeyValues4Host(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    static const char fn[] = "LiC_parseCheckKeyValues4Host";
    (void)strict;
    if (req == NULL)
        return -1;
    int faults = 0;
    if (req->identity != NULL && strlen(req->identity) > (size_t)HOST_NAME_MAX_LEN) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Host name longer than the maximum allowed length %d", HOST_NAME_MAX_LEN);
        faults++;
    }
    faults += LiC_checkHostBaseParams(keyList, msgBuf);
    faults += LiC_checkHostBatchParams(keyList, msgBuf);
    return faults > 0 ? -1 : 0;
}

int LiC_checkHostGroupMember(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkHostGroupMember";
    if (req == NULL || keyList == NULL || keyList[HG_GROUP_MEMBER].value == NULL)
        return -1;
    bool members = req->actions == LIC_ACT_ADDMEMBER || req->actions == LIC_ACT_RMMEMBER;
    std::unordered_set<std::string> seen;
    const char *p = keyList[HG_GROUP_MEMBER].value;
    while (true) {
        while (isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            break;
        const char *end = p;
        while (*end != '\0' && !isspace((unsigned char)*end))
            end++;
        std::string word(p, (size_t)(end - p));
        p = end;
        if (!seen.insert(word).second) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> contains duplicate items <%s>",
                       req->identity != NULL ? req->identity : "", word.c_str());
            break;
        }
        size_t open = word.find('[');
        bool pattern = word.find('*') != std::string::npos ||
                       (open != std::string::npos && word.find(']', open) != std::string::npos);
        if (members && pattern) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf,
                       "Cannot specify a group member with special character \"[\", \"]\", \"*\" or \"@\"");
            continue;
        }
        if ((members || req->actions == LIC_ACT_UPDATE) && word.find('@') != std::string::npos)
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "Cannot specify a group member with special character \"@\"");
    }
    return bufferHoldsText(msgBuf) ? -1 : 0;
}

int LiC_parseCheckKeyValues4HostGrp(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    (void)strict;
    return LiC_checkHostGroupMember(req, keyList, msgBuf) < 0 ? -1 : 0;
}

int LiC_checkQLimits(struct keymap *keyList, char *msgBuf)
{
    static const char fn[] = "LiC_checkQLimits";
    if (keyList == NULL || msgBuf == NULL)
        return -1;
    static const char *const names[] = {NULL, "UJOB_LIMIT", NULL, "QJOB_LIMIT", "HJOB_LIMIT"};
    for (int row = Q_UJOB; row <= Q_HJOB; row++) {
        if (!hasValue(keyList, row))
            continue;
        const char *v = keyList[row].value;
        if (row == Q_PJOB) {
            if (!isGreaterThanMinusOne(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf,
                           "PJOB_LIMIT value <%s> is not a non-negative float number between 0.00 and %.2f", v,
                           2147483648.0);
        } else if (!isLicInt(v)) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not a non-negative integer between 0 and %d",
                       names[row], v, LIC_INT_MAX);
        }
    }
    return bufferHoldsText(msgBuf) ? -1 : 0;
}

int LiC_trimQueueFairShare(char **text)
{
    if (text == NULL || *text == NULL)
        return 1;
    char *s = *text;
    char *open = strchr(s, '[');
    char *close = strrchr(s, ']');
    if (open == NULL || close == NULL || close < open) {
        free(s);
        *text = NULL;
        return 0;
    }
    memset(s, ' ', (size_t)(open - s) + 1);
    *close = ' ';
    std::string inner = stripWhite_(s);
    memcpy(s, inner.c_str(), inner.size() + 1);
    return 1;
}

int LiC_checkQueueFairShare(const char *text, char *msgBuf, int *code)
{
    static const char fn[] = "LiC_checkQueueFairShare";
    if (text == NULL)
        return 1;
    int result = 1;
    const char *p = strlen(text) >= 11 ? text + 11 : text + strlen(text);
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p != '[') {
        result = -1;
    } else {
        int depth = 0;
        char prev = 0;
        bool pending = false;   // non-blank text since the previous bracket
        for (; *p != '\0' && result == 1; p++) {
            char c = *p;
            if (c == '[' || c == ']') {
                if (pending && ((prev == '[' && c == '[') || (prev == ']' && c == '[') || (prev == ']' && c == ']')))
                    result = -3;
                depth += c == '[' ? 1 : -1;
                prev = c;
                pending = false;
                if (depth == 0) {
                    for (const char *q = p + 1; *q != '\0'; q++)
                        if (!isspace((unsigned char)*q)) {
                            result = -2;
                            break;
                        }
                    break;
                }
            } else if (!isspace((unsigned char)c)) {
                pending = true;
            }
        }
        if (result == 1 && depth != 0)
            result = -4;
    }
    if (result == 1) {
        if (msgBuf == NULL && code != NULL)
            *code = 1;
        return 1;
    }
    if (msgBuf != NULL)
        LiC_msglog(LOG_DEBUG, fn, msgBuf,
                   result == -4 ? " <%s> in FAIRSHARE has missing or mismatched square brackets"
                                : "<%s> in FAIRSHARE has missing or mismatched square brackets",
                   text);
    else if (code != NULL)
        *code = result;
    return 0;
}

int LiC_parseCheckKeyValues4Queue(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    static const char fn[] = "LiC_parseCheckKeyValues4Queue";
    if (req == NULL || keyList == NULL)
        return -1;
    int options = 165 + (req->actions == LIC_ACT_UPDATE ? 512 : 256);
    if (strict)
        options += SHARES_STRICT;
    if (req->actions == LIC_ACT_RMMEMBER)
        options += SHARES_RMMEMBER;
    int result = LiC_checkQLimits(keyList, msgBuf) < 0 ? -1 : 0;
    if (keyList[Q_FAIRSHARE].value == NULL)
        return result;
    char *copy = strdup(keyList[Q_FAIRSHARE].value);
    if (copy == NULL) {
        LiC_msglog(LOG_ERR, fn, msgBuf, "Out of memory");
        return -1;
    }
    if (strncmp(copy, "USER_SHARES", 10) != 0 || !LiC_trimQueueFairShare(&copy)) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "FAIRSHARE key-value <%s> not valid", keyList[Q_FAIRSHARE].value);
        free(copy);
        return -1;
    }
    char **names = NULL;
    int *shares = NULL;
    int line = 0;
    int n = zuk_parseShares(copy, fn, &line, &names, &shares, " in Live Config", msgBuf, options);
    if (n < 0) {
        if (!bufferHoldsText(msgBuf))
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "FAIRSHARE syntax not valid");
        result = -1;
    }
    for (int i = 0; i < n; i++)
        if (shares[i] == INT_MAX) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, " <%s>: Share value of user <%s> isn't a positive integer between 1 and %d",
                       req->identity != NULL ? req->identity : "", names[i], LIC_INT_MAX);
            result = -1;
        }
    freeShares_(names, shares, n);
    free(copy);
    return result;
}

int LiC_parseCheckKeyValues4Limit(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    static const char fn[] = "LiC_parseCheckKeyValues4Limit";
    (void)strict;
    if (req == NULL || keyList == NULL)
        return -1;
    int result = 0;
    if (req->actions != LIC_ACT_UPDATE)
        for (int row = L_SLOTS; row <= L_RESOURCE; row++)
            if (keyList[row].value != NULL && keyList[row].value[0] == '\0')
                LiC_resetAKey(keyList, row);
    if (putValue(keyList, keyList[L_NAME].key, req->identity != NULL ? req->identity : "") < 0 ||
        keyList[L_NAME].value == NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Bad keyword <%s> in limit Live Reconfig", "NAME");
        result = -1;
    }
    if (keyList[L_ELIGIBLE].value != NULL && keyList[L_JOBS_PER_CYCLE].value != NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s cannot be defined at the same time as %s: ignored",
                   keyList[L_ELIGIBLE].key, keyList[L_JOBS_PER_CYCLE].key);
        result = -1;
    }
    for (int row = L_SLOTS; row <= L_ELIGIBLE; row++) {
        if (!hasValue(keyList, row))
            continue;
        const char *v = keyList[row].value, *key = keyList[row].key;
        size_t len = strlen(v);
        bool percentForm = len > 0 && v[len - 1] == '%';
        std::string number(v, percentForm ? len - 1 : len);
        switch (row) {
        case L_SLOTS:
            if (strcmp(v, "!") == 0)
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for the keyword <%s> in limit Live Reconfig",
                           v, key);
            else if (!isLicInt(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not an integer between %d and %d", key, v, 0,
                           LIC_INT_MAX);
            break;
        case L_SLOTS_PER_PROC:
            if (strcmp(v, "!") != 0 && !isGreaterThanMinusOne(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not a float between %.2f and %.2f", key, v, 0.0,
                           2147483647.0);
            break;
        case L_MEM:
        case L_TMP:
        case L_SWP:
            if (isLicInt64(v))
                break;
            if (percentForm && isLicInt(number.c_str()) && !isPercentage(number.c_str()))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s%%> exceeds 100%%", key, number.c_str());
            else if (!percentForm || !isPercentage(number.c_str()))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not an integer between %d and %lld", key, v, 0,
                           (long long)LIC_INT64_MAX);
            break;
        case L_MEM_PERC:
        case L_TMP_PERC:
        case L_SWP_PERC:
            if (!isPercentage(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> value exceeds 100%%", key);
            break;
        case L_JOBS:
        case L_FWD_SLOTS:
        case L_ELIGIBLE:
            if (!isLicInt(v))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not an integer between %d and %d", key, v, 0,
                           LIC_INT_MAX);
            break;
        case L_FWD_TASKS:
            if (isLicInt(v))
                break;
            if (percentForm && isLicInt(number.c_str()) && !isPercentage(number.c_str()))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s%%> exceeds 100%%", key, number.c_str());
            else if (!percentForm || !isPercentage(number.c_str()))
                LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s value <%s> is not an integer between %d and %d", key, v, 0,
                           LIC_INT_MAX);
            break;
        default:
            break;
        }
    }
    return bufferHoldsText(msgBuf) || result < 0 ? -1 : 0;
}

int LiC_checkGuarPoolName(const char *name)
{
    return name != NULL && name[0] != '\0' ? 0 : -1;
}

struct guarConsumer *LiC_checkGuarPoolDistribution(struct keymap *keyList, char *msgBuf, int *count)
{
    static const char fn[] = "LiC_checkGuarPoolDistribution";
    if (count == NULL)
        return NULL;
    *count = 0;
    if (keyList == NULL || msgBuf == NULL || keyList[GP_DISTRIBUTION].value == NULL)
        return NULL;
    const char *value = keyList[GP_DISTRIBUTION].value, *key = keyList[GP_DISTRIBUTION].key;
    if (value[0] == '\0') {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string <%s> cannot be empty", key);
        return NULL;
    }
    char *work = strdup(value);
    if (work == NULL)
        return NULL;
    std::vector<struct guarConsumer> entries;
    bool ok = true;
    char *cursor = work;
    char *group;
    while (ok && (group = getNextValueQ_(&cursor, '[', ']')) != NULL) {
        std::string g = group;
        size_t comma = g.find(',');
        if (comma == std::string::npos) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> in <%s> is missing a comma", value, key);
            ok = false;
            break;
        }
        std::string amount = g.substr(comma + 1);
        size_t perc = amount.find('%');
        int kind = perc != std::string::npos ? GUAR_PERCENT : GUAR_ABSOLUTE;
        if (perc != std::string::npos)
            amount.resize(perc);
        int n = my_atoi(amount.c_str(), INT_MAX, -1);
        if (n == INT_MAX) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid value for <%s>", value, key);
            ok = false;
            break;
        }
        if (kind == GUAR_PERCENT && n > 100) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> in <%s> cannot exceed 100%%", value, key);
            ok = false;
            break;
        }
        struct guarConsumer c;
        memset(&c, 0, sizeof c);
        c.name = strdup(g.substr(0, comma).c_str());
        c.conInts[GUAR_AMOUNT] = n;
        c.conInts[GUAR_KIND] = kind;
        entries.push_back(c);
        if (c.name == NULL)
            ok = false;
    }
    if (ok && entries.empty()) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> in <%s> has missing or mismatched square brackets", value, key);
        ok = false;
    }
    free(work);
    struct guarConsumer *out = NULL;
    if (ok && (out = (struct guarConsumer *)calloc(entries.size(), sizeof *out)) != NULL) {
        memcpy(out, entries.data(), entries.size() * sizeof *out);
        *count = (int)entries.size();
        return out;
    }
    for (struct guarConsumer &c : entries)
        free(c.name);
    return NULL;
}

int LiC_parseCheckKeyValues4GuarPool(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf, int strict)
{
    static const char fn[] = "LiC_parseCheckKeyValues4GuarPool";
    (void)strict;
    if (req == NULL || keyList == NULL || msgBuf == NULL)
        return -1;
    if (LiC_checkGuarPoolName(req->identity) < 0) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not a valid guaranteed resource pool name",
                   keyList[GP_NAME].value != NULL ? keyList[GP_NAME].value : "NULL");
        return -1;
    }
    int n = 0;
    struct guarConsumer *entries = LiC_checkGuarPoolDistribution(keyList, msgBuf, &n);
    if (entries == NULL || n <= 0)
        return -1;
    for (int i = 0; i < n; i++)
        free(entries[i].name);
    free(entries);
    return 0;
}

int LiC_parseCheckKeyValues4ServiceClass(struct liveConfRequest *req, struct keymap *keyList, char *msgBuf,
                                         int strict)
{
    (void)req;
    (void)keyList;
    (void)msgBuf;
    (void)strict;
    return 0;
}

int LiC_checkUGnameValid(const char *name, char *msgBuf)
{
    static const char fn[] = "LiC_checkUGnameValid";
    if (name == NULL)
        return 0;
    if (strcmp(name, "default") == 0 || strcmp(name, "others") == 0) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Group name <%s> conflicts with reserved word", name);
        return 0;
    }
    size_t len = strlen(name);
    if ((len > 0 && name[len - 1] == '@') || strchr(name, '*') != NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "User group name <%s> is not valid", name);
        return 0;
    }
    int saved = zoerrno;
    bool user = getpwzoruserEnh(name) != NULL;
    zoerrno = saved;
    if (user) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Group name <%s> conflicts with user login name", name);
        return 0;
    }
    return 1;
}
