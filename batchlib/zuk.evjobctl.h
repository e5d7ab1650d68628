// Readers and writers of the event records of what the master did, or has
// still to do, to a job.
#ifndef ZUK_EVJOBCTL_H
#define ZUK_EVJOBCTL_H

#include "zuk.h"

#include <stdio.h>

int readUnfulfill(char *line, struct unfulfillLog *rec);
int writeUnfulfill(FILE *fp, struct unfulfillLog *rec);
int writeUnfulfill(struct evOut_ *out, struct unfulfillLog *rec);

#endif
