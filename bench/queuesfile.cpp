// The queue file reader over 10,000 Queue sections against 1,000, and over
// one queue whose HOSTS names 10,000 hosts against 1,000. Prints both time
// ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

static std::string dir;

static std::string queuesFile(int queues, int hostsPerQueue)
{
    std::string path = dir + "/zuk.queues." + std::to_string(queues) + "." + std::to_string(hostsPerQueue);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    for (int q = 0; q < queues; q++) {
        fprintf(fp, "Begin Queue\nQUEUE_NAME = q%05d\nPRIORITY = %d\nUJOB_LIMIT = 10\nMEMLIMIT = 100 200\n"
                    "TASKLIMIT = 1 2 4\nJOB_SIZE_LIST = 4 2 1\n",
                q, q % 100 + 1);
        if (hostsPerQueue > 0) {
            fprintf(fp, "HOSTS =");
            for (int h = 0; h < hostsPerQueue; h++)
                fprintf(fp, " h%05d", h);
            fprintf(fp, "\n");
        }
        fprintf(fp, "End Queue\n\n");
    }
    fclose(fp);
    return path;
}

static struct resItem res[1];
static struct zoInfo info;
static struct sharedConf shared;
static struct clusterConf cluster;

static void readOnce(benchmark::State &state, int queues, int hosts)
{
    std::string path = queuesFile(queues, hosts);
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc == NULL) {
        state.SkipWithError("zo_getconf");
        return;
    }
    for (auto _ : state) {
        struct queueConf *conf = zuk_readqueue(doc, &info, 0, &shared, &cluster);
        if (conf == NULL || (hosts == 0 && conf->numQueues != queues)) {
            state.SkipWithError("not every queue was read");
            break;
        }
        benchmark::DoNotOptimize(conf);
    }
    zo_freeconf(doc);
    unlink(path.c_str());
}

// Arguments: the number of queues, the number of HOSTS words of each.
static void BM_readQueueFile(benchmark::State &state)
{
    readOnce(state, (int)state.range(0), (int)state.range(1));
}

BENCHMARK(BM_readQueueFile)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(repetitions(7));

int main(int argc, char **argv)
{
    char tmp[] = "/tmp/queuesfileXXXXXX";
    if (mkdtemp(tmp) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    dir = tmp;
    info.resTable = res;
    zo_openlog("bench_queuesfile", NULL, 0, "LOG_ERR");
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(tmp);
    printSizeRatios(reporter, "10000/0", "1000/0", "queues, 10,000 / 1,000");
    printSizeRatios(reporter, "1/10000", "1/1000", "HOSTS words of one queue, 10,000 / 1,000");
    return goalsExitCode();
}
