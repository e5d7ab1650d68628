/*
 * Converts 64-bit job ids to text and back. The upper half of an id holds the index and the lower
 * half the number; one pair of functions prints "number[index]", another prints the whole value as
 * a plain decimal, and zuk_str2jobid reads the first form. Expected decimals come from Python,
 * whose integers do not overflow.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "test_support.h"
#include "zuk.h"

namespace {

// The halves are joined as unsigned values, so a high half with its top bit set, such as
// 0x80000005, shifts without signed overflow.
int64_t id(uint32_t high, uint32_t low)
{
    return (int64_t)(((uint64_t)high << 32) | low);
}

// The expression is placed inside single quotes for the shell, so it must not contain one itself.
std::string python(const char *expr)
{
    std::string out = testsupport::run(std::string("python3 -c 'print(") + expr + ")'");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

TEST(JobIdText, PrintsNumberAndMaskedIndex)
{
    // The top bit of the high half is masked off before printing: 0x80000005 shows [5], and
    // 0x80000000 leaves index 0, which has no brackets. The low half prints as signed, so
    // 0xffffffff shows -1. The id -1 prints bare, although its masked index would not be 0.
    struct {
        int64_t id;
        const char *text;
    } cases[] = {
        {id(0, 1234), "1234"},
        {id(7, 1234), "1234[7]"},
        {id(0x80000000u, 1234), "1234"},
        {id(0x80000005u, 1234), "1234[5]"},
        {-1, "-1"},
        {id(0, 0xffffffffu), "-1"},
        {id(5, 0xffffffffu), "-1[5]"},
        {id(0x7fffffffu, 0x7fffffffu), "2147483647[2147483647]"},
    };
    for (auto &c : cases) {
        EXPECT_STREQ(zuk_jobid2str(c.id), c.text) << c.text;
        char buf[ZUK_JOBID_TEXT_LEN];
        EXPECT_STREQ(zuk_jobid2str_r(c.id, buf), c.text);
    }
    // The static form is overwritten by the next call; the _r form is not.
    char keep[ZUK_JOBID_TEXT_LEN];
    char *first = zuk_jobid2str_r(id(1, 10), keep);
    // This pointer refers to the shared buffer, so after the next call it reads 30[3] and no
    // longer 20[2].
    char *shared = zuk_jobid2str(id(2, 20));
    zuk_jobid2str(id(3, 30));
    EXPECT_STREQ(first, "10[1]");
    EXPECT_STREQ(shared, "30[3]");
}

TEST(JobIdText, DecimalFormAgreesWithPython)
{
    // 5 * 2^32 + 123 is 21474836603.
    EXPECT_EQ(std::string(zuk_jobidinstr(id(5, 123))), python("5*2**32+123"));
    char buf[ZUK_JOBID_TEXT_LEN];
    EXPECT_STREQ(zuk_jobidinstr_r(-1, buf), "-1");
    EXPECT_EQ(std::string(zuk_jobidinstr_r(INT64_MIN, buf)), python("-2**63"));
}

TEST(JobIdText, ReadsTheFormattedInputForms)
{
    // Reading stops at the first character that does not fit, so "12abc" gives 12 and "12[3"
    // passes without its bracket. Blanks may lead a number or an index, but "12 [3]" fails. A
    // number of zero or less and a negative index give -1.
    struct {
        const char *text;
        int64_t id;
    } cases[] = {
        {"1234", id(0, 1234)}, {"1234[7]", id(7, 1234)}, {"  12", id(0, 12)},
        {"12abc", id(0, 12)},  {"12[3", id(3, 12)},      {"5[0]", id(0, 5)},
        {"5[ 2]", id(2, 5)},   {"0", -1},                {"-3", -1},
        {"12[-1]", -1},        {"abc", -1},              {"4[x]", -1},
        {"", -1},              {"12 [3]", -1},           {"x[3]", -1},
        // Beyond a signed 32-bit int: rejected, never wrapped.
        {"4294967297", -1},    {"12[4294967296]", -1},  {"2147483647", id(0, 2147483647)},
    };
    for (auto &c : cases)
        EXPECT_EQ(zuk_str2jobid(c.text), c.id) << c.text;
    EXPECT_EQ(zuk_str2jobid(NULL), -1);
    EXPECT_EQ(zuk_str2jobid(zuk_jobid2str(id(9, 77))), id(9, 77));
}
