// The master daemon, queue, host, host power, load index and service
// partition records: readers, writers, releases and copies of their rows.
#ifndef ZUK_EVADMIN_H
#define ZUK_EVADMIN_H

#include "zuk.h"

#include <stdio.h>

// The readers return 0 or an event error code, and fields read before a failure stay in the
// record.
int readKvdStart(char *line, struct kvdStartLog *rec);
// The two writers differ only in their target: the FILE form runs the evOut_ form, so a new field
// is added there alone.
int writeKvdStart(FILE *fp, struct kvdStartLog *rec);
int writeKvdStart(struct evOut_ *out, struct kvdStartLog *rec);
int readKvdDie(char *line, struct kvdDieLog *rec);
int writeKvdDie(FILE *fp, struct kvdDieLog *rec);
int writeKvdDie(struct evOut_ *out, struct kvdDieLog *rec);

int readQueueCtrl(char *line, struct queueCtrlLog *rec);
int writeQueueCtrl(FILE *fp, struct queueCtrlLog *rec);
int writeQueueCtrl(struct evOut_ *out, struct queueCtrlLog *rec);
// Queue and host records share one reader and one writer in the source, so a changed line layout
// affects both.
int readHostCtrl(char *line, struct hostCtrlLog *rec);
int writeHostCtrl(FILE *fp, struct hostCtrlLog *rec);
int writeHostCtrl(struct evOut_ *out, struct hostCtrlLog *rec);
int readHgHostCtrl(char *line, struct hgHostCtrlLog *rec);
int writeHgHostCtrl(FILE *fp, struct hgHostCtrlLog *rec);
int writeHgHostCtrl(struct evOut_ *out, struct hgHostCtrlLog *rec);

// This reader clears the whole record first, so release an earlier one before reading into it.
int readHclosureLockIdCtrl(char *line, struct host_closure_lock_id_log *rec);
int writeHclosureLockIdCtrl(FILE *fp, struct host_closure_lock_id_log *rec);
int writeHclosureLockIdCtrl(struct evOut_ *out, struct host_closure_lock_id_log *rec);
// This releases the id list only; use it when the record is embedded or on the stack.
void freeHclosureLockIdCtrl(struct host_closure_lock_id_log *rec);
// As freeHclosureLockIdCtrl, then the record itself.
void free_host_closure_lock_id_log(struct host_closure_lock_id_log *rec);

int readHostPowerStatusLog(char *line, struct hostPowerStatusLog *rec);
int writeHostPowerStatusLog(FILE *fp, struct hostPowerStatusLog *rec);
int writeHostPowerStatusLog(struct evOut_ *out, struct hostPowerStatusLog *rec);
// Despite the similar name to free_host_closure_lock_id_log, this keeps the record and empties its
// members.
void free_hostPowerStatusLog(struct hostPowerStatusLog *rec);

int readLoadIndex(char *line, struct loadIndexLog *rec);
int writeLoadIndex(FILE *fp, struct loadIndexLog *rec);
int writeLoadIndex(struct evOut_ *out, struct loadIndexLog *rec);
void freeLoadIndexLog(struct loadIndexLog *rec);
// The copy owns its own names and needs its own freeLoadIndexLog.
int cpLoadIndexEvent(struct loadIndexLog *dst, const struct loadIndexLog *src);

// This reader accepts lines with one slot figure or four.
int readCpuProfile(char *line, struct cpuProfileLog *rec);
int writeCpuProfile(FILE *fp, struct cpuProfileLog *rec);
int writeCpuProfile(struct evOut_ *out, struct cpuProfileLog *rec);

#endif
