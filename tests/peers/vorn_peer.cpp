// The load-information daemon peer: one thread polls the UDP socket, the
// TCP listener and its connections, and answers each framed request from
// the fixture. Every reply is packed here from the wire layout.
#include "vorn_peer.h"
#include "quiet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace peers {

namespace {

constexpr int HEADER_LEN = 16;
constexpr int VERSION = 34;
constexpr int WRONG_MASTER = 2;

// XDR by hand: big-endian words, strings padded to four bytes.
struct Wire {
    std::string out;
    void u32(uint32_t v)
    {
        uint32_t n = htonl(v);
        out.append((const char *)&n, 4);
    }
    void i32(int v) { u32((uint32_t)v); }
    void f32(float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        u32(v);
    }
    void bytes(const std::string &s)
    {
        u32((uint32_t)s.size());
        out += s;
        out.append((4 - s.size() % 4) % 4, '\0');
    }
    void str(const std::string &s) { bytes(s); }
    // A length-prefixed element: its length counts the length word.
    template <typename F> void element(F fill)
    {
        Wire inner;
        fill(inner);
        i32((int)inner.out.size() + 4);
        out += inner.out;
    }
};

std::string header(int status, uint16_t refcode, uint32_t length, uint16_t flags = 0)
{
    Wire w;
    w.u32(((uint32_t)(uint16_t)status << 16) | refcode);
    w.u32(((uint32_t)VERSION << 24) | flags);
    w.u32(length);
    w.u32(0);
    return w.out;
}

uint32_t word(const std::string &s, size_t at)
{
    uint32_t n;
    memcpy(&n, s.data() + at, 4);
    return ntohl(n);
}

void masterRecord(Wire &w, const std::string &name, int port)
{
    w.str(name);
    struct in_addr a;
    inet_pton(AF_INET, "127.0.0.1", &a);
    w.bytes(std::string((const char *)&a, 4));
    uint16_t p = htons((uint16_t)port);
    w.bytes(std::string((const char *)&p, 2));
}

void shortZoInfo(Wire &w, const VornFixture &f)
{
    w.i32((int)f.resources.size());
    w.i32((int)f.types.size());
    w.i32((int)f.models.size());
    for (const auto &r : f.resources)
        w.str(r);
    for (const auto &t : f.types)
        w.str(t);
    for (const auto &m : f.models)
        w.str(m);
    for (size_t i = 0; i < f.models.size(); i++)
        w.f32(i < f.factors.size() ? f.factors[i] : 1.0f);
}

void hostInfoReply(Wire &w, const VornFixture &f, const std::vector<std::string> &wanted)
{
    std::vector<const VornHost *> hosts;
    // A cluster among the wanted names stands for all its hosts.
    bool all = wanted.empty();
    for (const auto &n : wanted)
        for (const auto &c : f.clusters)
            all = all || n == c;
    for (const auto &h : f.hosts) {
        bool take = all;
        for (const auto &n : wanted)
            take = take || strcasecmp(n.c_str(), h.name.c_str()) == 0;
        if (take)
            hosts.push_back(&h);
    }
    int nIndex = (int)f.indexNames.size();
    int nRInt = (int)f.resources.size() / 32 + 1;
    w.i32((int)hosts.size());
    w.i32(nIndex);
    shortZoInfo(w, f);
    for (const VornHost *h : hosts) {
        w.element([&](Wire &e) {
            e.str(h->name);
            e.u32(((uint32_t)(h->type & 0x7FFF) << 16) | (uint32_t)h->model);
            uint32_t mem = h->maxMem < 32768 ? (uint32_t)h->maxMem : 0;
            e.u32((mem << 16) | ((uint32_t)h->maxCpus & 0xFFFF));
            e.i32(h->resClass);
            for (int i = 0; i < nIndex; i++)
                e.f32(i < (int)h->busy.size() ? h->busy[i] : 0.0f);
            e.i32(h->flags);
            e.i32(0);            // rexPriority
            e.i32(h->nDisks);
            e.i32(h->maxSwap);
            e.i32(h->maxTmp);
            e.i32(nRInt);
            for (int i = 0; i < nRInt; i++)
                e.i32(i == 0 ? h->resClass : 0);
            e.i32(0);            // extraFlags
            for (int i = 0; i < nRInt; i++)
                e.i32(0);        // dResBitMaps
            e.i32(0);            // no topology
        });
    }
    // After the members, each further field of every host, one field after
    // the other: all the full memory sizes, then all the dynamic maps, ...
    for (const VornHost *h : hosts)
        w.i32(h->maxMem);
    for (size_t k = 0; k < hosts.size(); k++)
        for (int i = 0; i < nRInt; i++)
            w.i32(0);
    for (const VornHost *h : hosts) {
        w.i32(2);                // classCode
        w.i32(h->numCores);
    }
    for (const VornHost *h : hosts)
        w.str(h->addr);
    for (const VornHost *h : hosts) {
        w.i32(1);                // numProcs
        w.i32(h->numCores);
        w.i32(1);                // threadsPerCore
    }
    for (const VornHost *h : hosts)
        w.u32((uint32_t)h->statusTime);
    // The 64-bit memory words, low word first, go for hosts that flag them:
    // a reader reads them only then.
    for (const VornHost *h : hosts) {
        if (!(h->flags & 0x40))
            continue;
        for (int v : {h->maxMem, h->maxSwap, h->maxSwap, h->maxTmp, h->maxTmp, h->nDisks})
            w.i32(v);
    }
}

void loadReply(Wire &w, const VornFixture &f)
{
    int nIndex = (int)f.indexNames.size();
    w.i32((int)f.loads.size());
    w.i32(nIndex);
    for (const auto &n : f.indexNames)
        w.str(n);
    for (const auto &l : f.loads) {
        w.element([&](Wire &e) {
            e.str(l.name);
            for (int i = 0; i < nIndex / 32 + 2; i++)
                e.i32(i < (int)l.status.size() ? l.status[i] : 0);
            for (int i = 0; i < nIndex; i++)
                e.f32(i < (int)l.li.size() ? l.li[i] : 0.0f);
        });
    }
    w.i32(f.loadFlags);
    w.u32(0);
}

void bitmap(Wire &w, int count, const std::vector<int> &bits)
{
    w.i32(count);
    if (count == 0)
        return;
    for (int i = 0; i < count / 32 + 1; i++) {
        uint32_t v = 0;
        for (int b : bits)
            if (b / 32 == i)
                v |= 1u << (b % 32);
        w.u32(v);
    }
}

void clusterInfoReply(Wire &w, const VornFixture &f)
{
    w.i32((int)f.clusterInfos.size());
    w.element([&](Wire &e) { shortZoInfo(e, f); });
    for (const auto &c : f.clusterInfos) {
        w.element([&](Wire &e) {
            e.str(c.name);
            e.str(c.master);
            e.str(c.manager);
            const int ints[] = {c.status, c.numServers, c.numClients, c.managerId, c.resClass,
                                c.typeClass, c.modelClass, 3, 0, 0};
            for (int v : ints)
                e.i32(v);
            e.i32((int)c.admins.size());
            for (size_t i = 0; i < c.admins.size(); i++) {
                e.str(c.admins[i]);
                e.i32(i < c.adminIds.size() ? c.adminIds[i] : 0);
            }
            bitmap(e, 0, {});                       // resources by the mask
            e.i32(0);                               // clusterAttr
            bitmap(e, c.typeBits.empty() ? 0 : (int)f.types.size(), c.typeBits);
            bitmap(e, 0, {});
            e.str(c.text);
            e.str("");
            e.str("");
        });
    }
}

void zoInfo(Wire &w, const VornFixture &f)
{
    w.i32((int)f.resources.size());
    for (size_t i = 0; i < f.resources.size(); i++) {
        w.element([&](Wire &e) {
            e.str(f.resources[i]);
            e.str(f.resources[i] + " resource");
            e.i32(1);
            e.i32(0);
            e.i32(i < f.indexNames.size() ? 0x6 : 0);
            e.i32(0);
        });
    }
    w.i32((int)f.types.size());
    for (const auto &t : f.types)
        w.str(t);
    w.i32((int)f.models.size());
    for (const auto &m : f.models)
        w.str(m);
    w.i32(0);                                       // numUsrIndx
    w.i32((int)f.indexNames.size());                // numIndx
    for (size_t i = 0; i < f.models.size(); i++)
        w.f32(i < f.factors.size() ? f.factors[i] : 1.0f);
    for (size_t i = 0; i < f.models.size(); i++)
        w.str("x86_64");
    for (size_t i = 0; i < f.models.size(); i++)
        w.i32(1);
}

void gpuReply(Wire &w, const VornFixture &f)
{
    w.i32((int)f.gpuHosts.size());
    w.i32(0);
    for (const auto &h : f.gpuHosts) {
        w.element([&](Wire &e) {
            e.str(h.name);
            e.str(h.gpus.empty() ? "" : "gpuhost");
            e.i32((int)h.gpus.size());
            if (h.gpus.empty())
                return;
            e.f32(1.0f);
            e.f32(2.0f);
            e.f32(3.0f);
            for (const auto &g : h.gpus) {
                e.i32(g.id);
                e.str(g.model);
                e.str("");
                e.str("");
                e.f32(g.factor);
                e.str("");
                e.i32(1);
                e.element([&](Wire &m) { m.i32(g.id + 100); });
            }
            for (const auto &g : h.gpus) {
                e.i32(g.id);
                e.f32(g.util);
                e.i32(0);
                e.str("ok");
                e.i32(0);
                e.i32(0);
                e.f32(0);
                e.f32(0);
                e.f32(0);
            }
            e.i32(0);                               // no topology
            e.i32(0);                               // no key/value pairs
        });
    }
}

// A topology tree, depth first: type, index, the attributes (a word of
// the type code times 2^20 plus the key, then the value), the children.
void tree(Wire &w, const VornNode &n)
{
    constexpr uint32_t TYPE_SHIFT = 1u << 20;
    constexpr uint32_t INT_TYPE = 1, STRING_TYPE = 5;
    w.i32(n.type);
    w.i32(n.index);
    w.i32((int)(n.ints.size() + n.strings.size()));
    for (const auto &a : n.ints) {
        w.u32(INT_TYPE * TYPE_SHIFT + ((uint32_t)a.first & 0xFFFFF));
        w.i32(a.second);
    }
    for (const auto &a : n.strings) {
        w.u32(STRING_TYPE * TYPE_SHIFT + ((uint32_t)a.first & 0xFFFFF));
        w.bytes(a.second);
    }
    w.i32((int)n.children.size());
    for (const auto &c : n.children)
        tree(w, c);
}

// The cluster's container images as a self-described record: the metadata
// of its five types, the blocks of the record, its host names, its images,
// their versions and their bit maps, then the terminator.
void dockerImages(Wire &w, const VornFixture &f)
{
    enum { CLS, STRING, INFO, VER, INT, NTYPES };
    constexpr int STR = -2, FIXED = 4, NONE = -1;
    struct Field {
        int id, kind, ref;
    };
    const std::vector<Field> types[NTYPES] = {
        {{0, FIXED, NONE}, {1, FIXED, STRING}, {2, FIXED, NONE}, {3, FIXED, INFO}},
        {},
        {{0, STR, NONE}, {1, FIXED, NONE}, {2, FIXED, VER}},
        {{0, STR, NONE}, {1, FIXED, NONE}, {2, FIXED, INT}},
        {},
    };
    w.i32(NTYPES);
    for (int t = 0; t < NTYPES; t++) {
        w.i32(t);
        w.i32((int)types[t].size());
        for (const Field &fl : types[t]) {
            w.i32(fl.id);
            w.i32(fl.kind);
            w.i32(fl.ref);
        }
    }
    // Block ids in the order the blocks are written below.
    int next = 1;
    int hostsBlock = f.imageHosts.empty() ? -1 : next++;
    int imagesBlock = f.images.empty() ? -1 : next++;
    std::vector<int> versionBlocks, bitmapBlocks;
    for (const auto &img : f.images)
        versionBlocks.push_back(img.versions.empty() ? -1 : next++);
    for (const auto &img : f.images)
        for (const auto &v : img.versions)
            bitmapBlocks.push_back(v.hostBitMap.empty() ? -1 : next++);
    auto block = [&](int id, int type, int count, const Wire &contents) {
        w.i32(id);
        w.i32(type);
        w.i32(count);
        w.i32((int)contents.out.size());
        w.out += contents.out;
    };
    Wire root;
    root.i32((int)f.imageHosts.size());
    root.i32(hostsBlock);
    root.i32((int)f.images.size());
    root.i32(imagesBlock);
    block(0, CLS, 1, root);
    if (hostsBlock > 0) {
        Wire names;
        for (const auto &h : f.imageHosts)
            names.str(h);
        block(hostsBlock, STRING, (int)f.imageHosts.size(), names);
    }
    if (imagesBlock > 0) {
        Wire infos;
        for (size_t i = 0; i < f.images.size(); i++) {
            infos.str(f.images[i].name);
            infos.i32((int)f.images[i].versions.size());
            infos.i32(versionBlocks[i]);
        }
        block(imagesBlock, INFO, (int)f.images.size(), infos);
    }
    size_t b = 0;
    for (size_t i = 0; i < f.images.size(); i++) {
        if (versionBlocks[i] < 0)
            continue;
        Wire vers;
        for (size_t j = 0; j < f.images[i].versions.size(); j++) {
            const auto &v = f.images[i].versions[j];
            vers.str(v.version);
            vers.i32((int)v.hostBitMap.size());
            vers.i32(bitmapBlocks[b + j]);
        }
        block(versionBlocks[i], VER, (int)f.images[i].versions.size(), vers);
        b += f.images[i].versions.size();
    }
    b = 0;
    for (const auto &img : f.images)
        for (const auto &v : img.versions) {
            if (bitmapBlocks[b] > 0) {
                Wire bits;
                for (int x : v.hostBitMap)
                    bits.i32(x);
                block(bitmapBlocks[b], INT, (int)v.hostBitMap.size(), bits);
            }
            b++;
        }
    for (int i = 0; i < 4; i++)
        w.i32(-1);
}

// The names of a host-selection request: its preferred hosts after the
// first (the from-host).
std::vector<std::string> preferredHosts(const std::string &body)
{
    std::vector<std::string> names;
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= body.size(); };
    auto str = [&](std::string *s) {
        if (!need(4))
            return false;
        uint32_t len = word(body, at);
        at += 4;
        size_t padded = (len + 3) / 4 * 4;
        if (!need(padded))
            return false;
        *s = body.substr(at, len);
        at += padded;
        return true;
    };
    std::string s;
    if (!need(8))
        return names;
    at += 8;                                        // ofWhat, options
    if (!str(&s) || !need(4))                       // hostType
        return names;
    at += 4;                                        // numHosts
    if (!str(&s) || !need(4))                       // resReq
        return names;
    int n = (int)word(body, at);
    at += 4;
    for (int i = 0; i < n && str(&s); i++)
        if (i > 0)
            names.push_back(s);
    return names;
}

} // namespace

std::string VornPeer::replyBody(int code, const std::string &requestBody)
{
    Wire w;
    const VornFixture &f = fixture_;
    switch (code) {
    case 4:
        w.str(f.clusterName);
        break;
    case 5:
        masterRecord(w, f.masterName, port_);
        break;
    case 6: {
        std::vector<std::string> wanted = preferredHosts(requestBody);
        bool any = word(requestBody, 0) == 0;
        hostInfoReply(w, f, any ? std::vector<std::string>() : wanted);
        break;
    }
    case 2:
        loadReply(w, f);
        break;
    case 7: {
        std::string model;
        if (requestBody.size() >= 4) {
            uint32_t len = word(requestBody, 0);
            model = requestBody.substr(4, len);
        }
        auto it = f.modelFactors.find(model);
        w.f32(it != f.modelFactors.end() ? it->second : 1.0f);
        break;
    }
    case 8:
        zoInfo(w, f);
        break;
    case 9:
        clusterInfoReply(w, f);
        break;
    case 14:
        w.i32((int)f.shared.size());
        w.i32(f.badResource);
        for (const auto &r : f.shared)
            w.element([&](Wire &e) {
                e.str(r.name);
                e.i32((int)r.instances.size());
                // Not a structured binding: clang 14 cannot capture one.
                for (const auto &instance : r.instances)
                    e.element([&](Wire &i) {
                        i.str(instance.first);
                        i.i32((int)instance.second.size());
                        for (const std::string &h : instance.second)
                            i.str(h);
                    });
            });
        break;
    case 12:
        w.i32((int)f.clusters.size());
        for (const auto &c : f.clusters)
            w.str(c);
        break;
    case 19:
        w.str("zor.conf");
        w.i32((int)f.confText.size());
        if (!f.confText.empty())
            w.str(f.confText);
        w.i32(0);
        break;
    case 41:
        if (f.gpuTopology.type != 0)
            tree(w, f.gpuTopology);
        break;
    case 44:
        dockerImages(w, f);
        break;
    case 42:
        w.i32((int)f.binds.size());
        for (const auto &b : f.binds) {
            w.i32(b.daemonType);
            w.i32(b.tag);
            w.i32((int)b.cpus.size());
            for (int c : b.cpus)
                w.i32(c);
        }
        break;
    case 210:
        gpuReply(w, f);
        break;
    default:
        break;
    }
    return w.out;
}

std::string VornPeer::answer(const std::string &msg, bool tcp, bool *dropped, int *delayMs, bool *other,
                             std::string *stale)
{
    *dropped = false;
    *delayMs = 0;
    *other = false;
    stale->clear();
    if (msg.size() < HEADER_LEN)
        return "";
    uint32_t w1 = word(msg, 0);
    int code = (int16_t)(w1 >> 16);
    uint16_t refcode = (uint16_t)(w1 & 0xFFFF);
    uint32_t length = word(msg, 8);
    std::string body = msg.substr(HEADER_LEN, std::min<size_t>(length, msg.size() - HEADER_LEN));

    VornBehaviour b;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({code, refcode, tcp, body});
        auto it = behaviours_.find(code);
        if (it != behaviours_.end()) {
            b = it->second;
            if (it->second.times > 0 && --it->second.times == 0)
                behaviours_.erase(it);
        }
    }
    if (b.drop) {
        *dropped = true;
        return "";
    }
    *delayMs = b.delayMs;
    *other = b.fromOtherAddress;
    std::string reply;
    if (!b.redirectTo.empty()) {
        Wire w;
        masterRecord(w, b.redirectTo, port_);
        reply = header(WRONG_MASTER, refcode, (uint32_t)w.out.size()) + w.out;
    } else if (b.status != 1) {
        reply = header(b.status, refcode, 0);
    } else {
        std::string out;
        uint16_t flags = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            out = replyBody(code, body);
            if (code == 5)
                flags = (uint16_t)fixture_.masterFlags;
        }
        reply = header(1, refcode, (uint32_t)out.size(), flags) + out;
    }
    if (b.staleFirst)
        *stale = header(1, (uint16_t)(refcode + 1), 0);
    return reply;
}

void VornPeer::answerUdp(const std::string &msg, const struct sockaddr_storage &from, unsigned fromLen)
{
    bool dropped, other;
    int delayMs;
    std::string stale;
    std::string reply = answer(msg, false, &dropped, &delayMs, &other, &stale);
    if (dropped || reply.empty())
        return;
    if (delayMs > 0) {
        PeerAsleep asleep;
        usleep((useconds_t)delayMs * 1000);
    }
    int s = other ? other_ : udp_;
    if (!stale.empty())
        sendto(s, stale.data(), stale.size(), 0, (const struct sockaddr *)&from, fromLen);
    sendto(s, reply.data(), reply.size(), 0, (const struct sockaddr *)&from, fromLen);
}

static bool readAll(int fd, char *buf, size_t n)
{
    while (n > 0) {
        ssize_t r = read(fd, buf, n);
        if (r <= 0)
            return false;
        buf += r;
        n -= (size_t)r;
    }
    return true;
}

bool VornPeer::answerTcp(int fd)
{
    std::string msg(HEADER_LEN, '\0');
    if (!readAll(fd, msg.data(), HEADER_LEN))
        return false;
    uint32_t length = word(msg, 8);
    if (length > (1u << 24))
        return false;
    std::string body(length, '\0');
    if (length > 0 && !readAll(fd, body.data(), length))
        return false;
    msg += body;
    bool dropped, other;
    int delayMs;
    std::string stale;
    std::string reply = answer(msg, true, &dropped, &delayMs, &other, &stale);
    if (dropped)
        return false;
    if (delayMs > 0) {
        PeerAsleep asleep;
        usleep((useconds_t)delayMs * 1000);
    }
    return write(fd, reply.data(), reply.size()) == (ssize_t)reply.size();
}

VornPeer::VornPeer(const VornFixture &fixture, int port, const std::string &address) : fixture_(fixture)
{
    struct sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    for (int attempt = 0; attempt < 50 && (udp_ < 0 || tcp_ < 0); attempt++) {
        if (udp_ >= 0)
            close(udp_);
        if (tcp_ >= 0)
            close(tcp_);
        udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        a.sin_port = htons((uint16_t)port);
        socklen_t len = sizeof(a);
        if (bind(udp_, (struct sockaddr *)&a, sizeof(a)) < 0 || getsockname(udp_, (struct sockaddr *)&a, &len) < 0 ||
            bind(tcp_, (struct sockaddr *)&a, sizeof(a)) < 0 || listen(tcp_, 16) < 0) {
            close(udp_);
            close(tcp_);
            udp_ = tcp_ = -1;
            if (port != 0)
                break;
            continue;
        }
        port_ = ntohs(a.sin_port);
    }
    other_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (pipe2(wake_, O_CLOEXEC) < 0)
        wake_[0] = wake_[1] = -1;
    if (ok()) {
        threaded_ = true;
        peerAwake();
        thread_ = std::thread([this] { loop(); });
    }
}

VornPeer::~VornPeer()
{
    stop();
    if (threaded_) {
        if (thread_.joinable())
            thread_.join();
        peerAsleep();
    }
    for (int fd : {udp_, tcp_, other_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

void VornPeer::stop()
{
    if (wake_[1] >= 0) {
        char c = 'x';
        if (write(wake_[1], &c, 1) < 0) {
        }
    }
}

void VornPeer::serveForever()
{
    if (threaded_ && thread_.joinable())
        thread_.join();
}

void VornPeer::loop()
{
    std::vector<int> conns;
    for (;;) {
        std::vector<struct pollfd> fds = {{wake_[0], POLLIN, 0}, {udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
        for (int c : conns)
            fds.push_back({c, POLLIN, 0});
        int n;
        {
            PeerAsleep asleep;
            n = poll(fds.data(), fds.size(), -1);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            std::string buf(65536, '\0');
            struct sockaddr_storage from;
            socklen_t len = sizeof(from);
            ssize_t n = recvfrom(udp_, buf.data(), buf.size(), 0, (struct sockaddr *)&from, &len);
            if (n > 0)
                answerUdp(buf.substr(0, (size_t)n), from, len);
        }
        std::vector<int> keep;
        if (fds[2].revents & POLLIN) {
            int c = accept4(tcp_, NULL, NULL, SOCK_CLOEXEC);
            if (c >= 0)
                keep.push_back(c);
        }
        for (size_t i = 3; i < fds.size(); i++) {
            if (fds[i].revents && !answerTcp(fds[i].fd)) {
                close(fds[i].fd);
                continue;
            }
            keep.push_back(fds[i].fd);
        }
        conns = keep;
    }
    for (int c : conns)
        close(c);
}

void VornPeer::behave(int code, const VornBehaviour &b)
{
    std::lock_guard<std::mutex> lock(mutex_);
    behaviours_[code] = b;
}

void VornPeer::setFixture(const VornFixture &fixture)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fixture_ = fixture;
}

std::vector<VornRequest> VornPeer::requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int VornPeer::count(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto &r : requests_)
        n += r.code == code;
    return n;
}

int VornPeer::countReaching(int code, int atLeast)
{
    int n = count(code);
    for (int waited = 0; n < atLeast && waited < 10000; waited += 10) {
        usleep(10000);
        n = count(code);
    }
    return n;
}

static std::vector<std::string> splitOn(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep))
        if (!item.empty())
            out.push_back(item);
    return out;
}

bool readVornFixture(const std::string &path, VornFixture *f, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::vector<std::string> w = splitOn(line, ' ');
        if (w.empty())
            continue;
        std::vector<std::string> rest(w.begin() + 1, w.end());
        const std::string &k = w[0];
        try {
            if (k == "cluster" && rest.size() == 1) {
                f->clusterName = rest[0];
            } else if (k == "master" && rest.size() == 1) {
                f->masterName = rest[0];
            } else if (k == "clusters") {
                f->clusters = rest;
            } else if (k == "resources") {
                f->resources = rest;
            } else if (k == "types") {
                f->types = rest;
            } else if (k == "indices") {
                f->indexNames = rest;
            } else if (k == "models") {
                f->models.clear();
                f->factors.clear();
                for (const auto &m : rest) {
                    size_t c = m.find(':');
                    f->models.push_back(m.substr(0, c));
                    f->factors.push_back(c == std::string::npos ? 1.0f : std::stof(m.substr(c + 1)));
                }
            } else if (k == "host" && rest.size() == 7) {
                VornHost h;
                h.name = rest[0];
                h.type = std::stoi(rest[1]);
                h.model = std::stoi(rest[2]);
                h.maxCpus = std::stoi(rest[3]);
                h.maxMem = std::stoi(rest[4]);
                h.resClass = std::stoi(rest[5]);
                h.flags = std::stoi(rest[6]);
                f->hosts.push_back(h);
            } else if (k == "load" && rest.size() >= 2) {
                VornLoad l;
                l.name = rest[0];
                l.status = {std::stoi(rest[1])};
                for (size_t i = 2; i < rest.size(); i++)
                    l.li.push_back(std::stof(rest[i]));
                f->loads.push_back(l);
            } else if (k == "clusterinfo" && rest.size() >= 2) {
                VornCluster c;
                c.name = rest[0];
                c.master = rest[1];
                if (rest.size() > 2)
                    c.admins = splitOn(rest[2], ',');
                for (size_t i = 0; i < c.admins.size(); i++)
                    c.adminIds.push_back(500 + (int)i);
                f->clusterInfos.push_back(c);
            } else if (k == "modelfactor" && rest.size() == 2) {
                f->modelFactors[rest[0]] = std::stof(rest[1]);
            } else if (k == "gpuhost" && !rest.empty()) {
                VornGpuHost g;
                g.name = rest[0];
                int id = 0;
                if (rest.size() > 1)
                    for (const auto &m : splitOn(rest[1], ','))
                        g.gpus.push_back({id++, m, 1.0f, 0.0f});
                f->gpuHosts.push_back(g);
            } else if (k == "bind" && rest.size() >= 2) {
                VornBind b;
                b.daemonType = std::stoi(rest[0]);
                b.tag = std::stoi(rest[1]);
                if (rest.size() > 2)
                    for (const auto &c : splitOn(rest[2], ','))
                        b.cpus.push_back(std::stoi(c));
                f->binds.push_back(b);
            } else {
                *error = path + ":" + std::to_string(lineNo) + ": bad line";
                return false;
            }
        } catch (const std::exception &) {
            *error = path + ":" + std::to_string(lineNo) + ": bad number";
            return false;
        }
    }
    return true;
}

bool parseVornBehaviour(const std::string &text, int *code, VornBehaviour *b)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    try {
        *code = std::stoi(text.substr(0, colon));
        for (const auto &item : splitOn(text.substr(colon + 1), ',')) {
            size_t eq = item.find('=');
            std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
            if (key == "drop")
                b->drop = true;
            else if (key == "other")
                b->fromOtherAddress = true;
            else if (key == "stale")
                b->staleFirst = true;
            else if (key == "delay")
                b->delayMs = std::stoi(value);
            else if (key == "status")
                b->status = std::stoi(value);
            else if (key == "times")
                b->times = std::stoi(value);
            else if (key == "redirect" && !value.empty())
                b->redirectTo = value;
            else
                return false;
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace peers
