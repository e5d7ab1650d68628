#include <gtest/gtest.h>
#include "test_support.h"

#include <algorithm>
#include <stdarg.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "lib.ts.profile.h"
#include "peers/quiet.h"

namespace {

std::vector<std::string> lines;
std::vector<int> levels;

void capture(int level, const char *fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    lines.push_back(buf);
    levels.push_back(level);
}

std::vector<std::string> profileLines()
{
    std::vector<std::string> out;
    for (const auto &l : lines)
        if (l.rfind("PROFILE ", 0) == 0)
            out.push_back(l);
    return out;
}

// Turns profiling on with every record written and lines captured.
void startProfiling(float threshold = 0.0f)
{
    funcProfileConfig cfg = {};
    cfg.flags = FUNC_PROFILE_ON | FUNC_PROFILE_THRESHOLD | FUNC_PROFILE_LOG_FUNC;
    cfg.threshold = threshold;
    cfg.logFunc = capture;
    ASSERT_EQ(funcProfile_init(&cfg), 0);
    lines.clear();
    levels.clear();
}

} // namespace

TEST(Profiler, ParsesConfiguration)
{
    funcProfileConfig cfg;
    const char *err = NULL;
    ASSERT_EQ(funcProfile_parseConfig("Y", &cfg, &err), 0);
    EXPECT_EQ(cfg.flags, FUNC_PROFILE_ON);
    ASSERT_EQ(funcProfile_parseConfig("n", &cfg, &err), 0);
    EXPECT_EQ(cfg.flags, 0);

    ASSERT_EQ(funcProfile_parseConfig("LOG_LEVEL[LOG_DEBUG] INTERVAL[60]", &cfg, &err), 0);
    EXPECT_EQ(cfg.flags, FUNC_PROFILE_ON | FUNC_PROFILE_LOG_LEVEL | FUNC_PROFILE_INTERVAL);
    EXPECT_EQ(cfg.logLevel, LOG_DEBUG);
    EXPECT_EQ(cfg.interval, 60);
    ASSERT_EQ(funcProfile_parseConfig("time_level[3] THRESHOLD[0.25]", &cfg, &err), 0);
    EXPECT_EQ(cfg.timeLevel, 3);
    EXPECT_FLOAT_EQ(cfg.threshold, 0.25f);

    const struct { const char *text, *error; } bad[] = {
        {"TIME_LEVEL[0]", "TIME_LEVEL must be an integer greater than 0"},
        {"TIME_LEVEL[x]", "TIME_LEVEL must be an integer greater than 0"},
        {"INTERVAL[0]", "INTERVAL must be an integer (seconds) greater than 0"},
        {"THRESHOLD[1.0]", "THRESHOLD must be a number less than 1.0, and no less than 0.0"},
        {"THRESHOLD[-0.5]", "THRESHOLD must be a number less than 1.0, and no less than 0.0"},
        {"LOG_LEVEL[log_debug]", "unknown value for LOG_LEVEL"},
        {"INTERVAL[5] NOISE[1]", "cannot parse this expression"},
        {"INTERVAL", "cannot parse this expression"},
    };
    for (const auto &b : bad) {
        err = NULL;
        EXPECT_EQ(funcProfile_parseConfig(b.text, &cfg, &err), -1) << b.text;
        EXPECT_STREQ(err, b.error) << b.text;
        EXPECT_EQ(cfg.flags, 0);  // left cleared
    }
    EXPECT_EQ(funcProfile_parseConfig(NULL, &cfg, &err), -1);
}

TEST(Profiler, OffUntilInitialised)
{
    // The profiler starts once per process: only a fresh one shows it off.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    EXPECT_EQ(funcProfile_enabled(), 0);
    EXPECT_EQ(funcProfile_trackTime(0), 0);
    EXPECT_EQ(funcProfile_dump(), -1);
    EXPECT_EQ(funcProfile_clear(), -1);
    static int site;
    funcProfile_enterFunc(&site);
    funcProfile_leaveFunc(&site, "s", 1, 1, 1);
    EXPECT_EQ(site, 0);
    funcProfileConfig off = {};
    EXPECT_EQ(funcProfile_init(&off), 0);
    EXPECT_EQ(funcProfile_enabled(), 0);
    EXPECT_EQ(funcProfile_init(NULL), -1);
    funcProfileConfig bad = {};
    bad.flags = FUNC_PROFILE_ON | FUNC_PROFILE_THRESHOLD;
    bad.threshold = 1.0f;
    EXPECT_EQ(funcProfile_init(&bad), -1);
    EXPECT_EQ(funcProfile_enabled(), 0);
}

TEST(Profiler, NestedSitesGiveOneRecordPerPath)
{
    startProfiling();
    EXPECT_EQ(funcProfile_enabled(), 1);
    EXPECT_EQ(funcProfile_trackTime(4), 1);
    EXPECT_EQ(funcProfile_trackTime(5), 0);

    static int outer, inner;
    for (int i = 0; i < 2; i++) {
        funcProfile_enterFunc(&outer);
        funcProfile_enterFunc(&inner);
        funcProfile_leaveFunc(&inner, "read job#2", 1500 + i * 1000, 2000, 3000);
        funcProfile_leaveFunc(&outer, "outer", 9000, 4000, 0);
    }
    EXPECT_EQ(outer, 1);
    EXPECT_STREQ(getFuncNameFromAddr(&inner), "read_job!2");
    int unknown;
    EXPECT_STREQ(getFuncNameFromAddr(&unknown), "<?>");

    ASSERT_EQ(funcProfile_dump(), 0);
    std::vector<std::string> got = profileLines();
    ASSERT_EQ(got.size(), 2u);
    std::sort(got.begin(), got.end());
    // name count rmin rmax ravg rtotal umin.. smin.. start end thread depth path
    long start = 0, end = 0;
    char path[256] = "";
    int count = 0, rmin, rmax, ravg, rtot, depth = 0;
    ASSERT_EQ(sscanf(got[1].c_str(), "PROFILE \"read_job!2\": %d %d %d %d %d %*d %*d %*d %*d %*d %*d %*d %*d %ld %ld %*d %d \"%255[^\"]\"",
                     &count, &rmin, &rmax, &ravg, &rtot, &start, &end, &depth, path), 9) << got[1];
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rmin, 1);
    EXPECT_EQ(rmax, 2);
    EXPECT_EQ(ravg, 2);  // 4000 us over 2 calls, in whole ms
    EXPECT_EQ(rtot, 4);
    EXPECT_EQ(depth, 2);
    EXPECT_STREQ(path, "outer#read_job!2");
    EXPECT_LE(start, end);
    EXPECT_NE(got[0].find("\"outer\": 2 9 9 9 18 4 4 4 8 0 0 0 0 "), std::string::npos) << got[0];
    EXPECT_NE(got[0].find(" 0 1 \"outer\""), std::string::npos) << got[0];

    // Each dump starts the records over.
    lines.clear();
    ASSERT_EQ(funcProfile_dump(), 0);
    EXPECT_TRUE(profileLines().empty());

    // A leave without an enter records nothing.
    static int stray;
    funcProfile_leaveFunc(&stray, "stray", 5, 5, 5);
    funcProfile_enterFunc(&outer);
    funcProfile_leaveFunc(&outer, "outer", 1000, 0, 0);
    ASSERT_EQ(funcProfile_clear(), 0);
    lines.clear();
    funcProfile_dump();
    EXPECT_TRUE(profileLines().empty());
}

TEST(Profiler, RecordsBelowThresholdAreDropped)
{
    startProfiling(0.9f);
    static int quick, slow;
    funcProfile_enterFunc(&quick);
    funcProfile_leaveFunc(&quick, "quick", 100, 0, 0);
    funcProfile_enterFunc(&slow);
    funcProfile_leaveFunc(&slow, "slow", 50000000, 0, 0);
    sleep(2);  // an interval of at least one second
    ASSERT_EQ(funcProfile_dump(), 0);
    std::vector<std::string> got = profileLines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("PROFILE \"slow\": 1 50000 50000 50000 50000", 0), 0u) << got[0];
}

TEST(Profiler, ForkedChildStopsAtItsFirstHook)
{
    startProfiling();
    pid_t pid = peers::forkQuiet();
    if (pid == 0) {
        static int site;
        funcProfile_enterFunc(&site);
        _exit(funcProfile_enabled() == 0 && funcProfile_dump() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid = peers::forkQuiet();
    if (pid == 0) {
        // Clearing first adopts the child's pid.
        _exit(funcProfile_clear() == 0 && funcProfile_enabled() == 1 ? 0 : 1);
    }
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(funcProfile_enabled(), 1);
}
