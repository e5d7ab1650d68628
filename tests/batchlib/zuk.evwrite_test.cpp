// Records out as event lines: types written, skipped and refused, the whole
// line or nothing, raw lines, a line torn by a killed writer closed before
// the next record, and lines written that read back as they were written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "event_lines.h"
#include "kill_writer.h"
#include "test_support.h"
#include "zuk.evfield.h"
#include "zuk.evwrite.h"

namespace {

struct MemOut {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    std::string text()
    {
        fflush(fp);
        return std::string(buf, len);
    }
    ~MemOut()
    {
        fclose(fp);
        free(buf);
    }
};

eventRec unfulfill(const char *ver)
{
    eventRec rec{};
    snprintf(rec.version, sizeof(rec.version), "%s", ver);
    rec.type = EVENT_UNFULFILL;
    rec.eventTime = 1700000000;
    rec.typeData.unfulfillLog = {101, 1, 2, 3, 4, 5, 6, 7};
    return rec;
}

TEST(EventWrite, SkippedAndRefusedTypes)
{
    struct { int type, rc, err; } cases[] = {
        {EVENT_JOB_FINISH2, 0, 0}, {EVENT_JOB_RUN_RUSAGE, 0, 0}, {57, 0, 0},
        {EVENT_JOB_PENDING_REASONS, 0, 0}, {EVENT_METRIC_LOG, -1, ZUKE_UNKNOWN_EVENT},
        {54, -1, ZUKE_UNKNOWN_EVENT}, {0, -1, ZUKE_UNKNOWN_EVENT}, {89, -1, ZUKE_UNKNOWN_EVENT},
        {-3, -1, ZUKE_UNKNOWN_EVENT},
    };
    for (const auto &c : cases) {
        MemOut out;
        eventRec rec = unfulfill("10.108");
        rec.type = c.type;
        zukerrno = 99;
        EXPECT_EQ(zuk_puteventrec(out.fp, &rec), c.rc) << c.type;
        EXPECT_EQ(zukerrno, c.err) << c.type;
        EXPECT_EQ(out.text(), "") << c.type;
    }
}

TEST(EventWrite, HeaderThenFields)
{
    MemOut out;
    eventRec rec = unfulfill("10.108");
    ASSERT_EQ(zuk_puteventrec(out.fp, &rec), 0);
    EXPECT_EQ(out.text(), "\"UNFULFILL\" \"10.108\" 1700000000 101 1 2 3 4 5 6 7\n");
    // A line feed in the version text cannot split the line.
    MemOut out2;
    rec = unfulfill("10.1\n08");
    ASSERT_EQ(zuk_puteventrec(out2.fp, &rec), 0);
    EXPECT_EQ(out2.text(), "\"UNFULFILL\" \"10.108\" 1700000000 101 1 2 3 4 5 6 7\n");
}

TEST(EventWrite, RefusingStreamGives54)
{
    FILE *fp = fopen("/dev/full", "w");
    ASSERT_NE(fp, nullptr);
    setvbuf(fp, nullptr, _IONBF, 0);
    eventRec rec = unfulfill("10.108");
    EXPECT_EQ(zuk_puteventrec(fp, &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    EXPECT_EQ(zuk_puteventrecRaw(fp, nullptr, "x"), -1);
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
    fclose(fp);
}

int failsMidLine(FILE *fp, union eventLog *)
{
    if (evPutf_(fp, " 1 2 3") != 0 || evPutStr_(fp, "half") != 0)
        return ZUKE_SYS_CALL;
    return ZUKE_NO_MEM;
}

TEST(EventWrite, FailedWriterLeavesTheStreamUnchanged)
{
    MemOut out;
    fputs("before\n", out.fp);
    eventRec rec = unfulfill("10.108");
    EXPECT_EQ(putEventLine_(out.fp, "UNFULFILL", &rec, failsMidLine), ZUKE_NO_MEM);
    EXPECT_EQ(out.text(), "before\n");
}

TEST(EventWrite, RawLines)
{
    MemOut out;
    zukerrno = 46;
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, "a b\n"), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, "c"), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, ""), 0);
    EXPECT_EQ(zuk_puteventrecRaw(out.fp, nullptr, nullptr), 0);
    EXPECT_EQ(out.text(), "a b\nc\n");
}

// A message record whose line is long enough for the C library to write it
// in several pieces; its text tells the record's number.
eventRec message(int seq)
{
    eventRec rec{};
    snprintf(rec.version, sizeof(rec.version), "10.108");
    rec.type = EVENT_JOB_MSG;
    rec.eventTime = 1700000000 + seq;
    rec.typeData.jobMsgLog.jobId = seq;
    static std::string text;
    text = std::to_string(seq) + std::string(20000 + seq % 20000, (char)('a' + seq % 26));
    static char src[] = "src", dest[] = "dest";
    rec.typeData.jobMsgLog.src = src;
    rec.typeData.jobMsgLog.dest = dest;
    rec.typeData.jobMsgLog.msg = text.data();
    return rec;
}

std::string lineOf(eventRec rec)
{
    MemOut out;
    EXPECT_EQ(zuk_puteventrec(out.fp, &rec), 0);
    return out.text();
}

TEST(EventWrite, TornLastLineIsClosedBeforeAnAppend)
{
    testsupport::TempDir dir;
    std::string path = dir.file("events");
    std::string line = lineOf(unfulfill("10.108"));
    eventRec msg = message(7);
    std::string scrambled;
    {
        MemOut out;
        ASSERT_EQ(zuk_puteventrec_encrypt(out.fp, &msg), 0);
        scrambled = out.text();
    }
    enum { PLAIN, SCRAMBLED, RAW };
    const struct { const char *before, *mode; bool toEnd; int how; std::string after; } cases[] = {
        {"", "a", false, PLAIN, line + line},
        {"whole\n", "a", false, PLAIN, "whole\n" + line + line},
        {"\"UNFUL", "a", false, PLAIN, "\"UNFUL\n" + line + line},
        {"\"UNFUL", "r+", true, PLAIN, "\"UNFUL\n" + line + line},
        // Not at the end: nothing of the file's last line is continued.
        {"\"UNFUL", "r+", false, PLAIN, line + line},
        {"\"UNFUL", "w", false, PLAIN, line + line},
        {"\"UNFUL", "a", false, SCRAMBLED, "\"UNFUL\n" + scrambled + scrambled},
        {"\"UNFUL", "a", false, RAW, "\"UNFUL\nraw\nraw\n"},
    };
    for (const auto &c : cases) {
        testsupport::writeFile(path, c.before);
        FILE *fp = fopen(path.c_str(), c.mode);
        ASSERT_NE(fp, nullptr);
        if (c.toEnd)
            fseek(fp, 0, SEEK_END);
        for (int i = 0; i < 2; i++) {
            eventRec rec = unfulfill("10.108");
            int rc = c.how == PLAIN       ? zuk_puteventrec(fp, &rec)
                     : c.how == SCRAMBLED ? zuk_puteventrec_encrypt(fp, &msg)
                                          : zuk_puteventrecRaw(fp, nullptr, "raw");
            EXPECT_EQ(rc, 0);
            // The second record comes after a flush, with the file's end
            // now the first record's line end.
            fflush(fp);
        }
        fclose(fp);
        EXPECT_EQ(testsupport::readFile(path), c.after) << c.before << " " << c.mode << " " << c.how;
    }
}

// Every record a killed writer flushed, and every record written after a
// kill, reads back whole; the rest of the file is at most one torn line per
// kill, which the reader refuses and passes over.
TEST(EventWrite, KilledWritersLoseNoRecord)
{
    testsupport::TempDir dir;
    std::string path = dir.file("zuk.events");
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(report[0], F_SETFL, O_NONBLOCK), 0);
    std::set<int> mustRead;
    const int perRound = 100000;
    int kills = killwriter::killRounds(
        100, std::chrono::milliseconds(4000), 3000,
        [&](int round) {
            FILE *fp = fopen(path.c_str(), "a");
            if (fp == NULL)
                return;
            // A small buffer: every line goes out in several writes.
            setvbuf(fp, NULL, _IOFBF, 512);
            for (int seq = round * perRound + 1;; seq++) {
                eventRec rec = message(seq);
                if (zuk_puteventrec(fp, &rec) != 0 || fflush(fp) != 0)
                    return;
                if (write(report[1], &seq, sizeof seq) != (ssize_t)sizeof seq)
                    return;
            }
        },
        [&](int round) {
            int seq;
            while (read(report[0], &seq, sizeof seq) == (ssize_t)sizeof seq)
                mustRead.insert(seq);
            // The next writer carries on from what the killed one left.
            FILE *fp = fopen(path.c_str(), "a");
            ASSERT_NE(fp, nullptr);
            seq = round * perRound;
            eventRec rec = message(seq);
            ASSERT_EQ(zuk_puteventrec(fp, &rec), 0);
            ASSERT_EQ(fclose(fp), 0);
            mustRead.insert(seq);
        },
        // Every other writer is killed only once it has written a record,
        // however slowly it starts: the others may die before their first.
        [&](int round) {
            if (round % 2 == 0)
                return;
            struct pollfd p = {report[0], POLLIN, 0};
            int seq;
            ASSERT_GT(poll(&p, 1, 60000), 0) << "round " << round << ": the writer wrote nothing";
            ASSERT_EQ(read(report[0], &seq, sizeof seq), (ssize_t)sizeof seq);
            mustRead.insert(seq);
        });
    close(report[0]);
    close(report[1]);
    ASSERT_GT(kills, 10);

    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int lineNum = 0, good = 0, bad = 0;
    for (;;) {
        struct eventRec *rec = zuk_geteventrecordEx(fp, &lineNum, NULL);
        if (rec == NULL && zukerrno == ZUKE_EOF)
            break;
        if (rec == NULL) {
            bad++;
            continue;
        }
        int seq = rec->typeData.jobMsgLog.jobId;
        eventRec want = message(seq);
        ASSERT_EQ(rec->type, EVENT_JOB_MSG) << "line " << lineNum;
        ASSERT_STREQ(rec->typeData.jobMsgLog.msg, want.typeData.jobMsgLog.msg) << "line " << lineNum;
        mustRead.erase(seq);
        good++;
    }
    fclose(fp);
    EXPECT_TRUE(mustRead.empty()) << mustRead.size() << " flushed records lost, first "
                                  << (mustRead.empty() ? 0 : *mustRead.begin());
    EXPECT_LE(bad, kills);
    EXPECT_GT(good, kills);
}

// Every line of the event line oracles, each type at each of its gate
// versions: the line the writer makes of what was read reads back as the
// record that writes that same line again.
TEST(EventWrite, EveryOracleLineWrittenReadsBackAsWritten)
{
    std::vector<std::string> lines = evlines::oracleLines();
    ASSERT_GE(lines.size(), 1000u);
    for (const std::string &line : lines) {
        eventRec rec;
        if (evlines::readLine(line, &rec) != 0) {
            freeLogRec(&rec);
            continue;
        }
        std::string once = evlines::writeLine(&rec);
        freeLogRec(&rec);
        // Types the writer refuses or writes nothing for.
        if (once == "(failed)" || once.empty())
            continue;
        ASSERT_EQ(evlines::readLine(once, &rec), 0) << once;
        EXPECT_EQ(evlines::writeLine(&rec), once) << line;
        freeLogRec(&rec);
    }
}

}  // namespace
