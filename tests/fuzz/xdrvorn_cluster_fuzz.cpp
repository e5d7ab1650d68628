// Cluster, configuration and administration bodies of the
// load-information daemon from peers of any version.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdrvorn.h"

namespace {

// Decodes into a zeroed record, sends what decoded on to a current peer
// and releases it with the codec's free direction.
template <class Record>
void decodeAndFree(XDR *x, bool_t (*codec)(XDR *, Record *, ZORHeader *), ZORHeader *hdr, bool sendOn = true)
{
    // Zeroing matters for the release below, which also runs after a refused decode and must find
    // null in fields never filled.
    Record *r = (Record *)calloc(1, sizeof(Record));
    // The stream position at this point is the number of bytes the decode consumed, so it has to
    // be read before anything else uses the stream.
    if (codec(x, r, hdr) && sendOn)
        fuzz::checkRoundTrip(codec, r, hdr, xdr_getpos(x));
    // Freeing transfers no bytes, so the stream needs no buffer; the codec walks the record and
    // releases what its fields own, leaving the record itself to the final free.
    XDR freer;
    xdrmem_create(&freer, NULL, 0, XDR_FREE);
    codec(&freer, r, hdr);
    free(r);
}

// Has exactly the function type decodeAndFree expects, from which the record type is deduced.
bool_t codeConf(XDR *x, struct zorConfFile *r, ZORHeader *h)
{
    return xdr_zorConfFile(x, r, h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    // The codec passed in each case also fixes the record type: a selector of 37 gives 5 and
    // decodes the record of xdr_cInfo.
    switch (which % 16) {
    case 0: decodeAndFree(x, xdr_zoInfo, &hdr); break;
    case 1: decodeAndFree(x, xdr_masterInfo, &hdr); break;
    case 2: decodeAndFree(x, xdr_clusterInfoReq, &hdr); break;
    case 3: decodeAndFree(x, xdr_clusterList, &hdr); break;
    case 4: {
        // This reply is handed a table by its caller, which the all-zero record made by
        // decodeAndFree would leave null, so it is decoded directly.
        struct shortZoInfo table;
        memset(&table, 0, sizeof table);
        struct clusterInfoReply reply = {0, &table, NULL};
        xdr_clusterInfoReply(x, &reply, &hdr);
        break;
    }
    case 5: decodeAndFree(x, xdr_cInfo, &hdr); break;
    case 6: decodeAndFree(x, xdr_resourceInfoReq, &hdr); break;
    case 7: decodeAndFree(x, xdr_resourceInfoReply, &hdr); break;
    case 8: decodeAndFree(x, codeConf, &hdr); break;
    case 9: decodeAndFree(x, xdr_zorUpdConf, &hdr); break;
    case 10: decodeAndFree(x, xdr_zorUpdAdmins, &hdr); break;
    case 11: decodeAndFree(x, xdr_zorAddHost, &hdr); break;
    case 12: decodeAndFree(x, xdr_userPasswd, &hdr); break;
    case 13: decodeAndFree(x, xdr_voqVarskEnv, &hdr); break;
    case 14: decodeAndFree(x, xdr_zorLiveConf, &hdr); break;
    default: decodeAndFree(x, xdr_liveHostReplay, &hdr); break;
    }
    return 0;
}
