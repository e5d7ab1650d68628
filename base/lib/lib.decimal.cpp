// Numbers of event and accounting lines converted by hand: see
// lib.decimal.h. A decimal of at most nineteen significant digits whose
// digits make an integer that the floating type holds exactly, scaled by a
// power of ten that it holds exactly too, is that integer divided by the
// power: one correctly rounded division, the value strtod and strtof give.
// A plain decimal beyond that goes to strtod_l in the C locale; every other
// form (an exponent, hex, inf and nan, more than nineteen digits) is rare
// in these files and goes to scanf itself, so that no edge of its
// acceptance (a dangling "e" it consumes, a bare "0x" it refuses) is left
// to a copy.
#include "lib.decimal.h"

#include <limits.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static inline int isBlankByte(unsigned char c)
{
    return decimalBlank_(c);
}

static inline int isDigitByte(unsigned char c)
{
    return decimalDigit_(c);
}

int takeUnsigned_(const char **p, unsigned long long *value)
{
    const unsigned char *s = (const unsigned char *)*p;
    unsigned long long acc;
    int over, neg;
    if (!decimalWhole_(s, &acc, &over, &neg))
        return 0;
    *value = over ? ULLONG_MAX : neg ? 0ULL - acc : acc;
    *p = (const char *)s;
    return 1;
}

// The plain decimal at *p: its digits as an integer, the count of digits
// after the point and the sign; 0 when the field is of another form (or
// has more digits than the integer holds) and must go to scanf.
struct plainDecimal {
    uint64_t digits;
    int scale;
    int negative;
    const char *end;
};

// A field of more than nineteen digits: the zeros that lead it are not
// significant digits, so that "0.000000000000000000001" is still plain.
static int plainDecimalLong(const char *text, plainDecimal *d)
{
    const unsigned char *s = (const unsigned char *)text;
    while (isBlankByte(*s))
        s++;
    d->negative = *s == '-';
    s += *s == '+' || *s == '-';
    // Zeros before the first other digit change nothing but the counts; the
    // digits after them go into m in one tight run each side of the point
    // (more than nineteen of them wrap m but are refused below).
    uint64_t m = 0;
    const unsigned char *start = s;
    while (*s == '0')
        s++;
    const unsigned char *lead = s;
    for (; isDigitByte(*s); s++)
        m = m * 10 + (*s - '0');
    int seen = (int)(s - start), significant = (int)(s - lead), scale = 0;
    if (*s == '.') {
        const unsigned char *fraction = ++s;
        if (significant == 0)
            while (*s == '0')
                s++;
        lead = s;
        while (isDigitByte(*s))
            s++;
        seen += (int)(s - fraction);
        significant += (int)(s - lead);
        // Zeros at the end of the fraction change nothing: "1.500000" is
        // 15/10; they are left out of m rather than divided out of it.
        const unsigned char *last = s;
        while (last > lead && last[-1] == '0')
            last--;
        for (const unsigned char *q = lead; q < last; q++)
            m = m * 10 + (*q - '0');
        scale = (int)(last - fraction);
    }
    // An exponent, a hex prefix or a too long number: scanf's own forms.
    if (seen == 0 || significant > 19 || *s == 'e' || *s == 'E' || *s == 'x' || *s == 'X')
        return 0;
    if (m == 0)
        scale = 0;
    d->digits = m;
    d->scale = scale;
    d->end = (const char *)s;
    return 1;
}

// A field of at most nineteen digits, the usual one, cannot wrap m: its
// digits go into m in one run each side of the point, and only a longer
// field is walked again to count the zeros that lead it. A field that
// starts with a digit, or with one blank and a digit, needs no look for
// more blanks or a sign.
static inline int plainDecimalAt(const char *text, plainDecimal *d, uint64_t exact)
{
    const unsigned char *s = (const unsigned char *)text;
    s += *s == ' ';
    int negative = 0;
    if (!isDigitByte(*s)) {
        while (isBlankByte(*s))
            s++;
        negative = *s == '-';
        s += *s == '+' || *s == '-';
    }
    const unsigned char *start = s;
    uint64_t m = 0;
    for (; isDigitByte(*s); s++)
        m = m * 10 + (*s - '0');
    int seen = (int)(s - start), scale = 0;
    if (*s == '.') {
        const unsigned char *fraction = ++s;
        for (; isDigitByte(*s); s++)
            m = m * 10 + (*s - '0');
        scale = (int)(s - fraction);
        seen += scale;
    }
    if (seen > 19)
        return plainDecimalLong(text, d);
    // An exponent or a hex prefix: scanf's own forms.
    if (seen == 0 || (*s | 0x20) == 'e' || (*s | 0x20) == 'x')
        return 0;
    // Zeros at the end of the fraction change nothing ("1.500000" is
    // 15/10): they are divided out only where the type could not hold m.
    while (m > exact && scale > 0 && m % 10 == 0) {
        m /= 10;
        scale--;
    }
    if (m == 0)
        scale = 0;
    d->negative = negative;
    d->digits = m;
    d->scale = scale;
    d->end = (const char *)s;
    return 1;
}

static const double DOUBLE_TENS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static const float FLOAT_TENS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
// The largest integers the types hold exactly, with all below them.
static const uint64_t DOUBLE_EXACT = 1ULL << 53, FLOAT_EXACT = 1ULL << 24;

// A plain decimal that the fast division cannot take exactly: its value
// from the C library's own conversion, over the extent already known.
static locale_t cLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// The conversion of both types: the exact division when it can be had,
// else the C library's conversion of the plain decimal, else scanf.
template <class T, size_t N>
static int takeDecimal(const char **p, T *value, uint64_t exact, const T (&tens)[N],
                       T (*convert)(const char *, char **, locale_t), const char *format)
{
    plainDecimal d;
    if (plainDecimalAt(*p, &d, exact) && cLocale() != (locale_t)0) {
        if (d.digits <= exact && d.scale < (int)N) {
            T v = (T)d.digits / tens[d.scale];
            *value = d.negative ? -v : v;
        } else {
            *value = convert(*p, NULL, cLocale());
        }
        *p = d.end;
        return 1;
    }
    int n = 0;
    if (sscanf(*p, format, value, &n) != 1)
        return 0;
    *p += n;
    return 1;
}

int takeDouble_(const char **p, double *value)
{
    return takeDecimal(p, value, DOUBLE_EXACT, DOUBLE_TENS, strtod_l, "%lf%n");
}

int takeFloat_(const char **p, float *value)
{
    return takeDecimal(p, value, FLOAT_EXACT, FLOAT_TENS, strtof_l, "%f%n");
}
