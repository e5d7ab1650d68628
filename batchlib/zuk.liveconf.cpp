// Live-reconfiguration requests from the client side: the object and action
// vocabulary, copies and releases of requests and key lists, the request and
// pack senders with their local checks, and the merging of the daemon's or
// the checks' messages into one text for the caller.
#include "zuk.h"

#include "lib.words.h"

#include "lib.trivak.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.route.h"
#include "zuk.xdrlive.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <syslog.h>

#include <string>
#include <vector>

namespace {

// ---- Vocabulary ------------------------------------------------------------

const char *const objectTypeNames[LIC_NUM_OBJECT_TYPES] = {
    "user", "usergroup", "host", "hostgroup", "hostpartition", "queue", "limit", "application",
    "computeunit", "gpool", "serviceclass", "advance reservation", "resourceMap",
    "resource reservation", "host",
};

// Columns of the support table; delete codes share one, disable has none.
enum { COL_ADDMEMBER, COL_RMMEMBER, COL_UPDATE, COL_CREATE, COL_DELETE, COL_SET, NUM_ACTION_COLS };

const char *const columnNames[NUM_ACTION_COLS] = {"addmember", "rmmember", "update", "create", "delete", "set"};

// The actions each object type supports, one row per object type.
const char LiC_ObjectActions[LIC_NUM_OBJECT_TYPES][NUM_ACTION_COLS + 1] = {
    "--Y--Y",  // user
    "YYYYYY",  // usergroup
    "--YY--",  // host
    "YYY---",  // hostgroup
    "------",  // hostpartition
    "YYY---",  // queue
    "YYYYYY",  // limit
    "------",  // application
    "------",  // computeunit
    "YYY---",  // gpool
    "YYYYY-",  // serviceclass
    "--YYY-",  // advance reservation
    "YYYYY-",  // resourceMap
    "YYYYY-",  // resource reservation
    "YYYYY-",  // host (second code)
};

// The support-table column of an action, or -1 when none applies.
int actionColumn(int action)
{
    switch (action) {
    case LIC_ACT_ADDMEMBER: return COL_ADDMEMBER;
    case LIC_ACT_RMMEMBER: return COL_RMMEMBER;
    case LIC_ACT_UPDATE: return COL_UPDATE;
    case LIC_ACT_CREATE: return COL_CREATE;
    case LIC_ACT_DELETE:
    case LIC_ACT_DELETE2: return COL_DELETE;
    case LIC_ACT_SET: return COL_SET;
    default: return -1;
    }
}

bool liveConfDebug()
{
    return logclassArray != NULL && logclassArray[LC2_LIVECONF] == '1';
}

}  // namespace

const char *LiC_dumpObjectType(int objectType)
{
    if (objectType < 0 || objectType >= LIC_NUM_OBJECT_TYPES)
        return "unknown";
    return objectTypeNames[objectType];
}

const char *LiC_dumpActions(int action, int objectType)
{
    switch (action) {
    case LIC_ACT_ADDMEMBER: return "addmember";
    case LIC_ACT_RMMEMBER: return "rmmember";
    case LIC_ACT_UPDATE: return "update";
    case LIC_ACT_CREATE: return objectType == LIC_OBJ_HOST ? "add" : "create";
    case LIC_ACT_DELETE:
    case LIC_ACT_DELETE2: return "delete";
    case LIC_ACT_DISABLE: return "disable";
    case LIC_ACT_SET: return "set";
    default: return "unknown";
    }
}

int LiC_getObjectActions(int objectType, int action)
{
    int col = actionColumn(action);
    if (col < 0 || objectType < 0 || objectType >= LIC_NUM_OBJECT_TYPES)
        return 0;
    return LiC_ObjectActions[objectType][col] == 'Y' ? 1 : 0;
}

void LiC_dump_liveconfigReq(struct liveConfRequest *req)
{
    static const char fn[] = "dump_liveconfigReq";
    if (!liveConfDebug())
        return;
    if (req == NULL) {
        zo_syslog(LOG_DEBUG, "%s: recieving a NULL Live Reconfig request", fn);
        return;
    }
    zo_syslog(LOG_DEBUG, "%s: recieving a Live Reconfig request", fn);
    zo_syslog(LOG_DEBUG, "%s: identity = %s (%s)", fn, req->identity ? req->identity : "",
              LiC_dumpObjectType(req->object_type));
    zo_syslog(LOG_DEBUG, "%s: action = %s", fn, LiC_dumpActions(req->actions, req->object_type));
    zo_syslog(LOG_DEBUG, "%s: key-value string = %s", fn, req->key_value ? req->key_value : "");
    zo_syslog(LOG_DEBUG, "%s: comments string = %s", fn, req->comments ? req->comments : "");
    zo_syslog(LOG_DEBUG, "%s: seq number = [%d]", fn, req->seq);
}

int LiC_checkObjectActions(struct liveConfRequest *req, char *msgBuf)
{
    static const char fn[] = "LiC_checkObjectActions";
    if (req == NULL || (unsigned)req->actions > LIC_ACT_SET ||
        (unsigned)req->object_type >= LIC_NUM_OBJECT_TYPES) {
        if (msgBuf != NULL) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "invalid Live Reconfig Request");
            LiC_dump_liveconfigReq(req);
        }
        return 0;
    }
    int ok = LiC_getObjectActions(req->object_type, req->actions);
    if (!ok && msgBuf != NULL)
        LiC_msglog(LOG_DEBUG, fn, msgBuf, "Live reconfiguration does not support <%s> for the object <%s> ",
                   LiC_dumpActions(req->actions, req->object_type), LiC_dumpObjectType(req->object_type));
    return ok;
}

// Rows are formed in a 128-byte buffer, as the table's users expect.
#define LIC_ROW_LEN 128

// Appends a row to a heap text; the text is left as it was when no memory.
static void appendRow(char **text, const char *row)
{
    size_t have = *text != NULL ? strlen(*text) : 0, add = strlen(row);
    char *grown = (char *)realloc(*text, have + add + 1);
    if (grown == NULL)
        return;
    memcpy(grown + have, row, add + 1);
    *text = grown;
}

void LiC_strcatActionsPerObject(int objectType, const char *prefix, char **text)
{
    if (text == NULL || objectType < 0 || objectType >= LIC_NUM_OBJECT_TYPES)
        return;
    char row[LIC_ROW_LEN];
    size_t n = (size_t)snprintf(row, sizeof row, "%s", prefix != NULL ? prefix : "");
    for (int col = 0; col < NUM_ACTION_COLS && n < sizeof row; col++)
        n += (size_t)snprintf(row + n, sizeof row - n, "%-10s",
                              LiC_ObjectActions[objectType][col] == 'Y' ? "Y" : "-");
    if (n < sizeof row)
        snprintf(row + n, sizeof row - n, "\t#%s\n", LiC_dumpObjectType(objectType));
    appendRow(text, row);
}

static void appendActionHeader(const char *prefix, const char *createName, char **text)
{
    char row[LIC_ROW_LEN];
    size_t n = (size_t)snprintf(row, sizeof row, "%s", prefix != NULL ? prefix : "");
    for (int col = 0; col < NUM_ACTION_COLS && n < sizeof row; col++)
        n += (size_t)snprintf(row + n, sizeof row - n, "%-10s", col == COL_CREATE ? createName : columnNames[col]);
    if (n < sizeof row)
        snprintf(row + n, sizeof row - n, "\n");
    appendRow(text, row);
}

char *LiC_generateOperationTableString(const char *prefix)
{
    static const int shown[] = {LIC_OBJ_USER, LIC_OBJ_USERGROUP, LIC_OBJ_HOSTGROUP, LIC_OBJ_QUEUE,
                                LIC_OBJ_LIMIT, LIC_OBJ_GPOOL, LIC_OBJ_SERVICECLASS};
    char *text = strdup("");
    if (text == NULL)
        return NULL;
    appendActionHeader(prefix, "create", &text);
    for (int type : shown)
        LiC_strcatActionsPerObject(type, prefix, &text);
    appendRow(&text, "\n");
    appendActionHeader(prefix, "add", &text);
    LiC_strcatActionsPerObject(LIC_OBJ_HOST, prefix, &text);
    return text;
}

// ---- Copies and releases -----------------------------------------------------

struct keymap *LiC_copyKeyList(const struct keymap *keyList, int rows)
{
    if (keyList == NULL)
        return NULL;
    int n = 0;
    while (keyList[n].key != NULL)
        n++;
    if (rows < n)
        rows = n;
    struct keymap *copy = (struct keymap *)calloc((size_t)rows + 1, sizeof *copy);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "copyKeyList", "calloc");
        return NULL;
    }
    for (int i = 0; i < n; i++) {
        copy[i].key = strdup(keyList[i].key);
        copy[i].value = keyList[i].value != NULL ? strdup(keyList[i].value) : NULL;
        copy[i].position = keyList[i].position;
        if (copy[i].key == NULL || (keyList[i].value != NULL && copy[i].value == NULL)) {
            LiC_freeKeyList(copy);
            zo_syslog(LOG_ERR, "%s: %s() failed.", "copyKeyList", "calloc");
            return NULL;
        }
    }
    return copy;
}

void LiC_freeVal4KeyList(struct keymap *keyList)
{
    for (int i = 0; keyList != NULL && keyList[i].key != NULL; i++) {
        free(keyList[i].value);
        keyList[i].value = NULL;
    }
}

void LiC_freeKeyList(struct keymap *keyList)
{
    if (keyList == NULL)
        return;
    for (int i = 0; keyList[i].key != NULL; i++) {
        free(keyList[i].value);
        free((char *)keyList[i].key);
    }
    free(keyList);
}

struct liveConfRequest *LiC_copyLiveConfReq(const struct liveConfRequest *req)
{
    if (req == NULL)
        return NULL;
    struct liveConfRequest *copy = (struct liveConfRequest *)calloc(1, sizeof *copy);
    if (copy != NULL) {
        copy->actions = req->actions;
        copy->object_type = req->object_type;
        copy->identity = strdup(req->identity != NULL ? req->identity : "");
        copy->key_value = strdup(req->key_value != NULL ? req->key_value : "");
        copy->comments = strdup(req->comments != NULL ? req->comments : "");
        if (copy->identity != NULL && copy->key_value != NULL && copy->comments != NULL)
            return copy;
        LiC_freeLiveConfReq(copy);
    }
    zo_syslog(LOG_ERR, "%s: %s() failed.", "copyLiveConfReq", "calloc");
    return NULL;
}

void LiC_freeupLiveConfReq(struct liveConfRequest *req)
{
    if (req == NULL)
        return;
    free(req->identity);
    free(req->key_value);
    free(req->comments);
    req->identity = req->key_value = req->comments = NULL;
}

void LiC_freeLiveConfReq(struct liveConfRequest *req)
{
    LiC_freeupLiveConfReq(req);
    free(req);
}

struct liveConfRequest *LiC_clearLiveConfReq(struct liveConfRequest *req)
{
    LiC_freeupLiveConfReq(req);
    return req;
}

void LiC_mySleep(float seconds)
{
    struct timeval tv;
    if (seconds < 1.0f) {
        tv.tv_sec = 0;
        tv.tv_usec = seconds > 0 ? (suseconds_t)(seconds * 1000000.0f) : 0;
    } else {
        tv.tv_sec = (time_t)seconds;
        tv.tv_usec = 0;
    }
    select(0, NULL, NULL, NULL, &tv);
}

// ---- Request predicates and invocation level ---------------------------------

static int invokeLevel;

void LiC_setInvokeLevel(int level)
{
    invokeLevel = level;
}

int LiC_getInvokeLevel(void)
{
    return invokeLevel;
}

static int isDeleteOf(const struct liveConfRequest *req, int objectType)
{
    return req != NULL && req->actions == LIC_ACT_DELETE && req->object_type == objectType;
}

int LiC_isDelUGReq(const struct liveConfRequest *req)
{
    return isDeleteOf(req, LIC_OBJ_USERGROUP);
}

int LiC_isDelHostReq(const struct liveConfRequest *req)
{
    return isDeleteOf(req, LIC_OBJ_HOST);
}

int LiC_isDelSLAReq(const struct liveConfRequest *req)
{
    return isDeleteOf(req, LIC_OBJ_SERVICECLASS);
}

int LiC_isConfirmNeededReq(const struct liveConfRequest *req)
{
    return LiC_isDelUGReq(req) || LiC_isDelHostReq(req) || LiC_isDelSLAReq(req);
}

int LiC_succeedPartiallyOrTotally(const char *msg)
{
    if (invokeLevel == 1)
        return 0;
    if (zukerrno == ZUKE_LIVECONF_PARTIAL || (msg != NULL && msg[0] != '\0'))
        return 2;
    return 1;
}

// ---- Sending -----------------------------------------------------------------

namespace {

bool isServiceClassAnswer(int code)
{
    return code == ZUKE_SLA_NOT_EXIST || (code >= ZUKE_SLA_FIRST && code <= ZUKE_SLA_LAST);
}

// Removes leading ";" and white space of a key-value string in place.
void LiC_chockStartingSemicolon(char *text)
{
    if (text == NULL)
        return;
    size_t skip = 0;
    while (text[skip] == ';' || isspace((unsigned char)text[skip]))
        skip++;
    if (skip > 0)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

// The local checks of one request (not for disable). 0 when it may be sent,
// -1 when checking must stop at once, 1 when it was refused.
int checkRequest(struct liveConfRequest *req, struct keymap **keyList, char *msgBuf)
{
    if (LiC_checkIdentity(req, msgBuf) < 0)
        return -1;
    if (!LiC_checkObjectActions(req, msgBuf)) {
        zukerrno = ZUKE_LIVECONF_REJECTED;
        return 1;
    }
    if (LiC_parseCheckKeyValues(req, keyList, 1, msgBuf) < 0)
        return 1;
    return 0;
}

// Messages in a text: one more than its separators.
int countMessages(const char *msg)
{
    if (msg == NULL)
        return -1;
    int n = 1;
    for (const char *p = msg; *p != '\0'; p++)
        if (*p == ';')
            n++;
    return n;
}

// Replaces the message text by the reply's string; false on a bad reply.
bool takeReplyText(char *reply, int len, ZORHeader *hdr, char **msg)
{
    free(*msg);
    *msg = NULL;
    XDR xdrs;
    xdrmem_create(&xdrs, reply != NULL ? reply : (char *)"", (u_int)(reply != NULL ? len : 0), XDR_DECODE);
    bool ok = xdr_var_string4hdr(&xdrs, msg, hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        free(*msg);
        *msg = NULL;
        zukerrno = ZUKE_XDR;
    }
    return ok;
}

bool_t requestBody(XDR *xdrs, void *req, ZORHeader *hdr)
{
    return xdr_liveConfRequest(xdrs, (struct liveConfRequest *)req, hdr);
}

bool_t packBody(XDR *xdrs, void *pack, ZORHeader *hdr)
{
    return xdr_liveConfPackRequest(xdrs, (struct liveConfPackRequest *)pack, hdr);
}

char *newMessageBuffer()
{
    char *buf = (char *)calloc(LIC_MSG_LEN, 1);
    if (buf == NULL)
        zukerrno = ZUKE_NO_MEM;
    return buf;
}

}  // namespace

void LiC_setRetErrCode(struct keymap *keyList, const char *msg)
{
    int code = zukerrno;
    if (keyList == NULL || msg == NULL || msg[0] == '\0' || code == ZUKE_LIVECONF_EMPTY ||
        code == ZUKE_LIVECONF_PARTIAL || isServiceClassAnswer(code)) {
        LiC_freeKeyList(keyList);
        return;
    }
    if (code != ZUKE_LIVECONF_REJECTED && code != ZUKE_LIVECONF_RESTARTING)
        zukerrno = ZUKE_LIVECONF_PARTIAL;
    bool anyValue = false;
    for (int i = 0; keyList[i].key != NULL; i++)
        anyValue = anyValue || keyList[i].value != NULL;
    LiC_freeKeyList(keyList);
    if (!anyValue)
        zukerrno = ZUKE_LIVECONF_REJECTED;
}

int zuk_liveconfig(struct liveConfRequest *req, char **msg)
{
    int result = -1;
    struct keymap *keyList = NULL;
    char *reply = NULL;
    zukerrno = ZUKE_NO_ERROR;
    if (req == NULL || msg == NULL)
        return -1;
    LiC_chockStartingSemicolon(req->key_value);
    int saved = req->actions;
    if (saved == LIC_ACT_DELETE2)
        req->actions = LIC_ACT_DELETE;
    do {
        if (req->actions != LIC_ACT_DISABLE) {
            free(*msg);
            if ((*msg = newMessageBuffer()) == NULL)
                break;
            int checked = checkRequest(req, &keyList, *msg);
            if (checked < 0)
                break;
            if (checked > 0) {
                result = countMessages(*msg);
                break;
            }
        }
        req->actions = saved;
        ZORHeader hdr;
        int cc = callmasterAuth_(ZUK_LIVE_CONF_REQ, req, requestBody, xdrsize_liveConfRequest(req) + 128, &reply, &hdr);
        if (cc < 0)
            break;
        int code = zukerrno;
        if (code == ZUKE_NO_ERROR) {
            result = 0;
            break;
        }
        if (code != ZUKE_LIVECONF_PARTIAL && code != ZUKE_LIVECONF_REJECTED && code != ZUKE_LIVECONF_EMPTY &&
            code != ZUKE_LIVECONF_RESTARTING)
            break;
        if (!takeReplyText(reply, cc, &hdr, msg))
            break;
        result = code == ZUKE_LIVECONF_EMPTY ? 0 : countMessages(*msg);
    } while (false);
    req->actions = saved;
    free(reply);
    LiC_setRetErrCode(keyList, msg != NULL ? *msg : NULL);
    LiC_mergeDupMsgs(*msg);
    return result;
}

int zuk_liveconfigPack(struct liveConfPackRequest *pack, char **msg)
{
    if (pack == NULL || msg == NULL)
        return -1;
    zukerrno = ZUKE_NO_ERROR;
    free(*msg);
    if ((*msg = newMessageBuffer()) == NULL)
        return -1;
    int n = pack->numRequests > 0 && pack->requests != NULL ? pack->numRequests : 0;
    std::vector<int> saved((size_t)n);
    struct keymap *keyList = NULL;
    char *reply = NULL;
    int result = -1;
    for (int i = 0; i < n; i++)
        saved[(size_t)i] = pack->requests[i].actions;
    bool refused = false, stop = false;
    for (int i = 0; i < n && !refused && !stop; i++) {
        struct liveConfRequest *req = &pack->requests[i];
        LiC_chockStartingSemicolon(req->key_value);
        if (req->actions == LIC_ACT_DELETE2)
            req->actions = LIC_ACT_DELETE;
        if (req->actions == LIC_ACT_DISABLE)
            continue;
        LiC_freeKeyList(keyList);
        keyList = NULL;
        int checked = checkRequest(req, &keyList, *msg);
        stop = checked < 0;
        refused = checked > 0;
    }
    for (int i = 0; i < n; i++)
        pack->requests[i].actions = saved[(size_t)i];
    do {
        if (stop)
            break;
        if (refused) {
            result = countMessages(*msg);
            break;
        }
        ZORHeader hdr;
        int cc = callmasterAuth_(ZUK_LIVE_CONF_PACK_REQ, pack, packBody, xdrsize_liveConfPackRequest(pack) + 128,
                                 &reply, &hdr);
        if (cc < 0)
            break;
        int code = zukerrno;
        if (code == ZUKE_NO_ERROR) {
            if (takeReplyText(reply, cc, &hdr, msg))
                result = 0;
            free(reply);
            LiC_freeKeyList(keyList);
            return result;
        }
        if (code != ZUKE_LIVECONF_PARTIAL && code != ZUKE_LIVECONF_REJECTED && code != ZUKE_LIVECONF_EMPTY &&
            code != ZUKE_LIVECONF_RESTARTING && !isServiceClassAnswer(code))
            break;
        if (!takeReplyText(reply, cc, &hdr, msg))
            break;
        result = code == ZUKE_LIVECONF_EMPTY ? 0 : countMessages(*msg);
    } while (false);
    free(reply);
    LiC_setRetErrCode(keyList, *msg);
    LiC_mergeDupMsgs(*msg);
    return result;
}

// ---- Merging duplicate messages ------------------------------------------------

namespace {

#define LIC_MSG_ARGS 3

struct msgFormatRow {
    int length;
    const char *singular;
    const char *forms[LIC_MSG_ARGS];   // by merged argument; absent where none
};

msgFormatRow msgFormatArray[] = {
    {39, "Unknown user <%s> cannot join the group", {"Unknown users <%s> cannot join the group", NULL, NULL}},
    {91, "The user <%s> is not permitted in <%s> because the reserved word <%s> is already specified.",
     {"The users <%s> are not permitted in <%s> because the reserved word <%s> is already specified.", NULL,
      NULL}},
    {46, "<%s> is not a direct member of host group <%s>",
     {"<%s> are not direct members of host group <%s>", NULL, NULL}},
    {0, NULL, {NULL, NULL, NULL}},
};
int numMsgFormatArray = -1;

}  // namespace

int LiC_sortMsgCmp(const void *a, const void *b)
{
    const msgFormatRow *x = (const msgFormatRow *)a, *y = (const msgFormatRow *)b;
    if (x->length != y->length)
        return x->length < y->length ? -1 : 1;
    return strcmp(x->singular, y->singular);
}

int LiC_dupMsgCmp(listEntry *entry, void *subject, int hint)
{
    (void)hint;
    const outputMsg *a = (const outputMsg *)entry, *b = (const outputMsg *)subject;
    return a->formatLen == b->formatLen && strcmp(a->format, b->format) == 0 ? 1 : 0;
}

void LiC_freeupOutputMsg(outputMsg *msg)
{
    if (msg == NULL)
        return;
    free(msg->format);
    for (char *&arg : msg->args)
        free(arg);
    free(msg);
}

void LiC_destoryMsgList(listEntry *entry)
{
    LiC_freeupOutputMsg((outputMsg *)entry);
}

namespace {

// One message split into its format (each "<...>" argument as "<%s>") and
// its first three arguments.
outputMsg *newOutputMsg(const std::string &text)
{
    outputMsg *m = (outputMsg *)calloc(1, sizeof *m);
    if (m == NULL)
        return NULL;
    std::string format = text;
    size_t from = 0;
    for (int k = 0; k < LIC_MSG_ARGS; k++) {
        size_t open = format.find('<', from);
        if (open == std::string::npos)
            break;
        size_t close = format.find('>', open + 1);
        if (close == std::string::npos)
            break;
        if ((m->args[k] = strdup(format.substr(open + 1, close - open - 1).c_str())) == NULL) {
            LiC_freeupOutputMsg(m);
            return NULL;
        }
        format.replace(open + 1, close - open - 1, "%s");
        from = open + 4;
    }
    if ((m->format = strdup(format.c_str())) == NULL) {
        LiC_freeupOutputMsg(m);
        return NULL;
    }
    m->formatLen = (int)format.size();
    return m;
}

// Folds a new message into a duplicate already listed; true when it was
// taken (and released), false when it must be listed on its own.
bool mergeInto(outputMsg *found, outputMsg *m, bool *failed)
{
    int diffs = 0, p = -1;
    for (int k = 0; k < LIC_MSG_ARGS && found->args[k] != NULL && m->args[k] != NULL; k++)
        if (strcmp(found->args[k], m->args[k]) != 0) {
            diffs++;
            p = k;
        }
    if (diffs == 0) {
        LiC_freeupOutputMsg(m);
        return true;
    }
    if (diffs != 1 || (found->mergedPos != 0 && found->mergedPos != p + 1))
        return false;
    std::string joined = std::string(found->args[p]) + " " + m->args[p];
    char *arg = strdup(joined.c_str());
    if (arg == NULL) {
        *failed = true;
        return false;
    }
    free(found->args[p]);
    found->args[p] = arg;
    found->mergedPos = p + 1;
    LiC_freeupOutputMsg(m);
    return true;
}

}  // namespace

int LiC_msgStr2msgList(const char *msgStr, listHeader **list)
{
    if (msgStr == NULL || msgStr[0] == '\0' || list == NULL || *list != NULL)
        return -1;
    if (strchr(msgStr, ';') == NULL)
        return 0;
    listHeader *msgs = listCreate("");
    if (msgs == NULL)
        return -1;
    bool merged = false, failed = false;
    std::string text = msgStr;
    size_t from = 0;
    while (!failed) {
        size_t semi = text.find(';', from);
        std::string seg = stripWhite_(text.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
        outputMsg *m = newOutputMsg(seg);
        if (m == NULL) {
            failed = true;
            break;
        }
        outputMsg *found = (outputMsg *)listSearchEntry(msgs, m, LiC_dupMsgCmp, 0);
        if (found != NULL && mergeInto(found, m, &failed)) {
            merged = true;
        } else if (failed) {
            LiC_freeupOutputMsg(m);
        } else {
            listInsertEntryAtBack(msgs, (listEntry *)m);
        }
        if (semi == std::string::npos)
            break;
        from = semi + 1;
    }
    if (failed || !merged) {
        listDestroy(msgs, LiC_destoryMsgList);
        return failed ? -1 : 0;
    }
    *list = msgs;
    return 0;
}

static const char *pluralFormat(const outputMsg *m)
{
    if (numMsgFormatArray < 0) {
        int n = 0;
        while (msgFormatArray[n].length != 0)
            n++;
        qsort(msgFormatArray, (size_t)n, sizeof msgFormatArray[0], LiC_sortMsgCmp);
        numMsgFormatArray = n;
    }
    msgFormatRow key = {m->formatLen, m->format, {NULL, NULL, NULL}};
    const msgFormatRow *row = (const msgFormatRow *)bsearch(&key, msgFormatArray, (size_t)numMsgFormatArray,
                                                            sizeof msgFormatArray[0], LiC_sortMsgCmp);
    if (row == NULL)
        return m->format;
    if (m->mergedPos == 0)
        return row->singular;
    const char *form = row->forms[m->mergedPos - 1];
    return form != NULL ? form : m->format;
}

// The merged messages joined by a separator.
static std::string joinMessages(listHeader *list, const char *sep)
{
    std::string out;
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw) {
        const outputMsg *m = (const outputMsg *)e;
        if (!out.empty())
            out += sep;
        int k = 0;
        for (const char *p = pluralFormat(m); *p != '\0'; p++) {
            if (p[0] == '%' && p[1] == 's') {
                if (k < LIC_MSG_ARGS && m->args[k] != NULL)
                    out += m->args[k];
                k++;
                p++;
            } else {
                out.push_back(*p);
            }
        }
    }
    return out;
}

void LiC_msgList2msgStr(listHeader *list, char *msgStr)
{
    if (list == NULL || msgStr == NULL || msgStr[0] == '\0')
        return;
    // Every merge drops a whole message, so messages joined by "; " fit the
    // text; where the text joined them by ";" alone, so does the result.
    size_t room = strlen(msgStr);
    std::string out = joinMessages(list, "; ");
    if (out.size() > room)
        out = joinMessages(list, ";");
    if (out.size() > room)
        out.resize(room);
    memcpy(msgStr, out.c_str(), out.size() + 1);
}

void LiC_mergeDupMsgs(char *msgStr)
{
    if (msgStr == NULL || msgStr[0] == '\0')
        return;
    listHeader *list = NULL;
    if (LiC_msgStr2msgList(msgStr, &list) == 0 && list != NULL) {
        LiC_msgList2msgStr(list, msgStr);
        listDestroy(list, LiC_destoryMsgList);
    }
}
