// Forwarding lines: the cluster between the reserved host count and the
// names, compressed and expanded host names, the defaults of old versions
// and the acknowledgements.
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

TEST(EventJobForward, WriterLayouts)
{
    eventRec rec = blankRecord(EVENT_JOB_FORWARD);
    jobForwardLog &f = rec.typeData.jobForwardLog;
    f.jobId = 4;
    f.cluster = strdup("east");
    f.idx = 2;
    f.srcCluster = strdup("west");
    EXPECT_EQ(writeLine(&rec), "\"JOB_FORWARD\" \"10.108\" 1000 4 0 \"east\" 2 0 \"west\" 0 0 \"\" 0\n");
    f.numReserHosts = 3;
    f.reserHosts = (char **)calloc(3, sizeof(char *));
    f.reserHosts[0] = strdup("a");
    f.reserHosts[1] = strdup("a");
    f.reserHosts[2] = strdup("b");
    setExtensionFlags(EXTENSION_SHORT_EVENTFILE);
    std::string line = writeLine(&rec);
    setExtensionFlags(0);
    EXPECT_EQ(line, "\"JOB_FORWARD\" \"10.108\" 1000 4 2 \"east\" \"2*a\" \"b\" 2 0 \"west\" 0 0 \"\" 0\n");
    freeLogRec(&rec);
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(joined(rec.typeData.jobForwardLog.numReserHosts, rec.typeData.jobForwardLog.reserHosts),
              "a,a,b");
    freeLogRec(&rec);
}

TEST(EventJobForward, ReaderGates)
{
    const std::string body = " 5 4 2 \"east\" \"2*a\" \"b\" 2 3 \"west\" 6 7 \"r\" 8";
    struct {
        const char *ver, *hosts;
        int idx, attr, ipt;
        const char *src;
    } cases[] = {
        {"3.0", "2*a,b", 0, 0, 0, ""}, {"4.0", "2*a,b", 2, 0, 0, ""}, {"5.1", "2*a,b", 2, 3, 0, ""},
        {"9.0", "a,a,b", 2, 3, 0, ""}, {"10.0", "a,a,b", 2, 3, 0, "west"}, {"10.1", "a,a,b", 2, 3, 8, "west"},
    };
    for (const auto &c : cases) {
        eventRec rec;
        ASSERT_EQ(readLine(std::string("\"JOB_FORWARD\" \"") + c.ver + "\"" + body, &rec), 0)
            << c.ver << ": " << zukEventErrMsg;
        const jobForwardLog &f = rec.typeData.jobForwardLog;
        EXPECT_EQ(joined(f.numReserHosts, f.reserHosts), c.hosts) << c.ver;
        EXPECT_EQ(f.idx, c.idx) << c.ver;
        EXPECT_EQ(f.jobRmtAttr, c.attr) << c.ver;
        EXPECT_EQ(f.ineligiblePendingTime, c.ipt) << c.ver;
        EXPECT_STREQ(f.srcCluster, c.src) << c.ver;
        EXPECT_STREQ(f.effectiveResReq, *c.src ? "r" : "") << c.ver;
        freeLogRec(&rec);
    }
    eventRec rec;
    ASSERT_EQ(readLine("\"JOB_FORWARD\" \"10.108\" 5 4 -3 \"east\" 2 3 \"w\" 6 7 \"r\" 8", &rec), 0);
    EXPECT_EQ(rec.typeData.jobForwardLog.numReserHosts, 0);
    EXPECT_EQ(rec.typeData.jobForwardLog.reserHosts, nullptr);
    freeLogRec(&rec);
    EXPECT_NE(readLine("\"JOB_ACCEPTACK\" \"3.0\" 5 1 2 3", &rec), 0);
    EXPECT_NE(std::string(zukEventErrMsg).find("offset[29:1]: srcCluster"), std::string::npos)
        << zukEventErrMsg;
    freeLogRec(&rec);
    ASSERT_EQ(readLine("\"JOB_STAT_ACK\" \"3.0\" 5 1 2 3", &rec), 0);
    EXPECT_EQ(rec.typeData.jobStatAckLog.idx, 0);
    EXPECT_STREQ(rec.typeData.jobStatAckLog.srcCluster, "");
    freeLogRec(&rec);
    for (const char *line : {"\"JOB_FORWARD\" \"10.108\" 5 4 2 \"east\" \"2*a\" \"b\" 2 3 \"w\" 6 7 \"r\" 8",
                             "\"JOB_ACCEPTACK\" \"10.108\" 5 1 2 3 \"s\" 4 \"d\" 5",
                             "\"JOB_STAT_ACK\" \"10.108\" 5 1 2 3 \"s\" 4 \"d\" 5"})
        evlines::readAndCopyUnderEachFailure(line);
}

}  // namespace
