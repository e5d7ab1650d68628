// Test double of the host-name cache's lookup: the system resolver itself,
// asked for the canonical name.
#include "lib.host.h"

#include <string.h>

struct addrinfo *ns_getAddrinfoByName_(const char *name)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo *chain = NULL;
    if (name == NULL || getaddrinfo(name, NULL, &hints, &chain) != 0)
        return NULL;
    return chain;
}
