// Task binding environment. CPU ids past 4095 and NUMA ids past 2047 do
// not fit the summary's masks and are ignored; GPU groups longer than 255
// characters, and task numbers or GPU lists longer than 63, are skipped.
#include "zuk.affenv.h"
#include "zuk.evfanout.h"
#include "zuk.misc.h"
#include "lib.host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Task specs are folded into bit masks, the masks are written out as comma-separated id lists, and
// the lists become environment variables. getAffInfo does the folding in one static record that
// its next call overwrites; setZUKAffEnv therefore hands out a second static copy, while
// setMPIAffEnv uses up each task's record before asking for the next. The GPU half is separate: it
// finds a task list by key in a fan-out record and parses its bracketed groups. The static records
// have no lock, so calls must not overlap between threads.
enum { GPU_GROUP_MAX = 255, GPU_FIELD_MAX = 63 };

static struct affInfo collected;
static struct affInfo batchCopy;

static bool affTrace()
{
    return (logclass & LC_TRACE) || (logclassArray != NULL && logclassArray[LC2_AFFINITY]);
}

// Returns a heap string the caller frees, or NULL when no bit is set or growing the buffer fails.
// Bit j of word i stands for id i * 32 + j, so bit 3 of word 1 prints as 35.
char *getAffBindList(const uint32_t *words, int count)
{
    static const char fn[] = "getAffBindList";
    if (words == NULL || count <= 0)
        return NULL;
    char *out = NULL;
    size_t size = 0, len = 0;
    for (int i = 0; i < count; i++) {
        if (words[i] == 0)
            continue;
        for (int j = 0; j < 32; j++) {
            if (!(words[i] & (1u << j)))
                continue;
            char num[16];
            int n = snprintf(num, sizeof(num), "%d", i * 32 + j);
            if (out == NULL) {
                size = 32;
                out = (char *)zuk_calloc(size, 1, fn);
            }
            // Room is needed for a comma, the digits and the terminator. Ids 0 to 13 take 31
            // characters and just fit the first 32 bytes; adding 14 needs 35, so the buffer grows
            // to 64.
            if (len + (size_t)n + 2 > size) {
                char *grown = (char *)realloc(out, size + 32);
                if (grown == NULL) {
                    zo_syslog(LOG_ERR, "%s: reallc(%d) error", fn, (int)(size + 32));
                    free(out);
                    return NULL;
                }
                out = grown;
                size += 32;
            }
            if (len > 0)
                out[len++] = ',';
            memcpy(out + len, num, (size_t)n + 1);
            len += (size_t)n;
            if (affTrace())
                zo_syslog(LOG_DEBUG1,
                          "%s: outputStr : %s outputStrLen = %d curStrPos = %d curSymbolPos = %d "
                          "tempLong = %lx curBitPos = %d lastBitPos = %d contFlg = %d i = %d j = %d",
                          fn, out, (int)size, (int)len, (int)len, (unsigned long)words[i],
                          i * 32 + j, i * 32 + j, 1, i, j);
        }
    }
    return out;
}

static void setMaskBit(uint32_t *mask, int words, int id)
{
    if (id >= 0 && id < words * 32)
        mask[id / 32] |= 1u << (id % 32);
}

// Merges the CPU ids of the tasks, so {0,1} and {1,2} give 0, 1 and 2. A task without CPUs is
// passed over entirely, its memory policy included, and NULL means that no task had any. The
// largest policy value wins.
struct affInfo *getAffInfo(int count, const struct taskAffSpec *specs)
{
    memset(&collected, 0, sizeof(collected));
    for (int i = 0; specs != NULL && i < count; i++) {
        const struct taskAffSpec *t = &specs[i];
        if (t->numCpus <= 0 || t->cpuIds == NULL)
            continue;
        collected.valid = 1;
        for (int k = 0; k < t->numCpus; k++)
            setMaskBit(collected.cpuMask, AFF_CPU_WORDS, t->cpuIds[k]);
        if (t->memBindPolicy != 0) {
            setMaskBit(collected.numaMask, AFF_NUMA_WORDS, t->numaId);
            if ((uint32_t)t->memBindPolicy > collected.maxMemPolicy)
                collected.maxMemPolicy = (uint32_t)t->memBindPolicy;
        }
    }
    return collected.valid ? &collected : NULL;
}

// Sets the variable to the list of the mask, "" when there is none.
static void putMaskEnv(const char *name, const uint32_t *words, int count)
{
    char *list = getAffBindList(words, count);
    putEnv(name, list != NULL ? list : "");
    free(list);
}

struct affInfo *setZUKAffEnv(int count, const struct taskAffSpec *specs)
{
    struct affInfo *info = getAffInfo(count, specs);
    if (info == NULL)
        return NULL;
    // Later getAffInfo calls clear the shared record, so the caller gets this copy, good until the
    // next setZUKAffEnv.
    batchCopy = *info;
    putMaskEnv("ZUK_BIND_CPU_LIST", batchCopy.cpuMask, AFF_CPU_WORDS);
    if (batchCopy.maxMemPolicy != 0) {
        putMaskEnv("ZUK_BIND_MEM_LIST", batchCopy.numaMask, AFF_NUMA_WORDS);
        putEnv("ZUK_BIND_MEM_POLICY", batchCopy.maxMemPolicy == 1 ? "localonly" : "localprefer");
    }
    return &batchCopy;
}

// Numbers the variables by bound tasks, not by position: if only the first and third specs have
// CPUs, they become RM_CPUTASK1 and RM_CPUTASK2.
void setMPIAffEnv(int count, const struct taskAffSpec *specs, void *)
{
    if (count <= 0 || specs == NULL)
        return;
    long threads = (long)specs[0].threadFactor1 * specs[0].threadFactor2;
    uint32_t policy = 0;
    int task = 0;
    for (int i = 0; i < count; i++) {
        struct affInfo *one = getAffInfo(1, &specs[i]);
        if (one == NULL)
            continue;
        char name[32];
        snprintf(name, sizeof(name), "RM_CPUTASK%d", ++task);
        putMaskEnv(name, one->cpuMask, AFF_CPU_WORDS);
        if (one->maxMemPolicy > policy)
            policy = one->maxMemPolicy;
    }
    if (policy != 0)
        putEnv("RM_MEM_AFFINITY", policy == 1 ? "yes" : "no");
    // A value already in the environment wins; the ZUK_ variable is set only along with a default
    // made here.
    if (getenv("OMP_NUM_THREADS") == NULL && threads > 1) {
        char num[32];
        snprintf(num, sizeof(num), "%ld", threads);
        putEnv("OMP_NUM_THREADS", num);
        putEnv("ZUK_OMP_NUM_THREADS", "Y");
    }
}

int isAffJobfromFanoutInfo(const struct fanoutHostSpec *spec, const char *host)
{
    if (spec == NULL || spec->hostName == NULL || host == NULL || !equalHost_(spec->hostName, host))
        return 0;
    // The test runs through the shared static record, so it wipes the result of an earlier
    // getAffInfo.
    return getAffInfo(spec->numTaskAffSpec, spec->taskAffSpecs) != NULL;
}

// The caller frees both strings. Without a memory policy *numas is left as it was, and with a null
// info both are, so set them to NULL beforehand; the return value is 0 in every case.
int getCpusandNumasList(const struct affInfo *info, char **cpus, char **numas)
{
    if (info == NULL)
        return 0;
    *cpus = getAffBindList(info->cpuMask, AFF_CPU_WORDS);
    if (info->maxMemPolicy != 0)
        *numas = getAffBindList(info->numaMask, AFF_NUMA_WORDS);
    return 0;
}

static bool isdigitOrComma(char c)
{
    return (c >= '0' && c <= '9') || c == ',';
}

// One closed group "task:gpus" (spaces already dropped): the leading
// digits, then after ":" the digits and commas.
static void putGroup(const char *group, size_t len)
{
    static const char fn[] = "setGPUEnvFromAlloc";
    size_t t = 0;
    while (t < len && group[t] >= '0' && group[t] <= '9')
        t++;
    size_t g = 0;
    if (t > 0 && t < len && group[t] == ':')
        while (t + 1 + g < len && (isdigitOrComma(group[t + 1 + g])))
            g++;
    if (t > GPU_FIELD_MAX || g > GPU_FIELD_MAX)
        return;
    char name[32 + GPU_FIELD_MAX], gpus[GPU_FIELD_MAX + 1];
    // The group has no terminator, so the precisions bound both copies. "3:0,1" sets
    // CUDA_VISIBLE_DEVICES3 to "0,1"; with no colon after the digits the value is empty.
    snprintf(name, sizeof(name), "CUDA_VISIBLE_DEVICES%.*s", (int)t, group);
    snprintf(gpus, sizeof(gpus), "%.*s", (int)g, g > 0 ? group + t + 1 : "");
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: putEnv(%s, %s)", fn, name, gpus);
    putEnv(name, gpus);
}

// Returns -1 only for a null text or one without "[", and 0 even when no group was found.
int setGPUEnvFromAlloc(const char *taskList)
{
    if (taskList == NULL)
        return -1;
    const char *p = strchr(taskList, '[');
    if (p == NULL)
        return -1;
    char group[GPU_GROUP_MAX + 1];
    size_t len = 0;
    bool open = false, tooLong = false;
    // Stepping past the first bracket skips the outer one, so "[[1:0,1] [2:2]]" yields two groups.
    // The last "]" finds nothing open, and a group that is never closed is dropped.
    for (p++; *p != '\0'; p++) {
        if (*p == ' ')
            continue;
        if (*p == '[') {
            open = true;
            tooLong = false;
            len = 0;
        } else if (*p == ']') {
            if (open && !tooLong)
                putGroup(group, len);
            open = false;
        } else if (open) {
            if (len < GPU_GROUP_MAX)
                group[len++] = *p;
            else
                tooLong = true;
        }
    }
    return 0;
}

// The pairs sit at different offsets of the two records on a 64-bit
// host, so each record has its own entry point to the one lookup.
template <typename R> static int fromKey(const R *spec, const char *key, const char *fn)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: Entering...", fn);
    if (spec == NULL)
        return -1;
    // The first pair with the key decides the result, even when its list is rejected; later
    // duplicates are not tried.
    for (int i = 0; spec->kvs != NULL && i < spec->numKvs; i++) {
        const struct keyVal *kv = &spec->kvs[i];
        if (kv->key == NULL || kv->val == NULL || strcmp(kv->key, key) != 0)
            continue;
        char *copy = strdup(kv->val);
        if (copy == NULL)
            return -1;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "%s: taskListEnvStr=%s", fn, copy);
        int rc = setGPUEnvFromAlloc(copy);
        free(copy);
        return rc;
    }
    return -1;
}

int setGPUEnv4Tasks(const struct fanoutHostSpec *spec)
{
    return fromKey(spec, "NGPUS_NEW_TASK_LIST", "setGPUEnv4Tasks");
}

// Writes the same CUDA_VISIBLE_DEVICES names as setGPUEnv4Tasks, but from the other key.
int setGPUEnv4OrigTasks(const struct fanoutHostSpec *spec)
{
    return fromKey(spec, "NGPUS_NEW_TASK_LIST_ORIG", "setGPUEnv4OrigTasks");
}

int setGPUEnv4Tasks(const struct fanoutInfo *info)
{
    return fromKey(info, "NGPUS_NEW_TASK_LIST", "setGPUEnv4Tasks");
}

int setGPUEnv4OrigTasks(const struct fanoutInfo *info)
{
    return fromKey(info, "NGPUS_NEW_TASK_LIST_ORIG", "setGPUEnv4OrigTasks");
}

int resetAffBind(void)
{
    return 0;
}

int doAffBind(void *, void *, void *)
{
    return 0;
}
