// The job-id index file: its layout checked by coreutils and an independent
// Python reader, the incremental update after one log switch, a damaged
// header, and the reader's answers section by section.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zuk.evindex.h"
#include "zuk.evscramble.h"
#include "zuk.h"

using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

// An event file whose job events name the ids given (each twice, once in
// a status line, once in a start line), with other lines around them.
std::string eventFile(long stamp, const std::vector<int> &ids)
{
    std::string text = "#" + std::to_string(stamp) + "\n";
    text += "\"KVD_START\" \"10.108\" 1700000000 \"master\" 1 1\n";
    for (int id : ids) {
        text += "\"JOB_STATUS\" \"10.108\" 1700000001 " + std::to_string(id) + " 4 0 0 0\n";
        text += "\"JOB_START\" \"10.108\" 1700000002 " + std::to_string(id) + " 2 0\n";
    }
    text += "# a comment\n\"NO_SUCH\" \"10.108\" 1 77777\n\"JOB_RESIZE\" \"10.108\" 1 88888\n";
    return text;
}

std::string indexPath(const TempDir &dir)
{
    return dir.file("zuk.events.idx");
}

std::string base(const TempDir &dir)
{
    return dir.file("zuk.events");
}

std::string oracle(const std::string &path)
{
    return run(std::string("python3 ") + TEST_DATA_DIR + "/events/scramble_oracle.py index " + shellQuote(path));
}

struct Reader {
    jobIdIndexReader r{};
    explicit Reader(const std::string &path, int numFiles)
    {
        r.fp = fopen(path.c_str(), "r");
        EXPECT_NE(r.fp, nullptr);
        char header[JOBID_INDEX_HEADER_LEN + 1];
        EXPECT_NE(fgets(header, sizeof header, r.fp), nullptr);
        r.numFiles = numFiles;
    }
    ~Reader()
    {
        if (r.fp != nullptr)
            fclose(r.fp);
        free(r.jobIds);
    }
    int next(std::vector<int64_t> ids) { return getNextFileNumFromIndexS(&r, (int)ids.size(), ids.data(), nullptr); }
};

}  // namespace

TEST(JobIdIndex, TwentyThreeIdsInTheFileLayout)
{
    TempDir dir;
    std::vector<int> ids;
    for (int i = 0; i < 23; i++)
        ids.push_back(1000 + 7 * ((i * 5) % 23));
    dir.write("zuk.events.1", eventFile(1700000100, ids));
    ASSERT_EQ(updateJobIdIndexFile(indexPath(dir).c_str(), base(dir).c_str(), 1), 0) << zukerrno;
    std::string idx = indexPath(dir);
    EXPECT_EQ(run("head -n1 " + shellQuote(idx) + " | wc -c"), "80\n");
    EXPECT_EQ(run("stat -c %a " + shellQuote(idx)), "644\n");
    std::string text = testsupport::readFile(idx);
    EXPECT_EQ(text.rfind("#ZOR_JOBID_INDEX_FILE 10.108 1 ", 0), 0u) << text;
    std::string idsText;
    for (int id : ids)
        idsText += std::to_string(id) + "\n";
    TempDir work;
    std::string sorted = run("sort -rnu " + shellQuote(work.write("ids", idsText)) + " | paste -sd' '");
    std::string rows = run("tail -n +3 " + shellQuote(idx) + " | awk '{print NF}' | paste -sd,");
    EXPECT_EQ(rows, "10,10,3\n");
    EXPECT_EQ(run("tail -n +3 " + shellQuote(idx) + " | paste -sd' '"), sorted);
    EXPECT_EQ(run("sed -n 2p " + shellQuote(idx)), "#1700000100 23 1000 1154\n");
    EXPECT_EQ(oracle(idx), "header 10.108 1\nsection 1700000100 23 1000 1154 " + sorted);
}

TEST(JobIdIndex, OneSwitchAppendsFileOneOnlyAndOtherCountsRebuild)
{
    TempDir dir;
    dir.write("zuk.events.2", eventFile(200, {21, 22}));
    dir.write("zuk.events.1", eventFile(100, {11}));
    std::string idx = indexPath(dir);
    ASSERT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 2), 0);
    EXPECT_EQ(oracle(idx), "header 10.108 2\nsection 200 2 21 22 22 21\nsection 100 1 11 11 11\n");
    // A switch: file 1 moved to 2 and 2 to 3 (their contents are not read
    // again), and a new file 1 holds no job events.
    dir.write("zuk.events.3", eventFile(999, {31}));
    dir.write("zuk.events.1", "#300\n\"KVD_START\" \"10.108\" 1 \"m\" 1 1\n");
    ASSERT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 3), 0);
    EXPECT_EQ(oracle(idx), "header 10.108 3\nsection 200 2 21 22 22 21\nsection 100 1 11 11 11\n"
                           "section 300 0 0 0\n");
    // The same count again: rebuilt from the files as they are.
    ASSERT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 3), 0);
    EXPECT_EQ(oracle(idx), "header 10.108 3\nsection 999 1 31 31 31\nsection 200 2 21 22 22 21\n"
                           "section 300 0 0 0\n");
}

TEST(JobIdIndex, DamagedHeaderRemovesTheFile)
{
    TempDir dir;
    std::string idx = dir.write("zuk.events.idx", "#SOMETHING_ELSE 10.108 1 5\n");
    EXPECT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 1), -1);
    EXPECT_EQ(zukerrno, 149);
    struct stat st;
    EXPECT_NE(stat(idx.c_str(), &st), 0);
    dir.write("zuk.events.idx", "#ZOR_JOBID_INDEX_FILE 10.108\n");
    EXPECT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 1), -1);
    EXPECT_EQ(zukerrno, 149);
}

TEST(JobIdIndex, LinesTheIndexTakesAndSkips)
{
    struct Case {
        int type;
        const char *body;
        int id;
    } cases[] = {
        {EVENT_JOB_NEW, "1234 5 6", 1234},
        {EVENT_JOB_SWITCH, "500 1234 \"q\"", 1234},
        {EVENT_JOB_MOVE, "500 77", 77},
        {EVENT_JOB_MODIFY2, "\"1234[1-10]\" 3", 1234},
        {EVENT_JOB_RESIZE, "1234", 0},
        {EVENT_JOB_DATA_STAGE, "1234 1", 0},
        {EVENT_JOB_FINISH2, "1234", 0},
        {EVENT_JOB_STATUS, "x", 0},
        {EVENT_QUEUE_CTRL, "1234", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getJobIdFromEvent(c.body, c.type), c.id) << c.type << " " << c.body;

    // A scrambled line never reaches the index.
    TempDir dir;
    std::string word = "\"10.108\" 5", rest = "\"JOB_STATUS\" 4242 4 0";
    encryptRecord(&word[0], EVENT_HEADER_SCRAMBLE_KEY);
    encryptRecord(&rest[0], 5);
    dir.write("zuk.events.1", "#7\n_" + word + " " + rest + "\n\"JOB_START\" \"10.108\" 5 9\n");
    struct sortIntList *list = initSortIntList(0);
    long t = -1;
    EXPECT_EQ(getJobIdIndexFromEventFile(dir.file("zuk.events.1").c_str(), list, &t), 0);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(getTotalSortIntList(list), 1);
    freeSortIntList(list);
    dir.write("zuk.events.2", "\"JOB_START\" \"10.108\" 5 9\n");
    list = initSortIntList(0);
    EXPECT_EQ(getJobIdIndexFromEventFile(dir.file("zuk.events.2").c_str(), list, &t), 0);
    EXPECT_EQ(t, 0) << "a file without its time line";
    EXPECT_EQ(getTotalSortIntList(list), 1);
    freeSortIntList(list);
    EXPECT_EQ(getJobIdIndexFromEventFile(dir.file("missing").c_str(), nullptr, &t), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
}

TEST(JobIdIndex, ReaderAnswersFileNumbersSectionBySection)
{
    TempDir dir;
    dir.write("zuk.events.3", eventFile(300, {30, 35, 40}));
    dir.write("zuk.events.2", eventFile(200, {}));
    dir.write("zuk.events.1", eventFile(100, {10}));
    std::string idx = indexPath(dir);
    ASSERT_EQ(updateJobIdIndexFile(idx.c_str(), base(dir).c_str(), 3), 0);
    {
        Reader only1(idx, 3);
        EXPECT_EQ(only1.next({10}), 1) << "a job only in file 1";
        EXPECT_EQ(only1.next({10}), 0);
        EXPECT_EQ(only1.r.fp, nullptr);
        EXPECT_EQ(only1.next({10}), 0);
    }
    {
        Reader ends(idx, 3);
        // High words (array indices) do not take part; min and max do.
        EXPECT_EQ(ends.next({(7LL << 32) | 40}), 3);
        EXPECT_EQ(ends.next({30, 10}), 1);
    }
    {
        Reader none(idx, 3);
        EXPECT_EQ(none.next({29, 36, 41, 11}), 0) << "ids inside and outside the ranges, none listed";
    }
    // A section cut short is an input fault.
    std::string cut = testsupport::readFile(idx);
    dir.write("cut.idx", cut.substr(0, cut.find("#200")) + "#200 5 1 9\n9 8\n");
    Reader bad(dir.file("cut.idx"), 3);
    EXPECT_EQ(bad.next({1}), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
}
