// Message bodies of the load-information daemon in all three XDR
// directions. Optional parts are gated by the header's version byte; some
// reply decoders keep their records in one block of their own, released at
// their next decode. Counts from the wire are bounded by the bytes left.
#include "lib.xdrvorn.h"

#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "lib.id.h"
#include "lib.misc.h"
#include "lib.trivak.h"
#include "lib.xdr.h"

// Raised to 1 by codeShortHInfo when a decoded host carries HINFO_SHARED_RESOURCE in its flags.
// Nothing in this file lowers it again, so it tells that some host decoded so far had the flag,
// not that the latest reply did.
int sharedResConfigured_ = 0;

// ---- Helpers -------------------------------------------------------------------

static int versionOf(const ZORHeader *hdr)
{
    // A codec called without a header works as if the peer had version ZOR_HEADER_VERSION, so the
    // version tests further down still have a number to compare.
    return hdr != NULL ? hdr->version : ZOR_HEADER_VERSION;
}

// A text in a buffer of width bytes: at most width - 1 characters travel;
// decoding empties the buffer first.
static bool_t xdrFixed(XDR *xdrs, char *buf, size_t width)
{
    // The buffer lies inside the record. Without this return xdr_string would hand its address to
    // free() in the free direction.
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // Emptying first means that a decode failing at the length word leaves an empty text rather
    // than the previous one.
    if (xdrDecoding_(xdrs))
        buf[0] = '\0';
    char *p = buf;
    // One byte of the width is kept back because xdr_string writes a terminator behind the
    // characters: a 64-byte buffer takes 63 characters and the zero at index 63. When encoding, a
    // longer text makes the call fail; it is not cut.
    return xdr_string(xdrs, &p, (u_int)(width - 1));
}

// A count the decoder may allocate for: members take at least minBytes
// each, so a count beyond the bytes left cannot be genuine.
static bool countPlausible(XDR *xdrs, long long count, long long minBytes)
{
    // When encoding, the count comes from the caller's own record and there is nothing to
    // allocate, so no bound applies.
    if (!xdrDecoding_(xdrs))
        return true;
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing. With 100 bytes left and minBytes 8 the limit is 100 / 8 = 12: 12 passes, 13 is
    // refused, and so is a negative count. Zero passes.
    return count >= 0 && minBytes > 0 && count <= (long long)xdrBytesLeft_(xdrs) / minBytes;
}

// Codes n words in place, in either direction. The count does not travel here, so both sides must
// already agree on it, and the array must have room before a decode. With n of 0 or less the array
// is not touched and may be null.
static bool_t xdrIntArray(XDR *xdrs, int *words, int n)
{
    for (int i = 0; i < n; i++) {
        if (!xdr_int(xdrs, &words[i]))
            return FALSE;
    }
    return TRUE;
}

// Float counterpart of xdrIntArray under the same terms: the caller knows the count and owns the
// room, and a count of 0 or less succeeds without touching the array.
static bool_t xdrFloats(XDR *xdrs, float *values, int n)
{
    for (int i = 0; i < n; i++) {
        if (!xdr_float(xdrs, &values[i]))
            return FALSE;
    }
    return TRUE;
}

// A count and that many var strings; decoding allocates the zeroed array.
static bool_t xdrVarStrings(XDR *xdrs, int *count, char ***array)
{
    // The strings go first because the count tells how many there are; clearing it earlier would
    // lose them.
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(array, *count);
        *count = 0;
        return TRUE;
    }
    // The array pointer is cleared before anything is read, so a decode that fails at the count
    // leaves no stale pointer behind for a later free.
    if (xdrDecoding_(xdrs)) {
        *array = NULL;
        if (!xdr_int(xdrs, count))
            return FALSE;
        // At 4 bytes as the least size of a string, 40 bytes left allow a count of 10 and refuse
        // 11. A refused count is set to 0 so that it agrees with the null array.
        if (!countPlausible(xdrs, *count, 4)) {
            *count = 0;
            return FALSE;
        }
        // Zeroed slots matter when a string fails halfway: the slots behind it stay null, and
        // array and count remain in the record for the free direction to release. A count of 0
        // leaves the array null.
        if (*count > 0 && (*array = (char **)calloc((size_t)*count, sizeof(char *))) == NULL) {
            *count = 0;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    } else if (!xdr_int(xdrs, count)) {
        return FALSE;
    }
    for (int i = 0; i < *count; i++) {
        if (!xdr_var_string(xdrs, &(*array)[i]))
            return FALSE;
    }
    return TRUE;
}

// A pair count, then per pair the key and the value as var strings.
static bool_t xdrPairs(XDR *xdrs, int *count, char ***keys, char ***values)
{
    // Both arrays are released with the same count, so it can be cleared only after the second of
    // them.
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(keys, *count);
        freeStringsAt_(values, *count);
        *count = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, count))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        *keys = *values = NULL;
        // A pair is reckoned at two strings of 4 bytes, so 80 bytes left allow 10 pairs.
        if (!countPlausible(xdrs, *count, 8)) {
            *count = 0;
            return FALSE;
        }
        if (*count > 0) {
            *keys = (char **)calloc((size_t)*count, sizeof(char *));
            *values = *keys != NULL ? (char **)calloc((size_t)*count, sizeof(char *)) : NULL;
            // Covers the failure of either allocation, since the values are not requested when the
            // keys failed. The record ends with both arrays or with neither, and free() accepts
            // the null keys of the first case.
            if (*values == NULL) {
                free(*keys);
                *keys = NULL;
                *count = 0;
                zoerrno = ZOE_NO_MEM;
                return FALSE;
            }
        }
    }
    // Key and value alternate on the wire: key 0, value 0, key 1, value 1. Coding all keys first
    // would break the exchange with existing peers.
    for (int i = 0; i < *count; i++) {
        if (!xdr_var_string(xdrs, &(*keys)[i]) || !xdr_var_string(xdrs, &(*values)[i]))
            return FALSE;
    }
    return TRUE;
}

// The id/string set that follows a requirement text from version 34 on:
// decoding takes entry 33 as the full requirement.
static bool_t xdrResReqSet(XDR *xdrs, struct id_VarStringSet *set, char **resReq)
{
    // When encoding, the set holds what xdrResReq put into it; when decoding, it is filled here.
    // It is released on both the good and the failed path, so a caller frees the set itself only
    // when it skips this function.
    if (!xdr_id_VarStringSet(xdrs, set)) {
        freeId_VarStringSet(set);
        return FALSE;
    }
    if (xdrDecoding_(xdrs)) {
        for (int i = 0; i < set->num; i++) {
            // A requirement of 600 characters arrives as an empty text in place plus an entry with
            // this id. The empty text is freed and the entry's string takes its place; should the
            // id occur twice, the later entry wins and the earlier string is freed.
            if (set->entries[i].id == VORN_RESREQ_ID) {
                free(*resReq);
                *resReq = set->entries[i].str;
                // The string now belongs to the record. Leaving the pointer in the set would let
                // freeId_VarStringSet release it a second time.
                set->entries[i].str = NULL;
            }
        }
    }
    freeId_VarStringSet(set);
    return TRUE;
}

// A requirement text: in place below 512 characters, else empty with the
// whole text added to the set. Decoding allocates it.
static bool_t xdrResReq(XDR *xdrs, char **resReq, struct id_VarStringSet *set)
{
    if (xdrDecoding_(xdrs)) {
        *resReq = NULL;
        // The null pointer set above makes xdr_string allocate the text, which the record's free
        // path later releases.
        return xdr_string(xdrs, resReq, ZO_RESREQ_LEN);
    }
    // A missing requirement travels as an empty text, because xdr_string needs characters to
    // measure. The coder is given the local pointer text, so the record's own pointer stays as it
    // is whatever happens to the local one.
    char empty[1] = "";
    char *text = *resReq != NULL ? *resReq : empty;
    return xdr_longer_stringNew(xdrs, &text, set, VORN_RESREQ_ID, ZO_RESREQ_LEN);
}

// ---- Attribute values --------------------------------------------------------

int default_assign(xdata *value, int type, ...)
{
    va_list ap;
    va_start(ap, type);
    xdata_va_assign(value, type, ap);
    va_end(ap);
    return 0;
}

// Strings are the one type here that owns memory. The pointer is cleared but the type stays, so
// the value becomes a string without text, which the size and encode functions below treat as
// length 0; a second call does no harm.
int default_free(xdata *value)
{
    if (value->type == XDATA_STRING) {
        free(value->data.s);
        value->data.s = NULL;
    }
    return 0;
}

// Carries a 64-bit value as two XDR words, high half first. 2^32 + 7 travels as 1 and 7 and is put
// together again as (1 << 32) | 7. The value owns no memory, and the free direction returns FALSE.
bool_t xdr_LONG64(XDR *xdrs, int64_t *value)
{
    int high, low;
    switch (xdrs->x_op) {
    case XDR_ENCODE:
        // -1 has a form of its own, the words 0 and -1. Masking clears bit 31 of the low word for
        // other values, so a negative low word from this encoder can mean nothing but -1.
        if (*value == -1) {
            high = 0;
            low = -1;
        } else {
            // Bit 31 of each half is not carried; peers read the words so.
            high = (int)((uint32_t)((uint64_t)*value >> 32) & 0x7FFFFFFFu);
            low = (int)((uint32_t)*value & 0x7FFFFFFFu);
        }
        return xdr_int(xdrs, &high) && xdr_int(xdrs, &low);
    case XDR_DECODE:
        if (!xdr_int(xdrs, &high) || !xdr_int(xdrs, &low))
            return FALSE;
        {
            // A negative low word is the mark of -1, so the high half is set to all ones whatever
            // was received for it: 0xFFFFFFFF above 0xFFFFFFFF gives -1.
            uint32_t h = low < 0 ? 0xFFFFFFFFu : (uint32_t)high;
            *value = (int64_t)(((uint64_t)h << 32) | (uint32_t)low);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Handles the fixed-size types. Strings have their own codec in the table below, and an unknown
// type ends in FALSE, so an attribute of that type fails in both directions.
bool_t default_xdr(XDR *xdrs, xdata *value)
{
    switch (value->type) {
    case XDATA_INT:
        return xdr_int(xdrs, &value->data.i);
    case XDATA_UINT:
        return xdr_u_int(xdrs, &value->data.u);
    case XDATA_FLOAT:
        return xdr_float(xdrs, &value->data.f);
    case XDATA_LONG64:
        return xdr_LONG64(xdrs, &value->data.l);
    default:
        return FALSE;
    }
}

// Matches what xdata_xdr_string writes: a length word and the text padded to a multiple of 4.
// "abcde" has 5 characters, padded to 8, so 12 bytes; a null text takes the 4 bytes of its length.
int xdata_xdrsize_string(xdata *value)
{
    if (value->type != XDATA_STRING)
        return 0;
    size_t len = value->data.s != NULL ? strlen(value->data.s) : 0;
    return 4 + (int)((len + 3) & ~(size_t)3);
}

bool_t xdata_xdr_string(XDR *xdrs, xdata *value)
{
    int len;
    switch (xdrs->x_op) {
    case XDR_ENCODE: {
        // A value without text, or one that is not a string, is sent as length 0. xdr_opaque then
        // moves no bytes and does not look at the null pointer.
        const char *text = value->type == XDATA_STRING ? value->data.s : NULL;
        len = text != NULL ? (int)strlen(text) : 0;
        return xdr_int(xdrs, &len) && xdr_opaque(xdrs, (char *)text, (u_int)len);
    }
    case XDR_DECODE: {
        // The length is checked against the bytes left before it sizes the allocation, so a false
        // length is refused without reserving memory for it.
        if (!xdr_int(xdrs, &len) || len < 0 || (u_int)len > xdrBytesLeft_(xdrs))
            return FALSE;
        // The text travels without a terminator. The zeroed bytes beyond len supply one, also for
        // a text of length 0.
        char *buf = (char *)calloc((size_t)len + 5, 1);
        if (buf == NULL)
            return FALSE;
        if (!xdr_opaque(xdrs, buf, (u_int)len)) {
            free(buf);
            return FALSE;
        }
        default_free(value);
        default_assign(value, XDATA_STRING, buf);
        // Freeing here relies on the assignment above having kept a copy of its own.
        free(buf);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Indexed by the type number of a value, which also travels in the attribute word, so the order of
// the rows is part of the wire format and a new type needs its row at its own number. Where a row
// has a size function, xattr_xdrsize uses it in place of the fixed size.
const struct xtypeinfo xtypeinfo[XDATA_NTYPES] = {
    {"unknown", NULL, NULL, 0, NULL, default_xdr},
    {"int", default_assign, default_free, 4, NULL, default_xdr},
    {"unsigned int", default_assign, default_free, 4, NULL, default_xdr},
    {"float", default_assign, default_free, 4, NULL, default_xdr},
    {"long64", default_assign, default_free, 8, NULL, default_xdr},
    {"string", default_assign, default_free, 0, xdata_xdrsize_string, xdata_xdr_string},
};

// One word holds the type in the bits from 20 up and the key in the lower 20. Type 5 with key 7
// gives (5 << 20) | 7 = 0x500007. Key bits above 0xFFFFF are not sent.
#define XATTR_KEY_MASK 0xFFFFFu
#define XATTR_TYPE_SHIFT 20

bool_t xattr_xdr(XDR *xdrs, xattr *attr)
{
    u_int word = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        // The type indexes xtypeinfo at the end of this function, so it must be inside the table
        // before anything is written.
        if (attr->value.type < 0 || attr->value.type >= XDATA_NTYPES)
            return FALSE;
        word = ((u_int)attr->value.type << XATTR_TYPE_SHIFT) | ((u_int)attr->key & XATTR_KEY_MASK);
    }
    if (!xdr_u_int(xdrs, &word))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // Taking the type as unsigned lets one comparison cover the whole range; a number beyond
        // the table is refused before the record is changed.
        u_int type = word >> XATTR_TYPE_SHIFT;
        if (type >= XDATA_NTYPES)
            return FALSE;
        // Must come before the new type is stored: default_free decides by the old type whether
        // there is a string to release.
        default_free(&attr->value);
        attr->key = (int)(word & XATTR_KEY_MASK);
        attr->value.type = (int)type;
    }
    // The value follows its word directly, coded by the function of its type. Row 0 leads to
    // default_xdr, which refuses the unknown type.
    return xtypeinfo[attr->value.type].code(xdrs, &attr->value);
}

// Bytes xattr_xdr will produce: 4 for the word plus the value. An int gives 4 + 4 = 8, the string
// "abcde" 4 + 12 = 16. Types that cannot be encoded count as 0.
int xattr_xdrsize(xattr *attr)
{
    if (attr == NULL || attr->value.type <= XDATA_UNKNOWN || attr->value.type >= XDATA_NTYPES)
        return 0;
    const struct xtypeinfo *info = &xtypeinfo[attr->value.type];
    return 4 + (info->sizeOf != NULL ? info->sizeOf(&attr->value) : info->size);
}

// ---- Topology trees ------------------------------------------------------------

bool_t xtree_encode(XDR *xdrs, xnode *node)
{
    // A node is written as type, index, attribute count, attributes, child count and then the
    // children, each child in full before the next. Decoding refuses trees deeper than
    // XTREE_MAX_DEPTH, so a tree meant for a peer has to stay within that.
    int numAttrs = node->attrs.numObjs, numChildren = node->children.numObjs;
    if (!xdr_int(xdrs, &node->type) || !xdr_int(xdrs, &node->index) || !xdr_int(xdrs, &numAttrs))
        return FALSE;
    for (int i = 0; i < numAttrs; i++) {
        if (!xattr_xdr(xdrs, xtree_nth_attr(node, i)))
            return FALSE;
    }
    if (!xdr_int(xdrs, &numChildren))
        return FALSE;
    for (int i = 0; i < numChildren; i++) {
        if (!xtree_encode(xdrs, xtree_nth_child(node, i)))
            return FALSE;
    }
    return TRUE;
}

// Reads what xtree_encode writes, one recursion for each level; depth bounds the stack a nested
// message can use up. A failure returns at once without releasing the nodes added so far, which is
// left to the owner of the tree.
static bool_t decodeNode(XDR *xdrs, xnode *node, int depth)
{
    int numAttrs, numChildren;
    if (depth > XTREE_MAX_DEPTH)
        return FALSE;
    if (!xdr_int(xdrs, &node->type) || !xdr_int(xdrs, &node->index) || !xdr_int(xdrs, &numAttrs))
        return FALSE;
    // The count is not checked beforehand because no memory is reserved by it: attributes are
    // added one at a time, and a count that is too large fails at the first one the stream has no
    // bytes for. A negative count adds none.
    for (int i = 0; i < numAttrs; i++) {
        void *slot;
        if (xarray_new_obj(&node->attrs, &slot) < 0 || !xattr_xdr(xdrs, (xattr *)slot))
            return FALSE;
    }
    if (!xdr_int(xdrs, &numChildren))
        return FALSE;
    for (int i = 0; i < numChildren; i++) {
        xnode *child;
        if (xtree_new_child(node, &child) < 0 || !decodeNode(xdrs, child, depth + 1))
            return FALSE;
    }
    return TRUE;
}

bool_t xtree_decode(XDR *xdrs, xnode *node)
{
    // The root counts as level 1, so a tree may have XTREE_MAX_DEPTH levels including it.
    return decodeNode(xdrs, node, 1);
}

bool_t xtree_xdr(XDR *xdrs, xnode *node)
{
    if (node == NULL)
        return FALSE;
    switch (xdrs->x_op) {
    case XDR_ENCODE:
        return xtree_encode(xdrs, node);
    case XDR_DECODE:
        return xtree_decode(xdrs, node);
    // There is no free direction for trees. Their owners release them with xtree_destroy or
    // xtree_fini, as freeGpuHost and freeEachHostTop do.
    default:
        return FALSE;
    }
}

// Mirrors xtree_encode. The 16 fixed bytes are the type, the index and the two counts, so a node
// with one int attribute and no children takes 16 + 8 = 24 bytes.
int xtree_xdrsize(xnode *node)
{
    if (node == NULL)
        return 0;
    int size = 12 + 4;
    for (int i = 0; i < node->attrs.numObjs; i++)
        size += xattr_xdrsize(xtree_nth_attr(node, i));
    for (int i = 0; i < node->children.numObjs; i++)
        size += xtree_xdrsize(xtree_nth_child(node, i));
    return size;
}

// A presence word (1: a tree follows) and the tree. Decoding reads into
// the caller's node, allocating one when the record has none.
static bool_t xdrOptionalTree(XDR *xdrs, xnode **node)
{
    // Set from the pointer for encoding; a decode overwrites it with the word received.
    int present = *node != NULL ? 1 : 0;
    if (!xdr_int(xdrs, &present))
        return FALSE;
    // A value other than 1 means that no tree follows. When decoding, a node the caller supplied
    // is then left as it was.
    if (present != 1)
        return TRUE;
    if (xdrDecoding_(xdrs) && *node == NULL && xtree_new(node) < 0)
        return FALSE;
    return xtree_xdr(xdrs, *node);
}

// ---- Key/value lists -------------------------------------------------------------

bool_t xdr_keyVal(XDR *xdrs, struct keyVal *pair, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &pair->key);
        xdr_var_string(xdrs, &pair->val);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        pair->key = pair->val = NULL;
    if (xdr_var_string(xdrs, &pair->key) && xdr_var_string(xdrs, &pair->val))
        return TRUE;
    // A pair that fails is emptied completely. xdr_kvs relies on this when it releases its array
    // up to and including the failing pair.
    if (xdrDecoding_(xdrs)) {
        free(pair->key);
        free(pair->val);
        pair->key = pair->val = NULL;
    }
    return FALSE;
}

// Gives the typed codec the void pointer signature that xdr_arrayElement takes. The other
// functions ending in Element serve the same purpose for their records.
static bool_t keyValElement(XDR *xdrs, void *pair, ZORHeader *hdr)
{
    return xdr_keyVal(xdrs, (struct keyVal *)pair, hdr);
}

static void logCodecFailure(const char *codec, const char *callee, const char *what)
{
    zo_syslog(LOG_ERR, "%s: %s() failed, %s.", codec, callee, what);
}

void freeKeyVals_(struct keyVal *pairs, int count)
{
    if (pairs == NULL)
        return;
    for (int i = 0; i < count; i++) {
        free(pairs[i].key);
        free(pairs[i].val);
    }
    free(pairs);
}

// Works on local copies and stores count and pairs in the caller's variables only after the last
// pair was read, so a failed decode leaves both as they were. The free direction does nothing: the
// pairs are released with freeKeyVals_, as freeGpuHost does.
bool_t xdr_kvs(XDR *xdrs, int *numkvs, struct keyVal **kvs, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int count = xdrDecoding_(xdrs) ? 0 : *numkvs;
    struct keyVal *pairs = xdrDecoding_(xdrs) ? NULL : *kvs;
    // A count below zero, or one without its pairs (a record built by the
    // descriptor engine from a peer may hold either), cannot be sent.
    if (!xdrDecoding_(xdrs) && (count < 0 || (count > 0 && pairs == NULL)))
        return FALSE;
    if (!xdr_int(xdrs, &count)) {
        logCodecFailure("xdr_kvs", "xdr_int", "numkvs");
        return FALSE;
    }
    if (xdrDecoding_(xdrs)) {
        // At 12 bytes a pair, 120 bytes left allow 10 pairs. The refusal needs no cleanup because
        // nothing has been allocated yet.
        if (!countPlausible(xdrs, count, 12))
            return FALSE;
        if (count > 0 && (pairs = (struct keyVal *)calloc((size_t)count, sizeof *pairs)) == NULL) {
            logCodecFailure("xdr_kvs", "calloc", "kvs");
            return FALSE;
        }
    }
    for (int i = 0; i < count; i++) {
        if (!xdr_arrayElement(xdrs, &pairs[i], hdr, keyValElement)) {
            char what[32];
            snprintf(what, sizeof what, "kvs[%d]", i);
            logCodecFailure("xdr_kvs", "xdr_arrayElement", what);
            // i + 1 takes in the failing pair. Its pointers are null by then, either from calloc
            // or because xdr_keyVal cleared them. When encoding, the pairs belong to the caller
            // and are kept.
            if (xdrDecoding_(xdrs))
                freeKeyVals_(pairs, i + 1);
            return FALSE;
        }
    }
    if (xdrDecoding_(xdrs)) {
        *numkvs = count;
        *kvs = pairs;
    }
    return TRUE;
}

int xdrsize_keyValue(const struct keyValue *pair)
{
    return xdrTextEstimate_(pair->key) + xdrTextEstimate_(pair->value);
}

// Four bytes for the count plus the estimate of each pair. It works on struct keyValue, not on the
// struct keyVal that xdr_kvs codes.
int xdrsize_kvs(const struct keyValue *pairs, int count)
{
    if (count <= 0 || pairs == NULL)
        return 0;
    int size = 4;
    for (int i = 0; i < count; i++)
        size += xdrsize_keyValue(&pairs[i]);
    return size;
}

// ---- GPU data and CPU binding ----------------------------------------------------

bool_t xdr_nvlinkMask_int(XDR *xdrs, int *mask, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs == NULL || mask == NULL)
        return FALSE;
    return xdr_int(xdrs, mask);
}

static bool_t nvlinkElement(XDR *xdrs, void *mask, ZORHeader *hdr)
{
    return xdr_nvlinkMask_int(xdrs, (int *)mask, hdr);
}

// The free direction needs just the mask array, since the texts are buffers within the record. On
// the wire gpuFactor stands between the third and the fourth text, which the order of the chain
// below must preserve.
bool_t xdr_gpuAttr(XDR *xdrs, struct gpuAttr *attr, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(attr->nvlinkMasks);
        attr->nvlinkMasks = NULL;
        attr->nNvlinks = 0;
        return TRUE;
    }
    // Cleared before the first read, so that a decode failing at one of the fields does not leave
    // an old pointer for freeGpuHost to free.
    if (xdrDecoding_(xdrs))
        attr->nvlinkMasks = NULL;
    if (!xdr_int(xdrs, &attr->gpuId) || !xdrFixed(xdrs, attr->gpuText1, ZO_GPU_TEXT_LEN) ||
        !xdrFixed(xdrs, attr->gpuText2, ZO_GPU_TEXT_LEN) ||
        !xdrFixed(xdrs, attr->gpuText3, ZO_GPU_TEXT_LEN) || !xdr_float(xdrs, &attr->gpuFactor) ||
        !xdrFixed(xdrs, attr->gpuText4, ZO_GPU_TEXT_LEN) || !xdr_int(xdrs, &attr->nNvlinks))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // Each mask is reckoned at 8 bytes. A negative count is refused here too, so the loop
        // below runs over an array that really has nNvlinks entries.
        if (!countPlausible(xdrs, attr->nNvlinks, 8))
            return FALSE;
        if (attr->nNvlinks > 0 &&
            (attr->nvlinkMasks = (int *)calloc((size_t)attr->nNvlinks, sizeof(int))) == NULL)
            return FALSE;
    }
    for (int i = 0; i < attr->nNvlinks; i++) {
        if (!xdr_arrayElement(xdrs, &attr->nvlinkMasks[i], hdr, nvlinkElement)) {
            if (xdrDecoding_(xdrs)) {
                free(attr->nvlinkMasks);
                // The null pointer keeps freeGpuHost, which cleans up the whole host after this
                // failure, from freeing the masks again.
                attr->nvlinkMasks = NULL;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_gpuLoad(XDR *xdrs, struct gpuLoad *load, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return xdr_int(xdrs, &load->gpuId) && xdr_float(xdrs, &load->loadValue1) &&
           xdr_int(xdrs, &load->gpuState) && xdrFixed(xdrs, load->stateText, ZO_GPU_STATE_LEN) &&
           xdr_int(xdrs, &load->loadCount1) && xdr_int(xdrs, &load->loadCount2) &&
           xdr_float(xdrs, &load->loadValue2) && xdr_float(xdrs, &load->loadValue3) &&
           xdr_float(xdrs, &load->loadValue4);
}

// Releases what a host owns but not the host itself. ngpus must still be the count the attribute
// array was made with. The pointers are cleared because the function can run twice on one host:
// from xdr_hostGpuInfo when a GPU fails, then from freeGpuReply.
static void freeGpuHost(struct hostGpuInfo *host)
{
    if (host->gpuAttrs != NULL) {
        for (int i = 0; i < host->ngpus; i++)
            free(host->gpuAttrs[i].nvlinkMasks);
    }
    free(host->gpuAttrs);
    free(host->gpuLoads);
    host->gpuAttrs = NULL;
    host->gpuLoads = NULL;
    xtree_destroy(host->topology);
    host->topology = NULL;
    freeKeyVals_(host->gKvs.kvs, host->gKvs.numkvs);
    host->gKvs.kvs = NULL;
    host->gKvs.numkvs = 0;
}

bool_t xdr_hostGpuInfo(XDR *xdrs, struct hostGpuInfo *host, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeGpuHost(host);
        return TRUE;
    }
    if (!xdrFixed(xdrs, host->hostName, ZO_HOST_NAME_LEN) ||
        !xdrFixed(xdrs, host->gpuHostText, ZO_GPU_TEXT_LEN) || !xdr_int(xdrs, &host->ngpus))
        return FALSE;
    // For a host without GPUs the record ends at the count: no values, tree or pairs follow.
    // Reader and writer make the same test, so they stay in step. The pointers are not touched, so
    // a decode needs a zeroed record, as xdr_hostGpuInfoReply supplies.
    if (host->ngpus <= 0)
        return TRUE;
    if (!xdr_float(xdrs, &host->gpuValue1) || !xdr_float(xdrs, &host->gpuValue2) ||
        !xdr_float(xdrs, &host->gpuValue3))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        host->gpuAttrs = NULL;
        host->gpuLoads = NULL;
        // Each GPU brings one attribute and one load record, reckoned at 24 bytes apiece. With 480
        // bytes left, 480 / 48 allows 10 GPUs.
        if (!countPlausible(xdrs, host->ngpus, 2 * 24))
            return FALSE;
        host->gpuAttrs = (struct gpuAttr *)calloc((size_t)host->ngpus, sizeof(struct gpuAttr));
        host->gpuLoads = (struct gpuLoad *)calloc((size_t)host->ngpus, sizeof(struct gpuLoad));
        // Either allocation may have failed; freeGpuHost releases the one that succeeded and
        // clears both pointers.
        if (host->gpuAttrs == NULL || host->gpuLoads == NULL) {
            freeGpuHost(host);
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; i < host->ngpus; i++) {
        if (!xdr_gpuAttr(xdrs, &host->gpuAttrs[i], hdr)) {
            if (xdrDecoding_(xdrs))
                freeGpuHost(host);
            return FALSE;
        }
    }
    // All attributes travel before the first load. Joining the two loops would interleave the
    // records and change the wire format.
    for (int i = 0; i < host->ngpus; i++) {
        if (!xdr_gpuLoad(xdrs, &host->gpuLoads[i], hdr)) {
            if (xdrDecoding_(xdrs))
                freeGpuHost(host);
            return FALSE;
        }
    }
    // The decoded tree goes into the node the host already has, or into a new one. A failure from
    // here on leaves the parts read so far in the host, and its owner releases them, as
    // xdr_hostGpuInfoReply does through freeGpuReply.
    if (!xdrOptionalTree(xdrs, &host->topology))
        return FALSE;
    if (!xdr_kvs(xdrs, &host->gKvs.numkvs, &host->gKvs.kvs, hdr)) {
        logCodecFailure("xdr_hostGpuInfo", "xdr_kvs", "gpuInfo->gKvs");
        return FALSE;
    }
    return TRUE;
}

static bool_t gpuHostElement(XDR *xdrs, void *host, ZORHeader *hdr)
{
    return xdr_hostGpuInfo(xdrs, (struct hostGpuInfo *)host, hdr);
}

// The table holds pointers to hosts allocated one by one. Slots behind a host that failed are
// still null, so the function can be used on a table filled only in part.
static void freeGpuReply(struct hostGpuInfoReply *reply)
{
    if (reply->hosts != NULL) {
        for (int i = 0; i < reply->nHosts; i++) {
            if (reply->hosts[i] != NULL)
                freeGpuHost(reply->hosts[i]);
            free(reply->hosts[i]);
        }
    }
    free(reply->hosts);
    reply->hosts = NULL;
    reply->nHosts = 0;
}

bool_t xdr_hostGpuInfoReply(XDR *xdrs, struct hostGpuInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeGpuReply(reply);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        reply->hosts = NULL;
    if (!xdr_int(xdrs, &reply->nHosts) || !xdr_int(xdrs, &reply->options))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // With 16 bytes as the least for a host, 160 bytes left allow 10. The count is cleared
        // along with the refusal so that it agrees with the null table.
        if (!countPlausible(xdrs, reply->nHosts, 16)) {
            reply->nHosts = 0;
            return FALSE;
        }
        if (reply->nHosts > 0) {
            reply->hosts = (struct hostGpuInfo **)calloc((size_t)reply->nHosts, sizeof *reply->hosts);
            if (reply->hosts == NULL) {
                reply->nHosts = 0;
                zoerrno = ZOE_NO_MEM;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < reply->nHosts; i++) {
        if (xdrDecoding_(xdrs)) {
            struct hostGpuInfo *host = (struct hostGpuInfo *)calloc(1, sizeof *host);
            // The host gets an empty tree before it is read, so a decoded host has a topology node
            // even when the peer sent none. It enters the table only when both allocations
            // succeeded; until then the slot is null and freeGpuReply passes over it.
            if (host == NULL || xtree_new(&host->topology) < 0) {
                free(host);
                freeGpuReply(reply);
                zoerrno = ZOE_NO_MEM;
                return FALSE;
            }
            reply->hosts[i] = host;
        }
        if (!xdr_arrayElement(xdrs, reply->hosts[i], hdr, gpuHostElement)) {
            if (xdrDecoding_(xdrs))
                freeGpuReply(reply);
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_cpuBindInfo(XDR *xdrs, struct cpuBindInfo *bind, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        // List and count are cleared together, so a second free finds a count of 0 and does
        // nothing.
        if (bind->numCpus > 0) {
            free(bind->cpuList);
            bind->cpuList = NULL;
            bind->numCpus = 0;
        }
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        bind->cpuList = NULL;
    if (!xdr_int(xdrs, &bind->daemonType) || !xdr_int(xdrs, &bind->threadTag) ||
        !xdr_int(xdrs, &bind->numCpus))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // Each CPU number takes one 4-byte word. The failure paths in this function set the count
        // back to 0 together with the list, so that the two agree in the record the caller gets
        // back.
        if (!countPlausible(xdrs, bind->numCpus, 4)) {
            bind->numCpus = 0;
            return FALSE;
        }
        if (bind->numCpus > 0 &&
            (bind->cpuList = (int *)calloc((size_t)bind->numCpus, sizeof(int))) == NULL) {
            bind->numCpus = 0;
            return FALSE;
        }
    }
    if (bind->numCpus > 0 && !xdrIntArray(xdrs, bind->cpuList, bind->numCpus)) {
        if (xdrDecoding_(xdrs)) {
            free(bind->cpuList);
            bind->cpuList = NULL;
            bind->numCpus = 0;
        }
        return FALSE;
    }
    return TRUE;
}

// Frees the CPU lists directly rather than through xdr_cpuBindInfo. Entries not reached by a
// failed decode hold null lists from calloc, so running over the full count is fine.
static void freeBindList(struct cpuBindInfoList *list)
{
    if (list->bindList != NULL) {
        for (int i = 0; i < list->numBind; i++)
            free(list->bindList[i].cpuList);
    }
    free(list->bindList);
    list->bindList = NULL;
    list->numBind = 0;
}

bool_t xdr_cpuBindInfoList(XDR *xdrs, struct cpuBindInfoList *list, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        if (list->numBind > 0)
            freeBindList(list);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        list->bindList = NULL;
    if (!xdr_int(xdrs, &list->numBind))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // An entry without CPUs consists of three words: daemonType, threadTag and numCpus. That
        // makes 12 bytes, so 60 bytes left allow 5 entries.
        if (!countPlausible(xdrs, list->numBind, 12)) {
            list->numBind = 0;
            return FALSE;
        }
        if (list->numBind > 0) {
            list->bindList =
                (struct cpuBindInfo *)calloc((size_t)list->numBind, sizeof *list->bindList);
            if (list->bindList == NULL) {
                list->numBind = 0;
                zoerrno = ZOE_NO_MEM;
                return FALSE;
            }
        }
    }
    for (int i = 0; i < list->numBind; i++) {
        // Entries are coded back to back by a direct call, not through xdr_arrayElement as the GPU
        // records are. Both sides have to do it the same way.
        if (!xdr_cpuBindInfo(xdrs, &list->bindList[i], hdr)) {
            if (xdrDecoding_(xdrs))
                freeBindList(list);
            return FALSE;
        }
    }
    return TRUE;
}

// ---- Placement and load ------------------------------------------------------------

void freeDecisionPrefs_(struct decisionReq *req)
{
    // Releases the two allocated parts but leaves numPrefs alone; the free direction of
    // xdr_decisionReq clears it afterwards. A failed decode uses the same function.
    freeStringsAt_(&req->preferredHosts, req->numPrefs);
    free(req->resReq);
    req->resReq = NULL;
}

bool_t xdrDecisionRecord_(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_decisionReq(xdrs, (struct decisionReq *)record, hdr);
}

int sizeDecisionRecord_(void *record)
{
    return xdrsize_decisionReq((const struct decisionReq *)record);
}

bool_t xdr_decisionReq(XDR *xdrs, struct decisionReq *req, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeDecisionPrefs_(req);
        req->numPrefs = 0;
        return TRUE;
    }
    struct id_VarStringSet set;
    // The set starts without entries. When encoding, xdrResReq adds one if the requirement is too
    // long to travel in place; when decoding, xdrResReqSet fills it from the stream.
    set.num = 0;
    if (xdrDecoding_(xdrs)) {
        req->preferredHosts = NULL;
        req->resReq = NULL;
    }
    // The order of the chain is the wire order, and the first failure skips the rest. The
    // requirement comes before the preference count, while its long form, if there is one, follows
    // only after the preferred hosts.
    bool_t ok = xdr_int(xdrs, &req->ofWhat) && xdr_int(xdrs, &req->options) &&
                xdrFixed(xdrs, req->hostType, ZO_TYPE_NAME_LEN) && xdr_int(xdrs, &req->numHosts) &&
                xdrResReq(xdrs, &req->resReq, &set) && xdr_int(xdrs, &req->numPrefs);
    if (ok && xdrDecoding_(xdrs)) {
        // Four bytes a name bound the count before the pointer array is allocated. The array is
        // zeroed, so names that are not read stay null.
        ok = countPlausible(xdrs, req->numPrefs, 4);
        if (ok && req->numPrefs > 0) {
            req->preferredHosts = (char **)calloc((size_t)req->numPrefs, sizeof(char *));
            ok = req->preferredHosts != NULL;
        }
    }
    if (ok && req->numPrefs > 0)
        ok = xdr_array_string(xdrs, req->preferredHosts, ZO_HOST_NAME_LEN, req->numPrefs);
    // The set is exchanged only from this version on. For an older peer it is dropped, so a
    // requirement too long to go in place reaches that peer as an empty text.
    if (ok && versionOf(hdr) >= VORN_VER_LONG_STRINGS) {
        ok = xdrResReqSet(xdrs, &set, &req->resReq);
        if (!ok)
            zo_syslog(LOG_ERR, "xdr_decisionReq:version=%d", versionOf(hdr));
    } else {
        freeId_VarStringSet(&set);
    }
    // Only a decode cleans up. When encoding fails, the request still belongs to the caller and
    // keeps its parts.
    if (!ok && xdrDecoding_(xdrs))
        freeDecisionPrefs_(req);
    return ok;
}

// An upper estimate for choosing a buffer: fixed 56 bytes plus the text lengths. The requirement
// counts with its full length, whether it will travel in place or in the set.
int xdrsize_decisionReq(const struct decisionReq *req)
{
    int size = getXdrStrlen(req->resReq) + 56;
    for (int i = 0; i < req->numPrefs && req->preferredHosts != NULL; i++)
        size += getXdrStrlen(req->preferredHosts[i]);
    return size;
}

bool_t xdr_placeInfo(XDR *xdrs, struct placeInfo *info, ZORHeader *hdr)
{
    (void)hdr;
    return xdrFixed(xdrs, info->hostName, ZO_HOST_NAME_LEN) && xdr_int(xdrs, &info->numTask);
}

static bool_t placeInfoElement(XDR *xdrs, void *info, ZORHeader *hdr)
{
    return xdr_placeInfo(xdrs, (struct placeInfo *)info, hdr);
}

// numHosts placeInfo elements into the codec's block of the last decode.
static bool_t xdrPlaceArray(XDR *xdrs, int numHosts, struct placeInfo **array,
                            struct placeInfo **block, ZORHeader *hdr)
{
    // The previous decode's block is freed here, so an array obtained from the same codec becomes
    // invalid at its next decode. Callers copy what they want to keep and do not free the array
    // themselves.
    if (xdrDecoding_(xdrs)) {
        free(*block);
        *block = NULL;
        *array = NULL;
        if (!countPlausible(xdrs, numHosts, 12))
            return FALSE;
        if (numHosts > 0) {
            *block = (struct placeInfo *)calloc((size_t)numHosts, sizeof(struct placeInfo));
            if (*block == NULL) {
                zoerrno = ZOE_NO_MEM;
                return FALSE;
            }
        }
        *array = *block;
    }
    for (int i = 0; i < numHosts; i++) {
        if (!xdr_arrayElement(xdrs, &(*array)[i], hdr, placeInfoElement)) {
            if (xdrDecoding_(xdrs)) {
                // Block and array are the same memory. Clearing both keeps the next decode from
                // freeing it again and the caller from reading it.
                free(*block);
                *block = NULL;
                *array = NULL;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_placeReply(XDR *xdrs, struct placeReply *reply, ZORHeader *hdr)
{
    // Owns the placements of the last decoded reply, which is why the free direction below has
    // nothing to do.
    static struct placeInfo *block;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return xdr_int(xdrs, &reply->numHosts) &&
           xdrPlaceArray(xdrs, reply->numHosts, &reply->placeInfo, &block, hdr);
}

bool_t xdr_jobXfer(XDR *xdrs, struct jobXfer *xfer, ZORHeader *hdr)
{
    // Separate from the block of xdr_placeReply, so decoding a reply does not invalidate the
    // placements of a job transfer. The free direction releases the requirement and leaves this
    // block for the next decode.
    static struct placeInfo *block;
    if (xdrs->x_op == XDR_FREE) {
        free(xfer->resReq);
        xfer->resReq = NULL;
        return TRUE;
    }
    struct id_VarStringSet set;
    set.num = 0;
    bool_t ok = xdr_int(xdrs, &xfer->numHosts) && xdrResReq(xdrs, &xfer->resReq, &set) &&
                xdrPlaceArray(xdrs, xfer->numHosts, &xfer->placeInfo, &block, hdr);
    if (ok && versionOf(hdr) >= VORN_VER_LONG_STRINGS)
        ok = xdrResReqSet(xdrs, &set, &xfer->resReq);
    else
        freeId_VarStringSet(&set);
    if (!ok && xdrDecoding_(xdrs)) {
        free(xfer->resReq);
        xfer->resReq = NULL;
    }
    return ok;
}

int xdrsize_jobXfer(const struct jobXfer *xfer)
{
    // Each placement counts as a flat 260 bytes whatever the length of its host name: 3 hosts give
    // 4 + 780 = 784 bytes on top of the requirement.
    return getXdrStrlen(xfer->resReq) + 4 + 260 * xfer->numHosts;
}

// Status words sent for a host, worked out by both sides from the index count instead of being
// transmitted: 11 indices give 0 + 2 = 2 words, 32 give 3. prepareLoadReply reserves one word more
// than this.
static int statusWords(int nIndex)
{
    return nIndex / 32 + 2;
}

// When decoding, status and li must already point to room for the index count, which
// prepareLoadReply arranges. Both lie in the reply's block, so the free direction has nothing to
// release.
bool_t xdr_hostLoad(XDR *xdrs, struct hostLoad *load, ZORHeader *hdr, int *nIndex)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    return xdrFixed(xdrs, load->hostName, ZO_HOST_NAME_LEN) &&
           xdrIntArray(xdrs, load->status, statusWords(*nIndex)) && xdrFloats(xdrs, load->li, *nIndex);
}

static bool_t hostLoadElement(XDR *xdrs, void *load, ZORHeader *hdr, void *nIndex)
{
    return xdr_hostLoad(xdrs, (struct hostLoad *)load, hdr, (int *)nIndex);
}

// Lays out one block for the hosts, their load vectors, status words and
// the index name slots of a load reply.
static bool prepareLoadReply(struct loadReply *reply, int previousIndex, void **block)
{
    size_t n = (size_t)reply->nEntry, k = (size_t)reply->nIndex;
    // The name slots are an array of their own, not part of the block, and are reused from one
    // decode to the next. They grow only when the new index count exceeds the previous one; the
    // extra slot is for the closing null.
    if (reply->indicies == NULL || reply->nIndex > previousIndex) {
        char **grown = (char **)realloc(reply->indicies, (k + 1) * sizeof(char *));
        if (grown == NULL)
            return false;
        reply->indicies = grown;
    }
    size_t words = k / 32 + 3;
    // Adds up the areas handed out below, which must be kept in step with this sum. For 2 hosts
    // and 11 indices the load vectors take 2 * 11 * 4 = 88 bytes and the status words, with words
    // = 3, take 2 * 3 * 4 = 24. Structures come first and characters last, so no area needs
    // padding for alignment.
    size_t bytes = n * sizeof(struct hostLoad) + n * k * sizeof(float) +
                   n * words * sizeof(int) + k * ZO_RES_NAME_LEN;
    // At least one byte is requested, so that a null result means a failed allocation and not an
    // empty reply.
    char *p = (char *)calloc(1, bytes > 0 ? bytes : 1);
    if (p == NULL)
        return false;
    *block = p;
    reply->loadMatrix = (struct hostLoad *)p;
    p += n * sizeof(struct hostLoad);
    for (size_t i = 0; i < n; i++, p += k * sizeof(float))
        reply->loadMatrix[i].li = (float *)p;
    for (size_t i = 0; i < n; i++, p += words * sizeof(int))
        reply->loadMatrix[i].status = (int *)p;
    for (size_t i = 0; i < k; i++, p += ZO_RES_NAME_LEN)
        reply->indicies[i] = p;
    // Closes the list, so that it can be walked without knowing nIndex.
    reply->indicies[k] = NULL;
    return true;
}

bool_t xdr_loadReply(XDR *xdrs, struct loadReply *reply, ZORHeader *hdr)
{
    static void *block;
    if (xdrs->x_op == XDR_FREE) {
        // Only the slot array is released here. The names it pointed to, like the host records,
        // lie in the static block, which stays until the next decode.
        free(reply->indicies);
        reply->indicies = NULL;
        return TRUE;
    }
    // Has to be taken before nIndex is overwritten, since it tells prepareLoadReply how many slots
    // the existing array was made for.
    int previousIndex = reply->nIndex;
    if (!xdr_int(xdrs, &reply->nEntry) || !xdr_int(xdrs, &reply->nIndex))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        free(block);
        block = NULL;
        reply->loadMatrix = NULL;
        // nIndex is checked first because the least size of a host is computed from it. For 11
        // indices that is 8 + 8 * 2 + 4 * 11 = 68 bytes, so 680 bytes left allow 10 hosts. The
        // long long constants keep the sum from overflowing an int.
        if (!countPlausible(xdrs, reply->nIndex, 4) ||
            !countPlausible(xdrs, reply->nEntry, 8 + 8LL * (reply->nIndex / 32 + 2) + 4LL * reply->nIndex) ||
            !prepareLoadReply(reply, previousIndex, &block))
            return FALSE;
    }
    bool_t ok = TRUE;
    for (int i = 0; ok && i < reply->nIndex; i++) {
        // When decoding, the slots point to fields of ZO_RES_NAME_LEN bytes in the block, so they
        // are filled in place. When encoding, they point to the caller's own texts.
        if (xdrDecoding_(xdrs))
            ok = xdrFixed(xdrs, reply->indicies[i], ZO_RES_NAME_LEN);
        else
            ok = xdr_string(xdrs, &reply->indicies[i], ZO_RES_NAME_LEN - 1);
    }
    for (int i = 0; ok && i < reply->nEntry; i++)
        ok = xdr_arrayElement(xdrs, &reply->loadMatrix[i], hdr, hostLoadElement, &reply->nIndex);
    if (ok) {
        // The writer sends both trailing words at any version. The version is looked at only when
        // reading, where a peer too old to send a word leaves it 0.
        if (xdrDecoding_(xdrs) && versionOf(hdr) < VORN_VER_FLAGS)
            reply->flags = 0;
        else
            ok = xdr_int(xdrs, &reply->flags);
    }
    if (ok) {
        if (xdrDecoding_(xdrs) && versionOf(hdr) < VORN_VER_LOAD_OPTS)
            reply->loadOpts = 0;
        else
            ok = xdr_u_int(xdrs, &reply->loadOpts);
    }
    if (!ok && xdrDecoding_(xdrs)) {
        free(block);
        block = NULL;
        reply->loadMatrix = NULL;
        // The slots pointed into the block just freed. They are cleared one by one while the slot
        // array itself is kept for reuse.
        for (int i = 0; i < reply->nIndex; i++)
            reply->indicies[i] = NULL;
    }
    return ok;
}

// ---- Host information ----------------------------------------------------------------

#define HINFO_UNKNOWN_TYPE_OLD   25
// The unknown type serves both as the highest index accepted and as the value sent for an index
// outside the range. Peers up to version 5 get the older, smaller one.
#define HINFO_UNKNOWN_TYPE       128
// The three model limits depend on the peer: this one below VORN_VER_TYPE_MODEL_6, the next below
// VORN_VER_CPU_LAYOUT, the last from there on.
#define HINFO_UNKNOWN_MODEL_OLD  30
#define HINFO_UNKNOWN_MODEL_MID  128
#define HINFO_UNKNOWN_MODEL      1026
// Top bit of the 16-bit type half. It tells the reader that a windows text follows the fixed
// words, and it leaves 15 bits for the type index.
#define HINFO_WINDOWS_BIT        0x8000u
#define HINFO_SMALL_MEM          32768
#define HINFO_ADDR_TEXT_LEN      46
#define HINFO_OLD_CLASS_CODE     2
#define HINFO_OLD_CORES          1

// Words of each resource bit map in the host block of the running decode.
static int hostMapWords;

// Codes one host for both the extended and the plain form. A decode writes through pointers
// already in the record, for the windows text, thresholds, bit maps and topology, so
// prepareHostBlock must have set them up.
static bool_t codeShortHInfo(XDR *xdrs, struct shortHInfo *host, ZORHeader *hdr, int nIndex,
                             bool extended)
{
    int version = versionOf(hdr);
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdrFixed(xdrs, host->hostName, ZO_HOST_NAME_LEN))
        return FALSE;

    u_int typeModel = 0, memCpus = 0;
    if (!xdrDecoding_(xdrs)) {
        int unknownType = version <= 5 ? HINFO_UNKNOWN_TYPE_OLD : HINFO_UNKNOWN_TYPE;
        int unknownModel = version < VORN_VER_TYPE_MODEL_6 ? HINFO_UNKNOWN_MODEL_OLD
                           : version < VORN_VER_CPU_LAYOUT ? HINFO_UNKNOWN_MODEL_MID
                                                           : HINFO_UNKNOWN_MODEL;
        // An index the peer's version cannot represent is replaced, not refused: at version 5 a
        // type index of 40 is sent as 25, and so is -1.
        int type = host->hTypeIndx < 0 || host->hTypeIndx > unknownType ? unknownType : host->hTypeIndx;
        int model =
            host->hModelIndx < 0 || host->hModelIndx > unknownModel ? unknownModel : host->hModelIndx;
        u_int typePart = (u_int)type & 0x7FFFu;
        // A text starting with '-' stands for having none and is not sent; a decode restores it as
        // "-" when the bit is clear.
        if (host->windows != NULL && host->windows[0] != '-')
            typePart |= HINFO_WINDOWS_BIT;
        // Type in the upper half, model in the lower: type 3 and model 7 give 0x00030007, or
        // 0x80030007 when a windows text follows.
        typeModel = (typePart << 16) + (u_int)model;
        // The packed half holds 16 bits. In the extended form a memory of 32768 or more is sent as
        // 0 here, and hostFullMem sends the complete value after the host array.
        u_int mem = extended && host->maxMem >= HINFO_SMALL_MEM ? 0 : (u_int)host->maxMem & 0xFFFFu;
        memCpus = (mem << 16) + ((u_int)host->maxCpus & 0xFFFFu);
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "xdr_shortHInfo: host <%s>  type = %d, model = %d",
                      host->hostName, (int)(typePart & 0x7FFF), model);
    }
    if (!xdr_u_int(xdrs, &typeModel) || !xdr_u_int(xdrs, &memCpus) ||
        !xdr_int(xdrs, &host->resClass))
        return FALSE;

    // The test reads the word itself, built above when encoding and received when decoding, so
    // that one branch serves both directions.
    if (typeModel & (HINFO_WINDOWS_BIT << 16)) {
        if (host->windows == NULL)
            return FALSE;
        char *p = host->windows;
        if (xdrDecoding_(xdrs))
            p[0] = '\0';
        if (!xdr_string(xdrs, &p, ZO_WINDOWS_LEN - 1))
            return FALSE;
    } else if (xdrDecoding_(xdrs)) {
        if (host->windows == NULL)
            return FALSE;
        strcpy(host->windows, "-");
    }
    if (xdrDecoding_(xdrs)) {
        // Reverses the packing, with the windows bit masked out of the type. The halves are
        // widened without sign, so values come back in the range 0 to 65535.
        host->hTypeIndx = (int)((typeModel >> 16) & 0x7FFFu);
        host->hModelIndx = (int)(typeModel & 0xFFFFu);
        host->maxMem = (int)(memCpus >> 16);
        host->maxCpus = (int)(memCpus & 0xFFFFu);
    }
    if (nIndex > 0 && host->busyThreshold == NULL)
        return FALSE;
    // The number of thresholds is not sent with each host; it is the nIndex of the surrounding
    // reply.
    if (!xdrFloats(xdrs, host->busyThreshold, nIndex) || !xdr_int(xdrs, &host->flags) ||
        !xdr_int(xdrs, &host->rexPriority) || !xdr_int(xdrs, &host->nDisks) ||
        !xdr_int(xdrs, &host->maxSwap) || !xdr_int(xdrs, &host->maxTmp))
        return FALSE;

    if (version >= 4) {
        if (!xdr_int(xdrs, &host->nRInt))
            return FALSE;
        // hostMapWords is the room prepareHostBlock gave each map in this decode. A larger count
        // would write into the neighbouring host's part of the block.
        if (xdrDecoding_(xdrs) && (host->nRInt < 0 || host->nRInt > hostMapWords))
            return FALSE;
        if (host->nRInt > 0 && host->resBitMaps == NULL)
            return FALSE;
        if (!xdrIntArray(xdrs, host->resBitMaps, host->nRInt) || !xdr_int(xdrs, &host->extraFlags))
            return FALSE;
        if (xdrDecoding_(xdrs) && (host->flags & HINFO_SHARED_RESOURCE))
            sharedResConfigured_ = 1;
    } else if (xdrDecoding_(xdrs)) {
        // Older peers send no resource maps. With the count at 0 the later loops over nRInt words
        // do nothing for this host.
        host->nRInt = 0;
        host->extraFlags = 0;
        host->resBitMaps = NULL;
    }
    if (version >= VORN_VER_DRES_IN_HOST) {
        if (host->nRInt > 0 && host->dResBitMaps == NULL)
            return FALSE;
        // Has no count of its own: the second map uses the nRInt that was read for the first.
        if (!xdrIntArray(xdrs, host->dResBitMaps, host->nRInt))
            return FALSE;
    }
    if (extended && version >= VORN_VER_TOPOLOGY) {
        int present = host->topology != NULL ? 1 : 0;
        if (!xdr_int(xdrs, &present))
            return FALSE;
        // Unlike xdrOptionalTree, this does not allocate a node. The tree is read into the one
        // embedded in the host block, so a peer that announces a tree for a record without a node
        // is refused.
        if (present == 1 && (host->topology == NULL || !xtree_xdr(xdrs, host->topology)))
            return FALSE;
    }
    return TRUE;
}

bool_t xdr_shortHInfoEx(XDR *xdrs, struct shortHInfo *host, ZORHeader *hdr, int *nIndex)
{
    return codeShortHInfo(xdrs, host, hdr, *nIndex, true);
}

// The plain form carries no topology and keeps the low 16 bits of the memory: 40000 fits, while
// 70000 would arrive as 4464.
bool_t xdr_shortHInfo(XDR *xdrs, struct shortHInfo *host, ZORHeader *hdr, int *nIndex)
{
    return codeShortHInfo(xdrs, host, hdr, *nIndex, false);
}

static bool_t shortHInfoElement(XDR *xdrs, void *host, ZORHeader *hdr, void *nIndex)
{
    return xdr_shortHInfoEx(xdrs, (struct shortHInfo *)host, hdr, (int *)nIndex);
}

// The top nodes are part of the host block, so xtree_fini empties them without freeing the nodes
// themselves. It has to run before the block is released.
void freeEachHostTop(int count, struct shortHInfo *hosts)
{
    if (hosts == NULL)
        return;
    for (int i = 0; i < count; i++)
        xtree_fini(hosts[i].topology);
}

bool_t xdr_shortZoInfo(XDR *xdrs, struct shortZoInfo *info, ZORHeader *hdr)
{
    // Holds the names of the last table decoded. xdr_hostInfoReply, xdr_clusterInfoReply and
    // xdr_cInfo all decode through this function, so any one of them invalidates the name pointers
    // an earlier one handed out.
    static char *block;
    (void)hdr;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdr_int(xdrs, &info->nRes) || !xdr_int(xdrs, &info->nTypes) ||
        !xdr_int(xdrs, &info->nModels))
        return FALSE;
    // Types and models go into arrays of fixed size in the record, so their counts are limited in
    // both directions before the arrays are touched.
    if (info->nTypes > ZO_MAX_TYPES || info->nModels > ZO_MAX_MODELS)
        return FALSE;
    // A negative count is treated as 0 when coding, while the record keeps the number as it was
    // received.
    int nRes = info->nRes > 0 ? info->nRes : 0;
    int nTypes = info->nTypes > 0 ? info->nTypes : 0;
    int nModels = info->nModels > 0 ? info->nModels : 0;
    if (xdrDecoding_(xdrs)) {
        free(block);
        block = NULL;
        info->resName = NULL;
        if (!countPlausible(xdrs, nRes, 4))
            return FALSE;
        size_t names = (size_t)nRes + (size_t)nTypes + (size_t)nModels;
        // One block holds the pointer array of the resource names, first for its alignment, and
        // then a field of ZO_RES_NAME_LEN bytes for each name. Type and model names are read with
        // the limit ZO_TYPE_NAME_LEN - 1 into such fields, so that constant must not exceed
        // ZO_RES_NAME_LEN.
        char *p = (char *)calloc(1, (size_t)nRes * sizeof(char *) + names * ZO_RES_NAME_LEN + 1);
        if (p == NULL)
            return FALSE;
        block = p;
        info->resName = (char **)p;
        p += (size_t)nRes * sizeof(char *);
        for (int i = 0; i < nRes; i++, p += ZO_RES_NAME_LEN)
            info->resName[i] = p;
        for (int i = 0; i < nTypes; i++, p += ZO_RES_NAME_LEN)
            info->hostTypes[i] = p;
        for (int i = 0; i < nModels; i++, p += ZO_RES_NAME_LEN)
            info->hostModels[i] = p;
    }
    bool_t ok = TRUE;
    for (int i = 0; ok && i < nRes; i++)
        ok = xdr_string(xdrs, &info->resName[i], ZO_RES_NAME_LEN - 1);
    for (int i = 0; ok && i < nTypes; i++)
        ok = xdr_string(xdrs, &info->hostTypes[i], ZO_TYPE_NAME_LEN - 1);
    for (int i = 0; ok && i < nModels; i++)
        ok = xdr_string(xdrs, &info->hostModels[i], ZO_TYPE_NAME_LEN - 1);
    if (ok)
        ok = xdrFloats(xdrs, info->cpuFactors, nModels);
    if (!ok && xdrDecoding_(xdrs)) {
        free(block);
        block = NULL;
        info->resName = NULL;
        // The type and model slots are part of the record but pointed into the freed block, so
        // they are cleared along with resName.
        memset(info->hostTypes, 0, sizeof info->hostTypes);
        memset(info->hostModels, 0, sizeof info->hostModels);
    }
    return ok;
}

// Block of the last host-information decode and its host count.
static char *hostBlock;
// Kept beside the block because the embedded trees have to be finished one by one before the
// memory goes.
static int hostBlockCount;

static void releaseHostBlock(void)
{
    // The cast holds because prepareHostBlock puts the host array at the start of the block.
    // Without a block the call returns at once, so releasing twice is harmless.
    freeEachHostTop(hostBlockCount, (struct shortHInfo *)hostBlock);
    free(hostBlock);
    hostBlock = NULL;
    hostBlockCount = 0;
}

// Needs the resource table decoded first, because the size of the bit maps depends on its nRes.
// One allocation holds hosts, top nodes, thresholds, maps and windows texts, in an order that
// keeps each area aligned.
static bool prepareHostBlock(struct hostInfoReply *reply)
{
    size_t n = (size_t)reply->nHost, k = (size_t)reply->nIndex;
    int nRes = reply->shortZoInfo->nRes > 0 ? reply->shortZoInfo->nRes : 0;
    // For 40 resources and 11 indices this is 1 + 0 + 2 = 3 words. The result also becomes
    // hostMapWords, the limit codeShortHInfo applies to the count a host announces.
    size_t words = (size_t)(nRes / 32) + k / 32 + 2;
    size_t bytes = n * (sizeof(struct shortHInfo) + sizeof(xnode) + k * sizeof(float) +
                        2 * words * sizeof(int) + ZO_WINDOWS_LEN);
    char *p = (char *)calloc(1, bytes > 0 ? bytes : 1);
    if (p == NULL)
        return false;
    hostBlock = p;
    hostBlockCount = (int)n;
    hostMapWords = (int)words;
    struct shortHInfo *hosts = (struct shortHInfo *)p;
    p += n * sizeof(struct shortHInfo);
    for (size_t i = 0; i < n; i++, p += sizeof(xnode)) {
        hosts[i].topology = (xnode *)p;
        // Every top node is initialised before the first host is read, so that releaseHostBlock
        // can finish them all even when decoding stops at the first host.
        xtree_init(hosts[i].topology);
    }
    for (size_t i = 0; i < n; i++, p += k * sizeof(float))
        hosts[i].busyThreshold = (float *)p;
    // The two maps of a host lie next to each other, which is the factor 2 in the size above.
    for (size_t i = 0; i < n; i++) {
        hosts[i].resBitMaps = (int *)p;
        p += words * sizeof(int);
        hosts[i].dResBitMaps = (int *)p;
        p += words * sizeof(int);
    }
    // Each text has ZO_WINDOWS_LEN bytes, the room codeShortHInfo counts on when it reads up to
    // ZO_WINDOWS_LEN - 1 characters.
    for (size_t i = 0; i < n; i++, p += ZO_WINDOWS_LEN)
        hosts[i].windows = p;
    reply->hostMatrix = hosts;
    return true;
}

// The fields that follow the host array. Each travels for every host before
// the next one starts; a reader of an older peer fills its default instead.
static bool_t hostFullMem(XDR *xdrs, struct shortHInfo *h, int version)
{
    // From an older peer the packed 16-bit value of the member stays.
    if (xdrDecoding_(xdrs) && version < VORN_VER_FULL_MEM)
        return TRUE;
    // Replaces the packed value, which was 0 for a memory of 32768 or more.
    return xdr_int(xdrs, &h->maxMem);
}

static bool_t hostDynamicMaps(XDR *xdrs, struct shortHInfo *h, int version)
{
    // An older peer does not send these maps at this place, so the words of the host are set to 0.
    // nRInt was read with the host record and gives the length.
    if (xdrDecoding_(xdrs) && version < VORN_VER_DRES_MAPS) {
        if (h->dResBitMaps != NULL && h->nRInt > 0)
            memset(h->dResBitMaps, 0, (size_t)h->nRInt * sizeof(int));
        return TRUE;
    }
    if (h->nRInt > 0 && h->dResBitMaps == NULL)
        return FALSE;
    return xdrIntArray(xdrs, h->dResBitMaps, h->nRInt);
}

static bool_t hostClassAndCores(XDR *xdrs, struct shortHInfo *h, int version)
{
    if (xdrDecoding_(xdrs) && version < VORN_VER_CLASS_CORES) {
        // hostCpuLayout copies numCores into coresPerProc for older peers, so this default of 1
        // can reach that field as well.
        h->classCode = HINFO_OLD_CLASS_CODE;
        h->numCores = HINFO_OLD_CORES;
        return TRUE;
    }
    return xdr_int(xdrs, &h->classCode) && xdr_int(xdrs, &h->numCores);
}

static bool_t hostAddress(XDR *xdrs, struct shortHInfo *h, int version)
{
    bool dec = xdrDecoding_(xdrs);
    if (dec && version < VORN_VER_HOST_ADDR)
        return TRUE;
    char text[HINFO_ADDR_TEXT_LEN + 1] = "";
    char *p = text;
    // An address that cannot be turned into text is sent as an empty one instead of failing the
    // whole reply.
    if (!dec && sockaddr_ntop_address((struct sockaddr *)&h->addr, text, sizeof text, 0) == NULL)
        text[0] = '\0';
    if (!xdr_string(xdrs, &p, HINFO_ADDR_TEXT_LEN))
        return FALSE;
    // An empty text leaves the address as it was; any other text must parse, or the decode fails.
    // The encoder is done once the text has been written.
    return !dec || text[0] == '\0' || sockaddr_pton((struct sockaddr *)&h->addr, text) >= 0;
}

static bool_t hostCpuLayout(XDR *xdrs, struct shortHInfo *h, int version)
{
    // numCores is already in place: its step runs over every host first.
    if (xdrDecoding_(xdrs) && version < VORN_VER_CPU_LAYOUT) {
        // -1 is filled in for the counts such a peer does not report, while coresPerProc takes
        // over the core count.
        h->numProcs = -1;
        h->coresPerProc = h->numCores;
        h->threadsPerCore = -1;
        return TRUE;
    }
    return xdr_int(xdrs, &h->numProcs) && xdr_int(xdrs, &h->coresPerProc) &&
           xdr_int(xdrs, &h->threadsPerCore);
}

static bool_t hostStatusTime(XDR *xdrs, struct shortHInfo *h, int version)
{
    (void)version;
    // Not tied to a version: the time is coded in both directions whatever the peer.
    return xdrTime_(xdrs, &h->statusTime);
}

// The 64-bit memory words travel for hosts that flag them, so that the
// reader, which reads them for those hosts only, keeps its place.
static bool_t hostMemWords(XDR *xdrs, struct shortHInfo *h, int version)
{
    (void)version;
    // The flags were read with the host record, so the reader knows at this point which hosts have
    // the three words.
    if (!(h->flags & HINFO_MEM_64BIT))
        return TRUE;
    // Each word has one value in its low half and the next in its high half. With maxMem 5 and
    // maxSwap 2 the first is 2 * 2^32 + 5 = 8589934597. The reader takes the low halves, and
    // nDisks from the high half of the last word.
    uint64_t mem = (uint32_t)h->maxMem | ((uint64_t)(uint32_t)h->maxSwap << 32);
    uint64_t swap = (uint32_t)h->maxSwap | ((uint64_t)(uint32_t)h->maxTmp << 32);
    uint64_t tmp = (uint32_t)h->maxTmp | ((uint64_t)(uint32_t)h->nDisks << 32);
    if (!xdr_ulonglong(xdrs, &mem) || !xdr_ulonglong(xdrs, &swap) || !xdr_ulonglong(xdrs, &tmp))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        h->maxMem = (int)(uint32_t)mem;
        h->maxSwap = (int)(uint32_t)swap;
        h->maxTmp = (int)(uint32_t)tmp;
        h->nDisks = (int)(uint32_t)(tmp >> 32);
    }
    return TRUE;
}

// The order of this table is the order on the wire, so a step cannot be moved without breaking
// peers. hostClassAndCores has to stay ahead of hostCpuLayout, which uses its numCores.
static bool_t (*const hostTailFields[])(XDR *, struct shortHInfo *, int) = {
    hostFullMem, hostDynamicMaps, hostClassAndCores, hostAddress,
    hostCpuLayout, hostStatusTime, hostMemWords,
};

bool_t xdr_hostInfoReply(XDR *xdrs, struct hostInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The caller provides the resource table, also for a decode; xdr_liveHostReplay shows how it
    // is set up.
    if (reply->shortZoInfo == NULL)
        return FALSE;
    // The table is read ahead of the hosts because prepareHostBlock sizes their bit maps from its
    // resource count.
    if (!xdr_int(xdrs, &reply->nHost) || !xdr_int(xdrs, &reply->nIndex) ||
        !xdr_shortZoInfo(xdrs, reply->shortZoInfo, hdr))
        return FALSE;
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        // The hosts of the previous reply become invalid here, before it is known whether the new
        // one can be read.
        releaseHostBlock();
        reply->hostMatrix = NULL;
        // A negative nIndex is refused first, as it would shrink the least size of a host. For 11
        // indices that size is 40 + 44 = 84 bytes, so 840 bytes left allow 10 hosts.
        if (reply->nIndex < 0 || !countPlausible(xdrs, reply->nHost, 40 + 4LL * reply->nIndex) ||
            !prepareHostBlock(reply))
            return FALSE;
    }
    int version = versionOf(hdr);
    bool_t ok = TRUE;
    for (int i = 0; ok && i < reply->nHost; i++)
        ok = xdr_arrayElement(xdrs, &reply->hostMatrix[i], hdr, shortHInfoElement, &reply->nIndex);
    // The outer loop runs over the fields and the inner one over the hosts: the memory of all
    // hosts, then the maps of all hosts, and so on. Swapping the loops would change the wire
    // format.
    for (size_t f = 0; ok && f < sizeof hostTailFields / sizeof hostTailFields[0]; f++)
        for (int i = 0; ok && i < reply->nHost; i++)
            ok = hostTailFields[f](xdrs, &reply->hostMatrix[i], version);
    // When encoding fails, the matrix belongs to the caller and is left alone.
    if (!ok && dec) {
        releaseHostBlock();
        reply->hostMatrix = NULL;
    }
    return ok;
}

bool_t xdr_resItem(XDR *xdrs, struct resItem *item, ZORHeader *hdr)
{
    (void)hdr;
    return xdrFixed(xdrs, item->name, ZO_RES_NAME_LEN) &&
           xdrFixed(xdrs, item->description, ZO_RES_DESC_LEN) &&
           xdr_int(xdrs, &item->valueType) && xdr_int(xdrs, &item->orderType) &&
           xdr_int(xdrs, &item->flags) && xdr_int(xdrs, &item->interval);
}

bool_t xdr_vornHostAnnReq(XDR *xdrs, struct vornHostAnnReq *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(&req->hostNames, req->numHosts);
        req->numHosts = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, &req->numHosts) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        req->hostNames = NULL;
        if (!countPlausible(xdrs, req->numHosts, 4)) {
            req->numHosts = 0;
            return FALSE;
        }
        if (req->numHosts > 0 &&
            (req->hostNames = (char **)calloc((size_t)req->numHosts, sizeof(char *))) == NULL) {
            req->numHosts = 0;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numHosts; i++) {
        if (!xdr_var_string(xdrs, &req->hostNames[i])) {
            // A failed decode releases the names here, so the caller gets back an empty request;
            // xdr_resourceInfoReq instead leaves its partial names to the free direction.
            if (xdrDecoding_(xdrs)) {
                freeStringsAt_(&req->hostNames, req->numHosts);
                req->numHosts = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_vornHostAnnReq(const struct vornHostAnnReq *req)
{
    if (req == NULL)
        return 0;
    int size = 8;
    for (int i = 0; i < req->numHosts && req->hostNames != NULL; i++) {
        const char *name = req->hostNames[i];
        // The 8 added bytes make up for rounding down: a name of 6 characters counts (7 & ~3) + 8
        // = 4 + 8 = 12. The fixed 8 at the start stand for the two integers of the request.
        size += (name != NULL ? (int)((strlen(name) + 1) & ~(size_t)3) : 0) + 8;
    }
    return size;
}

int xdrsize_encodeHost_4HINFO(const char *text1, const char *text2, int a, int b)
{
    return 256 + 4 * a + 8 * b + 40 + xdrTextEstimate_(text1) + xdrTextEstimate_(text2) + 2 + 12;
}

int xdrsize_encodeHost_4LINFO(int n)
{
    return 8 * n + 284;
}

// ---- Cluster table and cluster records ---------------------------------------------

static bool_t resItemElement(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return xdr_resItem(xdrs, (struct resItem *)item, hdr);
}

// The resource table is the one part that is allocated; type, model and architecture names fill
// fixed rows of the record. A failed decode leaves the table in place for the free direction.
bool_t xdr_zoInfo(XDR *xdrs, struct zoInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(info->resTable);
        info->resTable = NULL;
        return TRUE;
    }
    if (!xdr_int(xdrs, &info->nRes))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        info->resTable = NULL;
        if (!countPlausible(xdrs, info->nRes, 32))
            return FALSE;
        if (info->nRes > 0 &&
            (info->resTable = (struct resItem *)calloc((size_t)info->nRes, sizeof(struct resItem))) ==
                NULL)
            return FALSE;
    }
    for (int i = 0; i < info->nRes; i++) {
        if (!xdr_arrayElement(xdrs, &info->resTable[i], hdr, resItemElement))
            return FALSE;
    }
    // The limit protects the fixed rows of hostTypes. A negative count passes, but the loop then
    // reads no names.
    if (!xdr_int(xdrs, &info->nTypes) || info->nTypes > ZO_MAX_TYPES)
        return FALSE;
    for (int i = 0; i < info->nTypes; i++) {
        if (!xdrFixed(xdrs, info->hostTypes[i], ZO_TYPE_NAME_LEN))
            return FALSE;
    }
    if (!xdr_int(xdrs, &info->nModels) || info->nModels > ZO_MAX_MODELS)
        return FALSE;
    // The factors, architectures and references below all use this count, which is not sent again
    // for them.
    int nModels = info->nModels > 0 ? info->nModels : 0;
    for (int i = 0; i < nModels; i++) {
        if (!xdrFixed(xdrs, info->hostModels[i], ZO_TYPE_NAME_LEN))
            return FALSE;
    }
    if (!xdr_int(xdrs, &info->numUsrIndx) || !xdr_int(xdrs, &info->numIndx) ||
        !xdrFloats(xdrs, info->cpuFactor, nModels))
        return FALSE;
    // Peers before this version stop after the factors, so the architectures become empty and each
    // model gets a reference count of 1.
    if (xdrDecoding_(xdrs) && versionOf(hdr) < VORN_VER_MODEL_ARCHS) {
        for (int i = 0; i < nModels; i++) {
            info->hostArchs[i][0] = '\0';
            info->modelRefs[i] = 1;
        }
        return TRUE;
    }
    for (int i = 0; i < nModels; i++) {
        if (!xdrFixed(xdrs, info->hostArchs[i], ZO_ARCH_NAME_LEN))
            return FALSE;
    }
    return xdrIntArray(xdrs, info->modelRefs, nModels);
}

bool_t xdr_masterInfo(XDR *xdrs, struct masterInfo *info, ZORHeader *hdr)
{
    (void)hdr;
    return xdrFixed(xdrs, info->hostName, ZO_HOST_NAME_LEN) && xdr_address(xdrs, &info->addr) &&
           xdr_portno(xdrs, &info->portno);
}

#define CLUSTER_NAME_MAX (ZO_CLUSTER_NAME_LEN)

bool_t xdr_clusterInfoReq(XDR *xdrs, struct clusterInfoReq *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        free(req->resReq);
        req->resReq = NULL;
        freeStringsAt_(&req->clusters, req->listsize);
        req->listsize = 0;
        return TRUE;
    }
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        // The text is read into a local buffer of the greatest length and then copied, so the
        // record holds an allocation of its own that the free direction can release.
        char buf[ZO_RESREQ_LEN + 1] = "";
        char *p = buf;
        req->resReq = NULL;
        req->clusters = NULL;
        if (!xdr_string(xdrs, &p, ZO_RESREQ_LEN) || (req->resReq = putstr_(buf)) == NULL)
            return FALSE;
    } else {
        char empty[1] = "";
        char *p = req->resReq != NULL ? req->resReq : empty;
        if (!xdr_string(xdrs, &p, ZO_RESREQ_LEN))
            return FALSE;
    }
    bool_t ok = xdr_int(xdrs, &req->listsize) && xdr_int(xdrs, &req->options);
    if (ok && dec) {
        ok = countPlausible(xdrs, req->listsize, 4);
        if (ok && req->listsize > 0) {
            req->clusters = (char **)calloc((size_t)req->listsize, sizeof(char *));
            ok = req->clusters != NULL;
        }
    }
    if (ok && req->listsize > 0) {
        ok = xdr_array_string(xdrs, req->clusters, CLUSTER_NAME_MAX, req->listsize);
        if (!ok && dec) {
            free(req->clusters);
            req->clusters = NULL;
        }
    }
    // A failed decode returns an empty request. The array may have been freed just above, but its
    // pointer is null then and free() ignores it.
    if (!ok && dec) {
        free(req->resReq);
        req->resReq = NULL;
        free(req->clusters);
        req->clusters = NULL;
        req->listsize = 0;
    }
    return ok;
}

bool_t xdr_clusterList(XDR *xdrs, struct clusterList *list, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(&list->clusterNames, list->nClus);
        list->nClus = 0;
        return TRUE;
    }
    if (!xdr_int(xdrs, &list->nClus))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        list->clusterNames = NULL;
        if (!countPlausible(xdrs, list->nClus, 4)) {
            list->nClus = 0;
            return FALSE;
        }
        if (list->nClus > 0 &&
            (list->clusterNames = (char **)calloc((size_t)list->nClus, sizeof(char *))) == NULL)
            return FALSE;
    }
    // With no clusters, nothing follows the count; the list stays null after a decode.
    if (list->nClus <= 0)
        return TRUE;
    if (!xdr_array_string(xdrs, list->clusterNames, CLUSTER_NAME_MAX, list->nClus)) {
        if (xdrDecoding_(xdrs)) {
            free(list->clusterNames);
            list->clusterNames = NULL;
            list->nClus = 0;
        }
        return FALSE;
    }
    return TRUE;
}

// A bit count and its map of count/32 + 1 words (none for 0).
static bool_t xdrBitMap(XDR *xdrs, int *count, int **map)
{
    if (xdrs->x_op == XDR_FREE) {
        free(*map);
        *map = NULL;
        return TRUE;
    }
    if (!xdr_int(xdrs, count))
        return FALSE;
    // A negative count would give a negative number of words, so it is refused, and the record's
    // count is set to 0 in either direction.
    if (*count < 0) {
        *count = 0;
        return FALSE;
    }
    // 1 to 31 bits take one word and 32 take two, since 32 / 32 + 1 = 2. The reader derives the
    // same number, as only the bit count is sent.
    int words = *count != 0 ? *count / 32 + 1 : 0;
    if (xdrDecoding_(xdrs)) {
        *map = NULL;
        if (!countPlausible(xdrs, words, 4)) {
            *count = 0;
            return FALSE;
        }
        if (words > 0 && (*map = (int *)calloc((size_t)words, sizeof(int))) == NULL) {
            *count = 0;
            return FALSE;
        }
    } else if (words > 0 && *map == NULL) {
        return FALSE;
    }
    return xdrIntArray(xdrs, *map, words);
}

static void freeAdmins(int *nAdmins, int **ids, char ***names)
{
    // The names need the administrator count, so it is cleared last.
    freeStringsAt_(names, *nAdmins);
    free(*ids);
    *ids = NULL;
    *nAdmins = 0;
}

// The head that shortCInfo and cInfo share: names, counters,
// administrators (version 3) and the resource map (version 4).
template <class Cluster>
static bool_t codeClusterHead(XDR *xdrs, Cluster *c, int version)
{
    bool dec = xdrDecoding_(xdrs);
    // Clearing the pointers before the first read makes freeClusterParts usable after a failure at
    // any later field. codeTypeModelMaps also relies on it when an older peer sends no maps.
    if (dec) {
        c->nAdmins = 0;
        c->adminIds = NULL;
        c->admins = NULL;
        c->resBitMaps = NULL;
        c->hostTypeBitMaps = NULL;
        c->hostModelBitMaps = NULL;
    }
    if (!xdrFixed(xdrs, c->clName, ZO_CLUSTER_NAME_LEN) ||
        !xdrFixed(xdrs, c->masterName, ZO_HOST_NAME_LEN) ||
        !xdrFixed(xdrs, c->managerName, ZO_USER_NAME_LEN))
        return FALSE;
    // Pointers to ten integers in wire order. A new counter cannot simply be added, because peers
    // read exactly this sequence.
    int *counters[] = {&c->status,    &c->numServers, &c->numClients, &c->managerId,
                       &c->resClass,  &c->typeClass,  &c->modelClass, &c->numIndx,
                       &c->numUsrIndx, &c->usrIndxClass};
    for (int *counter : counters) {
        if (!xdr_int(xdrs, counter))
            return FALSE;
    }
    // The writer sends the administrators at any version; only a reader leaves them out for peers
    // below 3. The other version tests of the cluster records follow the same pattern.
    if (!dec || version >= 3) {
        if (!xdr_int(xdrs, &c->nAdmins))
            return FALSE;
        if (dec) {
            // An administrator is a name and an id, at least 4 bytes each.
            if (!countPlausible(xdrs, c->nAdmins, 8)) {
                c->nAdmins = 0;
                return FALSE;
            }
            if (c->nAdmins > 0) {
                c->adminIds = (int *)calloc((size_t)c->nAdmins, sizeof(int));
                c->admins = (char **)calloc((size_t)c->nAdmins, sizeof(char *));
                // Names and ids are needed as a pair of arrays, so one failed allocation discards
                // both and clears the count.
                if (c->adminIds == NULL || c->admins == NULL) {
                    free(c->adminIds);
                    free(c->admins);
                    c->adminIds = NULL;
                    c->admins = NULL;
                    c->nAdmins = 0;
                    return FALSE;
                }
            }
        }
        for (int i = 0; i < c->nAdmins; i++) {
            // Here the name precedes the id. A failure leaves the arrays and the full count in
            // place, with unread names null, for freeClusterParts.
            if (!xdr_var_string(xdrs, &c->admins[i]) || !xdr_int(xdrs, &c->adminIds[i]))
                return FALSE;
        }
    }
    if (!dec || version >= 4)
        return xdrBitMap(xdrs, &c->nRes, &c->resBitMaps);
    c->nRes = 0;
    return TRUE;
}

template <class Cluster>
static bool_t codeTypeModelMaps(XDR *xdrs, Cluster *c, int version)
{
    // When reading an older peer both counts become 0 and the map pointers stay null from
    // codeClusterHead, which therefore has to run first.
    if (!xdrDecoding_(xdrs) || version >= VORN_VER_MODEL_ARCHS)
        return xdrBitMap(xdrs, &c->nTypes, &c->hostTypeBitMaps) &&
               xdrBitMap(xdrs, &c->nModels, &c->hostModelBitMaps);
    c->nTypes = 0;
    c->nModels = 0;
    return TRUE;
}

// Shared by both cluster record types; it frees their parts but not the record. Cleared pointers
// and the zero count allow it to run again on the same record.
template <class Cluster>
static void freeClusterParts(Cluster *c)
{
    free(c->resBitMaps);
    free(c->hostTypeBitMaps);
    free(c->hostModelBitMaps);
    c->resBitMaps = c->hostTypeBitMaps = c->hostModelBitMaps = NULL;
    if (c->nAdmins > 0)
        freeAdmins(&c->nAdmins, &c->adminIds, &c->admins);
}

bool_t xdr_shortCInfo(XDR *xdrs, struct shortCInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeClusterParts(info);
        return TRUE;
    }
    int version = versionOf(hdr);
    bool dec = xdrDecoding_(xdrs);
    // Values for the parts an older peer leaves out. They are set before reading, so that the
    // early exits below need not fill them in.
    if (dec) {
        info->clusterText[0] = '\0';
        info->clusterTag1[0] = '\0';
        info->clusterTag2[0] = '\0';
        info->nTypes = info->nModels = 0;
    }
    if (!codeClusterHead(xdrs, info, version))
        return FALSE;
    if ((!dec || version >= VORN_VER_TYPE_MODEL_6) && !xdr_int(xdrs, &info->clusterAttr))
        return FALSE;
    if (!codeTypeModelMaps(xdrs, info, version))
        return FALSE;
    if ((!dec || version >= VORN_VER_LOCK_USER) &&
        !xdrFixed(xdrs, info->clusterText, ZO_CLUSTER_TEXT_LEN))
        return FALSE;
    if (!dec || version >= 11)
        return xdrFixed(xdrs, info->clusterTag1, ZO_CLUSTER_NAME_LEN) &&
               xdrFixed(xdrs, info->clusterTag2, ZO_CLUSTER_NAME_LEN);
    return TRUE;
}

#define CINFO_TEXT_MAX 40

bool_t xdr_cInfo(XDR *xdrs, struct cInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeClusterParts(info);
        // numIndx gives the number of names. The embedded resource table is not released, as its
        // names belong to the block of xdr_shortZoInfo.
        freeStringsAt_(&info->indexNames, info->numIndx);
        return TRUE;
    }
    int version = versionOf(hdr);
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        info->indexNames = NULL;
        info->clusterText[0] = '\0';
        info->clusterTag1[0] = '\0';
        info->nTypes = info->nModels = 0;
    }
    if (!codeClusterHead(xdrs, info, version))
        return FALSE;
    if ((!dec || version >= VORN_VER_TYPE_MODEL_6) && !xdr_int(xdrs, &info->clusterAttr))
        return FALSE;
    if (!dec || version >= VORN_VER_FLAGS) {
        // The names read here lie in the static block of xdr_shortZoInfo and are valid until its
        // next decode.
        if (!xdr_shortZoInfo(xdrs, &info->shortZoInfo, hdr))
            return FALSE;
        if (dec) {
            // A count below 1 carries no names, as the sender writes it.
            if (info->numIndx > 0 && !countPlausible(xdrs, info->numIndx, 4))
                return FALSE;
            // numIndx came with the counters of the head, so the names that follow have no count
            // of their own.
            if (info->numIndx > 0 &&
                (info->indexNames = (char **)calloc((size_t)info->numIndx, sizeof(char *))) == NULL)
                return FALSE;
        }
        if (info->numIndx > 0 &&
            !xdr_array_string(xdrs, info->indexNames, ZO_RES_NAME_LEN, info->numIndx)) {
            if (dec) {
                free(info->indexNames);
                info->indexNames = NULL;
            }
            return FALSE;
        }
    } else {
        // A zeroed table has counts of 0 and null pointers, which stands for the part the older
        // peer did not send.
        memset(&info->shortZoInfo, 0, sizeof info->shortZoInfo);
    }
    if (!codeTypeModelMaps(xdrs, info, version))
        return FALSE;
    if (!dec || version >= VORN_VER_LOCK_USER) {
        // The limit is CINFO_TEXT_MAX, not the field width that xdr_shortCInfo uses for its text;
        // the field needs room for 40 characters and a terminator.
        char *p = info->clusterText;
        if (!xdr_string(xdrs, &p, CINFO_TEXT_MAX))
            return FALSE;
    }
    if (!dec || version >= 11)
        return xdrFixed(xdrs, info->clusterTag1, ZO_CLUSTER_NAME_LEN);
    return TRUE;
}

void freeUpMemp(struct shortCInfo *block, int count)
{
    if (block == NULL)
        return;
    for (int i = 0; i < count; i++)
        freeClusterParts(&block[i]);
    free(block);
}

static bool_t shortZoInfoElement(XDR *xdrs, void *info, ZORHeader *hdr)
{
    return xdr_shortZoInfo(xdrs, (struct shortZoInfo *)info, hdr);
}

static bool_t shortCInfoElement(XDR *xdrs, void *info, ZORHeader *hdr)
{
    return xdr_shortCInfo(xdrs, (struct shortCInfo *)info, hdr);
}

bool_t xdr_clusterInfoReply(XDR *xdrs, struct clusterInfoReply *reply, ZORHeader *hdr)
{
    // The records of the last decoded reply and, once it was read completely, their number. The
    // next decode releases them, so callers neither free the matrix nor hold on to it.
    static struct shortCInfo *block;
    static int blockCount;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (reply->shortZoInfo == NULL || !xdr_int(xdrs, &reply->nClus) ||
        !xdr_arrayElement(xdrs, reply->shortZoInfo, hdr, shortZoInfoElement))
        return FALSE;
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        freeUpMemp(block, blockCount);
        block = NULL;
        blockCount = 0;
        reply->clusterMatrix = NULL;
        if (!countPlausible(xdrs, reply->nClus, 40))
            return FALSE;
        if (reply->nClus > 0 &&
            (block = (struct shortCInfo *)calloc((size_t)reply->nClus, sizeof *block)) == NULL)
            return FALSE;
        reply->clusterMatrix = block;
    }
    for (int i = 0; i < reply->nClus; i++) {
        if (!xdr_arrayElement(xdrs, &reply->clusterMatrix[i], hdr, shortCInfoElement)) {
            if (dec) {
                // i + 1 includes the failing record, whose parts read so far are released too. Its
                // pointers are valid or null because the block is zeroed and codeClusterHead
                // clears them.
                freeUpMemp(block, i + 1);
                block = NULL;
                reply->clusterMatrix = NULL;
            }
            return FALSE;
        }
    }
    // Recorded only after the last record. Until then the count is 0, and the error path above
    // passes its own number.
    if (dec)
        blockCount = reply->nClus;
    return TRUE;
}

// ---- Shared resources ----------------------------------------------------------------

bool_t xdr_zoResourceInstance(XDR *xdrs, struct zoResourceInstance *inst, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &inst->value);
        freeStringsAt_(&inst->hostList, inst->nHosts);
        inst->nHosts = 0;
        return TRUE;
    }
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        inst->value = NULL;
        inst->hostList = NULL;
        inst->nHosts = 0;
    }
    if (!xdr_var_string(xdrs, &inst->value) || !xdr_int(xdrs, &inst->nHosts))
        return FALSE;
    if (dec) {
        if (!countPlausible(xdrs, inst->nHosts, 4)) {
            inst->nHosts = 0;
            return FALSE;
        }
        if (inst->nHosts > 0 &&
            (inst->hostList = (char **)calloc((size_t)inst->nHosts, sizeof(char *))) == NULL) {
            inst->nHosts = 0;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    }
    // A failure clears the host list and its count but keeps the value text, which the free
    // direction releases.
    if (inst->nHosts > 0 && !xdr_array_string(xdrs, inst->hostList, ZO_HOST_NAME_LEN, inst->nHosts)) {
        if (dec) {
            free(inst->hostList);
            inst->hostList = NULL;
            inst->nHosts = 0;
        }
        return FALSE;
    }
    return TRUE;
}

static bool_t resourceInstanceElement(XDR *xdrs, void *inst, ZORHeader *hdr)
{
    return xdr_zoResourceInstance(xdrs, (struct zoResourceInstance *)inst, hdr);
}

// A member array of elements; a failed member is released and the count cut
// to the members completed, so that the free direction releases those.
template <class Member>
static bool_t xdrMembers(XDR *xdrs, int *count, Member **array, ZORHeader *hdr, zoXdrFunc codec,
                         int minBytes)
{
    // The member codec is run in the free direction over the first count members, then the array
    // goes. A null array is passed over even if the count is not 0.
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; *array != NULL && i < *count; i++)
            codec(xdrs, &(*array)[i], hdr);
        free(*array);
        *array = NULL;
        *count = 0;
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        // The count has already been read by the caller. So has the clearing of the array pointer
        // to be done there, because with a count of 0 it is not written here.
        if (!countPlausible(xdrs, *count, minBytes)) {
            *count = 0;
            return FALSE;
        }
        if (*count > 0 && (*array = (Member *)calloc((size_t)*count, sizeof(Member))) == NULL) {
            *count = 0;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*array)[i], hdr, codec)) {
            if (xdrDecoding_(xdrs)) {
                xdr_zorfree(codec, &(*array)[i], hdr);
                *count = i;
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_zoResourceInfo(XDR *xdrs, struct zoResourceInfo *info, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &info->resourceName);
        return xdrMembers(xdrs, &info->nInstances, &info->instances, hdr, resourceInstanceElement, 12);
    }
    if (xdrDecoding_(xdrs)) {
        info->resourceName = NULL;
        info->instances = NULL;
        info->nInstances = 0;
    }
    return xdr_var_string(xdrs, &info->resourceName) && xdr_int(xdrs, &info->nInstances) &&
           xdrMembers(xdrs, &info->nInstances, &info->instances, hdr, resourceInstanceElement, 12);
}

static bool_t resourceInfoElement(XDR *xdrs, void *info, ZORHeader *hdr)
{
    return xdr_zoResourceInfo(xdrs, (struct zoResourceInfo *)info, hdr);
}

bool_t xdr_resourceInfoReply(XDR *xdrs, struct resourceInfoReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return xdrMembers(xdrs, &reply->numResources, &reply->resources, hdr, resourceInfoElement, 12);
    if (xdrDecoding_(xdrs)) {
        reply->resources = NULL;
        reply->numResources = 0;
    }
    // xdrMembers does not code the count itself, which lets badResource stand between the count
    // and the array.
    return xdr_int(xdrs, &reply->numResources) && xdr_int(xdrs, &reply->badResource) &&
           xdrMembers(xdrs, &reply->numResources, &reply->resources, hdr, resourceInfoElement, 12);
}

bool_t xdr_resourceInfoReq(XDR *xdrs, struct resourceInfoReq *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        freeStringsAt_(&req->resourceNames, req->numResourceNames);
        req->numResourceNames = 0;
        return xdr_var_string(xdrs, &req->hostName);
    }
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        req->resourceNames = NULL;
        req->hostName = NULL;
        req->numResourceNames = 0;
    }
    if (!xdr_int(xdrs, &req->numResourceNames) || !xdr_int(xdrs, &req->options))
        return FALSE;
    if (dec) {
        if (!countPlausible(xdrs, req->numResourceNames, 4)) {
            req->numResourceNames = 0;
            return FALSE;
        }
        if (req->numResourceNames > 0 &&
            (req->resourceNames = (char **)calloc((size_t)req->numResourceNames, sizeof(char *))) ==
                NULL) {
            req->numResourceNames = 0;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
    }
    for (int i = 0; i < req->numResourceNames; i++) {
        if (!xdr_var_string(xdrs, &req->resourceNames[i])) {
            // Cut to the names read completely, so that the free direction does not go beyond
            // them.
            if (dec)
                req->numResourceNames = i;
            return FALSE;
        }
    }
    return xdr_var_string(xdrs, &req->hostName);
}

// ---- Configuration text ----------------------------------------------------------------

bool_t xdr_zorConfFile(XDR *xdrs, void *record, ZORHeader *hdr)
{
    struct zorConfFile *conf = (struct zorConfFile *)record;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &conf->confText);
        // The count can be -1 after a decode from an older peer, and there are no strings to
        // release then.
        if (conf->nStrings > 0)
            freeStringsAt_(&conf->strings, conf->nStrings);
        conf->strings = NULL;
        conf->nStrings = 0;
        return TRUE;
    }
    bool dec = xdrDecoding_(xdrs);
    if (!xdrFixed(xdrs, conf->confFileName, ZOR_CONF_FILE_NAME_LEN) ||
        !xdr_int(xdrs, &conf->textLen))
        return FALSE;
    // The text is present only when textLen is above 0. Both sides test the same word, so the
    // writer must set textLen for its text to be sent.
    if (conf->textLen > 0) {
        if (dec)
            conf->confText = NULL;
        if (!xdr_var_string(xdrs, &conf->confText))
            return FALSE;
    } else if (dec) {
        conf->confText = NULL;
    }
    if (dec)
        conf->strings = NULL;
    // Applies to both directions, so strings are not sent to an older peer either. -1 tells the
    // receiver that the peer could not report strings, as opposed to 0 for none.
    if (versionOf(hdr) < VORN_CONF_STRINGS_VERSION) {
        if (dec)
            conf->nStrings = -1;
        return TRUE;
    }
    if (!xdr_int(xdrs, &conf->nStrings))
        return FALSE;
    if (conf->nStrings < 1)
        return TRUE;
    if (dec) {
        if (!countPlausible(xdrs, conf->nStrings, 4) ||
            (conf->strings = (char **)calloc((size_t)conf->nStrings, sizeof(char *))) == NULL) {
            conf->nStrings = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < conf->nStrings; i++) {
        if (!xdr_var_string(xdrs, &conf->strings[i]))
            return FALSE;
    }
    return TRUE;
}

// ---- Administration requests ------------------------------------------------------------

bool_t xdr_zorUpdConf(XDR *xdrs, struct zorUpdConf *req, ZORHeader *hdr)
{
    (void)hdr;
    return xdrPairs(xdrs, &req->numPairs, &req->keys, &req->values);
}

bool_t xdr_zorUpdAdmins(XDR *xdrs, struct zorUpdAdmins *req, ZORHeader *hdr)
{
    (void)hdr;
    return xdrVarStrings(xdrs, &req->nAdmins, &req->admins);
}

bool_t xdr_zorAddHost(XDR *xdrs, struct zorAddHost *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &req->hostName);
        return xdrPairs(xdrs, &req->numPairs, &req->keys, &req->values);
    }
    // Cleared up front so that the free direction works even if the host name fails, before
    // xdrPairs has set its arrays.
    if (xdrDecoding_(xdrs)) {
        req->hostName = NULL;
        req->keys = req->values = NULL;
        req->numPairs = 0;
    }
    return xdr_var_string(xdrs, &req->hostName) &&
           xdrPairs(xdrs, &req->numPairs, &req->keys, &req->values);
}

bool_t xdr_zorRemoveHost(XDR *xdrs, struct zorRemoveHost *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrDecoding_(xdrs))
        req->hostName = NULL;
    return xdr_var_string(xdrs, &req->hostName);
}

bool_t xdr_vornLock(XDR *xdrs, struct vornLock *lock, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdr_int(xdrs, &lock->lockOp) || !xdrTime_(xdrs, &lock->lockTime) ||
        !xdr_int(xdrs, &lock->uid))
        return FALSE;
    if (!xdrDecoding_(xdrs) || versionOf(hdr) >= VORN_VER_LOCK_USER)
        return xdrFixed(xdrs, lock->userName, ZO_USER_NAME_LEN);
    // An older peer sends no name, so it is looked up from the uid just read. If the lookup fails,
    // the whole decode fails.
    return getZORUserByUid_((uid_t)lock->uid, lock->userName, sizeof lock->userName) == 0;
}

// A password block: 64 bytes sent; up to 64 accepted into a block that
// decoding allocates when the record has none.
static bool_t xdrPasswdBlock(XDR *xdrs, char **block)
{
    if (xdrs->x_op == XDR_FREE) {
        // The password is wiped before its memory is returned. explicit_bzero is used because a
        // compiler may drop an ordinary memset on memory about to be freed.
        if (*block != NULL)
            explicit_bzero(*block, ZO_PASSWD_BLOCK_LEN);
        free(*block);
        *block = NULL;
        return TRUE;
    }
    u_int len = ZO_PASSWD_BLOCK_LEN;
    // A block the record already has is filled in place, so it must hold ZO_PASSWD_BLOCK_LEN
    // bytes. A new one is zeroed, which leaves zeros behind a block that arrives shorter.
    if (xdrDecoding_(xdrs) && *block == NULL &&
        (*block = (char *)calloc(1, ZO_PASSWD_BLOCK_LEN)) == NULL)
        return FALSE;
    if (*block == NULL)
        return FALSE;
    return xdr_bytes(xdrs, block, &len, ZO_PASSWD_BLOCK_LEN);
}

bool_t xdr_userPasswd(XDR *xdrs, struct userPasswd *pw, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &pw->user);
        xdrPasswdBlock(xdrs, &pw->passwd);
        return xdrPasswdBlock(xdrs, &pw->passwd2);
    }
    // Only the user name is cleared. The two password pointers are taken as buffers when they are
    // not null, so before a decode they must be null or point to full blocks.
    if (xdrDecoding_(xdrs))
        pw->user = NULL;
    return xdr_var_string(xdrs, &pw->user) && xdrPasswdBlock(xdrs, &pw->passwd) &&
           xdrPasswdBlock(xdrs, &pw->passwd2);
}

bool_t xdr_userPasswdWithAuth(XDR *xdrs, struct userPasswdWithAuth *pw, ZORHeader *hdr)
{
    // A stand-alone copy of the three pointers lets xdr_userPasswd do the work; the initialiser
    // relies on the member order user, passwd, passwd2.
    struct userPasswd plain = {pw->user, pw->passwd, pw->passwd2};
    bool_t ok = xdr_userPasswd(xdrs, &plain, hdr);
    // Copied back before the result is looked at, so that blocks allocated or freed on the way are
    // recorded in pw even after a failure.
    pw->user = plain.user;
    pw->passwd = plain.passwd;
    pw->passwd2 = plain.passwd2;
    if (!ok || pw->auth == NULL)
        return FALSE;
    return xdr_zorAuth(xdrs, pw->auth, hdr);
}

bool_t xdr_voqActivate(XDR *xdrs, struct voqActivate *req, ZORHeader *hdr)
{
    (void)hdr;
    return xdr_int(xdrs, &req->activate);
}

bool_t xdr_voqVarskEnv(XDR *xdrs, struct voqVarskEnv *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrDecoding_(xdrs))
        req->envName = req->envValue = NULL;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &req->envName);
        return xdr_var_string(xdrs, &req->envValue);
    }
    return xdr_var_string(xdrs, &req->envName) && xdr_var_string(xdrs, &req->envValue);
}

bool_t xdr_zorLiveConf(XDR *xdrs, struct zorLiveConf *req, ZORHeader *hdr)
{
    (void)hdr;
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &req->objectName);
        return xdrPairs(xdrs, &req->numPairs, &req->keys, &req->values);
    }
    if (xdrDecoding_(xdrs)) {
        req->objectName = NULL;
        req->keys = req->values = NULL;
        req->numPairs = 0;
    }
    return xdr_int(xdrs, &req->objectType) && xdr_int(xdrs, &req->operation) &&
           xdr_var_string(xdrs, &req->objectName) &&
           xdrPairs(xdrs, &req->numPairs, &req->keys, &req->values);
}

// The authentication block of the last peer whose request was decoded. xdr_zorLiveConf_auth owns
// its credential and releases it at the next decode or in the free direction.
static zorAuth liveConfPeer;

// Gives access to the static block, not a copy: what it points to changes with the next decode of
// xdr_zorLiveConf_auth.
zorAuth *zorLiveConfPeerAuth_(void)
{
    return &liveConfPeer;
}

bool_t xdr_zorLiveConf_auth(XDR *xdrs, struct zorLiveConf *req, ZORHeader *hdr)
{
    const char *host = zo_getmyhostname2();
    if (host == NULL)
        return FALSE;
    struct authAuxInfo aux = {};
    aux.client = "user";
    aux.server = "vorn";
    zorAuth auth = {};
    // Built in all three directions, so each of the paths below has to release it. The result
    // matters only for encoding.
    int built = getAuth_(&auth, host, &aux);

    if (xdrs->x_op == XDR_FREE) {
        releaseCredential_(&auth);
        releaseCredential_(&liveConfPeer);
        return xdr_zorLiveConf(xdrs, req, hdr);
    }
    if (xdrs->x_op == XDR_ENCODE) {
        // A block without its credential would only be refused by the peer.
        bool_t ok = built == 0 && xdr_zorAuth(xdrs, &auth, hdr);
        releaseCredential_(&auth);
        return ok && xdr_zorLiveConf(xdrs, req, hdr);
    }
    // The peer's block is read over the local one.
    releaseCredential_(&auth);
    releaseCredential_(&liveConfPeer);
    // The block is zeroed after its credential was released, so the peer's data is read into an
    // empty one.
    memset(&auth, 0, sizeof(auth));
    if (!xdr_zorAuth(xdrs, &auth, hdr)) {
        releaseCredential_(&auth);
        return FALSE;
    }
    // The credential passes to liveConfPeer with this copy, so auth is not released afterwards. It
    // stays there even if the request that follows cannot be decoded.
    liveConfPeer = auth;
    return xdr_zorLiveConf(xdrs, req, hdr);
}

bool_t xdr_liveHostReplay(XDR *xdrs, struct liveHostReplay *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        // Frees the two structures allocated by the decode below. The hosts and names they
        // referred to lie in the static blocks of the host codecs and are not touched.
        if (reply->hostInfoReply != NULL) {
            free(reply->hostInfoReply->shortZoInfo);
            free(reply->hostInfoReply);
            reply->hostInfoReply = NULL;
        }
        return xdr_var_string(xdrs, &reply->errMsg);
    }
    bool dec = xdrDecoding_(xdrs);
    if (dec) {
        reply->hostInfoReply = NULL;
        reply->errMsg = NULL;
    }
    if (!xdr_int(xdrs, &reply->status))
        return FALSE;
    // A status other than 0 is followed by the error message alone, and no host data is read or
    // allocated.
    if (reply->status != 0)
        return xdr_var_errMsg(xdrs, &reply->errMsg);
    if (dec) {
        reply->hostInfoReply = (struct hostInfoReply *)calloc(1, sizeof(struct hostInfoReply));
        struct shortZoInfo *table =
            reply->hostInfoReply != NULL ? (struct shortZoInfo *)calloc(1, sizeof *table) : NULL;
        // A null table covers the failure of either allocation, since the table is not requested
        // when the first one failed.
        if (table == NULL) {
            free(reply->hostInfoReply);
            reply->hostInfoReply = NULL;
            zoerrno = ZOE_NO_MEM;
            return FALSE;
        }
        reply->hostInfoReply->shortZoInfo = table;
    }
    // When encoding, a status of 0 promises host data, so a record without it is refused.
    if (reply->hostInfoReply == NULL)
        return FALSE;
    if (!xdr_hostInfoReply(xdrs, reply->hostInfoReply, hdr)) {
        // xdr_hostInfoReply has already dropped its host block; what remains to free are the two
        // structures allocated above.
        if (dec) {
            free(reply->hostInfoReply->shortZoInfo);
            free(reply->hostInfoReply);
            reply->hostInfoReply = NULL;
        }
        return FALSE;
    }
    return TRUE;
}
