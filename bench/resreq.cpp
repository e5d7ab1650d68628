// Resource-requirement checks on long strings: a simple requirement with a
// long selection and usage section, a compound one and an alternative one,
// each at 100 KiB and 1 MiB, classified and checked as a submission does.
// Prints the CPU-time ratio of the two sizes per form (the check is one
// thread; wall time on a shared machine says less), which stays near 10
// when the checks are linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "best_times.h"
#include "zuk.h"

namespace {

const size_t SMALL = 100 * 1024, LARGE = 1024 * 1024;

std::string simpleReq(size_t size)
{
    std::string s = "select[";
    for (int i = 0; s.size() + 200 < size; i++)
        s += "(type==any && same_host" + std::to_string(i) + " && mem>" + std::to_string(i % 97) + ") || ";
    s += "mem>1] rusage[mem=100:swp=50:duration=(10 20m 1h)]";
    return s;
}

std::string compoundReq(size_t size)
{
    std::string s = "{";
    for (int i = 0; s.size() + 100 < size; i++)
        s += std::to_string(i % 9 + 1) + "*{select[type==any] rusage[mem=" + std::to_string(i % 500) + "]} + ";
    return s + "{select[last]}} same[res1]";
}

std::string alternativeReq(size_t size)
{
    std::string s;
    for (int i = 0; s.size() + 100 < size; i++)
        s += "{1*{select[a" + std::to_string(i) + "]} + 1*{rusage[mem=" + std::to_string(i % 300) + "]}}@" +
             std::to_string(i) + " || ";
    return s + "{select[last]}@999999999";
}

int checkAny(std::vector<char> &text)
{
    float max[2] = {0, 0};
    switch (checkResReqStr_r(text.data())) {
    case RESREQ_SIMPLE:
        return checkResReq_r(text.data(), max, 0x67);
    case RESREQ_COMPOUND:
        return checkCompoundResReq_r(text.data(), max, 0x67);
    case RESREQ_ALTERNATIVE:
        return checkAlternativeResReq_r(text.data(), max, 0x67);
    default:
        return -2;
    }
}

void run(benchmark::State &state, std::string (*make)(size_t), size_t size)
{
    std::string req = make(size);
    std::vector<char> text(req.begin(), req.end());
    text.push_back('\0');
    if (checkAny(text) != 0)
        state.SkipWithError("requirement refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(checkAny(text));
}

struct form {
    const char *name;
    std::string (*make)(size_t);
};

const form forms[] = {{"simple", simpleReq}, {"compound", compoundReq}, {"alternative", alternativeReq}};

}  // namespace

int main(int argc, char **argv)
{
    for (const form &f : forms)
        for (size_t size : {SMALL, LARGE})
            benchmark::RegisterBenchmark((std::string(f.name) + (size == SMALL ? "_100KiB" : "_1MiB")).c_str(),
                                         [f, size](benchmark::State &state) {
                                             run(state, f.make, size);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(repetitions(7));
    initializeInterleaved(argc, argv);
    bestTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const form &f : forms) {
        std::string small = std::string(f.name) + "_100KiB", large = std::string(f.name) + "_1MiB";
        std::string label = std::string(f.name) + " requirement 1 MiB / 100 KiB, CPU time";
        printSizeRatio(reporter.bestCpu, large.c_str(), small.c_str(), label.c_str());
    }
    return goalsExitCode();
}
