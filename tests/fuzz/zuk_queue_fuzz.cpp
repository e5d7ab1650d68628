// The queue reply decoder on input from peers of any version and flags;
// the queue array stays with the codec and its free mode releases it.
// Every decoded queue is deep-copied and the copy released, and what
// decoded is sent on to a current peer and must come back byte for byte,
// is sized, and is sent to an older peer as well.
#include <string.h>
#include <time.h>

#include "fuzz_support.h"
#include "zuk.xdrqueue.h"

// Each queue's later members travel as a key/value list named with the
// time of sending; the clock stands still here, so that two encodings
// compare by what the records hold.
extern "C" time_t time(time_t *t) noexcept
{
    if (t != NULL)
        *t = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    fuzz::DecodeStream s(in);
    struct queueInfoReply r;
    memset(&r, 0, sizeof r);
    if (xdr_queueInfoReply(&s.xdrs, &r, &hdr)) {
        for (int i = 0; i < r.numQueues; i++) {
            struct queueInfoEnt copy;
            copyQueueInfoEnt(&copy, &r.queues[i]);
            freeQueueInfoEnt(&copy);
        }
        xdrsize_QueueInfoReply(&r);
        // Sent to an older peer too, before the round trip's own decode
        // takes the codec's storage: the record keeps what it owns.
        ZORHeader older = hdr;
        older.version = (uint8_t)(1 + in.size % ZOR_HEADER_VERSION);
        std::vector<char> out;
        fuzz::encodeWith(xdr_queueInfoReply, &r, &older, 4 * in.size + 65536, &out);
        // Each queue's key/value list is self-described.
        fuzz::checkRoundTrip(xdr_queueInfoReply, &r, &hdr, in.size, true);
    }
    if (in.size % 2 == 0) {
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_queueInfoReply(&f, &r, &hdr);
        xdr_destroy(&f);
    }
    return 0;
}
