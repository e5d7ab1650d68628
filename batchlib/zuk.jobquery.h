// Internal side of the field-keyed job query: the request built from a
// caller's filter record, its limits, and the texts the key/value queries
// share with it.
#ifndef ZUK_JOBQUERY_H
#define ZUK_JOBQUERY_H

#include "zuk.h"
#include "zuk.xdrfield.h"

int buildQueryReq(struct jobInfoQuery *req, const char *userName, int options, struct queryInfo *info,
                  char **cluster, const int *fieldMarks, int numMarks, int options2);
int checkQueryInfo(const struct queryInfo *info);
int freeQueryReq(struct jobInfoQuery *req);
void clearjobInfoQueryContent(struct jobInfoQuery *req);
void add_pair2submit_ext_wrap(struct submit_ext **ext, int key, const char *value);
char *creatPorcessedHostName(const char *hostName, char **cluster, int options);
char *creatPorcessedUserName(const char *userName);
char *converJobIdlist2string(int count, const int64_t *jobIds);
char *converSrcClusters2string(int count, char **clusters);
int putIntoQueryString(char **buf, const char *key, const char *value, int *size, int *space);

struct jobInfoHeadExt *zuk_queryjobinfo_ext_2(struct jobInfoQuery *req, const char *cluster);
struct jobInfoHeadExt *zuk_queryjobinfo_ext(int numFields, int *fields, char *queryStr);
int zuk_queryjobinfo(int numFields, int *fields, char *queryStr);
int zuk_queryjobinfo_2(struct jobInfoQuery *req, const char *cluster);
struct jobInfoEnt *zuk_fetchjobinfo_ext(int *more, int numFields, int *fields, char *queryStr,
                                        struct jobInfoHeadExt *head);
struct jobInfoEnt *zuk_fetchjobinfo(int *more, int numFields, int *fields, char *queryStr);

#endif
