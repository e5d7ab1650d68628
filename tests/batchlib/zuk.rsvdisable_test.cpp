/*
 * Checks how texts that disable days of a recurring entry are parsed, and how the resulting ranges
 * are kept. The first test goes from text to date strings with zuk_getdisableddates, then to range
 * structs with createRsvDisableDuration. The second feeds such structs to
 * addDurationToDisabledList and reads the list back through ranges() after the changes. Failures
 * show as -1 or null, with the reason in zukerrno.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "rsv_fixture.h"

namespace {

using rsvtest::gnuDate;

// Walks the circular list from the head's forw until it meets the head again, so an empty list
// gives "". The casts rely on the list links coming first in RsvDisableDuration. Only month days
// are printed, so 2030:3:5-2030:3:9 becomes "5-9 ".
std::string ranges(const struct RsvEnt *ent)
{
    std::string out;
    for (listEntry *e = ent->disabledDurations->forw; e != (listEntry *)ent->disabledDurations; e = e->forw) {
        const struct RsvDisableDuration *d = (const struct RsvDisableDuration *)e;
        out += std::to_string(d->start.mday) + "-" + std::to_string(d->end.mday) + " ";
    }
    return out;
}

TEST(RsvDisable, ParsesDisableTexts)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"2024:3:5-3:7", ZUKE_RSV_BAD_DISABLE}, {"3:5-12", ZUKE_RSV_BAD_DISABLE}, {"2024:3:7-2024:3:5", ZUKE_RSV_BAD_DISABLE},
        {"2:30", ZUKE_RSV_BAD_DISABLE},         {"2023:2:29", ZUKE_RSV_BAD_DISABLE}, {"1899:1:1", ZUKE_RSV_BAD_DISABLE},
        {"x", ZUKE_RSV_BAD_DISABLE},            {"2024:13:1", ZUKE_RSV_BAD_DISABLE}, {"0", ZUKE_RSV_BAD_DISABLE},
        {"2024:2:29", 1},                       {"2024:3:5-2024:3:7", 2},
    };
    for (const Case &c : cases) {
        char *first = NULL, *last = NULL, *expr = NULL;
        int rc = zuk_getdisableddates(c.text, &first, &last, &expr);
        // The result field does double duty: 1 and 2 are return values (one day or a range), and
        // anything outside 0 to 2 is the expected zukerrno beside a return of -1.
        if (c.result < 0 || c.result > 2) {
            EXPECT_EQ(rc, -1) << c.text;
            EXPECT_EQ(zukerrno, c.result) << c.text;
            EXPECT_EQ(first, nullptr);
            continue;
        }
        EXPECT_EQ(rc, c.result) << c.text;
        free(first);
        free(last);
        free(expr);
    }
    char *first = NULL, *last = NULL, *expr = NULL;
    ASSERT_EQ(zuk_getdisableddates("2024:3:5-2024:3:7", &first, &last, &expr), 2);
    EXPECT_EQ(std::string(first), gnuDate("-d 2024-03-05 '+%a %b %-d %Y'"));
    EXPECT_EQ(std::string(last), gnuDate("-d 2024-03-07 '+%a %b %-d %Y'"));
    EXPECT_STREQ(expr, "2024:3:5-2024:3:7");
    free(first);
    free(last);
    free(expr);
    ASSERT_EQ(zuk_getdisableddates("2024:2:29", &first, &last, &expr), 1);
    // A single day fills both ends alike and is spelled out as a range in expr.
    EXPECT_STREQ(first, last);
    EXPECT_STREQ(expr, "2024:2:29-2024:2:29");
    free(first);
    free(last);
    free(expr);
    EXPECT_EQ(zuk_getdisableddates(NULL, &first, &last, &expr), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);

    // The current month's 5th; yesterday only when past days are allowed.
    time_t now = time(NULL);
    struct tm tm;
    localtime_r(&now, &tm);
    struct RsvDisableDuration *d = createRsvDisableDuration("5", 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->start.mday, 5);
    // Both months count from zero; the text built below counts from one, hence its + 1.
    EXPECT_EQ(d->start.mon, tm.tm_mon);
    free(d);
    time_t y = now - 86400;
    struct tm yt;
    localtime_r(&y, &yt);
    std::string yesterday = std::to_string(yt.tm_year + 1900) + ":" + std::to_string(yt.tm_mon + 1) + ":" +
                            std::to_string(yt.tm_mday);
    EXPECT_EQ(createRsvDisableDuration(yesterday.c_str(), 1), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_DISABLE_PAST);
    d = createRsvDisableDuration(yesterday.c_str(), 0);
    EXPECT_NE(d, nullptr);
    free(d);
}

TEST(RsvDisable, KeepsRangesSortedAndMerged)
{
    struct RsvEnt *ent = RsvEnt_new(RSV_OPT_RECUR, "alice", "10:0-12:0");
    auto addText = [&](const char *t) { return addDurationToDisabledList(ent, createRsvDisableDuration(t, 0)); };
    ASSERT_EQ(addText("2030:3:5-2030:3:9"), 0);
    // The 10th directly follows the 9th, so the two ranges join without overlapping.
    EXPECT_EQ(addText("2030:3:10-2030:3:12"), 0);
    EXPECT_EQ(ranges(ent), "5-12 ");
    // Both days already lie inside 5-12, so nothing new would be disabled and the call is refused.
    EXPECT_EQ(addText("2030:3:7-2030:3:8"), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_DISABLED);
    EXPECT_EQ(addText("2030:3:20-2030:3:21"), 0);
    EXPECT_EQ(addText("2030:3:1-2030:3:2"), 0);
    EXPECT_EQ(ranges(ent), "1-2 5-12 20-21 ");
    EXPECT_EQ(addText("2030:3:3-2030:3:4"), 0);   // touches both neighbours
    EXPECT_EQ(ranges(ent), "1-12 20-21 ");
    // This also overlaps, but it adds 13-19 and 22-25, so it is accepted and swallows both older
    // ranges.
    EXPECT_EQ(addText("2030:3:1-2030:3:25"), 0);
    EXPECT_EQ(ranges(ent), "1-25 ");
    // Without RSV_OPT_RECUR an entry takes no disabled days, and the refused duration stays with
    // the caller to free.
    struct RsvEnt *once = RsvEnt_new(0, "alice", "");
    struct RsvDisableDuration *d = createRsvDisableDuration("2030:3:1", 0);
    EXPECT_EQ(addDurationToDisabledList(once, d), -1);
    EXPECT_EQ(zukerrno, ZUKE_BATCHLIB);
    free(d);
    for (struct RsvEnt *e : {ent, once}) {
        RsvEnt_destroy(e);
        free(e);
    }
}

}  // namespace
