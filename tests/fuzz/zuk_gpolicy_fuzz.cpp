// Global policy daemon decoders; every record goes through its release routine.
#include "infomsg_fuzz.h"
#include "zuk.xdrgpolicy.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

// The first byte picks the message, the second sets the header version, and the rest is the body.
// Eight divides 256 evenly, so each message gets 32 of the selector values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    switch (which % 8) {
    case 0:
        // There is no size function here, and a bare nullptr has no function type to deduce from,
        // so the record and size types are written out. The calls below that pass a real size
        // function let the compiler work them out.
        roundTrip<gpolicyReq, SizeOf<gpolicyReq>>(in, &hdr, xdr_gpolicyReq, nullptr, freeGpolicyReq);
        break;
    case 1:
        roundTrip<jwdCtrlReq, SizeOf<jwdCtrlReq>>(in, &hdr, xdr_jwdCtrlReq, nullptr, freeJwdCtrlReq);
        break;
    case 2:
        roundTrip(in, &hdr, xdr_globalFairshareConfReq, xdrsize_globalFairshareConfReq, freeGlobalFairshareConfReq);
        break;
    case 3:
        roundTrip(in, &hdr, xdr_globalFairshareConfReply, xdrsize_globalFairshareConfReply,
                  freeGlobalFairshareConfReply);
        break;
    case 4:
        roundTrip(in, &hdr, xdr_globalFairshareLoadReq, xdrsize_globalFairshareLoadReq, freeGlobalFairshareLoadReq);
        break;
    case 5:
        roundTrip(in, &hdr, xdr_globalFairshareLoadReply, xdrsize_globalFairshareLoadReply,
                  freeGlobalFairshareLoadReply);
        break;
    case 6:
        roundTrip(in, &hdr, xdr_globalPolicyStatusReq, xdrsize_globalPolicyStatusReq, freeGlobalPolicyStatusReq);
        break;
    default:
        // Reached by remainder 7, for example from a selector of 15.
        roundTrip(in, &hdr, xdr_globalPolicyStatusReply, xdrsize_globalPolicyStatusReply, freeGlobalPolicyStatusReply);
        break;
    }
    return 0;
}
