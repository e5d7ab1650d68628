// Shared by the information-message fuzz targets: decode a record from
// what is left of the input, size it and encode it again when it decoded,
// then release it through its release routine or the codec's free mode,
// so that LeakSanitizer sees what a partial decode leaves behind.
#ifndef INFOMSG_FUZZ_H
#define INFOMSG_FUZZ_H

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "zuk.h"
#include "lib.xdr.h"

namespace fuzz {

template <typename T> using Codec = bool_t (*)(XDR *, T *, ZORHeader *);

// Decodes, encodes again into a buffer of the estimated size when it
// decoded, then releases through release (or the codec's free mode).
template <typename T, typename Size>
void roundTrip(const fuzz::Input &in, ZORHeader *hdr, Codec<T> codec, Size size, void (*release)(T *) = nullptr)
{
    fuzz::DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    if (codec(&s.xdrs, &rec, hdr)) {
        int n = size != nullptr ? size(&rec) : 0;
        std::vector<char> buf((size_t)(n > 0 ? n : 0) + (size_t)in.size + 64);
        XDR e;
        xdrmem_create(&e, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        codec(&e, &rec, hdr);
        xdr_destroy(&e);
    }
    if (release != nullptr) {
        release(&rec);
    } else {
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        codec(&f, &rec, hdr);
        xdr_destroy(&f);
    }
}

template <typename T> using SizeOf = int (*)(const T *);

}  // namespace fuzz

#endif
