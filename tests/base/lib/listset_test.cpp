#include <gtest/gtest.h>
#include "zo.h"

#include <initializer_list>
#include <vector>

namespace {

listSet *make(std::initializer_list<int> values)
{
    listSet *s = NULL;
    for (int v : values)
        s = listSetInsert(v, s);
    return s;
}

std::vector<int> values(listSet *s)
{
    std::vector<int> out;
    for (; s != NULL; s = s->next)
        out.push_back(s->value);
    return out;
}

// Returns the set to the pool after reading it.
std::vector<int> take(listSet *s)
{
    std::vector<int> out = values(s);
    listSetFree(s);
    return out;
}

class SortedIntSet : public ::testing::Test {
protected:
    void TearDown() override { collectFreeSet(); }
};

TEST_F(SortedIntSet, InsertKeepsOrderAndDropsDuplicates)
{
    listSet *s = make({7, 1, 3});
    EXPECT_EQ(values(s), (std::vector<int>{1, 3, 7}));
    s = listSetInsert(5, s);
    listSet *same = listSetInsert(3, s);
    EXPECT_EQ(same, s);
    EXPECT_EQ(take(s), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(take(listSetInsert(0, NULL)), (std::vector<int>{0}));
}

TEST_F(SortedIntSet, QueriesAndDeletion)
{
    listSet *s = make({4, 9});
    EXPECT_EQ(listSetGetEle(2, s), 9);
    EXPECT_EQ(listSetGetEle(3, s), 0);
    EXPECT_EQ(listSetGetEle(0, s), 0);
    EXPECT_EQ(listSetNumEle(s), 2);
    EXPECT_EQ(listSetMember(4, s), 1);
    EXPECT_EQ(listSetMember(5, s), 0);
    s = listSetDel(4, s);
    s = listSetDel(8, s);
    EXPECT_EQ(values(s), (std::vector<int>{9}));
    EXPECT_EQ(listSetEqual(NULL, NULL), 1);
    listSet *a = make({1});
    listSet *b = make({1, 2});
    EXPECT_EQ(listSetEqual(a, b), 0);
    listSet *copy = listSetDuplicate(b);
    EXPECT_NE(copy, b);
    EXPECT_EQ(listSetEqual(copy, b), 1);
    EXPECT_EQ(listSetDuplicate(NULL), nullptr);
    listSetFree(a);
    listSetFree(b);
    listSetFree(copy);
    listSetFree(s);
}

TEST_F(SortedIntSet, MergesConsumeTheirOperands)
{
    EXPECT_EQ(take(listSetUnion(make({1, 2}), make({2, 3}))), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(take(listSetUnion(NULL, make({4}))), (std::vector<int>{4}));
    EXPECT_EQ(take(listSetIntersect(make({1, 2, 3, 5}), make({2, 5, 8}))),
              (std::vector<int>{2, 5}));
    EXPECT_EQ(take(listSetIntersect(make({1, 2}), NULL)), std::vector<int>{});
    EXPECT_EQ(take(listSetSub(make({1, 2, 3, 5}), make({2, 5, 8}))), (std::vector<int>{1, 3}));
    EXPECT_EQ(listSetSub(NULL, make({1})), nullptr);
    EXPECT_EQ(take(listSetSub(make({6}), NULL)), (std::vector<int>{6}));
}

TEST_F(SortedIntSet, SelectKeepsARange)
{
    EXPECT_EQ(take(listSetSelect(3, 6, make({1, 3, 4, 7}))), (std::vector<int>{3, 4}));
    EXPECT_EQ(take(listSetSelect(1, 1, make({1, 3}))), (std::vector<int>{1}));
    EXPECT_EQ(take(listSetSelect(5, 9, make({1, 3}))), std::vector<int>{});
    EXPECT_EQ(listSetSelect(8, 9, make({1, 3, 4, 7})), nullptr);
    EXPECT_EQ(listSetSelect(6, 3, make({1, 3, 4, 7})), nullptr);
}

TEST_F(SortedIntSet, ElementsAreReusedFromThePool)
{
    listSet *s = make({1, 2});
    listSet *first = s;
    listSetFree(s);
    listSet *again = listSetAlloc(9);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->next, nullptr);
    listSetFree(again);
}

TEST_F(SortedIntSet, Iterators)
{
    listSetIterator *it = listSetIteratorCreate();
    ASSERT_NE(it, nullptr);
    listSetIteratorAttach(NULL, it);
    EXPECT_EQ(listSetIteratorBegin(it), nullptr);
    EXPECT_EQ(listSetIteratorGetNext(it), nullptr);

    listSet *s = make({2, 4});
    listSetIteratorAttach(s, it);
    std::vector<int> seen;
    for (listSet *e = listSetIteratorBegin(it); e != listSetIteratorEnd(it);
         e = listSetIteratorGetNext(it))
        seen.push_back(e->value);
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
    listSetIteratorDestroy(it);
    listSetFree(s);
}

} // namespace
