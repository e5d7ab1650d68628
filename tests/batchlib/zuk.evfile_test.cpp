// Event files: choosing the live file and rotated copies of a window,
// reading across them, the live file's offset and line counter, and the
// plain stream readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "zuk.h"

namespace {

std::string rec(int jobId, const char *ver = "10.108")
{
    return "\"UNFULFILL\" \"" + std::string(ver) + "\" 100 " + std::to_string(jobId) +
           " 0 0 0 0 0 0 0\n";
}

// Reads the window to its end: the job ids in order, 0 for each null
// result that is not the end (its error number after it, negated).
std::vector<int> readAll(elogHandle *h, int *lineNum)
{
    std::vector<int> ids;
    for (int guard = 0; guard < 100; guard++) {
        eventRec *r = zuk_getelogrec(h, lineNum);
        if (r != nullptr) {
            ids.push_back(r->typeData.unfulfillLog.jobId);
            continue;
        }
        if (zukerrno == ZUKE_EOF && h->fp == nullptr &&
            (h->lastFileNum < 0 || h->curFileNum <= h->lastFileNum))
            break;
        ids.push_back(-zukerrno);
    }
    return ids;
}

struct Files {
    testsupport::TempDir dir;
    elogWindow window{};
    Files(time_t start, time_t end)
    {
        snprintf(window.elogDir, sizeof(window.elogDir), "%s", dir.path().c_str());
        window.windowStart = start;
        window.windowEnd = end;
    }
    void live(const std::string &body) { dir.write("zuk.events", "#0\n" + body); }
    void copy(int n, long stamp, const std::string &body)
    {
        dir.write("zuk.events." + std::to_string(n), "#" + std::to_string(stamp) + "\n" + body);
    }
};

TEST(EventFiles, LiveFileFromItsOffset)
{
    Files f(0, 0);
    std::string pad(39, 'x');
    std::string text = "#125\n# " + pad.substr(2) + "\n" + "# " + pad.substr(2) + "\n" + "# " +
                       pad.substr(2) + "\n" + rec(7);
    ASSERT_EQ(text.find("\"UNFULFILL"), 125u);
    f.dir.write("zuk.events", text);
    int lineNum = 0;
    elogHandle *h = zuk_openelog(&f.window, &lineNum);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lineNum, 4);
    EXPECT_EQ(h->curFileNum, 0);
    EXPECT_EQ(h->lastFileNum, -1);
    eventRec *r = zuk_getelogrec(h, &lineNum);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->typeData.unfulfillLog.jobId, 7);
    EXPECT_EQ(lineNum, 5);
    EXPECT_EQ(zuk_getelogrec(h, &lineNum), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EOF);
    zuk_closeelog(h);
}

TEST(EventFiles, WindowsChooseTheCopies)
{
    struct { time_t start, end; int cur, last; std::vector<int> ids; } cases[] = {
        // At or after copy 1's stamp: copy 1, then the live file.
        {2000, 2500, 1, 0, {11, 0}},
        // Before every stamp: from the oldest copy on.
        {500, 2500, 2, 0, {21, 11, 0}},
        // Ends before every stamp: the oldest copy only.
        {500, 900, 2, -1, {21}},
    };
    for (const auto &c : cases) {
        Files f(c.start, c.end);
        f.live(rec(0));
        f.copy(1, 2000, rec(11));
        f.copy(2, 1000, rec(21));
        int lineNum = 0;
        elogHandle *h = zuk_openelog(&f.window, &lineNum);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->curFileNum, c.cur) << c.start;
        EXPECT_EQ(h->lastFileNum, c.last) << c.start;
        EXPECT_EQ(readAll(h, &lineNum), c.ids) << c.start;
        zuk_closeelog(h);
    }
}

TEST(EventFiles, OldFormatCopyEndsTheChoice)
{
    Files f(0, 5000);
    f.live(rec(0));
    f.copy(1, 2000, rec(11));
    f.copy(2, 1000, rec(21));
    f.dir.write("zuk.events.3", rec(31));
    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    int lineNum = 0;
    elogHandle *h = zuk_openelog(&f.window, &lineNum);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(log.text().find("fscanf(" + f.dir.file("zuk.events.3") +
                              ") failed: old event file format"),
              std::string::npos);
    EXPECT_EQ(readAll(h, &lineNum), (std::vector<int>{21, 11, 0}));
    zuk_closeelog(h);
}

TEST(EventFiles, EmptyCopyAndBadLines)
{
    {
        // An empty copy ends one call with 47; the next goes on.
        Files f(0, 5000);
        f.live(rec(0));
        f.copy(1, 2000, "");
        f.copy(2, 1000, rec(21));
        int lineNum = 0;
        elogHandle *h = zuk_openelog(&f.window, &lineNum);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(readAll(h, &lineNum), (std::vector<int>{21, -ZUKE_EOF, 0}));
        zuk_closeelog(h);
    }
    {
        // A bad line ends a copy that is not the last; in the last file it
        // fails one call only.
        Files f(0, 5000);
        f.live(rec(1) + "\"UNFULFILL\" \"10.108\" 100 x\n" + rec(2));
        f.copy(1, 2000, rec(11));
        f.copy(2, 1000, rec(21) + "\"UNFULFILL\" \"10.108\" 100 x\n" + rec(22));
        int lineNum = 0;
        elogHandle *h = zuk_openelog(&f.window, &lineNum);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(readAll(h, &lineNum), (std::vector<int>{21, 11, 1, -ZUKE_EVENT_FORMAT, 2}));
        zuk_closeelog(h);
    }
}

TEST(EventFiles, NoWindowOrNoLiveFile)
{
    int lineNum = 0;
    EXPECT_EQ(zuk_openelog(nullptr, &lineNum), nullptr);
    Files f(0, 0);
    EXPECT_EQ(zuk_openelog(&f.window, &lineNum), nullptr);
}

TEST(EventStreams, PlainReaderFoldsAndCopies)
{
    testsupport::TempDir dir;
    std::string path = dir.write("ev", "\n#c\n   \n\"UNFULFILL\"\t\"10.108\" 5 1 2 3 4 5 6 7 8  \n");
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    char raw[256];
    eventRec *r = zuk_geteventrec_ex(fp, &lineNum, raw);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(raw, "\"UNFULFILL\" \"10.108\" 5 1 2 3 4 5 6 7 8");
    EXPECT_EQ(lineNum, 1);
    EXPECT_EQ(zuk_geteventrec(fp, &lineNum), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EOF);
    fclose(fp);
}

TEST(EventStreams, CallerOwnedRecordOfAnUncopiedType)
{
    testsupport::TempDir dir;
    std::string path = dir.write("ev", rec(5));
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    eventRec *r = zuk_geteventrec2(fp, &lineNum);
    ASSERT_NE(r, nullptr);
    // UNFULFILL is not among the copied types: the record stays all zero.
    eventRec zero{};
    EXPECT_EQ(memcmp(r, &zero, sizeof(zero)), 0);
    freeLogRec(r);
    free(r);
    fclose(fp);
}


// The reader's own record: a kept copy outlives it, a freeLogRec on it
// releases nothing twice, and a member larger than the reader's usual
// block is read whole.
TEST(EventStreams, OwnRecordKeptByCopy)
{
    auto line = [](const std::string &info) {
        return "\"JOB_EXECUTE\" \"10.108\" 5 1 2 3 \"c\" \"h\" \"u\" 4 0 \"" + info +
               "\" 5 \"r\" 6 7 \"s\" 1 \"d\" 2 \"o\" 8 2 \"\" \"p\"\n";
    };
    std::string big(40000, 'x');
    testsupport::TempDir dir;
    std::string path = dir.write("ev", line("first") + line(big) + line("third"));
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0;
    eventRec *r = zuk_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr);
    eventRec kept{};
    ASSERT_EQ(cpEventRecord(&kept, r), 0);
    freeLogRec(r);
    freeLogRec(r);
    r = zuk_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->typeData.jobExecuteLog.additionalInfo, big);
    r = zuk_geteventrec(fp, &lineNum);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->typeData.jobExecuteLog.additionalInfo, "third");
    EXPECT_STREQ(kept.typeData.jobExecuteLog.additionalInfo, "first");
    EXPECT_STREQ(kept.typeData.jobExecuteLog.execCwd, "c");
    freeLogRec(&kept);
    EXPECT_EQ(kept.typeData.jobExecuteLog.additionalInfo, nullptr);
    fclose(fp);
}

}  // namespace

TEST(AccountingFileTime, FirstGoodRecordOrTheEmptyFilesTime)
{
    testsupport::TempDir dir;
    std::string empty = dir.write("empty", "");
    EXPECT_EQ(std::to_string(zuk_getAcctFileTime(empty.c_str())) + "\n",
              testsupport::run("stat -c %Y " + testsupport::shellQuote(empty)));
    EXPECT_EQ(zuk_getAcctFileTime(dir.write("comments", "# one\n#two\n").c_str()), -1);
    logclass |= LC_EXEC;
    testsupport::LogCapture log;
    std::string mixed = dir.write("mixed", "\"UNFULFILL\" \"10.108\" x\n\"UNFULFILL\" \"10.108\" 123 5 0 0 0 0 0 0 0\n");
    zukerrno = ZUKE_EOF;
    EXPECT_EQ(zuk_getAcctFileTime(mixed.c_str()), 123);
    logclass &= ~LC_EXEC;
    EXPECT_NE(log.text().find("Error in reading event file <" + mixed + "> at line <1>"), std::string::npos);
    EXPECT_EQ(zuk_getAcctFileTime(dir.file("missing").c_str()), -1);
    EXPECT_EQ(zuk_getAcctFileTime(nullptr), -1);
}
