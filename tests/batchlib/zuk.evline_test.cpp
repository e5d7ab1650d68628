// Event lines into records: header limits and failure texts of each reader
// family, the dispatch to the type's reader, and the UNFULFILL record
// against lines written by an independent Python writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "job_lines.h"
#include "lib.confmisc.h"
#include "test_support.h"
#include "zuk.h"

namespace {

// A stream over a text, closed with the object.
struct Stream {
    FILE *fp;
    explicit Stream(const std::string &text) : fp(tmpfile())
    {
        fputs(text.c_str(), fp);
        // The write leaves the position at the end of the text, so without the rewind a reader
        // would meet the end of the file at once. C also requires a positioning call between
        // writing and reading the same stream.
        rewind(fp);
    }
    ~Stream() { fclose(fp); }
};

// Parses a private copy, because the reader takes a writable char pointer and the cases pass
// constants. Clearing zukerrno first lets a case that expects 0 show that a successful read sets
// no error.
int readLine(const std::string &text, eventRec *rec)
{
    std::string copy = text;
    zukerrno = 0;
    return zuk_readeventrecord(copy.data(), rec);
}

TEST(EventLineHeader, LimitsOfNameVersionAndTime)
{
    // The name limit lies between 59 and 60 characters: 59 get as far as the type lookup and fail
    // there as unknown, while 60 are a format error. The version limit lies between 11 and 12
    // characters in the same way. A version must also convert to something other than zero, so "0"
    // and "abc" are refused.
    std::string name59(59, 'A'), name60(60, 'A');
    struct { std::string line; int rc, err; } cases[] = {
        {"\"" + name59 + "\" \"10.108\" 5 1 2 3 4 5 6 7 8", -1, ZUKE_UNKNOWN_EVENT},
        {"\"" + name60 + "\" \"10.108\" 5", -1, ZUKE_EVENT_FORMAT},
        {"\"JOB_PENDING_REASONS\" \"12345678901\" 5", 0, 0},
        {"\"JOB_PENDING_REASONS\" \"123456789012\" 5", -1, ZUKE_EVENT_FORMAT},
        {"\"JOB_PENDING_REASONS\" \"0\" 5", -1, ZUKE_EVENT_FORMAT},
        {"\"JOB_PENDING_REASONS\" \"abc\" 5", -1, ZUKE_EVENT_FORMAT},
        {"\"JOB_PENDING_REASONS\" \"10.108\" x", -1, ZUKE_EVENT_FORMAT},
        {"", -1, ZUKE_EVENT_FORMAT},
        {"JOB_NEW 10 5", -1, ZUKE_EVENT_FORMAT},
    };
    for (const auto &c : cases) {
        eventRec rec;
        EXPECT_EQ(readLine(c.line, &rec), c.rc) << c.line;
        EXPECT_EQ(zukerrno, c.err) << c.line;
    }
}

TEST(EventLineHeader, HeaderOnlyTypesFillTheHeader)
{
    eventRec rec;
    // Filling the record with a non-zero pattern makes the zero jobId checked at the end mean
    // something; on a fresh record it could be zero by chance.
    memset(&rec, 0x5a, sizeof(rec));
    // This type has no fields after the time, so the trailing word is passed over and does not
    // fail the line.
    ASSERT_EQ(readLine("\"JOB_PENDING_REASONS\" \"10.108\" -12 whatever", &rec), 0);
    EXPECT_EQ(zukerrno, 0);
    EXPECT_EQ(rec.type, EVENT_JOB_PENDING_REASONS);
    EXPECT_STREQ(rec.version, "10.108");
    EXPECT_EQ(rec.eventTime, -12);
    // The reader also leaves the line's version in the global float that later field readers
    // consult. Exact equality works because both sides round 10.108 to the same float.
    EXPECT_EQ(version, 10.108f);
    EXPECT_STREQ(zukEventErrMsg, "JOB_PENDING_REASONS -12");
    EXPECT_EQ(rec.typeData.unfulfillLog.jobId, 0);   // the record was cleared
}

// A name with nothing after it gives the same error number in both stream readers, but
// zuk_geteventrecordEx names the bad part in zukEventErrMsg while zuk_geteventrec leaves the text
// empty. Code that shows the text cannot count on it being filled.
TEST(EventLineHeader, QuotedNameAloneByReaderFamily)
{
    eventRec *rec;
    int lineNum = 0;
    {
        Stream s("\"JOB_NEW\"\n");
        rec = zuk_geteventrecordEx(s.fp, &lineNum, nullptr);
        EXPECT_EQ(rec, nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_STREQ(zukEventErrMsg, "bad eventName");
    }
    {
        Stream s("\"JOB_NEW\"\n");
        rec = zuk_geteventrec(s.fp, &lineNum);
        EXPECT_EQ(rec, nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_STREQ(zukEventErrMsg, "");
    }
    {
        // A refused line is still consumed, so four calls on one stream meet the bad time, the
        // empty line, the zero version and then the end of the file. The empty line is a record
        // with a bad name; it is not skipped as a comment would be.
        Stream s("\"UNFULFILL\" \"10.108\" x\n\n\"UNFULFILL\" \"0\" 5 1\n");
        EXPECT_EQ(zuk_geteventrecordEx(s.fp, &lineNum, nullptr), nullptr);
        EXPECT_STREQ(zukEventErrMsg, "bad eventTimeStamp");
        EXPECT_EQ(zuk_geteventrecordEx(s.fp, &lineNum, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_STREQ(zukEventErrMsg, "bad eventName");   // the empty line
        EXPECT_EQ(zuk_geteventrecordEx(s.fp, &lineNum, nullptr), nullptr);
        EXPECT_STREQ(zukEventErrMsg, "bad eventVersion");
        EXPECT_EQ(zuk_geteventrecordEx(s.fp, &lineNum, nullptr), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
    }
}

TEST(EventLineStream, CommentsSkippedAndRawLineKept)
{
    Stream s("#1\n# two\n#3\n\"UNFULFILL\" \"10.108\" 9   1 2 3 4 5 6 7 8\n");
    // The counter goes from 10 to 11 although four lines are consumed, so the skipped comment
    // lines do not count.
    int lineNum = 10;
    // The pointer goes in holding a heap string and comes out holding the event line, its inner
    // spaces kept and its newline gone. The caller frees what it ends up with.
    char *raw = strdup("old");
    eventRec *rec = zuk_geteventrecordEx(s.fp, &lineNum, &raw);
    ASSERT_NE(rec, nullptr) << zukEventErrMsg;
    EXPECT_EQ(lineNum, 11);
    EXPECT_EQ(rec->typeData.unfulfillLog.idx, 8);
    ASSERT_NE(raw, nullptr);
    EXPECT_STREQ(raw, "\"UNFULFILL\" \"10.108\" 9   1 2 3 4 5 6 7 8");
    free(raw);
}

TEST(EventLineStream, RangeReaderEndsAtItsBoundaryOrTheFile)
{
    testsupport::TempDir dir;
    std::string one = "\"UNFULFILL\" \"10.108\" 9 1 2 3 4 5 6 7 8\n";
    std::string path = dir.write("events", one + one);
    int lineNum = 0;
    // Both lines are equal, so the first one's length is the offset where the second starts. With
    // that as the end, the second call reports the boundary; the reopening below passes 0, which
    // sets no end, and reads on to the end of the file.
    fileHandler *fh = _openfile_(path.c_str(), "r", 0, 0, (int64_t)one.size());
    ASSERT_NE(fh, nullptr);
    EXPECT_NE(zuk_geteventrecord2(fh, &lineNum), nullptr);
    EXPECT_EQ(zuk_geteventrecord2(fh, &lineNum), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_FILE_BOUNDARY);
    _closefile_(fh);
    fh = _openfile_(path.c_str(), "r", 0, 0, 0);
    ASSERT_NE(fh, nullptr);
    EXPECT_NE(zuk_geteventrecord2(fh, &lineNum), nullptr);
    EXPECT_NE(zuk_geteventrecord2(fh, &lineNum), nullptr);
    EXPECT_EQ(zuk_geteventrecord2(fh, &lineNum), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EOF);
    // Three records came back over the two openings but the shared counter stands at 5, so the
    // calls that ended without a record moved it too.
    EXPECT_EQ(lineNum, 5);
    _closefile_(fh);
}

TEST(EventLineByLine, SharesTheLibrarysRecord)
{
    eventRec rec;
    std::string comment = "# x";
    // With a single line there is no next one to go on to, so a comment is a format error here
    // instead of being skipped.
    EXPECT_EQ(zuk_geteventrecbyline(comment.data(), &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    std::string line = "\"UNFULFILL\" \"3.0\" 9 1 2 3 4 5 6 7 8";
    ASSERT_EQ(zuk_geteventrecbyline(line.data(), &rec), 0);
    EXPECT_EQ(rec.type, EVENT_UNFULFILL);
    EXPECT_EQ(rec.typeData.unfulfillLog.notModified, 7);
    // The line does carry an eighth number, but at version 3.0 it is not read and idx stays 0.
    EXPECT_EQ(rec.typeData.unfulfillLog.idx, 0);
}

TEST(EventUnfulfill, FailureTexts)
{
    testsupport::spendLogRepeats();
    testsupport::LogCapture log;
    eventRec rec;
    EXPECT_EQ(readLine("\"UNFULFILL\" \"10.108\" 1234567 1 2 3 x", &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    // Offset 30 is the one-based column of jobId, where the group of seven starts, and 4 is the
    // place of the x within the group: 1, 2 and 3 were read before it.
    EXPECT_STREQ(zukEventErrMsg, "UNFULFILL 1234567 offset[30:4]: First 7 fields: jobId "
                                 "notSwitched sig sig1 sig1Flags chkPeriod notModified");
    // Values read before the failing one stay in the record.
    EXPECT_EQ(rec.typeData.unfulfillLog.sig, 3);
    EXPECT_NE(log.text().find("zuk_readeventrecord: readEventRecord fail"), std::string::npos);

    // From 3.0 to 3.01 idx turns from ignored into required. The seven-value line therefore fails
    // one column past its end, as the first value of a new group, while the 3.0 line below drops
    // its 99 and the 3.1 line keeps it.
    std::string seven = "\"UNFULFILL\" \"3.01\" 1 1 2 3 4 5 6 7";
    EXPECT_EQ(readLine(seven, &rec), -1);
    EXPECT_STREQ(zukEventErrMsg, ("UNFULFILL 1 offset[" + std::to_string(seven.size() + 1) +
                                  ":1]: idx").c_str());
    EXPECT_EQ(readLine("\"UNFULFILL\" \"3.0\" 1 1 2 3 4 5 6 7 99", &rec), 0);
    EXPECT_EQ(rec.typeData.unfulfillLog.idx, 0);
    EXPECT_EQ(readLine("\"UNFULFILL\" \"3.1\" 1 1 2 3 4 5 6 7 99", &rec), 0);
    EXPECT_EQ(rec.typeData.unfulfillLog.idx, 99);
}

std::vector<std::vector<std::string>> oracleLines()
{
    std::string out = testsupport::run(std::string("python3 ") + TEST_DATA_DIR +
                                       "/events/event_oracle.py 46");
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::istringstream c(line);
        std::string col;
        while (std::getline(c, col, '\t'))
            cols.push_back(col);
        rows.push_back(cols);
    }
    return rows;
}

TEST(EventUnfulfill, LinesOfThePythonWriterBothWays)
{
    auto rows = oracleLines();
    // A script that fails to run yields no rows, and the loop would then pass without having
    // tested anything.
    ASSERT_GE(rows.size(), 30u);
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), 11u);
        eventRec rec;
        ASSERT_EQ(readLine(row[0], &rec), 0) << row[0] << ": " << zukEventErrMsg;
        // Comparing the bits shows that the version was rounded to exactly the float the oracle
        // expects, which a printed value could hide.
        unsigned vbits;
        memcpy(&vbits, &version, sizeof(vbits));
        EXPECT_EQ(vbits, std::stoul(row[1])) << row[0];
        EXPECT_EQ(rec.eventTime, std::stol(row[2]));
        const unfulfillLog &u = rec.typeData.unfulfillLog;
        int got[8] = {u.jobId, u.notSwitched, u.sig, u.sig1, u.sig1Flags, u.chkPeriod,
                      u.notModified, u.idx};
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(got[i], std::stol(row[3 + i])) << row[0] << " field " << i;
        // Written back, the newest layout is the oracle's line whenever the
        // version read all eight fields.
        if (row[10] != "0" || row[0].substr(row[0].size() - 2) == " 0") {
            char *buf = nullptr;
            size_t len = 0;
            FILE *fp = open_memstream(&buf, &len);
            ASSERT_EQ(zuk_puteventrec(fp, &rec), 0);
            // The memory stream's buffer and length are dependable once it is closed or flushed,
            // so the close comes before the comparison.
            fclose(fp);
            EXPECT_EQ(std::string(buf, len), row[0] + "\n");
            free(buf);
        }
    }
}

}  // namespace

TEST(JobRecordFromString, NewAndAcceptLinesOnly)
{
    std::string line = "\"JOB_ACCEPT\" \"10.108\" 1700000000 77 1234 \"host\" 0 0 \"\" 0";
    eventRec *rec = zuk_getnewjob_from_string(&line[0]);
    ASSERT_NE(rec, nullptr) << zukerrno << " " << zukEventErrMsg;
    EXPECT_EQ(rec->type, EVENT_JOB_ACCEPT);
    EXPECT_EQ(rec->typeData.jobAcceptLog.jobId, 77);
    std::string submit = joblines::jobLine("JOB_NEW", 4321);
    // jobLine ends its text with a newline, which this function's input does not carry.
    submit.pop_back();
    rec = zuk_getnewjob_from_string(&submit[0]);
    ASSERT_NE(rec, nullptr) << zukerrno << " " << zukEventErrMsg;
    EXPECT_EQ(rec->type, EVENT_JOB_NEW);
    EXPECT_EQ(rec->typeData.jobNewLog.jobId, 4321);
    // The reader's own fault and message.
    std::string noUser = submit;
    // The first quote after the job id opens the user name. The replacement runs through the
    // closing quote, both included, so the name becomes an empty quoted string and the fields
    // behind it keep their places.
    size_t user = noUser.find('"', noUser.find("4321 ") );
    noUser.replace(user, noUser.find('"', user + 1) - user + 1, "\"\"");
    EXPECT_EQ(zuk_getnewjob_from_string(&noUser[0]), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_EQ(std::string(zukEventErrMsg).rfind("JOB_NEW 1700000000", 0), 0u) << zukEventErrMsg;

    std::string modify = "\"JOB_MODIFY\" \"10.108\" 1700000000 77";
    // The odd preset value shows that an unsupported type leaves zukerrno alone. A caller learns
    // of the refusal from the null result and the log, not from the error number.
    zukerrno = 1234;
    testsupport::LogCapture log;
    EXPECT_EQ(zuk_getnewjob_from_string(&modify[0]), nullptr);
    EXPECT_EQ(zukerrno, 1234) << "left as it was";
    EXPECT_NE(log.text().find("Unsupported Job Event in Child KVD17"), std::string::npos);
    EXPECT_STREQ(zukEventErrMsg, "JOB_MODIFY 1700000000");

    struct Case {
        const char *line;
        int err;
        const char *msg;
    } cases[] = {
        {"", ZUKE_EVENT_FORMAT, ""},
        {"\"JOB_NEW\"", ZUKE_EVENT_FORMAT, ""},
        {"JOB_NEW \"10.108\" 1", ZUKE_EVENT_FORMAT, ""},
        {"\"JOB_NEW\" \"0\" 1 2", ZUKE_EVENT_FORMAT, "bad eventVersion"},
        {"\"JOB_NEW\" \"abc\" 1 2", ZUKE_EVENT_FORMAT, "bad eventVersion"},
        {"\"JOB_NEW\" \"123456789012\" 1 2", ZUKE_EVENT_FORMAT, ""},
        {"\"JOB_NEW\" \"10.108\" x", ZUKE_EVENT_FORMAT, "bad eventTimeStamp"},
        {"\"NO_SUCH\" \"10.108\" 5 1", ZUKE_UNKNOWN_EVENT, "NO_SUCH 5"},
    };
    for (const Case &c : cases) {
        std::string copy = c.line;
        // zukEventErrMsg is deliberately not cleared here: the overlong version expects an empty
        // text right after a case that left "bad eventVersion", so the function itself must reset
        // it.
        zukerrno = 0;
        EXPECT_EQ(zuk_getnewjob_from_string(&copy[0]), nullptr) << c.line;
        EXPECT_EQ(zukerrno, c.err) << c.line;
        EXPECT_STREQ(zukEventErrMsg, c.msg) << c.line;
    }
    // The last case left ZUKE_UNKNOWN_EVENT behind, so the format error seen next was set by this
    // call.
    EXPECT_EQ(zuk_getnewjob_from_string(nullptr), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
}
