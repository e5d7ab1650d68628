#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "zo.h"
#include "lib.datecache.h"
#include "test_support.h"

using testsupport::ScopedEnv;

namespace {

// TZ set for one scope, the environment's own zone read again after it: the
// library's dates follow the zone tzset last read, so a test that left its
// zone read would change the dates of every test after it.
class ScopedZone {
public:
    explicit ScopedZone(const char *tz) : env_(std::in_place, "TZ", tz) { tzset(); }
    ~ScopedZone()
    {
        env_.reset();
        tzset();
    }
private:
    std::optional<ScopedEnv> env_;
};

std::string gnuDate(const char *tz, time_t t, const char *fmt)
{
    std::string cmd = std::string("LC_ALL=C TZ=") + tz + " date -d @" + std::to_string((long long)t)
                      + " " + testsupport::shellQuote(std::string("+") + fmt);
    std::string out = testsupport::run(cmd);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST(TimeLayouts, AgreeWithGnuDate)
{
    const char *zones[] = {"UTC", "America/New_York", "Asia/Kolkata"};
    // The last: 1 January 10000, whose year ctime writes in five digits.
    const time_t instants[] = {741390548, 1704070800, 1720000000, 5, -31536000, 951782400, 4102444800, 253402300800};
    // Each layout as date(1) writes it; the ctime day is padded with a blank.
    const char *fmts[] = {
        "%a %b %e %H:%M:%S %Y", "%a %b %e %H:%M:%S %Y", "%b %e %H:%M:%S %Y",
        "%a %b %e %H:%M:%S", "%b %e %H:%M", "%m/%d/%Y", "%H:%M:%S",
    };
    for (const char *tz : zones) {
        ScopedEnv env("TZ", tz);
        tzset();
        for (time_t t : instants) {
            for (int layout = 0; layout <= 6; layout++) {
                SCOPED_TRACE(std::string(tz) + " " + std::to_string((long long)t) + " layout "
                             + std::to_string(layout));
                std::string want = gnuDate(tz, t, fmts[layout]);
                if (layout == 0)
                    want += "\n";
                EXPECT_EQ(i18n_ctime(zo_catd, layout, &t), want);
            }
            // Out-of-range layouts fall back to layout 0.
            std::string zero = i18n_ctime(0, 0, &t);
            EXPECT_EQ(i18n_ctime(0, -1, &t), zero);
            EXPECT_EQ(i18n_ctime(0, 7, &t), zero);
        }
    }
    tzset();
}

// Dates are converted through a per-day cache of the zone's offset: every
// instant must still read as date(1) reads it, on the days the offset
// changes, around a leap second of a zone that counts them, and when days
// that share a cache entry come in turn.
TEST(TimeLayouts, CachedDaysAgreeWithGnuDate)
{
    const char *zones[] = {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "right/UTC", "Asia/Kolkata"};
    // Changes of offset in 2024 (New York, Berlin, Lord Howe's half hour)
    // and the leap second that ended 2016 in a zone that counts it.
    const time_t changes[] = {1710054000, 1730613600, 1711846800, 1729990800, 1712415600, 1728142200, 1483228826};
    std::vector<time_t> instants;
    for (time_t c : changes)
        for (time_t t = c - 86400 - 30; t < c + 86400; t += 599)
            instants.push_back(t);
    for (time_t t = 1388534400; t < 1798761600; t += 19013)
        instants.push_back(t);
    for (time_t t : {(time_t)-2208988800, (time_t)-1, (time_t)0, (time_t)4102444799})
        instants.push_back(t);
    // A fixed shuffle: neighbouring calls fall on unrelated days.
    unsigned seed = 12345;
    for (size_t i = instants.size() - 1; i > 0; i--) {
        seed = seed * 1103515245u + 12345u;
        std::swap(instants[i], instants[(seed >> 8) % (i + 1)]);
    }
    testsupport::TempDir dir;
    std::string list;
    for (time_t t : instants)
        list += "@" + std::to_string((long long)t) + "\n";
    std::string input = dir.write("instants", list);
    for (const char *tz : zones) {
        std::string cmd = std::string("LC_ALL=C TZ=") + tz + " date -f " + input + " '+%a %b %e %H:%M:%S %Y|%m/%d/%Y|%H:%M:%S'";
        std::string want = testsupport::run(cmd);
        ScopedEnv env("TZ", tz);
        tzset();
        size_t at = 0;
        for (time_t t : instants) {
            size_t end = want.find('\n', at);
            ASSERT_NE(end, std::string::npos) << tz;
            // One call at a time: the text lives in one static buffer.
            std::string got = i18n_ctime(zo_catd, 1, &t);
            got += "|";
            got += i18n_ctime(zo_catd, 5, &t);
            got += "|";
            got += i18n_ctime(zo_catd, 6, &t);
            if (got != want.substr(at, end - at)) {
                EXPECT_EQ(got, want.substr(at, end - at)) << tz << " at " << (long long)t;
                break;
            }
            at = end + 1;
        }
        EXPECT_EQ(at, want.size()) << tz;
    }
    tzset();
}

// The text of a local day is kept and only the time of day is written
// anew for its other seconds, and a table's dates in turn mostly fall on
// the day of the one before: runs of consecutive seconds across the
// rollovers of a minute, an hour, a day, a month and a year (each zone's
// own, at every half hour around a new year in UTC) and runs of hours,
// minutes and odd seconds, forward and back (into the hours of a local day
// before a change), across changes of offset must read in every layout as
// date(1) writes them, with another day's date asked in between and the
// zones in turn over the same instants.
TEST(TimeLayouts, SecondsOfOneDayAgreeWithGnuDate)
{
    const char *zones[] = {"UTC", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kolkata"};
    std::vector<time_t> marks;
    const time_t newYear = 1704067200;
    for (time_t t = newYear - 14 * 3600; t <= newYear + 14 * 3600; t += 1800)
        marks.push_back(t);
    for (time_t c : {1710054000, 1730613600, 1711846800, 1729990800, 1712415600, 1728142200, 1483228826})
        marks.push_back(c);
    std::vector<time_t> instants;
    for (time_t m : marks)
        for (time_t t = m - 61; t <= m + 61; t++)
            instants.push_back(t);
    for (time_t m : {1704067200, 1710054000, 1730613600, 1712415600, 1728142200})
        for (time_t step : {3600, 60, 37, -3600})
            for (time_t k = -30; k <= 30; k++)
                instants.push_back(m + k * step);
    const time_t other = 1720000000;
    testsupport::TempDir dir;
    std::string list = "@" + std::to_string((long long)other) + "\n";
    for (time_t t : instants)
        list += "@" + std::to_string((long long)t) + "\n";
    std::string input = dir.write("instants", list);
    for (const char *tz : zones) {
        std::string want = testsupport::run(std::string("LC_ALL=C TZ=") + tz + " date -f " + input +
                                            " '+%a %b %e %H:%M:%S %Y|%b %e %H:%M:%S %Y|%a %b %e %H:%M:%S|%b %e %H:%M'");
        ScopedEnv env("TZ", tz);
        tzset();
        size_t at = want.find('\n');
        ASSERT_NE(at, std::string::npos) << tz;
        const std::string otherText = want.substr(0, want.find('|'));
        at++;
        for (size_t i = 0; i < instants.size(); i++) {
            size_t end = want.find('\n', at);
            ASSERT_NE(end, std::string::npos) << tz;
            std::string line = want.substr(at, end - at);
            at = end + 1;
            std::string got;
            for (int layout = 1; layout <= 4; layout++) {
                char text[80];
                size_t len = ctimeLayoutText_(layout, &instants[i], text, (int)sizeof text);
                ASSERT_EQ(len, strlen(text)) << tz << " at " << (long long)instants[i];
                got += (layout > 1 ? "|" : "") + std::string(text);
            }
            ASSERT_EQ(got, line) << tz << " at " << (long long)instants[i];
            ASSERT_EQ(i18n_ctime(zo_catd, 0, &instants[i]), line.substr(0, line.find('|')) + "\n") << tz;
            if (i % 10 == 0) {
                ASSERT_EQ(i18n_ctime(zo_catd, 1, &other), otherText) << tz;
            }
        }
        EXPECT_EQ(at, want.size()) << tz;
    }
    tzset();
}

// The text of a second is kept for the next calls: asked again under
// another zone it must be that zone's text, and every layout cut from a
// kept text must read as date(1) writes it.
TEST(TimeLayouts, RepeatedSecondsFollowTheZone)
{
    const time_t t = 1720000000;
    const char *fmts[] = {"%a %b %e %H:%M:%S %Y", "%b %e %H:%M:%S %Y", "%a %b %e %H:%M:%S", "%b %e %H:%M"};
    for (const char *tz : {"UTC", "Asia/Kolkata", "UTC", "America/New_York"}) {
        ScopedEnv env("TZ", tz);
        tzset();
        for (int round = 0; round < 2; round++) {
            for (int layout = 1; layout <= 4; layout++)
                EXPECT_EQ(i18n_ctime(zo_catd, layout, &t), gnuDate(tz, t, fmts[layout - 1]))
                    << tz << " layout " << layout << " round " << round;
            EXPECT_EQ(i18n_ctime(zo_catd, 0, &t), gnuDate(tz, t, fmts[0]) + "\n") << tz;
        }
    }
    tzset();
}

TEST(TimeLayouts, CallerBuffer)
{
    ScopedZone zone("UTC");
    time_t t = 741476948;
    char small[10];
    i18n_ctime_r(0, 1, &t, small, (int)sizeof(small));
    EXPECT_STREQ(small, "Wed Jun 3");
    char one[1] = {'x'};
    i18n_ctime_r(0, 1, &t, one, (int)sizeof(one));
    EXPECT_EQ(one[0], 'x');
    i18n_ctime_r(0, 1, &t, nullptr, 10);
    char buf[40];
    i18n_ctime_r(0, 4, &t, buf, (int)sizeof(buf));
    EXPECT_STREQ(buf, "Jun 30 21:49");
    // A year that ctime cannot write gives an empty text, not a crash.
    time_t huge = (time_t)1 << 60;
    EXPECT_STREQ(i18n_ctime(0, 1, &huge), "");
}

// The report places a date's text by the length the layout gives: it must
// be the length of the text written, cut to any buffer, for every layout,
// for a time with no text and for none at all.
TEST(TimeLayouts, LengthIsThatOfTheTextWritten)
{
    ScopedZone zone("Asia/Kolkata");
    const time_t instants[] = {741476948, -31536000, (time_t)1 << 60};
    for (time_t t : instants)
        for (int layout = -1; layout <= 7; layout++)
            for (int size : {2, 5, 10, 20, 25, 26, 40, 80}) {
                SCOPED_TRACE(std::to_string((long long)t) + " layout " + std::to_string(layout) + " size "
                             + std::to_string(size));
                std::vector<char> got((size_t)size, 'x'), want((size_t)size, 'x');
                size_t len = ctimeLayoutText_(layout, &t, got.data(), size);
                i18n_ctime_r(0, layout, &t, want.data(), size);
                EXPECT_STREQ(got.data(), want.data());
                EXPECT_EQ(len, strlen(got.data()));
            }
    char buf[40] = "x";
    EXPECT_EQ(ctimeLayoutText_(1, nullptr, buf, (int)sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    char one[1] = {'x'};
    time_t t = 741476948;
    EXPECT_EQ(ctimeLayoutText_(1, &t, one, 1), 0u);
    EXPECT_EQ(one[0], 'x');
}
