// The buffer in front of standard output. A listing prints many small
// pieces: a call into the C library for each costs more than making it, so
// the pieces are copied into a buffer of our own and the stream takes them
// in large fwrites. The order of the bytes on the stream stays the order in
// which they were made as long as everything else printed there comes after
// an outFlush_. A stream that is line-buffered or unbuffered takes each
// piece as it comes, as it would have without the buffer; what it is is
// asked again each time the buffer is written out.
#include "zuk.outbuf.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <string.h>

outBuffer_ stdoutBuffer_ = {NULL, stdoutBuffer_.data, stdoutBuffer_.data, {}};

outBuffer_::~outBuffer_()
{
    outFlush_(*this);
}

static FILE *streamOf(const outBuffer_ &out)
{
    return out.stream != NULL ? out.stream : stdout;
}

void outOpen_(outBuffer_ &out, FILE *stream)
{
    outFlush_(out);
    out.stream = stream;
    out.end = out.data;
}

void outFlush_(outBuffer_ &out)
{
    if (out.at == out.data)
        return;
    fwrite_unlocked(out.data, 1, (size_t)(out.at - out.data), streamOf(out));
    out.at = out.data;
}

// Written out, the buffer takes pieces again only when it is open and the
// stream keeps a buffer of its own (one that has none yet says so by its
// size).
static void settle(outBuffer_ &out)
{
    outFlush_(out);
    FILE *stream = out.stream;
    bool eachPiece = stream == NULL || __flbf(stream) != 0 || __fbufsize(stream) <= 1;
    out.end = eachPiece ? out.data : out.data + sizeof out.data;
}

void outSpill_(outBuffer_ &out, const char *text, size_t n)
{
    settle(out);
    if (outRoom_(out) >= n) {
        memcpy(out.at, text, n);
        out.at += n;
        return;
    }
    fwrite(text, 1, n, streamOf(out));
}

char *outMakeRoom_(outBuffer_ &out, size_t need)
{
    settle(out);
    return need <= sizeof out.data ? out.at : NULL;
}

int outPrintf_(outBuffer_ &out, const char *format, ...)
{
    va_list ap;
    size_t room = outRoom_(out);
    if (room > 0) {
        va_start(ap, format);
        int n = vsnprintf(out.at, room, format, ap);
        va_end(ap);
        if (n >= 0 && (size_t)n < room) {
            out.at += n;
            return n;
        }
    }
    settle(out);
    room = outRoom_(out);
    va_start(ap, format);
    int n = room > 0 ? vsnprintf(out.at, room, format, ap) : -1;
    va_end(ap);
    if (n >= 0 && (size_t)n < room) {
        out.at += n;
        return n;
    }
    // Longer than the buffer, or a stream that takes each piece.
    va_start(ap, format);
    n = vfprintf(streamOf(out), format, ap);
    va_end(ap);
    return n;
}
