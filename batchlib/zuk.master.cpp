// Master-name lookup: the name cached for the process or the submission, an
// optional plug-in, else the load-information daemon, retried while it is
// unreachable. Also the client cache file, one 256-byte "mtime:master:cluster"
// record per user, host, daemon port and configuration directory.
#include "zuk.h"
#include "zuk.master.h"
#include "zuk.route.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.so.h"
#include "lib.words.h"

char *cachedMasterName = NULL;
int cacheMasterNameFlag = 0;
int isUsedBySubmission = 0;
char *subCachedMasterName = NULL;
char *subCachedClusterName = NULL;
char *orgMasterName = NULL;
char *orgClusterName = NULL;

// The master-name plug-in: looked for until a load fails.
static int pluginStillTrying = 1;
static int pluginLoaded = 0;
static void *pluginHandle = NULL;
static char *(*pluginGetMasterName)(void) = NULL;

static const char PLUGIN_FILE[] = "libzukmname.dylib";
static const char PLUGIN_SYMBOL[] = "zuk_get_master_name";
#define PLUGIN_PATH_MAX 4096

static const char NOT_RESPONDING[] = "ZOR daemon (VORN) not responding ... still trying\n";

int whetherNeedPrintretry(void)
{
    const char *v = zukParams[ZP_ZUK_API_VERBOSE].paramValue;
    return v != NULL && strcasecmp(v, "n") == 0 ? 0 : 1;
}

static void replaceName(char **slot, const char *name)
{
    free(*slot);
    *slot = name != NULL ? strdup(name) : NULL;
}

void clearCachedMasterName(void)
{
    replaceName(&cachedMasterName, NULL);
}

void clearSubCachedMasterName(void)
{
    replaceName(&subCachedMasterName, NULL);
}

char *_cacheMasterName(void)
{
    cacheMasterNameFlag = 1;
    return getMasterName();
}

static char *askPlugin(void)
{
    if (!pluginStillTrying)
        return NULL;
    const char *libDir = zukParams[ZP_ZOR_LIBDIR].paramValue;
    if (!pluginLoaded && libDir != NULL) {
        char path[PLUGIN_PATH_MAX];
        pluginHandle = composePath_(path, sizeof(path), "%s/%s", libDir, PLUGIN_FILE) == 0 ? soOpen_(path) : NULL;
        if (pluginHandle == NULL) {
            pluginStillTrying = 0;
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG1, "%s: No %s found, default to master vorn host.", "getMasterName", path);
            return NULL;
        }
        pluginGetMasterName = (char *(*)(void))soSym_(pluginHandle, PLUGIN_SYMBOL);
        pluginLoaded = 1;
        zo_syslog(LOG_DEBUG1, "%s: Lib %s found", "getMasterName", path);
    }
    return pluginGetMasterName != NULL ? pluginGetMasterName() : NULL;
}

static bool daemonUnreachable(void)
{
    return zoerrno == ZOE_TIME_OUT || zoerrno == ZOE_VORN_DOWN || zoerrno == ZOE_MASTR_UNKNW;
}

char *getMasterName(void)
{
    if (isUsedBySubmission && subCachedMasterName != NULL)
        return subCachedMasterName;
    if (cachedMasterName != NULL) {
        if (isUsedBySubmission)
            replaceName(&subCachedMasterName, cachedMasterName);
        return cachedMasterName;
    }

    char *name = askPlugin();
    if (name == NULL) {
        name = zo_getmastername();
        for (int asks = 1; name == NULL && asks < kvdTries() && daemonUnreachable(); asks++) {
            if (whetherNeedPrintretry())
                fputs(NOT_RESPONDING, stderr);
            millisleep_(_zuk_conntimeout * 1000);
            name = zo_getmastername();
        }
        if (name == NULL) {
            zukerrno = ZUKE_ZOLIB;
            if (isUsedBySubmission) {
                clearSubCachedMasterName();
                if (!flagFloatClient)
                    delCachedFile();
            }
            return NULL;
        }
        if (isUsedBySubmission) {
            replaceName(&subCachedMasterName, name);
            if (!flagFloatClient)
                delCachedFile();
        }
    } else if (isUsedBySubmission && subCachedMasterName == NULL) {
        replaceName(&subCachedMasterName, name);
    }

    if (cacheMasterNameFlag) {
        replaceName(&cachedMasterName, name);
        return cachedMasterName;
    }
    return name;
}

const char *getEffectiveConfDir(void)
{
    static bool worked = false;
    static char dir[ZO_CONF_PATH_MAX];
    static const char *result = NULL;
    if (worked)
        return result;

    char *path = NULL;
    if (getZorConfPath_(NULL, &path) < 0 || path == NULL)
        return NULL;
    worked = true;
    const char *slash = strrchr(path, '/');
    if (slash == NULL)
        return NULL;
    size_t len = slash == path ? 1 : (size_t)(slash - path);
    if (composePath_(dir, sizeof(dir), "%.*s", (int)len, path) < 0)
        return NULL;
    result = dir;
    return result;
}

void digestH2S(const unsigned char *digest, int length, char *out)
{
    for (int i = 0; i < length; i++)
        snprintf(out + 2 * i, 3, "%02x", digest[i]);
    out[2 * (length > 0 ? length : 0)] = '\0';
}

static const char *tmpDir(void)
{
    return zoTmpDir_ != NULL ? zoTmpDir_ : getTempDir_();
}

char *getCacheFileName(void)
{
    char name[ZUK_CACHE_RECORD_SIZE];
    const char *host = zo_getmyhostname2();
    if (host == NULL)
        host = "";
    int port = getVornPort();  // network order, printed as the host reads it

    if (composePath_(name, sizeof(name), "%s/.%d.%d.%s.clientCache", tmpDir(), (int)geteuid(), port, host) == 0)
        unlink(name);

    const char *dir = getEffectiveConfDir();
    if (dir == NULL)
        return NULL;
    unsigned char digest[16];
    char hex[2 * sizeof(digest) + 1];
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, (const unsigned char *)dir, strlen(dir) + 1);
    MD5Final(digest, &ctx);
    digestH2S(digest, sizeof(digest), hex);

    if (composePath_(name, sizeof(name), "%s/.%d.%d.%s.clientCache.%s", tmpDir(), (int)geteuid(), port, host,
                     hex) < 0)
        return NULL;
    char *copy = strdup(name);
    if (copy == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed.", "getCacheFileName", "calloc");
    return copy;
}

int checkCachedFileExist(void)
{
    char *name = getCacheFileName();
    if (name == NULL)
        return 0;
    struct stat st;
    int exists = lstat(name, &st) == 0;
    free(name);
    return exists;
}

void delCachedFile(void)
{
    char *name = getCacheFileName();
    if (name == NULL)
        return;
    struct stat st;
    if (lstat(name, &st) == 0)
        unlink(name);
    free(name);
}

// The file lives in a shared temporary directory, so only a regular file
// of our own that nobody else may write is read or written; a link or
// anybody else's file is left alone.
static int openOwnFile(const char *name, int flags)
{
    int fd = open(name, flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ELOOP ? -2 : -1;
    struct stat st;
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        errno = EPERM;
        return -2;
    }
    return fd;
}

static int lockFile(int fd, short type, const char *caller)
{
    struct flock fl;
    memset(&fl, 0, sizeof(fl));
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    int rc = fcntl(fd, F_SETLK, &fl);
    if (rc < 0 && type != F_UNLCK) {
        int err = errno;
        zo_syslog(LOG_DEBUG, "%s: Failed to get lock, return %d, error %d: %s", caller, rc, err,
                  err != 0 ? strerror(err) : "");
    }
    return rc;
}

static time_t confFileMtime(const char *dir)
{
    char path[ZO_CONF_PATH_MAX + 16];
    struct stat st;
    return composePath_(path, sizeof(path), "%s/%s", dir, "zor.conf") == 0 && stat(path, &st) == 0 ? st.st_mtime : (time_t)-1;
}

static void forgetSubmissionNames(void)
{
    replaceName(&subCachedMasterName, NULL);
    replaceName(&subCachedClusterName, NULL);
    replaceName(&orgMasterName, NULL);
    replaceName(&orgClusterName, NULL);
}

void getMasterAndClusterNameFromCache(void)
{
    char *name = getCacheFileName();
    if (name == NULL)
        return;
    struct stat st;
    if (lstat(name, &st) < 0) {
        free(name);
        return;
    }

    int fields = 0;
    long recorded = 0;
    bool emptyName = false;
    int fd = openOwnFile(name, O_RDWR);
    if (fd == -2) {
        free(name);
        return;
    }
    if (fd >= 0) {
        if (lockFile(fd, F_WRLCK, "getMasterAndClusterNameFromCache") < 0) {
            close(fd);
            free(name);
            return;
        }
        if (fstat(fd, &st) == 0 && time(NULL) - st.st_mtime >= ZUK_CACHE_MAX_AGE) {
            close(fd);
            unlink(name);
            free(name);
            return;
        }
        char record[ZUK_CACHE_RECORD_SIZE + 1];
        ssize_t n = read(fd, record, ZUK_CACHE_RECORD_SIZE);
        if (n < 0) {
            zo_syslog(LOG_DEBUG, "%s: Cannot read cache file %s", "getMasterAndClusterNameFromCache", name);
            n = 0;
        }
        record[n] = '\0';
        char *cursor = record;
        char *word;
        while (fields < 3 && (word = getNextWordSet(&cursor, ":")) != NULL) {
            fields++;
            if (fields == 1) {
                recorded = isint_(word) ? atol(word) : 0;
                continue;
            }
            if (*word == '\0')
                emptyName = true;
            replaceName(fields == 2 ? &subCachedMasterName : &subCachedClusterName, word);
            replaceName(fields == 2 ? &orgMasterName : &orgClusterName, word);
        }
        lockFile(fd, F_UNLCK, "getMasterAndClusterNameFromCache");
        close(fd);
    }

    const char *dir = getEffectiveConfDir();
    time_t mtime = dir != NULL ? confFileMtime(dir) : (time_t)-1;
    if (dir == NULL || mtime == (time_t)-1 || (long)mtime != recorded || emptyName || fields < 3) {
        unlink(name);
        forgetSubmissionNames();
    }
    free(name);
}

void updateMasterAndClusterNameForCache(void)
{
    if (subCachedMasterName == NULL || *subCachedMasterName == '\0' || subCachedClusterName == NULL ||
        *subCachedClusterName == '\0') {
        zo_syslog(LOG_DEBUG, "%s: master/cluster name is empty, don't update the cache file",
                  "updateMasterAndClusterNameForCache");
        return;
    }
    const char *dir = getEffectiveConfDir();
    if (dir == NULL)
        return;
    time_t mtime = confFileMtime(dir);
    if (mtime == (time_t)-1 || mtime == 0)
        return;
    char *name = getCacheFileName();
    if (name == NULL)
        return;

    // Truncated only once locked, so a reader never sees an empty record.
    int fd = openOwnFile(name, O_RDWR | O_CREAT);
    if (fd < 0) {
        zo_syslog(LOG_DEBUG, "%s: Cannot create cache file", "updateMasterAndClusterNameForCache");
        free(name);
        return;
    }
    if (lockFile(fd, F_WRLCK, "updateMasterAndClusterNameForCache") < 0) {
        close(fd);
        free(name);
        return;
    }
    char record[ZUK_CACHE_RECORD_SIZE];
    memset(record, 0, sizeof(record));
    snprintf(record, sizeof(record), "%ld:%s:%s", (long)mtime, subCachedMasterName, subCachedClusterName);
    if (ftruncate(fd, 0) < 0 || pwrite(fd, record, sizeof(record), 0) != (ssize_t)sizeof(record))
        zo_syslog(LOG_DEBUG, "%s: Cannot write cache file %s", "updateMasterAndClusterNameForCache", name);
    lockFile(fd, F_UNLCK, "updateMasterAndClusterNameForCache");
    close(fd);
    free(name);
}
