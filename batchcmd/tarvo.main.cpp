// tarvo: the start-up steps, the adjustment of the options, then the query
// path that the options chose; the exit code comes back here.
#include <stdio.h>
#include <unistd.h>

#include "tarvo.h"
#include "zuk.outbuf.h"

int main(int argc, char **argv)
{
    // A long listing goes out in large writes; a terminal keeps its lines.
    // (The C library takes the size only with a buffer of the caller's.)
    static char outBuf[1 << 16];
    if (!isatty(STDOUT_FILENO))
        setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);
    // Everything the command prints there itself comes after an outFlush_.
    outOpen_(stdoutBuffer_, stdout);
    static struct tarvoOptions opt;
    struct startupState st = {};
    st.opt = &opt;
    int code = startUp(argc, argv, &st);
    if (code != TARVO_GO_ON)
        return code;
    adjustOptions(&st);
    return runQueryPath(argc, argv, &st);
}
