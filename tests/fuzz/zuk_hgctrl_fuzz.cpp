// Host-group control request and reply decoders on input from any peer.
#include "infomsg_fuzz.h"
#include "zuk.xdrhgctrl.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

// The first byte taken picks the record by parity (3 tests the reply, 4 the request), the second
// becomes the header version, and the rest of the input is the encoded record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    switch (which % 2) {
    case 0:
        roundTrip<hgCtrlReq, SizeOf<hgCtrlReq>>(in, &hdr, xdr_hgCtrlReq, nullptr);
        break;
    default:
        roundTrip<hgCtrlReply, SizeOf<hgCtrlReply>>(in, &hdr, xdr_hgCtrlReply, nullptr);
        break;
    }
    return 0;
}
