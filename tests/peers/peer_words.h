// Big-endian words and XDR strings of the peers' own message readers and
// writers, kept apart from the libraries' codecs.
#ifndef TESTS_PEERS_PEER_WORDS_H
#define TESTS_PEERS_PEER_WORDS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace peers {

inline void putWord(std::string &out, uint32_t w)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((char)((w >> shift) & 0xff));
}

inline uint32_t getWord(const std::string &in, size_t at)
{
    uint32_t w = 0;
    for (size_t i = 0; i < 4; i++)
        w = (w << 8) | (unsigned char)in[at + i];
    return w;
}

// The word at *at, stepped over; false when the message ends first.
inline bool takeWord(const std::string &in, size_t *at, int32_t *w)
{
    if (*at + 4 > in.size())
        return false;
    *w = (int32_t)getWord(in, *at);
    *at += 4;
    return true;
}

// An XDR string or opaque: length, bytes, padding to the word.
inline bool takeBytes(const std::string &in, size_t *at, std::string *out)
{
    int32_t n;
    if (!takeWord(in, at, &n) || n < 0 || *at + (size_t)n > in.size())
        return false;
    *out = in.substr(*at, (size_t)n);
    *at += ((size_t)n + 3) & ~(size_t)3;
    return *at <= in.size();
}

}  // namespace peers

#endif
