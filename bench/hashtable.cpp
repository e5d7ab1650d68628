// Hash table: inserting then looking up a million string keys, against
// std::unordered_map in the same run, and lookup cost as the table grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib.table.h"

namespace {

std::vector<std::string> makeKeys(size_t n)
{
    std::vector<std::string> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; i++)
        keys.push_back("host" + std::to_string(i * 2654435761u % 1000000007u) + ".job");
    return keys;
}

double insertLookupHTab(const std::vector<std::string> &keys)
{
    auto t0 = std::chrono::steady_clock::now();
    hTab tab;
    h_initTab_(&tab, 0);
    for (const auto &k : keys)
        h_addEnt_(&tab, k.c_str(), NULL)->data = (void *)&k;
    size_t found = 0;
    for (const auto &k : keys)
        found += h_getEnt_(&tab, k.c_str()) != NULL;
    h_freeTab_(&tab, HTAB_KEEP_DATA);
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double insertLookupMap(const std::vector<std::string> &keys)
{
    auto t0 = std::chrono::steady_clock::now();
    {
        std::unordered_map<std::string, void *> map;
        for (const auto &k : keys)
            map.emplace(k, (void *)&k);
        size_t found = 0;
        for (const auto &k : keys)
            found += map.find(k) != map.end();
        benchmark::DoNotOptimize(found);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_InsertLookupMillion_HTab(benchmark::State &state)
{
    static const std::vector<std::string> keys = makeKeys(1000000);
    for (auto _ : state)
        state.SetIterationTime(insertLookupHTab(keys));
}

void BM_InsertLookupMillion_UnorderedMap(benchmark::State &state)
{
    static const std::vector<std::string> keys = makeKeys(1000000);
    for (auto _ : state)
        state.SetIterationTime(insertLookupMap(keys));
}

// Lookups of present keys in tables of 10^3 to 10^6 entries; the time per
// lookup should stay about the same.
void BM_Lookup_HTab(benchmark::State &state)
{
    std::vector<std::string> keys = makeKeys((size_t)state.range(0));
    hTab tab;
    h_initTab_(&tab, 0);
    for (const auto &k : keys)
        h_addEnt_(&tab, k.c_str(), NULL);
    // Probe in a scattered order so that the big tables pay their misses.
    std::vector<const char *> probes;
    for (size_t i = 0; i < 4096; i++)
        probes.push_back(keys[(i * 40503u) % keys.size()].c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h_getEnt_(&tab, probes[i]));
        i = (i + 1) & 4095;
    }
    // Entries compared per lookup on average: the algorithmic cost, which
    // must not grow with the table (time grows only with cache misses).
    double compared = 0;
    for (const char *k : probes) {
        hLink *head = &tab.slots[getAddr(&tab, k)];
        for (hLink *l = head->back; l != head; l = l->back) {
            compared++;
            if (strcmp(((hEnt *)l)->key, k) == 0)
                break;
        }
    }
    state.counters["compared"] = compared / (double)probes.size();
    state.counters["perSlot"] = (double)tab.numEnts / tab.size;
    h_freeTab_(&tab, HTAB_KEEP_DATA);
}

// The same probes in std::unordered_map, to show what the memory hierarchy
// alone costs at each size.
void BM_Lookup_UnorderedMap(benchmark::State &state)
{
    std::vector<std::string> keys = makeKeys((size_t)state.range(0));
    std::unordered_map<std::string, void *> map;
    for (const auto &k : keys)
        map.emplace(k, nullptr);
    std::vector<std::string> probes;
    for (size_t i = 0; i < 4096; i++)
        probes.push_back(keys[(i * 40503u) % keys.size()]);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(probes[i]));
        i = (i + 1) & 4095;
    }
}

} // namespace

BENCHMARK(BM_InsertLookupMillion_HTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertLookupMillion_UnorderedMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Lookup_HTab)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_Lookup_UnorderedMap)->RangeMultiplier(10)->Range(1000, 1000000);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The two containers side by side, alternating to share the machine's mood.
    std::vector<std::string> keys = makeKeys(1000000);
    double htab = 0, map = 0;
    for (int round = 0; round < 3; round++) {
        htab += insertLookupHTab(keys);
        map += insertLookupMap(keys);
    }
    printf("hTab / unordered_map insert+lookup of 1e6 keys: %.3f s / %.3f s = %.2f\n",
           htab / 3, map / 3, htab / map);
    return 0;
}
