// The batch parameters decoder on replies of any version: decoded twice
// into one record, as two parameter queries do, with or without a list of
// the caller's for the later members.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrparam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();

    struct parameterInfo param;
    memset(&param, 0, sizeof param);
    PKVPs list;
    memset(&list, 0, sizeof list);
    PKVPs *given = (mode & 1) ? &list : NULL;
    fuzz::DecodeStream s(in);
    xdr_parameterInfo(&s.xdrs, &param, given, &hdr);
    free_PKVPs(given);
    xdr_setpos(&s.xdrs, 0);
    xdr_parameterInfo(&s.xdrs, &param, given, &hdr);
    free_PKVPs(given);
    freeParameterInfo(&param);
    return 0;
}
