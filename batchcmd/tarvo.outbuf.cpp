// The command's output buffer. A default row is put together column by
// column, each field over the blanks of a fixed-width line; the rows are
// made in a buffer of the command's own, and standard output takes them
// with one fwrite when the buffer fills, instead of one call per row or
// per field. Whatever else the command prints goes to standard output
// after the buffer is written out (outFlush_ before it, and at exit). On a
// terminal each job's rows go out as they are made, as line buffering
// would have them.
#include "tarvo.outbuf.h"

#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>

outBuffer_ outBuf_ = {{}, OUT_UNARMED};
bool outEachJob_ = false;

void outMakeRoom_(size_t)
{
    // Set up with the first row: the table's header has gone out by then,
    // and standard output's buffering with it.
    if (outBuf_.used == OUT_UNARMED) {
        atexit(outFlush_);
        outEachJob_ = __flbf(stdout) != 0 || __fbufsize(stdout) <= 1;
        outBuf_.used = 0;
        return;
    }
    outFlush_();
}

void outFlush_(void)
{
    if (outBuf_.used == 0 || outBuf_.used == OUT_UNARMED)
        return;
    fwrite_unlocked(outBuf_.data, 1, outBuf_.used, stdout);
    outBuf_.used = 0;
}
