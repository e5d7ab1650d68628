// The master's answer to a submission as any daemon may send it: a reply
// code and header version from the first bytes, then the body, turned into
// the caller's reply the way the sender does.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "zuk.h"
#include "zuk.submit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in = {data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.opcode = (int16_t)((in.take() << 8) | in.take());
    hdr.version = in.take();
    int options = (in.take() & 1) ? SUB_RESTART : 0;
    // A private copy, so that reads past the body's end are seen.
    std::vector<char> body(in.data, in.data + in.size);
    struct submitJobReply reply = {NULL, 0, NULL, 0};
    int64_t jobId = submitReplyOf_(&hdr, body.empty() ? NULL : body.data(), (int)body.size(), options, &reply);
    if (jobId >= 0 && (reply.queue == NULL || reply.badName == NULL))
        abort();
    if (reply.queue != NULL && strlen(reply.queue) >= SUBMIT_QUEUE_NAME_LEN)
        abort();
    free(reply.badName);
    return 0;
}
