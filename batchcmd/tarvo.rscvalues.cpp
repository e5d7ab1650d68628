// Resource values of the current host for the flexible output: one table of
// every value by resource name, and the two GPU tables filled from it, one
// host-wide value per resource and one value per GPU for the device ones.
#include "tarvo.rscvalues.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.table.h"

#define RSC_TEXT_LEN 512
#define NUM_GPU_RVS 8
#define NUM_GPU_LOAD_RVS 11
#define GPU_INDEX_PROBE 8
#define MASK_BITS 32
#define ZO_ERR_NO_MEM 23

hTab allRscHT;
static bool allRscBuilt = false;

struct gpuResourceValue gpuRVs[NUM_GPU_RVS] = {
    {"ngpus", 0, NULL, 0, 0},           {"ngpus_shared", 0, NULL, 0, 0},       {"ngpus_excl_t", 0, NULL, 0, 0},
    {"ngpus_excl_p", 0, NULL, 0, 0},    {"ngpus_prohibited", 0, NULL, 0, 0},   {"gpu_shared_avg_mut", 0, NULL, 0, 0},
    {"gpu_shared_avg_ut", 0, NULL, 0, 0}, {"ngpus_physical", 0, NULL, 0, 0},
};
struct gpuResourceValue gpuLoadRVs[NUM_GPU_LOAD_RVS] = {
    {"gpu_model", 0, NULL, 0, 0},  {"gpu_mode", 0, NULL, 0, 0},   {"gpu_temp", 0, NULL, 0, 0},
    {"gpu_ecc", 0, NULL, 0, 0},    {"gpu_ut", 0, NULL, 0, 0},     {"gpu_mut", 0, NULL, 0, 0},
    {"gpu_mtotal", 0, NULL, 0, 0}, {"gpu_mused", 0, NULL, 0, 0},  {"gpu_pstate", 0, NULL, 0, 0},
    {"gpu_status", 0, NULL, 0, 0}, {"gpu_error", 0, NULL, 0, 0},
};

void initAllRscHT(int count)
{
    h_initTab_(&allRscHT, 2 * count);
    allRscBuilt = true;
}

void freeAllRscHT(void)
{
    if (allRscBuilt)
        h_freeTab_(&allRscHT, HTAB_FREE_DATA);
    allRscBuilt = false;
}

int addRscNameValHT(const char *name, const char *value)
{
    if (name == NULL || value == NULL)
        return -1;
    if (!allRscBuilt)
        initAllRscHT(1);
    if (h_getEnt_(&allRscHT, name) != NULL) {
        fprintf(stderr, "Duplicate resource name(%s).Its value(%s) is ignored .\n", name, value);
        return -1;
    }
    char *copy = strdup(value);
    if (copy == NULL) {
        zoerrno = ZO_ERR_NO_MEM;
        return -1;
    }
    int isNew = 0;
    hEnt *ent = h_addEnt_(&allRscHT, name, &isNew);
    ent->data = copy;
    return 0;
}

char *getRscValHT(const char *name)
{
    if (!allRscBuilt || name == NULL)
        return NULL;
    hEnt *ent = h_getEnt_(&allRscHT, name);
    return ent != NULL ? (char *)ent->data : NULL;
}

int getNgpus(void)
{
    const char *v = getRscValHT("ngpus");
    return v != NULL ? atoi(v) : 0;
}

int fillAllRscHT(int total, struct rscNameValue *first, int nFirst, struct rscNameValueFormat *second, int nSecond,
                 int padding)
{
    freeAllRscHT();
    initAllRscHT(total);
    for (int i = 0; first != NULL && i < nFirst; i++)
        addRscNameValHT(first[i].name, first[i].value);
    for (int i = 0; second != NULL && i < nSecond; i++) {
        const struct rscNameValueFormat &r = second[i];
        if (r.name == NULL || r.value == NULL)
            continue;
        char text[RSC_TEXT_LEN];
        snprintf(text, sizeof(text), r.format != NULL ? r.format : "%s", r.value);
        int n = (int)strlen(r.name) + 1;
        if (padding == 0 || strlen(r.value) < strlen(r.name) + 2)
            snprintf(text, sizeof(text), " %*.*s", n, n, r.value);
        addRscNameValHT(r.name, text);
    }
    return 0;
}

void initGpuRscVal(struct gpuResourceValue *table, int n, int slots)
{
    for (int i = 0; i < n; i++) {
        table[i].values = slots > 0 ? (char **)calloc((size_t)slots, sizeof(char *)) : NULL;
        table[i].valueCount = table[i].values != NULL ? slots : 0;
        table[i].presentMask = 0;
        table[i].valid = 0;
    }
}

void freeGpuRscVal(struct gpuResourceValue *table, int n)
{
    for (int i = 0; i < n; i++) {
        for (int s = 0; table[i].values != NULL && s < table[i].valueCount; s++)
            free(table[i].values[s]);
        free(table[i].values);
        table[i].values = NULL;
        table[i].valueCount = 0;
        table[i].presentMask = 0;
        table[i].valid = 0;
    }
}

void resetGpuRscVal(struct gpuResourceValue *table, int n, int slots)
{
    freeGpuRscVal(table, n);
    initGpuRscVal(table, n, slots);
}

static std::string perGpuName(const char *name, int gpu)
{
    return std::string(name) + std::to_string(gpu);
}

void fillGpuRscVals(struct gpuResourceValue *table, int n, int ngpus, int mode)
{
    for (int e = 0; e < n; e++) {
        struct gpuResourceValue &rv = table[e];
        if (mode == GPU_RV_HOST_WIDE) {
            const char *v = getRscValHT(rv.name);
            if (rv.valueCount > 0 && rv.values[0] == NULL && v != NULL) {
                rv.values[0] = strdup(v);
                rv.presentMask = 1;
                rv.valid = 1;
            }
            continue;
        }
        int len = (int)strlen(rv.name);
        // The mask has a bit for each of the first 32 GPUs.
        for (int i = 0; i < ngpus && i < rv.valueCount && i < MASK_BITS; i++) {
            const char *v = getRscValHT(perGpuName(rv.name, i).c_str());
            char dash[RSC_TEXT_LEN];
            if (v == NULL) {
                snprintf(dash, sizeof(dash), "%*.*s", len + 3, len + 1, "-");
                v = dash;
            }
            free(rv.values[i]);
            rv.values[i] = strdup(v);
            rv.presentMask |= 1u << i;
            rv.valid = 1;
        }
        for (int i = 0; !rv.valid && i < GPU_INDEX_PROBE; i++)
            if (getRscValHT(perGpuName(rv.name, i).c_str()) != NULL)
                rv.valid = 1;
    }
}

void fillLovmekGpuRVs(struct gpuResourceValue **table, int *n, int *ngpus)
{
    resetGpuRscVal(gpuRVs, NUM_GPU_RVS, 1);
    fillGpuRscVals(gpuRVs, NUM_GPU_RVS, 1, GPU_RV_HOST_WIDE);
    *table = gpuRVs;
    *n = NUM_GPU_RVS;
    *ngpus = getNgpus();
}

void fillLovmekGpuloadRVs(struct gpuResourceValue **table, int *n, int *ngpus)
{
    int count = getNgpus();
    resetGpuRscVal(gpuLoadRVs, NUM_GPU_LOAD_RVS, count);
    fillGpuRscVals(gpuLoadRVs, NUM_GPU_LOAD_RVS, count, GPU_RV_PER_GPU);
    *table = gpuLoadRVs;
    *n = NUM_GPU_LOAD_RVS;
    *ngpus = count;
}

const char **getValidGpuRscHeaders(struct gpuResourceValue *table, int n)
{
    static const char **headers = NULL;
    const char **grown = (const char **)realloc(headers, (size_t)(n > 0 ? n + 1 : 1) * sizeof(char *));
    if (grown == NULL) {
        fprintf(stderr, "%s: %s() failed.", "getValidGpuRscHeaders()", "calloc");
        exit(-1);
    }
    headers = grown;
    int k = 0;
    for (int i = 0; i < n; i++)
        if (table[i].valid == 1)
            headers[k++] = table[i].name;
    headers[k] = NULL;
    return headers;
}

static int decimalDigits(int v)
{
    int d = 1;
    for (; v >= 10; v /= 10)
        d++;
    return d;
}

void displayGpuRscValues(struct gpuResourceValue *table, int n, int ngpus, int index, char flag1, char flag2)
{
    if (index < 0 || index >= MASK_BITS)
        return;
    for (int e = 0; e < n; e++) {
        const struct gpuResourceValue &rv = table[e];
        if (!(rv.presentMask & (1u << index)) || index >= rv.valueCount || rv.values[index] == NULL)
            continue;
        char text[RSC_TEXT_LEN];
        snprintf(text, sizeof(text), "%s", rv.values[index]);
        if ((flag1 || flag2) && text[0] != ' ')
            putchar(' ');
        if (ngpus >= 10)
            for (int b = decimalDigits(ngpus) - decimalDigits(index); b > 0; b--)
                putchar(' ');
        fputs(text, stdout);
    }
}
