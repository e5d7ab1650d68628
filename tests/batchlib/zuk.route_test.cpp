#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "peers/batchd_peer.h"
#include "sleep_record.h"
#include "transport_support.h"
#include "zuk.master.h"
#include "zuk.route.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;
using transport::Request;

namespace {

const char BUSY[] = "ZOR is processing your request. Please wait ...\n";
const char DOWN[] = "ZOR is down. Please wait ...\n";
const char CONNECT_FAIL[] = "Cannot connect to ZOR. Please wait ...\n";
const char RETRY[] = "Batch system concurrent query limit exceeded ... ";

struct Call {
    int result = 0;
    ZORHeader hdr;
    std::string reply;
    std::string err;
    std::vector<long> slept;   // the pauses asked, in milliseconds
};

// callmaster for one request, with its standard error and pauses.
Call master(int opcode, const char *cluster = NULL, int *sock = NULL)
{
    Call c;
    Request req(opcode);
    c.hdr = req.hdr;
    char *reply = NULL;
    testing::internal::CaptureStderr();
    sleeps::Record rec;
    c.result = callmaster(cluster, req.data(), req.size(), &reply, &c.hdr, sock, 0, NULL);
    c.slept = rec.slept();
    c.err = testing::internal::GetCapturedStderr();
    if (reply != NULL && c.result > 0)
        c.reply.assign(reply, (size_t)c.result);
    free(reply);
    return c;
}

}  // namespace

TEST(Routing, QueryCodesAndHandshakePolicy)
{
    for (int op : {2, 3, 6, 48, 161, 226, 230, 234})
        EXPECT_EQ(isQueryReq(op), 1) << op;
    for (int op : {0, 1, 4, 29, 96, 229, 235, 1024})
        EXPECT_EQ(isQueryReq(op), 0) << op;

    struct {
        const char *conf;
        int op;
        int flag;
    } cases[] = {
        {"", 6, 0},
        {"", 96, CALL_SERVER_NO_HANDSHAKE},
        {"", 1, CALL_SERVER_NO_HANDSHAKE},
        {"ZUK_ENABLE_SUB_HANDSHAKE=Y\n", 1, 0},
        {"ZOR_VX=y\n", 6, CALL_SERVER_NO_HANDSHAKE},
        {"ZOR_VX=y\nZUK_ENABLE_SUB_HANDSHAKE=y\n", 1, CALL_SERVER_NO_HANDSHAKE},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.conf << c.op);
        Conf conf(c.conf);
        expectInChild([&] {
            conf.start();
            EXPECT_EQ(setHandShakeFlag(c.op), c.flag);
        });
    }
}

TEST(Routing, RetryStepSetting)
{
    struct {
        const char *conf;
        int step;
    } cases[] = {{"", 1}, {"ZUK_QUERY_RETRY_INTERVAL_STEP=4\n", 4}, {"ZUK_QUERY_RETRY_INTERVAL_STEP=0\n", 1},
                 {"ZUK_QUERY_RETRY_INTERVAL_STEP=two\n", 1}};
    for (auto &c : cases) {
        Conf conf(c.conf);
        expectInChild([&] {
            conf.start();
            EXPECT_EQ(kvdRetrySleep(), c.step) << c.conf;
        });
    }
}

TEST(Routing, BatchOrQueryPort)
{
    struct {
        const char *extra;
        int op;
        bool toQuery;
    } cases[] = {
        {"", 2, true},    // always the query port
        {"", 6, false},   // only with the enhancement
        {"ZUK_QUERY_ENH=Y\n", 6, true},
        {"ZUK_QUERY_PORT_ENH=y\n", 6, true},
        {"ZUK_QUERY_ENH=Y\n", 4, false},   // not a query
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << c.op);
        expectInChild([&] {
            BatchdPeer batch, query;
            Conf conf(portLine("ZUK_KVD_PORT", batch.port()) + portLine("ZUK_QUERY_PORT", query.port()) + c.extra);
            conf.start();
            EXPECT_EQ(master(c.op).result, 0);
            EXPECT_EQ(query.requests().size(), c.toQuery ? 1u : 0u);
            EXPECT_EQ(batch.requests().size(), c.toQuery ? 0u : 1u);
        });
    }
}

TEST(Routing, QueryLimitRefusalsCountDown)
{
    expectInChild([&] {
        BatchdPeer peer;
        for (int i = 0; i < 3; i++)
            peer.push(codeAnswer(i == 1 ? BATCHD_QUERY_LIMIT2 : BATCHD_QUERY_LIMIT, "refused"));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        setenv("ZUK_NTRIES", "3", 1);
        conf.start();
        Call c = master(6);
        // Three refusals: the message each time, two growing sleeps, then
        // a newline and the last refusal.
        EXPECT_EQ(c.hdr.opcode, BATCHD_QUERY_LIMIT);
        EXPECT_EQ(c.reply, "refused");
        EXPECT_EQ(c.err, std::string(RETRY) + "retrying in 1 second(s).\n" + RETRY + "retrying in 2 second(s).\n" +
                             RETRY + "\n");
        EXPECT_EQ(c.slept, (std::vector<long>{1000, 2000}));
        EXPECT_EQ(peer.requests().size(), 3u);
    });
}

TEST(Routing, QueryLimitRetriedUntilAnswered)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(codeAnswer(BATCHD_QUERY_LIMIT));
        peer.push(codeAnswer(0, "jobs"));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()) + "ZUK_KVD_QUERY_RETRY_MSG=\"Busy, later.\"\n");
        conf.start();   // ZUK_NTRIES unset: unlimited
        Call c = master(6);
        EXPECT_EQ(c.result, 4);
        EXPECT_EQ(c.reply, "jobs");
        EXPECT_EQ(c.err, "Busy, later.\n");   // replaced text, no countdown line
        // A submission refused so is returned at once.
        peer.push(codeAnswer(BATCHD_QUERY_LIMIT));
        c = master(1);
        EXPECT_EQ(c.result, 0);
        EXPECT_EQ(c.hdr.opcode, BATCHD_QUERY_LIMIT);
        EXPECT_EQ(c.err, "");
        EXPECT_EQ(peer.requests().size(), 3u);
    });
}

TEST(Routing, DownMasterRetriedWithFreshNames)
{
    transport::ClosedPort closed;
    Conf conf(portLine("ZUK_KVD_PORT", closed.port()) + "ZUK_API_CONNTIMEOUT=0\n");
    expectInChild([&] {
        setenv("ZUK_NTRIES", "3", 1);
        conf.start();
        ASSERT_NE(_cacheMasterName(), nullptr);
        int asked = conf.vorn->count(5);
        Call c = master(6);
        EXPECT_EQ(c.result, -1);
        EXPECT_EQ(zukerrno, ZUKE_CONN_REFUSED);
        EXPECT_EQ(c.err, std::string(DOWN) + DOWN);   // between passes only
        EXPECT_EQ(c.slept, (std::vector<long>{1000, 1000}));   // a second per pause, also with a time-out of 0
        EXPECT_EQ(conf.vorn->count(5) - asked, 2); // the cache was cleared after each failure
    });
}

TEST(Routing, BusyAndEarlyCloseWithoutHandshake)
{
    expectInChild([&] {
    BatchdPeer peer;
    PeerAnswer stall = codeAnswer(0, "late");
    stall.delayMs = 1200;   // past the receive time-out, answered before the next pass waits long
    PeerAnswer hangUp;
    hangUp.closeWithoutReply = true;
    peer.push(stall);
    peer.push(hangUp);
    peer.push(codeAnswer(0, "third"));
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()) + "ZOR_VX=y\nZUK_API_RECVTIMEOUT=1\nZUK_API_CONNTIMEOUT=1\n");
    conf.start();
    Call c = master(6);
    EXPECT_EQ(c.result, 5);
    EXPECT_EQ(c.reply, "third");
    EXPECT_EQ(c.err, std::string(BUSY) + CONNECT_FAIL);
    EXPECT_EQ(peer.handshakes(), 0);
    EXPECT_EQ(peer.requests().size(), 3u);
    });
}

TEST(Routing, HandshakeFailureGivesUpWithinTheTries)
{
    expectInChild([&] {
        BatchdPeer peer;
        PeerAnswer hangUp;
        hangUp.closeWithoutReply = true;
        peer.push(hangUp);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        // The handshake succeeded, so the daemon may have acted: no retry.
        Call c = master(6);
        EXPECT_EQ(c.result, -1);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        EXPECT_EQ(c.err, "");
        EXPECT_EQ(peer.requests().size(), 1u);
    });
}

TEST(Routing, SubmissionWaitsAgainOnTheSameConnection)
{
    expectInChild([&] {
        BatchdPeer peer;
        PeerAnswer slow = codeAnswer(0, "job 1 submitted");
        slow.delayMs = 1500;
        peer.push(slow);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()) + "ZUK_API_RECVTIMEOUT=1\nZUK_API_CONNTIMEOUT=1\n");
        conf.start();
        Call c = master(1);
        EXPECT_EQ(c.reply, "job 1 submitted");
        EXPECT_EQ(c.err, BUSY);
        EXPECT_EQ(peer.connections(), 1);
        EXPECT_EQ(peer.requests().size(), 1u);   // not sent twice
    });
}

TEST(Routing, HostRefusedOnceRetriedSilently)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.setHandshakeAnswer(BATCHD_NOT_IN_CLUSTER);
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        Call c = master(6);
        EXPECT_EQ(c.result, -1);
        EXPECT_EQ(zukerrno, BATCHD_NOT_IN_CLUSTER);
        EXPECT_EQ(c.err, "");
        EXPECT_EQ(peer.handshakes(), 2);
    });
}

TEST(Routing, StreamedQueryKeepsTheSocketForTheCaller)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(streamAnswer("HEAD", {"r1"}));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        int sock = -1;
        Call c = master(2, NULL, &sock);
        EXPECT_EQ(c.reply, "HEAD");
        ASSERT_GE(sock, 0);
        ZORHeader hdr;
        char *body = NULL;
        EXPECT_EQ(readNextPacket(&body, 2, &hdr, sock), 0);
        EXPECT_EQ(std::string(body, 2), "r1");
        free(body);
        EXPECT_EQ(closeSession(sock), 0);
    });
}

TEST(Routing, NamedClusters)
{
    struct clusterInfo ci;
    memset(&ci, 0, sizeof(ci));
    snprintf(ci.masterName, sizeof(ci.masterName), "127.0.0.1");
    struct {
        int status;
        bool known;
        int result;
    } cases[] = {{1, true, 0}, {0, true, -1}, {1, false, -1}};
    for (auto &c : cases) {
        expectInChild([&] {
            BatchdPeer peer;
            Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
            // The cluster record's master is used, not the daemon's.
            peers::VornFixture fixture;
            fixture.masterName = "localhost";
            peers::VornCluster record;
            record.name = "cluster1";
            record.master = ci.masterName;
            record.status = c.status;
            fixture.clusterInfos = {record};
            conf.start(&fixture);
            if (!c.known) {
                peers::VornBehaviour refuse;
                refuse.status = 9;
                conf.vorn->behave(9, refuse);
            }
            Call r = master(6, "cluster1");
            EXPECT_EQ(r.result, c.result);
            if (c.result < 0) {
                EXPECT_EQ(zukerrno, ZUKE_UNKNOWN_CLUSTER);
            }
            EXPECT_EQ(peer.requests().size(), c.result == 0 ? 1u : 0u);
        });
    }
}

TEST(Routing, BrokerRoute)
{
    expectInChild([&] {
        BatchdPeer broker, kvd;
        broker.push(codeAnswer(BATCHD_BROKER_NO_MASTER));
        broker.push(codeAnswer(0, "via broker"));
        Conf conf(portLine("ZUK_KVD_PORT", kvd.port()) + portLine("ZUK_QUELWIN_PORT", broker.port()) +
                  "ZUK_QUELWIN_HOST=127.0.0.1\nZUK_API_CONNTIMEOUT=1\n");
        conf.start();
        Call c = master(6);
        EXPECT_EQ(c.reply, "via broker");
        EXPECT_EQ(c.err, "quelwin could not reach the korvend ... still trying\n");
        EXPECT_EQ(c.slept, std::vector<long>{1000});
        setenv("QW_NTRIES", "0", 1);   // the route is off
        EXPECT_EQ(master(6).result, 0);
        EXPECT_EQ(broker.requests().size(), 2u);
        EXPECT_EQ(kvd.requests().size(), 1u);
    });
    expectInChild([&] {
        transport::ClosedPort closed;
        Conf down("ZUK_KVD_PORT=1\n" + portLine("ZUK_QUELWIN_PORT", closed.port()) +
                  "ZUK_QUELWIN_HOST=127.0.0.1\nZUK_API_CONNTIMEOUT=0\n");
        setenv("QW_NTRIES", "2", 1);
        down.start();
        Call c = master(6);
        EXPECT_EQ(c.result, -1);
        EXPECT_EQ(zukerrno, ZUKE_CONN_REFUSED);
        EXPECT_EQ(c.err, "quelwin is down. Please wait ...\n");
        EXPECT_EQ(c.slept, std::vector<long>{1000});
    });
}

namespace {

// Load records of the daemon that make the given hosts usable proxies.
struct ProxyHosts {
    ProxyHosts(const Conf &conf, std::initializer_list<const char *> names)
    {
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        for (const char *n : names) {
            peers::VornLoad load;
            load.name = n;
            load.status = {0};
            fixture.loads.push_back(load);
        }
        conf.vorn->setFixture(fixture);
    }
};

}  // namespace

TEST(Routing, ProxiesGivenUpInListOrderThenTheMaster)
{
    expectInChild([&] {
        BatchdPeer kvd;
        BatchdPeer first(false, "127.0.0.2", 0);
        ASSERT_NE(first.port(), 0);
        BatchdPeer second(false, "127.0.0.3", first.port());
        ASSERT_EQ(second.port(), first.port());
        first.push(codeAnswer(BATCHD_PROXY_CONN_TIMEOUT));
        second.push(codeAnswer(BATCHD_PROXY_CONN_TIMEOUT));
        kvd.push(codeAnswer(0, "from master"));
        Conf conf(portLine("ZUK_KVD_PORT", kvd.port()) + portLine("ZOR_PROXY_PORT", first.port()) +
                  "ZOR_PROXY_HOSTS=\"127.0.0.2 127.0.0.3\"\n");
        conf.start();
        ProxyHosts hosts(conf, {"127.0.0.2", "127.0.0.3"});
        srand(12345);
        int before = rand();
        srand(12345);
        Call c = master(6);
        EXPECT_EQ(c.reply, "from master");
        EXPECT_EQ(rand(), before);   // the process-wide sequence is untouched
        EXPECT_EQ(first.requests().size(), 1u);
        EXPECT_EQ(second.requests().size(), 1u);
        EXPECT_EQ(kvd.requests().size(), 1u);
    });
}

TEST(Routing, ProxyWithoutMasterConnectionFailsWhenTriesRunOut)
{
    expectInChild([&] {
        BatchdPeer proxy;
        for (int i = 0; i < 2; i++)
            proxy.push(codeAnswer(BATCHD_PROXY_NOT_CONNECTED));
        transport::ClosedPort closed;
        Conf conf(portLine("ZUK_KVD_PORT", closed.port()) + portLine("ZOR_PROXY_PORT", proxy.port()) +
                  "ZOR_PROXY_HOSTS=127.0.0.1\nZUK_API_CONNTIMEOUT=0\n");
        setenv("ZUK_NTRIES", "2", 1);
        conf.start();
        ProxyHosts hosts(conf, {"127.0.0.1"});
        Call c = master(6);
        EXPECT_EQ(c.result, -1);
        EXPECT_EQ(zukerrno, BATCHD_PROXY_NOT_CONNECTED);
        EXPECT_EQ(c.err, std::string(DOWN) + DOWN);
        EXPECT_EQ(c.slept, (std::vector<long>{1000, 1000}));
        EXPECT_EQ(proxy.requests().size(), 2u);
    });
}

TEST(Routing, SlaveAndPolicyDaemons)
{
    expectInChild([&] {
        BatchdPeer slave, policy;
        slave.setHandshakeAnswer(BATCHD_NOT_IN_CLUSTER);   // never asked
        slave.push(codeAnswer(0, "hvd"));
        policy.push(codeAnswer(0, "jwd"));
        Conf conf(portLine("ZUK_HVD_PORT", slave.port()) + portLine("ZUK_JWD_PORT", policy.port()) +
                  "ZUK_JWD_CLUSTER=global\n");
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        fixture.clusters = {"cluster1", "global"};
        peers::VornCluster global;
        global.name = "global";
        global.master = "127.0.0.1";
        global.status = 1;
        fixture.clusterInfos = {global};
        conf.start(&fixture);
        Request req(6);
        ZORHeader hdr = req.hdr;
        char *reply = NULL;
        EXPECT_EQ(cmdCallHVD_("127.0.0.1", req.data(), req.size(), &reply, &hdr, NULL), 3);
        free(reply);
        reply = NULL;
        EXPECT_EQ(calljwd(req.data(), req.size(), &reply, &hdr, NULL, 0, NULL), 3);
        EXPECT_EQ(std::string(reply, 3), "jwd");
        free(reply);
        reply = NULL;
        fixture.clusterInfos[0].status = 0;
        conf.vorn->setFixture(fixture);
        EXPECT_EQ(calljwd(req.data(), req.size(), &reply, &hdr, NULL, 0, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_JWD_CLUSTER);
        peers::VornBehaviour refuse;
        refuse.status = 9;
        conf.vorn->behave(9, refuse);
        EXPECT_EQ(calljwd(req.data(), req.size(), &reply, &hdr, NULL, 0, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        EXPECT_EQ(slave.handshakes(), 0);
    });
    expectInChild([&] {
        Conf noCluster("");
        noCluster.start();
        Request req(6);
        char *reply = NULL;
        EXPECT_EQ(calljwd(req.data(), req.size(), &reply, &req.hdr, NULL, 0, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_JWD_CLUSTER);
    });
}
