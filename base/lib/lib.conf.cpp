// Cluster configuration records: the process-wide result of a cluster-file
// read and the cluster and host records that the load-information client
// also fills. Init empties a record in place; free releases what it owns.
#include <stdlib.h>
#include <string.h>

#include "zo.h"
#include "lib.conf.h"

struct clusterInfo clinfo;
struct clusterConf *cConf = NULL;

void initClusterInfo(struct clusterInfo *cl)
{
    if (cl == NULL)
        return;
    cl->clusterName[0] = '\0';
    cl->masterName[0] = '\0';
    cl->managerName[0] = '\0';
    cl->description[0] = '\0';
    cl->status = 0;
    cl->managerId = 0;
    cl->numServers = 0;
    cl->numClients = 0;
    cl->nResources = 0;
    cl->resources = NULL;
    cl->nTypes = 0;
    cl->hostTypes = NULL;
    cl->nModels = 0;
    cl->hostModels = NULL;
    cl->nAdmins = 0;
    cl->adminIds = NULL;
    cl->admins = NULL;
}

// Frees the strings of a list, leaving the array itself to its owner.
static void freeNames(char **names, int n)
{
    if (names == NULL)
        return;
    for (int i = 0; i < n; i++) {
        free(names[i]);
        names[i] = NULL;
    }
}

void freeClusterInfo(struct clusterInfo *cl)
{
    if (cl == NULL)
        return;
    freeNames(cl->resources, cl->nResources);
    freeNames(cl->hostTypes, cl->nTypes);
    freeNames(cl->hostModels, cl->nModels);
    freeNames(cl->admins, cl->nAdmins);
    free(cl->admins);
    cl->admins = NULL;
    free(cl->adminIds);
    cl->adminIds = NULL;
    // Nothing is left to count once both administrator arrays are gone.
    cl->nAdmins = 0;
}

void initHostInfo(struct hostInfo *host)
{
    if (host == NULL)
        return;
    memset(host, 0, sizeof(*host));
}

void freeHostInfo(struct hostInfo *host)
{
    if (host == NULL)
        return;
    free(host->hostType);
    host->hostType = NULL;
    free(host->hostModel);
    host->hostModel = NULL;
    freeNames(host->resources, host->nResources);
    free(host->resources);
    host->resources = NULL;
    host->nResources = 0;
    free(host->windows);
    host->windows = NULL;
    free(host->busyThreshold);
    host->busyThreshold = NULL;
    host->numIndx = 0;
    xtree_destroy(host->topology);
    host->topology = NULL;
}
