%{
// Calendar expressions: atoms of years, periods and days such as
// yy(2020):jan-mar:mon-fri, explicit date sets, and their combinations with
// "!", "&&" and "||", parsed into calExpr trees for calendar evaluation.
// Semantic checks leave their message in yyerr and set calerrno without
// stopping the parse; calCreate then refuses the text.
// The generated parser renames yylex; it reads the shared scanner instead.
#undef yylex
#include "zo.h"
#include "lib.misc.h"
#include "callex.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#undef yyparse
#define yyparse calparse_
#define YYMAXDEPTH 299  /* a 300-entry stack whose first entry is unused */
#define YYERROR_CALL(msg) calerror(msg)

#define CAL_BUILD 2         /* the parse mode that builds records */
#define CAL_NAME_SIZE 250   /* a calendar name, qualified or not */

int calerrno = 0;
struct kvdFuncs kvd_func = {NULL, NULL};

static const char *userName = NULL;
static int calMode = 0;

// Date sets made by this parse and not yet inside a handed-over tree: they
// hold pool elements, which the allocation list cannot release.
static allocLink *pendingSets = NULL;

// Temporary {from, to} node of a list of number ranges, or of dates.
struct numRange {
    int from;
    int to;
    numRange *next;
};

static void calMsg_(int err, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void *calAlloc_(size_t size);
static calExpr *getCalExprNode(void);
static yearData *getYearData(int type, void *data, yearData *next);
static periodData *getPeriodData(int type, indexData *index, periodData *next);
static dayData *getDayData(int type, indexData *index, dayData *next);
static indexData *getIndexData(int start, int end, int step);
static numRange *newRange_(int from, int to, numRange *next);
static void freeListLink(numRange *list);
static yearData *getYearList(numRange *ranges);
static periodData *getPeriodList(numRange *ranges);
static dayData *getDayList(numRange *ranges);
static calExpr *newExpr_(int type, void *left, void *right);
static calExpr *newDateSet_(numRange *dates);
static yearData *joinYears_(yearData *first, yearData *rest);
static periodData *joinPeriods_(periodData *first, periodData *rest);
static dayData *joinDays_(dayData *first, dayData *rest);
static dayData *calRefDay_(const char *name);
static int checkYearIndex_(indexData *index);
static int yyDefaultReduction(int state);
%}

%parse-param { calExpr **result } { int mode }

%union {
    int num;
    calExpr *expr;
    calAtom *atom;
    indexData *index;
    yearData *year;
    periodData *period;
    dayData *day;
    dateRange *range;
    numRange *ranges;
    char name[CAL_NAME_SIZE];
}

%token INTEGER 1
%token MON 4 TUE 5 WED 6 THU 7 FRI 8 SAT 9 SUN 10
%token JAN 11 FEB 12 MAR 13 APR 14 MAY 15 JUN 16
%token JUL 17 AUG 18 SEP 19 OCT 20 NOV 21 DEC 22
%token YY 23 FY 24 WEEK 25 MONTH 26 QUARTER 27 DAY 28
%token OR 29 AND 30
%token NAME 38 RANGE 39

/* "!" and the operators read everything after them: both conflicts shift. */
%nonassoc LOWEST
%right AND OR

%expect 2

%type <expr> expr
%type <num> andor num n monthName weekday date
%type <index> index
%type <atom> atom
%type <year> years yearItem yearSel
%type <range> dateRange
%type <ranges> dates numberRanges numberRange
%type <period> periods monthSel monthNames monthItem weeks months quarters relSel
%type <day> days daySel dayRefs dayRef dayWord weekdays weekdayItem
%type <name> calName

%%

calendar: expr
        {
            *result = $1;
            yparseSucc(&calAllocHead);
            yparseSucc(&pendingSets);
        }
    ;

expr: atom
        { $$ = newExpr_(CAL_ATOM, $1, NULL); }
    | '(' dates ')'
        { $$ = newDateSet_($2); }
    | '(' expr ')'
        { $$ = $2; }
    | '!' expr %prec LOWEST
        { $$ = newExpr_(CAL_NOT, $2, NULL); }
    | expr andor expr %prec LOWEST
        { $$ = newExpr_($2, $1, $3); }
    ;

andor: AND
        { $$ = CAL_AND; }
    | OR
        { $$ = CAL_OR; }
    ;

index: /* empty */
        { $$ = NULL; }
    | '(' num ')'
        { $$ = getIndexData($2, $2, 1); }
    | '(' num ',' num ',' num ')'
        {
            if ($6 == 0)
                calMsg_(5, " step error <%d>", $6);
            $$ = getIndexData($2, $4, $6);
        }
    ;

num: '*'
        { $$ = CAL_OPEN_END; }
    | INTEGER
        { $$ = atoi(token); }
    | '-' INTEGER
        { $$ = -atoi(token); }
    ;

atom: days
        {
            if (($$ = (calAtom *) calAlloc_(sizeof(calAtom))) != NULL)
                $$->days = $1;
        }
    | years ':' days
        {
            if (($$ = (calAtom *) calAlloc_(sizeof(calAtom))) != NULL) {
                $$->years = $1;
                $$->days = $3;
            }
        }
    | years ':' periods ':' days
        {
            if (($$ = (calAtom *) calAlloc_(sizeof(calAtom))) != NULL) {
                $$->years = $1;
                $$->periods = $3;
                $$->days = $5;
            }
        }
    ;

years: yearItem
        { $$ = $1; }
    | yearItem ',' years
        { $$ = joinYears_($1, $3); }
    | RANGE dateRange
        { $$ = getYearData(5, $2, NULL); }
    ;

yearItem: '*'
        { $$ = getYearData(3, NULL, NULL); }
    | numberRanges
        { $$ = getYearList($1); }
    | YY yearSel
        { $$ = $2; }
    | FY yearSel
        {
            $$ = $2;
            if ($$ != NULL)
                $$->type = ($$->type == 3) ? 4 : 1;
        }
    ;

dateRange: '(' date ')'
        {
            if (($$ = (dateRange *) calAlloc_(sizeof(dateRange))) != NULL) {
                $$->from = $2;
                $$->to = CAL_OPEN_END;
            }
        }
    | '(' date ',' date ')'
        {
            if (($$ = (dateRange *) calAlloc_(sizeof(dateRange))) != NULL) {
                $$->from = $2;
                $$->to = $4;
            }
        }
    ;

dates: date
        { $$ = newRange_($1, $1, NULL); }
    | dates ',' date
        { $$ = newRange_($3, $3, $1); }
    ;

date: num '/' num '/' num
        {
            int year = ($1 < 100) ? $1 + 1900 : $1;
            $$ = 0;
            if ($5 < 1 || $5 > 31)
                calMsg_(3, " day error <%d>", $5);
            else if ($3 < 1 || $3 > 12)
                calMsg_(2, " month error <%d>", $3);
            else
                $$ = dateToInt(year, $3 - 1, $5);
        }
    ;

yearSel: '(' '*' ')'
        { $$ = getYearData(3, NULL, NULL); }
    | index
        {
            if ($1 == NULL) {
                $$ = getYearData(3, NULL, NULL);
            } else {
                checkYearIndex_($1);
                $$ = getYearData(2, $1, NULL);
            }
        }
    ;

periods: monthSel
        { $$ = $1; }
    | relSel
        { $$ = $1; }
    ;

monthSel: '*'
        { $$ = getPeriodData(15, NULL, NULL); }
    | numberRanges
        { $$ = getPeriodList($1); }
    | monthNames
        { $$ = $1; }
    ;

monthNames: monthItem
        { $$ = $1; }
    | monthItem ',' monthNames
        { $$ = joinPeriods_($1, $3); }
    ;

monthItem: monthName
        { $$ = getPeriodData($1, getIndexData($1 + 1, $1 + 1, 1), NULL); }
    | monthName '-'
        { $$ = getPeriodData(14, getIndexData($1 + 1, 12, 1), NULL); }
    | monthName '-' monthName
        {
            if ($3 < $1)
                calMsg_(2, " month error <%d-%d>", $1, $3);
            $$ = getPeriodData(14, getIndexData($1 + 1, $3 + 1, 1), NULL);
        }
    ;

monthName: JAN { $$ = 0; } | FEB { $$ = 1; } | MAR { $$ = 2; } | APR { $$ = 3; }
    | MAY { $$ = 4; } | JUN { $$ = 5; } | JUL { $$ = 6; } | AUG { $$ = 7; }
    | SEP { $$ = 8; } | OCT { $$ = 9; } | NOV { $$ = 10; } | DEC { $$ = 11; }
    ;

weeks: WEEK index
        { $$ = getPeriodData(12, $2, NULL); }
    | WEEK index ',' weeks
        { $$ = getPeriodData(12, $2, $4); }
    ;

months: MONTH index
        { $$ = getPeriodData(13, $2, NULL); }
    | MONTH index ',' months
        { $$ = getPeriodData(13, $2, $4); }
    ;

quarters: QUARTER index
        { $$ = getPeriodData(16, $2, NULL); }
    | QUARTER index ',' quarters
        { $$ = getPeriodData(16, $2, $4); }
    ;

relSel: weeks
        { $$ = $1; }
    | months
        { $$ = $1; }
    | quarters
        { $$ = $1; }
    ;

days: daySel
        { $$ = $1; }
    | dayRefs
        { $$ = $1; }
    ;

daySel: '*'
        { $$ = getDayData(10, NULL, NULL); }
    | numberRanges
        { $$ = getDayList($1); }
    | weekdays
        { $$ = $1; }
    ;

dayRefs: dayRef
        { $$ = $1; }
    | dayRef ',' dayRefs
        { $$ = joinDays_($1, $3); }
    ;

dayRef: dayWord index
        {
            $$ = $1;
            if ($$ != NULL)
                $$->index = $2;
        }
    ;

dayWord: DAY
        { $$ = getDayData(9, NULL, NULL); }
    | calName
        { $$ = calRefDay_($1); }
    ;

numberRanges: numberRange
        { $$ = $1; }
    | numberRange ',' numberRanges
        {
            $$ = $1;
            if ($$ != NULL)
                $$->next = $3;
        }
    ;

numberRange: n
        { $$ = newRange_($1, $1, NULL); }
    | n '-'
        { $$ = newRange_($1, CAL_OPEN_END, NULL); }
    | n '-' n
        {
            if ($3 < $1)
                calMsg_(5, " range error <%d-%d>", $1, $3);
            $$ = newRange_($1, $3, NULL);
        }
    ;

n: INTEGER
        { $$ = atoi(token); }
    ;

weekdays: weekdayItem
        { $$ = $1; }
    | weekdayItem ',' weekdays
        { $$ = joinDays_($1, $3); }
    ;

weekdayItem: weekday index
        { $$ = getDayData($1, $2, NULL); }
    | weekday '-'
        { $$ = getDayData(8, getIndexData($1 + 1, 7, 1), NULL); }
    | weekday '-' weekday
        {
            if ($3 < $1)
                calMsg_(3, " week day error <%d-%d>", $1, $3);
            $$ = getDayData(8, getIndexData($1 + 1, $3 + 1, 1), NULL);
        }
    ;

weekday: SUN { $$ = 0; } | MON { $$ = 1; } | TUE { $$ = 2; } | WED { $$ = 3; }
    | THU { $$ = 4; } | FRI { $$ = 5; } | SAT { $$ = 6; }
    ;

calName: NAME
        { snprintf($$, sizeof($$), "%.200s", token); }
    | calName '@' NAME
        {
            if (ssnprintf($$, sizeof($$), "%s@%s", $1, token) != 0) {
                calMsg_(4, " calendar invalid/non-exist <%.200s>", $1);
                mystrncpy($$, $1, sizeof($$));
            }
        }
    ;

%%

int calparse(calExpr **result, int mode)
{
    calMode = mode;
    int rc = calparse_(result, mode);
    // Sets of a parse that never reached a whole expression.
    for (allocLink *link = pendingSets; link != NULL; link = link->next)
        listSetFree((listSet *) link->obj);
    yparseSucc(&pendingSets);
    // The skeleton answers 2 for an overflow; callers know only 0 and 1.
    return rc == 0 ? 0 : 1;
}

calExpr *calCreate(const char *text, const char *user)
{
    calExpr *expr = NULL;
    yybuff = text;
    yylineno = 1;
    calerrno = 0;
    userName = user;
    if (calparse(&expr, CAL_BUILD) == 0 && calerrno == 0)
        return expr;
    freeCalExpr(expr);
    return NULL;
}

// Semantic messages replace any earlier one and carry no location.
static void calMsg_(int err, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(yyerr, sizeof(yyerr), fmt, ap);
    va_end(ap);
    calerrno = err;
}

// Records exist only when the parse builds them; a failed allocation is
// noted and the parse goes on.
static void *calAlloc_(size_t size)
{
    if (calMode != CAL_BUILD)
        return NULL;
    void *obj = yyalloc(&calAllocHead, size);
    if (obj == NULL)
        calerrno = 7;
    return obj;
}

static calExpr *getCalExprNode(void)
{
    return (calExpr *) calAlloc_(sizeof(calExpr));
}

static yearData *getYearData(int type, void *data, yearData *next)
{
    yearData *y = (yearData *) calAlloc_(sizeof(yearData));
    if (y != NULL) {
        y->type = type;
        y->data = data;
        y->next = next;
    }
    return y;
}

static periodData *getPeriodData(int type, indexData *index, periodData *next)
{
    periodData *p = (periodData *) calAlloc_(sizeof(periodData));
    if (p != NULL) {
        p->type = type;
        p->index = index;
        p->next = next;
    }
    return p;
}

static dayData *getDayData(int type, indexData *index, dayData *next)
{
    dayData *d = (dayData *) calAlloc_(sizeof(dayData));
    if (d != NULL) {
        d->type = type;
        d->index = index;
        d->next = next;
    }
    return d;
}

static indexData *getIndexData(int start, int end, int step)
{
    indexData *i = (indexData *) calAlloc_(sizeof(indexData));
    if (i != NULL) {
        i->start = start;
        i->end = end;
        i->step = step;
    }
    return i;
}

// Range nodes are needed for the checks in every mode.
static numRange *newRange_(int from, int to, numRange *next)
{
    numRange *r = (numRange *) yyalloc(&calAllocHead, sizeof(numRange));
    if (r == NULL) {
        calerrno = 7;
        return next;
    }
    r->from = from;
    r->to = to;
    r->next = next;
    return r;
}

static void freeListLink(numRange *list)
{
    while (list != NULL) {
        numRange *next = list->next;
        yyfree(&calAllocHead, list);
        list = next;
    }
}

static yearData *getYearList(numRange *ranges)
{
    yearData *list = NULL;
    for (numRange *r = ranges; r != NULL; r = r->next) {
        if (r->from < 1900 || r->to < 1900)
            calMsg_(1, "Invalid Year spec %d-%d \n", r->from, r->to);
        yearData *y = getYearData(2, getIndexData(r->from, r->to, 1), list);
        if (y != NULL)
            list = y;
    }
    freeListLink(ranges);
    return list;
}

static periodData *getPeriodList(numRange *ranges)
{
    periodData *list = NULL;
    for (numRange *r = ranges; r != NULL; r = r->next) {
        if (r->from < 1 || r->from > 12 || r->to < 1 || r->to > 12 || r->from > r->to) {
            if (r->from == r->to)
                calMsg_(2, " month error <%d>", r->from);
            else
                calMsg_(2, " month error <%d-%d>", r->from, r->to);
        }
        periodData *p = getPeriodData(14, getIndexData(r->from, r->to, 1), list);
        if (p != NULL)
            list = p;
    }
    freeListLink(ranges);
    return list;
}

static dayData *getDayList(numRange *ranges)
{
    dayData *list = NULL;
    for (numRange *r = ranges; r != NULL; r = r->next) {
        if (r->from < 1 || r->from > 31 || r->to < 1 || r->to > 31 || r->from > r->to) {
            if (r->from == r->to)
                calMsg_(3, " day error <%d>", r->from);
            else
                calMsg_(3, " day error <%d-%d>", r->from, r->to);
        }
        dayData *d = getDayData(7, getIndexData(r->from, r->to, 1), list);
        if (d != NULL)
            list = d;
    }
    freeListLink(ranges);
    return list;
}

static calExpr *newExpr_(int type, void *left, void *right)
{
    calExpr *e = getCalExprNode();
    if (e != NULL) {
        e->type = type;
        e->left = left;
        e->right = right;
    }
    return e;
}

static calExpr *newDateSet_(numRange *dates)
{
    listSet *set = NULL;
    if (calMode == CAL_BUILD) {
        for (numRange *d = dates; d != NULL; d = d->next) {
            listSet *grown = listSetInsert(d->from, set);
            if (grown == NULL) {
                calerrno = 7;
                break;
            }
            set = grown;
        }
    }
    freeListLink(dates);
    if (set == NULL)
        return newExpr_(CAL_DATES, NULL, NULL);
    allocLink *link = (allocLink *) malloc(sizeof(allocLink));
    if (link == NULL) {
        listSetFree(set);
        calerrno = 7;
        return NULL;
    }
    link->obj = set;
    link->next = pendingSets;
    pendingSets = link;
    return newExpr_(CAL_DATES, set, NULL);
}

static yearData *joinYears_(yearData *first, yearData *rest)
{
    if (first == NULL)
        return rest;
    yearData *last = first;
    while (last->next != NULL)
        last = last->next;
    last->next = rest;
    return first;
}

static periodData *joinPeriods_(periodData *first, periodData *rest)
{
    if (first == NULL)
        return rest;
    periodData *last = first;
    while (last->next != NULL)
        last = last->next;
    last->next = rest;
    return first;
}

static dayData *joinDays_(dayData *first, dayData *rest)
{
    if (first == NULL)
        return rest;
    dayData *last = first;
    while (last->next != NULL)
        last = last->next;
    last->next = rest;
    return first;
}

// Looks the name up as given, then qualified by the user, then by "SYS".
static dayData *calRefDay_(const char *name)
{
    calRecord *cal = NULL;
    if (kvd_func.getCal != NULL) {
        char qualified[CAL_NAME_SIZE];
        cal = kvd_func.getCal(name);
        if (cal == NULL && ssnprintf(qualified, sizeof(qualified), "%s@%s", name,
                                     userName != NULL ? userName : "") == 0)
            cal = kvd_func.getCal(qualified);
        if (cal == NULL && ssnprintf(qualified, sizeof(qualified), "%s@%s", name, "SYS") == 0)
            cal = kvd_func.getCal(qualified);
        if (cal == NULL)
            calMsg_(4, " calendar invalid/non-exist <%s>", name);
    }
    dayData *d = getDayData(11, NULL, NULL);
    if (d != NULL) {
        size_t len = strlen(name) + 1;
        d->calName = (char *) calAlloc_(len);
        if (d->calName != NULL)
            memcpy(d->calName, name, len);
    }
    if (cal != NULL && cal->status != -1) {
        if (d != NULL)
            d->calendar = createCalRef(cal);
    } else {
        calMsg_(4, "calendar invalid/non-exist <%s>", name);
    }
    return d;
}

static int checkYearIndex_(indexData *index)
{
    if (index->start < 1900) {
        calMsg_(1, "Invalid Year spec %d ", index->start);
        return 0;
    }
    if (index->end < 1900) {
        calMsg_(1, "Invalid Year spec %d ", index->end);
        return 0;
    }
    return 1;
}

calRecord *createCalRef(calRecord *cal)
{
    if (cal == NULL || cal->status == -1)
        return NULL;
    cal->refCount++;
    return cal;
}

void freeCalAtom(calAtom *atom)
{
    if (atom == NULL)
        return;
    while (atom->years != NULL) {
        yearData *next = atom->years->next;
        free(atom->years->data);
        free(atom->years);
        atom->years = next;
    }
    while (atom->periods != NULL) {
        periodData *next = atom->periods->next;
        free(atom->periods->index);
        free(atom->periods);
        atom->periods = next;
    }
    while (atom->days != NULL) {
        dayData *next = atom->days->next;
        free(atom->days->index);
        free(atom->days);
        atom->days = next;
    }
    free(atom);
}

void freeCalExpr(calExpr *expr)
{
    if (expr == NULL)
        return;
    switch (expr->type) {
    case CAL_DATES:
        listSetFree((listSet *) expr->left);
        break;
    case CAL_ATOM: {
        calAtom *atom = (calAtom *) expr->left;
        for (dayData *d = atom != NULL ? atom->days : NULL; d != NULL; d = d->next) {
            if (d->type != 11)
                continue;
            if (kvd_func.freeCal != NULL)
                kvd_func.freeCal(d->calendar);
            free(d->calName);
            d->calName = NULL;
        }
        freeCalAtom(atom);
        break;
    }
    case CAL_NOT:
        freeCalExpr((calExpr *) expr->left);
        break;
    default:
        freeCalExpr((calExpr *) expr->left);
        freeCalExpr((calExpr *) expr->right);
        break;
    }
    free(expr);
}

static int yyDefaultReduction(int state)
{
    return yyDefaultRule_(yyrindex, yycheck, yytable, YYTABLESIZE, YYMAXTOKEN, state);
}
