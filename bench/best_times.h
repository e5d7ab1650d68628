// Keeps each run's best real and CPU time per iteration over its
// repetitions, so that a busy machine disturbs the printed ratios less.
// Runs are told apart by benchmark name, or by their arguments.
#ifndef BENCH_BEST_TIMES_H
#define BENCH_BEST_TIMES_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// Prints the ratio of the large run's best time to the small one's.
inline void printTimeRatio(std::map<std::string, double> &best, const char *large,
                           const char *small, const char *label)
{
    if (best.count(large) && best.count(small))
        printf("time ratio (%s): %.2f (needs <= 12.00)\n", label, best[large] / best[small]);
}

#endif
