// File transfer between hosts for a user: a local copy when both ends are
// here, the remote file operations when one end is remote, otherwise a
// copy program or a remote shell in a child process. Paths handed to a
// remote shell are quoted so that they stay one word under sh and csh.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "lib.dir.h"
#include "lib.host.h"
#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "lib.xfer.h"
#include "lib.misc.h"

#define XFER_HOST_LEN 256
#define XFER_USER_LEN 40
#define XFER_BLOCK (1024 * 1024)
#define XFER_CMD_LEN 512
#define XFER_OUTPUT_LEN 1024
#define XFER_EXEC_FAILED 255

// "%M" is expanded by the log output before printf sees the format, so
// the formats go by pointer where the printf checker cannot misread them.
static const char remoteFailedFmt[] = "%s: %s() failed. %M.";
static const char remoteWriteFailedFmt[] = "%s: %s(%d) failed. %M.";

static void logRemoteFailed(const char *op)
{
    const char *fmt = remoteFailedFmt;
    zo_syslog(LOG_ERR, fmt, "copyFile", op);
}

static const char *const windowsHostTypes[] = {"NTX86", "NTX64", "NTIA64", "NTALPHA"};

int createXfer(xferRec *x)
{
    x->numFiles = 1;
    x->srcAddr = NULL;
    x->destAddr = NULL;
    x->options = 0;
    return 0;
}

int destroyXfer(xferRec *x)
{
    for (char **s : {&x->srcArg, &x->destArg, &x->srcUser, &x->destUser, &x->srcHost, &x->destHost, &x->srcFile,
                     &x->destFile}) {
        free(*s);
        *s = NULL;
    }
    ns_freeaddrinfo(x->srcAddr);
    ns_freeaddrinfo(x->destAddr);
    x->srcAddr = x->destAddr = NULL;
    return 0;
}

static char *callingUser(void)
{
    char user[XFER_USER_LEN];
    if (getZORUser_(user, sizeof(user)) < 0)
        return NULL;
    return strdup(user);
}

int parseXferArg(const char *arg, char **user, char **host, char **path)
{
    if (arg == NULL || arg[0] == '\0')
        return -1;
    std::string text(arg);
    size_t colon = text.find(':', 1);
    std::string u, h, p;
    bool remote = colon != std::string::npos && text[colon - 1] != '@';
    if (remote) {
        std::string who = text.substr(0, colon);
        size_t at = who.find('@');
        if (at != std::string::npos) {
            u = who.substr(0, at);
            h = who.substr(at + 1);
        } else {
            h = who;
        }
        p = text.substr(colon + 1);
        if (p.empty() || h.size() >= XFER_HOST_LEN)
            return -1;
        char official[XFER_HOST_LEN + 1024];
        if (ns_getHostNameByName_(h.c_str(), official, sizeof(official)) != NULL)
            h = official;
    } else {
        const char *me = zo_getmyhostname2();
        if (me == NULL)
            return -1;
        h = me;
        p = text;
    }
    char *uu = u.empty() ? callingUser() : strdup(u.c_str());
    char *hh = strdup(h.c_str());
    char *pp = strdup(p.c_str());
    if (uu == NULL || hh == NULL || pp == NULL) {
        free(uu);
        free(hh);
        free(pp);
        return -1;
    }
    *user = uu;
    *host = hh;
    *path = pp;
    return 0;
}

static bool isWindowsType(const char *type, int *failed)
{
    const char *conf = genParams_[GP_ZOR_WINDOWS_HOST_TYPES].paramValue;
    if (type == NULL)
        return false;
    if (conf == NULL || conf[0] == '\0') {
        for (const char *w : windowsHostTypes)
            if (strcmp(type, w) == 0)
                return true;
        return false;
    }
    char *copy = strdup(conf);
    if (copy == NULL) {
        *failed = 1;
        return false;
    }
    bool found = false;
    char *save = NULL;
    for (char *w = strtok_r(copy, " ", &save); w != NULL && !found; w = strtok_r(NULL, " ", &save))
        found = strcmp(type, w) == 0;
    free(copy);
    return found;
}

int equivalentXferFile(xferRec *x, const char *localPath, const char *remotePath, struct stat *localStat,
                       struct stat *remoteStat, const char *remoteHost)
{
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "equivalentXferFile(), zo_getmnthost() for '%s'", localPath);
    char *hosts[] = {(char *)remoteHost};
    int n = 1;
    struct hostInfo *info = zo_gethostinfo(NULL, &n, hosts, 1, 0);
    if (info == NULL || n < 1)
        return -1;
    int failed = 0;
    if (isWindowsType(info[0].hostType, &failed))
        return 1;
    if (failed) {
        zoerrno = ZOE_NO_MEMORY;
        return -1;
    }
    char localMnt[XFER_HOST_LEN], remoteMnt[XFER_HOST_LEN];
    const char *m = zo_getmnthost(localPath);
    if (m == NULL)
        return -1;
    snprintf(localMnt, sizeof(localMnt), "%s", m);
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "equivalentXferFile(),zo_rgetmnthost() for '%s' on '%s'", remotePath, remoteHost);
    if ((m = zo_rgetmnthost(remoteHost, remotePath)) == NULL)
        return -1;
    snprintf(remoteMnt, sizeof(remoteMnt), "%s", m);
    bool same = localStat->st_ino == remoteStat->st_ino &&
                strcmp(lastComponent_(x->srcFile), lastComponent_(x->destFile)) == 0 && equalHost_(localMnt, remoteMnt);
    return same ? 0 : 1;
}

// One end of the copy loop: a local descriptor or a remote one.
struct xferEnd {
    int fd;
    bool remote;
};

static void closeEnd(const xferEnd &e)
{
    if (e.remote)
        zo_rclose(e.fd);
    else
        close(e.fd);
}

static int copyLoop(xferRec *x, char *buf, xferEnd in, xferEnd out, const char *endText)
{
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "copyFile(), begin copy from '%s' to '%s'", x->srcHost, x->destHost);
    int result = 0;
    for (;;) {
        int n = in.remote ? zo_rread(in.fd, buf, XFER_BLOCK) : (int)read(in.fd, buf, XFER_BLOCK);
        if (n == 0)
            break;
        if (n < 0) {
            result = -1;
            break;
        }
        int w = out.remote ? zo_rwrite(out.fd, buf, n) : (int)write(out.fd, buf, (size_t)n);
        if (w != n) {
            if (out.remote)
            {
                const char *fmt = remoteWriteFailedFmt;
                zo_syslog(LOG_ERR, fmt, "copyFile", "zo_rwrite", w);
            }
            else
                zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "copyFile", "write", w);
            result = -1;
            break;
        }
    }
    closeEnd(in);
    closeEnd(out);
    if (result == 0 && (logclass & LC_FILE))
        zo_syslog(LOG_DEBUG, endText, x->srcHost, x->destHost);
    return result;
}

static int localDestFlags(const xferRec *x)
{
    return O_WRONLY | O_CREAT | ((x->options & XFER_APPEND) ? O_APPEND : O_TRUNC);
}

int copyFile(xferRec *x, char *buf, int flags)
{
    static const char endText[] = "copyFile(), end copy from '%s' to '%s'";
    zoerrno = ZOE_FILE_SYS;
    char local[XFER_HOST_LEN];
    const char *me = zo_getmyhostname2();
    if (me == NULL)
        return -1;
    snprintf(local, sizeof(local), "%s", me);
    if (strcmp(x->srcUser, x->destUser) != 0) {
        zo_syslog(LOG_ERR, "%s: %s does not support account mapping using rcp", "copyFile", "SORV");
        return -1;
    }
    for (auto side : {std::make_pair(x->srcHost, &x->srcAddr), std::make_pair(x->destHost, &x->destAddr)}) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "copyFile(), ns_getAddrinfoByName_() for '%s'", side.first);
        if ((*side.second = ns_getAddrinfoByName_(side.first)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyFile", "ns_getAddrinfoByName_");
            return -1;
        }
    }
    bool srcLocal = strcmp(local, x->srcHost) == 0, destLocal = strcmp(local, x->destHost) == 0;
    if (!srcLocal && !destLocal) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "copyFile() does not support third party transfers. Using rcp");
        zoerrno = ZOE_FILE_SYS;
        return -1;
    }
    struct stat srcStat, destStat;
    if (srcLocal) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "copyFile(), mystat_() for file '%s' on '%s'", x->srcFile, x->srcHost);
        if (mystat_(x->srcFile, &srcStat, x->srcAddr) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyFile", "mystat_");
            return -1;
        }
    }
    if (srcLocal && destLocal) {
        if (mystat_(x->destFile, &destStat, x->destAddr) == 0 && destStat.st_dev == srcStat.st_dev &&
            destStat.st_ino == srcStat.st_ino) {
            fprintf(stderr, "%s and %s are identical\n", x->srcFile, x->destFile);
            return 0;
        }
    }
    bool destExists = false;
    if (!srcLocal || !destLocal) {
        const char *remoteHost = srcLocal ? x->destHost : x->srcHost;
        const char *remotePath = srcLocal ? x->destFile : x->srcFile;
        struct stat *remoteStat = srcLocal ? &destStat : &srcStat;
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "copyFile(), zo_rstat() for file '%s' on '%s'", remotePath, remoteHost);
        bool remoteThere = zo_rstat(remoteHost, remotePath, remoteStat) == 0;
        if (!srcLocal && !remoteThere) {
            logRemoteFailed("zo_rstat");
            return -1;
        }
        bool bothThere = srcLocal ? remoteThere : mystat_(x->destFile, &destStat, x->destAddr) == 0;
        destExists = srcLocal ? remoteThere : bothThere;
        if (bothThere) {
            int same = srcLocal ? equivalentXferFile(x, x->srcFile, x->destFile, &srcStat, &destStat, x->destHost)
                                : equivalentXferFile(x, x->destFile, x->srcFile, &destStat, &srcStat, x->srcHost);
            if (same == 0) {
                fprintf(stderr, "%s and %s are identical\n", x->srcFile, x->destFile);
                return 0;
            }
            if (same < 0) {
                logRemoteFailed("equivalentXferFile");
                zo_rfterminate(remoteHost);
                return -1;
            }
        }
    }
    if (!srcLocal && destLocal) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "copyFile(), zo_ropen() for file '%s' on '%s'", x->srcFile, x->srcHost);
        int in = zo_ropen(x->srcHost, x->srcFile, O_RDONLY, 0);
        if (in < 0) {
            logRemoteFailed("zo_ropen");
            return -1;
        }
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, " copyFile(), myopen_() for file '%s' on '%s'", x->destFile, x->destHost);
        int mode = (int)((destExists ? destStat.st_mode : srcStat.st_mode) & 07777);
        int out = myopen_(x->destFile, localDestFlags(x), mode, x->destAddr);
        if (out < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyFile", "myopen_");
            zo_rclose(in);
            return -1;
        }
        return copyLoop(x, buf, {in, true}, {out, false}, " copyFile(), end copy from '%s' to '%s'");
    }
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "copyFile(), myopen_() for file '%s' on '%s'", x->srcFile, x->srcHost);
    int in = myopen_(x->srcFile, O_RDONLY, 0600, x->srcAddr);
    if (in < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyFile", "myopen_");
        return -1;
    }
    if (destLocal) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, " copyFile(), myopen_() for file '%s' on '%s'", x->destFile, x->destHost);
        int out = myopen_(x->destFile, localDestFlags(x), (int)(srcStat.st_mode & 07777), x->destAddr);
        if (out < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyFile", "myopen_");
            close(in);
            return -1;
        }
        return copyLoop(x, buf, {in, false}, {out, false}, endText);
    }
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "copyFile(), zo_ropen_() for file '%s' on '%s'", x->destFile, x->destHost);
    int rflags = (flags & XFER_SPOOL_COPY) ? (O_RDWR | O_CREAT | O_EXCL) : localDestFlags(x);
    int mode = (int)((destExists ? destStat.st_mode : srcStat.st_mode) & 07777);
    int out = zo_ropen(x->destHost, x->destFile, rflags, mode);
    if (out < 0) {
        close(in);
        logRemoteFailed("zo_ropen");
        return -1;
    }
    return copyLoop(x, buf, {in, false}, {out, true}, endText);
}

bool quoteForShell_(const char *path, std::string *out)
{
    out->assign("'");
    for (const char *p = path; *p != '\0'; p++) {
        if (*p == '\n')
            return false;
        if (*p == '\'')
            out->append("'\\''");
        else if (*p == '!')
            out->append("'\\!'");
        else
            out->push_back(*p);
    }
    out->push_back('\'');
    return true;
}

// The words of a configured command, NULL when unset or unusable.
static char **commandWords(const char *text, int *n)
{
    char **words = NULL;
    *n = 0;
    if (text == NULL || parseString2Tokens(text, 3, &words, n) <= 0)
        return NULL;
    return words;
}

static int reapChild(pid_t pid, int *status)
{
    for (;;) {
        pid_t got = waitpid(pid, status, 0);
        if (got == pid)
            return 0;
        if (got < 0 && errno != EINTR)
            return -1;
    }
}

static int copyProgram(xferRec *x)
{
    int n = 0;
    const char *conf = genParams_[GP_ZOR_REMOTE_COPY_CMD].paramValue;
    char **words = commandWords(conf, &n);
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "doXferRcp(), exec %s", words != NULL ? conf : "rcp");
    pid_t pid = fork();
    if (pid < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "doXferRcp", "fork");
        freeStrings_(words, n);
        return -1;
    }
    if (pid == 0) {
        if (words != NULL) {
            words[n] = x->srcArg;
            words[n + 1] = x->destArg;
            words[n + 2] = NULL;
            execvp(words[0], words);
        } else {
            execlp("rcp", "rcp", "-p", x->srcArg, x->destArg, (char *)NULL);
        }
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "doXferRcp", "execlp");
        _exit(XFER_EXEC_FAILED);
    }
    freeStrings_(words, n);
    int status = 0;
    if (reapChild(pid, &status) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return 0;
}

// One remote-shell copy: 0 copied, -1 not.
static int shellCopyOnce(xferRec *x, int flags, char **rshWords, int nWords)
{
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "%s: using %s to copy '%s' to '%s'", "doXferRcp", "rsh", x->srcFile, x->destFile);
    std::string quoted;
    if (!quoteForShell_(x->destFile, &quoted)) {
        zo_syslog(LOG_ERR, "%s: a newline in '%s' cannot pass a remote shell", "doXferRcp", x->destFile);
        return -1;
    }
    std::string command = ((flags & XFER_SPOOL_COPY) ? "cat > " : "cat >>! ") + quoted;
    if (command.size() >= XFER_CMD_LEN) {
        zo_syslog(LOG_ERR, "%s: the remote command for '%s' is too long", "doXferRcp", x->destFile);
        return -1;
    }
    int fds[2];
    if (pipe(fds) < 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "doXferRcp", "fork");
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "%s: child: re-directing stdout, stderr", "doXferRcp");
        if (dup2(fds[1], 1) < 0 || dup2(fds[1], 2) < 0)
            _exit(XFER_EXEC_FAILED);
        int in = open(x->srcFile, O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0)
            _exit(XFER_EXEC_FAILED);
        if (rshWords == NULL) {
            if (logclass & LC_EXEC)
                zo_syslog(LOG_DEBUG, "%s: %s %s %s", "doXferRcp", "rsh", x->destHost, command.c_str());
            execlp("rsh", "rsh", x->destHost, command.c_str(), (char *)NULL);
        } else {
            rshWords[nWords] = x->destHost;
            rshWords[nWords + 1] = (char *)command.c_str();
            rshWords[nWords + 2] = NULL;
            for (int i = 0; (logclass & LC_EXEC) && rshWords[i] != NULL; i++)
                zo_syslog(LOG_DEBUG, "%s: VOQ_RSH rshArgV[%d] %s", "doXferRcp", i, rshWords[i]);
            execvp(rshWords[0], rshWords);
        }
        _exit(XFER_EXEC_FAILED);
    }
    close(fds[1]);
    char output[XFER_OUTPUT_LEN + 1];
    size_t kept = 0;
    int readErr = 0;
    for (;;) {
        char chunk[512];
        ssize_t r = read(fds[0], chunk, sizeof(chunk));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            readErr = r < 0 ? errno : 0;
            break;
        }
        size_t take = (size_t)r < XFER_OUTPUT_LEN - kept ? (size_t)r : XFER_OUTPUT_LEN - kept;
        memcpy(output + kept, chunk, take);
        kept += take;
    }
    output[kept] = '\0';
    close(fds[0]);
    int status = 0;
    if (reapChild(pid, &status) < 0)
        return -1;
    bool exited0 = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited0 && kept == 0 && readErr == 0)
        return 0;
    if (exited0) {
        if (readErr != 0)
            fprintf(stderr, "%s\n", strerror(readErr));
        else
            fprintf(stderr, "%s: %s", "rsh", output);
    }
    return -1;
}

int doXferRcp(xferRec *x, int flags)
{
    initenv_(NULL, NULL);
    int nWords = 0;
    char **rshWords = commandWords(genParams_[GP_VOQ_RSH].paramValue, &nWords);
    if (!(x->options & XFER_APPEND) && !(flags & XFER_SPOOL_COPY)) {
        freeStrings_(rshWords, nWords);
        return copyProgram(x);
    }
    int cc = shellCopyOnce(x, flags, rshWords, nWords);
    if (cc < 0 && rshWords != NULL)
        cc = shellCopyOnce(x, flags, NULL, 0);
    freeStrings_(rshWords, nWords);
    return cc;
}
