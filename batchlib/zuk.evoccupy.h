// Requests of a job to occupy hosts of other clusters, and the vacating of
// hosts: JOB_OCCUPY_REQ and JOB_VACATED.
#ifndef ZUK_EVOCCUPY_H
#define ZUK_EVOCCUPY_H

#include "zuk.h"

#include <stdio.h>

int readJobOccupyReq(char *line, struct jobOccupyReqLog *rec);
int writeJobOccupyReq(FILE *fp, struct jobOccupyReqLog *rec);
int writeJobOccupyReq(struct evOut_ *out, struct jobOccupyReqLog *rec);
void freeJobOccupyReqLog(struct jobOccupyReqLog *rec);
int cpJobOccupyReqEvent(struct jobOccupyReqLog *dst, const struct jobOccupyReqLog *src);

// The callbacks of the request queue. Compare: mode 0 matches the job id
// carried in the key pointer's value, sign-widened from 32 bits, against
// execJid; mode 1 compares the key text with execCluster as strcmp does;
// 0 is a match. Destroy: the request with its names.
int occupyReqCompare(void *key, void *req, void *mode);
void occupyReqDestroy(void *req);

int readJobVacated(char *line, struct jobVacatedLog *rec);
int writeJobVacated(FILE *fp, struct jobVacatedLog *rec);
int writeJobVacated(struct evOut_ *out, struct jobVacatedLog *rec);
int cpJobVacatedEvent(struct jobVacatedLog *dst, const struct jobVacatedLog *src);

#endif
