// The JOB_ACCEPT record of a job accepted from another cluster.
#ifndef ZUK_EVACCEPT_H
#define ZUK_EVACCEPT_H

#include "zuk.h"

#include <stdio.h>

int readJobAccept(char *line, struct jobAcceptLog *rec);
int writeJobAccept(FILE *fp, struct jobAcceptLog *rec);
int writeJobAccept(struct evOut_ *out, struct jobAcceptLog *rec);
void freeJobAcceptLog(struct jobAcceptLog *rec);
int cpJobAcceptEvent(struct jobAcceptLog *dst, const struct jobAcceptLog *src);

#endif
