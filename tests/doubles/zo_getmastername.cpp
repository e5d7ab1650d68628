// Test double of the master-name query of the load-information client.
#include "doubles.h"

const char *double_masterName = "master1";
int double_masterNameCalls = 0;
int double_masterNameFailFirst = 0;

char *zo_getmastername(void)
{
    static char name[256];
    double_masterNameCalls++;
    if (double_masterName == NULL || double_masterNameCalls <= double_masterNameFailFirst) {
        zoerrno = ZOE_VORN_DOWN;
        return NULL;
    }
    snprintf(name, sizeof(name), "%s", double_masterName);
    return name;
}
