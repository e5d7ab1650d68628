// Test double: the strip-domain list of the double's block, as a copy.
#include "conf_doubles.h"
#include "lib.host.h"

#include <string.h>

char *ns_getDupOfStripDomain_(void)
{
    const char *list = double_nsInitBlock[5].text;
    return list != NULL ? strdup(list) : NULL;
}
