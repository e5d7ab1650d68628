// The JOB_STATUS record.
#ifndef ZUK_EVJOBSTATUS_H
#define ZUK_EVJOBSTATUS_H

#include "zuk.h"

#include <stdio.h>

int readJobStatus(char *line, struct jobStatusLog *rec);
int writeJobStatus(FILE *fp, struct jobStatusLog *rec);
void freeJobStatusLog(struct jobStatusLog *rec);
int cpJobStatusEvent(struct jobStatusLog *dst, const struct jobStatusLog *src);

#endif
