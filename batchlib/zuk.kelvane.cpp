// The analytics data service as the batch library sees it: which figures the
// site switched on, a plain TCP connection to the first reachable server of
// the configured list (an HTTPS entry too, to prove it is reachable), and
// one HTTP/1.1 exchange at a time on that connection, whose reply body is
// handed back as a heap text. A server that misbehaves makes the call fail;
// nothing here ends the process.
#include "zuk.h"

#include "zuk.kelvane.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <cjson/cJSON.h>

#include "lib.channel.h"
#include "lib.host.h"
#include "lib.misc.h"
#include "lib.words.h"

#define KL_HOST_LEN 1025
#define KL_TEXT_LEN 4096
#define KL_CONNECT_TIMEOUT_MS 10000
#define KL_BLOCK 4096
#define KL_LENGTH_TEXT 128
#define KL_HTTPS_PREFIX "https://"
#define KL_SCROLL_KEY "scroll_id"

int kelvaneFd = -1;
char *kelvaneReq = NULL;
char httpHeader[1024];
char *(*klGetDataFunc)(int *capacity, const char *scrollId) = NULL;
int debugkl = 0;

int queryKLcmdValid(const char *word)
{
    const char *setting = zukParams[ZP_ZOR_QUERY_KL_FUNCTIONS].paramValue;
    if (setting == NULL || word == NULL)
        return 0;
    char *copy = putstr_(setting);
    if (copy == NULL)
        return 0;
    int found = 0;
    char *cursor = copy;
    for (char *w; !found && (w = getNextWord_(&cursor)) != NULL;)
        found = strcasecmp(w, word) == 0;
    free(copy);
    return found;
}

// ---- Server list and connection ---------------------------------------------

static void freeKelvaneInfo(listEntry *entry)
{
    free(entry);
}

listHeader *readKelvaneConf(const char *setting)
{
    if (setting == NULL)
        return NULL;
    listHeader *list = listCreate("kelvaneInfo");
    char *copy = putstr_(setting);
    if (list == NULL || copy == NULL) {
        if (list != NULL)
            listDestroy(list, freeKelvaneInfo);
        free(copy);
        return NULL;
    }
    char *cursor = copy;
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        const char *https = strstr(w, KL_HTTPS_PREFIX);
        const char *host = https != NULL ? https + strlen(KL_HTTPS_PREFIX) : w;
        const char *colon = strchr(host, ':');
        if (colon == NULL || colon - host > KL_HOST_LEN - 1)
            continue;
        struct kelvaneInfo *e = (struct kelvaneInfo *)calloc(1, sizeof(*e));
        if (e == NULL) {
            listDestroy(list, freeKelvaneInfo);
            free(copy);
            return NULL;
        }
        memcpy(e->host, host, (size_t)(colon - host));
        snprintf(e->text, sizeof(e->text), "%s", https != NULL ? https : w);
        e->port = atoi(colon + 1);
        listInsertEntryAtBack(list, &e->link);
    }
    free(copy);
    return list;
}

int connectKLbyHost(const char *host, int port)
{
    struct addrinfo *ai = ns_getAddrinfoByName_(host);
    if (ai == NULL)
        return -1;
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof(addr));
    memcpy(&addr, ai->ai_addr, ai->ai_addrlen < sizeof(addr) ? ai->ai_addrlen : sizeof(addr));
    sockaddr_setport((struct sockaddr *)&addr, htons((uint16_t)port));
    int chan = chanClientSocket_(addr.ss_family, CHAN_TYPE_STREAM, 0);
    if (chan < 0) {
        ns_freeaddrinfo(ai);
        return -1;
    }
    if (chanConnect_(chan, (struct sockaddr *)&addr, KL_CONNECT_TIMEOUT_MS) < 0) {
        chanClose_(chan);
        ns_freeaddrinfo(ai);
        return -1;
    }
    ns_freeaddrinfo(ai);
    return chan;
}

int connKL(char *host, int *port, char *url)
{
    listHeader *list = readKelvaneConf(zukParams[ZP_ZOR_QUERY_KL_SERVERS].paramValue);
    if (list == NULL)
        return -1;
    int chan = -1;
    for (listEntry *p = list->forw; chan < 0 && p != (listEntry *)list; p = p->forw) {
        struct kelvaneInfo *e = (struct kelvaneInfo *)p;
        snprintf(host, KL_HOST_LEN, "%s", e->host);
        snprintf(url, KL_TEXT_LEN, "%s", e->text);
        *port = e->port;
        chan = connectKLbyHost(e->host, e->port);
    }
    listDestroy(list, freeKelvaneInfo);
    return chan;
}

// ---- One reply ----------------------------------------------------------------

// The end of the header block, or NULL while it has not fully arrived.
static const char *headerEnd(const char *text, size_t len)
{
    for (size_t i = 0; i + 4 <= len; i++)
        if (memcmp(text + i, "\r\n\r\n", 4) == 0)
            return text + i + 4;
    return NULL;
}

// A header line of this name (any case) within the header block, pointing
// just past its colon; NULL when there is none.
static const char *headerValue(const char *head, const char *end, const char *name)
{
    size_t n = strlen(name);
    for (const char *line = head; line < end;) {
        const char *eol = (const char *)memchr(line, '\n', (size_t)(end - line));
        if (eol == NULL)
            eol = end;
        if ((size_t)(eol - line) > n && strncasecmp(line, name, n) == 0 && line[n] == ':')
            return line + n + 1;
        line = eol + 1;
    }
    return NULL;
}

// Whether the comma-separated value of a Connection header holds "close".
static bool asksToClose(const char *value, const char *end)
{
    const char *eol = (const char *)memchr(value, '\r', (size_t)(end - value));
    if (eol == NULL)
        return false;
    for (const char *p = value; p + 5 <= eol; p++)
        if (strncasecmp(p, "close", 5) == 0 && (p == value || strchr(" \t,", p[-1]) != NULL) &&
            (p + 5 == eol || strchr(" \t,", p[5]) != NULL))
            return true;
    return false;
}

// Reads one reply. The status line and the header block must arrive within
// the first 4096 bytes; the body is exactly the announced length (a shorter
// one fails, bytes past it are dropped). With chanp, a server that closed
// before its reply was complete has its channel closed and -1 stored there,
// and so has a failed reply that asks to close when closeOnRefusal is set.
static char *readReply(int chan, int *chanp, int closeOnRefusal, int *capacity, const char *caller)
{
    char *block = (char *)calloc(KL_BLOCK, 1);
    if (block == NULL) {
        zo_syslog(LOG_ERR, "%s calloc fail!", caller);
        return NULL;
    }
    *capacity = KL_BLOCK;
    int sock = chanSock_(chan);
    char head[KL_BLOCK + 1];
    size_t headLen = 0, bodyLen = 0, announced = 0;
    bool inBody = false, received = false, ok = false;
    ssize_t cc = 0;
    while (!ok) {
        char area[KL_BLOCK];
        cc = sock < 0 ? -1 : recv(sock, area, inBody ? sizeof(area) : sizeof(area) - headLen, 0);
        if (cc <= 0)
            break;
        received = true;
        if (debugkl)
            fwrite(area, 1, (size_t)cc, stderr);
        if (inBody) {
            char *grown = (char *)realloc(block, (size_t)*capacity + KL_BLOCK);
            if (grown == NULL) {
                zo_syslog(LOG_ERR, "%s realloc fail!", caller);
                free(block);
                return NULL;
            }
            block = grown;
            *capacity += KL_BLOCK;
            size_t take = (size_t)cc < announced - bodyLen ? (size_t)cc : announced - bodyLen;
            memcpy(block + bodyLen, area, take);
            bodyLen += take;
            ok = bodyLen >= announced;
            continue;
        }
        memcpy(head + headLen, area, (size_t)cc);
        headLen += (size_t)cc;
        head[headLen] = '\0';
        const char *end = headerEnd(head, headLen);
        if (end == NULL) {
            if (headLen < sizeof(head) - 1)
                continue;
            break;   // a header block too long for its area
        }
        const char *blank = (const char *)memchr(head, ' ', (size_t)(end - head));
        if (blank == NULL || strncmp(blank + 1, "200", 3) != 0) {
            if (chanp != NULL && closeOnRefusal && blank != NULL) {
                const char *conn = headerValue(head, end, "Connection");
                if (conn != NULL && asksToClose(conn, end)) {
                    chanClose_(chan);
                    *chanp = -1;
                }
            }
            free(block);
            return NULL;
        }
        const char *length = headerValue(head, end, "Content-Length");
        const char *lengthEnd = length != NULL ? strstr(length, "\r\n") : NULL;
        char lengthText[KL_LENGTH_TEXT];
        if (lengthEnd == NULL || lengthEnd - length >= (long)sizeof(lengthText)) {
            zo_syslog(LOG_ERR, "%s parse http fail!", caller);
            free(block);
            return NULL;
        }
        memcpy(lengthText, length, (size_t)(lengthEnd - length));
        lengthText[lengthEnd - length] = '\0';
        char *digitsEnd = NULL;
        long long n = strtoll(lengthText, &digitsEnd, 10);
        while (*digitsEnd == ' ' || *digitsEnd == '\t')
            digitsEnd++;
        if (digitsEnd == lengthText || *digitsEnd != '\0' || n < 0 || n > INT32_MAX - KL_BLOCK) {
            zo_syslog(LOG_ERR, "%s parse http fail!", caller);
            free(block);
            return NULL;
        }
        announced = (size_t)n;
        size_t have = headLen - (size_t)(end - head);
        if (have > announced)
            have = announced;
        // The first block holds what fits; the head area is at most as long.
        memcpy(block, end, have);
        bodyLen = have;
        inBody = true;
        ok = bodyLen >= announced;
    }
    if (debugkl)
        fputc('\n', stderr);
    // A receive failure before any byte gives an empty body.
    if (ok || (!received && cc < 0)) {
        block[bodyLen] = '\0';
        return block;
    }
    if (!received)
        zo_syslog(LOG_ERR, "%s the connection is closed by Kelvane", caller);
    free(block);
    if (chanp != NULL && cc <= 0) {
        chanClose_(chan);
        *chanp = -1;
    }
    return NULL;
}

char *readBlockFromKL(int chan, int *capacity)
{
    return readReply(chan, NULL, 0, capacity, "readBlockFromKL");
}

char *readBlockFromKL_(int *chanp, int *capacity)
{
    return readReply(*chanp, chanp, 1, capacity, "readBlockFromKL_");
}

char *readKLReply_(int *chanp, int *capacity)
{
    return readReply(*chanp, chanp, 0, capacity, "readBlockFromKL");
}

// ---- Requests -------------------------------------------------------------------

char *inScroll_id(const char *scrollId)
{
    static char *result = NULL;
    if (scrollId == NULL)
        return NULL;
    free(result);
    result = NULL;
    const char *first = kelvaneReq != NULL ? strchr(kelvaneReq, '{') : NULL;
    const char *second = first != NULL ? strchr(first + 1, '{') : NULL;
    if (second == NULL)
        return NULL;
    // The id goes in as a JSON string, escaped, whatever the server sent.
    cJSON *item = cJSON_CreateString(scrollId);
    char *quoted = item != NULL ? cJSON_PrintUnformatted(item) : NULL;
    cJSON_Delete(item);
    if (quoted == NULL)
        return NULL;
    size_t head = (size_t)(second - kelvaneReq) + 1;
    size_t size = strlen(kelvaneReq) + strlen(quoted) + 20;
    result = (char *)malloc(size);
    if (result != NULL)
        snprintf(result, size, "%.*s\n\t\t\"" KL_SCROLL_KEY "\":\t%s,%s", (int)head, kelvaneReq, quoted,
                 kelvaneReq + head);
    free(quoted);
    return result;
}

int klWrite_(int chan, const char *text, int len)
{
    struct sigaction ignore, old;
    memset(&ignore, 0, sizeof(ignore));
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    int cc = chan >= 0 ? chanWrite_(chan, text, len) : -1;
    sigaction(SIGPIPE, &old, NULL);
    return cc == len ? 0 : -1;
}

char *getBlockFromKL(int chan, int *capacity, const char *scrollId)
{
    if (klGetDataFunc != NULL)
        return klGetDataFunc(capacity, scrollId);
    const char *body = kelvaneReq;
    if (scrollId != NULL && (body = inScroll_id(scrollId)) == NULL)
        return NULL;
    if (body == NULL)
        body = "";
    static const char format[] = "%sContent-Length: %d\r\n\r\n%s";
    size_t size = sizeof(format) + strlen(httpHeader) + strlen(body) + 64;
    char *request = (char *)calloc(size, 1);
    if (request == NULL) {
        zo_syslog(LOG_ERR, "%s calloc failed!", "getBlockFromKL");
        return NULL;
    }
    int len = snprintf(request, size, format, httpHeader, (int)strlen(body), body);
    if (debugkl)
        fprintf(stderr, "%s\n", request);
    if (klWrite_(chan, request, len) < 0) {
        chanClose_(chan);
        free(request);
        return NULL;
    }
    free(request);
    return readBlockFromKL(chan, capacity);
}
