// Group and compute-unit queries: the shared query and its two senders.
#ifndef ZUK_GRPINFO_H
#define ZUK_GRPINFO_H

#include <stddef.h>

#include "lib.xdr.h"
#include "zuk.h"

#define ZUK_OP_GROUP_INFO 7
#define ZUK_REPLY_NO_GROUP 28
#define ZUK_REPLY_NO_CU 398
#define GRP_QUERY_MAX_NAMES 4096

struct groupInfoEnt *getGrpInfo(char **names, int *count, int options, char **cuText);
int sendGrpReq(const char *cluster, int options, struct infoReq *req, struct groupInfoReply *reply);
// Encodes header, authentication block and request (bodySize bytes are
// enough for the request), sends it to the master of the cluster (NULL:
// the local one) and returns the reply's length with the reply buffer and
// the answering header, the batch error number holding the reply's code;
// -1 with the batch error number set when nothing came back.
int askMaster_(const char *cluster, ZORHeader *hdr, zorAuth *auth, size_t bodySize, void *req, zoXdrFunc codec,
               char **reply);
int sendCuReq(const char *cluster, int options, struct infoReq *req, struct cuInfoReply *reply);

#endif
