#include <gtest/gtest.h>
#include "zo.h"
#include "test_support.h"

#include <sstream>
#include <string>
#include <vector>

using testsupport::run;
using testsupport::shellQuote;

namespace {

int packed(int y, int m, int d)
{
    return dateToInt(y, m - 1, d);
}

std::vector<int> occurrences(const char *text, int from, int to)
{
    calExpr *e = calCreate(text, NULL);
    EXPECT_NE(e, nullptr) << text << ": " << yyerr;
    int *days = NULL;
    int n = getCalExprOccs(e, from, to, &days);
    std::vector<int> out(days, days + n);
    free(days);
    freeCalExpr(e);
    return out;
}

// For each Python predicate over d (a datetime.date), the dates of the
// window for which it holds, computed by Python's own calendar in one run.
std::vector<std::vector<int>> pythonDays(const std::vector<std::string> &predicates, int from, int to)
{
    std::string script =
        "import calendar, datetime\n"
        "def unpack(p): return datetime.date(p // 10000, (p // 100) % 100 + 1, p % 100)\n"
        "def last(d): return calendar.monthrange(d.year, d.month)[1]\n"
        "def yday(d): return d.timetuple().tm_yday\n"
        "def sunday_weekday(d): return (d.weekday() + 1) % 7\n"
        "tests = [\n";
    for (const std::string &p : predicates)
        script += "    lambda d: " + p + ",\n";
    script +=
        "]\n"
        "for test in tests:\n"
        "    d = unpack(" + std::to_string(from) + ")\n"
        "    end = unpack(" + std::to_string(to) + ")\n"
        "    out = []\n"
        "    while d <= end:\n"
        "        if test(d):\n"
        "            out.append(d.year * 10000 + (d.month - 1) * 100 + d.day)\n"
        "        d += datetime.timedelta(days=1)\n"
        "    print(' '.join(map(str, out)))\n";
    std::istringstream in(run("/usr/bin/python3 -c " + shellQuote(script)));
    std::vector<std::vector<int>> all;
    for (std::string line; std::getline(in, line); ) {
        std::istringstream values(line);
        all.emplace_back();
        for (int v; values >> v; )
            all.back().push_back(v);
    }
    EXPECT_EQ(all.size(), predicates.size());
    all.resize(predicates.size());
    return all;
}

class CalendarEvaluation : public ::testing::Test {
protected:
    void TearDown() override { collectFreeSet(); }
};

TEST_F(CalendarEvaluation, AgreesWithPythonCalendar)
{
    struct Case {
        const char *text;
        const char *predicate;
    } cases[] = {
        {"mon-fri", "d.weekday() < 5"},
        {"!mon-fri", "d.weekday() >= 5"},
        {"*:*:sat", "d.weekday() == 5"},
        {"*:*:tue-thu", "1 <= d.weekday() <= 3"},
        {"*:*:mon(1)", "d.weekday() == 0 and d.day <= 7"},
        {"*:*:tue(2)", "d.weekday() == 1 and 8 <= d.day <= 14"},
        {"*:*:fri(-1)", "d.weekday() == 4 and d.day + 7 > last(d)"},
        {"*:mon(1)", "d.weekday() == 0 and yday(d) <= 7"},
        {"*:*:day(-1)", "d.day == last(d)"},
        {"*:*:day(1)", "d.day == 1"},
        {"*:*:31", "d.day == 31"},
        {"*:*:1-5,15", "d.day <= 5 or d.day == 15"},
        {"*:2:*", "d.month == 2"},
        {"*:feb:29", "d.month == 2 and d.day == 29"},
        {"*:12:*", "d.month == 12"},
        {"*:jan,mar-apr:*", "d.month in (1, 3, 4)"},
        {"*:week(1):*", "yday(d) <= 7 - sunday_weekday(datetime.date(d.year, 1, 1))"},
        {"*:quarter:day(1)", "d.day == 1 and d.month in (1, 4, 7, 10)"},
        {"yy(2020):quarter(2):*", "d.year == 2020 and 4 <= d.month <= 6"},
        {"fy(2021):*:*", "datetime.date(2020, 8, 1) <= d <= datetime.date(2021, 7, 31)"},
        {"fy(*):month(1):day(1)", "d.month == 8 and d.day == 1"},
        {"2020:month(1,*,2):mon(1)",
         "d.year == 2020 and d.month % 2 == 1 and d.weekday() == 0 and d.day <= 7"},
        {"2020-2021,2023:*:*", "d.year in (2020, 2021, 2023)"},
        {"yy(2020):week(2):mon", "d == datetime.date(2020, 1, 6)"},
        {"range(2020/3/15, 2020/5/10):month(1):*",
         "datetime.date(2020, 3, 15) <= d <= datetime.date(2020, 3, 31)"},
        {"range(2020/3/15, 2020/5/10):mon", "datetime.date(2020, 3, 15) <= d <= datetime.date(2020, 5, 10) and d.weekday() == 0"},
        {"(2020/12/24, 2020/12/31) || (2021/2/31)",
         "d in (datetime.date(2020, 12, 24), datetime.date(2020, 12, 31))"},
        {"*:*:mon-fri && !(*:12:*)", "d.weekday() < 5 and d.month != 12"},
        {"mon(1)", "d == datetime.date(2019, 1, 7)"},
    };
    const int from = packed(2019, 1, 1);
    const int to = packed(2024, 12, 31);
    std::vector<std::string> predicates;
    for (const Case &c : cases)
        predicates.push_back(c.predicate);
    std::vector<std::vector<int>> expected = pythonDays(predicates, from, to);
    for (size_t i = 0; i < predicates.size(); i++)
        EXPECT_EQ(occurrences(cases[i].text, from, to), expected[i]) << cases[i].text;
}

TEST_F(CalendarEvaluation, CenturyLeapYears)
{
    struct Window {
        int from, to;
    } windows[] = {
        {packed(1899, 6, 1), packed(1901, 3, 31)},
        {packed(1999, 6, 1), packed(2001, 3, 31)},
        {packed(2099, 6, 1), packed(2101, 3, 31)},
    };
    for (const Window &w : windows) {
        std::vector<std::vector<int>> expected =
            pythonDays({"d.day == last(d)", "d.month == 2", "d.weekday() == 6"}, w.from, w.to);
        EXPECT_EQ(occurrences("*:*:day(-1)", w.from, w.to), expected[0]);
        EXPECT_EQ(occurrences("*:feb:*", w.from, w.to), expected[1]);
        EXPECT_EQ(occurrences("sun", w.from, w.to), expected[2]);
    }
}

TEST_F(CalendarEvaluation, UnionKeepsDaysOfBothOperands)
{
    std::vector<int> days = occurrences("*:*:mon-wed,tue", packed(2020, 1, 1), packed(2020, 1, 8));
    // 6 and 8 once (Monday, Wednesday), 1 and 7 (Wednesday, Tuesday)...
    EXPECT_EQ(days, (std::vector<int>{20200001, 20200006, 20200007, 20200007, 20200008}));
    std::vector<int> either = occurrences("mon || mon-tue", packed(2020, 1, 6), packed(2020, 1, 7));
    EXPECT_EQ(either, (std::vector<int>{20200006, 20200006, 20200007}));
}

TEST_F(CalendarEvaluation, DateArithmetic)
{
    EXPECT_EQ(dateToInt(2020, 11, 25), 20201125);
    EXPECT_EQ(timeToInt(13, 5), 1305);
    EXPECT_EQ(dayInWeek(1, 0, 2020), 3);
    EXPECT_EQ(dayInYear(31, 11, 2020), 366);
    EXPECT_EQ(dayInYear(1, 2, 1900), 60);
    EXPECT_EQ(nextDays(20200031, 1), 20200101);
    EXPECT_EQ(nextDays(20200201, -1), 20200129);
    EXPECT_EQ(nextDays(19000201, -1), 19000128);
    EXPECT_EQ(nextDays(20201131, 1), 20210001);
    EXPECT_EQ(nextDays(20210001, -1), 20201131);
    EXPECT_EQ(nextDays(20200001, 366), 20210001);
    EXPECT_EQ(nextDays(20200515, 0), 20200515);
    EXPECT_STREQ(intToDate(0), "    -          ");
    EXPECT_STREQ(intToDate(2147483647), "    -          ");
    EXPECT_STREQ(intToDate(20201125), "Fri Dec 25 2020");

    // The same texts as GNU date's.
    const char *dates[] = {"1900-03-01", "2000-02-29", "2020-12-25", "2024-07-04", "2100-01-09"};
    for (const char *iso : dates) {
        int y, m, d;
        ASSERT_EQ(sscanf(iso, "%d-%d-%d", &y, &m, &d), 3);
        std::string expected = run("date -d " + std::string(iso) + " '+%a %b %e %Y' | tr -d '\\n'");
        EXPECT_EQ(intToDate(packed(y, m, d)), expected) << iso;
    }

    time_t now = time(NULL);
    struct tm tm;
    localtime_r(&now, &tm);
    EXPECT_EQ(getNowday(now), dateToInt(tm.tm_year + 1900, tm.tm_mon, tm.tm_mday));
    EXPECT_EQ(getNow(now), tm.tm_hour * 100 + tm.tm_min);
}

calRecord *newCalendar(const std::string &text)
{
    calRecord *cal = (calRecord *) calloc(1, sizeof(calRecord));
    cal->name = strdup("c1");
    cal->user = strdup("u1");
    cal->text = strdup(text.c_str());
    cal->expr = calCreate(text.c_str(), NULL);
    EXPECT_NE(cal->expr, nullptr) << text << ": " << yyerr;
    return cal;
}

std::string dateText(int date)
{
    char buf[40];
    snprintf(buf, sizeof(buf), "(%d/%d/%d)", date / 10000, (date / 100) % 100 + 1, date % 100);
    return buf;
}

TEST_F(CalendarEvaluation, UpdateKeepsLastCurrentAndNext)
{
    int today = getToday();
    int before = nextDays(today, -3);
    int after = nextDays(today, 2);

    calRecord *cal = newCalendar(dateText(before) + " || " + dateText(today) + " || " + dateText(after));
    EXPECT_EQ(calUpdate(cal, today), cal);
    EXPECT_EQ(cal->status, 1);
    EXPECT_EQ(cal->lastDay, before);
    EXPECT_EQ(cal->nextDay, after);

    int from = 0, to = 0;
    listSet *all = getAllCalDays(cal, &from, &to);
    EXPECT_EQ(from, dateToInt(today / 10000 - 1, 0, 1));
    EXPECT_EQ(to, dateToInt(today / 10000 + 2, 11, 31));
    EXPECT_EQ(listSetNumEle(all), 3);
    listSetFree(all);
    freeCal(cal);

    cal = newCalendar(dateText(before));
    calUpdate(cal, today);
    EXPECT_EQ(cal->status, 0);
    EXPECT_EQ(cal->lastDay, before);
    EXPECT_EQ(cal->nextDay, 0);

    cal->status = -1;
    cal->lastDay = 5;
    calUpdate(cal, today);
    EXPECT_EQ(cal->lastDay, 5);
    EXPECT_EQ(getAllCalDays(cal, &from, &to), nullptr);
    freeCal(cal);
    freeCal(NULL);
}

} // namespace
