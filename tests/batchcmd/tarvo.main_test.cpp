// tarvo run as a user runs it: found by PATH, TZ=UTC LC_ALL=C, a zor.conf of
// the test's own through ZOR_ENVDIR, the master batch daemon peer on
// 127.0.0.1; the output, the exit code and what the peer saw are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "peers/batchd_peer.h"
#include "tarvo_support.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

using tarvotest::Result;
using tarvotest::Tarvo;

// The help text that usage prints before it ends.
const std::string kUsagePrefix = "\ntarvo\ntarvo [options]";

TEST(TarvoCommand, VersionBannerBeforeAnyConfiguration)
{
    Tarvo t;
    Result r = t.run("-V", "", "/nonexistent");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("  binary type: linux-x86_64\n"), std::string::npos) << r.err;
    EXPECT_EQ(t.peer.connections(), 0);
    EXPECT_TRUE(t.peer.requests().empty());
    EXPECT_TRUE(t.li.requests().empty());

    // -V counts only as the first word; elsewhere it reaches the parser,
    // where -l has asked the master for its batch parameters first.
    r = t.run("-l -V");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("  binary type: linux-x86_64\n"), std::string::npos) << r.err;
    std::vector<peers::PeerRequest> asked = t.peer.requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header.opcode, peers::BATCHD_PARAMETER_INFO);
}

TEST(TarvoCommand, HelpPath)
{
    Tarvo t;
    Result r = t.run("-h -l");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.rfind("\ntarvo -l\n\n", 0), 0u) << r.err;

    r = t.run("-h -k8s");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "-help: unknown option -k8s\n\n"
                     "tarvo -h[elp] [all] [description] [category_name ...] [-option_name ...]\n");

    r = t.run("-help filter");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.rfind("\nCategory: filter\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\t-N\t"), std::string::npos);   // also in format and state
    EXPECT_EQ(r.err.find("\t-l\t"), std::string::npos);

    // -h after another option is a usage error: the general text, 255.
    r = t.run("-a -h");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err.rfind(kUsagePrefix, 0), 0u) << r.err;
}

TEST(TarvoCommand, UsageErrors)
{
    Tarvo t;
    struct Case {
        const char *args;
        const char *first;   // what stands before the usage text ("" none)
    } cases[] = {
        {"-sla", "tarvo: option requires an argument -- sla\n"},
        {"-q a -q b", ""},
        {"-u a -G b", ""},
        {"-L", ""},
        {"-k", "tarvo: invalid option -- 'k'\n"},
        {"-json", "tarvo: You cannot use the -json option when the -o option is not specified or the "
                  "ZUK_TARVO_FORMAT parameter is not defined.\n"},
        {"-hms", "tarvo: You cannot use the -hms option when the -o option is not specified or the "
                 "ZUK_TARVO_FORMAT parameter is not defined.\n"},
        {"-rusage mem -rusage swp", "tarvo: multiple -rusage options cannot be used together.\n"},
        {"-N host1 -noheader", ""},
    };
    for (const Case &c : cases) {
        Result r = t.run(c.args);
        EXPECT_EQ(r.code, 255) << c.args;
        EXPECT_EQ(r.err.rfind(std::string(c.first) + kUsagePrefix, 0), 0u) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(t.peer.connections(), 0);
}

TEST(TarvoCommand, RusageLengthLimit)
{
    Tarvo t;
    Result r = t.run("-rusage " + std::string(200, 'm'));
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "The resource list for rusage exceeds the maximum length (200 characters) supported "
                     "in the filter.\n");
    // 199 characters pass the parser and reach the query.
    r = t.run("-rusage " + std::string(199, 'm'));
    EXPECT_EQ(r.err.find("rusage"), std::string::npos) << r.err;
}

TEST(TarvoCommand, JobIdsEndTheOptions)
{
    Tarvo t;
    Result r = t.run("123 -l");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "-l: Illegal job ID.\n");
    // Long options are taken out wherever they stand.
    r = t.run("123 -noheader");
    EXPECT_EQ(r.err.find("Illegal"), std::string::npos) << r.err;
}

TEST(TarvoCommand, CpuFactorOfMinusN)
{
    Tarvo t;
    Result r = t.run("-N 0");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "<0> is neither a host model, nor a host name, nor a CPU factor\n");
    r = t.run("-N localhost");
    EXPECT_EQ(r.err.find("CPU factor"), std::string::npos) << r.err;
    r = t.run("-N 2.5");
    EXPECT_EQ(r.err.find("CPU factor"), std::string::npos) << r.err;
}

TEST(TarvoCommand, StartUpLimitsAndFormat)
{
    Tarvo t;
    struct Case {
        const char *args;
        const char *err;
    } cases[] = {
        {"-sla aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "tarvo: service_class_name is too long.\n"},
        {"-P " "@512", "tarvo: The length of the project name cannot exceed 511 characters.\n"},
        {"-g " "@512", "tarvo: jobGroup is too long.\n"},
        {"-Lp " "@2048", "tarvo: licenseProject is too long.\n"},
    };
    for (const Case &c : cases) {
        std::string args = c.args;
        size_t at = args.find('@');
        if (at != std::string::npos)
            args = args.substr(0, at) + std::string((size_t)std::stoi(args.substr(at + 1)), 'x');
        Result r = t.run(args);
        EXPECT_EQ(r.code, 255) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // With ZUK_TARVO_FORMAT set, -json is no longer refused.
    Result r = t.run("-json", "ZUK_TARVO_FORMAT=jobid");
    EXPECT_EQ(r.err.find("-json"), std::string::npos) << r.err;
    // -p uses its own table: the format does not apply and -json is silent.
    r = t.run("-p -json");
    EXPECT_EQ(r.err.find("-json"), std::string::npos) << r.err;
}

TEST(TarvoCommand, MissingConfigurationStopsStartUp)
{
    Tarvo t;
    Result r = t.run("-a", "", "/nonexistent");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err.rfind("zuk_init: ", 0), 0u) << r.err;
}

}  // namespace
