#include <gtest/gtest.h>

#include <vector>

#include "zuk.h"
#include "lib.table.h"

namespace {

std::vector<int> valuesOf(sortIntList *list)
{
    std::vector<int> out;
    int v;
    for (sortIntList *n = getNextSortIntList(list, list, &v); n != NULL;
         n = getNextSortIntList(list, n, &v))
        out.push_back(v);
    return out;
}

}  // namespace

TEST(MemberTables, StringAndIntegerMembers)
{
    hTab tab;
    initTab(&tab);
    initTab(NULL);
    EXPECT_NE(addMembStr(&tab, "alice"), nullptr);
    EXPECT_EQ(addMembStr(&tab, "alice"), nullptr);
    EXPECT_EQ(addMembStr(&tab, NULL), nullptr);
    EXPECT_NE(chekMembStr(&tab, "alice"), nullptr);
    EXPECT_EQ(remvMembStr(&tab, "bob"), 0);
    EXPECT_EQ(remvMembStr(&tab, "alice"), 1);
    EXPECT_EQ(chekMembStr(&tab, "alice"), nullptr);

    for (int64_t v : {INT64_MIN, (int64_t)-1, (int64_t)1 << 40, INT64_MAX}) {
        hEnt *e = addMemb(&tab, v);
        ASSERT_NE(e, nullptr) << v;
        EXPECT_EQ(addMemb(&tab, v), nullptr) << v;
        EXPECT_EQ(chekMembStr(&tab, std::to_string(v).c_str()), e) << v;
    }
    EXPECT_EQ(chekMemb(&tab, INT64_MIN), chekMembStr(&tab, "-9223372036854775808"));
    EXPECT_EQ(remvMemb(&tab, INT64_MAX), 1);
    EXPECT_EQ(chekMemb(&tab, INT64_MAX), nullptr);
    EXPECT_EQ(remvMemb(&tab, 5), 0);
    EXPECT_EQ(addMemb(NULL, 5), nullptr);
    h_delTab_(&tab);
}

TEST(SortedIntLists, BothOrdersWithoutRepeats)
{
    struct {
        int ascending;
        std::vector<int> order;
    } cases[] = {{1, {1, 3, 5}}, {0, {5, 3, 1}}};
    for (auto &c : cases) {
        sortIntList *list = initSortIntList(c.ascending);
        ASSERT_NE(list, nullptr);
        int v = 42;
        EXPECT_EQ(getMinSortIntList(list, &v), -1);
        EXPECT_EQ(getMaxSortIntList(list, &v), -1);
        EXPECT_EQ(v, 42);
        EXPECT_EQ(getTotalSortIntList(list), 0);
        for (int x : {5, 1, 3, 3})
            EXPECT_EQ(insertSortIntList(list, x), 0);
        EXPECT_EQ(valuesOf(list), c.order);
        EXPECT_EQ(getTotalSortIntList(list), 3);
        EXPECT_EQ(getMinSortIntList(list, &v), 0);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(getMaxSortIntList(list, &v), 0);
        EXPECT_EQ(v, 5);
        freeSortIntList(list);
    }
    freeSortIntList(NULL);
}
