// Log output: every message goes, by level mask, to a log file named after
// the ident and the local host, to standard error, or to the system log.
// The file is opened, checked and closed for each message (a final symbolic
// link is never followed, and only a regular file with one link is written);
// a file that cannot be used sends the message to the system log instead.
#include "zo.h"
#include "lib.syslog.h"
#include "lib.err.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.osal.h"
#include "lib.param.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>


int logmask = 0;
int log_dest = ZO_LOGDEST_SYSLOG;

static char logfile[ZO_LOGPATH_SIZE];
static char perflogfile[ZO_LOGPATH_SIZE];
static char querylogfile[ZO_LOGPATH_SIZE];
static char dirpath[ZO_LOGPATH_SIZE];
static char logident[ZO_LOGIDENT_SIZE];
// The system log keeps the ident pointer, so the one it is opened with on
// an opening fall-back lives here rather than in the caller's text.
static char syslogIdent[ZO_LOGPATH_SIZE];
// Ident the system log was last opened with: closing the connection after
// each message forgets it, so each message opens it again.
static const char *syslogOpenIdent = NULL;
// Guards the file and standard-error writes; the system-log write is outside.
static int sysLogCs;
static int logmaxsize = 0;          /* megabytes; 0: no rotation */
static int logbackup = 0;
static time_t lastRotateTime = 0;

static char lastSysText[32768];
static int sysRepeatCount = 0;

#define LOG_IDENT_MAX 9             /* characters of the ident kept in logident */
#define SYSLOG_REPEAT_EVERY 10      /* identical system-log texts sent once per 11 */
#define LOG_MODE_SHARED 0666
#define LOG_MODE_PRIVATE 0644
#define ADMIN_DIR_MAX 1024

static const char *const kindPatterns[] = {
    "%s/%s.log.%s",
    "%s/%s.perflog.%s",
    "%s/%s.querylog.%s",
};

static char *kindPath(int kind)
{
    if (kind == ZO_LOG_PERF)
        return perflogfile;
    if (kind == ZO_LOG_QUERY)
        return querylogfile;
    return logfile;
}

// Composes the kind's file name into path (ZO_LOGPATH_SIZE bytes); false
// when it does not fit.
static bool composeLogName(char *path, int kind, const char *dir, const char *ident, const char *host)
{
    return composePath_(path, ZO_LOGPATH_SIZE, kindPatterns[kind], dir, ident, host) == 0;
}

enum logOpenResult { LOGF_OK, LOGF_NEW, LOGF_UNUSABLE, LOGF_FAILED };

// Opens a log file for appending. An existing file must be a regular file
// with one link (a final symbolic link or a directory counts as unusable);
// a missing one is created exclusively when create is set. The descriptor
// is returned in fd for LOGF_OK and LOGF_NEW; errno tells other failures.
static enum logOpenResult openLogFd(const char *path, bool create, int *fd)
{
    *fd = open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (*fd < 0) {
        if (errno == ENOENT && create) {
            *fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       LOG_MODE_SHARED);
            return *fd < 0 ? LOGF_FAILED : LOGF_NEW;
        }
        return (errno == ELOOP || errno == EISDIR) ? LOGF_UNUSABLE : LOGF_FAILED;
    }
    struct stat st;
    if (fstat(*fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        close(*fd);
        *fd = -1;
        return LOGF_UNUSABLE;
    }
    return LOGF_OK;
}

// Gives a newly created file to the administrator when running as root.
static void chownToAdmin(int fd)
{
    uid_t uid;
    gid_t gid;
    // When the change fails the file stays with the caller.
    if (getuid() == 0 && getAdminID(&uid, &gid) == 0)
        [[maybe_unused]] int changed = fchown(fd, uid, gid);
}

static void sendSyslog(int level, const char *fmt, va_list ap, int savedErrno)
{
    static char fmtBuf[ZO_ERRSTR_BUFSIZE];
    static char msg[sizeof(lastSysText)];

    if (level > LOG_DEBUG)
        level = LOG_DEBUG;
    formatLogMsg_(savedErrno, fmt, ap, fmtBuf, msg, sizeof(msg));
    if (syslogOpenIdent)
        openlog(syslogOpenIdent, LOG_PID, LOG_DAEMON);
    if (strcmp(msg, lastSysText) != 0) {
        syslog(level, "%s", msg);
        memcpy(lastSysText, msg, sizeof(lastSysText));
        sysRepeatCount = 0;
    } else if (++sysRepeatCount > SYSLOG_REPEAT_EVERY) {
        syslog(level, "%s", msg);
        sysRepeatCount = 0;
    }
    closelog();
}

void _zo_syslog(char *path, int level, const char *fmt, va_list ap, int kind)
{
    int saved = errno;
    bool levelOn = (logmask >> ((unsigned)level % 32)) & 1;

    if (log_dest == ZO_LOGDEST_STDERR && kind == ZO_LOG_MAIN) {
        if (levelOn) {
            critSectEnter_(&sysLogCs);
            errno = saved;
            verrlog_(level, stderr, fmt, ap);
            critSectLeave_(&sysLogCs);
        }
        return;
    }
    if (!levelOn)
        return;

    if (path && path[0] != '\0') {
        critSectEnter_(&sysLogCs);
        int fd;
        enum logOpenResult r = openLogFd(path, true, &fd);
        if (r == LOGF_OK || r == LOGF_NEW) {
            if (r == LOGF_NEW)
                chownToAdmin(fd);
            FILE *fp = fdopen(fd, "a");
            if (fp) {
                // The line that triggers a rotation goes into the rotated
                // copy through this stream; the next one starts a new file.
                if (r == LOGF_OK && time(NULL) - lastRotateTime >= 1)
                    zo_rotatelog();
                if (log_dest == ZO_LOGDEST_SYSLOG) {
                    closelog();
                    log_dest = ZO_LOGDEST_FILE;
                }
                errno = saved;
                if (kind == ZO_LOG_QUERY)
                    verrlogQuery_(fp, fmt, ap);
                else
                    verrlog_(level, fp, fmt, ap);
                fclose(fp);
                critSectLeave_(&sysLogCs);
                return;
            }
            close(fd);
        }
        // The file cannot be used: this one message goes to the system log;
        // the path stays, so the next message tries the file again.
        if (log_dest == ZO_LOGDEST_FILE) {
            log_dest = ZO_LOGDEST_SYSLOG;
            syslogOpenIdent = logident;
            openlog(logident, LOG_PID, LOG_DAEMON);
            setlogmask(logmask);
        }
        critSectLeave_(&sysLogCs);
    }
    sendSyslog(level, fmt, ap, saved);
}

void zo_syslog(int level, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    _zo_syslog(logfile, level, fmt, ap, ZO_LOG_MAIN);
    va_end(ap);
}

void zo_perflog(int level, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    _zo_syslog(perflogfile, level, fmt, ap, ZO_LOG_PERF);
    va_end(ap);
}

void zo_querylog(int level, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    _zo_syslog(querylogfile, level, fmt, ap, ZO_LOG_QUERY);
    va_end(ap);
}

// Sets the mode of a log file just opened or created in openLogFile.
static mode_t logFileMode(int kind, const char *ident)
{
    if (kind == ZO_LOG_MAIN &&
        (strcmp(ident, "sorv") == 0 || (logmask >= 255 && logmask <= 2047)))
        return LOG_MODE_SHARED;
    return LOG_MODE_PRIVATE;
}

static const char *tempDir(void)
{
    return zoTmpDir_ ? zoTmpDir_ : getTempDir_();
}

// Makes the kind's file usable in the configured directory, or else in the
// temporary directory; 0 when it can be used, -1 otherwise.
static int openLogFile(char *path, int kind, const char *ident, const char *host)
{
    int fd;
    enum logOpenResult r = openLogFd(path, true, &fd);
    if (r == LOGF_UNUSABLE)
        return -1;
    if (r == LOGF_FAILED) {
        const char *tmp = tempDir();
        mystrncpy(dirpath, tmp, sizeof(dirpath));
        if (!composeLogName(path, kind, tmp, ident, host))
            return -1;
        r = openLogFd(path, true, &fd);
        if (r != LOGF_OK && r != LOGF_NEW)
            return -1;
    }
    fchmod(fd, logFileMode(kind, ident));
    if (r == LOGF_NEW)
        chownToAdmin(fd);
    close(fd);
    if (kind == ZO_LOG_MAIN)
        log_dest = ZO_LOGDEST_FILE;
    return 0;
}

// The file name in the temporary directory, when the configured directory
// cannot be examined; 0 when it can be used.
static int openTempLogFile(char *path, int kind, const char *ident, const char *host)
{
    const char *tmp = tempDir();
    mystrncpy(dirpath, tmp, sizeof(dirpath));
    if (!composeLogName(path, kind, tmp, ident, host))
        return -1;
    int fd;
    enum logOpenResult r = openLogFd(path, true, &fd);
    if (r != LOGF_OK && r != LOGF_NEW)
        return -1;
    fchmod(fd, LOG_MODE_PRIVATE);
    if (r == LOGF_NEW)
        chownToAdmin(fd);
    close(fd);
    log_dest = ZO_LOGDEST_FILE;
    return 0;
}

void __zo_openlog(char *path, int kind, const char *ident, const char *logdir, int toStderr,
                  const char *maskName)
{
    const char *complaint = NULL;
    const char *slash = ident ? vyd_strrchr(ident, '/') : NULL;
    const char *base = slash ? slash + 1 : (ident ? ident : "");
    bool usable = false;

    if (logdir && strlen(logdir) > ZO_LOGPATH_SIZE) {
        // An over-long directory goes to the system log at once, keeping
        // the previous ident and mask.
    } else {
        mystrncpy(logident, base, LOG_IDENT_MAX + 1);
        critSectInit_(&sysLogCs);
        logmask = getLogMask(&complaint, maskName);
        if (toStderr) {
            log_dest = ZO_LOGDEST_STDERR;
            return;
        }
        const char *host = NULL;
        if (logdir && logdir[0] != '\0') {
            mystrncpy(dirpath, logdir, sizeof(dirpath));
            host = zo_getmyhostname2();
        }
        if (host && composeLogName(path, kind, logdir, base, host)) {
            int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                struct stat st;
                bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
                close(fd);
                usable = regular && openLogFile(path, kind, base, host) == 0;
            } else if (errno == ENOENT) {
                usable = openLogFile(path, kind, base, host) == 0;
            } else if (errno != ELOOP && errno != EISDIR) {
                usable = openTempLogFile(path, kind, base, host) == 0;
            }
        }
    }

    if (!usable) {
        log_dest = ZO_LOGDEST_SYSLOG;
        path[0] = '\0';
        mystrncpy(syslogIdent, base, sizeof(syslogIdent));
        syslogOpenIdent = syslogIdent;
        openlog(syslogIdent, LOG_PID, LOG_DAEMON);
        setlogmask(logmask);
    }
    if (complaint)
        zo_syslog(LOG_ERR, "%s", complaint);
}

// Opens with the real user id as the effective one, so files are created
// with the caller's own identity; answers the result of switching back.
static int openAsRealUser(int kind, const char *ident, const char *logdir, int toStderr,
                          const char *maskName)
{
    uid_t euid = geteuid();
    // When the switch fails the open runs with the current effective user.
    [[maybe_unused]] int switched = seteuid(getuid());
    __zo_openlog(kindPath(kind), kind, ident, logdir, toStderr, maskName);
    return seteuid(euid);
}

int _zo_openlog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    return openAsRealUser(ZO_LOG_MAIN, ident, logdir, toStderr, maskName);
}

int _zo_openperflog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    return openAsRealUser(ZO_LOG_PERF, ident, logdir, toStderr, maskName);
}

int _zo_openquerylog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    return openAsRealUser(ZO_LOG_QUERY, ident, logdir, toStderr, maskName);
}

#define ZO_LOG_VERSION_DEFAULT "10.1"

int zo_openlog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    setLogVersion(ZO_LOG_VERSION_DEFAULT);
    return _zo_openlog(ident, logdir, toStderr, maskName);
}

int zo_openlog_version(const char *ident, const char *logdir, int toStderr, const char *maskName,
                       const char *version)
{
    setLogVersion(version);
    return _zo_openlog(ident, logdir, toStderr, maskName);
}

int zo_openperflog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    setLogVersion(ZO_LOG_VERSION_DEFAULT);
    return _zo_openperflog(ident, logdir, toStderr, maskName);
}

int zo_openquerylog(const char *ident, const char *logdir, int toStderr, const char *maskName)
{
    setLogVersion(ZO_LOG_VERSION_DEFAULT);
    return _zo_openquerylog(ident, logdir, toStderr, maskName);
}

void zo_setlogRotation(int sizeMB, int copies)
{
    if (sizeMB >= 1 && copies >= 1) {
        logmaxsize = sizeMB;
        logbackup = copies;
    }
}

int zo_rotatelog(void)
{
    return zo_rotatelog_r(logfile, logmaxsize, logbackup, dirpath, logident, &lastRotateTime);
}

// The name of rotated copy n of file; false when it would not fit.
static bool rotatedName(char *buf, size_t size, const char *file, int n)
{
    return composePath_(buf, size, "%s.%d", file, n) == 0;
}

int zo_rotatelog_r(const char *file, int sizeMB, int copies, const char *dir, const char *ident,
                   time_t *lastCheck)
{
    (void)dir;
    (void)ident;
    if (lastCheck)
        *lastCheck = time(NULL);
    if (!file || file[0] == '\0' || sizeMB < 1 || copies < 1)
        return 0;
    struct stat st;
    if (lstat(file, &st) < 0)
        return errno == ENOENT ? 0 : -1;
    if ((int64_t)st.st_size <= (int64_t)sizeMB << 20)
        return 0;
    // Failures of remove and rename leave the copies as they are.
    char from[PATH_MAX], to[PATH_MAX];
    if (rotatedName(to, sizeof(to), file, copies))
        remove(to);
    for (int n = copies; n >= 2; n--)
        if (rotatedName(from, sizeof(from), file, n - 1) && rotatedName(to, sizeof(to), file, n))
            rename(from, to);
    if (rotatedName(to, sizeof(to), file, 1))
        rename(file, to);
    return 0;
}

void zo_closelog(void)
{
    if (log_dest == ZO_LOGDEST_SYSLOG)
        closelog();
}

void zo_closelog_ext(void)
{
    logfile[0] = '\0';
}

void zo_changeSorvLog(int on)
{
    if (on != 1 || logfile[0] == '\0' || (logmask >= 255 && logmask <= 2047))
        return;
    int fd = open(logfile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            fchmod(fd, LOG_MODE_PRIVATE);
        close(fd);
    }
    log_dest = ZO_LOGDEST_SYSLOG;
}

char *getLogFile(void)
{
    return logfile;
}

char *setLogFile(const char *path)
{
    mystrncpy(logfile, path ? path : "", sizeof(logfile));
    return logfile;
}

void setLogVersion(const char *version)
{
    LOG_VERSION = version;
}

void setLog_dest(int dest)
{
    log_dest = dest;
}

int getLog_dest(void)
{
    return log_dest;
}

int _zo_getSysLogInfo(char *path, char *ident, char *dir, int *sizeMB, int *copies)
{
    if (path)
        memcpy(path, logfile, sizeof(logfile));
    if (ident)
        memcpy(ident, logident, sizeof(logident));
    if (dir)
        memcpy(dir, dirpath, sizeof(dirpath));
    if (sizeMB)
        *sizeMB = logmaxsize;
    if (copies)
        *copies = logbackup;
    return 0;
}

int getAdminID(uid_t *uid, gid_t *gid)
{
    return getAdminID_r(uid, gid);
}

// Owner of dir/name when it exists; 0 then, else -1.
static int fileOwner(const char *dir, const char *name, uid_t *uid, gid_t *gid)
{
    char path[PATH_MAX];
    struct stat st;
    if (composePath_(path, sizeof(path), "%s/%s", dir, name) < 0 || lstat(path, &st) < 0)
        return -1;
    *uid = st.st_uid;
    *gid = st.st_gid;
    return 0;
}

int getAdminID_r(uid_t *uid, gid_t *gid)
{
    const char *owner = genParams_[GP_VOQ_LOGFILE_OWNER].paramValue;
    if (!owner)
        owner = genParams_[GP_ZOR_LOGFILE_OWNER].paramValue;
    if (owner) {
        struct passwd *pw = getpwzoruser_(stripDomainFromUsrName(owner));
        if (pw) {
            *uid = pw->pw_uid;
            *gid = pw->pw_gid;
            return 0;
        }
    }

    const char *voq = genParams_[GP_ZOR_ENABLE_VOQ].paramValue;
    if (!voq || strcasecmp(voq, "n") != 0) {
        const char *dir = getenv("VOQ_CONFDIR");
        if (!dir)
            dir = "/etc";
        if (strlen(dir) > ADMIN_DIR_MAX)
            return -1;
        if (fileOwner(dir, "voq.conf", uid, gid) == 0)
            return 0;
    }

    const char *dir = getenv("ZOR_ENVDIR");
    if (!dir)
        dir = "/etc";
    if (strlen(dir) > ADMIN_DIR_MAX)
        return -1;
    return fileOwner(dir, "zor.conf", uid, gid);
}
