// A cluster for the queue and host file readers: four load indices (r15s,
// r1m, ut, mem; the first two increasing), two consumable resources, one
// host model and two clusters. Free of the test framework, so that the
// fuzz targets share it.
#ifndef TESTS_QUEUE_CLUSTER_H
#define TESTS_QUEUE_CLUSTER_H

#include <stdio.h>

#include "zo.h"

struct QueueCluster {
    struct resItem res[6] = {};
    struct zoInfo info = {};
    char *names[2] = {(char *)"c1", (char *)"c2"};
    struct sharedConf shared = {};
    struct clusterConf cluster = {};
    QueueCluster()
    {
        const char *rows[] = {"r15s", "r1m", "ut", "mem", "ngpus", "licence"};
        for (int i = 0; i < 6; i++) {
            snprintf(res[i].name, sizeof res[i].name, "%s", rows[i]);
            res[i].valueType = ZO_RES_NUMERIC;
            res[i].flags = i < 4 ? RESF_DYNAMIC | RESF_BUILTIN : 0;
        }
        info.nRes = 6;
        info.resTable = res;
        info.numIndx = 4;
        info.nModels = 1;
        snprintf(info.hostModels[0], sizeof info.hostModels[0], "%s", "fast");
        info.cpuFactor[0] = 2.0f;
        shared.clusterCount = 2;
        shared.clusterNames = names;
    }
};

#endif
