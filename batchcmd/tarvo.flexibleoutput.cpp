// The flexible output: the column table (one row per job field a format
// string may name, with the reply fields it needs and its value callback,
// checked and indexed by name once at start-up), the format-string parser,
// and each job printed as one table line or one JSON object.
#include "tarvo.flexibleoutput.h"

#include <ctype.h>
#include <stdint.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <initializer_list>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <json-c/json.h>

#include "lib.misc.h"
#include "lib.table.h"
#include "zuk.report.h"
#include "tarvo.flexiblevalues.h"

hTab _keywordsHT;

// The index only points at the rows; freeing it keeps them (the table's
// release mode HTAB_KEEP_DATA does what this function stands for).
void *_emptyFunc(void *p)
{
    return p;
}

void *_cmd_malloc(size_t size, const char *caller)
{
    void *p = malloc(size > 0 ? size : 1);
    if (p == NULL) {
        fprintf(stderr, "%s: %s() failed.", caller, "malloc");
        exit(-1);
    }
    return p;
}

static int failKeywords(const char *fmt, const char *a, int b)
{
    fprintf(stderr, fmt, a, b);
    h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
    return -1;
}

int _initKeywordsHT(struct columnDef *table, int rows)
{
    h_initTab_(&_keywordsHT, 2 * rows);
    for (int r = 0; r < rows; r++) {
        struct columnDef *row = &table[r];
        const char *first = row->names[0] != NULL ? row->names[0] : "";
        if (row->width < 1 || row->width > COLUMN_MAX_WIDTH)
            return failKeywords("Recomended width for %s must be between 1 and %d.\n", first,
                                COLUMN_MAX_WIDTH);
        if (row->setFields == NULL || row->getValue == NULL)
            return failKeywords("Except print(), other callback functions of %s cannot be NULL.\n",
                                first, 0);
        int n = 0;
        for (; n <= COLUMN_MAX_NAMES && row->names[n] != NULL; n++) {
            const char *name = row->names[n];
            if (n == COLUMN_MAX_NAMES)
                return failKeywords("Number of name(%s) must be between 1 and %d.\n", name,
                                    COLUMN_MAX_NAMES);
            size_t len = strlen(name);
            if (len == 0 || len > COLUMN_MAX_NAME_LEN)
                return failKeywords("Length of name(%s) must be between 1 and %d.\n", name,
                                    COLUMN_MAX_NAME_LEN);
            if (strstr(name, "delimiter") != NULL) {
                fprintf(stderr, "%s can not occur in keyword(%s).\n", "delimiter", name);
                h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
                return -1;
            }
            int isNew = 0;
            hEnt *ent = h_addEnt_(&_keywordsHT, name, &isNew);
            if (!isNew)
                return failKeywords("One name(%s) can not be used twice.\n", name, 0);
            ent->data = row;
        }
        if (n == 0) {
            fprintf(stderr, "No.%d column has no name.\n", r);
            h_freeTab_(&_keywordsHT, HTAB_KEEP_DATA);
            return -1;
        }
    }
    return 0;
}

int init_flexibleoutput(struct columnDef *table, int rows)
{
    if (table == NULL || rows < 1)
        return -1;
    return _initKeywordsHT(table, rows);
}

/* ---- Format strings ------------------------------------------------------ */

struct columnFormat colFmt[MAX_COLUMN_FORMATS];
int nColFmt = 0;
struct columnFormat *_colFmt = NULL;
int _nColFmt = -1;

#define DELIMITER_WORD "delimiter"
#define DELIMITER_WORD_LEN 9
// delimiter=, a quote, one character and the same quote.
#define DELIMITER_SETTING_LEN (DELIMITER_WORD_LEN + 4)

static bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

int _isSpaceString(const char *s)
{
    if (s == NULL)
        return 1;
    for (; *s != '\0'; s++)
        if (!isspace((unsigned char)*s))
            return 0;
    return 1;
}

static void copyCase(const char *src, char *dst, int size, int (*change)(int))
{
    if (src == NULL || dst == NULL || size < 1)
        return;
    int i = 0;
    for (; i < size - 1 && src[i] != '\0'; i++) {
        unsigned char c = (unsigned char)src[i];
        dst[i] = isascii(c) ? (char)change(c) : (char)c;
    }
    dst[i] = '\0';
}

void _toLowerString(const char *src, char *dst, int size)
{
    copyCase(src, dst, size, tolower);
}

void _toUpperString(const char *src, char *dst, int size)
{
    copyCase(src, dst, size, toupper);
}

void _selfDisappear(char *at, int count)
{
    size_t len = strlen(at);
    size_t n = count < 0 ? 0 : (size_t)count > len ? len : (size_t)count;
    memmove(at, at + n, len - n + 1);
}

int _isDelimiter(const char *s, const char *at, char *delimiter)
{
    if (s == NULL || at == NULL || delimiter == NULL)
        return 0;
    if (at != s && !isspace((unsigned char)at[-1]))
        return 0;
    // strnlen stops at the end: a setting cut short by it is invalid.
    if (strnlen(at, DELIMITER_SETTING_LEN) < DELIMITER_SETTING_LEN)
        return 0;
    const char *p = at + DELIMITER_WORD_LEN;
    if (p[0] != '=' || (p[1] != '\'' && p[1] != '"') || p[3] != p[1])
        return 0;
    if (p[4] != '\0' && !isspace((unsigned char)p[4]))
        return 0;
    *delimiter = p[2];
    return 1;
}

int _getAndRemoveDelimiter(char *copy, char *delimiter)
{
    char *at = strstr(copy, DELIMITER_WORD);
    if (at == NULL)
        return 0;
    if (!_isDelimiter(copy, at, delimiter)) {
        fputs("The delimiter in the format string is invalid.\n", stderr);
        return -1;
    }
    _selfDisappear(at, DELIMITER_SETTING_LEN);
    if (strstr(copy, DELIMITER_WORD) != NULL) {
        fputs("You cannot specify the delimiter more than once in the format string.\n", stderr);
        return -1;
    }
    return 1;
}

// A width of decimal digits only, 1 to COLUMN_MAX_WIDTH; -1 otherwise.
static int widthOf(const char *text)
{
    if (*text == '\0')
        return -1;
    long value = 0;
    for (; *text != '\0'; text++) {
        if (!isdigit((unsigned char)*text))
            return -1;
        value = value * 10 + (*text - '0');
        if (value > COLUMN_MAX_WIDTH)
            return -1;
    }
    return value >= 1 ? (int)value : -1;
}

int _getColumnFormat(char *field, int noHeader, char delimiter, struct columnFormat *rec)
{
    char *colon = strchr(field, ':');
    if (colon != NULL)
        *colon = '\0';
    char key[COLUMN_MAX_NAME_LEN + 1];
    _toLowerString(field, key, sizeof(key));
    hEnt *ent = h_getEnt_(&_keywordsHT, key);
    if (ent == NULL) {
        fprintf(stderr, "<%s> in the format string is not a valid field name.\n", field);
        return -1;
    }
    struct columnDef *row = (struct columnDef *)ent->data;
    int width = colon != NULL ? row->width : 0;
    int align = COLUMN_ALIGN_LEFT;
    if (colon != NULL && colon[1] != '\0') {
        const char *spec = colon + 1;
        if (*spec == '-') {
            align = COLUMN_ALIGN_RIGHT;
            spec++;
        }
        if (*spec != '\0') {
            width = widthOf(spec);
            if (width < 0) {
                fprintf(stderr,
                        "The specified width of the <%s> field in the format string is incorrect. The width must "
                        "be an integer between 1 and %d.\n",
                        field, COLUMN_MAX_WIDTH);
                return -1;
            }
        }
    }
    memset(rec, 0, sizeof(*rec));
    snprintf(rec->name, sizeof(rec->name), "%s", field);
    if (!noHeader)
        _toUpperString(row->names[0], rec->header, sizeof(rec->header));
    rec->width = width;
    rec->align = align;
    rec->emptyChar = '-';
    rec->delimiter = delimiter;
    rec->row = row;
    return 0;
}

char *_prepareFormatString(const char *format, const void *cols, char *delimiter)
{
    if (format == NULL || *format == '\0' || strlen(format) > FORMAT_STRING_MAX) {
        fprintf(stderr, "The length of format string must be an integer between 1 and %d.\n", FORMAT_STRING_MAX);
        return NULL;
    }
    if (_keywordsHT.numEnts < 1) {
        fputs("Flexible output framework is not initialized.\n", stderr);
        return NULL;
    }
    if (_isSpaceString(format)) {
        fputs("You cannot specify just the space in the format string. Specify at least one field to display.\n",
              stderr);
        return NULL;
    }
    if (cols == NULL)
        return NULL;
    char *copy = strdup(format);
    if (copy == NULL)
        _cmd_malloc((size_t)-1, "parseFormatString");
    *delimiter = ' ';
    if (_getAndRemoveDelimiter(copy, delimiter) < 0) {
        free(copy);
        return NULL;
    }
    return copy;
}

int parseFormatString(const char *format, int noHeader, struct columnFormat *cols)
{
    char delimiter = ' ';
    char *copy = _prepareFormatString(format, cols, &delimiter);
    if (copy == NULL)
        return -1;
    _colFmt = cols;
    int count = 0;
    bool any = false;
    char *cursor = copy;
    while (count >= 0) {
        while (isBlankOrTab(*cursor))
            cursor++;
        if (*cursor == '\0')
            break;
        char *field = cursor;
        while (*cursor != '\0' && !isBlankOrTab(*cursor))
            cursor++;
        if (*cursor != '\0')
            *cursor++ = '\0';
        any = true;
        // 2048 characters hold at most 1024 fields.
        if (count >= MAX_COLUMN_FORMATS || _getColumnFormat(field, noHeader, delimiter, &cols[count]) < 0)
            count = -1;
        else
            count++;
    }
    free(copy);
    if (!any) {
        fputs("You cannot specify just the delimiter in the format string. Specify at least one field to "
              "display.\n",
              stderr);
        return -1;
    }
    _nColFmt = count;
    return count;
}

/* ---- Table and JSON output ------------------------------------------------- */

#define VALUE_BUFFER_SIZE 4096

struct json_object *json_hrusage = NULL;
int Jflag = 0;
char *the_local_cluster_name = NULL;
struct jobInfoHead *tmpHeadForSingleReason = NULL;
static int headerLinePending = 1;

// The value buffer of one job: the caller's area of VALUE_BUFFER_SIZE
// bytes (a table line writes its values straight where they are shown),
// or a larger one for the rest of the job once a value did not fit.
struct valueBuffer {
    char *big;
    int bigSize;
};

static void startValues(struct valueBuffer *vb)
{
    vb->big = NULL;
    vb->bigSize = 0;
}

static void endValues(struct valueBuffer *vb)
{
    if (vb->big != NULL) {
        free(vb->big);
        startValues(vb);
    }
}

// After a first call of a column's callback that did not give the whole
// text (`n` is its answer, `text` the buffer it had): the text in a buffer
// of its size, or NULL after a message.
static char *valueOfRest(struct valueBuffer *vb, const struct columnDef *row, struct jobInfoEnt *job,
                         const char *caller, const char *text, int n)
{
    if (n < 0) {
        fprintf(stderr, "\n%s: Failed to get the value of %s: %s.\n", caller, row->names[0], text);
        return NULL;
    }
    free(vb->big);
    vb->bigSize = n + 1;
    vb->big = (char *)_cmd_malloc((size_t)vb->bigSize, caller);
    vb->big[0] = '\0';
    n = row->getValue(job, vb->big, vb->bigSize);
    if (n < 0) {
        fprintf(stderr, "\n%s: Failed to get the value of %s: %s.\n", caller, row->names[0], vb->big);
        return NULL;
    }
    if (n >= vb->bigSize) {
        fprintf(stderr, "\n%s: Failed to get the value of %s after two attempts.\n", caller, row->names[0]);
        return NULL;
    }
    return vb->big;
}

// The column's text for this job and its length, or NULL after a message.
// A job column's callback answers its text's length, or 0 for a text that
// surely fits, which is measured; so is the text of a column with a unit.
// `home` holds VALUE_BUFFER_SIZE bytes.
static inline char *valueOf(struct valueBuffer *vb, const struct columnFormat *col, struct jobInfoEnt *job,
                            const char *caller, char *home, size_t *length, bool forUnit)
{
    const struct columnDef *row = col->row;
    char *text = vb->big != NULL ? vb->big : home;
    int size = vb->big != NULL ? vb->bigSize : VALUE_BUFFER_SIZE;
    int n = row->getValue(job, text, size);
    if (n >= 0 && n < size) {
        *length = forUnit || n == 0 ? strlen(text) : (size_t)n;
        return text;
    }
    text = valueOfRest(vb, row, job, caller, text, n);
    if (text != NULL)
        *length = strlen(text);
    return text;
}

// A table line collects its pieces and goes out in one write; a piece
// printed outside a line goes out at once. The command is single-threaded:
// neither takes the stream's lock for each piece.
struct lineBuffer {
    char *text = NULL;
    size_t len = 0, room = 0;
    bool collecting = false;
};
static lineBuffer line;

static void growLine(size_t more)
{
    size_t room = std::max(line.room * 2, line.len + more);
    char *text = (char *)_cmd_malloc(room, "display_flexibleOutput");
    if (line.len > 0)
        memcpy(text, line.text, line.len);
    free(line.text);
    line.text = text;
    line.room = room;
}

static inline void lineRoom(size_t more)
{
    if (line.room - line.len < more)
        growLine(more);
}

// Room at the line's end for a value and its column around it; a text
// that stands there already stays in place (see printPiece).
static inline char *lineEnd(void)
{
    lineRoom(2 * VALUE_BUFFER_SIZE + 2);
    return line.text + line.len;
}

static void putPiece(const char *text, size_t len)
{
    if (!line.collecting) {
        prtRaw_(text, len);
        return;
    }
    lineRoom(len);
    if (text != line.text + line.len)
        memmove(line.text + line.len, text, len);
    line.len += len;
}

static void putBlanks(int n)
{
    static const char blanks[] = "                                                                ";
    const int chunk = (int)sizeof(blanks) - 1;
    for (; n > 0; n -= chunk)
        putPiece(blanks, (size_t)(n < chunk ? n : chunk));
}

static void startLine(void)
{
    line.len = 0;
    line.collecting = true;
}

static void endLine(void)
{
    line.collecting = false;
    prtRaw_(line.text, line.len);
}

// print_default of a text whose length is known. In a line the text may
// stand at the line's end already (written there by its value callback):
// it is moved to its place before the blanks are written around it.
static void printPiece(const char *text, size_t len, const struct columnFormat *fmt)
{
    char empty[2] = {fmt->emptyChar, '\0'};
    int align = fmt->align;
    if (text == NULL || len == 0) {
        text = empty;
        len = 1;
        align = COLUMN_ALIGN_CENTER;
    }
    if (fmt->width <= 0) {
        putPiece(text, len);
        return;
    }
    int width = fmt->width;
    int shown = len > (size_t)width ? width : (int)len;
    int offset = align == COLUMN_ALIGN_RIGHT ? width - shown : align == COLUMN_ALIGN_CENTER ? (width - shown) / 2 : 0;
    if (!line.collecting) {
        putBlanks(offset);
        putPiece(text, (size_t)shown);
        putBlanks(width - offset - shown);
        return;
    }
    lineRoom((size_t)width);
    char *at = line.text + line.len;
    memmove(at + offset, text, (size_t)shown);
    memset(at, ' ', (size_t)offset);
    memset(at + offset + shown, ' ', (size_t)(width - offset - shown));
    line.len += (size_t)width;
}

void print_default(char *value, struct columnFormat *fmt)
{
    printPiece(value, value != NULL ? strlen(value) : 0, fmt);
}

void _displayHeaders(struct columnFormat *cols, int n)
{
    for (int i = 0; i < n; i++) {
        const char *fixed = cols[i].row != NULL ? cols[i].row->fixedHeader : NULL;
        char text[COLUMN_MAX_NAME_LEN + 1];
        snprintf(text, sizeof(text), "%s", fixed != NULL ? fixed : cols[i].header);
        print_default(text, &cols[i]);
        if (i < n - 1)
            outPutc_(stdoutBuffer_, cols[i].delimiter);
    }
}

// The unit-aware printers tell the value callback which column it fills:
// the record's fourth int word holds the column number.
static void setColumnNumber(void *record, int column, bool forUnit)
{
    if (forUnit)
        ((int *)record)[3] = column;
}

// A column's unit follows every value but "-" and the empty one; the
// auto-scale units are never shown.
static std::string withUnit(const char *value, const struct columnFormat *col)
{
    std::string text = value;
    if (col->unit[0] != '\0' && strcmp(col->unit, "S") != 0 && strcmp(col->unit, "D") != 0 && !text.empty() &&
        text != "-")
        text += col->unit;
    return text;
}

// The member names of one column list: kept for the life of the process,
// since every record made with them holds them without a copy. A key
// chosen twice is one member, that of the key's first column.
struct jsonKeySet {
    std::vector<std::string> headers;
    std::vector<const struct columnDef *> rows;
    std::vector<std::string> keys;
    std::vector<int> memberOf;   // the first column of each column's key
    std::vector<char> usageKey;  // the key the per-host usage object takes
    bool distinct;
};

static bool sameColumns(const jsonKeySet &set, const struct columnFormat *cols, int n)
{
    if (set.headers.size() != (size_t)n)
        return false;
    for (int i = 0; i < n; i++)
        if (set.rows[(size_t)i] != cols[i].row || strcmp(set.headers[(size_t)i].c_str(), cols[i].header) != 0)
            return false;
    return true;
}

static const jsonKeySet &jsonKeysOf(const struct columnFormat *cols, int n)
{
    static std::list<jsonKeySet> sets;
    if (!sets.empty() && sameColumns(sets.back(), cols, n))
        return sets.back();
    for (const jsonKeySet &set : sets)
        if (sameColumns(set, cols, n))
            return set;
    jsonKeySet set{{}, {}, {}, {}, {}, true};
    std::unordered_map<std::string, int> firstColumn;
    for (int i = 0; i < n; i++) {
        // Under -noheader the headers are empty; the keys stay the columns'
        // names so that no member overwrites another.
        char key[COLUMN_MAX_NAME_LEN + 1];
        if (cols[i].header[0] != '\0')
            snprintf(key, sizeof(key), "%s", cols[i].header);
        else
            _toUpperString(cols[i].row->names[0], key, sizeof(key));
        set.headers.push_back(cols[i].header);
        set.rows.push_back(cols[i].row);
        set.keys.push_back(key);
        set.usageKey.push_back(strcmp(key, "HRUSAGE") == 0);
        int first = firstColumn.emplace(key, i).first->second;
        set.memberOf.push_back(first);
        set.distinct = set.distinct && first == i;
    }
    sets.push_back(std::move(set));
    return sets.back();
}

// The text a kept member holds, when short: a listing's values mostly
// repeat from record to record, and a member whose text stays is left as
// it is.
#define KEPT_TEXT_ROOM 24
struct keptText {
    int len;   // -1: not known
    char text[KEPT_TEXT_ROOM];
};

// Whether the n bytes (at most KEPT_TEXT_ROOM) at a and b are the same:
// a few words, without a call.
static inline bool sameKeptText_(const char *a, const char *b, size_t n)
{
    if (n >= 8) {
        uint64_t a0, a1, a2, b0, b1, b2;
        memcpy(&a0, a, 8), memcpy(&b0, b, 8);
        memcpy(&a1, a + n / 2 - 4, 8), memcpy(&b1, b + n / 2 - 4, 8);
        memcpy(&a2, a + n - 8, 8), memcpy(&b2, b + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    if (n >= 4) {
        uint32_t a0, a1, b0, b1;
        memcpy(&a0, a, 4), memcpy(&b0, b, 4);
        memcpy(&a1, a + n - 4, 4), memcpy(&b1, b + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

// Sets the member of column i from its value; false after a message when
// the value cannot be had. See fillJsonRecord.
static bool fillJsonMember_(struct json_object *object, struct json_object **members, struct keptText *texts,
                            const jsonKeySet &keys, struct valueBuffer *vb, char *home, void *record,
                            struct columnFormat *cols, int i, const char *caller, bool hrusage, bool forUnit)
{
    struct jobInfoEnt *job = (struct jobInfoEnt *)record;
    // A key chosen twice keeps its later value; distinct keys need no look-up.
    unsigned addFlags = JSON_C_OBJECT_ADD_CONSTANT_KEY | (keys.distinct ? JSON_C_OBJECT_ADD_KEY_IS_NEW : 0);
    setColumnNumber(record, i, forUnit);
    size_t len = 0;
    char *value = valueOf(vb, &cols[i], job, caller, home, &len, forUnit);
    if (value == NULL)
        return false;
    const char *key = keys.keys[(size_t)i].c_str();
    size_t at = (size_t)keys.memberOf[(size_t)i];
    struct json_object **kept = members != NULL ? &members[at] : NULL;
    if (texts != NULL)
        texts[at].len = -1;
    struct json_object *member;
    if (hrusage && json_hrusage != NULL && keys.usageKey[(size_t)i]) {
        member = json_object_get(json_hrusage);
    } else {
        std::string united;
        const char *text = value;
        if (forUnit) {
            united = strcmp(value, "-") == 0 ? "" : withUnit(value, &cols[i]);
            text = united.c_str();
            len = united.size();
        }
        // A kept member is a text but under the usage key, which may
        // hold the usage object. (Setting a text costs less than
        // finding first whether it is the one held.)
        if (kept != NULL && (!keys.usageKey[(size_t)i] || json_object_is_type(*kept, json_type_string))) {
            json_object_set_string_len(*kept, text, (int)len);
            return true;
        }
        member = json_object_new_string_len(text, (int)len);
    }
    json_object_object_add_ex(object, key, member, kept != NULL ? JSON_C_OBJECT_ADD_CONSTANT_KEY : addFlags);
    if (kept != NULL)
        *kept = member;
    return true;
}

// Sets the members of `object` from the columns' values; false after a
// message when a value cannot be had. With `members` (one per column, at
// its key's first column) the object is one kept from job to job: a text
// member takes the new text in place, so that no member is made anew;
// `texts` (as `members`) then holds what each of them shows.
static bool fillJsonRecord(struct json_object *object, struct json_object **members, struct keptText *texts,
                           const jsonKeySet &keys, void *record, struct columnFormat *cols, int n,
                           const char *caller, bool hrusage, bool forUnit)
{
    struct jobInfoEnt *job = (struct jobInfoEnt *)record;
    struct valueBuffer vb;
    startValues(&vb);
    char home[VALUE_BUFFER_SIZE];
    bool ok = true;
    for (int i = 0; ok && i < n; i++) {
        // A text column of a kept record, most of a listing's members.
        if (members == NULL || forUnit || vb.big != NULL || keys.usageKey[(size_t)i]) {
            ok = fillJsonMember_(object, members, texts, keys, &vb, home, record, cols, i, caller, hrusage, forUnit);
            continue;
        }
        const struct columnDef *row = cols[i].row;
        int got = row->getValue(job, home, VALUE_BUFFER_SIZE);
        const char *text = home;
        size_t len = (size_t)got;
        if (got == 0) {
            len = strlen(home);
        } else if (got < 0 || got >= VALUE_BUFFER_SIZE) {
            text = valueOfRest(&vb, row, job, caller, home, got);
            ok = text != NULL;
            if (!ok)
                break;
            len = strlen(text);
        }
        size_t at = (size_t)keys.memberOf[(size_t)i];
        struct keptText &shown = texts[at];
        if ((size_t)shown.len == len && sameKeptText_(shown.text, text, len))
            continue;
        json_object_set_string_len(members[at], text, (int)len);
        shown.len = len <= KEPT_TEXT_ROOM ? (int)len : -1;
        if (len <= KEPT_TEXT_ROOM)
            copyShortRun_(shown.text, text, len);
    }
    endValues(&vb);
    return ok;
}

static struct json_object *jsonRecord(void *record, struct columnFormat *cols, int n, const char *caller,
                                      bool hrusage, bool forUnit)
{
    if (record == NULL || cols == NULL || n < 1)
        return NULL;
    struct json_object *object = json_object_new_object();
    if (!fillJsonRecord(object, NULL, NULL, jsonKeysOf(cols, n), record, cols, n, caller, hrusage, forUnit)) {
        json_object_put(object);
        return NULL;
    }
    return object;
}

struct json_object *displayJobsWithJson(struct jobInfoEnt *job, struct columnFormat *cols, int n)
{
    return jsonRecord(job, cols, n, "displayJobs_CJSON", true, false);
}

struct json_object *display_JSON_Records(struct jobInfoEnt *job, struct columnFormat *cols, int n)
{
    return jsonRecord(job, cols, n, "display_JSON_Records", false, false);
}

struct json_object *display_JSON_Records_ForUnit(void *record, struct columnFormat *cols, int n)
{
    return jsonRecord(record, cols, n, "display_JSON_Records_ForUnit", false, true);
}

// One table line, after the header line when it is still due. (Made
// for the plain and the unit printer each: a plain line is most of a
// listing.)
static inline void printLine(void *record, struct columnFormat *cols, int n,
                                                             const char *caller, int *headerPending, bool forUnit)
{
    if (record == NULL || cols == NULL || n < 1)
        return;
    if (*headerPending && cols[0].header[0] != '\0') {
        *headerPending = 0;
        _displayHeaders(cols, n);
        outPutc_(stdoutBuffer_, '\n');
    }
    struct jobInfoEnt *job = (struct jobInfoEnt *)record;
    struct valueBuffer vb;
    startValues(&vb);
    startLine();
    std::string copy;
    // Every column is followed by its delimiter; the last one's becomes
    // the line's end. Between two columns the line's end is `at` alone.
    lineEnd();
    char *at = line.text + line.len;
    for (int i = 0; i < n; i++) {
        const struct columnFormat *col = &cols[i];
        const struct columnDef *row = col->row;
        if ((size_t)(line.text + line.room - at) < 2 * VALUE_BUFFER_SIZE + 2) {
            line.len = (size_t)(at - line.text);
            at = lineEnd();
        }
        setColumnNumber(record, i, forUnit);
        // Most columns show their text as it is, without a width: the
        // callback writes it where it stands in the line.
        size_t len = 0;
        char *value;
        if (!forUnit && col->width <= 0 && vb.big == NULL && (row->print == NULL || row->print == print_name)) {
            int got = row->getValue(job, at, VALUE_BUFFER_SIZE);
            if (got > 0 && got < VALUE_BUFFER_SIZE) {
                at += got;
                *at++ = col->delimiter;
                continue;
            }
            if (got == 0 && at[0] == '\0') {
                *at++ = col->emptyChar;   // as printPiece shows an empty value
                *at++ = col->delimiter;
                continue;
            }
            value = got == 0 ? at : valueOfRest(&vb, row, job, caller, at, got);
            if (value != NULL)
                len = strlen(value);
        } else {
            value = valueOf(&vb, col, job, caller, at, &len, forUnit);
        }
        char *home = at;
        line.len = (size_t)(at - line.text);
        if (value == NULL) {
            // The line stays unfinished, as the message says.
            endLine();
            endValues(&vb);
            return;
        }
        void (*print)(char *, struct columnFormat *) = row->print;
        // A name that fits its column shows as it is.
        if (print == print_name && (col->width <= 0 || len <= (size_t)col->width))
            print = NULL;
        if (forUnit || print != NULL) {
            // A callback prints into the line: the value leaves its place.
            copy.assign(value, len);
            if (forUnit)
                copy = withUnit(copy.c_str(), col);
            if (print != NULL)
                print(copy.data(), &cols[i]);
            else
                printPiece(copy.data(), copy.size(), col);
        } else if (value == home && len > 0 && col->width <= 0) {
            line.len += len;   // the value as it is, where it stands
        } else {
            printPiece(value, len, col);
        }
        lineRoom(1);
        line.text[line.len++] = col->delimiter;
        at = line.text + line.len;
    }
    at[-1] = '\n';
    line.len = (size_t)(at - line.text);
    endLine();
    endValues(&vb);
}

void display_flexibleOutput(struct jobInfoEnt *job, struct columnFormat *cols, int n)
{
    printLine(job, cols, n, "display_flexibleOutput", &headerLinePending, false);
}

void display_flexibleOutput_ForUnit(void *record, struct columnFormat *cols, int n)
{
    static int unitHeaderPending = 1;
    printLine(record, cols, n, "display_flexibleOutput_ForUnit", &unitHeaderPending, true);
}

int _isToken(const char *s, const char *at, int len)
{
    if (s == NULL || at == NULL || len < 1)
        return 0;
    if (at != s && !isspace((unsigned char)at[-1]))
        return 0;
    return at[len] == '\0' || isspace((unsigned char)at[len]);
}

static bool holdsToken(const char *list, const char *word)
{
    int len = (int)strlen(word);
    for (const char *at = strstr(list, word); at != NULL && len > 0; at = strstr(at + 1, word))
        if (_isToken(list, at, len))
            return true;
    return false;
}

char *getUnsuptKeyword(int firstUnknown)
{
    if (firstUnknown < 1 || _colFmt == NULL || _nColFmt < 1)
        return NULL;
    size_t size = (size_t)_nColFmt * (COLUMN_MAX_NAME_LEN + 1) + 1;
    char *list = (char *)_cmd_malloc(size, "getUnsupportKeyword");
    list[0] = '\0';
    size_t used = 0;
    for (int i = 0; i < _nColFmt; i++) {
        int marks[NUM_REPLY_FIELDS] = {0};
        _colFmt[i].row->setFields(marks);
        bool needsUnknown = false;
        for (int f = firstUnknown; f < NUM_REPLY_FIELDS && !needsUnknown; f++)
            needsUnknown = marks[f] != 0;
        if (!needsUnknown || holdsToken(list, _colFmt[i].name))
            continue;
        used += (size_t)snprintf(list + used, size - used, "%s ", _colFmt[i].name);
    }
    if (used > 0)
        list[used - 1] = '\0';
    return list;
}

int jsonOutputApplies(const struct tarvoOptions *opt)
{
    return opt->jsonOption == TARVO_JSON_OPTION && !conflict_with_O && !ignore_formatstring_in_env;
}

// The document's records, each printed by json-c where it stands in the
// document, go to an unnamed temporary file as they come: the job count
// goes before them and is known only at the end. Without such a file, or
// once a write to it fails, the rest of the text is held in memory.
struct jsonDocument {
    bool open = false;
    int records = 0;
    int spill = -1;          // the temporary file, -1 when none
    bool spillTried = false;
    bool spillFailed = false;   // a write to it failed: no more go there
    off_t spilled = 0;       // bytes surely written to it
    std::string pending;     // text not written to the file
    std::string separator;   // between two records
    // Records are printed a batch at a time as the elements of an array
    // inside an array, two levels deep as in the document's records
    // array, so that json-c indents them as they stand there; the frame's
    // own text around them is left out.
    struct json_object *frame = NULL;
    struct json_object *slot = NULL;   // the inner array: the batch
    int batched = 0;
    int batch = 0;                     // the number of the batch being filled
    size_t head = 0, tail = 0;         // the frame's text before and after the records
    // The records of the jobs, a batch's worth, each kept with its members
    // from job to job, for the column list they were made for (a run's
    // list stays as parsed); a record waits in at most one batch.
    std::vector<struct json_object *> jobRecords;
    std::vector<int> jobRecordBatch;   // the batch each record was last put in
    size_t nextJobRecord = 0;
    const jsonKeySet *jobKeys = NULL;
    const struct columnFormat *jobCols = NULL;
    std::vector<struct json_object *> jobMembers;   // the members of each record, a column list each
    std::vector<struct keptText> jobTexts;          // what each of them shows
};
static jsonDocument jsonDoc;
#define JSON_SPILL_CHUNK (1 << 16)
#define JSON_BATCH 64

// Writes all of text at offset `at` of fd (or, at -1, where fd stands).
static int pwriteAll(int fd, const char *text, size_t len, off_t at)
{
    while (len > 0) {
        ssize_t n = at < 0 ? write(fd, text, len) : pwrite(fd, text, len, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        text += n;
        len -= (size_t)n;
        at = at < 0 ? at : at + n;
    }
    return 0;
}

static int openSpill(void)
{
    const char *dir = getenv("TMPDIR");
    std::string path = std::string(dir != NULL && *dir != '\0' ? dir : "/tmp") + "/tarvo-json-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

// The text json-c prints for the wrapper of `jobs` jobs whose record array
// holds `nulls` null elements.
static std::string wrapperText(int jobs, int nulls)
{
    struct json_object *wrapper = json_object_new_object();
    struct json_object *array = json_object_new_array();
    for (int i = 0; i < nulls; i++)
        json_object_array_add(array, NULL);
    json_object_object_add(wrapper, "COMMAND", json_object_new_string("tarvo"));
    json_object_object_add(wrapper, "JOBS", json_object_new_int(jobs));
    json_object_object_add(wrapper, "RECORDS", array);
    std::string text = json_object_to_json_string_ext(wrapper, JSON_C_TO_STRING_PRETTY);
    json_object_put(wrapper);
    return text;
}

static void spillPending(void)
{
    if (!jsonDoc.spillTried) {
        jsonDoc.spillTried = true;
        jsonDoc.spill = openSpill();
    }
    if (jsonDoc.spill < 0)
        return;
    if (pwriteAll(jsonDoc.spill, jsonDoc.pending.data(), jsonDoc.pending.size(), jsonDoc.spilled) < 0) {
        // What did not surely reach the file stays in memory; the file is
        // read back only up to what it held before.
        jsonDoc.spillFailed = true;
        return;
    }
    jsonDoc.spilled += (off_t)jsonDoc.pending.size();
    jsonDoc.pending.clear();
}

void createJsonWrapper(const struct tarvoOptions *opt)
{
    if (!jsonDoc.open) {
        jsonDoc = jsonDocument();
        jsonDoc.open = true;
        // The separator as json-c prints a record array.
        std::string two = wrapperText(0, 2);
        size_t first = two.find("null"), second = two.find("null", first + 4);
        jsonDoc.separator = two.substr(first + 4, second - first - 4);
        jsonDoc.frame = json_object_new_array();
        jsonDoc.slot = json_object_new_array();
        json_object_array_add(jsonDoc.frame, jsonDoc.slot);
        json_object_array_add(jsonDoc.slot, NULL);
        std::string one = json_object_to_json_string_ext(jsonDoc.frame, JSON_C_TO_STRING_PRETTY);
        jsonDoc.head = one.find("null");
        jsonDoc.tail = one.size() - jsonDoc.head - 4;
        json_object_array_del_idx(jsonDoc.slot, 0, 1);
    }
    if (jsonOutputApplies(opt))
        Jflag = 1;
}

int jsonDocumentOpen(void)
{
    return jsonDoc.open;
}

// Prints the batch's records into the document's text and empties it.
static void printBatch(void)
{
    if (jsonDoc.batched == 0)
        return;
    if (jsonDoc.records > 0)
        jsonDoc.pending += jsonDoc.separator;
    size_t len = 0;
    const char *text = json_object_to_json_string_length(jsonDoc.frame, JSON_C_TO_STRING_PRETTY, &len);
    jsonDoc.pending.append(text + jsonDoc.head, len - jsonDoc.head - jsonDoc.tail);
    json_object_array_del_idx(jsonDoc.slot, 0, (size_t)jsonDoc.batched);
    jsonDoc.records += jsonDoc.batched;
    jsonDoc.batched = 0;
    jsonDoc.batch++;
    if (jsonDoc.pending.size() >= JSON_SPILL_CHUNK && !jsonDoc.spillFailed)
        spillPending();
}

// Adds `record` (which the caller keeps) to the document.
static void appendRecord(struct json_object *record)
{
    json_object_array_add(jsonDoc.slot, json_object_get(record));
    if (++jsonDoc.batched == JSON_BATCH)
        printBatch();
}

void addJsonRecord(struct json_object *record)
{
    if (jsonDoc.open && record != NULL)
        appendRecord(record);
    json_object_put(record);
}

void addJobJsonRecord(struct jobInfoEnt *job, struct columnFormat *cols, int n)
{
    if (!jsonDoc.open || job == NULL || cols == NULL || n < 1) {
        addJsonRecord(displayJobsWithJson(job, cols, n));
        return;
    }
    bool sameList = jsonDoc.jobKeys != NULL && jsonDoc.jobCols == cols && jsonDoc.jobKeys->rows.size() == (size_t)n;
    if (sameList) {
        const struct columnDef *const *rows = jsonDoc.jobKeys->rows.data();
        for (int i = 0; i < n; i++)
            if (rows[i] != cols[i].row) {
                sameList = false;
                break;
            }
    }
    const jsonKeySet &keys = sameList ? *jsonDoc.jobKeys : jsonKeysOf(cols, n);
    jsonDoc.jobCols = cols;
    if (jsonDoc.jobKeys != &keys) {
        // The batch holds its records until it is printed.
        for (struct json_object *r : jsonDoc.jobRecords)
            json_object_put(r);
        jsonDoc.jobRecords.assign(JSON_BATCH, NULL);
        jsonDoc.jobRecordBatch.assign(JSON_BATCH, -1);
        jsonDoc.nextJobRecord = 0;
        jsonDoc.jobKeys = &keys;
        jsonDoc.jobMembers.assign((size_t)n * JSON_BATCH, NULL);
        jsonDoc.jobTexts.assign((size_t)n * JSON_BATCH, keptText{-1, {}});
    }
    size_t r = jsonDoc.nextJobRecord;
    if (jsonDoc.jobRecords[r] == NULL) {
        // Made when first needed: a short listing makes only its own.
        jsonDoc.jobRecords[r] = json_object_new_object();
        for (int i = 0; i < n; i++) {
            if (keys.memberOf[(size_t)i] != i)
                continue;
            struct json_object *member = json_object_new_string("");
            jsonDoc.jobMembers[r * (size_t)n + (size_t)i] = member;
            json_object_object_add_ex(jsonDoc.jobRecords[r], keys.keys[(size_t)i].c_str(), member,
                                      JSON_C_OBJECT_ADD_CONSTANT_KEY | JSON_C_OBJECT_ADD_KEY_IS_NEW);
        }
    }
    if (jsonDoc.jobRecordBatch[r] == jsonDoc.batch)
        printBatch();   // the record still waits in the batch
    if (!fillJsonRecord(jsonDoc.jobRecords[r], &jsonDoc.jobMembers[r * (size_t)n], &jsonDoc.jobTexts[r * (size_t)n],
                        keys, job, cols, n,
                        "displayJobs_CJSON", true, false))
        return;
    jsonDoc.jobRecordBatch[r] = jsonDoc.batch;
    jsonDoc.nextJobRecord = (r + 1) % JSON_BATCH;
    appendRecord(jsonDoc.jobRecords[r]);
}

// Copies the spilled records to standard output; false when they cannot
// be read back.
static bool copySpill(void)
{
    fflush(stdout);
    static char buf[JSON_SPILL_CHUNK];
    for (off_t at = 0; at < jsonDoc.spilled;) {
        off_t left = jsonDoc.spilled - at;
        ssize_t n = pread(jsonDoc.spill, buf, left < (off_t)sizeof buf ? (size_t)left : sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || pwriteAll(1, buf, (size_t)n, -1) < 0)
            return false;
        at += n;
    }
    return true;
}

int printJsonWrapper(const struct tarvoOptions *opt, int jobs)
{
    if (!jsonDoc.open || !jsonOutputApplies(opt))
        return 0;
    outFlush_(stdoutBuffer_);
    printBatch();
    if (jsonDoc.records == 0) {
        fputs(wrapperText(jobs, 0).c_str(), stdout);
    } else {
        std::string one = wrapperText(jobs, 1);
        size_t at = one.find("null");
        fwrite(one.data(), 1, at, stdout);
        if (jsonDoc.spilled > 0 && !copySpill()) {
            fprintf(stderr, "tarvo: cannot read back the JSON records: %s\n", strerror(errno));
            releaseJsonWrapper();
            fflush(stdout);
            return -1;
        }
        fwrite(jsonDoc.pending.data(), 1, jsonDoc.pending.size(), stdout);
        fputs(one.c_str() + at + 4, stdout);
    }
    putchar('\n');
    releaseJsonWrapper();
    return 0;
}

void releaseJsonWrapper(void)
{
    if (jsonDoc.spill >= 0)
        close(jsonDoc.spill);
    json_object_put(jsonDoc.frame);
    for (struct json_object *r : jsonDoc.jobRecords)
        json_object_put(r);
    jsonDoc = jsonDocument();
}

/* ---- Reply fields of each column ---------------------------------------- */

// Reply field ids of the job-information reply's per-field table.

static void mark(int *marks, std::initializer_list<int> fields)
{
    for (int f : fields)
        marks[f] = 1;
}

// The resource limits: the 64-bit array too, unless this run asks for the
// fields an older master knows.
static void markLimits(int *marks)
{
    marks[RF_rlimits] = 1;
    if (!flag_o_field_norlimits64)
        marks[RF_rlimits64] = 1;
}

#define SET_FIELDS(name, ...) \
    static void setFields_##name(int *marks) { mark(marks, {__VA_ARGS__}); }

SET_FIELDS(jobId, RF_jobId)
SET_FIELDS(stat, RF_jType, RF_reasons, RF_counter, RF_isInProvisioning, RF_status)
SET_FIELDS(user, RF_userName)
SET_FIELDS(queue, RF_jobBill)
SET_FIELDS(jobName, RF_jobBill, RF_jobId)
SET_FIELDS(jobDescription, RF_jobDescription)
SET_FIELDS(projName, RF_projectName)
SET_FIELDS(application, RF_app)
SET_FIELDS(serviceClass, RF_sla)
SET_FIELDS(userGroup, RF_usergroup)
SET_FIELDS(jobGroup, RF_jobgroup)
SET_FIELDS(jobPriority, RF_jobpriority)
SET_FIELDS(dependency, RF_dependency)
SET_FIELDS(aps, RF_aps, RF_status)
SET_FIELDS(immedOrphanTerm, RF_options, RF_options4)
SET_FIELDS(resreqEfectv, RF_effectiveResReq)
SET_FIELDS(interactive, RF_options)
SET_FIELDS(pendState, RF_pendState)
SET_FIELDS(pendReason, RF_pendingReasonInfo)
SET_FIELDS(plimitRemain, RF_effectivePendTimeLimit, RF_totalPendingTime)
SET_FIELDS(eplimitRemain, RF_effectiveEligiblePendTimeLimit, RF_pendIneligibleTime,
           RF_totalPendingTime)
SET_FIELDS(chargedSaap, RF_chargeGroup)
SET_FIELDS(jobIndex, RF_jobindex)
SET_FIELDS(rsvId, RF_reserv)
SET_FIELDS(command, RF_command)
SET_FIELDS(preExecCmd, RF_preExecCmd)
SET_FIELDS(postExecCmd, RF_postExecCmd)
SET_FIELDS(resizeCmd, RF_options3, RF_resizenotificationamd)
SET_FIELDS(pids, RF_runRusage)
SET_FIELDS(exitReason, RF_exitInfo, RF_status)
SET_FIELDS(hostFrom, RF_jobBill)
SET_FIELDS(askHosts, RF_numAskHosts, RF_askHosts)
SET_FIELDS(timeSub, RF_jobBill)
SET_FIELDS(timeStart, RF_startTime)
SET_FIELDS(timeEStart, RF_status, RF_eStartTime)
SET_FIELDS(timeSStart, RF_specifiedstarttime)
SET_FIELDS(timeSTerminate, RF_specifiedterminattime)
SET_FIELDS(warnAction, RF_options2, RF_warningaction)
SET_FIELDS(warnTime, RF_options2, RF_actionwarningtime)
SET_FIELDS(timeESimStart, RF_status, RF_estResults)
SET_FIELDS(timeRequeue, RF_requeueTime)
SET_FIELDS(ePendTime, RF_pendIneligibleTime, RF_totalPendingTime)
SET_FIELDS(iPendTime, RF_pendIneligibleTime)
SET_FIELDS(ruutime, RF_runRusage, RF_status)
SET_FIELDS(rustime, RF_runRusage, RF_status)
SET_FIELDS(cpuUsed, RF_hRusage, RF_hostSpec, RF_toHosts, RF_numToHosts, RF_runRusage, RF_status,
           RF_cpuTime)
SET_FIELDS(runTime, RF_runTime)
SET_FIELDS(idleFactor, RF_idleFactor, RF_status)
SET_FIELDS(exceptStat, RF_excptMask)
SET_FIELDS(slots, RF_toHosts, RF_numToHosts, RF_gkinfo, RF_status)
SET_FIELDS(mem, RF_status, RF_runRusage)
SET_FIELDS(swap, RF_status, RF_runRusage)
SET_FIELDS(minReqProc, RF_maxreqProc, RF_minreqProc)
SET_FIELDS(maxReqProc, RF_maxreqProc)
SET_FIELDS(networkReq, RF_options4, RF_networkreq)
SET_FIELDS(resreqCombined, RF_combinedResReq)
SET_FIELDS(lmtProcess, RF_procsslimit)
SET_FIELDS(effectivePlimit, RF_effectivePendTimeLimit)
SET_FIELDS(effectiveEplimit, RF_effectiveEligiblePendTimeLimit)
SET_FIELDS(plimit, RF_options4, RF_PendTimeLimit)
SET_FIELDS(eplimit, RF_options4, RF_EligiblePendTimeLimit)
SET_FIELDS(inputFile, RF_options2, RF_options, RF_inputfile)
SET_FIELDS(outputFile, RF_options, RF_outputfile)
SET_FIELDS(errorFile, RF_options, RF_errorfile)
SET_FIELDS(outputDir, RF_outputdir)
SET_FIELDS(subCwd, RF_aclmask, RF_subcwd, RF_cwd)
SET_FIELDS(execHome, RF_execHome)
SET_FIELDS(execCwd, RF_execCwd)
SET_FIELDS(fwdCluster, RF_fwdtime, RF_fwdcluster)
SET_FIELDS(fwdTime, RF_fwdcluster, RF_fwdtime)
SET_FIELDS(srcCluster, RF_srcCluster)
SET_FIELDS(srcJobId, RF_jobId, RF_srcjobid)
SET_FIELDS(dstJobId, RF_dstjobid)
SET_FIELDS(hostFile, RF_options4, RF_hostfile)
SET_FIELDS(allocSlot, RF_nallocslot, RF_allocslot)
SET_FIELDS(nthreads, RF_nthreads)
SET_FIELDS(licProject, RF_licproject)
SET_FIELDS(mervotCmd, RF_mervotcmd)
SET_FIELDS(ctnerImage, RF_ctnerimage)
SET_FIELDS(ctxUser, RF_ctxuser)
SET_FIELDS(killReason, RF_sigExt)
SET_FIELDS(nreqSlot, RF_nreqslot)
SET_FIELDS(k8s, RF_k8s)
SET_FIELDS(planStartTime, RF_planstarttime)

static void setFields_exCode(int *marks)
{
    marks[RF_exitStatus] = 1;
    setFields_stat(marks);
}

static void setFields_hostExec(int *marks)
{
    mark(marks, {RF_toHosts, RF_numToHosts, RF_gkinfo});
    setFields_stat(marks);
}

static void setFields_hostFirst(int *marks) { setFields_hostExec(marks); }
static void setFields_hostNExec(int *marks) { setFields_hostExec(marks); }

static void setFields_estimatedruntime(int *marks)
{
    marks[RF_runtimeEstimation] = 1;
    setFields_hostExec(marks);
}

static void setFields_hrusage(int *marks)
{
    mark(marks, {RF_hRusage, RF_GPUAllocPost});
    setFields_hostExec(marks);
}

static void setFields_exclusive(int *marks)
{
    mark(marks, {RF_options, RF_combinedResReq});
    setFields_resreqEfectv(marks);
}

static void setFields_runLimits(int *marks)
{
    mark(marks, {RF_runTime, RF_runtimeEstimation, RF_status, RF_toHosts, RF_numToHosts,
                 RF_hostSpec});
    markLimits(marks);
}

static void setFields_timeLeft(int *marks) { setFields_runLimits(marks); }
static void setFields_complete(int *marks) { setFields_runLimits(marks); }

static void setFields_timeFinish(int *marks)
{
    mark(marks, {RF_startTime, RF_endTime});
    setFields_runLimits(marks);
}

static void setFields_timePend(int *marks)
{
    mark(marks, {RF_endTime, RF_status, RF_totalPendingTime});
    setFields_timeSub(marks);
    setFields_timeStart(marks);
    setFields_timeRequeue(marks);
}

static void setFields_maxMem(int *marks)
{
    mark(marks, {RF_status, RF_cpuTime, flag_o_field_norlimits64 ? RF_maxMem : RF_maxMem_long});
}

static void setFields_avgMem(int *marks)
{
    mark(marks, {RF_status, RF_cpuTime, flag_o_field_norlimits64 ? RF_avgMem : RF_avgMem_long});
}

static void setFields_lmtMem(int *marks) { markLimits(marks); }
static void setFields_lmtSwap(int *marks) { markLimits(marks); }
static void setFields_lmtCore(int *marks) { markLimits(marks); }
static void setFields_lmtStack(int *marks) { markLimits(marks); }
[[maybe_unused]] static void setFields_lmtStackLimit(int *marks) { markLimits(marks); }

static void setFields_lmtFile(int *marks)
{
    marks[RF_status] = 1;
    markLimits(marks);
}

static void setFields_lmtRunTime(int *marks)
{
    mark(marks, {RF_AbsRunLimit, RF_hostSpec, RF_toHosts, RF_numToHosts, RF_status});
    markLimits(marks);
}

static void setFields_nallocSlot(int *marks) { setFields_allocSlot(marks); }

static void setFields_energy(int *marks)
{
    setFields_timeStart(marks);
    setFields_timeFinish(marks);
    setFields_hostExec(marks);
    setFields_exclusive(marks);
}

static void setFields_vuskio(int *marks)
{
    setFields_stat(marks);
    setFields_timeSub(marks);
}

// The GPU columns need the extended GPU syntax (or none configured).
static void requireGpuSyntax(const char *name)
{
    const char *syntax = zukParams[ZP_ZUK_GPU_NEW_SYNTAX].paramValue;
    if (syntax != NULL && strcasecmp(syntax, "extend") != 0) {
        fprintf(stderr,
                "tarvo: You can use the -o option with %s only when the ZUK_GPU_NEW_SYNTAX "
                "parameter is extend.\n",
                name);
        exit(-1);
    }
}

static void setFields_gpu_jexclusive(int *marks)
{
    requireGpuSyntax("j_exclusive");
    mark(marks, {RF_gpuEffReqStr, RF_gpuAlloc});
}

static void setFields_gpuMode(int *marks)
{
    requireGpuSyntax("gpu_mode");
    mark(marks, {RF_gpuEffReqStr, RF_gpuAlloc});
}

static void setFields_gpuNum(int *marks)
{
    requireGpuSyntax("gpu_num");
    marks[RF_gpuAlloc] = 1;
}

static void setFields_gpuAlloc(int *marks)
{
    requireGpuSyntax("gpu_alloc");
    marks[RF_gpuAlloc] = 1;
}

/* ---- Values --------------------------------------------------------------- */

#define COL(id, set, get, width, ...) \
    {id, setFields_##set, getValue_##get, NULL, width, {__VA_ARGS__, NULL}, NULL}
#define COLP(id, set, get, width, ...) \
    {id, setFields_##set, getValue_##get, print_name, width, {__VA_ARGS__, NULL}, NULL}

struct columnDef column[NUM_JOB_COLUMNS] = {
    COL(0, jobId, jobId, 7, "jobid", "id"),
    COL(1, stat, stat, 5, "stat"),
    COL(2, user, user, 7, "user"),
    COL(3, queue, queue, 10, "queue"),
    COLP(4, jobName, name, 10, "job_name", "name"),
    COL(5, jobDescription, desc, 17, "job_description", "description"),
    COL(6, projName, proj, 11, "proj_name", "proj", "project"),
    COL(7, application, app, 13, "application", "app"),
    COL(8, serviceClass, sla, 13, "service_class", "sla"),
    COL(9, userGroup, ugroup, 15, "user_group", "ugroup"),
    COL(10, jobGroup, group, 10, "job_group", "group"),
    COL(11, jobPriority, prior, 12, "job_priority", "priority"),
    COL(12, dependency, depen, 15, "dependency"),
    COL(62, aps, aps, 14, "aps"),
    COL(63, immedOrphanTerm, orphan, 21, "immediate_orphan_term", "immed_orph_term"),
    COL(69, exclusive, exclusive, 15, "exclusive"),
    COL(70, interactive, interactive, 15, "interactive"),
    COL(72, pendState, pendState, 9, "pendstate"),
    COL(75, pendReason, singlePendingReason, 60, "pend_reason"),
    COL(76, plimitRemain, ptlRemain, 15, "plimit_remain"),
    COL(77, eplimitRemain, eptlRemain, 16, "eplimit_remain"),
    COL(80, chargedSaap, chargedGroup, 50, "charged_saap", "saap"),
    COL(85, jobIndex, jobindex, 8, "jobindex"),
    COL(94, rsvId, reserv, 40, "rsvid"),
    COL(13, command, cmd, 15, "command", "cmd"),
    COL(14, preExecCmd, cmdPre, 16, "pre_exec_command", "pre_cmd"),
    COL(15, postExecCmd, cmdPost, 17, "post_exec_command", "post_cmd"),
    COL(16, resizeCmd, cmdResz, 27, "resize_notification_command", "resize_cmd"),
    COL(17, pids, pids, 20, "pids"),
    COL(18, exCode, exCode, 10, "exit_code"),
    COL(19, exitReason, exReason, 50, "exit_reason"),
    COL(20, hostFrom, hostFrom, 11, "from_host"),
    COL(21, hostFirst, hostFirst, 11, "first_host"),
    COL(22, hostExec, hostExec, 11, "exec_host"),
    COL(23, hostNExec, hostNExec, 10, "nexec_host"),
    COL(104, askHosts, askHosts, 30, "ask_hosts"),
    COL(24, timeSub, timeSub, 12, "submit_time"),
    COL(25, timeStart, timeStart, 12, "start_time"),
    COL(26, timeEStart, timeEStart, 20, "estimated_start_time", "estart_time"),
    COL(27, timeSStart, timeSStart, 20, "specified_start_time", "sstart_time"),
    COL(28, timeSTerminate, timeSTmnt, 24, "specified_terminate_time", "sterminate_time"),
    COL(29, timeLeft, timeLeft, 11, "time_left"),
    COL(30, timeFinish, timeFinish, 14, "finish_time"),
    COL(31, complete, complete, 11, "%complete"),
    COL(32, warnAction, warnAct, 15, "warning_action", "warn_act"),
    COL(33, warnTime, warnActTime, 19, "action_warning_time", "warn_time"),
    COL(67, timeESimStart, timeESStart, 24, "estimated_sim_start_time", "esstart_time"),
    COL(68, timePend, timePend, 12, "pend_time"),
    COL(73, ePendTime, eligiblePendingTime, 12, "ependtime"),
    COL(74, iPendTime, ineligiblePendingTime, 12, "ipendtime"),
    COL(86, estimatedruntime, estimatedruntime, 20, "estimated_run_time", "ertime"),
    COL(89, ruutime, ruutime, 12, "ru_utime"),
    COL(90, rustime, rustime, 12, "ru_stime"),
    COL(34, cpuUsed, cpuUsed, 10, "cpu_used"),
    COL(35, runTime, runTime, 15, "run_time"),
    COL(36, idleFactor, idleFactor, 11, "idle_factor"),
    COL(37, exceptStat, excptStat, 16, "exception_status", "except_stat"),
    COL(38, slots, slots, 5, "slots"),
    COL(39, mem, mem, 10, "mem"),
    COL(40, maxMem, memMax, 10, "max_mem"),
    COL(41, avgMem, memAvg, 10, "avg_mem"),
    COL(42, lmtMem, memLmt, 10, "memlimit"),
    COL(43, swap, swap, 10, "swap"),
    COL(44, lmtSwap, swapLmt, 10, "swaplimit"),
    COL(45, minReqProc, resreqMinProc, 12, "min_req_proc"),
    COL(46, maxReqProc, resreqMaxProc, 12, "max_req_proc"),
    COL(47, resreqEfectv, resreqEfectv, 17, "effective_resreq", "eresreq"),
    COL(48, networkReq, networkReq, 15, "network_req"),
    COL(81, resreqCombined, combinedresreq, 20, "combined_resreq", "cresreq"),
    COL(49, lmtFile, lmtFile, 10, "filelimit"),
    COL(50, lmtCore, lmtCore, 10, "corelimit"),
    COL(51, lmtStack, lmtStack, 10, "stacklimit"),
    COL(52, lmtProcess, lmtProcess, 12, "processlimit"),
    COL(71, lmtRunTime, lmtRunTime, 12, "runtimelimit", "rtlimit"),
    COL(78, effectivePlimit, lmtEffectivePendTime, 18, "effective_plimit"),
    COL(79, effectiveEplimit, lmtEffectiveEligiblePendTime, 19, "effective_eplimit"),
    COL(87, plimit, plimit, 10, "plimit"),
    COL(88, eplimit, eplimit, 10, "eplimit"),
    COL(53, inputFile, fileInput, 10, "input_file"),
    COL(54, outputFile, fileOutput, 11, "output_file"),
    COL(55, errorFile, fileError, 10, "error_file"),
    COL(56, outputDir, dirOutput, 15, "output_dir"),
    COL(57, subCwd, dirSCwd, 10, "sub_cwd"),
    COL(58, execHome, dirEHome, 10, "exec_home"),
    COL(59, execCwd, dirECwd, 10, "exec_cwd"),
    COL(60, fwdCluster, fwdCluster, 15, "forward_cluster", "fwd_cluster"),
    COL(61, fwdTime, fwdTime, 12, "forward_time", "fwd_time"),
    COL(93, srcCluster, srcluster, 15, "source_cluster", "srcluster"),
    COL(83, srcJobId, srcjobid, 8, "srcjobid"),
    COL(84, dstJobId, dstjobid, 8, "dstjobid"),
    COL(64, hostFile, fileHost, 10, "host_file"),
    COL(65, nallocSlot, nallocSlot, 10, "nalloc_slot"),
    COL(66, allocSlot, allocSlot, 20, "alloc_slot"),
    COL(92, hrusage, hrusage, 50, "hrusage"),
    COL(91, nthreads, nthreads, 10, "nthreads"),
    COL(82, licProject, licproject, 20, "licproject"),
    COL(95, mervotCmd, mervotCmd, 20, "mervot"),
    COL(108, ctnerImage, ctnerImage, 20, "image"),
    COL(109, ctxUser, ctxuser, 20, "ctxuser"),
    COL(96, energy, energy, 50, "energy"),
    COL(97, vuskio, vuskio, 50, "vuskio"),
    COL(98, killReason, killReason, 50, "kill_reason"),
    COL(99, nreqSlot, nreqSlot, 10, "nreq_slot"),
    COL(110, killReason, suspendReason, 50, "suspend_reason"),
    COL(111, killReason, resumeReason, 50, "resume_reason"),
    COL(112, killReason, killFromHost, 50, "kill_issue_host"),
    COL(113, killReason, suspendFromHost, 50, "suspend_issue_host"),
    COL(114, killReason, resumeFromHost, 50, "resume_issue_host"),
    COL(100, gpu_jexclusive, gpu_jexclusive, 15, "j_exclusive", "j_excl"),
    COL(101, gpuMode, gpuMode, 20, "gpu_mode", "gmode"),
    COL(102, gpuNum, gpuNum, 10, "gpu_num", "gnum"),
    COL(103, gpuAlloc, gpuAlloc, 30, "gpu_alloc", "galloc"),
    COL(105, jobId, longjobid, 30, "longjobid"),
    COL(106, k8s, k8s, 30, "k8s"),
    COL(107, planStartTime, timePStart, 24, "plan_start_time", "pstart_time"),
};
