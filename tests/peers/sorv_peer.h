// A remote execution server for the tests: a child process listening on a
// loopback address that reads framed requests and answers each from a
// script kept per request code, set before it starts. Answers may carry
// several messages (task messages, end markers, late replies to earlier
// requests), stall or hang up. Headers are packed by hand from the wire
// layout (four big-endian words), apart from the library's codecs; every
// request it read comes back to the test through a pipe.
#ifndef SORV_PEER_H
#define SORV_PEER_H

#include <stdint.h>
#include <sys/types.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "batchd_peer.h"

namespace peers {

// One message the peer sends.
struct SorvMsg {
    int16_t code = 0;          // return code, or 11 for a task message
    int replyTo = -1;          // -1: the request answered; k: the k-th request of the connection
    int seq = -1;              // when not negative: this number in the header as it is
    std::string body;
    uint16_t flags = 0;
    uint32_t reserved = 0;
    uint8_t version = 34;
    int64_t announced = -1;    // when not negative: announce this length, send the body, hang up
    int64_t length = -1;       // when not negative: this length field, the body as it is
    int delayMs = 0;           // wait before this message
};

struct SorvAnswer {
    std::vector<SorvMsg> messages;
    bool close = false;        // hang up once the messages are sent
    // When not empty, a command request is first answered by a connection
    // to its return port on 127.0.0.1 that carries this text, then closes.
    std::string callBack;
};

// A task message for a task, and the end marker of its messages.
SorvMsg taskMessage(int tid, const std::string &body);
SorvMsg taskEnd(int tid);
SorvAnswer rcAnswer(int rc, const std::string &body = "", uint8_t version = 34);

// Answers by request code, each used once in order. A request without a
// scripted answer gets return code 0, except the requests the client
// reads no reply to (3 and 104 without option 0x4, 14, 15), which get
// none.
//
// A task request (3) with option 0x4 for "_rf_Server_" that has no
// scripted answer starts a file server: a listener of its own whose port
// is the return code. It carries out requests 0 to 8 on the peer's own
// files (the reply code a descriptor or the negated portable errno) and
// ends the connection on 9; fileByCode answers in place of the operation,
// once each, and the data of a write is still taken off the stream.
struct SorvScript {
    std::map<int, std::deque<SorvAnswer>> byCode;
    std::map<int, std::deque<SorvAnswer>> fileByCode;
    std::string mountHost = "hostA.example.com";   // the answer to request 5
    SorvScript &on(int code, const SorvAnswer &answer)
    {
        byCode[code].push_back(answer);
        return *this;
    }
    SorvScript &onFile(int code, const SorvAnswer &answer)
    {
        fileByCode[code].push_back(answer);
        return *this;
    }
};

struct SorvRequest {
    int conn = 0;              // connections counted from 0 in accept order
    bool file = false;         // read by a file server (its connections counted apart)
    WireHeader header;
    std::string body;          // without the data of a write
};

class SorvPeer {
public:
    explicit SorvPeer(const SorvScript &script = SorvScript(), const char *address = "127.0.0.1",
                      uint16_t port = 0);
    ~SorvPeer();
    SorvPeer(const SorvPeer &) = delete;
    SorvPeer &operator=(const SorvPeer &) = delete;
    uint16_t port() const { return port_; }
    // Every request read so far, after waiting up to timeoutMs for at
    // least n of them.
    std::vector<SorvRequest> requests(size_t n, int timeoutMs = 5000);

private:
    void drain(int timeoutMs);
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string pending_;
    std::vector<SorvRequest> seen_;
};

// The command request body as the client sends it, read by hand.
struct PeerCmdBill {
    uint16_t retport = 0;      // network byte order as sent
    int32_t rpid = 0, umask = 0, priority = 0, options = 0;
    std::string cwd;
    std::vector<std::string> argv;
    std::vector<std::vector<uint32_t>> limits;   // each: four words
};
bool parseCmdBill(const std::string &body, PeerCmdBill *bill);

// Big-endian words of a body, as many as fit.
std::vector<int32_t> bodyWords(const std::string &body);
std::string wordsBody(const std::vector<int32_t> &words);

}  // namespace peers

#endif
