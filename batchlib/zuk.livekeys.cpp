// The keys each live-reconfiguration object type may carry, which action
// may change which key, and the driver that reads a request's KEY=value
// string into a fresh key list and runs the key, value and object checks.
// Every fault becomes one message of the request's message buffer.
#include "zuk.h"

#include "lib.words.h"

#include "lib.param.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>

namespace {

// Value-type flags of a key (what its value may be made of).
enum {
    VT_USER_SHARES = 0x01,
    VT_SHARE_LIST = 0x02,
    VT_INT_SHARES = 0x04,
    VT_PERC_SHARES = 0x08,
    VT_NUMBER = 0x10,
    VT_PERCENT = 0x20,
    VT_ADMIN_RIGHTS = 0x40,
    VT_NO_ZERO_SHARE = 0x80,
    VT_PLAIN = 0x8000
};

#define K(name, flags) {name, NULL, flags}
#define END {NULL, NULL, 0}

const struct keymap user_keylist[] = {
    K("USER_NAME", 0), K("MAX_JOBS", VT_NUMBER), K("JL/P", VT_NUMBER), K("MAX_PEND_JOBS", VT_NUMBER),
    K("MAX_PEND_SLOTS", VT_NUMBER), K("PRIORITY", VT_NUMBER), END};
const LiC_keyActions LiC_USER_KeysActions[] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1},
    {0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}};

const struct keymap usergroup_keylist[] = {
    K("USER_NAME", 0), K("MAX_JOBS", VT_NUMBER), K("JL/P", VT_NUMBER), K("MAX_PEND_JOBS", VT_NUMBER),
    K("MAX_PEND_SLOTS", VT_NUMBER), K("GROUP_NAME", 0), K("GROUP_MEMBER", 0),
    K("USER_SHARES", VT_NO_ZERO_SHARE | VT_NUMBER | VT_INT_SHARES | VT_SHARE_LIST),
    K("GROUP_ADMIN", VT_PLAIN | VT_ADMIN_RIGHTS | VT_NUMBER), K("PRIORITY", VT_NUMBER), END};
const LiC_keyActions LiC_UG_KeysActions[] = {
    {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1}, {1, 1, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1}};

const struct keymap host_keylist[] = {
    K("HOST_NAME", 0), K("MXJ", VT_NUMBER), K("JL/U", VT_NUMBER), K("EXIT_RATE", 0), K("io", 0), K("it", 0),
    K("ls", 0), K("mem", 0), K("pg", 0), K("r15s", 0), K("r1m", 0), K("r15m", 0), K("swp", 0), K("tmp", 0),
    K("ut", 0), K("hostname", 0), K("model", 0), K("type", 0), K("server", 0), K("RESOURCES", 0), END};
const LiC_keyActions LiC_HOST_KeysActions[] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0},
    {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0},
    {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0},
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}};

const struct keymap hostgroup_keylist[] = {
    K("GROUP_NAME", 0), K("GROUP_MEMBER", 0), K("CONDENSE", 0), K("GROUP_TYPE", 0),
    K("GROUP_ADMIN", VT_PLAIN | VT_ADMIN_RIGHTS), END};
const LiC_keyActions LiC_HG_KeysActions[] = {
    {0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};

const struct keymap queue_keylist[] = {
    K("QUEUE_NAME", 0), K("UJOB_LIMIT", VT_NUMBER), K("PJOB_LIMIT", VT_NUMBER), K("QJOB_LIMIT", VT_NUMBER),
    K("HJOB_LIMIT", VT_NUMBER), K("FAIRSHARE", VT_NO_ZERO_SHARE | VT_NUMBER | VT_INT_SHARES | VT_USER_SHARES),
    K("USERS", 0), K("ADMINISTRATORS", 0), K("FWD_USERS", 0), END};
const LiC_keyActions LiC_Q_KeysActions[] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
    {1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};

const struct keymap limit_keylist[] = {
    K("NAME", 0), K("QUEUES", 0), K("PER_QUEUE", 0), K("USERS", 0), K("PER_USER", 0), K("HOSTS", 0),
    K("PER_HOST", 0), K("PROJECTS", 0), K("PER_PROJECT", 0), K("LIC_PROJECTS", 0), K("PER_LIC_PROJECT", 0),
    K("CLUSTERS", 0), K("PER_CLUSTER", 0), K("APPS", 0), K("PER_APP", 0), K("SLOTS", VT_NUMBER),
    K("SLOTS_PER_PROCESSOR", VT_NUMBER), K("MEM", VT_NUMBER | VT_PERCENT), K("MEM_PERCENTAGE", 0),
    K("TMP", VT_NUMBER | VT_PERCENT), K("TMP_PERCENTAGE", 0), K("SWP", VT_NUMBER | VT_PERCENT),
    K("SWP_PERCENTAGE", 0), K("JOBS", VT_NUMBER), K("FWD_SLOTS", VT_NUMBER), K("FWD_TASKS", VT_NUMBER),
    K("ELIGIBLE_PEND_JOBS", VT_NUMBER), K("LICENSE", VT_SHARE_LIST | VT_INT_SHARES),
    K("RESOURCE", VT_SHARE_LIST | VT_INT_SHARES), K("INELIGIBLE", 0), K("JOBS_PER_SCHED_CYCLE", VT_NUMBER), END};
const LiC_keyActions LiC_Limit_KeysActions[] = {
    {0, 0, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
    {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
    {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
    {0, 0, 1, 1, 1, 1}};

const struct keymap guarpool_keylist[] = {
    K("NAME", 0), K("DISTRIBUTION", VT_PERC_SHARES | VT_INT_SHARES | VT_SHARE_LIST | VT_NUMBER),
    K("ADMINISTRATORS", 0), END};
const LiC_keyActions LiC_GuarPool_KeysActions[] = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};

const struct keymap serviceclass_keylist[] = {
    K("NAME", 0), K("ACCESS_CONTROL", 0), K("AUTO_ATTACH", 0), K("CONSUMER", 0), K("CONTROL_ACTION", 0),
    K("DESCRIPTION", 0), K("VOQ_RES_REQ", 0), K("VOQ_RESOURCE_GROUP", 0), K("GOALS", 0),
    K("MAX_HOST_IDLE_TIME", 0), K("PRIORITY", 0), K("USER_GROUP", 0), END};
const LiC_keyActions LiC_ServiceClass_KeysActions[] = {
    {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};

const struct keymap sla_keylist[] = {K("NAME", 0), K("ACCESS_CONTROL", 0), K("AUTO_ATTACH", 0),
                                     K("USER_GROUP", 0), END};
const struct keymap ar_keylist[] = {K("NAME", 0), K("-g", 0), END};
const struct keymap arpolicy_keylist[] = {K("NAME", 0), K("USERS", 0), K("HOSTS", 0), K("TIME_WINDOW", 0), END};
const struct keymap hostpartition_keylist[] = {K("HPART_NAME", 0), K("USER_SHARES", VT_USER_SHARES | VT_INT_SHARES),
                                               END};
const struct keymap computeunit_keylist[] = {K("GROUP_NAME", 0), K("GROUP_MEMBER", 0), K("CONDENSE", 0),
                                             K("GROUP_TYPE", 0), K("ADMIN", VT_ADMIN_RIGHTS), END};

#undef K
#undef END

template <size_t N>
struct keymap *copyTemplate(const struct keymap (&t)[N])
{
    return LiC_copyKeyList(t, (int)N - 1);
}

template <size_t N>
const LiC_keyActions *matrixOf(const LiC_keyActions (&m)[N], int *rows)
{
    if (rows != NULL)
        *rows = (int)N;
    return m;
}

// Rows of the limit list whose values carry units.
enum { LIMIT_SLOTS = 15, LIMIT_MEM = 17, LIMIT_TMP = 19, LIMIT_SWP = 21, LIMIT_RESOURCE = 28 };
enum { QUEUE_FAIRSHARE = 5 };
#define LIC_UNIT_TEXT 512

}  // namespace

struct keymap *LiC_init_user_keylist(void) { return copyTemplate(user_keylist); }
struct keymap *LiC_init_usergroup_keylist(void) { return copyTemplate(usergroup_keylist); }
struct keymap *LiC_init_host_keylist(void) { return copyTemplate(host_keylist); }
struct keymap *LiC_init_hostgroup_keylist(void) { return copyTemplate(hostgroup_keylist); }
struct keymap *LiC_init_queue_keylist(void) { return copyTemplate(queue_keylist); }
struct keymap *LiC_init_limit_keylist(void) { return copyTemplate(limit_keylist); }
struct keymap *LiC_init_guarpool_keylist(void) { return copyTemplate(guarpool_keylist); }
struct keymap *LiC_init_serviceclass_keylist(void) { return copyTemplate(serviceclass_keylist); }
struct keymap *LiC_init_sla_keylist(void) { return copyTemplate(sla_keylist); }
struct keymap *LiC_init_AdvRsv_keylist(void) { return copyTemplate(ar_keylist); }
struct keymap *LiC_init_ARPolicy_keylist(void) { return copyTemplate(arpolicy_keylist); }
struct keymap *LiC_init_hp_keylist(void) { return copyTemplate(hostpartition_keylist); }
struct keymap *LiC_init_computeunit_keylist(void) { return copyTemplate(computeunit_keylist); }

const LiC_keyActions *LiC_init_user_key_action_matrix(int *rows) { return matrixOf(LiC_USER_KeysActions, rows); }
const LiC_keyActions *LiC_init_usergroup_key_action_matrix(int *rows) { return matrixOf(LiC_UG_KeysActions, rows); }
const LiC_keyActions *LiC_init_host_key_action_matrix(int *rows) { return matrixOf(LiC_HOST_KeysActions, rows); }
const LiC_keyActions *LiC_init_hostgroup_key_action_matrix(int *rows) { return matrixOf(LiC_HG_KeysActions, rows); }
const LiC_keyActions *LiC_init_queue_key_action_matrix(int *rows) { return matrixOf(LiC_Q_KeysActions, rows); }
const LiC_keyActions *LiC_init_limit_key_action_matrix(int *rows) { return matrixOf(LiC_Limit_KeysActions, rows); }
const LiC_keyActions *LiC_init_guarpool_key_action_matrix(int *rows)
{
    return matrixOf(LiC_GuarPool_KeysActions, rows);
}
const LiC_keyActions *LiC_init_serviceclass_key_action_matrix(int *rows)
{
    return matrixOf(LiC_ServiceClass_KeysActions, rows);
}

const struct LiC_checkParseEntry *LiC_initCheckParseFuncs(void)
{
    static struct LiC_checkParseEntry checkParseKeyList[LIC_NUM_OBJECT_TYPES];
    static bool filled;
    if (!filled) {
        checkParseKeyList[LIC_OBJ_USER] = {LiC_init_user_keylist, LiC_init_user_key_action_matrix,
                                           LiC_parseCheckKeyValues4User};
        checkParseKeyList[LIC_OBJ_USERGROUP] = {LiC_init_usergroup_keylist, LiC_init_usergroup_key_action_matrix,
                                                LiC_parseCheckKeyValues4UserGrp};
        checkParseKeyList[LIC_OBJ_HOST] = {LiC_init_host_keylist, LiC_init_host_key_action_matrix,
                                           LiC_parseCheckKeyValues4Host};
        checkParseKeyList[LIC_OBJ_HOSTGROUP] = {LiC_init_hostgroup_keylist, LiC_init_hostgroup_key_action_matrix,
                                                LiC_parseCheckKeyValues4HostGrp};
        checkParseKeyList[LIC_OBJ_QUEUE] = {LiC_init_queue_keylist, LiC_init_queue_key_action_matrix,
                                            LiC_parseCheckKeyValues4Queue};
        checkParseKeyList[LIC_OBJ_LIMIT] = {LiC_init_limit_keylist, LiC_init_limit_key_action_matrix,
                                            LiC_parseCheckKeyValues4Limit};
        checkParseKeyList[LIC_OBJ_GPOOL] = {LiC_init_guarpool_keylist, LiC_init_guarpool_key_action_matrix,
                                            LiC_parseCheckKeyValues4GuarPool};
        checkParseKeyList[LIC_OBJ_SERVICECLASS] = {LiC_init_serviceclass_keylist,
                                                   LiC_init_serviceclass_key_action_matrix,
                                                   LiC_parseCheckKeyValues4ServiceClass};
        filled = true;
    }
    return checkParseKeyList;
}

int LiC_checkKeywordsActions(const LiC_keyActions *matrix, int rows, struct keymap *keyList,
                             struct liveConfRequest *req, char *msgBuf)
{
    static const char fn[] = "LiC_checkKeywordsActions";
    if (matrix == NULL || keyList == NULL || req == NULL || (unsigned)req->actions >= 8) {
        if (msgBuf != NULL)
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "Invalid keyword checking");
        return 0;
    }
    if (req->actions == LIC_ACT_DELETE2)
        req->actions = LIC_ACT_DELETE;
    int col = req->actions == LIC_ACT_SET ? 5 : req->actions;
    bool ok = true;
    for (int i = 0; i < rows && keyList[i].key != NULL; i++) {
        if (keyList[i].value == NULL || matrix[i][col] != 0)
            continue;
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Live reconfiguration does not support <%s> for the key <%s>",
                   LiC_dumpActions(req->actions, req->object_type), keyList[i].key);
        ok = false;
    }
    return ok ? 1 : 0;
}

int LiC_isDefinedKey(struct keymap *keyList, const char *key)
{
    int i = LiC_checkKeywords(keyList, key);
    return i >= 0 && keyList[i].value != NULL ? 1 : 0;
}

struct keymap *LiC_resetAKey(struct keymap *keyList, int row)
{
    if (keyList == NULL || row < 0)
        return NULL;
    free(keyList[row].value);
    keyList[row].value = NULL;
    return &keyList[row];
}

// ---- Reading a key-value string -------------------------------------------------

int LiC_checkIdentity(struct liveConfRequest *req, char *msgBuf)
{
    if (req == NULL || req->identity == NULL || msgBuf == NULL)
        return -1;
    if (strcmp(req->identity, "-") == 0) {
        zukerrno = ZUKE_LIVECONF_REJECTED;
        LiC_msglog(LOG_DEBUG, "LiC_checkIdentity", msgBuf, "<%s> is not a vaild value for object <%s>",
                   req->identity, LiC_dumpObjectType(req->object_type));
        return -1;
    }
    return 0;
}

namespace {

// Reads one segment into the key list; false (with its message) on a fault.
bool readSegment(struct keymap *keyList, const std::string &segment, char *msgBuf)
{
    static const char fn[] = "LiC_readKeyValueString";
    size_t eq = segment.find('=');
    std::string key = stripWhite_(segment.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : segment.substr(eq + 1);
    if (key.empty()) {
        if (eq == std::string::npos)
            return true;
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string missing keyword ");
        return false;
    }
    const char *k = key.c_str();
    int row = LiC_checkKeywords(keyList, k);
    if (row < 0) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string contains unknown keyword <%s>", k);
        return false;
    }
    if (eq == std::string::npos) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string missing '=' after keyword <%s>", k);
        return false;
    }
    if (value.find('=') != std::string::npos) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string contains more than one '=' after keyword <%s>", k);
        return false;
    }
    size_t lead = value.find_first_not_of(" \t");
    if (lead == std::string::npos) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string missing value after keyword <%s>", k);
        return false;
    }
    if (value.find('#') != std::string::npos) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string contains special character \"#\" ");
        return false;
    }
    value = stripWhite_(value);
    bool parens = true;
    if (!value.empty() && value[0] == '(') {
        value.erase(0, 1);
        if (value.empty() || value.back() != ')')
            parens = false;
        else
            value.pop_back();
    }
    if (!parens || value.find_first_of("()") != std::string::npos) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "'(' or ')' mismatched or used inside the value for keyword <%s>", k);
        return false;
    }
    value = stripWhite_(value);
    if (keyList[row].value != NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string contains duplicate keyword <%s>", k);
        return false;
    }
    if (putValue(keyList, k, value.c_str()) < 0 || keyList[row].value == NULL) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string contains unknown keyword <%s>", k);
        return false;
    }
    return true;
}

}  // namespace

int LiC_readKeyValueString(struct keymap *keyList, const char *keyValue, char *msgBuf)
{
    static const char fn[] = "LiC_readKeyValueString";
    zukerrno = ZUKE_NO_ERROR;
    if (keyList == NULL || msgBuf == NULL) {
        static const char text[] = "Parameters error at checking key-vaule string";
        if (msgBuf != NULL)
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "%s", text);
        zo_syslog(LOG_ERR, "%s: %s", fn, msgBuf != NULL ? msgBuf : text);
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    if (keyValue == NULL)
        return 0;
    const char *p = keyValue;
    while (*p != '\0') {
        while (*p == ';')
            p++;
        if (*p == '\0')
            break;
        const char *end = strchr(p, ';');
        size_t len = end != NULL ? (size_t)(end - p) : strlen(p);
        if (!readSegment(keyList, std::string(p, len), msgBuf)) {
            zukerrno = ZUKE_BAD_ARG;
            return -1;
        }
        p += len;
    }
    return 0;
}

void LiC_preHandleingKeyVaules(struct keymap *keyList, struct liveConfRequest *req)
{
    if (keyList == NULL || req == NULL || req->object_type != LIC_OBJ_LIMIT)
        return;
    const char *tmpUnit = genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue;
    bool tmpInLimitUnit = tmpUnit != NULL && strcasecmp(tmpUnit, "Y") == 0;
    for (int row : {LIMIT_MEM, LIMIT_TMP, LIMIT_SWP}) {
        char *value = keyList[row].value;
        if (value == NULL)
            continue;
        // Values longer than the working text are left for the checks to
        // report, never cut into a different amount.
        if (strlen(value) >= LIC_UNIT_TEXT || value[strspn(value, "0123456789")] == '\0')
            continue;
        int unit = row == LIMIT_TMP && !tmpInLimitUnit ? 2 /* MB */ : 0 /* configured, else KB */;
        int64_t count = convCustomizedUnit4Limit64(value, unit);
        if (count < 0)
            continue;
        char text[32];
        snprintf(text, sizeof text, "%lld", (long long)count);
        char *copy = strdup(text);
        if (copy == NULL)
            continue;
        free(keyList[row].value);
        keyList[row].value = copy;
    }
}

int LiC_parseCheckKeyValues(struct liveConfRequest *req, struct keymap **keyListOut, int strict, char *msgBuf)
{
    static const char fn[] = "LiC_parseCheckKeyValues";
    if (req == NULL || msgBuf == NULL)
        return -1;
    const struct LiC_checkParseEntry *table = LiC_initCheckParseFuncs();
    if ((unsigned)req->object_type >= LIC_NUM_OBJECT_TYPES)
        return -1;
    const struct LiC_checkParseEntry *entry = &table[req->object_type];
    const char *kv = req->key_value;
    bool empty = kv == NULL || kv[0] == '\0';
    bool optional = false;
    switch (req->actions) {
    case LIC_ACT_UPDATE:
        if ((req->object_type == LIC_OBJ_USERGROUP || req->object_type == LIC_OBJ_HOSTGROUP) && empty)
            return 0;
        break;
    case LIC_ACT_CREATE:
        if (req->identity != NULL && strchr(req->identity, '#') != NULL) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "Cannot create or add an object with special character \"#\" ");
            zukerrno = ZUKE_LIVECONF_REJECTED;
            return -1;
        }
        if (req->object_type == LIC_OBJ_LIMIT && kv != NULL)
            optional = true;
        if (req->object_type == LIC_OBJ_HOST && empty) {
            int rc = LiC_parseCheckKeyValues4Host(req, NULL, msgBuf, strict);
            if (rc < 0)
                zukerrno = ZUKE_LIVECONF_REJECTED;
            return rc;
        }
        if (req->object_type == LIC_OBJ_SERVICECLASS)
            optional = true;
        break;
    case LIC_ACT_DELETE:
        return 0;
    default:
        break;
    }
    if (empty && !optional) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Key-value string required.");
        zukerrno = ZUKE_LIVECONF_REJECTED;
        return -1;
    }
    // Object types without an entry have no keys of their own: they pass
    // the key check unexamined.
    if (entry->initKeyList == NULL)
        return 0;
    struct keymap *keyList = entry->initKeyList();
    if (keyListOut != NULL)
        *keyListOut = keyList;
    LiC_readKeyValueString(keyList, kv, msgBuf);
    if (zukerrno != ZUKE_NO_ERROR) {
        zukerrno = ZUKE_LIVECONF_REJECTED;
        if (keyListOut == NULL)
            LiC_freeKeyList(keyList);
        return -1;
    }
    LiC_preHandleingKeyVaules(keyList, req);
    int rows = 0;
    const LiC_keyActions *matrix = entry->initMatrix(&rows);
    int result = -1;
    if (LiC_checkKeywordsActions(matrix, rows, keyList, req, msgBuf)) {
        char *fs = req->object_type == LIC_OBJ_QUEUE ? keyList[QUEUE_FAIRSHARE].value : NULL;
        if (fs != NULL && strncasecmp(fs, "USER_SHARES", 11) == 0 && strncmp(fs, "USER_SHARES", 11) != 0)
            memcpy(fs, "USER_SHARES", 11);
        bool valueFault = false;
        for (int i = 0; keyList[i].key != NULL; i++) {
            if (keyList[i].value == NULL || strcmp(keyList[i].key, "GOALS") == 0 ||
                strcmp(keyList[i].key, "ACCESS_CONTROL") == 0)
                continue;
            if (LiC_checkValue(keyList, i, req, msgBuf) == 0)
                valueFault = true;
        }
        if (!valueFault) {
            result = entry->check(req, keyList, msgBuf, strict);
        } else {
            for (int i = 0; keyList[i].key != NULL; i++)
                if (keyList[i].value != NULL && strstr(msgBuf, keyList[i].key) != NULL)
                    LiC_resetAKey(keyList, i);
            entry->check(req, keyList, msgBuf, strict);
        }
    }
    if (result < 0)
        zukerrno = ZUKE_LIVECONF_REJECTED;
    if (keyListOut == NULL)
        LiC_freeKeyList(keyList);
    return result;
}
