// Test double of the cluster-information query of the load-information
// client: the daemon is never reachable.
#include "doubles.h"

struct zoInfo *zo_info(void)
{
    zoerrno = ZOE_VORN_DOWN;
    return NULL;
}
