// Numbers of a text line taken as scanf's "%lld", "%f" and "%lf" take them
// in the C locale: leading white space, a sign, the digits, and the same
// end of field and the same value, without scanf's measure of the whole
// rest of the line and without the locale lookups of strtol and strtod.
#ifndef LIB_DECIMAL_H
#define LIB_DECIMAL_H

#include <limits.h>

// The white space of the C locale, and the digits.
inline int decimalBlank_(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline int decimalDigit_(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Each returns 1 with the value and the pointer moved past the field, or 0
// with nothing moved when there is no number. A whole number too large for
// 64 bits saturates as strtoll saturates it. takeWhole_ is inline: a line
// holds dozens of whole numbers.
// The blanks, sign and digits of a whole number at *s: 0 when there is
// none; else 1 with s past the digits, their value in acc (1 in over when
// they do not fit 64 bits) and the sign in neg.
inline int decimalWhole_(const unsigned char *&s, unsigned long long *acc, int *over, int *neg)
{
    while (decimalBlank_(*s))
        s++;
    *neg = *s == '-';
    s += *s == '+' || *s == '-';
    if (!decimalDigit_(*s))
        return 0;
    // Eighteen digits cannot overflow: only a longer number is taken again
    // with each digit checked.
    unsigned long long v = 0;
    const unsigned char *first = s;
    for (; decimalDigit_(*s); s++)
        v = v * 10 + (*s - '0');
    *over = 0;
    if (s - first > 18) {
        v = 0;
        for (s = first; decimalDigit_(*s); s++) {
            unsigned d = *s - '0';
            if (v > (ULLONG_MAX - d) / 10)
                *over = 1;
            else
                v = v * 10 + d;
        }
    }
    *acc = v;
    return 1;
}

inline int takeWhole_(const char **p, long long *value)
{
    const unsigned char *s = (const unsigned char *)*p;
    unsigned long long acc;
    int over, neg;
    if (!decimalWhole_(s, &acc, &over, &neg))
        return 0;
    const unsigned long long top = (unsigned long long)LLONG_MAX;
    if (neg)
        *value = over || acc > top ? LLONG_MIN : -(long long)acc;
    else
        *value = over || acc > top ? LLONG_MAX : (long long)acc;
    *p = (const char *)s;
    return 1;
}
// As "%llu": a minus sign negates in unsigned arithmetic, a number too
// large saturates to the largest.
int takeUnsigned_(const char **p, unsigned long long *value);
int takeDouble_(const char **p, double *value);
int takeFloat_(const char **p, float *value);

#endif
