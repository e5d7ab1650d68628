// Job spooling: a job's input or command file is copied into a per-job
// directory under the cluster's job spool directory, on the first host of a
// small list of spool hosts that still works (locally, or through the file
// transfer), and removed again when the submission fails. The per-job name
// carries the submission host, the spool host, the time and the process id,
// and the copy is created exclusively, so two submissions never share one.
#include "zuk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "lib.host.h"
#include "lib.id.h"
#include "lib.initenv.h"
#include "lib.msleep.h"
#include "lib.sig.h"
#include "lib.xfer.h"
#include "zuk.spool.h"

// Places job files on a spool host and deletes them again. A copy runs from copySpoolFile through
// spoolTo to copyFileToHost, which picks cpLocalFiles or cpRemoteFiles by comparing official host
// names. The outcome steers spoolTo: success ends its loop, an existing target leads to a new name
// on the same host, and a failure drops that host from the list. The local host name, the spool
// directory, the host list and the last result live in static storage, so a later call can
// overwrite what an earlier one returned. For deletion, getSpoolHostBySpoolFile reads the host out
// of a path and removeSpoolFile takes host and path.
#define SPOOL_HOST_LEN 256
#define SPOOL_SUBDIR_LEN 4352
// Holds "@host:path" with its terminator: a path of SPOOL_MAX_PATH (4094) plus the two marks and
// the NUL leaves 257 bytes for the host name.
#define SPOOL_DEST_ARG_LEN 4354
#define SPOOL_MAX_PATH 4094
#define SPOOL_BASE_LEN 255
#define SPOOL_RM_CMD_LEN 4128
#define SPOOL_LIST_MAX_AGE 300
#define SPOOL_LOCAL_BLOCK 512
#define SPOOL_REMOTE_BLOCK (1024 * 1024)
#define SPOOL_USER_LEN 512

// Takes the routine's name and the failed call's name, in that order. The %m stands for errno, so
// log before anything else can change it.
static const char sysFailedFmt[] = "%s: %s() failed, %m.";

char *defaultSpoolDir = NULL;
struct spoolListHeader *okHostsListPtr_ = NULL;

// The one result buffer of copySpoolFile, which returns its address: the next call clears it, so a
// caller copies what it wants to keep and must not free it.
static spoolFileInfoStruct spoolInfo;
static char localHost[SPOOL_HOST_LEN];
static char *returnLocalHostPtr = NULL;
static char spoolDir[ZUK_SPOOL_PATH_LEN];
// The last directory findSpoolDir returned, pointing into spoolDir, perhaps past leading blanks.
// It is also the fallback of the next call when no JOB_SPOOL_DIR is configured.
static char *returnStringPtr = NULL;
static char spoolHostBuf[ZUK_SPOOL_PATH_LEN];

static bool spoolTracing(void)
{
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

// The format must hold exactly one %s, which receives the routine's name.
static void trace(const char *fmt, const char *fn)
{
    if (spoolTracing())
        zo_syslog(LOG_DEBUG, fmt, fn);
}

// Copies src into a field of size bytes; false when it does not fit.
static bool fits(char *field, size_t size, const char *src)
{
    size_t n = strlen(src);
    // Equality is refused too, because the terminator needs a byte: a field of 4 takes "abc" but
    // not "abcd". A refused field is left as it was.
    if (n >= size)
        return false;
    memcpy(field, src, n + 1);
    return true;
}

// The official name of host in buf, or the name itself when it does not
// resolve.
static const char *officialName(const char *host, char *buf, int size)
{
    if (ns_getHostNameByName_(host, buf, size) != NULL)
        return buf;
    snprintf(buf, (size_t)size, "%s", host);
    return buf;
}

// The name is looked up once and then served from localHost. A failure is not remembered, so the
// next call tries again. Unlike officialName, a name that does not resolve gives NULL here, not
// the unresolved name.
char *getLocalHostOfficialName(void)
{
    if (returnLocalHostPtr != NULL)
        return returnLocalHostPtr;
    char name[SPOOL_HOST_LEN];
    if (gethostname(name, sizeof(name)) < 0) {
        zo_syslog(LOG_ERR, sysFailedFmt, "getLocalHostOfficialName", "gethostname");
        zukerrno = ZUKE_SYS_CALL;
        return NULL;
    }
    // gethostname need not terminate a name that it had to cut.
    name[sizeof(name) - 1] = '\0';
    char official[SPOOL_HOST_LEN];
    if (ns_getHostNameByName_(name, official, sizeof(official)) == NULL)
        return NULL;
    snprintf(localHost, sizeof(localHost), "%s", official);
    returnLocalHostPtr = localHost;
    return returnLocalHostPtr;
}

// Trims spaces and tabs in place: the tail is overwritten, while the head is skipped by returning
// a later address. " /a b\t" gives "/a b". The result points into the caller's buffer, so it must
// not be freed on its own.
char *getTrimmedString(char *s)
{
    if (s == NULL)
        return NULL;
    while (*s == ' ' || *s == '\t')
        s++;
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        s[--n] = '\0';
    return s;
}

// The host is checked for NULL only and does not influence the choice. The order is JOB_SPOOL_DIR,
// the directory of the previous call, defaultSpoolDir, then zoTmpDir_. With none of them the
// result is an empty string, which spoolTo treats as an unusable host.
char *findSpoolDir(char *host)
{
    if (host == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return returnStringPtr;
    }
    struct parameterInfo *params = zuk_parameterinfo(NULL, NULL, 0);
    // The candidate is a copy of its own because returnStringPtr may point into spoolDir, the very
    // buffer written below.
    std::string candidate;
    if (params != NULL && params->JOB_SPOOL_DIR != NULL && params->JOB_SPOOL_DIR[0] != '\0')
        candidate = params->JOB_SPOOL_DIR;
    else if (returnStringPtr != NULL)
        candidate = returnStringPtr;
    // Keeps the part before the first '|', so "/a|/b" gives "/a". Without a '|', find returns npos
    // and the whole text stays.
    if (!candidate.empty())
        candidate = candidate.substr(0, candidate.find('|'));
    else if (defaultSpoolDir != NULL)
        candidate = defaultSpoolDir;
    else if (zoTmpDir_ != NULL)
        candidate = zoTmpDir_;
    snprintf(spoolDir, sizeof(spoolDir), "%s", candidate.c_str());
    returnStringPtr = getTrimmedString(spoolDir);
    return returnStringPtr;
}

// The spool-host list.

struct spoolListHeader *createListHeader(void)
{
    // The zeroed header starts with no elements and no best one; setting the creation time is what
    // lets updateSpoolHostsListIfOld judge its age.
    struct spoolListHeader *list = (struct spoolListHeader *)calloc(1, sizeof(*list));
    if (list != NULL)
        list->created = my_time(NULL);
    return list;
}

struct spoolListElement *createListElement(const char *name)
{
    if (name == NULL)
        return NULL;
    struct spoolListElement *e = (struct spoolListElement *)calloc(1, sizeof(*e));
    if (e != NULL)
        e->name = strdup(name);
    return e;
}

// Puts the new element at the front and leaves the best mark alone. The list owns the element from
// here on; the name was duplicated, so the caller keeps its own string.
struct spoolListElement *addElementToList(const char *name, struct spoolListHeader *list)
{
    if (name == NULL || list == NULL)
        return NULL;
    struct spoolListElement *e = createListElement(name);
    if (e == NULL)
        return NULL;
    e->next = list->first;
    list->first = e;
    return e;
}

// The element is not checked for membership. It should be on this list, or NULL, which makes
// getBestListElement fall back to the first element.
int setBestListElement(struct spoolListElement *element, struct spoolListHeader *list)
{
    if (list == NULL)
        return -1;
    list->best = element;
    return 0;
}

struct spoolListElement *getBestListElement(struct spoolListHeader *list)
{
    if (list == NULL)
        return NULL;
    return list->best != NULL ? list->best : list->first;
}

// Frees the element without unlinking it, so it must already be off its list, or its successor
// already saved.
int deleteListElement(struct spoolListElement *element)
{
    if (element == NULL)
        return -1;
    free(element->name);
    free(element);
    return 0;
}

// Unlinks and frees the element, so the caller's pointer is dead after a 0 from a list that had
// elements. An empty list also gives 0, but frees nothing; an element not found on the list gives
// -1.
int removeElementFromList(struct spoolListElement *element, struct spoolListHeader *list)
{
    if (element == NULL || list == NULL)
        return -1;
    if (list->first == NULL)
        return 0;
    // The mark is cleared before the element is freed, otherwise getBestListElement would hand out
    // freed memory.
    if (list->best == element)
        list->best = NULL;
    // Walking the addresses of the links lets the first element be removed in the same way as a
    // later one: *p is list->first or the next field of the element before.
    for (struct spoolListElement **p = &list->first; *p != NULL; p = &(*p)->next) {
        if (*p == element) {
            *p = element->next;
            return deleteListElement(element);
        }
    }
    return -1;
}

// Refuses a list that still has elements, since freeing the header would leak them. deleteList
// empties the list first.
int deleteListHeader(struct spoolListHeader *list)
{
    if (list == NULL || list->first != NULL)
        return -1;
    free(list);
    return 0;
}

int deleteList(struct spoolListHeader *list)
{
    if (list == NULL)
        return -1;
    while (list->first != NULL) {
        struct spoolListElement *e = list->first;
        // The successor is saved in the header before the element that names it is freed.
        list->first = e->next;
        deleteListElement(e);
    }
    list->best = NULL;
    return deleteListHeader(list);
}

// A new list holds just the local host, marked best. If the local name cannot be found the list is
// still returned, but empty, and copySpoolFile checks for that. A list already in okHostsListPtr_
// is not freed here.
struct spoolListHeader *createSpoolHostsList(void)
{
    struct spoolListHeader *list = createListHeader();
    const char *local = getLocalHostOfficialName();
    if (list != NULL && local != NULL)
        setBestListElement(addElementToList(local, list), list);
    okHostsListPtr_ = list;
    return list;
}

// The list passed in may be freed, so callers must go on with the returned one. Rebuilding also
// brings back a host that was removed after a failed copy.
struct spoolListHeader *updateSpoolHostsListIfOld(struct spoolListHeader *list, int maxAge)
{
    if (list == NULL) {
        okHostsListPtr_ = NULL;
        return NULL;
    }
    // The age must exceed the limit: with a maxAge of 300, a list of 300 seconds is kept and one
    // of 301 is rebuilt.
    if ((long)(my_time(NULL) - list->created) > (long)maxAge) {
        deleteList(list);
        list = createSpoolHostsList();
    }
    okHostsListPtr_ = list;
    return list;
}

struct spoolListHeader *getSpoolHostsList(void)
{
    return okHostsListPtr_;
}

// Creates the list on first use; later calls keep it or replace it by age.
struct spoolListHeader *createOrUpdateSpoolHostsList(int maxAge)
{
    static struct spoolListHeader *kept = NULL;
    kept = okHostsListPtr_ != NULL ? updateSpoolHostsListIfOld(okHostsListPtr_, maxAge) : createSpoolHostsList();
    return kept;
}

// Copies.

// Opens the per-job directory of dest, making it when it is missing. A
// directory that is a link, not a directory, someone else's, or writable by
// group or others is not used: the copy counts as existing, and the caller
// takes a new name.
static int openSpoolDir(const char *dest, int *dfd)
{
    std::string dir(dest);
    size_t slash = dir.rfind('/');
    // Takes the directory part: "/a/b/c" gives "/a/b", "/c" gives "/" and a bare "c" gives ".".
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    *dfd = open(dir.c_str(), flags);
    // Only a missing directory is created. It is then opened with the same flags and passes the
    // same checks as one that was there before.
    if (*dfd < 0 && errno == ENOENT) {
        if (spoolTracing())
            zo_syslog(LOG_ERR, "%s: %s '%s', spoolCopyStatus = SPOOL_COPY_FAILURE\n", "cpLocalFiles",
                      "Unable to create outputfile ", dest);
        if (createSpoolSubDir(dest) < 0)
            return SPOOL_COPY_FAILURE;
        *dfd = open(dir.c_str(), flags);
    }
    if (*dfd < 0) {
        // Something other than a directory holds the name.
        struct stat there;
        // lstat examines the name itself, so a link whose target is gone still counts as present
        // and leads to a new name instead of a failed host.
        if (lstat(dir.c_str(), &there) == 0)
            return SPOOL_COPY_EXISTS;
        zukerrno = ZUKE_SYS_CALL;
        return SPOOL_COPY_FAILURE;
    }
    struct stat st;
    // The checks use the open descriptor, not the path. cpLocalFiles creates the file relative to
    // that same descriptor, so a rename of the path in between cannot put the copy into an
    // unchecked directory.
    if (fstat(*dfd, &st) < 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(*dfd);
        *dfd = -1;
        return SPOOL_COPY_EXISTS;
    }
    return SPOOL_COPY_SUCCESS;
}

// Copies until end of file. An interrupted read is repeated, but a write that takes fewer bytes
// than were read ends the copy as a failure.
static int copyBlocks(int in, int out)
{
    char buf[SPOOL_LOCAL_BLOCK];
    for (;;) {
        ssize_t n = read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return SPOOL_COPY_SUCCESS;
        if (n < 0 || write(out, buf, (size_t)n) != n) {
            if (spoolTracing())
                zo_syslog(LOG_ERR, "%s: spoolCopyStatus = SPOOL_COPY_FAILURE %s", "cpLocalFiles",
                          "write operation failure");
            return SPOOL_COPY_FAILURE;
        }
    }
}

// Returns one of the three copy states. The source is opened first, so an unreadable source fails
// before a spool directory is made.
int cpLocalFiles(const char *srcPath, const char *spoolPath)
{
    if (srcPath == NULL || spoolPath == NULL)
        return SPOOL_COPY_FAILURE;
    int in = open(srcPath, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (spoolTracing())
            zo_syslog(LOG_ERR, "%s: %s, spoolCopyStatus = SPOOL_COPY_FAILURE\n", "cpLocalFiles",
                      "Unable to open source file ");
        return SPOOL_COPY_FAILURE;
    }
    int dfd = -1;
    int status = openSpoolDir(spoolPath, &dfd);
    int out = -1;
    if (status == SPOOL_COPY_SUCCESS) {
        const char *base = strrchr(spoolPath, '/');
        base = base != NULL ? base + 1 : spoolPath;
        // O_EXCL makes the creation itself the test for an existing file: of two processes that
        // try the same name, one gets EEXIST and reports SPOOL_COPY_EXISTS.
        out = openat(dfd, base, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (out < 0 && errno == EEXIST) {
            status = SPOOL_COPY_EXISTS;
        } else if (out < 0) {
            zukerrno = ZUKE_SYS_CALL;
            status = SPOOL_COPY_FAILURE;
        }
        close(dfd);
    }
    if (status == SPOOL_COPY_EXISTS && spoolTracing())
        zo_syslog(LOG_ERR, "%s: spoolCopyStatus = SPOOL_COPY_EXISTS\n", "cpLocalFiles");
    // A valid descriptor here means that directory and file were both opened, so the status now
    // depends on the copying alone.
    if (out >= 0) {
        status = copyBlocks(in, out);
        close(out);
    }
    close(in);
    return status;
}

// Tries copyFile first and falls back to doXferRcp when that fails or its block buffer cannot be
// allocated. After the argument check there is a single way out, so that the signals, the
// connection and the transfer record are restored or released on each path.
int cpRemoteFiles(const char *srcPath, const char *host, const char *spoolSubDir, const char *spoolPath)
{
    if (srcPath == NULL || host == NULL || spoolSubDir == NULL || spoolPath == NULL ||
        strstr(spoolPath, spoolSubDir) == NULL)
        return SPOOL_COPY_FAILURE;
    static const int quiet[] = {SIGTTIN, SIGTTOU, SIGINT, SIGUSR1};
    SIGFUNCTYPE saved[4];
    // The former handlers are kept and put back at the end; an early return between the two loops
    // would leave the process ignoring these signals.
    for (int i = 0; i < 4; i++)
        saved[i] = Signal_(quiet[i], SIG_IGN);
    int status = SPOOL_COPY_FAILURE;
    char official[SPOOL_HOST_LEN];
    officialName(host, official, sizeof(official));
    struct stat st;
    memset(&st, 0, sizeof(st));
    // The impossible size marks the record as unfilled: the target counts as existing when
    // zo_rstat returns 0 and has also replaced the -1.
    st.st_size = -1;
    // createXfer sets the count, the address lists and the options only:
    // the strings start NULL, so that a return before they are all filled
    // (the target there already, a step that fails) frees none unset.
    xferRec x;
    memset(&x, 0, sizeof(x));
    createXfer(&x);
    char *buf = NULL;
    char destArg[SPOOL_DEST_ARG_LEN];
    char user[SPOOL_USER_LEN];
    if (zo_rstat(official, spoolPath, &st) == 0 && st.st_size != -1) {
        if (spoolTracing())
            zo_syslog(LOG_ERR, "%s: spoolCopyStatus = SPOOL_COPY_EXISTS\n", "cpRemoteFiles");
        status = SPOOL_COPY_EXISTS;
    } else if ((size_t)snprintf(destArg, sizeof(destArg), "@%s:%s", host, spoolPath) >= sizeof(destArg) ||
               getZORUser_(user, sizeof(user)) < 0 || (x.srcArg = strdup(srcPath)) == NULL ||
               (x.destArg = strdup(destArg)) == NULL ||
               parseXferArg(x.srcArg, &x.srcUser, &x.srcHost, &x.srcFile) < 0 ||
               parseXferArg(x.destArg, &x.destUser, &x.destHost, &x.destFile) < 0) {
        status = SPOOL_COPY_FAILURE;
    } else if ((buf = (char *)malloc(SPOOL_REMOTE_BLOCK)) == NULL ||
               copyFile(&x, buf, XFER_SPOOL_COPY) < 0) {
        // The remote session is ended before the second transfer method is tried.
        zo_donerex();
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", "cpRemoteFiles", "IO_SPOOL", "try rcp...");
        status = doXferRcp(&x, XFER_SPOOL_COPY) >= 0 ? SPOOL_COPY_SUCCESS : SPOOL_COPY_FAILURE;
    } else {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "cpRemoteFiles(), copy file succeeded.");
        status = SPOOL_COPY_SUCCESS;
    }
    zo_donerex();
    for (int i = 0; i < 4; i++)
        Signal_(quiet[i], saved[i]);
    destroyXfer(&x);
    free(buf);
    return status;
}

// A SPOOL_COPY_EXISTS result is passed up without setting the batch error, since spoolTo answers
// it with another attempt.
int copyFileToHost(const char *srcPath, const char *host, const char *spoolSubDir, const char *baseName)
{
    if (srcPath == NULL || host == NULL || spoolSubDir == NULL || baseName == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return SPOOL_COPY_FAILURE;
    }
    const char *local = getLocalHostOfficialName();
    if (local == NULL)
        return SPOOL_COPY_FAILURE;
    char official[SPOOL_HOST_LEN];
    officialName(host, official, sizeof(official));
    // The 1 is the slash between directory and file name; the terminator is not counted. A
    // directory of 4000 bytes and a name of 93 make 4094, which is accepted, while a name of 94 is
    // refused.
    size_t length = strlen(spoolSubDir) + strlen(baseName) + 1;
    if (spoolTracing())
        zo_syslog(LOG_DEBUG, "%s: the total length of spool file is %d", "copyFileToHost", (int)length);
    if (length > SPOOL_MAX_PATH) {
        fprintf(stderr, "Spool file name too long. The MAX length is %d\n", SPOOL_MAX_PATH);
        zo_syslog(LOG_ERR, "The length of spool file over the maximum length %d", SPOOL_MAX_PATH);
        return SPOOL_COPY_FAILURE;
    }
    std::string spoolPath = std::string(spoolSubDir) + "/" + baseName;
    int status = strcmp(local, official) == 0
                     ? cpLocalFiles(srcPath, spoolPath.c_str())
                     : cpRemoteFiles(srcPath, host, spoolSubDir, spoolPath.c_str());
    if (status == SPOOL_COPY_FAILURE)
        zukerrno = ZUKE_SPOOL_COPY;
    return status;
}

// The absolute form of path in abs (ZUK_SPOOL_PATH_LEN bytes); false with
// the batch error set when it cannot be made or does not fit.
static bool absolutePath(const char *path, char *abs)
{
    if (path[0] == '/') {
        if (fits(abs, ZUK_SPOOL_PATH_LEN, path))
            return true;
    } else {
        char cwd[ZUK_SPOOL_PATH_LEN];
        if (getcwd(cwd, sizeof(cwd)) == NULL) {
            zo_syslog(LOG_ERR, sysFailedFmt, "copySpoolFile", "getcwd");
            zukerrno = ZUKE_SYS_CALL;
            return false;
        }
        size_t n = strlen(cwd);
        // A slash is added unless the working directory already ends in one: in "/" the file "f"
        // becomes "/f", in "/home" it becomes "/home/f". Parts such as ".." are left in place.
        std::string whole = std::string(cwd) + (n > 0 && cwd[n - 1] == '/' ? "" : "/") + path;
        if (fits(abs, ZUK_SPOOL_PATH_LEN, whole.c_str()))
            return true;
    }
    zo_syslog(LOG_ERR, "%s: the path of '%s' is too long", "copySpoolFile", path);
    zukerrno = ZUKE_BAD_ARG;
    return false;
}

// Both slash and backslash separate, and the later one counts, so "/a/b\c" gives "c". A path
// ending in a separator gives an empty name.
static const char *baseNameOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *back = strrchr(path, '\\');
    const char *cut = slash > back ? slash : back;
    return cut != NULL ? cut + 1 : path;
}

// The source, examined: 0 a file to spool, -1 with the batch error set.
static int checkSource(const char *abs)
{
    struct stat st;
    // stat follows links, so a link to a file is accepted and a link to a directory is refused
    // below.
    if (stat(abs, &st) < 0) {
        if (errno == ENOENT) {
            zo_syslog(LOG_ERR, "%s: source file '%s' does not exist", "copySpoolFile", abs);
            zukerrno = ZUKE_SPOOL_NO_SOURCE;
        } else {
            zo_syslog(LOG_ERR, "%s: source file '%s' cannot be examined, %m", "copySpoolFile", abs);
            zukerrno = ZUKE_SPOOL_COPY;
        }
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        zo_syslog(LOG_ERR, "%s: source file '%s' is directory, it should be a file", "copySpoolFile", abs);
        zukerrno = ZUKE_SPOOL_COPY;
        return -1;
    }
    return 0;
}

static spoolFileInfoStruct *spoolTo(struct spoolListHeader *list, const char *srcPath, const char *abs,
                                    const char *base, const char *kind, const char *local, long pid)
{
    struct spoolListElement *host = NULL;
    const char *dir = NULL;
    // Starting as a failure sends the first round into the inner loop, which chooses a host and a
    // directory.
    int status = SPOOL_COPY_FAILURE;
    for (;;) {
        // After SPOOL_COPY_EXISTS this loop is skipped, so host and directory stay and just the
        // time in the name changes. After a failure the old host element has been freed, and a new
        // one must be fetched here.
        while (status != SPOOL_COPY_EXISTS) {
            host = getBestListElement(list);
            // The list shrinks by one host with each failure, so running out of hosts ends the
            // search.
            if (host == NULL) {
                zo_syslog(LOG_ERR,
                          "%s: Unable to copy file <%s>. $JOB_SPOOLDIR <%s> doesn't exist or permission denied.",
                          "copySpoolFile", srcPath, returnStringPtr != NULL ? returnStringPtr : "");
                return NULL;
            }
            dir = findSpoolDir(host->name);
            if (dir != NULL && dir[0] != '\0')
                break;
            removeElementFromList(host, list);
        }
        char subDir[SPOOL_SUBDIR_LEN];
        // Builds for example "/s/zor_indir/h1.h2.1000.42" from submission host h1, spool host h2,
        // time 1000 and process 42. getSpoolHostBySpoolFile depends on this order and on the dots,
        // so change the two together.
        int n = snprintf(subDir, sizeof(subDir), "%s%s%s%s%s.%s.%ld.%ld", dir, "/", kind, "/", local,
                         host->name, (long)my_time(NULL), pid);
        if (n < 0 || (size_t)n >= sizeof(subDir)) {
            fprintf(stderr, "Spool file name too long. The MAX length is %d\n", SPOOL_MAX_PATH);
            zo_syslog(LOG_ERR, "The length of spool file over the maximum length %d", SPOOL_MAX_PATH);
            zukerrno = ZUKE_SPOOL_COPY;
            return NULL;
        }
        status = copyFileToHost(abs, host->name, subDir, base);
        if (status == SPOOL_COPY_SUCCESS) {
            snprintf(spoolInfo.srcFilePath, sizeof(spoolInfo.srcFilePath), "%s", abs);
            // copyFileToHost has checked that it fits.
            fits(spoolInfo.spoolFilePath, sizeof(spoolInfo.spoolFilePath), (std::string(subDir) + "/" + base).c_str());
            return &spoolInfo;
        }
        if (status == SPOOL_COPY_EXISTS)
            millisleep_(MS_PER_SECOND);
        else
            removeElementFromList(host, list);
    }
}

// Checks the arguments and the source before the host list is touched, so a bad source does not
// cost a host its place. Returns the shared spoolInfo, or NULL on failure.
spoolFileInfoStruct *copySpoolFile(char *srcPath, int option)
{
    static const char fn[] = "copySpoolFile";
    trace("%s: Entering this routine...", fn);
    memset(&spoolInfo, 0, sizeof(spoolInfo));
    if (srcPath == NULL || srcPath[0] == '\0') {
        zo_syslog(LOG_ERR, "%s: srcFilePath is NULL or empty", fn);
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    if (option != ZUK_SPOOL_INPUT_FILE && option != ZUK_SPOOL_COMMAND_FILE) {
        zo_syslog(LOG_ERR, "%s: option parameter is wrong", fn);
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    long pid = (long)getpid();
    char abs[ZUK_SPOOL_PATH_LEN];
    if (!absolutePath(srcPath, abs) || checkSource(abs) < 0)
        return NULL;
    char base[SPOOL_BASE_LEN + 1];
    // A file name longer than 255 bytes is cut to that length in the spool directory; the source
    // path keeps its full name.
    snprintf(base, sizeof(base), "%s", baseNameOf(abs));
    struct spoolListHeader *list = createOrUpdateSpoolHostsList(SPOOL_LIST_MAX_AGE);
    if (list == NULL || list->first == NULL)
        return NULL;
    const char *local = getLocalHostOfficialName();
    if (local == NULL)
        return NULL;
    const char *kind = option == ZUK_SPOOL_INPUT_FILE ? "zor_indir" : "zor_cmddir";
    spoolFileInfoStruct *done = spoolTo(list, srcPath, abs, base, kind, local, pid);
    trace(done != NULL ? "%s: completed successfuly" : "%s: completed with failure", fn);
    return done;
}

// Undoes the naming of spoolTo by counting dots, which needs both host names to have the same
// number of labels. The result points into spoolHostBuf and lasts until the next call.
char *getSpoolHostBySpoolFile(char *spoolPath)
{
    if (spoolPath == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    if (getLocalHostOfficialName() == NULL)
        return NULL;
    snprintf(spoolHostBuf, sizeof(spoolHostBuf), "%s", spoolPath);
    char *cut = strrchr(spoolHostBuf, '/');
    // Two cuts drop the file name and the process id, and leave the cut at the dot before the
    // time, which is removed next. "/s/zor_indir/h1.d.h2.d.1000.42/job" thus becomes
    // "/s/zor_indir/h1.d.h2.d".
    for (int i = 0; cut != NULL && i < 2; i++) {
        *cut = '\0';
        cut = strrchr(spoolHostBuf, '.');
    }
    if (cut != NULL) {
        *cut = '\0';
        char *name = strrchr(spoolHostBuf, '/');
        int dots = 0;
        for (char *p = name != NULL ? name : spoolHostBuf; *p != '\0'; p++)
            dots += *p == '.';
        if (name != NULL && dots > 0) {
            char *p = name + 1;
            // Half of the dots, rounded down, plus one leads past the first host name. "h1.d.h2.d"
            // has 3 dots, so 3 / 2 + 1 = 2 are skipped and "h2.d" remains; "h1.h2" has 1, so 1 is
            // skipped and "h2" remains.
            for (int skip = dots / 2 + 1; skip > 0; p++)
                skip -= *p == '.';
            return p;
        }
    }
    zukerrno = ZUKE_BAD_ARG;
    return NULL;
}

static int removeLocal(const char *path)
{
    // Opening with O_DIRECTORY serves as the test: success means a directory, removed with its
    // contents, and anything else goes to unlink.
    int dfd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        close(dfd);
        return rmDirAndFiles(path);
    }
    // A file that is already gone counts as removed, so a repeated removal succeeds.
    if (unlink(path) == 0 || errno == ENOENT)
        return 0;
    zukerrno = ZUKE_SPOOL_DELETE;
    return -1;
}

// "rm -rf" through the remote shell; a removal the remote side reports as
// failed is a failure.
static int removeByShell(const char *host, const char *path)
{
    std::string quoted;
    // The 7 is the length of "rm -rf ", so the whole command stays below SPOOL_RM_CMD_LEN with its
    // terminator. Quoting is needed because the remote shell parses the command as text.
    if (!quoteForShell_(path, &quoted) || quoted.size() + 7 >= SPOOL_RM_CMD_LEN) {
        zo_syslog(LOG_ERR, "%s: '%s' cannot be passed to a remote shell", "removeSpoolFile", path);
        return -1;
    }
    std::string command = "rm -rf " + quoted;
    pid_t pid = fork();
    if (pid < 0) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_ERR, sysFailedFmt, "removeSpoolFile", "fork");
        zukerrno = ZUKE_SPOOL_FORK;
        return -1;
    }
    if (pid == 0) {
        execlp("rsh", "rsh", host, command.c_str(), (char *)NULL);
        // Reached only when rsh could not be started. _exit keeps the child from running the
        // parent's exit handlers or flushing its buffers, and 255 makes the parent report failure.
        _exit(255);
    }
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR)
        ;
    // ECHILD means that there is no status left to collect, for instance because SIGCHLD is
    // ignored; the removal then counts as done.
    if (got < 0 && errno != ECHILD) {
        zukerrno = ZUKE_SPOOL_CHILD;
        return -1;
    }
    if (got == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return -1;
    return 0;
}

int removeSpoolFile(char *host, char *path)
{
    static const char fn[] = "removeSpoolFile";
    trace("%s: Entering this routine...", fn);
    if (host == NULL || path == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    const char *local = getLocalHostOfficialName();
    if (local == NULL)
        return -1;
    char official[SPOOL_HOST_LEN];
    officialName(host, official, sizeof(official));
    int cc;
    if (strcmp(local, official) == 0) {
        cc = removeLocal(path);
    } else if (zo_runlink(official, path) == 0) {
        cc = 0;
    } else {
        // Set before the call because removeByShell can return -1 without setting an error of its
        // own; its fork and wait failures replace this value. It also stays set when the shell
        // succeeds, so callers must go by the return value.
        zukerrno = ZUKE_SPOOL_DELETE;
        cc = removeByShell(host, path);
    }
    trace(cc == 0 ? "%s: completed" : "%s: completed with failure", fn);
    return cc;
}
