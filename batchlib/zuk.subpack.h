// Reporting of pack submissions: the error line of one record.
#ifndef ZUK_SUBPACK_H
#define ZUK_SUBPACK_H

#include "zuk.h"

#define PACK_LIMIT_NAME_LEN 40

extern const char packLimitNames[ZUK_RLIM_NLIMITS][PACK_LIMIT_NAME_LEN];
void prtPackErrMsg(const struct submit *req, const struct submitKvdReply *reply);
void postPackSubMsg(const struct submit *req, int64_t jobId, const struct submitKvdReply *reply);

// Per record of one pack call, during the call: its batch error when it
// failed before sending (0 otherwise), and the bad host index with 23.
extern int *zukerrno4Reqs;
extern int *badHostIndex4Reqs;

// What one pack call keeps per record: its wire record (NULL when it got
// none), job script file, spooled files and the environment defaults it
// took, to be given back.
struct packRecord {
    struct submitReq *req = NULL;
    struct lenData jobFile = {0, NULL};
    char *spoolIn = NULL;    // spooled input file, NULL when none
    char *spoolCmd = NULL;   // spooled command file
    int submitted = 0;
    bool queueFromEnv = false;
    bool groupFromEnv = false;
    bool resReqFromEnv = false;
    char *ownResReq = NULL;
};

int zuk_submit_pack(struct packSubmit *pack, struct packSubmitReply *reply, int *acceptedNum, int *rejectedNum);
// Sends the first num records in one request and reports them; the
// post-submission list gets one entry per record. 1, or -1.
int send_pack_batch(struct submit **subs, struct packRecord *recs, int num, struct packSubmitReply *reply,
                    struct zorAuth *auth, int *accepted, int *rejected, struct packSubmitReply *hulmer);

#endif
