// Load, placement and host-information bodies of the load-information
// daemon from peers of any version; a decoded reply is re-encoded.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "lib.xdrvorn.h"

namespace {

// Both reply types share this helper through a void pointer, so the codec passed must match the
// record's real type. The codec's result is dropped: a reply that cannot be encoded ends here
// quietly, and the bytes produced are not compared with the input.
void reencode(bool_t (*codec)(XDR *, void *, ZORHeader *), void *record, ZORHeader *hdr)
{
    // 1 << 16 gives 65536 bytes. The memory stream is told this size, so a longer encoding makes
    // the codec fail instead of writing past the buffer.
    std::vector<char> buf(1 << 16);
    XDR x;
    xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    codec(&x, record, hdr);
    xdr_destroy(&x);
}

bool_t codeHostInfo(XDR *x, void *r, ZORHeader *h)
{
    return xdr_hostInfoReply(x, (struct hostInfoReply *)r, h);
}

bool_t codeLoad(XDR *x, void *r, ZORHeader *h)
{
    return xdr_loadReply(x, (struct loadReply *)r, h);
}

// Turns a typed codec into the void-pointer form that xdr_zorfree is given. Codec is a template
// argument, so each instance is a plain function with no state to carry.
template <class Record, bool_t (*Codec)(XDR *, Record *, ZORHeader *)>
bool_t freeAs(XDR *x, void *r, ZORHeader *h)
{
    return Codec(x, (Record *)r, h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    // Built after both takes, so the message body starts behind the selector and version bytes.
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    // A selector of 9 gives 9 % 6 = 3, the load reply; a remainder of 5 falls to default.
    switch (which % 6) {
    case 0: {
        struct decisionReq req;
        memset(&req, 0, sizeof req);
        if (xdr_decisionReq(x, &req, &hdr))
            xdr_zorfree(freeAs<struct decisionReq, xdr_decisionReq>, &req, &hdr);
        break;
    }
    case 1: {
        struct placeReply reply;
        memset(&reply, 0, sizeof reply);
        xdr_placeReply(x, &reply, &hdr);
        break;
    }
    case 2: {
        struct jobXfer xfer;
        memset(&xfer, 0, sizeof xfer);
        if (xdr_jobXfer(x, &xfer, &hdr))
            xdr_zorfree(freeAs<struct jobXfer, xdr_jobXfer>, &xfer, &hdr);
        break;
    }
    case 3: {
        struct loadReply reply;
        memset(&reply, 0, sizeof reply);
        if (xdr_loadReply(x, &reply, &hdr))
            reencode(codeLoad, &reply, &hdr);
        // Runs whether or not the decode succeeded, since a failed one may already have allocated
        // the array. The memset above keeps this a harmless free of null when it did not.
        free(reply.indicies);
        break;
    }
    case 4: {
        struct shortZoInfo table;
        memset(&table, 0, sizeof table);
        // The reply points at a table on this stack frame, so the decoder has a place to fill and
        // the table must stay in scope until the re-encode is done.
        struct hostInfoReply reply = {0, 0, &table, NULL};
        if (xdr_hostInfoReply(x, &reply, &hdr))
            reencode(codeHostInfo, &reply, &hdr);
        break;
    }
    default: {
        struct vornHostAnnReq req;
        memset(&req, 0, sizeof req);
        if (xdr_vornHostAnnReq(x, &req, &hdr))
            xdr_zorfree(freeAs<struct vornHostAnnReq, xdr_vornHostAnnReq>, &req, &hdr);
        break;
    }
    }
    return 0;
}
