/*
 * Checks how the time window of a reservation is changed, from the text of the request to the
 * planner counts. RsvMod_buildTimeWindow turns a relative or partial change into a full window,
 * isValidModTimeWindow judges it against the state of the reservation, and
 * Rsv_chkupdRsv4NewTimeWindow moves the reserved slots. RsvEnt_updateWithMod then writes the
 * accepted request into the entry, so it comes after a successful move. A refused step must leave
 * the request and the planners as they were.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "rsv_fixture.h"

namespace {

using rsvtest::Daemon;
using rsvtest::RsvTable;

TEST(RsvModWindow, BuildsAndChecksNewWindows)
{
    time_t now = time(NULL);
    long long S = now + 7200, E = now + 10800;
    std::string cur = std::to_string(S) + "-" + std::to_string(E);
    // A change has the form start&end. On either side null keeps the old time, a signed number
    // shifts it by minutes, so +60 adds 3600 seconds, and an unsigned number is an absolute time.
    // The last row shows that nullx is read as null too.
    struct Case {
        const char *change;
        std::string want;
    } cases[] = {
        {"null&+60", std::to_string(S) + "-" + std::to_string(E + 3600)},
        {"-30&null", std::to_string(S - 1800) + "-" + std::to_string(E)},
        {"12345&nullx", "12345-" + std::to_string(E)},
    };
    for (const Case &c : cases) {
        char *w = RsvMod_buildTimeWindow(cur.c_str(), c.change);
        ASSERT_NE(w, nullptr) << c.change;
        EXPECT_EQ(std::string(w), c.want) << c.change;
        free(w);
    }
    EXPECT_EQ(RsvMod_buildTimeWindow(cur.c_str(), "null"), nullptr);
    // The number itself fits in 64 bits, but times 60 it does not, so the overflow has to be
    // caught.
    EXPECT_EQ(RsvMod_buildTimeWindow(cur.c_str(), "null&+2222222222222222222"), nullptr);
    char *fresh = RsvMod_buildTimeWindow("", "1&2");
    EXPECT_STREQ(fresh, "1-2");
    free(fresh);

    struct RsvEnt *ent = RsvEnt_new(0, "alice", cur.c_str());
    std::string later = std::to_string(S) + "-" + std::to_string(E + 3600);
    std::string moved = std::to_string(S + 60) + "-" + std::to_string(E);
    std::string past = std::to_string(now - 60) + "-" + std::to_string(E);
    std::string before = std::to_string(S) + "-" + std::to_string(S - 60);
    EXPECT_EQ(isValidModTimeWindow(later.c_str(), ent, 0), 0);
    EXPECT_EQ(isValidModTimeWindow(moved.c_str(), ent, 0), 0);
    EXPECT_EQ(isValidModTimeWindow(past.c_str(), ent, 0), ZUKE_RSV_START_PAST);
    EXPECT_EQ(isValidModTimeWindow(before.c_str(), ent, 0), ZUKE_RSV_END_BEFORE);
    EXPECT_EQ(isValidModTimeWindow("x-1", ent, 0), ZUKE_BAD_TIME);
    // Once active, a reservation may still change its end but not its start: later stays valid
    // while moved is now refused.
    ent->state = RSV_STATE_ACTIVE;
    EXPECT_EQ(isValidModTimeWindow(later.c_str(), ent, 0), 0);
    EXPECT_EQ(isValidModTimeWindow(moved.c_str(), ent, 0), ZUKE_RSV_ACTIVE_START);

    struct modRsvRequest req;
    memset(&req, 0, sizeof req);
    // The field is freed after success and failure alike, so it must hold a heap string each time.
    req.addReq.timeWindow = strdup("null&+60");
    ent->state = 0;
    EXPECT_EQ(RsvMod_updateModReqTimeWindow(&req, ent), 0);
    EXPECT_EQ(std::string(req.addReq.timeWindow), later);
    free(req.addReq.timeWindow);
    req.addReq.timeWindow = strdup("null");
    EXPECT_EQ(RsvMod_updateModReqTimeWindow(&req, ent), ZUKE_BAD_TIME);
    EXPECT_STREQ(req.addReq.timeWindow, "null");
    free(req.addReq.timeWindow);
    RsvEnt_destroy(ent);
    free(ent);
}

TEST_F(RsvTable, MovesCountsOnlyWhenTheNewWindowHolds)
{
    std::string w1 = oneTime(0, 3600), w2 = oneTime(7200, 10800);
    ASSERT_NE(add(RSV_OPT_USER, "u1", 8, w1, {"A"}), nullptr);
    struct RsvEnt *mine = add(RSV_OPT_USER, "u2", 4, w2, {"A"});
    ASSERT_NE(mine, nullptr);
    // Both numbers count ten-minute slots of the window, so equal strings mean the same occupancy
    // in time, not the same number of job slots.
    auto summary = [&](const std::string &w) {
        struct ResPlannerSummary s = {0, 0, 0};
        Rsv_getPlannerSummary(tbl, "A", w.c_str(), 0, NULL, &s);
        return std::to_string(s.numFree) + "/" + std::to_string(s.numNonExclReserved);
    };
    std::string held1 = summary(w1), held2 = summary(w2);

    // Tried on a copy first, then on the real table: both refuse, nothing moves.
    struct RsvTimeTbl *tmp = RsvTimeTbl_new(NULL);
    ASSERT_EQ(Rsv_dupTimeTbl4CurrRsv(tbl, mine, tmp), 0);
    // A table that has been filled is not filled a second time.
    EXPECT_EQ(Rsv_dupTimeTbl4CurrRsv(tbl, mine, tmp), -1);
    EXPECT_EQ(Rsv_chkupdRsv4NewTimeWindow(tmp, mine, w1.c_str(), 0), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_NOT_ENOUGH);
    RsvTimeTbl_freeTmpTable(tmp);
    // The reservation must hold its place in w2 again after the refusal, otherwise the second
    // summary would show free slots.
    EXPECT_EQ(Rsv_chkupdRsv4NewTimeWindow(tbl, mine, w1.c_str(), 1), -1);
    EXPECT_EQ(summary(w1), held1);
    EXPECT_EQ(summary(w2), held2);

    std::string w3 = oneTime(20000, 23600);
    ASSERT_EQ(Rsv_chkupdRsv4NewTimeWindow(tbl, mine, w3.c_str(), 1), 0);
    EXPECT_EQ(maxIn("A", w2, 0), 0);
    EXPECT_EQ(maxIn("A", w3, 0), 4);
    struct modRsvRequest req;
    memset(&req, 0, sizeof req);
    // PRE and POST are requested but kv holds neither, which means removal. posttime has a flag of
    // its own, not set here, so its pair survives.
    req.addReq.options = RSV_OPT_TWCHANGED | RSV_OPT_DESC | RSV_OPT_PRE | RSV_OPT_POST;
    req.addReq.timeWindow = &w3[0];
    req.addReq.desc = (char *)"moved";
    PKVPs kv = {};
    kv.name = strdup("");
    RsvKv_add_(&kv, "queues", "q1");
    req.addReq.keyValues = &kv;
    RsvKv_add_(mine->keyValues, "pre", "/bin/a");
    RsvKv_add_(mine->keyValues, "posttime", "-5");
    mine->options |= RSV_OPT_PRE | RSV_OPT_POSTTIME;
    RsvEnt_updateWithMod(mine, &req);
    EXPECT_EQ(std::string(mine->timeWindow), w3);
    EXPECT_STREQ(mine->description, "moved");
    EXPECT_TRUE(mine->options & RSV_OPT_TWCHANGED);
    EXPECT_FALSE(mine->options & RSV_OPT_PRE);   // asked for and not carried
    EXPECT_EQ(RsvKv_get_(mine->keyValues, "pre"), nullptr);
    EXPECT_STREQ(RsvKv_get_(mine->keyValues, "queues"), "q1");
    EXPECT_STREQ(RsvKv_get_(mine->keyValues, "posttime"), "-5");
    free_PKVPs(&kv);

    // A host reservation meets a single reserved slot: 661; a changed slot
    // limit is taken on the move.
    struct RsvEnt *whole = add(RSV_OPT_USER, "u3", 1, oneTime(40000, 43600), {"B"}, "host");
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(add(RSV_OPT_USER, "u4", 1, oneTime(50000, 53600), {"B"}), nullptr);
    EXPECT_EQ(Rsv_chkupdRsv4NewTimeWindow(tbl, whole, oneTime(50000, 51000).c_str(), 1), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_HOST_BUSY_WINDOW);
    Daemon::hosts["B"].maxJobs = 6;
    ASSERT_EQ(Rsv_chkupdRsv4NewTimeWindow(tbl, whole, oneTime(60000, 63600).c_str(), 1), 0);
    // The move takes the current limit of B, so the count drops from 8 to 6 and the flag records
    // the change.
    EXPECT_EQ(whole->alloc[0].count, 6);
    EXPECT_TRUE(whole->modFlags & RSV_MODFLAG_COUNT);
    RsvEnt_cleanModOptFlag(whole);
    EXPECT_FALSE(whole->modFlags & RSV_MODFLAG_COUNT);
}

}  // namespace
