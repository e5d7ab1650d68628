// Following jobs through the event files: rotated files, then the live
// file from its offset; a log switch under way; a file that never opens;
// the index jumping over files; the job filter with the cluster filter.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "job_lines.h"
#include "lib.vorn.h"
#include "peers/vorn_client.h"
#include "peers/vorn_peer.h"
#include "sleep_record.h"
#include "test_support.h"
#include "transport_support.h"
#include "zuk.evindex.h"
#include "zuk.evjobs.h"
#include "zuk.evscramble.h"

using joblines::jobLine;
using joblines::scrambled;
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// A live file whose first line gives the offset of the lines after old.
std::string liveFile(const std::string &old, const std::string &fresh)
{
    std::string head = "#0000000000\n";
    char mark[32];
    snprintf(mark, sizeof mark, "#%010zu\n", head.size() + old.size());
    return mark + old + fresh;
}

struct Walk {
    elogHandle *h = nullptr;
    int lineNum = 0;
    std::vector<int64_t> ids;
    jobIdIndexReader *index = nullptr;
    Walk(const TempDir &dir, std::vector<int64_t> jobs) : ids(std::move(jobs))
    {
        elogWindow w{};
        snprintf(w.elogDir, sizeof w.elogDir, "%s", dir.path().c_str());
        w.windowStart = 0;
        w.windowEnd = 2000000000;
        h = zuk_openelog(&w, &lineNum);
        EXPECT_NE(h, nullptr);
    }
    ~Walk() { zuk_closeelog(h); }
    // "TYPE:jobId@lineNum" of each record up to the end, or the error.
    std::string all()
    {
        std::string out;
        for (;;) {
            eventRec *rec = zukGetNextJobEvent(h, &lineNum, (int)ids.size(), ids.data(), index, nullptr,
                                               nullptr, nullptr);
            if (rec == nullptr)
                return out + "end " + std::to_string(zukerrno);
            out += std::to_string(rec->type) + ":" + std::to_string(rec->typeData.jobStartLog.jobId) + "@" +
                   std::to_string(lineNum) + " ";
        }
    }
};

}  // namespace

TEST(JobTraversal, RotatedFilesThenTheLiveFileFromItsOffset)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        TempDir dir;
        maxOpenFiles = 0;
        dir.write("zuk.events.2", "#100\n" + jobLine("JOB_START", 10) + jobLine("JOB_START", 11) +
                                      scrambled(jobLine("JOB_FINISH", 10)));
        dir.write("zuk.events.1", "#200\n\"KVD_START\" \"10.108\" 1 \"m\" 1 1\n" + jobLine("JOB_STATUS", 10));
        dir.write("zuk.events", liveFile(jobLine("JOB_START", 10), "# note\n" + jobLine("JOB_FINISH", 10) +
                                                                     jobLine("JOB_NEW", 10)));
        Walk walk(dir, {10});
        EXPECT_EQ(walk.all(), "2:10@2 10:10@4 3:10@3 10:10@4 1:10@5 end 47");
        EXPECT_EQ(walk.h->curFileNum, 0);
        EXPECT_EQ(walk.h->lastFileNum, -1);
        EXPECT_EQ(maxOpenFiles, -1);
        // The live file exhausted: every further call ends alike.
        EXPECT_EQ(walk.all(), "end 47");
    });
}

TEST(JobTraversal, LiveFileWithoutItsOffsetLineIsReadWhole)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        TempDir dir;
        dir.write("zuk.events.1", "#200\n" + jobLine("JOB_STATUS", 3));
        dir.write("zuk.events", jobLine("JOB_START", 3) + jobLine("JOB_START", 4));
        testsupport::LogCapture log;
        Walk walk(dir, {});
        EXPECT_EQ(walk.all(), "3:3@2 2:3@1 2:4@2 end 47") << "numJobs 0 takes every job event";
        EXPECT_NE(log.text().find("warning: old event file format"), std::string::npos);
    });
}

TEST(JobTraversal, WaitsWhileTheSwitchIsUnderWay)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        TempDir dir;
        dir.write("zuk.events.2", "#100\n" + jobLine("JOB_START", 7));
        dir.write("zuk.events.1", "#200\n" + jobLine("JOB_STATUS", 7));
        dir.write("zuk.events.0", "");
        dir.write("zuk.events", liveFile("", jobLine("JOB_FINISH", 99)));
        Walk walk(dir, {7});
        maxOpenFiles = 1;
        eventRec *rec = zukGetNextJobEvent(walk.h, &walk.lineNum, 1, walk.ids.data(), nullptr, nullptr,
                                           nullptr, nullptr);
        ASSERT_NE(rec, nullptr);
        rec = zukGetNextJobEvent(walk.h, &walk.lineNum, 1, walk.ids.data(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->type, EVENT_JOB_STATUS);
        // The master switches while the reader waits its second time: what
        // was live becomes file 1, then the switch mark goes.
        sleeps::Record pauses([&](int n) {
            if (n < 2)
                return;
            std::string next = dir.write("next", "#300\n" + jobLine("JOB_FINISH", 7));
            rename(next.c_str(), dir.file("zuk.events.1").c_str());
            unlink(dir.file("zuk.events.0").c_str());
        });
        rec = zukGetNextJobEvent(walk.h, &walk.lineNum, 1, walk.ids.data(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(rec, nullptr) << zukerrno;
        EXPECT_EQ(rec->type, EVENT_JOB_FINISH);
        EXPECT_EQ(pauses.slept(), (std::vector<long>{1000, 1000}));
        EXPECT_EQ(walk.h->curFileNum, 1);
        EXPECT_EQ(maxOpenFiles, -1);
        EXPECT_EQ(walk.all(), "end 47");
    });
}

TEST(JobTraversal, MissingFileFailsAfterThreeTries)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        TempDir dir;
        dir.write("zuk.events.2", "#100\n" + jobLine("JOB_START", 7));
        dir.write("zuk.events.1", "#200\n");
        Walk walk(dir, {7});
        unlink(dir.file("zuk.events.1").c_str());
        maxOpenFiles = -1;
        ASSERT_NE(zukGetNextJobEvent(walk.h, &walk.lineNum, 1, walk.ids.data(), nullptr, nullptr, nullptr,
                                     nullptr),
                  nullptr);
        sleeps::Record rec;
        EXPECT_EQ(zukGetNextJobEvent(walk.h, &walk.lineNum, 1, walk.ids.data(), nullptr, nullptr, nullptr,
                                     nullptr),
                  nullptr);
        EXPECT_EQ(rec.slept(), (std::vector<long>{2000, 2000, 2000}));
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
        EXPECT_EQ(walk.h->fp, nullptr);
        EXPECT_EQ(std::string(walk.h->openPath), dir.file("zuk.events.1"));
    });
}

TEST(JobTraversal, IndexSkipsFilesWithoutTheJobs)
{
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        TempDir dir;
        dir.write("zuk.events.3", "#100\n" + jobLine("JOB_START", 5));
        dir.write("zuk.events.2", "#200\n" + jobLine("JOB_START", 6));
        dir.write("zuk.events.1", "#300\n" + jobLine("JOB_STATUS", 5));
        dir.write("zuk.events", liveFile("", jobLine("JOB_FINISH", 5)));
        std::string idx = dir.file("zuk.events.idx");
        ASSERT_EQ(updateJobIdIndexFile(idx.c_str(), dir.file("zuk.events").c_str(), 3), 0);
        jobIdIndexReader reader{};
        reader.fp = fopen(idx.c_str(), "r");
        char header[128];
        ASSERT_NE(fgets(header, sizeof header, reader.fp), nullptr);
        reader.numFiles = 3;
        // The walk starts in file 3, whose section the reader consumes first.
        reader.curSection = 1;
        fscanf(reader.fp, "#%*d %*d %*d %*d\n%*d\n");
        maxOpenFiles = -1;
        Walk walk(dir, {5});
        walk.index = &reader;
        // File 2 never opens: its job is not asked for and the index says so.
        walk.ids = {5};
        EXPECT_EQ(walk.all(), "2:5@2 3:5@2 10:5@2 end 47");
        fclose(reader.fp);
        free(reader.jobIds);
    });
}

TEST(JobFilter, LeadingNumbersByType)
{
    struct Case {
        int type;
        const char *body;
        std::vector<int64_t> jobs;
        int want;
    } cases[] = {
        {EVENT_JOB_MODIFY2, "\"1234[1-10]\" 1 2", {1234}, 1},
        {EVENT_JOB_MODIFY2, "\"1235[1-10]\" 1 2", {1234}, 0},
        {EVENT_JOB_SWITCH, "500 1234 \"q\"", {1234}, 1},
        {EVENT_JOB_SWITCH, "1234 500 \"q\"", {1234}, 0},
        {EVENT_JOB_DATA_STAGE, "1234 3", {1234}, 1},
        {EVENT_JOB_RESIZE, "1234", {(5LL << 32) | 1234}, 1},
        {EVENT_JOB_START, "x", {1234}, 1},              // the reader reports the fault
        {EVENT_JOB_START, "99", {}, 1},
        {EVENT_QUEUE_CTRL, "1234", {}, 0},
        {EVENT_QUEUE_CTRL, "1234", {1234}, 0},
        {EVENT_JOB_STATUS, "7", {1, 2, 7}, 1},
    };
    for (const Case &c : cases) {
        std::vector<int64_t> jobs = c.jobs;
        std::string body = c.body;
        version = 10.108f;
        EXPECT_EQ(checkJobEventAndJobId(&body[0], c.type, (int)jobs.size(), jobs.data(), nullptr, nullptr,
                                        nullptr),
                  c.want)
            << c.type << " " << c.body;
    }
}

namespace {

// A JOB_NEW body, the text after the time, of the job from a cluster.
std::string newBody(int jobId, const char *src, int64_t srcJobId, int idx = 0)
{
    std::string line = jobLine("JOB_NEW", jobId, 1700000000, src, srcJobId, idx);
    return line.substr(line.find("1700000000 ") + 11);
}

}  // namespace

TEST(JobFilter, JobsFromAnotherClusterFollowedByTheirLocalIds)
{
    // The local cluster name is looked up (and not found) in a child.
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the children
    expectInChild([] {
        std::vector<int64_t> jobs = {77, 501};
        char *names[2] = {strdup("remote"), strdup("elsewhere")};
        char *orig[2] = {(char *)"remote", (char *)"elsewhere"};
        localJobIdList local[2] = {};
        local[0].jobIds = (int64_t *)calloc(1, sizeof(int64_t));
        local[0].room = 1;
        version = 10.108f;
        auto check = [&](int type, std::string body) {
            return checkJobEventAndJobId(&body[0], type, 2, jobs.data(), names, local, orig);
        };
        EXPECT_EQ(check(EVENT_JOB_START, "501"), 0) << "an entry naming another cluster waits";
        EXPECT_EQ(check(EVENT_JOB_NEW, newBody(900, "remote", 77, 2)), 1);
        ASSERT_EQ(local[0].numJobIds, 1);
        EXPECT_EQ(local[0].jobIds[0], (2LL << 32) | 900);
        EXPECT_STREQ(names[0], "");
        EXPECT_EQ(check(EVENT_JOB_START, "900"), 1);
        EXPECT_EQ(check(EVENT_JOB_START, "77"), 0);
        // Another job's JOB_NEW puts the name back; the learned id still counts.
        EXPECT_EQ(check(EVENT_JOB_NEW, newBody(901, "", 0)), 0);
        EXPECT_STREQ(names[0], "remote");
        EXPECT_EQ(check(EVENT_JOB_START, "900"), 1);
        // The job arrives again: the full list grows by its own room.
        int step = sizeOfJobId;
        EXPECT_EQ(check(EVENT_JOB_NEW, newBody(950, "remote", 77)), 1);
        ASSERT_EQ(local[0].numJobIds, 2);
        EXPECT_EQ(local[0].room, 1 + LOCAL_JOBID_STEP);
        EXPECT_EQ(sizeOfJobId, step + LOCAL_JOBID_STEP);
        EXPECT_EQ(check(EVENT_JOB_START, "950"), 1);
        // Old records (3.0 and below) match by the ids asked for alone.
        version = 3.0f;
        EXPECT_EQ(check(EVENT_JOB_START, "501"), 1);
        free(names[0]);
        free(names[1]);
        free(local[0].jobIds);
    });
}

// A failed look-up of the local cluster's name is asked again at the next
// check: the entry naming the local cluster matches once the name is had.
TEST(JobFilter, LocalClusterNameAskedAgainAfterAFailure)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    peers::VornFixture f;
    f.clusterName = "cluster1";
    peers::VornPeer li(f);
    peers::VornBehaviour refuse;
    refuse.status = 12;
    refuse.times = 1;
    li.behave(VORN_GET_CLUSTERNAME, refuse);
    expectInChild([&] {
        peers::VornClient client(li.port());
        std::vector<int64_t> jobs = {77};
        char *names[1] = {strdup("cluster1")};
        char *orig[1] = {(char *)"cluster1"};
        localJobIdList local[1] = {};
        version = 10.108f;
        std::string body = "77";
        EXPECT_EQ(checkJobEventAndJobId(&body[0], EVENT_JOB_START, 1, jobs.data(), names, local, orig), 0)
            << "without the local name the entry names another cluster";
        body = "77";
        EXPECT_EQ(checkJobEventAndJobId(&body[0], EVENT_JOB_START, 1, jobs.data(), names, local, orig), 1);
        free(names[0]);
    });
    EXPECT_EQ(li.count(VORN_GET_CLUSTERNAME), 2);
}

TEST(JobFilter, ListThatCannotGrowEndsTheProcess)
{
    EXPECT_EXIT(
        {
            std::vector<int64_t> jobs = {77};
            char *names[1] = {strdup("remote")};
            char *orig[1] = {(char *)"remote"};
            localJobIdList local[1] = {};
            local[0].jobIds = (int64_t *)calloc(1, sizeof(int64_t));
            local[0].room = 1;
            version = 10.108f;
            // The local cluster name is asked once, before the counting.
            std::string warm = "1";
            checkJobEventAndJobId(&warm[0], EVENT_JOB_START, 1, jobs.data(), names, local, orig);
            local[0].numJobIds = 1;
            std::string body = newBody(900, "remote", 77);
            std::string dry = body;
            allocfail::arm(1L << 40);
            checkJobEventAndJobId(&dry[0], EVENT_JOB_NEW, 1, jobs.data(), names, local, orig);
            long n = allocfail::counted();
            local[0].numJobIds = 1;
            local[0].room = 1;
            free(names[0]);
            names[0] = strdup("remote");
            // The growth is the last but one allocation of the call.
            allocfail::arm(n - 1);
            checkJobEventAndJobId(&body[0], EVENT_JOB_NEW, 1, jobs.data(), names, local, orig);
            exit(0);
        },
        testing::ExitedWithCode(255), "checkJobEventAndJobId: malloc\\(\\) failed.");
}

// The first check of a walk asks the cluster name, which reads the
// configuration for the first time while the walk holds its line: the
// JOB_NEW being looked at must still be the one returned.
TEST(JobFilter, WalkStartedBeforeTheConfigurationIsReadKeepsItsLine)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    peers::VornFixture f;
    f.clusterName = "cluster1";
    peers::VornPeer li(f);
    joblines::oracleLine("JOB_NEW");   // the oracle runs once, before the child
    expectInChild([&] {
        peers::VornClient client(li.port());
        TempDir dir;
        dir.write("zuk.events",
                  liveFile("", jobLine("JOB_NEW", 900, 1700000000, "remote", 77) + jobLine("JOB_START", 900)));
        int lineNum = 0;
        elogWindow w{};
        snprintf(w.elogDir, sizeof w.elogDir, "%s", dir.path().c_str());
        w.windowEnd = 2000000000;
        elogHandle *h = zuk_openelog(&w, &lineNum);
        ASSERT_NE(h, nullptr);
        std::vector<int64_t> jobs = {77};
        char *names[1] = {strdup("remote")};
        char *orig[1] = {(char *)"remote"};
        localJobIdList local[1] = {};
        local[0].jobIds = (int64_t *)calloc(LOCAL_JOBID_STEP, sizeof(int64_t));
        local[0].room = LOCAL_JOBID_STEP;
        std::string walked;
        for (eventRec *rec;
             (rec = zukGetNextJobEvent(h, &lineNum, 1, jobs.data(), nullptr, names, local, orig)) != nullptr;)
            walked += std::to_string(rec->type) + ":" + std::to_string(rec->typeData.jobStartLog.jobId) + "@" +
                      std::to_string(lineNum) + " ";
        EXPECT_EQ(walked + "end " + std::to_string(zukerrno), "1:900@2 2:900@3 end 47");
        EXPECT_EQ(local[0].numJobIds, 1);
        zuk_closeelog(h);
        free(names[0]);
        free(local[0].jobIds);
    });
    EXPECT_EQ(li.count(VORN_GET_CLUSTERNAME), 1);
}

// A walk over lines of two versions: each record is read by the rules of
// its own version, and the failure texts start with its type and time.
TEST(JobFilter, EachRecordReadAtItsVersion)
{
    std::string newest = jobLine("JOB_STATUS", 7, 1700000001);
    size_t at = newest.find("\"10.108\"");
    ASSERT_NE(at, std::string::npos) << newest;
    std::string older = newest;
    older.replace(at, 8, "\"8.3\"");
    std::string other = jobLine("JOB_STATUS", 8, 1700000002);
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fputs((newest + older + other + newest).c_str(), fp);
    rewind(fp);
    int64_t ids[] = {7};
    int lineNum = 0;
    for (float want : {10.108f, 8.3f, 10.108f}) {
        eventRec *rec = zukGetNextJobRecFromFile(fp, &lineNum, 1, ids, nullptr, nullptr, nullptr);
        ASSERT_NE(rec, nullptr) << zukerrno << " " << zukEventErrMsg;
        EXPECT_EQ(version, want);
        EXPECT_EQ(rec->typeData.jobStatusLog.jobId, 7);
        EXPECT_STREQ(zukEventErrMsg, "JOB_STATUS 1700000001");
    }
    EXPECT_EQ(lineNum, 4);
    EXPECT_EQ(zukGetNextJobRecFromFile(fp, &lineNum, 1, ids, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_EOF);
    fclose(fp);
}
