// Shared by the fuzz targets: a memory stream over a private copy of the
// input, and a cursor that takes control bytes off the front of it.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include <rpc/types.h>
#include <rpc/xdr.h>

namespace fuzz {

struct Input {
    const uint8_t *data;
    size_t size;
    // The next control byte, 0 once the input is used up.
    uint8_t take()
    {
        if (size == 0)
            return 0;
        size--;
        return *data++;
    }
};

// A decode stream over a copy of what is left of the input, so that the
// sanitizers see reads beyond its end.
struct DecodeStream {
    std::vector<char> bytes;
    XDR xdrs;
    explicit DecodeStream(const Input &in) : bytes(in.data, in.data + in.size)
    {
        xdrmem_create(&xdrs, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    }
    ~DecodeStream() { xdr_destroy(&xdrs); }
    DecodeStream(const DecodeStream &) = delete;
    DecodeStream &operator=(const DecodeStream &) = delete;
};

// Decodes a record from what is left of the input, then runs the codec's
// free mode on whatever the decode left.
template <typename T, typename H, int (*Codec)(XDR *, T *, H *)> void decodeFree(const Input &in, H *hdr)
{
    DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    Codec(&s.xdrs, &rec, hdr);
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    Codec(&f, &rec, hdr);
    xdr_destroy(&f);
}

// Encodes a record into at most room bytes; false, with no bytes, when the
// codec fails or the record does not fit.
template <typename T, typename H>
bool encodeWith(bool_t (*codec)(XDR *, T *, H *), T *rec, H *hdr, size_t room, std::vector<char> *out)
{
    out->assign(room, 0);
    XDR x;
    xdrmem_create(&x, out->data(), (u_int)out->size(), XDR_ENCODE);
    bool ok = codec(&x, rec, hdr);
    out->resize(ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return ok;
}

// Decodes a record from a copy of the bytes; true only when the codec
// succeeds and takes every byte.
template <typename T, typename H>
bool decodeAll(bool_t (*codec)(XDR *, T *, H *), T *rec, H *hdr, std::vector<char> bytes)
{
    XDR x;
    xdrmem_create(&x, bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    bool ok = codec(&x, rec, hdr) && xdr_getpos(&x) == bytes.size();
    xdr_destroy(&x);
    return ok;
}

} // namespace fuzz

#endif
