// Stands in for the host naming's local host name: the system's host name,
// or TEST_MYHOSTNAME when set (an empty value means no name can be had).
#include <stdlib.h>
#include <unistd.h>
#include "zo.h"

char *zo_getmyhostname2(void)
{
    static char name[1025];
    const char *forced = getenv("TEST_MYHOSTNAME");
    if (forced != NULL) {
        if (*forced == '\0')
            return NULL;
        snprintf(name, sizeof(name), "%s", forced);
        return name;
    }
    if (gethostname(name, sizeof(name) - 1) != 0)
        return NULL;
    name[sizeof(name) - 1] = '\0';
    return name;
}
