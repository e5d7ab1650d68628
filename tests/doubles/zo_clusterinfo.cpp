// Test double of the cluster query of the load-information client.
#include "doubles.h"

struct clusterInfo *double_clusterInfo = NULL;

struct clusterInfo *zo_clusterinfo(const char *, int *numClusters, char **, int, int)
{
    if (double_clusterInfo == NULL) {
        zoerrno = ZOE_VORN_DOWN;
        return NULL;
    }
    if (numClusters != NULL)
        *numClusters = 1;
    return double_clusterInfo;
}
