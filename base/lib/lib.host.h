// Host naming inside the libraries: name comparison and host range
// patterns, and the host-name cache's entry points (start-up, resolution).
#ifndef LIB_HOST_H
#define LIB_HOST_H

#include <netdb.h>
#include <netinet/in.h>
#include <stdint.h>
#include <time.h>

#include "zo.h"

// Host names: equality (a short name equals its qualified forms, in any
// case), equality through the resolver, and host range patterns such as
// rack[1-16] or web[a-c,x] with their syntax check, enumeration and
// membership test.
int equalHost_(const char *name1, const char *name2);
int sameHost_(const char *name1, const char *name2);
int checkRangeSyntax(const char *pattern);
char *nextAlphaNumericRange(char *current, const char *pattern);
int nodeInAlphaNumericRange(const char *node, const char *pattern);
int chkRangeField(char *field);
char *my_getNextWordSet(char **position, const char *separators);
int charInSet(char c, const char *set);

char *zo_getmyhostname2(void);

// The parameter block that starts the host-name cache: 17 one-word slots
// holding texts, the log function or numbers (their meaning by position).
#define NS_INIT_SLOTS 17
union nsInitSlot {
    const char *text;
    void (*logFn)(int level, const char *message);
    long num;
};

void ns_initThreadInfo(void);
void ns_init_(union nsInitSlot block[NS_INIT_SLOTS]);
char *ns_getDupOfStripDomain_(void);
struct addrinfo *ns_getAddrinfoByName_(const char *name);
// Resolves the name again, refreshing its cache entry.
struct addrinfo *ns_refreshEntryByName_(const char *name);
char *ns_getHostNameByName_(const char *name, char *buf, int size);

// Cuts the first strip domain of the packed list (a length byte and that
// many characters per domain, then 0) that is shorter than the name and
// ends it, with its dot, then turns the name to lower case.
void normaliseHostName_(char *name, const char *packedDomains);

// Lookups of the host-name cache; flags bit 0 renews the cached answer.
#define NS_FLAG_REFRESH 0x1
struct addrinfo *ns_getAddrinfoByNameEx_(const char *name, int flags);
int ns_isValidHost_(const char *name);
char *ns_getHostNameByNameNoCache_(const char *name, char *buf, int size);
char *ns_getHostNameBySockaddr_(const struct sockaddr *addr, char *buf, int size);
char *ns_getHostNameBySockaddrEx_(const struct sockaddr *addr, char *buf, int size, int flags);
struct addrinfo *ns_getAddrinfoBySockaddr_(const struct sockaddr *addr);
struct addrinfo *ns_getAddrinfoBySockaddrEx_(const struct sockaddr *addr, int flags);
// The name a peer is shown by: the host part of an official name (up to
// its first ":", at most hostMax characters), then ":" and the port unless
// it is the default one. The port is the fourth 16-bit word of the port
// record (host byte order), else the address's (network byte order, as
// defaultPort is).
void portQualifiedName_(const char *official, int hostMax, uint16_t addrPort, const void *portRecord,
                        uint16_t defaultPort, char *buf, size_t size);
struct addrinfo *ns_gethostbyport_(const struct sockaddr *addr, const void *portRecord,
                                   uint16_t defaultPort);
struct addrinfo *ns_refreshEntryByName_(const char *name);
struct addrinfo *ns_refreshEntryBySockaddr_(const struct sockaddr *addr);
void ns_deleteEntryByName_(const char *key);
struct addrinfo *ns_setHostEntry_(const struct addrinfo *chain);
int ns_getLastEAI_(void);
void ns_setGetHostAttribFuncPointer_(int (*hook)(const char *name, int ttl));
void ns_setVirtualCluster_(int flag, const char *hostName);
// The resolver guard: the same arguments and codes as my_getaddrinfo_.
int nb_my_getaddrinfo_(const char *node, int port, int flags, int family, int socktype,
                       struct addrinfo **result);
// The clock behind the cache's lifetimes (NULL: the system clock), and the
// process id of the resolver child (-1 without one), for the daemons' and
// the tests' eyes.
void ns_setClock_(time_t (*clock)(time_t *));
int ns_resolverChild_(void);
// Releases both caches and forgets that the product hosts file and the DNS
// cache file were read, so that the next start reads them again (for the
// tests, whose files change).
void ns_dropHostCache_(void);
// A resolver child as its parent holds it: the process id (-1 without
// one) and the parent's ends of the request and reply pipes. Start runs
// body(request end, reply end) in a new child; 0, or -1 with errno and
// failed naming the call that failed. Close drops the pipes; stop also
// ends the child and reaps it.
struct resolverChildState {
    int pid;
    int connected;
    int toChild;
    int fromChild;
};
int resolverChildStart_(struct resolverChildState *c, void (*body)(int in, int out), const char **failed);
void resolverChildClose_(struct resolverChildState *c);
void resolverChildStop_(struct resolverChildState *c);

// The text table of one cache entry and of all of them, grown as needed.
int getOneHostCacheStr_(void *hostList, const char *key, char **text, int *capacity, int *length);
int getAllHostCacheStr_(char **text, int *capacity, int *length);

// The older host cache: 6000 slots of host entries (the cache's own
// storage: valid until a later lookup replaces the slot).
#define HOST_NS_CACHE_SLOTS 6000
typedef struct hostNSCacheEnt {
    struct hostent hp;     // official name NULL: a free slot
    time_t loadTime;       // when the entry was last filled
    time_t accessTime;     // when it was last returned
    int attrib;            // bits of the attribute hook
} hostNSCacheEnt;

// Lookup options of the older cache.
#define HOSTNS_FILE_ONLY 0x1     // the hosts file only, never the resolver
#define HOSTNS_DHCP_RELOAD 0x2   // in DHCP mode, reload an expired entry
#define HOSTNS_FORCE_RELOAD 0x4  // reload even a fresh entry
#define HOSTNS_NO_LOAD 0x8       // only find or reserve the slot

struct hostent *Gethostbyname_(const char *name);
struct hostent *Gethostbyname_ex_(const char *name, int options);
int isValidHost_(const char *name);
char *getHostOfficialByName_(const char *name);
char *getHostOfficialByAddr_(const struct in_addr *addr);
struct in_addr *getHostFirstAddr_(const char *name);
struct hostent *getHostEntryByName_(const char *name);
struct hostent *getHostEntryByAddr_(const struct in_addr *addr);
struct hostent *Gethostbyaddr_(const void *addr, int len, int type);
struct in_addr *refreshHostAddr_(const char *name);
char *refreshHostName_(const struct in_addr *addr);
hostNSCacheEnt *setHostEntry_(const struct hostent *hp);
// The entry of an address with its official name rewritten to carry the
// port unless it is the default one (network byte order).
struct hostent *Gethostbyport_(const struct sockaddr_in *addr, const void *portRecord, uint16_t defaultPort);
void updateHostCacheAttrib_(void);
// The clock behind the older cache's lifetimes (NULL: the system clock),
// and the process id of its resolver child (-1 without one).
void hostNSCacheSetClock_(time_t (*clock)(time_t *));
int hostResolverChild_(void);
// Releases the hash cache of the hosts file; the next lookup builds it
// again from the file (for the tests, whose files change).
void dropHostsHashCache_(void);

#endif
