// Counted runs of framed entries, shared by the reply codecs whose arrays
// travel as length-prefixed elements.
#ifndef ZUK_XDRENTRIES_H
#define ZUK_XDRENTRIES_H

#include "zuk.xdrelem.h"

// The *count framed entries behind an already coded count. Decoding
// allocates them zeroed; a count that is negative or beyond the bytes left
// (at minBytes an entry) fails with no array and the count at 0, a failed
// allocation likewise with the batch error number at ZUKE_NO_MEM. A failed
// entry leaves the array and its count for the caller's release.
template <auto Codec, typename T>
bool_t xdrFramedEntries_(XDR *xdrs, int *count, T **items, ZORHeader *hdr, int minBytes)
{
    if (xdrs->x_op == XDR_DECODE) {
        *items = NULL;
        if (!countFits_(xdrs, *count, minBytes)) {
            *count = 0;
            return FALSE;
        }
        if (!allocItems_(xdrs, items, *count)) {
            zukerrno = ZUKE_NO_MEM;
            *count = 0;
            return FALSE;
        }
    }
    if (*count > 0 && *items == NULL)
        return FALSE;
    for (int i = 0; i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<T, Codec>))
            return FALSE;
    return TRUE;
}

#endif
