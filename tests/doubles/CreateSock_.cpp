// Test double of the socket creation of the messaging layer: a socket of
// the family, bound to a free privileged port of 127.0.0.1 when the process
// is root and ZOR_AUTH is unset, else to any port; close-on-exec. It fails
// once double_createSockLimit sockets were made (when not negative).
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>
#include "doubles.h"
#include "lib.param.h"
#include "lib.priv.h"

int double_createSockLimit = -1;
int double_createSockCalls = 0;

int CreateSock_(int family, int type)
{
    if (family != AF_INET && family != AF_INET6) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (double_createSockLimit >= 0 && double_createSockCalls >= double_createSockLimit) {
        errno = EMFILE;
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    double_createSockCalls++;
    int s = socket(AF_INET, type, 0);
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool privileged = geteuid() == 0 && genParams_[GP_ZOR_AUTH].paramValue == NULL;
    int rc = -1;
    for (int port = privileged ? 1023 : 0; port >= (privileged ? 512 : 0); port--) {
        sin.sin_port = htons((uint16_t)port);
        if ((rc = bind(s, (struct sockaddr *)&sin, sizeof(sin))) == 0)
            break;
    }
    if (rc < 0) {
        close(s);
        return -1;
    }
    fcntl(s, F_SETFD, FD_CLOEXEC);
    return s;
}
