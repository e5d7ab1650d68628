#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "peers/batchd_peer.h"
#include "sleep_record.h"
#include "transport_support.h"
#include "zuk.conn.h"
#include "zuk.master.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "lib.trivak.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::Request;

namespace {

const char MASTER[] = "127.0.0.1";

int callPeer(const BatchdPeer &peer, Request &req, char **reply, ZORHeader *hdr, int *sock, int options,
             int recvTimeout = 2)
{
    return call_server(MASTER, htons(peer.port()), req.data(), req.size(), reply, hdr, 2, recvTimeout, sock, 0,
                       NULL, options);
}

std::string myName()
{
    struct passwd *pw = getpwuid(getuid());
    return pw != NULL ? pw->pw_name : "";
}

}  // namespace

TEST(CallServer, HandshakeThenFramedRequestAndReply)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(codeAnswer(0, "answer-body!"));
        Conf conf("");
        conf.start();
        Request req(6, "BODY");
        char *reply = NULL;
        ZORHeader hdr;
        ASSERT_EQ(callPeer(peer, req, &reply, &hdr, NULL, 0), 12);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(std::string(reply, 12), "answer-body!");
        EXPECT_EQ(hdr.opcode, 0);
        free(reply);
        EXPECT_EQ(peer.handshakes(), 1);
        auto reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].header.opcode, 6);
        EXPECT_EQ(reqs[0].header.version, 34);
        PeerAuth auth;
        ASSERT_TRUE(parseAuth(reqs[0].body, &auth));
        EXPECT_EQ(auth.uid, (int32_t)getuid());
        EXPECT_EQ(auth.gid, (int32_t)getgid());
        EXPECT_EQ(auth.userName, myName());
        EXPECT_EQ(auth.kind, 0);
        EXPECT_TRUE(auth.options & 2);
        EXPECT_EQ(reqs[0].body.substr(auth.size), "BODY");
    });
}

TEST(CallServer, HandshakeAnswersAndNoReplyOption)
{
    struct {
        int answer;
        int options;
        int result;
        int zukErr;
        int handshakes;
    } cases[] = {
        {BATCHD_HANDSHAKE_OK, 0, 5, 0, 1},
        {BATCHD_NOT_IN_CLUSTER, 0, -2, 34, 1},
        {BATCHD_QUERY_LIMIT, 0, -2, 230, 1},
        {BATCHD_NOT_IN_CLUSTER, CALL_SERVER_NO_HANDSHAKE, 5, 0, 0},   // never asked
        {BATCHD_HANDSHAKE_OK, CALL_SERVER_NO_WAIT_REPLY, 0, 0, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " options " << c.options);
        expectInChild([&] {
            BatchdPeer peer;
            peer.setHandshakeAnswer(c.answer);
            peer.push(codeAnswer(0, "reply"));
            Conf conf("");
            conf.start();
            Request req(6);
            char *reply = (char *)"untouched";
            ZORHeader hdr;
            EXPECT_EQ(callPeer(peer, req, &reply, &hdr, NULL, c.options), c.result);
            EXPECT_EQ(zukerrno, c.zukErr);
            if (c.result == 5) {
                EXPECT_EQ(std::string(reply, 5), "reply");
            } else {
                EXPECT_EQ(reply, nullptr);
            }
            free(c.result == 5 ? reply : NULL);
            EXPECT_EQ(peer.handshakes(), c.handshakes);
        });
    }
}

TEST(CallServer, FailedExchanges)
{
    PeerAnswer stall = codeAnswer(0, "late");
    stall.delayMs = 2500;
    PeerAnswer hangUp;
    hangUp.closeWithoutReply = true;
    PeerAnswer shortBody = codeAnswer(0, "0123456789");
    shortBody.messages[0].announcedLength = 100;
    struct {
        const char *what;
        PeerAnswer answer;
        int options;
        int result;
        int zoErr;   // -1: not checked
        bool kept;
    } cases[] = {
        {"stall", stall, 0, -1, ZOE_TIME_OUT, false},
        {"stall, no handshake, keep", stall, CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_KEEP_SOCK, -2, ZOE_TIME_OUT, true},
        {"close early", hangUp, 0, -1, -1, false},
        {"close early, no handshake", hangUp, CALL_SERVER_NO_HANDSHAKE, -2, -1, false},
        {"short body", shortBody, 0, -1, ZOE_MSG_SYS, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectInChild([&] {
            BatchdPeer peer;
            peer.push(c.answer);
            Conf conf("");
            conf.start();
            Request req(6);
            char *reply = NULL;
            ZORHeader hdr;
            int sock = -1;
            double t0 = transport::seconds();
            EXPECT_EQ(callPeer(peer, req, &reply, &hdr, &sock, c.options, 1), c.result);
            EXPECT_LT(transport::seconds() - t0, 2.0);
            EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
            if (c.zoErr >= 0) {
                EXPECT_EQ(zoerrno, c.zoErr);
            }
            EXPECT_EQ(reply, nullptr);
            if (c.kept) {
                ASSERT_GE(sock, 0);
                EXPECT_GE(chanSock_(sock), 0);
                closeSession(sock);
            } else {
                EXPECT_EQ(sock, -1);
            }
        });
    }
}

TEST(CallServer, ConnectFailures)
{
    Conf conf("");
    expectInChild([&] {
        conf.start();
        Request req(6);
        char *reply = NULL;
        ZORHeader hdr;
        // Nothing listens: refused.
        transport::ClosedPort closed;
        EXPECT_EQ(call_server(MASTER, htons(closed.port()), req.data(), req.size(), &reply, &hdr, 2, 2,
                              NULL, 0, NULL, 0),
                  -2);
        EXPECT_EQ(zukerrno, ZUKE_CONN_REFUSED);
        // A name nobody resolves.
        EXPECT_EQ(call_server("no-such-host.invalid", htons(1), req.data(), req.size(), &reply, &hdr, 2, 2, NULL, 0,
                              NULL, 0),
                  -2);
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST);
        // Caller's socket asked for without a place to take it from.
        EXPECT_EQ(call_server(MASTER, htons(1), req.data(), req.size(), &reply, &hdr, 2, 2, NULL, 0, NULL,
                              CALL_SERVER_USE_SOCKET),
                  -2);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    });
}

namespace {

std::string firstAddress(const char *name)
{
    struct addrinfo *ai = ns_getAddrinfoByName_(name);
    char text[64] = "(none)";
    if (ai != NULL)
        sockaddr_ntop_address(ai->ai_addr, text, sizeof(text), 0);
    ns_freeaddrinfo(ai);
    return text;
}

}  // namespace

// The host-name cache still holds the address a host had when it was
// first looked up; nothing answers there now, so the connect refreshes the
// entry once and goes to the host's new address.
TEST(CallServer, StaleCachedAddressConnectsOnTheFreshOne)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.2 moved.zotest.invalid\n");  // nothing listens there
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(codeAnswer(0, "ok"));
        Conf conf("");
        conf.start();
        EXPECT_EQ(firstAddress("moved.zotest.invalid"), "127.0.0.2");
        testsupport::writeFile("/etc/hosts", "127.0.0.1 moved.zotest.invalid\n");
        EXPECT_EQ(firstAddress("moved.zotest.invalid"), "127.0.0.2");  // still cached
        Request req(6);
        char *reply = NULL;
        ZORHeader hdr;
        EXPECT_EQ(call_server("moved.zotest.invalid", htons(peer.port()), req.data(), req.size(), &reply, &hdr, 2, 2,
                              NULL, 0, NULL, 0),
                  2);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_EQ(std::string(reply != NULL ? reply : "", 2), "ok");
        free(reply);
        EXPECT_EQ(peer.requests().size(), 1u);
        EXPECT_EQ(firstAddress("moved.zotest.invalid"), "127.0.0.1");
        // The same address after the refresh: the failure stands.
        transport::ClosedPort closed;
        EXPECT_EQ(call_server("moved.zotest.invalid", htons(closed.port()), req.data(), req.size(), &reply,
                              &hdr, 2, 2, NULL, 0, NULL, 0),
                  -2);
        EXPECT_EQ(zukerrno, ZUKE_CONN_REFUSED);
    });
}

TEST(CallServer, ExtraDataAndEnqueueOnly)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(codeAnswer(0, ""));
        Conf conf("");
        conf.start();
        Request req(6);
        char extraBytes[] = "xyz";
        struct lenData extra = {3, extraBytes};
        char *reply = NULL;
        ZORHeader hdr;
        EXPECT_EQ(call_server(MASTER, htons(peer.port()), req.data(), req.size(), &reply, &hdr, 2, 2, NULL, 1, &extra,
                              CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_NO_WAIT_REPLY),
                  0);
        // Queued only: the buffer holds the request, then the length word
        // and the bytes of the extra data.
        int sock = -1;
        EXPECT_EQ(call_server(MASTER, htons(peer.port()), req.data(), req.size(), &reply, &hdr, 2, 2, &sock, 1, &extra,
                              CALL_SERVER_NO_HANDSHAKE | CALL_SERVER_ENQUEUE_ONLY),
                  0);
        ASSERT_GE(sock, 0);
        ASSERT_NE(sndBuf, nullptr);
        ASSERT_EQ(sndBuf->len, req.size() + 7);
        EXPECT_EQ(memcmp(sndBuf->data, req.data(), (size_t)req.size()), 0);
        EXPECT_EQ(testsupport::hexBytes((const unsigned char *)sndBuf->data + req.size(), 7), "0000000378797a");
        closeSession(sock);
    });
}

TEST(StreamedReply, SocketStaysOpenAcrossReads)
{
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(streamAnswer("HEAD", {"rec1", "rec2"}));
        Conf conf("");
        conf.start();
        Request req(2);
        char *reply = NULL;
        ZORHeader hdr;
        int sock = -1;
        ASSERT_EQ(callPeer(peer, req, &reply, &hdr, &sock, 0), 4);
        EXPECT_EQ(hdr.reserved1, 2u);
        free(reply);
        ASSERT_GE(sock, 0);
        for (int left = 1; left >= 0; left--) {
            char *body = NULL;
            ASSERT_EQ(readNextPacket(&body, 2, &hdr, sock), left);
            EXPECT_EQ(std::string(body, 4), left == 1 ? "rec1" : "rec2");
            free(body);
        }
        EXPECT_EQ(closeSession(sock), 0);
        char *body = NULL;
        EXPECT_EQ(readNextPacket(&body, 2, &hdr, -1), -1);
        EXPECT_EQ(zukerrno, ZUKE_CONN_NONEXIST);
    });
}

TEST(StreamedReply, EmptyRecordEndsAndStallTimesOut)
{
    Conf conf("");
    expectInChild([&] {
        BatchdPeer peer;
        peer.push(streamAnswer("HEAD", {"", "never"}));
        conf.start();
        Request req(2);
        char *reply = NULL;
        ZORHeader hdr;
        int sock = -1;
        ASSERT_EQ(callPeer(peer, req, &reply, &hdr, &sock, 0), 4);
        free(reply);
        char *body = NULL;
        EXPECT_EQ(readNextPacket(&body, 2, &hdr, sock), -1);
        EXPECT_EQ(zukerrno, ZUKE_EOF);
        EXPECT_EQ(body, nullptr);
        EXPECT_LT(chanSock_(sock), 0);   // closed by the read
    });

    expectInChild([&] {
        BatchdPeer quiet;
        PeerAnswer head = codeAnswer(0, "HEAD");
        head.messages[0].reserved1 = 1;   // a record is announced, none comes
        quiet.push(head);
        conf.start();
        Request req(2);
        char *reply = NULL;
        ZORHeader hdr;
        int sock = -1;
        ASSERT_EQ(callPeer(quiet, req, &reply, &hdr, &sock, 0), 4);
        free(reply);
        char *body = NULL;
        double t0 = transport::seconds();
        EXPECT_EQ(readNextPacket(&body, 1, &hdr, sock), -1);
        EXPECT_LT(transport::seconds() - t0, 3.0);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
        closeSession(sock);
    });
}

TEST(RawReply, LengthLimitAndBrokenStreams)
{
    struct {
        const char *what;
        uint32_t announced;
        size_t sent;
        size_t headerBytes;
        int result;
        int zukErr;
    } cases[] = {
        {"exactly the limit", 16777216u, 16777216u, 16, 16777216, 0},
        {"one byte more", 16777217u, 0, 16, -1, ZUKE_PROTOCOL},
        {"empty body", 0, 0, 16, 0, 0},
        {"short body", 64, 10, 16, -1, ZUKE_SYS_CALL},
        {"short header", 0, 0, 9, -1, ZUKE_SYS_CALL},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        WireHeader h;
        h.opcode = 0;
        h.version = 31;
        h.length = c.announced;
        std::string bytes = packHeader(h, false).substr(0, c.headerBytes) + std::string(c.sent, 'b');
        std::thread writer([&] {
            size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = write(sv[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
            shutdown(sv[1], SHUT_WR);
        });
        ZORHeader hdr;
        char *body = NULL;
        zukerrno = 0;
        zuk_kvd_version = -1;
        int r = getServerMsg(sv[0], &hdr, &body);
        writer.join();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(zukerrno, c.zukErr);
        if (c.headerBytes == 16) {
            EXPECT_EQ(zuk_kvd_version, 31);
        }
        if (r > 0) {
            EXPECT_EQ(body[r - 1], 'b');
            close(sv[0]);
        } else {
            EXPECT_EQ(body, nullptr);
        }
        free(body);
        if (r == 0)
            close(sv[0]);
        close(sv[1]);
    }
}

TEST(AuthBlocks, QueriesAndTicketRequests)
{
    Conf conf("");
    expectInChild([&] {
        conf.start();
        EXPECT_EQ(authWithoutTrivak_(NULL), -1);
        zorAuth auth;
        memset(&auth, 0x5a, sizeof(auth));
        ASSERT_EQ(authWithoutTrivak_(&auth), 0);
        EXPECT_EQ(auth.uid, (int)getuid());
        EXPECT_EQ(auth.gid, (int)getgid());
        EXPECT_EQ(std::string(auth.userName), myName());
        EXPECT_EQ(auth.kind, 0);
        EXPECT_EQ(auth.options, 0);

        // To the master: the service principal names the local cluster.
        struct authAuxInfo principal;
        memset(&principal, 0, sizeof(principal));
        int ticket[2] = {7, 7};
        memset(&auth, 0, sizeof(auth));
        ASSERT_EQ(authTicketTokens_(&auth, ticket, NULL, &principal), 0);
        EXPECT_EQ(ticket[0], 0);
        EXPECT_EQ(ticket[1], 0);
        EXPECT_STREQ(principal.client, "user");
        EXPECT_STREQ(principal.server, "korvend@cluster1");
        EXPECT_EQ(principal.clusterName, nullptr);
        EXPECT_EQ(auth.kind, 0);
        EXPECT_EQ(std::string(auth.userName), myName());

        // To a slave daemon: its name and the cluster.
        memset(&principal, 0, sizeof(principal));
        memset(&auth, 0, sizeof(auth));
        ASSERT_EQ(authTicketTokens_(&auth, NULL, "hostA", &principal), 0);
        EXPECT_STREQ(principal.server, "halvend");
        EXPECT_STREQ(principal.clusterName, "cluster1");

        // No master to address.
        setenv("ZUK_NTRIES", "1", 1);
        peers::VornBehaviour noMaster;
        noMaster.status = 8;
        conf.vorn->behave(5, noMaster);
        clearCachedMasterName();
        memset(&auth, 0, sizeof(auth));
        EXPECT_EQ(authTicketTokens_(&auth, NULL, NULL, NULL), -1);
        conf.vorn->behave(5, peers::VornBehaviour());

        // With an internal key: kind 4, the key with its terminating zero.
        _setInternalKey(NULL);
        _setInternalKey("secret-key");
        memset(&auth, 0, sizeof(auth));
        ASSERT_EQ(authTicketTokens_(&auth, NULL, NULL, NULL), 0);
        EXPECT_EQ(auth.kind, 4);
        ASSERT_EQ(auth.k.trivak.len, 11);
        EXPECT_EQ(memcmp(auth.k.trivak.data, "secret-key", 11), 0);
        free(auth.k.trivak.data);
    });
}

TEST(AuthBlocks, KindFromTheAuthenticationSetting)
{
    struct {
        const char *setting;
        int kind;
        int result;
    } cases[] = {
        {NULL, 0, 0},      {"ident", 1, 0}, {"Ident", 0, 0}, {"NONE", 5, 0},
        {"trivak", 3, -1},   // no program in the server directory: no credential
        {"Trivak", 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.setting != NULL ? c.setting : "unset");
        Conf conf("");
        expectInChild([&] {
            conf.start();
            genParams_[GP_ZOR_AUTH].paramValue = c.setting != NULL ? strdup(c.setting) : NULL;
            zorAuth auth;
            memset(&auth, 0, sizeof(auth));
            EXPECT_EQ(getAuth_(&auth, "hostA", NULL), c.result);
            EXPECT_EQ(auth.kind, c.kind);
            if (c.result < 0) {
                EXPECT_EQ(zoerrno, ZOE_EAUTH);
                EXPECT_EQ(auth.k.trivak.data, nullptr);
                // The request builder reports the failure as its own.
                memset(&auth, 0, sizeof(auth));
                EXPECT_EQ(authTicketTokens_(&auth, NULL, "hostA", NULL), -1);
                EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
            }
        });
    }
}

TEST(CpuFactor, RetriedWhileTheDaemonIsDown)
{
    Conf conf("ZUK_API_CONNTIMEOUT=0\n");
    expectInChild([&] {
        peers::VornFixture fixture;
        fixture.masterName = "127.0.0.1";
        fixture.factors = {1.5f};
        peers::VornHost local;
        local.name = "localhost";
        fixture.hosts = {local};
        conf.start(&fixture);
        peers::VornBehaviour noMaster;
        noMaster.status = 8;
        noMaster.times = 2;
        conf.vorn->behave(6, noMaster);
        testing::internal::CaptureStderr();
        sleeps::Record rec;
        float *f = getCpuFactor("localhost", 1);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(*f, 1.5f);
        EXPECT_EQ(err, "ZOR daemon (VORN) not responding ... still trying\n"
                       "ZOR daemon (VORN) not responding ... still trying\n");
        // A second per retry, also with a time-out of 0.
        EXPECT_EQ(rec.slept(), (std::vector<long>{1000, 1000}));

        peers::VornBehaviour unknownHost;
        unknownHost.status = 11;
        unknownHost.times = 1;
        conf.vorn->behave(7, unknownHost);
        EXPECT_EQ(getCpuFactor("model", 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
    });
}
