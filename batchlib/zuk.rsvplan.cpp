// Weekly slot planners: per host a recurring template week followed by one
// dated week per calendar week that a one-time reservation touched, each
// 7 x 144 ten-minute slots. Every bookkeeping step is one operation mapped
// over the slots a window covers; queries map over temporary planners.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.rsv.h"

namespace {

constexpr size_t NAME_TEXT = 512;
// In an overlap expression this text stands for a side that lies outside the week. sideOf turns it
// into the first slot of day 0 or the end of day 6.
constexpr char WHOLE_WEEK[] = "0:0:0";
// The longest one-time window the table holds: its length is the duration
// of the reservation's one instance, which the reservation's finish record
// carries as an int. A longer window would need a dated planner for every
// week of centuries.
constexpr time_t LONGEST_WINDOW = INT_MAX;

bool dated(const struct ResPlanner *p)
{
    // A year of zero marks the recurring template, which belongs to no calendar week.
    return p->week.firstDay.year != 0;
}

// mktime carries a day beyond the end of the month into the next: mday 30 of January plus 3 is 33
// and becomes 2 February. Starting from noon keeps a daylight-saving shift from landing on a
// neighbouring day.
struct tmDay dayOffset(const struct tmDay &from, int days)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = from.year - 1900;
    tm.tm_mon = from.mon;
    tm.tm_mday = from.mday + days;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    mktime(&tm);
    return {tm.tm_mday, tm.tm_wday, tm.tm_mon, tm.tm_year + 1900};
}

void disabledFrom(const struct tmDay &first, const struct RsvEnt *ent, int days[RSV_DAYS])
{
    for (int i = 0; i < RSV_DAYS; i++)
        days[i] = 0;
    if (ent == NULL || ent->disabledDurations == NULL)
        return;
    listHeader *list = ent->disabledDurations;
    listEntry *e = list->forw;
    int i = 0;
    struct tmDay day = dayOffset(first, 0);
    // Days and periods advance together. A day before the current period passes unmarked, a day
    // inside it is marked, and a day after it moves on to the next period. This works only while
    // the list is in ascending order.
    while (i < RSV_DAYS && e != (listEntry *)list) {
        const struct RsvDisableDuration *d = (const struct RsvDisableDuration *)e;
        if (!tmDay_earlierThan(&d->start, &day, 1)) {
            day = dayOffset(first, ++i);
        } else if (tmDay_earlierThan(&day, &d->end, 1)) {
            days[i] = 1;
            day = dayOffset(first, ++i);
        } else {
            e = e->forw;
        }
    }
}

// Day and slot of one side of an expression; day 7 (Sunday) stays 7 here.
void sideOf(const std::string &part, bool isEnd, int *day, int *slot)
{
    if (part == WHOLE_WEEK) {
        *day = isEnd ? 6 : 0;
        *slot = isEnd ? RSV_SLOTS_PER_DAY : 0;
        return;
    }
    // parse_time_ex takes a writable buffer, so it is given a copy.
    std::string copy = part;
    float minute = 0, hour = 0;
    int d = 0;
    parse_time_ex(&copy[0], &minute, &hour, &d);
    // Starts round down and ends round up to ten minutes, so a slot that is touched at all is
    // covered. 8:05 is slot 48 as a start; as an end it is 48 + (14 * 6) / 60 = 49, the first slot
    // no longer covered.
    int h = (int)hour, m = (int)minute;
    *day = d;
    *slot = isEnd ? h * 6 + ((m + 9) * 6) / 60 : h * 6 + (m * 6) / 60;
}

void applyRange(struct ResPlanner *p, int day, int from, int to, ResPlannerOp op, void *arg)
{
    if (to > RSV_SLOTS_PER_DAY)
        to = RSV_SLOTS_PER_DAY;
    // The end is exclusive, and a range whose start is not below its end does nothing.
    for (int s = from < 0 ? 0 : from; s < to; s++)
        op(&p->slots[day][s], arg);
}

void freePlannerEntry(listEntry *e)
{
    freePlanner_t((struct ResPlanner *)e);
}

// A key that two weeks share exactly when RsvWeek_equal holds for them.
int64_t weekKey(const struct RsvWeek &w)
{
    const struct tmDay &d = w.firstDay;
    // The multipliers leave room for a month below 16, a day below 32 and a weekday below 8, so no
    // field runs into the next.
    return (((int64_t)d.year * 16 + d.mon) * 32 + d.mday) * 8 + d.wday;
}

}  // namespace

void freePlanner_t(struct ResPlanner *planner)
{
    ResPlanner_destroy(planner);
}

void ResPlannerEnt_incr(struct ResPlannerEnt *ent, void *arg)
{
    ent->reserved += *(int *)arg;
}

void ResPlannerEnt_decr(struct ResPlannerEnt *ent, void *arg)
{
    ent->reserved -= *(int *)arg;
}

void ResPlannerEnt_allocExcl(struct ResPlannerEnt *ent, void *arg)
{
    if (ent == NULL)
        return;
    // The count replaces what was there instead of adding to it, unlike ResPlannerEnt_incr.
    ent->reserved = *(int *)arg;
    ent->exclusive = 1;
}

void ResPlannerEnt_deallocExcl(struct ResPlannerEnt *ent, void *arg)
{
    (void)arg;
    if (ent == NULL)
        return;
    // Clears the whole slot without looking at a count, which fits only slots filled by
    // ResPlannerEnt_allocExcl.
    ent->reserved = 0;
    ent->exclusive = 0;
}

void ResPlannerEnt_getMaxRsv(struct ResPlannerEnt *ent, void *arg)
{
    int *max = (int *)arg;
    if (ent->reserved > *max)
        *max = ent->reserved;
}

void ResPlannerEnt_getStatus(struct ResPlannerEnt *ent, void *arg)
{
    struct ResPlannerSummary *s = (struct ResPlannerSummary *)arg;
    if (ent == NULL || s == NULL)
        return;
    // Each slot raises exactly one counter, and exclusive is tested first so that an exclusive
    // slot is never counted as free or shared.
    if (ent->exclusive)
        s->numExclReserved++;
    else if (ent->reserved == 0 && ent->otherReserved == 0)
        s->numFree++;
    else
        s->numNonExclReserved++;
}

struct ResPlanner *ResPlanner_new(const char *host, const struct RsvWeek *week)
{
    struct ResPlanner *p = (struct ResPlanner *)Rsv_alloc_(1, sizeof *p, "ResPlanner_new");
    if (p == NULL)
        return NULL;
    char name[NAME_TEXT];
    snprintf(name, sizeof name, "Resource Weekly Planner for host <%s>", host != NULL ? host : "");
    if ((p->name = Rsv_copy_(name)) == NULL) {
        free(p);
        return NULL;
    }
    if (week != NULL)
        p->week = *week;
    return p;
}

void ResPlanner_destroy(struct ResPlanner *planner)
{
    if (planner == NULL)
        return;
    free(planner->name);
    free(planner);
}

int RsvWeek_equal(const struct RsvWeek *a, const struct RsvWeek *b)
{
    const struct tmDay &x = a->firstDay, &y = b->firstDay;
    return x.mday == y.mday && x.wday == y.wday && x.mon == y.mon && x.year == y.year;
}

int ResPlanner_equal(listEntry *planner, void *week, int unused)
{
    (void)unused;
    return RsvWeek_equal(&((struct ResPlanner *)planner)->week, (const struct RsvWeek *)week);
}

// Looks up the planner list of a host and creates it on first use, so even a query can add an
// entry to the table. The list starts with the recurring template and stays owned by the table;
// callers must not free it.
listHeader *RsvTimeTbl_getPlannerList(struct RsvTimeTbl *tbl, const char *host)
{
    if (tbl == NULL || host == NULL)
        return NULL;
    hEnt *h = h_getEnt_(&tbl->plannerTab, host);
    if (h != NULL && h->data != NULL)
        return (listHeader *)h->data;
    char name[NAME_TEXT];
    snprintf(name, sizeof name, "Planner list for host <%s>", host);
    listHeader *list = listCreate(name);
    struct ResPlanner *recur = list != NULL ? ResPlanner_new(host, &rsvWeekRecur) : NULL;
    int isNew = 0;
    if (recur == NULL || (h = h_addEnt_(&tbl->plannerTab, host, &isNew)) == NULL) {
        // The template has not been linked into the list yet, so each of the two has to be
        // released on its own.
        ResPlanner_destroy(recur);
        if (list != NULL)
            listDestroy(list, freePlannerEntry);
        return NULL;
    }
    listInsertEntryAtBack(list, &recur->links);
    h->data = list;
    return list;
}

void freePlanner(void *list)
{
    if (list != NULL)
        listDestroy((listHeader *)list, freePlannerEntry);
}

void ResPlanner_addRecurs(struct ResPlanner *planner, struct RsvTimeTbl *tbl, const char *host)
{
    if (planner == NULL || tbl == NULL || host == NULL)
        return;
    // A new dated week starts without counts, so the recurring reservations on this host are
    // mapped into it. Otherwise the week would look free of them. Passing ent lets ResPlanner_map
    // leave out their disabled days.
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(&tbl->rsvTab, &iter); h != NULL; h = h_nextEnt_(&iter)) {
        const struct RsvEnt *ent = (const struct RsvEnt *)h->data;
        if (ent == NULL || !(ent->options & RSV_OPT_RECUR))
            continue;
        for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
            if (ent->alloc[i].resName == NULL || strcmp(ent->alloc[i].resName, host) != 0)
                continue;
            int count = ent->alloc[i].count;
            ResPlanner_map(planner, ent->timeWindow, ResPlannerEnt_incr, &count, ent);
        }
    }
}

int ResPlanner_isOutdated(const struct ResPlanner *planner, const struct RsvWeek *now)
{
    // Weeks before the current one no longer take part in any window.
    return planner != NULL && now != NULL && dated(planner) &&
           tmDay_earlierThan(&planner->week.lastDay, &now->firstDay, 0);
}

void ResPlannerList_trimOutdatedPlanners(listHeader *list)
{
    if (list == NULL)
        return;
    struct RsvWeek now = *Rsv_thisWeek();
    listEntry *e = list->forw;
    while (e != (listEntry *)list) {
        // The successor is read first, because the entry may be freed below.
        listEntry *next = e->forw;
        if (ResPlanner_isOutdated((struct ResPlanner *)e, &now)) {
            listRemoveEntry(list, e);
            ResPlanner_destroy((struct ResPlanner *)e);
        }
        e = next;
    }
}

struct RsvWeek *ResPlannerList_getWeeks(listHeader *list, int *count)
{
    if (count != NULL)
        *count = 0;
    if (list == NULL || count == NULL)
        return NULL;
    // Trimming comes first, so the weeks returned are the template and the current or later ones.
    // The caller frees the array.
    ResPlannerList_trimOutdatedPlanners(list);
    if (list->numEnts <= 0)
        return NULL;
    struct RsvWeek *weeks = (struct RsvWeek *)calloc((size_t)list->numEnts, sizeof *weeks);
    if (weeks == NULL)
        return NULL;
    int n = 0;
    for (listEntry *e = list->forw; e != (listEntry *)list && n < list->numEnts; e = e->forw)
        weeks[n++] = ((struct ResPlanner *)e)->week;
    *count = n;
    return weeks;
}

struct RsvWeek *RsvTimeWindow_getWeeks(const char *timeWindow, int *count)
{
    if (count != NULL)
        *count = 0;
    const char *dash = timeWindow != NULL ? strchr(timeWindow, '-') : NULL;
    if (dash == NULL || count == NULL)
        return NULL;
    time_t start = (time_t)strtoll(timeWindow, NULL, 10), end = (time_t)strtoll(dash + 1, NULL, 10);
    time_t length;
    // The subtraction is checked as well, since two extreme numbers could overflow before the
    // length is compared.
    if (__builtin_sub_overflow(end, start, &length) || length > LONGEST_WINDOW) {
        zukerrno = ZUKE_BAD_TIME;
        return NULL;
    }
    struct RsvWeek first, last;
    RsvTime_toWeek(start, &first);
    RsvTime_toWeek(end, &last);
    // Count calendar weeks from noon to noon of their Sundays, so that a
    // change of daylight-saving time moves no week.
    struct tm a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    a.tm_year = first.firstDay.year - 1900, a.tm_mon = first.firstDay.mon, a.tm_mday = first.firstDay.mday;
    b.tm_year = last.firstDay.year - 1900, b.tm_mon = last.firstDay.mon, b.tm_mday = last.firstDay.mday;
    a.tm_hour = b.tm_hour = 12;
    a.tm_isdst = b.tm_isdst = -1;
    time_t ta = mktime(&a), tb = mktime(&b);
    // The three hours of slack absorb a lost hour: Sundays one week apart may differ by only
    // 601200 seconds, and (601200 + 10800) / 604800 + 1 still gives 2 weeks. An end in an earlier
    // week than the start gives none.
    long n = tb >= ta ? (long)((tb - ta + 3 * 3600) / 604800) + 1 : 0;
    if (n <= 0)
        return NULL;
    struct RsvWeek *weeks = (struct RsvWeek *)calloc((size_t)n, sizeof *weeks);
    if (weeks == NULL)
        return NULL;
    for (long i = 0; i < n; i++) {
        struct tmDay sunday = dayOffset(first.firstDay, (int)(7 * i));
        struct tm tm;
        memset(&tm, 0, sizeof tm);
        tm.tm_year = sunday.year - 1900, tm.tm_mon = sunday.mon, tm.tm_mday = sunday.mday, tm.tm_hour = 12;
        tm.tm_isdst = -1;
        RsvTime_toWeek(mktime(&tm), &weeks[i]);
    }
    *count = (int)n;
    return weeks;
}

char *RsvWeek_getOverlapTimeWindow(const struct RsvWeek *week, const char *timeWindow)
{
    char a[NAME_TEXT], b[NAME_TEXT];
    if (week == NULL || RsvTimeWindow_toTimeRange(timeWindow, a, b) < 0)
        return NULL;
    std::string sides[2];
    const char *parts[2] = {a, b};
    for (int i = 0; i < 2; i++) {
        time_t t = (time_t)strtoll(parts[i], NULL, 10);
        struct RsvWeek w;
        RsvTime_toWeek(t, &w);
        // A window over three weeks becomes start to whole-week mark, then mark to mark, then mark
        // to end, so the middle week is covered in full. The caller frees the text.
        sides[i] = RsvWeek_equal(week, &w) ? RsvTime_toZorTimexpr(t) : WHOLE_WEEK;
    }
    char out[NAME_TEXT];
    snprintf(out, sizeof out, "%s-%s", sides[0].c_str(), sides[1].c_str());
    return strdup(out);
}

void getDisabledDaysInWeek(const struct RsvWeek *week, const struct RsvEnt *ent, int days[RSV_DAYS])
{
    if (week == NULL || ent == NULL || days == NULL)
        return;
    disabledFrom(week->firstDay, ent, days);
}

void getDisabledDaysInPreviousWeek(const struct RsvWeek *week, const struct RsvEnt *ent, int days[RSV_DAYS])
{
    if (week == NULL || ent == NULL || days == NULL)
        return;
    disabledFrom(dayOffset(week->firstDay, -7), ent, days);
}

void ResPlanner_map(struct ResPlanner *planner, const char *expr, ResPlannerOp op, void *arg,
                    const struct RsvEnt *ent)
{
    const char *dash = expr != NULL ? strchr(expr, '-') : NULL;
    if (planner == NULL || dash == NULL || op == NULL)
        return;
    std::string startPart(expr, (size_t)(dash - expr)), endPart(dash + 1);
    int sd = 0, ss = 0, ed = 6, es = RSV_SLOTS_PER_DAY;
    // Two marks mean the full week and keep the defaults above. Sent through sideOf they would
    // give the same slots.
    if (!(startPart == WHOLE_WEEK && endPart == WHOLE_WEEK)) {
        sideOf(startPart, false, &sd, &ss);
        sideOf(endPart, true, &ed, &es);
    }
    // Day 0 on both sides means that no weekday was given, so the window repeats daily. Sunday is
    // still 7 here and is reduced to 0 only after this branch, which keeps a window within Sunday
    // from being taken for a daily one.
    bool daily = sd == 0 && ed == 0;
    bool midnight = false;
    if (daily) {
        float m1 = 0, h1 = 0, m2 = 0, h2 = 0;
        int d = 0;
        std::string a = startPart, b = endPart;
        parse_time_ex(&a[0], &m1, &h1, &d);
        parse_time_ex(&b[0], &m2, &h2, &d);
        midnight = h1 > h2 || (h1 == h2 && m1 > m2);
        // Rounding can make the two parts overlap. For 8:05 to 8:01 the start is slot 48 and the
        // end 49, and without the cut slot 48 would get the operation twice.
        if (midnight && es > ss)
            es = ss;
    }
    int off[RSV_DAYS] = {0}, prev[RSV_DAYS] = {0};
    // Only a dated week has calendar days that can be disabled, so the template always gets the
    // full pattern.
    if (dated(planner) && ent != NULL && (ent->options & RSV_OPT_RECUR) && ent->disabledDurations != NULL &&
        ent->disabledDurations->numEnts > 0) {
        getDisabledDaysInWeek(&planner->week, ent, off);
        getDisabledDaysInPreviousWeek(&planner->week, ent, prev);
    }
    if (daily) {
        for (int d = 0; d < RSV_DAYS; d++) {
            if (!midnight) {
                if (!off[d])
                    applyRange(planner, d, ss, es, op, arg);
                continue;
            }
            // A window past midnight is applied in two parts per day: 22:00 to 6:00 covers slots
            // 132 to 143 and 0 to 35. The morning part began the day before, so that day decides
            // whether it is skipped, and for day 0 it is the last day of the previous week.
            if (!off[d])
                applyRange(planner, d, ss, RSV_SLOTS_PER_DAY, op, arg);
            if (!(d == 0 ? prev[6] : off[d - 1]))
                applyRange(planner, d, 0, es, op, arg);
        }
        return;
    }
    sd %= 7;
    ed %= 7;
    if (ed < sd) {
        // A window that wraps over the week's end, say from day 5 to day 1, visits 5, 6, 0, 1.
        // Days 0 and 1 belong to the run that began in the previous week. A disabled start day in
        // this week therefore skips only 5 and 6, and one in the previous week stops the walk at
        // day 0.
        int d = off[sd] ? 0 : sd;
        for (int steps = 0; steps <= RSV_DAYS; steps++) {
            if (d == 0 && prev[sd])
                break;
            applyRange(planner, d, d == sd ? ss : 0, d == ed ? es : RSV_SLOTS_PER_DAY, op, arg);
            if (d == ed)
                break;
            d = (d + 1) % RSV_DAYS;
        }
        return;
    }
    // Without a wrap the whole run belongs to its start day, so disabling a later day does not
    // shorten it.
    if (off[sd])
        return;
    for (int d = sd; d <= ed; d++)
        applyRange(planner, d, d == sd ? ss : 0, d == ed ? es : RSV_SLOTS_PER_DAY, op, arg);
}

void ResPlannerList_map(listHeader *list, struct RsvTimeTbl *tbl, const char *host, const char *timeWindow,
                        int recurring, ResPlannerOp op, void *arg, int insert, const struct RsvEnt *ent)
{
    if (list == NULL || timeWindow == NULL)
        return;
    int n = 0;
    struct RsvWeek *weeks = NULL;
    if (recurring) {
        // A recurring window goes into each week the list already has, the template included. A
        // one-time window goes only into the dated weeks it touches.
        weeks = ResPlannerList_getWeeks(list, &n);
    } else {
        ResPlannerList_trimOutdatedPlanners(list);
        weeks = RsvTimeWindow_getWeeks(timeWindow, &n);
    }
    // The planners of the list by week, the first of equal weeks as a search
    // of the list finds it: a long window meets thousands of weeks, and a
    // list of as many planners is not searched once per week.
    std::map<int64_t, struct ResPlanner *> byWeek;
    for (listEntry *e = n > 0 ? list->forw : (listEntry *)list; e != (listEntry *)list; e = e->forw)
        byWeek.emplace(weekKey(((struct ResPlanner *)e)->week), (struct ResPlanner *)e);
    for (int i = 0; i < n; i++) {
        char *expr = recurring ? strdup(timeWindow) : RsvWeek_getOverlapTimeWindow(&weeks[i], timeWindow);
        if (expr == NULL)
            continue;
        auto found = byWeek.find(weekKey(weeks[i]));
        struct ResPlanner *p = found != byWeek.end() ? found->second : NULL;
        bool made = false;
        // A week without a planner gets one with the recurring counts filled in. With insert it
        // joins the list; otherwise it serves this one call and is destroyed below, so a query
        // does not make the list grow.
        if (p == NULL && (p = ResPlanner_new(host, &weeks[i])) != NULL) {
            made = true;
            ResPlanner_addRecurs(p, tbl, host);
            if (insert) {
                listInsertEntryAtBack(list, &p->links);
                byWeek.emplace(weekKey(weeks[i]), p);
            }
        }
        ResPlanner_map(p, expr, op, arg, ent);
        if (made && !insert)
            ResPlanner_destroy(p);
        free(expr);
    }
    free(weeks);
}

void Rsv_mapEntry_(struct RsvTimeTbl *tbl, const struct RsvEnt *ent, const char *host, const char *timeWindow,
                   ResPlannerOp op, void *arg, int insert)
{
    listHeader *list = RsvTimeTbl_getPlannerList(tbl, host);
    ResPlannerList_map(list, tbl, host, timeWindow, ent != NULL && (ent->options & RSV_OPT_RECUR), op, arg, insert,
                       ent);
}

void Rsv_getPlannerSummary(struct RsvTimeTbl *tbl, const char *host, const char *timeWindow, int recurring,
                           const struct RsvEnt *ent, struct ResPlannerSummary *summary)
{
    static const char fn[] = "Rsv_getPlannerSummary";
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering for host <%s>", fn, host != NULL ? host : "");
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    // An unknown host leaves the summary as the caller set it, with no sign of an error.
    if (tbl == NULL || host == NULL || summary == NULL || f->getHost == NULL || f->officialName == NULL ||
        f->getHost(host) == NULL)
        return;
    char *official = f->officialName(host);
    if (official == NULL)
        return;
    // Planners are looked up under the official name, so an alias of a host leads to the same
    // list.
    ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, official), tbl, official, timeWindow, recurring,
                       ResPlannerEnt_getStatus, summary, 0, ent);
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: leaving. summary: numExclReserved <%d> numNonExclReserved <%d> numFree <%d>", fn,
                  summary->numExclReserved, summary->numNonExclReserved, summary->numFree);
    free(official);
}

int Rsv_getMaxAvailonHost(struct RsvTimeTbl *tbl, const char *host, const char *timeWindow, int recurring,
                          const struct RsvEnt *ent)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", "Rsv_getMaxAvailonHost");
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    struct rsvHostData *h = tbl != NULL && host != NULL && f->getHost != NULL ? f->getHost(host) : NULL;
    if (h == NULL)
        return 0;
    char *official = f->officialName != NULL ? f->officialName(host) : strdup(host);
    if (official == NULL)
        return 0;
    int max = 0;
    ResPlannerList_map(RsvTimeTbl_getPlannerList(tbl, official), tbl, official, timeWindow, recurring,
                       ResPlannerEnt_getMaxRsv, &max, 0, ent);
    free(official);
    // The busiest slot limits what is free throughout the window: 16 eligible slots with a peak of
    // 10 leave 6. The result is negative when more is reserved than the host now offers, while 0
    // is also the answer for an unknown host.
    return Rsv_eligibleSlots(h) - max;
}
