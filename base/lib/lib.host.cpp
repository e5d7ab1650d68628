// The older host cache: a fixed table of 6000 host entries filled on demand
// by name or IPv4 address from the product hosts file and the system
// resolver, kept for a time-to-live and replaced least-recently-used first,
// with its sources (a hash cache of the hosts file, the host-net filter, a
// resolver child that bounds a slow lookup) and a few small host helpers.
#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "zo.h"
#include "lib.confmisc.h"
#include "lib.host.h"
#include "lib.init.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.rdwr.h"
#include "lib.sig.h"
#include "lib.table.h"
#include "lib.words.h"

// Answers host lookups from one static slot table. The public functions lead into coreLookup,
// which walks the slots by name or address, runs a loader on a miss or an expiry, and puts a new
// entry in a free slot or over the least recently used one. The loaders ask the hosts file first
// and the system resolver second, then deep-copy the answer, because those sources hand back
// static or shared storage. Returned pointers lead into the slots and hold until that slot is
// reloaded, refilled or evicted. The table, the hash cache and the resolver child are plain
// statics without locking, so callers must serialise their calls.
#define SOCKADDR_TEXT_SIZE 24
#define PORT_TEXT_SIZE 512
#define SERVICE_ID_MAX 3

// One day. It is the lifetime of entries outside DHCP mode, of long-lived entries inside it, and
// the spacing between attribute passes in updateHostCacheAttrib_.
#define HOST_TTL_SECONDS 86400
#define HOST_NAME_LIMIT 128            // names of this length or more are refused
#define MY_HOST_NAME_SIZE 128
#define PORT_HOST_PART_MAX 127
#define REVERSE_NAME_MAX 255
#define HOSTS_LINE_SIZE 1024
#define HOSTS_NAMES_MAX 512            // official name and 511 aliases
// mkHashCache divides the file size by this to choose the starting table size: a hosts file of
// 4000 bytes asks for 100.
#define HOST_TAB_BYTES_PER_SLOT 40
#define HOST_VECTOR_STEP 64
#define FILTER_NAME_SIZE 128
#define FILTER_ALIASES_MAX 35
#define CHILD_BUFFER_SIZE 1024
// 1024 - 1 - 4 = 1019. With the four-byte tag the longest request is 1023 bytes, which passes the
// child's test of len < 1024 and leaves it one byte for the terminating NUL.
#define CHILD_TEXT_MAX (CHILD_BUFFER_SIZE - 1 - 4)  // the text after "NAME" or "ADDR"
#define HOSTS_FILE_NAME "hosts"

// Attribute bits the cache itself reads; the others are the daemon's.
#define ATTR_LONG_TTL 0x1
// With this bit set and ATTR_STATIC clear, dhcpClientEntry keeps a host that cannot be resolved as
// an entry without an address.
#define ATTR_DHCP_NO_ADDR 0x2
// Overrules ATTR_DHCP_NO_ADDR in dhcpClientEntry, and gives the entry the long time-to-live in
// wantsReload.
#define ATTR_STATIC 0x8

// Results of a walk over the slots.
enum slotFind { SLOT_FOUND = 0, SLOT_FREE = 1, SLOT_FULL = 2, SLOT_EMPTY = 3 };

// entries stays NULL until the first lookup, and initHostNSCache takes that as its sign that setup
// is still due. The two lifetimes are in seconds and are fixed during that setup.
struct hostNSCache {
    hostNSCacheEnt *entries;
    int nSlots;
    int longTtl;
    int normalTtl;
    // Time of the last finished attribute pass. It starts at 0, so under the system clock the
    // first pass is not held back.
    time_t attribTime;
};

// Optional hook that supplies the attribute bits of a host. A result of -1 means it has none to
// give; without a hook getHostAttrib answers -1 as well.
int (*getHostAttribFuncP)(const char *name, int ttl) = NULL;
int daemonId = 0;
// Counts slots inspected by name searches, not the searches themselves: one miss adds the full
// number of slots. Address searches leave it alone.
int nPERF_FindHostInCacheByNameCnt = 0;
// Milliseconds the resolver child gets to answer. Below zero, as at the start, no child is used
// and the system lookup runs directly in this process.
int libHostLookupTimeout = -1;

static struct hostNSCache hostNSCache;
static int flgDHCP = 0;
// The source of load, access and attribute times, so that expiry and eviction compare values of
// the same clock.
static time_t (*hostClock)(time_t *) = time;

// Both loaders return 0 with e filled, or -1 with zoerrno set. e must be either zeroed or a valid
// entry, since its old contents are freed; this lets coreLookup pass its temporary or a live slot.
static int loadHostEntByName(const char *name, int options, hostNSCacheEnt *e);
static int loadHostEntByAddr(const struct in_addr *addr, int options, hostNSCacheEnt *e);

// Formats holding "%M" go through here: the log expands it before printf
// runs, and the printf checker would misread it.
static const char *zoFmt(const char *fmt)
{
    return fmt;
}

static int traceOn(void)
{
    return (logclass & LC_TRACE) != 0;
}

static time_t nowTime(void)
{
    return hostClock(NULL);
}

// NULL puts the system clock back. Times already stored in the slots are not converted, so a jump
// between clocks changes which entries look expired.
void hostNSCacheSetClock_(time_t (*clock)(time_t *))
{
    hostClock = clock != NULL ? clock : time;
}

// Text for log lines, which needs a printable result in each case: a NULL address or a failed
// conversion gives the word NULL instead.
static const char *dotted(const void *addr, char *buf, size_t size)
{
    if (addr == NULL || inet_ntop(AF_INET, addr, buf, (socklen_t)size) == NULL)
        snprintf(buf, size, "%s", "NULL");
    return buf;
}

// Counts up to the terminating NULL of the list. A missing list counts as 0, so an empty entry and
// a host without an address look alike here.
static int addrCount(const struct hostent *hp)
{
    int n = 0;
    while (hp->h_addr_list != NULL && hp->h_addr_list[n] != NULL)
        n++;
    return n;
}

// ---- small host helpers -------------------------------------------------------

char *unifyOfficialName(const char *name)
{
    // The caller owns the result and frees it. A NULL name takes the same failure path as a strdup
    // that ran out of memory.
    char *copy = name != NULL ? strdup(name) : NULL;
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: strdup for hname failed", "unifyOfficialName");
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    normaliseHostName_(copy, stripDomainList_);
    return copy;
}

// Cuts at the first dot, in place: "hosta.dom.ain" becomes "hosta". Without a dot the write lands
// on the existing terminator and changes nothing.
void stripDomain_(char *name)
{
    if (name != NULL)
        name[strcspn(name, ".")] = '\0';
}

char *sockAdd2Str_(const struct sockaddr_in *addr)
{
    static char text[SOCKADDR_TEXT_SIZE];
    if (addr == NULL)
        return NULL;
    char dottedText[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &addr->sin_addr, dottedText, sizeof(dottedText)) == NULL)
        return NULL;
    snprintf(text, sizeof(text), "%s:%d", dottedText, ntohs(addr->sin_port));
    return text;
}

// Reads the port behind the first colon and adds the service id: "hosta:6878" with id 2 gives
// 6880. Text without a colon, or NULL, gives -1; a colon with no digit behind it counts as port 0.
int Getportbyhost_(const char *text, int serviceId)
{
    static char portText[PORT_TEXT_SIZE];
    const char *colon = text != NULL ? strchr(text, ':') : NULL;
    if (colon == NULL)
        return -1;
    mystrncpy(portText, colon + 1, sizeof(portText));
    long port = 0;
    // Stops at the first non-digit or once port reaches 214748364. The largest value is thus
    // 214748363 * 10 + 9 = 2147483639, which still fits an int after the highest service id, 3, is
    // added.
    for (const char *p = portText; isdigit((unsigned char)*p) && port < 0x7fffffff / 10; p++)
        port = port * 10 + (*p - '0');
    // An id outside 0 to 3 is logged and left out of the sum; the caller still gets the bare port.
    if (serviceId < 0 || serviceId > SERVICE_ID_MAX) {
        zo_syslog(LOG_ERR, "%s: Invalid service ID %d", "Getportbyhost_()", serviceId);
        return (int)port;
    }
    return (int)port + serviceId;
}

int whichDaemonAmI(void)
{
    return daemonId;
}

// Reads 0 until the first lookup has run initHostNSCache, which is where the mode is decided.
int isInDHCPEnv(void)
{
    return flgDHCP;
}

// ---- host entries ---------------------------------------------------------------

static void freeHp(struct hostent *hp)
{
    // The name marks an entry as in use. One with a NULL name owns nothing, so freeing twice is
    // harmless, and whoever fills an entry must set the name together with the lists.
    if (hp->h_name == NULL)
        return;
    for (int i = 0; hp->h_addr_list != NULL && hp->h_addr_list[i] != NULL; i++)
        free(hp->h_addr_list[i]);
    free(hp->h_addr_list);
    for (int i = 0; hp->h_aliases != NULL && hp->h_aliases[i] != NULL; i++)
        free(hp->h_aliases[i]);
    free(hp->h_aliases);
    free(hp->h_name);
    // Clearing the pointers turns the slot back into a free one for findSlot.
    hp->h_name = NULL;
    hp->h_aliases = NULL;
    hp->h_addr_list = NULL;
}

// Deep copy of src into dst; on failure nothing stays allocated and the
// name is NULL.
static int cpHostent(struct hostent *dst, const struct hostent *src)
{
    // Old contents of dst are overwritten, not freed, so dst must own nothing and must not be src.
    memset(dst, 0, sizeof(*dst));
    if (src->h_name == NULL || (dst->h_name = strdup(src->h_name)) == NULL)
        return -1;
    dst->h_addrtype = src->h_addrtype;
    dst->h_length = src->h_length;
    bool failed = false;
    if (src->h_aliases != NULL) {
        int n = 0;
        while (src->h_aliases[n] != NULL)
            n++;
        // calloc keeps the list NULL-terminated after each step, so freeHp can release a
        // half-copied list when a later allocation fails.
        dst->h_aliases = (char **)calloc((size_t)n + 1, sizeof(char *));
        failed = dst->h_aliases == NULL;
        for (int i = 0; !failed && i < n; i++)
            failed = (dst->h_aliases[i] = strdup(src->h_aliases[i])) == NULL;
    }
    if (!failed && src->h_addr_list != NULL) {
        int n = addrCount(src);
        dst->h_addr_list = (char **)calloc((size_t)n + 1, sizeof(char *));
        failed = dst->h_addr_list == NULL;
        for (int i = 0; !failed && i < n; i++) {
            // Addresses are copied by h_length bytes, since they are binary and may contain zero
            // bytes.
            dst->h_addr_list[i] = (char *)malloc((size_t)src->h_length);
            failed = dst->h_addr_list[i] == NULL;
            if (!failed)
                memcpy(dst->h_addr_list[i], src->h_addr_list[i], (size_t)src->h_length);
        }
    }
    if (failed) {
        freeHp(dst);
        return -1;
    }
    return 0;
}

// The -1 for a missing hook matches the hook's own "nothing known", so callers test one value.
static int getHostAttrib(const char *name, int ttl)
{
    return getHostAttribFuncP != NULL ? getHostAttribFuncP(name, ttl) : -1;
}

// Fills the slot from a host entry under its normalised name; a slot that
// already held that name keeps its attributes.
static int packHostEnt(const struct hostent *src, hostNSCacheEnt *e)
{
    // Made before the slot is touched: if this fails, the old entry is still whole and coreLookup
    // can go on serving it.
    char *official = unifyOfficialName(src->h_name);
    if (official == NULL)
        return -1;
    int attrib;
    // Compares against the old name, so it has to run before freeHp. A reload under the same name
    // thus asks the hook nothing; a new or renamed entry does, and -1 is stored as no bits set.
    if (e->hp.h_name != NULL && strcmp(e->hp.h_name, official) == 0) {
        attrib = e->attrib;
    } else {
        attrib = getHostAttrib(official, -1);
        if (attrib == -1)
            attrib = 0;
    }
    // src must not point into this slot, because its old contents go here and src is read
    // afterwards.
    freeHp(&e->hp);
    e->attrib = attrib;
    e->loadTime = e->accessTime = nowTime();
    // On failure cpHostent leaves the name NULL, so the slot is now free and the old entry is
    // lost. coreLookup tests for exactly this after a failed reload.
    if (cpHostent(&e->hp, src) < 0) {
        zoerrno = ZOE_NO_MEM;
        free(official);
        return -1;
    }
    // The deep copy brought the source's spelling of the name; the normalised one replaces it and
    // the slot takes over its ownership.
    free(e->hp.h_name);
    e->hp.h_name = official;
    return 0;
}

// A host known without an address; the name is taken over.
static int makeHostEntWithoutAddr(char *name, int attrib, hostNSCacheEnt *e)
{
    // One zeroed pointer each makes two empty, NULL-terminated lists, so code that walks the lists
    // needs no special case.
    char **aliases = (char **)calloc(1, sizeof(char *));
    char **addrs = (char **)calloc(1, sizeof(char *));
    if (aliases == NULL || addrs == NULL) {
        free(aliases);
        free(addrs);
        // The name is freed on failure too, so the caller must not use or free it after this call,
        // whatever the result.
        free(name);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // Overwrites the entry without freeing it. e must already be empty: coreLookup passes its
    // zeroed temporary, and setHostEntry_ calls freeHp first.
    e->hp.h_name = name;
    e->hp.h_aliases = aliases;
    e->hp.h_addrtype = AF_INET;
    e->hp.h_length = (int)sizeof(struct in_addr);
    e->hp.h_addr_list = addrs;
    e->loadTime = e->accessTime = nowTime();
    e->attrib = attrib;
    return 0;
}

// ---- the slot table ---------------------------------------------------------------

static int initHostNSCache(void)
{
    // Setup happens once. After a failed allocation entries is still NULL, so the next lookup
    // tries again.
    if (hostNSCache.entries != NULL)
        return 0;
    hostNSCache.longTtl = HOST_TTL_SECONDS;
    if (genParams_[GP_ZOR_DHCP_ENV].paramValue != NULL) {
        // A lifetime of 0 makes an ordinary entry expire as soon as the clock has moved on by one
        // second, while entries with the long-lifetime or static bit keep the full day.
        hostNSCache.normalTtl = 0;
        flgDHCP = 1;
        zo_syslog(LOG_DEBUG, "%s: Enable DHCP support", "initHostNSCache");
    } else {
        hostNSCache.normalTtl = HOST_TTL_SECONDS;
        flgDHCP = 0;
    }
    hostNSCache.entries = (hostNSCacheEnt *)calloc(HOST_NS_CACHE_SLOTS, sizeof(hostNSCacheEnt));
    if (hostNSCache.entries == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // Set after the allocation has succeeded, so the slot walks see no slots while there is no
    // table.
    hostNSCache.nSlots = HOST_NS_CACHE_SLOTS;
    return 0;
}

// Matches the official name or an alias. An alias taken from a hosts line can be a whole range of
// names, so each one is also tried as a range that may contain the name.
static bool slotHoldsName(const hostNSCacheEnt *e, const char *name)
{
    if (equalHost_(e->hp.h_name, name))
        return true;
    for (int i = 0; e->hp.h_aliases != NULL && e->hp.h_aliases[i] != NULL; i++) {
        const char *alias = e->hp.h_aliases[i];
        if (equalHost_(alias, name) || nodeInAlphaNumericRange(name, alias))
            return true;
    }
    return false;
}

// Entries without an address never match here, so such a host can be found by name but not by
// address.
static bool slotHoldsAddr(const hostNSCacheEnt *e, const void *addr)
{
    for (int i = 0; e->hp.h_addr_list != NULL && e->hp.h_addr_list[i] != NULL; i++)
        if (memcmp(e->hp.h_addr_list[i], addr, (size_t)e->hp.h_length) == 0)
            return true;
    return false;
}

// One walk over every slot: the match, else the first free slot and the
// least recently used one (the lowest index among equal times).
template <class Match>
static int findSlot(Match match, bool counted, int *index, int *victim, int *freeSlot)
{
    // -1 means not seen yet, for both. With access times 50, 30, 30 in slots 0 to 2 the victim is
    // slot 1, because the comparison is strict and the first of equals stays.
    int vic = -1, fre = -1;
    for (int i = 0; i < hostNSCache.nSlots; i++) {
        if (counted)
            nPERF_FindHostInCacheByNameCnt++;
        hostNSCacheEnt *e = &hostNSCache.entries[i];
        if (e->hp.h_name == NULL) {
            // The walk goes on after the first free slot: freed slots may lie before used ones,
            // and the match may still come.
            if (fre < 0)
                fre = i;
            continue;
        }
        if (vic < 0 || e->accessTime < hostNSCache.entries[vic].accessTime)
            vic = i;
        // On a match just *index is written; victim and freeSlot keep what the caller put in them.
        if (match(e)) {
            *index = i;
            return SLOT_FOUND;
        }
    }
    // No victim means that no slot is in use, so slot 0 can serve as the free one.
    if (vic < 0) {
        *victim = *freeSlot = 0;
        return SLOT_EMPTY;
    }
    *victim = vic;
    *freeSlot = fre;
    // Tells the caller which index to use: freeSlot for SLOT_FREE, victim for SLOT_FULL, where
    // freeSlot is -1.
    return fre >= 0 ? SLOT_FREE : SLOT_FULL;
}

static int findHostInCacheByName(const char *name, int *index, int *victim, int *freeSlot)
{
    return findSlot([name](const hostNSCacheEnt *e) { return slotHoldsName(e, name); }, true, index, victim,
                    freeSlot);
}

static int findHostInCacheByAddr(const void *addr, int *index, int *victim, int *freeSlot)
{
    return findSlot([addr](const hostNSCacheEnt *e) { return slotHoldsAddr(e, addr); }, false, index, victim,
                    freeSlot);
}

// The struct assignment hands the heap blocks of t to the slot, so the caller must not free t
// afterwards. In a full table the victim's strings and addresses are released first, and pointers
// returned earlier for that host end here.
static hostNSCacheEnt *moveHostEntToCache(hostNSCacheEnt *t, int code, int victim, int freeSlot)
{
    hostNSCacheEnt *slot;
    if (code == SLOT_FULL) {
        slot = &hostNSCache.entries[victim];
        freeHp(&slot->hp);
    } else {
        slot = &hostNSCache.entries[freeSlot];
    }
    *slot = *t;
    return slot;
}

static void logExit(const char *fname, int level, const hostNSCacheEnt *e)
{
    if (!traceOn())
        return;
    if (e == NULL) {
        zo_syslog(level, "%s: Exit this routine, hostNSCacheEntP = NULL", fname);
    } else if (addrCount(&e->hp) > 0) {
        char text[INET_ADDRSTRLEN];
        zo_syslog(level, "%s: Exit this routine, official = %s, addr = %s", fname, e->hp.h_name,
                  dotted(e->hp.h_addr_list[0], text, sizeof(text)));
    } else {
        zo_syslog(level, "%s: Exit this routine, official = %s, addr = NULL", fname, e->hp.h_name);
    }
}

// Whether a found slot is loaded again: forced, or expired where the mode
// allows it.
static bool wantsReload(const hostNSCacheEnt *e, int options, time_t now)
{
    // Tested first, so it wins even when a forced reload is asked for too.
    if (options & HOSTNS_NO_LOAD)
        return false;
    if (options & HOSTNS_FORCE_RELOAD)
        return true;
    // Either bit selects the long lifetime. The two lifetimes differ in DHCP mode alone.
    int ttl = (e->attrib & (ATTR_LONG_TTL | ATTR_STATIC)) ? hostNSCache.longTtl : hostNSCache.normalTtl;
    // An entry exactly 86400 seconds old still counts as fresh; at 86401 it is reloaded. In DHCP
    // mode expiry takes effect only for callers that pass HOSTNS_DHCP_RELOAD, so the others keep
    // getting the old entry.
    return now - e->loadTime > ttl && (!flgDHCP || (options & HOSTNS_DHCP_RELOAD));
}

// In DHCP mode a host that no source knows is kept without an address when
// its attributes say it is a DHCP client; true when t now holds it.
static bool dhcpClientEntry(const char *name, hostNSCacheEnt *t)
{
    // Reads the error the loader just left. A load that failed for lack of memory says nothing
    // about the host and is not turned into an entry.
    if (zoerrno != ZOE_BAD_HOSTNAME || !flgDHCP)
        return false;
    char *official = unifyOfficialName(name);
    if (official == NULL)
        return false;
    int attrib = getHostAttrib(official, HOST_TTL_SECONDS);
    if (attrib == -1 || !(attrib & ATTR_DHCP_NO_ADDR) || (attrib & ATTR_STATIC)) {
        free(official);
        // Set again after the hook has run, so that the caller sees the lookup's own reason.
        zoerrno = ZOE_BAD_HOSTNAME;
        return false;
    }
    // official is handed over here, on success and on failure.
    return makeHostEntWithoutAddr(official, attrib, t) == 0;
}

// The two core lookups, by name or by a 4-byte IPv4 address: the slot of
// the host, loaded, reloaded or reserved as the options say, or NULL.
static hostNSCacheEnt *coreLookup(const char *name, const struct in_addr *addr, int options)
{
    // The missing name selects the address search. getHostNSEntByName therefore turns a NULL name
    // away before calling, or it would be taken for a lookup by address.
    bool byAddr = name == NULL;
    const char *fname = byAddr ? "getHostNSEntByAddr" : "getHostNSEntByName";
    int level = byAddr ? LOG_DEBUG2 : LOG_DEBUG3;
    if (byAddr && addr == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        zo_syslog(LOG_ERR, zoFmt("Exiting %s: hostAddr == NULL, %M"), fname);
        return NULL;
    }
    if (initHostNSCache() < 0) {
        zo_syslog(LOG_ERR, zoFmt("%s: %s() failed. %M."), fname, "initHostNSCache");
        return NULL;
    }
    char text[INET_ADDRSTRLEN];
    if (traceOn())
        zo_syslog(level, byAddr ? "%s: Enter this routine, hostAddr = %s, options = %d"
                                : "%s: Enter this routine, hostName = %s, options = %d",
                  fname, byAddr ? dotted(addr, text, sizeof(text)) : name, options);
    // One call for both kinds of loader, used below on a live slot for a reload and on a temporary
    // for a new host.
    auto load = [&](hostNSCacheEnt *e) {
        return byAddr ? loadHostEntByAddr(addr, options, e) : loadHostEntByName(name, options, e);
    };
    int index = 0, victim = 0, freeSlot = 0;
    int code = byAddr ? findHostInCacheByAddr(addr, &index, &victim, &freeSlot)
                      : findHostInCacheByName(name, &index, &victim, &freeSlot);
    if (code == SLOT_FOUND) {
        hostNSCacheEnt *e = &hostNSCache.entries[index];
        time_t now = nowTime();
        // After a failed reload the old entry is still returned. Its load time is unchanged, so
        // the next lookup that may reload tries again, and its access time is not renewed, so it
        // moves closer to eviction.
        if (wantsReload(e, options, now) && load(e) < 0) {
            // A reload that ran out of memory half-way leaves no entry.
            if (e->hp.h_name == NULL)
                e = NULL;
            else if (byAddr)
                zo_syslog(LOG_WARNING,
                          "%s: failed to update expired cache for host <%s>.  Keeping old cache entry.", fname,
                          e->hp.h_name);
            logExit(fname, level, e);
            return e;
        }
        // Keeps the entry away from eviction. The lookup's starting time is used, even if a reload
        // took a while.
        e->accessTime = now;
        logExit(fname, level, e);
        return e;
    }
    // New hosts are loaded into a temporary, so a failed lookup neither evicts an entry nor leaves
    // a half-filled slot.
    hostNSCacheEnt t;
    memset(&t, 0, sizeof(t));
    // With HOSTNS_NO_LOAD the loader is skipped and the zeroed temporary goes on as a reserved,
    // nameless slot, which setHostEntry_ fills. The DHCP fallback needs a name, so it applies to
    // lookups by name.
    if (!(options & HOSTNS_NO_LOAD) && load(&t) < 0 && (byAddr || !dhcpClientEntry(name, &t))) {
        logExit(fname, level, NULL);
        return NULL;
    }
    hostNSCacheEnt *slot = moveHostEntToCache(&t, code, victim, freeSlot);
    logExit(fname, level, slot);
    return slot;
}

static hostNSCacheEnt *getHostNSEntByName(const char *name, int options)
{
    if (name == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        zo_syslog(LOG_ERR, zoFmt("%s Exiting: hostName == NULL, %M"), "getHostNSEntByName");
        return NULL;
    }
    return coreLookup(name, NULL, options);
}

static hostNSCacheEnt *getHostNSEntByAddr(const struct in_addr *addr, int options)
{
    return coreLookup(NULL, addr, options);
}

// ---- public lookups ---------------------------------------------------------------

// The entry of a name when it has an address, its failure logged; fname
// names the caller, whose own wording the lookup of Gethostbyname_ex_ has.
static hostNSCacheEnt *entryWithAddr(const char *fname, const char *name, int options)
{
    hostNSCacheEnt *e = getHostNSEntByName(name, options);
    if (e == NULL) {
        // The name can be NULL here, because getHostNSEntByName is the one that refuses it.
        const char *shown = name != NULL ? name : "NULL";
        bool ex = strcmp(fname, "Gethostbyname_ex_") == 0;
        if (ex && zoerrno == ZOE_NO_MEM)
            zo_syslog(LOG_ERR, zoFmt("%s: getHostNSEntByName() failed for host: <%s>, %M"), fname, shown);
        else if (traceOn())
            zo_syslog(LOG_DEBUG, ex ? zoFmt("%s: getHostNSEntByName() failed for host: <%s>, %M")
                                    : zoFmt("%s: getHostNSEntByName() failed for host <%s>: %M"),
                      fname, shown);
        return NULL;
    }
    // Entries without an address are valid in the cache but of no use to a caller that wants one.
    // Past this test, h_addr_list[0] exists.
    if (addrCount(&e->hp) == 0) {
        if (traceOn())
            zo_syslog(LOG_DEBUG, "%s: host <%s> is a DHCP client without addr", fname, name);
        zoerrno = ZOE_BAD_HOSTNAME;
        return NULL;
    }
    return e;
}

// Lowers the case of the name in a local copy before the search, so the caller's string is
// untouched. HOSTNS_DHCP_RELOAD is added to the caller's options, so expired entries are renewed
// in DHCP mode too.
struct hostent *Gethostbyname_ex_(const char *name, int options)
{
    static const char fname[] = "Gethostbyname_ex_";
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Entering, for host :<%s>", fname, name != NULL ? name : "NULL");
    // 127 characters pass and 128 are refused, which leaves the copy below room for its NUL. A
    // NULL name goes on and is refused further down with ZOE_BAD_ARGS.
    if (name != NULL && strlen(name) >= HOST_NAME_LIMIT) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return NULL;
    }
    char lower[HOST_NAME_LIMIT];
    if (name != NULL) {
        mystrncpy(lower, name, sizeof(lower));
        strToLower_(lower);
    }
    hostNSCacheEnt *e = entryWithAddr(fname, name != NULL ? lower : NULL, options | HOSTNS_DHCP_RELOAD);
    if (e == NULL)
        return NULL;
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Exiting this routine, find a cached entry for host: <%s>", fname, name);
    return &e->hp;
}

struct hostent *Gethostbyname_(const char *name)
{
    return Gethostbyname_ex_(name, 0);
}

// True also for a DHCP client that has no address, unlike the lookups that go through
// entryWithAddr. With no options given, an expired entry is accepted as it is in DHCP mode.
int isValidHost_(const char *name)
{
    if (getHostNSEntByName(name, 0) == NULL) {
        if (traceOn())
            zo_syslog(LOG_DEBUG, zoFmt("%s failed for host <%s>: %M"), "isValidHost_", name != NULL ? name : "NULL");
        return 0;
    }
    return 1;
}

// The result is the slot's own string, not a copy. A host without an address still has an official
// name, so the address is not tested.
char *getHostOfficialByName_(const char *name)
{
    hostNSCacheEnt *e = getHostNSEntByName(name, 0);
    if (e == NULL) {
        if (traceOn()) {
            const char *shown = name != NULL ? name : "NULL";
            zo_syslog(LOG_DEBUG,
                      zoFmt("%s:getHostNSEntByName() : Couldn't get the official name for <%s>. Maybe <%s> is not "
                            "a host: %M"),
                      "getHostOfficialByName_", shown, shown);
        }
        return NULL;
    }
    return e->hp.h_name;
}

// The entry of an address, its failure logged; fname names the caller.
static hostNSCacheEnt *addrEntry(const char *fname, const struct in_addr *addr, int options)
{
    hostNSCacheEnt *e = getHostNSEntByAddr(addr, options);
    if (e == NULL && traceOn()) {
        char text[INET_ADDRSTRLEN];
        zo_syslog(LOG_DEBUG, zoFmt("%s: getHostNSEntByAddr() failed for host <%s>: %M"), fname,
                  dotted(addr, text, sizeof(text)));
    }
    return e;
}

char *getHostOfficialByAddr_(const struct in_addr *addr)
{
    hostNSCacheEnt *e = addrEntry("getHostOfficialByAddr_", addr, HOSTNS_DHCP_RELOAD);
    return e != NULL ? e->hp.h_name : NULL;
}

// Points at the first address in the slot. For hosts from the hosts file or the resolver the
// preference order was settled at load time, so the first one is the preferred one.
struct in_addr *getHostFirstAddr_(const char *name)
{
    hostNSCacheEnt *e = entryWithAddr("getHostFirstAddr_", name, HOSTNS_DHCP_RELOAD);
    return e != NULL ? (struct in_addr *)e->hp.h_addr_list[0] : NULL;
}

struct hostent *getHostEntryByName_(const char *name)
{
    hostNSCacheEnt *e = entryWithAddr("getHostEntryByName_", name, HOSTNS_DHCP_RELOAD);
    return e != NULL ? &e->hp : NULL;
}

struct hostent *getHostEntryByAddr_(const struct in_addr *addr)
{
    hostNSCacheEnt *e = addrEntry("getHostEntryByAddr_", addr, HOSTNS_DHCP_RELOAD);
    return e != NULL ? &e->hp : NULL;
}

// addr must point at a 4-byte IPv4 address: it is read as one whatever len and type say, and len
// appears in the trace alone.
struct hostent *Gethostbyaddr_(const void *addr, int len, int type)
{
    static const char fname[] = "Gethostbyaddr_";
    (void)type;
    const unsigned char *b = (const unsigned char *)addr;
    if (traceOn() && b != NULL)
        zo_syslog(LOG_DEBUG, "%s: %x %x %x %x len %d", fname, b[0], b[1], b[2], b[3], len);
    hostNSCacheEnt *e = getHostNSEntByAddr((const struct in_addr *)addr, HOSTNS_DHCP_RELOAD);
    char text[INET_ADDRSTRLEN];
    if (e == NULL) {
        if (traceOn())
            zo_syslog(LOG_DEBUG, zoFmt("%s: getHostNSEntByAddr() failed for host: <%s>, %M"), fname,
                      dotted(addr, text, sizeof(text)));
        return NULL;
    }
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Exiting this routine, cache for host: <%s>", fname, e->hp.h_name);
    return &e->hp;
}

// Goes to the sources even when the entry is fresh. If they fail, coreLookup returns the old
// entry, so a non-NULL result does not prove that the address was confirmed just now.
struct in_addr *refreshHostAddr_(const char *name)
{
    hostNSCacheEnt *e = entryWithAddr("refreshHostAddr_", name, HOSTNS_FORCE_RELOAD);
    return e != NULL ? (struct in_addr *)e->hp.h_addr_list[0] : NULL;
}

// The reverse counterpart: the address is looked up again, and a failed reload likewise gives the
// name known before.
char *refreshHostName_(const struct in_addr *addr)
{
    hostNSCacheEnt *e = addrEntry("refreshHostName_", addr, HOSTNS_FORCE_RELOAD);
    return e != NULL ? e->hp.h_name : NULL;
}

// Stores a host the caller already knows, without asking a source. The slot is found by name or
// reserved through HOSTNS_NO_LOAD; a reserved slot has no name yet and stays free if a later step
// fails.
hostNSCacheEnt *setHostEntry_(const struct hostent *hp)
{
    static const char fname[] = "setHostEntry_";
    if (hp == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    hostNSCacheEnt *slot = getHostNSEntByName(hp->h_name, HOSTNS_NO_LOAD);
    if (slot == NULL) {
        if (traceOn())
            zo_syslog(LOG_DEBUG, zoFmt("%s: getHostNSEntByName() failed for host: <%s>, %M"), fname,
                      hp->h_name != NULL ? hp->h_name : "NULL");
        return NULL;
    }
    char *official = unifyOfficialName(hp->h_name);
    if (official == NULL)
        return NULL;
    // Attributes carry over if the slot was held under this official name. A slot found through an
    // alias, or a new one, starts with none.
    int attrib = slot->hp.h_name != NULL && strcmp(slot->hp.h_name, official) == 0 ? slot->attrib : 0;
    if (addrCount(hp) == 0) {
        // official is a separate copy, so the old contents can go first even when hp is the slot's
        // own entry.
        freeHp(&slot->hp);
        if (makeHostEntWithoutAddr(official, attrib, slot) < 0)
            return NULL;
        return slot;
    }
    // Copied before the old contents go: the caller may hand back an entry
    // the cache returned.
    struct hostent copy;
    if (cpHostent(&copy, hp) < 0) {
        free(official);
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    // From here nothing can fail: the copy is complete and the normalised name is at hand, so the
    // slot goes from old to new contents in one piece.
    freeHp(&slot->hp);
    slot->hp = copy;
    free(slot->hp.h_name);
    slot->hp.h_name = official;
    slot->loadTime = slot->accessTime = nowTime();
    slot->attrib = attrib;
    return slot;
}

void updateHostCacheAttrib_(void)
{
    if (!flgDHCP || hostNSCache.entries == NULL)
        return;
    time_t now = nowTime();
    // At most one pass a day, however often this is called.
    if (now - hostNSCache.attribTime < HOST_TTL_SECONDS)
        return;
    // The hook is called once without a name before the per-host calls. If that gives -1, nothing
    // is changed and the time is not recorded, so the next call tries again.
    if (getHostAttrib(NULL, HOST_TTL_SECONDS) == -1)
        return;
    for (int i = 0; i < hostNSCache.nSlots; i++) {
        hostNSCacheEnt *e = &hostNSCache.entries[i];
        if (e->hp.h_name != NULL)
            e->attrib = getHostAttrib(e->hp.h_name, HOST_TTL_SECONDS);
    }
    hostNSCache.attribTime = now;
}

struct hostent *Gethostbyport_(const struct sockaddr_in *addr, const void *portRecord, uint16_t defaultPort)
{
    if (addr == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return NULL;
    }
    hostNSCacheEnt *e = getHostNSEntByAddr(&addr->sin_addr, HOSTNS_DHCP_RELOAD);
    if (e == NULL)
        return NULL;
    char text[PORT_HOST_PART_MAX + 16];
    // sin_port is passed on as it stands in the address, in network byte order.
    portQualifiedName_(e->hp.h_name, PORT_HOST_PART_MAX, addr->sin_port, portRecord, defaultPort, text, sizeof(text));
    // Copied before the old name is freed, so running out of memory leaves the cached entry as it
    // was.
    char *name = strdup(text);
    if (name == NULL) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    free(e->hp.h_name);
    e->hp.h_name = name;
    return &e->hp;
}

// Order of precedence: the virtual name already set in a virtual cluster, then VIRTUAL_HOSTNAME,
// then the system's name turned into its official form. The result belongs to this code, and a
// virtual name is freed when the variable changes or goes.
char *zo_getmyhostname(void)
{
    static char myName[MY_HOST_NAME_SIZE];
    if (virtualCluster && myVirtualHostname != NULL)
        return myVirtualHostname;
    const char *env = getenv("VIRTUAL_HOSTNAME");
    // The environment is read again on each call that gets here, so unsetting the variable brings
    // the real name back.
    if (env == NULL) {
        free(myVirtualHostname);
        myVirtualHostname = NULL;
    } else if (myVirtualHostname == NULL || strcmp(myVirtualHostname, env) != 0) {
        // The new value is copied before the old one is freed, so a failed strdup keeps the old
        // name.
        char *copy = strdup(env);
        if (copy == NULL) {
            zoerrno = ZOE_NO_MEM;
            return NULL;
        }
        free(myVirtualHostname);
        myVirtualHostname = copy;
    }
    if (myVirtualHostname != NULL)
        return myVirtualHostname;
    if (myName[0] != '\0')
        return myName;
    if (gethostname(myName, sizeof(myName)) != 0) {
        myName[0] = '\0';
        return NULL;
    }
    // gethostname need not terminate a name it had to cut.
    myName[sizeof(myName) - 1] = '\0';
    const char *official = getHostOfficialByName_(myName);
    if (official == NULL) {
        // An emptied buffer means not yet known, so a failed lookup is tried again next time. Left
        // filled, it would return the unofficial name from then on.
        myName[0] = '\0';
        return NULL;
    }
    mystrncpy(myName, official, sizeof(myName));
    return myName;
}

// ---- the product hosts file -----------------------------------------------------

// The hash cache of the hosts file: every name and alias a key of the entry
// of its line group; the vector owns the entries. An entry counts its
// aliases, so that a long alias range is appended in linear time.
struct hashHost {
    struct hostent hp;  // first: the table's data is the host entry
    // Aliases in use, without the terminating NULL; kept at most aliasCap - 1.
    int nAliases;
    int aliasCap;       // slots of the alias array, its NULL included
};
static_assert(offsetof(struct hashHost, hp) == 0, "the table's data is the whole record");
// Many keys can lead to one entry, since the official name and each alias have a key of their own.
// The table therefore does not own its data.
static hTab hostTab;
static struct {
    int count;
    int capacity;
    struct hashHost **items;
} hostVector;
// Set once an attempt was made, successful or not; dropHostsHashCache_ clears it to allow another.
static int hashCacheDone = 0;

static const char *confDirKey(void)
{
    return voqEnabled ? "VOQ_CONFDIR" : "ZOR_CONFDIR";
}

// -1 when the active configuration directory is unset or empty, which the callers treat as having
// no hosts file.
static int hostsFilePath(char *path, size_t size)
{
    const char *dir = genParams_[voqEnabled ? GP_VOQ_CONFDIR : GP_ZOR_CONFDIR].paramValue;
    if (dir == NULL || dir[0] == '\0')
        return -1;
    return composePath_(path, size, "%s/%s", dir, HOSTS_FILE_NAME);
}

// One physical line of at most size - 1 characters; the rest of a longer
// line is passed over, never read as a line of its own.
static char *readHostsLine(FILE *fp, char *buf, int size)
{
    if (fgets(buf, size, fp) == NULL)
        return NULL;
    size_t n = strlen(buf);
    // No newline means that the line was longer than the buffer or is the last one without a line
    // end. In the second case getc meets the end of the file at once.
    if (n > 0 && buf[n - 1] != '\n') {
        int c;
        while ((c = getc(fp)) != EOF && c != '\n')
            ;
    }
    // Cuts at the newline or at a comment sign, whichever comes first; a line that is all comment
    // becomes empty and yields no fields.
    buf[strcspn(buf, "\n#")] = '\0';
    return buf;
}

// Splits a hosts line on blanks and tabs; the number of fields, at most max.
static int splitFields(char *line, char **fields, int max, bool *more)
{
    int n = 0;
    char *save = NULL;
    *more = false;
    // The fields point into line, which strtok_r cuts up in place, so they live as long as that
    // buffer. The carriage return is a separator so that files with CRLF line ends read the same.
    for (char *f = strtok_r(line, " \t\r", &save); f != NULL; f = strtok_r(NULL, " \t\r", &save)) {
        // Tested after one more field has been found, so exactly max fields do not count as an
        // overflow.
        if (n == max) {
            *more = true;
            break;
        }
        fields[n++] = f;
    }
    return n;
}

// The address of a hosts line; lines whose first field is not an IPv4
// address are no address at all.
static bool lineAddr(const char *text, struct in_addr *addr)
{
    return inet_aton(text, addr) != 0;
}

// Rank of an address under the host-net filter: the index of the first
// filter entry that holds it, 0 for all without a filter, -1 for none.
static int matchAddrWithZorHostNetFilter(const char *text)
{
    static const char fname[] = "matchAddrWithZorHostNetFilter";
    if (initenv_(NULL, NULL) < 0)
        return -1;
    if (zorHostNetFilter.nFilters <= 0)
        return 0;
    if (text == NULL || text[0] == '\0')
        return -1;
    char addr[INET6_ADDRSTRLEN + 16];
    for (int i = 0; i < zorHostNetFilter.nFilters; i++) {
        // A NULL entry is skipped but keeps its place in the numbering: with filters NULL and A, a
        // match on A has rank 1.
        const char *range = zorHostNetFilter.filters != NULL ? zorHostNetFilter.filters[i] : NULL;
        if (range == NULL) {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG, "%s: ZOR_HOST_NET_FILTER[%d] is NULL", fname, i);
            continue;
        }
        // Copied afresh for each filter, so whatever withinAddrRange does to the buffer does not
        // reach the next comparison.
        mystrncpy(addr, text, sizeof(addr));
        if (withinAddrRange(range, addr)) {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG, "%s: %s matched the filter %s, preferencial order is %d", fname, text, range, i);
            return i;
        }
    }
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s: Cannot find a match of %s in ZOR_HOST_NET_FILTER", fname, text);
    return -1;
}

static int addrRank(const char *addr)
{
    char text[INET_ADDRSTRLEN];
    // If the conversion fails, a NULL text goes in, which an active filter answers with -1.
    return matchAddrWithZorHostNetFilter(inet_ntop(AF_INET, addr, text, sizeof(text)));
}

// Adds an address to a list of count addresses in ascending filter rank
// (equal ranks in arrival order); an address no filter entry holds is left
// out. The grown list, or NULL when memory runs out (the old one stays).
static char **insertNewAddr(char **list, int count, const struct in_addr *addr)
{
    int rank = 0;
    if (zorHostNetFilter.nFilters > 0) {
        char text[INET_ADDRSTRLEN];
        rank = matchAddrWithZorHostNetFilter(inet_ntop(AF_INET, addr, text, sizeof(text)));
    }
    // Allocated ahead of the realloc, so that a failure here leaves the caller's list untouched.
    char *carried = rank >= 0 ? (char *)malloc(sizeof(*addr)) : NULL;
    if (rank >= 0 && carried == NULL)
        return NULL;
    // Room for one more address and the NULL. The list is grown even when the address is left out,
    // so that a NULL result can mean nothing but lack of memory.
    char **grown = (char **)realloc(list, sizeof(char *) * ((size_t)count + 2));
    if (grown == NULL) {
        free(carried);
        return NULL;
    }
    grown[count] = NULL;
    if (carried == NULL)
        return grown;
    memcpy(carried, addr, sizeof(*addr));
    if (zorHostNetFilter.nFilters > 0) {
        // The new address takes the place of the first one with a higher rank, and the displaced
        // one is carried on to the end. Ranks 0, 2 with a new 1: the 1 replaces the 2 in the
        // second place, the 2 is appended, and the list reads 0, 1, 2.
        for (int i = 0; i < count; i++) {
            int here = addrRank(grown[i]);
            if (rank < here) {
                char *displaced = grown[i];
                grown[i] = carried;
                carried = displaced;
                rank = here;
            }
        }
    }
    grown[count] = carried;
    grown[count + 1] = NULL;
    return grown;
}

static void freeHostEntry(struct hashHost *h)
{
    if (h == NULL)
        return;
    freeHp(&h->hp);
    free(h);
}

static void freeHostTabHData(void)
{
    // The table goes first and leaves its data alone. Freeing through the keys would release an
    // entry once for each of its names.
    h_freeTab_(&hostTab, HTAB_KEEP_DATA);
    for (int i = 0; i < hostVector.count; i++)
        freeHostEntry(hostVector.items[i]);
    // The pointer array and its capacity are kept for the next filling.
    hostVector.count = 0;
}

static bool holdsAddr(const struct hostent *hp, const struct in_addr *addr)
{
    for (int i = 0; hp->h_addr_list != NULL && hp->h_addr_list[i] != NULL; i++)
        if (memcmp(hp->h_addr_list[i], addr, sizeof(*addr)) == 0)
            return true;
    return false;
}

static int appendAlias(struct hashHost *h, const char *name)
{
    // One slot stays reserved for the NULL. The capacity runs 1, 2, 4, 8: the first alias grows it
    // to 2, the second to 4, the fourth to 8. It has to start at 1 or more, since doubling 0 gives
    // 0.
    if (h->nAliases + 1 >= h->aliasCap) {
        int cap = h->aliasCap * 2;
        char **grown = (char **)realloc(h->hp.h_aliases, sizeof(char *) * (size_t)cap);
        if (grown == NULL)
            return -1;
        h->hp.h_aliases = grown;
        h->aliasCap = cap;
    }
    // If this fails the list is still terminated, and the larger capacity is already recorded.
    char *copy = strdup(name);
    if (copy == NULL)
        return -1;
    h->hp.h_aliases[h->nAliases++] = copy;
    h->hp.h_aliases[h->nAliases] = NULL;
    return 0;
}

// Each name of an alias field's range becomes an alias and a key of the
// entry, unless some line has named it already.
static int addAliasField(struct hashHost *h, const char *field)
{
    static const char fname[] = "mkHashCache";
    // A name of a range is never longer than the range itself; the lines
    // of the file have no length limit.
    std::vector<char> buf(strlen(field) + 32, '\0');
    char *current = buf.data();
    // current is both the result and the iterator's position: the next name is worked out from it,
    // so nothing in the loop may change it.
    while (nextAlphaNumericRange(current, field) != NULL) {
        int isNew = 0;
        if (h_getEnt_(&hostTab, current) != NULL) {
            if (traceOn())
                zo_syslog(LOG_DEBUG, "%s: Host alias %s has duplicate definition", fname, current);
            // The first definition stays, and the name is not added as an alias here either. Going
            // on is enough, because current has moved to this name already.
            continue;
        }
        // A failure here or at the key below may leave the entry half extended; mkHashCache then
        // throws the whole cache away.
        if (appendAlias(h, current) < 0)
            return -1;
        hEnt *ent = h_addEnt_(&hostTab, current, &isNew);
        if (ent == NULL)
            return -1;
        ent->data = &h->hp;
    }
    return 0;
}

static struct hashHost *newHashEntry(const char *official)
{
    struct hashHost *h = (struct hashHost *)calloc(1, sizeof(*h));
    if (h == NULL)
        return NULL;
    struct hostent *hp = &h->hp;
    hp->h_name = strdup(official);
    hp->h_aliases = (char **)calloc(1, sizeof(char *));
    hp->h_addr_list = (char **)calloc(1, sizeof(char *));
    hp->h_addrtype = AF_INET;
    hp->h_length = (int)sizeof(struct in_addr);
    // Matches the single zeroed pointer allocated above, which is the list's NULL.
    h->aliasCap = 1;
    // Freed one by one, because freeHp does nothing for an entry without a name and would leak the
    // lists.
    if (hp->h_name == NULL || hp->h_aliases == NULL || hp->h_addr_list == NULL) {
        free(hp->h_name);
        free(hp->h_aliases);
        free(hp->h_addr_list);
        free(h);
        return NULL;
    }
    if (hostVector.count == hostVector.capacity) {
        int capacity = hostVector.capacity + HOST_VECTOR_STEP;
        struct hashHost **grown =
            (struct hashHost **)realloc(hostVector.items, sizeof(*grown) * (size_t)capacity);
        if (grown == NULL) {
            freeHostEntry(h);
            return NULL;
        }
        hostVector.items = grown;
        hostVector.capacity = capacity;
    }
    // Joins the vector before it gets a key, so that freeHostTabHData also finds an entry whose
    // key could not be added.
    hostVector.items[hostVector.count++] = h;
    return h;
}

// One line of the hosts file into the hash cache; -1 when memory ran out.
static int hashHostsLine(char *line)
{
    static const char fname[] = "mkHashCache";
    char *fields[HOSTS_NAMES_MAX + 1];
    bool more = false;
    int n = splitFields(line, fields, HOSTS_NAMES_MAX + 1, &more);
    // A line needs an address and a name at least; empty and comment lines end here without an
    // error.
    if (n < 2)
        return 0;
    struct in_addr addr;
    if (!lineAddr(fields[0], &addr))
        return 0;
    if (more && traceOn())
        zo_syslog(LOG_DEBUG, "%s: some aliases have been ignore from reading $%s/hosts", fname, confDirKey());
    hEnt *ent = h_getEnt_(&hostTab, fields[1]);
    struct hashHost *h;
    if (ent == NULL) {
        if ((h = newHashEntry(fields[1])) == NULL)
            return -1;
        int isNew = 0;
        if ((ent = h_addEnt_(&hostTab, fields[1], &isNew)) == NULL)
            return -1;
        ent->data = &h->hp;
        if (traceOn())
            zo_syslog(LOG_DEBUG, "%s: host %s addr %s added to hashCache", fname, fields[1], fields[0]);
    } else {
        // The data pointer is the address of hp, the first member, so it is also the address of
        // the whole record.
        h = (struct hashHost *)ent->data;
    }
    // A repeated address is not added again, while the aliases of its line still are.
    if (!holdsAddr(&h->hp, &addr)) {
        char **grown = insertNewAddr(h->hp.h_addr_list, addrCount(&h->hp), &addr);
        if (grown == NULL)
            return -1;
        h->hp.h_addr_list = grown;
    }
    for (int f = 2; f < n; f++)
        if (addAliasField(h, fields[f]) < 0)
            return -1;
    return 0;
}

static void mkHashCache(void)
{
    static const char fname[] = "mkHashCache()";
    if (hashCacheDone)
        return;
    // Set before the work starts, so that a disabled cache or an absent file is not examined again
    // on each lookup.
    hashCacheDone = 1;
    alignActivePair_(GP_ZOR_HOST_CACHE_DISABLE, GP_VOQ_HOST_CACHE_DISABLE);
    if (genParams_[GP_VOQ_HOST_CACHE_DISABLE].paramValue != NULL)
        return;
    char path[PATH_MAX];
    if (hostsFilePath(path, sizeof(path)) < 0)
        return;
    struct stat st;
    if (stat(path, &st) < 0) {
        // A missing hosts file is an ordinary case and is not logged.
        if (errno != ENOENT)
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "stat");
        return;
    }
    h_initTab_(&hostTab, (int)(st.st_size / HOST_TAB_BYTES_PER_SLOT));
    FILE *fp = fopen(path, "r");
    if (fp == NULL)
        return;
    // Made on the first look-up, which may come while a caller holds a line
    // of the shared reader: the file's lines go into a buffer of their own.
    growBuf_ own = {NULL, 0};
    int lineNum = 0;
    char *line;
    while ((line = getNextLineOwn_(fp, &lineNum, 1, &own)) != NULL) {
        if (hashHostsLine(line) < 0) {
            zoerrno = ZOE_NO_MEM;
            // A half-read cache must not stay: its entries could lack addresses from later lines,
            // and a hit on one would keep my_gethostbyname from reading the file.
            freeHostTabHData();
            break;
        }
    }
    growBufFree_(&own);
    fclose(fp);
}

// Makes the next my_gethostbyname read the hosts file afresh. Pointers from getHashCacheEnt are
// invalid afterwards, while the slot table holds copies of its own and is not affected.
void dropHostsHashCache_(void)
{
    freeHostTabHData();
    hashCacheDone = 0;
}

// Returns the cache's own entry, not a copy, so it is to be read and not changed or freed. Before
// the table is built, or when it is empty, the answer is NULL.
struct hostent *getHashCacheEnt(const char *name)
{
    if (name == NULL || hostTab.slots == NULL || HTAB_NUM_ELEMENTS(&hostTab) == 0)
        return NULL;
    hEnt *ent = h_getEnt_(&hostTab, name);
    if (ent == NULL)
        return NULL;
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: host %s is in hashCache", "gethashCacheEnt()", name);
    return (struct hostent *)ent->data;
}

// A host entry made from one hosts line, in static storage: the line, its
// name pointers and its one address.
struct staticLineEntry {
    char line[HOSTS_LINE_SIZE];
    char *names[HOSTS_NAMES_MAX + 1];
    struct in_addr addr;
    char *addrs[2];
    struct hostent hp;
};

// Builds e from the fields of a line held in buf: names from field first
// on; the fields are rebased into e's own copy of the line.
static struct hostent *fillLineEntry(struct staticLineEntry *e, const char *buf, char **fields, int n,
                                     const struct in_addr *addr)
{
    // Copies the full HOSTS_LINE_SIZE bytes, with the NULs strtok_r put between the fields, so buf
    // must be that large. A field at buf + 9 is then found at e->line + 9.
    memcpy(e->line, buf, sizeof(e->line));
    int k = 0;
    for (int f = 1; f < n; f++)
        e->names[k++] = e->line + (fields[f] - buf);
    e->names[k] = NULL;
    e->addr = *addr;
    e->addrs[0] = (char *)&e->addr;
    e->addrs[1] = NULL;
    e->hp.h_name = e->names[0];
    // Needs at least two fields. With exactly two, names[1] is the NULL and the alias list is
    // empty.
    e->hp.h_aliases = &e->names[1];
    e->hp.h_addrtype = AF_INET;
    e->hp.h_length = (int)sizeof(struct in_addr);
    e->hp.h_addr_list = e->addrs;
    return &e->hp;
}

// The next line with an IPv4 address and a name, read into buf (of
// HOSTS_LINE_SIZE bytes) and split into at most HOSTS_NAMES_MAX fields;
// the number of fields, or 0 at the end of the file.
static int nextHostLine(FILE *fp, char *buf, char **fields, struct in_addr *addr)
{
    while (readHostsLine(fp, buf, HOSTS_LINE_SIZE) != NULL) {
        bool more = false;
        int n = splitFields(buf, fields, HOSTS_NAMES_MAX, &more);
        // Lines with no IPv4 address in front, such as one for ::1, are passed over without ending
        // the search.
        if (n >= 2 && lineAddr(fields[0], addr))
            return n;
    }
    return 0;
}

static FILE *openHostsFile(const char *fname)
{
    char path[PATH_MAX];
    if (hostsFilePath(path, sizeof(path)) < 0)
        return NULL;
    FILE *fp = fopen(path, "r");
    if (fp == NULL && traceOn())
        zo_syslog(LOG_DEBUG, "%s: failed to open %s", fname, path);
    return fp;
}

// Asks the hash cache, then reads the file line by line. The result is shared: either the cache's
// entry or static storage that the next call overwrites, which is why packHostEnt copies it.
struct hostent *my_gethostbyname(const char *name)
{
    static const char fname[] = "my_gethostbyname";
    static struct staticLineEntry result;
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Entering...for %s", fname, name != NULL ? name : "NULL");
    if (name == NULL || initenv_(NULL, NULL) < 0)
        return NULL;
    mkHashCache();
    struct hostent *cached = getHashCacheEnt(name);
    if (cached != NULL)
        return cached;
    FILE *fp = openHostsFile(fname);
    if (fp == NULL)
        return NULL;
    char buf[HOSTS_LINE_SIZE];
    char *fields[HOSTS_NAMES_MAX + 1];
    int bestRank = -1, n;
    struct in_addr addr;
    // Rank 0 cannot be beaten, so reading stops there; without a filter that is the first matching
    // line. With a filter, matching lines of rank 2 and then 1 end with the second one's address.
    while (bestRank != 0 && (n = nextHostLine(fp, buf, fields, &addr)) > 0) {
        bool match = false;
        for (int f = 1; f < n && !match; f++)
            match = equalHost_(fields[f], name) || nodeInAlphaNumericRange(name, fields[f]);
        if (!match)
            continue;
        int rank = matchAddrWithZorHostNetFilter(fields[0]);
        if (rank < 0 || (bestRank >= 0 && rank >= bestRank))
            continue;
        bestRank = rank;
        // Saved at once, because reading the next line overwrites buf, to which the fields point.
        fillLineEntry(&result, buf, fields, n, &addr);
    }
    fclose(fp);
    if (bestRank < 0) {
        if (traceOn())
            zo_syslog(LOG_DEBUG, "%s: host <%s> not in hostfile", fname, name);
        return NULL;
    }
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[INET_ADDRSTRLEN];
        zo_syslog(LOG_DEBUG, "%s: set IP address %s for host %s to match ZOR_HOST_NET_FILTER", fname,
                  dotted(&result.addr, text, sizeof(text)), name);
    }
    return &result.hp;
}

// Reads the file directly and takes the first line with the address; neither the hash cache nor
// the net filter has a part in it. The filter comes in with the forward lookup in
// loadHostEntByAddr.
static struct hostent *my_gethostbyaddr(const struct in_addr *addr)
{
    static const char fname[] = "my_gethostbyaddr";
    static struct staticLineEntry result;
    if (initenv_(NULL, NULL) < 0)
        return NULL;
    FILE *fp = openHostsFile(fname);
    if (fp == NULL)
        return NULL;
    char buf[HOSTS_LINE_SIZE];
    char *fields[HOSTS_NAMES_MAX + 1];
    struct hostent *found = NULL;
    int n;
    struct in_addr lineAt;
    while (found == NULL && (n = nextHostLine(fp, buf, fields, &lineAt)) > 0)
        if (lineAt.s_addr == addr->s_addr)
            found = fillLineEntry(&result, buf, fields, n, addr);
    fclose(fp);
    return found;
}

// ---- the resolver child ---------------------------------------------------------

static struct resolverChildState child = {-1, 0, -1, -1};

int hostResolverChild_(void)
{
    return child.pid;
}

static void stopChild(void)
{
    resolverChildStop_(&child);
}

// A write to a child that has just died fails instead of raising SIGPIPE.
static int writeToChild(const char *buf, int n)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    // Blocked for the length of the write, so that a SIGPIPE it causes stays pending and the write
    // simply returns an error.
    sigprocmask(SIG_BLOCK, &pipeSet, &old);
    int cc = b_write_fix(child.toChild, buf, n);
    int saved = errno;
    sigset_t pending;
    // The pending signal is taken away before unblocking, or it would be delivered then. If the
    // caller had SIGPIPE blocked already, it is left alone, as it may be the caller's own.
    if (!sigismember(&old, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
        struct timespec zero = {0, 0};
        sigtimedwait(&pipeSet, NULL, &zero);
    }
    sigprocmask(SIG_SETMASK, &old, NULL);
    // Callers log the write's errno, which the signal calls could have changed.
    errno = saved;
    return cc;
}

static void childExit(int in, int out)
{
    close(in);
    close(out);
    // _exit skips the exit handlers and stdio flushing inherited from the parent, whose buffered
    // output could otherwise be written twice.
    _exit(-1);
}

// Serves one request after another until the pipe ends or fails. A request is a 4-byte length in
// network order, then NAME or ADDR followed by the text; the reply is one character, 1 for
// resolved and 0 for not.
static void resolverChild(int in, int out)
{
    static const char fname[] = "resolveHostByDNS";
    for (int s = 1; s < 32; s++)
        if (s != SIGKILL && s != SIGSTOP)
            Signal_(s, SIG_DFL);
    // The parent's blocked signals must not keep SIGTERM from stopping us.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    for (;;) {
        uint32_t netLen = 0;
        char text[CHILD_BUFFER_SIZE];
        // Zeroed for each request, so that the text ends in a NUL although none is sent.
        memset(text, 0, sizeof(text));
        int cc = b_read_fix(in, (char *)&netLen, (int)sizeof(netLen));
        uint32_t len = ntohl(netLen);
        // A length of 0 or of 1024 and more is treated as a broken stream, since the start of the
        // next request could not be found.
        if (cc == (int)sizeof(netLen))
            cc = len > 0 && len < sizeof(text) ? b_read_fix(in, text, (int)len) : -1;
        if (cc <= 0 || (uint32_t)cc != len) {
            zo_syslog(LOG_ERR, "%s: b_read_fix failed, cc=%d: %m", fname, cc);
            childExit(in, out);
        }
        if (traceOn())
            zo_syslog(LOG_DEBUG, "%s: got host <%s>", fname, text);
        const char *arg = text + (len >= 4 ? 4 : len);
        char reply = '0';
        if (strstr(text, "NAME") != NULL) {
            if (gethostbyname(arg) != NULL)
                reply = '1';
            else
                zo_syslog(LOG_ERR, "%s: gethostbyname(%s) failed", fname, arg);
        } else {
            struct in_addr a = inet_makeaddr(inet_network(arg), 0);
            if (gethostbyaddr(&a, sizeof(a), AF_INET) != NULL)
                reply = '1';
            else
                zo_syslog(LOG_ERR, "%s: gethostbyaddr(%s) failed", fname, arg);
        }
        cc = b_write_fix(out, &reply, 1);
        if (cc != 1) {
            zo_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, cc=%d: %m", fname, text, cc);
            childExit(in, out);
        }
    }
}

// Asks the child to resolve the text within timeoutMs: 0 resolved, 1 failed
// in time, 2 no answer in time (the child is stopped), 3 the child cannot
// be used.
static int resolveHostByDNS(const char *text, int byName, int timeoutMs)
{
    static const char fname[] = "resolveHostByDNS";
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Entering ...", fname);
    // The child's buffer holds no more; a longer name is no host anyway.
    if (text == NULL || strlen(text) > CHILD_TEXT_MAX)
        return 3;
    // No reply is outstanding at this point. Something to read is therefore the end of file of a
    // dead child or a stray byte, which would be taken for the next answer, so the child is
    // replaced.
    if (child.connected) {
        struct timeval zero = {0, 0};
        int r = rd_select_(child.fromChild, &zero);
        if (r > 0) {
            zo_syslog(LOG_ERR, "%s: got exception", "rd_select_");
            stopChild();
        } else if (r < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "rd_select_", "rd_select_");
            stopChild();
        }
    }
    if (!child.connected) {
        const char *failed = NULL;
        if (resolverChildStart_(&child, resolverChild, &failed) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, failed);
            return 3;
        }
        zo_syslog(LOG_INFO, "%s: new name resolution server <%d> created", fname, child.pid);
    }
    char request[CHILD_BUFFER_SIZE];
    // The text was held to 1019 bytes above, so nothing is cut and n is the true length of the
    // request.
    int n = snprintf(request, sizeof(request), "%s%s", byName ? "NAME" : "ADDR", text);
    uint32_t netLen = htonl((uint32_t)n);
    int cc = writeToChild((const char *)&netLen, (int)sizeof(netLen));
    if (cc != (int)sizeof(netLen)) {
        zo_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, cc=%d: %m", fname, text, cc);
        // After a failed or short write the child may be waiting in the middle of a request, so
        // the connection cannot be used again.
        stopChild();
        return 3;
    }
    cc = writeToChild(request, n);
    if (cc != n) {
        zo_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, cc=%d, %m", fname, request, cc);
        stopChild();
        return 3;
    }
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: b_write_fix <%s> ok", fname, request);
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
    struct timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int r = rd_select_(child.fromChild, &limit);
    if (r == 0) {
        zo_syslog(LOG_ERR, "%s: failed to resolve host <%s>: communication timeout", fname, text);
        // A late answer would be read as the reply to the next request, so the slow child has to
        // go. The next call starts a new one.
        stopChild();
        return 2;
    }
    if (r < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "rd_select");
        stopChild();
        return 3;
    }
    char reply;
    cc = b_read_fix(child.fromChild, &reply, 1);
    if (cc != 1) {
        zo_syslog(LOG_ERR, "%s: b_read_fix failed, cc=%d: %m", fname, cc);
        stopChild();
        return 3;
    }
    if (reply == '0') {
        zo_syslog(LOG_INFO, "%s: host <%s> resolution failed, in time", fname, text);
        return 1;
    }
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: host <%s> successfully resolved in time", fname, text);
    return 0;
}

// One system lookup, timed for the profiler and the timing log when either
// asks for it.
template <class Lookup>
static struct hostent *timedLookup(int *site, const char *label, Lookup lookup)
{
    // Without a clock rate, ticks cannot be turned into times, so neither kind of measuring is
    // done.
    bool profiled = clockticks > 0 && funcProfile_trackTime(0);
    bool logged = clockticks > 0 && timinglevel > 0;
    if (!profiled && !logged)
        return lookup();
    struct tms cpu0, cpu1;
    clock_t real0 = times(&cpu0);
    if (profiled)
        funcProfile_enterFunc(site);
    struct hostent *hp = lookup();
    // times returns elapsed ticks and fills in this process's CPU ticks. A large real time with
    // little CPU time thus means waiting for the name service.
    clock_t real = times(&cpu1) - real0;
    clock_t user = cpu1.tms_utime - cpu0.tms_utime;
    clock_t sys = cpu1.tms_stime - cpu0.tms_stime;
    if (profiled)
        funcProfile_leaveFunc(site, label, ticksToUs_(real), ticksToUs_(user), ticksToUs_(sys));
    if (timinglevel >= 1)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 0, label, ticksToMs_(real),
                  ticksToMs_(user), ticksToMs_(sys));
    return hp;
}

// Whether the system lookup may be called: the child, when a time-out is
// set, has answered in time or cannot be used; without a time-out the
// child goes.
static bool systemLookupAllowed(const char *text, int byName)
{
    // A child left over from a time when a limit was set is stopped here, as nothing would use it
    // any more.
    if (libHostLookupTimeout < 0) {
        if (child.pid > 0 || child.connected)
            stopChild();
        return true;
    }
    // The child's reply says just that the lookup ended, not what it found; the caller then does
    // the lookup itself. Results 1 and 2 refuse it, since it would fail or block, while 3 lets it
    // run without the time limit.
    int r = resolveHostByDNS(text, byName, libHostLookupTimeout);
    return r == 0 || r == 3;
}

static struct hostent *nb_gethostbyname(const char *name)
{
    // The profiler's record for this call site, kept across calls; the reverse lookup has its own.
    static int site = 0;
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Entering ... for %s", "nb_gethostbyname", name);
    if (!systemLookupAllowed(name, 1))
        return NULL;
    return timedLookup(&site, "gethostbyname", [name] { return gethostbyname(name); });
}

static struct hostent *nb_gethostbyaddr(const struct in_addr *addr)
{
    static int site = 0;
    char text[INET_ADDRSTRLEN];
    dotted(addr, text, sizeof(text));
    if (traceOn())
        zo_syslog(LOG_DEBUG, "%s: Entering ... for %s", "nb_gethostbyaddr", text);
    if (!systemLookupAllowed(text, 0))
        return NULL;
    return timedLookup(&site, "gethostbyaddr",
                       [addr] { return gethostbyaddr(addr, sizeof(*addr), AF_INET); });
}

// Returns the resolver's own storage without a filter, or a static copy with the one best address
// when a filter is set. Both are overwritten by later calls, so the caller copies what it keeps.
struct hostent *filteredGetHostByName(const char *name)
{
    static const char fname[] = "filteredGetHostByName";
    static struct {
        char name[FILTER_NAME_SIZE];
        char aliasText[FILTER_ALIASES_MAX][FILTER_NAME_SIZE];
        char *aliases[FILTER_ALIASES_MAX + 1];
        struct in_addr addr;
        char *addrs[2];
        struct hostent hp;
    } result;
    if (logclass & (LC_EXEC | LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s: Entering ... ", fname);
    if (name == NULL)
        return NULL;
    struct hostent *hp = nb_gethostbyname(name);
    if (hp == NULL)
        return NULL;
    if (zorHostNetFilter.nFilters <= 0) {
        vyd_reorderaddrlistbymask2(hp, voqPreferredIPMaskList);
        return hp;
    }
    int best = -1, bestRank = -1;
    // Takes the address with the lowest rank, the earliest among equals, and stops at rank 0.
    // Ranks -1, 2, 1 pick the third address.
    for (int i = 0; hp->h_addr_list[i] != NULL && bestRank != 0; i++) {
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, hp->h_addr_list[i], text, sizeof(text)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "inet_ntoa");
            return NULL;
        }
        int rank = matchAddrWithZorHostNetFilter(text);
        if (rank >= 0 && (bestRank < 0 || rank < bestRank)) {
            best = i;
            bestRank = rank;
        }
    }
    // A host that resolves but has no address inside the filter counts as not found.
    if (best < 0) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: host %s does not contain an IP to match ZOR_HOST_NET_FILTER", fname, name);
        return NULL;
    }
    mystrncpy(result.name, hp->h_name, sizeof(result.name));
    int k = 0;
    // At most 35 aliases are kept, which leaves the last pointer for the NULL.
    for (; k < FILTER_ALIASES_MAX && hp->h_aliases != NULL && hp->h_aliases[k] != NULL; k++) {
        mystrncpy(result.aliasText[k], hp->h_aliases[k], sizeof(result.aliasText[k]));
        result.aliases[k] = result.aliasText[k];
    }
    result.aliases[k] = NULL;
    memcpy(&result.addr, hp->h_addr_list[best], sizeof(result.addr));
    result.addrs[0] = (char *)&result.addr;
    result.addrs[1] = NULL;
    result.hp.h_name = result.name;
    result.hp.h_aliases = result.aliases;
    result.hp.h_addrtype = AF_INET;
    result.hp.h_length = (int)sizeof(struct in_addr);
    result.hp.h_addr_list = result.addrs;
    if (logclass & LC_COMM) {
        char text[INET_ADDRSTRLEN];
        zo_syslog(LOG_DEBUG, "%s: set IP address %s for host %s to match ZOR_HOST_NET_FILTER", fname,
                  dotted(&result.addr, text, sizeof(text)), name);
    }
    return &result.hp;
}

// ---- the loaders ----------------------------------------------------------------

static bool mayAskResolver(int options)
{
    // The presence of the variable is enough, whatever its value.
    return !(options & HOSTNS_FILE_ONLY) && getenv("DISABLE_HNAME_SERVER") == NULL;
}

// The hosts file, then (when the options and the environment allow it) the
// system resolver through the filter; traceFmt names that second step.
static struct hostent *forwardLookup(const char *fname, const char *name, int options, const char *traceFmt)
{
    // The hosts file wins: a host listed there is not looked up at the resolver, even if the two
    // disagree.
    struct hostent *hp = my_gethostbyname(name);
    if (hp == NULL && mayAskResolver(options)) {
        if (traceOn())
            zo_syslog(LOG_DEBUG1, traceFmt, fname, name);
        hp = filteredGetHostByName(name);
    }
    return hp;
}

static int loadHostEntByName(const char *name, int options, hostNSCacheEnt *e)
{
    static const char fname[] = "loadHostEntByName";
    if (traceOn())
        zo_syslog(LOG_DEBUG3, "%s: Enter this routine, load hostent for host <%s>", fname, name);
    struct hostent *hp = forwardLookup(fname, name, options, "%s: Calling getHostByNamer_(%s) ...");
    if (hp == NULL) {
        // coreLookup relies on this value, since dhcpClientEntry acts on it alone. The slot has
        // not been touched yet, so an old entry survives.
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    return packHostEnt(hp, e);
}

static int loadHostEntByAddr(const struct in_addr *addr, int options, hostNSCacheEnt *e)
{
    static const char fname[] = "loadHostEntByAddr";
    char text[INET_ADDRSTRLEN];
    dotted(addr, text, sizeof(text));
    if (traceOn())
        zo_syslog(LOG_DEBUG3, "%s: Enter this routine, load hostent for host <%s>", fname, text);
    // First step of two: the address gives a name, and the forward lookup of that name below gives
    // the entry that is stored.
    struct hostent *r = my_gethostbyaddr(addr);
    if (r == NULL && mayAskResolver(options)) {
        if (traceOn())
            zo_syslog(LOG_DEBUG1, "%s: Calling gethostbyaddr(%s) ...", fname, text);
        r = nb_gethostbyaddr(addr);
        if (r != NULL)
            vyd_reorderaddrlistbymask2(r, voqPreferredIPMaskList);
    }
    if (r == NULL) {
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    hostNSCacheEnt t;
    memset(&t, 0, sizeof(t));
    // Copied before the forward lookup, which may reuse the static storage r points to. It also
    // yields the normalised name to ask for.
    if (packHostEnt(r, &t) < 0)
        return -1;
    char official[REVERSE_NAME_MAX + 1];
    mystrncpy(official, t.hp.h_name, sizeof(official));
    struct hostent *f = forwardLookup(fname, official, options, "%s: Calling filteredGetHostByname(%s) ...");
    // An address whose name does not resolve forward is refused, and so is one whose name has no
    // address inside the net filter.
    if (f == NULL) {
        freeHp(&t.hp);
        zoerrno = ZOE_BAD_HOSTNAME;
        return -1;
    }
    // Both lookups have succeeded, so the old contents can go. Placing t in the slot also lets
    // packHostEnt find the name it just stored and keep the attributes instead of asking the hook
    // again.
    freeHp(&e->hp);
    *e = t;
    bool known = false;
    for (int i = 0; f->h_addr_list[i] != NULL && !known; i++)
        known = memcmp(f->h_addr_list[i], addr, (size_t)f->h_length) == 0;
    // The usual case: the forward answer contains the asked address and is stored as it is.
    if (known)
        return packHostEnt(f, e);
    // The asked address goes behind the forward answer's own.
    struct hostent copy;
    if (cpHostent(&copy, f) == 0) {
        int n = addrCount(&copy);
        char *extra = (char *)malloc(sizeof(*addr));
        // If this fails, copy still owns its old list, so freeHp below can release it as usual.
        char **grown = extra != NULL ? (char **)realloc(copy.h_addr_list, sizeof(char *) * ((size_t)n + 2)) : NULL;
        if (grown != NULL) {
            memcpy(extra, addr, sizeof(*addr));
            grown[n] = extra;
            grown[n + 1] = NULL;
            copy.h_addr_list = grown;
            // packHostEnt makes its own deep copy, so the extended one is freed whatever the
            // outcome.
            int rc = packHostEnt(&copy, e);
            freeHp(&copy);
            return rc;
        }
        free(extra);
        freeHp(&copy);
    }
    // Reached when memory ran out while extending the list: the forward answer is stored without
    // the asked address.
    return packHostEnt(f, e);
}
