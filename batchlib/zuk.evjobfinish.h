// The JOB_FINISH record and the TASK_FINISH record that carries the head of
// a finish line and the task's own fields.
#ifndef ZUK_EVJOBFINISH_H
#define ZUK_EVJOBFINISH_H

#include "zuk.h"

#include <stdio.h>

int readJobFinish(char *line, struct jobFinishLog *rec, int eventTime);
int writeJobFinish(FILE *fp, struct jobFinishLog *rec);
int writeJobFinish(struct evOut_ *out, struct jobFinishLog *rec);
void freeJobFinishLog(struct jobFinishLog *rec);
int cpJobFinishEvent(struct jobFinishLog *dst, const struct jobFinishLog *src);

int readTaskFinish(char *line, struct taskFinishLog *rec, int eventTime);
int writeTaskFinish(FILE *fp, struct taskFinishLog *rec);
int writeTaskFinish(struct evOut_ *out, struct taskFinishLog *rec);
void freeTaskFinishLog(struct taskFinishLog *rec);

#endif
