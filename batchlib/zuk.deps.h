// Base-library entry points that the batch library calls and whose own
// internal headers are not in this tree yet; each declaration matches the
// base routine's contract and goes once that header exists.
#ifndef ZUK_DEPS_H
#define ZUK_DEPS_H

#include <stdint.h>

// Exact-length blocking write: n when all n bytes went out, else fewer.
int b_write_fix(int fd, const char *buf, int n);

// Host-name cache: the official name of a host copied into buf, or NULL.
char *ns_getHostNameByName_(const char *name, char *buf, int size);

// Condensed host-name patterns; on failure the batch error code of the
// pattern parser is stored through result.
int64_t checkHostPattern_ext(const char *pattern, int *result);
char **convert_multi_to_single_range(const char *pattern, int *count, int max, int *result);
char **expandCondensedHosts_ext(const char *pattern, int *count, int max, int *result);
int expandCondensedHosts_ext_r(const char *pattern, int *count, int max, int *result,
                               char ***names);

#endif
