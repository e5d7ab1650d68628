// Remote file push: 256 MiB written to a file through the file-server task
// of the server peer (zo_ropen, zo_rwrite in 1 MiB blocks, zo_rclose),
// against the same bytes sent over a plain loopback connection to a reader
// that writes them to a file. Prints the ratio of the two times; the push
// keeps at least a third of the plain rate while it adds nothing but one
// request per block.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "best_times.h"
#include "lib.rdwr.h"
#include "peers/sorv_peer.h"
#include "zo.h"

namespace {

const int BLOCK = 1024 * 1024;
const int BLOCKS = 256;

std::string workDir;
std::string block(BLOCK, 'p');

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double throughThePeer()
{
    std::string path = workDir + "/pushed";
    auto t0 = std::chrono::steady_clock::now();
    int fd = zo_ropen("localhost", path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        abort();
    for (int i = 0; i < BLOCKS; i++)
        if (zo_rwrite(fd, &block[0], BLOCK) != BLOCK)
            abort();
    if (zo_rclose(fd) < 0)
        abort();
    double t = seconds(t0);
    unlink(path.c_str());
    return t;
}

// A reader process that writes what it receives to a file, as the file
// server does.
double plainLoopback()
{
    std::string path = workDir + "/plain";
    int lis = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (bind(lis, (struct sockaddr *)&addr, sizeof(addr)) < 0 || listen(lis, 1) < 0 ||
        getsockname(lis, (struct sockaddr *)&addr, &len) < 0)
        abort();
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int s = accept(lis, nullptr, nullptr);
        int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string buf(BLOCK, '\0');
        ssize_t k;
        while ((k = read(s, &buf[0], buf.size())) > 0)
            if (b_write_fix(out, buf.data(), (int)k) != (int)k)
                _exit(1);
        close(out);
        _exit(0);
    }
    close(lis);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, (struct sockaddr *)&addr, sizeof(addr)) < 0)
        abort();
    for (int i = 0; i < BLOCKS; i++)
        if (b_write_fix(s, block.data(), BLOCK) != BLOCK)
            abort();
    close(s);
    waitpid(pid, nullptr, 0);
    double t = seconds(t0);
    unlink(path.c_str());
    return t;
}

void BM_Push256MiB_ThroughPeer(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(throughThePeer());
}

void BM_Push256MiB_PlainLoopback(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(plainLoopback());
}

} // namespace

// One push per run; the best of three runs, so that a busy machine
// disturbs the ratio less.
BENCHMARK(BM_Push256MiB_ThroughPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Push256MiB_PlainLoopback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    char tmpl[] = "/tmp/rfilepush.XXXXXX";
    if (mkdtemp(tmpl) == NULL)
        return 1;
    workDir = tmpl;
    peers::SorvPeer peer;
    std::string conf = "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + workDir + "\nZOR_SERVERDIR=" BENCH_DULM_DIR
                       "\nZOR_SORV_PORT=" + std::to_string(peer.port()) + "\nZOR_AUTH=ident\n";
    FILE *f = fopen((workDir + "/zor.conf").c_str(), "w");
    if (f == NULL || fputs(conf.c_str(), f) < 0 || fclose(f) != 0)
        return 1;
    setenv("ZOR_ENVDIR", workDir.c_str(), 1);
    setenv("DULM_PEER_LOG", (workDir + "/dulm.log").c_str(), 1);
    if (zo_initrex(1, 0) != 1) {
        fprintf(stderr, "zo_initrex failed: %d\n", zoerrno);
        return 1;
    }

    bestTimesReporter reporter;
    initializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const char *peerRun = "BM_Push256MiB_ThroughPeer", *plainRun = "BM_Push256MiB_PlainLoopback";
    printTimeRatio(reporter.best, peerRun, plainRun, "256 MiB through the file-server peer / plain loopback", 3.0);
    zo_rfterminate("localhost");
    unlink((workDir + "/zor.conf").c_str());
    unlink((workDir + "/dulm.log").c_str());
    rmdir(workDir.c_str());
    return goalsExitCode();
}
