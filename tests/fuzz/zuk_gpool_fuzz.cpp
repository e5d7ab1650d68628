// The guaranteed pool, power and service-class decoders on input from
// peers of any version, flags and reserved word.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrgpool.h"
#include "zuk.xdrsla.h"

namespace {

// The whole-reply decoders take over the stream on their normal exits.
template <typename T, T *(*Decoder)(XDR *, int *, ZORHeader *)> void whole(fuzz::Input in, ZORHeader *hdr)
{
    std::vector<char> bytes(in.data, in.data + in.size);
    XDR x;
    xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    int count = 0;
    Decoder(&x, &count, hdr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    uint8_t which = in.take();
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    hdr.reserved1 = in.take();
    switch (which % 5) {
    case 0:
        fuzz::decodeRoundTripFree<struct guaranteedResourcePoolInfoReply, xdr_guaranteedResourcePoolInfoReply>(in, &hdr);
        break;
    case 1: fuzz::decodeRoundTripFree<struct guaranteedResourcePoolInfoReq, xdr_guaranteedResourcePoolInfoReq>(in, &hdr); break;
    case 2: fuzz::decodeRoundTripFree<struct rsrcInfoReply, xdr_rsrcInfoReply>(in, &hdr); break;
    case 3: whole<struct serviceClass, xdr_serviceClasses>(in, &hdr); break;
    default: whole<struct jgrpListEnt, xdr_jgrplist>(in, &hdr); break;
    }
    return 0;
}
