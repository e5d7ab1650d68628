// Event lines read back: 10^5 and 10^6 record lines streamed from a file
// through the header parser and reader, and host lists of 5,000 and 50,000
// names read, expanded and written compressed. Prints the time ratio of the
// large run to the small one (linear work keeps it near 10) and the ratio of
// peak resident memory after the large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "best_times.h"
#include "event_bench.h"
#include "zuk.evfield.h"

namespace {

const char *const UNFULFILL_LINE[] = {"\"UNFULFILL\" \"10.108\" %ld %ld 0 15 0 0 3600 1 0\n"};

long peakAfter[2];

void BM_ReadLines(benchmark::State &state)
{
    peakAfter[state.range(0) > eventSmallLines()] = readEventLines(state, UNFULFILL_LINE);
}

std::string hostLine(long hosts)
{
    // Each name twice, as a compressed line of a parallel job carries it.
    std::string line = std::to_string(hosts / 2);
    for (long i = 0; i < hosts / 2; i++)
        line += " \"2*node" + std::to_string(i) + ".cluster.example.com\"";
    return line;
}

// Reading: the quoted entries and their expansion.
void BM_HostListRead(benchmark::State &state)
{
    std::string text = hostLine(state.range(0));
    version = 10.1f;
    for (auto _ : state) {
        std::string copy = text;
        char *cp = copy.data();
        p0 = cp;
        int count = 0;
        char **hosts = nullptr;
        if (evStrArray_(&cp, &count, &hosts, "%s offset[%d:%d] n", "hosts") != 0 ||
            uncompressHostList(&count, &hosts) != 0 || count != state.range(0))
            state.SkipWithError("host list not read");
        freeHostList(count, hosts);
    }
}

// Writing: repeated names counted and written compressed.
void BM_HostListWrite(benchmark::State &state)
{
    std::vector<std::string> names;
    for (long i = 0; i < state.range(0); i++)
        names.push_back("node" + std::to_string(i / 2) + ".cluster.example.com");
    std::vector<char *> hosts;
    for (auto &n : names)
        hosts.push_back(n.data());
    extensionFlags = EXTENSION_SHORT_EVENTFILE;
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state)
        writeHostList(out, (int)hosts.size(), hosts.data());
    fclose(out);
}

BENCHMARK(BM_ReadLines)->Apply(eventLineRuns);
BENCHMARK(BM_HostListRead)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));
// The second argument only tells the writing runs from the reading ones.
BENCHMARK(BM_HostListWrite)->Args({5000, 1})->Args({50000, 1})->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "event", peakAfter, [](std::map<std::string, double> &b) {
        printSizeRatio(b, "50000", "5000", "50,000-host line read and expanded / 5,000");
        printSizeRatio(b, "50000/1", "5000/1", "50,000-host list written compressed / 5,000");
    });
}
