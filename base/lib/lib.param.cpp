// Parameter tables: genParams_ and sudoParams_ with their fixed rows, the
// syntax of one "KEY=value" line, the row updates made while files are read
// and the alignment of the paired VOQ_/ZOR_ rows after loading.
#include "lib.param.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.words.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#define PARAM_ROW(name) {#name, NULL},
struct config_param genParams_[GP_NROWS + 1] = {
    GEN_PARAMS_ROWS(PARAM_ROW)
    {NULL, NULL}
};

struct config_param sudoParams_[SP_NROWS + 1] = {
    SUDO_PARAMS_ROWS(PARAM_ROW)
    {NULL, NULL}
};
#undef PARAM_ROW

const char *const zor_voq_params[] = {
    "VOQ_PREDEFINED_RESOURCES",
    "VOQ_WORKDIR",
    "VOQ_DAEMONS_CPUS",
    "VOQ_DEFINE_NCPUS",
    "VOQ_SLAVE_CTRL_REMOTE_HOST",
    "VOQ_FOSK_SWAP_REPORT",
    "VOQ_DISABLE_UNRESOLVABLE_HOST",
    "VOQ_VARSKO_TIMEOUT",
    "VOQ_ENABLE_AUTO_DAEMON_SHUTDOWN",
    "VOQ_STATIC_VARSK_TIMEOUT",
    "VOQ_VORN_PG_SMOOTH_FACTOR",
    NULL
};

// Rows of one key in the two products: (VOQ row, ZOR row).
struct paramPair {
    int voqRow;
    int zorRow;
};

static const struct paramPair pairTable[] = {
    {GP_VOQ_CLUSTER_ID, GP_ZOR_CLUSTER_ID},
    {GP_VOQ_DEBUG_VORN, GP_ZOR_DEBUG_VORN},
    {GP_VOQ_DHCP_ENV, GP_ZOR_DHCP_ENV},
    {GP_VOQ_DUALSTACK_PREFER_IPV6, GP_ZOR_DUALSTACK_PREFER_IPV6},
    {GP_VOQ_GETCONF_MAX, GP_ZOR_GETCONF_MAX},
    {GP_VOQ_GET_CONF, GP_ZOR_GET_CONF},
    {GP_VOQ_HOST_CACHE_DISABLE, GP_ZOR_HOST_CACHE_DISABLE},
    {GP_VOQ_HOST_CACHE_NTTL, GP_ZOR_HOST_CACHE_NTTL},
    {GP_VOQ_HOST_CACHE_PTTL, GP_ZOR_HOST_CACHE_PTTL},
    {GP_VOQ_VORN_CONNTIMEOUT, GP_ZOR_API_CONNTIMEOUT},
    {GP_VOQ_VORN_RECVTIMEOUT, GP_ZOR_API_RECVTIMEOUT},
    {GP_VOQ_MASTER_LIST, GP_ZOR_MASTER_LIST},
    {GP_VOQ_PREFERRED_IP_MASK, GP_ZOR_HOST_NET_FILTER},
    {GP_VOQ_RSH, GP_ZOR_RSH},
    {GP_VOQ_TIME_VORN, GP_ZOR_TIME_VORN},
    {GP_VOQ_VORN_DEBUG, GP_ZOR_VORN_DEBUG},
    {GP_VOQ_VORN_PORT, GP_ZOR_VORN_PORT},
    {GP_VOQ_STRIP_DOMAIN, GP_ZOR_STRIP_DOMAIN},
    {GP_VOQ_CONFDIR, GP_ZOR_VOQ_ENVDIR},
    {GP_VOQ_LOG_MASK, GP_ZOR_LOG_MASK},
    {GP_VOQ_LOGDIR, GP_ZOR_LOGDIR},
    {GP_VOQ_SERVERDIR, GP_ZOR_SERVERDIR},
    {GP_VOQ_TMPDIR, GP_ZOR_TMPDIR},
    {GP_VOQ_ZOR_CONFDIR, GP_ZOR_CONFDIR},
    {GP_VOQ_ENABLE_SUPPORT_IPV6, GP_ZOR_ENABLE_SUPPORT_IPV6},
    {GP_VOQ_LOGDIR_USE_WIN_REG, GP_ZOR_LOGDIR_USE_WIN_REG},
    {GP_VOQ_TMPDIR_USE_WIN_REG, GP_ZOR_TMPDIR_USE_WIN_REG},
    {-1, -1}
};

// With the integration on, the VOQ side of these wins, in this order.
static const struct paramPair voqWinsPairs[] = {
    {GP_VOQ_VORN_DEBUG, GP_ZOR_VORN_DEBUG},
    {GP_VOQ_STRIP_DOMAIN, GP_ZOR_STRIP_DOMAIN},
    {GP_VOQ_VORN_PORT, GP_ZOR_VORN_PORT},
    {GP_VOQ_MASTER_LIST, GP_ZOR_MASTER_LIST},
    {GP_VOQ_VORN_CONNTIMEOUT, GP_ZOR_API_CONNTIMEOUT},
    {GP_VOQ_VORN_RECVTIMEOUT, GP_ZOR_API_RECVTIMEOUT},
    {GP_VOQ_CLUSTER_ID, GP_ZOR_CLUSTER_ID},
    {GP_VOQ_GET_CONF, GP_ZOR_GET_CONF},
    {GP_VOQ_GETCONF_MAX, GP_ZOR_GETCONF_MAX},
    {GP_VOQ_DEBUG_VORN, GP_ZOR_DEBUG_VORN},
    {GP_VOQ_TIME_VORN, GP_ZOR_TIME_VORN},
    {GP_VOQ_HOST_CACHE_DISABLE, GP_ZOR_HOST_CACHE_DISABLE},
    {GP_VOQ_RSH, GP_ZOR_RSH},
    {GP_VOQ_DUALSTACK_PREFER_IPV6, GP_ZOR_DUALSTACK_PREFER_IPV6},
    {GP_VOQ_HOST_CACHE_PTTL, GP_ZOR_HOST_CACHE_PTTL},
    {GP_VOQ_HOST_CACHE_NTTL, GP_ZOR_HOST_CACHE_NTTL},
    {GP_VOQ_DHCP_ENV, GP_ZOR_DHCP_ENV},
    {GP_VOQ_PREFERRED_IP_MASK, GP_ZOR_HOST_NET_FILTER},
    {GP_VOQ_ENABLE_SUPPORT_IPV6, GP_ZOR_ENABLE_SUPPORT_IPV6},
    {-1, -1}
};

// With the integration on, an empty VOQ side of these takes the ZOR value.
static const struct paramPair voqFilledPairs[] = {
    {GP_VOQ_LOGDIR, GP_ZOR_LOGDIR},
    {GP_VOQ_LOG_MASK, GP_ZOR_LOG_MASK},
    {GP_VOQ_TMPDIR, GP_ZOR_TMPDIR},
    {-1, -1}
};

// Key and value of the line last parsed.
static char keyBuf[ZO_PARAM_LINE_MAX];
static char valueBuf[ZO_PARAM_LINE_MAX];

// A key or value of the line into its buffer, terminated. They are read as
// texts only, so the rest of the buffer is left as it is (a zero-filling
// copy would write the whole 4096 bytes for each line).
static void copyLineText(char (&dst)[ZO_PARAM_LINE_MAX], const char *src)
{
    size_t len = strnlen(src, sizeof(dst) - 1);
    memcpy(dst, src, len);
    dst[len] = '\0';
}

int parseLine(char *line, char **key, char **value)
{
    if (line == NULL || key == NULL || value == NULL) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    if (strlen(line) >= sizeof(keyBuf) - 1) {
        zoerrno = ZOE_BAD_ENV;
        return -1;
    }
    char *cur = line;
    char *word = getNextWord_(&cur);
    char *eq = word != NULL ? strchr(word, '=') : NULL;
    if (eq == NULL) {
        zoerrno = ZOE_CONF_SYNTAX;
        return -1;
    }
    *eq = '\0';
    copyLineText(keyBuf, word);

    // The first '=' of the line is the one inside the first word.
    char *rest = strchr(line, '=') + 1;
    if (*rest == ' ' || *rest == '\t') {
        zoerrno = ZOE_CONF_SYNTAX;
        return -1;
    }
    if (*rest == '\0') {
        valueBuf[0] = '\0';
    } else {
        char *v = getNextValueQ_(&rest, '"', '"');
        if (v == NULL) {
            if (zoerrno == ZOE_NO_ERR)
                zoerrno = ZOE_CONF_SYNTAX;
            return -1;
        }
        copyLineText(valueBuf, v);
        if (getNextValueQ_(&rest, '"', '"') != NULL || zoerrno != ZOE_NO_ERR) {
            zoerrno = ZOE_CONF_SYNTAX;
            return -1;
        }
    }
    *key = keyBuf;
    *value = valueBuf;
    return 0;
}

int setConfEnvOv(const char *key, const char *value, struct config_param *table, int override)
{
    if (key == NULL || table == NULL)
        return 1;
    for (struct config_param *row = table; row->paramName != NULL; row++) {
        if (strcmp(row->paramName, key) != 0)
            continue;
        if (row->paramValue != NULL && !override)
            return 1;
        char *copy = putstr_(value);
        if (copy == NULL)
            return 0;
        free(row->paramValue);
        row->paramValue = copy;
    }
    return 1;
}

int setConfEnv(const char *key, const char *value, struct config_param *table)
{
    return setConfEnvOv(key, value, table, 1);
}

int setConfEnv2(const char *key, const char *value, struct config_param *table)
{
    return setConfEnvOv(key, value, table != NULL ? table : genParams_, 1);
}

int matchEnv(const char *key, const struct config_param *table)
{
    if (key == NULL || table == NULL)
        return 0;
    for (const struct config_param *row = table; row->paramName != NULL; row++)
        if (strcmp(row->paramName, key) == 0)
            return 1;
    return 0;
}

const char *getTempDir_(void)
{
    static char *tmpDir = NULL;

    if (tmpDir != NULL)
        return tmpDir;
    const char *dir = genParams_[GP_ZOR_TMPDIR].paramValue;
    struct stat st;
    if (dir != NULL && stat(dir, &st) == 0 && S_ISDIR(st.st_mode))
        tmpDir = putstr_(dir);
    if (tmpDir == NULL)
        tmpDir = putstr_("/tmp");
    // Without memory the answer is still a directory, just not cached.
    return tmpDir != NULL ? tmpDir : "/tmp";
}

int replaceZorByVoq(char **first, char **second)
{
    if (first == NULL || second == NULL)
        return -1;
    if (*second != NULL) {
        char *copy = putstr_(*second);
        if (copy == NULL)
            return -1;
        free(*first);
        *first = copy;
    } else if (*first != NULL) {
        *second = putstr_(*first);
        if (*second == NULL)
            return -1;
    }
    return 0;
}

void convertAllToZorParams(void)
{
    for (const struct paramPair *p = pairTable; p->voqRow >= 0; p++)
        replaceZorByVoq(&genParams_[p->voqRow].paramValue, &genParams_[p->zorRow].paramValue);
}

void convertToVoqParams(void)
{
    char **voqUsers = &sudoParams_[SP_VOQ_STARTUP_USERS].paramValue;
    const char *zorUsers = sudoParams_[SP_ZOR_STARTUP_USERS].paramValue;
    if (zorUsers != NULL) {
        size_t len = (*voqUsers != NULL ? strlen(*voqUsers) + 1 : 0) + strlen(zorUsers) + 1;
        char *joined = (char *)malloc(len);
        if (joined != NULL) {
            if (*voqUsers != NULL)
                snprintf(joined, len, "%s %s", *voqUsers, zorUsers);
            else
                mystrncpy(joined, zorUsers, len);
            free(*voqUsers);
            *voqUsers = joined;
        }
    }

    for (const struct paramPair *p = voqWinsPairs; p->voqRow >= 0; p++)
        replaceZorByVoq(&genParams_[p->zorRow].paramValue, &genParams_[p->voqRow].paramValue);

    for (const struct paramPair *p = voqFilledPairs; p->voqRow >= 0; p++) {
        char **voq = &genParams_[p->voqRow].paramValue;
        if (*voq == NULL || **voq == '\0')
            replaceZorByVoq(voq, &genParams_[p->zorRow].paramValue);
    }
}

int setConfParam(const char *name, const char *value)
{
    if (name == NULL)
        return -1;
    for (struct config_param *row = genParams_; row->paramName != NULL; row++) {
        if (strcmp(row->paramName, name) != 0)
            continue;
        free(row->paramValue);
        row->paramValue = NULL;
        if (value != NULL && (row->paramValue = putstr_(value)) == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        return 0;
    }
    return -1;
}

int getConfParam(const char *name, char *buffer, int size)
{
    if (name == NULL || buffer == NULL)
        return 0;
    for (const struct config_param *row = genParams_; row->paramName != NULL; row++) {
        if (strcmp(row->paramName, name) != 0)
            continue;
        if (size > 0) {
            buffer[0] = '\0';
            if (row->paramValue != NULL)
                ssnprintf(buffer, (size_t)size, "%s", row->paramValue);
        }
        return 1;
    }
    return 0;
}

void alignActivePair_(int zorRow, int voqRow)
{
    char **zor = &genParams_[zorRow].paramValue;
    char **voq = &genParams_[voqRow].paramValue;
    if (voqEnabled)
        replaceZorByVoq(zor, voq);
    else
        replaceZorByVoq(voq, zor);
}
