// Pack submissions (operation 134) at the master batch daemon peer: the
// request's records read by hand one length-framed element at a time, and
// one reply carrying a result per record from a script of fixtures.
#ifndef TESTS_PEERS_BATCHD_PACK_H
#define TESTS_PEERS_BATCHD_PACK_H

#include <stdint.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "peers/batchd/batchd_submit.h"
#include "peers/batchd_peer.h"

namespace peers {

constexpr int BATCHD_SUBMIT_PACK = 134;

// One record's result in the reply.
struct PackResult {
    int err = 0;
    int32_t jobNumber = 0, arrayIndex = 0, badIndex = 0;
    std::string queue, badName;
};

// The reply to one pack: the header's code and, with a body, the results
// (fewer than the records sent makes a short reply). Without results of
// its own every record is accepted as job firstJob + its position.
struct PackFixture {
    int code = 0;
    bool body = true;
    bool acceptAll = true;
    int32_t firstJob = 100;
    std::vector<PackResult> results;
    static PackFixture accept(int32_t firstJob = 100);
    static PackFixture of(std::vector<PackResult> results);
    static PackFixture refuse(int code);
};

// The reply body: count, each result as an element, each error as an
// element.
std::string packReplyBody(const std::vector<PackResult> &results);
// The records of a pack body from byte from on, the end of the
// authentication block; false for anything a version 34 client does not
// send.
bool parsePackReq(const std::string &body, size_t from, const WireHeader &header, std::vector<PeerSubmitReq> *reqs);

class PackMaster {
public:
    explicit PackMaster(BatchdPeer &peer);
    void push(const PackFixture &f);
    struct Seen {
        PeerAuth auth;
        std::vector<PeerSubmitReq> reqs;
        bool parsed = false;
        bool digestsOk = false;
        WireHeader header;
    };
    std::vector<Seen> seen();
    // A long run keeps no copies of what it read.
    void keepSeen(bool keep) { keep_ = keep; }

private:
    bool keep_ = true;
    PeerAnswer answer(const PeerRequest &request);
    std::mutex lock_;
    std::deque<PackFixture> fixtures_;
    std::vector<Seen> seen_;
};

}  // namespace peers

#endif
