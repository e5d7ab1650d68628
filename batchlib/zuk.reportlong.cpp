// The long job report: which sections a job gets, in which order and under
// which conditions, with the few fixed texts the report writes itself; and
// the small job-record helpers the other displays share. CPU times are
// normalised in the caller's record, so later sections show the new values.
#include "zuk.h"
#include "zuk.conn.h"
#include "zuk.init.h"
#include "zuk.dasreport.h"
#include "zuk.report.h"
#include "lib.misc.h"
#include "zuk.util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Writes the long report of one job, section by section, into stdoutBuffer_ and flushes it at the
// end. reportJob holds the order and the conditions of the sections, and passes the usage and
// scheduling part to a helper that runs with wrapping switched on. Several steps change the
// caller's job record, cutting cluster names or rescaling CPU times, so moving a section past one
// of them changes what it shows. Cluster information is fetched once and reused for later jobs.
// The small helpers at the top work on job records without printing.
static const int ST_ACTIVE = ST_PEND | ST_PSUSP | ST_RUN | ST_SSUSP | ST_USUSP;
static const int GK_CHECKPOINTING = GK_CHKPNT_STARTING | GK_CHKPNT_RESTORING | GK_RESTART_SHUTDOWN;

enum { JTYPE_ARRAY_SUMMARY = 3 };
static const size_t HOST_NAME_MAX_COPY = 255;
static const size_t LONG_TEXT_SIZE = 512;
// The cut is made at this position, so it must be a valid index of the date buffer; the assertion
// below stops the build if it is not.
static const size_t DATE_MAX = 59;
static_assert(DATE_MAX < sizeof(reportDateText_::text), "the cut falls inside the date");
static const double ENERGY_MIN = 0.00000001;
// One kWh is 3,600,000 joules, so 7,200,000 J are shown as 2.0000 kWh.
static const double JOULES_PER_KWH = 3600000.0;
static const int INFO_FAILED = -1;

struct jobEnergy *jEnergy = NULL;
struct jobIO *jIO = NULL;

// ---- Timed sections --------------------------------------------------------

// A call measured for the timing log or the function profiler, when either
// asks for its level.
struct timedStep {
    int level;
    const char *name;
    // Points to the static int of the TIMED call site, which the profiler gets on entry and again
    // on exit.
    int *site;
    bool profiled;
    bool logged;
    struct callClock_ start;
};

static void stepBegin(struct timedStep *step, int level, const char *name, int *site)
{
    step->level = level;
    step->name = name;
    step->site = site;
    step->profiled = clockticks > 0 && funcProfile_trackTime(level);
    // A step is logged only when the timing level is above its own: level 1 steps need timinglevel
    // 2 or more. Profiling is decided separately, so a step can have either, both or neither.
    step->logged = clockticks > 0 && timinglevel > level;
    if (step->profiled)
        funcProfile_enterFunc(site);
    // The clock is read after the profiler's entry call, and at the end before its exit call, so
    // the profiler's own work stays out of the measured time.
    if (step->profiled || step->logged)
        callClockRead_(&step->start);
}

static void profiledStepEnd(const struct timedStep *step)
{
    if (step->profiled) {
        struct callClock_ end;
        callClockRead_(&end);
        // Real, user and system time are passed as separate differences, each converted from ticks
        // to microseconds.
        funcProfile_leaveFunc(step->site, step->name, ticksToUs_(end.real - step->start.real),
                              ticksToUs_(end.cpu.tms_utime - step->start.cpu.tms_utime),
                              ticksToUs_(end.cpu.tms_stime - step->start.cpu.tms_stime));
    }
    if (step->logged)
        logCallTime_(step->level, step->name, &step->start);
}

// Each call site keeps its own profiler record. A call that nothing
// measures (the common run) is made after the two tests alone.
#define TIMED(level, name, call)                                                                                  \
    do {                                                                                                          \
        static int site_ = 0;                                                                                     \
        if (clockticks <= 0 || (timinglevel <= (level) && !funcProfile_trackTime(level))) {                       \
            call;                                                                                                 \
            break;                                                                                                \
        }                                                                                                         \
        struct timedStep step_;                                                                                   \
        stepBegin(&step_, level, name, &site_);                                                                   \
        call;                                                                                                     \
        if (step_.profiled || step_.logged)                                                                       \
            profiledStepEnd(&step_);                                                                              \
    } while (0)

// ---- Shared job-record helpers ---------------------------------------------

void truncateClusterName(char **names, int count)
{
    if (names == NULL || count < 1)
        return;
    for (int i = 0; i < count; i++) {
        if (names[i] == NULL)
            continue;
        // Cuts in place: "hostA@east" becomes "hostA" in the caller's string. A name without the
        // sign is left alone, so a second call changes nothing.
        char *at = vyd_strchr(names[i], '@');
        if (at != NULL)
            *at = '\0';
    }
}

// Hands out pointers into the job record, not copies, so the result is valid only as long as the
// record and must not be freed by the caller. On -1 the outputs are untouched.
int getExHosts(struct jobInfoEnt *job, char ***hosts, int *count)
{
    if (job == NULL || hosts == NULL || count == NULL)
        return -1;
    // The virtual hosts replace the execution hosts only if there are some and hypervisors are to
    // be hidden; in all other cases the real list is returned.
    if (job->gkinfo != NULL && job->gkinfo->numVmHosts > 0 && job->gkinfo->vmHosts != NULL && hypervisorsHidden_()) {
        *hosts = job->gkinfo->vmHosts;
        *count = job->gkinfo->numVmHosts;
    } else {
        *hosts = job->execHosts;
        *count = job->numExecHosts;
    }
    return 0;
}

void fakePredispatchedGKJobToPending(struct jobInfoEnt *job)
{
    if (job == NULL || job->gkinfo == NULL || !hypervisorsHidden_())
        return;
    // Both flags have to be set; a running job with just one of them keeps its status.
    int both = GK_PREDISPATCHED | GK_PROVISIONING;
    // The whole status word is replaced, not one bit of it, so later tests see a plain pending
    // job.
    if ((job->status & ST_RUN) && (job->gkinfo->flag & both) == both)
        job->status = ST_PEND;
}

// ---- Report ----------------------------------------------------------------

static struct zoInfo *clusterInfo(void)
{
    // Kept for the life of the process. Failure exits, so callers never have to test for NULL.
    static struct zoInfo *info = NULL;
    if (info != NULL)
        return info;
    // The macro pastes its last argument as a statement into a measured and an unmeasured branch,
    // of which exactly one runs, so the assignment happens once.
    TIMED(0, "zo_info", info = zo_info());
    if (info == NULL) {
        zo_perror("zo_info");
        exit(INFO_FAILED);
    }
    // Reached only on the first successful call, so the built-in resources are added a single
    // time.
    addBatchBuiltInResource(info);
    return info;
}

static bool pending(const struct jobInfoEnt *job)
{
    return (job->status & (ST_PEND | ST_PSUSP)) != 0;
}

// The host and CPU factor that limits and estimates are shown against: the
// host the submission names for normalisation (-m hostSpec) unless the job runs on exactly that host.
static void normalisationHost(const struct jobInfoEnt *job, float normFactor, std::string &host, float &factor)
{
    // These defaults stand on each early return below: the submission's host, or an empty name,
    // with factor 1.
    host = job->submit.hostSpec != NULL ? job->submit.hostSpec : "";
    factor = 1.0f;
    if (isServYaskelm == 1 || job->numExecHosts < 1 || job->execHosts == NULL || job->execHosts[0] == NULL ||
        normFactor <= 0 || strcmp(job->execHosts[0], "lost_and_found") == 0 || pending(job))
        return;
    std::string copy(job->execHosts[0], strnlen(job->execHosts[0], HOST_NAME_MAX_COPY));
    // The full names are compared, cluster part included; the part after the at sign is cut from
    // the copy only afterwards, for the factor lookup.
    if (job->submit.hostSpec == NULL || copy != job->submit.hostSpec)
        return;
    size_t at = copy.find('@');
    if (at != std::string::npos)
        copy.resize(at);
    float *f = getCpuFactor(copy.c_str(), 1);
    factor = f != NULL ? *f : 1.0f;
    host = job->execHosts[0];
}

static void normaliseCpuTime(struct jobInfoEnt *job, float normFactor, float hostFactor)
{
    // The negated tests also turn away NaN. A factor or CPU time of 0 or below leaves the record
    // as it is.
    if (!(normFactor > 0) || !(job->cpuTime > 0))
        return;
    if (job->numHRusage > 0 && job->hRusage != NULL) {
        int64_t sum = 0;
        for (int i = 0; i < job->numHRusage; i++) {
            struct hostRusage *r = &job->hRusage[i];
            // Each host is scaled by its own factor, and hostFactor fills in where none is known.
            // With a known factor of 2.0 and normFactor 4.0, a utime of 100 and stime of 20 become
            // 50 and 10, adding 60 to the sum.
            float *known = r->name != NULL ? zo_gethostfactor(r->name) : NULL;
            float scale = (known != NULL ? *known : hostFactor) / normFactor;
            r->utime = (int64_t)((float)r->utime * scale);
            r->stime = (int64_t)((float)r->stime * scale);
            sum += r->utime + r->stime;
        }
        // The total is rebuilt from the scaled host figures, so the old cpuTime is dropped. The
        // scaling is written back to the record and would apply again if the step were run twice
        // on it.
        job->cpuTime = (float)sum;
    } else {
        // Without per-host usage only the total is scaled: 120 seconds at hostFactor 1.0 and
        // normFactor 2.0 become 60.
        job->cpuTime = job->cpuTime * hostFactor / normFactor;
    }
}

static void prtEstimatedStart(const struct jobInfoEnt *job)
{
    reportDateText_ when = reportDate_(job->eStartTime);
    when.text[DATE_MAX] = '\0';
    // The length is kept in step with the cut text.
    when.len = when.len < DATE_MAX ? when.len : DATE_MAX;
    if (present_(job->additionalInfo)) {
        prtLinef_("%s: Estimated job start time;\n", when.c_str());
        prtLiteral_("                     ");
        prtLine(job->additionalInfo);
        prtLiteral_("\n");
    } else {
        prtLinef_("%s: Job will start no sooner than indicated time stamp;\n", when.c_str());
    }
}

static void prtForwarding(struct jobInfoEnt *job)
{
    bool active = (job->status & ST_ACTIVE) != 0;
    bool forwarded = present_(job->dstCluster);
    bool accepted = present_(job->srcCluster);
    // A job both forwarded and accepted gets one combined section in place of two. Jobs in none of
    // the active states, such as finished ones, print nothing here.
    if (forwarded && accepted && active) {
        prtJobForwardAndAccept(job);
        return;
    }
    if (forwarded && active)
        prtJobForward(job);
    if (accepted && active)
        prtJobAccept(job);
}

static void prtCounters(const struct jobInfoEnt *job)
{
    // counter[] holds all, pending, suspended while pending, running,
    // suspended by the system and by the user, exited, done.
    const int *c = job->counter;
    outPrintf_(stdoutBuffer_, "\n %s:\n", "COUNTERS");
    outPrintf_(stdoutBuffer_, " NJOBS PEND DONE RUN EXIT SSUSP USUSP PSUSP\n");
    // The arguments follow the heading, not the array order: DONE takes c[7], EXIT c[6] and PSUSP,
    // the last column, c[2].
    outPrintf_(stdoutBuffer_, " %5d %4d %3d %4d %4d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
}

static void prtAnalytics(void)
{
    // A NULL record leaves its section out, and so does an energy total too small to show.
    if (jEnergy != NULL && jEnergy->totalEnergy > ENERGY_MIN) {
        prtLiteral_("\n ENERGY USAGE:\n");
        prtLinef_(" %.2lf Joule/ %.4lf kWh\n", jEnergy->totalEnergy, jEnergy->totalEnergy / JOULES_PER_KWH);
    }
    if (jIO != NULL) {
        prtLiteral_("\n VUSKIO DATA:\n");
        char line[LONG_TEXT_SIZE];
        std::string readText = dataSize2StrBytes((int64_t)jIO->totalReadBytes, 0);
        std::string writeText = dataSize2StrBytes((int64_t)jIO->totalWriteBytes, 0);
        snprintf(line, sizeof(line), " READ: ~%s; WRITE: ~%s\n", readText.c_str(), writeText.c_str());
        prtLine(line);
    }
}

// The wrapped middle of the report: usage, scheduling and message sections.
static void prtUsageAndScheduling(struct jobInfoEnt *job, int trackEligible, int showSchedParams)
{
    int st = job->status;
    if (!(st & (ST_DONE | ST_EXIT)) && job->resizeMinTasks > 0 && job->resizeReqTime != 0)
        prtResizeRequest(job);
    bool ran = (st & (ST_RUN | ST_SSUSP | ST_USUSP)) != 0;
    // Finished jobs need some CPU time before memory usage is shown, while running or suspended
    // ones do not. This reads cpuTime after reportJob has normalised it.
    bool finishedWithTime = (st & (ST_EXIT | ST_DONE | ST_PDONE)) && job->cpuTime > CPU_TIME_MIN;
    if ((ran || finishedWithTime) && (job->maxMem > 0 || job->avgMem > 0)) {
        prtLiteral_("\n MEMORY USAGE:\n");
        prtMemoryUtilization(job, 1);
    }
    if (job->ext.isLoaningGSLA == 1 && (st & (ST_RUN | ST_SSUSP | ST_USUSP | ST_EXIT | ST_DONE | ST_PDONE)))
        prtGSLAUtilization(job, 1);
    prtAnalytics();
    if (trackEligible)
        printPendInfo(job);
    if (zukMode_ & ZUK_MODE_BATCH) {
        prtLiteral_("\n SCHEDULING PARAMETERS:\n");
        // No marks are passed, so no threshold gets a star. showSchedParams decides whether
        // site-defined indices without a value are listed too.
        if (printThresholds(job->loadSched, job->loadStop, NULL, NULL, job->nIdx, clusterInfo(), showSchedParams) < 0)
            exit(INFO_FAILED);
    }
    if (job->excptMask > 0) {
        outPrintf_(stdoutBuffer_, "\n %s:", "EXCEPTION STATUS");
        prtException(job);
    }
    if (job->numExternalMsg > 0) {
        prtLiteral_("\n EXTERNAL MESSAGES:\n");
        prtExternalMsg(job);
    }
}

static void reportJob(struct jobInfoEnt *job, struct jobInfoHead *head, float normFactor, int trackEligible,
                      int reasonLevel, time_t scoutTime)
{
    // Fetched before the first section, so a failure ends the program with no part of this job's
    // report written.
    struct zoInfo *info = clusterInfo();
    bool hideClusters = isServYaskelm && !bShowClusterName;
    if (hideClusters)
        truncateClusterName(&job->fromHost, 1);

    prtHeader(job, 1, 0);
    prtJobSubmit(job, 0, 0);
    TIMED(1, "prtFileNames", prtFileNames(job, 1));
    int showSchedParams = zukParamIs_(ZP_ZUK_DISPLAY_SCHED_PARAMS, "y") ? 1 : 0;

    std::string host;
    float hostFactor = 1.0f;
    // Runs before the names are cut below, so host keeps any cluster part of the submitted name
    // and the comparison sees both names in full.
    normalisationHost(job, normFactor, host, hostFactor);
    if (hideClusters) {
        truncateClusterName(job->execHosts, job->numExecHosts);
        truncateClusterName(&job->submit.hostSpec, 1);
    }
    const char *estimate = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_ABS_RUNLIMIT);
    // Only an exact upper-case Y counts; a missing entry gives 0.
    int runtimeEstimate = estimate != NULL && strcmp(estimate, "Y") == 0 ? 1 : 0;

    TIMED(1, "prtSubDetails", prtSubDetails(job));
    prtForwarding(job);
    struct gkInfo *gk = job->gkinfo;
    if (gk != NULL && (gk->flag & GK_IMAGE_SAVED))
        prtJobGKVMSaved(job);
    if (job->numExecHosts >= 1 && job->reserveTime >= 1)
        TIMED(1, "prtJobReserv", prtJobReserv(job));
    if (job->eStartTime != 0 && pending(job) && !(job->ext.flag & EXT_FUTURE_ALLOC))
        prtEstimatedStart(job);
    if (job->forceRunUser != NULL)
        prtJobRuskel(job);
    TIMED(1, "prtJobPredispatched", prtJobPredispatched(job, 1, job->jobPid, 0));
    if (job->status & ST_PROVISION)
        prtJobProvInfo(job);
    // A job being restored shows that section instead of the normal start, never both.
    if (gk != NULL && gk->provStartTime != 0 && !pending(job) && (gk->flag & GK_RESTORING))
        prtJobGKRestoringVM(job);
    else if (job->startTime != 0 && !(job->status & (ST_PEND | ST_PSUSP | ST_PROVISION)))
        TIMED(1, "prtJobStart", prtJobStart(job, 1, job->jobPid, 0));
    bool finished = (job->status & (ST_EXIT | ST_DONE)) != 0;
    if (gk != NULL && (gk->flag & GK_MIGRATING) && !finished)
        prtJobGKMigratingVM(job);
    if (gk != NULL && (gk->flag & GK_CHECKPOINTING) && !finished)
        prtJobGKCheckpoint(job);
    // Placed after the start section and before the finish and memory sections, so only the later
    // ones work with normalised CPU times.
    normaliseCpuTime(job, normFactor, hostFactor);

    // A summary of a job array ends with its counters; the finish, usage and resource sections
    // below are for other job types.
    if (job->jType == JTYPE_ARRAY_SUMMARY) {
        prtCounters(job);
        return;
    }

    TIMED(1, "prtJobFinish", prtJobFinish(job, head, info, reasonLevel));
    prtEstimatedRuntime(job, host.c_str(), hostFactor, runtimeEstimate);
    if (bShowEstResults && pending(job))
        prtEstResults(job);
    // These sections wrap at the line width even in an unformatted report.
    int unformatted = unFormatSig;
    // The setting is global, so it is saved and put back for the sections that follow. A new early
    // return from the helper is harmless, but one between these lines would leave wrapping on for
    // later jobs.
    unFormatSig = 0;
    prtUsageAndScheduling(job, trackEligible, showSchedParams);
    unFormatSig = unformatted;

    prtResReq(job);
    if (bShowAffinity)
        prtJobAffinity(job, 1, bShowClusterName, unFormatSig);
    if (bShowAllocFile)
        prtJobAllocFile(job, 1);
    if (bShowData)
        prtJobDataSections_(job);
    prtPendTimeLimit(job);
    prtGPUReq(job);
    if (bShowGPU)
        prtGpuAllocation(job, 1);
    // A scoutTime of 0 leaves the global at whatever value it had before.
    if (scoutTime != 0)
        scoutStartedTime = scoutTime;
    prtAllocPlanner(job);
    prtKubeInfo(job);
}

// The report of one job goes to standard output whole when it ends.
void displayLong(struct jobInfoEnt *job, struct jobInfoHead *head, float normFactor, int trackEligible,
                 int reasonLevel, time_t scoutTime)
{
    reportJob(job, head, normFactor, trackEligible, reasonLevel, scoutTime);
    outFlush_(stdoutBuffer_);
}
