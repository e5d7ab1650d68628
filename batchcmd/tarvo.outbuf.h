// The command's output buffer: the default table's rows and the lines under
// them are made in place here and go to standard output in one fwrite.
#ifndef TARVO_OUTBUF_H
#define TARVO_OUTBUF_H

#include <stddef.h>

// The bytes that wait; only the functions below touch it. Until the first
// row, used holds more than the buffer, so that the first outPlace_ sets
// the buffer up (outMakeRoom_).
struct outBuffer_ {
    char data[8192];
    size_t used;
};
static const size_t OUT_UNARMED = (size_t)1 << 40;
extern outBuffer_ outBuf_;

// Writes the bytes that wait when need more do not fit after them (or sets
// the buffer up).
void outMakeRoom_(size_t need);
// Where need bytes may be made after the bytes that wait (those are written
// out first when both do not fit); NULL, the buffer then empty, for more
// than it holds.
inline char *outPlace_(size_t need)
{
    if (outBuf_.used + need > sizeof outBuf_.data)
        outMakeRoom_(need);
    return need <= sizeof outBuf_.data ? outBuf_.data + outBuf_.used : NULL;
}
// The bytes made at the place outPlace_ gave end at end.
inline void outKeep_(char *end)
{
    outBuf_.used = (size_t)(end - outBuf_.data);
}
// Writes the bytes that wait to standard output: before anything else is
// printed there, and at the end of the listing.
void outFlush_(void);
// The end of a job's rows: a standard output that is line-buffered (a
// terminal) or unbuffered gets them now, any other when the buffer fills.
extern bool outEachJob_;
inline void outJobEnd_(void)
{
    if (outEachJob_)
        outFlush_();
}

#endif
