// Debug logging set-up of commands and child processes, the version option
// of commands, the start of virtual daemon copies for test clusters and the
// choice of a plug-in library from a path list. All of it runs once, at
// process start, and replaces the process's log settings.
#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib.confmisc.h"
#include "lib.initenv.h"
#include "lib.logmask.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.words.h"
#include "zo.h"

int virtualCluster = 0;
char *myVirtualHostname = nullptr;

#define DEFAULT_CMD_IDENT "zocmd"
#define SORV_IDENT "sorv"
// Suffix of the log ident of a child that is not the execution server's.
#define CHILD_IDENT_SUFFIX "c"
#define CHILD_IDENT_BUF 256
#define HOSTMAP_FILE "hostmap"
#define DAEMON_PATH_BUF 1024
#define VIRTUAL_NAME_BUF 64
// Virtual copies of a daemon listen 10 ports apart above the base port.
#define VIRTUAL_PORT_STEP 10
#define VIRTUAL_START_DELAY_MS 1000

enum { DBG_DEBUG_CMD, DBG_TIME_CMD, DBG_CMD_LOGDIR, DBG_CMD_LOG_MASK, DBG_LOG_MASK };

static void freeParamValues(struct config_param *table)
{
    for (; table->paramName != nullptr; table++) {
        free(table->paramValue);
        table->paramValue = nullptr;
    }
}

// The text after the last '/' of a path, or the whole text.
static const char *baseName(const char *path)
{
    const char *slash = vyd_strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int _zo_initdebug(const char *appName)
{
    struct config_param params[] = {
        {"ZOR_DEBUG_CMD", nullptr},
        {"ZOR_TIME_CMD", nullptr},
        {"ZOR_CMD_LOGDIR", nullptr},
        {"ZOR_CMD_LOG_MASK", nullptr},
        {"ZOR_LOG_MASK", nullptr},
        {nullptr, nullptr},
    };

    if (initenv_(params, nullptr) < 0) {
        freeParamValues(params);
        if (zoerrno != ZOE_NO_CONFFILE && zoerrno != ZOE_NO_VOQCONF)
            return -1;
        int saved = errno;
        _zo_openlog(appName ? appName : DEFAULT_CMD_IDENT, nullptr, 1, nullptr);
        errno = saved;
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "_zo_initdebug", "initenv_:fopen",
                  confFullPath);
        return -1;
    }

    const char *mask = params[DBG_CMD_LOG_MASK].paramValue;
    if (mask == nullptr)
        mask = params[DBG_LOG_MASK].paramValue;
    const char *ident = appName ? baseName(appName) : DEFAULT_CMD_IDENT;
    const char *logDir = params[DBG_CMD_LOGDIR].paramValue;
    _zo_openlog(ident, logDir, logDir == nullptr, mask);
    getLogClass_(params[DBG_DEBUG_CMD].paramValue, params[DBG_TIME_CMD].paramValue);
    freeParamValues(params);
    return 0;
}

int zo_initdebug(const char *appName)
{
    setLogVersion("10.1");
    return _zo_initdebug(appName);
}

// A dynamic-debug variable; unset and empty both count as absent.
static const char *dynDbgEnv(const char *name)
{
    const char *value = getenv(name);
    return value && *value ? value : nullptr;
}

void openChildLog(const char *defIdent, const char *defDir, int toStderr, char **maskName)
{
    int isSorv = defIdent != nullptr && strcmp(defIdent, SORV_IDENT) == 0;
    const char *value;

    if ((value = dynDbgEnv("DYN_DBG_LOGCLASS")) != nullptr)
        logclass = (int)strtol(value, nullptr, 10);
    if ((value = dynDbgEnv("DYN_DBG_LOGCLASSARRAY")) != nullptr)
        getLogClass_(value, nullptr);
    if ((value = dynDbgEnv("DYN_DBG_LOGLEVEL")) != nullptr && maskName != nullptr)
        putMaskLevel(atoi(value), maskName);

    char ident[CHILD_IDENT_BUF];
    const char *useIdent = defIdent;
    if ((value = dynDbgEnv("DYN_DBG_LOGFILENAME")) != nullptr) {
        // A long name is cut so that the child's suffix still fits.
        const char *suffix = isSorv ? "" : CHILD_IDENT_SUFFIX;
        int room = (int)(sizeof(ident) - 1 - strlen(suffix));
        snprintf(ident, sizeof(ident), "%.*s%s", room, value, suffix);
        useIdent = ident;
    }
    const char *dir = dynDbgEnv("DYN_DBG_LOGDIR");
    if (dir == nullptr)
        dir = defDir;
    const char *mask = (toStderr && isSorv) ? "LOG_DEBUG" : (maskName ? *maskName : nullptr);
    zo_openlog(useIdent, dir, toStderr, mask);
}

void cleanDynDbgEnv(void)
{
    static const char *const names[] = {
        "DYN_DBG_LOGCLASS", "DYN_DBG_LOGCLASSARRAY", "DYN_DBG_LOGLEVEL",
        "DYN_DBG_LOGDIR", "DYN_DBG_LOGFILENAME",
    };
    for (const char *name : names) {
        if (getenv(name) != nullptr)
            putEnv(name, "");
    }
}

void zo_checkOptionV_2(int argc, char **argv, const char *banner)
{
    if (argv != nullptr && argv[0] != nullptr) {
        const char *slash = strrchr(argv[0], '/');
        putEnv("ZOR_INVOKE_CMD", slash ? slash + 1 : argv[0]);
    }
    if (argc >= 2 && argv != nullptr && argv[1] != nullptr && strcmp(argv[1], "-V") == 0) {
        fputs(banner ? banner : "", stderr);
        exit(0);
    }
}

static const char *genParam(int row)
{
    return genParams_[row].paramValue;
}

// Log of a virtual daemon copy, in the log directory of the active product.
static void openVirtualLog(const char *name, int onStderr)
{
    int voq = isVoqMode();
    const char *dir = genParam(voq ? GP_VOQ_LOGDIR : GP_ZOR_LOGDIR);
    if (onStderr)
        zo_openlog(name, dir, 1, "LOG_DEBUG");
    else
        zo_openlog(name, dir, 0, genParam(voq ? GP_VOQ_LOG_MASK : GP_ZOR_LOG_MASK));
}

static void logVirtualRunning(const char *fname, const char *name)
{
    zo_syslog(LOG_DEBUG, "%s: VIRTUAL <%s> on virtualHost=<%s> running in virtualCluster",
              fname, name, myVirtualHostname ? myVirtualHostname : "");
}

// Starts copy number i of the daemon under its virtual host name.
static void startVirtualCopy(const char *fname, const char *program, char **argv, int argc,
                             const char *host, int port)
{
    static char mOption[] = "-m";
    char vname[VIRTUAL_NAME_BUF];
    snprintf(vname, sizeof(vname), "%s%s%d", host, ":", port);

    size_t bytes = (size_t)(argc + 3) * sizeof(char *);
    char **args = static_cast<char **>(calloc((size_t)argc + 3, sizeof(char *)));
    char *vcopy = putstr_(vname);
    if (args == nullptr || vcopy == nullptr) {
        zo_syslog(LOG_ERR, "%s: VIRTUAL malloc failed for <%d> bytes", fname, (int)bytes);
        free(args);
        free(vcopy);
        return;
    }
    for (int k = 0; k < argc; k++)
        args[k] = argv[k];
    args[argc] = mOption;
    args[argc + 1] = vcopy;
    args[argc + 2] = nullptr;

    pid_t pid = fork();
    if (pid == 0) {
        zorExecX(program, args, execv);
        zo_syslog(LOG_DEBUG, "%s: Failed to exec child, %m", fname);
        _exit(-1);
    }
    if (pid < 0)
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "fork");
    else
        millisleep_(VIRTUAL_START_DELAY_MS);
    free(vcopy);
    free(args);
}

void startVirtualClusterDaemons(const char *name, char **argv, int argc, int debugLevel)
{
    static const char fname[] = "startVirtualClusterDaemons()";
    if (name == nullptr)
        return;
    if (virtualCluster == 1) {
        openVirtualLog(name, debugLevel > 1);
        logVirtualRunning(fname, name);
        return;
    }

    char path[DAEMON_PATH_BUF] = "";
    const char *confDir = genParam(voqEnabled ? GP_VOQ_CONFDIR : GP_ZOR_CONFDIR);
    FILE *fp = nullptr;
    if (confDir != nullptr && composePath_(path, sizeof(path), "%s/%s", confDir, HOSTMAP_FILE) == 0)
        fp = fopen(path, "r");
    if (fp == nullptr) {
        zo_syslog(LOG_DEBUG, "%s VIRTUAL daemon running in virtualCluster but hostmap file not found %m",
                  fname);
        return;
    }

    if (voqEnabled)
        replaceZorByVoq(&genParams_[GP_ZOR_VORN_PORT].paramValue,
                        &genParams_[GP_VOQ_VORN_PORT].paramValue);
    else
        replaceZorByVoq(&genParams_[GP_VOQ_VORN_PORT].paramValue,
                        &genParams_[GP_ZOR_VORN_PORT].paramValue);
    const char *portText = genParam(GP_VOQ_VORN_PORT);
    int basePort = portText ? atoi(portText) : 0;

    char program[DAEMON_PATH_BUF];
    const char *serverDir = genParam(isVoqMode() ? GP_VOQ_SERVERDIR : GP_ZOR_SERVERDIR);
    int rc = composePath_(program, sizeof(program), "%s/%s", serverDir ? serverDir : "", name);
    const char *host = zo_getmyhostname2();
    if (rc < 0 || host == nullptr) {
        fclose(fp);
        return;
    }

    char *line;
    while ((line = getNextLine_(fp, 1)) != nullptr) {
        char *word = getNextWord_(&line);
        if (word == nullptr || strcmp(word, host) != 0)
            continue;
        char *count = getNextWord_(&line);
        if (count == nullptr) {
            zo_syslog(LOG_DEBUG, "%s: VIRTUAL Found myself in hostmap file but no daemons to start up",
                      fname);
            break;
        }
        int copies = atoi(count);

        char vname[VIRTUAL_NAME_BUF];
        snprintf(vname, sizeof(vname), "%s%s%d", host, ":", basePort);
        virtualCluster = 1;
        free(myVirtualHostname);
        myVirtualHostname = putstr_(vname);
        openVirtualLog(name, 0);
        logVirtualRunning(fname, name);

        for (int i = 1; i <= copies; i++)
            startVirtualCopy(fname, program, argv, argc, host, basePort + VIRTUAL_PORT_STEP * i);
        break;
    }
    fclose(fp);
}

int getPluginLib(const char *pathList, char *buf, size_t size)
{
    if (pathList == nullptr || buf == nullptr)
        return -1;
    char *list = strdup(pathList);
    if (list == nullptr) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "getPluginLib()", "strdup");
        return -1;
    }

    const char *chosen = nullptr;
    char *save = nullptr;
    for (char *piece = strtok_r(list, ":", &save); piece != nullptr;
         piece = strtok_r(nullptr, ":", &save)) {
        while (isspace((unsigned char)*piece))
            piece++;
        char *end = piece + strlen(piece);
        while (end > piece && isspace((unsigned char)end[-1]))
            *--end = '\0';
        struct stat st;
        if (*piece != '\0' && stat(piece, &st) == 0) {
            chosen = piece;
            break;
        }
    }

    int rc = -1;
    if (size > 0)
        buf[0] = '\0';
    if (chosen != nullptr && size > 0) {
        mystrncpy(buf, chosen, size);
        rc = 0;
    }
    free(list);
    return rc;
}
