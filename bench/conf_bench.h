// Frame shared by the configuration-reader benchmarks: a scratch folder for
// the generated files, one read of the document per iteration between the
// temporary lookup tables the daemon keeps, and the printed time ratio.
// Both sizes are run once untimed before any is timed, so that neither
// meets a fresh process while the other finds what a read leaves behind;
// both then run for about the same time per repetition, and their
// repetitions are interleaved, so that the load of a shared machine falls on
// the small and the large input alike.
#ifndef BENCH_CONF_BENCH_H
#define BENCH_CONF_BENCH_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "best_times.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// The two input sizes, by their argument.
constexpr int CONF_BENCH_SMALL = 1000;
constexpr int CONF_BENCH_LARGE = 10000;

// Each repetition of either size runs whole iterations for at least this
// long (the small input thus many more of them), out of this many.
constexpr double CONF_BENCH_MIN_TIME = 0.1;
constexpr int CONF_BENCH_REPETITIONS = 15;

// The runs of a configuration-reader benchmark: both sizes, each for the
// minimum time (not in a counted run, whose iterations must be known).
inline void confBenchRuns(benchmark::internal::Benchmark *b)
{
    b->Arg(CONF_BENCH_SMALL)->Arg(CONF_BENCH_LARGE)->Unit(benchmark::kMillisecond);
    if (!countedRun())
        b->MinTime(CONF_BENCH_MIN_TIME);
    b->Repetitions(repetitions(CONF_BENCH_REPETITIONS));
}

inline std::string &confBenchDir()
{
    static std::string dir;
    return dir;
}

// One read of doc with read(doc) between the temporary lookup tables.
template <typename Read> void confReadOnce(struct condConf *doc, Read read)
{
    zuk_initUserHostTmpTbls(1);
    benchmark::DoNotOptimize(read(doc));
    zuk_freeUserHostTmpTbls();
}

// Reads the file at path once per iteration with read(doc), then removes it.
template <typename Read> void benchConfRead(benchmark::State &state, const std::string &path, Read read)
{
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc == NULL) {
        state.SkipWithError("zo_getconf");
        return;
    }
    for (auto _ : state)
        confReadOnce(doc, read);
    zo_freeconf(doc);
    unlink(path.c_str());
}

// Reads the file at path once, untimed, then removes it.
template <typename Read> void warmConfRead(const std::string &path, Read read)
{
    struct condConf *doc = zo_getconf(path.c_str());
    if (doc != NULL) {
        confReadOnce(doc, read);
        zo_freeconf(doc);
    }
    unlink(path.c_str());
}

// Runs warmUp for both sizes, then the registered benchmarks (arguments
// 1000 and 10000), and prints the ratio of the large run to the small one
// under label.
inline int confBenchMain(int argc, char **argv, const char *name, const char *label, void (*warmUp)(int size),
                         void (*setup)(void) = NULL)
{
    std::string tmpl = std::string("/tmp/") + name + "XXXXXX";
    if (mkdtemp(tmpl.data()) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    confBenchDir() = tmpl;
    zo_openlog(name, NULL, 0, "LOG_ERR");
    if (setup != NULL)
        setup();
    for (int size : {CONF_BENCH_SMALL, CONF_BENCH_LARGE})
        warmUp(size);
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter(bestTimesReporter::BY_ARGS);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rmdir(tmpl.c_str());
    printSizeRatios(reporter, "10000", "1000", label);
    return goalsExitCode();
}

#endif
