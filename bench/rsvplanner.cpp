// Reservation planners over a simulated year: every week a one-time
// reservation on 1,000 hosts is added; planners of past weeks are dropped,
// so the planner memory of week 52 stays that of week 1. Prints the
// planner count and bytes at weeks 1, 26 and 52 and their ratio.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.rsv.h"

namespace {

const int HOSTS = 1000;
const int WEEKS = 52;
const time_t START = 1893456000;   // a Monday in 2030, noon-free midnight UTC
time_t simulated = START;

time_t clockNow(void)
{
    return simulated;
}

struct rsvHostData host = {4, 4, 0, 0, NULL};

struct rsvHostData *getHost(const char *)
{
    return &host;
}

char *officialName(const char *name)
{
    return strdup(name);
}

long plannerCount(struct RsvTimeTbl *tbl)
{
    long n = 0;
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(&tbl->plannerTab, &iter); h != NULL; h = h_nextEnt_(&iter))
        n += ((listHeader *)h->data)->numEnts;
    return n;
}

// Runs the year; fills the planner counts at the weeks asked.
void year(std::vector<long> *counts)
{
    setBatchEstimatorMode(ZO_ESTIMATOR_MODE);
    setBatchNow(clockNow);
    struct rsvMiscFuncs f;
    memset(&f, 0, sizeof f);
    f.getHost = getHost;
    f.officialName = officialName;
    RsvMod_init(&f);
    RsvId_reset();
    struct RsvTimeTbl *tbl = RsvTimeTbl_new(NULL);
    std::vector<std::string> names;
    for (int i = 0; i < HOSTS; i++)
        names.push_back("host" + std::to_string(i));
    std::vector<char *> asked;
    for (std::string &n : names)
        asked.push_back(&n[0]);
    for (int w = 0; w < WEEKS; w++) {
        simulated = START + (time_t)w * 7 * 86400;
        std::string window = std::to_string(simulated + 2 * 86400) + "-" + std::to_string(simulated + 2 * 86400 + 7200);
        struct addRsvRequest r;
        memset(&r, 0, sizeof r);
        r.options = RSV_OPT_USER;
        r.name = (char *)"alice";
        r.minNumProcs = r.maxNumProcs = HOSTS * 4;   // every slot of every host
        r.numAskedHosts = HOSTS;
        r.askedHosts = asked.data();
        r.timeWindow = &window[0];
        if (RsvTimeTbl_addEntry(tbl, &r, "alice", 1) == NULL) {
            fprintf(stderr, "week %d: add failed with %d\n", w, zukerrno);
            break;
        }
        counts->push_back(plannerCount(tbl));
    }
    RsvTimeTbl_destroy(tbl);
    RsvId_reset();
    setBatchEstimatorMode(0);
}

void BM_YearOfWeeklyReservations(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<long> counts;
        year(&counts);
        benchmark::DoNotOptimize(counts.data());
    }
}

}  // namespace

BENCHMARK(BM_YearOfWeeklyReservations)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<long> counts;
    year(&counts);
    if (counts.size() != (size_t)WEEKS)
        return 1;
    for (int w : {1, 26, 52})
        printf("week %2d: %ld planners, %ld bytes\n", w, counts[(size_t)w - 1],
               counts[(size_t)w - 1] * (long)sizeof(struct ResPlanner));
    printf("planner memory week 52 / week 1: %.2f\n", (double)counts[WEEKS - 1] / (double)counts[0]);
    return 0;
}
