/*
 * Exercises the reservation table from adding an entry to changing and removing it, and compares
 * the entries with the planners that hold the reserved slots per host and week. Adding takes an id
 * from the creator, finds free slots in the window and books them; a refusal leaves its reason in
 * zukerrno. Later tests add and take away hosts while jobs hold some of the slots. The tests set
 * Daemon values and job counts by hand to reach a case, so the order of steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "rsv_fixture.h"

namespace {

using rsvtest::Daemon;
using rsvtest::RsvTable;

TEST_F(RsvTable, IdsUsersAndLimits)
{
    std::string w = oneTime(0, 3600);
    struct RsvEnt *a0 = add(RSV_OPT_USER, "alice", 2, w);
    ASSERT_NE(a0, nullptr);
    EXPECT_STREQ(a0->rsvId, "alice#0");
    struct RsvEnt *a1 = add(RSV_OPT_USER, "bob alice", 2, w);
    ASSERT_NE(a1, nullptr);
    EXPECT_STREQ(a1->rsvId, "alice#1");
    EXPECT_STREQ(a1->name, "alice");   // the first after sorting
    ASSERT_EQ(a1->numUsers, 2);
    EXPECT_STREQ(a1->users[1], "bob");
    struct RsvEnt *sys = add(RSV_OPT_SYSTEM, NULL, 0, oneTime(7200, 9000));
    ASSERT_NE(sys, nullptr);
    EXPECT_STREQ(sys->rsvId, "system#0");
    // Zero slots for a system reservation means whatever is free: 8 on A and 8 on B, as w does not
    // overlap this window.
    EXPECT_EQ(Rsv_getNumSlotsReserved(sys), 16);   // every free slot of A and B
    // A system reservation meets reserved slots: refused.
    EXPECT_EQ(add(RSV_OPT_SYSTEM, NULL, 0, w), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_NOT_ENOUGH);

    // More than one entry exists by now, so a limit of 1 refuses the next. It has to be raised
    // again for the adds below.
    Daemon::limit = 1;
    EXPECT_EQ(add(RSV_OPT_USER, "bob", 1, oneTime(20000, 21000)), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_ID_LIMIT);
    Daemon::limit = 100;

    // Adding names already present changes nothing, since removing bob below leaves one user. A
    // removal that would empty the list is refused whole, so both users are still there
    // afterwards.
    EXPECT_EQ(RsvEnt_setUser(tbl, "alice bob", NULL, a1), 0);
    EXPECT_EQ(RsvEnt_setUser(tbl, NULL, "carol", a1), ZUKE_RSV_NOT_MEMBER);
    EXPECT_EQ(RsvEnt_setUser(tbl, NULL, "alice bob", a1), ZUKE_RSV_NO_USER);
    EXPECT_EQ(RsvEnt_setUser(tbl, NULL, "bob", a1), 0);
    EXPECT_EQ(a1->numUsers, 1);
    EXPECT_EQ(RsvEnt_setUser(tbl, "x", NULL, NULL), ZUKE_BAD_ARG);
    // Any white space parts names, so each stays one token of the record.
    EXPECT_EQ(RsvEnt_setUser(tbl, "carl\ndave", NULL, a1), 0);
    EXPECT_EQ(a1->numUsers, 3);

    // The counter comes round to a number still in use: the next is taken.
    RsvId_setCur("alice#99999");
    struct RsvEnt *again = add(RSV_OPT_USER, "alice", 1, oneTime(30000, 31000));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->rsvId, "alice#2");
    // A creator name that does not fit, and a given name already taken.
    std::string longName(40, 'c');
    EXPECT_EQ(add(RSV_OPT_USER, "alice", 1, oneTime(40000, 41000), {"A"}, NULL, longName.c_str()), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    struct addRsvRequest named;
    memset(&named, 0, sizeof named);
    char nm[] = "alice#0", user[] = "alice", hostA[] = "A";
    char *hosts[] = {hostA};
    std::string nw = oneTime(50000, 51000);
    named.options = RSV_OPT_USER | RSV_OPT_NAMED;
    // A given name shares one space with the generated ids, so it clashes with the entry alice#0.
    named.rsvName = nm;
    named.name = user;
    named.minNumProcs = named.maxNumProcs = 1;
    named.numAskedHosts = 1;
    named.askedHosts = hosts;
    named.timeWindow = &nw[0];
    EXPECT_EQ(RsvTimeTbl_addEntry(tbl, &named, "alice", 1), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_NAME_EXISTS);

    EXPECT_EQ(RsvTimeTbl_removeEntry(tbl, "alice#0"), 0);
    EXPECT_EQ(RsvTimeTbl_removeEntry(tbl, "alice#0"), ZUKE_RSV_BAD_ID);
    EXPECT_EQ(RsvTimeTbl_getEntry(tbl, "alice#0"), nullptr);
}

TEST_F(RsvTable, AllocatesFreeSlotsAndWholeHosts)
{
    std::string w = oneTime(0, 3600);
    ASSERT_NE(add(RSV_OPT_USER, "u1", 3, w, {"A"}), nullptr);
    ASSERT_NE(add(RSV_OPT_USER, "u2", 3, w, {"B"}), nullptr);
    struct ResPlannerSummary before = {0, 0, 0};
    Rsv_getPlannerSummary(tbl, "A", w.c_str(), 0, NULL, &before);

    struct addRsvRequest r;
    memset(&r, 0, sizeof r);
    char a[] = "A", b[] = "B", gone[] = "gone";
    char *asked[] = {gone, a, b};
    r.options = RSV_OPT_USER;
    r.numAskedHosts = 3;
    r.askedHosts = asked;
    r.timeWindow = &w[0];
    r.minNumProcs = 4;
    int n = 0;
    struct ResAlloc *cand = NULL;
    // A and B have 5 slots free each, but a host offers no more than the request needs, so the sum
    // is 4 + 4 = 8. The unknown host gone yields no candidate.
    EXPECT_EQ(RsvTimeTbl_getReservableAlloc(tbl, &r, &n, &cand, NULL), 8);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(cand[0].count, 4);
    EXPECT_STREQ(cand[1].resName, "B");
    RsvEnt_freeAllocVector(&cand, n);

    struct RsvEnt *e = add(RSV_OPT_USER, "u3", 6, w);
    ASSERT_NE(e, nullptr);
    e = NULL;
    // 6 to 7 slots with 3 of 8 taken on each: 5 and 2.
    RsvTimeTbl_removeEntry(tbl, "alice#2");
    r.minNumProcs = 6;
    r.maxNumProcs = 7;
    EXPECT_EQ(RsvTimeTbl_getReservableAlloc(tbl, &r, &n, &cand, NULL), 10);
    struct ResAlloc *vec = NULL;
    // just_enough fills the hosts in order up to the maximum of 7: the 5 free slots of A, then 2
    // of B. They are booked at once, as B now stands at 3 + 2.
    EXPECT_EQ(Rsv_alloc(tbl, n, cand, &r, &vec, "just_enough"), 2);
    EXPECT_EQ(vec[0].count, 5);
    EXPECT_EQ(vec[1].count, 2);
    EXPECT_EQ(maxIn("B", w, 0), 5);
    RsvEnt_freeAllocVector(&vec, 2);
    RsvEnt_freeAllocVector(&cand, n);

    // Partly reserved hosts give no whole host.
    EXPECT_EQ(add(RSV_OPT_USER, "u4", 1, w, {"A", "B"}, "host"), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_NOT_ENOUGH_HOSTS);
    EXPECT_EQ(add(RSV_OPT_USER, "u4", 20, w), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_RSV_NOT_ENOUGH);
    struct ResPlannerSummary after = {0, 0, 0};
    Rsv_getPlannerSummary(tbl, "A", w.c_str(), 0, NULL, &after);
    EXPECT_EQ(after.numNonExclReserved, before.numNonExclReserved);
    EXPECT_EQ(after.numFree, before.numFree);

    // A host reservation asking no hosts takes one, exclusively.
    std::string later = oneTime(7200, 9000);
    struct RsvEnt *h = add(RSV_OPT_USER, "u5", 0, later, {"A", "B"}, "host");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->numAlloc, 1);
    EXPECT_EQ(h->alloc[0].count, 8);
    struct ResPlannerSummary excl = {0, 0, 0};
    Rsv_getPlannerSummary(tbl, "A", later.c_str(), 0, NULL, &excl);
    // The window lasts 1800 seconds, which is three slots of ten minutes. The summary counts
    // these, not the 8 job slots.
    EXPECT_EQ(excl.numExclReserved, 3);
    EXPECT_EQ(RsvTimeTbl_removeEntry(tbl, h->rsvId), 0);
    excl = {0, 0, 0};
    Rsv_getPlannerSummary(tbl, "A", later.c_str(), 0, NULL, &excl);
    EXPECT_EQ(excl.numFree, 3);
}

TEST_F(RsvTable, RecurringReservationsReachEveryWeek)
{
    std::string w = oneTime(0, 3600);
    ASSERT_NE(add(RSV_OPT_USER, "u1", 2, w, {"A"}), nullptr);
    struct RsvEnt *daily = add(RSV_OPT_USER | RSV_OPT_RECUR, "u2", 3, "0:0-23:59", {"A"});
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(maxIn("A", w, 0), 5);
    // 2 from u1 plus 3 from daily. A question about a recurring window looks at the dated weeks as
    // well, or it would find 3.
    EXPECT_EQ(maxIn("A", "0:0-23:59", 1), 5);
    // A week planner made later gets the recurring counts too.
    std::string far = oneTime(30 * 86400, 30 * 86400 + 600);
    EXPECT_EQ(maxIn("A", far, 0), 3);

    // Finish record and state.
    setRsvActive(tbl, daily);
    EXPECT_EQ(isRsvActive(daily), 1);
    EXPECT_NE(daily->activeTime, 0);
    struct rsvFinishLog rec;
    // The record is taken while the reservation is active, because setRsvInactive sets activeTime
    // back to zero. Its strings and alloc belong to the caller, who frees them below.
    ASSERT_EQ(fillRsvFinishLog(&rec, tbl, daily->rsvId), 0);
    EXPECT_STREQ(rec.users, "u2");
    EXPECT_EQ(rec.numReses, 1);
    EXPECT_EQ(rec.alloc[0].count, 3);
    EXPECT_GE(rec.duration, 0);
    for (char *t : {rec.rsvId, rec.name, rec.timeWindow, rec.creator, rec.rsvUnit, rec.users})
        free(t);
    free(rec.alloc[0].resName);
    free(rec.alloc);
    EXPECT_EQ(fillRsvFinishLog(&rec, tbl, "nosuch"), -1);
    setRsvInactive(tbl, daily);
    EXPECT_EQ(daily->activeTime, 0);
    EXPECT_EQ(daily->state, RSV_STATE_INACTIVE);
}

TEST_F(RsvTable, NameTablePlaceholders)
{
    hTab names;
    h_initTab_(&names, 8);
    // The table lives in this stack frame, so the pointer is cleared again before the test ends.
    Daemon::names = &names;
    EXPECT_EQ(RsvTimeTbl_addNameEntry(&names, "night"), 0);
    struct RsvEnt *held = (struct RsvEnt *)h_getEnt_(&names, "night")->data;
    EXPECT_EQ(RsvTimeTbl_addNameEntry(&names, "night"), 0);
    EXPECT_EQ(h_getEnt_(&names, "night")->data, held);   // jobs keep their record
    held->numRsvJobs = 1;
    // Removal reports success but keeps the placeholder while a job refers to it; once numRsvJobs
    // is zero the same call deletes it.
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "night"), 0);
    ASSERT_NE(h_getEnt_(&names, "night"), nullptr);      // still referred to
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "other"), ZUKE_RSV_BAD_ID);
    held->numRsvJobs = 0;
    EXPECT_EQ(RsvTimeTbl_removeNameEntry(&names, "night"), 0);
    EXPECT_EQ(h_getEnt_(&names, "night"), nullptr);
    h_freeTab_(&names, HTAB_KEEP_DATA);
    Daemon::names = NULL;
}

}  // namespace

namespace {

using rsvtest::RsvTable;

struct HostTab {
    hTab *tab;
    HostTab(std::initializer_list<const char *> names)
    {
        tab = (hTab *)calloc(1, sizeof(hTab));
        h_initTab_(tab, 8);
        for (const char *n : names)
            EXPECT_EQ(RsvMod_aHostInTab(&tab, n), 0) << n;
    }
    ~HostTab()
    {
        // h_freeTab_ releases what the table holds but not the struct, hence the second free.
        h_freeTab_(tab, HTAB_FREE_DATA);
        free(tab);
    }
};

struct modRsvRequest modOf(const char *id, int procs)
{
    struct modRsvRequest m;
    memset(&m, 0, sizeof m);
    m.rsvId = const_cast<char *>(id);
    m.addReq.minNumProcs = m.addReq.maxNumProcs = procs;
    return m;
}

TEST_F(RsvTable, AddsAndRemovesHosts)
{
    std::string w = oneTime(0, 3600);
    struct RsvEnt *e = add(RSV_OPT_USER, "u1", 4, w, {"A"});
    ASSERT_NE(e, nullptr);
    // Adding on A and B: A's entry merges with its new slots.
    struct modRsvRequest m = modOf(e->rsvId, 6);
    char a[] = "A", b[] = "B";
    char *asked[] = {a, b};
    m.addReq.numAskedHosts = 2;
    m.addReq.askedHosts = asked;
    m.addReq.timeWindow = &w[0];
    // A holds 4 slots and has 4 free, so it takes 4 of the 6 and grows to 8; the other 2 go to B.
    ASSERT_EQ(RsvTimeTbl_modEntrywithAddHosts(tbl, &m), 0);
    ASSERT_EQ(e->numAlloc, 2);
    EXPECT_STREQ(e->alloc[0].resName, "A");
    EXPECT_EQ(e->alloc[0].count, 8);
    EXPECT_EQ(e->alloc[1].count, 2);
    EXPECT_EQ(maxIn("A", w, 0), 8);
    m.rsvId = const_cast<char *>("nosuch");
    EXPECT_EQ(RsvTimeTbl_modEntrywithAddHosts(tbl, &m), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_MOD_BAD_ID);

    // Running jobs hold the slots: removing five of them fails.
    e->alloc[0].numRun = 8;
    e->alloc[1].numRun = 2;
    m = modOf(e->rsvId, 5);
    // A slot can go when no job runs on it: 10 are held and 8 + 2 run, so there is none to give.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, NULL, RSV_RM_NUMBER), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_BUSY);
    {
        HostTab named({"B"});
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, named.tab, RSV_RM_HOSTS), -1);
        EXPECT_EQ(zukerrno, ZUKE_RSV_BUSY);
    }
    e->alloc[0].numRun = 3;
    e->alloc[1].numRun = 0;
    {
        HostTab named({"B"});
        // With RSV_RM_HOSTS the named host goes as a whole, and the result is its slot count, 2,
        // not the 5 in the request.
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, named.tab, RSV_RM_HOSTS), 2);
        ASSERT_EQ(e->numAlloc, 1);
        EXPECT_EQ(maxIn("B", w, 0), 0);
    }
    {
        HostTab other({"B"});   // no longer in the reservation
        EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, other.tab, RSV_RM_HOSTS), -1);
        EXPECT_EQ(zukerrno, ZUKE_RSV_HOST_NOT_IN);
    }
    m = modOf(e->rsvId, 5);
    // A has 8 slots with 3 running, so exactly 5 can go.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, NULL, RSV_RM_NUMBER), 5);
    EXPECT_EQ(e->alloc[0].count, 3);
    EXPECT_EQ(maxIn("A", w, 0), 3);
    m = modOf(e->rsvId, 3);
    e->alloc[0].numRun = 0;
    // Nothing runs now, but taking the last 3 of 3 would leave the reservation empty.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, NULL, RSV_RM_NUMBER), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_LAST_SLOT);
    hTab *none = NULL;
    EXPECT_EQ(RsvMod_aHostInTab(&none, "A"), -1);

    // A host reservation keeps at least one host.
    struct RsvEnt *h = add(RSV_OPT_USER, "u2", 2, oneTime(7200, 9000), {"A", "B"}, "host");
    ASSERT_NE(h, nullptr);
    m = modOf(h->rsvId, 2);
    // For a host reservation the number counts hosts, so 2 would take both of them.
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, NULL, RSV_RM_NUMBER), -1);
    EXPECT_EQ(zukerrno, ZUKE_RSV_LAST_HOST);
    m = modOf(h->rsvId, 1);
    EXPECT_EQ(RsvTimeTbl_modEntryWithRmHosts(tbl, &m, NULL, RSV_RM_NUMBER), 1);
    EXPECT_EQ(h->numAlloc, 1);
}

}  // namespace
