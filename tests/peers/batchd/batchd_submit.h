// Submissions (operation 1) at the master batch daemon peer: the request
// read by hand from the wire layout of a version 34 client, its integrity
// digest recomputed with OpenSSL's MD5, and the daemon's answers from a
// script of fixtures.
#ifndef TESTS_PEERS_BATCHD_SUBMIT_H
#define TESTS_PEERS_BATCHD_SUBMIT_H

#include <stdint.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/batchd_peer.h"

namespace peers {

constexpr int BATCHD_SUBMIT = 1;
// Answers of the peer itself: a request it cannot read, a digest that
// does not match.
constexpr int BATCHD_SUBMIT_BAD_XDR = 61;
constexpr int BATCHD_SUBMIT_BAD_DIGEST = 34;

// The submission as it travelled. Texts are keyed by member name, with
// the long forms of the id/string set already put back in their place.
struct PeerSubmitReq {
    int32_t options = 0, options2 = 0, options3 = 0, options4 = 0;
    std::map<std::string, std::string> text;
    std::vector<std::string> askedHosts, askedClusters, excludeUsrGroups;
    int32_t numProcessors = 0, maxNumProcessors = 0;
    int32_t rLimits[12] = {};
    int32_t subTime = 0, beginTime = 0, termTime = 0;
    int32_t umask = 0, sigValue = 0, restartPid = 0, chkpntPeriod = 0;
    int32_t dulmPort = 0, userPriority = 0, warningTimePeriod = 0;
    std::vector<std::string> xfSub, xfExec;
    std::string jobFileData, userTgt;
    std::vector<std::pair<int32_t, std::string>> set;
    std::string allocHosts;   // "host:slots " per entry
    // extsched split when it carries a digest: the client's own text, the
    // digest and the time text.
    bool digested = false;
    std::string ownExtsched, digest, digestTime;
    const std::string &t(const std::string &name) const;
};

// Reads the body after the authentication block; false for anything a
// version 34 client does not send.
bool parseSubmitReq(const std::string &body, const WireHeader &header, PeerSubmitReq *req);
// The digest the client should have packed: MD5 over the request's texts,
// the authentication text, the time text and the seed, in lower-case hex.
std::string submitDigest(const PeerSubmitReq &req, const PeerAuth &auth, const std::string &seed);
// The seed both sides use when the site sets none.
std::string defaultSubmitSeed();

// The daemon's reply body: job number, refused index, queue, the bad name,
// the array index, then (from version 19) an empty id/string set.
std::string submitReplyBody(int32_t jobNumber, int32_t arrayIndex, const std::string &queue,
                            int32_t badIndex, const std::string &badName);

// One scripted answer to a submission.
struct SubmitFixture {
    enum Kind { REPLY, EMPTY, DROP } kind = REPLY;
    int code = 0;
    int32_t jobNumber = 0, arrayIndex = 0, badIndex = 0;
    std::string queue, badName;
    static SubmitFixture accept(int32_t jobNumber, const std::string &queue, int32_t arrayIndex = 0);
    static SubmitFixture refuse(int code, const std::string &badName = "", int32_t badIndex = 0);
    static SubmitFixture empty(int code);
    static SubmitFixture drop();
};

// A master that answers submissions: each request is read and its digest
// checked (when it carries one) before the next fixture answers it; with
// no fixture left it accepts as job 1 into "normal".
class SubmitMaster {
public:
    explicit SubmitMaster(BatchdPeer &peer);
    void push(const SubmitFixture &f);
    void pushRepeated(const SubmitFixture &f, int times);
    struct Seen {
        PeerAuth auth;
        PeerSubmitReq req;
        bool parsed = false;
        bool digestOk = false;
        WireHeader header;
        double at = 0;   // seconds on the monotonic clock
    };
    std::vector<Seen> seen();

private:
    PeerAnswer answer(const PeerRequest &request);
    std::mutex lock_;
    std::deque<SubmitFixture> fixtures_;
    std::vector<Seen> seen_;
};

}  // namespace peers

#endif
