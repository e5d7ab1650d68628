// The client side of the remote execution tests: a configuration naming
// the server peer's port and the test I/O helper.
#ifndef TESTS_REX_CLIENT_H
#define TESTS_REX_CLIENT_H

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "lib.rex.h"
#include "peers/vorn_client.h"
#include "test_support.h"

// The configuration of a client process: the server port, the helper's
// directory and the helper's log, then zo_initrex. Each case runs in a
// child of its own, in the private /etc whose hosts file names hostA
// (127.0.0.1) and hostB (127.0.0.2). The helper the library started has
// ended when the object goes, before its directory does.
struct RexClient {
    testsupport::TempDir dir;
    explicit RexClient(uint16_t port, const std::string &extra = "", const char *serverDir = DULM_PEER_DIR)
    {
        dir.write("zor.conf", "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + serverDir +
                                  "\nZOR_SORV_PORT=" + std::to_string(port) + "\nZOR_AUTH=ident\n" + extra);
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        setenv("DULM_PEER_LOG", log().c_str(), 1);
    }
    // The helper logs into the directory as it reads each message, and a
    // message that asks for no answer may still be in its socket as the
    // case ends. Ending the helper's input ends it; the end of its output
    // shows that it has exited, its last line written.
    ~RexClient()
    {
        if (cli_dulm_fd[0] < 0)
            return;
        shutdown(cli_dulm_fd[0], SHUT_WR);
        char buf[256];
        struct pollfd p = {cli_dulm_fd[0], POLLIN, 0};
        for (;;) {
            int ready = poll(&p, 1, HELPER_END_MS);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            ssize_t n = read(cli_dulm_fd[0], buf, sizeof(buf));
            if (n == 0)
                return;
            if (n < 0 && errno != EINTR)
                break;
        }
        ADD_FAILURE() << "the I/O helper did not end";
    }
    RexClient(const RexClient &) = delete;
    RexClient &operator=(const RexClient &) = delete;
    std::string log() const { return dir.file("dulm.log"); }
    std::string logText() const { return testsupport::readFile(log()); }
    static constexpr int HELPER_END_MS = 30000;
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
