// User identity: translates between cluster user names (optionally
// domain\user) and operating-system accounts through a process-wide function
// table. The table is set up once; no plug-in is ever loaded here, so the
// built-in members answer, unless the plug-in file is unsafe, which disables
// the table for the life of the process.
#include <errno.h>
#include <grp.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib.id.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.so.h"

struct idLibTable idLib;
int keepDomain4BaseCmd = 0;
int getpwnamRetrytimes = 3;
int getpwnamRetrytimesFirst = 1;
uint32_t nPERF_Getpwzoruser = 0;

// Cluster user names are mapped into buffers of this size before a passwd
// lookup, so a mapped name holds at most 39 characters.
#define OS_NAME_BUF 40
// Domain part of a qualified name: at most this many characters are looked at.
#define DOMAIN_BUF 80
#define DEFAULT_PWNAM_RETRIES 3
#define PWNAM_RETRY_DELAY_MS 1000
#define PW_R_DEFAULT_BUF 1024
// The re-entrant lookup grows its work buffer for long records up to this.
#define PW_R_MAX_BUF (1024 * 1024)

// Copies src into buf when it fits with its terminator; 3 otherwise.
static int copyName(const char *src, char *buf, size_t size)
{
    size_t len = strlen(src);
    if (len + 1 > size)
        return ZOE_BAD_ARGS;
    memcpy(buf, src, len + 1);
    return 0;
}

static int clearBuf(char *buf, size_t size)
{
    if (buf == nullptr || size == 0)
        return ZOE_BAD_ARGS;
    memset(buf, 0, size);
    return 0;
}

int defGetZORUser(char *buf, size_t size)
{
    if (clearBuf(buf, size) != 0)
        return ZOE_BAD_ARGS;
    return defGetZORUserByUid(getuid(), buf, size);
}

int defGetZORUserByName(const char *osName, char *buf, size_t size)
{
    if (clearBuf(buf, size) != 0 || osName == nullptr)
        return ZOE_BAD_ARGS;
    return copyName(osName, buf, size);
}

int defGetZORUserByUid(uid_t uid, char *buf, size_t size)
{
    static const char fname[] = "defGetZORUser";
    if (clearBuf(buf, size) != 0)
        return ZOE_BAD_ARGS;
    struct passwd *pw = getpwuid(uid);
    if (pw == nullptr || pw->pw_name == nullptr)
        return ZOE_BADUSER;

    const char *domain = getenv("ZOR_EXECUTE_DOMAIN");
    int code;
    if (keepDomain4BaseCmd == 1 && domain != nullptr && domainInUsrDomain_(domain)) {
        size_t need = strlen(domain) + strlen(pw->pw_name) + 2;
        if (need > size)
            code = ZOE_BAD_ARGS;
        else {
            snprintf(buf, size, "%s\\%s", domain, pw->pw_name);
            code = 0;
        }
    } else {
        code = copyName(pw->pw_name, buf, size);
    }
    if (logclass & LC_TRACE) {
        zo_syslog(LOG_DEBUG, "%s ZOR_EXECUTE_DOMAIN=%s", fname,
                  domain ? domain : "not defined");
        zo_syslog(LOG_DEBUG, "%s (unix) zorUserName is %s", fname, buf);
    }
    return code;
}

int defGetOSUserName(const char *zorName, char *buf, size_t size)
{
    if (clearBuf(buf, size) != 0 || zorName == nullptr)
        return ZOE_BAD_ARGS;
    const char *slash = vyd_strchr(zorName, '\\');
    if (slash == nullptr)
        return copyName(zorName, buf, size);
    if (genParams_[GP_ZOR_USER_DOMAIN].paramValue == nullptr)
        return ZOE_BADUSER;
    return copyName(isUsrInUsrDomain_(zorName) ? slash + 1 : zorName, buf, size);
}

int defGetOSUid(const char *zorName, uid_t *uid)
{
    if (uid == nullptr || zorName == nullptr)
        return ZOE_BAD_ARGS;
    *uid = (uid_t)-1;
    struct passwd *pw = getpwnamEnforceRetry(stripDomainFromUsrName(zorName));
    if (pw == nullptr)
        return ZOE_BADUSER;
    *uid = pw->pw_uid;
    return 0;
}

void initIdLibDefaults(struct idLibTable *table)
{
    table->getZORUser = defGetZORUser;
    table->getZORUserByName = defGetZORUserByName;
    table->getZORUserByUid = defGetZORUserByUid;
    table->getOSUserName = defGetOSUserName;
    table->getOSUid = defGetOSUid;
}

// Members a loaded plug-in exports under the names of the defaults; a
// missing one keeps its default.
template <typename Fn>
static void pluginMember(void *handle, const char *symbol, Fn *slot)
{
    void *addr = soSym_(handle, symbol);
    if (addr != nullptr)
        *slot = reinterpret_cast<Fn>(addr);
}

int initIdLib(struct idLibTable *table)
{
    static const char fname[] = "initIdLib";
    table->initialised = 1;

    const char *serverDir = genParams_[GP_ZOR_SERVERDIR].paramValue;
    if (serverDir == nullptr) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: No id library found, using defaults", fname);
        initIdLibDefaults(table);
        return 0;
    }

    size_t len = strlen(serverDir) + 1 + strlen(ID_LIB_NAME) + 1;
    char *path = static_cast<char *>(malloc(len));
    struct stat st;
    if (path == nullptr) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "malloc");
        goto fail;
    }
    composePath_(path, len, "%s/%s", serverDir, ID_LIB_NAME);

    if (lstat(path, &st) < 0) {
        if (logclass & (LC_EXEC | LC_TRACE))
            zo_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fname, "stat");
    } else if (S_ISLNK(st.st_mode)) {
        zo_syslog(LOG_WARNING, "%s: Library %s must not be a symbolic link", fname, path);
        goto fail;
    } else if (st.st_uid != 0) {
        zo_syslog(LOG_WARNING, "%s: Library %s must be owned by root", fname, path);
        goto fail;
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        zo_syslog(LOG_WARNING, "%s: Library %s must not be writable by group or other",
                  fname, path);
        goto fail;
    }

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: Loading library from path %s", fname, path);
    initIdLibDefaults(table);
    table->handle = soOpen_(path);
    if (table->handle == nullptr) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: No id library loaded (%m), using defaults", fname);
    } else {
        pluginMember(table->handle, "getZORUser", &table->getZORUser);
        pluginMember(table->handle, "getZORUserByName", &table->getZORUserByName);
        pluginMember(table->handle, "getZORUserByUid", &table->getZORUserByUid);
        pluginMember(table->handle, "getOSUserName", &table->getOSUserName);
        pluginMember(table->handle, "getOSUid", &table->getOSUid);
    }
    free(path);
    return 0;

fail:
    table->failed = 1;
    table->getZORUser = nullptr;
    table->getZORUserByName = nullptr;
    table->getZORUserByUid = nullptr;
    table->getOSUserName = nullptr;
    table->getOSUid = nullptr;
    free(path);
    return -1;
}

int checkInit(struct idLibTable *table)
{
    if (!table->initialised)
        initIdLib(table);
    if (table->failed) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    return 0;
}

// A member's code becomes the base error number.
static int memberResult(int code)
{
    if (code != 0) {
        zoerrno = code;
        return -1;
    }
    return 0;
}

int getZORUser_(char *buf, size_t size)
{
    if (checkInit(&idLib) < 0)
        return -1;
    return memberResult(idLib.getZORUser(buf, size));
}

int getZORUserByName_(const char *osName, char *buf, size_t size)
{
    if (checkInit(&idLib) < 0)
        return -1;
    return memberResult(idLib.getZORUserByName(osName, buf, size));
}

int getZORUserByUid_(uid_t uid, char *buf, size_t size)
{
    if (checkInit(&idLib) < 0)
        return -1;
    return memberResult(idLib.getZORUserByUid(uid, buf, size));
}

int getOSUserName_(const char *zorName, char *buf, size_t size)
{
    if (checkInit(&idLib) < 0)
        return -1;
    return memberResult(idLib.getOSUserName(zorName, buf, size));
}

int getOSUid_(const char *zorName, uid_t *uid)
{
    if (checkInit(&idLib) < 0)
        return -1;
    return memberResult(idLib.getOSUid(zorName, uid));
}

int setUseDomainName_(int flag)
{
    if (flag != 0 && flag != 1)
        return ZOE_BAD_ARGS;
    int old = keepDomain4BaseCmd;
    keepDomain4BaseCmd = flag;
    return old;
}

int domainInUsrDomain_(const char *domain)
{
    const char *domains = genParams_[GP_ZOR_USER_DOMAIN].paramValue;
    if (domain == nullptr || domains == nullptr)
        return 0;
    char *list = putstr_(domains);
    if (list == nullptr) {
        zo_syslog(LOG_ERR, "No enough memory.\n");
        return 0;
    }
    int found = 0;
    char *save = nullptr;
    for (char *name = strtok_r(list, ": \t", &save); name != nullptr;
         name = strtok_r(nullptr, ": \t", &save)) {
        if (strcasecmp(name, domain) == 0) {
            found = 1;
            break;
        }
    }
    free(list);
    return found;
}

int isUsrInUsrDomain_(const char *name)
{
    if (name == nullptr)
        return 0;
    char domain[DOMAIN_BUF];
    mystrncpy(domain, name, sizeof(domain));
    char *slash = strchr(domain, '\\');
    if (slash != nullptr)
        *slash = '\0';
    return domainInUsrDomain_(domain);
}

char *stripDomainFromUsrName(const char *name)
{
    if (name == nullptr)
        return nullptr;
    const char *slash = vyd_strchr(name, '\\');
    if (slash != nullptr && isUsrInUsrDomain_(name))
        name = slash + 1;
    return const_cast<char *>(name);
}

struct passwd *getpwnamEnforceRetry(const char *name)
{
    struct passwd *pw = getpwnam(name);
    if (pw == nullptr)
        pw = getpwnam(name);
    return pw;
}

struct group *getgrnamEnforceRetry(const char *name)
{
    struct group *gr = getgrnam(name);
    if (gr == nullptr)
        gr = getgrnam(name);
    return gr;
}

// Maps a cluster name to its account name; any failure counts as 83.
static int mapToOSName(const char *zorName, char *osName, size_t size)
{
    if (getOSUserName_(zorName, osName, size) < 0) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    return 0;
}

struct passwd *getpwzoruser_(const char *zorName)
{
    nPERF_Getpwzoruser++;
    char osName[OS_NAME_BUF];
    if (mapToOSName(zorName, osName, sizeof(osName)) < 0)
        return nullptr;
    struct passwd *pw = getpwnamEnforceRetry(osName);
    if (pw == nullptr)
        zoerrno = ZOE_BADUSER;
    return pw;
}

struct passwd *getpwzoruser_r(const char *zorName)
{
    nPERF_Getpwzoruser++;
    char osName[OS_NAME_BUF];
    if (mapToOSName(zorName, osName, sizeof(osName)) < 0)
        return nullptr;

    long max = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t size = max > 0 ? (size_t)max : PW_R_DEFAULT_BUF;
    struct passwd pwd;
    struct passwd *found = nullptr;
    char *work;
    int rc;
    for (;;) {
        work = static_cast<char *>(malloc(size));
        if (work == nullptr) {
            zoerrno = ZOE_NO_MEMORY;
            return nullptr;
        }
        rc = getpwnam_r(osName, &pwd, work, size, &found);
        if (rc != ERANGE || size >= PW_R_MAX_BUF)
            break;
        // A record longer than the system's hint: try again with more room.
        free(work);
        size *= 2;
    }
    struct passwd *copy = nullptr;
    if (rc != 0)
        zoerrno = ZOE_BADUSER;
    else if (found != nullptr) {
        copy = duppw(found);
        if (copy == nullptr)
            zoerrno = ZOE_NO_MEMORY;
    }
    free(work);
    return copy;
}

struct passwd *getpwdirzoruser_(const char *zorName)
{
    char osName[OS_NAME_BUF];
    if (mapToOSName(zorName, osName, sizeof(osName)) < 0)
        return nullptr;
    struct passwd *pw = getpwnam(osName);
    if (pw == nullptr)
        zoerrno = ZOE_BADUSER;
    return pw;
}

struct passwd *my_getpwnamRetry(const char *zorName, const char *caller)
{
    if (getpwnamRetrytimesFirst) {
        getpwnamRetrytimesFirst = 0;
        const char *value = genParams_[GP_ZOR_GETPWNAM_RETRY].paramValue;
        if (value != nullptr && isint_(value)) {
            getpwnamRetrytimes = atoi(value);
            if (getpwnamRetrytimes < 0)
                getpwnamRetrytimes = DEFAULT_PWNAM_RETRIES;
        }
    }

    struct passwd *pw = getpwzoruser_(zorName);
    for (int retries = 0; pw == nullptr && retries < getpwnamRetrytimes; retries++) {
        if (logclass & LC_EXEC)
            zo_syslog(LOG_DEBUG1, "%s: getpwzoruser_(%s) failed %d times:%m",
                      caller ? caller : "", zorName ? zorName : "", retries);
        millisleep_(PWNAM_RETRY_DELAY_MS);
        pw = getpwzoruser_(zorName);
    }
    return pw;
}

struct passwd *duppw(const struct passwd *pw)
{
    if (pw == nullptr)
        return nullptr;
    struct passwd *copy = static_cast<struct passwd *>(calloc(1, sizeof(struct passwd)));
    if (copy != nullptr) {
        copy->pw_name = putstr_(pw->pw_name);
        if (copy->pw_name == nullptr) {
            free(copy);
            copy = nullptr;
        }
    }
    if (copy == nullptr) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "duppw", "calloc");
        return nullptr;
    }
    copy->pw_uid = pw->pw_uid;
    copy->pw_gid = pw->pw_gid;
    return copy;
}

void freepw(struct passwd *copy)
{
    if (copy == nullptr)
        return;
    free(copy->pw_name);
    free(copy);
}
