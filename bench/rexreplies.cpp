// Completing pending remote-execution requests: 1,000 and 10,000 handles
// on one connection, their replies (pid answers) read and completed in
// the order they arrive. Prints the ratio of the two times, which stays
// near 10 while finding a handle for a reply does not grow with the queue.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "best_times.h"
#include "lib.queue.h"
#include "lib.rex.h"

namespace {

// One reply as a server writes it: header words, then the pid record.
std::string replies(int n)
{
    std::string out;
    auto word = [&](uint32_t w) {
        w = htonl(w);
        out.append((const char *)&w, 4);
    };
    for (int seq = 0; seq < n; seq++) {
        word((uint32_t)(seq & 0xffff));   // return code 0, sequence number
        word(34u << 24);
        word(8);
        word(0);
        word(1);
        word((uint32_t)(1000 + seq));
    }
    return out;
}

void BM_completeHandles(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::string stream = replies(n);
    std::vector<int> pids((size_t)n);
    std::vector<zoRequest *> handles((size_t)n);
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        for (int i = 0; i < n; i++) {
            handles[(size_t)i] = zoReqHandCreate_(1, i, pair[0], &pids[(size_t)i], rgetpidCompletionHandler_, NULL, NULL);
            zoQueueDataAppend_(handles[(size_t)i], requestQ);
        }
        std::thread writer([&] {
            size_t done = 0;
            while (done < stream.size()) {
                ssize_t k = write(pair[1], stream.data() + done, stream.size() - done);
                if (k <= 0)
                    break;
                done += (size_t)k;
            }
        });
        bool ok = true;
        for (int i = 0; i < n; i++)
            ok = ok && zoReqWait_(handles[(size_t)i], 0) == 0 && pids[(size_t)i] == 1000 + i;
        writer.join();
        for (zoRequest *h : handles)
            zoReqFree_(h);
        close(pair[0]);
        close(pair[1]);
        if (!ok)
            state.SkipWithError("a handle was not completed");
    }
}
BENCHMARK(BM_completeHandles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(3));

}  // namespace

int main(int argc, char **argv)
{
    if (initRexState_() < 0)
        return 1;
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSizeRatio(reporter.best, "10000", "1000", "10,000 handles / 1,000 handles");
    return goalsExitCode();
}
