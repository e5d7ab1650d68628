// Validating number conversions and bounded string and memory operations.
// Each range conversion answers a fixed marker value for text that is not a
// number in the caller's range; the string copies never run past their size.
#include "zo.h"
#include "lib.misc.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

static const double FLT_RANGE_MAX = 3.4028234663852886e38;

// An earlier range error must not make a good value look bad; any other
// errno the caller holds is left alone.
static void clearRangeError(void)
{
    if (errno == ERANGE)
        errno = 0;
}

int isdigitstr_(const char *s)
{
    if (s == NULL || *s == '\0')
        return 0;
    for (; *s; s++)
        if (!isdigit((unsigned char)*s))
            return 0;
    return 1;
}

int isint_(const char *s)
{
    if (s == NULL || *s == '\0')
        return 0;
    clearRangeError();
    char *end;
    long v = strtol(s, &end, 10);
    if (errno == ERANGE)
        return 0;
    if (end == s || *end != '\0')
        return 0;
    // The value must fit a 32-bit int whatever the width of long here.
    if (v > INT_MAX || v < INT_MIN) {
        errno = ERANGE;
        return 0;
    }
    return v >= -2147483646L;
}

int islongint_(const char *s)
{
    if (!isdigitstr_(s))
        return 0;
    clearRangeError();
    (void)strtoll(s, NULL, 10);
    return errno != ERANGE;
}

int isanumber_(const char *s)
{
    if (s == NULL || *s == '\0')
        return 0;
    clearRangeError();
    char *end;
    double v = strtod(s, &end);
    if (errno == ERANGE || end == s || *end != '\0')
        return 0;
    if (std::isnan(v))
        return 0;
    return v > -FLT_RANGE_MAX && v <= FLT_RANGE_MAX;
}

int isfloatstr_(const char *s)
{
    if (s == NULL)
        return 0;
    int dots = 0;
    for (; *s; s++) {
        if (*s == '.') {
            if (++dots > 1)
                return 0;
        } else if (!isdigit((unsigned char)*s)) {
            return 0;
        }
    }
    return 1;
}

static int digitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

int64_t mystrtoll(const char *s, char **end, int base)
{
    const char *p = s;
    if (base < 0 || base == 1 || base > 36)
        base = 10;
    while (isspace((unsigned char)*p))
        p++;
    int neg = 0;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    int hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (base == 16 && hexPrefix) {
        p += 2;
    } else if (base == 0) {
        if (hexPrefix) {
            base = 16;
            p += 2;
        } else {
            base = *p == '0' ? 8 : 10;
        }
    }

    uint64_t mag = 0;
    int overflow = 0;
    const char *digits = p;
    for (int d; (d = digitValue((unsigned char)*p)) < base; p++) {
        if (overflow)
            continue;
        if (mag > (UINT64_MAX - (uint64_t)d) / (uint64_t)base)
            overflow = 1;
        else
            mag = mag * (uint64_t)base + (uint64_t)d;
    }
    if (p == digits) {
        if (end)
            *end = const_cast<char *>(s);
        return 0;
    }
    if (end)
        *end = const_cast<char *>(p);
    if (overflow || (!neg && mag > (uint64_t)INT64_MAX)
        || (neg && mag > (uint64_t)INT64_MAX + 1)) {
        errno = ERANGE;
        return neg ? INT64_MIN : INT64_MAX;
    }
    return neg ? (int64_t)(0 - mag) : (int64_t)mag;
}

int64_t atoi64_(const char *s)
{
    if (s == NULL || *s == '\0')
        return 0;
    clearRangeError();
    long long v = strtoll(s, NULL, 10);
    if (errno == ERANGE || v < -9223372036854775806LL)
        return 0;
    return v;
}

int my_atoi(const char *s, int upper, int lower)
{
    if (!isint_(s))
        return INT_MAX;
    long v = strtol(s, NULL, 10);
    if (v <= lower || v >= upper)
        return INT_MAX;
    return (int)v;
}

int64_t my_atoll(const char *s, int64_t upper, int64_t lower)
{
    if (!islongint_(s))
        return INT64_MAX;
    clearRangeError();
    long long v = strtoll(s, NULL, 10);
    if (errno == ERANGE || v <= lower || v >= upper)
        return INT64_MAX;
    return v;
}

float my_atof(const char *s, float upper, float lower)
{
    float marker = (double)upper >= 9223372036854775808.0 ? 9223372036854775808.0f
                                                          : 2147483648.0f;
    if (!isanumber_(s))
        return marker;
    double v = strtod(s, NULL);
    if (v <= (double)lower || v >= (double)upper)
        return marker;
    return (float)v;
}

float my_strtopf(const char *s)
{
    if (!isanumber_(s))
        return 0.0f;
    double v = strtod(s, NULL);
    return v < 0 ? 0.0f : (float)v;
}

double my_strtodf(const char *s)
{
    if (!isanumber_(s))
        return 0.0;
    double v = strtod(s, NULL);
    return v < 0 ? 0.0 : v;
}

char *putstr_(const char *s)
{
    return strdup(s ? s : "");
}

char *strToLower_(char *s)
{
    if (s == NULL)
        return NULL;
    for (char *p = s; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    return s;
}

char *upperStr(const char *src, char *dst)
{
    while (*src)
        *dst++ = (char)toupper((unsigned char)*src++);
    *dst = '\0';
    return dst;
}

char *mystrncpy(char *dst, const char *src, size_t n)
{
    // As strncpy, the rest of dst zero-filled, and always terminated.
    size_t len = strnlen(src, n);
    memcpy(dst, src, len);
    memset(dst + len, 0, n - len);
    if (n > 0)
        dst[n - 1] = '\0';
    return dst;
}

int sstrncpy(char *dst, const char *src, size_t n)
{
    if (dst == NULL || src == NULL || n == 0)
        return -1;
    strncpy(dst, src, n);
    if (memchr(dst, '\0', n) == NULL) {
        dst[0] = '\0';
        return -1;
    }
    return 0;
}

// Formats into buf; 0 when the whole text fitted, else buf is emptied.
static int vssnprintf(char *buf, size_t n, const char *fmt, va_list ap)
{
    if (buf == NULL || n < 1)
        return -1;
    int r = vsnprintf(buf, n, fmt, ap);
    if (r < 0 || (size_t)r >= n) {
        buf[0] = '\0';
        return -1;
    }
    return 0;
}

int ssnprintf(char *buf, size_t n, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vssnprintf(buf, n, fmt, ap);
    va_end(ap);
    return r;
}

int composePath_(char *buf, size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vssnprintf(buf, size, fmt, ap);
    va_end(ap);
    if (r < 0)
        errno = ENAMETOOLONG;
    return r;
}

ssize_t sstrnlen(const char *s, size_t n)
{
    if (s == NULL)
        return -1;
    const char *z = (const char *)memchr(s, '\0', n);
    return z ? z - s : -1;
}

int snprintfcat(char *buf, size_t n, const char *fmt, ...)
{
    ssize_t len = sstrnlen(buf, n);
    if (len < 0 || (size_t)len + 1 >= n)
        return -1;
    size_t room = n - (size_t)len;
    va_list ap;
    va_start(ap, fmt);
    int r = vsnprintf(buf + len, room, fmt, ap);
    va_end(ap);
    if (r < 0 || (size_t)r >= room)
        return -1;
    return 0;
}

int zo_strcat(char *buf, size_t n, const char *src)
{
    if (src == NULL || buf == NULL)
        return -1;
    ssize_t len = sstrnlen(buf, n);
    if (len < 0)
        return -1;
    size_t add = strlen(src);
    size_t room = n - (size_t)len - 1;
    if (add <= room) {
        memcpy(buf + len, src, add + 1);
        return 0;
    }
    memcpy(buf + len, src, room);
    buf[n - 1] = '\0';
    return -1;
}

char *zo_appendstring(char *s, const char *add)
{
    if (add == NULL)
        return s;
    if (s == NULL)
        return strdup(add);
    size_t len = strlen(s);
    size_t addLen = strlen(add);
    char *t = (char *)realloc(s, len + addLen + 2);
    if (t == NULL)
        return s;
    memcpy(t + len, add, addLen + 1);
    return t;
}

int repeatedName(const char *name, const char *const *array, int n)
{
    for (int i = 0; i < n && array[i] != NULL; i++)
        if (strcmp(name, array[i]) == 0)
            return 1;
    return 0;
}

int indexof(const char *const *array, int n, const char *name)
{
    if (array == NULL || name == NULL)
        return -1;
    for (int i = 0; i < n; i++)
        if (array[i] != NULL && strcmp(array[i], name) == 0)
            return i;
    return -1;
}

int in_array(const char *name, const char *const *array, int n)
{
    if (array == NULL || name == NULL)
        return 0;
    for (int i = 0; i < n; i++)
        if (array[i] != NULL && strcmp(name, array[i]) == 0)
            return 1;
    return 0;
}

int startswith(const char *s, const char *prefix)
{
    if (s == NULL || prefix == NULL)
        return -1;
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

int endswith(const char *s, const char *suffix)
{
    if (s == NULL || suffix == NULL)
        return -1;
    size_t ls = strlen(s), lx = strlen(suffix);
    if (ls < lx)
        return 0;
    return strcmp(s + ls - lx, suffix) == 0;
}

void *myrealloc(void *p, size_t n)
{
    return p ? realloc(p, n) : malloc(n);
}

void *safe_calloc(size_t count, size_t size)
{
    return count == 0 ? NULL : calloc(count, size);
}

void setZero(int64_t from, int64_t to, char *buf)
{
    if (buf == NULL)
        return;
    // A negative index lies before the buffer: never write there.
    if (from < 0)
        from = 0;
    for (int64_t i = from; i <= to; i++)
        buf[i] = '\0';
}

void freeObjectArray(int n, void **array, size_t size, void (*freeFn)(void *))
{
    if (array == NULL || freeFn == NULL || *array == NULL)
        return;
    char *base = (char *)*array;
    for (int i = 0; i < n; i++)
        freeFn(base + (size_t)i * size);
    free(*array);
    *array = NULL;
}

int dumpmallinfo(int a, int b)
{
    (void)a;
    return b;
}

void freeStrings_(char **list, int count)
{
    if (list == NULL)
        return;
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
}

void freeStringsAt_(char ***list, int count)
{
    freeStrings_(*list, count);
    *list = NULL;
}

void freeStringsCounted_(char ***list, int *count)
{
    freeStringsAt_(list, *count);
    *count = 0;
}

int hexDigitValue_(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = (unsigned char)tolower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

double ticksToMs_(clock_t ticks)
{
    return (double)ticks * 1000.0 / (double)clockticks;
}

int ticksToUs_(clock_t ticks)
{
    return (int)((double)ticks * 1000000.0 / (double)clockticks);
}
