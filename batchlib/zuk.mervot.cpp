// The master submission program's road: the submission is described in a
// parameter file, one key=value line per setting, the file's name and the
// control values go into the environment, and the program's exit code is
// the verdict. Hook files live in a directory made per call (0700, owned by
// the submitting user), so nothing planted under a guessed name is used.
#include "zuk.mervot.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "lib.initenv.h"
#include "lib.mervot.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "zuk.conf.h"

#include <limits.h>

#define PARM_PATH_LEN 256
#define MODIFY_PATH_LEN 1024

// "%M" is expanded by the log output, so this format goes by pointer.
static const char runMervotFailedText[] = "%s: runMervot_() failed %d: %M";
static const char *runMervotFailedFmt(void)
{
    return runMervotFailedText;
}

// ---- hook directory ----

static char hookDirPath[MODIFY_PATH_LEN];
static char modifyPath[MODIFY_PATH_LEN];
static char modifyEnvPath[MODIFY_PATH_LEN];

static const char *tmpDirOrTmp(void)
{
    if (zoTmpDir_ != NULL)
        return zoTmpDir_;
    const char *dir = getTempDir_();
    return dir != NULL ? dir : "/tmp";
}

// A fresh 0700 directory in the temporary directory, handed to the real
// user when the process runs with other ids; -1 with errno when it cannot
// be had or its path does not fit.
static int makeOwnDir(char *out, size_t size)
{
    int n = snprintf(out, size, "%s/.zukhook.XXXXXX", tmpDirOrTmp());
    if (n < 0 || (size_t)n >= size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return -1;
    }
    if (mkdtemp(out) == NULL) {
        out[0] = '\0';
        return -1;
    }
    if (geteuid() != getuid() && geteuid() == 0 && chown(out, getuid(), getgid()) < 0) {
        rmdir(out);
        out[0] = '\0';
        return -1;
    }
    return 0;
}

// Removes the files left in a hook directory (none but the programs' own
// answers are expected there) and the directory itself.
static void removeOwnDir(char *dir)
{
    if (dir[0] == '\0')
        return;
    static const char *const names[] = {".zuksubparm.", ".zuksubdeltaparm.", ".zuksubdeltaenv."};
    if (DIR *d = opendir(dir)) {
        int fd = dirfd(d);
        while (struct dirent *e = readdir(d)) {
            for (const char *prefix : names)
                if (strncmp(e->d_name, prefix, strlen(prefix)) == 0)
                    unlinkat(fd, e->d_name, 0);
        }
        closedir(d);
    }
    rmdir(dir);
    dir[0] = '\0';
}

const char *hookDir_(void)
{
    return hookDirPath;
}

static int hookName(char *out, size_t size, const char *dir, const char *stem)
{
    const char *host = zo_getmyhostname2();
    int n = host != NULL ? snprintf(out, size, "%s/%s.%d.%d.%s", dir, stem, (int)getpid(), (int)getuid(), host)
                         : snprintf(out, size, "%s/%s.%d.%d", dir, stem, (int)getpid(), (int)getuid());
    if (n < 0 || (size_t)n >= size) {
        out[0] = '\0';
        return -1;
    }
    return 0;
}

int hookDirMake_(void)
{
    hookDirRemove_();
    if (makeOwnDir(hookDirPath, sizeof(hookDirPath)) < 0 ||
        hookName(modifyPath, sizeof(modifyPath), hookDirPath, ".zuksubdeltaparm") < 0 ||
        hookName(modifyEnvPath, sizeof(modifyEnvPath), hookDirPath, ".zuksubdeltaenv") < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "makeCleanToRunMervot", "mkdtemp", tmpDirOrTmp());
        hookDirRemove_();
        return -1;
    }
    return 0;
}

void hookDirRemove_(void)
{
    removeOwnDir(hookDirPath);
    modifyPath[0] = '\0';
    modifyEnvPath[0] = '\0';
}

const char *modifyFilePath_(void)
{
    return modifyPath;
}

const char *modifyEnvFilePath_(void)
{
    return modifyEnvPath;
}

FILE *openHookFile_(const char *path)
{
    if (path == NULL || path[0] == '\0')
        return NULL;
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct stat st;
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: %s is not a regular file of the user, ignored", "openHookFile_", path);
        close(fd);
        return NULL;
    }
    FILE *fp = fdopen(fd, "r");
    if (fp == NULL)
        close(fd);
    return fp;
}

// ---- text routines ----

static const char SCRIPT_MARK[] = "SCRIPT_\n";
static const char WRAP_MARK[] = "_USER_\\SCRIPT_";
static const char WRAP_END[] = "_USER_SCRIPT_";

char *unwrapCommandLine(const char *command)
{
    static char *copy = NULL;
    static char *result = NULL;
    free(copy);
    free(result);
    copy = result = NULL;
    copy = command != NULL ? strdup(command) : NULL;
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    char *first = strstr(copy, SCRIPT_MARK);
    if (first == NULL)
        return copy;
    char *body = first + strlen(SCRIPT_MARK);
    char *second = strstr(body, SCRIPT_MARK);
    if (second == NULL)
        return body;
    // Up to and including the last newline before the second marker.
    char *end = second;
    while (end > body && end[-1] != '\n')
        end--;
    std::string line(body, (size_t)(end - body));
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] != '\n')
            continue;
        size_t next = line.find('\n', i + 1);
        if (next == std::string::npos) {
            line[i] = ' ';
            continue;
        }
        bool content = false;
        for (size_t k = i + 1; k < next; k++)
            if (!isspace((unsigned char)line[k]))
                content = true;
        line[i] = content ? ';' : ' ';
    }
    result = strdup(line.c_str());
    if (result == NULL)
        zukerrno = ZUKE_NO_MEM;
    return result;
}

static void appendEscaped(std::string &out, const char *text, size_t n)
{
    for (size_t i = 0; i < n && text[i] != '\0'; i++) {
        char c = text[i];
        if (c == '"' || c == '`' || c == '\\' || c == '$')
            out += '\\';
        out += c;
    }
}

char *addBackSlashs(const char *text)
{
    static char *result = NULL;
    if (text == NULL)
        return NULL;
    if (*text == '\0')
        return (char *)text;
    free(result);
    std::string out;
    appendEscaped(out, text, strlen(text));
    result = strdup(out.c_str());
    return result;
}

char *wrapCommandLine(const char *script)
{
    static char *result = NULL;
    static const char tail[] = "\n_USER_SCRIPT_\n) > $ZUK_CHKFILENAME.shell\nchmod u+x $ZUK_CHKFILENAME.shell\n"
                               "$ZUK_JOBFILENAME.shell\nsaveExit=$?\n/bin/rm -f $ZUK_JOBFILENAME.shell\n"
                               "(exit $saveExit)\n";
    free(result);
    result = NULL;
    if (script == NULL)
        return NULL;
    if (strchr(script, '\n') == NULL)
        return result = strdup(script);
    std::string out = "(cat <<_USER_\\SCRIPT_\n";
    out += script;
    out += '\n';
    out += tail;
    return result = strdup(out.c_str());
}

int my_ceilf(float value)
{
    if (!(value > 0))
        return 0;
    int t = (int)value;
    return value - (float)t > 0 ? t + 1 : t;
}

int getMaxValFromRusage_r(const char *resReq, struct submit *rec, float maxMemVal[2])
{
    static const char label[] = "getMaxValFromRusage_r()";
    int trace = (logclass & (LC_TRACE | LC_RESREQ)) != 0;
    if (trace)
        zo_syslog(LOG_DEBUG3, "%s: resReq=%s", label, resReq != NULL ? resReq : "NULL");
    const char *missing = resReq == NULL ? "%s, Empty resource requirement string"
                          : rec == NULL  ? "%s, Empty job submit request"
                          : maxMemVal == NULL ? "%s, maxMemVal is null"
                                              : NULL;
    if (missing != NULL) {
        if (trace)
            zo_syslog(LOG_DEBUG, missing, label);
        return -1;
    }
    int options = (rec->options3 & SUB3_CHECK_RES_REQ) ? 0x6f : 0x67;
    int kind = checkResReqStr_r(resReq);
    if (kind == RESREQ_SIMPLE) {
        int rc = checkResReq_r(resReq, maxMemVal, options);
        if (rc < 0 && trace)
            zo_syslog(LOG_DEBUG, "%s: %s() failed, %s.", label, "checkResReq_r", resReq);
        return rc;
    }
    if (kind == RESREQ_UNBALANCED || kind == RESREQ_SINGLE_BAR || kind == RESREQ_SINGLE_AMP)
        return -1;
    size_t len = strlen(resReq);
    char *copy = len >= 2 && (resReq[0] == '"' || resReq[0] == '\'') && resReq[len - 1] == resReq[0]
                     ? my_strndup(resReq + 1, len - 2)
                     : strdup(resReq);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s, Memory allocation fail", label);
        return -1;
    }
    int rc;
    const char *checker;
    if (kind == RESREQ_COMPOUND) {
        checker = "checkCompoundResReq_r";
        rc = checkCompoundResReq_r(copy, maxMemVal, options);
    } else if (kind == RESREQ_ALTERNATIVE) {
        checker = "checkAlternativeResReq_r";
        rc = checkAlternativeResReq_r(copy, maxMemVal, options);
    } else {
        if (trace)
            zo_syslog(LOG_DEBUG, "                    %s: checkResReqStr_r(%s) returned <%d> unexpected result",
                      label, resReq, kind);
        free(copy);
        return kind;
    }
    if (rc < 0 && trace)
        zo_syslog(LOG_DEBUG, "%s: %s() failed, %s.", label, checker, copy);
    free(copy);
    return rc;
}

// ---- the parameter file ----

namespace {

// Lines go out one by one; the first failed write ends the writing.
struct ParmWriter {
    FILE *fp;
    bool failed;
    int saveErrno;
    bool singleQuote;

    void raw(const char *key, const std::string &value)
    {
        if (failed)
            return;
        if (fprintf(fp, "%s=%s\n", key, value.c_str()) < 0) {
            failed = true;
            saveErrno = errno;
        }
    }
    void quoted(const char *key, const char *text, char quote = '"')
    {
        std::string v(1, quote);
        for (const char *p = text; *p; p++) {
            if (*p == '"')
                v += '\\';
            v += *p;
        }
        v += quote;
        raw(key, v);
    }
    void plainQuoted(const char *key, const char *text)
    {
        raw(key, std::string("\"") + text + "\"");
    }
};

enum ParmKind {
    PK_TEXT,      // Q text field
    PK_TEXT_SQ,   // Q text field, single quotes when configured
    PK_YES,       // Y
    PK_INT,       // decimal int field
    PK_RERUN,     // Y, then N for SUB3_NOT_RERUNNABLE in every case
    PK_EXT_YN,    // extension value Y or N
    PK_EXT_RAW,   // extension value unquoted
    PK_EXT_Q,     // extension value quoted
    PK_NOTIFY6,   // sixth-word notify-exit
    PK_GPU,       // the GPU requirement text
};

struct ParmRow {
    const char *key;
    enum ParmKind kind;
    int word;   // 0..3 the option words, 4 the fifth, 5 the sixth
    unsigned int bit;
    unsigned int resetBit;   // fifth and sixth words: the reset bit, 0 for none
    size_t offset;           // field of the record
    int extId;
};

#define F(field) offsetof(struct submit, field)

const ParmRow parmRows[] = {
    {"ZUK_SUB_JOB_NAME", PK_TEXT, 0, SUB_JOB_NAME, 0, F(jobName), 0},
    {"ZUK_SUB_QUEUE", PK_TEXT, 0, SUB_QUEUE, 0, F(queue), 0},
    {"ZUK_SUB_IN_FILE", PK_TEXT, 0, SUB_IN_FILE, 0, F(inFile), 0},
    {"ZUK_SUB_OUT_FILE", PK_TEXT, 0, SUB_OUT_FILE, 0, F(outFile), 0},
    {"ZUK_SUB_ERR_FILE", PK_TEXT, 0, SUB_ERR_FILE, 0, F(errFile), 0},
    {"ZUK_SUB_EXCLUSIVE", PK_YES, 0, SUB_EXCLUSIVE, 0, 0, 0},
    {"ZUK_SUB_NOTIFY_END", PK_YES, 0, SUB_NOTIFY_END, 0, 0, 0},
    {"ZUK_SUB_NOTIFY_BEGIN", PK_YES, 0, SUB_NOTIFY_BEGIN, 0, 0, 0},
    {"ZUK_SUB_USER_GROUP", PK_TEXT, 0, SUB_USER_GROUP, 0, F(userGroup), 0},
    {"ZUK_SUB_CHKPNT_PERIOD", PK_INT, 0, SUB_CHKPNT_PERIOD, 0, F(chkpntPeriod), 0},
    {"ZUK_SUB_CHKPNT_DIR", PK_TEXT, 0, SUB_CHKPNT_DIR, 0, F(chkpntDir), 0},
    {"ZUK_SUB_RESTART_FORCE", PK_YES, 0, SUB_RESTART_FORCE, 0, 0, 0},
    {"ZUK_SUB_RESTART", PK_YES, 0, SUB_RESTART, 0, 0, 0},
    {"ZUK_SUB_RERUNNABLE", PK_RERUN, 0, SUB_RERUNNABLE, 0, 0, 0},
    {"ZUK_SUB_WINDOW_SIG", PK_YES, 0, SUB_WINDOW_SIG, 0, 0, 0},
    {"ZUK_SUB_HOST_SPEC", PK_TEXT, 0, SUB_HOST_SPEC, 0, F(hostSpec), 0},
    {"ZUK_SUB_DEPEND_COND", PK_TEXT, 0, SUB_DEPEND_COND, 0, F(dependCond), 0},
    {"ZUK_SUB_RES_REQ", PK_TEXT, 0, SUB_RES_REQ, 0, F(resReq), 0},
    {"ZUK_SUB_PRE_EXEC", PK_TEXT, 0, SUB_PRE_EXEC, 0, F(preExecCmd), 0},
    {"ZUK_SUB_LOGIN_SHELL", PK_TEXT, 0, SUB_LOGIN_SHELL, 0, F(loginShell), 0},
    {"ZUK_SUB_MAIL_USER", PK_TEXT, 0, SUB_MAIL_USER, 0, F(mailUser), 0},
    {"ZUK_SUB_MODIFY", PK_YES, 0, SUB_MODIFY, 0, 0, 0},
    {"ZUK_SUB_MODIFY_ONCE", PK_YES, 0, SUB_MODIFY_ONCE, 0, 0, 0},
    {"ZUK_SUB_PROJECT_NAME", PK_TEXT_SQ, 0, SUB_PROJECT_NAME, 0, F(projectName), 0},
    {"ZUK_SUB_INTERACTIVE", PK_YES, 0, SUB_INTERACTIVE, 0, 0, 0},
    {"ZUK_SUB_PTY", PK_YES, 0, SUB_PTY, 0, 0, 0},
    {"ZUK_SUB_PTY_SHELL", PK_YES, 0, SUB_PTY_SHELL, 0, 0, 0},
    {"ZUK_SUB_TIME_EVENT", PK_TEXT, 0, SUB_TIME_EVENT, 0, F(timeEvent), 0},
    {"ZUK_SUB_EXCEPTION", PK_TEXT, 0, SUB_EXCEPTION, 0, F(exceptList), 0},
    {"ZUK_SUB_HOLD", PK_YES, 1, SUB2_HOLD, 0, 0, 0},
    {"ZUK_SUB2_JOB_PRIORITY", PK_INT, 1, SUB2_JOB_PRIORITY, 0, F(userPriority), 0},
    {"ZUK_SUB2_IN_FILE_SPOOL", PK_TEXT, 1, SUB2_IN_FILE_SPOOL, 0, F(inFile), 0},
    {"ZUK_SUB2_JOB_CMD_SPOOL", PK_YES, 1, SUB2_JOB_CMD_SPOOL, 0, 0, 0},
    {"ZUK_SUB2_USE_RSV", PK_TEXT, 1, SUB2_USE_RSV, 0, F(rsvId), 0},
    {"ZUK_SUB2_JOB_GROUP", PK_TEXT, 1, SUB2_JOB_GROUP, 0, F(jobGroup), 0},
    {"ZUK_SUB2_SLA", PK_TEXT, 1, SUB2_SLA, 0, F(sla), 0},
    {"ZUK_SUB_JOB_WARNING_ACTION", PK_TEXT, 1, SUB2_WARNING_ACTION, 0, F(warningAction), 0},
    {"ZUK_SUB_JOB_ACTION_WARNING_TIME", PK_INT, 1, SUB2_WARNING_TIME_PERIOD, 0, F(warningTimePeriod), 0},
    {"ZUK_SUB2_LICENSE_PROJECT", PK_TEXT, 1, SUB2_LICENSE_PROJECT, 0, F(licenseProject), 0},
    {"ZUK_SUB3_APP", PK_TEXT, 2, SUB3_APP, 0, F(app), 0},
    {"ZUK_SUB3_ABSOLUTE_PRIORITY", PK_TEXT, 2, SUB3_ABSOLUTE_PRIORITY, 0, F(apsValue), 0},
    {"ZUK_SUB3_POST_EXEC", PK_TEXT, 2, SUB3_POST_EXEC, 0, F(postExecCmd), 0},
    {"ZUK_SUB3_USER_SHELL_LIMITS", PK_YES, 2, SUB3_USER_SHELL_LIMITS, 0, 0, 0},
    {"ZUK_SUB3_CWD", PK_TEXT, 2, SUB3_CWD, 0, F(cwd), 0},
    {"ZUK_SUB3_RUNTIME_ESTIMATION", PK_INT, 2, SUB3_RUNTIME_ESTIMATION, 0, F(runtimeEstimation), 0},
    {"ZUK_SUB3_JOB_REQUEUE", PK_TEXT, 2, SUB3_JOB_REQUEUE, 0, F(requeueEValues), 0},
    {"ZUK_SUB3_INIT_CHKPNT_PERIOD", PK_INT, 2, SUB3_INIT_CHKPNT_PERIOD, 0, F(initChkpntPeriod), 0},
    {"ZUK_SUB3_MIG", PK_INT, 2, SUB3_MIG, 0, F(migThreshold), 0},
    {"ZUK_SUB3_RUNTIME_ESTIMATION_ACC", PK_INT, 2, SUB3_RUNTIME_ESTIMATION_ACC, 0, F(runtimeEstimation), 0},
    {"ZUK_SUB3_RUNTIME_ESTIMATION_PERC", PK_INT, 2, SUB3_RUNTIME_ESTIMATION_PERC, 0, F(runtimeEstimation), 0},
    {"ZUK_SUB3_INTERACTIVE_SSH", PK_YES, 2, SUB3_INTERACTIVE_SSH, 0, 0, 0},
    {"ZUK_SUB3_XJOB_SSH", PK_YES, 2, SUB3_XJOB_SSH, 0, 0, 0},
    {"ZUK_SUB3_AUTO_RESIZABLE", PK_YES, 2, SUB3_AUTO_RESIZABLE, 0, 0, 0},
    {"ZUK_SUB3_RESIZE_NOTIFY_CMD", PK_TEXT, 2, SUB3_RESIZE_NOTIFY_CMD, 0, F(notifyCmd), 0},
    {"ZUK_SUB3_INTERACTIVE_TTY", PK_YES, 2, SUB3_INTERACTIVE_TTY, 0, 0, 0},
    {"ZUK_SUB3_XFJOB", PK_YES, 2, SUB3_XFJOB, 0, 0, 0},
    {"ZUK_SUB3_XFJOB_EXCLUSIVE", PK_YES, 2, SUB3_XFJOB_EXCLUSIVE, 0, 0, 0},
    {"ZUK_SUB_JOB_DESCRIPTION", PK_TEXT_SQ, 2, SUB3_JOB_DESCRIPTION, 0, F(jobDescription), 0},
    {"ZUK_SUB4_OUTDIR", PK_TEXT, 3, SUB4_OUTDIR, 0, F(outdir), 0},
    {"ZUK_SUB4_GD_MTYPE_VM", PK_YES, 3, SUB4_GD_MTYPE_VM, 0, 0, 0},
    {"ZUK_SUB4_GD_MTYPE_PM", PK_YES, 3, SUB4_GD_MTYPE_PM, 0, 0, 0},
    {"ZUK_SUB4_GD_MTYPE_ANY", PK_YES, 3, SUB4_GD_MTYPE_ANY, 0, 0, 0},
    {"ZUK_SUB4_GD_TEMPLATE", PK_TEXT, 3, SUB4_GD_TEMPLATE, 0, F(gdTmpls), 0},
    {"ZUK_SUB4_GD_PREEMPTACTION_VM", PK_TEXT, 3, SUB4_GD_PREEMPTACTION_VM, 0, F(gdVmActions), 0},
    {"ZUK_SUB4_GD_MIGRATABLE", PK_YES, 3, SUB4_GD_MIGRATABLE, 0, 0, 0},
    {"ZUK_SUB4_GD_NOT_MIGRATABLE", PK_YES, 3, SUB4_GD_NOT_MIGRATABLE, 0, 0, 0},
    {"ZUK_SUB4_NETWORK", PK_TEXT, 3, SUB4_NETWORK, 0, F(networkReq), 0},
    {"ZUK_SUB4_ORPHAN_TERM_NO_WAIT", PK_YES, 3, SUB4_ORPHAN_TERM_NO_WAIT, 0, 0, 0},
    {"ZUK_SUB4_HOST_FILE", PK_TEXT, 3, SUB4_HOST_FILE, 0, F(hostFile), 0},
    {"ZUK_SUB4_DATA_REQ", PK_TEXT, 3, SUB4_DATA_REQ, 0, F(dataReq), 0},
    {"ZUK_SUB4_DATA_USER_GROUP", PK_TEXT, 3, SUB4_DATA_USER_GROUP, 0, F(dataGrp), 0},
    {"ZOR_SUB4_SUB_ENV_VARS", PK_TEXT, 3, SUB4_SUB_ENV_VARS, 0, F(subEnvVars), 0},
    {"ZUK_SUB_MEM_SWAP_HOST_LIMIT", PK_YES, 3, SUB4_MEM_SWAP_HOST_LIMIT, 0, 0, 0},
    {"ZUK_SUB5_KIB", PK_EXT_YN, 4, 0x8, 0x20000000, 0, 1049},
    {"ZUK_SUB5_STEP_CGROUP", PK_EXT_YN, 4, 0x10, 0, 0, 1050},
    {"ZUK_SUB5_CORE_ISOLATION", PK_EXT_RAW, 4, 0x2, 0x8000000, 0, 1047},
    {"ZUK_SUB5_CN_MEM", PK_EXT_RAW, 4, 0x4, 0x10000000, 0, 1048},
    {"ZUK_SUB5_ALLOC_FLAGS", PK_EXT_Q, 4, 0x20, 0x80000000, 0, 1051},
    {"ZUK_SUB5_NNODES", PK_EXT_RAW, 4, 0x40, 0, 0, 1054},
    {"ZUK_SUB5_SMT", PK_EXT_RAW, 4, 0x80, 0x4000000, 0, 1084},
    {"ZUK_SUB6_NOTIFY_EXIT", PK_NOTIFY6, 5, 0x1, 0x2, 0, 0},
    {"ZUK_SUB6_JOBAFF", PK_EXT_Q, 5, 0x10, 0x20, 0, 1104},
    {"ZUK_SUB4_STAGE", PK_EXT_Q, 3, SUB4_STAGE, 0, 0, 1063},
    {"ZUK_SUB4_GPU_REQ", PK_GPU, 3, SUB4_GPU_REQ, 0, 0, 0},
};

#undef F

struct Words {
    unsigned int opt[6];
    unsigned int del[4];
};

Words wordsOf(struct submit *rec)
{
    Words w;
    w.opt[0] = (unsigned int)rec->options;
    w.opt[1] = (unsigned int)rec->options2;
    w.opt[2] = (unsigned int)rec->options3;
    w.opt[3] = (unsigned int)rec->options4;
    w.opt[4] = getvalue4options5(rec->submitExt);
    w.opt[5] = getvalue4key(rec->submitExt, SUBMIT_EXT_OPTIONS6);
    w.del[0] = (unsigned int)rec->delOptions;
    w.del[1] = (unsigned int)rec->delOptions2;
    w.del[2] = (unsigned int)rec->delOptions3;
    w.del[3] = (unsigned int)rec->delOptions4;
    return w;
}

// The extension value quoted, escaped and unquoted again, as the fifth-word
// rows write it; NULL when absent.
std::string extUnquoted(struct submit *rec, int id, bool *present)
{
    const char *value = get_pairFromSubmit_ext(rec->submitExt, id);
    *present = value != NULL;
    if (value == NULL)
        return "";
    std::string q = "\"";
    for (const char *p = value; *p; p++) {
        if (*p == '"')
            q += '\\';
        q += *p;
    }
    q += '"';
    char *out = NULL;
    stripQuotes(q.c_str(), &out);
    std::string s = out != NULL ? out : "";
    free(out);
    return s;
}

std::string gpuText(struct submit *rec)
{
    struct gpuReqEnt req;
    initGpuReq(&req);
    auto num = [&](int id, int dflt) {
        const char *v = get_pairFromSubmit_ext(rec->submitExt, id);
        return v != NULL ? atoi(v) : dflt;
    };
    auto text = [&](int id, char *out) {
        const char *v = get_pairFromSubmit_ext(rec->submitExt, id);
        mystrncpy(out, v != NULL ? v : "", GPU_REQ_TEXT_SIZE);
    };
    req.num = num(1036, -1);
    req.numScope = num(1103, 0);
    req.mode = num(1037, 4);
    req.mps = num(1038, -1);
    req.j_exclusive = num(1040, -1);
    text(1070, req.gmodel);
    text(1071, req.gmem);
    text(1072, req.gtile);
    text(1073, req.nvlink);
    req.aff = num(1085, 1);
    req.block = num(1105, -1);
    req.gpack = num(1106, -1);
    char *s = getGpuReqAsString(&req);
    if (s == NULL || *s == '\0') {
        free(s);
        req.num = 1;
        req.mode = 0;
        req.mps = 0;
        req.j_exclusive = 0;
        req.aff = 1;
        s = getGpuReqAsString(&req);
    }
    std::string out = s != NULL ? s : "";
    free(s);
    return out;
}

void writeRow(ParmWriter &w, const ParmRow &row, struct submit *rec, const Words &words)
{
    bool set = (words.opt[row.word] & row.bit) != 0;
    bool reset = row.word < 4 ? (words.del[row.word] & row.bit) != 0
                              : row.resetBit != 0 && (words.opt[row.word] & row.resetBit) != 0;
    const char *base = (const char *)rec;
    switch (row.kind) {
    case PK_TEXT:
    case PK_TEXT_SQ: {
        const char *text = *(char *const *)(base + row.offset);
        if (set && text != NULL)
            w.quoted(row.key, text, row.kind == PK_TEXT_SQ && w.singleQuote ? '\'' : '"');
        else if (reset)
            w.raw(row.key, "SUB_RESET");
        return;
    }
    case PK_YES:
    case PK_RERUN:
        if (set)
            w.raw(row.key, "Y");
        else if (reset)
            w.raw(row.key, "SUB_RESET");
        if (row.kind == PK_RERUN && (rec->options3 & SUB3_NOT_RERUNNABLE))
            w.raw(row.key, "N");
        return;
    case PK_INT:
        if (set)
            w.raw(row.key, std::to_string(*(const int *)(base + row.offset)));
        else if (reset)
            w.raw(row.key, "SUB_RESET");
        return;
    case PK_NOTIFY6:
        if (set)
            w.raw(row.key, "Y");
        else if (reset)
            w.raw(row.key, "SUB_RESET");
        return;
    default:
        break;
    }
    if (!set) {
        if (reset && row.kind != PK_GPU)
            w.raw(row.key, "SUB_RESET");
        return;
    }
    if (row.kind == PK_GPU) {
        w.plainQuoted(row.key, gpuText(rec).c_str());
        return;
    }
    bool present = false;
    if (row.kind == PK_EXT_Q) {
        const char *value = get_pairFromSubmit_ext(rec->submitExt, row.extId);
        if (value != NULL)
            w.quoted(row.key, value);
        return;
    }
    std::string v = extUnquoted(rec, row.extId, &present);
    if (!present)
        return;
    if (row.kind == PK_EXT_RAW)
        w.raw(row.key, v);
    else if (strcasecmp(v.c_str(), "Y") == 0)
        w.raw(row.key, "Y");
    else if (strcasecmp(v.c_str(), "N") == 0)
        w.raw(row.key, "N");
}

void writeNameList(ParmWriter &w, const char *key, int set, int count, char **names)
{
    if (!set || count <= 0 || names == NULL || names[0] == NULL || names[0][0] == '\0')
        return;
    std::string v = "\"";
    for (int i = 0; i < count; i++) {
        if (i > 0)
            v += ' ';
        v += names[i] != NULL ? names[i] : "";
    }
    v += '"';
    w.raw(key, v);
}

// The command's first word, skipping the wrapper's head, comment lines
// and white space.
std::string escapedCommandName(const char *command)
{
    size_t len = strlen(command), start = 0;
    if (strstr(command, WRAP_MARK) != NULL) {
        const char *nl = strchr(command, '\n');
        start = nl != NULL ? (size_t)(nl - command) + 1 : len;
        for (bool skipped = true; skipped;) {
            skipped = false;
            while (start < len && isspace((unsigned char)command[start])) {
                start++;
                skipped = true;
            }
            if (start < len && command[start] == '#') {
                while (start < len && command[start] != '\n')
                    start++;
                skipped = true;
            }
        }
        const char *lineEnd = strchr(command + start, '\n');
        size_t lineLen = lineEnd != NULL ? (size_t)(lineEnd - command) - start : len - start;
        std::string line(command + start, lineLen);
        if (line.find(WRAP_END) != std::string::npos)
            start = len;
    }
    size_t end = start;
    while (end < len && !isspace((unsigned char)command[end]))
        end++;
    std::string out;
    appendEscaped(out, command + start, end - start);
    return out;
}

void writeCommand(ParmWriter &w, struct submit *rec)
{
    struct config_param table[] = {{"ZUK_SUB_COMMANDNAME", NULL}, {NULL, NULL}};
    zo_readconfenv(table, NULL);
    bool configured = table[0].paramValue != NULL;
    free(table[0].paramValue);
    if (!configured)
        return;
    const char *command = rec->command != NULL ? rec->command : "";
    w.raw("ZUK_SUB_COMMANDNAME", "\"" + escapedCommandName(command) + "\"");
    char *line = addBackSlashs(unwrapCommandLine(command));
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "runBatchMervot", "addBackSlashs()");
        return;
    }
    w.raw("ZUK_SUB_COMMAND_LINE", std::string("\"") + line + "\"");
}

void writeLimits(ParmWriter &w, struct submit *rec)
{
    static const char *const names[ZUK_RLIM_NLIMITS] = {"CPU", "FSIZE", "DATA", "STACK", "CORE", "RSS",
                                                        "NOFILE", "OPEN_MAX", "SWAP", "RUN", "PROCESS",
                                                        "THREAD"};
    bool hard = isHardMemoryLimitJob(rec->submitExt) != 0;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        std::string key = std::string("ZUK_SUB_RLIMIT_") + names[i];
        const char *mark = i == ZUK_RLIM_RSS && hard ? "!" : "";
        int64_t values[2] = {rec->rLimits[i], rec->rLimits64[i]};
        for (int64_t v : values) {
            if (v == -2)
                w.raw(key.c_str(), "SUB_RESET");
            else if (v != -1)
                w.raw(key.c_str(), std::to_string(v) + mark);
        }
    }
}

const int RESET_VALUE = 0x7fffffff;

void writeCount(ParmWriter &w, const char *key, int value)
{
    if (value == RESET_VALUE)
        w.raw(key, "SUB_RESET");
    else if (value != NOT_GIVEN)
        w.raw(key, std::to_string(value));
}

void writeOtherFiles(ParmWriter &w, struct submit *rec)
{
    if (rec->delOptions & SUB_OTHER_FILES) {
        w.raw("ZUK_SUB_OTHER_FILES", "SUB_RESET");
        return;
    }
    if (!(rec->options & SUB_OTHER_FILES))
        return;
    w.raw("ZUK_SUB_OTHER_FILES", std::to_string(rec->nxf));
    for (int n = 0; n < rec->nxf && rec->xf != NULL; n++) {
        const struct xFile &x = rec->xf[n];
        std::string marks;
        if (x.options & XF_OP_AT)
            marks += "@";
        if (x.options & XF_OP_SUB2EXEC_APPEND)
            marks += ">>";
        else if (x.options & XF_OP_SUB2EXEC)
            marks += ">";
        if (x.options & XF_OP_EXEC2SUB_APPEND)
            marks += "<<";
        else if (x.options & XF_OP_EXEC2SUB)
            marks += "<";
        std::string key = "ZUK_SUB_OTHER_FILES_" + std::to_string(n);
        w.raw(key.c_str(), std::string("\"") + (x.subFn != NULL ? x.subFn : "") + " " + marks + " " +
                               (x.execFn != NULL ? x.execFn : "") + "\"");
    }
}

} // namespace

char *additionSelkorInfo = NULL;

static void writeParmFile(ParmWriter &w, struct submit *rec, int mode)
{
    Words words = wordsOf(rec);
    for (const ParmRow &row : parmRows)
        writeRow(w, row, rec, words);
    if (mode == MERVOT_MODE_SWITCH) {
        if (rec->queue != NULL)
            w.quoted("ZUK_SWITCH_QUEUE", rec->queue);
        w.raw("ZUK_SWITCH", "Y");
        if (const char *job = get_pairFromSubmit_ext(rec->submitExt, SUBMIT_EXT_JOBIDS))
            w.quoted("ZUK_SWITCH_JOB", job);
    } else {
        writeCommand(w, rec);
    }
    writeNameList(w, "ZUK_SUB_HOSTS", rec->options & SUB_HOST, rec->numAskedHosts, rec->askedHosts);
    writeNameList(w, "ZUK_FL_SUB_CLUSTERS", rec->options4 & SUB4_CLUSTERS, rec->numAskedClusters,
                  rec->askedClusters);
    if (mode != MERVOT_MODE_SWITCH)
        writeLimits(w, rec);
    int procs = rec->numProcessors != 0 ? rec->numProcessors : NOT_GIVEN;
    int maxProcs = rec->maxNumProcessors != 0 ? rec->maxNumProcessors : NOT_GIVEN;
    writeCount(w, "ZUK_SUB_NUM_PROCESSORS", procs);
    writeCount(w, "ZUK_SUB_MAX_NUM_PROCESSORS", maxProcs);
    writeCount(w, "ZUK_SUB_NUM_TASKS", procs);
    writeCount(w, "ZUK_SUB_MAX_NUM_TASKS", maxProcs);
    const int times[2] = {rec->beginTime, rec->termTime};
    const char *const timeKeys[2] = {"ZUK_SUB_BEGIN_TIME", "ZUK_SUB_TERM_TIME"};
    for (int i = 0; i < 2; i++) {
        if (times[i] == -2)
            w.raw(timeKeys[i], "SUB_RESET");
        else if (times[i] != 0)
            w.raw(timeKeys[i], std::to_string(times[i]));
    }
    float maxMem[2] = {0.0f, 0.0f};
    if (getMaxValFromRusage_r(rec->resReq, rec, maxMem) == 0) {
        const char *const keys[2] = {"ZUK_SUB_MEM_USAGE", "ZUK_SUB_SWP_USAGE"};
        for (int i = 0; i < 2; i++) {
            int v = my_ceilf(maxMem[i]);
            writeCount(w, keys[i], v > 0 ? v : NOT_GIVEN);
        }
    }
    writeOtherFiles(w, rec);
    if ((rec->options2 & SUB2_EXTSCHED) && rec->extsched != NULL)
        w.plainQuoted("ZUK_SUB_EXTSCHED_PARAM", rec->extsched);
    const char *additional = packMode ? get_pairFromSubmit_ext(rec->submitExt, SUBMIT_EXT_PACK_ADDITIONAL)
                                      : additionMervotInfo;
    if (additional != NULL) {
        w.plainQuoted("ZUK_SUB_ADDITIONAL", additional);
        putEnv("ZUK_SUB_ADDITIONAL", additional);
    }
    if (additionSelkorInfo != NULL) {
        w.plainQuoted("ZUK_SWITCH_ADDITIONAL", additionSelkorInfo);
        putEnv("ZUK_SWITCH_ADDITIONAL", additionSelkorInfo);
        putEnv("ZUK_SUB_ADDITIONAL", additionSelkorInfo);
    }
}

static void redirectToNull(void)
{
    int fd = open("/dev/null", O_RDWR);
    if (fd < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "runBatchMervot", "open");
        return;
    }
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    if (fd > STDERR_FILENO)
        close(fd);
}

static const char *serverDir(void)
{
    const char *dir = genParams_[GP_ZOR_SERVERDIR].paramValue;
    return dir != NULL ? dir : zukParams[ZP_ZOR_SERVERDIR].paramValue;
}

static void removeNamedByEnv(const char *var)
{
    const char *path = getenv(var);
    // Only the files of this process's own hook directory are removed.
    if (path != NULL && hookDirPath[0] != '\0' && strncmp(path, hookDirPath, strlen(hookDirPath)) == 0 &&
        path[strlen(hookDirPath)] == '/')
        unlink(path);
}

int runBatchMervot(struct lenData *output, struct submit *rec, int mode)
{
    static const char fname[] = "runBatchMervot";
    const char *sq = zukParams[ZP_ZUK_MERVOT_SINGLE_QUOTE].paramValue;
    if (packMode)
        redirectToNull();
    const char *dir = serverDir();
    char prog[PARM_PATH_LEN * 4];
    struct stat st;
    if (dir == NULL || snprintf(prog, sizeof(prog), "%s/%s", dir, "gaskol") >= (int)sizeof(prog) ||
        stat(prog, &st) < 0)
        return 0;

    char parmDir[PARM_PATH_LEN];
    char path[PARM_PATH_LEN];
    struct timeval now;
    gettimeofday(&now, NULL);
    const char *host = zo_getmyhostname2();
    int fd = -1;
    if (makeOwnDir(parmDir, sizeof(parmDir)) == 0) {
        int n = host != NULL ? snprintf(path, sizeof(path), "%s/.zuksubparm.%d.%u.%u.%u.%s", parmDir,
                                        (int)getpid(), (unsigned)now.tv_sec, (unsigned)now.tv_usec,
                                        (unsigned)getuid(), host)
                             : snprintf(path, sizeof(path), "%s/.zuksubparm.%d.%u.%u.%u", parmDir,
                                        (int)getpid(), (unsigned)now.tv_sec, (unsigned)now.tv_usec,
                                        (unsigned)getuid());
        if (n < 0 || (size_t)n >= sizeof(path))
            errno = ENAMETOOLONG;
        else
            fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            fchmod(fd, 0644);
    } else {
        mystrncpy(path, parmDir[0] != '\0' ? parmDir : tmpDirOrTmp(), sizeof(path));
    }
    FILE *fp = fd >= 0 ? fdopen(fd, "w") : NULL;
    if (fp == NULL) {
        int saved = errno;
        if (fd >= 0)
            close(fd);
        errno = saved;
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "fopen", path);
        removeOwnDir(parmDir);
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }

    ParmWriter w = {fp, false, 0, sq != NULL && strcasecmp(sq, "y") == 0};
    writeParmFile(w, rec, mode);
    if (fclose(fp) != 0 && !w.failed) {
        w.failed = true;
        w.saveErrno = errno;
    }
    if (w.failed)
        zo_syslog(LOG_ERR,
                  "Writing to %s failed: %s. The job will be submitted, but no changes in mervot will apply, "
                  "if applicable.",
                  path, strerror(w.saveErrno));

    putEnv("ZUK_SUB_ABORT_VALUE", MERVOT_ABORT_VALUE);
    putEnv("ZUK_SUB_PARM_FILE", path);
    if (mode == MERVOT_MODE_SWITCH) {
        putEnv("ZUK_SWITCH_ABORT_VALUE", MERVOT_ABORT_VALUE);
        putEnv("ZUK_SWITCH_PARM_FILE", path);
    }
    const int passed[] = {ZP_ZUK_MERVOT_METHOD, ZP_ZUK_SELKOR_METHOD, ZP_ZUK_SUB_ADDITIONAL_REMOVAL_FROM_PARAMFILE};
    for (int row : passed)
        if (zukParams[row].paramValue != NULL)
            putEnv(zukParams[row].paramName, zukParams[row].paramValue);
    if (mode != MERVOT_MODE_SWITCH)
        unsetenv("ZUK_SWITCH");

    int rc = runGaskol_(output, NULL);
    if (rc < 0 && (logclass & LC_TRACE))
        zo_syslog(LOG_DEBUG, runMervotFailedFmt(), fname, rc);
    unlink(path);
    removeOwnDir(parmDir);
    if (rc == -2) {
        zukerrno = ZUKE_MERVOT_ABORT;
        removeNamedByEnv("ZUK_SUB_MODIFY_FILE");
        removeNamedByEnv("ZUK_SUB_MODIFY_ENVFILE");
        return -1;
    }
    return 0;
}

// ---- before and after the request ----

int isSetModifyFile = 0;
int isSetModifyEnvFile = 0;

void makeCleanToRunMervot(void)
{
    // A fresh directory holds no old answer that could be taken for one.
    if (hookDirMake_() == 0) {
        putEnv("ZUK_SUB_MODIFY_FILE", modifyPath);
        putEnv("ZUK_SUB_MODIFY_ENVFILE", modifyEnvPath);
        isSetModifyFile = isSetModifyEnvFile = 1;
    } else {
        putEnv("ZUK_SUB_MODIFY_FILE", "");
        putEnv("ZUK_SUB_MODIFY_ENVFILE", "");
        isSetModifyFile = isSetModifyEnvFile = 0;
    }
    putEnv("ZUK_SUB_POST", "N");
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: \"ZUK_SUB_POST=N\" inserted as environment variable.", "makeCleanToRunMervot()");
}

void makeCleanToRunHulmer(const char *jobId, const char *queue)
{
    static const char label[] = "makeCleanToRunHulmer()";
    char err[16];
    snprintf(err, sizeof(err), "%d", zukerrno);
    putEnv("ZUK_SUB_MODIFY_FILE", "");
    putEnv("ZUK_SUB_MODIFY_ENVFILE", "");
    isSetModifyFile = isSetModifyEnvFile = 0;
    hookDirRemove_();
    putEnv("ZUK_SUB_POST", "Y");
    putEnv("ZUK_SUB_JOB_ID", jobId);
    putEnv("ZUK_SUB_JOB_QUEUE", queue);
    putEnv("ZUK_SUB_JOB_ERR", err);
    if (logclass & LC_TRACE) {
        zo_syslog(LOG_DEBUG3, "%s: \"ZUK_SUB_POST=Y\" inserted as environment variable.", label);
        zo_syslog(LOG_DEBUG3, "%s: \"ZUK_SUB_JOB_ID=%s\" inserted as environment variable.", label,
                  jobId != NULL ? jobId : "");
        zo_syslog(LOG_DEBUG3, "%s: \"ZUK_SUB_JOB_QUEUE=%s\" inserted as environment variable.", label,
                  queue != NULL ? queue : "");
        zo_syslog(LOG_DEBUG, "%s: \"ZUK_SUB_JOB_ERR=%s\" inserted as environment variable.", label, err);
    }
}

int runHulmer(struct submit *rec)
{
    if ((packMode && !enableGaskol) || !needInvokeGaskol(rec, 1))
        return 0;
    int savedOut = dup(STDOUT_FILENO);
    int savedErr = dup(STDERR_FILENO);
    struct lenData output = {0, NULL};
    int rc = rec != NULL ? runBatchMervot(&output, rec, MERVOT_MODE_SUBMIT) : -1;
    if (savedOut >= 0) {
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
    }
    if (savedErr >= 0) {
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
    }
    free(output.data);
    return rc >= 0 ? 0 : -1;
}

int checkSuccessEValues(const char *text)
{
    if (text == NULL)
        return -1;
    char *copy = strdup(text);
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    bool seen[256] = {};
    int count = 0;
    char *cursor = copy;
    for (char *word; (word = a_getNextWord_(&cursor)) != NULL; count++) {
        int value = isint_(word) ? my_atoi(word, 256, -1) : INT_MAX;
        int err = 0;
        if (value == INT_MAX)
            err = ZUKE_SUCCESS_EVALUE;
        else if (seen[value])
            err = ZUKE_SUCCESS_EVALUE_REPEATED;
        if (err != 0) {
            fprintf(stderr, "%s: ", word);
            free(copy);
            zukerrno = err;
            return -1;
        }
        seen[value] = true;
    }
    free(copy);
    if (count == 0) {
        fprintf(stderr, "%s: ", text);
        zukerrno = ZUKE_SUCCESS_EVALUE_NONE;
        return -1;
    }
    return 0;
}
