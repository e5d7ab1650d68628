// Test double of the local host's official name.
#include "doubles.h"

const char *double_myHostName = "hostA.example.com";

char *zo_getmyhostname2(void)
{
    static char name[1025];
    if (double_myHostName == NULL)
        return NULL;
    snprintf(name, sizeof(name), "%s", double_myHostName);
    return name;
}
