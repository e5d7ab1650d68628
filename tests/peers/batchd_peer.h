// A master batch daemon for the tests: listens on 127.0.0.1 (an ephemeral
// port), reads framed requests and answers from a script. Its headers are
// packed by hand from the wire layout, independent of the library's codecs,
// so it also stands in for the job-query broker, a query proxy, the global
// policy daemon and a slave daemon: only the scripted codes differ.
#ifndef BATCHD_PEER_H
#define BATCHD_PEER_H

#include <stdint.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

// Operation codes the transport relies on.
constexpr int BATCHD_HANDSHAKE = 1024;
constexpr int BATCHD_HANDSHAKE_OK = 1023;
constexpr int BATCHD_NOT_IN_CLUSTER = 34;
constexpr int BATCHD_QUERY_LIMIT = 230;
constexpr int BATCHD_QUERY_LIMIT2 = 628;
constexpr int BATCHD_BROKER_NO_MASTER = 381;
constexpr int BATCHD_PROXY_CONN_TIMEOUT = 64;
constexpr int BATCHD_PROXY_MASTER_TIMEOUT = 63;
constexpr int BATCHD_PROXY_NOT_CONNECTED = 67;
// Archiving the accounting file: a request of the authentication block
// alone, answered by the reply code.
constexpr int BATCHD_ARCHIVE_ACCT = 50;

// One message header as it travels: four big-endian words, six in strict
// mode (the sender's process id and a checksum).
struct WireHeader {
    int16_t opcode = 0;
    uint16_t refcode = 0;
    uint8_t version = 34;
    uint8_t pktnum = 0;
    uint16_t reserved0 = 0;
    uint32_t length = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t checkSum = 0;
};

std::string packHeader(const WireHeader &h, bool strict);
// Decodes one header; false when too short or, in strict mode, when the
// checksum does not match.
bool unpackHeader(const std::string &bytes, bool strict, WireHeader *h);
uint32_t headerCheckSum(const WireHeader &h);

// One message the peer sends back.
struct PeerMessage {
    int code = 0;
    std::string body;
    uint32_t reserved1 = 0;   // records still to come in a stream
    uint16_t flags = 0;
    // When not negative, the header announces this body length while only
    // the body is sent, and the peer hangs up: a short reply.
    int64_t announcedLength = -1;
    uint8_t version = 34;     // the version byte of the reply header
    int delayMs = 0;          // wait before this message: a stall mid-stream
};

// The answer to one request: its messages, sent in order, or a silent close.
struct PeerAnswer {
    std::vector<PeerMessage> messages;
    bool closeWithoutReply = false;
    int delayMs = 0;          // wait before answering
    std::string raw;          // when set: sent as-is in place of messages
    bool closeAfter = false;  // hang up once the messages are sent
    // When set: called after messages with 0, 1, ... for one further message
    // each, until it answers false, so a long stream is never held whole.
    std::function<bool(size_t, PeerMessage *)> generate;
    // When set: generated messages go out in writes of about this many bytes,
    // as a daemon writing its stream through a buffer sends them.
    size_t coalesceBytes = 0;
};

// A head message and one message per record, each header's reserved word
// counting the records still to come.
PeerAnswer streamAnswer(const std::string &head, const std::vector<std::string> &records);
PeerAnswer codeAnswer(int code, const std::string &body = "");
// The answer to a field-keyed job query (operation 91): the head followed
// by the count of reply fields the master knows, then one packet per job
// holding the asked fields in the order of the request's list; flags, when
// given, are the header flags of each packet.
constexpr int BATCHD_JOB_INFO_QUERY = 91;
PeerAnswer fieldQueryAnswer(const std::string &head, int numFieldsKnown, const std::vector<std::string> &packets,
                            uint8_t version = 34, const std::vector<uint16_t> &flags = {});
// The same stream as a master of the given version sends it in answer to a
// job-information request (operation 2): the header flags go with the job
// records, and the master hangs up after the last one.
PeerAnswer jobInfoAnswer(const std::string &head, const std::vector<std::string> &jobs, uint8_t version,
                         uint16_t flags = 0);

// Batch parameter replies (operation 20). The body holds the 99 classic
// members in wire order as a daemon of the given version writes them
// (encoderView: as an encoder at that version writes them, which also
// sends the fields a decoder reads only from a later version), then from
// version 19 the later members as key/value pairs. Row n (from 1) carries
// paramRowInt(n), paramRowFloat(n) or paramRowText(n); the places that
// repeat a member repeat its value.
constexpr int BATCHD_PARAMETER_INFO = 20;
constexpr int PARAM_CLASSIC_ROWS = 99;
int paramRowInt(int row);
float paramRowFloat(int row);
std::string paramRowText(int row);
typedef std::vector<std::pair<std::string, std::string>> PeerPairs;
std::string paramInfoBody(int version, const PeerPairs &later, bool encoderView = false,
                          const std::string &listName = "Thu Jan  1 00:00:00 1970\n");
PeerAnswer paramInfoAnswer(int version, const PeerPairs &later, int code = 0);

// A named key/value list as the key/value job questions carry it both
// ways: count, name, then one length-framed element per pair (a flags word
// with 1 for a value, the key and the value).
std::string kvPairsBody(const std::string &listName, const PeerPairs &pairs);

// One entry of a pending-reason summary, and the summary's four lists
// (main, host, candidate-host and other-host reasons) in their
// self-described wire form.
struct PeerSummaryElem {
    std::string reasonmsg;
    int reasoncategory = 0;
    int pendjobsnum = 0;
    int occurrence = 0;
    int candidateflag = 0;
};
std::string pendingSummaryBody(const std::vector<std::vector<PeerSummaryElem>> &lists);

// Group and compute-unit replies (operation 7) as a master of the given
// version writes them: the group count, then one length-framed entry per
// group (name, members, user shares from version 5, options, the admin
// list from 21, the compute-unit type from 22, policy tokens from 27, the
// priority from 34 when the options carry 0x20000).
constexpr int BATCHD_GROUP_INFO = 7;
struct PeerGroup {
    std::string name;
    std::string members;
    std::vector<std::pair<std::string, int>> shares;
    int options = 0;
    std::string admins;
    int cuType = 0;
    std::vector<std::string> fsPolicy;
    int priority = 0;
};
std::string groupInfoBody(int version, const std::vector<PeerGroup> &groups);
// The compute-unit reply: nothing below version 22, else the text and the
// group reply as one framed element.
std::string cuInfoBody(int version, const std::string &cuText, const std::vector<PeerGroup> &groups);

// Cluster replies (operation 24) as a master of the given version writes
// them: per cluster its name, queue pairs and (from 17) application
// entries, whose key/value pairs travel from 27; the extended reply adds
// the lease part from version 11. Records travel as framed elements.
constexpr int BATCHD_CLUSTER_INFO = 24;
struct PeerQueuePair {
    std::string first, second;
    int firstInt = 0, secondInt = 0;
};
struct PeerClusterApp {
    std::string first, second;
    PeerPairs kvs;
};
struct PeerCluster {
    std::string name;
    std::vector<PeerQueuePair> queues;
    std::vector<PeerClusterApp> apps;
};
struct PeerLease {
    int leadInt = 0;
    std::vector<std::pair<std::string, int>> consumers, providers;
};
std::string rmbInfoBody(int version, const std::vector<PeerCluster> &clusters);
std::string cInfoReplyBody(int version, const std::vector<PeerCluster> &clusters, const PeerLease &lease);
// The cluster names of a cluster request (after the authentication block).
bool parseClusterReq(const std::string &body, std::vector<std::string> *names);

// Host replies (operation 5) as a master of the given version writes
// them: count, refused index, number of load indices, the hosts as framed
// elements, then the reply flags from version 5. A version 34 reply sends
// the GPU presence word when its header has flag 0x4 and the extension
// block (ext, already in its self-described form) with flag 0x10.
constexpr int BATCHD_HOST_INFO = 5;
struct PeerHost {
    std::string name;
    int hStatus = 0;
    int slotLimit = 0;
    int counts[5] = {0, 0, 0, 0, 0};   // count1 .. count5
    int countExt[5] = {0, 0, 0, 0, 0};
    std::string text1, text2, text3;
    std::vector<float> loadSched, loadStop, realLoad, load;
    std::vector<std::pair<std::string, int>> networks;   // name, first int
    std::string ext;
};
std::string hostDataBody(int version, uint16_t flags, int nIdx, const std::vector<PeerHost> &hosts,
                         int badHost = 0, int replyFlags = 0);

// Guaranteed pool replies (operation 135) as a master of the given version
// writes them: the pool count, then one framed entry per pool. Consumers
// carry their pairs when flags has 0x2, their figures (ext, already in
// the self-described form) when the version is 34 and reserved1 has bit
// 0x2 or 0x4; hosts (from version 25) the same; a version-34 pool sends
// its extra figures (extra, self-described; set it) when flags has 0x1.
constexpr int BATCHD_GUAR_POOL_INFO = 135;
struct PeerConsumer {
    std::string name;
    int ints[5] = {0, 0, 0, 0, 0};
    PeerPairs kvs;
    std::string ext;
};
struct PeerPoolHost {
    std::string name;
    int ints[5] = {0, 0, 0, 0, 0};
    std::string ext;
};
struct PeerPool {
    std::string name, text2, text3, text4, text5;
    int kind = 0;
    int ints[6] = {0, 0, 0, 0, 0, 0};
    std::vector<PeerConsumer> consumers;
    std::vector<std::string> list1, list2;
    int int2 = 0, int3 = 0, int4 = 0;
    std::vector<PeerPoolHost> hosts;
    std::vector<std::pair<std::string, int>> list3;
    std::string extra;
};
std::string guarPoolBody(int version, uint16_t flags, uint32_t reserved1, const std::vector<PeerPool> &pools);

struct PeerRequest {
    WireHeader header;
    std::string body;
};

// The asked field ids of a field-keyed job query, read with libtirpc, and
// the option word of its query text when options is given; false for any
// other request.
bool readFieldQuery(const PeerRequest &r, std::vector<int> *ids, int *options = nullptr);

// The authentication block at the start of a request body, read by hand
// from its wire form: ids, name, kind, then a credential (kinds 2 to 4) or
// one value in a length-prefixed element, then the options word.
struct PeerAuth {
    int32_t uid = 0;
    int32_t gid = 0;
    std::string userName;
    int32_t kind = 0;
    std::string credential;
    int32_t value = 0;
    int32_t options = 0;
    size_t size = 0;          // bytes the block takes
};
bool parseAuth(const std::string &body, PeerAuth *auth);

// The information request after the authentication block: options, the
// counted names, the extra names that options 0x80 and 0x100 announce,
// then the resource requirement.
struct PeerInfoReq {
    int32_t options = 0;
    std::vector<std::string> names;
    std::vector<std::string> extraNames;
    std::string resReq;
};
bool parseInfoReq(const std::string &body, PeerInfoReq *req);
// The same from a whole request, past its authentication block.
PeerInfoReq infoReqOf(const PeerRequest &request);

// Advance reservations (operations 45 add, 46 remove, 47 information,
// 48 policy, 125 modify), read and written from the wire layout of a
// version 34 daemon: strings length-prefixed, records as framed elements,
// key/value lists after a header flag.
constexpr int BATCHD_RSV_ADD = 45;
constexpr int BATCHD_RSV_REMOVE = 46;
constexpr int BATCHD_RSV_INFO = 47;
constexpr int BATCHD_RSV_POLICY = 48;
constexpr int BATCHD_RSV_MODIFY = 125;
struct PeerAddRsv {
    int32_t options = 0;
    std::string name;
    int32_t minNumProcs = 0, maxNumProcs = 0;
    std::vector<std::string> askedHosts;
    std::string resReq, timeWindow, desc, rsvName, rsvUnit;
    PeerPairs keyValues;
};
// The add request after the authentication block.
bool parseAddRsv(const std::string &body, PeerAddRsv *req, size_t *used = nullptr);
struct PeerModRsv {
    std::string rsvId, disableDates;
    PeerAddRsv add;
};
bool parseModRsv(const std::string &body, PeerModRsv *req);
// The reservation id and the removal options of a version 34 request.
bool parseRmRsv(const std::string &body, std::string *rsvId, int32_t *options);
// The request body past its authentication block.
std::string bodyPastAuth(const PeerRequest &request);
struct PeerRsvHost {
    std::string hostName;
    int32_t hostCapacity = 0, hostMaxJobs = 0, numReserved = 0, numUsed = 0, numActiveJobs = 0;
};
struct PeerRsv {
    int32_t options = 0;
    std::string rsvId, name, timeWindow, desc, nextInstance, creator, rsvUnit;
    std::vector<PeerRsvHost> hosts;
    std::vector<std::pair<uint64_t, int32_t>> jobs;   // id, status
    std::vector<std::string> disabledDurations;
    int32_t state = 0;
    PeerPairs keyValues;
};
// The information reply; its answer carries header flag 0x1 so that the
// key/value lists travel.
std::string rsvInfoBody(const std::vector<PeerRsv> &rsvs);
PeerAnswer rsvInfoAnswer(const std::vector<PeerRsv> &rsvs, int code = 0);
// The policy reply: count, refused index, four texts per framed entry.
std::string rsvPolicyBody(int badIndex, const std::vector<std::vector<std::string>> &policies);
// A reply body of one string.
std::string textBody(const std::string &text);

class BatchdPeer {
public:
    explicit BatchdPeer(bool strict = false);
    // Listens on the given loopback address and port (host order; 0 picks
    // one), so that peers on several addresses can share a port.
    BatchdPeer(bool strict, const char *address, uint16_t port);
    ~BatchdPeer();
    BatchdPeer(const BatchdPeer &) = delete;
    BatchdPeer &operator=(const BatchdPeer &) = delete;

    uint16_t port() const { return port_; }   // host byte order
    // The code answering a handshake (1023 accepts).
    void setHandshakeAnswer(int code);
    // Answers are used one per request in order; with none left the peer
    // answers code 0 with an empty body.
    void push(const PeerAnswer &answer);
    // With no pushed answer left, the answer is made from the request.
    void setResponder(std::function<PeerAnswer(const PeerRequest &)> responder);
    // Every request of this operation gets this answer, before and without
    // using the pushed ones: a question a client asks on the side, such as
    // the batch parameters, needs no place in a test's script.
    void setStandingAnswer(int opcode, const PeerAnswer &answer);
    std::vector<PeerRequest> requests();
    // A long run keeps no copies of the requests it read.
    void keepRequests(bool keep);
    int handshakes();
    int connections();

private:
    void serve();
    void serveConnection(int fd);
    PeerAnswer nextAnswer(const PeerRequest &request);

    bool strict_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex lock_;
    int handshakeCode_ = BATCHD_HANDSHAKE_OK;
    std::deque<PeerAnswer> answers_;
    std::function<PeerAnswer(const PeerRequest &)> responder_;
    std::vector<std::pair<int, PeerAnswer>> standing_;
    std::vector<PeerRequest> requests_;
    bool keepRequests_ = true;
    int handshakes_ = 0;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace peers

#endif
