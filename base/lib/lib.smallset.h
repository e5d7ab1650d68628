// What the small-set helpers take from the host-naming subsystem.
#ifndef LIB_SMALLSET_H
#define LIB_SMALLSET_H

// Expands a condensed host-name pattern such as hostA[1-3,5] into a new
// array of heap names (count stored through count; 0 on entry restarts the
// parser's totals), or NULL with the parser's code in result and zoerrno set.
char **expandCondensedHosts_ext(const char *pattern, int *count, int max, int *result);

#endif
