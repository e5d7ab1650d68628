// Data requirements: one "%I" path over the indices of a job array, every
// expanded file inspected locally (one state command per file). Prints the
// time ratio of 1,000 indices to 100, which stays near 10 while the work per
// index is flat.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "best_times.h"
#include "zuk.h"

namespace {

std::string folder;

void makeFiles(int count)
{
    char tmpl[] = "/tmp/dasbench.XXXXXX";
    folder = mkdtemp(tmpl);
    for (int i = 1; i <= count; i++) {
        FILE *fp = fopen((folder + "/in_" + std::to_string(i) + ".dat").c_str(), "w");
        fputs("data\n", fp);
        fclose(fp);
    }
}

void BM_InspectIndices(benchmark::State &state)
{
    std::string jobName = "A[1-" + std::to_string(state.range(0)) + "]";
    std::string data = folder + "/in_%I.dat";
    for (auto _ : state) {
        struct submit sub;
        memset(&sub, 0, sizeof sub);
        sub.options4 = 0x200000;
        sub.dataReq = &data[0];
        struct submitReq req;
        memset(&req, 0, sizeof req);
        req.jobName = &jobName[0];
        if (preProcessDataOption(&sub, &req) != 0 || req.nStinFile != state.range(0))
            state.SkipWithError("inspection failed");
        for (int i = 0; i < req.nStinFile; i++) {
            free(req.stinFile[i].host);
            free(req.stinFile[i].name);
            free(req.stinFile[i].hash);
        }
        free(req.stinFile);
    }
}

BENCHMARK(BM_InspectIndices)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions(5));

}  // namespace

int main(int argc, char **argv)
{
    makeFiles(1000);
    zukParams[ZP_ZOR_DATA_DO_CHECK].paramValue = strdup("Y");
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSizeRatio(reporter.best, "1000", "100", "1000 indices / 100 indices, inspected locally");
    std::string rm = "rm -rf '" + folder + "'";
    if (system(rm.c_str()) != 0)
        return 1;
    return goalsExitCode();
}
