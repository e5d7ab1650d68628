// Shared by the event-line benchmarks: reading a whole event file through
// the line reader, and the process's peak resident memory.
#ifndef BENCH_EVENT_FILES_H
#define BENCH_EVENT_FILES_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "zuk.h"

inline long peakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Each iteration reads the file's records to its end; a count other than
// lines fails the run.
inline void readEventFile(benchmark::State &state, const std::string &path, long lines)
{
    for (auto _ : state) {
        FILE *fp = fopen(path.c_str(), "r");
        int lineNum = 0;
        long read = 0;
        while (zuk_geteventrecord(fp, &lineNum) != nullptr)
            read++;
        fclose(fp);
        if (read != lines)
            state.SkipWithError("lines lost");
    }
}

#endif
