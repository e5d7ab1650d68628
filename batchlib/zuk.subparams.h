// Request parameters of a submission: the caller's submit record turned
// into the wire request and checked on the way, and the job script file
// that travels inside it.
#ifndef ZUK_SUBPARAMS_H
#define ZUK_SUBPARAMS_H

#include "zo.h"
#include "zuk.h"

// The spool record handed to getOtherParams: the spooled input file's path
// in the first half, the spooled command file's in the second.
#define SUB_SPOOL_REC_LEN 8192
#define SUB_SPOOL_PATH_LEN 4096

// Buffers the caller points the request at before getOtherParams: the home
// directory (shorter than 255 characters), the command text (at most 4,095
// characters) and the working directory.
#define SUBREQ_HOME_LEN 256
#define SUBREQ_CMD_LEN 4096
#define SUBREQ_CWD_LEN 4096

// Output of the external submission programs, collected by getUserInfo and
// appended to the job script file; read, never consumed, here.
extern struct lenData ed;

// What needs no knowledge of the submitting user: option words, queue,
// hosts, limits, times, groups, commands, external-scheduler options and
// the extension list. 0, or -1 with the batch error set (a refused host's
// index in reply->badIndex).
int getCommonParams(struct submit *sub, struct submitReq *req, struct submitJobReply *reply);
// What depends on the user, the host and the files; auth->userName is the
// submitting user, spoolRec is SUB_SPOOL_REC_LEN bytes. 0 or -1.
int getOtherParams(struct submit *sub, struct submitReq *req, struct submitJobReply *reply,
                   struct zorAuth *auth, char *spoolRec);
// Builds the job script file in memory into jf (data is the caller's to
// free). 0, or -1 with batch error 55 and jf->data NULL.
int createJobInfoFile(struct submit *sub, struct lenData *jf);

int dependCondSyntax(const char *cond);
int stripHomeDirPath(char *path, const char *home);
int parseJobRequeue(struct submitReq *req, const char *values);
int isAbsolutePath(const char *path);

#endif
