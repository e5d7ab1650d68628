// GPU allocation records of a job and a host: deep copies (a GPU shared by
// several tasks becomes one copy per holder), the debug dump, the tables of
// GPU data by host and of running GPU jobs, and the reference counts that a
// job's allocation decoded from the wire needs before it can be released.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "lib.host.h"
#include "lib.table.h"
#include "zuk.gpustr.h"
#include "zuk.util.h"

// Room for an official host name.
#define OFFICIAL_HOST_BUF 1025


// Releases, copies, logs and indexes the records of GPUs given to jobs and hosts. A job record
// holds hosts, a host holds tasks and a task holds pointers to GPU records; the copy functions
// follow that nesting down to copyGPUData. In a job copy, a level that fails releases what it
// built before the level above cleans up its own part. A copy does not take over the source's ref,
// while mergeGpuData4Job sets ref from the pointers it meets in a job. The host table points to
// records it does not copy, and the job table uses just its keys.
void freeMPSEnvs(struct MPSEnvs *envs)
{
    if (envs == NULL)
        return;
    // The array is tested as well as the count, so a record with a count but no array is still
    // released.
    for (int i = 0; envs->envs != NULL && i < envs->num; i++) {
        free(envs->envs[i].key);
        free(envs->envs[i].value);
    }
    free(envs->envs);
    free(envs);
}

// ---- Copies -----------------------------------------------------------------

static int copyKvs(struct keyVal **to, int *toCount, const struct keyVal *from, int count)
{
    *to = NULL;
    *toCount = 0;
    // Nothing to copy is a success and leaves NULL and 0 in the outputs.
    if (from == NULL || count < 1)
        return 0;
    struct keyVal *kvs = (struct keyVal *)calloc((size_t)count, sizeof *kvs);
    if (kvs == NULL)
        return -1;
    for (int i = 0; i < count; i++) {
        // A missing key or value becomes an empty string, so a NULL from strdup can only mean that
        // memory ran out.
        kvs[i].key = strdup(from[i].key != NULL ? from[i].key : "");
        kvs[i].val = strdup(from[i].val != NULL ? from[i].val : "");
        if (kvs[i].key == NULL || kvs[i].val == NULL) {
            // Runs up to and including i, because one half of the current pair may have been
            // allocated; free accepts NULL for the other.
            for (int j = 0; j <= i; j++) {
                free(kvs[j].key);
                free(kvs[j].val);
            }
            free(kvs);
            zo_syslog(LOG_ERR, failedMsg_, "copyKeyValuePair", "strdup");
            return -1;
        }
    }
    *to = kvs;
    *toCount = count;
    return 0;
}

template <typename T> static bool copyArray(T **to, const T *from, int count)
{
    *to = NULL;
    // An empty source counts as copied and leaves *to NULL, so false means that memory ran out.
    if (from == NULL || count < 1)
        return true;
    if ((*to = (T *)malloc(sizeof(T) * (size_t)count)) == NULL)
        return false;
    // A byte copy, so T must be plain data without pointers of its own.
    memcpy(*to, from, sizeof(T) * (size_t)count);
    return true;
}

int copyGPUData(struct gpuData *to, const struct gpuData *from)
{
    static const char fn[] = "copyGPUData";
    // to and from must be different records, since the old contents of to are freed before from is
    // read.
    if (to == NULL || from == NULL)
        return -1;
    // The old contents go whoever else holds the record; its count stays.
    int ref = to->ref;
    to->ref = 0;
    freeGPUData(to);
    to->ref = ref;
    if (from->bdata != NULL) {
        struct gpuBasicData *bd = (struct gpuBasicData *)calloc(1, sizeof *bd);
        if (bd == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "dst->bdata");
            return -1;
        }
        to->bdata = bd;
        *bd = *from->bdata;
        // The structure copy has left bd pointing at the source's strings and mask. All three are
        // replaced before the test below, because a jump to fail with one still shared would free
        // memory that from owns.
        bd->model = strdup(from->bdata->model != NULL ? from->bdata->model : "");
        bd->socketid = strdup(from->bdata->socketid != NULL ? from->bdata->socketid : "");
        bd->nvbits.mask = NULL;
        bool maskOk = copyArray(&bd->nvbits.mask, from->bdata->nvbits.mask, from->bdata->nvbits.num_seg);
        if (bd->model == NULL || bd->socketid == NULL || !maskOk)
            goto fail;
    }
    if (from->edata != NULL) {
        struct gpuExtData *ed = (struct gpuExtData *)calloc(1, sizeof *ed);
        if (ed == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "dst->edata");
            goto fail;
        }
        to->edata = ed;
        *ed = *from->edata;
        // All three lists are cleared before the first copy. The || chain stops at the first
        // failure, and a list not yet reached would otherwise still point into from when the
        // cleanup frees it.
        ed->runJobIDs = ed->suspJobIDs = ed->pendJobIDs = NULL;
        if (!copyArray(&ed->runJobIDs, from->edata->runJobIDs, ed->numRUN) ||
            !copyArray(&ed->suspJobIDs, from->edata->suspJobIDs, ed->numSUSP) ||
            !copyArray(&ed->pendJobIDs, from->edata->pendJobIDs, ed->numPEND))
            goto fail;
    }
    if (copyKvs(&to->kvs, &to->numkvs, from->kvs, from->numkvs) != 0)
        goto fail;
    to->id = from->id;
    return 0;
fail:
    // The count is set to 0 for the release and put back afterwards, as at the start, so the
    // caller keeps an emptied record with its own ref.
    to->ref = 0;
    freeGPUData(to);
    to->ref = ref;
    return -1;
}

int copyGPUJobHostData(struct gpuJobHostData *to, const struct gpuJobHostData *from)
{
    static const char fn[] = "copyGPUJobHostData";
    if (to == NULL || from == NULL || from->hostname == NULL || from->num_task < 1 || from->tdata == NULL)
        return -1;
    // Allocated before to is touched, so a failure here leaves to unchanged.
    struct gpuTaskData *tdata = (struct gpuTaskData *)calloc((size_t)from->num_task, sizeof *tdata);
    if (tdata == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "dst->tdata");
        return -1;
    }
    // Earlier pointers in to are overwritten, not released, so to must not own anything on entry.
    memset(to, 0, sizeof *to);
    to->tdata = tdata;
    // Set before the tasks are filled. That suits the cleanup at fail, because calloc has left the
    // tasks not yet reached with zero counts and NULL pointers.
    to->num_task = from->num_task;
    to->ngpus = from->ngpus;
    to->memrsv = from->memrsv;
    if ((to->hostname = strdup(from->hostname)) == NULL)
        goto fail;
    for (int t = 0; t < from->num_task; t++) {
        const struct gpuTaskData *src = &from->tdata[t];
        struct gpuTaskData *dst = &tdata[t];
        dst->taskid = src->taskid;
        // A source task with a count but no array becomes a task with 0 GPUs, so count and array
        // agree in the copy.
        if (src->ngpus > 0 && src->gdata != NULL) {
            if ((dst->gdata = (struct gpuData **)calloc((size_t)src->ngpus, sizeof(void *))) == NULL) {
                zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "gdata");
                goto fail;
            }
            dst->ngpus = src->ngpus;
            for (int g = 0; g < src->ngpus; g++) {
                // An empty slot stays empty at the same index, unlike in copyGPUHostData, which
                // closes such gaps.
                if (src->gdata[g] == NULL)
                    continue;
                if ((dst->gdata[g] = (struct gpuData *)calloc(1, sizeof(struct gpuData))) == NULL) {
                    zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", "gdata[j]");
                    goto fail;
                }
                // The new record comes zeroed from calloc and copyGPUData keeps the target's
                // count, so the copy has ref 0 whatever the source had.
                if (copyGPUData(dst->gdata[g], src->gdata[g]) != 0)
                    goto fail;
            }
        }
        if (copyKvs(&dst->kvs, &dst->numkvs, src->kvs, src->numkvs) != 0)
            goto fail;
    }
    if (copyKvs(&to->kvs, &to->numkvs, from->kvs, from->numkvs) != 0)
        goto fail;
    return 0;
fail:
    freeGPUJobHostData(to);
    return -1;
}

int copyGPUJobData(struct gpuJobData **to, const struct gpuJobData *from)
{
    if (to == NULL || from == NULL || from->num_hosts < 1 || from->hData == NULL)
        return -1;
    // An existing record is emptied and used again, which relies on freeGPUJobData leaving the
    // record itself allocated. Otherwise a new one is made, and it belongs to the caller.
    if (*to != NULL) {
        freeGPUJobData(*to);
    } else if ((*to = (struct gpuJobData *)calloc(1, sizeof(struct gpuJobData))) == NULL) {
        return -1;
    }
    struct gpuJobData *job = *to;
    job->hData = (struct gpuJobHostData *)calloc((size_t)from->num_hosts, sizeof(struct gpuJobHostData));
    if (job->hData == NULL) {
        zo_syslog(LOG_ERR, failedItemMsg_, "copyGPUJobData", "calloc", "hData");
        return -1;
    }
    for (int h = 0; h < from->num_hosts; h++) {
        if (copyGPUJobHostData(&job->hData[h], &from->hData[h]) != 0) {
            // Stops before h, because copyGPUJobHostData has already released the host that
            // failed.
            for (int k = 0; k < h; k++)
                freeGPUJobHostData(&job->hData[k]);
            free(job->hData);
            job->hData = NULL;
            job->num_hosts = 0;
            return -1;
        }
    }
    // Set last, so the count covers hosts that are completely copied.
    job->num_hosts = from->num_hosts;
    return 0;
}

int copyGPUHostData(struct gpuHostData *to, const struct gpuHostData *from)
{
    if (to == NULL || from == NULL || from->ngpus < 1 || from->gdata == NULL)
        return -1;
    if ((to->gdata = (struct gpuData **)calloc((size_t)from->ngpus, sizeof(void *))) == NULL)
        return -1;
    to->ngpus = from->ngpus;
    to->avail_shared_ngpus = from->avail_shared_ngpus;
    to->avail_excl_ngpus = from->avail_excl_ngpus;
    to->alloc_jsexcl_ngpus = from->alloc_jsexcl_ngpus;
    // Filled slots are packed to the front while ngpus keeps the source's count: {A, NULL, B}
    // becomes {A, B, NULL} with ngpus 3. Readers must therefore expect NULL entries, and an index
    // may differ from the source's.
    int next = 0;
    for (int g = 0; g < from->ngpus; g++) {
        if (from->gdata[g] == NULL)
            continue;
        struct gpuData *gd = (struct gpuData *)calloc(1, sizeof *gd);
        if (gd == NULL)
            return -1;
        if (copyGPUData(gd, from->gdata[g]) != 0) {
            // copyGPUData cleans up the contents on failure but not the record, which was
            // allocated here.
            free(gd);
            return -1;
        }
        to->gdata[next++] = gd;
    }
    struct keyVal *kvs;
    int n;
    // Copied into locals first, so to->kvs and to->numkvs change only on success.
    if (copyKvs(&kvs, &n, from->kvs, from->numkvs) != 0)
        return -1;
    to->kvs = kvs;
    to->numkvs = n;
    return 0;
}

// ---- Debug dump -------------------------------------------------------------

int encodeNvlinkStringForGPU(struct nvlinkBits *bits, char **text)
{
    *text = NULL;
    // Without links the result is 0 with *text NULL, so a caller has to test the pointer as well
    // as the code.
    if (bits == NULL || bits->ngpus == 0 || bits->num_seg == 0)
        return 0;
    int capacity = 32;
    for (int i = 0; i < bits->ngpus; i++) {
        // Bit i sits in word i / 32 at position i % 32, so GPU 37 is bit 5 of word 1. A missing
        // mask or a word beyond num_seg reads as 0. With 3 GPUs and a first word of 5 the text is
        // "101".
        int word = i / 32;
        bool set = bits->mask != NULL && word < bits->num_seg && (bits->mask[word] >> (i % 32) & 1) != 0;
        int rc = addGPUPersistAllocString(text, &capacity, set ? "1" : "0", 1, "encodeNvlinkStringForGPU");
        if (rc != 0) {
            // The text built so far is dropped, so the caller gets either the whole string or
            // NULL. On success the caller frees it.
            free(*text);
            *text = NULL;
            return rc;
        }
    }
    return 0;
}

int addGPUPersistAllocString(char **text, int *capacity, const char *piece, int length, const char *caller)
{
    static const char fn[] = "addGPUPersistAllocString";
    if (text == NULL || capacity == NULL || piece == NULL)
        return -1;
    // The first call allocates the buffer, and zeroed memory makes strlen below give 0. A capacity
    // below 1 is raised to 1 to hold the terminator.
    if (*text == NULL) {
        if ((*text = (char *)calloc((size_t)(*capacity > 0 ? *capacity : 1), 1)) == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "calloc", caller);
            return -1;
        }
        if (*capacity < 1)
            *capacity = 1;
    }
    int used = (int)strlen(*text);
    // Equality also grows the buffer, because the terminator needs a byte. With capacity 32, 31
    // characters used and 1 to add, the new size is 31 + 1 + 512 = 544.
    if (*capacity <= used + length) {
        int grown = used + length + 512;
        char *p = (char *)realloc(*text, (size_t)grown);
        // realloc leaves the old block valid on failure, so *text still holds the earlier text and
        // remains the caller's to free.
        if (p == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "realloc", caller);
            return -1;
        }
        *text = p;
        *capacity = grown;
    }
    // Copies exactly length bytes, so piece needs no terminator but must have that many bytes.
    memcpy(*text + used, piece, (size_t)length);
    (*text)[used + length] = '\0';
    return 0;
}

void dumpGPUData(struct gpuData *gd)
{
    if (gd == NULL)
        return;
    if (gd->bdata != NULL) {
        struct gpuBasicData *bd = gd->bdata;
        char *nvlink = NULL;
        // The result is not tested: without links or after a failure nvlink is NULL, which is
        // logged as "-" and is harmless to free.
        encodeNvlinkStringForGPU(&bd->nvbits, &nvlink);
        zo_syslog(LOG_DEBUG2,
                  "[ID:%d, REF: %d, MODEL:%s, MTOTAL:%d MB, FACTOR: %d.%d, AVAILMEM: %d KB, RSV: %d KB, "
                  "SOCKET: %s, NVLINK: %s",
                  gd->id, gd->ref, bd->model != NULL ? bd->model : "", bd->mtotal, bd->major_factor,
                  bd->minor_factor, bd->avail_mem, bd->rsv_mem, bd->socketid != NULL ? bd->socketid : "",
                  nvlink != NULL ? nvlink : "-");
        free(nvlink);
    } else {
        zo_syslog(LOG_DEBUG2,
                  "[ID:%d, REF: %d, MODEL:-, MTOTAL:- KB, FACTOR: -, AVAILMEM: - MB, RSV: - KB, NVLINK: -", gd->id,
                  gd->ref);
    }
    if (gd->edata != NULL) {
        struct gpuExtData *ed = gd->edata;
        // The precision limits status and error to the size of their fields, so a text that fills
        // its field without a terminator is not read past the end.
        zo_syslog(LOG_DEBUG2, "[ID:%d, REF: %d, TEMP: %d, ECC: %d, PSTATE: %d, UT: %.2f, MUT: %.2f, status: %.*s, "
                              "error: %.*s]",
                  gd->id, gd->ref, ed->temp, ed->ecc, ed->pstate, ed->ut, ed->mut, (int)sizeof ed->status,
                  ed->status, (int)sizeof ed->error, ed->error);
    }
}

void dumpGPUJobHostData(struct gpuJobHostData *host)
{
    static const char fn[] = "dumpGPUJobHostData";
    if (host == NULL)
        return;
    zo_syslog(LOG_DEBUG2, "%s: [Host: %s, %d GPUs, %d Tasks, %d KB memrsv]", fn,
              host->hostname != NULL ? host->hostname : "", host->ngpus, host->num_task, host->memrsv);
    // The array is tested along with the count, so a partly filled record can be logged as well.
    for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
        struct gpuTaskData *task = &host->tdata[t];
        zo_syslog(LOG_DEBUG2, "%s: \t[Task %d: %d GPUs]", fn, task->taskid, task->ngpus);
        for (int g = 0; task->gdata != NULL && g < task->ngpus; g++)
            dumpGPUData(task->gdata[g]);
    }
}

void dumpGPUJobData(struct gpuJobData *job, int64_t jobId)
{
    static const char fn[] = "dumpGPUJobData";
    char id[ZUK_JOBID_TEXT_LEN];
    zuk_jobid2str_r(jobId, id);
    // A job without an allocation still gets a line, marked NA, so the log shows that the dump was
    // asked for.
    if (job == NULL) {
        zo_syslog(LOG_DEBUG2, "%s: =====Job <%s> GPU ALLOC[NA]=====", fn, id);
        return;
    }
    zo_syslog(LOG_DEBUG2, "%s: =====Job <%s> GPU ALLOC[%d hosts]=====", fn, id, job->num_hosts);
    for (int h = 0; job->hData != NULL && h < job->num_hosts; h++)
        dumpGPUJobHostData(&job->hData[h]);
    zo_syslog(LOG_DEBUG2, "%s: =====End of GPU ALLOC=====", fn);
}

// ---- Tables -----------------------------------------------------------------

// The official name of a host, or the name as given.
static const char *officialKey(const char *name, char *buf, int size)
{
    // The result may lie in buf, so the callers keep buf alive until the table call is done.
    // Adding and looking up both go through here, so a host stored under one name is found under
    // another with the same official name.
    const char *official = ns_getHostNameByName_(name, buf, size);
    return official != NULL ? official : name;
}

int add2GPUHDataTab(void *record, hTab *tab)
{
    // Reads the start of the record as a pointer to the host name, so a type stored in this table
    // must have that pointer as its first member.
    const char *name = record != NULL ? *(const char **)record : NULL;
    if (name == NULL || tab == NULL)
        return -1;
    char buf[OFFICIAL_HOST_BUF];
    int isNew = 0;
    hEnt *ent = h_addEnt_(tab, officialKey(name, buf, sizeof buf), &isNew);
    if (ent == NULL) {
        zo_syslog(LOG_ERR, failedMsg_, "add2GPUHDataTab", "h_addEnt_");
        return -1;
    }
    // A host that is already present is refused, and its entry keeps the earlier record.
    if (!isNew)
        return -1;
    void **cell = (void **)calloc(1, sizeof(void *));
    if (cell == NULL) {
        // Takes the new entry out again, so a later try for this host is not refused as a
        // duplicate.
        h_rmEnt_(tab, ent);
        return -1;
    }
    *cell = record;
    // The entry holds a small cell that points to the record. Releasing the cell alone leaves the
    // record intact, and getGPUHDataFromTab has to go through both pointers.
    ent->data = cell;
    return 0;
}

void *getGPUHDataFromTab(const char *host, hTab *tab)
{
    if (host == NULL || tab == NULL)
        return NULL;
    char buf[OFFICIAL_HOST_BUF];
    hEnt *ent = h_getEnt_(tab, officialKey(host, buf, sizeof buf));
    if (ent == NULL || ent->data == NULL) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG, "%s: cannot find the gpu data on host <%s>", "getGPUHDataFromTab", host);
        return NULL;
    }
    return *(void **)ent->data;
}

static bool badGpuJobId(int64_t jobId)
{
    // Zero and negative ids are refused by both job table functions before a key is built.
    return jobId <= 0;
}

int addGPUJob2HostTab(int64_t jobId, hTab *tab)
{
    if (tab == NULL || badGpuJobId(jobId))
        return -1;
    char id[ZUK_JOBID_TEXT_LEN];
    int isNew;
    // isNew is not looked at, so adding a job twice succeeds and leaves one entry. No data is
    // attached: the presence of the key is the information.
    if (h_addEnt_(tab, zuk_jobid2str_r(jobId, id), &isNew) == NULL) {
        zo_syslog(LOG_ERR, failedMsg_, "addGPUJob2HostTab", "h_addEnt_");
        return -1;
    }
    return 0;
}

int removeGPUJobFromHostTab(int64_t jobId, hTab *tab)
{
    if (tab == NULL || badGpuJobId(jobId))
        return -1;
    char id[ZUK_JOBID_TEXT_LEN];
    zuk_jobid2str_r(jobId, id);
    if (gpuLogOn_())
        zo_syslog(LOG_DEBUG, "%s: remove job <%s> from gpu job table", "removeGPUJobFromHostTab", id);
    hEnt *ent = h_getEnt_(tab, id);
    // A job that is not in the table is no error, so removing it twice also returns 0.
    if (ent != NULL)
        h_rmEnt_(tab, ent);
    return 0;
}

// ---- Wire allocations -------------------------------------------------------

int mergeGpuData4Job(struct gpuJobData *job, int)
{
    if (job == NULL) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG3, "%s: gjdata is NULL. ", "mergeGpuData4Job");
        return -1;
    }
    // The key holds the whole host name: long names neither overrun nor merge.
    std::unordered_map<std::string, struct gpuData *> seen;
    for (int h = 0; job->hData != NULL && h < job->num_hosts; h++) {
        struct gpuJobHostData *host = &job->hData[h];
        // The host name is part of the key because GPU ids repeat from host to host: id 0 on hosts
        // a and b gives "0@a" and "0@b", which are counted apart.
        std::string suffix = "@";
        suffix.append(host->hostname != NULL ? host->hostname : "");
        for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
            struct gpuTaskData *task = &host->tdata[t];
            for (int g = 0; task->gdata != NULL && g < task->ngpus; g++) {
                struct gpuData *gd = task->gdata[g];
                if (gd == NULL)
                    continue;
                std::string key = std::to_string(gd->id);
                key.append(suffix);
                // emplace succeeds only for the first sighting, which sets ref to 1 whatever it
                // held before. If two tasks of a host point to the same record, the second raises
                // it to 2. The map is local, so a later call counts afresh instead of adding to
                // the old numbers.
                auto hit = seen.emplace(key, gd);
                if (hit.second)
                    gd->ref = 1;
                else
                    gd->ref++;
            }
        }
    }
    return 0;
}

char *findSockid4Gpu(const char *gpuId, struct gpuJobData *job)
{
    if (gpuId == NULL || job == NULL || job->num_hosts < 1 || job->hData == NULL)
        return NULL;
    int id = atoi(gpuId);
    // Only the first host of the job is searched.
    struct gpuJobHostData *host = &job->hData[0];
    for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
        struct gpuTaskData *task = &host->tdata[t];
        for (int g = 0; task->gdata != NULL && g < task->ngpus; g++) {
            struct gpuData *gd = task->gdata[g];
            if (gd == NULL || gd->id != id)
                continue;
            // The first record with this id decides: if it has no socket id the result is NULL,
            // and later tasks are not searched.
            if (gd->bdata == NULL || gd->bdata->socketid == NULL)
                return NULL;
            // A copy that the caller must free; it stays valid after the job record is released.
            return strdup(gd->bdata->socketid);
        }
    }
    return NULL;
}
