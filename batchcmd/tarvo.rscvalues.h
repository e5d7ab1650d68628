// Resource values of the current host for the flexible output: one table of
// every value by resource name, and the host-wide and per-GPU tables filled
// from it.
#ifndef TARVO_RSCVALUES_H
#define TARVO_RSCVALUES_H

#include "zo.h"

struct gpuResourceValue {
    const char *name;
    int valueCount;
    char **values;
    unsigned int presentMask;
    int valid;
};
#define GPU_RV_HOST_WIDE 1
#define GPU_RV_PER_GPU 2
extern hTab allRscHT;
extern struct gpuResourceValue gpuRVs[];
extern struct gpuResourceValue gpuLoadRVs[];
struct rscNameValue {
    char *name;
    char *value;
};
struct rscNameValueFormat {
    char *name;
    char *value;
    char *format;
};
void initAllRscHT(int count);
void freeAllRscHT(void);
int fillAllRscHT(int total, struct rscNameValue *first, int nFirst, struct rscNameValueFormat *second, int nSecond,
                 int padding);
int addRscNameValHT(const char *name, const char *value);
char *getRscValHT(const char *name);
int getNgpus(void);
void initGpuRscVal(struct gpuResourceValue *table, int n, int slots);
void freeGpuRscVal(struct gpuResourceValue *table, int n);
void resetGpuRscVal(struct gpuResourceValue *table, int n, int slots);
void fillGpuRscVals(struct gpuResourceValue *table, int n, int ngpus, int mode);
void fillLovmekGpuRVs(struct gpuResourceValue **table, int *n, int *ngpus);
void fillLovmekGpuloadRVs(struct gpuResourceValue **table, int *n, int *ngpus);
const char **getValidGpuRscHeaders(struct gpuResourceValue *table, int n);
void displayGpuRscValues(struct gpuResourceValue *table, int n, int ngpus, int index, char flag1, char flag2);

#endif
