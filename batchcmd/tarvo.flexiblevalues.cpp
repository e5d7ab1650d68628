// Values of the flexible output's identity, text, flag, time and pending-time
// columns. Each callback writes its text into the caller's buffer, cut as
// snprintf cuts, and returns the whole text's length; the job is only read.
#include "tarvo.flexiblevalues.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include "lib.id.h"
#include "zuk.conn.h"

// Finished status words: done or exited, with or without post-processing.
static const int FINISHED_STATES[] = {32, 64, 160, 192, 288, 320};
static const int64_t INVALID_JOB_ID = -1;
static const double APS_LIMIT = 2147483648.0;

enum {
    KEY_PEND_TIME_LIMIT = 1030,
    KEY_ELIGIBLE_PEND_TIME_LIMIT = 1031,
    KEY_EFFECTIVE_PEND_TIME_LIMIT = 1032,
    KEY_EFFECTIVE_ELIGIBLE_PEND_TIME_LIMIT = 1033,
    KEY_MERVOT_CMD = 1060,
    KEY_K8S = 1098,
};

// A scratch area for durations: convertTimeFormat needs 16 bytes.
#define SCRATCH_LEN 64

static int putText(char *buf, int size, const char *text)
{
    int n = snprintf(buf, (size_t)size, "%s", text != NULL ? text : "");
    return n < 0 ? 0 : n;
}

static int putEmpty(char *buf, int size)
{
    if (size > 0)
        buf[0] = '\0';
    return 0;
}

static int putNotEmpty(char *buf, int size, const char *text)
{
    return text != NULL && *text != '\0' ? putText(buf, size, text) : putEmpty(buf, size);
}

static int putInt(char *buf, int size, long value)
{
    return snprintf(buf, (size_t)size, "%ld", value);
}

// The plain form of a duration, or its hh:mm:ss form under -hms.
static int putDuration(char *buf, int size, const char *plain, long seconds)
{
    char text[SCRATCH_LEN];
    snprintf(text, sizeof(text), "%s", plain);
    convertTimeFormat(text, seconds, time_format_change);
    return putText(buf, size, text);
}

void convertTimeFormat_float(char *buf, float seconds, int on)
{
    if (!on)
        return;
    long whole = (long)seconds;
    // A tenth of a second or more counts as one more second.
    if (seconds - (float)whole >= 0.1f)
        whole++;
    convertTimeFormat(buf, whole, on);
}

static int putSeconds(char *buf, int size, long seconds)
{
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld", seconds);
    return putDuration(buf, size, plain, seconds);
}

static int jobNumber(int64_t id)
{
    return id == INVALID_JOB_ID ? -1 : (int)(id & 0xffffffff);
}

static int jobIndex(int64_t id)
{
    return id == INVALID_JOB_ID ? 0 : (int)(((uint64_t)id >> 32) & 0x7fffffff);
}

static int highWord(int64_t id)
{
    return (int)(uint32_t)((uint64_t)id >> 32);
}

static bool isFinished(int status)
{
    for (int s : FINISHED_STATES)
        if (status == s)
            return true;
    return false;
}

static const char *extValue(const struct jobInfoEnt *job, int key)
{
    return get_pairFromSubmit_ext(job->submit.submitExt, key);
}

static long extSeconds(const struct jobInfoEnt *job, int key)
{
    const char *v = extValue(job, key);
    return v != NULL ? atol(v) : 0;
}

/* ---- Plain texts ------------------------------------------------------------ */

#define TEXT_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return putText(buf, size, expr); }
#define NONEMPTY_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return putNotEmpty(buf, size, expr); }
#define DASH_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) \
    { \
        const char *t = expr; \
        return putText(buf, size, t != NULL && *t != '\0' ? t : "-"); \
    }

TEXT_VALUE(queue, job->submit.queue)
TEXT_VALUE(desc, job->submit.jobDescription)
TEXT_VALUE(proj, job->submit.projectName)
TEXT_VALUE(app, job->submit.app)
NONEMPTY_VALUE(sla, job->submit.sla)
NONEMPTY_VALUE(ugroup, job->submit.userGroup)
NONEMPTY_VALUE(group, job->submit.jobGroup)
NONEMPTY_VALUE(depen, job->submit.dependCond)
TEXT_VALUE(cmd, job->submit.command)
TEXT_VALUE(cmdPre, job->submit.preExecCmd)
TEXT_VALUE(cmdPost, job->submit.postExecCmd)
TEXT_VALUE(resreqEfectv, job->effectiveResReq)
TEXT_VALUE(combinedresreq, job->combinedResReq)
TEXT_VALUE(licproject, job->submit.licenseProject)
TEXT_VALUE(chargedGroup, job->chargeGroup)
TEXT_VALUE(reserv, job->submit.rsvId)
TEXT_VALUE(dirEHome, job->execHome)
TEXT_VALUE(dirECwd, job->execCwd)
NONEMPTY_VALUE(dirOutput, job->outputDir)
TEXT_VALUE(fwdCluster, job->dstCluster)
TEXT_VALUE(k8s, extValue(job, KEY_K8S))
DASH_VALUE(mervotCmd, extValue(job, KEY_MERVOT_CMD))
DASH_VALUE(ctnerImage, job->ctnerImage)
DASH_VALUE(ctxuser, job->ctxUser)

/* ---- Texts under an option flag ------------------------------------------ */

int getValue_cmdResz(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!(job->submit.options3 & 0x80000))
        return putEmpty(buf, size);
    return putText(buf, size, job->submit.notifyCmd != NULL ? job->submit.notifyCmd : "<NULL>");
}

int getValue_networkReq(const struct jobInfoEnt *job, char *buf, int size)
{
    return putText(buf, size, (job->submit.options4 & 0x200) ? job->submit.networkReq : NULL);
}

int getValue_warnAct(const struct jobInfoEnt *job, char *buf, int size)
{
    return putText(buf, size, (job->submit.options2 & 0x4000) ? job->submit.warningAction : NULL);
}

int getValue_orphan(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!(job->submit.options & 0x20000))
        return putEmpty(buf, size);
    return putText(buf, size, (job->submit.options4 & 0x8000) ? "Y" : "N");
}

int getValue_interactive(const struct jobInfoEnt *job, char *buf, int size)
{
    return putText(buf, size, (job->submit.options & 0x4000000) ? "Y" : "N");
}

int cuExclusive(const char *text)
{
    const char *cu = text != NULL ? strstr(text, "cu") : NULL;
    return cu != NULL && strstr(cu, "excl") != NULL;
}

int affinityExclusive(const char *text)
{
    const char *ex = text != NULL ? strstr(text, "exclusive") : NULL;
    return ex != NULL && strstr(ex, "alljobs") != NULL;
}

int isExclusive(const struct jobInfoEnt *job)
{
    if (job->submit.options & 0x40)
        return 1;
    const char *req = job->effectiveResReq;
    if (req != NULL && strcmp(req, "-") != 0)
        return cuExclusive(req) || affinityExclusive(req);
    req = job->combinedResReq;
    return req != NULL && (cuExclusive(req) || affinityExclusive(req));
}

int getValue_exclusive(const struct jobInfoEnt *job, char *buf, int size)
{
    return putText(buf, size, isExclusive(job) ? "Y" : "N");
}

/* ---- Numbers ----------------------------------------------------------------- */

int getValue_jobId(const struct jobInfoEnt *job, char *buf, int size)
{
    return putInt(buf, size, jobNumber(job->jobId));
}

int getValue_longjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    return snprintf(buf, (size_t)size, "%lld", (long long)job->jobId);
}

int getValue_jobindex(const struct jobInfoEnt *job, char *buf, int size)
{
    return putInt(buf, size, jobIndex(job->jobId));
}

int getValue_prior(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->jobPriority >= 1 ? putInt(buf, size, job->jobPriority) : putEmpty(buf, size);
}

int getValue_resreqMinProc(const struct jobInfoEnt *job, char *buf, int size)
{
    if (job->submit.numProcessors >= 1 && job->submit.maxNumProcessors >= 2)
        return putInt(buf, size, job->submit.numProcessors);
    return putEmpty(buf, size);
}

int getValue_resreqMaxProc(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->submit.maxNumProcessors >= 2 ? putInt(buf, size, job->submit.maxNumProcessors) : putEmpty(buf, size);
}

int getValue_srcjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    if (highWord(job->srcJobId) >= 0)
        return putText(buf, size, zuk_jobid2str(job->srcJobId));
    if (highWord(job->jobId) >= 0)
        return putText(buf, size, zuk_jobid2str(job->jobId));
    return putEmpty(buf, size);
}

int getValue_dstjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    return highWord(job->dstJobId) >= 0 ? putText(buf, size, zuk_jobid2str(job->dstJobId)) : putEmpty(buf, size);
}

/* ---- Other identity fields ------------------------------------------------- */

int getValue_stat(const struct jobInfoEnt *job, char *buf, int size)
{
    return putText(buf, size, get_status(const_cast<struct jobInfoEnt *>(job)));
}

int getValue_user(const struct jobInfoEnt *job, char *buf, int size)
{
    char name[512];
    if (job->userName == NULL || getOSUserName_(job->userName, name, sizeof(name)) != 0)
        snprintf(name, sizeof(name), "%s", job->userName != NULL ? job->userName : "");
    return putText(buf, size, name);
}

int getValue_srcluster(const struct jobInfoEnt *job, char *buf, int size)
{
    if (job->srcCluster != NULL && *job->srcCluster != '\0')
        return putText(buf, size, job->srcCluster);
    return putText(buf, size, the_local_cluster_name);
}

static int sigExtValue(const struct jobInfoEnt *job, const char *key, char *buf, int size)
{
    const struct jobSigExt *ext = &job->ext.sigExt;
    for (int i = 0; ext->kvs != NULL && i < ext->numkvs; i++)
        if (ext->kvs[i].key != NULL && strcmp(ext->kvs[i].key, key) == 0)
            return putText(buf, size, ext->kvs[i].val);
    return putEmpty(buf, size);
}

#define SIGEXT_VALUE(name, key) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return sigExtValue(job, key, buf, size); }

SIGEXT_VALUE(killReason, "KILL_REASON")
SIGEXT_VALUE(killFromHost, "KILL_ISSUE_HOST")
SIGEXT_VALUE(suspendReason, "SUSPEND_REASON")
SIGEXT_VALUE(suspendFromHost, "SUSPEND_ISSUE_HOST")
SIGEXT_VALUE(resumeReason, "RESUME_REASON")
SIGEXT_VALUE(resumeFromHost, "RESUME_ISSUE_HOST")

int getValue_exReason(const struct jobInfoEnt *job, char *buf, int size)
{
    if (job->status != 32 || job->exitInfo == -1 || job->exitInfo == 0)
        return putEmpty(buf, size);
    return putText(buf, size, exitInfo2Str(job->exitInfo));
}

int getValue_name(const struct jobInfoEnt *job, char *buf, int size)
{
    const char *name = job->submit.jobName;
    if (name == NULL)
        return putEmpty(buf, size);
    int index = jobIndex(job->jobId);
    const char *bracket = job->jobId != INVALID_JOB_ID && index != 0 ? vyd_strchr(name, '[') : NULL;
    if (bracket == NULL)
        return putText(buf, size, name);
    return snprintf(buf, (size_t)size, "%.*s[%d]", (int)(bracket - name), name, index);
}

void print_name(char *value, struct columnFormat *fmt)
{
    size_t len = strlen(value);
    if (fmt->width > 0 && len > (size_t)fmt->width) {
        // Show the end of the name: '*' and its last width - 1 characters.
        size_t keep = (size_t)fmt->width - 1;
        value[0] = '*';
        memmove(value + 1, value + len - keep, keep + 1);
    }
    print_default(value, fmt);
}

void replaceString(char *text, const char *pattern, const char *replacement, int limit)
{
    char *result = (char *)malloc(limit > 0 ? (size_t)limit : 1);
    if (result == NULL) {
        fprintf(stderr, "%s: %s() failed.", "replaceString", "malloc");
        exit(-1);
    }
    size_t patLen = strlen(pattern), repLen = strlen(replacement);
    size_t count = 0;
    const char *scan = text;
    for (const char *at = patLen > 0 ? strstr(scan, pattern) : NULL; at != NULL; at = strstr(scan, pattern)) {
        size_t before = (size_t)(at - scan);
        if (count + before + repLen + 1 > (size_t)limit)
            break;
        memcpy(result + count, scan, before);
        memcpy(result + count + before, replacement, repLen);
        count += before + repLen;
        scan = at + patLen;
    }
    size_t rest = strlen(scan);
    if (count + rest < (size_t)limit) {
        memcpy(result + count, scan, rest);
        count += rest;
    }
    if (limit > 0) {
        result[count] = '\0';
        memcpy(text, result, count + 1);
    }
    free(result);
}

int getExpandFileInfo(const struct jobInfoEnt *job, char *buf, const char *fileName, int size)
{
    const char *expand = zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue;
    if (fileName == NULL || expand == NULL || strcasecmp(expand, "y") != 0)
        return putText(buf, size, fileName);
    size_t room = strlen(fileName) + 1;
    if (room < (size_t)size)
        room = (size_t)size;
    char *copy = (char *)malloc(room);
    if (copy == NULL) {
        fprintf(stderr, "%s: %s() failed.", "getExpandFileInfo", "malloc");
        exit(-1);
    }
    snprintf(copy, room, "%s", fileName);
    char number[16];
    snprintf(number, sizeof(number), "%d", jobNumber(job->jobId));
    replaceString(copy, "%J", number, size);
    snprintf(number, sizeof(number), "%d", jobIndex(job->jobId));
    replaceString(copy, "%I", number, size);
    int n = putText(buf, size, copy);
    free(copy);
    return n;
}

int getValue_fileInput(const struct jobInfoEnt *job, char *buf, int size)
{
    if ((job->submit.options & 0x8) || (job->submit.options2 & 0x80))
        return getExpandFileInfo(job, buf, job->submit.inFile, size);
    return putEmpty(buf, size);
}

int getValue_fileOutput(const struct jobInfoEnt *job, char *buf, int size)
{
    return (job->submit.options & 0x10) ? getExpandFileInfo(job, buf, job->submit.outFile, size) : putEmpty(buf, size);
}

int getValue_fileError(const struct jobInfoEnt *job, char *buf, int size)
{
    return (job->submit.options & 0x20) ? getExpandFileInfo(job, buf, job->submit.errFile, size) : putEmpty(buf, size);
}

int getValue_dirSCwd(const struct jobInfoEnt *job, char *buf, int size)
{
    const char *dir = job->subcwd != NULL ? job->subcwd : job->cwd;
    if (dir == NULL || (job->aclMask & 0x2))
        return putEmpty(buf, size);
    if (dir[0] == '/' || dir[0] == '\\' || (dir[0] != '\0' && dir[1] == ':'))
        return putText(buf, size, dir);
    if (dir[0] == '\0')
        return putText(buf, size, "$HOME");
    return snprintf(buf, (size_t)size, "$HOME/%s", dir);
}

int getValue_exCode(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!isFinished(job->status) || job->exitStatus == 0 ||
        strcmp(get_status(const_cast<struct jobInfoEnt *>(job)), "DONE") == 0)
        return putEmpty(buf, size);
    int code = (job->exitStatus >> 8) & 0xff;
    return putInt(buf, size, code != 0 ? code : job->exitStatus & 0x7f);
}

int getValue_excptStat(const struct jobInfoEnt *job, char *buf, int size)
{
    static const struct {
        int bit;
        const char *word;
    } words[] = {{0x2, "overrun"}, {0x4, "underrun"}, {0x80, "idle"}};
    char text[SCRATCH_LEN] = "";
    for (const auto &w : words) {
        if (job->excptMask > 0 && (job->excptMask & w.bit)) {
            if (text[0] != '\0')
                strcat(text, " ");
            strcat(text, w.word);
        }
    }
    putText(buf, size, text);
    return 0;
}

int getValue_aps(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!canDisplayAPS(const_cast<struct jobInfoEnt *>(job)))
        return putEmpty(buf, size);
    double sys = job->apsSystemPriority;
    if (fabs(sys) > 1e-09)
        return sys == APS_LIMIT ? putEmpty(buf, size) : snprintf(buf, (size_t)size, "(%.2f)", sys);
    double v = job->apsValue;
    if (v >= APS_LIMIT)
        return putText(buf, size, "> max");
    if (v <= -APS_LIMIT)
        return putText(buf, size, "< min");
    return snprintf(buf, (size_t)size, "%.2f", v);
}

/* ---- Points in time and durations ---------------------------------------- */

#define CTIME_LAYOUT_SHORT 4
#define CTIME_LAYOUT_YEAR 2

const char *_timeFmt4FlexibleOutput(time_t t)
{
    return i18n_ctime(zo_catd, zukDisplayYear ? CTIME_LAYOUT_YEAR : CTIME_LAYOUT_SHORT, &t);
}

static int putTime(char *buf, int size, bool shown, time_t t)
{
    return shown ? putText(buf, size, _timeFmt4FlexibleOutput(t)) : putEmpty(buf, size);
}

static bool pendingOrPsusp(const struct jobInfoEnt *job)
{
    return (job->status & 0x3) != 0;
}

int getValue_timeSub(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submitTime != 0, job->submitTime);
}

int getValue_timeStart(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->startTime != 0, job->startTime);
}

int getValue_timeEStart(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->eStartTime != 0 && pendingOrPsusp(job), job->eStartTime);
}

int getValue_timeSStart(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submit.beginTime >= 1, job->submit.beginTime);
}

int getValue_timeSTmnt(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submit.termTime >= 1, job->submit.termTime);
}

int getValue_fwdTime(const struct jobInfoEnt *job, char *buf, int size)
{
    bool forwarded = job->fwdTime != 0 && job->dstCluster != NULL && *job->dstCluster != '\0';
    return putTime(buf, size, forwarded, job->fwdTime);
}

int getValue_timeESStart(const struct jobInfoEnt *job, char *buf, int size)
{
    const struct estResults *est = job->estResults;
    bool shown = est != NULL && pendingOrPsusp(job) && (est->flag & 0x1) && est->estJobStartTime > 0;
    return putTime(buf, size, shown, shown ? est->estJobStartTime : 0);
}

int getValue_timePStart(const struct jobInfoEnt *job, char *buf, int size)
{
    time_t start = job->ext.futureAlloc.allocStartTime;
    if (!(job->ext.flag & 0x1) || start <= 0)
        return putEmpty(buf, size);
    struct tm tm;
    char text[SCRATCH_LEN];
    if (localtime_r(&start, &tm) == NULL || strftime(text, sizeof(text), "%a %b %d %T %Y", &tm) == 0)
        return putEmpty(buf, size);
    return putText(buf, size, text);
}

int getValue_runTime(const struct jobInfoEnt *job, char *buf, int size)
{
    long seconds = job->runTime < 1 ? 0 : job->runTime;
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld second(s)", seconds);
    return putDuration(buf, size, plain, seconds);
}

int getValue_warnActTime(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!(job->submit.options2 & 0x2000))
        return putEmpty(buf, size);
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%d minute(s)", job->submit.warningTimePeriod / 60);
    return putDuration(buf, size, plain, job->submit.warningTimePeriod);
}

int getValue_estimatedruntime(const struct jobInfoEnt *job, char *buf, int size)
{
    int estimate = job->submit.runtimeEstimation;
    if (estimate < 0)
        return putEmpty(buf, size);
    float factor = 1.0f;
    if (isServYaskelm != 1 && job->numExecHosts > 0 && job->execHosts != NULL && job->execHosts[0] != NULL &&
        cpuFactor > 0 && strcmp(job->execHosts[0], "lost_and_found") != 0 && !pendingOrPsusp(job)) {
        char host[256];
        snprintf(host, sizeof(host), "%s", job->execHosts[0]);
        char *at = strchr(host, '@');
        if (at != NULL)
            *at = '\0';
        float *f = getCpuFactor(host, 1);
        if (f != NULL)
            factor = *f;
    }
    if (factor == 0.0f)
        return putEmpty(buf, size);
    long normalised = (long)((float)estimate / factor);
    return putSeconds(buf, size, normalised);
}

// The " E", " L" or " X" texts share the run-limit figures of the report.
static const char NO_RUN_FIGURE[] = "   -   ";

void getDoneTimeFlex(char *buf, int e, int l, const struct jobInfoEnt *job)
{
    int r = job->runTime;
    time_t t = 0;
    if (job->status & (0x40 | 0x20)) {
        t = job->endTime;
    } else if ((job->status & 0x4) && !(job->status & 0x200)) {
        if (e > 0 && (l < 0 || l >= e))
            t = (time_t)job->startTime + e;
        else if (l > 0)
            t = (time_t)job->startTime + l;
    }
    const char *marker = "";
    if (t > 0 && (e >= 1 || l >= 1) && r >= 0) {
        if (e >= r && (l < 0 || l > e))
            marker = " E";
        else if (l >= r && (e < 0 || e >= l))
            marker = " L";
        else if (e > 0 && e < r)
            marker = " X";
        sprintf(buf, "%s%s", _timeFmt4FlexibleOutput(t), marker);
        return;
    }
    strcpy(buf, t >= 1 ? _timeFmt4FlexibleOutput(t) : NO_RUN_FIGURE);
}

enum runFigure { FIG_TIME_LEFT, FIG_COMPLETE, FIG_FINISH };

static int runFigure(const struct jobInfoEnt *job, char *buf, int size, enum runFigure which)
{
    struct jobInfoEnt *j = const_cast<struct jobInfoEnt *>(job);
    int e = -1, l = -1;
    convertRunTime(j, &e, &l);
    char text[SCRATCH_LEN] = "";
    if (which == FIG_TIME_LEFT)
        getTimeLeft(text, e, l, j);
    else if (which == FIG_COMPLETE)
        getComPercentage(text, e, l, j);
    else
        getDoneTimeFlex(text, e, l, job);
    putText(buf, size, strcmp(text, NO_RUN_FIGURE) == 0 ? "" : text);
    return 0;
}

int getValue_timeLeft(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_TIME_LEFT);
}

int getValue_complete(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_COMPLETE);
}

int getValue_timeFinish(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_FINISH);
}

/* ---- Pending time ------------------------------------------------------------ */

int getValue_timePend(const struct jobInfoEnt *job, char *buf, int size)
{
    return putSeconds(buf, size, job->totalPendingTime);
}

int getValue_eligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size)
{
    initTrackEligiblePendInfo();
    if (!trackEligiblePendInfo)
        return putEmpty(buf, size);
    return putSeconds(buf, size, (long)job->totalPendingTime - job->pendIneligibleTime);
}

int getValue_ineligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size)
{
    initTrackEligiblePendInfo();
    return trackEligiblePendInfo ? putSeconds(buf, size, job->pendIneligibleTime) : putEmpty(buf, size);
}

static int putLimit(const struct jobInfoEnt *job, char *buf, int size, int key, bool asked)
{
    long limit = extSeconds(job, key);
    return asked && limit > 0 ? putSeconds(buf, size, limit) : putEmpty(buf, size);
}

int getValue_plimit(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, KEY_PEND_TIME_LIMIT, (job->submit.options4 & 0x2000000) != 0);
}

int getValue_eplimit(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, KEY_ELIGIBLE_PEND_TIME_LIMIT, (job->submit.options4 & 0x4000000) != 0);
}

int getValue_lmtEffectivePendTime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, KEY_EFFECTIVE_PEND_TIME_LIMIT, true);
}

int getValue_lmtEffectiveEligiblePendTime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, KEY_EFFECTIVE_ELIGIBLE_PEND_TIME_LIMIT, true);
}

// The time left before a pending-time limit: negative once it is passed.
static int putRemain(char *buf, int size, long limit, long pending)
{
    if (limit == 0)
        return putEmpty(buf, size);
    long r = limit - pending;
    long magnitude = r < 0 ? -r : r;
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld", magnitude);
    convertTimeFormat(plain, magnitude, time_format_change);
    return snprintf(buf, (size_t)size, "%s%s", r < 0 ? "-" : "", plain);
}

int getValue_ptlRemain(const struct jobInfoEnt *job, char *buf, int size)
{
    return putRemain(buf, size, extSeconds(job, KEY_EFFECTIVE_PEND_TIME_LIMIT), job->totalPendingTime);
}

int getValue_eptlRemain(const struct jobInfoEnt *job, char *buf, int size)
{
    return putRemain(buf, size, extSeconds(job, KEY_EFFECTIVE_ELIGIBLE_PEND_TIME_LIMIT),
                     (long)job->totalPendingTime - job->pendIneligibleTime);
}

const char *get_pendStateString(const struct jobInfoEnt *job)
{
    if (job == NULL)
        return "";
    return job->pendState > 0 ? "IPEND" : job->pendState == 0 ? "EPEND" : "NOTPEND";
}

int getValue_pendState(const struct jobInfoEnt *job, char *buf, int size)
{
    initTrackEligiblePendInfo();
    return trackEligiblePendInfo ? putText(buf, size, get_pendStateString(job)) : putEmpty(buf, size);
}

int getValue_singlePendingReason(const struct jobInfoEnt *job, char *buf, int size)
{
    if (job->pendingReasonInfo == NULL)
        return putEmpty(buf, size);
    const char *text =
        zuk_pendreason_ex(1, const_cast<struct jobInfoEnt *>(job), tmpHeadForSingleReason, job->clusterId);
    if (text == NULL) {
        putEmpty(buf, size);
        return -1;
    }
    // The first line, without its leading blanks.
    while (*text == ' ')
        text++;
    const char *nl = strchr(text, '\n');
    int len = nl != NULL ? (int)(nl - text) : (int)strlen(text);
    return snprintf(buf, (size_t)size, "%.*s", len, text);
}
