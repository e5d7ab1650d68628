#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/vorn_client.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.ports.h"

using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// Owns the directory and its zor.conf, so it has to stay alive until the child has run. The
// caller's lines follow the common settings.
struct ConfDir {
    TempDir dir;
    explicit ConfDir(const std::string &lines)
    {
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\n" + lines);
    }
};

// Ports as the host reads them; -1 stands for "0 with batch error 56".
const int NOT_REGISTERED = -1;

// Ports arrive in network byte order. For NOT_REGISTERED the error number is read as well, so
// callers clear zukerrno beforehand; an expected plain 0 leaves the error unchecked.
void expectPort(uint16_t port, int expected, const char *what)
{
    SCOPED_TRACE(what);
    if (expected == NOT_REGISTERED) {
        EXPECT_EQ(port, 0);
        EXPECT_EQ(zukerrno, ZUKE_SERVICE);
    } else {
        EXPECT_EQ(ntohs(port), expected);
    }
}

}  // namespace

TEST(DaemonPorts, MasterBatchAndQueryPorts)
{
    // The batch port is cut to 16 bits: -5 becomes 65536 - 5 = 65531, and 65536 becomes 0, which
    // counts as not registered. A query port of 0 or one that is no number falls back to the batch
    // port and also turns the enhanced flag off. Port 40000 applies in debug mode when the batch
    // port is unset, not when it is set to 0.
    struct {
        std::string conf;
        int batch, query, enh;
    } cases[] = {
        {"ZUK_KVD_PORT=6881\nZUK_QUERY_PORT=6882\nZUK_QUERY_PORT_ENH=Y\n", 6881, 6882, 1},
        {"ZUK_KVD_PORT=6881\nZUK_QUERY_PORT=6882\nZUK_QUERY_ENH=y\n", 6881, 6882, 1},
        {"ZUK_KVD_PORT=6881\nZUK_QUERY_PORT=6882\n", 6881, 6882, 0},
        {"ZUK_KVD_PORT=6881\nZUK_QUERY_PORT=0\nZUK_QUERY_PORT_ENH=y\n", 6881, 6881, 0},
        {"ZUK_KVD_PORT=6881\nZUK_QUERY_PORT=six\nZUK_QUERY_PORT_ENH=y\n", 6881, 6881, 0},
        {"ZUK_KVD_PORT=-5\n", 65531, 65531, 0},
        {"ZUK_KVD_PORT=65536\n", NOT_REGISTERED, NOT_REGISTERED, 0},
        {"ZUK_KVD_PORT=0\nZUK_DEBUG=1\n", NOT_REGISTERED, NOT_REGISTERED, 0},
        {"ZUK_DEBUG=1\n", 40000, 40000, 0},
        {"ZUK_DEBUG=1\nZUK_QUERY_PORT=6882\n", 40000, 6882, 0},
        {"", NOT_REGISTERED, NOT_REGISTERED, 0},   // no service "korvend" on this host
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.conf);
        ConfDir conf(c.conf);
        expectInChild([&] {
            setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
            ASSERT_EQ(zuk_init("tarvo"), 0);
            // Cleared after zuk_init, so that an error seen below comes from the lookups.
            zukerrno = 0;
            expectPort(get_kvd_port(), c.batch, "batch");
            expectPort(get_kvd_queryport(), c.query, "query");
            EXPECT_EQ(isQueryPortEnh(), c.enh);
        });
    }
}

TEST(DaemonPorts, CachedOnceKnown)
{
    ConfDir conf("ZUK_KVD_PORT=6881\nZUK_JWD_PORT=7100\nZOR_PROXY_PORT=9999\nZUK_QUELWIN_PORT=9100\n");
    expectInChild([&] {
        setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
        ASSERT_EQ(zuk_init("tarvo"), 0);
        uint16_t ports[] = {get_kvd_port(), get_kvd_queryport(), get_jwd_port(), get_proxy_port(), getQwPort()};
        for (int r : {ZP_ZUK_KVD_PORT, ZP_ZUK_JWD_PORT, ZP_ZOR_PROXY_PORT, ZP_ZUK_QUELWIN_PORT}) {
            // The old values are heap memory owned by the table, so each is freed and replaced by
            // another heap string. A lookup that read its parameter again would now give port 1.
            free(zukParams[r].paramValue);
            zukParams[r].paramValue = strdup("1");
        }
        EXPECT_EQ(get_kvd_port(), ports[0]);
        EXPECT_EQ(get_kvd_queryport(), ports[1]);
        EXPECT_EQ(get_jwd_port(), ports[2]);
        EXPECT_EQ(get_proxy_port(), ports[3]);
        EXPECT_EQ(getQwPort(), ports[4]);
        // No query port is configured, so the cached value is the batch port.
        EXPECT_EQ(ntohs(ports[1]), 6881);
    });
}

TEST(DaemonPorts, SlavePolicyBrokerAndProxyPorts)
{
    // Unlike the batch port, a slave port of -3 is refused instead of wrapping around. Broker and
    // proxy ports give a plain 0 for bad values.
    struct {
        std::string conf;
        int hvd, jwd, qw, proxy;
    } cases[] = {
        {"ZUK_HVD_PORT=7000\nZUK_JWD_PORT=7100\nZUK_QUELWIN_PORT=9100\nZOR_PROXY_PORT=99\n", 7000, 7100, 9100, 99},
        {"ZUK_HVD_PORT=0\nZUK_JWD_PORT=0\nZUK_QUELWIN_PORT=0\nZOR_PROXY_PORT=0\n", NOT_REGISTERED, NOT_REGISTERED, 0, 0},
        {"ZUK_HVD_PORT=-3\nZUK_JWD_PORT=65536\nZUK_QUELWIN_PORT=-1\nZOR_PROXY_PORT=x\n", NOT_REGISTERED,
         NOT_REGISTERED, 0, 0},
        {"", NOT_REGISTERED, 0, 0, 0},   // no service "halvend"; an unset policy port is no error
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.conf);
        ConfDir conf(c.conf);
        expectInChild([&] {
            setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
            ASSERT_EQ(zuk_init("tarvo"), 0);
            zukerrno = 0;
            expectPort(get_hvd_port(), c.hvd, "hvd");
            zukerrno = 0;
            expectPort(get_jwd_port(), c.jwd, "jwd");
            if (c.jwd == 0) {
                // An unset port and a refused one both return 0, so the error number is what tells
                // them apart.
                EXPECT_EQ(zukerrno, 0);
            }
            zukerrno = 0;
            expectPort(getQwPort(), c.qw, "broker");
            expectPort(get_proxy_port(), c.proxy, "proxy");
        });
    }
}

TEST(DaemonPorts, LookupsLoadTheTableWhenNeeded)
{
    ConfDir conf("ZUK_KVD_PORT=6881\nZUK_JWD_PORT=7100\n");
    expectInChild([&] {
        setenv("ZOR_ENVDIR", conf.dir.path().c_str(), 1);
        // No zuk_init came before, so this lookup has to load the parameters itself.
        EXPECT_EQ(ntohs(get_kvd_port()), 6881);
        EXPECT_EQ(ntohs(get_jwd_port()), 7100);
    });
    TempDir empty;
    expectInChild([&] {
        setenv("ZOR_ENVDIR", empty.path().c_str(), 1);
        // The directory has no zor.conf. The failure value is compared as returned, without byte
        // swapping, and differs from the 0 of an unregistered port.
        EXPECT_EQ(get_kvd_port(), ZUK_PORT_LOAD_FAILED);
        EXPECT_EQ(get_jwd_port(), ZUK_PORT_LOAD_FAILED);
    });
}

TEST(DaemonPorts, BrokerHost)
{
    expectInChild([] {
        peers::VornFixture fixture;
        fixture.masterName = "localhost";
        peers::VornPeer daemon(fixture);
        peers::VornClient client(daemon.port());
        // Unset and the exact word ZUK_MASTER both mean the master's host as the daemon reports
        // it. The match is case-sensitive, so zuk_master is taken as a host name.
        const char *values[] = {NULL, "ZUK_MASTER", "zuk_master", "qw1"};
        const char *expect[] = {"localhost", "localhost", "zuk_master", "qw1"};
        for (int i = 0; i < 4; i++) {
            zukParams[ZP_ZUK_QUELWIN_HOST].paramValue = (char *)values[i];
            EXPECT_STREQ(getQwHost(), expect[i]);
        }
        zukParams[ZP_ZUK_QUELWIN_HOST].paramValue = NULL;
    });
}

// The load records come from the load-information daemon.
TEST(QueryProxies, UsableHostsNamedByTheKeyOnce)
{
    expectInChild([] {
    peers::VornFixture fixture;
    fixture.masterName = "localhost";
    const char *names[] = {"p1.example.com", "p2.example.com", "down.example.com", "P3.example.com"};
    for (int i = 0; i < 4; i++) {
        peers::VornLoad load;
        load.name = names[i];
        load.status = {i == 2 ? ZO_HOST_STATUS_SKIP : 0};
        fixture.loads.push_back(load);
    }
    peers::VornPeer daemon(fixture);
    peers::VornClient client(daemon.port());

    // Names match without regard to case and with or without the domain, but an entry keeps the
    // spelling of the key: p3 finds P3.example.com and stays p3. Of several spellings for one host
    // the first is kept.
    struct {
        const char *hosts;
        std::vector<std::string> expect;
    } cases[] = {
        {"p1 p2.example.com", {"p1", "p2.example.com"}},
        {"p1 p1.example.com P1", {"p1"}},           // one host named three ways
        {"down p3 nowhere", {"p3"}},                // skipped and unknown hosts add nothing
        {"nowhere", {}},
        {"   ", {}},
        {"", {}},
        {NULL, {}},
    };
    char *saved = zukParams[ZP_ZOR_PROXY_HOSTS].paramValue;
    for (auto &c : cases) {
        SCOPED_TRACE(c.hosts ? c.hosts : "(null)");
        zukParams[ZP_ZOR_PROXY_HOSTS].paramValue = (char *)c.hosts;
        // Starting at -1 shows that the call writes the count even when it finds nothing.
        int count = -1;
        struct proxyEntry **list = get_proxy_list(&count);
        ASSERT_EQ(count, (int)c.expect.size());
        EXPECT_EQ(list == NULL, c.expect.empty());
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(list[i]->host, c.expect[i]);
            EXPECT_EQ(list[i]->status, PROXY_USABLE);
        }
        // The list belongs to the caller. This also runs with NULL and 0 for the cases without a
        // match.
        clear_proxylist(list, count);
    }
    // The options of the load request, its second word.
    auto reqs = daemon.requests();
    ASSERT_FALSE(reqs.empty());
    const std::string &body = reqs.back().body;
    ASSERT_GE(body.size(), 8u);
    // Offset 4 skips the first 32-bit word; the second is in network byte order.
    EXPECT_EQ((int)ntohl(*(const uint32_t *)(body.data() + 4)), ZUK_PROXY_LOAD_OPTIONS);

    // No load answer: no proxies.
    peers::VornBehaviour refuse;
    refuse.status = 9;
    daemon.behave(2, refuse);
    zukParams[ZP_ZOR_PROXY_HOSTS].paramValue = (char *)"p1";
    int count = -1;
    EXPECT_EQ(get_proxy_list(&count), nullptr);
    EXPECT_EQ(count, 0);
    zukParams[ZP_ZOR_PROXY_HOSTS].paramValue = saved;
    clear_proxylist(NULL, 0);
    });
}
