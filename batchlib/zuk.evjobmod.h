// JOB_MODIFY2: one modification of jobs, its option words saying which
// submission fields it carries.
#ifndef ZUK_EVJOBMOD_H
#define ZUK_EVJOBMOD_H

#include "zuk.h"

#include <stdio.h>

int readJobMod(char *line, struct jobMod2Log *rec);
int writeJobMod(FILE *fp, struct jobMod2Log *rec);
int writeJobMod(struct evOut_ *out, struct jobMod2Log *rec);
void freeJobMod2Log(struct jobMod2Log *rec);
int cpJobModEvent(struct jobMod2Log *dst, const struct jobMod2Log *src);

#endif
