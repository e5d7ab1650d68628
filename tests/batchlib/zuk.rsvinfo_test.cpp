/*
 * Fills a reservation table with a user and a system reservation, gives the first one jobs, queues
 * and a disabled duration, and checks the reply built from them. The builder reads two sources:
 * the table for what was reserved, and the Daemon maps for the hosts, queues and jobs that exist
 * now. What the daemon does not know appears as lost_and_found or with state zero instead of
 * dropping out. Pointers from byId point into the reply and end with its destruction.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "rsv_fixture.h"

namespace {

using rsvtest::Daemon;
using rsvtest::RsvTable;

void attach(struct RsvEnt *ent, int64_t id)
{
    if (ent->jobList == NULL)
        ent->jobList = listCreate("jobs");
    struct rsvJobEnt *j = (struct rsvJobEnt *)calloc(1, sizeof *j);
    j->jobId = id;
    listInsertEntryAtBack(ent->jobList, &j->links);
    ent->numRsvJobs++;
}

const struct rsvInfoEnt *byId(const struct rsvInfoReply &r, const char *id)
{
    for (int i = 0; i < r.numRsvs; i++)
        if (strcmp(r.rsvs[i].rsvId, id) == 0)
            return &r.rsvs[i];
    return NULL;
}

TEST_F(RsvTable, BuildsTheInformationReply)
{
    struct rsvInfoReply reply;
    // reply is not initialised, so the builder must write both the count and the pointer even for
    // an empty table.
    ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&tbl->rsvTab, &reply), 0);
    EXPECT_EQ(reply.numRsvs, 0);
    EXPECT_EQ(reply.rsvs, nullptr);

    struct RsvEnt *e = add(RSV_OPT_USER, "b a", 16, oneTime(0, 3600));
    ASSERT_NE(e, nullptr);
    struct RsvEnt *sys = add(RSV_OPT_SYSTEM, NULL, 0, oneTime(7200, 9000), {"A"});
    ASSERT_NE(sys, nullptr);
    Daemon::queues["q1"] = 1;
    RsvKv_add_(e->keyValues, "queues", "q1 gone q1");
    RsvKv_add_(sys->keyValues, "queues", "q1 q1");
    e->options |= RSV_OPT_RECUR;   // the list belongs to recurring ones
    ASSERT_EQ(addDurationToDisabledList(e, createRsvDisableDuration("2030:3:5-2030:3:7", 0)), 0);
    rsvJobData running = {0x4, 0, 2, NULL}, pending = {0x1, 0, 1, NULL};
    struct rsvHostData *both[] = {&Daemon::hosts["A"], &Daemon::hosts["B"]};
    running.execHosts = both;
    pending.execHosts = both;
    // This id is 4294967307, too big for 32 bits, so a truncated id would fail the check on
    // jobIds.
    Daemon::jobs[((int64_t)1 << 32) | 11] = running;
    Daemon::jobs[12] = pending;
    attach(e, ((int64_t)1 << 32) | 11);
    attach(e, 12);
    attach(e, 13);   // unknown to the daemon
    Daemon::hosts.erase("B");

    ASSERT_EQ(RsvTimeTbl_ToRsvInfoReply(&tbl->rsvTab, &reply), 0);
    ASSERT_EQ(reply.numRsvs, 2);
    const struct rsvInfoEnt *r = byId(reply, e->rsvId);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "a:b");
    EXPECT_STREQ(r->rsvUnit, "Slot");
    ASSERT_EQ(r->numRsvHosts, 2);
    EXPECT_STREQ(r->rsvHosts[0].hostName, "A");
    EXPECT_EQ(r->rsvHosts[0].hostMaxJobs, 8);
    // Two jobs list A among their hosts, but the one in state 0x1 is not counted as active.
    EXPECT_EQ(r->rsvHosts[0].numActiveJobs, 1);
    EXPECT_STREQ(r->rsvHosts[1].hostName, "lost_and_found");
    EXPECT_EQ(r->rsvHosts[1].hostCapacity, 0);
    ASSERT_EQ(r->numRsvJobs, 3);
    EXPECT_EQ(r->jobIds[0], ((int64_t)1 << 32) | 11);
    EXPECT_EQ(r->jobStates[0], 0x4);
    EXPECT_EQ(r->jobStates[2], 0);
    ASSERT_NE(r->disabledDurations, nullptr);
    EXPECT_EQ(r->disabledDurations[1], nullptr);
    const char *q = RsvKv_get_(r->keyValues, "queues");
    ASSERT_NE(q, nullptr);
    std::string queues = q;
    // Repeats collapse to one entry per name and the order is open; the system reservation below
    // keeps its text as given.
    EXPECT_TRUE(queues == "q1 lost_and_found " || queues == "lost_and_found q1 ") << queues;
    const struct rsvInfoEnt *s = byId(reply, "system#0");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->rsvUnit, "");
    EXPECT_STREQ(RsvKv_get_(s->keyValues, "queues"), "q1 q1");
    RsvInfoReply_destroy(&reply);
    EXPECT_EQ(reply.rsvs, nullptr);
    RsvInfoEnt_destroy(NULL);
}

}  // namespace
