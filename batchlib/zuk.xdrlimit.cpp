// Resource limit codecs. Each works in the three XDR modes: encode, decode
// (allocating what it reads, counts bounded by the bytes left) and free.
// A decode that fails releases what it allocated, so a caller's later free
// finds nothing twice. The estimators are upper bounds for buffers.
#include "zuk.xdrlimit.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "zuk.xdrelem.h"
#include "lib.misc.h"
#include "lib.xdr.h"
#include "zuk.util.h"

// Encodes, decodes and frees limit queries, the limit configuration, usage tables and the replies
// that combine them. Codecs nest: an info reply runs those of the reference, the usage, two group
// lists and the resource table, while a usage holds items with a set of typed values each. Array
// entries pass through xdr_arrayElement and the adapters at the end. Decoders that build tables
// zero the record first, so the release helpers also work on a half-read one. An encoder of the
// usage trailer takes the version from the global clientReqHdr, which must be set before then.
ZORHeader clientReqHdr;

// Drives xdr_complex and xdrsize_complex over Limit_ExtraInfo. The count's row stands before the
// array whose length it gives, and the array's own layout comes from the key/value table.
const structinfo _limit_ReferenceExtraInfo[] = {
    {0, "numkvs", offsetof(struct Limit_ExtraInfo, numkvs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "kvs", offsetof(struct Limit_ExtraInfo, kvs), 0, NULL, __structinfo_keyVal},
    STRUCTINFO_END(struct Limit_ExtraInfo)};

// Declared ahead because the codecs pass these as callbacks before the definitions at the end.
static bool_t consumerElem(XDR *xdrs, void *rec, ZORHeader *hdr);
static bool_t consRefElem(XDR *xdrs, void *rec, ZORHeader *hdr);
static bool_t rsrcInfoElem(XDR *xdrs, void *rec, ZORHeader *hdr);
static bool_t usageItemElem(XDR *xdrs, void *rec, ZORHeader *hdr);
static bool_t infoYKElem(XDR *xdrs, void *rec, ZORHeader *hdr);
static bool_t usageElem(XDR *xdrs, void *rec, ZORHeader *hdr);


// Smallest wire forms, to bound counts read from a peer.
#define MIN_STRING 4
// An element's length word and at least one word of content.
#define MIN_ELEMENT 8
// Five words: the element's length, the name's length, the number, the type and the value.
#define MIN_RSRC_ELEMENT 20

// An estimate rounded to whole words and one more, from a sum taken wide.
static int F(int64_t x)
{
    // Sums of 8, 10 and 11 all give 12, so before the clamp the result is a multiple of four and
    // larger than the sum.
    return xdrSizeClamp_((x & ~(int64_t)3) + 4);
}

// n x m entries of at least minBytes each fit in what is left to read.
static bool tableFits(XDR *xdrs, int n, int m, int minBytes)
{
    if (n < 0 || m < 0)
        return false;
    // Taken in 64 bits, because two int counts such as 65536 by 65536 already exceed 32 bits. An
    // encoder has nothing left to read and skips the test.
    return !xdrDecoding_(xdrs) || (uint64_t)n * (uint64_t)m * (uint64_t)minBytes <= xdrBytesLeft_(xdrs);
}

// Allocates count zeroed items of size bytes when decoding and count is above 0.
static bool allocDecoded(XDR *xdrs, void **array, int count, size_t size)
{
    // The array belongs to the encoder's caller and must not be replaced.
    if (!xdrDecoding_(xdrs))
        return true;
    *array = NULL;
    // A count of 0 succeeds with a null array. So does a negative one, which is why callers check
    // the range first.
    return count <= 0 || (*array = calloc((size_t)count, size)) != NULL;
}

// n strings: decoding allocates the array; a failed decode releases it.
static bool_t codeStrings(XDR *xdrs, char ***list, int n)
{
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(list, n);
        return TRUE;
    }
    // The count is checked against the bytes left before it sizes the allocation.
    if (!countFits_(xdrs, n, MIN_STRING) || !allocDecoded(xdrs, (void **)list, n, sizeof(char *)))
        return FALSE;
    for (int i = 0; i < n; i++) {
        // An encoder that has a count but no array fails here instead of reading through null.
        if (*list == NULL || !xdr_var_string(xdrs, &(*list)[i])) {
            // The array came zeroed, so the strings not yet read are null and the whole list can
            // be released with n.
            if (xdrDecoding_(xdrs))
                freeStringsAt_(list, n);
            return FALSE;
        }
    }
    return TRUE;
}

// Adds up in 64 bits and clamps at the end; a null list counts as 0 whatever n says.
static int sizeStrings(char *const *list, int n)
{
    int64_t size = 0;
    for (int i = 0; list != NULL && i < n; i++)
        size += 4 + xdrsize_str_(list[i]);
    return xdrSizeClamp_(size);
}

// ---- Query -----------------------------------------------------------------

bool_t xdr_limitConsumer(XDR *xdrs, struct limitConsumer *c, ZORHeader *hdr)
{
    // There is no separate free branch: in that mode the same two calls run, and freeConsumers
    // relies on this to release the name.
    if (xdrs == NULL || c == NULL || hdr == NULL)
        return FALSE;
    if (xdrDecoding_(xdrs))
        c->name = NULL;
    return xdr_enum(xdrs, &c->type) && xdr_var_string(xdrs, &c->name);
}

static void freeConsumers(struct limitInfoReq *req)
{
    // The caller may be in the middle of a decode, where its own stream would read instead of
    // free. This second stream needs no buffer, as freeing touches no wire bytes.
    XDR x;
    xdrmem_create(&x, NULL, 0, XDR_FREE);
    ZORHeader hdr;
    // The header exists because the codec refuses a null one; its zeroes are not looked at.
    memset(&hdr, 0, sizeof hdr);
    for (int i = 0; req->consumerV != NULL && i < req->consumerC; i++)
        xdr_limitConsumer(&x, &req->consumerV[i], &hdr);
    xdr_destroy(&x);
    free(req->consumerV);
    req->consumerV = NULL;
    req->consumerC = 0;
}

bool_t xdr_limitInfoReq(XDR *xdrs, struct limitInfoReq *req, ZORHeader *hdr)
{
    if (xdrs == NULL || req == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(req->name);
        req->name = NULL;
        freeConsumers(req);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(req, 0, sizeof *req);
    // The chain stops at the first failure, so the array is allocated only for a count that has
    // passed the check.
    bool ok = xdr_var_string(xdrs, &req->name) && xdr_int(xdrs, &req->consumerC) &&
              countFits_(xdrs, req->consumerC, MIN_ELEMENT) &&
              allocDecoded(xdrs, (void **)&req->consumerV, req->consumerC, sizeof(struct limitConsumer));
    for (int i = 0; ok && i < req->consumerC; i++)
        ok = xdr_arrayElement(xdrs, &req->consumerV[i], hdr, consumerElem);
    // consumerC can be set while consumerV is still null, for instance after a refused count;
    // freeConsumers tests the pointer for that reason.
    if (!ok && xdrDecoding_(xdrs)) {
        free(req->name);
        req->name = NULL;
        freeConsumers(req);
    }
    return ok;
}

int xdrsize_limitConsumer(const struct limitConsumer *c)
{
    return F(8 + xdrsize_str_(c->name));
}

int xdrsize_limitInfoReq(const struct limitInfoReq *req)
{
    int64_t size = xdrsize_str_(req->name) + 8;
    // The 4 added per consumer is the length word of its array element.
    for (int i = 0; req->consumerV != NULL && i < req->consumerC; i++)
        size += 4 + xdrsize_limitConsumer(&req->consumerV[i]);
    return F(size);
}

// ---- Configuration table ---------------------------------------------------

static void freeConsRef(struct Limit_RL_ConsRef *cell)
{
    // The names are released by count, so numNames may be reset only afterwards.
    freeStringsAt_(&cell->names, cell->numNames);
    cell->numNames = 0;
    free(cell->extra);
    cell->extra = NULL;
}

bool_t xdr_Limit_RL_ConsRef(XDR *xdrs, struct Limit_RL_ConsRef *cell, ZORHeader *hdr)
{
    if (xdrs == NULL || cell == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeConsRef(cell);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(cell, 0, sizeof *cell);
    // codeStrings checks numNames itself, so a negative or oversized count fails there before
    // anything is allocated.
    bool ok = xdr_int(xdrs, &cell->numNames) && codeStrings(xdrs, &cell->names, cell->numNames) &&
              xdr_var_string(xdrs, &cell->extra);
    if (!ok && xdrDecoding_(xdrs))
        freeConsRef(cell);
    return ok;
}

int xdrsize_Limit_RL_ConsRef(const struct Limit_RL_ConsRef *cell)
{
    return 4 + sizeStrings(cell->names, cell->numNames) + 4 + xdrsize_str_(cell->extra) + 4;
}

static void freeExtraInfo(struct Limit_ExtraInfo *extra)
{
    // The count can be set without an array after a decode that stopped early, so the pointer is
    // tested too.
    for (int i = 0; extra->kvs != NULL && i < extra->numkvs; i++) {
        free(extra->kvs[i].key);
        free(extra->kvs[i].val);
    }
    free(extra->kvs);
    extra->kvs = NULL;
    extra->numkvs = 0;
}

bool_t xdr_Limit_ExtraInfo(XDR *xdrs, struct Limit_ExtraInfo *extra, ZORHeader *hdr)
{
    (void)hdr;
    // The field table serves encoding and decoding; releasing is done by hand.
    if (xdrs->x_op == XDR_FREE) {
        freeExtraInfo(extra);
        return TRUE;
    }
    return xdr_complex(xdrs, extra, _limit_ReferenceExtraInfo);
}

int xdrsize_Limit_ExtraInfo(const struct Limit_ExtraInfo *extra)
{
    return xdrsize_complex((void *)extra, _limit_ReferenceExtraInfo);
}

static void freeReference(struct Limit_RL_Reference *ref)
{
    // The name lists depend on the counts, which stay intact until the memset at the end.
    freeStringsAt_(&ref->consNames, ref->numCons);
    freeStringsAt_(&ref->rsrcNames, ref->numRsrc);
    // The per-limit arrays exist together or not at all (a decode that
    // failed before them leaves only the counts).
    bool rows = ref->values != NULL || ref->firstStrs != NULL || ref->secondStrs != NULL ||
                ref->cells != NULL || ref->extra != NULL;
    // Without any per-limit table the loop is skipped, whatever numLimits says.
    for (int i = 0; rows && i < ref->numLimits; i++) {
        if (ref->values != NULL)
            free(ref->values[i]);
        if (ref->firstStrs != NULL)
            free(ref->firstStrs[i]);
        if (ref->secondStrs != NULL)
            free(ref->secondStrs[i]);
        // A row is null if allocation stopped before reaching it, because the outer array starts
        // zeroed.
        for (int j = 0; ref->cells != NULL && ref->cells[i] != NULL && j < ref->numCons; j++)
            freeConsRef(&ref->cells[i][j]);
        if (ref->cells != NULL)
            free(ref->cells[i]);
        if (ref->extra != NULL)
            freeExtraInfo(&ref->extra[i]);
    }
    free(ref->values);
    free(ref->firstStrs);
    free(ref->secondStrs);
    free(ref->cells);
    free(ref->extra);
    // Clearing the counts along with the pointers makes a second release do nothing. It must come
    // last, since the loops above run on those counts.
    memset(ref, 0, sizeof *ref);
}

// The reference's tables when decoding: rows only where both counts are
// at least 1, each row allocated, every count bounded by the bytes left.
static bool allocReference(XDR *xdrs, struct Limit_RL_Reference *ref)
{
    int n = ref->numLimits, m = ref->numCons, r = ref->numRsrc;
    // A cell takes at least 12 bytes: its element length, its name count and the length of extra.
    // Three limits by two consumers thus need 72 bytes left. The other tests cover one float per
    // limit and resource, and two strings per limit.
    if (!tableFits(xdrs, n, m, 4 + 8) || !tableFits(xdrs, n, r, 4) || !tableFits(xdrs, n, 2, MIN_STRING))
        return false;
    if (n < 1)
        return true;
    ref->firstStrs = (char **)calloc((size_t)n, sizeof(char *));
    ref->secondStrs = (char **)calloc((size_t)n, sizeof(char *));
    ref->extra = (struct Limit_ExtraInfo *)calloc((size_t)n, sizeof(struct Limit_ExtraInfo));
    // Partial tables stay in the record on failure, and the caller's freeReference releases them.
    if (ref->firstStrs == NULL || ref->secondStrs == NULL || ref->extra == NULL)
        return false;
    // The outer array is allocated only if there are consumers, so a null cells table is normal
    // when numCons is 0; values follows numRsrc in the same way.
    if (m >= 1 && (ref->cells = (struct Limit_RL_ConsRef **)calloc((size_t)n, sizeof(void *))) == NULL)
        return false;
    if (r >= 1 && (ref->values = (float **)calloc((size_t)n, sizeof(float *))) == NULL)
        return false;
    for (int i = 0; i < n; i++) {
        if (m >= 1 && (ref->cells[i] = (struct Limit_RL_ConsRef *)calloc((size_t)m, sizeof **ref->cells)) == NULL)
            return false;
        if (r >= 1 && (ref->values[i] = (float *)calloc((size_t)r, sizeof(float))) == NULL)
            return false;
    }
    return true;
}

// The wire order is the three counts, consumer names, resource names, cells row by row, values row
// by row, all first strings, all second strings and, if flagged, the extras. A change of order
// here breaks the exchange with peers that keep the old one.
bool_t xdr_Limit_RL_Reference(XDR *xdrs, struct Limit_RL_Reference *ref, ZORHeader *hdr)
{
    if (xdrs == NULL || ref == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeReference(ref);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(ref, 0, sizeof *ref);
    bool ok = xdr_int(xdrs, &ref->numLimits) && xdr_int(xdrs, &ref->numCons) && xdr_int(xdrs, &ref->numRsrc);
    // Refused in both directions, since the counts bound every loop below.
    if (ok && (ref->numLimits < 0 || ref->numCons < 0 || ref->numRsrc < 0))
        ok = false;
    // Nothing is allocated yet, so a plain reset does, and it keeps a negative or half-read count
    // from reaching the release helpers.
    if (!ok) {
        if (xdrDecoding_(xdrs))
            memset(ref, 0, sizeof *ref);
        return FALSE;
    }
    int n = ref->numLimits, m = ref->numCons, r = ref->numRsrc;
    // The names are read before the tables are allocated, so allocReference measures the counts
    // against the bytes that really remain for the tables.
    ok = codeStrings(xdrs, &ref->consNames, m) && codeStrings(xdrs, &ref->rsrcNames, r);
    if (ok && xdrDecoding_(xdrs))
        ok = allocReference(xdrs, ref);
    // A missing table matters only when its loop runs. With 3 limits and no resources, values may
    // be null; with one resource it makes the encode fail.
    bool cellsHere = ref->cells != NULL, valuesHere = ref->values != NULL;
    for (int i = 0; ok && i < n && m > 0; i++)
        for (int j = 0; ok && j < m; j++)
            ok = cellsHere && ref->cells[i] != NULL &&
                 xdr_arrayElement(xdrs, &ref->cells[i][j], hdr, consRefElem);
    for (int i = 0; ok && i < n && r > 0; i++)
        for (int j = 0; ok && j < r; j++)
            ok = valuesHere && ref->values[i] != NULL && xdr_float(xdrs, &ref->values[i][j]);
    for (int i = 0; ok && i < n; i++)
        ok = ref->firstStrs != NULL && xdr_var_string(xdrs, &ref->firstStrs[i]);
    for (int i = 0; ok && i < n; i++)
        ok = ref->secondStrs != NULL && xdr_var_string(xdrs, &ref->secondStrs[i]);
    // The flag is tested and not set here, so a sender that wants the extras to travel must put it
    // in the header first. A decoder without it keeps zeroed entries.
    if (ok && (hdr->reserved0 & LIMIT_HDR_EXTRA_INFO)) {
        for (int i = 0; ok && i < n; i++) {
            ok = ref->extra != NULL && xdr_Limit_ExtraInfo(xdrs, &ref->extra[i], hdr);
            if (!ok)
                zo_syslog(LOG_ERR, failedMsg_, "xdr_Limit_RL_Reference", "xdr_Limit_ExtraInfo");
        }
    }
    // Returns the record to all zeroes, so a later free by the caller finds nothing.
    if (!ok && xdrDecoding_(xdrs))
        freeReference(ref);
    return ok;
}

int xdrsize_Limit_RL_Reference(const struct Limit_RL_Reference *ref)
{
    // The 12 bytes are the three counts.
    int64_t size = 12 + (int64_t)sizeStrings(ref->consNames, ref->numCons) + sizeStrings(ref->rsrcNames, ref->numRsrc);
    for (int i = 0; ref->cells != NULL && i < ref->numLimits; i++)
        for (int j = 0; ref->cells[i] != NULL && j < ref->numCons; j++)
            size += xdrsize_Limit_RL_ConsRef(&ref->cells[i][j]);
    // One four-byte float for each pair of limit and resource.
    size += 4 * xdrCount_(ref->numLimits) * xdrCount_(ref->numRsrc);
    for (int i = 0; i < ref->numLimits; i++) {
        size += xdrsize_str_(ref->firstStrs != NULL ? ref->firstStrs[i] : NULL) +
                xdrsize_str_(ref->secondStrs != NULL ? ref->secondStrs[i] : NULL) + 8;
        // Counted even if the header flag keeps the extras back, because the estimator does not
        // see the header.
        if (ref->extra != NULL)
            size += xdrsize_Limit_ExtraInfo(&ref->extra[i]);
    }
    return F(size);
}

// ---- Usage tables ----------------------------------------------------------

void objfree_Limit_RsrcInfo(struct Limit_RsrcInfo *r)
{
    if (r == NULL)
        return;
    free(r->name);
    r->name = NULL;
    // The type tells whether value.text holds a pointer, so it must still be the one the value was
    // stored under.
    if (r->type == LIMIT_RSRC_STRING) {
        free(r->value.text);
        r->value.text = NULL;
    }
}

bool_t xdr_Limit_RsrcInfo(XDR *xdrs, struct Limit_RsrcInfo *r, ZORHeader *hdr)
{
    static const char fn[] = "xdr_Limit_RsrcInfo";
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        objfree_Limit_RsrcInfo(r);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(r, 0, sizeof *r);
    // The type has to precede the value, because it selects how the value is read.
    if (!xdr_var_string(xdrs, &r->name) || !xdr_int(xdrs, &r->number) || !xdr_enum(xdrs, &r->type)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_STRING");
        // value.text is still null from the memset, so this works even if the type was read as a
        // string.
        if (xdrDecoding_(xdrs))
            objfree_Limit_RsrcInfo(r);
        return FALSE;
    }
    bool ok;
    const char *step;
    // A type outside the three known ones fails in both directions, as its value has no wire form
    // here; step only names the failing call for the log.
    switch (r->type) {
    case LIMIT_RSRC_BOOL:
        ok = xdr_bool(xdrs, &r->value.boolean), step = "xdr_BOOL";
        break;
    case LIMIT_RSRC_FLOAT:
        ok = xdr_float(xdrs, &r->value.real), step = "xdr_FLOAT32";
        break;
    case LIMIT_RSRC_STRING:
        ok = xdr_var_string(xdrs, &r->value.text), step = "xdr_STRING";
        break;
    default:
        ok = false, step = "xdr_enum";
        break;
    }
    if (!ok) {
        zo_syslog(LOG_ERR, failedMsg_, fn, step);
        if (xdrDecoding_(xdrs)) {
            // Setting the type to LIMIT_RSRC_BOOL makes a later objfree_Limit_RsrcInfo leave the
            // value alone.
            free(r->name);
            r->name = NULL;
            r->type = LIMIT_RSRC_BOOL;
        }
    }
    return ok;
}

int xdrsize_Limit_RsrcInfo(const struct Limit_RsrcInfo *r)
{
    if (r == NULL) {
        if (logclass & LC_XDR)
            zo_syslog(LOG_DEBUG, "%s: Input entry is NULL.", "xdrsize_Core_RsrcInfo");
        return 0;
    }
    // An unknown type counts as 0 bytes, since the codec refuses to encode it.
    int value = r->type == LIMIT_RSRC_STRING ? xdrsize_str_(r->value.text)
                : (r->type == LIMIT_RSRC_BOOL || r->type == LIMIT_RSRC_FLOAT) ? 4 : 0;
    return xdrsize_str_(r->name) + 8 + value + 4;
}

// Empties the set but does not free the struct, which may be part of something larger;
// freeUsageItem frees its own afterwards.
void objfree_Limit_RL_ResourceSet(struct Limit_RL_ResourceSet *set)
{
    if (set == NULL)
        return;
    for (int i = 0; set->rsrcs != NULL && i < set->num; i++)
        objfree_Limit_RsrcInfo(&set->rsrcs[i]);
    free(set->rsrcs);
    set->rsrcs = NULL;
    set->num = 0;
}

bool_t xdr_Limit_RL_ResourceSet(XDR *xdrs, struct Limit_RL_ResourceSet *set, ZORHeader *hdr)
{
    static const char fn[] = "xdr_Limit_RL_ResourceSet";
    if (xdrs->x_op == XDR_FREE) {
        objfree_Limit_RL_ResourceSet(set);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(set, 0, sizeof *set);
    // With 100 bytes left, at most five resources of 20 bytes can be announced.
    if (!xdr_int(xdrs, &set->num) || !countFits_(xdrs, set->num, MIN_RSRC_ELEMENT)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        // A refused count must not stay behind without an array to match it.
        if (xdrDecoding_(xdrs))
            set->num = 0;
        return FALSE;
    }
    if (!allocDecoded(xdrs, (void **)&set->rsrcs, set->num, sizeof(struct Limit_RsrcInfo))) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
        set->num = 0;
        return FALSE;
    }
    for (int i = 0; i < set->num; i++) {
        // Covers an encoder whose count is above 0 but whose array is missing, as well as a failed
        // element.
        if (set->rsrcs == NULL || !xdr_arrayElement(xdrs, &set->rsrcs[i], hdr, rsrcInfoElem)) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "xdr_CoreArrayElement", "resourceV");
            // Entries after the failed one are still zeroed, so the whole array can be released by
            // count.
            if (xdrDecoding_(xdrs))
                objfree_Limit_RL_ResourceSet(set);
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_Limit_RL_ResourceSet(const struct Limit_RL_ResourceSet *set)
{
    if (set == NULL) {
        if (logclass & LC_XDR)
            zo_syslog(LOG_DEBUG, "%s: Input entry is NULL.", "xdrsize_Limit_RL_ResourceSet");
        return 0;
    }
    int64_t size = 4;
    for (int i = 0; set->rsrcs != NULL && i < set->num; i++)
        size += 4 + xdrsize_Limit_RsrcInfo(&set->rsrcs[i]);
    return F(size);
}

// Also takes an item without a resource set, since both the emptying and free accept null.
static void freeUsageItem(struct Limit_RL_RsrcUsageItem *item)
{
    free(item->name);
    item->name = NULL;
    objfree_Limit_RL_ResourceSet(item->rsrcSet);
    free(item->rsrcSet);
    item->rsrcSet = NULL;
}

bool_t xdr_Limit_RL_RsrcUsageItem(XDR *xdrs, struct Limit_RL_RsrcUsageItem *item, ZORHeader *hdr)
{
    if (xdrs == NULL || item == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeUsageItem(item);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        memset(item, 0, sizeof *item);
        // The set is a separate allocation and must exist before its codec can fill it. If this
        // fails, the item is all zeroes and owns nothing.
        if ((item->rsrcSet = (struct Limit_RL_ResourceSet *)calloc(1, sizeof *item->rsrcSet)) == NULL)
            return FALSE;
    }
    // An encoder must supply the set, if only an empty one; an item without it is not sent.
    bool ok = item->rsrcSet != NULL && xdr_var_string(xdrs, &item->name) &&
              xdr_Limit_RL_ResourceSet(xdrs, item->rsrcSet, hdr);
    if (!ok && xdrDecoding_(xdrs))
        freeUsageItem(item);
    return ok;
}

int xdrsize_Limit_RL_RsrcUsageItem(const struct Limit_RL_RsrcUsageItem *item)
{
    // A null item gives -1, while a null resource set gives 0, so the two results cannot be
    // treated alike.
    if (item == NULL)
        return -1;
    return F(8 + xdrsize_str_(item->name) + xdrsize_Limit_RL_ResourceSet(item->rsrcSet));
}

static void freeLimitUsage(struct Limit_RL_RsrcUsage *usage)
{
    for (int i = 0; usage->items != NULL && i < usage->num; i++)
        freeUsageItem(&usage->items[i]);
    free(usage->items);
    usage->items = NULL;
    usage->num = 0;
}

// Common body of the two usage codecs: withTrailer tells them apart, and fn puts the right name
// into the log lines.
static bool_t codeUsage(const char *fn, XDR *xdrs, struct Limit_RL_RsrcUsage *usage, ZORHeader *hdr,
                        bool withTrailer)
{
    if (xdrs == NULL || usage == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeLimitUsage(usage);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(usage, 0, sizeof *usage);
    if (!xdr_int(xdrs, &usage->num) || !countFits_(xdrs, usage->num, MIN_ELEMENT)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_INT32");
        // Reset because a refused count may be negative or far larger than the message.
        if (xdrDecoding_(xdrs))
            usage->num = 0;
        return FALSE;
    }
    if (!allocDecoded(xdrs, (void **)&usage->items, usage->num, sizeof(struct Limit_RL_RsrcUsageItem))) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
        usage->num = 0;
        return FALSE;
    }
    bool ok = true;
    for (int i = 0; ok && i < usage->num; i++) {
        // The pointer test stops an encoder that has a count but no items.
        ok = usage->items != NULL &&
             xdr_arrayElement(xdrs, &usage->items[i], hdr, usageItemElem);
        if (!ok)
            zo_syslog(LOG_ERR, "%s: %s() failed, %s.", fn, "xdr_arrayElement", "item");
    }
    // A decoder goes by the version of the message it reads, an encoder by that of the client's
    // request, so hdr->version has no effect on what is sent here.
    int version = xdrDecoding_(xdrs) ? hdr->version : clientReqHdr.version;
    // The trailer follows the items. When it is not read, the decoded field keeps the 0 from the
    // memset.
    if (ok && withTrailer && version >= LIMIT_USAGE_TRAILER_VERSION)
        ok = xdr_int(xdrs, &usage->trailer);
    if (!ok && xdrDecoding_(xdrs))
        freeLimitUsage(usage);
    return ok;
}

bool_t xdr_Limit_RL_RsrcUsage(XDR *xdrs, struct Limit_RL_RsrcUsage *usage, ZORHeader *hdr)
{
    return codeUsage("xdr_Limit_RL_RsrcUsage", xdrs, usage, hdr, true);
}

// Leaves the trailer out at every version. Nothing in the stream tells the two forms apart, so
// both ends must use the same codec.
bool_t xdr_Limit_RL_RsrcUsage_YK(XDR *xdrs, struct Limit_RL_RsrcUsage *usage, ZORHeader *hdr)
{
    return codeUsage("xdr_Limit_RL_RsrcUsage_YK", xdrs, usage, hdr, false);
}

int xdrsize_Limit_RL_RsrcUsage(const struct Limit_RL_RsrcUsage *usage)
{
    if (usage == NULL)
        return -1;
    // Count and trailer, the latter included even when it is not sent.
    int64_t size = 8;
    for (int i = 0; usage->items != NULL && i < usage->num; i++)
        size += 4 + xdrsize_Limit_RL_RsrcUsageItem(&usage->items[i]);
    return F(size);
}

// ---- Limit replies ---------------------------------------------------------

static bool_t codeInfo(XDR *xdrs, struct Limit_RL_Info *info, ZORHeader *hdr, bool yk)
{
    if (info == NULL || xdrs == NULL || hdr == NULL)
        return FALSE;
    // Chosen once, so freeing, decoding and encoding cannot end up with different usage codecs.
    bool_t (*usageCodec)(XDR *, struct Limit_RL_RsrcUsage *, ZORHeader *) =
        yk ? xdr_Limit_RL_RsrcUsage_YK : xdr_Limit_RL_RsrcUsage;
    if (xdrs->x_op == XDR_FREE) {
        // The results are not looked at here, so one part that fails to free does not keep the
        // others from being released.
        xdr_Limit_RL_Reference(xdrs, &info->ref, hdr);
        usageCodec(xdrs, &info->usage, hdr);
        // The group lists are freed under the current version and not the message's, in a copy so
        // that the caller's header stays as it was.
        ZORHeader current = *hdr;
        current.version = ZOR_HEADER_VERSION;
        xdr_groupInfoReply(xdrs, &info->firstGroups, &current);
        xdr_groupInfoReply(xdrs, &info->secondGroups, &current);
        xdr_zoInfo(xdrs, &info->zoInfo, hdr);
        return TRUE;
    }
    // Parts that the decode does not reach stay zeroed, which lets the free branch run over the
    // whole record.
    if (xdrDecoding_(xdrs))
        memset(info, 0, sizeof *info);
    bool ok = xdr_int(xdrs, &info->code) && xdr_Limit_RL_Reference(xdrs, &info->ref, hdr) &&
              usageCodec(xdrs, &info->usage, hdr) && xdr_groupInfoReply(xdrs, &info->firstGroups, hdr) &&
              xdr_groupInfoReply(xdrs, &info->secondGroups, hdr);
    // An encoder sends the resource table at any version; only a decoder with an older header
    // skips it and keeps the zeroed one.
    if (ok && !(xdrDecoding_(xdrs) && hdr->version < LIMIT_INFO_RESTABLE_VERSION))
        ok = xdr_zoInfo(xdrs, &info->zoInfo, hdr);
    if (!ok && xdrDecoding_(xdrs)) {
        // The stream at hand is decoding, so a second one in free mode sends this function into
        // its free branch. That branch returns before reaching this point, so the recursion is one
        // level deep.
        XDR x;
        xdrmem_create(&x, NULL, 0, XDR_FREE);
        // Parts that failed have already released themselves, and the free branch finds them
        // empty.
        codeInfo(&x, info, hdr, yk);
        xdr_destroy(&x);
    }
    return ok;
}

bool_t xdr_Limit_RL_Info(XDR *xdrs, struct Limit_RL_Info *info, ZORHeader *hdr)
{
    return codeInfo(xdrs, info, hdr, false);
}

bool_t xdr_Limit_RL_Info_YK(XDR *xdrs, struct Limit_RL_Info *info, ZORHeader *hdr)
{
    return codeInfo(xdrs, info, hdr, true);
}

int xdrsize_Limit_RL_Info(const struct Limit_RL_Info *info)
{
    if (info == NULL)
        return 0;
    return F((int64_t)xdrsize_Limit_RL_Reference(&info->ref) + xdrsize_Limit_RL_RsrcUsage(&info->usage) +
             sizeofGroupInfoReply(&info->firstGroups) + sizeofGroupInfoReply(&info->secondGroups) + 185720 + 10004 +
             312 * xdrCount_(info->zoInfo.nRes));
}

static void freeInfoList(struct Limit_RL_Info_List *list, ZORHeader *hdr)
{
    XDR x;
    xdrmem_create(&x, NULL, 0, XDR_FREE);
    for (int i = 0; list->infos != NULL && i < list->num; i++) {
        // Uses the form without the trailer, matching infoYKElem, through which the list's entries
        // are coded.
        if (list->infos[i] != NULL)
            codeInfo(&x, list->infos[i], hdr, true);
        // Each info is an allocation of its own; codeInfo released its contents but not the
        // struct.
        free(list->infos[i]);
    }
    xdr_destroy(&x);
    free(list->infos);
    list->infos = NULL;
    // Needs the count, which is therefore reset last.
    freeStringsAt_(&list->names, list->num);
    list->num = 0;
}

bool_t xdr_Limit_RL_Info_List(XDR *xdrs, struct Limit_RL_Info_List *list, ZORHeader *hdr)
{
    if (list == NULL || xdrs == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeInfoList(list, hdr);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(list, 0, sizeof *list);
    // An entry takes at least a string length and an element, 12 bytes together, so a count of 10
    // needs 120 bytes left. All names travel before the first info.
    bool ok = xdr_int(xdrs, &list->num) && countFits_(xdrs, list->num, MIN_STRING + MIN_ELEMENT) &&
              codeStrings(xdrs, &list->names, list->num) &&
              allocDecoded(xdrs, (void **)&list->infos, list->num, sizeof(struct Limit_RL_Info *));
    for (int i = 0; ok && i < list->num; i++) {
        // The array holds pointers, so each struct is allocated just before it is read. After a
        // failure the remaining pointers are null, and freeInfoList skips them.
        if (xdrDecoding_(xdrs) && (list->infos[i] = (struct Limit_RL_Info *)calloc(1, sizeof(struct Limit_RL_Info))) == NULL)
            ok = false;
        else
            ok = list->infos != NULL && list->infos[i] != NULL &&
                 xdr_arrayElement(xdrs, list->infos[i], hdr, infoYKElem);
    }
    if (!ok && xdrDecoding_(xdrs)) {
        // A negative count fails before either array is allocated; as 0, the release sees an empty
        // list.
        if (list->num < 0)
            list->num = 0;
        freeInfoList(list, hdr);
    }
    return ok;
}

int xdrsize_Limit_RL_info_List(const struct Limit_RL_Info_List *list)
{
    if (list == NULL)
        return 0;
    int64_t size = 4;
    // A missing name or info array is tolerated here, and a null info adds 0.
    for (int i = 0; i < list->num; i++)
        size += xdrsize_str_(list->names != NULL ? list->names[i] : NULL) +
                xdrsize_Limit_RL_Info(list->infos != NULL ? list->infos[i] : NULL);
    return F(size);
}

static void freeGlobalReply(struct globalLimitInfoReply *reply)
{
    freeReference(&reply->ref);
    freeLimitUsage(&reply->usage);
    // The usages and the names share num, so it is cleared only after both are gone.
    for (int i = 0; reply->usages != NULL && i < reply->num; i++)
        freeLimitUsage(&reply->usages[i]);
    free(reply->usages);
    reply->usages = NULL;
    freeStringsAt_(&reply->names, reply->num);
    reply->num = 0;
}

bool_t xdr_globalLimitInfoReply(XDR *xdrs, struct globalLimitInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGlobalReply(reply);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        memset(reply, 0, sizeof *reply);
    // The overall usage comes before the count; then all the names, and after them one usage per
    // name in the same order.
    bool ok = xdr_Limit_RL_Reference(xdrs, &reply->ref, hdr) && xdr_Limit_RL_RsrcUsage(xdrs, &reply->usage, hdr) &&
              xdr_int(xdrs, &reply->num) && countFits_(xdrs, reply->num, MIN_STRING + MIN_ELEMENT) &&
              codeStrings(xdrs, &reply->names, reply->num) &&
              allocDecoded(xdrs, (void **)&reply->usages, reply->num, sizeof(struct Limit_RL_RsrcUsage));
    // Entries go through usageElem, so each one carries its own trailer when the version allows
    // it.
    for (int i = 0; ok && i < reply->num; i++)
        ok = reply->usages != NULL &&
             xdr_arrayElement(xdrs, &reply->usages[i], hdr, usageElem);
    // The reference and the overall usage may already be complete when a later part fails, so the
    // whole reply is released.
    if (!ok && xdrDecoding_(xdrs)) {
        if (reply->num < 0)
            reply->num = 0;
        freeGlobalReply(reply);
    }
    return ok;
}

int xdrsize_globalLimitInfoReply(const struct globalLimitInfoReply *reply)
{
    if (reply == NULL)
        return 0;
    // The last 4 is the count of named usages.
    int64_t size = (int64_t)xdrsize_Limit_RL_Reference(&reply->ref) + xdrsize_Limit_RL_RsrcUsage(&reply->usage) + 4;
    for (int i = 0; i < reply->num; i++)
        size += xdrsize_str_(reply->names != NULL ? reply->names[i] : NULL) + 4 +
                xdrsize_Limit_RL_RsrcUsage(reply->usages != NULL ? &reply->usages[i] : NULL);
    return F(size);
}

// ---- Array element adapters ----------------------------------------------

static bool_t consumerElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    // xdr_arrayElement passes the entry on as a void pointer, so the compiler cannot check this
    // cast: the callback must match the element type of the array it is used with. The same holds
    // for the adapters below.
    return xdr_limitConsumer(xdrs, (struct limitConsumer *)rec, hdr);
}

static bool_t consRefElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    return xdr_Limit_RL_ConsRef(xdrs, (struct Limit_RL_ConsRef *)rec, hdr);
}

static bool_t rsrcInfoElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    return xdr_Limit_RsrcInfo(xdrs, (struct Limit_RsrcInfo *)rec, hdr);
}

static bool_t usageItemElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    return xdr_Limit_RL_RsrcUsageItem(xdrs, (struct Limit_RL_RsrcUsageItem *)rec, hdr);
}

static bool_t infoYKElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    // Binds list entries to the form without the trailer; freeInfoList has to agree with this
    // choice.
    return xdr_Limit_RL_Info_YK(xdrs, (struct Limit_RL_Info *)rec, hdr);
}

static bool_t usageElem(XDR *xdrs, void *rec, ZORHeader *hdr)
{
    // Binds the entries of the global reply to the form with the trailer, the same one its overall
    // usage takes.
    return xdr_Limit_RL_RsrcUsage(xdrs, (struct Limit_RL_RsrcUsage *)rec, hdr);
}
