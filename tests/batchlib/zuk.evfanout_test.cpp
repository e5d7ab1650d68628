// Fan-out information: the task binding's bytes against libtirpc's, the
// version gate, counts a peer cannot back, and the JOB_FANOUT_INFO text
// form with its length-prefixed strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "test_support.h"
#include "xdr_wire.h"
#include "zuk.evfanout.h"
#include "zuk.h"

using evlines::readLine;
using evlines::writeLine;

namespace {

taskAffSpec spec3()
{
    taskAffSpec t{1, 0, 1, 4, 3, nullptr};
    t.cpuIds = (unsigned short *)calloc(3, sizeof(unsigned short));
    t.cpuIds[1] = 1;
    t.cpuIds[2] = 2;
    return t;
}

TEST(FanoutXdr, TaskBindingBytesAndTheVersionGate)
{
    taskAffSpec t = spec3();
    ZORHeader h27 = hdrOf(27), h26 = hdrOf(26);
    std::vector<char> got = encodeWith(xdr_taskAffSpec, &t, &h27);
    Wire want = Wire().i(1).i(0).i(1).i(4).i(3).opaque(std::string("\0\0\1\0\2\0", 6));
    EXPECT_EQ(got.size(), 28u);
    EXPECT_EQ(got, want.bytes);

    taskAffSpec back{};
    ASSERT_TRUE(decodeWith(xdr_taskAffSpec, got, &back, &h27));
    EXPECT_EQ(back.numCpus, 3);
    EXPECT_EQ(back.cpuIds[2], 2);
    EXPECT_EQ(xdrsize_taskAffSpec(&back), 28);
    freeWith(xdr_taskAffSpec, &back, &h27);
    EXPECT_EQ(back.cpuIds, nullptr);

    // An older peer sends no binding: the record comes back zeroed.
    taskAffSpec old = spec3();
    unsigned short *ids = old.cpuIds;
    ASSERT_TRUE(decodeWith(xdr_taskAffSpec, got, &old, &h26));
    EXPECT_EQ(old.numCpus, 0);
    EXPECT_EQ(old.cpuIds, nullptr);
    free(ids);
    free(t.cpuIds);

    // A count of 10^9 in 40 bytes fails cleanly, before any allocation.
    std::vector<char> huge = Wire().i(1).i(0).i(1).i(4).i(1000000000).i(0).i(0).i(0).i(0).i(0).bytes;
    ASSERT_EQ(huge.size(), 40u);
    taskAffSpec bad{};
    EXPECT_FALSE(decodeWith(xdr_taskAffSpec, huge, &bad, &h27));
    EXPECT_EQ(bad.cpuIds, nullptr);
    fanoutInfo f{};
    std::vector<char> manyTasks = Wire().i(1000000000).i(7).i(0).i(0).i(0).i(0).i(0).i(0).i(0).bytes;
    EXPECT_FALSE(decodeWith(xdr_fanoutInfo, manyTasks, &f, &h27));
    EXPECT_EQ(f.taskAffSpecs, nullptr);
}

TEST(FanoutXdr, InfoWithElementsAndPairsAndTheJobId)
{
    fanoutInfo f{};
    f.numTaskAffSpec = 1;
    f.taskAffSpecs = (taskAffSpec *)calloc(1, sizeof(taskAffSpec));
    f.taskAffSpecs[0] = spec3();
    f.value = 9;
    f.numKvs = 1;
    f.kvs = (keyVal *)calloc(1, sizeof(keyVal));
    f.kvs[0].key = strdup("k");
    f.kvs[0].val = strdup("v");
    ZORHeader h = hdrOf(27);
    std::vector<char> got = encodeWith(xdr_fanoutInfo, &f, &h);
    Wire task = Wire().i(1).i(0).i(1).i(4).i(3).opaque(std::string("\0\0\1\0\2\0", 6));
    Wire want = Wire().i(1).i(9).i(1).elem(task).s("k").s("v");
    EXPECT_EQ(got, want.bytes);
    EXPECT_EQ(xdrsize_fanoutInfo(&f), (int)got.size());
    fanoutInfo back{};
    ASSERT_TRUE(decodeWith(xdr_fanoutInfo, got, &back, &h));
    EXPECT_STREQ(back.kvs[0].val, "v");
    EXPECT_EQ(back.taskAffSpecs[0].cpuIds[1], 1);
    freeFanoutInfo(&back);
    freeFanoutInfo(&f);
    // A cut stream releases what was decoded.
    got.resize(got.size() - 4);
    EXPECT_FALSE(decodeWith(xdr_fanoutInfo, got, &back, &h));
    EXPECT_EQ(back.kvs, nullptr);
    EXPECT_EQ(back.numKvs, 0);

    struct {
        int64_t id;
        int low, high;
    } ids[] = {{-1, -1, 0}, {1234, 1234, 0}, {(7LL << 32) | 1234, 1234, 7}};
    for (const auto &c : ids) {
        fanoutInfoReq req{c.id};
        EXPECT_EQ(encodeWith(xdr_fanoutInfoReq, &req, &h), Wire().i(c.low).i(c.high).bytes);
        fanoutInfoReq r{};
        ASSERT_TRUE(decodeWith(xdr_fanoutInfoReq, Wire().i(c.low).i(c.high).bytes, &r, &h));
        EXPECT_EQ(r.jobId, c.id);
    }
    EXPECT_EQ(xdrsize_fanoutInfoReq(nullptr), 0);
}

const char body[] = " 1234 0 86400 0 0 0 5 \"hostA\" 1 1 0 1 4 2 0 1 1 19 \"NGPUS_NEW_TASK_LIST\" "
                    "9 \"[[0:0,1]]\" ";

TEST(FanoutText, TheLineReadsBackEqual)
{
    std::string line = std::string("\"JOB_FANOUT_INFO\" \"10.108\" 5") + body + "\n";
    eventRec rec;
    ASSERT_EQ(readLine(line, &rec), 0);
    const jobFanoutInfoLog &f = rec.typeData.jobFanoutInfoLog;
    EXPECT_EQ(f.jobId, 1234);
    EXPECT_EQ(f.timeStamp, 86400);
    ASSERT_NE(f.hostSpec, nullptr);
    EXPECT_STREQ(f.hostSpec->hostName, "hostA");
    ASSERT_EQ(f.hostSpec->numTaskAffSpec, 1);
    EXPECT_EQ(f.hostSpec->taskAffSpecs[0].threadFactor2, 4);
    EXPECT_EQ(f.hostSpec->taskAffSpecs[0].cpuIds[1], 1);
    EXPECT_STREQ(f.hostSpec->kvs[0].val, "[[0:0,1]]");
    EXPECT_EQ(writeLine(&rec), line);
    freeLogRec(&rec);

    // An empty string, quotes and blanks in a text, an id taken modulo 65536.
    std::string odd = "\"JOB_FANOUT_INFO\" \"10.108\" 5 -1 0 1 2 3 4 0 1 0 0 1 1 1 70000 1 3 \"a\"b\" 0 \n";
    ASSERT_EQ(readLine(odd, &rec), 0);
    EXPECT_EQ(rec.typeData.jobFanoutInfoLog.jobId, -1);
    EXPECT_STREQ(rec.typeData.jobFanoutInfoLog.hostSpec->hostName, "");
    EXPECT_EQ(rec.typeData.jobFanoutInfoLog.hostSpec->taskAffSpecs[0].cpuIds[0], 4464);
    EXPECT_STREQ(rec.typeData.jobFanoutInfoLog.hostSpec->kvs[0].key, "a\"b");
    freeLogRec(&rec);

    // A text with line feeds is written without them, and its length with it,
    // so that the record stays one line that reads back.
    ASSERT_EQ(readLine("\"JOB_FANOUT_INFO\" \"10.108\" 5 1 0 1 2 3 4 0 0 0 \n", &rec), 0);
    free(rec.typeData.jobFanoutInfoLog.hostSpec->hostName);
    rec.typeData.jobFanoutInfoLog.hostSpec->hostName = strdup("h\nA\n");
    std::string written = "\"JOB_FANOUT_INFO\" \"10.108\" 5 1 0 1 2 3 4 2 \"hA\" 0 0 \n";
    EXPECT_EQ(writeLine(&rec), written);
    freeLogRec(&rec);
    ASSERT_EQ(readLine(written, &rec), 0);
    EXPECT_STREQ(rec.typeData.jobFanoutInfoLog.hostSpec->hostName, "hA");
    freeLogRec(&rec);
}

TEST(FanoutText, BadBodiesFailTheRecord)
{
    const char *bad[] = {
        " 1234 0 86400",                                     // ends after the time
        " 1234 0 86400 0 0 0 500 \"hostA\" 0 0",             // a length past the line
        " 1234 0 86400 0 0 0 -2 \"hostA\" 0 0",              // a negative length
        " 1234 0 86400 0 0 0 1 \"h\" 1000000000 1",          // a count past the line
        " 1234 0 86400 0 0 0 1 \"h\" 1 1 0 1 4 900000 1 2", // ids past the line
        " 1234 0 86400 0 0 0 1 \"h\" 0 2 1 \"k\" 1 \"v\" 1", // a pair cut short
    };
    for (const char *b : bad) {
        testsupport::LogCapture capture;
        eventRec rec;
        EXPECT_NE(readLine(std::string("\"JOB_FANOUT_INFO\" \"10.108\" 5") + b, &rec), 0) << b;
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
        EXPECT_EQ(rec.typeData.jobFanoutInfoLog.hostSpec, nullptr);
        EXPECT_NE(capture.text().find("handleFanoutFileStream: Error occurred when reading file"),
                  std::string::npos)
            << b;
        freeLogRec(&rec);
    }
}

// Memory refused for any block of the record fails the line, and what was
// had is given back, into the caller's record or the reading function's
// own (whose members are pieces of its arena).
TEST(FanoutText, EachAllocationFailureFailsTheLine)
{
    std::string line = std::string("\"JOB_FANOUT_INFO\" \"10.108\" 5") + body;
    long before = allocfail::liveBlocks();
    long whole = allocfail::eachFailure(
        [&] {
            eventRec rec{};
            int rc = readLine(line, &rec);
            if (allocfail::hit()) {
                EXPECT_EQ(rec.typeData.jobFanoutInfoLog.hostSpec, nullptr);
            } else {
                EXPECT_EQ(rc, 0);
            }
            freeLogRec(&rec);
        },
        [&](long n) { EXPECT_EQ(allocfail::liveBlocks(), before) << n; });
    EXPECT_GE(whole, 6);

    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fputs((line + "\n").c_str(), fp);
    allocfail::eachFailure(
        [&] {
            rewind(fp);
            int lineNum = 0;
            eventRec *r = zuk_geteventrec(fp, &lineNum);
            if (!allocfail::hit()) {
                ASSERT_NE(r, nullptr);
            }
            if (r != nullptr) {
                ASSERT_NE(r->typeData.jobFanoutInfoLog.hostSpec, nullptr);
                EXPECT_STREQ(r->typeData.jobFanoutInfoLog.hostSpec->kvs[0].val, "[[0:0,1]]");
            }
        },
        [](long) {});
    fclose(fp);
}

// The text form written on its own: the body and the line's end.
std::string written(jobFanoutInfoLog *rec, int *rc)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    fileHandleType = 1;
    *rc = handleFanoutFileStream(fp, rec);
    fclose(fp);
    std::string out(buf, len);
    free(buf);
    return out;
}

// A field that holds no number reads as 0, the time keeps what the record
// had, and the cursor stays: only a line with nothing left fails.
TEST(FanoutText, FieldsWithoutANumberReadAsZero)
{
    std::string body = " 1234 0 x 9 9 9 5 \"hostA\" 1 1 0 1 4 2 0 1 0";
    jobFanoutInfoLog rec{};
    rec.timeStamp = 77;
    fileHandleType = 0;
    ASSERT_EQ(handleFanoutFileStream(body.data(), &rec), 0);
    EXPECT_EQ(rec.jobId, 1234);
    EXPECT_EQ(rec.timeStamp, 77);
    EXPECT_EQ(rec.value1, 0);
    EXPECT_EQ(rec.value3, 0);
    ASSERT_NE(rec.hostSpec, nullptr);
    EXPECT_STREQ(rec.hostSpec->hostName, "") << "the length reads as 0 too";
    EXPECT_EQ(rec.hostSpec->numTaskAffSpec, 0);
    EXPECT_EQ(rec.hostSpec->numKvs, 0);
    freeFanoutInfoEntry(&rec);

    testsupport::LogCapture capture;
    std::string cut = " 1234 0 86400   ";
    fileHandleType = 0;
    EXPECT_EQ(handleFanoutFileStream(cut.data(), &rec), -1);
    std::string log = capture.text();
    EXPECT_NE(log.find("_file_data: sscanf() failed"), std::string::npos) << log;
    EXPECT_LT(log.find("_file_data: sscanf() failed"), log.find("Error occurred when reading file")) << log;
    EXPECT_EQ(rec.hostSpec, nullptr);
}

// A negative count of task bindings, CPU ids or pairs fails the record,
// read or written; a record written alone ends its line.
TEST(FanoutText, NegativeCountsFailBothWays)
{
    for (const char *b : {" 1234 0 86400 0 0 0 1 \"h\" -1 0", " 1234 0 86400 0 0 0 1 \"h\" 1 1 0 1 4 -1 0",
                          " 1234 0 86400 0 0 0 1 \"h\" 0 -1"}) {
        testsupport::LogCapture capture;
        std::string text = b;
        jobFanoutInfoLog rec{};
        fileHandleType = 0;
        EXPECT_EQ(handleFanoutFileStream(text.data(), &rec), -1) << b;
        EXPECT_EQ(rec.hostSpec, nullptr) << b;
        EXPECT_NE(capture.text().find("Error occurred when reading file"), std::string::npos) << b;
    }

    taskAffSpec t = spec3();
    char host[] = "hostA";
    fanoutHostSpec h{host, 1, &t, 0, nullptr};
    jobFanoutInfoLog rec{};
    rec.jobId = 1234;
    rec.timeStamp = 86400;
    rec.hostSpec = &h;
    int rc;
    EXPECT_EQ(written(&rec, &rc), " 1234 0 86400 0 0 0 5 \"hostA\" 1 1 0 1 4 3 0 1 2 0 \n");
    EXPECT_EQ(rc, 0);
    int *counts[] = {&h.numTaskAffSpec, &t.numCpus, &h.numKvs};
    for (int *count : counts) {
        int saved = *count;
        *count = -1;
        testsupport::LogCapture capture;
        written(&rec, &rc);
        EXPECT_EQ(rc, -1);
        EXPECT_NE(capture.text().find("Error occurred when writing file"), std::string::npos);
        *count = saved;
    }
    free(t.cpuIds);
}

}  // namespace
