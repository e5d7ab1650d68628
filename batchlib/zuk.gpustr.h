// GPU allocation texts: helpers shared by the allocation records, their texts
// and the log messages built from them.
#ifndef ZUK_GPUSTR_H
#define ZUK_GPUSTR_H

// Whether the GPU log class is on.
bool gpuLogOn_(void);
// The name of one of the five allocation texts, NULL past them.
const char *gpuPersistName_(int index);

#endif
