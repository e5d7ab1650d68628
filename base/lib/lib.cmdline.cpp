// Command-line and environment helpers shared by the commands and both
// libraries: the long-option parser, token splitters, the -V banner, wait
// status texts, request reference numbers and the administrator checks.
// Results in static buffers are overwritten by the next call.
#include <ctype.h>
#include <errno.h>
#include <getopt.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zo.h"
#include "lib.cmdline.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.err.h"

// Turns raw command-line text, environment settings and cluster facts into values that the
// commands can act on. The parsers keep their place outside themselves: my_getopt advances the
// optind and optarg of getopt, while getNextToken moves a cursor owned by its caller, and
// getValPair is built on it. The administrator check is a chain: isZORAdmin has getZORAdmins_
// refresh ZORAdmins, then isZORAdmin_ compares names with that list. ZORAdmins and the reference
// counters are plain statics changed without a lock, so calls from several threads need one of
// their own.
struct zorAdmins ZORAdmins = {0, NULL};

// Texts of the version banner.
#define ZO_MAKER_NAME      "Zorwright"
#define ZO_BRAND_WORD      "Orbis"
#define ZO_FORMER_BRAND    "Vantle"
#define ZO_PRODUCT_VERSION "10.1.0"
#define ZO_BUILD_NUMBER    "100100"
#define ZO_BUILD_DATE      "Dec 16 2026"
#if defined(__x86_64__)
#define ZO_BINARY_TYPE "linux-x86_64"
#elif defined(__aarch64__)
#define ZO_BINARY_TYPE "linux-aarch64"
#else
#define ZO_BINARY_TYPE "linux"
#endif

// Puts a parser message where the caller wants it.
static void optMessage(char *errMsg, const char *fmt, const char *prog, const char *what)
{
    // The format must take exactly two strings, the program name and the option, and errMsg must
    // offer ZO_GETOPT_MSG_LEN bytes.
    if (errMsg != NULL)
        snprintf(errMsg, ZO_GETOPT_MSG_LEN, fmt, prog, what);
    else
        fprintf(stderr, fmt, prog, what);
}

// Returns the matched name, NULL when the options end, or ":" on an error. In optList a '|' ends a
// flag and a ':' ends a name with an argument: with "m:q|", both "-m h1" and "-mh1" give "m" with
// optarg "h1". Entries are tried in order and a prefix is enough to match, so longer names must
// come first: with "h|help|", "-help" stops at h and is refused.
char *my_getopt(int argc, char **argv, const char *optList, char *errMsg)
{
    static char attachedName[ZO_OPTNAME_LEN];
    static char optName[ZO_OPTNAME_LEN];

    if (optind >= argc || argv[optind] == NULL || argv[optind][0] != '-')
        return NULL;
    const char *word = argv[optind];
    const char *cand = word[1] == '\0' ? word : word + 1;
    // Any word beginning with two dashes is consumed and ends the options.
    if (word[1] == '-') {
        optind++;
        return NULL;
    }
    if (optList == NULL)
        return NULL;
    optarg = NULL;
    const char *prog = argv[0] != NULL ? argv[0] : "";

    const char *entry = optList;
    for (;;) {
        // Errors leave optind on the offending word, so calling again without moving it reports
        // the same word.
        if (*entry == '\0') {
            optMessage(errMsg, "%s: illegal option -- %s\n", prog, cand);
            return (char *)":";
        }
        size_t len = strcspn(entry, "|:");
        char kind = entry[len];
        if (kind == '\0')
            return (char *)":";
        bool takesArg = kind == ':';
        size_t copyLen = len < ZO_OPTNAME_LEN - 1 ? len : ZO_OPTNAME_LEN - 1;

        if (strncmp(entry, cand, len) == 0 && cand[len] == '\0') {
            if (takesArg) {
                if (optind + 1 >= argc || argv[optind + 1] == NULL) {
                    optMessage(errMsg, "%s: option requires an argument -- %s\n", prog, cand);
                    return (char *)":";
                }
                optarg = argv[optind + 1];
                optind += 2;
            } else {
                optind++;
            }
            memcpy(optName, entry, copyLen);
            optName[copyLen] = '\0';
            return optName;
        }
        if (strncmp(entry, cand, len) == 0) {
            memcpy(attachedName, entry, copyLen);
            attachedName[copyLen] = '\0';
            if (!takesArg) {
                optMessage(errMsg, "%s: option cannot have an argument -- %s\n", prog, attachedName);
                return (char *)":";
            }
            optarg = (char *)cand + len;
            optind++;
            return attachedName;
        }
        entry += len + 1;
    }
}

// Skips one leading separator and returns the text up to the next ':' or '='. For "a:b=c"
// successive calls give "a", "b", "c" and NULL; "a::b" gives an empty token in the middle. A blank
// is skipped in front but does not end a token.
char *getNextToken(char **cursor)
{
    static char token[ZO_TOKEN_LEN];

    if (cursor == NULL || *cursor == NULL)
        return NULL;
    char *p = *cursor;
    if (*p == ':' || *p == '=' || *p == ' ')
        p++;
    *cursor = p;
    if (*p == '\0')
        return NULL;
    char *colon = vyd_strchr(p, ':');
    char *equal = vyd_strchr(p, '=');
    char *end = colon;
    if (end == NULL || (equal != NULL && equal < end))
        end = equal;
    size_t len = end != NULL ? (size_t)(end - p) : strlen(p);
    // The cursor stays in front of an overlong token, so later calls return NULL as well.
    if (len >= sizeof(token))
        return NULL;
    memcpy(token, p, len);
    token[len] = '\0';
    *cursor = p + len;
    return token;
}

// Reads "3,7" or "3/7" into both numbers. "3" sets the first and ",7" the second, the other
// keeping ZO_ATOI_MARKER. A lone separator or a non-integer part gives -1; no token at all gives 0
// with both markers in place.
int getValPair(char **cursor, int *first, int *second)
{
    *first = ZO_ATOI_MARKER;
    *second = ZO_ATOI_MARKER;
    char *tok = getNextToken(cursor);
    if (tok == NULL || *tok == '\0')
        return 0;

    char buf[ZO_TOKEN_LEN];
    mystrncpy(buf, tok, sizeof(buf));
    char *before = buf;
    char *after = NULL;
    char *sep = strpbrk(buf, ",/");
    if (sep != NULL) {
        *sep = '\0';
        if (sep[1] != '\0')
            after = sep + 1;
    }
    if (*before == '\0')
        before = NULL;
    if (before == NULL && after == NULL)
        return -1;
    if ((before != NULL && !isint_(before)) || (after != NULL && !isint_(after)))
        return -1;
    if (before != NULL)
        *first = atoi(before);
    if (after != NULL)
        *second = atoi(after);
    return 0;
}

// Returns the number of words, -1 for a NULL argument, or -2 for no words, an unmatched quote or
// lack of memory. Quotes group blanks but do not join: ab'c d' gives "ab" and "c d". The caller
// owns the array and its strings.
int parseString2Tokens(const char *text, int extra, char ***tokens, int *count)
{
    static const char fname[] = "parseString2Tokens()";

    if (logclass & LC_TRACE) {
        zo_syslog(LOG_DEBUG, "%s: Entering...", fname);
        zo_syslog(LOG_DEBUG, "%s: string=%s extra=%d", fname, text != NULL ? text : "(null)", extra);
    }
    if (text == NULL || tokens == NULL || count == NULL)
        return -1;
    *tokens = NULL;
    *count = 0;

    std::vector<char *> found;
    auto fail = [&found]() {
        for (char *t : found)
            free(t);
        return -2;
    };
    const char *p = text;
    for (;;) {
        while (*p != '\0' && isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            break;
        const char *start;
        size_t len;
        if (*p == '\'') {
            start = p + 1;
            const char *close = strchr(start, '\'');
            if (close == NULL) {
                if (logclass & LC_TRACE)
                    zo_syslog(LOG_DEBUG, "%s: Unmatched '", fname);
                return fail();
            }
            len = (size_t)(close - start);
            p = close + 1;
        } else {
            start = p;
            len = strcspn(p, " '");
            p += len;
        }
        char *tok = strndup(start, len);
        if (tok == NULL)
            return fail();
        found.push_back(tok);
    }
    if (found.empty())
        return -2;

    // The extra slots come zeroed from calloc, so the array ends in NULL only when extra is at
    // least 1.
    size_t slots = found.size() + (extra > 0 ? (size_t)extra : 0);
    char **array = (char **)calloc(slots, sizeof(char *));
    if (array == NULL)
        return fail();
    memcpy(array, found.data(), found.size() * sizeof(char *));
    *tokens = array;
    *count = (int)found.size();
    return *count;
}

// Malformed text leaves both outputs untouched, so callers must preset them. An upper end above
// 65535 becomes 0: "1024-70000" gives 1024 and 0, which checkZORUDPPortRangeParam refuses.
void parseDulmPortRange(const char *text, uint16_t *low, uint16_t *high)
{
    char buf[512];

    if (text == NULL || strlen(text) >= sizeof(buf))
        return;
    mystrncpy(buf, text, sizeof(buf));
    char *dash = vyd_strchr(buf, '-');
    if (dash == NULL)
        return;
    *dash = '\0';
    if (!isint_(buf) || !isint_(dash + 1))
        return;
    int hi = atoi(dash + 1);
    *low = (uint16_t)atoi(buf);
    *high = hi < 65536 ? (uint16_t)hi : 0;
}

// A NULL value is stored as an empty string, not removed; an empty name is ignored and counts as
// success.
int putEnv(const char *name, const char *value)
{
    if (name == NULL || *name == '\0')
        return 0;
    return setenv(name, value != NULL ? value : "", 1);
}

// Programs started for a root caller must not inherit a dynamic loader
// path or preload list, so the variables go away rather than being blanked.
int removeLDenvVariables(void)
{
    if (getuid() != 0)
        return 0;
    if (getenv("LD_LIBRARY_PATH") != NULL && unsetenv("LD_LIBRARY_PATH") != 0)
        return -1;
    if (getenv("LD_PRELOAD") != NULL && unsetenv("LD_PRELOAD") != 0)
        return -2;
    return 0;
}

// Replaces a local display by one naming this host: on hostA, "DISPLAY=localhost:10.0" becomes
// "DISPLAY=hostA:10.0". The result is either entry itself or the static buffer, so it must not be
// freed.
char *chDisplay_(char *entry)
{
    static char display[ZO_DISPLAY_LEN];
    static const char prefix[] = "DISPLAY=";

    if (entry == NULL || strncmp(entry, prefix, sizeof(prefix) - 1) != 0)
        return entry;
    char *value = entry + sizeof(prefix) - 1;
    if (strncmp(value, "unix:", 5) == 0 || strncmp(value, "localhost:", 10) == 0)
        value = strchr(value, ':');
    if (*value != ':')
        return entry;
    char *host = zo_getmyhostname2();
    if (host == NULL)
        return entry;
    int n = snprintf(display, sizeof(display), "%s=%s%s", "DISPLAY", host, value);
    // A rewrite that does not fit is no display at all: keep the original.
    if (n < 0 || (size_t)n >= sizeof(display))
        return entry;
    return display;
}

// Returns a pointer into cmdLine that is not terminated at the word's end; only cmdLen bounds it.
// An unclosed quote runs to the end of the text.
char *getCmdPathName_(const char *cmdLine, int *cmdLen)
{
    *cmdLen = 0;
    if (cmdLine == NULL)
        return NULL;
    const char *p = cmdLine;
    while (*p == ' ' || *p == '\t' || *p == '\n')
        p++;
    if (*p == '"' || *p == '\'') {
        const char *start = p + 1;
        const char *close = vyd_strchr(start, *p);
        *cmdLen = (int)(close != NULL ? close - start : (ptrdiff_t)strlen(start));
        return (char *)start;
    }
    *cmdLen = (int)strcspn(p, "; &><|\t\n");
    return (char *)p;
}

// Swaps the first word and keeps the old arguments: "ls -l /tmp" with "/opt/run/ls -a" gives
// "/opt/run/ls -l /tmp". That is 11 - 2 + 10 = 19 characters, so outLen must be at least 20. The
// result is complete before it is copied out, so the output may overlap an input.
int replace1stCmd_(const char *oldCmdArgs, const char *newCmdArgs, char *outCmdArgs, int outLen)
{
    if (oldCmdArgs == NULL || newCmdArgs == NULL || outCmdArgs == NULL)
        return -1;
    int oldLen, newLen;
    const char *oldWord = getCmdPathName_(oldCmdArgs, &oldLen);
    const char *newWord = getCmdPathName_(newCmdArgs, &newLen);
    size_t total = strlen(oldCmdArgs);

    if ((long long)newLen - oldLen + (long long)total >= outLen)
        return -1;
    size_t head = (size_t)(oldWord - oldCmdArgs);
    const char *tail = oldWord + oldLen;
    std::string out(oldCmdArgs, head);
    out.append(newWord, (size_t)newLen);
    out.append(tail);
    memcpy(outCmdArgs, out.c_str(), out.size() + 1);
    return 0;
}

// Cuts at the last slash or backslash: "/a/b/c" gives "/a/b". "/c" and "c" both give NULL.
char *getLowestDir_(const char *path)
{
    static char dir[ZO_LOWESTDIR_LEN];

    if (path == NULL)
        return NULL;
    const char *slash = vyd_strrchr(path, '/');
    const char *bslash = vyd_strrchr(path, '\\');
    const char *sep = slash;
    if (sep == NULL || (bslash != NULL && bslash > sep))
        sep = bslash;
    if (sep == NULL || sep == path)
        return NULL;
    size_t len = (size_t)(sep - path);
    // Cutting a long path would name a different directory.
    if (len >= sizeof(dir))
        return NULL;
    memcpy(dir, path, len);
    dir[len] = '\0';
    return dir;
}

int isZORVantleCompatible(void)
{
    struct config_param params[] = {
        {"ZOR_VANTLE_COMPATIBILITY", NULL},
        {NULL, NULL},
    };
    // A set-id program takes no configuration directory from its caller.
    const char *dir = secure_getenv("ZOR_ENVDIR");
    zo_readconfenv(params, dir != NULL ? dir : "/etc");
    int on = params[0].paramValue != NULL && strcasecmp(params[0].paramValue, "y") == 0;
    free(params[0].paramValue);
    return on;
}

int zo_checkOptionV(int argc, char **argv)
{
    if (argv != NULL && argv[0] != NULL) {
        const char *base = strrchr(argv[0], '/');
        putEnv("ZOR_INVOKE_CMD", base != NULL ? base + 1 : argv[0]);
    }
    if (argc >= 2 && argv != NULL && argv[1] != NULL && strcmp(argv[1], "-V") == 0) {
        fprintf(stderr, "%s %s ZOR %s build %s, %s\n", ZO_MAKER_NAME,
                isZORVantleCompatible() ? ZO_FORMER_BRAND : ZO_BRAND_WORD,
                ZO_PRODUCT_VERSION, ZO_BUILD_NUMBER, ZO_BUILD_DATE);
        fprintf(stderr, "Copyright %s 2026. All rights reserved.\n", ZO_MAKER_NAME);
        fprintf(stderr, "Government users: use, duplication or disclosure is "
                        "restricted by the licence agreement.\n");
        fprintf(stderr, "\n");
        fprintf(stderr, "  binary type: %s\n", ZO_BINARY_TYPE);
        exit(0);
    }
    return 0;
}

// Decodes a wait status by its two low bytes: 256 reads as exit code 1, 9 as signal 9 and 0x137f
// as stopped by 19. The core bit is masked off in the signal text, so 139 reads as signal 11.
char *exitStatus2str(int status)
{
    static char text[ZO_EXITSTATUS_LEN];
    int low = status & 0xff;
    int high = (status >> 8) & 0xff;

    if (low == 0)
        snprintf(text, sizeof(text), "Exited with code %d", high);
    else if (high == 0)
        snprintf(text, sizeof(text), "Terminated by signal %d", status & 0x7f);
    else if (low == 0x7f)
        snprintf(text, sizeof(text), "Stopped by signal %d", high);
    else if (status & 0x80)
        snprintf(text, sizeof(text), "Core dump");
    else
        snprintf(text, sizeof(text), "Invalid status %d", status);
    return text;
}

int getRefNum_(void)
{
    static int counter = 0;
    static bool seeded = false;

    if (!seeded) {
        // The seed spreads processes 20 numbers apart: pid 1234 seeds 24680 and first returns
        // 24681. The largest seed is 32740, below the limit.
        counter = (int)(getpid() % 1638) * 20;
        seeded = true;
    }
    if (++counter >= ZO_REFNUM_LIMIT)
        counter = 1;
    return counter;
}

// ORs the number into the upper 16 bits, which must be zero beforehand; the lower half is kept.
// The limit of 32760 fits that half.
void packRefNum_(uint32_t *word)
{
    static uint32_t counter = 1;

    *word |= counter << 16;
    if (++counter >= ZO_REFNUM_LIMIT)
        counter = 1;
}

void getZORAdmins_(void)
{
    struct clusterInfo *cl = zo_clusterinfo(NULL, NULL, NULL, 0, 0);
    // A failed query keeps the previous list, so checks go on with the last names fetched.
    if (cl == NULL)
        return;
    freeStrings_(ZORAdmins.adminNames, ZORAdmins.nAdmins);
    ZORAdmins.adminNames = NULL;
    ZORAdmins.nAdmins = 0;
    if (cl->nAdmins <= 0 || cl->admins == NULL)
        return;

    char **names = (char **)calloc((size_t)cl->nAdmins, sizeof(char *));
    if (names == NULL)
        return;
    for (int i = 0; i < cl->nAdmins; i++) {
        names[i] = strdup(cl->admins[i] != NULL ? cl->admins[i] : "");
        if (names[i] == NULL) {
            freeStrings_(names, i);
            return;
        }
    }
    // Published only when complete, so running out of memory leaves an empty list that matches
    // nobody.
    ZORAdmins.adminNames = names;
    ZORAdmins.nAdmins = cl->nAdmins;
}

int isZORAdmin_(const char *userName)
{
    if (userName == NULL)
        return 0;
    bool strip = genParams_[GP_ZOR_USER_DOMAIN].paramValue != NULL;
    const char *user = strip ? stripDomainFromUsrName(userName) : userName;
    for (int i = 0; i < ZORAdmins.nAdmins; i++) {
        const char *admin = ZORAdmins.adminNames[i];
        if (strip)
            admin = stripDomainFromUsrName(admin);
        if (strcmp(user, admin) == 0)
            return 1;
    }
    return 0;
}

// Uid 0 passes without a query; other users cost a fresh fetch of the list on each call.
int isZORAdmin(const zorAuth *auth)
{
    if (auth == NULL)
        return 0;
    if (auth->uid == 0)
        return 1;
    getZORAdmins_();
    return isZORAdmin_(auth->userName);
}

static void logQueryFailed(const char *op)
{
    const char *fmt = failedZoFmt_;
    zo_syslog(LOG_ERR, fmt, "isMasterCrossPlatform()", op);
}

// The answer is cached once both types are known. Failures return 0 without being cached, so the
// next call asks again.
int isMasterCrossPlatform(void)
{
    static int crossPlatform = -1;

    if (crossPlatform != -1)
        return crossPlatform;
    char *master = zo_getmastername();
    if (master == NULL) {
        logQueryFailed("zo_getmastername");
        return 0;
    }
    // The type comes back in a static buffer that the next query reuses.
    char *type = zo_gethosttype(master);
    if (type == NULL) {
        logQueryFailed("zo_gethosttype");
        return 0;
    }
    std::string masterType(type);
    type = zo_gethosttype(NULL);
    if (type == NULL) {
        logQueryFailed("zo_gethosttype");
        return 0;
    }
    bool masterNT = strncasecmp(masterType.c_str(), "NT", 2) == 0;
    bool localNT = strncasecmp(type, "NT", 2) == 0;
    crossPlatform = masterNT != localNT;
    return crossPlatform;
}

// Crossing is allowed unless the setting is "NO" in any case; NULL allows it.
int isAllowCross(const char *setting)
{
    return setting != NULL && strcasecmp(setting, "NO") == 0 ? 0 : 1;
}
