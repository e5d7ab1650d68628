/*
 * Checks the reservation time functions: next occurrences, window validity, lengths, week and day
 * arithmetic, and the current instance of a window. The fixture pins TZ to Europe/Berlin, so the
 * local-time code and the expected values share one zone. epochOf and gnuDate take those values
 * from GNU date, an independent implementation. Where a function reports through zukerrno, the
 * test clears it first, because a value from an earlier call would otherwise remain.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "rsv_fixture.h"

namespace {

// GNU date in the zone of the test, as the oracle of local times.
std::string gnuDate(const std::string &args)
{
    return rsvtest::gnuDate(args, "Europe/Berlin");
}

// The text is read in the test's zone and %s prints plain seconds. std::stoll throws on output
// without a number, so a failed date run cannot pass as epoch 0.
time_t epochOf(const std::string &when)
{
    return (time_t)std::stoll(gnuDate("-d '" + when + "' +%s"));
}

class RsvTimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = getenv("TZ");
        hadTz_ = tz != NULL;
        // Copied, because the setenv below may invalidate the pointer that getenv returned.
        if (hadTz_)
            oldTz_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        // localtime_r need not reread TZ, so the C library is told here and again in TearDown.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ is not the same as an empty one, so the former state decides between the two
        // calls.
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(RsvTimeZone, NextOccurrenceByMode)
{
    // A Monday, exactly on the minute that several expressions name, which is where the modes
    // differ: daily 10:0 moves on a day in modes 1 and 2 but stays in 3, and weekly 1:10:0 stays
    // in 1 but moves on a week in 2. Weekdays 0 and 7 both mean Sunday.
    time_t monday = epochOf("2024-06-03 10:00");
    struct Case {
        const char *expr;
        int mode;
        const char *when;
    } cases[] = {
        {"10:0", 1, "2024-06-04 10:00"},   {"1:10:0", 1, "2024-06-03 10:00"},
        {"10:0", 2, "2024-06-04 10:00"},   {"1:10:0", 2, "2024-06-10 10:00"},
        {"10:0", 3, "2024-06-03 10:00"},   {"10:1", 1, "2024-06-03 10:01"},
        {"9:59", 1, "2024-06-04 09:59"},   {"3:8:30", 1, "2024-06-05 08:30"},
        {"0:8:0", 1, "2024-06-09 08:00"},  {"7:23:59", 0, "2024-06-09 23:59"},
        {"1:9:0", 1, "2024-06-10 09:00"},  {"22", 1, "2024-06-03 22:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rsv_timeToOccurFromGivenTime(c.expr, monday, c.mode), epochOf(c.when)) << c.expr << " " << c.mode;
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime("1717488000", monday, 1), 1717488000);
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime(NULL, monday, 1), -1);
    // A weekly 10:00 stays 10:00 across the change to summer time.
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime("7:10:0", 1711357200, 1), epochOf("2024-03-31 10:00"));
    // The clock goes back that night, so 23 hours pass, not 22; adding fixed seconds would end at
    // 09:00.
    EXPECT_EQ(Rsv_timeToOccurFromGivenTime("10:0", epochOf("2024-10-26 12:00"), 1), epochOf("2024-10-27 10:00"));
}

TEST_F(RsvTimeZone, WindowChecks)
{
    // isValidTimeWindow takes no reference time, so the one-time windows are built around the real
    // clock, with an hour of margin ahead of it.
    time_t now = time(NULL);
    std::string later = std::to_string(now + 3600), past = std::to_string(now - 10);
    struct Case {
        std::string window;
        int recurring;
        int rc;
    } cases[] = {
        {"22:0-22:0", 1, ZUKE_RSV_END_PAST}, {"2:10:0-2:9:0", 1, ZUKE_RSV_END_PAST},
        {"10:0-2:9:0", 1, ZUKE_RSV_NEED_DAY}, {"22:0-6:0", 1, 0},
        {"5:18:0-1:8:0", 1, 0},               {"10", 1, ZUKE_BAD_TIME},
        {"25:0-1:0", 1, ZUKE_BAD_TIME},       {"1:0-1:60", 1, ZUKE_BAD_TIME},
        {"", 0, 0},                           {later + "-" + std::to_string(now + 7200), 0, 0},
        {past + "-" + later, 0, ZUKE_RSV_START_PAST}, {later + "-" + past, 0, ZUKE_RSV_END_PAST},
        // An end before the start but after now is accepted.
        {std::to_string(now + 7200) + "-" + later, 0, 0},
        {later + "-x", 0, ZUKE_BAD_TIME},      {"-" + later, 0, ZUKE_BAD_TIME},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidTimeWindow(c.window.c_str(), c.recurring), c.rc) << c.window;
    EXPECT_EQ(isValidTimeWindow(NULL, 0), ZUKE_BAD_TIME);
    EXPECT_EQ(isValidTimeWindow(NULL, 1), ZUKE_BAD_TIME);
}

TEST_F(RsvTimeZone, DurationsWeeksAndDays)
{
    EXPECT_EQ(RsvTimeWindow_toDuration("22:0-6:0"), 8 * 3600);
    // Friday 18:00 to Monday 08:00 is 6 + 48 + 8 hours.
    EXPECT_EQ(RsvTimeWindow_toDuration("5:18:0-1:8:0"), 62 * 3600);
    EXPECT_EQ(RsvTimeWindow_toDuration("100-700"), 600);
    EXPECT_EQ(RsvTimeWindow_toDuration(""), 0);

    struct RsvWeek week;
    // 1 March 2024 is a Friday, and its Sunday-to-Saturday week starts in February; mon counts
    // from 0.
    RsvTime_toWeek(epochOf("2024-03-01 12:00"), &week);
    EXPECT_EQ(week.firstDay.mday, 25);
    EXPECT_EQ(week.firstDay.mon, 1);
    EXPECT_EQ(week.lastDay.mday, 2);
    EXPECT_EQ(week.lastDay.mon, 2);
    EXPECT_EQ(week.lastDay.wday, 6);
    EXPECT_STREQ(RsvTime_toZorTimexpr(epochOf("2024-06-09 08:05")), "7:8:5");

    struct tmDay mar1 = {1, 5, 2, 2023}, feb28 = {28, 2, 1, 2023};
    EXPECT_EQ(tmDay_dayAfter(&mar1, &feb28), 1);
    // 2024 has a 29 February between the two days, so 1 March no longer follows the 28th.
    mar1.year = feb28.year = 2024;
    EXPECT_EQ(tmDay_dayAfter(&mar1, &feb28), 0);
    EXPECT_EQ(tmDay_earlierThan(&feb28, &mar1, 0), 1);
    EXPECT_EQ(tmDay_earlierThan(&mar1, &mar1, 0), 0);
    EXPECT_EQ(tmDay_earlierThan(&mar1, &mar1, 1), 1);

    char a[512], b[512];
    EXPECT_EQ(RsvTimeWindow_toTimeRange("1:2-3:4", a, b), 0);
    EXPECT_STREQ(a, "1:2");
    EXPECT_STREQ(b, "3:4");
    EXPECT_EQ(RsvTimeWindow_toTimeRange("12", a, b), -1);
    EXPECT_EQ(RsvTimeWindow_toTimeRange(std::string(600, '1').append("-2").c_str(), a, b), -1);

    char *text = NULL;
    time_t s = epochOf("2024-06-03 10:00"), e = epochOf("2024-06-04 06:00");
    setCalendarTimeDuration(s, e, &text);
    EXPECT_EQ(std::string(text), gnuDate("-d '2024-06-03 10:00' '+%a %b %e %H:%M:%S %Y'") + " - " +
                                     gnuDate("-d '2024-06-04 06:00' '+%a %b %e %H:%M:%S %Y'"));
    free(text);
}

TEST_F(RsvTimeZone, CurrentInstanceSkipsDisabledDays)
{
    time_t at = epochOf("2024-06-05 12:00");   // a Wednesday
    time_t start = 0, end = 0;
    RsvTimeWindow_getCurrentInstance("22:0-6:0", NULL, at, &start, &end);
    EXPECT_EQ(start, epochOf("2024-06-05 22:00"));
    EXPECT_EQ(end, epochOf("2024-06-06 06:00"));

    listHeader *list = listCreate("disabled durations");
    struct RsvDisableDuration *d = (struct RsvDisableDuration *)calloc(1, sizeof *d);
    // Wednesday 5 to Friday 7 June, both ends included, so the first window left starts on
    // Saturday the 8th.
    d->start = {5, 3, 5, 2024};
    d->end = {7, 5, 5, 2024};
    listInsertEntryAtBack(list, &d->links);
    RsvTimeWindow_getCurrentInstance("22:0-6:0", list, at, &start, &end);
    EXPECT_EQ(start, epochOf("2024-06-08 22:00"));
    EXPECT_EQ(end, epochOf("2024-06-09 06:00"));
    // links has to be the first member of the struct, since its address is what free gets.
    listDestroy(list, [](listEntry *e) { free(e); });

    zukerrno = 0;
    RsvTimeWindow_getCurrentInstance("bad", NULL, at, &start, &end);
    EXPECT_EQ(zukerrno, ZUKE_BATCHLIB);
    zukerrno = 0;
    // 7 is a marker: an empty window has no instance and leaves start as it was.
    start = 7;
    RsvTimeWindow_getCurrentInstance("", NULL, at, &start, NULL);
    EXPECT_EQ(zukerrno, 0);
    EXPECT_EQ(start, 7);
}

// Stored windows hold any digits; the number type saturates the ends it
// cannot hold, and a length or an instance that would pass its range is
// refused instead of wrapped (UBSan reports a wrap itself).
TEST_F(RsvTimeZone, WindowsPastTheTimeRangeAreRefused)
{
    struct Case {
        const char *window;
        time_t length;
        int lengthError;
    };
    // The first dash after the start separates the ends, and a second one is a sign. Oversized
    // numbers saturate: the end of 5--99999999999999999999 becomes LLONG_MIN, and subtracting 5
    // from that would overflow.
    const Case cases[] = {
        {"1004444444444444444444444--200", 0, ZUKE_BATCHLIB},       // -200 - max
        {"5--99999999999999999999", 0, ZUKE_BATCHLIB},              // min - 5
        {"99999999999999999999-1000", 1000 - LLONG_MAX, 0},         // holds, and so does its instance
    };
    for (const Case &c : cases) {
        zukerrno = 0;
        EXPECT_EQ(RsvTimeWindow_toDuration(c.window), c.length) << c.window;
        EXPECT_EQ(zukerrno, c.lengthError) << c.window;
        zukerrno = 0;
        time_t start = 7, end = 8;
        RsvTimeWindow_getCurrentInstance(c.window, NULL, 1717416000, &start, &end);
        EXPECT_EQ(zukerrno, c.lengthError) << c.window;
        EXPECT_EQ(start, c.lengthError != 0 ? 7 : LLONG_MAX) << c.window;
        EXPECT_EQ(end, c.lengthError != 0 ? 8 : 1000) << c.window;
    }
}

}  // namespace
