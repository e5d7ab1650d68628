// Test double of the host naming's IPv6 probe: usable when IPv6 support is
// switched on and an IPv6 socket can be made.
#include <sys/socket.h>
#include <unistd.h>
#include "zo.h"
#include "lib.sock.h"

int ipv6enabled(void)
{
    if (!isEnableSupport4IPv6())
        return 0;
    int s = socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    close(s);
    return 1;
}
