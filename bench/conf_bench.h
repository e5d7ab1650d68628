// Frame shared by the configuration-reader benchmarks: a scratch folder for
// the generated files, the inputs of both sizes made once, whole rounds of
// the library's work timed one by one, and the printed time ratio.
//
// Each round is timed alone, by the thread's CPU time and by real time,
// after the caches were emptied, and the best round of each size counts: on
// a shared machine a round is slowed by what runs beside it (its time off
// the CPU, caches the other work evicts), never sped up, so the best round
// is the one nearest the work itself. The sizes alternate in passes that take about as long each (one
// large round against as many small ones as fill its time, in turns of
// which goes first), so that both meet the same spells of load. Everything
// outside the library's work (writing the input, reading it into a
// document, removing what a round wrote) happens between the timed rounds.
#ifndef BENCH_CONF_BENCH_H
#define BENCH_CONF_BENCH_H

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// The two input sizes.
constexpr int CONF_BENCH_SMALL = 1000;
constexpr int CONF_BENCH_LARGE = 10000;

// Passes of both sizes: at least this many, and more while the run is
// shorter than this many seconds, up to the last count.
constexpr int CONF_BENCH_MIN_PASSES = 9;
constexpr double CONF_BENCH_MIN_SECONDS = 4.0;
constexpr int CONF_BENCH_MAX_PASSES = 200;

inline std::string &confBenchDir()
{
    static std::string dir;
    return dir;
}

// One read of doc with read(doc) between the temporary lookup tables;
// false when the reader gave no result.
template <typename Read> bool confReadOnce(struct condConf *doc, Read read)
{
    zuk_initUserHostTmpTbls(1);
    auto result = read(doc);
    benchmark::DoNotOptimize(result);
    zuk_freeUserHostTmpTbls();
    return result != NULL;
}

// A reader benchmark's input of one size: the file at path written by the
// benchmark, read into a document once; a round reads the document.
template <typename Read> struct confReadCase {
    std::string path;
    Read read;
    struct condConf *doc;
    bool open()
    {
        doc = zo_getconf(path.c_str());
        return doc != NULL;
    }
    bool round() { return confReadOnce(doc, read); }
    void after() {}
    void close()
    {
        if (doc != NULL)
            zo_freeconf(doc);
        unlink(path.c_str());
    }
};

struct confBenchBest {
    double real = 0, cpu = 0;  // seconds per round
    long rounds = 0;
    bool failed = false;
};

inline double confBenchClock(clockid_t id)
{
    struct timespec ts;
    clock_gettime(id, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// Bytes read between rounds to push what the last round left out of every
// cache level (twice the shared last level of the machines this runs on).
constexpr size_t CONF_BENCH_EVICT_BYTES = (size_t)64 << 20;

// Reads a buffer larger than the caches, untimed, so that each round starts
// cold, as a re-read in a running daemon does: else the small input would
// find its whole working set of the round before still in the core's own
// cache, and the large one would not, and the ratio would tell the cache
// sizes apart instead of the work.
inline void confBenchEvict()
{
    static std::vector<unsigned char> junk(CONF_BENCH_EVICT_BYTES, 1);
    unsigned sum = 0;
    for (size_t i = 0; i < junk.size(); i += 64)
        sum += junk[i];
    benchmark::DoNotOptimize(sum);
}

// Runs c's round once, timed, then its untimed clean-up, into best.
template <typename Case> void confBenchRound(Case &c, confBenchBest &best)
{
    confBenchEvict();
    double real = confBenchClock(CLOCK_MONOTONIC), cpu = confBenchClock(CLOCK_THREAD_CPUTIME_ID);
    bool ok = c.round();
    cpu = confBenchClock(CLOCK_THREAD_CPUTIME_ID) - cpu;
    real = confBenchClock(CLOCK_MONOTONIC) - real;
    c.after();
    best.failed = best.failed || !ok;
    if (best.rounds == 0 || real < best.real)
        best.real = real;
    if (best.rounds == 0 || cpu < best.cpu)
        best.cpu = cpu;
    best.rounds++;
}

// A round releases what the round before it left (the previous result of
// the reader, the engine's state), so after a round of the other size it
// does more or less work than in a run of its own size: an untimed round
// first settles the size, then count rounds are timed.
template <typename Case> void confBenchSettledRounds(Case &c, long count, confBenchBest &best)
{
    best.failed = !c.round() || best.failed;
    c.after();
    for (long i = 0; i < count; i++)
        confBenchRound(c, best);
}

// make(size) gives a case of the size; the ratio of the large one's best
// round to the small one's is printed under label.
template <typename Make> int confBenchMain(const char *name, const char *label, Make make,
                                           void (*setup)(void) = NULL)
{
    std::string tmpl = std::string("/tmp/") + name + "XXXXXX";
    if (mkdtemp(tmpl.data()) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    confBenchDir() = tmpl;
    zo_openlog(name, NULL, 0, "LOG_ERR");
    if (setup != NULL)
        setup();
    auto small = make(CONF_BENCH_SMALL);
    auto large = make(CONF_BENCH_LARGE);
    if (!small.open() || !large.open()) {
        fprintf(stderr, "%s: the input could not be read\n", name);
        small.close();
        large.close();
        rmdir(tmpl.c_str());
        return 1;
    }
    // One round of each untimed, so that neither meets a fresh process while
    // the other finds what a round leaves behind; one more of each, timed,
    // tells how many small rounds fill the time of a large one.
    small.round();
    small.after();
    large.round();
    large.after();
    confBenchBest bestSmall, bestLarge;
    confBenchRound(small, bestSmall);
    confBenchRound(large, bestLarge);
    long perPass = bestSmall.real > 0 ? (long)(bestLarge.real / bestSmall.real + 0.5) : 1;
    if (perPass < 1)
        perPass = 1;
    double start = confBenchClock(CLOCK_MONOTONIC);
    for (int pass = 0; pass < CONF_BENCH_MAX_PASSES; pass++) {
        if (pass >= CONF_BENCH_MIN_PASSES && confBenchClock(CLOCK_MONOTONIC) - start >= CONF_BENCH_MIN_SECONDS)
            break;
        if (pass % 2 == 0)
            confBenchSettledRounds(large, 1, bestLarge);
        confBenchSettledRounds(small, perPass, bestSmall);
        if (pass % 2 == 1)
            confBenchSettledRounds(large, 1, bestLarge);
    }
    small.close();
    large.close();
    rmdir(tmpl.c_str());
    if (bestSmall.failed || bestLarge.failed) {
        fprintf(stderr, "%s: a round failed\n", name);
        return 1;
    }
    for (const auto &[size, best] : {std::pair{CONF_BENCH_SMALL, bestSmall}, std::pair{CONF_BENCH_LARGE, bestLarge}})
        printf("%s/%d: best of %ld rounds %.3f ms real, %.3f ms CPU\n", name, size, best.rounds, best.real * 1e3,
               best.cpu * 1e3);
    printf("time ratio (%s): %.2f by real time, %.2f by CPU time (needs <= 12)\n", label,
           bestLarge.real / bestSmall.real, bestLarge.cpu / bestSmall.cpu);
    return 0;
}

#endif
