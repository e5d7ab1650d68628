// The provisioning add-on's reply decoders, peers of any version.
#include "infomsg_fuzz.h"
#include "zuk.xdrprov.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

// One byte selects the reply, the next sets the header version, and the remaining input is
// decoded. Each codec is passed with its own xdrsize function, and the two must be kept paired
// when a case is added or changed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    switch (which % 4) {
    case 0:
        roundTrip(in, &hdr, xdr_gkProvisionReply, xdrsize_gkProvisionReply);
        break;
    case 1:
        roundTrip(in, &hdr, xdr_gkParameterDataReply, xdrsize_gkParameterDataReply);
        break;
    case 2:
        roundTrip(in, &hdr, xdr_gkHostDataReply, xdrsize_gkHostDataReply);
        break;
    default:
        roundTrip(in, &hdr, xdr_gkTemplateDataReply, xdrsize_gkTemplateDataReply);
        break;
    }
    return 0;
}
