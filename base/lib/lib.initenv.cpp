// Configuration environment: loads zor.conf (or voq.conf), the root-only
// sudoers file and the process environment into parameter tables, once per
// process for genParams_ and on every call for a caller's own table.
#include "lib.initenv.h"
#include "lib.confmisc.h"
#include "lib.host.h"
#include "lib.init.h"
#include "lib.misc.h"
#include "lib.osal.h"
#include "lib.param.h"
#include "lib.words.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

int voqEnabled = 1;
int allowOverride = -1;
char confFullPath[ZO_CONF_PATH_MAX];
int errLineNum_ = 0;
const char *zoTmpDir_ = NULL;
struct ipMaskList *voqPreferredIPMaskList = NULL;

static const char ETC_DIR[] = "/etc";

static int initenvMode = 0;
static int calledByzoReadconfenv = 0;
static int genParamsLoaded = 0;
static char *zorConfPath = NULL;
static char *voqConfPath = NULL;

void setInitenvMode(int on)
{
    initenvMode = on;
}

int isInitenvMode(void)
{
    return initenvMode;
}

void setCallByzo_readconfenv(int on)
{
    calledByzoReadconfenv = on;
}

int isCalledByzo_readconfenv(void)
{
    return calledByzoReadconfenv;
}

// The environment may steer the configuration only in a process whose real
// and effective ids agree; a set-id program keeps to the files in /etc.
static int environmentTrusted(void)
{
    return getauxval(AT_SECURE) == 0 && getuid() == geteuid() && getgid() == getegid();
}

const char *trustedGetenv_(const char *name)
{
    return environmentTrusted() ? getenv(name) : NULL;
}

static int overrideAllowed(void)
{
    return allowOverride == 1 && environmentTrusted();
}

// "dir/file" into buf; a path that does not fit is refused, never cut.
static int confPath(char *buf, size_t size, const char *dir, const char *file)
{
    return composePath_(buf, size, "%s/%s", dir, file);
}

static int fileExists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

static int sameSetText(const char *a, const char *b)
{
    return a != NULL && b != NULL && strcmp(a, b) == 0;
}

static void noteFailedPath(const char *path)
{
    mystrncpy(confFullPath, path, sizeof(confFullPath));
}

int matchVOQInZORPara(const char *name)
{
    if (name == NULL)
        return 0;
    for (int i = 0; zor_voq_params[i] != NULL; i++)
        if (strcmp(zor_voq_params[i], name) == 0)
            return 1;
    return 0;
}

// The sudoers file steers privileged start-up: only a regular file that
// root owns and nobody else may read or write is taken, and the checks are
// made on the descriptor that is read so the file cannot be swapped.
static FILE *openSudoers(const char *path)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        zoerrno = ZOE_SUDOERS_CONF;
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) < 0) {
        close(fd);
        zoerrno = ZOE_SUDOERS_CONF;
        return NULL;
    }
    if (st.st_uid != 0 || (st.st_mode & 077) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        zoerrno = ZOE_SUDOERS_ROOT;
        return NULL;
    }
    FILE *fp = fdopen(fd, "r");
    if (fp == NULL) {
        close(fd);
        zoerrno = ZOE_SUDOERS_CONF;
    }
    return fp;
}

static void sudoersPath(char *buf, size_t size, const char *file)
{
    confPath(buf, size, ETC_DIR, file);
}

int readfileconfenv(struct config_param *table1, struct config_param *table2,
                    const char *path, const char *skipPrefix)
{
    char zorSudoers[ZO_CONF_PATH_MAX], voqSudoers[ZO_CONF_PATH_MAX];

    if (path == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    sudoersPath(zorSudoers, sizeof(zorSudoers), "zor.sudoers");
    sudoersPath(voqSudoers, sizeof(voqSudoers), "voq.sudoers");
    FILE *fp;
    if (sameSetText(path, zorSudoers) || sameSetText(path, voqSudoers)) {
        if ((fp = openSudoers(path)) == NULL)
            return -1;
    } else if ((fp = fopen(path, "re")) == NULL) {
        zoerrno = ZOE_NO_CONFFILE;
        return -1;
    }

    int rc = storeConfLines_(fp, NULL, table1, table2, skipPrefix, 1, NULL);
    fclose(fp);
    return rc;
}

int storeConfLines_(FILE *fp, char **text, struct config_param *table1, struct config_param *table2,
                    const char *skipPrefix, int override, void (*seen)(const char *key, const char *value))
{
    errLineNum_ = 0;
    int lineNum = 0;
    int firstError = 0;
    // The configuration is read on first use, which may come in the middle
    // of a caller's own line (an event line whose filter asks the cluster
    // name): its lines go into a buffer of this read's own.
    growBuf_ own = {NULL, 0};
    char *line;
    while ((line = fp != NULL ? getNextLineOwn_(fp, &lineNum, 1, &own) : getBufNextLineOwn_(text, &lineNum, 1, &own)) !=
           NULL) {
        char *key, *value;
        if (parseLine(line, &key, &value) < 0) {
            if (firstError == 0) {
                firstError = zoerrno;
                errLineNum_ = lineNum;
            }
            continue;
        }
        if (seen != NULL)
            seen(key, value);
        if (skipPrefix != NULL && startsWith_(key, skipPrefix))
            continue;
        if (!matchEnv(key, table1) && !matchEnv(key, table2))
            continue;
        if (!setConfEnvOv(key, value, table1, override) || !setConfEnvOv(key, value, table2, override)) {
            growBufFree_(&own);
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
    }
    growBufFree_(&own);
    // The readers answer NULL both at the end and when memory runs out.
    if (zoerrno == ZOE_NO_MEM)
        return -1;
    if (firstError != 0) {
        zoerrno = firstError;
        return -1;
    }
    return 0;
}

int getOverride_(void)
{
    static int result = 0;

    if (allowOverride != -1)
        return result;
    int savedVoq = voqEnabled;
    int savedInitenv = initenvMode;
    voqEnabled = 0;
    initenvMode = 0;

    struct config_param policy[] = {{"ZOR_ENV_OVERRIDE", NULL}, {NULL, NULL}};
    int rc = readconfenv_(policy, NULL, ETC_DIR);
    allowOverride = 1;
    voqEnabled = savedVoq;
    initenvMode = savedInitenv;
    if (rc < 0 && zoerrno == ZOE_NO_CONFFILE) {
        result = -1;
    } else {
        if (policy[0].paramValue != NULL && strcasecmp(policy[0].paramValue, "N") == 0)
            allowOverride = 0;
        result = 1;
    }
    free(policy[0].paramValue);
    return result;
}

int getAllowOverride(void)
{
    if (allowOverride == -1)
        getOverride_();
    return allowOverride;
}

static int cachePath(char **cache, const char *path, char **out)
{
    *cache = putstr_(path);
    if (*cache == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    *out = *cache;
    return 0;
}

// A directory that makes the path too long is refused: the caller learns
// which directory it was (cut to what confFullPath holds), and no other
// file is read in its place.
static int refuseLongPath(const char *dir, const char *file)
{
    if (confPath(confFullPath, sizeof(confFullPath), dir, file) < 0)
        noteFailedPath(dir);
    errno = ENAMETOOLONG;
    zoerrno = ZOE_NO_CONFFILE;
    return -1;
}

int getZorConfPath_(const char *dir, char **path)
{
    char buf[ZO_CONF_PATH_MAX];

    if (zorConfPath != NULL) {
        *path = zorConfPath;
        return 0;
    }
    getOverride_();
    if (overrideAllowed()) {
        const char *candidates[] = {trustedGetenv_("ZOR_ENVDIR"), dir};
        for (const char *candidate : candidates) {
            if (candidate == NULL)
                continue;
            if (confPath(buf, sizeof(buf), candidate, "zor.conf") < 0)
                return refuseLongPath(candidate, "zor.conf");
            if (fileExists(buf))
                return cachePath(&zorConfPath, buf, path);
        }
    }
    confPath(buf, sizeof(buf), ETC_DIR, "zor.conf");
    return cachePath(&zorConfPath, buf, path);
}

int getVoqConfPath_(const char *dir, char **path)
{
    char buf[ZO_CONF_PATH_MAX];

    if (voqConfPath != NULL) {
        *path = voqConfPath;
        return 0;
    }
    const char *candidates[] = {
        trustedGetenv_("VOQ_ENVDIR"),
        trustedGetenv_("VOQ_CONFDIR"),
        genParams_[GP_ZOR_VOQ_ENVDIR].paramValue,
        environmentTrusted() ? dir : NULL,
    };
    for (const char *candidate : candidates) {
        if (candidate == NULL)
            continue;
        if (confPath(buf, sizeof(buf), candidate, "voq.conf") < 0)
            return refuseLongPath(candidate, "voq.conf");
        if (fileExists(buf))
            return cachePath(&voqConfPath, buf, path);
    }
    confPath(buf, sizeof(buf), ETC_DIR, "voq.conf");
    return cachePath(&voqConfPath, buf, path);
}

static int tableHasValue(const struct config_param *table)
{
    if (table != NULL)
        for (const struct config_param *row = table; row->paramName != NULL; row++)
            if (row->paramValue != NULL)
                return 1;
    return 0;
}

// VOQ_ keys come from voq.conf and the environment, not from zor.conf.
static void dropVoqRows(struct config_param *table)
{
    if (table == NULL)
        return;
    for (struct config_param *row = table; row->paramName != NULL; row++) {
        if (startsWith_(row->paramName, "VOQ_") && !matchVOQInZORPara(row->paramName)) {
            free(row->paramValue);
            row->paramValue = NULL;
        }
    }
}

static int readVoqConf(struct config_param *table1, struct config_param *table2,
                       const char *where, int wasInitenv)
{
    char buf[ZO_CONF_PATH_MAX];
    char *path;

    if (!wasInitenv && where != NULL && isVoqMode()) {
        if (confPath(buf, sizeof(buf), where, "voq.conf") < 0) {
            refuseLongPath(where, "voq.conf");
            zoerrno = ZOE_NO_VOQCONF;
            return -1;
        }
        path = buf;
    } else if (getVoqConfPath_(where, &path) < 0) {
        if (zoerrno == ZOE_NO_CONFFILE)
            zoerrno = ZOE_NO_VOQCONF;
        return -1;
    }
    if (readfileconfenv(table1, table2, path, "ZOR_") == 0)
        return 0;
    static const struct {
        int from, to;
    } voqErrors[] = {
        {ZOE_NO_CONFFILE, ZOE_NO_VOQCONF},
        {ZOE_BAD_ENV, ZOE_BAD_VOQENV},
        {ZOE_CONF_SYNTAX, ZOE_VOQCONF_SYNTAX},
    };
    for (const auto &e : voqErrors) {
        if (zoerrno == e.from) {
            zoerrno = e.to;
            break;
        }
    }
    if (zoerrno == ZOE_NO_VOQCONF)
        noteFailedPath(path);
    return -1;
}

int readconfenv_(struct config_param *table1, struct config_param *table2, const char *where)
{
    char zorSudoers[ZO_CONF_PATH_MAX], voqSudoers[ZO_CONF_PATH_MAX];
    int wasInitenv = initenvMode;
    initenvMode = 0;

    if (tableHasValue(table1) || tableHasValue(table2)) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }

    sudoersPath(zorSudoers, sizeof(zorSudoers), "zor.sudoers");
    sudoersPath(voqSudoers, sizeof(voqSudoers), "voq.sudoers");
    if (sameSetText(where, zorSudoers) || sameSetText(where, voqSudoers)) {
        // A sudoers file only adds what it can: its problems leave the
        // rows empty and never fail the caller.
        int isVoq = sameSetText(where, voqSudoers);
        if (voqEnabled || !isVoq)
            readfileconfenv(table1, table2, where, isVoq ? "ZOR_" : "VOQ_");
        if (isVoq)
            readfileconfenv(table1, table2, zorSudoers, "VOQ_");
        setEnableSupport4IPv6();
        return 0;
    }

    char buf[ZO_CONF_PATH_MAX];
    char *path;
    if (!wasInitenv && where != NULL) {
        if (confPath(buf, sizeof(buf), where, "zor.conf") < 0)
            return refuseLongPath(where, "zor.conf");
        path = buf;
    } else if (getZorConfPath_(where, &path) < 0) {
        return -1;
    }
    int rc = readfileconfenv(table1, table2, path, NULL);
    int mainError = zoerrno;

    const char *enable = calledByzoReadconfenv
        ? (table1 != NULL ? table1[0].paramValue : NULL)
        : genParams_[GP_ZOR_ENABLE_VOQ].paramValue;
    if (enable != NULL && strcasecmp(enable, "n") == 0)
        voqEnabled = 0;

    dropVoqRows(table1);
    dropVoqRows(table2);

    if (rc < 0) {
        if (mainError == ZOE_NO_CONFFILE)
            noteFailedPath(path);
        // With VOQ mode on, voq.conf stands in for a missing zor.conf.
        if (!(isVoqMode() && mainError == ZOE_NO_CONFFILE)) {
            zoerrno = mainError;
            return rc;
        }
    }

    if (voqEnabled && readVoqConf(table1, table2, where, wasInitenv) < 0)
        return -1;

    setEnableSupport4IPv6();

    const char *serverHosts = genParams_[GP_ZOR_SERVER_HOSTS].paramValue;
    if (getConfFromVorn() && serverHosts != NULL && *serverHosts != '\0')
        return readconfFromMaster_(table1, table2);
    return 0;
}

static int isPackRow(const char *name)
{
    static const char *const packRows[] = {"ZUK_PACK_GASKOL", "ZUK_MAX_PACK_JOBS", "ZUK_PACK_SKIP_ERROR"};
    for (const char *row : packRows)
        if (strcmp(name, row) == 0)
            return 1;
    return 0;
}

int doEnvParams_(struct config_param *table)
{
    if (table == NULL || !environmentTrusted())
        return 0;
    const char *disablePack = getenv("ZUK_INTERNAL_DISABLE_PACK_ENV");
    int skipPack = disablePack != NULL && *disablePack != '\0';

    for (struct config_param *row = table; row->paramName != NULL; row++) {
        if (startsWith_(row->paramName, "VOQ_") && !voqEnabled)
            continue;
        if (skipPack && isPackRow(row->paramName))
            continue;
        // The unit of limits must agree with the daemons, which read the file.
        if (strcmp(row->paramName, "ZOR_UNIT_FOR_LIMITS") == 0)
            continue;
        const char *env = getenv(row->paramName);
        if (env == NULL)
            continue;
        char *copy = putstr_(env);
        if (copy == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        free(row->paramValue);
        row->paramValue = copy;
    }
    return 0;
}

static void setDefault(int row, const char *value)
{
    if (genParams_[row].paramValue == NULL)
        genParams_[row].paramValue = putstr_(value);
}

static void quotesToBlanks(char *text)
{
    for (; text != NULL && *text != '\0'; text++)
        if (*text == '"')
            *text = ' ';
}

int initenv_(struct config_param *table, const char *dir)
{
    if (osInit_() < 0)
        return -1;
    ns_initThreadInfo();
    getOverride_();

    if (genParamsLoaded) {
        if (table == NULL)
            return 0;
        initenvMode = 1;
        if (readconfenv_(NULL, table, dir) < 0)
            return -1;
        return doEnvParams_(table) < 0 ? -1 : 0;
    }

    initenvMode = 1;
    if (readconfenv_(genParams_, table, dir) < 0)
        return -1;
    if (overrideAllowed() && doEnvParams_(genParams_) < 0)
        return -1;
    genParamsLoaded = 1;
    int callerEnvFailed = doEnvParams_(table) < 0;

    if (isVoqMode()) {
        if (!paramHasValue_(GP_VOQ_CONFDIR) || !paramHasValue_(GP_VOQ_SERVERDIR)) {
            zoerrno = ZOE_BAD_VOQENV;
            return -1;
        }
    } else if (!paramHasValue_(GP_ZOR_CONFDIR) || !paramHasValue_(GP_ZOR_SERVERDIR)) {
        zoerrno = ZOE_BAD_ENV;
        return -1;
    }

    char sudoers[ZO_CONF_PATH_MAX];
    sudoersPath(sudoers, sizeof(sudoers), voqEnabled ? "voq.sudoers" : "zor.sudoers");
    readconfenv_(sudoParams_, NULL, sudoers);

    if (voqEnabled)
        convertToVoqParams();
    else
        convertAllToZorParams();

    setDefault(GP_ZOR_KRB_SERVICE, "zord");
    setDefault(GP_ZOR_KRB_SRVTAB_FILE, "/etc/krb-srvtab");
    quotesToBlanks(genParams_[GP_ZOR_SERVER_HOSTS].paramValue);
    quotesToBlanks(genParams_[GP_ZOR_MASTER_LIST].paramValue);

    if (vyd_init_ip_mask_list(genParams_[GP_VOQ_PREFERRED_IP_MASK].paramValue,
                              &voqPreferredIPMaskList) < 0) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    zoTmpDir_ = getTempDir_();

    const char *sjis = genParams_[GP_ZOR_SHIFT_JIS_INPUT].paramValue;
    if (sjis != NULL && strcasecmp(sjis, "y") == 0)
        vyd_set_shift_jis(1);

    setEnableSupport4IPv6();
    startHostCacheFromInitenv_();
    getUnifiedUnit(genParams_[GP_ZOR_UNIT_FOR_LIMITS].paramValue);

    if (callerEnvFailed)
        return -1;
    zoerrno = ZOE_NO_ERR;
    return 0;
}

int zo_readconfenv(struct config_param *table, const char *dir)
{
    setCallByzo_readconfenv(1);
    getOverride_();

    struct config_param enableVoq[] = {{"ZOR_ENABLE_VOQ", NULL}, {NULL, NULL}};
    int rc = -1;
    if (overrideAllowed())
        rc = readconfenv_(enableVoq, table, dir);
    // A read that stored good lines before failing on a bad one keeps its
    // result: the read from /etc needs empty tables and could only fail.
    if (rc < 0 && !tableHasValue(enableVoq) && !tableHasValue(table))
        rc = readconfenv_(enableVoq, table, ETC_DIR);
    setCallByzo_readconfenv(0);
    free(enableVoq[0].paramValue);
    return rc;
}
