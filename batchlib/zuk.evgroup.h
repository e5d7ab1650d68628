// Calendar, job-group, event-file switch and reservation finish records:
// readers, writers, releases and copies of their rows.
#ifndef ZUK_EVGROUP_H
#define ZUK_EVGROUP_H

#include "zuk.h"

#include <stdio.h>

// Declares how event records for calendars, job groups, event-file switches and reservation
// finishes pass between a line of text and a struct. Readers take the line and fill a record the
// caller provides. Writers come as overload pairs, one for a FILE stream and one for an evOut_
// output, told apart by the first argument alone. The release functions take the record by
// pointer, as the readers do.
int readCalendar(char *line, struct calendarLog *rec);
int writeCalendar(FILE *fp, struct calendarLog *rec);
int writeCalendar(struct evOut_ *out, struct calendarLog *rec);
void freeCalendarLog(struct calendarLog *rec);

int readJgrpNew(char *line, struct jgrpNewLog *rec);
// Fills the same record type as readJgrpNew, so code that handles the record cannot tell a new
// group from a modified one by its type.
int readJgrpMod(char *line, struct jgrpNewLog *rec);
int writeJgrpNew(FILE *fp, struct jgrpNewLog *rec);
int writeJgrpNew(struct evOut_ *out, struct jgrpNewLog *rec);
int writeJgrpMod(FILE *fp, struct jgrpNewLog *rec);
int writeJgrpMod(struct evOut_ *out, struct jgrpNewLog *rec);
void freeJgrpNewLog(struct jgrpNewLog *rec);
int cpJobGroupNewEvent(struct jgrpNewLog *dst, const struct jgrpNewLog *src);

int readJgrpCtrl(char *line, struct jgrpCtrlLog *rec);
int writeJgrpCtrl(FILE *fp, struct jgrpCtrlLog *rec);
int writeJgrpCtrl(struct evOut_ *out, struct jgrpCtrlLog *rec);
void freeJgrpCtrlLog(struct jgrpCtrlLog *rec);
int cpJobGroupCtrlEvent(struct jgrpCtrlLog *dst, const struct jgrpCtrlLog *src);

int readJgrpStatus(char *line, struct jgrpStatusLog *rec);
int writeJgrpStatus(FILE *fp, struct jgrpStatusLog *rec);
int writeJgrpStatus(struct evOut_ *out, struct jgrpStatusLog *rec);
void freeJgrpStatusLog(struct jgrpStatusLog *rec);
int cpJobGroupStatusEvent(struct jgrpStatusLog *dst, const struct jgrpStatusLog *src);

int writeLogSwitch(FILE *fp, struct logSwitchLog *rec);
int writeLogSwitch(struct evOut_ *out, struct logSwitchLog *rec);

int readRsvFinish(char *line, struct rsvFinishLog *rec);
int writeRsvFinish(FILE *fp, struct rsvFinishLog *rec);
int writeRsvFinish(struct evOut_ *out, struct rsvFinishLog *rec);
void freeRsvFinishLog(struct rsvFinishLog *rec);

#endif
