// The help printer over a small table of its own, and the long-option taker.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarvo.h"

namespace {

const char *kTable[][4] = {
    {"", "", "", "synopsis\n"},
    {"", "description", "", "what it does\n"},
    {"", "filter", "", "filter text\n"},
    {"", "lonely", "", NULL},
    {"-J", "filter", "by name", "long J\n"},
    {"-N", "filter, format", "by factor", NULL},
    {"-l", "format", "long", NULL},
    {"-x|-J", "", "again J", NULL},
    {"-q", NULL, NULL, NULL},
    {NULL, NULL, NULL, NULL},
};

std::string help(const char *word, int expect = 1)
{
    testing::internal::CaptureStderr();
    int rc = zukPrintCommandHelpMsg("cmd", word, kTable);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, expect) << (word ? word : "NULL");
    return err;
}

TEST(HelpPrinter, TopicsAndListings)
{
    EXPECT_EQ(help(NULL), "\ncmd\nsynopsis\n");
    EXPECT_EQ(help("all"), "\t-J\tby name\n\t-N\tby factor\n\t-l\tlong\n\t-x|-J\tagain J\n\t-q\t\n");
    EXPECT_EQ(help("filter"), "\nCategory: filter\nfilter text\n\t-J\tby name\n\t-N\tby factor\n");
    EXPECT_EQ(help("description"), "\ndescription\nwhat it does\n");
    EXPECT_EQ(help("lonely"), "\nCategory: lonely\n");
    // Every row carrying the option prints; an empty category prints an
    // empty block; blanks around the word do not count.
    EXPECT_EQ(help(" -J x"), "\ncmd -J\n\nby name\n\nCategory\n       filter\n\nlong J\n"
                             "\ncmd -x|-J\n\nagain J\n\nCategory\n       \n\n");
    EXPECT_EQ(help("-foo", 0), "-help: unknown option -foo\n\n");
}

TEST(HelpPrinter, PieceComparisons)
{
    EXPECT_EQ(zukCmdCategoryStrCmp("filter, format , state", "format"), 0);
    EXPECT_EQ(zukCmdCategoryStrCmp("filter, format", "form"), 1);
    EXPECT_EQ(zukCmdOptionStrCmp("-h|-help", "-help"), 0);
    EXPECT_EQ(zukCmdOptionStrCmp("-h|-help", "-he"), 1);
    const char *end[4] = {NULL, NULL, "x", NULL};
    EXPECT_EQ(zukCmdHelpTableNullEntry(end), 1);
}

TEST(HelpPrinter, TheCommandsTable)
{
    // The general row, the four categories, then every option with its
    // categories in this order.
    const char *rows[][2] = {
        {"-A", "filter"}, {"-G", "filter"}, {"-J", "filter"}, {"-Jd", "filter"}, {"-Lp", "filter"},
        {"-N", "filter,format,state"}, {"-P", "filter"}, {"-U", "filter"}, {"-UF", "format"}, {"-V", ""},
        {"-W", "format"}, {"-WF", "format"}, {"-WL", "format"}, {"-WP", "format"}, {"-X", "format"},
        {"-a", "state"}, {"-aff", "filter,format"}, {"-app", "filter"}, {"-aps", "format"},
        {"-cname", "format"}, {"-d", "state"}, {"-data", "filter"}, {"-fwd", "filter"}, {"-g", "filter"},
        {"-gpu", "filter"}, {"-h", ""}, {"-heading_categories", ""}, {"-heading_options", ""},
        {"-hms", "format"}, {"-hostfile", "format"}, {"-json", "format"}, {"-l", "format"},
        {"-m", "filter"}, {"-noheader", "format"}, {"-o", "format"}, {"-p", "state"}, {"-pe", "state"},
        {"-pei", "state"}, {"-pi", "state"}, {"-plan", "filter"}, {"-prio", "filter"},
        {"-psum", "filter,format,state"}, {"-q", "filter"}, {"-r", "state"}, {"-rusage", "filter"},
        {"-s", "state"}, {"-sla", "filter"}, {"-vl", "filter"}, {"-sum", "state,format"},
        {"-u", "filter"}, {"-w", "format"}, {"-x", "state"},
    };
    const char *categories[] = {"description", "filter", "format", "state"};
    EXPECT_STREQ(tarvo_help[0][0], "");
    EXPECT_NE(tarvo_help[0][3], nullptr);
    for (int c = 0; c < 4; c++) {
        EXPECT_STREQ(tarvo_help[1 + c][0], "");
        EXPECT_STREQ(tarvo_help[1 + c][1], categories[c]);
    }
    size_t n = sizeof(rows) / sizeof(rows[0]);
    for (size_t i = 0; i < n; i++) {
        const char **row = tarvo_help[5 + i];
        ASSERT_NE(row[0], nullptr) << i;
        EXPECT_STREQ(row[0], rows[i][0]);
        std::string cats = row[1];
        cats.erase(std::remove(cats.begin(), cats.end(), ' '), cats.end());
        EXPECT_EQ(cats, rows[i][1]) << rows[i][0];
        EXPECT_GT(strlen(row[2]), 0u) << rows[i][0];
    }
    EXPECT_EQ(zukCmdHelpTableNullEntry(tarvo_help[5 + n]), 1);
    // Options without a row of their own.
    for (const char *hidden : {"-k8s", "-R", "-S", "-mr", "-env", "-script", "-ignorebadjobid", "-p0", "-hux", "-debugkl"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(zukPrintCommandHelpMsg("tarvo", hidden, tarvo_help), 0) << hidden;
        testing::internal::GetCapturedStderr();
    }
}

struct Words {
    std::vector<std::string> store;
    std::vector<char *> argv;
    int argc;
    explicit Words(std::vector<std::string> words) : store(std::move(words))
    {
        for (auto &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        argc = (int)store.size();
    }
    std::string rest() const
    {
        std::string out;
        for (int i = 0; i < argc; i++)
            out += std::string(argv[i]) + " ";
        EXPECT_EQ(argv[argc], nullptr);
        return out;
    }
};

TEST(LongOptionTaker, ValuesAttachedOrNext)
{
    struct Case {
        std::vector<std::string> words;
        const char *value;
        const char *rest;
    } cases[] = {
        {{"tarvo", "-rusage", "mem", "-l"}, "mem", "tarvo -l "},
        {{"tarvo", "-rusagemem", "5"}, "mem", "tarvo 5 "},
        {{"tarvo", "-rusage", "a", "-rusage", "b"}, "b", "tarvo "},
        {{"tarvo", "-rusagea", "-rusageb"}, "b", "tarvo "},
        {{"tarvo", "-l"}, nullptr, "tarvo -l "},
    };
    for (const Case &c : cases) {
        Words w(c.words);
        char *value = (char *)"unset";
        EXPECT_EQ(handleMultiCharOpt(&w.argc, w.argv.data(), &value, "-rusage"), 0);
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(w.rest(), c.rest);
    }
    Words w({"tarvo", "-l", "-rusage"});
    char *value = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(handleMultiCharOpt(&w.argc, w.argv.data(), &value, "-rusage"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvo: option requires an argument -- rusage\n");
}

TEST(LongOptionTaker, ListOfValues)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> values;
        const char *rest;
    } cases[] = {
        {{"cmd", "-l", "-hosts", "a", "b", "-x", "c"}, {"a", "b"}, "cmd -l -x c "},
        {{"cmd", "-hostsa", "b"}, {"a", "b"}, "cmd "},
        {{"cmd", "-hostsa", "-x"}, {"a"}, "cmd -x "},
        {{"cmd", "-l"}, {}, "cmd -l "},
    };
    for (const Case &c : cases) {
        Words w(c.words);
        char **values = (char **)"unset";
        EXPECT_EQ(handleMultiSectOpt(&w.argc, w.argv.data(), &values, "-hosts"), 0);
        std::vector<std::string> got;
        for (int i = 0; values != nullptr && values[i] != nullptr; i++) {
            got.push_back(values[i]);
            free(values[i]);
        }
        free(values);
        EXPECT_EQ(got, c.values);
        EXPECT_EQ(w.rest(), c.rest);
    }
    for (auto words : {std::vector<std::string>{"cmd", "-hosts"}, std::vector<std::string>{"cmd", "-hosts", "-l"}}) {
        Words w(words);
        char **values = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(handleMultiSectOpt(&w.argc, w.argv.data(), &values, "-hosts"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cmd: option requires an argument -- -hosts\n");
        EXPECT_EQ(values, nullptr);
    }
}

TEST(LongOptionTaker, OptionalValue)
{
    struct Case {
        std::vector<std::string> words;
        int result;
        const char *value;
        const char *rest;
    } cases[] = {
        {{"cmd", "-gpu", "all", "-l"}, 1, "all", "cmd -l "},
        {{"cmd", "-l", "-gpu"}, 1, nullptr, "cmd -l "},
        {{"cmd", "-l"}, 0, nullptr, "cmd -l "},
        {{"cmd", "-gpux"}, 0, nullptr, "cmd -gpux "},
    };
    for (const Case &c : cases) {
        Words w(c.words);
        char *value = (char *)"unset";
        EXPECT_EQ(handleMultiCharOptWithOptionalArg(&w.argc, w.argv.data(), &value, "-gpu"), c.result);
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(w.rest(), c.rest);
    }
    Words w({"cmd"});
    char *value = nullptr;
    EXPECT_EQ(handleMultiCharOptWithOptionalArg(&w.argc, w.argv.data(), &value, NULL), -1);
}

}  // namespace
