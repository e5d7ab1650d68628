// Socket addresses: the resolver wrapper of the libraries; the address
// operations themselves are public (zo.h).
#ifndef LIB_SOCKADDR_H
#define LIB_SOCKADDR_H

#include <netdb.h>

#include "zo.h"

// Resolves node (NULL allowed) for the family, or IPv4 alone while IPv6
// support is off; a port of 0 or more is passed as the decimal service.
int my_getaddrinfo_(const char *node, int port, int flags, int family, int socktype,
                    struct addrinfo **result);
// A ready-made list for node and port; there is none to give.
struct addrinfo *my_any_addrinfo(const char *node, int port, int family, int socktype, int flags);

#endif
