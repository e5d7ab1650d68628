// Reporting of pack submissions: the error line of one record.
#ifndef ZUK_SUBPACK_H
#define ZUK_SUBPACK_H

#include "zuk.h"

#define PACK_LIMIT_NAME_LEN 40

extern const char packLimitNames[ZUK_RLIM_NLIMITS][PACK_LIMIT_NAME_LEN];
void prtPackErrMsg(const struct submit *req, const struct submitKvdReply *reply);

#endif
