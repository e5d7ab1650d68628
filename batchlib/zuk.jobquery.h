// Internal side of the field-keyed job query: the request built from a
// caller's filter record, its limits, and the texts the key/value queries
// share with it.
#ifndef ZUK_JOBQUERY_H
#define ZUK_JOBQUERY_H

#include "zuk.h"
#include "zuk.xdrfield.h"

// Batch errors of the request texts.
enum {
    ZUKE_BAD_USER = 16,
    ZUKE_BAD_QUEUE = 18,
    ZUKE_BAD_APP = 255,
    ZUKE_BAD_RSV_NAME = 322,
    ZUKE_BAD_DESCRIPTION = 410,
};

void add_pair2submit_ext_wrap(struct submit_ext **ext, int key, const char *value);
char *creatPorcessedHostName(const char *hostName, char **cluster, int options);
char *creatPorcessedUserName(const char *userName);
char *converJobIdlist2string(int count, const int64_t *jobIds);
char *converSrcClusters2string(int count, char **clusters);
int putIntoQueryString(char **buf, const char *key, const char *value, int *size, int *space);

#endif
