// Host naming inside the libraries: name comparison and host range
// patterns, and the host-name cache's entry points (start-up, resolution).
#ifndef LIB_HOST_H
#define LIB_HOST_H

#include <netdb.h>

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
void ns_freeaddrinfo(struct addrinfo *chain);

#endif
