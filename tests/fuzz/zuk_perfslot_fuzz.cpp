// Daemon metrics (with their JSON form) and slot information decoders.
#include "infomsg_fuzz.h"
#include "zuk.xdrperf.h"

using fuzz::roundTrip;
using fuzz::SizeOf;

// Metrics that decode are also turned into their JSON form.
static void metrics(const fuzz::Input &in, ZORHeader *hdr)
{
    fuzz::DecodeStream s(in);
    struct perfmonInfo info;
    memset(&info, 0, sizeof info);
    if (xdr_perfmonInfo(&s.xdrs, &info, hdr)) {
        // Starts null so that the free below is harmless if the conversion produces no text;
        // otherwise the text is released here.
        char *text = NULL;
        perfmonInfo2Json(&text, &info);
        free(text);
    }
    // The free pass also follows a failed decode, to release what was allocated before the
    // failure; the zeroed record makes that possible.
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    xdr_perfmonInfo(&f, &info, hdr);
    xdr_destroy(&f);
}

// The selector's remainder by 4 picks the record, so 6 reaches the slot reply. The metrics case is
// the one that skips roundTrip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    switch (which % 4) {
    case 0:
        metrics(in, &hdr);
        break;
    case 1:
        roundTrip(in, &hdr, xdr_slotInfoReq, xdrsize_slotInfoReq);
        break;
    case 2:
        roundTrip(in, &hdr, xdr_slotInfoRep, xdrsize_slotInfoRep);
        break;
    default:
        roundTrip(in, &hdr, xdr_hostSRInfoEnt, xdrsize_hostSRInfoEnt);
        break;
    }
    return 0;
}
