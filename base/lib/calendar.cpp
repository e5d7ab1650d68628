// Calendar evaluation: turns calendar expression trees into the sorted sets
// of packed dates they name within a window, and keeps a calendar's last,
// current and next days. Also the date arithmetic of packed dates
// (year * 10000 + month * 100 + day, month from 0) shared with reservations.
#include "zo.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

// Fiscal year N runs from the first of this month (from 0) of year N-1.
#define FY_MONTH 7

static const int daysInMonth[2][13] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0},
};

static const char *const monthNames[] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

static const char *const weekDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A span of days, typed after the year spec it comes from (5: date range).
struct bound {
    int type;
    int start;
    int end;
    bound *next;
};

static int yearOf(int date) { return date / 10000; }
static int monthOf(int date) { return (date / 100) % 100; }
static int dayOf(int date) { return date % 100; }

static int isLeap(int year)
{
    if (year < 1753)
        return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int monthLength(int year, int month)
{
    if (month < 0 || month > 11)
        return 0;
    return daysInMonth[isLeap(year)][month];
}

static int lastOfMonth(int year, int month)
{
    return dateToInt(year, month, monthLength(year, month));
}

int dateToInt(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

int timeToInt(int hour, int minute)
{
    return hour * 100 + minute;
}

int dayInYear(int day, int month, int year)
{
    int n = day;
    for (int m = 0; m < month && m < 12; m++)
        n += daysInMonth[isLeap(year)][m];
    return n;
}

int dayInWeek(int day, int month, int year)
{
    int y = year - 1;
    int a = (y >= 1701) ? y / 100 - 17 : 0;
    int b = (y >= 1601) ? (year - 1601) / 400 : 0;
    int64_t n = 365 * (int64_t) y + y / 4 - a + b + dayInYear(day, month, year) - 6;
    int w = (int) (n % 7);
    return w < 0 ? w + 7 : w;
}

static int weekdayOf(int date)
{
    return dayInWeek(dayOf(date), monthOf(date), yearOf(date));
}

int nextDays(int date, int n)
{
    int y = yearOf(date);
    int m = monthOf(date);
    int d = dayOf(date);
    for (; n > 0; n--) {
        if (++d > monthLength(y, m)) {
            d = 1;
            if (++m > 11) {
                m = 0;
                y++;
            }
        }
    }
    for (; n < 0; n++) {
        if (--d < 1) {
            if (--m < 0) {
                m = 11;
                y--;
            }
            d = monthLength(y, m);
        }
    }
    return dateToInt(y, m, d);
}

int getNowday(time_t t)
{
    struct tm tm;
    if (localtime_r(&t, &tm) == NULL)
        return 0;
    return dateToInt(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday);
}

int getToday(void)
{
    return getNowday(time(NULL));
}

int getNow(time_t t)
{
    struct tm tm;
    if (localtime_r(&t, &tm) == NULL)
        return 0;
    return timeToInt(tm.tm_hour, tm.tm_min);
}

char *intToDate(int date)
{
    static char buf[80];
    int m = monthOf(date);
    int d = dayOf(date);
    if (date == 0 || date == INT_MAX || date < 0 || m > 11 || d < 1) {
        snprintf(buf, sizeof(buf), "    -          ");
        return buf;
    }
    snprintf(buf, sizeof(buf), "%s %s %2d %d", weekDayNames[weekdayOf(date)],
             monthNames[m], d, yearOf(date));
    return buf;
}

// Builds an ascending set by appending at its end.
struct setBuilder {
    listSet *head = NULL;
    listSet **tail = &head;

    void add(int value)
    {
        listSet *e = listSetAlloc(value);
        if (e == NULL) {
            calerrno = 7;
            return;
        }
        *tail = e;
        tail = &e->next;
    }
};

static listSet *daysOf(int from, int to)
{
    setBuilder days;
    for (int d = from; d <= to; d = nextDays(d, 1))
        days.add(d);
    return days.head;
}

static int evalNumMonths(int from, int to)
{
    return (yearOf(to) - yearOf(from)) * 12 + monthOf(to) - monthOf(from) + 1;
}

static int evalNumWeeks(int from, int to)
{
    if (to < from)
        return 0;
    int n = 0;
    for (int d = from; d <= to; d = nextDays(d, 7))
        n++;
    if (weekdayOf(to) < weekdayOf(from))
        n++;
    return n;
}

// Resolves an index against count items; negative positions count back
// from the last, -1 being the last.
static void setIndex(const indexData *index, int *start, int *end, int *step, int count)
{
    *start = index->start;
    *end = index->end;
    *step = index->step;
    if (*start < 0)
        *start = count + *start + 1;
    if (*end < 0)
        *end = count + *end + 1;
    if (*end > count)
        *end = count;
}

// The positions an index selects, in selection order; a step of 0 selects
// nothing rather than looping.
static std::vector<int> selectPositions(const indexData *index, int count)
{
    std::vector<int> positions;
    int start, end, step;
    setIndex(index, &start, &end, &step, count);
    if (step == 0)
        return positions;
    for (int64_t k = start; (int64_t) step * (end - k) >= 0; k += step)
        positions.push_back((int) k);
    return positions;
}

static bound *freeBounds(bound *list)
{
    while (list != NULL) {
        bound *next = list->next;
        free(list);
        list = next;
    }
    return NULL;
}

// Puts a new bound in front of the list; on failure the list is dropped.
static bound *allocBound(int type, int start, int end, bound *list)
{
    bound *b = (bound *) safe_calloc(1, sizeof(bound));
    if (b == NULL) {
        calerrno = 7;
        return freeBounds(list);
    }
    b->type = type;
    b->start = start;
    b->end = end;
    b->next = list;
    return b;
}

static bound *linkWith(bound *list, bound *more)
{
    if (list == NULL)
        return more;
    bound *last = list;
    while (last->next != NULL)
        last = last->next;
    last->next = more;
    return list;
}

static bound *yearBound(int type, int year, int fiscal, bound *list)
{
    if (fiscal)
        return allocBound(type, dateToInt(year - 1, FY_MONTH, 1),
                          nextDays(dateToInt(year, FY_MONTH, 1), -1), list);
    return allocBound(type, dateToInt(year, 0, 1), dateToInt(year, 11, 31), list);
}

static bound *getRange(int from, int to, yearData *years)
{
    bound *list = NULL;
    for (yearData *y = years; y != NULL; y = y->next) {
        bound *more = NULL;
        switch (y->type) {
        case 5: {
            const dateRange *r = (const dateRange *) y->data;
            if (r == NULL)
                break;
            int end = std::min(r->to, to);
            if (end >= r->from && (more = allocBound(5, r->from, end, NULL)) == NULL)
                return freeBounds(list);
            break;
        }
        case 3:
        case 4:
            for (int year = yearOf(from); year <= yearOf(to) + 1; year++)
                if ((more = yearBound(y->type, year, y->type == 4, more)) == NULL)
                    return freeBounds(list);
            break;
        case 1:
        case 2:
            if (y->data == NULL)
                break;
            for (int year : selectPositions((const indexData *) y->data, yearOf(to) + 1))
                if ((more = yearBound(y->type, year, y->type == 1, more)) == NULL)
                    return freeBounds(list);
            break;
        }
        list = linkWith(list, more);
    }
    return list;
}

static bound *selectYearMonths(const bound *b, int m1, int m2)
{
    bound *list = NULL;
    for (int first = dateToInt(yearOf(b->start), monthOf(b->start), 1); first <= b->end; ) {
        int y = yearOf(first);
        int m = monthOf(first);
        if (m >= m1 && m <= m2 && (list = allocBound(b->type, first, lastOfMonth(y, m), list)) == NULL)
            return NULL;
        first = (m == 11) ? dateToInt(y + 1, 0, 1) : dateToInt(y, m + 1, 1);
    }
    return list;
}

// The first day of the k-th month (from 1) counted from the bound's start.
static int relMonthStart(const bound *b, int k)
{
    int months = yearOf(b->start) * 12 + monthOf(b->start) + k - 1;
    return dateToInt(months / 12, months % 12, 1);
}

static bound *selectRelMonths(const bound *b, int k1, int k2)
{
    if (k1 < 1)
        k1 = 1;
    if (k2 < k1)
        return NULL;
    int start = relMonthStart(b, k1);
    if (b->end < start)
        return NULL;
    int endMonth = relMonthStart(b, k2);
    int end = lastOfMonth(yearOf(endMonth), monthOf(endMonth));
    int boundLast = lastOfMonth(yearOf(b->end), monthOf(b->end));
    return allocBound(b->type, start, std::min(end, boundLast), NULL);
}

static bound *selectRelWeeks(const bound *b, int k1, int k2)
{
    if (k2 < k1 || k1 < 1)
        return NULL;
    int first = nextDays(b->start, 7 * (k1 - 1));
    int last = nextDays(b->start, 7 * (k2 - 1));
    return allocBound(b->type, nextDays(first, -weekdayOf(first)),
                      nextDays(last, 6 - weekdayOf(last)), NULL);
}

// The k-th sub-period of the bound for every position the index selects,
// or for every position from 1 to count without an index.
static bound *selectEach(const bound *b, const indexData *index, int count,
                         bound *(*select)(const bound *, int, int))
{
    bound *list = NULL;
    if (index == NULL) {
        for (int k = 1; k <= count; k++)
            list = linkWith(list, select(b, k, k));
        return list;
    }
    for (int k : selectPositions(index, count))
        list = linkWith(list, select(b, k, k));
    return list;
}

static bound *getPeriod(const bound *b, periodData *periods)
{
    int numMonths = (b->type == 5) ? evalNumMonths(b->start, b->end) : 12;
    int numWeeks = (b->type == 5) ? evalNumWeeks(b->start, b->end) : 53;
    bound *list = NULL;
    for (periodData *p = periods; p != NULL; p = p->next) {
        bound *more = NULL;
        if (p->type >= 0 && p->type <= 11) {
            more = selectYearMonths(b, p->type, p->type);
        } else if (p->type == 14 && p->index != NULL) {
            for (int k : selectPositions(p->index, 12))
                more = linkWith(more, selectYearMonths(b, k - 1, k - 1));
        } else if (p->type == 15) {
            more = selectYearMonths(b, 0, 11);
        } else if (p->type == 13) {
            more = selectEach(b, p->index, numMonths, selectRelMonths);
        } else if (p->type == 12) {
            more = selectEach(b, p->index, numWeeks, selectRelWeeks);
        } else if (p->type == 16) {
            if (p->index == NULL) {
                for (int k = 1; k <= numMonths; k += 3)
                    more = linkWith(more, selectRelMonths(b, k, k + 2));
            } else {
                int step = p->index->step;
                for (int k : selectPositions(p->index, numMonths))
                    more = linkWith(more, selectRelMonths(b, (k - 1) * 3 + 1, (k + step - 1) * 3));
            }
        }
        list = linkWith(list, more);
    }
    return list;
}

// The k-th elements of a set for each position the index selects.
static listSet *selectIndexDays(const indexData *index, listSet *set)
{
    std::vector<int> all;
    for (listSet *e = set; e != NULL; e = e->next)
        all.push_back(e->value);
    listSetFree(set);
    std::vector<int> picked;
    for (int k : selectPositions(index, (int) all.size()))
        if (k >= 1 && k <= (int) all.size())
            picked.push_back(all[(size_t) k - 1]);
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    setBuilder out;
    for (int v : picked)
        out.add(v);
    return out.head;
}

static bool usableSpec(const dayData *spec)
{
    if (spec->type == 7 || spec->type == 8)
        return spec->index != NULL;
    if (spec->type == 11)
        return spec->calendar != NULL;
    return true;
}

static listSet *getDays(int start, int end, dayData *spec)
{
    // A spec that cannot be evaluated stands for the one after it.
    while (spec != NULL && !usableSpec(spec))
        spec = spec->next;
    if (spec == NULL)
        return NULL;

    setBuilder days;
    if (spec->type == 11) {
        listSet *set = getCalDays(start, end, spec->calendar->expr);
        return spec->index != NULL ? selectIndexDays(spec->index, set) : set;
    }
    for (int d = start; d <= end; d = nextDays(d, 1)) {
        bool take;
        switch (spec->type) {
        case 7:
            take = dayOf(d) >= spec->index->start && dayOf(d) <= spec->index->end;
            break;
        case 8:
            take = weekdayOf(d) + 1 >= spec->index->start && weekdayOf(d) + 1 <= spec->index->end;
            break;
        case 9:
        case 10:
            take = true;
            break;
        default:
            take = weekdayOf(d) == spec->type;
            break;
        }
        if (take)
            days.add(d);
    }
    if (spec->index != NULL && ((spec->type >= 0 && spec->type <= 6) || spec->type == 9))
        return selectIndexDays(spec->index, days.head);
    return days.head;
}

static listSet *getAtomDays(int from, int to, calAtom *atom)
{
    bound *bounds = (atom->years == NULL) ? allocBound(3, from, to, NULL)
                                          : getRange(from, to, atom->years);
    listSet *result = NULL;
    for (bound *b = bounds; b != NULL; b = b->next) {
        if (atom->periods == NULL) {
            for (dayData *spec = atom->days; spec != NULL; spec = spec->next)
                result = listSetUnion(result, getDays(b->start, b->end, spec));
            continue;
        }
        bound *periods = getPeriod(b, atom->periods);
        listSet *inBound = NULL;
        for (bound *p = periods; p != NULL; p = p->next)
            for (dayData *spec = atom->days; spec != NULL; spec = spec->next)
                inBound = listSetUnion(inBound, getDays(p->start, p->end, spec));
        freeBounds(periods);
        result = listSetUnion(result, listSetSelect(b->start, b->end, inBound));
    }
    freeBounds(bounds);
    return result;
}

listSet *getCalDays(int from, int to, calExpr *expr)
{
    if (expr == NULL)
        return NULL;
    switch (expr->type) {
    case CAL_DATES: {
        // The parser lets 31 February through; such a date names no day.
        listSet *days = listSetSelect(from, to, listSetDuplicate((listSet *) expr->left));
        std::vector<int> impossible;
        for (listSet *e = days; e != NULL; e = e->next)
            if (dayOf(e->value) > monthLength(yearOf(e->value), monthOf(e->value)))
                impossible.push_back(e->value);
        for (int date : impossible)
            days = listSetDel(date, days);
        return days;
    }
    case CAL_ATOM:
        if (expr->left == NULL)
            return NULL;
        return listSetSelect(from, to, getAtomDays(from, to, (calAtom *) expr->left));
    case CAL_NOT:
        return listSetSub(daysOf(from, to), getCalDays(from, to, (calExpr *) expr->left));
    case CAL_AND:
        return listSetIntersect(getCalDays(from, to, (calExpr *) expr->left),
                                getCalDays(from, to, (calExpr *) expr->right));
    case CAL_OR:
        return listSetUnion(getCalDays(from, to, (calExpr *) expr->left),
                            getCalDays(from, to, (calExpr *) expr->right));
    case CAL_SUB:
        return listSetSub(getCalDays(from, to, (calExpr *) expr->left),
                          getCalDays(from, to, (calExpr *) expr->right));
    }
    return NULL;
}

int getCalExprOccs(calExpr *expr, int from, int to, int **days)
{
    listSet *set = getCalDays(from, to, expr);
    int n = listSetNumEle(set);
    *days = NULL;
    if (n == 0)
        return 0;
    int *out = (int *) malloc(sizeof(int) * (size_t) n);
    if (out == NULL) {
        listSetFree(set);
        calerrno = 7;
        return 0;
    }
    int i = 0;
    for (listSet *e = set; e != NULL; e = e->next)
        out[i++] = e->value;
    listSetFree(set);
    *days = out;
    return n;
}

listSet *getAllCalDays(calRecord *cal, int *from, int *to)
{
    if (cal == NULL || cal->status == -1)
        return NULL;
    int year = yearOf(getToday());
    *from = dateToInt(year - 1, 0, 1);
    *to = dateToInt(year + 2, 11, 31);
    return getCalDays(*from, *to, cal->expr);
}

void setLCNdays(listSet *days, int *last, int *current, int *next)
{
    int today = getToday();
    *last = 0;
    *current = 0;
    *next = INT_MAX;
    for (listSet *e = days; e != NULL; e = e->next) {
        if (e->value == today) {
            *current = today;
        } else if (e->value < today) {
            if (e->value > *last)
                *last = e->value;
        } else {
            *next = e->value;
            break;
        }
    }
}

calRecord *calUpdate(calRecord *cal, int date)
{
    if (cal == NULL || cal->status == -1)
        return cal;
    int year = yearOf(date);
    listSet *days = getCalDays(dateToInt(year - 1, 0, 1), dateToInt(year + 2, 11, 31), cal->expr);
    int last, current, next;
    setLCNdays(days, &last, &current, &next);
    listSetFree(days);
    cal->lastDay = last;
    cal->nextDay = (next == INT_MAX) ? 0 : next;
    cal->status = (current != 0) ? 1 : 0;
    return cal;
}

void freeCal(calRecord *cal)
{
    if (cal == NULL)
        return;
    free(cal->name);
    free(cal->user);
    free(cal->text);
    freeCalExpr(cal->expr);
    free(cal);
}
