// The job filter of the history walks and the record loop that the file
// and the analytics-service readers share.
#ifndef ZUK_EVJOBS_H
#define ZUK_EVJOBS_H

#include "zuk.h"

// Requested jobs and the optional cluster filter (all three arrays NULL,
// or numJobs entries each).
struct jobFilter_ {
    int numJobs;
    int64_t *jobIds;
    char **clusterNames;
    struct localJobIdList *localJobIds;
    char **origClusterNames;
};

// The room a local-id list grows by when full.
#define LOCAL_JOBID_STEP 100

// 1 when the record of the type whose body (the text after the event time)
// is given belongs to a requested job, 0 to skip it.
int checkJobEventAndJobId(char *body, int type, int numJobs, int64_t *jobIds, char **clusterNames,
                          struct localJobIdList *localJobIds, char **origClusterNames);

// The next line of a source, NULL with the batch error number set.
typedef char *(*jobLineSource_)(void *from);

// The next record of a requested job from the source into own's record
// (renewed first); NULL with the batch error number. Scrambled lines unscramble.
struct ownedEventRec_;
struct eventRec *nextJobRecord_(struct ownedEventRec_ *own, jobLineSource_ next, void *from,
                                int *lineNum, const struct jobFilter_ *filter, const char *fn);

#endif
