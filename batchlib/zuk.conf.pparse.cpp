// Parsers of the involved parameter values: event-type lists, per-cluster
// slot factors, hung-job removal rules, job working and output directories,
// values with a time unit, command texts and pre-execution exit values.
// Each returns a verdict and leaves the messages about the keyword to its
// caller, except where a value is accepted with parts dropped.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.misc.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

#define EVENT_SEEN_MAX 90
#define HUNG_ITEM_MAX 511
#define HUNG_TEXT_MAX 512
#define HUNG_WAIT_DEFAULT 10
#define CWD_PATH_MAX 4095
#define CWD_NT_PATH_MAX 1023
#define PREEXEC_SETTING 3  // the wording of the parameters section

int forceKillRunLimit;
int forceKillRunLimitTimeout;
int removeJobHostUnavailable;
int removeJobHostUnavailableTimeout;

std::string confTrimmed(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(b, e - b + 1);
}

namespace {

char *rejectedEvent;

// The option wait_time=N after an item's comma; N from 1 upward, else -1.
int waitTimeOption(const std::string &option)
{
    size_t eq = option.find('=');
    if (eq == std::string::npos)
        return -1;
    std::string name = confTrimmed(option.substr(0, eq));
    std::string number = confTrimmed(option.substr(eq + 1));
    if (name.empty() || number.empty() || strcasecmp(name.c_str(), "wait_time") != 0)
        return -1;
    int n = ext_atoi(number.c_str());
    return n >= 1 ? n : -1;
}

int parseHungList(const std::string &copy, int apply)
{
    bool runLimit = false, hostUnavail = false;
    size_t start = 0;
    while (true) {
        size_t colon = copy.find(':', start);
        std::string item = copy.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        item = confTrimmed(item);
        if (item.empty())
            return ZUKE_CONF_WARNING;
        if (item.size() > HUNG_ITEM_MAX)
            item.resize(HUNG_ITEM_MAX);
        int wait = HUNG_WAIT_DEFAULT;
        size_t comma = item.find(',');
        if (comma != std::string::npos) {
            wait = waitTimeOption(item.substr(comma + 1));
            if (wait < 0)
                return ZUKE_CONF_WARNING;
            item = confTrimmed(item.substr(0, comma));
        }
        if (item.empty())
            return ZUKE_CONF_WARNING;
        if (strcasecmp(item.c_str(), "runlimit") == 0 && !runLimit) {
            runLimit = true;
            if (apply) {
                forceKillRunLimit = 1;
                forceKillRunLimitTimeout = wait;
            }
        } else if (strcasecmp(item.c_str(), "host_unavail") == 0 && !hostUnavail) {
            hostUnavail = true;
            if (apply) {
                removeJobHostUnavailable = 1;
                removeJobHostUnavailableTimeout = wait;
            }
        } else {
            return ZUKE_CONF_WARNING;
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return runLimit || hostUnavail ? 0 : ZUKE_CONF_WARNING;
}

void setHungAll(int apply, int wait)
{
    if (!apply)
        return;
    forceKillRunLimit = 1;
    forceKillRunLimitTimeout = wait;
    removeJobHostUnavailable = 1;
    removeJobHostUnavailableTimeout = wait;
}

}  // namespace

const char *checkEventTypes(const char *text, const char *fname, int *lineNum)
{
    static const char fn[] = "checkEventTypes";
    free(rejectedEvent);
    rejectedEvent = NULL;
    if (text == NULL)
        return NULL;
    std::string copy = text;
    size_t lead = copy.find_first_not_of(' ');
    copy.erase(0, lead == std::string::npos ? copy.size() : lead);
    if (!copy.empty() && copy[0] == '"') {
        copy.erase(0, 1);
        size_t last = copy.rfind('"');
        if (last != std::string::npos)
            copy.resize(last);
    }
    std::string repeated;
    int repeats = 0;
    bool seen[EVENT_SEEN_MAX] = {false};
    size_t pos = 0;
    while (pos < copy.size()) {
        size_t b = copy.find_first_not_of(' ', pos);
        if (b == std::string::npos)
            break;
        size_t e = copy.find(' ', b);
        std::string word = copy.substr(b, e == std::string::npos ? std::string::npos : e - b);
        pos = e == std::string::npos ? copy.size() : e;
        int kind = 0;
        int code = getEventTypeAndKind(word.c_str(), &kind);
        if (code < 0) {
            rejectedEvent = strdup(word.c_str());
            break;
        }
        if (code >= 1 && code < EVENT_SEEN_MAX) {
            if (seen[code]) {
                repeated += " " + word;
                repeats++;
            } else {
                seen[code] = true;
            }
        }
    }
    if (!repeated.empty()) {
        int line = lineNum != NULL ? *lineNum : 0;
        if (repeats > 1)
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: Value <%s> of ALLOW_EVENT_TYPE contains "
                      "duplicate events <%s>. Ignoring duplicate events.",
                      fn, fname, line, text, repeated.c_str());
        else
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Parameters ending at line %d: Value <%s> of ALLOW_EVENT_TYPE contains "
                      "duplicate event <%s>. Ignoring duplicate event.",
                      fn, fname, line, text, repeated.c_str());
        zukerrno = ZUKE_CONF_WARNING;
    }
    return rejectedEvent;
}

int isFloat(const char *text)
{
    if (text == NULL || *text == '\0')
        return 0;
    const char *p = text;
    while (isdigit((unsigned char)*p))
        p++;
    if (*p == '\0')
        return 1;
    bool stopSeen = *p == '.';
    if (*p != '+' && *p != '-' && *p != '.')
        return 0;
    for (p++; *p != '\0'; p++) {
        if (isdigit((unsigned char)*p))
            continue;
        if (*p == '.' && !stopSeen) {
            stopSeen = true;
            continue;
        }
        return 0;
    }
    return 1;
}

int checkPerClusSlotFactor(char *text)
{
    static const char fn[] = "checkPerClusSlotFactor";
    if (text == NULL || *text == '\0')
        return -3;
    size_t len = strlen(text);
    std::string work;
    std::string copy = text;
    char *cursor = &copy[0];
    bool first = true;
    for (char *next; (next = getNextWord_(&cursor)) != NULL; first = false) {
        std::string taken = next;  // the duplicate search below reuses the word buffer
        const char *word = taken.c_str();
        const char *slash = strchr(word, '/');
        if (slash == NULL) {
            if (!isFloat(word) || !first)
                return -2;
            float f = (float)atof(word);
            if (f < 1.0f) {
                zo_syslog(LOG_WARNING,
                          "%s:  the default forward slot factor <%f> configured in VX_RES_RATIO must not be less "
                          "than 1.0.",
                          fn, f);
                return -1;
            }
            work = word;
            continue;
        }
        if (first || slash == word || slash[1] == '\0')
            return -3;
        std::string factor(word, (size_t)(slash - word));
        std::string cluster = slash + 1;
        if (!isFloat(factor.c_str()))
            return -2;
        float f = (float)atof(factor.c_str());
        if (f < 1.0f) {
            zo_syslog(LOG_WARNING,
                      "%s: forward slot factor <%f> configured for cluster <%s> in VX_RES_RATIO must not be less "
                      "than 1.0.",
                      fn, f, cluster.c_str());
            return -1;
        }
        bool duplicate = false;
        std::string names = work;
        char *at = &names[0];
        for (char *entry; (entry = getNextWord_(&at)) != NULL;) {
            const char *s = strchr(entry, '/');
            if (s != NULL && cluster == s + 1) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            zo_syslog(LOG_WARNING,
                      "%s: forward slot factor <%f> configured for cluster <%s> in VX_RES_RATIO is duplicate. "
                      "Ignored.",
                      fn, f, cluster.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        work += " ";
        work += word;
    }
    if (work.empty())
        return -3;
    // The normal form is never longer than the value it came from.
    memset(text, 0, len);
    memcpy(text, work.data(), work.size() < len ? work.size() : len);
    return 0;
}

int parseRemoveHungJob(const char *text, int apply)
{
    if (text == NULL || *text == '\0')
        return ZUKE_BAD_ARG;
    char *raw = NULL;
    stripQuotes(text, &raw);
    if (raw == NULL || *raw == '\0') {
        free(raw);
        return ZUKE_BAD_ARG;
    }
    std::string copy = raw;
    free(raw);
    if (strcasecmp(copy.c_str(), "runlimit") == 0) {
        if (apply) {
            forceKillRunLimit = 1;
            forceKillRunLimitTimeout = 0;
            removeJobHostUnavailable = 0;
            removeJobHostUnavailableTimeout = 0;
        }
        return 0;
    }
    if (copy.find(':') == std::string::npos) {
        if (copy.size() >= HUNG_TEXT_MAX)
            return ZUKE_BAD_ARG;
        std::string whole = confTrimmed(copy);
        if (whole.empty())
            return ZUKE_CONF_WARNING;
        size_t comma = whole.find(',');
        if (comma != std::string::npos) {
            std::string head = confTrimmed(whole.substr(0, comma));
            if (head.empty())
                return ZUKE_CONF_WARNING;
            if (strcasecmp(head.c_str(), "all") == 0) {
                int wait = waitTimeOption(whole.substr(comma + 1));
                if (wait < 0)
                    return ZUKE_CONF_WARNING;
                setHungAll(apply, wait);
                return 0;
            }
        } else if (strcasecmp(whole.c_str(), "all") == 0) {
            setHungAll(apply, HUNG_WAIT_DEFAULT);
            return 0;
        }
    }
    return parseHungList(copy, apply);
}

int checkJobCwdDir(char *path, const char *keyword)
{
    static const char fn[] = "checkJobCwdDir";
    if (path == NULL || keyword == NULL)
        return -1;
    size_t len = strlen(path);
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "%s: the %s is %s, and %d \n", fn, keyword, path, (int)len);
    if (len >= CWD_PATH_MAX)
        return -1;
    if (len == 0)
        return 0;
    char *bar = strchr(path, '|');
    if (bar != NULL && strchr(bar + 1, '|') != NULL)
        return -1;
    if (bar == NULL) {
        size_t lead = strspn(path, " \t\r\n\f\v");
        if (lead > 0)
            memmove(path, path + lead, len - lead + 1);
        return 0;
    }
    std::string unixPart(path, (size_t)(bar - path));
    const char *nt = bar + 1;
    nt += strspn(nt, " \t\r\n\f\v");
    if (logclass & LC_EXEC) {
        zo_syslog(LOG_DEBUG, "%s: the UNIX's %s is %s \n", fn, keyword, unixPart.c_str());
        zo_syslog(LOG_DEBUG, "%s: the NT's %s is %s \n", fn, keyword, nt);
    }
    if (unixPart.size() > 1 && unixPart[0] != '/')
        return -1;
    size_t ntLen = strlen(nt);
    if (ntLen > CWD_NT_PATH_MAX)
        return -1;
    if (ntLen <= 1)
        return 0;
    traceNtPath(fn, keyword, nt);
    if (nt[0] == '\\' && nt[1] == '\\')
        return 0;
    return isalpha((unsigned char)nt[0]) && nt[1] == ':' ? 0 : -1;
}

int checkParamTimeUnit(char *text, int unit)
{
    if (text == NULL)
        return -1;
    const char *mark = unit == 1 ? "ms" : unit == 3 ? "m" : NULL;
    char *found = mark != NULL ? strstr(text, mark) : NULL;
    if (found == NULL)
        return -1;
    while (found > text && isspace((unsigned char)found[-1]))
        found--;
    *found = '\0';
    return 0;
}

char *dupStringCommand(const char *text)
{
    if (text == NULL)
        return NULL;
    char *copy = strdup(text);
    if (copy == NULL)
        return NULL;
    trimSpaces(copy);
    size_t len = strlen(copy);
    if (len > 1 && copy[0] == '"' && copy[len - 1] == '"' && strchr(copy + 1, '"') == copy + len - 1) {
        memmove(copy, copy + 1, len - 2);
        copy[len - 2] = '\0';
    }
    trimSpaces(copy);
    char *result = strdup(copy);
    free(copy);
    return result;
}

int parseSymbolicMap(const char *text)
{
    if (text == NULL)
        return 0;
    std::string copy = text;
    char *cursor = &copy[0];
    while (getNextWord_(&cursor) != NULL)
        ;
    return 0;
}

int checkPreExecRequeEValues(struct parameterInfo *param, const char *text, const char *fname, int *lineNum)
{
    char *out = NULL;
    int rc = requeueEValuesCheck(&out, text, fname, NULL, lineNum != NULL ? *lineNum : 0, PREEXEC_SETTING);
    free(param->PREEXEC_EXCLUDE_HOST_EXIT_VALUES);
    param->PREEXEC_EXCLUDE_HOST_EXIT_VALUES = out;
    return rc == -1 ? 0 : 1;
}
