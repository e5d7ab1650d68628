// Whole-file replacement: the new text goes into a temporary of a name no
// other writer can hold, is synced, renamed over the file and the directory
// synced, so a reader sees the old file or the new one, whole, even across
// a crash or a power loss. A writer killed half way leaves its temporary;
// the next writer of the same file removes it once it is stale.
#include "lib.replace.h"
#include "zo.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char TEMP_MARK[] = ".tmp";
static const char TEMP_RANDOM[] = "XXXXXX";
// A temporary this old belongs to a writer that is gone: a live writer
// creates, writes and renames its temporary within one call.
static const time_t TEMP_STALE_SECONDS = 60;

static std::string dirOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == NULL)
        return ".";
    if (slash == path)
        return "/";
    return std::string(path, (size_t)(slash - path));
}

static const char *baseOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash != NULL ? slash + 1 : path;
}

// "<base>.tmpXXXXXX" as mkstemp fills it, or "<base>.tmp.<pid>" of the
// writers that named their temporaries by process id.
static bool isTempOf(const char *entry, const char *base)
{
    size_t baseLen = strlen(base);
    if (strncmp(entry, base, baseLen) != 0 || strncmp(entry + baseLen, TEMP_MARK, sizeof(TEMP_MARK) - 1) != 0)
        return false;
    const char *rest = entry + baseLen + sizeof(TEMP_MARK) - 1;
    size_t n = strlen(rest);
    if (n == sizeof(TEMP_RANDOM) - 1) {
        for (size_t i = 0; i < n; i++)
            if (!isalnum((unsigned char)rest[i]))
                return false;
        return true;
    }
    if (rest[0] != '.' || rest[1] == '\0')
        return false;
    for (const char *c = rest + 1; *c != '\0'; c++)
        if (!isdigit((unsigned char)*c))
            return false;
    return true;
}

void replaceSweep_(const char *path)
{
    if (path == NULL || *baseOf(path) == '\0')
        return;
    DIR *dir = opendir(dirOf(path).c_str());
    if (dir == NULL)
        return;
    const char *base = baseOf(path);
    uid_t me = geteuid();
    time_t now = time(NULL);
    for (struct dirent *e = readdir(dir); e != NULL; e = readdir(dir)) {
        if (!isTempOf(e->d_name, base))
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me || now - st.st_mtime < TEMP_STALE_SECONDS)
            continue;
        (void)unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

int replaceOpenTemp_(const char *path, std::string &temp)
{
    temp.clear();
    if (path == NULL || *baseOf(path) == '\0') {
        errno = EINVAL;
        return -1;
    }
    replaceSweep_(path);
    std::string name = std::string(path) + TEMP_MARK + TEMP_RANDOM;
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        temp = name;
    return fd;
}

int replaceInstall_(const std::string &temp, const char *path, bool ok)
{
    if (temp.empty())
        return -1;
    if (!ok || path == NULL || rename(temp.c_str(), path) != 0) {
        int saved = errno;
        (void)unlink(temp.c_str());
        errno = saved;
        return -1;
    }
    // The rename has happened: a directory that cannot be synced leaves the
    // new file in place, so the replacement stands and only the log tells.
    std::string dir = dirOf(path);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || fsync(dfd) != 0)
        zo_syslog(LOG_ERR, "%s: fsync() of %s failed, %m.", "replaceInstall_", dir.c_str());
    if (dfd >= 0)
        close(dfd);
    return 0;
}
