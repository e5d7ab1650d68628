// Smaller sections of the long job report: the forwarding and acceptance
// line, the dated provisioning and virtual-machine lines, the estimation
// and resize-request sections, the dated lines of completed resizes (for
// history displays), memory usage and data sizes, pending time, exception
// words, external messages and the requirement details. Each
// function repeats the tests that make its text meaningful, so the report
// may call it whenever the section could apply.
#include "zuk.h"
#include "zuk.report.h"
#include "lib.i18n.h"
#include "zuk.util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>

// Used twice: prtExternalMsg stops showing a description where this text begins, and
// gpuReqFromMessages reads what comes after it. Changing it affects both, and GPU_REQ_SKIP must
// follow its length: 17 characters plus 2.
static const char GPU_REQ_MARKER[] = "EFFECTIVE GPU REQ";
// The marker, a colon and a blank come before the requirement itself.
static const size_t GPU_REQ_SKIP = 19;
// The exit status of the whole process when a host list cannot be condensed.
static const int HOST_LIST_FAILED = 99;

bool hypervisorsHidden_(void)
{
    return zukParamIs_(ZP_ZUK_GD_TARVO_DISABLE_HV_NAME, "y");
}

bool shortHostList_(void)
{
    return zukParamIs_(ZP_ZUK_SHORT_HOSTLIST, "1");
}

bool hpcWording_(void)
{
    return zukParamIs_(ZP_ZUK_ENABLE_HPC_ALLOCATION, "y");
}

// Ends the process instead of returning NULL, so callers read count and names without a test. The
// last argument selects the second compressor, which the callers here use for virtual machine
// names; execution hosts use the first.
struct nameList *condensedHosts_(char **names, int n, bool second)
{
    struct nameList *list = second ? zuk_compressStrList2(names, n) : zuk_compressStrList(names, n);
    if (list == NULL)
        exit(HOST_LIST_FAILED);
    return list;
}

// Gives 0 for a missing record, a missing array or a count that is not positive, so a non-zero
// result also tells the caller that gk and vmHosts can be read.
static int vmCount(const struct gkInfo *gk)
{
    return gk != NULL && gk->numVmHosts > 0 && gk->vmHosts != NULL ? gk->numVmHosts : 0;
}

// Builds the items into the caller's string, for lines that go out in one prtLine call. A counted
// item reads " <2*A>", a plain one " <A>".
static void appendNames(std::string &line, const struct nameList *list, bool counted)
{
    char piece[600];
    for (int i = 0; i < list->count; i++) {
        if (counted)
            snprintf(piece, sizeof(piece), " <%d*%s>", list->counts[i], orEmpty_(list->names[i]));
        else
            snprintf(piece, sizeof(piece), " <%s>", orEmpty_(list->names[i]));
        line += piece;
    }
}

// Does not test names, so n must be 0 when the array is missing; the callers here derive their
// counts that way.
static void appendEach(std::string &line, char **names, int n)
{
    for (int i = 0; i < n; i++)
        line += std::string(" <") + orEmpty_(names[i]) + ">";
}

// The same items, each printed on its own: an item that meets the wrap
// column loses the blank that opens it.
static void prtNames(const struct nameList *list, bool counted)
{
    for (int i = 0; i < list->count; i++) {
        if (counted)
            prtLinef_(" <%d*%s>", list->counts[i], orEmpty_(list->names[i]));
        else
            prtLinef_(" <%s>", orEmpty_(list->names[i]));
    }
}

// As in appendEach, n must be 0 when names is missing.
static void prtEach(char **names, int n)
{
    for (int i = 0; i < n; i++)
        prtLinef_(" <%s>", orEmpty_(names[i]));
}

// The dated start of a line about the job's virtual machines, when the
// record has the flag and names machines; false when it does not apply.
static bool prtVmEvent(const struct gkInfo *gk, int flag, time_t when, const char *text)
{
    // The flag and the machine count are tested before anything prints, so a false result leaves
    // the output untouched and the caller can simply return.
    if (gk == NULL || !(gk->flag & flag) || vmCount(gk) == 0)
        return false;
    prtLinef_("%s: %s", reportDate_(when).c_str(), text);
    prtNames(condensedHosts_(gk->vmHosts, gk->numVmHosts, true), false);
    return true;
}

void prtJobGKVMSaved(struct jobInfoEnt *job)
{
    const struct gkInfo *gk = job->gkinfo;
    // Arguments are evaluated before prtVmEvent can test gk, so the time needs its own guard
    // against a missing record.
    if (!prtVmEvent(gk, GK_IMAGE_SAVED, gk != NULL ? gk->provEndTime : 0, "Job virtual machine image saved,"))
        return;
    prtLiteral_(", waiting for re-scheduled");
    prtLiteral_(";\n");
}

void prtJobRuskel(struct jobInfoEnt *job)
{
    // A local copy, because i18n_ctime takes the address of a time_t.
    time_t t = job->forceRunTime;
    const char *date = i18n_ctime(zo_catd, 3, &t);
    prtLinef_("%s: Job <%s> is in ruskel processing by <%s>", orEmpty_(date), zuk_jobid2str(job->jobId),
              orEmpty_(job->forceRunUser));
    prtLiteral_(";\n");
}

// Writes the line for a job dispatched ahead of its virtual machines. The whole line is gathered
// in a string and printed once. It appears only in mode 1, for a predispatched record, and when
// hypervisor names are hidden by configuration.
void prtJobPredispatched(struct jobInfoEnt *job, int mode, int, int)
{
    const struct gkInfo *gk = job->gkinfo;
    if (mode != 1 || gk == NULL || !(gk->flag & GK_PREDISPATCHED) || !hypervisorsHidden_())
        return;
    int numVms = vmCount(gk);
    int numHosts = job->execHosts != NULL ? job->numExecHosts : 0;
    // Condensed only for two or more names; NULL then tells the code below to list the names one
    // by one.
    struct nameList *hosts = numHosts > 1 ? condensedHosts_(job->execHosts, numHosts, false) : NULL;
    struct nameList *vms = numVms > 1 ? condensedHosts_(gk->vmHosts, numVms, true) : NULL;
    // Comes after the lists are made, so a failure to condense them ends the process even when no
    // line would have been printed.
    if (job->startTime == 0 || numHosts <= 0)
        return;

    // The later of the two times is shown: a start at 100 with a submission at 250 gives 250, so
    // the line is never dated before the submission.
    time_t t = job->startTime > job->submitTime ? job->startTime : job->submitTime;
    std::string line = std::string(reportDate_(t).c_str()) + ": Allocated on";
    // The plural depends on distinct hosts, but the number shown is the full count: A, A, B prints
    // " 3 Hypervisors", while A, A prints " Hypervisor" and the item " <2*A>".
    if (hosts != NULL && hosts->count > 1)
        line += " " + std::to_string(numHosts) + " Hypervisors";
    else
        line += " Hypervisor";
    if (hosts != NULL)
        appendNames(line, hosts, true);
    else
        appendEach(line, job->execHosts, numHosts);
    // Machine names are preferred. The provision request is mentioned only while no machine is
    // named yet, and with neither the line ends after the hosts.
    if ((gk->flag & GK_PROVISIONING) && numVms > 0) {
        line += numVms >= 2 ? ", waiting for virtual machines" : ", waiting for virtual machine";
        // vms is NULL for a single machine, so one name prints without a count even under the
        // short host list.
        if (shortHostList_() && vms != NULL)
            appendNames(line, vms, true);
        else
            appendEach(line, gk->vmHosts, numVms);
        line += " to start up";
    } else if ((gk->flag & GK_PROVISIONING) && present_(gk->reqId)) {
        line += std::string(", waiting for provision request <") + gk->reqId + "> to finish";
    }
    prtLine((line + ";\n").c_str());
}

void prtJobProvInfo(struct jobInfoEnt *job)
{
    // A missing host array is passed on with a count of 0. The number printed next is that of
    // distinct hosts, not of execHosts entries.
    struct nameList *hosts = condensedHosts_(job->execHosts, job->execHosts != NULL ? job->numExecHosts : 0, false);
    prtLinef_("%s: Will start on %d Hosts", reportDate_(job->submitTime).c_str(), hosts->count);
    prtNames(hosts, false);
    prtLiteral_(". Waiting for machine provisioning;\n");
}

void prtJobGKRestoringVM(struct jobInfoEnt *job)
{
    const struct gkInfo *gk = job->gkinfo;
    if (!prtVmEvent(gk, GK_RESTORING, gk != NULL ? gk->provStartTime : 0, "Restoring job virtual machine "))
        return;
    // The host part is left out when hypervisor names are hidden; the request the job waits for is
    // named in both cases.
    if (!hypervisorsHidden_()) {
        int numHosts = job->execHosts != NULL ? job->numExecHosts : 0;
        prtLiteral_(" on host");
        // The number appears only for two or more entries, and it counts entries of execHosts, so
        // a repeated host counts each time.
        if (numHosts > 1)
            prtLinef_(" %d %s", numHosts, "Hosts/Processors");
        if (shortHostList_() && numHosts > 1)
            prtNames(condensedHosts_(job->execHosts, numHosts, false), true);
        else
            prtEach(job->execHosts, numHosts);
    }
    prtLinef_(", waiting for request <%s> complete", orEmpty_(gk->reqId));
    prtLiteral_(";\n");
}

void prtJobGKMigratingVM(struct jobInfoEnt *job)
{
    const struct gkInfo *gk = job->gkinfo;
    if (gk == NULL || !(gk->flag & GK_MIGRATING))
        return;
    std::string line = std::string(reportDate_(gk->provStartTime).c_str()) + ": Job is being migrated";
    int numHosts = job->execHosts != NULL ? job->numExecHosts : 0;
    // The host list is read as two halves, the sources first and the destinations after them. With
    // four entries the line names entry 0 and entry 2, the first of each half. With fewer than two
    // there is no pair to name, so the line ends early.
    if (numHosts < 2)
        line += ";\n";
    else
        line += std::string(" from <") + orEmpty_(job->execHosts[0]) + "> to <" +
                orEmpty_(job->execHosts[numHosts / 2]) + ">;\n";
    prtLine(line.c_str());
}

void prtJobGKCheckpoint(struct jobInfoEnt *job)
{
    // The order of the table is a priority: the first bit found in the record prints its line and
    // ends the function, so a record with both the first and the second bit reports only the
    // checkpoint start.
    static const struct {
        int bit;
        const char *text;
    } events[] = {
        {GK_CHKPNT_STARTING, "GD job virtual machine checkpoint starting;\n"},
        {GK_CHKPNT_RESTORING, "GD job virtual machine is being restored from the last checkpoint;\n"},
        {GK_RESTART_SHUTDOWN, "GD job virtual machine is shutting down to restart;\n"},
    };
    const struct gkInfo *gk = job->gkinfo;
    // Also covers a missing record, so gk can be read in the loop.
    if (vmCount(gk) == 0)
        return;
    for (const auto &e : events) {
        if (gk->flag & e.bit) {
            prtLinef_("%s: %s", reportDate_(gk->provStartTime).c_str(), e.text);
            return;
        }
    }
}

/* ---- Forwarding and acceptance -------------------------------------------- */

// The destination id is unknown until the other cluster answers.
static bool idUnknown(int64_t id)
{
    return id == -1;
}

void prtJobForwardAndAccept(struct jobInfoEnt *job)
{
    // A zero forwarding time means the job was not forwarded, and nothing prints.
    if (job->fwdTime == 0)
        return;
    // The two ids get buffers of their own because the same line also prints the local id through
    // zuk_jobid2str, which takes no buffer from its caller.
    char src[256], dst[256];
    zuk_jobid2str_r(job->srcJobId, src);
    zuk_jobid2str_r(job->dstJobId, dst);
    reportDateText_ date = reportDate_(job->fwdTime);
    // Until the destination id is known, the line stops after the cluster name instead of showing
    // -1 as a job.
    if (idUnknown(job->dstJobId))
        prtLinef_("%s: Job <%s> of cluster <%s> accepted as Job <%s>, and forwarded to cluster <%s>", date.c_str(),
                  src, orEmpty_(job->srcCluster), zuk_jobid2str(job->jobId), orEmpty_(job->dstCluster));
    else
        prtLinef_("%s: Job <%s> of cluster <%s> accepted as Job <%s>, and forwarded to cluster <%s> as Job <%s>",
                  date.c_str(), src, orEmpty_(job->srcCluster), zuk_jobid2str(job->jobId), orEmpty_(job->dstCluster),
                  dst);
    prtLiteral_(";\n");
}

void prtJobForward(struct jobInfoEnt *job)
{
    if (job->fwdTime == 0)
        return;
    char dst[256];
    zuk_jobid2str_r(job->dstJobId, dst);
    reportDateText_ date = reportDate_(job->fwdTime);
    // Same choice as in prtJobForwardAndAccept: no "as Job" part while the id is still -1.
    if (idUnknown(job->dstJobId))
        prtLinef_("%s: Job <%s> forwarded to cluster <%s>", date.c_str(), zuk_jobid2str(job->jobId),
                  orEmpty_(job->dstCluster));
    else
        prtLinef_("%s: Job <%s> forwarded to cluster <%s> as Job <%s>", date.c_str(), zuk_jobid2str(job->jobId),
                  orEmpty_(job->dstCluster), dst);
    prtLiteral_(";\n");
}

// The receiving side of a forwarding: it names the source cluster and source id and does not
// mention a destination.
void prtJobAccept(struct jobInfoEnt *job)
{
    if (job->fwdTime == 0)
        return;
    char src[256];
    zuk_jobid2str_r(job->srcJobId, src);
    prtLinef_("%s: Job <%s> of cluster <%s> accepted as Job <%s>", reportDate_(job->fwdTime).c_str(), src,
              orEmpty_(job->srcCluster), zuk_jobid2str(job->jobId));
    prtLiteral_(";\n");
}

/* ---- Estimation and resize request ---------------------------------------- */

// The allocation line as one item of the run; nothing when a forwarded
// job's allocation names no host.
static void putEstAllocation(itemRun_ &run, const struct jobInfoEnt *job, const char *updated, const char *start)
{
    const struct estResults *est = job->estResults;
    const char *alloc = orEmpty_(est->estJobAlloc);
    // Remembers where the run ended, so that the item can be taken back if no host turns up.
    size_t opened = run.len;
    itemRunOpen_(run) << orEmpty_(updated) << ": Simulated job start time <" << orEmpty_(start) << "> on host(s)";
    // A job that was not forwarded, or whose destination id is still -1, shows the allocation text
    // as it stands.
    if (job->dstJobId <= 0) {
        run << " " << alloc;
        return;
    }
    // A forwarded job runs in the destination cluster: its hosts are
    // named there.
    bool anyItem = false;
    for (const char *at = alloc; *at != '\0';) {
        const char *end = strchr(at, ' ');
        if (end == NULL)
            end = at + strlen(at);
        size_t n = (size_t)(end - at);
        const char *item = at;
        // Moves past the blank before the empty-item test below, so the loop advances even over
        // several blanks in a row.
        at = *end != '\0' ? end + 1 : end;
        if (n == 0)
            continue;
        anyItem = true;
        const char *close = (const char *)memchr(item, '>', n);
        // An item that already contains "@" is copied whole. Otherwise the cluster goes in before
        // the ">": with cluster c2, "<2*A>" becomes "<2*A@c2>". An item with neither character
        // adds no text, yet still counts as found.
        if (memchr(item, '@', n) != NULL) {
            run << "  ";
            itemRunPut_(run, item, n);
        } else if (close != NULL) {
            run << "  ";
            itemRunPut_(run, item, (size_t)(close - item));
            run << "@" << orEmpty_(job->dstCluster) << ">";
        }
    }
    // Length and item count must go back together: otherwise the run would keep a half-written
    // line or count an item that has no text.
    if (!anyItem) {
        run.len = opened;
        run.count--;
    }
}

// Prints the allocation line on its own, while prtEstResults adds the same item to its larger run.
void prtEstAllocation(struct jobInfoEnt *job, const char *updated, const char *start)
{
    static itemRun_ run;
    putEstAllocation(run, job, updated, start);
    itemRunPrint_(run);
}

// The section's items go out in one pass.
void prtEstResults(struct jobInfoEnt *job)
{
    const struct estResults *est = job->estResults;
    // One of the two simulation flags must be set; an estimate without either prints nothing, not
    // even the heading.
    if (est == NULL || !(est->flag & (EST_SIMULATED_START | EST_SIMULATED_BOUND_START)))
        return;
    static itemRun_ run;
    itemRunOpen_(run) << "\n ESTIMATION:\n";
    itemRunOpen_(run) << reportDate_(est->estStartTime) << ": Started simulation-based estimation;\n";
    reportDateText_ updated = reportDate_(est->estUpdateTime), start = reportDate_(est->estJobStartTime);
    // The bound wins when both flags are set: the simulation then knows only a time before which
    // the job cannot start, and no hosts are listed. Without a bound and without an allocation,
    // the section ends after the line that says the estimation started.
    if (est->flag & EST_SIMULATED_BOUND_START)
        itemRunOpen_(run) << updated << ": Simulated job cannot start before <" << start << ">;\n";
    else if (est->estJobAlloc != NULL)
        putEstAllocation(run, job, updated.c_str(), start.c_str());
    itemRunPrint_(run);
}

void prtResizeRequest(struct jobInfoEnt *job)
{
    int min = job->resizeMinTasks, max = job->resizeMaxTasks;
    // The singular needs a maximum below 2 and no wider range: 1 and 1 give "Processor Requested",
    // 1 and 4 give "Processors Requested". With task wording configured, the plural "Tasks" is
    // used for any number.
    const char *word = HPC_Allocation_configured() ? "Tasks Requested"
                       : min >= max && max < 2    ? "Processor Requested"
                                                  : "Processors Requested";
    // One item: its pieces follow a newline or open without a blank, so
    // they print as they would one by one.
    static itemRun_ run;
    itemRunOpen_(run) << "\n RESIZE REQUEST:\n " << reportDate_(job->resizeReqTime) << ": " << min;
    // A range prints only when the maximum is larger: 2 and 4 give "2-4", while 4 and 4 give "4".
    if (min < max)
        run << "-" << max;
    run << " " << word << ";\n";
    itemRunPrint_(run);
}

// The hosts of a resize line, one item each, or one item per distinct host
// with its count under the short host list.
static void prtResizedHostItems(int count, char **hosts, struct nameList *list)
{
    if (list != NULL)
        prtNames(list, true);
    else
        prtEach(hosts, count);
}

// NULL means that the hosts are to be listed one by one. That holds without the short host list,
// for fewer than two hosts, and for a missing array.
static struct nameList *resizedHostsCondensed(int count, char **hosts)
{
    return shortHostList_() && count >= 2 && hosts != NULL ? condensedHosts_(hosts, count, false) : NULL;
}

void prtJobResizeHosts(int count, char **hosts)
{
    struct nameList *list = resizedHostsCondensed(count, hosts);
    if (count <= 0 || hosts == NULL)
        return;
    // With task wording the caller has already printed the number, so it is left out here.
    if (!HPC_Allocation_configured())
        prtLinef_(" %d %s", count, "Hosts/Processors");
    prtResizedHostItems(count, hosts, list);
}

// Unlike prtJobResizeHosts, prints no number of its own, because both callers put the slot count
// in the text before it.
static void prtResizedSlots(int count, char **hosts)
{
    struct nameList *list = resizedHostsCondensed(count, hosts);
    if (count > 0 && hosts != NULL)
        prtResizedHostItems(count, hosts, list);
}

void prtSlotGrowInfo(const struct jobResizeNotifyStartLog *grow)
{
    prtLinef_(", %d additional Slot(s) allocated on", grow->numResizeHosts4Slots);
    prtResizedSlots(grow->numResizeHosts4Slots, grow->resizeHosts4Slots);
}

void prtSlotReleaseInfo(const struct jobResizeReleaseLog *release)
{
    // Slots are reported separately only under task wording; otherwise this prints nothing.
    if (!HPC_Allocation_configured())
        return;
    int n = release->numResizeHosts4Slots;
    // With no slots the text drops "on", since no host names follow it.
    if (n != 0)
        prtLinef_(", %d Slot(s) released on", n);
    else
        prtLinef_(", %d Slot(s) released", 0);
    prtResizedSlots(n, release->resizeHosts4Slots);
}

// The kind decides how record is read: below 1 it must point to a release record, from 1 up to a
// grow record. Nothing checks the match, so the caller has to pass a pair that belongs together.
// The line is left open: no closing ";\n" is printed here.
void prtJobResizeInfo(int kind, const char *timeText, const void *record)
{
    bool tasks = HPC_Allocation_configured();
    const char *when = orEmpty_(timeText);
    if (kind < 1) {
        const struct jobResizeReleaseLog *release = (const struct jobResizeReleaseLog *)record;
        // The format pads the time to 12 characters and cuts it at 24, the length of a ctime text
        // without its newline.
        if (tasks)
            prtLinef_("%-12.24s: Release allocation for %d Task(s) on Host(s)", when, release->numResizeHosts);
        else
            prtLinef_("%-12.24s: Release allocation on", when);
        prtJobResizeHosts(release->numResizeHosts, release->resizeHosts);
        return;
    }
    const struct jobResizeNotifyStartLog *grow = (const struct jobResizeNotifyStartLog *)record;
    if (tasks) {
        prtLinef_("%-12.24s: Added %d Task(s) on Host(s)", when, grow->numResizeHosts);
        prtJobResizeHosts(grow->numResizeHosts, grow->resizeHosts);
        // The slot part follows the task hosts in the same line, for growth only; a release leaves
        // it to prtSlotReleaseInfo, which this function does not call.
        prtSlotGrowInfo(grow);
    } else {
        prtLinef_("%-12.24s: Additional allocation on", when);
        prtJobResizeHosts(grow->numResizeHosts, grow->resizeHosts);
    }
}

/* ---- Memory usage and data sizes ----------------------------------------- */

// Inline: the lead is one of a few literals and the label a literal, whose
// lengths are known where it is called.
static inline void putMemoryItem(itemRun_ &run, const char *lead, size_t leadLen,
                                                                const char *label, int64_t value)
{
    itemRunOpen_(run);
    itemRunPut_(run, lead, leadLen);
    run << label;
    if (!unifiedUnitSet_()) {
        // The value is in kilobytes. Up to 1024 it prints unchanged; above that it is rounded to
        // the nearest megabyte: 1535 gives 1 and 1536 gives 2.
        if (value <= 1024)
            run << ": " << (long)value << " Kbytes";
        else
            // Rounded by the remainder: adding half a megabyte first would
            // overflow a figure near the largest value into a negative size.
            run << ": " << (long)(value / 1024 + (value % 1024 >= 512)) << " Mbytes";
        return;
    }
    float scaled = 0;
    int unit = unifiedUnit;
    // Yields both the scaled figure and the unit it ended up in, so the letter must be looked up
    // with unit and not with unifiedUnit.
    adjScaledLongInt2Float(value, unifiedUnit, &scaled, &unit);
    char text[64];
    int n = snprintf(text, sizeof text, ": %g %cbytes", scaled, ZOR_UNIT_C[unit]);
    // snprintf returns the length it wanted, not the length it stored, so the value is held to
    // what the buffer contains, and a failure counts as 0.
    itemRunPut_(run, text, n < 0 ? 0 : (size_t)n < sizeof text ? (size_t)n : sizeof text - 1);
}

void prtMemoryUtilization(struct jobInfoEnt *job, int mode)
{
    static itemRun_ run;
    // In mode 1 the line opens with a blank, which goes to whichever figure comes first.
    const char *prefix = mode == 1 ? " " : "";
    size_t prefixLen = mode == 1 ? 1 : 0;
    if (job->maxMem > 0)
        putMemoryItem(run, prefix, prefixLen, "MAX MEM", job->maxMem);
    if (job->avgMem > 0) {
        // After a maximum, the average is set off by ";  " on the same line; standing alone, it
        // takes the opening prefix instead.
        if (job->maxMem != 0)
            putMemoryItem(run, ";  ", 3, "AVG MEM", job->avgMem);
        else
            putMemoryItem(run, prefix, prefixLen, "AVG MEM", job->avgMem);
    }
    // The newline goes out even when neither figure is positive, leaving an empty line.
    itemRunOpen_(run) << "\n";
    itemRunPrint_(run);
}

// The result lies in a static buffer that the next call overwrites: use or copy it before calling
// again, and do not free it.
char *dataSize2StrBytes(int64_t amount, int unit)
{
    static char text[64];
    float scaled = 0;
    int outUnit = unit;
    adjScaledLongInt2Float(amount, unit, &scaled, &outUnit);
    // The unit index is checked before the table is read; an index outside 0 to 7 prints plain
    // "bytes" without a letter.
    char letter = outUnit >= 0 && outUnit <= 7 ? ZOR_UNIT_C[outUnit] : ' ';
    if (letter != ' ')
        snprintf(text, sizeof(text), "%-g %cbytes", scaled, letter);
    else
        snprintf(text, sizeof(text), "%-g bytes", scaled);
    return text;
}

/* ---- Pending time, exceptions, messages, requirement details -------------- */

void printPendInfo(struct jobInfoEnt *job)
{
    if (job == NULL)
        return;
    char text[512];
    // The eligible time is not stored but derived: a total of 100 seconds with 30 ineligible shows
    // 70.
    snprintf(text, sizeof(text), "\n%s:\n%s:\t%d\n%s:\t%d\n", " PENDING TIME DETAILS",
             " Eligible pending time (seconds)", job->totalPendingTime - job->pendIneligibleTime,
             " Ineligible pending time (seconds)", job->pendIneligibleTime);
    prtLine(text);
}

void prtException(struct jobInfoEnt *job)
{
    static const struct {
        int bit;
        const char *word;
    } words[] = {{JOB_EXCEPT_OVERRUN, "overrun"}, {JOB_EXCEPT_UNDERRUN, "underrun"}, {JOB_EXCEPT_IDLE, "idle"}};
    // Large enough for the fixed words: all three with their leading blanks take 25 characters.
    // The bits are independent, so several words may appear. With none set, a line holding one
    // blank still prints.
    char text[512] = "";
    for (const auto &w : words) {
        if (job->excptMask & w.bit) {
            strcat(text, "  ");
            strcat(text, w.word);
        }
    }
    outPrintf_(stdoutBuffer_, "%s \n", text);
}

// Either source turns the long form on, and the value is not looked at: an environment variable
// set to an empty text counts too.
static bool longMessageList(void)
{
    return getenv("ZUK_LONG_MSGLIST") != NULL || zukParams[ZP_ZUK_LONG_MSGLIST].paramValue != NULL;
}

void prtExternalMsg(struct jobInfoEnt *job)
{
    static const int DESC_WIDTH = 35;
    // The header is the same for every job: made once.
    static char header[96];
    static size_t headerLen = 0;
    // The zero length marks a header not yet made; once filled, it is reused by later calls.
    if (headerLen == 0) {
        static const struct {
            int width;
            const char *title;
            int align;
        } columns[] = {{7, "MSG_ID", -1}, {10, "FROM", 0}, {14, "POST_TIME", 0}, {DESC_WIDTH, "MESSAGE", 0},
                       {10, "ATTACHMENT", 0}};
        for (const auto &c : columns)
            headerLen += wordText_(header + headerLen, c.width, c.title, strlen(c.title), c.align);
        header[headerLen++] = '\n';
    }
    prtRaw_(header, headerLen);
    for (int i = 0; job->externalMsg != NULL && i < job->numExternalMsg; i++) {
        const struct jobExternalMsgReply *msg = job->externalMsg[i];
        if (msg == NULL)
            continue;
        // The record keeps the whole description: the GPU requirement
        // section reads what follows the marker later in the report.
        const char *desc = orEmpty_(msg->desc);
        const char *marker = strstr(desc, GPU_REQ_MARKER);
        // Text from the marker on is hidden by length alone. The description itself is not cut,
        // because prtGPUReq still needs the rest.
        size_t shownLen = marker != NULL ? (size_t)(marker - desc) : strlen(desc);
        const char *user = orEmpty_(msg->userName);
        // GPU allocation notes posted under the name "_system_" are skipped. Testing the first
        // character saves the string comparisons for most other users.
        if (user[0] == '_' && strcmp(user, "_system_") == 0 && strstr(desc, "GPU_ALLOC") != NULL)
            continue;
        time_t t = msg->msgTime;
        char posted[80];
        size_t postedLen = ctimeLayoutText_(4, &t, posted, (int)sizeof posted);
        // " %-6d %-10.10s %-14.14s %-35.35s %-10s\n", field by field, as one line.
        char line[128];
        char number[16];
        size_t digits = (size_t)(std::to_chars(number, number + sizeof number, msg->msgIdx).ptr - number);
        size_t n = 0;
        line[n++] = ' ';
        // "%-6d" sets a minimum width and does not cut, so an id of seven or more digits is copied
        // whole, followed by its blank.
        if (digits > 6) {
            memcpy(line + n, number, digits);
            n += digits;
            line[n++] = ' ';
        } else {
            n += wordText_(line + n, 6, number, digits, 0);
        }
        n += wordText_(line + n, 10, user, strlen(user), 0);
        n += wordText_(line + n, 14, posted, postedLen, 0);
        n += wordText_(line + n, DESC_WIDTH, desc, shownLen, 0);
        static const char attached[] = "    Y     \n", plain[] = "    N     \n";
        // One sizeof serves both texts, so they must stay equally long.
        memcpy(line + n, msg->msgInt == 2 ? attached : plain, sizeof attached - 1);
        n += sizeof attached - 1;
        prtRaw_(line, n);
        // The switch matters only to a description longer than its column.
        if (shownLen <= (size_t)DESC_WIDTH || !longMessageList())
            continue;
        // Continuation lines start where the first line's column stopped: a description of 80
        // characters gives pieces from 35 and from 70. The string runs to the end of the shown
        // text, and the format cuts it at 35 characters.
        for (size_t at = DESC_WIDTH; at < shownLen; at += DESC_WIDTH)
            outPrintf_(stdoutBuffer_, "                                  %-35.35s \n", std::string(desc + at, shownLen - at).c_str());
    }
}

// Treats an empty text like a missing one, so a requirement line never ends in a bare label.
static const char *orDashIfEmpty(const char *s)
{
    return present_(s) ? s : "-";
}

void prtResReq(struct jobInfoEnt *job)
{
    // Without a combined requirement the section is left out, whatever the single levels hold.
    if (!present_(job->combinedResReq))
        return;
    // One item: each line starts after a newline, where no line wraps, so
    // the lines print as they would one by one.
    static itemRun_ run;
    itemRunOpen_(run) << "\n RESOURCE REQUIREMENT DETAILS:\n";
    // The separate levels appear only when the application sets a requirement; otherwise even the
    // job and queue texts are left out, and just the combined and effective lines print.
    if (present_(job->appResReq))
        run << " Job-level: " << orDashIfEmpty(job->submit.resReq) << "\n App-level: " << job->appResReq
            << "\n Queue-level: " << orDashIfEmpty(job->queueResReq) << "\n";
    run << " Combined: " << job->combinedResReq << "\n Effective: " << orDashIfEmpty(job->effectiveResReq) << "\n";
    itemRunPrint_(run);
}

static void prtLimitMinutes(const char *label, const char *value)
{
    // The value is text in seconds, and the division drops the rest: "150" shows 2 and "30" shows
    // 0. A missing value and the exact text "0" both mean no limit and show "-".
    if (value != NULL && strcmp(value, "0") != 0)
        prtLinef_(" %s (minutes): %d\n", label, atoi(value) / 60);
    else
        prtLinef_(" %s (minutes): -\n", label);
}

void prtPendTimeLimit(struct jobInfoEnt *job)
{
    const char *pend = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_EFFECTIVE_PEND_LIMIT);
    const char *eligible = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT);
    bool pendSet = pend != NULL && strcmp(pend, "0") != 0;
    bool eligibleSet = eligible != NULL && strcmp(eligible, "0") != 0;
    // One limit is enough for the section; the one that is not set then prints as "-".
    if (!pendSet && !eligibleSet)
        return;
    prtLiteral_("\n PENDING TIME LIMIT DETAILS:\n");
    prtLimitMinutes("Effective pending time limit", pend);
    prtLimitMinutes("Effective eligible pending time limit", eligible);
}

// The effective GPU requirement an older master posts as a message: the
// text after the marker, when the description holds that much.
static const char *gpuReqFromMessages(const struct jobInfoEnt *job)
{
    for (int i = 0; job->externalMsg != NULL && i < job->numExternalMsg; i++) {
        const struct jobExternalMsgReply *msg = job->externalMsg[i];
        const char *marker = msg != NULL && msg->desc != NULL ? strstr(msg->desc, GPU_REQ_MARKER) : NULL;
        if (marker == NULL)
            continue;
        // The first message with the marker decides, and later ones are not tried. At least 19
        // characters must remain from the marker on, or the skip would run past the end: the bare
        // marker has 17 and gives NULL.
        return strlen(marker) >= GPU_REQ_SKIP ? marker + GPU_REQ_SKIP : NULL;
    }
    return NULL;
}

void prtGPUReq(struct jobInfoEnt *job)
{
    const char *combined = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_GPU_COMBINED);
    const char *effective = get_pairFromSubmit_ext(job->submit.submitExt, SUBMIT_EXT_GPU_EFFECTIVE);
    if (combined == NULL && effective == NULL)
        return;
    // This order matters. A lone effective value also serves as the combined one. A lone combined
    // value is not copied down: the effective one is looked up in the messages and shows "-" when
    // none holds it.
    if (combined == NULL)
        combined = effective;
    if (effective == NULL)
        effective = gpuReqFromMessages(job);
    prtLiteral_("\n GPU REQUIREMENT DETAILS:\n");
    prtLinef_(" %s: %s\n", "Combined", orDashIfEmpty(combined));
    std::string line = std::string(" Effective: ") + orDashIfEmpty(effective) + "\n";
    // A line whose character at the requirement's length is ";" ends there.
    size_t cut = effective != NULL ? strlen(effective) : 0;
    if (effective != NULL && cut < line.size() && line[cut] == ';')
        line.erase(cut);
    prtLine(line.c_str());
}
