// Pack submission of 1,000 and of 10,000 records, each prepared, sent in
// one request to the master-daemon peer (in a child process) and reported.
// Prints the time ratio of the large pack to the small one (linear work
// keeps it near 10).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "best_times.h"
#include "peer_support.h"
#include "peers/batchd/batchd_pack.h"
#include "zuk.h"

namespace {

void BM_SubmitPack(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::vector<submit> recs((size_t)n);
    std::vector<submit *> ptrs;
    std::vector<std::string> cmds;
    for (int i = 0; i < n; i++)
        cmds.push_back("sleep " + std::to_string(i));
    for (int i = 0; i < n; i++) {
        submit &s = recs[(size_t)i];
        memset(&s, 0, sizeof s);
        for (int k = 0; k < ZUK_RLIM_NLIMITS; k++)
            s.rLimits[k] = -1, s.rLimits64[k] = -1;
        s.userPriority = -1;
        s.warningTimePeriod = -1;
        s.command = cmds[(size_t)i].data();
        ptrs.push_back(&s);
    }
    for (auto _ : state) {
        packSubmit pack = {n, ptrs.data()};
        int accepted = 0, rejected = 0;
        if (zuk_submitPack(&pack, NULL, &accepted, &rejected) != 1 || accepted != n)
            state.SkipWithError("pack not accepted");
    }
}

BENCHMARK(BM_SubmitPack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    // Both sizes repeat on a heap kept between runs, here and in the peer
    // forked below. Left to itself, glibc maps the large pack's request
    // (above its largest mmap threshold) afresh each run and hands the
    // freed records back to the kernel, so each large run faulted in
    // 15 times the pages of a small one for 10 times the records, and
    // the ratio compared a cold heap with a warm one.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    uint16_t port = 0;
    int hold = -1;
    pid_t peer = benchpeer::startPeer(
        [](peers::BatchdPeer &p) {
            p.keepRequests(false);
            (new peers::PackMaster(p))->keepSeen(false);
        },
        &port, &hold);
    if (peer < 0)
        return 1;
    benchpeer::Library lib;
    if (!lib.start(port, "ZUK_KVD_PORT=%u\nZUK_QUERY_PORT=%u\nZUK_PACK_GASKOL=N\nZUK_API_RECVTIMEOUT=60\n"))
        return 1;
    setenv("MIRT_QUIET", "1", 1);

    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    close(hold);
    waitpid(peer, NULL, 0);
    auto &b = reporter.best;
    printSizeRatio(b, "10000", "1000", "10,000 records / 1,000");
    return goalsExitCode();
}
