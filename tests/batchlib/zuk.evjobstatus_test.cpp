// JOB_STATUS lines beyond the Python writer's: a running job's host usage
// passed over, host usage pairs, GPU usage merged into its host, names too
// long for the host buffer, and the memory pair cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "event_lines.h"
#include "zuk.h"

namespace {

using evlines::readLine;

// 0, or the batch error number the failed read left.
int readRc(const std::string &line, eventRec *rec)
{
    return readLine(line, rec) == 0 ? 0 : zukerrno;
}
using evlines::writeLine;

std::string statusLine(const char *ver, int jStatus, const std::string &hosts,
                       const std::string &mem, const std::string &tail = "")
{
    return std::string("\"JOB_STATUS\" \"") + ver + "\" 100 7 " + std::to_string(jStatus) +
           " 0 0 1.5000 200 0 1 0 3 " + hosts + " " + mem + " \"src\" 5 \"dst\" 6 0" + tail;
}

const std::string twoHosts =
    "2 hostA 100 200 3 4 1 gpu x hostB 10 20 30 40 2 k1 v1 k2 v2";

TEST(EventJobStatus, HostUsageByStatus)
{
    eventRec rec;
    // Running: the host list and the memory numbers are passed over.
    ASSERT_EQ(readRc(statusLine("9.1", 4, twoHosts, "7 8"), &rec), 0) << zukEventErrMsg;
    const jobStatusLog &run = rec.typeData.jobStatusLog;
    EXPECT_EQ(run.numhRusage, 0);
    EXPECT_EQ(run.maxMem, 0);
    EXPECT_STREQ(run.srcCluster, "src");
    EXPECT_EQ(run.dstJobId, 6);
    freeLogRec(&rec);

    // Done: both hosts with their pairs, and the memory.
    ASSERT_EQ(readRc(statusLine("9.1", 0x40, twoHosts, "7 8"), &rec), 0) << zukEventErrMsg;
    const jobStatusLog &done = rec.typeData.jobStatusLog;
    ASSERT_EQ(done.numhRusage, 2);
    EXPECT_STREQ(done.hRusages[1].name, "hostB");
    EXPECT_EQ(done.hRusages[1].stime, 40);
    ASSERT_NE(done.hRusages[1].extInfo, nullptr);
    ASSERT_EQ(done.hRusages[1].extInfo->num, 2);
    EXPECT_STREQ(done.hRusages[1].extInfo->param[1].value, "v2");
    EXPECT_EQ(done.maxMem, 7);
    EXPECT_EQ(done.avgMem, 8);
    // The writer leaves the pairs out.
    std::string line = writeLine(&rec);
    EXPECT_NE(line.find(" 2 hostA 100 200 3 4 0 hostB 10 20 30 40 0 7 8 \"src\""),
              std::string::npos)
        << line;
    freeLogRec(&rec);

    ASSERT_EQ(readRc(statusLine("9.1", 0x40, twoHosts, "7"), &rec), ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("2 Fields: maxMem avgMem"), std::string::npos);
    freeLogRec(&rec);

    // A host name the 256-byte buffer cannot hold fails its entry.
    for (size_t len : {255u, 256u}) {
        std::string hosts = "1 " + std::string(len - 1, 'h') + "5 1 2 3 4 0";
        int rc = readRc(statusLine("9.1", 0x20, hosts, "7 8"), &rec);
        EXPECT_EQ(rc, len < 256 ? 0 : ZUKE_EVENT_FORMAT) << len;
        if (rc != 0) {
            EXPECT_NE(std::string(zukEventErrMsg).find("host rusage"), std::string::npos);
        }
        freeLogRec(&rec);
    }
}

TEST(EventJobStatus, GpuUsageGoesToTheFirstMatchingHost)
{
    eventRec rec;
    std::string hosts = "3 hostA 1 2 3 4 0 hostB 1 2 3 4 0 hostA 5 6 7 8 0";
    std::string gpus = " 9 12 0 3 \"hostA\" 1 \"gpu0\" \"45\" \"hostB\" 0 \"hostC\" 1 \"g\" \"1\"";
    ASSERT_EQ(readRc(statusLine("10.108", 0x40, hosts, "7 8", gpus), &rec), 0)
        << zukEventErrMsg;
    const jobStatusLog &r = rec.typeData.jobStatusLog;
    EXPECT_EQ(r.ineligiblePendingTime, 12);
    ASSERT_EQ(r.numGPURusages, 3);
    ASSERT_NE(r.hRusages[0].extInfo, nullptr);
    ASSERT_EQ(r.hRusages[0].extInfo->num, 1);
    EXPECT_STREQ(r.hRusages[0].extInfo->param[0].key, "HOST_GPU_USAGE");
    EXPECT_STREQ(r.hRusages[0].extInfo->param[0].value, "45");
    EXPECT_EQ(r.hRusages[1].extInfo, nullptr);
    EXPECT_EQ(r.hRusages[2].extInfo, nullptr);

    eventRec copy{};
    ASSERT_EQ(cpEventRecord(&copy, &rec), 0);
    EXPECT_EQ(writeLine(&copy), writeLine(&rec));
    freeLogRec(&copy);
    freeLogRec(&rec);
}

}  // namespace
