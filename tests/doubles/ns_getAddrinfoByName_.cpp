// Test double of the host-name cache's lookup: the system resolver itself,
// asked for the canonical name. One name can be given a stale cached
// address, which only ns_refreshEntryByName_ replaces.
#include "doubles.h"
#include "lib.host.h"

#include <string.h>

const char *double_staleHostName = NULL;
const char *double_staleAddress = NULL;

struct addrinfo *double_resolve_(const char *name)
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

struct addrinfo *ns_getAddrinfoByName_(const char *name)
{
    if (name != NULL && double_staleHostName != NULL && double_staleAddress != NULL &&
        strcmp(name, double_staleHostName) == 0)
        return double_resolve_(double_staleAddress);
    return double_resolve_(name);
}
