// Test double of the address-family choice: IPv4 only.
#include <sys/socket.h>
#include "lib.priv.h"

int getMyAddressFamily(void)
{
    return AF_INET;
}
