// Internal checked conversions and string helpers of the base library.
// Names ending in an underscore stay out of the public header.
#ifndef LIB_MISC_H
#define LIB_MISC_H

#include <stddef.h>
#include <stdint.h>

int isdigitstr_(const char *s);
int isint_(const char *s);
int islongint_(const char *s);
int isanumber_(const char *s);
int isfloatstr_(const char *s);
int64_t atoi64_(const char *s);
char *putstr_(const char *s);
char *strToLower_(char *s);
// The one way to build a path: formats it into buf of size bytes. A path
// that does not fit is refused, never cut: buf is emptied, errno is
// ENAMETOOLONG and the result -1; otherwise 0.
int composePath_(char *buf, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

#endif
