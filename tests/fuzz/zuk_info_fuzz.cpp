// The information-reply decoders (cluster request and replies, lease and
// shared-resource replies, host replies with and without groups, the
// compute-unit reply) on input from peers of any version and flags; every
// decoded record is sent on to a current peer and must come back the same.
// A selector from 0xf8 up runs three host queries in a row instead.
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

// A current peer's host always decodes with a GPU record, an empty one when
// none came; a host from an older peer is given that empty record before it
// is sent on. False when there was no room for one.
bool giveGpuRecords(struct hostDataReply *r)
{
    for (int i = 0; i < r->numHosts; i++)
        if (r->hosts[i].gpuData == NULL &&
            (r->hosts[i].gpuData = (struct gpuHostData *)calloc(1, sizeof(struct gpuHostData))) == NULL)
            return false;
    return true;
}

// The caller owns the pair of records and the group record of the
// compute-unit reply that a decode allocates; these free modes also release
// them, as a caller does after the codec's own free mode.
bool_t ownedPair(XDR *xdrs, struct hostAndHostGrpDataReply *r, ZORHeader *hdr)
{
    bool_t ok = xdr_hostAndHostGrpDataReply(xdrs, r, hdr);
    if (xdrs->x_op == XDR_FREE) {
        free(r->hostData);
        free(r->groupInfo);
        r->hostData = NULL;
        r->groupInfo = NULL;
    }
    return ok;
}

bool_t ownedCu(XDR *xdrs, struct cuInfoReply *r, ZORHeader *hdr)
{
    bool_t ok = xdr_cuInfoReply(xdrs, r, hdr);
    if (xdrs->x_op == XDR_FREE) {
        free(r->groupInfo);
        r->groupInfo = NULL;
    }
    return ok;
}

// Three host queries in a row as the library makes them on one process's
// storage: each first releases every host the last plain reply counts
// (whether that decode failed or not), then decodes a plain reply or one
// with groups, whose group record and pair it frees again at once.
void hostQueries(XDR *x, ZORHeader *hdr, uint8_t modes)
{
    struct hostDataReply plain;
    memset(&plain, 0, sizeof plain);
    for (int q = 0; q < 3; q++) {
        for (int i = 0; plain.hosts != NULL && i < plain.numHosts; i++)
            freeHostInfo4API(&plain.hosts[i]);
        plain.numHosts = 0;
        if (!(modes & (1 << q))) {
            xdr_hostDataReply(x, &plain, hdr);
            continue;
        }
        struct hostAndHostGrpDataReply pair = {NULL, NULL};
        xdr_hostAndHostGrpDataReply(x, &pair, hdr);
        if (pair.groupInfo != NULL)
            freeGroupInfoReply(pair.groupInfo);
        free(pair.groupInfo);
        free(pair.hostData);
    }
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    xdr_hostDataReply(&f, &plain, hdr);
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

    if (which >= 0xf8) {
        hostQueries(x, &hdr, which);
        return 0;
    }
    switch (which % 7) {
    case 0:
        decodeAndFree<struct cInfoReq>(x, &hdr, xdr_cInfoReq);
        break;
    case 1: {
        // The cluster array stays with the codec; its next decode frees it.
        // Decoding the copy sent on releases the first array.
        struct rmbInfoReply r;
        memset(&r, 0, sizeof r);
        if (xdr_rmbInfoReply(x, &r, &hdr))
            fuzz::checkRoundTrip(xdr_rmbInfoReply, &r, &hdr, xdr_getpos(x));
        break;
    }
    case 2: {
        struct cInfoReply r;
        memset(&r, 0, sizeof r);
        if (xdr_cInfoReply(x, &r, &hdr))
            fuzz::checkRoundTrip(xdr_cInfoReply, &r, &hdr, xdr_getpos(x));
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
        if (xdr_hostDataReply(x, &r, &hdr) && giveGpuRecords(&r))
            fuzz::checkRoundTrip(xdr_hostDataReply, &r, &hdr, xdr_getpos(x));
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_hostDataReply(&f, &r, &hdr);
        xdr_destroy(&f);
        break;
    }
    case 5: {
        struct hostAndHostGrpDataReply r = {NULL, NULL};
        if (ownedPair(x, &r, &hdr) && giveGpuRecords(r.hostData))
            fuzz::checkRoundTrip(ownedPair, &r, &hdr, xdr_getpos(x));
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        ownedPair(&f, &r, &hdr);
        xdr_destroy(&f);
        break;
    }
    case 6: {
        struct groupInfoReply g;
        memset(&g, 0, sizeof g);
        struct cuInfoReply r = {&g, NULL};
        if (xdr_cuInfoReply(x, &r, &hdr))
            fuzz::checkRoundTrip(ownedCu, &r, &hdr, xdr_getpos(x));
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_cuInfoReply(&f, &r, &hdr);
        xdr_destroy(&f);
        break;
    }
    }
    return 0;
}
