// Test doubles of the host naming's socket-address operations that the
// messaging layer uses: size, wildcard address, port and numeric text.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include "lib.sock.h"

// Handles IPv4 and IPv6 socket addresses by looking at sa_family, which must be set before any
// call; other families are refused with -1 or NULL. Ports pass through the setter and getter in
// network byte order, and only the text form converts them.
int sockaddr_size(const struct sockaddr *a)
{
    if (a == NULL)
        return -1;
    if (a->sa_family == AF_INET)
        return (int)sizeof(struct sockaddr_in);
    if (a->sa_family == AF_INET6)
        return (int)sizeof(struct sockaddr_in6);
    return -1;
}

// Kind 1 writes the loopback address and kind 2 the wildcard; family and port stay as they were.
int sockaddr_setaddrspecial(struct sockaddr *a, int kind)
{
    if (a == NULL || (kind != 1 && kind != 2))
        return -1;
    if (a->sa_family == AF_INET) {
        ((struct sockaddr_in *)a)->sin_addr.s_addr = htonl(kind == 1 ? INADDR_LOOPBACK : INADDR_ANY);
        return 0;
    }
    if (a->sa_family == AF_INET6) {
        ((struct sockaddr_in6 *)a)->sin6_addr = kind == 1 ? in6addr_loopback : in6addr_any;
        return 0;
    }
    return -1;
}

// The port is stored unswapped, so callers pass htons(80), not 80.
int sockaddr_setport(struct sockaddr *a, int port)
{
    if (a == NULL || port < 0)
        return -1;
    if (a->sa_family == AF_INET)
        ((struct sockaddr_in *)a)->sin_port = (in_port_t)port;
    else if (a->sa_family == AF_INET6)
        ((struct sockaddr_in6 *)a)->sin6_port = (in_port_t)port;
    else
        return -1;
    return 0;
}

int sockaddr_getport(const struct sockaddr *a)
{
    if (a == NULL)
        return -1;
    if (a->sa_family == AF_INET)
        return ((const struct sockaddr_in *)a)->sin_port;
    if (a->sa_family == AF_INET6)
        return ((const struct sockaddr_in6 *)a)->sin6_port;
    return -1;
}

char *sockaddr_ntop_address(const struct sockaddr *a, char *buf, int size, int withPort)
{
    if (a == NULL || buf == NULL || size <= 0)
        return NULL;
    const void *bytes;
    if (a->sa_family == AF_INET)
        bytes = &((const struct sockaddr_in *)a)->sin_addr;
    else if (a->sa_family == AF_INET6)
        bytes = &((const struct sockaddr_in6 *)a)->sin6_addr;
    else
        return NULL;
    if (inet_ntop(a->sa_family, bytes, buf, (socklen_t)size) == NULL)
        return NULL;
    int port = sockaddr_getport(a);
    // This skips port 0 as well as the getter's -1.
    if (withPort == 1 && port > 0) {
        // The longest suffix, ":65535", takes seven bytes with its terminator.
        char suffix[8];
        snprintf(suffix, sizeof(suffix), ":%u", ntohs((uint16_t)port));
        if (strlen(buf) + strlen(suffix) < (size_t)size)
            strcat(buf, suffix);
    }
    return buf;
}
