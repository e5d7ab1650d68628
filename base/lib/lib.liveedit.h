// Live reconfiguration engine, editing side: item lookups and value queries,
// key edits inside an item, new rows and sections, and the ordering of group
// rows. The request-facing edit actions sit in the batch library
// (batchlib/zuk.liveedit.h). Internal to the libraries.
#ifndef LIB_LIVEEDIT_H
#define LIB_LIVEEDIT_H

#include "lib.liveconf.h"

#include <string.h>

/* One entry of the attribute-compare list: a key word ("KEY@Section") and
 * the member comparison registered for it (1 equal, 0 not). */
typedef struct attrCmpFuncEntry {
    struct attrCmpFuncEntry *forw;
    struct attrCmpFuncEntry *back;
    char *keyWord;
    LiC_attrCmpFn cmp;
} attrCmpFuncEntry;

/* Item lookups and value queries (lib.liveitem.cpp); LiC_getObjectConf,
 * LiC_getObjectType, LiC_getStringFromItemInfoEntry and LiC_trimBracket are
 * declared in lib.liveconf.h. */
const char *LiC_getObjectTypeString(int objectType);
hEnt *LiC_findEntryFromHashTbl(int objectType, const char *name);
item *LiC_findItem(int objectType, const char *name);
char LiC_getItemFormat(const char *name, int objectType);
int LiC_itemExist(const struct liveConfRequest *req);
int LiC_keyExistInItem(const struct liveConfRequest *req, const char *key);
int LiC_findEntryFromItem(item *it, const char *key, itemInfoEntry **first, itemInfoEntry **last);
char *LiC_queryItemAttrValue(int objectType, const char *identity, const char *key);
section *LiC_findMatchSection(const char *itemKey, lineEntry *first, lineEntry *end,
                              const char *sectionName, struct keymap *keyList);
itemInfoEntry *LiC_findTopPos4AttrPair(listHeader *tokens);
void LiC_rmDftElem4AddMember(listHeader *tokens);
char *LiC_getKeyWord(int objectType, const char *key);
void LiC_registerAttrCmpFunc(int objectType, const char *key, LiC_attrCmpFn cmp);
void LiC_freeAttrCmpFuncEntry(listEntry *entry);
/* 0 for the value token kinds (word, value), -1 for every other token. */
int LiC_isValidItemInfoEntry(const itemInfoEntry *tok);
/* 1 when the key names the object (holds "NAME"), else 0. */
int LiC_isNameKey(const char *key);
/* The item key "%s@%s" of an object into buf (LIC_NAME_BUF_LEN bytes), host
 * names turned official; -1 when it does not fit or the type has no section. */
int LiC_itemKeyOf_(int objectType, const char *name, char *buf);
/* A vertical value token takes a parsed value of one member: that member, a
 * name joined to its bracketed part as one text, or "-" for no member. */
int LiC_takeSingleValue_(itemInfoEntry *tok, listHeader *parsed);
/* A vertical value token takes a request value: its member list when it
 * needs brackets, else its one member. */
int LiC_fillVerticalValue_(itemInfoEntry *tok, section *sect, const char *value);

/* Key editing inside items (lib.livekey.cpp). */
int LiC_addNewKeyToSection(item *it, const char *key, const char *value);
int LiC_updateOneKeyInItem(item *it, const char *key, const char *value);
int LiC_rmOneKeyMemberInItem(item *it, const char *keyWord, const char *key, const char *value);
void LiC_delKeyInHSection(listHeader *tokens, const char *key);
void LiC_cleanEmptyLine(listHeader *list, itemInfoEntry *before, itemInfoEntry *begin);
void LiC_delEntry(listHeader *list, itemInfoEntry *first, itemInfoEntry *end,
                  void (*release)(itemInfoEntry *));
int LiC_calcValidEntryNum(itemInfoEntry *begin, itemInfoEntry *end);
int LiC_set2DefaultValue(section *sect, itemInfoEntry *tok, const char *key);
int LiC_isDefaultValue(itemInfoEntry *tok);
int LiC_hasOutOfTimeKey(listHeader *tokens, const char *key);
int LiC_canEntryBeInserted(const char *key, itemInfoEntry *first);
itemInfoEntry *LiC_constructMultiValueEntry(listHeader *list, itemInfoEntry *first,
                                            itemInfoEntry *last);
itemInfoEntry *LiC_itemInfoEntryExist(const char *keyWord, itemInfoEntry *begin,
                                      itemInfoEntry *end, itemInfoEntry *member);
int LiC_getFirstValidValue(itemInfoEntry *tok, listHeader *list);
/* A vertical value wrapped into a bracketed member list in place, without
 * its placeholder members; NULL when memory runs out. */
itemInfoEntry *LiC_wrapVerticalValue_(listHeader *list, itemInfoEntry *first, itemInfoEntry *last);
/* The range of a key's value that members go into or come out of: inside
 * its member list when it has one (a vertical value is wrapped into one
 * first), else the value's tokens with their neighbours in the item. A
 * list just wrapped is taken whole when wholeNewList is set, else up to
 * its closing bracket. */
typedef struct memberRange {
    listHeader *list;
    itemInfoEntry *holder;        /* the token holding the member list, or NULL */
    itemInfoEntry *begin, *end;
} memberRange;
int LiC_memberRange_(const char *label, const char *key, item *it, itemInfoEntry *first,
                     itemInfoEntry *last, bool wholeNewList, memberRange *r);
/* LiC_itemInfoEntryExist over a range of the given list (its head tells a
 * member's neighbours apart from the list's ends). */
itemInfoEntry *LiC_itemInfoEntryExistIn_(const char *keyWord, listHeader *list,
                                         itemInfoEntry *begin, itemInfoEntry *end,
                                         itemInfoEntry *member);

/* New items and sections (lib.liveitem.cpp). */
listHeader *LiC_createItemInfoFromKeyList(struct keymap *keyList, section *sect, char **titleLine);
item *LiC_createEmptyItemInSection(section *sect, const char *itemKey);
section *LiC_createTempSection(const char *name, char format, listHeader *titleList,
                               listHeader *lineList, int itemCount, listHeader *fileLineList,
                               lineEntry *sectionLine);
item *LiC_createTempItem(section *sect, lineEntry *line, listHeader *tokens);
listHeader *LiC_createEntireSectionLineList(const char *sectionName, const char *itemKey,
                                            const char *titleLine, lineEntry **itemLine);
lineEntry *LiC_putTempLineEntry(int kind, const char *text, listHeader *list);
void LiC_freeSectionLineEntry(lineEntry *entry);
lineEntry *LiC_findFirstSection(listHeader *fileLineList);
int LiC_calcSectionTitleNum(section *sect);
int LiC_getKeyID4Section(const char *name, const char *sectionName, char *buf);

/* Edit actions (lib.liveedit.cpp): 0 done, -1 failed. */
int LiC_addMember(struct keymap *keyList, struct liveConfRequest *req);
int LiC_rmMember(struct keymap *keyList, struct liveConfRequest *req);
int LiC_update(struct keymap *keyList, struct liveConfRequest *req);
int LiC_create(struct keymap *keyList, struct liveConfRequest *req, char format);
int LiC_delete(struct keymap *keyList, struct liveConfRequest *req);

/* Group and member ordering (lib.liveorder.cpp). */
typedef struct groupInfo {
    char *name;                   /* item key of the row */
    int visited;
} groupInfo;
int LiC_orderGroup(const char *group, const char *members, int objectType, int checkOnly);
int LiC_checkOrderGroup(const char *group, const char *members, char kind);
int LiC_initGroupInfo(groupInfo **table, int *count, section *sect);
int LiC_getIndexOfGroup(groupInfo *table, int count, const char *name);
int LiC_reOrderGroup(groupInfo *table, int count, int index, const char *sectionName,
                     const char *members, int checkOnly);
int LiC_orderMember(itemInfoEntry *first, itemInfoEntry *end, groupInfo *table, int count,
                    int index, const char *sectionName, int checkOnly);
int LiC_moveBackToFront(groupInfo *table, int count, int front, int back);
int LiC_eraseCharInStr(char *text, char ch);
void LiC_freeGroupInfoArray(groupInfo *table, int count);
void LiC_lockResultSetMutex(void);
void LiC_unlockResultSetMutex(void);

// Logs that call failed inside label (the live engine's allocation report).
void liveAllocFailed_(const char *label, const char *call);
// Whether a token is a word or a value.
inline bool isValueToken_(const itemInfoEntry *t)
{
    return LiC_isValidItemInfoEntry(t) == 0;
}

// A new token of kind and text linked after pred in list; NULL when memory
// runs out.
itemInfoEntry *insertTokenAfter_(listHeader *list, itemInfoEntry *pred, int kind, const char *text);
// Whether a key names a group row: GROUP_MEMBER, GROUP_ADMIN or ADMIN.
inline bool isGroupKey_(const char *key)
{
    return key != NULL &&
           (strcmp(key, "GROUP_MEMBER") == 0 || strcmp(key, "GROUP_ADMIN") == 0 || strcmp(key, "ADMIN") == 0);
}

#endif
