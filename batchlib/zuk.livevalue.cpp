// Checks one value of a live-reconfiguration key: the grammar's verdict,
// the kinds of value the key allows, duplicate items, "others" beside
// "default", and the rules that depend on the action and the object type.
// One check at a time: the scanner and item state is process-wide.
#include "zuk.livevalue.h"

#include "zuk.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Item {
    std::string name;
    int count;
};

struct ValueCheck {
    int failed = 0;
    int reqValType = 0;
    int valType = 0;
    int valueFormat = 0;
    std::vector<Item> items;
    std::unordered_map<std::string, size_t> itemIndex;
    std::vector<char *> yyValMemList;
    std::string input;
    size_t at = 0;
    int debug = 0;
};

ValueCheck check;

enum { FORMAT_NORMAL = 1, FORMAT_ENCAP = 2 };

bool isOneOf(const std::string &s, const char *a, const char *b)
{
    return s == a || s == b;
}

bool endsWithAt(const std::string &s)
{
    return !s.empty() && s.back() == '@';
}

}  // namespace

const char *LiC_scanPosition(void)
{
    return check.input.c_str() + check.at;
}

void LiC_scanAdvance(const char *to)
{
    check.at = (size_t)(to - check.input.c_str());
}

char *LiC_setValString(const char *text, size_t len)
{
    char *copy = strndup(text, len);
    if (copy != NULL) {
        try {
            check.yyValMemList.push_back(copy);
            return copy;
        } catch (...) {
            free(copy);
        }
    }
    zo_syslog(LOG_ERR, "%s: %s", "LiC_setValString", "Memory allocation failed.");
    zukerrno = ZUKE_NO_MEM;
    check.failed = 1;
    return NULL;
}

void LiC_freeParserMem(void)
{
    for (char *p : check.yyValMemList)
        free(p);
    check.yyValMemList.clear();
}

void LiC_addItems(const char *name)
{
    if (name == NULL || name[0] == '\0')
        return;
    try {
        auto found = check.itemIndex.find(name);
        if (found != check.itemIndex.end()) {
            check.items[found->second].count++;
            return;
        }
        check.items.push_back({name, 1});
        check.itemIndex.emplace(name, check.items.size() - 1);
    } catch (...) {
        zo_syslog(LOG_ERR, "%s: %s", "LiC_addItems", "Memory allocation failed.");
        zukerrno = ZUKE_NO_MEM;
        check.failed = 1;
    }
}

void LiC_freeItems(void)
{
    check.items.clear();
    check.itemIndex.clear();
}

void LiC_setFormat2Normal(void)
{
    check.valueFormat = FORMAT_NORMAL;
}

void LiC_setFormat2Encap(void)
{
    check.valueFormat = FORMAT_ENCAP;
}

void LiC_setValType(int bits)
{
    check.valType |= bits;
}

int LiC_reqValType(void)
{
    return check.reqValType;
}

int LiC_syntaxDebug(void)
{
    return check.debug;
}

void LiC_setFailed(void)
{
    check.failed = 1;
}

int LiC_initChecking(struct keymap *keyList, int row)
{
    check.failed = 0;
    check.valType = 0;
    check.valueFormat = 0;
    check.reqValType = keyList[row].position;
    const char *debug = getenv("ZUK_LIVCONF_SYNTAX_DEBUG");
    if (debug != NULL && strcmp(debug, "Y") == 0)
        check.debug = 1;
    try {
        check.input = keyList[row].value;
    } catch (...) {
        check.failed = 1;
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    check.at = 0;
    return 0;
}

int LiC_checkMatchedValType(void)
{
    if (check.reqValType == 0)
        return 1;
    if (((check.reqValType & LIC_VT_PLAIN) || check.valType != 0) && (check.valType & ~check.reqValType) == 0)
        return 1;
    check.failed = 1;
    return 0;
}

char *LiC_checkDupItems(void)
{
    std::string dups;
    for (const Item &item : check.items)
        if (item.count > 1)
            dups += (dups.empty() ? "" : " ") + item.name;
    return dups.empty() ? NULL : strdup(dups.c_str());
}

int LiC_checkDefaultWithOthers(void)
{
    bool others = false, dflt = false;
    for (const Item &item : check.items) {
        others = others || isOneOf(item.name, "others", "others@");
        dflt = dflt || isOneOf(item.name, "default", "default@");
        if (others && dflt)
            return -1;
    }
    return 0;
}

void LiC_checkValue4Actions(struct liveConfRequest *req, struct keymap *keyList, int row, char *msgBuf)
{
    static const char fn[] = "LiC_checkValue4Actions";
    if (req->actions != LIC_ACT_ADDMEMBER && req->actions != LIC_ACT_RMMEMBER)
        return;
    const char *action = LiC_dumpActions(req->actions, req->object_type);
    for (const Item &item : check.items) {
        if (isOneOf(item.name, "all", "allremote")) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> cannot contain \"%s\" with <%s>", keyList[row].key,
                       item.name.c_str(), action);
            check.failed = 1;
        }
        if (item.name[0] == '!' || item.name[0] == '~') {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> cannot contain member with prefixed '%c' with <%s>",
                       keyList[row].key, item.name[0], action);
            check.failed = 1;
        }
    }
}

void LiC_checkValue4KeyObj(struct liveConfRequest *req, struct keymap *keyList, int row, char *msgBuf)
{
    static const char fn[] = "LiC_checkValue4KeyObj";
    bool queue = req->object_type == LIC_OBJ_QUEUE, ug = req->object_type == LIC_OBJ_USERGROUP;
    auto fail = [&](const char *fmt, const char *arg) {
        LiC_msglog(LOG_DEBUG, fn, msgBuf, fmt, arg);
        check.failed = 1;
    };
    for (const Item &item : check.items) {
        const std::string &name = item.name;
        if (check.valueFormat == FORMAT_ENCAP) {
            if ((req->actions == LIC_ACT_UPDATE || req->actions == LIC_ACT_CREATE) && name == "others" &&
                check.items.size() == 1)
                fail("Cannot define shares only for <others> in <%s>", keyList[row].key);
            if (queue && isOneOf(name, "others@", "default@"))
                fail("Cannot change user shares with <%s>", name.c_str());
            continue;
        }
        if (queue && isOneOf(name, "others@", "default@"))
            fail("Cannot change user shares with <%s>", name.c_str());
        if (!ug)
            continue;
        if (row == UG_USER_SHARES && endsWithAt(name))
            fail("%s", "Cannot change user shares for a user or usergroup with the suffix \"@\"");
        if (row == UG_USER_SHARES && name == "all")
            fail("%s", "Unknown user name <all>");
        if (row == UG_GROUP_MEMBER && name[0] == '~')
            fail("%s", "User group members cannot be excluded with \"~\"");
        if (row == UG_GROUP_MEMBER && endsWithAt(name))
            fail("%s", "Cannot change usergroup member with the suffix \"@\"");
        if (row == UG_GROUP_ADMIN && name[0] == '~')
            fail("%s", "User group admin cannot be excluded with \"~\"");
    }
}

int LiC_checkValue(struct keymap *keyList, int row, struct liveConfRequest *req, char *msgBuf)
{
    static const char fn[] = "LiC_checkValue";
    if (keyList == NULL || req == NULL || keyList[row].value == NULL)
        return -1;
    const char *key = keyList[row].key;
    if (keyList[row].value[0] == '\0') {
        if (req->actions == LIC_ACT_ADDMEMBER || req->actions == LIC_ACT_RMMEMBER) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "Missing a valid value for the key <%s>", key);
            return 0;
        }
        return 1;
    }
    char *dups = NULL;
    if (LiC_initChecking(keyList, row) == 0)
        LiC_parseValue();
    do {
        if (check.failed || !LiC_checkMatchedValType()) {
            check.failed = 1;
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> is not valid value for the key <%s>", keyList[row].value, key);
            break;
        }
        if (req->object_type != LIC_OBJ_HOSTGROUP && (dups = LiC_checkDupItems()) != NULL) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "<%s> contains duplicate items <%s>", key, dups);
            check.failed = 1;
            break;
        }
        if (((req->object_type == LIC_OBJ_USERGROUP && row == UG_USER_SHARES) ||
             req->object_type == LIC_OBJ_QUEUE) &&
            LiC_checkDefaultWithOthers() < 0) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "Cannot define both <others> and <default> in user shares");
            check.failed = 1;
            break;
        }
        LiC_checkValue4Actions(req, keyList, row, msgBuf);
        if (!check.failed)
            LiC_checkValue4KeyObj(req, keyList, row, msgBuf);
    } while (false);
    free(dups);
    LiC_freeItems();
    LiC_freeParserMem();
    check.input.clear();
    check.at = 0;
    return check.failed ? 0 : 1;
}
