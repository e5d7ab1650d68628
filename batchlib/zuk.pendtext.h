// Family texts of the pending reasons, shared by the reason-text builders.
#ifndef ZUK_PENDTEXT_H
#define ZUK_PENDTEXT_H

#include <stdint.h>

#include <string>

#include "zuk.h"

enum {
    PEND_LINE_SIZE = 4118,
    PEND_HOST_IGNORED = 1014,
    PEND_FAM_LOAD = 2001,
    PEND_FAM_QUEUE_RSV = 2301,
    PEND_FAM_JOB_RSV = 2601,
    PEND_FAM_USER_LIMIT = 3201,
    PEND_FAM_QUEUE_LIMIT = 3501,
    PEND_FAM_PROJECT_LIMIT = 3801,
    PEND_FAM_CLUSTER_LIMIT = 4101,
    PEND_FAM_HOST_LIMIT = 4401,
    PEND_FAM_ELIGIBLE = 4751,
    PEND_FAM_GUARANTEE = 6000,
    PEND_FAM_LICPROJ_LIMIT = 6400,
    PEND_FAM_JOB_THRESHOLD = 7101,
    PEND_FAM_APP_LIMIT = 7700,
};

// The sentence of the code being rendered goes here.
extern char msgline[PEND_LINE_SIZE];

void getMsgByRes(int index, int family, char **msg, struct loadIndexLog *ld);
void getMsgForJobLimit(int code, char **msg);
void userIndexReasons(char *buf, int index, int family, struct loadIndexLog *ld);

// The string of an id in a table of the query head's shared strings, or
// NULL.
char *getStrFromStringTable(int tableId, int strId);

// What the pending-reason texts read of a job record.
struct pendJob_ {
    int64_t jobId;
    int nReasons;
    int *reasonTb;
    struct pendingReasonInfo *info;
    int numIdxNames;
    char **idxNames;
};

// Bytes of levelled texts cached in the current query session
// (curSizeForReasonMsg, zuk.jobhead.h); the openings of a query reset it.
enum { PEND_CACHE_LIMIT = 104857600 };

// The process-wide load-index names, built on the first call from the given
// cluster record, else from the load-information daemon.
struct loadIndexLog *pendLoadIndex_(const struct pendJob_ *job, struct zoInfo *info);

// The pending-reason text of a job at a level (0 to 3). With kvd set the
// caller's cluster record builds the load-index names and the call uses its
// own working storage.
char *pendReasonByLevel_(int level, const struct pendJob_ *job, struct jobInfoHead *jInfoH, int clusterId,
                         bool kvd, struct zoInfo *info);

// The reason texts' view of a job record; NULL for a NULL record.
const struct pendJob_ *pendView_(const struct jobInfoEnt *job, struct pendJob_ *view);

// The sentence of a code (customised by the query head where it says so)
// and, with an entry, the entry's object text: "Resource: ..." and its
// scheduling objects, joined by ", ". The sentence holds no objects.
void pendEntryText_(const struct pendingReasonInfo *info, int code, const struct reasonRefEntry *e, std::string &msg,
                    std::string &objects);

#endif
