// The reservation lines of a pending job: when the slots were reserved, on
// which hosts and for how many tasks, and the amounts of every reserved
// resource with the hosts that hold them.
#include "zuk.h"
#include "zuk.report.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

enum { GK_DEFRAGMENT = 0x4000 };

static bool unitSet(void)
{
    return unifiedUnit != 0 && unifiedUnit != -1;
}

static const char *unitText(void)
{
    const char *v = zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue;
    return v != NULL ? v : "";
}

// The slot hosts condensed into distinct names, made when a line first
// names a host by its position: most reservations never do.
struct slotHosts_ {
    const struct jobInfoEnt *job;
    bool made;
    struct nameList *list;
};

static const struct nameList *slotHostList_(slotHosts_ &hosts)
{
    if (!hosts.made) {
        hosts.made = true;
        const struct jobInfoEnt *job = hosts.job;
        if (job->numAllocSlots > 0 && job->allocSlots != NULL)
            hosts.list = condensedHosts_(job->allocSlots, job->numAllocSlots, false);
    }
    return hosts.list;
}

// The host of a value: the value's position in the condensed slot hosts.
// A value beyond that list has no host and prints no item.
static const char *hostAt(slotHosts_ &slotHosts, int i)
{
    const struct nameList *hosts = slotHostList_(slotHosts);
    if (hosts == NULL || i >= hosts->count || hosts->names[i] == NULL)
        return NULL;
    return hosts->names[i];
}

static void prtDefragment(const struct jobInfoEnt *job)
{
    if (job->gkinfo != NULL && (job->gkinfo->flag & GK_DEFRAGMENT))
        prtLine(" for host defragmentation");
}

static void prtSlots(const struct jobInfoEnt *job, const reportDateText_ &date, slotHosts_ &slotHosts)
{
    int n = job->numAllocSlots;
    if (job->numExecHosts <= 0 || n <= 0 || job->reserveTime <= 0)
        return;
    if (n == 1)
        prtLinef_("%s: Reserved <%d> job slot on host", date.c_str(), n);
    else
        prtLinef_("%s: Reserved <%d> job slots on host(s)", date.c_str(), n);
    if (shortHostList_() && n >= 2) {
        const struct nameList *hosts = slotHostList_(slotHosts);
        for (int i = 0; i < hosts->count; i++)
            prtLinef_(" <%d*%s>", hosts->counts[i], hosts->names[i] ? hosts->names[i] : "");
    } else if (job->allocSlots != NULL) {
        for (int i = 0; i < n; i++)
            prtLinef_(" <%s>", job->allocSlots[i] ? job->allocSlots[i] : "");
    }
    if (hpcWording_())
        prtLinef_(job->numExecHosts < 2 ? " for <%d> task" : " for <%d> tasks", job->numExecHosts);
    prtDefragment(job);
}

static void prtResourceLine(const reportDateText_ &date, const char *name, long sum, bool several)
{
    const char *where = several ? "on host(s)" : "on host";
    const char *d = date.c_str();
    bool unit = unitSet();
    if (strcmp(name, "mem") == 0 && unit)
        prtLinef_("%s: Reserved <%ld> %s memory %s", d, sum, unitText(), where);
    else if (strcmp(name, "mem") == 0)
        prtLinef_("%s: Reserved <%ld> MB memory %s", d, sum, where);
    else if (strcmp(name, "swp") == 0 && unit)
        prtLinef_("%s: Reserved <%ld> %s %s %s", d, sum, unitText(), name, where);
    else if (strcmp(name, "swp") == 0 || strcmp(name, "tmp") == 0)
        prtLinef_("%s: Reserved <%ld> MB %s %s", d, sum, name, where);
    else
        prtLinef_("%s: Reserved <%ld> %s %s", d, sum, name, where);
}

static void prtResourceItem(const char *name, long value, const char *host)
{
    bool memory = strcmp(name, "mem") == 0 || strcmp(name, "swp") == 0;
    if (memory && unitSet())
        prtLinef_(" <%ld%s*%s>", value, unitText(), host);
    else if (memory || strcmp(name, "tmp") == 0)
        prtLinef_(" <%ldMB*%s>", value, host);
    else
        prtLinef_(" <%ld*%s>", value, host);
}

static void prtReservedItem(const struct jobInfoEnt *job, const struct reserveItem *r, const reportDateText_ &date,
                            slotHosts_ &hosts)
{
    const char *name = r->rsrcName != NULL ? r->rsrcName : "";
    int n = r->values != NULL ? r->numValues : 0;
    if (r->itemInt != 0) {
        prtLinef_("%s: Reserved <%ld> %s", date.c_str(), n > 0 ? (long)r->values[0] : 0L, name);
    } else {
        long sum = 0;
        int nonZero = 0;
        for (int i = 0; i < n; i++) {
            sum = (long)(sum + r->values[i]);
            nonZero += r->values[i] != 0 || isnan(r->values[i]);
        }
        prtResourceLine(date, name, sum, nonZero >= 2);
        for (int i = 0; i < n; i++) {
            long value = isnan(r->values[i]) ? 0 : (long)r->values[i];
            const char *host = value > 0 ? hostAt(hosts, i) : NULL;
            if (host != NULL)
                prtResourceItem(name, value, host);
        }
    }
    prtDefragment(job);
    prtLine(";\n");
}

static void prtOlderMemory(const struct jobInfoEnt *job, const reportDateText_ &date, slotHosts_ &hosts)
{
    const struct jRusage *ru = &job->runRusage;
    int n = ru->pidInfo != NULL ? ru->npids : 0;
    long sum = 0;
    for (int i = 0; i < n; i++)
        sum += ru->pidInfo[i].pid;
    bool unit = unitSet();
    if (n >= 1 && sum >= 1) {
        const char *where = n == 1 ? "on host" : "on hosts";
        if (unit)
            prtLinef_("%s: Reserved <%ld> %s memory %s", date.c_str(), sum, unitText(), where);
        else
            prtLinef_("%s: Reserved <%ld> MB memory %s", date.c_str(), sum, where);
    }
    for (int i = 0; i < n; i++) {
        const char *host = ru->pidInfo[i].pid > 0 ? hostAt(hosts, i) : NULL;
        if (host == NULL)
            continue;
        if (unit)
            prtLinef_(" <%d%s*%s>", ru->pidInfo[i].pid, unitText(), host);
        else
            prtLinef_(" <%dM*%s>", ru->pidInfo[i].pid, host);
    }
    prtLine(";\n");
}

void prtJobReserv(struct jobInfoEnt *job)
{
    slotHosts_ hosts = {job, false, NULL};
    reportDateText_ date = reportDate_(job->reserveTime);
    prtSlots(job, date, hosts);
    prtLine(";\n");
    if (job->numReserveItems > 0 && job->reserveItems != NULL) {
        for (int i = 0; i < job->numReserveItems; i++) {
            const struct reserveItem *r = &job->reserveItems[i];
            if (r->rsrcName != NULL && strcmp(r->rsrcName, "slots") == 0)
                continue;
            prtReservedItem(job, r, date, hosts);
        }
        return;
    }
    prtOlderMemory(job, date, hosts);
}
