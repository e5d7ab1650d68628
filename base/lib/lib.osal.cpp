// OS abstraction: the one-time set-up of the base library (clock ticks,
// stack limit, channel table) and thin path, home, process and critical-
// section calls; the libraries run in one thread, so these do not lock.
#include "zo.h"
#include "lib.osal.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

long clockticks = -1;

long getTicksPerSec(void)
{
    static long ticks = -1;
    if (ticks == -1)
        ticks = sysconf(_SC_CLK_TCK);
    return ticks;
}

int osInit_(void)
{
    static int first = 1;
    if (!first)
        return 0;
    clockticks = getTicksPerSec();
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        (void)setrlimit(RLIMIT_STACK, &rl);
    }
    // Left to retry on the next call when the table cannot be made.
    if (chanInit_() < 0) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    first = 0;
    return 0;
}

char *osPathName_(char *path)
{
    return path;
}

char *osHomeEnvVar_(void)
{
    return getenv("HOME");
}

void osConvertPath_(char *path)
{
    if (path == NULL)
        return;
    for (size_t i = 0; i < ZO_PATH_BUF && path[i]; i++)
        if (path[i] == '\\')
            path[i] = '/';
}

void *critSectInit_(void *lock)
{
    return lock;
}

void *critSectEnter_(void *lock)
{
    return lock;
}

void *critSectLeave_(void *lock)
{
    return lock;
}

int osProcAlive_(pid_t pid)
{
    return kill(pid, 0) == 0 ? 0 : -1;
}

int osIsVista(void)
{
    return 0;
}
