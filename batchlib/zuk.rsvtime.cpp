// Reservation time windows: one-time "start-end" in epoch seconds or
// recurring "[day:]hour:minute-[day:]hour:minute", their checks, the next
// moment an expression occurs, instance lengths, the current and next
// instance (skipping disabled days), and calendar days and weeks.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.rsv.h"

struct RsvWeek rsvWeekRecur;

namespace {

// Callers of RsvTimeWindow_toTimeRange must provide this many bytes for both of its output
// buffers.
constexpr size_t RANGE_MAX = 512;

// Splits at the first dash and leaves both outputs unchanged when there is none, as with the empty
// window of a placeholder.
bool splitWindow(const char *tw, std::string *start, std::string *end)
{
    const char *dash = tw != NULL ? strchr(tw, '-') : NULL;
    if (dash == NULL)
        return false;
    start->assign(tw, (size_t)(dash - tw));
    end->assign(dash + 1);
    return true;
}

// parse_time on a copy; day 0 for a daily time.
bool parseExpr(const std::string &text, float *hours, int *day)
{
    // parse_time takes a writable buffer, so it must not be given the caller's text.
    std::string copy = text;
    *hours = 0;
    *day = 0;
    return parse_time(&copy[0], hours, day) == 0;
}

struct tm localOf(time_t t)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    localtime_r(&t, &tm);
    return tm;
}

// Local midnight of a calendar day, normalised.
time_t dayStart(int year, int mon, int mday)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = year - 1900;
    tm.tm_mon = mon;
    tm.tm_mday = mday;
    // mktime finds out itself whether daylight-saving time applies; a fixed 0 would put summer
    // midnights an hour off.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// The year is stored in full while the month stays 0 to 11, which is the form dayStart expects
// back.
void toDay(const struct tm &tm, struct tmDay *day)
{
    day->mday = tm.tm_mday;
    day->wday = tm.tm_wday;
    day->mon = tm.tm_mon;
    day->year = tm.tm_year + 1900;
}

// Moves a start that falls on a disabled day past the disabled period.
time_t skipDisabled(listHeader *disabled, const std::string &startPart, time_t start)
{
    if (disabled == NULL || disabled->numEnts <= 0)
        return start;
    // Stopping at the first period that begins after the day relies on the list being in date
    // order. A moved start is tested against the periods that follow, so back-to-back periods are
    // skipped one after another.
    for (listEntry *e = disabled->forw; e != (listEntry *)disabled; e = e->forw) {
        const struct RsvDisableDuration *d = (const struct RsvDisableDuration *)e;
        struct tmDay day;
        tmDay_getDayFromTime(start, &day);
        if (tmDay_earlierThan(&day, &d->start, 0))
            break;
        if (tmDay_earlierThan(&day, &d->end, 1)) {
            // The last disabled day is itself disabled, so the search resumes at the midnight
            // after it. A Monday 10:00 start disabled from Monday to Wednesday is looked up from
            // Thursday 0:00 and lands on the next Monday. Day 32 of a month is carried over by
            // mktime.
            time_t after = dayStart(d->end.year, d->end.mon, d->end.mday + 1);
            start = Rsv_timeToOccurFromGivenTime(startPart.c_str(), after, 1);
        }
    }
    return start;
}

bool isRecurring(const struct RsvEnt *ent)
{
    return (ent->options & RSV_OPT_RECUR) != 0;
}

}  // namespace

// Signs, blanks, an empty text and NULL are refused as well, so strtoll on an accepted text reads
// it completely and cannot overflow.
int Rsv_isDigits_(const char *s)
{
    size_t n = s != NULL ? strlen(s) : 0;
    // Eighteen digits still fit a time; more are no moment of this system.
    if (n == 0 || n > 18)
        return 0;
    for (size_t i = 0; i < n; i++)
        if (!isdigit((unsigned char)s[i]))
            return 0;
    return 1;
}

int isNonRecValidTimeWindow(const char *timeWindow)
{
    if (timeWindow == NULL)
        return ZUKE_BAD_TIME;
    std::string start, end;
    if (!splitWindow(timeWindow, &start, &end))
        return 0;
    if (!Rsv_isDigits_(start.c_str()) || !Rsv_isDigits_(end.c_str()))
        return ZUKE_BAD_TIME;
    time_t now = my_time(NULL);
    // A start equal to the present second already counts as past.
    if (strtoll(start.c_str(), NULL, 10) <= now)
        return ZUKE_RSV_START_PAST;
    if (strtoll(end.c_str(), NULL, 10) <= now)
        return ZUKE_RSV_END_PAST;
    return 0;
}

int isRecValidTimeWindow(const char *timeWindow)
{
    if (timeWindow == NULL)
        return ZUKE_BAD_TIME;
    std::string start, end;
    if (!splitWindow(timeWindow, &start, &end))
        return ZUKE_BAD_TIME;
    float h1 = 0, h2 = 0;
    int d1 = 0, d2 = 0;
    if (!parseExpr(start, &h1, &d1) || !parseExpr(end, &h2, &d2))
        return ZUKE_BAD_TIME;
    // Both sides must name a day or neither may, since a weekly start cannot be paired with a
    // daily end.
    if ((d1 == 0) != (d2 == 0))
        return ZUKE_RSV_NEED_DAY;
    if (d1 == d2) {
        if (h1 == h2)
            return ZUKE_RSV_END_PAST;
        // A daily window may run past midnight, as 22:0-6:0 does, but on one named day the end
        // must come later than the start. Different days pass in either order: 5:18:0-1:8:0 runs
        // over the weekend.
        if (d1 != 0 && h1 > h2)
            return ZUKE_RSV_END_PAST;
    }
    return 0;
}

int isValidTimeWindow(const char *timeWindow, int recurring)
{
    return recurring ? isRecValidTimeWindow(timeWindow) : isNonRecValidTimeWindow(timeWindow);
}

// Days count from 1 for Monday to 7 for Sunday, and 0 means daily. For a daily time, or a weekly
// one that falls on the weekday of fromTime, mode 3 takes that same day, mode 2 the following
// occurrence, and other nonzero modes choose by the clock.
time_t Rsv_timeToOccurFromGivenTime(const char *expr, time_t fromTime, int mode)
{
    if (expr == NULL)
        return -1;
    float hours = 0;
    int day = 0;
    // Text that is no time expression is read as epoch seconds, which lets one-time windows pass
    // through the same functions as recurring ones; fromTime and mode then have no effect.
    if (!parseExpr(expr, &hours, &day))
        return (time_t)strtoll(expr, NULL, 10);
    int hour = (int)hours;
    // The hours come as a float, so 8:20 arrives as about 8.3333 and its minutes as about 19.9999.
    // Adding a half before the cut gives 20 instead of 19.
    int minute = (int)((hours - (float)hour) * 60 + 0.5);
    struct tm now = localOf(fromTime);
    int w = now.tm_wday == 0 ? 7 : now.tm_wday;
    int H = now.tm_hour, M = now.tm_min;
    int d = day;
    if (mode != 0 && day == 0) {
        if (mode == 3)
            d = w;
        else if (mode == 2)
            d = w + 1;
        else
            d = (H < hour || (H == hour && M < minute)) ? w : w + 1;
    } else if (mode != 0 && day == w) {
        if (mode == 3)
            d = w;
        else if (mode == 2)
            d = w + 7;
        else
            d = (hour < H || (hour == H && minute < M)) ? w + 7 : w;
    }
    // Days until the target. From Friday (5) to Tuesday (2) it is 7 - (5 - 2) = 4; a d of w + 7
    // gives a full week.
    int dist = d >= w ? d - w : 7 - (w - d);
    struct tm at;
    memset(&at, 0, sizeof at);
    at.tm_year = now.tm_year;
    at.tm_mon = now.tm_mon;
    // A day beyond the end of the month is carried into the next one by mktime.
    at.tm_mday = now.tm_mday + dist;
    at.tm_hour = hour;
    at.tm_min = minute;
    // A weekly 10:00 stays 10:00 across a change of daylight-saving time.
    at.tm_isdst = -1;
    return mktime(&at);
}

time_t Rsv_time2occur(const char *expr, int mode)
{
    return Rsv_timeToOccurFromGivenTime(expr, my_time(NULL), mode);
}

// A stored one-time window holds any digits: ends that the number type
// saturated can give a length it cannot hold, and then no instance.
static bool windowLength(const std::string &start, const std::string &end, time_t *length)
{
    // The end is looked up from the start and not from now, so that it belongs to the same
    // instance. For 5:18:0-1:8:0 that is Friday 18:00 to Monday 8:00, 62 hours when the clocks do
    // not change.
    time_t from = Rsv_time2occur(start.c_str(), 1);
    if (__builtin_sub_overflow(Rsv_timeToOccurFromGivenTime(end.c_str(), from, 1), from, length)) {
        zukerrno = ZUKE_BATCHLIB;
        *length = 0;
        return false;
    }
    return true;
}

// Returns seconds, and 0 for a window without a dash or with a length that does not fit.
time_t RsvTimeWindow_toDuration(const char *timeWindow)
{
    std::string start, end;
    time_t length = 0;
    if (splitWindow(timeWindow, &start, &end))
        windowLength(start, end, &length);
    return length;
}

time_t RsvEnt_getDuration(const struct RsvEnt *ent)
{
    return ent != NULL ? ent->duration : 0;
}

// Seconds until the next end, whether or not the reservation is running now. For a one-time window
// whose end has passed the result is negative.
time_t RsvEnt_getLeftTime(const struct RsvEnt *ent)
{
    std::string start, end;
    if (ent == NULL || !splitWindow(ent->timeWindow, &start, &end))
        return 0;
    time_t now = my_time(NULL);
    time_t left;
    if (__builtin_sub_overflow(Rsv_timeToOccurFromGivenTime(end.c_str(), now, 1), now, &left)) {
        zukerrno = ZUKE_BATCHLIB;
        return 0;
    }
    return left;
}

// Takes the first end after atTime and goes back by the length. For 8:0-17:0 at 12:00 that gives
// today 8:00 to 17:00; at 20:00 it gives tomorrow's instance. On failure the outputs are not
// written, so callers should preset them.
void RsvTimeWindow_getCurrentInstance(const char *timeWindow, listHeader *disabled, time_t atTime, time_t *start,
                                      time_t *end)
{
    static const char fn[] = "RsvTimeWindow_getCurrentInstanceAtTime";
    if (timeWindow == NULL) {
        zo_syslog(LOG_ERR, "%s: function called with timeWindow == NULL", fn);
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    std::string startPart, endPart;
    if (!splitWindow(timeWindow, &startPart, &endPart)) {
        // An empty window is normal for placeholders and is passed over without an error.
        if (*timeWindow != '\0') {
            zo_syslog(LOG_ERR, "%s: error in timeWindow format", fn);
            zukerrno = ZUKE_BATCHLIB;
        }
        return;
    }
    time_t duration, first, last;
    if (!windowLength(startPart, endPart, &duration))
        return;
    time_t to = Rsv_timeToOccurFromGivenTime(endPart.c_str(), atTime, 1);
    if (__builtin_sub_overflow(to, duration, &first)) {
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    time_t from = skipDisabled(disabled, startPart, first);
    // The end is worked out anew because skipping disabled days may have moved the start.
    if (__builtin_add_overflow(from, duration, &last)) {
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    if (start != NULL)
        *start = from;
    if (end != NULL)
        *end = last;
}

void RsvEnt_getCurrentInstanceAtTime(const struct RsvEnt *ent, int useDisabled, time_t atTime, time_t *start,
                                     time_t *end)
{
    if (ent == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    listHeader *disabled = useDisabled && isRecurring(ent) ? ent->disabledDurations : NULL;
    RsvTimeWindow_getCurrentInstance(ent->timeWindow, disabled, atTime, start, end);
}

void RsvEnt_getCurrentInstance(const struct RsvEnt *ent, int useDisabled, time_t *start, time_t *end)
{
    RsvEnt_getCurrentInstanceAtTime(ent, useDisabled, my_time(NULL), start, end);
}

// Looks for the next start after now, so during a running daily instance it gives tomorrow's,
// where RsvEnt_getCurrentInstance gives today's. For a one-time window it is the fixed start.
void RsvEnt_getNextInstance(const struct RsvEnt *ent, int skip, time_t *start, time_t *end)
{
    std::string startPart, endPart;
    if (ent == NULL || !splitWindow(ent->timeWindow, &startPart, &endPart)) {
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    time_t from = Rsv_time2occur(startPart.c_str(), 1);
    if (skip)
        from = skipDisabled(ent->disabledDurations, startPart, from);
    time_t last;
    if (__builtin_add_overflow(from, ent->duration, &last)) {
        zukerrno = ZUKE_BATCHLIB;
        return;
    }
    if (start != NULL)
        *start = from;
    if (end != NULL)
        *end = last;
}

// The old text is freed, so *text must be NULL or come from malloc. It is NULL afterwards if
// memory runs out.
void setCalendarTimeDuration(time_t start, time_t end, char **text)
{
    if (text == NULL)
        return;
    char a[32] = "", b[32] = "";
    ctime_r(&start, a);
    ctime_r(&end, b);
    // ctime_r ends its text with a newline, which would break the joined line.
    a[strcspn(a, "\n")] = '\0';
    b[strcspn(b, "\n")] = '\0';
    free(*text);
    *text = NULL;
    // Three bytes for " - " and one for the terminating null.
    size_t n = strlen(a) + strlen(b) + 4;
    if ((*text = (char *)malloc(n)) != NULL)
        snprintf(*text, n, "%s - %s", a, b);
}

void RsvEnt_setNextInstance(struct RsvEnt *ent, time_t start, time_t end)
{
    if (ent == NULL || !isRecurring(ent))
        return;
    setCalendarTimeDuration(start, end, &ent->nextInstance);
    if (logclass & (LC_TRACE | LC_ADVRSV))
        zo_syslog(LOG_DEBUG, "%s: Reservation %s set its time duration: %s", "RsvEnt_setNextInstance()",
                  ent->rsvId != NULL ? ent->rsvId : "", ent->nextInstance != NULL ? ent->nextInstance : "");
}

// This week runs from Sunday (0) to Saturday (6), unlike time expressions, where Sunday is 7. For
// Wednesday the 15th it goes from 15 - 3 = 12 to 15 + 6 - 3 = 18; days outside the month are
// normalised by dayStart.
void RsvTime_toWeek(time_t t, struct RsvWeek *week)
{
    if (week == NULL)
        return;
    struct tm tm = localOf(t);
    struct tm first = localOf(dayStart(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday - tm.tm_wday));
    struct tm last = localOf(dayStart(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday + 6 - tm.tm_wday));
    toDay(first, &week->firstDay);
    toDay(last, &week->lastDay);
    week->firstDay.wday = 0;
    week->lastDay.wday = 6;
}

// The result is static and is overwritten by the next call.
struct RsvWeek *Rsv_thisWeek(void)
{
    static struct RsvWeek week;
    RsvTime_toWeek(my_time(NULL), &week);
    return &week;
}

// Writes day:hour:minute without leading zeros, with Sunday as 7: Sunday 9:05 becomes 7:9:5. The
// static buffer is reused by the next call.
char *RsvTime_toZorTimexpr(time_t t)
{
    static char text[RANGE_MAX];
    struct tm tm = localOf(t);
    snprintf(text, sizeof text, "%d:%d:%d", tm.tm_wday == 0 ? 7 : tm.tm_wday, tm.tm_hour, tm.tm_min);
    return text;
}

int RsvTimeWindow_toTimeRange(const char *timeWindow, char *start, char *end)
{
    std::string a, b;
    // Refusing long windows up front guarantees that neither half is cut by snprintf below.
    if (start == NULL || end == NULL || timeWindow == NULL || strlen(timeWindow) >= RANGE_MAX ||
        !splitWindow(timeWindow, &a, &b))
        return -1;
    snprintf(start, RANGE_MAX, "%s", a.c_str());
    snprintf(end, RANGE_MAX, "%s", b.c_str());
    return 0;
}

// Compares year, month and day of the month; the weekday plays no part. orEqual decides the result
// for the same day.
int tmDay_earlierThan(const struct tmDay *a, const struct tmDay *b, int orEqual)
{
    if (a->year != b->year)
        return a->year < b->year;
    if (a->mon != b->mon)
        return a->mon < b->mon;
    if (a->mday != b->mday)
        return a->mday < b->mday;
    return orEqual != 0;
}

// True when a is the day right after b. Going back from a through dayStart handles the ends of
// months and years: the day before 1 March is the last of February.
int tmDay_dayAfter(const struct tmDay *a, const struct tmDay *b)
{
    struct tm before = localOf(dayStart(a->year, a->mon, a->mday - 1));
    return before.tm_year + 1900 == b->year && before.tm_mon == b->mon && before.tm_mday == b->mday;
}

int tmDay_getDayFromTime(time_t t, struct tmDay *day)
{
    if (day == NULL) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    toDay(localOf(t), day);
    return 0;
}
