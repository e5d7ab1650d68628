// Terminal-settings coders internal to the libraries.
#ifndef LIB_TERM_H
#define LIB_TERM_H

#include <termios.h>
#include <rpc/types.h>
#include <rpc/xdr.h>

// One mode word as a positional bit set of the table's flags.
int encode_mode(XDR *xdrs, tcflag_t mode, const tcflag_t *table, int count);
int decode_mode(XDR *xdrs, const tcflag_t *table, int count, tcflag_t *mode);

int encodeTermios_(XDR *xdrs, struct termios *ptermios);
int decodeTermios_(XDR *xdrs, struct termios *ptermios);

#endif
