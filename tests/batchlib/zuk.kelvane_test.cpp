// The analytics service: the feature words, the server list, the connection
// to the first reachable server against listening sockets on 127.0.0.1, and
// one HTTP exchange at a time against Python's http.server.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "lib.channel.h"
#include "peers/kelvane_peer.h"
#include "zuk.kelvane.h"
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
    transport::ClosedPort refused;
    uint16_t closed = refused.port();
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

TEST(AnalyticsService, ServerList)
{
    EXPECT_EQ(readKelvaneConf(NULL), nullptr);
    listHeader *list = readKelvaneConf("a:1 https://b:2 c x:");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name, "kelvaneInfo");
    std::vector<std::string> seen;
    for (listEntry *p = list->forw; p != (listEntry *)list; p = p->forw) {
        struct kelvaneInfo *e = (struct kelvaneInfo *)p;
        seen.push_back(std::string(e->host) + "|" + std::to_string(e->port) + "|" + e->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a|1|a:1", "b|2|https://b:2", "x|0|x:"}));
    listDestroy(list, [](listEntry *e) { free(e); });
    // A host of 1024 characters is taken, one of 1025 skipped.
    std::string h1024(1024, 'h');
    list = readKelvaneConf((h1024 + ":5 " + h1024 + "h:6").c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numEnts, 1);
    listDestroy(list, [](listEntry *e) { free(e); });
}

// A channel to the peer through the configured server list.
int connectTo(const peers::KelvanePeer &peer, std::unique_ptr<transport::Conf> *conf)
{
    *conf = std::make_unique<transport::Conf>("ZOR_QUERY_KL_SERVERS=127.0.0.1:" + std::to_string(peer.port()) + "\n");
    (*conf)->start();
    char host[1025], url[4096];
    int port = 0;
    return connKL(host, &port, url);
}

const char kHeader[] = "POST /vantle/events HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";

TEST(AnalyticsService, OneExchange)
{
    std::string big(10000, 'x');
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = (char)('a' + i % 26);
    struct Case {
        const char *name;
        std::string reply;
        const char *body;   // nullptr: no body
        const char *log;    // a text the log must hold
    } cases[] = {
        {"whole", R"({"status":200,"body":"{\"ok\":1}"})", "{\"ok\":1}", nullptr},
        {"spread", R"({"body":")" + big + R"(","chunks":[3000,3000]})", big.c_str(), nullptr},
        {"past its length", R"({"body":"abcdefgh","length":5})", "abcde", nullptr},
        {"empty", R"({"body":""})", "", nullptr},
        {"status 500", R"({"status":500,"body":"{}"})", nullptr, nullptr},
        {"no length", R"({"body":"{}","length":null})", nullptr, "readBlockFromKL parse http fail!"},
        {"bad length", R"({"body":"{}","length":"12x"})", nullptr, "parse http fail!"},
        {"short body", R"({"body":"0123456789","length":100})", nullptr, nullptr},
        {"closed before replying", R"({"hangup":true})", nullptr, "the connection is closed by Kelvane"},
    };
    // One server answers the cases in turn, each on a connection of its own.
    std::string script = R"({"replies":[)";
    for (const Case &c : cases)
        script += (&c == cases ? "" : ",") + c.reply;
    peers::KelvanePeer peer(script + "]}");
    ASSERT_TRUE(peer.ok());
    testsupport::expectInChild([&] {
        std::unique_ptr<transport::Conf> conf;
        int chan = connectTo(peer, &conf);
        snprintf(httpHeader, sizeof(httpHeader), "%s", kHeader);
        kelvaneReq = strdup("{\"reqEvents\":{\"cluster\":\"c1\"}}");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            if (chan < 0) {
                char host[1025], url[4096];
                int port = 0;
                chan = connKL(host, &port, url);
            }
            ASSERT_GE(chan, 0);
            testsupport::LogCapture log;
            int capacity = 0;
            char *body = getBlockFromKL(chan, &capacity, NULL);
            std::string logged = log.text();
            if (c.body == nullptr) {
                EXPECT_EQ(body, nullptr);
            } else {
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(std::string(body), c.body);
                EXPECT_EQ(capacity % 4096, 0);
                EXPECT_GT(capacity, (int)strlen(c.body));
            }
            if (c.log != nullptr) {
                EXPECT_NE(logged.find(c.log), std::string::npos) << logged;
            }
            free(body);
            chanClose_(chan);
            chan = -1;
        }
        free(kelvaneReq);
        kelvaneReq = NULL;
    });
    std::vector<peers::KelvaneRequest> seen = peer.requests();
    ASSERT_EQ(seen.size(), sizeof(cases) / sizeof(cases[0]));
    for (const peers::KelvaneRequest &r : seen) {
        EXPECT_EQ(r.line, "POST /vantle/events HTTP/1.1");
        EXPECT_EQ(r.header("Content-Length"), "30");
        EXPECT_EQ(r.body, "{\"reqEvents\":{\"cluster\":\"c1\"}}");
    }
}

// A failed reply asking to close (any case) closes the caller's channel
// through readBlockFromKL_, never through readBlockFromKL; two requests on
// one kept-open connection each get their reply.
TEST(AnalyticsService, FailedReplyThatCloses)
{
    peers::KelvanePeer peer(R"({"replies":[{"body":"one"},{"status":500,"headers":{"CONNECTION":"CLOSE"}},)"
                            R"({"status":503,"headers":{"Connection":"keep-alive, Close"}}]})");
    ASSERT_TRUE(peer.ok());
    testsupport::expectInChild([&] {
        std::unique_ptr<transport::Conf> conf;
        int chan = connectTo(peer, &conf);
        ASSERT_GE(chan, 0);
        const char request[] = "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\n{}";
        int capacity = 0;
        ASSERT_EQ(klWrite_(chan, request, (int)strlen(request)), 0);
        char *body = readBlockFromKL_(&chan, &capacity);
        ASSERT_NE(body, nullptr);
        EXPECT_STREQ(body, "one");
        free(body);
        ASSERT_EQ(klWrite_(chan, request, (int)strlen(request)), 0);
        EXPECT_EQ(readBlockFromKL(chan, &capacity), nullptr);
        EXPECT_GE(chan, 0);
        EXPECT_GE(chanSock_(chan), 0);
        chanClose_(chan);
        // The server closed; a fresh connection for the third reply.
        chan = connectTo(peer, &conf);
        ASSERT_GE(chan, 0);
        ASSERT_EQ(klWrite_(chan, request, (int)strlen(request)), 0);
        EXPECT_EQ(readBlockFromKL_(&chan, &capacity), nullptr);
        EXPECT_EQ(chan, -1);
    });
    EXPECT_EQ(peer.requests().size(), 3u);
}

// A request to a server that has gone fails, without SIGPIPE.
TEST(AnalyticsService, WriteToAGoneServer)
{
    testsupport::expectInChild([&] {
        transport::Conf conf("");
        conf.start();
        uint16_t port = 0;
        int fd = listenOn(&port);
        int chan = connectKLbyHost("127.0.0.1", port);
        ASSERT_GE(chan, 0);
        close(accept(fd, NULL, NULL));
        close(fd);
        usleep(50000);
        std::string request(1 << 20, 'r');
        EXPECT_EQ(klWrite_(chan, request.data(), (int)request.size()), -1);
        EXPECT_EQ(klWrite_(-1, "x", 1), -1);
        kelvaneReq = strdup("{}");
        httpHeader[0] = '\0';
        int capacity = 0;
        EXPECT_EQ(getBlockFromKL(chan, &capacity, NULL), nullptr);
        EXPECT_LT(chanSock_(chan), 0);   // closed by the failed request
        free(kelvaneReq);
        kelvaneReq = NULL;
        EXPECT_EQ(connectKLbyHost("no.such.host.invalid", 1), -1);
    });
}

TEST(AnalyticsService, ScrollIdAndHook)
{
    testsupport::expectInChild([&] {
        kelvaneReq = strdup("{\"reqEvents\":{\"cluster\":\"c1\"}}");
        EXPECT_EQ(inScroll_id(NULL), nullptr);
        // The id from the server goes in as an escaped JSON string.
        const char *id = "ab\"c\\d\n";
        char *text = inScroll_id(id);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "{\"reqEvents\":{\n\t\t\"scroll_id\":\t\"ab\\\"c\\\\d\\n\",\"cluster\":\"c1\"}}");
        cJSON *doc = cJSON_Parse(text);
        ASSERT_NE(doc, nullptr);
        EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(cJSON_GetObjectItem(doc, "reqEvents"), "scroll_id")), id);
        cJSON_Delete(doc);
        EXPECT_NE(inScroll_id("x"), nullptr);   // the previous result is released
        free(kelvaneReq);

        // One '{' only: no request goes out.
        kelvaneReq = strdup("{\"flat\":1}");
        EXPECT_EQ(inScroll_id("x"), nullptr);
        int capacity = 0;
        EXPECT_EQ(getBlockFromKL(-1, &capacity, "x"), nullptr);
        free(kelvaneReq);
        kelvaneReq = NULL;

        klGetDataFunc = [](int *cap, const char *scroll) -> char * {
            *cap = 7;
            return strdup(scroll != NULL ? scroll : "first");
        };
        char *page = getBlockFromKL(-1, &capacity, NULL);
        EXPECT_STREQ(page, "first");
        EXPECT_EQ(capacity, 7);
        free(page);
        klGetDataFunc = NULL;
    });
}

}  // namespace
