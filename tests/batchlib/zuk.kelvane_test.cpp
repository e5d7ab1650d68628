// The analytics service at start-up: the feature words, and the connection
// to the first reachable server of the configured list, against listening
// sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "lib.channel.h"
#include "peers/sock_peers.h"
#include "transport_support.h"

namespace {

int listenOn(uint16_t *port)
{
    struct sockaddr_in addr;
    int fd = peers::listenLoopback(4, &addr);
    *port = ntohs(addr.sin_port);
    return fd;
}

TEST(AnalyticsService, FeatureWords)
{
    struct Case {
        const char *setting;
        const char *word;
        int valid;
    } cases[] = {{"energy vuskio", "ENERGY", 1}, {"Energy", "vuskio", 0}, {"all", "all", 1}, {nullptr, "energy", 0}};
    for (const Case &c : cases) {
        testsupport::expectInChild([&] {
            transport::Conf conf(c.setting ? std::string("ZOR_QUERY_KL_FUNCTIONS=\"") + c.setting + "\"\n" : "");
            conf.start();
            EXPECT_EQ(queryKLcmdValid(c.word), c.valid) << c.word;
        });
    }
}

TEST(AnalyticsService, FirstReachableServer)
{
    uint16_t closed = transport::closedPort();
    testsupport::expectInChild([&] {
        uint16_t open = 0;
        int fd = listenOn(&open);
        transport::Conf conf("ZOR_QUERY_KL_SERVERS=\"127.0.0.1:" + std::to_string(closed) + " nocolon https://127.0.0.1:" +
                             std::to_string(open) + " 127.0.0.1:1\"\n");
        conf.start();
        char host[1025] = "untouched", url[4096] = "untouched";
        int port = -1;
        int chan = connKL(host, &port, url);
        ASSERT_GE(chan, 0);
        EXPECT_STREQ(host, "127.0.0.1");
        EXPECT_EQ(port, open);
        EXPECT_EQ(std::string(url), "https://127.0.0.1:" + std::to_string(open));
        chanClose_(chan);
        close(fd);
    });
    // None reachable: -1, the last server tried in the places; none usable:
    // the places stay as they were.
    testsupport::expectInChild([&] {
        transport::Conf conf("ZOR_QUERY_KL_SERVERS=127.0.0.1:" + std::to_string(closed) + "\n");
        conf.start();
        char host[1025] = "", url[4096] = "";
        int port = -1;
        EXPECT_EQ(connKL(host, &port, url), -1);
        EXPECT_EQ(port, closed);
        EXPECT_EQ(std::string(url), "127.0.0.1:" + std::to_string(closed));
    });
    testsupport::expectInChild([&] {
        transport::Conf conf("ZOR_QUERY_KL_SERVERS=nocolon\n");
        conf.start();
        char host[1025] = "h", url[4096] = "u";
        int port = 7;
        EXPECT_EQ(connKL(host, &port, url), -1);
        EXPECT_STREQ(host, "h");
        EXPECT_EQ(port, 7);
    });
}

}  // namespace
