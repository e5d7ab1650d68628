// The batch element and sub-record decoders (key/value pairs, index
// ranges, reason entries, groups and group replies, transfer files,
// requeue lists, allocated hosts, stage-in files, host usage, affinity
// trees) on input from peers of any version; each decoded record is sent
// on to a current peer and must come back the same, and the codec's free
// mode releases whatever the decode left.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrelem.h"

namespace {

// Decodes a record, sends what decoded on to a current peer, then runs the
// codec's free mode (at the version given, when one is).
template <typename T> void run(XDR *x, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *), int freeVersion = 0)
{
    T rec;
    memset(&rec, 0, sizeof rec);
    if (codec(x, &rec, hdr))
        fuzz::checkRoundTrip(codec, &rec, hdr, xdr_getpos(x));
    ZORHeader freeHdr = *hdr;
    if (freeVersion != 0)
        freeHdr.version = freeVersion;
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, &rec, &freeHdr);
    xdr_destroy(&f);
}

// A transfer file on its own: a name too long to travel inline goes in the
// enclosing request's id/string set, which is not here.
bool_t xFileAlone(XDR *xdrs, struct xFile *xf, ZORHeader *hdr)
{
    struct xFileCtx ctx = {0, NULL};
    return xdr_xFile(xdrs, xf, hdr, &ctx);
}

bool inlineName(const char *name)
{
    return name != NULL && strlen(name) < ZO_LONGER_STRING_LEN;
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
    case 0: run(x, &hdr, xdr_keyVal); break;
    case 1: run(x, &hdr, xdr_jobArrayIndex); break;
    case 2: run(x, &hdr, xdr_reasonRefEntry); break;
    // Free at a version that releases every list the decoder may have filled.
    case 3: run(x, &hdr, xdr_groupInfoEnt, 34); break;
    case 4: run(x, &hdr, xdr_groupInfoReply); break;
    case 5: {
        struct xFile xf;
        memset(&xf, 0, sizeof xf);
        if (xFileAlone(x, &xf, &hdr) && inlineName(xf.subFn) && inlineName(xf.execFn))
            fuzz::checkRoundTrip(xFileAlone, &xf, &hdr, xdr_getpos(x));
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xFileAlone(&f, &xf, &hdr);
        xdr_destroy(&f);
        break;
    }
    case 6: run(x, &hdr, xdr_requeue); break;
    case 7: run(x, &hdr, xdr_allocHostInfo); break;
    case 8: run(x, &hdr, xdr_stinfile_); break;
    case 9: run(x, &hdr, xdr_hRusage); break;
    case 10: run(x, &hdr, xdr_affinityAlloc4ResreqData); break;
    case 11: run(x, &hdr, xdr_taskAffinityAlloc); break;
    }
    return 0;
}
