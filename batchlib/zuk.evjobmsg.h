// Messages posted to jobs: JOB_MSG and JOB_MSG_ACK, JOB_EXT_MSG and the
// data attached to it, JOB_ATTA_DATA.
#ifndef ZUK_EVJOBMSG_H
#define ZUK_EVJOBMSG_H

#include "zuk.h"

#include <stdio.h>

int readJobMsg(char *line, struct jobMsgLog *rec);
int readJobMsgAck(char *line, struct jobMsgLog *rec);
int writeJobMsg(FILE *fp, struct jobMsgLog *rec);
int writeJobMsg(struct evOut_ *out, struct jobMsgLog *rec);
int writeJobMsgAck(FILE *fp, struct jobMsgLog *rec);
int writeJobMsgAck(struct evOut_ *out, struct jobMsgLog *rec);
void freeJobMsgLog(struct jobMsgLog *rec);
int cpJobMsgEvent(struct jobMsgLog *dst, const struct jobMsgLog *src);

// Both clear bit 0x4 of options: it tells that notify_level follows.
int readJobExternalMsg(char *line, struct jobExternalMsgLog *rec);
int writeJobExternalMsg(FILE *fp, struct jobExternalMsgLog *rec);
int writeJobExternalMsg(struct evOut_ *out, struct jobExternalMsgLog *rec);
int readJobAttaData(char *line, struct jobExternalMsgLog *rec);
int writeJobAttaData(FILE *fp, struct jobExternalMsgLog *rec);
int writeJobAttaData(struct evOut_ *out, struct jobExternalMsgLog *rec);
void freeJobExternalMsgLog(struct jobExternalMsgLog *rec);
int cpJobExternalMsgEvent(struct jobExternalMsgLog *dst, const struct jobExternalMsgLog *src);
int cpJobAttaDataEvent(struct jobExternalMsgLog *dst, const struct jobExternalMsgLog *src);

#endif
