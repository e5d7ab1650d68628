// Expected wire bytes written in the tests from the record layouts with
// the system's own XDR primitives (libtirpc), and a runner that codes a
// record through a library codec into or out of a memory stream.
#ifndef XDR_WIRE_H
#define XDR_WIRE_H

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <string.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zo.h"

// Collects expected bytes field by field. Each put returns the object, so one chain writes a
// record in wire order: Wire().i(1).s("ab") gives the word 1, the length 2 and "ab" padded to four
// bytes.
struct Wire {
    std::vector<char> bytes;

    Wire &raw(const std::function<bool_t(XDR *)> &put)
    {
        // The scratch buffer holds 65536 bytes for one put; a longer field makes the primitive
        // fail, and the put throws with bytes unchanged.
        std::vector<char> buf(1 << 16);
        XDR x;
        xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        bool_t ok = put(&x);
        u_int n = xdr_getpos(&x);
        xdr_destroy(&x);
        if (!ok)
            throw std::runtime_error("Wire: encode failed");
        bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
        return *this;
    }
    Wire &i(int v)
    {
        return raw([&](XDR *x) { return xdr_int(x, &v); });
    }
    Wire &u16(unsigned short v)
    {
        return raw([&](XDR *x) { return xdr_u_short(x, &v); });
    }
    Wire &f(float v)
    {
        return raw([&](XDR *x) { return xdr_float(x, &v); });
    }
    Wire &s(const std::string &text)
    {
        char *p = const_cast<char *>(text.c_str());
        // xdr_string takes the length from the terminating zero, so a text with a zero byte inside
        // is cut there.
        return raw([&](XDR *x) { return xdr_string(x, &p, (u_int)text.size() + 1); });
    }
    Wire &u64(uint64_t v)   // low word first
    {
        // The value 0x100000002 gives the words 2, 1. xdr_hyper would put the high word first.
        return i((int)(uint32_t)v).i((int)(uint32_t)(v >> 32));
    }
    Wire &opaque(const std::string &data)
    {
        std::string copy = data;
        // No length word is written, and the data is zero-padded to a multiple of four: 5 bytes
        // take 8.
        return raw([&](XDR *x) { return xdr_opaque(x, copy.data(), (u_int)copy.size()); });
    }
    // A length-framed element; the length counts its own word.
    Wire &elem(const Wire &inner)
    {
        // elemInt(7) gives the words 8, 7: four bytes of content and four for the length itself.
        i((int)inner.bytes.size() + 4);
        bytes.insert(bytes.end(), inner.bytes.begin(), inner.bytes.end());
        return *this;
    }
    Wire &elemInt(int v) { return elem(Wire().i(v)); }
    Wire &add(const Wire &other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
};

inline ZORHeader hdrOf(int version, unsigned flags = 0)
{
    ZORHeader h;
    memset(&h, 0, sizeof h);
    h.version = (uint8_t)version;
    h.reserved0 = (uint16_t)flags;
    return h;
}

// Encodes through codec; an empty result means the codec failed.
template <typename T, typename Codec>
std::vector<char> encodeWith(Codec codec, T *obj, ZORHeader *hdr, bool_t *ok = nullptr)
{
    std::vector<char> buf(1 << 18);
    XDR x;
    xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool_t r = codec(&x, obj, hdr);
    u_int n = xdr_getpos(&x);
    xdr_destroy(&x);
    if (ok)
        *ok = r;
    // A failed codec may have written part of the record, so its bytes are dropped.
    buf.resize(r ? n : 0);
    return buf;
}

template <typename T, typename Codec>
bool_t decodeWith(Codec codec, const std::vector<char> &bytes, T *obj, ZORHeader *hdr, u_int *used = nullptr)
{
    std::vector<char> copy(bytes);
    XDR x;
    xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
    bool_t r = codec(&x, obj, hdr);
    // The position is stored after a failure too, so used alone does not tell that the decode
    // succeeded.
    if (used)
        *used = xdr_getpos(&x);
    xdr_destroy(&x);
    return r;
}

template <typename T, typename Codec> void freeWith(Codec codec, T *obj, ZORHeader *hdr)
{
    XDR x;
    // Freeing reads no stream, so no buffer is needed. The codec releases what obj points to, not
    // obj itself.
    xdrmem_create(&x, NULL, 0, XDR_FREE);
    codec(&x, obj, hdr);
    xdr_destroy(&x);
}

#endif
