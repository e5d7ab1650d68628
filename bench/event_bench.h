// Event files of the event-line benchmarks: a file of many lines made from
// a few line layouts taken in turn, one timed pass that reads a file back,
// and the process's peak resident memory.
#ifndef EVENT_BENCH_H
#define EVENT_BENCH_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "best_times.h"
#include "zuk.h"

inline long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The line counts of the small run and the large one: 10^5 and 10^6, or a
// tenth of both in a counted run, which callgrind runs some fifty times
// slower.
inline long eventSmallLines()
{
    return countedRun() ? 10000 : 100000;
}

// The runs of a line benchmark: both counts, one iteration each.
inline void eventLineRuns(benchmark::internal::Benchmark *b)
{
    b->Arg(eventSmallLines())->Arg(eventSmallLines() * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
    b->Repetitions(repetitions(3));
}

// Each iteration reads the file's records to its end; a count other than
// lines fails the run.
inline void readEventFile(benchmark::State &state, const std::string &path, long lines)
{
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
}

// Each layout takes the event time and the job number ("%ld %ld").
template <size_t N>
std::string eventFile(long lines, const char *const (&layouts)[N])
{
    std::string path = "/tmp/bench_eventline_" + std::to_string(getpid()) + "_" + std::to_string(lines);
    FILE *fp = fopen(path.c_str(), "w");
    fprintf(fp, "#0\n");
    for (long i = 0; i < lines; i++)
        fprintf(fp, layouts[i % N], 1700000000 + i, i + 1);
    fclose(fp);
    return path;
}

// Reads state.range(0) lines of the layouts back through the stream
// reader; the peak resident memory afterwards, in kilobytes.
template <size_t N>
long readEventLines(benchmark::State &state, const char *const (&layouts)[N])
{
    long lines = state.range(0);
    std::string path = eventFile(lines, layouts);
    readEventFile(state, path, lines);
    unlink(path.c_str());
    return peakKb();
}

// Runs the benchmarks of an event-line program whose line benchmark runs
// with eventLineRuns and fills peakAfter[large run]; prints
// the time ratio of the large run to the small one and the peak memory
// ratio, then the ratios extra prints from the same best times.
inline int runEventLineBench(int argc, char **argv, const char *what, const long (&peakAfter)[2],
                             void (*extra)(std::map<std::string, double> &best) = nullptr)
{
    // Not interleaved: the peak after the small runs is taken before any
    // large run has grown the process.
    benchmark::Initialize(&argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto &b = reporter.best;
    std::string label = std::string("10^6 ") + what + " lines / 10^5";
    printSizeRatio(b, "1000000", "100000", label.c_str());
    if (peakAfter[0] > 0) {
        double ratio = (double)peakAfter[1] / (double)peakAfter[0];
        printf("peak memory ratio (after 10^6 lines / after 10^5): %.2f (needs <= 1.20)%s\n", ratio,
               goalAtMost(ratio, 1.2));
    }
    if (extra != nullptr)
        extra(b);
    return goalsExitCode();
}

#endif
