// Text operations of the batch library that belong to no one record: the
// Unix and Windows halves of two-part directory settings, dynamic path
// patterns, job-group and job-name checks, trimming, substring edits, a
// growing formatted string, percentages, provisioning policy steps, and a
// plain blocking TCP connect.
#include "zuk.h"
#include "zuk.misc.h"
#include "lib.host.h"

#include <ctype.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

static const size_t PATH_CONVERT_MAX = 4096;
static const size_t LONGER_STRING_MIN = 256;

int chkPattern(const char *text)
{
    if (text == NULL || text[0] != '%' || text[1] == '\0')
        return 0;
    char c = text[1];
    return c == 'C' || c == 'H' || c == 'P' || c == 'U' || (c == 'J' && text[2] == 'G');
}

// Cuts a two-part directory setting at its bar, dropping the white space
// before it; the Windows part, or NULL when there is no bar.
static char *cutAtBar(char *dirSpec)
{
    char *bar = strchr(dirSpec, '|');
    if (bar == NULL)
        return NULL;
    char *end = bar;
    while (end > dirSpec && isspace((unsigned char)end[-1]))
        end--;
    *end = '\0';
    return bar + 1;
}

char *getUnixSpoolDir(char *dirSpec)
{
    if (dirSpec == NULL)
        return NULL;
    if (cutAtBar(dirSpec) != NULL)
        return dirSpec;
    return dirSpec[0] == '/' || chkPattern(dirSpec) ? dirSpec : NULL;
}

char *getNTSpoolDir(char *dirSpec)
{
    if (dirSpec == NULL)
        return NULL;
    char *bar = strchr(dirSpec, '|');
    if (bar != NULL) {
        char *p = bar + 1;
        while (*p == ' ')
            p++;
        return p;
    }
    if (dirSpec[0] == '\\')
        return dirSpec;
    if (dirSpec[0] == '\0')
        return NULL;
    return dirSpec[1] == ':' || chkPattern(dirSpec) ? dirSpec : NULL;
}

char *getUnixCwdDir(char *dirSpec)
{
    if (dirSpec != NULL)
        cutAtBar(dirSpec);
    return dirSpec;
}

char *getNTCwdDir(char *dirSpec)
{
    if (dirSpec == NULL)
        return NULL;
    char *bar = strchr(dirSpec, '|');
    if (bar == NULL)
        return dirSpec;
    char *p = bar + 1;
    while (isspace((unsigned char)*p))
        p++;
    return p;
}

void convertPathByOSType(char *path, int toWindows)
{
    if (path == NULL)
        return;
    char from = toWindows == 1 ? '/' : '\\', to = toWindows == 1 ? '\\' : '/';
    for (size_t i = 0; i < PATH_CONVERT_MAX && path[i] != '\0'; i++)
        if (path[i] == from)
            path[i] = to;
}

int supportJobNamePattern(const char *name)
{
    if (name == NULL)
        return 0;
    for (const char *p = strchr(name, '*'); p != NULL; p = strchr(p + 1, '*'))
        if (p[1] != '\0' && p[1] != '/' && p[1] != '*')
            return -1;
    return 0;
}

int checkJgrpOption(const char *path)
{
    if (path == NULL || path[0] != '/')
        return 0;
    size_t len = strlen(path);
    if (len > 1 && path[len - 1] == '/')
        return 0;
    if (strstr(path, "//") != NULL)
        return 0;
    for (const char *p = path; *p; p++)
        if (isspace((unsigned char)*p))
            return 0;
    return 1;
}

void stripSpaces(char *text)
{
    if (text == NULL || *text == '\0')
        return;
    size_t len = strlen(text);
    while (len > 0 && isspace((unsigned char)text[len - 1]))
        len--;
    text[len] = '\0';
    size_t lead = 0;
    while (isspace((unsigned char)text[lead]))
        lead++;
    if (lead > 0)
        memmove(text, text + lead, len - lead + 1);
}

void stripQuotes(const char *text, char **out)
{
    if (text == NULL || *text == '\0' || out == NULL)
        return;
    while (isspace((unsigned char)*text))
        text++;
    if (*text == '"')
        text++;
    char *copy = strdup(text);
    if (copy == NULL) {
        *out = NULL;
        return;
    }
    size_t len = strlen(copy);
    while (len > 0 && isspace((unsigned char)copy[len - 1]))
        len--;
    if (len > 0 && copy[len - 1] == '"')
        len--;
    copy[len] = '\0';
    *out = copy;
}

char *longer_strcpy(char *old, const char *src)
{
    if (src == NULL)
        return NULL;
    free(old);
    size_t len = strlen(src);
    char *copy = (char *)calloc(len + 1 > LONGER_STRING_MIN ? len + 1 : LONGER_STRING_MIN, 1);
    if (copy != NULL)
        memcpy(copy, src, len);
    return copy;
}

int my_atop(const char *text, int upper, int lower)
{
    if (text == NULL)
        return ZO_ATOI_MARKER;
    std::string copy = text;
    size_t pct = copy.find('%');
    if (pct == std::string::npos || pct + 1 != copy.size())
        return ZO_ATOI_MARKER;
    copy.resize(pct);
    return my_atoi(copy.c_str(), upper, lower);
}

int rsprintfcat(char **target, const char *fmt, ...)
{
    if (target == NULL || fmt == NULL)
        return -1;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(NULL, 0, fmt, ap);
    va_end(ap);
    if (n < 0)
        return -1;
    size_t len = *target != NULL ? strlen(*target) : 0;
    char *grown = (char *)realloc(*target, len + n + 1);
    if (grown == NULL)
        return -1;
    if (*target == NULL)
        grown[0] = '\0';
    *target = grown;
    va_start(ap, fmt);
    int written = vsnprintf(grown + len, n + 1, fmt, ap);
    va_end(ap);
    return written < 0 ? -1 : 0;
}

char *replaceStr(char *text, const char *oldStr, const char *newStr)
{
    if (text == NULL || oldStr == NULL || *oldStr == '\0' || newStr == NULL)
        return text;
    std::string out;
    size_t oldLen = strlen(oldStr);
    for (const char *p = text;;) {
        const char *hit = strstr(p, oldStr);
        if (hit == NULL) {
            out.append(p);
            break;
        }
        out.append(p, hit - p).append(newStr);
        p = hit + oldLen;
    }
    char *result = strdup(out.c_str());
    return result != NULL ? result : text;
}

int removeStr(char *text, const char *sub)
{
    if (text == NULL || *text == '\0' || sub == NULL || *sub == '\0')
        return 0;
    size_t subLen = strlen(sub);
    char *dst = text;
    for (const char *src = text; *src;) {
        if (strncmp(src, sub, subLen) == 0) {
            src += subLen;
            continue;
        }
        *dst++ = *src++;
    }
    *dst = '\0';
    return 1;
}

int parseQuarnelPolicyStep(char *text, int *first, int *second)
{
    if (first == NULL || second == NULL)
        return -1;
    if (text == NULL || *text == '\0') {
        *first = ZO_ATOI_MARKER;
        *second = ZO_ATOI_MARKER;
        return 0;
    }
    char *colon = strchr(text, ':');
    int a, b = ZO_ATOI_MARKER;
    if (colon != NULL) {
        b = my_atoi(colon + 1, ZO_ATOI_MARKER, 0);
        if (b == ZO_ATOI_MARKER)
            return -1;
        *colon = '\0';
    }
    a = my_atoi(text, ZO_ATOI_MARKER, 0);
    if (colon != NULL)
        *colon = ':';
    if (a == ZO_ATOI_MARKER)
        return -1;
    *first = a;
    *second = b;
    return 0;
}

int BlockingTcpConnect_(const char *host, int port)
{
    struct addrinfo *chain = ns_getAddrinfoByName_(host);
    if (chain == NULL || chain->ai_addr == NULL) {
        if (chain != NULL)
            ns_freeaddrinfo(chain);
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof(addr));
    socklen_t addrLen = chain->ai_addrlen <= sizeof(addr) ? chain->ai_addrlen : sizeof(addr);
    memcpy(&addr, chain->ai_addr, addrLen);
    if (addr.ss_family == AF_INET)
        ((struct sockaddr_in *)&addr)->sin_port = htons((uint16_t)port);
    else if (addr.ss_family == AF_INET6)
        ((struct sockaddr_in6 *)&addr)->sin6_port = htons((uint16_t)port);
    int sock = socket(addr.ss_family, SOCK_STREAM, 0);
    if (sock < 0) {
        zoerrno = ZOE_SOCK_SYS;
        ns_freeaddrinfo(chain);
        return -1;
    }
    if (connect(sock, (struct sockaddr *)&addr, addrLen) < 0 && errno != EINPROGRESS) {
        zoerrno = ZOE_CONN_SYS;
        close(sock);
        ns_freeaddrinfo(chain);
        return -1;
    }
    ns_freeaddrinfo(chain);
    return sock;
}

char *trimInPlace_(char *text)
{
    while (isspace((unsigned char)*text))
        text++;
    size_t len = strlen(text);
    while (len > 0 && isspace((unsigned char)text[len - 1]))
        len--;
    text[len] = '\0';
    return text;
}

void *zuk_calloc(size_t count, size_t size, const char *caller)
{
    void *p = calloc(count > 0 ? count : 1, size > 0 ? size : 1);
    if (p == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", caller, "calloc");
        exit(-1);
    }
    return p;
}
