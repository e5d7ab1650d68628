// The binding of a host's tasks as environment variables: the batch CPU and
// memory lists, the per-task CPU lists and memory switch of the MPI
// runtime, a default thread count and one GPU visibility variable per
// task from the fan-out's GPU task list.
#ifndef ZUK_AFFENV_H
#define ZUK_AFFENV_H

#include "zuk.h"

#include <stdint.h>

#define AFF_CPU_WORDS 128       // CPU ids 0 to 4095
#define AFF_NUMA_WORDS 64       // NUMA ids 0 to 2047

struct affInfo {
    int valid;
    uint32_t cpuMask[AFF_CPU_WORDS];
    uint32_t numaMask[AFF_NUMA_WORDS];
    uint32_t maxMemPolicy;
};

char *getAffBindList(const uint32_t *words, int count);
struct affInfo *getAffInfo(int count, const struct taskAffSpec *specs);
struct affInfo *setZUKAffEnv(int count, const struct taskAffSpec *specs);
void setMPIAffEnv(int count, const struct taskAffSpec *specs, void *unused);
int isAffJobfromFanoutInfo(const struct fanoutHostSpec *spec, const char *host);
int getCpusandNumasList(const struct affInfo *info, char **cpus, char **numas);
int setGPUEnvFromAlloc(const char *taskList);
int setGPUEnv4Tasks(const struct fanoutHostSpec *spec);
int setGPUEnv4OrigTasks(const struct fanoutHostSpec *spec);
int setGPUEnv4Tasks(const struct fanoutInfo *info);
int setGPUEnv4OrigTasks(const struct fanoutInfo *info);
int resetAffBind(void);
int doAffBind(void *a, void *b, void *c);

#endif
