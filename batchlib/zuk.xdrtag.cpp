// Tags: a tag record keeps its K rows of five values column by column and
// sends them row by row. A failed decode of a record or reply releases it
// through the codec's free mode; the others leave what they decoded to the
// caller's free call.
#include "zuk.xdrtag.h"
#include "zuk.xdrelem.h"
#include "lib.misc.h"

#include <stdlib.h>

// Codes tag queries and their replies, with a size function beside each codec. Each codec deals
// with free mode first; a decode then nulls its pointers before reading, so that releasing the
// record after a failure does not meet stale ones. Counts are checked before arrays are allocated
// and go back to 0 when the check fails. A reply runs xdr_tagInfo on each tag through elemOf_, the
// form that the array and free helpers take. allocOrNoMem also records a failed allocation in
// zukerrno.
template <typename T> static bool_t allocOrNoMem(XDR *xdrs, T **items, int count)
{
    if (allocItems_(xdrs, items, count))
        return TRUE;
    zukerrno = ZUKE_NO_MEM;
    return FALSE;
}

// Always returns FALSE, so a caller can release the record and report failure in one statement. It
// is for decodes only: while encoding, the record's memory belongs to the caller.
static bool_t freeMode(bool_t (*codec)(XDR *, void *, ZORHeader *), void *rec, ZORHeader *hdr)
{
    xdr_zorfree(codec, rec, hdr);
    return FALSE;
}

bool_t xdr_tagInfoReq(XDR *xdrs, struct tagInfoReq *req, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        req->options = 0;
        free(req->name);
        req->name = NULL;
        freeStringsCounted_(&req->tags, &req->numTags);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        req->name = NULL;
        req->tags = NULL;
    }
    if (!xdr_int(xdrs, &req->options) || !xdr_int(xdrs, &req->numTags))
        return FALSE;
    // Each string takes at least its 4-byte length word. The count is reset because no array
    // exists yet to match it.
    if (!countFits_(xdrs, req->numTags, 4)) {
        req->numTags = 0;
        return FALSE;
    }
    if (!xdr_var_string(xdrs, &req->name))
        return FALSE;
    if (!allocOrNoMem(xdrs, &req->tags, req->numTags)) {
        req->numTags = 0;
        return FALSE;
    }
    // Catches an encode whose record claims tags but has no array.
    if (req->numTags > 0 && req->tags == NULL)
        return FALSE;
    for (int i = 0; i < req->numTags; i++)
        if (!xdr_var_string(xdrs, &req->tags[i]))
            return FALSE;
    return TRUE;
}

int xdrsize_tagInfoReq(const struct tagInfoReq *req)
{
    if (req == NULL)
        return 0;
    int sum = 16 + getXdrStrlen(req->name);
    for (int i = 0; req->tags != NULL && i < req->numTags; i++)
        sum += getXdrStrlen(req->tags[i]);
    // Goes to the next multiple of 4 strictly above the sum: 30 gives 32, and 32 gives 36.
    return (sum & ~3) + 4;
}

static void freeTagColumns(struct tagInfo *tag)
{
    free(tag->valInt1);
    free(tag->valDbl1);
    free(tag->valDbl2);
    free(tag->valInt2);
    free(tag->valDbl3);
    tag->valInt1 = tag->valInt2 = NULL;
    tag->valDbl1 = tag->valDbl2 = tag->valDbl3 = NULL;
}

bool_t xdr_tagInfo(XDR *xdrs, struct tagInfo *tag, ZORHeader *hdr)
{
    // One list of addresses serves freeing, clearing and coding, so the four texts keep the same
    // order in all three; that order is the wire order.
    char **texts[] = {&tag->name, &tag->text2, &tag->text3, &tag->text4};
    if (xdrs->x_op == XDR_FREE) {
        for (char **t : texts)
            xdr_var_string(xdrs, t);
        // Columns are allocated only for a positive count, so the count decides whether they are
        // released. It must therefore stay set until this point.
        if (tag->numValues > 0)
            freeTagColumns(tag);
        tag->tagInt = tag->numValues = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        for (char **t : texts)
            *t = NULL;
        tag->valInt1 = tag->valInt2 = NULL;
        tag->valDbl1 = tag->valDbl2 = tag->valDbl3 = NULL;
        tag->tagInt = tag->numValues = 0;
    }
    for (char **t : texts)
        if (!xdr_var_string(xdrs, t))
            return decode ? freeMode(elemOf_<struct tagInfo, xdr_tagInfo>, tag, hdr) : FALSE;
    if (!xdr_int(xdrs, &tag->tagInt) || !xdr_int(xdrs, &tag->numValues))
        return decode ? freeMode(elemOf_<struct tagInfo, xdr_tagInfo>, tag, hdr) : FALSE;
    // A row is two ints and three doubles: 32 bytes.
    if (!countFits_(xdrs, tag->numValues, 32)) {
        // With the count at 0, the free mode below skips the columns, which are still null.
        tag->numValues = 0;
        return decode ? freeMode(elemOf_<struct tagInfo, xdr_tagInfo>, tag, hdr) : FALSE;
    }
    int k = tag->numValues;
    if (decode && k > 0) {
        // If a later column fails, numValues is still positive, so the free mode releases the
        // columns already obtained; the others are null from the start.
        if (!allocItems_(xdrs, &tag->valInt1, k) || !allocItems_(xdrs, &tag->valDbl1, k) ||
            !allocItems_(xdrs, &tag->valDbl2, k) || !allocItems_(xdrs, &tag->valInt2, k) ||
            !allocItems_(xdrs, &tag->valDbl3, k))
            return freeMode(elemOf_<struct tagInfo, xdr_tagInfo>, tag, hdr);
    }
    // An encode with any column missing stops before the first row is written.
    if (k > 0 && (tag->valInt1 == NULL || tag->valDbl1 == NULL || tag->valDbl2 == NULL ||
                  tag->valInt2 == NULL || tag->valDbl3 == NULL))
        return FALSE;
    // Row i takes element i of each column in the order int, double, double, int, double; the
    // columns must all have k elements.
    for (int i = 0; i < k; i++) {
        if (!xdr_int(xdrs, &tag->valInt1[i]) || !xdr_double(xdrs, &tag->valDbl1[i]) ||
            !xdr_double(xdrs, &tag->valDbl2[i]) || !xdr_int(xdrs, &tag->valInt2[i]) ||
            !xdr_double(xdrs, &tag->valDbl3[i]))
            return decode ? freeMode(elemOf_<struct tagInfo, xdr_tagInfo>, tag, hdr) : FALSE;
    }
    return TRUE;
}

int xdrsize_tagInfo(const struct tagInfo *tag)
{
    if (tag == NULL)
        return 0;
    // Summed from an int64_t start and clamped at the end, so a large count does not wrap the int
    // result. Three rows add 96 bytes.
    return xdrSizeClamp_((int64_t)xdrsize_str_(tag->name) + xdrsize_str_(tag->text2) + xdrsize_str_(tag->text3) +
                         xdrsize_str_(tag->text4) + 44 + 32 * xdrCount_(tag->numValues));
}

bool_t xdr_tagInfoReply(XDR *xdrs, struct tagInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; reply->tags != NULL && i < reply->numTags; i++)
            xdr_tagInfo(xdrs, &reply->tags[i], hdr);
        free(reply->tags);
        reply->tags = NULL;
        reply->numTags = 0;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        reply->tags = NULL;
    if (!xdr_int(xdrs, &reply->numTags))
        return FALSE;
    // Each tag travels framed, its four strings and two ints included.
    if (!countFits_(xdrs, reply->numTags, 28) || !allocOrNoMem(xdrs, &reply->tags, reply->numTags)) {
        reply->numTags = 0;
        return FALSE;
    }
    if (reply->numTags > 0 && reply->tags == NULL)
        return FALSE;
    for (int i = 0; i < reply->numTags; i++) {
        if (!xdr_arrayElement(xdrs, &reply->tags[i], hdr, elemOf_<struct tagInfo, xdr_tagInfo>)) {
            // A tag whose own decode failed has already released itself; its null pointers and
            // zero count make this second pass over it harmless.
            if (decode)
                return freeMode(elemOf_<struct tagInfoReply, xdr_tagInfoReply>, reply, hdr);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_tagInfoReply(const struct tagInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    int sum = 4;
    // The 4 added for each tag is its frame, which xdrsize_tagInfo does not count.
    for (int i = 0; reply->tags != NULL && i < reply->numTags; i++)
        sum += xdrsize_tagInfo(&reply->tags[i]) + 4;
    return sum;
}

bool_t xdr_tagInfoCleanReply(XDR *xdrs, struct tagInfoCleanReply *reply, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeStringsCounted_(&reply->names, &reply->numNames);
        freeStringsCounted_(&reply->codedNames, &reply->numCoded);
        free(reply->codes);
        reply->codes = NULL;
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode) {
        reply->names = reply->codedNames = NULL;
        reply->codes = NULL;
    }
    if (!xdr_int(xdrs, &reply->numNames) || !xdr_int(xdrs, &reply->numCoded))
        return FALSE;
    // A coded name needs 8 bytes, its length word and its code. The two counts can fit singly but
    // not together: with 40 bytes left, 10 names and 5 coded names need 40 each, so the 64-bit sum
    // of 80 is refused.
    if (!countFits_(xdrs, reply->numNames, 4) || !countFits_(xdrs, reply->numCoded, 8) ||
        (decode && (uint64_t)reply->numNames * 4 + (uint64_t)reply->numCoded * 8 > xdrBytesLeft_(xdrs))) {
        reply->numNames = reply->numCoded = 0;
        return FALSE;
    }
    if (!allocOrNoMem(xdrs, &reply->names, reply->numNames) ||
        !allocOrNoMem(xdrs, &reply->codedNames, reply->numCoded) ||
        !allocOrNoMem(xdrs, &reply->codes, reply->numCoded)) {
        // No string has been decoded yet, so freeing the arrays alone is enough. codes is
        // requested last and so was not obtained on this path. An encoder's arrays are left to its
        // caller.
        if (decode) {
            free(reply->names);
            free(reply->codedNames);
            reply->names = reply->codedNames = NULL;
            reply->numNames = reply->numCoded = 0;
        }
        return FALSE;
    }
    if ((reply->numNames > 0 && reply->names == NULL) ||
        (reply->numCoded > 0 && (reply->codedNames == NULL || reply->codes == NULL)))
        return FALSE;
    for (int i = 0; i < reply->numNames; i++)
        if (!xdr_var_string(xdrs, &reply->names[i]))
            return FALSE;
    // Each name is followed directly by its code, although they are stored in separate arrays.
    for (int i = 0; i < reply->numCoded; i++)
        if (!xdr_var_string(xdrs, &reply->codedNames[i]) || !xdr_int(xdrs, &reply->codes[i]))
            return FALSE;
    return TRUE;
}

int xdrsize_tagInfoCleanReply(const struct tagInfoCleanReply *reply)
{
    if (reply == NULL)
        return 0;
    int sum = 20;
    for (int i = 0; reply->names != NULL && i < reply->numNames; i++)
        sum += xdrsize_str_(reply->names[i]);
    // The 4 is the code that travels with each name. A null array counts as empty, whatever its
    // count says.
    for (int i = 0; reply->codedNames != NULL && i < reply->numCoded; i++)
        sum += xdrsize_str_(reply->codedNames[i]) + 4;
    return sum;
}
