// Value readers of the queue keys with a structure of their own: size limits
// with units, CPU and run limits normalised by a CPU factor, default and
// maximum pairs, task limits and job sizes, warning actions, yes/no bits,
// bracketed expressions and the absolute-priority factors. Each logs what it
// refuses and leaves the field as it was or unlimited.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.host.h"
#include "lib.misc.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Marks a 64-bit limit field as unlimited. The limit readers test for it before they compare or
// multiply, because as a plain number it would make any written default look small and could not
// be scaled by a CPU factor.
#define NO_LIMIT64 INT64_MAX
// 35791394 minutes are 2147483640 seconds, which still fits a signed 32-bit int; one minute more
// gives 2147483700 and does not.
#define MAX_MINUTES 35791394          // minutes that fit 2^31 seconds
#define MAX_LIMIT_SECONDS 2147483647LL
// One below the largest int, so that MAX_COUNT + 1 can be handed to my_atoi as an upper bound that
// is itself refused, without overflowing.
#define MAX_COUNT 2147483646
#define HOSTNAME_BUFFER 1025
#define DEFAULT_APS_BOUND 1000000.0f

namespace {


// Storage behind the pointers that getModelFactor and getHostFactor return. The next successful
// lookup of the same kind overwrites the value, so a caller that needs two factors at once must
// copy the first. Nothing here may be freed.
float modelFactor, hostFactor;


// Ends the text at its first '#', even inside a word: "4 8#16" becomes "4 8". It writes into the
// caller's buffer, so the value must be writable and not NULL.
void cutAtHash(char *value)
{
    char *hash = strchr(value, '#');
    if (hash != NULL)
        *hash = '\0';
}

// Accepts y, yes, n and no in any letter case. On any other word it returns false and leaves *on
// alone, so the caller's initial value decides what a refused word means.
bool yesNoFlag(const char *v, bool *on)
{
    if (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0)
        *on = true;
    else if (strcasecmp(v, "n") == 0 || strcasecmp(v, "no") == 0)
        *on = false;
    else
        return false;
    return true;
}

// Scales a limit in seconds by a CPU factor: at least 1, rounded; false
// when the result passes 2^31 seconds.
bool scaled(int64_t seconds, float factor, int64_t *out)
{
    // The product is taken in float, which cannot hold 2147483647 and rounds it to 2147483648.
    // That is why the check below lets exactly 2^31 through: the largest limit with a factor of
    // 1.0 would otherwise be refused. Ordinary values come out as expected, 3600 seconds times 2.5
    // giving 9000.
    float product = (float)seconds * factor;
    // A small factor must not turn a positive limit into 0: 1 second times 0.3 is stored as 1.
    if (product < 1.0f) {
        *out = 1;
        return true;
    }
    double rounded = floor((double)product + 0.5);
    if (rounded > 2147483648.0)
        return false;
    *out = (int64_t)rounded;
    return true;
}

// The fastest host of the host configuration, found once a read; NULL when
// no host has a CPU factor above 0.
const char *fastestHost(float *factor)
{
    // The answer is kept in maxHName and maxFactor, which outlive this call. Once a name is set
    // the hosts are not looked at again, so a changed host list has no effect until maxHName is
    // NULL again. Callers should judge by the returned name, since *factor is filled even when it
    // is NULL.
    if (maxHName == NULL && hConf != NULL) {
        // The result's hosts, or the working table when setDefaultHost made them.
        bool result = hConf->numHosts > 0;
        int n = result ? hConf->numHosts : numofhosts;
        // The comparison in the loop is strict, so among hosts with equal factors the first in the
        // table wins.
        const struct batchHostInfo *best = NULL;
        for (int i = 0; i < n; i++) {
            const struct batchHostInfo *h = result ? &hConf->hosts[i] : hosts[i];
            if (h->cpuFactor > 0.0f && h->host != NULL && (best == NULL || h->cpuFactor > best->cpuFactor))
                best = h;
        }
        if (best != NULL && (maxHName = strdup(best->host)) != NULL)
            maxFactor = best->cpuFactor;
    }
    *factor = maxFactor;
    return maxHName;
}

}  // namespace

// Splits at spaces and tabs only and copies each word, so the text is left untouched and the words
// outlive it. NULL, empty and blank text all give an empty vector, which callers must test before
// they use the first word.
std::vector<std::string> queueValueWords(const char *text)
{
    std::vector<std::string> out;
    const char *p = text != NULL ? text : "";
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            p++;
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            p++;
        // Trailing blanks bring the loop here with nothing collected; the test keeps an empty word
        // out of the result.
        if (p > start)
            out.emplace_back(start, (size_t)(p - start));
    }
    return out;
}

// Looks a host model up by exact, case-sensitive name. The walk ends at ZO_MAX_MODELS even if
// nModels is larger. NULL means the model is not known, and the returned pointer leads to shared
// storage that the next hit overwrites.
float *getModelFactor(const char *name, struct zoInfo *info)
{
    if (name == NULL || info == NULL)
        return NULL;
    for (int i = 0; i < info->nModels && i < ZO_MAX_MODELS; i++)
        if (strcmp(info->hostModels[i], name) == 0) {
            modelFactor = info->cpuFactor[i];
            return &modelFactor;
        }
    return NULL;
}

// Finds the CPU factor of a host in two steps: first among the hosts of the host configuration,
// then through getHostData. Without a host configuration it returns NULL before either step. A
// returned factor is not checked for being above 0.
float *getHostFactor(const char *name)
{
    if (name == NULL || hConf == NULL)
        return NULL;
    char official[HOSTNAME_BUFFER];
    // A name the resolver does not know is looked for as written.
    const char *look = ns_getHostNameByName_(name, official, sizeof official) != NULL ? official : name;
    for (int i = 0; i < hConf->numHosts; i++)
        if (hConf->hosts[i].host != NULL && equalHost_(hConf->hosts[i].host, look)) {
            hostFactor = hConf->hosts[i].cpuFactor;
            return &hostFactor;
        }
    // Hosts made by setDefaultHost are in the working table only.
    struct batchHostInfo *h = getHostData(look);
    if (h == NULL)
        return NULL;
    hostFactor = h->cpuFactor;
    return &hostFactor;
}

// Rewrites limit values in place so that later readers see plain numbers. Each pair names a row by
// its index in keys and the unit for that row. Rows without a value are passed over, and
// row->value must be heap memory, because it is freed and replaced by the new text.
void convCustomizedUnit4ConfLimit(struct keymap *keys, const struct unitPair *pairs, int count)
{
    static const char cfn[] = "convCustomizedUnit4ConfLimit";
    for (int p = count - 1; p >= 0; p--) {
        struct keymap *row = &keys[pairs[p].key];
        if (row->value == NULL)
            continue;
        if (logclass & LC_M_LOG)
            zo_syslog(LOG_DEBUG2, "%s: original LIMIT: %s", cfn, row->value);
        std::string out;
        const char *v = row->value;
        while (*v != '\0') {
            // Blanks are copied along with the words, so the spacing of the value survives. Only
            // spaces separate words here; a tab stays part of the word around it.
            size_t blanks = strspn(v, " ");
            out.append(v, blanks);
            v += blanks;
            size_t len = strcspn(v, " ");
            if (len == 0)
                break;
            std::string word(v, len);
            v += len;
            // Plain integers skip the conversion and keep their spelling. A word the converter
            // answers with -1 is also kept as written, which leaves it to the later reader of the
            // key to refuse it with its own message.
            int64_t n = isint_(word.c_str()) ? -1 : convCustomizedUnit4Limit64(word.c_str(), pairs[p].unit);
            out += n == -1 ? word : std::to_string(n);
        }
        char *text = strdup(out.c_str());
        // The old value is freed only after the copy exists, so on failure the row keeps its
        // original text. Rows handled earlier in the loop stay converted.
        if (text == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", cfn, "realloc");
            return;
        }
        free(row->value);
        row->value = text;
        if (logclass & LC_M_LOG)
            zo_syslog(LOG_DEBUG2, "%s: converted LIMIT: %s", cfn, row->value);
    }
}

// Reads one word of the form [hours:]minutes[/host_spec] and gives the limit in seconds. *limit is
// -1 whenever no number was accepted, and callers rely on that, since a bad number still returns
// 0; only a NULL value returns -1. *spec must be NULL or heap memory on entry, and the caller owns
// what it holds on return, even beside a refused number. The word itself is cut up in place.
int parseLimitAndSpec(char *value, int *limit, char **spec, const char *previous, const char *limitName,
                      const char *fname, int *lineNum, const char *fn)
{
    *limit = -1;
    free(*spec);
    *spec = NULL;
    if (value == NULL)
        return -1;
    // The host part is split off before the colon is searched, so a ':' inside the host name is
    // not taken for the separator of hours and minutes.
    char *slash = strchr(value, '/');
    if (slash != NULL) {
        *slash = '\0';
        *spec = strdup(slash + 1);
    }
    // All limits of a queue share one host specification. Repeating the same name is fine; a
    // different one is dropped with a warning while the number beside it is still used.
    if (*spec != NULL && previous != NULL && strcmp(*spec, previous) != 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: host_spec for %s is multiply defined; ignoring <%s> and "
                  "retaining last host_spec <%s>",
                  fn, fname, *lineNum, limitName, *spec, previous);
        zukerrno = ZUKE_CONF_WARNING;
        free(*spec);
        *spec = NULL;
    }
    char *minutes = strchr(value, ':');
    if (minutes != NULL)
        *minutes++ = '\0';
    // Both bounds are outside the accepted range, as the message shows: -1 admits 0 and
    // MAX_MINUTES + 1 admits MAX_MINUTES.
    int first = my_atoi(value, MAX_MINUTES + 1, -1);
    if (first == ZO_ATOI_MARKER) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: Value <%s> of %s is not an integer between 0 and %d; ignored.",
                  fn, fname, *lineNum, value, limitName, MAX_MINUTES);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // A lone number is minutes, so "90" gives 5400 seconds. The 64-bit type matters for the other
    // form, where the sum can pass the int range before it is checked.
    int64_t total = (int64_t)first * 60;
    if (minutes != NULL) {
        int m = my_atoi(minutes, MAX_MINUTES + 1, -1);
        if (m == ZO_ATOI_MARKER) {
            zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: Value <%s> of %s is not an integer between 0 and %d; ignored.",
                      fn, fname, *lineNum, minutes, limitName, MAX_MINUTES);
            zukerrno = ZUKE_CONF_WARNING;
            return 0;
        }
        // With a colon the first number is hours: "2:30" gives (2 * 60 + 30) * 60 = 9000 seconds.
        // Minutes above 59 are accepted, so "1:90" gives the same 9000.
        total = ((int64_t)first * 60 + m) * 60;
    }
    // Only the form with hours can get this far above the range, as each part is checked alone:
    // "596523:14" gives 2147483640 and passes, "596523:15" gives 2147483700 and is refused.
    if (total > MAX_LIMIT_SECONDS) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: Value <%s> of %s is not an integer between 0 and %d; ignored.",
                  fn, fname, *lineNum, minutes != NULL ? minutes : value, limitName, MAX_MINUTES);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    *limit = (int)total;
    return 0;
}

// Turns a host specification into a CPU factor, at most once: it does nothing when there is no
// name, when *factor is already set, or when enabled is 0. An unknown name is logged, freed and
// set to NULL, so the caller can go on to its next candidate. *spec must therefore be heap memory.
void checkCpuLimit(char **spec, float **factor, int isDefault, const char *fname, int *lineNum, const char *fn,
                   struct zoInfo *info, int enabled)
{
    if (*spec == NULL || *factor != NULL || !enabled)
        return;
    // Models are tried before hosts, so a name that is both is taken as a model.
    if ((*factor = getModelFactor(*spec, info)) != NULL || (*factor = getHostFactor(*spec)) != NULL)
        return;
    if (isDefault == 1) {
        struct parameterInfo *p = pConf != NULL ? pConf->param : NULL;
        zo_syslog(LOG_ERR, "%s: File %s in section Queue end at line %d: Invalid DEFAULT_HOST_SPEC <%s>; ignored", fn,
                  fname, *lineNum, p != NULL && p->DEFAULT_HOST_SPEC != NULL ? p->DEFAULT_HOST_SPEC : *spec);
        // A bad cluster-wide default is removed from the parameters as well, so later queues
        // neither try it nor log it again. This follows the log call because the message prints
        // that text.
        if (p != NULL) {
            free(p->DEFAULT_HOST_SPEC);
            p->DEFAULT_HOST_SPEC = NULL;
        }
    } else {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue end at line %d: Invalid host_spec <%s>; ignored", fn, fname,
                  *lineNum, *spec);
    }
    zukerrno = ZUKE_CONF_WARNING;
    free(*spec);
    *spec = NULL;
}

// Works in stages: read the words of CPULIMIT, RUNLIMIT and ESTIMATED_RUNTIME into seconds, bring
// defaults below their maxima, find a CPU factor, then scale the limits by it. Bad values only
// warn through zukerrno; the result is 0 only when the host name could not be copied. The bits of
// options decide which candidates for the factor are tried and whether scaling happens.
int parseCpuAndRunLimit(struct keymap *keys, struct queueInfoEnt *q, const char *fname, int *lineNum,
                        const char *fn, struct zoInfo *info, int options)
{
    // The rows of this function's keys start after numIndx other rows when info is given, so keys
    // and info must belong together.
    struct keymap *k = keys + (info != NULL ? info->numIndx : 0);
    char *reference = NULL;
    struct {
        int key;
        int slot;
        const char *name;
    } limits[] = {{QK_CPULIMIT, QLIMIT_CPU, "CPULIMIT"}, {QK_RUNLIMIT, QLIMIT_RUN, "RUNLIMIT"}};
    // Reads one word through a writable copy, because parseLimitAndSpec cuts its input. The first
    // host specification found becomes reference and is compared with every later one, across all
    // three keys, so the order of reading decides which name wins.
    auto readWord = [&](std::string word, const char *name, int *out) {
        std::vector<char> buf(word.begin(), word.end());
        buf.push_back('\0');
        char *spec = NULL;
        parseLimitAndSpec(buf.data(), out, &spec, reference, name, fname, lineNum, fn);
        if (spec != NULL && reference == NULL)
            reference = spec;
        else
            free(spec);
    };
    for (auto &l : limits) {
        const char *v = k[l.key].value;
        if (v == NULL || v[0] == '\0')
            continue;
        std::vector<std::string> words = queueValueWords(v);
        int values[2] = {-1, -1};
        size_t n = std::min<size_t>(words.size(), 2);
        for (size_t i = 0; i < n; i++)
            readWord(words[i], l.name, &values[i]);
        // One word is the maximum and leaves the default alone. Refused words are still -1 here
        // and do not touch the queue.
        if (n == 1 && values[0] >= 0)
            q->rLimits64[l.slot] = values[0];
        // With two words the default comes first: "60 120/hostA" stores a default of 3600 and a
        // maximum of 7200 seconds and leaves hostA as the reference. Each half is stored on its
        // own, so one bad word does not cost the other.
        if (n == 2) {
            if (values[0] >= 0)
                q->defLimits64[l.slot] = values[0];
            if (values[1] >= 0)
                q->rLimits64[l.slot] = values[1];
        }
        if (words.size() > 2) {
            std::string rest;
            for (size_t i = 2; i < words.size(); i++)
                rest += (i > 2 ? " " : "") + words[i];
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: %s for queue has extra parameters: %s; These "
                      "parameters will be ignored.",
                      fn, fname, *lineNum, l.name, rest.c_str());
            zukerrno = ZUKE_CONF_WARNING;
        }
    }
    const char *est = k[QK_ESTIMATED_RUNTIME].value;
    if (est != NULL && est[0] != '\0') {
        std::vector<std::string> words = queueValueWords(est);
        if (!words.empty()) {
            int value = -1;
            readWord(words[0], "ESTIMATED_RUNTIME", &value);
            if (value >= 0)
                q->estimatedRuntime = value;
        }
        if (words.size() > 1) {
            std::string rest;
            for (size_t i = 1; i < words.size(); i++)
                rest += (i > 1 ? " " : "") + words[i];
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: ESTIMATED_RUNTIME for queue has extra "
                      "parameters: %s; These parameters will be ignored.",
                      fn, fname, *lineNum, rest.c_str());
            zukerrno = ZUKE_CONF_WARNING;
        }
    }
    for (auto &l : limits) {
        int64_t &def = q->defLimits64[l.slot], &max = q->rLimits64[l.slot];
        // Compared before scaling, while both are still seconds as written. Both are later
        // multiplied by the same factor, which keeps their order. A side without a limit is not
        // compared.
        if (def != NO_LIMIT64 && max != NO_LIMIT64 && def > max) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue at line %d: The default %s %lld should not be greater than the "
                      "max %s %lld; ignoring the default %s and using max %s also as default %s",
                      fn, fname, *lineNum, l.name, (long long)def, l.name, (long long)max, l.name, l.name, l.name);
            def = max;
            zukerrno = ZUKE_CONF_WARNING;
        }
    }

    float *factor = NULL;
    // From here name owns the text that reference pointed to. checkCpuLimit may free it and set it
    // to NULL, so reference must not be used any more.
    char *name = reference;
    checkCpuLimit(&name, &factor, 0, fname, lineNum, fn, info, options);
    // Next candidates, in order: the queue's own default specification, then DEFAULT_HOST_SPEC of
    // the parameters, then the fastest host. Each is copied, since checkCpuLimit frees a name it
    // refuses and the originals belong to the queue and the parameters.
    if (factor == NULL && (options & 0x4) && q->defaultHostSpec != NULL) {
        free(name);
        name = strdup(q->defaultHostSpec);
        checkCpuLimit(&name, &factor, 0, fname, lineNum, fn, info, options);
    }
    struct parameterInfo *param = pConf != NULL ? pConf->param : NULL;
    if (factor == NULL && (options & 0x4) && param != NULL && param->DEFAULT_HOST_SPEC != NULL) {
        free(name);
        name = strdup(param->DEFAULT_HOST_SPEC);
        checkCpuLimit(&name, &factor, 1, fname, lineNum, fn, info, options);
    }
    float fastest = 0.0f;
    bool noFastHost = false;
    if (factor == NULL && (options & 0x4) && (options & 0x1) && name == NULL) {
        const char *host = fastestHost(&fastest);
        if (host != NULL) {
            // The host name belongs to the cache of fastestHost, so a copy is taken for the free
            // below. The factor points to the local variable, which is enough as it is only used
            // inside this function.
            name = strdup(host);
            factor = &fastest;
        } else {
            // No host has a CPU factor: the limits stay as written.
            noFastHost = true;
        }
    }
    int result = 1;
    // The name is recorded for the queue even when no factor was looked up, which happens when
    // options is 0 and the check did nothing.
    if (name != NULL) {
        free(q->cpuLimitHostSpec);
        if ((q->cpuLimitHostSpec = strdup(name)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "parseCpuAndRunLimit", "malloc", (int)strlen(name) + 1);
            zukerrno = ZUKE_NO_MEM;
            factor = NULL;
            result = 0;
        }
        free(name);
    }
    if ((options & 0x8) || noFastHost)
        return result;
    // Without a factor the seconds cannot be related to any host, so the limits read above are
    // discarded: both pairs become unlimited and the estimate goes back to -1. A failed copy of
    // the host name ends here too, because it clears factor.
    if (factor == NULL) {
        q->rLimits64[QLIMIT_CPU] = q->defLimits64[QLIMIT_CPU] = NO_LIMIT64;
        q->rLimits64[QLIMIT_RUN] = q->defLimits64[QLIMIT_RUN] = NO_LIMIT64;
        q->estimatedRuntime = -1;
        return result;
    }
    if (!(options & 0x4))
        return result;
    float f = *factor;
    struct {
        int64_t *limit;
        const char *message;
        // Selects the argument type that fits the message: the first format has %d for the minutes
        // and the others %lld. The flag and the format must be changed together.
        bool intMinutes;
    } rows[] = {
        {&q->rLimits64[QLIMIT_CPU], "The max CPULIMIT(%d) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored", true},
        {&q->defLimits64[QLIMIT_CPU], "The default CPULIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored", false},
        {&q->rLimits64[QLIMIT_RUN], "The max RUNLIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored", false},
        {&q->defLimits64[QLIMIT_RUN], "The default RUNLIMIT(%lld) multiplied by CPUFACTOR(%.1f) cannot exceed %d; ignored", false},
    };
    for (auto &r : rows) {
        // A limit of 0 must be left out, as scaled would raise it to 1.
        if (*r.limit <= 0 || *r.limit == NO_LIMIT64)
            continue;
        int64_t out;
        // A limit that no longer fits after scaling is not cut down to the largest value but
        // becomes unlimited, with a message in minutes as the user wrote them.
        if (scaled(*r.limit, f, &out)) {
            *r.limit = out;
            continue;
        }
        char text[256];
        if (r.intMinutes)
            snprintf(text, sizeof text, r.message, (int)(*r.limit / 60), (double)f, MAX_MINUTES);
        else
            snprintf(text, sizeof text, r.message, (long long)(*r.limit / 60), (double)f, MAX_MINUTES);
        zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: %s", fn, fname, *lineNum, text);
        zukerrno = ZUKE_CONF_WARNING;
        *r.limit = NO_LIMIT64;
    }
    int64_t out;
    if (q->estimatedRuntime > 0 && q->estimatedRuntime != ZUK_NO_LIMIT && !scaled(q->estimatedRuntime, f, &out)) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: The ESTIMATED_RUNTIME(%d) multiplied by CPUFACTOR(%.1f) "
                  "cannot exceed %d. Ignoring.",
                  fn, fname, *lineNum, q->estimatedRuntime / 60, (double)f, MAX_MINUTES);
        zukerrno = ZUKE_CONF_WARNING;
        q->estimatedRuntime = -1;
    }
    return result;
}

// Reads "[default] maximum" as plain 64-bit numbers without units or host names. A single word
// sets only *max and leaves *def as it was; an empty value changes neither. Words after the second
// are not looked at, and the return value is 0 in every case.
int parseDefAndMaxLimits(const char *key, char *value, int, int64_t *def, int64_t *max, const char *fname,
                         int *lineNum, const char *fn)
{
    std::vector<std::string> words = queueValueWords(value);
    if (words.empty())
        return 0;
    auto read = [&](const std::string &w, const char *what) {
        int64_t n = my_atoll(w.c_str(), NO_LIMIT64, 0);
        if (n == ZO_ATOLL_MARKER) {
            zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: %s value <%s> of %s is not an integer between 0 and %lld; ignored.",
                      fn, fname, *lineNum, what, w.c_str(), key, (long long)NO_LIMIT64);
            zukerrno = ZUKE_CONF_WARNING;
        }
        return n;
    };
    if (words.size() == 1) {
        *max = read(words[0], "Maximum");
        return 0;
    }
    *def = read(words[0], "Default");
    *max = read(words[1], "Maximum");
    // Of "500 200" the default is lowered to 200, so it does not exceed the maximum. The
    // comparison is skipped when either side is unlimited.
    if (*def != NO_LIMIT64 && *max != NO_LIMIT64 && *def > *max) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: The default %s %lld should not be greater than the max "
                  "%lld; ignoring the default and using max value also as default %s",
                  fn, fname, *lineNum, key, (long long)*def, (long long)*max, key);
        *def = *max;
        zukerrno = ZUKE_CONF_WARNING;
    }
    return 0;
}

// Reads TASKLIMIT=[minimum [default]] maximum. All checks come before the first assignment, so a
// refused value leaves the three queue fields untouched. Returns 1 when accepted, 0 when refused
// and -1 for NULL; a blank value, or one that is only a comment, returns 1 without setting
// anything.
int parseProcLimit(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn)
{
    if (value == NULL)
        return -1;
    cutAtHash(value);
    std::vector<std::string> words = queueValueWords(value);
    int n[3];
    // At most three numbers are converted, which is all that n can hold; a longer list is refused
    // just after the loop.
    for (size_t i = 0; i < words.size() && i < 3; i++) {
        n[i] = my_atoi(words[i].c_str(), ZUK_NO_LIMIT, 0);
        if (n[i] == ZO_ATOI_MARKER) {
            zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: TASKLIMIT value <%s> is not a positive integer; ignored",
                      fn, fname, *lineNum, words[i].c_str());
            return 0;
        }
    }
    if (words.size() > 3) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d: TASKLIMIT has too many parameters; ignored. "
                  "TASKLIMIT=[minimum [default]] maximum",
                  fn, fname, *lineNum);
        return 0;
    }
    switch (words.size()) {
    case 1:
        // A lone number is the maximum: "16" gives minimum 1, default 1 and maximum 16.
        q->taskLimitMin = q->taskLimitDefault = 1;
        q->taskLimitMax = n[0];
        break;
    case 2:
        if (n[0] > n[1]) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: TASKLIMIT values <%d %d> are not valid; "
                      "ignored. TASKLIMIT values must satisfy the following condition: 1 <= minimum <= maximum",
                      fn, fname, *lineNum, n[0], n[1]);
            return 0;
        }
        // With two numbers the default follows the minimum: "4 8" gives 4, 4 and 8. Equal numbers
        // are allowed.
        q->taskLimitMin = q->taskLimitDefault = n[0];
        q->taskLimitMax = n[1];
        break;
    case 3:
        if (n[0] > n[1] || n[1] > n[2]) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: TASKLIMIT value <%d %d %d> is not valid; "
                      "ignored. TASKLIMIT values must satisfy the following condition: 1 <= minimum <= default <= "
                      "maximum",
                      fn, fname, *lineNum, n[0], n[1], n[2]);
            return 0;
        }
        q->taskLimitMin = n[0];
        q->taskLimitDefault = n[1];
        q->taskLimitMax = n[2];
        break;
    default:
        break;
    }
    return 1;
}

// Reads a number with an optional unit directly behind it and returns seconds. Without a unit the
// number means hours: "90s" gives 90, "2m" gives 120 and "2" gives 7200. ZUK_NO_LIMIT stands for
// every refusal, including NULL, zero, trailing text and a result too large for int. Blanks are
// allowed around the whole but not between number and unit, so "2 m" is refused.
int getGraceTimeVal(const char *text)
{
    if (text == NULL)
        return ZUK_NO_LIMIT;
    std::string copy(text);
    const char *p = copy.c_str();
    while (isspace((unsigned char)*p))
        p++;
    const char *digits = p;
    while (isdigit((unsigned char)*p))
        p++;
    std::string number(digits, (size_t)(p - digits));
    char unit = 0;
    if (*p == 'h' || *p == 'm' || *p == 's')
        unit = *p++;
    while (isspace((unsigned char)*p))
        p++;
    if (*p != '\0' || number.empty())
        return ZUK_NO_LIMIT;
    int n = my_atoi(number.c_str(), MAX_COUNT + 1, 0);
    if (n == ZO_ATOI_MARKER)
        return ZUK_NO_LIMIT;
    if (unit == 's')
        return n;
    // The bounds are tested before the multiplication, so it cannot overflow.
    if (unit == 'm')
        return n < MAX_MINUTES ? n * 60 : ZUK_NO_LIMIT;
    // Reached for 'h' and for no unit alike. The largest accepted number, 596522, gives 2147479200
    // seconds.
    return n < 596523 ? n * 3600 : ZUK_NO_LIMIT;
}

// Takes exactly one number after comments are cut off. It returns 1 only when the limit was
// stored; empty, NULL, bad and overlong values all return 0 and leave the queue as it was.
int parseHostLimit(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn)
{
    if (value == NULL)
        return 0;
    cutAtHash(value);
    std::vector<std::string> words = queueValueWords(value);
    if (words.empty())
        return 0;
    int n = my_atoi(words[0].c_str(), MAX_COUNT + 1, 0);
    if (n == ZO_ATOI_MARKER) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: HOSTLIMIT_PER_JOB value <%s> is out of range of [1-2147483646]; ignored",
                  fn, fname, *lineNum, words[0].c_str());
        return 0;
    }
    if (words.size() > 1) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d: HOSTLIMIT_PER_JOB has too many parameters; "
                  "ignored. HOSTLIMIT_PER_JOB = maximum",
                  fn, fname, *lineNum);
        return 0;
    }
    q->hostLimitPerJob = n;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: HOSTLIMIT_PER_JOB <%d> in queue <%s> is effective", fname, n,
                  q->queueName != NULL ? q->queueName : "");
    return 1;
}

// Reads the permitted job sizes and derives the task limits from them, so it has to run after
// parseProcLimit for the list to take precedence. For "8 2 16 4" the default is 8, the first size
// written, and the sorted list 2 4 8 16 gives minimum 2 and maximum 16. One bad word refuses the
// whole list. Returns 1 when stored, 0 when refused, -1 for NULL or no memory.
int parseJobSizeList(char *value, struct queueInfoEnt *q, const char *fname, int *lineNum, const char *fn)
{
    if (value == NULL)
        return -1;
    cutAtHash(value);
    std::vector<std::string> words = queueValueWords(value);
    std::vector<int> sizes;
    for (const std::string &w : words) {
        int n = my_atoi(w.c_str(), MAX_COUNT + 1, 0);
        if (n == ZO_ATOI_MARKER) {
            zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: JOB_SIZE_LIST value <%s> is out of range of [1-2147483646]; ignored",
                      fn, fname, *lineNum, w.c_str());
            return 0;
        }
        sizes.push_back(n);
    }
    if (sizes.empty()) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: JOB_SIZE_LIST value <%s> is out of range of [1-2147483646]; ignored",
                  fn, fname, *lineNum, value);
        return 0;
    }
    // Allocated before any queue field changes, so running out of memory leaves the old list and
    // limits in place.
    int *array = (int *)calloc(sizes.size(), sizeof(int));
    if (array == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "calloc", (int)(sizes.size() * sizeof(int)));
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    // Must be worked out before the assignments below, which overwrite the values it compares.
    // Fields still at ZUK_NO_LIMIT count as not given and cause no warning.
    bool conflict = q->taskLimitDefault != ZUK_NO_LIMIT && q->taskLimitDefault != sizes[0];
    q->taskLimitDefault = sizes[0];
    // Sorting has to wait until the first size has been taken as the default. Duplicates are kept
    // and counted in numJobSizes.
    std::sort(sizes.begin(), sizes.end());
    if ((q->taskLimitMin != ZUK_NO_LIMIT && q->taskLimitMin != sizes.front()) ||
        (q->taskLimitMax != ZUK_NO_LIMIT && q->taskLimitMax != sizes.back()))
        conflict = true;
    q->taskLimitMin = sizes.front();
    q->taskLimitMax = sizes.back();
    std::copy(sizes.begin(), sizes.end(), array);
    free(q->jobSizeList);
    q->jobSizeList = array;
    q->numJobSizes = (int)sizes.size();
    if (conflict) {
        zo_syslog(LOG_WARNING,
                  "%s: File %s in section Queue ending at line %d: JOB_SIZE_LIST overrides TASKLIMIT to minimum=%d, "
                  "default=%d, maximum=%d",
                  fn, fname, *lineNum, q->taskLimitMin, q->taskLimitDefault, q->taskLimitMax);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return 1;
}

// Takes exactly one lower-case word and maps it to a code: vmsize to 1, freemem to 2. Anything
// else, NULL included, returns -1 without a message and leaves *orderBy alone, so reporting is up
// to the caller.
int parseGD_HostDefragOrderBy(const char *, const char *value, int, int *orderBy, const char *, int *,
                              const char *)
{
    std::vector<std::string> words = queueValueWords(value);
    if (words.size() != 1)
        return -1;
    if (words[0] == "freemem")
        *orderBy = 2;
    else if (words[0] == "vmsize")
        *orderBy = 1;
    else
        return -1;
    return 0;
}

namespace {

// Shared by the two public functions, which differ only in the flag word they pass. The NQS test
// reads attribFlags whichever word is changed, so that bit must be settled before other keys are
// read. A missing row, or an NQS queue, leaves the word as it was.
void binaryBit(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
               const char *key, int *word)
{
    if (row == NULL || row->value == NULL)
        return;
    if (q->attribFlags & QUEUE_ATTR_NQS) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s cannot be specified for an NQS queue; ignored",
                  "addBinaryAttributes", fname, *lineNum, key);
        zukerrno = ZUKE_CONF_WARNING;
        return;
    }
    bool on = false;
    if (!yesNoFlag(row->value, &on)) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d: %s value <%s> is not one of 'Y', 'y', 'n' or 'N'; "
                  "ignored",
                  "addBinaryAttributes", fname, *lineNum, key, row->value);
        zukerrno = ZUKE_CONF_WARNING;
    }
    if (on)
        *word |= bit;
    else
        *word &= ~bit;
}

}  // namespace

void addBinaryAttributes(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                         const char *key)
{
    binaryBit(fname, lineNum, q, row, bit, key, &q->attribFlags);
}

// Works on attribFlags3, so bit must be one defined for that word; the same number in attribFlags
// means a different attribute.
void addBinaryAttributes2(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row, int bit,
                          const char *key)
{
    binaryBit(fname, lineNum, q, row, bit, key, &q->attribFlags3);
}

// Stores the warning action of a queue. The value must not be NULL, as it is read at once. On -1
// the queue keeps its earlier action, because the new text replaces the old one only after it has
// passed the checks.
int parseWarnActCmd(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum, const char *)
{
    while (isspace((unsigned char)*value))
        value++;
    char *action = parseWarningAction(value);
    if (action == NULL) {
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    // SIG_CHKPNT is accepted by name without asking getSigVal; every other action has to be a
    // signal that it knows.
    if (strcmp(action, "SIG_CHKPNT") != 0 && getSigVal(action) < 0) {
        zo_syslog(LOG_ERR, "%s: File %s in section Queue at line %d: Value <%s> of %s is an invalid signal; ignored.",
                  "parseWarnActCmd", fname, *lineNum, value, "JOB_WARN_ACTION");
        zukerrno = ZUKE_CONF_WARNING;
        free(action);
        return -1;
    }
    free(q->jobWarningAction);
    // The queue takes over the heap text from parseWarningAction, so it is not freed here.
    q->jobWarningAction = action;
    return 0;
}

int parseQueueWarnPeriod(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum, const char *)
{
    q->jobWarningTimePeriod = parseWarningPeriod(value);
    // Zero and negative results count as failure alike; only a period of 1 or more returns 0.
    if (q->jobWarningTimePeriod < 1) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: Value <%s> of %s can't be converted to a positive "
                  "integer between 1 and %d; ignored.",
                  "parseQueueWarnPeriod", fname, *lineNum, value, "JOB_WARN_TIME_PERIOD", MAX_MINUTES);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    }
    return 0;
}

// Splits text such as "BASE[60] GRACE[5]" into pairs of key and bracketed value. On success the
// caller owns *result and must release it with freeKVPairs and then free. On -1 *error points to a
// fixed text that must not be freed. Brackets cannot be nested, and at least one section is
// required.
int parseConfigExpression(const char *text, KVPairs **result, const char **error)
{
    // Gives the error texts somewhere to go when the caller passes no error pointer, so the code
    // below can assign without testing.
    const char *dummy;
    const char **err = error != NULL ? error : &dummy;
    if (text == NULL || result == NULL) {
        *err = "function called with null input";
        return -1;
    }
    *result = NULL;
    if (strchr(text, ']') == NULL) {
        *err = "no section found";
        return -1;
    }
    std::vector<std::pair<std::string, std::string>> sections;
    std::string key, value;
    int depth = 0;
    const char *p = text;
    const char *lastClose = strrchr(text, ']');
    // The loop ends at the last ']', so every section it opens has been closed when it finishes.
    // An unmatched '[' behind that point is caught by the test for trailing characters.
    for (; p <= lastClose; p++) {
        if (*p == '[') {
            if (++depth > 1) {
                *err = "mismatching brackets";
                return -1;
            }
        } else if (*p == ']') {
            if (--depth < 0) {
                *err = "mismatching brackets";
                return -1;
            }
            // Text outside brackets since the last ']' is the key, still with its blanks: in
            // "BASE[60] GRACE[5]" the second key is collected as " GRACE" and stripped later.
            sections.emplace_back(key, value);
            key.clear();
            value.clear();
        } else if (depth == 0) {
            key += *p;
        } else {
            value += *p;
        }
    }
    for (; *p != '\0'; p++)
        if (*p != ' ' && *p != '\t') {
            *err = "characters appear after the final ']'";
            return -1;
        }
    KVPairs *out = (KVPairs *)calloc(1, sizeof(KVPairs));
    if (out == NULL) {
        *err = "memory allocation failed";
        return -1;
    }
    for (auto &s : sections) {
        char *k = stripStrDup(s.first.c_str()), *v = stripStrDup(s.second.c_str());
        // A section without a name, as in "[5]", is an error, while an empty value, as in
        // "GRACE[]", is passed on to the caller.
        if (k == NULL || v == NULL || k[0] == '\0') {
            *err = k == NULL || v == NULL ? "memory allocation failed" : "expression contains a section without a key";
            free(k);
            free(v);
            freeKVPairs(out);
            free(out);
            return -1;
        }
        // Pairs of their own: an empty value stays an empty text.
        kvPair *grown = (kvPair *)realloc(out->pairs, ((size_t)out->count + 1) * sizeof(kvPair));
        if (grown == NULL) {
            *err = "memory allocation failed";
            free(k);
            free(v);
            freeKVPairs(out);
            free(out);
            return -1;
        }
        out->pairs = grown;
        out->pairs[out->count].key = k;
        out->pairs[out->count].value = v;
        // Raised only after both texts are in place, so that freeKVPairs on an error path meets
        // complete pairs only. The texts of the current section are not in the list yet, which is
        // why the error paths free them separately.
        out->count++;
    }
    *result = out;
    return 0;
}

// Checks EXTENDABLE_RUNLIMIT and stores it in the queue as one normalised text. Returns 1 when the
// key is absent or stored and 0 when it is refused; a single bad section refuses the whole
// parameter, since addQueueKvs is called only at the end.
int parseExtendableRunLimit(struct keymap *keys, struct queueInfoEnt *q, const char *fname, int *lineNum,
                            const char *fn, struct zoInfo *info)
{
    const char *v = keys[(info != NULL ? info->numIndx : 0) + QK_EXTENDABLE_RUNLIMIT].value;
    if (v == NULL)
        return 1;
    static const char head[] = "%s: File %s in section Queue ending at line %d: ";
    char msg[1200];
    KVPairs *pairs = NULL;
    const char *error = NULL;
    if (parseConfigExpression(v, &pairs, &error) < 0) {
        snprintf(msg, sizeof msg, "Failed to parse EXTENDABLE_RUNLIMIT paramter: %s. Ignoring EXTENDABLE_RUNLIMIT for this queue.", error);
        zo_syslog(LOG_WARNING, (std::string(head) + "%s").c_str(), fn, fname, *lineNum, msg);
        return 0;
    }
    // BASE and INCREMENT accept nothing below 1, so -1 still standing after the loop means that
    // the section was not given. GRACE and REQUEUE are optional and default to 0.
    int base = -1, increment = -1, grace = 0, requeue = 0;
    bool ok = true;
    for (int i = 0; ok && i < pairs->count; i++) {
        const char *k = pairs->pairs[i].key, *val = pairs->pairs[i].value;
        // An empty msg means that the section was fine; the branches report a problem by filling
        // it. A section given twice is not an error and the later value wins.
        msg[0] = '\0';
        if (strcasecmp(k, "BASE") == 0 || strcasecmp(k, "INCREMENT") == 0) {
            int n = my_atoi(val, 525601, 0);
            if (n == ZO_ATOI_MARKER)
                snprintf(msg, sizeof msg, "%s value <%s> must be an integer in the range %d to %d minutes. Ignoring "
                         "EXTENDABLE_RUNLIMIT for this queue.", strcasecmp(k, "BASE") == 0 ? "BASE" : "INCREMENT",
                         val, 1, 525600);
            else
                (strcasecmp(k, "BASE") == 0 ? base : increment) = n;
        } else if (strcasecmp(k, "GRACE") == 0) {
            // The lower bound of -1 lets 0 through, unlike for BASE and INCREMENT, where it is 0.
            int n = my_atoi(val, 181, -1);
            if (n == ZO_ATOI_MARKER)
                snprintf(msg, sizeof msg, "GRACE value <%s> must be an integer in the range 0 to %d minutes. Ignoring "
                         "EXTENDABLE_RUNLIMIT for this queue.", val, 180);
            else
                grace = n;
        } else if (strcasecmp(k, "REQUEUE") == 0) {
            if (strcasecmp(val, "Y") == 0)
                requeue = 1;
            else if (strcasecmp(val, "N") == 0)
                requeue = 0;
            else
                snprintf(msg, sizeof msg, "REQUEUE value <%s> must be \"Y\" or \"N\". Ignoring EXTENDABLE_RUNLIMIT for "
                         "this queue.", val);
        } else {
            snprintf(msg, sizeof msg, "Unrecognized keyword <%s>. Ignoring EXTENDABLE_RUNLIMIT for this queue.", k);
        }
        if (msg[0] != '\0') {
            zo_syslog(LOG_WARNING, (std::string(head) + "%s").c_str(), fn, fname, *lineNum, msg);
            ok = false;
        }
    }
    // The messages in the loop print keys and values that belong to these pairs, so the pairs can
    // be released only now, on the good and the bad path alike.
    freeKVPairs(pairs);
    free(pairs);
    if (!ok)
        return 0;
    if (base < 0 || increment < 0) {
        zo_syslog(LOG_WARNING, (std::string(head) + "The EXTENDABLE_RUNLIMIT parameter requires the %s section to be "
                                                    "specified. Ignoring EXTENDABLE_RUNLIMIT for this queue.").c_str(),
                  fn, fname, *lineNum, base < 0 ? "BASE" : "INCREMENT");
        return 0;
    }
    char text[1024];
    // The stored form has all four sections in a fixed order, with REQUEUE as a number:
    // "increment[30] base[60] requeue[y]" becomes "BASE[60] INCREMENT[30] GRACE[0] REQUEUE[1]".
    snprintf(text, sizeof text, "BASE[%d] INCREMENT[%d] GRACE[%d] REQUEUE[%d]", base, increment, grace, requeue);
    addQueueKvs(q, "EXTENDABLE_RUNLIMIT", text);
    return 1;
}

// Frees one record with its name, in the form h_freeTab_ wants for table data. It accepts NULL. Do
// not use it on the elements of the queue's apsFactors, which are parts of one array.
void freeApsFactor(void *factor)
{
    struct apsFactorInfo *f = (struct apsFactorInfo *)factor;
    if (f == NULL)
        return;
    free(f->name);
    free(f);
}

namespace {

const char *const apsFactorNames[] = {"FS", "MEM", "SWAP", "PROC", "APP", "USER", "UG", "RSRC", "WORK", "JPRIORITY",
                                      "QPRIORITY"};
// The position is the kw number that apsValue and parseAbsPriority work with: 0 for WEIGHT, 1 for
// LIMIT, 2 for GRACE_PERIOD. Changing the order here means changing every test of kw.
const char *const apsKeywords[] = {"WEIGHT", "LIMIT", "GRACE_PERIOD"};
// The weight of a record that has none yet. Accepted weights lie strictly between -B and B, with B
// at 1000000, so no written weight can be mistaken for it.
#define APS_NOT_GIVEN 2147483648.0f

float apsBound()
{
    return DEFAULT_APS_BOUND;
}

void skipSpaceTab(char **p)
{
    while (**p == ' ' || **p == '\t')
        (*p)++;
}

// One item's value stored into its factor; false drops the item.
bool apsValue(hTab *table, int kw, const char *name, const char *value, struct queueInfoEnt *q, const char *fname,
              int *lineNum, const char *section, bool *noMemory)
{
    static const char afn[] = "parseAbsPriority";
    bool known = false;
    for (const char *f : apsFactorNames)
        known = known || strcmp(f, name) == 0;
    float B = apsBound();
    // The checks that follow read MAX_USER_PRIORITY and the queue's fairshare flag, so both must
    // be set before APS_PRIORITY is read. Otherwise JPRIORITY or FS is dropped although the
    // configuration allows it.
    struct parameterInfo *param = pConf != NULL ? pConf->param : NULL;
    if (!known) {
        zo_syslog(LOG_ERR, "%s: File %s %s at line %d: Invalid factor value <%s>, ignored", afn, fname, section, *lineNum, name);
    } else if (strcmp(name, "JPRIORITY") == 0 && (param == NULL || param->MAX_USER_PRIORITY <= 0)) {
        zo_syslog(LOG_ERR, "%s: File %s %s at line %d: APS factor JPRIORITY not permitted unless MAX_USER_PRIORITY is "
                           "defined in zuk.params.", afn, fname, section, *lineNum);
    } else if (strcmp(name, "FS") == 0 && !(q->attribFlags & QUEUE_ATTR_FAIRSHARE)) {
        zo_syslog(LOG_ERR, "%s: File %s %s at line %d: FAIRSHARE must be defined for this queue in order to use the FS "
                           "factor in its APS_PRIORITY string. Ignoring FS factor.", afn, fname, section, *lineNum);
    } else {
        float f = 0.0f;
        int grace = 0;
        char reason[160] = "";
        // Only GRACE_PERIOD goes through the reader of times with units; a number without a unit
        // therefore counts as hours.
        if (kw == 2) {
            grace = getGraceTimeVal(value);
            if (grace == 0 || grace == ZUK_NO_LIMIT)
                snprintf(reason, sizeof reason, "The GRACE_PERIOD of an APS factor must be a positive integer, possibly followed by s/m/h.");
        } else {
            // The upper bound doubles as the sign of a value that could not be read, which is why
            // both range tests below look for it first.
            f = my_atof(value, 2147483648.0f, -2147483648.0f);
            if (kw == 0 && (f == 2147483648.0f || f == 0.0f || f <= -B || f >= B))
                snprintf(reason, sizeof reason, "The WEIGHT of an APS factor must be non-zero and within the range %.2f to %.2f", -(double)B, (double)B);
            if (kw == 1 && (f == 2147483648.0f || f <= 0.0f || f >= B))
                snprintf(reason, sizeof reason, "The LIMIT of an APS factor must be a positive value less than %.2f", (double)B);
        }
        if (reason[0] != '\0') {
            zo_syslog(LOG_ERR, "%s: %s. Incorrect value <%s> given for %s of factor <%s>. Ignoring %s for this factor.",
                      fname, reason, value, apsKeywords[kw], name, apsKeywords[kw]);
        } else if (kw != 2 && f > -1e-8f && f < 1e-8f) {
            zo_syslog(LOG_ERR, "%s: The WEIGHT and LIMIT of an APS factor may not be within %.2e of zero.  Ignoring "
                               "value <%s> given for WEIGHT or LIMIT of factor <%s>.", fname, 1e-08, value, name);
            return false;
        } else {
            // Records are kept by factor name and shared by the three keywords, so the weight,
            // limit and grace period of one factor meet in one record, whatever order they are
            // written in.
            int isNew = 0;
            hEnt *e = h_addEnt_(table, name, &isNew);
            if (e == NULL) {
                *noMemory = true;
                return false;
            }
            struct apsFactorInfo *rec = (struct apsFactorInfo *)e->data;
            if (rec == NULL) {
                rec = (struct apsFactorInfo *)calloc(1, sizeof *rec);
                if (rec == NULL || (rec->name = strdup(name)) == NULL) {
                    free(rec);
                    *noMemory = true;
                    return false;
                }
                // These starting values also tell later items that nothing was given yet. An
                // accepted limit is below B and an accepted grace period is not 0, so neither can
                // look like its starting value.
                rec->weight = APS_NOT_GIVEN;
                rec->limit = B;
                e->data = rec;
            }
            // A factor repeated under the same keyword keeps its first value: of two weights for
            // MEM, 5 and then 7, the 5 stays.
            bool again = (kw == 0 && rec->weight != APS_NOT_GIVEN) || (kw == 1 && rec->limit != B) ||
                         (kw == 2 && rec->gracePeriod != 0);
            if (again) {
                zo_syslog(LOG_ERR, "%s: Factor <%s> cannot be specified more than once in each of "
                                   "WEIGHT/LIMIT/GRACE_PERIOD. Only the first %s definition for this factor is used.",
                          fname, name, apsKeywords[kw]);
                return false;
            }
            if (kw == 0)
                rec->weight = f;
            else if (kw == 1)
                rec->limit = f;
            else
                rec->gracePeriod = grace;
            return true;
        }
    }
    zukerrno = ZUKE_CONF_WARNING;
    return false;
}

}  // namespace

// Copies the factors that have a weight into one new array owned by the caller, names included.
// NULL with a count of 0 means either that no factor qualified or that memory ran out. Limits and
// grace periods of a factor without a weight are lost with it.
struct apsFactorInfo *sanityCheck4Factors(hTab *table, int *count, const char *, const char *fname, int *lineNum,
                                          const char *section)
{
    *count = 0;
    std::vector<struct apsFactorInfo *> kept;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(table, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        struct apsFactorInfo *f = (struct apsFactorInfo *)e->data;
        if (f == NULL)
            continue;
        if (f->weight == APS_NOT_GIVEN) {
            zo_syslog(LOG_WARNING, "%s: File %s %s at line %d: There is no WEIGHT Factor defined for the resource %s; Ignoring.",
                      "sanityCheck4Factors", fname, section, *lineNum, f->name);
            continue;
        }
        kept.push_back(f);
    }
    if (kept.empty())
        return NULL;
    struct apsFactorInfo *out = (struct apsFactorInfo *)calloc(kept.size(), sizeof *out);
    if (out == NULL)
        return NULL;
    for (size_t i = 0; i < kept.size(); i++) {
        // The struct copy first shares its name with the table's record, and the next line
        // replaces it with a copy of its own. If that copy fails the name is NULL, so the cleanup
        // frees only the names before this one and leaves the table's names to the table.
        out[i] = *kept[i];
        if ((out[i].name = strdup(kept[i]->name)) == NULL) {
            for (size_t j = 0; j < i; j++)
                free(out[j].name);
            free(out);
            return NULL;
        }
    }
    *count = (int)kept.size();
    return out;
}

// Reads text such as "WEIGHT [[FS, 10] [MEM, 20]] LIMIT [[FS, 100]]" into a temporary table and
// then replaces the queue's factors in one go. A structural mistake abandons the line, while a bad
// item costs only itself. Returns 0 when new factors are stored, otherwise -1 with the old ones
// untouched. The value must be writable, as the items are cut up in place.
int parseAbsPriority(struct queueInfoEnt *q, char *value, const char *fname, int *lineNum, const char *section)
{
    static const char afn[] = "parseAbsPriority";
    hTab table;
    h_initTab_(&table, 37);
    bool seen[3] = {false, false, false};
    bool fail = false, noMemory = false;
    // Reports a mistake in the layout of the line and ends the outer loop through fail. Every
    // format passed in must take the same four arguments; a NULL fname suppresses the message but
    // not the failure.
    auto structural = [&](const char *format) {
        if (fname != NULL)
            zo_syslog(LOG_ERR, format, afn, fname, section, *lineNum);
        fail = true;
    };
    char *p = value;
    skipSpaceTab(&p);
    while (!fail && *p != '\0') {
        char *word = getNextWord1_(&p);
        if (word == NULL) {
            structural("%s:File %s %s at line %d: WEIGHT, LIMIT or GRACE_PERIOD is missing");
            break;
        }
        int kw = -1;
        for (int i = 0; i < 3; i++)
            if (strcmp(word, apsKeywords[i]) == 0)
                kw = i;
        if (kw < 0) {
            structural("%s:File %s %s at line %d: wrong KEYWORD");
            break;
        }
        // A repeated keyword discards the whole line, unlike a factor repeated under one keyword,
        // where just the second item is dropped.
        if (seen[kw]) {
            zo_syslog(LOG_WARNING, "%s: Only one instance of WEIGHT/LIMIT/GRACE_PERIOD is allowed in APS_PRIORITY line. "
                                   "Ignoring APS_PRIORITY line.", fname != NULL ? fname : "");
            fail = true;
            break;
        }
        seen[kw] = true;
        skipSpaceTab(&p);
        if (*p != '[') {
            structural("%s: File %s %s at line %d: '[' is missing");
            break;
        }
        p++;
        skipSpaceTab(&p);
        for (;;) {
            // Closes the list of the current keyword and goes on to the next one. An empty list
            // gets here at once and is accepted, but the keyword still counts as seen.
            if (*p == ']') {
                p++;
                skipSpaceTab(&p);
                break;
            }
            if (*p != '[') {
                structural("%s: File %s %s at line %d: '[' or ']' is missing. Ignoring APS_PRIORITY");
                break;
            }
            p++;
            skipSpaceTab(&p);
            char *name = getNextWordSet(&p, ", ");
            if (name == NULL || name[0] == '\0') {
                structural("%s: File %s %s at line %d: No factor name specified");
                break;
            }
            std::string factor(name);
            skipSpaceTab(&p);
            if (*p != ',') {
                structural("%s: File %s %s at line %d: ','is missing");
                break;
            }
            p++;
            skipSpaceTab(&p);
            // The value runs up to the next ']', which is overwritten to end it. In "[FS, 10 ]"
            // the factor is FS and the value "10 " loses its trailing space below.
            char *close = strchr(p, ']');
            if (close == NULL) {
                structural("%s: File %s %s at line %d: ']' is missing");
                break;
            }
            *close = '\0';
            std::string itemValue(p);
            while (!itemValue.empty() && itemValue.back() == ' ')
                itemValue.pop_back();
            p = close + 1;
            skipSpaceTab(&p);
            // The result is ignored on purpose of the flow: a dropped item has been logged and the
            // loop goes on with the next one. Only running out of memory stops the reading.
            apsValue(&table, kw, factor.c_str(), itemValue.c_str(), q, fname, lineNum, section, &noMemory);
            if (noMemory) {
                fail = true;
                break;
            }
        }
    }
    int result = -1;
    if (!fail) {
        int count = 0;
        struct apsFactorInfo *factors = sanityCheck4Factors(&table, &count, afn, fname, lineNum, section);
        if (factors == NULL) {
            zo_syslog(LOG_ERR, "%s: File %s %s at line %d: No valid APS factor is defined. Ignored", afn, fname,
                      section, *lineNum);
        } else {
            // The old factors are released only once the new array is ready. Names are freed one
            // by one before the array that holds them.
            for (int i = 0; q->apsFactors != NULL && i < q->numApsFactors; i++)
                free(q->apsFactors[i].name);
            free(q->apsFactors);
            q->apsFactors = factors;
            q->numApsFactors = count;
            result = 0;
        }
    }
    // Runs on every path, after failures too. The queue keeps its own copies of the names, so
    // freeing the table's records does not affect it.
    h_freeTab_(&table, freeApsFactor);
    return result;
}
