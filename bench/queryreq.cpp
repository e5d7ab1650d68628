// Building a field-keyed job query for many job ids: the query text grows
// with the list, so ten times the ids should cost about ten times the time.
// Prints the time ratio of 100,000 ids to 10,000 ids.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "best_times.h"
#include "zuk.jobquery.h"

namespace {

void BM_BuildQueryReq(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::vector<int64_t> ids;
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) {
        ids.push_back(1000000 + i);
        names.push_back("cluster" + std::to_string(i % 7));
    }
    std::vector<char *> clusters;
    for (auto &s : names)
        clusters.push_back(s.data());
    struct queryInfo info;
    memset(&info, 0, sizeof info);
    info.jobListNum = n;
    info.jobList = ids.data();
    info.sourceClusterName = clusters.data();
    for (auto _ : state) {
        struct jobInfoQuery q;
        buildQueryReq(&q, "ann", 16, &info, NULL, NULL, 0, 0);
        benchmark::DoNotOptimize(q.queryString);
        freeQueryReq(&q);
    }
}

BENCHMARK(BM_BuildQueryReq)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSizeRatio(reporter.best, "100000", "10000", "100,000 ids / 10,000 ids");
    return goalsExitCode();
}
