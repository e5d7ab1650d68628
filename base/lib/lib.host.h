// Host naming as the configuration environment uses it: name comparison,
// and the host-name cache's entry points (start-up, resolution, IPv6).
#ifndef LIB_HOST_H
#define LIB_HOST_H

#include <netdb.h>

int equalHost_(const char *name1, const char *name2);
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
void ns_freeaddrinfo(struct addrinfo *chain);
void controlSupport4IPv6(int on);

// Counted list of address/bits masks parsed from a blank-separated text.
struct ipMaskList;
int vyd_init_ip_mask_list(const char *text, struct ipMaskList **list);

#endif
