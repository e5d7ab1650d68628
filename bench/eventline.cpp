// Event lines read back: 10^5 and 10^6 record lines streamed from a file
// through the header parser and reader, and host lists of 5,000 and 50,000
// names read, expanded and written compressed. Prints the time ratio of the
// large run to the small one (linear work keeps it near 10) and the ratio of
// peak resident memory after the large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "best_times.h"
#include "zuk.evfield.h"

namespace {

std::string eventFile(long lines)
{
    std::string path = "/tmp/bench_eventline_" + std::to_string(getpid()) + "_" +
                       std::to_string(lines);
    FILE *fp = fopen(path.c_str(), "w");
    fprintf(fp, "#0\n");
    for (long i = 0; i < lines; i++)
        fprintf(fp, "\"UNFULFILL\" \"10.108\" %ld %ld 0 15 0 0 3600 1 %ld\n", 1700000000 + i,
                i + 1, i % 1000);
    fclose(fp);
    return path;
}

long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

long peakAfter[2];

void BM_ReadLines(benchmark::State &state)
{
    long lines = state.range(0);
    std::string path = eventFile(lines);
    for (auto _ : state) {
        FILE *fp = fopen(path.c_str(), "r");
        int lineNum = 0;
        long read = 0;
        while (zuk_geteventrecord(fp, &lineNum) != nullptr)
            read++;
        fclose(fp);
        if (read != lines)
            state.SkipWithError("lines lost");
    }
    peakAfter[lines > 100000] = peakKb();
    unlink(path.c_str());
}

std::string hostLine(long hosts)
{
    // Each name twice, as a compressed line of a parallel job carries it.
    std::string line = std::to_string(hosts / 2);
    for (long i = 0; i < hosts / 2; i++)
        line += " \"2*node" + std::to_string(i) + ".cluster.example.com\"";
    return line;
}

void BM_HostList(benchmark::State &state)
{
    std::string text = hostLine(state.range(0));
    version = 10.1f;
    extensionFlags = EXTENSION_SHORT_EVENTFILE;
    for (auto _ : state) {
        std::string copy = text;
        char *cp = copy.data();
        p0 = cp;
        int count = 0;
        char **hosts = nullptr;
        if (evStrArray_(&cp, &count, &hosts, "%s offset[%d:%d] n", "hosts") != 0 ||
            uncompressHostList(&count, &hosts) != 0 || count != state.range(0))
            state.SkipWithError("host list not read");
        FILE *out = fopen("/dev/null", "w");
        writeHostList(out, count, hosts);
        fclose(out);
        freeHostList(count, hosts);
    }
}

BENCHMARK(BM_ReadLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostList)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto &b = reporter.best;
    if (b.count("1000000") && b.count("100000"))
        printf("time ratio (10^6 event lines / 10^5): %.2f (needs <= 12.00)\n",
               b["1000000"] / b["100000"]);
    if (peakAfter[0] > 0)
        printf("peak memory ratio (after 10^6 lines / after 10^5): %.2f (needs <= 1.20)\n",
               (double)peakAfter[1] / (double)peakAfter[0]);
    if (b.count("50000") && b.count("5000"))
        printf("time ratio (50,000-host line / 5,000): %.2f (needs <= 12.00)\n",
               b["50000"] / b["5000"]);
    return 0;
}
