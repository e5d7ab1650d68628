// Test double of the host-name cache's official name: the canonical name
// the system resolver gives.
#include <stdio.h>
#include "lib.conn.h"
#include "lib.host.h"

char *ns_getHostNameByName_(const char *name, char *buf, int size)
{
    if (name == NULL || name[0] == '\0' || buf == NULL || size <= 0)
        return NULL;
    struct addrinfo *chain = ns_getAddrinfoByName_(name);
    if (chain == NULL)
        return NULL;
    char *result = NULL;
    if (chain->ai_canonname != NULL) {
        snprintf(buf, (size_t)size, "%s", chain->ai_canonname);
        result = buf;
    }
    ns_freeaddrinfo(chain);
    return result;
}
