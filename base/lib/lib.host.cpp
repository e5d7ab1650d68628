// Host-name comparison: names compare without regard to case, and a short
// name equals its domain-qualified form ("hostA" and "hostA.example.com").
#include "lib.host.h"

#include <ctype.h>
#include <stddef.h>

int equalHost_(const char *name1, const char *name2)
{
    if (name1 == NULL || name2 == NULL)
        return 0;
    while (*name1 != '\0' && *name2 != '\0') {
        if (tolower((unsigned char)*name1) != tolower((unsigned char)*name2))
            return 0;
        name1++;
        name2++;
    }
    // The shorter name ended: the longer must end too, or go on with '.'.
    return (*name1 == '\0' || *name1 == '.') && (*name2 == '\0' || *name2 == '.');
}
