// JOB_NEW and JOB_MODIFY: one record, one reader and one writer for both
// types; the JOB_MODIFY2 modification record.
#ifndef ZUK_EVJOBNEW_H
#define ZUK_EVJOBNEW_H

#include "zuk.h"

#include <stdio.h>

int readJobNew(char *line, struct jobNewLog *rec);
int writeJobNew(FILE *fp, struct jobNewLog *rec);
void free_jobNewLog(struct jobNewLog *rec);
int cpJobNewEvent(struct jobNewLog *dst, const struct jobNewLog *src);

int readJobMod(char *line, struct jobMod2Log *rec);
int writeJobMod(FILE *fp, struct jobMod2Log *rec);
void freeJobMod2Log(struct jobMod2Log *rec);
int cpJobModEvent(struct jobMod2Log *dst, const struct jobMod2Log *src);

#endif
