// The buffer in front of standard output: the long report's pieces, the
// default table's rows and the flexible output's lines are made in it and
// go to the stream with one fwrite when it fills, when the report of one
// job ends, and before anything else is printed on the stream (outFlush_).
#ifndef ZUK_OUTBUF_H
#define ZUK_OUTBUF_H

#include <stddef.h>
#include <stdio.h>

#include "lib.misc.h"

// The bytes that wait for the stream. Pieces are copied at at while they
// fit before end; end is data itself while the stream takes every piece at
// once, so that each piece then takes outSpill_: until the stream's owner
// opens the buffer (outOpen_), on a stream that is line-buffered or
// unbuffered (a terminal's), and until the first piece has looked at the
// stream's buffering. Bytes made in place (outPlace_) may stand past end
// until the next piece writes them out.
struct outBuffer_ {
    FILE *stream;
    char *at;
    char *end;
    char data[8192];
    // At exit the bytes that wait go to the stream, before the C library
    // writes out its own buffers.
    ~outBuffer_();
};

// The owner of the stream (the command, for standard output) lets the bytes
// wait in the buffer: it writes them out (outFlush_) before it prints
// anything there itself. Until then each piece goes to standard output as it
// comes, for a caller that prints there as well.
void outOpen_(outBuffer_ &out, FILE *stream);
void outFlush_(outBuffer_ &out);
// The pending bytes go out, then the n bytes: into the buffer when they fit
// and the stream keeps a buffer of its own, else straight to the stream.
void outSpill_(outBuffer_ &out, const char *text, size_t n);
// The room at the place outPlace_ gives, made by writing out the bytes that
// wait; NULL, the buffer then empty, for more than it holds.
char *outMakeRoom_(outBuffer_ &out, size_t need);
// As printf, into the buffer.
int outPrintf_(outBuffer_ &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Standard output is one per process, and so is the buffer in front of it.
extern outBuffer_ stdoutBuffer_;

// The room for pieces copied in place (none past end).
inline size_t outRoom_(const outBuffer_ &out)
{
    return out.end > out.at ? (size_t)(out.end - out.at) : 0;
}

inline void outPut_(outBuffer_ &out, const char *text, size_t n)
{
    if (outRoom_(out) >= n) {
        copyShortRun_(out.at, text, n);
        out.at += n;
        return;
    }
    outSpill_(out, text, n);
}

inline void outPuts_(outBuffer_ &out, const char *text)
{
    outPut_(out, text, strlen(text));
}

inline void outPutc_(outBuffer_ &out, char c)
{
    if (out.end > out.at) {
        *out.at++ = c;
        return;
    }
    outSpill_(out, &c, 1);
}

// Where need bytes may be made after the bytes that wait, to be kept with
// outKeep_ (the bytes that wait are written out first when both do not
// fit); NULL, the buffer then empty, for more than it holds.
inline char *outPlace_(outBuffer_ &out, size_t need)
{
    if (out.end - out.at >= (ptrdiff_t)need)
        return out.at;
    return outMakeRoom_(out, need);
}

// The bytes made at the place outPlace_ gave end at end.
inline void outKeep_(outBuffer_ &out, char *end)
{
    out.at = end;
}

// The end of one job's output: a stream that takes each piece at once gets
// what waits now, any other when the buffer fills.
inline void outJobEnd_(outBuffer_ &out)
{
    if (out.end == out.data)
        outFlush_(out);
}

#endif
