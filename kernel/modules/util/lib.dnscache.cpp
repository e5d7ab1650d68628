// The host-name cache. Names are normalised (strip domains, lower case) and
// answered from a name cache keyed by their first label and an address
// cache keyed by the address words; misses go to the registered-hosts
// cache file, the product hosts file and the resolver in that order,
// optionally behind a resolver child that bounds the wait.
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zo.h"
#include "lib.host.h"
#include "lib.misc.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include "lib.sockaddr.h"
#include "lib.table.h"

// Room for 1024 characters and the terminating zero. Buffers are declared with this size, while
// loops and strndup stop at NS_NAME_MAX, so index 1024 stays free for the zero.
#define NS_NAME_SIZE 1025
#define NS_NAME_MAX 1024
#define NS_CACHE_BUCKETS 5120
// This size is used in two ways: for the text of an address, and for raw zeroed bytes that
// sockaddr_pton fills through a struct sockaddr pointer. It must therefore stay large enough for
// both.
#define NS_ADDR_BUF 128
#define NS_LINE_SIZE 1024
#define NS_LOG_SIZE 2048
#define NS_DEFAULT_PTTL 86400
#define NS_DEFAULT_NTTL 60
// Flag bit for the lookups ending in Ex_. It makes getAi and getNi pass over cached answers;
// records that came from the product hosts file are the exception, since getAi returns them even
// on a refresh.
#define NS_REFRESH 0x1
// These codes say where a record came from and decide how it ages and whether a new answer may
// replace it. They double as the mode of makeNameCacheFromFile, which stores its mode as the
// source. Records read back from the DNS cache file therefore count as resolver answers.
#define SOURCE_RESOLVER 0
#define SOURCE_HOSTS_FILE 1
#define SOURCE_REG_HOSTS 2
// Bits of the value the host attribute hook returns. In a DHCP environment getAi gives a client
// without the static bit a lifetime of zero, and getNi does so for records with neither the
// long-lifetime nor the static bit. Either of the last two bits keeps a host out of the DNS cache
// file.
#define ATTR_LONG_TTL 0x1
#define ATTR_DHCP_CLIENT 0x2
#define ATTR_STATIC 0x8
#define ATTR_NO_DNS_FILE1 0x10
#define ATTR_NO_DNS_FILE2 0x20
#define HOSTS_FILE_NAME "hosts"
#define DNS_CACHE_FILE_NAME ".hosts.dnscache"
#define REG_HOSTS_FILE_NAME "reghostscache"
#define DNS_CACHE_SWAP_SUFFIX ".swap"
#define REG_HOSTS_PATH_SIZE 4096
// The child reads a request into a zeroed buffer of NS_LINE_SIZE (1024) bytes. A limit of 1023
// leaves one zero byte at the end, so the request can be used as a C string.
#define CHILD_REQUEST_MAX 1023
#define MASK_WARNING "VOQ_PREFERRED_IP_MASK is malformed/not valid"

// The name is held apart (at most 1024 characters) so that a record stays
// small: a lookup of a large cache touches few cache lines.
struct nameEnt {
    // Allocated copy of at most NS_NAME_MAX characters, released by freeNameEnt. It is the name
    // that was asked for or read from a file, which can differ from the canonical name in ai.
    char *hostName;
    time_t updateTime;
    time_t attribTime;
    // Chain owned by the record, built from separate allocations and released with
    // ns_freeaddrinfo. NULL marks a negative record: the lookup failed, and the failure is
    // repeated until the negative lifetime ends. A first node without ai_addr stands for a host
    // known by name only.
    struct addrinfo *ai;
    int attrib;
    // Error code of the lookup that made the record. A cached answer copies it back into
    // getaddrinfo_getnameinfo_err, so ns_getLastEAI_ reports the same code as the first time.
    int eaiErr;
    int source;
};

// Value of one nameCache entry: the records of the names that share a first label, so node1 and
// node1.corp.com sit in one list. The capacity isn't stored, because appendNameEnt derives it from
// num. Slots can be NULL while getAi is removing records, so loops over the array test for that.
struct nameEntArray {
    int num;
    struct nameEnt **array;
};

// Value of one addrCache entry. An empty name is a negative record. The name is held inside the
// struct, so a single free releases the whole record.
struct addrEnt {
    time_t updateTime;
    time_t attribTime;
    char name[NS_NAME_SIZE];
    int attrib;
    int eaiErr;
    int source;
};

static char *configDir;
// Lifetime in seconds of an answer that was found. A value below 1 stops such answers from being
// cached at all; zorHostCacheNttl does the same for failed lookups.
static int zorHostCachePttl = NS_DEFAULT_PTTL;
static int zorHostCacheNttl = NS_DEFAULT_NTTL;
// When set, the product hosts file isn't loaded into the cache. It is read again for a lookup that
// no cached record answers, and what it yields isn't stored. Resolver answers are still cached.
static int zorHostCacheDisable;
static int zorDhcpEnv;
static char *myStripDomain;
static int aiOptions;
// Either NULL or a mask that vyd_validatemask accepted in ns_init_. reorderAnswer relies on this
// and passes it on without another test.
static char *preferIPMask;
static void (*syslogFunctionPointer)(int, const char *);
static int my_logclass;
static int nonShared;
// Borrowed pointer, unlike configDir and sharedDir, which are copies. The text given to ns_init_
// has to stay alive as long as getDNSCachingFilePath can be called.
static const char *zorTmpDir;
static const char *daemonlogmsg;
static char *sharedDir;
static int lookupRegHostsCache;
static int lookupRegHostsCache_float;
// Starts as 1, so the DNS cache file is neither read nor written until ns_init_ gets a nonzero
// slot 16. Nothing sets it back to 1 afterwards.
static int disableDnsCacheFile = 1;
static char *clusterName;
static int myVirtualCluster;
static char *myVirtHostname;
// Error of the latest lookup. The public lookups set it to 0 on entry, the resolver calls store
// their code, and cached records restore theirs. A nested lookup overwrites it too, so it has to
// be read straight after the call of interest.
static int getaddrinfo_getnameinfo_err;
static int ignoreHostNameCheck;
static int (*hostAttribFunctionPointer)(const char *, int);
static int daemonMode;
// Nonzero while nameCache and addrCache are set up. dropCaches clears it, so code that touches
// either table tests it or calls initializeHostCache first.
static int nsInitFlag;
static int hostFileLoaded;
static int dnsCacheFileLoaded;
static int threadInfoReady;
static hTab nameCache;
static hTab addrCache;
// Source of the current time for ageing records and for the flush interval. It can be replaced, so
// that expiry can be driven without waiting.
static time_t (*nsClock)(time_t *) = time;

static hTab regHostsCacheFileMap;
static int regHostsMapReady;
// Newest modification time seen so far for the registered-hosts file. The file is read again only
// when its time is later than this.
static time_t modifiedTime4RegHostsCache;
static time_t dnsCacheFlushTime;

// Longest wait in milliseconds for the resolver child. Negative means that no child is used and
// the resolver is called directly; 0 is a real limit that doesn't wait at all.
static int nsHostLookupTimeout = -1;
static struct resolverChildState nsChild = {-1, 0, -1, -1};

static struct addrinfo *getAi(const char *name, int flags);
static int getNi(const struct sockaddr *addr, char *buf, int size, int flags);
static struct addrinfo *_getAddrinfoByName_(const char *name, const char *caller);
static int makeNameCacheFromZORHostFile(void);
static int loadZORDnsCacheFile(void);
static int makeNameCacheFromFile(const char *path, int mode);
static struct addrinfo *getAiFromZORHostFileByName(const char *name);
static int getNiFromZORHostFileBySockaddr(const struct sockaddr *addr, char *buf, int size);
static struct addrinfo *getAddrFromRegHostsCacheFilebyName(const char *name);
static int getNiFromRegHostsCacheFileBySockaddr(const struct sockaddr *addr, char *buf, int size);
static void initRegHostHashTable(void);

static time_t nsNowTime(void)
{
    return nsClock(NULL);
}

void ns_setClock_(time_t (*clock)(time_t *))
{
    nsClock = clock != NULL ? clock : time;
}

static void my_syslog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void my_syslog(int level, const char *fmt, ...)
{
    // Without a hook the message is dropped before it is formatted, so logging before ns_init_ is
    // allowed. Longer messages are cut to 2047 characters by vsnprintf, and an empty result isn't
    // passed on.
    if (syslogFunctionPointer == NULL || fmt == NULL)
        return;
    char text[NS_LOG_SIZE];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    if (text[0] != '\0')
        syslogFunctionPointer(level, text);
}

// The module is used from one thread; these mark where a recursive lock
// would go.
static void mLock(void) {}
static void mUnlock(void) {}

static int logOn(int mask)
{
    return (my_logclass & mask) != 0;
}

// Frees the old text before copying the new one, so text must not point into old. The result is
// NULL both for a NULL text and when strdup fails, and the caller stores it in place of the old
// pointer.
static char *replacedText(char *old, const char *text)
{
    free(old);
    return text != NULL ? strdup(text) : NULL;
}

static int yesSlot(const char *text)
{
    return text != NULL && (text[0] == 'y' || text[0] == 'Y');
}

// Time-to-live text: taken when not negative and at least one digit read.
static void ttlSlot(const char *text, int *ttl, int fallback)
{
    if (text == NULL) {
        *ttl = fallback;
        return;
    }
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    // Text after the digits is ignored, so "300s" gives 300. With "abc", "-5" or a number above
    // INT_MAX the setting keeps its former value, whereas a missing text has already reset it to
    // the default above.
    if (end == text || v < 0 || errno == ERANGE || v > INT_MAX)
        return;
    *ttl = (int)v;
}

// Packed form: a length byte (1 to 127) and the domain, per domain, then 0.
static void setStripDomain_(const char *text)
{
    free(myStripDomain);
    myStripDomain = NULL;
    if (text == NULL)
        return;
    size_t len = strlen(text);
    // Each domain takes one length byte, which uses the room of the colon after it, so the text
    // needs at most len + 1 bytes and the final zero. For "a.com:b.org" (11 characters) the packed
    // form is 5 a.com 5 b.org 0, which is 13 bytes, exactly len + 2.
    char *packed = (char *)calloc(len + 2, 1);
    if (packed == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s", "setStripDomain_", "calloc", strerror(errno));
        return;
    }
    size_t out = 0;
    const char *p = text;
    while (*p != '\0') {
        const char *colon = strchr(p, ':');
        size_t n = colon != NULL ? (size_t)(colon - p) : strlen(p);
        // A domain too long for its length byte cannot be stored.
        if (n > 0 && n <= 127) {
            packed[out++] = (char)n;
            memcpy(packed + out, p, n);
            out += n;
        }
        p += n;
        if (*p == ':')
            p++;
    }
    packed[out] = '\0';
    myStripDomain = packed;
}

// Finds the packed length by hopping from length byte to length byte until the closing zero, then
// copies that zero as well. The caller frees the copy. NULL means that no domains are set or that
// memory ran out.
char *ns_getDupOfStripDomain_(void)
{
    if (myStripDomain == NULL)
        return NULL;
    size_t n = 0;
    while (myStripDomain[n] != '\0')
        n += 1 + (unsigned char)myStripDomain[n];
    char *copy = (char *)malloc(n + 1);
    if (copy != NULL)
        memcpy(copy, myStripDomain, n + 1);
    return copy;
}

// Works in place and only ever shortens the name. The first domain in list order that matches the
// end is cut, and the rest aren't tried, so the order of the domains matters. With the domain
// corp.com, "Node1.Corp.Com" has length 14 and n is 8; cut becomes 6, then 5 for the dot, and the
// result is "node1".
void normaliseHostName_(char *name, const char *packedDomains)
{
    size_t len = strlen(name);
    for (const char *d = packedDomains; d != NULL && *d != '\0'; d += 1 + (unsigned char)*d) {
        size_t n = (unsigned char)*d;
        // A name that is no longer than the domain is left whole, since cutting would leave
        // nothing. The test also guarantees that cut is at least 1, which the look at name[cut -
        // 1] below needs.
        if (n >= len || strncasecmp(name + len - n, d + 1, n) != 0)
            continue;
        size_t cut = len - n;
        if (name[cut - 1] == '.')
            cut--;
        name[cut] = '\0';
        break;
    }
    for (char *c = name; *c != '\0'; c++)
        *c = (char)tolower((unsigned char)*c);
}

// The cache's normalisation of a name, as a new text.
static char *unifyName(const char *name)
{
    char *copy = name != NULL ? strdup(name) : NULL;
    if (copy == NULL) {
        my_syslog(LOG_ERR, "%s: strdup(%s) failed, %s", "unifyOfficialName",
                  name != NULL ? name : "NULL", strerror(errno));
        return NULL;
    }
    normaliseHostName_(copy, myStripDomain);
    return copy;
}

// Builds the nameCache key: "node1.corp.com" gives "node1". At most 1024 characters are copied, so
// key must have NS_NAME_SIZE bytes. The case is kept as it is, so callers that want the cached
// form pass a normalised name.
static void firstLabel(const char *name, char *key)
{
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '.' && n < NS_NAME_MAX) {
        key[n] = name[n];
        n++;
    }
    key[n] = '\0';
}

static int initializeHostCache(void)
{
    // Repeated calls are cheap and leave a filled cache alone, so any entry point may call this
    // first. After dropCaches has cleared the flag, the next call sets up empty tables.
    if (nsInitFlag)
        return 0;
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG,
                  "%s: hostCacheDisable = <%d> dhcpEnv =<%d> hostCachePttl = <%d> hostCacheNttl = <%d>",
                  "initializeHostCache", zorHostCacheDisable, zorDhcpEnv, zorHostCachePttl,
                  zorHostCacheNttl);
    h_initTab_(&nameCache, NS_CACHE_BUCKETS);
    h_initTab_(&addrCache, NS_CACHE_BUCKETS);
    nsInitFlag = 1;
    return 0;
}

// Returns -1 when no hook is installed. setAttrib turns that into "no attributes", and
// ns_updateCache takes it as a sign that there is nothing to do.
static int nsGetHostAttrib(const char *name, int ttl)
{
    if (hostAttribFunctionPointer == NULL)
        return -1;
    return hostAttribFunctionPointer(name, ttl);
}

static int isInet(const struct sockaddr *a)
{
    return a != NULL && (a->sa_family == AF_INET || a->sa_family == AF_INET6);
}

static const char *addrText(const struct sockaddr *a, char *buf, int size, int withPort,
                            const char *unknown)
{
    if (a == NULL || sockaddr_ntop_address(a, buf, size, withPort) == NULL)
        return unknown;
    return buf;
}

static const char *sockaddrKey(const struct sockaddr *a)
{
    static char key[512];
    key[0] = '\0';
    if (a == NULL)
        return key;
    if (a->sa_family == AF_INET) {
        uint32_t w;
        memcpy(&w, &((const struct sockaddr_in *)a)->sin_addr, sizeof(w));
        snprintf(key, sizeof(key), "_ADDR_=%u", w);
    } else if (a->sa_family == AF_INET6) {
        const struct in6_addr *in6 = &((const struct sockaddr_in6 *)a)->sin6_addr;
        uint32_t w[4];
        memcpy(w, in6, sizeof(w));
        if (IN6_IS_ADDR_V4MAPPED(in6))
            snprintf(key, sizeof(key), "_ADDR_=%u", w[3]);
        else
            snprintf(key, sizeof(key), "_ADDR_=%u %u %u %u", w[0], w[1], w[2], w[3]);
    }
    return key;
}

// Releases chains whose nodes, names and addresses were allocated one by one, as dupAddrinfo and
// makeAddrNode do. A chain from getaddrinfo has to go to freeaddrinfo instead. NULL is accepted.
void ns_freeaddrinfo(struct addrinfo *chain)
{
    while (chain != NULL) {
        struct addrinfo *next = chain->ai_next;
        free(chain->ai_canonname);
        free(chain->ai_addr);
        free(chain);
        chain = next;
    }
}

// Copies a chain node by node, in order. An empty chain is a valid input and yields NULL, so
// failure is reported through failed and not through the result. On failure the partial copy is
// released.
static struct addrinfo *dupAddrinfo(const struct addrinfo *chain, int *failed)
{
    *failed = 0;
    struct addrinfo *head = NULL, **tail = &head;
    for (const struct addrinfo *n = chain; n != NULL; n = n->ai_next) {
        struct addrinfo *c = (struct addrinfo *)calloc(1, sizeof(*c));
        if (c == NULL) {
            my_syslog(LOG_ERR, "%s: %s() failed, %s.", "dupAddrinfo", "calloc", strerror(errno));
            goto fail;
        }
        *c = *n;
        // The struct copy above brought along the source's pointers. They are cleared before the
        // node joins the new chain, because the failure path frees the chain and would otherwise
        // release memory the source still owns.
        c->ai_next = NULL;
        c->ai_canonname = NULL;
        c->ai_addr = NULL;
        *tail = c;
        tail = &c->ai_next;
        if (n->ai_canonname != NULL && (c->ai_canonname = strdup(n->ai_canonname)) == NULL) {
            my_syslog(LOG_ERR, "%s: strdup() failed, %s", "dupAddrinfo", strerror(errno));
            goto fail;
        }
        if (n->ai_addr != NULL && n->ai_addrlen > 0) {
            c->ai_addr = (struct sockaddr *)calloc(1, n->ai_addrlen);
            if (c->ai_addr == NULL) {
                my_syslog(LOG_ERR, "%s: %s() failed, %s", "dupAddrinfo", "calloc", strerror(errno));
                goto fail;
            }
            memcpy(c->ai_addr, n->ai_addr, n->ai_addrlen);
        }
    }
    return head;
fail:
    ns_freeaddrinfo(head);
    *failed = 1;
    return NULL;
}

// A node for a host known without address: the canonical name only.
static struct addrinfo *makeAiStructWithoutAddr(const char *name)
{
    // The node keeps family 0 and no address. findCachedRecord passes over such records, and
    // firstAddrText shows its fallback text for them.
    struct addrinfo *ai = (struct addrinfo *)calloc(1, sizeof(*ai));
    if (ai == NULL || (ai->ai_canonname = strdup(name)) == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s", "makeAiStructWithoutAddr", "calloc",
                  strerror(errno));
        free(ai);
        return NULL;
    }
    return ai;
}

// One node holding a copy of the address and the name as canonical name.
static struct addrinfo *makeAddrNode(const struct sockaddr *a, const char *name, const char *caller)
{
    // The size follows from the address family. When it isn't positive, no copy is made and the
    // function fails as it does when memory runs out. The name may be NULL, which leaves the node
    // without a canonical name.
    int size = sockaddr_size(a);
    struct addrinfo *ai = (struct addrinfo *)calloc(1, sizeof(*ai));
    struct sockaddr *copy = size > 0 ? (struct sockaddr *)calloc(1, (size_t)size) : NULL;
    if (ai == NULL || copy == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s", caller, "calloc", strerror(errno));
        free(ai);
        free(copy);
        return NULL;
    }
    memcpy(copy, a, (size_t)size);
    ai->ai_family = a->sa_family;
    ai->ai_socktype = SOCK_STREAM;
    ai->ai_addrlen = (socklen_t)size;
    ai->ai_addr = copy;
    if (name != NULL && (ai->ai_canonname = strdup(name)) == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s", caller, "strdup", strerror(errno));
        ns_freeaddrinfo(ai);
        return NULL;
    }
    return ai;
}

// Sorts by the preferred mask first and by the address options second, so the options work on the
// order the mask produced. It takes the address of the head pointer because another node may
// become the first.
static void reorderAnswer(struct addrinfo **chain)
{
    if (chain == NULL || *chain == NULL)
        return;
    if (preferIPMask != NULL)
        vyd_reorderaddrinfobymask(chain, preferIPMask);
    vyd_reorderByOptions(chain, aiOptions);
}

static void normaliseCanonName(struct addrinfo *chain)
{
    if (chain == NULL || chain->ai_canonname == NULL)
        return;
    // Only the first node is treated, as that is the one whose canonical name the lookups hand
    // out. If memory runs out, the old name stays in place.
    char *n = unifyName(chain->ai_canonname);
    if (n != NULL) {
        free(chain->ai_canonname);
        chain->ai_canonname = n;
    }
}

static void freeNameEnt(struct nameEnt *e)
{
    if (e != NULL) {
        ns_freeaddrinfo(e->ai);
        free(e->hostName);
        free(e);
    }
}

// Takes a void pointer because h_freeTab_ calls it for each entry's data when the cache is
// dropped. It releases the records, the slots and the list itself, and accepts NULL for entries
// that hold no list.
static void freeCacheArray(void *data)
{
    struct nameEntArray *list = (struct nameEntArray *)data;
    if (list == NULL)
        return;
    for (int i = 0; i < list->num; i++)
        freeNameEnt(list->array[i]);
    free(list->array);
    free(list);
}

// An answer of -1 is stored as no bits and time 0. With time 0 the attributes count as long
// expired, so ns_updateCache asks again at its next pass.
static void setAttrib(int *attrib, time_t *attribTime, const char *name, time_t now)
{
    int a = nsGetHostAttrib(name, zorHostCachePttl);
    if (a == -1) {
        *attrib = 0;
        *attribTime = 0;
    } else {
        *attrib = a;
        *attribTime = now;
    }
}

static struct nameEnt *appendNameEnt(struct nameEntArray *list, const char *name, const char *caller)
{
    struct nameEnt *rec = (struct nameEnt *)calloc(1, sizeof(*rec));
    if (rec == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s.", caller, "calloc", strerror(errno));
        return NULL;
    }
    // The slots double when the count reaches a power of two (compacting
    // only lowers the count), so that a list of many names is filled in
    // time linear in their number.
    int num = list->num;
    // True for 0, 1, 2, 4, 8 and so on. At 4 records the array grows to 8 slots, and the appends
    // at 5, 6 and 7 need no realloc. Code that changes num in another way must keep room up to the
    // next power of two.
    if ((num & (num - 1)) == 0) {
        struct nameEnt **grown =
            (struct nameEnt **)realloc(list->array, sizeof(*grown) * (num == 0 ? 1 : 2 * (size_t)num));
        if (grown == NULL) {
            my_syslog(LOG_ERR, "%s: %s() failed, %s", caller, "realloc", strerror(errno));
            free(rec);
            return NULL;
        }
        list->array = grown;
    }
    rec->hostName = strndup(name, NS_NAME_MAX);
    if (rec->hostName == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s.", caller, "calloc", strerror(errno));
        free(rec);
        return NULL;
    }
    list->array[list->num++] = rec;
    return rec;
}

// Stores a copy of chain, or a negative record when it is NULL; the chain stays with the caller. A
// caller that already holds the entry passes it with its isNew flag, otherwise the entry is found
// by the first label. Nothing is stored when the lifetime for that kind of answer is below 1.
static void putAiInNameCache(const char *name, const struct addrinfo *chain, hEnt *ent, int isNew,
                             int source)
{
    static const char fname[] = "putAiInNameCache";
    if (name == NULL || (chain != NULL && zorHostCachePttl < 1) ||
        (chain == NULL && zorHostCacheNttl < 1) || !nsInitFlag)
        return;
    if (ent == NULL) {
        char key[NS_NAME_SIZE];
        firstLabel(name, key);
        ent = h_addEnt_(&nameCache, key, &isNew);
        if (ent == NULL) {
            my_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
            return;
        }
    }
    int failed;
    struct addrinfo *copy = dupAddrinfo(chain, &failed);
    if (failed) {
        // An entry without a list carries no information, so it is taken out again and not left
        // behind empty. An entry that already has records stays untouched.
        if (isNew || ent->data == NULL)
            h_rmEnt_(&nameCache, ent);
        my_syslog(LOG_ERR, "%s: dupAddrinfo() failed", fname);
        return;
    }
    if (isNew || ent->data == NULL) {
        ent->data = calloc(1, sizeof(struct nameEntArray));
        if (ent->data == NULL) {
            ns_freeaddrinfo(copy);
            h_rmEnt_(&nameCache, ent);
            my_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "calloc", strerror(errno));
            return;
        }
    }
    struct nameEntArray *list = (struct nameEntArray *)ent->data;
    struct nameEnt *rec = NULL;
    for (int i = 0; i < list->num; i++) {
        if (list->array[i] == NULL) {
            if (logOn(LC_COMM))
                my_syslog(LOG_DEBUG, "%s: hname = <%s>, data->array[%d] is NULL", fname, name, i);
            continue;
        }
        if (equalHost_(list->array[i]->hostName, name)) {
            rec = list->array[i];
            // A record keeps the source it was created with; the source passed in counts only for
            // new records. An answer from the resolver therefore can't turn a hosts-file record
            // into one that may be replaced.
            source = rec->source;
            break;
        }
    }
    if (rec == NULL) {
        rec = appendNameEnt(list, name, fname);
        if (rec == NULL) {
            ns_freeaddrinfo(copy);
            return;
        }
        if (logOn(LC_COMM))
            my_syslog(LOG_DEBUG, "%s: host %s is added to namecache", fname, name);
        rec->ai = copy;
    } else if (rec->source == SOURCE_RESOLVER) {
        // Names the daemon learned for these addresses stay with them.
        struct addrinfo *o = rec->ai, *n = copy;
        // The two chains are paired by position, not by address. If the old chain has two nodes
        // and the new one three, the third node keeps the name that came with it. A failed strdup
        // also just leaves the new name.
        for (; o != NULL && n != NULL; o = o->ai_next, n = n->ai_next) {
            if (o->ai_canonname != NULL) {
                char *c = strdup(o->ai_canonname);
                if (c != NULL) {
                    free(n->ai_canonname);
                    n->ai_canonname = c;
                }
            }
        }
        ns_freeaddrinfo(rec->ai);
        rec->ai = copy;
    } else {
        // Records from the hosts file or the registered-hosts file keep their own addresses. The
        // new copy is dropped, and only the error, the time and the attributes below are renewed.
        ns_freeaddrinfo(copy);
    }
    rec->eaiErr = getaddrinfo_getnameinfo_err;
    rec->updateTime = nsNowTime();
    setAttrib(&rec->attrib, &rec->attribTime, name, rec->updateTime);
    // A DHCP client that currently doesn't resolve is kept as a known host without address, where
    // other hosts would get a negative record. The update time of 0 makes it count as expired
    // wherever the age is checked.
    if (rec->ai == NULL && (rec->attrib & ATTR_DHCP_CLIENT) && !(rec->attrib & ATTR_STATIC)) {
        rec->ai = makeAiStructWithoutAddr(name);
        rec->updateTime = 0;
    }
    rec->source = source;
    if (logOn(LC_COMM)) {
        char head[NS_LOG_SIZE];
        snprintf(head, sizeof(head), "Address added to namecache for host %s:  from %d", name, source);
        dumpAddrinfo(rec->ai, fname, LOG_DEBUG, head);
    }
}

// Records which name an address belongs to. A NULL address yields an empty key and is ignored. An
// existing record keeps its source, and an empty name leaves the stored name as it is while the
// error code and the time are renewed.
static void putNameInAddrCache(const struct sockaddr *a, const char *name, int source)
{
    static const char fname[] = "putNameInAddrCache";
    const char *key = sockaddrKey(a);
    int named = name != NULL && name[0] != '\0';
    if (key[0] == '\0' || (named && zorHostCachePttl < 1) || (!named && zorHostCacheNttl < 1) ||
        !nsInitFlag)
        return;
    int isNew;
    hEnt *ent = h_addEnt_(&addrCache, key, &isNew);
    if (ent == NULL) {
        my_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
        return;
    }
    if (isNew || ent->data == NULL) {
        struct addrEnt *rec = (struct addrEnt *)calloc(1, sizeof(*rec));
        if (rec == NULL) {
            h_rmEnt_(&addrCache, ent);
            my_syslog(LOG_ERR, "%s: calloc failed", fname);
            return;
        }
        rec->source = source;
        ent->data = rec;
    }
    struct addrEnt *rec = (struct addrEnt *)ent->data;
    if (named)
        mystrncpy(rec->name, name, sizeof(rec->name));
    rec->eaiErr = getaddrinfo_getnameinfo_err;
    rec->updateTime = nsNowTime();
}

// ---- configuration --------------------------------------------------------

void ns_initThreadInfo(void)
{
    threadInfoReady = 1;
}

void ns_init_(union nsInitSlot block[NS_INIT_SLOTS])
{
    // Later steps depend on earlier ones. The lifetimes, strip domains, mask and options must be
    // set before the two files are loaded at the end, because loading normalises the names and
    // sorts the addresses with them. The DNS cache file is read here only if setDaemonMode was
    // called before; otherwise getAi tries again at each lookup.
    if (block == NULL)
        return;
    configDir = replacedText(configDir, block[0].text);
    ttlSlot(block[1].text, &zorHostCachePttl, NS_DEFAULT_PTTL);
    ttlSlot(block[2].text, &zorHostCacheNttl, NS_DEFAULT_NTTL);
    zorHostCacheDisable = yesSlot(block[3].text);
    zorDhcpEnv = yesSlot(block[4].text);
    setStripDomain_(block[5].text);
    if (yesSlot(block[6].text))
        aiOptions |= VYD_PREFER_IPV6;
    else
        aiOptions &= ~VYD_PREFER_IPV6;
    preferIPMask = replacedText(preferIPMask, block[7].text);
    syslogFunctionPointer = block[8].logFn;
    my_logclass = (int)block[9].num;
    nonShared = (int)block[14].num;
    zorTmpDir = block[15].text;
    // A mask that fails the check is dropped as a whole, and addresses are then sorted by the
    // options alone. The warning is kept for getLasLogMsg, so the caller can report it.
    if (preferIPMask != NULL && vyd_validatemask(preferIPMask) < 0) {
        daemonlogmsg = MASK_WARNING;
        free(preferIPMask);
        preferIPMask = NULL;
    }
    sharedDir = replacedText(sharedDir, block[11].text);
    lookupRegHostsCache = yesSlot(block[12].text);
    initRegHostHashTable();
    lookupRegHostsCache_float = yesSlot(block[13].text);
    // A nonzero value switches the DNS cache file on. Zero changes nothing, so a later call can't
    // switch it off again.
    if (block[16].num != 0)
        disableDnsCacheFile = 0;
    // The hosts file goes first. When the DNS cache file then names the same hosts, its addresses
    // are added to the records already there, which keep their hosts-file source.
    makeNameCacheFromZORHostFile();
    loadZORDnsCacheFile();
    ns_initThreadInfo();
}

void ns_setLogClass(int mask)
{
    my_logclass = mask;
}

void ns_setSyslogFuncPointer(void (*hook)(int, const char *))
{
    syslogFunctionPointer = hook;
}

void ns_setGetHostAttribFuncPointer_(int (*hook)(const char *, int))
{
    hostAttribFunctionPointer = hook;
}

void ns_setIgnoreHostNameCheck(void)
{
    ignoreHostNameCheck = 1;
}

int ns_getIgnoreHostNameCheck(void)
{
    return ignoreHostNameCheck;
}

void ns_setVirtualCluster_(int flag, const char *hostName)
{
    myVirtualCluster = flag;
    myVirtHostname = replacedText(myVirtHostname, hostName);
}

void setDaemonMode(int flag)
{
    daemonMode = flag;
}

int getDaemonMode(void)
{
    return daemonMode;
}

int isInDHCPEnv2(void)
{
    initializeHostCache();
    return zorDhcpEnv;
}

const char *getLasLogMsg(void)
{
    return daemonlogmsg;
}

int ns_getLastEAI_(void)
{
    return getaddrinfo_getnameinfo_err;
}

void ns_setNSLookupTimeout(int milliseconds)
{
    // Each negative value is stored as -1, meaning no limit. The next guarded lookup then also
    // stops a resolver child that is still running.
    nsHostLookupTimeout = milliseconds < 0 ? -1 : milliseconds;
}

// ---- lookups ----------------------------------------------------------------

struct addrinfo *ns_getAddrinfoByNameEx_(const char *name, int flags)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...for %s", "ns_getAddrinfoByNameEx_",
                  name != NULL ? name : "NULL");
    mLock();
    // Cleared before the arguments are checked, so after a rejected name ns_getLastEAI_ gives 0
    // and not the code of some earlier lookup.
    getaddrinfo_getnameinfo_err = 0;
    struct addrinfo *result = NULL;
    char *unified = NULL;
    if (name == NULL || name[0] == '\0' || initializeHostCache() != 0 ||
        (unified = unifyName(name)) == NULL) {
        mUnlock();
        return NULL;
    }
    // getAi expects the normalised form, so that "Node1.Corp.Com" and "node1" meet the same record
    // when corp.com is a strip domain. The chain it returns is a copy for the caller, to be
    // released with ns_freeaddrinfo.
    result = getAi(unified, flags);
    if (logOn(LC_COMM)) {
        char head[NS_LOG_SIZE];
        snprintf(head, sizeof(head), "Address returned for host %s", name);
        dumpAddrinfo(result, "ns_getAddrinfoByNameEx_", LOG_DEBUG, head);
    }
    free(unified);
    mUnlock();
    return result;
}

struct addrinfo *ns_getAddrinfoByName_(const char *name)
{
    return ns_getAddrinfoByNameEx_(name, 0);
}

// A host counts as valid when the lookup yields a chain at all. That includes a DHCP client that
// is known by name but has no address at the moment.
int ns_isValidHost_(const char *name)
{
    if (name == NULL || name[0] == '\0')
        return 0;
    struct addrinfo *ai = ns_getAddrinfoByName_(name);
    ns_freeaddrinfo(ai);
    return ai != NULL;
}

char *ns_getHostNameByName_(const char *name, char *buf, int size)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...for %s", "ns_getHostNameByName_",
                  name != NULL ? name : "NULL");
    getaddrinfo_getnameinfo_err = 0;
    if (name == NULL || name[0] == '\0' || buf == NULL || size <= 0)
        return NULL;
    // In this mode the name is copied as given: it isn't looked up, stripped of its domain or put
    // in lower case. A caller then gets back whatever it passed in, cut to size.
    if (ignoreHostNameCheck) {
        mystrncpy(buf, name, (size_t)size);
        return buf;
    }
    struct addrinfo *ai = ns_getAddrinfoByName_(name);
    char *result = NULL;
    if (ai != NULL && ai->ai_canonname != NULL) {
        mystrncpy(buf, ai->ai_canonname, (size_t)size);
        result = buf;
    }
    ns_freeaddrinfo(ai);
    return result;
}

char *ns_getHostNameByNameNoCache_(const char *name, char *buf, int size)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...for %s", "ns_getHostNameByNameNoCache_",
                  name != NULL ? name : "NULL");
    getaddrinfo_getnameinfo_err = 0;
    if (name == NULL || name[0] == '\0' || buf == NULL || size <= 0)
        return NULL;
    // Asks the product hosts file and then the resolver, without reading or filling the caches.
    // The registered-hosts file isn't asked either. The hosts-file branch needs the sorting and
    // normalising here because _getAddrinfoByName_ does both itself for the resolver branch.
    struct addrinfo *ai = getAiFromZORHostFileByName(name);
    if (ai != NULL) {
        reorderAnswer(&ai);
        normaliseCanonName(ai);
    } else {
        ai = _getAddrinfoByName_(name, "ns_getHostNameByNameNoCache_");
        if (ai == NULL && logOn(LC_COMM))
            my_syslog(LOG_DEBUG, "%s: failed to get address for host %s, %s",
                      "ns_getHostNameByNameNoCache_", name, gai_strerror(getaddrinfo_getnameinfo_err));
    }
    char *result = NULL;
    if (ai != NULL && ai->ai_canonname != NULL) {
        mystrncpy(buf, ai->ai_canonname, (size_t)size);
        result = buf;
    }
    ns_freeaddrinfo(ai);
    return result;
}

char *ns_getHostNameBySockaddrEx_(const struct sockaddr *addr, char *buf, int size, int flags)
{
    static const char fname[] = "ns_getHostNameBySockaddrEx_";
    if (logOn(LC_TRACE)) {
        char text[NS_ADDR_BUF];
        my_syslog(LOG_DEBUG, "%s: entering...for %s", fname,
                  addrText(addr, text, sizeof(text), 1, "<unknown>"));
    }
    mLock();
    getaddrinfo_getnameinfo_err = 0;
    char *result = NULL;
    if (isInet(addr) && buf != NULL && size > 0 && initializeHostCache() == 0) {
        // A loopback address means this host, so the host's own official name is given and no
        // reverse lookup is made.
        if (sockaddr_isaddrspecial(addr, SOCKADDR_LOOPBACK)) {
            const char *me = zo_getmyhostname2();
            if (me != NULL) {
                mystrncpy(buf, me, (size_t)size);
                result = buf;
            }
        } else {
            char name[NS_NAME_SIZE];
            // The name goes through two steps: getNi turns the address into a name, and the name
            // lookup turns that into the canonical one. If the second step fails the result is
            // NULL, even though the address had a name. The flags go to both, so a refresh renews
            // both directions.
            if (getNi(addr, name, sizeof(name), flags) == 0) {
                struct addrinfo *ai = ns_getAddrinfoByNameEx_(name, flags);
                if (ai != NULL && ai->ai_canonname != NULL) {
                    mystrncpy(buf, ai->ai_canonname, (size_t)size);
                    result = buf;
                }
                ns_freeaddrinfo(ai);
            }
        }
    }
    mUnlock();
    return result;
}

char *ns_getHostNameBySockaddr_(const struct sockaddr *addr, char *buf, int size)
{
    return ns_getHostNameBySockaddrEx_(addr, buf, size, 0);
}

struct addrinfo *ns_getAddrinfoBySockaddrEx_(const struct sockaddr *addr, int flags)
{
    if (logOn(LC_TRACE)) {
        char text[NS_ADDR_BUF];
        my_syslog(LOG_DEBUG, "%s: entering...for %s", "ns_getAddrinfoBySockaddrEx_",
                  addrText(addr, text, sizeof(text), 1, "<unknown>"));
    }
    getaddrinfo_getnameinfo_err = 0;
    if (!isInet(addr))
        return NULL;
    char name[NS_NAME_SIZE];
    // The address is turned into its official name first and the chain is then looked up by that
    // name. The result therefore holds the host's known addresses, which may be several or differ
    // from the one passed in.
    if (ns_getHostNameBySockaddrEx_(addr, name, sizeof(name), flags) == NULL)
        return NULL;
    return ns_getAddrinfoByNameEx_(name, flags);
}

struct addrinfo *ns_getAddrinfoBySockaddr_(const struct sockaddr *addr)
{
    return ns_getAddrinfoBySockaddrEx_(addr, 0);
}

// The returned pointer belongs to this module and must not be freed. A virtual cluster name comes
// first, then the VIRTUAL_HOSTNAME variable, then the system's own name. A virtual name can be
// released later by ns_setVirtualCluster_ or by a change of the variable, so callers that keep it
// should copy it.
char *zo_getmyhostname2(void)
{
    static char myName[NS_NAME_SIZE];
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...", "zo_getmyhostname2");
    mLock();
    getaddrinfo_getnameinfo_err = 0;
    if (myVirtualCluster && myVirtHostname != NULL) {
        mUnlock();
        return myVirtHostname;
    }
    const char *env = getenv("VIRTUAL_HOSTNAME");
    if (env != NULL) {
        // The stored text is replaced only when the variable has changed. Otherwise repeated calls
        // would free the text that earlier callers still point to.
        if (myVirtHostname == NULL || strcmp(myVirtHostname, env) != 0)
            myVirtHostname = replacedText(myVirtHostname, env);
        mUnlock();
        return myVirtHostname;
    }
    if (myName[0] == '\0') {
        char official[NS_NAME_SIZE];
        // The result is kept for the life of the process once the name has resolved. On failure
        // the buffer is emptied, so the next call tries again. The length passed is one short of
        // the buffer, which leaves the last byte for a terminating zero.
        if (gethostname(myName, sizeof(myName) - 1) != 0 ||
            ns_getHostNameByName_(myName, official, sizeof(official)) == NULL) {
            myName[0] = '\0';
            mUnlock();
            return NULL;
        }
        mystrncpy(myName, official, sizeof(myName));
    }
    mUnlock();
    return myName;
}

// Writes host or host:port, with the port left out when it is the default. addrPort and
// defaultPort are in network byte order, while the word in portRecord is in host order. With
// default 6000, "node1:6000" and port 7000 give "node1:7000"; with port 6000 the result is
// "node1".
void portQualifiedName_(const char *official, int hostMax, uint16_t addrPort, const void *portRecord,
                        uint16_t defaultPort, char *buf, size_t size)
{
    // Only the part before the first colon is used, so a name that already carries a port doesn't
    // get a second one.
    int hostLen = (int)strcspn(official, ":");
    if (hostLen > hostMax)
        hostLen = hostMax;
    int port;
    bool isDefault;
    if (portRecord != NULL) {
        // The port is the fourth 16-bit word of the record, at byte offset 6. It is copied with
        // memcpy because the record may not be aligned for a uint16_t.
        uint16_t word;
        memcpy(&word, (const uint8_t *)portRecord + 3 * sizeof(uint16_t), sizeof(word));
        port = word;
        isDefault = word == ntohs(defaultPort);
    } else {
        port = ntohs(addrPort);
        isDefault = addrPort == defaultPort;
    }
    if (isDefault)
        snprintf(buf, size, "%.*s", hostLen, official);
    else
        snprintf(buf, size, "%.*s%s%d", hostLen, official, ":", port);
}

struct addrinfo *ns_gethostbyport_(const struct sockaddr *addr, const void *portRecord,
                                   uint16_t defaultPort)
{
    struct addrinfo *ai = ns_getAddrinfoBySockaddr_(addr);
    if (ai == NULL) {
        char text[NS_ADDR_BUF];
        my_syslog(LOG_ERR, "%s: ns_getAddrinfoBySockaddr_() failed, for address %s",
                  "ns_gethostbyport_", addrText(addr, text, sizeof(text), 1, "<unknown>"));
        return NULL;
    }
    if (ai->ai_canonname == NULL)
        return ai;
    // The 16 extra bytes hold the colon, a port of at most five digits and the zero after a name
    // of full length.
    char text[NS_NAME_SIZE + 16];
    portQualifiedName_(ai->ai_canonname, NS_NAME_SIZE - 1, (uint16_t)sockaddr_getport(addr), portRecord, defaultPort,
                       text, sizeof(text));
    char *name = strdup(text);
    // If the copy fails, the chain is still returned, with its canonical name lacking the port. A
    // chain without a canonical name was returned unchanged above.
    if (name != NULL) {
        free(ai->ai_canonname);
        ai->ai_canonname = name;
    }
    return ai;
}

// ---- maintenance ------------------------------------------------------------

struct addrinfo *ns_refreshEntryByName_(const char *name)
{
    return ns_getAddrinfoByNameEx_(name, NS_REFRESH);
}

struct addrinfo *ns_refreshEntryBySockaddr_(const struct sockaddr *addr)
{
    if (!isInet(addr))
        return NULL;
    return ns_getAddrinfoBySockaddrEx_(addr, NS_REFRESH);
}

void ns_addHostCacheEntrys(char **names, int count)
{
    for (int i = 0; names != NULL && i < count; i++) {
        if (names[i] == NULL || names[i][0] == '\0')
            continue;
        // Each name is looked up with the refresh flag, and the lookup itself stores the new
        // answer. The returned chain is just a copy and is released at once. NULL and empty names
        // are skipped.
        struct addrinfo *ai = ns_refreshEntryByName_(names[i]);
        if (ai != NULL && logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: refresh host %s from DNS successfully.",
                      "ns_addHostCacheEntrys", names[i]);
        ns_freeaddrinfo(ai);
    }
}

// The key is used as it stands, so it must be the first label in its cached form and not a full
// name. All records under that label go together. The address cache isn't touched and can still
// give the name for an address.
void ns_deleteEntryByName_(const char *key)
{
    mLock();
    hEnt *ent = nsInitFlag && key != NULL ? h_getEnt_(&nameCache, key) : NULL;
    if (ent == NULL) {
        my_syslog(LOG_DEBUG, "%s: entry for host %s doesn't exist in cache", "ns_deleteEntryByName_",
                  key != NULL ? key : "NULL");
    } else {
        freeCacheArray(ent->data);
        h_rmEnt_(&nameCache, ent);
    }
    mUnlock();
}

struct addrinfo *ns_setHostEntry_(const struct addrinfo *chain)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...", "ns_setHostEntry_");
    getaddrinfo_getnameinfo_err = 0;
    if (chain == NULL || chain->ai_canonname == NULL || chain->ai_canonname[0] == '\0')
        return NULL;
    initializeHostCache();
    char *unified = unifyName(chain->ai_canonname);
    if (unified == NULL)
        return NULL;
    // The chain is copied into the cache and stays with the caller. The lookup that follows
    // returns what the cache now holds. If the host already had a record from the hosts file, that
    // record's addresses come back and not the ones passed in.
    putAiInNameCache(unified, chain, NULL, 0, SOURCE_RESOLVER);
    free(unified);
    return ns_getAddrinfoByName_(chain->ai_canonname);
}

// Returns the record itself and not a copy, so the pointer is good only until the cache changes.
// Negative records and records without address are passed over, and the age isn't checked. The
// name is used as given, so it should already be normalised.
static struct nameEnt *findCachedRecord(const char *name)
{
    if (!nsInitFlag || name == NULL)
        return NULL;
    char key[NS_NAME_SIZE];
    firstLabel(name, key);
    hEnt *ent = h_getEnt_(&nameCache, key);
    struct nameEntArray *list = ent != NULL ? (struct nameEntArray *)ent->data : NULL;
    for (int i = 0; list != NULL && i < list->num; i++) {
        struct nameEnt *r = list->array[i];
        if (r != NULL && equalHost_(r->hostName, name) && r->ai != NULL && r->ai->ai_addr != NULL)
            return r;
    }
    return NULL;
}

// Returns 0 when the first cached address already matches, 1 when it was replaced, and -1 when
// there is no usable record, the address is of another family or memory runs out. A replacement
// leaves a single address, however many the record had.
int ns_updateAddrInfoByName(const char *name, const struct sockaddr *addr)
{
    struct nameEnt *rec = findCachedRecord(name);
    if (rec == NULL || !isInet(addr))
        return -1;
    if (sockaddr_cmpaddr2(rec->ai->ai_addr, addr) == 0)
        return 0;
    // The canonical name is taken out of the chain before the chain is freed, so that it survives
    // and can be given to the new node. If that node can't be made, the record is left without a
    // chain and reads as a negative one.
    char *canon = rec->ai->ai_canonname;
    rec->ai->ai_canonname = NULL;
    ns_freeaddrinfo(rec->ai);
    rec->ai = makeAddrNode(addr, NULL, "ns_updAddrInfoByName");
    if (rec->ai == NULL) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: Fail to allocate memory and the location is %d",
                      "ns_updAddrInfoByName", 2);
        free(canon);
        return -1;
    }
    sockaddr_setport(rec->ai->ai_addr, 0);
    rec->ai->ai_canonname = canon;
    return 1;
}

void ns_updateCache(void)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...", "ns_updateCache");
    getaddrinfo_getnameinfo_err = 0;
    initializeHostCache();
    // Asking for the attributes of a NULL name is a probe: -1 means there is no hook or no
    // information, and the walk over the cache is spared.
    if (!zorDhcpEnv || HTAB_NUM_ELEMENTS(&nameCache) == 0 || nsGetHostAttrib(NULL, NS_DEFAULT_PTTL) == -1)
        return;
    time_t now = nsNowTime();
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&nameCache, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        struct nameEntArray *list = (struct nameEntArray *)e->data;
        for (int i = 0; list != NULL && i < list->num; i++) {
            struct nameEnt *r = list->array[i];
            // Renews only the attributes, not the addresses, and only once they are older than the
            // positive lifetime. With 86400 seconds, attributes read at time 1000 are asked for
            // again from 87400 on.
            if (r == NULL || r->ai == NULL || r->ai->ai_canonname == NULL ||
                r->attribTime + zorHostCachePttl > now)
                continue;
            r->attrib = nsGetHostAttrib(r->ai->ai_canonname, zorHostCachePttl);
            r->attribTime = now;
        }
    }
}

static void dropCaches(void)
{
    // Both tables go together because one flag covers them both. The flags that tell whether the
    // two files were loaded are left alone; each caller sets them to suit its purpose.
    h_freeTab_(&nameCache, freeCacheArray);
    h_freeTab_(&addrCache, HTAB_FREE_DATA);
    nsInitFlag = 0;
}

void ns_rebuildHostCache(void)
{
    if (disableDnsCacheFile || !nsInitFlag || !dnsCacheFileLoaded || !daemonMode)
        return;
    // Clears what was learned and loads the hosts file anew. Its flag has to be reset first, or
    // makeNameCacheFromZORHostFile would return at once. The flag of the DNS cache file stays set,
    // so old answers aren't read back in. The final initialisation covers the case where no hosts
    // file was loaded.
    dropCaches();
    if (hostFileLoaded) {
        hostFileLoaded = 0;
        makeNameCacheFromZORHostFile();
    }
    initializeHostCache();
}

void ns_dropHostCache_(void)
{
    if (nsInitFlag)
        dropCaches();
    // With both flags cleared the files count as unread. The next name lookup reads the DNS cache
    // file again if it is enabled; the hosts file waits for the next ns_init_.
    hostFileLoaded = 0;
    dnsCacheFileLoaded = 0;
}

// ---- where an answer comes from -------------------------------------------

static int regHostsFileChanged(void);

static struct addrinfo *fromRegHostsFile(const char *key, const char *name)
{
    if (logOn(LC_EXEC | LC_TRACE))
        my_syslog(LOG_DEBUG2, "%s: Checking hostcache FILE for addr of: key=%s, hname=%s", "getAi",
                  key, name);
    // A changed file is read in before the search, so the search sees current entries. The first
    // label is tried before the full name, which means an entry for node1 wins over one for
    // node1.corp.com.
    regHostsFileChanged();
    struct addrinfo *ai = getAddrFromRegHostsCacheFilebyName(key);
    if (ai == NULL)
        ai = getAddrFromRegHostsCacheFilebyName(name);
    return ai;
}

// Empties the slots of removed records: the last records move into them.
static void compactList(hEnt *ent)
{
    struct nameEntArray *list = (struct nameEntArray *)ent->data;
    int used = 0;
    for (int i = 0; i < list->num; i++)
        used += list->array[i] != NULL;
    // A list without records is released and the entry's data set to NULL. Code that uses the
    // entry afterwards has to test for this; putAiInNameCache does, and makes a new list.
    if (used == 0) {
        free(list->array);
        free(list);
        ent->data = NULL;
        return;
    }
    // i doesn't advance after a move, because the slot moved in may be empty too. With A, NULL, B,
    // NULL the second slot first takes the last NULL, then B, and two records are left. The order
    // of the records may change.
    for (int i = 0; i < list->num;) {
        if (list->array[i] != NULL) {
            i++;
            continue;
        }
        list->array[i] = list->array[list->num - 1];
        list->num--;
    }
}

// Answers from the cache if a record is still good, otherwise from the files and the resolver, and
// stores what it finds. The name must be normalised. The result is a copy for the caller, or NULL
// with the reason in getaddrinfo_getnameinfo_err.
static struct addrinfo *getAi(const char *name, int flags)
{
    static const char fname[] = "getAi";
    static char key[NS_NAME_SIZE];
    loadZORDnsCacheFile();
    firstLabel(name, key);
    int refresh = (flags & NS_REFRESH) != 0;
    // With this setting the registered-hosts file overrules the cache, even without a refresh. Its
    // answer is returned directly and isn't put into the name cache.
    if (lookupRegHostsCache_float) {
        struct addrinfo *ai = fromRegHostsFile(key, name);
        if (ai != NULL)
            return ai;
    }
    hEnt *ent = NULL;
    int isNew = 0;
    if (nsInitFlag) {
        // The entry is created before the answer is known. From here on it must be either filled
        // or, if new, removed again; isNew is passed along so that putAiInNameCache can tell the
        // cases apart.
        ent = h_addEnt_(&nameCache, key, &isNew);
        if (ent == NULL)
            my_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
    }
    time_t now = nsNowTime();
    struct addrinfo *answer = NULL;
    int source = SOURCE_RESOLVER;
    int skipToRegHosts = 0;
    if (ent != NULL && !isNew && ent->data != NULL) {
        struct nameEntArray *list = (struct nameEntArray *)ent->data;
        int removed = 0;
        for (int i = 0; i < list->num; i++) {
            struct nameEnt *r = list->array[i];
            if (r == NULL || !equalHost_(r->hostName, name))
                continue;
            // regHostsFileChanged has already loaded the new content when it returns nonzero. The
            // cached record may then be out of date, so the search leaves the cache, skips the
            // hosts file and asks the registered hosts again.
            if (lookupRegHostsCache_float && r->source == SOURCE_REG_HOSTS && regHostsFileChanged()) {
                skipToRegHosts = 1;
                break;
            }
            int pttl = zorHostCachePttl, nttl = zorHostCacheNttl;
            // The address of a DHCP client can change at any time, so its records get no lifetime,
            // unless the host is marked static.
            if (zorDhcpEnv && (r->attrib & ATTR_DHCP_CLIENT) && !(r->attrib & ATTR_STATIC))
                pttl = nttl = 0;
            if (r->ai != NULL) {
                // Hosts-file records are returned even on a refresh, resolver records at any age
                // unless a refresh is asked for, and the remaining ones until their lifetime ends.
                // A registered-hosts record stored at time 1000 with 86400 seconds is good while
                // the clock is below 87400.
                if (r->source == SOURCE_HOSTS_FILE || (r->source == SOURCE_RESOLVER && !refresh) ||
                    (!refresh && r->updateTime + pttl > now)) {
                    getaddrinfo_getnameinfo_err = r->eaiErr;
                    int failed;
                    struct addrinfo *copy = dupAddrinfo(r->ai, &failed);
                    if (!failed) {
                        if (removed)
                            compactList(ent);
                        return copy;
                    }
                    my_syslog(LOG_ERR, "%s: dupAddrinfo() failed", fname);
                    continue;
                }
                if (r->source == SOURCE_RESOLVER && refresh) {
                    // The old record is removed, not updated, because putAiInNameCache would carry
                    // its canonical names over to the new answer. The empty slot is closed by
                    // compactList once the loop is done or before an early return.
                    freeNameEnt(r);
                    list->array[i] = NULL;
                    removed = 1;
                }
                continue;
            }
            // A failed lookup is repeated from the cache until the negative lifetime ends, which
            // by default is 60 seconds. The stored error code goes with it.
            if (!refresh && r->updateTime + nttl > now) {
                getaddrinfo_getnameinfo_err = r->eaiErr;
                if (removed)
                    compactList(ent);
                return NULL;
            }
        }
        if (removed)
            compactList(ent);
    }
    if (!skipToRegHosts) {
        // The file is read here only when its records aren't in the cache. Otherwise the loop
        // above has already seen them.
        if (zorHostCacheDisable) {
            answer = getAiFromZORHostFileByName(name);
            source = SOURCE_HOSTS_FILE;
        }
        if (answer != NULL) {
            reorderAnswer(&answer);
            normaliseCanonName(answer);
            if (zorHostCacheDisable)
                return answer;
        }
    }
    if (answer == NULL && lookupRegHostsCache_float) {
        // The earlier try may have found nothing, but the loop can have loaded a newer file since,
        // so the registered hosts are asked once more before the resolver.
        answer = fromRegHostsFile(key, name);
        source = SOURCE_REG_HOSTS;
    }
    if (answer == NULL) {
        source = SOURCE_RESOLVER;
        answer = _getAddrinfoByName_(name, fname);
        if (answer == NULL && logOn(LC_COMM))
            my_syslog(LOG_DEBUG, "%s: failed to get address for host %s, %s", fname, name,
                      gai_strerror(getaddrinfo_getnameinfo_err));
    }
    if (ent != NULL && ((answer != NULL && zorHostCachePttl > 0) ||
                        (answer == NULL && zorHostCacheNttl > 0))) {
        // Failures are stored as well, as negative records, when their lifetime is above 0. For an
        // answer that was found, only the first address is entered into the address cache, under
        // the name that was asked for.
        putAiInNameCache(name, answer, ent, isNew, source);
        if (answer != NULL)
            putNameInAddrCache(answer->ai_addr, name, source);
    } else if (ent != NULL && isNew) {
        // Nothing may be cached for this kind of answer, so the entry made above is taken out
        // again. An entry that existed before stays with its other records.
        h_rmEnt_(&nameCache, ent);
    }
    return answer;
}

static int nb_getnameinfo(const struct sockaddr *addr, socklen_t len, char *host, socklen_t hostLen,
                          char *serv, socklen_t servLen, int flags);

// Finds the name of an address: returns 0 with the name in buf, or -1. A good cached record comes
// first, then the hosts file, the registered hosts and the resolver. The outcome goes into the
// address cache, and a found name also into the name cache. The buffer found is static, so its
// content doesn't outlast the next call.
static int getNi(const struct sockaddr *addr, char *buf, int size, int flags)
{
    static const char fname[] = "getNi";
    static char found[NS_NAME_SIZE];
    const char *key = sockaddrKey(addr);
    if (key[0] == '\0')
        return -1;
    // The key is in sockaddrKey's static buffer, which any further call of that function
    // overwrites. The copy keeps it stable.
    char keyCopy[512];
    mystrncpy(keyCopy, key, sizeof(keyCopy));
    int refresh = (flags & NS_REFRESH) != 0;
    if (lookupRegHostsCache_float) {
        regHostsFileChanged();
        if (getNiFromRegHostsCacheFileBySockaddr(addr, found, sizeof(found)) == 0) {
            char *n = unifyName(found);
            mystrncpy(buf, n != NULL ? n : found, (size_t)size);
            free(n);
            return 0;
        }
    }
    hEnt *ent = NULL;
    int isNew = 0;
    if (nsInitFlag) {
        ent = h_addEnt_(&addrCache, keyCopy, &isNew);
        if (ent == NULL)
            my_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
    }
    int status = EAI_NONAME;
    int source = SOURCE_RESOLVER;
    int dhcpFallback = 0;
    int skipHostsFile = 0;
    found[0] = '\0';
    if (ent != NULL && !isNew && ent->data != NULL && !refresh) {
        struct addrEnt *r = (struct addrEnt *)ent->data;
        time_t now = nsNowTime();
        // When the registered-hosts file has changed, records that came from it are no longer
        // trusted, and neither are failures, since the new file may name the address. The hosts
        // file is skipped, and the search goes on with the new entries.
        if ((lookupRegHostsCache || lookupRegHostsCache_float) &&
            (r->source == SOURCE_REG_HOSTS || r->name[0] == '\0') && regHostsFileChanged()) {
            status = -1;
            skipHostsFile = 1;
        } else {
            int pttl = zorHostCachePttl, nttl = zorHostCacheNttl;
            // In a DHCP environment a record without the long-lifetime or static bit has to be
            // confirmed each time. Its name is put into buf beforehand, so that it can still serve
            // as the answer if no source gives a better one.
            if (zorDhcpEnv && !(r->attrib & (ATTR_LONG_TTL | ATTR_STATIC))) {
                pttl = nttl = 0;
                if (r->name[0] != '\0') {
                    mystrncpy(buf, r->name, (size_t)size);
                    dhcpFallback = 1;
                }
            }
            if (r->name[0] != '\0' && r->updateTime + pttl > now) {
                mystrncpy(buf, r->name, (size_t)size);
                getaddrinfo_getnameinfo_err = r->eaiErr;
                return 0;
            }
            if (r->name[0] == '\0' && r->updateTime + nttl > now) {
                getaddrinfo_getnameinfo_err = r->eaiErr;
                return -1;
            }
        }
    }
    // The hosts file is read from disk here even when its names are in the cache, because loading
    // it fills only the name cache and not the address cache.
    if (!skipHostsFile && getNiFromZORHostFileBySockaddr(addr, found, sizeof(found)) == 0) {
        status = 0;
        source = SOURCE_HOSTS_FILE;
    } else {
        if (lookupRegHostsCache_float) {
            regHostsFileChanged();
            if (getNiFromRegHostsCacheFileBySockaddr(addr, found, sizeof(found)) == 0) {
                status = 0;
                source = SOURCE_REG_HOSTS;
            }
        }
        if (status != 0) {
            status = nb_getnameinfo(addr, (socklen_t)sockaddr_size(addr), found, sizeof(found), NULL, 0,
                                    NI_NAMEREQD);
            if (status != 0 && addr->sa_family == AF_INET6 &&
                IN6_IS_ADDR_V4MAPPED(&((const struct sockaddr_in6 *)addr)->sin6_addr)) {
                struct sockaddr_storage v4;
                memcpy(&v4, convertFromIPv4MappedIPv6(addr), sizeof(struct sockaddr_in));
                status = nb_getnameinfo((struct sockaddr *)&v4, sizeof(struct sockaddr_in), found,
                                        sizeof(found), NULL, 0, NI_NAMEREQD);
            }
            getaddrinfo_getnameinfo_err = status;
        }
        // Without the floating setting, the registered hosts are only the last resort, asked after
        // the resolver has failed.
        if (status != 0 && lookupRegHostsCache &&
            getNiFromRegHostsCacheFileBySockaddr(addr, found, sizeof(found)) == 0) {
            status = 0;
            source = SOURCE_REG_HOSTS;
        }
        // buf already holds the cached name from above, so returning 0 hands it out. The record
        // and its time stay as they are, and the next call asks the sources again.
        if (status != 0 && dhcpFallback) {
            if (logOn(LC_COMM)) {
                char text[NS_ADDR_BUF];
                my_syslog(LOG_DEBUG,
                          "%s: getnameinfo() failed for address <%s>, using cached entry for DHCP enviroment",
                          fname, addrText(addr, text, sizeof(text), 1, "unknown"));
            }
            return 0;
        }
    }
    int result = -1;
    char *unified = NULL;
    if (status == 0) {
        unified = unifyName(found);
        if (unified == NULL) {
            status = EAI_MEMORY;
        } else {
            mystrncpy(buf, unified, (size_t)size);
            result = 0;
        }
    }
    if (result != 0)
        found[0] = '\0';
    // While the hosts file isn't cached, its names aren't stored here either; otherwise a later
    // change of the file would stay hidden behind the record.
    if (source == SOURCE_HOSTS_FILE && zorHostCacheDisable) {
        if (ent != NULL && isNew)
            h_rmEnt_(&addrCache, ent);
        free(unified);
        return result;
    }
    if (ent == NULL) {
        free(unified);
        return result;
    }
    // A lifetime below 1 forbids storing this outcome. An older record is dropped too, so that it
    // can't answer in place of the new result. The data is freed first, then the entry.
    if ((result == 0 && zorHostCachePttl < 1) || (result != 0 && zorHostCacheNttl < 1)) {
        free(ent->data);
        ent->data = NULL;
        h_rmEnt_(&addrCache, ent);
        free(unified);
        return result;
    }
    if (isNew || ent->data == NULL) {
        ent->data = calloc(1, sizeof(struct addrEnt));
        if (ent->data == NULL) {
            h_rmEnt_(&addrCache, ent);
            my_syslog(LOG_ERR, "%s: %s() failed, %s", fname, "calloc", strerror(errno));
            free(unified);
            return result;
        }
        ((struct addrEnt *)ent->data)->source = source;
    } else {
        // As in the name cache, a record keeps the source it was created with.
        source = ((struct addrEnt *)ent->data)->source;
    }
    struct addrEnt *r = (struct addrEnt *)ent->data;
    mystrncpy(r->name, unified != NULL ? unified : "", sizeof(r->name));
    r->eaiErr = status;
    r->updateTime = nsNowTime();
    setAttrib(&r->attrib, &r->attribTime, unified, r->updateTime);
    r->source = source;
    // The name just learned is also entered into the name cache with this address. The name lookup
    // that ns_getHostNameBySockaddrEx_ makes next can then be answered without asking the
    // resolver. The cache takes a copy, so the node is freed here.
    if (result == 0 && nsInitFlag) {
        struct addrinfo *ai = makeAddrNode(addr, unified, fname);
        if (ai != NULL) {
            char label[NS_NAME_SIZE];
            firstLabel(unified, label);
            int nameNew;
            hEnt *ne = h_addEnt_(&nameCache, label, &nameNew);
            if (ne == NULL)
                my_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
            else
                putAiInNameCache(unified, ai, ne, nameNew, source);
            ns_freeaddrinfo(ai);
        }
    }
    free(unified);
    return result;
}

// ---- the resolver and its guard ---------------------------------------------

static int my_rd_select_(int fd, int timeoutMs)
{
    for (;;) {
        // select changes the set, and on Linux the time as well, so both are built anew in each
        // round. After an interrupting signal the full timeout starts again. 2500 ms becomes 2
        // seconds and 500000 microseconds, and a negative value waits without limit.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv, *tvp = NULL;
        if (timeoutMs >= 0) {
            tv.tv_sec = timeoutMs / 1000;
            tv.tv_usec = (timeoutMs % 1000) * 1000;
            tvp = &tv;
        }
        int n = select(fd + 1, &set, NULL, NULL, tvp);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

// Upper limits on the number of read or write calls for one transfer. They keep a peer that
// delivers a few bytes at a time, or a stream of signals, from holding the loop for ever. Reads of
// more than FIX_IO_LARGE bytes get the larger limit.
#define FIX_IO_CALLS 3000
#define FIX_IO_CALLS_LARGE 300000
#define FIX_IO_LARGE 3072000

static ssize_t my_b_read_fix(int fd, char *buf, size_t n)
{
    size_t done = 0;
    long calls = n > FIX_IO_LARGE ? FIX_IO_CALLS_LARGE : FIX_IO_CALLS;
    while (done < n && calls-- > 0) {
        ssize_t r = read(fd, buf + done, n - done);
        // The other end was closed before all bytes came. read sets no error for this, so errno is
        // given a value that makes the callers' log message meaningful.
        if (r == 0) {
            errno = ECONNRESET;
            return -1;
        }
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += (size_t)r;
    }
    return done == n ? (ssize_t)n : -1;
}

// A write to a child that has just died must fail, not raise SIGPIPE.
static ssize_t my_b_write_fix(int fd, const char *buf, size_t n)
{
    // SIGPIPE is blocked for this thread during the write, so a closed pipe shows up as EPIPE. The
    // caller's signal mask is restored at the end.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSet, &old);
    size_t done = 0;
    int calls = FIX_IO_CALLS;
    int broken = 0;
    while (done < n && calls-- > 0) {
        ssize_t w = write(fd, buf + done, n - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            broken = errno == EPIPE;
            break;
        }
        done += (size_t)w;
    }
    // The signal calls below may change errno, but the caller logs the error of the write, so it
    // is saved here and put back.
    int saved = errno;
    if (broken) {
        sigset_t pending;
        sigpending(&pending);
        // The blocked signal raised by our write is still pending and would strike when the mask
        // is restored. It is taken off with a zero timeout, so the call can't wait. If the caller
        // had SIGPIPE blocked itself, the signal is left for the caller.
        if (sigismember(&pending, SIGPIPE) && !sigismember(&old, SIGPIPE)) {
            struct timespec zero = {0, 0};
            sigtimedwait(&pipeSet, NULL, &zero);
        }
    }
    sigprocmask(SIG_SETMASK, &old, NULL);
    errno = saved;
    return done == n ? (ssize_t)n : -1;
}

static void (*my_Signal_(int sig, void (*handler)(int)))(int)
{
    struct sigaction act, old;
    memset(&act, 0, sizeof(act));
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    sigaddset(&act.sa_mask, sig);
    // Without SA_RESTART, a slow system call that is interrupted by the handler returns EINTR. The
    // previous handler is returned, or SIG_ERR when sigaction fails.
    act.sa_flags = 0;
    if (sigaction(sig, &act, &old) < 0)
        return SIG_ERR;
    return old.sa_handler;
}

// Closes the pipes only; the pid stays, so that resolverChildStop_ can still end and reap the
// process. The descriptors become -1, which makes a second call harmless.
void resolverChildClose_(struct resolverChildState *c)
{
    if (c->toChild >= 0)
        close(c->toChild);
    if (c->fromChild >= 0)
        close(c->fromChild);
    c->toChild = c->fromChild = -1;
    c->connected = 0;
}

// The child is stopped and reaped so that no zombie stays behind.
void resolverChildStop_(struct resolverChildState *c)
{
    // With the pipes closed, an idle child reads end of file and leaves by itself, and SIGTERM
    // ends one that is busy in the resolver. waitpid blocks until the process is gone. Setting pid
    // to -1 keeps a later call from signalling a process that has since got the same number.
    resolverChildClose_(c);
    if (c->pid > 0) {
        kill(c->pid, SIGTERM);
        waitpid(c->pid, NULL, 0);
    }
    c->pid = -1;
}

// Starts body in a new process joined by two pipes, named from the child's side: the child reads
// from in and writes to out. Returns 0, or -1 with the name of the failed call in failed and its
// errno intact, since the clean-up closes could change it.
int resolverChildStart_(struct resolverChildState *c, void (*body)(int in, int out), const char **failed)
{
    int in[2], out[2];
    if (pipe(in) < 0) {
        *failed = "pipe(in)";
        return -1;
    }
    if (pipe(out) < 0) {
        *failed = "pipe(out)";
        int saved = errno;
        close(in[0]);
        close(in[1]);
        errno = saved;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        *failed = "fork";
        int saved = errno;
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        errno = saved;
        return -1;
    }
    // The child closes the parent's ends; holding in[1] itself, it would never see end of file
    // after the parent is gone. _exit is used so that the parent's exit handlers and buffered
    // output aren't run a second time.
    if (pid == 0) {
        close(in[1]);
        close(out[0]);
        body(in[0], out[1]);
        _exit(255);
    }
    // The parent gives up the child's ends. Without that, its read from out[0] would not report
    // end of file when the child dies.
    close(in[0]);
    close(out[1]);
    c->toChild = in[1];
    c->fromChild = out[0];
    c->pid = (int)pid;
    c->connected = 1;
    return 0;
}

static void nsStopChild(void)
{
    resolverChildStop_(&nsChild);
}

// Serves requests until its pipe closes. A request is a length of four bytes in network order and
// then the text, NAME or ADDR directly followed by the name or address. The reply is one byte, '1'
// or '0'. It tells just whether the lookup worked; the answer itself isn't sent.
static void nsResolverChild(int in, int out)
{
    static const char fname[] = "resolveHostByDNS";
    // Handlers inherited from the parent would run the parent's code in this process. With the
    // default actions restored, the SIGTERM from resolverChildStop_ ends the child. SIGKILL and
    // SIGSTOP can't be changed and are left out.
    for (int s = 1; s < 32; s++)
        if (s != SIGKILL && s != SIGSTOP)
            my_Signal_(s, SIG_DFL);
    for (;;) {
        uint32_t netLen;
        char text[NS_LINE_SIZE];
        ssize_t cc = my_b_read_fix(in, (char *)&netLen, sizeof(netLen));
        uint32_t len = cc == (ssize_t)sizeof(netLen) ? ntohl(netLen) : 0;
        memset(text, 0, sizeof(text));
        if (cc == (ssize_t)sizeof(netLen) && len <= CHILD_REQUEST_MAX)
            cc = len == 0 ? 0 : my_b_read_fix(in, text, len);
        // End of file, a read error or a length above the limit all end the child. After any of
        // these it can't tell where the next request would begin.
        if (cc < 0 || len > CHILD_REQUEST_MAX || (size_t)cc != len) {
            my_syslog(LOG_ERR, "%s: my_b_read_fix failed, cc=%d: %s", fname, (int)cc, strerror(errno));
            close(in);
            close(out);
            _exit(255);
        }
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: got host <%s>", fname, text);
        char reply = '0';
        const char *arg = strlen(text) >= 4 ? text + 4 : "";
        if (strstr(text, "NAME") != NULL) {
            struct addrinfo *ai = NULL;
            if (my_getaddrinfo_(arg, -1, AI_CANONNAME, AF_UNSPEC, SOCK_STREAM, &ai) == 0) {
                reply = '1';
                freeaddrinfo(ai);
            } else {
                my_syslog(LOG_ERR, "%s: getaddrinfo(%s) failed", fname, arg);
            }
        } else {
            char addrBuf[NS_ADDR_BUF];
            char host[NS_NAME_SIZE];
            memset(addrBuf, 0, sizeof(addrBuf));
            struct sockaddr *a = (struct sockaddr *)addrBuf;
            if (sockaddr_pton(a, arg) == 0 &&
                getnameinfo(a, (socklen_t)sockaddr_size(a), host, sizeof(host), NULL, 0, NI_NAMEREQD) == 0)
                reply = '1';
            else
                my_syslog(LOG_ERR, "%s: getnameinfo() failed for %s", fname, arg);
        }
        if (my_b_write_fix(out, &reply, 1) != 1) {
            my_syslog(LOG_ERR, "%s: my_b_write_fix <%s> failed, cc=%d: %s", fname, text, -1,
                      strerror(errno));
            close(in);
            close(out);
            _exit(255);
        }
    }
}

// Asks the child whether a name or address can be resolved within timeout. Returns 0 for yes, 1
// for no, 2 when time ran out, and 3 when the question couldn't be put or the exchange broke down.
// The child is started on first use and kept for later requests.
static int nsResolveHostByDNS(const char *text, int isName, int timeout)
{
    static const char fname[] = "resolveHostByDNS";
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Entering ...", fname);
    if (text == NULL)
        return 3;
    char request[NS_LINE_SIZE + 8];
    int n = snprintf(request, sizeof(request), isName ? "NAME%s" : "ADDR%s", text);
    // The child holds at most this much text; a longer request cannot be asked.
    if (n < 0 || n > CHILD_REQUEST_MAX)
        return 3;
    if (nsChild.connected) {
        // Nothing should be waiting before a request is sent. If the pipe is readable, the child
        // has either died or left an unread reply, which would be taken for the answer to this
        // request. In both cases it is replaced.
        int r = my_rd_select_(nsChild.fromChild, 0);
        if (r > 0) {
            my_syslog(LOG_ERR, "%s: got exception", "my_rd_select_");
            nsStopChild();
        } else if (r < 0) {
            if (logOn(LC_TRACE))
                my_syslog(LOG_ERR, "%s: %s() failed, %s", fname, "my_rd_select_", strerror(errno));
            nsStopChild();
        }
    }
    if (!nsChild.connected) {
        const char *failed = NULL;
        if (resolverChildStart_(&nsChild, nsResolverChild, &failed) < 0) {
            my_syslog(LOG_ERR, "%s: %s() failed, %s", fname, failed, strerror(errno));
            return 3;
        }
        my_syslog(LOG_INFO, "%s: new name resolution server <%d> created", fname, nsChild.pid);
    }
    // The length goes first, then the text without its zero. For the host node1 the text is
    // "NAMEnode1", so the length sent is 9.
    uint32_t netLen = htonl((uint32_t)n);
    ssize_t cc = my_b_write_fix(nsChild.toChild, (const char *)&netLen, sizeof(netLen));
    if (cc == (ssize_t)sizeof(netLen))
        cc = my_b_write_fix(nsChild.toChild, request, (size_t)n);
    if (cc != n) {
        my_syslog(LOG_ERR, "%s: my_b_write_fix <%s> failed, cc=%d: %s", fname, request, (int)cc,
                  strerror(errno));
        resolverChildClose_(&nsChild);
        return 3;
    }
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: my_b_write_fix <%s> ok", fname, text);
    int r = my_rd_select_(nsChild.fromChild, timeout);
    if (r == 0) {
        my_syslog(LOG_ERR, "%s: failed to resolve host <%s>: communication  timeout", fname, text);
        // A child that is late must not be kept, because its reply would arrive during the next
        // request and be read as that one's answer.
        nsStopChild();
        return 2;
    }
    if (r < 0) {
        my_syslog(LOG_ERR, "%s: %s() failed, %s", fname, "rd_select", strerror(errno));
        nsStopChild();
        return 3;
    }
    char reply;
    cc = my_b_read_fix(nsChild.fromChild, &reply, 1);
    if (cc != 1) {
        my_syslog(LOG_ERR, "%s: my_b_read_fix failed, cc=%d: %s", fname, (int)cc, strerror(errno));
        nsStopChild();
        return 3;
    }
    if (reply == '0') {
        if (logOn(LC_TRACE))
            my_syslog(LOG_INFO, "%s: host <%s> resolution failed, in time", fname, text);
        return 1;
    }
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: host <%s> successfully resolved in time", fname, text);
    return 0;
}

// Pid of the running resolver child, -1 when there is none.
int ns_resolverChild_(void)
{
    return nsChild.pid;
}

static int guard(const char *text, int isName)
{
    if (nsHostLookupTimeout >= 0) {
        int r = nsResolveHostByDNS(text, isName, nsHostLookupTimeout);
        // Only a clear no and a timeout block the lookup, both reported as EAI_NONAME. When the
        // child couldn't be asked (3), the caller goes on and calls the resolver directly, so
        // trouble with the child doesn't make hosts unknown.
        return r == 1 || r == 2 ? EAI_NONAME : 0;
    }
    // The limit has been switched off, so a child left from before is no longer needed and is
    // ended here.
    if (nsChild.pid > 0 || nsChild.connected)
        nsStopChild();
    return 0;
}

int nb_my_getaddrinfo_(const char *node, int port, int flags, int family, int socktype,
                       struct addrinfo **result)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Entering ... for %s", "nb_my_getaddrinfo_()",
                  node != NULL ? node : "<unknown>");
    // A NULL node needs no name service, so it isn't checked. Otherwise the real call is made in
    // this process only after the child has shown that it ends in time. The result comes from the
    // system and is released with freeaddrinfo.
    if (node != NULL) {
        int code = guard(node, 1);
        if (code != 0)
            return code;
    }
    return my_getaddrinfo_(node, port, flags, family, socktype, result);
}

static int nb_getnameinfo(const struct sockaddr *addr, socklen_t len, char *host, socklen_t hostLen,
                          char *serv, socklen_t servLen, int flags)
{
    char text[NS_ADDR_BUF];
    // The address is written without port, since the child reads it back with sockaddr_pton. One
    // that can't be written as text can't be sent either, so it goes to getnameinfo unguarded.
    const char *shown = addrText(addr, text, sizeof(text), 0, NULL);
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Entering ... for %s", "nb_getnameinfo()",
                  shown != NULL ? shown : "<unknown>");
    if (shown != NULL) {
        int code = guard(shown, 0);
        if (code != 0)
            return code;
    }
    return getnameinfo(addr, len, host, hostLen, serv, servLen, flags);
}

int ns_getnameinfo(const struct sockaddr *addr, socklen_t len, char *host, socklen_t hostLen,
                   char *serv, socklen_t servLen, int flags)
{
    return nb_getnameinfo(addr, len, host, hostLen, serv, servLen, flags);
}

static struct addrinfo *_getAddrinfoByName_(const char *name, const char *caller)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering...for %s", caller, name != NULL ? name : "NULL");
    getaddrinfo_getnameinfo_err = 0;
    if (name == NULL || name[0] == '\0')
        return NULL;
    struct addrinfo *sys = NULL;
    // On success the system's chain is copied into this module's own form and released straight
    // away. From then on one function, ns_freeaddrinfo, fits all chains handed out. On failure the
    // code is kept for ns_getLastEAI_ and for the cached record.
    int code = nb_my_getaddrinfo_(name, -1, AI_CANONNAME, AF_UNSPEC, SOCK_STREAM, &sys);
    if (code != 0) {
        getaddrinfo_getnameinfo_err = code;
        return NULL;
    }
    int failed;
    struct addrinfo *copy = dupAddrinfo(sys, &failed);
    freeaddrinfo(sys);
    if (copy == NULL)
        return NULL;
    reorderAnswer(&copy);
    normaliseCanonName(copy);
    return copy;
}

// ---- the product hosts file and the DNS cache file --------------------------

int my_zo_strcat(char *buf, int size, const char *text)
{
    // A negative size has to be caught before the cast, which would turn it into a huge unsigned
    // one.
    return size <= 0 ? -1 : zo_strcat(buf, (size_t)size, text);
}

static int nsHostsFilePath(char *path, int size)
{
    if (configDir == NULL || configDir[0] == '\0')
        return -1;
    return composePath_(path, (size_t)size, "%s/%s", configDir, HOSTS_FILE_NAME);
}

// A path that does not fit is refused (left empty), never cut.
int getDNSCachingFilePath(char *buf, int size)
{
    if (buf == NULL || size <= 0)
        return -1;
    // With nonShared set the file lies in the temporary directory, otherwise beside the
    // configuration. Reading and writing both use this path, so the two settings mustn't change
    // between them if the content is to be found again.
    const char *dir = nonShared ? zorTmpDir : configDir;
    return composePath_(buf, (size_t)size, "%s/%s", dir != NULL ? dir : "", DNS_CACHE_FILE_NAME);
}

// One line of a hosts-format file: comment cut, fields split on blanks
// and tabs. Returns the number of fields (at most max).
static int splitHostsLine(char *line, char **fields, int max)
{
    line[strcspn(line, "\n#")] = '\0';
    int n = 0;
    for (char *save = NULL, *f = strtok_r(line, " \t\r", &save); f != NULL && n < max;
         f = strtok_r(NULL, " \t\r", &save))
        fields[n++] = f;
    return n;
}

#define HOSTS_FIELDS_MAX 512

// Takes over the node and appends it to the record's chain. Only the first node carries the
// canonical name; a later node's name is freed. The official name of the line that created the
// chain therefore stays when further lines add addresses.
static void insertCacheEntry(struct nameEnt *rec, struct addrinfo *node, const char *officialName)
{
    if (rec == NULL || node == NULL || officialName == NULL)
        return;
    if (rec->ai == NULL) {
        rec->ai = node;
        free(node->ai_canonname);
        node->ai_canonname = unifyName(officialName);
    } else {
        struct addrinfo *last = rec->ai;
        while (last->ai_next != NULL)
            last = last->ai_next;
        free(node->ai_canonname);
        node->ai_canonname = NULL;
        last->ai_next = node;
    }
    rec->eaiErr = 0;
    setAttrib(&rec->attrib, &rec->attribTime, rec->ai->ai_canonname, nsNowTime());
    if (logOn(LC_TRACE)) {
        char text[NS_ADDR_BUF];
        my_syslog(LOG_DEBUG, "%s: addrss %s is inserted into namecache  for host %s", "insertCacheEntry",
                  addrText(node->ai_addr, text, sizeof(text), 1, "<unknown>"), rec->hostName);
    }
}

static int chainHoldsAddr(const struct addrinfo *chain, const struct sockaddr *a)
{
    for (; chain != NULL; chain = chain->ai_next)
        if (chain->ai_addr != NULL && sockaddr_cmpaddr(chain->ai_addr, a) == 0)
            return 1;
    return 0;
}

// The records of the lists a file read has touched, by the lower-case
// forms a name equal to them by equalHost_ can take: the whole host name,
// and each of its shorter forms that a '.' follows. Every file name then
// meets only its equal records instead of walking its first label's list,
// whose length a file of range patterns makes as long as it likes.
struct fileReadIndex {
    // Lists whose existing records are already in the two maps. A list is entered when its first
    // file name comes up, so lists the file doesn't mention cost nothing.
    std::unordered_set<const struct nameEntArray *> indexed;
    std::unordered_map<std::string, std::vector<struct nameEnt *>> whole, shorter;
};

static std::string lowerName(const struct nameEntArray *list, const char *name, size_t len)
{
    // The bytes of the list's address go in front of the name, so equal names in different lists
    // get different keys. One pair of maps can then serve all lists.
    std::string key((const char *)&list, sizeof(list));
    for (size_t i = 0; i < len; i++)
        key += (char)tolower((unsigned char)name[i]);
    return key;
}

static void indexRecord(struct fileReadIndex *index, const struct nameEntArray *list, struct nameEnt *r)
{
    const char *h = r->hostName;
    size_t len = strlen(h);
    // A record named node1.corp.com is entered in whole under its full name, and in shorter under
    // node1 and under node1.corp.
    index->whole[lowerName(list, h, len)].push_back(r);
    for (size_t i = 0; i < len; i++)
        if (h[i] == '.')
            index->shorter[lowerName(list, h, i)].push_back(r);
}

// The records of the list equal to the name by equalHost_, in no order.
static std::vector<struct nameEnt *> equalRecords(struct fileReadIndex *index, const struct nameEntArray *list,
                                                  const char *name)
{
    // insert reports true only the first time, so the records already in the list are indexed
    // once. Records added later are entered by addFileName itself.
    if (index->indexed.insert(list).second)
        for (int i = 0; i < list->num; i++)
            if (list->array[i] != NULL)
                indexRecord(index, list, list->array[i]);
    std::vector<struct nameEnt *> found;
    size_t len = strlen(name);
    // Records whose name is this name or one of its shorter forms...
    for (size_t i = 0; i <= len; i++) {
        // Only the prefixes that end before a dot, and the whole name, are looked up. For
        // node1.corp these are node1 and node1.corp. The map shorter then adds longer names such
        // as node1.corp.com. A record turns up once, since its own name has just one length.
        if (i < len && name[i] != '.')
            continue;
        auto w = index->whole.find(lowerName(list, name, i));
        if (w != index->whole.end())
            found.insert(found.end(), w->second.begin(), w->second.end());
    }
    // ...and those of which this name is a shorter form.
    auto s = index->shorter.find(lowerName(list, name, len));
    if (s != index->shorter.end())
        found.insert(found.end(), s->second.begin(), s->second.end());
    return found;
}

// Enters one name of a hosts-format line. The address is added to each record equal to the name,
// and the name gets a record of its own unless one with exactly that spelling exists. tmpl is only
// copied from and may live on the caller's stack.
static void addFileName(const char *expanded, const char *official, const struct addrinfo *tmpl,
                        int mode, int firstOfLine, struct fileReadIndex *index)
{
    static const char fname[] = "makeNameCacheFromFile";
    char *unified = unifyName(expanded);
    if (unified == NULL)
        return;
    char key[NS_NAME_SIZE];
    firstLabel(unified, key);
    free(unified);
    // Applies to the DNS cache file alone, whose lines start with the official name of the
    // address. The first label of that name is stored as the name for the address; aliases don't
    // overwrite it.
    if (mode == 0 && firstOfLine)
        putNameInAddrCache(tmpl->ai_addr, key, SOURCE_RESOLVER);
    int isNew;
    hEnt *ent = h_addEnt_(&nameCache, key, &isNew);
    if (ent == NULL) {
        my_syslog(LOG_ERR, "%s: %s() failed.", fname, "h_addEnt_");
        return;
    }
    if (isNew || ent->data == NULL) {
        ent->data = calloc(1, sizeof(struct nameEntArray));
        if (ent->data == NULL) {
            h_rmEnt_(&nameCache, ent);
            my_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "calloc", strerror(errno));
            return;
        }
    }
    struct nameEntArray *list = (struct nameEntArray *)ent->data;
    int exact = 0;
    int failed;
    for (struct nameEnt *r : equalRecords(index, list, expanded)) {
        // Equal isn't the same as identical: node1 and node1.corp are equal by equalHost_ but
        // differ here. When a line holds both, the second finds the first one's record, sees the
        // address already there, and still gets its own record.
        exact |= strcmp(r->hostName, expanded) == 0;
        if (!chainHoldsAddr(r->ai, tmpl->ai_addr)) {
            struct addrinfo *node = dupAddrinfo(tmpl, &failed);
            insertCacheEntry(r, node, official);
        }
    }
    if (exact)
        return;
    struct addrinfo *node = dupAddrinfo(tmpl, &failed);
    if (node == NULL)
        return;
    struct nameEnt *rec = appendNameEnt(list, expanded, fname);
    if (rec == NULL) {
        ns_freeaddrinfo(node);
        return;
    }
    rec->source = mode;
    rec->updateTime = nsNowTime();
    insertCacheEntry(rec, node, official);
    // Keeps the index in step with the list. Without it, a later line with the same name would
    // miss this record and add a second one.
    indexRecord(index, list, rec);
}

// Loads a hosts-format file into the name cache; mode becomes the source of the new records.
// Returns -1 only when the file can't be opened. Lines with fewer than two fields or an unreadable
// address are skipped, and the rest still count.
static int makeNameCacheFromFile(const char *path, int mode)
{
    static const char fname[] = "makeNameCacheFromFile";
    if (path == NULL)
        return -1;
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Entering with filename %s mode %d", fname, path, mode);
    initializeHostCache();
    FILE *fp = fopen(path, "r");
    if (fp == NULL) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: failed to open %s", fname, path);
        return -1;
    }
    char line[NS_LINE_SIZE];
    char *fields[HOSTS_FIELDS_MAX];
    struct fileReadIndex index;
    while (fgets(line, sizeof(line), fp) != NULL) {
        int n = splitHostsLine(line, fields, HOSTS_FIELDS_MAX);
        if (n < 2)
            continue;
        char addrBuf[NS_ADDR_BUF];
        memset(addrBuf, 0, sizeof(addrBuf));
        struct sockaddr *a = (struct sockaddr *)addrBuf;
        if (sockaddr_pton(a, fields[0]) != 0) {
            if (logOn(LC_TRACE))
                my_syslog(LOG_INFO, "%s: %s() failed.", fname, "sockaddr_pton");
            continue;
        }
        struct addrinfo tmpl;
        memset(&tmpl, 0, sizeof(tmpl));
        tmpl.ai_family = a->sa_family;
        tmpl.ai_socktype = SOCK_STREAM;
        tmpl.ai_addrlen = (socklen_t)sockaddr_size(a);
        tmpl.ai_addr = a;
        char official[NS_NAME_SIZE] = "";
        int firstOfLine = 1;
        for (int f = 1; f < n; f++) {
            char name[NS_LINE_SIZE + 32] = "";
            // A field may be a pattern that stands for many hosts. name starts empty and is handed
            // back unchanged in each round, until NULL tells that the pattern is used up.
            while (nextAlphaNumericRange(name, fields[f]) != NULL) {
                // Each name made from the first field is its own official name. The later fields
                // are aliases and get the last name the first field produced.
                if (f == 1)
                    snprintf(official, sizeof(official), "%.1024s", name);
                addFileName(name, official, &tmpl, mode, firstOfLine, &index);
                firstOfLine = 0;
            }
        }
    }
    fclose(fp);
    // Addresses were appended in file order, so the chains are sorted by mask and options once all
    // lines are in. The walk covers the whole cache, including records that were there before.
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&nameCache, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        struct nameEntArray *list = (struct nameEntArray *)e->data;
        for (int i = 0; list != NULL && i < list->num; i++)
            if (list->array[i] != NULL)
                reorderAnswer(&list->array[i]->ai);
    }
    return 0;
}

static int makeNameCacheFromZORHostFile(void)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Entering...", "makeNameCacheFromZORHostFile");
    char path[NS_LINE_SIZE];
    // Returns -1 without reading when the hosts file isn't to be cached, is already loaded or has
    // no directory. The flag is set only after a successful read, so a failed one can be tried
    // again.
    if (zorHostCacheDisable || hostFileLoaded || nsHostsFilePath(path, sizeof(path)) < 0)
        return -1;
    initializeHostCache();
    if (makeNameCacheFromFile(path, SOURCE_HOSTS_FILE) != 0)
        return -1;
    hostFileLoaded = 1;
    return 0;
}

static int loadZORDnsCacheFile(void)
{
    static const char fname[] = "loadZORDnsCacheFile";
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG2, "%s: Entering...", fname);
    // Called at the start of each name lookup, so the usual case has to end here. While the file
    // is enabled but can't be opened, the flag stays 0 and the next lookup tries again.
    if (disableDnsCacheFile || dnsCacheFileLoaded || !daemonMode || configDir == NULL ||
        configDir[0] == '\0')
        return -1;
    initializeHostCache();
    char path[NS_LINE_SIZE];
    getDNSCachingFilePath(path, sizeof(path));
    if (makeNameCacheFromFile(path, SOURCE_RESOLVER) != 0)
        return -1;
    my_syslog(LOG_DEBUG3, "%s: DNS Caching Loading file content successfully.", fname);
    dnsCacheFileLoaded = 1;
    return 0;
}

static FILE *nsOpenHostsFile(const char *fname)
{
    char path[NS_LINE_SIZE];
    if (nsHostsFilePath(path, sizeof(path)) < 0)
        return NULL;
    FILE *fp = fopen(path, "r");
    if (fp == NULL && logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: failed to open %s", fname, path);
    return fp;
}

// Reads the whole file and returns one node for each line that names the host, with the line's
// first name as canonical name. It leaves the caches alone, and the caller owns the chain. An
// unreadable address or pattern costs only its own line.
static struct addrinfo *getAiFromZORHostFileByName(const char *name)
{
    static const char fname[] = "getAiFromZORHostFileByName";
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering... for <%s>", fname, name != NULL ? name : "");
    if (name == NULL || name[0] == '\0')
        return NULL;
    FILE *fp = nsOpenHostsFile(fname);
    if (fp == NULL)
        return NULL;
    struct addrinfo *head = NULL, **tail = &head;
    char line[NS_LINE_SIZE];
    char *fields[HOSTS_FIELDS_MAX];
    while (fgets(line, sizeof(line), fp) != NULL) {
        int n = splitHostsLine(line, fields, HOSTS_FIELDS_MAX);
        int match = 0;
        // A field can match as a plain name or as a pattern that covers the name, so "node[1-9]"
        // style entries need the second test. Field 0 is the address and is left out.
        for (int f = 1; f < n && !match; f++)
            match = equalHost_(fields[f], name) || nodeInAlphaNumericRange(name, fields[f]);
        if (!match)
            continue;
        char addrBuf[NS_ADDR_BUF];
        memset(addrBuf, 0, sizeof(addrBuf));
        struct sockaddr *a = (struct sockaddr *)addrBuf;
        if (sockaddr_pton(a, fields[0]) != 0) {
            if (logOn(LC_COMM))
                my_syslog(LOG_ERR, "%s: sockaddr_pton() failed for <%s>", fname, fields[0]);
            continue;
        }
        char first[NS_LINE_SIZE + 32] = "";
        if (nextAlphaNumericRange(first, fields[1]) == NULL) {
            my_syslog(LOG_ERR, "%s: nextAlphaNumericRange() failed", fname);
            continue;
        }
        struct addrinfo *node = makeAddrNode(a, first, fname);
        if (node == NULL)
            continue;
        *tail = node;
        tail = &node->ai_next;
    }
    fclose(fp);
    // The line whose own name is the host goes first.
    for (struct addrinfo **p = &head; *p != NULL; p = &(*p)->ai_next) {
        if (equalHost_((*p)->ai_canonname, name)) {
            struct addrinfo *hit = *p;
            *p = hit->ai_next;
            hit->ai_next = head;
            head = hit;
            break;
        }
    }
    return head;
}

static int getNiFromZORHostFileBySockaddr(const struct sockaddr *addr, char *buf, int size)
{
    static const char fname[] = "getNiFromZORHostFileBySockaddr";
    if (logOn(LC_TRACE)) {
        char text[NS_ADDR_BUF];
        my_syslog(LOG_DEBUG, "%s: entering... for <%s>", fname,
                  addrText(addr, text, sizeof(text), 1, "unknown"));
    }
    if (!isInet(addr) || buf == NULL || size < 1)
        return -1;
    FILE *fp = nsOpenHostsFile(fname);
    if (fp == NULL)
        return -1;
    char line[NS_LINE_SIZE];
    char *fields[HOSTS_FIELDS_MAX];
    int result = -1;
    // Stops at the first line that has the address and a usable name. If that line's first field
    // is a pattern, the first name it stands for is given. A line with the address but no name is
    // logged, and the search goes on.
    while (result != 0 && fgets(line, sizeof(line), fp) != NULL) {
        int n = splitHostsLine(line, fields, HOSTS_FIELDS_MAX);
        if (n == 0)
            continue;
        char addrBuf[NS_ADDR_BUF];
        memset(addrBuf, 0, sizeof(addrBuf));
        struct sockaddr *a = (struct sockaddr *)addrBuf;
        if (sockaddr_pton(a, fields[0]) != 0) {
            my_syslog(LOG_INFO, "%s: sockaddr_pton() failed", fname);
            continue;
        }
        if (sockaddr_cmpaddr2(a, addr) != 0)
            continue;
        if (n < 2) {
            my_syslog(LOG_ERR, "%s: %s() failed, %s", fname, "strtok", "no host name");
            continue;
        }
        char first[NS_LINE_SIZE + 32] = "";
        if (nextAlphaNumericRange(first, fields[1]) == NULL) {
            my_syslog(LOG_ERR, "%s: nextAlphaNumericRange() failed", fname);
            continue;
        }
        mystrncpy(buf, first, (size_t)size);
        result = 0;
    }
    fclose(fp);
    return result;
}

static void freeAliasNameTbl(void *table)
{
    hTab *t = (hTab *)table;
    if (t == NULL)
        return;
    // An alias table stores its information in the keys and has no data to free. The table struct
    // itself was allocated for the flush, so it is released as well.
    h_freeTab_(t, HTAB_KEEP_DATA);
    free(t);
}

static int delDnsCacheFile(void)
{
    if (!daemonMode || !disableDnsCacheFile)
        return 0;
    char path[REG_HOSTS_PATH_SIZE];
    if (getDNSCachingFilePath(path, sizeof(path)) < 0)
        return -1;
    // Removes a file left over while the feature is off. A file that doesn't exist counts as
    // success, since the wanted state is reached.
    return unlink(path) == 0 || errno == ENOENT ? 0 : -1;
}

#define DNS_LINE_KEY_SIZE 2050

// Writes the resolver's answers as lines of address, official name and aliases, separated by tabs,
// which makeNameCacheFromFile can read back. The lines are first collected in a table keyed by
// address and official name, so that the names sharing both end up on one line.
int flushHostDNSNameCacheToFile(void)
{
    static const char fname[] = "flushHostDNSNameCacheToFile";
    if (disableDnsCacheFile || !nsInitFlag || !daemonMode) {
        delDnsCacheFile();
        return 0;
    }
    char path[REG_HOSTS_PATH_SIZE];
    getDNSCachingFilePath(path, sizeof(path));
    if (HTAB_NUM_ELEMENTS(&nameCache) == 0) {
        my_syslog(LOG_DEBUG3, "%s: name cache has no entry.", fname);
        return 0;
    }
    mLock();
    hTab lines;
    h_initTab_(&lines, NS_CACHE_BUCKETS);
    // Remembers the table entries in the order they were first seen, which gives the lines a
    // definite order without another walk of the table. The entries belong to lines, so the vector
    // must not be used after the table is freed.
    std::vector<hEnt *> order;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&nameCache, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        struct nameEntArray *list = (struct nameEntArray *)e->data;
        for (int i = 0; list != NULL && i < list->num; i++) {
            struct nameEnt *r = list->array[i];
            // Only resolver answers are written. Records from the hosts file and the
            // registered-hosts file already have a file of their own, and storing them here would
            // bring them back later as resolver answers. Negative records are left out too.
            if (r == NULL || r->ai == NULL || r->source != SOURCE_RESOLVER ||
                (r->attrib & (ATTR_NO_DNS_FILE1 | ATTR_NO_DNS_FILE2)))
                continue;
            for (struct addrinfo *n = r->ai; n != NULL; n = n->ai_next) {
                char text[NS_ADDR_BUF];
                // Nodes without a canonical name can't form a line. The loopback address is left
                // out because it has no meaning as the address of a named host.
                if (n->ai_canonname == NULL || n->ai_addr == NULL ||
                    sockaddr_ntop_address(n->ai_addr, text, sizeof(text), 0) == NULL ||
                    strcmp(text, "127.0.0.1") == 0)
                    continue;
                char key[DNS_LINE_KEY_SIZE];
                snprintf(key, sizeof(key), "%s\t%s", text, n->ai_canonname);
                int isNew;
                hEnt *le = h_addEnt_(&lines, key, &isNew);
                if (le == NULL)
                    continue;
                if (isNew)
                    order.push_back(le);
                if (strcmp(r->hostName, n->ai_canonname) == 0)
                    continue;
                if (le->data == NULL) {
                    hTab *aliases = (hTab *)calloc(1, sizeof(hTab));
                    if (aliases == NULL)
                        continue;
                    h_initTab_(aliases, 30);
                    le->data = aliases;
                }
                h_addEnt_((hTab *)le->data, r->hostName, NULL);
            }
        }
    }
    mUnlock();
    int result = 0;
    // If no record qualifies, the existing file is left as it is and the call still succeeds.
    if (!order.empty()) {
        char swap[REG_HOSTS_PATH_SIZE + 32];
        // A stale file of our own pid is ours to remove; a planted link is
        // refused by the exclusive, no-follow create.
        struct stat st;
        int fd = -1;
        if (composePath_(swap, sizeof(swap), "%s%s.%d", path, DNS_CACHE_SWAP_SUFFIX, (int)getpid()) == 0) {
            if (lstat(swap, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
                unlink(swap);
            fd = open(swap, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        }
        FILE *fp = fd >= 0 ? fdopen(fd, "w") : NULL;
        if (fp == NULL) {
            if (fd >= 0)
                close(fd);
            my_syslog(LOG_DEBUG3, "%s: can not create temporary name cache file %s", fname, swap);
            result = -1;
        } else {
            int bad = 0;
            for (hEnt *le : order) {
                bad |= fputs(le->key, fp) == EOF;
                if (le->data != NULL) {
                    hTabIter ai;
                    for (hEnt *a = h_firstEnt_((hTab *)le->data, &ai); a != NULL; a = h_nextEnt_(&ai))
                        bad |= fprintf(fp, "\t%s", a->key) < 0;
                }
                bad |= fputc('\n', fp) == EOF;
            }
            // Output is buffered, so a full disk may show only when it is flushed or closed. Both
            // results are checked before the rename, which replaces the old file in one step.
            // Readers see either the old content or the complete new one.
            bad |= fflush(fp) != 0;
            bad |= fclose(fp) != 0;
            if (bad || rename(swap, path) != 0) {
                int saved = errno;
                unlink(swap);
                if (logOn(LC_TRACE))
                    my_syslog(LOG_DEBUG, "%s: Fail to rename <%s> as <%s> and error is <%s>", fname, swap,
                              path, strerror(saved));
                result = -1;
            } else {
                // The mode given to open is reduced by the process's umask. This sets it in full,
                // so that other users can read the file.
                chmod(path, 0644);
            }
        }
    }
    h_freeTab_(&lines, freeAliasNameTbl);
    return result;
}

void setDNSCacheFlushTime(time_t t)
{
    dnsCacheFlushTime = t;
}

time_t getDNSCacheFlushTime(void)
{
    return dnsCacheFlushTime;
}

void checkDNSCacheFlush(const char *intervalText)
{
    if (disableDnsCacheFile || !daemonMode) {
        delDnsCacheFile();
        return;
    }
    // Without a text the interval is one day, and a value below 1 turns the flush off. The time
    // kept starts at 0, so the first check normally writes the file. With interval 60 and a flush
    // at 1000, the next one happens at 1061 or later.
    int interval = intervalText != NULL ? atoi(intervalText) : NS_DEFAULT_PTTL;
    if (interval < 1)
        return;
    time_t now = nsNowTime();
    if (now - dnsCacheFlushTime > interval) {
        flushHostDNSNameCacheToFile();
        // The time is set whether or not the write succeeded. A failed flush is tried again after
        // a full interval and not at every check.
        dnsCacheFlushTime = now;
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: DNS Caching file is flushed with interval %d", "checkDNSCacheFlush",
                      interval);
    }
}

// ---- the registered-hosts cache file -----------------------------------------

static void initRegHostHashTable(void)
{
    // A second initialisation would lose the entries already loaded, so the flag guards it. This
    // map is separate from the two caches and survives dropCaches.
    if (regHostsMapReady)
        return;
    h_initTab_(&regHostsCacheFileMap, NS_CACHE_BUCKETS);
    regHostsMapReady = 1;
}

static int nsIsDirectory(const char *path)
{
    struct stat st;
    return path != NULL && path[0] != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

const char *getRegHostsCacheFilePath(void)
{
    static char path[REG_HOSTS_PATH_SIZE];
    if (!lookupRegHostsCache && !lookupRegHostsCache_float) {
        if (logOn(LC_EXEC | LC_TRACE))
            my_syslog(LOG_DEBUG2, "%s: Don't access hostcache file - flag is <%d>",
                      "getRegHostsCacheFilePath()", lookupRegHostsCache);
        return NULL;
    }
    // The path is worked out once and then kept in the static buffer. The directories and the
    // cluster name must be set before the first call that succeeds, since later changes have no
    // effect on it.
    if (path[0] != '\0')
        return path;
    int n = -1;
    // The floating setting takes the file directly in the shared directory, the other one takes it
    // below the cluster's directory there. If neither fits, the file is expected one level above
    // the configuration directory.
    if (lookupRegHostsCache_float && nsIsDirectory(sharedDir))
        n = composePath_(path, sizeof(path), "%s/%s", sharedDir, REG_HOSTS_FILE_NAME);
    else if (lookupRegHostsCache && nsIsDirectory(sharedDir) && clusterName != NULL)
        n = composePath_(path, sizeof(path), "%s/%s/voq/%s", sharedDir, clusterName, REG_HOSTS_FILE_NAME);
    else if (configDir != NULL && configDir[0] != '\0')
        n = composePath_(path, sizeof(path), "%s/../%s", configDir, REG_HOSTS_FILE_NAME);
    if (n < 0) {
        path[0] = '\0';
        return NULL;
    }
    return path;
}

static char *regFirstAddr(const char *value, char *buf, size_t size)
{
    // A map value is either one address or two separated by a tab. Only the part before the tab is
    // used to compare and to answer.
    snprintf(buf, size, "%.*s", (int)strcspn(value, "\t"), value);
    return buf;
}

// Enters or changes one host in the map. Returns 1 when the name already has this first address, 0
// when it was stored, and -1 when it was refused or memory ran out. In the first case a second
// address passed along isn't looked at.
int updateRegHostsCacheFileMapItem(const char *name, const char *addr, const char *secondAddr)
{
    if (name == NULL || addr == NULL)
        return -1;
    initRegHostHashTable();
    char *key = unifyName(name);
    if (key == NULL)
        return -1;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&regHostsCacheFileMap, &iter); e != NULL;) {
        // The next entry is fetched before the current one may be deleted, because the iterator
        // couldn't continue from a released entry.
        hEnt *next = h_nextEnt_(&iter);
        char first[NS_ADDR_BUF];
        if (e->data != NULL && strcmp(regFirstAddr((char *)e->data, first, sizeof(first)), addr) == 0) {
            if (strcmp(e->key, key) == 0) {
                free(key);
                return 1;
            }
            // An address belongs to one name only.
            h_delEnt_(&regHostsCacheFileMap, e);
        }
        e = next;
    }
    int isNew;
    hEnt *ent = h_addEnt_(&regHostsCacheFileMap, key, &isNew);
    free(key);
    if (ent == NULL)
        return -1;
    const char *old = (const char *)ent->data;
    // A host that has two addresses can change its first one only if the same second address is
    // passed. Without it, or with another one, the entry stays as it is and -1 is returned.
    if (!isNew && old != NULL && strchr(old, '\t') != NULL &&
        (secondAddr == NULL || strcmp(strchr(old, '\t') + 1, secondAddr) != 0))
        return -1;
    size_t len = strlen(addr) + (secondAddr != NULL ? strlen(secondAddr) + 1 : 0) + 1;
    char *value = (char *)malloc(len);
    if (value == NULL)
        return -1;
    if (secondAddr != NULL)
        snprintf(value, len, "%s\t%s", addr, secondAddr);
    else
        mystrncpy(value, addr, len);
    free(ent->data);
    ent->data = value;
    return 0;
}

int loadRegHostsCacheFile(const char *path)
{
    static const char fname[] = "loadRegHostsCacheFile";
    initRegHostHashTable();
    FILE *fp = path != NULL ? fopen(path, "r") : NULL;
    if (fp == NULL) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: %s(%s) failed, %s.", fname, "fopen", path != NULL ? path : "NULL",
                      strerror(errno));
        return -1;
    }
    char line[NS_LINE_SIZE];
    char *fields[3];
    // The lines are merged into the map, which isn't emptied first, so a host that has vanished
    // from the file stays known. A line needs a name and an address; a third field is the second
    // address, and any further ones are ignored.
    while (fgets(line, sizeof(line), fp) != NULL) {
        int n = splitHostsLine(line, fields, 3);
        if (n >= 2)
            updateRegHostsCacheFileMapItem(fields[0], fields[1], n >= 3 ? fields[2] : NULL);
        else if (n == 1 && logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: Bad record at line for host <%s>, ignored", fname, fields[0]);
    }
    fclose(fp);
    return 0;
}

// Returns 1 only when the file is newer than anything seen before, and loads it in that case. A
// NULL path, which is what getRegHostsCacheFilePath gives when the feature is off, and a missing
// file both count as unchanged.
int setLastModifiedTime4RegHostsCache(const char *path)
{
    static const char fname[] = "setLastModifiedTime4RegHostsCache";
    if (path == NULL)
        return 0;
    struct stat st;
    if (stat(path, &st) != 0) {
        if (logOn(LC_EXEC | LC_TRACE))
            my_syslog(LOG_DEBUG2, "%s: stat failed on file: %s", fname, path);
        return 0;
    }
    if (st.st_mtime <= modifiedTime4RegHostsCache)
        return 0;
    // The time is noted before the file is read. If it can't be opened now, it isn't tried again
    // until its time changes once more.
    modifiedTime4RegHostsCache = st.st_mtime;
    loadRegHostsCacheFile(path);
    if (logOn(LC_TRACE)) {
        char when[64];
        time_t t = st.st_mtime;
        my_syslog(LOG_DEBUG, "%s: File <%s> is updated at <%s>", fname, path, ctime_r(&t, when));
    }
    return 1;
}

static int regHostsFileChanged(void)
{
    return setLastModifiedTime4RegHostsCache(getRegHostsCacheFilePath());
}

int ns_setP4RegHostsCache(const char *name)
{
    // The name is part of the path below the shared directory, so it is stored before the path is
    // asked for and the file loaded. The result tells whether a newer file was read.
    clusterName = replacedText(clusterName, name);
    return regHostsFileChanged();
}

static struct addrinfo *getAddrFromRegHostsCacheFilebyName(const char *name)
{
    static const char fname[] = "getAddrFromRegHostsCacheFilebyName";
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering... for <%s>", fname, name != NULL ? name : "");
    // The map's keys are normalised names, so the name must come in that form. The search covers
    // what is loaded; bringing in a changed file is up to the caller.
    hEnt *ent = regHostsMapReady && name != NULL ? h_getEnt_(&regHostsCacheFileMap, name) : NULL;
    if (ent == NULL || ent->data == NULL) {
        if (logOn(LC_EXEC | LC_TRACE))
            my_syslog(LOG_DEBUG2, "%s: Could not get addr in hostcache FILE for %s", fname,
                      name != NULL ? name : "");
        return NULL;
    }
    char first[NS_ADDR_BUF], addrBuf[NS_ADDR_BUF];
    memset(addrBuf, 0, sizeof(addrBuf));
    struct sockaddr *a = (struct sockaddr *)addrBuf;
    if (sockaddr_pton(a, regFirstAddr((char *)ent->data, first, sizeof(first))) != 0) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_ERR, "%s: sockaddr_pton() failed for <%s>", fname, first);
        return NULL;
    }
    char *unified = unifyName(name);
    if (unified == NULL)
        return NULL;
    struct addrinfo *ai = makeAddrNode(a, unified, fname);
    free(unified);
    return ai;
}

static int getNiFromRegHostsCacheFileBySockaddr(const struct sockaddr *addr, char *buf, int size)
{
    static const char fname[] = "getNiFromRegHostsCacheFileBySockaddr";
    char text[NS_ADDR_BUF];
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: entering... for <%s>", fname,
                  addrText(addr, text, sizeof(text), 1, "unknown"));
    if (!isInet(addr) || buf == NULL || size <= 0)
        return -1;
    if (sockaddr_ntop_address(addr, text, sizeof(text), 0) == NULL) {
        my_syslog(LOG_INFO, "%s: sockaddr_pton() failed", fname);
        return -1;
    }
    if (!regHostsMapReady)
        return -1;
    hTabIter iter;
    // Searches all entries, comparing the address as text. An address in the file is found only if
    // it is written the way sockaddr_ntop_address writes it, so an IPv6 address spelled
    // differently doesn't match.
    for (hEnt *e = h_firstEnt_(&regHostsCacheFileMap, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        char first[NS_ADDR_BUF];
        if (e->data != NULL && strcmp(regFirstAddr((char *)e->data, first, sizeof(first)), text) == 0) {
            mystrncpy(buf, e->key, (size_t)size);
            return 0;
        }
    }
    return -1;
}

int dumpRegHostsCacheFile(void)
{
    static const char fname[] = "dumpRegHostsCacheFile";
    const char *path = getRegHostsCacheFilePath();
    if (path == NULL)
        return -1;
    // Written in place: readers reload on the change of its time.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    FILE *fp = fd >= 0 ? fdopen(fd, "w") : NULL;
    if (fp == NULL) {
        if (fd >= 0)
            close(fd);
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: %s(%s) failed, %s.", fname, "fopen", path, strerror(errno));
        return -1;
    }
    initRegHostHashTable();
    hTabIter iter;
    // A value with two addresses contains a tab already, so the line gets three fields, as
    // loadRegHostsCacheFile expects. The order of the lines follows the table and not the file
    // that was read.
    for (hEnt *e = h_firstEnt_(&regHostsCacheFileMap, &iter); e != NULL; e = h_nextEnt_(&iter))
        fprintf(fp, "%s\t%s\n", e->key, e->data != NULL ? (char *)e->data : "");
    fclose(fp);
    chmod(path, 0644);
    return 0;
}

int existInRegHostsCahe(const char *name)
{
    initRegHostHashTable();
    char *key = unifyName(name);
    if (key == NULL)
        return 0;
    // Looks only at the map in memory and doesn't check whether the file has changed.
    hEnt *ent = h_getEnt_(&regHostsCacheFileMap, key);
    free(key);
    if (ent == NULL || ent->data == NULL)
        return 0;
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Found host <%s> in reghostscache.", "existInRegHostsCahe()", name);
    return 1;
}

// ---- views of the cache ---------------------------------------------------------

#define ALL_HOSTS "ALL_HOSTS"
#define STRING_CAT_MIN 256
#define HOST_TABLE_START 1024
#define HOST_TABLE_STEP 512
#define HOST_TABLE_HEADER "KEY HOSTNAME OFFICIALNAME IP\n"

// Appends at most count characters and owns text from the call on: on any failure text is freed
// and NULL returned. The caller has to replace its pointer with the result and must not free the
// old one. capacity is updated together with the buffer.
char *stringCat(char *text, const char *addition, int count, int *capacity)
{
    static const char fname[] = "stringCat";
    if (text == NULL) {
        my_syslog(LOG_ERR, "%s: dest pointer is null.", fname);
        return NULL;
    }
    if (addition == NULL) {
        my_syslog(LOG_ERR, "%s: src pointer is null.", fname);
        free(text);
        return NULL;
    }
    size_t have = strlen(text);
    size_t n = strnlen(addition, count > 0 ? (size_t)count : 0);
    // Grows by at least STRING_CAT_MIN, which saves a realloc for each short piece. With capacity
    // 256, 250 characters and 10 to add, 261 exceeds 256, so the buffer becomes 512.
    if (have + (size_t)count + 1 > (size_t)*capacity) {
        int grow = count + 1 > STRING_CAT_MIN ? count + 1 : STRING_CAT_MIN;
        char *bigger = (char *)realloc(text, (size_t)*capacity + (size_t)grow);
        if (bigger == NULL) {
            my_syslog(LOG_ERR, "%s: realloc memory failed.", fname);
            free(text);
            return NULL;
        }
        text = bigger;
        *capacity += grow;
    }
    memcpy(text + have, addition, n);
    text[have + n] = '\0';
    return text;
}

static char *catText(char *text, const char *addition, int *capacity)
{
    return stringCat(text, addition, (int)strlen(addition), capacity);
}

void dumpAddrinfo(const struct addrinfo *chain, const char *label, int level, const char *headline)
{
    if (label == NULL)
        label = "dumpAddrinfo";
    if (headline != NULL)
        my_syslog(level, "%s: %s", label, headline);
    if (chain == NULL) {
        my_syslog(level, "%s: struct addrinfo pointer is NULL", label);
        return;
    }
    for (const struct addrinfo *n = chain; n != NULL; n = n->ai_next) {
        char text[NS_ADDR_BUF];
        // The port is shown only when it isn't 0. A node without address is tested first, because
        // the port can't be read from a NULL pointer.
        int withPort = n->ai_addr != NULL && sockaddr_getport(n->ai_addr) != 0;
        const char *shown = addrText(n->ai_addr, text, sizeof(text), withPort, "");
        my_syslog(level,
                  "%s: ai_flags=<%d> ai_family=<%d> ai_socktype=<%d> ai_protocol=<%d> ai_addrlen=<%d> "
                  "ai_addr=<%s> ai_canonname=<%s>",
                  label, n->ai_flags, n->ai_family, n->ai_socktype, n->ai_protocol, (int)n->ai_addrlen,
                  shown, n->ai_canonname != NULL ? n->ai_canonname : "");
    }
}

// Returns 1 with the text, 0 when the text didn't fit, and -1 when the time couldn't be converted.
// converted tells the last two apart for callers that only test for a positive result.
static int localTimeText(time_t t, char *buf, size_t size, const char *fname, int *converted)
{
    struct tm tm;
    *converted = localtime_r(&t, &tm) != NULL;
    if (!*converted) {
        my_syslog(LOG_ERR, "%s: localtime() failed.", fname);
        return -1;
    }
    if (strftime(buf, size, "%b %d %H:%M:%S %Y", &tm) == 0)
        return 0;
    return 1;
}

// The caller chooses the text for a missing address: the log line uses an empty one, and the table
// passes NULL so that it can tell this case apart. Other address families are shown as Unknown.
static const char *firstAddrText(const struct addrinfo *ai, char *buf, int size, const char *none)
{
    if (ai->ai_addr == NULL)
        return none;
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6)
        return "Unknown";
    return addrText(ai->ai_addr, buf, size, 0, none);
}

// Writes one line for an entry, to the file or, without a file name, to the log. mode 1 puts a
// title for one host above it, mode 2 a title for all hosts, and 0 none. Returns 0 on success and
// -1 on an error.
int logOneHostCache(void *hostList, const char *key, const char *fileName, int mode)
{
    static const char fname[] = "logOneHostCache";
    struct nameEntArray *list = (struct nameEntArray *)hostList;
    if (list == NULL || key == NULL) {
        my_syslog(LOG_ERR, "%s: cacheEnt/key null.", fname);
        return -1;
    }
    int capacity = STRING_CAT_MIN;
    char *line = (char *)calloc(1, (size_t)capacity);
    if (line == NULL) {
        my_syslog(LOG_ERR, "%s: Failed in malloc.", fname);
        return -1;
    }
    struct nameEnt *rec = NULL;
    // Only the first record that has a canonical name is shown, even if the list holds more. A
    // list with negative records alone has nothing to show, and that counts as success.
    for (int i = 0; i < list->num && rec == NULL; i++)
        if (list->array[i] != NULL && list->array[i]->ai != NULL &&
            list->array[i]->ai->ai_canonname != NULL)
            rec = list->array[i];
    if (rec == NULL) {
        free(line);
        return 0;
    }
    char addr[NS_ADDR_BUF], when[64];
    int converted;
    int t = localTimeText(rec->updateTime, when, sizeof(when), fname, &converted);
    if (!converted)
        snprintf(when, sizeof(when), "%ld", (long)rec->updateTime);
    else if (t == 0) {
        my_syslog(LOG_ERR, "%s: strftime() returned 0.", fname);
        snprintf(when, sizeof(when), "0");
    }
    const char *parts[] = {"Key:", key, " Host name:", rec->ai->ai_canonname, " IP:",
                           firstAddrText(rec->ai, addr, sizeof(addr), ""), " Update time:", when};
    // catText has already freed the line when it returns NULL, so it must not be freed again on
    // this path.
    for (const char *p : parts)
        if ((line = catText(line, p, &capacity)) == NULL)
            return -1;
    char title[NS_NAME_SIZE + 64] = "";
    if (mode == 1)
        snprintf(title, sizeof(title), "Host cache information for host %s:", key);
    else if (mode == 2)
        snprintf(title, sizeof(title), "Host cache information for all hosts:");
    int result = 0;
    if (fileName != NULL && fileName[0] != '\0') {
        char stamped[sizeof(title) + 80] = "";
        if (title[0] != '\0') {
            char now[64];
            if (localTimeText(nsNowTime(), now, sizeof(now), fname, &converted) <= 0) {
                if (converted)
                    my_syslog(LOG_ERR, "%s: strftime() failed.", fname);
                free(line);
                return -1;
            }
            snprintf(stamped, sizeof(stamped), "\n%s %s\n", now, title);
        }
        // Opened for appending, since logAllHostCache calls this once for each entry and all lines
        // belong in one file.
        FILE *fp = fopen(fileName, "a");
        if (fp == NULL) {
            my_syslog(LOG_ERR, "%s: fopen(%s) Error!", fname, fileName);
            free(line);
            return -1;
        }
        size_t n = strlen(stamped);
        if (n > 0 && fwrite(stamped, 1, n, fp) != n) {
            my_syslog(LOG_ERR, "%s: fwrite(titleBuff) Error!", fname);
            result = -1;
        } else if (fwrite(line, 1, strlen(line), fp) != strlen(line) || fputc('\n', fp) == EOF) {
            my_syslog(LOG_ERR, "%s: fwrite(hostCacheBuff) Error!", fname);
            result = -1;
        }
        // Buffered data may reach the disk only at fclose, so its result counts as a write result.
        // An error already logged isn't reported twice.
        if (fclose(fp) != 0 && result == 0) {
            my_syslog(LOG_ERR, "%s: fwrite(hostCacheBuff) Error!", fname);
            result = -1;
        }
    } else {
        if (title[0] != '\0')
            my_syslog(LOG_ERR, "%s", title);
        my_syslog(LOG_ERR, "%s", line);
    }
    free(line);
    return result;
}

// The number of entries a whole-cache view walks, logged for the caller;
// 0 (logged as an error) when there is nothing to show.
static int hostCacheEntries(const char *fname)
{
    int total = nsInitFlag ? HTAB_NUM_ELEMENTS(&nameCache) : 0;
    if (total == 0) {
        my_syslog(LOG_ERR, "%s: HTAB_NUM_ELEMENTS = 0. There is no entry in host cache.", fname);
        return 0;
    }
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "%s: Total number of entries in host cache is %d", fname, total);
    return total;
}

int logAllHostCache(const char *fileName)
{
    static const char fname[] = "logAllHostCache";
    int total = hostCacheEntries(fname);
    if (total == 0)
        return -1;
    int found = 0, written = 0;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&nameCache, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        if (e->data == NULL)
            continue;
        found++;
        // The title for all hosts is asked for until one entry has been written, so it appears
        // above the first line and not again after that.
        if (logOneHostCache(e->data, e->key, fileName, written == 0 ? 2 : 0) == 0)
            written++;
    }
    // Success needs every table entry to have data and to have been written. One entry without a
    // list is enough for -1, though the other lines have been logged by then.
    if (found == written && written == total) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: All host cache info logged", fname);
        return 0;
    }
    my_syslog(LOG_ERR, "%s: Total %d entries, found %d, logged %d.", fname, total, found, written);
    return -1;
}

int ns_logHostCache(const char *host, const char *fileName)
{
    static const char fname[] = "ns_logHostCache";
    if (host == NULL || host[0] == '\0') {
        my_syslog(LOG_ERR, "%s: Failed due to host name is empty.", fname);
        return -1;
    }
    if (strcmp(host, ALL_HOSTS) == 0)
        return logAllHostCache(fileName);
    char key[NS_NAME_SIZE];
    // Only the first label is used, so the full name of any host with that label shows the same
    // entry. The name isn't normalised here.
    firstLabel(host, key);
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG, "key=%s:", key);
    hEnt *ent = nsInitFlag ? h_getEnt_(&nameCache, key) : NULL;
    if (ent == NULL || ent->data == NULL) {
        my_syslog(LOG_ERR, "%s: h_getEnt_() failed. Host %s not found in cache.", fname, host);
        return -1;
    }
    return logOneHostCache(ent->data, key, fileName, 1);
}

// Adds one row for each record of the entry that has a canonical name: key, host name, official
// name and address. text, capacity and length are updated together. On -1 the buffer is still
// valid and remains the caller's to free.
int getOneHostCacheStr_(void *hostList, const char *key, char **text, int *capacity, int *length)
{
    static const char fname[] = "getOneHostCacheStr_";
    struct nameEntArray *list = (struct nameEntArray *)hostList;
    if (list == NULL || key == NULL || text == NULL || *text == NULL || capacity == NULL ||
        length == NULL) {
        my_syslog(LOG_ERR, "%s: input parameters null.", fname);
        return -1;
    }
    for (int i = 0; i < list->num; i++) {
        struct nameEnt *r = list->array[i];
        if (r == NULL) {
            if (logOn(LC_TRACE))
                my_syslog(LOG_DEBUG, "%s: nameEnt empty for key <%s>", fname, key);
            continue;
        }
        if (r->ai == NULL || r->ai->ai_canonname == NULL) {
            if (logOn(LC_TRACE))
                my_syslog(LOG_DEBUG, "%s: nameEnt->ai/nameEnt->ai->ai_canonname empty for key <%s>",
                          fname, key);
            continue;
        }
        char addr[NS_ADDR_BUF];
        const char *ip = firstAddrText(r->ai, addr, sizeof(addr), NULL);
        if (ip == NULL) {
            ip = "Unknown";
            if (logOn(LC_TRACE))
                my_syslog(LOG_DEBUG, "%s: The ip cached in nameCache is NULL for key <%s>, set it unknown.",
                          fname, key);
        }
        std::string line = std::string(key) + " " + r->hostName + " " + r->ai->ai_canonname + " " + ip +
                           "\n";
        int need = (int)line.size();
        int newCap = *capacity;
        // length doesn't count the terminating zero. With capacity 1024, length 1000 and a row of
        // 40 characters, 1041 reaches 1024, so the capacity becomes 1536. The loop runs again if
        // one step isn't enough for a long row.
        while (*length + need + 1 >= newCap)
            newCap += HOST_TABLE_STEP;
        if (newCap != *capacity) {
            char *bigger = (char *)realloc(*text, (size_t)newCap);
            if (bigger == NULL) {
                my_syslog(LOG_ERR, "%s: realloc memory failed.", fname);
                return -1;
            }
            *text = bigger;
            *capacity = newCap;
        }
        memcpy(*text + *length, line.c_str(), line.size() + 1);
        *length += need;
    }
    return 0;
}

int getAllHostCacheStr_(char **text, int *capacity, int *length)
{
    static const char fname[] = "getAllHostCacheStr_";
    if (text == NULL || *text == NULL || capacity == NULL || length == NULL)
        return -1;
    int total = hostCacheEntries(fname);
    if (total == 0)
        return -1;
    int found = 0, appended = 0;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&nameCache, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        if (e->data == NULL)
            continue;
        found++;
        if (getOneHostCacheStr_(e->data, e->key, text, capacity, length) == 0)
            appended++;
    }
    // The table is complete only if each entry had data and was added. Otherwise -1 is returned,
    // and ns_getHostCacheStr then discards the rows collected so far.
    if (found == appended && appended == total) {
        if (logOn(LC_TRACE))
            my_syslog(LOG_DEBUG, "%s: All host cache info logged", fname);
        return 0;
    }
    my_syslog(LOG_ERR, "%s: Total %d entries, found %d, logged %d.", fname, total, found, appended);
    return -1;
}

// Builds a table with a header line and returns its length without the final zero. The caller
// frees the text. If the cache can't be shown, text is set to NULL and -1 returned; with bad
// arguments or no memory at the start, text isn't touched.
int ns_getHostCacheStr(const char *host, char **text)
{
    static const char fname[] = "ns_getHostCacheStr";
    if (host == NULL || host[0] == '\0' || text == NULL) {
        my_syslog(LOG_ERR, "%s: Failed due to host name or buf is empty.", fname);
        return -1;
    }
    int capacity = HOST_TABLE_START;
    char *buf = (char *)malloc((size_t)capacity);
    if (buf == NULL) {
        my_syslog(LOG_ERR, "%s: malloc memory failed.", fname);
        return -1;
    }
    int length = snprintf(buf, (size_t)capacity, "%s", HOST_TABLE_HEADER);
    int rc;
    if (strcmp(host, ALL_HOSTS) == 0) {
        // The buffer is passed by address because it may move when it grows. After the call only
        // the updated buf may be used or freed.
        rc = getAllHostCacheStr_(&buf, &capacity, &length);
    } else {
        char key[NS_NAME_SIZE];
        firstLabel(host, key);
        hEnt *ent = nsInitFlag ? h_getEnt_(&nameCache, key) : NULL;
        if (ent == NULL || ent->data == NULL) {
            my_syslog(LOG_ERR, "%s: Cannot find <%s> in hosts cache inside ZOR daemons.", fname, key);
            rc = -1;
        } else {
            rc = getOneHostCacheStr_(ent->data, key, &buf, &capacity, &length);
        }
    }
    if (rc != 0) {
        free(buf);
        *text = NULL;
        return -1;
    }
    *text = buf;
    return length;
}

void ns_logIPv6Options(void)
{
    if (logOn(LC_TRACE))
        my_syslog(LOG_DEBUG,
                  "%s: preferDualStack = <%d> hostCacheDisable = <%d> dhcpEnv =<%d> hostCachePttl = <%d> "
                  "hostCacheNttl = <%d>",
                  "ns_logIPv6Options", aiOptions & VYD_PREFER_IPV6, zorHostCacheDisable, zorDhcpEnv,
                  zorHostCachePttl, zorHostCacheNttl);
}
