/*
 * Checks how reason codes turn into table rows, texts and attributes. The first two tests read the
 * built-in table, once as an array and once through the hash table over it. The last two put site
 * texts into the dictionaries behind the globals reasonMsgTab and rsrcMsgTab and check which text
 * wins, and what the separate object text then holds.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "pend_fixture.h"
#include "zuk.h"
#include "zuk.pendreason.h"

TEST(PendReasonTable, RowsEndRowAndTexts)
{
    struct pendMsgEnt *table = NULL;
    EXPECT_EQ(getPendingReasonMsg(NULL), -1);
    ASSERT_EQ(getPendingReasonMsg(&table), 480);
    EXPECT_EQ(table[479].reasonCode, 0);
    EXPECT_EQ(table[479].text, nullptr);
    for (int i = 0; i < 479; i++)
        ASSERT_NE(table[i].text, nullptr) << i;
    EXPECT_EQ(table[0].reasonCode, 1);

    // The upper edge of the customized range is inclusive: 25000 still gets the numbered text,
    // 25001 is unknown. 6818 is a gap inside the built-in codes.
    struct {
        int code;
        const char *text;
    } cases[] = {
        {1, "New job is waiting for scheduling"},
        {6701, "The preemptive job is allowing a grace period before preemption"},
        {1303, "Not enough job slot(s)"},
        {1346, "Job cannot run on hosts with \"vnode\""},
        {6018, "Gadrikel host has been reserved by a job with different physical machine templates"},
        {20001, "Customized pending reason number 20001"},
        {25000, "Customized pending reason number 25000"},
        {25001, "Unknown pending reason code <25001>"},
        {6818, "Unknown pending reason code <6818>"},
        {-5, "Unknown pending reason code <-5>"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(getMsg(table, c.code), c.text) << c.code;
}

TEST(PendReasonTable, HashLookupsCategoriesAndObjects)
{
    hTab *tab = getPendingReasonMsgTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(getPendingReasonMsgTab(), tab);
    // 480 rows less the end row and less one duplicate code leave 478 keys.
    EXPECT_EQ(tab->numEnts, 478);  // 6701 twice

    struct pendMsgEnt *table = NULL;
    getPendingReasonMsg(&table);
    struct pendMsgEnt *e6701 = getPendReasonEntry(6701);
    ASSERT_NE(e6701, nullptr);
    EXPECT_STREQ(e6701->text, getMsg(table, 6701));
    // The earlier of the two 6701 rows.
    const struct pendMsgEnt *first = table;
    // The scan has no end test, so it relies on a 6701 row being there.
    while (first->reasonCode != 6701)
        first++;
    EXPECT_EQ(e6701, first);

    // Category 0 means a known reason without a category, -1 an unknown code. The other two calls
    // give 0 in both cases.
    struct {
        int code, category, candidate, objects;
    } cases[] = {
        {1303, 4, 1, 0}, {1301, 1, 0, 0}, {-5, -1, 0, 0}, {3201, 0, 0, 4},
        {1, 0, 0, 0},    {7, 0, 0, 1},    {25001, -1, 0, 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(getPendReasonCategory(c.code), c.category) << c.code;
        EXPECT_EQ(isCandidateHostReason(c.code), c.candidate) << c.code;
        EXPECT_EQ(getPendReasonSchedObjCnt(c.code), c.objects) << c.code;
    }
    EXPECT_EQ(getPendReasonEntry(-1), nullptr);
    EXPECT_EQ(getPendReasonEntry(6818), nullptr);
}

TEST(PendReasonTable, CustomTextsOverrideTheTable)
{
    HeadDict reasons(&reasonMsgTab, {{"1", "Site says: wait"}, {"20001", "Site reason"}});
    // With a NULL table getMsg still finds built-in texts, as code 2 shows, but a site text goes
    // first.
    EXPECT_STREQ(getMsg(NULL, 1), "Site says: wait");
    EXPECT_STREQ(getMsg(NULL, 20001), "Site reason");
    EXPECT_STREQ(getMsg(NULL, 2), "Job has a specified start time");

    // Starting from NULL makes the call allocate the buffer, which the caller must free.
    char *objText = NULL;
    EXPECT_STREQ(getCustomReasonMsg(1, "mem", &objText), "Site says: wait");
    ASSERT_NE(objText, nullptr);
    EXPECT_STREQ(objText, "Resource: mem");
    free(objText);
}

TEST(PendReasonTable, ResourceTextsAndObjectBuffer)
{
    HeadDict rsrc(&rsrcMsgTab, {{"mem", "Memory is scarce here"}});

    char *objText = NULL;
    EXPECT_STREQ(getCustomReasonMsg(2650, "mem", &objText), "Memory is scarce here");
    ASSERT_NE(objText, nullptr);
    // The text found was chosen by the resource, so the object text is emptied and mem is not
    // named twice.
    EXPECT_STREQ(objText, "");

    // Outside the resource block the resource dictionary is not asked.
    EXPECT_EQ(getCustomReasonMsg(2950, "mem", &objText), nullptr);

    // A miss leaves the object text; the existing buffer is reused.
    char *before = objText;
    EXPECT_EQ(getCustomReasonMsg(2650, "swp", &objText), nullptr);
    EXPECT_EQ(objText, before);
    EXPECT_STREQ(objText, "Resource: swp");
    free(objText);

    // Without a buffer address nothing is leaked.
    EXPECT_STREQ(getCustomReasonMsg(2650, "mem", NULL), "Memory is scarce here");
    EXPECT_EQ(getCustomReasonMsg(2650, NULL, NULL), nullptr);
}
