// Analytics service replies as any server may send them: the bytes arrive
// on a connection that then closes, split at a point the first control byte
// picks, and are read as one reply by both readers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "lib.channel.h"
#include "reply_channel.h"
#include "zuk.h"
#include "zuk.kelvane.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The channel table, which the command sets up at start-up.
    if (chanInit_() < 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A socket pair holds well over this much without a reader.
    if (size > 65536)
        return 0;
    fuzz::Input in = {data, size};
    int closing = in.take() & 1;
    int peer = -1;
    int chan = fuzz::replyChannel(in.data, in.size, &peer);
    if (chan < 0)
        return 0;
    close(peer);
    int capacity = 0;
    char *body = closing ? readBlockFromKL_(&chan, &capacity) : readBlockFromKL(chan, &capacity);
    if (body != NULL) {
        // The body ends inside its block.
        if (strlen(body) >= (size_t)capacity)
            abort();
        free(body);
    }
    if (chan >= 0)
        chanClose_(chan);
    return 0;
}
