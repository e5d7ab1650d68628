// Live reconfiguration engine: editing one key of one object in place. In a
// horizontal section a key is a KEY=value line of the object; in a vertical
// one a column of the table. Only the edited key's tokens change, and a
// re-flowed value keeps its members per line and its indentation.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.liveedit.h"
#include "lib.misc.h"
#include "lib.table.h"

// Default cell values by column name, compared without regard to case. "()" stands for an empty
// bracket list and is built as tokens, the other values are stored as plain text. Columns not
// listed get "-" from LiC_set2DefaultValue.
static const struct {
    const char *key;
    const char *value;
} COLUMN_DEFAULTS[] = {
    {"MXJ", "()"}, {"model", "!"}, {"type", "!"}, {"server", "1"}, {"r1m", "()"},
    {"mem", "()"}, {"swp", "()"}, {"RESOURCES", "()"}, {"nd", "()"}, {"REXPRI", "()"},
    {"CHKPNT", "()"}, {"DISPATCH_WINDOW", "()"}, {"EXIT_RATE", "()"}, {"JL/U", "()"},
    {"MIG", "()"}, {"io", "()"}, {"it", "()"}, {"ls", "()"}, {"pg", "()"}, {"r15s", "()"},
    {"r15m", "()"}, {"tmp", "()"}, {"ut", "()"}, {"USER_SHARES", "()"}, {"GROUP_ADMIN", "()"},
};

static bool isFairshare(const char *key)
{
    return strcasecmp(key, "FAIRSHARE") == 0;
}

// NULL for a token with a nested list, whose data is not a string.
static const char *textOf(const itemInfoEntry *t)
{
    return t->subList ? NULL : (const char *)t->data;
}


// Hands the text or nested list of from over to to, whose own must be
// released already; false when a text could not be copied (both unchanged).
static bool moveTokenData_(itemInfoEntry *to, itemInfoEntry *from)
{
    if (from->subList) {
        to->data = from->data;
        to->subList = 1;
        from->data = NULL;
        from->subList = 0;
        return true;
    }
    char *text = from->data != NULL ? LiC_takeTokenText_(from) : NULL;
    // A successful take leaves from->data empty, so data still present here means that the copy
    // failed.
    if (from->data != NULL)
        return false;
    to->data = text;
    to->subList = 0;
    return true;
}

// Removes first up to but not including end. If end is NULL or does not come after first, the
// removal runs to the tail of the list, so callers must be sure of the order. Without a release
// function the tokens are unlinked but not freed.
void LiC_delEntry(listHeader *list, itemInfoEntry *first, itemInfoEntry *end,
                  void (*release)(itemInfoEntry *))
{
    if (list == NULL || first == NULL)
        return;
    itemInfoEntry *stop = LIC_LIST_END(list);
    for (itemInfoEntry *t = first; t != end && t != stop;) {
        itemInfoEntry *next = t->forw;
        listRemoveEntry(list, (listEntry *)t);
        if (release != NULL)
            release(t);
        t = next;
    }
}

// Counts value tokens from begin up to but not including end; a nested list counts as one.
// LiC_rmOneKeyMemberInItem uses it to notice that the last member is about to go.
int LiC_calcValidEntryNum(itemInfoEntry *begin, itemInfoEntry *end)
{
    int count = 0;
    for (itemInfoEntry *t = begin; t != NULL && t != end; t = t->forw)
        if (isValueToken_(t))
            count++;
    return count;
}

// Gives a cell the default for its column. In a Host section every column but model, type and
// server is "()"; those three fall through to the table and get "!", "!" and "1". In both branches
// the new data is built before the old is released, so the token keeps its value on failure.
int LiC_set2DefaultValue(section *sect, itemInfoEntry *tok, const char *key)
{
    static const char label[] = "LiC_set2DefaultValue";
    if (tok == NULL || key == NULL)
        return -1;
    const char *value = NULL;
    bool hostSection = sect != NULL && sect->name != NULL && strcasecmp(sect->name, "Host") == 0;
    if (hostSection && strcasecmp(key, "model") != 0 && strcasecmp(key, "type") != 0
        && strcasecmp(key, "server") != 0)
        value = "()";
    for (size_t i = 0; value == NULL && i < sizeof(COLUMN_DEFAULTS) / sizeof(COLUMN_DEFAULTS[0]); i++)
        if (strcasecmp(COLUMN_DEFAULTS[i].key, key) == 0)
            value = COLUMN_DEFAULTS[i].value;
    if (value == NULL)
        value = "-";
    if (strcmp(value, "()") == 0) {
        listHeader *brackets = listCreate("multiValueList");
        if (brackets == NULL || LiC_putTempItemEntry(LIC_TOK_BRACKET, "(", brackets) == NULL
            || LiC_putTempItemEntry(LIC_TOK_BRACKET, ")", brackets) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "listCreate");
            if (brackets != NULL)
                LiC_freeItemInfoList_(brackets);
            return -1;
        }
        LiC_releaseTokenText_(tok);
        tok->data = brackets;
        tok->subList = 1;
        return 0;
    }
    char *copy = putstr_(value);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "putstr_");
        return -1;
    }
    LiC_releaseTokenText_(tok);
    tok->data = copy;
    return 0;
}

// Returns 0 for a default value and -1 otherwise or on failure. Parentheses and blanks are trimmed
// first, so "()", "-", "(-)" and "!" all count as default.
int LiC_isDefaultValue(itemInfoEntry *tok)
{
    if (tok == NULL)
        return -1;
    char *text = LiC_getStringFromItemInfoEntry(tok, tok->forw);
    if (text == NULL)
        return -1;
    int len = 0;
    char *core = LiC_trimBracket(text, &len);
    bool dflt = len == 0 || (len == 1 && (core[0] == '-' || core[0] == '!'));
    free(text);
    return dflt ? 0 : -1;
}

// Looks for the key inside comment tokens by a case-sensitive substring test. The leading blanks,
// backslashes and line feeds are skipped, and a comment that then starts with "#" does not count.
// Here 1 means found.
int LiC_hasOutOfTimeKey(listHeader *tokens, const char *key)
{
    if (tokens == NULL || key == NULL || key[0] == '\0')
        return 0;
    for (itemInfoEntry *t = LIC_LIST_FIRST(tokens); t != LIC_LIST_END(tokens); t = t->forw) {
        const char *text = textOf(t);
        if (t->kind != LIC_TOK_COMMENT || text == NULL || strstr(text, key) == NULL)
            continue;
        text += strspn(text, " \t\b\f\\\n");
        if (*text != '#')
            return 1;
    }
    return 0;
}

// Tells whether members can go inside the token as it stands, with 0 for yes. It needs a nested
// list that holds a further list or an opening "(", or "[" for FAIRSHARE. Plain text gives -1, and
// a vertical cell must then be wrapped first.
int LiC_canEntryBeInserted(const char *key, itemInfoEntry *first)
{
    if (first == NULL || !first->subList || first->data == NULL)
        return -1;
    bool fairshare = key != NULL && isFairshare(key);
    listHeader *sub = (listHeader *)first->data;
    for (itemInfoEntry *t = LIC_LIST_FIRST(sub); t != LIC_LIST_END(sub); t = t->forw) {
        if (t->subList)
            return 0;
        const char *text = textOf(t);
        if (t->kind == LIC_TOK_BRACKET && text != NULL
            && (strcmp(text, "(") == 0 || (fairshare && strcmp(text, "[") == 0)))
            return 0;
    }
    return -1;
}

// Moves the tokens first..last into a new "(...)" token that takes their place. They are not
// copied, so pointers to them stay good but now lead into the nested list. A NULL last means just
// first.
itemInfoEntry *LiC_constructMultiValueEntry(listHeader *list, itemInfoEntry *first,
                                            itemInfoEntry *last)
{
    static const char label[] = "LiC_createMuliValueList";
    if (list == NULL || first == NULL)
        return NULL;
    if (last == NULL)
        last = first;
    listHeader *sub = listCreate("multiValue");
    itemInfoEntry *wrap = sub != NULL ? LiC_putTempItemEntry(LIC_TOK_VALUE, NULL, NULL) : NULL;
    if (wrap == NULL || LiC_putTempItemEntry(LIC_TOK_BRACKET, "(", sub) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempItemEntry");
        if (sub != NULL)
            LiC_freeItemInfoList_(sub);
        LiC_freeItemInfoEntry(wrap);
        return NULL;
    }
    wrap->data = sub;
    wrap->subList = 1;
    // The wrapper goes in before the tokens are taken out, while first still marks the position in
    // the list.
    listInsertEntryBefore(list, (listEntry *)first, (listEntry *)wrap);
    itemInfoEntry *end = LIC_LIST_END(list);
    for (itemInfoEntry *t = first; t != end;) {
        itemInfoEntry *next = t->forw;
        bool lastOne = t == last;
        listRemoveEntry(list, (listEntry *)t);
        listInsertEntryAtBack(sub, (listEntry *)t);
        if (t->kind == LIC_TOK_VALUE) {
            // The column title moves up to the wrapper, so a lookup by title finds the cell as a
            // whole. The member turns into a plain word, a kind that still counts as a value.
            char *title = LiC_takeTokenTitle_(t);
            LiC_releaseTokenTitle_(wrap);
            wrap->title = title;
            t->kind = LIC_TOK_WORD;
        }
        if (lastOne)
            break;
        t = next;
    }
    if (LiC_putTempItemEntry(LIC_TOK_BRACKET, ")", sub) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempItemEntry");
        return NULL;
    }
    return wrap;
}

// Wraps a plain cell and then drops the placeholder members. A cell "-" thus becomes "()", and
// adding u1 gives "(u1)" without the dash beside it.
itemInfoEntry *LiC_wrapVerticalValue_(listHeader *list, itemInfoEntry *first, itemInfoEntry *last)
{
    itemInfoEntry *holder = LiC_constructMultiValueEntry(list, first, last);
    if (holder == NULL)
        return NULL;
    listHeader *sub = (listHeader *)holder->data;
    for (itemInfoEntry *t = LIC_LIST_FIRST(sub); t != LIC_LIST_END(sub);) {
        itemInfoEntry *next = t->forw;
        if (isValueToken_(t) && LiC_isDefaultValue(t) == 0) {
            listRemoveEntry(sub, (listEntry *)t);
            LiC_freeItemInfoEntry(t);
        }
        t = next;
    }
    return holder;
}

// Works out where the members of a value live, so that callers can edit plain and bracketed values
// alike. For a bracketed one the range runs from the opening to the closing token of the nested
// list. For a plain horizontal value it runs from the token before the first member to the one
// after the last, and holder stays NULL.
int LiC_memberRange_(const char *label, const char *key, item *it, itemInfoEntry *first,
                     itemInfoEntry *last, bool wholeNewList, memberRange *r)
{
    r->list = it->itemInfoList;
    r->holder = NULL;
    if (LiC_canEntryBeInserted(key, first) == 0) {
        r->holder = first;
    } else if (it->sect->format != LIC_FMT_HORIZONTAL) {
        // This changes the item: a plain vertical cell is bracketed at once, and first then sits
        // inside the new holder.
        r->holder = LiC_wrapVerticalValue_(it->itemInfoList, first, last);
        if (r->holder == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_contructMultiValueEntry");
            return -1;
        }
    }
    if (r->holder == NULL) {
        r->begin = first->back;
        r->end = last->forw;
        return 0;
    }
    r->list = (listHeader *)r->holder->data;
    r->begin = LIC_LIST_FIRST(r->list);
    // With wholeNewList a freshly wrapped list is taken up to its list header, so the closing
    // bracket is part of the range; otherwise end is that bracket.
    r->end = wholeNewList && r->holder != first ? LIC_LIST_END(r->list)
                                                : (itemInfoEntry *)r->list->back;
    return 0;
}

itemInfoEntry *LiC_itemInfoEntryExist(const char *keyWord, itemInfoEntry *begin,
                                      itemInfoEntry *end, itemInfoEntry *member)
{
    return LiC_itemInfoEntryExistIn_(keyWord, NULL, begin, end, member);
}

// Compares member with the value tokens from begin up to but not including end, through
// LiC_itemInfoEntryCmp with the key word and the list. The token returned still belongs to its
// list. NULL covers bad input, a member that is no value and no match.
itemInfoEntry *LiC_itemInfoEntryExistIn_(const char *keyWord, listHeader *list,
                                         itemInfoEntry *begin, itemInfoEntry *end,
                                         itemInfoEntry *member)
{
    static const char label[] = "LiC_itemInfoListExist";
    if (begin == NULL || end == NULL || member == NULL) {
        zo_syslog(LOG_ERR, "%s: null begin, end or existItemInfoEntry", label);
        return NULL;
    }
    if (isValueToken_(member)) {
        for (itemInfoEntry *t = begin; t != end; t = t->forw)
            if (isValueToken_(t) && LiC_itemInfoEntryCmp(keyWord, t, member, list) == 0)
                return t;
    }
    if (LiC_debugOn_())
        zo_syslog(LOG_DEBUG, "%s: item not found", label);
    return NULL;
}

// Moves the data of the first value token in list into tok and removes that token, so the list is
// shorter afterwards. Returns -1 if there is no value.
int LiC_getFirstValidValue(itemInfoEntry *tok, listHeader *list)
{
    if (tok == NULL || list == NULL)
        return -1;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw) {
        if (!isValueToken_(t))
            continue;
        listRemoveEntry(list, (listEntry *)t);
        // The data is parked in a local token first, so tok does not lose its old value when this
        // first move fails.
        itemInfoEntry held = {};
        bool moved = moveTokenData_(&held, t);
        if (moved) {
            LiC_releaseTokenText_(tok);
            moveTokenData_(tok, &held);
        }
        LiC_freeItemInfoEntry(t);
        return moved ? 0 : -1;
    }
    return -1;
}

// The token before which a line's last non-blank token stands; the list
// head when the walk reaches it.
static itemInfoEntry *lastSolidBefore(listHeader *list, itemInfoEntry *t)
{
    itemInfoEntry *p = t->back;
    while (p != LIC_LIST_END(list) && (p->kind == LIC_TOK_BLANK || p->kind == LIC_TOK_TAB))
        p = p->back;
    return p;
}

// True when the line feed ends only a physical line: the last token before it, leaving out blanks
// and tabs, is a continuation. The logical line then goes on below.
static bool continuedAt(listHeader *list, itemInfoEntry *lf)
{
    itemInfoEntry *p = lastSolidBefore(list, lf);
    return p != LIC_LIST_END(list) && p->kind == LIC_TOK_CONT;
}

// The removal never takes keep (the end of the range the caller still
// walks), which a line feed ending a continued line could otherwise be.
static void cleanEmptyLine(listHeader *list, itemInfoEntry *before, itemInfoEntry *begin,
                           itemInfoEntry *keep)
{
    if (list == NULL || before == NULL)
        return;
    itemInfoEntry *head = LIC_LIST_END(list);
    itemInfoEntry *start = NULL;
    bool afterOpener = false;
    // Walks back from the gap to the start of its line. A value on the way means that the line is
    // still in use, and nothing is removed. The other stops are the list header, begin, a line
    // feed, an equal sign or a bracket.
    for (itemInfoEntry *t = before;; t = t->back) {
        if (t == head) {
            start = t->forw;
            afterOpener = true;
            break;
        }
        if (isValueToken_(t))
            return;
        if (t == begin) {
            start = t->forw;
            afterOpener = t->kind == LIC_TOK_EQUAL || t->kind == LIC_TOK_BRACKET;
            break;
        }
        if (t->kind == LIC_TOK_LF) {
            start = continuedAt(list, t) ? t->forw : t;
            break;
        }
        if (t->kind == LIC_TOK_EQUAL || t->kind == LIC_TOK_BRACKET) {
            start = t->forw;
            afterOpener = true;
            break;
        }
    }
    itemInfoEntry *stop = NULL;
    bool continued = false;
    // Walks forward to the end of the line, again giving up at a value. A continued line loses its
    // line feed too; for one that is not continued, the line feed stays to end whatever comes
    // before.
    for (itemInfoEntry *u = before->forw;; u = u->forw) {
        if (u == head || u->kind == LIC_TOK_BRACKET) {
            stop = u;
            break;
        }
        if (isValueToken_(u))
            return;
        if (u->kind == LIC_TOK_CONT)
            continued = true;
        if (u->kind == LIC_TOK_LF) {
            if (continuedAt(list, u) && u != keep) {
                stop = u->forw;
                continued = true;
            } else {
                stop = u;
            }
            break;
        }
    }
    // If the emptied line follows the opening token directly, the next value is pulled up behind
    // that token, unless a bracket, a key or the list end comes first.
    if (afterOpener) {
        itemInfoEntry *v = stop;
        while (v != head && !isValueToken_(v) && v->kind != LIC_TOK_BRACKET && v->kind != LIC_TOK_KEY)
            v = v->forw;
        if (v != head && isValueToken_(v))
            stop = v;
    }
    // When the emptied line was the last one, the continuation before it would point at nothing,
    // so it goes as well. Removing y from "A=x \", line feed, "y", line feed deletes the
    // backslash, the first line feed and the blanks after it, and leaves "A=x" with its own line
    // feed.
    if (!continued) {
        itemInfoEntry *w = start->back;
        while (w != head && w->kind != LIC_TOK_CONT && w->kind != LIC_TOK_EQUAL
               && w->kind != LIC_TOK_BRACKET)
            w = w->back;
        if (w != head && w->kind == LIC_TOK_CONT)
            start = w;
    }
    // The removal must run forwards within the list to its stop.
    for (itemInfoEntry *t = start; t != stop; t = t->forw)
        if (t == head)
            return;
    LiC_delEntry(list, start, stop, LiC_freeItemInfoEntry);
}

// For callers with no range end to protect: the line feed of an emptied continued line may be
// removed as well.
void LiC_cleanEmptyLine(listHeader *list, itemInfoEntry *before, itemInfoEntry *begin)
{
    cleanEmptyLine(list, before, begin, NULL);
}

// Deletes the lines of a key from a horizontal item, for repeated occurrences too and without
// regard to case. Continued lines go as one.
void LiC_delKeyInHSection(listHeader *tokens, const char *key)
{
    if (tokens == NULL || key == NULL)
        return;
    itemInfoEntry *head = LIC_LIST_END(tokens);
    itemInfoEntry *prevEnd = NULL;       // the line feed ending the previous line
    bool lineContinued = false;
    itemInfoEntry *t = LIC_LIST_FIRST(tokens);
    while (t != head) {
        if (t->kind == LIC_TOK_KEY && !t->subList && strcasecmp(textOf(t), key) == 0) {
            // The key's logical line ends at the first line feed not
            // preceded on its line by a continuation.
            itemInfoEntry *lineEnd = t->forw;
            bool cont = false;
            for (; lineEnd != head; lineEnd = lineEnd->forw) {
                if (lineEnd->kind == LIC_TOK_CONT)
                    cont = true;
                else if (lineEnd->kind == LIC_TOK_LF) {
                    if (!cont)
                        break;
                    cont = false;
                }
            }
            itemInfoEntry *from, *to;
            // No line ends before the first one, so here everything from the start of the list
            // goes, including the key's own line feed.
            if (prevEnd == NULL) {
                from = LIC_LIST_FIRST(tokens);
                to = lineEnd != head ? lineEnd->forw : head;
            } else {
                // Removes the previous line feed and keeps the key's own, which then ends the
                // previous line. From "A=1", "B=2", "C=3", deleting B takes the line feed after 1
                // together with "B=2".
                from = prevEnd;
                to = lineEnd;
            }
            itemInfoEntry *resume = to;
            LiC_delEntry(tokens, from, to, LiC_freeItemInfoEntry);
            // The old prevEnd has just been freed. The key's line feed takes over its role, and
            // the walk goes on behind it.
            if (prevEnd != NULL)
                prevEnd = resume != head ? resume : NULL;
            t = resume;
            if (prevEnd != NULL)
                t = t->forw;
            lineContinued = false;
            continue;
        }
        if (t->kind == LIC_TOK_CONT) {
            lineContinued = true;
        } else if (t->kind == LIC_TOK_LF) {
            if (!lineContinued)
                prevEnd = t;
            lineContinued = false;
        }
        t = t->forw;
    }
}

// Text of a horizontal key line; "USER_SHARES" goes before a share value.
static std::string keyLine(const char *key, const char *value)
{
    std::string line(key);
    line += "=";
    if (isFairshare(key))
        line += "USER_SHARES";
    line += value;
    line += "\n";
    return line;
}

// Parses the new line into a list of its own first, so a parse failure leaves the item untouched.
static int addHorizontalKey(item *it, const char *key, const char *value)
{
    static const char label[] = "LiC_addNewKeyToSection";
    listHeader *pair = listCreate("new key-value pair");
    std::string text = keyLine(key, value);
    if (pair == NULL || LiC_fillListWithOneItem(&text[0], pair, it->sect, 0, NULL) != 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_fillListWithOneItem");
        if (pair != NULL)
            LiC_freeItemInfoList_(pair);
        return -1;
    }
    listHeader *tokens = it->itemInfoList;
    itemInfoEntry *top = NULL;
    // If the key's name occurs in such a comment of the item, the new pair goes right after the
    // name line instead of at the end. Without a name line it falls back to the end.
    if (LiC_hasOutOfTimeKey(tokens, key)) {
        top = LiC_findTopPos4AttrPair(tokens);
        if (top == NULL)
            zo_syslog(LOG_DEBUG,
                      "%s: Cannot find top position for new pair <%s> in this item. Put it in the rear.",
                      label, key);
    }
    if (top != NULL)
        listInsertListAfter(tokens, (listEntry *)top, pair);
    else
        listLinkTogether(tokens, pair);
    // The tokens have to be linked into the item by now, because this releases the temporary list.
    LiC_freeItemInfoList_(pair);
    return 0;
}

// A column belongs to the whole table, so adding a key to one item gives every row of the section
// a new cell: the edited row gets the value, the others the column's default. The title tokens,
// titleCount and the text of the title line are kept in step.
static int addVerticalColumn(item *it, const char *key, const char *value)
{
    static const char label[] = "LiC_addNewKeyToSection";
    section *sect = it->sect;
    hTab *table = LiC_getItemTable();
    if (sect->titleList == NULL || sect->lineList == NULL || table == NULL)
        return -1;
    // Every row must take the column, so all rows are checked first: a
    // failure then leaves the section as it was.
    listHeader *lines = sect->lineList;
    for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw) {
        lineEntry *line = (lineEntry *)e;
        if (line->kind != LIC_LINE_ITEM)
            continue;
        if (line->data == NULL) {
            zo_syslog(LOG_ERR, "%s: lineEntry->data null", label);
            return -1;
        }
        // An item line's data is the key of the item table, not the text of the row.
        hEnt *ent = h_getEnt_(table, (const char *)line->data);
        if (ent == NULL) {
            zo_syslog(LOG_ERR, "%s: can't find the <%s>", label, (const char *)line->data);
            return -1;
        }
        if (ent->data == NULL) {
            zo_syslog(LOG_ERR, "%s: inValid hEntPtr", label);
            return -1;
        }
    }
    listHeader *titles = sect->titleList;
    itemInfoEntry *lastTitle = NULL;
    for (itemInfoEntry *t = LIC_LIST_FIRST(titles); t != LIC_LIST_END(titles); t = t->forw)
        if (t->kind == LIC_TOK_WORD)
            lastTitle = t;
    // The new title goes behind the last word, ahead of the closing line feed. With no title yet,
    // the list header serves as the place to insert after.
    itemInfoEntry *sep = insertTokenAfter_(titles, lastTitle != NULL ? lastTitle : LIC_LIST_END(titles),
                                     LIC_TOK_BLANK, "\t");
    if (sep == NULL || insertTokenAfter_(titles, sep, LIC_TOK_WORD, key) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempItemEntry");
        return -1;
    }
    sect->titleCount++;
    for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw) {
        lineEntry *line = (lineEntry *)e;
        if (line->kind == LIC_LINE_TITLE) {
            // The title list already has the new column, so the line's text is simply produced
            // from it again.
            char *text = LiC_getStringFromItemInfoList(titles);
            if (text == NULL) {
                zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_getStringFromItemInfoList");
                return -1;
            }
            free(line->data);
            line->data = text;
            continue;
        }
        if (line->kind != LIC_LINE_ITEM)
            continue;
        // The lookup needs no NULL check because the first pass found an item for this line.
        item *row = (item *)h_getEnt_(table, (const char *)line->data)->data;
        listHeader *tokens = row->itemInfoList;
        itemInfoEntry *lastValue = NULL;
        // Only LIC_TOK_VALUE tokens are cells at this level. The new cell goes behind the last
        // one, so its position agrees with that of the new title.
        for (itemInfoEntry *t = LIC_LIST_FIRST(tokens); t != LIC_LIST_END(tokens); t = t->forw)
            if (t->kind == LIC_TOK_VALUE)
                lastValue = t;
        if (lastValue == NULL) {
            zo_syslog(LOG_ERR, "%s: not valid value", label);
            return -1;
        }
        itemInfoEntry *blank = insertTokenAfter_(tokens, lastValue, LIC_TOK_BLANK, "\t");
        itemInfoEntry *cell = blank != NULL ? insertTokenAfter_(tokens, blank, LIC_TOK_VALUE, NULL) : NULL;
        if (cell == NULL || (cell->title = putstr_(key)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_putTempItemEntry");
            return -1;
        }
        int rc = row == it ? LiC_fillVerticalValue_(cell, sect, value)
                           : LiC_set2DefaultValue(sect, cell, key);
        if (rc < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_set2DefaultValue");
            return -1;
        }
    }
    return 0;
}

// Adds a key the item does not have yet; callers check that first. An empty value adds nothing and
// counts as success.
int LiC_addNewKeyToSection(item *it, const char *key, const char *value)
{
    static const char label[] = "LiC_addNewKeyToSection";
    if (it == NULL || it->sect == NULL || it->itemInfoList == NULL || key == NULL || value == NULL) {
        zo_syslog(LOG_ERR, "%s: null pItem, key or value", label);
        return -1;
    }
    if (value[0] == '\0')
        return 0;
    if (it->sect->format == LIC_FMT_HORIZONTAL)
        return addHorizontalKey(it, key, value);
    if (it->sect->format == LIC_FMT_VERTICAL)
        return addVerticalColumn(it, key, value);
    zo_syslog(LOG_ERR, "%s: wrong section type <%c>", label, it->sect->format);
    return -1;
}

// Replaces the whole value of a key, adding the key if it is missing. The new value is parsed
// before old tokens are removed, so a parse error leaves the item unchanged. Missing arguments
// return 0 without an edit.
int LiC_updateOneKeyInItem(item *it, const char *key, const char *value)
{
    static const char label[] = "LiC_updateOneKeyInItem";
    if (it == NULL || it->sect == NULL || it->itemInfoList == NULL || key == NULL || value == NULL)
        return 0;
    section *sect = it->sect;
    bool horizontal = sect->format == LIC_FMT_HORIZONTAL;
    bool fairshare = isFairshare(key);
    std::string newValue(value);
    // An empty value removes a horizontal key, except in a Limit section, where "-" is written. A
    // vertical cell has to stay for the sake of its column and also gets "-". An empty horizontal
    // FAIRSHARE ends up as "[]".
    if (newValue.empty()) {
        if (horizontal && !fairshare) {
            if (sect->name == NULL || strcasecmp(sect->name, "Limit") != 0) {
                LiC_delKeyInHSection(it->itemInfoList, key);
                return 0;
            }
            newValue = "-";
        } else if (!horizontal) {
            newValue = "-";
        }
    }
    if (fairshare)
        newValue = "[" + newValue + "]";

    listHeader *tokens = it->itemInfoList;
    itemInfoEntry *first, *last;
    if (LiC_findEntryFromItem(it, key, &first, &last) < 0) {
        if (LiC_addNewKeyToSection(it, key, newValue.c_str()) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_addNewKeyToSection");
            return -1;
        }
        // The new tokens were created elsewhere, so the key is looked up again to lay them out.
        // Zeros are passed because there is no old layout to keep.
        if (LiC_findEntryFromItem(it, key, &first, &last) < 0)
            return 0;
        if ((!horizontal || fairshare) && first->subList)
            return LiC_adjustItemInfoList((listHeader *)first->data, NULL, NULL, 0, 0) < 0 ? -1 : 0;
        return LiC_adjustItemInfoList(tokens, first, last->forw, 0, 0) < 0 ? -1 : 0;
    }

    // The token in front of the old value outlives the deletion and marks where the new members
    // go.
    itemInfoEntry *at = first->back;
    int popular, start;
    // The old layout is measured now, while its tokens still exist, and handed to
    // LiC_adjustItemInfoList for the new value. A bracketed value is measured inside its nested
    // list.
    if (LiC_canEntryBeInserted(key, first) == 0) {
        listHeader *sub = (listHeader *)first->data;
        popular = LiC_calcPopularNumber(LIC_LIST_FIRST(sub), (itemInfoEntry *)sub->back);
        start = LiC_calcStartPoint(LIC_LIST_FIRST(sub), (itemInfoEntry *)sub->back);
    } else {
        popular = LiC_calcPopularNumber(first, last->forw);
        start = LiC_calcStartPoint(first, last->forw);
    }
    std::string buf = newValue;
    listHeader *parsed = LiC_createBracketValue(sect, &buf[0]);
    if (parsed == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_createBracketValue");
        return -1;
    }

    if (horizontal) {
        LiC_delEntry(tokens, first, last->forw, LiC_freeItemInfoEntry);
        itemInfoEntry *firstNew = NULL;
        // Moves the parsed members over one by one; the brackets that wrap them are not values and
        // stay behind.
        for (itemInfoEntry *m = LIC_LIST_FIRST(parsed); m != LIC_LIST_END(parsed); m = m->forw) {
            if (!isValueToken_(m))
                continue;
            // A blank separates two members of the same sort. A plain name followed by a nested
            // list gets none, so "g1(u1)" stays joined. The first member after the equal sign gets
            // none either.
            if (at != LIC_LIST_END(tokens) && isValueToken_(at) && at->subList == m->subList) {
                itemInfoEntry *blank = insertTokenAfter_(tokens, at, LIC_TOK_BLANK, " ");
                if (blank == NULL)
                    break;
                at = blank;
            }
            itemInfoEntry *v = insertTokenAfter_(tokens, at, LIC_TOK_VALUE, NULL);
            if (v == NULL)
                break;
            if (!moveTokenData_(v, m))
                break;
            if (firstNew == NULL)
                firstNew = v;
            at = v;
        }
        LiC_freeItemInfoList_(parsed);
        if (firstNew == NULL)
            return 0;
        if (fairshare) {
            if (!firstNew->subList)
                return 0;
            return LiC_adjustItemInfoList((listHeader *)firstNew->data, NULL, NULL, popular, start) < 0
                       ? -1 : 0;
        }
        return LiC_adjustItemInfoList(tokens, firstNew, at->forw, popular, start) < 0 ? -1 : 0;
    }

    // Vertical: the column's cell is the first token; a name joined to its
    // bracketed part spans two, and both belong to the old value.
    if (last != first)
        LiC_delEntry(tokens, first->forw, last->forw, LiC_freeItemInfoEntry);
    int rc = 0;
    if (LiC_needBracket(newValue.c_str()) == -1) {
        rc = LiC_takeSingleValue_(first, parsed);
        if (rc < 0)
            zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_getFirstValidValue");
        LiC_freeItemInfoList_(parsed);
    } else {
        // The cell takes over the parsed list together with its brackets, so it is not freed here
        // as in the other branch.
        LiC_releaseTokenText_(first);
        first->data = parsed;
        first->subList = 1;
        rc = LiC_adjustItemInfoList(parsed, NULL, NULL, 0, 0) < 0 ? -1 : 0;
    }
    return rc;
}

// Removes the members named in value from one key. A missing key or a member that is not there is
// no error and returns 0. If the last member goes, the outcome depends on the format: "-" in a
// vertical cell, empty brackets for FAIRSHARE, or the key's lines deleted.
int LiC_rmOneKeyMemberInItem(item *it, const char *keyWord, const char *key, const char *value)
{
    static const char label[] = "LiC_rmOneKeyInItem";
    if (it == NULL || it->sect == NULL || it->itemInfoList == NULL || key == NULL || value == NULL)
        return 0;
    itemInfoEntry *first, *last;
    if (LiC_findEntryFromItem(it, key, &first, &last) < 0) {
        if (LiC_debugOn_())
            zo_syslog(LOG_DEBUG, "%s: can't find the key:<%s>", label, key);
        return 0;
    }
    section *sect = it->sect;
    bool horizontal = sect->format == LIC_FMT_HORIZONTAL;
    listHeader *tokens = it->itemInfoList;
    memberRange r;
    if (LiC_memberRange_(label, key, it, first, last, false, &r) < 0)
        return -1;
    listHeader *range = r.list;
    itemInfoEntry *holder = r.holder, *begin = r.begin, *end = r.end;
    // Whether the value had brackets before this call. A cell that LiC_memberRange_ has just
    // wrapped has a different holder.
    bool inside = holder == first;
    // end moves on to a bracket, a line feed or the list header. A blank right behind the last
    // member could be removed below, and the loop would then compare against a freed token.
    while (end != LIC_LIST_END(range) && end->kind != LIC_TOK_BRACKET && end->kind != LIC_TOK_LF)
        end = end->forw;

    itemInfoEntry *lineEnd = NULL, *keyTok = NULL;
    itemInfoEntry *head = LIC_LIST_END(tokens);
    // Finds the key token and the line feed that ends its entry before anything is removed. Both
    // are needed if the key is dropped. The search for the line feed stops at the next key or at
    // one followed by a comment, so that comment is kept.
    if (horizontal) {
        itemInfoEntry *from = inside ? first : first->back;
        for (itemInfoEntry *t = from; t != head; t = t->forw) {
            if (t->kind == LIC_TOK_KEY && t != from)
                break;
            if (t->kind == LIC_TOK_LF) {
                lineEnd = t;
                if (t->forw != head && t->forw->kind == LIC_TOK_COMMENT)
                    break;
            }
        }
        if (lineEnd == NULL) {
            zo_syslog(LOG_ERR, "%s: the value of the key <%s> doesn't contain the line feed", label, key);
            return -1;
        }
        for (itemInfoEntry *t = first->back; t != head; t = t->back)
            if (t->kind == LIC_TOK_KEY) {
                keyTok = t;
                break;
            }
        if (keyTok == NULL) {
            zo_syslog(LOG_ERR, "%s: can't find the key:<%s>", label, key);
            return -1;
        }
    }

    std::string buf(value);
    listHeader *parsed = LiC_createBracketValue(sect, &buf[0]);
    if (parsed == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", label, "LiC_createBracketValue");
        return -1;
    }
    bool adminKey = strcmp(key, "GROUP_ADMIN") == 0 || strcmp(key, "ADMIN") == 0;
    bool emptied = false;
    for (itemInfoEntry *m = LIC_LIST_FIRST(parsed); m != LIC_LIST_END(parsed) && !emptied;
         m = m->forw) {
        if (!isValueToken_(m))
            continue;
        itemInfoEntry *eq;
        // Searches again after each removal, so duplicates of the member go as well.
        while ((eq = LiC_itemInfoEntryExistIn_(keyWord, range, begin, end, m)) != NULL) {
            if (LiC_calcValidEntryNum(begin, end) < 2) {
                // Ends both loops, since the deletions that follow may free tokens which begin and
                // end refer to.
                emptied = true;
                if (!horizontal) {
                    char *dash = putstr_("-");
                    if (dash == NULL) {
                        LiC_freeItemInfoList_(parsed);
                        return -1;
                    }
                    LiC_releaseTokenText_(holder);
                    holder->data = dash;
                } else if (isFairshare(key)) {
                    // begin is the opening bracket and end the closing one, so the pair stays with
                    // nothing in between.
                    LiC_delEntry(range, begin->forw, end, LiC_freeItemInfoEntry);
                } else {
                    // The key's lines are cut from just after the previous line feed, or from the
                    // start of the item, through lineEnd.
                    itemInfoEntry *from = LIC_LIST_FIRST(tokens);
                    for (itemInfoEntry *t = keyTok->back; t != head; t = t->back)
                        if (t->kind == LIC_TOK_LF) {
                            from = t->forw;
                            break;
                        }
                    LiC_delEntry(tokens, from, lineEnd->forw, LiC_freeItemInfoEntry);
                }
                break;
            }
            itemInfoEntry *before = eq->back;
            itemInfoEntry *rangeHead = LIC_LIST_END(range);
            // For the admin keys a nested list right after the name belongs to it, so removing u1
            // from "u1(g1) u2" has to take "(g1)" along.
            bool qualified = adminKey && eq->forw != rangeHead && eq->forw != end && eq->forw->subList;
            if (qualified) {
                itemInfoEntry *q = eq->forw;
                listRemoveEntry(range, (listEntry *)q);
                LiC_freeItemInfoEntry(q);
            }
            listRemoveEntry(range, (listEntry *)eq);
            LiC_freeItemInfoEntry(eq);
            // Drops the blanks that followed the member, so its neighbours are not left with two
            // separators. Neither end nor the list header is passed.
            while (before->forw != rangeHead && before->forw != end
                   && before->forw->kind == LIC_TOK_BLANK) {
                itemInfoEntry *b = before->forw;
                listRemoveEntry(range, (listEntry *)b);
                LiC_freeItemInfoEntry(b);
            }
            cleanEmptyLine(range, before, begin, end);
        }
    }
    LiC_freeItemInfoList_(parsed);
    return 0;
}

// Creates a token and links it behind pred; passing the list header as pred puts it at the front.
// The text is handed to LiC_putTempItemEntry, and NULL text leaves the data to be filled in by the
// caller. On NULL the list is unchanged.
itemInfoEntry *insertTokenAfter_(listHeader *list, itemInfoEntry *pred, int kind, const char *text)
{
    itemInfoEntry *t = LiC_putTempItemEntry(kind, text, NULL);
    if (t != NULL)
        listInsertEntryAfter(list, (listEntry *)pred, (listEntry *)t);
    return t;
}
