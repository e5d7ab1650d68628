/*
 * Checks a reader of configuration files that contain #define, #if, #elif, #else and #endif. Each
 * test writes a small text to a temporary directory and has zo_getconf parse it into nodes plus a
 * list of condition names and values. Tests then set those values by hand and walk the lines, so
 * the output depends on the branches chosen. The walk's position lives in the parsed object
 * itself, so a second reading needs a rewind first.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "zo.h"
#include "log_capture.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

typedef std::vector<std::string> Lines;

// Reads every line of a record, cooked or raw, with its line number.
Lines readAll(condConf *conf, int confMode, std::vector<int> *numbers = nullptr)
{
    // Lines are copied into strings as they come, and n carries the line number from call to call.
    // Null ends the loop, also when the file's last line is continued.
    Lines out;
    int n = 0;
    for (char *l; (l = getNextLineC_conf(conf, &n, confMode)) != nullptr;) {
        out.push_back(l);
        if (numbers)
            numbers->push_back(n);
    }
    return out;
}

void setCond(condConf *conf, const char *name, int value)
{
    // Matches the name the parser recorded, which for a macro is its expansion. An unknown name
    // changes nothing and gives no sign of it.
    for (int i = 0; i < conf->condCount; i++)
        if (strcmp(conf->condNames[i], name) == 0)
            conf->condValues[i] = value;
}

void rewindConf(condConf *conf)
{
    // Only the node and the line index go back. The stack of enclosing nodes is left alone, so the
    // previous walk must have run to its end and emptied it.
    conf->confhandle->curNode = conf->confhandle->rootNode;
    conf->confhandle->lineIndex = 0;
}

} // namespace

TEST(ConditionalFile, PlainFileReadsAsOneBlock)
{
    TempDir d;
    std::string f = d.write("plain.conf", "Begin Users   # who\n"
                                          "\n"
                                          "USER_NAME \\\n"
                                          "  MAX_JOBS\n"
                                          "k=\"a # b\"\n"
                                          "x\\ y\\z\t w   \n"
                                          "End Users\n");
    condConf *conf = zo_getconf(f.c_str());
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->condCount, 0);
    confNode *root = conf->confhandle->rootNode;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->cond, nullptr);
    EXPECT_EQ(root->lineCount, 7);
    EXPECT_EQ(root->firstLine, 1);
    EXPECT_EQ(root->nextNode, nullptr);
    std::vector<int> numbers;
    EXPECT_EQ(readAll(conf, 1, &numbers),
              (Lines{"Begin Users", "USER_NAME   MAX_JOBS", "k=\"a", "xy\\z  w", "End Users"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 4, 5, 6, 7}));

    // Raw lines come back whole, only empty ones are passed over.
    rewindConf(conf);
    // Seven lines less the empty second one make six; a trailing backslash joins nothing here.
    Lines raw = readAll(conf, 0);
    ASSERT_EQ(raw.size(), 6u);
    EXPECT_EQ(raw[0], "Begin Users   # who");
    EXPECT_EQ(raw[1], "USER_NAME \\");
    zo_freeconf(conf);
}

TEST(ConditionalFile, BranchesFollowTheConditions)
{
    TempDir d;
    std::string f = d.write("c.conf", "#if A\nx\n#elif B\ny\n#else\nz\n#endif\nw\n");
    struct Case { int a, b; Lines lines; std::vector<int> numbers; } cases[] = {
        {0, 0, {"z", "w"}, {6, 8}},
        {0, 1, {"y", "w"}, {4, 8}},
        {1, 0, {"x", "w"}, {2, 8}},
        {1, 1, {"x", "w"}, {2, 8}},
    };
    condConf *conf = zo_getconf(f.c_str());
    ASSERT_NE(conf, nullptr);
    ASSERT_EQ(conf->condCount, 2);
    EXPECT_STREQ(conf->condNames[0], "A");
    EXPECT_STREQ(conf->condNames[1], "B");
    EXPECT_EQ(conf->condValues[0], 0);
    EXPECT_EQ(conf->condValues[1], 0);
    for (const auto &c : cases) {
        setCond(conf, "A", c.a);
        setCond(conf, "B", c.b);
        rewindConf(conf);
        std::vector<int> numbers;
        EXPECT_EQ(readAll(conf, 1, &numbers), c.lines) << c.a << c.b;
        EXPECT_EQ(numbers, c.numbers) << c.a << c.b;
        // An empty stack after the walk is what lets rewindConf start the next case.
        EXPECT_EQ(conf->confhandle->nodeStack->top, -1);
    }
    // B still holds the 1 of the last case; an unknown name or a null conf counts as false.
    EXPECT_EQ(checkCond(conf, "B"), 1);
    EXPECT_EQ(checkCond(conf, "C"), 0);
    EXPECT_EQ(checkCond(nullptr, "B"), 0);
    zo_freeconf(conf);
}

TEST(ConditionalFile, NestedBlocksAndMacros)
{
    TempDir d;
    // The first definition of WORKDAY stands and the second is ignored. DAY adds no third
    // condition. Directives match in either case, as #IF shows, but a blank after the # makes the
    // line a comment.
    std::string f = d.write("n.conf", "#define WORKDAY time(8:00-18:00)  # office\n"
                                      "#define WORKDAY other\n"
                                      "#define DAY WORKDAY\n"
                                      "a\n"
                                      "#IF WORKDAY\n"
                                      "b\n"
                                      "#if inner\n"
                                      "c\n"
                                      "#else\n"
                                      "d\n"
                                      "#endif\n"
                                      "e\n"
                                      "#endif\n"
                                      "#if DAY\n"
                                      "#endif\n"
                                      "# if not a directive\n"
                                      "f\n");
    condConf *conf = zo_getconf(f.c_str());
    ASSERT_NE(conf, nullptr);
    ASSERT_EQ(conf->condCount, 2);
    EXPECT_STREQ(conf->condNames[0], "time(8:00-18:00)");
    EXPECT_STREQ(conf->condNames[1], "inner");
    struct Case { int outer, inner; Lines lines; } cases[] = {
        {0, 0, {"a", "f"}},
        {1, 0, {"a", "b", "d", "e", "f"}},
        {1, 1, {"a", "b", "c", "e", "f"}},
    };
    for (const auto &c : cases) {
        setCond(conf, "time(8:00-18:00)", c.outer);
        setCond(conf, "inner", c.inner);
        rewindConf(conf);
        EXPECT_EQ(readAll(conf, 1), c.lines) << c.outer << c.inner;
    }
    zo_freeconf(conf);
}

TEST(ConditionalFile, DirectiveErrorsEndTheParse)
{
    // The %s in each message takes the path of the file. The number is the line where the parser
    // notices the fault: a missing #endif shows up at the last line, 5 in that case.
    struct Case { const char *text; const char *message; } cases[] = {
        {"a\n#define\n", "zo_getconf: %s(2): Both macro and condition name expected after "
                         "#define."},
        {"#define X   # none\n", "zo_getconf: %s(1): Both macro and condition name expected "
                                 "after #define."},
        {"#if # note\n#endif\n", "zo_getconf: %s(1): Condition name expected after #if.."},
        {"#if A\n#elif\n#endif\n", "zo_getconf: %s(2): Condition name expected after #elif.."},
        {"x\n#elif B\n", "zo_getconf: %s(2): If-less elif."},
        {"#else\n", "zo_getconf: %s(1): If-less else."},
        {"#if A\n#endif\n#endif\n", "zo_getconf: %s(3): If-less endif."},
        {"#if A\n#if B\nx\n#endif\ny\n", "zo_getconf: %s(5): Missing endif."},
        {"#if A\nx\n#else\ny\n#else\nz\n#endif\nw\n", "zo_getconf: %s(5): #else after #else."},
        {"#if A\nx\n#else\ny\n#elif B\nz\n#endif\n", "zo_getconf: %s(5): #elif after #else."},
    };
    TempDir d;
    for (const auto &c : cases) {
        std::string f = d.write("bad.conf", c.text);
        char expected[512];
        snprintf(expected, sizeof(expected), c.message, f.c_str());
        // Seeded with an error code, so the 0 expected below shows that the parse resets it. A
        // null result with 0 means bad contents, while ZOE_NO_FILE means no file could be opened.
        zoerrno = ZOE_BAD_ARGS;
        StderrLog log;
        EXPECT_EQ(zo_getconf(f.c_str()), nullptr) << c.text;
        std::string text = log.text();
        EXPECT_TRUE(holds(text, expected)) << text;
        EXPECT_EQ(zoerrno, 0) << c.text;
    }

    StderrLog log;
    EXPECT_EQ(zo_getconf(nullptr), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    std::string missing = d.file("none.conf");
    EXPECT_EQ(zo_getconf(missing.c_str()), nullptr);
    EXPECT_EQ(zoerrno, ZOE_NO_FILE);
    std::string text = log.text();
    EXPECT_TRUE(holds(text, "zo_getconf: Null filename.")) << text;
    EXPECT_TRUE(holds(text, "zo_getconf: Can't open configuration file <" + missing + ">."))
        << text;
    zo_freeconf(nullptr);
}

TEST(ConditionalFile, SectionsInBranches)
{
    TempDir d;
    std::string f = d.write("s.conf", "stray line\n"
                                      "#if night\n"
                                      "Begin Queue\n"
                                      "x\n"
                                      "End Other\n"
                                      "#endif\n"
                                      "Begin Host\n"
                                      "y\n"
                                      "#if night\n"
                                      "z\n"
                                      "#endif\n");
    condConf *conf = zo_getconf(f.c_str());
    ASSERT_NE(conf, nullptr);
    // Conditions start at 0, and with night off the walk would pass over the Queue section.
    setCond(conf, "night", 1);
    int n = 0;
    StderrLog log;
    char *rest = getBeginLine_conf(conf, &n);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, " Queue");
    EXPECT_EQ(n, 3);
    doSkipSection_conf(conf, &n, "s.conf", "Queue");
    rest = getBeginLine_conf(conf, &n);
    EXPECT_STREQ(rest, " Host");
    doSkipSection_conf(conf, &n, "s.conf", "Host");
    std::string text = log.text();
    EXPECT_TRUE(holds(text, "Line 1 file " + f + " <stray line> is incorrect, expect 'Begin' "
                            "keyword, ignored.")) << text;
    EXPECT_TRUE(holds(text, "s.conf(5): Section Queue ended with wrong section name: Other, "
                            "ignored")) << text;
    EXPECT_TRUE(holds(text, "doSkipSection_conf: s.conf(10): Premature EOF in section Host"))
        << text;
    EXPECT_EQ(getBeginLine_conf(conf, &n), nullptr);
    EXPECT_EQ(getBeginLine_conf(nullptr, &n), nullptr);
    EXPECT_EQ(getNextLineC_conf(nullptr, &n, 1), nullptr);
    doSkipSection_conf(nullptr, &n, "s.conf", "Host");
    zo_freeconf(conf);
}

TEST(ConditionalFile, ContinuationAtTheEndOfABranch)
{
    TempDir d;
    std::string f = d.write("j.conf", "#if A\na \\\n#endif\nb\nlast \\\n");
    condConf *conf = zo_getconf(f.c_str());
    ASSERT_NE(conf, nullptr);
    // With A at 0 the branch is passed over and nothing is joined across the #endif.
    setCond(conf, "A", 1);
    // A continued line joins the next line the walk gives, across the
    // #endif; one continued at the very end of the file gives nothing.
    EXPECT_EQ(readAll(conf, 1), (Lines{"a b"}));
    zo_freeconf(conf);
}
