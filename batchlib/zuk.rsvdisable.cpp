// Days on which a recurring reservation does not run: "day", "month:day"
// or "year:month:day", optionally a range, kept per reservation in a
// sorted list of ranges that neither overlap nor touch. Adding a range
// through the table re-enters the reservation so the planners skip it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.misc.h"
#include "lib.table.h"
#include "zuk.rsv.h"

namespace {

constexpr int MIN_YEAR = 1900;
constexpr size_t DAY_TEXT = 80;
constexpr size_t EXPR_TEXT = 512;

int colons(const std::string &s)
{
    int n = 0;
    for (char c : s)
        n += c == ':';
    return n;
}

struct tm today()
{
    time_t now = my_time(NULL);
    struct tm tm;
    localtime_r(&now, &tm);
    return tm;
}

void release(listEntry *e)
{
    free(e);
}

// "Tue Mar 5 2024" of a day's local midnight.
std::string dayText(const struct tmDay *day)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = day->year - 1900;
    tm.tm_mon = day->mon;
    tm.tm_mday = day->mday;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    char text[32] = "";
    ctime_r(&t, text);
    char name[8] = "", mon[8] = "", clock[16] = "";
    int mday = 0, year = 0;
    if (sscanf(text, "%7s %7s %d %15s %d", name, mon, &mday, clock, &year) != 5)
        return std::string();
    char out[DAY_TEXT];
    snprintf(out, sizeof out, "%s %s %d %d", name, mon, mday, year);
    return out;
}

// Takes the reservation's counts out of its planners or puts them back.
void reenter(struct RsvTimeTbl *tbl, struct RsvEnt *ent, bool add)
{
    bool host = Rsv_isHostRsv(ent);
    for (int i = 0; ent->alloc != NULL && i < ent->numAlloc; i++) {
        int count = ent->alloc[i].count;
        ResPlannerOp op = host ? (add ? ResPlannerEnt_allocExcl : ResPlannerEnt_deallocExcl)
                               : (add ? ResPlannerEnt_incr : ResPlannerEnt_decr);
        Rsv_mapEntry_(tbl, ent, ent->alloc[i].resName, ent->timeWindow, op, &count, 0);
    }
}

}  // namespace

int fillInRsvDisableDurationDate(const char *text, struct tmDay *day, int form, int checkPast)
{
    if (text == NULL || day == NULL || form < 0 || form > 2) {
        zukerrno = ZUKE_RSV_BAD_DISABLE;
        return -1;
    }
    std::string fields[3];
    std::string rest = text;
    for (int i = 0; i < form; i++) {
        size_t colon = rest.find(':');
        fields[i] = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    fields[form] = rest;
    struct tm now = today();
    int year = now.tm_year + 1900, mon = now.tm_mon + 1, mday = 0;
    int k = 0;
    bool ok = true;
    if (form == 2) {
        ok = isint_(fields[k].c_str()) && (year = atoi(fields[k].c_str())) >= MIN_YEAR;
        k++;
    }
    if (ok && form >= 1) {
        ok = isint_(fields[k].c_str()) && (mon = atoi(fields[k].c_str())) >= 1;
        k++;
    }
    if (ok)
        ok = isint_(fields[k].c_str()) && (mday = atoi(fields[k].c_str())) != 0;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    if (ok && mon <= 12 && mday > 0 && mday <= 31) {
        tm.tm_year = year - 1900;
        tm.tm_mon = mon - 1;
        tm.tm_mday = mday;
        tm.tm_isdst = -1;
        ok = mktime(&tm) != (time_t)-1 && tm.tm_mday == mday && tm.tm_mon == mon - 1 && tm.tm_year == year - 1900;
    } else {
        ok = false;
    }
    if (!ok) {
        zukerrno = ZUKE_RSV_BAD_DISABLE;
        return -1;
    }
    struct tmDay got = {tm.tm_mday, tm.tm_wday, tm.tm_mon, tm.tm_year + 1900};
    struct tmDay now2 = {now.tm_mday, now.tm_wday, now.tm_mon, now.tm_year + 1900};
    if (checkPast && tmDay_earlierThan(&got, &now2, 0)) {
        zukerrno = ZUKE_RSV_DISABLE_PAST;
        return -1;
    }
    *day = got;
    return 0;
}

struct RsvDisableDuration *createRsvDisableDuration(const char *text, int checkPast)
{
    if (text == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    std::string all = text, start = all, end = all;
    size_t dash = all.find('-');
    if (dash != std::string::npos) {
        start = all.substr(0, dash);
        end = all.substr(dash + 1);
    }
    int form = colons(start);
    if (form != colons(end)) {
        zukerrno = ZUKE_RSV_BAD_DISABLE;
        return NULL;
    }
    struct RsvDisableDuration *d = (struct RsvDisableDuration *)calloc(1, sizeof *d);
    if (d == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    if (fillInRsvDisableDurationDate(start.c_str(), &d->start, form, checkPast) < 0 ||
        fillInRsvDisableDurationDate(end.c_str(), &d->end, form, checkPast) < 0) {
        free(d);
        return NULL;
    }
    if (tmDay_earlierThan(&d->end, &d->start, 0)) {
        free(d);
        zukerrno = ZUKE_RSV_BAD_DISABLE;
        return NULL;
    }
    return d;
}

struct RsvDisableDuration *createNextDisableDuration(const struct RsvEnt *ent)
{
    if (ent == NULL || !(ent->options & RSV_OPT_RECUR) || ent->timeWindow == NULL || strchr(ent->timeWindow, '-') == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return NULL;
    }
    struct RsvDisableDuration *d = (struct RsvDisableDuration *)calloc(1, sizeof *d);
    if (d == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    time_t start = 0, end = 0;
    RsvEnt_getNextInstance(ent, 1, &start, &end);
    tmDay_getDayFromTime(start, &d->start);
    if (colons(ent->timeWindow) == 4)
        tmDay_getDayFromTime(end, &d->end);
    else
        d->end = d->start;
    return d;
}

int addDurationToDisabledList(struct RsvEnt *ent, struct RsvDisableDuration *dur)
{
    static const char fn[] = "addDurationToDisabledList";
    if (ent == NULL || !(ent->options & RSV_OPT_RECUR) || dur == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    if (rsvDebugOn_()) {
        zo_syslog(LOG_DEBUG, "%s: Entering...", fn);
        zo_syslog(LOG_DEBUG, "%s: adding a disabled duration %d/%d/%d-%d/%d/%d to reservation %s", fn,
                  dur->start.year, dur->start.mon, dur->start.mday, dur->end.year, dur->end.mon, dur->end.mday,
                  ent->rsvId != NULL ? ent->rsvId : "");
    }
    if (ent->disabledDurations == NULL && (ent->disabledDurations = listCreate("disabled durations")) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    listHeader *list = ent->disabledDurations;
    listEntry *before = NULL;
    for (listEntry *e = list->forw; e != (listEntry *)list; e = e->forw) {
        struct RsvDisableDuration *d = (struct RsvDisableDuration *)e;
        if (tmDay_earlierThan(&d->start, &dur->start, 1) && tmDay_earlierThan(&dur->end, &d->end, 1)) {
            free(dur);
            zukerrno = ZUKE_RSV_DISABLED;
            return -1;
        }
        if (tmDay_earlierThan(&dur->end, &d->start, 0) && !tmDay_dayAfter(&d->start, &dur->end)) {
            before = e;
            break;
        }
    }
    if (before != NULL)
        listInsertEntryBefore(list, before, &dur->links);
    else
        listInsertEntryAtBack(list, &dur->links);
    // Widen over every predecessor that overlaps or touches it.
    while (dur->links.back != (listEntry *)list) {
        struct RsvDisableDuration *p = (struct RsvDisableDuration *)dur->links.back;
        if (!tmDay_earlierThan(&dur->start, &p->end, 1) && !tmDay_dayAfter(&dur->start, &p->end))
            break;
        if (tmDay_earlierThan(&dur->end, &p->end, 0))
            dur->end = p->end;
        if (tmDay_earlierThan(&p->start, &dur->start, 0))
            dur->start = p->start;
        listRemoveEntry(list, &p->links);
        free(p);
    }
    return 0;
}

int RsvTimeTbl_addDurationToDisabledList(struct RsvTimeTbl *tbl, struct RsvEnt *ent, struct RsvDisableDuration *dur)
{
    if (rsvDebugOn_())
        zo_syslog(LOG_DEBUG, "%s: Entering...", "RsvTimeTbl_addDurationToDisabledList");
    if (tbl == NULL || ent == NULL || dur == NULL || !(ent->options & RSV_OPT_RECUR)) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    reenter(tbl, ent, false);
    int rc = addDurationToDisabledList(ent, dur);
    reenter(tbl, ent, true);
    return rc;
}

void RsvTimeTbl_cleanDisabledDurations(struct RsvTimeTbl *tbl)
{
    if (tbl == NULL) {
        if (rsvDebugOn_())
            zo_syslog(LOG_DEBUG, "%s: function called with NULL input", "RsvTimeTbl_cleanDisabledDurations");
        return;
    }
    struct tm now = today();
    struct tm cut = now;
    cut.tm_mday -= now.tm_wday + 7;
    cut.tm_hour = 12;
    cut.tm_isdst = -1;
    mktime(&cut);
    struct tmDay cutDay = {cut.tm_mday, cut.tm_wday, cut.tm_mon, cut.tm_year + 1900};
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(&tbl->rsvTab, &iter); h != NULL; h = h_nextEnt_(&iter)) {
        struct RsvEnt *ent = (struct RsvEnt *)h->data;
        listHeader *list = ent != NULL ? ent->disabledDurations : NULL;
        if (list == NULL || list->numEnts <= 0)
            continue;
        listEntry *e = list->forw;
        while (e != (listEntry *)list) {
            listEntry *next = e->forw;
            if (tmDay_earlierThan(&((struct RsvDisableDuration *)e)->end, &cutDay, 0)) {
                listRemoveEntry(list, e);
                free(e);
            }
            e = next;
        }
        if (list->numEnts <= 0) {
            listDestroy(list, release);
            ent->disabledDurations = NULL;
        }
    }
}

void setCalendarDayDuration(const struct tmDay *start, const struct tmDay *end, char **text)
{
    if (text == NULL || start == NULL || end == NULL)
        return;
    free(*text);
    *text = NULL;
    std::string a = dayText(start), b = dayText(end);
    std::string out = a == b ? a : a + " - " + b;
    if ((*text = strdup(out.c_str())) == NULL)
        zukerrno = ZUKE_NO_MEM;
}

int zuk_getdisableddates(const char *text, char **first, char **last, char **expr)
{
    if (first == NULL || last == NULL || expr == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    *first = *last = *expr = NULL;
    if (text == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    struct RsvDisableDuration *d = createRsvDisableDuration(text, 0);
    if (d == NULL)
        return -1;
    char *shown = NULL;
    setCalendarDayDuration(&d->start, &d->end, &shown);
    int result = -1;
    if (shown != NULL) {
        std::string s = shown;
        size_t dash = s.find(" - ");
        std::string a = dash == std::string::npos ? s : s.substr(0, dash);
        std::string b = dash == std::string::npos ? s : s.substr(dash + 3);
        *first = strdup(a.c_str());
        *last = strdup(b.c_str());
        *expr = (char *)calloc(EXPR_TEXT, 1);
        if (*first != NULL && *last != NULL && *expr != NULL) {
            snprintf(*expr, EXPR_TEXT, "%d:%d:%d-%d:%d:%d", d->start.year, d->start.mon + 1, d->start.mday,
                     d->end.year, d->end.mon + 1, d->end.mday);
            result = dash == std::string::npos ? 1 : 2;
        } else {
            zukerrno = ZUKE_NO_MEM;
        }
    }
    if (result < 0) {
        for (char **p : {first, last, expr}) {
            free(*p);
            *p = NULL;
        }
    }
    free(shown);
    free(d);
    return result;
}
