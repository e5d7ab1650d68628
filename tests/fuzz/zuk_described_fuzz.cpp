// The descriptor-driven small messages through the engine.
#include "infomsg_fuzz.h"
#include "zuk.xdrdesc.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

namespace {

// The lock reply is released as its caller does, by its release routine.
void releaseLockReply(struct hclosureLockIDsReply *reply)
{
    freeHclosureLockIDsReply(reply);
}

}  // namespace

// The first byte picks one of seven messages and the second is the header version; what is left
// goes to roundTrip as the message. The rest of the header stays zero, so these codecs are not
// tried with other reserved words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    // A selector of 13 gives 13 % 7 = 6, which default takes. A new message needs a larger modulus
    // as well as its own case.
    switch (which % 7) {
    case 0:
        roundTrip(in, &hdr, xdr_container_info_req, xdrsize_conainter_info_req);
        break;
    case 1:
        roundTrip(in, &hdr, xdr_container_info_set, xdrsize_container_info_set);
        break;
    case 2:
        roundTrip(in, &hdr, xdr_rcProviderStatusReq, xdrsize_rcProviderStatusReq);
        break;
    case 3:
        roundTrip(in, &hdr, xdr_rcProviderStatusRep, xdrsize_rcProviderStatusRep);
        break;
    case 4:
        roundTrip(in, &hdr, xdr_packJobDiagnoseReq, xdrsize_packJobDiagnoseReq);
        break;
    case 5:
        roundTrip(in, &hdr, xdr_hclosureLockIDsReq, xdrsize_hclosureLockIDsReq);
        break;
    default:
        // The one call here with a release argument; the other six leave releasing to what
        // roundTrip does without one.
        roundTrip(in, &hdr, xdr_hclosureLockIDsReply, xdrsize_hclosureLockIDsReply, releaseLockReply);
        break;
    }
    return 0;
}
