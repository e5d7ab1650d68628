// The JOB_STATUS record.
#ifndef ZUK_EVJOBSTATUS_H
#define ZUK_EVJOBSTATUS_H

#include "zuk.h"

#include <stdio.h>

int readJobStatus(char *line, struct jobStatusLog *rec);
int writeJobStatus(FILE *fp, struct jobStatusLog *rec);
int writeJobStatus(struct evOut_ *out, struct jobStatusLog *rec);
void freeJobStatusLog(struct jobStatusLog *rec);
int cpJobStatusEvent(struct jobStatusLog *dst, const struct jobStatusLog *src);

// The GPU usage list of the status and finish lines: the count (kept as
// read when not positive), then per entry the host and its quoted pairs.
// The first value of an entry joins the usage of the first host of that
// name as one more HOST_GPU_USAGE pair.
int readGpuUsage_(char **cp, int *count, struct gRusage **gpus, int numHosts,
                  struct hostRusage *hosts);
// A deep copy of such a list into an empty destination; 55 when memory
// runs out (the entries copied so far stay, counted).
int copyGpuUsage_(int *dstCount, struct gRusage **dst, int count, const struct gRusage *src);
// Room for pairs (above 0) extension pairs of a host's usage, counted; 55
// when memory runs out.
int allocHostPairs_(struct hostRusage *host, int pairs);

#endif
