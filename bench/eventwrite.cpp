// Event lines written: the mixed file of eventlog_mix.h (10^6 lines, 10^5
// in a counted run) through zuk_puteventrec, and the same records through a
// formatter written here by hand from the line layouts, each field put into
// one buffer and the line written with one fwrite. Prints the CPU time
// ratio of the two, side by side in one run, beside its goal; the
// instruction ratio is held in bench/counted_ratios.txt. Before timing, the
// hand formatter's lines are compared with the library's, so that both do
// the same work.
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "eventlog_mix.h"
#include "zuk.h"

namespace {

// ---- the hand formatter -------------------------------------------------

struct hand {
    // Next byte to write. Each helper writes here and moves it on, and none checks for the end of
    // the buffer, so the caller's buffer must hold the whole line; both callers pass 8192 bytes.
    char *at;
};

// Writes a space and the value in decimal. Digits come out lowest first and are then copied
// backwards: -120 gives u = 120, digits '0', '2', '1', and the text " -120".
void num(hand &h, long long v)
{
    char digits[24];
    int n = 0;
    // The negation is done in unsigned arithmetic because the lowest long long has no positive
    // counterpart; it becomes 9223372036854775808, whose 19 digits fit in the array.
    unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    // Testing after the first digit makes zero come out as "0" instead of an empty field.
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u != 0);
    *h.at++ = ' ';
    if (v < 0)
        *h.at++ = '-';
    while (n > 0)
        *h.at++ = digits[--n];
}

// Fields go out in list order. Integer fields widen to long long by themselves, but a floating
// value needs an explicit cast at the call, since a braced list refuses narrowing.
void nums(hand &h, std::initializer_list<long long> vs)
{
    for (long long v : vs)
        num(h, v);
}

// Writes a space and the text in double quotes, doubling inner quotes and dropping newlines: a"b,
// a newline and c become "a""bc". The pointer is read at once, so it must not be null; callers
// with an optional string pass "" in its place.
void str(hand &h, const char *s)
{
    *h.at++ = ' ';
    *h.at++ = '"';
    for (; *s; s++) {
        // A newline inside a field would end the record's line early.
        if (*s == '\n')
            continue;
        if (*s == '"')
            *h.at++ = '"';
        *h.at++ = *s;
    }
    *h.at++ = '"';
}

void strs(hand &h, std::initializer_list<const char *> ss)
{
    for (const char *s : ss)
        str(h, s);
}

// The format brings its own leading space, unlike num and str, which add one. sprintf's result
// leaves out the closing NUL, so the next field overwrites it.
void fixed(hand &h, const char *fmt, double v)
{
    h.at += sprintf(h.at, fmt, v);
}

// A usage counter ("%1.0f"): integral values as integers.
void counter(hand &h, double v)
{
    // Integral values take the quicker integer path only where it prints the same text. The 1e18
    // bound keeps the cast within long long and sends infinities to sprintf, NaN fails the floor
    // comparison, and negative zero is excluded because sprintf prints it as "-0" while num would
    // print "0".
    if (v == std::floor(v) && std::fabs(v) < 1e18 && !(v == 0 && std::signbit(v)))
        num(h, (long long)v);
    else
        fixed(h, " %1.0f", v);
}

// Writes 19 fields: two times with six decimals, then 17 counters in the fixed order of the list
// below.
void usage(hand &h, const zorRusage &r)
{
    fixed(h, " %1.6f", r.utime);
    fixed(h, " %1.6f", r.stime);
    for (double v : {r.maxrss, r.ixrss, r.ismrss, r.idrss, r.isrss, r.minflt, r.majflt, r.nswap, r.inblock,
                     r.oublock, r.ioch, r.msgsnd, r.msgrcv, r.nsignals, r.nvcsw, r.nivcsw, r.exutime})
        counter(h, v);
}

// The count goes first, then that many quoted names. With a count of zero or less the array is not
// touched, so it may then be null.
void list(hand &h, int count, char **names)
{
    num(h, count);
    for (int i = 0; i < count; i++)
        str(h, names[i]);
}

// Writes the count, then start, end and step for each range; one range from 1 to 9 by 2 gives " 1
// 1 9 2". The three arrays are read only when the count is positive.
void ranges(hand &h, const arrayRange &r)
{
    num(h, r.indexRangeCnt);
    for (int i = 0; i < r.indexRangeCnt; i++)
        nums(h, {r.indexRangeStart[i], r.indexRangeEnd[i], r.indexRangeStep[i]});
}

// Writes the count, then for each host its name without quotes, four values cast to whole numbers
// and a constant 0. Hosts may be null if the count is 0, which is how callers pass a missing
// array.
void hostUsages(hand &h, int count, const hostRusage *hosts)
{
    num(h, count);
    for (int i = 0; i < count; i++) {
        *h.at++ = ' ';
        size_t n = strlen(hosts[i].name);
        memcpy(h.at, hosts[i].name, n);
        h.at += n;
        nums(h, {(long long)hosts[i].mem, (long long)hosts[i].swap, (long long)hosts[i].utime,
                 (long long)hosts[i].stime, 0});
    }
}

// The source and destination clusters with their job ids.
void clusters(hand &h, const char *src, long long srcId, const char *dst, long long dstId)
{
    str(h, src);
    num(h, srcId);
    str(h, dst);
    num(h, dstId);
}

// The order of the calls is the layout of the line, so strings and numbers are grouped only where
// they are neighbours. Moving a call changes the line, and sameLines then stops the program before
// timing.
void jobNew(hand &h, const jobNewLog &r)
{
    nums(h, {r.jobId, r.userId, r.options, r.numProcessors, r.submitTime, r.beginTime, r.termTime, r.sigValue,
             r.chkpntPeriod, r.restartPid});
    str(h, r.userName);
    // Limits below index ZUK_RLIM_THREAD go here, and the one at that index follows userPriority
    // further down. A 64-bit limit above INT_MAX is written as -1, so 3000000000 becomes -1.
    for (int i = 0; i < ZUK_RLIM_THREAD; i++)
        num(h, r.rLimits64[i] > INT_MAX ? -1 : (int)r.rLimits64[i]);
    str(h, r.hostSpec);
    fixed(h, " %6.2f", r.hostFactor);
    num(h, r.umask);
    strs(h, {r.queue, r.resReq, r.fromHost, r.cwd, r.chkpntDir, r.inFile, r.outFile, r.errFile, r.subHomeDir,
             r.jobFile});
    list(h, r.numAskedHosts, r.askedHosts);
    strs(h, {r.dependCond, r.preExecCmd, r.jobName, r.command});
    num(h, r.nxf);
    strs(h, {r.mailUser, r.projectName});
    num(h, r.maxNumProcessors);
    strs(h, {r.schedHostType, r.loginShell, r.timeEvent, r.userGroup, r.exceptList});
    nums(h, {r.options2, r.idx});
    strs(h, {r.inFileSpool, r.commandSpool, r.jobSpoolDir});
    nums(h, {r.userPriority, r.rLimits64[ZUK_RLIM_THREAD] > INT_MAX ? -1 : (int)r.rLimits64[ZUK_RLIM_THREAD],
             r.SLArunLimit, r.options3});
    strs(h, {r.app, r.postExecCmd});
    num(h, r.runtimeEstimation);
    str(h, r.requeueEValues);
    nums(h, {r.initChkpntPeriod, r.migThreshold});
    strs(h, {r.notifyCmd, r.jobDescription});
    // A null extension is written as a count of 0; no entries are written after the count.
    num(h, r.submitExt != nullptr ? r.submitExt->count : 0);
    num(h, r.options4);
    list(h, r.numAskedClusters, r.askedClusters);
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    strs(h, {r.flow_id, r.subcwd, r.outdir, r.gdTmpls, r.gdVmActions});
    nums(h, {r.network.options, r.network.nInstance, r.network.nProtocol});
    strs(h, {r.network.protocols != nullptr ? r.network.protocols : "", r.allocHostfilePath});
    num(h, r.allocHosts != nullptr ? r.allocHosts->numAllocHosts : 0);
}

void jobStart(hand &h, const jobStartLog &r)
{
    nums(h, {r.jobId, r.jStatus, r.jobPid, r.jobPGid});
    fixed(h, " %3.1f", r.hostFactor);
    list(h, r.numExHosts, r.execHosts);
    strs(h, {r.queuePreCmd, r.queuePostCmd});
    num(h, r.jFlags);
    str(h, r.userGroup);
    num(h, r.idx);
    // str reads through its pointer, so a null string has to become an empty quoted field, which
    // also keeps the later fields in their places.
    str(h, r.additionalInfo != nullptr ? r.additionalInfo : "");
    nums(h, {r.duration4PreemptBackfill, r.jFlags2});
    str(h, r.effectiveResReq != nullptr ? r.effectiveResReq : "");
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    num(h, r.num_network);
    str(h, "");
    // The third and the last value are constant zeros that hold their places in the line.
    nums(h, {r.nextStatusNo, r.jStartInt1, 0, r.jStartInt2, r.jStartInt3, r.jStartInt4, r.jStartInt5,
             r.jStartInt6, r.jStartInt7, r.numStorageInfo, r.numkvs, 0});
}

void jobExecute(hand &h, const jobExecuteLog &r)
{
    nums(h, {r.jobId, r.execUid, r.jobPGid});
    strs(h, {r.execCwd, r.execHome, r.execUsername});
    nums(h, {r.jobPid, r.idx});
    str(h, r.additionalInfo);
    num(h, r.SLAscaledRunLimit);
    str(h, r.execRusage);
    nums(h, {r.position, r.duration4PreemptBackfill});
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    str(h, r.outdir);
    nums(h, {r.nextStatusNo, r.numStorageInfo > 0 ? r.numStorageInfo : 0});
}

void jobStatus(hand &h, const jobStatusLog &r)
{
    nums(h, {r.jobId, r.jStatus, r.reason, r.subreasons});
    fixed(h, " %4.4f", r.cpuTime);
    // ru is both a field and a switch: when it is 0 the exit status follows directly, otherwise
    // the 19 usage fields come in between.
    nums(h, {(int)r.endTime, r.ru});
    if (r.ru)
        usage(h, r.zorRusage);
    nums(h, {r.exitStatus, r.idx, r.exitInfo});
    // A null array or a count that is not positive becomes 0, so hostUsages never reads through a
    // null pointer.
    hostUsages(h, r.hRusages != nullptr && r.numhRusage > 0 ? r.numhRusage : 0, r.hRusages);
    nums(h, {r.maxMem, r.avgMem});
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    nums(h, {r.maskedJStatus, r.nextStatusNo});
    // This field exists only when the status has an exit or done bit, so lines of this kind differ
    // in their number of fields.
    if (r.jStatus & (JST_EXIT | JST_DONE))
        num(h, r.ineligiblePendingTime);
    ranges(h, r.arrayIndex);
    num(h, r.numGPURusages > 0 ? r.numGPURusages : 0);
}

// Unlike jobStatus, the usage block and the ineligible pending time are written without a
// condition here.
void jobFinish(hand &h, const jobFinishLog &r)
{
    nums(h, {r.jobId, r.userId, r.options, r.numProcessors, r.submitTime, r.beginTime, r.termTime, r.startTime});
    strs(h, {r.userName, r.queue, r.resReq, r.dependCond, r.preExecCmd, r.fromHost, r.cwd, r.inFile, r.outFile,
             r.errFile, r.jobFile});
    list(h, r.numAskedHosts, r.askedHosts);
    list(h, r.numExHosts, r.execHosts);
    num(h, r.jStatus);
    fixed(h, " %3.1f", r.hostFactor);
    strs(h, {r.jobName, r.command});
    usage(h, r.zorRusage);
    strs(h, {r.mailUser, r.projectName});
    nums(h, {r.exitStatus, r.maxNumProcessors});
    strs(h, {r.loginShell, r.timeEvent});
    nums(h, {r.idx, (long long)r.maxRMem, (long long)r.maxRSwap});
    strs(h, {r.inFileSpool, r.commandSpool, r.rsvId, r.sla});
    num(h, r.exceptMask);
    str(h, r.additionalInfo);
    num(h, r.exitInfo);
    str(h, r.warningAction);
    num(h, r.warningTimePeriod);
    strs(h, {r.chargedSAAP, r.licenseProject, r.app, r.postExecCmd});
    num(h, r.runtimeEstimation);
    strs(h, {r.jgroup, r.requeueEValues});
    num(h, r.options2);
    str(h, r.notifyCmd);
    num(h, r.lastResizeTime);
    strs(h, {"", r.jobDescription});
    num(h, r.submitExt != nullptr ? r.submitExt->count : 0);
    hostUsages(h, r.hRusages != nullptr && r.numhRusage > 0 ? r.numhRusage : 0, r.hRusages);
    nums(h, {r.runLimit, r.options3, (long long)r.avgMem});
    str(h, r.effectiveResReq != nullptr ? r.effectiveResReq : "");
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    num(h, r.forwardTime);
    str(h, r.flow_id);
    nums(h, {r.gkJobWaitTime, r.totalProvisionTime});
    str(h, r.outdir);
    num(h, r.runTime);
    str(h, r.subcwd);
    // Only the count is written, and it is 0 when the array is null or the count is not positive.
    num(h, r.network != nullptr && r.num_network > 0 ? r.num_network : 0);
    str(h, "");
    fixed(h, " %f", r.serial_job_energy);
    fixed(h, " %.2f", r.cpi);
    fixed(h, " %.2f", r.gips);
    fixed(h, " %.2f", r.gbs);
    fixed(h, " %.2f", r.gflops);
    list(h, r.numAllocSlots, r.allocSlots);
    num(h, r.ineligiblePendingTime);
    ranges(h, r.arrayIndex);
    nums(h, {r.requeueTime, r.numGPURusages, r.numStorageInfo,
             r.extendInfo != nullptr && r.numExtendInfo > 0 ? r.numExtendInfo : 0});
}

void jobSignal(hand &h, const signalLog &r)
{
    nums(h, {r.jobId, r.userId, r.runCount});
    str(h, r.signalSymbol);
    num(h, r.idx);
    str(h, r.userName);
    clusters(h, r.srcCluster, r.srcJobId, r.dstCluster, r.dstJobId);
    // With no start array the count is written as 0 whatever the record holds, because ranges
    // would index the array for a positive count.
    if (r.arrayIndex.indexRangeStart == nullptr)
        num(h, 0);
    else
        ranges(h, r.arrayIndex);
    nums(h, {r.jStatus, r.kvs != nullptr ? r.numkvs : 0});
}

// The line of a record as the layouts give it; its length.
size_t handLine(char *buf, const eventRec &rec, const char *name)
{
    hand h{buf};
    *h.at++ = '"';
    size_t n = strlen(name);
    // The name is copied raw because str would put a space in front of it and the line must begin
    // with its quote.
    memcpy(h.at, name, n);
    h.at += n;
    *h.at++ = '"';
    str(h, rec.version);
    num(h, rec.eventTime);
    const eventLog &d = rec.typeData;
    // The type decides which member of typeData is read. A type not listed yields just the name,
    // version and time.
    switch (rec.type) {
    case EVENT_JOB_NEW: jobNew(h, d.jobNewLog); break;
    case EVENT_JOB_START: jobStart(h, d.jobStartLog); break;
    case EVENT_JOB_EXECUTE: jobExecute(h, d.jobExecuteLog); break;
    case EVENT_JOB_STATUS: jobStatus(h, d.jobStatusLog); break;
    case EVENT_JOB_FINISH: jobFinish(h, d.jobFinishLog); break;
    case EVENT_JOB_SIGNAL: jobSignal(h, d.signalLog); break;
    case EVENT_QUEUE_CTRL:
        num(h, d.queueCtrlLog.opCode);
        str(h, d.queueCtrlLog.queue);
        num(h, d.queueCtrlLog.userId);
        strs(h, {d.queueCtrlLog.userName, d.queueCtrlLog.message});
        break;
    case EVENT_KVD_START:
        strs(h, {d.kvdStartLog.master, d.kvdStartLog.cluster});
        nums(h, {d.kvdStartLog.numHosts, d.kvdStartLog.numQueues});
        break;
    default: break;
    }
    *h.at++ = '\n';
    // The text has no closing NUL, so users must go by this length.
    return (size_t)(h.at - buf);
}

// Indexed by eventmix::kind, so the order must follow that enumeration and the order of
// templates.rec.
const char *const NAMES[eventmix::KINDS] = {"JOB_NEW",    "JOB_START",  "JOB_EXECUTE", "JOB_STATUS",
                                            "JOB_FINISH", "JOB_SIGNAL", "QUEUE_CTRL",  "KVD_START"};

// ---- the runs -----------------------------------------------------------

eventmix::records templates;
// One kind for each line to write. main fills it before the runs, and both benchmarks walk it from
// the start, so they write the same sequence.
std::vector<eventmix::line> mixPlan;
std::string outPath;

// Every kind's line from both writers, compared byte by byte.
bool sameLines()
{
    for (int k = 0; k < eventmix::KINDS; k++) {
        char *lib = nullptr;
        size_t len = 0;
        // The stream's buffer and length may be relied on only after a flush or close, hence the
        // fclose before the comparison. The buffer then belongs to the caller and is freed below
        // on both outcomes.
        FILE *m = open_memstream(&lib, &len);
        int rc = zuk_puteventrec(m, &templates.rec[k]);
        fclose(m);
        char buf[8192];
        size_t n = handLine(buf, templates.rec[k], NAMES[k]);
        // Lengths are compared first, so memcmp stays within both texts.
        bool same = rc == 0 && n == len && memcmp(buf, lib, n) == 0;
        if (!same)
            fprintf(stderr, "%s differs:\n  library: %s  by hand: %.*s", NAMES[k], lib, (int)n, buf);
        free(lib);
        if (!same)
            return false;
    }
    return true;
}

long mixLines()
{
    return countedRun() ? 100000 : 1000000;
}

// Both benchmarks share this loop, so opening the file, preparing records and closing cost each
// the same and only put differs. put returns true on success, and the first failure ends the loop.
template <class Put>
void writeMix(benchmark::State &state, Put put)
{
    long lines = state.range(0);
    for (auto _ : state) {
        // Mode "w" empties the file, so each run starts afresh on the same path.
        FILE *fp = fopen(outPath.c_str(), "w");
        bool ok = fp != nullptr;
        for (long i = 0; ok && i < lines; i++)
            ok = put(fp, eventmix::record(&templates, mixPlan[(size_t)i], i), mixPlan[(size_t)i].what);
        // The null test comes first because fclose needs a real stream; ok comes last so that the
        // file is closed even after a failed put. fclose also reports errors from data still in
        // the buffer, and its flush is part of the measured time.
        if (fp == nullptr || fclose(fp) != 0 || !ok)
            state.SkipWithError("lines not written");
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_PutEventRec(benchmark::State &state)
{
    writeMix(state, [](FILE *fp, eventRec *rec, eventmix::kind) { return zuk_puteventrec(fp, rec) == 0; });
}

void BM_HandWrite(benchmark::State &state)
{
    writeMix(state, [](FILE *fp, eventRec *rec, eventmix::kind k) {
        char buf[8192];
        size_t n = handLine(buf, *rec, NAMES[k]);
        return fwrite(buf, 1, n, fp) == n;
    });
}

// One iteration writes the whole mix, so a repetition is one complete file.
void mixRuns(benchmark::internal::Benchmark *b)
{
    b->Arg(mixLines())->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions(7));
}

// main looks up the results under these two function names, so renaming either means changing the
// lookups too.
BENCHMARK(BM_PutEventRec)->Apply(mixRuns);
BENCHMARK(BM_HandWrite)->Apply(mixRuns);

}  // namespace

int main(int argc, char **argv)
{
    // The process id keeps programs running at the same time from writing to the same file.
    outPath = "/tmp/bench_eventwrite_" + std::to_string(getpid());
    // The templates must be read before sameLines can format them, which the left-to-right
    // evaluation ensures.
    if (!eventmix::readTemplates(&templates) || !sameLines()) {
        printf("the hand formatter does not write the library's lines%s\n", goalAll(false));
        return goalsExitCode();
    }
    mixPlan = eventmix::plan(mixLines());
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    unlink(outPath.c_str());
    eventmix::release(&templates);
    std::map<std::string, double> &cpu = reporter.bestCpu;
    if (!countedRun()) {
        // Both keys are checked first because operator[] would insert a missing one as 0, as when
        // a filter leaves one benchmark out, and the ratio would be meaningless.
        if (cpu.count("BM_PutEventRec") == 0 || cpu.count("BM_HandWrite") == 0) {
            printf("CPU time ratio: not measured%s\n", goalAll(false));
        } else {
            double ratio = cpu["BM_PutEventRec"] / cpu["BM_HandWrite"];
            // The times are milliseconds for a whole run, so times 1000 over the line count gives
            // microseconds a line: 2000 ms for 1000000 lines is 2.00 us.
            printf("zuk_puteventrec: %.2f us a line, hand formatter: %.2f us a line (CPU, best of %d)\n",
                   cpu["BM_PutEventRec"] * 1000 / (double)mixLines(), cpu["BM_HandWrite"] * 1000 / (double)mixLines(),
                   repetitions(7));
            printf("CPU time ratio (zuk_puteventrec / hand formatter, mixed lines): %.2f (needs <= 2.50)%s\n", ratio,
                   goalAtMost(ratio, 2.5));
        }
    }
    benchmark::Shutdown();
    return goalsExitCode();
}
