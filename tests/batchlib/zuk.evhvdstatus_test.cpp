// Execution-daemon status lines: the defaults of a line that ends early,
// the host usage of an ended job and the reply to a status request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

const char twelve[] = " 5 64 1 2 3 4 5 6 7 8 9 0";

std::string hvdLine(const char *ver, const std::string &tail)
{
    return std::string("\"HVD_JOB_STATUS\" \"") + ver + "\" 100" + twelve + tail;
}

TEST(EventHvdJobStatus, ShortLinesKeepTheDefaults)
{
    struct {
        const char *ver;
        std::string tail;
        int sig, info, hosts, ext1, ext4, ext5, ext6;
    } cases[] = {
        {"5.0", " 9 9 9", -65535, 0, 0, 0, 0, -1, 0},
        {"5.01", " 9", 9, 0, 0, 0, 0, -1, 0},
        {"8.0", " 9 8 2 \"ignored\"", 9, 8, 0, 0, 0, -1, 0},
        {"8.01", " 9 8", 9, 8, 0, 0, 0, -1, 0},
        {"9.13", " 9 8 1 h 1 2 3 4 6", 9, 8, 1, 6, 0, -1, 0},
        {"10.1", " 9 8 0 6 1 2 3 4 7", 9, 8, 0, 6, 0, -1, 0},
        {"10.1", " 9 8 0 6 1 2 3 4 7 8", 9, 8, 0, 6, 7, 8, 0},
        {"10.1", " 9 8 0 6 1 2 3 4 7 8 9", 9, 8, 0, 6, 7, 8, 9},
    };
    for (const auto &c : cases) {
        eventRec rec;
        std::string line = hvdLine(c.ver, c.tail);
        ASSERT_EQ(readLine(line, &rec), 0) << line << ": " << zukEventErrMsg;
        const hvdJobStatusLog &h = rec.typeData.hvdJobStatusLog;
        EXPECT_EQ(h.sigValue, c.sig) << line;
        EXPECT_EQ(h.exitInfo, c.info) << line;
        EXPECT_EQ(h.numhRusage, c.hosts) << line;
        EXPECT_EQ(h.extValue1, c.ext1) << line;
        EXPECT_EQ(h.extValue4, c.ext4) << line;
        EXPECT_EQ(h.extValue5, c.ext5) << line;
        EXPECT_EQ(h.extValue6, c.ext6) << line;
        freeLogRec(&rec);
    }
    // A running job's host count is dropped, and reading goes on.
    eventRec rec;
    std::string running = "\"HVD_JOB_STATUS\" \"10.108\" 100 5 4 1 2 3 4 5 6 7 8 9 0 9 8 2 6 1 2 3 4 7 8 9";
    ASSERT_EQ(readLine(running, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.hvdJobStatusLog.numhRusage, 0);
    EXPECT_EQ(rec.typeData.hvdJobStatusLog.extValue1, 6);
    freeLogRec(&rec);
}

TEST(EventHvdJobStatus, HostUsageOfAnEndedJob)
{
    eventRec rec;
    std::string line = hvdLine("10.108", " 9 8 2 hA 1 2 3 4 hB 5 6 7 5000000000 0 0 0 0 0 0 -1 0\n");
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    hvdJobStatusLog &h = rec.typeData.hvdJobStatusLog;
    ASSERT_EQ(h.numhRusage, 2);
    EXPECT_EQ(h.hRusages[0].utime, 1);
    EXPECT_EQ(h.hRusages[0].mem, 3);
    EXPECT_EQ(h.hRusages[1].swap, 5000000000LL);
    EXPECT_EQ(writeLine(&rec), line);
    // A host without a name is neither written nor counted.
    free(h.hRusages[0].name);
    h.hRusages[0].name = nullptr;
    EXPECT_EQ(writeLine(&rec), hvdLine("10.108", " 9 8 1 hB 5 6 7 5000000000 0 0 0 0 0 0 -1 0\n"));
    freeLogRec(&rec);

    for (const std::string &bad : {hvdLine("10.108", " 9 8 2 hA 1 2 3 4 hB 5 6 7"),
                                   hvdLine("10.108", " 9 8 1 " + std::string(256, 'h') + " 1 2 3 4")}) {
        EXPECT_NE(readLine(bad, &rec), 0);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_EQ(rec.typeData.hvdJobStatusLog.numhRusage, 0);
        EXPECT_EQ(rec.typeData.hvdJobStatusLog.hRusages, nullptr);
        freeLogRec(&rec);
    }
    struct {
        std::string line;
        const char *why;
    } bad[] = {
        {"\"HVD_JOB_STATUS\" \"10.108\" 100 5 64 1", "offset[31:4]: First 12 fields"},
        {hvdLine("10.108", " x"), "sigValue"},
        {hvdLine("10.108", " 9 x"), "exitInfo"},
    };
    for (const auto &b : bad) {
        EXPECT_NE(readLine(b.line, &rec), 0);
        EXPECT_NE(std::string(zukEventErrMsg).find(b.why), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }
    evlines::readAndCopyUnderEachFailure(hvdLine("10.108", " 9 8 2 hA 1 2 3 4 hB 5 6 7 8").c_str());
}

TEST(EventHvdAsyncReply, FiveNumbers)
{
    eventRec rec;
    ASSERT_EQ(readLine("\"HVD_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 1 5 -1 2 3 -4 99", &rec), 0);
    EXPECT_EQ(writeLine(&rec), "\"HVD_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 1 5 -1 2 3 -4\n");
    EXPECT_NE(readLine("\"HVD_ASYNC_JOB_STATUS_REPLY\" \"10.108\" 1 5 -1 2 3", &rec), 0);
    EXPECT_NE(std::string(zukEventErrMsg)
                  .find(":5]: First 5 fields: jobId idx reqType seqno replycode"),
              std::string::npos)
        << zukEventErrMsg;
}

// The body both full reports share, up to the process groups: a done job
// (0x40) or a running one (0x4), two processes and one group.
std::string reportBody(int status)
{
    return " 5 10 11 12 " + std::to_string(status) +
           " 0 0 1.500000 2.000000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 500 0 \"/w\" \"/h\" \"ann\" "
           "3 0 9 4 1 5000000000 6 7 8 2 1 100 1 100 5 101 100 100 5 100";
}

TEST(EventHvdReports, UnreportedStatusGatesAndPairs)
{
    eventRec rec;
    // 6.0 ends after the process groups; 8.0 reads exitInfo but no hosts.
    std::string old = "\"HVD_UNREPORTED_STATUS\" \"6.0\" 1" + reportBody(64);
    ASSERT_EQ(readLine(old, &rec), 0) << zukEventErrMsg;
    hvdUnreportedStatusLog &u = rec.typeData.hvdUnreportedStatusLog;
    EXPECT_EQ(u.runRusage.mem, 5000000000L);
    EXPECT_EQ(u.runRusage.pidInfo[1].pid, 101);
    EXPECT_EQ(u.runRusage.pgid[0], 100);
    EXPECT_STREQ(u.outdir, "");
    EXPECT_EQ(writeLine(&rec), "\"HVD_UNREPORTED_STATUS\" \"6.0\" 1" + reportBody(64) + " 0 0 0 0 \"\"\n");
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"HVD_UNREPORTED_STATUS\" \"8.0\" 1" + reportBody(64) + " 7", &rec), 0);
    EXPECT_EQ(rec.typeData.hvdUnreportedStatusLog.exitInfo, 7);
    freeLogRec(&rec);

    // A running job has no host count; a done one its hosts with pairs.
    std::string running = "\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(4) + " 7 10 20 \"/o\"\n";
    ASSERT_EQ(readLine(running, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(u.maxMem, 10);
    EXPECT_EQ(writeLine(&rec), running);
    freeLogRec(&rec);
    std::string done = "\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(64) +
                       " 7 2 hA 1 2 3 4 1 \"k\" \"v\" hB 5 6 7 8 0 10 20 \"/o\"\n";
    ASSERT_EQ(readLine(done, &rec), 0) << zukEventErrMsg;
    ASSERT_EQ(u.numhRusage, 2);
    EXPECT_STREQ(u.hRusages[0].extInfo->param[0].value, "v");
    EXPECT_EQ(writeLine(&rec), done);
    // A pair without its key is written as two empty strings.
    free(u.hRusages[0].extInfo->param[0].key);
    u.hRusages[0].extInfo->param[0].key = nullptr;
    std::string blank = done;
    blank.replace(blank.find("\"k\" \"v\""), 7, "\"\" \"\"");
    EXPECT_EQ(writeLine(&rec), blank);
    free(u.execCwd);
    u.execCwd = nullptr;
    EXPECT_EQ(writeLine(&rec), "(failed)");
    freeLogRec(&rec);

    struct {
        std::string line;
        const char *why;
    } bad[] = {
        {"\"HVD_UNREPORTED_STATUS\" \"10.108\" 1 5 10 11", "First 7 fields"},
        {"\"HVD_UNREPORTED_STATUS\" \"10.108\" 1 5 10 11 12 4 0 0 1.5 2", "zorRusage 19 fields"},
        {"\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(4).substr(0, reportBody(4).find(" 8 2 1")), "stimg npids npgids"},
        {"\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(4) + " 7 10", "2 fileds maxMem avgMem"},
        {"\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(4) + " 7 10 20", "outdir"},
    };
    for (const auto &b : bad) {
        EXPECT_NE(readLine(b.line, &rec), 0) << b.line;
        EXPECT_NE(std::string(zukEventErrMsg).find(b.why), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }
    // A bad host entry drops the whole list.
    ASSERT_NE(readLine("\"HVD_UNREPORTED_STATUS\" \"10.108\" 1" + reportBody(64) +
                           " 7 2 hA 1 2 3 4 0 hB 5 6 7 10 20 \"/o\"",
                       &rec),
              0);
    EXPECT_EQ(rec.typeData.hvdUnreportedStatusLog.numhRusage, 0);
    EXPECT_EQ(rec.typeData.hvdUnreportedStatusLog.hRusages, nullptr);
    freeLogRec(&rec);
    evlines::readAndCopyUnderEachFailure(done.c_str());
}

TEST(EventHvdReports, AsyncRequestWritesEmptyStringsForMissingOnes)
{
    eventRec rec;
    std::string tail = " 7 1 hA 1 2 3 4 10 20 1  \"/o\" \"more\" 2 1000 3";
    std::string line = "\"HVD_ASYNC_JOB_STATUS_REQ\" \"9.1\" 1" + reportBody(64) + tail + " 8 9";
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    hvdAsyncJobStatusReqLog &a = rec.typeData.hvdAsyncJobStatusReqLog;
    EXPECT_EQ(a.resizeEvent, 1);
    EXPECT_EQ(a.timestamp, 1000);
    EXPECT_EQ(a.extValue1, 0);
    EXPECT_EQ(writeLine(&rec), "\"HVD_ASYNC_JOB_STATUS_REQ\" \"9.1\" 1" + reportBody(64) + tail + " 0 0\n");
    free(a.execCwd);
    a.execCwd = nullptr;
    std::string written = writeLine(&rec);
    EXPECT_NE(written.find("500 0 \"\" \"/h\""), std::string::npos) << written;
    freeLogRec(&rec);
    line.replace(line.find("9.1"), 3, "10.1");
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.hvdAsyncJobStatusReqLog.extValue1, 8);
    EXPECT_EQ(rec.typeData.hvdAsyncJobStatusReqLog.extTime1, 9);
    freeLogRec(&rec);
    for (const char *why : {"3 fileds maxMem avgMem resizeEvent", "3 fileds reqType timestamp, seqno"}) {
        std::string cut = "\"HVD_ASYNC_JOB_STATUS_REQ\" \"10.1\" 1" + reportBody(64) +
                          (why[9] == 'm' ? " 7 0 10 20" : " 7 0 10 20 1 \"/o\" \"m\" 2 3");
        EXPECT_NE(readLine(cut, &rec), 0) << cut;
        EXPECT_NE(std::string(zukEventErrMsg).find(why), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }
    evlines::readAndCopyUnderEachFailure(line.c_str());
}

}  // namespace
