// The reservation decoders on input from peers of any version and flags:
// a control byte picks the message, and whatever decodes is encoded again
// and released.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrrsv.h"

namespace {

// One body serves decode, encode and free, since Codec takes its mode from the stream. The record
// starts zeroed because the free pass at the end also runs after a decode that failed part way.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)> void roundTrip(fuzz::Input in, ZORHeader *hdr)
{
    fuzz::DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    if (Codec(&s.xdrs, &rec, hdr)) {
        // The encode's result is not looked at, so a record that needs more than these 65536 bytes
        // is no failure here.
        std::vector<char> out(1 << 16);
        XDR e;
        xdrmem_create(&e, out.data(), (u_int)out.size(), XDR_ENCODE);
        Codec(&e, &rec, hdr);
        xdr_destroy(&e);
    }
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    Codec(&f, &rec, hdr);
    xdr_destroy(&f);
}

// Here T is itself a pointer, so roundTrip's zeroed record is one null pointer, handed to the
// codec by address.
bool_t execCmd(XDR *xdrs, struct rsvExecCmd **cmd, ZORHeader *hdr)
{
    return xdr_rsvExecCmd(xdrs, cmd, hdr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    // Saved inputs depend on this order of three bytes; a first byte of 15 gives 15 % 8 = 7, the
    // default case.
    uint8_t which = in.take();
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    switch (which % 8) {
    case 0: roundTrip<struct rsvInfoReply, xdr_rsvInfoReply>(in, &hdr); break;
    case 1: roundTrip<struct addRsvRequest, xdr_addRsvRequest>(in, &hdr); break;
    case 2: roundTrip<struct modRsvRequest, xdr_modRsvRequest>(in, &hdr); break;
    case 3: roundTrip<struct rmRsvRequest, xdr_rmRsvRequest>(in, &hdr); break;
    case 4: roundTrip<struct rsvPolicyReply, xdr_rsvPolicyReply>(in, &hdr); break;
    case 5: roundTrip<struct rsvExecCmd *, execCmd>(in, &hdr); break;
    case 6: roundTrip<struct ResAlloc, xdr_ResAlloc>(in, &hdr); break;
    default: roundTrip<struct rsvInfoEnt, xdr_rsvInfoEnt>(in, &hdr); break;
    }
    return 0;
}
