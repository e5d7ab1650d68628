// JOB_MODIFY2: one modification of jobs, its option words saying which
// submission fields it carries.
#ifndef ZUK_EVJOBMOD_H
#define ZUK_EVJOBMOD_H

#include "zuk.h"

#include <stdio.h>

int readJobMod(char *line, struct jobMod2Log *rec);
// The stream form writes the newest layout; the line buffer's form writes
// the line that a reader of the header's version text reads back as it was
// written (NULL: the newest version).
int writeJobMod(FILE *fp, struct jobMod2Log *rec);
int writeJobMod(struct evOut_ *out, struct jobMod2Log *rec, const char *version);
void freeJobMod2Log(struct jobMod2Log *rec);
int cpJobModEvent(struct jobMod2Log *dst, const struct jobMod2Log *src);

#endif
