#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "zuk.h"
#include "zuk.resreq.h"

namespace {

TEST(ResReqClass, ClassifiesByBracesAndOperators)
{
    struct {
        const char *text;
        int code;
    } cases[] = {
        {"a & b", 4},
        {"a && b", 0},
        {"a|b", 3},
        {"a ||| b", 3},
        {"{a} || {b}", 2},
        {"{a}", 1},
        {"{a", -1},
        {"a}", -1},
        {"a || b", 0},
        {"{a} || b", 1},
        {"select[type==any] rusage[mem=100:swp=50]", 0},
        // The '|' inside an affinity section does not count.
        {"affinity[core(1,exclusive=(core,alljobs|injob))] rusage[mem=10]", 0},
        {"affinity [x|y] {a}", 1},
        // Without its ']' the affinity text is tested as it stands, and
        // single bars are not looked for.
        {"affinity[a|b", 0},
        {"affinity[a&b", 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkResReqStr_r(c.text), c.code) << c.text;
    EXPECT_EQ(isAltResReq_r(nullptr), 0);
    EXPECT_EQ(isAltResReq_r(""), 0);
    EXPECT_EQ(isAltResReq_r("{a}@5 ||  {b}"), 1);
}

TEST(ResReqCheck, UsageSectionsAndTheirMaxima)
{
    struct {
        const char *text;
        int options;
        int result;
        float mem, swp;
    } cases[] = {
        {"select[type==any] rusage[mem=100:swp=50]", 0x67, 0, 100, 50},
        {"mem>100 rusage[mem=(100 200 300)]", 0x67, 0, 300, 0},
        {"rusage[mem=-1]", 0x67, -1, 0, 0},
        {"rusage[mem=2147483648]", 0x67, -1, 0, 0},
        {"rusage[mem=2147483520]", 0x67, 0, 2147483520.0f, 0},
        {"rusage[swap=7]", 0x67, 0, 0, 7},
        {"rusage[duration=2h]", 0x67, 0, 0, 0},
        {"rusage[duration=90]", 0x67, 0, 0, 0},
        {"rusage[duration=1.5]", 0x67, 0, 0, 0},
        {"rusage[duration=1.5h]", 0x67, -1, 0, 0},
        {"rusage[duration=(10 20m 1h)]", 0x67, 0, 0, 0},
        {"rusage[duration=(10 -5)]", 0x67, -1, 0, 0},
        {"rusage[duration=(10 .5)]", 0x67, -1, 0, 0},
        {"rusage[duration=(10 5x)]", 0x67, -1, 0, 0},
        {"rusage[duration=(10 5]", 0x67, -1, 0, 0},
        {"rusage[duration=-5]", 0x67, 0, 0, 0},
        {"rusage[mem=100:threshold=(1 2)]", 0x67, -1, 100, 0},
        {"rusage[mem=100:threshold=1]", 0x67, 0, 100, 0},
        {"rusage[mem:100]", 0x67, -1, 0, 0},
        {"rusage[mem=abc]", 0x67, -1, 0, 0},
        {"rusage[mem=abc]", 0x6f, 0, 0, 0},
        {"rusage[mem=()]", 0x67, -1, 0, 0},
        {"rusage[-mem=5]", 0x67, 0, 5, 0},
        {"rusage[mem=1] rusage[mem=2]", 0x67, 0, 1, 0},
        {"rusage[mem=100] xyz", 0x67, 0, 100, 0},
        {"rusage[mem=100", 0x67, -1, 0, 0},
        {"rusage[mem=100 || mem=200]", 0x67, 0, 200, 0},
        {"rusage[mem=100 || mem=200]", 0x77, -1, 0, 0},
        {"rusage[mem=100 || mem=200]", 0x7f, 0, 0, 0},
        {"rusage[mem=100 ||| mem=200]", 0x67, -1, 0, 0},
        {"rusage[mem=100 | mem=200]", 0x67, -1, 0, 0},
        {"rusage[mem=10, swp=20,,mem=30]", 0x67, 0, 30, 20},
        {"'rusage[mem=10]'", 0x67, 0, 10, 0},
        {"select[a] order[b] rusage[mem=1] filter[c] span[d] same[e] cu[f] affinity[g]", 0x67, 0, 1, 0},
        {"", 0x67, 0, 0, 0},
    };
    for (const auto &c : cases) {
        float max[2] = {0, 0};
        EXPECT_EQ(checkResReq_r(c.text, max, c.options), c.result) << c.text << " " << std::hex << c.options;
        EXPECT_EQ(max[0], c.mem) << c.text;
        EXPECT_EQ(max[1], c.swp) << c.text;
    }
    // Maxima are only raised.
    float max[2] = {500, 500};
    EXPECT_EQ(checkResReq_r("rusage[mem=100:swp=600]", max, 0x67), 0);
    EXPECT_EQ(max[0], 500);
    EXPECT_EQ(max[1], 600);
}

std::string usageOf(int pieces)
{
    std::string s = "rusage[";
    for (int i = 0; i < pieces; i++)
        s += (i ? "," : "") + std::string("mem=1");
    return s + "]";
}

TEST(ResReqCheck, UsagePiecesAreBounded)
{
    float max[2] = {0, 0};
    EXPECT_EQ(checkResReq_r(usageOf(255).c_str(), max, 0x67), 0);
    EXPECT_EQ(checkResReq_r(usageOf(256).c_str(), max, 0x67), -1);
}

TEST(ResReqSplit, StrictAndLenientSplitters)
{
    char *s[RESREQ_NSECTIONS];
    ASSERT_EQ(parseSection_new_r("  mem>100  rusage[ mem=1 ] span[ptile=2]", s), 0);
    EXPECT_STREQ(s[RESREQ_SECT_SELECT], "mem>100");
    EXPECT_STREQ(s[RESREQ_SECT_RUSAGE], "mem=1");
    EXPECT_STREQ(s[4], "ptile=2");
    EXPECT_STREQ(s[1], "");

    struct {
        const char *text;
        int strict, lenient;
    } cases[] = {
        {"rusage[mem=1] xyz", -1, 0},
        {"rusage[mem=1] rusage[mem=2]", -1, 0},
        {"mem>1 select[a]", -1, 0},
        {"rusage[mem=1", -1, -1},
        {"xrusage[mem=1]", 0, 0},
        {"\"\"", 0, 0},
        {"'", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseSection_new_r(c.text, s), c.strict) << c.text;
        EXPECT_EQ(parseSection_r(c.text, s), c.lenient) << c.text;
    }
    // The strict splitter keeps "xrusage" as plain text; the lenient one
    // finds the keyword inside the word.
    ASSERT_EQ(parseSection_new_r("xrusage[mem=1]", s), 0);
    EXPECT_STREQ(s[RESREQ_SECT_SELECT], "xrusage[mem=1]");
    ASSERT_EQ(parseSection_r("xrusage[mem=1]", s), 0);
    EXPECT_STREQ(s[RESREQ_SECT_SELECT], "x");
    EXPECT_STREQ(s[RESREQ_SECT_RUSAGE], "mem=1");
    EXPECT_EQ(parseSection_new_r(nullptr, s), -1);
    EXPECT_EQ(parseSection_r(nullptr, s), -1);
}

TEST(ResReqValues, NumberAndTimeLists)
{
    float *v = nullptr;
    int n = 0;
    char text1[] = "=(1 2.5   3e2):x";
    char *cur = text1;
    EXPECT_EQ(getMultiVals_r(&cur, &n, &v), 3);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(v[1], 2.5f);
    EXPECT_EQ(v[2], 300.0f);
    EXPECT_STREQ(cur, ":x");

    char text2[] = "=(10 20m 1h 5s)";
    cur = text2;
    EXPECT_EQ(getMultiTimeVals_r(&cur, &n, &v), 0);   // frees the earlier list
    ASSERT_EQ(n, 4);
    EXPECT_EQ(v[0], 600.0f);
    EXPECT_EQ(v[1], 1200.0f);
    EXPECT_EQ(v[2], 3600.0f);
    EXPECT_EQ(v[3], 5.0f);

    // A single negative duration passes the number test: minutes.
    char text4[] = "=-5";
    cur = text4;
    EXPECT_EQ(getMultiTimeVals_r(&cur, &n, &v), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(v[0], -300.0f);

    char text3[] = "=   ";
    cur = text3;
    EXPECT_EQ(getMultiVals_r(&cur, &n, &v), -1);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(getMultiVals_r(nullptr, &n, &v), -1);
    free(v);
}

}  // namespace
