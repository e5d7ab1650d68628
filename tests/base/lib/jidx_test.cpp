/*
 * Checks idxparse, which reads an index expression such as "[1-10:2,15]%5" into a linked list of
 * start, end and step plus a separate limit. The parse helper sets the scanner's globals, runs the
 * parser and moves the list into a vector, so the tests compare plain values. Failures show in the
 * return code, in yyerr and in idxerrno.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "callex.h"

#include <string>
#include <vector>

namespace {

struct Range {
    int start, end, step;
    bool operator==(const Range &o) const { return start == o.start && end == o.end && step == o.step; }
};

struct Parsed {
    int rc;
    std::vector<Range> ranges;
    int limit;
};

// The limit starts at -7 and idxerrno at the given preset, so a value the parser did not write can
// be told apart. With preset 9, a boundary error changes idxerrno to 1 while a syntax error leaves
// 9.
Parsed parse(const char *text, int presetErrno = 0)
{
    idxList *list = NULL;
    Parsed p;
    p.limit = -7;
    idxerrno = presetErrno;
    // The shared scanner keeps its line count and pushback after a parse
    // that succeeded: a caller starts each text from line 1, as calCreate does.
    yylineno = 1;
    yysptr = yysbuf;
    yybuff = text;
    p.rc = idxparse(&list, &p.limit);
    // Runs after a failed parse too, since a list may have been handed over by then. next is read
    // before the node is freed.
    while (list != NULL) {
        idxList *next = list->next;
        p.ranges.push_back({list->start, list->end, list->step});
        free(list);
        list = next;
    }
    return p;
}

TEST(IndexExpression, RangesStepsAndLimits)
{
    // Serves as the end of an open range and as the value of numbers too large for an int, such as
    // 99999999999.
    const int open = 2147483647;
    // A missing start reads as 1 and a missing step as 1, so [-5] is 1 to 5. Elements keep their
    // written order, as [7,2,9] shows.
    struct Case {
        const char *text;
        std::vector<Range> ranges;
        int limit;
    } cases[] = {
        {"[1-10:2,15]%5", {{1, 10, 2}, {15, 15, 1}}, 5},
        {"[3-]", {{3, open, 1}}, -7},
        {"[-5]", {{1, 5, 1}}, -7},
        {"[5:2]", {{5, 5, 2}}, -7},
        {"[3-:2]", {{3, open, 2}}, -7},
        {"[ 1 - 5 ]", {{1, 5, 1}}, -7},
        {"[99999999999]", {{open, open, 1}}, -7},
        {"[1-5]%0", {{1, 5, 1}}, 0},
        {"[1-5]'x'5", {{1, 5, 1}}, 5},
        {"[7,2,9]", {{7, 7, 1}, {2, 2, 1}, {9, 9, 1}}, -7},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.rc, 0) << c.text << ": " << yyerr;
        EXPECT_EQ(p.ranges, c.ranges) << c.text;
        EXPECT_EQ(p.limit, c.limit) << c.text;
        EXPECT_EQ(idxerrno, 0) << c.text;
    }
}

TEST(IndexExpression, Failures)
{
    // The list is handed over only when the whole expression is complete: "[1-5] x" keeps its
    // range, but "[1-5]%" and "[2,0,4]" store nothing, although 2 was valid.
    struct Case {
        const char *text;
        const char *error;
        int idxerrno;
        std::vector<Range> stored;
    } cases[] = {
        {"[0]", "[error 1] line 1 near \"]\":  boundary error", 1, {}},
        {"[5-3]", "[error 1] line 1 near \"]\":  boundary error", 1, {}},
        {"[1-5:0]", "[error 1] line 1 near \"0]\":  boundary error", 1, {}},
        {"[2,0,4]", "[error 1] line 1 near \",4]\":  boundary error", 1, {}},
        {"[]", "[error 1] line 1 near \"]\":  syntax error", 9, {}},
        {"[1,]", "[error 1] line 1 near \"]\":  syntax error", 9, {}},
        {"[1-5]%", "[error 1] line 0:  syntax error", 9, {}},
        {"[-]", "[error 1] line 1 near \"]\":  syntax error", 9, {}},
        {"[1-5] x", "[error 1] line 1 near \"x\":  syntax error", 9, {{1, 5, 1}}},
        {"[1-5]%2]", "[error 1] line 1 near \"]\":  syntax error", 9, {{1, 5, 1}}},
        {"[1\n,x]", "[error 1] line 2 near \"x]\":  syntax error", 9, {}},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text, 9);
        EXPECT_EQ(p.rc, 1) << c.text;
        EXPECT_STREQ(yyerr, c.error) << c.text;
        EXPECT_EQ(idxerrno, c.idxerrno) << c.text;
        EXPECT_EQ(p.ranges, c.stored) << c.text;
        EXPECT_EQ(yylineno, 1);
    }
}

// Writes 1 to n-1 and then last as given, so the list has n elements: n = 3 with "3-" gives
// "[1,2,3-]".
std::string indexList(int n, const char *last)
{
    std::string s = "[";
    for (int i = 1; i < n; i++)
        s += std::to_string(i) + ",";
    return s + last + "]";
}

TEST(IndexExpression, StackLimitOfThreeHundredEntries)
{
    // The temporary string lives until parse returns, which has copied the results out by then.
    Parsed ok = parse(indexList(149, "149").c_str());
    EXPECT_EQ(ok.rc, 0) << yyerr;
    EXPECT_EQ(ok.ranges.size(), 149u);

    Parsed over = parse(indexList(150, "150").c_str());
    EXPECT_EQ(over.rc, 1);
    EXPECT_NE(std::string(yyerr).find("yacc stack overflow"), std::string::npos) << yyerr;
    EXPECT_TRUE(over.ranges.empty());

    // A last element with a hyphen or a step needs one entry more.
    EXPECT_EQ(parse(indexList(148, "148-").c_str()).rc, 0) << yyerr;
    EXPECT_EQ(parse(indexList(149, "149-").c_str()).rc, 1);
    EXPECT_EQ(parse(indexList(149, "149:2").c_str()).rc, 1);
    EXPECT_EQ(parse(indexList(148, "148:2").c_str()).rc, 0) << yyerr;
}

} // namespace
