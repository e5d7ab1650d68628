// Test helpers for the XDR codecs: expected wire bytes written word by
// word in big-endian order, independent of the codecs under test, and
// memory streams over a byte vector.
#ifndef TESTS_XDR_BYTES_H
#define TESTS_XDR_BYTES_H

#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "zo.h"

namespace xdrtest {

using Bytes = std::vector<unsigned char>;

// Builds wire bytes: 32-bit words, XDR strings and opaque data.
struct Wire {
    Bytes b;
    Wire &word(uint32_t w)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back((unsigned char)(w >> s));
        return *this;
    }
    Wire &str(const std::string &s)
    {
        word((uint32_t)s.size());
        return raw(s.data(), s.size());
    }
    // Bytes padded with zeros to a multiple of four, no length word.
    Wire &raw(const void *p, size_t n)
    {
        const unsigned char *c = (const unsigned char *)p;
        b.insert(b.end(), c, c + n);
        while (b.size() % 4 != 0)
            b.push_back(0);
        return *this;
    }
    Wire &dbl(double d)
    {
        uint64_t u;
        memcpy(&u, &d, sizeof u);
        return word((uint32_t)(u >> 32)).word((uint32_t)u);
    }
    Wire &flt(float f)
    {
        uint32_t u;
        memcpy(&u, &f, sizeof u);
        return word(u);
    }
    Wire &append(const Wire &o)
    {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// Encodes with a callable into a buffer and returns the bytes written,
// or an empty vector with ok false when the codec failed.
template <typename F>
Bytes encode(F fn, bool *ok = nullptr, size_t cap = 8192)
{
    Bytes buf(cap);
    XDR x;
    xdrmem_create(&x, (char *)buf.data(), (u_int)cap, XDR_ENCODE);
    bool r = fn(&x);
    buf.resize(r ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    if (ok)
        *ok = r;
    return buf;
}

// Decodes bytes with a callable; pos receives the final position.
template <typename F>
bool decode(const Bytes &bytes, F fn, u_int *pos = nullptr)
{
    Bytes copy = bytes;
    XDR x;
    xdrmem_create(&x, (char *)copy.data(), (u_int)copy.size(), XDR_DECODE);
    bool r = fn(&x);
    if (pos)
        *pos = xdr_getpos(&x);
    xdr_destroy(&x);
    return r;
}

inline ZORHeader headerOfVersion(int version)
{
    ZORHeader h;
    memset(&h, 0, sizeof h);
    h.version = (uint8_t)version;
    return h;
}

} // namespace xdrtest

#endif
