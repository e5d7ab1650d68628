// JOB_ACCEPT lines: version gates, 64-bit ids, failure texts, and the
// record's release and copy through the type table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "zuk.h"

namespace {

using evlines::readLine;
using evlines::writeLine;

// The same line is read at six versions, so each difference in the record comes from a version
// gate alone. The idx is kept from 3.1, jobRmtAttr is kept at 5.0 but not at 4.2, and the
// destination pair is kept at 9.1 but not at 9.0. Later fields in an older line are ignored, not
// refused.
TEST(EventJobAccept, GatesByVersion)
{
    struct { const char *ver; int idx, attr; const char *dst; long long dstJob; } cases[] = {
        {"3.0", 0, 0, "", 0}, {"3.1", 4, 0, "", 0}, {"4.2", 4, 0, "", 0},
        {"5.0", 4, 9, "", 0}, {"9.0", 4, 9, "", 0}, {"9.1", 4, 9, "east", 3000000001LL},
    };
    for (const auto &c : cases) {
        // Both remote ids are too large for a 32-bit int: 8589934593 is 2^33 + 1 and would shrink
        // to 1 if cut, and 3000000001 is above 2147483647.
        std::string line = std::string("\"JOB_ACCEPT\" \"") + c.ver +
                           "\" 50 12 8589934593 \"west\" 4 9 \"east\" 3000000001";
        eventRec rec;
        ASSERT_EQ(readLine(line, &rec), 0) << c.ver << ": " << zukEventErrMsg;
        const jobAcceptLog &a = rec.typeData.jobAcceptLog;
        EXPECT_EQ(a.jobId, 12);
        EXPECT_EQ(a.remoteJid, 8589934593LL);
        EXPECT_STREQ(a.cluster, "west");
        EXPECT_EQ(a.idx, c.idx) << c.ver;
        EXPECT_EQ(a.jobRmtAttr, c.attr) << c.ver;
        // A gated-out dstCluster must be an empty string, not null, so that callers can print or
        // compare it.
        ASSERT_NE(a.dstCluster, nullptr);
        EXPECT_STREQ(a.dstCluster, c.dst) << c.ver;
        EXPECT_EQ(a.dstJobId, c.dstJob) << c.ver;
        freeLogRec(&rec);
        EXPECT_EQ(rec.typeData.jobAcceptLog.cluster, nullptr);
    }
}

TEST(EventJobAccept, RoundTripAndFailureTexts)
{
    std::string line = "\"JOB_ACCEPT\" \"10.108\" 50 12 8589934593 \"we\"\"st\" 4 9 \"east\" "
                       "3000000001\n";
    eventRec rec;
    // The writer ends its line with a newline and the reader is given the line without it, hence
    // the shortened copy. The doubled quote in the cluster is read as one quote and doubled again
    // on writing.
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0);
    EXPECT_EQ(writeLine(&rec), line);
    freeLogRec(&rec);

    // The first number in the brackets is the column, counted from 1, where the failing group
    // starts; the second is the value in that group that could not be read. In the first line "12"
    // starts at column 26 and the missing remoteJid is the second value, giving 26:2.
    struct { const char *line, *msg; } bad[] = {
        {"\"JOB_ACCEPT\" \"10.108\" 50 12", "JOB_ACCEPT 50 offset[26:2]: jobId remoteJid"},
        {"\"JOB_ACCEPT\" \"10.108\" 50 x", "JOB_ACCEPT 50 offset[26:1]: jobId remoteJid"},
        {"\"JOB_ACCEPT\" \"10.108\" 50 1 2 west", "JOB_ACCEPT 50 offset[30:1]: cluster"},
        {"\"JOB_ACCEPT\" \"10.108\" 50 1 2 \"w\" 3 4 \"e\"", "JOB_ACCEPT 50 offset[41:1] dstJobId"},
    };
    for (const auto &b : bad) {
        EXPECT_EQ(readLine(b.line, &rec), -1) << b.line;
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        EXPECT_STREQ(zukEventErrMsg, b.msg) << b.line;
        freeLogRec(&rec);
    }
    eventRec nulls{};
    nulls.type = EVENT_JOB_ACCEPT;
    snprintf(nulls.version, sizeof(nulls.version), "10.108");
    EXPECT_EQ(writeLine(&nulls), "(failed)");
    EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
}

TEST(EventJobAccept, CopyOwnsItsStrings)
{
    eventRec src;
    ASSERT_EQ(readLine("\"JOB_ACCEPT\" \"10.108\" 50 12 7 \"west\" 4 9 \"east\" 3", &src), 0);
    // The lambda runs again for each allocation made to fail, and hit() tells whether this run met
    // its failure. The lower bound of 2 matches the two strings to copy.
    EXPECT_GE(allocfail::eachFailure(
                  [&] {
                      eventRec dst{};
                      int rc = cpEventRecord(&dst, &src);
                      EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0);
                      if (rc == 0) {
                          EXPECT_STREQ(dst.typeData.jobAcceptLog.dstCluster, "east");
                          EXPECT_NE(dst.typeData.jobAcceptLog.cluster,
                                    src.typeData.jobAcceptLog.cluster);
                      }
                      // This also runs after a failed copy, so cpEventRecord must leave a partly
                      // filled dst that can be released.
                      freeLogRec(&dst);
                  },
                  [](long) {}),
              2);
    // Released in either order.
    eventRec dst{};
    ASSERT_EQ(cpEventRecord(&dst, &src), 0);
    freeLogRec(&src);
    EXPECT_STREQ(dst.typeData.jobAcceptLog.cluster, "west");
    freeLogRec(&dst);
}

TEST(EventJobAccept, EveryReadAllocationFailedInTurn)
{
    EXPECT_GE(allocfail::eachFailure(
                  [] {
                      // The record is not zeroed here, so the reader must itself set the pointers
                      // that freeLogRec looks at, even when its first allocation fails.
                      eventRec rec;
                      std::string line =
                          "\"JOB_ACCEPT\" \"10.108\" 50 12 7 \"west\" 4 9 \"east\" 3";
                      int rc = zuk_readeventrecord(line.data(), &rec);
                      if (allocfail::hit()) {
                          EXPECT_EQ(rc, -1);
                          EXPECT_EQ(zukerrno, ZUKE_NO_MEM);
                      }
                      freeLogRec(&rec);
                  },
                  [](long) {}),
              2);
}

}  // namespace
