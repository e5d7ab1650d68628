#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "lib.pattern.h"

using Names = std::vector<std::string>;

namespace {

Names take(char **array, int count)
{
    Names out;
    for (int i = 0; i < count; i++) {
        out.push_back(array[i]);
        free(array[i]);
    }
    free(array);
    return out;
}

// The names of one pattern through a fresh accumulation.
Names expand(const char *pattern, int limit = INT_MAX)
{
    int count = 0, berr = 0;
    char **names = expandCondensedHosts_ext(pattern, &count, limit, &berr);
    EXPECT_NE(names, nullptr) << pattern << " berr " << berr;
    return names != nullptr ? take(names, count) : Names{};
}

}  // namespace

TEST(CondensedCheck, CountsAndErrors)
{
    static const struct {
        const char *pattern;
        int64_t count;
        int zoerr, berr;
    } cases[] = {
        {"hostA", 1, 0, 0},
        {"node[1-3]", 3, 0, 0},
        {"node[1:3]", 3, 0, 0},
        {"node[01-10,15]x", 11, 0, 0},
        {"[1-2]", 2, 0, 0},
        {"a-b,c:d[0-0]", 1, 0, 0},
        {"node[000000001]", 1, 0, 0},
        {"node[1-999999999,1-999999999,1-999999999]", 2999999997LL, 0, 0},
        {"", -1, ZOE_CONDHOST_SPEC, 344},
        {"node[3-1]", -1, ZOE_CONDHOST_START_GT_END, 345},
        {"node[10-9]", -1, ZOE_CONDHOST_END_DIGITS, 347},
        {"node[1-010]", -1, ZOE_CONDHOST_PREFIX, 348},
        {"node[010-1]", -1, ZOE_CONDHOST_END_DIGITS, 347},
        {"node[0000000001]", -1, ZOE_CONDHOST_DIGITS, 346},
        {"node[1-0000000001]", -1, ZOE_CONDHOST_DIGITS, 346},
        {"node[]", -1, ZOE_CONDHOST_OPEN_BRACKET, 341},
        {"node[x]", -1, ZOE_CONDHOST_OPEN_BRACKET, 341},
        {"node[1,]", -1, ZOE_CONDHOST_COMMA, 343},
        {"node[1-]", -1, ZOE_CONDHOST_END_INDEX, 342},
        {"node[1:]", -1, ZOE_CONDHOST_END_INDEX, 342},
        {"node[1x]", -1, ZOE_CONDHOST_INDEX, 349},
        {"node[1-3x]", -1, ZOE_CONDHOST_INDEX, 349},
        {"node[1-2-3]", -1, ZOE_CONDHOST_INDEX, 349},
        {"node]", -1, ZOE_CONDHOST_SPEC, 344},
        {"node[1-3", -1, ZOE_CONDHOST_SPEC, 344},
        {"node[", -1, ZOE_CONDHOST_SPEC, 344},
        {"a[1-2]b[3-4]", -1, ZOE_CONDHOST_SPEC, 344},
        // An item's checks run before the character after it is looked at.
        {"node[3-1,]", -1, ZOE_CONDHOST_START_GT_END, 345},
    };
    for (const auto &c : cases) {
        int berr = 0;
        zoerrno = 0;
        EXPECT_EQ(checkHostPattern_ext(c.pattern, &berr), c.count) << c.pattern;
        EXPECT_EQ(zoerrno, c.zoerr) << c.pattern;
        EXPECT_EQ(berr, c.berr) << c.pattern;
    }
    EXPECT_EQ(checkHostPattern_ext("node[", NULL), -1);
    EXPECT_EQ(getIndex('\xe9'), 5);
    EXPECT_EQ(getIndex(':'), 7);
}

TEST(CondensedExpand, NamesKeepTheirPadding)
{
    static const struct {
        const char *pattern;
        Names want;
    } cases[] = {
        {"hostA", {"hostA"}},
        {"node[01-03]", {"node01", "node02", "node03"}},
        {"node[001-003]", {"node001", "node002", "node003"}},
        {"node[08-11]", {"node08", "node09", "node10", "node11"}},
        {"node[9-11]", {"node9", "node10", "node11"}},
        {"node[0-3]", {"node0", "node1", "node2", "node3"}},
        {"node[00-02]", {"node00", "node01", "node02"}},
        {"node[0-0]", {"node0"}},
        {"node[007]", {"node007"}},
        {"node[1,3,5-6]x", {"node1x", "node3x", "node5x", "node6x"}},
        {"node[1:2].lab", {"node1.lab", "node2.lab"}},
        {"[1-2]", {"1", "2"}},
        {"a[1-2]b[3-4]", {"a1b3", "a1b4", "a2b3", "a2b4"}},
        {"a[1-2]b[3]c[05-06]", {"a1b3c05", "a1b3c06", "a2b3c05", "a2b3c06"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.pattern), c.want) << c.pattern;

    // The number part alone, padding included.
    int count = 0;
    char **parts = expandCondensedHostName("n[08-10]x", &count, 1);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(take(parts, count), (Names{"08", "09", "10"}));
}

TEST(CondensedExpand, FailuresOfSeveralGroups)
{
    static const struct {
        const char *pattern;
        int zoerr, berr;
    } cases[] = {
        {"a[1-2]b[]", ZOE_CONDHOST_OPEN_BRACKET, 341},
        {"a[2-1]b[1]", ZOE_CONDHOST_START_GT_END, 345},
        {"a[1[2]", ZOE_CONDHOST_INDEX, 349},
        {"a[[[", ZOE_CONDHOST_OPEN_BRACKET, 341},
        {"a[1]]", ZOE_CONDHOST_SPEC, 344},
        {"a]b]c]", ZOE_CONDHOST_SPEC, 344},
    };
    for (const auto &c : cases) {
        int count = 0, berr = 0;
        zoerrno = 0;
        EXPECT_EQ(expandCondensedHosts_ext(c.pattern, &count, INT_MAX, &berr), nullptr) << c.pattern;
        EXPECT_EQ(zoerrno, c.zoerr) << c.pattern;
        EXPECT_EQ(berr, c.berr) << c.pattern;
        EXPECT_EQ(count, 0);
    }
}

// Calls that share a count variable collect their names in one array; a
// failure empties the collection.
TEST(CondensedExpand, AccumulationAndLimit)
{
    int count = 0, berr = 0;
    ASSERT_NE(expandCondensedHosts_ext("a[1-2]", &count, 100, &berr), nullptr);
    EXPECT_EQ(count, 2);
    char **all = expandCondensedHosts_ext("b[7-8]c", &count, 100, &berr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(take(all, count), (Names{"a1", "a2", "b7c", "b8c"}));

    count = 0;
    ASSERT_NE(expandCondensedHosts_ext("n[1-8]", &count, 10, &berr), nullptr);
    ASSERT_EQ(count, 8);
    zoerrno = 0;
    EXPECT_EQ(expandCondensedHosts_ext("n[1-3]", &count, 10, &berr), nullptr);
    EXPECT_EQ(berr, 375);
    EXPECT_EQ(zoerrno, ZOE_ASKED_HOSTS);
    EXPECT_EQ(count, 0);
    // The next call starts a new collection (LeakSanitizer sees no leak).
    ASSERT_NE(all = expandCondensedHosts_ext("z", &count, 10, &berr), nullptr);
    EXPECT_EQ(take(all, count), (Names{"z"}));

    // The limit is the largest count allowed.
    EXPECT_EQ(expand("n[1-10]", 10).size(), 10u);
    count = 0;
    EXPECT_EQ(expandCondensedHosts_ext("n[1-10]", &count, 9, &berr), nullptr);
    EXPECT_EQ(berr, 375);
    // Several groups check the running total: a[1-2]b[3-4] reaches 6.
    EXPECT_EQ(expand("a[1-2]b[3-4]", 6).size(), 4u);
    count = 0;
    EXPECT_EQ(expandCondensedHosts_ext("a[1-2]b[3-4]", &count, 5, &berr), nullptr);
    EXPECT_EQ(berr, 375);
}

TEST(CondensedExpand, SingleGroupPatterns)
{
    int count = 0, berr = 0;
    char **patterns = convert_multi_to_single_range("a[1-2]b[3-4]", &count, INT_MAX, &berr);
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(take(patterns, count), (Names{"a1b[3-4]", "a2b[3-4]"}));
    count = 0;
    patterns = convert_multi_to_single_range("n[1-3]", &count, INT_MAX, &berr);
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(take(patterns, count), (Names{"n[1-3]"}));
    count = 0;
    EXPECT_EQ(convert_multi_to_single_range("n[3-1]", &count, INT_MAX, &berr), nullptr);
    EXPECT_EQ(berr, 345);
}

TEST(CondensedExpand, ReentrantForm)
{
    char **array = nullptr;
    int count = 0, berr = 0;
    ASSERT_EQ(expandCondensedHosts_ext_r("n[1-2]", &count, 512, &berr, &array), 0);
    ASSERT_EQ(expandCondensedHosts_ext_r("m[09-10]", &count, 512, &berr, &array), 0);
    EXPECT_EQ(count, 4);

    zoerrno = 0;
    EXPECT_EQ(expandCondensedHosts_ext_r("a[1-2]b[3-4]", &count, 512, &berr, &array), -1);
    EXPECT_EQ(berr, 344);
    EXPECT_EQ(zoerrno, ZOE_CONDHOST_SPEC);
    EXPECT_EQ(count, 4);  // a bad pattern leaves the names gathered so far
    EXPECT_EQ(take(array, count), (Names{"n1", "n2", "m09", "m10"}));

    array = nullptr;
    count = 0;
    ASSERT_EQ(expandCondensedHosts_ext_r("n[1-500]", &count, 512, &berr, &array), 0);
    EXPECT_EQ(expandCondensedHosts_ext_r("n[1-13]", &count, 512, &berr, &array), -1);
    EXPECT_EQ(berr, 375);
    EXPECT_EQ(zoerrno, ZOE_ASKED_HOSTS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);  // released with the count
}

TEST(CondensedExpand, Mycat)
{
    char *text = mycat(NULL, "abc", "label");
    ASSERT_NE(text, nullptr);
    text = mycat(text, "[1-2]", "label");
    EXPECT_STREQ(text, "abc[1-2]");
    free(text);
}
