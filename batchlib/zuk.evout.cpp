// The line buffer of the event record writers (see zuk.evout.h): growth,
// the one write to the stream, the formatted fields and the quoted strings.
#include "zuk.evout.h"
#include "zuk.h"
#include "lib.misc.h"
#include "lib.zor.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Collects the text of an event record in memory and hands it to the stream with one fwrite. The
// buffer's text is either its built-in local array or a heap block, room is its size and len the
// bytes used; the bytes are not kept NUL-terminated. The put functions reserve space first, write
// at text + len, then raise len, and report failure by a nonzero code. Growth may move the text,
// so a pointer into it is stale after any reserve. The destructor frees the text only once it has
// left the local array.
evOut_::~evOut_()
{
    if (text != local)
        free(text);
}

int evOutReserve_(evOut_ *out, size_t n)
{
    if (out->room - out->len >= n)
        return 0;
    size_t room = out->room * 2;
    // Doubles until the request fits: with room 1024, len 1000 and n 3000, 2048 leaves only 1048
    // free, so it goes on to 4096. A room of 0 would loop without end.
    while (room - out->len < n)
        room *= 2;
    // Not realloc, because text may be the local array, which is no heap block. The old buffer is
    // given up only after the copy, so a failure here loses nothing.
    char *grown = (char *)malloc(room);
    if (grown == NULL)
        return ZUKE_NO_MEM;
    memcpy(grown, out->text, out->len);
    if (out->text != out->local)
        free(out->text);
    out->text = grown;
    out->room = room;
    return 0;
}

int evOutAppend_(evOut_ *out, const char *bytes, size_t n)
{
    // bytes must not point into this buffer, as growing may free the block they lie in.
    if (evOutReserve_(out, n) != 0)
        return ZUKE_NO_MEM;
    memcpy(out->text + out->len, bytes, n);
    out->len += n;
    return 0;
}

int evOutWrite_(evOut_ *out, FILE *fp, int rc)
{
    if (fp == NULL)
        return rc != 0 ? rc : ZUKE_SYS_CALL;
    // The fwrite stands before the test of rc, so the collected text goes out even when rc already
    // holds a failure; that earlier failure is then returned in preference to a write error.
    if (out->len > 0 && fwrite(out->text, 1, out->len, fp) != out->len && rc == 0)
        return ZUKE_SYS_CALL;
    return rc;
}

// One conversion that is not converted in place, as snprintf converts it:
// spec is its text ("%" up to the conversion letter), arg its argument.
template <class T>
static int putSpec(evOut_ *out, const char *spec, T arg)
{
    size_t room = out->room - out->len;
    // The argument arrives already fetched, because a va_list used by this first attempt could not
    // be used again for the second.
    int n = snprintf(out->text + out->len, room, spec, arg);
    if (n < 0)
        return ZUKE_SYS_CALL;
    // snprintf returns the length without its terminator, so equality is also a cut: 8 characters
    // in a room of 8 need 9.
    if ((size_t)n >= room) {
        if (evOutReserve_(out, (size_t)n + 1) != 0)
            return ZUKE_NO_MEM;
        snprintf(out->text + out->len, (size_t)n + 1, spec, arg);
    }
    // The terminator is not counted, and the next field overwrites it.
    out->len += (size_t)n;
    return 0;
}

// The size of the argument of an integral conversion: its length letters.
enum argSize { ARG_INT, ARG_LONG, ARG_LLONG, ARG_SIZE, ARG_LDOUBLE };

// The list is passed by pointer so that the argument taken here is also consumed for vputf's next
// conversion.
static int putConversion(evOut_ *out, const char *start, const char *conv, argSize size, va_list *ap)
{
    char spec[32];
    // Counts the conversion letter too: "%5.2f" gives 5. A specification of more than 31
    // characters is refused.
    size_t n = (size_t)(conv - start) + 1;
    if (n >= sizeof(spec))
        return ZUKE_SYS_CALL;
    memcpy(spec, start, n);
    spec[n] = '\0';
    switch (*conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
        switch (size) {
        case ARG_LONG: return putSpec(out, spec, va_arg(*ap, long));
        case ARG_LLONG: return putSpec(out, spec, va_arg(*ap, long long));
        case ARG_SIZE: return putSpec(out, spec, va_arg(*ap, size_t));
        // Also serves the "h" forms, since char and short arguments are promoted to int.
        default: return putSpec(out, spec, va_arg(*ap, int));
        }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (size == ARG_LDOUBLE)
            return putSpec(out, spec, va_arg(*ap, long double));
        return putSpec(out, spec, va_arg(*ap, double));
    case 's':
        return putSpec(out, spec, va_arg(*ap, const char *));
    case 'p':
        return putSpec(out, spec, va_arg(*ap, void *));
    default:
        // An unsupported letter, "*" and "n" among them, fails without taking an argument.
        return ZUKE_SYS_CALL;
    }
}

static int putNumber(evOut_ *out, long long v)
{
    // The longest value, that of LLONG_MIN, takes 20 characters with its sign.
    if (evOutReserve_(out, 24) != 0)
        return ZUKE_NO_MEM;
    // putDecimal_ returns the position after its last character, from which the new length
    // follows.
    out->len = (size_t)(putDecimal_(out->text + out->len, v) - out->text);
    return 0;
}

static int vputf(evOut_ *out, const char *fmt, va_list *ap)
{
    // Each round copies the literal run up to the next "%" and then one conversion. " %d %s" with
    // 5 and "a" goes blank, 5, blank, a; the round after that finds no "%" and ends.
    for (const char *p = fmt;;) {
        const char *pct = strchr(p, '%');
        size_t run = pct != NULL ? (size_t)(pct - p) : strlen(p);
        if (run > 0 && evOutAppend_(out, p, run) != 0)
            return ZUKE_NO_MEM;
        if (pct == NULL)
            return 0;
        const char *c = pct + 1;
        int rc;
        // The plain conversions of the writers' formats, in place.
        if (c[0] == 'd') {
            rc = putNumber(out, va_arg(*ap, int));
            p = c + 1;
        } else if (c[0] == 'l' && c[1] == 'd') {
            rc = putNumber(out, va_arg(*ap, long));
            p = c + 2;
        } else if (c[0] == 'l' && c[1] == 'l' && c[2] == 'd') {
            rc = putNumber(out, va_arg(*ap, long long));
            p = c + 3;
        } else if (c[0] == 's') {
            const char *s = va_arg(*ap, const char *);
            if (s == NULL)
                s = "(null)";
            rc = evOutAppend_(out, s, strlen(s));
            p = c + 1;
        } else if (c[0] == '%') {
            rc = evOutAppend_(out, "%", 1);
            p = c + 1;
        } else {
            // Flags, width, precision (no "*"), then the length letters.
            while (*c != '\0' && strchr("-+ #0123456789.", *c) != NULL)
                c++;
            argSize size = ARG_INT;
            // The first "l" makes the size ARG_LONG and a second one ARG_LLONG; "h" changes
            // nothing.
            for (; *c == 'h' || *c == 'l' || *c == 'z' || *c == 'L'; c++)
                size = *c == 'h' ? size : *c == 'z' ? ARG_SIZE : *c == 'L' ? ARG_LDOUBLE
                                                 : size == ARG_LONG ? ARG_LLONG : ARG_LONG;
            // The format ended inside a conversion.
            if (*c == '\0')
                return ZUKE_SYS_CALL;
            rc = putConversion(out, pct, c, size, ap);
            p = c + 1;
        }
        // What was put before the failure stays in the buffer.
        if (rc != 0)
            return rc;
    }
}

int evPutf_(evOut_ *out, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = vputf(out, fmt, &ap);
    va_end(ap);
    return rc;
}

// Puts a blank and the quoted text, doubling inner quotes: a"b becomes "a""b", and an empty text
// becomes two quotes.
int evPutStr_(evOut_ *out, const char *text)
{
    if (text == NULL)
        return ZUKE_SYS_CALL;
    size_t len = strlen(text);
    // The worst case: every character a doubled quote, the blank and the
    // two quotes around.
    if (evOutReserve_(out, 2 * len + 3) != 0)
        return ZUKE_NO_MEM;
    char *at = out->text + out->len;
    *at++ = ' ';
    *at++ = '"';
    for (const char *p = text, *end = text + len; p < end;) {
        // Runs without a quote or a line feed are copied whole.
        const char *q = p;
        while (q < end && *q != '"' && *q != '\n')
            q++;
        memcpy(at, p, (size_t)(q - p));
        at += q - p;
        if (q == end)
            break;
        if (*q == '"') {
            *at++ = '"';
            *at++ = '"';
        }
        // Steps over the quote already doubled, or over a line feed, which is dropped because it
        // would end the record's line early.
        p = q + 1;
    }
    *at++ = '"';
    out->len = (size_t)(at - out->text);
    return 0;
}

int evPutStrs_(evOut_ *out, std::initializer_list<const char *> texts)
{
    for (const char *t : texts) {
        int rc = evPutStr_(out, t);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int evPutHostList_(evOut_ *out, int count, char **hosts)
{
    // Folds the list writer's -1 into the error codes used by the put functions.
    return writeHostList(out, count, hosts) != 0 ? ZUKE_SYS_CALL : 0;
}

int evPutHosts_(evOut_ *out, int count, char **hosts)
{
    // Unlike evPutHostList_, which fails on them, a missing list or a negative count is written as
    // an empty list, " 0".
    return evPutHostList_(out, hosts == NULL || count < 0 ? 0 : count, hosts);
}

int evPutUsage_(evOut_ *out, const struct zorRusage *ru)
{
    if (evOutReserve_(out, ZOR_RUSAGE_TEXT) != 0)
        return ZUKE_NO_MEM;
    int n = zorRu2Text_(out->text + out->len, out->room - out->len, ru);
    // The first attempt did not fit with its terminator, so the text is made again in a room of
    // the length it reported.
    if ((size_t)n >= out->room - out->len) {
        if (evOutReserve_(out, (size_t)n + 1) != 0)
            return ZUKE_NO_MEM;
        zorRu2Text_(out->text + out->len, out->room - out->len, ru);
    }
    out->len += (size_t)n;
    return 0;
}

// Lets a writer that knows only streams add to the buffer, by way of a memory stream.
int evOutFromStream_(evOut_ *out, int (*write)(FILE *fp, void *arg), void *arg)
{
    char *text = NULL;
    size_t len = 0;
    FILE *mem = open_memstream(&text, &len);
    if (mem == NULL)
        return ZUKE_NO_MEM;
    int rc = write(mem, arg);
    // Must come before text and len are read: they are up to date only after a flush or close.
    if (fclose(mem) != 0 && rc == 0)
        rc = ZUKE_NO_MEM;
    // A failed writer adds nothing, unlike the put functions, which may leave part of their text.
    if (rc == 0 && text != NULL)
        rc = evOutAppend_(out, text, len);
    // The memory stream's block belongs to the caller after the close, on failure too.
    free(text);
    return rc;
}
