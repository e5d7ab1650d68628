/*
 * Covers the option words that a submission's extension list keeps as decimal text, the
 * additional-text settings, the usage text printed when a bad-argument exception is thrown, and
 * the rows of the help table. Code that prints usage or may exit goes through runInChild, which
 * forks, sends standard error to a file and returns the exit status with the text. throwBadArgs
 * builds the exception table, registers the usage handler and throws, all inside that child, so
 * neither the table nor a changed zukMode_ reaches the next case.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "lib.table.h"
#include "peers/quiet.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.init.h"

using testsupport::TempDir;

namespace {

// Holds the list head. It starts null because the first set call creates the list through the
// pointer's address, and the destructor frees it even when an ASSERT leaves the test early.
struct ExtList {
    struct submit_ext *ext = nullptr;
    ~ExtList() { freeSubmitExt(&ext); }
};

TEST(SubOptionWords, SetClearAndReadThroughTheExtensionList)
{
    ExtList l;
    EXPECT_EQ(setbit4options5(&l.ext, 0x8), 0);
    ASSERT_NE(l.ext, nullptr);
    EXPECT_STREQ(get_pairFromSubmit_ext(l.ext, 1045), "8");
    // 0x8 | 0x2 is 0xA, stored as decimal "10". The count stays 1 because the entry is replaced,
    // not appended.
    EXPECT_EQ(setbit4options5(&l.ext, 0x2), 0);
    EXPECT_STREQ(get_pairFromSubmit_ext(l.ext, 1045), "10");
    EXPECT_EQ(l.ext->count, 1);
    // The top bit survives as unsigned text.
    EXPECT_EQ(setbit4options5(&l.ext, 0x80000000u), 0);
    // 0x80000000 + 0xA is 2147483648 + 10. A signed conversion would give a negative number here.
    EXPECT_STREQ(get_pairFromSubmit_ext(l.ext, 1045), "2147483658");
    EXPECT_EQ(getvalue4options5(l.ext), 0x8000000Au);
    // Clears two bits in one call: 0x8000000A without 0x80000008 leaves 0x2.
    EXPECT_EQ(clrbit4options5(&l.ext, 0x80000008u), 0);
    EXPECT_STREQ(get_pairFromSubmit_ext(l.ext, 1045), "2");

    // The sixth word under its own key, independent of the fifth.
    EXPECT_EQ(setbit4key(&l.ext, 0x4, 1088), 0);
    EXPECT_EQ(setbit4key(&l.ext, 0x10, 1088), 0);
    EXPECT_EQ(clrbit4key(&l.ext, 0x4, 1088), 0);
    // 0x4 | 0x10 is 0x14, and clearing 0x4 leaves 0x10.
    EXPECT_EQ(getvalue4key(l.ext, 1088), 0x10u);
    EXPECT_EQ(getvalue4options5(l.ext), 0x2u);

    // Writers need the address of a list head and refuse null with -1, whereas the reader takes a
    // null list as a word with no bits set.
    EXPECT_EQ(setbit4options5(nullptr, 1), -1);
    EXPECT_EQ(clrbit4key(nullptr, 1, 1088), -1);
}

TEST(SubOptionWords, ReadingTakesTheLeadingDigits)
{
    struct {
        const char *text;
        unsigned int value;
    } cases[] = {{"", 0}, {"12abc", 12}, {"  7", 7}, {"abc", 0}, {"4294967295", 0xffffffffu}};
    for (const auto &c : cases) {
        ExtList l;
        // The text is stored directly, past the set and clear calls, so that the reader meets
        // values they would not write.
        add_pair2submit_ext(&l.ext, 1045, c.text);
        EXPECT_EQ(getvalue4options5(l.ext), c.value) << c.text;
    }
    EXPECT_EQ(getvalue4options5(nullptr), 0u);
}

TEST(SubOptionWords, ResetBitMaps)
{
    // Pairs of an option bit and the bit that resets it. The mapping compares whole values: 0x2
    // and 0x4 each have a reset bit, but their union 0x6 gives 0.
    struct {
        unsigned int bit, reset;
    } five[] = {{0x2, 0x8000000},   {0x4, 0x10000000}, {0x8, 0x20000000}, {0x10, 0x40000000},
                {0x20, 0x80000000}, {0x80, 0x4000000}, {0x1, 0},          {0x40, 0},
                {0x6, 0},           {0, 0}};
    for (const auto &c : five)
        EXPECT_EQ(mapSub5_to_delSub5(c.bit), c.reset) << std::hex << c.bit;
    // The same rule for the sixth word: 0x1 and 0x10 are mapped singly, 0x11 is not.
    struct {
        int bit, reset;
    } six[] = {{0x1, 0x2}, {0x10, 0x20}, {0x4, 0}, {0x11, 0}};
    for (const auto &c : six)
        EXPECT_EQ(mapSub6_to_delSub6(c.bit), c.reset) << std::hex << c.bit;
}

TEST(SubHookSettings, AdditionalTextOfOneSubmissionAndOfPackRecords)
{
    // Each call returns a new heap copy that the caller must free. The global points at the latest
    // copy, and the earlier one is not released.
    char *first = setMervotAdditonal("one");
    char *second = setMervotAdditonal("two");
    EXPECT_STREQ(additionMervotInfo, "two");
    EXPECT_EQ(additionMervotInfo, second);
    EXPECT_STREQ(first, "one");   // the caller's earlier copy stays valid
    free(first);
    EXPECT_STREQ(setMervotAdditonal(nullptr), "");
    // The global now holds the copy made for null, a separate block from second, so both are
    // freed.
    free(additionMervotInfo);
    free(second);
    // Later code in this process must not find a pointer to freed memory.
    additionMervotInfo = nullptr;

    struct submit rec;
    // The zeroed record starts with a null extension list, which the first call below has to
    // create.
    memset(&rec, 0, sizeof(rec));
    setMervotAdditonal4PackJob(&rec, "a");
    setMervotAdditonal4PackJob(&rec, "b");
    ASSERT_NE(rec.submitExt, nullptr);
    // The second text replaces the first under key 1004, so one entry remains.
    EXPECT_EQ(rec.submitExt->count, 1);
    EXPECT_STREQ(get_pairFromSubmit_ext(rec.submitExt, 1004), "b");
    freeSubmitExt(&rec.submitExt);
    EXPECT_EQ(packMode, 0);
}

// Runs fn in a child with standard error in a file; the child's exit status
// and what it wrote.
struct ChildRun {
    // Stays -1 when the child did not exit normally, for example when a signal ended it.
    int status = -1;
    std::string err;
};

// Runs fn in a forked child and collects the result. If fn returns, the child exits with 0, so any
// other status comes from an exit inside fn. The file is read before dir goes out of scope.
template <typename F> ChildRun runInChild(F fn)
{
    TempDir dir;
    std::string path = dir.file("stderr");
    ChildRun r;
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
        fn();
        // _exit skips the exit handlers and stream buffers inherited from the parent, so the test
        // program does not finish twice.
        _exit(0);
    }
    int status = 0;
    // Waiting first ensures that the child has written everything before the file is read.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = testsupport::readFile(path);
    return r;
}

// The bad-argument exception with the two usage words.
void throwBadArgs(int options, const char *msg)
{
    // A failed ASSERT leaves only this function. The child then ends with 0, and the parent
    // notices through its status check.
    ASSERT_EQ(bExceptionTabInit(), 0);
    ASSERT_EQ(zuk_catch("ZUK_BAD_MIRTARGS", mySubUsage_), 0);
    // The handler expects the option word first, carried as a pointer-sized integer, and the
    // message buffer second. A null buffer makes it print.
    void *words[2] = {(void *)(intptr_t)options, (void *)msg};
    zuk_throw("ZUK_BAD_MIRTARGS", words);
}

TEST(SubUsage, ModificationUsageByModeAndBroker)
{
    ChildRun r = runInChild([] {
        zukMode_ = 3;
        throwBadArgs(SUB_MODIFY, nullptr);
    });
    // An exit value of -1 arrives as its low eight bits, 255.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "Usage: kelvo [-h] [-V] [-x | -xn] [-O]\n");
    // Items 1-18 and 20-51: the query-only and batch lines, the local -m and
    // -clusters lines, not the broker's -m line.
    EXPECT_NE(r.err.find("\t\t[-T time_event | -Tn] [[-X except_handler] ... | -Xn]\n"), std::string::npos);
    EXPECT_NE(r.err.find("\t\t[-r | -rn] [-N | -Ne | -Nn]"), std::string::npos);
    EXPECT_NE(r.err.find("\t\t[-m \"host_name[@cluster_name][[!] | +[pref_level]]"), std::string::npos);
    EXPECT_NE(r.err.find("\t\t[-clusters \"all [~cluster_name] ...\" | -clustersn]\n"), std::string::npos);
    EXPECT_EQ(r.err.find("\t\t[-m \"[host_name|host_group]"), std::string::npos);
    EXPECT_NE(r.err.find("\t\t jobId | \"jobId[index_list]\"  \n"), std::string::npos);
    size_t last = r.err.rfind("       kelvo [-aps absolute_priority | -apsn] [jobId] \n");
    ASSERT_NE(last, std::string::npos);
    // Position plus length equals the total size, so nothing follows this line.
    EXPECT_EQ(last + strlen("       kelvo [-aps absolute_priority | -apsn] [jobId] \n"), r.err.size());
    // The newline count catches a line added or lost among those not searched for by text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 48);

    // Mode 1 (the default): neither -O nor the -T/-X line.
    r = runInChild([] {
        zukMode_ = 1;
        throwBadArgs(SUB_MODIFY, nullptr);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "Usage: kelvo [-h] [-V] [-x | -xn]\n");
    EXPECT_EQ(r.err.find("-X except_handler"), std::string::npos);
    EXPECT_NE(r.err.find("[-hl | -hln]"), std::string::npos);
}

TEST(SubUsage, RestartAndSubmissionUsage)
{
    // With both bits set, the restart usage is chosen over the modification usage.
    ChildRun r = runInChild([] { throwBadArgs(SUB_RESTART | SUB_MODIFY, nullptr); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "Usage: yorlin [-h] [-V] [-x] [-f] [-N | -Ne] [-B] [-q \"queue_name...\"] \n");
    EXPECT_NE(r.err.find("\t\t[-m \"host_name[+[pref_level]] | host_group[+[pref_level] ...\"]\n"),
              std::string::npos);
    EXPECT_EQ(r.err.find("cluster_name[+[pref_level] ..."), std::string::npos);
    EXPECT_EQ(r.err.substr(r.err.size() - strlen("\t\t[-a additional_mervot_information]\n")),
              "\t\t[-a additional_mervot_information]\n");

    // A submission: the help printer's synopsis from row 0.
    r = runInChild([] { throwBadArgs(0, nullptr); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, std::string("\nmirt\n") + mirt_help[0][3]);

    // With a message buffer: nothing printed, the handler returns.
    r = runInChild([] {
        char buf[64] = "";
        throwBadArgs(SUB_MODIFY, buf);
        // Reached only if the handler returns. 7 differs from both 0 and the handler's own 255.
        _exit(7);
    });
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, "");
}

TEST(SubUsage, ThrowWithoutAHandlerDoesNothing)
{
    ChildRun r = runInChild([] {
        EXPECT_EQ(zuk_throw("ZUK_BAD_MIRTARGS", nullptr), 0);   // no table yet
        ASSERT_EQ(bExceptionTabInit(), 0);
        EXPECT_EQ(zuk_throw(nullptr, nullptr), 0);
        EXPECT_EQ(zuk_throw("", nullptr), 0);
        EXPECT_EQ(zuk_throw("NEVER_REGISTERED", nullptr), 0);
        // The handler's return value becomes the result of the throw, so the 5 passed by address
        // comes back.
        ASSERT_EQ(zuk_catch("MINE", [](void *arg) { return *(int *)arg; }), 0);
        int v = 5;
        EXPECT_EQ(zuk_throw("MINE", &v), 5);
        // Failures recorded in the child are unknown to the parent, so they are turned into the
        // exit status.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(SubUsage, HelpTableRows)
{
    int rows = 0;
    while (!zukCmdHelpTableNullEntry(mirt_help[rows]))
        rows++;
    // Row 0 is the synopsis, rows 1 to 10 are categories and rows 11 to 112 are options: 1 + 10 +
    // 102.
    EXPECT_EQ(rows, 113);
    const char *categories[] = {"gd",         "description", "io",       "limit",    "notify",
                                "pack",       "properties",  "resource", "schedule", "script"};
    for (int i = 0; i < 10; i++) {
        EXPECT_STREQ(mirt_help[1 + i][0], "");
        EXPECT_STREQ(mirt_help[1 + i][1], categories[i]);
    }
    EXPECT_EQ(mirt_help[1][3], nullptr);
    EXPECT_STREQ(mirt_help[11][0], "-B");
    EXPECT_STREQ(mirt_help[11][1], "notify");
    EXPECT_STREQ(mirt_help[112][0], "-x");
    // Options in two categories, and the rows without one.
    auto rowOf = [](const char *opt) {
        // The search starts after the category rows, whose option column is empty. The result is
        // used directly as an index, so ask only for options that the table holds.
        for (int r = 11; mirt_help[r][0] != nullptr; r++)
            if (strcmp(mirt_help[r][0], opt) == 0)
                return r;
        return -1;
    };
    EXPECT_STREQ(mirt_help[rowOf("-Zs")][1], "properties, script");
    EXPECT_STREQ(mirt_help[rowOf("-clusters")][1], "resource, schedule");
    EXPECT_STREQ(mirt_help[rowOf("-K")][1], "notify, properties");
    EXPECT_STREQ(mirt_help[rowOf("-V")][1], "");
    EXPECT_STREQ(mirt_help[rowOf("-heading_options")][1], "");

    // The printer finds a category and an option of the table.
    ChildRun r = runInChild([] {
        EXPECT_EQ(zukPrintCommandHelpMsg("mirt", "pack", mirt_help), 1);
        EXPECT_EQ(zukPrintCommandHelpMsg("mirt", "-f", mirt_help), 1);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Category: pack\n"), std::string::npos);
    EXPECT_NE(r.err.find("\t-pack\t"), std::string::npos);
    EXPECT_NE(r.err.find("\nmirt -f\n"), std::string::npos);
}

}  // namespace
