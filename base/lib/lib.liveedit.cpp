// Live reconfiguration engine: the edit actions. Each applies one request
// (addmember, rmmember, update, create, delete) to the line model of its
// object's file, through the key edits of lib.livekey.cpp, and leaves every
// line it does not edit as it was read.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.liveedit.h"
#include "lib.misc.h"
#include "lib.table.h"

static bool skipRow(const struct keymap *row)
{
    return LiC_isNameKey(row->key) || row->value == NULL;
}

static std::string keyWordOf(int objectType, const char *key)
{
    const char *kw = LiC_getKeyWord(objectType, key);
    return kw != NULL ? kw : "";
}

// The existing object a member request edits, or NULL after the message.
static item *requestItem(const char *label, struct keymap *keyList, struct liveConfRequest *req)
{
    if (keyList == NULL || req == NULL) {
        zo_syslog(LOG_ERR, "%s: null keyList or liveReq", label);
        return NULL;
    }
    item *it = LiC_findItem(req->object_type, req->identity);
    if (it == NULL || it->sect == NULL) {
        zo_syslog(LOG_ERR, "%s: invalid hEntPtr", label);
        return NULL;
    }
    return it;
}

// Adds the members of one value to one key of an existing object.
static int addMembersToKey(const char *label, item *it, const struct liveConfRequest *req,
                           const struct keymap *row)
{
    itemInfoEntry *first, *last;
    if (LiC_findEntryFromItem(it, row->key, &first, &last) < 0) {
        if (LiC_addNewKeyToSection(it, row->key, row->value) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_addNewKeyToSection");
            return -1;
        }
        return 0;
    }
    section *sect = it->sect;
    bool horizontal = sect->format == LIC_FMT_HORIZONTAL;
    listHeader *tokens = it->itemInfoList;
    if (horizontal) {
        itemInfoEntry *t = first->back;
        while (t != LIC_LIST_END(tokens) && t->kind != LIC_TOK_KEY)
            t = t->back;
        if (t == LIC_LIST_END(tokens)) {
            zo_syslog(LOG_ERR, "%s: can't find the key:<%s>", label, row->key);
            return -1;
        }
    }
    // A list the value already had takes members up to its closing
    // bracket; a list just wrapped around the old value is taken whole.
    memberRange r;
    if (LiC_memberRange_(label, row->key, it, first, last, true, &r) < 0)
        return -1;
    if (r.holder == first)
        LiC_rmDftElem4AddMember(r.list);
    listHeader *range = r.list;
    itemInfoEntry *begin = r.begin, *end = r.end;
    int popular = LiC_calcPopularNumber(begin, end);
    int start = LiC_calcStartPoint(begin, end);
    std::string buf(row->value);
    listHeader *parsed = LiC_createBracketValue(sect, &buf[0]);
    if (parsed == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_createBracketValue");
        return -1;
    }
    std::string keyWord = keyWordOf(req->object_type, row->key);
    itemInfoEntry *m = LIC_LIST_FIRST(parsed);
    while (m != LIC_LIST_END(parsed)) {
        itemInfoEntry *next = m->forw;
        if (LiC_isValidItemInfoEntry(m) != 0) {
            m = next;
            continue;
        }
        listRemoveEntry(parsed, (listEntry *)m);
        itemInfoEntry *same = LiC_itemInfoEntryExistIn_(keyWord.c_str(), range, begin, end, m);
        if (same != NULL) {
            m->kind = same->kind;
            char *title = LiC_takeTokenTitle_(same);
            LiC_releaseTokenTitle_(m);
            m->title = title;
            listInsertEntryBefore(range, (listEntry *)same, (listEntry *)m);
            listRemoveEntry(range, (listEntry *)same);
            LiC_freeItemInfoEntry(same);
        } else {
            if (horizontal)
                m->kind = LIC_TOK_VALUE;
            if (LiC_insertMemberByAdjustment(range, begin, end, popular, start, m) < 0)
                LiC_freeItemInfoEntry(m);
        }
        m = next;
    }
    LiC_freeItemInfoList_(parsed);
    return 0;
}

int LiC_addMember(struct keymap *keyList, struct liveConfRequest *req)
{
    static const char label[] = "LiC_addMember";
    item *it = requestItem(label, keyList, req);
    if (it == NULL)
        return -1;
    for (struct keymap *row = keyList; row->key != NULL; row++) {
        if (skipRow(row))
            continue;
        if (isGroupKey_(row->key)
            && LiC_orderGroup(req->identity, row->value, req->object_type, 0) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_orderGroup");
            return -1;
        }
        if (addMembersToKey(label, it, req, row) < 0)
            return -1;
    }
    return 0;
}

int LiC_rmMember(struct keymap *keyList, struct liveConfRequest *req)
{
    static const char label[] = "LiC_RmMember";
    item *it = requestItem(label, keyList, req);
    if (it == NULL)
        return -1;
    for (struct keymap *row = keyList; row->key != NULL; row++) {
        if (skipRow(row))
            continue;
        std::string keyWord = keyWordOf(req->object_type, row->key);
        if (LiC_rmOneKeyMemberInItem(it, keyWord.c_str(), row->key, row->value) != 0)
            return -1;
    }
    return 0;
}

int LiC_update(struct keymap *keyList, struct liveConfRequest *req)
{
    static const char label[] = "LiC_Update";
    // A flag left from an earlier set request must not turn a later failed
    // update into a create.
    needCreateFlag = 0;
    if (keyList == NULL || req == NULL) {
        zo_syslog(LOG_ERR, "%s: null keylist or liveReq", label);
        return -1;
    }
    item *it = LiC_findItem(req->object_type, req->identity);
    if (it == NULL) {
        zo_syslog(forceCreateFlag ? LOG_DEBUG : LOG_ERR, "%s: %s() failed.", label, "LiC_findItem");
        if (forceCreateFlag)
            needCreateFlag = 1;
        return -1;
    }
    if (keyList[0].key == NULL) {
        zo_syslog(LOG_ERR, "%s: nothing in keylist", label);
        return -1;
    }
    for (struct keymap *row = keyList; row->key != NULL; row++) {
        if (skipRow(row))
            continue;
        if (isGroupKey_(row->key)
            && LiC_orderGroup(req->identity, row->value, req->object_type, 0) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_orderGroup");
            return -1;
        }
        LiC_updateOneKeyInItem(it, row->key, row->value);
    }
    return 0;
}

static char defaultFormat(int objectType)
{
    return objectType <= LIC_OBJ_HOSTGROUP || objectType == LIC_OBJ_RESOURCEMAP
               ? LIC_FMT_VERTICAL : LIC_FMT_HORIZONTAL;
}

// Section line of the object that shares the name, for the create action's
// placing of users beside user groups; NULL when there is none.
static lineEntry *sectionLineOf(int objectType, const char *name)
{
    item *other = LiC_findItem(objectType, name);
    return other != NULL && other->sect != NULL ? other->sect->sectionLine : NULL;
}

static void freeLine(listEntry *entry)
{
    LiC_freeSectionLineEntry((lineEntry *)entry);
}

static int createSection(const char *label, struct keymap *keyList, const char *sectionName,
                         const char *itemKey, char format, listHeader *fileLines,
                         lineEntry *anchor, int objectType)
{
    hTab *table = LiC_getItemTable();
    section *sect = LiC_createTempSection(sectionName, format, NULL, NULL, 1, fileLines, NULL);
    if (sect == NULL || table == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_createTempSection");
        LiC_freeSection(sect);
        return -1;
    }
    int isNew = 0;
    hEnt *ent = h_addEnt_(table, itemKey, &isNew);
    if (ent == NULL || !isNew) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "h_addEnt");
        LiC_freeSection(sect);
        return -1;
    }
    // From here on a failure takes the key out again: an entry without an
    // item would break the next lookup of that name.
    char *title = NULL;
    listHeader *tokens = LiC_createItemInfoFromKeyList(keyList, sect, &title);
    item *it = NULL;
    lineEntry *itemLine = NULL, *sectionLine = NULL;
    listHeader *lines = NULL;
    const char *step = "LiC_createItemInfoFromKeyList";
    if (tokens != NULL) {
        step = "LiC_adjustItemInfoList";
        if (LiC_adjustItemInfoList(tokens, NULL, NULL, 0, 0) == 0) {
            step = "LiC_createTempItem";
            it = LiC_createTempItem(sect, NULL, tokens);
        }
    }
    if (it != NULL) {
        step = "LiC_createEntireSectionLineList";
        lines = LiC_createEntireSectionLineList(sectionName, itemKey, title, &itemLine);
    }
    if (lines != NULL) {
        step = "calloc";
        sectionLine = (lineEntry *)calloc(1, sizeof(*sectionLine));
    }
    lineEntry *gap = sectionLine != NULL ? LiC_putTempLineEntry(LIC_LINE_EMPTY, "\n", NULL) : NULL;
    free(title);
    if (gap == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, step);
        h_rmEnt_(table, ent);
        if (it != NULL)
            LiC_freeItemInTable(it);
        else if (tokens != NULL)
            LiC_freeItemInfoList_(tokens);
        if (lines != NULL)
            listDestroy(lines, freeLine);
        free(sectionLine);
        LiC_freeSection(sect);
        return -1;
    }
    it->line = itemLine;
    ent->data = it;
    sect->lineList = lines;
    sectionLine->kind = LIC_LINE_SECTION;
    sectionLine->data = sect;
    sect->sectionLine = sectionLine;
    if (anchor == NULL && objectType == LIC_OBJ_USERGROUP)
        anchor = LiC_findFirstSection(fileLines);
    if (anchor == NULL) {
        listInsertEntryAtBack(fileLines, (listEntry *)gap);
        listInsertEntryAtBack(fileLines, (listEntry *)sectionLine);
    } else {
        listInsertEntryBefore(fileLines, (listEntry *)anchor, (listEntry *)sectionLine);
        listInsertEntryBefore(fileLines, (listEntry *)anchor, (listEntry *)gap);
    }
    return 0;
}

int LiC_create(struct keymap *keyList, struct liveConfRequest *req, char format)
{
    static const char label[] = "LiC_create";
    if (keyList == NULL || req == NULL || req->identity == NULL) {
        zo_syslog(LOG_ERR, "%s: null keyList or liveReq", label);
        return -1;
    }
    const char *sectionName = LiC_getObjectTypeString(req->object_type);
    operationEntry *op = LiC_getObjectConf(req->object_type);
    if (sectionName == NULL || op == NULL) {
        zo_syslog(LOG_ERR, "%s: object type <%d> of liveReq is wrong", label, req->object_type);
        return -1;
    }
    if (strlen(req->identity) + strlen(sectionName) + 2 > LIC_NAME_BUF_LEN)
        return -1;
    char id[LIC_NAME_BUF_LEN], itemKey[LIC_NAME_BUF_LEN];
    LiC_getKeyID4Section(req->identity, sectionName, id);
    int n = snprintf(itemKey, sizeof(itemKey), "%s@%s", id, sectionName);
    if (n < 0 || n >= (int)sizeof(itemKey))
        return -1;
    char fmt = format == LIC_FMT_VERTICAL || format == LIC_FMT_HORIZONTAL
                   ? format : defaultFormat(req->object_type);
    listHeader *fileLines = LiC_getFileLineList(op->fileId);
    if (fileLines == NULL) {
        zo_syslog(LOG_ERR, "%s: fileidentity <%d> is wrong", label, op->fileId);
        return -1;
    }
    lineEntry *anchor = NULL;
    if (fmt == LIC_FMT_VERTICAL) {
        lineEntry *first = (lineEntry *)listGetFrontEntry(fileLines);
        lineEntry *end = (lineEntry *)(void *)fileLines;
        if (req->actions == LIC_ACT_CREATE && req->object_type == LIC_OBJ_USERGROUP) {
            lineEntry *userSection = sectionLineOf(LIC_OBJ_USER, req->identity);
            if (userSection != NULL)
                end = anchor = userSection;
        } else if (req->actions == LIC_ACT_CREATE && req->object_type == LIC_OBJ_USER) {
            lineEntry *groupSection = sectionLineOf(LIC_OBJ_USERGROUP, req->identity);
            if (groupSection != NULL)
                first = groupSection;
        }
        section *sect = first != NULL && first != end
                            ? LiC_findMatchSection(itemKey, first, end, sectionName, keyList)
                            : NULL;
        if (sect != NULL) {
            item *it = LiC_createEmptyItemInSection(sect, itemKey);
            if (it == NULL) {
                zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_createEmptyItemInSection");
                return -1;
            }
            for (struct keymap *row = keyList; row->key != NULL; row++) {
                if (LiC_updateOneKeyInItem(it, row->key, row->value) < 0) {
                    zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_updateOneKeyInItem");
                    return -1;
                }
            }
            return 0;
        }
    }
    return createSection(label, keyList, sectionName, itemKey, fmt, fileLines, anchor,
                         req->object_type);
}

int LiC_delete(struct keymap *keyList, struct liveConfRequest *req)
{
    static const char label[] = "LiC_Delete";
    (void)keyList;
    if (req == NULL) {
        zo_syslog(LOG_ERR, "%s: null keyList or liveReq", label);
        return -1;
    }
    if (LiC_getObjectTypeString(req->object_type) == NULL) {
        zo_syslog(LOG_ERR, "%s: object type <%d> of liveReq", label, req->object_type);
        return -1;
    }
    hTab *table = LiC_getItemTable();
    if (req->identity == NULL || table == NULL)
        return -1;
    for (int n = 0;; n++) {
        std::string name(req->identity);
        if (n > 0) {
            char suffix[16];
            snprintf(suffix, sizeof(suffix), "%03d", n);
            name += suffix;
        }
        hEnt *ent = LiC_findEntryFromHashTbl(req->object_type, name.c_str());
        if (ent == NULL)
            break;
        item *it = (item *)ent->data;
        h_rmEnt_(table, ent);
        if (it == NULL)
            continue;
        section *sect = it->sect;
        if (sect != NULL && it->line != NULL) {
            sect->itemCount--;
            listRemoveEntry(sect->lineList, (listEntry *)it->line);
            LiC_freeSectionLineEntry(it->line);
            it->line = NULL;
            if (sect->itemCount < 1 && sect->sectionLine != NULL && sect->fileLineList != NULL) {
                listRemoveEntry(sect->fileLineList, (listEntry *)sect->sectionLine);
                LiC_freeLineEntry(sect->sectionLine);
            }
        }
        LiC_freeItemInTable(it);
    }
    return 0;
}
