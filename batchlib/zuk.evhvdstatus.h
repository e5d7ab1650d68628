// Status records of the execution daemon: HVD_JOB_STATUS, the full reports
// HVD_UNREPORTED_STATUS and HVD_ASYNC_JOB_STATUS_REQ, and the reply to the
// asynchronous request (HVD_ASYNC_JOB_STATUS_REPLY).
#ifndef ZUK_EVHVDSTATUS_H
#define ZUK_EVHVDSTATUS_H

#include "zuk.h"

#include <stdio.h>

// Declares the readers, writers and releases for the daemon's status records, with a copy for the
// plain job status. Readers fill a caller's record from the text of a line and return 0 or an
// error code. The FILE writers pass the record to the evOut_ writers, so a change of fields
// belongs in those.
int readHvdJobStatus(char *line, struct hvdJobStatusLog *rec);
int writeHvdJobStatus(FILE *fp, struct hvdJobStatusLog *rec);
int writeHvdJobStatus(struct evOut_ *out, struct hvdJobStatusLog *rec);
void freeHvdJobStatusLog(struct hvdJobStatusLog *rec);
// Not a full copy: the host list and all that follows it in the struct are left alone in dst.
int cphvdJobStatusEvent(struct hvdJobStatusLog *dst, const struct hvdJobStatusLog *src);

int readHvdUnreportedStatus(char *line, struct hvdUnreportedStatusLog *rec);
int writeHvdUnreportedStatus(FILE *fp, struct hvdUnreportedStatusLog *rec);
int writeHvdUnreportedStatus(struct evOut_ *out, struct hvdUnreportedStatusLog *rec);
// Call it after a failed read too, since strings and lists read before the fault stay in the
// record.
void freeHvdUnreportedStatusLog(struct hvdUnreportedStatusLog *rec);

int readHvdAsyncJobStatusReq(char *line, struct hvdAsyncJobStatusReqLog *rec);
int writeHvdAsyncJobStatusReq(FILE *fp, struct hvdAsyncJobStatusReqLog *rec);
int writeHvdAsyncJobStatusReq(struct evOut_ *out, struct hvdAsyncJobStatusReqLog *rec);
void freeHvdAsyncJobStatusReqLog(struct hvdAsyncJobStatusReqLog *rec);

int readHvdAsyncJobStatusReply(char *line, struct hvdAsyncJobStatusReplyLog *rec);
int writeHvdAsyncJobStatusReply(FILE *fp, struct hvdAsyncJobStatusReplyLog *rec);
int writeHvdAsyncJobStatusReply(struct evOut_ *out, struct hvdAsyncJobStatusReplyLog *rec);

#endif
