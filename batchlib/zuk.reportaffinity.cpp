// Tables printed on request in the long job report: the processor units and
// memory binding of the job's tasks (-aff) and the host file it was
// submitted with (-hostfile). Every line goes through the line printer, so
// formatted reports wrap them like the rest.
#include "zuk.h"
#include "zuk.report.h"

#include <stdio.h>
#include <string.h>

#include <string>

// Turns a job's affinity records into table rows, one per task that has processor ids, and its
// submitted host list into rows of host and count. Both entry points check the job and the arrays
// they need before any heading, so a job without such data prints nothing. An affinity row joins
// host fields, task codes mapped to short names, and the task's first id; the remaining ids follow
// on lines of their own. The column widths are repeated in the headings and in the row formats, so
// they have to change together.
enum { MEM_BIND_LOCAL = 1, MEM_BIND_PREFERRED = 2 };
static const int NO_NUMA_NODE = -1;
// Matches the %-19s of the row format: a longer host name would push the later columns right.
static const size_t HOST_CELL = 19;
static const size_t FIRST_ID_MAX = 79;

struct unitName {
    int code;
    const char *name;
};

static const struct unitName UNIT_NAMES[] = {
    {2, "numa"},
    {3, "socket"},
    {4, "core"},
    {5, "thread"},
};

// Code 4 gives "core"; a code that is not in the table, such as 0, gives "-".
static const char *unitName(int code)
{
    for (const struct unitName &u : UNIT_NAMES)
        if (u.code == code)
            return u.name;
    return "-";
}

static const char *policyName(int policy)
{
    if (policy == MEM_BIND_LOCAL)
        return "local";
    if (policy == MEM_BIND_PREFERRED)
        return "pref";
    return "-";
}

static const char *const AFFINITY_HEAD[] = {
    "AFFINITY:",
    "                    CPU BINDING                          MEMORY BINDING",
    "                    ------------------------             --------------------",
    "HOST                TYPE   LEVEL  EXCL   IDS             POL   NUMA SIZE",
};

// The memory size bound per task: megabytes as given, or scaled to the
// configured unit.
static std::string memSizeText(float memSize)
{
    char cell[64];
    // Both 0 and -1 count as no configured unit.
    if (unifiedUnit == 0 || unifiedUnit == -1) {
        snprintf(cell, sizeof(cell), "%-3.1fMB", memSize);
    } else {
        float value = 0;
        int unit = 0;
        adjScaledFloatValue(memSize, unifiedUnit, &value, &unit);
        // The scaling call also sets unit, which picks the letter printed before the B.
        snprintf(cell, sizeof(cell), "%-3.1f%cB", value, ZOR_UNIT_C[unit]);
    }
    return cell;
}

// The ids after the first one, each on its own line under the IDS column.
static void prtMoreIds(const char *rest, const char *indent)
{
    // For "4,8" this prints a row for 4, then one for 8, and the NULL set after the last id ends
    // the loop. A trailing comma leaves an empty rest, which ends it too.
    while (rest != NULL && *rest != '\0') {
        const char *comma = strchr(rest, ',');
        std::string id = comma != NULL ? std::string(rest, (size_t)(comma - rest)) : std::string(rest);
        // The four empty cells repeat the widths of the main row, so the id lands in the same
        // column as the first one.
        prtLinef_("%s%-19s %-6s %-6s %-6s %-14s", indent, "", "", "", "", id.c_str());
        prtLiteral_("\n");
        rest = comma != NULL ? comma + 1 : NULL;
    }
}

static void prtAffinityTask(const struct hostAffinityAlloc *host, const struct taskAffinityAlloc *task,
                            const char *indent, int showCluster, int unformatted)
{
    // A task without ids gets no row, even if it has a memory binding.
    if (task->ids == NULL || task->ids[0] == '\0')
        return;
    // With ids "0,4,8" the main row shows "0" and prtMoreIds gets "4,8".
    const char *comma = strchr(task->ids, ',');
    size_t idLen = comma != NULL ? (size_t)(comma - task->ids) : strlen(task->ids);
    std::string firstId(task->ids, idLen < FIRST_ID_MAX ? idLen : FIRST_ID_MAX);

    std::string hostName = host->host != NULL ? host->host : "";
    if (!showCluster) {
        // The part from '@' on goes before the width is checked, so "node1@c2" becomes "node1" and
        // only what is left can be cut.
        size_t at = hostName.find('@');
        if (at != std::string::npos)
            hostName.resize(at);
    }
    if (!unformatted && hostName.size() > HOST_CELL)
        hostName.resize(HOST_CELL);

    char numa[16];
    if (task->numaId == NO_NUMA_NODE)
        snprintf(numa, sizeof(numa), "-");
    else
        snprintf(numa, sizeof(numa), "%d", task->numaId);
    // The size belongs to the host record, so all tasks bound on one host show the same figure; a
    // task with no policy shows "-".
    std::string size = task->memBindPolicy != 0 ? memSizeText(host->memSize) : "-";

    prtLinef_("%s%-19s %-6s %-6s %-6s %-14s  %-5s %-4s %s", indent, hostName.c_str(), unitName(task->puType),
              unitName(task->cpuBindLevel), unitName(task->exclType), firstId.c_str(),
              policyName(task->memBindPolicy), numa, size.c_str());
    prtLiteral_("\n");
    if (comma != NULL)
        prtMoreIds(comma + 1, indent);
}

void prtJobAffinity(struct jobInfoEnt *job, int mode, int showCluster, int unformatted)
{
    if (job == NULL || job->numAffinityAlloc < 1 || job->affinityAlloc == NULL)
        return;
    const char *indent = mode == 1 ? " " : "";
    for (const char *line : AFFINITY_HEAD) {
        prtLiteral_("\n");
        prtLinef_("%s%s", indent, line);
    }
    prtLiteral_("\n");
    for (int h = 0; h < job->numAffinityAlloc; h++) {
        const struct hostAffinityAlloc *host = &job->affinityAlloc[h];
        if (host->host == NULL && host->tasks == NULL)
            continue;
        // A host that has a name but no task array passes the check above, so the array is tested
        // here as well.
        for (int t = 0; host->tasks != NULL && t < host->numTasks; t++)
            prtAffinityTask(host, &host->tasks[t], indent, showCluster, unformatted);
    }
}

void prtJobAllocFile(struct jobInfoEnt *job, int mode)
{
    if (job == NULL || job->allocHostFile == NULL || job->allocHostFile->numAllocHosts < 1)
        return;
    const struct allocHostInfo *file = job->allocHostFile;
    const char *indent = mode == 1 ? " " : "";
    prtLiteral_("\n");
    prtLinef_("%sUSER-SPECIFIED HOST FILE:", indent);
    prtLiteral_("\n");
    // HOST and 61 blanks take 65 columns, as do the 64-column name and its blank below, so the
    // heading stands over the counts.
    prtLinef_("%sHOST%61s%s", indent, "", hpcWording_() ? "TASKS" : "SLOTS");
    prtLiteral_("\n");
    for (int i = 0; i < file->numAllocHosts; i++) {
        if (file->hostNames == NULL || file->hostNames[i] == NULL)
            continue;
        prtLinef_("%s%-64.64s ", indent, file->hostNames[i]);
        // Without a slot array each host is still listed, with a count of 0.
        prtLinef_("%-6d ", file->numSlots != NULL ? file->numSlots[i] : 0);
        prtLiteral_("\n");
    }
}
