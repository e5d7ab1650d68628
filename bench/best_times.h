// Keeps each run's best real and CPU time per iteration over its
// repetitions, so that a busy machine disturbs the printed ratios less.
// Runs are told apart by benchmark name, or by their arguments.
#ifndef BENCH_BEST_TIMES_H
#define BENCH_BEST_TIMES_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "goals.h"

class bestTimesReporter : public benchmark::ConsoleReporter {
public:
    enum keyKind { BY_NAME, BY_ARGS };
    explicit bestTimesReporter(keyKind kind = BY_NAME) : kind(kind) {}
    std::map<std::string, double> best, bestCpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            std::string name = kind == BY_ARGS ? r.run_name.args : r.run_name.function_name;
            double t = r.GetAdjustedRealTime(), c = r.GetAdjustedCPUTime();
            if (best.count(name) == 0 || t < best[name])
                best[name] = t;
            if (bestCpu.count(name) == 0 || c < bestCpu[name])
                bestCpu[name] = c;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    keyKind kind;
};

// Initializes the benchmark library with the repetitions of all runs
// interleaved, so that the load of a shared machine falls on each run alike
// and their best times compare. Flags given on the command line come later
// and win.
inline void initializeInterleaved(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    args.push_back(NULL);
    int count = argc + 1;
    benchmark::Initialize(&count, args.data());
}

// A counted run: scripts/bench.sh runs a benchmark under callgrind with
// TARVO_COUNTED_RUN set, to count the instructions of its timed loops. Each
// benchmark then runs one repetition, of the iterations it fixes or of one,
// and takes no minimum time, so that every timed loop run is a reported one.
inline bool countedRun()
{
    static const bool counted = getenv("TARVO_COUNTED_RUN") != NULL;
    return counted;
}

// The repetitions of a benchmark: n, or one in a counted run.
inline int repetitions(int n)
{
    return countedRun() ? 1 : n;
}

// Prints the ratio of the large run's best time to the small one's beside
// its goal (at most goal); a run missing counts as a missed goal. For a
// comparison of two ways to do the same work.
inline void printTimeRatio(std::map<std::string, double> &best, const char *large, const char *small,
                           const char *label, double goal)
{
    if (best.count(large) == 0 || best.count(small) == 0) {
        printf("time ratio (%s): not measured%s\n", label, goalAll(false));
        return;
    }
    double ratio = best[large] / best[small];
    printf("time ratio (%s): %.2f (needs <= %.2f)%s\n", label, ratio, goal, goalAtMost(ratio, goal));
}

// The ratio of a large input's best time to a small one's, for what the
// times show. Its goal, that the work grows no faster than the input, is
// held in counted instructions (bench/counted_ratios.txt): on a shared
// machine the neighbours' load slows an input that misses the caches more
// than one that fits, and moves a time ratio of two sizes from run to run.
inline void printSizeRatio(std::map<std::string, double> &best, const char *large, const char *small,
                           const char *label)
{
    if (best.count(large) == 0 || best.count(small) == 0) {
        printf("time ratio (%s): not measured\n", label);
        return;
    }
    printf("time ratio (%s): %.2f (goal held in counted instructions)\n", label, best[large] / best[small]);
}

// The same by real time and by CPU time.
inline void printSizeRatios(bestTimesReporter &r, const char *large, const char *small, const char *label)
{
    if (r.best.count(large) == 0 || r.best.count(small) == 0) {
        printf("time ratio (%s): not measured\n", label);
        return;
    }
    printf("time ratio (%s): %.2f by real time, %.2f by CPU time (goal held in counted instructions)\n", label,
           r.best[large] / r.best[small], r.bestCpu[large] / r.bestCpu[small]);
}

#endif
