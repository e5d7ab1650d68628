// Field toolkit of the event record readers and writers: cursor steps,
// groups of numbers, quoted strings and counted lists with the failure
// texts they leave in zukEventErrMsg, the user lookup of old records, the
// C locale, and the stream forms of the writers' fields. See zuk.evfield.h
// (the version gates are inline there) and, for the members a reader
// takes, zuk.evarena.cpp.
#include "zuk.evfield.h"
#include "lib.confmisc.h"
#include "lib.decimal.h"
#include "lib.id.h"

#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// "%M" is expanded by the log output before printf sees the format; held
// in a variable so the compiler's format check leaves it alone.
static const char userLookupFailed[] = "%s: %s() failed. %M.";

int evOffset_(const char *cp)
{
    return p0 != NULL ? (int)(cp - p0) : 0;
}

// Past n consumed characters and the blank after them, never past the NUL.
static void step(char **cp, int n)
{
    *cp += n;
    if (**cp != '\0')
        (*cp)++;
}

int evColumn_(const char *cp)
{
    return evOffset_(cp) + 1;
}

int evClampInt_(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

static int scanInts(char **cp, std::initializer_list<int *> fields, bool clamp, const char *literal,
                    int i1, int i2, int i3, int i4, int i5, int i6)
{
    const char *at = *cp;
    int got = 0;
    for (int *field : fields) {
        long long v;
        if (!evTakeNum_(&at, &v))
            break;
        *field = clamp ? evClampInt_(v) : (int)v;
        got++;
    }
    return evScanned_(cp, got, (int)fields.size(), (int)(at - *cp), literal, i1, i2, i3, i4, i5, i6);
}

int evInts_(char **cp, std::initializer_list<int *> fields, const char *literal, int i1, int i2,
            int i3, int i4, int i5, int i6)
{
    return scanInts(cp, fields, false, literal, i1, i2, i3, i4, i5, i6);
}

int evLongs_(char **cp, std::initializer_list<int *> fields, const char *literal)
{
    return scanInts(cp, fields, true, literal, 0, 0, 0, 0, 0, 0);
}

int evTakeInts_(const char *text, std::initializer_list<int *> fields, int *consumed)
{
    const char *at = text;
    int got = 0;
    for (int *field : fields) {
        long long v;
        if (!evTakeNum_(&at, &v))
            return got;
        *field = (int)v;
        got++;
    }
    *consumed = (int)(at - text);
    return got;
}

int evNums_(char **cp, const char *kinds, std::initializer_list<void *> fields, const char *literal)
{
    const char *at = *cp;
    int got = 0;
    for (void *field : fields) {
        long long whole;
        int ok;
        switch (kinds[got]) {
        case 'f':
            ok = takeFloat_(&at, (float *)field);
            break;
        case 'g':
            ok = takeDouble_(&at, (double *)field);
            break;
        default:
            // As "%d" holds a number: converted as a long, kept in an int.
            if ((ok = takeWhole_(&at, &whole)))
                *(int *)field = (int)whole;
            break;
        }
        if (!ok)
            break;
        got++;
    }
    return evScanned_(cp, got, (int)fields.size(), (int)(at - *cp), literal);
}

int evInt64_(char **cp, int64_t *field, const char *literal, int i1)
{
    const char *at = *cp;
    long long v;
    int got = evTakeNum_(&at, &v);
    if (got)
        *field = (int64_t)v;
    return evScanned_(cp, got, 1, (int)(at - *cp), literal, i1);
}

void evAdvance_(char **cp, int n)
{
    if (n > 0)
        *cp += strnlen(*cp, (size_t)n);
}

void evMessage_(const char *literal, ...)
{
    size_t len = strnlen(zukEventErrMsg, sizeof(zukEventErrMsg) - 1);
    zukEventErrMsg[len] = '\0';
    if (strncmp(literal, "%s", 2) == 0)
        literal += 2;
    else
        len = 0;
    va_list ap;
    va_start(ap, literal);
    vsnprintf(zukEventErrMsg + len, sizeof(zukEventErrMsg) - len, literal, ap);
    va_end(ap);
}

int evScanned_(char **cp, int got, int want, int consumed, const char *literal, int i1, int i2,
               int i3, int i4, int i5, int i6)
{
    if (got == want) {
        step(cp, consumed);
        return 0;
    }
    int field = got < 0 ? 1 : got + 1;
    evMessage_(literal, evOffset_(*cp) + 1, field, i1, i2, i3, i4, i5, i6);
    return ZUKE_EVENT_FORMAT;
}

int evCount_(char **cp, int *count, const char *literal)
{
    // Converted and measured no further than the count, so that a line of
    // many counted lists (a pair count per host) is still read in linear
    // time.
    const char *at = *cp;
    long long v;
    int got = evTakeNum_(&at, &v);
    if (got)
        *count = (int)v;
    int n = (int)(at - *cp);
    if (got == 1 && *count > 0 && strnlen(*cp + n, (size_t)*count) < (size_t)*count) {
        *count = 0;
        evMessage_(literal, evOffset_(*cp) + 1, 2);
        return ZUKE_EVENT_FORMAT;
    }
    return evScanned_(cp, got, 1, n, literal);
}

int evQuotedSpan_(const char *in, const char **body, size_t *len)
{
    // Fields are read from their opening quote on, as a rule.
    const char *q = *in == '"' ? in : strchr(in, '"');
    if (q == NULL)
        return -1;
    size_t n = 0;
    for (const char *p = q + 1;;) {
        const char *r = strchr(p, '"');
        if (r == NULL)
            return -1;
        n += (size_t)(r - p);
        if (r[1] != '"') {
            *body = q + 1;
            *len = n;
            return (int)(r + 1 - in);
        }
        // A doubled quote stands for one.
        n++;
        p = r + 2;
    }
}

void evUnquote_(const char *body, size_t len, char *out)
{
    // Without a doubled quote the closing one comes right after len bytes,
    // with no quote beside it: the body as it stands.
    if (body[len] == '"' && body[len + 1] != '"' && (len == 0 || body[len - 1] != '"')) {
        memcpy(out, body, len);
        out[len] = '\0';
        return;
    }
    char *o = out, *stop = out + len;
    for (const char *p = body; o < stop;) {
        const char *r = strchr(p, '"');
        size_t run = (size_t)(r - p);
        memcpy(o, p, run);
        o += run;
        if (o == stop)
            break;
        *o++ = '"';
        p = r + 2;
    }
    *o = '\0';
}

// The failure of a quoted field at the cursor, reported with its label.
static void quotedFailed(char **cp, const char *label)
{
    if (*cp == NULL)
        evMessage_("%s: %s", label);
    else if (**cp == '\0')
        evMessage_("%s offset[%d:1]: %s", evOffset_(*cp), label);
    else
        evMessage_("%s offset[%d:1]: %s", evOffset_(*cp) + 1, label);
}

// The quoted string at the cursor, found in one walk to its closing quote;
// the consumed count, or -1 after the failure is reported.
static int takeQuoted(char **cp, const char **body, size_t *len, const char *label)
{
    int n = *cp == NULL || **cp == '\0' ? -1 : evQuotedSpan_(*cp, body, len);
    if (n < 0)
        quotedFailed(cp, label);
    return n;
}

int evFixedStr_(char **cp, char *field, size_t size, const char *label, int nonEmpty)
{
    const char *body;
    size_t len;
    int n = takeQuoted(cp, &body, &len, label);
    if (n < 0)
        return ZUKE_EVENT_FORMAT;
    step(cp, n);
    if (len >= size || (nonEmpty && len == 0)) {
        evMessage_("%s offset[%d:1]: %s", evOffset_(*cp) + 1, label);
        return ZUKE_EVENT_FORMAT;
    }
    evUnquote_(body, len, field);
    return 0;
}

int evHeapStrAt_(char **cp, char **field, const char *label, int index, enum evStrStep how)
{
    const char *body;
    size_t len;
    int n;
    const char *q = *cp;
    const char *r = q != NULL && *q == '"' ? strchr(q + 1, '"') : NULL;
    if (r != NULL && r[1] != '"') {
        // The usual field: its quote at the cursor, no doubled quote inside,
        // found by one search and copied as it stands (361 instructions a
        // line of bench_eventread less than the general walk, callgrind).
        body = q + 1;
        len = (size_t)(r - body);
        n = (int)(r + 1 - q);
        char *copy = (char *)evMalloc_(len + 1);
        if (copy == NULL)
            return ZUKE_NO_MEM;
        memcpy(copy, body, len);
        copy[len] = '\0';
        *field = copy;
    } else {
        n = q == NULL || *q == '\0' ? -1 : evQuotedSpan_(q, &body, &len);
        if (n < 0) {
            char own[48];
            if (index >= 0) {
                snprintf(own, sizeof(own), label, index);
                label = own;
            }
            quotedFailed(cp, label);
            return ZUKE_EVENT_FORMAT;
        }
        char *copy = (char *)evMalloc_(len + 1);
        if (copy == NULL)
            return ZUKE_NO_MEM;
        evUnquote_(body, len, copy);
        *field = copy;
    }
    if (how == EV_AFTER_BLANK)
        step(cp, n);
    else
        *cp += n;
    return 0;
}

int evElemStr_(char **cp, char **field, const char *label, int index)
{
    const char *body;
    size_t len;
    int n = evQuotedSpan_(*cp, &body, &len);
    if (n < 0) {
        evMessage_("%s offset[%d:1]: %s[%d]", evOffset_(*cp) + 1, label, index);
        return ZUKE_EVENT_FORMAT;
    }
    char *element = (char *)evMalloc_(len + 1);
    if (element == NULL)
        return ZUKE_NO_MEM;
    evUnquote_(body, len, element);
    step(cp, n);
    *field = element;
    return 0;
}

int evStrArray_(char **cp, int *count, char ***array, const char *countLiteral,
                const char *label)
{
    int rc = evCount_(cp, count, countLiteral);
    if (rc != 0 || *count <= 0)
        return rc;
    return evStrElements_(cp, count, array, label);
}

int evStrElements_(char **cp, int *count, char ***array, const char *label)
{
    if (*count <= 0) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    *array = (char **)evCalloc_((size_t)*count, sizeof(char *));
    if (*array == NULL) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    int total = *count;
    for (int i = 0; i < total; i++) {
        // Each element straight into its own string, sized by the element.
        int rc = evElemStr_(cp, &(*array)[i], label, i);
        if (rc != 0) {
            *count = i;
            return rc;
        }
    }
    return 0;
}

void evFreeList_(int count, char ***list)
{
    if (*list != NULL) {
        for (int i = 0; i < count; i++)
            evFree_((*list)[i]);
        evFree_(*list);
    }
    *list = NULL;
}

locale_t evCLocale_()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

int evUserName_(int uid, char *name, size_t size, const char *reader)
{
    if (getZORUserByUid_((uid_t)uid, name, size) == 0)
        return 0;
    const char *fmt = userLookupFailed;
    zo_syslog(LOG_ERR, fmt, reader, "getZORUserByUid_");
    return ZUKE_ZOLIB;
}

int evPutf_(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(fp, fmt, ap);
    va_end(ap);
    return n < 0 ? ZUKE_SYS_CALL : 0;
}

// The stream forms of the line buffer's quoted strings.
int evPutStr_(FILE *fp, const char *text)
{
    return evStreamForm_(fp, evPutStr_, text);
}

int evPutStrs_(FILE *fp, std::initializer_list<const char *> texts)
{
    return evStreamForm_(fp, evPutStrs_, texts);
}

size_t evTakeWord_(const char **p, const char **word)
{
    const char *s = *p;
    while (*s == ' ' || *s == '\t')
        s++;
    size_t n = strcspn(s, " \t");
    *word = s;
    *p = s + n;
    return n;
}
