// Wide execution-host text of one job: 100,000 hosts against 10,000 in one
// run. Prints the time ratio of the two, which stays near 10 when joining
// the names is linear in the hosts.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "best_times.h"
#include "zuk.h"

namespace {

void wideHosts(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::vector<std::string> names;
    names.reserve((size_t)n);
    for (int i = 0; i < n; i++)
        names.push_back("host" + std::to_string(i) + ".example.com");
    std::vector<char *> hosts;
    for (auto &name : names)
        hosts.push_back(name.data());
    struct jobInfoEnt job;
    memset(&job, 0, sizeof(job));
    job.execHosts = hosts.data();
    job.numExecHosts = n;
    for (auto _ : state)
        benchmark::DoNotOptimize(getExecHostWideFormat(&job, hosts[0], NULL));
}

BENCHMARK(wideHosts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSizeRatio(reporter.best, "100000", "10000", "wide execution-host text, 100000 hosts / 10000 hosts");
    return goalsExitCode();
}
