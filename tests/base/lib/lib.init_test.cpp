#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "lib.init.h"
#include "lib.initenv.h"
#include "lib.osal.h"
#include "lib.param.h"
#include "param_rows.h"
#include "peers/vorn_peer.h"
#include "sleep_record.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Tests that fetch the configuration from the master's daemon run in a
// private /etc whose hosts file names the local host on the loopback.
bool inTestHosts()
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return false;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n127.0.0.1 hostA.example.com hostA\n");
    return true;
}

// The master's daemon answering the configuration request with text
// (NULL: no text); the rows send the client to it.
struct MasterDaemon {
    peers::VornPeer peer;
    static peers::VornFixture withText(const char *text)
    {
        peers::VornFixture f;
        f.masterName = "hostA.example.com";
        f.confText = text != NULL ? text : "";
        return f;
    }
    explicit MasterDaemon(const char *text) : peer(withText(text))
    {
        // The rows stand in for initenv_, which also makes the channel table.
        osInit_();
        setRow(GP_ZOR_VORN_PORT, std::to_string(peer.port()).c_str());
        setRow(GP_ZOR_API_RECVTIMEOUT, "1");
    }
    // The file names asked for, from the request bodies.
    std::vector<std::string> fileNames()
    {
        std::vector<std::string> names;
        for (const auto &r : peer.requests())
            if (r.code == 19 && r.body.size() >= 4) {
                uint32_t len = ((uint32_t)(uint8_t)r.body[0] << 24) | ((uint32_t)(uint8_t)r.body[1] << 16) |
                               ((uint32_t)(uint8_t)r.body[2] << 8) | (uint8_t)r.body[3];
                names.push_back(r.body.substr(4, len));
            }
        return names;
    }
};

} // namespace

TEST(ConfFromMaster, AskedOnlyWhenGetConfIsVorn)
{
    static const struct {
        int voq;
        const char *zor, *voqValue;
        int callvorn, want;
    } cases[] = {
        {0, "vorn", NULL, 1, 1}, {0, "VORN", "no", 1, 1}, {0, NULL, "VORN", 1, 1},
        {1, "VORN", "no", 1, 0}, {1, NULL, "Vorn", 1, 1}, {0, "VORN", NULL, 0, 0},
        {0, "file", NULL, 1, 0},
    };
    for (const auto &c : cases) {
        expectInChild([&] {
            voqEnabled = c.voq;
            setRow(GP_ZOR_GET_CONF, c.zor);
            setRow(GP_VOQ_GET_CONF, c.voqValue);
            setCallvorn(c.callvorn);
            EXPECT_EQ(getConfFromVorn(), c.want);
            clearTable(genParams_);
        });
    }
}

TEST(ConfFromMaster, FillsOnlyTheRowsLeftEmpty)
{
    if (!inTestHosts())
        return;
    expectInChild([] {
        voqEnabled = 0;
        setRow(GP_ZOR_SERVER_HOSTS, "hostA");
        setRow(GP_ZOR_LOGDIR, "/local/log");
        MasterDaemon master("# master's copy\n"
                            "ZOR_ENABLE_VOQ=N\n"
                            "ZOR_LOGDIR=/master/log\n"
                            "ZOR_RSH=\"ssh -x\"\n"
                            "MY_KEY=master\n"
                            "UNKNOWN=1\n");
        struct config_param mine[] = {{"MY_KEY", NULL}, {NULL, NULL}};
        EXPECT_EQ(readvornconfenv(genParams_, mine), 0);
        EXPECT_STREQ(genParams_[GP_ZOR_LOGDIR].paramValue, "/local/log");
        EXPECT_STREQ(genParams_[GP_ZOR_RSH].paramValue, "ssh -x");
        EXPECT_STREQ(mine[0].paramValue, "master");
        // Asked by the local name and as the server host: the same daemon.
        ASSERT_FALSE(master.fileNames().empty());
        for (const std::string &name : master.fileNames())
            EXPECT_EQ(name, "zor.conf");
        EXPECT_FALSE(master.peer.requests()[0].tcp);
        clearTable(mine);
        clearTable(genParams_);
    });
}

TEST(ConfFromMaster, FailuresAndTheirNumbers)
{
    if (!inTestHosts())
        return;
    expectInChild([] {
        voqEnabled = 0;
        MasterDaemon master("ZOR_RSH=rsh\n");
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_SERVER_HOSTS_CONF);
        EXPECT_EQ(master.peer.count(19), 0);
        voqEnabled = 1;
        setVoqMode();
        setRow(GP_ZOR_SERVER_HOSTS, "");
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_VOQ_MASTER_LIST);
        clearTable(genParams_);
    });
    expectInChild([] {
        voqEnabled = 0;
        setRow(GP_ZOR_MASTER_LIST, "hostA");
        MasterDaemon master(NULL);  // an answer without text
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_INTERNAL);
        clearTable(genParams_);
    });
    expectInChild([] {
        voqEnabled = 0;
        setRow(GP_ZOR_MASTER_LIST, "hostA");
        setRow(GP_ZOR_GETCONF_MAX, "many");  // not a number: the default holds
        MasterDaemon master("ZOR_RSH=rsh\nZOR_AUTH =x\nZOR_LOGDIR=/m\n");
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
        EXPECT_EQ(errLineNum_, 2);
        EXPECT_STREQ(genParams_[GP_ZOR_LOGDIR].paramValue, "/m");
        EXPECT_EQ(getvornconfTries, 90);
        clearTable(genParams_);
    });
}

TEST(ConfFromMaster, VoqSettingMustMatchTheMaster)
{
    if (!inTestHosts())
        return;
    TempDir dir;
    std::string logPath = dir.file("stderr");
    expectInChild([&] {
        FILE *err = freopen(logPath.c_str(), "w", stderr);
        ASSERT_NE(err, nullptr);
        _zo_openlog("zotest", NULL, 1, "LOG_DEBUG");
        voqEnabled = 1;
        setRow(GP_ZOR_SERVER_HOSTS, "hostA");
        MasterDaemon master("ZOR_ENABLE_VOQ=n\nZOR_RSH=rsh\n");
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        ASSERT_FALSE(master.fileNames().empty());
        EXPECT_EQ(master.fileNames()[0], "voq.conf");
        EXPECT_STREQ(genParams_[GP_ZOR_RSH].paramValue, "rsh");
        fflush(stderr);
        std::string log = testsupport::readFile(logPath);
        EXPECT_NE(log.find("readvornconfenv(): The administrator has disabled VOQ for this cluster. "
                           "You cannot enable VOQ on a compute host only. Modify ZOR_ENABLE_VOQ in "
                           "zor.conf on this host to match what is set on the master host for this "
                           "cluster (ZOR_ENABLE_VOQ=N)."), std::string::npos) << log;
        clearTable(genParams_);
    });
}

// Each retry waits ten seconds.
TEST(ConfFromMaster, RetriesTenSecondsApartThenGivesUp)
{
    if (!inTestHosts())
        return;
    expectInChild([] {
        voqEnabled = 0;
        setRow(GP_ZOR_SERVER_HOSTS, "hostA");
        setRow(GP_ZOR_GETCONF_MAX, "2");
        setRow(GP_ZOR_CALL_VORN_WITH_TCP, "Y");
        MasterDaemon master("ZOR_RSH=rsh\n");
        peers::VornBehaviour silent;
        silent.drop = true;
        master.peer.behave(19, silent);
        sleeps::Record rec;
        EXPECT_EQ(readvornconfenv(genParams_, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_SERVER_HOSTS_CONF);
        // The setting sends every request over TCP, the master found first.
        auto reqs = master.peer.requests();
        ASSERT_FALSE(reqs.empty());
        EXPECT_EQ(reqs.front().code, 5);
        EXPECT_EQ(master.peer.count(19), 3);
        for (const auto &r : reqs)
            EXPECT_TRUE(r.tcp);
        EXPECT_EQ(rec.slept(), (std::vector<long>{10000, 10000}));
        EXPECT_EQ(getvornconfTries, 2);
        EXPECT_STREQ(genParams_[GP_VOQ_GETCONF_MAX].paramValue, "2");
        clearTable(genParams_);
    });
}

TEST(NameService, StartsOnceWithTheActiveSide)
{
    TempDir voqConf;
    expectInChild([&] {
        voqEnabled = 1;
        setRow(GP_ZOR_CONFDIR, "/zor/conf");
        setRow(GP_VOQ_CONFDIR, voqConf.path().c_str());  // holds no hosts file
        setRow(GP_ZOR_HOST_CACHE_PTTL, "100");
        setRow(GP_VOQ_HOST_CACHE_PTTL, "200");
        setRow(GP_ZOR_HOST_CACHE_NTTL, "30");
        setRow(GP_ZOR_DUALSTACK_PREFER_IPV6, "y");
        setRow(GP_ZOR_HOST_NET_FILTER, "10.0.0.0/8");
        setRow(GP_ZUK_SHAREDIR, "/share");
        setRow(GP_ZOR_DNS_CACHE, "Y");
        setRow(GP_ZOR_STRIP_DOMAIN, ".example.com");
        ns_init_wrapper();
        // IPv6 support is off: no dual-stack preference.
        EXPECT_EQ(testsupport::hostCacheSettings(),
                  "ns_logIPv6Options: preferDualStack = <0> hostCacheDisable = <0> dhcpEnv =<0> "
                  "hostCachePttl = <200> hostCacheNttl = <30>");
        char path[4096];
        getDNSCachingFilePath(path, sizeof(path));
        EXPECT_STREQ(path, "/zor/conf/.hosts.dnscache");  // a shared configuration
        // A buffer too small for the path gets no cut path.
        char small[20];
        EXPECT_EQ(getDNSCachingFilePath(small, sizeof(small)), -1);
        EXPECT_STREQ(small, "");
        EXPECT_EQ(getLasLogMsg(), nullptr);              // the mask is valid
        // A second start changes nothing.
        setRow(GP_VOQ_HOST_CACHE_PTTL, "300");
        ns_init_wrapper();
        EXPECT_NE(testsupport::hostCacheSettings().find("hostCachePttl = <200>"), std::string::npos);
        EXPECT_STREQ(stripDomainList_, "\x0c" ".example.com");  // packed: length byte, domain
        free(stripDomainList_);
        clearTable(genParams_);
    });
    voqConf.write("hosts", "127.0.0.1 localhost\n");
    expectInChild([&] {
        voqEnabled = 1;
        setRow(GP_ZOR_CONFDIR, "/zor/conf");
        setRow(GP_VOQ_CONFDIR, voqConf.path().c_str());
        setRow(GP_VOQ_ENABLE_SUPPORT_IPV6, "y");
        setRow(GP_VOQ_DUALSTACK_PREFER_IPV6, "y");
        ns_init_wrapper();
        char path[4096];
        getDNSCachingFilePath(path, sizeof(path));
        EXPECT_EQ(std::string(path), voqConf.path() + "/.hosts.dnscache");
        EXPECT_NE(testsupport::hostCacheSettings().find("preferDualStack = <1>"), std::string::npos);
        clearTable(genParams_);
    });
    expectInChild([] {
        setDisableDNSCache(1);
        ns_init_wrapper();
        char path[4096];
        getDNSCachingFilePath(path, sizeof(path));
        EXPECT_STREQ(path, "/.hosts.dnscache");  // never configured
        EXPECT_NE(testsupport::hostCacheSettings().find("hostCachePttl = <86400>"), std::string::npos);
    });
}

// The whole road: initenv_ reads zor.conf, then the master's copy.
TEST(NameService, InitenvTakesTheRestFromTheMaster)
{
    if (!inTestHosts())
        return;
    expectInChild([&] {
        peers::VornPeer master(MasterDaemon::withText(
            "ZOR_SERVERDIR=/master/srv\nZOR_LOGDIR=/master/log\nZOR_ENABLE_VOQ=n\n"));
        TempDir dir;
        dir.write("zor.conf",
                  "ZOR_CONFDIR=/c\nZOR_ENABLE_VOQ=N\nZOR_GET_CONF=VORN\nZOR_SERVER_HOSTS=\"hostA hostB\"\n"
                  "ZOR_LOGDIR=/local/log\nZOR_LOG_MASK=LOG_DEBUG\n" + peers::vornConfLines(master.port()));
        ScopedEnv env("ZOR_ENVDIR", dir.path().c_str());
        ScopedEnv logdir("ZOR_LOGDIR", NULL);
        EXPECT_EQ(initenv_(NULL, NULL), 0);
        EXPECT_STREQ(genParams_[GP_ZOR_SERVERDIR].paramValue, "/master/srv");
        EXPECT_STREQ(genParams_[GP_ZOR_LOGDIR].paramValue, "/local/log");
        // Started with the configuration from the master: not shared, so
        // the DNS cache file is a temporary one.
        char path[4096];
        getDNSCachingFilePath(path, sizeof(path));
        EXPECT_EQ(std::string(path), std::string(getTempDir_()) + "/.hosts.dnscache");
        clearTable(genParams_);
    });
}
