// The job script file of a submission whose environment holds 10,000 and
// 100,000 variables, some with quotes to escape. Prints the time ratio of
// the large environment to the small one (linear work keeps it near 10).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "best_times.h"
#include "zuk.subparams.h"

extern char **environ;

namespace {

void BM_CreateJobInfoFile(benchmark::State &state)
{
    std::vector<std::string> entries;
    for (long i = 0; i < state.range(0); i++)
        entries.push_back("VAR_" + std::to_string(i) + (i % 10 == 0 ? "=it's value " : "=value ") +
                          std::to_string(i));
    std::vector<char *> env;
    for (std::string &e : entries)
        env.push_back(e.data());
    env.push_back(nullptr);
    submit sub = {};
    char cmd[] = "sleep 10";
    sub.command = cmd;
    char **saved = environ;
    for (auto _ : state) {
        lenData jf = {0, nullptr};
        environ = env.data();
        int rc = createJobInfoFile(&sub, &jf);
        environ = saved;
        if (rc != 0)
            state.SkipWithError("createJobInfoFile failed");
        benchmark::DoNotOptimize(jf.data);
        free(jf.data);
    }
}

BENCHMARK(BM_CreateJobInfoFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto &b = reporter.best;
    printSizeRatio(b, "100000", "10000", "100,000 variables / 10,000");
    return goalsExitCode();
}
