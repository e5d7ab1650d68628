%{
// Job-array index expressions: "[" ranges "]" with an optional "%" limit,
// parsed into a chain of idxList records in input order. Each range is
// checked as soon as it is complete; a failed parse frees what it built.
// The generated parser renames yylex; it reads the shared scanner instead.
#undef yylex
#include "zo.h"
#include "lib.misc.h"
#include "callex.h"

#include <limits.h>

#undef yyparse
#define yyparse idxparse_
#define YYMAXDEPTH 299  /* a 300-entry stack whose first entry is unused */
#define YYERROR_CALL(msg) idxerror(msg)

int idxerrno = 0;

struct idxSpan {
    int start;
    int end;
    int step;
};

static idxList *newIdx_(const idxSpan *span, idxList *next);
static int checkIdx_(const idxSpan *span);
static int yyDefaultReduction(int state);
%}

%parse-param { idxList **result } { int *limit }

%union {
    int num;
    struct idxSpan span;
    idxList *list;
}

%token INTEGER 1

%type <num> number
%type <span> span element
%type <list> list ranges

%%

expression: list
        {
            *result = $1;
            yparseSucc(&idxAllocHead);
        }
    | list '%' number
        {
            *result = $1;
            *limit = $3;
            yparseSucc(&idxAllocHead);
        }
    ;

list: '[' ranges ']'
        { $$ = $2; }
    ;

ranges: element
        {
            if (($$ = newIdx_(&$1, NULL)) == NULL)
                YYABORT;
        }
    | element ',' ranges
        {
            if (($$ = newIdx_(&$1, $3)) == NULL)
                YYABORT;
        }
    ;

element: span
        {
            $$ = $1;
            $$.step = 1;
            if (!checkIdx_(&$$))
                YYABORT;
        }
    | span ':' number
        {
            $$ = $1;
            $$.step = $3;
            if (!checkIdx_(&$$))
                YYABORT;
        }
    ;

span: number
        { $$.start = $1; $$.end = $1; }
    | '-' number
        { $$.start = 1; $$.end = $2; }
    | number '-'
        { $$.start = $1; $$.end = INT_MAX; }
    | number '-' number
        { $$.start = $1; $$.end = $3; }
    ;

number: INTEGER
        { $$ = my_atoi(token, INT_MAX, -1); }
    ;

%%

// The skeleton answers 2 for an overflow; callers know only 0 and 1.
int idxparse(idxList **list, int *limit)
{
    return idxparse_(list, limit) == 0 ? 0 : 1;
}

// Ranges are created from the last back to the first, so each new record
// goes in front of the chain built so far.
static idxList *newIdx_(const idxSpan *span, idxList *next)
{
    idxList *node = (idxList *) yyalloc(&idxAllocHead, sizeof(idxList));
    if (node == NULL) {
        idxerrno = 2;
        idxerror("No Memory");
        return NULL;
    }
    node->start = span->start;
    node->end = span->end;
    node->step = span->step;
    node->next = next;
    return node;
}

static int checkIdx_(const idxSpan *span)
{
    if (span->start < 1 || span->start > span->end || span->step < 1) {
        idxerrno = 1;
        idxerror("boundary error");
        return 0;
    }
    return 1;
}

static int yyDefaultReduction(int state)
{
    return yyDefaultRule_(yyrindex, yycheck, yytable, YYTABLESIZE, YYMAXTOKEN, state);
}
