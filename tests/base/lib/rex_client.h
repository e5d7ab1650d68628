// The client side of the remote execution tests: a configuration naming
// the server peer's port and the test I/O helper.
#ifndef TESTS_REX_CLIENT_H
#define TESTS_REX_CLIENT_H

#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "peers/vorn_client.h"
#include "test_support.h"

// The configuration of a client process: the server port, the helper's
// directory and the helper's log, then zo_initrex. Each case runs in a
// child of its own, in the private /etc whose hosts file names hostA
// (127.0.0.1) and hostB (127.0.0.2).
struct RexClient {
    testsupport::TempDir dir;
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

// Runs a remote execution case in a child of its own; without the test
// network (private /etc and loopback aliases) the case is skipped.
template <class Body> void inRexNetworkChild(Body body)
{
    if (!peers::inTestNetwork())
        return;
    testsupport::expectInChild(body);
}

#endif
