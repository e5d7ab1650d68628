// Test double of the master-name query of the load-information client.
#include "doubles.h"

const char *double_masterName = "master1";

char *zo_getmastername(void)
{
    static char name[256];
    if (double_masterName == NULL) {
        zoerrno = ZOE_VORN_DOWN;
        return NULL;
    }
    snprintf(name, sizeof(name), "%s", double_masterName);
    return name;
}
