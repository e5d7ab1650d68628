// The row forms of the job table beside the default one: the -aps, -plan,
// -fwd and -prio rows, which reuse the default row's field texts, and the
// summary rows of job arrays, Vendrasil jobs (-vl) and Vmr map-reduce jobs
// (-mr), which show counters instead of hosts and times.
#include "tarvo.jobtable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "tarvo.h"

// The absolute-priority factor the master sends while none is set.
#define APS_UNSET 2147483648.0f
// The largest signed 32-bit value, as a planned finish time, stands for no known end; planRow then
// leaves the finish column at " - ".
#define PLAN_OPEN_END 2147483647
// The jType value of a job array. printHeader in tarvo.jobtable.cpp tests the bare number 3 for
// the same case, so the two must change together.
#define JOB_ARRAY 3

// Picks the header by the first option that matches, in this order. The text carries no line end,
// because printHeader still appends the time and usage columns; NULL makes it fall back to the
// default header.
const char *variantHeaderBase(unsigned options, unsigned options2)
{
    if (options & QOPT_APS)
        return "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   APS        ";
    if (options2 & QOPT2_PRIO)
        return "APS      APS_DETAIL";
    if (options & QOPT_FWD)
        return "USER    STAT  QUEUE      EXEC_HOST   JOB_NAME   CLUSTER   FORWARD_TIME";
    if (options2 & QOPT2_PLAN)
        return "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME   PLAN_START_TIME    "
               "PLAN_FINISH_TIME        ";
    return NULL;
}

// A text longer than the column keeps its end behind an asterisk.
static std::string starred(const std::string &text, size_t width)
{
    // Returning here for width 0 also keeps the unsigned width - 1 below from wrapping around.
    if (width < 1 || text.size() <= width)
        return text;
    // With width 10 and the 12 characters "abcdefghijkl", the text is cut from position 3 and
    // gives "*defghijkl", exactly 10 characters.
    return "*" + text.substr(text.size() - (width - 1));
}

static std::string jobNumberText(int number)
{
    return std::to_string(number);
}

// The job's absolute priority as the -aps and -prio rows show it: the
// system APS priority in parentheses when it is set, as the aps column
// shows it, else the APS value; detail is set when the value is one the
// priority detail explains.
static std::string apsText(struct jobInfoEnt *job, bool *detail)
{
    char text[64];
    *detail = false;
    float factor = job->apsSystemPriority;
    if (!canDisplayAPS(job))
        return " - ";
    // A system priority within 1e-9 of zero counts as not set, so the calculated apsValue is shown
    // instead. Values at or beyond 2147483648 either way become a word, and detail stays false for
    // them.
    if (factor > -1e-9f && factor < 1e-9f) {
        if (job->apsValue >= 2147483648.0f)
            return "> max ";
        if (job->apsValue <= -2147483648.0f)
            return "< min ";
        snprintf(text, sizeof(text), "%-11.2f ", job->apsValue);
        *detail = true;
        return text;
    }
    // The exact float comparison works because 2147483648 is a power of two, which a float holds
    // without rounding.
    if (factor == APS_UNSET)
        return " - ";
    // A system priority of 12.5 gives "(12.50)".
    snprintf(text, sizeof(text), "(%3.2f)", factor);
    *detail = true;
    return text;
}

// The end of a variant row: the time columns, then the line end unless the
// usage columns of -W follow.
static void endVariantRow(struct jobInfoEnt *job, unsigned options)
{
    // Prints nothing unless a time column was asked for. Under -W the line stays open here, since
    // displayJobs calls printUsageColumns next and that writes the line end.
    printTimeColumns(job, options);
    if (!Wflag)
        fputc('\n', stdout);
}

static void apsRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    bool detail = false;
    std::string aps = apsText(job, &detail);
    std::string id = jobNumberText(rt->number);
    if (wide) {
        // The widths are only minimums in the wide form: long texts are printed whole and push the
        // later columns right. wideHostText is filled by displayJobs for DISP_WIDE alone, so the
        // narrow form must use hostText.
        printf("%-*s %-7s %-5s %-10s %-11s %-11s %-10s %-13s %-13s", rt->w, id.c_str(), rt->owner, rt->status,
               rt->queue, rt->fromHost, rt->wideHostText.c_str(), rt->name, rt->submitText, aps.c_str());
        return;
    }
    // A printf precision cuts off the end of a text. The id and name go through starred first, so
    // they already fit and keep their end instead.
    printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-11.11s %-10.10s %-13.13s %-13.13s", rt->w, rt->w,
           starred(id, (size_t)rt->w).c_str(), rt->owner, rt->status, rt->queue, rt->fromHost, rt->hostText,
           starred(rt->name, 10).c_str(), rt->submitText, aps.c_str());
}

static void planRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    // The wide form alone names the array element: number 1234 with index 5 gives "1234[5]", while
    // the narrow form shows 1234.
    std::string id = wide && rt->index > 0 ? jobNumberText(rt->number) + "[" + jobNumberText(rt->index) + "]"
                                           : jobNumberText(rt->number);
    id = id.substr(0, 31);
    std::string start = " - ", finish = " - ";
    time_t from = job->ext.futureAlloc.allocStartTime, to = job->ext.futureAlloc.allocFinishTime;
    // Without a positive start time both columns stay " - ", even if a finish time is present.
    if (from > 0) {
        start = i18n_ctime(zo_catd, 4, &from);
        if (to != PLAN_OPEN_END)
            finish = i18n_ctime(zo_catd, 4, &to);
    }
    if (wide) {
        printf("%-*s %-7s %-5s %-10s %-11s %-11s %-10s %-13s %-18s %-13.13s", rt->w, id.c_str(), rt->owner,
               rt->status, rt->queue, rt->fromHost, rt->wideHostText.c_str(), rt->name, rt->submitText,
               start.c_str(), finish.c_str());
        return;
    }
    printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-11.11s %-10.10s %-13.13s %-18.13s %-13.13s", rt->w, rt->w,
           starred(id, (size_t)rt->w).c_str(), rt->owner, rt->status, rt->queue, rt->fromHost, rt->hostText,
           starred(rt->name, 10).c_str(), rt->submitText, start.c_str(), finish.c_str());
}

// A forwarded job has no submission-host column.
static void fwdRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    std::string when;
    time_t fwd = job->fwdTime;
    // A forward time of 0 leaves the column empty. It is the last column of the row proper, so it
    // needs no padding.
    if (fwd != 0)
        when = Wflag ? Time2String(fwd) : i18n_ctime(zo_catd, 4, &fwd);
    const char *cluster = job->dstCluster != NULL ? job->dstCluster : "";
    std::string id = jobNumberText(rt->number);
    if (wide) {
        printf("%-*s %-7s %-5s %-10s %-11s %-10s %-9s %s", rt->w, id.c_str(), rt->owner, rt->status, rt->queue,
               rt->wideHostText.c_str(), rt->name, cluster, when.c_str());
        return;
    }
    printf("%-*.*s %-7.7s %-5.5s %-10.10s %-11.11s %-10.10s %-9.9s %s", rt->w, rt->w,
           starred(id, (size_t)rt->w).c_str(), rt->owner, rt->status, rt->queue, rt->hostText,
           starred(rt->name, 10).c_str(), cluster, when.c_str());
}

// Returns 1 when a row was printed and 0 when none of these forms applies. On 0, displayJobs
// prints the default row, unless -prio is set: then printPrioRow supplies the row, which is why
// -fwd gives way to -prio here.
int printVariantRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat)
{
    bool wide = displayFormat == DISP_WIDE;
    if (options & QOPT_APS)
        apsRow(job, rt, wide);
    else if (options2 & QOPT2_PLAN)
        planRow(job, rt, wide);
    else if ((options & QOPT_FWD) && !(options2 & QOPT2_PRIO))
        fwdRow(job, rt, wide);
    else
        return 0;
    endVariantRow(job, options);
    return 1;
}

// Writes its own line end and takes no time columns, so it does not go through endVariantRow.
void printPrioRow(struct jobInfoEnt *job, const struct jobRowTexts *rt)
{
    std::string id = rt->index > 0 ? jobNumberText(rt->number) + "[" + jobNumberText(rt->index) + "]"
                                   : jobNumberText(rt->number);
    bool withDetail = false;
    std::string aps = apsText(job, &withDetail);
    std::string detail = " - ";
    if (withDetail)
        detail = std::string(" ") + (job->apsDetail != NULL ? job->apsDetail : "") + " ";
    printf("%-*.*s %-8.8s %-8.256s\n", rt->w, rt->w, starred(id, (size_t)rt->w).c_str(), aps.c_str(),
           detail.c_str());
}

// Returns 1 when the job's messages with index 0 give at least one nonzero task counter, and
// leaves the counts in the four outputs. With a null argument the outputs are not touched;
// otherwise they are zeroed first.
int isVLJob(struct jobInfoEnt *job, int *pend, int *run, int *done, int *exited)
{
    if (job == NULL || pend == NULL || run == NULL || done == NULL || exited == NULL)
        return 0;
    *pend = *run = *done = *exited = 0;
    for (int i = 0; i < job->numExternalMsg && job->externalMsg != NULL; i++) {
        const struct jobExternalMsgReply *msg = job->externalMsg[i];
        if (msg == NULL || msg->msgIdx != 0)
            continue;
        int rc = 0;
        // The lambda captures rc by reference, so the parser's result is there for the test that
        // follows. "Tasks: PEND=2 RUN=1 DONE=3 EXIT=0" sets the counters to 2, 1, 3 and 0.
        timedCall(0, "parseTaskStatus", [&] { rc = parseTaskStatus(msg->desc, pend, run, done, exited); });
        // Parsing fails when "Tasks:" or one of the four keys is absent. Some counters may already
        // be written by then, so callers must ignore them when the result is 0.
        if (rc < 0)
            return 0;
    }
    // A job whose four counters are all zero is reported as not being a Vendrasil job.
    return *pend == 0 && *run == 0 && *done == 0 && *exited == 0 ? 0 : 1;
}

// Looks at the first array entry whatever its msgIdx, unlike isVLJob, which selects by msgIdx. The
// "MRJobs:" prefix must match in case and stand at the very start.
int isVmrJob(struct jobInfoEnt *job)
{
    if (job == NULL || job->numExternalMsg < 1 || job->externalMsg == NULL || job->externalMsg[0] == NULL)
        return 0;
    const char *text = job->externalMsg[0]->desc;
    return text != NULL && strncmp(text, "MRJobs:", 7) == 0;
}

static void arrayRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    if (wide) {
        printf("%-7d  %s ", rt->number, rt->name);
        printf("%s ", job->userName != NULL ? job->userName : "");
    } else {
        printf("%-*.*s  %-8.8s ", rt->w, rt->w, starred(jobNumberText(rt->number), (size_t)rt->w).c_str(),
               rt->name);
        printf("%8.8s ", rt->owner);
    }
    const int *c = job->counter;
    // The counter order follows the header in printHeader: NJOBS, PEND, DONE, RUN, EXIT, SSUSP,
    // USUSP, PSUSP. Reordering one means reordering the other.
    printf("  %5d %4d %4d %4d %4d %5d %5d %5d\n", c[0], c[1], c[7], c[3], c[6], c[4], c[5], c[2]);
}

// The id, owner and name of the -vl and -mr rows; the number of characters
// printed.
static int summaryLead(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    if (wide)
        return printf("%-7d %-7s %-10s", rt->number, job->userName != NULL ? job->userName : "", rt->name);
    return printf("%-*.*s %-8.8s %-10.10s", rt->w, rt->w, starred(jobNumberText(rt->number), (size_t)rt->w).c_str(),
                  rt->owner, starred(rt->name, 10).c_str());
}

static void vendrasilRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    int pend = 0, run = 0, done = 0, exited = 0;
    // No line at all is printed for a job without task counters.
    if (!isVLJob(job, &pend, &run, &done, &exited))
        return;
    summaryLead(job, rt, wide);
    // NTASKS is the sum of the four states; 2 pending, 3 done, 1 running and 0 exited show as 6 2
    // 3 1 0.
    printf(" %6d %4d %4d %4d %4d\n", pend + done + run + exited, pend, done, run, exited);
}

// One counter in its column, cut behind an asterisk when too long.
static std::string countText(int value, int width, int right)
{
    char buf[80];
    // A NULL result means the number was not cut, and it is then padded normally: 42 in width 5
    // becomes "   42" with right set, and in width 4 "42  " without it.
    if (truncateNum(value, width, buf, right) != NULL)
        return buf;
    snprintf(buf, sizeof(buf), right ? "%*d" : "%-*d", width, value);
    return buf;
}

static void vmrRows(struct jobInfoEnt *job, const struct jobRowTexts *rt, bool wide)
{
    if (!isVmrJob(job))
        return;
    int lead = summaryLead(job, rt, wide);
    // Later records are indented by what the lead really printed, 27 characters in the narrow form
    // with an id width of 7. A failed printf returns a negative count, hence the fallback to 1.
    int indent = lead > 0 ? lead : 1;
    // The array and the id strings in it belong to this function, which frees both below.
    // processExternalMessage keeps the last record empty, so the walk to the first NULL id ends
    // inside the array.
    struct mrStatusRec *recs = processExternalMessage(job->numExternalMsg, job->externalMsg);
    int n = 0;
    for (; recs[n].id != NULL; n++) {
        struct mrStatusRec *r = &recs[n];
        if (n > 0)
            printf("%*s", indent, " ");
        if (wide) {
            printf(" %-10s %5d/%-4d %4d/%-4d %4d/%-3d %6d/%-6d %5d%%/%d%%\n", r->id, getTotalMap(r),
                   getTotalReduce(r), r->mapPend, r->reducePend, r->mapRun, r->reduceRun, getMapFinish(r),
                   getReduceFinish(r), r->mapProgress, r->reduceProgress);
        } else {
            std::string id = starred(std::string(r->id).substr(0, 99), 10);
            printf(" %-10s %s/%s %s/%s %s/%s %s/%s %5d%%/%d%%\n", id.c_str(), countText(getTotalMap(r), 5, 1).c_str(),
                   countText(getTotalReduce(r), 4, 0).c_str(), countText(r->mapPend, 4, 1).c_str(),
                   countText(r->reducePend, 4, 0).c_str(), countText(r->mapRun, 4, 1).c_str(),
                   countText(r->reduceRun, 3, 0).c_str(), countText(getMapFinish(r), 6, 1).c_str(),
                   countText(getReduceFinish(r), 6, 0).c_str(), r->mapProgress, r->reduceProgress);
        }
        // The id may be freed only now, after the row that shows it is printed.
        free(r->id);
        r->id = NULL;
    }
    free(recs);
    // With no records the lead is still on an open line, which has to be ended here.
    if (n == 0)
        fputc('\n', stdout);
}

// The array type is tested before the options, in the same order as printHeader, so row and header
// agree. It returns 1 even if the chosen form printed nothing, and displayJobs then prints no
// other row for the job.
int printSummaryRow(struct jobInfoEnt *job, const struct jobRowTexts *rt, unsigned options, unsigned options2,
                    int displayFormat)
{
    bool wide = displayFormat == DISP_WIDE;
    if (job->jType == JOB_ARRAY)
        arrayRow(job, rt, wide);
    else if (options & QOPT_VL)
        vendrasilRow(job, rt, wide);
    else if (options2 & QOPT2_MR)
        vmrRows(job, rt, wide);
    else
        return 0;
    return 1;
}
