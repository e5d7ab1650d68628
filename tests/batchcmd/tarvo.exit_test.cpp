// How the command ends: the no-job rule, the record-loop time-out (the
// handler marks, a blocked read returns, the loop ends the run), the
// old-master messages and the one re-run with the environment mark.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tarvo.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

using tarvotest::exitOf;

TEST(TarvoExit, NoJobRule)
{
    struct Case {
        int error;
        const char *consistent;
        int code;
    } cases[] = {{ZUKE_NO_JOB, nullptr, 0}, {ZUKE_NO_JOB, "Y", 255}, {ZUKE_NO_JOB, "n", 0}, {18, nullptr, 255}, {18, "y", 255}};
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            zukerrno = c.error;
            zukParams[ZP_ZUK_TARVO_CONSISTENT_EXIT_CODE].paramValue = c.consistent ? strdup(c.consistent) : nullptr;
            EXPECT_EQ(noJobExitCode(), c.code) << c.error << " " << (c.consistent ? c.consistent : "unset");
        });
    }
}

TEST(TarvoExit, TimeOutMarksAndTheLoopEnds)
{
    std::string out, err;
    static int closed;
    int code = exitOf([] {
        int fds[2];
        if (pipe(fds) != 0)
            _exit(202);
        printf("first record\n");
        armBlockTimeout(1);
        char c;
        // Nothing ever arrives: the read returns at the expiry.
        ssize_t got = read(fds[0], &c, 1);
        if (got != -1 || errno != EINTR || !blockTimedOut())
            _exit(203);
        endBlockTimeout([] { closed++; fputs("closed\n", stderr); });
    }, &out, &err);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(out, "first record\n");
    EXPECT_EQ(err, "Timeout receiving job information from the server.\nclosed\n");

    // No time-out configured: no clock.
    testsupport::expectInChild([] {
        armBlockTimeout(0);
        EXPECT_EQ(alarm(0), 0u);
        EXPECT_FALSE(blockTimedOut());
    });
}

TEST(TarvoExit, OldMasterAndReRun)
{
    std::string out, err;
    int asked[] = {0, 7, 8, 55, 98};
    EXPECT_EQ(exitOf([&] { checkMasterFields(0, asked, 5, nullptr); }, &out, &err), 255);
    EXPECT_EQ(err, "The master host is using an old version of ZOR that does not support customized tarvo output.\n");

    // Every asked field known: the query goes on.
    EXPECT_EQ(exitOf([&] { checkMasterFields(99, asked, 5, nullptr); }, &out, &err), -1);
    EXPECT_EQ(exitOf([&] { checkMasterFields(107, asked, 5, nullptr); }, &out, &err), -1);

    // A field the master lacks: the command runs itself once more with the mark.
    EXPECT_EQ(exitOf([&] {
        unsetenv("ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64");
        static char *argv[] = {(char *)"sh", (char *)"-c",
                               (char *)"echo \"mark=$ZOR_INTERNAL_TARVO_O_FIELD_NORLIMITS64\"; exit 7", nullptr};
        orig_argv = argv;
        flag_o_field_norlimits64 = 0;
        checkMasterFields(98, asked, 5, nullptr);
    }, &out, &err), 7);
    EXPECT_EQ(out, "mark=y\n");

    // In the re-run the names of the columns concerned are reported.
    EXPECT_EQ(exitOf([&] {
        flag_o_field_norlimits64 = 1;
        checkMasterFields(98, asked, 5, [](int limit) { return strdup(limit == 98 ? "memlimit" : "?"); });
    }, &out, &err), 255);
    EXPECT_EQ(err, "The master host is using an old version of ZOR that does not support the requested fields: memlimit.\n");
    EXPECT_EQ(exitOf([&] {
        flag_o_field_norlimits64 = 1;
        checkMasterFields(98, asked, 5, nullptr);
    }, &out, &err), 255);
    EXPECT_EQ(err, "The master host is using an old version of ZOR that does not support the requested fields: .\n");

    // A program that cannot be run.
    EXPECT_EQ(exitOf([&] {
        static char *argv[] = {(char *)"/nonexistent/tarvo", nullptr};
        orig_argv = argv;
        flag_o_field_norlimits64 = 0;
        checkMasterFields(98, asked, 5, nullptr);
    }, &out, &err), 255);
    EXPECT_EQ(err, "execvp() failed due to No such file or directory.\n");
}

TEST(TarvoExit, UsagePrintsTheHelpText)
{
    std::string out, err;
    EXPECT_EQ(exitOf([] { usage("tarvo"); }, &out, &err), 255);
    EXPECT_EQ(err.rfind("\ntarvo\ntarvo [options]", 0), 0u) << err;
    EXPECT_EQ(err.find("-h[elp] [all]"), err.rfind("-h[elp] [all]"));   // once, in the help text
}

}  // namespace
