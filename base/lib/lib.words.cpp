// Word and value scanner: cuts a logical line into words, string tokens and
// values that may span several words between an opening and a closing
// character. Words longer than a fixed buffer are cut; the rest comes next.
#include "zo.h"
#include "lib.words.h"

#include <cstdlib>
#include <cctype>
#include <cstring>

// Only the six ASCII white-space bytes: bytes above 127 are text, whatever
// the locale says.
static constexpr int isWhite(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');  // tab, newline, vt, ff, cr
}

int charInSet(int c, const char *set)
{
    if (set == NULL)
        return 0;
    for (; *set; set++)
        if (*set == (char)c)
            return 1;
    return 0;
}

int setInStr(const char *text, const char *set)
{
    if (text == NULL || set == NULL)
        return 0;
    for (; *set; set++)
        if (vyd_strchr(text, *set) != NULL)
            return 1;
    return 0;
}

enum wordRule { WORD_WHITE, WORD_WHITE_LIST, WORD_SET };

// What a byte is to the white-space rule: text, white space (skipped
// before a word, ends it) or the terminator (ends it).
enum wordByte : unsigned char { WB_TEXT, WB_WHITE, WB_END };
struct wordByteTable {
    unsigned char of[256];
    constexpr wordByteTable() : of()
    {
        for (int c = 0; c < 256; c++)
            of[c] = c == 0 ? WB_END : isWhite((unsigned char)c) ? WB_WHITE : WB_TEXT;
    }
};
static constexpr wordByteTable wordBytes;

// Separators other than the terminator, so that leading ones are skipped
// on one test a byte: that and the copy below take getNextWord_ from 7.8
// to 7.0 instructions a byte of bench_confreader's file (callgrind).
template <wordRule rule>
static inline int isSeparator(unsigned char c, const char *set)
{
    if constexpr (rule == WORD_WHITE)
        return wordBytes.of[c] == WB_WHITE;
    else if constexpr (rule == WORD_WHITE_LIST)
        return isWhite(c) || c == ',' || c == '[' || c == ']';
    else
        return c != '\0' && charInSet(c, set);
}

// Copies the white-space separated word at from to to, at most room
// bytes; its length. Four bytes go per test of the room: words are short,
// and a copy of a length known only afterwards costs more than the stores
// of the scan. Each byte is read only after the one before it was text,
// so nothing past the terminator is touched.
static inline size_t copyWhiteWord(const unsigned char *from, char *to, size_t room)
{
    size_t len = 0;
    unsigned char c;
    for (; room - len >= 4; len += 4) {
        if (wordBytes.of[c = from[len]] != WB_TEXT)
            return len;
        to[len] = (char)c;
        if (wordBytes.of[c = from[len + 1]] != WB_TEXT)
            return len + 1;
        to[len + 1] = (char)c;
        if (wordBytes.of[c = from[len + 2]] != WB_TEXT)
            return len + 2;
        to[len + 2] = (char)c;
        if (wordBytes.of[c = from[len + 3]] != WB_TEXT)
            return len + 3;
        to[len + 3] = (char)c;
    }
    for (; len < room && wordBytes.of[c = from[len]] == WB_TEXT; len++)
        to[len] = (char)c;
    return len;
}

// Copies the next word into buf (at most size-1 characters) and advances
// the cursor past what was copied. Leading separators are skipped unless
// keepLead, in which case leading white space becomes part of the word.
template <wordRule rule>
static char *takeRuleWord(char **cursor, char *buf, size_t size, const char *set, int keepLead)
{
    if (cursor == NULL || *cursor == NULL || buf == NULL || size == 0)
        return NULL;
    const char *p = *cursor;
    size_t n = 0;
    if (keepLead) {
        while (isWhite((unsigned char)*p) && n + 1 < size)
            buf[n++] = *p++;
    } else {
        // A comma or bracket is not skipped by the list rule: it ends the word.
        constexpr wordRule skip = rule == WORD_WHITE_LIST ? WORD_WHITE : rule;
        while (isSeparator<skip>((unsigned char)*p, set))
            p++;
    }
    size_t lead = n;
    size_t len = 0, room = size - 1 - n;
    if constexpr (rule == WORD_WHITE) {
        len = copyWhiteWord((const unsigned char *)p, buf + n, room);
    } else {
        // Measure first, then copy: the scan does no stores.
        while (len < room && p[len] && !isSeparator<rule>((unsigned char)p[len], set))
            len++;
        memcpy(buf + n, p, len);
    }
    n += len;
    p += len;
    buf[n] = '\0';
    if (n == lead) {
        if (!keepLead)
            *cursor = const_cast<char *>(p);
        return NULL;
    }
    *cursor = const_cast<char *>(p);
    return buf;
}

char *getNextWord_r(char **cursor, char *buf, size_t size)
{
    return takeRuleWord<WORD_WHITE>(cursor, buf, size, NULL, 0);
}

char *getNextWord_(char **cursor)
{
    static char word[4096];
    return getNextWord_r(cursor, word, sizeof(word));
}

char *getNextWord1_(char **cursor)
{
    static char word[4608];
    return takeRuleWord<WORD_WHITE_LIST>(cursor, word, sizeof(word), NULL, 0);
}

char *getNextWordNoStrip_(char **cursor)
{
    static char word[4096];
    return takeRuleWord<WORD_WHITE>(cursor, word, sizeof(word), NULL, 1);
}

char *getNextWordSet(char **cursor, const char *set)
{
    static char word[40960];
    return takeRuleWord<WORD_SET>(cursor, word, sizeof(word), set, 0);
}

char *getNextWord2_r(char **cursor, char *buf, size_t size)
{
    if (cursor == NULL || *cursor == NULL || buf == NULL || size == 0)
        return NULL;
    const char *p = *cursor;
    while (isWhite((unsigned char)*p))
        p++;
    size_t n = 0;
    int inBracket = 0;
    for (; *p && n + 1 < size; p++) {
        unsigned char c = (unsigned char)*p;
        if (isWhite(c)) {
            if (!inBracket)
                break;
            continue;
        }
        if (c == '[')
            inBracket = 1;
        else if (c == ']')
            inBracket = 0;
        buf[n++] = (char)c;
    }
    buf[n] = '\0';
    *cursor = const_cast<char *>(p);
    return n ? buf : NULL;
}

char *getNextWord2_(char **cursor)
{
    static char word[4096];
    return getNextWord2_r(cursor, word, sizeof(word));
}

int growBufTo_(growBuf_ *b, size_t need)
{
    if (need <= b->size)
        return 0;
    char *d = (char *)realloc(b->data, need);
    if (d == NULL)
        return -1;
    memset(d + b->size, 0, need - b->size);
    b->data = d;
    b->size = need;
    return 0;
}

int growBufStep_(growBuf_ *b, size_t step)
{
    // Growing by half again at least keeps long texts linear.
    return growBufTo_(b, b->size + (b->size / 2 > step ? b->size / 2 : step));
}

void growBufFree_(growBuf_ *b)
{
    free(b->data);
    b->data = NULL;
    b->size = 0;
}

char *getNextWordSet2(char **cursor, const char *set)
{
    static growBuf_ word;
    growBufFree_(&word);
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    if (growBufTo_(&word, 4608) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    const char *p = *cursor;
    while (*p && charInSet((unsigned char)*p, set))
        p++;
    size_t n = 0;
    for (; *p && !charInSet((unsigned char)*p, set); p++) {
        if (n + 1 >= word.size && growBufStep_(&word, 512) < 0) {
            zoerrno = ZOE_NO_MEM;
            *cursor = const_cast<char *>(p);
            return NULL;
        }
        word.data[n++] = *p;
    }
    word.data[n] = '\0';
    *cursor = const_cast<char *>(p);
    return n ? word.data : NULL;
}

char *getNextStr_(char **cursor, const char *quotes)
{
    static char token[2048];
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    char *p = *cursor;
    while (*p == ' ')
        p++;
    if (*p == '\0') {
        *cursor = p;
        return NULL;
    }

    size_t n = 0;
    if (quotes != NULL && *quotes && charInSet((unsigned char)*p, quotes)) {
        p++;
        // The set's order decides which quote closes, not the text's.
        const char *end = NULL;
        for (const char *q = quotes; *q && end == NULL; q++)
            end = vyd_strchr(p, *q);
        if (end == NULL || end == p) {
            *cursor = p;
            zoerrno = ZOE_BAD_STRING;
            return NULL;
        }
        size_t len = (size_t)(end - p);
        n = len < sizeof(token) - 1 ? len : sizeof(token) - 1;
        memcpy(token, p, n);
        p += len + 1;
    } else {
        while (*p && *p != ' ' && !charInSet((unsigned char)*p, quotes) && n + 1 < sizeof(token))
            token[n++] = *p++;
    }
    token[n] = '\0';
    *cursor = p;
    if (strspn(token, " ") == n) {
        zoerrno = ZOE_BAD_STRING;
        return NULL;
    }
    return token;
}

// The buffer of a joined value: 512 bytes for a short first part, else
// twice its length, grown by the next word's length plus 512. A buffer an
// earlier value left that large already is taken as it is.
static int startValue(growBuf_ *v, const char *first)
{
    size_t len = strlen(first);
    size_t want = len < 512 ? 512 : 2 * len + 1;
    if (v->size < want) {
        growBufFree_(v);
        if (growBufTo_(v, want) < 0)
            return -1;
    }
    memcpy(v->data, first, len + 1);
    return 0;
}

static int appendValue(growBuf_ *v, size_t *len, const char *sep, const char *word)
{
    size_t ls = strlen(sep), lw = strlen(word);
    if (*len + ls + lw + 1 > v->size && growBufStep_(v, lw + ls + 512) < 0)
        return -1;
    memcpy(v->data + *len, sep, ls);
    memcpy(v->data + *len + ls, word, lw + 1);
    *len += ls + lw;
    return 0;
}

// A value's first word: NULL when none is left (zoerrno 0), the word
// itself when it does not start with the opening character (*plain set),
// else the part after the opening character, taking the next word when the
// opening character stands alone (none: zoerrno 68).
static const char *openValue(char **cursor, char open, const char *word, int *plain,
                             char *(*next)(char **))
{
    *plain = 0;
    if (word == NULL)
        return NULL;
    if (word[0] != open) {
        *plain = 1;
        return word;
    }
    if (word[1] != '\0')
        return word + 1;
    const char *w = next(cursor);
    if (w == NULL)
        zoerrno = ZOE_CONF_SYNTAX;
    return w;
}

// Starts a joined value in value: 1 when its first part is there and more
// may follow; 0 when the scan ends at once with *result (a plain word, or
// NULL with zoerrno telling why).
static int beginValue(char **cursor, char open, growBuf_ *value, char *(*next)(char **),
                      char **result)
{
    *result = NULL;
    zoerrno = ZOE_NO_ERR;
    int plain;
    const char *w = openValue(cursor, open, next(cursor), &plain, next);
    if (w == NULL || plain) {
        *result = const_cast<char *>(w);
        return 0;
    }
    if (startValue(value, w) < 0) {
        zoerrno = ZOE_NO_MEM;
        return 0;
    }
    return 1;
}

static char *valueSyntaxError(growBuf_ *value)
{
    growBufFree_(value);
    zoerrno = ZOE_CONF_SYNTAX;
    return NULL;
}

char *getNextValueQ_(char **cursor, char open, char close)
{
    static growBuf_ scratch;
    static growBuf_ value;
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    zoerrno = ZOE_NO_ERR;
    // The scratch stays from call to call: a line is scanned value by value,
    // and a fresh buffer per value would be taken and cleared again each time.
    if (growBufTo_(&scratch, strlen(*cursor) + 512) < 0) {
        zoerrno = ZOE_NO_MEMORY;
        return NULL;
    }
    // The scratch buffer outsizes the rest of the text, so no word is cut.
    auto nextWord = [](char **c) -> char * { return getNextWord_r(c, scratch.data, scratch.size); };
    char *result;
    if (!beginValue(cursor, open, &value, nextWord, &result))
        return result;
    size_t len = strlen(value.data);
    char *at = vyd_strchr(value.data, close);
    for (;;) {
        if (at != NULL) {
            if (at[1] != '\0')
                return valueSyntaxError(&value);
            *at = '\0';
            return value.data;
        }
        const char *w = nextWord(cursor);
        if (w == NULL)
            return valueSyntaxError(&value);
        if (w[0] == close && w[1] == '\0')
            return value.data;
        size_t from = len + 1;
        if (appendValue(&value, &len, " ", w) < 0)
            return value.data;
        // Earlier parts hold no closing character: look in the new word only.
        at = vyd_strrchr(value.data + from, close);
    }
}

char *getNextValueQ2_(char **cursor, char open, char close)
{
    static growBuf_ value;
    growBufFree_(&value);
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    zoerrno = ZOE_NO_ERR;
    char *p = *cursor;
    while (isWhite((unsigned char)*p))
        p++;
    if (*p == '\0') {
        *cursor = p;
        return NULL;
    }
    if (growBufTo_(&value, 512) < 0) {
        zoerrno = ZOE_NO_MEM;
        return NULL;
    }
    size_t n = 0;
    int enclosed = *p == open;
    if (enclosed)
        p++;
    for (; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (enclosed && c == (unsigned char)close)
            break;
        if (isWhite(c)) {
            if (!enclosed)
                break;
            continue;
        }
        if (n + 1 >= value.size && growBufStep_(&value, 512) < 0)
            break;
        value.data[n++] = (char)c;
    }
    value.data[n] = '\0';
    if (!enclosed) {
        *cursor = p;
        zoerrno = ZOE_BAD_STRING;
        return value.data;
    }
    if (*p != close) {
        *cursor = p;
        return valueSyntaxError(&value);
    }
    *cursor = p + 1;
    return value.data;
}

char *getNextValueQEx_(char **cursor, char open, char close)
{
    static growBuf_ value;
    char *result;
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    if (!beginValue(cursor, open, &value, getNextWord_, &result))
        return result;
    size_t len = strlen(value.data), from = 0;
    int level = 0;
    for (;;) {
        for (char *c = value.data + from; *c; c++) {
            if (*c == open) {
                level++;
            } else if (*c == close) {
                if (level == 0) {
                    *c = '\0';
                    return value.data;
                }
                level--;
            } else if (isSHIFT_JIS(c)) {
                c++;
            }
        }
        const char *w = getNextWord_(cursor);
        if (w == NULL)
            return valueSyntaxError(&value);
        // A closing character standing alone adds no blank before the end.
        if (level == 0 && w[0] == close && w[1] == '\0')
            return value.data;
        from = len + 1;
        if (appendValue(&value, &len, " ", w) < 0)
            return value.data;
    }
}

char *getNextValueQLong_(char **cursor, char open, char close)
{
    static growBuf_ value;
    char *result;
    if (cursor == NULL || *cursor == NULL)
        return NULL;
    if (!beginValue(cursor, open, &value, getNextWord_, &result))
        return result;
    char *at = vyd_strchr(value.data, close);
    if (at != NULL) {
        *at = '\0';
        return value.data;
    }
    size_t len = strlen(value.data);
    for (const char *w; (w = getNextWordNoStrip_(cursor)) != NULL;) {
        // Joined words keep their own leading white space, so only a word
        // that is the close character with nothing before it ends the value
        // here; "(a b )" gives "a b ", the text between the two characters.
        if (w[0] == close && w[1] == '\0')
            return value.data;
        size_t from = len;
        if (appendValue(&value, &len, "", w) < 0)
            return value.data;
        at = vyd_strrchr(value.data + from, close);
        if (at != NULL) {
            *at = '\0';
            return value.data;
        }
    }
    return valueSyntaxError(&value);
}

int stripQStr(const char *in, char *out)
{
    if (in == NULL || out == NULL)
        return -1;
    const char *q = strchr(in, '"');
    if (q == NULL)
        return -1;
    const char *p = q + 1;
    for (; *p; p++) {
        if (*p == '"') {
            if (p[1] != '"') {
                *out = '\0';
                return (int)(p + 1 - in);
            }
            p++;
        }
        *out++ = *p;
    }
    *out = '\0';
    return -1;
}

int addQStr(FILE *fp, const char *text)
{
    if (fp == NULL || text == NULL)
        return -1;
    if (fputs(" \"", fp) == EOF)
        return -1;
    // Runs up to and including each quote go out whole; the quote is then
    // written once more, doubled as the reader expects.
    for (const char *p = text; *p;) {
        const char *quote = strchr(p, '"');
        size_t run = quote != NULL ? (size_t)(quote - p) + 1 : strlen(p);
        if (fwrite(p, 1, run, fp) != run || (quote != NULL && putc('"', fp) == EOF))
            return -1;
        p += run;
    }
    return putc('"', fp) == EOF ? -1 : 0;
}

char *stripBlanksBetweenBrackets(const char *text)
{
    static char *stripped;
    if (text == NULL)
        return NULL;
    if (vyd_strchr(text, '[') == NULL)
        return strdup(text);
    free(stripped);
    size_t len = strlen(text);
    stripped = (char *)malloc(len + 1);
    if (stripped == NULL)
        return NULL;
    char *out = stripped;
    int inBracket = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '[')
            inBracket = 1;
        else if (*p == ']')
            inBracket = 0;
        else if (*p == ' ' && inBracket)
            continue;
        *out++ = *p;
    }
    *out = '\0';
    return stripped;
}

char *reverse_strstr(const char *text, const char *part)
{
    if (text == NULL || part == NULL)
        return NULL;
    const char *last = NULL;
    const char *end = text + strlen(text);
    for (const char *hit = strstr(text, part); hit != NULL;
         hit = hit < end ? strstr(hit + 1, part) : NULL)
        last = hit;
    return const_cast<char *>(last);
}

std::string stripWhite_(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && isspace((unsigned char)s[b]))
        b++;
    while (e > b && isspace((unsigned char)s[e - 1]))
        e--;
    return s.substr(b, e - b);
}
