// Resize and task finish lines read back: 10^5 and 10^6 lines of the seven
// resize records and TASK_FINISH, taken in turn, streamed from a file
// through the header parser and the readers. Prints the time ratio of the
// large run to the small one (linear work keeps it near 10) and the ratio of
// peak resident memory after the large run to after the small one.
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
    "\"TASK_FINISH\" \"10.108\" %ld %ld 500 0 2 1700000000 0 0 1700000100 \"ann\" \"normal\" \"\" \"\" "
    "\"\" \"hostA\" \"/home\" \"\" \"\" \"\" \"job\" 0 2 \"2*h1\" \"h2\" 64 1.0 \"j\" \"sleep\" 1.500000 "
    "0.250000 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \"m\" \"p\" 0 2 \"/bin/sh\" \"\" 0 10 20 \"\" \"\" \"\" "
    "\"\" 0 \"\" 0 \"\" -1 \"\" \"\" \"\" 3 4 \"t\" 5 6\n",
};

long peakAfter[2];

void BM_ReadResizeLines(benchmark::State &state)
{
    peakAfter[state.range(0) > eventSmallLines()] = readEventLines(state, RESIZE_LINES);
}

BENCHMARK(BM_ReadResizeLines)->Apply(eventLineRuns);

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "resize and task finish", peakAfter);
}
