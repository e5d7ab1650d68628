// Test double of the host-name cache's official-name lookup: the canonical
// name that the ns_getAddrinfoByName_ double answers.
#include "lib.host.h"

#include <stdio.h>

char *ns_getHostNameByName_(const char *name, char *buf, int size)
{
    if (name == NULL || name[0] == '\0' || buf == NULL || size <= 0)
        return NULL;
    struct addrinfo *chain = ns_getAddrinfoByName_(name);
    char *result = NULL;
    if (chain != NULL && chain->ai_canonname != NULL) {
        snprintf(buf, (size_t)size, "%s", chain->ai_canonname);
        result = buf;
    }
    ns_freeaddrinfo(chain);
    return result;
}
