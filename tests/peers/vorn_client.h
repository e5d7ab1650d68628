// The configuration that sends a test process's load-information client to
// a peer: a zor.conf in a temporary directory with the peer's port, named
// by ZOR_ENVDIR for the life of the object. The process must not have read
// its configuration yet (a fresh process or a child of one).
#ifndef VORN_CLIENT_H
#define VORN_CLIENT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "peers/vorn_peer.h"
#include "test_support.h"

namespace peers {

struct VornClient {
    testsupport::TempDir conf;
    explicit VornClient(int port, const std::string &extra = "")
    {
        conf.write("zor.conf", "ZOR_CONFDIR=" + conf.path() + "\nZOR_SERVERDIR=" + conf.path() +
                                   "\nZOR_ENABLE_VOQ=N\n" + vornConfLines(port) + extra);
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
    }
};

// Tests that talk to the peer by host name run in a private /etc whose
// hosts file names three loopback hosts; outside it the test reruns itself
// there and this returns false.
inline bool inTestNetwork()
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return false;
    }
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n"
                                         "127.0.0.1 hostA.example.com hostA\n"
                                         "127.0.0.2 hostB.example.com hostB\n"
                                         "127.0.0.3 hostC.example.com hostC\n");
    return true;
}

} // namespace peers

#endif
