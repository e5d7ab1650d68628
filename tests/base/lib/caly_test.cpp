/*
 * Checks how calendar expressions become trees. calCreate returns a calExpr whose type selects
 * what hangs below it: two operands for CAL_AND and CAL_OR, one for CAL_NOT, a listSet for
 * CAL_DATES, or a calAtom with years, periods and days for CAL_ATOM. A refused text gives NULL,
 * with the reason in the globals calerrno and yyerr. Calendar names are resolved through the
 * callbacks in kvd_func, which the fixture clears after each test.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "callex.h"

#include <string>
#include <vector>

namespace {

// Parses with records built, whatever calCreate would refuse.
int parseOnly(const char *text, calExpr **tree)
{
    *tree = NULL;
    // calparse is called directly here, so the scanner position, line count and error code must be
    // set first; stale values from an earlier parse would otherwise show up in the results.
    yybuff = text;
    yylineno = 1;
    calerrno = 0;
    return calparse(tree, 2);
}

std::vector<int> setValues(const listSet *s)
{
    std::vector<int> out;
    for (; s != NULL; s = s->next)
        out.push_back(s->value);
    return out;
}

// kvd_func is global, so callbacks set by one test would still be called in the next if they were
// not cleared here.
class CalendarExpression : public ::testing::Test {
protected:
    void TearDown() override
    {
        kvd_func.freeCal = NULL;
        kvd_func.getCal = NULL;
        collectFreeSet();
    }
};

TEST_F(CalendarExpression, SpecimensParse)
{
    // 2020/2/31 is accepted: the day is not checked against the length of its month, while day 32
    // is refused further down.
    const char *texts[] = {
        "mon-fri", "yy(2020):jan-mar:mon", "fy(*):week(1):day(1)",
        "(2020/1/1, 2020/12/25)", "range(2020/1/1, 2020/6/30):mon", "*:*:1-5,15",
        "2020-2021:month(1,*,2):mon(1)", "mon(2),fri", "yy(2020):week(2):mon",
        "(2020/2/31)", "yy(2020,2022,1):quarter:*", "*:jan,mar-:*", "day(-1)",
        "Dates(2020/2/31)zzzz", "!(mon) || (tue && wed)",
    };
    for (const char *text : texts) {
        calExpr *tree = calCreate(text, "u1");
        EXPECT_NE(tree, nullptr) << text << ": " << yyerr;
        EXPECT_EQ(calerrno, 0) << text;
        freeCalExpr(tree);
    }
    // The grammar accepts this text, so the return code is 0, but no callback can resolve
    // "holidays" and calerrno becomes 4. calCreate would refuse it.
    calExpr *tree = NULL;
    EXPECT_EQ(parseOnly("!holidays && mon-fri", &tree), 0) << yyerr;
    EXPECT_EQ(calerrno, 4);
    freeCalExpr(tree);
}

TEST_F(CalendarExpression, AtomParts)
{
    calExpr *e = calCreate("yy(2020):jan-mar:mon(2)", NULL);
    ASSERT_NE(e, nullptr) << yyerr;
    ASSERT_EQ(e->type, CAL_ATOM);
    calAtom *a = (calAtom *) e->left;
    ASSERT_NE(a->years, nullptr);
    EXPECT_EQ(a->years->type, 2);
    indexData *years = (indexData *) a->years->data;
    EXPECT_EQ(years->start, 2020);
    EXPECT_EQ(years->end, 2020);
    ASSERT_NE(a->periods, nullptr);
    EXPECT_EQ(a->periods->type, 14);
    // Month names in a period count from 1 here, so jan-mar is 1 to 3.
    EXPECT_EQ(a->periods->index->start, 1);
    EXPECT_EQ(a->periods->index->end, 3);
    ASSERT_NE(a->days, nullptr);
    EXPECT_EQ(a->days->type, 1);
    // A single number in parentheses fills both ends of the index, so mon(2) gives 2 to 2.
    EXPECT_EQ(a->days->index->start, 2);
    EXPECT_EQ(a->days->index->end, 2);
    freeCalExpr(e);

    // Number ranges become specs in reverse order; fiscal selections turn
    // into types 1 and 4.
    e = calCreate("fy(*),fy(2021):*:1-5,15", NULL);
    ASSERT_NE(e, nullptr) << yyerr;
    a = (calAtom *) e->left;
    EXPECT_EQ(a->years->type, 4);
    EXPECT_EQ(a->years->next->type, 1);
    EXPECT_EQ(a->periods->type, 15);
    EXPECT_EQ(a->days->type, 7);
    EXPECT_EQ(a->days->index->start, 15);
    EXPECT_EQ(a->days->next->index->start, 1);
    EXPECT_EQ(a->days->next->index->end, 5);
    freeCalExpr(e);

    e = calCreate("(2020/12/25, 20/1/1, 2020/12/25)", NULL);
    ASSERT_NE(e, nullptr) << yyerr;
    EXPECT_EQ(e->type, CAL_DATES);
    // A date is stored as year * 10000 + month * 100 + day with months from 0: 2020/12/25 is
    // 20201125. The year 20 is read as 1920, giving 19200001. The set comes out ascending and
    // without the duplicate.
    EXPECT_EQ(setValues((listSet *) e->left), (std::vector<int>{19200001, 20201125}));
    freeCalExpr(e);

    e = calCreate("range(2020/1/1):*:*", NULL);
    ASSERT_NE(e, nullptr) << yyerr;
    a = (calAtom *) e->left;
    EXPECT_EQ(a->years->type, 5);
    EXPECT_EQ(((dateRange *) a->years->data)->from, 20200001);
    // With no second date the range stays open at its end.
    EXPECT_EQ(((dateRange *) a->years->data)->to, CAL_OPEN_END);
    freeCalExpr(e);
}

TEST_F(CalendarExpression, OperatorsGroupToTheRight)
{
    // a || b && c is a or (b and c); "!" takes everything after it.
    calExpr *e = calCreate("mon || tue && wed", NULL);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, CAL_OR);
    EXPECT_EQ(((calExpr *) e->left)->type, CAL_ATOM);
    EXPECT_EQ(((calExpr *) e->right)->type, CAL_AND);
    freeCalExpr(e);

    // && does not bind tighter than ||: the first operator becomes the root and everything after
    // it the right operand, so this is mon and (tue or wed).
    e = calCreate("mon && tue || wed", NULL);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, CAL_AND);
    EXPECT_EQ(((calExpr *) e->right)->type, CAL_OR);
    freeCalExpr(e);

    e = calCreate("!mon && tue", NULL);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, CAL_NOT);
    EXPECT_EQ(((calExpr *) e->left)->type, CAL_AND);
    freeCalExpr(e);

    e = calCreate("(!mon) && tue", NULL);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, CAL_AND);
    EXPECT_EQ(((calExpr *) e->left)->type, CAL_NOT);
    freeCalExpr(e);
}

TEST_F(CalendarExpression, RefusedTexts)
{
    struct Case {
        const char *text;
        int calerrno;
        const char *message;
    } cases[] = {
        {"jan:mon", 5, "[error 1] line 1 near \"jan:mon\":  syntax error"},
        {"week(2)", 5, "[error 1] line 1 near \"week(2)\":  syntax error"},
        {"mon(", 5, "[error 1] line 0:  syntax error"},
        {"mon fri", 5, "[error 1] line 1 near \"fri\":  syntax error"},
        {"(2020/13/1)", 2, " month error <13>"},
        {"(2020/1/32)", 3, " day error <32>"},
        {"*:0:*", 2, " month error <0>"},
        {"*:3-13:*", 2, " month error <3-13>"},
        {"*:mar-jan:*", 2, " month error <2-0>"},
        {"1800-2020:*:*", 1, "Invalid Year spec 1800-2020 \n"},
        {"yy(1899):*", 1, "Invalid Year spec 1899 "},
        {"2021-2020:*:*", 5, " range error <2021-2020>"},
        {"*:*:5-3", 3, " day error <5-3>"},
        {"*:*:0", 3, " day error <0>"},
        {"fri-mon", 3, " week day error <5-1>"},
        {"holidays", 4, "calendar invalid/non-exist <holidays>"},
        {"mon(1,5,0)", 5, " step error <0>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(calCreate(c.text, "u1"), nullptr) << c.text;
        EXPECT_EQ(calerrno, c.calerrno) << c.text;
        EXPECT_STREQ(yyerr, c.message) << c.text;
        // A failed parse leaves the line count back at 1, so the next text starts clean.
        EXPECT_EQ(yylineno, 1);
    }
}

TEST_F(CalendarExpression, TextAfterAWholeExpressionKeepsTheTree)
{
    calExpr *tree = NULL;
    // The tree is stored once a whole expression has been read, before the stray x is found. The
    // return code is 1, yet the caller owns a tree and must free it.
    EXPECT_EQ(parseOnly("(2020/1/1) x", &tree), 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type, CAL_DATES);
    freeCalExpr(tree);
    // A date set of a text that fails before its end is released too.
    EXPECT_EQ(parseOnly("(2020/1/1) && (", &tree), 1);
    EXPECT_EQ(tree, nullptr);
}

TEST_F(CalendarExpression, StackLimitOfThreeHundredEntries)
{
    // The loop adds 148 items to the first, making 149, which still parses. One more overflows the
    // stack, which fits two entries per item against a limit of 300.
    std::string ok = "mon";
    for (int i = 1; i < 149; i++)
        ok += ",mon";
    calExpr *e = calCreate(ok.c_str(), NULL);
    EXPECT_NE(e, nullptr) << yyerr;
    freeCalExpr(e);
    std::string over = ok + ",mon";
    EXPECT_EQ(calCreate(over.c_str(), NULL), nullptr);
    EXPECT_EQ(calerrno, 5);
    EXPECT_NE(std::string(yyerr).find("yacc stack overflow"), std::string::npos) << yyerr;
}

// A host program's calendars: one known by its qualified name.
calRecord known = {};
// Both logs are globals because the callbacks are plain functions that get no context argument;
// the test clears them before use.
std::vector<std::string> lookups;
std::vector<calRecord *> released;

// Logs each name before answering, so failed attempts and their order are visible too.
calRecord *lookup(const char *name)
{
    lookups.push_back(name);
    return std::string(name) == "hol@SYS" ? &known : NULL;
}

// Only records the call. known is a global object, so there is nothing to free, and its refCount
// is left alone.
void release(calRecord *cal)
{
    released.push_back(cal);
}

TEST_F(CalendarExpression, ReferencesGoThroughTheHostCallbacks)
{
    kvd_func.getCal = lookup;
    kvd_func.freeCal = release;
    known.status = 0;
    known.refCount = 0;
    lookups.clear();
    released.clear();

    calExpr *e = calCreate("hol@SYS(2)", "u1");
    ASSERT_NE(e, nullptr) << yyerr;
    calExpr *f = calCreate("hol", "u1");
    ASSERT_NE(f, nullptr) << yyerr;
    // The qualified name is asked for once. The bare "hol" is tried as written, then with the user
    // u1, then with SYS, where it is found.
    EXPECT_EQ(lookups, (std::vector<std::string>{"hol@SYS", "hol", "hol@u1", "hol@SYS"}));
    // One reference for each of the two trees; freeing each tree later calls release once.
    EXPECT_EQ(known.refCount, 2);
    dayData *d = ((calAtom *) e->left)->days;
    EXPECT_EQ(d->type, 11);
    EXPECT_STREQ(d->calName, "hol@SYS");
    EXPECT_EQ(d->calendar, &known);
    EXPECT_EQ(d->index->start, 2);
    freeCalExpr(e);
    freeCalExpr(f);
    EXPECT_EQ(released, (std::vector<calRecord *>{&known, &known}));

    EXPECT_EQ(calCreate("nothere", "u1"), nullptr);
    EXPECT_EQ(calerrno, 4);
    EXPECT_STREQ(yyerr, "calendar invalid/non-exist <nothere>");

    // A negative status makes a calendar unusable even though the lookup finds it: calCreate fails
    // with the same code as for an unknown name, and createCalRef returns NULL.
    known.status = -1;
    EXPECT_EQ(calCreate("hol", "u1"), nullptr);
    EXPECT_EQ(calerrno, 4);
    EXPECT_EQ(createCalRef(&known), nullptr);
    EXPECT_EQ(createCalRef(NULL), nullptr);
}

TEST_F(CalendarExpression, OverlongQualifiedNamesAreRefused)
{
    // 200 characters is the longest run the scanner keeps as one token, so each half stays whole
    // and the joined name has 401 characters.
    std::string name(200, 'a');
    std::string text = name + "@" + name;
    EXPECT_EQ(calCreate(text.c_str(), NULL), nullptr);
    EXPECT_EQ(calerrno, 4);
}

} // namespace
