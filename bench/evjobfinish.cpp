// Job finish lines: 10^5 and 10^6 JOB_FINISH lines streamed from a file
// through the header parser and the reader, and one line of a job on 5,000
// and 50,000 hosts (execution hosts, host usage, allocated slots and a GPU
// entry per host, merged into its host usage) read, written back and
// released. Prints the time ratios of the large runs to the small ones
// (linear work keeps them near 10) and the ratio of peak resident memory
// after the large file to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "best_times.h"
#include "event_bench.h"
#include "zuk.evjobfinish.h"

namespace {

const char USAGE[] = " 1.500000 0.250000 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

// The body of a 10.108 finish line around its four host lists.
std::string finishBody(const std::string &exec, const std::string &usage,
                       const std::string &slots, const std::string &gpus)
{
    return std::string(" 1234 500 0 2 1700000000 0 0 1700000100 \"ann\" \"normal\" \"\" \"\" \"\" "
                       "\"hostA\" \"/home\" \"\" \"\" \"\" \"job\" 0") +
           exec + " 64 1.0 \"j\" \"sleep\"" + USAGE +
           " \"m\" \"p\" 0 2 \"/bin/sh\" \"\" 0 10 20 \"\" \"\" \"\" \"\" 0 \"\" 0 \"\" -1 \"\" \"\" "
           "\"\" \"post\" -1 \"\" \"\" 0 \"\" 0 \"\" \"\" 0" +
           usage + " 0 0 0 \"\" \"\" 0 \"\" 0 0 \"\" 0 0 \"\" 0 \"\" 0 \"\" 0.000000 0.00 0.00 0.00 0.00" +
           slots + " 0 0 0" + gpus + " 0 0";
}

std::string fileLayout;
const char *finishLayout[1];

long peakAfter[2];

void BM_ReadFinishLines(benchmark::State &state)
{
    peakAfter[state.range(0) > eventSmallLines()] = readEventLines(state, finishLayout);
}

void BM_FinishHosts(benchmark::State &state)
{
    long hosts = state.range(0);
    std::string exec = " " + std::to_string(hosts), usage = exec, slots = exec, gpus = exec;
    for (long i = 0; i < hosts; i++) {
        std::string name = "node" + std::to_string(i) + ".cluster.example.com";
        exec += " \"" + name + "\"";
        usage += " " + name + " 100 200 3 4 0";
        slots += " \"" + name + "\"";
        gpus += " \"" + name + "\" 1 \"gpu0\" \"45\"";
    }
    std::string body = finishBody(exec, usage, slots, gpus);
    version = 10.108f;
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        std::string copy = body;
        p0 = copy.data();
        jobFinishLog rec{};
        if (readJobFinish(copy.data(), &rec, 1700000500) != 0 || rec.numhRusage != hosts ||
            rec.numAllocSlots != hosts || rec.hRusages[hosts - 1].extInfo == nullptr ||
            writeJobFinish(out, &rec) != 0)
            state.SkipWithError("finish line not read or written");
        freeJobFinishLog(&rec);
    }
    fclose(out);
}

BENCHMARK(BM_ReadFinishLines)->Apply(eventLineRuns);
BENCHMARK(BM_FinishHosts)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Repetitions(repetitions(7));

}  // namespace

int main(int argc, char **argv)
{
    fileLayout = "\"JOB_FINISH\" \"10.108\" %ld %ld" +
                 finishBody(" 4 \"h1\" \"h1\" \"h2\" \"h3\"", " 2 h1 100 200 3 4 0 h2 5 6 7 8 0",
                            " 2 \"h1\" \"h2\"", " 1 \"h1\" 1 \"gpu0\" \"45\"")
                     .substr(5) +
                 "\n";
    finishLayout[0] = fileLayout.c_str();
    return runEventLineBench(argc, argv, "JOB_FINISH", peakAfter, [](std::map<std::string, double> &b) {
        printSizeRatio(b, "50000", "5000", "50,000-host finish line read, written, released / 5,000");
    });
}
