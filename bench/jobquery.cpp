// Classic job query: one run reads 10,000 and then 100,000 jobs streamed by
// a master-daemon peer in a child process; prints the CPU time per job of
// both (ratio within 1.2 wanted) and how much the peak resident size grew
// between them (at most 8 bytes a job plus 1 MB wanted).
#include <benchmark/benchmark.h>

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

const int SMALL = 10000;
const int LARGE = 100000;

long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Reads one whole query; the CPU seconds per job, or -1 on failure.
double readAll(int expected)
{
    double t0 = cpuSeconds();
    if (zuk_openjobinfo_req(NULL) == NULL) {
        zuk_perror("zuk_openjobinfo_req");
        return -1;
    }
    int n = 0, more = 0;
    struct jobInfoEnt *e;
    while ((e = zuk_readjobinfo(&more)) != NULL) {
        benchmark::DoNotOptimize(e);
        n++;
    }
    zuk_closejobinfo();
    if (n != expected) {
        fprintf(stderr, "read %d of %d jobs\n", n, expected);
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

    double small = readAll(SMALL);
    long peakSmall = peakKb();
    double large = readAll(LARGE);
    long peakLarge = peakKb();
    if (small < 0 || large < 0)
        return 1;

    double ratio = large / small;
    long grownBytes = (peakLarge - peakSmall) * 1024;
    long allowed = 8L * (LARGE - SMALL) + 1024L * 1024;
    printf("job query: %.2f us CPU a job at %d jobs, %.2f us at %d; ratio %.2f (want <= 1.20)\n", small * 1e6,
           SMALL, large * 1e6, LARGE, ratio);
    printf("job query: peak resident %ld KB after %d jobs, %ld KB after %d; grew %ld bytes (allowed %ld)\n",
           peakSmall, SMALL, peakLarge, LARGE, grownBytes, allowed);
    return ratio <= 1.2 && grownBytes <= allowed ? 0 : 2;
}
