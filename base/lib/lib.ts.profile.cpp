// Function profiler: profiled sites push themselves on a per-thread call
// stack on entry and add their times to the record of the current call
// path on exit; a dump writes the records above the threshold and starts over.
#include "lib.ts.profile.h"
#include "lib.misc.h"
#include "lib.msleep.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

int funcProfileTimeLevel = 5;
int funcProfileInterval = 300;
float funcProfileThreshold = 0.01f;
int funcProfileLogLevel = LOG_INFO;
funcProfileLogFn funcProfileLogFunc = zo_syslog;

static int funcProfileEnabled = 0;
static pid_t myPid = 0;
static time_t funcProfileStartTime = 0;
static pthread_mutex_t profileLock;
static pthread_t profileLogThread;
static int myCount = 0;
static double myRtime = 0, myUtime = 0, myStime = 0;
static hTab funcNameTab;  // "%p" of a site -> its name
static hTab threadTab;    // "%ld" of a thread id -> funcProfileThread
static int cachedThreadId = -1;
static funcProfileThread *cachedThreadData = NULL;

static const int PROFILE_TABLE_SIZE = 100;
static const int PROFILE_RECORD_TABLE_SIZE = 1000;
// One "%p#" piece of a path key, and one "name#" piece of a path text.
static const size_t PATH_KEY_PIECE = 19;
static const size_t PATH_NAME_PIECE = 126;

// Wall and process clocks, for the hooks' own cost.
struct clockReading {
    double real, user, sys;  // milliseconds
};

static clockReading readClocks()
{
    struct timeval tv;
    struct rusage ru;
    gettimeofday(&tv, NULL);
    getrusage(RUSAGE_SELF, &ru);
    return {tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0,
            ru.ru_utime.tv_sec * 1000.0 + ru.ru_utime.tv_usec / 1000.0,
            ru.ru_stime.tv_sec * 1000.0 + ru.ru_stime.tv_usec / 1000.0};
}

static void addOwnCost(const clockReading &start)
{
    clockReading end = readClocks();
    funcProfile_myCost(end.real - start.real, end.user - start.user, end.sys - start.sys);
}

void funcProfile_myCost(double rtime, double utime, double stime)
{
    myCount++;
    myRtime += rtime;
    myUtime += utime;
    myStime += stime;
}

static void resetCost()
{
    myCount = 0;
    myRtime = myUtime = myStime = 0;
}

int funcProfile_parseConfig(const char *text, funcProfileConfig *config, const char **errText)
{
    static const char noParse[] = "cannot parse this expression";
    if (text == NULL || config == NULL)
        return -1;
    memset(config, 0, sizeof(*config));
    if (strcasecmp(text, "n") == 0)
        return 0;
    if (strcasecmp(text, "y") == 0) {
        config->flags = FUNC_PROFILE_ON;
        return 0;
    }
    char *copy = strdup(text);
    if (copy == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    funcProfileConfig local = {};
    local.flags = FUNC_PROFILE_ON;
    const char *error = NULL;
    char *cursor = copy;
    for (char *word; error == NULL && (word = getNextWordSet(&cursor, "[] ")) != NULL;) {
        char key[64];
        mystrncpy(key, word, sizeof(key));
        const char *value = getNextWordSet(&cursor, "[] ");
        if (value == NULL) {
            error = noParse;
        } else if (strcasecmp(key, "TIME_LEVEL") == 0) {
            if (!isint_(value) || (local.timeLevel = atoi(value)) < 1)
                error = "TIME_LEVEL must be an integer greater than 0";
            local.flags |= FUNC_PROFILE_TIME_LEVEL;
        } else if (strcasecmp(key, "INTERVAL") == 0) {
            if (!isint_(value) || (local.interval = atoi(value)) < 1)
                error = "INTERVAL must be an integer (seconds) greater than 0";
            local.flags |= FUNC_PROFILE_INTERVAL;
        } else if (strcasecmp(key, "THRESHOLD") == 0) {
            float t = my_atof(value, 1.0f, -1.0f);
            if (t >= 1.0f || t < 0.0f)
                error = "THRESHOLD must be a number less than 1.0, and no less than 0.0";
            local.threshold = t;
            local.flags |= FUNC_PROFILE_THRESHOLD;
        } else if (strcasecmp(key, "LOG_LEVEL") == 0) {
            if (parseLogLevel(value, &local.logLevel) != 0)
                error = "unknown value for LOG_LEVEL";
            local.flags |= FUNC_PROFILE_LOG_LEVEL;
        } else {
            error = noParse;
        }
    }
    free(copy);
    if (error != NULL) {
        if (errText != NULL)
            *errText = error;
        return -1;
    }
    *config = local;
    return 0;
}

int funcProfile_enabled(void)
{
    // A forked child stops profiling for good at its first hook. Only a
    // profiling process asks for its pid: the hook runs once per record.
    if (funcProfileEnabled && getpid() != myPid)
        funcProfileEnabled = 0;
    return funcProfileEnabled;
}

int funcProfile_trackTime(int level)
{
    return funcProfile_enabled() && funcProfileTimeLevel > level;
}

int funcProfile_init(funcProfileConfig *config)
{
    static const char fn[] = "funcProfile_init";
    if (config == NULL) {
        zo_syslog(LOG_DEBUG, "%s: function called with NULL input", fn);
        return -1;
    }
    bool on = funcProfile_enabled();
    if (!(config->flags & FUNC_PROFILE_ON) && !on) {
        zo_syslog(LOG_INFO, "%s: function profiler is not enabled", fn);
        return 0;
    }
    if (!on)
        ts_mutex_create(&profileLock);
    ts_mutex_lock(&profileLock);
    myPid = getpid();
    if (!(config->flags & FUNC_PROFILE_ON)) {
        zo_syslog(LOG_WARNING, "%s: You must restart the process to disable function profiling", fn);
    } else {
        if (((config->flags & FUNC_PROFILE_TIME_LEVEL) && config->timeLevel < 0)
            || ((config->flags & FUNC_PROFILE_INTERVAL) && config->interval < 0)
            || ((config->flags & FUNC_PROFILE_THRESHOLD)
                && !(config->threshold >= 0.0f && config->threshold < 1.0f))) {
            ts_mutex_unlock(&profileLock);
            return -1;
        }
        if (config->flags & FUNC_PROFILE_TIME_LEVEL)
            funcProfileTimeLevel = config->timeLevel;
        if (config->flags & FUNC_PROFILE_INTERVAL)
            funcProfileInterval = config->interval;
        if (config->flags & FUNC_PROFILE_THRESHOLD)
            funcProfileThreshold = config->threshold;
        if (config->flags & FUNC_PROFILE_LOG_LEVEL)
            funcProfileLogLevel = config->logLevel;
        if ((config->flags & FUNC_PROFILE_LOG_FUNC) && config->logFunc != NULL)
            funcProfileLogFunc = config->logFunc;
        if (!on) {
            if (!h_tabReady_(&funcNameTab))
                h_initTab_(&funcNameTab, PROFILE_TABLE_SIZE);
            if (!h_tabReady_(&threadTab))
                h_initTab_(&threadTab, PROFILE_TABLE_SIZE);
            funcProfileStartTime = time(NULL);
            funcProfileEnabled = 1;
            ts_thread_create(&profileLogThread, perodicProfileDump, NULL);
        }
    }
    const char *levelName = convertInt2StrLogMask(funcProfileLogLevel);
    zo_syslog(LOG_INFO,
              "%s: function profiler initialized with TIME_LEVEL=<%d>, INTERVAL=<%d>, "
              "THRESHOLD=<%f>, LOG_LEVEL=<%s>",
              fn, funcProfileTimeLevel, funcProfileInterval, (double)funcProfileThreshold,
              levelName != NULL ? levelName : "<unknown>");
    ts_mutex_unlock(&profileLock);
    return 0;
}

// The calling thread's data, added when absent and add is set.
static funcProfileThread *threadData(bool add)
{
    int id = (int)ts_current_thread_id();
    if (cachedThreadId > 0 && cachedThreadId == id)
        return cachedThreadData;
    char key[32];
    snprintf(key, sizeof(key), "%ld", (long)id);
    hEnt *ent = add ? h_addEnt_(&threadTab, key, NULL) : h_getEnt_(&threadTab, key);
    if (ent == NULL)
        return NULL;
    if (ent->data == NULL) {
        funcProfileThread *t = (funcProfileThread *)calloc(1, sizeof(funcProfileThread));
        if (t == NULL)
            return NULL;
        t->threadId = id;
        h_initTab_(&t->records, PROFILE_RECORD_TABLE_SIZE);
        ent->data = t;
    }
    cachedThreadId = id;
    cachedThreadData = (funcProfileThread *)ent->data;
    return cachedThreadData;
}

void funcProfile_enterFunc(int *site)
{
    if (!funcProfile_enabled())
        return;
    clockReading start = readClocks();
    ts_mutex_lock(&profileLock);
    funcProfileThread *t = threadData(true);
    if (t != NULL && t->depth == t->capacity) {
        int capacity = 2 * t->capacity + 100;
        int **stack = (int **)realloc(t->stack, (size_t)capacity * sizeof(int *));
        if (stack != NULL) {
            t->stack = stack;
            t->capacity = capacity;
        }
    }
    // Without room the call goes unrecorded; its leave finds the outer path.
    if (t != NULL && t->depth < t->capacity)
        t->stack[t->depth++] = site;
    ts_mutex_unlock(&profileLock);
    addOwnCost(start);
}

// The key of a call path: "%p#" of each site, outermost first.
static char *pathKey(funcProfileThread *t)
{
    size_t size = (size_t)t->depth * PATH_KEY_PIECE + 1;
    char *key = (char *)malloc(size);
    if (key == NULL)
        return NULL;
    size_t used = 0;
    key[0] = 0;
    for (int i = 0; i < t->depth; i++) {
        char piece[PATH_KEY_PIECE + 1];
        snprintf(piece, sizeof(piece), "%p#", (void *)t->stack[i]);
        size_t len = strlen(piece);
        memcpy(key + used, piece, len + 1);
        used += len;
    }
    return key;
}

funcProfileRec *getRecForCurrStack(funcProfileThread *thread)
{
    char *key = pathKey(thread);
    if (key == NULL)
        return NULL;
    hEnt *ent = h_addEnt_(&thread->records, key, NULL);
    free(key);
    if (ent == NULL)
        return NULL;
    if (ent->data == NULL) {
        funcProfileRec *rec = (funcProfileRec *)calloc(1, sizeof(funcProfileRec));
        int **path = (int **)malloc((size_t)thread->depth * sizeof(int *));
        if (rec == NULL || path == NULL) {
            free(rec);
            free(path);
            h_rmEnt_(&thread->records, ent);
            return NULL;
        }
        memcpy(path, thread->stack, (size_t)thread->depth * sizeof(int *));
        rec->depth = thread->depth;
        rec->path = path;
        rec->rMin = rec->uMin = rec->sMin = INT_MAX;
        ent->data = rec;
    }
    return (funcProfileRec *)ent->data;
}

static void addTime(int value, int *min, int *max, int64_t *total)
{
    *total += value;
    if (value > *max)
        *max = value;
    if (value < *min)
        *min = value;
}

// Registers a site's name once, with the characters that the path text
// and the log line use as separators replaced.
static void registerSite(int *site, const char *name)
{
    char key[32];
    snprintf(key, sizeof(key), "%p", (void *)site);
    hEnt *ent = h_addEnt_(&funcNameTab, key, NULL);
    if (ent != NULL && ent->data == NULL) {
        char *copy = strdup(name != NULL ? name : "");
        for (char *p = copy; p != NULL && *p != 0; p++) {
            if (*p == '#')
                *p = '!';
            else if (*p == ' ')
                *p = '_';
        }
        ent->data = copy;
    }
    *site = 1;
}

void funcProfile_leaveFunc(int *site, const char *name, int rtime, int utime, int stime)
{
    if (!funcProfile_enabled())
        return;
    clockReading start = readClocks();
    ts_mutex_lock(&profileLock);
    if (*site == 0)
        registerSite(site, name);
    funcProfileThread *t = threadData(false);
    if (t == NULL || t->depth == 0) {
        ts_mutex_unlock(&profileLock);
        return;
    }
    funcProfileRec *rec = getRecForCurrStack(t);
    if (rec != NULL) {
        rec->count++;
        addTime(rtime, &rec->rMin, &rec->rMax, &rec->rTotal);
        addTime(utime, &rec->uMin, &rec->uMax, &rec->uTotal);
        addTime(stime, &rec->sMin, &rec->sMax, &rec->sTotal);
    }
    t->depth--;
    ts_mutex_unlock(&profileLock);
    addOwnCost(start);
}

const char *getFuncNameFromAddr(int *site)
{
    char key[32];
    snprintf(key, sizeof(key), "%p", (void *)site);
    hEnt *ent = h_getEnt_(&funcNameTab, key);
    return ent != NULL && ent->data != NULL ? (const char *)ent->data : "<?>";
}

void freeFuncProfileData(funcProfileRec *rec)
{
    if (rec == NULL)
        return;
    free(rec->path);
    free(rec);
}

static void freeRecord(void *rec)
{
    freeFuncProfileData((funcProfileRec *)rec);
}

void freeThreadData(funcProfileThread *thread)
{
    if (thread == NULL)
        return;
    free(thread->stack);
    thread->stack = NULL;
    thread->depth = thread->capacity = 0;
    h_freeTab_(&thread->records, freeRecord);
}

static void freeThread(void *thread)
{
    freeThreadData((funcProfileThread *)thread);
    free(thread);
}

static long toMs(int64_t us)
{
    return (long)(us / 1000);
}

void funcProfile_dumpThreadProfile(funcProfileThread *snapshot, time_t start, time_t end)
{
    int64_t threshold = (int64_t)((double)(end - start) * 1000000.0 * funcProfileThreshold);
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(&snapshot->records, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        funcProfileRec *rec = (funcProfileRec *)ent->data;
        if (rec == NULL || rec->rTotal < threshold || rec->count <= 0 || rec->depth <= 0)
            continue;
        size_t size = (size_t)rec->depth * (PATH_NAME_PIECE + 1) + 1;
        char *path = (char *)malloc(size);
        if (path == NULL)
            continue;
        size_t used = 0;
        for (int i = 0; i < rec->depth; i++) {
            char piece[PATH_NAME_PIECE + 1];
            snprintf(piece, sizeof(piece), "%s#", getFuncNameFromAddr(rec->path[i]));
            size_t len = strlen(piece);
            memcpy(path + used, piece, len + 1);
            used += len;
        }
        if (used > 0 && path[used - 1] == '#')
            path[--used] = 0;
        int64_t div = (int64_t)rec->count * 1000;
        funcProfileLogFunc(funcProfileLogLevel,
                           "PROFILE \"%s\": %d %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld "
                           "%ld %ld %ld %d \"%s\"",
                           getFuncNameFromAddr(rec->path[rec->depth - 1]), rec->count,
                           toMs(rec->rMin), toMs(rec->rMax), (long)(rec->rTotal / div), toMs(rec->rTotal),
                           toMs(rec->uMin), toMs(rec->uMax), (long)(rec->uTotal / div), toMs(rec->uTotal),
                           toMs(rec->sMin), toMs(rec->sMax), (long)(rec->sTotal / div), toMs(rec->sTotal),
                           (long)start, (long)end, (long)snapshot->threadId, rec->depth, path);
        free(path);
    }
}

int funcProfile_dump(void)
{
    if (!funcProfile_enabled())
        return -1;
    ts_mutex_lock(&profileLock);
    cachedThreadId = -1;
    cachedThreadData = NULL;
    if (threadTab.numEnts == 0) {
        ts_mutex_unlock(&profileLock);
        return 0;
    }
    int n = threadTab.numEnts;
    funcProfileThread *snapshots = (funcProfileThread *)calloc((size_t)n, sizeof(funcProfileThread));
    if (snapshots == NULL) {
        ts_mutex_unlock(&profileLock);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    int taken = 0;
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(&threadTab, &iter); ent != NULL && taken < n; ent = h_nextEnt_(&iter)) {
        funcProfileThread *t = (funcProfileThread *)ent->data;
        if (t == NULL)
            continue;
        funcProfileThread *snap = &snapshots[taken++];
        snap->threadId = t->threadId;
        snap->records = t->records;
        h_initTab_(&t->records, PROFILE_TABLE_SIZE);
        if (t->depth == 0) {
            freeThread(t);
            h_rmEnt_(&threadTab, ent);
        }
    }
    time_t now = time(NULL);
    time_t start = funcProfileStartTime;
    funcProfileStartTime = now;
    if (myRtime > (double)(now - start) * 1000.0 * funcProfileThreshold)
        funcProfileLogFunc(funcProfileLogLevel,
                           "%s: profiling overhead: count=%d rtime=%f utime=%f stime=%f",
                           "funcProfile_dump", myCount, myRtime, myUtime, myStime);
    resetCost();
    ts_mutex_unlock(&profileLock);
    for (int i = 0; i < taken; i++) {
        funcProfile_dumpThreadProfile(&snapshots[i], start, now);
        h_freeTab_(&snapshots[i].records, freeRecord);
    }
    free(snapshots);
    return 0;
}

int funcProfile_clear(void)
{
    // Not funcProfile_enabled(): a forked child adopts its own pid here.
    if (!funcProfileEnabled)
        return -1;
    myPid = getpid();
    ts_mutex_lock(&profileLock);
    cachedThreadId = -1;
    cachedThreadData = NULL;
    if (threadTab.numEnts > 0) {
        h_freeTab_(&threadTab, freeThread);
        h_initTab_(&threadTab, PROFILE_TABLE_SIZE);
        funcProfileStartTime = time(NULL);
        resetCost();
    }
    ts_mutex_unlock(&profileLock);
    return 0;
}

void *perodicProfileDump(void *arg)
{
    (void)arg;
    for (;;) {
        time_t next = time(NULL) + funcProfileInterval;
        for (time_t now = time(NULL); now < next; now = time(NULL))
            millisleep_((long)(next - now) * MS_PER_SECOND);
        funcProfile_dump();
    }
    return NULL;
}
