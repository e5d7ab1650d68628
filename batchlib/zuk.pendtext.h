// Family texts of the pending reasons, shared by the reason-text builders.
#ifndef ZUK_PENDTEXT_H
#define ZUK_PENDTEXT_H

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

#endif
