// Checkpoints and migrations of jobs: CHKPNT, MIG and MIG_TIMEOUT.
#ifndef ZUK_EVCHKPNT_H
#define ZUK_EVCHKPNT_H

#include "zuk.h"

#include <stdio.h>

int readChkpnt(char *line, struct chkpntLog *rec);
int writeChkpnt(FILE *fp, struct chkpntLog *rec);
void freeChkpntLog(struct chkpntLog *rec);
int cpchkpntEvent(struct chkpntLog *dst, const struct chkpntLog *src);

int readMig(char *line, struct migJobLog *rec);
int writeMig(FILE *fp, struct migJobLog *rec);
void free_migJobLog(struct migJobLog *rec);
int cpmigEvent(struct migJobLog *dst, const struct migJobLog *src);

int readJobMigTimeout(char *line, struct jobMigTimeoutLog *rec);
int writeJobMigTimeout(FILE *fp, struct jobMigTimeoutLog *rec);
void free_jobMigTimeoutLog(struct jobMigTimeoutLog *rec);

#endif
