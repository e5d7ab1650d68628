// The remote execution server peer: a child process with one poll loop
// over its listener and connections; the test side reads back what it got.
#include "sorv_peer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
constexpr int RF_OPEN = 0, RF_READ = 1, RF_WRITE = 2, RF_CLOSE = 3, RF_STAT = 4, RF_GETMNTHOST = 5, RF_LSEEK = 6,
              RF_FSTAT = 7, RF_UNLINK = 8, RF_TERMINATE = 9;
constexpr int ROPEN_LONG_PATH = 21;

// Open flags as the wire carries them.
const struct {
    uint32_t wire;
    int local;
} wireOpenFlags[] = {
    {0x1, O_WRONLY}, {0x2, O_RDWR},    {0x4 | 0x8, O_NONBLOCK}, {0x10, O_APPEND},
    {0x20, O_CREAT}, {0x40, O_TRUNC}, {0x80 | 0x800, O_EXCL}, {0x100, O_NOCTTY},
};

// The few portable error numbers the file server reports (BSD numbering);
// anything else goes out as EIO.
const struct {
    int local, wire;
} wireErrnos[] = {{EPERM, 1}, {ENOENT, 2}, {EIO, 5}, {EBADF, 9}, {EACCES, 13}, {EEXIST, 17}, {ENOTDIR, 20},
                  {EISDIR, 21}, {EINVAL, 22}};

int16_t errorCode(int eno)
{
    for (const auto &e : wireErrnos)
        if (e.local == eno)
            return (int16_t)-e.wire;
    return -5;
}

std::string xdrString(const std::string &s)
{
    std::string out;
    putWord(out, (uint32_t)s.size());
    out += s;
    out.append((4 - s.size() % 4) % 4, '\0');
    return out;
}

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
    bool file = false;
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
            for (int l : fileListeners_)
                fds.push_back({l, POLLIN, 0});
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
                    conns_.push_back({fd, nextIndex_++, "", {}, false});
            }
            size_t nl = fileListeners_.size();
            for (size_t i = 0; i < nl; i++) {
                if (!(fds[1 + i].revents & POLLIN))
                    continue;
                int fd = accept(fds[1 + i].fd, NULL, NULL);
                if (fd >= 0)
                    conns_.push_back({fd, nextFileIndex_++, "", {}, true});
            }
            for (size_t i = 1 + nl; i < fds.size(); i++)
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
            size_t need = SORV_HEADER_LEN + (size_t)h.length;
            size_t data = 0;
            if (c->file && h.opcode == RF_WRITE && h.length >= 8 && c->in.size() >= need)
                data = (size_t)(int32_t)getWord(c->in, SORV_HEADER_LEN + 4);
            if (c->in.size() < need + data)
                return;
            std::string body = c->in.substr(SORV_HEADER_LEN, h.length);
            std::string raw = c->in.substr(need, data);
            c->in.erase(0, need + data);
            if (c->file)
                handleFile(c, h, body, raw);
            else
                handle(c, h, body);
        }
    }
    void report(Conn *c, const WireHeader &h, const std::string &body)
    {
        std::string rec;
        putWord(rec, (uint32_t)c->index | (c->file ? 0x80000000u : 0));
        rec += packHeader(h, false);
        putWord(rec, (uint32_t)body.size());
        rec += body;
        writeAll(report_, rec);
        c->seqs.push_back(h.refcode);
    }
    static bool scripted(std::map<int, std::deque<SorvAnswer>> &byCode, int code, SorvAnswer *answer)
    {
        auto it = byCode.find(code);
        if (it == byCode.end() || it->second.empty())
            return false;
        *answer = it->second.front();
        it->second.pop_front();
        return true;
    }
    // A listener for a file-server task; its port, or 0.
    int startFileServer()
    {
        int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in addr;
        memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof(addr);
        if (l < 0 || bind(l, (struct sockaddr *)&addr, sizeof(addr)) < 0 || listen(l, 16) < 0 ||
            getsockname(l, (struct sockaddr *)&addr, &len) < 0) {
            if (l >= 0)
                close(l);
            return 0;
        }
        fileListeners_.push_back(l);
        return ntohs(addr.sin_port);
    }
    static bool isFileServerTask(const std::string &body)
    {
        PeerCmdBill bill;
        return parseCmdBill(body, &bill) && !bill.argv.empty() && bill.argv[0] == "_rf_Server_" &&
               (bill.options & RTASK_TASKPORT);
    }
    void handle(Conn *c, const WireHeader &h, const std::string &body)
    {
        report(c, h, body);
        SorvAnswer answer;
        if (scripted(script_.byCode, h.opcode, &answer)) {
        } else if (h.opcode == OP_RTASK && isFileServerTask(body)) {
            answer = rcAnswer((int16_t)(uint16_t)startFileServer());
        } else {
            bool noReply = h.opcode == OP_SETENV_ASYNC || h.opcode == OP_STTY_ASYNC;
            if (h.opcode == OP_RTASK || h.opcode == OP_RTASK2)
                noReply = body.size() < 24 || !(getWord(body, 20) & RTASK_TASKPORT);
            if (!noReply)
                answer = rcAnswer(0);
        }
        if (!answer.callBack.empty())
            callBack(body, answer.callBack);
        send(c, h, answer);
    }
    static void callBack(const std::string &body, const std::string &text)
    {
        PeerCmdBill bill;
        if (!parseCmdBill(body, &bill))
            return;
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in addr;
        memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_port = bill.retport;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (s >= 0 && connect(s, (struct sockaddr *)&addr, sizeof(addr)) == 0)
            writeAll(s, text);
        if (s >= 0)
            close(s);
    }
    void send(Conn *c, const WireHeader &h, const SorvAnswer &answer)
    {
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
            if (m.announced >= 0)
                r.length = (uint32_t)m.announced;
            else if (m.length >= 0)
                r.length = (uint32_t)m.length;
            else
                r.length = (uint32_t)m.body.size();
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

    static std::string statWords(const struct stat &st)
    {
        std::string out;
        for (long v : {(long)st.st_dev, (long)st.st_ino, (long)st.st_mode, (long)st.st_nlink, (long)st.st_uid,
                       (long)st.st_gid, (long)st.st_rdev, (long)st.st_size, (long)st.st_atime, (long)st.st_mtime,
                       (long)st.st_ctime})
            putWord(out, (uint32_t)v);
        return out;
    }
    // The operation of a file request, carried out on the peer's files.
    SorvAnswer fileOp(int op, const std::string &body, const std::string &raw)
    {
        size_t at = 0;
        int32_t a = 0, b = 0, w = 0;
        std::string path;
        SorvAnswer answer;
        SorvMsg m;
        auto fail = [&] { m.code = errorCode(errno); };
        switch (op) {
        case RF_OPEN: {
            int32_t n = 0;
            if (!takeBytes(body, &at, &path) || !takeWord(body, &at, &w) || !takeWord(body, &at, &b) ||
                !takeWord(body, &at, &n)) {
                errno = EINVAL;
                fail();
                break;
            }
            for (int32_t i = 0; i < n; i++) {
                int32_t id;
                std::string text;
                if (takeWord(body, &at, &id) && takeBytes(body, &at, &text) && i == 0 && id == ROPEN_LONG_PATH)
                    path = text;
            }
            int flags = 0;
            for (const auto &f : wireOpenFlags)
                if ((uint32_t)w & f.wire)
                    flags |= f.local;
            int fd = open(path.c_str(), flags | O_CLOEXEC, b);
            if (fd < 0)
                fail();
            else
                m.code = (int16_t)fd;
            break;
        }
        case RF_READ: {
            takeWord(body, &at, &a);
            takeWord(body, &at, &b);
            std::string data((size_t)(b > 0 ? b : 0), '\0');
            ssize_t n = read(a, &data[0], data.size());
            if (n < 0)
                fail();
            else
                m.body = data.substr(0, (size_t)n);
            break;
        }
        case RF_WRITE: {
            takeWord(body, &at, &a);
            ssize_t n = write(a, raw.data(), raw.size());
            if (n < 0)
                fail();
            else
                m.length = n;
            break;
        }
        case RF_CLOSE:
            takeWord(body, &at, &a);
            if (close(a) < 0)
                fail();
            break;
        case RF_STAT:
        case RF_FSTAT:
        case RF_UNLINK:
        case RF_GETMNTHOST: {
            struct stat st;
            int cc = -1;
            if (op == RF_FSTAT) {
                takeWord(body, &at, &a);
                cc = fstat(a, &st);
            } else if (!takeBytes(body, &at, &path)) {
                errno = EINVAL;
            } else if (op == RF_STAT) {
                cc = stat(path.c_str(), &st);
            } else if (op == RF_UNLINK) {
                cc = unlink(path.c_str());
            } else {
                cc = 0;
                m.body = xdrString(script_.mountHost);
            }
            if (cc < 0)
                fail();
            else if (op == RF_STAT || op == RF_FSTAT)
                m.body = statWords(st);
            break;
        }
        case RF_LSEEK: {
            int32_t off = 0;
            takeWord(body, &at, &a);
            takeWord(body, &at, &w);
            takeWord(body, &at, &off);
            int whence = (w & 2) ? SEEK_CUR : (w & 4) ? SEEK_END : SEEK_SET;
            off_t r = lseek(a, off, whence);
            if (r < 0)
                fail();
            else
                m.length = r;
            break;
        }
        default:
            errno = EINVAL;
            fail();
        }
        answer.messages.push_back(m);
        return answer;
    }
    void handleFile(Conn *c, const WireHeader &h, const std::string &body, const std::string &raw)
    {
        report(c, h, body);
        if (h.opcode == RF_TERMINATE) {
            hangUp(c);
            return;
        }
        SorvAnswer answer;
        if (!scripted(script_.fileByCode, h.opcode, &answer))
            answer = fileOp(h.opcode, body, raw);
        send(c, h, answer);
    }

    int listener_;
    int report_;
    SorvScript script_;
    std::vector<Conn> conns_;
    std::vector<int> fileListeners_;
    int nextIndex_ = 0;
    int nextFileIndex_ = 0;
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
        uint32_t conn = getWord(pending_, 0);
        r.conn = (int)(conn & 0x7fffffffu);
        r.file = (conn & 0x80000000u) != 0;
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
