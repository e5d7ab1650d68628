// Test double of the user-domain strip: every domain counts as configured.
#include <string.h>
#include "zo.h"

char *stripDomainFromUsrName(const char *name)
{
    const char *bs = strchr(name, '\\');
    return (char *)(bs != NULL ? bs + 1 : name);
}
