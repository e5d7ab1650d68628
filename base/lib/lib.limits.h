// Resource-limit encodings internal to the libraries.
#ifndef LIB_LIMITS_H
#define LIB_LIMITS_H

#include <sys/resource.h>
#include "zo.h"

void rlimitEncode_(zoRlimit *pl, const struct rlimit *rl, int limit);
void rlimitDecode_(const zoRlimit *pl, struct rlimit *rl, int limit);

#endif
