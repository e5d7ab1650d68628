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
int writeJobStart_ex(FILE *fp, struct jobStartLog *rec, int newline);
void freeJobStartLog(struct jobStartLog *rec);
int cpJobStartEvent(struct jobStartLog *dst, const struct jobStartLog *src);

int readJobStartAccept(char *line, struct jobStartAcceptLog *rec);
int writeJobStartAccept(FILE *fp, struct jobStartAcceptLog *rec);
void freeJobStartAcceptLog(struct jobStartAcceptLog *rec);
int cpJobStartAcceptEvent(struct jobStartAcceptLog *dst, const struct jobStartAcceptLog *src);

// The quoted affinity field of the start, finish and resize lines: "" for
// no allocation, else the allocation's text form.
int putAffinityField_(FILE *fp, const struct affinityAlloc4JobData *affinity);

int readHvdJobStartAccept(char *line, struct hvdJobStartAcceptLog *rec);
int writeHvdJobStartAccept(FILE *fp, struct hvdJobStartAcceptLog *rec);

#endif
