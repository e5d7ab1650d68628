// Scanner of calendar, time and job-array index expressions. It cuts the
// text at yybuff into integer token codes by longest match (keywords in any
// case, numbers, quoted strings, two-character operators), skips blanks and
// comments, and turns parse errors into located texts in yyerr.
#include "zo.h"
#include "callex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Scanning reads the string that yybuff points at. yylex peeks at a window of unread bytes,
// decides on one token, then consumes just its length, leaving the text in yytext and, for names,
// numbers and strings, also in token. The caller sets yybuff first and keeps that string alive
// while scanning, because the pointer itself moves forward. Pushback position and line number
// outlast a scan, so the error reporters and checkNameSpec put them back to their start values.
// The allocation lists record what a parse has built, so that a failure can release it.
const char *yybuff = NULL;
char yyerr[YY_ERRBUF_SIZE];
char yysbuf[YY_PUSHBACK_SIZE];
// Points one past the newest pushed-back byte; equal to yysbuf means the buffer is empty. Bytes
// come out last in, first out, ahead of yybuff.
char *yysptr = yysbuf;
char yytext[YY_TOKEN_MAX + 1];
int yyleng = 0;
char token[YY_TOKENBUF_SIZE];
int yylineno = 1;

allocLink *calAllocHead = NULL;
allocLink *timAllocHead = NULL;
allocLink *idxAllocHead = NULL;

static char source[YY_TOKEN_MAX + 1];

struct keyword {
    char name[40];
    int code;
};

// Ascending byte order; the binary search relies on it and on "zzzz" last.
static const keyword rwtable[] = {
    {"apr", YT_APR}, {"april", YT_APR}, {"aug", YT_AUG}, {"august", YT_AUG},
    {"dates", YT_LPAREN}, {"day", YT_DAY}, {"dec", YT_DEC}, {"december", YT_DEC},
    {"feb", YT_FEB}, {"february", YT_FEB}, {"fri", YT_FRI}, {"friday", YT_FRI},
    {"fy", YT_FY}, {"h", YT_HOUR}, {"jan", YT_JAN}, {"january", YT_JAN},
    {"jul", YT_JUL}, {"july", YT_JUL}, {"jun", YT_JUN}, {"june", YT_JUN},
    {"m", YT_MINUTE}, {"mar", YT_MAR}, {"march", YT_MAR}, {"may", YT_MAY},
    {"mon", YT_MON}, {"monday", YT_MON}, {"month", YT_MONTH}, {"nov", YT_NOV},
    {"november", YT_NOV}, {"oct", YT_OCT}, {"october", YT_OCT}, {"quarter", YT_QUARTER},
    {"range", YT_RANGE}, {"sat", YT_SAT}, {"saturday", YT_SAT}, {"sep", YT_SEP},
    {"september", YT_SEP}, {"sun", YT_SUN}, {"sunday", YT_SUN}, {"thu", YT_THU},
    {"thursday", YT_THU}, {"tue", YT_TUE}, {"tuesday", YT_TUE}, {"wed", YT_WED},
    {"wednesday", YT_WED}, {"week", YT_WEEK}, {"yy", YT_YY}, {"zzzz", YT_RPAREN},
};

// Returns the "zzzz" entry itself, which screen uses as the inclusive upper bound. A table without
// that entry would be read past its end.
static const keyword *END(const keyword *table)
{
    while (strcmp(table->name, "zzzz") != 0)
        table++;
    return table;
}

int getbufc(void)
{
    if (yybuff == NULL || *yybuff == '\0')
        return -1;
    return (unsigned char) *yybuff++;
}

// Input is a single string here: its end is the end of the input.
int yywrap(void)
{
    return 1;
}

void set_lower(char *s)
{
    for (; *s != '\0'; s++)
        if (*s >= 'A' && *s <= 'Z')
            *s = (char) (*s - 'A' + 'a');
}

void s_lookup(int)
{
    mystrncpy(token, yytext, sizeof(token));
}

// Tells keywords from names by binary search in rwtable. The search needs lower case, so yytext is
// folded first and the original spelling kept in word. After a keyword hit yytext stays folded;
// after a miss it is restored, so a name such as MyCal keeps its capitals in both yytext and
// token.
int screen(void)
{
    char word[YY_TOKEN_MAX + 1];
    mystrncpy(word, yytext, sizeof(word));
    set_lower(yytext);

    const keyword *first = rwtable;
    const keyword *last = END(rwtable);
    while (first <= last) {
        const keyword *mid = first + (last - first) / 2;
        int cmp = strcmp(mid->name, yytext);
        if (cmp == 0)
            return mid->code;
        if (cmp > 0)
            last = mid - 1;
        else
            first = mid + 1;
    }
    mystrncpy(yytext, word, sizeof(yytext));
    s_lookup(YT_NAME);
    return YT_NAME;
}

void yymark(void)
{
    source[0] = '\0';
}

// Fills w with the next unread bytes, the pushback buffer first; no token
// is longer than the window, so this bounds every look-ahead.
static int fillWindow(char *w, int size)
{
    int n = 0;
    // Pushed-back bytes are copied from the top down, the same order in which consume takes them.
    // If the two orders differed, the length measured in the window would not fit the bytes
    // consumed.
    for (char *p = yysptr; p > yysbuf && n < size; )
        w[n++] = *--p;
    const char *b = yybuff;
    while (b != NULL && *b != '\0' && n < size)
        w[n++] = *b++;
    return n;
}

// Consumes n bytes into yytext, counting the newlines read.
static void consume(int n)
{
    // n must not exceed what fillWindow returned. That keeps getbufc from reporting the end in
    // mid-token and leaves room in yytext for the terminator.
    for (int i = 0; i < n; i++) {
        int c;
        if (yysptr > yysbuf)
            c = (unsigned char) *--yysptr;
        else
            c = getbufc();
        if (c == '\n')
            yylineno++;
        yytext[i] = (char) c;
    }
    yytext[n] = '\0';
    yyleng = n;
}

static bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Length of open...close on one line, to the last close within the window;
// 0 when there is none.
static int lastOnLine(const char *w, int n, int from, const char *close)
{
    size_t clen = strlen(close);
    int best = 0;
    for (int i = from; i < n && w[i] != '\n'; i++)
        if (i + (int) clen <= n && memcmp(w + i, close, clen) == 0)
            best = i + (int) clen;
    return best;
}

struct twoChar {
    char text[3];
    int code;
};

static const twoChar operators[] = {
    {"||", YT_OR}, {"&&", YT_AND}, {"<=", YT_LE}, {">=", YT_GE},
    {"==", YT_EQ}, {"..", YT_DOTDOT},
};

int yylex(void)
{
    char w[YY_TOKEN_MAX];
    for (;;) {
        int n = fillWindow(w, (int) sizeof(w));
        if (n == 0) {
            yytext[0] = '\0';
            yyleng = 0;
            if (yywrap())
                return YT_EOF;
            continue;
        }
        unsigned char c = (unsigned char) w[0];
        int len = 0;

        if (c == '#') {
            consume(1);
            yymark();
            continue;
        }
        if (c == '/' && n > 1 && w[1] == '*' && (len = lastOnLine(w, n, 2, "*/")) > 0) {
            consume(len);
            yymark();
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            while (len < n && (w[len] == ' ' || w[len] == '\t' || w[len] == '\n'))
                len++;
            consume(len);
            continue;
        }
        if (n > 1) {
            // Tested before the single-character fallback at the end, which would otherwise return
            // "<=" as two separate tokens.
            for (const twoChar &op : operators) {
                if (w[0] == op.text[0] && w[1] == op.text[1]) {
                    consume(2);
                    return op.code;
                }
            }
        }
        if (isLetter(c)) {
            // Takes the whole word before the keyword lookup, so "mon1" is a name and not the
            // weekday "mon" followed by 1.
            len = 1;
            while (len < n && (isLetter(w[len]) || isDigit(w[len]) || w[len] == '_'))
                len++;
            consume(len);
            return screen();
        }
        if (isDigit(c)) {
            int code = YT_INTEGER;
            while (len < n && isDigit(w[len]))
                len++;
            // Digits after the point are optional: both 12.5 and 12. give YT_REAL.
            if (len < n && w[len] == '.') {
                code = YT_REAL;
                len++;
                while (len < n && isDigit(w[len]))
                    len++;
            }
            consume(len);
            s_lookup(code);
            return code;
        }
        if ((c == '\'' || c == '"') && (len = lastOnLine(w, n, 1, c == '"' ? "\"" : "'")) > 0) {
            consume(len);
            s_lookup(YT_STRING);
            return YT_STRING;
        }
        // Whatever no rule above claims is returned as its own byte value. '(' is 40 and ')' is
        // 41, which equal YT_LPAREN and YT_RPAREN, so brackets need no rule of their own.
        consume(1);
        return c;
    }
}

int yywhere(char *buf, size_t size)
{
    buf[0] = '\0';
    if (yylineno > 0) {
        // consume has already counted a newline held in yytext, so a token that starts with one is
        // reported on the line before.
        int line = (yytext[0] == '\0' || yytext[0] == '\n') ? yylineno - 1 : yylineno;
        snprintfcat(buf, size, "line %d", line);
    }
    if (yytext[0] != '\0') {
        int count = 0;
        while (count < 20 && yytext[count] != '\0' && yytext[count] != '\n')
            count++;
        if (count > 0) {
            const char *rest = (yybuff != NULL) ? yybuff : "";
            // Shows up to 20 characters of the current token and up to 8 of the unread text. With
            // token foo and " bar bazqux" still unread, the message reads near "foo bar baz".
            snprintfcat(buf, size, "%snear \"%.*s%.8s\"", buf[0] != '\0' ? " " : "",
                        count, yytext, rest);
        }
    }
    if (buf[0] != '\0')
        snprintfcat(buf, size, ": ");
    return yylineno;
}

// Shared part of the three reporters.
static void reportError(int nerrs, const char *msg, allocLink **head)
{
    char where[YY_TOKEN_MAX];
    // The position must be read before the resets below, since yywhere takes it from yylineno.
    yywhere(where, sizeof(where));
    snprintf(yyerr, sizeof(yyerr), "[error %d] %s %s", nerrs + 1, where, msg);
    yysptr = yysbuf;
    yylineno = 1;
    yparseFail(head);
}

void calerror(const char *msg)
{
    reportError(calnerrs, msg, &calAllocHead);
    calerrno = 5;
}

void timerror(const char *msg)
{
    reportError(timnerrs, msg, &timAllocHead);
    calerrno = 5;
}

void idxerror(const char *msg)
{
    reportError(idxnerrs, msg, &idxAllocHead);
}

int yyDefaultRule_(const int *rindex, const int *check, const int *table, int tableSize,
                   int maxToken, int state)
{
    // Rows share one packed table: the entry of token t lies at base + t and belongs to this state
    // only if check holds t there. tableSize is the last valid index, not the number of entries.
    int base = rindex[state];
    if (base == 0)
        return 0;
    int best = 0;
    int bestCount = 0;
    for (int t = 0; t <= maxToken; t++) {
        int n = base + t;
        if (n < 0 || n > tableSize || check[n] != t)
            continue;
        // Only reached on a syntax error, so counting by rescanning is fine.
        int rule = table[n];
        int count = 0;
        // Counting from t onward is enough, because the first token that has a rule sees its full
        // count and later ones see less. For rules 7, 3, 3 the counts are 1, 2, 1, so 3 wins; on a
        // tie the lower token's rule stays.
        for (int u = t; u <= maxToken; u++) {
            int m = base + u;
            if (m >= 0 && m <= tableSize && check[m] == u && table[m] == rule)
                count++;
        }
        if (count > bestCount) {
            best = rule;
            bestCount = count;
        }
    }
    return best;
}

// Returns zeroed memory and records it at the front of the list. If either allocation fails, both
// are released, the list stays as it was and the result is NULL.
void *yyalloc(allocLink **head, size_t size)
{
    void *obj = calloc(1, size);
    allocLink *link = (allocLink *) malloc(sizeof(allocLink));
    if (obj == NULL || link == NULL) {
        free(obj);
        free(link);
        return NULL;
    }
    link->obj = obj;
    link->next = *head;
    *head = link;
    return obj;
}

void yyfree(allocLink **head, void *obj)
{
    for (allocLink *link = *head; link != NULL; link = link->next) {
        if (link->obj == obj) {
            // The link stays in the list with an empty obj; otherwise yparseFail would free the
            // same object a second time.
            link->obj = NULL;
            break;
        }
    }
    free(obj);
}

// Frees the links but not the objects, which from here on belong to whoever holds the parse
// result.
void yparseSucc(allocLink **head)
{
    while (*head != NULL) {
        allocLink *next = (*head)->next;
        free(*head);
        *head = next;
    }
}

// Frees the objects as well as the links and leaves the list empty, so pointers into a failed
// parse's tree are dead afterwards.
void yparseFail(allocLink **head)
{
    while (*head != NULL) {
        allocLink *next = (*head)->next;
        free((*head)->obj);
        free(*head);
        *head = next;
    }
}

// Returns 1 for a single name or name@name with nothing after it, otherwise 0 with the reason in
// *message. That text is a static buffer: the next call overwrites it and the caller must not free
// it. NULL is treated as an empty name, which yields YT_EOF at once and is refused.
int checkNameSpec(const char *name, char **message)
{
    static char msg[1024];
    int result = 0;

    if (name == NULL)
        name = "";
    yybuff = name;
    msg[0] = '\0';
    *message = msg;

    int code = yylex();
    if (code == YT_NAME) {
        code = yylex();
        if (code == '@') {
            if (yylex() != YT_NAME) {
                snprintf(msg, sizeof(msg), "User name is wrong: \"%.200s\"", token);
                goto done;
            }
            code = yylex();
        }
        if (code != YT_EOF)
            snprintf(msg, sizeof(msg), "Name is invalid: \"%s\"", name);
        else
            result = 1;
    } else if (code == YT_INTEGER || code == YT_REAL) {
        snprintf(msg, sizeof(msg), "Name cannot start with digits: \"%s\"", name);
    } else if (code >= YT_MON && code <= YT_SUN) {
        snprintf(msg, sizeof(msg), "Name cannot be name of week: \"%s\"", name);
    } else if (code >= YT_JAN && code <= YT_DEC) {
        // The code ranges rely on the enum order: weekdays 4 to 10, months 11 to 22, then the
        // remaining words and operators up to 41. YT_NAME is 38 and lies inside the last range, so
        // it has to be tested first.
        snprintf(msg, sizeof(msg), "Name cannot be name of month: \"%s\"", name);
    } else if (code >= YT_YY && code <= YT_RPAREN) {
        snprintf(msg, sizeof(msg), "Name cannot be reserved word: \"%s\"", name);
    } else {
        snprintf(msg, sizeof(msg), "Name is invalid: \"%s\"", name);
    }
done:
    yysptr = yysbuf;
    yylineno = 1;
    return result;
}
