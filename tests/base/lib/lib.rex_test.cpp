#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.initenv.h"
#include "lib.param.h"
#include "lib.rex.h"
#include "peers/sorv_peer.h"
#include "peers/vorn_client.h"
#include "test_support.h"

using peers::SorvAnswer;
using peers::SorvMsg;
using peers::SorvPeer;
using peers::SorvRequest;
using peers::SorvScript;
using peers::bodyWords;
using peers::inTestNetwork;
using peers::rcAnswer;
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// The configuration of a client process: the server port, the helper's
// directory and the helper's log, then zo_initrex. Each case runs in a
// child of its own, in the private /etc whose hosts file names hostA
// (127.0.0.1) and hostB (127.0.0.2).
struct RexClient {
    TempDir dir;
    explicit RexClient(uint16_t port, const std::string &extra = "", const char *serverDir = DULM_PEER_DIR)
    {
        dir.write("zor.conf", "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + serverDir +
                                  "\nZOR_SORV_PORT=" + std::to_string(port) + "\nZOR_AUTH=ident\n" + extra);
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        setenv("DULM_PEER_LOG", log().c_str(), 1);
    }
    std::string log() const { return dir.file("dulm.log"); }
    std::string logText() const { return testsupport::readFile(log()); }
};

std::vector<SorvRequest> ofCode(const std::vector<SorvRequest> &all, int code)
{
    std::vector<SorvRequest> out;
    for (const SorvRequest &r : all)
        if (r.header.opcode == code)
            out.push_back(r);
    return out;
}

char *echoArgv[] = {(char *)"echo", (char *)"hi", NULL};

} // namespace

TEST(RexConnect, ConnectRequestThenOneConnectionPerHost)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        int s = zo_connect("hostA");
        ASSERT_GE(s, 0) << zoerrno;
        EXPECT_EQ(zo_connect("hostA"), s);
        EXPECT_EQ(zoConnWait_("hostA.example.com"), 0) << zoerrno;
        auto reqs = peer.requests(1);
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].header.opcode, SORV_CONNECT);
        EXPECT_EQ(reqs[0].header.version, 34);
        peers::PeerAuth auth;
        ASSERT_TRUE(peers::parseAuth(reqs[0].body, &auth));
        EXPECT_EQ(auth.uid, (int)getuid());
        // The connect record follows the block: no tokens, an empty data
        // block, the option word.
        std::vector<int32_t> rest = bodyWords(reqs[0].body.substr(auth.size));
        EXPECT_EQ(rest, (std::vector<int32_t>{0, 0, 0}));
    });
}

TEST(RexTask, ThreeTasksOneHelper)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 1) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 2) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 3) << zoerrno;
        ASSERT_EQ(zo_dulmsync(0), 0) << zoerrno;
        std::string log = client.logText();
        EXPECT_EQ(log.find("start mode=0"), 0u) << log;
        EXPECT_EQ(log.find("start", 1), std::string::npos) << log;
        EXPECT_NE(log.find("msg 0 8 1 " + std::to_string((int32_t)htonl(INADDR_LOOPBACK))), std::string::npos) << log;
        auto bills = ofCode(peer.requests(7), SORV_RTASK);
        ASSERT_EQ(bills.size(), 3u);
        peers::PeerCmdBill bill;
        ASSERT_TRUE(peers::parseCmdBill(bills[2].body, &bill));
        EXPECT_EQ(bill.rpid, 3);
        EXPECT_EQ(ntohs(bill.retport), 4321);
        EXPECT_EQ(bill.argv, (std::vector<std::string>{"echo", "hi"}));
        EXPECT_EQ(bill.limits.size(), 12u);
    });
}
