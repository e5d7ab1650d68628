// Following 10 jobs through an event directory of 10^5 and 10^6 status
// lines of 5,000 jobs (a rotated file and the live file): the walk judges
// each line by its leading numbers and reads only the jobs asked for.
// Prints the time ratio of the large run to the small one, the peak memory
// ratio, and the time ratio of scrambled to plain writing of the lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "best_times.h"
#include "event_bench.h"
#include "zuk.h"

namespace {

const char statusLine[] =
    R"line("JOB_STATUS" "10.108" 2077974034 517016 2 24914 2936 6140.5000 871297955 1 1004.875000 )line"
    R"line(6353.984375 19857 540813 770620 794950 950571 990096 508712 127406 280635 155363 782017 )line"
    R"line(324236 198765 723054 509088 439585 485987 6705 734 51050 0 0 0 "mgmenmacmk" 477469811065 )line"
    R"line("dboafioaok" 44848323069 9493 65 3 95 189 5 34 176 1 29 111 4 1 "moee" 1 "kjkm" "gc")line";

const int JOBS = 5000;

bool statusRecord(eventRec *rec)
{
    std::string text = statusLine;
    return zuk_readeventrecord(text.data(), rec) == 0;
}

// The lines, half in zuk.events.1 and half in the live file.
std::string eventDir(long lines)
{
    std::string dir = "/tmp/bench_jobevents_" + std::to_string(getpid()) + "_" + std::to_string(lines);
    mkdir(dir.c_str(), 0700);
    eventRec rec;
    if (!statusRecord(&rec))
        return "";
    FILE *rotated = fopen((dir + "/zuk.events.1").c_str(), "w");
    FILE *live = fopen((dir + "/zuk.events").c_str(), "w");
    fprintf(rotated, "#100\n");
    fprintf(live, "#%010d\n", 12);
    for (long i = 0; i < lines; i++) {
        rec.eventTime = (int)(1700000000 + i);
        rec.typeData.jobStatusLog.jobId = (int)(i % JOBS) + 1;
        zuk_puteventrec(i < lines / 2 ? rotated : live, &rec);
    }
    freeLogRec(&rec);
    fclose(rotated);
    fclose(live);
    return dir;
}

void removeDir(const std::string &dir)
{
    unlink((dir + "/zuk.events.1").c_str());
    unlink((dir + "/zuk.events").c_str());
    rmdir(dir.c_str());
}

long peakAfter[2];

void BM_FollowTenJobs(benchmark::State &state)
{
    long lines = state.range(0);
    std::string dir = eventDir(lines);
    if (dir.empty()) {
        state.SkipWithError("template line not read");
        return;
    }
    int64_t ids[10];
    for (int k = 0; k < 10; k++)
        ids[k] = 1 + k * (JOBS / 10);
    maxOpenFiles = -1;
    for (auto _ : state) {
        elogWindow w{};
        snprintf(w.elogDir, sizeof w.elogDir, "%s", dir.c_str());
        w.windowEnd = 2000000000;
        int lineNum = 0;
        elogHandle *h = zuk_openelog(&w, &lineNum);
        long found = 0;
        while (h != nullptr && zukGetNextJobEvent(h, &lineNum, 10, ids, nullptr, nullptr, nullptr, nullptr))
            found++;
        zuk_closeelog(h);
        if (found != lines / JOBS * 10)
            state.SkipWithError("records lost");
    }
    peakAfter[lines > eventSmallLines()] = peakKb();
    removeDir(dir);
}

BENCHMARK(BM_FollowTenJobs)->Apply(eventLineRuns);

void writeLines(benchmark::State &state, int (*put)(FILE *, eventRec *))
{
    eventRec rec;
    if (!statusRecord(&rec)) {
        state.SkipWithError("template line not read");
        return;
    }
    FILE *sink = fopen("/dev/null", "w");
    for (auto _ : state)
        for (int i = 0; i < 100000; i++) {
            rec.typeData.jobStatusLog.jobId = i;
            put(sink, &rec);
        }
    fclose(sink);
    freeLogRec(&rec);
}

void BM_WriteScrambled(benchmark::State &state) { writeLines(state, zuk_puteventrec_encrypt); }
void BM_WritePlain(benchmark::State &state) { writeLines(state, zuk_puteventrec); }
BENCHMARK(BM_WriteScrambled)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WritePlain)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void writeRatio(std::map<std::string, double> &best)
{
    if (best.count("1") && best.count("2"))
        printf("scrambled / plain write time (10^5 status lines): %.2f\n", best["1"] / best["2"]);
}

}  // namespace

int main(int argc, char **argv)
{
    return runEventLineBench(argc, argv, "job status", peakAfter, writeRatio);
}
