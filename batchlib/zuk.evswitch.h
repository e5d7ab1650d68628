// JOB_SWITCH, JOB_SWITCH2 and JOB_MOVE: a job switched to another queue or
// moved within its queue, with the results in remote clusters.
#ifndef ZUK_EVSWITCH_H
#define ZUK_EVSWITCH_H

#include "zuk.h"

#include <stdio.h>

int readJobSwitch(char *line, struct jobSwitchLog *rec);
int writeJobSwitch(FILE *fp, struct jobSwitchLog *rec);
int writeJobSwitch(struct evOut_ *out, struct jobSwitchLog *rec);
void freeJobSwitchLog(struct jobSwitchLog *rec);
int cpJobSwitchEvent(struct jobSwitchLog *dst, const struct jobSwitchLog *src);

int readJobSwitch2(char *line, struct jobSwitch2Log *rec);
int writeJobSwitch2(FILE *fp, struct jobSwitch2Log *rec);
int writeJobSwitch2(struct evOut_ *out, struct jobSwitch2Log *rec);
void freeJobSwitch2Log(struct jobSwitch2Log *rec);
int cpJobSwitchEvent2(struct jobSwitch2Log *dst, const struct jobSwitch2Log *src);

int readJobMove(char *line, struct jobMoveLog *rec);
int writeJobMove(FILE *fp, struct jobMoveLog *rec);
int writeJobMove(struct evOut_ *out, struct jobMoveLog *rec);
void freeJobMoveLog(struct jobMoveLog *rec);
int cpJobMoveEvent(struct jobMoveLog *dst, const struct jobMoveLog *src);

#endif
