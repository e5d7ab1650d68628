// The field-keyed job decoders on input from peers of any version: the
// query request, and jobs decoded one after another into one reused reply
// as the job query does, with the wanted field ids taken from the input.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrfield.h"

namespace {

void release(struct jobInfoReply *r, struct submitReq *sub, ZORHeader *hdr)
{
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    for (const jobInfoReplyField &row : jobInfoReplyXdrFunc)
        row.codec(&f, r, hdr);
    struct jobInfoQuery none = {0, NULL, NULL, NULL};
    struct jobInfoQueryReply qr = {&none, r};
    xdr_jobInfoQueryReply(&f, &qr, hdr);
    xdr_destroy(&f);
    freeSubmitExt(&sub->submitExt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();

    if (mode & 0x80) {
        fuzz::DecodeStream s(in);
        struct jobInfoQuery q;
        memset(&q, 0, sizeof q);
        xdr_jobInfoQuery(&s.xdrs, &q, &hdr);
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_jobInfoQuery(&f, &q, &hdr);
        xdr_destroy(&f);
        return 0;
    }

    // Up to 15 wanted ids, any value (out-of-range ones fail the job).
    int ids[15];
    int numIds = mode & 0xf;
    for (int i = 0; i < numIds; i++)
        ids[i] = (int)in.take() - 10;
    struct jobInfoQuery q = {numIds, ids, NULL, NULL};
    struct jobInfoReply reply;
    struct submitReq sub;
    memset(&reply, 0, sizeof reply);
    memset(&sub, 0, sizeof sub);
    reply.jobBill = &sub;
    struct jobInfoQueryReply qr = {&q, &reply};

    fuzz::DecodeStream s(in);
    for (int job = 0; job < 4; job++) {
        ZORHeader h = hdr;
        if (!xdr_jobInfoQueryReply(&s.xdrs, &qr, &h))
            break;
    }
    release(&reply, &sub, &hdr);
    return 0;
}
