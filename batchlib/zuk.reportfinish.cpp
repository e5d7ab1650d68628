// The state-dependent part of the long report: pending or suspending
// reasons, usage of a running job, and for a finished job when and how it
// ended, its CPU time per host with GPU energy, and why it was killed; the
// finished-job line of the accounting display; the limit block with the
// runtime estimate.
#include "zuk.h"
#include "zuk.report.h"
#include "zuk.util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Sends a job down a path chosen by its status: reason texts while it is pending or suspended,
// usage while it runs or is suspended, and for a finished job the outcome, the per-host times and
// the exit explanation, in that order. The load-index names for suspending reasons are built at
// the first call and kept in static storage, so these functions are meant for one thread. Reason
// texts are printed with the global unFormatSig cleared for a block and restored at its end. The
// accounting line and the runtime estimate are separate entry points that do not pass through that
// switch.
enum { REASON_ZOMBIE = 0x2 };
enum { EXIT_NONE = -1 };
enum { RUNTIME_FLAGS_KEPT = 0x89 };

// Upper bound for the blanks put before host lines, however long the date text is.
static const size_t INDENT_MAX = 511;

static const char *const defNames[] = {"r15s", "r1m", "r15m", "ut", "pg", "io", "ls", "it", "swp", "mem", "tmp"};

// The load-index names the reason texts use: the cluster's resources
// followed by the job's own extra names. The array grows when a later job
// carries more names than the first.
struct loadIndexLog *initLoadIndex(struct jobInfoEnt *job, struct zoInfo *info)
{
    // The result points at this one static record, so a later call changes what earlier callers
    // hold.
    static struct loadIndexLog loadIndex;
    static char **names;
    static int capacity;
    // Built-in resources are added only to information fetched here; a caller's own info is used
    // as it is.
    if (info == NULL) {
        info = zo_info();
        if (info != NULL)
            addBatchBuiltInResource(info);
    }
    if (info == NULL) {
        // Without cluster information the eleven default names serve. The cast only fits the
        // field's type: the names are literals and must not be written through it.
        loadIndex.nIdx = (int)(sizeof(defNames) / sizeof(defNames[0]));
        loadIndex.name = const_cast<char **>(defNames);
        return &loadIndex;
    }
    int extra = job != NULL && job->numIdxNames > 0 && job->idxNames != NULL ? job->numIdxNames : 0;
    int count = info->nRes + extra;
    if (count > capacity) {
        // The new address is held apart until it is known to be good, so a failed realloc leaves
        // the old array and capacity valid. The first call passes NULL, which realloc treats as a
        // plain allocation.
        char **grown = (char **)realloc(names, sizeof(char *) * (size_t)(count > 0 ? count : 1));
        if (grown == NULL) {
            zoerrno = 23;
            zo_perror("initLoadIndex");
            return NULL;
        }
        names = grown;
        capacity = count;
    }
    for (int i = 0; i < info->nRes; i++)
        names[i] = info->resTable[i].name;
    // The job's names follow the cluster's: with nRes 11 and two extras they take indexes 11 and
    // 12.
    for (int i = 0; i < extra; i++)
        names[info->nRes + i] = job->idxNames[i];
    loadIndex.nIdx = count;
    loadIndex.name = names;
    return &loadIndex;
}

// A job whose clock ran before its submission shows at least its CPU time
// after the submission.
static time_t shownEndTime(const struct jobInfoEnt *job)
{
    time_t end = job->endTime;
    int s = job->status;
    // Whole status values are compared, so only these combinations are adjusted; 0xC0 is ST_DONE
    // together with ST_PDONE.
    if ((s == 0x20 || s == 0x40 || s == 0xC0 || s == 0x140) && job->startTime < job->submitTime) {
        double cpu = job->cpuTime > CPU_TIME_MIN ? job->cpuTime : CPU_TIME_MIN;
        // Submitted at 1000, started at 990, ended at 995 with 12.7 seconds of CPU: least is 1012
        // and replaces 995. The cast drops the fraction, so a job with almost no CPU time gets the
        // submission time itself.
        time_t least = job->submitTime + (time_t)cpu;
        if (end < least)
            end = least;
    }
    return end;
}

// Gives the value of the first KILL_REASON pair, a pointer into the job's own record, or NULL when
// there is none.
static const char *killReason(const struct jobInfoEnt *job)
{
    const struct jobSigExt *sig = &job->ext.sigExt;
    for (int i = 0; sig->kvs != NULL && i < sig->numkvs; i++)
        if (sig->kvs[i].key != NULL && strcmp(sig->kvs[i].key, "KILL_REASON") == 0)
            return sig->kvs[i].val;
    return NULL;
}

// Reads exitStatus as a wait status: 0x0300 is exit code 3, and 0x0009 is signal 9. The order of
// the tests matters: a job whose status text is DONE is reported as successful whatever its code,
// and the internal signal name is preferred to the plain number only after the exit-code case is
// ruled out.
static void prtOutcome(struct jobInfoEnt *job)
{
    int code = (job->exitStatus >> 8) & 0xff;
    const char *zorSignal = isZORInternalSig(job->exitInfo);
    if (strcmp(get_status(job), "DONE") == 0)
        prtLiteral_("Done successfully.");
    else if (job->exitStatus == 0)
        prtLiteral_("Exited");
    else if ((job->exitStatus & 0xff) == 0)
        prtLinef_("Exited with exit code %d.", code);
    else if (zorSignal != NULL)
        prtLinef_("Exited by ZOR signal %s.", zorSignal);
    else
        prtLinef_("Exited by signal %d.", job->exitStatus & 0x7f);
}

static const char *hostGpuUsage(const struct hostRusage *h)
{
    const struct PKVPs *kv = h->extInfo;
    for (int k = 0; kv != NULL && kv->param != NULL && k < kv->num; k++)
        if (kv->param[k].key != NULL && strcmp(kv->param[k].key, "HOST_GPU_USAGE") == 0)
            return kv->param[k].value;
    return NULL;
}

static void prtHostCpuTimes(const struct jobInfoEnt *job, const reportDateText_ &endDate)
{
    size_t dateLen = endDate.len;
    // A date of 15 characters gives 16 blanks. With the blank that opens the format, HOST starts
    // at the same column as the text after "date: " on the outcome line.
    std::string indent(dateLen + 1 < INDENT_MAX ? dateLen + 1 : INDENT_MAX, ' ');
    double energy = 0;
    bool gpuSeen = false;
    for (int i = 0; i < job->numHRusage; i++) {
        const struct hostRusage *h = &job->hRusage[i];
        long seconds = (long)(h->utime + h->stime);
        const char *name = h->name != NULL ? h->name : "";
        // An unformatted report keeps the hosts on the outcome's line, separated by semicolons; a
        // formatted one gives each its own line.
        if (unFormatSig)
            prtLinef_(" HOST: %s; CPU_TIME: %ld seconds; ", name, seconds);
        else
            prtLinef_("%s HOST: %s; CPU_TIME: %ld seconds\n", indent.c_str(), name, seconds);
        const char *gpu = bShowGPU ? hostGpuUsage(h) : NULL;
        if (gpu != NULL) {
            gpuSeen = true;
            // Each call adds to the same energy variable, which makes it the total over the hosts.
            prtGPUInfo(indent.c_str(), gpu, &energy);
        }
    }
    if (!bShowGPU || !gpuSeen)
        return;
    // A dash also covers hosts that sent a usage record without energy figures, since the sum then
    // stays 0.
    if (energy < 0.1)
        prtLine(unFormatSig ? "GPU Energy Consumed: -;\n" : "GPU Energy Consumed: -\n");
    else
        prtLinef_(unFormatSig ? "GPU Energy Consumed: %f Joules;\n" : "GPU Energy Consumed: %f Joules\n", energy);
}

static void prtFinished(struct jobInfoEnt *job)
{
    // The unadjusted end time; it sets the indent of the host lines and opens the "Completed
    // <exit>" line, while the outcome line uses shownEndTime.
    reportDateText_ endDate = reportDate_(job->endTime);
    // Such a job has no final outcome yet, so nothing after this message is printed. The three
    // listed exitInfo values are exempt and go on to the normal outcome.
    if ((job->reasons & REASON_ZOMBIE) && job->exitInfo != 26 && job->exitInfo != 9 && job->exitInfo != 8) {
        prtLinef_("%s: ", endDate.c_str());
        prtLiteral_("Termination request issued; the job will be killed once the host is ok;");
        return;
    }
    prtLinef_("%s: ", reportDate_(shownEndTime(job)).c_str());
    prtOutcome(job);

    bool hostRecords = job->numHRusage > 0 && job->hRusage != NULL;
    if (job->numExecHosts <= 0) {
        prtLiteral_("\n");
    } else {
        if (job->cpuTime < CPU_TIME_MIN)
            prtLiteral_(" The CPU time used is unknown.");
        else
            prtLinef_(" The CPU time used is %1.1f seconds.", job->cpuTime);
        // Unformatted host records continue this line, so the newline is held back when they
        // follow.
        if (!(unFormatSig && hostRecords))
            prtLiteral_("\n");
    }
    if (hostRecords)
        prtHostCpuTimes(job, endDate);

    // Only a status of exactly ST_EXIT gets the explanation below; done jobs end here.
    if (job->status != ST_EXIT || job->exitInfo == EXIT_NONE)
        return;
    const char *reason = killReason(job);
    // An exitInfo of 0 carries no text of its own, so the line then shows the kill reason alone,
    // or just the state.
    if (job->exitInfo != 0) {
        const char *why = exitInfo2Str(job->exitInfo);
        if (reason != NULL)
            prtLinef_("%s: %s; %s; kill reason: %s.\n", endDate.c_str(), "Completed <exit>", why ? why : "", reason);
        else
            prtLinef_("%s: %s; %s.\n", endDate.c_str(), "Completed <exit>", why ? why : "");
    } else if (reason != NULL) {
        prtLinef_("%s: %s; kill reason: %s.\n", endDate.c_str(), "Completed <exit>", reason);
    } else {
        prtLinef_("%s: %s.\n", endDate.c_str(), "Completed <exit>");
    }
}

// The reasons are always wrapped, also under -UF; the flag comes back for
// the rest of the report.
struct wrappedReasons {
    // The flag's value from before the block. The destructor puts it back, so the object must be
    // named and live as long as the printing it covers.
    int saved;
    wrappedReasons() : saved(unFormatSig) { unFormatSig = 0; }
    ~wrappedReasons() { unFormatSig = saved; }
};

static void prtPredispatched(struct jobInfoEnt *job)
{
    const char *text = fakePredispatchedGKJobPendingReason(job);
    if (text != NULL)
        prtLine(text);
}

// Chooses by the whole status value: one with further bits set matches none of the named cases and
// falls to the default, where jobFinished_ decides.
void prtJobFinish(struct jobInfoEnt *job, struct jobInfoHead *head, struct zoInfo *clusterInfo, int level)
{
    static bool loadIndexBuilt;
    static struct loadIndexLog *loadIndex;
    if (!loadIndexBuilt) {
        loadIndex = initLoadIndex(job, clusterInfo);
        loadIndexBuilt = true;
    }
    switch (job->status) {
    case ST_PEND:
    case ST_PSUSP: {
        {
            wrappedReasons wrap;
            prtLiteral_(" PENDING REASONS:\n");
            const char *text = zuk_pendreason_ex(level, job, head, job->clusterId);
            if (present_(text))
                prtLine(text);
            // The detail line is added only for an external scheduler reason, and only without a
            // head or at level 0.
            if ((head == NULL || level == 0) && text != NULL && strstr(text, "External scheduler reason") != NULL &&
                present_(job->detailReason)) {
                outPrintf_(stdoutBuffer_, " Detail reason: %s\n", job->detailReason);
            }
            if (job->nReasons > 0 && job->reasonTb != NULL) {
                // Only the last reason in the table is tested: codes 25 and 26, or a job in
                // ST_PSUSP, leave out the time event.
                int last = job->reasonTb[job->nReasons - 1];
                if (last != 25 && last != 26 && job->status != ST_PSUSP)
                    prtTimeEvent(job);
            }
        }
        // Placed after the inner block, so this text is printed with the report's own unFormatSig.
        prtPredispatched(job);
        break;
    }
    case ST_RUN:
        prtJobRusage(job);
        break;
    case ST_SSUSP:
    case ST_USUSP: {
        prtJobRusage(job);
        {
            wrappedReasons wrap;
            prtLiteral_(" SUSPENDING REASONS:\n");
            // With no reason bits the heading stands alone.
            if (job->reasons != 0) {
                const char *text = zuk_suspreason_ex(job->reasons, job->subreasons, job->detailReason, loadIndex);
                // The text goes in as an argument, not as the format, so a percent sign in it is
                // printed as it is.
                if (text != NULL)
                    prtLinef_("%s", text);
            }
        }
        prtPredispatched(job);
        break;
    }
    default:
        if (jobFinished_(job->status))
            prtFinished(job);
        break;
    }
    prtLiteral_("\n");
}

// Builds one line in a fixed buffer that keeps at most 511 characters, then prints it in one call.
// Any status other than exactly ST_DONE or ST_EXIT takes the last branch.
void prtAcctFinish(struct jobInfoEnt *job)
{
    reportDateText_ date = reportDate_(job->endTime);
    char line[512];
    if (job->status == ST_DONE) {
        int code = (job->exitStatus >> 8) & 0xff;
        char extra[64] = "";
        // A done job may still carry a code: 0x0300 adds " Success Exit Code: 3.", while 0 leaves
        // the extra text empty.
        if (code != 0)
            snprintf(extra, sizeof(extra), " Success Exit Code: %d.", code);
        snprintf(line, sizeof(line), "%s: %s.%s\n", date.c_str(), "Completed <done>", extra);
    } else if (job->status == ST_EXIT && job->exitInfo != 0) {
        const char *why = exitInfo2Str(job->exitInfo);
        snprintf(line, sizeof(line), "%s: %s; %s.\n", date.c_str(), "Completed <exit>", why ? why : "");
    } else if (job->status == ST_EXIT) {
        snprintf(line, sizeof(line), "%s: %s.\n", date.c_str(), "Completed <exit>");
    } else {
        snprintf(line, sizeof(line), "%s: %s.\n", date.c_str(), "halvend unavail <zombi>");
    }
    prtLine(line);
}

void prtEstimatedRuntime(struct jobInfoEnt *job, const char *host, float factor, int flags)
{
    // Indexed directly by estRunTimeHow: 2 gives the application profile text. The NULL fills
    // index 0, which the range check below keeps from being printed.
    static const char *const sources[] = {
        NULL,
        "based on user-provided runtime estimation.",
        "based on application profile configuration.",
        "based on queue configuration.",
        "based on cluster wide configuration.",
    };
    // If any bit of the mask is set, the estimate is printed without the host name. The hard
    // memory flag, 0x2, lies outside the mask, so adding it next does not affect this.
    int kept = flags & RUNTIME_FLAGS_KEPT;
    if (isHardMemoryLimitJob(job->submit.submitExt))
        flags |= FLAG_HARD_MEM;
    prtResourceLimit(job->submit.rLimits, job->submit.rLimits64, host, factor, NULL, NULL, flags);
    int estimate = job->submit.runtimeEstimation;
    // A negative estimate means none was set: the limits above are still printed, the estimate
    // block is not.
    if (estimate < 0)
        return;
    outPrintf_(stdoutBuffer_, " ESTIMATED_RUNTIME:\n");
    prtLimit(estimate, kept ? NULL : host, factor);
    int how = job->ext.estRunTimeHow;
    if (how >= 1 && how <= 4)
        outPrintf_(stdoutBuffer_, " %s", sources[how]);
    outPrintf_(stdoutBuffer_, "\n");
}
