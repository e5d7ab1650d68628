#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "peers/batchd_peer.h"
#include "test_support.h"

using namespace peers;

namespace {

int connectTo(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (struct sockaddr *)&sin, sizeof(sin)) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string readN(int fd, size_t n)
{
    std::string out;
    char buf[512];
    while (out.size() < n) {
        ssize_t got = read(fd, buf, std::min(sizeof(buf), n - out.size()));
        if (got <= 0)
            break;
        out.append(buf, (size_t)got);
    }
    return out;
}

void sendMsg(int fd, int opcode, const std::string &body)
{
    WireHeader h;
    h.opcode = (int16_t)opcode;
    h.length = (uint32_t)body.size();
    std::string bytes = packHeader(h, false) + body;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

WireHeader readHeader(int fd)
{
    WireHeader h;
    EXPECT_TRUE(unpackHeader(readN(fd, 16), false, &h));
    return h;
}

}  // namespace

TEST(BatchdPeer, HeaderWordsAndChecksum)
{
    WireHeader h;
    h.opcode = 2;
    h.refcode = 1;
    h.length = 100;
    h.reserved2 = 1234;
    std::string strict = packHeader(h, true);
    EXPECT_EQ(testsupport::hexBytes((const unsigned char *)strict.data(), strict.size()),
              "00020001220000000000006400000000000004d2220204b7");
    WireHeader back;
    ASSERT_TRUE(unpackHeader(strict, true, &back));
    EXPECT_EQ(back.opcode, 2);
    EXPECT_EQ(back.version, 34);
    EXPECT_EQ(back.checkSum, 0x220204B7u);
    strict[23] ^= 1;
    EXPECT_FALSE(unpackHeader(strict, true, &back));
    h.opcode = -1;
    ASSERT_TRUE(unpackHeader(packHeader(h, false), false, &back));
    EXPECT_EQ(back.opcode, -1);
}

TEST(BatchdPeer, HandshakeThenStreamedReply)
{
    BatchdPeer peer;
    ASSERT_NE(peer.port(), 0);
    peer.push(streamAnswer("HEAD", {"rec1", "rec2"}));
    int fd = connectTo(peer.port());
    ASSERT_GE(fd, 0);
    sendMsg(fd, BATCHD_HANDSHAKE, "");
    EXPECT_EQ(readHeader(fd).opcode, BATCHD_HANDSHAKE_OK);
    sendMsg(fd, 2, "query");
    const char *bodies[] = {"HEAD", "rec1", "rec2"};
    for (int i = 0; i < 3; i++) {
        WireHeader h = readHeader(fd);
        EXPECT_EQ(h.opcode, 0);
        EXPECT_EQ(h.reserved1, (uint32_t)(2 - i));
        ASSERT_EQ(h.length, 4u);
        EXPECT_EQ(readN(fd, 4), bodies[i]);
    }
    // With the script used up the answer is a plain success.
    sendMsg(fd, 7, "");
    WireHeader h = readHeader(fd);
    EXPECT_EQ(h.opcode, 0);
    EXPECT_EQ(h.length, 0u);
    close(fd);

    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].header.opcode, 2);
    EXPECT_EQ(reqs[0].body, "query");
    EXPECT_EQ(reqs[1].header.opcode, 7);
    EXPECT_EQ(peer.handshakes(), 1);
}

TEST(BatchdPeer, RefusalsAndSilentCloses)
{
    BatchdPeer peer;
    peer.setHandshakeAnswer(BATCHD_NOT_IN_CLUSTER);
    int fd = connectTo(peer.port());
    sendMsg(fd, BATCHD_HANDSHAKE, "");
    EXPECT_EQ(readHeader(fd).opcode, BATCHD_NOT_IN_CLUSTER);
    EXPECT_EQ(readN(fd, 1), "");   // the peer hangs up after refusing
    close(fd);

    peer.push(codeAnswer(BATCHD_QUERY_LIMIT));
    PeerAnswer silent;
    silent.closeWithoutReply = true;
    peer.push(silent);
    fd = connectTo(peer.port());
    sendMsg(fd, 2, "q");
    EXPECT_EQ(readHeader(fd).opcode, BATCHD_QUERY_LIMIT);
    sendMsg(fd, 2, "q");
    EXPECT_EQ(readN(fd, 1), "");
    close(fd);
    EXPECT_EQ(peer.connections(), 2);
}
