// Routing of batch requests: the job-query broker or the master batch
// daemon (of the local or a named cluster), its batch or query port, the
// query proxies, the handshake policy and the retries between passes; also
// the routes to the global policy daemon and to a host's slave daemon.
#ifndef ZUK_ROUTE_H
#define ZUK_ROUTE_H

#include "zuk.h"
#include "lib.xdr.h"

// Operation codes with a role of their own here.
#define ZUK_OP_SUBMIT 1
#define ZUK_OP_DEBUG 29
#define ZUK_OP_NO_HANDSHAKE 96
// The debug operation that the query port serves.
#define ZUK_DEBUG_OP_QUERY 18

#define ZUK_UNLIMITED_TRIES 2147483647
#define ZUK_DEFAULT_RETRY_STEP 1
// Receive time-out of slave daemon requests when none is configured.
#define ZUK_HVD_RECVTIMEOUT 100

int callmaster(const char *cluster, char *request, int length, char **reply, ZORHeader *header, int *socket,
               int hasExtra, struct lenData *extra);
int callkvd(const char *cluster, char *request, int length, char **reply, ZORHeader *header, int *socket,
            int hasExtra, struct lenData *extra);
int callQw(char *request, int length, char **reply, ZORHeader *header, int *socket, int hasExtra,
           struct lenData *extra);
int calljwd(char *request, int length, char **reply, ZORHeader *header, int *socket, int hasExtra,
            struct lenData *extra);
int cmdCallHVD_(const char *host, char *request, int length, char **reply, ZORHeader *header, int *socket);
// One authenticated request to the master: the body is encoded after a
// fresh authentication block into a buffer of bodySize bytes plus the
// block's and the header's sizes; the reply's code becomes the batch
// error number. The reply length, or -1 (the reply is then released).
int callmasterAuth_(int opcode, void *body, zoXdrFunc codec, int bodySize, char **reply, ZORHeader *replyHdr);

int kvdTries(void);
int kvdRetrySleep(void);
int isQueryReq(int opCode);
int setHandShakeFlag(int opCode);

#endif
