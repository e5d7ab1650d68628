// Keeps each run's best real and CPU time per iteration over its
// repetitions, so that a busy machine disturbs the printed ratios less.
// Runs are told apart by benchmark name, or by their arguments.
#ifndef BENCH_BEST_TIMES_H
#define BENCH_BEST_TIMES_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

// Prints the ratio of the large run's best time to the small one's beside
// its goal (at most goal); a run missing counts as a missed goal.
inline void printTimeRatio(std::map<std::string, double> &best, const char *large, const char *small,
                           const char *label, double goal = 12.0)
{
    if (best.count(large) == 0 || best.count(small) == 0) {
        printf("time ratio (%s): not measured%s\n", label, goalAll(false));
        return;
    }
    double ratio = best[large] / best[small];
    printf("time ratio (%s): %.2f (needs <= %.2f)%s\n", label, ratio, goal, goalAtMost(ratio, goal));
}

// The same by real time and by CPU time, each held to the goal.
inline void printTimeRatios(bestTimesReporter &r, const char *large, const char *small, const char *label,
                            double goal = 12.0)
{
    if (r.best.count(large) == 0 || r.best.count(small) == 0) {
        printf("time ratio (%s): not measured%s\n", label, goalAll(false));
        return;
    }
    double real = r.best[large] / r.best[small], cpu = r.bestCpu[large] / r.bestCpu[small];
    printf("time ratio (%s): %.2f by real time, %.2f by CPU time (needs <= %.2f)%s\n", label, real, cpu, goal,
           goalAtMost(std::max(real, cpu), goal));
}

#endif
