// Reading the Host section of a cluster file of 1,000 and of 20,000 hosts.
// Prints the ratio of the two read times, which stays near 20 while the
// reader (with its check for redefined hosts) is linear in the host count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "zo.h"
#include "lib.conf.h"

static std::map<int, std::string> benchFiles;

static void generate(const std::string &path, int hosts)
{
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin Host\nHOSTNAME  model  type  r1m  ut  RESOURCES  RUNWINDOW\n");
    for (int i = 0; i < hosts; i++)
        fprintf(fp, "node%05d  m%d  LINUX  3.5  0.9  (vnode)  (8:00-17:00)\n", i, i % 7);
    fprintf(fp, "End Host\n");
    fclose(fp);
}

static void BM_readcluster(benchmark::State &state)
{
    const std::string &path = benchFiles[(int)state.range(0)];
    for (auto _ : state) {
        struct clusterConf *conf = zo_readcluster_ex(path.c_str(), &sharedZoInfo, 0);
        if (conf == NULL || conf->numHosts != state.range(0))
            state.SkipWithError("zo_readcluster_ex failed");
        benchmark::DoNotOptimize(conf);
    }
}
BENCHMARK(BM_readcluster)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(3));

int main(int argc, char **argv)
{
    char dir[] = "/tmp/clusterfileXXXXXX";
    if (mkdtemp(dir) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    for (int hosts : {1000, 20000}) {
        benchFiles[hosts] = std::string(dir) + "/zor.cluster." + std::to_string(hosts);
        generate(benchFiles[hosts], hosts);
    }
    if (initResTable() < 0)
        return 1;
    // Every host line names the undefined resource vnode; measure the
    // reading, not the log.
    logmask = 0;

    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto &f : benchFiles)
        unlink(f.second.c_str());
    rmdir(dir);

    printSizeRatio(reporter.best, "20000", "1000", "20,000 hosts / 1,000 hosts");
    return goalsExitCode();
}
