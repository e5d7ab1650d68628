// Value checkers the configuration readers share: success exit values,
// CPU frequencies with their unit, the ENV_VARS list of an application
// profile, watchdog items, and read access to two pieces of reader state.
#include "zuk.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.misc.h"
#include "zuk.conf.h"

#define FREQ_MAX_KHZ 1000000000.0f
#define EXIT_VALUE_BOUND 256

namespace {

// Job environment names ENV_VARS may not set.
const char *const reserved_key[] = {
    "ZUK_JOBID",        "ZUK_HOSTS",          "ZUK_QUEUE",      "ZUK_JOBNAME",        "ZUK_TRAPSIGS",
    "ZUK_JOBFILENAME",  "ZUK_RESTART",        "ZUK_EXIT_PRE_ABORT", "ZUK_EXIT_REQUEUE", "ZO_JOBPID",
    "ZUK_INTERACTIVE",  "ZUK_ACCT_MAP",       "ZUK_JOB_STARTER", "ZUK_EVENT_ATTRIB",  "ZOR_VERSION",
    "ZUK_SUB_",         "ZUK_JOBGROUP",       "ZUK_INTERACTIVE_SSH", "ZUK_XJOB_SSH",   "ZUK_INTERACTIVE_TTY",
    "HOME",             "PWD",                "USER",           NULL};

bool isReservedEnvName(const std::string &name)
{
    for (int i = 0; reserved_key[i] != NULL; i++)
        if (strcasecmp(name.c_str(), reserved_key[i]) == 0)
            return true;
    return false;
}

}  // namespace

int successEValuesCheck(char **out, const char *value, const char *fname, const char *name, int lineNum, int kind)
{
    static const char label[] = "successEValueCheck";
    if (value == NULL)
        return -1;
    bool seen[EXIT_VALUE_BOUND] = {};
    std::string list;
    std::string copy(value);
    char *cursor = copy.data();
    int result = 0;
    for (char *word; (word = a_getNextWord_(&cursor)) != NULL;) {
        int n = isint_(word) ? my_atoi(word, EXIT_VALUE_BOUND, -1) : ZO_ATOI_MARKER;
        if (n == ZO_ATOI_MARKER) {
            if (kind == 0)
                zo_syslog(LOG_ERR,
                          "%s: File %s in section Queue ending at line %d: Success exit value <%s> for queue <%s> is "
                          "not an integer between 0-255. Ignoring",
                          label, fname, lineNum, word, name);
            else if (kind == 1)
                zo_syslog(LOG_ERR,
                          "%s: Success exit value <%s> for application profile <%s> in <%s> is not an integer "
                          "between 0-255; ignoring",
                          label, word, name, fname);
            result = -1;
            continue;
        }
        if (seen[n]) {
            if (kind == 0)
                zo_syslog(LOG_ERR,
                          "%s: File %s in section Queue ending at line %d: Success exit value <%s> for queue <%s> is "
                          "repeated. Ignoring",
                          label, fname, lineNum, word, name);
            else if (kind == 1)
                zo_syslog(LOG_ERR,
                          "%s: Success exit value <%s> for application profile <%s> in <%s> is repeated; ignoring",
                          label, word, name, fname);
            result = -1;
            continue;
        }
        seen[n] = true;
        // The list keeps every value, however long it grows.
        list += word;
        list += ' ';
    }
    if (list.empty()) {
        if (kind == 0)
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: SUCCESS_EXIT_VALUES <%s> for queue <%s> are "
                      "not valid. Ignoring",
                      label, fname, lineNum, value, name);
        else if (kind == 1)
            zo_syslog(LOG_ERR, "%s: SUCCESS_EXIT_VALUES <%s> are not valid for application profile <%s> in <%s>; "
                               "ignoring",
                      label, value, name, fname);
        result = -1;
    }
    char *copyOut = strdup(list.empty() ? " " : list.c_str());
    if (copyOut == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", label, "malloc", (int)list.size() + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (out != NULL)
        *out = copyOut;
    else
        free(copyOut);
    if (result == -1)
        zukerrno = ZUKE_CONF_WARNING;
    return result;
}

int cpuFrequencyCheck(const char *text, int *khz)
{
    if (khz != NULL)
        *khz = 0;
    if (text == NULL)
        return 0;
    std::string copy(text);
    trimSpaces(copy.data());
    copy.resize(strlen(copy.c_str()));
    int scale = 6;
    if (copy.size() > 3) {
        std::string suffix = copy.substr(copy.size() - 3);
        int s = suffix == "GHz" ? 6 : suffix == "MHz" ? 3 : suffix == "KHz" ? 0 : -1;
        if (s >= 0) {
            scale = s;
            copy.resize(copy.size() - 3);
            trimSpaces(copy.data());
            copy.resize(strlen(copy.c_str()));
        }
    }
    float freq = (float)my_strtodf(copy.c_str());
    if (freq == 0.0f)
        return -1;
    for (int i = 0; i < scale; i++)
        freq = (float)(freq * 10.0f);
    if (!(freq >= 1.0f && freq <= FREQ_MAX_KHZ))
        return -2;
    if (khz != NULL)
        *khz = (int)freq;
    return 0;
}

int checkEnvPair(const char *pair, const char *profile)
{
    static const char label[] = "checkEnvPair";
    static const char quoting[] =
        "%s: The defined environment variable <%s> in the <%s> must have no space around =. The value should be "
        "inside '' and the value should not contain a comma (,), single quotes (') or double quotes (\"). Parameter "
        "ENV_VARS ignored.";
    if (pair == NULL)
        return 0;
    const std::string p(pair);
    size_t first = p.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos)
        return 0;
    auto bad = [&](const char *format) {
        zo_syslog(LOG_ERR, format, label, pair, profile);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    };
    size_t last = p.find_last_not_of(" \t\n\r\f\v");
    if (p[last] != '\'')
        return bad(quoting);
    size_t eq = p.find('=');
    if (eq == std::string::npos)
        return bad("%s: The defined environment variable <%s> in the <%s> did not contain =. Parameter ENV_VARS "
                   "ignored.");
    if (p.find('\'') < eq)
        return bad(quoting);
    if (eq == first)
        return bad("%s: The defined environment variable <%s> in the <%s> did not contain a name. Parameter "
                   "ENV_VARS ignored.");
    if (eq + 1 < p.size()) {
        std::string after = p.substr(eq + 1);
        size_t quotes = 0;
        for (char c : after)
            quotes += c == '\'';
        if (isspace((unsigned char)p[eq + 1]) || quotes < 2)
            return bad(quoting);
        size_t nextQuote = p.find('\'', eq + 2);
        if (nextQuote != p.rfind('\''))
            return bad("%s: The defined environment variable <%s> in the <%s> contains too many '. Parameter "
                       "ENV_VARS ignored.");
    }
    if (isspace((unsigned char)p[eq - 1]))
        return bad(quoting);
    return isReservedEnvName(p.substr(first, eq - first)) ? -2 : 0;
}

int checkEnvVars(char *value, const char *profile, char **out)
{
    static const char label[] = "checkEnvVars";
    static const char emptyMessage[] =
        "%s: The value for ENV_VARS is empty in the application profile <%s>. Parameter ENV_VARS ignored.";
    if (out != NULL)
        *out = NULL;
    if (value == NULL)
        return 0;
    size_t len = strlen(value);
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: the ENV_VARS is %s, and %d \n", label, value, (int)len);
    if (len == 0)
        return 0;
    if (len < 2 || value[0] != '"' || value[len - 1] != '"') {
        zo_syslog(LOG_ERR,
                  "%s: The value for ENV_VARS <%s> in the application profile <%s> is not defined inside \"\". "
                  "Parameter ENV_VARS ignored.",
                  label, value, profile);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    std::string inner(value + 1, len - 2);
    if (inner.find('"') != std::string::npos) {
        zo_syslog(LOG_ERR,
                  "%s: The value for ENV_VARS  <%s> in the application profile <%s> contains too many \". Parameter "
                  "ENV_VARS ignored.",
                  label, value, profile);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    if (inner.find_first_not_of(" \t\n\r\f\v") == std::string::npos) {
        value[1] = '"';
        value[2] = '\0';
        zo_syslog(LOG_WARNING, emptyMessage, label, profile);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    std::string cleaned = "\"";
    bool kept = false;
    for (size_t start = 0; start <= inner.size();) {
        size_t comma = inner.find(',', start);
        if (comma == std::string::npos)
            comma = inner.size();
        std::string piece = inner.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;
        int rc = checkEnvPair(piece.c_str(), profile);
        if (rc == -1)
            return -1;
        if (rc == -2) {
            zo_syslog(LOG_WARNING,
                      "%s: The value for ENV_VARS <%s> in the application profile <%s> is not valid. Ignoring ZOR "
                      "internal/local specific environment variable %s",
                      label, value, profile, piece.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        std::string trimmed = confTrimmed(piece);
        if (trimmed.empty())
            continue;
        if (kept)
            cleaned += ',';
        cleaned += trimmed;
        kept = true;
    }
    if (!kept) {
        zo_syslog(LOG_WARNING, emptyMessage, label, profile);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    cleaned += '"';
    char *copy = strdup(cleaned.c_str());
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", label, "malloc", (int)cleaned.size() + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (out != NULL)
        *out = copy;
    else
        free(copy);
    return 0;
}

int validateWatchdog(const char *value, char **script, int *init, int *period)
{
    if (value == NULL)
        return 0;
    char work[512] = {};
    snprintf(work, sizeof work, "%s", value);
    const char *p = work;
    while (*p != '\0') {
        if (*p == ' ') {
            p++;
            continue;
        }
        while (*p == '[')
            p++;
        const char *open = strchr(p, '[');
        std::string name(p, open != NULL ? (size_t)(open - p) : strlen(p));
        name = confTrimmed(name);
        if (name.empty() || open == NULL || open[1] == '\0')
            return -1;
        p = open + 1;
        const char *close = strchr(p, ']');
        std::string item = confTrimmed(std::string(p, close != NULL ? (size_t)(close - p) : strlen(p)));
        p = close != NULL ? close + 1 : p + strlen(p);
        if (strcasecmp(name.c_str(), "script") == 0) {
            char *copy = strdup(item.c_str());
            if (copy == NULL)
                return -1;
            if (script != NULL) {
                free(*script);
                *script = copy;
            } else {
                free(copy);
            }
            continue;
        }
        int *field = strcasecmp(name.c_str(), "init") == 0     ? init
                     : strcasecmp(name.c_str(), "period") == 0 ? period
                                                               : NULL;
        if (field == NULL && strcasecmp(name.c_str(), "init") != 0 && strcasecmp(name.c_str(), "period") != 0)
            return -1;
        int n = isint_(item.c_str()) ? my_atoi(item.c_str(), ZO_ATOI_MARKER, 29) : ZO_ATOI_MARKER;
        if (n == ZO_ATOI_MARKER)
            return -1;
        if (field != NULL)
            *field = n;
    }
    return 0;
}

int isDefMinKvdRefreshTime(void)
{
    return isDefaultMinKvdRefreshTime;
}
