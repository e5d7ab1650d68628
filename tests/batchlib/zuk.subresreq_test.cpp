#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zuk.h"

namespace {

struct Alternatives {
    char **alts = nullptr;
    int count = 0;
    ~Alternatives()
    {
        for (int i = 0; i < count; i++)
            free(alts[i]);
        free(alts);
    }
    std::vector<std::string> list() const { return std::vector<std::string>(alts, alts + count); }
};

TEST(SubResReqSections, SplitterFindsKeywordsFollowedByBrackets)
{
    char *s[RESREQ_NSECTIONS];
    int counts[RESREQ_NSECTIONS] = {0};
    ASSERT_EQ(getSections("mem>1 order[ut] rusage[] sameday span[hosts=1]  ", s, counts), 0);
    EXPECT_STREQ(s[0], "mem>1");
    EXPECT_STREQ(s[1], "ut");
    EXPECT_STREQ(s[2], " ");
    EXPECT_STREQ(s[4], "hosts=1");
    EXPECT_STREQ(s[5], "");
    const int expected[RESREQ_NSECTIONS] = {0, 1, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        EXPECT_EQ(counts[i], expected[i]) << i;
    EXPECT_EQ(getSections("select[a", s, counts), -1);
    EXPECT_EQ(getSections(nullptr, s, counts), -1);
}

TEST(SubResReqSections, UsageAlternativesAreCrossed)
{
    Alternatives a;
    char first[] = "mem=100||mem=200";
    char second[] = "swp=50 || swp=60";
    ASSERT_EQ(checkRSibling(first, &a.alts, &a.count), 0);
    ASSERT_EQ(checkRSibling(second, &a.alts, &a.count), 0);
    EXPECT_EQ(a.list(), (std::vector<std::string>{"mem=100,swp=50", "mem=200,swp=50", "mem=100,swp=60",
                                                   "mem=200,swp=60"}));
    char single[] = "tmp=1";
    ASSERT_EQ(checkRSibling(single, &a.alts, &a.count), 0);
    EXPECT_EQ(a.list()[3], "mem=200,swp=60,tmp=1");

    Alternatives missing;
    char gap[] = "||a";
    ASSERT_EQ(checkRSibling(gap, &missing.alts, &missing.count), 0);
    EXPECT_EQ(missing.list(), (std::vector<std::string>{"a", " "}));
    int negative = -1;
    EXPECT_EQ(checkRSibling(gap, &missing.alts, &negative), -1);
}

TEST(SubResReqSections, Classifiers)
{
    EXPECT_EQ(chkCompoundResReq("2*{select[a]}"), 1);
    EXPECT_EQ(chkCompoundResReq("select[a]}"), 0);
    char multi[] = "rusage[mem=(100 50):duration=(1 2)]";
    EXPECT_EQ(chkMultiPhaseResReq(multi), 1);
    EXPECT_STREQ(multi, "rusage[mem=(100 50):duration=(1 2)]");
    char plain[] = "rusage[mem=100] select[(a)]";
    EXPECT_EQ(chkMultiPhaseResReq(plain), 0);

    int lead = -1;
    EXPECT_EQ(isExclamationMarkValidInOrderSection("a!b", &lead), 0);
    EXPECT_EQ(isExclamationMarkValidInOrderSection("!!a", &lead), 0);
    EXPECT_EQ(isExclamationMarkValidInOrderSection("!a", &lead), 1);
    EXPECT_EQ(lead, 1);
    EXPECT_EQ(isExclamationMarkValidInOrderSection("a", &lead), 1);
    EXPECT_EQ(lead, 0);
    EXPECT_EQ(isExclamationMarkValidInOrderSection(nullptr, &lead), 1);

    for (const char *yes : {"slots=1", "mem=1:slots=2", "a,slots", "x slots"})
        EXPECT_EQ(isSlotsInRusageSection(yes), 1) << yes;
    for (const char *no : {"myslots=1", "slotsx=1", ""})
        EXPECT_EQ(isSlotsInRusageSection(no), 0) << no;
    EXPECT_EQ(isSlotsInRusageSection(nullptr), 0);

    EXPECT_EQ(isFakeResString(" \t"), 1);
    EXPECT_EQ(isFakeResString(" a"), 0);
    EXPECT_EQ(checkGkResReq("x"), 1);
}

TEST(SubResReqSections, DashReplacementAndWriter)
{
    struct {
        const char *in, *out;
    } cases[] = {{" - ", "type == any"}, {"", "select[]"}, {"mem>1", "mem>1"}};
    for (const auto &c : cases) {
        char buf[16];
        strcpy(buf, c.in);
        char *out = replaceDashwithTypeEqualAny(buf);
        EXPECT_STREQ(out, c.out);
        free(out);
    }
    EXPECT_EQ(replaceDashwithTypeEqualAny(nullptr), nullptr);

    char *s[RESREQ_NSECTIONS] = {strdup("a"), nullptr, strdup("mem=1")};
    int counts[RESREQ_NSECTIONS] = {0, 0, 0, 0, 1};
    char *merged = mergeSections(s, counts);
    EXPECT_STREQ(merged, " select[a] rusage[mem=1] span[]");
    free(merged);
    free(s[0]);
    free(s[2]);
    char *none[RESREQ_NSECTIONS] = {};
    int zero[RESREQ_NSECTIONS] = {};
    merged = mergeSections(none, zero);
    EXPECT_STREQ(merged, "");
    free(merged);
}

TEST(SubResReqSections, SorterRefusesSecondTextOfUnmergedSections)
{
    Alternatives a;
    for (const char *sect : {"filter", "cu", "affinity", "span"}) {
        char *s[RESREQ_NSECTIONS] = {};
        int first[RESREQ_NSECTIONS], counts[RESREQ_NSECTIONS] = {};
        for (int &f : first)
            f = -1;
        std::string one = std::string(sect) + "[x]", blank = std::string(sect) + "[]";
        ASSERT_EQ(sortBySections(&one[0], s, first, counts, &a.alts, &a.count), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sortBySections(&blank[0], s, first, counts, &a.alts, &a.count), -1) << sect;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(zukerrno, 95);
        for (char *t : s)
            EXPECT_EQ(t, nullptr);
    }
    char text[] = "select[a]";
    char *s[RESREQ_NSECTIONS] = {};
    int counts[RESREQ_NSECTIONS] = {};
    EXPECT_EQ(sortBySections(text, s, nullptr, counts, &a.alts, &a.count), -1);
    EXPECT_EQ(zukerrno, 35);
}

} // namespace
