// Shared by the fuzz targets: a memory stream over a private copy of the
// input, a cursor that takes control bytes off the front of it, and the
// files of the targets that read from disk.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "zo.h"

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

// The reading end of a socket pair whose other end wrote what is left of
// the input and closed, for readers of a descriptor; -1 when none.
inline int streamOf(const Input &in)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) < 0)
        return -1;
    if (in.size > 0 && write(pair[1], in.data, in.size) != (ssize_t)in.size) {
        close(pair[0]);
        close(pair[1]);
        return -1;
    }
    close(pair[1]);
    return pair[0];
}

// Frees what a codec's decode left in a record, with the codec's free mode.
template <typename T, typename H, int (*Codec)(XDR *, T *, H *)> void freeWith(T *rec, H *hdr)
{
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    Codec(&f, rec, hdr);
    xdr_destroy(&f);
}

// Decodes a record from what is left of the input, then runs the codec's
// free mode on whatever the decode left.
template <typename T, typename H, int (*Codec)(XDR *, T *, H *)> void decodeFree(const Input &in, H *hdr)
{
    DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    Codec(&s.xdrs, &rec, hdr);
    freeWith<T, H, Codec>(&rec, hdr);
}

// A decoded record sent on to a current peer: its encoding decodes into a
// record whose encoding is byte-equal to the first, so that nothing was
// lost or changed on the way. Any failure aborts, for the fuzzer to keep,
// but these: a record from an older peer may lack members that the current
// form must carry (an absent string), and such a record cannot be sent;
// and a record with a self-described part (refusable) may hold an array
// whose count fell below its block's, which the descriptor engine's
// encoder refuses by design.
template <typename T>
void checkRoundTrip(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, const ZORHeader *hdr, size_t received,
                    bool refusable = false)
{
    ZORHeader current = *hdr;
    if (current.version < ZOR_HEADER_VERSION)
        current.version = ZOR_HEADER_VERSION;
    // An encoding is no longer than what it came from, but for the fixed
    // values a decoder stores in place of what an older peer leaves out.
    size_t room = 4 * received + 65536;
    std::vector<char> first(room), second(room);
    XDR x;
    xdrmem_create(&x, first.data(), (u_int)room, XDR_ENCODE);
    bool sent = codec(&x, rec, &current);
    first.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    if (!sent) {
        if (hdr->version >= ZOR_HEADER_VERSION && !refusable)
            abort();
        return;
    }

    T back;
    memset(&back, 0, sizeof back);
    xdrmem_create(&x, first.data(), (u_int)first.size(), XDR_DECODE);
    if (!codec(&x, &back, &current) || xdr_getpos(&x) != first.size())
        abort();
    xdr_destroy(&x);
    xdrmem_create(&x, second.data(), (u_int)room, XDR_ENCODE);
    if (!codec(&x, &back, &current))
        abort();
    second.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    if (second != first)
        abort();
    xdrmem_create(&x, NULL, 0, XDR_FREE);
    codec(&x, &back, &current);
    xdr_destroy(&x);
}

// Decodes a record from what is left of the input, sends on what decoded,
// then runs the codec's free mode on whatever the decode left.
template <typename T, int (*Codec)(XDR *, T *, ZORHeader *)> void decodeRoundTripFree(const Input &in, ZORHeader *hdr)
{
    DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    if (Codec(&s.xdrs, &rec, hdr))
        checkRoundTrip(Codec, &rec, hdr, in.size);
    freeWith<T, ZORHeader, Codec>(&rec, hdr);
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

// A private directory for a target's files, on memory-backed storage
// when the machine has it; the target removes what it puts there.
inline std::string workDir(const char *target)
{
    std::string shm = std::string("/dev/shm/") + target + ".XXXXXX", tmp = std::string("/tmp/") + target + ".XXXXXX";
    char *made = mkdtemp(&shm[0]);
    if (made == NULL)
        made = mkdtemp(&tmp[0]);
    if (made == NULL)
        abort();
    return made;
}

// The bytes as the whole file at path; any failure aborts.
inline void writeFile(const std::string &path, const void *data, size_t size)
{
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == NULL)
        abort();
    if (size > 0 && fwrite(data, 1, size, fp) != size)
        abort();
    fclose(fp);
}

inline void writeFile(const std::string &path, const std::string &text) { writeFile(path, text.data(), text.size()); }

// The whole file, or nothing when it cannot be read.
inline std::string readFile(const std::string &path)
{
    std::string text;
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == NULL)
        return text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;)
        text.append(buf, n);
    fclose(fp);
    return text;
}

// The first words of a file's text (split at blanks, line ends and '#'),
// for lookups that meet the lines they came from.
inline std::vector<std::string> firstWords(const std::string &text, size_t most)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (words.size() < most && at < text.size()) {
        size_t from = text.find_first_not_of(" \t\r\n#", at);
        if (from == std::string::npos)
            break;
        size_t to = text.find_first_of(" \t\r\n#", from);
        words.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        at = to == std::string::npos ? text.size() : to;
    }
    return words;
}

// A host range whose bound has three digits or more stands for a thousand
// names or more: a long file the administrator wrote, whose names are all
// made, so that an input asking for one only measures memory.
inline bool asksForLongRange(const uint8_t *data, size_t size)
{
    bool inRange = false;
    for (size_t i = 0, run = 0; i < size; i++) {
        inRange = data[i] == '[' || (inRange && data[i] != ']');
        run = data[i] >= '0' && data[i] <= '9' ? run + 1 : 0;
        if (inRange && run >= 3)
            return true;
    }
    return false;
}

} // namespace fuzz

#endif
