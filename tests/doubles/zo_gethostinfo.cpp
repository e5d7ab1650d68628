// Test double of the load-information client's host query: one record
// named double_hostInfoName for any listed host, or NULL when that is NULL.
#include <string.h>
#include "zo.h"

const char *double_hostInfoName = "master1.example.com";
int double_hostInfoCalls;

struct hostInfo *zo_gethostinfo(const char *, int *numhosts, char **, int, int)
{
    static struct hostInfo info;
    double_hostInfoCalls++;
    if (double_hostInfoName == NULL) {
        zoerrno = ZOE_BAD_HOST;
        return NULL;
    }
    memset(&info, 0, sizeof(info));
    snprintf(info.hostName, sizeof(info.hostName), "%s", double_hostInfoName);
    if (numhosts != NULL)
        *numhosts = 1;
    return &info;
}
