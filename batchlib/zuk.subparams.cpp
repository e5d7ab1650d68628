// Request parameters of a submission: the caller's submit record becomes the
// wire request in two passes, the first needing nothing of the user, the
// second filling what depends on the user, the host and the files. Every
// refusal returns -1 with the batch error set and leaves the request partly
// filled for the caller to release; strings point at the record's own.
#include "zuk.subparams.h"

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <syslog.h>

#include <string>

#include "lib.cmdline.h"
#include "lib.cwd.h"
#include "lib.id.h"
#include "zuk.conn.h"
#include "zuk.master.h"
#include "zuk.subuser.h"
#include "zuk.usage.h"
#include "zuk.util.h"

namespace {

enum {
    SUBE_NO_QUEUE = 18,
    SUBE_START_AFTER_TERM = 37,
    SUBE_EMPTY_JOB = 40,
    SUBE_BAD_SIGNAL = 41,
    SUBE_BAD_JOB_GROUP = 129,
    SUBE_BAD_EXTSCHED = 225,
    SUBE_SPOOL_DISABLED = 265,
    SUBE_CWD_TOO_LONG = 291,
    SUBE_NOTIFY_TOO_LONG = 356,
    SUBE_DESCRIPTION_TOO_LONG = 410,
    SUBE_NETWORK_CHKPNT = 600,
    SUBE_HOSTFILE_WITH_HOSTS = 657,
    SUBE_HOSTFILE_WITH_HOSTS_HPC = 685,
    SUBE_ORPHAN_NO_DEPEND = 725,
    SUBE_EXCLUDE_AND_GROUP = 830
};

// Limits of the request's strings on the wire.
const size_t CMD_TEXT_MAX = SUBREQ_CMD_LEN - 1;
const size_t FILE_NAME_MAX = 4095;
const size_t HOST_NAME_MAX_ = 255;
const size_t USER_GROUP_MAX = 512;
const size_t MAIL_MAX = 511;
const size_t CHKPNT_DIR_MAX = 4001;
const size_t LOGIN_SHELL_MAX = 59;
const size_t REQUEUE_TEXT_MAX = 511;
const int LIMITS_IN_KB = (int)0x80000000;
const int ALL_PROCESSORS = 2147483646;
const int NO_PROCESSOR_LIMIT = 2147483647;

const char SCRIPT_MARK[] = "SCRIPT_\n";
const char CLEARTOOL_PREFIX[] = "cleartool setview -exec \"cd $ZO_SUBCWD;";
const char WORD_ENDS[] = "; &><|\t\n";

char emptyText[1] = "";

// Slots of the limit table and how each is copied into the request.
struct limitRule {
    bool zeroOk;   // 0 is a value (else only values above 0 are)
    bool has64;    // the 64-bit slot is copied too
    bool scaled;   // a size in kilobytes, sent in bytes unless told otherwise
};
const limitRule limitRules[ZUK_RLIM_NLIMITS] = {
    {true, false, false},  // CPU time
    {false, true, true},   // file size
    {false, true, true},   // data
    {false, true, true},   // stack
    {true, true, true},    // core
    {false, true, true},   // resident memory
    {false, false, false}, // open files
    {false, false, false}, // open files, second form
    {false, true, true},   // swap
    {true, false, false},  // run time
    {false, false, false}, // processes
    {false, false, false}, // threads
};
const int RUN_TIME_SLOT = 9;

int refuseTooLong(int err)
{
    errno = ENAMETOOLONG;
    return failWith_(err);
}

// A string of the record, or the empty text when its bit is clear.
char *optional(int options, int bit, char *value)
{
    return (options & bit) != 0 && value != NULL ? value : emptyText;
}

// A string whose bit is set: missing gives missingErr, `max` characters or
// more tooLongErr (with the name-too-long system error when nameErr).
int required(char **to, char *value, size_t max, int missingErr, int tooLongErr, bool nameErr)
{
    if (value == NULL)
        return failWith_(missingErr);
    if (strlen(value) >= max)
        return nameErr ? refuseTooLong(tooLongErr) : failWith_(tooLongErr);
    *to = value;
    return 0;
}

// Keeps the caller's batch error: refusals without a number of their own.
int refuseKeep()
{
    return -1;
}

void removeNewlines(char *text)
{
    char *to = text;
    for (const char *p = text; *p != '\0'; p++)
        if (*p != '\n')
            *to++ = *p;
    *to = '\0';
}

// Every newline of a command text becomes ';', or a blank when the last
// character before it other than blank and tab was ';' or '&' (or none);
// a ';' left as that last character ends the text. Works in place.
void joinCommandLines(char *text)
{
    char last = '\0';
    for (char *p = text; *p != '\0'; p++) {
        if (*p == '\n')
            *p = last == '\0' || last == ';' || last == '&' ? ' ' : ';';
        if (*p != ' ' && *p != '\t')
            last = *p;
    }
    char *end = text + strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t'))
        end--;
    if (end > text && end[-1] == ';')
        end[-1] = '\0';
}

// The command text after the site script marker, bounded by its second
// occurrence; the whole text when there is no marker.
void scriptPart(const char *text, const char **start, size_t *len)
{
    *start = text;
    *len = strlen(text);
    const char *mark = strstr(text, SCRIPT_MARK);
    if (mark == NULL)
        return;
    *start = mark + sizeof(SCRIPT_MARK) - 1;
    *len = strlen(*start);
    const char *again = strstr(*start, SCRIPT_MARK);
    if (again == NULL)
        return;
    const char *lineEnd = again;
    while (lineEnd > *start && lineEnd[-1] != '\n')
        lineEnd--;
    *len = lineEnd > *start ? (size_t)(lineEnd - 1 - *start) : 0;
}

// The first word ends at the end or at one of WORD_ENDS; an empty one is
// an empty job unless the text starts with a blank.
bool emptyFirstWord(const char *text)
{
    return strcspn(text, WORD_ENDS) == 0 && text[0] != ' ';
}

bool isAsciiLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int checkAskedHosts(struct submit *sub, struct submitReq *req, struct submitJobReply *reply)
{
    req->numAskedHosts = 0;
    req->askedHosts = NULL;
    if ((sub->options & SUB_HOST) == 0)
        return 0;
    if (sub->numAskedHosts < 0)
        return refuseKeep();
    for (int i = 0; i < sub->numAskedHosts; i++) {
        const char *h = sub->askedHosts != NULL ? sub->askedHosts[i] : NULL;
        if (h == NULL || (strlen(h) >= HOST_NAME_MAX_ && (strchr(h, '[') == NULL || strchr(h, ']') == NULL))) {
            reply->badIndex = i;
            return failWith_(ZUKE_BAD_HOST);
        }
    }
    req->numAskedHosts = sub->numAskedHosts;
    req->askedHosts = sub->askedHosts;
    return 0;
}

int copyLimits(struct submit *sub, struct submitReq *req)
{
    if (sub->options3 & SUB3_USER_SHELL_LIMITS) {
        if (getUserShellLimits(sub->rLimits, sub->rLimits64) < 0)
            return failWith_(ZUKE_SYS_CALL);
    } else if (sub->delOptions3 & SUB3_USER_SHELL_LIMITS) {
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            if (i != RUN_TIME_SLOT && sub->rLimits[i] == -1 && sub->rLimits64[i] == -1)
                sub->rLimits[i] = -2;
    }
    bool asIs = unifiedUnit != 0 && unifiedUnit != -1;
    if (!asIs && (!limitIsOk_(sub->rLimits) || !limitIsOk64_(sub->rLimits64))) {
        asIs = true;
        req->options |= LIMITS_IN_KB;
    }
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        const limitRule &r = limitRules[i];
        int factor = r.scaled && !asIs ? 1024 : 1;
        req->rLimits[i] = -1;
        req->rLimits64[i] = -1;
        int v = sub->rLimits[i];
        if (v > 0 || (v == 0 && r.zeroOk))
            req->rLimits[i] = v * factor;
        int64_t v64 = sub->rLimits64[i];
        if (r.has64 && (v64 > 0 || (v64 == 0 && r.zeroOk)))
            req->rLimits64[i] = v64 * factor;
    }
    return 0;
}

int copyGroups(struct submit *sub, struct submitReq *req)
{
    req->userGroup = emptyText;
    if (sub->options & SUB_USER_GROUP) {
        if (sub->userGroup == NULL)
            return failWith_(ZUKE_BAD_ARG);
        if (strlen(sub->userGroup) >= USER_GROUP_MAX)
            return refuseTooLong(ZUKE_BAD_ARG);
        if (sub->options4 & SUB4_EXCLUDE_USER_GROUPS)
            return failWith_(SUBE_EXCLUDE_AND_GROUP);
        req->userGroup = sub->userGroup;
    }
    req->numExcludeUsrGroups = 0;
    req->excludeUsrGroups = NULL;
    if (sub->options4 & SUB4_EXCLUDE_USER_GROUPS) {
        req->numExcludeUsrGroups = sub->numExcludeUsrGroups;
        req->excludeUsrGroups = sub->excludeUsrGroups;
    }
    req->jobGroup = emptyText;
    if (sub->options2 & SUB2_JOB_GROUP) {
        if (sub->jobGroup == NULL || strlen(sub->jobGroup) >= USER_GROUP_MAX || !checkJgrpOption(sub->jobGroup))
            return failWith_(SUBE_BAD_JOB_GROUP);
        req->jobGroup = sub->jobGroup;
    }
    return 0;
}

int copyNetwork(struct submit *sub, struct submitReq *req)
{
    req->network = {0, -1, 0, NULL};
    if ((sub->options4 & SUB4_NETWORK) == 0)
        return 0;
    int rc = getNetworkReqFromString(sub->networkReq, &req->network);
    if (rc != 0)
        return failWith_(rc);
    if (sub->options & SUB_CHKPNT_DIR)
        return failWith_(SUBE_NETWORK_CHKPNT);
    return 0;
}

}  // namespace

int dependCondSyntax(const char *)
{
    return 0;
}

int isAbsolutePath(const char *path)
{
    if (path == NULL)
        return 0;
    return path[0] == '/' || path[0] == '\\' || (isAsciiLetter((unsigned char)path[0]) && path[1] == ':');
}

int stripHomeDirPath(char *path, const char *home)
{
    if (path == NULL || home == NULL)
        return -1;
    size_t n = strlen(home);
    if (n == 0 || strncmp(path, home, n) != 0)
        return 0;
    if (path[n] == '\0')
        path[0] = '\0';
    else if (path[n] == '/')
        memmove(path, path + n + 1, strlen(path + n + 1) + 1);
    return 0;
}

int parseJobRequeue(struct submitReq *req, const char *values)
{
    if (req == NULL || values == NULL)
        return failWith_(ZUKE_BAD_ARG);
    // The setter refuses longer texts; a caller passing one by is refused
    // here rather than having it cut.
    if (strlen(values) > REQUEUE_TEXT_MAX)
        return failWith_(ZUKE_BAD_ARG);
    char buf[REQUEUE_TEXT_MAX + 1];
    strcpy(buf, values);
    req->requeueEValues = NULL;
    req->requeue.numExitValues = 0;
    req->requeue.exitValues = NULL;
    char *checked = NULL;
    if (requeueEValuesCheck(&checked, buf, NULL, NULL, 0, REQUEUE_SETTING_SUBMIT) < 0) {
        free(checked);
        return -1;
    }
    requeueEStruct *list = NULL;
    int count = requeueEStructParse(&list, checked, NULL, REQUEUE_SETTING_SUBMIT);
    if (count < 0) {
        free(checked);
        return -1;
    }
    req->requeueEValues = checked;
    req->requeue.numExitValues = count;
    req->requeue.exitValues = list;
    return 0;
}

int getCommonParams(struct submit *sub, struct submitReq *req, struct submitJobReply *reply)
{
    static const char fn[] = "getCommonParams";
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
    if (sub == NULL || req == NULL || reply == NULL)
        return refuseKeep();
    req->options = sub->options;
    req->options2 = sub->options2;
    req->options3 = sub->options3;
    req->options4 = sub->options4;

    req->dependCond = emptyText;
    if ((sub->options & SUB_DEPEND_COND) && sub->dependCond != NULL && dependCondSyntax(sub->dependCond) == 0)
        req->dependCond = sub->dependCond;
    req->timeEvent = optional(sub->options, SUB_TIME_EVENT, sub->timeEvent);

    req->preExecCmd = emptyText;
    if ((sub->options & SUB_PRE_EXEC) &&
        required(&req->preExecCmd, sub->preExecCmd, FILE_NAME_MAX, zukerrno, zukerrno, false) < 0)
        return -1;

    req->queue = emptyText;
    if (sub->options & SUB_QUEUE) {
        if (sub->queue == NULL)
            return failWith_(SUBE_NO_QUEUE);
        req->queue = sub->queue;
    }
    if (checkAskedHosts(sub, req, reply) < 0)
        return -1;
    req->numAskedClusters = 0;
    req->askedClusters = NULL;
    if (sub->options4 & SUB4_CLUSTERS) {
        req->numAskedClusters = sub->numAskedClusters;
        req->askedClusters = sub->askedClusters;
    }
    req->hostSpec = emptyText;
    if ((sub->options & SUB_HOST_SPEC) &&
        required(&req->hostSpec, sub->hostSpec, HOST_NAME_MAX_, zukerrno, zukerrno, false) < 0)
        return -1;
    req->beginTime = sub->beginTime;
    req->termTime = sub->termTime;
    if (copyLimits(sub, req) < 0)
        return -1;
    if (req->beginTime > 0 && req->termTime > 0 && req->beginTime > req->termTime)
        return failWith_(SUBE_START_AFTER_TERM);
    if (copyGroups(sub, req) < 0)
        return -1;
    req->sla = optional(sub->options2, SUB2_SLA, sub->sla);
    req->app = optional(sub->options3, SUB3_APP, sub->app);
    req->licenseProject = optional(sub->options2, SUB2_LICENSE_PROJECT, sub->licenseProject);
    req->subTime = my_time(NULL);

    req->exceptList = optional(sub->options, SUB_EXCEPTION, sub->exceptList);
    req->userPriority = (sub->options2 & SUB2_JOB_PRIORITY) ? sub->userPriority : -1;
    req->warningAction = optional(sub->options2, SUB2_WARNING_ACTION, sub->warningAction);
    req->warningTimePeriod = (sub->options2 & SUB2_WARNING_TIME_PERIOD) ? sub->warningTimePeriod : -1;
    req->rsvId = optional(sub->options2, SUB2_USE_RSV, sub->rsvId);

    req->extsched = emptyText;
    if (sub->options2 & SUB2_EXTSCHED) {
        if (sub->extsched == NULL)
            return refuseKeep();
        if (!extSyntaxChk(sub->extsched)) {
            fprintf(stderr, "%s\n", extStrError());
            return failWith_(SUBE_BAD_EXTSCHED);
        }
        req->extsched = sub->extsched;
    }
    req->jobFileData = {0, NULL};
    req->absPriority = emptyText;

    req->postExecCmd = emptyText;
    if ((sub->options3 & SUB3_POST_EXEC) &&
        required(&req->postExecCmd, sub->postExecCmd, FILE_NAME_MAX, zukerrno, zukerrno, false) < 0)
        return -1;
    req->runtimeEstimation =
        (sub->options3 & SUB3_RUNTIME_ESTIMATION) && sub->runtimeEstimation >= 0 ? sub->runtimeEstimation : -1;
    req->notifyCmd = emptyText;
    if ((sub->options3 & SUB3_RESIZE_NOTIFY_CMD) &&
        required(&req->notifyCmd, sub->notifyCmd, SUBREQ_CMD_LEN, zukerrno, SUBE_NOTIFY_TOO_LONG, false) < 0)
        return -1;
    req->jobDescription = emptyText;
    if (sub->options3 & SUB3_JOB_DESCRIPTION) {
        if (required(&req->jobDescription, sub->jobDescription, FILE_NAME_MAX, zukerrno, SUBE_DESCRIPTION_TOO_LONG,
                     false) < 0)
            return -1;
        removeNewlines(sub->jobDescription);
    }
    req->submitExt = sub->submitExt;
    req->flow_id = sub->flow_id != NULL ? sub->flow_id : emptyText;
    req->outdir = sub->outdir != NULL ? sub->outdir : emptyText;
    req->gdTmpls = sub->gdTmpls != NULL ? sub->gdTmpls : emptyText;
    req->gdVmActions = sub->gdVmActions != NULL ? sub->gdVmActions : emptyText;
    req->userTgt = {0, NULL};
    if (copyNetwork(sub, req) < 0)
        return -1;

    char *dataGrp = strdup("");
    if (dataGrp == NULL)
        return failWith_(ZUKE_NO_MEM);
    free(req->dataGrp);
    req->dataGrp = dataGrp;

    if ((sub->options & SUB_MODIFY) == 0 && (sub->options4 & SUB4_ORPHAN_TERM_NO_WAIT) &&
        (sub->options & SUB_DEPEND_COND) == 0)
        return failWith_(SUBE_ORPHAN_NO_DEPEND);
    zo_syslog(LOG_DEBUG, "%s: Okay", fn);
    return 0;
}

namespace {

int fileParams(struct submit *sub, struct submitReq *req, char *spoolRec)
{
    req->jobName = emptyText;
    if ((sub->options & SUB_JOB_NAME) &&
        required(&req->jobName, sub->jobName, FILE_NAME_MAX, ZUKE_BAD_JOB_NAME, ZUKE_BAD_JOB_NAME, false) < 0)
        return -1;

    req->inFile = emptyText;
    req->inFileSpool = emptyText;
    if (sub->options & SUB_IN_FILE) {
        if (required(&req->inFile, sub->inFile, FILE_NAME_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
            return -1;
    } else if (sub->options2 & SUB2_IN_FILE_SPOOL) {
        if (required(&req->inFile, sub->inFile, FILE_NAME_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
            return -1;
        if (isDefSpoolDirDisable())
            return failWith_(SUBE_SPOOL_DISABLED);
        spoolFileInfoStruct *s = chUserCopySpoolFile(sub->inFile, ZUK_SPOOL_INPUT_FILE);
        if (s == NULL)
            return -1;
        if (strnlen(s->spoolFilePath, SUB_SPOOL_PATH_LEN) >= SUB_SPOOL_PATH_LEN)
            return refuseTooLong(ZUKE_SYS_CALL);
        strcpy(spoolRec, s->spoolFilePath);
        req->inFileSpool = spoolRec;
    }

    req->mailUser = emptyText;
    if ((sub->options & SUB_MAIL_USER) &&
        required(&req->mailUser, sub->mailUser, MAIL_MAX + 1, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
        return -1;
    req->projectName = emptyText;
    if ((sub->options & SUB_PROJECT_NAME) &&
        required(&req->projectName, sub->projectName, MAIL_MAX + 1, ZUKE_BAD_ARG, ZUKE_BAD_ARG, true) < 0)
        return -1;
    req->outFile = emptyText;
    if ((sub->options & SUB_OUT_FILE) &&
        required(&req->outFile, sub->outFile, FILE_NAME_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
        return -1;
    req->errFile = emptyText;
    if ((sub->options & SUB_ERR_FILE) &&
        required(&req->errFile, sub->errFile, FILE_NAME_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
        return -1;

    req->chkpntPeriod = 0;
    if (sub->options & SUB_CHKPNT_PERIOD) {
        if ((sub->options & SUB_CHKPNT_DIR) == 0 || sub->chkpntPeriod < 0)
            return refuseKeep();
        req->chkpntPeriod = sub->chkpntPeriod;
    }
    req->chkpntDir = emptyText;
    if (sub->options & SUB_CHKPNT_DIR) {
        if (required(&req->chkpntDir, sub->chkpntDir, CHKPNT_DIR_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
            return -1;
        if (req->options4 & SUB4_NETWORK)
            return failWith_(SUBE_NETWORK_CHKPNT);
    }
    req->initChkpntPeriod = 0;
    if (sub->options3 & SUB3_INIT_CHKPNT_PERIOD) {
        if ((sub->options & SUB_CHKPNT_DIR) == 0 || sub->initChkpntPeriod < 0)
            return refuseKeep();
        req->initChkpntPeriod = sub->initChkpntPeriod;
    }
    req->migThreshold = -1;
    if (sub->options3 & SUB3_MIG) {
        if (sub->migThreshold < 0)
            return refuseKeep();
        req->migThreshold = sub->migThreshold;
    }
    req->notifyCmd = emptyText;
    if ((sub->options3 & SUB3_RESIZE_NOTIFY_CMD) &&
        required(&req->notifyCmd, sub->notifyCmd, FILE_NAME_MAX, ZUKE_BAD_ARG, ZUKE_SYS_CALL, true) < 0)
        return -1;
    return 0;
}

int processorParams(struct submit *sub, struct submitReq *req)
{
    if (sub->numProcessors < 0 || sub->maxNumProcessors < sub->numProcessors)
        return failWith_(ZUKE_BAD_ARG);
    if (sub->numProcessors == 0 && sub->maxNumProcessors == 0) {
        sub->options2 |= SUB2_DEFAULT_PROCS;
        req->options2 |= SUB2_DEFAULT_PROCS;
    }
    if (sub->numProcessors == ALL_PROCESSORS || sub->maxNumProcessors == ALL_PROCESSORS) {
        req->numProcessors = req->maxNumProcessors = ALL_PROCESSORS;
    } else {
        req->numProcessors = sub->numProcessors != 0 ? sub->numProcessors : 1;
        req->maxNumProcessors = sub->maxNumProcessors != 0 ? sub->maxNumProcessors : 1;
    }
    req->loginShell = emptyText;
    if ((sub->options & SUB_LOGIN_SHELL) &&
        required(&req->loginShell, sub->loginShell, LOGIN_SHELL_MAX, ZUKE_BAD_ARG, ZUKE_BAD_ARG, true) < 0)
        return -1;
    req->schedHostType = emptyText;
    req->jobFile = emptyText;
    req->restartPid = 0;
    return 0;
}

// Puts `with` in place of the `len` characters at `at` of the record's
// command, enlarging the string when needed.
int replaceInCommand(struct submit *sub, size_t at, size_t len, const char *with)
{
    size_t total = strlen(sub->command), n = strlen(with);
    char *c = sub->command;
    if (n > len) {
        c = (char *)realloc(sub->command, total - len + n + 1);
        if (c == NULL)
            return failWith_(ZUKE_NO_MEM);
        sub->command = c;
    }
    memmove(c + at + n, c + at + len, total - at - len + 1);
    memcpy(c + at, with, n);
    return 0;
}

int spoolCommand(struct submit *sub, struct submitReq *req, char *spoolRec)
{
    bool modify = (sub->options & SUB_MODIFY) != 0;
    const char *source = modify ? sub->modCommand : sub->command;
    if (source == NULL)
        return failWith_(SUBE_EMPTY_JOB);
    const char *text = source;
    size_t textLen;
    if (!modify)
        scriptPart(source, &text, &textLen);
    int len = 0;
    const char *word = getCmdPathName_(text, &len);
    if (word == NULL || len <= 0)
        return failWith_(SUBE_EMPTY_JOB);
    if ((size_t)len >= SUB_SPOOL_PATH_LEN)
        return refuseTooLong(ZUKE_SYS_CALL);
    char path[SUB_SPOOL_PATH_LEN];
    memcpy(path, word, (size_t)len);
    path[len] = '\0';
    if (modify) {
        snprintf(req->command, SUBREQ_CMD_LEN, "%s", sub->modCommand);
    }
    spoolFileInfoStruct *s = chUserCopySpoolFile(path, ZUK_SPOOL_COMMAND_FILE);
    if (s == NULL)
        return -1;
    if (strnlen(s->spoolFilePath, SUB_SPOOL_PATH_LEN) >= SUB_SPOOL_PATH_LEN)
        return refuseTooLong(ZUKE_SYS_CALL);
    char *half = spoolRec + SUB_SPOOL_PATH_LEN;
    strcpy(half, s->spoolFilePath);
    req->commandSpool = half;
    if (!modify)
        return replaceInCommand(sub, (size_t)(word - sub->command), (size_t)len, half);
    return 0;
}

int commandParams(struct submit *sub, struct submitReq *req, char *spoolRec)
{
    if (sub->command == NULL)
        return failWith_(SUBE_EMPTY_JOB);
    if (req->command == NULL)
        return failWith_(ZUKE_BAD_ARG);
    const char *text;
    size_t len;
    scriptPart(sub->command, &text, &len);
    if (len > CMD_TEXT_MAX)
        len = CMD_TEXT_MAX;
    memcpy(req->command, text, len);
    req->command[len] = '\0';
    joinCommandLines(req->command);
    if (emptyFirstWord(req->command))
        return failWith_(SUBE_EMPTY_JOB);

    if (sub->options2 & SUB2_MODIFY_CMD) {
        if (sub->modCommand == NULL || emptyFirstWord(sub->modCommand))
            return failWith_(SUBE_EMPTY_JOB);
        // The request's buffer holds no more: refused, never cut.
        if (strlen(sub->modCommand) >= SUBREQ_CMD_LEN)
            return failWith_(ZUKE_BAD_ARG);
        joinCommandLines(sub->modCommand);
    }

    req->commandSpool = emptyText;
    if (sub->options2 & SUB2_JOB_CMD_SPOOL) {
        if (isDefSpoolDirDisable())
            return failWith_(SUBE_SPOOL_DISABLED);
        if (spoolCommand(sub, req, spoolRec) < 0)
            return -1;
    } else if ((sub->options & SUB_MODIFY) && (sub->options2 & SUB2_MODIFY_CMD)) {
        snprintf(req->command, SUBREQ_CMD_LEN, "%s", sub->modCommand);
    }
    req->absPriority = emptyText;
    if ((sub->options3 & SUB3_ABSOLUTE_PRIORITY) && sub->apsValue != NULL)
        req->absPriority = sub->apsValue;
    if (sub->delOptions3 & SUB3_ABSOLUTE_PRIORITY)
        req->absPriority = emptyText;
    return 0;
}

// The name the task eligibility lists know the command by.
std::string taskCommandName(const char *command)
{
    const char *p = strstr(command, CLEARTOOL_PREFIX);
    size_t n;
    if (p != NULL) {
        p += sizeof(CLEARTOOL_PREFIX) - 1;
        while (*p == ' ')
            p++;
        n = strcspn(p, " ");
    } else {
        p = command;
        n = strcspn(p, WORD_ENDS);
    }
    return std::string(p, n < SUBREQ_CMD_LEN ? n : SUBREQ_CMD_LEN);
}

int resReqParam(struct submit *sub, struct submitReq *req)
{
    if ((sub->options & SUB_RES_REQ) && sub->resReq != NULL) {
        size_t n = strlen(sub->resReq) + 1;
        char *r = (char *)realloc(req->resReq, n);
        if (r == NULL)
            return failWith_(ZUKE_NO_MEM);
        memcpy(r, sub->resReq, n);
        req->resReq = r;
        return 0;
    }
    free(req->resReq);
    req->resReq = NULL;
    std::string name = taskCommandName(sub->command);
    zo_eligible_wrap(name.c_str(), &req->resReq, subCachedClusterName, 2);
    if (req->resReq == NULL && (req->resReq = strdup("")) == NULL)
        return failWith_(ZUKE_NO_MEM);
    return 0;
}

int cwdParams(struct submit *sub, struct submitReq *req)
{
    const char *dir = sub->cwd;
    if ((sub->options3 & SUB3_CWD) == 0 && (sub->options & (SUB_MODIFY | SUB_MODIFY_ONCE)) == 0) {
        const char *env = getenv("ZUK_JOB_CWD");
        if (env != NULL && env[0] != '\0') {
            dir = env;
            sub->options3 |= SUB3_CWD;
            req->options3 |= SUB3_CWD;
        }
    }
    if ((sub->options3 & SUB3_CWD) == 0 || dir == NULL)
        return 0;
    if (req->cwd == NULL)
        return failWith_(ZUKE_BAD_ARG);
    size_t n = strlen(dir);
    if (isAbsolutePath(dir)) {
        if (n > FILE_NAME_MAX)
            return failWith_(SUBE_CWD_TOO_LONG);
        memmove(req->cwd, dir, n + 1);
        return 0;
    }
    size_t have = strlen(req->cwd);
    if (have + n + 1 >= FILE_NAME_MAX)
        return failWith_(SUBE_CWD_TOO_LONG);
    req->cwd[have] = '/';
    memcpy(req->cwd + have + 1, dir, n + 1);
    return 0;
}

int signalParams(struct submit *sub, struct submitReq *req)
{
    req->sigValue = 0;
    if (sub->options & SUB_WINDOW_SIG) {
        req->sigValue = sig_encode(sub->sigValue);
        if (req->sigValue < 0 || req->sigValue > 31)
            return failWith_(SUBE_BAD_SIGNAL);
    }
    if (req->warningAction != NULL && req->warningAction[0] != '\0' && getSigVal(req->warningAction) < 0)
        return failWith_(ZUKE_BAD_WARN_ACTION);
    if (req->warningTimePeriod != -1 && req->warningTimePeriod <= 0)
        return failWith_(ZUKE_BAD_WARN_PERIOD);
    return 0;
}

std::string hostFilePath(struct submit *sub, struct submitReq *req, const char *home)
{
    const char *name = sub->hostFile;
    if (isAbsolutePath(name))
        return std::string(name, strnlen(name, FILE_NAME_MAX));
    if (sub->options & SUB_MODIFY) {
        char here[SUBREQ_CWD_LEN];
        if (mygetwd_(here) == NULL) {
            zo_syslog(LOG_DEBUG, "%s: mygetwd_() failed, %m", "getOtherParams");
            return std::string();
        }
        return std::string(here) + "/" + name;
    }
    if (req->subcwd != NULL && req->subcwd[0] != '\0') {
        if (isAbsolutePath(req->subcwd))
            return std::string(req->subcwd) + "/" + name;
        return std::string(home) + "/" + req->subcwd + "/" + name;
    }
    if (req->subcwd != NULL)
        return std::string(home) + "/" + name;
    return name;
}

// getAllocHosts, timed for the profiler and the timing log when they ask.
int timedGetAllocHosts(const char *path, struct allocHostInfo **hosts, int *badIndex)
{
    static int site = 0;
    static const char label[] = "getAllocHosts";
    bool profiled = clockticks > 0 && funcProfile_trackTime(2);
    bool logged = clockticks > 0 && timinglevel > 2;
    if (!profiled && !logged)
        return getAllocHosts(path, hosts, badIndex);
    struct callClock_ start, end;
    if (profiled)
        funcProfile_enterFunc(&site);
    callClockRead_(&start);
    int n = getAllocHosts(path, hosts, badIndex);
    if (profiled) {
        callClockRead_(&end);
        double us = 1e6 / (double)clockticks;
        funcProfile_leaveFunc(&site, label, (int)((double)(end.real - start.real) * us),
                              (int)((double)(end.cpu.tms_utime - start.cpu.tms_utime) * us),
                              (int)((double)(end.cpu.tms_stime - start.cpu.tms_stime) * us));
    }
    if (logged)
        logCallTime_(2, label, &start);
    return n;
}

int hostFileParams(struct submit *sub, struct submitReq *req, struct submitJobReply *reply, const char *home)
{
    free(req->allocHostfilePath);
    req->allocHostfilePath = NULL;
    if ((sub->options4 & SUB4_HOST_FILE) == 0 || sub->hostFile == NULL || sub->hostFile[0] == '\0') {
        if ((req->allocHostfilePath = strdup("")) == NULL)
            return failWith_(ZUKE_NO_MEM);
        return 0;
    }
    std::string path = hostFilePath(sub, req, home);
    if (path.empty())
        return failWith_(ZUKE_SYS_CALL);
    if ((req->allocHostfilePath = strdup(path.c_str())) == NULL)
        return failWith_(ZUKE_NO_MEM);
    bool sized = sub->numProcessors != 0 || sub->maxNumProcessors != 0;
    bool whole = (req->numProcessors == ALL_PROCESSORS && req->maxNumProcessors == ALL_PROCESSORS) ||
                 (req->numProcessors == NO_PROCESSOR_LIMIT && req->maxNumProcessors == NO_PROCESSOR_LIMIT);
    if ((sub->options & SUB_HOST) || (sized && !whole)) {
        const char *hpc = zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue;
        return failWith_(hpc != NULL && strcasecmp(hpc, "y") == 0 ? SUBE_HOSTFILE_WITH_HOSTS_HPC
                                                                : SUBE_HOSTFILE_WITH_HOSTS);
    }
    int n = timedGetAllocHosts(req->allocHostfilePath, &req->allocHosts, &reply->badIndex);
    if (n < 1)
        return -1;
    req->numProcessors = req->maxNumProcessors = n;
    sub->options2 &= ~SUB2_DEFAULT_PROCS;
    req->options2 &= ~SUB2_DEFAULT_PROCS;
    return 0;
}

}  // namespace

int getOtherParams(struct submit *sub, struct submitReq *req, struct submitJobReply *reply, struct zorAuth *auth,
                   char *spoolRec)
{
    if (sub == NULL || req == NULL || reply == NULL || auth == NULL || spoolRec == NULL)
        return refuseKeep();
    if (fileParams(sub, req, spoolRec) < 0 || processorParams(sub, req) < 0 || commandParams(sub, req, spoolRec) < 0)
        return -1;
    const char *host = zo_getmyhostname();
    if (host == NULL)
        return failWith_(ZUKE_ZOLIB);
    req->fromHost = const_cast<char *>(host);
    if (resReqParam(sub, req) < 0)
        return -1;
    mode_t mask = umask(0);
    umask(mask);
    req->umask = (int)mask;
    req->nxf = 0;
    if ((sub->options & SUB_OTHER_FILES) && sub->nxf > 0) {
        req->nxf = sub->nxf;
        req->xf = sub->xf;
    }

    struct passwd *pw = getpwdirzoruser_(auth->userName);
    if (pw == NULL)
        return failWith_(ZUKE_SYS_CALL);
    const char *home = pw->pw_dir != NULL ? pw->pw_dir : "";
    if (strlen(home) >= SUBREQ_HOME_LEN - 1)
        return refuseTooLong(ZUKE_SYS_CALL);
    std::string homeDir(home);
    if (cwdParams(sub, req) < 0)
        return -1;
    if (req->cwd != NULL)
        stripHomeDirPath(req->cwd, homeDir.c_str());
    if (req->subcwd != NULL && req->subcwd[0] != '\0')
        stripHomeDirPath(req->subcwd, homeDir.c_str());

    if (sub->options3 & SUB3_JOB_REQUEUE) {
        if (parseJobRequeue(req, sub->requeueEValues != NULL ? sub->requeueEValues : "") < 0)
            return -1;
    } else {
        req->requeueEValues = emptyText;
        req->requeue.numExitValues = 0;
        req->requeue.exitValues = NULL;
    }
    if (req->subHomeDir == NULL)
        return failWith_(ZUKE_BAD_ARG);
    memcpy(req->subHomeDir, homeDir.c_str(), homeDir.size() + 1);
    if (signalParams(sub, req) < 0 || hostFileParams(sub, req, reply, homeDir.c_str()) < 0)
        return -1;
    if (preProcessDataOption(sub, req) != 0)
        return -1;

    char *grp = strdup((sub->options4 & SUB4_DATA_USER_GROUP) && sub->dataGrp != NULL ? sub->dataGrp : "");
    if (grp == NULL)
        return failWith_(ZUKE_NO_MEM);
    if (sub->options4 & SUB4_DATA_USER_GROUP)
        req->options4 |= SUB4_DATA_USER_GROUP;
    free(req->dataGrp);
    req->dataGrp = grp;
    return 0;
}
