// Internal interface of the expression scanner shared by the calendar, time
// and job-array index parsers: token codes, scanner state, the error
// reporters and the allocation lists through which a failed parse cleans up.
#ifndef CALLEX_H
#define CALLEX_H

#include <stddef.h>

// Token codes. A single character yields its own byte value, so several of
// these coincide with control or punctuation characters on purpose.
enum {
    YT_EOF = 0,
    YT_INTEGER = 1,
    YT_REAL = 2,
    YT_MON = 4, YT_TUE, YT_WED, YT_THU, YT_FRI, YT_SAT, YT_SUN,
    YT_JAN = 11, YT_FEB, YT_MAR, YT_APR, YT_MAY, YT_JUN,
    YT_JUL, YT_AUG, YT_SEP, YT_OCT, YT_NOV, YT_DEC,
    YT_YY = 23,
    YT_FY = 24,
    YT_WEEK = 25,
    YT_MONTH = 26,
    YT_QUARTER = 27,
    YT_DAY = 28,
    YT_OR = 29,
    YT_AND = 30,
    YT_LE = 31,
    YT_GE = 32,
    YT_EQ = 33,
    YT_DOTDOT = 34,
    YT_HOUR = 35,
    YT_MINUTE = 36,
    YT_STRING = 37,
    YT_NAME = 38,
    YT_RANGE = 39,
    YT_LPAREN = 40,
    YT_RPAREN = 41
};

#define YY_TOKEN_MAX 200        // longest token text
#define YY_TOKENBUF_SIZE 1024   // last name, number or string
#define YY_PUSHBACK_SIZE 200
#define YY_ERRBUF_SIZE 512

// One recorded allocation of a parse, newest first.
struct allocLink {
    void *obj;
    allocLink *next;
};

extern char yysbuf[YY_PUSHBACK_SIZE];
extern char *yysptr;
extern char yytext[YY_TOKEN_MAX + 1];
extern int yyleng;
extern char token[YY_TOKENBUF_SIZE];
extern int yylineno;

extern allocLink *calAllocHead;
extern allocLink *timAllocHead;
extern allocLink *idxAllocHead;

// Error counters of the generated parsers.
extern int calnerrs;
extern int timnerrs;
extern int idxnerrs;

int yylex(void);
int getbufc(void);
int yywrap(void);
int screen(void);
void s_lookup(int code);
void set_lower(char *s);
void yymark(void);
int yywhere(char *buf, size_t size);

void calerror(const char *msg);
void timerror(const char *msg);
void idxerror(const char *msg);

// The calendar parser; mode 2 builds the tree, others only check the text.
struct calExpr;
int calparse(calExpr **result, int mode);

// The most common reduction of a parser state over all tokens, 0 when the
// state reduces on none; taken on an unexpected token before the error.
int yyDefaultRule_(const int *rindex, const int *check, const int *table, int tableSize,
                   int maxToken, int state);

void *yyalloc(allocLink **head, size_t size);
void yyfree(allocLink **head, void *obj);
void yparseSucc(allocLink **head);
void yparseFail(allocLink **head);

#endif
