// Message I/O over a caller-given transfer function: whole messages and
// lone headers written to a descriptor, headers and bodies read back into
// the caller's buffer and decoded. 0 on success, -1 with zoerrno 1 when
// coding fails, -2 with zoerrno 2 when fewer bytes than expected move.
#include <string.h>

#include "lib.xdr.h"

int currentSN = 0;

// Bytes a memory stream was created over: what has been passed plus what
// is left.
static u_int streamCapacity(XDR *xdrs)
{
    return xdr_getpos(xdrs) + xdrBytesLeft_(xdrs);
}

// Encodes a message into the caller's buffer and writes it whole.
template <typename Encode>
static int encodeAndWrite(int fd, char *buf, int len, zoIoFunc writeFunc, Encode encodeFn)
{
    XDR xdrs;

    xdrmem_create(&xdrs, buf, (u_int)len, XDR_ENCODE);
    bool_t ok = encodeFn(&xdrs);
    int n = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    if (writeFunc(fd, buf, n) != n) {
        zoerrno = ZOE_MSG_SYS;
        return -2;
    }
    return 0;
}

int writeEncodeMsg_(int fd, char *buf, int len, ZORHeader *hdr, void *body, zoIoFunc writeFunc,
                    zoXdrFunc codec, int options)
{
    return encodeAndWrite(fd, buf, len, writeFunc, [&](XDR *xdrs) {
        return xdr_encodeMsg_VOQ(xdrs, body, hdr, codec, options, NULL);
    });
}

static int writeHeader(int fd, ZORHeader *hdr, zoIoFunc writeFunc, bool_t (*hcodec)(XDR *, ZORHeader *))
{
    char buf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;
    int hlen = getZorHeaderLen();

    hdr->length = 0;
    xdrmem_create(&xdrs, buf, sizeof buf, XDR_ENCODE);
    bool_t ok = hcodec(&xdrs, hdr) && (int)xdr_getpos(&xdrs) == hlen;
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    if (writeFunc(fd, buf, hlen) != hlen) {
        zoerrno = ZOE_MSG_SYS;
        return -2;
    }
    return 0;
}

int writeEncodeHdr_(int fd, ZORHeader *hdr, zoIoFunc writeFunc)
{
    return writeHeader(fd, hdr, writeFunc, xdr_ZORHeader);
}

int writeEncodeHdr_VOQ_(int fd, ZORHeader *hdr, zoIoFunc writeFunc)
{
    return writeHeader(fd, hdr, writeFunc, xdr_VOQHeader);
}

int readDecodeHdr__(int fd, int chan, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr)
{
    int hlen = getZorHeaderLen();

    if (streamCapacity(xdrs) < (u_int)hlen) {
        zoerrno = ZOE_PROTOCOL;
        return -1;
    }
    int cc = readFunc(chan != 0 ? chan : fd, buf, hlen);
    if (cc != hlen) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG2, "%s: read only %d bytes", "readDecodeHdr__", cc);
        zoerrno = ZOE_MSG_SYS;
        return -2;
    }
    if (!xdr_VOQHeader(xdrs, hdr)) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}

int readDecodeHdr_(int fd, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr)
{
    return readDecodeHdr__(fd, 0, buf, readFunc, xdrs, hdr);
}

int readDecodeHdrChan(int chan, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr)
{
    return readDecodeHdr__(chan, chan, buf, readFunc, xdrs, hdr);
}

// The body is read into the buffer under the caller's stream, which must
// be able to hold all of it: a longer announced body is refused unread.
int readDecodeMsg_(int fd, char *buf, ZORHeader *hdr, zoIoFunc readFunc, XDR *xdrs, void *body,
                   zoXdrFunc codec, zorAuth *auth)
{
    if (hdr->length > streamCapacity(xdrs) || hdr->length > (uint32_t)INT32_MAX) {
        zoerrno = ZOE_PROTOCOL;
        return -1;
    }
    int len = (int)hdr->length;
    if (readFunc(fd, buf, len) != len) {
        zoerrno = ZOE_MSG_SYS;
        return -2;
    }
    if (auth != NULL && !xdr_zorAuth(xdrs, auth, hdr)) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    if (body != NULL && (codec == NULL || !codec(xdrs, body, hdr))) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}

int zoSendMsg_(int fd, int opcode, int len, void *body, char *buf, int bufLen, zoXdrFunc codec,
               zoIoFunc writeFunc, zorAuth *auth)
{
    ZORHeader hdr;

    memset(&hdr, 0, sizeof hdr);
    initZORHeader_(&hdr);
    hdr.opcode = (int16_t)opcode;
    hdr.refcode = (uint16_t)currentSN;
    if (body == NULL)
        hdr.length = (uint32_t)len;
    int options = body == NULL ? ZOR_ENCODE_KEEP_LENGTH : 0;
    return encodeAndWrite(fd, buf, bufLen, writeFunc, [&](XDR *xdrs) {
        return xdr_encodeMsg(xdrs, body, &hdr, codec, options, auth);
    });
}

// A body longer than the buffer is refused with zoerrno 84 and left on
// the connection, which the caller then closes: its framing is lost.
int zoRecvMsg_(int fd, char *buf, int bufLen, ZORHeader *hdr, void *body, zoXdrFunc codec,
               zoIoFunc readFunc)
{
    XDR xdrs;

    xdrmem_create(&xdrs, buf, (u_int)bufLen, XDR_DECODE);
    int rc = readDecodeHdr_(fd, buf, readFunc, &xdrs, hdr);
    if (rc < 0 || hdr->length == 0 || body == NULL) {
        xdr_destroy(&xdrs);
        return rc;
    }
    if (hdr->length > (uint32_t)bufLen) {
        xdr_destroy(&xdrs);
        zoerrno = ZOE_PROTOCOL;
        return -1;
    }
    // The body decodes from a stream of exactly its length, so a codec
    // never reads stale bytes behind it.
    xdr_destroy(&xdrs);
    xdrmem_create(&xdrs, buf, hdr->length, XDR_DECODE);
    rc = readDecodeMsg_(fd, buf, hdr, readFunc, &xdrs, body, codec, NULL);
    xdr_destroy(&xdrs);
    return rc;
}
