// Channel exchange: 10,000 request/reply round trips of 1 KB over loopback
// through chanRpc_, against a plain blocking write/read loop over the same
// connection to the same echo peer; prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "lib.channel.h"
#include "lib.rdwr.h"
#include "lib.xdr.h"

namespace {

const int ROUNDS = 10000;
const int BODY = 1024;

bool readAll(int s, char *buf, size_t n)
{
    while (n > 0) {
        ssize_t k = read(s, buf, n);
        if (k <= 0)
            return false;
        buf += k;
        n -= (size_t)k;
    }
    return true;
}

bool writeAll(int s, const char *buf, size_t n)
{
    while (n > 0) {
        ssize_t k = write(s, buf, n);
        if (k <= 0)
            return false;
        buf += k;
        n -= (size_t)k;
    }
    return true;
}

// Echo peer: answers every framed message with its header and body.
void echo(int s)
{
    char buf[16 + BODY];
    while (readAll(s, buf, 16)) {
        uint32_t len;
        memcpy(&len, buf + 8, 4);
        len = ntohl(len);
        if (len > BODY || !readAll(s, buf + 16, len) || !writeAll(s, buf, 16 + len))
            break;
    }
    _exit(0);
}

struct Connection {
    Connection()
    {
        int lis = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        bind(lis, (struct sockaddr *)&addr, sizeof(addr));
        listen(lis, 1);
        getsockname(lis, (struct sockaddr *)&addr, &len);
        pid = fork();
        if (pid == 0) {
            int s = accept(lis, nullptr, nullptr);
            int on = 1;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            echo(s);
        }
        close(lis);
        sock = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        if (connect(sock, (struct sockaddr *)&addr, sizeof(addr)) < 0)
            abort();
    }
    ~Connection()
    {
        close(sock);
        waitpid(pid, nullptr, 0);
    }
    int sock = -1;
    pid_t pid = -1;
};

std::string request()
{
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = 1;
    hdr.length = BODY;
    char h[ZOR_STRICT_HEADER_LEN];
    xdr_packVOQHeader(h, &hdr);
    return std::string(h, (size_t)getZorHeaderLen()) + std::string(BODY, 'r');
}

double viaChannel(int chan, const std::string &req)
{
    chanBuf rq = {};
    rq.data = (char *)req.data();
    rq.len = (int)req.size();
    ZORHeader hdr;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < ROUNDS; i++) {
        chanBuf reply = {};
        if (chanRpc_(chan, &rq, &reply, &hdr, 5000) < 0 || reply.len != BODY)
            abort();
        free(reply.data);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double plainLoop(int s, const std::string &req)
{
    char reply[16 + BODY];
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < ROUNDS; i++) {
        if (!writeAll(s, req.data(), req.size()) || !readAll(s, reply, 16) || !readAll(s, reply + 16, BODY))
            abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RoundTrips_chanRpc(benchmark::State &state)
{
    Connection c;
    int chan = chanOpenSock_(c.sock, CHAN_OPT_NOQUEUE);
    channels[chan].flag |= CHAN_FLAG_BORROWED;
    std::string req = request();
    for (auto _ : state)
        state.SetIterationTime(viaChannel(chan, req));
    chanClose_(chan);
}

void BM_RoundTrips_PlainLoop(benchmark::State &state)
{
    Connection c;
    std::string req = request();
    for (auto _ : state)
        state.SetIterationTime(plainLoop(c.sock, req));
}

} // namespace

BENCHMARK(BM_RoundTrips_chanRpc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoundTrips_PlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    if (chanInit_() < 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both over one connection, alternating to share the machine's mood.
    Connection c;
    int chan = chanOpenSock_(c.sock, CHAN_OPT_NOQUEUE);
    channels[chan].flag |= CHAN_FLAG_BORROWED;
    std::string req = request();
    double rpc = 0, plain = 0;
    for (int round = 0; round < 3; round++) {
        rpc += viaChannel(chan, req);
        plain += plainLoop(c.sock, req);
    }
    chanClose_(chan);
    printf("chanRpc_ / plain write+read, %d round trips of %d bytes: %.3f s / %.3f s = %.2f\n", ROUNDS, BODY,
           rpc / 3, plain / 3, rpc / plain);
    return 0;
}
