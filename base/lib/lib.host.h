// Host naming inside the libraries: name comparison and host range
// patterns, and the host-name cache's entry points (start-up, resolution).
#ifndef LIB_HOST_H
#define LIB_HOST_H

#include <netdb.h>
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
// The text table of one cache entry and of all of them, grown as needed.
int getOneHostCacheStr_(void *hostList, const char *key, char **text, int *capacity, int *length);
int getAllHostCacheStr_(char **text, int *capacity, int *length);

#endif
