// The classic job-information request decoder, the daemon's side of the
// codec, on requests from peers of any version: two requests in a row into
// one record, as a daemon reads them, and the free direction after.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    size_t split = in.size / 2;
    fuzz::Input first{in.data, split}, second{in.data + split, in.size - split};

    struct jobInfoReq req;
    memset(&req, 0, sizeof req);
    for (const fuzz::Input *part : {&first, &second}) {
        fuzz::DecodeStream s(*part);
        xdr_jobInfoReq(&s.xdrs, &req, &hdr);
    }
    XDR fx;
    xdrmem_create(&fx, NULL, 0, XDR_FREE);
    xdr_jobInfoReq(&fx, &req, &hdr);
    xdr_destroy(&fx);
    return 0;
}
