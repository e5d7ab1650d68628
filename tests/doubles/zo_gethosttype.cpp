// Test double of the host-type query: the master's name from the master
// double gets the master's type, NULL the local one; one static buffer.
#include <string.h>
#include "doubles.h"

const char *double_masterType = "LINUX64";
const char *double_localType = "LINUX64";
int double_hostTypeCalls = 0;

char *zo_gethosttype(const char *hostName)
{
    static char type[40];
    double_hostTypeCalls++;
    const char *t = hostName == NULL ? double_localType : double_masterType;
    if (t == NULL) {
        zoerrno = ZOE_BAD_HOST;
        return NULL;
    }
    snprintf(type, sizeof(type), "%s", t);
    return type;
}
