// Host-name patterns: the expression text handed to the compile hook, the
// numeric ranges checked against GNU grep, and the rewriting of patterns
// with several groups or leading zeros.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib.table.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.conf.regexp.h"
#include "zuk.h"

namespace {

std::vector<std::string> compiled;

// The compile hook: the handle is the expression text itself.
char *keepText(const char *text)
{
    compiled.push_back(text);
    return strdup(text);
}

char *refuse(const char *)
{
    return NULL;
}

struct HookSet {
    HookSet(char *(*fn)(const char *) = keepText)
    {
        compiled.clear();
        setRegCompFunc(fn);
    }
    ~HookSet() { setRegCompFunc(NULL); }
};

std::string take(char *text)
{
    std::string out = text != NULL ? text : "(null)";
    free(text);
    return out;
}

std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

}  // namespace

TEST(HostPattern, ListsConvertToOneExpression)
{
    HookSet hook;
    struct {
        const char *list;
        const char *want;
    } cases[] = {
        {"hostA", "^hostA$|^hostA[.].*"},
        {"hostA.example", "^hostA$|^hostA[.].*"},
        {"host*", "^host.*"},
        {"node[1-10]", "^node([1-9]|10)($|[.].*)"},
        {"node[7]", "^node7($|[.].*)"},
        {"n[9:12]", "^n(9|1[0-2])($|[.].*)"},
        {"rack[1-3]n*", "^rack([1-3])n.*"},
        {"node[1-10].x hostB", "^node([1-9]|10).x($|[.].*)|^hostB$|^hostB[.].*"},
        {"node* hostA", "^node.*|^hostA$|^hostA[.].*"},
        {"hostA * hostB", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(take(convertToRegExp(c.list)), c.want) << c.list;
}

TEST(HostPattern, BadListsFailWith249)
{
    HookSet hook;
    for (const char *list : {"node[01-10]", "a[1]b[2]", "node[10-1]", "node[1-10-12]", "n[1-0]", "n[1-]",
                             "n[1234567890]", "n[a-3]"}) {
        zukerrno = ZUKE_NO_MEM;   // left over from an earlier call
        EXPECT_EQ(convertToRegExp(list), nullptr) << list;
        EXPECT_EQ(zukerrno, ZUKE_BAD_REGEXP) << list;
    }
    HookSet no(refuse);
    zukerrno = 0;
    EXPECT_EQ(convertToRegExp("hostA"), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_BAD_REGEXP);
    setRegCompFunc(NULL);
    zukerrno = 0;
    EXPECT_EQ(convertToRegExp("node[1-4]"), nullptr);
    EXPECT_EQ(zukerrno, 0);
}

TEST(HostPattern, RangeWorkedResults)
{
    struct {
        int a, b;
        const char *want;
    } cases[] = {
        {1, 10, "([1-9]|10)"},
        {5, 123, "([5-9]|[1-9][0-9]|12[0-3]|1[0-1][0-9])"},
        {1000, 1234, "1(00[0-9]|0[1-9][0-9]|23[0-4]|2[0-2][0-9]|1[0-9][0-9])"},
        {100, 105, "10([0-5])"},
        {19, 20, "(19|20)"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(rangeToRegex(c.a, c.b), c.want) << c.a << ".." << c.b;
    EXPECT_STREQ(toRegForRange(3, 3), "3");
    EXPECT_STREQ(toRegForRange(0, 9), "[0-9]");
}

// GNU grep -Ex is the oracle: of numbers sampled around and between the
// bounds it must keep exactly those in a..b.
TEST(HostPattern, RangesMatchExactlyTheirNumbers)
{
    std::mt19937 rng(61);
    testsupport::TempDir dir;
    std::string path = dir.file("numbers");
    for (int round = 0; round < 60; round++) {
        int digitsA = 1 + (int)(rng() % 9), digitsB = digitsA + (int)(rng() % (10 - digitsA));
        auto draw = [&](int d) {
            long long lo = 1;
            for (int k = 1; k < d; k++)
                lo *= 10;
            long long hi = lo * 10 - 1;
            if (d == 1)
                lo = 0;
            return lo + (long long)(rng() % (unsigned long long)(hi - lo + 1));
        };
        long long a = draw(digitsA), b = draw(digitsB);
        if (a > b)
            std::swap(a, b);
        if (a == b)
            b = a + 1 > 999999999 ? a : a + 1;
        if (a == b)
            a--;
        std::set<long long> sample;
        for (long long d = -25; d <= 25; d++) {
            for (long long base : {a, b}) {
                if (base + d >= 0 && base + d <= 999999999)
                    sample.insert(base + d);
            }
        }
        for (int i = 0; i < 60; i++)
            sample.insert(a + (long long)(rng() % (unsigned long long)(b - a + 1)));
        for (long long p = 1; p <= 1000000000LL; p *= 10) {
            for (long long v : {p - 1, p, p + 1})
                if (v >= 0 && v <= 999999999)
                    sample.insert(v);
        }
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::string want;
        for (long long v : sample) {
            fprintf(f, "%lld\n", v);
            if (v >= a && v <= b)
                want += std::to_string(v) + "\n";
        }
        fclose(f);
        std::string regex = rangeToRegex((int)a, (int)b);
        std::string got = testsupport::run("grep -Ex '" + regex + "' " + path);
        EXPECT_EQ(got, want) << a << ".." << b << " " << regex;
    }
}

TEST(HostPattern, TextOperationsOfTheConverter)
{
    EXPECT_EQ(take(replaceStringCopy_("a*b*", "*", ".*")), "a.*b.*");
    EXPECT_EQ(take(replaceStringCopy_("abc", "*", ".*")), "abc");
    EXPECT_EQ(supportedRegExp("a[1-2]b"), 1);
    EXPECT_EQ(supportedRegExp("a[1-2"), 1);
    EXPECT_EQ(supportedRegExp("a[1-2]b[3-4]"), 0);
    char name[] = "hostA.example.org";
    EXPECT_EQ(take(changeHostNametoRegExp(name)), "^hostA$|^hostA[.].*");
    EXPECT_EQ(take(regExpHaveRange("rack[1-16]x", 0)), "[1-16]");
    EXPECT_EQ(take(regExpHaveRange("rack[1-16]x", '-')), "[1-16]");
    EXPECT_EQ(take(regExpHaveRange("rack[1-16]x", ':')), "(null)");
    EXPECT_EQ(take(regExpHaveRange("rack]1[", 0)), "(null)");
    EXPECT_EQ(take(regExpHaveRange("rack1", 0)), "(null)");
    struct {
        const char *group;
        const char *want;
    } ranges[] = {
        {"[7]", "7"}, {"[0]", "0"}, {"[07]", "(null)"}, {"[1-1]", "1"}, {"[3-1]", "(null)"},
        {"[1-0]", "(null)"}, {"[1-010]", "(null)"}, {"[1:12]", "([1-9]|1[0-2])"}, {"[1-2-3]", "(null)"},
        {"[1234567890]", "(null)"}, {"[1-]", "(null)"}, {"[0-3]", "([0-3])"},
    };
    for (const auto &r : ranges) {
        char *group = strdup(r.group);
        EXPECT_EQ(take(expandRegExpWithRange(group)), r.want) << r.group;
        free(group);
    }
    EXPECT_EQ(expandRegExpWithRange(NULL), nullptr);
}

TEST(HostPattern, CommaGroupsExpand)
{
    EXPECT_EQ(take(expandMultiplePattern("a[1,2]b", 2)), " a[1]b a[2]b");
    EXPECT_EQ(take(expandMultiplePattern("a[,]", 2)), " a[] a[]");
    EXPECT_EQ(take(expandMultiplePattern("a[1,3]b[5]", 2)), " a[1]b[5] a[3]b[5]");
    EXPECT_EQ(take(expandMultiplePattern("ab", 1)), "(null)");
    char *out = NULL;
    EXPECT_EQ(split_multi_pattern("n[1,2,3]", &out), 3);
    EXPECT_EQ(take(out), "  n[1] n[2] n[3]");
    EXPECT_EQ(split_multi_pattern("n[1-4]", &out), 1);
    EXPECT_EQ(take(out), " n[1-4]");
    EXPECT_EQ(is_multi_range_condensed("a[1]"), 0);
    EXPECT_EQ(is_multi_range_condensed("a[1]b[2]"), 1);
}

TEST(HostPattern, PositiveAndNegativeMembers)
{
    HookSet hook;
    char *pos, *neg;
    EXPECT_EQ(handleRegMember("node[1,3] ~rack[1-2] hostA ~hostB", &pos, &neg), 0);
    EXPECT_EQ(take(pos), "^node1($|[.].*)|^node3($|[.].*)");
    EXPECT_EQ(take(neg), "^rack([1-2])($|[.].*)");
    EXPECT_EQ(handleRegMember("hostA hostB", &pos, &neg), 0);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(neg, nullptr);
    zukerrno = 0;
    EXPECT_EQ(handleRegMember("node[01-10]", &pos, &neg), 0);
    EXPECT_EQ(zukerrno, ZUKE_BAD_REGEXP);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(handleRegMember(NULL, &pos, &neg), -1);
}

TEST(HostPattern, RejectedListsAreRewritten)
{
    HookSet hook;
    char *out = NULL;
    ASSERT_EQ(preprocess_reg_exp("node[01-10] hostA", &out), 1);
    std::string text = take(out);
    EXPECT_EQ(words(text), (std::vector<std::string>{"node0[1-9]", "node[10]", "hostA"})) << text;
    char *pos, *neg;
    zukerrno = 0;
    EXPECT_EQ(handleRegMember(text.c_str(), &pos, &neg), 0);
    EXPECT_EQ(zukerrno, 0);
    EXPECT_EQ(take(pos), "^node0([1-9])($|[.].*)|^node10($|[.].*)");
    free(neg);

    EXPECT_EQ(words(take(adjust_reg_exp("a", "001-100", NULL))),
              (std::vector<std::string>{"a00[1-9]", "a0[10-99]", "a[100]"}));
    EXPECT_EQ(words(take(adjust_reg_exp("n", "1-5", "x"))), (std::vector<std::string>{"n[1-5]x"}));

    ASSERT_EQ(preprocess_reg_exp("r[1-2]n[1-4]", &out), 1);
    text = take(out);
    EXPECT_FALSE(words(text).empty());
    for (const std::string &w : words(text))
        EXPECT_EQ(is_multi_range_condensed(w.c_str()), 0) << text;
    zukerrno = 0;
    EXPECT_EQ(handleRegMember(text.c_str(), &pos, &neg), 0);
    EXPECT_EQ(zukerrno, 0) << text;
    EXPECT_NE(pos, nullptr);
    free(pos);
    free(neg);
}

TEST(HostPattern, LeadingZeroRanges)
{
    char *range = NULL;
    EXPECT_EQ(extract_leading_zeros("001-099", &range), 1);
    EXPECT_EQ(take(range), "01-99");
    EXPECT_EQ(extract_leading_zeros("007", &range), 2);
    EXPECT_EQ(take(range), "7");
    EXPECT_EQ(extract_leading_zeros("01:10", &range), 0);
    EXPECT_EQ(take(range), "01-10");
    EXPECT_EQ(parse_range_type("5"), 1);
    EXPECT_EQ(parse_range_type("1-10"), 1);
    EXPECT_EQ(parse_range_type("01-10"), 2);
    EXPECT_EQ(parse_range_type("001-10"), 0);
    char *low, *high;
    split_range("01-10", &low, &high);
    EXPECT_EQ(take(low), "01-09");
    EXPECT_EQ(take(high), "10");
    split_range("09-150", &low, &high);
    EXPECT_EQ(take(low), "09");
    EXPECT_EQ(take(high), "10-150");
}

TEST(HostPattern, JobVmTableReleaseIsRepeatable)
{
    jobvmHostsTab = (hTab *)calloc(1, sizeof(hTab));
    ASSERT_NE(jobvmHostsTab, nullptr);
    h_initTab_(jobvmHostsTab, 11);
    h_addEnt_(jobvmHostsTab, "vm1", NULL);
    fini_jobvmHostsTab();
    EXPECT_EQ(jobvmHostsTab, nullptr);
    fini_jobvmHostsTab();
    EXPECT_EQ(jobvmHostsTab, nullptr);
}
