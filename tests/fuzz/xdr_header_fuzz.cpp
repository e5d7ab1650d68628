// Message headers in both modes (a header that decodes is sent on and must
// come back the same), and whole messages read through the framing routines
// (header, authentication block, body) from a peer that sends arbitrary
// bytes.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdr.h"
#include "lib.param.h"

namespace {

const uint8_t *peerData;
size_t peerLeft;

// The peer: hands out the input bytes in order, as a socket would.
int readPeer(int, char *buf, int len)
{
    int n = (size_t)len < peerLeft ? len : (int)peerLeft;
    memcpy(buf, peerData, (size_t)n);
    peerData += n;
    peerLeft -= (size_t)n;
    return n;
}

bool_t codeString(XDR *xdrs, void *object, ZORHeader *)
{
    return xdr_var_string(xdrs, (char **)object);
}

void setStrict(bool on)
{
    free(genParams_[GP_ZOR_STRICT_CHECKING].paramValue);
    genParams_[GP_ZOR_STRICT_CHECKING].paramValue = on ? strdup("y") : NULL;
    logclass ^= LC_SCHED;   // the header codec re-reads the setting
}

// A received header sent on: the encoding (which stamps the current
// version, and in strict mode the sender and checksum, into the header)
// decodes to the header as sent, and encodes to the same bytes again.
std::vector<char> encodeHeader(ZORHeader *hdr)
{
    std::vector<char> out(ZOR_STRICT_HEADER_LEN);
    XDR x;
    xdrmem_create(&x, out.data(), (u_int)out.size(), XDR_ENCODE);
    if (!xdr_ZORHeader(&x, hdr))
        abort();
    out.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    return out;
}

void sendOn(ZORHeader *hdr)
{
    std::vector<char> first = encodeHeader(hdr);
    ZORHeader back;
    memset(&back, 0, sizeof back);
    XDR x;
    xdrmem_create(&x, first.data(), (u_int)first.size(), XDR_DECODE);
    if (!xdr_ZORHeader(&x, &back) || xdr_getpos(&x) != first.size() || memcmp(&back, hdr, sizeof back) != 0)
        abort();
    xdr_destroy(&x);
    if (encodeHeader(&back) != first)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t control = in.take();

    setStrict(control & 1);
    {
        fuzz::DecodeStream s(in);
        ZORHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        if (xdr_ZORHeader(&s.xdrs, &hdr)) {
            xdr_headerExt(&s.xdrs, (struct headerExt *)memset(alloca(sizeof(struct headerExt)), 0,
                                                            sizeof(struct headerExt)), &hdr);
            sendOn(&hdr);
        }
    }
    setStrict(false);

    // A message read from the peer into a buffer of a chosen size.
    size_t bufLen = 16 + (size_t)(control >> 1) * 4;
    std::vector<char> buf(bufLen);
    peerData = in.data;
    peerLeft = in.size;
    ZORHeader hdr;
    char *body = NULL;
    if (control & 0x80) {
        zorAuth auth;
        memset(&auth, 0, sizeof auth);
        XDR xdrs;
        xdrmem_create(&xdrs, buf.data(), (u_int)buf.size(), XDR_DECODE);
        if (readDecodeHdr_(0, buf.data(), readPeer, &xdrs, &hdr) == 0) {
            xdr_setpos(&xdrs, 0);
            readDecodeMsg_(0, buf.data(), &hdr, readPeer, &xdrs, &body, codeString, &auth);
        }
        xdr_destroy(&xdrs);
        if (auth.kind >= ZOR_AUTH_KIND_CRED && auth.kind <= ZOR_AUTH_KIND_INTERNAL)
            free(auth.k.trivak.data);
    } else {
        zoRecvMsg_(0, buf.data(), (int)buf.size(), &hdr, &body, codeString, readPeer);
    }
    free(body);
    return 0;
}
