// The start section of the long report: where and how the job started,
// the slots it holds, its execution environment, provisioning state,
// networks and the guaranteed resources it consumes.
#include "zuk.h"
#include "zuk.report.h"
#include "zuk.util.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Turns a job record into dated text lines. prtJobStart picks the hosts, the id text and the date,
// then calls the line printers in a fixed order: start, virtual machines, host change, image
// saving. The start and host change lines gather their text in a static itemRun_, while the slot,
// guarantee and virtual machine sections print directly. A run therefore has to go out through
// itemRunPrint_ before such a section is called, or the text would appear out of order. The runs
// outlive the call, so each function also prints its own before it returns.
enum {
    GK_WILL_START = 0x1,
    GK_VM_STARTING = 0x2,
    GK_IMAGE_SAVING = 0x4,
    GK_WAIT_STARTUP = 0x20,
    GK_NO_HOST_CHANGE = 0x80,
};

enum { OPT_PRE_EXEC = 0x100000 };
enum { MODE_REPORT = 1, MODE_PRE_EXEC = 2 };
// Compared as whole values, not masked as bits: a pool whose type is 3 matches none of them and is
// skipped.
enum { POOL_SLOTS = 1, POOL_HOSTS = 2, POOL_SLOTS_MEM = 4 };

static const size_t CLUSTER_SUFFIX_MAX = 80;


// The cluster a host runs in, shown only when the job knows its cluster
// and the name does not carry one already: "@" and the cluster's name, at
// most CLUSTER_SUFFIX_MAX bytes in all.
static void putClusterSuffix(itemRun_ &run, const struct jobInfoEnt *job, const char *host)
{
    // The NULL test keeps strchr from being called without a string. A host such as "a@east" stays
    // as it is.
    if (!present_(job->clusterName) || (host != NULL && strchr(host, '@') != NULL))
        return;
    // dstCluster wins when both are set; clusterName still has to be present for any suffix to
    // appear.
    const char *cluster = present_(job->dstCluster) ? job->dstCluster : job->clusterName;
    run << "@";
    // The "@" takes one byte of the limit, so at most 79 bytes of the name follow it. strnlen
    // stops there and the name itself is not altered.
    itemRunPut_(run, cluster, strnlen(cluster, CLUSTER_SUFFIX_MAX - 1));
}

// The execution hosts of a line, condensed or one item per host.
static void putHostItems(itemRun_ &run, const struct jobInfoEnt *job, char **hosts, int n, struct nameList *list)
{
    // A list replaces hosts and n completely. A count of 3 for host a gives " <3*a>", with any
    // cluster suffix placed before the closing bracket.
    if (list != NULL) {
        for (int i = 0; i < list->count; i++) {
            itemRunOpen_(run) << " <" << list->counts[i] << "*" << orEmpty_(list->names[i]);
            putClusterSuffix(run, job, list->names[i]);
            run << ">";
        }
        return;
    }
    // Nothing here checks hosts for NULL, so callers pass n as 0 when there is no array.
    for (int i = 0; i < n; i++) {
        itemRunOpen_(run) << " <" << orEmpty_(hosts[i]);
        putClusterSuffix(run, job, hosts[i]);
        run << ">";
    }
}

static void prtStartSlots(char **slots, int n, bool condense)
{
    if (condense) {
        struct nameList *list = zuk_compressStrList(slots, n);
        if (list == NULL)
            return;
        for (int i = 0; i < list->count; i++)
            prtLinef_(" <%d*%s>", list->counts[i], orEmpty_(list->names[i]));
        return;
    }
    for (int i = 0; i < n; i++)
        prtLinef_(" <%s>", orEmpty_(slots[i]));
}

// True when a separate set of starting hosts exists beside the current ones. prtJobStart uses it
// twice: to list the starting hosts in the start line, and to add the host change line with the
// current ones.
static bool startedHostsKept(const struct jobInfoEnt *job)
{
    return job->startNumHosts != 0 && job->hostChangeTime != 0;
}

void printSlotAllocInfo(struct jobInfoEnt *job)
{
    // The count and the array must come from the same set, so one flag selects both.
    bool atStart = job->startNumHosts > 0 && job->hostChangeTime != 0;
    int n = atStart ? job->startNumAllocSlots : job->numAllocSlots;
    char **slots = atStart ? job->startAllocSlots : job->allocSlots;
    prtLinef_(", Allocated %d Slot(s) on Host(s)", n);
    // The count is already printed at this point; without an array the text ends there with no
    // names.
    if (slots == NULL)
        return;
    prtStartSlots(slots, n, shortHostList_() && n >= 2);
}

// Counterpart of printSlotAllocInfo for the host change line: it takes the current allocation,
// never the one kept from the start. shortHostList_ alone decides the form here, so a single slot
// goes through the condensing path too.
void printSlotRunningInfo(struct jobInfoEnt *job)
{
    if (!hpcWording_())
        return;
    prtLinef_(", Allocated %d Slot(s) on Host(s)", job->numAllocSlots);
    if (job->allocSlots == NULL)
        return;
    prtStartSlots(job->allocSlots, job->numAllocSlots, shortHostList_());
}

// With header set this is a titled section with one pool per line; with 0 the pieces continue the
// line being printed. Having no pools ends it early, so the loaning text is not shown then either.
void prtGSLAUtilization(struct jobInfoEnt *job, int header)
{
    const struct extJobInfoEnt *ext = &job->ext;
    if (ext->nPool == 0 || ext->guarPool == NULL)
        return;
    char item[512];
    const char *sep = header ? " " : ", ";
    if (header)
        prtLiteral_("\n GUARANTEED RESOURCE USAGE:\n");
    if (ext->isLoaningGSLA == 1) {
        prtLinef_("%sJob has started through loaning", sep);
        if (header)
            prtLiteral_("\n");
    }
    for (int i = 0; i < ext->nPool; i++) {
        const struct guarPoolForJob *p = &ext->guarPool[i];
        if (p->type == POOL_SLOTS) {
            snprintf(item, sizeof(item), "%d Slots", p->slots);
        } else if (p->type == POOL_HOSTS) {
            snprintf(item, sizeof(item), "%d Hosts", p->numRsrc);
        } else if (p->type == POOL_SLOTS_MEM) {
            // Amounts below 1 skip converMem and carry no unit: 4 slots with no memory read "4
            // Slots, 0 Mem".
            if (p->mem < 1) {
                snprintf(item, sizeof(item), "%d Slots, %d Mem", p->slots, 0);
            } else {
                float value = 0;
                char unit = ' ';
                converMem(p->mem, &value, &unit);
                snprintf(item, sizeof(item), "%d Slots, %g%c Mem", p->slots, value, unit);
            }
        } else {
            continue;
        }
        if (header) {
            prtLinef_("%s%s: %s", sep, orEmpty_(p->name), item);
            prtLiteral_("\n");
        } else {
            prtLinef_(" <%s: %s>", orEmpty_(p->name), item);
        }
    }
}

// The dated opening of a start line: "date: wording" alone, or with the
// job id text and the wording in lower case.
static void prtDatedWording(const reportDateText_ &date, const std::string &idText, const char *upper,
                            const char *lower)
{
    // An idText of " [3]" gives "date: [3] started on": its own leading blank makes the gap after
    // the colon, which is why the format has none there.
    if (idText.empty())
        prtLinef_("%s: %s", date.c_str(), upper);
    else
        prtLinef_("%s:%s %s", date.c_str(), idText.c_str(), lower);
}

// The same opening as an item of a run. Inline: the wordings are literals,
// their lengths known where it is called.
static inline void putDatedWording(itemRun_ &run, const reportDateText_ &date, const std::string &idText,
                            const char *upper, const char *lower)
{
    if (idText.empty())
        itemRunOpen_(run) << date << ": " << upper;
    else
        itemRunOpen_(run) << date << ":" << idText.c_str() << " " << lower;
}

// The line's items go into one run, printed in one pass; the sections
// that print their own items get what the run holds first.
__attribute__((flatten)) static void prtStartLine(struct jobInfoEnt *job, int mode, int pid, const reportDateText_ &date,
                         const std::string &idText, char **hosts, int numHosts, bool condense)
{
    // Static, so it is shared between calls and must be printed before the function returns.
    static itemRun_ run;
    bool hpc = hpcWording_();
    const struct gkInfo *gk = job->gkinfo;
    // Provisioning wording needs a request id as well as the flag. Later code relies on this when
    // it prints gk->reqId without a fallback.
    bool willStart = gk != NULL && present_(gk->reqId) && (gk->flag & GK_WILL_START);
    // Reports always take this branch, even for jobs with a pre-exec command. The order of the
    // tests matters: a pending start wins over pid, and a pid below 1 means dispatched rather than
    // started.
    if (!(job->submit.options & OPT_PRE_EXEC) || mode == MODE_REPORT) {
        if (willStart)
            putDatedWording(run, date, idText, "Will start on", "Will start on");
        else if (pid < 1 && hpc)
            putDatedWording(run, date, idText, "Dispatched", "dispatched");
        else if (pid < 1)
            putDatedWording(run, date, idText, "Dispatched to", "dispatched to");
        else if (hpc)
            putDatedWording(run, date, idText, "Started", "started");
        else
            putDatedWording(run, date, idText, "Started on", "started on");
    } else {
        bool preExec = mode == MODE_PRE_EXEC;
        if (idText.empty())
            itemRunOpen_(run) << date << ": "
                              << (preExec ? "The pre-exec command is started on"
                                          : "The batch job command is started on");
        else
            itemRunOpen_(run) << date << ":" << idText.c_str() << ", "
                              << (preExec ? "the pre-exec command is started on"
                                          : "the batch job command is started on");
    }

    if (hpc)
        itemRunOpen_(run) << " " << numHosts << " Task(s) on Host(s)";
    else if (numHosts >= 2)
        itemRunOpen_(run) << " " << numHosts << " Hosts/Processors";
    // A NULL list makes putHostItems write the hosts one by one.
    putHostItems(run, job, hosts, numHosts, condense ? condensedHosts_(hosts, numHosts, false) : NULL);
    if (hpc) {
        // printSlotAllocInfo prints directly, so the hosts gathered so far have to go out first.
        itemRunPrint_(run);
        printSlotAllocInfo(job);
    }

    // Inline: the labels are literals, their lengths known here.
    auto item = [](const char *label, const char *value) {
        // The lambda can use run without capturing it only because run is static.
        itemRunOpen_(run) << ", " << label << " <" << value << ">";
    };
    if (present_(job->execHome))
        item("Execution Home", job->execHome);
    if (present_(job->execCwd))
        item("Execution CWD", job->execCwd);
    if (present_(job->execUsername) && strcmp(job->execUsername, orEmpty_(job->userName)) != 0)
        item("Execution user name", job->execUsername);
    if (present_(job->outputDir))
        item("Output directory", job->outputDir);
    if (present_(job->execRusage))
        item("Execution rusage", job->execRusage);

    if (willStart) {
        // The virtual machine text needs both the flag and at least one host. With the flag but no
        // hosts, the choice falls to the general machine texts.
        if (!(gk->flag & GK_VM_STARTING) || gk->numVmHosts < 1) {
            if (gk->flag & GK_WAIT_STARTUP) {
                itemRunOpen_(run) << ", waiting for machine(s)";
                itemRunOpen_(run) << " starting up";
            } else {
                itemRunOpen_(run) << ", waiting for machine provisioning, provision request <" << gk->reqId << ">";
            }
        } else {
            // Only the names of the condensed list are printed here, not its counts.
            struct nameList *vms = condensedHosts_(gk->vmHosts, gk->numVmHosts, false);
            itemRunOpen_(run) << ", waiting for virtual machine(s)";
            for (int i = 0; i < vms->count; i++)
                itemRunOpen_(run) << " <" << orEmpty_(vms->names[i]) << ">";
            itemRunOpen_(run) << " starting up";
        }
    }

    if (present_(job->additionalInfo)) {
        // Closes the current line and opens a second one under the same date.
        itemRunOpen_(run) << ";\n" << date << ": ";
        itemRunOpen_(run) << job->additionalInfo;
    }

    if (mode != MODE_REPORT) {
        if (present_(job->effectiveResReq))
            item("Effective RES_REQ", job->effectiveResReq);
        if (job->ext.isLoaningGSLA != 0) {
            // prtGSLAUtilization prints directly and continues this line, so the run is emptied to
            // the output before it.
            itemRunPrint_(run);
            prtGSLAUtilization(job, 0);
        }
    }

    if (job->numNetworkAlloc > 0 && job->networkAlloc != NULL) {
        itemRunOpen_(run) << ", KY Network ID";
        // The networks are appended without opening new items, so the whole network text stays one
        // item. The window count below is taken from the first network alone.
        for (int i = 0; i < job->numNetworkAlloc; i++)
            run << " <" << orEmpty_(job->networkAlloc[i].networkID) << ">";
        run << " used";
        if (job->networkAlloc[0].num_window > 0)
            run << " <" << job->networkAlloc[0].num_window << "> window(s) per network per task";
    }
    itemRunOpen_(run) << ";\n";
    itemRunPrint_(run);
}

// The caller has checked that gkinfo is set. A missing vmHosts array counts as zero hosts, which
// gives the singular wording and no names.
static void prtVirtualMachines(struct jobInfoEnt *job, const reportDateText_ &date, const std::string &idText)
{
    const struct gkInfo *gk = job->gkinfo;
    int n = gk->vmHosts != NULL ? gk->numVmHosts : 0;
    bool condense = shortHostList_() && n > 1;
    struct nameList *list = condense ? condensedHosts_(gk->vmHosts, n, false) : NULL;
    if (n > 1)
        prtDatedWording(date, idText, "Running on virtual machines", "running on virtual machines");
    else
        prtDatedWording(date, idText, "Running on virtual machine", "running on virtual machine");
    if (n > 1)
        prtLinef_(" %d %s", job->numExecHosts, hpcWording_() ? "Task(s)" : "Hosts/Processors");
    if (list != NULL) {
        for (int i = 0; i < list->count; i++)
            prtLinef_(" <%d*%s>", list->counts[i], orEmpty_(list->names[i]));
    } else {
        for (int i = 0; i < n; i++)
            prtLinef_(" <%s>", orEmpty_(gk->vmHosts[i]));
    }
    prtLiteral_(";\n");
}

static void prtHostChange(struct jobInfoEnt *job, const std::string &idText)
{
    static itemRun_ run;
    int n = job->execHosts != NULL ? job->numExecHosts : 0;
    bool condense = shortHostList_() && n >= 2;
    struct nameList *list = condense ? condensedHosts_(job->execHosts, n, false) : NULL;
    // Dated by the host change, not by the job's start.
    reportDateText_ date = reportDate_(job->hostChangeTime);
    bool hpc = hpcWording_();
    if (hpc) {
        putDatedWording(run, date, idText, "Running", "running");
        itemRunOpen_(run) << " " << n << " Task(s) on Host(s)";
    } else {
        putDatedWording(run, date, idText, "Running on", "running on");
        if (n > 1)
            itemRunOpen_(run) << " " << n << " Hosts/Processors";
    }
    putHostItems(run, job, job->execHosts, n, list);
    if (hpc) {
        // printSlotRunningInfo prints directly, so the run goes out first; the closing ";" then
        // starts a fresh one.
        itemRunPrint_(run);
        printSlotRunningInfo(job);
    }
    itemRunOpen_(run) << ";\n";
    itemRunPrint_(run);
}

void prtJobStart(struct jobInfoEnt *job, int mode, int pid, int showId)
{
    const struct gkInfo *gk = job->gkinfo;
    bool report = mode == MODE_REPORT;
    char **hosts = job->execHosts;
    int numHosts = job->numExecHosts;
    // Kept starting hosts come first, then virtual machine hosts if hypervisors are hidden,
    // otherwise the execution hosts. Modes other than the report always use the execution hosts.
    if (report && startedHostsKept(job)) {
        hosts = job->startHosts;
        numHosts = job->startNumHosts;
    } else if (report && gk != NULL && gk->numVmHosts > 0 && hypervisorsHidden_()) {
        hosts = gk->vmHosts;
        numHosts = gk->numVmHosts;
    }
    if (hosts == NULL)
        numHosts = 0;
    bool condense = shortHostList_() && numHosts >= 2;

    std::string idText;
    if (showId) {
        idText = std::string("Job <") + zuk_jobid2str(job->jobId) + ">";
    } else {
        int index = zuk_jobid_index(job->jobId);
        // Without an index above 0 idText stays empty, which selects the capitalised wordings.
        if (index > 0)
            idText = " [" + std::to_string(index) + "]";
    }
    // The date shown is never earlier than submission: a start of 100 with a submission at 105
    // shows 105.
    time_t shown = job->startTime < job->submitTime ? job->submitTime : job->startTime;
    reportDateText_ date = reportDate_(shown);

    // Tests the execution host count, not numHosts, which may describe another set by now. The
    // lines below do not depend on this one being printed.
    if (job->startTime != 0 && job->numExecHosts != 0)
        prtStartLine(job, mode, pid, date, idText, hosts, numHosts, condense);

    // Skipped when hypervisors are hidden, since the host choice above can then put the virtual
    // machines in the start line itself.
    if (report && gk != NULL && gk->numVmHosts != 0 && !(gk->flag & GK_WILL_START) && !hypervisorsHidden_())
        prtVirtualMachines(job, date, idText);
    // GK_NO_HOST_CHANGE suppresses this line only; the start line still lists the starting hosts.
    if (report && startedHostsKept(job) && !(gk != NULL && (gk->flag & GK_NO_HOST_CHANGE)))
        prtHostChange(job, idText);
    if (report && gk != NULL && present_(gk->reqId) && (gk->flag & GK_IMAGE_SAVING)) {
        // Dated by the start of provisioning, unlike the lines above.
        prtDatedWording(reportDate_(gk->provStartTime), idText, "Saving job virtual machine image",
                        "Saving job virtual machine image");
        prtLinef_(", waiting for Provision request <%s> complete", gk->reqId);
        prtLiteral_(";\n");
    }
}
