// Execution-daemon status and data staging lines read back: 10^5 and 10^6
// HVD_JOB_STATUS and JOB_DATA_STAGE lines, taken in turn, streamed from a
// file through the header parser and the readers. Prints the time ratio of
// the large run to the small one (linear work keeps it near 10) and the
// ratio of peak resident memory after the large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "event_bench.h"

namespace {

const char *const STAGE_LINES[] = {
    "\"HVD_JOB_STATUS\" \"10.108\" %ld %ld 64 1 2 3 4 5 6 7 8 9 0 9 8 2 hA 1 2 3 4 hB 5 6 7 8 "
    "1 2 3 4 5 6 7 8\n",
    "\"JOB_DATA_STAGE\" \"10.108\" %ld %ld 0 2 1 2 1 \"2*a\" \"u\" 1 2 \"in\" \"out\" 7 0 0\n",
    "\"JOB_DATA_STAGE\" \"10.108\" %ld %ld 0 2 1 3 7 0 0 2 1 \"h\" \"n\" \"x\" 5000000000 12 2 "
    "\"h2\" \"n2\" \"x2\" 3 4\n",
    "\"HVD_JOB_STATUS\" \"10.108\" %ld %ld 4 1 2 3 4 5 6 7 8 9 0 9 8 0 1 2 3 4 5 6 7 8\n",
};

long peakAfter[2];

void BM_ReadStageLines(benchmark::State &state)
{
    peakAfter[state.range(0) > eventSmallLines()] = readEventLines(state, STAGE_LINES);
}

BENCHMARK(BM_ReadStageLines)->Apply(eventLineRuns);

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "status and staging", peakAfter);
}
