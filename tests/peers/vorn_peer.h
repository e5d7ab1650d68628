// A load-information daemon for the tests: listens on 127.0.0.1 over UDP
// and TCP on one port, answers by request code from a fixture and can be
// told, per code, to drop, delay, answer with another status, answer from
// another address, send a stale reply first or redirect to another master.
// Its replies are packed by hand from the wire layout (big-endian words,
// XDR strings, length-prefixed elements), apart from the library's codecs.
#ifndef VORN_PEER_H
#define VORN_PEER_H

#include <stdint.h>
#include <sys/socket.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peers {

struct VornHost {
    std::string name;
    int type = 0;             // index into the fixture's types; 128 unknown
    int model = 0;            // index into the fixture's models; 1026 unknown
    int maxCpus = 1;
    int maxMem = 1024;
    int maxSwap = 2048;
    int maxTmp = 4096;
    int nDisks = 0;
    int resClass = 0;         // bit i: resource i
    int flags = 1;            // 0x1 server
    std::vector<float> busy;  // one per load index
    std::string addr;         // numeric text, or empty
    int numCores = 4;
    int statusTime = 0;
};

struct VornLoad {
    std::string name;
    std::vector<int> status;  // nIndex/32 + 2 words
    std::vector<float> li;
};

struct VornCluster {
    std::string name;
    std::string master;
    std::string manager = "admin1";
    int managerId = 500;
    int status = 1;
    int numServers = 1;
    int numClients = 0;
    int resClass = 0;
    int typeClass = 0;
    int modelClass = 0;
    std::vector<std::string> admins;
    std::vector<int> adminIds;
    std::vector<int> typeBits;  // when not empty: nTypes bits as a bitmap
    std::string text;
};

struct VornGpu {
    int id = 0;
    std::string model;
    float factor = 1.0f;
    float util = 0.0f;
};

struct VornGpuHost {
    std::string name;
    std::vector<VornGpu> gpus;
};

struct VornBind {
    int daemonType = 3;
    int tag = 0;
    std::vector<int> cpus;
};

// A topology tree node: int and string attributes by key, then children.
struct VornNode {
    int type = 0;
    int index = 0;
    std::vector<std::pair<int, int>> ints;
    std::vector<std::pair<int, std::string>> strings;
    std::vector<VornNode> children;
};

struct VornImageVersion {
    std::string version;
    std::vector<int> hostBitMap;
};

struct VornImage {
    std::string name;
    std::vector<VornImageVersion> versions;
};

// A shared resource: each instance is a value and the hosts that share it.
struct VornSharedResource {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> instances;
};

struct VornFixture {
    std::string clusterName = "cluster1";
    std::string masterName = "localhost";
    std::vector<std::string> clusters = {"cluster1"};
    std::vector<std::string> resources = {"mem", "gpu"};
    std::vector<std::string> types = {"LINUX64"};
    std::vector<std::string> models = {"X86_64"};
    std::vector<float> factors = {2.5f};
    std::vector<std::string> indexNames = {"r15s", "r1m", "ut"};
    std::vector<VornHost> hosts;
    std::vector<VornLoad> loads;
    int loadFlags = 0;
    std::vector<VornCluster> clusterInfos;
    std::map<std::string, float> modelFactors;
    std::vector<VornGpuHost> gpuHosts;
    std::vector<VornBind> binds;
    std::string confText;
    int masterFlags = 0;                  // reply-header flags of the master record
    VornNode gpuTopology;                 // type 0: the host has none
    std::vector<std::string> imageHosts;  // the cluster's container-image view
    std::vector<VornImage> images;
    std::vector<VornSharedResource> shared;   // answer to request 14, whatever it names
    int badResource = -1;
};

// What to do with the requests of one code.
struct VornBehaviour {
    int status = 1;            // status of the reply header
    bool drop = false;         // never answer
    int delayMs = 0;           // wait before answering
    bool fromOtherAddress = false;  // answer from another socket
    bool staleFirst = false;   // first a reply with another sequence number
    std::string redirectTo;    // answer status 2 naming this master
    int times = -1;            // how many requests this holds for (-1: all)
};

struct VornRequest {
    int code = 0;
    uint16_t refcode = 0;
    bool tcp = false;
    std::string body;
};

class VornPeer {
public:
    // Binds UDP and TCP on 127.0.0.1 on the given port (0: a free one).
    explicit VornPeer(const VornFixture &fixture, int port = 0, const std::string &address = "127.0.0.1");
    ~VornPeer();
    VornPeer(const VornPeer &) = delete;
    VornPeer &operator=(const VornPeer &) = delete;
    bool ok() const { return udp_ >= 0 && tcp_ >= 0; }
    int port() const { return port_; }
    void behave(int code, const VornBehaviour &b);
    void setFixture(const VornFixture &fixture);
    std::vector<VornRequest> requests();
    int count(int code);
    // The count once it reaches atLeast: a question already sent may still
    // wait in the socket for the peer's thread. Gives up after ten seconds
    // and answers what it has.
    int countReaching(int code, int atLeast);
    // The reply body the fixture gives a code (no header), for tests that
    // want the bytes, and the whole reply of a request.
    std::string replyBody(int code, const std::string &requestBody);

    // Runs until stop() from another thread or a signal; for the program.
    void serveForever();
    void stop();

private:
    void loop();
    void answerUdp(const std::string &msg, const struct sockaddr_storage &from, unsigned fromLen);
    bool answerTcp(int fd);
    std::string answer(const std::string &msg, bool tcp, bool *dropped, int *delayMs, bool *other,
                       std::string *stale);

    VornFixture fixture_;
    std::map<int, VornBehaviour> behaviours_;
    std::vector<VornRequest> requests_;
    std::mutex mutex_;
    int udp_ = -1;
    int tcp_ = -1;
    int other_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    bool threaded_ = false;
};

// Reads a fixture from its text form, one record a line:
//   cluster NAME | master NAME | clusters N1 N2 ... | resources R1 ...
//   types T1 ... | models M1:F1 M2:F2 ... | indices I1 ...
//   host NAME TYPE MODEL MAXCPUS MAXMEM RESCLASS FLAGS
//   load NAME STATUS0 LI1 LI2 ...
//   clusterinfo NAME MASTER ADMIN1,ADMIN2
//   modelfactor MODEL FACTOR | gpuhost NAME MODEL1,MODEL2 | bind TYPE TAG CPU,CPU
// '#' starts a comment. False with a message on a bad line.
bool readVornFixture(const std::string &path, VornFixture *fixture, std::string *error);
// Applies "CODE:what[=value]" behaviours (drop, delay=MS, status=N,
// other, stale, redirect=HOST, times=N, comma-separated after the colon).
bool parseVornBehaviour(const std::string &text, int *code, VornBehaviour *b);

} // namespace peers

namespace peers {
// zor.conf lines that send the load-information client to a peer's port
// with a one-second reply wait.
inline std::string vornConfLines(int port)
{
    return "ZOR_VORN_PORT=" + std::to_string(port) + "\nZOR_API_RECVTIMEOUT=1\nZOR_API_CONNTIMEOUT=1\n";
}
} // namespace peers

#endif
