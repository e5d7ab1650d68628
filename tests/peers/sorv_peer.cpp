// The remote execution server peer: a child process with one poll loop
// over its listener and connections; the test side reads back what it got.
#include "sorv_peer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "peer_words.h"
#include "quiet.h"

namespace peers {

namespace {

constexpr int SORV_HEADER_LEN = 16;
constexpr int OP_RTASK = 3, OP_RTASK2 = 104, OP_SETENV_ASYNC = 14, OP_STTY_ASYNC = 15;
constexpr int RTASK_TASKPORT = 0x4;

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

void sleepMs(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR)
        ;
}

struct Conn {
    int fd;
    int index;
    std::string in;
    std::vector<uint16_t> seqs;
};

// The peer's own loop, in the child.
class Server {
public:
    Server(int listener, int report, const SorvScript &script) : listener_(listener), report_(report), script_(script)
    {
    }
    void run()
    {
        for (;;) {
            std::vector<struct pollfd> fds;
            fds.push_back({listener_, POLLIN, 0});
            for (const Conn &c : conns_)
                fds.push_back({c.fd, POLLIN, 0});
            if (poll(fds.data(), (nfds_t)fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[0].revents & POLLIN) {
                int fd = accept(listener_, NULL, NULL);
                if (fd >= 0)
                    conns_.push_back({fd, nextIndex_++, "", {}});
            }
            for (size_t i = 1; i < fds.size(); i++)
                if (fds[i].revents != 0)
                    readFrom(fds[i].fd);
            for (size_t i = 0; i < conns_.size();) {
                if (conns_[i].fd < 0)
                    conns_.erase(conns_.begin() + (long)i);
                else
                    i++;
            }
        }
    }

private:
    Conn *find(int fd)
    {
        for (Conn &c : conns_)
            if (c.fd == fd)
                return &c;
        return nullptr;
    }
    void hangUp(Conn *c)
    {
        close(c->fd);
        c->fd = -1;
    }
    void readFrom(int fd)
    {
        Conn *c = find(fd);
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) {
            hangUp(c);
            return;
        }
        c->in.append(buf, (size_t)n);
        while (c->fd >= 0 && c->in.size() >= (size_t)SORV_HEADER_LEN) {
            WireHeader h;
            unpackHeader(c->in.substr(0, SORV_HEADER_LEN), false, &h);
            if (c->in.size() < SORV_HEADER_LEN + (size_t)h.length)
                return;
            std::string body = c->in.substr(SORV_HEADER_LEN, h.length);
            c->in.erase(0, SORV_HEADER_LEN + (size_t)h.length);
            handle(c, h, body);
        }
    }
    void handle(Conn *c, const WireHeader &h, const std::string &body)
    {
        std::string rec;
        putWord(rec, (uint32_t)c->index);
        rec += packHeader(h, false);
        putWord(rec, (uint32_t)body.size());
        rec += body;
        writeAll(report_, rec);
        c->seqs.push_back(h.refcode);

        SorvAnswer answer;
        auto it = script_.byCode.find(h.opcode);
        if (it != script_.byCode.end() && !it->second.empty()) {
            answer = it->second.front();
            it->second.pop_front();
        } else {
            bool noReply = h.opcode == OP_SETENV_ASYNC || h.opcode == OP_STTY_ASYNC;
            if (h.opcode == OP_RTASK || h.opcode == OP_RTASK2)
                noReply = body.size() < 24 || !(getWord(body, 20) & RTASK_TASKPORT);
            if (!noReply)
                answer = rcAnswer(0);
        }
        for (const SorvMsg &m : answer.messages) {
            if (m.delayMs > 0)
                sleepMs(m.delayMs);
            WireHeader r;
            r.opcode = m.code;
            if (m.seq >= 0)
                r.refcode = (uint16_t)m.seq;
            else if (m.replyTo >= 0 && (size_t)m.replyTo < c->seqs.size())
                r.refcode = c->seqs[(size_t)m.replyTo];
            else
                r.refcode = h.refcode;
            r.version = m.version;
            r.reserved0 = m.flags;
            r.length = m.announced >= 0 ? (uint32_t)m.announced : (uint32_t)m.body.size();
            r.reserved1 = m.reserved;
            if (!writeAll(c->fd, packHeader(r, false) + m.body)) {
                hangUp(c);
                return;
            }
            if (m.announced >= 0) {
                hangUp(c);
                return;
            }
        }
        if (answer.close)
            hangUp(c);
    }

    int listener_;
    int report_;
    SorvScript script_;
    std::vector<Conn> conns_;
    int nextIndex_ = 0;
};

}  // namespace

SorvMsg taskMessage(int tid, const std::string &body)
{
    SorvMsg m;
    m.code = 11;
    m.seq = tid;
    m.body = body;
    return m;
}

SorvMsg taskEnd(int tid)
{
    SorvMsg m;
    m.code = 11;
    m.seq = tid;
    m.reserved = 0xffffffffu;
    return m;
}

SorvAnswer rcAnswer(int rc, const std::string &body, uint8_t version)
{
    SorvAnswer a;
    SorvMsg m;
    m.code = (int16_t)rc;
    m.body = body;
    m.version = version;
    a.messages.push_back(m);
    return a;
}

SorvPeer::SorvPeer(const SorvScript &script, const char *address, uint16_t port)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, address, &addr.sin_addr);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    socklen_t len = sizeof(addr);
    if (listener < 0 || bind(listener, (struct sockaddr *)&addr, sizeof(addr)) < 0 || listen(listener, 16) < 0 ||
        getsockname(listener, (struct sockaddr *)&addr, &len) < 0)
        throw std::runtime_error("sorv peer listener");
    port_ = ntohs(addr.sin_port);
    int report[2];
    if (pipe(report) < 0)
        throw std::runtime_error("sorv peer pipe");
    pid_ = forkQuiet();
    if (pid_ == 0) {
        close(report[0]);
        for (int fd = 3; fd < 1024; fd++)
            if (fd != listener && fd != report[1])
                close(fd);
        signal(SIGPIPE, SIG_IGN);
        Server(listener, report[1], script).run();
        _exit(0);
    }
    close(listener);
    close(report[1]);
    pipe_ = report[0];
}

SorvPeer::~SorvPeer()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, NULL, 0);
    }
    if (pipe_ >= 0)
        close(pipe_);
}

void SorvPeer::drain(int timeoutMs)
{
    struct pollfd p = {pipe_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[65536];
    ssize_t n = read(pipe_, buf, sizeof(buf));
    if (n > 0)
        pending_.append(buf, (size_t)n);
    for (;;) {
        if (pending_.size() < 4 + SORV_HEADER_LEN + 4)
            return;
        uint32_t bodyLen = getWord(pending_, 4 + SORV_HEADER_LEN);
        size_t total = 4 + SORV_HEADER_LEN + 4 + bodyLen;
        if (pending_.size() < total)
            return;
        SorvRequest r;
        r.conn = (int)getWord(pending_, 0);
        unpackHeader(pending_.substr(4, SORV_HEADER_LEN), false, &r.header);
        r.body = pending_.substr(4 + SORV_HEADER_LEN + 4, bodyLen);
        seen_.push_back(r);
        pending_.erase(0, total);
    }
}

std::vector<SorvRequest> SorvPeer::requests(size_t n, int timeoutMs)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        drain(seen_.size() >= n ? 0 : 50);
        if (seen_.size() >= n)
            break;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs)
            break;
    }
    return seen_;
}

std::vector<int32_t> bodyWords(const std::string &body)
{
    std::vector<int32_t> words;
    for (size_t at = 0; at + 4 <= body.size(); at += 4)
        words.push_back((int32_t)getWord(body, at));
    return words;
}

std::string wordsBody(const std::vector<int32_t> &words)
{
    std::string out;
    for (int32_t w : words)
        putWord(out, (uint32_t)w);
    return out;
}


bool parseCmdBill(const std::string &body, PeerCmdBill *bill)
{
    size_t at = 0;
    std::string port;
    int32_t argc = 0, nlim = 0;
    if (!takeBytes(body, &at, &port) || port.size() != 2 || !takeWord(body, &at, &bill->rpid) ||
        !takeWord(body, &at, &bill->umask) || !takeWord(body, &at, &bill->priority) ||
        !takeWord(body, &at, &bill->options) || !takeBytes(body, &at, &bill->cwd) || !takeWord(body, &at, &argc))
        return false;
    memcpy(&bill->retport, port.data(), 2);
    for (int i = 0; i < argc; i++) {
        std::string a;
        if (!takeBytes(body, &at, &a))
            return false;
        // A var string carries its terminating zero.
        if (!a.empty() && a.back() == '\0')
            a.pop_back();
        bill->argv.push_back(a);
    }
    if (!takeWord(body, &at, &nlim))
        return false;
    for (int i = 0; i < nlim; i++) {
        int32_t elemLen;
        std::vector<uint32_t> words(4);
        if (!takeWord(body, &at, &elemLen) || elemLen != 20)
            return false;
        for (uint32_t &w : words) {
            int32_t v;
            if (!takeWord(body, &at, &v))
                return false;
            w = (uint32_t)v;
        }
        bill->limits.push_back(words);
    }
    return at == body.size();
}

}  // namespace peers
