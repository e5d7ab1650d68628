// Long job report over a streamed query: one run reads 1,000 and then
// 10,000 jobs from a master-daemon peer in a child process and prints each
// with the long report (output to /dev/null); prints the CPU time per job
// of both and their ratio (within 1.3 wanted).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "query_peers.h"
#include "zuk.h"

using benchpeers::cpuSeconds;

namespace {

const int SMALL = 1000;
const int LARGE = 10000;
const char SEPARATOR[] = "------------------------------------------------------------------------------\n";

// Reads and reports one whole query; the CPU seconds per job, or -1.
double reportAll(int expected)
{
    double t0 = cpuSeconds();
    if (zuk_openjobinfo_req(NULL) == NULL) {
        zuk_perror("zuk_openjobinfo_req");
        return -1;
    }
    int n = 0, more = 0;
    struct jobInfoEnt *e;
    while ((e = zuk_readjobinfo(&more)) != NULL) {
        if (n != 0)
            prtLine(SEPARATOR);
        displayLong(e, NULL, -1.0f, 0, 0, 0);
        n++;
    }
    zuk_closejobinfo();
    fflush(stdout);
    if (n != expected) {
        fprintf(stderr, "reported %d of %d jobs\n", n, expected);
        return -1;
    }
    return (cpuSeconds() - t0) / n;
}

}  // namespace

int main()
{
    benchpeers::QueryBench bench(SMALL, LARGE);
    if (!bench.ok)
        return 1;
    // The report goes to /dev/null; the results to the original output.
    int out = benchpeers::outputToNull();
    if (out < 0)
        return 1;
    double small = reportAll(SMALL);
    double large = reportAll(LARGE);
    fflush(stdout);
    dup2(out, 1);
    if (small < 0 || large < 0)
        return 1;
    double ratio = large / small;
    printf("long report: %.2f us CPU a job at %d jobs, %.2f us at %d; ratio %.2f (want <= 1.30)\n", small * 1e6,
           SMALL, large * 1e6, LARGE, ratio);
    return ratio <= 1.3 ? 0 : 2;
}
