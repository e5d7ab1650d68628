// Internal blocking TCP connect of the batch library.
#ifndef ZUK_MISC_H
#define ZUK_MISC_H

// A stream socket connected to port (host byte order) of the host, or -1
// with zoerrno set.
int BlockingTcpConnect_(const char *host, int port);

// Cuts white space off both ends of text in place; the new start.
char *trimInPlace_(char *text);

// calloc of at least one byte; a failure is logged under the caller's name
// and ends the process.
void *zuk_calloc(size_t count, size_t size, const char *caller);

#endif
