// Job control, message, forwarding and chunk lines read back: 10^5 and
// 10^6 lines of these records, taken in turn, streamed from a file through
// the header parser and the readers. Prints the time ratio of the large
// run to the small one (linear work keeps it near 10) and the ratio of
// peak resident memory after the large run to after the small one.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "event_bench.h"

namespace {

const char *const JOB_ACTION_LINES[] = {
    "\"JOB_SIGNAL\" \"10.108\" %ld %ld 500 1 \"KILL\" 0 \"ann\" \"\" 0 \"\" 0 1 1 5 1 4 1 \"k\" \"v\"\n",
    "\"JOB_SIGACT\" \"10.108\" %ld %ld 1 2 3 4 5 6 \"STOP\" 0 1 1 \"east\" \"c\" 1 9 0\n",
    "\"JOB_FORCE\" \"10.108\" %ld %ld 500 0 0 2 \"2*h\" \"g\" \"ann\" \"now\" 0 0\n",
    "\"JOB_CLEAN\" \"10.108\" %ld %ld 0 1 5 9 2\n",
    "\"JOB_REQUEUE\" \"10.108\" %ld %ld 0 4\n",
    "\"JOB_EXCEPTION\" \"10.108\" %ld %ld 1 2 3 4 0\n",
    "\"CHKPNT\" \"10.108\" %ld %ld 60 300 1 0 0 \"\" 0 \"\" 0\n",
    "\"MIG\" \"10.108\" %ld %ld 2 \"a\" \"b\" 500 0 \"ann\" 0 -1 \"\" 0 \"\" 0 \"\"\n",
    "\"JOB_EXECUTE\" \"10.108\" %ld %ld 500 77 \"/w\" \"/home/ann\" \"ann\" 78 0 \"\" -1 \"\" 0 60 \"\" 0 "
    "\"\" 0 \"/o\" 3 1 \"/s\"\n",
    "\"JOB_OCCUPY_REQ\" \"10.108\" %ld %ld 500 1 c1 1234 2 h1 h2 0 \"ann\"\n",
    "\"JOB_MSG\" \"10.108\" %ld 500 %ld 1 0 \"src\" \"dst\" \"hello\" 0\n",
    "\"JOB_EXT_MSG\" \"10.108\" %ld %ld 0 1 500 100 5 1 \"note\" \"ann\" 4 6 2\n",
    "\"JOB_FORWARD\" \"10.108\" %ld %ld 2 \"east\" \"2*a\" \"b\" 0 0 \"west\" 1 2 \"rusage[mem=1]\" 0\n",
    "\"JOB_STAT_ACK\" \"10.108\" %ld %ld 3 0 \"w\" 1 \"e\" 2\n",
    "\"JOB_CHUNK\" \"10.108\" %ld 2 %ld 12 1 \"h\" 7 0\n",
};

long peakAfter[2];

void BM_ReadJobActionLines(benchmark::State &state)
{
    peakAfter[state.range(0) > eventSmallLines()] = readEventLines(state, JOB_ACTION_LINES);
}

BENCHMARK(BM_ReadJobActionLines)->Apply(eventLineRuns);

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "job action", peakAfter);
}
