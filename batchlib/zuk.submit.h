// The submission driver, its retry policy and the sender of one request:
// the internal calls between zuk_submit and the master batch daemon.
#ifndef ZUK_SUBMIT_H
#define ZUK_SUBMIT_H

#include "lib.table.h"
#include "zuk.h"

// Daemon refusals the driver reads.
#define ZUKE_PEND_JOB_THRESHOLD 229
#define ZUKE_ACTIVE_JOB_THRESHOLD 746
#define ZUKE_PEND_SLOT_THRESHOLD 764
#define ZUKE_BAD_RESREQ 95
#define ZUKE_GPU_OLD_SYNTAX 759
#define ZUKE_GPU_NEW_SYNTAX_OFF 760
#define ZUKE_DEFAULT_UGROUP_EXCLUDED 829

// An interactive job whose standard input cannot be told where it stands
// reads the terminal.
#define SUB4_REOPEN_TTY 0x8000000

// The copy flag of zuk_submit_withretry and zuk_submit2: the record is the
// driver's own copy, so a string of it may be freed before it is replaced.
#define SUBMIT_COPY_FLAG 0x1

// Threshold refusals wait at least this long before the next attempt.
#define SUBMIT_MIN_THRESHOLD_WAIT 1
// Master refreshes one call may spend on 34 or 50 refusals.
#define SUBMIT_MASTER_REFRESHES 3
// Pause before a retry of a communication failure.
#define SUBMIT_RETRY_PAUSE 3

// Base error numbers of the retry types, and the type that stands for all.
#define RETRY_ERR_ALL 154
#define RETRY_CNT_DEFAULT 5
#define RETRY_CNT_MAX 50

// Sending one request (operation 1) and the confirmation a command prints.
int64_t send_batch(struct submitReq *req, int unused, struct submitJobReply *reply, struct zorAuth *auth);
// The daemon's answer (header, body of length bytes) turned into the
// caller's reply; the job id, or -1 with the batch error set.
int64_t submitReplyOf_(ZORHeader *hdr, const char *body, int length, int options, struct submitJobReply *reply);
int postSubMsg(const struct submit *req, int64_t jobId, const struct submitJobReply *reply);
void prtBETime_(const struct submit *req);

// The driver's chain below zuk_submit.
int saveAndChangeJobSubReq(struct submit *req, struct submit *save);
void freeMemoryJobSubReq(struct submit *req);
void restoreJobSubReq(struct submit *req, struct submit *save);
int64_t zuk_submit_withretry(struct submit *req, struct submitJobReply *reply, int copyFlag);
int64_t zuk_submit2(struct submit *req, struct submitJobReply *reply, int copyFlag);
int64_t subJob(struct submit *req, struct submitReq *subReq, struct submitJobReply *reply, struct zorAuth *auth);

// ZUK_UNIXGROUP_INT for the site programs: ZUK_UNIXGROUP, else the name of
// the process's group; label heads the log lines.
void exportSubmitGroup_(const char *label);
// Removes, as the real user, a spooled job file a failed submission left; reports what it cannot remove.
void removeSpooledFile_(const char *path);

// The configured retries of communication failures (ZUK_MIRT_ERR_RETRY).
int getRetryTimesAndTypes(char **types);
int isRetryErrorType(const char *types, int err);
char *getErrorTypeByIndex(int err);
int isValidErrorType(const char *word);
int masterNameCacheEnabled(void);

// Frees a table and the data of its entries, when it was made.
inline void freeReadyTable_(hTab *tab)
{
    if (h_tabReady_(tab))
        h_freeTab_(tab, HTAB_FREE_DATA);
}

#endif
