// Spool directories and paths: the directory of a spool file, removal of a
// directory with its entries (on descriptors, never following a link),
// every missing directory of a path with undo on failure, an access test
// that holds when real and effective identities differ, and the two path
// forms that a UNIX and a Windows path written side by side give.
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zo.h"
#include "lib.spooldir.h"

#define SPOOL_PATH_LEN 4096
#define FULL_PATH_LEN 8192
#define SPOOL_DIR_MODE 0755
#define SPOOL_PARENT_MODE 01777   // shared by every submitter, like a temporary directory
#define REMOVE_DIR_MODE 0700

static bool isDirectory(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The text before the later of the last '/' and '\': 1; 0 when there is
// no such separator or it is the first character; -1 when it does not fit.
static int dirPart(const char *path, char *out, size_t size)
{
    const char *slash = strrchr(path, '/');
    const char *back = strrchr(path, '\\');
    const char *sep = slash == NULL ? back : back == NULL ? slash : (slash > back ? slash : back);
    if (sep == NULL || sep == path)
        return 0;
    size_t n = (size_t)(sep - path);
    if (n >= size)
        return -1;
    memcpy(out, path, n);
    out[n] = '\0';
    return 1;
}

int createSpoolSubDir(const char *filePath)
{
    if (filePath == NULL)
        return -1;
    char dir[SPOOL_PATH_LEN];
    int has = dirPart(filePath, dir, sizeof(dir));
    if (has <= 0)
        return has;
    mode_t old = umask(0);
    int cc = 0;
    if (!isDirectory(dir)) {
        char parent[SPOOL_PATH_LEN];
        if (dirPart(dir, parent, sizeof(parent)) > 0 && !isDirectory(parent) && mkdir(parent, SPOOL_PARENT_MODE) < 0)
            cc = -1;
        else if (mkdir(dir, SPOOL_DIR_MODE) < 0)
            cc = -1;
    }
    umask(old);
    return cc;
}

// The entries of the open directory dfd, removed; sub-directories first
// emptied when recurse is set.
static void removeEntries(int dfd, int recurse)
{
    int scan = dup(dfd);
    DIR *d = scan < 0 ? NULL : fdopendir(scan);
    if (d == NULL) {
        if (scan >= 0)
            close(scan);
        return;
    }
    std::vector<std::string> names;
    for (struct dirent *e; (e = readdir(d)) != NULL;)
        if (e->d_name[0] != '\0' && strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string &name : names) {
        struct stat st;
        if (recurse && fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            int sub = openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                (void)fchmod(sub, REMOVE_DIR_MODE);
                removeEntries(sub, recurse);
                close(sub);
            }
        }
        (void)unlinkat(dfd, name.c_str(), AT_REMOVEDIR);
        (void)unlinkat(dfd, name.c_str(), 0);
    }
}

int rmDirAndFilesEx(const char *path, int recurse)
{
    if (path == NULL)
        return -1;
    char target[SPOOL_PATH_LEN];
    if (readlink(path, target, sizeof(target)) >= 0)
        return unlink(path);
    int dfd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0)
        return -1;
    (void)fchmod(dfd, REMOVE_DIR_MODE);
    removeEntries(dfd, recurse);
    close(dfd);
    return rmdir(path);
}

int rmDirAndFiles(const char *path)
{
    return rmDirAndFilesEx(path, 0);
}

int my_access(const char *path, int mode, int retries)
{
    static const char fname[] = "my_access";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: enter...", fname);
    if (path == NULL)
        return -1;
    if (retries < 0)
        retries = 0;
    uid_t ruid = getuid(), euid = geteuid();
    gid_t rgid = getgid(), egid = getegid();
    if (logclass & LC_FILE) {
        zo_syslog(LOG_DEBUG2, "%s: the file or directory to check accessiblity is %s", fname, path);
        zo_syslog(LOG_DEBUG, "%s:real uid=%d, real gid=%d, effective uid=%d, effective gid=%d", fname, (int)ruid,
                  (int)rgid, (int)euid, (int)egid);
    }
    if (ruid == euid && rgid == egid) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "%s: effective uid/gid is equal to real uid/gid, using access()", fname);
        for (int i = 0; i <= retries; i++)
            if (access(path, mode) == 0)
                return 0;
        return -1;
    }
    struct stat st;
    int cc = -1;
    for (int i = 0; i <= retries && cc < 0; i++)
        cc = stat(path, &st);
    if (cc < 0) {
        if (logclass & LC_FILE)
            zo_syslog(LOG_DEBUG, "%s: stat() failed, errno=%d", fname, errno);
        return -1;
    }
    if (logclass & LC_FILE)
        zo_syslog(LOG_DEBUG, "%s: The owner of the file or directory <%s> is %d, the group is %d, the mode is %o",
                  fname, path, (int)st.st_uid, (int)st.st_gid, (unsigned)st.st_mode);
    int asked = mode & (R_OK | W_OK | X_OK);
    if (asked == 0)
        return 0;
    if (euid == 0 && (!(asked & X_OK) || (st.st_mode & 0111)))
        return 0;
    int shift;
    if (st.st_uid == euid) {
        shift = 6;
    } else if (st.st_gid == egid) {
        shift = 3;
    } else {
        int n = getgroups(0, NULL);
        if (n <= 0) {
            if (logclass & LC_FILE)
                zo_syslog(LOG_DEBUG, "%s: getgroups() failed, errno=%d", fname, errno);
            return -1;
        }
        gid_t *groups = (gid_t *)calloc((size_t)n, sizeof(gid_t));
        if (groups == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
            return -1;
        }
        n = getgroups(n, groups);
        shift = 0;
        for (int i = 0; i < n; i++)
            if (groups[i] == st.st_gid)
                shift = 3;
        free(groups);
        if (n < 0) {
            if (logclass & LC_FILE)
                zo_syslog(LOG_DEBUG, "%s: getgroups() failed, errno=%d", fname, errno);
            return -1;
        }
    }
    return (((int)st.st_mode >> shift) & asked) == asked ? 0 : -1;
}

int createFullPathEx_(const char *path, char *message, int mode)
{
    static const char fname[] = "createFullPathEx_";
    if (path == NULL || message == NULL || path[0] == '\0' || strlen(path) >= FULL_PATH_LEN)
        return -1;
    message[0] = '\0';
    char work[FULL_PATH_LEN];
    strcpy(work, path);
    size_t len = strlen(work);
    if (len > 1 && (work[len - 1] == '/' || work[len - 1] == '\\'))
        work[--len] = '\0';
    std::vector<std::string> made;
    auto undo = [&made] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            rmdir(it->c_str());
        return -1;
    };
    auto makeOne = [&](const char *dir) {
        if (mkdir(dir, (mode_t)mode) == 0) {
            made.push_back(dir);
            return true;
        }
        if (errno == EEXIST)
            return true;
        snprintf(message, ZO_FULLPATH_MSG_LEN, "%s: mkdir() failed, error=%s, %s mode=%d", fname, strerror(errno),
                 dir, mode);
        return false;
    };
    for (size_t i = 1; i < len; i++) {
        if (work[i] != '/')
            continue;
        work[i] = '\0';
        struct stat st;
        bool ok = true;
        if (stat(work, &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                snprintf(message, ZO_FULLPATH_MSG_LEN, "%s: stat failed, error=%s, %s", fname, strerror(errno), work);
                ok = false;
            }
        } else {
            ok = makeOne(work);
        }
        work[i] = '/';
        if (!ok)
            return undo();
    }
    struct stat st;
    if (stat(work, &st) != 0) {
        if (!makeOne(work))
            return undo();
    } else if (!S_ISDIR(st.st_mode)) {
        return undo();
    }
    if (my_access(work, R_OK | W_OK | X_OK, 0) < 0) {
        snprintf(message, ZO_FULLPATH_MSG_LEN, "%s: my_access(%s) failed, error=%s", fname, work, strerror(EACCES));
        return undo();
    }
    return (int)made.size();
}

int createFullPath(const char *path, char *message)
{
    return createFullPathEx_(path, message, 0700);
}

int createFullPathMode(const char *path, char *message, int mode)
{
    return createFullPathEx_(path, message, mode);
}

// Trims white space on both ends in place.
static void stripSpaces(char *s)
{
    if (s == NULL || *s == '\0')
        return;
    size_t n = strlen(s);
    while (n > 0 && isspace((unsigned char)s[n - 1]))
        s[--n] = '\0';
    size_t lead = 0;
    while (s[lead] != '\0' && isspace((unsigned char)s[lead]))
        lead++;
    if (lead > 0)
        memmove(s, s + lead, n - lead + 1);
}

void getUnixPath(char *text, const char *separator)
{
    if (text == NULL || separator == NULL || *separator == '\0')
        return;
    char *at = strstr(text, separator);
    if (at == NULL)
        return;
    *at = '\0';
    stripSpaces(text);
}

void getNTPath(char *text, const char *separator)
{
    if (text == NULL || separator == NULL || *separator == '\0')
        return;
    char *at = strstr(text, separator);
    if (at == NULL)
        return;
    const char *rest = at + strlen(separator);
    while (*rest == ' ')
        rest++;
    memmove(text, rest, strlen(rest) + 1);
    stripSpaces(text);
}
