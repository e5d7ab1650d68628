// Job ids and clusters: a cluster named by -m takes over every job id of the
// command line, and each record read is matched against the requested ids
// (by whole id or by job number, the earliest id on the command line first).
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.misc.h"
#include "lib.table.h"
#include "lib.words.h"

#define MAX_EXPANDED_HOSTS 512

int clusterSpecified = 0;
struct localIdandCluster *localIdandClusterArray = NULL;
int numLocalIdandCluster = 0;
struct srcIdandCluster *srcIdandClusterArray = NULL;
int numSrcIdandCluster = 0;
int *numJobs = NULL;
int foundJids = 0;

void substituteClusterName(char ***sourceClusterName, const char *hostName)
{
    if (sourceClusterName == NULL || *sourceClusterName == NULL || hostName == NULL)
        return;
    char *text = putstr_(hostName);
    if (text == NULL)
        return;
    char **hosts = NULL;
    int numHosts = 0;
    char *cursor = text;
    for (char *word; (word = getNextWord2_(&cursor)) != NULL;) {
        int err = 0;
        if (expandCondensedHosts_r(word, &numHosts, MAX_EXPANDED_HOSTS, &err, &hosts) < 0) {
            freeStrings_(hosts, numHosts);
            free(text);
            return;
        }
    }
    free(text);

    const char *cluster = NULL;
    for (int i = 0; i < numHosts && cluster == NULL; i++)
        if (zo_isclustername(hosts[i]) > 0)
            cluster = hosts[i];
    if (cluster != NULL) {
        clusterSpecified = 1;
        char **old = *sourceClusterName;
        int n = 0;
        while (old[n] != NULL)
            n++;
        char **list = (char **)calloc((size_t)n + 1, sizeof(char *));
        int made = 0;
        for (; list != NULL && made < n; made++)
            if ((list[made] = putstr_(cluster)) == NULL)
                break;
        if (list != NULL && made == n) {
            freeStrings_(old, n);
            *sourceClusterName = list;
        } else {
            freeStrings_(list, made);
        }
    }
    freeStrings_(hosts, numHosts);
}

/* ---- The requested-id filter ---------------------------------------------- */

// Lookup tables over the two id tables: each id (with its cluster for the
// source table) to its first position, built on first use.
static hTab localIndex, srcIndex;
static const void *indexedLocal = NULL, *indexedSrc = NULL;
static int indexedLocalCount = -1, indexedSrcCount = -1;

void resetSkipJobIndex(void)
{
    if (indexedLocalCount >= 0)
        h_freeTab_(&localIndex, HTAB_KEEP_DATA);
    if (indexedSrcCount >= 0)
        h_freeTab_(&srcIndex, HTAB_KEEP_DATA);
    indexedLocal = indexedSrc = NULL;
    indexedLocalCount = indexedSrcCount = -1;
}

static void srcKey(char *key, size_t size, int64_t id, const char *cluster)
{
    snprintf(key, size, "%llx %s", (unsigned long long)id, cluster != NULL ? cluster : "");
}

static void buildIndexes(void)
{
    if (indexedLocal == localIdandClusterArray && indexedLocalCount == numLocalIdandCluster &&
        indexedSrc == srcIdandClusterArray && indexedSrcCount == numSrcIdandCluster)
        return;
    resetSkipJobIndex();
    h_initTab_(&localIndex, 2 * numLocalIdandCluster);
    for (int i = 0; i < numLocalIdandCluster; i++) {
        int isNew = 0;
        hEnt *e = h_addEntByNumber(&localIndex, (uint64_t)localIdandClusterArray[i].jobId, &isNew);
        if (isNew)
            e->data = (void *)(intptr_t)(i + 1);
    }
    h_initTab_(&srcIndex, 2 * numSrcIdandCluster);
    for (int i = 0; i < numSrcIdandCluster; i++) {
        char key[128 + ZO_CLUSTER_NAME_LEN];
        srcKey(key, sizeof(key), srcIdandClusterArray[i].jobId, srcIdandClusterArray[i].clusterName);
        int isNew = 0;
        hEnt *e = h_addEnt_(&srcIndex, key, &isNew);
        if (isNew)
            e->data = (void *)(intptr_t)(i + 1);
    }
    indexedLocal = localIdandClusterArray;
    indexedLocalCount = numLocalIdandCluster;
    indexedSrc = srcIdandClusterArray;
    indexedSrcCount = numSrcIdandCluster;
}

// The job number of an id as an id of its own: the low word, -1 for the
// all-ones id.
static int64_t jobNumberId(int64_t id)
{
    return id == -1 ? -1 : (int64_t)(int32_t)(uint32_t)id;
}

static int position(hEnt *e)
{
    return e != NULL ? (int)(intptr_t)e->data - 1 : -1;
}

// The earlier of two positions, -1 for none.
static int earlierPos(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return a < b ? a : b;
}

int skip_job_ids(int64_t jobId, int64_t srcJobId, const char *srcCluster, char **sourceClusterName)
{
    if (sourceClusterName == NULL || numJids == 0)
        return 1;
    buildIndexes();
    int answer = 1;
    int pos = earlierPos(position(h_getEntByNumber(&localIndex, (uint64_t)jobId)),
                      position(h_getEntByNumber(&localIndex, (uint64_t)jobNumberId(jobId))));
    if (pos >= 0) {
        numJobs[localIdandClusterArray[pos].index]++;
        if (localIdandClusterArray[pos].jobId == jobId)
            foundJids++;
        answer = 0;
    }
    if (srcCluster == NULL)
        return answer;
    const char *local = zo_getclustername();
    if (srcCluster[0] != '\0' && local != NULL && strcmp(srcCluster, local) == 0)
        return answer;
    char key[128 + ZO_CLUSTER_NAME_LEN], numKey[128 + ZO_CLUSTER_NAME_LEN];
    srcKey(key, sizeof(key), srcJobId, srcCluster);
    srcKey(numKey, sizeof(numKey), jobNumberId(srcJobId), srcCluster);
    pos = earlierPos(position(h_getEnt_(&srcIndex, key)), position(h_getEnt_(&srcIndex, numKey)));
    if (pos < 0)
        return answer;
    numJobs[srcIdandClusterArray[pos].index]++;
    if (srcIdandClusterArray[pos].jobId == srcJobId)
        foundJids++;
    return 0;
}

int skip_job(const struct jobInfoEnt *job, char **sourceClusterName)
{
    return skip_job_ids(job->jobId, job->srcJobId, job->srcCluster, sourceClusterName);
}
