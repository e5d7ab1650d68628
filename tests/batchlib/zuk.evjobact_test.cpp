// What the master did to a job: signal, signal action, forced run, clean,
// requeue, exception, attribute, checkpoint, migration and execute lines.
// The layouts the writers end with, the defaults of old versions, the
// failures the readers name, every record under failed allocations, and
// the lines of each gate version from the Python writer of the layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::joined;
using evlines::readLine;
using evlines::writeLine;

namespace {

// The reason a failed line left, after its "TYPE time" prefix.
std::string failure(const std::string &line)
{
    eventRec rec;
    int rc = readLine(line, &rec);
    std::string out = rc == 0 ? "read" : std::to_string(zukerrno) + " " + zukEventErrMsg;
    freeLogRec(&rec);
    return out;
}

TEST(EventJobSignal, WriterPutsTheJobFirstAndEndsWithThePairCount)
{
    eventRec rec = blankRecord(EVENT_JOB_SIGNAL);
    signalLog &s = rec.typeData.signalLog;
    s.userId = 7;
    s.jobId = 3;
    s.runCount = 2;
    s.signalSymbol = strdup("KILL");
    strcpy(s.userName, "u");
    s.srcCluster = strdup("");
    s.dstCluster = strdup("");
    s.jStatus = 4;
    EXPECT_EQ(writeLine(&rec),
              "\"JOB_SIGNAL\" \"10.108\" 1000 3 7 2 \"KILL\" 0 \"u\" \"\" 0 \"\" 0 0 4 0\n");
    freeLogRec(&rec);
}

TEST(EventJobSignal, OldUsersAndTheOptionalPairCount)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_SIGNAL\" \"4.0\" 5 3 -1 2 \"KILL\" 9", &rec), 0) << zukEventErrMsg;
    EXPECT_STREQ(rec.typeData.signalLog.userName, "unknown");
    EXPECT_EQ(rec.typeData.signalLog.idx, 9);
    EXPECT_STREQ(rec.typeData.signalLog.srcCluster, "");
    freeLogRec(&rec);
    const std::string body = " 5 3 7 2 \"KILL\" 0 \"u\" \"\" 0 \"\" 0 1 1 5 1 4";
    ASSERT_EQ(readLine("\"JOB_SIGNAL\" \"10.1\"" + body, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.signalLog.jStatus, 4);
    EXPECT_EQ(rec.typeData.signalLog.numkvs, 0);
    EXPECT_EQ(rec.typeData.signalLog.arrayIndex.indexRangeEnd[0], 5);
    freeLogRec(&rec);
    std::string why = failure("\"JOB_SIGNAL\" \"10.108\"" + body);
    EXPECT_EQ(why.substr(0, 3), "46 ") << why;
    EXPECT_NE(why.find(":1] numkvs"), std::string::npos) << why;
    ASSERT_EQ(readLine("\"JOB_SIGNAL\" \"10.108\"" + body + " 1 \"k\" \"a\"\"b\"", &rec), 0);
    EXPECT_STREQ(rec.typeData.signalLog.kvs[0].value, "a\"b");
    freeLogRec(&rec);
    EXPECT_EQ(failure("\"JOB_SIGNAL\" \"4.1\" 5 3 7 2 \"KILL\" 9 \"\"").substr(0, 3), "46 ");
}

TEST(EventJobForce, HostsTextAndResults)
{
    eventRec rec = blankRecord(EVENT_JOB_FORCE);
    jobForceLog &f = rec.typeData.jobForceLog;
    f.jobId = 8;
    f.userId = 500;
    f.numExecHosts = 3;
    f.execHosts = (char **)calloc(3, sizeof(char *));
    for (int i = 0; i < 3; i++)
        f.execHosts[i] = strdup("h");
    strcpy(f.userName, "ann");
    f.forceText = strdup("now");
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    std::string line = writeLine(&rec);
    setExtensionFlags(0);
    EXPECT_EQ(line, "\"JOB_FORCE\" \"10.108\" 1000 8 500 0 0 1 \"3*h\" \"ann\" \"now\" 0 0\n");
    freeLogRec(&rec);
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(joined(rec.typeData.jobForceLog.numExecHosts, rec.typeData.jobForceLog.execHosts),
              "h,h,h");
    freeLogRec(&rec);

    const std::string head = "\"JOB_FORCE\" \"10.108\" 5 8 500 0 0 1 \"h\" \"ann\" \"";
    ASSERT_EQ(readLine(head + std::string(512, 'x') + "\" 0 0", &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(strlen(rec.typeData.jobForceLog.forceText), 512u);
    freeLogRec(&rec);
    // Too long a text is refused without a reason of its own.
    EXPECT_EQ(failure(head + std::string(513, 'x') + "\" 0 0"), "46 JOB_FORCE 5");
    EXPECT_EQ(readLine("\"JOB_FORCE\" \"4.2\" 5 8 500 0 0 1 \"h\" \"ann\"", &rec), 0);
    EXPECT_STREQ(rec.typeData.jobForceLog.forceText, "");
    EXPECT_EQ(rec.typeData.jobForceLog.rmtJobCtrlStage, -1);
    freeLogRec(&rec);
    ASSERT_NE(readLine("\"JOB_FORCE\" \"10.108\" 5 8 500 0 0 3 \"a\" \"b\"", &rec), 0);
    EXPECT_NE(std::string(zukEventErrMsg).find("execHosts[2]"), std::string::npos) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobForceLog.numExecHosts, 2);
    freeLogRec(&rec);
}

TEST(EventJobAction, SmallRecordsAndTheirFailures)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_CLEAN\" \"10.1\" 5 3 0 1 5 9 2", &rec), 0) << zukEventErrMsg;
    const arrayRange &a = rec.typeData.jobCleanLog.arrayIndex;
    ASSERT_EQ(a.indexRangeCnt, 1);
    EXPECT_EQ(a.indexRangeStart[0], 5);
    EXPECT_EQ(a.indexRangeEnd[0], 9);
    EXPECT_EQ(a.indexRangeStep[0], 2);
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_CLEAN\" \"10.0\" 5 3 0 1 5 9 2", &rec), 0);
    EXPECT_EQ(rec.typeData.jobCleanLog.arrayIndex.indexRangeStart, nullptr);
    EXPECT_EQ(writeLine(&rec), "\"JOB_CLEAN\" \"10.0\" 5 3 0 0\n");
    freeLogRec(&rec);

    ASSERT_EQ(readLine("\"JOB_ATTR_SET\" \"10.108\" 5 1 2 3 4", &rec), 0);
    EXPECT_EQ(writeLine(&rec), "\"JOB_ATTR_SET\" \"10.108\" 5 1 2 3 4 \n");

    struct {
        const char *line, *tail;
    } cases[] = {
        {"\"JOB_EXCEPTION\" \"10.108\" 5 1 2 3 4 5", "offset[28:6]: 6 fields: jobId execptMask"},
        {"\"MIG_TIMEOUT\" \"10.108\" 5 5", "offset[26:2]: jodId idx"},
        {"\"MIG\" \"10.108\" 5 1 3 \"a\" \"b\" \"c", "askedHosts[2]"},
        {"\"JOB_REQUEUE\" \"9.13\" 5 1 2", "offset[27:1]: jobStatus"},
        {"\"CHKPNT\" \"10.108\" 5 1 2 3 4 5 6 \"c\" x", "offset[36:1] srcJobId"},
        {"\"JOB_ATTR_SET\" \"10.108\" 5 1 2 3", "offset[27:4]: jobId idx uid port"},
        {"\"JOB_SIGACT\" \"9.1\" 5 1 2 3 4 5 6 7 \"S\" 0 1", "offset[43:1]: numRmtCtrlResult"},
    };
    for (const auto &c : cases) {
        std::string why = failure(c.line);
        EXPECT_EQ(why.substr(0, 3), "46 ") << c.line << ": " << why;
        EXPECT_NE(why.find(c.tail), std::string::npos) << c.line << ": " << why;
    }
    ASSERT_NE(readLine("\"MIG\" \"10.108\" 5 1 3 \"a\" \"b\" \"c", &rec), 0);
    EXPECT_EQ(joined(rec.typeData.migJobLog.numAskedHosts, rec.typeData.migJobLog.askedHosts), "a,b");
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"CHKPNT\" \"9.09\" 5 1 2 3 4 5 6", &rec), 0);
    EXPECT_STREQ(rec.typeData.chkpntLog.dstCluster, "");
    EXPECT_EQ(rec.typeData.chkpntLog.idx, 6);
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"MIG\" \"7.9\" 5 1 0 0 2 \"u\"", &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.migJobLog.askedHosts, nullptr);
    EXPECT_EQ(rec.typeData.migJobLog.gkAction, -1);
    EXPECT_STREQ(rec.typeData.migJobLog.gkActionStr, "");
    freeLogRec(&rec);
}

// A range count beyond what is left of the line fails the record.
TEST(EventJobAction, RangeCountBeyondTheLineFailsTheRecord)
{
    const char *lines[] = {
        "\"JOB_CLEAN\" \"10.1\" 5 3 0 99 5 9 2",
        "\"JOB_SIGNAL\" \"10.1\" 5 3 7 2 \"KILL\" 0 \"u\" \"\" 0 \"\" 0 99 1 5 1 4",
    };
    for (const char *line : lines) {
        std::string why = failure(line);
        EXPECT_EQ(why.substr(0, 3), "46 ") << line << ": " << why;
        EXPECT_NE(why.find(":2] indexRangeCnt"), std::string::npos) << line << ": " << why;
    }
}

TEST(EventJobExecute, StorageEntriesAndOldDefaults)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_EXECUTE\" \"2.2\" 5 1 500 7 \"/cwd\" \"/home\" \"ann\" 9 9", &rec), 0)
        << zukEventErrMsg;
    const jobExecuteLog &e = rec.typeData.jobExecuteLog;
    EXPECT_STREQ(e.execCwd, "/cwd");
    EXPECT_STREQ(e.execHome, "/home");
    EXPECT_EQ(e.jobPid, 0);
    EXPECT_EQ(e.SLAscaledRunLimit, -1);
    EXPECT_EQ(e.duration4PreemptBackfill, 2147483647);
    EXPECT_EQ(e.nextStatusNo, -1);
    for (const char *s : {e.additionalInfo, e.execRusage, e.srcCluster, e.dstCluster, e.outdir})
        EXPECT_STREQ(s, "");
    std::string line = writeLine(&rec);
    freeLogRec(&rec);
    EXPECT_EQ(line, "\"JOB_EXECUTE\" \"2.2\" 5 1 500 7 \"/cwd\" \"/home\" \"ann\" 0 0 \"\" -1 \"\" 0 "
                    "2147483647 \"\" 0 \"\" 0 \"\" -1 0\n");

    // A null storage entry goes out as "" and comes back null.
    rec = blankRecord(EVENT_JOB_EXECUTE);
    jobExecuteLog &w = rec.typeData.jobExecuteLog;
    for (char **s : {&w.execHome, &w.execCwd, &w.execUsername, &w.additionalInfo, &w.execRusage,
                     &w.srcCluster, &w.dstCluster, &w.outdir})
        *s = strdup("");
    w.numStorageInfo = 2;
    w.storageInfo = (char **)calloc(2, sizeof(char *));
    w.storageInfo[0] = strdup("x");
    line = writeLine(&rec);
    freeLogRec(&rec);
    EXPECT_EQ(line.substr(line.size() - 10), " 2 \"x\" \"\"\n") << line;
    std::string swapped = line.substr(0, line.size() - 10) + " 2 \"\" \"/p\"";
    ASSERT_EQ(readLine(swapped, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(joined(rec.typeData.jobExecuteLog.numStorageInfo, rec.typeData.jobExecuteLog.storageInfo),
              "<null>,/p");
    freeLogRec(&rec);
    // At 10.1 a line may end before its storage count.
    ASSERT_EQ(readLine(line.substr(0, line.size() - 10), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobExecuteLog.storageInfo, nullptr);
    freeLogRec(&rec);
}

// Every record read with each of its allocations failed in turn, and
// copied the same way.
TEST(EventJobAction, RecordsUnderFailedAllocations)
{
    const char *lines[] = {
        "\"JOB_SIGNAL\" \"10.108\" 5 3 7 2 \"KILL\" 0 \"u\" \"s\" 1 \"d\" 2 1 1 5 1 4 1 \"k\" \"v\"",
        "\"JOB_SIGACT\" \"10.108\" 5 1 2 3 4 5 6 7 \"S\" 0 1 1 \"c\" \"i\" 1 9 0",
        "\"JOB_FORCE\" \"10.108\" 5 8 500 0 0 2 \"2*h\" \"g\" \"ann\" \"t\" 1 1 \"c\" \"i\" 0 0",
        "\"JOB_CLEAN\" \"10.108\" 5 3 0 1 5 9 2",
        "\"CHKPNT\" \"10.108\" 5 1 2 3 4 5 6 \"s\" 1 \"d\" 2",
        "\"MIG\" \"10.108\" 5 1 2 \"a\" \"b\" 500 0 \"ann\" 0 1 \"s\" 1 \"d\" 2 \"gk\"",
        ("\"JOB_EXECUTE\" \"10.108\" 5 1 2 3 \"c\" \"h\" \"u\" 4 0 \"i\" 5 \"r\" 6 7 \"s\" 1 \"d\" 2 \"o\" 8 "
         "2 \"\" \"p\""),
        "\"JOB_REQUEUE\" \"10.108\" 5 1 2 3",
        "\"JOB_EXCEPTION\" \"10.108\" 5 1 2 3 4 5 6",
        "\"JOB_ATTR_SET\" \"10.108\" 5 1 2 3 4",
        "\"MIG_TIMEOUT\" \"10.108\" 5 1 2",
    };
    for (const char *line : lines)
        evlines::readAndCopyUnderEachFailure(line);
}

// Lines of every gate version of the records of this area from the Python
// writer of the layouts: read and written back, each gives the line the
// oracle's reader and newest writer give; at the newest version, mostly
// the line itself.
TEST(EventJobActionOracle, LinesOfEachGateVersionReadAndWrittenBack)
{
    int rows, same;
    evlines::oracleRoundTrips("jobact_oracle.py 50", &rows, &same);
    EXPECT_GE(rows, 350);
    EXPECT_GE(same, 60);
}

}  // namespace
