// Process priority: the nice value read and set through nice(), requests
// clamped to the range -20 to 20.
#include "zo.h"

#include <cerrno>
#include <unistd.h>

int zo_getpriority(int *prio)
{
    errno = 0;
    int v = nice(0);
    if (v == -1 && errno != 0)
        return 0;
    if (prio != NULL)
        *prio = v;
    return 1;
}

int zo_setpriority(int prio)
{
    if (prio > 20)
        prio = 20;
    if (prio < -20)
        prio = -20;
    int cur;
    if (!zo_getpriority(&cur))
        return 0;
    errno = 0;
    if (nice(prio - cur) == -1 && errno != 0)
        return 0;
    return 1;
}
