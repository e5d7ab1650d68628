// Checks and small parsers of single submission option values: file
// transfers (-f and the modify file), exception and notification lists,
// data requirements, the -G exclusion list and the times of -b and -t.
// The transfer array, the exception buffer and the exclusion list are
// process-wide and serve one record at a time.
#include "zuk.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include "lib.misc.h"
#include "lib.words.h"

// Both allocation paths of parseXF() zero the slots they add. An unused slot therefore holds two
// NULL names, and freeXFTexts() can run over the whole capacity.
#define XF_GROWTH 10
#define XF_SPEC_MAX 8703
// A longer index suffix makes processXFReq() pass the name over like a foreign parameter, without
// a warning.
#define XF_INDEX_MAX 30
#define XF_MODIFY_NAME "ZUK_SUB_OTHER_FILES"
#define MODIFY_FILE_NAME "$ZUK_SUB_MODIFY_FILE"
#define EXCEPT_SLACK 256
#define UGROUP_INITIAL 64
#define UGROUP_NAME_MAX 256
// The largest 32-bit signed value. timeOfDay() with its range check on refuses this second and
// everything after it.
#define TIME_LIMIT 2147483647

// The label of the modify file's transfer lines in the log.
static const char xfModifyLabel[] = "processXFRequest";

// The array built by parseXF(). It outlives single calls, and dropXF() compares a record's pointer
// with it to learn how many slots to free. Each of its xfCapacity slots holds NULL or names that
// may be freed.
static struct xFile *xfArray = NULL;
static int xfCapacity = 0;
// The exception list last built by addExcept(). That function recognises its own buffer by
// comparing the record's pointer with this one, so the two must change together.
static char *exceptBuf = NULL;
static size_t exceptCapacity = 0;
// The list handed out by processUserGroups(). It stays the property of this module, and the next
// call frees it.
static char **ugroupNames = NULL;
static int ugroupCount = 0;

// A refusal into the caller's message buffer, else to standard error.
static void subMessage(char **msg, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The caller's buffer is used only when both msg and *msg are set, and it must hold
// ZUK_SUB_MSG_LEN bytes because the text is cut to that size. The newline is added on standard
// error alone.
static void subMessage(char **msg, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    if (msg != NULL && *msg != NULL)
        vsnprintf(*msg, ZUK_SUB_MSG_LEN, fmt, ap);
    else {
        vfprintf(stderr, fmt, ap);
        fputc('\n', stderr);
    }
    va_end(ap);
}

// Returns 1 when the product stays below 2 to the 31st. Rounding to float decides at the edge:
// 2147483647 times 1 becomes 2147483648.0 and is refused, although it would fit an int. Only the
// upper edge is tested, so negative products pass.
int checkLimit(int value, int factor)
{
    // Single precision on purpose: limits near the edge are refused as the
    // master refuses them.
    float product = (float)value * (float)factor;
    return product < 2147483648.0f ? 1 : 0;
}

void trimSpaces(char *text)
{
    stripSpaces(text);
}

// Frees the names but neither the array nor the pointers in it, so the caller must free or clear
// the slots afterwards.
static void freeXFTexts(struct xFile *xf, int n)
{
    for (int i = 0; i < n; i++) {
        free(xf[i].subFn);
        free(xf[i].execFn);
    }
}

// Frees the record's transfer entries, forgetting the -f array when it is
// that one.
static void dropXF(struct submit *rec)
{
    if (rec->xf == NULL)
        return;
    // The -f array is freed by capacity and not by nxf, because slots past the count can hold
    // names too, for instance when the second name of an entry could not be stored. Any other
    // array has exactly nxf slots.
    int n = rec->xf == xfArray ? xfCapacity : rec->nxf;
    freeXFTexts(rec->xf, n);
    // Without forgetting the array here, the next parseXF() would write into freed memory.
    if (rec->xf == xfArray) {
        xfArray = NULL;
        xfCapacity = 0;
    }
    free(rec->xf);
    // The record's count is left as it was, so the caller has to set nxf itself.
    rec->xf = NULL;
}

static void xfNoMemory(char **msg, const char *call)
{
    zukerrno = ZUKE_NO_MEM;
    if (msg != NULL && *msg != NULL)
        subMessage(msg, "%s: %s() failed, %s.", "parseXF", call, zuk_sysmsg());
    else
        sub_perror("Unable to allocate memory for -f option");
}

// Shared by the command-line table and the modify-file table. The "@" marker is not part of the
// text; its bit is added by the parser.
struct xfOperator {
    const char *text;
    int bits;   // 0: refused on the command line
};

// Searched in this order; the first one found decides.
static const struct xfOperator xfOperators[] = {
    {"<<", XF_OP_EXEC2SUB | XF_OP_EXEC2SUB_APPEND},
    {"><", XF_OP_SUB2EXEC | XF_OP_EXEC2SUB},
    {"<>", XF_OP_SUB2EXEC | XF_OP_EXEC2SUB},
    {">>", 0},
    {"<", XF_OP_EXEC2SUB},
    {">", XF_OP_SUB2EXEC},
};

static int badOperation(char **msg, const char *op, const char *spec)
{
    subMessage(msg, "Invalid file operation \"%s\" specification in -f \"%s\"", op, spec);
    return -1;
}

static int badLocal(char **msg, const char *spec)
{
    subMessage(msg, "Invalid local file specification in -f \"%s\"", spec);
    return -1;
}

// Appends one transfer to the record, as in "in.dat > /tmp/in.dat". The text is split at the
// operator, the left part is checked and stripped, then the right part, and only then is a slot
// filled. Every failure returns -1 with nxf unchanged.
int parseXF(struct submit *rec, const char *spec, char **msg)
{
    if (rec == NULL || spec == NULL)
        return -1;
    // A new job of a pack file starts its own array; the previous one
    // belongs to the previous record.
    if (xfArray == NULL || (packMode && rec->nxf == 0)) {
        xfArray = (struct xFile *)calloc(XF_GROWTH, sizeof(struct xFile));
        xfCapacity = xfArray != NULL ? XF_GROWTH : 0;
        if (xfArray == NULL) {
            xfNoMemory(msg, "malloc");
            return -1;
        }
    }
    rec->xf = xfArray;

    char buf[XF_SPEC_MAX + 1];
    snprintf(buf, sizeof(buf), "%s", spec);
    const struct xfOperator *op = NULL;
    char *at = NULL;
    // The two-character operators have to come first. If "<" were tried before "<<", "a << b"
    // would be split after its first "<" and leave another one in the right part.
    for (const struct xfOperator &o : xfOperators)
        if ((at = strstr(buf, o.text)) != NULL) {
            op = &o;
            break;
        }
    if (op == NULL)
        return badOperation(msg, "", spec);
    if (op->bits == 0)
        return badOperation(msg, op->text, spec);
    char *local = buf;
    char *remote = at + strlen(op->text);
    *at = '\0';
    // A second operator is refused. In "a > b < c" the "<" is found first, which leaves a ">" on
    // the left; in "a < b > c" the ">" stays on the right.
    if (strchr(local, '>') != NULL || strpbrk(remote, "<>") != NULL)
        return badOperation(msg, op->text, spec);
    if (*local == '\0')
        return badLocal(msg, spec);

    int bits = op->bits;
    size_t len = strlen(local);
    // Handles the marker written against the operator, as in "log @< out". Turning the "@" into a
    // blank satisfies the check that follows and lets the trimming remove it.
    if (local[len - 1] == '@') {
        bits |= XF_OP_AT;
        local[len - 1] = ' ';
    }
    // A blank must stand before the operator, so "a< b" is refused. The index is valid because an
    // empty left part has already been turned away.
    if (local[len - 1] != ' ')
        return badOperation(msg, op->text, spec);
    trimSpaces(local);
    // "a@ < b" carries the marker too: the "@" ends the name either way.
    len = strlen(local);
    if (len > 0 && local[len - 1] == '@') {
        bits |= XF_OP_AT;
        local[len - 1] = '\0';
        trimSpaces(local);
    }
    // Tested again because a left part of nothing but blanks, or of a lone "@", is empty only by
    // now.
    if (*local == '\0')
        return badLocal(msg, spec);
    // The right part must begin with a blank, so "a <b" is refused, while "a <" with nothing
    // behind it is accepted.
    if (*remote != '\0') {
        if (*remote != ' ')
            return badOperation(msg, op->text, spec);
        trimSpaces(remote);
    }
    // A missing right name means the same name on both sides: "data <" stores "data" twice.
    if (*remote == '\0')
        remote = local;

    // Grows when the next entry would not fit: with 10 entries in 10 slots, 11 is over 10 and the
    // array goes to 20. If that fails, the old array and its entries stay in place.
    if (rec->nxf + 1 > xfCapacity) {
        struct xFile *grown =
            (struct xFile *)realloc(xfArray, (size_t)(xfCapacity + XF_GROWTH) * sizeof(struct xFile));
        if (grown == NULL) {
            xfNoMemory(msg, "myrealloc");
            return -1;
        }
        // realloc() leaves the added slots undefined, yet their name pointers are passed to
        // longer_strcpy() and later to free(), so they must start as NULL.
        memset(grown + xfCapacity, 0, XF_GROWTH * sizeof(struct xFile));
        // The array may have moved, so the module's pointer and the record's pointer are replaced
        // together; dropXF() depends on their being equal.
        xfArray = rec->xf = grown;
        xfCapacity += XF_GROWTH;
    }
    struct xFile *entry = &rec->xf[rec->nxf];
    entry->subFn = longer_strcpy(entry->subFn, local);
    entry->execFn = longer_strcpy(entry->execFn, remote);
    if (entry->subFn == NULL || entry->execFn == NULL) {
        zukerrno = ZUKE_NO_MEM;
        sub_perror("Unable to allocate memory");
        fputc('\n', stderr);
        return -1;
    }
    entry->options = bits;
    // Counted last, so that an entry with a missing name never becomes part of the record.
    rec->nxf++;
    return 0;
}

static void badModifyValue(const char *value, const char *name)
{
    zo_syslog(LOG_WARNING, "%s: Bad value(%s) read from %s for parameter %s, the setting will be ignored.",
              xfModifyLabel, value, MODIFY_FILE_NAME, name);
}

// The transfer bits of a modify-file operator; 0 for an unknown one.
static int modifyOperatorBits(const char *op)
{
    // Differs from the command line in two ways: ">>" is allowed and appends, and the "@" stands
    // before the operator. "@<" gives XF_OP_EXEC2SUB with XF_OP_AT. The whole text is compared, so
    // the order of the rows does not matter.
    static const struct xfOperator ops[] = {
        {"<", XF_OP_EXEC2SUB},
        {"<<", XF_OP_EXEC2SUB | XF_OP_EXEC2SUB_APPEND},
        {"<>", XF_OP_SUB2EXEC | XF_OP_EXEC2SUB},
        {"><", XF_OP_SUB2EXEC | XF_OP_EXEC2SUB},
        {">", XF_OP_SUB2EXEC},
        {">>", XF_OP_SUB2EXEC | XF_OP_SUB2EXEC_APPEND},
    };
    int at = 0;
    if (*op == '@') {
        at = XF_OP_AT;
        op++;
    }
    for (const struct xfOperator &o : ops)
        if (strcmp(op, o.text) == 0)
            return o.bits | at;
    return 0;
}

// Fills one slot from a quoted value such as "a < b". The options are cleared first, so an entry
// whose parsing fails stays at 0 and compactXFReq() removes it later.
static int modifyEntry(const char *name, const char *value, struct xFile *entry)
{
    entry->options = 0;
    const char *inner = extractStringValue(value);
    if (inner == NULL) {
        badModifyValue(value, name);
        return -1;
    }
    char text[XF_SPEC_MAX + 1];
    snprintf(text, sizeof(text), "%s", inner);
    char *cursor = text;
    while (*cursor == ' ')
        cursor++;
    const char *word = getNextWordSet(&cursor, " \t<>");
    if (word == NULL) {
        badModifyValue(value, name);
        return -1;
    }
    if ((entry->subFn = longer_strcpy(entry->subFn, word)) == NULL) {
        zo_syslog(LOG_ERR, "No enough memory.\n");
        return -1;
    }
    while (*cursor == ' ')
        cursor++;
    // Three characters and the terminator hold the longest known operator, "@<<". Copying stops
    // earlier at a blank or at the end of the text.
    char op[4];
    size_t n = 0;
    while (n < 3 && cursor[n] != '\0' && cursor[n] != ' ') {
        op[n] = cursor[n];
        n++;
    }
    op[n] = '\0';
    cursor += n;
    // Everything after the operator and its blanks is the second name, inner blanks included.
    while (*cursor == ' ')
        cursor++;
    if ((entry->execFn = longer_strcpy(entry->execFn, cursor)) == NULL) {
        zo_syslog(LOG_ERR, "No enough memory.\n");
        return -1;
    }
    entry->options = modifyOperatorBits(op);
    // An unknown operator is only logged. The call still returns 0, and the entry waits with
    // options 0 for compactXFReq().
    if (entry->options == 0)
        zo_syslog(LOG_WARNING, "%s: unknown file transfer operator %s, this transfer request will be ignored.",
                  xfModifyLabel, op);
    return 0;
}

// Takes one name and value of the modify file. The plain name carries the number of transfers and
// creates the array; the same name with "_0", "_1" and so on fills its slots. The count must
// therefore come before the entries, since an index is checked against nxf. Other names return 0
// and change nothing.
int processXFReq(const char *name, const char *value, struct submit *rec)
{
    if (name == NULL || value == NULL || rec == NULL)
        return -1;
    size_t base = strlen(XF_MODIFY_NAME);
    if (strcmp(name, XF_MODIFY_NAME) == 0) {
        // Removes all transfers. SUB_OTHER_FILES moves from the set options to the deleted ones,
        // and the count branch below does the opposite, so each branch leaves the bit in just one
        // of the two words.
        if (stringIsToken(value, "SUB_RESET")) {
            dropXF(rec);
            rec->nxf = 0;
            rec->options &= ~SUB_OTHER_FILES;
            rec->delOptions |= SUB_OTHER_FILES;
            return 0;
        }
        if (!stringIsDigitNumber(value)) {
            zo_syslog(LOG_WARNING,
                      "%s: Bad value(%s) read from %s for parameter %s, the setting will be ignored. The value of "
                      "this parameter can only be SUB_RESET or an integer.",
                      xfModifyLabel, value, MODIFY_FILE_NAME, name);
            return -1;
        }
        // A count that the record's count cannot hold has no array either.
        errno = 0;
        long long count = strtoll(value, NULL, 10);
        struct xFile *fresh = NULL;
        // A count of 0 still asks for one slot, because calloc() may return NULL for a zero size
        // and NULL stands for failure here.
        if (errno == 0 && count <= INT_MAX)
            fresh = (struct xFile *)calloc(count > 0 ? (size_t)count : 1, sizeof(struct xFile));
        if (fresh == NULL) {
            zo_syslog(LOG_ERR, "%s: Memory allocate failed for file transfer request.", xfModifyLabel);
            return -1;
        }
        // The old transfers are dropped only once the new array exists, so a bad count or a failed
        // allocation leaves the record as it was.
        dropXF(rec);
        rec->xf = fresh;
        // The full count is taken over while the slots are still blank with options 0. Slots that
        // no later line fills are removed by compactXFReq().
        rec->nxf = (int)count;
        rec->options |= SUB_OTHER_FILES;
        rec->delOptions &= ~SUB_OTHER_FILES;
        return 0;
    }
    if (strncmp(name, XF_MODIFY_NAME, base) == 0 && name[base] == '_' && strlen(name + base + 1) <= XF_INDEX_MAX) {
        const char *index = name + base + 1;
        if (!stringIsDigitNumber(index)) {
            zo_syslog(LOG_WARNING, "%s: Bad parameter variable name(%s) read from %s, the setting will be ignored.",
                      xfModifyLabel, name, MODIFY_FILE_NAME);
            return -1;
        }
        // The index starts at 0, so a count of 2 admits "_0" and "_1". A number too large for the
        // type is clamped by strtoll() to its maximum and fails the comparison below. "_01" was
        // refused above because of its leading zero.
        long long i = strtoll(index, NULL, 10);
        if (i >= rec->nxf) {
            badModifyValue(value, name);
            // An index out of range is only a warning for the caller too: the setting is ignored
            // and 0 is returned.
            return 0;
        }
        return modifyEntry(name, value, &rec->xf[i]);
    }
    return 0;
}

// Closes the gaps left by entries with options 0, keeps the order of the others and returns the
// new count. With options 1, 0, 2 the third entry moves to the second slot, the third slot is
// cleared and nxf becomes 2.
int compactXFReq(struct submit *rec)
{
    // The texts of dropped entries are freed and the vacated slots cleared,
    // so that no text is held by two slots or lost.
    int kept = 0;
    for (int i = 0; i < rec->nxf; i++) {
        if (rec->xf[i].options == 0) {
            free(rec->xf[i].subFn);
            free(rec->xf[i].execFn);
            continue;
        }
        rec->xf[kept++] = rec->xf[i];
    }
    for (int i = kept; i < rec->nxf; i++)
        memset(&rec->xf[i], 0, sizeof(rec->xf[i]));
    rec->nxf = kept;
    return kept;
}

// Frees the previous result before copying, so "from" must not point into it: a value returned by
// one of the two extract functions must not be fed back to the same function.
static char *replaceResult(char **buf, const char *from, size_t n)
{
    free(*buf);
    *buf = my_strndup(from, n);
    return *buf;
}

// The opening double quote after leading blanks, or NULL.
static const char *openingQuote(const char *text)
{
    if (text == NULL)
        return NULL;
    while (*text == ' ' || *text == '\t')
        text++;
    return *text == '"' ? text : NULL;
}

// Returns the text between the first two double quotes, valid until the next call. Only white
// space may follow the closing quote, so a third quote gives NULL. An empty pair of quotes gives
// an empty string.
char *extractStringValue(const char *text)
{
    static char *result = NULL;
    if ((text = openingQuote(text)) == NULL)
        return NULL;
    const char *close = strchr(text + 1, '"');
    if (close == NULL || !checkEmptyString(close + 1))
        return NULL;
    return replaceResult(&result, text + 1, (size_t)(close - text - 1));
}

// Closes at the last quote instead of the first, so inner quotes are kept: "a"b" yields a"b. Here
// an empty pair of quotes gives NULL.
char *extractStringValue2(const char *text)
{
    static char *result = NULL;
    if ((text = openingQuote(text)) == NULL)
        return NULL;
    size_t len = strlen(text);
    while (len > 0 && isspace((unsigned char)text[len - 1]))
        len--;
    // The closing quote is neither the opening one nor right after it.
    if (len < 3 || text[len - 1] != '"')
        return NULL;
    return replaceResult(&result, text + 1, len - 2);
}

// True when the text is the token with nothing but white space around it. The match is
// case-sensitive, and "SUB_RESETX" fails because of what follows the token.
int stringIsToken(const char *text, const char *token)
{
    if (text == NULL || token == NULL)
        return 0;
    while (isspace((unsigned char)*text))
        text++;
    size_t n = strlen(token);
    return strncmp(text, token, n) == 0 && checkEmptyString(text + n);
}

// Accepts an unsigned decimal number without leading zeros, with white space around it: " 12 " and
// "0" pass, while "07", "-1" and an empty text do not.
int stringIsDigitNumber(const char *text)
{
    if (text == NULL)
        return 0;
    while (isspace((unsigned char)*text))
        text++;
    const char *p = text;
    if (*p == '0')
        p++;
    else
        while (isdigit((unsigned char)*p))
            p++;
    return p != text && checkEmptyString(p);
}

// NULL counts as empty, as does a text of white space only.
int checkEmptyString(const char *text)
{
    if (text == NULL)
        return 1;
    for (; *text; text++)
        if (!isspace((unsigned char)*text))
            return 0;
    return 1;
}

// Appends one handler to the record's list, separated by ";": "a" followed by "b" gives "a;b". On
// failure the existing list stays as it was.
int addExcept(struct submit *rec, const char *text, char **msg)
{
    if (rec == NULL || text == NULL)
        return -1;
    while (*text == ' ')
        text++;
    size_t t = strlen(text);
    const char *list = rec->exceptList;
    if (list == NULL || *list == '\0' || list != exceptBuf) {
        // Only the module's own buffer is grown; a list the caller filled
        // is copied into a new one.
        size_t l = list != NULL ? strlen(list) : 0;
        // The slack also covers the separator and the terminator, and leaves room for later calls
        // to append in place.
        size_t cap = l + t + EXCEPT_SLACK;
        char *buf = (char *)malloc(cap);
        if (buf == NULL) {
            if (msg != NULL && *msg != NULL)
                subMessage(msg, "%s: %s() failed, %s.", "addExcept", "malloc", strerror(errno));
            else
                sub_perror("Unable to allocate memory for -X option");
            return -1;
        }
        if (l > 0)
            snprintf(buf, cap, "%s;%s", list, text);
        else
            memcpy(buf, text, t + 1);
        // Reached with an empty list in the module's own buffer, which is replaced rather than
        // grown.
        if (list == exceptBuf)
            free(exceptBuf);
        exceptBuf = rec->exceptList = buf;
        exceptCapacity = cap;
        return 0;
    }
    size_t l = strlen(list);
    // The joined text needs l + 1 + t + 1 bytes. With l = 250 and t = 8 that is 260, so a capacity
    // of 260 is just enough and 259 makes the buffer grow.
    if (exceptCapacity <= l + t + 1) {
        char *grown = (char *)realloc(exceptBuf, exceptCapacity + t + EXCEPT_SLACK);
        if (grown == NULL) {
            if (msg != NULL && *msg != NULL)
                subMessage(msg, "Unable to allocate memory for -X option");
            else
                sub_perror("Unable to allocate memory for -X option");
            return -1;
        }
        exceptBuf = rec->exceptList = grown;
        exceptCapacity += t + EXCEPT_SLACK;
    }
    exceptBuf[l] = ';';
    memcpy(exceptBuf + l + 1, text, t + 1);
    return 0;
}

// Brings a status list into standard form: lower case, no duplicates, in order of first mention.
// The words EXIT, start, exit give "exit start". The result belongs to the caller. NULL stands for
// an unknown word, an empty list or a lack of memory.
char *checkNotificationStatus(const char *list)
{
    static const char *const statuses[] = {"start", "exit", "done", "suspend"};
    const size_t nStatuses = sizeof(statuses) / sizeof(statuses[0]);
    if (list == NULL)
        return NULL;
    char *copy = strdup(list);
    if (copy == NULL)
        return NULL;
    int order[sizeof(statuses) / sizeof(statuses[0])];
    int seen[sizeof(statuses) / sizeof(statuses[0])] = {0};
    int n = 0;
    char *cursor = copy;
    for (const char *word; (word = getNextWord2_(&cursor)) != NULL;) {
        size_t i = 0;
        while (i < nStatuses && strcasecmp(word, statuses[i]) != 0)
            i++;
        if (i == nStatuses) {
            free(copy);
            return NULL;
        }
        // Skipping repeated words keeps n within the number of statuses, which is the size of
        // order[] and the basis for the size of the result.
        if (!seen[i]) {
            seen[i] = 1;
            order[n++] = (int)i;
        }
    }
    free(copy);
    if (n == 0)
        return NULL;
    // The longest possible result holds all four words with three blanks; their order does not
    // change the length.
    char *result = (char *)malloc(sizeof("start exit done suspend"));
    if (result == NULL) {
        zo_syslog(LOG_ERR, "%s, Memory allocation fail", "checkNotificationStatus()");
        return NULL;
    }
    result[0] = '\0';
    for (int i = 0; i < n; i++) {
        if (i > 0)
            strcat(result, " ");
        strcat(result, statuses[order[i]]);
    }
    return result;
}

// Returns a trimmed copy that the caller must free. NULL means either a blank text or no memory.
char *checkDataUserGroup(const char *text)
{
    if (text == NULL || checkEmptyString(text))
        return NULL;
    char *copy = strdup(text);
    if (copy != NULL)
        trimSpaces(copy);
    return copy;
}

// Takes over "old" and returns what replaces it: "a" and "b" give "a b". If the joining fails,
// "old" comes back unchanged and the addition is missing. "add" stays with the caller.
char *mergeDataSpec(char *old, const char *add)
{
    if (add == NULL)
        return old;
    if (old == NULL)
        return strdup(add);
    char *merged = NULL;
    if (asprintf(&merged, "%s %s", old, add) < 0)
        return old;
    free(old);
    return merged;
}

static void dropUserGroups(void)
{
    for (int i = 0; i < ugroupCount; i++)
        free(ugroupNames[i]);
    free(ugroupNames);
    ugroupNames = NULL;
    ugroupCount = 0;
}

// Turns a list such as "~ops" into plain names such as "ops" and refuses a word without "~". The
// list of the previous call is freed first, even when this call fails, so pointers to it must not
// be kept. The outputs are set only on success.
int processUserGroups(const char *text, char ***groups, int *count)
{
    dropUserGroups();
    int capacity = UGROUP_INITIAL;
    if ((ugroupNames = (char **)calloc((size_t)capacity, sizeof(char *))) == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // A NULL text is treated as an empty one, which succeeds with a count of 0.
    char *copy = strdup(text != NULL ? text : "");
    if (copy == NULL) {
        dropUserGroups();
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    char *cursor = copy;
    for (const char *word; (word = getNextWord2_(&cursor)) != NULL;) {
        if (strchr(word, '~') == NULL) {
            free(copy);
            dropUserGroups();
            zukerrno = ZUKE_UGROUP_EXCLUDE;
            return -1;
        }
        // Doubles from 64 to 128 and so on. The added slots are not cleared, which is fine because
        // only the first ugroupCount are ever read.
        if (ugroupCount == capacity) {
            char **grown = (char **)realloc(ugroupNames, (size_t)capacity * 2 * sizeof(char *));
            if (grown == NULL) {
                free(copy);
                dropUserGroups();
                zoerrno = ZOE_NO_MEM;
                return -1;
            }
            ugroupNames = grown;
            capacity *= 2;
        }
        char *name = my_strndup(word + 1, strnlen(word + 1, UGROUP_NAME_MAX));
        if (name == NULL) {
            free(copy);
            dropUserGroups();
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        ugroupNames[ugroupCount++] = name;
    }
    free(copy);
    *groups = ugroupNames;
    *count = ugroupCount;
    return 0;
}

// (a1, a2, a3, a4) before (b1, b2, b3, b4), compared field by field.
static int tupleBefore(const int *a, const int *b, int n)
{
    for (int i = 0; i < n; i++)
        if (a[i] != b[i])
            return a[i] < b[i];
    // Equal tuples are not before each other, so a time that names the current minute does not
    // roll over.
    return 0;
}

// [[[year:]month:]day:]hour:minute into a time: two to maxFields fields;
// two fields roll over to tomorrow only when asked.
static int timeOfDay(const char *text, time_t *when, int maxFields, int twoFieldsRoll, int rangeCheck)
{
    if (text == NULL || when == NULL)
        return -1;
    char buf[256];
    if (strlen(text) >= sizeof(buf))
        return -1;
    strcpy(buf, text);
    int values[5];
    int n = 0;
    // Reads the fields from the right, cutting the text at each colon, so that minute and hour
    // have fixed places however many fields there are. "3:15:8:30" gives 30, 8, 15, 3. The test
    // against maxFields comes before the store and keeps it inside values[].
    for (;;) {
        char *colon = strrchr(buf, ':');
        char *field = colon != NULL ? colon + 1 : buf;
        if (n == maxFields || !isint_(field))
            return -1;
        values[n++] = atoi(field);
        if (colon == NULL)
            break;
        *colon = '\0';
    }
    if (n < 2)
        return -1;
    int minute = values[0], hour = values[1];
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23)
        return -1;
    time_t now = time(NULL);
    struct tm cur;
    localtime_r(&now, &cur);
    struct tm tm = cur;
    tm.tm_sec = 0;
    // Both keys run month, day, hour, minute. Comparing from an offset takes just the fields that
    // were given, for example the last two for hour:minute.
    int curKey[4] = {cur.tm_mon + 1, cur.tm_mday, cur.tm_hour, cur.tm_min};
    int key[4] = {0, 0, hour, minute};
    // At 14:00, "13:30" means tomorrow. A day past the end of the month is carried over by
    // mktime().
    if (n == 2 && twoFieldsRoll && tupleBefore(key + 2, curKey + 2, 2))
        tm.tm_mday++;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    if (n >= 3) {
        int day = values[2];
        if (day < 1 || day > 31)
            return -1;
        key[1] = day;
        // A day, hour and minute already past this month mean the next month: on the 20th,
        // "15:8:30" is the 15th of the following one. From December, mktime() carries the month
        // into the next year.
        if (n == 3 && tupleBefore(key + 1, curKey + 1, 3))
            tm.tm_mon++;
        tm.tm_mday = day;
    }
    if (n >= 4) {
        int month = values[3];
        if (month < 0 || month > 12)
            return -1;
        key[0] = month;
        // A month, day and time already past this year mean next year. With a year given, nothing
        // is rolled over.
        if (n == 4 && tupleBefore(key, curKey, 4))
            tm.tm_year++;
        tm.tm_mon = month - 1;
    }
    if (n == 5) {
        if (values[4] < 1970)
            return -1;
        tm.tm_year = values[4] - 1900;
    }
    // The structure was copied from the current time, including its daylight saving flag. The
    // value -1 lets mktime() work the flag out for the target date.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    // With the check on, a failed mktime() also ends here, since its -1 is below 0. Callers can
    // tell -2, a time out of range, from -1, a malformed text.
    if (rangeCheck && (t < 0 || t >= TIME_LIMIT))
        return -2;
    if (t == (time_t)-1)
        return -1;
    *when = t;
    return 0;
}

int gettimeforTodayNew(const char *text, time_t *when)
{
    return timeOfDay(text, when, 5, 1, 1);
}

// Accepts no year, and leaves hour:minute on today's date even when that time has passed.
int gettimefortoday(const char *text, time_t *when)
{
    return timeOfDay(text, when, 4, 0, 0);
}

// Moves a time already past by 24 hours. The comparison is in seconds while the parsed time has
// none, so "14:00" asked for at 14:00:30 gives the next day, where gettimeforTodayNew() stays with
// today.
int gettimefor(const char *text, time_t *when)
{
    if (gettimefortoday(text, when) < 0)
        return -1;
    if (*when < time(NULL))
        *when += 86400;
    return 0;
}
