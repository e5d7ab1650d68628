// The job-information head decoders (bare head, the host-group wrapper and
// the field-keyed wrapper) on input from peers of any version; two heads in
// a row reuse the codec's kept arrays as a query does. A head that decodes
// is sent on to a current peer: its encoding decodes into a fresh head
// whose encoding is byte-equal to the first.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjob.h"

namespace {

template <typename T> void release(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, ZORHeader *hdr)
{
    XDR fx;
    xdrmem_create(&fx, NULL, 0, XDR_FREE);
    codec(&fx, rec, hdr);
    xdr_destroy(&fx);
}

// The first head is released before the second is read: both would point
// into the arrays the codec keeps.
template <typename T> void sendOn(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, size_t room)
{
    ZORHeader h;
    memset(&h, 0, sizeof h);
    h.version = ZOR_HEADER_VERSION;
    std::vector<char> first, second;
    bool sent = fuzz::encodeWith(codec, rec, &h, room, &first);
    release(codec, rec, &h);
    if (!sent)
        return;
    T back;
    memset(&back, 0, sizeof back);
    ZORHeader h2 = h;
    if (!fuzz::decodeAll(codec, &back, &h2, first))
        abort();
    ZORHeader h3 = h;
    if (!fuzz::encodeWith(codec, &back, &h3, room, &second) || second != first)
        abort();
    release(codec, &back, &h2);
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
    size_t split = in.size / 2;
    fuzz::Input first{in.data, split}, second{in.data + split, in.size - split};
    size_t room = 8 * in.size + 4096;

    switch (which % 3) {
    case 0: {
        jobInfoHead head;
        memset(&head, 0, sizeof head);
        bool ok = false;
        for (const fuzz::Input *part : {&first, &second}) {
            fuzz::DecodeStream s(*part);
            ok = xdr_jobInfoHead(&s.xdrs, &head, &hdr);
            if (ok)
                (void)xdrsize_jobInfoHead(&head);
        }
        if (ok)
            sendOn(xdr_jobInfoHead, &head, room);
        release(xdr_jobInfoHead, &head, &hdr);
        break;
    }
    case 1: {
        jobInfoHeadExt ext;
        memset(&ext, 0, sizeof ext);
        fuzz::DecodeStream s(in);
        if (xdr_jobInfoHeadExt(&s.xdrs, &ext, &hdr))
            sendOn(xdr_jobInfoHeadExt, &ext, room);
        release(xdr_jobInfoHeadExt, &ext, &hdr);
        break;
    }
    default: {
        jobInfoHead4Query q;
        memset(&q, 0, sizeof q);
        fuzz::DecodeStream s(in);
        if (xdr_jobInfoHead4Query(&s.xdrs, &q, &hdr))
            sendOn(xdr_jobInfoHead4Query, &q, room);
        release(xdr_jobInfoHead4Query, &q, &hdr);
        break;
    }
    }
    return 0;
}
