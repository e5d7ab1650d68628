// Job message lines: the notify level that follows an external message
// only with its option bit, which neither the reader nor the writer leaves
// in the record, and the failures the readers name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "event_lines.h"
#include "zuk.h"

using evlines::blankRecord;
using evlines::readLine;
using evlines::writeLine;

namespace {

// Writes one record repeatedly, so each later line shows what the previous write did to the
// options word held in the record.
TEST(EventJobExtMsg, WriterPutsTheNotifyLevelOnceAndClearsItsBit)
{
    eventRec rec = blankRecord(EVENT_JOB_EXT_MSG);
    jobExternalMsgLog &m = rec.typeData.jobExtMsgLog;
    m.jobId = 3;
    m.desc = strdup("d");
    strcpy(m.userName, "ann");
    m.options = 0x4;
    m.nextStatusNo = 6;
    m.notify_level = 2;
    const std::string head = "\"JOB_EXT_MSG\" \"10.108\" 1000 3 0 0 0 0 0 0 \"d\" \"ann\"";
    // Option 0x4 is still printed as 4 and brings the level 2 after the status number 6. The bit
    // is cleared in the record only, so the next write gives 0 6 with no level.
    EXPECT_EQ(writeLine(&rec), head + " 4 6 2\n");
    EXPECT_EQ(m.options, 0);
    EXPECT_EQ(writeLine(&rec), head + " 0 6\n");
    // Bit 0x1 brings no level, and writing leaves it set.
    m.options = 0x1;
    EXPECT_EQ(writeLine(&rec), head + " 1 6\n");
    EXPECT_EQ(m.options, 0x1);
    freeLogRec(&rec);
}

TEST(EventJobExtMsg, ReaderTakesTheNotifyLevelByTheOptionBit)
{
    const std::string head = "\"JOB_EXT_MSG\" \"9.11\" 5 3 0 1 500 99999999999 7 8 \"d\" \"ann\"";
    eventRec rec;
    // Options 5 is 0x4 plus 0x1: the first bit makes the reader take the trailing 2 as the level
    // and is then dropped, leaving 1.
    ASSERT_EQ(readLine(head + " 5 6 2", &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobExtMsgLog.options, 1);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.notify_level, 2);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.nextStatusNo, 6);
    // The data size is held in 32 bits, saturated.
    EXPECT_EQ(rec.typeData.jobExtMsgLog.dataSize, 2147483647);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.fileName, nullptr);
    freeLogRec(&rec);
    // Without 0x4 the trailing 2 is left unread, the read still succeeds and the level is -1.
    ASSERT_EQ(readLine(head + " 1 6 2", &rec), 0);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.notify_level, -1);
    freeLogRec(&rec);
    // At 7.0 the trailing 5 is not taken as options, so options stays 0 and the next status number
    // gets its default of -1. The 9.1 cases below do read options.
    ASSERT_EQ(readLine("\"JOB_EXT_MSG\" \"7.0\" 5 3 0 1 500 9 7 8 \"d\" \"ann\" 5", &rec), 0);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.options, 0);
    EXPECT_EQ(rec.typeData.jobExtMsgLog.nextStatusNo, -1);
    freeLogRec(&rec);

    struct {
        std::string line;
        const char *why;
    } cases[] = {
        {head + " 5 6", "offset[63:1]: notify_level"},
        {"\"JOB_EXT_MSG\" \"9.1\" 5 3 0 1 500 9 7 8 \"d\" \"ann\" x", "offset[49:1]: options"},
        {"\"JOB_EXT_MSG\" \"9.1\" 5 3 0 1 500 9 7 8 \"d\" \"\" 0", "offset[46:1]: userName"},
        {"\"JOB_ATTA_DATA\" \"10.108\" 5 3 0 1 9 7", "offset[36:1]: fileName"},
        {"\"JOB_MSG\" \"3.1\" 5 1 2 3 4 \"s\" \"d\" \"m\"", "offset[38:1]: idx"},
        {"\"JOB_MSG_ACK\" \"3.1\" 5 1 2 3 4 \"s\" \"d\" \"m", "offset[38:1]: msg"},
    };
    // Each line fails at the field named in the message: missing, not a number, an empty user
    // name, or a string with no closing quote. The record is released after a failed read too.
    for (const auto &c : cases) {
        EXPECT_NE(readLine(c.line, &rec), 0) << c.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_NE(std::string(zukEventErrMsg).find(c.why), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }
}

TEST(EventJobMsg, MessagesAndAttachedData)
{
    eventRec rec;
    // A 3.0 line has no idx for the reader, so the 9 is passed over and written back as 0; at 3.1
    // a missing idx is an error. Doubled quotes become single ones in memory and are doubled again
    // on writing.
    ASSERT_EQ(readLine("\"JOB_MSG_ACK\" \"3.0\" 5 1 2 3 4 \"s\" \"\" \"say \"\"hi\"\"\" 9", &rec), 0);
    EXPECT_STREQ(rec.typeData.jobMsgAckLog.msg, "say \"hi\"");
    EXPECT_STREQ(rec.typeData.jobMsgAckLog.dest, "");
    EXPECT_EQ(rec.typeData.jobMsgAckLog.idx, 0);
    EXPECT_EQ(writeLine(&rec), "\"JOB_MSG_ACK\" \"3.0\" 5 1 2 3 4 \"s\" \"\" \"say \"\"hi\"\"\" 0\n");
    freeLogRec(&rec);
    // An empty file name is accepted, whereas a missing one fails above.
    ASSERT_EQ(readLine("\"JOB_ATTA_DATA\" \"10.108\" 5 3 0 1 9 7 \"\"", &rec), 0);
    EXPECT_STREQ(rec.typeData.jobAttaDataLog.fileName, "");
    EXPECT_EQ(rec.typeData.jobAttaDataLog.desc, nullptr);
    freeLogRec(&rec);
    // The external message carries option 4, so its notify level is read in these runs too.
    for (const char *line : {"\"JOB_MSG\" \"10.108\" 5 1 2 3 4 \"s\" \"d\" \"m\" 6",
                             "\"JOB_EXT_MSG\" \"10.108\" 5 3 0 1 500 9 7 8 \"d\" \"ann\" 4 6 2",
                             "\"JOB_ATTA_DATA\" \"10.108\" 5 3 0 1 9 7 \"f\""})
        evlines::readAndCopyUnderEachFailure(line);
}

}  // namespace
