/*
 * Builds the lookup tables that come from the head of a job query answer, and copies and releases
 * pending reason data. String tables are found by table id and string id through process-wide
 * variables that are valid from buildStrRefTab to freeStrRefTab. Message tables are keyed by text
 * and are filled in a child process, so their contents cannot reach other tests. On a duplicate
 * the string tables keep the first entry while the message tables keep the later one.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "lib.table.h"
#include "test_support.h"
#include "zuk.jobhead.h"
#include "zuk.pendreason.h"
#include "zuk.pendtext.h"

namespace {

// Gives null both for a table that does not exist and for a missing key. The text still belongs to
// the table and must not be freed. Numeric reason ids are keyed by their decimal text, so id 5 is
// looked up as "5".
const char *lookup(hTab *tab, const char *key)
{
    hEnt *e = tab != NULL ? h_getEnt_(tab, key) : NULL;
    return e != NULL ? (const char *)e->data : NULL;
}

}  // namespace

TEST(HeadDictionaries, StringTablesKeepTheFirstOfADuplicate)
{
    char a[] = "hostA", b[] = "hostB", c[] = "other", d[] = "mem";
    struct refStringEnt t1[] = {{1, a}, {1, b}, {2, NULL}};
    struct refStringEnt t2[] = {{1, c}};
    struct refStringEnt t3[] = {{7, d}};
    struct StrRefTable tables[] = {{10, 3, t1}, {10, 1, t2}, {11, 1, t3}};
    struct jobInfoHead head;
    memset(&head, 0, sizeof head);
    // A head without string tables is refused like a null head, unlike buildReasonMsgTab, which
    // returns 0 when nothing is configured.
    EXPECT_EQ(buildStrRefTab(&head), -1);
    EXPECT_EQ(buildStrRefTab(NULL), -1);
    head.numStrRefTable = 3;
    head.strRefTable = tables;
    ASSERT_EQ(buildStrRefTab(&head), 0);
    // The count covers all three tables, including the second one with id 10, which a search does
    // not reach.
    EXPECT_EQ(strTabCnt, 3);
    EXPECT_STREQ(getStrFromStringTable(10, 1), "hostA");   // a later table id is unreachable
    // An entry whose string is NULL looks the same to the caller as an absent one.
    EXPECT_EQ(getStrFromStringTable(10, 2), nullptr);
    EXPECT_STREQ(getStrFromStringTable(11, 7), "mem");
    EXPECT_EQ(getStrFromStringTable(12, 1), nullptr);
    // The release also resets the count and the pointer, which is why a lookup afterwards gives
    // null instead of reading freed memory.
    freeStrRefTab();
    EXPECT_EQ(strTabCnt, 0);
    EXPECT_EQ(strRefTab, nullptr);
    EXPECT_EQ(getStrFromStringTable(11, 7), nullptr);
}

TEST(HeadDictionaries, ReasonAndResourceTextsTakeTheLaterDuplicate)
{
    // The message dictionaries are process-wide: they are built in a child.
    testsupport::expectInChild([] {
        int ids1[] = {5, 6}, ids2[] = {5};
        char m1[] = "first", m2[] = "second", r1[] = "old", r2[] = "new";
        // One message can serve several ids: the first block gives "first" to 5 and 6, then the
        // second replaces the text of 5 and leaves 6 alone.
        struct ReasonMsgConf confs[] = {{2, ids1, m1}, {1, ids2, m2}};
        struct ResourceMsgConf rsrc[] = {{(char *)"mem", r1}, {(char *)"mem", r2}, {(char *)"swp", r1}};
        struct jobInfoHead head;
        memset(&head, 0, sizeof head);
        EXPECT_EQ(buildReasonMsgTab(NULL), -1);
        EXPECT_EQ(buildRscReasonMsgTab(NULL), -1);
        EXPECT_EQ(buildReasonMsgTab(&head), 0);   // nothing configured
        head.numReasonMsgConf = 2;
        head.reasonMsgConf = confs;
        head.numRsrcMsgConf = 3;
        head.rsrcMsgConf = rsrc;
        ASSERT_EQ(buildReasonMsgTab(&head), 0);
        ASSERT_EQ(buildRscReasonMsgTab(&head), 0);
        EXPECT_STREQ(lookup(reasonMsgTab, "5"), "second");
        EXPECT_STREQ(lookup(reasonMsgTab, "6"), "first");
        EXPECT_STREQ(lookup(rsrcMsgTab, "mem"), "new");
        EXPECT_STREQ(lookup(rsrcMsgTab, "swp"), "old");

        // An opening empties both; a head without texts leaves them empty.
        emptyHeadMsgTabs();
        struct jobInfoHead none;
        memset(&none, 0, sizeof none);
        EXPECT_EQ(buildReasonMsgTab(&none), 0);
        // lookup accepts a null table, so this holds whether the table was emptied or removed.
        EXPECT_EQ(lookup(reasonMsgTab, "5"), nullptr);
        EXPECT_EQ(lookup(rsrcMsgTab, "mem"), nullptr);
    });
}

TEST(PendingReasonInfo, CopyIsDeepAndSharesOnlyTheText)
{
    // The structure and its arrays come from the heap because freeReasonInfo releases them.
    struct pendingReasonInfo *src = (struct pendingReasonInfo *)calloc(1, sizeof *src);
    src->numReasonRefs = 2;
    src->reasonRefs = (struct reasonRefEntry *)calloc(2, sizeof(struct reasonRefEntry));
    src->reasonRefs[0].numRefs = 2;
    src->reasonRefs[0].refs = (int *)calloc(2, sizeof(int));
    src->reasonRefs[0].refs[1] = 42;
    src->reasonRefs[0].code3 = 301;
    src->reasonRefs[1].code1 = 9;   // no scheduling objects
    src->pendVal1 = 1;
    src->pendVal2 = -2;
    src->pendVal3 = 3;
    src->reasonMsg = strdup("cached text");

    struct pendingReasonInfo *dst = (struct pendingReasonInfo *)calloc(1, sizeof *dst);
    ASSERT_EQ(copyReasonInfo(dst, src), 0);
    // The entry array and the refs array inside it must be new memory, or releasing the copy would
    // break the source.
    EXPECT_NE(dst->reasonRefs, src->reasonRefs);
    EXPECT_NE(dst->reasonRefs[0].refs, src->reasonRefs[0].refs);
    EXPECT_EQ(dst->reasonRefs[0].refs[1], 42);
    EXPECT_EQ(dst->reasonRefs[0].code3, 301);
    EXPECT_EQ(dst->reasonRefs[1].refs, nullptr);
    EXPECT_EQ(dst->reasonRefs[1].code1, 9);
    EXPECT_EQ(dst->pendVal2, -2);
    EXPECT_EQ(dst->reasonMsg, src->reasonMsg);
    // Clearing the shared pointer first leaves the source as its one holder when the copy is
    // released.
    dst->reasonMsg = NULL;   // the text belongs to the source
    freeReasonInfo(dst);

    struct pendingReasonInfo empty;
    memset(&empty, 0, sizeof empty);
    empty.pendVal2 = -1;
    // The count is 0, so this address must be neither read nor copied; the destination gets a null
    // array instead.
    empty.reasonRefs = (struct reasonRefEntry *)0x1;   // not walked with no entries
    dst = (struct pendingReasonInfo *)calloc(1, sizeof *dst);
    ASSERT_EQ(copyReasonInfo(dst, &empty), 0);
    EXPECT_EQ(dst->reasonRefs, nullptr);
    EXPECT_EQ(dst->pendVal2, -1);
    freeReasonInfo(dst);

    // A missing source releases the destination.
    dst = (struct pendingReasonInfo *)calloc(1, sizeof *dst);
    // No release of dst follows, because the failed copy has already done it and another would
    // free it twice.
    EXPECT_EQ(copyReasonInfo(dst, NULL), -1);
    EXPECT_EQ(copyReasonInfo(NULL, src), -1);
    freeReasonInfo(src);
    freeReasonInfo(NULL);
}

TEST(HeadDictionaries, StringTableInfoRelease)
{
    // The struct lives on the stack: freeStrTabInfo releases the strings and the array and clears
    // the pointer, but leaves the struct itself to its owner.
    struct StrRefTable t;
    t.numRefStrings = 2;
    t.refStrings = (struct refStringEnt *)calloc(2, sizeof(struct refStringEnt));
    t.refStrings[0].refString = strdup("a");
    t.refStrings[1].refString = strdup("b");
    freeStrTabInfo(&t);
    EXPECT_EQ(t.refStrings, nullptr);
    freeStrTabInfo(NULL);
}
