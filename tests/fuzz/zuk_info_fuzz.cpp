// The information-reply decoders (cluster request and replies, lease and
// shared-resource replies, host replies with and without groups, the
// compute-unit reply) on input from peers of any version and flags; the
// request and the shared-resource and host replies are sent on to a
// current peer and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrcluster.h"
#include "zuk.xdrhost.h"
#include "zuk.xdrinfo.h"

namespace {

// Decodes a record, sends what decoded on to a current peer, and frees it.
template <typename T> void decodeAndFree(XDR *x, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *))
{
    T rec;
    memset(&rec, 0, sizeof rec);
    if (codec(x, &rec, hdr))
        fuzz::checkRoundTrip(codec, &rec, hdr, xdr_getpos(x));
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, &rec, hdr);
    xdr_destroy(&f);
}

}  // namespace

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

    switch (which % 7) {
    case 0:
        decodeAndFree<struct cInfoReq>(x, &hdr, xdr_cInfoReq);
        break;
    case 1: {
        // The cluster array stays with the codec; its next decode frees it.
        struct rmbInfoReply r;
        memset(&r, 0, sizeof r);
        xdr_rmbInfoReply(x, &r, &hdr);
        break;
    }
    case 2: {
        struct cInfoReply r;
        memset(&r, 0, sizeof r);
        xdr_cInfoReply(x, &r, &hdr);
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_leaseInfoReply(&f, &r.leaseInfo, &hdr);
        xdr_destroy(&f);
        break;
    }
    case 3:
        decodeAndFree<struct zukShareResourceInfoReply>(x, &hdr, xdr_zukShareResourceInfoReply);
        break;
    case 4: {
        struct hostDataReply r;
        memset(&r, 0, sizeof r);
        if (xdr_hostDataReply(x, &r, &hdr)) {
            // A current peer's host always decodes with a GPU record, an
            // empty one when none came; a host from an older peer is given
            // that empty record before it is sent on.
            bool room = true;
            for (int i = 0; i < r.numHosts; i++)
                if (r.hosts[i].gpuData == NULL &&
                    (r.hosts[i].gpuData = (struct gpuHostData *)calloc(1, sizeof(struct gpuHostData))) == NULL)
                    room = false;
            if (room)
                fuzz::checkRoundTrip(xdr_hostDataReply, &r, &hdr, xdr_getpos(x));
        }
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_hostDataReply(&f, &r, &hdr);
        xdr_destroy(&f);
        break;
    }
    case 5: {
        struct hostAndHostGrpDataReply r = {NULL, NULL};
        xdr_hostAndHostGrpDataReply(x, &r, &hdr);
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_hostAndHostGrpDataReply(&f, &r, &hdr);
        xdr_destroy(&f);
        free(r.hostData);
        free(r.groupInfo);
        break;
    }
    case 6: {
        struct groupInfoReply g;
        memset(&g, 0, sizeof g);
        struct cuInfoReply r = {&g, NULL};
        xdr_cuInfoReply(x, &r, &hdr);
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_cuInfoReply(&f, &r, &hdr);
        xdr_destroy(&f);
        break;
    }
    }
    return 0;
}
