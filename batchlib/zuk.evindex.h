// The job-id index of the rotated event files: per file, its time and the
// job ids its job events name, so that a search for a few jobs can skip the
// files that hold nothing about them.
#ifndef ZUK_EVINDEX_H
#define ZUK_EVINDEX_H

#include "zuk.h"

#include <stdint.h>
#include <stdio.h>

#define JOBID_INDEX_MAGIC "#ZOR_JOBID_INDEX_FILE"
#define JOBID_INDEX_VERSION "10.108"
// The header line: its text, blank-padded, ends at byte 79 with a line feed.
#define JOBID_INDEX_HEADER_LEN 80
#define JOBID_INDEX_PER_LINE 10

// A reader of the index file, positioned by its caller after the header.
struct jobIdIndexReader {
    char fileName[4096];        // the caller's; not read here
    FILE *fp;
    int reserved1;
    int numFiles;               // the sections to consult
    int reserved2;
    int curSection;             // sections read so far
    long fileTime;              // the section read last
    int64_t minJobId;
    int64_t maxJobId;
    int numJobIds;
    int *jobIds;
};

// How a record body names its job: no id, the leading number, the second
// number, the leading number of the quoted job-id text, or the first of two
// numbers.
enum idPattern { ID_NONE, ID_FIRST, ID_SECOND, ID_QUOTED, ID_FIRST_OF_TWO };
// The pattern of the types the index knows.
enum idPattern jobIdPattern_(int type);
// The job id of the body by the pattern; 0 when the body lacks its numbers.
int scanJobId_(const char *body, enum idPattern pattern, int *jobId);

int updateJobIdIndexFile(const char *indexFile, const char *eventFileBase, int numFiles);
int getJobIdIndexFromEventFile(const char *path, struct sortIntList *list, long *fileTime);
int getJobIdFromEvent(const char *body, int type);
int writeJobIdIndexToIndexFile(FILE *fp, struct sortIntList *list, long fileTime);
// The number of the next rotated file naming one of the jobs, 0 for the
// live file once every section missed, -1 with the batch error number.
int getNextFileNumFromIndexS(struct jobIdIndexReader *reader, int numJobs, const int64_t *jobIds,
                             char **unused);

#endif
