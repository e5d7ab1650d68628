// Retries of a whole submission after communication failures: the error
// types and count that ZUK_MIRT_ERR_RETRY lists (and ZUK_MIRT_XDR_RETRY for
// XDR failures), read against the base error number, with the attempts
// bracketed by the master-name cache of the transport.
#include "zuk.submit.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "lib.msleep.h"
#include "zuk.master.h"

// The named error types and the base error numbers they stand for.
struct errType {
    const char *name;
    int number;
};
// ALL is a wildcard rather than an error of its own: listHas accepts any error once it meets
// RETRY_ERR_ALL, and typeNumber uses the same value as the upper end of its range. Names are
// matched in upper case.
static const struct errType errTypes[] = {
    {"BAD_XDR", ZOE_BAD_XDR}, {"MSG_SYS", ZOE_MSG_SYS}, {"TIMEOUT", ZOE_TIME_OUT},
    {"INTERNAL", ZOE_INTERNAL}, {"ALL", RETRY_ERR_ALL},
};

// A whole decimal number of 0 or more, saturated at INT_MAX; -1 otherwise.
static long wholeDecimal(const char *word)
{
    if (word == NULL || *word == '\0')
        return -1;
    long v = 0;
    for (const char *p = word; *p; p++) {
        if (!isdigit((unsigned char)*p))
            return -1;
        // Once the limit is reached, further digits are checked but no longer added, so
        // 99999999999 ends as 2147483647. A sign, a blank or a letter anywhere gives -1.
        if (v < 2147483647L)
            v = v * 10 + (*p - '0');
    }
    return v > 2147483647L ? 2147483647L : v;
}

// The base error number of a valid type word, else 0.
static int typeNumber(const char *word)
{
    for (const struct errType &t : errTypes)
        if (strcmp(word, t.name) == 0)
            return t.number;
    long v = wholeDecimal(word);
    // 0 fails the range test, so it can serve as the answer for an invalid word.
    return v >= 1 && v <= RETRY_ERR_ALL ? (int)v : 0;
}

int isValidErrorType(const char *word)
{
    return word != NULL && typeNumber(word) != 0;
}

// The result sits in one static buffer and must be used before the next call. Error 0 gives an
// empty text and a number without a name gives its digits, as does RETRY_ERR_ALL.
char *getErrorTypeByIndex(int err)
{
    static char text[256];
    text[0] = '\0';
    if (err == 0)
        return text;
    for (const struct errType &t : errTypes) {
        if (t.number == err && t.number != RETRY_ERR_ALL) {
            snprintf(text, sizeof text, "%s", t.name);
            return text;
        }
    }
    snprintf(text, sizeof text, "%d", err);
    return text;
}

int masterNameCacheEnabled(void)
{
    const char *v = zukParams[ZP_ZOR_CACHE_MASTER_NAME].paramValue;
    // An unset parameter keeps the cache on; just N or n turns it off.
    return v == NULL || strcasecmp(v, "N") != 0;
}

// Whether the blank-separated list names err or every error.
static bool listHas(const char *types, int err)
{
    for (const char *p = types; *p;) {
        while (*p == ' ')
            p++;
        if (*p == '\0')
            break;
        // atoi stops at the blank, so whole numbers are compared: in the list 12 34 the error 3
        // does not match.
        int n = atoi(p);
        if (n == err || n == RETRY_ERR_ALL)
            return true;
        while (*p && *p != ' ')
            p++;
    }
    return false;
}

int isRetryErrorType(const char *types, int err)
{
    static const char fname[] = "isRetryErrorType";
    // Without a list or an error there is nothing to retry, and nothing is logged.
    if (types == NULL || err == 0)
        return 0;
    if (listHas(types, err)) {
        zo_syslog(LOG_DEBUG, "%s: Error type <%s> is defined in ZUK_MIRT_ERR_RETRY.", fname, getErrorTypeByIndex(err));
        return 1;
    }
    zo_syslog(LOG_ERR, "%s: Error type <%s> is not defined in ZUK_MIRT_ERR_RETRY.", fname, getErrorTypeByIndex(err));
    return 0;
}

static void warnOverMax(const char *fname, const char *key)
{
    zo_syslog(LOG_WARNING,
              "%s: The configured number of retries in %s exceeds the maximum value. The maximum value (%d) will be "
              "used instead.",
              fname, key, RETRY_CNT_MAX);
}

// The next word of a strtok walk whose separators change with the place.
static char *nextWord(char **cursor, const char *separators)
{
    // The separator after the word is overwritten with a terminator, so the text must be writable,
    // and the returned word points into it.
    char *p = *cursor + strspn(*cursor, separators);
    if (*p == '\0') {
        *cursor = p;
        return NULL;
    }
    char *end = p + strcspn(p, separators);
    if (*end != '\0')
        *end++ = '\0';
    *cursor = end;
    return p;
}

// Returns the retry count, 0 when nothing usable is configured, or -1 without memory. The caller
// frees *types, which stays null when the result is 0 for those reasons or -1.
int getRetryTimesAndTypes(char **types)
{
    static const char fname[] = "getRetryTimesAndTypes";
    *types = NULL;
    const char *value = zukParams[ZP_ZUK_MIRT_ERR_RETRY].paramValue;
    if (value == NULL)
        return 0;

    std::string work(value), list, shown;
    bool all = false, afterTypes = false;
    long count = 0;
    // The walk keeps pointers into work, so work must not change size until it ends.
    char *cursor = &work[0];
    // For RETRY_CNT[3] ERR_TYPE[TIMEOUT BAD_XDR] the words are RETRY_CNT, then 3 taken inside the
    // first branch, ERR_TYPE, TIMEOUT and BAD_XDR. The closing bracket separates words here once
    // types are being read.
    for (char *w = nextWord(&cursor, " ["); w != NULL; w = nextWord(&cursor, afterTypes ? " []" : " [")) {
        if (strcmp(w, "RETRY_CNT") == 0) {
            char *n = nextWord(&cursor, " []");
            // A missing or malformed number gives -1 and keeps the earlier count, 0 at first,
            // which later turns into the default.
            long v = wholeDecimal(n);
            if (v >= 0)
                count = v;
            if (n == NULL)
                break;
            continue;
        }
        if (strcmp(w, "ERR_TYPE") == 0) {
            afterTypes = true;
            continue;
        }
        // Words before ERR_TYPE get 0 and are skipped, as are unknown ones after it.
        int number = afterTypes ? typeNumber(w) : 0;
        if (number == 0)
            continue;
        if (number == RETRY_ERR_ALL)
            all = true;
        if (!list.empty()) {
            list += ' ';
            shown += ' ';
        }
        list += std::to_string(number);
        bool named = !isdigit((unsigned char)*w);
        shown += w;
        if (named && number != RETRY_ERR_ALL)
            shown += ":" + std::to_string(number);
    }

    // A count alone is not enough: without a valid type there are no retries from this setting.
    if (list.empty()) {
        zo_syslog(LOG_WARNING, "%s: No valid error type defined in ZUK_MIRT_ERR_RETRY <%s>.", fname, value);
        return 0;
    }
    if (count == 0) {
        count = RETRY_CNT_DEFAULT;
        zo_syslog(LOG_WARNING, "%s: The format for RETRY_CNT is not valid. The default value (%d) will be used instead.",
                  fname, RETRY_CNT_DEFAULT);
    } else if (count > RETRY_CNT_MAX) {
        count = RETRY_CNT_MAX;
        warnOverMax(fname, "ZUK_MIRT_ERR_RETRY");
    }
    // ALL covers the other numbers, so the list shrinks to that one entry.
    if (all) {
        list = std::to_string(RETRY_ERR_ALL);
        zo_syslog(LOG_DEBUG, "%s: Type ALL is enabled", fname);
    }
    *types = strdup(list.c_str());
    if (*types == NULL) {
        zukerrno = ZUKE_NO_MEM;
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "malloc");
        return -1;
    }
    zo_syslog(LOG_DEBUG,
              "%s: ZUK_MIRT_ERR_RETRY is defined as <%s>, retry times is <%d>, retry type (and error number) is <%s>.",
              fname, value, (int)count, shown.c_str());
    return (int)count;
}

static void forget(char **name)
{
    free(*name);
    *name = NULL;
}

// One attempt inside the bracket of the general master-name cache.
static int64_t attempt(struct submit *req, struct submitJobReply *reply, int copyFlag, bool cacheOn)
{
    if (cacheOn)
        _cacheMasterName();
    int64_t jobId = zuk_submit2(req, reply, copyFlag);
    // Closed whether the attempt worked or not, so that a retry opens a fresh bracket.
    if (cacheOn)
        clearCachedMasterName();
    return jobId;
}

static bool sameName(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

// Makes one attempt and then up to count retries, so a count of 3 allows four attempts. The retry
// settings are read after a failed first attempt. The name globals and the submission flag are
// cleared on both ways out.
int64_t zuk_submit_withretry(struct submit *req, struct submitJobReply *reply, int copyFlag)
{
    static const char fname[] = "zuk_submit_withretry()";
    isUsedBySubmission = 1;
    getMasterAndClusterNameFromCache();
    bool cacheOn = masterNameCacheEnabled() != 0;

    int64_t jobId = attempt(req, reply, copyFlag, cacheOn);
    char *types = NULL;
    if (jobId < 0) {
        int count = getRetryTimesAndTypes(&types);
        if (count < 0) {
            free(types);
            forget(&subCachedMasterName);
            forget(&subCachedClusterName);
            forget(&orgMasterName);
            forget(&orgClusterName);
            isUsedBySubmission = 0;
            return -1;
        }
        const char *xdrText = getenv("ZUK_MIRT_XDR_RETRY");
        long xdrRetry = wholeDecimal(xdrText);
        bool xdrSet = xdrRetry >= 0;
        // The XDR count replaces the listed one when the first failure is an XDR error that the
        // type list does not cover; 0 becomes the default.
        if (xdrSet && zoerrno == ZOE_BAD_XDR && (types == NULL || !listHas(types, ZOE_BAD_XDR))) {
            if (xdrRetry < 1) {
                xdrRetry = RETRY_CNT_DEFAULT;
            } else if (xdrRetry > RETRY_CNT_MAX) {
                xdrRetry = RETRY_CNT_MAX;
                warnOverMax(fname, "ZUK_MIRT_XDR_RETRY");
            }
            count = (int)xdrRetry;
            zo_syslog(LOG_DEBUG, "%s: ZUK_MIRT_XDR_RETRY is defined and retry time is changed to <%d>.", fname, count);
        }
        for (int used = 0; jobId < 0 && used < count; used++) {
            int err = zoerrno;
            // Judged anew for each failure: an error that does not qualify stops the retries even
            // with some left. The XDR test comes first, so with that variable set the error needs
            // no entry in the list.
            if (!((xdrSet && err == ZOE_BAD_XDR) || isRetryErrorType(types, err)))
                break;
            zo_syslog(LOG_DEBUG,
                      "%s: Encountered the error <%s>. Your request will be submitted again in 3 seconds unless it has "
                      "reached its retry limit. Retries/Total: <%d/%d>.",
                      fname, getErrorTypeByIndex(err), used, count);
            millisleep_(SUBMIT_RETRY_PAUSE * MS_PER_SECOND);
            flagFloatClient = 0;
            // Dropped so that the next attempt does not start with the names of the failed one.
            // The org names stay, as they are compared after the loop.
            forget(&subCachedMasterName);
            forget(&subCachedClusterName);
            jobId = attempt(req, reply, copyFlag, cacheOn);
        }
    }
    free(types);

    // The update needs both names, and then either flagFloatClient or a name that differs from its
    // org counterpart. The null tests come first because sameName passes its arguments straight to
    // strcmp.
    if (subCachedMasterName != NULL && subCachedClusterName != NULL &&
        (flagFloatClient || (orgMasterName != NULL && orgClusterName != NULL &&
                             (!sameName(subCachedMasterName, orgMasterName) ||
                              !sameName(subCachedClusterName, orgClusterName)))))
        updateMasterAndClusterNameForCache();

    forget(&subCachedMasterName);
    forget(&subCachedClusterName);
    forget(&orgMasterName);
    forget(&orgClusterName);
    isUsedBySubmission = 0;
    return jobId;
}
