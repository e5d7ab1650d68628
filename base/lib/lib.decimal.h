// Numbers of a text line taken as scanf's "%lld", "%f" and "%lf" take them
// in the C locale: leading white space, a sign, the digits, and the same
// end of field and the same value, without scanf's measure of the whole
// rest of the line and without the locale lookups of strtol and strtod.
#ifndef LIB_DECIMAL_H
#define LIB_DECIMAL_H

// Each returns 1 with the value and the pointer moved past the field, or 0
// with nothing moved when there is no number. A whole number too large for
// 64 bits saturates as strtoll saturates it.
int takeWhole_(const char **p, long long *value);
// As "%llu": a minus sign negates in unsigned arithmetic, a number too
// large saturates to the largest.
int takeUnsigned_(const char **p, unsigned long long *value);
int takeDouble_(const char **p, double *value);
int takeFloat_(const char **p, float *value);

#endif
