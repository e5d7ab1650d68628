// AFS token lists as a submitting host sends them; what decodes must
// encode again without reading outside the token blobs.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    fuzz::DecodeStream s(in);
    struct afsTokens list = {0, NULL};

    if (xdr_afsTokens(&s.xdrs, &list, NULL)) {
        std::vector<char> out(size + 64);
        XDR enc;
        xdrmem_create(&enc, out.data(), (u_int)out.size(), XDR_ENCODE);
        xdr_afsTokens(&enc, &list, NULL);
        xdr_destroy(&enc);
    }
    freeAFSTokens_(&list);
    return 0;
}
