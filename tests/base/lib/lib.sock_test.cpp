/*
 * Tests the socket layer on real kernel sockets: privileged ports, listeners, server records,
 * connects by name and the reading of one framed message. The privileged-port search keeps a
 * cursor that lives as long as the process, so those tests run alone and fork a child with its own
 * network for each case. Many failure checks set zoerrno to a known value just before the call,
 * and counts of open descriptors before and after show that nothing was left open.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "zo.h"
#include "lib.param.h"
#include "param_rows.h"
#include "lib.sock.h"
#include "peers/sock_peers.h"
#include "test_support.h"

using testsupport::passesInChild;

namespace {

// An unbound IPv4 socket gives 0 and a failed query -1, so callers can compare the result directly
// with a port number.
int localPort(int s)
{
    struct sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    if (getsockname(s, (struct sockaddr *)&ss, &len) < 0)
        return -1;
    return ntohs(((struct sockaddr_in *)&ss)->sin_port);
}

bool listening(int s)
{
    int on = 0;
    socklen_t len = sizeof(on);
    return getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &on, &len) == 0 && on == 1;
}

// Binds the any-address port on a descriptor far above the test's own.
int holdPort(int port, int type = SOCK_STREAM)
{
    int s = socket(AF_INET, type, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons((uint16_t)port);
    EXPECT_EQ(bind(s, (struct sockaddr *)&sin, sizeof(sin)), 0) << port;
    // The number is 10000 + port % 5000, so 1023 goes to 11023 and 20000 to 10000. dup2 closes
    // whatever already has that number, so ports held together must not differ by a multiple of
    // 5000. The duplicate keeps the port bound when the first descriptor is closed, without any
    // listen.
    int high = dup2(s, 10000 + port % 5000);
    EXPECT_GE(high, 0);
    close(s);
    return high;
}

uid_t nobody()
{
    struct passwd *pw = getpwnam("nobody");
    return pw != nullptr ? pw->pw_uid : 65534;
}

// Privileged ports are fixed numbers: each case runs in a network of its
// own, forked from a process that has not moved the port cursors yet.
void inPrivateNetwork(const std::function<void()> &fn)
{
    // A failed ASSERT returns from this helper only; the calling test goes on to its next case.
    ASSERT_EQ(geteuid(), 0u) << "privileged ports need root";
    // The child gets a copy of the cursor, so its moves are lost when it ends and the next case
    // starts at 1023 again.
    EXPECT_TRUE(passesInChild([&fn]() {
        ASSERT_TRUE(testsupport::enterPrivateNetwork());
        fn();
    }));
}

TEST(PrivilegedPorts, CursorWalksDownAndWraps)
{
    // The outer run only starts this test again in a process of its own and reports the result;
    // the cases below run there.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    inPrivateNetwork([]() {
        int a = CreateSock_(AF_INET, SOCK_STREAM);
        int b = CreateSock_(AF_INET, SOCK_STREAM);
        // The datagram socket draws from the same cursor: it gets 1021 although no datagram socket
        // holds 1023.
        int c = CreateSock_(AF_INET, SOCK_DGRAM);
        EXPECT_EQ(localPort(a), 1023);
        EXPECT_EQ(localPort(b), 1022);
        EXPECT_EQ(localPort(c), 1021);
        EXPECT_TRUE((fcntl(a, F_GETFD) & FD_CLOEXEC) != 0);
        close(a);
        close(b);
        close(c);
    });
    inPrivateNetwork([]() {
        int busy = holdPort(1023);
        int a = CreateSock_(AF_INET, SOCK_STREAM);
        int b = CreateSock_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(a), 1022);
        EXPECT_EQ(localPort(b), 1021);
        close(busy);
    });
    // The cursor takes 512 and then starts again at 1023; 511 is never tried.
    inPrivateNetwork([]() {
        std::vector<int> held;
        // Takes 1023 down to 513, 511 ports in all, so that 512 is the only one left.
        for (int port = 1023; port > 512; port--)
            held.push_back(holdPort(port));
        int a = CreateSock_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(a), 512);
        for (int s : held)
            close(s);
        int b = CreateSock_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(b), 1023);
    });
}

TEST(PrivilegedPorts, AllBusyGivesUpAfterOneRound)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    inPrivateNetwork([]() {
        std::vector<int> held;
        for (int port = 1023; port >= 512; port--)
            held.push_back(holdPort(port));
        // Counted after the ports are held, so only the failed call can change it.
        int before = peers::openDescriptors();
        zoerrno = 0;
        EXPECT_EQ(CreateSock_(AF_INET, SOCK_STREAM), -1);
        EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
        EXPECT_EQ(peers::openDescriptors(), before) << "the socket is closed";
        close(held[0]);   // 1023 again
        int s = CreateSock_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(s), 1023) << "the cursor is back where it started";

        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        zoerrno = 0;
        // Each call has one bad argument: the descriptor, the address, then the length.
        EXPECT_EQ(bindPrivPort(-1, (struct sockaddr *)&sin, sizeof(sin)), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_EQ(bindPrivPort(s, nullptr, sizeof(sin)), -1);
        EXPECT_EQ(bindPrivPort(s, (struct sockaddr *)&sin, 0), -1);
    });
}

TEST(PrivilegedPorts, WhoGetsThem)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    // Not root: a system-chosen port whatever the options.
    inPrivateNetwork([]() {
        // Only the effective id changes. The real id stays root, which is what allows seteuid(0)
        // below.
        ASSERT_EQ(seteuid(nobody()), 0);
        for (int options : {0, 1, 2, 3}) {
            int s = CreateSock2(AF_INET, SOCK_STREAM, options);
            EXPECT_GE(localPort(s), 1024) << options;
            close(s);
        }
        ASSERT_EQ(seteuid(0), 0);
    });
    // Root with an authentication method: only the forcing bit asks for one.
    inPrivateNetwork([]() {
        setRow(GP_ZOR_AUTH, "eauth");
        int a = CreateSock2(AF_INET, SOCK_STREAM, 1);
        int b = CreateSock2(AF_INET, SOCK_STREAM, CREATESOCK_PRIV_FORCED);
        EXPECT_GE(localPort(a), 1024);
        // Still 1023: the socket made with option 1 did not use up a port of the search.
        EXPECT_EQ(localPort(b), 1023);
    });
    zoerrno = 0;
    EXPECT_EQ(CreateSock_(AF_UNIX, SOCK_STREAM), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
}

TEST(PrivilegedPorts, ExternalAuthenticationVariant)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    inPrivateNetwork([]() {
        setRow(GP_ZOR_NON_PRIVILEGED_PORTS, "n");
        int a = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        int b = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(a), 1023);
        EXPECT_EQ(localPort(b), 1022);
        // Frees 1023 for d, while b keeps 1022 until the end.
        close(a);
        // A call that does not search makes the next search start at 1023.
        ASSERT_EQ(seteuid(nobody()), 0);
        int c = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        EXPECT_GE(localPort(c), 1024);
        ASSERT_EQ(seteuid(0), 0);
        int d = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(d), 1023);
        // Busy ports are skipped.
        int e = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        EXPECT_EQ(localPort(e), 1022 - 1) << "1022 is still held by b";
    });
    // Configured non-privileged ports: no search even as root.
    inPrivateNetwork([]() {
        setRow(GP_ZOR_NON_PRIVILEGED_PORTS, "y");
        int a = CreateSockTrivak_(AF_INET, SOCK_STREAM);
        EXPECT_GE(localPort(a), 1024);
    });
}

TEST(Sockets, NeverOnTheStandardDescriptors)
{
    EXPECT_TRUE(passesInChild([]() {
        // Standard output is saved first and put back before the first check, so that failures in
        // the child can be printed.
        int out = dup(1);
        close(0);
        close(1);
        close(2);
        int a = Socket_(AF_INET, SOCK_STREAM, 0);
        int b = nonStdSocket(AF_INET, SOCK_DGRAM, 0);
        int c = CreateSock_(AF_INET, SOCK_STREAM);
        // F_GETFD fails on a closed descriptor. This is read before the dup2 calls, which open 1
        // and 2 again.
        bool lowFree = fcntl(0, F_GETFD) < 0 && fcntl(1, F_GETFD) < 0 && fcntl(2, F_GETFD) < 0;
        dup2(out, 1);
        dup2(out, 2);
        EXPECT_GE(a, 3);
        EXPECT_GE(b, 3);
        EXPECT_GE(c, 3);
        EXPECT_TRUE(lowFree) << "the duplicates made on the way are closed";
    }));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(get_nonstd_desc_(s), s);
    close(s);
}

TEST(Sockets, ListenersOnPortsAndRanges)
{
    inPrivateNetwork([]() {
        std::vector<int> held = {holdPort(20000), holdPort(20001), holdPort(20002)};
        zoerrno = 0;
        EXPECT_EQ(createSock2PortRange(AF_INET, 20000, 20002), -1);
        EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
        int s = createSock2PortRange(AF_INET, 20003, 20003);
        EXPECT_EQ(localPort(s), 20003);
        EXPECT_TRUE(listening(s));
        // A range that ends at the last port ends after it.
        int last = createSock2PortRange(AF_INET, 65535, 65535);
        EXPECT_EQ(localPort(last), 65535);
        // The socket in last still holds the port. A search that just added one would go from
        // 65535 to 0 in 16 bits and never pass the end of the range.
        EXPECT_EQ(createSock2PortRange(AF_INET, 65535, 65535), -1);
    });
    int before = peers::openDescriptors();
    // A range of zeros and one that ends before it starts both give a listener; only a nonzero
    // port is expected.
    for (auto range : {std::pair<int, int>{0, 0}, {9, 3}}) {
        int s = createSock2PortRange(AF_INET, (uint16_t)range.first, (uint16_t)range.second);
        EXPECT_GT(localPort(s), 0);
        EXPECT_TRUE(listening(s));
        close(s);
    }
    zoerrno = 0;
    EXPECT_EQ(createSock2PortRange(AF_UNIX, 0, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

    // The second argument asks for a listener: family 0 is accepted with it and refused without
    // it. A plain socket is not bound, so its port is 0.
    EXPECT_EQ(TcpCreate_(0, 0, 0), -1);
    EXPECT_EQ(TcpCreate_(AF_UNIX, 1, 0), -1);
    int plain = TcpCreate_(AF_INET, 0, 0);
    EXPECT_GE(plain, 3);
    EXPECT_EQ(localPort(plain), 0);
    EXPECT_FALSE(listening(plain));
    close(plain);
    int srv = TcpCreate_(0, 1, 0);
    EXPECT_TRUE(listening(srv));
    // The same port again: the bind fails.
    int again = TcpCreate_(AF_INET, 1, localPort(srv));
    // A failed bind gives -2, apart from the -1 for bad arguments.
    EXPECT_EQ(again, -2);
    close(srv);
    EXPECT_EQ(peers::openDescriptors(), before);
}

TEST(Sockets, BlockingModes)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(io_nonblock_(s), 0);
    EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(io_block_(s), 0);
    EXPECT_FALSE(fcntl(s, F_GETFL) & O_NONBLOCK);
    close(s);
    EXPECT_LT(io_nonblock_(s), 0);
    EXPECT_LT(io_block_(s), 0);
}

TEST(Sockets, ServerSocketRecords)
{
    // Port 0 lets the system choose, and the record must hold the port actually given. A backlog
    // of 0 selects the default.
    svrsock *ss = svrsockCreate_(0, 0, nullptr, (void *)&ss);
    ASSERT_NE(ss, nullptr);
    EXPECT_GT(ss->port, 0);
    EXPECT_EQ(ss->port, localPort(ss->sock));
    EXPECT_EQ(ss->backlog, SVRSOCK_DEFAULT_BACKLOG);
    EXPECT_EQ(ss->userData, (void *)&ss);
    char *text = svrsockToString_(ss);
    const char *me = zo_getmyhostname2();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(std::string(text), std::string(me) + ":" + std::to_string(ss->port));
    free(text);

    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons((uint16_t)ss->port);
    int c = socket(AF_INET, SOCK_STREAM, 0);
    // The kernel finishes the connection while it waits in the backlog, so connect returns before
    // the accept below in the same thread.
    ASSERT_EQ(connect(c, (struct sockaddr *)&to, sizeof(to)), 0);
    int a = svrsockAccept_(ss, 5);
    EXPECT_GE(a, 0);
    close(a);
    close(c);
    svrsockDestroy_(ss);

    // On a given address.
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ss = svrsockCreate_(0, 5, (struct sockaddr *)&at, nullptr);
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->port, localPort(ss->sock));
    EXPECT_EQ(ss->backlog, 5);
    // The port taken: no record.
    at.sin_port = htons((uint16_t)ss->port);
    zoerrno = 0;
    // ss is still open on this address and port, so the second bind fails.
    EXPECT_EQ(svrsockCreate_(0, 5, (struct sockaddr *)&at, nullptr), nullptr);
    EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
    svrsockDestroy_(ss);

    zoerrno = 0;
    EXPECT_EQ(svrsockAccept_(nullptr, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    EXPECT_EQ(svrsockToString_(nullptr), nullptr);
}

// Without a local host name the record has no text. The host-name cache
// keeps the local name once found, so this runs in a process that has
// looked up nothing.
TEST(Sockets, ServerSocketTextWithoutLocalName)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    testsupport::expectInChild([] {
        // Made before the name is taken away, so only the text can fail for lack of it.
        svrsock *ss = svrsockCreate_(0, 0, nullptr, nullptr);
        ASSERT_NE(ss, nullptr);
        ASSERT_TRUE(testsupport::noLocalHostName());
        EXPECT_EQ(svrsockToString_(ss), nullptr);
        svrsockDestroy_(ss);
    });
}

TEST(Sockets, ConnectByHostName)
{
    int before = peers::openDescriptors();
    zoerrno = 0;
    // Names under .invalid are reserved and never resolve.
    EXPECT_EQ(TcpConnect_("no-such-host.invalid", 1, nullptr), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
    EXPECT_EQ(peers::openDescriptors(), before);

    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    struct timeval tv = {2, 0};
    int s = TcpConnect_("127.0.0.1", ntohs(addr.sin_port), &tv);
    ASSERT_GE(s, 0);
    EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK);
    int a = accept(lis, nullptr, nullptr);
    EXPECT_GE(a, 0);
    close(a);
    close(s);
    close(lis);

    {
        peers::RefusedPort refused;
        // Counted after the peer is set up, so its own descriptors are included.
        int base = peers::openDescriptors();
        zoerrno = 0;
        EXPECT_EQ(TcpConnect_("127.0.0.1", ntohs(refused.addr.sin_port), &tv), -1);
        EXPECT_EQ(zoerrno, ZOE_CONN_SYS) << "a refused connect is never connected";
        EXPECT_EQ(peers::openDescriptors(), base);
    }
    {
        peers::StalledListener stalled;
        int base = peers::openDescriptors();
        struct timeval one = {1, 0};
        zoerrno = 0;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(TcpConnect_("127.0.0.1", ntohs(stalled.addr.sin_port), &one), -1);
        EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
        EXPECT_EQ(peers::openDescriptors(), base);
    }
}

} // namespace

namespace {

// A header of the wire form, packed by hand: opcode and reference number,
// version 34, body length, reserved word.
std::string wireHeader(uint32_t length)
{
    // Four 32-bit words in network order, 16 bytes in all: 0x00070001, 0x22000000 with 34 in the
    // top byte, the length and 0.
    uint32_t w[4] = {htonl((7u << 16) | 1u), htonl(34u << 24), htonl(length), 0};
    // The size is given because the words contain zero bytes.
    return std::string((const char *)w, sizeof(w));
}

TEST(Sockets, OneWholeMessageIntoABuffer)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // Three messages wait back to back: one with 5 bytes, an empty one, and one that announces 10
    // bytes but has only 5.
    std::string msg = wireHeader(5) + "hello" + wireHeader(0) + wireHeader(10) + "short";
    ASSERT_EQ(write(sv[1], msg.data(), msg.size()), (ssize_t)msg.size());
    int len = 0;
    char *body = getMsgBuffer_(sv[0], &len);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(body, 5), "hello");
    free(body);
    // An empty body and an error both return null, so zoerrno tells them apart. The start value -1
    // shows that the call itself sets it.
    zoerrno = -1;
    EXPECT_EQ(getMsgBuffer_(sv[0], &len), nullptr) << "an empty body";
    EXPECT_EQ(len, 0);
    EXPECT_EQ(zoerrno, ZOE_NO_ERR);
    // With the writer closed, the reader meets the end of the stream instead of waiting for the
    // missing 5 bytes.
    close(sv[1]);
    zoerrno = 0;
    EXPECT_EQ(getMsgBuffer_(sv[0], &len), nullptr) << "the body ends early";
    EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
    // The announced length is kept on a short body, while a missing header gives -1.
    EXPECT_EQ(len, 10);
    EXPECT_EQ(getMsgBuffer_(sv[0], &len), nullptr) << "no header at all";
    EXPECT_EQ(len, -1);
    close(sv[0]);
}

} // namespace
