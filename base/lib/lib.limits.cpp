// Portable resource limits: each of the soft and hard limits travels as
// two 32-bit halves, with -1 / 0x7fffffff standing for unlimited.
#include <sys/resource.h>
#include <unistd.h>

#include "zo.h"
#include "lib.limits.h"

#define PORTABLE_INF_LOW (-1)
#define PORTABLE_INF_HIGH 0x7fffffff
#define RLIMIT_PORTABLE_OPEN_FILES 6
#define RLIMIT_PORTABLE_OPEN_FILES2 7
#define MIN_OPEN_MAX 1024

static void splitLimit(rlim_t value, int *low, int *high)
{
    if (value == RLIM_INFINITY) {
        *low = PORTABLE_INF_LOW;
        *high = PORTABLE_INF_HIGH;
        return;
    }
    *low = (int)(uint32_t)(value & 0xffffffffu);
    *high = (int)(uint32_t)(value >> 32);
}

static rlim_t joinLimit(int low, int high)
{
    if (low == PORTABLE_INF_LOW && high == PORTABLE_INF_HIGH)
        return RLIM_INFINITY;
    return ((rlim_t)(uint32_t)high << 32) | (rlim_t)(uint32_t)low;
}

static void traceLimit(const char *fname, int limit, const struct rlimit *rl, const zoRlimit *pl)
{
    if (!(logclass & LC_TRACE))
        return;
    zo_syslog(LOG_DEBUG3,
              "%s: limit %d rlim_cur %ld %x rlim_max %ld %x curl %d %x curh %d %x maxl %d %x maxh %d %x rlim_inf %d %x\r",
              fname, limit, (long)rl->rlim_cur, (unsigned)rl->rlim_cur, (long)rl->rlim_max,
              (unsigned)rl->rlim_max, pl->curl, (unsigned)pl->curl, pl->curh, (unsigned)pl->curh,
              pl->maxl, (unsigned)pl->maxl, pl->maxh, (unsigned)pl->maxh, (int)RLIM_INFINITY,
              (unsigned)RLIM_INFINITY);
}

void rlimitEncode_(zoRlimit *pl, const struct rlimit *rl, int limit)
{
    splitLimit(rl->rlim_cur, &pl->curl, &pl->curh);
    splitLimit(rl->rlim_max, &pl->maxl, &pl->maxh);
    traceLimit("rlimitEncode_", limit, rl, pl);
}

void rlimitDecode_(const zoRlimit *pl, struct rlimit *rl, int limit)
{
    rl->rlim_cur = joinLimit(pl->curl, pl->curh);
    rl->rlim_max = joinLimit(pl->maxl, pl->maxh);
    if (limit == RLIMIT_PORTABLE_OPEN_FILES || limit == RLIMIT_PORTABLE_OPEN_FILES2) {
        long openMax = sysconf(_SC_OPEN_MAX);
        rlim_t cap = openMax < MIN_OPEN_MAX ? (rlim_t)MIN_OPEN_MAX : (rlim_t)openMax;
        if (rl->rlim_cur > cap)
            rl->rlim_cur = cap;
        if (rl->rlim_max > cap)
            rl->rlim_max = cap;
    }
    traceLimit("rlimitDecode_", limit, rl, pl);
}
