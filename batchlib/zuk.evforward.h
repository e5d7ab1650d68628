// Jobs forwarded to other clusters and the acknowledgements that come back:
// JOB_FORWARD, JOB_ACCEPTACK and JOB_STAT_ACK.
#ifndef ZUK_EVFORWARD_H
#define ZUK_EVFORWARD_H

#include "zuk.h"

#include <stdio.h>

int readJobForward(char *line, struct jobForwardLog *rec);
int writeJobForward(FILE *fp, struct jobForwardLog *rec);
int writeJobForward(struct evOut_ *out, struct jobForwardLog *rec);
void freeJobForwardLog(struct jobForwardLog *rec);
int cpJobForwardEvent(struct jobForwardLog *dst, const struct jobForwardLog *src);

int readJobAcceptAck(char *line, struct jobAcceptAckLog *rec);
int writeJobAcceptAck(FILE *fp, struct jobAcceptAckLog *rec);
int writeJobAcceptAck(struct evOut_ *out, struct jobAcceptAckLog *rec);
void freeJobAcceptAckLog(struct jobAcceptAckLog *rec);
int cpJobAcceptAckEvent(struct jobAcceptAckLog *dst, const struct jobAcceptAckLog *src);

int readStatusAck(char *line, struct statusAckLog *rec);
int writeStatusAck(FILE *fp, struct statusAckLog *rec);
int writeStatusAck(struct evOut_ *out, struct statusAckLog *rec);
void freeStatusAckLog(struct statusAckLog *rec);
int cpstatusAckEvent(struct statusAckLog *dst, const struct statusAckLog *src);

#endif
