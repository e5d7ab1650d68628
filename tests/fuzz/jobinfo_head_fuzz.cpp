// The job-information head decoders (bare head, the host-group wrapper and
// the field-keyed wrapper) on input from peers of any version; two heads in
// a row reuse the codec's kept arrays as a query does.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjob.h"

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

    XDR fx;
    xdrmem_create(&fx, NULL, 0, XDR_FREE);
    switch (which % 3) {
    case 0: {
        jobInfoHead head;
        memset(&head, 0, sizeof head);
        for (const fuzz::Input *part : {&first, &second}) {
            fuzz::DecodeStream s(*part);
            if (xdr_jobInfoHead(&s.xdrs, &head, &hdr))
                (void)xdrsize_jobInfoHead(&head);
        }
        xdr_jobInfoHead(&fx, &head, &hdr);
        break;
    }
    case 1: {
        jobInfoHeadExt ext;
        memset(&ext, 0, sizeof ext);
        fuzz::DecodeStream s(in);
        xdr_jobInfoHeadExt(&s.xdrs, &ext, &hdr);
        xdr_jobInfoHeadExt(&fx, &ext, &hdr);
        break;
    }
    default: {
        jobInfoHead4Query q;
        memset(&q, 0, sizeof q);
        fuzz::DecodeStream s(in);
        xdr_jobInfoHead4Query(&s.xdrs, &q, &hdr);
        xdr_jobInfoHead4Query(&fx, &q, &hdr);
        break;
    }
    }
    xdr_destroy(&fx);
    return 0;
}
