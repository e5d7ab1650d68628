// Internal job-file transfer and limit checks of the batch library.
#ifndef ZUK_USAGE_H
#define ZUK_USAGE_H

#include "zuk.h"

int sndJobFile_(int sock, struct lenData *jf);
int limitIsOk_(const int *limits);
int limitIsOk64_(const int64_t *limits);

#endif
