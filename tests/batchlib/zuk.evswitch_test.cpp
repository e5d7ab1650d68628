// JOB_SWITCH, JOB_SWITCH2 and JOB_MOVE lines and the remote job-control
// results inside them: layouts the writers end with, old records' user
// names from the system's user database, range failures, and the result
// readers' cursors and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "event_fields.h"
#include "event_lines.h"
#include "test_support.h"
#include "zuk.evfield.h"
#include "zuk.evrmt.h"

namespace {

using evlines::readLine;
using evlines::writeLine;

TEST(EventJobSwitch, WriterLayouts)
{
    eventRec rec{};
    rec.type = EVENT_JOB_SWITCH;
    strcpy(rec.version, "10.108");
    rec.eventTime = 9;
    jobSwitchLog &s = rec.typeData.jobSwitchLog;
    s.jobId = 3;
    strcpy(s.queue, "q");
    strcpy(s.userName, "u");
    s.srcCluster = strdup("");
    s.dstCluster = strdup("");
    EXPECT_EQ(writeLine(&rec), "\"JOB_SWITCH\" \"10.108\" 9 0 3 \"q\" 0 \"u\" \"\" 0 \"\" 0 0 0 0\n");
    freeLogRec(&rec);

    // A newer-form result of one failed entry, base 100, elements 1 to 5.
    rec = eventRec{};
    rec.type = EVENT_JOB_MOVE;
    strcpy(rec.version, "10.108");
    jobMoveLog &m = rec.typeData.jobMoveLog;
    strcpy(m.userName, "u");
    m.numRmtCtrlResult2 = 1;
    m.rmtCtrlResult2 = (rmtJobCtrlRecord2 *)calloc(1, sizeof(rmtJobCtrlRecord2));
    rmtJobCtrlRecord2 &r = m.rmtCtrlResult2[0];
    r.rmtCluster = strdup("east");
    r.rmtJobCtrlId = strdup("c");
    r.numFailJobId = 1;
    r.failJobIdArray = (jobArrayID *)calloc(1, sizeof(jobArrayID));
    r.failReason = (int *)calloc(1, sizeof(int));
    r.failReason[0] = 7;
    r.failJobIdArray[0].baseID = 100;
    r.failJobIdArray[0].arrayIndex.indexRangeCnt = 1;
    for (int **a : {&r.failJobIdArray[0].arrayIndex.indexRangeStart,
                    &r.failJobIdArray[0].arrayIndex.indexRangeEnd,
                    &r.failJobIdArray[0].arrayIndex.indexRangeStep})
        *a = (int *)calloc(1, sizeof(int));
    r.failJobIdArray[0].arrayIndex.indexRangeStart[0] = 1;
    r.failJobIdArray[0].arrayIndex.indexRangeEnd[0] = 5;
    r.failJobIdArray[0].arrayIndex.indexRangeStep[0] = 1;
    m.moveFlags = 4;
    std::string line = writeLine(&rec);
    EXPECT_NE(line.find(" \"east\" \"c\" 0 1 100 1 1 5 1 7 4\n"), std::string::npos) << line;
    freeLogRec(&rec);
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobMoveLog.moveFlags, 4);
    EXPECT_EQ(rec.typeData.jobMoveLog.rmtCtrlResult2[0].failReason[0], 7);
    freeLogRec(&rec);
    // Without its last number a 10.1 line still reads, the flags 0.
    ASSERT_EQ(readLine(line.substr(0, line.size() - 3), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobMoveLog.moveFlags, 0);
    freeLogRec(&rec);
}

TEST(EventJobSwitch, OldRecordsNameTheUserFromTheSystem)
{
    std::string root = testsupport::run("getent passwd 0 | cut -d: -f1");
    root = root.substr(0, root.find('\n'));
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_SWITCH\" \"3.0\" 5 0 12 \"night\"", &rec), 0) << zukEventErrMsg;
    const jobSwitchLog &s = rec.typeData.jobSwitchLog;
    EXPECT_EQ(std::string(s.userName), root);
    EXPECT_EQ(s.idx, 0);
    EXPECT_STREQ(s.srcCluster, "");
    EXPECT_EQ(s.rmtJobCtrlStage, -1);
    EXPECT_EQ(s.arrayIndex.indexRangeStart, nullptr);
    freeLogRec(&rec);

    ASSERT_EQ(readLine("\"JOB_MOVE\" \"3.0\" 5 0 12 1 2", &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(std::string(rec.typeData.jobMoveLog.userName), root);
    freeLogRec(&rec);

    // A user id the system does not know: 53 and one log line.
    ASSERT_NE(testsupport::run("getent passwd 424242 || echo none"), "");
    testsupport::LogCapture log;
    EXPECT_EQ(readLine("\"JOB_SWITCH\" \"4.0\" 5 424242 12 \"night\" 3", &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
    std::string text = log.text();
    EXPECT_NE(text.find("readJobSwitch: getZORUserByUid_() failed."), std::string::npos) << text;
    EXPECT_EQ(text.find("readJobSwitch", text.find("readJobSwitch") + 1), std::string::npos);
    freeLogRec(&rec);
}

TEST(EventJobSwitch, SecondFormRanges)
{
    eventRec rec;
    // A bad second triple: the record is read on, its ranges dropped.
    std::string line = "\"JOB_SWITCH2\" \"10.108\" 5 0 12 \"q\" \"u\" 2 1 5 1 7 x "
                       "\"west\" 9 \"east\" 10 0 0";
    EXPECT_EQ(readLine(line, &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg)
                  .find("Fields: indexRangeStart[1] indexRangeEnd[1] indexRangeStep[1]"),
              std::string::npos)
        << zukEventErrMsg;
    const jobSwitch2Log &s = rec.typeData.jobSwitch2Log;
    EXPECT_EQ(s.arrayIndex.indexRangeStart, nullptr);
    EXPECT_STREQ(s.srcCluster, "west");
    EXPECT_EQ(s.dstJobId, 10);
    EXPECT_EQ(s.rmtJobCtrlStage, 0);
    freeLogRec(&rec);

    EXPECT_EQ(readLine("\"JOB_SWITCH2\" \"10.108\" 5 0 12 \"q\" \"u\" 0 \"w\" 1 \"e\" 2 0 0",
                       &rec),
              -1);
    EXPECT_STREQ(zukEventErrMsg, "JOB_SWITCH2 5 offset[41:2]: Fields: indexRangeCnt");
    freeLogRec(&rec);

    // Before 9.1 the second form has no results: stage -1.
    ASSERT_EQ(readLine("\"JOB_SWITCH2\" \"9.0\" 5 0 12 \"q\" \"u\" 1 1 5 1 \"w\" 1 \"e\" 2", &rec),
              0)
        << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobSwitch2Log.rmtJobCtrlStage, -1);
    EXPECT_EQ(rec.typeData.jobSwitch2Log.arrayIndex.indexRangeEnd[0], 5);
    freeLogRec(&rec);
}

// One result read on its own: where the cursor ends and what a bad field says.
TEST(EventRemoteResults, ReadersMovePastTheirResult)
{
    std::string text = "\"a\" \"c\" 2 11 8589934592 1 13 4 \"b\"";
    p0 = text.data();
    version = 10.1f;
    snprintf(zukEventErrMsg, sizeof zukEventErrMsg, "T 1");
    char *cp = text.data();
    rmtJobCtrlRecord old{};
    ASSERT_EQ(readRmtJobCtrlRecordFromLine(&cp, &old), 0) << zukEventErrMsg;
    EXPECT_EQ(old.succJobIdArray[1], 8589934592LL);
    EXPECT_EQ(old.failJobIdArray[0], 13);
    EXPECT_EQ(old.failReason[0], 4);
    EXPECT_EQ(std::string(cp), "\"b\"");
    freeRmtJobCtrlRecord(&old);

    struct { std::string text, msg; } bad[] = {
        {"\"a\" \"c\" 1 x", "T 1 offset[11:1] succJobIdArray[0]"},
        {"\"a\" \"c\" 0 1 5", "T 1 offset[13:2]: failJobIdArray[0] failReason[0]"},
        {"\"a\" \"c\" 1 7 0 1 1 1 1 x", "T 1 offset[21:2]: outRecord->failJobIdArray[0]"},
        {"\"a\" \"c\" 0 1 7 0", "T 1 offset[16:1] failReason[0]"},
    };
    for (size_t k = 0; k < 4; k++) {
        std::string t = bad[k].text;
        p0 = t.data();
        cp = t.data();
        snprintf(zukEventErrMsg, sizeof zukEventErrMsg, "T 1");
        int rc;
        if (k < 2) {
            rmtJobCtrlRecord r{};
            rc = readRmtJobCtrlRecordFromLine(&cp, &r);
            freeRmtJobCtrlRecord(&r);
        } else {
            rmtJobCtrlRecord2 r{};
            rc = readNewRmtJobCtrlRecordFromLine(&cp, &r);
            freeRmtJobCtrlRecord2(&r);
        }
        EXPECT_EQ(rc, ZUKE_EVENT_FORMAT) << t;
        EXPECT_EQ(std::string(zukEventErrMsg).substr(0, bad[k].msg.size()), bad[k].msg) << t;
    }
}

// A range that does not read names its entry and its range in each of the
// three places of the message.
TEST(EventRemoteResults, RangeFailureNamesItsEntryAndRangeThrice)
{
    const std::string range = "arrayIndex.indexRange";
    auto names = [&](const char *side, int i, int j) {
        std::string at = std::string("outRecord->") + side + "[" + std::to_string(i) + "]." + range;
        std::string jj = "[" + std::to_string(j) + "]";
        return at + "Start" + jj + " " + at + "End" + jj + " " + at + "Step" + jj;
    };
    struct {
        std::string text, msg;
    } cases[] = {
        {"\"a\" \"c\" 2 5 0 6 3 1 2 1 3 4 1 5 x", "T 1 offset[31:2]: " + names("succJobIdArray", 1, 2)},
        {"\"a\" \"c\" 0 2 5 0 7 8 2 1 1 1 2 2 x", "T 1 offset[29:3]: " + names("failJobIdArray", 1, 1)},
    };
    for (auto &c : cases) {
        p0 = c.text.data();
        version = 10.1f;
        snprintf(zukEventErrMsg, sizeof zukEventErrMsg, "T 1");
        char *cp = c.text.data();
        rmtJobCtrlRecord2 r{};
        EXPECT_EQ(readNewRmtJobCtrlRecordFromLine(&cp, &r), ZUKE_EVENT_FORMAT) << c.text;
        EXPECT_EQ(std::string(zukEventErrMsg), c.msg);
        freeRmtJobCtrlRecord2(&r);
    }
}

// Counts below 1 are plain fields: the copy holds them as the source does.
TEST(EventRemoteResults, CopyKeepsCountsBelowOne)
{
    eventRec src, dst{};
    ASSERT_EQ(readLine("\"JOB_SWITCH2\" \"10.108\" 5 0 12 \"q\" \"u\" -1 \"w\" 1 \"e\" 2 0 -1", &src), 0)
        << zukEventErrMsg;
    ASSERT_EQ(src.typeData.jobSwitch2Log.arrayIndex.indexRangeCnt, -1);
    ASSERT_EQ(cpEventRecord(&dst, &src), 0);
    EXPECT_EQ(dst.typeData.jobSwitch2Log.arrayIndex.indexRangeCnt, -1);
    EXPECT_EQ(dst.typeData.jobSwitch2Log.numRmtCtrlResult, -1);
    EXPECT_EQ(writeLine(&dst), writeLine(&src));
    freeLogRec(&src);
    freeLogRec(&dst);

    ASSERT_EQ(readLine("\"JOB_FORCE\" \"10.108\" 5 8 500 0 0 1 \"h\" \"ann\" \"now\" 0 -1", &src), 0)
        << zukEventErrMsg;
    ASSERT_EQ(src.typeData.jobForceLog.numRmtCtrl, -1);
    dst = eventRec{};
    ASSERT_EQ(cpEventRecord(&dst, &src), 0);
    EXPECT_EQ(dst.typeData.jobForceLog.numRmtCtrl, -1);
    freeLogRec(&src);
    freeLogRec(&dst);
}

TEST(EventRemoteResults, CopiesOwnTheirArrays)
{
    std::string line = "\"JOB_MOVE\" \"10.108\" 5 0 1 2 3 4 \"u\" 0 1 \"a\" \"c\" 1 9 1 77 3 "
                       "2 1 10 1 20 30 2 1 \"b\" \"d\" 1 5 1 1 2 1 0 6";
    eventRec src;
    ASSERT_EQ(readLine(line, &src), 0) << zukEventErrMsg;
    eventRec dst{};
    ASSERT_EQ(cpEventRecord(&dst, &src), 0);
    freeLogRec(&src);
    std::string out = writeLine(&dst);
    EXPECT_EQ(out, line + "\n");
    auto f = evfields::of(dst);
    EXPECT_EQ(f.m["arrayIndex[1]"], "20 30 2");
    EXPECT_EQ(f.m["rmtCtrlResult2[0].succ[0][0]"], "1 2 1");
    freeLogRec(&dst);
}

}  // namespace
