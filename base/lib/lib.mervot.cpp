// Runs the site programs of the server directory in short-lived children:
// as the requested user, with the authentication exchange's variables, the
// standard output collected whole (or the job's data fed to the standard
// input). The file that is checked is the file that is executed.
#include "lib.mervot.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.rdwr.h"
#include "lib.trivak.h"
#include "lib.err.h"

#define EDATA_CHUNK 16384
#define SUBMIT_PATH_LEN 1024    // 1023 characters and the zero
#define SHORT_PATH_LEN 256      // 255 characters and the zero
#define MAX_CLOSED_FD 65535
#define CHILD_FAILED 255

// "%M" is expanded by the log output: such formats go by pointer so that
// the printf checker does not misread them.
static const char failedIdZoFmt[] = "%s: %s(%d) failed. %M.";

int switchToUser_(const char *fname, const char *account, uid_t uid, gid_t gid)
{
    if (geteuid() != 0 && getuid() == uid && geteuid() == uid)
        return 0;
    if (setgid(gid) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "setgid");
        return -1;
    }
    if (account == NULL || initgroups(account, gid) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "initgroups");
        return -1;
    }
    if (zorSetXUid(0, uid, uid, uid, ZO_IDCALL(setuid)) < 0 || getuid() != uid ||
        geteuid() != uid) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setuid", (int)uid);
        return -1;
    }
    return 0;
}

void resetChildSignals_(void)
{
    for (int sig = 1; sig < 32; sig++)
        signal(sig, SIG_DFL);
    alarm(0);
}

void closeExtraFds_(void)
{
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > MAX_CLOSED_FD)
        limit = MAX_CLOSED_FD;
    for (int fd = 3; fd < limit; fd++)
        close(fd);
}

static void waitChild(pid_t pid, int *status)
{
    while (waitpid(pid, status, 0) < 0 && errno == EINTR)
        ;
}

// The program's path: "dir/file", or with an empty directory the file found
// through PATH (the same search execvp would make, done once here so that
// what is checked is what runs). -1 when it does not fit or is not found.
static int programPath(char *buf, size_t size, const char *dir, const char *file)
{
    if (dir == NULL)
        return -1;
    if (*dir != '\0')
        return composePath_(buf, size, "%s/%s", dir, file);
    const char *path = getenv("PATH");
    if (path == NULL || *path == '\0')
        path = "/bin:/usr/bin";
    for (const char *p = path;; p++) {
        const char *end = strchr(p, ':');
        size_t n = end != NULL ? (size_t)(end - p) : strlen(p);
        int composed = n == 0 ? composePath_(buf, size, "./%s", file)
                              : composePath_(buf, size, "%.*s/%s", (int)n, p, file);
        struct stat st;
        if (composed == 0 && stat(buf, &st) == 0 && S_ISREG(st.st_mode) &&
            access(buf, X_OK) == 0)
            return 0;
        if (end == NULL)
            break;
        p = end;
    }
    return -1;
}

// The server directory's program, or -1 when no server directory is known.
static int serverProgram(char *buf, size_t size, const char *file)
{
    const char *dir = genParams_[GP_ZOR_SERVERDIR].paramValue;
    if (dir == NULL || *dir == '\0')
        return -1;
    return programPath(buf, size, dir, file);
}

// Ends a run whose buffer could not be had: the child goes, the output is
// empty.
static int killChild(struct lenData *out, int fd, pid_t pid)
{
    close(fd);
    kill(pid, SIGKILL);
    int status;
    waitChild(pid, &status);
    out->len = 0;
    out->data = NULL;
    return -1;
}

static void runChild(const char *fname, int outFd, char **argv, uid_t uid,
                     struct authAuxInfo *aux)
{
    if (outFd != STDOUT_FILENO) {
        dup2(outFd, STDOUT_FILENO);
        close(outFd);
    }
    struct passwd *pw = getpwuid(uid);
    gid_t gid = pw != NULL ? pw->pw_gid : getgid();
    char account[ZO_USER_NAME_LEN];
    mystrncpy(account, pw != NULL ? pw->pw_name : "", sizeof(account));
    if ((pw == NULL && (geteuid() == 0 || getuid() != uid)) ||
        switchToUser_(fname, pw != NULL ? account : NULL, uid, gid) < 0)
        _exit(CHILD_FAILED);
    setTrivakEnvVars(aux);
    zorExecX(argv[0], argv, execvp);
    zo_syslog(LOG_DEBUG, "%s: execvp(%s) failed: %m", fname, argv[0]);
    _exit(CHILD_FAILED);
}

int getEData(struct lenData *out, char **argv, const char *zorUser, int,
             struct authAuxInfo *aux)
{
    static const char fname[] = "getEData";
    const char *fmt = failedNameZoFmt_;
    uid_t uid;

    if (argv == NULL || argv[0] == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (getOSUid_(zorUser, &uid) < 0) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, fmt, fname, "getOSUid_", zorUser != NULL ? zorUser : "");
        return -1;
    }
    int p[2];
    if (pipe(p) < 0) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "%s: pipe failed: %m", fname);
        zoerrno = ZOE_PIPE;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "%s: fork failed aborting child", fname);
        close(p[0]);
        close(p[1]);
        zoerrno = ZOE_FORK;
        return -1;
    }
    if (pid == 0) {
        close(p[0]);
        runChild(fname, p[1], argv, uid, aux);
    }

    close(p[1]);
    out->len = 0;
    out->data = (char *)malloc(EDATA_CHUNK + 1);
    if (out->data == NULL) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "%s: malloc failed: %m", fname);
        zoerrno = ZOE_NO_MEM;
        return killChild(out, p[0], pid);
    }
    int room = EDATA_CHUNK;
    for (;;) {
        ssize_t cc = read(p[0], out->data + out->len, (size_t)room);
        if (cc == 0)
            break;
        if (cc < 0) {
            if (authTrace_())
                zo_syslog(LOG_DEBUG, "%s: read error: %m", fname);
            if (errno == EINTR)
                continue;
            zo_syslog(LOG_ERR, "%s: <%s> read(%d): %m", fname, argv[0], room);
            break;
        }
        out->len += (int)cc;
        room -= (int)cc;
        if (room == 0) {
            char *grown = (char *)realloc(out->data, (size_t)out->len + EDATA_CHUNK + 1);
            if (grown == NULL) {
                if (authTrace_())
                    zo_syslog(LOG_DEBUG, "%s: realloc failed: %m", fname);
                zoerrno = ZOE_NO_MEM;
                free(out->data);
                return killChild(out, p[0], pid);
            }
            out->data = grown;
            room = EDATA_CHUNK;
        }
    }
    close(p[0]);
    out->data[out->len] = '\0';
    int status = 0;
    waitChild(pid, &status);

    const char *abortValue = getenv("ZUK_SUB_ABORT_VALUE");
    if (abortValue != NULL &&
        ((WIFEXITED(status) && WEXITSTATUS(status) == atoi(abortValue)) || WIFSIGNALED(status))) {
        free(out->data);
        out->data = NULL;
        out->len = 0;
        return -1;
    }
    if (out->len == 0) {
        free(out->data);
        out->data = NULL;
    }
    return 0;
}

int runEClient_(struct lenData *out, char **argv, struct authAuxInfo *aux)
{
    char user[ZO_USER_NAME_LEN];
    if (getZORUser_(user, sizeof(user)) != 0)
        return -1;
    return getEData(out, argv, user, 0, aux);
}

// The two submission programs differ only in their file name and lines.
struct submitProgram {
    const char *file;
    const char *pathFmt;
    const char *statFmt;
    int logRunFailure;
};

static int runSubmitProgram(const struct submitProgram *prog, struct lenData *out, const char *dir)
{
    char path[SUBMIT_PATH_LEN];
    char arg[] = "-r";
    char *argv[3] = {path, dir != NULL ? arg : NULL, NULL};

    out->len = 0;
    out->data = NULL;
    int found = dir != NULL ? programPath(path, sizeof(path), dir, prog->file)
                            : serverProgram(path, sizeof(path), prog->file);
    if (found < 0)
        mystrncpy(path, prog->file, sizeof(path));
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, prog->pathFmt, path);
    struct stat st;
    if (found < 0 || stat(path, &st) < 0) {
        if (found < 0)
            errno = ENOENT;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, prog->statFmt, path);
        zoerrno = ZOE_ESUB;
        return -1;
    }
    if (runEClient_(out, argv, NULL) < 0) {
        if (prog->logRunFailure && (logclass & LC_TRACE))
            zo_syslog(LOG_DEBUG, "runGaskol_(): runEClient <%s>", path);
        return -2;
    }
    return 0;
}

int runMervot_(struct lenData *out, const char *dir)
{
    static const struct submitProgram mervot = {
        "mervot", "runMervot(): mervot=<%s>", "runMervot: stat(%s) failed: %m", 0};
    return runSubmitProgram(&mervot, out, dir);
}

int runGaskol_(struct lenData *out, const char *dir)
{
    static const struct submitProgram gaskol = {
        "gaskol", "runGaskol_(): gaskol=<%s>", "runGaskol_(): stat(%s) failed: %m", 1};
    return runSubmitProgram(&gaskol, out, dir);
}

// The account the execution-environment program runs as; ends the child
// when it cannot be had.
static void ostrikAccount(const char *fname, char *name, size_t size, uid_t *uid, gid_t *gid)
{
    const char *fmt = failedNameZoFmt_;
    const char *configured = sudoParams_[SP_ZOR_OSTRIK_USER].paramValue;
    if (configured == NULL)
        configured = trustedGetenv_("ZORUSER");
    if (configured != NULL) {
        if (getOSUid_(configured, uid) < 0) {
            zo_syslog(LOG_ERR, fmt, fname, "getOSUid_", configured);
            _exit(CHILD_FAILED);
        }
    }
    const char *account = configured != NULL ? configured : trustedGetenv_("USER");
    struct passwd *pw = account != NULL ? getpwnam(account) : NULL;
    if (pw == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwnam",
                  account != NULL ? account : "");
        _exit(CHILD_FAILED);
    }
    if (configured == NULL)
        *uid = pw->pw_uid;
    *gid = pw->pw_gid;
    mystrncpy(name, pw->pw_name, size);
}

static void runOstrikChild(const char *fname, int p[2], char **argv)
{
    char account[ZO_USER_NAME_LEN];
    uid_t uid;
    gid_t gid;
    ostrikAccount(fname, account, sizeof(account), &uid, &gid);
    if (switchToUser_(fname, account, uid, gid) < 0)
        _exit(CHILD_FAILED);
    if (setpgid(0, getpid()) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "setpgid");
        _exit(CHILD_FAILED);
    }
    resetChildSignals_();
    close(p[1]);
    if (p[0] != STDIN_FILENO && dup2(p[0], STDIN_FILENO) < 0)
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(stdin,0)");
    closeExtraFds_();
    int ld = removeLDenvVariables();
    if (ld == -1)
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "removeLDenvVariables()", "LD_LIBRARY_PATH");
    else if (ld == -2)
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fname, "removeLDenvVariables()", "LD_PRELOAD");
    zorSetPgid();
    const char *execUser = getenv("ZUK_JOB_EXECUSER");
    if ((execUser == NULL || *execUser == '\0') && account[0] != '\0')
        putEnv("ZUK_JOB_EXECUSER", account);
    zorExecX(argv[0], argv, execvp);
    zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "execvp", argv[0]);
    _exit(CHILD_FAILED);
}

int runOstrik_(const char *option, int jobId, struct lenData *data, const char *dir)
{
    static const char fname[] = "runOstrik";
    char path[SHORT_PATH_LEN];
    int withR = option != NULL && strcmp(option, "-r") == 0 && dir != NULL;
    int dataLen = data != NULL ? data->len : 0;

    int found = withR ? programPath(path, sizeof(path), dir, "ostrik")
                      : serverProgram(path, sizeof(path), "ostrik");
    if (found < 0)
        mystrncpy(path, "ostrik", sizeof(path));
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG,
                  "%s: ostrik path, option and data length of job/task <%d> are <%s>, <%s> and <%d>",
                  fname, jobId, path, option != NULL ? option : "", dataLen);
    struct stat st;
    if (found < 0 || stat(path, &st) < 0) {
        if (found < 0)
            errno = ENOENT;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: Job/task <%d> ostrik will not be run, stat(%s) failed: %m",
                      fname, jobId, path);
        zoerrno = ZOE_ESUB;
        return -1;
    }
    char arg[] = "-r";
    char *argv[3] = {path, withR ? arg : NULL, NULL};

    int p[2];
    if (pipe(p) < 0) {
        zoerrno = ZOE_PIPE;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "fork");
        close(p[0]);
        close(p[1]);
        zoerrno = ZOE_FORK;
        return -1;
    }
    if (pid == 0)
        runOstrikChild(fname, p, argv);

    close(p[0]);
    if (dataLen > 0) {
        // A program that leaves without reading must not take the caller
        // with it through SIGPIPE.
        struct sigaction ignore = {}, old;
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old);
        int cc = b_write_fix(p[1], data->data, dataLen);
        sigaction(SIGPIPE, &old, NULL);
        if (cc != dataLen && (option == NULL || strcmp(option, "-p") != 0))
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "b_write_fix", dataLen);
    }
    close(p[1]);
    int status;
    waitChild(pid, &status);
    return 0;
}

char *runTundel_(const char *arg1, const char *arg2, char **errText)
{
    static const char fname[] = "runTundel";
    char path[SHORT_PATH_LEN];
    char user[ZO_USER_NAME_LEN];

    int found = serverProgram(path, sizeof(path), "tundel");
    if (found < 0)
        mystrncpy(path, "tundel", sizeof(path));
    const char *manager = getuid() == 0 ? trustedGetenv_("ZUK_MANAGERID") : NULL;
    if (manager != NULL) {
        const char *fmt = failedIdZoFmt;
        int id = atoi(manager);
        if (getZORUserByUid_((uid_t)id, user, sizeof(user)) != 0) {
            zo_syslog(LOG_ERR, fmt, fname, "getZORUserByUid_", id);
            return NULL;
        }
    } else if (getZORUser_(user, sizeof(user)) != 0) {
        const char *fmt = failedZoFmt_;
        zo_syslog(LOG_ERR, fmt, fname, "getZORUser_");
        return NULL;
    }
    struct stat st;
    if (found < 0 || stat(path, &st) < 0) {
        if (found < 0)
            errno = ENOENT;
        if (errText != NULL) {
            const char *why = strerror(errno);
            size_t size = strlen(path) + strlen(why) + sizeof("Checking file , ");
            *errText = (char *)malloc(size);
            if (*errText != NULL) {
                snprintf(*errText, size, "Checking file %s, %s", path, why);
            } else {
                if (authTrace_())
                    zo_syslog(LOG_DEBUG, "%s: malloc failed: %m", fname);
                zoerrno = ZOE_NO_MEM;
            }
        } else {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "stat", path);
        }
        return NULL;
    }
    char *argv[4] = {path, const_cast<char *>(arg1), const_cast<char *>(arg2), NULL};
    struct lenData out = {0, NULL};
    if (getEData(&out, argv, user, 0, NULL) < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getEData", path);
        return NULL;
    }
    return out.data;
}
