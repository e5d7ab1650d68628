// Host-name cache: the cost of a cached lookup (hash lookup plus the copy
// handed to the caller) as the cache grows from 10^2 to 10^5 names.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lib.host.h"

namespace {

size_t cachedNames = 0;

std::string nameOf(size_t i)
{
    return "node" + std::to_string(i) + ".bench.invalid";
}

// Grows the cache to n names, each with one IPv4 address.
void growCache(size_t n)
{
    for (; cachedNames < n; cachedNames++) {
        struct sockaddr_in a;
        memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl((uint32_t)(0x0a000000u + cachedNames));
        std::string name = nameOf(cachedNames);
        struct addrinfo ai;
        memset(&ai, 0, sizeof(ai));
        ai.ai_family = AF_INET;
        ai.ai_socktype = SOCK_STREAM;
        ai.ai_addrlen = sizeof(a);
        ai.ai_addr = (struct sockaddr *)&a;
        ai.ai_canonname = name.data();
        ns_freeaddrinfo(ns_setHostEntry_(&ai));
    }
}

// 4096 probes over 100 names spread across the whole cache: every size
// sees the same working set, so what changes is the lookup itself, not
// how many distinct records the machine's caches must hold.
std::vector<std::string> probesFor(size_t n)
{
    std::vector<std::string> probes;
    for (size_t i = 0; i < 4096; i++)
        probes.push_back(nameOf((i * 37 % 100) * (n / 100)));
    return probes;
}

void BM_CachedLookup(benchmark::State &state)
{
    growCache((size_t)state.range(0));
    std::vector<std::string> probes = probesFor((size_t)state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        struct addrinfo *ai = ns_getAddrinfoByName_(probes[i].c_str());
        benchmark::DoNotOptimize(ai);
        ns_freeaddrinfo(ai);
        i = (i + 1) & 4095;
    }
}

// Median nanoseconds of one lookup over batches of 1000.
double medianLookupNs(size_t n)
{
    growCache(n);
    std::vector<std::string> probes = probesFor(n);
    std::vector<double> batches;
    for (int b = 0; b < 201; b++) {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 1000; k++) {
            struct addrinfo *ai = ns_getAddrinfoByName_(probes[(size_t)(b * 1000 + k) & 4095].c_str());
            benchmark::DoNotOptimize(ai);
            ns_freeaddrinfo(ai);
        }
        batches.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                          1000);
    }
    std::nth_element(batches.begin(), batches.begin() + 100, batches.end());
    return batches[100];
}

} // namespace

BENCHMARK(BM_CachedLookup)->RangeMultiplier(10)->Range(100, 100000);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The cache only grows, so the sizes are measured in increasing order.
    double small = medianLookupNs(100);
    double big = medianLookupNs(100000);
    printf("cached lookup median: %.0f ns at 1e2 names, %.0f ns at 1e5 names; ratio 1e5/1e2 = %.2f\n", small, big,
           big / small);
    return 0;
}
