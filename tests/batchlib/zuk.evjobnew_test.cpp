// JOB_NEW, JOB_MODIFY and JOB_MODIFY2 lines: the Python writer's lines at
// every gate version read into its fields and written back to its bytes,
// the limit and project completion, option words, the writers' changes to
// the caller's record, lines that read back as they were written, failures,
// and release and copy through the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "event_fields.h"
#include "test_support.h"
#include "event_lines.h"
#include "zuk.h"

namespace {

using evlines::readLine;
using evlines::writeLine;

struct OracleCase {
    std::string line;
    std::vector<std::pair<std::string, std::string>> fields;
};

std::vector<OracleCase> oracleCases()
{
    std::string out =
        testsupport::run(std::string("python3 ") + TEST_DATA_DIR + "/events/job_oracle.py 47");
    std::vector<OracleCase> cases;
    std::istringstream in(out);
    std::string line;
    OracleCase cur;
    while (std::getline(in, line)) {
        if (line.rfind("L ", 0) == 0) {
            cur = OracleCase{line.substr(2), {}};
        } else if (line.rfind("F ", 0) == 0) {
            size_t sp = line.find(' ', 2);
            cur.fields.emplace_back(line.substr(2, sp - 2), line.substr(sp + 1));
        } else if (line == "E") {
            cases.push_back(cur);
        }
    }
    return cases;
}

class EventJobLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedUnit = unifiedUnit;
        unifiedUnit = -1;
    }
    void TearDown() override { unifiedUnit = savedUnit; }
    int savedUnit = 0;
};

// Every record of the oracle at every gate version: our reader gives its
// fields, and at the newest version our writer gives its bytes back.
TEST_F(EventJobLines, PythonWriterLinesReadAndWrittenBack)
{
    auto cases = oracleCases();
    ASSERT_GE(cases.size(), 200u);
    int rewritten = 0;
    for (const auto &c : cases) {
        eventRec rec;
        ASSERT_EQ(readLine(c.line, &rec), 0) << c.line << "\n" << zukEventErrMsg;
        evfields::Fields got = evfields::of(rec);
        for (const auto &[name, want] : c.fields) {
            auto it = got.m.find(name);
            ASSERT_NE(it, got.m.end()) << name;
            EXPECT_EQ(it->second, want) << name << " of " << c.line.substr(0, 40);
        }
        if (c.line.find("\"10.108\"") != std::string::npos) {
            EXPECT_EQ(writeLine(&rec), c.line + "\n");
            rewritten++;
        }
        freeLogRec(&rec);
    }
    EXPECT_GE(rewritten, 12);
}

// A JOB_NEW line of the given version: the fields of every version up to
// 3.0, then what the caller adds.
std::string newLine(const char *type, const char *ver, const std::string &limits,
                    const std::string &tail, int options = 0)
{
    return std::string("\"") + type + "\" \"" + ver + "\" 1000 7 500 " + std::to_string(options) +
           " 2 1700000000 0 0 0 0 0 \"ann\"" + limits +
           " \"hs\"   1.50 18 \"normal\" \"select[mem>1]\" \"hostA\" \"/home/ann\" \"\" \"\" "
           "\"out\" \"\" \"/home/ann\" \"job.sh\" 0 \"\" \"\" \"j1\" \"sleep 1\" 0" +
           tail;
}

const std::string unlimited = " -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";

TEST_F(EventJobLines, OldVersionsGetDefaults)
{
    eventRec rec;
    ASSERT_EQ(readLine(newLine("JOB_NEW", "2.1", unlimited, ""), &rec), 0) << zukEventErrMsg;
    const jobNewLog &n = rec.typeData.jobNewLog;
    EXPECT_STREQ(n.mailUser, "");
    EXPECT_STREQ(n.projectName, "");
    EXPECT_EQ(n.maxNumProcessors, n.numProcessors);
    EXPECT_EQ(n.dulmPort, 0);
    EXPECT_EQ(n.idx, 0);
    EXPECT_EQ(n.options2, 0);
    EXPECT_EQ(n.userPriority, -1);
    EXPECT_EQ(n.rLimits[ZUK_RLIM_THREAD], -1);
    EXPECT_STREQ(n.subcwd, "/home/ann");
    freeLogRec(&rec);

    // 3.0 reads maxNumProcessors where a later version has timeEvent.
    ASSERT_EQ(readLine(newLine("JOB_MODIFY", "3.0", unlimited,
                               " \"m\" \"p\" 9 \"linux\" \"/bin/sh\" \"te\" \"g\" \"x\" 4 3"),
                       &rec),
              0)
        << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobNewLog.maxNumProcessors, 9);
    EXPECT_STREQ(rec.typeData.jobNewLog.loginShell, "/bin/sh");
    EXPECT_STREQ(rec.typeData.jobNewLog.timeEvent, "");
    EXPECT_EQ(rec.typeData.jobNewLog.options2, 0);
    freeLogRec(&rec);

    // 3.1 with options2 bit 0x4 takes the number after idx as dulmPort;
    // without the bit the number is passed over.
    for (int o2 : {4, 0}) {
        std::string tail = " \"m\" \"p\" 9 \"linux\" \"/bin/sh\" \"te\" \"g\" \"x\" " +
                           std::to_string(o2) + " 3 6060";
        ASSERT_EQ(readLine(newLine("JOB_NEW", "3.1", unlimited, tail), &rec), 0) << zukEventErrMsg;
        EXPECT_EQ(rec.typeData.jobNewLog.dulmPort, o2 ? 6060 : 0);
        EXPECT_EQ(rec.typeData.jobNewLog.idx, 3);
        freeLogRec(&rec);
    }
}

jobNewLog *newRecord(eventRec *rec, const char *ver)
{
    memset(rec, 0, sizeof(*rec));
    rec->type = EVENT_JOB_NEW;
    snprintf(rec->version, sizeof(rec->version), "%s", ver);
    jobNewLog *n = &rec->typeData.jobNewLog;
    n->jobId = 5;
    strcpy(n->userName, "ann");
    strcpy(n->queue, "normal");
    strcpy(n->fromHost, "hostA");
    char **strs[] = {&n->resReq, &n->cwd, &n->chkpntDir, &n->inFile, &n->outFile, &n->errFile,
                     &n->inFileSpool, &n->commandSpool, &n->jobSpoolDir, &n->subHomeDir,
                     &n->jobFile, &n->dependCond, &n->timeEvent, &n->jobName, &n->command,
                     &n->preExecCmd, &n->mailUser, &n->projectName, &n->schedHostType,
                     &n->loginShell, &n->userGroup, &n->exceptList, &n->app, &n->postExecCmd,
                     &n->requeueEValues, &n->notifyCmd, &n->jobDescription, &n->srcCluster,
                     &n->dstCluster, &n->flow_id, &n->subcwd, &n->outdir, &n->gdTmpls,
                     &n->gdVmActions, &n->allocHostfilePath};
    for (char **s : strs)
        *s = strdup("");
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        n->rLimits64[i] = -1;
    return n;
}

TEST_F(EventJobLines, LimitsAndProjectTravelWhole)
{
    eventRec rec;
    jobNewLog *n = newRecord(&rec, "10.108");
    unifiedUnit = 0;
    n->rLimits64[1] = 3000000000LL;
    n->rLimits64[2] = 5;
    n->rLimits64[3] = 3000000;   // 3000000 KB do not fit once multiplied
    std::string seventy(70, 'p');
    free(n->projectName);
    n->projectName = strdup(seventy.c_str());
    add_pair2submit_ext(&n->submitExt, 1062, seventy.c_str());
    free(n->dependCond);
    n->dependCond = strdup("a\nb\n");
    std::string line = writeLine(&rec);
    EXPECT_NE(line.find(" \"ann\" -1 -1 5120 -1 -1 -1 -1"), std::string::npos) << line;
    EXPECT_NE(line.find("\"" + std::string(59, 'p') + "\""), std::string::npos);
    EXPECT_STREQ(n->dependCond, "ab");
    freeLogRec(&rec);

    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobNewLog.rLimits[2], 5);
    EXPECT_EQ(rec.typeData.jobNewLog.rLimits64[2], 5);
    EXPECT_EQ(rec.typeData.jobNewLog.rLimits64[1], -1);
    EXPECT_EQ(std::string(rec.typeData.jobNewLog.projectName), seventy);
    freeLogRec(&rec);

    // Key 1086 holds the full limits; a value short of twelve numbers
    // leaves the rest to the line's limits or -1.
    struct { const char *value; long long l0, l1; } keys[] = {
        {"3000000000 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ", 3000000000LL, -1},
        {"3000000000", 3000000000LL, -1},
        {"x", 10, -1},
    };
    for (const auto &k : keys) {
        n = newRecord(&rec, "10.108");
        n->options = (int)0x80000000u;
        n->rLimits64[0] = 10;
        add_pair2submit_ext(&n->submitExt, 1086, k.value);
        line = writeLine(&rec);
        freeLogRec(&rec);
        ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
        EXPECT_EQ(rec.typeData.jobNewLog.rLimits64[0], k.l0) << k.value;
        EXPECT_EQ(rec.typeData.jobNewLog.rLimits[0], 10) << k.value;
        EXPECT_EQ(rec.typeData.jobNewLog.rLimits64[1], k.l1) << k.value;
        freeLogRec(&rec);
    }
}

TEST_F(EventJobLines, GatesOfLaterFields)
{
    eventRec rec;
    jobNewLog *n = newRecord(&rec, "10.108");
    n->options2 = 0x200000 | 0x8000;
    n->licenseProject = strdup("lic");
    n->rsvId = strdup("rsv1");
    n->options4 = 0x200000;   // stage-in files asked for, but none there
    std::string line = writeLine(&rec);
    freeLogRec(&rec);
    EXPECT_EQ(readLine(line.substr(0, line.size() - 1), &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find(":2] data staging options nStinFile"),
              std::string::npos)
        << zukEventErrMsg;
    freeLogRec(&rec);

    // The same line at 8.3 reads no options4, so no stage-in list either.
    std::string v83 = line.substr(0, line.size() - 1);
    v83.replace(v83.find("10.108"), 6, "8.3");
    ASSERT_EQ(readLine(v83, &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobNewLog.options4, 0);
    EXPECT_STREQ(rec.typeData.jobNewLog.licenseProject, "lic");
    EXPECT_STREQ(rec.typeData.jobNewLog.rsvId, "rsv1");
    freeLogRec(&rec);
}

// Lines whose record the writer once wrote otherwise than they read: read,
// written, read and written again, the line stays the same and the field
// keeps the value first read. Lines older than fields that the writer puts
// before a field their reader takes whatever the version, and file
// transfer options that " %d" writes with a sign.
TEST_F(EventJobLines, LinesReadBackAsWritten)
{
    const std::string v3 = " \"m\" \"p\" 9 \"linux\" \"/bin/sh\" \"te\" \"g\" \"x\" ";
    auto transfer = [](const char *options) {
        std::string line = newLine("JOB_NEW", "2.2", unlimited, " \"m\" \"p\"");
        return line.replace(line.rfind(" 0 \"m\""), 2, std::string(" 1 \"a\" \"b\" ") + options);
    };
    const std::string mod2 = "\" 1000 \"123\" 0 512 0 0 \"ann\" 1 2 3 4 5 6 7" + unlimited +
                             " \"/home/ann\" \"job.sh\" \"hostA\" \"/tmp\" 0 1 \"linux\" 42";
    struct {
        std::string line;
        const char *field, *value;
    } cases[] = {
        // licenseProject (options2 0x200000) after the spooled files of 4.0.
        {newLine("JOB_NEW", "3.1", unlimited, v3 + "2097152 0 \"lic\""), "licenseProject", "lic"},
        // ... after the sla (0x80000) and extsched (0x100000) of 6.0.
        {newLine("JOB_MODIFY", "4.1", unlimited, v3 + "3670016 0 \"\" \"\" \"\" 1 \"lic\""),
         "licenseProject", "lic"},
        // ... after the jobGroup (0x40000) of 6.0, the rsvId (0x8000) of 5.0 read.
        {newLine("JOB_NEW", "5.0", unlimited, v3 + "2392064 0 \"\" \"\" \"\" 1 \"r1\" \"lic\""),
         "licenseProject", "lic"},
        // JOB_MODIFY2's userPriority (options2 0x200) after the delOptions2 of 4.0.
        {"\"JOB_MODIFY2\" \"3.1" + mod2, "userPriority", "42"},
        // Options past 32 bits, and negative ones.
        {transfer("3327254926"), "xf[0]", "a|b|-967712370"},
        {transfer("-5"), "xf[0]", "a|b|-5"},
    };
    for (const auto &c : cases) {
        eventRec rec;
        ASSERT_EQ(readLine(c.line, &rec), 0) << c.line << "\n" << zukEventErrMsg;
        std::string once = writeLine(&rec);
        freeLogRec(&rec);
        ASSERT_EQ(readLine(once, &rec), 0) << once << "\n" << zukEventErrMsg;
        EXPECT_EQ(evfields::of(rec).m[c.field], c.value) << once;
        EXPECT_EQ(writeLine(&rec), once) << c.line;
        freeLogRec(&rec);
    }
}

// A JOB_NEW record at 10.108 with stage-in files named first, second, ...
jobNewLog *stageInRecord(eventRec *rec, int files)
{
    jobNewLog *n = newRecord(rec, "10.108");
    n->options4 = 0x200000;
    n->nStinFile = files;
    n->stinFile = (stinFile *)calloc((size_t)files, sizeof(stinFile));
    static const char *const names[] = {"first", "second", "third"};
    for (int k = 0; k < files; k++)
        n->stinFile[k] = {1, strdup("h"), strdup(names[k]), strdup("x"), 5, 6};
    return n;
}

// A stage-in file that does not read is named with its place in the list.
TEST_F(EventJobLines, StageInFailureNamesTheFile)
{
    struct {
        const char *cutAfter;  // the line ends here, its quote left open
        const char *named;
    } cases[] = {{"\"h\" \"second", ": stinFile[1].name"}, {"\"third\" \"x", ": stinFile[2].hash"}};
    for (const auto &c : cases) {
        eventRec rec;
        stageInRecord(&rec, 3);
        std::string line = writeLine(&rec);
        freeLogRec(&rec);
        size_t at = line.find(c.cutAfter);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(readLine(line.substr(0, at + strlen(c.cutAfter)), &rec), -1);
        EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
        std::string msg = zukEventErrMsg;
        ASSERT_GE(msg.size(), strlen(c.named)) << msg;
        EXPECT_EQ(msg.substr(msg.size() - strlen(c.named)), c.named) << msg;
        EXPECT_NE(msg.find(" offset["), std::string::npos) << msg;
        freeLogRec(&rec);
    }
}

// A file's lines of two versions, read in turn by one reading function:
// each line is read by the rules of its own version.
TEST_F(EventJobLines, EachLineOfAFileReadAtItsVersion)
{
    eventRec rec;
    stageInRecord(&rec, 1);
    std::string line = writeLine(&rec);
    freeLogRec(&rec);
    std::string older = line;
    older.replace(older.find("10.108"), 6, "8.3");
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fputs((line + older + line + older).c_str(), fp);
    rewind(fp);
    int lineNum = 0;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        eventRec *r = zuk_geteventrec(fp, &lineNum);
        ASSERT_NE(r, nullptr) << zukEventErrMsg;
        bool newest = i % 2 == 0;
        EXPECT_EQ(version, newest ? 10.108f : 8.3f);
        EXPECT_EQ(r->typeData.jobNewLog.options4, newest ? 0x200000 : 0);
        EXPECT_EQ(r->typeData.jobNewLog.nStinFile, newest ? 1 : 0);
    }
    EXPECT_EQ(zuk_geteventrec(fp, &lineNum), nullptr);
    fclose(fp);
}

// A JOB_MODIFY2 record with nothing but what every line carries.
jobMod2Log *modRecord(eventRec *rec)
{
    memset(rec, 0, sizeof(*rec));
    rec->type = EVENT_JOB_MODIFY2;
    snprintf(rec->version, sizeof(rec->version), "10.108");
    jobMod2Log *m = &rec->typeData.jobMod2Log;
    char **strs[] = {&m->jobIdStr, &m->userName, &m->subHomeDir, &m->jobFile, &m->fromHost,
                     &m->cwd, &m->schedHostType, &m->notifyCmd, &m->jobDescription,
                     &m->srcCluster, &m->dstCluster, &m->outdir, &m->gdTmpls, &m->gdVmActions,
                     &m->allocHostfilePath};
    for (char **s : strs)
        *s = strdup("x");
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        m->rLimits64[i] = -1;
    m->rLimits64[0] = 3000000000LL;
    return m;
}

TEST_F(EventJobLines, ModificationOfNoOptionsAndItsGates)
{
    eventRec rec;
    jobMod2Log *m = modRecord(&rec);
    m->dependCond = strdup("keep\nme");  // not on the line, still flattened
    std::string line = writeLine(&rec);
    EXPECT_EQ(line, "\"JOB_MODIFY2\" \"10.108\" 0 \"x\" 0 0 0 0 \"x\" 0 0 0 0 0 0 0 -1 -1 -1 -1 -1 "
                    "-1 -1 -1 -1 -1 -1 \"x\" \"x\" \"x\" \"x\" 0 0 \"x\" 0 0 0 -1 \"x\" \"x\" 0 "
                    "\"x\" 0 \"x\" 0 0 0 0 0 \"x\" \"x\" \"x\" 0 0 0 \"\" \"x\" 0 0\n");
    EXPECT_EQ(m->rLimits[0], -1);
    EXPECT_STREQ(m->dependCond, "keepme");
    freeLogRec(&rec);
    ASSERT_EQ(readLine(line.substr(0, line.size() - 1), &rec), 0) << zukEventErrMsg;
    EXPECT_EQ(rec.typeData.jobMod2Log.jobName, nullptr);
    EXPECT_EQ(rec.typeData.jobMod2Log.warningTimePeriod, -1);
    EXPECT_STREQ(rec.typeData.jobMod2Log.licenseProject, "");
    EXPECT_EQ(writeLine(&rec), line);
    freeLogRec(&rec);

    // licenseProject is read above 6.0 only.
    for (const char *ver : {"6.0", "6.01"}) {
        std::string l = std::string("\"JOB_MODIFY2\" \"") + ver +
                        "\" 1 \"3\" 0 2097152 0 0 \"u\" 0 0 0 0 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "
                        "-1 \"h\" \"j\" \"f\" \"c\" 0 0 \"s\" 0 \"lic\"";
        ASSERT_EQ(readLine(l, &rec), 0) << zukEventErrMsg;
        EXPECT_STREQ(rec.typeData.jobMod2Log.licenseProject, strcmp(ver, "6.0") ? "lic" : "");
        freeLogRec(&rec);
    }
}

TEST_F(EventJobLines, ModificationFailures)
{
    const std::string head = "\"JOB_MODIFY2\" \"10.108\" 1 \"3\" ";
    struct { std::string body; int rc; const char *msg; } bad[] = {
        {"1 0 0 0 \"u\" 0 0 0 0 0 0 0", ZUKE_EVENT_FORMAT, "offset[54:1]: jobName"},
        {"0 0 0", ZUKE_EVENT_FORMAT,
         "offset[29:4]: First 4 fields: options options2 delOptions userId"},
        {"4 0 0 0 \"u\" 0 0 0 0 0 0 0 -3", ZUKE_NO_MEM, ""},
        {"4 0 0 0 \"u\" 0 0 0 0 0 0 0 2 \"a\"", ZUKE_EVENT_FORMAT, "askedHosts[i]"},
    };
    for (const auto &b : bad) {
        eventRec rec;
        EXPECT_EQ(readLine(head + b.body, &rec), -1) << b.body;
        EXPECT_EQ(zukerrno, b.rc) << b.body;
        EXPECT_NE(std::string(zukEventErrMsg).find(b.msg), std::string::npos) << zukEventErrMsg;
        freeLogRec(&rec);
    }

    // A failing remote result ends the read with its reader's code.
    eventRec rec;
    jobMod2Log *m = modRecord(&rec);
    m->numRmtCtrl = 1;
    m->rmtCtrlResult = (rmtJobCtrlRecord *)calloc(1, sizeof(rmtJobCtrlRecord));
    m->rmtCtrlResult[0].rmtCluster = strdup("east");
    m->rmtCtrlResult[0].rmtJobCtrlId = strdup("c1");
    std::string line = writeLine(&rec);
    freeLogRec(&rec);
    size_t at = line.find("\"c1\" 0 0");
    ASSERT_NE(at, std::string::npos) << line;
    std::string cut = line.substr(0, at) + "\"c1\" 1 \"x\"";
    EXPECT_EQ(readLine(cut, &rec), -1);
    EXPECT_EQ(zukerrno, ZUKE_EVENT_FORMAT);
    EXPECT_NE(std::string(zukEventErrMsg).find("succJobIdArray[0]"), std::string::npos)
        << zukEventErrMsg;
    freeLogRec(&rec);
}

// Every allocation of a modification line with a newer-form result failed
// in turn: the read gives 55, the code of whichever reader ran out, and the
// record releases cleanly.
TEST_F(EventJobLines, ModificationOutOfMemoryAnywhere)
{
    const std::string line =
        "\"JOB_MODIFY2\" \"10.108\" 1 \"3\" 1 0 0 0 \"u\" 0 0 0 0 0 0 0 \"name\" -1 -1 -1 -1 -1 -1 -1 "
        "-1 -1 -1 -1 \"h\" \"j\" \"f\" \"c\" 0 0 \"s\" 0 0 0 -1 \"n\" \"d\" 1 7 \"v\" \"sc\" 1 "
        "\"dc\" 2 0 0 0 0 \"o\" \"g\" \"a\" 0 0 0 \"\" \"p\" 1 \"host\" 2 1 \"east\" \"c1\" 1 "
        "7 1 1 5 1 1 100 1 1 5 1 7";
    eventRec rec;
    ASSERT_EQ(readLine(line, &rec), 0) << zukEventErrMsg;
    ASSERT_EQ(rec.typeData.jobMod2Log.numRmtCtrlResult2, 1);
    freeLogRec(&rec);
    long failures = 0;
    allocfail::eachFailure(
        [&] {
            int rc = readLine(line, &rec);
            if (allocfail::hit()) {
                failures++;
                EXPECT_EQ(rc, -1);
                EXPECT_EQ(zukerrno, ZUKE_NO_MEM) << "failure " << failures;
            }
            freeLogRec(&rec);
        },
        [](long) {});
    EXPECT_GE(failures, 20);
}

// Copies share nothing with their source; a copy of which any allocation
// failed releases cleanly and leaves the source whole.
TEST_F(EventJobLines, CopiesStandAlone)
{
    auto cases = oracleCases();
    for (const auto &c : cases) {
        if (c.line.find("\"10.108\"") == std::string::npos)
            continue;
        eventRec src;
        ASSERT_EQ(readLine(c.line, &src), 0);
        eventRec dst{};
        ASSERT_EQ(cpEventRecord(&dst, &src), 0);
        std::string before = writeLine(&src);
        freeLogRec(&src);
        EXPECT_EQ(writeLine(&dst), before);
        freeLogRec(&dst);
        ASSERT_EQ(readLine(c.line, &src), 0);
        allocfail::eachFailure(
            [&] {
                eventRec d{};
                int rc = cpEventRecord(&d, &src);
                EXPECT_EQ(rc, allocfail::hit() ? ZUKE_NO_MEM : 0) << c.line.substr(0, 30);
                freeLogRec(&d);
            },
            [&](long) {});
        EXPECT_EQ(writeLine(&src), before);
        freeLogRec(&src);
        if (src.type == EVENT_JOB_MOVE)
            break;
    }
}

// Every allocation of a reader failed in turn gives 55 or a clean record.
TEST_F(EventJobLines, ReadersUnderFailingAllocations)
{
    auto cases = oracleCases();
    int types = 0;
    int lastType = -1;
    for (const auto &c : cases) {
        if (c.line.find("\"10.108\"") == std::string::npos)
            continue;
        eventRec probe;
        ASSERT_EQ(readLine(c.line, &probe), 0);
        int type = probe.type;
        freeLogRec(&probe);
        if (type == lastType)
            continue;
        lastType = type;
        types++;
        allocfail::eachFailure(
            [&] {
                eventRec rec;
                std::string copy = c.line;
                zuk_readeventrecord(copy.data(), &rec);
                freeLogRec(&rec);
            },
            [&](long) {});
    }
    EXPECT_GE(types, 5);
}

}  // namespace
