// JOB_FINISH and TASK_FINISH lines beyond the Python writer's: the writer's
// number forms, cut project name, reservation id placement and instance
// ids; the reader's host lists, gates, usage, tails and failures; copy and
// release under every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc_fail.h"
#include "event_lines.h"
#include "test_support.h"
#include "zuk.h"

namespace {

using evlines::readLine;
using evlines::writeLine;

int readRc(const std::string &line, eventRec *rec)
{
    return readLine(line, rec) == 0 ? 0 : zukerrno;
}

const std::string usage19 = " 1.500000 0.250000 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

// The head of a finish line through the usage; exec is the host list.
std::string head(const char *type, const char *ver, const std::string &exec = " 1 \"hostA\"",
                 const std::string &usage = usage19, const std::string &queue = "normal")
{
    return std::string("\"") + type + "\" \"" + ver +
           "\" 1700000500 1234 500 0 2 1700000000 0 0 1700000100 \"ann\" \"" + queue +
           "\" \"\" \"\" \"\" \"hostA\" \"/home\" \"\" \"\" \"\" \"job\" 0" + exec +
           " 64 1.0 \"j\" \"sleep\"" + usage;
}

// Steps 14 to 25 of a 7.0 line: mail user to application profile.
std::string through70(const std::string &project = "p", const std::string &rsv = "")
{
    return " \"m\" \"" + project + "\" 0 2 \"/bin/sh\" \"\" 0 10 20 \"\" \"\" \"" + rsv +
           "\" \"\" 0 \"\" 0 \"\" -1 \"\" \"\" \"\"";
}

// From the post-execution command through the 9.1 fields (no host usage).
const std::string through91 = " \"\" -1 \"\" \"\" 0 \"\" 0 \"\" \"\" 0 0 0 0 99999999999 \"\" \"s\" "
                              "99999999999 \"d\" 5 0 \"\" 0 0 \"\" 0 \"\"";

// A 10.108 record with every field empty or zero, made by reading a 7.0
// line (whose closed gates leave empty strings) and renaming its version.
eventRec blankFinish()
{
    eventRec rec;
    EXPECT_EQ(readLine(head("JOB_FINISH", "7.0") + through70(), &rec), 0) << zukEventErrMsg;
    snprintf(rec.version, sizeof rec.version, "10.108");
    return rec;
}

void replace(char **field, const std::string &value)
{
    free(*field);
    *field = strdup(value.c_str());
}

// The quoted field number n (from 1) of a written line's body.
std::string quoted(const std::string &line, int n)
{
    size_t p = 0;
    // The type and version quotes come first.
    for (int k = 0; k < n + 2; k++) {
        p = line.find('"', p);
        size_t e = p + 1;
        while ((e = line.find('"', e)) != std::string::npos && line[e + 1] == '"')
            e += 2;
        if (k == n + 1)
            return line.substr(p + 1, e - p - 1);
        p = e + 1;
    }
    return "";
}

TEST(EventJobFinish, WriterNumberForms)
{
    eventRec rec = blankFinish();
    jobFinishLog &r = rec.typeData.jobFinishLog;
    r.hostFactor = 2;
    r.cpi = 1.5;
    r.zorRusage.utime = 1.25;
    r.zorRusage.stime = 1e-7;
    r.zorRusage.maxrss = 2.5;
    r.zorRusage.exutime = 1e10;
    r.numhRusage = 1;
    r.hRusages = (hostRusage *)calloc(1, sizeof(hostRusage));
    r.hRusages[0] = hostRusage{strdup("hostA"), 100, 200, 3, 4, nullptr};
    std::string line = writeLine(&rec);
    EXPECT_NE(line.find(" 1 \"hostA\" 64 2.0 \"j\""), std::string::npos) << line;
    EXPECT_NE(line.find(" 1 hostA 100 200 3 4 0 "), std::string::npos) << line;
    EXPECT_NE(line.find("\"\" 0.000000 1.50 0.00 0.00 0.00 0 "), std::string::npos) << line;
    // The usage numbers as printf gives them.
    std::string want = testsupport::run("printf ' %1.6f %1.6f' 1.25 1e-7; printf ' %1.0f' 2.5 0 0 "
                                        "0 0 0 0 0 0 0 0 0 0 0 0 0 1e10");
    EXPECT_NE(line.find("\"sleep\"" + want + " \"m\""), std::string::npos) << line << "\n" << want;
    r.hostFactor = 10;
    EXPECT_NE(writeLine(&rec).find(" 64 10.0 "), std::string::npos);
    freeLogRec(&rec);
}

TEST(EventJobFinish, ProjectCutAndReservationPlace)
{
    eventRec rec = blankFinish();
    jobFinishLog &r = rec.typeData.jobFinishLog;
    std::string project(70, 'p');
    project[59] = 'X';
    replace(&r.projectName, project);
    add_pair2submit_ext(&r.submitExt, 1062, project.c_str());
    add_pair2submit_ext(&r.submitExt, 9, "n\"ine");
    // Quoted fields: 1 userName ... 12 the host, 15 mailUser, 16
    // projectName, 17 loginShell, 18 timeEvent, 19/20 spools, 21 rsvId; the
    // long id is 32.
    for (size_t len : {119u, 120u}) {
        replace(&r.rsvId, std::string(len, 'r'));
        std::string line = writeLine(&rec);
        EXPECT_EQ(quoted(line, 16), project.substr(0, 59));
        EXPECT_EQ(quoted(line, 21), len < 120 ? r.rsvId : "") << len;
        EXPECT_EQ(quoted(line, 32), len < 120 ? "" : r.rsvId) << len;
        EXPECT_NE(line.find(" 2 1062 \"" + project + "\" 9 \"n\"\"ine\" 0 "), std::string::npos)
            << line;
        // Read back: the full project from key 1062, the id wherever it was.
        eventRec back;
        ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &back), 0) << zukEventErrMsg;
        EXPECT_EQ(back.typeData.jobFinishLog.projectName, project);
        EXPECT_STREQ(back.typeData.jobFinishLog.rsvId, r.rsvId);
        freeLogRec(&back);
    }
    freeSubmitExt(&r.submitExt);
    EXPECT_NE(writeLine(&rec).find("\"\" 0 0 0 0 "), std::string::npos) << writeLine(&rec);
    // A null string the line cannot do without: nothing is written.
    free(r.jobFile);
    r.jobFile = nullptr;
    EXPECT_EQ(writeLine(&rec), "(failed)");
    freeLogRec(&rec);
}

TEST(EventJobFinish, InstanceIdsRebuilt)
{
    struct Case {
        int flags;
        const char *key;
        const char *value;
        const char *written;
    } cases[] = {
        {EXTENSION_SHORT_EVENTFILE, "instanceIds", "\"i-1\" \"i-2\" \"i-1\"",
         "\"\"\"2*i-1\"\" \"\"i-2\"\"\""},
        {0, "instanceIds", "x \"i-1\"   junk\"i-2\" \"open", "\"\"\"i-1\"\" \"\"i-2\"\"\""},
        {0, "instanceIds", "no names", "\"\""},
        {EXTENSION_SHORT_EVENTFILE, "other", "\"a\" \"a\"", "\"\"\"a\"\" \"\"a\"\"\""},
    };
    int saved = extensionFlags;
    for (const Case &c : cases) {
        eventRec rec = blankFinish();
        jobFinishLog &r = rec.typeData.jobFinishLog;
        r.numExtendInfo = 1;
        r.extendInfo = (keyValue *)calloc(1, sizeof(keyValue));
        r.extendInfo[0] = keyValue{strdup(c.key), strdup(c.value)};
        setExtensionFlags(c.flags);
        std::string line = writeLine(&rec);
        std::string tail = std::string(" 1 \"") + c.key + "\" " + c.written + "\n";
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << c.value;
        // The reader keeps the value as written.
        eventRec back;
        ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &back), 0) << zukEventErrMsg;
        EXPECT_EQ(back.typeData.jobFinishLog.numExtendInfo, 1);
        freeLogRec(&back);
        // Running out of memory while rebuilding writes nothing.
        if (strcmp(c.key, "instanceIds") == 0) {
            allocfail::eachFailure([&] { writeLine(&rec); },
                                   [](long) {});
        }
        freeLogRec(&rec);
    }
    setExtensionFlags(saved);
}

TEST(EventJobFinish, HostListsAndCounts)
{
    eventRec rec;
    const std::string two = " 2 \"2*hostA\" \"hostB\"";
    struct Case {
        const char *ver;
        int count;
        const char *first;
    } cases[] = {{"5.1", 2, "2*hostA"}, {"7.0", 3, "hostA"}, {"9.1", 3, "hostA"}};
    for (const Case &c : cases) {
        std::string rest = strcmp(c.ver, "9.1") == 0 ? through91 : "";
        ASSERT_EQ(readRc(head("JOB_FINISH", c.ver, two) + through70() + rest, &rec), 0)
            << c.ver << zukEventErrMsg;
        const jobFinishLog &r = rec.typeData.jobFinishLog;
        ASSERT_EQ(r.numExHosts, c.count);
        EXPECT_STREQ(r.execHosts[0], c.first);
        EXPECT_STREQ(r.execHosts[c.count - 1], "hostB");
        freeLogRec(&rec);
    }
    // Asked hosts: -3 stays with no hosts; execution hosts -3: bad argument.
    std::string asked = head("JOB_FINISH", "7.0");
    asked.replace(asked.find(" 0 1 \"hostA\""), 12, " -3 1 \"hostA\"");
    ASSERT_EQ(readRc(asked + through70(), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobFinishLog.numAskedHosts, -3);
    EXPECT_EQ(rec.typeData.jobFinishLog.askedHosts, nullptr);
    freeLogRec(&rec);
    EXPECT_EQ(readRc(head("JOB_FINISH", "7.0", " -3") + through70(), &rec), ZUKE_BAD_ARG);
    freeLogRec(&rec);
    // An element missing at the end of the line keeps the ones before it.
    std::string bad = head("JOB_FINISH", "7.0", " 2 \"hostA\"");
    bad = bad.substr(0, bad.find(" 64 1.0"));
    EXPECT_EQ(readRc(bad, &rec), ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, "execHosts[1]"), nullptr) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobFinishLog.numExHosts, 1);
    freeLogRec(&rec);
}

TEST(EventJobFinish, GatesAndDefaults)
{
    eventRec rec;
    // 2.2: mail user, project and exit status read and not kept.
    ASSERT_EQ(readRc(head("JOB_FINISH", "2.2") + " \"m\" \"p\" 7", &rec), 0) << zukEventErrMsg;
    const jobFinishLog &r = rec.typeData.jobFinishLog;
    EXPECT_STREQ(r.mailUser, "");
    EXPECT_STREQ(r.projectName, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.maxNumProcessors, 2);
    EXPECT_EQ(r.warningTimePeriod, -1);
    EXPECT_EQ(r.runtimeEstimation, -1);
    EXPECT_STREQ(r.subcwd, "");
    EXPECT_EQ(r.endTime, 1700000500);
    EXPECT_FLOAT_EQ(r.cpuTime, 1.75f);
    freeLogRec(&rec);
    // A line that ends after the usage fails at the mail user.
    EXPECT_EQ(readRc(head("JOB_FINISH", "7.0"), &rec), ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, "mailUser"), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
    // utime -1 and stime 0.5 give no negative CPU time.
    std::string neg = " -1 0.5" + usage19.substr(18);
    ASSERT_EQ(readRc(head("JOB_FINISH", "2.1", " 1 \"hostA\"", neg), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobFinishLog.cpuTime, 0.0f);
    freeLogRec(&rec);
    // 18 usage numbers and a string: field 19.
    EXPECT_EQ(readRc(head("JOB_FINISH", "2.1", " 1 \"hostA\"", usage19.substr(0, usage19.size() - 2)) +
                         " \"x\"",
                     &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, ":19]: zorRusage"), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
    // Fixed fields: 59 characters pass, 60 do not; an empty queue only in a
    // task's line.
    std::string name59(59, 'u'), name60(60, 'u');
    for (const std::string *name : {&name59, &name60}) {
        std::string line = head("JOB_FINISH", "2.1");
        line.replace(line.find("\"ann\""), 5, "\"" + *name + "\"");
        EXPECT_EQ(readRc(line, &rec), name == &name59 ? 0 : ZUKE_EVENT_FORMAT);
        freeLogRec(&rec);
    }
    EXPECT_EQ(readRc(head("JOB_FINISH", "2.1", " 1 \"hostA\"", usage19, ""), &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, "queue"), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
    EXPECT_EQ(readRc(head("TASK_FINISH", "2.1", " 1 \"hostA\"", usage19, ""), &rec), 0);
    freeLogRec(&rec);
}

// A 10.108 line written from a blank record with the tail replaced: the
// text after the storage count that ends the line.
std::string lineWith(void (*fill)(jobFinishLog &))
{
    eventRec rec = blankFinish();
    fill(rec.typeData.jobFinishLog);
    std::string line = writeLine(&rec);
    freeLogRec(&rec);
    return line.substr(0, line.size() - 1);
}

TEST(EventJobFinish, TailsAndGpuMerge)
{
    std::string base = lineWith([](jobFinishLog &r) {
        r.numhRusage = 2;
        r.hRusages = (hostRusage *)calloc(2, sizeof(hostRusage));
        r.hRusages[0] = hostRusage{strdup("hostB"), 1, 2, 3, 4, nullptr};
        r.hRusages[1] = hostRusage{strdup("hostA"), 100, 200, 3, 4, nullptr};
    });
    // The line ends " 0 0 0 0 0 0": ineligible, ranges, requeue, GPU,
    // storage, pairs.
    const std::string end = " 0 0 0 0 0 0";
    ASSERT_EQ(base.substr(base.size() - end.size()), end) << base;
    std::string stem = base.substr(0, base.size() - end.size());
    eventRec rec;
    ASSERT_EQ(readRc(stem + " 9 2 1 10 1 20 30 2 77 2 \"hostA\" 1 \"gpu0\" \"45\" \"hostC\" 1 "
                            "\"gpu1\" \"9\" 3 \"a\" \"\" \"c\" 1 \"instanceIds\" \"\"\"x\"\"\"",
                     &rec),
              0)
        << zukEventErrMsg;
    const jobFinishLog &r = rec.typeData.jobFinishLog;
    EXPECT_EQ(r.ineligiblePendingTime, 9);
    ASSERT_EQ(r.arrayIndex.indexRangeCnt, 2);
    EXPECT_EQ(r.arrayIndex.indexRangeStart[1], 20);
    EXPECT_EQ(r.arrayIndex.indexRangeEnd[1], 30);
    EXPECT_EQ(r.arrayIndex.indexRangeStep[1], 2);
    EXPECT_EQ(r.requeueTime, 77);
    EXPECT_EQ(r.hRusages[0].extInfo, nullptr);
    ASSERT_NE(r.hRusages[1].extInfo, nullptr);
    ASSERT_EQ(r.hRusages[1].extInfo->num, 1);
    EXPECT_STREQ(r.hRusages[1].extInfo->param[0].key, "HOST_GPU_USAGE");
    EXPECT_STREQ(r.hRusages[1].extInfo->param[0].value, "45");
    ASSERT_EQ(r.numStorageInfo, 3);
    EXPECT_STREQ(r.storageInfo[0], "a");
    EXPECT_EQ(r.storageInfo[1], nullptr);
    EXPECT_STREQ(r.storageInfo[2], "c");
    ASSERT_EQ(r.numExtendInfo, 1);
    EXPECT_STREQ(r.extendInfo[0].value, "\"x\"");
    // Copy and release: both sides on their own.
    eventRec copy{};
    ASSERT_EQ(cpEventRecord(&copy, &rec), 0);
    freeLogRec(&rec);
    EXPECT_STREQ(copy.typeData.jobFinishLog.storageInfo[2], "c");
    EXPECT_STREQ(copy.typeData.jobFinishLog.hRusages[1].extInfo->param[0].value, "45");
    freeLogRec(&copy);

    struct Case {
        const char *ver;
        std::string tail;
        int rc;
        const char *message;        // nullptr: the message stays as it was
    } cases[] = {
        // Ends right after the requeue time: no GPU list, no storage.
        {"10.1", " 0 0 5", 0, nullptr},
        {"10.1", " 0 0 5 0 x", 0, nullptr},
        {"10.108", " 0 0 5 0 0 1 \"k\" v", ZUKE_EVENT_FORMAT, nullptr},
        {"10.1", " 0 1 1 2", ZUKE_EVENT_FORMAT, "index.indexRangeStart"},
        {"10.1", " 0 0 x", ZUKE_EVENT_FORMAT, "requeueTime"},
        {"10.1", " 0 0 5 1 \"h\" 1 \"k\"", ZUKE_EVENT_FORMAT, "GPURusage value"},
        {"10.1", " 0 0 5 0 2 \"a\"", ZUKE_EVENT_FORMAT, "storageInfo"},
    };
    for (const Case &c : cases) {
        std::string line = stem + c.tail;
        line.replace(line.find("\"10.108\""), 8, std::string("\"") + c.ver + "\"");
        zukEventErrMsg[0] = '\0';
        std::string before;
        int rc = readRc(line, &rec);
        EXPECT_EQ(rc, c.rc) << c.tail << " " << zukEventErrMsg;
        if (c.message != nullptr) {
            EXPECT_NE(strstr(zukEventErrMsg, c.message), nullptr) << c.tail << zukEventErrMsg;
        } else if (rc != 0) {
            EXPECT_EQ(strchr(zukEventErrMsg, '['), nullptr) << c.tail << zukEventErrMsg;
        }
        if (rc == 0) {
            EXPECT_EQ(rec.typeData.jobFinishLog.requeueTime, 5);
            EXPECT_EQ(rec.typeData.jobFinishLog.numStorageInfo, 0);
        }
        freeLogRec(&rec);
    }
}

TEST(EventJobFinish, MiddleFieldsAndEnergy)
{
    eventRec rec;
    std::string t70 = head("JOB_FINISH", "7.06") + through70() +
                      " \"post\" 60 \"/g\" \"\" 1 \"n\" 0 \"" + std::string(130, 'r') +
                      "\" \"d\" 2 5 \"a\" 5 \"b\"";
    ASSERT_EQ(readRc(t70, &rec), 0) << zukEventErrMsg;
    const jobFinishLog &r = rec.typeData.jobFinishLog;
    EXPECT_EQ(strlen(r.rsvId), 130u);
    ASSERT_NE(r.submitExt, nullptr);
    EXPECT_EQ(r.submitExt->count, 1);
    EXPECT_STREQ(get_pairFromSubmit_ext(r.submitExt, 5), "b");
    EXPECT_EQ(r.numhRusage, 0);
    EXPECT_STREQ(r.flow_id, "");
    freeLogRec(&rec);

    std::string t80 = head("JOB_FINISH", "8.0") + through70() +
                      " \"\" -1 \"\" \"\" 0 \"\" 0 \"\" \"\" 0 1 hostA 100 200 ";
    struct Case {
        std::string tail;
        int rc;
        const char *message;
    } cases[] = {
        {"3 4 2 \"keyA\" \"valueA\" \"keyB\" \"valueB\"", 0, nullptr},
        {"x 4 0", ZUKE_EVENT_FORMAT, ":4] host name mem swap utime stime"},
        {"3 4 2 \"keyA\"", ZUKE_EVENT_FORMAT, "hostExtendInfoPKVPs.value"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readRc(t80 + c.tail, &rec), c.rc) << c.tail << zukEventErrMsg;
        if (c.message != nullptr) {
            EXPECT_NE(strstr(zukEventErrMsg, c.message), nullptr) << zukEventErrMsg;
        }
        if (c.rc == 0) {
            const hostRusage &h = rec.typeData.jobFinishLog.hRusages[0];
            EXPECT_STREQ(h.name, "hostA");
            EXPECT_EQ(h.utime, 3);
            ASSERT_EQ(h.extInfo->num, 2);
            EXPECT_STREQ(h.extInfo->param[1].value, "valueB");
        }
        freeLogRec(&rec);
    }
    evlines::readAndCopyUnderEachFailure((t80 + cases[0].tail).c_str());
    // A host name too long for its buffer.
    EXPECT_EQ(readRc(head("JOB_FINISH", "8.0") + through70() +
                         " \"\" -1 \"\" \"\" 0 \"\" 0 \"\" \"\" 0 1 " + std::string(256, 'h') +
                         " 1 2 3 4 0",
                     &rec),
              ZUKE_EVENT_FORMAT);
    freeLogRec(&rec);

    // Energy: one float at 9.12, five numbers at 9.13; "%ld" numbers kept
    // at 32 bits; clusters' job ids at 64.
    std::string fwd = through91 + " 0 \"\"";
    ASSERT_EQ(readRc(head("JOB_FINISH", "9.12") + through70() + fwd + " 12.5", &rec), 0)
        << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobFinishLog.serial_job_energy, 12.5);
    EXPECT_EQ(rec.typeData.jobFinishLog.avgMem, 2147483647);
    EXPECT_EQ(rec.typeData.jobFinishLog.srcJobId, 99999999999LL);
    EXPECT_EQ(rec.typeData.jobFinishLog.numAllocSlots, 0);
    freeLogRec(&rec);
    ASSERT_EQ(readRc(head("JOB_FINISH", "9.13") + through70() + fwd + " 1.5 2 3 4 x 0", &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, "number of gflops"), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
    // An affinity text the parser refuses: 46, no message of the reader.
    zukEventErrMsg[0] = '\0';
    EXPECT_EQ(readRc(head("JOB_FINISH", "9.11") + through70() + fwd.substr(0, fwd.size() - 3) +
                         " \"{x}\"",
                     &rec),
              ZUKE_EVENT_FORMAT);
    EXPECT_EQ(strchr(zukEventErrMsg, '['), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
}

TEST(EventTaskFinish, ProjectReservationAndTaskFields)
{
    eventRec rec;
    std::string project(70, 'p'), rsv(200, 'r');
    std::string line = head("TASK_FINISH", "7.0") + through70(project, rsv) + " 3 4 \"t\" 5 6";
    ASSERT_EQ(readRc(line, &rec), 0) << zukEventErrMsg;
    const taskFinishLog &t = rec.typeData.taskFinishLog;
    EXPECT_EQ(t.jobFinishLog.projectName, project);
    EXPECT_EQ(t.jobFinishLog.rsvId, rsv);
    EXPECT_EQ(t.taskIdx, 4);
    EXPECT_STREQ(t.taskName, "t");
    EXPECT_EQ(t.taskExitReason, 6);
    // Written whole and back byte for byte.
    EXPECT_EQ(writeLine(&rec), line + "\n");
    // A task is copied as its header only.
    eventRec copy{};
    ASSERT_EQ(cpEventRecord(&copy, &rec), 0);
    EXPECT_EQ(copy.type, EVENT_TASK_FINISH);
    EXPECT_EQ(copy.typeData.taskFinishLog.taskName, nullptr);
    freeLogRec(&rec);

    // 6.5 ends after the licence project; 7.0 without the task fields fails.
    std::string l65 = through70();
    l65 = l65.substr(0, l65.size() - 3);
    ASSERT_EQ(readRc(head("TASK_FINISH", "6.5") + l65, &rec), 0) << zukEventErrMsg;
    EXPECT_STREQ(rec.typeData.taskFinishLog.jobFinishLog.app, "");
    EXPECT_EQ(rec.typeData.taskFinishLog.taskName, nullptr);
    freeLogRec(&rec);
    EXPECT_EQ(readRc(head("TASK_FINISH", "7.0") + through70(), &rec), ZUKE_EVENT_FORMAT);
    EXPECT_NE(strstr(zukEventErrMsg, ":1]: taskId taskIdx"), nullptr) << zukEventErrMsg;
    freeLogRec(&rec);
    evlines::readAndCopyUnderEachFailure(line.c_str());
}

TEST(EventJobFinish, ReadAndCopyUnderEachFailure)
{
    std::string line = lineWith([](jobFinishLog &r) {
        r.numhRusage = 1;
        r.hRusages = (hostRusage *)calloc(1, sizeof(hostRusage));
        r.hRusages[0] = hostRusage{strdup("hostA"), 1, 2, 3, 4, nullptr};
        add_pair2submit_ext(&r.submitExt, 5, "five");
    });
    const std::string end = " 0 0 0 0 0 0";
    line = line.substr(0, line.size() - end.size()) +
           " 1 1 1 5 1 7 1 \"hostA\" 1 \"g\" \"3\" 1 \"s\" 1 \"k\" \"v\"";
    // Networks, affinity and slots in place of their empty forms.
    size_t at = line.find(" 0 \"\" 0.000000");
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, 14, " 1 \"net\" 2 \"{c;1;[100.00;hostA(0;/0/1:c:o:0;)]}\" 0.000000");
    at = line.find(" 0.00 0 1 1 1");
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, 7, " 0.00 1 \"hostA\"");
    evlines::readAndCopyUnderEachFailure(line.c_str());
    eventRec rec;
    ASSERT_EQ(readRc(line, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(writeLine(&rec), line + "\n");
    freeLogRec(&rec);
}

}  // namespace
