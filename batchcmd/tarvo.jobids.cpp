// Job-id words of the command line: 1234, 1234[1-10:2,15], 1234@cluster,
// turned into 64-bit ids (index in the high word) with their cluster names,
// each id once; a bad word ends the command with its message.
#include "tarvo.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/times.h>

#include "lib.misc.h"
#include "lib.table.h"
#include "zuk.report.h"

#define JOBIDS_STEP 100
#define MAX_JOBID_WORD 512
#define MAX_JOBNUM_TEXT 15
#define MAX_CLUSTER_TEXT 39

#define IDX_STEP 100

static int64_t makeJobId(int jobNumber, int index)
{
    return (int64_t)(((uint64_t)(uint32_t)index << 32) | (uint32_t)jobNumber);
}

struct idxList *parseJobArrayIndex(const char *word)
{
    const char *open = strchr(word, '[');
    if (open == NULL)
        return NULL;
    struct idxList *list = NULL;
    int limit = INT_MAX;
    idxerrno = 0;
    yybuff = open;
    if (idxparse(&list, &limit) != 0 || list == NULL) {
        int noMem = idxerrno == 2;
        freeIdxList(list);
        if (noMem)
            fprintf(stderr, "%s: %s() failed.", "parseJobArrayIndex", "malloc");
        else
            fprintf(stderr, "%s: Bad job array index list.\n", word);
        return NULL;
    }
    for (struct idxList *r = list; r != NULL; r = r->next) {
        if (r->start > r->end)
            fprintf(stderr, "%d-%d: %s.\n", r->start, r->end, "Job Array index invalid range");
        else if (r->start < 1)
            fprintf(stderr, "%d: %s.\n", r->start, "Job Array index out of valid range");
        else if (r->end < 1)
            fprintf(stderr, "%d: %s.\n", r->end, "Job Array index out of valid range");
        else if (r->step < 1)
            fprintf(stderr, "%d: %s.\n", r->step, "Job Array index step out of valid range");
        else
            continue;
        freeIdxList(list);
        return NULL;
    }
    return list;
}

int getJobIdIndexList(const char *word, int *jobNumber, struct idxList **list)
{
    *list = NULL;
    size_t len = strlen(word);
    const char *open = strchr(word, '[');
    if (len > MAX_JOBID_WORD || (open == NULL && len > MAX_JOBNUM_TEXT)) {
        fprintf(stderr, "%s: Illegal job ID.\n", word);
        return -1;
    }
    if (open == NULL) {
        if (!isint_(word) || atol(word) < 0) {
            fprintf(stderr, "%s: Illegal job ID.\n", word);
            return -1;
        }
        *jobNumber = atoi(word);
        return 0;
    }
    char number[MAX_JOBID_WORD + 1];
    size_t n = (size_t)(open - word);
    if (n > MAX_JOBNUM_TEXT) {
        fprintf(stderr, "Job Id (%s) is too long.\n", word);
        return -1;
    }
    memcpy(number, word, n);
    number[n] = '\0';
    if (!isint_(number)) {
        fprintf(stderr, "%s: Illegal job ID.\n", word);
        return -1;
    }
    if (atol(number) < 1) {
        fprintf(stderr, "%s: Job ID out of valid range.\n", word);
        return -1;
    }
    *jobNumber = atoi(number);
    *list = parseJobArrayIndex(word);
    return *list != NULL ? 0 : -1;
}

[[noreturn]] static void idListFailed(const char *call)
{
    fprintf(stderr, "%s: %s() failed.", "getSpecJobIds", call);
    exit(-1);
}

static int64_t *jobIds = NULL;

struct idCollector {
    int64_t *ids;
    char **clusters;
    int count;
    int room;
    int wantClusters;
    hTab seen;
};

// Appends the id unless the same id (and cluster) is held already.
static void keepId(struct idCollector *c, int jobNumber, int index, const char *cluster)
{
    char key[64 + MAX_JOBID_WORD];
    if (c->wantClusters)
        snprintf(key, sizeof(key), "%x %x %s", (unsigned)jobNumber, (unsigned)index, cluster);
    else
        snprintf(key, sizeof(key), "%x %x", (unsigned)jobNumber, (unsigned)index);
    int isNew = 0;
    h_addEnt_(&c->seen, key, &isNew);
    if (!isNew)
        return;
    if (c->count == c->room) {
        int room = c->room + JOBIDS_STEP;
        int64_t *ids = (int64_t *)realloc(c->ids, (size_t)room * sizeof(*ids));
        if (ids == NULL)
            idListFailed("realloc");
        c->ids = ids;
        memset(ids + c->room, 0, JOBIDS_STEP * sizeof(*ids));
        if (c->wantClusters) {
            // One more slot keeps the list NULL-ended.
            char **cl = (char **)realloc(c->clusters, (size_t)(room + 1) * sizeof(*cl));
            if (cl == NULL)
                idListFailed("realloc");
            c->clusters = cl;
            memset(cl + c->room, 0, (JOBIDS_STEP + 1) * sizeof(*cl));
        }
        c->room = room;
    }
    c->ids[c->count] = index == 0 ? (int64_t)jobNumber : makeJobId(jobNumber, index);
    if (c->wantClusters) {
        c->clusters[c->count] = putstr_(cluster);
        if (c->clusters[c->count] == NULL)
            idListFailed("putstr_");
    }
    c->count++;
}

static void dropIds(struct idCollector *c)
{
    if (c->clusters != NULL)
        for (int i = 0; i < c->count; i++)
            free(c->clusters[i]);
    free(c->clusters);
    free(c->ids);
    c->ids = NULL;
    c->clusters = NULL;
    c->count = 0;
}

// Times one step of the array question for the profiler's log.
static void logStep(const char *name, const struct tms *cpu0, clock_t real0)
{
    if (clockticks <= 0 || timinglevel <= 0)
        return;
    struct tms cpu1;
    clock_t real1 = times(&cpu1);
    double ms = 1000.0 / (double)clockticks;
    zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 0, name,
              (double)(real1 - real0) * ms, (double)(cpu1.tms_utime - cpu0->tms_utime) * ms,
              (double)(cpu1.tms_stime - cpu0->tms_stime) * ms);
}

// The ids of the elements of an array as the master lists them in the head
// of a job query for the array's number; a failed query ends the command.
static void askArrayElements(int jobNumber, int64_t **listed, int *numListed)
{
    struct tms cpu;
    clock_t real = times(&cpu);
    struct jobInfoHead *head = zuk_openjobinfo_a(jobNumber, NULL, NULL, NULL, NULL, QOPT_ARRAY);
    logStep("zuk_openjobinfo", &cpu, real);
    if (head == NULL) {
        jobInfoErr(jobNumber, NULL, NULL, NULL, NULL, QOPT_ARRAY, NULL, NULL, NULL, 0, NULL, NULL);
        exit(-1);
    }
    *numListed = head->numJobs > 0 ? head->numJobs : 0;
    *listed = (int64_t *)malloc((size_t)(*numListed > 0 ? *numListed : 1) * sizeof(int64_t));
    if (*listed == NULL)
        idListFailed("malloc");
    if (*numListed > 0)
        memcpy(*listed, head->jobIds, (size_t)*numListed * sizeof(int64_t));
    real = times(&cpu);
    zuk_closejobinfo();
    logStep("zuk_closejobinfo", &cpu, real);
}

static void expandWord(struct idCollector *c, int jobNumber, struct idxList *list,
                       const char *cluster)
{
    int64_t *listed = NULL;
    int numListed = 0;
    int asked = 0;
    for (struct idxList *r = list; r != NULL && !asked; r = r->next)
        asked = r->end == INT_MAX;
    int highest = INT_MAX;
    hTab listedTab;
    h_initTab_(&listedTab, 0);
    if (asked) {
        askArrayElements(jobNumber, &listed, &numListed);
        highest = 0;
        for (int i = 0; i < numListed; i++) {
            if ((int)(uint32_t)listed[i] != jobNumber)
                continue;
            int idx = zuk_jobid_index(listed[i]);
            int isNew = 0;
            h_addEntByNumber(&listedTab, (uint64_t)idx, &isNew);
            if (idx > highest)
                highest = idx;
        }
    }
    int hits = 0;
    for (struct idxList *r = list; r != NULL; r = r->next) {
        int end = r->end == INT_MAX ? highest : r->end;
        for (int64_t idx = r->start; idx <= end; idx += r->step) {
            if (asked && h_getEntByNumber(&listedTab, (uint64_t)idx) == NULL)
                continue;
            hits++;
            keepId(c, jobNumber, (int)idx, cluster);
        }
    }
    h_freeTab_(&listedTab, HTAB_KEEP_DATA);
    free(listed);
    if (asked && hits == 0) {
        fprintf(stderr, "%s. \n", "Job Array index out of valid range");
        exit(-1);
    }
}

int getSpecJobIds(int argc, char **argv, int64_t **ids, unsigned int *options, char ***clusters)
{
    free(jobIds);
    jobIds = NULL;
    *ids = NULL;
    if (clusters != NULL)
        *clusters = NULL;
    const char *local = zo_getclustername();
    char defaultCluster[ZO_CLUSTER_NAME_LEN + 1] = "";
    if (isEmbCmdFromYKJob() == 1 && isCmdFromYKJob() != NULL)
        local = isCmdFromYKJob();
    if (local != NULL)
        snprintf(defaultCluster, sizeof(defaultCluster), "%s", local);
    if (optind >= argc)
        return 0;

    struct idCollector c = {};
    c.wantClusters = clusters != NULL;
    c.room = JOBIDS_STEP;
    c.ids = (int64_t *)calloc(JOBIDS_STEP, sizeof(int64_t));
    if (c.ids == NULL) {
        perror("calloc");
        exit(-1);
    }
    if (c.wantClusters && (c.clusters = (char **)calloc(JOBIDS_STEP + 1, sizeof(char *))) == NULL) {
        perror("calloc");
        exit(-1);
    }
    h_initTab_(&c.seen, JOBIDS_STEP);

    for (; optind < argc; optind++) {
        char word[MAX_JOBID_WORD + 2];
        const char *arg = argv[optind];
        snprintf(word, sizeof(word), "%s", arg);
        const char *cluster = defaultCluster;
        char *at = c.wantClusters ? strchr(word, '@') : NULL;
        if (at != NULL) {
            *at = '\0';
            if (at[1] != '\0')
                cluster = at + 1;
        }
        if (c.wantClusters && strlen(cluster) > MAX_CLUSTER_TEXT) {
            fprintf(stderr,
                    "The cluster name %s is too long. The length should not exceed %d characters.\n",
                    cluster, MAX_CLUSTER_TEXT);
            exit(-1);
        }
        // A word too long for the buffer is refused by the parser whole.
        int jobNumber = 0;
        struct idxList *list = NULL;
        if (getJobIdIndexList(strlen(arg) > MAX_JOBID_WORD ? arg : word, &jobNumber, &list) < 0)
            exit(-1);
        if (jobNumber == 0) {
            idSpecified = 1;
            freeIdxList(list);
            if (at != NULL) {
                fprintf(stderr, "%s: the cluster name is not supported for job ID equal to 0.\n", arg);
                exit(-1);
            }
            if (options != NULL)
                *options = QOPT_CUR;
            dropIds(&c);
            h_freeTab_(&c.seen, HTAB_KEEP_DATA);
            return 0;
        }
        if (list == NULL)
            keepId(&c, jobNumber, 0, cluster);
        else
            expandWord(&c, jobNumber, list, cluster);
        freeIdxList(list);
    }
    h_freeTab_(&c.seen, HTAB_KEEP_DATA);
    jobIds = c.ids;
    *ids = c.ids;
    if (clusters != NULL)
        *clusters = c.clusters;
    return c.count;
}

int getSpecIdxs(const char *text, int **idxs)
{
    *idxs = NULL;
    struct idxList *list = parseJobArrayIndex(text);
    if (list == NULL)
        return 0;
    int room = IDX_STEP, count = 0;
    int *out = (int *)calloc((size_t)room, sizeof(int));
    if (out == NULL) {
        perror("calloc");
        exit(-1);
    }
    hTab seen;
    h_initTab_(&seen, IDX_STEP);
    for (struct idxList *r = list; r != NULL; r = r->next) {
        // An open range has no reply here to bound it: refused.
        if (r->end == INT_MAX) {
            fprintf(stderr, "%s. \n", "Job Array index out of valid range");
            h_freeTab_(&seen, HTAB_KEEP_DATA);
            freeIdxList(list);
            free(out);
            return 0;
        }
        for (int64_t idx = r->start; idx <= r->end; idx += r->step) {
            char key[16];
            snprintf(key, sizeof(key), "%x", (unsigned)idx);
            int isNew = 0;
            h_addEnt_(&seen, key, &isNew);
            if (!isNew)
                continue;
            if (count == room) {
                int *grown = (int *)realloc(out, (size_t)(room + IDX_STEP) * sizeof(int));
                if (grown == NULL) {
                    fprintf(stderr, "%s: %s() failed.", "getSpecIdxs", "realloc");
                    exit(-1);
                }
                out = grown;
                room += IDX_STEP;
            }
            out[count++] = (int)idx;
        }
    }
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    freeIdxList(list);
    *idxs = out;
    return count;
}

int getOneJobId(const char *word, int64_t *jobId)
{
    int jobNumber = 0;
    struct idxList *list = NULL;
    if (getJobIdIndexList(word, &jobNumber, &list) < 0)
        return -1;
    if (jobNumber == 0) {
        freeIdxList(list);
        fprintf(stderr, "%s.\n", "Job Id = 0 is out of valid range");
        return -1;
    }
    if (list == NULL) {
        *jobId = jobNumber;
        return 0;
    }
    bool one = list->next == NULL && list->start == list->end && list->step == 1;
    int index = list->start;
    freeIdxList(list);
    if (!one) {
        fprintf(stderr, "%s: %s.\n", word, "Illegal job array index. One element only");
        return -1;
    }
    *jobId = makeJobId(jobNumber, index);
    return 0;
}

int getJobIdList(const char *word, int64_t **ids)
{
    *ids = NULL;
    int jobNumber = 0;
    struct idxList *list = NULL;
    if (getJobIdIndexList(word, &jobNumber, &list) < 0)
        return -1;
    if (jobNumber == 0) {
        freeIdxList(list);
        return -1;
    }
    int room = IDX_STEP, count = 0;
    int64_t *out = (int64_t *)calloc((size_t)room, sizeof(int64_t));
    if (out == NULL) {
        freeIdxList(list);
        return -1;
    }
    if (list == NULL) {
        out[0] = jobNumber;
        *ids = out;
        return 1;
    }
    for (struct idxList *r = list; r != NULL; r = r->next) {
        // Without a reply an open range cannot be bounded: refused.
        if (r->end == INT_MAX) {
            freeIdxList(list);
            free(out);
            return -1;
        }
        for (int64_t idx = r->start; idx <= r->end; idx += r->step) {
            int64_t id = makeJobId(jobNumber, (int)idx);
            bool held = false;
            for (int i = 0; i < count && !held; i++)
                held = out[i] == id;
            if (held)
                continue;
            if (count == room) {
                int64_t *grown = (int64_t *)realloc(out, (size_t)(room + IDX_STEP) * sizeof(int64_t));
                if (grown == NULL) {
                    freeIdxList(list);
                    free(out);
                    return -1;
                }
                out = grown;
                room += IDX_STEP;
            }
            out[count++] = id;
        }
    }
    freeIdxList(list);
    *ids = out;
    return count;
}

// Jobs of one group or service class found by getJobIds; replaced each call.
static int64_t *jobIds2;

// The caller's options that "gontri" takes as they stand: QOPT_RUN,
// QOPT_CUR, QOPT_DONE and the top bit.
#define SEL_KEEP_CALLER 0x80000052u

static bool endsWith(const char *text, const char *tail)
{
    size_t n = strlen(text), m = strlen(tail);
    return n >= m && strcmp(text + n - m, tail) == 0;
}

// The options a command without job ids asks with, by its own name.
static unsigned int optionsByCommand(const char *cmd, unsigned int callerOptions, unsigned int options)
{
    if (strstr(cmd, "rupel") != NULL) {
        options = (options & ~QOPT_CUR) | QOPT_RUN | QOPT_SUSP;
    } else if (strstr(cmd, "gontri") != NULL) {
        if ((callerOptions & SEL_KEEP_CALLER) != 0)
            options = callerOptions;
        else if ((options & QOPT_CUR) == 0)
            options |= QOPT_LAST;
    } else if (endsWith(cmd, "tovrel") || endsWith(cmd, "tovrel.exe")) {
        if (zukParamIs_(ZP_ZUK_RESUME_ONLY_SUSPEND_JOB, "Y") && (options & QOPT_CUR) != 0)
            options = (options & ~QOPT_CUR) | QOPT_SUSP;
    }
    return options;
}

int getJobIds(int argc, char **argv, char *jobName, char *user, char *queue, char *host, int64_t **ids, int options,
              char *jobGroup, char *sla, char *app)
{
    unsigned int caller = (unsigned int)options;
    if ((caller & QOPT_R) != 0 && (caller & QOPT_JOB_GROUP) == 0 && jobName == NULL)
        caller &= ~QOPT_R;
    unsigned int opts = caller;
    if (opts == 0)
        opts = QOPT_LAST;
    // Only a job 0 word writes the option word.
    unsigned int given = 0;
    int64_t *found = NULL;
    int count = getSpecJobIds(argc, argv, &found, &given, NULL);
    bool jobZero = given == QOPT_CUR;
    if (jobZero)
        opts = QOPT_CUR;
    if ((caller & QOPT_EXTRA) != 0)
        opts |= QOPT_EXTRA | (jobZero ? 0 : QOPT_LAST);
    if (count > 0) {
        *ids = found;
        return count;
    }

    if (idSpecified % 2 == 0)
        idSpecified = 2;
    opts = optionsByCommand(argc > 0 && argv[0] != NULL ? argv[0] : "", caller, opts);
    bool byGroup = jobGroup != NULL || sla != NULL;
    opts |= QOPT_ARRAY;
    if ((opts & QOPT_DONE) != 0 || byGroup)
        opts &= ~QOPT_ARRAY;
    bool onlyLatest = false;
    if ((opts & QOPT_LAST) != 0 && byGroup) {
        opts = (opts & ~QOPT_LAST) | QOPT_CUR;
        onlyLatest = true;
    }

    struct jobInfoReq req;
    memset(&req, 0, sizeof req);
    req.options = (int)opts;
    req.userName = user;
    req.jobName = jobName;
    req.queueName = queue;
    req.hostName = host;
    req.appName = app;
    struct tms cpu;
    clock_t real = times(&cpu);
    struct jobInfoHeadExt *ext = zuk_openjobinfo_req(&req);
    logStep("zuk_openjobinfo_req", &cpu, real);
    struct jobInfoHead *head = ext != NULL ? ext->jobInfoHead : NULL;
    if (head == NULL) {
        jobInfoErr(0, jobName, user, queue, host, opts, app, NULL, NULL, 0, NULL, NULL);
        exit(-1);
    }
    int n = head->numJobs > 0 ? head->numJobs : 0;
    if (!byGroup || n == 0) {
        *ids = head->jobIds;
        count = n;
    } else {
        free(jobIds2);
        if ((jobIds2 = (int64_t *)calloc((size_t)n, sizeof(int64_t))) == NULL) {
            perror("calloc");
            exit(-1);
        }
        int64_t last = 0;
        time_t lastTime = 0;
        count = 0;
        for (int i = 0; i < n; i++) {
            int more = 0;
            real = times(&cpu);
            struct jobInfoEnt *job = zuk_readjobinfo(&more);
            logStep("zuk_readjobinfo", &cpu, real);
            if (job == NULL) {
                zuk_perror("zuk_readjobinfo");
                exit(-1);
            }
            const char *have = jobGroup != NULL ? job->submit.jobGroup : job->submit.sla;
            const char *want = jobGroup != NULL ? jobGroup : sla;
            if (have == NULL || strcmp(have, want) != 0)
                continue;
            if (onlyLatest)
                findLastJob(job, &last, &lastTime);
            else
                jobIds2[count++] = job->jobId;
        }
        if (onlyLatest && last != 0)
            jobIds2[count++] = last;
        if (count == 0) {
            if (jobGroup != NULL)
                fprintf(stderr, "No job found in job group %s\n", jobGroup);
            else
                fprintf(stderr, "No job found in service class %s\n", sla);
        }
        *ids = jobIds2;
    }
    real = times(&cpu);
    zuk_closejobinfo();
    logStep("zuk_closejobinfo", &cpu, real);
    return count;
}
