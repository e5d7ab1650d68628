// Logical-line reader plus word scanner over a generated 50 MB
// configuration-style file, against a plain fgets loop over the same file.
// Prints the throughput ratio of the two after the benchmark table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include "best_times.h"
#include "zo.h"
#include "lib.confmisc.h"
#include "lib.words.h"

// Times two ways of reading one generated file and compares them. main makes a scratch folder,
// stores the file's path in benchFile and fills the file before any benchmark runs, since both
// benchmark functions open that path on every iteration. The reporter keeps the best times by
// benchmark name, and main divides them once the file and folder are gone.
static std::string benchFile;
static const size_t BENCH_FILE_BYTES = 50u << 20;

// Sections, keyword lines with quoted values and comments, blank lines and
// continuations, as the cluster and batch files hold them.
static void generate(const std::string &path)
{
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL) {
        perror(path.c_str());
        exit(1);
    }
    size_t written = 0;
    // The counter picks the layout and also fills in the numbers, so the content is the same on
    // every run. For example, i = 10 takes case 2 and writes host00010 with fs3 and rack 10. The
    // size is tested before each entry, so the last one may run past BENCH_FILE_BYTES.
    for (unsigned i = 0; written < BENCH_FILE_BYTES; i++) {
        int n;
        switch (i % 8) {
        case 0:
            n = fprintf(fp, "Begin Host\n");
            break;
        case 1:
            n = fprintf(fp, "HOSTNAME  model  type  server  r1m  mem  RESOURCES\n");
            break;
        case 2:
            n = fprintf(fp, "host%05u  !  !  1  3.5  ()  (linux x86 fs%u)   # rack %u\n", i, i % 7, i % 40);
            break;
        case 3:
            n = fprintf(fp, "ZOR_PARAM_%u = \"value with words %u\"\t# set by admin\n", i, i);
            break;
        case 4:
            // One entry but two physical lines: the backslash before the newline continues it.
            n = fprintf(fp, "ZUK_LIST_%u = a%u b%u \\\n    c%u d%u\n", i, i, i, i, i);
            break;
        case 5:
            n = fprintf(fp, "\n");
            break;
        case 6:
            n = fprintf(fp, "# comment line number %u about the section above\n", i);
            break;
        default:
            n = fprintf(fp, "End Host\n");
            break;
        }
        written += (size_t)n;
    }
    fclose(fp);
}

static void BM_fgets(benchmark::State &state)
{
    // Far longer than any generated line, so each fgets call returns one whole physical line.
    char buf[8192];
    for (auto _ : state) {
        FILE *fp = fopen(benchFile.c_str(), "r");
        size_t lines = 0;
        while (fgets(buf, sizeof(buf), fp) != NULL)
            lines++;
        fclose(fp);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BENCH_FILE_BYTES);
}

static void BM_lineReaderAndWords(benchmark::State &state)
{
    for (auto _ : state) {
        FILE *fp = fopen(benchFile.c_str(), "r");
        int lineNum = 0;
        size_t words = 0;
        for (char *line; (line = getNextLineC_(fp, &lineNum, 1)) != NULL;) {
            // The scanner moves this cursor through the line until no word is left.
            char *p = line;
            while (getNextWord_(&p) != NULL)
                words++;
        }
        fclose(fp);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BENCH_FILE_BYTES);
}

// Repetitions of the two interleaved: on a shared machine their best times
// then meet the same load.
BENCHMARK(BM_fgets)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9);
BENCHMARK(BM_lineReaderAndWords)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9);

int main(int argc, char **argv)
{
    char dir[] = "/tmp/confreaderXXXXXX";
    if (mkdtemp(dir) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    benchFile = std::string(dir) + "/bench.conf";
    generate(benchFile);

    initializeInterleaved(argc, argv);
    bestTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The file has to go first, as rmdir removes only an empty directory.
    unlink(benchFile.c_str());
    rmdir(dir);

    const char *plainName = "BM_fgets", *readerName = "BM_lineReaderAndWords";
    // A benchmark filter on the command line can leave either one out. Checking first keeps the
    // lookups below from inserting a zero time and dividing by it.
    if (reporter.best.count(plainName) == 0 || reporter.best.count(readerName) == 0) {
        printf("throughput ratio (line reader + word scanner / fgets): not measured%s\n", goalAll(false));
        return goalsExitCode();
    }
    // Both read the same bytes, so the throughput ratio is the inverse ratio of times: 40 ms for
    // fgets against 50 ms for the reader gives 0.80.
    double real = reporter.best[plainName] / reporter.best[readerName];
    double cpu = reporter.bestCpu[plainName] / reporter.bestCpu[readerName];
    // The smaller ratio is held to the goal, so 0.62 by real time and 0.48 by CPU time counts as
    // 0.48.
    printf("throughput ratio (line reader + word scanner / fgets): %.2f by real time, %.2f by CPU time "
           "(needs >= 0.50)%s\n",
           real, cpu, goalAtLeast(std::min(real, cpu), 0.5));
    return goalsExitCode();
}
