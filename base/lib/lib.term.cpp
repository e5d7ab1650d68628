// Portable terminal settings: the four mode words travel as bit sets whose
// bit i stands for position i of a fixed flag table, the output speed as
// an index of a fixed speed table, and 18 control characters by position.
#include <termios.h>
#include <unistd.h>
#include <rpc/types.h>
#include <rpc/xdr.h>

#include "zo.h"
#include "lib.term.h"

static const tcflag_t inputModes[] = {
    IGNBRK, BRKINT, IGNPAR, PARMRK, INPCK, ISTRIP, INLCR, IGNCR, ICRNL,
    IUCLC, IXON, IXANY, IXOFF,
};

static const tcflag_t outputModes[] = {
    OPOST, OLCUC, ONLCR, OCRNL, ONOCR, ONLRET, OFILL, OFDEL,
    NLDLY, NL0, NL1,
    CRDLY, CR0, CR1, CR2, CR3,
    TABDLY, TAB0, TAB1, TAB2, TAB3,
    BSDLY, BS0, BS1,
    VTDLY, VT0, VT1,
    FFDLY, FF0, FF1,
};

// PARENB twice: peers expect twelve positions.
static const tcflag_t controlModes[] = {
    CLOCAL, CREAD, CSIZE, CS5, CS6, CS7, CS8, CSTOPB, HUPCL, PARENB, PARODD, PARENB,
};

static const tcflag_t localModes[] = {
    ISIG, ICANON, XCASE, ECHO, ECHOE, ECHOK, ECHONL, NOFLSH, TOSTOP, IEXTEN,
};

static const speed_t speedTable[] = {
    B0, B50, B75, B110, B134, B150, B200, B300, B600, B1200, B1800, B2400,
    B4800, B9600, B19200, B38400,
};

#define NO_CC_SLOT (-1)

// Wire positions of the control characters. This host has no delayed
// suspend character: that position travels as the disabled value.
static const int ccSlots[] = {
    VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL, VEOL2, VSWTC, VSTART, VSTOP,
    VMIN, VTIME, VSUSP, NO_CC_SLOT, VREPRINT, VDISCARD, VWERASE, VLNEXT,
};

#define NELEM(a) (int)(sizeof(a) / sizeof((a)[0]))

int encode_mode(XDR *xdrs, tcflag_t mode, const tcflag_t *table, int count)
{
    int bits = 0;

    for (int i = 0; i < count; i++)
        if (table[i] != 0 && (mode & table[i]) == table[i])
            bits |= 1 << i;
    return xdr_int(xdrs, &bits);
}

int decode_mode(XDR *xdrs, const tcflag_t *table, int count, tcflag_t *mode)
{
    int bits;

    if (!xdr_int(xdrs, &bits))
        return FALSE;
    *mode = 0;
    for (int i = 0; i < count; i++)
        if (bits & (1 << i))
            *mode |= table[i];
    return TRUE;
}

int encodeTermios_(XDR *xdrs, struct termios *ptermios)
{
    if (!encode_mode(xdrs, ptermios->c_iflag, inputModes, NELEM(inputModes)) ||
        !encode_mode(xdrs, ptermios->c_oflag, outputModes, NELEM(outputModes)) ||
        !encode_mode(xdrs, ptermios->c_cflag, controlModes, NELEM(controlModes)) ||
        !encode_mode(xdrs, ptermios->c_lflag, localModes, NELEM(localModes)))
        return FALSE;

    speed_t speed = cfgetospeed(ptermios);
    int index = 0;
    for (int i = 0; i < NELEM(speedTable); i++)
        if (speedTable[i] == speed) {
            index = i;
            break;
        }
    if (!xdr_int(xdrs, &index))
        return FALSE;

    for (int i = 0; i < NELEM(ccSlots); i++) {
        char c = ccSlots[i] == NO_CC_SLOT ? (char)_POSIX_VDISABLE : (char)ptermios->c_cc[ccSlots[i]];
        if (!xdr_char(xdrs, &c))
            return FALSE;
    }
    return TRUE;
}

int decodeTermios_(XDR *xdrs, struct termios *ptermios)
{
    if (!decode_mode(xdrs, inputModes, NELEM(inputModes), &ptermios->c_iflag) ||
        !decode_mode(xdrs, outputModes, NELEM(outputModes), &ptermios->c_oflag) ||
        !decode_mode(xdrs, controlModes, NELEM(controlModes), &ptermios->c_cflag) ||
        !decode_mode(xdrs, localModes, NELEM(localModes), &ptermios->c_lflag))
        return FALSE;

    int index;
    if (!xdr_int(xdrs, &index))
        return FALSE;
    // A sender never goes past the table; an index outside it keeps the speed.
    if (index >= 0 && index < NELEM(speedTable))
        cfsetospeed(ptermios, speedTable[index]);

    for (int i = 0; i < NCCS; i++)
        ptermios->c_cc[i] = _POSIX_VDISABLE;
    for (int i = 0; i < NELEM(ccSlots); i++) {
        char c;
        if (!xdr_char(xdrs, &c))
            return FALSE;
        if (ccSlots[i] != NO_CC_SLOT)
            ptermios->c_cc[ccSlots[i]] = (cc_t)c;
    }
    return TRUE;
}
