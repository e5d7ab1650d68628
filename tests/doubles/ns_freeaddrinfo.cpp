// Test double: releases a chain made by the ns_getAddrinfoByName_ double.
#include "lib.host.h"

#include <stddef.h>

void ns_freeaddrinfo(struct addrinfo *chain)
{
    if (chain != NULL)
        freeaddrinfo(chain);
}
