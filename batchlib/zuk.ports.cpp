// Daemon ports: the master's batch and query ports, the slave, global
// policy and job-query broker ports, each from its zukParams row or the
// system service table, and the list of usable query proxies.
#include "zuk.h"
#include "zuk.ports.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.host.h"
#include "lib.misc.h"
#include "lib.words.h"
#include "zuk.master.h"
#include "zuk.util.h"

// Resolves daemon ports from the parameter rows, with the system service table as a fallback for
// some, and builds the list of proxies that queries can use. Found ports are kept in these statics
// in network byte order, so a later change of a parameter has no effect on them. Zero means not
// found yet, and the next call tries again. Only the master and job-daemon lookups load the
// parameter table themselves; the other functions read the rows as they stand. A proxy list
// belongs to the caller, who releases it with clear_proxylist and the count it was given.
static uint16_t kvd_port = 0;
static uint16_t kvd_queryport = 0;
static uint16_t jwd_port = 0;
static uint16_t qw_port = 0;
static uint16_t proxy_port = 0;

static bool intRow(int r)
{
    return zukParam_(r) != NULL && isint_(zukParam_(r));
}

// A configured port keeps only its low 16 bits: -5 is 65531.
static uint16_t lowBits(const char *text)
{
    return (uint16_t)((unsigned int)atoi(text) & 0xffff);
}

// A non-NULL ZP_ZUK_SHAREDIR row is taken as the sign that the table is already loaded, so
// initialisation runs only while that row is missing.
static bool tableLoaded(const char *caller)
{
    if (zukParam_(ZP_ZUK_SHAREDIR) != NULL)
        return true;
    if (sch_zuk_init() < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", caller, "initenv_");
        return false;
    }
    return true;
}

static uint16_t servicePort(const char *service)
{
    struct servent *sv = getservbyname(service, "tcp");
    if (sv == NULL) {
        zukerrno = ZUKE_SERVICE;
        return 0;
    }
    // s_port is already in network byte order, so it must not go through htons again.
    return (uint16_t)sv->s_port;
}

uint16_t get_kvd_port(void)
{
    if (kvd_port != 0)
        return kvd_port;
    if (!tableLoaded("get_kvd_port"))
        return ZUK_PORT_LOAD_FAILED;
    if (intRow(ZP_ZUK_KVD_PORT)) {
        uint16_t port = lowBits(zukParam_(ZP_ZUK_KVD_PORT));
        // The test comes after the cut to 16 bits, so 65536 is refused just like 0, while 65541
        // passes as 5.
        if (port == 0) {
            zukerrno = ZUKE_SERVICE;
            return 0;
        }
        kvd_port = htons(port);
    } else if (zukParam_(ZP_ZUK_DEBUG) != NULL) {
        kvd_port = htons(ZUK_DEBUG_KVD_PORT);
    } else {
        kvd_port = servicePort("korvend");
    }
    return kvd_port;
}

uint16_t get_kvd_queryport(void)
{
    if (kvd_queryport != 0)
        return kvd_queryport;
    // A missing, non-numeric or non-positive query port makes queries share the master's batch
    // port.
    if (intRow(ZP_ZUK_QUERY_PORT) && atoi(zukParam_(ZP_ZUK_QUERY_PORT)) > 0)
        kvd_queryport = htons((uint16_t)atoi(zukParam_(ZP_ZUK_QUERY_PORT)));
    else
        kvd_queryport = get_kvd_port();
    return kvd_queryport;
}

int isQueryPortEnh(void)
{
    return intRow(ZP_ZUK_QUERY_PORT) && atoi(zukParam_(ZP_ZUK_QUERY_PORT)) >= 1 &&
           (zukParamIs_(ZP_ZUK_QUERY_PORT_ENH, "y") || zukParamIs_(ZP_ZUK_QUERY_ENH, "y"));
}

// Unlike its neighbours this port is not cached: the row, or the service table when the row is no
// integer, is read on each call.
uint16_t get_hvd_port(void)
{
    if (!intRow(ZP_ZUK_HVD_PORT))
        return servicePort("halvend");
    int port = atoi(zukParam_(ZP_ZUK_HVD_PORT));
    if (port < 1) {
        zukerrno = ZUKE_SERVICE;
        return 0;
    }
    return htons((uint16_t)port);
}

uint16_t get_jwd_port(void)
{
    if (jwd_port != 0)
        return jwd_port;
    if (!tableLoaded("get_jwd_port"))
        return ZUK_PORT_LOAD_FAILED;
    // There is no service-table fallback here, and zukerrno stays untouched when the row is
    // missing or not an integer.
    if (!intRow(ZP_ZUK_JWD_PORT))
        return 0;
    uint16_t port = lowBits(zukParam_(ZP_ZUK_JWD_PORT));
    if (port == 0) {
        zukerrno = ZUKE_SERVICE;
        return 0;
    }
    jwd_port = htons(port);
    return jwd_port;
}

uint16_t getQwPort(void)
{
    if (qw_port == 0 && intRow(ZP_ZUK_QUELWIN_PORT) && atoi(zukParam_(ZP_ZUK_QUELWIN_PORT)) > 0)
        qw_port = htons((uint16_t)atoi(zukParam_(ZP_ZUK_QUELWIN_PORT)));
    return qw_port;
}

// The result is the parameter's own text or the master name, not a copy made for the caller.
const char *getQwHost(void)
{
    const char *host = zukParam_(ZP_ZUK_QUELWIN_HOST);
    if (host == NULL || strcmp(host, "ZUK_MASTER") == 0)
        return getMasterName();
    return host;
}

uint16_t get_proxy_port(void)
{
    if (proxy_port == 0 && intRow(ZP_ZOR_PROXY_PORT) && atoi(zukParam_(ZP_ZOR_PROXY_PORT)) >= 1)
        proxy_port = htons((uint16_t)atoi(zukParam_(ZP_ZOR_PROXY_PORT)));
    return proxy_port;
}

static bool listed(struct proxyEntry **list, int n, const char *name)
{
    for (int i = 0; i < n; i++)
        if (equalHost_(list[i]->host, name))
            return true;
    return false;
}

// Each word of ZOR_PROXY_HOSTS that names a host the load-information
// daemon reports, and does not mark to skip, becomes one usable proxy.
struct proxyEntry **get_proxy_list(int *count)
{
    *count = 0;
    const char *hosts = zukParam_(ZP_ZOR_PROXY_HOSTS);
    if (hosts == NULL || *hosts == '\0')
        return NULL;
    // The first pass only counts words, which gives an upper bound for the array; duplicates and
    // unusable hosts leave its tail NULL.
    int words = 0;
    char buf[ZO_HOST_NAME_LEN];
    char *cursor = (char *)hosts;
    while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL)
        words++;
    if (words == 0)
        return NULL;
    int numLoads = 0;
    struct hostLoad *loads = zo_load(NULL, &numLoads, ZUK_PROXY_LOAD_OPTIONS, NULL);
    if (loads == NULL)
        return NULL;
    struct proxyEntry **list = (struct proxyEntry **)calloc((size_t)words, sizeof(*list));
    if (list == NULL)
        return NULL;

    int n = 0;
    // getNextWord_r moved the cursor to the end while counting, so the second pass starts again
    // from the beginning.
    cursor = (char *)hosts;
    while (n < words && getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
        for (int i = 0; i < numLoads && n < words; i++) {
            const struct hostLoad *h = &loads[i];
            // A host without a status array counts as not marked.
            if ((h->status != NULL && (h->status[0] & ZO_HOST_STATUS_SKIP)) || !equalHost_(h->hostName, buf))
                continue;
            // Hosts are compared with equalHost_, so a repeated word adds nothing: "a b a", with
            // both hosts reported, has room for 3 entries but yields 2.
            if (listed(list, n, buf))
                continue;
            struct proxyEntry *e = (struct proxyEntry *)calloc(1, sizeof(*e));
            if (e == NULL || (e->host = strdup(buf)) == NULL) {
                // The new entry is not in the list yet, so it is freed on its own before the n
                // finished ones; the caller then sees NULL and a count of 0.
                free(e);
                clear_proxylist(list, n);
                return NULL;
            }
            e->status = PROXY_USABLE;
            list[n++] = e;
        }
    }
    if (n == 0) {
        free(list);
        return NULL;
    }
    *count = n;
    return list;
}

void clear_proxylist(struct proxyEntry **list, int count)
{
    if (list == NULL)
        return;
    for (int i = 0; i < count; i++) {
        if (list[i] != NULL)
            free(list[i]->host);
        free(list[i]);
    }
    free(list);
}
