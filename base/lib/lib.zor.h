// Resource-usage records of the library's own use.
#ifndef LIB_ZOR_H
#define LIB_ZOR_H

#include "zo.h"

// Adds add into acc value by value; a value not available on one side
// takes the other side's.
struct zorRusage *zorRusageAdd_(struct zorRusage *acc, const struct zorRusage *add);

// The usage block's text as zorRu2Str writes it: each of the nineteen
// values after one blank, the two times as "%1.6f", the counters as
// "%1.0f". Into buf of size bytes as snprintf writes, with its result.
int zorRu2Text_(char *buf, size_t size, const struct zorRusage *ru);
// Room that holds the block of every record whose values stay below 10^18.
enum { ZOR_RUSAGE_TEXT = 640 };

#endif
