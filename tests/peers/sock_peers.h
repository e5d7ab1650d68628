// Small loopback peers for the messaging-layer tests: listeners that
// accept, refuse or stall connects, the message peer script, and a count of
// the open descriptors for leak checks.
#ifndef SOCK_PEERS_H
#define SOCK_PEERS_H

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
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

// A listener that accepts every connection and resets it at once; a
// thread of its own serves it until the object goes.
struct ResettingListener {
    ResettingListener();
    ~ResettingListener();
    ResettingListener(const ResettingListener &) = delete;
    ResettingListener &operator=(const ResettingListener &) = delete;
    int accepted() const { return accepted_.load(); }
    struct sockaddr_in addr;
    int listener = -1;

private:
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// An address on 127.0.0.1 where a bound socket does not listen: connects
// are refused.
struct RefusedPort {
    RefusedPort();
    ~RefusedPort();
    struct sockaddr_in addr;
    int sock = -1;
};

// A port on 127.0.0.1 kept from every other test while the object lives:
// bound for TCP (and for UDP when asked), not listening, and reusable, so
// that a server program of this test that binds it with SO_REUSEADDR can
// have it, and a listener that a test beside it opens meanwhile is never
// given it. Destroyed once the server listens.
struct ReservedPort {
    explicit ReservedPort(bool udp = false);
    ~ReservedPort();
    ReservedPort(const ReservedPort &) = delete;
    ReservedPort &operator=(const ReservedPort &) = delete;
    int port = 0;
    int tcp = -1, udp = -1;
};

// A message peer in a child process serving one connection in a mode:
//   echo [N]    answers N requests (default 1) with the body reversed
//   extra       reads a request, a length word and an extra block
//   stall       reads the request and never answers
//   short       announces a 100-byte body, sends 10 bytes and closes
//   halfheader  sends 10 bytes of a header and closes
//   empty       answers with an empty body
//   huge        announces a body of 536870913 bytes and closes
//   badsum      answers with a strict header whose checksum is wrong
//   close       closes the connection at once
// "--strict" among the arguments makes its headers 24 bytes. The headers
// are built here from their wire layout (big-endian words, in strict mode
// also the pid and the checksum), apart from the library's codec. What it
// received is reported as text lines. Stopped when the object goes.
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
