// Test double of the cluster-name query of the load-information client.
#include "doubles.h"

const char *double_clusterName = "cluster1";
int double_clusterNameCalls = 0;

char *zo_getclustername(void)
{
    static char name[ZO_CLUSTER_NAME_LEN];
    double_clusterNameCalls++;
    if (double_clusterName == NULL) {
        zoerrno = ZOE_VORN_DOWN;
        return NULL;
    }
    snprintf(name, sizeof(name), "%s", double_clusterName);
    return name;
}
