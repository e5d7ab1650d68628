// Automount-aware path operations: a file-system call on a path that
// fails is tried again under the host's "/net/" prefix, without an old
// automounter's "/tmp_mnt" prefix, or under the mount points of the NIS
// map "auto.master"; ZOR_AM_OPTIONS (AMNEVER, AMFIRST) sets the order.
#include "zo.h"
#include "lib.dir.h"
#include "lib.param.h"
#include "lib.table.h"
#include "lib.misc.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <rpcsvc/ypclnt.h>
#include <rpcsvc/yp_prot.h>
#include <sys/stat.h>
#include <unistd.h>

char chosenPath[ZO_AM_PATH_BUF];
hTab hashTab;

static char filename[ZO_AM_PATH_BUF];
static char first = 1;

static const char netPrefix[] = "/net/";
static const char tmpMnt[] = "/tmp_mnt";
static const char tmpMntDir[] = "/tmp_mnt/";
static const size_t tmpMntLen = sizeof(tmpMnt) - 1;

static int hasOption(const char *word)
{
    const char *options = genParams_[GP_ZOR_AM_OPTIONS].paramValue;
    return options != NULL && strstr(options, word) != NULL;
}

char *usePath(const char *path)
{
    if (path == NULL)
        return NULL;
    snprintf(chosenPath, sizeof(chosenPath), "%s", path);
    return chosenPath;
}

// Joins the pieces into buf; false when the candidate would not fit, so
// an over-long candidate is never tried in a cut form.
static bool joinPath(char *buf, size_t size, const char *a, const char *b)
{
    int n = snprintf(buf, size, "%s%s", a, b);
    return n >= 0 && (size_t)n < size;
}

char *mountNet_(struct addrinfo *host)
{
    if (host == NULL || host->ai_canonname == NULL)
        return NULL;
    char saved[ZO_AM_PATH_BUF];
    bool haveSaved = getcwd(saved, sizeof(saved)) != NULL;
    char name[256];
    snprintf(name, sizeof(name), "%s", host->ai_canonname);
    char *dot = strchr(name, '.');
    // The short name first: the automounter's map is usually keyed by it.
    for (int pass = dot != NULL ? 0 : 1; pass < 2; pass++) {
        int n = pass == 0 ? (int)(dot - name) : (int)strlen(name);
        snprintf(filename, sizeof(filename), "%s%.*s", netPrefix, n, name);
        if (chdir(filename) == 0) {
            if (haveSaved)
                (void)chdir(saved);
            return filename;
        }
    }
    return NULL;
}

// The net form of an absolute path into buf; false when the host cannot
// be mounted or the result does not fit.
static bool netForm(char *buf, size_t size, const char *path, struct addrinfo *host)
{
    const char *prefix = mountNet_(host);
    return prefix != NULL && joinPath(buf, size, prefix, path);
}

static bool onAutomount(const char *path)
{
    return startsWith_(path, netPrefix) || startsWith_(path, tmpMntDir);
}

// The order shared by open, stream open, stat, chmod and mkdir: the path,
// then its net form, then the path again; call(p) runs the system call.
template <class Result, class Call>
static Result amCall(const char *path, struct addrinfo *host, Result failed, Call call)
{
    if (host == NULL || path == NULL || path[0] != '/' || hasOption("AMNEVER"))
        return call(usePath(path));
    if (!hasOption("AMFIRST")) {
        Result r = call(usePath(path));
        if (r != failed)
            return r;
    }
    char net[ZO_AM_PATH_BUF];
    if (onAutomount(path) || !netForm(net, sizeof(net), path, host))
        return call(usePath(path));
    Result r = call(usePath(net));
    if (r != failed)
        return r;
    return call(usePath(path));
}

int myopen_(const char *path, int flags, int mode, struct addrinfo *host)
{
    return amCall(path, host, -1, [&](const char *p) { return open(p, flags, mode); });
}

FILE *myfopen_(const char *path, const char *mode, struct addrinfo *host)
{
    return amCall(path, host, (FILE *)NULL, [&](const char *p) { return fopen(p, mode); });
}

int mystat_(const char *path, struct stat *st, struct addrinfo *host)
{
    return amCall(path, host, -1, [&](const char *p) { return stat(p, st); });
}

int mychmod_(const char *path, mode_t mode, struct addrinfo *host)
{
    return amCall(path, host, -1, [&](const char *p) { return chmod(p, mode); });
}

int mymkdir_(const char *path, mode_t mode, struct addrinfo *host)
{
    return amCall(path, host, -1, [&](const char *p) { return mkdir(p, mode); });
}

int myunlink_(const char *path, struct addrinfo *host, int retry)
{
    if (retry)
        return amCall(path, host, -1, [](const char *p) { return unlink(p); });
    if (host != NULL && path != NULL && path[0] == '/' && !hasOption("AMNEVER") &&
        !hasOption("AMFIRST") && unlink(usePath(path)) == 0)
        return 0;
    return unlink(usePath(path));
}

int myrename_(const char *from, const char *to, struct addrinfo *host)
{
    if (host == NULL || hasOption("AMNEVER"))
        return rename(from, to);
    if (!hasOption("AMFIRST") && rename(from, to) == 0)
        return 0;
    if ((startsWith_(from, netPrefix) && startsWith_(to, "/net")) ||
        (startsWith_(from, tmpMntDir) && startsWith_(to, tmpMntDir)))
        return rename(from, to);
    const char *prefix = mountNet_(host);
    if (prefix == NULL)
        return rename(from, to);
    char netFrom[ZO_AM_PATH_BUF], netTo[ZO_AM_PATH_BUF];
    bool fits = joinPath(netFrom, sizeof(netFrom), from[0] == '/' ? prefix : "", from) &&
                joinPath(netTo, sizeof(netTo), to[0] == '/' ? prefix : "", to);
    if (fits && rename(netFrom, netTo) == 0)
        return 0;
    return rename(from, to);
}

int myexecv_(const char *path, char *const argv[], struct addrinfo *host)
{
    if (host != NULL && path != NULL && path[0] == '/' && hasOption("AMFIRST") &&
        !onAutomount(path)) {
        char net[ZO_AM_PATH_BUF];
        if (netForm(net, sizeof(net), path, host))
            (void)zorExecX(usePath(net), argv, execv);
    }
    return zorExecX(usePath(path), argv, execv);
}

static int tryDir(const char *path)
{
    return chdir(usePath(path));
}

static int tryJoined(const char *a, const char *b)
{
    char buf[ZO_AM_PATH_BUF];
    if (!joinPath(buf, sizeof(buf), a, b)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return tryDir(buf);
}

int netHostChdir(const char *path, struct addrinfo *host)
{
    if (!hasOption("AMFIRST") && tryDir(path) == 0)
        return 0;
    char net[ZO_AM_PATH_BUF];
    if (!onAutomount(path) && netForm(net, sizeof(net), path, host))
        return tryDir(net);
    return -1;
}

// The path cut after its n-th component ("/a/b/c", 1: "/a"); the whole
// path when it has fewer.
static void leadingComponents(char *buf, size_t size, const char *path, int n)
{
    const char *end = path;
    for (int i = 0; i < n && end != NULL; i++)
        end = strchr(end + 1, '/');
    int len = end != NULL ? (int)(end - path) : (int)strlen(path);
    snprintf(buf, size, "%.*s", len, path);
}

// The path from its second component on; the path itself without one.
static const char *dropComponent(const char *path)
{
    const char *next = path[0] != '\0' ? strchr(path + 1, '/') : NULL;
    return next != NULL ? next : path;
}

int tryPwd(const char *path, const char *pwd)
{
    if (pwd == NULL || strcmp(pwd, "/") == 0)
        return -1;
    char a[ZO_AM_PATH_BUF], b[ZO_AM_PATH_BUF];
    leadingComponents(a, sizeof(a), pwd, 1);
    leadingComponents(b, sizeof(b), pwd, 2);
    const char *t1 = dropComponent(path);
    const char *t2 = dropComponent(t1);
    if (tryJoined(a, path) == 0 || tryJoined(a, t1) == 0 || tryJoined(b, t2) == 0 ||
        tryJoined(b, t1) == 0)
        return 0;
    return -1;
}

int putin_(int instatus, char *key, int keylen, char *val, int vallen, char *data)
{
    (void)val;
    (void)vallen;
    (void)data;
    if (instatus != YP_TRUE)
        return 1;
    if (keylen < 0)
        return 0;
    char mount[ZO_AM_PATH_BUF];
    snprintf(mount, sizeof(mount), "%.*s", keylen, key);
    // The direct map has no mount point of its own.
    if (strcmp(mount, "/-") != 0) {
        int isNew;
        hEnt *e = h_addEnt_(&hashTab, mount, &isNew);
        if (e != NULL && isNew)
            e->data = NULL;
    }
    return 0;
}

int getMap_(void)
{
    h_initTab_(&hashTab, 64);
    char *domain = NULL;
    int rc = yp_get_default_domain(&domain);
    if (rc != 0)
        return rc;
    struct ypall_callback walk;
    walk.foreach = putin_;
    walk.data = NULL;
    char map[] = "auto.master";
    return yp_all(domain, map, &walk);
}

// One try of every mount point followed by the suffix.
static int tryMountPoints(const char *suffix)
{
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&hashTab, &iter); e != NULL; e = h_nextEnt_(&iter))
        if (tryJoined(e->key, suffix) == 0)
            return 0;
    return -1;
}

// The old automounter's tree keeps a host component in third place
// (/tmp_mnt/c1/c2/host/c4...): try the rest without it, then without it
// and the next component, then the path as given.
static int tmpMntGuesses(const char *path)
{
    const char *rest = path + tmpMntLen;
    if (rest[0] == '\0')
        return -1;
    const char *c3 = rest;
    for (int i = 0; i < 2 && c3 != NULL; i++)
        c3 = strchr(c3 + 1, '/');
    const char *c4 = c3 != NULL ? strchr(c3 + 1, '/') : NULL;
    if (c4 == NULL)
        return -1;
    char buf[ZO_AM_PATH_BUF];
    snprintf(buf, sizeof(buf), "%.*s%s", (int)(c3 - rest), rest, c4);
    if (tryDir(buf) == 0)
        return 0;
    const char *c5 = strchr(c4 + 1, '/');
    if (c5 == NULL)
        return -1;
    snprintf(buf, sizeof(buf), "%.*s%s", (int)(c3 - rest), rest, c5);
    if (tryDir(buf) == 0)
        return 0;
    return tryDir(path) == 0 ? 0 : -1;
}

int mychdir_(const char *path, struct addrinfo *host)
{
    if (path == NULL) {
        errno = EFAULT;
        return -1;
    }
    if (path[0] != '/' || hasOption("AMNEVER"))
        return tryDir(path);
    if (strlen(path) >= ZO_AM_PATH_BUF) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (host != NULL && netHostChdir(path, host) == 0)
        return 0;
    bool underTmpMnt = startsWith_(path, tmpMnt);
    if (tryDir(underTmpMnt ? path + tmpMntLen : path) == 0)
        return 0;
    if (errno != ENOENT && errno != ENOTDIR)
        return -1;

    // A walk through $HOME wakes an automounter that mounts on access.
    // A set-user-id or set-group-id process takes neither $HOME nor $PWD
    // from its caller's environment.
    char saved[ZO_AM_PATH_BUF];
    if (getcwd(saved, sizeof(saved)) != NULL) {
        const char *home = secure_getenv("HOME");
        if (home != NULL)
            (void)chdir(home);
        (void)chdir(saved);
    }
    const char *fragment = strstr(path, ZO_AM_INSTALL_FRAGMENT);
    if (fragment != NULL && tryDir(fragment) == 0)
        return 0;
    const char *rest;
    if (underTmpMnt) {
        rest = path + tmpMntLen;
    } else {
        if (tryDir(path) == 0 || tryPwd(path, secure_getenv("PWD")) == 0)
            return 0;
        rest = fragment != NULL ? fragment : path;
    }
    const char *suffix = rest[0] != '\0' ? strchr(rest + 1, '/') : NULL;
    if (suffix == NULL)
        return -1;
    if (tryDir(suffix) == 0)
        return 0;
    if (first) {
        first = 0;
        if (getMap_() != 0)
            return -1;
    }
    if (h_TabEmpty_(&hashTab)) {
        errno = ENOENT;
        return -1;
    }
    if (tryMountPoints(suffix) == 0)
        return 0;
    const char *shorter = strchr(suffix + 1, '/');
    if (shorter == NULL)
        return -1;
    if (tryMountPoints(shorter) == 0 || tryDir(shorter) == 0)
        return 0;
    if (!underTmpMnt)
        return -1;
    return tmpMntGuesses(path);
}
