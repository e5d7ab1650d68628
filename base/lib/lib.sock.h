// Sockets of the messaging layer: creation off the standard descriptors,
// privileged and ranged ports, listening sockets, blocking modes, a
// time-limited connect by host name and reading one framed message.
#ifndef LIB_SOCK_H
#define LIB_SOCK_H

#include <netdb.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "zo.h"

// Room for a socket address of either family.
#define ZO_SOCKADDR_BUF 128

// Lowest and highest privileged source ports that are searched.
#define PRIV_PORT_LOW  512
#define PRIV_PORT_HIGH 1023
#define PRIV_PORT_TRIES 512

// Option bit of CreateSock2 that asks for a privileged port even when an
// authentication method is configured.
#define CREATESOCK_PRIV_FORCED 0x2

#define SVRSOCK_DEFAULT_BACKLOG 1024

typedef struct svrsock {
    int sock;
    int port;              // host order
    struct sockaddr *addr; // ZO_SOCKADDR_BUF bytes, owned
    int backlog;
    void *userData;
} svrsock;

int bindPrivPort(int s, struct sockaddr *addr, socklen_t len);
int CreateSock_(int family, int type);
int CreateSock2(int family, int type, int options);
int CreateSockTrivak_(int family, int type);
int CreateSockTrivak2(int family, int type, int options);
int Socket_(int family, int type, int protocol);
int Socket2(int family, int type, int protocol, int options);
int get_nonstd_desc_(int desc);
int nonStdSocket(int domain, int type, int protocol);
int createSock2PortRange(int family, uint16_t low, uint16_t high);
int TcpCreate_(int family, int server, int port);
int io_nonblock_(int s);
int io_block_(int s);
svrsock *svrsockCreate_(uint16_t port, int backlog, const struct sockaddr *addr, void *userData);
int svrsockAccept_(svrsock *ss, int timeout);
char *svrsockToString_(const svrsock *ss);
void svrsockDestroy_(svrsock *ss);
int TcpConnect_(const char *host, uint16_t port, struct timeval *timeout);
char *getMsgBuffer_(int s, int *length);


#endif
