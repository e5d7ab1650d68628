// The -env selection of the variables a job takes: "all", "none", name,
// ~name and name=value items, checked as a whole and applied to a copy of
// the process environment. The site programs' own variables win over the
// items. Log lines name variables; their values never reach the log.
#include "zuk.mervot.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.table.h"
#include "zuk.hosts.h"

extern char **environ;

hTab processEnvVarTable;
hTab subEnvVarTable;

namespace {

enum {
    OP_NAME = 1,
    OP_EXCLUDE = 2,
    OP_SET = 4,
    OP_EXCLUDE_SET = 6,
};
enum {
    KIND_NONE = 0x1,
    KIND_ALL = 0x2,
};

struct envItem {
    int op;
    int valid;
    char *name;
    char *value;
};

struct envVarsInfo {
    char *buf;
    int kind;
    int count;
    struct envItem *items;
};

struct envVarsInfo varsInfo;

const char *const varsSetInProgram[] = {
    "MIRT_QUIET_INFO",    "ZUK_WOLMEK_METHOD", "ZUK_WOLMEK_METHOD_DIR", "ZUK_WOLMEK_KEEP_OUTPUT",
    "ZUK_WOLMEK_RSH_CMD", "ZUK_TSJOB",         "ZOR_LOGON_DESKTOP",
};

void releaseVarsInfo(void)
{
    free(varsInfo.buf);
    free(varsInfo.items);
    memset(&varsInfo, 0, sizeof(varsInfo));
}

int getItemInfo(char *text, struct envItem *item)
{
    if (text == NULL || *text == '\0' || item == NULL)
        return -1;
    char *eq = strchr(text, '=');
    if (*text == '~') {
        item->op = OP_EXCLUDE;
        item->name = text + 1;
        if (eq != NULL) {
            item->op |= OP_SET;
            item->value = eq + 1;
        }
    } else if (eq != NULL) {
        *eq = '\0';
        item->op = OP_SET;
        item->name = text;
        item->value = eq + 1;
    } else {
        item->op = OP_NAME;
        item->name = text;
    }
    item->valid = 1;
    item->name = trimString(item->name);
    if (item->value != NULL) {
        char *v = trimString(item->value);
        item->value = v != NULL ? v : item->value + strlen(item->value);
        size_t n = strlen(item->value);
        if (n >= 2 && item->value[0] == '\'' && item->value[n - 1] == '\'') {
            item->value[n - 1] = '\0';
            v = trimString(item->value + 1);
            item->value = v != NULL ? v : item->value + n - 1;
        }
    }
    return 0;
}

int getAllEnvNameValue(char *text, struct envVarsInfo *info)
{
    static const char fname[] = "getAllEnvNameValue";
    if (text == NULL || *text == '\0') {
        zo_syslog(LOG_DEBUG, "%s: empty source string", fname);
        return -1;
    }
    int count = 0;
    char **pieces = batchlib::splitString(text, ',', &count);
    if (pieces == NULL) {
        zo_syslog(LOG_DEBUG, "%s: splitString() failed", fname);
        return -1;
    }
    if (trimAllStrings(pieces, &count) < 0 || count == 0) {
        zo_syslog(LOG_DEBUG, "%s: trimAllStrings() failed, there is no valid parameters", fname);
        free(pieces);
        return -1;
    }
    struct envItem *items = (struct envItem *)calloc((size_t)count, sizeof(*items));
    if (items == NULL) {
        zukerrno = ZUKE_NO_MEM;
        zo_syslog(LOG_DEBUG, "%s: calloc() failed", fname);
        free(pieces);
        return -1;
    }
    int n = 0;
    for (int i = 0; i < count; i++) {
        if (getItemInfo(pieces[i], &items[n]) < 0) {
            zo_syslog(LOG_DEBUG, "%s: getItemInfo() failed, envsArray[%d] should not be NULL", fname, i);
            continue;
        }
        n++;
    }
    free(pieces);
    info->count = n;
    info->items = items;
    return 0;
}

int checkEnvParamValidation(struct envVarsInfo *info)
{
    static const char fname[] = "checkEnvParamValidation";
    int kept = 0;
    for (int i = 0; i < info->count; i++) {
        struct envItem *it = &info->items[i];
        if (it->name == NULL || *it->name == '\0') {
            zo_syslog(LOG_DEBUG, "%s: variable name can't be empty", fname);
            return -1;
        }
        bool all = strcasecmp(it->name, "all") == 0, none = strcasecmp(it->name, "none") == 0;
        if (all || none) {
            if (it->op != OP_NAME) {
                zo_syslog(LOG_DEBUG, all ? "%s: \"all\" is a reserved word" : "%s: \"none\" is a reserved word",
                          fname);
                return -1;
            }
            info->kind |= all ? KIND_ALL : KIND_NONE;
            continue;
        }
        if (it->op == OP_EXCLUDE_SET) {
            zo_syslog(LOG_DEBUG, "%s: invalid operation: %s", fname, it->name);
            return -1;
        }
        if (it->op == OP_SET && (it->value == NULL || *it->value == '\0')) {
            zo_syslog(LOG_DEBUG, "%s: the value of variable can't be empty", fname);
            return -1;
        }
        info->items[kept++] = *it;
    }
    info->count = kept;
    for (int i = 0; i < kept; i++) {
        const struct envItem *it = &info->items[i];
        switch (info->kind) {
        case 0:
            if (it->op == OP_EXCLUDE) {
                zo_syslog(LOG_DEBUG, "%s: invalid operation: ~%s", fname, it->name);
                return -1;
            }
            break;
        case KIND_NONE:
            zo_syslog(LOG_DEBUG, "%s: \"none\" must be used alone", fname);
            return -1;
        case KIND_ALL:
            if (it->op == OP_NAME) {
                zo_syslog(LOG_DEBUG, "%s: invalid operation: %s", fname, it->name);
                return -1;
            }
            break;
        default:
            break;
        }
    }
    if (info->kind == (KIND_ALL | KIND_NONE)) {
        zo_syslog(LOG_DEBUG, "%s: invalid case: %d", fname, info->kind);
        return -1;
    }
    return 0;
}

int parseEnvParam(const char *spec)
{
    static const char fname[] = "parseEnvParam";
    varsInfo.buf = strdup(spec);
    if (varsInfo.buf == NULL) {
        zo_syslog(LOG_DEBUG, "%s: strdup() failed", fname);
        return -1;
    }
    if (getAllEnvNameValue(varsInfo.buf, &varsInfo) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getAllEnvNameValue() failed", fname);
        releaseVarsInfo();
        return -1;
    }
    if (checkEnvParamValidation(&varsInfo) < 0) {
        releaseVarsInfo();
        zo_syslog(LOG_DEBUG, "%s: checkEnvParamValidation() failed", fname);
        return -1;
    }
    return 0;
}

bool savedByPrograms(const char *name)
{
    if (savedMervotEnvs == NULL)
        return false;
    for (char **p = savedMervotEnvs; *p != NULL; p++)
        if (strcasecmp(*p, name) == 0)
            return true;
    return false;
}

void deleteEntry(hTab *tab, const char *name)
{
    if (hEnt *e = h_getEnt_(tab, name))
        h_delEnt_(tab, e);
}

void mervotModifyEnvParam(void)
{
    for (int i = 0; i < varsInfo.count; i++) {
        struct envItem *it = &varsInfo.items[i];
        if ((it->op == OP_EXCLUDE || it->op == OP_SET) && savedByPrograms(it->name))
            it->valid = 0;
    }
}

void mervotModifySubEnv(void)
{
    if (savedMervotEnvs == NULL)
        return;
    for (char **p = savedMervotEnvs; *p != NULL; p++)
        deleteEntry(&subEnvVarTable, *p);
}

void envParamModifySubEnv(void)
{
    for (int i = 0; i < varsInfo.count; i++)
        if (varsInfo.items[i].op == OP_NAME)
            deleteEntry(&subEnvVarTable, varsInfo.items[i].name);
}

void removeSubEnvFromProcEnv(void)
{
    if (!h_tabReady_(&subEnvVarTable))
        return;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&subEnvVarTable, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        if (isVarSetInProgram(e->key))
            continue;
        hEnt *p = h_getEnt_(&processEnvVarTable, e->key);
        if (p == NULL)
            continue;
        const char *now = (const char *)p->data, *then = (const char *)e->data;
        if (strcasecmp(now != NULL ? now : "", then != NULL ? then : "") == 0)
            h_delEnt_(&processEnvVarTable, p);
    }
}

int addValidEnvOptionToProcEnv(void)
{
    static const char fname[] = "addValidEnvOptionToProcEnv";
    for (int i = 0; i < varsInfo.count; i++) {
        const struct envItem *it = &varsInfo.items[i];
        if (!it->valid || it->name == NULL)
            continue;
        switch (it->op) {
        case OP_NAME:
            if (h_getEnt_(&processEnvVarTable, it->name) == NULL) {
                zukerrno = ZUKE_ENV_SYNTAX;
                zo_syslog(LOG_DEBUG, "%s: there is no environment variable named %s", fname, it->name);
                return -1;
            }
            break;
        case OP_EXCLUDE:
            deleteEntry(&processEnvVarTable, it->name);
            break;
        case OP_SET: {
            deleteEntry(&processEnvVarTable, it->name);
            int isNew = 0;
            hEnt *e = h_addEnt_(&processEnvVarTable, it->name, &isNew);
            if (e == NULL) {
                zo_syslog(LOG_DEBUG, "%s: add %s failed", fname, it->name);
                return -1;
            }
            if ((e->data = strdup(it->value)) == NULL) {
                zukerrno = ZUKE_NO_MEM;
                zo_syslog(LOG_DEBUG, "%s: strdup failed", fname);
                return -1;
            }
            break;
        }
        default:
            zo_syslog(LOG_DEBUG, "%s: invalid operation", fname);
            return -1;
        }
    }
    return 0;
}

} // namespace

char *trimString(char *text)
{
    if (text == NULL)
        return NULL;
    while (isspace((unsigned char)*text))
        text++;
    if (*text == '\0')
        return NULL;
    char *end = text + strlen(text);
    while (end > text && isspace((unsigned char)end[-1]))
        end--;
    *end = '\0';
    return text;
}

int trimAllStrings(char **texts, int *count)
{
    *count = 0;
    if (texts == NULL)
        return -1;
    int n = 0;
    for (int i = 0; texts[i] != NULL; i++) {
        char *t = trimString(texts[i]);
        if (t != NULL)
            texts[n++] = t;
    }
    texts[n] = NULL;
    *count = n;
    return 0;
}

int isVarSetInProgram(const char *name)
{
    if (name == NULL)
        return 0;
    for (const char *v : varsSetInProgram)
        if (strcasecmp(v, name) == 0)
            return 1;
    return 0;
}

int saveProcessEnvVars(hTab *tab)
{
    static const char fname[] = "saveProcessEnvVars";
    if (tab == NULL)
        return -1;
    if (h_tabReady_(tab))
        h_freeTab_(tab, HTAB_FREE_DATA);
    h_initTab_(tab, 50);
    if (environ == NULL)
        return 0;
    for (char **p = environ; *p != NULL; p++) {
        const char *eq = strchr(*p, '=');
        if (eq == NULL)
            continue;
        char *name = my_strndup(*p, (size_t)(eq - *p));
        char *value = strdup(eq + 1);
        if (name == NULL || value == NULL) {
            free(name);
            free(value);
            zukerrno = ZUKE_NO_MEM;
            h_freeTab_(tab, HTAB_FREE_DATA);
            return -1;
        }
        int isNew = 0;
        hEnt *e = h_addEnt_(tab, name, &isNew);
        if (e != NULL && isNew) {
            e->data = value;
        } else {
            free(value);
            zo_syslog(LOG_DEBUG, "%s: %s appears once again", fname, name);
        }
        free(name);
    }
    return 0;
}

// Items are cut at commas outside single quotes, as the parser cuts them;
// of each item the text before its '=' is kept.
void logEnvSpec(const char *label, const char *spec)
{
    std::string names;
    bool quoted = false, inValue = false;
    for (const char *p = spec != NULL ? spec : ""; *p != '\0'; p++) {
        if (*p == '\'')
            quoted = !quoted;
        if (*p == ',' && !quoted) {
            inValue = false;
        } else if (*p == '=') {
            inValue = true;
            continue;
        }
        if (!inValue)
            names += *p;
    }
    zo_syslog(LOG_DEBUG, "%s: the paramemter for -env is: %s", label, names.c_str());
}

int processEnvVarRequest(const char *spec)
{
    static const char fname[] = "processEnvVarRequest";
    zukerrno = ZUKE_ENV_SYNTAX;
    if (spec == NULL || *spec == '\0') {
        zo_syslog(LOG_DEBUG, "%s: the parameter for -env is NULL or empty", fname);
        return -1;
    }
    releaseVarsInfo();
    if (parseEnvParam(spec) < 0) {
        zo_syslog(LOG_DEBUG, "%s: process submission environment variables failed", fname);
        return -1;
    }
    if (saveProcessEnvVars(&processEnvVarTable) < 0) {
        releaseVarsInfo();
        zo_syslog(LOG_DEBUG, "%s: saveProcessEnvVars() failed", fname);
        return -1;
    }
    mervotModifyEnvParam();
    if (!(varsInfo.kind & KIND_ALL)) {
        if (h_tabReady_(&subEnvVarTable)) {
            mervotModifySubEnv();
            envParamModifySubEnv();
        }
        removeSubEnvFromProcEnv();
    }
    if (varsInfo.count > 0 && addValidEnvOptionToProcEnv() < 0) {
        releaseVarsInfo();
        h_freeTab_(&processEnvVarTable, HTAB_FREE_DATA);
        return -1;
    }
    releaseVarsInfo();
    return 0;
}
