#include <gtest/gtest.h>
#include "zo.h"

#include <string>
#include <vector>

namespace {

struct Event {
    int rc;
    std::string calName;
    bool hasName;
    std::vector<int> hours;
    std::vector<int> minutes;
    int duration;
};

std::vector<int> values(const int *array)
{
    return array == NULL ? std::vector<int>{} : std::vector<int>(array + 1, array + 1 + array[0]);
}

Event parse(const char *text)
{
    Event ev = {};
    char *name = NULL;
    int *hours = NULL;
    int *minutes = NULL;
    ev.duration = -1;
    ev.rc = parseTimeEvent(text, &name, &hours, &minutes, &ev.duration);
    ev.hasName = name != NULL;
    if (name != NULL)
        ev.calName = name;
    ev.hours = values(hours);
    ev.minutes = values(minutes);
    free(name);
    free(hours);
    free(minutes);
    return ev;
}

std::vector<int> upTo(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.push_back(i);
    return v;
}

TEST(TimeEvent, HoursMinutesCalendarAndDuration)
{
    Event e = parse("8-17:0,30");
    EXPECT_EQ(e.rc, 0) << yyerr;
    EXPECT_FALSE(e.hasName);
    EXPECT_EQ(e.hours, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(e.minutes, (std::vector<int>{0, 30}));
    EXPECT_EQ(e.duration, 1);

    e = parse("holidays:*:0 % 2 h");
    EXPECT_EQ(e.rc, 0) << yyerr;
    EXPECT_EQ(e.calName, "holidays");
    EXPECT_EQ(e.hours, upTo(24));
    EXPECT_EQ(e.minutes, (std::vector<int>{0}));
    EXPECT_EQ(e.duration, 120);

    EXPECT_EQ(parse("holidays:*:0 % 90").duration, 90);
    EXPECT_EQ(parse("holidays:*:0 % 90 m").duration, 90);
    EXPECT_EQ(parse("cal@u1:1:*").calName, "cal@u1");
    EXPECT_EQ(parse("1:*").minutes, upTo(60));
    EXPECT_EQ(parse("1-3,*:0").hours, upTo(24));
    EXPECT_EQ(parse("12,9,12:5").hours, (std::vector<int>{9, 12, 12}));
    EXPECT_EQ(parse("1:2 'x'5").duration, 5);   // a quoted string reads as "%"

    e = parse("5-3:0");
    EXPECT_EQ(e.rc, 0);
    EXPECT_TRUE(e.hours.empty());

    e = parse("24:60");
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.hours, (std::vector<int>{24}));
    EXPECT_EQ(e.minutes, (std::vector<int>{60}));
}

TEST(TimeEvent, Refusals)
{
    struct Case {
        const char *text;
        int calerrno;
    } cases[] = {
        {"25:0", 0},
        {"0-300:0", 0},   // 200 hours are held, then 200 is out of range
        {"1:61", 0},
        {"1:2:3", 5},
        {"h:1:2", 5},
        {"1:2 x", 5},
        {"1", 5},
        {"", 5},
    };
    for (const Case &c : cases) {
        Event e = parse(c.text);
        EXPECT_EQ(e.rc, -1) << c.text;
        EXPECT_EQ(calerrno, c.calerrno) << c.text;
    }
    EXPECT_STREQ((parse("h:1:2"), yyerr), "[error 1] line 1 near \"h:1:2\":  syntax error");
}

TEST(TimeEvent, StackLimitOfThreeHundredEntries)
{
    std::string hours = "1";
    for (int i = 1; i < 149; i++)
        hours += ",1";
    EXPECT_EQ(parse((hours + ":0").c_str()).rc, 0) << yyerr;
    EXPECT_EQ(parse((hours + ",1:0").c_str()).rc, -1);
    EXPECT_NE(std::string(yyerr).find("yacc stack overflow"), std::string::npos) << yyerr;
}

TEST(TimeEvent, OutputsAbsentMeanParseOnly)
{
    char *name = NULL;
    int duration = 0;
    EXPECT_EQ(parseTimeEvent("cal:1:2", &name, NULL, NULL, &duration), 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(parseTimeEvent("cal:1", &name, NULL, NULL, &duration), -1);
}

TEST(TimeEvent, SortIntArray)
{
    int a[] = {5, 9, 1, 7, 1, 0};
    sortIntArray(a);
    EXPECT_EQ(values(a), (std::vector<int>{0, 1, 1, 7, 9}));
    sortIntArray(NULL);
}

TEST(TimeOfDay, DayHourMinute)
{
    struct Case {
        const char *text;
        int rc;
        float minute, hour;
        int day;
    } cases[] = {
        {"7", 0, 0, 7, 0},
        {"7:30", 0, 30, 7, 0},
        {"0:7:30", 0, 30, 7, 7},
        {"3:23:59", 0, 59, 23, 3},
        {"8:7:30", -1, 30, 7, 0},
        {"7:60", -1, 0, 0, 0},
        {"24", -1, 0, 0, 0},
        {"-1", -1, 0, 0, 0},
        {"x:5", -1, 5, 0, 0},
        {"", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%s", c.text);
        float minute = -1, hour = -1;
        int day = -1;
        EXPECT_EQ(parse_time_ex(buf, &minute, &hour, &day), c.rc) << c.text;
        EXPECT_EQ(minute, c.minute) << c.text;
        EXPECT_EQ(hour, c.hour) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
    }

    char text[] = "7:30";
    double hours = 0;
    int day = -1;
    EXPECT_EQ(parse_time2(text, &hours, &day), 0);
    EXPECT_DOUBLE_EQ(hours, 7.5);
    EXPECT_EQ(day, 0);

    char again[] = "2:6:45";
    float h = 1;
    EXPECT_EQ(parse_time(again, &h, &day), 0);
    EXPECT_FLOAT_EQ(h, 6.75f);
    EXPECT_EQ(day, 2);
}

} // namespace
