// Base-library entry points that the batch library calls and whose own
// internal headers are not in this tree yet; each declaration matches the
// base routine's contract and goes once that header exists.
#ifndef ZUK_DEPS_H
#define ZUK_DEPS_H

// Exact-length blocking write: n when all n bytes went out, else fewer.
int b_write_fix(int fd, const char *buf, int n);

#endif
