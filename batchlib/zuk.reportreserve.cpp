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

// Both 0 and -1 mean that no unified unit is set; amounts are then labelled in megabytes.
static bool unitSet(void)
{
    return unifiedUnit != 0 && unifiedUnit != -1;
}

// Callers ask unitSet() first. A unit that is set but has no parameter text prints as nothing.
static const char *unitText(void)
{
    const char *v = zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue;
    return v != NULL ? v : "";
}

// The slot hosts condensed into distinct names, made when a line first
// names a host by its position: most reservations never do.
struct slotHosts_ {
    // The flag made is kept apart from list because a job without slots leaves list NULL; without
    // the flag, that case would be tried again for each value.
    const struct jobInfoEnt *job;
    bool made;
    struct nameList *list;
};

static const struct nameList *slotHostList_(slotHosts_ &hosts)
{
    if (!hosts.made) {
        hosts.made = true;
        const struct jobInfoEnt *job = hosts.job;
        // condensedHosts_ does not return NULL, so list stays NULL here only for a job without
        // slot hosts.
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

// Adds to the line in progress, so it must run before the ";\n" that closes that line.
static void putDefragment(itemRun_ &run, const struct jobInfoEnt *job)
{
    if (job->gkinfo != NULL && (job->gkinfo->flag & GK_DEFRAGMENT))
        itemRunOpen_(run) << " for host defragmentation";
}

static void putSlots(itemRun_ &run, const struct jobInfoEnt *job, const reportDateText_ &date, slotHosts_ &slotHosts)
{
    int n = job->numAllocSlots;
    // Without execution hosts, slots or a reservation time no slot text is written; prtJobReserv
    // still closes the line with ";\n".
    if (job->numExecHosts <= 0 || n <= 0 || job->reserveTime <= 0)
        return;
    // Each wording whole: a literal's length is known as it compiles.
    if (n == 1)
        itemRunOpen_(run) << date << ": Reserved <" << n << "> job slot on host";
    else
        itemRunOpen_(run) << date << ": Reserved <" << n << "> job slots on host(s)";
    if (shortHostList_() && n >= 2) {
        const struct nameList *hosts = slotHostList_(slotHosts);
        for (int i = 0; i < hosts->count; i++)
            itemRunOpen_(run) << " <" << hosts->counts[i] << "*" << (hosts->names[i] ? hosts->names[i] : "") << ">";
    } else if (job->allocSlots != NULL) {
        // The plain form names a host once per slot: three slots on A print " <A> <A> <A>", where
        // the short form prints " <3*A>".
        for (int i = 0; i < n; i++)
            itemRunOpen_(run) << " <" << (job->allocSlots[i] ? job->allocSlots[i] : "") << ">";
    }
    // The task count comes from numExecHosts and not from the slot count n, so the two numbers in
    // one line may differ.
    if (hpcWording_()) {
        if (job->numExecHosts < 2)
            itemRunOpen_(run) << " for <" << job->numExecHosts << "> task";
        else
            itemRunOpen_(run) << " for <" << job->numExecHosts << "> tasks";
    }
    putDefragment(run, job);
}

// The unit depends on the resource: mem and swp take the configured unit, or MB when none is set;
// tmp is labelled MB in either case; other names get no unit. mem is also spelled out as "memory".
// A sum of 300 for mem on two hosts, with no unit set, reads "Reserved <300> MB memory on
// host(s)".
static void putResourceLine(itemRun_ &run, const reportDateText_ &date, const char *name, long sum, bool several)
{
    const char *where = several ? "on host(s)" : "on host";
    bool unit = unitSet();
    itemRunOpen_(run) << date << ": Reserved <" << sum << "> ";
    if (strcmp(name, "mem") == 0 && unit)
        run << unitText() << " memory " << where;
    else if (strcmp(name, "mem") == 0)
        run << "MB memory " << where;
    else if (strcmp(name, "swp") == 0 && unit)
        run << unitText() << " " << name << " " << where;
    else if (strcmp(name, "swp") == 0 || strcmp(name, "tmp") == 0)
        run << "MB " << name << " " << where;
    else
        run << name << " " << where;
}

// The unit follows the same choice as in putResourceLine, so total and items agree: 100 of mem on
// A prints " <100MB*A>" when no unit is set.
static void putResourceItem(itemRun_ &run, const char *name, long value, const char *host)
{
    bool memory = strcmp(name, "mem") == 0 || strcmp(name, "swp") == 0;
    itemRunOpen_(run) << " <" << value;
    if (memory && unitSet())
        run << unitText();
    else if (memory || strcmp(name, "tmp") == 0)
        run << "MB";
    run << "*" << host << ">";
}

static void putReservedItem(itemRun_ &run, const struct jobInfoEnt *job, const struct reserveItem *r,
                            const reportDateText_ &date, slotHosts_ &hosts)
{
    const char *name = r->rsrcName != NULL ? r->rsrcName : "";
    int n = r->values != NULL ? r->numValues : 0;
    // An item with itemInt set shows its first value, or 0 when it has none, and names no hosts.
    // Other items show the sum of their values and then one entry per host.
    if (r->itemInt != 0) {
        itemRunOpen_(run) << date << ": Reserved <" << (n > 0 ? (long)r->values[0] : 0L) << "> " << name;
    } else {
        long sum = 0;
        int nonZero = 0;
        for (int i = 0; i < n; i++) {
            // The cast cuts the running sum to a whole number at every step, so fractions do not
            // build up: 1.5 and 1.5 go from 1 to 2, not 3.
            sum = (long)(sum + r->values[i]);
            nonZero += r->values[i] != 0 || isnan(r->values[i]);
        }
        // The plural wording depends on how many values are non-zero, not on how many there are:
        // 100, 0, 0 still reads "on host".
        putResourceLine(run, date, name, sum, nonZero >= 2);
        for (int i = 0; i < n; i++) {
            // NaN is replaced first because converting it to an integer is undefined. A value
            // below 1 becomes 0 and gets no entry, though it may have counted as non-zero above.
            long value = isnan(r->values[i]) ? 0 : (long)r->values[i];
            const char *host = value > 0 ? hostAt(hosts, i) : NULL;
            if (host != NULL)
                putResourceItem(run, name, value, host);
        }
    }
    putDefragment(run, job);
    itemRunOpen_(run) << ";\n";
}

static void putOlderMemory(itemRun_ &run, const struct jobInfoEnt *job, const reportDateText_ &date,
                           slotHosts_ &hosts)
{
    // In this older form the pid field of each entry holds an amount of reserved memory, not a
    // process id, and the entry's position selects the host.
    const struct jRusage *ru = &job->runRusage;
    int n = ru->pidInfo != NULL ? ru->npids : 0;
    long sum = 0;
    for (int i = 0; i < n; i++)
        sum += ru->pidInfo[i].pid;
    bool unit = unitSet();
    // The heading needs a total of at least 1. The closing ";\n" below is written in either case.
    if (n >= 1 && sum >= 1) {
        itemRunOpen_(run) << date << ": Reserved <" << sum << "> ";
        if (unit)
            run << unitText() << " memory ";
        else
            run << "MB memory ";
        if (n == 1)
            run << "on host";
        else
            run << "on hosts";
    }
    for (int i = 0; i < n; i++) {
        const char *host = ru->pidInfo[i].pid > 0 ? hostAt(hosts, i) : NULL;
        if (host == NULL)
            continue;
        itemRunOpen_(run) << " <" << ru->pidInfo[i].pid;
        // Without a unified unit the entries here end in "M", unlike the "MB" of putResourceItem.
        if (unit)
            run << unitText() << "*" << host << ">";
        else
            run << "M*" << host << ">";
    }
    itemRunOpen_(run) << ";\n";
}

// The section's items go out in one pass.
void prtJobReserv(struct jobInfoEnt *job)
{
    // Static, so the run outlives the call and later calls use the same one; what is gathered here
    // must be printed before returning.
    static itemRun_ run;
    // Shared by the functions below, so the host list is condensed at most once per call,
    // whichever line needs it first.
    slotHosts_ hosts = {job, false, NULL};
    reportDateText_ date = reportDate_(job->reserveTime);
    putSlots(run, job, date, hosts);
    itemRunOpen_(run) << ";\n";
    if (job->numReserveItems > 0 && job->reserveItems != NULL) {
        for (int i = 0; i < job->numReserveItems; i++) {
            const struct reserveItem *r = &job->reserveItems[i];
            // The slot reservation has already been reported by putSlots, so its item would repeat
            // it.
            if (r->rsrcName != NULL && strcmp(r->rsrcName, "slots") == 0)
                continue;
            putReservedItem(run, job, r, date, hosts);
        }
    } else {
        // Chosen only when the record has no reserve items at all; a job whose sole item is
        // "slots" does not come here.
        putOlderMemory(run, job, date, hosts);
    }
    itemRunPrint_(run);
}
