// Test double of the host naming's local host name: VIRTUAL_HOSTNAME when
// set (empty: no name), else the system's host name.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

char *zo_getmyhostname2(void)
{
    static char name[1025];
    const char *virt = getenv("VIRTUAL_HOSTNAME");
    if (virt) {
        if (!*virt)
            return NULL;
        strncpy(name, virt, sizeof(name) - 1);
        return name;
    }
    if (gethostname(name, sizeof(name) - 1) < 0)
        return NULL;
    return name;
}
