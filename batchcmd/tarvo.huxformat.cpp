// The key:value block of one job that the web application-center service
// reads (-hux): every key on a line of its own, then the forwarding, source
// cluster and exit lines; texts from the record are printed as data.
#include "tarvo.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.conn.h"
#include "zuk.util.h"

#define HUX_TEXT_LEN 4225
#define HUX_PID_LINE_MAX 512
#define HUX_RLIMIT_RUN 9
#define ALL_ONES_JOBID ((int64_t)-1)

static bool isPending(const struct jobInfoEnt *job)
{
    return (job->status & (JST_PEND | JST_PSUSP)) != 0;
}

// The source of a remaining or finishing time: E the estimate, L the limit,
// X an estimate the job has run past; 0 when none applies.
static char timeSource(int e, int l, int r, bool exceededNeedsPositive)
{
    if (e >= 0 && e >= r && (l < 0 || e < l))
        return 'E';
    if (l >= r && (e < 0 || e >= l))
        return 'L';
    if (e >= 0 && e < r && l >= r && (!exceededNeedsPositive || e > 0))
        return 'X';
    return 0;
}

int getTimeLeft_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job)
{
    buf[0] = '\0';
    int r = job->runTime;
    if (isPending(job) || (job->status & JST_WAIT) || r < 0)
        return 0;
    switch (timeSource(estimate, limit, r, false)) {
    case 'E':
        sprintf(buf, "%dsE", estimate - r);
        break;
    case 'L':
        sprintf(buf, "%dsL", limit - r);
        break;
    case 'X':
        sprintf(buf, "%dsX", limit - r);
        break;
    }
    return 0;
}

int getDoneTime_hux(char *buf, int estimate, int limit, struct jobInfoEnt *job)
{
    buf[0] = '\0';
    long finish = 0;
    if (job->status & (JST_DONE | JST_EXIT)) {
        finish = job->endTime;
    } else if ((job->status & JST_RUN) && !(job->status & JST_WAIT)) {
        if (estimate > 0 && (limit < 0 || estimate <= limit))
            finish = (long)job->startTime + estimate;
        else if (limit > 0)
            finish = (long)job->startTime + limit;
    }
    if (finish < 1)
        return 0;
    char mark = 0;
    if ((estimate > 0 || limit > 0) && job->runTime >= 0)
        mark = timeSource(estimate, limit, job->runTime, true);
    if (mark != 0)
        sprintf(buf, "%lds%c", finish, mark);
    else
        sprintf(buf, "%lds", finish);
    return 0;
}

// One amount in kilobytes as MEM(...) or SWAP(...), by the display unit.
static void appendAmount(std::string &line, const char *lead, const char *key, int64_t kb)
{
    char buf[128];
    if (unifiedUnitSet_()) {
        float value = 0;
        int unit = 0;
        adjScaledLongInt2Float(kb, unifiedUnit, &value, &unit);
        snprintf(buf, sizeof(buf), "%s%s(%g%cbytes)", lead, key, value, ZOR_UNIT_C[unit]);
    } else if (kb < 1025) {
        snprintf(buf, sizeof(buf), "%s%s(%ldKbytes)", lead, key, (long)kb);
    } else {
        snprintf(buf, sizeof(buf), "%s%s(%ldMbytes)", lead, key, (long)(kb / 1024));
    }
    line += buf;
}

static void printItem(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void printItem(const char *fmt, ...)
{
    char buf[HUX_TEXT_LEN];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    prtLine(buf);
}

static long extLimit(const struct jobInfoEnt *job, int key)
{
    const char *v = get_pairFromSubmit_ext(job->submit.submitExt, key);
    return v != NULL ? atol(v) : 0;
}

// The factor the estimate and the limit are shown in: the first execution
// host's, for a started job outside the forwarding broker.
static float hostFactor(const struct jobInfoEnt *job, float givenFactor)
{
    if (isServYaskelm || job->numExecHosts <= 0 || job->execHosts == NULL || job->execHosts[0] == NULL ||
        givenFactor <= 0.0f || strcmp(job->execHosts[0], "lost_and_found") == 0 || isPending(job))
        return 1.0f;
    std::string host = job->execHosts[0];
    size_t at = host.find('@');
    if (at != std::string::npos)
        host.resize(at);
    float *f = getCpuFactor(host.c_str(), 1);
    return f != NULL && *f > 0.0f ? *f : 1.0f;
}

static void printRusage(const struct jobInfoEnt *job)
{
    std::string line;
    const struct jRusage &ru = job->runRusage;
    auto lead = [&line] { return line.empty() ? "" : " "; };
    if (ru.mem > 0)
        appendAmount(line, lead(), "MEM", ru.mem);
    if (ru.swap > 0)
        appendAmount(line, lead(), "SWAP", ru.swap);
    char buf[64];
    if (ru.utime > 0) {
        snprintf(buf, sizeof(buf), "%sRU_UTIME(%lds)", lead(), (long)ru.utime);
        line += buf;
    }
    if (ru.stime > 0) {
        snprintf(buf, sizeof(buf), "%sRU_STIME(%lds)", lead(), (long)ru.stime);
        line += buf;
    }
    if (!line.empty())
        printItem("\nRUSAGE:%s", line.c_str());
}

static void printPids(const struct jobInfoEnt *job)
{
    const struct jRusage &ru = job->runRusage;
    if (ru.npids <= 0 || ru.pidInfo == NULL)
        return;
    char line[HUX_PID_LINE_MAX + 1];
    int len = snprintf(line, sizeof(line), "\nPIDSTR:%d", ru.pidInfo[0].pid);
    for (int i = 1; i < ru.npids; i++) {
        char one[16];
        int n = snprintf(one, sizeof(one), " %d", ru.pidInfo[i].pid);
        if (len + n > HUX_PID_LINE_MAX)
            break;
        memcpy(line + len, one, (size_t)n + 1);
        len += n;
    }
    prtLine(line);
}

static void printHuxReasons(struct jobInfoEnt *job, struct jobInfoHead *head)
{
    const char *text = NULL;
    if (isPending(job)) {
        int savedHosts = head != NULL ? head->numHosts : 0;
        if (head != NULL)
            head->numHosts = 0;
        text = zuk_pendreason_ex(reasonLevel, job, head, job->clusterId);
        if (head != NULL)
            head->numHosts = savedHosts;
    } else {
        static struct loadIndexLog *loadIndex = NULL;
        static bool loadIndexBuilt = false;
        if (!loadIndexBuilt) {
            timedCall(1, "initLoadIndex", [&] { loadIndex = initLoadIndex(job, NULL); });
            loadIndexBuilt = true;
        }
        text = zuk_suspreason_ex(job->reasons, job->subreasons, job->detailReason, loadIndex);
    }
    if (text == NULL || text[0] == '\0')
        return;
    std::string reasons;
    for (const char *p = text; *p != '\0'; p++)
        if (*p != '\n')
            reasons += *p;
    if ((head == NULL || reasonLevel == 0) && reasons.find("External scheduler reason") != std::string::npos &&
        job->detailReason != NULL && job->detailReason[0] != '\0')
        reasons += std::string(" Detail reason: ") + job->detailReason;
    fputs("\nPEND_REASONS:", stdout);
    fputs(reasons.c_str(), stdout);
}

static void printHostUsage(const struct jobInfoEnt *job)
{
    if (job->numHRusage <= 0 || job->hRusage == NULL)
        return;
    std::string line = "\nHRUSAGE:";
    for (int i = 0; i < job->numHRusage; i++) {
        const struct hostRusage &h = job->hRusage[i];
        int slots = countHostnameTimes(h.name, job->execHosts, job->numExecHosts, 1);
        char buf[HUX_TEXT_LEN];
        snprintf(buf, sizeof(buf), "%sHOST_NAME(%s) SLOT_NUM(%d) RU_UTIME(%lds) RU_STIME(%lds)", i == 0 ? "" : "\n",
                 h.name != NULL ? h.name : "", slots, (long)h.utime, (long)h.stime);
        line += buf;
        appendAmount(line, " ", "MEM_USAGE", h.mem);
        appendAmount(line, " ", "SWAP_USAGE", h.swap);
    }
    // Like the other items it goes through the line printer; many hosts make
    // it longer than one work buffer, and then it goes there whole.
    prtLine(line.c_str());
}

static void printRemote(const char *key, const char *cluster, int64_t remoteId)
{
    if (remoteId == ALL_ONES_JOBID)
        printf("%s:%s\nREMOTEJOBID:-\n", key, cluster);
    else
        printf("%s:%s\nREMOTEJOBID:%s\n", key, cluster, zuk_jobid2str(remoteId));
}

void displayJobsWithHuxFormat(struct jobInfoEnt *job, struct jobInfoHead *head, float givenFactor)
{
    printItem("\n%s:%s", "JOBID", zuk_jobid2str(job->jobId));
    printItem("\n%s:%s", "JOB_STATUS", get_status(job));
    if (isPending(job) && job->eStartTime > 0)
        printItem("\n%s:%lds", "PREDICTEDSTARTTIME", (long)job->eStartTime);
    const struct estResults *est = job->estResults;
    if (isPending(job) && est != NULL && est->estJobStartTime > 0) {
        if (est->flag & EST_SIMULATED_START)
            printItem("\n%s:%lds", "SIMULATEDSTARTTIME", (long)est->estJobStartTime);
        else if (est->flag & EST_SIMULATED_BOUND_START)
            printItem("\n%s:%lds", "SIMULATEDBOUNDSTARTTIME", (long)est->estJobStartTime);
    }

    int estimate = -1, limit = -1;
    convertRunTime(job, &estimate, &limit);
    char text[HUX_TEXT_LEN];
    getTimeLeft_hux(text, estimate, limit, job);
    if (text[0] != '\0')
        printItem("\nPREDICTEDREMAINTIME:%s", text);
    getDoneTime_hux(text, estimate, limit, job);
    if (text[0] != '\0')
        printItem("\nPREDICTEDENDTIME:%s", text);

    float factor = hostFactor(job, givenFactor);
    int runEstimate = job->submit.runtimeEstimation;
    int runLimit = job->submit.rLimits[HUX_RLIMIT_RUN];
    if (runEstimate >= 0)
        printItem("\nESTIMATEDRUNTIME:%ds", (int)((float)runEstimate / factor));
    if (job->runTime >= 0)
        printItem("\nRUNTIME:%ds", job->runTime);
    if (job->jobPriority > 0)
        printItem("\nJOBPRIORITY:%d", job->jobPriority);
    if (runLimit >= 0)
        printItem("\nRUNLIMIT:%ds", (int)((float)runLimit / factor));

    if (isPending(job)) {
        const struct {
            const char *key;
            int extKey;
            int optBit;
        } limits[] = {
            {"PLIMIT", SUBMIT_EXT_PEND_LIMIT, SUB4_PEND_TIME_LIMIT},
            {"EPLIMIT", SUBMIT_EXT_ELIGIBLE_PEND_LIMIT, SUB4_ELIGIBLE_PEND_TIME_LIMIT},
            {"EFFECTIVE_PLIMIT", SUBMIT_EXT_EFFECTIVE_PEND_LIMIT, 0},
            {"EFFECTIVE_EPLIMIT", SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT, 0},
        };
        for (const auto &l : limits) {
            if (l.optBit != 0 && !(job->submit.options4 & l.optBit))
                continue;
            long value = extLimit(job, l.extKey);
            if (value > 0)
                printItem("\n%s:%lds", l.key, value);
        }
    }

    printRusage(job);
    int minProc = job->submit.numProcessors, maxProc = job->submit.maxNumProcessors;
    if (minProc >= 2 || maxProc >= 2) {
        if (minProc != maxProc)
            printItem("\nNUM_PROCESSORS:%d - %d", minProc, maxProc);
        else
            printItem("\nNUM_PROCESSORS:%d", minProc);
    }
    if (job->runRusage.nthreads > 0)
        printItem("\nNTHREADS:%d", job->runRusage.nthreads);
    printPids(job);
    if (job->status & (JST_PEND | JST_PSUSP | JST_SSUSP | JST_USUSP))
        printHuxReasons(job, head);
    if (job->status & (JST_RUN | JST_SSUSP | JST_USUSP))
        printHostUsage(job);
    putchar('\n');

    if (job->dstCluster != NULL && job->dstCluster[0] != '\0')
        printRemote("JOBEXECUTIONCLUSTER", job->dstCluster, job->dstJobId);
    if (job->srcCluster != NULL && job->srcCluster[0] != '\0')
        printRemote("JOBSOURCECLUSTER", job->srcCluster, job->srcJobId);
    if (job->status == JST_EXIT && job->exitInfo != 0) {
        const char *reason = exitInfo2Str(job->exitInfo);
        if (reason != NULL)
            printf("EXIT_REASON:%s\n", reason);
    }
    fflush(stdout);
}
