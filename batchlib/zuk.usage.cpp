// Value-level helpers shared by the job query, the codecs and submission:
// job usage copy and merge, job-file transfer, resource limit conversion,
// 64-bit job ids, job-size lists, pending-time limits and the batch clock.
#include "zuk.h"
#include "zuk.usage.h"
#include "lib.rdwr.h"
#include "lib.misc.h"

#include <arpa/inet.h>
#include <climits>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

// The size-type entries of a resource limit array (kilobytes on the wire).
static const int SIZE_LIMITS[] = {ZUK_RLIM_FSIZE, ZUK_RLIM_DATA, ZUK_RLIM_STACK,
                                  ZUK_RLIM_CORE,  ZUK_RLIM_RSS,  ZUK_RLIM_SWAP};
static const int KILO = 1024;
// Largest kilobyte value whose byte count fits a signed 32-bit int, and the
// high word below which a 64-bit one still does.
static const int LIMIT32_KB_MAX = 0x200000;
// A high word of 0x200000 means 2^53 kilobytes, and 2^53 * 1024 is 2^63, one more than INT64_MAX.
// The last high word that converts exactly is therefore 0x1fffff.
static const int64_t LIMIT64_HIGH_MAX = 0x200000;
// 35791394 * 60 is 2147483640, which still fits an int; one minute more would give 2147483700,
// which does not.
static const int MINS_TO_SECS_MAX = 35791394;   // INT_MAX / 60

// Sends a four-byte length in network byte order and then the data; a length of 0 sends the header
// alone. A short write counts as a failure, and part of the frame may already have gone out by
// then.
int sndJobFile_(int sock, struct lenData *jf)
{
    uint32_t len = htonl((uint32_t)jf->len);
    if (b_write_fix(sock, (const char *)&len, (int)sizeof(len)) != (int)sizeof(len) ||
        (jf->len > 0 && b_write_fix(sock, jf->data, jf->len) != jf->len)) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}

// The process lists, the power and the pairs, when either record holds a
// list.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((noinline)) static void copyJUsageLists_(struct jRusage *to, const struct jRusage *from)
{
    if (from->npids > 0) {
        // The new array is obtained before the old one is freed, so if calloc fails the old list
        // and its count still belong together.
        struct pidInfo *pids = (struct pidInfo *)calloc(from->npids, sizeof(*pids));
        if (pids != NULL) {
            free(to->pidInfo);
            memcpy(pids, from->pidInfo, from->npids * sizeof(*pids));
            to->pidInfo = pids;
            to->npids = from->npids;
        }
    } else if (to->pidInfo != NULL || to->npids != 0) {   // mostly nothing to drop
        free(to->pidInfo);
        to->pidInfo = NULL;
        to->npids = 0;
    }

    if (from->npgids > 0) {
        int *pgids = (int *)calloc(from->npgids, sizeof(int));
        if (pgids == NULL)
            return;
        free(to->pgid);
        memcpy(pgids, from->pgid, from->npgids * sizeof(int));
        to->pgid = pgids;
        to->npgids = from->npgids;
    } else if (to->pgid != NULL || to->npgids != 0) {
        free(to->pgid);
        to->pgid = NULL;
        to->npgids = 0;
    }

    to->power = from->power;

    if (from->kvps.numKVP > 0) {
        // The record owns each key and value, so they are freed before the array. Array and count
        // are cleared at once, which leaves an empty list and no dangling pointer if the calloc
        // below fails.
        for (int i = 0; i < to->kvps.numKVP; i++) {
            free(to->kvps.array[i].key);
            free(to->kvps.array[i].value);
        }
        free(to->kvps.array);
        to->kvps.array = NULL;
        to->kvps.numKVP = 0;
        struct keyValue *pairs = (struct keyValue *)calloc(from->kvps.numKVP, sizeof(*pairs));
        if (pairs == NULL)
            return;
        for (int i = 0; i < from->kvps.numKVP; i++) {
            pairs[i].key = putstr_(from->kvps.array[i].key);
            pairs[i].value = putstr_(from->kvps.array[i].value);
        }
        to->kvps.array = pairs;
        to->kvps.numKVP = from->kvps.numKVP;
    }
}

// The target must be zeroed or hold a valid earlier usage, because its old pointers are tested and
// freed. It must also be a different record from the source, whose lists are read after the
// target's are freed.
void copyJUsage(struct jRusage *to, const struct jRusage *from)
{
    to->mem = from->mem;
    to->swap = from->swap;
    to->utime = from->utime;
    to->stime = from->stime;
    to->nthreads = from->nthreads;
    // Mostly neither record holds a list: a few moves, no call.
    if (from->npids > 0 || from->npgids > 0 || from->kvps.numKVP > 0 || to->pidInfo != NULL || to->npids != 0 ||
        to->pgid != NULL || to->npgids != 0)
        copyJUsageLists_(to, from);
    else
        to->power = from->power;
}

// Unites the process groups and processes by id and adds up times, memory, swap and threads; power
// and pairs are not touched. A null record is answered with 0 and no change. On -1, list entries
// added so far remain.
int mergeJUsage(struct jRusage *to, const struct jRusage *from)
{
    static const char fn[] = "mergeJUsage";
    static const char growFailed[] = "%s: %s() failed, %m.";
    if (to == NULL || from == NULL)
        return 0;

    for (int i = 0; i < from->npgids; i++) {
        int known = 0;
        // The search also covers entries added during this call, so a repeat within the source is
        // added once: {10, 20} merged with {20, 30, 30} gives {10, 20, 30}.
        for (int j = 0; j < to->npgids && !known; j++)
            known = to->pgid[j] == from->pgid[i];
        if (known)
            continue;
        // The result goes into a separate pointer first, since a failed realloc leaves the old
        // array allocated and still in use. An empty list starts from a null pointer, which
        // realloc treats as a new allocation.
        int *grown = (int *)realloc(to->pgid, (to->npgids + 1) * sizeof(int));
        if (grown == NULL) {
            zo_syslog(LOG_ERR, growFailed, fn, "realloc");
            return -1;
        }
        to->pgid = grown;
        to->pgid[to->npgids++] = from->pgid[i];
    }

    for (int i = 0; i < from->npids; i++) {
        int known = 0;
        for (int j = 0; j < to->npids && !known; j++)
            known = to->pidInfo[j].pid == from->pidInfo[i].pid;
        if (known)
            continue;
        struct pidInfo *grown =
            (struct pidInfo *)realloc(to->pidInfo, (to->npids + 1) * sizeof(struct pidInfo));
        if (grown == NULL) {
            zo_syslog(LOG_ERR, growFailed, fn, "realloc");
            return -1;
        }
        to->pidInfo = grown;
        struct pidInfo *added = &to->pidInfo[to->npids++];
        // realloc does not clear the new entry, and only two members are copied below; the rest
        // must read as zero.
        memset(added, 0, sizeof(*added));
        added->pid = from->pidInfo[i].pid;
        added->pgid = from->pidInfo[i].pgid;
    }

    // The sums come after both list loops, so a failed merge leaves the totals as they were.
    to->utime += from->utime;
    to->stime += from->stime;
    to->mem += from->mem;
    to->swap += from->swap;
    to->nthreads += from->nthreads;
    return 0;
}

// Multiplying an over-large limit would wrap into a negative, that is an
// unset, limit: the result saturates instead. limitIsOk_ tells callers
// beforehand whether the conversion is exact.
template <typename T>
static void convertSizeLimits(T *limits, int toKb, T max)
{
    for (int entry : SIZE_LIMITS) {
        T v = limits[entry];
        // Zero and negative entries stay as they are in both directions, so an unset limit remains
        // unset.
        if (v <= 0)
            continue;
        // Division drops the remainder, so 1536 bytes become 1 kilobyte. In the other direction a
        // 32-bit limit of 2097151 becomes 2147482624, while 2097152 and above become INT_MAX.
        if (toKb)
            limits[entry] = v / KILO;
        else
            limits[entry] = v > max / KILO ? max : v * KILO;
    }
}

// Converts in place, to kilobytes when toKb is nonzero and to bytes otherwise. Entries not listed
// in SIZE_LIMITS are left alone.
void convertRLimit(int *limits, int toKb)
{
    convertSizeLimits<int>(limits, toKb, INT_MAX);
}

void convertRLimit64(int64_t *limits, int toKb)
{
    convertSizeLimits<int64_t>(limits, toKb, INT64_MAX);
}

// Expects kilobytes, so it has to run before the conversion to bytes. The bound itself is refused,
// as 0x200000 * 1024 is 2^31, one more than INT_MAX.
int limitIsOk_(const int *limits)
{
    for (int entry : SIZE_LIMITS)
        if (limits[entry] >= 1 && limits[entry] >= LIMIT32_KB_MAX)
            return 0;
    return 1;
}

int limitIsOk64_(const int64_t *limits)
{
    for (int entry : SIZE_LIMITS)
        if (limits[entry] > 0 && (limits[entry] >> 32) >= LIMIT64_HIGH_MAX)
            return 0;
    return 1;
}

void jobId64To32(int64_t id64, int *jobId, int *index)
{
    *jobId = zuk_jobid_number(id64);
    *index = zuk_jobid_index(id64);
}

// The number takes the low 32 bits and the index the high 32: number 7 with index 3 gives
// 0x300000007.
void jobId32To64(int64_t *id64, int jobId, int index)
{
    // A negative number fills the high word, whatever the index.
    *id64 = (int64_t)((uint64_t)(int64_t)jobId | ((uint64_t)(uint32_t)index << 32));
}

// Works in place and keeps the first of each value in its original order: {4, 2, 4, 8} becomes {4,
// 2, 8}, the count 3 and the result 1. The result is 0 when nothing was removed.
int removeDuplicateJobSize(int *sizes, int *count)
{
    if (sizes == NULL || count == NULL || *count < 1)
        return 0;
    int kept = 0;
    for (int i = 0; i < *count; i++) {
        int seen = 0;
        for (int j = 0; j < kept && !seen; j++)
            seen = sizes[j] == sizes[i];
        if (!seen)
            sizes[kept++] = sizes[i];
    }
    int shrank = kept < *count;
    *count = kept;
    return shrank;
}

// Without a list any request passes. With one, the request must be a single size found in it: for
// {2, 4, 8}, 4 to 4 passes, while 2 to 4 and 5 to 5 do not. The list must be ascending, because
// its first and last entries serve as bounds.
int chkJobSizeList(int minTasks, int maxTasks, int n, const int *sizes)
{
    if (n < 1 || sizes == NULL)
        return 1;
    if (minTasks != maxTasks || minTasks < sizes[0] || minTasks > sizes[n - 1])
        return 0;
    for (int i = 0; i < n; i++)
        if (sizes[i] == minTasks)
            return 1;
    return 0;
}

// Ascending order for a qsort-style caller. Comparing avoids the overflow that x - y would have
// for values far apart.
int cmp_params_key_jobSizeList(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    return (x > y) - (x < y);
}

// One part of a pending-time limit: a non-negative integer, else -1.
static int64_t pendTimePart(const char *text)
{
    if (!isint_(text))
        return PEND_TIME_BAD_FORMAT;
    int v = atoi(text);
    return v < 0 ? PEND_TIME_BAD_FORMAT : v;
}

// Reads minutes or hours:minutes and returns minutes, so "2:30" gives 150. Minutes may exceed 59:
// "1:90" is 150 too. The text must be writable, since the colon is replaced for a moment and then
// put back. A null text gives 0, which is distinct from the codes for bad input.
int parsePendTimeLimit(char *text)
{
    if (text == NULL)
        return 0;
    int64_t hours = 0, minutes;
    char *colon = strchr(text, ':');
    if (colon != NULL) {
        *colon = '\0';
        hours = pendTimePart(text);
        *colon = ':';
        minutes = pendTimePart(colon + 1);
    } else {
        minutes = pendTimePart(text);
    }
    if (hours < 0 || minutes < 0)
        return PEND_TIME_BAD_FORMAT;
    // Computed in 64 bits, because a large hour count times 60 would overflow an int before the
    // range check.
    int64_t total = hours * 60 + minutes;
    if (total < 1)
        return PEND_TIME_ZERO;
    // The limit must also fit an int as seconds: 35791394 minutes pass and 35791395 are refused,
    // so convertMins2SecsTime converts every accepted value exactly.
    if ((double)total * 60.0 >= (double)INT_MAX)
        return PEND_TIME_TOO_LARGE;
    return (int)total;
}

int convertMins2SecsTime(int minutes)
{
    if (minutes < 0)
        return 0;
    return minutes <= MINS_TO_SECS_MAX ? minutes * 60 : INT_MAX;
}

time_t getCurrentTime(time_t *out)
{
    struct timeval now;
    gettimeofday(&now, NULL);
    if (out != NULL)
        *out = now.tv_sec;
    return now.tv_sec;
}

// Replacement clock for getBatchNow; while it is null, the system time is used.
static batchClockFn batchClock = NULL;

void setBatchNow(batchClockFn clock)
{
    batchClock = clock;
}

time_t getBatchNow(void)
{
    return batchClock != NULL ? batchClock() : getCurrentTime(NULL);
}

// An installed batch clock counts only in estimator mode; in other modes this is the system time
// even if setBatchNow was called.
time_t my_time(time_t *out)
{
    time_t now = getBatchEstimatorMode() == ZO_ESTIMATOR_MODE ? getBatchNow() : getCurrentTime(NULL);
    if (out != NULL)
        *out = now;
    return now;
}

// The tolerance is absolute and its bounds are excluded: 1.00005 equals 1.0, but 1.001 does not. A
// NaN on either side gives 0.
int my_isfloateq(float a, float b)
{
    double d = (double)a - (double)b;
    return d > -0.0001 && d < 0.0001;
}
