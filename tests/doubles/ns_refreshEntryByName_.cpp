// Test double of the host-name cache's refresh: resolves the name afresh.
#include "doubles.h"
#include "lib.host.h"

int double_refreshCalls = 0;

struct addrinfo *ns_refreshEntryByName_(const char *name)
{
    double_refreshCalls++;
    return double_resolve_(name);
}
