// Closing sections of the long job report: the allocation the scheduler's
// planner holds for a pending job (rank, times, planned resources with
// their processor-unit affinity) and the pods that run a job for a
// Kubernetes integration.
#include "zuk.h"
#include "zuk.report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

static const unsigned OPT4_PLANNED_RESOURCES = 0x80000000u;
// A finish time equal to this value means that none is known, and prtAllocPlanner prints "-" in
// place of a date.
static const time_t NO_FINISH_TIME = 0x7FFFFFFF;
static const size_t TEXT_SIZE = 512;
// Counts the leading "/" and the terminator, so an affinity item keeps at most 126 characters of
// its own text.
static const size_t AFF_ITEM_SIZE = 128;
// An array and not a pointer, so that sizeof gives its size: less the terminator it is 15
// characters, the indent of the continuation lines.
static const char AFFINITY_LABEL[] = "     affinity: ";

time_t scoutStartedTime = 0;

// Returns a string of its own, so the three dates of one report line can be held at once. A time
// that cannot be converted or formatted gives an empty text.
static std::string planTime(time_t t)
{
    char buf[TEXT_SIZE];
    struct tm tm;
    if (localtime_r(&t, &tm) == NULL || strftime(buf, sizeof(buf), "%a %b %d %T %Y", &tm) == 0)
        buf[0] = '\0';
    return buf;
}

// Two missing names count as the same host, so neighbouring records without a host stay under one
// heading.
static bool sameHost(const char *a, const char *b)
{
    if (a == NULL || b == NULL)
        return a == b;
    return strcmp(a, b) == 0;
}

// The planned resources host by host; the affinity items of a host's slots
// follow its resource lines, one item per line under the label.
static void prtPlannedResources(const struct jobFutureAlloc *plan)
{
    const char *limitUnit = zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue;
    if (limitUnit == NULL)
        limitUnit = "MB";
    // Resource lines print at once, while affinity text is gathered here until the host's last
    // record has been seen.
    std::string affinity;
    bool hasItem = false;
    for (int i = 0; plan->allocRsrc != NULL && i < plan->allocNumRsrc; i++) {
        const struct jobAllocRsrcInfoEnt *r = &plan->allocRsrc[i];
        // Compares with the record just before, so a host's records must stand together: the order
        // A, B, A prints the heading of A twice.
        bool newHost = i == 0 || !sameHost(r->host, plan->allocRsrc[i - 1].host);
        if (newHost && hasItem) {
            prtLine(affinity.c_str());
            prtLiteral_("\n");
        }
        if (newHost) {
            affinity = AFFINITY_LABEL;
            hasItem = false;
            prtLinef_("   %s\n", r->host != NULL ? r->host : "");
        }
        const char *rsrc = r->rsrc != NULL ? r->rsrc : "";
        const char *unit = strcmp(rsrc, "mem") == 0 || strcmp(rsrc, "swp") == 0 ? limitUnit : "";
        if (strcmp(rsrc, "slots") == 0) {
            for (int a = 0; r->aff != NULL && a < r->numAff; a++) {
                if (r->aff[a] == NULL)
                    continue;
                // From the second item on, a new line and 15 blanks bring the item under the first
                // one, just past the label.
                if (hasItem)
                    affinity += "\n" + std::string(sizeof(AFFINITY_LABEL) - 1, ' ');
                char item[AFF_ITEM_SIZE];
                snprintf(item, sizeof(item), "/%s", r->aff[a]);
                // Commas become slashes after the leading one is added: "0,1,2" prints as
                // "/0/1/2".
                for (char *c = item; *c != '\0'; c++)
                    if (*c == ',')
                        *c = '/';
                affinity += item;
                hasItem = true;
            }
        }
        prtLinef_("     %s: %d %s\n", rsrc, r->amount, unit);
    }
    // No later record follows the last host to trigger the flush in the loop, so its affinity is
    // printed here.
    if (hasItem) {
        prtLine(affinity.c_str());
        prtLiteral_("\n");
    }
}

void prtAllocPlanner(struct jobInfoEnt *job)
{
    // Nothing prints unless the record carries a future allocation with a non-zero priority and
    // the job is still pending. The flag is tested before futureAlloc is read.
    if (job == NULL || !(job->ext.flag & EXT_FUTURE_ALLOC) || job->ext.futureAlloc.allocPriority == 0 ||
        !(job->status & ST_PEND))
        return;
    const struct jobFutureAlloc *plan = &job->ext.futureAlloc;
    std::string created = planTime(scoutStartedTime);
    std::string start = planTime(plan->allocStartTime);
    std::string finish = plan->allocFinishTime == NO_FINISH_TIME ? "-" : planTime(plan->allocFinishTime);
    prtLinef_("\n PLANNED ALLOCATION (Created: %s):\n Rank:        %d\n Start time:  %s\n Finish time: %s\n",
              created.c_str(), plan->allocPriority, start.c_str(), finish.c_str());
    if (job->submit.options4 & OPT4_PLANNED_RESOURCES) {
        prtLiteral_(" Resources:\n");
        prtPlannedResources(plan);
    }
}

static const char *orDash(const char *s)
{
    return s != NULL ? s : "-";
}

// A missing text counts as length 0. The "-" printed for it later fits, because each column starts
// at least three wide.
static int widen(int width, const char *s)
{
    int len = s != NULL ? (int)strlen(s) : 0;
    return len > width ? len : width;
}

void prtKubeInfo(struct jobInfoEnt *job)
{
    if (job == NULL || job->ext.nPod < 1 || job->ext.pod == NULL)
        return;
    // The starting widths are the lengths of the column titles, for example 9 for "NAMESPACE", so
    // short values never cut a title.
    int wNs = 9, wPod = 3, wPhase = 5, wNode = 4, wGpu = 3;
    for (int i = 0; i < job->ext.nPod; i++) {
        const struct _kubernetesPodData_ *p = &job->ext.pod[i];
        wNs = widen(wNs, p->ns);
        wPod = widen(wPod, p->name);
        wPhase = widen(wPhase, p->phase);
        wNode = widen(wNode, p->node);
        wGpu = widen(wGpu, p->gpu);
    }
    char format[TEXT_SIZE];
    // The doubled percent signs survive this first formatting: widths 9 and 3 give a row format
    // that starts " %-9.9s  %-3.3s". Title and rows then share it, which keeps the columns
    // aligned.
    snprintf(format, sizeof(format), " %%-%d.%ds  %%-%d.%ds  %%-%d.%ds  %%-%d.%ds  %%-%d.%ds\n", wNs, wNs, wPod,
             wPod, wPhase, wPhase, wNode, wNode, wGpu, wGpu);
    char *line = (char *)malloc(TEXT_SIZE);
    // Tested before the heading goes out, so a failed allocation leaves no half-printed section.
    if (line == NULL) {
        zoerrno = ZOE_NO_MEM;
        zo_perror("prtKubeInfo");
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    prtLiteral_("\n KUBERNETES:\n");
    snprintf(line, TEXT_SIZE, format, "NAMESPACE", "POD", "PHASE", "NODE", "GPU");
    prtLine(line);
    for (int i = 0; i < job->ext.nPod; i++) {
        const struct _kubernetesPodData_ *p = &job->ext.pod[i];
        snprintf(line, TEXT_SIZE, format, orDash(p->ns), orDash(p->name), orDash(p->phase), orDash(p->node),
                 orDash(p->gpu));
        prtLine(line);
    }
#pragma GCC diagnostic pop
    free(line);
}
