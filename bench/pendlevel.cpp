// Levelled pending-reason text of one job: 10,000 per-host entries in 20
// groups against 1,000 entries in the same 20 groups, in one run. Prints the
// time ratio of the two, which stays near 10 when building the text is
// linear in the entries.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "best_times.h"
#include "../tests/batchlib/pend_fixture.h"
#include "zuk.pendtext.h"

namespace {

const int GROUPS = 20;
// Host-level reasons of the candidate and the non-candidate categories.
const int CODES[GROUPS] = {1303, 1305, 1306, 1307, 1308, 1309, 1314, 1322, 1329, 1332,
                           1301, 1302, 1304, 1310, 1311, 1312, 1315, 1316, 1319, 1327};

void levelled(benchmark::State &state)
{
    int n = (int)state.range(0);
    auto f = std::make_unique<PendFixture>();
    for (int i = 0; i < n; i++) {
        std::string host = "host" + std::to_string(i) + ".example.com";
        f->add(CODES[i % GROUPS], host.c_str(), NULL, {"normal"});
    }
    pendingReasonInfo *info = f->done(n / 2, 0);
    char *names[] = {(char *)"hostA"};
    struct jobInfoHead head = {};
    head.numHosts = 1;
    head.hostNames = names;
    struct pendJob_ job = {};
    job.info = info;
    for (auto _ : state) {
        free(info->reasonMsg);
        info->reasonMsg = NULL;
        curSizeForReasonMsg = 0;
        benchmark::DoNotOptimize(pendReasonByLevel_(3, &job, &head, -1, false, NULL));
    }
}

BENCHMARK(levelled)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSizeRatio(reporter.best, "10000", "1000", "levelled text, 10000 entries / 1000 entries, 20 groups");
    return goalsExitCode();
}
