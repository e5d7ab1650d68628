// The classic resource usage record: conversion from and to the system's
// usage record, its one-line text form in event and accounting files, and
// accumulation. A negative value means "not available" throughout.
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include "zo.h"
#include "lib.zor.h"
#include "lib.decimal.h"
#include "lib.misc.h"

// The counters that both records hold, in record order.
static const struct {
    double zorRusage::*zor;
    long rusage::*os;
} counters[] = {
    {&zorRusage::maxrss, &rusage::ru_maxrss},   {&zorRusage::ixrss, &rusage::ru_ixrss},
    {&zorRusage::idrss, &rusage::ru_idrss},     {&zorRusage::isrss, &rusage::ru_isrss},
    {&zorRusage::minflt, &rusage::ru_minflt},   {&zorRusage::majflt, &rusage::ru_majflt},
    {&zorRusage::nswap, &rusage::ru_nswap},     {&zorRusage::inblock, &rusage::ru_inblock},
    {&zorRusage::oublock, &rusage::ru_oublock}, {&zorRusage::msgsnd, &rusage::ru_msgsnd},
    {&zorRusage::msgrcv, &rusage::ru_msgrcv},   {&zorRusage::nsignals, &rusage::ru_nsignals},
    {&zorRusage::nvcsw, &rusage::ru_nvcsw},     {&zorRusage::nivcsw, &rusage::ru_nivcsw},
};

// All nineteen values in record order.
static double zorRusage::*const allValues[ZOR_RUSAGE_NVALUES] = {
    &zorRusage::utime,   &zorRusage::stime,   &zorRusage::maxrss,  &zorRusage::ixrss,
    &zorRusage::ismrss,  &zorRusage::idrss,   &zorRusage::isrss,   &zorRusage::minflt,
    &zorRusage::majflt,  &zorRusage::nswap,   &zorRusage::inblock, &zorRusage::oublock,
    &zorRusage::ioch,    &zorRusage::msgsnd,  &zorRusage::msgrcv,  &zorRusage::nsignals,
    &zorRusage::nvcsw,   &zorRusage::nivcsw,  &zorRusage::exutime,
};

void zo_ruunix2zor(const struct rusage *unixRu, struct zorRusage *zorRu)
{
    zorRu->utime = (double)unixRu->ru_utime.tv_sec + (double)unixRu->ru_utime.tv_usec / 1000000.0;
    zorRu->stime = (double)unixRu->ru_stime.tv_sec + (double)unixRu->ru_stime.tv_usec / 1000000.0;
    for (const auto &c : counters)
        zorRu->*c.zor = (double)(unixRu->*c.os);
    zorRu->ismrss = -1.0;
    zorRu->ioch = -1.0;
    zorRu->exutime = -1.0;
}

// Limited to the 32-bit range and truncated toward zero.
static long clampToInt(double v)
{
    if (isnan(v))
        return -1;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (long)v;
}

// Microseconds are rounded to the nearest one: truncating the binary
// fraction would turn 2.3 s into 2 s and 299999 us.
static void toTimeval(double t, struct timeval *tv)
{
    long sec = clampToInt(t);
    double usec = (t - (double)sec) * 1000000.0;
    if (isnan(usec) || usec < 0)
        usec = 0;
    tv->tv_sec = sec;
    tv->tv_usec = usec >= 999999.0 ? 999999 : (long)lround(usec);
}

void zo_ruzor2unix(const struct zorRusage *zorRu, struct rusage *unixRu)
{
    toTimeval(zorRu->utime, &unixRu->ru_utime);
    toTimeval(zorRu->stime, &unixRu->ru_stime);
    for (const auto &c : counters)
        unixRu->*c.os = clampToInt(zorRu->*c.zor);
}

// A counter as "%1.0f" writes it. An integral value within the range of a
// long long is that integer's digits (a negative zero keeps its sign);
// anything else, a fraction, a huge value, an infinity or a NaN, is left
// to snprintf. room is the space at at; the length as snprintf gives it.
static size_t putCounter(char *at, size_t room, double v)
{
    if (v > -9.2e18 && v < 9.2e18 && v == (double)(long long)v && room >= 24) {
        if (v == 0 && signbit(v)) {
            memcpy(at, "-0", 2);
            return 2;
        }
        return (size_t)(putDecimal_(at, (long long)v) - at);
    }
    return (size_t)snprintf(at, room, "%1.0f", v);
}

int zorRu2Text_(char *buf, size_t size, const struct zorRusage *ru)
{
    // Made at the end of a scratch of the longest field (a huge double in
    // "%1.0f" takes 309 digits), then copied, so that a short buffer gets
    // what snprintf would have put there.
    char field[400];
    size_t len = 0;
    auto put = [&](size_t n) {
        if (len < size)
            memcpy(buf + len, field, len + n < size ? n : size - len);
        len += n;
    };
    for (double zorRusage::*f : allValues) {
        double v = ru->*f;
        field[0] = ' ';
        size_t n = f == &zorRusage::utime || f == &zorRusage::stime
                       ? (size_t)snprintf(field + 1, sizeof(field) - 1, "%1.6f", v)
                       : putCounter(field + 1, sizeof(field) - 1, v);
        put(n + 1);
    }
    if (size > 0)
        buf[len < size ? len : size - 1] = '\0';
    return (int)len;
}

int zorRu2Str(FILE *fp, const struct zorRusage *ru)
{
    char text[ZOR_RUSAGE_TEXT];
    int n = zorRu2Text_(text, sizeof(text), ru);
    char *heap = NULL;
    if ((size_t)n >= sizeof(text)) {
        if ((heap = (char *)malloc((size_t)n + 1)) == NULL)
            return -1;
        zorRu2Text_(heap, (size_t)n + 1, ru);
    }
    int rc = fwrite(heap != NULL ? heap : text, 1, (size_t)n, fp) == (size_t)n ? n : -1;
    free(heap);
    return rc;
}

int str2zorRu(const char *text, struct zorRusage *ru, int *consumed)
{
    int pos = 0, read = 0;

    // Each value as "%lf" reads it, converted by hand (lib.decimal.h).
    for (double zorRusage::*field : allValues) {
        const char *at = text + pos;
        double v;
        if (!takeDouble_(&at, &v))
            break;
        ru->*field = v;
        pos += (int)(at - (text + pos));
        read++;
    }
    *consumed = pos;
    return read;
}

struct zorRusage *zorRusageAdd_(struct zorRusage *acc, const struct zorRusage *add)
{
    for (double zorRusage::*field : allValues) {
        double a = acc->*field, b = add->*field;
        acc->*field = (a >= 0 && b >= 0) ? a + b : fmax(a, b);
    }
    return acc;
}

struct zorRusage *cleanZorRusage(struct zorRusage *ru)
{
    for (double zorRusage::*field : allValues)
        ru->*field = -1.0;
    return ru;
}

struct rusage *cleanRusage(struct rusage *ru)
{
    ru->ru_utime.tv_sec = -1;
    ru->ru_utime.tv_usec = -1;
    ru->ru_stime.tv_sec = -1;
    ru->ru_stime.tv_usec = -1;
    for (const auto &c : counters)
        ru->*c.os = -1;
    return ru;
}
