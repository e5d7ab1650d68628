#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include "zo.h"
#include "lib.channel.h"
#include "lib.osal.h"
#include "test_support.h"
#include "batchlib/alloc_fail.h"
#include "peers/quiet.h"

TEST(OsInit, SetsUpOnce)
{
    // A child keeps the one-time flag and the limits out of this process.
    pid_t pid = peers::forkQuiet();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int ok = 1;
        ok &= osInit_() == 0 && clockticks == sysconf(_SC_CLK_TCK);
        // The channel table is ready and a second start-up keeps it.
        chanData *table = NULL;
        ok &= chanData_(&table) == 0 && getChanMaxSize_() > 0;
        ok &= osInit_() == 0 && chanData_(&table) == 0 && table == channels;
        struct rlimit rl;
        getrlimit(RLIMIT_STACK, &rl);
        ok &= rl.rlim_cur == rl.rlim_max;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(getTicksPerSec(), sysconf(_SC_CLK_TCK));
}

// A channel table that cannot be allocated fails the set-up with error 23;
// the next set-up makes it, and its channels open.
TEST(OsInit, ChannelTableThatFailedIsMadeByTheNextCall)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    ASSERT_EQ(getChanMaxSize_(), 0) << "the table was made before the test";
    for (long n : {1L, 2L}) {
        zoerrno = 0;
        allocfail::arm(n);
        EXPECT_EQ(osInit_(), -1) << n;
        EXPECT_TRUE(allocfail::hit()) << n;
        allocfail::disarm();
        EXPECT_EQ(zoerrno, ZOE_NO_MEM) << n;
        EXPECT_EQ(getChanMaxSize_(), 0) << n;
    }
    EXPECT_EQ(osInit_(), 0);
    EXPECT_GT(getChanMaxSize_(), 0);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int chan = chanOpenSock_(s, CHAN_OPT_NOQUEUE);
    EXPECT_GE(chan, 0);
    chanClose_(chan);
}

TEST(OsHelpers, PathsHomeAndProcesses)
{
    char path[] = "a\\b\\c";
    osConvertPath_(path);
    EXPECT_STREQ(path, "a/b/c");
    EXPECT_EQ(osPathName_(path), path);
    {
        testsupport::ScopedEnv home("HOME", "/home/x");
        EXPECT_STREQ(osHomeEnvVar_(), "/home/x");
    }
    {
        testsupport::ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(osHomeEnvVar_(), nullptr);
    }
    int lock;
    EXPECT_EQ(critSectInit_(&lock), &lock);
    EXPECT_EQ(critSectEnter_(&lock), &lock);
    EXPECT_EQ(critSectLeave_(&lock), &lock);
    EXPECT_EQ(osProcAlive_(getpid()), 0);
    pid_t pid = peers::forkQuiet();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(osProcAlive_(pid), -1);
    EXPECT_EQ(osIsVista(), 0);
}
