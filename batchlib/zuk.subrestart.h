// Restart submission: the checkpointed job's own request rebuilt from its
// checkpoint log, read by a child under the real ids.
#ifndef ZUK_SUBRESTART_H
#define ZUK_SUBRESTART_H

#include <stdint.h>

#include "zuk.h"

enum {
    SUB_RESTART_PREPARE = 0,  // only carry name, project and processors back
    SUB_RESTART_SEND = 1,     // build the job script file and send
};
enum { SUB_RESTART_OWN_COPY = 0x1 };  // the record is the driver's private copy

// What the child of a restart sent: the checkpoint directory, its status
// (errors when it failed), the site programs' output, the checkpointed
// job's submission, its process group, first execution host and
// external-scheduler options.
struct restartLog_ {
    char dir[SUBREQ_CHKPNTDIR_LEN];
    int childFailed;
    int sysErr;
    int baseErr;
    int batchErr;
    struct lenData ed;
    struct jobNewLog old;
    int jobPGid;
    char *fromHost;
    char *extsched;
};
// 0 with everything read, else -1; restartLogFree_ releases either way.
int restartReceive_(int fd, int extEnabled, struct restartLog_ *log);
void restartLogFree_(struct restartLog_ *log);

// The job's checkpoint directory of `path` into `dir` (4,096 bytes); 0 or -1.
int getChkDir(const char *path, char *dir);

// The new job id, or -1 with zukerrno set; the preparation mode always -1.
int64_t subRestart(struct submit *sub, struct submitReq *req, struct submitJobReply *reply,
                   struct zorAuth *auth, int mode, int copyFlag);

#endif
