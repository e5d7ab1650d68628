// The GPU allocation message that job finish records keep under the usage key
// "JOB_GPU_ALLOC": the five allocation texts as NAME="text" one after another,
// built from a job's allocation and read back into a job record; and the text
// form of an MPS shared allocation.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.gpustr.h"
#include "zuk.hosts.h"

// Room for the five names, their "=" signs and quotes.
#define GPU_MSG_EXTRA 128
#define MPS_TEXT_BUF 8192

static const char usageKey[] = "JOB_GPU_ALLOC";
static const char parseLabel[] = "parsePersistenceLogToGPUAlloc";

// Measures first and writes second, so the buffer never has to grow. NULL texts are left out, and
// a set with none gives an empty string, not NULL. Values go in unescaped, so a text must not hold
// a double quote, which the decoder takes as its end. The caller frees the result.
char *encodeGPULogMessage(GPUJobPersistAlloc *set)
{
    static const char fn[] = "encodeGPULogMessage";
    if (set == NULL)
        return NULL;
    // The five names take 51 characters, their signs and quotes 15 and the terminator 1: 67 of the
    // 128 spare bytes, so snprintf below never truncates and used stays below total.
    size_t total = GPU_MSG_EXTRA;
    for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
        if (set[i] != NULL)
            total += strlen(set[i]);
    char *msg = (char *)calloc(total, 1);
    if (msg == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return NULL;
    }
    size_t used = 0;
    for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
        if (set[i] != NULL)
            used += (size_t)snprintf(msg + used, total - used, "%s=\"%s\"", gpuPersistName_(i), set[i]);
    return msg;
}

// Walks the message name by name and goes on behind each closing quote, so an "=" inside a value
// is never taken for the end of a name. A message with no "=" at all yields 0 and a set of NULL
// texts. A failure after the set is made frees it and leaves *set NULL.
int decodeGPULogMessage(GPUJobPersistAlloc **set, const char *message)
{
    static const char fn[] = "decodeGPULogMessage";
    if (set == NULL)
        return -1;
    *set = NULL;
    if (message == NULL || message[0] == '\0')
        return -1;
    int rc = createGPUJobPersistAlloc(set, fn);
    if (rc != 0)
        return rc;
    // The loop writes terminators into the text, and message is const.
    std::string copy = message;
    char *p = &copy[0];
    char *eq;
    while ((eq = strchr(p, '=')) != NULL) {
        *eq = '\0';
        int index = -1;
        for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
            if (strcmp(p, gpuPersistName_(i)) == 0)
                index = i;
        if (index < 0) {
            if (gpuLogOn_())
                zo_syslog(LOG_DEBUG, "%s: GPU allocation message <%s> format error", fn, p);
            freeGPUJobPersistAlloc(set);
            return -1;
        }
        // The character after "=" is the opening quote; a message that ends
        // there has no value at all.
        char *close = eq[1] != '\0' ? strchr(eq + 2, '"') : NULL;
        if (close == NULL) {
            if (gpuLogOn_())
                zo_syslog(LOG_DEBUG, "%s: fail to get the end of allocation string <%s>", fn, eq + 1);
            freeGPUJobPersistAlloc(set);
            return -1;
        }
        *close = '\0';
        char *value = strdup(eq + 2);
        if (value == NULL) {
            freeGPUJobPersistAlloc(set);
            return -1;
        }
        // A name that comes twice keeps its last value; the earlier copy is released first.
        free((*set)[index]);
        (*set)[index] = value;
        p = close + 1;
    }
    return 0;
}

// Generates the texts, encodes them and drops them again, so *set is only a working slot and is
// NULL once generation was tried. The result belongs to the caller; NULL stands for a job without
// hosts as well as for a failure.
char *convertGPUAlloc2Msg(GPUJobPersistAlloc **set, struct gpuJobData *job, const char *jobIdText,
                          const char *cluster)
{
    static const char fn[] = "convertGPUAlloc2Msg";
    if (set == NULL || job == NULL || job->num_hosts < 1 || job->hData == NULL)
        return NULL;
    // Mode 2 asks for the attribute texts too; mode 1 would give GPU_ALLOC alone.
    if (generateGPUPersistAllocString(set, job, 2, cluster) != 0) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG, "%s: Generate GPU ALLOC IDs string failure for job <%s>", fn,
                      jobIdText != NULL ? jobIdText : "");
        return NULL;
    }
    dumpGPUJobPersistAlloc(*set);
    char *msg = encodeGPULogMessage(*set);
    freeGPUJobPersistAlloc(set);
    return msg;
}

// Hangs the message on the first usage entry, whatever the count, and makes that entry when the
// list is empty; host is used only then. A job that gives no message is an error, but a NULL count
// or list is not.
int fillGPUAllocForPersistenceLog(const char *host, int *count, struct gRusage **list, struct gpuJobData *job,
                                  const char *jobIdText)
{
    if (count == NULL || list == NULL)
        return 0;
    GPUJobPersistAlloc *set = NULL;
    char *msg = convertGPUAlloc2Msg(&set, job, jobIdText, NULL);
    freeGPUJobPersistAlloc(&set);
    if (msg == NULL)
        return -1;
    bool created = false;
    if (*count < 1) {
        *list = (struct gRusage *)calloc(1, sizeof **list);
        if (*list == NULL || ((*list)->hostName = strdup(host != NULL ? host : "")) == NULL) {
            free(*list);
            *list = NULL;
            free(msg);
            return -1;
        }
        *count = 1;
        // Remembered so that a failed addKeyValue takes back only an entry made here and leaves a
        // list the caller brought.
        created = true;
    }
    int rc = 0;
    if (addKeyValue(&(*list)[0].kvs, &(*list)[0].numkvs, usageKey, msg) != 0) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG, "%s: Fail to add GPU allocation to key/val pair for job <%s>",
                      "fillGPUAllocForPersistence", jobIdText != NULL ? jobIdText : "");
        rc = -1;
        if (created)
            freegRusage(count, list);
    }
    free(msg);
    return rc;
}

// Decodes in two steps, message to texts and texts to structure, and touches the job only after
// both succeeded, so a bad message leaves the allocation it already had. A NULL message counts as
// nothing to do; an empty one fails in the decoder.
int fillJobGpuAllocFromEventMsg(const char *message, struct jobInfoEnt *job)
{
    if (message == NULL)
        return 0;
    if (job == NULL)
        return -1;
    GPUJobPersistAlloc *set = NULL;
    if (decodeGPULogMessage(&set, message) != 0) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG, "%s: fail to decode the GPU allocation message for job <%s>", parseLabel,
                      zuk_jobid2str(job->jobId));
        return -1;
    }
    struct gpuJobData *alloc = (struct gpuJobData *)calloc(1, sizeof *alloc);
    if (alloc == NULL) {
        freeGPUJobPersistAlloc(&set);
        return -1;
    }
    if (parseGPUPersistAllocString(set, alloc, NULL) != 0) {
        if (gpuLogOn_())
            zo_syslog(LOG_DEBUG, "%s: fail to parse the GPU allocation strings for job <%s>", parseLabel,
                      zuk_jobid2str(job->jobId));
        freeGPUJobData(alloc);
        free(alloc);
        freeGPUJobPersistAlloc(&set);
        return -1;
    }
    if (job->ext.gpuAlloc != NULL) {
        freeGPUJobData(job->ext.gpuAlloc);
        free(job->ext.gpuAlloc);
    }
    job->ext.gpuAlloc = alloc;
    freeGPUJobPersistAlloc(&set);
    return 0;
}

// Returns 0 when the first match for the key was read or entry is NULL, -1 when its message could
// not be used and -2 when the key is absent. Later duplicates of the key are not looked at.
int fillGPUAllocFromJobFinishLog(struct gRusage *entry, struct jobInfoEnt *job)
{
    if (entry == NULL)
        return 0;
    const char *jobText = job != NULL ? zuk_jobid2str(job->jobId) : "";
    for (int i = 0; entry->kvs != NULL && i < entry->numkvs; i++) {
        if (entry->kvs[i].key == NULL || strcmp(entry->kvs[i].key, usageKey) != 0)
            continue;
        if (fillJobGpuAllocFromEventMsg(entry->kvs[i].value, job) != 0) {
            if (gpuLogOn_())
                zo_syslog(LOG_DEBUG, "%s: fillJobGpuAllocFromEventMsg() failed ", parseLabel);
            return -1;
        }
        return 0;
    }
    if (gpuLogOn_())
        zo_syslog(LOG_DEBUG, "%s: Not find JOB_GPU_ALLOC in gpuRusage kvs for job <%s>", parseLabel, jobText);
    return -2;
}

char *MPSSharedAlloc2Str(const struct MPSSharedAlloc *alloc)
{
    if (alloc == NULL)
        return NULL;
    // The four numbers need at most 56 characters: 20 for the id, 11 for each value and 3 colons.
    char buf[MPS_TEXT_BUF];
    snprintf(buf, sizeof buf, "%lld:%d:%d:%d", (long long)alloc->jobId, alloc->value[0], alloc->value[1],
             alloc->value[2]);
    return strdup(buf);
}

struct MPSSharedAlloc *str2MPSSharedAlloc(const char *text)
{
    if (text == NULL)
        return NULL;
    char *copy = strdup(text);
    if (copy == NULL)
        return NULL;
    int n = 0;
    char **pieces = batchlib::splitString(copy, ':', &n);
    struct MPSSharedAlloc *alloc = NULL;
    // Pieces beyond the fourth are ignored: "12:1:0:3:9" gives jobId 12 and values 1, 0 and 3. A
    // piece that is not a number reads as 0.
    if (pieces != NULL && n > 0 && (alloc = (struct MPSSharedAlloc *)calloc(1, sizeof *alloc)) != NULL) {
        // Fields the text does not hold stay 0.
        alloc->jobId = strtoll(pieces[0], NULL, 10);
        for (int i = 1; i < n && i <= 3; i++)
            alloc->value[i - 1] = (int32_t)strtol(pieces[i], NULL, 10);
    }
    free(pieces);
    free(copy);
    return alloc;
}
