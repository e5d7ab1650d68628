// The authentication block as a daemon or an old peer might send it. What
// was received can be sent on to a current peer: its encoding decodes into
// the same block, whose encoding is byte-equal to the first.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdr.h"

namespace {

bool hasData(const zorAuth &a)
{
    return a.kind >= ZOR_AUTH_KIND_CRED && a.kind <= ZOR_AUTH_KIND_INTERNAL;
}

std::vector<char> encode(zorAuth *auth, ZORHeader *hdr)
{
    std::vector<char> out((size_t)xdr_zorAuthSize(auth));
    XDR enc;
    xdrmem_create(&enc, out.data(), (u_int)out.size(), XDR_ENCODE);
    if (!xdr_zorAuth(&enc, auth, hdr))
        abort();   // the size estimate holds what was received
    out.resize(xdr_getpos(&enc));
    xdr_destroy(&enc);
    return out;
}

bool same(const zorAuth &a, const zorAuth &b)
{
    if (a.uid != b.uid || a.gid != b.gid || strcmp(a.userName, b.userName) != 0 || a.kind != b.kind ||
        a.options != b.options)
        return false;
    if (!hasData(a))
        return a.k.authValue == b.k.authValue;
    return a.k.trivak.len == b.k.trivak.len &&
           (a.k.trivak.len == 0 || memcmp(a.k.trivak.data, b.k.trivak.data, (size_t)a.k.trivak.len) == 0);
}

} // namespace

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
    if (ok) {
        ZORHeader current = hdr;
        current.version = ZOR_HEADER_VERSION;
        std::vector<char> first = encode(&auth, &current);
        zorAuth back;
        memset(&back, 0, sizeof back);
        XDR dec;
        xdrmem_create(&dec, first.data(), (u_int)first.size(), XDR_DECODE);
        if (!xdr_zorAuth(&dec, &back, &current) || xdr_getpos(&dec) != first.size() || !same(auth, back))
            abort();
        xdr_destroy(&dec);
        if (encode(&back, &current) != first)
            abort();
        if (hasData(back))
            free(back.k.trivak.data);
    }
    if (hasData(auth))
        free(auth.k.trivak.data);
    return 0;
}
