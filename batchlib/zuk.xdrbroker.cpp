// Broker and mega-host codecs. Decoding clears a record first; a record
// whose decode fails is released whole, so nothing is left half-built.
#include "zuk.xdrbroker.h"

#include <stdlib.h>
#include <string.h>

#include "zuk.xdrelem.h"

// Encodes, decodes, frees and sizes broker and mega-host records. Most public codecs hand a body
// function to wholeRecord, and counted records go through entryList, which calls the public codec
// of each entry, so nested records follow the same clear and release rules. One body serves all
// three XDR operations, so its order of calls is the wire order and cannot change on one side
// alone. The xdrsize functions add up the same members and must change along with the bodies. Only
// extHostInfo is driven by a table, whose rows this macro builds from a position and a member
// name.
#define EXTHOST_ROW(i, m) {i, #m, offsetof(struct extHostInfo, m), FIELDTYPE_ELEM, &xdr_prim_int, NULL}
// Each row codes one int member at its offset, numbered by its place in the table. The end row
// closes the list, and both xdr_extHostInfo and xdrsize_extHostInfo work from it.
const structinfo __structinfo_extHostInfo[] = {
    EXTHOST_ROW(0, totalSlot),     EXTHOST_ROW(1, totalMem),     EXTHOST_ROW(2, totalPkg),
    EXTHOST_ROW(3, availSlot),     EXTHOST_ROW(4, availMem),     EXTHOST_ROW(5, availPkg),
    EXTHOST_ROW(6, ownerSlotUse),  EXTHOST_ROW(7, ownerMemUse),  EXTHOST_ROW(8, otherSlotUse),
    EXTHOST_ROW(9, otherMemUse),   EXTHOST_ROW(10, loanSlotUse), EXTHOST_ROW(11, loanMemUse),
    STRUCTINFO_END(struct extHostInfo),
};
#undef EXTHOST_ROW

namespace {

constexpr uint64_t INT32_LIMIT = 0x7fffffff;
// Framed minimum sizes that bound a peer's counts.
constexpr int MEGAHOST_ELEM_MIN = 88;
// Four bytes of frame length, four for the length of an empty name, and the 20 that
// xdrsize_ykResourceInfo counts for the numbers.
constexpr int YKRES_ELEM_MIN = 28;
// Four bytes of frame length, three empty texts of four bytes each, and eight ints: three values
// and five counts.
constexpr int FLHOST_ELEM_MIN = 48;

// Stops at the first failure. Strings already decoded stay in their members, where the caller's
// release finds them.
bool_t texts(XDR *xdrs, char **members, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_var_string(xdrs, &members[i]))
            return FALSE;
    return TRUE;
}

bool_t ints(XDR *xdrs, int *values, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_int(xdrs, &values[i]))
            return FALSE;
    return TRUE;
}

// Runs a record's codec as a whole: decoding clears it first, and a failed
// decode releases what it took.
template <typename T, bool_t (*Body)(XDR *, T *, ZORHeader *)>
bool_t wholeRecord(XDR *xdrs, T *rec, ZORHeader *hdr)
{
    // Starting from null pointers and zero counts lets the release below run after a failure at
    // any member, since members not yet reached hold nothing.
    if (xdrs->x_op == XDR_DECODE)
        memset(rec, 0, sizeof *rec);
    if (Body(xdrs, rec, hdr))
        return TRUE;
    // Limited to decoding, because on a failed encode the contents are the caller's.
    if (xdrs->x_op == XDR_DECODE)
        xdr_zorfree(elemOf_<T, Body>, rec, hdr);
    return FALSE;
}

// Counted entries framed as elements; freeing releases each, then the array.
template <typename E, bool_t (*Codec)(XDR *, E *, ZORHeader *)>
bool_t entryList(XDR *xdrs, int *count, E **items, ZORHeader *hdr, int minBytes)
{
    // When freeing there is no stream to read, and the count already in the record tells how many
    // entries to release.
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, count))
        return FALSE;
    // The count is checked against the smallest possible entry size before it is used for an
    // allocation.
    if (xdrs->x_op == XDR_DECODE &&
        (!countFits_(xdrs, *count, minBytes) || !allocItems_(xdrs, items, *count))) {
        *count = 0;
        return FALSE;
    }
    // If an entry fails, array and count stay set, and the enclosing codec releases the list as a
    // whole.
    for (int i = 0; *items != NULL && i < *count; i++)
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemOf_<E, Codec>))
            return FALSE;
    // The loop above has already released what the entries hold, so only the array itself is left.
    if (xdrs->x_op == XDR_FREE) {
        free(*items);
        *items = NULL;
        *count = 0;
    }
    return TRUE;
}

bool_t megaHostBody(XDR *xdrs, struct megaHostInfo *mh, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        // Taken by reference, so that clearing the pointer changes the record and not a copy of
        // it.
        for (char *&t : mh->texts) {
            free(t);
            t = NULL;
        }
        return xdrCountedStrings_(xdrs, &mh->numList1, &mh->list1) &&
               xdrCountedStrings_(xdrs, &mh->numList2, &mh->list2);
    }
    if (xdrs->x_op == XDR_ENCODE) {
        // Readers that know only the int form get a copy of each 64-bit value, or 0 when it does
        // not fit: 0x7fffffff is kept and 0x80000000 is sent as 0. The copies and the flag are
        // written into the record, so encoding changes it.
        mh->value1Copy = mh->values[0] <= INT32_LIMIT ? (int)mh->values[0] : 0;
        mh->value2Copy = mh->values[1] <= INT32_LIMIT ? (int)mh->values[1] : 0;
        mh->flags |= MEGAHOST_WIDE_FLAG;
    }
    int copies[2] = {mh->value1Copy, mh->value2Copy};
    // Each count is coded directly before the list that depends on it, and the flags must be known
    // before the test below.
    if (!texts(xdrs, mh->texts, 5) || !ints(xdrs, copies, 2) || !xdr_int(xdrs, &mh->mhInt1) ||
        !xdr_int(xdrs, &mh->numList1) || !xdrCountedStrings_(xdrs, &mh->numList1, &mh->list1) ||
        !xdr_int(xdrs, &mh->mhInt2) || !xdr_int(xdrs, &mh->flags) || !xdr_int(xdrs, &mh->numList2) ||
        !xdrCountedStrings_(xdrs, &mh->numList2, &mh->list2) || !ints(xdrs, mh->ints, 6))
        return FALSE;
    // A sender that did not set the flag ends its record here; reading on would take bytes that
    // belong to whatever follows in the stream.
    if (xdrs->x_op == XDR_DECODE && !(mh->flags & MEGAHOST_WIDE_FLAG))
        return TRUE;
    return xdr_ulonglong(xdrs, &mh->values[0]) && xdr_ulonglong(xdrs, &mh->values[1]);
}

bool_t ykResourceBody(XDR *xdrs, struct ykResourceInfo *res, ZORHeader *hdr)
{
    (void)hdr;
    if (!xdr_var_string(xdrs, &res->name))
        return FALSE;
    // The name is the one member that owns memory, so a free pass ends here.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdr_int(xdrs, &res->ykInt))
        return FALSE;
    for (float &f : res->floats)
        if (!xdr_float(xdrs, &f))
            return FALSE;
    return TRUE;
}

bool_t floatPairs(XDR *xdrs, struct flMegaHost *host)
{
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, &host->numFloats))
        return FALSE;
    // Eight bytes are the least a pair can take: four for the length of an empty name and four for
    // the float. The pairs follow each other without a frame.
    if (xdrs->x_op == XDR_DECODE &&
        (!countFits_(xdrs, host->numFloats, 8) || !allocItems_(xdrs, &host->floats, host->numFloats))) {
        host->numFloats = 0;
        return FALSE;
    }
    // A free pass visits the names only, because the float holds no memory and must not be read
    // from a stream.
    for (int i = 0; host->floats != NULL && i < host->numFloats; i++)
        if (!xdr_var_string(xdrs, &host->floats[i].name) ||
            (xdrs->x_op != XDR_FREE && !xdr_float(xdrs, &host->floats[i].value)))
            return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(host->floats);
        host->floats = NULL;
        host->numFloats = 0;
    }
    return TRUE;
}

bool_t textPairs(XDR *xdrs, struct flMegaHost *host)
{
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, &host->numTexts))
        return FALSE;
    // The least here is two empty strings of four bytes each.
    if (xdrs->x_op == XDR_DECODE &&
        (!countFits_(xdrs, host->numTexts, 8) || !allocItems_(xdrs, &host->textPairs, host->numTexts))) {
        host->numTexts = 0;
        return FALSE;
    }
    for (int i = 0; host->textPairs != NULL && i < host->numTexts; i++)
        if (!xdr_var_string(xdrs, &host->textPairs[i].name) || !xdr_var_string(xdrs, &host->textPairs[i].value))
            return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(host->textPairs);
        host->textPairs = NULL;
        host->numTexts = 0;
    }
    return TRUE;
}

// One walk serves all three operations. Ints and counts are skipped when freeing, since then the
// record's own counts direct the release. Once ok is false, the short-circuit keeps the later
// members from being coded.
bool_t flMegaHostBody(XDR *xdrs, struct flMegaHost *host, ZORHeader *hdr)
{
    (void)hdr;
    bool_t ok = texts(xdrs, host->texts, 3);
    if (xdrs->x_op != XDR_FREE)
        ok = ok && ints(xdrs, host->ints, 3) && xdr_int(xdrs, &host->numList1);
    ok = ok && xdrCountedStrings_(xdrs, &host->numList1, &host->list1);
    if (xdrs->x_op != XDR_FREE)
        ok = ok && xdr_int(xdrs, &host->numList2);
    ok = ok && xdrCountedStrings_(xdrs, &host->numList2, &host->list2);
    if (xdrs->x_op != XDR_FREE)
        ok = ok && xdr_int(xdrs, &host->numList3);
    return ok && xdrCountedStrings_(xdrs, &host->numList3, &host->list3) && floatPairs(xdrs, host) &&
           textPairs(xdrs, host);
}

// Names come first, then the hosts as framed entries. Each host goes through xdr_flMegaHost, so it
// is cleared and released as a record of its own.
bool_t flMegaHostInfoBody(XDR *xdrs, struct flMegaHostInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op != XDR_FREE && !xdr_int(xdrs, &info->numNames))
        return FALSE;
    return xdrCountedStrings_(xdrs, &info->numNames, &info->names) &&
           entryList<struct flMegaHost, xdr_flMegaHost>(xdrs, &info->numHosts, &info->hosts, hdr, FLHOST_ELEM_MIN);
}

// One info of the reply, coded in place; decoding allocates it.
bool_t replyInfo(XDR *xdrs, struct flMegaHostInfo **info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        // The contents go first and then the structure, which replyInfo allocated separately. A
        // null info is accepted here, as the second one is still null when decoding the first has
        // failed.
        if (*info != NULL)
            xdr_flMegaHostInfo(xdrs, *info, hdr);
        free(*info);
        *info = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE && (*info = (struct flMegaHostInfo *)calloc(1, sizeof **info)) == NULL)
        return FALSE;
    // Nothing on the wire marks a missing info, so encoding fails when the pointer is null. If
    // decoding fails here, the structure stays attached and is freed together with the reply.
    return *info != NULL && xdr_flMegaHostInfo(xdrs, *info, hdr);
}

bool_t flReplyBody(XDR *xdrs, struct flMegaHostInfoReply *reply, ZORHeader *hdr)
{
    return replyInfo(xdrs, &reply->first, hdr) && replyInfo(xdrs, &reply->second, hdr);
}

// A null list counts as empty whatever the count says.
int strListSize(char *const *list, int count)
{
    int size = 0;
    for (int i = 0; list != NULL && i < count; i++)
        size += xdrsize_str_(list[i]);
    return size;
}

}  // namespace

bool_t xdr_megaHostInfo(XDR *xdrs, struct megaHostInfo *mh, ZORHeader *hdr)
{
    return wholeRecord<struct megaHostInfo, megaHostBody>(xdrs, mh, hdr);
}

bool_t xdr_yaskelmInfoReply(XDR *xdrs, struct yaskelmInfoReply *reply, ZORHeader *hdr)
{
    // If decoding fails before the array is allocated, the null pointer keeps the free pass from
    // walking entries or freeing an old address.
    if (xdrs->x_op == XDR_DECODE)
        reply->hosts = NULL;
    if (entryList<struct megaHostInfo, xdr_megaHostInfo>(xdrs, &reply->numHosts, &reply->hosts, hdr,
                                                           MEGAHOST_ELEM_MIN))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        xdr_zorfree(elemOf_<struct yaskelmInfoReply, xdr_yaskelmInfoReply>, reply, hdr);
    return FALSE;
}

bool_t xdr_ykResourceInfo(XDR *xdrs, struct ykResourceInfo *res, ZORHeader *hdr)
{
    // A null resource is fine when there is only something to free; encoding or decoding one
    // fails.
    if (res == NULL)
        return xdrs->x_op == XDR_FREE;
    return wholeRecord<struct ykResourceInfo, ykResourceBody>(xdrs, res, hdr);
}

bool_t xdr_yaskelmResourceReply(XDR *xdrs, struct yaskelmResourceReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE)
        reply->resources = NULL;
    if (entryList<struct ykResourceInfo, xdr_ykResourceInfo>(xdrs, &reply->numResources, &reply->resources, hdr,
                                                               YKRES_ELEM_MIN))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        xdr_zorfree(elemOf_<struct yaskelmResourceReply, xdr_yaskelmResourceReply>, reply, hdr);
    return FALSE;
}

bool_t xdr_flMegaHost(XDR *xdrs, struct flMegaHost *host, ZORHeader *hdr)
{
    return wholeRecord<struct flMegaHost, flMegaHostBody>(xdrs, host, hdr);
}

bool_t xdr_flMegaHostInfo(XDR *xdrs, struct flMegaHostInfo *info, ZORHeader *hdr)
{
    return wholeRecord<struct flMegaHostInfo, flMegaHostInfoBody>(xdrs, info, hdr);
}

bool_t xdr_flMegaHostInfoReply(XDR *xdrs, struct flMegaHostInfoReply *reply, ZORHeader *hdr)
{
    return wholeRecord<struct flMegaHostInfoReply, flReplyBody>(xdrs, reply, hdr);
}

// The listed members are plain ints that own no memory, so neither the clearing nor the release of
// wholeRecord is needed.
bool_t xdr_extHostInfo(XDR *xdrs, struct extHostInfo *ext, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_extHostInfo", xdrs, ext, __structinfo_extHostInfo, hdr);
}

int xdrsize_megaHostInfo(const struct megaHostInfo *mh)
{
    if (mh == NULL)
        return 8;
    return strListSize(mh->texts, 5) + 88 + strListSize(mh->list1, mh->numList1) + strListSize(mh->list2, mh->numList2);
}

int xdrsize_yaskelmInfoReply(const struct yaskelmInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    // Four bytes for the count, and then four more with each host for its frame length.
    int size = 4;
    for (int i = 0; reply->hosts != NULL && i < reply->numHosts; i++)
        size += xdrsize_megaHostInfo(&reply->hosts[i]) + 4;
    return size;
}

int xdrsize_ykResourceInfo(const struct ykResourceInfo *res)
{
    return res == NULL ? 0 : xdrsize_str_(res->name) + 20;
}

int xdrsize_yaskelmResourceReply(const struct yaskelmResourceReply *reply)
{
    if (reply == NULL)
        return 0;
    int size = 4;
    for (int i = 0; reply->resources != NULL && i < reply->numResources; i++)
        size += xdrsize_ykResourceInfo(&reply->resources[i]) + 4;
    return size;
}

int xdrsize_flMegaHost(const struct flMegaHost *host)
{
    if (host == NULL)
        return 0;
    // 32 is eight ints: the three values and the counts of the three string lists, the floats and
    // the text pairs. A float pair adds 4 for its value; neither kind of pair is framed, so
    // nothing is added for that.
    int size = strListSize(host->texts, 3) + 32 + strListSize(host->list1, host->numList1) +
               strListSize(host->list2, host->numList2) + strListSize(host->list3, host->numList3);
    for (int i = 0; host->floats != NULL && i < host->numFloats; i++)
        size += xdrsize_str_(host->floats[i].name) + 4;
    for (int i = 0; host->textPairs != NULL && i < host->numTexts; i++)
        size += xdrsize_str_(host->textPairs[i].name) + xdrsize_str_(host->textPairs[i].value);
    return size;
}

int xdrsize_flMegaHostInfo(const struct flMegaHostInfo *info)
{
    if (info == NULL)
        return 0;
    // The two fours are the counts of names and hosts. Hosts are framed, hence 4 more for each in
    // the loop.
    int size = 4 + strListSize(info->names, info->numNames) + 4;
    for (int i = 0; info->hosts != NULL && i < info->numHosts; i++)
        size += xdrsize_flMegaHost(&info->hosts[i]) + 4;
    return size;
}

int xdrsize_flMegaHostInfoReply(const struct flMegaHostInfoReply *reply)
{
    // The two infos follow each other with no count or marker between them. A missing one adds 0
    // here, although the reply can be encoded only when both are present.
    return reply == NULL ? 0 : xdrsize_flMegaHostInfo(reply->first) + xdrsize_flMegaHostInfo(reply->second);
}

int xdrsize_extHostInfo(struct extHostInfo *ext)
{
    return xdrsize_complex(ext, __structinfo_extHostInfo);
}
