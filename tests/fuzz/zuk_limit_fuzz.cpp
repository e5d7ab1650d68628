// The resource limit, host attribute and live-reconfiguration decoders on
// input from peers of any version and header flags; every decoded record
// is released again, so leaks and double frees show.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.attr.h"
#include "zuk.xdrlimit.h"
#include "zuk.xdrlive.h"

namespace {

template <typename T> void run(XDR *x, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *))
{
    T rec;
    memset(&rec, 0, sizeof rec);
    codec(x, &rec, hdr);
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, &rec, hdr);
    xdr_destroy(&f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;
    switch (which % 12) {
    case 0: run(x, &hdr, xdr_limitInfoReq); break;
    case 1: run(x, &hdr, xdr_Limit_RL_Reference); break;
    case 2: run(x, &hdr, xdr_Limit_RL_RsrcUsage); break;
    case 3: run(x, &hdr, xdr_Limit_RL_RsrcUsage_YK); break;
    case 4: run(x, &hdr, xdr_Limit_RL_Info); break;
    case 5: run(x, &hdr, xdr_Limit_RL_Info_List); break;
    case 6: run(x, &hdr, xdr_globalLimitInfoReply); break;
    case 7: run(x, &hdr, xdr_attrInfoReq); break;
    case 8: run(x, &hdr, xdr_attrInfoReply); break;
    case 9: run(x, &hdr, xdr_attrErrReply); break;
    case 10: run(x, &hdr, xdr_liveConfRequest); break;
    default: run(x, &hdr, xdr_simStatusReply); break;
    }
    return 0;
}
