// Read-only views of the line model: where a user or host group is named
// (so that it is not deleted or renamed while referred to), and the ids of
// every object of one type in file order, section by section.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "lib.table.h"

namespace {

// Two absent texts count as equal and an absent one never equals a present one, so references
// without a value can still be recognised as duplicates.
bool sameText(const char *a, const char *b)
{
    if (a == NULL || b == NULL)
        return a == b;
    return strcmp(a, b) == 0;
}

// The id of an item key: the key up to its last '@'.
char *idOfItemKey(const char *key)
{
    // The last '@' is the separator because an id may itself contain one: "web@lab@x" gives
    // "web@lab". A key without '@' is taken whole. The caller frees the copy, which is NULL when
    // memory runs out.
    const char *at = strrchr(key, '@');
    size_t len = at != NULL ? (size_t)(at - key) : strlen(key);
    return strndup(key, len);
}

// The comparison ignores case because the template still carries the key as the file spells it;
// upper case is applied only when an entry is created.
bool isShareKey(const char *key)
{
    return key != NULL && (strcasecmp(key, "FAIRSHARE") == 0 || strcasecmp(key, "USER_SHARES") == 0);
}

// Adapter for listDestroy. The cast relies on refInfoEntry starting with the same forw and back
// links as a listEntry.
void destroyRefEntry(listEntry *e)
{
    LiC_freeRefInfoEntry((refInfoEntry *)e);
}

// Scans one value token as a range of its own.
int scanToken(listHeader *refList, itemInfoEntry *tok, const refInfoEntry *tmpl, char **forms)
{
    // The range is half-open, from tok up to but excluding its successor. For a share key the
    // recorded member is therefore built from this one value, or from its sublist, and not from
    // the rest of the row.
    return LiC_reGetRefInfo(refList, tok, tok->forw, tmpl, forms, LIC_GROUP_NAME_FORMS);
}

// References in one item; -1 on a fault that ends the scan. The keys that
// name the object itself are passed over: a group's own row is no
// reference to it.
int scanItem(listHeader *refList, const char *itemKey, item *it, char **forms)
{
    static const char fn[] = "LiC_getReferenceInfo";
    refInfoEntry tmpl = {};
    // One template serves the whole item: type and identity stay fixed while key and value change
    // with each attribute. Entries copy the strings, so the template can be reused and released
    // freely.
    tmpl.objectType = LiC_getObjectType(it->sect->name);
    tmpl.identity = idOfItemKey(itemKey);
    if (tmpl.identity == NULL) {
        liveAllocFailed_(fn, "calloc");
        return -1;
    }
    int rc = 0;
    listHeader *toks = it->itemInfoList;
    // In a horizontal section the tokens of an item run as a key followed by its values, so the
    // current key has to be remembered from token to token. In a vertical one each value token
    // carries its key as its title.
    if (it->sect->format == LIC_FMT_HORIZONTAL) {
        char *key = NULL;
        for (itemInfoEntry *t = LIC_LIST_FIRST(toks); rc == 0 && t != LIC_LIST_END(toks); t = t->forw) {
            if (t->kind == LIC_TOK_KEY && !t->subList) {
                // A new key token ends the previous attribute. Its key and value are released
                // here, and those of the last attribute after the loop. tmpl.key only borrows the
                // local copy and must not be freed separately.
                free(key);
                free(tmpl.value);
                key = strdup((const char *)t->data);
                // The whole attribute value is looked up once per key and shared by every
                // reference found under it. A NULL result is not a failure, as the entry's value
                // may be absent.
                tmpl.value = key != NULL ? LiC_queryItemAttrValue(tmpl.objectType, tmpl.identity, key) : NULL;
                tmpl.key = key;
                if (key == NULL) {
                    liveAllocFailed_(fn, "calloc");
                    rc = -1;
                }
            } else if (key != NULL && !LiC_isNameKey(key) && LiC_isValidItemInfoEntry(t) == 0) {
                rc = scanToken(refList, t, &tmpl, forms);
            }
        }
        free(key);
    } else if (it->sect->format == LIC_FMT_VERTICAL) {
        for (itemInfoEntry *t = LIC_LIST_FIRST(toks); rc == 0 && t != LIC_LIST_END(toks); t = t->forw) {
            if (LiC_isValidItemInfoEntry(t) != 0 || t->title == NULL || LiC_isNameKey(t->title))
                continue;
            // The key is borrowed from the token here, so only the value is released on each
            // round. Setting it to NULL afterwards keeps the final free from releasing it twice.
            tmpl.key = t->title;
            tmpl.value = LiC_queryItemAttrValue(tmpl.objectType, tmpl.identity, t->title);
            rc = scanToken(refList, t, &tmpl, forms);
            free(tmpl.value);
            tmpl.value = NULL;
        }
    } else {
        // A section of neither format ends the scan with an error, which makes LiC_getRefInfo drop
        // the whole result.
        zo_syslog(LOG_ERR, "%s: section type<%c> is wrong", fn, it->sect->format);
        rc = -1;
    }
    free(tmpl.value);
    free(tmpl.identity);
    return rc;
}

} // namespace

// ---- Entries -------------------------------------------------------------------------

refInfoEntry *LiC_createTempRefInfoEntry(int objectType, const char *identity, const char *key,
                                         const char *member, const char *value)
{
    // Zeroed memory lets a partly filled entry go through LiC_freeRefInfoEntry when one of the
    // copies below fails.
    refInfoEntry *e = (refInfoEntry *)calloc(1, sizeof(*e));
    if (e == NULL) {
        liveAllocFailed_("LiC_createTempRefInfoEntry", "calloc");
        return NULL;
    }
    e->objectType = objectType;
    bool ok = true;
    const char *src[] = {identity, key, member, value};
    char **dst[] = {&e->identity, &e->key, &e->member, &e->value};
    for (int i = 0; i < 4; i++) {
        // An absent source string leaves its field NULL and is no error; only a failed copy is.
        if (src[i] != NULL && (*dst[i] = strdup(src[i])) == NULL)
            ok = false;
    }
    if (!ok) {
        LiC_freeRefInfoEntry(e);
        liveAllocFailed_("LiC_createTempRefInfoEntry", "calloc");
        return NULL;
    }
    // A single case lets LiC_refInfoCmp treat "user_shares" and "USER_SHARES" as the same key.
    if (e->key != NULL)
        LiC_toUpperString(e->key);
    return e;
}

// Releases the strings and the record but does not unlink it, so an entry still on a list must be
// taken off first.
void LiC_freeRefInfoEntry(refInfoEntry *entry)
{
    if (entry == NULL)
        return;
    free(entry->identity);
    free(entry->key);
    free(entry->member);
    free(entry->value);
    free(entry);
}

void LiC_freeRefInfoList_(listHeader *refList)
{
    if (refList != NULL)
        listDestroy(refList, destroyRefEntry);
}

// Follows the listSearchEntry convention of nonzero for a match, the reverse of strcmp. The links
// are ignored and all five data fields must agree.
int LiC_refInfoCmp(listEntry *entry, void *subject, int)
{
    const refInfoEntry *a = (const refInfoEntry *)entry;
    const refInfoEntry *b = (const refInfoEntry *)subject;
    if (a == b)
        return 1;
    if (a == NULL || b == NULL)
        return 0;
    return a->objectType == b->objectType && sameText(a->identity, b->identity) && sameText(a->key, b->key) &&
           sameText(a->member, b->member) && sameText(a->value, b->value);
}

int LiC_toUpperString(char *text)
{
    // Works in place and accepts NULL. The cast matters because toupper is undefined for negative
    // char values other than EOF.
    for (char *p = text; p != NULL && *p != '\0'; p++)
        *p = (char)toupper((unsigned char)*p);
    return 0;
}

// ---- Group name forms ------------------------------------------------------------------

int LiC_initGroupNameArray(const char *groupName, char ***forms, int *count)
{
    static const char fn[] = "LiC_initGroupNameArray";
    if (groupName == NULL || forms == NULL || count == NULL)
        return -1;
    // Reduces the name to its bare form before building the variants: blanks and backslashes go
    // from both ends, then one leading '~' and one trailing '@'. " ~ops@" becomes "ops", which
    // yields "ops", "ops@", "ops!" and "~ops".
    static const char trimSet[] = " \t\b\f\\\n";
    const char *b = groupName;
    const char *e = groupName + strlen(groupName);
    while (b < e && strchr(trimSet, *b) != NULL)
        b++;
    while (e > b && strchr(trimSet, e[-1]) != NULL)
        e--;
    if (b < e && *b == '~')
        b++;
    if (e > b && e[-1] == '@')
        e--;
    // Nothing is left of names such as "", "~" or "~@". They are refused, since an empty form
    // would match empty values.
    if (b == e)
        return -1;
    int len = (int)(e - b);
    char **arr = (char **)calloc(LIC_GROUP_NAME_FORMS, sizeof(char *));
    if (arr == NULL) {
        liveAllocFailed_(fn, "calloc");
        return -1;
    }
    static const char *const formats[LIC_GROUP_NAME_FORMS] = {"%.*s", "%.*s@", "%.*s!", "~%.*s"};
    for (int i = 0; i < LIC_GROUP_NAME_FORMS; i++) {
        if (asprintf(&arr[i], formats[i], len, b) < 0) {
            // asprintf leaves the pointer undefined on failure, so it is cleared before the array
            // is released. The outputs are set only on success.
            arr[i] = NULL;
            LiC_freeGroupNameArray(arr, LIC_GROUP_NAME_FORMS);
            liveAllocFailed_(fn, "calloc");
            return -1;
        }
    }
    *forms = arr;
    *count = LIC_GROUP_NAME_FORMS;
    return 0;
}

void LiC_freeGroupNameArray(char **forms, int count)
{
    for (int i = 0; forms != NULL && i < count; i++)
        free(forms[i]);
    free(forms);
}

// ---- References -------------------------------------------------------------------------

int LiC_reGetRefInfo(listHeader *refList, itemInfoEntry *first, itemInfoEntry *end,
                     const refInfoEntry *tmpl, char **forms, int numForms)
{
    static const char fn[] = "LiC_getReferenceInfo";
    // Missing input counts as nothing found, not as a failure.
    if (refList == NULL || first == NULL || tmpl == NULL || forms == NULL)
        return 0;
    for (itemInfoEntry *t = first; t != end; t = t->forw) {
        if (LiC_isValidItemInfoEntry(t) != 0)
            continue;
        // A sublist is scanned as a range of its own, so a share entry found inside it takes its
        // member text from that sublist alone.
        if (t->subList) {
            listHeader *sub = (listHeader *)t->data;
            if (sub != NULL && LiC_reGetRefInfo(refList, LIC_LIST_FIRST(sub), LIC_LIST_END(sub), tmpl, forms,
                                                numForms) != 0)
                return -1;
            continue;
        }
        const char *text = (const char *)t->data;
        if (text == NULL)
            continue;
        // Two lengths are needed because a member may carry a suffix. In "ops@+3,10" the name
        // compared is "ops@" (up to '+'), while the member recorded is "ops@+3" (up to the comma).
        // Comparing lengths first keeps "ops" from matching "opsteam".
        size_t memberLen = strcspn(text, ",");
        size_t cmpLen = strcspn(text, ",+");
        int match = -1;
        for (int i = 0; i < numForms && match < 0; i++) {
            if (forms[i] != NULL && strlen(forms[i]) == cmpLen && strncmp(forms[i], text, cmpLen) == 0)
                match = i;
        }
        if (match < 0)
            continue;
        char *member = NULL;
        // For share keys the single name says too little, so the text of the whole range is
        // recorded as the member.
        if (isShareKey(tmpl->key))
            member = LiC_getStringFromItemInfoEntry(first, end);
        else
            member = strndup(text, memberLen);
        refInfoEntry *e = member != NULL ? LiC_createTempRefInfoEntry(tmpl->objectType, tmpl->identity, tmpl->key,
                                                                      member, tmpl->value)
                                         : NULL;
        free(member);
        if (e == NULL) {
            liveAllocFailed_(fn, "LiC_createTempRefInfoEntry");
            return -1;
        }
        // An equal reference is listed once, in the place where it was first met. The list owns
        // the entry after insertion; a duplicate is freed here.
        if (listSearchEntry(refList, e, LiC_refInfoCmp, 0) != NULL)
            LiC_freeRefInfoEntry(e);
        else
            listInsertEntryAtBack(refList, (listEntry *)e);
    }
    return 0;
}

// The caller owns the result and releases it with LiC_freeRefInfoList_. An empty list means no
// reference was found, while NULL means an unusable name or a failed scan, so the two must not be
// treated alike.
listHeader *LiC_getRefInfo(const char *groupName)
{
    static const char fn[] = "LiC_getReferenceInfo";
    if (groupName == NULL) {
        zo_syslog(LOG_ERR, "%s: null groupName", fn);
        return NULL;
    }
    char **forms = NULL;
    int numForms = 0;
    if (LiC_initGroupNameArray(groupName, &forms, &numForms) != 0)
        return NULL;
    listHeader *refList = listCreate("refList");
    if (refList == NULL) {
        liveAllocFailed_(fn, "listCreate");
        LiC_freeGroupNameArray(forms, numForms);
        return NULL;
    }
    hTab *table = LiC_getItemTable();
    if (table != NULL) {
        hTabIter iter;
        for (hEnt *ent = h_firstEnt_(table, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
            item *it = (item *)ent->data;
            if (it == NULL || it->sect == NULL || it->itemInfoList == NULL)
                continue;
            if (scanItem(refList, ent->key, it, forms) != 0) {
                // A partial list is discarded, because it would make the group look less referred
                // to than it is.
                LiC_freeRefInfoList_(refList);
                refList = NULL;
                break;
            }
        }
    }
    LiC_freeGroupNameArray(forms, numForms);
    return refList;
}

// ---- Section key lists ------------------------------------------------------------------

namespace {

// Room of a key array holding count strings: 32 at first, then doubled, so
// a list of ten thousand ids is collected in linear time.
int keyListRoom(int count)
{
    int room = LIC_KEYLIST_FIRST_ROOM;
    while (room < count)
        room *= 2;
    return room;
}

// Takes ownership of key, even on failure. A NULL key reports the caller's failed allocation.
int appendKey(char ***keys, int *count, char *key)
{
    if (key == NULL)
        return -1;
    // Capacity is not stored but derived from the count, so the array must have been grown here
    // alone. At 32 strings the room is exactly full and becomes 64; at 33 the derived room is
    // already 64 and nothing is reallocated.
    if (*keys == NULL || *count == keyListRoom(*count)) {
        int room = *keys == NULL ? keyListRoom(*count) : keyListRoom(*count) * 2;
        char **grown = (char **)realloc(*keys, (size_t)room * sizeof(char *));
        if (grown == NULL) {
            free(key);
            return -1;
        }
        *keys = grown;
    }
    (*keys)[(*count)++] = key;
    return 0;
}

void freeKeys(char **keys, int count)
{
    for (int i = 0; keys != NULL && i < count; i++)
        free(keys[i]);
    free(keys);
}

} // namespace

int LiC_getKeys4LineOfSection(section *sect, char ***keys, int *count, int endMarker)
{
    static const char fn[] = "LiC_getKeys4LineOfSection";
    if (sect == NULL || keys == NULL || count == NULL || sect->lineList == NULL)
        return -1;
    // Keys are appended to what earlier calls collected; start with a NULL array and a count of 0.
    // On failure the strings gathered so far stay with the caller to free.
    int before = *count;
    listHeader *lines = sect->lineList;
    for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw) {
        lineEntry *line = (lineEntry *)e;
        if (line->kind != LIC_LINE_ITEM || line->data == NULL)
            continue;
        if (appendKey(keys, count, idOfItemKey((const char *)line->data)) != 0) {
            liveAllocFailed_(fn, "calloc");
            return -1;
        }
    }
    // The marker follows only a section that contributed ids in this call, so an empty section
    // leaves no trace.
    if (endMarker && *count > before) {
        char *marker = NULL;
        if (asprintf(&marker, "End %.*s", LIC_END_MARKER_SECTION_LEN, sect->name != NULL ? sect->name : "") < 0)
            marker = NULL;
        if (appendKey(keys, count, marker) != 0) {
            liveAllocFailed_(fn, "calloc");
            return -1;
        }
    }
    return 0;
}

// The array has no terminating NULL; only *count bounds it, and it is left untouched when NULL is
// returned. The caller frees each string and the array.
char **LiC_getKeyList4LinesOfObjectSection(int objectType, int *count, int endMarker)
{
    static const char fn[] = "LiC_getKeyList4LinesOfObjectSection";
    if (count == NULL)
        return NULL;
    const char *sectionName = LiC_getObjectTypeString(objectType);
    if (sectionName == NULL)
        return NULL;
    operationEntry *op = LiC_getObjectConf(objectType);
    if (op == NULL) {
        liveAllocFailed_(fn, "LiC_getObjectConf");
        LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
        return NULL;
    }
    listHeader *fileLines = LiC_getFileLineList(op->fileId);
    if (fileLines == NULL)
        return NULL;
    char **keys = NULL;
    int n = 0;
    for (listEntry *e = fileLines->forw; e != (listEntry *)fileLines; e = e->forw) {
        lineEntry *line = (lineEntry *)e;
        if (line->kind != LIC_LINE_SECTION || line->data == NULL)
            continue;
        section *sect = (section *)line->data;
        // A file may hold several sections of this name; their ids are joined in file order.
        if (sect->name == NULL || strcmp(sect->name, sectionName) != 0)
            continue;
        if (LiC_getKeys4LineOfSection(sect, &keys, &n, endMarker) != 0) {
            liveAllocFailed_(fn, "LiC_getKeys4LineOfSection");
            freeKeys(keys, n);
            return NULL;
        }
    }
    // An object type without ids still gets a non-NULL array with a count of 0, which sets it
    // apart from a failure.
    if (keys == NULL && (keys = (char **)calloc(1, sizeof(char *))) == NULL) {
        liveAllocFailed_(fn, "calloc");
        return NULL;
    }
    *count = n;
    return keys;
}
