// Reading the shared configuration file: a file of 1,000 and one of 10,000
// host-model and resource rows. Prints the ratio of the two read times,
// which stays near 10 while the reader is linear in the size of the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "zo.h"

static std::map<int, std::string> benchFiles;

// Half of the rows are host models, half resources.
static void generate(const std::string &path, int rows)
{
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin HostType\nTYPENAME\nLINUX\nEnd HostType\n");
    fprintf(fp, "Begin HostModel\nMODELNAME  CPUFACTOR  ARCHITECTURE\n");
    for (int i = 0; i < rows / 2; i++)
        fprintf(fp, "model%05d  %d.5  (arch%05d)\n", i, 1 + i % 50, i);
    fprintf(fp, "End HostModel\n");
    fprintf(fp, "Begin Resource\nRESOURCENAME  TYPE  INTERVAL  INCREASING  DESCRIPTION\n");
    for (int i = 0; i < rows / 2; i++)
        fprintf(fp, "res%05d  Numeric  %d  Y  (resource number %d)\n", i, 15 + i % 60, i);
    fprintf(fp, "End Resource\n");
    fprintf(fp, "Begin Cluster\nCLUSTERNAME  SERVERS\nbench  (hostA hostB)\nEnd Cluster\n");
    fclose(fp);
}

static void BM_readshared(benchmark::State &state)
{
    const std::string &path = benchFiles[(int)state.range(0)];
    for (auto _ : state) {
        struct sharedConf *conf = zo_readshared(path.c_str());
        if (conf == NULL)
            state.SkipWithError("zo_readshared failed");
        benchmark::DoNotOptimize(conf);
    }
}
BENCHMARK(BM_readshared)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char **argv)
{
    char dir[] = "/tmp/sharedfileXXXXXX";
    if (mkdtemp(dir) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    for (int rows : {1000, 10000}) {
        benchFiles[rows] = std::string(dir) + "/zor.shared." + std::to_string(rows);
        generate(benchFiles[rows], rows);
    }
    // Models beyond the table's 1026 slots are refused with a message each;
    // the benchmark measures the reading, not the log.
    logmask = 0;

    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto &f : benchFiles)
        unlink(f.second.c_str());
    rmdir(dir);

    if (reporter.best.count("1000") && reporter.best.count("10000"))
        printf("time ratio (10,000 rows / 1,000 rows): %.2f (linear: about 10)\n",
               reporter.best["10000"] / reporter.best["1000"]);
    return 0;
}
