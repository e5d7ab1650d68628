// The users file reader over 10,000 users in 4,096 user groups against
// 1,000 users in 410 groups, with the temporary lookup tables the daemon
// keeps around its reads. Prints the time ratio (needs <= 12 for 10x input).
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

static std::string usersFile(int users)
{
    int groups = (int)((long)users * 4096 / 10000);
    std::string path = dir + "/zuk.users." + std::to_string(users);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    fprintf(fp, "Begin UserGroup\nGROUP_NAME GROUP_MEMBER USER_SHARES GROUP_ADMIN PRIORITY\n");
    for (int g = 0; g < groups; g++) {
        fprintf(fp, "ug%05d (", g);
        for (int u = g; u < users; u += groups)
            fprintf(fp, " zu%05d", u);
        fprintf(fp, ") ([default,1]) (zu%05d) %d\n", g, g);
    }
    fprintf(fp, "End UserGroup\n\nBegin User\nUSER_NAME MAX_JOBS JL/P MAX_PEND_JOBS PRIORITY\n");
    for (int u = 0; u < users; u++)
        fprintf(fp, "zu%05d %d 2 100 %d\n", u, u % 50 + 1, u % 9);
    for (int g = 0; g < groups; g += 7)
        fprintf(fp, "ug%05d@ 20 - - -\n", g);
    fprintf(fp, "End User\n");
    fclose(fp);
    return path;
}

static void BM_readUsers(benchmark::State &state)
{
    std::string path = usersFile((int)state.range(0));
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc == NULL) {
        state.SkipWithError("zo_getconf");
        return;
    }
    for (auto _ : state) {
        zuk_initUserHostTmpTbls(1);
        struct UserConf *conf = zuk_readuser(doc, 0, NULL);
        benchmark::DoNotOptimize(conf);
        zuk_freeUserHostTmpTbls();
    }
    zo_freeconf(doc);
    unlink(path.c_str());
}

BENCHMARK(BM_readUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char **argv)
{
    char tmp[] = "/tmp/usersfileXXXXXX";
    if (mkdtemp(tmp) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    dir = tmp;
    zo_openlog("bench_usersfile", NULL, 0, "LOG_ERR");
    benchmark::Initialize(&argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(tmp);
    if (reporter.best.count("1000") && reporter.best.count("10000"))
        printf("time ratio (10,000 users in 4,096 groups / 1,000 users in 410 groups): %.2f by real time, "
               "%.2f by CPU time (needs <= 12)\n",
               reporter.best["10000"] / reporter.best["1000"], reporter.bestCpu["10000"] / reporter.bestCpu["1000"]);
    return 0;
}
