// Execution-host lists: compressing 10^5 repeated names into a name list
// and printing it in the count*name layout, against the same work done with
// std::unordered_map and std::string in the same run. Prints the time ratio
// of the two, which stays flat as lists grow when both are linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "best_times.h"
#include "zuk.h"

namespace {

const size_t ENTRIES = 100000;

// n entries over n/4 distinct hosts, each host's slots scattered.
const std::vector<std::string> &hosts()
{
    static std::vector<std::string> list;
    if (list.empty())
        for (size_t i = 0; i < ENTRIES; i++)
            list.push_back("host" + std::to_string(i * 2654435761u % (ENTRIES / 4)) + ".example.com");
    return list;
}

void BM_CompressAndPrint(benchmark::State &state)
{
    std::vector<char *> names;
    for (const auto &h : hosts())
        names.push_back(const_cast<char *>(h.c_str()));
    for (auto _ : state) {
        nameList *list = zuk_compressStrList(names.data(), (int)names.size());
        benchmark::DoNotOptimize(zuk_printNameList(list, NAMELIST_LAYOUT_COUNT_STAR));
    }
}

void BM_StdBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        std::unordered_map<std::string, size_t> index;
        std::vector<std::pair<std::string, int>> distinct;
        for (const auto &h : hosts()) {
            auto it = index.find(h);
            if (it == index.end()) {
                index.emplace(h, distinct.size());
                distinct.push_back({h, 1});
            } else {
                distinct[it->second].second++;
            }
        }
        std::string out;
        for (const auto &d : distinct)
            out += std::to_string(d.second) + "*" + d.first + " ";
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_CompressAndPrint)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_StdBaseline)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const char *ours = "BM_CompressAndPrint", *base = "BM_StdBaseline";
    printTimeRatio(reporter.best, ours, base, "name list compress + print / std::unordered_map + std::string", 3.0);
    return goalsExitCode();
}
