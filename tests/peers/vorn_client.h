// The configuration that sends a test process's load-information client to
// a peer: a zor.conf in a temporary directory with the peer's port, named
// by ZOR_ENVDIR for the life of the object. The process must not have read
// its configuration yet (a fresh process or a child of one).
#ifndef VORN_CLIENT_H
#define VORN_CLIENT_H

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

} // namespace peers

#endif
