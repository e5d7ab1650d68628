// Internal helpers of the base library: wildcard name matching, block
// tests, argument splitting and joining, small file operations, the host
// value and boot time, and the audit stubs of features this build lacks.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "lib.misc.h"
#include "misc.h"

int matchName(const char *pattern, const char *name)
{
    if (pattern == NULL || name == NULL)
        return 0;
    size_t i = 0;
    for (; pattern[i] != '\0' && pattern[i] != '['; i++) {
        if (pattern[i] == '*')
            return 1;
        if (name[i] == '\0' || name[i] == '[')
            return 0;
        if (pattern[i] != name[i])
            return 0;
    }
    return name[i] == '\0' || name[i] == '[' || name[i] == '/';
}

int matchNameEx(const char *pattern, const char *name)
{
    while (*pattern != '\0' && *name != '\0') {
        if (*pattern == '*') {
            while (*pattern == '*')
                pattern++;
            if (*pattern == '\0')
                return 1;
            for (; *name != '\0'; name++)
                if (matchNameEx(pattern, name))
                    return 1;
            return 0;
        }
        if (*pattern++ != *name++)
            return 0;
    }
    if (*name == '\0') {
        while (*pattern == '*')
            pattern++;
        return *pattern == '\0';
    }
    return 0;
}

int matchNameExWrap(const char *pattern, const char *name)
{
    if (pattern == NULL || name == NULL)
        return 0;
    std::string p(pattern, strcspn(pattern, "["));
    std::string n(name, strcspn(name, "["));
    if (p.empty() || n.empty())
        return 0;
    return matchNameEx(p.c_str(), n.c_str());
}

int nBlockExist(int count, int total, int block)
{
    if (count < 0 || total < 1 || block < 1)
        return 0;
    if (block == 1)
        return 1;
    return count <= (total / block) * block;
}

int matchNBlock2(int count, int total, int n, int *pairs)
{
    if (count < 0 || total < 1 || n < 1 || pairs == NULL)
        return 0;
    for (int i = 0; i < n; i++)
        if (nBlockExist(count, total, pairs[2 * i + 1]))
            return 1;
    return 0;
}

int readPassword(char *buffer)
{
    struct termios saved, quiet;
    int rc = 0;

    int haveAttrs = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!haveAttrs) {
        rc = -1;
    } else {
        quiet = saved;
        quiet.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
        if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) < 0)
            rc = -1;
    }
    // At end of input the buffer keeps what it held.
    if (scanf("%256s", buffer) != 1)
        clearerr(stdin);
    if (haveAttrs && tcsetattr(STDIN_FILENO, TCSANOW, &saved) < 0)
        rc = -1;
    return rc;
}

#define ARGS_INITIAL_SLOTS 10

char **parseCommandArgs(char *firstArg, char *line)
{
    size_t cap = ARGS_INITIAL_SLOTS, n = 0;
    char **argv = (char **)calloc(cap, sizeof(char *));
    if (argv == NULL)
        return NULL;
    // One slot always stays free for the closing NULL.
    auto push = [&](char *arg) -> bool {
        if (n + 1 >= cap) {
            char **grown = (char **)realloc(argv, 2 * cap * sizeof(char *));
            if (grown == NULL)
                return false;
            argv = grown;
            cap *= 2;
        }
        argv[n++] = arg;
        return true;
    };

    if (firstArg != NULL && !push(firstArg)) {
        free(argv);
        return NULL;
    }
    const char *p = line;
    if (line != NULL)
        while (*p == ' ' || *p == '\t')
            p++;
    if (line == NULL || *p == '\0') {
        argv[n] = NULL;
        return argv;
    }

    char *dst = line;
    if (!push(dst)) {
        free(argv);
        return NULL;
    }
    char quote = '\0';
    while (*p != '\0') {
        char c = *p++;
        if ((c == ' ' || c == '\t') && quote == '\0') {
            *dst++ = '\0';
            while (*p == ' ' || *p == '\t')
                p++;
            if (!push(dst)) {
                free(argv);
                return NULL;
            }
        } else if ((c == '"' || c == '\'') && quote == '\0') {
            quote = c;
        } else if (c == quote && quote != '\0') {
            quote = '\0';
        } else if (c == '\\' && quote != '\'') {
            // A backslash that ends the line is dropped.
            if (*p != '\0')
                *dst++ = *p++;
        } else {
            *dst++ = c;
        }
    }
    *dst = '\0';
    argv[n] = NULL;
    return argv;
}

char *trimCharInStr(const char *text, const char *set)
{
    if (text == NULL)
        return NULL;
    std::string out;
    for (const char *p = text; *p; p++)
        if (set == NULL || strchr(set, *p) == NULL)
            out += *p;
    if (out.empty())
        return NULL;
    return putstr_(out.c_str());
}

int FCLOSEUP(FILE **fp)
{
    if (fp == NULL || *fp == NULL) {
        zoerrno = ZOE_FILE_CLOSE;
        return 0;
    }
    int rc = fclose(*fp);
    *fp = NULL;
    if (rc < 0)
        zoerrno = ZOE_FILE_SYS;
    return rc;
}

void getExeFileName(void *)
{
}

char *argvmsg_(int argc, char **argv)
{
    static char msg[128];
    size_t len = 0;

    msg[0] = '\0';
    // A NULL entry ends the line early.
    for (int i = 0; i < argc && argv != NULL && argv[i] != NULL && len < sizeof(msg) - 1; i++) {
        int w = snprintf(msg + len, sizeof(msg) - len, "%s%s", i ? " " : "", argv[i]);
        if (w < 0)
            break;
        len += (size_t)w;
    }
    return msg;
}

#define COPY_BLOCK 512

int localCopyFile(const char *src, const char *dst)
{
    if (src == dst || src == NULL || dst == NULL)
        return -1;
    FILE *in = fopen(src, "r");
    if (in == NULL)
        return -1;
    FILE *out = fopen(dst, "w");
    if (out == NULL) {
        fclose(in);
        return -1;
    }
    char buf[COPY_BLOCK];
    int rc = 0;
    for (;;) {
        size_t n = fread(buf, 1, sizeof(buf), in);
        if (n == 0) {
            if (ferror(in))
                rc = -1;
            break;
        }
        if (fwrite(buf, 1, n, out) < n) {
            rc = -1;
            break;
        }
    }
    fclose(in);
    // A failed close can lose the last buffered block.
    if (fclose(out) != 0)
        rc = -1;
    return rc;
}

int createFile(void *, void *, void *, void *, void *)
{
    return -100;
}

int zo_CC_openAudit(void)
{
    return 2;
}

int zo_CC_doAudit(void)
{
    return 0;
}

int zo_CC_logEvent(void *, void *)
{
    return 0;
}

int zo_CC_bkConfig(void)
{
    return 0;
}

#define HOST_VALUE_UNKNOWN 50

int hostValue(void)
{
    static unsigned char value;

    if (value != 0)
        return value;
    const char *name = zo_getmyhostname2();
    if (name == NULL)
        return HOST_VALUE_UNKNOWN;
    for (const char *p = name; *p; p++)
        value = (unsigned char)(value + (signed char)*p);
    return value;
}

static const char *const uptimePaths[] = {
    "/usr/bin/uptime", "/usr/ucb/uptime", "/bin/uptime", "/usr/bsd/uptime", "/local/bin/uptime",
};

#define SECS_PER_DAY 86400
#define SECS_PER_HOUR 3600
#define SECS_PER_MIN 60

// Seconds since boot from the first six words of uptime, or -1.
static long uptimeSeconds(char w[6][32])
{
    char *w3 = w[2], *w4 = w[3];
    long days = 0, hours = 0, minutes = 0;

    if (strncmp(w4, "day", 3) == 0) {
        days = my_atoi(w3, ZO_ATOI_MARKER, -1);
        if (days == ZO_ATOI_MARKER)
            return -1;
        w3 = w[4];
        w4 = w[5];
    }
    char *colon = vyd_strchr(w3, ':');
    if (colon != NULL) {
        size_t len = strlen(w3);
        w3[len - 1] = '\0';
        *colon = '\0';
        hours = my_atoi(w3, 24, -1);
        minutes = my_atoi(colon + 1, 60, -1);
        if (hours == ZO_ATOI_MARKER || minutes == ZO_ATOI_MARKER)
            return -1;
    } else if (strncmp(w4, "hr", 2) == 0) {
        hours = my_atoi(w3, 24, -1);
        if (hours == ZO_ATOI_MARKER)
            return -1;
    } else if (strncmp(w4, "min", 3) == 0) {
        minutes = my_atoi(w3, 60, -1);
        if (minutes == ZO_ATOI_MARKER)
            return -1;
    }
    return days * SECS_PER_DAY + hours * SECS_PER_HOUR + minutes * SECS_PER_MIN;
}

int getBootTime(time_t *bootTime)
{
    static const char fname[] = "getBootTime";

    // The caller's LC_ALL and IFS come back on every exit.
    const char *oldLocale = getenv("LC_ALL");
    const char *oldIfs = getenv("IFS");
    std::string savedLocale = oldLocale ? oldLocale : "";
    std::string savedIfs = oldIfs ? oldIfs : "";
    setenv("LC_ALL", "C", 1);
    if (oldIfs != NULL)
        setenv("IFS", "", 1);

    int rc = -1;
    for (const char *path : uptimePaths) {
        FILE *fp = popen(path, "r");
        if (fp == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "popen");
            continue;
        }
        char w[6][32];
        int got = fscanf(fp, "%31s %31s %31s %31s %31s %31s", w[0], w[1], w[2], w[3], w[4], w[5]);
        if (got != 6) {
            pclose(fp);
            continue;
        }
        long up = uptimeSeconds(w);
        if (up >= 0) {
            *bootTime = time(NULL) - up;
            rc = 0;
        }
        pclose(fp);
        break;
    }

    if (oldIfs != NULL)
        setenv("IFS", savedIfs.c_str(), 1);
    setenv("LC_ALL", oldLocale != NULL ? savedLocale.c_str() : "", 1);
    return rc;
}
