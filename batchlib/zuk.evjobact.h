// What the master did to a job: signals and signal actions, forced runs,
// cleaning, requeueing, exceptions, attribute setting and the execution of
// the job on its hosts.
#ifndef ZUK_EVJOBACT_H
#define ZUK_EVJOBACT_H

#include "zuk.h"

#include <stdio.h>

// Declares how the records of job actions are read from an event line, written back, copied and
// freed. Each writer has two overloads under one name, one for a stdio stream and one for an
// evOut_, chosen by the type of the first argument. Records that own memory have a free function,
// which is due after a read or copy even if that failed partway; the requeue, exception and
// attribute records own nothing and have none.
int readJobSignal(char *line, struct signalLog *rec);
int writeJobSignal(FILE *fp, struct signalLog *rec);
// With two pointer overloads, a bare NULL as the first argument would be ambiguous.
int writeJobSignal(struct evOut_ *out, struct signalLog *rec);
void freeSignalLog(struct signalLog *rec);
// Overwrites dst without freeing it, so a record in use must be freed first.
int cpsignalEvent(struct signalLog *dst, const struct signalLog *src);

int readJobSigAct(char *line, struct jobSigActLog *rec);
int writeJobSigAct(FILE *fp, struct jobSigActLog *rec);
int writeJobSigAct(struct evOut_ *out, struct jobSigActLog *rec);
void freeJobSigActLog(struct jobSigActLog *rec);
int cpSigActEvent(struct jobSigActLog *dst, const struct jobSigActLog *src);

int readJobForce(char *line, struct jobForceLog *rec);
int writeJobForce(FILE *fp, struct jobForceLog *rec);
int writeJobForce(struct evOut_ *out, struct jobForceLog *rec);
void freeJobForceLog(struct jobForceLog *rec);
int cpJobForceRequestEvent(struct jobForceLog *dst, const struct jobForceLog *src);

int readJobClean(char *line, struct jobCleanLog *rec);
int writeJobClean(FILE *fp, struct jobCleanLog *rec);
int writeJobClean(struct evOut_ *out, struct jobCleanLog *rec);
void freeJobCleanLog(struct jobCleanLog *rec);
// Passes on the code of the range copy when that fails.
int cpJobCleanEvent(struct jobCleanLog *dst, const struct jobCleanLog *src);

int readJobRequeue(char *line, struct jobRequeueLog *rec);
int writeJobRqueue(FILE *fp, struct jobRequeueLog *rec);
int writeJobRqueue(struct evOut_ *out, struct jobRequeueLog *rec);
// A plain struct assignment; dst needs no freeing afterwards.
int cpJobRequeueEvent(struct jobRequeueLog *dst, const struct jobRequeueLog *src);

int readJobException(char *line, struct jobExceptionLog *rec);
int writeJobException(FILE *fp, struct jobExceptionLog *rec);
int writeJobException(struct evOut_ *out, struct jobExceptionLog *rec);
int cpJobExceptionEvent(struct jobExceptionLog *dst, const struct jobExceptionLog *src);

int readJobAttrSet(char *line, struct jobAttrSetLog *rec);
int writeJobAttrSet(FILE *fp, struct jobAttrSetLog *rec);
int writeJobAttrSet(struct evOut_ *out, struct jobAttrSetLog *rec);
int cpJobAttrSetEvent(struct jobAttrSetLog *dst, const struct jobAttrSetLog *src);

// Presets the run limit, backfill duration and next status number, so clearing rec after the call
// would lose those defaults.
int readJobExecute(char *line, struct jobExecuteLog *rec);
int writeJobExecute(FILE *fp, struct jobExecuteLog *rec);
int writeJobExecute(struct evOut_ *out, struct jobExecuteLog *rec);
void freeJobExecuteLog(struct jobExecuteLog *rec);
int cpJobExecuteEvent(struct jobExecuteLog *dst, const struct jobExecuteLog *src);

#endif
