// JOB_STATUS: a job's new status and reasons, its CPU time and usage so far,
// exit data, and for an exited or done job the usage per execution host;
// later versions add the cluster ids, sequence numbers, array indices and a
// GPU usage list whose first value is merged into the matching host's usage.
#include "zuk.evjobstatus.h"
#include "zuk.evfield.h"
#include "lib.misc.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <new>
#include <string_view>
#include <unordered_map>

// Single bits of jStatus, tested together as the mask 0x60, so other bits set beside them do not
// matter.
static const int STATUS_EXITED = 0x20, STATUS_DONE = 0x40;
// Counts the terminating zero: a name of 255 characters is taken, one of 256 is a format error.
static const size_t HOST_NAME_ROOM = 256;
static const char gpuUsageKey[] = "HOST_GPU_USAGE";

// Decides which optional fields a line holds. readJobStatus and writeJobStatus must agree on it,
// and jStatus has to be read before it is asked.
static int ended(const struct jobStatusLog *rec)
{
    return (rec->jStatus & (STATUS_EXITED | STATUS_DONE)) != 0;
}

// Leaves the message with the column of cp and the number of the failing field, and gives back the
// format error so that a caller can return it directly.
static int failAt(const char *cp, const char *literal, int field)
{
    evMessage_(literal, evColumn_(cp), field);
    return ZUKE_EVENT_FORMAT;
}

int allocHostPairs_(struct hostRusage *host, int pairs)
{
    // The outer block is attached to the host before the inner one is asked for, so a failure
    // halfway leaves it reachable from the host rather than lost.
    if ((host->extInfo = (PKVPs *)evCalloc_(1, sizeof(PKVPs))) == NULL ||
        (host->extInfo->param =
             (struct param_entry *)evCalloc_((size_t)pairs, sizeof(struct param_entry))) == NULL)
        return ZUKE_NO_MEM;
    // Set only once both blocks exist, so the count does not promise entries that were not
    // allocated.
    host->extInfo->num = pairs;
    return 0;
}

// A host: name, four longs and the pair count in one group, then the pairs
// as blank-free words.
static int readUsageHost(char **cp, struct hostRusage *host)
{
    static const char literal[] = "%s offset[%d:%d]: host rusage";
    // The group is parsed on a cursor of its own. *cp stays at the start of the host until all six
    // fields are read, so a message gives the column where the host begins.
    const char *at = *cp, *word;
    size_t len = evTakeWord_(&at, &word);
    if (len == 0 || len >= HOST_NAME_ROOM)
        return failAt(*cp, literal, 1);
    long long v[5];
    // The name is field 1, so number i is field i + 2: a bad stime (i = 3) is reported as field 5,
    // a bad pair count as field 6.
    for (int i = 0; i < 5; i++)
        if (!evTakeNum_(&at, &v[i]))
            return failAt(*cp, literal, i + 2);
    if ((host->name = evStrndup_(word, len)) == NULL)
        return ZUKE_NO_MEM;
    host->mem = v[0];
    host->swap = v[1];
    host->utime = v[2];
    host->stime = v[3];
    *cp = (char *)at;
    evAdvance_(cp, 1);
    int pairs = (int)v[4];
    // A host without pairs ends here and gets no extInfo; mergeGpuUsage makes one later if it
    // needs it.
    if (pairs <= 0)
        return 0;
    // Each pair takes at least one character, so a count larger than the text left cannot be true.
    // A count of 1000 with 40 characters left is refused here, before memory is asked for it.
    // strnlen looks no further than the count itself.
    if (strnlen(*cp, (size_t)pairs) < (size_t)pairs)
        return failAt(*cp, "%s offset[%d:%d]: host rusage extend info", 1);
    if (allocHostPairs_(host, pairs) != 0)
        return ZUKE_NO_MEM;
    for (int k = 0; k < pairs; k++) {
        struct param_entry *e = &host->extInfo->param[k];
        // Key first, then value, each a word of its own. Strings already taken stay attached to
        // the host when a later one fails, for the record's release to find.
        for (char **field : {&e->key, &e->value}) {
            at = *cp;
            len = evTakeWord_(&at, &word);
            if (len == 0)
                return failAt(*cp, "%s offset[%d:%d]: host rusage extend info", 1);
            if ((*field = evStrndup_(word, len)) == NULL)
                return ZUKE_NO_MEM;
            *cp = (char *)at;
            evAdvance_(cp, 1);
        }
    }
    return 0;
}

// Reads the host count and then that many hosts in line order. A failure returns at once and
// releases nothing; the hosts read so far stay in rec.
static int readStatusUsages(char **cp, struct jobStatusLog *rec)
{
    int rc = evCount_(cp, &rec->numhRusage, "%s offset[%d:%d]: numhRusage");
    if (rc != 0)
        return rc;
    // A negative count becomes 0, so later loops and the GPU merge see an empty list.
    if (rec->numhRusage < 1) {
        rec->numhRusage = 0;
        return 0;
    }
    rec->hRusages = (struct hostRusage *)evCalloc_((size_t)rec->numhRusage, sizeof(struct hostRusage));
    if (rec->hRusages == NULL) {
        // Count and array have to agree: without the array the count must not stay positive.
        rec->numhRusage = 0;
        return ZUKE_NO_MEM;
    }
    // Hosts were announced but the line has ended.
    if (**cp == '\0')
        return ZUKE_EVENT_FORMAT;
    for (int i = 0; i < rec->numhRusage; i++)
        if ((rc = readUsageHost(cp, &rec->hRusages[i])) != 0)
            return rc;
    return 0;
}

// The GPU usage of a host shows in its host usage as one more entry; the
// first host of that name takes it.
static int mergeGpuUsage(struct hostRusage *host, const struct gRusage *gpu)
{
    if (host->extInfo == NULL && (host->extInfo = (PKVPs *)evCalloc_(1, sizeof(PKVPs))) == NULL)
        return ZUKE_NO_MEM;
    PKVPs *ext = host->extInfo;
    // Room for exactly one more entry. With 3 pairs the array grows to 4 and the new one goes to
    // index 3.
    struct param_entry *grown = (struct param_entry *)evRealloc_(
        ext->param, (size_t)(ext->num + 1) * sizeof(struct param_entry));
    if (grown == NULL)
        return ZUKE_NO_MEM;
    // Stored at once, because the old block may be gone after the call. If a string copy fails
    // below, the array is still valid and num still counts only the filled entries.
    ext->param = grown;
    // Built aside and added only when both strings exist. Reading kvs[0] needs a GPU entry with at
    // least one pair, which the caller has checked.
    struct param_entry e = {};
    if ((e.key = evStrdup_(gpuUsageKey)) == NULL ||
        (e.value = evStrdup_(gpu->kvs[0].value != NULL ? gpu->kvs[0].value : "")) == NULL) {
        evFree_(e.key);
        return ZUKE_NO_MEM;
    }
    ext->param[ext->num++] = e;
    return 0;
}

int readGpuUsage_(char **cp, int *count, struct gRusage **gpus, int numHosts,
                  struct hostRusage *hosts)
{
    int rc = evCount_(cp, count, "%s offset[%d:%d] numGPURusages");
    // A count of 0 or less is handed back as read with no list; readJobStatus turns a negative one
    // into 0 itself.
    if (rc != 0 || *count <= 0)
        return rc;
    *gpus = (struct gRusage *)evCalloc_((size_t)*count, sizeof(struct gRusage));
    if (*gpus == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    // The first host usage entry of each name, found once per GPU entry.
    std::unordered_map<std::string_view, int> firstHost;
    try {
        // Runs from the last host to the first so that the lowest index is written last. For hosts
        // a, b, a the name a is set to 2 and then overwritten with 0. The keys are views of the
        // host names, which must stay in place while the map is used; the merge changes only
        // extInfo.
        for (int i = numHosts - 1; hosts != NULL && i >= 0; i--)
            if (hosts[i].name != NULL)
                firstHost[hosts[i].name] = i;
    } catch (const std::bad_alloc &) {
        // Turned into an error number here, so that the exception does not leave a function whose
        // callers check return codes.
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < *count; i++) {
        struct gRusage *g = &(*gpus)[i];
        if ((rc = evHeapStr_(cp, &g->hostName, "GPURusage hostname", EV_AFTER_QUOTE)) ||
            (rc = evCount_(cp, &g->numkvs, "%s offset[%d:%d] gRusage->numkvs")))
            return rc;
        // An entry without pairs stays in the list with its host name, but has no first value to
        // merge.
        if (g->numkvs <= 0)
            continue;
        if ((g->kvs = (struct keyValue *)evCalloc_((size_t)g->numkvs, sizeof(struct keyValue))) == NULL) {
            g->numkvs = 0;
            return ZUKE_NO_MEM;
        }
        for (int k = 0; k < g->numkvs; k++)
            if ((rc = evHeapStr_(cp, &g->kvs[k].key, "GPURusage key", EV_AFTER_QUOTE)) ||
                (rc = evHeapStr_(cp, &g->kvs[k].value, "GPURusage value", EV_AFTER_QUOTE)))
                return rc;
        auto host = firstHost.find(g->hostName);
        // A name with no host usage is no failure; the entry is then only in the GPU list. Two
        // entries for one host add two pairs to it.
        if (host != firstHost.end() && (rc = mergeGpuUsage(&hosts[host->second], g)))
            return rc;
    }
    return 0;
}

// Takes the fields strictly in line order, each step moving cp and each later group guarded by the
// event version. A failure returns at once with rec partly filled; its strings and arrays are left
// for freeJobStatusLog.
int readJobStatus(char *line, struct jobStatusLog *rec)
{
    char *cp = line;
    int rc, endTime = 0, n = 0;
    // One format letter per pointer, in the same order; the f belongs to cpuTime. endTime goes
    // through a local int and is copied afterwards.
    if ((rc = evNums_(&cp, "ddddfdd",
                      {&rec->jobId, &rec->jStatus, &rec->reason, &rec->subreasons, &rec->cpuTime,
                       &endTime, &rec->ru},
                      "%s offset[%d:%d]: First 7 fields: jobId jStatus reason subreasons "
                      "cpuTime endTime ru")))
        return rc;
    rec->endTime = endTime;
    if (rec->ru) {
        // The 19 usage numbers are there only when ru is not 0. got is how many were converted and
        // n how many characters they took.
        int got = str2zorRu(cp, &rec->zorRusage, &n);
        if (evScanned_(&cp, got, 19, n,
                       "%s offset[%d:%d]: zorRusage 19 fields: utime stime maxrss ixrss ismrss "
                       "idrss isrss minflt majflt nswap inblock oublock ioch msgsnd msgrcv "
                       "nsignals nvcsw nivcsw exutime"))
            return ZUKE_EVENT_FORMAT;
    }
    if (evAtLeast_(2.2) && (rc = evInts_(&cp, {&rec->exitStatus}, "%s offset[%d:%d]: exitStatus")))
        return rc;
    if (evAbove_(3.0) && (rc = evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx")))
        return rc;
    if (evAtLeast_(6.0) && (rc = evInts_(&cp, {&rec->exitInfo}, "%s offset[%d:%d]: exitInfo")))
        return rc;
    if (evAtLeast_(8.0) && ended(rec) && (rc = readStatusUsages(&cp, rec)))
        return rc;
    // Lines from before 9.1 lack these fields. The cluster names become allocated empty strings
    // rather than NULL, so they are released the same way as names that were read.
    if (!evAtLeast_(9.1)) {
        rec->maxMem = rec->avgMem = 0;
        rec->srcCluster = evStrdup_("");
        rec->dstCluster = evStrdup_("");
        rec->srcJobId = rec->dstJobId = 0;
        rec->maskedJStatus = 0;
        if (rec->srcCluster == NULL || rec->dstCluster == NULL)
            return ZUKE_NO_MEM;
    } else {
        if (ended(rec)) {
            const char *at = cp;
            long long mem[2] = {0, 0};
            int got = evTakeNum_(&at, &mem[0]);
            // The second number is tried only after the first was read, so got ends as 0, 1 or 2.
            // For "12 x" it is 1, which is a format error.
            got += got == 1 && evTakeNum_(&at, &mem[1]);
            if (evScanned_(&cp, got, 2, (int)(at - cp), "%s offset[%d:%d]: 2 Fields: maxMem avgMem"))
                return ZUKE_EVENT_FORMAT;
            rec->maxMem = (long)mem[0];
            rec->avgMem = (long)mem[1];
        }
        // For a job still running the numbers written in their place are
        // passed over by the string read, which looks for its quote.
        if ((rc = evHeapStr_(&cp, &rec->srcCluster, "srcCluster", EV_AFTER_QUOTE)) ||
            (rc = evInt64_(&cp, &rec->srcJobId, "%s offset[%d:%d] srcJobId")) ||
            (rc = evHeapStr_(&cp, &rec->dstCluster, "dstCluster", EV_AFTER_QUOTE)) ||
            (rc = evInt64_(&cp, &rec->dstJobId, "%s offset[%d:%d] dstJobId")) ||
            (rc = evInts_(&cp, {&rec->maskedJStatus}, "%s offset[%d:%d]: 1 Field: maskedJStatus")))
            return rc;
    }
    // -1 stays for versions that do not write the number, which keeps it apart from a 0 that was
    // read.
    rec->nextStatusNo = -1;
    if (evAtLeast_(9.11) &&
        (rc = evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo")))
        return rc;
    rec->ineligiblePendingTime = -1;
    // Emptied before the version test, so that an older line also leaves an empty range. It
    // releases what is there, so arrayIndex must hold a valid or zeroed range on entry.
    freeArrayRange(&rec->arrayIndex);
    if (!evAtLeast_(10.1))
        return 0;
    // Written for ended jobs only; writeJobStatus makes the same test.
    if (ended(rec)) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "%s: ", "readJobStatus");
        if ((rc = evInts_(&cp, {&rec->ineligiblePendingTime},
                          "%s offset[%d:%d] ineligiblePendingTime")))
            return rc;
    }
    int consumed = 0;
    if ((rc = readArrayRange(cp, &rec->arrayIndex, &consumed)))
        return rc;
    evAdvance_(&cp, consumed + 1);
    // Must come after the host usages, since it merges into them. Its result is held back until a
    // negative count has been set to 0.
    rc = readGpuUsage_(&cp, &rec->numGPURusages, &rec->gpuRusages, rec->numhRusage,
                       rec->hRusages);
    if (rec->numGPURusages < 0)
        rec->numGPURusages = 0;
    return rc;
}

// Writes the newest layout without looking at the event version, each field with a leading blank.
// The order has to stay that of readJobStatus.
int writeJobStatus(evOut_ *fp, struct jobStatusLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %4.4f %d %d", rec->jobId, rec->jStatus, rec->reason,
                      rec->subreasons, (double)rec->cpuTime, (int)rec->endTime, rec->ru)))
        return rc;
    if (rec->ru && (rc = evPutUsage_(fp, &rec->zorRusage)))
        return rc;
    if ((rc = evPutf_(fp, " %d %d %d", rec->exitStatus, rec->idx, rec->exitInfo)))
        return rc;
    // The count is written for a running job too, where the reader skips it on its way to the
    // quote of srcCluster.
    if (rec->numhRusage < 1 || rec->hRusages == NULL) {
        rc = evPutf_(fp, " 0");
    } else {
        rc = evPutf_(fp, " %d", rec->numhRusage);
        for (int i = 0; rc == 0 && i < rec->numhRusage; i++) {
            const struct hostRusage *h = &rec->hRusages[i];
            // The last 0 is the pair count: extInfo is not written here. A merged GPU value
            // travels in the GPU list at the end of the line, and reading merges it again.
            rc = evPutf_(fp, " %s %ld %ld %ld %ld 0", h->name != NULL ? h->name : "",
                         (long)h->mem, (long)h->swap, (long)h->utime, (long)h->stime);
        }
    }
    if (rc || (rc = evPutf_(fp, " %ld %ld", rec->maxMem, rec->avgMem)) ||
        (rc = evPutStr_(fp, rec->srcCluster)) ||
        (rc = evPutf_(fp, " %lld", (long long)rec->srcJobId)) ||
        (rc = evPutStr_(fp, rec->dstCluster)) ||
        (rc = evPutf_(fp, " %lld %d %d", (long long)rec->dstJobId, rec->maskedJStatus,
                      rec->nextStatusNo)))
        return rc;
    // For a running job an extra number here would be taken as the start of the array range.
    if (ended(rec) && (rc = evPutf_(fp, " %d", rec->ineligiblePendingTime)))
        return rc;
    if ((rc = writeArrayRange(fp, &rec->arrayIndex)) ||
        (rc = evPutf_(fp, " %d", rec->numGPURusages > 0 ? rec->numGPURusages : 0)))
        return rc;
    for (int i = 0; rec->gpuRusages != NULL && i < rec->numGPURusages; i++) {
        const struct gRusage *g = &rec->gpuRusages[i];
        if ((rc = evPutStr_(fp, g->hostName)) || (rc = evPutf_(fp, " %d", g->numkvs)))
            return rc;
        for (int k = 0; g->kvs != NULL && k < g->numkvs; k++)
            if ((rc = evPutStr_(fp, g->kvs[k].key)) || (rc = evPutStr_(fp, g->kvs[k].value)))
                return rc;
    }
    return evPutf_(fp, "\n");
}

// Releases what the record owns, not the record itself. numhRusage keeps its number, so it means
// nothing without hRusages afterwards.
void freeJobStatusLog(struct jobStatusLog *rec)
{
    freeHostRusage(rec->numhRusage, &rec->hRusages);
    rec->hRusages = NULL;
    evFree_(rec->srcCluster);
    rec->srcCluster = NULL;
    evFree_(rec->dstCluster);
    rec->dstCluster = NULL;
    freeArrayRange(&rec->arrayIndex);
    freegRusage(&rec->numGPURusages, &rec->gpuRusages);
    rec->gpuRusages = NULL;
}

int cpJobStatusEvent(struct jobStatusLog *dst, const struct jobStatusLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // After the plain copy these pointers still belong to src. They are all cleared before the
    // first allocation, so that releasing a half-made dst cannot free anything of src. Whatever
    // dst held before is overwritten without being released.
    dst->hRusages = NULL;
    dst->srcCluster = dst->dstCluster = NULL;
    dst->arrayIndex = arrayRange{};
    dst->gpuRusages = NULL;
    // A count below 1 has nothing to copy and stays as it is; the others
    // are set with their copies below.
    dst->numhRusage = evListCount_(src->numhRusage, NULL);
    dst->numGPURusages = evListCount_(src->numGPURusages, NULL);
    if (src->hRusages != NULL && src->numhRusage > 0) {
        if ((dst->hRusages = dupHRusage(src->hRusages, src->numhRusage)) == NULL)
            return ZUKE_NO_MEM;
        dst->numhRusage = src->numhRusage;
    }
    // A NULL name stays NULL and is not taken for a failed copy.
    if ((src->srcCluster != NULL && (dst->srcCluster = evStrdup_(src->srcCluster)) == NULL) ||
        (src->dstCluster != NULL && (dst->dstCluster = evStrdup_(src->dstCluster)) == NULL) ||
        copyArrayRange(&dst->arrayIndex, &src->arrayIndex) != 0)
        return ZUKE_NO_MEM;
    return copyGpuUsage_(&dst->numGPURusages, &dst->gpuRusages, src->numGPURusages,
                         src->gpuRusages);
}

int copyGpuUsage_(int *dstCount, struct gRusage **dst, int count, const struct gRusage *src)
{
    // Nothing to copy is success, and neither the count nor the list of the destination is
    // touched.
    if (src == NULL || count <= 0)
        return 0;
    if ((*dst = (struct gRusage *)evCalloc_((size_t)count, sizeof(struct gRusage))) == NULL)
        return ZUKE_NO_MEM;
    *dstCount = count;
    for (int i = 0; i < count; i++) {
        const struct gRusage *from = &src[i];
        struct gRusage *to = &(*dst)[i];
        // An entry without pairs gets only its host name; a count of 0 or less is not carried
        // over.
        if ((from->hostName != NULL && (to->hostName = evStrdup_(from->hostName)) == NULL) ||
            (from->kvs != NULL && from->numkvs > 0 &&
             dupKeyValuePair(&to->kvs, &to->numkvs, from->kvs, from->numkvs) != 0))
            return ZUKE_NO_MEM;
    }
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobStatus(FILE *fp, struct jobStatusLog *rec)
{
    return evStreamForm_(fp, writeJobStatus, rec);
}
