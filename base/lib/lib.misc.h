// Internal checked conversions and string helpers of the base library.
// Names ending in an underscore stay out of the public header.
#ifndef LIB_MISC_H
#define LIB_MISC_H

#include <stdint.h>

int isdigitstr_(const char *s);
int isint_(const char *s);
int islongint_(const char *s);
int isanumber_(const char *s);
int isfloatstr_(const char *s);
int64_t atoi64_(const char *s);
char *putstr_(const char *s);
char *strToLower_(char *s);

#endif
