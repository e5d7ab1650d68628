// Test double of the host naming's resolver wrapper: the system resolver
// with the hint flags, family (IPv4 while IPv6 support is off) and type.
#include <stdio.h>
#include <string.h>
#include "zo.h"
#include "lib.sock.h"

int my_getaddrinfo_(const char *node, int port, int flags, int family, int socktype, struct addrinfo **res)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_flags = flags;
    hints.ai_family = isEnableSupport4IPv6() ? family : AF_INET;
    hints.ai_socktype = socktype;
    if (port < 0)
        return getaddrinfo(node, NULL, &hints, res);
    char service[16];
    snprintf(service, sizeof(service), "%d", port);
    return getaddrinfo(node, service, &hints, res);
}
