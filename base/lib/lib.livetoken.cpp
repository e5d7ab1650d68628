// Live reconfiguration tokens: the text of one object (a row, a horizontal
// body, a title line or a bracketed value) split into blanks, tabs,
// continuations, comments, line feeds, equal signs, keys and values, so that
// members can be edited and the rest written back untouched.
#include "lib.liveconf.h"
#include "lib.liveedit.h"
#include "lib.misc.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

// Splits configuration text into typed tokens that give the same text when joined again, and
// compares, edits and frees them. LiC_fillListWithOneItem drives the split: LiC_getCharType
// classifies each piece, LiC_putTitledToken_ stores it, and a bracketed piece becomes a token
// holding a nested list made by the same function. Memory comes from malloc or, while
// LiC_poolTokens_ is on, from a shared pool dropped as a whole. Text and title can lie inside the
// token's own block, so the release and take functions must be used on them rather than a bare
// free.
static const char FILL[] = "LiC_fillListWithOneItem";

// Messages of the tokenizer are quiet in check mode and without the class.
static bool tokenDebug(void)
{
    return LiC_debugOn_() && !LiC_Psis_persistCheckMode;
}

// Most kinds report a length of 1 and leave it to the caller to merge runs. LIC_TOK_NONE with
// length 0 stands for the end of the text, a comment with no line end behind it, or a bracket that
// is not closed.
int LiC_getCharType(const char *text, int pos, int *len, char format)
{
    int dummy;
    if (len == NULL)
        len = &dummy;
    *len = 1;
    if (text == NULL || pos < 0 || text[pos] == '\0') {
        *len = 0;
        return LIC_TOK_NONE;
    }
    char c = text[pos];
    switch (c) {
    case '\t':
        return LIC_TOK_TAB;
    case '\n':
        return LIC_TOK_LF;
    case ' ':
        return LIC_TOK_BLANK;
    case '#': {
        const char *rest = text + pos;
        const char *end = strchr(rest, '\r');
        if (end == NULL)
            end = strchr(rest, '\n');
        if (end == NULL) {
            *len = 0;
            return LIC_TOK_NONE;
        }
        *len = (int)(end - rest);
        return LIC_TOK_COMMENT;
    }
    case '(':
    case '[': {
        char close = c == '(' ? ')' : ']';
        // Only brackets of the opening kind are counted. In "(a (b))" the depth runs 1, 2, 1, 0
        // and the length is 7.
        int depth = 0;
        for (int i = pos; text[i] != '\0'; i++) {
            if (text[i] == c)
                depth++;
            else if (text[i] == close && --depth == 0) {
                *len = i - pos + 1;
                return LIC_TOK_BRACKET;
            }
        }
        *len = 0;
        return LIC_TOK_NONE;
    }
    case '=':
        // In a vertical section "a=b" is therefore one word; in other formats it splits into three
        // tokens.
        return format == LIC_FMT_VERTICAL ? LIC_TOK_WORD : LIC_TOK_EQUAL;
    case '\\': {
        char n = text[pos + 1];
        // Before other characters a backslash is part of a word. The length stays 1, so a line
        // feed behind it becomes a token of its own, which the horizontal format relies on.
        if (n == '\b' || n == '\t' || n == '\f' || n == ' ' || n == '\n' || n == '\0')
            return LIC_TOK_CONT;
        return LIC_TOK_WORD;
    }
    default:
        return LIC_TOK_WORD;
    }
}

// Blocks stay well below the size the allocator would map on its own, so
// that they come from the heap each read finds warm.
static const size_t LIVE_POOL_BLOCK = 64 * 1024;

// Cuts a piece from the current block, or from a new one when it does not fit; the rest of the old
// block then stays unused until the pool is released. Pieces cannot be freed singly. NULL means
// out of memory and leaves the pool usable.
void *LiC_carve_(livePool_ *pool, size_t bytes)
{
    const size_t align = alignof(itemInfoEntry);
    // Rounding up keeps the next piece aligned for a token: with an alignment of 8, 13 bytes take
    // 16.
    bytes = (bytes + align - 1) / align * align;
    if (bytes > pool->left) {
        size_t size = std::max(bytes, LIVE_POOL_BLOCK);
        char *block = (char *)malloc(size);
        if (block == NULL)
            return NULL;
        try {
            pool->blocks.push_back(block);
        } catch (...) {
            // A block the vector could not record would never be freed by LiC_releasePool_, so it
            // is given back at once.
            free(block);
            return NULL;
        }
        pool->next = block;
        pool->left = size;
    }
    void *p = pool->next;
    pool->next += bytes;
    pool->left -= bytes;
    return p;
}

// Frees the blocks without looking inside. Whatever the tokens hold on the heap must be freed
// before this, and no pointer into the pool may be used after it.
void LiC_releasePool_(livePool_ *pool)
{
    for (char *block : pool->blocks)
        free(block);
    pool->blocks.clear();
    pool->blocks.shrink_to_fit();
    pool->next = NULL;
    pool->left = 0;
}

// The token pool, and whether the tokenizer takes from it.
static livePool_ tokenPool;
static bool tokenPoolOn = false;

// Affects only tokens and lists made from now on. A token notes its origin in pooled and a list
// shows it by the address of its name, so existing ones are not affected.
void LiC_poolTokens_(bool on)
{
    tokenPoolOn = on;
}

void LiC_releaseTokenPool_(void)
{
    LiC_releasePool_(&tokenPool);
}

static void destroyToken_(listEntry *e)
{
    LiC_freeItemInfoEntry((itemInfoEntry *)e);
}

// A pooled list carries its name right behind it, in its own block: its
// name's address tells it from a list made by listCreate.
static bool listPooled_(const listHeader *list)
{
    return list->name == (const char *)(list + 1);
}

// Either kind of list is to be freed with LiC_freeItemInfoList_, which tells them apart. Returns
// NULL when out of memory.
listHeader *LiC_newTokenList_(const char *name)
{
    if (!tokenPoolOn)
        return listCreate(name);
    size_t room = strlen(name) + 1;
    listHeader *list = (listHeader *)LiC_carve_(&tokenPool, sizeof(listHeader) + room);
    if (list == NULL)
        return NULL;
    listInit(list);
    list->name = (char *)(list + 1);
    memcpy(list->name, name, room);
    return list;
}

// Accepts NULL. Tokens of a pooled list are still visited, because they may hold heap text, titles
// or nested lists; only the header is left to the pool.
void LiC_freeItemInfoList_(listHeader *list)
{
    if (list == NULL)
        return;
    if (!listPooled_(list)) {
        listDestroy(list, destroyToken_);
        return;
    }
    // The list goes with the pool, so its tokens need not be unlinked.
    for (listEntry *e = list->forw, *next; e != (listEntry *)list; e = next) {
        // Read before the call, since the token may be gone after it.
        next = e->forw;
        LiC_freeItemInfoEntry((itemInfoEntry *)e);
    }
}

// A token's block holds, right behind the token, the text it was made
// with (empty when none) and then the title it was made with, if any, at
// titleAt bytes behind the token. Whether a text or title is still the one
// in the block is told by its address alone, so that it may be edited in
// place or handed over without the token keeping count.
static const char *inlineText_(const itemInfoEntry *t)
{
    return (const char *)(t + 1);
}

static bool textInline_(const itemInfoEntry *t)
{
    return !t->subList && t->data == (const void *)inlineText_(t);
}

static bool titleInline_(const itemInfoEntry *t)
{
    return t->title != NULL && t->titleAt != 0 && t->title == inlineText_(t) + t->titleAt;
}

// Makes token, text and title in one allocation and appends the token unless list is NULL. The
// text needs no terminator, as len gives its size. For "web" with title "NAME", the bytes behind
// the token hold "web" and its zero at 0 to 3 and "NAME" from 4, so titleAt is 4.
itemInfoEntry *LiC_putTitledToken_(int kind, const char *text, size_t len, const char *title,
                                   listHeader *list)
{
    size_t textLen = text != NULL ? len : 0;
    size_t titleRoom = title != NULL ? strlen(title) + 1 : 0;
    // titleAt is unsigned and holds textLen + 1, which must not wrap. It is at least 1 for a
    // titled token, so 0 can mean that no title was stored inline.
    if (textLen >= UINT_MAX)
        return NULL;
    size_t bytes = sizeof(itemInfoEntry) + textLen + 1 + titleRoom;
    bool pooled = tokenPoolOn;
    itemInfoEntry *t = (itemInfoEntry *)(pooled ? LiC_carve_(&tokenPool, bytes) : malloc(bytes));
    if (t == NULL)
        return NULL;
    memset(t, 0, sizeof(*t));
    t->pooled = pooled;
    char *in = (char *)(t + 1);
    if (textLen > 0)
        memcpy(in, text, textLen);
    in[textLen] = '\0';
    // Without a text, data stays NULL although the block contains an empty string. Bracket tokens
    // start this way and get their nested list later.
    if (text != NULL)
        t->data = in;
    if (title != NULL) {
        t->titleAt = (unsigned)textLen + 1;
        t->title = in + t->titleAt;
        memcpy(t->title, title, titleRoom);
    }
    t->kind = kind;
    if (list != NULL)
        listInsertEntryAtBack(list, (listEntry *)t);
    return t;
}

itemInfoEntry *LiC_putTokenText_(int kind, const char *text, size_t len, listHeader *list)
{
    return LiC_putTitledToken_(kind, text, len, NULL, list);
}

itemInfoEntry *LiC_putTempItemEntry(int kind, const char *text, listHeader *list)
{
    return LiC_putTokenText_(kind, text, text != NULL ? strlen(text) : 0, list);
}

// Leaves an empty token that can take a new text or list. Inline text is not passed to free,
// because it is part of the token's block.
void LiC_releaseTokenText_(itemInfoEntry *tok)
{
    if (tok->subList)
        LiC_freeItemInfoList_((listHeader *)tok->data);
    else if (!textInline_(tok))
        free(tok->data);
    tok->data = NULL;
    tok->subList = 0;
}

// Frees what the token holds outside its block but does not clear the fields, so it suits only a
// token that is about to be discarded.
void LiC_freeTokenHeld_(itemInfoEntry *tok)
{
    if (!titleInline_(tok))
        free(tok->title);
    if (tok->subList)
        LiC_freeItemInfoList_((listHeader *)tok->data);
    else if (!textInline_(tok))
        free(tok->data);
}

void LiC_releaseTokenTitle_(itemInfoEntry *tok)
{
    if (!titleInline_(tok))
        free(tok->title);
    tok->title = NULL;
}

// The caller gets a heap string to free. An inline title is copied first, as it would vanish with
// the token. NULL means no title or no memory; in the second case tok->title is still set.
char *LiC_takeTokenTitle_(itemInfoEntry *tok)
{
    char *title = tok->title;
    if (title != NULL && titleInline_(tok))
        title = strdup(title);   // NULL out of memory: the token keeps its title
    if (title != NULL)
        tok->title = NULL;
    return title;
}

// Hands over the text in the same way. A token with a nested list yields NULL and keeps the list.
char *LiC_takeTokenText_(itemInfoEntry *tok)
{
    if (tok->subList)
        return NULL;
    char *text = (char *)tok->data;
    if (text != NULL && textInline_(tok))
        text = strdup(text);   // NULL out of memory: the token keeps its text
    if (text != NULL)
        tok->data = NULL;
    return text;
}

// Counts only plain words, so the blanks between titles use up no index: in "NAME  TYPE", index 1
// gives TYPE. The returned string still belongs to the list.
const char *LiC_getTitleName(listHeader *titleList, int index)
{
    if (titleList == NULL || index < 0)
        return NULL;
    int n = 0;
    for (itemInfoEntry *t = LIC_LIST_FIRST(titleList); t != LIC_LIST_END(titleList); t = t->forw)
        if (t->kind == LIC_TOK_WORD && !t->subList && n++ == index)
            return (const char *)t->data;
    return NULL;
}

static bool containsName(const char *text)
{
    // Matches in any case and at any place, as in "Host_Name". The chain of tests stops at the
    // zero byte, so nothing behind it is read.
    for (const char *p = text; *p != '\0'; p++)
        if (toupper((unsigned char)p[0]) == 'N' && toupper((unsigned char)p[1]) == 'A' &&
            toupper((unsigned char)p[2]) == 'M' && toupper((unsigned char)p[3]) == 'E')
            return true;
    return false;
}

// Stores a captured name; -1 when it does not fit the name buffer.
static int captureName(char *nameBuf, const char *text)
{
    std::string copy(text);
    int len = 0;
    char *core = LiC_trimBracket(copy.data(), &len);
    std::string name = core != NULL && len > 0 ? std::string(core, (size_t)len) : std::string();
    // The terminator needs a byte too, so the longest name accepted has LIC_NAME_BUF_LEN - 1
    // characters, and nameBuf must hold LIC_NAME_BUF_LEN bytes.
    if (name.size() >= LIC_NAME_BUF_LEN) {
        if (tokenDebug())
            zo_syslog(LOG_DEBUG, "%s: name<%s> max than <%d>", FILL, name.c_str(), LIC_NAME_BUF_LEN);
        LiC_setPersistFail(1, NULL);
        return -1;
    }
    memcpy(nameBuf, name.c_str(), name.size() + 1);
    return 0;
}

// Returns 0 on success, 1 when a vertical row does not fit the section's titles, and -1 on other
// failures. Tokens made before a failure stay in list for the caller to free. With subListMode
// set, text must be a writable bracketed value, because its last character is overwritten. nameBuf
// may be NULL; it is written only when a name is found.
int LiC_fillListWithOneItem(char *text, listHeader *list, section *sect, int subListMode, char *nameBuf)
{
    if (text == NULL || list == NULL || sect == NULL)
        return -1;
    char format = sect->format;
    char open = 0;
    if (subListMode) {
        open = text[0] == '[' ? '[' : '(';
        char openText[2] = {open, '\0'};
        if (LiC_putTempItemEntry(LIC_TOK_BRACKET, openText, list) == NULL) {
            zo_syslog(LOG_NOTICE, "%s: %s() failed.", FILL, "calloc");
            return -1;
        }
        size_t n = strlen(text);
        // The brackets become tokens of their own, so only the inside is scanned: "(a b)" is cut
        // to "a b". Scanning the whole value would find the same bracket again and recurse without
        // end.
        if (n > 0)
            text[n - 1] = '\0';
        if (n > 0)
            text++;
        nameBuf = NULL;
    }
    int column = 0;
    bool nextIsKey = true, continued = false, nameKeySeen = false, named = false;
    int n = (int)strlen(text);
    for (int pos = 0; pos < n;) {
        int len = 0;
        int kind = LiC_getCharType(text, pos, &len, format);
        if (kind == LIC_TOK_NONE || len <= 0) {
            if (tokenDebug())
                zo_syslog(LOG_DEBUG, "%s: Unless isLastChar is 1, curCharType cannot be 0.", FILL);
            return -1;
        }
        // Merges runs, so three blanks form one token and a word grows until another kind begins.
        // Comments and brackets already have their full length, and each continuation stays
        // separate.
        if (kind != LIC_TOK_COMMENT && kind != LIC_TOK_BRACKET && kind != LIC_TOK_CONT) {
            int l2 = 0;
            while (pos + len < n && LiC_getCharType(text, pos + len, &l2, format) == kind)
                len++;
        }
        const char *tokStart = text + pos;
        pos += len;
        bool isBracket = kind == LIC_TOK_BRACKET;
        bool isValue = kind == LIC_TOK_WORD || isBracket;
        int stored = kind;
        const char *title = NULL;
        if (subListMode) {
            if (isBracket)
                stored = LIC_TOK_WORD;
        } else if (format == LIC_FMT_VERTICAL) {
            if (isValue) {
                stored = LIC_TOK_VALUE;
                title = LiC_getTitleName(sect->titleList, column);
                if (title == NULL) {
                    if (tokenDebug())
                        zo_syslog(LOG_DEBUG, "%s: format error: <%s>", FILL, text);
                    return 1;
                }
                // A name directly followed by its bracketed part is one column.
                int l2 = 0;
                bool joined = kind == LIC_TOK_WORD && pos < n &&
                              (text[pos] == '(' || text[pos] == '[') &&
                              LiC_getCharType(text, pos, &l2, format) == LIC_TOK_BRACKET;
                // In "web(a b) x", web has column 0 and does not advance, the bracket shares
                // column 0 and advances to 1, and x advances to 2, which must equal titleCount.
                if (!joined)
                    column++;
            }
        } else if (format == LIC_FMT_HORIZONTAL) {
            if (kind == LIC_TOK_CONT) {
                continued = true;
            } else if (kind == LIC_TOK_LF) {
                // A line feed after a continuation carries the value on, while any other one makes
                // the next word a key. Without this, the second line of a continued value would be
                // stored as a key.
                if (continued)
                    continued = false;
                else
                    nextIsKey = true;
            } else if (isValue) {
                stored = nextIsKey ? LIC_TOK_KEY : LIC_TOK_VALUE;
                nextIsKey = false;
            }
        }
        // A bracket token is appended before its content is parsed. If parsing fails, it stays in
        // list with NULL data, which the caller can free as usual.
        itemInfoEntry *tok = LiC_putTitledToken_(stored, isBracket ? NULL : tokStart, (size_t)len, title, list);
        if (tok == NULL) {
            zo_syslog(LOG_NOTICE, "%s: %s() failed.", FILL, "putstr_");
            return -1;
        }
        if (isBracket) {
            // The nested call overwrites the last character of its text, so it works on a copy and
            // the outer scan is not disturbed.
            std::string inner(tokStart, (size_t)len);
            listHeader *sub = LiC_newTokenList_("multiValueList");
            if (sub == NULL ||
                LiC_fillListWithOneItem(inner.data(), sub, sect, 1, NULL) != 0) {
                zo_syslog(LOG_NOTICE, "%s: %s() failed.", FILL, FILL);
                LiC_freeItemInfoList_(sub);
                return -1;
            }
            tok->data = sub;
            tok->subList = 1;
        }
        // Only the first name counts: in a vertical row the value under a title containing NAME,
        // in a horizontal body a plain value after a key containing NAME.
        if (nameBuf == NULL || named)
            continue;
        if (format == LIC_FMT_VERTICAL && stored == LIC_TOK_VALUE && containsName(title)) {
            named = true;
            if (captureName(nameBuf, std::string(tokStart, (size_t)len).c_str()) < 0)
                return -1;
        } else if (format == LIC_FMT_HORIZONTAL) {
            if (stored == LIC_TOK_KEY && containsName(std::string(tokStart, (size_t)len).c_str()))
                nameKeySeen = true;
            else if (nameKeySeen && stored == LIC_TOK_VALUE && !isBracket) {
                named = true;
                if (captureName(nameBuf, std::string(tokStart, (size_t)len).c_str()) < 0)
                    return -1;
            }
        }
    }
    if (subListMode) {
        char closeText[2] = {open == '[' ? ']' : ')', '\0'};
        if (LiC_putTempItemEntry(LIC_TOK_BRACKET, closeText, list) == NULL) {
            zo_syslog(LOG_NOTICE, "%s: %s() failed.", FILL, "calloc");
            return -1;
        }
    } else if (format == LIC_FMT_VERTICAL && column != sect->titleCount) {
        if (tokenDebug())
            zo_syslog(LOG_DEBUG, "%s: format error: <%s>", FILL, text);
        return 1;
    }
    return 0;
}

// Nested lists carry their own bracket tokens, so plain joining restores "(a (b))" and no bracket
// is added here.
static void appendTokenText(std::string &out, listHeader *list)
{
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw) {
        if (t->subList)
            appendTokenText(out, (listHeader *)t->data);
        else if (t->data != NULL)
            out += (const char *)t->data;
    }
}

// The result is a heap string for the caller to free; an empty list gives an empty string, not
// NULL.
char *LiC_getStringFromItemInfoList(listHeader *list)
{
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: null list", "LiC_getStringFromItemInfoList");
        return NULL;
    }
    std::string out;
    appendTokenText(out, list);
    char *copy = strdup(out.c_str());
    if (copy == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed.", "LiC_getStringFromItemInfoList", "calloc");
    return copy;
}

// Gives the length of the text that LiC_getStringFromItemInfoList would build, without its zero
// byte.
int LiC_getMultiValueLen(listHeader *list)
{
    if (list == NULL)
        return 0;
    size_t total = 0;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw) {
        if (t->subList)
            total += (size_t)LiC_getMultiValueLen((listHeader *)t->data);
        else if (t->data != NULL)
            total += strlen((const char *)t->data);
    }
    return (int)total;
}

static bool trimmable(char c)
{
    return isLineBlank_(c) || c == '\\' || c == '\n';
}

// Cuts the tail in place and returns a pointer into text, so a caller that has to free the buffer
// must keep the original pointer.
char *LiC_trim(char *text)
{
    if (text == NULL || text[0] == '\0')
        return text;
    size_t n = strlen(text);
    while (n > 0 && trimmable(text[n - 1]))
        text[--n] = '\0';
    while (*text != '\0' && trimmable(*text))
        text++;
    return text;
}

// The result is 0 when brackets are needed and -1 when they are not or value is NULL. Outer blanks
// do not count: " a " gives -1, "a b" gives 0, and so does a value containing '['.
int LiC_needBracket(const char *value)
{
    if (value == NULL)
        return -1;
    const char *b = value;
    while (*b != '\0' && isLineBlank_(*b))
        b++;
    const char *e = b + strlen(b);
    while (e > b && isLineBlank_(e[-1]))
        e--;
    for (const char *p = b; p < e; p++)
        if (isLineBlank_(*p) || *p == '[')
            return 0;
    return -1;
}

// Turns "a b" into the tokens "(", "a", " ", "b" and ")". The value is trimmed in place and must
// be writable; the caller frees the list with LiC_freeItemInfoList_.
listHeader *LiC_createBracketValue(section *sect, char *value)
{
    static const char fn[] = "LiC_createBracketValue";
    if (sect == NULL || value == NULL)
        return NULL;
    std::string text = "(" + std::string(LiC_trim(value)) + ")";
    listHeader *list = listCreate("valueList");
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "listCreate");
        return NULL;
    }
    if (LiC_fillListWithOneItem(text.data(), list, sect, 1, NULL) != 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, FILL);
        LiC_freeItemInfoList_(list);
        return NULL;
    }
    return list;
}

// Compares the joined texts, skipping blanks, line feeds and backslashes, and returns 0 for a
// match. A comma reached on both sides ends the comparison, so "(web,x)" matches "( web,y)".
int LiC_itemInfoListCmp(listHeader *a, listHeader *b)
{
    if (a == NULL && b == NULL)
        return 0;
    if (a == NULL || b == NULL)
        return -1;
    std::string ta, tb;
    appendTokenText(ta, a);
    appendTokenText(tb, b);
    size_t i = 0, j = 0;
    for (;;) {
        while (i < ta.size() && trimmable(ta[i]))
            i++;
        while (j < tb.size() && trimmable(tb[j]))
            j++;
        if (i >= ta.size() || j >= tb.size())
            return 0;
        if (ta[i] != tb[j])
            return -1;
        if (ta[i] == ',')
            return 0;
        i++;
        j++;
    }
}

static bool isValueTok(const itemInfoEntry *t)
{
    return t->kind == LIC_TOK_WORD || t->kind == LIC_TOK_VALUE;
}

// Returns 0 for a match and -1 otherwise. A plain value and a nested list do not match each other.
int LiC_itemInfoEntryCmp(const char *keyWord, itemInfoEntry *existing, itemInfoEntry *added,
                         listHeader *list)
{
    if (existing == NULL || added == NULL)
        return -1;
    if (existing->subList != added->subList)
        return -1;
    if (existing->subList)
        return LiC_itemInfoListCmp((listHeader *)existing->data, (listHeader *)added->data);
    // A host name directly next to a bracketed part forms one member with it, so a plain name does
    // not match it. The end of the list is tested first, because it is the header and not a token.
    if (keyWord != NULL && strcmp(keyWord, "GROUP_MEMBER@HostGroup") == 0 && list != NULL) {
        itemInfoEntry *next = existing->forw, *prev = existing->back;
        if ((next != LIC_LIST_END(list) && isValueTok(next) && next->subList) ||
            (prev != LIC_LIST_END(list) && isValueTok(prev) && prev->subList))
            return -1;
    }
    return LiC_attrDataCmp(keyWord, (const char *)existing->data, (const char *)added->data);
}

// Returns 1 for equal and 0 for different, the reverse of strcmp's sense; two NULLs are equal.
int LiC_defaultAttrCmpFunc(const char *a, const char *b)
{
    if (a == NULL || b == NULL)
        return a == b;
    return strcmp(a, b) == 0;
}

// An entry applies when its keyWord is a prefix of the one asked for, and the first such entry in
// the list wins. The result is usable without a NULL test, as the default steps in.
LiC_attrCmpFn LiC_getAttrCmpFunc(const char *keyWord)
{
    if (keyWord == NULL || attrCmpFuncList == NULL)
        return LiC_defaultAttrCmpFunc;
    for (listEntry *e = attrCmpFuncList->forw; e != (listEntry *)attrCmpFuncList; e = e->forw) {
        attrCmpFuncEntry *f = (attrCmpFuncEntry *)e;
        if (f->keyWord != NULL && f->cmp != NULL &&
            strncmp(keyWord, f->keyWord, strlen(f->keyWord)) == 0)
            return f->cmp;
    }
    return LiC_defaultAttrCmpFunc;
}

int LiC_attrDataCmp(const char *keyWord, const char *a, const char *b)
{
    // Turns the comparer's 1 into 0 and any other result into -1, the convention of
    // LiC_itemInfoEntryCmp. A comparer must therefore return exactly 1 for a match.
    return LiC_getAttrCmpFunc(keyWord)(a, b) == 1 ? 0 : -1;
}

listHeader *LiC_getAttrCmpFuncList(void)
{
    return attrCmpFuncList;
}
