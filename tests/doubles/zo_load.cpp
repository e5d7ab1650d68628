// Test double of the host load query of the load-information client.
#include "doubles.h"

struct hostLoad *double_hostLoads = NULL;
int double_numHostLoads = 0;
int double_loadOptions = -1;

struct hostLoad *zo_load(const char *, int *numHosts, int options, const char *)
{
    double_loadOptions = options;
    if (double_hostLoads == NULL) {
        zoerrno = ZOE_VORN_DOWN;
        return NULL;
    }
    *numHosts = double_numHostLoads;
    return double_hostLoads;
}
