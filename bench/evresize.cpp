// Resize lines read back: 10^5 and 10^6 lines of the seven resize records,
// taken in turn, streamed from a file through the header parser and the
// readers. Prints the time ratio of the large run to the small one (linear
// work keeps it near 10) and the ratio of peak resident memory after the
// large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "event_bench.h"

namespace {

const char *const RESIZE_LINES[] = {
    "\"JOB_RESIZE_NOTIFY_START\" \"10.108\" %ld %ld 0 7 2 \"2*hA\" \"hB\" 11 12 2 \"s1\" \"s2\"\n",
    "\"JOB_RESIZE_NOTIFY_ACCEPT\" \"10.108\" %ld %ld 0 7 300 301 0 99\n",
    "\"JOB_RESIZE_NOTIFY_DONE\" \"10.108\" %ld %ld 0 7 4 99\n",
    "\"JOB_RESIZE_REQUEST\" \"10.108\" %ld %ld 0 3 500 \"ann\" \"notify.sh\" 2 8 9\n",
    "\"JOB_RESIZE_RELEASE\" \"10.108\" %ld %ld 0 3 4 500 \"ann\" \"\" 2 \"h1\" \"h2\" \"\" 3 1 \"h1\"\n",
    "\"JOB_RESIZE_CANCEL\" \"10.108\" %ld %ld 0 500 \"ann\" 9\n",
    "\"JOB_RESIZE\" \"10.108\" %ld %ld 0 3 500 \"ann\" 1 2 3 2 \"a\" \"b\" 1 \"b\" \"\" 2 \"a\" \"b\" 1 \"b\" 1 4 5 6\n",
};

long peakAfter[2];

void BM_ReadResizeLines(benchmark::State &state)
{
    peakAfter[state.range(0) > 100000] = readEventLines(state, RESIZE_LINES);
}

BENCHMARK(BM_ReadResizeLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "resize", peakAfter);
}
