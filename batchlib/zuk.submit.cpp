// The submission driver: zuk_submit works on a private copy of the
// caller's record and gives the record back as it came; zuk_submit2 fills
// the request around the site programs and repeats the attempt on busy or
// threshold replies; subJob builds, sends and confirms one attempt. Also
// the splitter of resource requirements into their keyword sections.
#include "zuk.submit.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "lib.confmisc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.table.h"
#include "lib.trivak.h"
#include "zuk.arm.h"
#include "zuk.conn.h"
#include "zuk.master.h"
#include "zuk.mervot.h"
#include "zuk.route.h"
#include "zuk.spool.h"
#include "zuk.subdulm.h"
#include "zuk.subparams.h"
#include "zuk.subrestart.h"
#include "zuk.subuser.h"
#include "zuk.init.h"
#include "zuk.util.h"

const char *const resReqKeywords[RESREQ_NSECTIONS] = {"select", "order", "rusage", "filter",
                                                      "span",   "same",  "cu",     "affinity"};

static char *sectBuf = NULL;
static size_t sectCap = 0;
static char emptySect[1] = "";
static char blankSect[2] = " ";

// The first occurrence of the keyword directly followed by '['.
static char *findKeyword(char *text, const char *word)
{
    size_t len = strlen(word);
    for (char *p = strstr(text, word); p != NULL; p = strstr(p + 1, word))
        if (p[len] == '[')
            return p;
    return NULL;
}

static void trimTrailing(char *s)
{
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        s[--n] = '\0';
}

int getSections(const char *resReq, char *sections[RESREQ_NSECTIONS], int counts[RESREQ_NSECTIONS])
{
    if (resReq == NULL || sections == NULL || counts == NULL)
        return -1;
    size_t len = strlen(resReq);
    if (len + 1 > sectCap) {
        char *grown = (char *)realloc(sectBuf, len + 1);
        if (grown == NULL)
            return -5;
        sectBuf = grown;
        sectCap = len + 1;
    }
    memcpy(sectBuf, resReq, len + 1);

    // Every keyword is located before anything is cut, so a section's text
    // never hides a later keyword.
    char *starts[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        starts[i] = findKeyword(sectBuf, resReqKeywords[i]);
    char *ends[RESREQ_NSECTIONS];
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        ends[i] = NULL;
        if (starts[i] == NULL)
            continue;
        char *open = starts[i] + strlen(resReqKeywords[i]);
        char *close = strchr(open + 1, ']');
        if (close == NULL)
            return -1;
        ends[i] = close;
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (starts[i] == NULL)
            continue;
        *starts[i] = '\0';
        *ends[i] = '\0';
    }
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        if (starts[i] == NULL) {
            sections[i] = i == 0 ? sectBuf : emptySect;
            continue;
        }
        char *text = starts[i] + strlen(resReqKeywords[i]) + 1;
        trimTrailing(text);
        // An empty bracket still counts as found: one blank marks it.
        sections[i] = *text == '\0' ? blankSect : text;
        counts[i]++;
    }
    if (starts[0] == NULL)
        trimTrailing(sectBuf);
    return 0;
}

// ---- the working copy of the caller's record ----

// The texts of the record that the driver works on in copies of its own.
static char *submit::*const copiedTexts[] = {
    &submit::jobName,       &submit::queue,          &submit::resReq,         &submit::hostSpec,
    &submit::dependCond,    &submit::timeEvent,      &submit::inFile,         &submit::outFile,
    &submit::errFile,       &submit::command,        &submit::modCommand,     &submit::chkpntDir,
    &submit::preExecCmd,    &submit::mailUser,       &submit::projectName,    &submit::loginShell,
    &submit::userGroup,     &submit::exceptList,     &submit::rsvId,          &submit::jobGroup,
    &submit::sla,           &submit::extsched,       &submit::warningAction,  &submit::licenseProject,
    &submit::app,           &submit::jsdlFile,       &submit::apsValue,       &submit::postExecCmd,
    &submit::cwd,           &submit::requeueEValues, &submit::notifyCmd,      &submit::jobDescription,
    &submit::flow_id,       &submit::outdir,         &submit::gdTmpls,        &submit::gdVmActions,
    &submit::networkReq,    &submit::hostFile,       &submit::subEnvVars,     &submit::dataReq,
    &submit::dataGrp,
};

// The parent correlator of the submitting program.
#define SUBMIT_CORRELATOR_SIZE 512

static void freeTexts(char **list, int count)
{
    for (int i = 0; list != NULL && i < count; i++)
        free(list[i]);
    free(list);
}

// A new array of copies of count texts; NULL for none. false when memory
// runs out (nothing is left allocated then).
static bool copyTexts(char **from, int count, char ***to)
{
    *to = NULL;
    if (from == NULL || count <= 0)
        return true;
    char **list = (char **)calloc((size_t)count, sizeof *list);
    if (list == NULL)
        return false;
    for (int i = 0; i < count; i++) {
        if (from[i] != NULL && (list[i] = strdup(from[i])) == NULL) {
            freeTexts(list, i);
            return false;
        }
    }
    *to = list;
    return true;
}

static bool copyXf(const struct submit *from, struct submit *to)
{
    to->xf = NULL;
    if (from->xf == NULL || from->nxf <= 0)
        return true;
    to->xf = (struct xFile *)calloc((size_t)from->nxf, sizeof *to->xf);
    if (to->xf == NULL)
        return false;
    for (int i = 0; i < from->nxf; i++) {
        const struct xFile &f = from->xf[i];
        to->xf[i].options = f.options;
        if ((f.subFn != NULL && (to->xf[i].subFn = strdup(f.subFn)) == NULL) ||
            (f.execFn != NULL && (to->xf[i].execFn = strdup(f.execFn)) == NULL))
            return false;
    }
    return true;
}

static bool copyExt(const struct submit_ext *from, struct submit_ext **to)
{
    *to = NULL;
    if (from == NULL || from->count <= 0)
        return true;
    struct submit_ext *list = (struct submit_ext *)calloc(1, sizeof *list);
    if (list == NULL)
        return false;
    *to = list;
    list->ids = (int *)calloc((size_t)from->count, sizeof *list->ids);
    list->values = (char **)calloc((size_t)from->count, sizeof *list->values);
    if (list->ids == NULL || list->values == NULL)
        return false;
    list->count = from->count;
    for (int i = 0; i < from->count; i++) {
        list->ids[i] = from->ids[i];
        if (from->values[i] != NULL && (list->values[i] = strdup(from->values[i])) == NULL)
            return false;
    }
    return true;
}

void freeMemoryJobSubReq(struct submit *req)
{
    if (req == NULL)
        return;
    for (char *submit::*text : copiedTexts) {
        free(req->*text);
        req->*text = NULL;
    }
    freeTexts(req->askedHosts, req->numAskedHosts);
    req->askedHosts = NULL;
    freeTexts(req->askedClusters, req->numAskedClusters);
    req->askedClusters = NULL;
    for (int i = 0; req->xf != NULL && i < req->nxf; i++) {
        free(req->xf[i].subFn);
        free(req->xf[i].execFn);
    }
    free(req->xf);
    req->xf = NULL;
    free(req->armCorrelator);
    req->armCorrelator = NULL;
    if (req->submitExt != NULL) {
        for (int i = 0; i < req->submitExt->count; i++)
            free(req->submitExt->values[i]);
        free(req->submitExt->ids);
        free(req->submitExt->values);
        free(req->submitExt);
        req->submitExt = NULL;
    }
}

int saveAndChangeJobSubReq(struct submit *req, struct submit *save)
{
    if (req == NULL || save == NULL)
        return -1;
    *save = *req;
    for (char *submit::*text : copiedTexts)
        req->*text = NULL;
    req->askedHosts = req->askedClusters = NULL;
    req->xf = NULL;
    req->armCorrelator = NULL;
    req->submitExt = NULL;

    bool ok = true;
    for (char *submit::*text : copiedTexts)
        if (ok && save->*text != NULL && (req->*text = strdup(save->*text)) == NULL)
            ok = false;
    ok = ok && copyTexts(save->askedHosts, save->numAskedHosts, &req->askedHosts);
    ok = ok && copyTexts(save->askedClusters, save->numAskedClusters, &req->askedClusters);
    ok = ok && copyXf(save, req);
    ok = ok && copyExt(save->submitExt, &req->submitExt);
    if (ok && save->armCorrelator != NULL) {
        req->armCorrelator = malloc(SUBMIT_CORRELATOR_SIZE);
        if (req->armCorrelator == NULL)
            ok = false;
        else
            memcpy(req->armCorrelator, save->armCorrelator, SUBMIT_CORRELATOR_SIZE);
    }
    if (!ok) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "saveAndChangeJobSubReq", "malloc");
        // The arrays that failed half-way hold only what was copied into
        // them, at the record's own counts: the release walks them whole.
        freeMemoryJobSubReq(req);
        *req = *save;
        return -1;
    }
    return 0;
}

void restoreJobSubReq(struct submit *req, struct submit *save)
{
    if (req == NULL || save == NULL)
        return;
    freeMemoryJobSubReq(req);
    *req = *save;
}

// ---- zuk_submit2: defaults, the two passes, credentials and attempts ----

#define SUBMIT_PROJECT_MAX 511
#define SUBMIT_PROJECT_FIELD 59
#define SUBMIT_SUCCESS_EVALUES_MAX 511

static const char submitLabel[] = "zuk_submit()";

// The record's text set to value: a copy of the driver's own (the old one
// freed) under the copy flag, else the pointer alone.
static bool setText(char **field, const char *value, int copyFlag)
{
    if (!(copyFlag & SUBMIT_COPY_FLAG)) {
        *field = (char *)value;
        return true;
    }
    char *copy = strdup(value);
    if (copy == NULL)
        return false;
    free(*field);
    *field = copy;
    return true;
}

// The modify files named for the site programs are named no more, and
// their directory goes: a submission that ends before the post programs
// leaves nothing in the temporary directory.
static void resetModifyFiles(void)
{
    hookDirRemove_();
    if (isSetModifyFile)
        putEnv("ZUK_SUB_MODIFY_FILE", "");
    if (isSetModifyEnvFile)
        putEnv("ZUK_SUB_MODIFY_ENVFILE", "");
}

static void runPostPrograms(struct submit *req, const char *jobIdText, const char *queue)
{
    makeCleanToRunHulmer(jobIdText, queue);
    if (runHulmer(req) < 0)
        zo_syslog(LOG_WARNING, "%s: %s() failed, %s.", submitLabel, "runHulmer", "jobSubmissionRequest");
}

static void removeAllNewLines(struct submit *req)
{
    char *texts[] = {req->resReq,   req->dependCond,  req->preExecCmd,     req->mailUser,       req->timeEvent,
                     req->jobName,  req->queue,       req->inFile,         req->outFile,        req->errFile,
                     req->chkpntDir, req->projectName, req->userGroup,     req->rsvId,          req->jobGroup,
                     req->sla,      req->extsched,    req->warningAction,  req->licenseProject, req->app,
                     req->cwd,      req->postExecCmd, req->requeueEValues, req->networkReq,     req->notifyCmd,
                     req->jobDescription};
    for (char *t : texts)
        subNewLine_(t);
    for (int i = 0; req->askedHosts != NULL && i < req->numAskedHosts; i++)
        subNewLine_(req->askedHosts[i]);
    for (int i = 0; req->askedClusters != NULL && i < req->numAskedClusters; i++)
        subNewLine_(req->askedClusters[i]);
    for (int i = 0; req->excludeUsrGroups != NULL && i < req->numExcludeUsrGroups; i++)
        subNewLine_(req->excludeUsrGroups[i]);
}

// Defaults from the environment. -1 with the batch error set on a refusal.
static int applyEnvDefaults(struct submit *req, int copyFlag, bool *queueFromEnv)
{
    const char *group = nonEmptyEnv_("ZUK_DEFAULT_USERGROUP");
    if (!(req->options & SUB_USER_GROUP) && group != NULL) {
        if (!setText(&req->userGroup, group, copyFlag)) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        req->options |= SUB_USER_GROUP;
    }
    if ((req->options4 & SUB4_EXCLUDE_USER_GROUPS) && group != NULL) {
        for (int i = 0; req->excludeUsrGroups != NULL && i < req->numExcludeUsrGroups; i++) {
            if (req->excludeUsrGroups[i] != NULL && strcmp(req->excludeUsrGroups[i], group) == 0) {
                zukerrno = ZUKE_DEFAULT_UGROUP_EXCLUDED;
                return -1;
            }
        }
    }
    const char *resReq = nonEmptyEnv_("ZUK_DEFAULT_RESREQ");
    if (!(req->options & SUB_RES_REQ) && resReq != NULL) {
        // Always a copy: the sender rewrites the requirement in place.
        char *copy = strdup(resReq);
        if (copy == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        if (copyFlag & SUBMIT_COPY_FLAG)
            free(req->resReq);
        req->resReq = copy;
        req->options |= SUB_RES_REQ;
    }
    const char *queue = nonEmptyEnv_("ZUK_DEFAULTQUEUE");
    if (!(req->options & (SUB_RESTART | SUB_QUEUE)) && queue != NULL) {
        if (!setText(&req->queue, queue, copyFlag)) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        req->options |= SUB_QUEUE;
        *queueFromEnv = true;
    }
    if (getenv("MIRT_CHK_RESREQ") != NULL)
        req->options3 |= SUB3_CHECK_RES_REQ;
    return 0;
}

void exportSubmitGroup_(const char *label)
{
    struct group *gr = getgrgid(getgid());
    if (gr == NULL) {
        zo_syslog(LOG_DEBUG, "%s: group id %d, does not have an name in the unix group file", label, (int)getgid());
        return;
    }
    const char *name = getenv("ZUK_UNIXGROUP");
    if (name == NULL)
        name = gr->gr_name;
    if (putEnv("ZUK_UNIXGROUP_INT", name) != 0)
        zo_syslog(LOG_DEBUG, "%s: group <%s>, cannot be set in the environment.", label, name);
}

// The checks after the second pass; -1 with the batch error set.
static int checkAfterPasses(struct submit *req)
{
    const char *stderrMode = zukParam_(ZP_ZOR_INTERACTIVE_STDERR);
    if (stderrMode != NULL && (strcasecmp(stderrMode, "y") == 0 || strcasecmp(stderrMode, "n") == 0)) {
        const char *v = strcasecmp(stderrMode, "y") == 0 ? "y" : "n";
        if (putEnv("ZOR_INTERACTIVE_STDERR", v) != 0)
            zo_syslog(LOG_ERR, "%s: %s() failed, %s.", submitLabel, "putenv", "ZOR_INTERACTIVE_STDERR");
    }
    const char *success = getenv("ZUK_SUCCESS_EXIT_VALUES");
    if (success != NULL) {
        if (strlen(success) > SUBMIT_SUCCESS_EVALUES_MAX) {
            fprintf(stderr, "%s: ZUK_SUCCESS_EXIT_VALUES is too long", success);
            return -1;
        }
        if (checkSuccessEValues(success) < 0)
            return -1;
    }
    const char *gpu = zukParam_(ZP_ZUK_GPU_NEW_SYNTAX);
    bool newSyntax = gpu != NULL && (strcasecmp(gpu, "y") == 0 || strcasecmp(gpu, "extend") == 0);
    if (!newSyntax && (req->options4 & SUB4_GPU_REQ)) {
        zukerrno = ZUKE_GPU_NEW_SYNTAX_OFF;
        return -1;
    }
    if (newSyntax && (req->options & SUB_RES_REQ) && req->resReq != NULL &&
        (strstr(req->resReq, "ngpus_shared") != NULL || strstr(req->resReq, "ngpus_excl_t") != NULL ||
         strstr(req->resReq, "ngpus_excl_p") != NULL)) {
        zukerrno = ZUKE_GPU_OLD_SYNTAX;
        return -1;
    }
    return 0;
}

static bool isThreshold(int err)
{
    return err == ZUKE_PEND_JOB_THRESHOLD || err == ZUKE_ACTIVE_JOB_THRESHOLD || err == ZUKE_PEND_SLOT_THRESHOLD;
}

// The attempts of one submission: busy masters and threshold refusals
// are tried again.
static int64_t attemptLoop(struct submit *req, struct submitReq *subReq, struct submitJobReply *reply,
                           struct zorAuth *auth, int copyFlag)
{
    int tries = ZUK_UNLIMITED_TRIES;
    const char *ntries = getenv("ZUK_NTRIES");
    if (ntries != NULL)
        tries = atoi(ntries);
    bool unlimited = ntries == NULL;
    int refreshes = SUBMIT_MASTER_REFRESHES;
    bool restart = (subReq->options & SUB_RESTART) != 0;
    for (;;) {
        if (!unlimited)
            tries--;
        int64_t jobId = restart ? subRestart(req, subReq, reply, auth, SUB_RESTART_SEND, copyFlag)
                                : subJob(req, subReq, reply, auth);
        if (jobId >= 0 || (!unlimited && tries <= 0) || refreshes <= 0)
            return jobId;
        int err = zukerrno;
        if (err == ZUKE_NOT_IN_CLUSTER || err == ZUKE_MBATCHD) {
            if (subCachedMasterName == NULL)
                return jobId;
            free(subCachedMasterName);
            subCachedMasterName = NULL;
            clearCachedMasterName();
            delCachedFile();
            refreshes--;
            continue;
        }
        if (!isThreshold(err))
            return jobId;
        int wait = reply->badIndex < SUBMIT_MIN_THRESHOLD_WAIT ? SUBMIT_MIN_THRESHOLD_WAIT : reply->badIndex;
        if (getenv("MIRT_QUIET_INFO") == NULL) {
            sub_perror(reply->badName);
            fprintf(stderr, ". Retrying in %d seconds...\n", wait);
        }
        millisleep_((long)wait * MS_PER_SECOND);
    }
}

int64_t zuk_submit2(struct submit *req, struct submitJobReply *reply, int copyFlag)
{
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", submitLabel);
    removeAllNewLines(req);

    struct submitReq subReq;
    struct zorAuth auth;
    struct authAuxInfo server;
    memset(&subReq, 0, sizeof subReq);
    memset(&auth, 0, sizeof auth);
    memset(&server, 0, sizeof server);
    isSetModifyFile = isSetModifyEnvFile = 0;
    zukerrno = ZUKE_BAD_ARG;

    bool queueFromEnv = false;
    if (applyEnvDefaults(req, copyFlag, &queueFromEnv) < 0)
        return -1;

    int64_t jobId = -1;
    bool envsSet = false;
    char idText[32];
    int afsTokens[2] = {0, 0};
    if (getCommonParams(req, &subReq, reply) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getCommonParams() failed, zukerrno=%d zoerrno=%d", submitLabel, zukerrno, zoerrno);
        goto out;
    }
    exportSubmitGroup_(submitLabel);
    makeCleanToRunMervot();
    if (subReq.options & SUB_RESTART) {
        struct submitReq prep = subReq;
        subRestart(req, &prep, reply, &auth, SUB_RESTART_PREPARE, copyFlag);
        zukerrno = ZUKE_NO_ERROR;
    }
    if (getUserInfo(&subReq, req) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getUserInfo() failed, zukerrno=%d zoerrno=%d", submitLabel, zukerrno, zoerrno);
        resetModifyFiles();
        goto out;
    }
    if (!(req->options & SUB_QUEUE) && queueFromEnv)
        req->options |= SUB_QUEUE;
    mervotModifyJobOption(req, copyFlag & SUBMIT_COPY_FLAG ? MERVOT_MODE_FREE : MERVOT_MODE_SUBMIT);
    envsSet = true;
    if (req->subEnvVars != NULL) {
        if (saveMervotEnvContent() < 0) {
            zo_syslog(LOG_DEBUG, "%s: saveMervotEnvContent() failed", submitLabel);
            goto out;
        }
        logEnvSpec(submitLabel, req->subEnvVars);
    }
    mervotModifyEnv(NULL, req);

    if ((req->options & SUB_PROJECT_NAME) && req->projectName != NULL) {
        size_t len = strlen(req->projectName);
        if (len > SUBMIT_PROJECT_MAX) {
            fprintf(stderr, "%s: The length of the project name cannot exceed 511 characters.\n", req->projectName);
            goto out;
        }
        if (len > SUBMIT_PROJECT_FIELD) {
            add_pair2submit_ext(&req->submitExt, SUBMIT_EXT_LONG_PROJECT, req->projectName);
            req->projectName[SUBMIT_PROJECT_FIELD] = '\0';
        }
    }
    // The second pass makes these again.
    free(subReq.dataGrp);
    subReq.dataGrp = NULL;
    freeNetworkReq(&subReq.network);
    if (getCommonParams(req, &subReq, reply) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getCommonParams() failed, zukerrno=%d zoerrno=%d", submitLabel, zukerrno, zoerrno);
        resetModifyFiles();
        goto out;
    }
    if (checkAfterPasses(req) < 0) {
        resetModifyFiles();
        goto out;
    }
    if (authTicketTokens_(&auth, afsTokens, NULL, &server) < 0) {
        int zukErr = zukerrno, zoErr = zoerrno;
        zo_syslog(LOG_DEBUG, "%s: authTicketTokens_() failed, zukerrno=%d zoerrno=%d", submitLabel, zukErr, zoErr);
        runPostPrograms(req, "-1", "");
        clearMervotEnvs(NULL);
        envsSet = false;
        zukerrno = zukErr;
        zoerrno = zoErr;
        goto out;
    }
    if (zukParamIs_(ZP_ZUK_KRB_TGT_FWD, "y") || zukParamIs_(ZP_ZOR_FORWARD_USER_TGT, "y"))
        getUserTGT(&subReq.userTgt);
    setARM4Correlator(req);

    jobId = attemptLoop(req, &subReq, reply, &auth, copyFlag);
    snprintf(idText, sizeof idText, "%lld", (long long)(jobId < 0 ? -1 : jobId));
    runPostPrograms(req, idText, jobId < 0 || reply->queue == NULL ? "" : reply->queue);
    releaseCredential_(&auth);

out:
    if (envsSet)
        clearMervotEnvs(NULL);
    free(subReq.dataGrp);
    freeNetworkReq(&subReq.network);
    free(subReq.cwd);
    free(subReq.subcwd);
    free(subReq.userTgt.data);
    if (queueFromEnv) {
        if (copyFlag & SUBMIT_COPY_FLAG)
            free(req->queue);
        req->queue = NULL;
        req->options &= ~SUB_QUEUE;
    }
    resetModifyFiles();
    return jobId;
}

// ---- subJob: one attempt ----

// A spooled copy of a job file that a failed submission leaves behind.
void removeSpooledFile_(const char *path)
{
    if (path == NULL || path[0] == '\0')
        return;
    char *host = getSpoolHostBySpoolFile((char *)path);
    if (host == NULL || chUserRemoveSpoolFile(host, (char *)path) < 0)
        fprintf(stderr,
                "Submission failed, and the spooled file <%s> can not be removed on host <%s>, please manually "
                "remove it",
                path, host != NULL ? host : "");
}

// The job id to the program that started an interactive submission, and
// its acknowledgement; false on a short write or read.
static bool handJobId(int64_t jobId)
{
    const char *text = getenv("JOBID_FD");
    if (text == NULL)
        return true;
    int fd = atoi(text);
    uint32_t words[2] = {(uint32_t)((uint64_t)jobId & 0xffffffffu), (uint32_t)((uint64_t)jobId >> 32)};
    unsigned char ack[4];
    bool ok = write(fd, words, sizeof words) == (ssize_t)sizeof words && read(fd, ack, sizeof ack) == (ssize_t)sizeof ack;
    close(fd);
    return ok;
}

// An interactive job reads the terminal when its standard input was a
// file already read from.
static void reopenTerminal(const struct submit *req)
{
    static const char fname[] = "subJob()";
    int tty = isatty(STDIN_FILENO);
    errno = 0;
    off_t pos = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (pos < 0)
        zo_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>, err <%d - %s>", fname, tty, (int)pos, errno, strerror(errno));
    else
        zo_syslog(LOG_DEBUG, "%s: tty <%d>, pos <%d>", fname, tty, (int)pos);
    if (tty || !(pos > 0 || (pos < 0 && (req->options4 & SUB4_REOPEN_TTY))))
        return;
    int fd = open("/dev/tty", O_RDONLY);
    if (fd < 0)
        return;
    if (fd != STDIN_FILENO) {
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
}

int64_t subJob(struct submit *req, struct submitReq *subReq, struct submitJobReply *reply, struct zorAuth *auth)
{
    static const char fname[] = "subJob()";
    char homeBuf[SUBREQ_HOME_LEN] = "";
    char commandBuf[SUBREQ_CMD_LEN] = "";
    char spoolRec[SUB_SPOOL_REC_LEN];
    memset(spoolRec, 0, sizeof spoolRec);
    struct lenData jobFile = {0, NULL};
    int64_t jobId = -1;
    int sock = -1;
    bool interactive = (req->options & SUB_INTERACTIVE) != 0;

    free(reply->badName);
    reply->badName = NULL;
    subReq->subHomeDir = homeBuf;
    subReq->command = commandBuf;
    subReq->resReq = NULL;
    if ((req->options & SUB_RES_REQ) && req->resReq != NULL) {
        subReq->resReq = (char *)calloc(strlen(req->resReq) + 1, 1);
        if (subReq->resReq == NULL) {
            zukerrno = ZUKE_NO_MEM;
            goto out;
        }
    }
    if (getOtherParams(req, subReq, reply, auth, spoolRec) < 0) {
        if (logclass & (LC_TRACE | LC_EXEC))
            zo_syslog(LOG_DEBUG, "%s: getOtherParams() failed, zukerrno=%d zoerrno=%d errno=%d", fname, zukerrno,
                      zoerrno, errno);
        goto out;
    }
    if (req->subEnvVars != NULL && processEnvVarRequest(req->subEnvVars) < 0)
        goto out;
    {
        int rc = createJobInfoFile(req, &jobFile);
        if (rc < 0)
            zo_syslog(LOG_DEBUG, "%s: createJobInfoFile() failed, zukerrno=%d", fname, zukerrno);
        freeReadyTable_(&processEnvVarTable);
        subReq->submitExt = req->submitExt;
        if (rc < 0)
            goto out;
    }
    if (interactive) {
        if (!isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO))
            subReq->options &= ~SUB_PTY;
        if (req->options3 & SUB3_INTERACTIVE_SSH)
            putEnv("ZUK_INTERACTIVE_SSH", "Y");
        if (req->options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE))
            putEnv("ZUK_XFJOB", "Y");
        if (req->options3 & SUB3_XFJOB_EXCLUSIVE)
            putEnv("ZUK_XFJOB_EXCLUSIVE", "Y");
    }
    if (interactive || (req->options2 & SUB2_BLOCK)) {
        sock = createDulmSock(subReq);
        if (sock < 0) {
            zo_syslog(LOG_DEBUG, "%s: createDulmSock() failed, zukerrno=%d zoerrno=%d", fname, zukerrno, zoerrno);
            goto out;
        }
    }

    subReq->jobFileData = jobFile;
    jobId = send_batch(subReq, 0, reply, auth);
    subReq->jobFileData.len = 0;
    subReq->jobFileData.data = NULL;
    if (jobId > 0) {
        if (interactive) {
            sigset_t block;
            sigemptyset(&block);
            sigaddset(&block, SIGINT);
            sigprocmask(SIG_BLOCK, &block, NULL);
        }
        if (getenv("MIRT_QUIET") == NULL)
            postSubMsg(req, jobId, reply);
        if (interactive) {
            if (!handJobId(jobId))
                goto out;
            reopenTerminal(req);
        }
        if (interactive || (req->options2 & SUB2_BLOCK)) {
            free(jobFile.data);
            runHulmerAndStartDulm(req, reply, subReq, sock, jobId);
        }
    }

out:
    if (jobId < 0) {
        removeSpooledFile_(spoolRec);
        removeSpooledFile_(spoolRec + SUB_SPOOL_PATH_LEN);
    }
    if (sock >= 0)
        close(sock);
    free(jobFile.data);
    freeReadyTable_(&processEnvVarTable);
    if (req->options3 & SUB3_JOB_REQUEUE) {
        free(subReq->requeueEValues);
        subReq->requeueEValues = NULL;
        free(subReq->requeue.exitValues);
        subReq->requeue.exitValues = NULL;
        subReq->requeue.numExitValues = 0;
    }
    free(subReq->resReq);
    subReq->resReq = NULL;
    free(subReq->allocHostfilePath);
    subReq->allocHostfilePath = NULL;
    freeAllocHostInfo(&subReq->allocHosts);
    subReq->subHomeDir = NULL;
    subReq->command = NULL;
    return jobId;
}

// ---- zuk_submit ----

// The submitter's supplementary groups as the decimal list of key 1044;
// false when memory runs out.
static bool addUserGroups(struct submit *req)
{
    int count = getgroups(0, NULL);
    if (count < 0)
        count = 0;
    gid_t *groups = (gid_t *)malloc(((size_t)count + 1) * sizeof *groups);
    char *text = groups != NULL ? (char *)malloc((size_t)count * 12 + 1) : NULL;
    if (groups == NULL || text == NULL) {
        free(groups);
        fprintf(stderr, "Unable to allocate memory for commands");
        return false;
    }
    count = getgroups(count, groups);
    size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count; i++)
        used += (size_t)sprintf(text + used, i == 0 ? "%u" : " %u", (unsigned)groups[i]);
    if (count > 0)
        add_pair2submit_ext(&req->submitExt, SUBMIT_EXT_GROUP_IDS, text);
    req->options4 |= SUB4_USER_GROUPS_SENT;
    free(text);
    free(groups);
    return true;
}

// The select section may not hold a comma when the site says so. 0, or
// the splitter's result (-1, -5) or -1 with batch error 95.
static int checkSelectComma(const struct submit *req)
{
    if (req->resReq == NULL || !zukParamIs_(ZP_ZUK_MIRT_REJECT_COMMA, "y"))
        return 0;
    char *sections[RESREQ_NSECTIONS];
    int counts[RESREQ_NSECTIONS] = {0};
    int rc = getSections(req->resReq, sections, counts);
    if (rc < 0) {
        zukerrno = ZUKE_BAD_RESREQ;
        return rc;
    }
    if (strchr(sections[0], ',') != NULL) {
        zukerrno = ZUKE_BAD_RESREQ;
        return -1;
    }
    return 0;
}

int64_t zuk_submit(struct submit *req, struct submitJobReply *reply)
{
    if (req == NULL || reply == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    // A caller that prints the queue of a submission refused before it was
    // sent finds an empty text.
    static char noQueue[1] = "";
    reply->queue = noQueue;
    reply->jobId = 0;
    reply->badName = NULL;
    reply->badIndex = 0;

    if (!getAllowOverride() && genParams_[GP_ZOR_SERVERDIR].paramValue != NULL &&
        genParams_[GP_ZOR_EXT_SERVERDIR].paramValue != NULL)
        add_pair2submit_ext(&req->submitExt, SUBMIT_EXT_NO_ENV_OVERRIDE, "Y");

    struct submit save;
    int copyFlag = saveAndChangeJobSubReq(req, &save) == 0 ? SUBMIT_COPY_FLAG : 0;
    bool fresh = !(req->options & (SUB_RESTART | SUB_MODIFY));
    int64_t jobId = -1;
    if (fresh && saveProcessEnvVars(&subEnvVarTable) < 0)
        goto restore;
    {
        int rc = checkSelectComma(req);
        if (rc < 0) {
            jobId = rc;
            goto done;
        }
    }
    if (fresh && zukParamIs_(ZP_ZOR_UGROUP_TRANSFER, "y") && !addUserGroups(req))
        goto done;
    {
        struct sigaction old;
        sigaction(SIGCHLD, NULL, &old);
        if (old.sa_handler == SIG_IGN) {
            struct sigaction dfl = old;
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGCHLD, &dfl, NULL);
            jobId = zuk_submit_withretry(req, reply, copyFlag);
            sigaction(SIGCHLD, &old, NULL);
        } else {
            jobId = zuk_submit_withretry(req, reply, copyFlag);
        }
    }

done:
    freeReadyTable_(&subEnvVarTable);
restore:
    if (copyFlag)
        restoreJobSubReq(req, &save);
    return jobId;
}
