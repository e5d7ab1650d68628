/*
 * Checks how a submit record is turned into the request sent to the daemon. The work is done in
 * two passes, getCommonParams and then getOtherParams, which the helper other runs in that order
 * on a Record (the input) and a Request (the output with its buffers). A refusal gives -1 with the
 * reason in zukerrno, and a bad list item is named by reply.badIndex. Tests that need the second
 * pass run in a child process, while those of the first pass and the path helpers run directly.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sys/stat.h>

#include <string>

#include "spool_host.h"
#include "test_support.h"
#include "zuk.subparams.h"
#include "zuk.subuser.h"

using testsupport::expectInChild;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// A request with the buffers the driver points it at, released with it.
struct Request {
    submitReq req = {};
    char home[SUBREQ_HOME_LEN] = "";
    char command[SUBREQ_CMD_LEN] = "";
    char cwd[SUBREQ_CWD_LEN] = "";
    char spool[SUB_SPOOL_REC_LEN] = "";
    // badIndex starts at -1, which means that no list item is to blame.
    submitJobReply reply = {nullptr, 0, nullptr, -1};
    Request()
    {
        // These pointers lead into the same object. That is why copying is deleted: a copy would
        // write into the original's buffers.
        req.subHomeDir = home;
        req.command = command;
        req.cwd = cwd;
    }
    ~Request()
    {
        // These texts are allocated by the passes and belong to the request. Other pointers, such
        // as subcwd, are borrowed and not freed here.
        free(req.dataGrp);
        free(req.resReq);
        free(req.allocHostfilePath);
        if (req.allocHosts != nullptr)
            freeAllocHostInfo(&req.allocHosts);
        // Parsed exit values are the sign that the requeue string was allocated too, so both are
        // freed together.
        if (req.requeue.exitValues != nullptr) {
            free(req.requeueEValues);
            free(req.requeue.exitValues);
        }
    }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;
};

// A record of strings the test owns; the command is heap text because
// command spooling may enlarge it.
struct Record {
    submit sub = {};
    Record(const char *command = "sleep 1")
    {
        // -1 means that no limit was given. Zero would not do, because a CPU limit of 0 is a real
        // limit.
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            sub.rLimits[i] = -1;
            sub.rLimits64[i] = -1;
        }
        // Null is kept as null to test a missing command, and strdup must not be given null.
        sub.command = command != nullptr ? strdup(command) : nullptr;
        sub.userPriority = -1;
        sub.warningTimePeriod = -1;
    }
    ~Record()
    {
        // Frees whatever the field holds at the end, which after spooling may be another block
        // than the one copied here.
        free(sub.command);
        freeSubmitExt(&sub.submitExt);
    }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
};

zorAuth me()
{
    zorAuth a = {};
    struct passwd *pw = getpwuid(getuid());
    snprintf(a.userName, sizeof(a.userName), "%s", pw != nullptr ? pw->pw_name : "root");
    return a;
}

// Gives an empty string when the user has no home entry, so callers check for that first.
std::string myHome()
{
    struct passwd *pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

// Both passes, as the driver runs them.
int other(Record &r, Request &q)
{
    zorAuth a = me();
    // The first pass must succeed before the second starts, so zukerrno comes from the pass that
    // refused.
    if (getCommonParams(&r.sub, &q.req, &q.reply) < 0)
        return -1;
    return getOtherParams(&r.sub, &q.req, &q.reply, &a, q.spool);
}

}  // namespace

TEST(SubmitParams, CommandTextJoinedIntoOneLine)
{
    // The base library reads its configuration once per process: the
    // second pass runs in a child so later tests start afresh.
    expectInChild([&] {
        // Each newline becomes ";", or a space at the start or after ";" or "&", and a final ";"
        // is dropped. In the first case the two newlines therefore give ";" and then a space. Only
        // the very first character is tested for a refusal: ";x" fails, " ;x" passes.
        struct Case {
            const char *command;
            int result;
            const char *sent;
        } cases[] = {
            {"sleep 10\n\necho done\n", 0, "sleep 10; echo done"},
            {"a &\nb", 0, "a & b"},
            {"a;\nb", 0, "a; b"},
            {"x;", 0, "x"},
            {"\necho hi", 0, " echo hi"},
            {" ;x", 0, " ;x"},
            {";x", 40, nullptr},
            {"", 40, nullptr},
            {"|x", 40, nullptr},
            // Only the user's script between the two marker lines counts.
            {"#!/bin/sh\n# begin SCRIPT_\nrun a\nrun b\n# end SCRIPT_\ntrailer\n", 0, "run a;run b"},
            {"prologue\n# SCRIPT_\nrun c\n", 0, "run c"},
        };
        for (const Case &c : cases) {
            // Fresh objects for each case, because the passes may change the record as well as the
            // request.
            Record r(c.command);
            Request q;
            // Cleared so that an error left by an earlier case cannot match the expected one.
            zukerrno = 0;
            int rc = other(r, q);
            if (c.result == 0) {
                ASSERT_EQ(rc, 0) << c.command << " " << zukerrno;
                EXPECT_STREQ(q.req.command, c.sent) << c.command;
            } else {
                EXPECT_EQ(rc, -1) << c.command;
                EXPECT_EQ(zukerrno, c.result) << c.command;
            }
        }
        // A null command is refused with the same error as an empty one.
        Record none(nullptr);
        Request q;
        EXPECT_EQ(other(none, q), -1);
        EXPECT_EQ(zukerrno, 40);
    });
}

TEST(SubmitParams, CommandTextCutAtTheBuffer)
{
    expectInChild([&] {
        // 5005 characters, more than the buffer holds. The command is cut without an error,
        // leaving room for the terminator.
        std::string longCmd = "echo " + std::string(5000, 'x');
        Record r(longCmd.c_str());
        Request q;
        ASSERT_EQ(other(r, q), 0);
        EXPECT_EQ(strlen(q.req.command), (size_t)SUBREQ_CMD_LEN - 1);
    });
}

TEST(SubmitParams, ReplacementCommand)
{
    expectInChild([&] {
        Record r;
        // Exactly the buffer's size, so the terminator no longer fits. Unlike an ordinary command,
        // a replacement is refused instead of cut.
        std::string big(SUBREQ_CMD_LEN, 'y');
        r.sub.options = SUB_MODIFY;
        r.sub.options2 = SUB2_MODIFY_CMD;
        r.sub.modCommand = big.data();
        Request q;
        zukerrno = 0;
        EXPECT_EQ(other(r, q), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);

        char semi[] = ";rm";
        r.sub.modCommand = semi;
        Request q2;
        EXPECT_EQ(other(r, q2), -1);
        EXPECT_EQ(zukerrno, 40);

        // A writable array, because the lines are joined in place: the caller's text changes along
        // with the request.
        char text[] = "new a\nnew b\n";
        r.sub.modCommand = text;
        Request q3;
        ASSERT_EQ(other(r, q3), 0);
        EXPECT_STREQ(text, "new a;new b");
        EXPECT_STREQ(q3.req.command, "new a;new b");
    });
}

TEST(SubmitParams, Processors)
{
    expectInChild([&] {
        // A minimum above the maximum or below zero is refused. 0/0 means not given and becomes
        // 1/1 with the default bit set, and 0/4 becomes 1/4 without it. In the last row, a maximum
        // of 2147483646 lifts the minimum to the same value.
        struct Case {
            int num, max, result, sentNum, sentMax;
            bool defaultProcs;
        } cases[] = {
            {4, 2, -1, 0, 0, false},
            {-1, 2, -1, 0, 0, false},
            {0, 0, 0, 1, 1, true},
            {3, 5, 0, 3, 5, false},
            {0, 4, 0, 1, 4, false},
            {1, 2147483646, 0, 2147483646, 2147483646, false},
        };
        for (const Case &c : cases) {
            Record r;
            r.sub.numProcessors = c.num;
            r.sub.maxNumProcessors = c.max;
            Request q;
            zukerrno = 0;
            int rc = other(r, q);
            ASSERT_EQ(rc, c.result) << c.num << "/" << c.max;
            if (rc < 0) {
                EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
                continue;
            }
            EXPECT_EQ(q.req.numProcessors, c.sentNum);
            EXPECT_EQ(q.req.maxNumProcessors, c.sentMax);
            // The default bit is set in the caller's record as well as in the request.
            EXPECT_EQ((r.sub.options2 & SUB2_DEFAULT_PROCS) != 0, c.defaultProcs);
            EXPECT_EQ((q.req.options2 & SUB2_DEFAULT_PROCS) != 0, c.defaultProcs);
        }
    });
}

TEST(SubmitParams, WorkingDirectoryBelowHome)
{
    expectInChild([&] {
        // Keeps a value from the surrounding environment out of the cases below.
        ScopedEnv noJobCwd("ZUK_JOB_CWD", nullptr);
        std::string home = myHome();
        ASSERT_FALSE(home.empty());
        // A relative directory is appended to the start directory and the home prefix is then
        // removed: home/proj plus "work" is sent as "proj/work". Without a directory the
        // environment variable is used, and an explicit one wins over it.
        struct Case {
            const char *dir;
            const char *env;
            int options3;
            std::string start, sent;
        } cases[] = {
            {"work", nullptr, SUB3_CWD, home + "/proj", "proj/work"},
            {"/abs/dir", nullptr, SUB3_CWD, home + "/proj", "/abs/dir"},
            {nullptr, nullptr, 0, home + "/proj", "proj"},
            {nullptr, nullptr, 0, home, ""},
            {nullptr, "/from/env", 0, home + "/proj", "/from/env"},
            {"set", "/from/env", SUB3_CWD, home, "set"},
        };
        for (const Case &c : cases) {
            ScopedEnv jobCwd("ZUK_JOB_CWD", c.env);
            Record r;
            char dir[64] = "";
            if (c.dir != nullptr) {
                snprintf(dir, sizeof(dir), "%s", c.dir);
                r.sub.cwd = dir;
            }
            r.sub.options3 = c.options3;
            Request q;
            // The buffer is input and output at once: the pass reads the start directory here and
            // overwrites it with the result.
            snprintf(q.cwd, sizeof(q.cwd), "%s", c.start.c_str());
            ASSERT_EQ(other(r, q), 0) << (c.dir ? c.dir : "-");
            EXPECT_EQ(std::string(q.req.cwd), c.sent) << (c.dir ? c.dir : "-");
            EXPECT_STREQ(q.req.subHomeDir, home.c_str());
            // A directory from the environment counts like one given as an option, so the bit is
            // set even if the record lacked it.
            if (c.env != nullptr) {
                EXPECT_NE(q.req.options3 & SUB3_CWD, 0);
            }
        }

        Record r;
        std::string longDir(SUBREQ_CWD_LEN, 'd');
        r.sub.cwd = longDir.data();
        r.sub.options3 = SUB3_CWD;
        Request q;
        snprintf(q.cwd, sizeof(q.cwd), "/x");
        EXPECT_EQ(other(r, q), -1);
        EXPECT_EQ(zukerrno, 291);
        // This name would fit alone. With "/abcd" and a slash in front it has 5 + 1 +
        // (SUBREQ_CWD_LEN - 6) characters, which leaves no room for the terminator.
        std::string rel(SUBREQ_CWD_LEN - 6, 'r');
        r.sub.cwd = rel.data();
        Request q2;
        snprintf(q2.cwd, sizeof(q2.cwd), "/abcd");
        EXPECT_EQ(other(r, q2), -1);
        EXPECT_EQ(zukerrno, 291);
    });
}

TEST(SubmitParams, MemoryUnits)
{
    // The unit is a global of the test process, so it is put back for later tests.
    int saved = unifiedUnit;
    // With unit 0 or -1, limits are multiplied by 1024 if the product fits: 1000 becomes 1024000.
    // 3000000 would give 3072000000, above the int maximum, so it is sent unchanged with the top
    // option bit set. 2^53 * 1024 is 2^63, too large for 64 bits, and then the 32-bit value stays
    // unscaled too. Unit 2 does neither.
    struct Case {
        int unit;
        int mem;
        int64_t mem64;
        int sent;
        int64_t sent64;
        bool kbBit;
    } cases[] = {
        {0, 3000000, -1, 3000000, -1, true},
        {0, 1000, -1, 1024000, -1, false},
        {-1, 1000, 2000, 1024000, 2048000, false},
        {0, 1000, (int64_t)1 << 53, 1000, (int64_t)1 << 53, true},
        {2, 1000, -1, 1000, -1, false},
    };
    for (const Case &c : cases) {
        unifiedUnit = c.unit;
        Record r;
        r.sub.rLimits[5] = c.mem;
        r.sub.rLimits64[5] = c.mem64;
        r.sub.rLimits[0] = 0;      // CPU time: 0 is a limit
        r.sub.rLimits[1] = 0;      // file size: 0 is none
        r.sub.rLimits[6] = 5;
        r.sub.rLimits64[6] = 7;    // open files: no 64-bit slot
        Request q;
        ASSERT_EQ(getCommonParams(&r.sub, &q.req, &q.reply), 0);
        EXPECT_EQ(q.req.rLimits[5], c.sent) << c.mem;
        EXPECT_EQ(q.req.rLimits64[5], c.sent64) << c.mem;
        EXPECT_EQ((q.req.options & (int)0x80000000) != 0, c.kbBit) << c.mem;
        EXPECT_EQ(q.req.rLimits[0], 0);
        EXPECT_EQ(q.req.rLimits[1], -1);
        EXPECT_EQ(q.req.rLimits[6], 5);
        EXPECT_EQ(q.req.rLimits64[6], -1);
    }
    unifiedUnit = saved;
}

TEST(SubmitParams, CommonRefusals)
{
    // Static, because the cases store plain function pointers and a lambda without captures can
    // use only such variables.
    static char longHost[300], pattern[300], queue[] = "normal", grp[] = "g1", badJgrp[] = "no/slash",
                                                 okJgrp[] = "/a/b";
    memset(longHost, 'h', sizeof(longHost) - 1);
    // Nearly as long as the refused host name, yet accepted: a name with a bracket range is not
    // held to the same length.
    snprintf(pattern, sizeof(pattern), "host[1-%s]", std::string(280, '9').c_str());
    static char *hosts[] = {queue, longHost};
    static char *patternHosts[] = {pattern};
    static char *excl[] = {grp};
    // badIndex is the position in the host list: entry 0 is short enough and entry 1 is refused.
    // The orphan option needs a dependency condition in a new submission, but not in a
    // modification.
    struct Case {
        const char *what;
        void (*set)(submit &);
        int result, err, badIndex;
    } cases[] = {
        {"no queue", [](submit &s) { s.options = SUB_QUEUE; }, -1, 18, -1},
        {"queue", [](submit &s) { s.options = SUB_QUEUE, s.queue = queue; }, 0, 0, -1},
        {"long host",
         [](submit &s) { s.options = SUB_HOST, s.numAskedHosts = 2, s.askedHosts = hosts; }, -1, 23, 1},
        {"host pattern",
         [](submit &s) { s.options = SUB_HOST, s.numAskedHosts = 1, s.askedHosts = patternHosts; }, 0, 0, -1},
        {"begin after end", [](submit &s) { s.beginTime = 200, s.termTime = 100; }, -1, 37, -1},
        {"group and exclusion",
         [](submit &s) {
             s.options = SUB_USER_GROUP, s.userGroup = grp, s.options4 = SUB4_EXCLUDE_USER_GROUPS;
             s.numExcludeUsrGroups = 1, s.excludeUsrGroups = excl;
         },
         -1, 830, -1},
        {"bad job group", [](submit &s) { s.options2 = SUB2_JOB_GROUP, s.jobGroup = badJgrp; }, -1, 129, -1},
        {"job group", [](submit &s) { s.options2 = SUB2_JOB_GROUP, s.jobGroup = okJgrp; }, 0, 0, -1},
        {"orphan without dependency", [](submit &s) { s.options4 = SUB4_ORPHAN_TERM_NO_WAIT; }, -1, 725, -1},
        {"orphan modified",
         [](submit &s) { s.options = SUB_MODIFY, s.options4 = SUB4_ORPHAN_TERM_NO_WAIT; }, 0, 0, -1},
    };
    for (const Case &c : cases) {
        Record r;
        c.set(r.sub);
        Request q;
        zukerrno = 0;
        ASSERT_EQ(getCommonParams(&r.sub, &q.req, &q.reply), c.result) << c.what;
        EXPECT_EQ(zukerrno, c.err) << c.what;
        EXPECT_EQ(q.reply.badIndex, c.badIndex) << c.what;
    }

    Record r;
    Request q;
    // Fills the buffer size exactly, without room for the terminator.
    std::string notify(SUBREQ_CMD_LEN, 'n');
    r.sub.options3 = SUB3_RESIZE_NOTIFY_CMD;
    r.sub.notifyCmd = notify.data();
    EXPECT_EQ(getCommonParams(&r.sub, &q.req, &q.reply), -1);
    EXPECT_EQ(zukerrno, 356);

    Record d;
    // Newlines in a description are removed, not turned into ";" as in a command, so the two lines
    // run together.
    char text[] = "line one\nline two\n";
    d.sub.options3 = SUB3_JOB_DESCRIPTION;
    d.sub.jobDescription = text;
    Request q2;
    ASSERT_EQ(getCommonParams(&d.sub, &q2.req, &q2.reply), 0);
    EXPECT_STREQ(q2.req.jobDescription, "line oneline two");
    // Fields that were not given travel as empty strings or -1.
    EXPECT_STREQ(q2.req.queue, "");
    EXPECT_EQ(q2.req.userPriority, -1);
    EXPECT_EQ(q2.req.network.nInstance, -1);
    ASSERT_NE(q2.req.dataGrp, nullptr);
    // The second pass of the driver replaces the first pass's text.
    ASSERT_EQ(getCommonParams(&d.sub, &q2.req, &q2.reply), 0);
    EXPECT_STREQ(q2.req.dataGrp, "");
}

TEST(SubmitParams, OtherRefusals)
{
    expectInChild([&] {
        static char name[] = "sig";
        struct Case {
            const char *what;
            void (*set)(submit &);
            int err;
        } cases[] = {
            {"no job name", [](submit &s) { s.options = SUB_JOB_NAME; }, 42},
            {"no output file", [](submit &s) { s.options = SUB_OUT_FILE; }, 35},
            {"period without directory", [](submit &s) { s.options = SUB_CHKPNT_PERIOD, s.chkpntPeriod = 5; }, 99},
            {"bad signal", [](submit &s) { s.options = SUB_WINDOW_SIG, s.sigValue = 200; }, 41},
            {"bad warning action", [](submit &s) { s.options2 = SUB2_WARNING_ACTION, s.warningAction = name; }, 224},
            {"bad warning period", [](submit &s) { s.options2 = SUB2_WARNING_TIME_PERIOD, s.warningTimePeriod = 0; }, 187},
            {"negative migration", [](submit &s) { s.options3 = SUB3_MIG, s.migThreshold = -3; }, 99},
        };
        for (const Case &c : cases) {
            Record r;
            Request q;
            c.set(r.sub);
            // 99 is also what the period and migration cases expect. There the result of -1 shows
            // the refusal, and zukerrno equals its value before the call.
            zukerrno = 99;
            EXPECT_EQ(other(r, q), -1) << c.what;
            EXPECT_EQ(zukerrno, c.err) << c.what;
        }

        Record r;
        Request q;
        std::string mail(512, 'm');
        r.sub.options = SUB_MAIL_USER;
        r.sub.mailUser = mail.data();
        // An overlong mail address is reported as a system error with the reason in errno, so
        // errno is cleared first.
        errno = 0;
        EXPECT_EQ(other(r, q), -1);
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
        EXPECT_EQ(errno, ENAMETOOLONG);
    });
}

TEST(SubmitParams, HostFile)
{
    expectInChild([&] {
        TempDir dir;
        // hostA has two slots and hostB, without a number, counts as one: two hosts and three
        // processors.
        std::string path = dir.write("hosts", "hostA 2\nhostB\n");
        ScopedEnv hpc("ZUK_ENABLE_HPC_ALLOCATION", nullptr);
        Record r;
        r.sub.options4 = SUB4_HOST_FILE;
        r.sub.hostFile = path.data();
        Request q;
        ASSERT_EQ(other(r, q), 0) << zukerrno;
        EXPECT_STREQ(q.req.allocHostfilePath, path.c_str());
        ASSERT_NE(q.req.allocHosts, nullptr);
        EXPECT_EQ(q.req.allocHosts->numAllocHosts, 2);
        EXPECT_EQ(q.req.numProcessors, 3);
        EXPECT_EQ(q.req.maxNumProcessors, 3);
        // Processors counted from the file are not a default, so the bit stays clear on both
        // sides.
        EXPECT_EQ(q.req.options2 & SUB2_DEFAULT_PROCS, 0);
        EXPECT_EQ(r.sub.options2 & SUB2_DEFAULT_PROCS, 0);

        Record withProcs;
        withProcs.sub.options4 = SUB4_HOST_FILE;
        withProcs.sub.hostFile = path.data();
        // The file already fixes the processors, so giving a number as well is refused.
        withProcs.sub.numProcessors = withProcs.sub.maxNumProcessors = 2;
        Request q2;
        EXPECT_EQ(other(withProcs, q2), -1);
        EXPECT_EQ(zukerrno, 657);

        // A relative name is looked for in the submission directory.
        Record rel;
        char name[] = "hosts";
        rel.sub.options4 = SUB4_HOST_FILE;
        rel.sub.hostFile = name;
        Request q3;
        // The request only borrows this string, which must live until the call is done.
        std::string sub = dir.path();
        q3.req.subcwd = sub.data();
        ASSERT_EQ(other(rel, q3), 0) << zukerrno;
        EXPECT_EQ(std::string(q3.req.allocHostfilePath), path);
    });
}

TEST(SubmitParams, RequeueValues)
{
    expectInChild([&] {
        Record r;
        char values[] = "1 2 EXCLUDE(3)";
        r.sub.options3 = SUB3_JOB_REQUEUE;
        r.sub.requeueEValues = values;
        Request q;
        ASSERT_EQ(other(r, q), 0) << zukerrno;
        // Three codes give four entries, since the EXCLUDE part adds one of its own.
        EXPECT_EQ(q.req.requeue.numExitValues, 4);
        ASSERT_NE(q.req.requeueEValues, nullptr);

        // Longer than the work buffer: refused, never cut.
        std::string big;
        // Each number stays between 0 and 255, so that the length is the only reason for the
        // refusal.
        for (int i = 0; big.size() <= 511; i++)
            big += std::to_string(i % 256) + " ";
        // A bare request without cleanup: a refused parse must leave exitValues null and so
        // nothing to free.
        submitReq req = {};
        zukerrno = 0;
        EXPECT_EQ(parseJobRequeue(&req, big.c_str()), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(req.requeue.exitValues, nullptr);
        EXPECT_EQ(parseJobRequeue(&req, "x y"), -1);
        EXPECT_EQ(req.requeue.exitValues, nullptr);
    });
}

TEST(SubmitParams, PathHelpers)
{
    // The home directory is removed only as a whole leading path. "/home/user2/x" begins with
    // "/home/u" but not at a slash, so it stays, and an empty home removes nothing.
    struct Strip {
        const char *path, *home, *result;
    } strips[] = {
        {"/home/u", "/home/u", ""},
        {"/home/u/proj", "/home/u", "proj"},
        {"/home/user2/x", "/home/u", "/home/user2/x"},
        {"/other", "/home/u", "/other"},
        {"/home/u/a", "", "/home/u/a"},
    };
    for (const Strip &s : strips) {
        // The path is shortened in place and needs a writable copy.
        char buf[64];
        snprintf(buf, sizeof(buf), "%s", s.path);
        EXPECT_EQ(stripHomeDirPath(buf, s.home), 0);
        EXPECT_STREQ(buf, s.result) << s.path;
    }
    EXPECT_EQ(stripHomeDirPath(nullptr, "/h"), -1);

    // Besides a leading slash or backslash, one letter and a colon make a path absolute. A digit
    // or underscore before the colon does not.
    struct Abs {
        const char *path;
        int result;
    } abss[] = {{"/x", 1}, {"\\x", 1}, {"c:\\x", 1}, {"Z:", 1}, {"1:", 0}, {"rel", 0}, {"", 0}, {"_:", 0}};
    for (const Abs &a : abss)
        EXPECT_EQ(isAbsolutePath(a.path), a.result) << a.path;
}

// Spooled input and command files: the request names the copies, the
// record's command runs the spooled script with the rest of its text.
TEST(SubmitParams, SpooledFiles)
{
    spoolhost::inSpoolHostChild([] {
        TempDir t;
        chmod(t.path().c_str(), 0755);
        std::string spool = t.file("spool");
        ASSERT_EQ(mkdir(spool.c_str(), 01777), 0);
        // The umask can take bits away from mkdir's mode, so it is set again.
        chmod(spool.c_str(), 01777);
        spoolhost::SpoolCluster cluster(spool);
        spoolhost::startClock();
        std::string script = t.write("run.sh", "echo run\n");
        std::string input = t.write("in.txt", "data\n");
        chmod(script.c_str(), 0755);
        chmod(input.c_str(), 0644);

        // Only the first word names the script to be copied. The rest of the text must follow the
        // copy's path unchanged.
        Record r((script + " arg; echo after").c_str());
        r.sub.options2 = SUB2_JOB_CMD_SPOOL | SUB2_IN_FILE_SPOOL;
        r.sub.inFile = input.data();
        Request q;
        ASSERT_EQ(other(r, q), 0) << zukerrno;
        // One buffer holds both paths: the input copy at the start and the command copy
        // SUB_SPOOL_PATH_LEN bytes later.
        std::string cmdCopy = q.spool + SUB_SPOOL_PATH_LEN, inCopy = q.spool;
        EXPECT_EQ(std::string(q.req.commandSpool), cmdCopy);
        EXPECT_EQ(std::string(q.req.inFileSpool), inCopy);
        EXPECT_STREQ(q.req.inFile, input.c_str());
        EXPECT_EQ(testsupport::readFile(cmdCopy), "echo run\n");
        EXPECT_EQ(testsupport::readFile(inCopy), "data\n");
        // The record's command now runs the copy, while the request's command keeps the user's own
        // path.
        EXPECT_EQ(std::string(r.sub.command), cmdCopy + " arg; echo after");
        EXPECT_EQ(std::string(q.req.command), script + " arg; echo after");
        // Both copies must be removable through the paths that the request carries.
        EXPECT_EQ(chUserRemoveSpoolFile((char *)"a.x", q.req.commandSpool), 0);
        EXPECT_EQ(chUserRemoveSpoolFile((char *)"a.x", q.req.inFileSpool), 0);
    });
}
