// The authentication block as a daemon or an old peer might send it.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();

    fuzz::DecodeStream s(in);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    bool_t ok = xdr_zorAuth(&s.xdrs, &auth, &hdr);
    if (ok && strnlen(auth.userName, sizeof auth.userName) == sizeof auth.userName)
        abort();   // a decoded name is always terminated
    if (auth.kind >= ZOR_AUTH_KIND_CRED && auth.kind <= ZOR_AUTH_KIND_INTERNAL) {
        if (ok) {
            // What was received can be sent on.
            std::vector<char> out((size_t)xdr_zorAuthSize(&auth));
            XDR enc;
            xdrmem_create(&enc, out.data(), (u_int)out.size(), XDR_ENCODE);
            if (!xdr_zorAuth(&enc, &auth, &hdr))
                abort();
            xdr_destroy(&enc);
        }
        free(auth.k.trivak.data);
    }
    return 0;
}
