// Start-up in a child each: what the command's parameters and the options
// leave for the query path (levels, time-out, widths, option adjustments,
// the default format and the tables of requested ids).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string.h>

#include <string>
#include <vector>

#include "tarvo.h"
#include "tarvo.flexibleoutput.h"
#include "tarvo.kelvane.h"
#include "peers/sock_peers.h"
#include "tarvo_support.h"
#include "test_support.h"

namespace {

struct StartUp {
    peers::VornPeer li{tarvotest::fixture()};
    peers::BatchdPeer master;   // answers the batch parameters (-l, -p...)
    testsupport::TempDir dir;
    std::vector<std::string> store;
    std::vector<char *> argv;
    struct tarvoOptions opt = {};
    struct startupState st = {};
    int code = 0;   // what start-up gave

    // In the child: the environment is set, then start-up runs and the
    // options are adjusted.
    StartUp(std::vector<std::string> words, std::vector<std::pair<const char *, const char *>> env = {},
            const std::string &confLines = "")
    {
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=" + dir.path() + "\nZUK_KVD_PORT=" +
                                  std::to_string(master.port()) + "\n" + peers::vornConfLines(li.port()) +
                                  confLines);
        master.setStandingAnswer(peers::BATCHD_PARAMETER_INFO, tarvotest::trackingAnswer(false));
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        for (auto &e : env)
            setenv(e.first, e.second, 1);
        store.push_back("tarvo");
        store.insert(store.end(), words.begin(), words.end());
        for (auto &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        st.opt = &opt;
        code = startUp((int)store.size(), argv.data(), &st);
        if (code == TARVO_GO_ON)
            adjustOptions(&st);
    }
};

TEST(TarvoStartUp, PendingReasonLevel)
{
    struct Case {
        const char *value;
        std::vector<std::string> words;
        int level;
    } cases[] = {{"2", {}, 2}, {"4", {}, 0}, {"-1", {}, 0}, {"two", {}, 0}, {"3", {"-p1"}, 1}};
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            StartUp s(c.words, {{"ZUK_TARVO_PENDREASON_LEVEL", c.value}});
            EXPECT_EQ(reasonLevel, c.level) << c.value;
        });
    }
}

// A step that fails gives its exit code back, and the steps after it do not
// run: the caller's name is the last one.
TEST(TarvoStartUp, AFailingStepGivesItsCode)
{
    struct Case {
        std::vector<std::string> words;
        int code;
    } cases[] = {{{}, TARVO_GO_ON}, {{"-P", std::string(512, 'p')}, 255}, {{"-g", std::string(511, 'g')}, TARVO_GO_ON}};
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            StartUp s(c.words);
            EXPECT_EQ(s.code, c.code);
            EXPECT_EQ(zorUserName[0] != '\0', c.code == TARVO_GO_ON);
        });
    }
}

TEST(TarvoStartUp, BlockTimeout)
{
    struct Case {
        const char *value;
        int seconds;
    } cases[] = {{"0", 0}, {"abc", 0}, {"3", 180}, {"1", 60}};
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            StartUp s({}, {}, std::string("ZUK_BLOCK_JOBINFO_TIMEOUT=") + c.value + "\n");
            EXPECT_EQ(s.st.blockTimeout, c.seconds) << c.value;
        });
    }
}

TEST(TarvoStartUp, ParametersForTheDisplays)
{
    testsupport::expectInChild([] {
        StartUp s({}, {{"ZUK_JOBID_DISP_LENGTH", "12"}, {"ZUK_HMS_TIME_FORMAT", "y"},
                       {"ZUK_SUPPRESS_CUSTOM_REASONS", "Y"}});
        EXPECT_EQ(column[0].width, 12);
        EXPECT_EQ(column[112].width, 30);   // longjobid keeps its own
        EXPECT_EQ(time_format_change, 1);
        EXPECT_EQ(s.opt.options2 & 0x20, 0x20u);
        EXPECT_EQ(calledByTarvoFlag, 1);
    });
}

TEST(TarvoStartUp, OptionAdjustments)
{
    struct Case {
        std::vector<std::string> words;
        unsigned int set;      // bits that must be set
        unsigned int clear;    // bits that must be clear
        int headExt;
    } cases[] = {
        {{}, 0x200, 0x100, 0x200000},
        {{"-l", "-p"}, 0x100, 0x200, 0},
        {{"-l", "-hostfile"}, 0x20000, 0x200, 0},
        {{"-p"}, 0, 0x200 | 0x100, 0x200000},
    };
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            StartUp s(c.words);
            EXPECT_EQ(s.opt.options & c.set, c.set) << std::hex << s.opt.options;
            EXPECT_EQ(s.opt.options & c.clear, 0u) << std::hex << s.opt.options;
            EXPECT_EQ(s.st.headExtOption, c.headExt);
        });
    }
}

TEST(TarvoStartUp, JobGroupDisplay)
{
    testsupport::expectInChild([] {
        StartUp s({"-A"});
        EXPECT_EQ(s.st.showJobGroups, 0);   // plain batch mode
        EXPECT_STREQ(s.opt.jobName, "/");
    });
    testsupport::expectInChild([] {
        StartUp s({"-A"}, {{"ZUK_MODE", "qo"}});
        EXPECT_EQ(s.st.showJobGroups, 1);
    });
    testsupport::expectInChild([] {
        StartUp s({"-J", "/g"});
        EXPECT_EQ(s.st.showJobGroups, 1);
    });
}

TEST(TarvoStartUp, DefaultFormat)
{
    struct Case {
        std::vector<std::string> words;
        const char *format;
        int ignore;
    } cases[] = {
        {{}, "jobid stat", 0},
        {{"-w"}, nullptr, 0},
        {{"-p"}, nullptr, 1},
        {{"-plan"}, nullptr, 0},
        {{"-l"}, "jobid stat", 0},
        {{"-o", "user"}, "user", 0},
    };
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            StartUp s(c.words, {{"ZUK_TARVO_FORMAT", "jobid stat"}});
            EXPECT_STREQ(s.opt.formatString, c.format);
            EXPECT_EQ(ignore_formatstring_in_env, c.ignore);
        });
    }
}

TEST(TarvoStartUp, RequestedIdsByCluster)
{
    testsupport::expectInChild([] {
        StartUp s({"12", "13@cluster1", "14@cR"});   // on cluster1
        ASSERT_EQ(numLocalIdandCluster, 2);
        EXPECT_EQ(localIdandClusterArray[0].jobId, 12);
        EXPECT_EQ(localIdandClusterArray[1].index, 1);
        ASSERT_EQ(numSrcIdandCluster, 1);
        EXPECT_STREQ(srcIdandClusterArray[0].clusterName, "cR");
        EXPECT_EQ(srcIdandClusterArray[0].jobId, 14);
        EXPECT_EQ(srcIdandClusterArray[0].index, 2);
        EXPECT_EQ(s.st.singleJobId, 0);
        ASSERT_NE(numJobs, nullptr);
        EXPECT_EQ(numJobs[2], 0);
    });
    // A cluster named by -m takes every id.
    testsupport::expectInChild([] {
        StartUp s({"-m", "cR", "12", "14@cX"});   // cR is a cluster
        EXPECT_EQ(clusterSpecified, 1);
        EXPECT_EQ(numLocalIdandCluster, 2);
        EXPECT_EQ(numSrcIdandCluster, 0);
        EXPECT_STREQ(s.opt.sourceClusterName[1], "cR");
    });
    testsupport::expectInChild([] {
        StartUp s({"77"});
        EXPECT_EQ(s.st.singleJobId, 77);
    });
}

int listenOn(uint16_t *port)
{
    struct sockaddr_in addr;
    int fd = peers::listenLoopback(4, &addr);
    *port = ntohs(addr.sin_port);
    return fd;
}

TEST(TarvoStartUp, AnalyticsConnection)
{
    struct Case {
        const char *functions;
        const char *scheme;    // nullptr: no server listens
        unsigned int wanted;
        int fd;                // -2 HTTPS, 0 a channel, -1 none
    } cases[] = {
        {"ENERGY", "", KL_ENERGY, 0},
        {"vuskio energy", "https://", KL_ENERGY | KL_VUSKIO, -2},
        {"all", nullptr, 0xffffffffu, -1},
        {"other", "", 0, -1},
    };
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            uint16_t port = 1;
            int fd = c.scheme != nullptr ? listenOn(&port) : -1;
            std::string server = std::string(c.scheme ? c.scheme : "") + "127.0.0.1:" + std::to_string(port);
            StartUp s({}, {}, std::string("ZOR_QUERY_KL_FUNCTIONS=\"") + c.functions + "\"\nZOR_QUERY_KL_SERVERS=" +
                                  server + "\n");
            EXPECT_EQ(queryKLFor, c.wanted) << c.functions;
            if (c.fd == 0) {
                EXPECT_GE(kelvaneFd, 0);
                EXPECT_STREQ(tmpUrl, "");   // plain mode
            } else {
                EXPECT_EQ(kelvaneFd, c.fd);
            }
            if (c.fd == -2) {
                EXPECT_EQ(std::string(tmpUrl), server);   // the base URL
            }
            if (c.wanted == 0) {
                EXPECT_EQ(tmpUrl, nullptr);
            }
            if (fd >= 0)
                close(fd);
        });
    }
}

}  // namespace
