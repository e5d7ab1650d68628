// Internal state of the batch library's start: defaults, modes and the
// handler it registers for bad submission arguments.
#ifndef ZUK_INIT_H
#define ZUK_INIT_H

#include "zuk.h"

#define ZUK_DEFAULT_CONNTIMEOUT 10
#define ZUK_DEFAULT_MAX_ASKED_HOSTS 512
#define ZUK_EXCEPTION_SLOTS 8

// zukMode_: plain batch mode, query-only, batch with query-only.
#define ZUK_MODE_BATCH 1
#define ZUK_MODE_QO 2
#define ZUK_MODE_BATCH_QO 3
extern int zukMode_;

int mySubUsage_(void *args);
// Reads the integrity seed of submission digests (its own table); -1 with
// the batch error number when its copy cannot be made.
int readDigestSeed_(void);
// The submission usage printer of the submission area.
void subUsage_(int options, const char *message);

// The value of a zukParams row as it stands (NULL when unset).
inline const char *zukParam_(int row)
{
    return zukParams[row].paramValue;
}

#endif
