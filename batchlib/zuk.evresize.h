// The resize records of a running job: readers, writers, releases and
// copies of the rows of the type table.
#ifndef ZUK_EVRESIZE_H
#define ZUK_EVRESIZE_H

#include "zuk.h"

#include <stdio.h>

// Declares the text form of seven resize records: for each one a reader that takes a line of
// characters, two writers and a copier, and for five of them a release function as well. The two
// writers share a name and are told apart by their first argument, a stdio stream or an evOut_
// output, so the header needs C++ and a bare NULL in that place would be ambiguous. Each function
// works on a record that the caller supplies. The copiers take the destination first, as memcpy
// does, and only promise not to change the source.
int readJobResizeNotifyStart(char *line, struct jobResizeNotifyStartLog *rec);
int writeJobResizeNotifyStart(FILE *fp, struct jobResizeNotifyStartLog *rec);
// evOut_ appears here only behind a pointer, so a caller can include this header without the
// definition of that type.
int writeJobResizeNotifyStart(struct evOut_ *out, struct jobResizeNotifyStartLog *rec);
void free_jobResizeNotifyStartLog(struct jobResizeNotifyStartLog *rec);
int cpJobResizeNotifyStartEvent(struct jobResizeNotifyStartLog *dst, const struct jobResizeNotifyStartLog *src);

// The accept and done records have no release function declared here, unlike the other five.
int readJobResizeNotifyAccept(char *line, struct jobResizeNotifyAcceptLog *rec);
int writeJobResizeNotifyAccept(FILE *fp, struct jobResizeNotifyAcceptLog *rec);
int writeJobResizeNotifyAccept(struct evOut_ *out, struct jobResizeNotifyAcceptLog *rec);
int readJobResizeNotifyDone(char *line, struct jobResizeNotifyDoneLog *rec);
int writeJobResizeNotifyDone(FILE *fp, struct jobResizeNotifyDoneLog *rec);
int writeJobResizeNotifyDone(struct evOut_ *out, struct jobResizeNotifyDoneLog *rec);
int cpJobResizeNotifyAcceptEvent(struct jobResizeNotifyAcceptLog *dst, const struct jobResizeNotifyAcceptLog *src);
int cpJobResizeNotifyDoneEvent(struct jobResizeNotifyDoneLog *dst, const struct jobResizeNotifyDoneLog *src);

int readJobResizeRequest(char *line, struct jobResizeRequestLog *rec);
int writeJobResizeRequest(FILE *fp, struct jobResizeRequestLog *rec);
int writeJobResizeRequest(struct evOut_ *out, struct jobResizeRequestLog *rec);
void free_jobResizeRequestLog(struct jobResizeRequestLog *rec);
int cpJobResizeRequestEvent(struct jobResizeRequestLog *dst, const struct jobResizeRequestLog *src);

int readJobResizeRelease(char *line, struct jobResizeReleaseLog *rec);
int writeJobResizeRelease(FILE *fp, struct jobResizeReleaseLog *rec);
int writeJobResizeRelease(struct evOut_ *out, struct jobResizeReleaseLog *rec);
void free_jobResizeReleaseLog(struct jobResizeReleaseLog *rec);
int cpJobResizeReleaseEvent(struct jobResizeReleaseLog *dst, const struct jobResizeReleaseLog *src);

int readJobResizeCancel(char *line, struct jobResizeCancelLog *rec);
int writeJobResizeCancel(FILE *fp, struct jobResizeCancelLog *rec);
int writeJobResizeCancel(struct evOut_ *out, struct jobResizeCancelLog *rec);
void free_jobResizeCancelLog(struct jobResizeCancelLog *rec);
int cpJobResizeCancelEvent(struct jobResizeCancelLog *dst, const struct jobResizeCancelLog *src);

int readJobResize(char *line, struct jobResizeLog *rec);
int writeJobResize(FILE *fp, struct jobResizeLog *rec);
int writeJobResize(struct evOut_ *out, struct jobResizeLog *rec);
void free_jobResizeLog(struct jobResizeLog *rec);
int cpJobResizeEvent(struct jobResizeLog *dst, const struct jobResizeLog *src);

#endif
