// The hosts file reader over 10,000 hosts and 1,000 host groups against
// 1,000 hosts and 100 groups, with the temporary lookup tables the daemon
// keeps around its reads, host names taken as written. Prints the time ratio (needs <= 12 for 10x input).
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

static std::string hostsFile(int hosts)
{
    int groups = hosts / 10;
    std::string path = dir + "/zuk.hosts." + std::to_string(hosts);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin Host\nHOST_NAME MXJ JL/U DISPATCH_WINDOW AFFINITY\ndefault 4 2 - -\n");
    for (int h = 0; h < hosts; h++)
        fprintf(fp, "bh%05d.example %d - 8:00-18:00 Y\n", h, h % 16 + 1);
    fprintf(fp, "End Host\n\nBegin HostGroup\nGROUP_NAME GROUP_MEMBER\n");
    for (int g = 0; g < groups; g++) {
        fprintf(fp, "hg%04d (", g);
        for (int h = g; h < hosts; h += groups)
            fprintf(fp, " bh%05d.example", h);
        fprintf(fp, ")\n");
    }
    fprintf(fp, "End HostGroup\n");
    fclose(fp);
    return path;
}

static void BM_readHosts(benchmark::State &state)
{
    std::string path = hostsFile((int)state.range(0));
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc == NULL) {
        state.SkipWithError("zo_getconf");
        return;
    }
    struct zoInfo info = {};
    for (auto _ : state) {
        zuk_initUserHostTmpTbls(1);
        struct HostConf *conf = zuk_readhost(doc, &info, 0, NULL);
        benchmark::DoNotOptimize(conf);
        zuk_freeUserHostTmpTbls();
    }
    zo_freeconf(doc);
    unlink(path.c_str());
}

BENCHMARK(BM_readHosts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char **argv)
{
    char tmp[] = "/tmp/hostsfileXXXXXX";
    if (mkdtemp(tmp) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    dir = tmp;
    zo_openlog("bench_hostsfile", NULL, 0, "LOG_ERR");
    // The hosts are made up: take their names as written, never ask DNS.
    ns_setIgnoreHostNameCheck();
    benchmark::Initialize(&argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(tmp);
    if (reporter.best.count("1000") && reporter.best.count("10000"))
        printf("time ratio (10,000 hosts in 1,000 host groups / 1,000 hosts in 100 groups): %.2f by real time, "
               "%.2f by CPU time (needs <= 12)\n",
               reporter.best["10000"] / reporter.best["1000"], reporter.bestCpu["10000"] / reporter.bestCpu["1000"]);
    return 0;
}
