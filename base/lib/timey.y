%{
// Time events such as holidays:8-17:0,30 % 15 (an optional calendar, hour
// and minute lists, an optional duration) and plain [[day:]hour:]minute
// times. Events come back as sorted count-prefixed int arrays.
// The generated parser renames yylex; it reads the shared scanner instead.
#undef yylex
#include "zo.h"
#include "lib.misc.h"
#include "callex.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#undef yyparse
#define yyparse timparse_
#define YYMAXDEPTH 299  /* a 300-entry stack whose first entry is unused */
#define YYERROR_CALL(msg) timerror(msg)

#define TIM_MAX_VALUES 200
#define TIM_ALL INT_MAX      /* the count of a "*" list */
#define TIM_NAME_SIZE 250

// A list of values on the parse stack.
struct timList {
    int count;
    int values[TIM_MAX_VALUES];
};

struct timeEvent {
    char *calName;
    timList hours;
    timList minutes;
    int duration;
};

static timeEvent *newEvent_(const char *name, const timList *hours, const timList *minutes);
static void copyArrayInt(timList *dst, const timList *src, int n);
int timparse(timeEvent **event);
static void appendValues_(timList *dst, const timList *src);
static int yyDefaultReduction(int state);
%}

%parse-param { timeEvent **result }

%union {
    int num;
    timList list;
    timeEvent *event;
    char name[TIM_NAME_SIZE];
}

%token INTEGER 1
%token HOUR 35 MINUTE 36
%token NAME 38

%type <num> number unit
%type <list> list item
%type <event> time
%type <name> calendarName name

%%

event: time
        {
            *result = $1;
            yparseSucc(&timAllocHead);
        }
    | time '%' number unit
        {
            $1->duration = ($4 == HOUR) ? $3 * 60 : $3;
            *result = $1;
            yparseSucc(&timAllocHead);
        }
    ;

time: calendarName ':' list ':' list
        {
            if (($$ = newEvent_($1, &$3, &$5)) == NULL)
                YYABORT;
        }
    | list ':' list
        {
            if (($$ = newEvent_(NULL, &$1, &$3)) == NULL)
                YYABORT;
        }
    ;

unit: /* empty */
        { $$ = MINUTE; }
    | MINUTE
        { $$ = MINUTE; }
    | HOUR
        { $$ = HOUR; }
    ;

calendarName: name
        { mystrncpy($$, $1, sizeof($$)); }
    ;

name: NAME
        { snprintf($$, sizeof($$), "%.200s", token); }
    | name '@' NAME
        {
            if (ssnprintf($$, sizeof($$), "%s@%s", $1, token) != 0) {
                timerror("calendar name too long");
                YYABORT;
            }
        }
    ;

list: item
        { $$ = $1; }
    | item ',' list
        {
            if ($1.count == TIM_ALL || $3.count == TIM_ALL) {
                $$.count = TIM_ALL;
            } else {
                $$ = $1;
                appendValues_(&$$, &$3);
            }
        }
    ;

item: '*'
        { $$.count = TIM_ALL; }
    | number
        {
            $$.count = 1;
            $$.values[0] = $1;
        }
    | number '-' number
        {
            $$.count = 0;
            for (long v = $1; v <= $3 && $$.count < TIM_MAX_VALUES; v++)
                $$.values[$$.count++] = (int) v;
        }
    ;

number: INTEGER
        { $$ = atoi(token); }
    ;

%%

// The skeleton answers 2 for an overflow; callers know only 0 and 1.
int timparse(timeEvent **event)
{
    return timparse_(event) == 0 ? 0 : 1;
}

static void copyArrayInt(timList *dst, const timList *src, int n)
{
    if (src->count == TIM_ALL) {
        dst->count = n;
        for (int i = 0; i < n; i++)
            dst->values[i] = i;
        return;
    }
    dst->count = src->count;
    memcpy(dst->values, src->values, sizeof(int) * (size_t) src->count);
}

static void appendValues_(timList *dst, const timList *src)
{
    for (int i = 0; i < src->count && dst->count < TIM_MAX_VALUES; i++)
        dst->values[dst->count++] = src->values[i];
}

static timeEvent *newEvent_(const char *name, const timList *hours, const timList *minutes)
{
    timeEvent *ev = (timeEvent *) yyalloc(&timAllocHead, sizeof(timeEvent));
    if (ev != NULL && name != NULL) {
        // Recorded like the event, so a failed parse releases it too.
        size_t len = strlen(name) + 1;
        ev->calName = (char *) yyalloc(&timAllocHead, len);
        if (ev->calName == NULL)
            ev = NULL;
        else
            memcpy(ev->calName, name, len);
    }
    if (ev == NULL) {
        timerror("No Memory");
        calerrno = 7;
        return NULL;
    }
    copyArrayInt(&ev->hours, hours, 24);
    copyArrayInt(&ev->minutes, minutes, 60);
    ev->duration = 1;
    return ev;
}

void sortIntArray(int *array)
{
    if (array == NULL)
        return;
    int n = array[0];
    for (bool swapped = true; swapped; ) {
        swapped = false;
        for (int i = 1; i < n; i++) {
            if (array[i] > array[i + 1]) {
                int t = array[i];
                array[i] = array[i + 1];
                array[i + 1] = t;
                swapped = true;
            }
        }
    }
}

// Count-prefixed copy of a list whose values must lie in 0 to max.
static int *takeValues_(const timList *list, int max)
{
    int *out = (int *) malloc(sizeof(int) * ((size_t) list->count + 1));
    if (out == NULL) {
        calerrno = 7;
        return NULL;
    }
    out[0] = list->count;
    for (int i = 0; i < list->count; i++) {
        if (list->values[i] < 0 || list->values[i] > max) {
            free(out);
            return NULL;
        }
        out[i + 1] = list->values[i];
    }
    return out;
}

int parseTimeEvent(const char *text, char **calName, int **hours, int **minutes, int *duration)
{
    timeEvent *ev = NULL;
    yybuff = text;
    calerrno = 0;
    int parsed = timparse(&ev);
    if (parsed != 0 || hours == NULL || minutes == NULL || duration == NULL) {
        // Text after a whole event fails with the event already stored.
        if (ev != NULL) {
            free(ev->calName);
            free(ev);
        }
        return parsed != 0 ? -1 : 0;
    }
    *calName = ev->calName;
    int *h = takeValues_(&ev->hours, 24);
    int *m = (h != NULL) ? takeValues_(&ev->minutes, 60) : NULL;
    if (h == NULL || m == NULL) {
        free(h);
        free(m);
        free(ev);
        return -1;
    }
    *duration = ev->duration;
    sortIntArray(h);
    sortIntArray(m);
    *hours = h;
    *minutes = m;
    free(ev);
    return 0;
}

// A non-negative decimal integer not above max, or -1.
static int timePart_(const char *s, int max)
{
    if (!isint_(s))
        return -1;
    int v = atoi(s);
    return (v < 0 || v > max) ? -1 : v;
}

int parse_time_ex(char *text, float *minute, float *hour, int *day)
{
    *day = 0;
    *hour = 0;
    *minute = 0;
    char *colon = strrchr(text, ':');
    if (colon == NULL) {
        int h = timePart_(text, 23);
        if (h < 0)
            return -1;
        *hour = (float) h;
        return 0;
    }
    int m = timePart_(colon + 1, 59);
    if (m < 0)
        return -1;
    *minute = (float) m;
    *colon = '\0';

    colon = strrchr(text, ':');
    const char *hourText = text;
    if (colon != NULL) {
        *colon = '\0';
        hourText = colon + 1;
    }
    int h = timePart_(hourText, 23);
    if (h < 0)
        return -1;
    *hour = (float) h;
    if (colon != NULL) {
        int d = timePart_(text, INT_MAX);
        if (d == 0)
            d = 7;
        if (d < 1 || d > 7)
            return -1;
        *day = d;
    }
    return 0;
}

int parse_time2(char *text, double *hours, int *day)
{
    float minute = 0;
    float hour = 0;
    int rc = parse_time_ex(text, &minute, &hour, day);
    *hours = hour + minute / 60.0;
    return rc;
}

int parse_time(char *text, float *hours, int *day)
{
    double value = *hours;
    int rc = parse_time2(text, &value, day);
    *hours = (float) value;
    return rc;
}

static int yyDefaultReduction(int state)
{
    return yyDefaultRule_(yyrindex, yycheck, yytable, YYTABLESIZE, YYMAXTOKEN, state);
}
