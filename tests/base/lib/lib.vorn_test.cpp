#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <netdb.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "lib.info.h"
#include "lib.init.h"
#include "lib.initenv.h"
#include "lib.vorn.h"
#include "lib.xdrvorn.h"
#include "peers/vorn_client.h"
#include "sleep_record.h"
#include "test_support.h"
#include "zo.h"

using peers::VornBehaviour;
using peers::VornFixture;
using peers::VornPeer;
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// Tests that talk to the peer run in a private /etc whose hosts file names
// three loopback hosts, each case in a child with a fresh transport.
using peers::inTestNetwork;

VornFixture fixture()
{
    VornFixture f;
    f.masterName = "hostA.example.com";
    f.clusterName = "cluster1";
    return f;
}

using Client = peers::VornClient;

TEST(VornTransport, MasterAndClusterNameFromTheLocalDaemon)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(fixture());
        ASSERT_TRUE(peer.ok());
        Client client(peer.port());
        char *master = zo_getmastername();
        ASSERT_NE(master, nullptr) << zoerrno;
        EXPECT_STREQ(master, "hostA.example.com");
        EXPECT_EQ(masterknown_, 1);
        char *cluster = zo_getclustername();
        ASSERT_NE(cluster, nullptr);
        EXPECT_STREQ(cluster, "cluster1");
        EXPECT_STREQ(zo_getclustername(), "cluster1");
        EXPECT_EQ(peer.count(VORN_GET_CLUSTERNAME), 1);
        EXPECT_EQ(peer.count(VORN_GET_MASTINFO), 1);
        // The master's record carried its TCP port: a TCP request reaches it.
        ASSERT_NE(zo_info(), nullptr) << zoerrno;
        auto reqs = peer.requests();
        ASSERT_FALSE(reqs.empty());
        EXPECT_EQ(reqs.back().code, VORN_INFO);
        EXPECT_TRUE(reqs.back().tcp);
    });
}

TEST(VornTransport, ReplyStatusesMapToErrors)
{
    if (!inTestNetwork())
        return;
    // Every status of the daemon with the base error it stands for; 36 and
    // 99 are statuses the table does not know.
    const int table[][2] = {
        {3, 21},   {4, 10},   {5, 11},   {6, 3},    {7, 6},    {8, 4},    {9, 14},   {10, 15},
        {11, 16},  {12, 19},  {13, 17},  {14, 18},  {15, 56},  {16, 57},  {17, 58},  {18, 59},
        {21, 66},  {22, 64},  {24, 90},  {25, 89},  {26, 101}, {28, 111}, {29, 118}, {30, 119},
        {31, 120}, {32, 121}, {33, 25},  {34, 80},  {35, 122}, {37, 123}, {38, 124}, {39, 125},
        {40, 127}, {41, 128}, {44, 135}, {45, 137}, {46, 138}, {47, 149}, {48, 150}, {50, 151},
        {36, 10036}, {99, 10099},
    };
    for (bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "tcp" : "udp");
        expectInChild([&] {
            VornPeer peer(fixture());
            Client client(peer.port());
            for (const auto &row : table) {
                SCOPED_TRACE(row[0]);
                VornBehaviour b;
                b.status = row[0];
                peer.behave(tcp ? VORN_INFO : VORN_GET_CLUSTERNAME, b);
                zoerrno = 0;
                if (tcp)
                    EXPECT_EQ(zo_info(), nullptr);
                else
                    EXPECT_EQ(zo_getclustername(), nullptr);
                EXPECT_EQ(zoerrno, row[1]);
            }
        });
    }
}

TEST(VornTransport, NamedHostThatStaysSilentTimesOut)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(fixture());
        Client client(peer.port());
        VornBehaviour drop;
        drop.drop = true;
        peer.behave(VORN_PING, drop);
        zoerrno = 0;
        EXPECT_EQ(pingVorn("hostA"), -1);
        EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
        EXPECT_GE(peer.count(VORN_PING), 1);
        // An unknown host is no host at all.
        EXPECT_EQ(pingVorn("nosuchhost.invalid"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
    });
}

TEST(VornTransport, StaleAndForeignRepliesAreIgnored)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(fixture());
        Client client(peer.port());
        VornBehaviour stale;
        stale.staleFirst = true;
        peer.behave(VORN_GET_CLUSTERNAME, stale);
        ASSERT_NE(zo_getclustername(), nullptr) << zoerrno;
        EXPECT_EQ(peer.count(VORN_GET_CLUSTERNAME), 1);
    });
    expectInChild([] {
        VornPeer peer(fixture());
        Client client(peer.port());
        VornBehaviour other;
        other.fromOtherAddress = true;
        peer.behave(VORN_GET_CLUSTERNAME, other);
        EXPECT_EQ(zo_getclustername(), nullptr);
        // The local daemon asked again once before the call gives up.
        EXPECT_EQ(zoerrno, ZOE_VORN_DOWN);
        EXPECT_EQ(peer.count(VORN_GET_CLUSTERNAME), 2);
    });
}

TEST(VornTransport, RedirectionOnlyToAConfiguredMaster)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer first(fixture());
        VornFixture fb = fixture();
        fb.masterName = "hostB.example.com";
        VornPeer second(fb, first.port(), "127.0.0.2");
        ASSERT_TRUE(second.ok());
        Client client(first.port(), "ZOR_MASTER_LIST=\"hostA.example.com hostB.example.com\"\n");
        VornBehaviour redirect;
        redirect.redirectTo = "hostB.example.com";
        first.behave(VORN_GET_MASTINFO, redirect);
        char *master = zo_getmastername();
        ASSERT_NE(master, nullptr) << zoerrno;
        EXPECT_STREQ(master, "hostB.example.com");
        // A slow answer may be asked again; what counts is that hostB answered.
        EXPECT_GE(second.count(VORN_GET_MASTINFO), 1);
    });
    expectInChild([] {
        VornPeer first(fixture());
        VornPeer third(fixture(), first.port(), "127.0.0.3");
        ASSERT_TRUE(third.ok());
        Client client(first.port(), "ZOR_MASTER_LIST=\"hostA.example.com\"\n");
        VornBehaviour redirect;
        redirect.redirectTo = "hostC.example.com";
        first.behave(VORN_GET_MASTINFO, redirect);
        EXPECT_EQ(zo_getmastername(), nullptr);
        EXPECT_EQ(zoerrno, ZOE_VORN_DOWN);
        EXPECT_EQ(third.count(VORN_GET_MASTINFO), 0);
    });
}

TEST(VornTransport, TcpRedirectionOnlyToAConfiguredMaster)
{
    if (!inTestNetwork())
        return;
    for (bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        expectInChild([&] {
            VornPeer first(fixture());
            VornPeer second(fixture(), first.port(), configured ? "127.0.0.2" : "127.0.0.3");
            ASSERT_TRUE(second.ok());
            Client client(first.port(), "ZOR_MASTER_LIST=\"hostA.example.com hostB.example.com\"\n");
            VornBehaviour redirect;
            redirect.redirectTo = configured ? "hostB.example.com" : "hostC.example.com";
            first.behave(VORN_INFO, redirect);
            zoerrno = 0;
            struct zoInfo *info = zo_info();
            EXPECT_EQ(first.count(VORN_INFO), 1);
            if (configured) {
                ASSERT_NE(info, nullptr) << zoerrno;
                EXPECT_EQ(info->nRes, 2);
                ASSERT_EQ(second.count(VORN_INFO), 1);
                EXPECT_TRUE(second.requests().back().tcp);
            } else {
                EXPECT_EQ(info, nullptr);
                EXPECT_EQ(zoerrno, ZOE_MASTR_UNKNW);
                EXPECT_EQ(second.count(VORN_INFO), 0);
            }
        });
    }
}

TEST(VornTransport, MulticastReachesACandidateWhenTheLocalDaemonIsSilent)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer local(fixture());
        VornPeer candidate(fixture(), local.port(), "127.0.0.2");
        Client client(local.port(), "ZOR_MASTER_LIST=\"hostB.example.com hostA.example.com\"\n");
        VornBehaviour drop;
        drop.drop = true;
        local.behave(VORN_GET_CLUSTERNAME, drop);
        flagFloatClient = 0;
        ASSERT_NE(zo_getclustername(), nullptr) << zoerrno;
        // The local host first, by its name and as a candidate, then hostB.
        // (A loaded machine may make a wait run out and a question repeat.)
        EXPECT_GE(local.countReaching(VORN_GET_CLUSTERNAME, 2), 2);
        EXPECT_GE(candidate.count(VORN_GET_CLUSTERNAME), 1);
        EXPECT_EQ(flagFloatClient, 1);
    });
}

TEST(VornTransport, RetriesAsConfigured)
{
    if (!inTestNetwork())
        return;
    struct {
        const char *tries;
        bool tcp;
    } cases[] = {{"", false}, {"ZOR_VORN_API_NTRIES=2\n", false}, {"", true}, {"ZOR_VORN_API_NTRIES=2\n", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tries) + (c.tcp ? " tcp" : " udp"));
        expectInChild([&] {
            VornPeer peer(fixture());
            Client client(peer.port(), c.tries);
            // The daemon is not ready once (UDP) or knows no master once (TCP).
            VornBehaviour once;
            once.status = c.tcp ? 8 : 26;
            once.times = 1;
            int code = c.tcp ? VORN_INFO : VORN_GET_CLUSTERNAME;
            peer.behave(code, once);
            sleeps::Record pauses;
            bool ok = c.tcp ? zo_info() != nullptr : zo_getclustername() != nullptr;
            if (*c.tries == '\0') {
                EXPECT_FALSE(ok);
                EXPECT_EQ(zoerrno, c.tcp ? ZOE_MASTR_UNKNW : ZOE_VORNCONF_NOTREADY);
                EXPECT_EQ(peer.count(code), 1);
                EXPECT_EQ(pauses.slept(), std::vector<long>{});
            } else {
                EXPECT_TRUE(ok) << zoerrno;
                EXPECT_EQ(peer.count(code), 2);
                // A second before the retry.
                EXPECT_EQ(pauses.slept(), std::vector<long>{1000});
            }
        });
    }
}

TEST(VornTransport, NoPortAndNoServiceFails)
{
    expectInChild([] {
        TempDir conf;
        conf.write("zor.conf", "ZOR_CONFDIR=" + conf.path() + "\nZOR_SERVERDIR=" + conf.path() + "\nZOR_ENABLE_VOQ=N\n");
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        zoerrno = 0;
        if (getservbyname("vorn", "udp") != NULL)
            return;
        ASSERT_EQ(initenv_(NULL, NULL), 0) << zoerrno;
        EXPECT_EQ(zo_getclustername(), nullptr);
        EXPECT_EQ(zoerrno, ZOE_VORN_NOT_REG);
        EXPECT_EQ(get_vorn_port(), 65535);
    });
}

TEST(VornTransport, TcpConnectionKeptOnlyOnRequest)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(fixture());
        Client client(peer.port());
        ASSERT_NE(zo_getmastername(), nullptr);
        ZORHeader hdr;
        struct zoInfo info;
        memset(&info, 0, sizeof(info));
        vornCodec codec = [](XDR *x, void *r, ZORHeader *h) -> bool_t { return xdr_zoInfo(x, (struct zoInfo *)r, h); };
        ASSERT_EQ(callVorn_(VORN_INFO, NULL, NULL, &info, codec, NULL, VORN_CALL_TCP | VORN_CALL_KEEPCONN, &hdr), 0);
        int kept = vornchans_[VORN_TCP];
        EXPECT_GE(kept, 0);
        free(info.resTable);
        memset(&info, 0, sizeof(info));
        ASSERT_EQ(callVorn_(VORN_INFO, NULL, NULL, &info, codec, NULL, VORN_CALL_TCP, &hdr), 0);
        EXPECT_EQ(vornchans_[VORN_TCP], -1);
        free(info.resTable);
    });
}

TEST(VornTransport, NoReplyOptionOnlySends)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornPeer peer(fixture());
        Client client(peer.port());
        VornBehaviour silent;
        silent.drop = true;
        peer.behave(VORN_PING, silent);
        ZORHeader hdr;
        memset(&hdr, 0x5a, sizeof(hdr));
        EXPECT_EQ(callVorn_(VORN_PING, NULL, NULL, NULL, NULL, NULL, VORN_CALL_LOCAL | VORN_CALL_NOREPLY, &hdr), 0);
        EXPECT_EQ(hdr.opcode, 0x5a5a);   // untouched
        for (int i = 0; i < 100 && peer.count(VORN_PING) == 0; i++)
            usleep(10000);
        EXPECT_EQ(peer.count(VORN_PING), 1);
        // A ping wants the daemon's answer.
        peer.behave(VORN_PING, VornBehaviour());
        EXPECT_EQ(pingVorn("hostA"), 0);
    });
}

TEST(VornTransport, StatusTableCoversUnknownStatuses)
{
    EXPECT_EQ(err_return_(2), -1);
    EXPECT_EQ(zoerrno, ZOE_MASTR_UNKNW);
    err_return_(47);
    EXPECT_EQ(zoerrno, ZOE_NO_SPACE);
    err_return_(36);
    EXPECT_EQ(zoerrno, 10036);
}

TEST(VornTransport, HostNeedRefreshAnswersOncePerName)
{
    EXPECT_EQ(hostNeedRefresh(NULL), 1);
    EXPECT_EQ(hostNeedRefresh("refresh-once.example"), 1);
    EXPECT_EQ(hostNeedRefresh("refresh-once.example"), 0);
}

TEST(VornTransport, ConfigurationComesOnlyFromAnAskedHost)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        VornFixture f = fixture();
        f.confText = "ZOR_FROM_MASTER=1\n";
        VornPeer peer(f);
        Client client(peer.port(), "ZOR_MASTER_LIST=\"hostA.example.com\"\n");
        struct zorConfFile request, reply;
        memset(&request, 0, sizeof(request));
        memset(&reply, 0, sizeof(reply));
        mystrncpy(request.confFileName, "zor.conf", sizeof(request.confFileName));
        ZORHeader hdr;
        ASSERT_EQ(callVorn_(VORN_GET_CONF, &request, xdr_zorConfFile, &reply, xdr_zorConfFile, NULL, 0, &hdr), 0)
            << zoerrno;
        EXPECT_STREQ(reply.confText, "ZOR_FROM_MASTER=1\n");
        free(reply.confText);
        free(reply.strings);
        // The same daemon answering from another socket is not listened to.
        VornBehaviour other;
        other.fromOtherAddress = true;
        peer.behave(VORN_GET_CONF, other);
        memset(&reply, 0, sizeof(reply));
        EXPECT_EQ(callVorn_(VORN_GET_CONF, &request, xdr_zorConfFile, &reply, xdr_zorConfFile, NULL, 0, &hdr), -1);
        EXPECT_EQ(reply.confText, nullptr);
    });
}

} // namespace
