// Live reconfiguration engine: keeping member groups defined before the
// groups that name them. Before a group's members change, every group named
// in the new value (and, recursively, its own member groups) moves ahead of
// the group; the rows of the section are then rewritten in the new order.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "lib.misc.h"
#include "lib.table.h"

// Works out a new row order on a scratch table of names, so a failed or check-only run leaves the
// section's lines as they were. LiC_orderGroup fills the table, passes the new member text to
// LiC_reOrderGroup, and puts the names back into the line entries only if the group has moved.
// LiC_reOrderGroup finds a group's members and LiC_orderMember moves those standing behind it,
// each calling the other to descend. Positions shift with every move, so groups are looked up
// again by name.
void LiC_freeGroupInfoArray(groupInfo *table, int count)
{
    if (table == NULL)
        return;
    for (int i = 0; i < count; i++)
        free(table[i].name);
    free(table);
}

// Copies the names of the item lines, in line order, into a table the caller frees with
// LiC_freeGroupInfoArray. Their number must equal sect->itemCount, because the write-back later
// pairs rows with item lines one to one.
int LiC_initGroupInfo(groupInfo **table, int *count, section *sect)
{
    static const char label[] = "LiC_initGroupInfo";
    if (table == NULL || count == NULL || sect == NULL || sect->lineList == NULL)
        return -1;
    *table = NULL;
    *count = 0;
    int size = sect->itemCount > 0 ? sect->itemCount : 0;
    // The spare row keeps the request above zero bytes for an empty section, where calloc may
    // return NULL and look like a failure. Zeroing also starts each row with visited clear.
    groupInfo *rows = (groupInfo *)calloc((size_t)size + 1, sizeof(groupInfo));
    if (rows == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "calloc");
        return -1;
    }
    int n = 0;
    listHeader *lines = sect->lineList;
    for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw) {
        lineEntry *line = (lineEntry *)e;
        if (line->kind != LIC_LINE_ITEM)
            continue;
        if (n >= size) {
            zo_syslog(LOG_ERR, "actual item num more than item num<%d> saved in section",
                      sect->itemCount);
            LiC_freeGroupInfoArray(rows, n);
            return -1;
        }
        if ((rows[n].name = putstr_(line->data != NULL ? (const char *)line->data : "")) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "putstr_");
            LiC_freeGroupInfoArray(rows, n);
            return -1;
        }
        n++;
    }
    if (n < size) {
        zo_syslog(LOG_ERR, "actual item num less than item num<%d> saved in section",
                  sect->itemCount);
        LiC_freeGroupInfoArray(rows, n);
        return -1;
    }
    *table = rows;
    *count = n;
    return 0;
}

int LiC_getIndexOfGroup(groupInfo *table, int count, const char *name)
{
    if (table == NULL || name == NULL)
        return -1;
    for (int i = 0; i < count; i++)
        if (table[i].name == name || (table[i].name != NULL && strcmp(table[i].name, name) == 0))
            return i;
    return -1;
}

// Takes the row at back out and inserts it at front, shifting the rows between by one. With A B C
// D, front 1 and back 3 give A D B C; the order of the others is kept.
int LiC_moveBackToFront(groupInfo *table, int count, int front, int back)
{
    if (table == NULL || front < 0 || !(front < back && back < count))
        return -1;
    groupInfo saved = table[back];
    memmove(&table[front + 1], &table[front], (size_t)(back - front) * sizeof(groupInfo));
    table[front] = saved;
    return 0;
}

// Puts a blank in place of ch instead of closing the gap, so the text keeps its length and can be
// edited in place.
int LiC_eraseCharInStr(char *text, char ch)
{
    if (text == NULL)
        return -1;
    for (char *p = text; *p != '\0'; p++)
        if (*p == ch)
            *p = ' ';
    return 0;
}

// Handles the tokens from first up to, but not including, end. On -1 the table may be partly
// reordered, so the caller has to discard it.
int LiC_orderMember(itemInfoEntry *first, itemInfoEntry *end, groupInfo *table, int count,
                    int index, const char *sectionName, int checkOnly)
{
    static const char label[] = "LiC_orderMember";
    hTab *items = LiC_getItemTable();
    if (first == NULL || end == NULL || table == NULL || sectionName == NULL || index < 0
        || index >= count || items == NULL)
        return -1;
    // Moves copy the rows but not the strings they point to, so this pointer stays good when index
    // goes stale.
    const char *group = table[index].name;
    bool hostGroup = strcasecmp(sectionName, "HostGroup") == 0;
    for (itemInfoEntry *t = first; t != end; t = t->forw) {
        if (LiC_isValidItemInfoEntry(t) != 0 || t->subList || t->data == NULL)
            continue;
        const char *member = (const char *)t->data;
        if (strlen(member) + 1 + strlen(sectionName) > LIC_NAME_BUF_LEN) {
            if (!checkOnly)
                zo_syslog(LOG_ERR, "%s: name<%s@%s> too long", label, member, sectionName);
            return -1;
        }
        // A stored host group value may hold "~web"; the mark is dropped so that the lookup key is
        // built from "web".
        if (hostGroup && member[0] == '~')
            member++;
        std::string key = std::string(member) + "@" + sectionName;
        // A member with no entry under this key is not a group of this section type and needs no
        // ordering.
        if (h_getEnt_(items, key.c_str()) == NULL)
            continue;
        int at = LiC_getIndexOfGroup(table, count, group);
        int from = LiC_getIndexOfGroup(table, count, key.c_str());
        if (from < 0) {
            if (!checkOnly)
                zo_syslog(LOG_WARNING, "%s: group<%s> not in the same section", label, key.c_str());
            continue;
        }
        // The member already stands ahead, or the group names itself. With rows A B C and group B,
        // member A (from 0, at 1) stays, while member C (from 2) moves.
        if (at < 0 || at >= from)
            continue;
        LiC_moveBackToFront(table, count, at, from);
        // The member now sits at row at and the group one row further on. NULL makes the call read
        // the member's stored value, so its own member groups go ahead of it in turn.
        if (LiC_reOrderGroup(table, count, at, sectionName, NULL, checkOnly) < 0) {
            if (!checkOnly)
                zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_reOrderGroup");
            return -1;
        }
    }
    return 0;
}

// Members come from the text when it is given and from the group's stored tokens when it is NULL.
// The visited mark is not cleared on return, yet a group shared by two others is no ring: by the
// time the second is handled, it stands ahead and is not entered again.
int LiC_reOrderGroup(groupInfo *table, int count, int index, const char *sectionName,
                     const char *members, int checkOnly)
{
    static const char label[] = "LiC_reOrderGroup";
    hTab *items = LiC_getItemTable();
    if (table == NULL || sectionName == NULL || index < 0 || index >= count || items == NULL)
        return -1;
    hEnt *ent = h_getEnt_(items, table[index].name);
    if (ent == NULL) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: group named <%s> not found", label, table[index].name);
        return -1;
    }
    item *group = (item *)ent->data;
    if (group == NULL) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: invalid hEntPtr", label);
        return -1;
    }
    // If A names B and B names A, B moves ahead of A and is entered; A is now behind B, moves
    // ahead and is entered a second time, which ends here instead of recursing forever.
    if (table[index].visited) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: group<%s> is in a ring", label, table[index].name);
        return -1;
    }
    table[index].visited = 1;
    const char *name = table[index].name;
    int rc = 0;
    if (members == NULL) {
        listHeader *tokens = group->itemInfoList;
        for (itemInfoEntry *t = LIC_LIST_FIRST(tokens); t != LIC_LIST_END(tokens) && rc == 0;
             t = t->forw) {
            if (LiC_isValidItemInfoEntry(t) != 0 || !isGroupKey_(t->title))
                continue;
            // An earlier token may have shifted the rows, so index cannot be reused here.
            int at = LiC_getIndexOfGroup(table, count, name);
            if (t->subList) {
                listHeader *sub = (listHeader *)t->data;
                rc = LiC_orderMember(LIC_LIST_FIRST(sub), LIC_LIST_END(sub), table, count, at,
                                     sectionName, checkOnly);
            } else {
                // A single value is passed as a range of one token, with t->forw as the exclusive
                // end.
                rc = LiC_orderMember(t, t->forw, table, count, at, sectionName, checkOnly);
            }
        }
    } else {
        // LiC_createBracketValue trims its argument in place, so it is given a private copy.
        std::string buf(members);
        listHeader *parsed = LiC_createBracketValue(group->sect, &buf[0]);
        if (parsed == NULL)
            return -1;
        rc = LiC_orderMember(LIC_LIST_FIRST(parsed), LIC_LIST_END(parsed), table, count,
                             LiC_getIndexOfGroup(table, count, name), sectionName, checkOnly);
        LiC_freeItemInfoList_(parsed);
    }
    if (rc < 0) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_orderMember");
        return -1;
    }
    return 0;
}

// With checkOnly set, the whole reordering still runs on the table, including the refusal for
// time-based files, but no line is changed.
int LiC_orderGroup(const char *group, const char *members, int objectType, int checkOnly)
{
    static const char label[] = "LiC_orderGroup";
    const char *sectionName = LiC_getObjectTypeString(objectType);
    operationEntry *op = LiC_getObjectConf(objectType);
    if (sectionName == NULL || op == NULL) {
        zo_syslog(LOG_ERR, "%s: object type <%d> of liveReq is wrong", label, objectType);
        return -1;
    }
    if (group == NULL || members == NULL)
        return -1;
    std::string key = std::string(group) + "@" + sectionName;
    item *it = LiC_findItem(objectType, group);
    if (it == NULL || it->sect == NULL) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: invalid hEntPtr", label);
        return -1;
    }
    groupInfo *table = NULL;
    int count = 0;
    if (LiC_initGroupInfo(&table, &count, it->sect) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_initGroupInfo");
        return -1;
    }
    int oldIndex = LiC_getIndexOfGroup(table, count, key.c_str());
    char *copy = putstr_(members);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "putstr_");
        LiC_freeGroupInfoArray(table, count);
        return -1;
    }
    LiC_eraseCharInStr(copy, '~');
    // An oldIndex of -1, when the key is not among the section's rows, is rejected by this call.
    int rc = LiC_reOrderGroup(table, count, oldIndex, sectionName, copy, checkOnly);
    free(copy);
    if (rc < 0) {
        if (!checkOnly)
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_reOrderGroup");
        LiC_freeGroupInfoArray(table, count);
        return -1;
    }
    int newIndex = LiC_getIndexOfGroup(table, count, key.c_str());
    // Members only move from behind the group to its front, so an unchanged index means that no
    // row moved at all.
    if (newIndex != oldIndex && LiC_getTimebaseFlag(op->fileId)) {
        if (objectType == LIC_OBJ_HOSTGROUP) {
            LiC_setPersistFail(LIC_PF_TIMEBASED_HG, NULL);
            zo_syslog(LOG_ERR,
                      "%s: hostgroup need to be reordered to handle the request but zuk.hosts file "
                      "with time-based configuration does not support reorder.",
                      label);
        } else {
            LiC_setPersistFail(LIC_PF_TIMEBASED_UG, NULL);
            zo_syslog(LOG_ERR,
                      "%s: usergroup need to be reordered to handle the request but zuk.users file "
                      "with time-based configuration does not support reorder.",
                      label);
        }
        LiC_freeGroupInfoArray(table, count);
        return -1;
    }
    if (!checkOnly && newIndex != oldIndex) {
        hTab *items = LiC_getItemTable();
        int i = 0;
        listHeader *lines = it->sect->lineList;
        // Only names travel: the i-th item line gets the i-th name, and lines of other kinds keep
        // their place.
        for (listEntry *e = lines->forw; e != (listEntry *)lines && i < count; e = e->forw) {
            lineEntry *line = (lineEntry *)e;
            if (line->kind != LIC_LINE_ITEM)
                continue;
            free(line->data);
            line->data = table[i].name;
            // The line owns the string from here on; clearing the row prevents a second free in
            // LiC_freeGroupInfoArray.
            table[i].name = NULL;
            hEnt *ent = h_getEnt_(items, (const char *)line->data);
            // The item has to follow its name, or it would keep pointing at a line that now
            // carries another group.
            if (ent != NULL && ent->data != NULL)
                ((item *)ent->data)->line = line;
            i++;
        }
    }
    LiC_freeGroupInfoArray(table, count);
    return 0;
}

int LiC_checkOrderGroup(const char *group, const char *members, char kind)
{
    // 'U' selects user groups and 'H' host groups; any other letter gives LIC_OBJ_USER.
    int objectType = kind == 'U' ? LIC_OBJ_USERGROUP : kind == 'H' ? LIC_OBJ_HOSTGROUP
                                                                  : LIC_OBJ_USER;
    return LiC_orderGroup(group, members, objectType, 1);
}

void LiC_lockResultSetMutex(void)
{
}

void LiC_unlockResultSetMutex(void)
{
}
