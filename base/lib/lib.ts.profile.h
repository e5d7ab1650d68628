// Function profiler internals: per-thread call stacks and per-path records.
#ifndef LIB_TS_PROFILE_H
#define LIB_TS_PROFILE_H

#include "zo.h"
#include "lib.table.h"

// One thread's profiling state; a dump snapshot uses only the id and table.
typedef struct funcProfileThread {
    int threadId;
    int depth;
    int capacity;
    int **stack;
    hTab records;  // keyed by call path, data funcProfileRec
} funcProfileThread;

// Totals of one call path, in microseconds.
typedef struct funcProfileRec {
    int depth;
    int **path;  // outermost first
    int count;
    int rMin, rMax;
    int64_t rTotal;
    int uMin, uMax;
    int64_t uTotal;
    int sMin, sMax;
    int64_t sTotal;
} funcProfileRec;

void *perodicProfileDump(void *arg);
void funcProfile_dumpThreadProfile(funcProfileThread *snapshot, time_t start, time_t end);
const char *getFuncNameFromAddr(int *site);
funcProfileRec *getRecForCurrStack(funcProfileThread *thread);
void freeThreadData(funcProfileThread *thread);
void freeFuncProfileData(funcProfileRec *rec);

#endif
