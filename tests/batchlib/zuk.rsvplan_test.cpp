#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "rsv_fixture.h"

namespace {

using rsvtest::RsvTable;

std::set<int> slotsOf(const struct ResPlanner *p, int day)
{
    std::set<int> out;
    for (int s = 0; s < RSV_SLOTS_PER_DAY; s++)
        if (p->slots[day][s].reserved != 0)
            out.insert(s);
    return out;
}

std::set<int> range(int from, int to)
{
    std::set<int> out;
    for (int s = from; s <= to; s++)
        out.insert(s);
    return out;
}

TEST(RsvPlanner, MapsWindowsOntoSlots)
{
    struct ResPlanner *p = ResPlanner_new("A", &rsvWeekRecur);
    ASSERT_NE(p, nullptr);
    int one = 1;
    ResPlanner_map(p, "22:0-6:0", ResPlannerEnt_incr, &one, NULL);
    std::set<int> night = range(0, 35);
    for (int s : range(132, 143))
        night.insert(s);
    for (int d = 0; d < RSV_DAYS; d++)
        EXPECT_EQ(slotsOf(p, d), night) << d;
    ResPlanner_map(p, "22:0-6:0", ResPlannerEnt_decr, &one, NULL);

    // Round down at the start, up at the end; over midnight exactly once.
    ResPlanner_map(p, "10:9-10:1", ResPlannerEnt_incr, &one, NULL);
    for (int d = 0; d < RSV_DAYS; d++) {
        EXPECT_EQ(slotsOf(p, d), range(0, 143));
        EXPECT_EQ(p->slots[d][60].reserved, 1);
    }
    ResPlanner_map(p, "10:9-10:1", ResPlannerEnt_decr, &one, NULL);

    // Friday 18:00 to Monday 8:00 runs over the end of the week.
    ResPlanner_map(p, "5:18:0-1:8:0", ResPlannerEnt_incr, &one, NULL);
    EXPECT_EQ(slotsOf(p, 5), range(108, 143));
    EXPECT_EQ(slotsOf(p, 6), range(0, 143));
    EXPECT_EQ(slotsOf(p, 0), range(0, 143));
    EXPECT_EQ(slotsOf(p, 1), range(0, 47));
    EXPECT_EQ(slotsOf(p, 2), std::set<int>());
    ResPlanner_map(p, "5:18:0-1:8:0", ResPlannerEnt_decr, &one, NULL);

    struct ResPlannerSummary sum = {0, 0, 0};
    int eight = 8;
    ResPlanner_map(p, "3:10:0-3:11:0", ResPlannerEnt_allocExcl, &eight, NULL);
    ResPlanner_map(p, "3:9:0-3:12:0", ResPlannerEnt_getStatus, &sum, NULL);
    EXPECT_EQ(sum.numExclReserved, 6);
    EXPECT_EQ(sum.numFree, 12);
    EXPECT_EQ(sum.numNonExclReserved, 0);
    // An end on Sunday 00:00 of the week adds nothing.
    ResPlanner_map(p, "0:0:0-7:0:0", ResPlannerEnt_incr, &one, NULL);
    EXPECT_EQ(slotsOf(p, 0), std::set<int>());
    ResPlanner_destroy(p);
}

TEST(RsvPlanner, DisabledDaysSkipWholeInstances)
{
    // The week of Sunday 2024-06-02; Saturday the 8th is disabled.
    struct RsvWeek week;
    RsvTime_toWeek(1717416000, &week);   // 2024-06-03 12:00 UTC
    ASSERT_EQ(week.firstDay.mday, 2);
    struct ResPlanner *p = ResPlanner_new("A", &week);
    struct RsvEnt *ent = RsvEnt_new(RSV_OPT_RECUR, "alice", "6:20:0-7:4:0");
    ent->disabledDurations = listCreate("disabled durations");
    struct RsvDisableDuration *d = (struct RsvDisableDuration *)calloc(1, sizeof *d);
    d->start = d->end = {8, 6, 5, 2024};
    listInsertEntryAtBack(ent->disabledDurations, &d->links);
    int one = 1;
    ResPlanner_map(p, ent->timeWindow, ResPlannerEnt_incr, &one, ent);
    EXPECT_EQ(slotsOf(p, 6), std::set<int>());          // this week's instance is off
    EXPECT_EQ(slotsOf(p, 0), range(0, 23));             // last week's still runs
    ResPlanner_destroy(p);
    // The week after: its Sunday morning belongs to the disabled instance.
    RsvTime_toWeek(1717416000 + 7 * 86400, &week);
    p = ResPlanner_new("A", &week);
    ResPlanner_map(p, ent->timeWindow, ResPlannerEnt_incr, &one, ent);
    EXPECT_EQ(slotsOf(p, 0), std::set<int>());
    EXPECT_EQ(slotsOf(p, 6), range(120, 143));
    ResPlanner_destroy(p);
    RsvEnt_destroy(ent);
    free(ent);
}

TEST_F(RsvTable, OneTimeWindowsReachDatedWeeksOnly)
{
    // Wednesday to the next Tuesday touches two weeks.
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = 2030 - 1900, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_hour = 10, tm.tm_isdst = -1;   // a Wednesday
    time_t s = mktime(&tm);
    std::string w = std::to_string(s) + "-" + std::to_string(s + 6 * 86400);
    int n = 0;
    struct RsvWeek *weeks = RsvTimeWindow_getWeeks(w.c_str(), &n);
    ASSERT_EQ(n, 2);
    char *first = RsvWeek_getOverlapTimeWindow(&weeks[0], w.c_str());
    char *second = RsvWeek_getOverlapTimeWindow(&weeks[1], w.c_str());
    EXPECT_STREQ(first, "3:10:0-0:0:0");
    EXPECT_STREQ(second, "0:0:0-2:10:0");
    free(first);
    free(second);
    free(weeks);

    int two = 2;
    listHeader *list = RsvTimeTbl_getPlannerList(tbl, "A");
    ResPlannerList_map(list, tbl, "A", w.c_str(), 0, ResPlannerEnt_incr, &two, 1, NULL);
    EXPECT_EQ(list->numEnts, 3);   // the template and two weeks
    EXPECT_EQ(maxIn("A", w, 0), 2);
    // The template holds only recurring reservations.
    EXPECT_EQ(slotsOf((struct ResPlanner *)list->forw, 3), std::set<int>());
    // A summary of one hour counts six slots and leaves no planner behind.
    struct ResPlannerSummary sum = {0, 0, 0};
    std::string hour = std::to_string(s + 30 * 86400) + "-" + std::to_string(s + 30 * 86400 + 3600);
    Rsv_getPlannerSummary(tbl, "A", hour.c_str(), 0, NULL, &sum);
    EXPECT_EQ(sum.numFree + sum.numNonExclReserved + sum.numExclReserved, 6);
    EXPECT_EQ(list->numEnts, 3);
    EXPECT_EQ(Rsv_getMaxAvailonHost(tbl, "A", w.c_str(), 0, NULL), 6);
    EXPECT_EQ(Rsv_getMaxAvailonHost(tbl, "nosuch", w.c_str(), 0, NULL), 0);
}

// A one-time window longer than one instance of a reservation can last
// (an int of seconds) is refused by the planners: restoring a stored
// record of centuries makes no dated planner. One of sixty-eight years
// makes one per week, and a second reservation over the same weeks finds
// each of them.
TEST_F(RsvTable, LongOneTimeWindowsMapOnceAWeek)
{
    auto record = [](const std::string &id, const std::string &window) {
        return RsvEnt_newByString(("10.108 1 1 " + id + " bob " + window + " 1 7 A 2 carl \"\" 0 0 \"\" \"bob\"").c_str());
    };
    const std::string centuries = "1765000000-27650036000";
    int n = 5;
    EXPECT_EQ(RsvTimeWindow_getWeeks(centuries.c_str(), &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zukerrno, ZUKE_BAD_TIME);
    struct RsvEnt *ent = record("bob#1", centuries);
    ASSERT_NE(ent, nullptr);
    RsvTimeTbl_restoreEntry(tbl, ent);
    listHeader *list = RsvTimeTbl_getPlannerList(tbl, "A");
    EXPECT_EQ(list->numEnts, 1);   // the template alone

    const std::string longest = "1765000000-" + std::to_string(1765000000LL + INT_MAX);
    free(RsvTimeWindow_getWeeks(longest.c_str(), &n));
    EXPECT_GT(n, 3500);
    for (const char *id : {"bob#2", "bob#3"}) {
        ent = record(id, longest);
        ASSERT_NE(ent, nullptr);
        RsvTimeTbl_restoreEntry(tbl, ent);
        EXPECT_EQ(list->numEnts, 1 + n) << id;
    }
    EXPECT_EQ(maxIn("A", longest, 0), 4);
}

}  // namespace
