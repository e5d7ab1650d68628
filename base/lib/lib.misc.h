// Internal checked conversions and string helpers of the base library.
// Names ending in an underscore stay out of the public header.
#ifndef LIB_MISC_H
#define LIB_MISC_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <utility>

int isdigitstr_(const char *s);
int isint_(const char *s);
int islongint_(const char *s);
int isanumber_(const char *s);
int isfloatstr_(const char *s);
int64_t atoi64_(const char *s);
char *putstr_(const char *s);
char *strToLower_(char *s);
// Writes value as "%lld" does and returns the end of its text. The 24 bytes
// at at are written whatever the length: callers keep that room.
inline char *putDecimal_(char *at, long long value)
{
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    // Written back from the middle, two digits a step, then moved in one
    // fixed-size copy; the sign and 19 digits at most come before it.
    char digits[48];
    char *end = digits + 24, *p = end;
    unsigned long long v = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    while (v >= 100) {
        unsigned long long q = v / 100;
        p -= 2;
        memcpy(p, pairs + 2 * (v - q * 100), 2);
        v = q;
    }
    if (v >= 10) {
        p -= 2;
        memcpy(p, pairs + 2 * v, 2);
    } else {
        *--p = (char)('0' + v);
    }
    if (value < 0)
        *--p = '-';
    memcpy(at, p, 24);
    return at + (end - p);
}

// The one way to build a path: formats it into buf of size bytes. A path
// that does not fit is refused, never cut: buf is emptied, errno is
// ENAMETOOLONG and the result -1; otherwise 0.
int composePath_(char *buf, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// Frees count heap strings and the array that holds them; a NULL array is
// nothing to free.
void freeStrings_(char **list, int count);
// freeStrings_ on *list, which is left NULL.
void freeStringsAt_(char ***list, int count);
// freeStringsAt_ on *list, and *count left 0.
void freeStringsCounted_(char ***list, int *count);
// n bytes between two buffers that do not overlap; a short run (the texts
// of wire records and report items mostly are) in a few words without a
// call, each byte written once.
inline void copyShortRun_(char *to, const char *from, size_t n)
{
    if (n > 32) {
        memcpy(to, from, n);
    } else if (n >= 16) {
        uint64_t a, b, c, d;
        memcpy(&a, from, 8), memcpy(&b, from + 8, 8), memcpy(&c, from + n - 16, 8), memcpy(&d, from + n - 8, 8);
        memcpy(to, &a, 8), memcpy(to + 8, &b, 8), memcpy(to + n - 16, &c, 8), memcpy(to + n - 8, &d, 8);
    } else if (n >= 8) {
        uint64_t a, b;
        memcpy(&a, from, 8), memcpy(&b, from + n - 8, 8);
        memcpy(to, &a, 8), memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, from, 4), memcpy(&b, from + n - 4, 4);
        memcpy(to, &a, 4), memcpy(to + n - 4, &b, 4);
    } else if (n != 0) {
        // One to three bytes: the first, middle and last cover them.
        char first = from[0], middle = from[n >> 1], last = from[n - 1];
        to[0] = first;
        to[n >> 1] = middle;
        to[n - 1] = last;
    }
}
// f(i) for each i from 0 to N - 1, each call written out with i a
// constant (std::integral_constant): a short fixed loop, unrolled.
template <size_t N, typename F> inline void forEachIndex_(F &&f)
{
    [&]<size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<size_t, I>{}), ...); }(std::make_index_sequence<N>{});
}
// Whether s begins with prefix.
inline bool startsWith_(const char *s, const char *prefix)
{
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// What follows the last '/' of path; path itself when it has none.
inline const char *lastComponent_(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash != NULL ? slash + 1 : path;
}

// The value of a hexadecimal digit of either case, -1 for any other byte.
int hexDigitValue_(unsigned char c);
// Whether a switch value is "y" or "Y"; NULL is not.
inline bool isYes_(const char *v)
{
    return v != NULL && strcasecmp(v, "Y") == 0;
}

// CPU clock ticks as milliseconds and as whole microseconds.
double ticksToMs_(clock_t ticks);
int ticksToUs_(clock_t ticks);

#endif
