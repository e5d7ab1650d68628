// Test double of the message header codec in normal mode: four XDR words,
// and the header reader of the framing layer.
#include <string.h>
#include "lib.channel.h"

// Turns the message header into four XDR words and back, 16 bytes on the wire. readDecodeHdrChan
// fetches those bytes into buf through the caller's readFn, then decodes from xdrs, so the caller
// must already have set up xdrs to decode from that same buffer.
int getZorHeaderLen(void)
{
    return 16;
}

bool_t xdr_VOQHeader(XDR *xdrs, ZORHeader *hdr)
{
    u_int w[4] = {0, 0, 0, 0};
    if (xdrs->x_op == XDR_ENCODE) {
        // Encoding also changes the caller's struct: whatever version it held is replaced.
        hdr->version = ZOR_HEADER_VERSION;
        w[0] = ((u_int)(uint16_t)hdr->opcode << 16) | hdr->refcode;
        w[1] = ((u_int)hdr->version << 24) | ((u_int)hdr->pktnum << 16) | hdr->reserved0;
        w[2] = hdr->length;
        w[3] = hdr->reserved1;
    }
    for (u_int &x : w) {
        if (!xdr_u_int(xdrs, &x))
            return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // The casts drop the upper fields: a w[1] of 0x0A010002 yields version 10, pktnum 1 and
        // reserved0 2.
        hdr->opcode = (int16_t)(w[0] >> 16);
        hdr->refcode = (uint16_t)w[0];
        hdr->version = (uint8_t)(w[1] >> 24);
        hdr->pktnum = (uint8_t)(w[1] >> 16);
        hdr->reserved0 = (uint16_t)w[1];
        hdr->length = w[2];
        hdr->reserved1 = w[3];
    }
    return TRUE;
}

int readDecodeHdrChan(int chan, char *buf, int (*readFn)(int, char *, int), XDR *xdrs, ZORHeader *hdr)
{
    // A short read counts as a failure too; -2 marks a read problem, -1 a decoding one.
    if (readFn(chan, buf, 16) != 16) {
        zoerrno = ZOE_MSG_SYS;
        return -2;
    }
    if (!xdr_VOQHeader(xdrs, hdr)) {
        zoerrno = ZOE_BAD_XDR;
        return -1;
    }
    return 0;
}
