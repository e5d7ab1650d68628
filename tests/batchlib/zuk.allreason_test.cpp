// Pending reasons as records: the classic words, the main reason by its
// kind, candidate and non-candidate entries, and one entry on its own.
#include <gtest/gtest.h>

#include <string>

#include "pend_fixture.h"
#include "test_support.h"
#include "zuk.h"

namespace {

char *hosts[] = {(char *)"h1"};

// The head borrows the static name array, so it can be returned by value and nothing has to be
// released.
struct jobInfoHead namedHead()
{
    struct jobInfoHead head = {};
    head.numHosts = 1;
    head.hostNames = hosts;
    return head;
}

std::string text(const char *t)
{
    // Building a std::string from NULL is undefined, so a missing text becomes a visible word that
    // a failed check can print.
    return t != NULL ? t : "(null)";
}

TEST(ReasonRecords, ClassicWordsWithoutDetail)
{
    // The load-index names are built once per process: not here.
    testsupport::expectInChild([] {
        // The reason code is the low 16 bits of a word: 1303 | (2 << 16) is 132375, and the record
        // must give back 1303.
        int words[] = {1303 | (2 << 16), 1310 | (5 << 16)};
        jobInfoEnt job{};
        job.nReasons = 2;
        job.reasonTb = words;
        struct jobInfoHead head = namedHead();
        allLevelReason *all = zuk_getAllLevelReason(&job, &head);
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->numLevel1, 2);
        EXPECT_EQ(all->level1[0].reasonCode, 1303);
        EXPECT_EQ(text(all->level1[0].reasonText), " Not enough job slot(s): 1 host;\n");
        EXPECT_EQ(all->level1[1].reasonCode, 1310);
        // Without pendingReasonInfo only the first level is filled. The other levels are NULL with
        // a count of 0, and there is no main reason, so callers must test for it.
        EXPECT_EQ(all->mainReason, nullptr);
        EXPECT_EQ(all->numLevel2, 0);
        EXPECT_EQ(all->level2, nullptr);
        EXPECT_EQ(all->numLevel3, 0);
        EXPECT_EQ(all->level3, nullptr);
        EXPECT_EQ(zuk_getAllLevelReason(NULL, &head), nullptr);
    });
}

TEST(ReasonRecords, MainReasonByKind)
{
    // The load-index names are built once per process: not here.
    testsupport::expectInChild([] {
        // A main reason of 0 or more is an index from 0 into the added entries: 1 picks the
        // second, code 1310. The negative values -15 and -1 name no entry and have a code and text
        // of their own.
        struct Case {
            int mainReason;
            int code;
            const char *text;
        } cases[] = {
            {-15, 5, "Migrating job is waiting for rescheduling"},
            {-1, 62, "There are no suitable hosts for the job"},
            {1, 1310, "Not usable to the queue"},
        };
        struct jobInfoHead head = namedHead();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.mainReason);
            // A new fixture for each case keeps the entries of one case out of the next, which
            // expects exactly two.
            PendFixture f;
            f.add(1303, "a");
            f.add(1310, "b");
            jobInfoEnt job{};
            job.pendingReasonInfo = f.done(2, c.mainReason);
            allLevelReason *all = zuk_getAllLevelReason(&job, &head);
            ASSERT_NE(all, nullptr);
            ASSERT_NE(all->mainReason, nullptr);
            EXPECT_EQ(all->mainReason->reasonCode, c.code);
            EXPECT_EQ(text(all->mainReason->reasonText), c.text);
            // The candidate count given to done is 2, so both entries go to the second level and
            // the third stays NULL.
            EXPECT_EQ(all->numLevel2, 2);
            EXPECT_EQ(all->numLevel3, 0);
            EXPECT_EQ(all->level3, nullptr);
        }
    });
}

TEST(ReasonRecords, JobLevelReasonFillsEachLevelOnce)
{
    // The load-index names are built once per process: not here.
    testsupport::expectInChild([] {
        PendFixture f;
        f.add(1303, "a", "mem", {"q1"});
        jobInfoEnt job{};
        // With -2 the single entry serves as main reason and fills both levels, although the
        // candidate count is 0.
        job.pendingReasonInfo = f.done(0, -2);
        struct jobInfoHead head = namedHead();
        allLevelReason *all = zuk_getAllLevelReason(&job, &head);
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->numLevel2, 1);
        ASSERT_EQ(all->numLevel3, 1);
        for (const reasonMessage *r : {all->mainReason, &all->level2[0], &all->level3[0]}) {
            EXPECT_EQ(r->reasonCode, 1303);
            EXPECT_EQ(text(r->reasonText), "Not enough job slot(s)");
            // Here the host is named among the objects and hostName stays NULL. For the candidate
            // entries of the next test it is the other way round.
            EXPECT_EQ(text(r->objects), "Resource: mem, Host: a, q1");
            EXPECT_EQ(r->hostName, nullptr);
        }
    });
}

TEST(ReasonRecords, CandidateAndOtherHostsSplitAtTheCount)
{
    // The load-index names are built once per process: not here.
    testsupport::expectInChild([] {
        PendFixture f;
        const char *names[] = {"a", "b", "c", "d", "e"};
        for (const char *n : names)
            f.add(1303, n, "mem", {"q1"});
        jobInfoEnt job{};
        // Of five entries the first three, a to c, are candidates and go to the second level; d
        // and e go to the third. Main reason 0 is the entry of host a.
        job.pendingReasonInfo = f.done(3, 0);
        struct jobInfoHead head = namedHead();
        allLevelReason *all = zuk_getAllLevelReason(&job, &head);
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->numLevel2, 3);
        ASSERT_EQ(all->numLevel3, 2);
        EXPECT_EQ(text(all->level2[2].hostName), "c");
        EXPECT_EQ(text(all->level3[0].hostName), "d");
        EXPECT_EQ(text(all->level3[1].hostName), "e");
        EXPECT_EQ(text(all->level3[1].reasonText), "Not enough job slot(s)");
        EXPECT_EQ(text(all->level3[1].objects), "Resource: mem, q1");
        EXPECT_EQ(text(all->mainReason->hostName), "a");

        // The index runs over the whole list, across the split: 4 is host e, which is also
        // level3[1]. With five entries, 5 is the first index out of range.
        reasonMessage *one = zuk_getOneReason(&head, job.pendingReasonInfo, 4);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(text(one->hostName), "e");
        EXPECT_EQ(zuk_getOneReason(&head, job.pendingReasonInfo, 5), nullptr);
        EXPECT_EQ(zuk_getOneReason(&head, job.pendingReasonInfo, -1), nullptr);
        EXPECT_EQ(zuk_getOneReason(NULL, job.pendingReasonInfo, 0), nullptr);
    });
}

TEST(ReasonRecords, CopyAndClear)
{
    // The texts are literals that must not be freed. The release below therefore works only
    // because the copy has its own strings.
    reasonMessage from{7, (char *)"why", NULL, (char *)"h"};
    reasonMessage to{};
    ASSERT_EQ(copyReasonMessage(&to, &from), 0);
    EXPECT_EQ(to.reasonCode, 7);
    EXPECT_STREQ(to.reasonText, "why");
    // A missing text stays NULL in the copy and does not become an empty one.
    EXPECT_EQ(to.objects, nullptr);
    EXPECT_NE(to.hostName, from.hostName);
    ASSERT_EQ(freeReasonMessage(&to), 0);
    // A released record has the code -1 and no texts, which keeps it apart from a record holding a
    // reason.
    EXPECT_EQ(to.reasonCode, -1);
    EXPECT_EQ(to.reasonText, nullptr);
    EXPECT_EQ(freeReasonMessage(NULL), -1);
    EXPECT_EQ(copyReasonMessage(NULL, &from), -1);
}

}  // namespace
