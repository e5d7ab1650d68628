#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "lib.host.h"
#include "test_support.h"

using Names = std::vector<std::string>;

TEST(EqualHost, CaseAndDomainQualifiedForms)
{
    static const struct {
        const char *a, *b;
        int want;
    } cases[] = {
        {"hostA", "hostA", 1},
        {"hostA", "HOSTa", 1},
        {"host", "HOST.site1.lab", 1},
        {"host.site1", "host.site1.lab", 1},
        {"HOSTA.example.com", "hosta", 1},
        {"a.b", "A", 1},
        {"ab", "a", 0},
        {"a.b.c", "a.b.d", 0},
        {"host.a.lab", "host.b.lab", 0},
        {"hostA", "hostAB", 0},
        {"hostA", "host", 0},
        {"", "", 1},
        {"", ".lab", 1},
        {"", "a", 0},
        {"hostA", NULL, 0},
        {NULL, NULL, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(equalHost_(c.a, c.b), c.want) << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
        EXPECT_EQ(equalHost_(c.b, c.a), c.want) << (c.b ? c.b : "NULL") << " " << (c.a ? c.a : "NULL");
    }
}

// Official names come from a private hosts file through the resolver.
TEST(SameHost, ThroughTheOfficialName)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts",
                           "127.0.0.1 localhost\n"
                           "127.0.0.1 official.zotest.invalid aliasone aliastwo\n"
                           "127.0.0.1 other.zotest.invalid aliasthree\n");
    EXPECT_EQ(sameHost_("aliasone", "aliastwo"), 1);
    EXPECT_EQ(sameHost_("aliasone", "official.zotest.invalid"), 1);
    EXPECT_EQ(sameHost_("aliasone", "aliasthree"), 0);
    EXPECT_EQ(sameHost_("aliasone", "nohost.zotest.invalid"), 0);
    EXPECT_EQ(sameHost_("nohost.zotest.invalid", "nohost.zotest.invalid"), 1);
    EXPECT_EQ(sameHost_("aliasone", "ALIASONE"), 1);
    EXPECT_EQ(sameHost_(NULL, "aliasone"), 0);
}

TEST(RangeSyntax, Patterns)
{
    static const struct {
        const char *pattern;
        int want;
    } cases[] = {
        {"rack[1-16]", 1}, {"web[a-c,x]", 1}, {"  rack[1-3,5]  ", 1}, {"rack[ 1 - 3 , 5 ]", 1},
        {"rack[1,,3]", 1}, {"rack[1--3]", 1}, {"rack[01-03]", 1}, {"r[1-2]x[3]", 0},
        {"rack[1x]", 0}, {"rack[ab]", 0}, {"rack[1,a]", 0}, {"rack[a-1]", 0}, {"rack[]", 0},
        {"[1-3]", 0}, {"rack", 0}, {"", 0}, {"rack[1-3", 0}, {"rack]1[", 0}, {"rack[1-3]x", 0},
        {"rack[12*]", 0}, {"rack[1 2]", 0}, {"rack[-3]", 0}, {"rack[1-2-3]", 0}, {"rack[1-]", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkRangeSyntax(c.pattern), c.want) << "'" << c.pattern << "'";
    EXPECT_EQ(checkRangeSyntax(NULL), 0);
}

TEST(RangeSyntax, ValueFieldTrimsInPlace)
{
    static const struct {
        const char *field;
        int want;
        const char *after;
    } cases[] = {
        {"12", 0, "12"}, {" 7  ", 0, " 7"}, {"a", 1, "a"}, {"Z\t", 1, "Z"}, {"", -1, ""},
        {"   ", -1, "   "}, {"1x", -1, "1x"}, {"ab", -1, "ab"}, {"a1", -1, "a1"}, {"12*", -1, "12*"},
        {"*", -1, "*"}, {"1 2", -1, "1 2"},
    };
    for (const auto &c : cases) {
        char buf[16];
        strcpy(buf, c.field);
        EXPECT_EQ(chkRangeField(buf), c.want) << "'" << c.field << "'";
        EXPECT_STREQ(buf, c.after);
    }
}

TEST(RangeSyntax, WordSetReader)
{
    char text[] = ",,one,two;;three";
    char *pos = text;
    std::vector<std::string> words;
    for (char *w; (w = my_getNextWordSet(&pos, ",;")) != NULL;)
        words.push_back(w);
    EXPECT_EQ(words, (Names{"one", "two", "three"}));
    EXPECT_EQ(my_getNextWordSet(&pos, ","), nullptr);
    EXPECT_EQ(charInSet('x', "abx"), 1);
    EXPECT_EQ(charInSet('y', "abx"), 0);
    // Words are kept to 2047 characters; the position passes the whole word.
    std::string longWord(3000, 'w');
    longWord += ",end";
    pos = longWord.data();
    EXPECT_EQ(strlen(my_getNextWordSet(&pos, ",")), 2047u);
    EXPECT_STREQ(my_getNextWordSet(&pos, ","), "end");
}

namespace {

Names enumerate(const char *pattern)
{
    Names out;
    char current[256] = "";
    while (out.size() < 100 && nextAlphaNumericRange(current, pattern) != NULL)
        out.push_back(current);
    return out;
}

}  // namespace

TEST(RangeEnumeration, NamesInBodyOrder)
{
    static const struct {
        const char *pattern;
        Names want;
    } cases[] = {
        {"rack[1-3,5]", {"rack1", "rack2", "rack3", "rack5"}},
        {"rack[a-c]", {"racka", "rackb", "rackc"}},
        {"web[x,a-b]", {"webx", "weba", "webb"}},
        {"rack[3-1]", {"rack3"}},
        {"rack[01-03]", {"rack1", "rack2", "rack3"}},
        {"rack[9-11]", {"rack9", "rack10", "rack11"}},
        {"r[5,1-2,7]", {"r5", "r1", "r2", "r7"}},
        {"r[1--2]", {"r1", "r2"}},
        {" r[1-2]", {" r1", " r2"}},
        {"rack[ 1 - 2 , 4 ]", {"rack1", "rack2", "rack4"}},
        // A value repeated in the body is named once, and the walk ends.
        {"r[1-3,2]", {"r1", "r2", "r3"}},
        {"r[2-4,1-5]", {"r2", "r3", "r4", "r1", "r5"}},
        {"r[3,3]", {"r3"}},
        // Not a range pattern: the name itself.
        {"rack[1x]", {"rack[1x]"}},
        {"rack[ab]", {"rack[ab]"}},
        {"rack[]", {"rack[]"}},
        {"[1-3]", {"[1-3]"}},
        {"plain", {"plain"}},
        {"r[,]", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enumerate(c.pattern), c.want) << c.pattern;

    char current[32] = "other5";
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-9]"), nullptr);
    strcpy(current, "rack");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-9]"), nullptr);
    strcpy(current, "rack4");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-3,5]"), nullptr);  // not one of its names
    strcpy(current, "racka");
    EXPECT_EQ(nextAlphaNumericRange(current, "rack[1-200]"), nullptr);
    strcpy(current, "rack2");
    EXPECT_STREQ(nextAlphaNumericRange(current, "rack[1-3,5]"), "rack3");
    EXPECT_EQ(nextAlphaNumericRange(NULL, "rack[1-3]"), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(current, ""), nullptr);
    EXPECT_EQ(nextAlphaNumericRange(current, NULL), nullptr);
}

TEST(RangeEnumeration, Membership)
{
    static const struct {
        const char *node, *pattern;
        int want;
    } cases[] = {
        {"rack05", "rack[1-10]", 1}, {"rack12x", "rack[10-20]", 1}, {"Rack5", "rack[1-10]", 0},
        {"rack11", "rack[1-10]", 0}, {"rack7", "rack[1-3,7]", 1}, {"rackb", "rack[a-c]", 1},
        {"rackd", "rack[a-c]", 0}, {"rackbz", "rack[a-c]", 1}, {"  rack2", "rack[1-3]", 1},
        {"rack", "rack[1-3]", 0}, {"rack3", "rack[3-1]", 1}, {"rack2", "rack[3-1]", 0},
        {"rack2", "rack[ 1 - 3 ]", 1}, {"rack2", "rack[1x]", 0}, {"rack2", "", 0},
        // A letter is not a number: its code does not fall into a numeric range.
        {"rackA", "rack[1-100]", 0}, {"rack1", "rack[a-z]", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nodeInAlphaNumericRange(c.node, c.pattern), c.want) << c.node << " " << c.pattern;
    EXPECT_EQ(nodeInAlphaNumericRange(NULL, "rack[1-3]"), 0);
    EXPECT_EQ(nodeInAlphaNumericRange("rack1", NULL), 0);
}
