// Loopback peers of the messaging-layer tests.
#include "sock_peers.h"
#include "quiet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace peers {

static void loopback(struct sockaddr_in *addr, uint16_t port)
{
    memset(addr, 0, sizeof(*addr));
    addr->sin_family = AF_INET;
    addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr->sin_port = htons(port);
}

int listenLoopback(int backlog, struct sockaddr_in *addr)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    loopback(addr, 0);
    socklen_t len = sizeof(*addr);
    // getsockname replaces the zero port in *addr with the real one. As listen has already run, a
    // client can connect to *addr before anyone calls accept.
    if (s < 0 || bind(s, (struct sockaddr *)addr, sizeof(*addr)) < 0 || listen(s, backlog) < 0 ||
        getsockname(s, (struct sockaddr *)addr, &len) < 0)
        throw std::runtime_error("loopback listener");
    return s;
}

StalledListener::StalledListener()
{
    listener = listenLoopback(0, &addr);
    // The queue of a zero backlog holds one connection; later SYNs are dropped.
    filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // This succeeds without an accept, since the kernel completes the handshake, and it leaves the
    // queue full for the client under test.
    if (connect(filler, (struct sockaddr *)&addr, sizeof(addr)) < 0)
        throw std::runtime_error("filler connect");
}

StalledListener::~StalledListener()
{
    close(filler);
    close(listener);
}

ResettingListener::ResettingListener()
{
    listener = listenLoopback(16, &addr);
    thread_ = std::thread([this] {
        for (;;) {
            int c = accept(listener, nullptr, nullptr);
            // The flag is tested before the result of accept, because the shutdown in the
            // destructor also wakes accept, with an error that is then not a failure.
            if (stopping_.load()) {
                if (c >= 0)
                    close(c);
                return;
            }
            if (c < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            accepted_++;
            // A zero linger time makes close send a reset.
            struct linger off = {1, 0};
            setsockopt(c, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
            close(c);
        }
    });
}

ResettingListener::~ResettingListener()
{
    // The order is fixed: the flag first, so that the woken thread sees it, then the shutdown that
    // ends a blocked accept, then the join. Closing the listener before the join could let its
    // descriptor number be reused while the thread still calls accept on it.
    stopping_ = true;
    shutdown(listener, SHUT_RDWR);
    thread_.join();
    close(listener);
}

// The socket is bound but never listens, so connects to it are refused, while the binding keeps
// the port from being handed to another socket.
RefusedPort::RefusedPort()
{
    sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    loopback(&addr, 0);
    socklen_t len = sizeof(addr);
    if (sock < 0 || bind(sock, (struct sockaddr *)&addr, sizeof(addr)) < 0 ||
        getsockname(sock, (struct sockaddr *)&addr, &len) < 0)
        throw std::runtime_error("refused port");
}

RefusedPort::~RefusedPort()
{
    close(sock);
}

// A socket of the type bound reusably to the port on 127.0.0.1, or -1.
static int reusableOn(int type, uint16_t port, struct sockaddr_in *addr)
{
    int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    int one = 1;
    loopback(addr, port);
    socklen_t len = sizeof(*addr);
    // SO_REUSEADDR has to be set before bind. It lets a server that sets it too bind the same port
    // while this socket still holds it without listening.
    if (s >= 0 && (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) < 0 ||
                   bind(s, (struct sockaddr *)addr, sizeof(*addr)) < 0 ||
                   getsockname(s, (struct sockaddr *)addr, &len) < 0)) {
        close(s);
        s = -1;
    }
    return s;
}

ReservedPort::ReservedPort(bool withUdp)
{
    // The UDP port of the number the TCP bind gave may be another's.
    for (int tries = 0; tries < 100 && port == 0; tries++) {
        struct sockaddr_in addr;
        tcp = reusableOn(SOCK_STREAM, 0, &addr);
        if (tcp < 0)
            break;
        udp = withUdp ? reusableOn(SOCK_DGRAM, ntohs(addr.sin_port), &addr) : -1;
        if (withUdp && udp < 0) {
            // The TCP socket is given up as well, so that the next try gets a fresh number for
            // both. port stays 0 until the whole set is held, which is what ends the loop.
            close(tcp);
            tcp = -1;
            continue;
        }
        port = ntohs(addr.sin_port);
    }
    if (port == 0)
        throw std::runtime_error("reserved port");
}

ReservedPort::~ReservedPort()
{
    close(tcp);
    if (udp >= 0)
        close(udp);
}

// Loops because recv may return fewer bytes than asked. End of stream or an error part way gives
// false; a length of 0 gives true without reading.
static bool recvExact(int s, void *buf, size_t n)
{
    char *p = (char *)buf;
    while (n > 0) {
        ssize_t k = recv(s, p, n, 0);
        if (k <= 0)
            return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

static void say(int out, const std::string &line)
{
    (void)!write(out, line.data(), line.size());
}

struct PeerHeader {
    uint32_t w[6];
};

// Covers the first five words in host order, so received words must go through ntohl first. For
// 0x00010001, 0x22000000, 0, 0, 0x10 the halves are 0x00010011 and 0x22000000, giving 0x22010011.
static uint32_t checksum(const uint32_t *w)
{
    return (w[0] ^ w[2] ^ w[4]) | (w[1] ^ w[3]);
}

static std::string wireHeader(bool strict, int opcode, uint32_t refcode, uint32_t length, uint32_t reserved1,
                              bool badSum)
{
    // The first word packs two 16-bit values: opcode 1 with refcode 5 gives 0x00010005. The 34
    // sits in the top byte of the second word, where serve() reads the version of a request.
    uint32_t w[6] = {((uint32_t)(opcode & 0xFFFF) << 16) | (refcode & 0xFFFF), 34u << 24, length, reserved1,
                     (uint32_t)getpid(), 0};
    w[5] = checksum(w) ^ (badSum ? 1u : 0u);
    // A header is 24 bytes when strict and 16 otherwise. badSum forces the long form, since the
    // short one has no checksum word to spoil.
    int words = strict || badSum ? 6 : 4;
    std::string bytes;
    for (int i = 0; i < words; i++) {
        uint32_t be = htonl(w[i]);
        bytes.append((const char *)&be, 4);
    }
    return bytes;
}

static void serve(int conn, int out, const std::string &mode, bool strict, int count)
{
    if (mode == "close")
        return;
    if (mode == "halfheader") {
        // Ten bytes are fewer than either header form, so the client meets the end of the stream
        // inside the header.
        std::string h = wireHeader(strict, 1, 1, 0, 0, false);
        (void)!send(conn, h.data(), 10, 0);
        return;
    }
    for (int k = 0; k < count; k++) {
        uint32_t w[6];
        int words = strict ? 6 : 4;
        if (!recvExact(conn, w, (size_t)words * 4))
            return;
        for (int i = 0; i < words; i++)
            w[i] = ntohl(w[i]);
        if (strict && checksum(w) != w[5]) {
            say(out, "bad checksum\n");
            return;
        }
        // The cast restores the sign of a 16-bit opcode: 0xFFFF is reported as -1, not 65535.
        int opcode = (int16_t)(w[0] >> 16);
        uint32_t refcode = w[0] & 0xFFFF;
        std::string body(w[2], '\0');
        if (!recvExact(conn, body.data(), body.size()))
            return;
        say(out, "request opcode=" + std::to_string(opcode) + " refcode=" + std::to_string(refcode) +
                     " version=" + std::to_string(w[1] >> 24) + " length=" + std::to_string(w[2]) + "\n");
        std::string reply;
        if (mode == "echo") {
            // The body comes back reversed, "abc" as "cba", so a client that merely reads its own
            // buffer again is told apart from one that received the reply.
            reply = wireHeader(strict, 0, refcode, (uint32_t)body.size(), 7, false) +
                    std::string(body.rbegin(), body.rend());
        } else if (mode == "extra") {
            // After the body the client sends a length word in network order and then that many
            // bytes, which are reported in hex.
            uint32_t n;
            if (!recvExact(conn, &n, 4))
                return;
            std::string extra(ntohl(n), '\0');
            if (!recvExact(conn, extra.data(), extra.size()))
                return;
            char hex[3];
            std::string text;
            for (unsigned char c : extra) {
                snprintf(hex, sizeof(hex), "%02x", c);
                text += hex;
            }
            say(out, "extra " + std::to_string(extra.size()) + " " + text + "\n");
            reply = wireHeader(strict, 0, refcode, 0, 0, false);
        } else if (mode == "stall") {
            // Blocks until the client sends another byte or closes, then ends without a reply.
            char c;
            recv(conn, &c, 1, 0);
            return;
        } else if (mode == "short") {
            // Announces 100 bytes but carries 10; with a count of 1 the connection then closes and
            // the client's read of the body ends early.
            reply = wireHeader(strict, 0, refcode, 100, 0, false) + std::string(10, 'x');
        } else if (mode == "empty") {
            reply = wireHeader(strict, 0, refcode, 0, 0, false);
        } else if (mode == "huge") {
            reply = wireHeader(strict, 0, refcode, 536870913u, 0, false);
        } else if (mode == "badsum") {
            reply = wireHeader(strict, 0, refcode, 0, 0, true);
        }
        // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a
        // SIGPIPE that would kill the child.
        if (send(conn, reply.data(), reply.size(), MSG_NOSIGNAL) != (ssize_t)reply.size())
            return;
    }
}

MsgPeer::MsgPeer(const std::string &mode, const std::vector<std::string> &args)
{
    bool strict = false;
    int count = 1;
    // Any argument other than --strict is taken as the number of requests to serve, and the last
    // one given wins.
    for (const auto &a : args) {
        if (a == "--strict")
            strict = true;
        else
            count = atoi(a.c_str());
    }
    // Listening starts before the fork, so addr is valid and connectable as soon as the
    // constructor returns.
    int lis = listenLoopback(1, &addr);
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) < 0)
        throw std::runtime_error("pipe");
    pid = peers::forkQuiet();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        close(pipefd[0]);
        int conn = accept(lis, nullptr, nullptr);
        if (conn >= 0) {
            serve(conn, pipefd[1], mode, strict, count);
            close(conn);
        }
        _exit(0);
    }
    close(lis);
    // With the parent's write end closed, the child holds the last one, and its exit is what ends
    // the read loop in finish().
    close(pipefd[1]);
    out = pipefd[0];
}

std::string MsgPeer::finish()
{
    std::string text;
    char buf[256];
    ssize_t n;
    // Reads until the child exits, so it blocks while the child still waits for a connection or
    // for more of a request.
    while ((n = read(out, buf, sizeof(buf))) > 0)
        text.append(buf, (size_t)n);
    if (pid > 0) {
        waitpid(pid, nullptr, 0);
        // Keeps the destructor from signalling a process id that has been reaped and may belong to
        // another process.
        pid = -1;
    }
    return text;
}

MsgPeer::~MsgPeer()
{
    // Reached when finish() was not called; the signal ends a child that may still be blocked in
    // accept or recv.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (out >= 0)
        close(out);
}

int openDescriptors()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (d == NULL)
        return -1;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            n++;
    }
    closedir(d);
    return n - 1;   // the directory's own descriptor
}

} // namespace peers
