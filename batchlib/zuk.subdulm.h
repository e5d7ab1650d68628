// Interactive job start: the listening socket handed to the I/O helper,
// and the hand-over that replaces the submitting process by the helper.
#ifndef ZUK_SUBDULM_H
#define ZUK_SUBDULM_H

#include <stdint.h>

#include "zuk.h"

// A listening socket on a port of ZOR_DULM_PORT_RANGE (any port when unset),
// its port in host order stored through `port` when given; -1, zukerrno 53.
int createSocketWithNewPort(int *port);
// createSocketWithNewPort on the request's dulmPort.
int createDulmSock(struct submitReq *req);

// Runs the post-submission programs, then becomes the helper.
[[noreturn]] void runHulmerAndStartDulm(struct submit *sub, struct submitJobReply *reply,
                                        struct submitReq *req, int sock, int64_t jobId);
[[noreturn]] void startDulm(struct submitReq *req, int sock, int64_t jobId);

// A new copy of text with every pattern replaced; NULL on NULL or no memory.
char *replaceString(const char *text, const char *pattern, const char *replacement);

#endif
