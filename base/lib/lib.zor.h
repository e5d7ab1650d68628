// Resource-usage records of the library's own use.
#ifndef LIB_ZOR_H
#define LIB_ZOR_H

#include "zo.h"

// Adds add into acc value by value; a value not available on one side
// takes the other side's.
struct zorRusage *zorRusageAdd_(struct zorRusage *acc, const struct zorRusage *add);

#endif
