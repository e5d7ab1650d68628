// Test double of the configuration-file codec; the callVorn_ double never
// encodes, so it only has to exist.
#include "lib.vorn.h"

bool_t xdr_zorConfFile(XDR *xdrs, void *record, ZORHeader *hdr)
{
    (void)xdrs;
    (void)record;
    (void)hdr;
    return FALSE;
}
