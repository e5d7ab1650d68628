// Provisioning records: a provisioning request begun and ended
// (JOB_PROVISION_START, JOB_PROVISION_END) and the state of the hosts
// provisioned for a job (JOB_PROV_HOST); the start and host records may
// carry the job's start record.
#ifndef ZUK_EVPROVISION_H
#define ZUK_EVPROVISION_H

#include "zuk.h"

#include <stdio.h>

int readJobProvHostLog(char *line, struct jobProvHostLog *rec);
int writeJobProvHostLog(FILE *fp, struct jobProvHostLog *rec);
int writeJobProvHostLog(struct evOut_ *out, struct jobProvHostLog *rec);
void freeJobProvHostLog(struct jobProvHostLog *rec);

int readJobProvisionStart(char *line, struct jobProvisionStartLog *rec);
int writeJobProvisionStart(FILE *fp, struct jobProvisionStartLog *rec);
int writeJobProvisionStart(struct evOut_ *out, struct jobProvisionStartLog *rec);
void freeJobProvisionStartLog(struct jobProvisionStartLog *rec);

int readJobProvisionEnd(char *line, struct jobProvisionEndLog *rec);
int writeJobProvisionEnd(FILE *fp, struct jobProvisionEndLog *rec);
int writeJobProvisionEnd(struct evOut_ *out, struct jobProvisionEndLog *rec);
void freeJobProvisionEndLog(struct jobProvisionEndLog *rec);

#endif
