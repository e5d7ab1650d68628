// Allocation host files and plain host lists read from temporary files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zuk.h"

using testsupport::TempDir;

namespace {

using Hosts = std::vector<std::pair<std::string, int>>;

// Turns the parallel arrays hostNames and numSlots into name and slot pairs, so that one
// comparison checks names, sums and order together. It dereferences info, so a caller must rule
// out NULL first.
Hosts hostsOf(const struct allocHostInfo *info)
{
    Hosts out;
    for (int i = 0; i < info->numAllocHosts; i++)
        out.emplace_back(info->hostNames[i], info->numSlots[i]);
    return out;
}

}  // namespace

TEST(GetAllocHosts, MergesOnlyConsecutiveLinesOfOneHost)
{
    TempDir dir;
    // A line without a number counts as one slot: hostA and hostA 2 merge to 3, and hostB 3 brings
    // the total to 6. When hostA returns after hostB it opens a new entry instead of adding to the
    // first. The last case adds up to exactly 2147483647, which still fits an int.
    struct {
        const char *text;
        int total;
        Hosts hosts;
    } cases[] = {
        {"hostA\nhostA 2\nhostB 3\n", 6, {{"hostA", 3}, {"hostB", 3}}},
        {"hostA\nhostB\nhostA\n", 3, {{"hostA", 1}, {"hostB", 1}, {"hostA", 1}}},
        {"# head\n\n1host 4\n  # note\nhostB 2\n", 6, {{"1host", 4}, {"hostB", 2}}},
        {"hostA 2147483646\nhostA 1\n", 2147483647, {{"hostA", 2147483647}}},
    };
    for (const auto &c : cases) {
        struct allocHostInfo *info = NULL;
        int bad = 0;
        EXPECT_EQ(getAllocHosts(dir.write("hf", c.text).c_str(), &info, &bad), c.total) << c.text;
        ASSERT_NE(info, nullptr) << c.text;
        EXPECT_EQ(hostsOf(info), c.hosts) << c.text;
        EXPECT_EQ(getAllocSlotsNum(info), c.total);
        // bad starts at 0, so -1 proves that a successful read writes it as well.
        EXPECT_EQ(bad, -1);
        freeAllocHostInfo(&info);
    }
    EXPECT_EQ(getAllocSlotsNum(NULL), -1);
}

TEST(GetAllocHosts, MalformedLinesGive654WithTheirNumber)
{
    TempDir dir;
    std::string longName(1024, 'h');
    struct {
        std::string text;
        int line;
    } cases[] = {
        {"hostA 0\n", 1},
        {"hostA\nhostB +2\n", 2},
        {"hostA\nhostB 2x\n", 2},
        {"hostA 2 3\n", 1},
        {"hostA\n\n-host\n", 3},
        {"hostA 2147483648\n", 1},
        {"hostA 2147483647\nhostB 1\n", 2},
        {longName + "\n", 1},
        {"# only\n# comments\n", -1},
        {"", -1},
    };
    for (const auto &c : cases) {
        struct allocHostInfo *info = NULL;
        int bad = 0;
        // zukerrno is global and would otherwise still hold the code left by the previous case.
        zukerrno = 0;
        EXPECT_EQ(getAllocHosts(dir.write("hf", c.text).c_str(), &info, &bad), -1) << c.text;
        EXPECT_EQ(zukerrno, ZUKE_HOSTFILE_FORMAT) << c.text;
        EXPECT_EQ(bad, c.line) << c.text;
        EXPECT_EQ(info, nullptr);
    }
    // The longest name that fits is taken whole.
    std::string fits(1023, 'h');
    struct allocHostInfo *info = NULL;
    ASSERT_EQ(getAllocHosts(dir.write("hf", fits + " 2\n").c_str(), &info, NULL), 2);
    EXPECT_EQ(info->hostNames[0], fits);
    freeAllocHostInfo(&info);
}

TEST(GetAllocHosts, ArgumentsAndOpenFailures)
{
    TempDir dir;
    struct allocHostInfo *info = NULL;
    EXPECT_EQ(getAllocHosts(NULL, &info, NULL), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    EXPECT_EQ(getAllocHosts("", &info, NULL), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    EXPECT_EQ(getAllocHosts(dir.file("none").c_str(), &info, NULL), -1);
    EXPECT_EQ(zukerrno, ZUKE_HOSTFILE_ACCESS);
    EXPECT_EQ(getAllocHosts(dir.path().c_str(), &info, NULL), -1);   // a directory reads as no line
    // Root bypasses the permission bits, so mode 0 would not make the open fail.
    if (geteuid() != 0) {
        std::string closed = dir.write("closed", "hostA\n");
        chmod(closed.c_str(), 0);
        EXPECT_EQ(getAllocHosts(closed.c_str(), &info, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_HOSTFILE_ACCESS);
    }
}

TEST(ReadHostFile, FirstWordOfEveryLine)
{
    TempDir dir;
    std::string text;
    // The empty line after each name is skipped, so 2200 lines give 1100 names.
    for (int i = 0; i < 1100; i++)
        text += "host" + std::to_string(i) + " ignored words\n\n";
    char **names = NULL;
    ASSERT_EQ(readHostFile(&names, dir.write("list", text).c_str()), 1100);
    EXPECT_STREQ(names[0], "host0");
    EXPECT_STREQ(names[1099], "host1099");
    // The array ends with a NULL one past the count. The caller owns the strings as well as the
    // array and frees both.
    EXPECT_EQ(names[1100], nullptr);
    for (int i = 0; i < 1100; i++)
        free(names[i]);
    free(names);
}

TEST(ReadHostFile, RefusesLongWordsEmptyFilesAndBadArguments)
{
    TempDir dir;
    char **names = NULL;
    EXPECT_EQ(readHostFile(&names, dir.write("long", "hostA\n" + std::string(1024, 'x') + "\n").c_str()), -1);
    EXPECT_EQ(zukerrno, ZUKE_HOSTFILE_FORMAT);
    EXPECT_EQ(readHostFile(&names, dir.write("empty", "\n\n").c_str()), -1);
    EXPECT_EQ(zukerrno, ZUKE_BATCHLIB);
    // A missing file gives ZUKE_SYS_CALL here, where getAllocHosts reports ZUKE_HOSTFILE_ACCESS.
    EXPECT_EQ(readHostFile(&names, dir.file("none").c_str()), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    EXPECT_EQ(readHostFile(NULL, "x"), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    EXPECT_EQ(names, nullptr);
}
