// The JOB_START record (also PRE_EXEC_START and JOB_ROUTE) and the two start
// acceptance records.
#ifndef ZUK_EVJOBSTART_H
#define ZUK_EVJOBSTART_H

#include "zuk.h"

#include <stdio.h>

int readJobStart(char *line, struct jobStartLog *rec);
// As readJobStart, with the cursor left where the start record ends.
int readJobStartAt_(char **cursor, struct jobStartLog *rec);
int writeJobStart(FILE *fp, struct jobStartLog *rec);
int writeJobStart(struct evOut_ *out, struct jobStartLog *rec);
int writeJobStart_ex(FILE *fp, struct jobStartLog *rec, int newline);
int writeJobStart_ex(struct evOut_ *out, struct jobStartLog *rec, int newline);
void freeJobStartLog(struct jobStartLog *rec);
int cpJobStartEvent(struct jobStartLog *dst, const struct jobStartLog *src);

int readJobStartAccept(char *line, struct jobStartAcceptLog *rec);
int writeJobStartAccept(FILE *fp, struct jobStartAcceptLog *rec);
int writeJobStartAccept(struct evOut_ *out, struct jobStartAcceptLog *rec);
void freeJobStartAcceptLog(struct jobStartAcceptLog *rec);
int cpJobStartAcceptEvent(struct jobStartAcceptLog *dst, const struct jobStartAcceptLog *src);

// The quoted affinity field of the start, finish and resize lines: "" for
// no allocation, else the allocation's text form.
int putAffinityField_(FILE *fp, const struct affinityAlloc4JobData *affinity);
int putAffinityField_(struct evOut_ *out, const struct affinityAlloc4JobData *affinity);
// Its reader: an empty text leaves *affinity NULL; a text the allocation
// parser refuses gives 46 (55 when it ran out of memory).
int readAffinityField_(char **cp, struct affinityAlloc4JobData **affinity);
// The network allocations of the start and finish lines: the count, then
// per entry the quoted id and its window count.
int readNetworkField_(char **cp, int *count, struct networkAlloc **network);
// The storage entries of the start and finish lines: a count that need
// not be there (0 then, no failure; a count not above 0 is kept as read),
// then the quoted entries, an empty one kept as NULL.
int readStorageField_(char **cp, int *count, char ***storage);

int readHvdJobStartAccept(char *line, struct hvdJobStartAcceptLog *rec);
int writeHvdJobStartAccept(FILE *fp, struct hvdJobStartAcceptLog *rec);
int writeHvdJobStartAccept(struct evOut_ *out, struct hvdJobStartAcceptLog *rec);

#endif
