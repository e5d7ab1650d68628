// Resource-usage records: per-host usage with its key/value extension,
// debug dumps of host and job usage, merging of GPU usage summaries from
// the daemons, and a few small helpers of the same unit.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "zo.h"
#include "lib.misc.h"

// isDetectGPUError looks only at extended-info entries with exactly this key; under another key a
// value is passed over even when it carries the error mark.
#define GPU_USAGE_KEY "HOST_GPU_USAGE"
// A value containing this text anywhere counts as an error report instead of a usage summary:
// mergeGPUUsage refuses to merge it, and isDetectGPUError collects the host's name. The match is
// case-sensitive.
#define GPU_ERROR_MARK "Detected"

// Frees the names, the extended info and the array, then clears the caller's pointer so that a
// second call returns at once. The count must be the number of filled entries, since the pointers
// of each one are read. With a count below 1 nothing is freed, not even the array.
void freeHostRusage(int count, struct hostRusage **array)
{
    if (count < 1 || array == NULL || *array == NULL)
        return;
    for (int i = 0; i < count; i++) {
        free((*array)[i].name);
        if ((*array)[i].extInfo != NULL) {
            // free_PKVPs releases what the record holds but not the record, hence the separate
            // free after it. The strings in extInfo must therefore be heap copies owned by it.
            free_PKVPs((*array)[i].extInfo);
            free((*array)[i].extInfo);
        }
    }
    free(*array);
    *array = NULL;
}

static void dumpExtInfo(int level, const PKVPs *ext)
{
    if (ext == NULL)
        return;
    // Testing param as well as num covers a record that claims entries but has no array.
    for (int j = 0; j < ext->num && ext->param != NULL; j++) {
        const struct param_entry *e = &ext->param[j];
        if (e->key != NULL && e->value != NULL)
            zo_syslog(level, "host extended info[%d] <%s=%s>", j, e->key, e->value);
        else
            zo_syslog(level, "host extended info[%d] unknown", j);
    }
}

// The second dump prints memory and swap as ints, as its readers expect.
static void dumpHosts(int level, const char *fname, int count, struct hostRusage *array, const char *caller,
                      int memAsLong)
{
    const char *who = caller ? caller : "Unknown caller";

    zo_syslog(level, "------%s in %s: Begin dumping host rusage -----", fname, who);
    for (int i = 0; i < count && array != NULL; i++) {
        const char *host = array[i].name ? array[i].name : "NULL";
        if (memAsLong)
            zo_syslog(level, "Rusage on host %s mem=%ld swap=%ld utime=%ld stime=%ld", host, (long)array[i].mem,
                      (long)array[i].swap, (long)array[i].utime, (long)array[i].stime);
        else
            zo_syslog(level, "Rusage on host %s mem=%d swap=%d utime=%ld stime=%ld", host, (int)array[i].mem,
                      (int)array[i].swap, (long)array[i].utime, (long)array[i].stime);
        dumpExtInfo(level, array[i].extInfo);
    }
    zo_syslog(level, "------%s in %s: End dumping host rusage ------", fname, who);
}

void dumpHostRusage(int count, struct hostRusage *array, const char *caller)
{
    dumpHosts(LOG_DEBUG, "dumpHostRusage", count, array, caller, 1);
}

void dumpHostRusage2(int level, int count, struct hostRusage *array, const char *caller)
{
    dumpHosts(level, "dumpHostRusage2", count, array, caller, 0);
}

void dumpJRusage(int level, struct jRusage *ru, const char *label)
{
    if (ru == NULL)
        return;
    zo_syslog(level, "            %s: Rusage: mem(%ld) swap(%ld) utime(%ld) stime(%ld) npids(%d) nthreads(%d)",
              label ? label : "", ru->mem, ru->swap, (long)ru->utime, (long)ru->stime, ru->npids, ru->nthreads);
    // The counts in the line above are printed even when the arrays are NULL; the two loops then
    // print no rows.
    for (int i = 0; i < ru->npids && ru->pidInfo != NULL; i++)
        zo_syslog(level, "                    pidInfo(%d) pid(%d) ppid(%d) pgid(%d) jobid(%d)", i,
                  ru->pidInfo[i].pid, ru->pidInfo[i].ppid, ru->pidInfo[i].pgid, ru->pidInfo[i].jobid);
    for (int i = 0; i < ru->npgids && ru->pgid != NULL; i++)
        zo_syslog(level, "                    pgid(%d): %d", i, ru->pgid[i]);
}

struct gpuUsage {
    int64_t gpuId;
    int64_t execTime;
    int64_t energy;
    int64_t smAvg, smMax, smMin;
    int64_t memAvg, memMax, memMin;
    int64_t maxMem;
    // Text after the '!' that follows the known fields. It goes through a merge unread and has a
    // meaning only while hasExtra is true.
    std::string extra;
    // Kept apart from extra because a record may end in a bare '!': the tail is then empty, yet
    // formatGpuRecord still has to write the '!' back.
    bool hasExtra;
};

// A strict reader of one summary record: every label must be where the
// format puts it and every number must be whole; nothing is read past
// the record's end.
struct recordReader {
    const std::string &s;
    size_t pos;
    // Once false it stays false, as both methods test it before moving on. parseGpuRecord can
    // therefore check it a single time after a whole chain of reads.
    bool ok;

    bool literal(const char *text)
    {
        size_t n = strlen(text);
        // compare clips its range to the end of the record, so a record that stops inside a label
        // simply differs. It would throw for a pos beyond the size, which cannot arise because pos
        // only advances over characters that exist.
        ok = ok && s.compare(pos, n, text) == 0;
        if (ok)
            pos += n;
        return ok;
    }
    // Reads an optional '-' and decimal digits: at "-12 seconds" it stores -12 and leaves pos on
    // the blank. Without a digit, or with more than 18 of them, it fails and *out is not written.
    bool number(int64_t *out)
    {
        if (!ok)
            return false;
        size_t start = pos;
        if (pos < s.size() && s[pos] == '-')
            pos++;
        size_t digits = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
            pos++;
        // At most 18 digits: the value always fits in 64 bits.
        ok = pos > digits && pos - digits <= 18;
        if (ok)
            *out = strtoll(s.substr(start, pos - start).c_str(), NULL, 10);
        return ok;
    }
};

static bool parseGpuRecord(const std::string &rec, struct gpuUsage *u)
{
    size_t hash = rec.find('#');
    if (hash == std::string::npos)
        return false;
    // In "GPU ID: 3#Total" the '#' is at 9 and the blank before it at 7, so the id is read from 8
    // and has to end exactly at 9. An id such as "3x" stops short of the '#' and is refused.
    size_t blank = rec.rfind(' ', hash);
    if (blank == std::string::npos)
        return false;
    recordReader idr{rec, blank + 1, true};
    if (!idr.number(&u->gpuId) || idr.pos != hash)
        return false;

    recordReader r{rec, hash, true};
    // The && chain stops at the first mismatch and leaves the later fields unset, so the caller
    // must not use *u after a false return.
    r.literal("#Total Execution Time: ") && r.number(&u->execTime) &&
        r.literal(" seconds!Energy Consumed: ") && r.number(&u->energy) &&
        r.literal(" Joules!SM Utilization(%): Avg ") && r.number(&u->smAvg) && r.literal(", Max ") &&
        r.number(&u->smMax) && r.literal(", Min ") && r.number(&u->smMin) &&
        r.literal("!Memory Utilization(%): Avg ") && r.number(&u->memAvg) && r.literal(", Max ") &&
        r.number(&u->memMax) && r.literal(", Min ") && r.number(&u->memMin) &&
        r.literal("!Max GPU Memory Used: ") && r.number(&u->maxMem) && r.literal(" bytes");
    if (!r.ok)
        return false;
    u->hasExtra = false;
    // A record may end right after " bytes" or continue with '!' and a tail; another character
    // here makes it malformed.
    if (r.pos == rec.size())
        return true;
    if (rec[r.pos] != '!')
        return false;
    u->extra = rec.substr(r.pos + 1);
    u->hasExtra = true;
    return true;
}

// All records of a summary, or false when any record is malformed.
static bool parseGpuSummary(const char *text, std::vector<struct gpuUsage> *out)
{
    // A NULL summary counts as one with no records, not as a malformed one.
    if (text == NULL)
        return true;
    std::string all = text;
    size_t start = 0;
    // The <= lets the loop run once more for the empty piece behind a final ';'. "a;b;" is cut
    // into "a", "b" and "", and the empty piece is skipped instead of failing the summary.
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        std::string rec = all.substr(start, end - start);
        if (!rec.empty()) {
            struct gpuUsage u;
            // Records read before the bad one stay in *out, so the caller has to discard the
            // vector on false.
            if (!parseGpuRecord(rec, &u))
                return false;
            out->push_back(u);
        }
        start = end + 1;
    }
    return true;
}

// Writes the layout that parseGpuRecord reads, because a merged total is parsed again at the next
// merge. The labels in both functions have to change together.
static std::string formatGpuRecord(const struct gpuUsage &u)
{
    // The fixed text and ten numbers fit well within this size. The tail has no such bound, which
    // is why it is appended to the string and not printed into the buffer.
    char buf[1024];
    snprintf(buf, sizeof(buf),
             "GPU ID: %d#Total Execution Time: %ld seconds!Energy Consumed: %lld Joules!SM Utilization(%%): "
             "Avg %d, Max %d, Min %d!Memory Utilization(%%): Avg %d, Max %d, Min %d!Max GPU Memory Used: %lld bytes",
             (int)u.gpuId, (long)u.execTime, (long long)u.energy, (int)u.smAvg, (int)u.smMax, (int)u.smMin,
             (int)u.memAvg, (int)u.memMax, (int)u.memMin, (long long)u.maxMem);
    std::string rec = buf;
    if (u.hasExtra)
        rec += "!" + u.extra;
    return rec;
}

static int64_t larger(int64_t a, int64_t b)
{
    return a > b ? a : b;
}

static int64_t smaller(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

// Folds one summary into *total and returns *total, which stays the caller's. *total must be NULL
// or heap memory, since a successful merge frees it and puts a new string in its place; other
// pointers to the old text are then dead.
char *mergeGPUUsage(char **total, const char *gpuUsage, int mode)
{
    static const char fname[] = "mergeGPUUsage";

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Enter", fname);
    if (total == NULL)
        return NULL;
    if (gpuUsage == NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: gpuUsage is null, leave", fname);
        return *total;
    }
    if (strstr(gpuUsage, GPU_ERROR_MARK) != NULL) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: donot merge GPU error here, leave", fname);
        return *total;
    }

    // A NULL *total gives no records, so its count differs from that of a summary that has some
    // and it stays NULL. The caller has to seed the total before merging.
    std::vector<struct gpuUsage> sum, add;
    // A malformed summary from a daemon is left out of the merge.
    if (!parseGpuSummary(*total, &sum) || !parseGpuSummary(gpuUsage, &add) || sum.size() != add.size()) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: Leave", fname);
        return *total;
    }

    std::string joined;
    // Records are paired by gpuId, not by position, and the total's order is kept. A record of the
    // total without a partner is written back with its own figures.
    for (auto &t : sum) {
        for (const auto &n : add) {
            if (n.gpuId != t.gpuId)
                continue;
            // With execution times 10 and 7, mode 0 gives 10 and another mode gives 17.
            if (mode == 0) {
                t.execTime = larger(t.execTime, n.execTime);
                t.energy = larger(t.energy, n.energy);
                t.maxMem = larger(t.maxMem, n.maxMem);
            } else {
                t.execTime += n.execTime;
                t.energy += n.energy;
                t.maxMem += n.maxMem;
            }
            // The utilization figures ignore the mode. Averages of 40 and 60 become 60, not 50,
            // and the Min fields keep the lower value.
            t.smAvg = larger(t.smAvg, n.smAvg);
            t.smMax = larger(t.smMax, n.smMax);
            t.smMin = smaller(t.smMin, n.smMin);
            t.memAvg = larger(t.memAvg, n.memAvg);
            t.memMax = larger(t.memMax, n.memMax);
            t.memMin = smaller(t.memMin, n.memMin);
            // A tail already in the total wins; the new one only fills a gap.
            if (!t.hasExtra && n.hasExtra) {
                t.extra = n.extra;
                t.hasExtra = true;
            }
            break;
        }
        if (!joined.empty())
            joined += ";";
        joined += formatGpuRecord(t);
    }

    // Nothing is joined when both summaries hold no records, and the total then keeps its text.
    if (!joined.empty()) {
        char *merged = putstr_(joined.c_str());
        if (merged != NULL) {
            // The old text goes only after the new copy exists, so running out of memory leaves
            // the previous total in place.
            free(*total);
            *total = merged;
        }
    }
    if (logclass & LC_TRACE) {
        zo_syslog(LOG_DEBUG3, "%s: merge result: %s", fname, *total ? *total : " ");
        zo_syslog(LOG_DEBUG, "%s: Leave", fname);
    }
    return *total;
}

// Returns 1 when an error was found and stores a fresh copy of the host name for each matching
// entry, which the caller has to free. names needs room for all matches, and a host with two
// matching entries is stored twice. The early return for bad arguments leaves *nNames untouched.
int isDetectGPUError(struct hostRusage *array, int count, char **names, int *nNames)
{
    static const char fname[] = "isDetectGPUError";

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s, Entering...", fname);
    if (array == NULL || count < 1 || names == NULL)
        return 0;
    int n = 0;
    for (int i = 0; i < count; i++) {
        const PKVPs *ext = array[i].extInfo;
        for (int j = 0; ext != NULL && j < ext->num && ext->param != NULL; j++) {
            const struct param_entry *e = &ext->param[j];
            if (e->key == NULL || e->key[0] == '\0' || e->value == NULL || e->value[0] == '\0')
                continue;
            if (strcmp(e->key, GPU_USAGE_KEY) != 0 || strstr(e->value, GPU_ERROR_MARK) == NULL)
                continue;
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG3, "%s, detected error", fname);
            names[n++] = putstr_(array[i].name);
        }
    }
    if (nNames != NULL)
        *nNames = n;
    return n > 0;
}

// Either sign is enough: a positive flag10, or a resource named exactly "vnode".
int isVNode(struct hostInfo *host)
{
    if (host == NULL)
        return 0;
    if (host->flag10 > 0)
        return 1;
    for (int i = 0; i < host->nResources && host->resources != NULL; i++)
        if (host->resources[i] != NULL && strcmp(host->resources[i], "vnode") == 0)
            return 1;
    return 0;
}

// Removes each occurrence of option from argv in place and returns 1 if there was one, 0 if not,
// -1 for a NULL option. {"prog", "-x", "a", "-x"} with "-x" becomes {"prog", "a"} and *argc drops
// from 4 to 2. The removed strings are not freed.
int handleMultiCharOptWithoutArg(int *argc, char **argv, const char *option)
{
    static const char fname[] = "handleMultiCharOptWithoutArg";

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s, Entering this routine ...", fname);
    if (option == NULL)
        return -1;
    // Starting at 1 keeps argv[0] even if it equals the option. out never passes i, so no argument
    // is overwritten before it is read.
    int removed = 0, out = 1;
    for (int i = 1; i < *argc; i++) {
        if (argv[i] != NULL && strcmp(argv[i], option) == 0) {
            removed = 1;
            continue;
        }
        argv[out++] = argv[i];
    }
    if (*argc >= 1) {
        argv[out] = argv[*argc];   // the terminating null moves down too
        *argc = out;
    }
    return removed;
}

// Copies exactly n bytes and, unlike strndup, does not stop at a null byte, so buf must have n
// readable bytes. The caller frees the result.
char *my_strndup(const char *buf, size_t n)
{
    char *s = (char *)malloc(n + 1);
    if (s == NULL)
        return NULL;
    memcpy(s, buf, n);
    s[n] = '\0';
    return s;
}

char *HMS(time_t t)
{
    // Three buffers used in turn let one log call print up to three times; the fourth call
    // overwrites the first text. Callers must not free the result.
    static char texts[3][32];
    static int next;

    char *text = texts[next];
    next = (next + 1) % 3;
    struct tm tm;
    if (localtime_r(&t, &tm) == NULL || strftime(text, sizeof(texts[0]), "%b-%d-%Y_%H:%M:%S", &tm) == 0)
        mystrncpy(text, "?\?-?\?-?\?\?\?_?\?:?\?:?\?", sizeof(texts[0]));
    return text;
}

void disableMPICVD(void)
{
    char name[64];
    // Numbering starts at 1 and stops at the first unset name: with 1, 2 and 4 set, 4 stays. The
    // variable without a number is not touched.
    for (int i = 1;; i++) {
        snprintf(name, sizeof(name), "%s%d", "CUDA_VISIBLE_DEVICES", i);
        if (getenv(name) == NULL)
            break;
        unsetenv(name);
    }
}
