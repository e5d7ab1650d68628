// Tag query, tag reply and clean-up reply decoders.
#include "infomsg_fuzz.h"
#include "zuk.xdrtag.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

// Each decoder is passed with its own size function, and the two must stay paired. The bytes after
// the first two are the message; a first byte of 5 gives 5 % 3 = 2, the clean-up reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    switch (which % 3) {
    case 0:
        roundTrip(in, &hdr, xdr_tagInfoReq, xdrsize_tagInfoReq);
        break;
    case 1:
        roundTrip(in, &hdr, xdr_tagInfoReply, xdrsize_tagInfoReply);
        break;
    default:
        roundTrip(in, &hdr, xdr_tagInfoCleanReply, xdrsize_tagInfoCleanReply);
        break;
    }
    return 0;
}
