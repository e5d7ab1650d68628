// JOB_NEW and JOB_MODIFY: one record, one reader and one writer for both
// types.
#ifndef ZUK_EVJOBNEW_H
#define ZUK_EVJOBNEW_H

#include "zuk.h"

#include <stdio.h>

int readJobNew(char *line, struct jobNewLog *rec);
// The stream form writes the newest layout; the line buffer's form writes
// the line that a reader of the header's version text reads back as it was
// written (NULL: the newest version).
int writeJobNew(FILE *fp, struct jobNewLog *rec);
int writeJobNew(struct evOut_ *out, struct jobNewLog *rec, const char *version);
void free_jobNewLog(struct jobNewLog *rec);
int cpJobNewEvent(struct jobNewLog *dst, const struct jobNewLog *src);

#endif
