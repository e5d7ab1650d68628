/*
 * Checks the text parsers of the batch library: splitting a string, reading job array indices from
 * a job name, and expanding condensed host patterns. Tables of inputs run through small helpers
 * that copy the returned lists into comparable values and release them. Much of the checking
 * concerns what a failure leaves behind, namely the out parameters, zukerrno and any list already
 * built. zukerrno is shared by the whole process, so the tests clear it before the calls whose
 * effect on it they check.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdlib.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "zuk.h"
#include "zuk.hosts.h"

namespace {

struct Range {
    int start, end, step;
    bool operator==(const Range &o) const { return start == o.start && end == o.end && step == o.step; }
};

struct Parsed {
    std::vector<Range> ranges;
    int error;
    int limit;
    bool null;
};

// error and limit start at values the parser would not produce, so a limit of -7 in the table
// below means the parser never wrote it. The ranges are copied before the list is freed.
Parsed parse(const char *name, int maxElements = 1000)
{
    Parsed p;
    p.error = -1;
    p.limit = -7;
    idxList *list = my_parseJobArrayIndex(name, &p.error, &p.limit, maxElements);
    p.null = list == NULL;
    for (idxList *r = list; r != NULL; r = r->next)
        p.ranges.push_back({r->start, r->end, r->step});
    freeIdxList(list);
    return p;
}

void freeNames(char **names, int n)
{
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
}

}  // namespace

// The batch library's splitting: quotes kept, empty pieces dropped; an
// unmatched quote or no piece leaves the caller's count as it was.
TEST(SplitString, PiecesAndTheCountLeftOnFailure)
{
    // An empty text sets the count to 0, while a text of nothing but separators leaves it at 7,
    // although both return NULL.
    struct {
        const char *text;
        char separator;
        std::vector<std::string> pieces;  // empty: NULL
        int count;                        // after the call, from 7
    } cases[] = {
        {"a,'b,c',,d", ',', {"a", "'b,c'", "d"}, 3},
        {"1:2::3:", ':', {"1", "2", "3"}, 3},
        {"a,'b", ',', {}, 7},
        {",,,", ',', {}, 7},
        {"", ',', {}, 0},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        int count = 7;
        char **pieces = batchlib::splitString(text.data(), c.separator, &count);
        EXPECT_EQ(count, c.count) << c.text;
        ASSERT_EQ(pieces == nullptr, c.pieces.empty()) << c.text;
        for (size_t i = 0; pieces != nullptr && i < c.pieces.size(); i++)
            EXPECT_EQ(pieces[i], c.pieces[i]) << c.text;
        // One free releases the result; the pieces are not freed one by one as expanded host names
        // are.
        free(pieces);
    }
    char text[] = "a,b";
    EXPECT_EQ(batchlib::splitString(text, ',', nullptr), nullptr);

    // A failed allocation is the batch library's error 55.
    int count = 7;
    zukerrno = 0;
    // Armed just around the call, because gtest allocates memory too and could otherwise run into
    // the failure.
    allocfail::arm(1);
    char **pieces = batchlib::splitString(text, ',', &count);
    allocfail::disarm();
    EXPECT_EQ(pieces, nullptr);
    // Here the count is reset to 0, unlike after an unmatched quote.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
}

TEST(JobArrayIndex, RangesLimitsAndErrors)
{
    // Without a % the limit is the number of elements: 1-10:3 stands for 1, 4, 7 and 10, so 4.
    // With %2 it is 2 although 1-5 and 8 make six elements. In a name with slashes the index of
    // the last part counts. An end index left open is ZUKE_NO_END_INDEX when it is the whole
    // index, but ZUKE_IDX_TOO_LARGE after another range or before a step. A maximum of 50 accepts
    // 1-50 and refuses 1-100.
    struct {
        const char *name;
        int maxElements;
        std::vector<Range> ranges;
        int error;
        int limit;
    } cases[] = {
        {"job", 1000, {}, 0, -7},
        {"job[1-10:3]", 1000, {{1, 10, 3}}, 0, 4},
        {"job[1-5,8]%2", 1000, {{1, 5, 1}, {8, 8, 1}}, 0, 2},
        {"a/b[1]/c[2-3]", 1000, {{2, 3, 1}}, 0, 2},
        {"job[1-]", 1000, {}, ZUKE_NO_END_INDEX, -7},
        {"job[1- ]", 1000, {}, ZUKE_NO_END_INDEX, -7},
        {"job[5-3]", 1000, {}, ZUKE_BAD_JOB_NAME, INT_MAX},
        {"job[0]", 1000, {}, ZUKE_BAD_JOB_NAME, INT_MAX},
        {"job[x]", 1000, {}, ZUKE_BAD_JOB_NAME, INT_MAX},
        {"job[1-2,5-]", 1000, {}, ZUKE_IDX_TOO_LARGE, INT_MAX},
        {"job[3-:2]", 1000, {}, ZUKE_IDX_TOO_LARGE, INT_MAX},
        {"job[1-100]", 50, {}, ZUKE_IDX_TOO_LARGE, 100},
        {"job[1-50]", 50, {{1, 50, 1}}, 0, 50},
        {"job[\xc3\xa9]", 1000, {}, ZUKE_BAD_IDX, -7},
        // Three ranges whose element counts pass 2^31 together.
        {"j[1-2147483646,1-2147483646,1-2147483646]", INT_MAX, {}, ZUKE_IDX_TOO_LARGE, INT_MAX},
    };
    for (auto &c : cases) {
        zukerrno = 0;
        Parsed p = parse(c.name, c.maxElements);
        EXPECT_EQ(p.ranges, c.ranges) << c.name;
        EXPECT_EQ(p.null, c.ranges.empty()) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
        EXPECT_EQ(zukerrno, c.error) << c.name;
        EXPECT_EQ(p.limit, c.limit) << c.name;
    }
    zukerrno = 0;
    freeIdxList(NULL);
}

TEST(CondensedHosts, ExpansionAndErrorNumbers)
{
    int count = 0, result = -1;
    char **names = expandCondensedHosts("h[1-3]", &count, 100, &result);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(names[2], "h3");
    freeNames(names, count);

    zukerrno = 0;
    count = 0;
    EXPECT_EQ(expandCondensedHosts("h[x]", &count, 100, &result), nullptr);
    EXPECT_GE(result, 341);
    EXPECT_LE(result, 349);
    EXPECT_EQ(zukerrno, result);

    zukerrno = 0;
    // Returns the number of hosts without building a list. Its error goes to result alone, and
    // zukerrno stays 0.
    EXPECT_EQ(checkHostPattern("h[1-4]", &result), 4);
    EXPECT_EQ(checkHostPattern("h[x]", &result), -1);
    EXPECT_EQ(zukerrno, 0);

    count = 0;
    names = multi_range_to_single_range("h[1-2]", &count, 100, &result);
    ASSERT_NE(names, nullptr);
    freeNames(names, count);
    // A count of 0 starts afresh; otherwise the base routine would append to
    // the array just freed.
    count = 0;
    EXPECT_EQ(multi_range_to_single_range("h[x]", &count, 100, &result), nullptr);
    EXPECT_EQ(zukerrno, result);
    zukerrno = 0;
}

TEST(CondensedHosts, ReentrantExpansionReportsEveryFailure)
{
    char **names = NULL;
    int count = 0, result = -1;
    // The limit of 3 applies to the list as a whole, since later calls add to names and count.
    ASSERT_EQ(expandCondensedHosts_r("a[1-2]", &count, 3, &result, &names), 0);
    EXPECT_EQ(count, 2);
    // A bad later pattern fails although the list still holds the names of
    // the first one.
    zukerrno = 0;
    EXPECT_EQ(expandCondensedHosts_r("b[x]", &count, 3, &result, &names), -1);
    EXPECT_NE(result, 0);
    EXPECT_EQ(zukerrno, result);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(count, 2);

    // Passing the caller's limit.
    zukerrno = 0;
    // Two names are held already, and two more would make 4, one past the limit.
    EXPECT_EQ(expandCondensedHosts_r("b[1-2]", &count, 3, &result, &names), -1);
    EXPECT_EQ(result, 375);
    EXPECT_EQ(zukerrno, 375);
    // The test does not rely on the list surviving this failure, so it frees whatever is left.
    if (names != NULL)
        freeNames(names, count);
    zukerrno = 0;
}
