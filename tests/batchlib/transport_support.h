// Helpers of the transport tests: a configuration naming the peers' ports,
// a child process started on it, and requests framed by the library's own
// encoder (the peer reads them by hand).
#ifndef TRANSPORT_SUPPORT_H
#define TRANSPORT_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include <memory>

#include "peers/sock_peers.h"
#include "peers/vorn_peer.h"
#include "lib.xdr.h"
#include "test_support.h"
#include "zuk.conn.h"
#include "zuk.h"

namespace transport {

// A zor.conf for zuk_init with the lines given; the master is 127.0.0.1.
struct Conf {
    testsupport::TempDir dir;
    explicit Conf(const std::string &lines)
    {
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\nZUK_SHAREDIR=/share\n" + lines);
    }
    // In the child: starts the load-information daemon peer, whose master
    // is the loopback address, and loads the configuration naming it.
    mutable std::unique_ptr<peers::VornPeer> vorn;
    void start(const peers::VornFixture *fixture = nullptr) const
    {
        peers::VornFixture f;
        f.masterName = "127.0.0.1";
        vorn = std::make_unique<peers::VornPeer>(fixture != nullptr ? *fixture : f);
        ASSERT_TRUE(vorn->ok());
        std::string text = testsupport::readFile(dir.file("zor.conf"));
        dir.write("zor.conf", text + peers::vornConfLines(vorn->port()));
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        ASSERT_EQ(zuk_init("tarvo"), 0);
    }
};

inline std::string portLine(const char *key, uint16_t port)
{
    return std::string(key) + "=" + std::to_string(port) + "\n";
}

// A request: header with the operation code, an authentication block made
// without the external program, and the body bytes.
struct Request {
    std::vector<char> bytes;
    ZORHeader hdr;
    Request(int opcode, const std::string &body = "")
    {
        zorAuth auth;
        EXPECT_EQ(authWithoutTrivak_(&auth), 0);
        bytes.resize(1024 + body.size());
        initZORHeader_(&hdr);
        hdr.opcode = (int16_t)opcode;
        XDR xdrs;
        xdrmem_create(&xdrs, bytes.data(), (u_int)bytes.size(), XDR_ENCODE);
        EXPECT_TRUE(xdr_encodeMsg(&xdrs, NULL, &hdr, NULL, 0, &auth));
        u_int end = xdr_getpos(&xdrs);
        xdr_destroy(&xdrs);
        // The body follows the block as raw bytes; the header counts them.
        memcpy(bytes.data() + end, body.data(), body.size());
        hdr.length += (uint32_t)body.size();
        xdrmem_create(&xdrs, bytes.data(), (u_int)bytes.size(), XDR_ENCODE);
        EXPECT_TRUE(xdr_ZORHeader(&xdrs, &hdr));
        xdr_destroy(&xdrs);
        bytes.resize(end + body.size());
    }
    char *data() { return bytes.data(); }
    int size() const { return (int)bytes.size(); }
};

// A port on 127.0.0.1 where nothing listens, bound while the object
// lives: a listener that a test beside this one opens meanwhile cannot be
// given it.
class ClosedPort {
public:
    uint16_t port() const { return ntohs(refused_.addr.sin_port); }
private:
    peers::RefusedPort refused_;
};

inline double seconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

}  // namespace transport

#endif
