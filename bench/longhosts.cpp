// Long job report of one job on many hosts: 10,000 execution hosts against
// 1,000 in one run, host lists plain and condensed. Prints the time ratio
// of the two, which stays near 10 when the sections are linear in the
// hosts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "best_times.h"
#include "query_peers.h"
#include "zuk.h"

namespace {

void longReportHosts(benchmark::State &state)
{
    int n = (int)state.range(0);
    static char condensed[] = "1", plain[] = "0";
    zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = state.range(1) ? condensed : plain;
    std::vector<std::string> names;
    names.reserve((size_t)n);
    for (int i = 0; i < n; i++)
        names.push_back("host" + std::to_string(i / 2) + ".example.com");
    std::vector<char *> hosts;
    for (auto &name : names)
        hosts.push_back(name.data());
    char user[] = "u1", queue[] = "normal", from[] = "hostF";
    for (auto _ : state) {
        struct jobInfoEnt job;
        memset(&job, 0, sizeof(job));
        job.jobId = 1;
        job.userName = user;
        job.submit.queue = queue;
        job.fromHost = from;
        job.status = 0x4;
        job.submitTime = 1700000000;
        job.startTime = 1700000100;
        job.jobPid = 42;
        job.execHosts = hosts.data();
        job.numExecHosts = n;
        displayLong(&job, NULL, -1.0f, 0, 0, 0);
        fflush(stdout);
    }
}

BENCHMARK(longReportHosts)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    benchpeers::QueryBench bench(0, 0);
    setenv("TZ", "UTC", 1);
    if (!bench.ok)
        return 1;
    // The report goes to /dev/null, the benchmark's own lines to stderr.
    int out = benchpeers::outputToNull();
    if (out < 0)
        return 1;
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    reporter.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fflush(stdout);
    dup2(out, 1);
    for (const char *mode : {"0", "1"}) {
        std::string small = std::string("1000/") + mode, large = std::string("10000/") + mode;
        std::string label = std::string("long report of one job, ") + (mode[0] == '1' ? "condensed" : "plain") +
                            " host list, 10000 hosts / 1000 hosts";
        printSizeRatio(reporter.best, large.c_str(), small.c_str(), label.c_str());
    }
    return goalsExitCode();
}
