// Small loopback peers for the messaging-layer tests: listeners that
// accept, refuse or stall connects, the message peer script, and a count of
// the open descriptors for leak checks.
#ifndef SOCK_PEERS_H
#define SOCK_PEERS_H

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace peers {

// A listening TCP socket on 127.0.0.1 and an ephemeral port.
int listenLoopback(int backlog, struct sockaddr_in *addr);

// A listener whose accept queue is full: further connects to it stall.
struct StalledListener {
    StalledListener();
    ~StalledListener();
    struct sockaddr_in addr;
    int listener = -1;
    int filler = -1;
};

// An address on 127.0.0.1 where a bound socket does not listen: connects
// are refused.
struct RefusedPort {
    RefusedPort();
    ~RefusedPort();
    struct sockaddr_in addr;
    int sock = -1;
};

// The message peer (msg_peer.py) serving one connection in the given mode;
// see the script for the modes. Stopped when the object goes.
struct MsgPeer {
    explicit MsgPeer(const std::string &mode, const std::vector<std::string> &args = {});
    ~MsgPeer();
    // Waits for the peer to end and returns what it printed after its port.
    std::string finish();
    struct sockaddr_in addr;
    pid_t pid = -1;
    int out = -1;
};

int openDescriptors();

} // namespace peers

#endif
