// Live reconfiguration engine: finding objects and their values in the line
// model, and building new rows and sections for the create action. Lookups
// go through the item table by "%s@%s" item key, never through the file lists.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.host.h"
#include "lib.liveedit.h"
#include "lib.misc.h"
#include "lib.table.h"

// Shared size of the local buffers that officialHostName fills. The id it returns may point into
// such a buffer, so the buffer has to stay in scope until the id has been formatted into the
// caller's key.
#define LIC_HOST_BUF_LEN 1025

// Returns 0 for a token that carries a value and -1 otherwise, so callers compare with 0 instead
// of testing for truth. Blanks, brackets, key tokens, line feeds and NULL give -1.
int LiC_isValidItemInfoEntry(const itemInfoEntry *tok)
{
    return tok != NULL && (tok->kind == LIC_TOK_WORD || tok->kind == LIC_TOK_VALUE) ? 0 : -1;
}

// Unlike LiC_isValidItemInfoEntry this is a plain truth value. The match is a case-sensitive
// substring test, so a key such as "GROUP_NAME" counts as a name key too.
int LiC_isNameKey(const char *key)
{
    return key != NULL && strstr(key, "NAME") != NULL;
}

// Walks the circular operation table until the walk is back at the list header, which is not an
// operation itself. NULL covers both an unknown type and a mapping that is not loaded.
operationEntry *LiC_getObjectConf(int objectType)
{
    if (LiC_Psis_confMappingFile == NULL || LiC_Psis_confMappingFile->listOfOperationTable == NULL)
        return NULL;
    listHeader *ops = LiC_Psis_confMappingFile->listOfOperationTable;
    for (listEntry *e = ops->forw; e != (listEntry *)ops; e = e->forw) {
        operationEntry *op = (operationEntry *)e;
        if (op->objectType == objectType)
            return op;
    }
    return NULL;
}

// Reverse of LiC_getObjectTypeString: the section name is compared without regard to case and the
// first match wins. -1 means not found, so it must not be used as a type.
int LiC_getObjectType(const char *sectionName)
{
    if (sectionName == NULL || LiC_Psis_confMappingFile == NULL
        || LiC_Psis_confMappingFile->listOfOperationTable == NULL)
        return -1;
    listHeader *ops = LiC_Psis_confMappingFile->listOfOperationTable;
    for (listEntry *e = ops->forw; e != (listEntry *)ops; e = e->forw) {
        operationEntry *op = (operationEntry *)e;
        if (op->sectionName != NULL && strcasecmp(op->sectionName, sectionName) == 0)
            return op->objectType;
    }
    return -1;
}

const char *LiC_getObjectTypeString(int objectType)
{
    operationEntry *op = LiC_getObjectConf(objectType);
    return op != NULL ? op->sectionName : NULL;
}

// The official name of a host into buf, or the name itself when it does not
// resolve.
static const char *officialHostName(const char *label, const char *name, char *buf, int size)
{
    if (ns_getHostNameByName_(name, buf, size) != NULL)
        return buf;
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "%s: can not get official name for host <%s>", label, name);
    return name;
}

// Builds the item table key, for example "hostA" in section "Host" gives "hostA@Host". Hosts are
// first mapped to their official name so that an alias reaches the same entry. buf must hold
// LIC_NAME_BUF_LEN bytes.
int LiC_itemKeyOf_(int objectType, const char *name, char *buf)
{
    const char *sectionName = LiC_getObjectTypeString(objectType);
    if (name == NULL || sectionName == NULL)
        return -1;
    char official[LIC_HOST_BUF_LEN];
    const char *id = name;
    if (objectType == LIC_OBJ_HOST)
        id = officialHostName("LiC_findEntryFromHashTbl", name, official, (int)sizeof(official));
    int n = snprintf(buf, LIC_NAME_BUF_LEN, "%s@%s", id, sectionName);
    // A key that did not fit is refused, since a truncated one could match the entry of a
    // different object.
    return n < 0 || n >= LIC_NAME_BUF_LEN ? -1 : 0;
}

// Common way into the item table for lookups by type and name. NULL stands for no table, a type
// without a section, an over-long key or a missing entry; the callers treat these alike.
hEnt *LiC_findEntryFromHashTbl(int objectType, const char *name)
{
    hTab *table = LiC_getItemTable();
    char key[LIC_NAME_BUF_LEN];
    if (table == NULL || LiC_itemKeyOf_(objectType, name, key) < 0)
        return NULL;
    return h_getEnt_(table, key);
}

item *LiC_findItem(int objectType, const char *name)
{
    hEnt *ent = LiC_findEntryFromHashTbl(objectType, name);
    return ent != NULL ? (item *)ent->data : NULL;
}

// Returns 0 when the object or its section is missing, so 0 has to be read as "no format" and not
// as one of the LIC_FMT_ values.
char LiC_getItemFormat(const char *name, int objectType)
{
    item *it = LiC_findItem(objectType, name);
    return it != NULL && it->sect != NULL ? it->sect->format : 0;
}

// A token with a nested list does not match, because its data is then a list header and must not
// be read as a string.
static bool textEquals(const itemInfoEntry *tok, const char *text, bool ignoreCase)
{
    if (tok->subList || tok->data == NULL)
        return false;
    return ignoreCase ? strcasecmp((const char *)tok->data, text) == 0
                      : strcmp((const char *)tok->data, text) == 0;
}

// Follows the 0 for yes, -1 for no convention; a NULL request counts as an object that does not
// exist.
int LiC_itemExist(const struct liveConfRequest *req)
{
    return req != NULL && LiC_findItem(req->object_type, req->identity) != NULL ? 0 : -1;
}

// A horizontal item is searched for a key token with that text, a vertical one for a value token
// whose title is the column name. Both comparisons respect case here, whereas
// LiC_findEntryFromItem ignores it.
int LiC_keyExistInItem(const struct liveConfRequest *req, const char *key)
{
    item *it = req != NULL ? LiC_findItem(req->object_type, req->identity) : NULL;
    if (it == NULL || it->sect == NULL) {
        zo_syslog(LOG_ERR, "%s: invalid hEntPtr", "LiC_keyExistInItem");
        return -1;
    }
    if (key == NULL)
        return -1;
    bool horizontal = it->sect->format == LIC_FMT_HORIZONTAL;
    listHeader *tokens = it->itemInfoList;
    for (itemInfoEntry *t = LIC_LIST_FIRST(tokens); t != LIC_LIST_END(tokens); t = t->forw) {
        if (horizontal && t->kind == LIC_TOK_KEY && textEquals(t, key, false))
            return 0;
        if (!horizontal && LiC_isValidItemInfoEntry(t) == 0 && t->title != NULL
            && strcmp(t->title, key) == 0)
            return 0;
    }
    return -1;
}

// Finds the value of a key as the inclusive range first..last inside the item's own token list;
// nothing is copied, so the pointers go stale once those tokens are removed. A key without a value
// token is reported as not found. In a vertical row the range spans the tokens titled with the
// key, which can be two when a name is joined to a bracketed part.
int LiC_findEntryFromItem(item *it, const char *key, itemInfoEntry **first, itemInfoEntry **last)
{
    static const char label[] = "LiC_findEntryFromItem";
    if (it == NULL || key == NULL || first == NULL || last == NULL || it->sect == NULL
        || it->itemInfoList == NULL) {
        zo_syslog(LOG_ERR, "%s: null pItem, key, begin or end", label);
        return -1;
    }
    *first = *last = NULL;
    itemInfoEntry *end = LIC_LIST_END(it->itemInfoList);
    if (it->sect->format == LIC_FMT_HORIZONTAL) {
        // FAIRSHARE values start with a plain word before the bracketed shares. Plain tokens are
        // skipped until a nested list is met, so first is the share list itself.
        bool fairshare = strcasecmp(key, "FAIRSHARE") == 0;
        bool current = false;
        itemInfoEntry *keptFirst = NULL, *keptLast = NULL;
        for (itemInfoEntry *t = LIC_LIST_FIRST(it->itemInfoList); t != end; t = t->forw) {
            if (t->kind == LIC_TOK_KEY) {
                current = textEquals(t, key, true);
                // A repeated key restarts the range, so the last occurrence that has a value wins.
                // The earlier range is kept aside: with "K=a", "K=b" and then an empty "K=", the
                // second line's range is set aside at the third and restored after the loop.
                if (current && *first != NULL) {
                    keptFirst = *first;
                    keptLast = *last;
                    *first = *last = NULL;
                }
            } else if (current && LiC_isValidItemInfoEntry(t) == 0) {
                if (*first == NULL) {
                    if (fairshare && !t->subList)
                        continue;
                    *first = *last = t;
                } else {
                    *last = t;
                }
            }
        }
        if (*first == NULL && keptFirst != NULL) {
            *first = keptFirst;
            *last = keptLast;
        }
    } else if (it->sect->format == LIC_FMT_VERTICAL) {
        for (itemInfoEntry *t = LIC_LIST_FIRST(it->itemInfoList); t != end; t = t->forw) {
            if (LiC_isValidItemInfoEntry(t) == 0 && t->title != NULL
                && strcasecmp(t->title, key) == 0) {
                if (*first == NULL)
                    *first = t;
                *last = t;
            }
        }
    } else {
        zo_syslog(LOG_ERR, "%s: section type <%d> is wrong", label, it->sect->format);
        return -1;
    }
    if (*first == NULL) {
        if (LiC_debugOn_())
            zo_syslog(LOG_DEBUG, "%s: key named <%s> not found in item", label, key);
        return -1;
    }
    return 0;
}

// Appends the text of nested lists depth first. Brackets and blanks are tokens with text of their
// own, so the source spelling comes back without adding separators.
static void appendListText(std::string &out, listHeader *list)
{
    if (list == NULL)
        return;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw) {
        if (t->subList)
            appendListText(out, (listHeader *)t->data);
        else if (t->data != NULL)
            out += (const char *)t->data;
    }
}

// Joins the text from first up to but not including end, so callers pass last->forw to include the
// last token. end has to be reachable from first. The result is a fresh string that the caller
// frees.
char *LiC_getStringFromItemInfoEntry(itemInfoEntry *first, itemInfoEntry *end)
{
    static const char label[] = "LiC_getStringFromItemInfoEntry";
    if (first == NULL || end == NULL) {
        zo_syslog(LOG_ERR, "%s: null begin or end", label);
        return NULL;
    }
    std::string text;
    for (itemInfoEntry *t = first; t != end; t = t->forw) {
        if (t->subList)
            appendListText(text, (listHeader *)t->data);
        else if (t->data != NULL)
            text += (const char *)t->data;
    }
    char *copy = putstr_(text.c_str());
    if (copy == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "calloc");
    return copy;
}

// Returns a pointer into text and changes nothing: " (a b) " gives a pointer to "a b" with len 3.
// No terminator is written after the core, so a caller must use len, and must free text and not
// the returned pointer. For "()" len is 0.
char *LiC_trimBracket(char *text, int *len)
{
    if (text == NULL)
        return NULL;
    char *start = text;
    while (isLineBlank_(*start) || *start == '(')
        start++;
    size_t n = strlen(start);
    while (n > 0 && (isLineBlank_(start[n - 1]) || start[n - 1] == ')'))
        n--;
    if (len != NULL)
        *len = (int)n;
    return start;
}

// Returns the value as a newly allocated string without its outer parentheses, or NULL.
// LiC_OnlyParenthesesValue tells the NULL cases apart: it is cleared on entry and set to 1 when
// the key exists but holds nothing besides blanks and parentheses.
char *LiC_queryItemAttrValue(int objectType, const char *identity, const char *key)
{
    LiC_OnlyParenthesesValue = 0;
    if (identity == NULL || key == NULL)
        return NULL;
    item *it = LiC_findItem(objectType, identity);
    itemInfoEntry *first, *last;
    if (it == NULL || it->sect == NULL || LiC_findEntryFromItem(it, key, &first, &last) < 0)
        return NULL;
    // LiC_findEntryFromItem skipped the plain word before the share list. Walking back to the key
    // token moves first to the earliest value token, so the text returned includes that word.
    if (strcasecmp(key, "FAIRSHARE") == 0 && it->sect->format == LIC_FMT_HORIZONTAL) {
        itemInfoEntry *end = LIC_LIST_END(it->itemInfoList);
        for (itemInfoEntry *t = first->back; t != end && t->kind != LIC_TOK_KEY; t = t->back)
            if (LiC_isValidItemInfoEntry(t) == 0)
                first = t;
    }
    char *text = LiC_getStringFromItemInfoEntry(first, last->forw);
    if (text == NULL)
        return NULL;
    int len = 0;
    char *core = LiC_trimBracket(text, &len);
    if (len == 0) {
        free(text);
        LiC_OnlyParenthesesValue = 1;
        return NULL;
    }
    // The core is shifted to the start of the allocation, so the pointer handed out is the one
    // that can be freed. Source and target may overlap, hence memmove.
    memmove(text, core, (size_t)len);
    text[len] = '\0';
    return text;
}

// Counts the keys of the list with a value that the section's title words hold.
static int coveredKeys(section *sect, struct keymap *keyList)
{
    int count = 0;
    for (struct keymap *row = keyList; row->key != NULL; row++) {
        if (row->value == NULL || row->value[0] == '\0' || sect->titleList == NULL)
            continue;
        listHeader *titles = sect->titleList;
        for (itemInfoEntry *t = LIC_LIST_FIRST(titles); t != LIC_LIST_END(titles); t = t->forw) {
            if (t->kind == LIC_TOK_WORD && textEquals(t, row->key, false)) {
                count++;
                // A key counts once even if the section repeats that title.
                break;
            }
        }
    }
    return count;
}

// Picks the section that should take a new row. An item already in the table decides it at once.
// Otherwise the lines are walked backwards from end, which is excluded, to first, which is
// included, and vertical sections of that name are rated by how many of the supplied keys their
// titles cover. NULL means that none was found.
section *LiC_findMatchSection(const char *itemKey, lineEntry *first, lineEntry *end,
                              const char *sectionName, struct keymap *keyList)
{
    if (first == NULL || end == NULL || sectionName == NULL || keyList == NULL)
        return NULL;
    hTab *table = LiC_getItemTable();
    if (itemKey != NULL && table != NULL) {
        hEnt *ent = h_getEnt_(table, itemKey);
        if (ent != NULL && ent->data != NULL)
            return ((item *)ent->data)->sect;
    }
    // For UserGroup the titles are not rated: the last vertical section of that name is taken.
    bool userGroup = strcmp(sectionName, "UserGroup") == 0;
    section *best = NULL;
    int bestCount = -1;
    for (lineEntry *e = end->back;; e = e->back) {
        section *s = e->kind == LIC_LINE_SECTION ? (section *)e->data : NULL;
        if (s != NULL && s->format == LIC_FMT_VERTICAL && s->name != NULL
            && strcmp(s->name, sectionName) == 0) {
            if (userGroup)
                return s;
            int count = coveredKeys(s, keyList);
            // More covered keys win, then fewer titles. For keys A and B, titles "A B" beat "A B
            // C", as both cover two keys but the first has two columns against three. On a full
            // tie the later section stays, because the walk runs backwards and the comparison is
            // strict.
            if (best == NULL || count > bestCount
                || (count == bestCount && s->titleCount < best->titleCount)) {
                best = s;
                bestCount = count;
            }
        }
        if (e == first)
            break;
    }
    return best;
}

// Returns the line feed that ends the logical line of the first name key, the place after which a
// new pair can go. A line feed after a continuation token does not end the line, so the search
// runs on to the next one.
itemInfoEntry *LiC_findTopPos4AttrPair(listHeader *tokens)
{
    if (tokens == NULL)
        return NULL;
    bool nameSeen = false, lineContinued = false;
    for (itemInfoEntry *t = LIC_LIST_FIRST(tokens); t != LIC_LIST_END(tokens); t = t->forw) {
        if (t->kind == LIC_TOK_CONT) {
            lineContinued = true;
        } else if (t->kind == LIC_TOK_LF) {
            if (nameSeen && !lineContinued)
                return t;
            lineContinued = false;
        } else if (t->kind == LIC_TOK_KEY && !t->subList && LiC_isNameKey((const char *)t->data)) {
            nameSeen = true;
        }
    }
    return NULL;
}

// Drops the "-" placeholders at the top level of the list, so that members added later do not
// stand beside one. Nested lists are not entered.
void LiC_rmDftElem4AddMember(listHeader *tokens)
{
    if (tokens == NULL)
        return;
    itemInfoEntry *t = LIC_LIST_FIRST(tokens);
    while (t != LIC_LIST_END(tokens)) {
        // The successor is read before the token is freed.
        itemInfoEntry *next = t->forw;
        if (LiC_isValidItemInfoEntry(t) == 0 && textEquals(t, "-", false)) {
            listRemoveEntry(tokens, (listEntry *)t);
            LiC_freeItemInfoEntry(t);
        }
        t = next;
    }
}

// The result lives in a static buffer that the next call overwrites, so it must be copied to be
// kept, as LiC_registerAttrCmpFunc does. Types from LIC_NUM_OBJECT_TYPES upwards have no section
// and give "KEY@".
char *LiC_getKeyWord(int objectType, const char *key)
{
    // Room for the longest key word the length check lets through.
    static char keyWord[LIC_NAME_BUF_LEN + 1];
    if (key == NULL)
        return NULL;
    const char *sectionName = objectType >= LIC_NUM_OBJECT_TYPES ? ""
                              : LiC_getObjectTypeString(objectType);
    if (sectionName == NULL || strlen(key) + strlen(sectionName) + 1 >= LIC_NAME_BUF_LEN + 1)
        return NULL;
    snprintf(keyWord, sizeof(keyWord), "%s@%s", key, sectionName);
    return keyWord;
}

// The entry owns a copy of the key word and is released through LiC_freeAttrCmpFuncEntry. Nothing
// is returned, so a caller cannot see that a registration was dropped because of a NULL argument,
// a missing list or lack of memory.
void LiC_registerAttrCmpFunc(int objectType, const char *key, LiC_attrCmpFn cmp)
{
    if (key == NULL || cmp == NULL || attrCmpFuncList == NULL)
        return;
    const char *keyWord = LiC_getKeyWord(objectType, key);
    if (keyWord == NULL)
        return;
    attrCmpFuncEntry *entry = (attrCmpFuncEntry *)calloc(1, sizeof(*entry));
    if (entry == NULL || (entry->keyWord = putstr_(keyWord)) == NULL) {
        free(entry);
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_registerAttrCmpFunc", "calloc");
        return;
    }
    entry->cmp = cmp;
    listInsertEntryAtBack(attrCmpFuncList, (listEntry *)entry);
}

void LiC_freeAttrCmpFuncEntry(listEntry *entry)
{
    if (entry == NULL)
        return;
    free(((attrCmpFuncEntry *)entry)->keyWord);
    free(entry);
}

/* New rows and sections. */

lineEntry *LiC_putTempLineEntry(int kind, const char *text, listHeader *list)
{
    lineEntry *line = (lineEntry *)calloc(1, sizeof(*line));
    if (line == NULL)
        return NULL;
    line->kind = kind;
    if (text != NULL && (line->data = putstr_(text)) == NULL) {
        free(line);
        return NULL;
    }
    if (list != NULL)
        listInsertEntryAtBack(list, (listEntry *)line);
    return line;
}

// Meant for lines whose data is plain text. A LIC_LINE_SECTION line holds a section in data, which
// has to go through LiC_freeSection for its lists and name to be released.
void LiC_freeSectionLineEntry(lineEntry *entry)
{
    if (entry == NULL)
        return;
    free(entry->data);
    free(entry);
}

static void freeSectionLine(listEntry *entry)
{
    LiC_freeSectionLineEntry((lineEntry *)entry);
}

// Releases the title list, the line list and the name, which the section owns. fileLineList and
// sectionLine are references into the file's model and are left alone.
void LiC_freeSection(section *sect)
{
    if (sect == NULL)
        return;
    if (sect->titleList != NULL)
        LiC_freeItemInfoList_(sect->titleList);
    if (sect->lineList != NULL)
        listDestroy(sect->lineList, freeSectionLine);
    free(sect->name);
    free(sect);
}

// Copies the name but stores the list pointers as they are. After a failure the lists still belong
// to the caller; after success the title and line lists go with the section. titleCount stays 0
// until LiC_calcSectionTitleNum runs.
section *LiC_createTempSection(const char *name, char format, listHeader *titleList,
                               listHeader *lineList, int itemCount, listHeader *fileLineList,
                               lineEntry *sectionLine)
{
    section *sect = (section *)calloc(1, sizeof(*sect));
    if (sect == NULL || (name != NULL && (sect->name = putstr_(name)) == NULL)) {
        free(sect);
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createTempSection", "calloc");
        return NULL;
    }
    sect->format = format;
    sect->titleList = titleList;
    sect->lineList = lineList;
    sect->itemCount = itemCount;
    sect->fileLineList = fileLineList;
    sect->sectionLine = sectionLine;
    return sect;
}

// Ties together a section, a line and a token list without copying them. If it returns NULL, the
// caller still has to free the tokens.
item *LiC_createTempItem(section *sect, lineEntry *line, listHeader *tokens)
{
    item *it = (item *)calloc(1, sizeof(*it));
    if (it == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_createTempItem", "calloc");
        return NULL;
    }
    it->sect = sect;
    it->line = line;
    it->itemInfoList = tokens;
    return it;
}

// Builds the lines of a new section in file order: "Begin X", the title line if there is one, the
// item line and "End X". The item line stores the item table key, not the row's text. *itemLine
// points into the returned list and is set only on success.
listHeader *LiC_createEntireSectionLineList(const char *sectionName, const char *itemKey,
                                            const char *titleLine, lineEntry **itemLine)
{
    static const char label[] = "LiC_createEntireSectionLineList";
    if (sectionName == NULL || itemKey == NULL || itemLine == NULL)
        return NULL;
    *itemLine = NULL;
    char begin[LIC_NAME_BUF_LEN], end[LIC_NAME_BUF_LEN];
    int nb = snprintf(begin, sizeof(begin), "%s %s\n", "Begin", sectionName);
    int ne = snprintf(end, sizeof(end), "%s %s\n", "End", sectionName);
    if (nb < 0 || nb >= (int)sizeof(begin) || ne < 0 || ne >= (int)sizeof(end))
        return NULL;
    listHeader *lines = listCreate("sectionLineList");
    if (lines == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "listCreate");
        return NULL;
    }
    lineEntry *item = NULL;
    if (LiC_putTempLineEntry(LIC_LINE_BEGIN, begin, lines) == NULL
        || (titleLine != NULL && LiC_putTempLineEntry(LIC_LINE_TITLE, titleLine, lines) == NULL)
        || (item = LiC_putTempLineEntry(LIC_LINE_ITEM, itemKey, lines)) == NULL
        || LiC_putTempLineEntry(LIC_LINE_END, end, lines) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempLineEntry");
        listDestroy(lines, freeSectionLine);
        return NULL;
    }
    *itemLine = item;
    return lines;
}

lineEntry *LiC_findFirstSection(listHeader *fileLineList)
{
    if (fileLineList == NULL)
        return NULL;
    for (listEntry *e = fileLineList->forw; e != (listEntry *)fileLineList; e = e->forw)
        if (((lineEntry *)e)->kind == LIC_LINE_SECTION)
            return (lineEntry *)e;
    return NULL;
}

// Counts word tokens, so the blanks between titles do not add columns. Without a title list it
// returns 0 and leaves titleCount as it was; 0 means success and not the count.
int LiC_calcSectionTitleNum(section *sect)
{
    if (sect == NULL)
        return -1;
    if (sect->titleList == NULL)
        return 0;
    int count = 0;
    listHeader *titles = sect->titleList;
    for (itemInfoEntry *t = LIC_LIST_FIRST(titles); t != LIC_LIST_END(titles); t = t->forw)
        if (t->kind == LIC_TOK_WORD)
            count++;
    sect->titleCount = count;
    return 0;
}

// Gives the bare identity without the "@section" part. Hosts are again mapped to the official
// name. buf must hold LIC_NAME_BUF_LEN bytes.
int LiC_getKeyID4Section(const char *name, const char *sectionName, char *buf)
{
    if (name == NULL || sectionName == NULL || buf == NULL)
        return -1;
    char official[LIC_HOST_BUF_LEN];
    const char *id = name;
    if (strcmp(sectionName, "Host") == 0)
        id = officialHostName("LiC_getKeyID4Section", name, official, (int)sizeof(official));
    snprintf(buf, LIC_NAME_BUF_LEN, "%s", id);
    return 0;
}

// A vertical value token takes the member of a parsed value that needs no
// brackets. A name joined to a bracketed part is kept whole; a value of
// blanks only becomes the placeholder "-", so the row keeps its column.
int LiC_takeSingleValue_(itemInfoEntry *tok, listHeader *parsed)
{
    int members = 0;
    for (itemInfoEntry *t = LIC_LIST_FIRST(parsed); t != LIC_LIST_END(parsed); t = t->forw)
        if (LiC_isValidItemInfoEntry(t) == 0)
            members++;
    // With exactly one member its data moves from parsed into tok, so parsed is one token shorter
    // afterwards. The caller still frees the list in every case.
    if (members == 1)
        return LiC_getFirstValidValue(tok, parsed);
    char *text;
    if (members == 0) {
        text = putstr_("-");
    } else {
        // Takes the text between the first and last token, which are the outer brackets of parsed,
        // so a name and its bracketed part become one string.
        itemInfoEntry *open = LIC_LIST_FIRST(parsed), *close = (itemInfoEntry *)parsed->back;
        text = LiC_getStringFromItemInfoEntry(open->forw, close);
        if (text != NULL) {
            char *core = LiC_trim(text);
            memmove(text, core, strlen(core) + 1);
        }
    }
    if (text == NULL)
        return -1;
    // The old text goes only once the new one exists, so a failed allocation leaves the token as
    // it was.
    LiC_releaseTokenText_(tok);
    tok->data = text;
    return 0;
}

// A value token for a vertical row holding the value: its member list when
// it needs brackets, else its one member.
static int fillVerticalValue(itemInfoEntry *tok, section *sect, const char *value)
{
    char *copy = putstr_(value);
    if (copy == NULL)
        return -1;
    // LiC_needBracket answers 0 for yes, hence the comparison.
    bool bracket = LiC_needBracket(copy) == 0;
    listHeader *parsed = LiC_createBracketValue(sect, copy);
    free(copy);
    if (parsed == NULL)
        return -1;
    if (bracket) {
        LiC_releaseTokenText_(tok);
        // The token now owns parsed, which is why this branch does not free it while the
        // single-value branch does.
        tok->data = parsed;
        tok->subList = 1;
        return 0;
    }
    int rc = LiC_takeSingleValue_(tok, parsed);
    LiC_freeItemInfoList_(parsed);
    return rc;
}

// Makes the static helper reachable from other files; addVerticalColumn uses it for the cell of
// the row being edited.
int LiC_fillVerticalValue_(itemInfoEntry *tok, section *sect, const char *value)
{
    return fillVerticalValue(tok, sect, value);
}

// Turns a key list, ended by a row with a NULL key, into the tokens of a new item; rows without a
// value are skipped. For a horizontal section *titleLine stays NULL. For a vertical one it
// receives an allocated title line that the caller frees, and the section's title list is replaced
// to match.
listHeader *LiC_createItemInfoFromKeyList(struct keymap *keyList, section *sect, char **titleLine)
{
    static const char label[] = "LiC_createItemInfoFromKeyList";
    if (keyList == NULL || sect == NULL || titleLine == NULL) {
        zo_syslog(LOG_ERR, "%s: null input", label);
        return NULL;
    }
    *titleLine = NULL;
    listHeader *tokens = listCreate("itemInfoList");
    if (tokens == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "listCreate");
        return NULL;
    }
    if (sect->format == LIC_FMT_HORIZONTAL) {
        for (struct keymap *row = keyList; row->key != NULL; row++) {
            if (row->value == NULL || row->value[0] == '\0')
                continue;
            std::string line = std::string(row->key) + "=" + row->value + "\n";
            // The parser takes a writable char pointer, so it gets its own copy of the line. Key
            // MXJ with value 5 is passed as "MXJ=5" and a line feed, and its tokens are appended
            // to the same list.
            std::string buf = line;
            if (LiC_fillListWithOneItem(&buf[0], tokens, sect, 0, NULL) != 0) {
                zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_fillListWithOneItem");
                LiC_freeItemInfoList_(tokens);
                return NULL;
            }
        }
        return tokens;
    }
    if (sect->format != LIC_FMT_VERTICAL)
        return tokens;
    std::string title;
    for (struct keymap *row = keyList; row->key != NULL; row++) {
        if (row->value == NULL || row->value[0] == '\0')
            continue;
        // Title and value token are added in the same pass, which keeps the columns and cells in
        // the same order. Keys A and B give the title "A", a tab, "B".
        title += title.empty() ? std::string(row->key) : "\t" + std::string(row->key);
        itemInfoEntry *tok = LiC_putTempItemEntry(LIC_TOK_VALUE, NULL, tokens);
        if (tok == NULL || (tok->title = putstr_(row->key)) == NULL
            || fillVerticalValue(tok, sect, row->value) < 0
            || LiC_putTempItemEntry(LIC_TOK_BLANK, "\t", tokens) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempItemEntry");
            LiC_freeItemInfoList_(tokens);
            return NULL;
        }
    }
    // A vertical row needs at least one column, so a list in which no key has a value is an error
    // here, whereas the horizontal branch returns an empty list for it.
    if (title.empty()) {
        zo_syslog(LOG_ERR, "%s: not key info", label);
        LiC_freeItemInfoList_(tokens);
        return NULL;
    }
    title += "\n";
    listHeader *titles = listCreate("titleList");
    char *text = putstr_(title.c_str());
    if (titles == NULL || text == NULL || LiC_putTempItemEntry(LIC_TOK_LF, "\n", tokens) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "listCreate");
        free(text);
        if (titles != NULL)
            LiC_freeItemInfoList_(titles);
        LiC_freeItemInfoList_(tokens);
        return NULL;
    }
    std::string buf = title;
    // The format is switched so that the parser reads the line as titles. It has to be restored
    // before rc is checked, or an error return would leave the section marked as a title.
    sect->format = LIC_FMT_TITLE;
    int rc = LiC_fillListWithOneItem(&buf[0], titles, sect, 0, NULL);
    sect->format = LIC_FMT_VERTICAL;
    if (rc != 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_fillListWithOneItem");
        free(text);
        LiC_freeItemInfoList_(titles);
        LiC_freeItemInfoList_(tokens);
        return NULL;
    }
    if (sect->titleList != NULL)
        LiC_freeItemInfoList_(sect->titleList);
    // The old titles are replaced only after the new ones parsed without error, and the count is
    // then taken from the new list.
    sect->titleList = titles;
    LiC_calcSectionTitleNum(sect);
    *titleLine = text;
    return tokens;
}

// Creates a row with default values in a vertical section and enters it in the item table. The row
// is built completely before the table is touched, so a failure up to that point leaves the table
// unchanged. An item already stored under the key is replaced by the new one.
item *LiC_createEmptyItemInSection(section *sect, const char *itemKey)
{
    static const char label[] = "LiC_CreateEmptyItemInSection";
    hTab *table = LiC_getItemTable();
    if (sect == NULL || itemKey == NULL || sect->format != LIC_FMT_VERTICAL || table == NULL
        || sect->lineList == NULL)
        return NULL;
    listHeader *lines = sect->lineList;
    // Looks for the last item, title or comment line, after which the new line goes; this keeps it
    // ahead of the closing End line. If there is none, at ends up on the list header.
    lineEntry *at = (lineEntry *)lines->back;
    while (at != (lineEntry *)lines && at->kind != LIC_LINE_ITEM && at->kind != LIC_LINE_TITLE
           && at->kind != LIC_LINE_COMMENT)
        at = at->back;

    listHeader *tokens = listCreate("itemInfoList");
    item *it = tokens != NULL ? LiC_createTempItem(sect, NULL, tokens) : NULL;
    if (it == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "listCreate");
        if (tokens != NULL)
            LiC_freeItemInfoList_(tokens);
        return NULL;
    }
    bool firstTitle = true, failed = false;
    if (sect->titleList != NULL) {
        listHeader *titles = sect->titleList;
        for (itemInfoEntry *t = LIC_LIST_FIRST(titles); t != LIC_LIST_END(titles) && !failed;
             t = t->forw) {
            if (t->kind != LIC_TOK_WORD || t->subList)
                continue;
            // The tab goes in front of the second and later cells, so the row has no separator
            // before its first value or after its last.
            if (!firstTitle && LiC_putTempItemEntry(LIC_TOK_BLANK, "\t", tokens) == NULL) {
                failed = true;
                break;
            }
            firstTitle = false;
            itemInfoEntry *v = LiC_putTempItemEntry(LIC_TOK_VALUE, NULL, tokens);
            if (v == NULL || (v->title = putstr_((const char *)t->data)) == NULL
                || LiC_set2DefaultValue(sect, v, (const char *)t->data) < 0)
                failed = true;
        }
    }
    if (failed || LiC_putTempItemEntry(LIC_TOK_LF, "\n", tokens) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_set2DefaultValue");
        LiC_freeItemInTable(it);
        return NULL;
    }

    int isNew = 0;
    hEnt *ent = h_addEnt_(table, itemKey, &isNew);
    if (ent == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "h_addEnt");
        LiC_freeItemInTable(it);
        return NULL;
    }
    item *old = (item *)ent->data;
    // An existing item's line is reused, so the row keeps its place in the section and itemCount
    // does not grow.
    lineEntry *line = old != NULL ? old->line : NULL;
    if (line == NULL) {
        line = (lineEntry *)calloc(1, sizeof(*line));
        char *key = putstr_(itemKey);
        if (line == NULL || key == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "calloc");
            free(line);
            free(key);
            if (old == NULL)
                h_rmEnt_(table, ent);
            LiC_freeItemInTable(it);
            return NULL;
        }
        line->kind = LIC_LINE_ITEM;
        line->data = key;
        listInsertEntryAfter(lines, (listEntry *)at, (listEntry *)line);
        sect->itemCount++;
    }
    // The old item's line was read above, before the item is freed here, and passes on to the new
    // item.
    if (old != NULL)
        LiC_freeItemInTable(old);
    it->line = line;
    ent->data = it;
    return it;
}
