// The date caches: the ctime texts of local times, cut to the fixed
// layouts, without the C library's zone search for each. A listing prints
// several dates a job on few days, so the offset of each UTC day, the text
// of each local day and of each second asked, and the last local day are
// kept. Each entry belongs to the zone tzset last read, known by its names
// and offsets; a day whose offset changes, and any time far from the
// years the caches are for, goes to localtime_r.
#include "zo.h"
#include "lib.misc.h"
#include "lib.datecache.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

// Where each layout lies within the 26-character ctime text.
struct ctimeCut {
    int offset;
    int length;
};
static const ctimeCut ctimeCuts[] = {
    {0, 25}, {0, 24}, {4, 20}, {0, 19}, {4, 12},
};

// The zone tzset last read, known by its names and offsets. Each zone met
// gets an era of its own, and an entry holds the era it was made in: an
// entry made for one zone answers for no other. A zone whose name does not
// fit the key starts a new era each time it is asked.
struct zoneKey_ {
    long zone;
    int dst;
    char names[2][16];
};
static const long NO_ZONE = LONG_MIN;
static zoneKey_ eraZone = {NO_ZONE, 0, {"", ""}};
static unsigned zoneEra = 1;
// The era of the call under way, read as it starts and again after each
// conversion (localtime_r reads the zone anew).
static unsigned callEra = 0;

static bool sameName_(const char *kept, const char *name)
{
    if (name == NULL)
        return false;
    // Names are a few letters: compared inline, not by a call each.
    for (size_t i = 0; i < 16; i++) {
        if (kept[i] != name[i])
            return false;
        if (name[i] == '\0')
            return true;
    }
    return false;
}

static inline unsigned zoneEra_(void)
{
    zoneKey_ &k = eraZone;
    if (k.zone == timezone && k.zone != NO_ZONE && k.dst == daylight && sameName_(k.names[0], tzname[0])
        && sameName_(k.names[1], tzname[1]))
        return callEra = zoneEra;
    zoneEra++;
    k.zone = timezone;
    k.dst = daylight;
    for (int i = 0; i < 2; i++) {
        const char *name = tzname[i] != NULL ? tzname[i] : "";
        size_t len = strlen(name);
        if (len >= sizeof k.names[i]) {
            k.zone = NO_ZONE;
            break;
        }
        memcpy(k.names[i], name, len + 1);
    }
    return callEra = zoneEra;
}

// Local times through a cache of each UTC day's offset from UTC: a report
// converts several dates a job, mostly on few days (the days a listing's
// jobs were submitted on beside them: 64 days in turn keep theirs), and the
// time-zone conversion of the C library costs a search of the zone's rules
// each time.
// A day is cached only when its offset holds from its first to its last
// second and the wall clock it gives agrees with localtime_r at both ends
// (no change of offset, no leap second); any other day is converted by
// localtime_r. An entry belongs to the zone that tzset last read.
// On a day of constant offset an entry also keeps the ctime text of the
// local days it overlaps (at most two, by the parity of the local day): the
// date part of a text is the same all the day, and a report's dates of one
// day differ in their time of day only.
struct dayText_ {
    long long day;
    uint8_t len;
    char text[40];
};
struct dayOffset_ {
    long long day;
    long offset;
    bool constant;
    bool filled;
    unsigned era;
    dayText_ texts[2];
};
static dayOffset_ dayOffsets_[64];
static const long long DAY_SECONDS = 86400;

static long long floorDays_(long long seconds)
{
    return seconds >= 0 ? seconds / DAY_SECONDS : -((-seconds + DAY_SECONDS - 1) / DAY_SECONDS);
}

// The civil date of a day number (proleptic Gregorian), kept for the last
// days asked: a report's dates fall on few days.
struct civilDay_ {
    long long day;
    bool filled;
    int year, mon, mday, wday;
};
static civilDay_ civilDays_[16];

static const civilDay_ &civilDay(long long days)
{
    civilDay_ &c = civilDays_[days & 15];
    if (c.filled && c.day == days)
        return c;
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    int mon = (int)(mp < 10 ? mp + 3 : mp - 9);
    c.mday = (int)(doy - (153 * mp + 2) / 5 + 1);
    c.mon = mon - 1;
    c.year = (int)(yoe + era * 400 + (mon <= 2) - 1900);
    c.wday = (int)((days % 7 + 11) % 7);
    c.day = days;
    c.filled = true;
    return c;
}

// The wall clock of a count of local seconds since the epoch.
static void wallClock_(long long local, struct tm *tm)
{
    long long days = floorDays_(local);
    unsigned secs = (unsigned)(local - days * DAY_SECONDS);
    tm->tm_hour = (int)(secs / 3600);
    tm->tm_min = (int)(secs / 60 % 60);
    tm->tm_sec = (int)(secs % 60);
    const civilDay_ &c = civilDay(days);
    tm->tm_mday = c.mday;
    tm->tm_mon = c.mon;
    tm->tm_year = c.year;
    tm->tm_wday = c.wday;
}

static bool sameWallClock_(const struct tm &a, const struct tm &b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec && a.tm_wday == b.tm_wday;
}

static void fillDay_(dayOffset_ &e, long long day)
{
    time_t first = (time_t)(day * DAY_SECONDS), last = first + (time_t)(DAY_SECONDS - 1);
    struct tm a, b, x, y;
    e.constant = false;
    if (localtime_r(&first, &a) != NULL && localtime_r(&last, &b) != NULL && a.tm_gmtoff == b.tm_gmtoff) {
        e.offset = a.tm_gmtoff;
        wallClock_((long long)first + e.offset, &x);
        wallClock_((long long)last + e.offset, &y);
        e.constant = sameWallClock_(a, x) && sameWallClock_(b, y);
    }
    // localtime_r has read the zone by now.
    e.texts[0].len = e.texts[1].len = 0;
    e.day = day;
    e.filled = true;
    e.era = zoneEra_();
}

// The cached offset of the UTC day of v, filled for the zone that tzset
// last read; NULL far from the years the cache is for, where localtime_r
// decides (and fails where a year does not fit).
static dayOffset_ *dayOffsetOf_(long long v)
{
    if (v <= -(1LL << 40) || v >= (1LL << 40))
        return NULL;
    long long day = floorDays_(v);
    dayOffset_ &e = dayOffsets_[day & 63];
    if (!e.filled || e.day != day || e.era != callEra)
        fillDay_(e, day);
    return &e;
}

// The fields of localtime_r that the layouts show (date, time of day,
// weekday); false where localtime_r fails.
static bool localClock_(const time_t *t, struct tm *tm)
{
    long long v = (long long)*t;
    const dayOffset_ *e = dayOffsetOf_(v);
    if (e != NULL && e->constant) {
        wallClock_(v + e->offset, tm);
        return true;
    }
    return localtime_r(t, tm) != NULL;
}

static const char CLOCK_DIGITS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                   "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                   "8081828384858687888990919293949596979899";

// The time of day as ctime writes it, "%H:%M:%S" (8 characters).
static void putClock_(char *p, unsigned secs)
{
    memcpy(p, CLOCK_DIGITS + 2 * (secs / 3600), 2);
    p[2] = ':';
    memcpy(p + 3, CLOCK_DIGITS + 2 * (secs / 60 % 60), 2);
    p[5] = ':';
    memcpy(p + 6, CLOCK_DIGITS + 2 * (secs % 60), 2);
}

// Where the time of day starts in a ctime text: after "Www Mmm dd ".
static const size_t CLOCK_AT = 11;

// The 25 characters and newline of ctime(3) ("Thu Nov 14 22:13:20 2023\n")
// of the wall clock in tm, written without asctime's format machinery:
// tables print a time per job. The length, 0 when the time has no text.
static size_t ctimeOfClock_(const struct tm &tm, char *out, size_t size)
{
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11 || size < 40)
        return 0;
    char *p = out;
    auto two = [&p](int v, char pad) {
        memcpy(p, CLOCK_DIGITS + 2 * v, 2);
        if (v < 10)
            p[0] = pad;
        p += 2;
    };
    memcpy(p, days + 3 * tm.tm_wday, 3);
    p += 3;
    *p++ = ' ';
    memcpy(p, months + 3 * tm.tm_mon, 3);
    p += 3;
    *p++ = ' ';
    two(tm.tm_mday, ' ');
    *p++ = ' ';
    two(tm.tm_hour, '0');
    *p++ = ':';
    two(tm.tm_min, '0');
    *p++ = ':';
    two(tm.tm_sec, '0');
    *p++ = ' ';
    int year = tm.tm_year + 1900;
    if (year >= 1000 && year <= 9999) {
        two(year / 100, '0');
        two(year % 100, '0');
    } else {
        p = std::to_chars(p, out + size - 2, year).ptr;
    }
    *p++ = '\n';
    *p = '\0';
    return (size_t)(p - out);
}

// The span of seconds of the last local day whose text was made on a day
// of constant offset, with that text: a table's dates mostly fall on the
// day of the date before them, and such a date needs neither the look-up
// of its second nor that of its day, only its time of day written anew
// into the day's text. It belongs to the zone its day offset was for.
struct lastDay_ {
    unsigned long long from;   // the first second of the span
    unsigned long long span;   // its length, 0 when none is kept
    long long midnight;        // the local day's first second
    unsigned era;
    char text[40];             // a 25-character ctime text of the day
};
static lastDay_ lastDay;

// Keeps the local day of a text just made on the UTC day of e, for the
// seconds that lie in both days (the offset of e holds for them).
static void keepLastDay_(const dayOffset_ &e, long long day, const char *text, size_t len)
{
    if (len != 25)
        return;
    long long utcFirst = e.day * DAY_SECONDS, midnight = day * DAY_SECONDS - e.offset;
    long long first = utcFirst > midnight ? utcFirst : midnight;
    long long end = utcFirst + DAY_SECONDS < midnight + DAY_SECONDS ? utcFirst + DAY_SECONDS : midnight + DAY_SECONDS;
    lastDay.from = (unsigned long long)first;
    lastDay.span = (unsigned long long)(end - first);
    lastDay.midnight = midnight;
    lastDay.era = e.era;
    memcpy(lastDay.text, text, len + 1);
}

// The ctime text of *t (size at least 40 bytes); the length, 0 when the
// time has no text. On a day of constant offset the text of the local day
// is kept and only its time of day is written anew.
static size_t ctimeText(const time_t *t, char *out, size_t size)
{
    long long v = (long long)*t;
    dayOffset_ *e = size >= 40 ? dayOffsetOf_(v) : NULL;
    struct tm tm;
    if (e == NULL || !e->constant)
        return localClock_(t, &tm) ? ctimeOfClock_(tm, out, size) : 0;
    long long local = v + e->offset;
    long long day = floorDays_(local);
    dayText_ &d = e->texts[day & 1];
    if (d.len != 0 && d.day == day) {
        memcpy(out, d.text, sizeof d.text);
        putClock_(out + CLOCK_AT, (unsigned)(local - day * DAY_SECONDS));
        keepLastDay_(*e, day, out, d.len);
        return d.len;
    }
    wallClock_(local, &tm);
    size_t len = ctimeOfClock_(tm, out, size);
    if (len != 0 && len < sizeof d.text) {
        memcpy(d.text, out, len + 1);
        d.day = day;
        d.len = (uint8_t)len;
    }
    keepLastDay_(*e, day, out, len);
    return len;
}

// The ctime texts of the last seconds asked: a report prints the same few
// dates in several lines of a job and across jobs. An entry belongs to the
// zone that tzset last read, as the day offsets do.
struct secondText_ {
    long long t;
    bool filled;
    uint8_t len;
    unsigned era;
    char text[40];
};
static secondText_ secondTexts_[256];

// The ctime text of the time held in place into its entry, or NULL when it
// has none.
__attribute__((noinline)) static const secondText_ *fillSecond_(secondText_ &e, const time_t *t)
{
    size_t len = ctimeText(t, e.text, sizeof e.text);
    if (len == 0) {
        e.filled = false;
        return NULL;
    }
    // The conversion has read the zone by now.
    e.t = (long long)*t;
    e.len = (uint8_t)len;
    e.era = zoneEra_();
    e.filled = true;
    return &e;
}

// The ctime text of the time held in place, or NULL when it has none.
static inline const secondText_ *ctimeOf_(const time_t *t)
{
    long long v = (long long)*t;
    secondText_ &e = secondTexts_[(size_t)((unsigned long long)v * 0x9E3779B97F4A7C15ULL >> 56)];
    if (e.filled && e.t == v && e.era == callEra)
        return &e;
    return fillSecond_(e, t);
}

// len bytes of from as the caller's text, cut to its buffer, whose last
// byte is always a terminator; the length written.
static inline size_t putLayout_(char *buf, int size, const char *from, size_t len)
{
    if (len > (size_t)size - 1)
        len = (size_t)size - 1;
    copyShortRun_(buf, from, len);
    buf[len] = '\0';
    buf[size - 1] = '\0';
    return len;
}

// The numeric layouts, written by snprintf from the wall clock.
__attribute__((noinline)) static size_t numericLayout_(int layout, const time_t *t, char *buf, int size)
{
    struct tm tm;
    if (!localClock_(t, &tm))
        return 0;
    char text[64];
    int n;
    if (layout == 5)
        n = snprintf(text, sizeof(text), "%.2d/%.2d/%.4d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    else
        n = snprintf(text, sizeof(text), "%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return putLayout_(buf, size, text, n < 0 ? 0 : (size_t)n);
}

// ctimeLayoutText_ of a time not on the last day kept.
__attribute__((noinline)) static size_t layoutText_(int layout, const time_t *t, char *buf, int size)
{
    // The layouts cut from a ctime text of a four-digit year, into a buffer
    // of room (the report's dates): a copy of fixed size, then the end.
    if ((unsigned)(layout - 1) < 4u && size >= 40 && buf != NULL && t != NULL) {
        const secondText_ *full = ctimeOf_(t);
        if (full == NULL) {
            buf[0] = '\0';
            return 0;
        }
        if (full->len == 25) {
            const ctimeCut &cut = ctimeCuts[layout];
            static_assert(sizeof full->text >= 4 + 24, "the widest cut copied whole");
            memcpy(buf, full->text + cut.offset, 24);
            buf[cut.length] = '\0';
            buf[size - 1] = '\0';
            return (size_t)cut.length;
        }
    }
    if (buf == NULL || size < 2)
        return 0;
    buf[0] = '\0';
    if (t == NULL)
        return 0;
    if (layout == 5 || layout == 6)
        return numericLayout_(layout, t, buf, size);
    const secondText_ *full = ctimeOf_(t);
    if (full == NULL)
        return 0;
    if (layout < 1 || layout > 4)
        layout = 0;
    const ctimeCut &cut = ctimeCuts[layout];
    size_t at = (size_t)cut.offset < full->len ? (size_t)cut.offset : full->len;
    size_t len = full->len - at < (size_t)cut.length ? full->len - at : (size_t)cut.length;
    // The layouts that end with the year take it whole, as ctime writes a
    // year of more or fewer than four digits: layout 0 with the newline,
    // 1 and 2 up to it.
    if (layout == 0)
        len = full->len;
    else if (layout == 1 || layout == 2)
        len = full->len - 1 - at;
    return putLayout_(buf, size, full->text + at, len);
}

size_t ctimeLayoutText_(int layout, const time_t *t, char *buf, int size)
{
    zoneEra_();
    // A cut layout of a time on the last day kept, into a buffer of room
    // (a table's dates): the day's text, then the clock and the end. The
    // clock ends at the 19th byte of the text, before the widest cut's end.
    if ((unsigned)(layout - 1) < 4u && size >= 40 && buf != NULL && t != NULL) {
        unsigned long long v = (unsigned long long)*t;
        if (v - lastDay.from < lastDay.span && lastDay.era == callEra) {
            const ctimeCut &cut = ctimeCuts[layout];
            memcpy(buf, lastDay.text + cut.offset, 24);
            putClock_(buf + CLOCK_AT - cut.offset, (unsigned)((long long)v - lastDay.midnight));
            buf[cut.length] = '\0';
            buf[size - 1] = '\0';
            return (size_t)cut.length;
        }
    }
    return layoutText_(layout, t, buf, size);
}
