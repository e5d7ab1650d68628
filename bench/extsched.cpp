// The external-scheduler option check of one string of 104,858 and one of
// 1,048,576 characters: a few sections and then keyword=value pieces that
// every checker walks past. Prints the time ratio of the long string to
// the short one (linear work keeps it near 10).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "best_times.h"
#include "zuk.h"

namespace {

std::string optionString(size_t length)
{
    std::string s = "CPUSET[CPU_LIST=0-3; CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE]; RMS[RMS_SNODE; nodes=4]; "
                    "PSET[CELLS=2]; SLURM[nodelist=a[1-3,5],b_2]; X1[MSP]; CRAYLINUX[any]";
    const std::string piece = "; option=value [x]";
    while (s.size() + piece.size() <= length)
        s += piece;
    s.append(length - s.size(), ' ');
    return s;
}

void BM_ExtSyntaxChk(benchmark::State &state)
{
    const std::string text = optionString((size_t)state.range(0));
    for (auto _ : state) {
        std::string copy = text;
        if (extSyntaxChk(copy.data()) != 1)
            state.SkipWithError(extStrError());
    }
}

BENCHMARK(BM_ExtSyntaxChk)->Arg(104858)->Arg(1048576)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    char dir[] = "/tmp/bench_extsched.XXXXXX";
    if (mkdtemp(dir) == NULL)
        return 1;
    std::string conf = std::string(dir) + "/zor.conf";
    FILE *fp = fopen(conf.c_str(), "w");
    if (fp == NULL)
        return 1;
    fprintf(fp, "ZOR_CONFDIR=%s\nZOR_SERVERDIR=%s\nZOR_ENABLE_VOQ=N\nZOR_ENABLE_EXTSCHEDULER=y\n", dir, dir);
    fclose(fp);
    setenv("ZOR_ENVDIR", dir, 1);

    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    remove(conf.c_str());
    remove(dir);
    auto &b = reporter.best;
    printSizeRatio(b, "1048576", "104858", "1,048,576 characters / 104,858");
    return goalsExitCode();
}
