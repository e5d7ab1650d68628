// The data staging record (JOB_DATA_STAGE).
#ifndef ZUK_EVSTAGE_H
#define ZUK_EVSTAGE_H

#include "zuk.h"

#include <stdio.h>

int readJobDataStage(char *line, struct jobDataStageLog *rec);
int writeJobDataStage(FILE *fp, struct jobDataStageLog *rec);
int writeJobDataStage(struct evOut_ *out, struct jobDataStageLog *rec);
void freeJobDataStageLog(struct jobDataStageLog *rec);

#endif
