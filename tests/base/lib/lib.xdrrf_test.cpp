/*
 * Tests how messages are framed and moved: a header, an optional authentication block and a body
 * written by a codec that the caller supplies. The layout tests encode into memory and compare
 * bytes, while the transfer tests send through a socket pair and look at what is left unread.
 * Small read, write and body functions are plugged in to force short transfers and codec failures.
 * The announced length covers what follows the header, never the header itself. Of the failure
 * results, -2 goes with a transfer that fell short and -1 with a message that was refused or could
 * not be coded.
 */
#include <gtest/gtest.h>
#include "lib.xdr.h"
#include "lib.param.h"
#include "test_support.h"
#include "xdr_bytes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace xdrtest;

namespace {

// A body of n ints; the codec records the version it was called with.
struct Body {
    // The count is not sent, so a receiver has to set n before decoding. It may not exceed the 64
    // slots of values.
    int n;
    int values[64];
    int seenVersion;
};

// The same loop encodes and decodes, because xdr_int follows the direction of the stream. A body
// of 25 ints therefore takes exactly 100 bytes.
bool_t codeBody(XDR *x, void *o, ZORHeader *hdr)
{
    Body *b = (Body *)o;
    b->seenVersion = hdr->version;
    for (int i = 0; i < b->n; i++)
        if (!xdr_int(x, &b->values[i]))
            return FALSE;
    return TRUE;
}

bool_t failingBody(XDR *, void *, ZORHeader *)
{
    return FALSE;
}

// A stream socket may hand over fewer bytes than asked, so the loop goes on until len is reached.
// At end of file or on an error it returns what it has, for example 10 of 16, and the caller sees
// the short count.
int readAll(int fd, char *buf, int len)
{
    int got = 0;
    while (got < len) {
        ssize_t n = read(fd, buf + got, (size_t)(len - got));
        if (n <= 0)
            break;
        got += (int)n;
    }
    return got;
}

// An error is turned into 0, so the caller only has to compare the result with len.
int writeAll(int fd, char *buf, int len)
{
    ssize_t n = write(fd, buf, (size_t)len);
    return n < 0 ? 0 : (int)n;
}

// Touches no descriptor and claims half the bytes, so callers can pass any number as the
// descriptor and still see a short write.
int shortWrite(int, char *, int len)
{
    return len / 2;
}

// A kind-3 block with a 10-byte credential: 48 bytes on the wire.
zorAuth authBlock(char *cred)
{
    // The 48 bytes are uid 4, gid 4, name 4 + 8, kind 4, credential length 4, credential 4 + 12
    // and options 4.
    zorAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strcpy(a.userName, "alice");
    a.kind = ZOR_AUTH_KIND_EAUTH;
    a.k.trivak.len = 10;
    // The block borrows the caller's buffer, which has to outlive it and must not be freed through
    // this pointer.
    a.k.trivak.data = cred;
    return a;
}

// Owns both ends; fd[1] plays the peer. closePeer stores -1 so that the destructor does not close
// the same descriptor twice.
struct SocketPair {
    int fd[2];
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    ~SocketPair()
    {
        close(fd[0]);
        if (fd[1] >= 0)
            close(fd[1]);
    }
    void closePeer()
    {
        close(fd[1]);
        fd[1] = -1;
    }
    // Bytes waiting on our end, without blocking.
    int pending()
    {
        char buf[8192];
        int flags = fcntl(fd[0], F_GETFL);
        fcntl(fd[0], F_SETFL, flags | O_NONBLOCK);
        // MSG_PEEK leaves the bytes in the socket, so a test can look and then still receive them.
        // An empty socket gives an error in non-blocking mode and counts as 0. The old flags are
        // put back because readAll relies on blocking reads.
        ssize_t n = recv(fd[0], buf, sizeof buf, MSG_PEEK);
        fcntl(fd[0], F_SETFL, flags);
        return n < 0 ? 0 : (int)n;
    }
};

// The message layout is checked the same way in both modes: header,
// 48-byte authentication block, 100-byte body, length 148.
void checkRequestLayout(int headerLen)
{
    char cred[] = "0123456789";
    zorAuth auth = authBlock(cred);
    Body body{25, {}, 0};
    for (int i = 0; i < 25; i++)
        body.values[i] = i + 1;
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = 7;

    Bytes b = encode([&](XDR *x) { return xdr_encodeMsg(x, &body, &hdr, codeBody, 0, &auth); });
    ASSERT_EQ(b.size(), (size_t)headerLen + 148);
    EXPECT_EQ(hdr.length, 148u);
    // The opcode 7 fills the upper half of the first word, version 34 (0x22) is the top byte of
    // the second, and the length 148 is 48 + 100 without the header.
    Bytes first = Wire().word(0x00070000).word(0x22000000).word(148).word(0).b;
    EXPECT_TRUE(std::equal(first.begin(), first.end(), b.begin()));
    EXPECT_EQ(auth.options, 2) << "the encoder marks the block";

    ZORHeader back;
    zorAuth authBack;
    Body bodyBack{25, {}, 0};
    // The three parts have to be read in this order from one stream, and the header just decoded
    // supplies the version for the other two.
    ASSERT_TRUE(decode(b, [&](XDR *x) {
        return xdr_VOQHeader(x, &back) && xdr_zorAuth(x, &authBack, &back) &&
               codeBody(x, &bodyBack, &back);
    }));
    EXPECT_EQ(back.length, 148u);
    EXPECT_STREQ(authBack.userName, "alice");
    ASSERT_EQ(authBack.k.trivak.len, 10);
    EXPECT_EQ(memcmp(authBack.k.trivak.data, cred, 10), 0);
    // The decoder allocated this copy of the credential, so it is freed here, unlike the one in
    // auth.
    free(authBack.k.trivak.data);
    EXPECT_EQ(memcmp(bodyBack.values, body.values, sizeof body.values), 0);
}

TEST(MessageFraming, RequestLayoutInNormalMode)
{
    ASSERT_EQ(getZorHeaderLen(), 16);
    checkRequestLayout(16);
}

TEST(MessageFraming, RequestLayoutInStrictMode)
{
    // Strict mode is a process-wide setting that would change the header length for other tests.
    // The first pass only starts a fresh process, and the rest runs there.
    if (!testsupport::inFreshProcess()) {
        EXPECT_TRUE(testsupport::rerunInFreshProcess());
        return;
    }
    free(genParams_[GP_ZOR_STRICT_CHECKING].paramValue);
    genParams_[GP_ZOR_STRICT_CHECKING].paramValue = strdup("y");
    ASSERT_EQ(getZorHeaderLen(), 24);
    checkRequestLayout(24);
}

TEST(MessageFraming, OptionsKeepLengthAndVersion)
{
    Body body{2, {5, 6}, 0};
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.length = 4096;
    hdr.version = 20;
    Bytes b = encode([&](XDR *x) {
        // The body is 8 bytes, but the kept length leaves the caller's 4096 in the header.
        return xdr_encodeMsg(x, &body, &hdr, codeBody, ZOR_ENCODE_KEEP_LENGTH | ZOR_ENCODE_KEEP_VERSION,
                             nullptr);
    });
    EXPECT_EQ(b.size(), 16u + 8u);
    EXPECT_EQ(hdr.length, 4096u);
    EXPECT_EQ(body.seenVersion, 20) << "the body is coded in the caller's version";
    EXPECT_EQ(hdr.version, 34) << "the header itself always carries 34";
    EXPECT_EQ(b[4], 0x22);

    // The encode above left 34 in the header, so the old version has to be set again.
    hdr.version = 20;
    Bytes v = encode([&](XDR *x) {
        return xdr_encodeMsg_VOQ(x, &body, &hdr, codeBody, ZOR_ENCODE_KEEP_VERSION, nullptr);
    });
    EXPECT_EQ(body.seenVersion, 34) << "the resource-orchestration copy ignores option 2";
    // Without the keep-length option the 4096 is replaced by the real body size, two ints.
    EXPECT_EQ(hdr.length, 8u);

    bool ok = true;
    encode([&](XDR *x) { return xdr_encodeMsg(x, &body, &hdr, failingBody, 0, nullptr); }, &ok);
    EXPECT_FALSE(ok);
    // The header and two ints need 16 + 8 = 24 bytes, and the buffer holds 20.
    encode([&](XDR *x) { return xdr_encodeMsg(x, &body, &hdr, codeBody, 0, nullptr); }, &ok, 20);
    EXPECT_FALSE(ok) << "a buffer too small for the message";
}

TEST(MessageFraming, HeaderExtensionAndPacking)
{
    struct headerExt ext = {{1, -2, 3}};
    ZORHeader hdr;
    initZORHeader_(&hdr);
    Bytes b = encode([&](XDR *x) { return xdr_encodeMsgExt(x, nullptr, &hdr, &ext, nullptr, 0, nullptr); });
    // The extension opens with its own length, which counts itself: 4 + 3 * 4 = 16. The message
    // length is also 16 because nothing else follows the header.
    EXPECT_EQ(b, Wire().word(0).word(0x22000000).word(16).word(0).word(16).word(1).word(0xFFFFFFFEu).word(3).b);
    EXPECT_EQ(xdrsize_headerExt(&ext), 16);
    EXPECT_EQ(xdrsize_headerExt(nullptr), 0);

    char packed[24];
    hdr.opcode = 1;
    ASSERT_TRUE(xdr_packVOQHeader(packed, &hdr));
    Bytes expect = Wire().word(0x00010000).word(0x22000000).word(16).word(0).b;
    EXPECT_EQ(Bytes(packed, packed + 16), expect);
    ASSERT_TRUE(xdr_packZORHeader(packed, &hdr));
    EXPECT_EQ(Bytes(packed, packed + 16), expect);
}

TEST(MessageIO, SendAndReceiveOverASocket)
{
    SocketPair sp;
    char buf[512], rbuf[512];
    Body body{3, {7, 8, 9}, 0};
    // The sender copies this global into the refcode of the header. It is set back to 0 below so
    // that other tests do not inherit 41.
    currentSN = 41;
    ASSERT_EQ(zoSendMsg_(sp.fd[1], 12, 0, &body, buf, sizeof buf, codeBody, writeAll, nullptr), 0);

    ZORHeader hdr;
    Body back{3, {}, 0};
    ASSERT_EQ(zoRecvMsg_(sp.fd[0], rbuf, sizeof rbuf, &hdr, &back, codeBody, readAll), 0);
    EXPECT_EQ(hdr.opcode, 12);
    EXPECT_EQ(hdr.refcode, 41);
    EXPECT_EQ(hdr.length, 12u);
    EXPECT_EQ(back.values[2], 9);
    currentSN = 0;

    // No body record: only the header (and authentication block) goes out,
    // announcing the caller's length.
    char cred[] = "0123456789";
    zorAuth auth = authBlock(cred);
    ASSERT_EQ(zoSendMsg_(sp.fd[1], 3, 4096, nullptr, buf, sizeof buf, nullptr, writeAll, &auth), 0);
    EXPECT_EQ(sp.pending(), 16 + 48);
    XDR x;
    // The stream has to lie over rbuf, the buffer that readDecodeHdr_ fills from the socket before
    // it decodes.
    xdrmem_create(&x, rbuf, sizeof rbuf, XDR_DECODE);
    ASSERT_EQ(readDecodeHdr_(sp.fd[0], rbuf, readAll, &x, &hdr), 0);
    xdr_destroy(&x);
    EXPECT_EQ(hdr.length, 4096u);
    EXPECT_EQ(sp.pending(), 48);
}

TEST(MessageIO, EmptyBodyAndLoneHeaders)
{
    SocketPair sp;
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = 5;
    // A stale length must not go out with a lone header, or the receiver would wait for a body. It
    // is set again before the second call so that each function proves it clears the length.
    hdr.length = 999;
    ASSERT_EQ(writeEncodeHdr_(sp.fd[1], &hdr, writeAll), 0);
    EXPECT_EQ(hdr.length, 0u);
    hdr.length = 999;
    ASSERT_EQ(writeEncodeHdr_VOQ_(sp.fd[1], &hdr, writeAll), 0);
    EXPECT_EQ(hdr.length, 0u);
    ASSERT_EQ(write(sp.fd[1], "tail", 4), 4);

    char rbuf[64];
    Body back{1, {}, 0};
    ZORHeader got;
    ASSERT_EQ(zoRecvMsg_(sp.fd[0], rbuf, sizeof rbuf, &got, &back, codeBody, readAll), 0);
    EXPECT_EQ(got.opcode, 5);
    EXPECT_EQ(got.length, 0u);
    EXPECT_EQ(sp.pending(), 16 + 4) << "nothing beyond the header is read";
    XDR x;
    xdrmem_create(&x, rbuf, sizeof rbuf, XDR_DECODE);
    EXPECT_EQ(readDecodeHdrChan(sp.fd[0], rbuf, readAll, &x, &got), 0);
    xdr_destroy(&x);
    EXPECT_EQ(got.length, 0u);
}

TEST(MessageIO, ShortTransfersAndBadMessagesAreRefused)
{
    {
        SocketPair sp;
        ASSERT_EQ(write(sp.fd[1], "0123456789", 10), 10);
        sp.closePeer();
        char rbuf[64];
        ZORHeader hdr;
        XDR x;
        xdrmem_create(&x, rbuf, sizeof rbuf, XDR_DECODE);
        zoerrno = 0;
        // Ten of the 16 header bytes arrive and then the stream ends. Without closing the peer,
        // readAll would block waiting for the rest.
        EXPECT_EQ(readDecodeHdr_(sp.fd[0], rbuf, readAll, &x, &hdr), -2);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
        xdr_destroy(&x);
    }
    {
        // A body longer than the caller's buffer is refused unread.
        SocketPair sp;
        ZORHeader hdr;
        initZORHeader_(&hdr);
        hdr.length = 100;
        char hbuf[16];
        ASSERT_TRUE(xdr_packVOQHeader(hbuf, &hdr));
        ASSERT_EQ(write(sp.fd[1], hbuf, 16), 16);
        ASSERT_EQ(write(sp.fd[1], std::string(100, 'x').data(), 100), 100);
        char rbuf[64];
        Body back{1, {}, 0};
        ZORHeader got;
        zoerrno = 0;
        EXPECT_EQ(zoRecvMsg_(sp.fd[0], rbuf, sizeof rbuf, &got, &back, codeBody, readAll), -1);
        EXPECT_EQ(zoerrno, ZOE_PROTOCOL);
        EXPECT_EQ(sp.pending(), 100);

        XDR x;
        xdrmem_create(&x, rbuf, sizeof rbuf, XDR_DECODE);
        zoerrno = 0;
        // got still announces 100 bytes from the header read above, so this call must refuse the
        // 64-byte buffer without reading anything either.
        EXPECT_EQ(readDecodeMsg_(sp.fd[0], rbuf, &got, readAll, &x, &back, codeBody, nullptr), -1);
        EXPECT_EQ(zoerrno, ZOE_PROTOCOL);
        xdr_destroy(&x);
        EXPECT_EQ(sp.pending(), 100);
    }
    {
        // The body ends before its announced length / cannot be decoded.
        SocketPair sp;
        ZORHeader hdr;
        initZORHeader_(&hdr);
        hdr.length = 8;
        char hbuf[16];
        ASSERT_TRUE(xdr_packVOQHeader(hbuf, &hdr));
        ASSERT_EQ(write(sp.fd[1], hbuf, 16), 16);
        ASSERT_EQ(write(sp.fd[1], "\0\0\0\1\0\0\0\2", 8), 8);
        char rbuf[64];
        Body back{3, {}, 0};
        ZORHeader got;
        zoerrno = 0;
        // The 8 bytes arrive in full but hold two ints, and back asks for three, so the codec
        // fails rather than the read.
        EXPECT_EQ(zoRecvMsg_(sp.fd[0], rbuf, sizeof rbuf, &got, &back, codeBody, readAll), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_XDR);

        ASSERT_EQ(write(sp.fd[1], hbuf, 16), 16);
        ASSERT_EQ(write(sp.fd[1], "\0\0\0\1", 4), 4);
        sp.closePeer();
        zoerrno = 0;
        // Only 4 of the 8 announced bytes come before the peer closes, so this counts as a failed
        // transfer and not as a bad message.
        EXPECT_EQ(zoRecvMsg_(sp.fd[0], rbuf, sizeof rbuf, &got, &back, codeBody, readAll), -2);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
    }
    {
        char buf[64];
        ZORHeader hdr;
        initZORHeader_(&hdr);
        Body body{2, {1, 2}, 0};
        zoerrno = 0;
        EXPECT_EQ(writeEncodeMsg_(1, buf, sizeof buf, &hdr, &body, shortWrite, codeBody, 0), -2);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
        zoerrno = 0;
        EXPECT_EQ(writeEncodeMsg_(1, buf, sizeof buf, &hdr, &body, writeAll, failingBody, 0), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_XDR);
        zoerrno = 0;
        EXPECT_EQ(zoSendMsg_(1, 1, 0, &body, buf, sizeof buf, failingBody, writeAll, nullptr), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_XDR);
        EXPECT_EQ(zoSendMsg_(1, 1, 0, &body, buf, sizeof buf, codeBody, shortWrite, nullptr), -2);
        EXPECT_EQ(writeEncodeHdr_(1, &hdr, shortWrite), -2);
    }
}

} // namespace
