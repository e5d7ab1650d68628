#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "zuk.h"
#include "zuk.resreq.h"

namespace {

// Runs a checker on a writable copy and checks that the copy comes back
// byte for byte.
int check(int (*fn)(char *, float *, int), const char *text, float max[2], int options = 0x67)
{
    std::vector<char> buf(text, text + strlen(text) + 1);
    int rc = fn(buf.data(), max, options);
    EXPECT_STREQ(buf.data(), text) << "string changed";
    return rc;
}

TEST(CompoundResReq, TermsCountsAndGlobalSame)
{
    struct {
        const char *text;
        int result;
    } cases[] = {
        {"2*{select[a] rusage[mem=100]} + 3*{rusage[mem=200]}", 0},
        {"{4*{select[io]} + 4*{select[compute]}} same[res1]", 0},
        {"same[res1] {4*{select[io]} + 4*{select[compute]}}", 0},
        {"4*{select[io]} + 4*{select[compute]} same[res1]", -1},
        {"same[r] {4*{a} + 4*{b}} same[r]", -1},
        {"{4*{same[res1]} + 4*{same[res1]}} same[res2]", 0},
        {"{1*{a}} same[ : ]", -1},
        {"2*{a} + {b}", 0},
        {"{a} + 2*{b}", -1},
        {"0*{a}", -1},
        {"2*{a} 3*{b}", -1},
        {"2*{a} +", -1},
        {"2*{{a}}", -1},
        {"-2*{a}", -1},
        {"2*{}", -1},
        {"2 {a}", -1},
        {"2147483647*{a} + 1*{b}", -1},
        {"2147483646*{a} + 1*{b}", 0},
        {"99999999999*{a}", -1},
        {"2*{rusage[mem=1 || mem=2]}", -1},
        {"2*{rusage[mem=abc]}", -1},
        {"   ", -1},
        {"same[a] {b", -1},
        {"a", -1},
    };
    for (const auto &c : cases) {
        float max[2] = {0, 0};
        EXPECT_EQ(check(checkCompoundResReq_r, c.text, max), c.result) << c.text;
    }
    float max[2] = {0, 0};
    EXPECT_EQ(check(checkCompoundResReq_r, "2*{select[a] rusage[mem=100]} + 3*{rusage[mem=200]}", max), 0);
    EXPECT_EQ(max[0], 200);
    EXPECT_EQ(checkCompoundResReq_r(nullptr, max, 0), -1);
}

TEST(AlternativeResReq, AlternativesAndDelays)
{
    struct {
        const char *text;
        int result;
    } cases[] = {
        {"{a} || {b}@5 || {c}@5", 0},
        {"{a}@5 || {b}", -1},
        {"{a} || {b}@5 || {c}@3", -1},
        {"{a}@0 || {b}", 0},
        {"{a} || {b} @ 7", 0},
        {"{a} || {b}@", -1},
        {"{a} || {1*{b} + 1*{c}}", 0},
        {"{{1*{b} + 1*{c}} same[res1]} || {a}", 0},
        {"{same[res1] {1*{b} + 1*{c}}} || {a}", 0},
        {"{same[x] {{a}}} || {b}", 0},
        {"{2*{select[a]}} || {b}", 0},
        {"{2*{a}} || {3 {b}}", -1},
        {"{a} || {rusage[mem=1 || mem=2]}", -1},
        {"{a} || {b} x", -1},
        {"{a} ||", -1},
        {"{a} || {}", -1},
        {"{a} || {b}@99999999999", -1},
        {"{a} | {b}", -1},
        {"{a} || {x}{1*{b} + 1*{c}} same[r]}@5", -1},
        {"a", -1},
    };
    for (const auto &c : cases) {
        float max[2] = {0, 0};
        EXPECT_EQ(check(checkAlternativeResReq_r, c.text, max), c.result) << c.text;
    }
    float max[2] = {0, 0};
    EXPECT_EQ(check(checkAlternativeResReq_r, "{rusage[mem=5]} || {2*{rusage[mem=9]} + 1*{b}}", max), 0);
    EXPECT_EQ(max[0], 9);
    // With 0x8 only the sections are located, inside alternatives too.
    EXPECT_EQ(check(checkAlternativeResReq_r, "{a} || {rusage[mem=1 || mem=2]}", max, 0x6f), 0);
    EXPECT_EQ(checkAlternativeResReq_r(nullptr, max, 0), -1);
}

TEST(AlternativeResReq, EndOfAlternative)
{
    const char *s = "{a}@ 12 || {b}";
    EXPECT_EQ(isEndOfAlt_r(s, s + 8), 1);
    EXPECT_EQ(isEndOfAlt_r(s, s + strlen(s)), 1);
    const char *t = "{rusage[m=1 || m=2]}";
    EXPECT_EQ(isEndOfAlt_r(t, t + 12), 0);
    EXPECT_EQ(isGlobalSame_r("  same [ a:b ]  "), 1);
    EXPECT_EQ(isGlobalSame_r("same[]"), 0);
    EXPECT_EQ(isGlobalSame_r("same[a] x"), 0);
    EXPECT_EQ(isGlobalSame_r(nullptr), 0);
}

// Every allocation failed in turn. A strict parse reports the failure
// (-5 for memory, or -1); the checkers fail on their own allocations and,
// when a strict attempt failed for memory, leave the verdict to the lenient
// retry, as for any failure of the strict attempt. The caller's text always
// comes back whole.
TEST(AlternativeResReq, EveryFailedAllocation)
{
    const char *text = "{{2*{select[a] rusage[mem=5]} + 1*{rusage[mem=9]}} same[res1]} || {select[b]}@5";
    const char *simple = "select[a] rusage[mem=(5 6):swp=1] same[r]";
    float max[2] = {0, 0};
    ASSERT_EQ(check(checkAlternativeResReq_r, text, max), 0);
    ASSERT_EQ(parseResReq_r(simple, max, RESREQ_PARSE_USAGE | RESREQ_PARSE_STRICT), 0);
    int rc = 0;
    long total = allocfail::eachFailure(
        [&] { rc = parseResReq_r(simple, max, RESREQ_PARSE_USAGE | RESREQ_PARSE_STRICT); },
        [&](long n) { EXPECT_LT(rc, 0) << "allocation " << n; });
    EXPECT_GE(total, 3);
    bool whole = true;
    int failed = 0;
    total = allocfail::eachFailure(
        [&] {
            std::vector<char> buf;
            {
                allocfail::Paused p;
                buf.assign(text, text + strlen(text) + 1);
            }
            float m[2] = {0, 0};
            rc = checkAlternativeResReq_r(buf.data(), m, 0x67);
            whole = strcmp(buf.data(), text) == 0;
        },
        [&](long n) {
            EXPECT_TRUE(rc == 0 || rc == -1) << "allocation " << n << ": " << rc;
            EXPECT_TRUE(whole) << "allocation " << n;
            failed += rc < 0;
        });
    EXPECT_GT(total, 5);
    EXPECT_GT(failed, 0);
}

}  // namespace
