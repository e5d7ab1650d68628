// The batch daemon test peer: one thread accepts connections one at a time
// and answers every framed request on a connection from the script.
#include "batchd_peer.h"
#include "batchd_param_text.h"
#include "peer_words.h"
#include "quiet.h"

#include <arpa/inet.h>
#include <rpc/xdr.h>
#include <stdlib.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace peers {

namespace {

uint32_t word1(const WireHeader &h)
{
    return ((uint32_t)(uint16_t)h.opcode << 16) | h.refcode;
}

uint32_t word2(const WireHeader &h)
{
    return ((uint32_t)h.version << 24) | ((uint32_t)h.pktnum << 16) | h.reserved0;
}

// Waits for the socket or the stop pipe; false when stopping or on error.
bool waitReadable(int fd, int stopFd)
{
    struct pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        int n;
        {
            PeerAsleep asleep;
            n = poll(p, 2, -1);
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p[1].revents & POLLIN) == 0 && (p[0].revents & (POLLIN | POLLHUP)) != 0;
    }
}

bool readFull(int fd, int stopFd, std::string &out, size_t n)
{
    // A body of up to 64 MiB is stored once, not grown and copied; a
    // larger length is believed only as far as bytes arrive.
    out.clear();
    out.reserve(std::min(n, (size_t)64 << 20));
    char buf[65536];
    while (out.size() < n) {
        if (!waitReadable(fd, stopFd))
            return false;
        size_t want = std::min(sizeof(buf), n - out.size());
        ssize_t got = read(fd, buf, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out.append(buf, (size_t)got);
    }
    return true;
}

bool writeFull(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

}  // namespace

uint32_t headerCheckSum(const WireHeader &h)
{
    return (word1(h) ^ h.length ^ h.reserved2) | (word2(h) ^ h.reserved1);
}

std::string packHeader(const WireHeader &h, bool strict)
{
    std::string out;
    putWord(out, word1(h));
    putWord(out, word2(h));
    putWord(out, h.length);
    putWord(out, h.reserved1);
    if (strict) {
        putWord(out, h.reserved2);
        putWord(out, headerCheckSum(h));
    }
    return out;
}

bool unpackHeader(const std::string &bytes, bool strict, WireHeader *h)
{
    if (bytes.size() < (strict ? 24u : 16u))
        return false;
    uint32_t w1 = getWord(bytes, 0), w2 = getWord(bytes, 4);
    h->opcode = (int16_t)(w1 >> 16);
    h->refcode = (uint16_t)(w1 & 0xffff);
    h->version = (uint8_t)(w2 >> 24);
    h->pktnum = (uint8_t)((w2 >> 16) & 0xff);
    h->reserved0 = (uint16_t)(w2 & 0xffff);
    h->length = getWord(bytes, 8);
    h->reserved1 = getWord(bytes, 12);
    if (!strict)
        return true;
    h->reserved2 = getWord(bytes, 16);
    h->checkSum = getWord(bytes, 20);
    return h->checkSum == headerCheckSum(*h);
}

bool parseAuth(const std::string &body, PeerAuth *auth)
{
    size_t at = 0;
    if (!takeWord(body, &at, &auth->uid) || !takeWord(body, &at, &auth->gid) ||
        !takeBytes(body, &at, &auth->userName) || auth->userName.size() > 40 || !takeWord(body, &at, &auth->kind))
        return false;
    if (auth->kind >= 2 && auth->kind <= 4) {
        int32_t len;
        if (!takeWord(body, &at, &len) || !takeBytes(body, &at, &auth->credential) ||
            (size_t)len != auth->credential.size())
            return false;
    } else {
        int32_t elemLen;
        size_t start = at;
        if (!takeWord(body, &at, &elemLen) || elemLen < 8 || !takeWord(body, &at, &auth->value))
            return false;
        at = start + (size_t)elemLen;
    }
    if (!takeWord(body, &at, &auth->options))
        return false;
    auth->size = at;
    return true;
}

namespace {

struct ParamRow {
    char type;     // i int, b bool, f float, s string
    int gate;      // 0: every version
    bool bothWays; // below the gate an encoder leaves it out too
};

const ParamRow paramRows[PARAM_CLASSIC_ROWS] = {
    {'s', 0, false}, {'s', 0, false}, {'i', 0, false}, {'i', 0, false}, {'i', 0, false},
    {'i', 0, false}, {'i', 0, false}, {'i', 0, false}, {'i', 0, false}, {'i', 0, false},
    {'f', 0, false}, {'i', 0, false}, {'s', 3, false}, {'i', 5, true}, {'i', 5, true}, {'b', 5, false},
    {'i', 5, false}, {'i', 5, false}, {'b', 5, false}, {'s', 8, false}, {'i', 8, false},
    {'i', 8, false}, {'i', 8, false}, {'s', 8, false}, {'i', 8, false}, {'i', 8, false},
    {'i', 8, false}, {'i', 0, false}, {'s', 8, false}, {'i', 9, false}, {'s', 9, false},
    {'i', 9, false}, {'i', 9, false}, {'i', 9, false}, {'i', 9, false}, {'i', 9, false},
    {'i', 9, false}, {'i', 9, false}, {'i', 9, false}, {'i', 9, false}, {'f', 9, false},
    {'i', 9, false}, {'f', 9, false}, {'i', 9, false}, {'f', 9, false}, {'f', 9, false},
    {'f', 9, false}, {'i', 9, false}, {'i', 11, true}, {'i', 11, true}, {'i', 11, true},
    {'i', 11, true}, {'i', 11, true}, {'i', 11, true}, {'i', 11, true}, {'i', 11, true},
    {'i', 11, true}, {'i', 11, true}, {'i', 11, true}, {'i', 12, true}, {'i', 12, true},
    {'s', 12, false}, {'i', 13, true}, {'i', 13, false}, {'i', 13, false}, {'i', 14, false},
    {'i', 14, false}, {'i', 14, false}, {'i', 14, false}, {'i', 14, false}, {'b', 14, false},
    {'b', 14, false}, {'i', 14, false}, {'i', 14, false}, {'i', 15, false}, {'i', 15, false},
    {'i', 15, false}, {'b', 15, false}, {'i', 15, false}, {'s', 17, false}, {'s', 17, false},
    {'i', 17, false}, {'i', 17, false}, {'i', 17, false}, {'s', 17, false}, {'i', 17, false},
    {'i', 17, false}, {'i', 17, false}, {'i', 17, false}, {'i', 17, false}, {'i', 17, false},
    {'s', 17, false}, {'i', 0, false}, {'s', 18, false}, {'f', 18, false}, {'i', 18, false},
    {'i', 18, false}, {'i', 18, false}, {'i', 34, true},
};

// Places of one member: the later place repeats the first one's value.
int paramPlace(int row)
{
    switch (row) {
    case 17:
        return 14;
    case 54:
        return 52;
    case 48:
        return 78;
    default:
        return row;
    }
}

void putText(std::string &out, const std::string &s)
{
    putWord(out, (uint32_t)s.size());
    out += s;
    out.append((4 - s.size() % 4) % 4, '\0');
}

}  // namespace

int paramRowInt(int row)
{
    row = paramPlace(row);
    return paramRows[row - 1].type == 'b' ? row % 2 : 1000 + row;
}

float paramRowFloat(int row)
{
    return (float)row + 0.25f;
}

static std::map<int, std::string> paramTexts;

void setParamRowText(int row, const std::string &text)
{
    paramTexts[row] = text;
}

std::string paramRowText(int row)
{
    auto it = paramTexts.find(row);
    return it != paramTexts.end() ? it->second : "p" + std::to_string(row);
}

std::string paramInfoBody(int version, const PeerPairs &later, bool encoderView, const std::string &listName)
{
    std::string out;
    for (int row = 1; row <= PARAM_CLASSIC_ROWS; row++) {
        const ParamRow &r = paramRows[row - 1];
        bool sent = r.gate == 0 || version >= r.gate || (encoderView && !r.bothWays);
        if (!sent)
            continue;
        if (r.type == 's') {
            putText(out, paramRowText(row));
        } else if (r.type == 'f') {
            float f = paramRowFloat(row);
            uint32_t w;
            memcpy(&w, &f, 4);
            putWord(out, w);
        } else {
            putWord(out, (uint32_t)paramRowInt(row));
        }
    }
    if (version < 19)
        return out;
    return out + kvPairsBody(listName, later);
}

std::string kvPairsBody(const std::string &listName, const PeerPairs &pairs)
{
    std::string out;
    putWord(out, (uint32_t)pairs.size());
    putText(out, listName);
    for (const auto &kv : pairs) {
        // One element: its length word, then flags (1: a value follows),
        // the key and the value.
        std::string entry;
        putWord(entry, 1);
        putText(entry, kv.first);
        putText(entry, kv.second);
        putWord(out, (uint32_t)entry.size() + 4);
        out += entry;
    }
    return out;
}

std::string pendingSummaryBody(const std::vector<std::vector<PeerSummaryElem>> &lists)
{
    // The self-described form: a metadata section of two record types, the
    // summary (id 0: four count and reference pairs) and its entry (id 1: a
    // string and four ints), then block 0, one block per non-empty list and
    // the terminator.
    std::string out;
    putWord(out, 2);
    putWord(out, 0);
    putWord(out, 8);
    for (int f = 0; f < 8; f++) {
        putWord(out, (uint32_t)f);
        putWord(out, 4);
        putWord(out, f % 2 == 1 ? 1u : (uint32_t)-1);
    }
    putWord(out, 1);
    putWord(out, 5);
    const int32_t elemKinds[5] = {-2, 4, 4, 4, 4};
    for (int f = 0; f < 5; f++) {
        putWord(out, (uint32_t)f);
        putWord(out, (uint32_t)elemKinds[f]);
        putWord(out, (uint32_t)-1);
    }
    std::string root, blocks;
    uint32_t nextBlock = 1;
    for (size_t l = 0; l < 4; l++) {
        const std::vector<PeerSummaryElem> &list = l < lists.size() ? lists[l] : std::vector<PeerSummaryElem>();
        putWord(root, (uint32_t)list.size());
        if (list.empty()) {
            putWord(root, (uint32_t)-1);
            continue;
        }
        putWord(root, nextBlock);
        std::string contents;
        for (const PeerSummaryElem &e : list) {
            putText(contents, e.reasonmsg);
            for (int v : {e.reasoncategory, e.pendjobsnum, e.occurrence, e.candidateflag})
                putWord(contents, (uint32_t)v);
        }
        for (uint32_t w : {nextBlock, 1u, (uint32_t)list.size(), (uint32_t)contents.size()})
            putWord(blocks, w);
        blocks += contents;
        nextBlock++;
    }
    for (uint32_t w : {0u, 0u, 1u, (uint32_t)root.size()})
        putWord(out, w);
    out += root + blocks;
    for (int i = 0; i < 4; i++)
        putWord(out, (uint32_t)-1);
    return out;
}

PeerAnswer paramInfoAnswer(int version, const PeerPairs &later, int code)
{
    PeerAnswer a = codeAnswer(code, paramInfoBody(version, later));
    a.messages[0].version = (uint8_t)version;
    return a;
}

PeerAnswer streamAnswer(const std::string &head, const std::vector<std::string> &records)
{
    PeerAnswer a;
    uint32_t left = (uint32_t)records.size();
    a.messages.push_back({0, head, left, 0, -1, 34});
    for (const std::string &r : records)
        a.messages.push_back({0, r, --left, 0, -1, 34});
    return a;
}

PeerAnswer jobInfoAnswer(const std::string &head, const std::vector<std::string> &jobs, uint8_t version,
                         uint16_t flags)
{
    PeerAnswer a = streamAnswer(head, jobs);
    for (PeerMessage &m : a.messages) {
        m.version = version;
        m.flags = &m == &a.messages.front() ? 0 : flags;
    }
    a.closeAfter = true;
    return a;
}

PeerAnswer fieldQueryAnswer(const std::string &head, int numFieldsKnown, const std::vector<std::string> &packets,
                            uint8_t version, const std::vector<uint16_t> &flags)
{
    uint32_t known = htonl((uint32_t)numFieldsKnown);
    std::string body = head + std::string((const char *)&known, sizeof known);
    PeerAnswer a = streamAnswer(body, packets);
    for (PeerMessage &m : a.messages)
        m.version = version;
    for (size_t k = 0; k < flags.size() && k + 1 < a.messages.size(); k++)
        a.messages[k + 1].flags = flags[k];
    a.closeAfter = true;
    return a;
}

PeerAnswer codeAnswer(int code, const std::string &body)
{
    PeerAnswer a;
    a.messages.push_back({code, body, 0, 0, -1, 34});
    return a;
}

// One framed element: its length (itself included), then the body.
static void putElement(std::string &out, const std::string &body)
{
    putWord(out, (uint32_t)(body.size() + 4));
    out += body;
}

std::string groupInfoBody(int version, const std::vector<PeerGroup> &groups)
{
    std::string out;
    if (version < 15)
        return out;
    putWord(out, (uint32_t)groups.size());
    for (const PeerGroup &g : groups) {
        std::string e;
        putText(e, g.name);
        putText(e, g.members);
        if (version >= 5) {
            putWord(e, (uint32_t)g.shares.size());
            for (const auto &share : g.shares) {
                std::string one;
                putText(one, share.first);
                putWord(one, (uint32_t)share.second);
                putElement(e, one);
            }
        }
        putWord(e, (uint32_t)g.options);
        if (version >= 21)
            putText(e, g.admins);
        if (version >= 22)
            putWord(e, (uint32_t)g.cuType);
        if (version >= 27) {
            putWord(e, (uint32_t)g.fsPolicy.size());
            for (const std::string &p : g.fsPolicy)
                putText(e, p);
        }
        if (version >= 34 && (g.options & 0x20000))
            putWord(e, (uint32_t)g.priority);
        putElement(out, e);
    }
    return out;
}

std::string guarPoolBody(int version, uint16_t flags, uint32_t reserved1, const std::vector<PeerPool> &pools)
{
    bool figures = version >= 34 && (reserved1 & 0x6);
    std::string out;
    putWord(out, (uint32_t)pools.size());
    for (const PeerPool &p : pools) {
        std::string e;
        putText(e, p.name);
        putText(e, p.text2);
        putWord(e, (uint32_t)p.kind);
        putText(e, p.text3);
        for (int v : p.ints)
            putWord(e, (uint32_t)v);
        putWord(e, (uint32_t)p.consumers.size());
        for (const PeerConsumer &c : p.consumers) {
            std::string ce;
            putText(ce, c.name);
            for (int v : c.ints)
                putWord(ce, (uint32_t)v);
            if (flags & 0x2) {
                putWord(ce, (uint32_t)c.kvs.size());
                for (const auto &kv : c.kvs) {
                    putText(ce, kv.first);
                    putText(ce, kv.second);
                }
            }
            if (figures)
                ce += c.ext;
            putElement(e, ce);
        }
        putText(e, p.text4);
        putText(e, p.text5);
        putWord(e, (uint32_t)p.list1.size());
        for (const std::string &t : p.list1)
            putText(e, t);
        putWord(e, (uint32_t)p.int2);
        putWord(e, (uint32_t)p.int3);
        putWord(e, (uint32_t)p.list2.size());
        for (const std::string &t : p.list2)
            putText(e, t);
        if (version >= 25) {
            putWord(e, (uint32_t)p.hosts.size());
            for (const PeerPoolHost &h : p.hosts) {
                std::string he;
                putText(he, h.name);
                for (int v : h.ints)
                    putWord(he, (uint32_t)v);
                if (figures)
                    he += h.ext;
                putElement(e, he);
            }
            putWord(e, (uint32_t)p.list3.size());
            for (const auto &item : p.list3) {
                putText(e, item.first);
                putWord(e, (uint32_t)item.second);
            }
            putWord(e, (uint32_t)p.int4);
        }
        if (version >= 34 && (flags & 0x1))
            e += p.extra;
        putElement(out, e);
    }
    return out;
}

std::string cuInfoBody(int version, const std::string &cuText, const std::vector<PeerGroup> &groups)
{
    std::string out;
    if (version < 22)
        return out;
    putText(out, cuText);
    putElement(out, groupInfoBody(version, groups));
    return out;
}

bool parseInfoReq(const std::string &body, PeerInfoReq *req)
{
    size_t at = 0;
    int32_t count;
    *req = PeerInfoReq();
    if (!takeWord(body, &at, &req->options) || !takeWord(body, &at, &count) || count < 0)
        return false;
    int extras = ((req->options & 0x80) ? 1 : 0) + ((req->options & 0x100) ? 1 : 0);
    std::string text;
    for (int32_t i = 0; i < count + extras; i++) {
        if (!takeBytes(body, &at, &text))
            return false;
        (i < count ? req->names : req->extraNames).push_back(text);
    }
    if (!takeBytes(body, &at, &text))
        return false;
    req->resReq = text;
    return at == body.size();
}

PeerInfoReq infoReqOf(const PeerRequest &request)
{
    PeerAuth auth;
    PeerInfoReq req;
    if (!parseAuth(request.body, &auth) || !parseInfoReq(request.body.substr(auth.size), &req))
        req.options = -1;   // no request of this form
    return req;
}

std::string rmbInfoBody(int version, const std::vector<PeerCluster> &clusters)
{
    std::string out;
    putWord(out, (uint32_t)clusters.size());
    for (const PeerCluster &c : clusters) {
        std::string e;
        putText(e, c.name);
        putWord(e, (uint32_t)c.queues.size());
        for (const PeerQueuePair &q : c.queues) {
            std::string one;
            putText(one, q.first);
            putText(one, q.second);
            putWord(one, (uint32_t)q.firstInt);
            putWord(one, (uint32_t)q.secondInt);
            putElement(e, one);
        }
        if (version >= 17) {
            putWord(e, (uint32_t)c.apps.size());
            for (const PeerClusterApp &a : c.apps) {
                std::string one;
                putText(one, a.first);
                putText(one, a.second);
                if (version >= 27) {
                    putWord(one, (uint32_t)a.kvs.size());
                    for (const auto &kv : a.kvs) {
                        std::string pair;
                        putText(pair, kv.first);
                        putText(pair, kv.second);
                        putElement(one, pair);
                    }
                }
                putElement(e, one);
            }
        }
        putElement(out, e);
    }
    return out;
}

std::string cInfoReplyBody(int version, const std::vector<PeerCluster> &clusters, const PeerLease &lease)
{
    std::string out = rmbInfoBody(version, clusters);
    if (version < 11)
        return out;
    putWord(out, (uint32_t)lease.leadInt);
    for (const auto *list : {&lease.consumers, &lease.providers}) {
        putWord(out, (uint32_t)list->size());
        for (const auto &c : *list) {
            std::string one;
            putText(one, c.first);
            putWord(one, (uint32_t)c.second);
            putElement(out, one);
        }
    }
    return out;
}

bool parseClusterReq(const std::string &body, std::vector<std::string> *names)
{
    size_t at = 0;
    int32_t count;
    names->clear();
    if (!takeWord(body, &at, &count) || count < 0)
        return false;
    std::string text;
    for (int32_t i = 0; i < count; i++) {
        if (!takeBytes(body, &at, &text))
            return false;
        names->push_back(text);
    }
    return at == body.size();
}

static void putFloat(std::string &out, float f)
{
    uint32_t w;
    memcpy(&w, &f, 4);
    putWord(out, w);
}

static float loadAt(const std::vector<float> &v, int i)
{
    return i < (int)v.size() ? v[(size_t)i] : 0.0f;
}

std::string hostDataBody(int version, uint16_t flags, int nIdx, const std::vector<PeerHost> &hosts, int badHost,
                         int replyFlags)
{
    std::string out;
    putWord(out, (uint32_t)hosts.size());
    putWord(out, (uint32_t)badHost);
    putWord(out, (uint32_t)nIdx);
    for (const PeerHost &h : hosts) {
        std::string e;
        putText(e, h.name);
        putFloat(e, 1.5f);                      // hostFloat1
        putText(e, h.text1);
        putWord(e, 11);                         // hostInt1
        putWord(e, (uint32_t)h.slotLimit);
        for (int i = 0; i < 4; i++)
            putWord(e, (uint32_t)h.counts[i]);
        putWord(e, (uint32_t)h.hStatus);
        putWord(e, 13);                         // hostInt3
        putWord(e, 12);                         // hostInt2
        for (int i = 0; i <= nIdx / 32; i++) {
            putWord(e, 0);
            putWord(e, 0);
        }
        for (int i = 0; i < nIdx; i++) {
            putFloat(e, loadAt(h.loadSched, i));
            putFloat(e, loadAt(h.loadStop, i));
        }
        if (version >= 4) {
            for (int i = 0; i < nIdx; i++) {
                putFloat(e, loadAt(h.realLoad, i));
                putFloat(e, loadAt(h.load, i));
            }
            putWord(e, (uint32_t)h.counts[4]);
        }
        if (version >= 11)
            for (int i = 2; i <= 6; i++)
                putFloat(e, (float)i);
        if (version >= 13) {
            putFloat(e, 7.0f);
            putFloat(e, 8.0f);
            putText(e, h.text2);
        }
        if (version >= 27) {
            putWord(e, (uint32_t)h.networks.size());
            for (const auto &n : h.networks) {
                std::string one;
                putText(one, n.first);
                putWord(one, (uint32_t)n.second);
                putWord(one, 0);
                putWord(one, 0);
                putElement(e, one);
            }
            putText(e, h.text3);
            putWord(e, 0);                      // no topology
        }
        if (version >= 28)
            for (int v : {5, 6, 7})
                putWord(e, (uint32_t)v);
        if (version >= 30)
            for (int v : h.countExt)
                putWord(e, (uint32_t)v);
        if (version > 34 || (version == 34 && (flags & 0x4)))
            putWord(e, 0);                      // no GPU record
        if (version > 34 || (version == 34 && (flags & 0x10)))
            e += h.ext;
        putElement(out, e);
    }
    if (version >= 5)
        putWord(out, (uint32_t)replyFlags);
    return out;
}

namespace {

bool takeText(const std::string &in, size_t *at, std::string *out)
{
    return takeBytes(in, at, out);
}

bool takePairs(const std::string &in, size_t *at, PeerPairs *pairs)
{
    int32_t count;
    std::string name;
    if (!takeWord(in, at, &count) || count < 0 || !takeText(in, at, &name))
        return false;
    for (int32_t i = 0; i < count; i++) {
        int32_t len, flags;
        std::string key, value, value2;
        size_t start = *at;
        if (!takeWord(in, at, &len) || !takeWord(in, at, &flags) || !takeText(in, at, &key))
            return false;
        if ((flags & 1) && !takeText(in, at, &value))
            return false;
        if ((flags & 2) && !takeText(in, at, &value2))
            return false;
        if (*at - start != (size_t)len)
            return false;
        pairs->push_back({key, value});
    }
    return true;
}

void putPairs(std::string &out, const PeerPairs &pairs)
{
    out += kvPairsBody("", pairs);
}

}  // namespace

bool parseAddRsv(const std::string &body, PeerAddRsv *req, size_t *used)
{
    size_t at = 0;
    int32_t n;
    *req = PeerAddRsv();
    if (!takeWord(body, &at, &req->options) || !takeText(body, &at, &req->name) ||
        !takeWord(body, &at, &req->minNumProcs) || !takeWord(body, &at, &req->maxNumProcs) ||
        !takeWord(body, &at, &n) || n < 0)
        return false;
    for (int32_t i = 0; i < n; i++) {
        std::string h;
        if (!takeText(body, &at, &h))
            return false;
        req->askedHosts.push_back(h);
    }
    if (!takeText(body, &at, &req->resReq) || !takeText(body, &at, &req->timeWindow) ||
        !takeText(body, &at, &req->desc) || !takeText(body, &at, &req->rsvName) ||
        !takeText(body, &at, &req->rsvUnit) || !takePairs(body, &at, &req->keyValues))
        return false;
    if (used != nullptr)
        *used = at;
    return used != nullptr || at == body.size();
}

bool parseModRsv(const std::string &body, PeerModRsv *req)
{
    size_t at = 0;
    int32_t len;
    *req = PeerModRsv();
    if (!takeWord(body, &at, &len) || !takeText(body, &at, &req->disableDates) || !takeText(body, &at, &req->rsvId) ||
        at != (size_t)len || !takeWord(body, &at, &len))
        return false;
    size_t used = 0;
    return parseAddRsv(body.substr(at), &req->add, &used) && used + 4 == (size_t)len && at + used == body.size();
}

bool parseRmRsv(const std::string &body, std::string *rsvId, int32_t *options)
{
    // The options record follows in its self-described form: metadata, the
    // block holding its one int, and four -1 words; the int is the last
    // word before them.
    size_t at = 0;
    if (!takeText(body, &at, rsvId) || body.size() < at + 20 || (body.size() - at) % 4 != 0)
        return false;
    for (size_t k = body.size() - 16; k < body.size(); k += 4)
        if (getWord(body, k) != 0xffffffffu)
            return false;
    *options = (int32_t)getWord(body, body.size() - 20);
    return true;
}

std::string bodyPastAuth(const PeerRequest &request)
{
    PeerAuth auth;
    if (!parseAuth(request.body, &auth))
        return std::string();
    return request.body.substr(auth.size);
}

std::string rsvInfoBody(const std::vector<PeerRsv> &rsvs)
{
    std::string out;
    putWord(out, (uint32_t)rsvs.size());
    for (const PeerRsv &r : rsvs) {
        std::string e;
        putWord(e, (uint32_t)r.options);
        putText(e, r.rsvId);
        putText(e, r.name);
        putWord(e, (uint32_t)r.hosts.size());
        for (const PeerRsvHost &h : r.hosts) {
            std::string he;
            putText(he, h.hostName);
            putWord(he, (uint32_t)h.numReserved);
            putWord(he, (uint32_t)h.numActiveJobs);
            putWord(he, (uint32_t)h.hostCapacity);
            putWord(he, (uint32_t)h.hostMaxJobs);
            putWord(he, (uint32_t)h.numUsed);
            putElement(e, he);
        }
        putText(e, r.timeWindow);
        putWord(e, (uint32_t)r.jobs.size());
        for (const auto &j : r.jobs) {
            putWord(e, (uint32_t)j.first);   // job number
            putWord(e, (uint32_t)(j.first >> 32));   // array index
            putWord(e, (uint32_t)j.second);
        }
        putWord(e, (uint32_t)r.disabledDurations.size());
        for (const std::string &d : r.disabledDurations)
            putText(e, d);
        putText(e, r.desc);
        putWord(e, (uint32_t)r.state);
        putText(e, r.nextInstance);
        putText(e, r.creator);
        putText(e, r.rsvUnit);
        putPairs(e, r.keyValues);
        putElement(out, e);
    }
    return out;
}

PeerAnswer rsvInfoAnswer(const std::vector<PeerRsv> &rsvs, int code)
{
    PeerAnswer a = codeAnswer(code, rsvInfoBody(rsvs));
    a.messages[0].flags = 0x1;
    return a;
}

std::string rsvPolicyBody(int badIndex, const std::vector<std::vector<std::string>> &policies)
{
    std::string out;
    putWord(out, (uint32_t)policies.size());
    putWord(out, (uint32_t)badIndex);
    for (const auto &p : policies) {
        std::string e;
        for (const std::string &t : p)
            putText(e, t);
        putElement(out, e);
    }
    return out;
}

std::string textBody(const std::string &text)
{
    std::string out;
    putText(out, text);
    return out;
}

BatchdPeer::BatchdPeer(bool strict) : BatchdPeer(strict, "127.0.0.1", 0)
{
}

BatchdPeer::BatchdPeer(bool strict, const char *address, uint16_t port) : strict_(strict)
{
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &sin.sin_addr) != 1)
        return;
    socklen_t len = sizeof(sin);
    if (listenFd_ < 0 || bind(listenFd_, (struct sockaddr *)&sin, sizeof(sin)) < 0 || listen(listenFd_, 16) < 0 ||
        getsockname(listenFd_, (struct sockaddr *)&sin, &len) < 0 || pipe(stopPipe_) < 0)
        return;
    port_ = ntohs(sin.sin_port);
    peerAwake();
    thread_ = std::thread([this] { serve(); });
}

BatchdPeer::~BatchdPeer()
{
    if (stopPipe_[1] >= 0 && write(stopPipe_[1], "x", 1) < 0) {
        // The thread then ends with the listening socket below.
    }
    if (thread_.joinable()) {
        thread_.join();
        peerAsleep();
    }
    for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            close(fd);
}

void BatchdPeer::setHandshakeAnswer(int code)
{
    std::lock_guard<std::mutex> g(lock_);
    handshakeCode_ = code;
}

void BatchdPeer::push(const PeerAnswer &answer)
{
    std::lock_guard<std::mutex> g(lock_);
    answers_.push_back(answer);
}

std::vector<PeerRequest> BatchdPeer::requests()
{
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
}

void BatchdPeer::keepRequests(bool keep)
{
    std::lock_guard<std::mutex> g(lock_);
    keepRequests_ = keep;
}

int BatchdPeer::handshakes()
{
    std::lock_guard<std::mutex> g(lock_);
    return handshakes_;
}

int BatchdPeer::connections()
{
    std::lock_guard<std::mutex> g(lock_);
    return connections_;
}

void BatchdPeer::setResponder(std::function<PeerAnswer(const PeerRequest &)> responder)
{
    std::lock_guard<std::mutex> g(lock_);
    responder_ = std::move(responder);
}

void BatchdPeer::setStandingAnswer(int opcode, const PeerAnswer &answer)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto &s : standing_)
        if (s.first == opcode) {
            s.second = answer;
            return;
        }
    standing_.push_back({opcode, answer});
}

PeerAnswer BatchdPeer::nextAnswer(const PeerRequest &request)
{
    std::lock_guard<std::mutex> g(lock_);
    for (const auto &s : standing_)
        if (s.first == request.header.opcode)
            return s.second;
    if (answers_.empty())
        return responder_ ? responder_(request) : codeAnswer(0);
    PeerAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

void BatchdPeer::serve()
{
    while (waitReadable(listenFd_, stopPipe_[0])) {
        int fd = accept4(listenFd_, NULL, NULL, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard<std::mutex> g(lock_);
            connections_++;
        }
        serveConnection(fd);
        close(fd);
    }
}

void BatchdPeer::serveConnection(int fd)
{
    const size_t hdrLen = strict_ ? 24 : 16;
    std::string bytes;
    while (readFull(fd, stopPipe_[0], bytes, hdrLen)) {
        WireHeader req;
        if (!unpackHeader(bytes, strict_, &req))
            return;
        PeerRequest request{req, {}};
        if (!readFull(fd, stopPipe_[0], request.body, req.length))
            return;

        if (req.opcode == BATCHD_HANDSHAKE) {
            WireHeader reply;
            {
                std::lock_guard<std::mutex> g(lock_);
                handshakes_++;
                reply.opcode = (int16_t)handshakeCode_;
            }
            if (!writeFull(fd, packHeader(reply, strict_)) || reply.opcode != BATCHD_HANDSHAKE_OK)
                return;
            continue;
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            if (keepRequests_)
                requests_.push_back(request);
        }
        PeerAnswer answer = nextAnswer(request);
        if (answer.delayMs > 0) {
            struct pollfd p = {stopPipe_[0], POLLIN, 0};
            PeerAsleep asleep;
            poll(&p, 1, answer.delayMs);
        }
        if (answer.closeWithoutReply)
            return;
        if (!answer.raw.empty()) {
            writeFull(fd, answer.raw);
            return;
        }
        // Bytes of coalesced messages not written yet.
        std::string pending;
        auto flush = [&] {
            bool ok = pending.empty() || writeFull(fd, pending);
            pending.clear();
            return ok;
        };
        // Sends one message; false when the connection is to end.
        auto send = [&](const PeerMessage &m) {
            if (m.delayMs > 0 && !flush())
                return false;
            if (m.delayMs > 0) {
                struct pollfd p = {stopPipe_[0], POLLIN, 0};
                int n;
                {
                    PeerAsleep asleep;
                    n = poll(&p, 1, m.delayMs);
                }
                if (n != 0)
                    return false;
            }
            WireHeader reply;
            reply.version = m.version;
            reply.opcode = (int16_t)m.code;
            reply.refcode = req.refcode;
            reply.reserved0 = m.flags;
            reply.length = m.announcedLength >= 0 ? (uint32_t)m.announcedLength : (uint32_t)m.body.size();
            reply.reserved1 = m.reserved1;
            reply.reserved2 = (uint32_t)getpid();
            if (answer.coalesceBytes > 0 && m.announcedLength < 0) {
                pending += packHeader(reply, strict_) + m.body;
                return pending.size() < answer.coalesceBytes || flush();
            }
            return flush() && writeFull(fd, packHeader(reply, strict_) + m.body) && m.announcedLength < 0;
        };
        bool open = true;
        for (size_t k = 0; open && k < answer.messages.size(); k++)
            open = send(answer.messages[k]);
        for (size_t k = 0; open && answer.generate; k++) {
            PeerMessage m;
            if (!answer.generate(k, &m))
                break;
            open = send(m);
        }
        if (!open || !flush())
            return;
        if (answer.closeAfter)
            return;
    }
}

bool readFieldQuery(const PeerRequest &r, std::vector<int> *ids, int *options)
{
    PeerAuth auth;
    if (r.header.opcode != BATCHD_JOB_INFO_QUERY || !parseAuth(r.body, &auth))
        return false;
    std::string body = r.body.substr(auth.size);
    XDR x;
    xdrmem_create(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    int n = 0;
    if (xdr_int(&x, &n))
        for (int k = 0, id = 0; k < n && xdr_int(&x, &id); k++)
            ids->push_back(id);
    char *text = NULL;
    if (options != nullptr && xdr_string(&x, &text, 1 << 20) && text != NULL) {
        const char *at = strstr(text, " options=");
        *options = at != NULL ? atoi(at + strlen(" options=")) : 0;
    }
    xdr_free((xdrproc_t)xdr_wrapstring, (char *)&text);
    xdr_destroy(&x);
    return true;
}

}  // namespace peers
