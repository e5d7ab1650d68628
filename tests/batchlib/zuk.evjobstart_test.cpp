// JOB_START and the start acceptance lines beyond what the Python writer's
// lines show: lines without hosts, slot lists, silent integers, the pair
// count's two versions, early line ends, the affinity field's failures,
// and release and copy through the type table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "event_fields.h"
#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

namespace {

using evlines::readLine;

// 0, or the batch error number the failed read left.
int readRc(const std::string &line, eventRec *rec)
{
    return readLine(line, rec) == 0 ? 0 : zukerrno;
}
using evlines::writeLine;

const std::string head = "\"JOB_START\" \"10.108\" 100 1234 4 99 98 2.0 2 \"hA\" \"hB\" \"pre\" "
                         "\"post\" 0 \"g\" 0 \"\" 7 0 \"\" \"\" 0 \"\" 0 ";
// From the network count on: no networks, the affinity text, nextStatusNo,
// jStartInt1 and the slot list.
std::string middle(const std::string &affinity = "", const std::string &slots = "0")
{
    return "0 \"" + affinity + "\" -1 5 " + slots;
}

std::string startLine(const char *ver, const std::string &tail,
                      const std::string &mid = middle())
{
    std::string line = head + mid + tail;
    line.replace(line.find("10.108"), 6, ver);
    return line;
}

TEST(EventJobStart, HostsAndSlots)
{
    eventRec rec;
    // No execution hosts: refused with a log line and no reason text.
    std::string zero = "\"JOB_START\" \"10.108\" 100 1234 4 99 98 2.0 0 \"pre\"";
    {
        testsupport::LogCapture capture;
        ASSERT_EQ(readRc(zero, &rec), ZUKE_EVENT_FORMAT);
        std::string log = capture.text();
        EXPECT_NE(log.find("readJobStart: The number of execution hosts is zero for job <1234>"),
                  std::string::npos)
            << log;
        freeLogRec(&rec);
    }

    // The writer writes such a record all the same.
    eventRec out{};
    out.type = EVENT_JOB_START;
    strcpy(out.version, "10.108");
    out.eventTime = 100;
    jobStartLog &s = out.typeData.jobStartLog;
    s.jobId = 1234;
    s.hostFactor = 2.0f;
    for (char **p : {&s.queuePreCmd, &s.queuePostCmd, &s.userGroup, &s.srcCluster, &s.dstCluster})
        *p = strdup("");
    EXPECT_EQ(writeLine(&out),
              "\"JOB_START\" \"10.108\" 100 1234 0 0 0 2.0 0 \"\" \"\" 0 \"\" 0 \"\" 0 0 \"\" \"\" 0 "
              "\"\" 0 0 \"\" 0 0 0 0 0 0 0 0 0 0 0 0\n");
    freeLogRec(&out);

    // Before 9.13 the slots are the hosts; a slot list as long as the hosts
    // is written " 0" and reads back as the hosts.
    ASSERT_EQ(readRc(startLine("9.12", ""), &rec), 0) << zukEventErrMsg;
    jobStartLog &r = rec.typeData.jobStartLog;
    ASSERT_EQ(r.numAllocSlots, 2);
    EXPECT_STREQ(r.allocSlots[1], "hB");
    EXPECT_NE(r.allocSlots[1], r.execHosts[1]);
    EXPECT_EQ(r.jStartInt1, 5);
    free(r.allocSlots[0]);
    r.allocSlots[0] = strdup("other");
    strcpy(rec.version, "10.108");
    std::string line = writeLine(&rec);
    EXPECT_NE(line.find(" -1 5 0 0 0 0 0 0 0 0 0 0\n"), std::string::npos) << line;
    freeLogRec(&rec);
    ASSERT_EQ(readRc(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
    EXPECT_STREQ(rec.typeData.jobStartLog.allocSlots[0], "hA");
    freeLogRec(&rec);

    // A slot count that is not a number is logged and refused.
    {
        testsupport::LogCapture capture;
        ASSERT_EQ(readRc(startLine("9.13", "", middle("", "x")), &rec), ZUKE_EVENT_FORMAT);
        EXPECT_NE(capture.text().find("readJobStart: Read slot allocation for job <1234> failed. "),
                  std::string::npos);
    }
    EXPECT_EQ(rec.typeData.jobStartLog.allocSlots, nullptr);
    freeLogRec(&rec);

    // An execution host without its closing quote keeps the ones before it.
    ASSERT_EQ(readRc("\"JOB_START\" \"10.108\" 100 1234 4 99 98 2.0 2 \"hA\" \"hB", &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("execHosts[1]"), std::string::npos) << zukEventErrMsg;
    ASSERT_EQ(rec.typeData.jobStartLog.numExHosts, 1);
    EXPECT_STREQ(rec.typeData.jobStartLog.execHosts[0], "hA");
    freeLogRec(&rec);
}

TEST(EventJobStart, LaterGroupsAndLineEnds)
{
    eventRec rec;
    struct {
        const char *ver;
        std::string tail;
        int rc;
        int numStorage, numkvs, numExcluded;
    } cases[] = {
        // Ends right after jStartInt7, or after the storage entries.
        {"10.1", " 1 2 3 4 5 6", 0, 0, 0, 0},
        {"10.1", " 1 2 3 4 5 6 2 \"\" \"s\"", 0, 2, 0, 0},
        // The pair count that is not a number: no pairs at 10.1, refused later.
        {"10.1", " 1 2 3 4 5 6 0 x", 0, 0, 0, 0},
        {"10.108", " 1 2 3 4 5 6 0 x", ZUKE_EVENT_FORMAT, 0, 0, 0},
        {"10.108", " 1 2 3 4 5 6 0 1 \"k\" \"v\" 2 \"g1\" \"g2\"", 0, 0, 1, 2},
        {"10.1", " 1 2 3 4 5 6 0 1 \"k\" \"v\" 2 \"g1\" \"g2\"", 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(readRc(startLine(c.ver, c.tail), &rec), c.rc) << c.ver << c.tail;
        const jobStartLog &r = rec.typeData.jobStartLog;
        EXPECT_EQ(r.jStartInt7, 6);
        EXPECT_EQ(r.numStorageInfo, c.numStorage);
        EXPECT_EQ(r.numkvs, c.numkvs);
        EXPECT_EQ(r.numExcludeUsrGroups, c.numExcluded);
        if (c.numStorage == 2) {
            EXPECT_EQ(r.storageInfo[0], nullptr);
            EXPECT_STREQ(r.storageInfo[1], "s");
        }
        if (c.rc != 0) {
            EXPECT_NE(std::string(zukEventErrMsg).find("] numkvs"), std::string::npos);
        }
        freeLogRec(&rec);
    }
    // A silent integer that is not a number reads as 0, and the next field
    // from the same place.
    ASSERT_EQ(readRc(startLine("10.1", " 1 x 3 4 5 6"), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobStartLog.jStartInt3, 0);
    EXPECT_EQ(rec.typeData.jobStartLog.jStartInt4, 0);
    freeLogRec(&rec);
}

TEST(EventJobStart, AffinityField)
{
    eventRec rec;
    const std::string text = "{c;1;[100.00;hostA(0;/0/1:c:o:0;)(1;/2/3:c:o:0;)]}";
    const std::string tail = " 0 0 0 0 0 0 0 0 0";
    ASSERT_EQ(readRc(startLine("10.108", tail, middle(text)), &rec), 0) << zukEventErrMsg;
    ASSERT_NE(rec.typeData.jobStartLog.affinity, nullptr);
    EXPECT_EQ(writeLine(&rec), startLine("10.108", tail, middle(text)) + "\n");

    // Copied through the table, released twice without harm.
    eventRec copy{};
    ASSERT_EQ(cpEventRecord(&copy, &rec), 0);
    EXPECT_NE(copy.typeData.jobStartLog.affinity, rec.typeData.jobStartLog.affinity);
    EXPECT_NE(copy.typeData.jobStartLog.execHosts[0], rec.typeData.jobStartLog.execHosts[0]);
    EXPECT_EQ(writeLine(&copy), writeLine(&rec));
    freeLogRec(&copy);
    freeLogRec(&copy);

    // A host name the text form cannot hold fails the writer.
    char *saved = rec.typeData.jobStartLog.affinity->resreqs[0]->hosts[0].host;
    rec.typeData.jobStartLog.affinity->resreqs[0]->hosts[0].host = const_cast<char *>("a(b");
    EXPECT_EQ(writeLine(&rec), "(failed)");
    rec.typeData.jobStartLog.affinity->resreqs[0]->hosts[0].host = saved;
    freeLogRec(&rec);

    // Refused by the parser: 46, and nothing of it in the record.
    ASSERT_EQ(readRc(startLine("10.108", tail, middle("{c;1;[1.00;h]}")), &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_EQ(rec.typeData.jobStartLog.affinity, nullptr);
    freeLogRec(&rec);

    // Memory that cannot be had while the text is parsed gives 55, not 46.
    evlines::readAndCopyUnderEachFailure(startLine("10.108", tail, middle(text)).c_str());
}

TEST(EventJobStart, Acceptances)
{
    eventRec rec;
    ASSERT_EQ(readRc("\"HVD_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3 4 9", &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.hvdJobStartAcceptLog.acceptInt1, 9);
    EXPECT_EQ(rec.typeData.hvdJobStartAcceptLog.acceptInt2, 0);
    rec.typeData.hvdJobStartAcceptLog.acceptInt0 = 77;
    std::string line = writeLine(&rec);
    EXPECT_EQ(line, "\"HVD_JOB_START_ACCEPT\" \"10.1\" 5 1 2 3 4 9 0\n");
    ASSERT_EQ(readRc(line.substr(0, line.size() - 1), &rec), 0);
    EXPECT_EQ(rec.typeData.hvdJobStartAcceptLog.acceptInt0, 0);

    ASSERT_EQ(readRc("\"JOB_START_ACCEPT\" \"9.1\" 5 1 2 3 4 \"a\" 6 \"b\" 7", &rec), 0)
        << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobStartAcceptLog.nextStatusNo, -1);
    EXPECT_EQ(rec.typeData.jobStartAcceptLog.dstJobId, 7);
    freeLogRec(&rec);
    ASSERT_EQ(readRc("\"JOB_START_ACCEPT\" \"9.11\" 5 1 2 3 4 \"a\" 6 \"b\" 7 x", &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("] nextStatusNo"), std::string::npos);
    freeLogRec(&rec);
    ASSERT_EQ(readRc("\"JOB_START_ACCEPT\" \"9.11\" 5 1 x", &rec), ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("First 3 fields"), std::string::npos);
    freeLogRec(&rec);
}

}  // namespace
