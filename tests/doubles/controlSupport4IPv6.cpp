// Test double of the host naming's IPv6 switch: remembers the flag.
#include "conf_doubles.h"
#include "lib.host.h"

int double_ipv6Support = -1;

void controlSupport4IPv6(int on)
{
    double_ipv6Support = on;
}
