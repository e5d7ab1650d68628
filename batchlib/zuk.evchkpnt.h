// Checkpoints and migrations of jobs: CHKPNT, MIG and MIG_TIMEOUT.
#ifndef ZUK_EVCHKPNT_H
#define ZUK_EVCHKPNT_H

#include "zuk.h"

#include <stdio.h>

// Declares the readers, writers and releases of three job records, with deep copies for
// checkpoints and migrations. Readers and writers give 0 on success. A copy gives -1 for a null
// argument and ZUKE_NO_MEM when a duplicate fails, and its result is released like a record that
// was read.
int readChkpnt(char *line, struct chkpntLog *rec);
int writeChkpnt(FILE *fp, struct chkpntLog *rec);
int writeChkpnt(struct evOut_ *out, struct chkpntLog *rec);
void freeChkpntLog(struct chkpntLog *rec);
int cpchkpntEvent(struct chkpntLog *dst, const struct chkpntLog *src);

int readMig(char *line, struct migJobLog *rec);
int writeMig(FILE *fp, struct migJobLog *rec);
int writeMig(struct evOut_ *out, struct migJobLog *rec);
void free_migJobLog(struct migJobLog *rec);
int cpmigEvent(struct migJobLog *dst, const struct migJobLog *src);

int readJobMigTimeout(char *line, struct jobMigTimeoutLog *rec);
int writeJobMigTimeout(FILE *fp, struct jobMigTimeoutLog *rec);
int writeJobMigTimeout(struct evOut_ *out, struct jobMigTimeoutLog *rec);
void free_jobMigTimeoutLog(struct jobMigTimeoutLog *rec);

#endif
