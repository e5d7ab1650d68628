/*
 * Drives the shared scanner through its globals: a test points yybuff at a text and calls yylex
 * until it returns 0, reading each token's text from the token buffer. Other tests cover the lists
 * that own parser allocations and the verdicts of checkNameSpec. The line counter yylineno also
 * outlives a test, so tests that check it after scanning set it to 1 first.
 */
#include <gtest/gtest.h>
#include "zo.h"
#include "callex.h"

#include <string>
#include <vector>

namespace {

// Codes of every token up to the end, with the token buffer after each.
struct Scanned {
    std::vector<int> codes;
    std::vector<std::string> texts;
};

// Copies token into a std::string after each call, because the next yylex may overwrite that
// shared buffer. Only yybuff is set here; a caller that cares about yylineno sets it itself.
Scanned scanAll(const char *text)
{
    Scanned s;
    yybuff = text;
    for (int code; (code = yylex()) != 0; ) {
        s.codes.push_back(code);
        s.texts.push_back(token);
    }
    return s;
}

TEST(ExpressionScanner, TokenSequences)
{
    struct Case {
        const char *text;
        std::vector<int> codes;
    } cases[] = {
        {"mon-fri", {YT_MON, '-', YT_FRI}},
        {"MONDAY Sunday", {YT_MON, YT_SUN}},
        {"cal@user", {YT_NAME, '@', YT_NAME}},
        {"a_b9", {YT_NAME}},
        {"#12 foo", {YT_INTEGER, YT_NAME}},
        {"Dates(1/2/2020)", {YT_LPAREN, YT_LPAREN, YT_INTEGER, '/', YT_INTEGER, '/',
                             YT_INTEGER, YT_RPAREN}},
        {"||&&<=>===", {YT_OR, YT_AND, YT_LE, YT_GE, YT_EQ}},
        {"1..5", {YT_REAL, '.', YT_INTEGER}},
        {"1 .. 5", {YT_INTEGER, YT_DOTDOT, YT_INTEGER}},
        {"/* a */ x /* b */ y", {YT_NAME}},
        {"/* open x", {'/', '*', YT_NAME, YT_NAME}},
        {"'abc' x", {YT_STRING, YT_NAME}},
        {"'open\n'", {'\'', YT_NAME, '\''}},
        {"\"a\"b\" c", {YT_STRING, YT_NAME}},
        {"yy fy week month quarter day h m range zzzz",
         {YT_YY, YT_FY, YT_WEEK, YT_MONTH, YT_QUARTER, YT_DAY, YT_HOUR, YT_MINUTE,
          YT_RANGE, YT_RPAREN}},
        {"jan FEBRUARY may dec", {YT_JAN, YT_FEB, YT_MAY, YT_DEC}},
        {"\r\xe9", {YT_MAR, 0xe9}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scanAll(c.text).codes, c.codes) << c.text;
}

TEST(ExpressionScanner, TokenTextKeepsNamesNumbersAndStrings)
{
    Scanned s = scanAll("Holidays 12 'q s' 3.5 mon &");
    ASSERT_EQ(s.codes.size(), 6u);
    EXPECT_EQ(s.texts[0], "Holidays");
    EXPECT_EQ(s.texts[1], "12");
    EXPECT_EQ(s.texts[2], "'q s'");
    EXPECT_EQ(s.texts[3], "3.5");
    EXPECT_EQ(s.texts[4], "3.5");   // keywords leave the buffer alone
    EXPECT_EQ(s.codes[5], YT_NAME);
    EXPECT_EQ(s.texts[5], "3.5");   // so does "&", whose code is NAME's
}

TEST(ExpressionScanner, LongRunsSplitAt200Characters)
{
    // 450 characters come out as 200, 200 and 50.
    yylineno = 1;
    std::string word(450, 'x');
    Scanned s = scanAll(word.c_str());
    ASSERT_EQ(s.codes.size(), 3u);
    EXPECT_EQ(s.texts[0].size(), 200u);
    EXPECT_EQ(s.texts[2].size(), 50u);
    EXPECT_EQ(yylineno, 1);
}

TEST(ExpressionScanner, CountsLinesAndNeverPassesTheEnd)
{
    // Two newlines lift the count from 1 to 3 by the time b is read. At the end yybuff rests on
    // the terminator, text + 4, and further calls return 0 without moving it.
    yylineno = 1;
    const char *text = "a\n\nb";
    yybuff = text;
    EXPECT_EQ(yylex(), YT_NAME);
    EXPECT_EQ(yylex(), YT_NAME);
    EXPECT_EQ(yylineno, 3);
    EXPECT_EQ(yylex(), 0);
    EXPECT_EQ(yylex(), 0);
    EXPECT_EQ(yybuff, text + 4);
    yylineno = 1;
}

TEST(ExpressionScanner, AllocationListsHandOverOrFree)
{
    allocLink *head = NULL;
    void *a = yyalloc(&head, 16);
    void *b = yyalloc(&head, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(head->obj, b);
    yyfree(&head, a);            // not freed a second time below
    // Releases b, which is still listed, and empties the list.
    yparseFail(&head);
    EXPECT_EQ(head, nullptr);

    void *kept = yyalloc(&head, 8);
    // Drops the list but not the object, which now belongs to the caller and is freed below.
    yparseSucc(&head);
    EXPECT_EQ(head, nullptr);
    free(kept);
}

TEST(CalendarNameCheck, ValidAndInvalidNames)
{
    struct Case {
        const char *name;
        int valid;
        const char *message;
    } cases[] = {
        {"holidays", 1, ""},
        {"holidays@admin", 1, ""},
        {"", 0, "Name is invalid: \"\""},
        {"mon", 0, "Name cannot be name of week: \"mon\""},
        {"March", 0, "Name cannot be name of month: \"March\""},
        {"1abc", 0, "Name cannot start with digits: \"1abc\""},
        {"week", 0, "Name cannot be reserved word: \"week\""},
        {"'q'", 0, "Name cannot be reserved word: \"'q'\""},
        {"cal@1", 0, "User name is wrong: \"1\""},
        {"a b", 0, "Name is invalid: \"a b\""},
        {"-x", 0, "Name is invalid: \"-x\""},
    };
    for (const Case &c : cases) {
        // Starts as NULL so that the assertion shows a message is set for valid names too, as an
        // empty text.
        char *message = NULL;
        EXPECT_EQ(checkNameSpec(c.name, &message), c.valid) << c.name;
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(yylineno, 1);
    }
}

} // namespace
