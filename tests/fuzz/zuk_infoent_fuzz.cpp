// The application, user, host-partition, calendar, event, NQS and broker
// decoders on input from peers of any version and flags.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrapp.h"
#include "zuk.xdrbroker.h"
#include "zuk.xdrcal.h"
#include "zuk.xdruser.h"

namespace {

// The reply's string members point at stack buffers supplied here, so this case bypasses the
// shared decode, round-trip and free helper; what decodes is not sent on.
void nqsReply(fuzz::Input in, ZORHeader *hdr)
{
    fuzz::DecodeStream s(in);
    // Each size leaves one byte past the longest text for the terminating NUL.
    char b1[NQS_QUEUE_MAX + 1], b2[NQS_USER_MAX + 1], b3[NQS_TEXT_MAX + 1], b4[NQS_TEXT_MAX + 1],
        b5[NQS_USER_MAX + 1], b6[NQS_TEXT_MAX + 1], b7[NQS_TEXT_MAX + 1];
    // The initialiser is positional: each buffer must line up with the member whose limit it was
    // sized for.
    struct nqsStatusReply r = {b1, b2, 0, b3, b4, b5, 0, b6, b7};
    xdr_nqsStatusReply(&s.xdrs, &r, hdr);
}

}  // namespace

// Three bytes are taken in a fixed order, selector, version, then flags, and the rest goes to one
// decoder. Reordering them or renumbering the cases changes what a saved input tests.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    uint8_t which = in.take();
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    // A selector of 22 leaves 9 and reaches nqsReply; only a remainder of 12 falls to the default.
    switch (which % 13) {
    case 0: fuzz::decodeRoundTripFree<struct appInfoReply, xdr_appInfoReply>(in, &hdr); break;
    case 1: fuzz::decodeRoundTripFree<struct userInfoReply, xdr_userInfoReply>(in, &hdr); break;
    case 2: fuzz::decodeRoundTripFree<struct hostPartInfoReply, xdr_hostPartInfoReply>(in, &hdr); break;
    case 3: fuzz::decodeRoundTripFree<struct calendarReq, xdr_calendarReq>(in, &hdr); break;
    case 4: fuzz::decodeRoundTripFree<struct calendarInfoReply, xdr_calendarInfoReply>(in, &hdr); break;
    case 5: fuzz::decodeRoundTripFree<struct calendarOccsReply, xdr_calendarOccsReply>(in, &hdr); break;
    case 6: fuzz::decodeRoundTripFree<struct eventReq, xdr_eventReq>(in, &hdr); break;
    case 7: fuzz::decodeRoundTripFree<struct eventInfoReply, xdr_eventInfoReply>(in, &hdr); break;
    case 8: fuzz::decodeRoundTripFree<struct nqsStatusReq, xdr_nqsStatusReq>(in, &hdr); break;
    case 9: nqsReply(in, &hdr); break;
    case 10: fuzz::decodeRoundTripFree<struct yaskelmInfoReply, xdr_yaskelmInfoReply>(in, &hdr); break;
    case 11: fuzz::decodeRoundTripFree<struct yaskelmResourceReply, xdr_yaskelmResourceReply>(in, &hdr); break;
    default: fuzz::decodeRoundTripFree<struct flMegaHostInfoReply, xdr_flMegaHostInfoReply>(in, &hdr); break;
    }
    return 0;
}
