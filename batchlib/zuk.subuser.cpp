// The submitting user and shell: the account map of the user's .zorhosts,
// the shell's limits for the unset slots of a submission, a forwardable
// Kerberos ticket, and spool files copied and removed by a child that has
// given up the effective identity for the real one (group first, then user,
// each checked) and reports back over a pipe or its exit status.
#include "zuk.subuser.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "lib.cmdline.h"
#include "lib.confmisc.h"
#include "lib.cwd.h"
#include "lib.id.h"
#include "lib.limits.h"
#include "lib.rdwr.h"
#include "lib.rex.h"
#include "zuk.h"
#include "zuk.mervot.h"

#define ACCT_MAP_STEP 256
#define ACCT_FIELD_LEN 59
#define DEFAULT_SPOOL_DIR_LEN 256
#define LIMIT_INF_LOW 0xffffffffu
#define LIMIT_INF_HIGH 0x7fffffffu
#define CHILD_FAILED 255
#define USER_NAME_LEN 256

char *useracctmap = NULL;

static char defaultSpoolDirBuf[DEFAULT_SPOOL_DIR_LEN];
static bool defaultSpoolDirKnown = false;
static spoolFileInfoStruct childSpoolInfo;

int takeRealIdentity_(void)
{
    gid_t g = getgid();
    uid_t u = getuid();
    if (setresgid(g, g, g) < 0 || setresuid(u, u, u) < 0)
        return -1;
    return 0;
}

pid_t forkReporter_(int *end, const char *label)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) < 0) {
        if (label != NULL)
            zo_syslog(LOG_DEBUG, "%s: socketpair() failed, %m", label);
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        if (label != NULL)
            zo_syslog(LOG_DEBUG, "%s: fork() failed, %m", label);
        close(sv[0]);
        close(sv[1]);
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    close(sv[pid == 0 ? 0 : 1]);
    *end = sv[pid == 0 ? 1 : 0];
    return pid;
}

pid_t waitChild_(pid_t pid, int *status)
{
    pid_t got;
    while ((got = waitpid(pid, status, 0)) < 0 && errno == EINTR)
        ;
    return got;
}

// ---- Account map ------------------------------------------------------------

static bool isSpace(char c)
{
    return isspace((unsigned char)c) != 0;
}

int zuk_parseAcctMappingLine(const char *line, char **host, char **users, char **direction)
{
    if (line == NULL || host == NULL || users == NULL || direction == NULL)
        return -1;
    const char *p = line;
    while (isSpace(*p))
        p++;
    const char *h = p;
    while (*p != '\0' && !isSpace(*p))
        p++;
    std::string hostText(h, p);
    while (isSpace(*p))
        p++;
    if (hostText.empty() || hostText.find('"') != std::string::npos || *p == '\0')
        return -1;
    std::string list;
    if (*p == '"') {
        p++;
        while (isSpace(*p))
            p++;
        const char *close = strchr(p, '"');
        if (close == NULL || (close[1] != '\0' && !isSpace(close[1])))
            return -1;
        list.assign(p, close);
        while (!list.empty() && isSpace(list.back()))
            list.pop_back();
        if (list.empty())
            return -1;
        p = close + 1;
    } else {
        const char *u = p;
        while (*p != '\0' && !isSpace(*p))
            p++;
        list.assign(u, p);
        if (list.find('"') != std::string::npos)
            return -1;
    }
    while (isSpace(*p))
        p++;
    std::string dir;
    if (*p != '\0') {
        const char *d = p;
        while (*p != '\0' && !isSpace(*p))
            p++;
        dir.assign(d, p);
        if (dir != "recv" && dir != "send")
            return -1;
    }
    char *hh = strdup(hostText.c_str());
    char *uu = strdup(list.c_str());
    char *dd = dir.empty() ? NULL : strdup(dir.c_str());
    if (hh == NULL || uu == NULL || (!dir.empty() && dd == NULL)) {
        free(hh);
        free(uu);
        free(dd);
        return -1;
    }
    *host = hh;
    *users = uu;
    *direction = dd;
    return 0;
}

// Appends text to the map, which grows in steps of ACCT_MAP_STEP bytes.
static bool appendMap(char **map, size_t *size, const std::string &text)
{
    size_t used = strlen(*map);
    if (used + text.size() + 1 > *size) {
        size_t want = *size;
        while (used + text.size() + 1 > want)
            want += ACCT_MAP_STEP;
        char *grown = (char *)realloc(*map, want);
        if (grown == NULL)
            return false;
        *map = grown;
        *size = want;
    }
    memcpy(*map + used, text.c_str(), text.size() + 1);
    return true;
}

// The map entry of one used line ("" for a skipped one); false when memory
// runs out.
static bool mapEntry(const char *line, const char *file, std::string *entry)
{
    static const char fn[] = "acctMapGet()";
    char *host = NULL, *users = NULL, *dir = NULL;
    entry->clear();
    if (zuk_parseAcctMappingLine(line, &host, &users, &dir) < 0) {
        zo_syslog(LOG_DEBUG, "%s: invalid line <%s> in file <%s>", fn, line, file);
        return true;
    }
    std::string h = std::string(host).substr(0, ACCT_FIELD_LEN);
    std::string u = std::string(users).substr(0, ACCT_FIELD_LEN);
    bool recv = dir != NULL && strcmp(dir, "recv") == 0;
    free(host);
    free(users);
    free(dir);
    if (recv) {
        zo_syslog(LOG_DEBUG, "%s: Ignore line <%s> in file <%s>", fn, line, file);
        return true;
    }
    for (char &c : u)
        if (isSpace(c))
            c = ',';
    if (u != "+")
        *entry = h + " " + u + " ";
    return true;
}

char *acctMapGet(int *memFailed, const char *user)
{
    static const char fn[] = "acctMapGet()";
    struct passwd *pw = user != NULL ? getpwdirzoruser_(user) : NULL;
    if (pw == NULL) {
        zo_syslog(LOG_DEBUG, "%s: Fail to get password dir for user %s", fn, user != NULL ? user : "");
        return NULL;
    }
    uid_t owner = pw->pw_uid;
    std::string file = std::string(pw->pw_dir) + "/.zorhosts";
    // The file examined is the file read: open first, then look at it.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            zo_syslog(LOG_DEBUG, "%s: %s doesn't exist", fn, file.c_str());
        else
            zo_syslog(LOG_DEBUG, "%s: Fail to open file <%s>", fn, file.c_str());
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) < 0 || (st.st_uid != 0 && st.st_uid != owner) ||
        (st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        zo_syslog(LOG_ERR, "%s: Permissions on .zorhosts incorrect.", fn);
        close(fd);
        return NULL;
    }
    FILE *fp = fdopen(fd, "r");
    if (fp == NULL) {
        close(fd);
        zo_syslog(LOG_DEBUG, "%s: Fail to open file <%s>", fn, file.c_str());
        return NULL;
    }
    size_t size = ACCT_MAP_STEP;
    char *map = (char *)calloc(1, size);
    bool ok = map != NULL;
    std::string entry;
    for (char *line; ok && (line = getNextLine_(fp, 0)) != NULL;)
        ok = mapEntry(line, file.c_str(), &entry) && (entry.empty() || appendMap(&map, &size, entry));
    fclose(fp);
    if (!ok) {
        free(map);
        zukerrno = ZUKE_NO_MEM;
        if (memFailed != NULL)
            *memFailed = 1;
        return NULL;
    }
    return map;
}

// ---- Shell limits -----------------------------------------------------------

static const int64_t unlimitedMarker = (int64_t)(((uint64_t)LIMIT_INF_HIGH << 32) | LIMIT_INF_LOW);

int64_t convertRlimit(int64_t bytes, int exponent)
{
    if (bytes == unlimitedMarker)
        return -1;
    if (exponent < -1)
        return -1;
    if (bytes < 0)
        return -1;
    int steps = exponent <= 1 ? 1 : exponent;
    // 1024^7 no longer fits 64 bits: everything below it rounds up to 1.
    if (steps >= 7)
        return bytes > 0 ? 1 : 0;
    int64_t divisor = (int64_t)1 << (10 * steps);
    int64_t q = bytes / divisor + (bytes % divisor != 0 ? 1 : 0);
    return q < 0 ? -1 : q;
}

enum {
    SLOT_CPU = 0, SLOT_FSIZE = 1, SLOT_DATA = 2, SLOT_STACK = 3, SLOT_CORE = 4, SLOT_RSS = 5,
    SLOT_NOFILE = 6, SLOT_OPEN_MAX = 7, SLOT_SWAP = 8, SLOT_RUN = 9, SLOT_PROCESS = 10, SLOT_THREAD = 11
};

static bool sizeSlot(int slot)
{
    return slot == SLOT_FSIZE || slot == SLOT_DATA || slot == SLOT_STACK || slot == SLOT_CORE ||
           slot == SLOT_RSS || slot == SLOT_SWAP;
}

int getUserShellLimits(int *rLimits, int64_t *rLimits64)
{
    zoRlimit limits[ZUK_RLIM_NLIMITS];
    if (getLimits(limits) < 0)
        return -1;
    for (int slot = 0; slot < ZUK_RLIM_NLIMITS; slot++) {
        if (slot == SLOT_RUN || rLimits[slot] != -1 || rLimits64[slot] != -1)
            continue;
        struct rlimit rl;
        rlimitDecode_(&limits[slot], &rl, slot);
        int64_t value = rl.rlim_cur == RLIM_INFINITY ? unlimitedMarker : (int64_t)rl.rlim_cur;
        if (sizeSlot(slot)) {
            int64_t v = convertRlimit(value, slot == SLOT_FSIZE ? 1 : unifiedUnit);
            if (v <= INT32_MAX) {
                rLimits[slot] = (int)v;
                rLimits64[slot] = -1;
            } else {
                rLimits64[slot] = v;
            }
        } else {
            rLimits[slot] = value != unlimitedMarker && value >= 0 && value <= INT32_MAX ? (int)value : -1;
        }
    }
    return 0;
}

// ---- Kerberos ticket --------------------------------------------------------

static bool krbLogging(void)
{
    return logclassArray != NULL && logclassArray[LC2_KRB] == '1';
}

int getUserTGT(struct lenData *ticket)
{
    static const char fn[] = "getUserTGT";
    ticket->len = 0;
    ticket->data = NULL;
    if (krb5Init(zukParams[ZP_ZUK_KRB_LIB_PATH].paramValue, 0) < 0) {
        if (krbLogging())
            zo_syslog(LOG_DEBUG, "%s: initialize krb5 lib error!but job submission proceeds as normal", fn);
        return 0;
    }
    if (krb5_getforwardable_ticket(ticket) < 0) {
        free(ticket->data);
        ticket->len = 0;
        ticket->data = NULL;
        if (krbLogging())
            zo_syslog(LOG_DEBUG, "%s: get forwardable TGT error!but job submission proceeds as normal", fn);
    }
    return 0;
}

// ---- Spool files as the real user -------------------------------------------

char *getDefaultSpoolDir(void)
{
    const char *share = zukParams[ZP_ZUK_SHAREDIR].paramValue;
    const char *cluster = zo_getclustername();
    if (share == NULL || cluster == NULL)
        return NULL;
    int n = snprintf(defaultSpoolDirBuf, sizeof(defaultSpoolDirBuf), "%s/%s", share, cluster);
    if (n < 0 || (size_t)n >= sizeof(defaultSpoolDirBuf))
        return NULL;
    return defaultSpoolDirBuf;
}

int isDefSpoolDirDisable(void)
{
    const char *disable = zukParams[ZP_ZUK_DISABLE_DEFAULT_SPOOL_DIR].paramValue;
    if (disable == NULL || strcasecmp(disable, "y") != 0)
        return 0;
    struct parameterInfo *p = zuk_parameterinfo(NULL, NULL, 0);
    return p == NULL || p->JOB_SPOOL_DIR == NULL || p->JOB_SPOOL_DIR[0] == '\0';
}

// Waits for a spool child: 0 when it ended with status 0, else -1 with
// the batch error set.
static int spoolChildStatus(pid_t pid, const char *what)
{
    int status = 0;
    if (waitChild_(pid, &status) < 0) {
        perror(what);
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "Child process killed by signal.\n");
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    if (WEXITSTATUS(status) != 0) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}

spoolFileInfoStruct *chUserCopySpoolFile(char *path, int kind)
{
    if (!defaultSpoolDirKnown) {
        defaultSpoolDir = getDefaultSpoolDir();
        defaultSpoolDirKnown = true;
    }
    memset(&childSpoolInfo, 0, sizeof(childSpoolInfo));
    int fds[2];
    if (pipe(fds) < 0) {
        perror("chUserCopySpoolFile:pipe");
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    pid_t pid = fork();
    if (pid < 0) {
        perror("chUserCopySpoolFile:fork");
        close(fds[0]);
        close(fds[1]);
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    if (pid == 0) {
        close(fds[0]);
        spoolFileInfoStruct *r = NULL;
        if (takeRealIdentity_() == 0)
            r = copySpoolFile(path, kind);
        int err = errno;
        static spoolFileInfoStruct empty;
        bool sent = b_write_fix(fds[1], (const char *)(r != NULL ? r : &empty), sizeof(empty)) == sizeof(empty) &&
                    b_write_fix(fds[1], (const char *)&err, sizeof(err)) == sizeof(err);
        _exit(r != NULL && sent ? 0 : CHILD_FAILED);
    }
    close(fds[1]);
    int err = 0;
    bool got = b_read_fix(fds[0], (char *)&childSpoolInfo, sizeof(childSpoolInfo)) == sizeof(childSpoolInfo) &&
               b_read_fix(fds[0], (char *)&err, sizeof(err)) == sizeof(err);
    close(fds[0]);
    if (!got) {
        perror("chUserCopySpoolFile:read");
        spoolChildStatus(pid, "chUserCopySpoolFile:waitpid");
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    if (err > 0)
        errno = err;
    if (spoolChildStatus(pid, "chUserCopySpoolFile:waitpid") < 0)
        return NULL;
    return &childSpoolInfo;
}

int chUserRemoveSpoolFile(char *host, char *spoolPath)
{
    const char *dir = spoolPath != NULL ? getLowestDir_(spoolPath) : NULL;
    std::string target = dir != NULL ? dir : spoolPath != NULL ? spoolPath : "";
    pid_t pid = fork();
    if (pid < 0) {
        perror("chUserRemoveSpoolFile:fork");
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    if (pid == 0) {
        bool removed = takeRealIdentity_() == 0 && spoolPath != NULL &&
                       removeSpoolFile(host, (char *)target.c_str()) == 0;
        _exit(removed ? 0 : CHILD_FAILED);
    }
    return spoolChildStatus(pid, "chUserRemoveSpoolFile:waitpid");
}

// ---- The submitting user ----------------------------------------------------

struct lenData ed = {0, NULL};

// The directory the last getUserInfo found, for the jobs of a pack.
static char cwdCache[SUBREQ_CWD_LEN];

// The child's report: a status block before every data block.
struct childStatus {
    int failed;
    int sysErr;
    int baseErr;
    int batchErr;
};

static bool sendStatus(int fd, int failed)
{
    struct childStatus st = {failed, errno, zoerrno, zukerrno};
    return b_write_fix(fd, (const char *)&st, sizeof(st)) == (int)sizeof(st);
}

static bool sendBlock(int fd, const char *data, int len)
{
    return sendStatus(fd, 0) && b_write_fix(fd, (const char *)&len, sizeof(len)) == (int)sizeof(len) &&
           (len == 0 || b_write_fix(fd, data, len) == len);
}

static bool sendText(int fd, const char *text)
{
    return sendBlock(fd, text, text != NULL ? (int)strlen(text) + 1 : 0);
}

// The directory into the request's own buffer, its copy and the cache.
static int setCwd(struct submitReq *req, const char *dir)
{
    char *buf = (char *)realloc(req->cwd, SUBREQ_CWD_LEN);
    if (buf == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    req->cwd = buf;
    mystrncpy(req->cwd, dir, SUBREQ_CWD_LEN);
    char *copy = strdup(req->cwd);
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    free(req->subcwd);
    req->subcwd = copy;
    if (dir != cwdCache)
        mystrncpy(cwdCache, dir, sizeof(cwdCache));
    return 0;
}

[[noreturn]] static void userInfoChild(int fd, struct submit *sub, const char *user, bool runMervot)
{
    char dir[SUBREQ_CWD_LEN];
    bool ok = true;
    if (takeRealIdentity_() < 0) {
        zukerrno = ZUKE_SETUID_FAILED;
        ok = false;
    } else if (mygetwd_(dir) == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        ok = false;
    }
    if (ok) {
        dir[sizeof(dir) - 1] = '\0';
        if (!sendText(fd, dir))
            _exit(CHILD_FAILED);
        if (runMervot) {
            struct lenData out = {0, NULL};
            ok = runBatchMervot(&out, sub, MERVOT_MODE_SUBMIT) >= 0;
            if (ok && !sendBlock(fd, out.data, out.data != NULL ? out.len : 0))
                _exit(CHILD_FAILED);
        }
    }
    if (ok) {
        int memFailed = 0;
        char *map = acctMapGet(&memFailed, user);
        if (memFailed) {
            ok = false;
        } else if (!sendText(fd, map)) {
            _exit(CHILD_FAILED);
        }
    }
    if (!ok && !sendStatus(fd, 1))
        _exit(CHILD_FAILED);
    _exit(0);
}

// One data block of the child: NULL with *len 0 for an empty one; false
// with the batch error set when the report ends early or says it failed.
static bool readBlock(int fd, char **data, int *len, bool *childFailed)
{
    static const char fn[] = "getUserInfo()";
    struct childStatus st;
    *data = NULL;
    *len = 0;
    if (b_read_fix(fd, (char *)&st, sizeof(st)) != (int)sizeof(st)) {
        zo_syslog(LOG_DEBUG, "%s: read() failed, %m", fn);
        zukerrno = ZUKE_SYS_CALL;
        return false;
    }
    if (st.failed) {
        errno = st.sysErr;
        zoerrno = st.baseErr;
        zukerrno = st.batchErr;
        *childFailed = true;
        zo_syslog(LOG_DEBUG, "%s: Child report error, zukerrno=%d zoerrno=%d errno=%d", fn, zukerrno, zoerrno,
                  errno);
        return false;
    }
    int n = 0;
    if (b_read_fix(fd, (char *)&n, sizeof(n)) != (int)sizeof(n) || n < 0) {
        zo_syslog(LOG_DEBUG, "%s: read() failed, %m", fn);
        zukerrno = ZUKE_SYS_CALL;
        return false;
    }
    if (n == 0)
        return true;
    char *buf = (char *)malloc((size_t)n + 1);
    if (buf == NULL) {
        zo_syslog(LOG_DEBUG, "%s: malloc() failed, %m", fn);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    if (b_read_fix(fd, buf, n) != n) {
        zo_syslog(LOG_DEBUG, "%s: b_read_fix() failed, %m", fn);
        free(buf);
        zukerrno = ZUKE_SYS_CALL;
        return false;
    }
    buf[n] = '\0';
    *data = buf;
    *len = n;
    return true;
}

int getUserInfo(struct submitReq *req, struct submit *sub)
{
    static const char fn[] = "getUserInfo()";
    char user[USER_NAME_LEN];
    if (getZORUser_(user, sizeof(user)) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getZORUser_() failed, zoerrno=%d, errno=%d", fn, zoerrno, errno);
        return -1;
    }
    if (packMode && !enableGaskol && cwdCache[0] != '\0')
        return setCwd(req, cwdCache);

    bool needMervot = needInvokeGaskol(sub, 0) != 0;
    if (!needMervot && getuid() == geteuid()) {
        char dir[SUBREQ_CWD_LEN];
        if (mygetwd_(dir) == NULL) {
            zukerrno = ZUKE_SYS_CALL;
            return -1;
        }
        dir[sizeof(dir) - 1] = '\0';
        if (setCwd(req, dir) < 0)
            return -1;
        int memFailed = 0;
        char *map = acctMapGet(&memFailed, user);
        if (memFailed)
            return -1;
        free(useracctmap);
        useracctmap = map;
        return 0;
    }

    bool runMervot = (!packMode || enableGaskol) && needMervot;
    int fd = -1;
    pid_t pid = forkReporter_(&fd, fn);
    if (pid < 0)
        return -1;
    if (pid == 0)
        userInfoChild(fd, sub, user, runMervot);

    bool childFailed = false;
    char *dir = NULL, *edData = NULL, *map = NULL;
    int dirLen = 0, edLen = 0, mapLen = 0;
    bool ok = readBlock(fd, &dir, &dirLen, &childFailed);
    if (ok && (dir == NULL || dirLen > SUBREQ_CWD_LEN)) {
        zo_syslog(LOG_DEBUG, "%s: read() failed, %m", fn);
        zukerrno = ZUKE_SYS_CALL;
        ok = false;
    }
    ok = ok && setCwd(req, dir) == 0;
    ok = ok && (!runMervot || readBlock(fd, &edData, &edLen, &childFailed));
    ok = ok && readBlock(fd, &map, &mapLen, &childFailed);
    int failErrno = errno;
    close(fd);
    free(dir);
    if (ok) {
        if (runMervot) {
            free(ed.data);
            ed.data = edData;
            ed.len = edLen;
            edData = NULL;
        }
        free(useracctmap);
        useracctmap = map;
        map = NULL;
    }
    free(edData);
    free(map);

    int status = 0;
    if (waitChild_(pid, &status) < 0) {
        zo_syslog(LOG_DEBUG, "%s: waitpid() failed, %m", fn);
        if (ok)
            zukerrno = ZUKE_SYS_CALL;
        ok = false;
        failErrno = errno;
    }
    if (!ok) {
        errno = failErrno;
        zo_syslog(LOG_DEBUG, "%s: failed, %m", fn);
        return -1;
    }
    return 0;
}
