#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zuk.h"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

Entries entriesOf(const nameList *list)
{
    Entries out;
    for (int i = 0; list != NULL && i < list->count; i++)
        out.push_back({list->names[i], list->counts[i]});
    return out;
}

}  // namespace

TEST(NameLists, SplitNameCountsAndNames)
{
    struct {
        const char *item;
        const char *name;
        int count;
    } cases[] = {
        {"4*hostA", "hostA", 4}, {"hostA", "hostA", 1}, {"0*hostA", "hostA", 1},
        {"x*hostA", "hostA", 1}, {"2*3*hostA", "hostA", 3}, {"4*", "", 1},
    };
    for (auto &c : cases) {
        int count = -1;
        const char *name = zuk_splitName(c.item, &count);
        ASSERT_NE(name, nullptr) << c.item;
        EXPECT_STREQ(name, c.name) << c.item;
        EXPECT_EQ(count, c.count) << c.item;
    }
    int count = 0;
    EXPECT_EQ(zuk_splitName(NULL, &count), nullptr);
    EXPECT_EQ(zuk_splitName("a", NULL), nullptr);
    // A name longer than the result buffer fails instead of overflowing it.
    std::string longName = "2*" + std::string(3000, 'h');
    EXPECT_EQ(zuk_splitName(longName.c_str(), &count), nullptr);
}

TEST(NameLists, CompressAndPrintLayouts)
{
    char *names[] = {(char *)"hostA", (char *)"hostB", (char *)"hostA", NULL};
    nameList *list = zuk_compressStrList(names, 4);
    EXPECT_EQ(entriesOf(list), (Entries{{"hostA", 2}, {"hostB", 1}}));
    EXPECT_STREQ(zuk_printNameList(list, NAMELIST_LAYOUT_COUNT_STAR), "2*hostA 1*hostB ");
    EXPECT_STREQ(zuk_printNameList(list, NAMELIST_LAYOUT_NAME_COUNT), "hostA 2 hostB 1 ");
    EXPECT_STREQ(zuk_printNameList(list, 2), "hostA hostA hostB ");
    EXPECT_EQ(zuk_printNameList(NULL, 1), nullptr);

    // The twin keeps its own result; the first list stays valid.
    nameList *other = zuk_compressStrList2(names, 1);
    EXPECT_EQ(entriesOf(other), (Entries{{"hostA", 1}}));
    EXPECT_EQ(entriesOf(list), (Entries{{"hostA", 2}, {"hostB", 1}}));

    EXPECT_EQ(zuk_compressStrList(names, 0)->count, 0);
    EXPECT_EQ(zuk_compressStrList(NULL, 3), nullptr);
}

TEST(NameLists, PrintGrowsPastTheFirstChunk)
{
    std::vector<std::string> hosts;
    for (int i = 0; i < 200; i++)
        hosts.push_back("host" + std::to_string(i));
    std::vector<char *> names;
    for (auto &h : hosts)
        names.push_back(h.data());
    nameList *list = zuk_compressStrList(names.data(), (int)names.size());
    std::string expected;
    for (auto &h : hosts)
        expected += "1*" + h + " ";
    EXPECT_EQ(zuk_printNameList(list, NAMELIST_LAYOUT_COUNT_STAR), expected);
}

TEST(NameLists, ParseLongMergesAdjacentRepeatsOnly)
{
    EXPECT_EQ(entriesOf(zuk_parseLongStr("a a b a")), (Entries{{"a", 2}, {"b", 1}, {"a", 1}}));
    EXPECT_EQ(entriesOf(zuk_parseLongStr("  hostA  ")), (Entries{{"hostA", 1}}));
    nameList *blank = zuk_parseLongStr("   ");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->count, 0);
    EXPECT_EQ(zuk_parseLongStr(""), nullptr);
    EXPECT_EQ(zuk_parseLongStr(NULL), nullptr);
}

TEST(NameLists, ParseShortBothForms)
{
    EXPECT_EQ(entriesOf(zuk_parseShortStr("hostA 2 hostB 3", NAMELIST_LAYOUT_NAME_COUNT)),
              (Entries{{"hostA", 2}, {"hostB", 3}}));
    EXPECT_EQ(zuk_parseShortStr("hostA 2 hostB", NAMELIST_LAYOUT_NAME_COUNT), nullptr);
    EXPECT_EQ(entriesOf(zuk_parseShortStr("2*hostA hostB", 1)), (Entries{{"hostA", 2}, {"hostB", 1}}));
    nameList *blank = zuk_parseShortStr("   ", 1);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->count, 0);
    EXPECT_EQ(zuk_parseShortStr("", 1), nullptr);
    std::string longName = std::string(2100, 'h') + " 2";
    EXPECT_EQ(zuk_parseShortStr(longName.c_str(), NAMELIST_LAYOUT_NAME_COUNT), nullptr);
}

TEST(NameLists, RemoveDuplicatesAndCountWords)
{
    char *result = strdup("old");
    EXPECT_EQ(removeDuplicates("b a b [x y]", &result), 0);
    EXPECT_STREQ(result, "b a [xy]");
    EXPECT_EQ(removeDuplicates("   ", &result), -1);
    EXPECT_STREQ(result, "");
    EXPECT_EQ(removeDuplicates(NULL, &result), -1);
    EXPECT_EQ(removeDuplicates("a", NULL), -1);
    free(result);

    EXPECT_EQ(countWords("a  b c "), 3);
    EXPECT_EQ(countWords("a\tb"), 1);
    EXPECT_EQ(countWords(""), 0);
    EXPECT_EQ(countWords(NULL), -1);
}

TEST(HostStrings, CompareQualifiedNames)
{
    EXPECT_EQ(cmpHost("hostA", "hostA@cl1"), 0);
    EXPECT_NE(cmpHost("hostA@c1", "hostA"), 0);
    EXPECT_EQ(cmpHost("hostA@c1", "hostA@c1"), 0);
    EXPECT_LT(cmpHost("hostA", "hostB@c1"), 0);
    EXPECT_GT(cmpHost("hostAB", "hostA@c1"), 0);
    EXPECT_LT(cmpHost("host", "hostA@c1"), 0);
}

TEST(HostStrings, OfficialNames)
{
    struct {
        const char *name;
        const char *official;
    } cases[] = {
        {"localhost", "localhost"},
        {"localhost.example.org", "localhost"},
        {"localhost@c1", "localhost@c1"},
        {"lost_and_found", "lost_and_found"},
        {"no-such-host.invalid@c1", "no-such-host.invalid@c1"},
        {"fe80::1@c2", "fe80::1@c2"},
        {"no-such-host.invalid", NULL},
        {NULL, NULL},
    };
    for (auto &c : cases) {
        char *got = generateHostOfficialName(c.name);
        if (c.official == NULL)
            EXPECT_EQ(got, nullptr) << c.name;
        else
            EXPECT_STREQ(got, c.official) << c.name;
        free(got);
    }
}

TEST(HostStrings, NqsNames)
{
    char buf[32];
    const char *name = "q1@hostA";
    ASSERT_EQ(getNqsHostName(name, buf, (int)strlen(name) + 7), 0);
    EXPECT_STREQ(buf, "nqs://hostA:q1");
    EXPECT_EQ(isNqsHostName(buf), 1);
    strcpy(buf, "untouched");
    EXPECT_EQ(getNqsHostName(name, buf, (int)strlen(name) + 6), -1);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(getNqsHostName("noqueue", buf, sizeof(buf)), -1);
    EXPECT_EQ(isNqsHostName("hostA"), 0);
    EXPECT_EQ(isNqsHostName(NULL), 0);
}
