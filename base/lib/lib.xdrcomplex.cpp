// Descriptor-driven XDR engine. A record is a graph of memory blocks (the
// record, then every array or element reached through its pointer fields);
// it travels as the metadata of its types followed by one framed block per
// memory block, so that a reader binds fields by id and skips the rest.
#include "lib.xdrcomplex.h"

#include "lib.table.h"
#include "lib.xdr.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <new>
#include <optional>
#include <vector>

// Bytes of a block header and of the terminator: four ints each.
static const int XDRC_BLOCK_HEADER_SIZE = 16;
static const int XDRC_TERMINATOR_SIZE = 16;
static const int XDRC_END_ID = -1;
// Requested slot count of the engine's block and type tables.
static const int XDRC_TABLE_SLOTS = 13;
// Lengths above this are checked against the stream before allocating.
static const int XDRC_TRUSTED_LEN = 1024;

// ---- small helpers -------------------------------------------------------

struct tableKey {
    char text[40];
};

// The "%p" text of an address behind a prefix, without printf's cost on
// this path that every block and type takes.
static tableKey ptrKey(const char *prefix, const void *p)
{
    tableKey k;
    size_t n = strlen(prefix);
    memcpy(k.text, prefix, n);
    if (p == NULL) {
        memcpy(k.text + n, "(nil)", 6);
        return k;
    }
    k.text[n++] = '0';
    k.text[n++] = 'x';
    auto r = std::to_chars(k.text + n, k.text + sizeof(k.text) - 1, (uintptr_t)p, 16);
    *r.ptr = '\0';
    return k;
}

static tableKey idKey(int id)
{
    tableKey k;
    auto r = std::to_chars(k.text, k.text + sizeof(k.text) - 1, id);
    *r.ptr = '\0';
    return k;
}

static bool isRefRow(const structinfo *row)
{
    return row->countField == FIELDTYPE_PTR || row->countField >= 0;
}

static int numRows(const structinfo *si)
{
    int n = 0;
    while (si[n].countField != FIELDTYPE_END)
        n++;
    return n;
}

static int recordSize(const structinfo *si)
{
    return si[numRows(si)].offset;
}

// Rows normally carry their position as fieldIndex; others are searched.
static const structinfo *findFieldRow(const structinfo *si, int nRows, int fieldIndex)
{
    if (fieldIndex >= 0 && fieldIndex < nRows && si[fieldIndex].fieldIndex == fieldIndex)
        return &si[fieldIndex];
    for (int r = 0; r < nRows; r++)
        if (si[r].fieldIndex == fieldIndex)
            return &si[r];
    return NULL;
}

static const structinfo *rowOf(const structMetadata *entry, int j)
{
    if (entry->localRows != NULL)
        return entry->localRows[j];
    return findFieldRow(entry->si, numRows(entry->si), entry->fieldIds[j]);
}

// Moves the stream to pos + n; false when that lies outside the stream.
static bool seekFrom(XDR *xdrs, u_int pos, int64_t n)
{
    int64_t to = (int64_t)pos + n;
    if (n < 0 || to > (int64_t)UINT_MAX)
        return false;
    return xdr_setpos(xdrs, (u_int)to);
}

// A position of a stream; on a memory stream being decoded, its place in
// the buffer, to which the stream moves back without a call through its
// operations (the buffer's end stays where it is while only the position
// moves).
struct streamMark {
    u_int pos;
    char *at;   // NULL for other streams
};

static inline streamMark markOf(XDR *xdrs)
{
    if (xdrMemDecoding_(xdrs))
        return {0, (char *)xdrs->x_private};
    return {xdr_getpos(xdrs), NULL};
}

// Moves the stream to the mark and n bytes on, as seekFrom does.
static inline bool seekFromMark(XDR *xdrs, streamMark m, int64_t n)
{
    if (m.at == NULL)
        return seekFrom(xdrs, m.pos, n);
    char *last = (char *)xdrs->x_private + xdrs->x_handy;
    if (n < 0 || m.at > last || n > last - m.at)
        return false;
    xdrs->x_private = m.at + n;
    xdrs->x_handy = (u_int)(last - (m.at + n));
    return true;
}

// True when n more bytes can be read; the position does not move.
static bool streamHolds(XDR *xdrs, int64_t n)
{
    u_int pos = xdr_getpos(xdrs);
    bool ok = seekFrom(xdrs, pos, n);
    xdr_setpos(xdrs, pos);
    return ok;
}

// Adds key with size bytes of data owned by the table, or finds the entry
// already there; NULL when memory runs out (the table is then unchanged).
static void *addOwned(hTab *tab, const char *key, size_t size, bool *isNew)
{
    int added = 0;
    hEnt *ent = h_addEnt_(tab, key, &added);
    if (ent == NULL)
        return NULL;
    *isNew = added;
    if (!added)
        return ent->data;
    ent->data = malloc(size);
    if (ent->data == NULL)
        h_rmEnt_(tab, ent);
    return ent->data;
}

static XDR freeStream()
{
    XDR x;
    memset(&x, 0, sizeof(x));
    x.x_op = XDR_FREE;
    return x;
}

// ---- primitives ------------------------------------------------------------

static bool_t encodeString(XDR *xdrs, const char *text)
{
    if (text == NULL) {
        int absent = -1;
        return xdrInt_(xdrs, &absent);
    }
    size_t len = strlen(text);
    if (len >= (size_t)INT_MAX)
        return FALSE;
    char *p = (char *)text;
    return xdr_string(xdrs, &p, (u_int)len + 1);
}

bool_t xdr_STRING_(XDR *xdrs, char **field)
{
    if (xdrs == NULL || field == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(*field);
        *field = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE)
        return encodeString(xdrs, *field);
    int len;
    if (!xdrInt_(xdrs, &len))
        return FALSE;
    if (len == -1) {
        *field = NULL;
        return TRUE;
    }
    // The bytes follow the length exactly as an XDR string's do; a stream
    // whose buffer shows them, padding and all, is copied from in place.
    char *buf = NULL;
    const char *shown = len >= 0 ? (const char *)xdr_inline(xdrs, ((u_int)len + 3) & ~3u) : NULL;
    if (shown != NULL) {
        buf = (char *)malloc((size_t)len + 1);
        if (buf != NULL) {
            memcpy(buf, shown, (size_t)len);
            buf[len] = '\0';
            *field = buf;
            return TRUE;
        }
    } else if (len >= 0 && (len <= XDRC_TRUSTED_LEN || streamHolds(xdrs, len)))
        buf = (char *)calloc((size_t)len + 1, 1);
    if (buf == NULL || !xdr_opaque(xdrs, buf, (u_int)len)) {
        free(buf);
        *field = NULL;
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_VAR_string", "xdr_string");
        return FALSE;
    }
    *field = buf;
    return TRUE;
}

static int64_t stringEstimate(size_t len)
{
    return (int64_t)((len + 1) & ~(size_t)3) + 8;
}

static int clampSize(int64_t n)
{
    return n > INT_MAX ? INT_MAX : (int)n;
}

int xdrsize_STRING_(char **field)
{
    if (field == NULL || *field == NULL)
        return 4;
    return clampSize(stringEstimate(strlen(*field)));
}

bool_t xdr_OPAQUEDATA_(XDR *xdrs, opaqueData *value)
{
    if (xdrs == NULL || value == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(value->data);
        value->data = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (value->len > 0 && value->data == NULL)
            return FALSE;
        if (!xdrInt_(xdrs, &value->len))
            return FALSE;
        if (value->len > 0 && !xdr_opaque(xdrs, value->data, (u_int)value->len)) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "xdr_opaque");
            return FALSE;
        }
        return TRUE;
    }
    if (!xdrInt_(xdrs, &value->len))
        return FALSE;
    if (value->len < 1) {
        value->data = NULL;
        return TRUE;
    }
    if (value->len > XDRC_TRUSTED_LEN && !streamHolds(xdrs, value->len)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "xdr_opaque");
        value->len = 0;
        value->data = NULL;
        return FALSE;
    }
    value->data = (char *)calloc((size_t)value->len, 1);
    if (value->data == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "calloc");
        value->len = 0;
        return FALSE;
    }
    if (!xdr_opaque(xdrs, value->data, (u_int)value->len)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", "xdr_OPAQUEDATA_", "xdr_opaque");
        free(value->data);
        value->data = NULL;
        value->len = 0;
        return FALSE;
    }
    return TRUE;
}

int xdrsize_OPAQUEDATA_(opaqueData *value)
{
    if (value == NULL || value->len <= 0)
        return 8;
    return clampSize(8 + 4 * (int64_t)value->len);
}

// Fixed character arrays travel as strings of at most their size; a
// received text that would fill the array is cut so that it stays
// terminated.
bool_t xdr_nchar(XDR *xdrs, char *array, int n)
{
    if (array == NULL || n <= 0 || n > XDR_NCHAR_MAX)
        return FALSE;
    const size_t size = (size_t)n;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_ENCODE) {
        char tmp[XDR_NCHAR_MAX + 1];
        size_t len = strnlen(array, size);
        memcpy(tmp, array, len);
        tmp[len] = '\0';
        return encodeString(xdrs, tmp);
    }
    char *text = NULL;
    if (!xdr_STRING_(xdrs, &text))
        return FALSE;
    size_t len = text != NULL ? strnlen(text, size - 1) : 0;
    if (len > 0)
        memcpy(array, text, len);
    array[len] = '\0';
    free(text);
    return TRUE;
}

static bool_t primInt(XDR *x, void *v, int) { return xdrInt_(x, (int *)v); }
static bool_t primFloat(XDR *x, void *v, int) { return xdr_float(x, (float *)v); }
static bool_t primDouble(XDR *x, void *v, int) { return xdr_double(x, (double *)v); }
static bool_t primString(XDR *x, void *v, int) { return xdr_STRING_(x, (char **)v); }
static bool_t primOpaque(XDR *x, void *v, int) { return xdr_OPAQUEDATA_(x, (opaqueData *)v); }
static bool_t xdr_20char(XDR *x, void *v, int) { return xdr_nchar(x, (char *)v, 20); }
static bool_t xdr_1024char(XDR *x, void *v, int) { return xdr_nchar(x, (char *)v, 1024); }

static bool_t primLong(XDR *x, void *v, int) { return xdr_ulonglong(x, (uint64_t *)v); }
static bool_t primTime(XDR *x, void *v, int) { return xdrTime_(x, (time_t *)v); }

static int sizeString(void *v) { return xdrsize_STRING_((char **)v); }
static int sizeOpaque(void *v) { return xdrsize_OPAQUEDATA_((opaqueData *)v); }
int xdrsize_nchar(const char *field, int n)
{
    return field == NULL || n <= 0 ? 0 : clampSize(stringEstimate(strnlen(field, (size_t)n)));
}
static int xdrsize_20char(void *v) { return xdrsize_nchar((char *)v, 20); }
static int xdrsize_1024char(void *v) { return xdrsize_nchar((char *)v, 1024); }

cJSON *xdr_prim2json_int(const void *v)
{
    return v != NULL ? cJSON_CreateNumber(*(const int *)v) : NULL;
}

cJSON *xdr_prim2json_long(const void *v)
{
    return v != NULL ? cJSON_CreateNumber((double)*(const int64_t *)v) : NULL;
}

cJSON *xdr_prim2json_time(const void *v)
{
    return v != NULL ? cJSON_CreateNumber((double)*(const time_t *)v) : NULL;
}

cJSON *xdr_prim2json_float(const void *v)
{
    return v != NULL ? cJSON_CreateNumber(*(const float *)v) : NULL;
}

cJSON *xdr_prim2json_double(const void *v)
{
    return v != NULL ? cJSON_CreateNumber(*(const double *)v) : NULL;
}

cJSON *xdr_prim2json_string(const void *v)
{
    if (v == NULL || *(char *const *)v == NULL)
        return NULL;
    return cJSON_CreateString(*(char *const *)v);
}

const xdr_prim xdr_prim_int = {"int", 4, primInt, 4, NULL, xdr_prim2json_int};
const xdr_prim xdr_prim_long = {"long", 8, primLong, 8, NULL, xdr_prim2json_long};
const xdr_prim xdr_prim_string = {"string", sizeof(char *), primString, -1, sizeString,
                                  xdr_prim2json_string};
const xdr_prim xdr_prim_time = {"time_t", sizeof(time_t), primTime, 8, NULL, xdr_prim2json_time};
const xdr_prim xdr_prim_float = {"float", 4, primFloat, 8, NULL, xdr_prim2json_float};
const xdr_prim xdr_prim_opaque = {"opaque", sizeof(opaqueData), primOpaque, -1, sizeOpaque, NULL};
const xdr_prim xdr_prim_double = {"double", 8, primDouble, 8, NULL, xdr_prim2json_double};
const xdr_prim xdr_prim_20char = {"20char", 20, xdr_20char, -1, xdrsize_20char, NULL};
const xdr_prim xdr_prim_1024char = {"1024char", 1024, xdr_1024char, -1, xdrsize_1024char, NULL};

// Primitives with a size function may own memory; the others own none.
static bool ownsMemory(const xdr_prim *prim)
{
    return prim->sizeFunc != NULL;
}

// ---- descriptor shapes -----------------------------------------------------

// What the walks over a decoded or released record need of a descriptor,
// worked out once per descriptor: its size, where each array row finds its
// count, and which fields follow pointers or own memory. Descriptors are
// static, so a shape never goes stale; every record of a long list meets
// the same few.
static const int SHAPE_SINGLE = -1;    // a pointer row: one element
static const int SHAPE_NO_COUNT = -2;  // an array row whose count row is missing or not an int

struct refShape {
    int offset;
    int countAt;               // offset of the count int, or SHAPE_*
    const structinfo *nested;
    const xdr_prim *prim;
};

struct ownedShape {
    int offset;
    const xdr_prim *prim;
};

struct descShape {
    const structinfo *si;
    int nRows;
    int size;
    std::vector<int> countAt;          // per row, as refShape.countAt; -1 for element rows
    std::vector<refShape> refs;        // pointer and array rows in row order
    std::vector<ownedShape> owned;     // element rows whose primitive owns memory
    // Per reference row the shape of its nested descriptor, found on first use.
    std::unique_ptr<std::atomic<const descShape *>[]> nestedShapes;
    // Whether the last record decoded had blocks besides itself; a hint
    // that threads may read and write as they like.
    mutable std::atomic<bool> lastSpread{false};
};

// Shapes live as long as the process, as the static descriptors do, in a
// table that every thread reads without a lock: a shape is built once and
// published into an empty slot. Should the table ever fill, a thread keeps
// the further shapes in a list of its own.
static const size_t SHAPE_SLOTS = 512;
static std::atomic<const descShape *> shapeSlots[SHAPE_SLOTS];
static thread_local std::vector<std::unique_ptr<descShape>> overflowShapes;

static size_t shapeSlot(const void *si)
{
    uintptr_t a = (uintptr_t)si;
    return (size_t)((a >> 3) ^ (a >> 12)) * 0x9E3779B1u & (SHAPE_SLOTS - 1);
}

static int countOffsetOf(const structinfo *si, int nRows, const structinfo *row)
{
    if (row->countField == FIELDTYPE_PTR)
        return SHAPE_SINGLE;
    const structinfo *count = findFieldRow(si, nRows, row->countField);
    if (count == NULL || count->countField != FIELDTYPE_ELEM || count->prim != &xdr_prim_int)
        return SHAPE_NO_COUNT;
    return count->offset;
}

static void buildShape(descShape *s, const structinfo *si)
{
    s->si = si;
    s->nRows = numRows(si);
    s->size = si[s->nRows].offset;
    s->countAt.assign((size_t)s->nRows, SHAPE_SINGLE);
    s->refs.clear();
    s->owned.clear();
    s->nestedShapes.reset();
    for (int r = 0; r < s->nRows; r++) {
        const structinfo *row = &si[r];
        if (isRefRow(row)) {
            s->countAt[(size_t)r] = countOffsetOf(si, s->nRows, row);
            s->refs.push_back({row->offset, s->countAt[(size_t)r], row->nested, row->prim});
        } else if (row->countField == FIELDTYPE_ELEM && row->prim != NULL && ownsMemory(row->prim)) {
            s->owned.push_back({row->offset, row->prim});
        }
    }
    s->nestedShapes.reset(new std::atomic<const descShape *>[s->refs.size() + 1]());
}

static const descShape *shapeOf(const structinfo *si)
{
    descShape *made = NULL;
    size_t at = shapeSlot(si);
    for (size_t probes = 0; probes < SHAPE_SLOTS; probes++, at = (at + 1) & (SHAPE_SLOTS - 1)) {
        const descShape *seen = shapeSlots[at].load(std::memory_order_acquire);
        if (seen == NULL) {
            if (made == NULL) {
                made = new (std::nothrow) descShape;
                if (made == NULL)
                    break;
                buildShape(made, si);
            }
            if (shapeSlots[at].compare_exchange_strong(seen, made, std::memory_order_acq_rel))
                return made;
        }
        if (seen->si == si) {
            delete made;
            return seen;
        }
    }
    for (const auto &kept : overflowShapes)
        if (kept->si == si) {
            delete made;
            return kept.get();
        }
    if (made == NULL) {
        made = new descShape;
        buildShape(made, si);
    }
    overflowShapes.emplace_back(made);
    return made;
}

static bool publishedShape(const descShape *shape)
{
    const descShape *seen = shapeSlots[shapeSlot(shape->si)].load(std::memory_order_acquire);
    for (size_t at = shapeSlot(shape->si), probes = 0; seen != NULL && probes < SHAPE_SLOTS; probes++) {
        if (seen == shape)
            return true;
        at = (at + 1) & (SHAPE_SLOTS - 1);
        seen = shapeSlots[at].load(std::memory_order_acquire);
    }
    return false;
}

// The shape that reference row k of a shape leads to; NULL for rows of
// primitives.
static const descShape *nestedShape(const descShape *shape, size_t k)
{
    const structinfo *nested = shape->refs[k].nested;
    if (nested == NULL)
        return NULL;
    const descShape *n = shape->nestedShapes[k].load(std::memory_order_acquire);
    if (n == NULL) {
        n = shapeOf(nested);
        // Only shapes of the shared table outlive the thread that found them.
        if (publishedShape(n))
            shape->nestedShapes[k].store(n, std::memory_order_release);
    }
    return n;
}

// The shape of an entry's bound descriptor, kept with the entry once bound.
static const descShape *entryShape(const structMetadata *entry)
{
    return entry->shape != NULL ? entry->shape : shapeOf(entry->si);
}

// The element count that a reference row gives for one element.
static int countAtElem(int countAt, const char *elem)
{
    if (countAt == SHAPE_SINGLE)
        return 1;
    if (countAt == SHAPE_NO_COUNT)
        return -1;
    int n;
    memcpy(&n, elem + countAt, sizeof n);
    return n;
}

// ---- block collection ----------------------------------------------------

// The count an array field's element gives, for a descriptor of nRows rows.
static int countedElements(const structinfo *si, int nRows, const structinfo *row, void *elem)
{
    if (si == NULL || row == NULL || elem == NULL || row->countField < 0)
        return -1;
    const structinfo *count = findFieldRow(si, nRows, row->countField);
    if (count == NULL || count->countField != FIELDTYPE_ELEM || count->prim != &xdr_prim_int)
        return -1;
    return *(int *)((char *)elem + count->offset);
}

int getNumArrayElements(const structinfo *si, const structinfo *row, void *elem)
{
    return si != NULL ? countedElements(si, numRows(si), row, elem) : -1;
}

int addJsonField(cJSON **array, cJSON **object, cJSON **item, const char *name, int index,
                 int isArray)
{
    (void)index;
    if (item == NULL || *item == NULL)
        return 0;
    if (isArray && *array == NULL)
        *array = cJSON_CreateArray();
    if (*object == NULL) {
        *object = cJSON_CreateObject();
        if (isArray && *array != NULL && *object != NULL)
            cJSON_AddItemToArray(*array, *object);
    }
    if (*object == NULL || (isArray && *array == NULL)) {
        cJSON_Delete(*item);
    } else {
        cJSON_AddItemToObject(*object, name, *item);
    }
    *item = NULL;
    return 0;
}

// Walks elements from .. count-1 of a record block.
static int collectRecords(char *mem, const structinfo *si, int from, int count, hTab *tab,
                          int *lastId, cJSON **json, int isArray)
{
    int unit = recordSize(si);
    cJSON *array = NULL, *object = NULL;
    for (int i = from; i < count; i++) {
        char *elem = mem + (size_t)i * (size_t)unit;
        // A single element shows one object; only arrays show more.
        bool wantJson = json != NULL && (isArray || i == 0);
        if (isArray)
            object = NULL;
        for (const structinfo *row = si; row->countField != FIELDTYPE_END; row++) {
            void *field = elem + row->offset;
            if (row->countField == FIELDTYPE_ELEM) {
                if (wantJson && row->prim != NULL && row->prim->jsonFunc != NULL) {
                    cJSON *item = row->prim->jsonFunc(field);
                    addJsonField(&array, &object, &item, row->name, i, isArray);
                }
                continue;
            }
            void *target = *(void **)field;
            if (target == NULL)
                continue;
            int n = row->countField == FIELDTYPE_PTR ? 1 : getNumArrayElements(si, row, elem);
            cJSON *child = NULL;
            if (collectComplex2(target, row->nested, row->prim, n, tab, lastId,
                                wantJson ? &child : NULL, row->countField >= 0) != 0) {
                cJSON_Delete(isArray ? array : object);
                return -1;
            }
            if (wantJson)
                addJsonField(&array, &object, &child, row->name, i, isArray);
        }
    }
    if (json != NULL)
        *json = isArray ? array : object;
    return 0;
}

static cJSON *primitiveJson(char *mem, const xdr_prim *prim, int count, int isArray)
{
    if (prim->jsonFunc == NULL)
        return NULL;
    if (!isArray)
        return prim->jsonFunc(mem);
    cJSON *array = cJSON_CreateArray();
    for (int i = 0; array != NULL && i < count; i++) {
        cJSON *item = prim->jsonFunc(mem + (size_t)i * (size_t)prim->size);
        if (item != NULL)
            cJSON_AddItemToArray(array, item);
    }
    return array;
}

int collectComplex2(void *mem, const structinfo *si, const xdr_prim *prim, int count,
                    hTab *blockTab, int *lastId, cJSON **json, int isArray)
{
    if (json != NULL)
        *json = NULL;
    if (mem == NULL || blockTab == NULL || lastId == NULL)
        return -1;
    bool isNew = false;
    recordBlock *rb = (recordBlock *)addOwned(blockTab, ptrKey("", mem).text, sizeof(recordBlock), &isNew);
    if (rb == NULL)
        return -1;
    if (!isNew) {
        // Met again through a field that counts more of its elements: the
        // block holds them all, so it is sent, shown and released whole,
        // and the pointers of the further elements are followed now.
        if (count <= rb->count || rb->si != si || rb->prim != prim)
            return 0;
        int from = rb->count > 0 ? rb->count : 0;
        rb->count = count;
        return si != NULL ? collectRecords((char *)mem, si, from, count, blockTab, lastId, NULL, 1) : 0;
    }
    *rb = {++*lastId, mem, 0, si, prim, count};
    if (si != NULL)
        return collectRecords((char *)mem, si, 0, count, blockTab, lastId, json, isArray);
    if (prim != NULL && json != NULL)
        *json = primitiveJson((char *)mem, prim, count, isArray);
    return 0;
}

static hTab *newTable()
{
    hTab *tab = (hTab *)calloc(1, sizeof(hTab));
    if (tab == NULL)
        return NULL;
    h_initTab_(tab, XDRC_TABLE_SLOTS);
    if (!h_tabReady_(tab)) {
        free(tab);
        return NULL;
    }
    return tab;
}

void xdr_destroyMapTab(hTab **blockTab)
{
    if (blockTab == NULL || *blockTab == NULL)
        return;
    h_delTab_(*blockTab);
    free(*blockTab);
    *blockTab = NULL;
}

int collectComplex(void *record, const structinfo *si, hTab **blockTab, cJSON **json)
{
    if (json != NULL)
        *json = NULL;
    hTab *tab = newTable();
    if (tab == NULL)
        return -1;
    int lastId = -1;
    if (collectComplex2(record, si, NULL, 1, tab, &lastId, json, 0) != 0) {
        xdr_destroyMapTab(&tab);
        return -1;
    }
    if (blockTab != NULL)
        *blockTab = tab;
    else
        xdr_destroyMapTab(&tab);
    return 0;
}

// ---- release ---------------------------------------------------------------

// Releases what elements from .. to-1 of a record block own.
static void releaseOwned(char *base, int from, int to, const descShape *shape)
{
    size_t unit = (size_t)shape->size;
    for (const ownedShape &f : shape->owned) {
        // Strings are most of what records own. Two rows may name one
        // member, so a released one is cleared at once.
        if (f.prim == &xdr_prim_string) {
            for (int i = from; i < to; i++) {
                char **field = (char **)(base + (size_t)i * unit + f.offset);
                free(*field);
                *field = NULL;
            }
            continue;
        }
        XDR fx = freeStream();
        for (int i = from; i < to; i++)
            f.prim->xdrFunc(&fx, base + (size_t)i * unit + f.offset, 0);
    }
}

// Releases what the elements own; zero: the block stays, and is zeroed.
static void releaseContents(void *mem, int count, const descShape *shape, const xdr_prim *prim, bool zero)
{
    if (mem == NULL || count <= 0 || (shape == NULL) == (prim == NULL))
        return;
    char *base = (char *)mem;
    size_t unit;
    if (shape != NULL) {
        unit = (size_t)shape->size;
        releaseOwned(base, 0, count, shape);
    } else {
        unit = (size_t)prim->size;
        if (ownsMemory(prim)) {
            XDR fx = freeStream();
            for (int i = 0; i < count; i++)
                prim->xdrFunc(&fx, base + (size_t)i * unit, 0);
        }
    }
    if (zero)
        memset(mem, 0, unit * (size_t)count);
}

void freeRecordContents(void *mem, int count, const structinfo *si, const xdr_prim *prim)
{
    if (mem == NULL || count <= 0 || (si == NULL) == (prim == NULL))
        return;
    releaseContents(mem, count, si != NULL ? shapeOf(si) : NULL, prim, true);
}

// Whether a record points to no block: then its own members are all there
// is to release, and no walk over shared blocks is needed.
static bool pointsNowhere(const void *record, const descShape *shape)
{
    for (const refShape &r : shape->refs)
        if (*(void *const *)((const char *)record + r.offset) != NULL)
            return false;
    return true;
}

// ---- the blocks a record reaches -------------------------------------------

// Every block reachable from a record, each once with the most elements any
// field counts of it, found by address. The release and the check of a
// decoded record walk every record they meet: an open-addressed set of
// addresses does that without an allocation per block. The walk keeps its
// own work list, so a long chain of blocks cannot deepen the stack.
struct reachWork {
    int block, from, to;
};

struct reachSet {
    std::vector<recordBlock> blocks;  // in order of first reach; blockId 0 is the record
    std::vector<const descShape *> shapes;  // per block, NULL for primitive blocks
    std::vector<int> slots;           // 1 + index into blocks, 0 for a free slot; empty while few
    std::vector<reachWork> work;
};

// Room that the walks over one record take, kept for the next record: a
// long list decodes and releases one record after another. A walk that
// starts while another holds the room takes room of its own.
// The room of its own is only made when needed: every record takes a walk.
template <typename T>
struct keptRoom {
    std::optional<T> own;
    T *room;
    bool *held;
    keptRoom(T &kept, bool &busy) : room(&kept), held(busy ? NULL : &busy)
    {
        if (held != NULL) {
            *held = true;
        } else {
            own.emplace();
            room = &*own;
        }
    }
    ~keptRoom()
    {
        if (held != NULL)
            *held = false;
    }
    keptRoom(const keptRoom &) = delete;
    keptRoom &operator=(const keptRoom &) = delete;
};

static thread_local reachSet keptReach;
static thread_local bool keptReachBusy = false;

static size_t addressSlot(const void *mem, size_t mask)
{
    uintptr_t a = (uintptr_t)mem;
    return (size_t)((a >> 4) ^ (a >> 16)) * 0x9E3779B1u & mask;
}

// Records of the engine reach a handful of blocks: up to this many are
// found by a look over the blocks, which costs less than hashing them.
static const size_t REACH_LINEAR = 16;

static int findReached(const reachSet &set, const void *mem)
{
    if (set.slots.empty()) {
        for (size_t i = 0; i < set.blocks.size(); i++)
            if (set.blocks[i].mem == mem)
                return (int)i;
        return -1;
    }
    size_t mask = set.slots.size() - 1;
    for (size_t at = addressSlot(mem, mask);; at = (at + 1) & mask) {
        int i = set.slots[at] - 1;
        if (i < 0 || set.blocks[(size_t)i].mem == mem)
            return i;
    }
}

static void placeReached(reachSet &set, int index)
{
    size_t mask = set.slots.size() - 1;
    size_t at = addressSlot(set.blocks[(size_t)index].mem, mask);
    while (set.slots[at] != 0)
        at = (at + 1) & mask;
    set.slots[at] = index + 1;
}

// Adds a block not yet in the set; past the few that are looked over, the
// slots stay at most half full.
static void addReached(reachSet &set, const recordBlock &b, const descShape *shape)
{
    set.blocks.push_back(b);
    set.shapes.push_back(shape);
    if (set.blocks.size() <= REACH_LINEAR)
        return;
    if (set.blocks.size() * 2 > set.slots.size()) {
        set.slots.assign(std::max(set.slots.size() * 2, 4 * REACH_LINEAR), 0);
        for (size_t i = 0; i < set.blocks.size(); i++)
            placeReached(set, (int)i);
    } else {
        placeReached(set, (int)set.blocks.size() - 1);
    }
}

static void reachBlock(reachSet &set, std::vector<reachWork> &work, void *mem, const structinfo *si,
                       const descShape *shape, const xdr_prim *prim, int count)
{
    int i = findReached(set, mem);
    if (i < 0) {
        addReached(set, {(int)set.blocks.size(), mem, 0, si, prim, count}, shape);
        if (si != NULL)
            work.push_back({(int)set.blocks.size() - 1, 0, count});
        return;
    }
    // Met again through a field that counts more of its elements: the
    // block holds them all, and the pointers of the further elements are
    // followed now.
    recordBlock &b = set.blocks[(size_t)i];
    if (count <= b.count || b.si != si || b.prim != prim)
        return;
    int from = b.count > 0 ? b.count : 0;
    b.count = count;
    if (si != NULL)
        work.push_back({i, from, count});
}

// release: what the record blocks' elements own is released as soon as
// their pointers have been followed, so that no second pass visits them.
static void reachFrom(reachSet &set, void *record, const structinfo *si, bool release)
{
    std::vector<reachWork> &work = set.work;
    work.clear();
    set.blocks.clear();
    set.shapes.clear();
    set.slots.clear();
    work.reserve(REACH_LINEAR);
    set.blocks.reserve(REACH_LINEAR);
    set.shapes.reserve(REACH_LINEAR);
    reachBlock(set, work, record, si, shapeOf(si), NULL, 1);
    while (!work.empty()) {
        reachWork w = work.back();
        work.pop_back();
        const descShape *shape = set.shapes[(size_t)w.block];
        char *mem = (char *)set.blocks[(size_t)w.block].mem;
        size_t unit = (size_t)shape->size;
        for (int e = w.from; e < w.to; e++) {
            char *elem = mem + (size_t)e * unit;
            for (size_t k = 0; k < shape->refs.size(); k++) {
                const refShape &r = shape->refs[k];
                void *target = *(void **)(elem + r.offset);
                if (target != NULL)
                    reachBlock(set, work, target, r.nested, nestedShape(shape, k), r.prim,
                               countAtElem(r.countAt, elem));
            }
        }
        if (release)
            releaseOwned(mem, w.from, w.to, shape);
    }
}

void freeComplex(void *record, const structinfo *si, int unused)
{
    (void)unused;
    if (record == NULL || si == NULL)
        return;
    if (pointsNowhere(record, shapeOf(si))) {
        freeRecordContents(record, 1, si, NULL);
        return;
    }
    keptRoom<reachSet> room(keptReach, keptReachBusy);
    reachSet &set = *room.room;
    reachFrom(set, record, si, true);
    // The walk has released what record blocks own; blocks of primitives
    // are released here. Only the record itself, block 0, outlives its
    // release, zeroed over every element any field counts of it.
    for (size_t i = 1; i < set.blocks.size(); i++) {
        const recordBlock &b = set.blocks[i];
        if (b.si == NULL)
            releaseContents(b.mem, b.count, NULL, b.prim, false);
        free(b.mem);
    }
    memset(record, 0, (size_t)set.shapes[0]->size * (size_t)set.blocks[0].count);
}

bool_t xdrfree_complex(void *record, const structinfo *si)
{
    XDR fx = freeStream();
    xdr_complex(&fx, record, si);
    return TRUE;
}

// ---- metadata --------------------------------------------------------------

// What the type table of createMetadata holds per type.
struct typeRef {
    const structinfo *si;
    const xdr_prim *prim;
    int id;
};

static int addType(hTab *typeTab, const structinfo *si, const xdr_prim *prim, bool *isNewOut)
{
    tableKey key = si != NULL ? ptrKey("s:", si) : ptrKey("p:", prim);
    typeRef *ref = (typeRef *)addOwned(typeTab, key.text, sizeof(typeRef), isNewOut);
    if (ref == NULL)
        return -1;
    if (*isNewOut)
        *ref = {si, prim, -1};
    return 0;
}

int collectStructForMetadata(const structinfo *si, hTab *typeTab)
{
    if (si == NULL || typeTab == NULL)
        return -1;
    bool isNew = false;
    if (addType(typeTab, si, NULL, &isNew) != 0)
        return -1;
    if (!isNew)
        return 0;
    for (const structinfo *row = si; row->countField != FIELDTYPE_END; row++) {
        if (!isRefRow(row))
            continue;
        if (row->prim != NULL) {
            if (addType(typeTab, NULL, row->prim, &isNew) != 0)
                return -1;
        } else if (row->nested == NULL || collectStructForMetadata(row->nested, typeTab) != 0) {
            return -1;
        }
    }
    return 0;
}

void freeMetadata(int count, structMetadata **table)
{
    if (table == NULL || *table == NULL)
        return;
    // fieldIds heads the one allocation that also holds kinds and refs
    // (see allocFields).
    for (int i = 0; i < count; i++) {
        free((*table)[i].fieldIds);
        free((*table)[i].localRows);
    }
    free(*table);
    *table = NULL;
}

// The three arrays of an entry share one allocation; its local rows have
// their own.
static bool allocFields(structMetadata *e, int n)
{
    e->numFields = n;
    if (n <= 0)
        return true;
    e->fieldIds = (int *)calloc(3 * (size_t)n, sizeof(int));
    e->localRows = (const structinfo **)calloc((size_t)n, sizeof(const structinfo *));
    if (e->fieldIds == NULL || e->localRows == NULL)
        return false;
    e->kinds = e->fieldIds + n;
    e->refs = e->kinds + n;
    return true;
}

static int typeId(hTab *typeTab, const structinfo *si, const xdr_prim *prim)
{
    hEnt *ent = h_getEnt_(typeTab, (si != NULL ? ptrKey("s:", si) : ptrKey("p:", prim)).text);
    return ent != NULL ? ((typeRef *)ent->data)->id : -1;
}

// Fills the fields of one record-type entry from its descriptor.
static int describeRecord(structMetadata *e, hTab *typeTab)
{
    const structinfo *si = e->si;
    int n = numRows(si);
    if (!allocFields(e, n))
        return -1;
    for (int j = 0; j < n; j++) {
        const structinfo *row = &si[j];
        e->fieldIds[j] = row->fieldIndex;
        e->refs[j] = -1;
        e->localRows[j] = row;
        if (isRefRow(row)) {
            if ((row->prim != NULL) == (row->nested != NULL))
                return -1;
            e->kinds[j] = XDRC_KIND_REF;
            e->refs[j] = typeId(typeTab, row->nested, row->prim);
        } else if (row->prim == NULL || row->nested != NULL) {
            zo_syslog(LOG_DEBUG, "%s: field <%s> of type FIELDTYPE_ELEM must reference a primitive, "
                      "and not reference STRUCTINFO", "createMetadata", row->name);
            return -1;
        } else if (row->prim == &xdr_prim_string) {
            e->kinds[j] = XDRC_KIND_STRING;
        } else if (row->prim->sizeFunc == NULL) {
            e->kinds[j] = row->prim->wireSize;
        } else {
            e->kinds[j] = XDRC_KIND_VARSIZE;
        }
    }
    return 0;
}

int createMetadata(const structinfo *si, int *count, structMetadata **table)
{
    if (si == NULL || count == NULL || table == NULL)
        return -1;
    hTab types;
    h_initTab_(&types, XDRC_TABLE_SLOTS);
    if (!h_tabReady_(&types))
        return -1;
    int n = 0;
    structMetadata *entries = NULL;
    int rc = collectStructForMetadata(si, &types);
    if (rc == 0) {
        n = types.numEnts;
        entries = (structMetadata *)calloc((size_t)n, sizeof(structMetadata));
        rc = entries != NULL ? 0 : -1;
    }
    if (rc == 0) {
        int next = 1;
        hTabIter iter;
        for (hEnt *ent = h_firstEnt_(&types, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
            typeRef *ref = (typeRef *)ent->data;
            ref->id = ref->si == si ? 0 : next++;
            entries[ref->id].id = ref->id;
            entries[ref->id].si = ref->si;
            entries[ref->id].prim = ref->prim;
        }
        for (int i = 0; rc == 0 && i < n; i++)
            if (entries[i].si != NULL)
                rc = describeRecord(&entries[i], &types);
    }
    h_delTab_(&types);
    if (rc != 0) {
        freeMetadata(n, &entries);
        return -1;
    }
    *count = n;
    *table = entries;
    return 0;
}

// The (fieldId, kind, ref) triples of one entry, straight from the
// stream's buffer when it holds them contiguously.
static bool codeTriples(XDR *xdrs, structMetadata *e, int n)
{
    if (n <= 0)
        return true;
    int32_t *buf = xdr_inline(xdrs, (u_int)(12 * (int64_t)n));
    if (buf != NULL && xdrs->x_op == XDR_ENCODE) {
        for (int j = 0; j < n; j++) {
            xdrInlinePut_(buf, 3 * j, e->fieldIds[j]);
            xdrInlinePut_(buf, 3 * j + 1, e->kinds[j]);
            xdrInlinePut_(buf, 3 * j + 2, e->refs[j]);
        }
        return true;
    }
    if (buf != NULL) {
        for (int j = 0; j < n; j++) {
            e->fieldIds[j] = xdrInlineGet_(buf, 3 * j);
            e->kinds[j] = xdrInlineGet_(buf, 3 * j + 1);
            e->refs[j] = xdrInlineGet_(buf, 3 * j + 2);
        }
    } else {
        for (int j = 0; j < n; j++)
            if (!xdrInt_(xdrs, &e->fieldIds[j]) || !xdrInt_(xdrs, &e->kinds[j]) ||
                !xdrInt_(xdrs, &e->refs[j]))
                return false;
    }
    if (xdrs->x_op != XDR_DECODE)
        return true;
    // A fixed frame spans whole words; any other size would leave the
    // stream off its word boundary for every field after it.
    for (int j = 0; j < n; j++)
        if (e->kinds[j] > 0 && e->kinds[j] % BYTES_PER_XDR_UNIT != 0)
            return false;
    return true;
}

bool_t xdr_structMetadata(XDR *xdrs, int *count, structMetadata **table)
{
    if (xdrs == NULL || count == NULL || table == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeMetadata(*count, table);
        return TRUE;
    }
    bool decoding = xdrs->x_op == XDR_DECODE;
    if (decoding)
        *table = NULL;
    if (!xdrInt_(xdrs, count))
        return FALSE;
    if (*count == 0)
        return TRUE;
    if (decoding) {
        // Every entry takes at least its id and field count on the wire.
        if (*count < 0 || !streamHolds(xdrs, 8 * (int64_t)*count))
            return FALSE;
        *table = (structMetadata *)calloc((size_t)*count, sizeof(structMetadata));
        if (*table == NULL)
            return FALSE;
    }
    for (int i = 0; i < *count; i++) {
        structMetadata *e = &(*table)[i];
        int n = e->numFields;
        if (!xdrInt_(xdrs, &e->id) || !xdrInt_(xdrs, &n))
            return FALSE;
        if (decoding) {
            if (n < 0 || !streamHolds(xdrs, 12 * (int64_t)n) || !allocFields(e, n))
                return FALSE;
        }
        if (!codeTriples(xdrs, e, n))
            return FALSE;
    }
    return TRUE;
}

int xdrsize_structMetadata(int count, structMetadata *table)
{
    int64_t size = 4;
    for (int i = 0; table != NULL && i < count; i++)
        size += 8 + 12 * (int64_t)table[i].numFields;
    return clampSize(size);
}

// Binds one entry; records whose fields reference further types come back
// through the work list, so a long chain of received types cannot deepen
// the stack.
void mapMetadataToStruct(int count, structMetadata *table, const xdr_prim *prim,
                         const structinfo *si, int id)
{
    struct binding {
        const xdr_prim *prim;
        const structinfo *si;
        int id;
    };
    // Most records reference a handful of types: the stack starts inline.
    binding inlineWork[16];
    std::vector<binding> spill;
    int depth = 0;
    auto push = [&](binding b) {
        if (depth < 16)
            inlineWork[depth] = b;
        else
            spill.push_back(b);
        depth++;
    };
    push({prim, si, id});
    while (depth > 0) {
        depth--;
        binding b;
        if (depth >= 16) {
            b = spill.back();
            spill.pop_back();
        } else {
            b = inlineWork[depth];
        }
        if (table == NULL || b.id < 0 || b.id >= count)
            continue;
        structMetadata *e = &table[b.id];
        // The first binding wins; a conflicting later one is left out, and
        // references that expect it are refused when decoded.
        if (e->si != NULL || e->prim != NULL)
            continue;
        if (b.prim != NULL) {
            e->prim = b.prim;
            continue;
        }
        if (b.si == NULL)
            continue;
        e->si = b.si;
        const descShape *shape = shapeOf(b.si);
        e->shape = publishedShape(shape) ? shape : NULL;
        int nRows = numRows(b.si);
        for (int j = 0; j < e->numFields; j++) {
            const structinfo *row = findFieldRow(b.si, nRows, e->fieldIds[j]);
            e->localRows[j] = row;
            if (row != NULL && isRefRow(row))
                push({row->prim, row->nested, e->refs[j]});
        }
    }
}

static structMetadata *entryFor(int count, structMetadata *table, const structinfo *si,
                                const xdr_prim *prim)
{
    for (int i = 0; i < count; i++)
        if (table[i].si == si && table[i].prim == prim)
            return &table[i];
    return NULL;
}

// ---- block contents --------------------------------------------------------

static int64_t contentsEstimate(void *mem, int count, structMetadata *entry)
{
    if (mem == NULL || entry == NULL || count <= 0 || (entry->si == NULL) == (entry->prim == NULL))
        return 0;
    char *base = (char *)mem;
    int64_t size = 0;
    if (entry->prim != NULL) {
        const xdr_prim *prim = entry->prim;
        if (prim->sizeFunc == NULL)
            return (int64_t)prim->wireSize * count;
        for (int i = 0; i < count; i++)
            size += prim->sizeFunc(base + (size_t)i * (size_t)prim->size);
        return size;
    }
    size_t unit = (size_t)recordSize(entry->si);
    for (int i = 0; i < count; i++) {
        char *elem = base + (size_t)i * unit;
        for (int j = 0; j < entry->numFields; j++) {
            const structinfo *row = rowOf(entry, j);
            int kind = entry->kinds[j];
            if (kind == XDRC_KIND_STRING)
                size += row != NULL ? xdrsize_STRING_((char **)(elem + row->offset)) : 4;
            else if (kind == XDRC_KIND_VARSIZE)
                size += 4 + (row != NULL && row->prim != NULL && row->prim->sizeFunc != NULL
                                 ? row->prim->sizeFunc(elem + row->offset) : 0);
            else if (kind > 0)
                size += kind;
        }
    }
    return size;
}

int xdrsize_recordContents(void *mem, int count, structMetadata *entry)
{
    return clampSize(contentsEstimate(mem, count, entry));
}

// A reference field just decoded, checked once its element is complete.
struct decodedRef {
    const structinfo *row;
    void **field;
    const recordBlock *target;
};

// Blocks of a decode known to be reached whole from the record: the record,
// and every block that such a block's field points to with all its elements
// counted. When that covers every block, no walk has to look for blocks to
// release. The pointers met are kept as (from, to) block indexes; blocks
// may come in any order, so the marks follow them after the last block.
struct reachedWhole {
    const recordBlock *base;                   // the decode's blocks
    std::vector<std::pair<int, int>> *whole;   // pointers that count all of their block
    int from;                                  // the block being decoded
};

// An array field may not count more elements than its block holds; an
// offending pointer is cleared so that no walk runs past the block.
static bool checkRefs(const descShape *shape, char *elem, std::vector<decodedRef> &refs,
                      const reachedWhole *whole)
{
    bool ok = true;
    for (const decodedRef &r : refs) {
        if (*r.field != r.target->mem)
            continue;
        int n = countAtElem(shape->countAt[(size_t)(r.row - shape->si)], elem);
        if (n > r.target->count) {
            *r.field = NULL;
            ok = false;
        } else if (whole != NULL && n == r.target->count) {
            whole->whole->push_back({whole->from, (int)(r.target - whole->base)});
        }
    }
    refs.clear();
    return ok;
}

// The blocks a decode has allocated, in order of id.
typedef std::vector<recordBlock> decodedBlocks;

static const recordBlock *searchedBlock(const decodedBlocks &blocks, int id)
{
    auto at = std::lower_bound(blocks.begin(), blocks.end(), id,
                               [](const recordBlock &b, int want) { return b.blockId < want; });
    return at != blocks.end() && at->blockId == id ? &*at : NULL;
}

static inline const recordBlock *decodedBlock(const decodedBlocks &blocks, int id)
{
    // Writers number their blocks 0 .. n-1 and send them all: the id is
    // then the block's index.
    if (id >= 0 && (size_t)id < blocks.size() && blocks[(size_t)id].blockId == id)
        return &blocks[(size_t)id];
    return searchedBlock(blocks, id);
}

// Where a reference finds its block: the encoder's table by address, or
// the decoder's blocks by id (the table by id when a caller brings one).
struct blockLookup {
    hTab *tab;
    const decodedBlocks *byId;
    const reachedWhole *whole;
};

static bool resolveReference(const structinfo *row, void **field, int ref, const blockLookup &blocks,
                             std::vector<decodedRef> &refs);

static bool codeReference(XDR *xdrs, const structinfo *row, void **field, const blockLookup &blocks,
                          std::vector<decodedRef> &refs)
{
    hTab *blockTab = blocks.tab;
    int ref = -1;
    if (xdrs->x_op == XDR_ENCODE) {
        if (*field != NULL) {
            hEnt *ent = h_getEnt_(blockTab, ptrKey("", *field).text);
            if (ent == NULL)
                return false;
            ref = ((recordBlock *)ent->data)->blockId;
        }
        return xdrInt_(xdrs, &ref);
    }
    if (!xdrInt_(xdrs, &ref))
        return false;
    return ref == -1 || resolveReference(row, field, ref, blocks, refs);
}

// Points a decoded reference field at the block of id ref.
static bool resolveReference(const structinfo *row, void **field, int ref, const blockLookup &blocks,
                             std::vector<decodedRef> &refs)
{
    hTab *blockTab = blocks.tab;
    const recordBlock *target;
    if (blocks.byId != NULL) {
        target = decodedBlock(*blocks.byId, ref);
    } else {
        hEnt *ent = h_getEnt_(blockTab, idKey(ref).text);
        target = ent != NULL ? (const recordBlock *)ent->data : NULL;
    }
    if (target == NULL || target->si != row->nested || target->prim != row->prim || target->count < 1)
        return false;
    *field = target->mem;
    refs.push_back({row, field, target});
    return true;
}

// Bytes that a fixed primitive's XDR routine writes, -1 when they vary.
static int exactXdrBytes(const xdr_prim *prim)
{
    if (prim == &xdr_prim_int)
        return 4;
    if (prim == &xdr_prim_long || prim == &xdr_prim_double)
        return 8;
    return -1;
}

// One field of a record element, framed by its received kind.
static bool codeField(XDR *xdrs, char *elem, const structinfo *row, int kind, const blockLookup &blocks,
                      std::vector<decodedRef> &refs)
{
    bool decoding = xdrs->x_op == XDR_DECODE;
    void *field = row != NULL ? elem + row->offset : NULL;
    if (kind == XDRC_KIND_STRING) {
        if (row != NULL && row->countField == FIELDTYPE_ELEM && row->prim == &xdr_prim_string) {
            if (decoding) {
                free(*(char **)field);
                *(char **)field = NULL;
            }
            return xdr_STRING_(xdrs, (char **)field);
        }
        if (!decoding)
            return false;
        char *unknown = NULL;
        bool ok = xdr_STRING_(xdrs, &unknown);
        free(unknown);
        return ok;
    }
    if (kind < XDRC_KIND_STRING)
        return false;
    if (kind == XDRC_KIND_VARSIZE) {
        if (decoding) {
            if (!xdrInt_(xdrs, &kind) || kind < 0 || kind % BYTES_PER_XDR_UNIT != 0)
                return false;
        } else {
            if (row == NULL || row->prim == NULL || row->prim->sizeFunc == NULL)
                return false;
            kind = row->prim->sizeFunc(field);
            if (!xdrInt_(xdrs, &kind))
                return false;
        }
    }
    // A value whose XDR form fills its frame needs no move over padding.
    bool exact = row != NULL && (row->countField == FIELDTYPE_ELEM ? exactXdrBytes(row->prim) == kind
                                                                    : kind == XDRC_KIND_REF);
    u_int pos = exact ? 0 : xdr_getpos(xdrs);
    if (row == NULL) {
        if (!decoding)
            return false;
    } else if (row->countField == FIELDTYPE_ELEM) {
        if (row->prim == NULL)
            return false;
        if (decoding && ownsMemory(row->prim)) {
            XDR fx = freeStream();
            row->prim->xdrFunc(&fx, field, 0);
        }
        if (!row->prim->xdrFunc(xdrs, field, 0))
            return false;
    } else if (!codeReference(xdrs, row, (void **)field, blocks, refs)) {
        return false;
    }
    return exact || seekFrom(xdrs, pos, kind);
}

// The contents of a block whose stream, memory, count and entry are known
// good: the decode has checked them for every block it reads.
static bool codeCheckedContents(XDR *xdrs, void *mem, int count, structMetadata *entry,
                                const blockLookup &blocks, std::vector<decodedRef> &refs)
{
    char *base = (char *)mem;
    if (entry->prim != NULL) {
        const xdr_prim *prim = entry->prim;
        for (int i = 0; i < count; i++)
            if (!prim->xdrFunc(xdrs, base + (size_t)i * (size_t)prim->size, 0))
                return FALSE;
        return TRUE;
    }
    const descShape *shape = entryShape(entry);
    size_t unit = (size_t)shape->size;
    bool decoding = xdrs->x_op == XDR_DECODE;
    // The words of a memory stream are read with no look at its kind each:
    // it is the same stream for the whole block.
    bool inMem = decoding && xdrMemDecoding_(xdrs);
    auto word = [xdrs, inMem](int *value) {
        if (!inMem)
            return xdrInt_(xdrs, value);
        xdrMemIn_ m = xdrMemIn(xdrs);
        bool_t ok = xdrInt_(m, value);
        xdrMemSync_(m);
        return ok;
    };
    for (int i = 0; i < count; i++) {
        char *elem = base + (size_t)i * unit;
        bool ok = true;
        for (int j = 0; ok && j < entry->numFields; j++) {
            const structinfo *row = rowOf(entry, j);
            int kind = entry->kinds[j];
            // Ints and references fill their 4-byte frames: most fields
            // a reader meets take no more than their word.
            if (decoding && row != NULL && kind == XDRC_KIND_REF) {
                if (row->countField == FIELDTYPE_ELEM && row->prim == &xdr_prim_int) {
                    ok = word((int *)(elem + row->offset));
                    continue;
                }
                if (isRefRow(row)) {
                    // Most references of a record are absent (-1).
                    int ref;
                    ok = word(&ref) &&
                         (ref == -1 || resolveReference(row, (void **)(elem + row->offset), ref, blocks, refs));
                    continue;
                }
            }
            ok = codeField(xdrs, elem, row, kind, blocks, refs);
        }
        if (!checkRefs(shape, elem, refs, blocks.whole) || !ok)
            return FALSE;
    }
    return TRUE;
}

static bool codeContents(XDR *xdrs, void *mem, int count, structMetadata *entry, const blockLookup &blocks,
                         std::vector<decodedRef> &refs)
{
    if (xdrs == NULL || (xdrs->x_op != XDR_ENCODE && xdrs->x_op != XDR_DECODE) || mem == NULL ||
        count < 0 || entry == NULL || (entry->si == NULL) == (entry->prim == NULL))
        return FALSE;
    return codeCheckedContents(xdrs, mem, count, entry, blocks, refs);
}

bool_t xdr_recordContents(XDR *xdrs, void *mem, int count, structMetadata *entry, hTab *blockTab)
{
    std::vector<decodedRef> refs;
    return codeContents(xdrs, mem, count, entry, {blockTab, NULL, NULL}, refs);
}

// ---- block section ---------------------------------------------------------

static bool writeBlockHeader(XDR *xdrs, int blockId, int metaId, int count, int len)
{
    return xdrInt_(xdrs, &blockId) && xdrInt_(xdrs, &metaId) && xdrInt_(xdrs, &count) &&
           xdrInt_(xdrs, &len);
}

bool_t encodeComplex(XDR *xdrs, void *record, const structinfo *si, int count,
                     structMetadata *table, hTab *blockTab)
{
    if (xdrs == NULL || record == NULL || si == NULL || table == NULL)
        return FALSE;
    bool fromCaller = blockTab != NULL;
    hTab *tab = blockTab;
    if (tab == NULL && collectComplex(record, si, &tab, NULL) != 0)
        return FALSE;
    // Blocks go out in id order, which the ids 0 .. n-1 make a direct index.
    std::vector<recordBlock *> blocks((size_t)tab->numEnts, NULL);
    bool ok = true;
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(tab, &iter); ok && ent != NULL; ent = h_nextEnt_(&iter)) {
        recordBlock *rb = (recordBlock *)ent->data;
        if (rb->blockId < 0 || (size_t)rb->blockId >= blocks.size() || blocks[rb->blockId] != NULL)
            ok = false;
        else
            blocks[rb->blockId] = rb;
    }
    for (size_t b = 0; ok && b < blocks.size(); b++) {
        recordBlock *rb = blocks[b];
        structMetadata *entry = entryFor(count, table, rb->si, rb->prim);
        if (entry == NULL) {
            ok = false;
            break;
        }
        int len = fromCaller && rb->contentSize > 0 ? rb->contentSize
                                                    : xdrsize_recordContents(rb->mem, rb->count, entry);
        if (len < 1 || !writeBlockHeader(xdrs, rb->blockId, entry->id, rb->count, len)) {
            ok = false;
            break;
        }
        u_int pos = xdr_getpos(xdrs);
        ok = xdr_recordContents(xdrs, rb->mem, rb->count, entry, tab) && seekFrom(xdrs, pos, len);
    }
    if (!fromCaller)
        xdr_destroyMapTab(&tab);
    return ok && writeBlockHeader(xdrs, XDRC_END_ID, XDRC_END_ID, XDRC_END_ID, XDRC_END_ID);
}

// Least number of wire bytes of one element of an entry's type; a block
// whose count does not fit its length this way is refused before any
// memory is allocated for it.
static int64_t minElementWire(structMetadata *entry)
{
    if (entry->prim != NULL)
        return 4;
    if (entry->minWire > 0)
        return entry->minWire;
    int64_t n = 0;
    for (int j = 0; j < entry->numFields; j++)
        n += entry->kinds[j] < 0 ? 4 : entry->kinds[j];
    entry->minWire = n > 0 ? n : 1;
    return entry->minWire;
}

struct blockHeader {
    int blockId, metaId, count, len;
};

static bool readHeader(XDR *xdrs, blockHeader *h, int count)
{
    // Every block takes two header reads: the four words in one step where
    // the stream's buffer shows them.
    const char *run = xdrWordsIn_(xdrs, XDRC_BLOCK_HEADER_SIZE / BYTES_PER_XDR_UNIT);
    const int32_t *words = run == NULL ? xdr_inline(xdrs, XDRC_BLOCK_HEADER_SIZE) : NULL;
    if (run != NULL) {
        h->blockId = (int)xdrWordAt_(run, 0);
        h->metaId = (int)xdrWordAt_(run, 1);
        h->count = (int)xdrWordAt_(run, 2);
        h->len = (int)xdrWordAt_(run, 3);
    } else if (words != NULL) {
        h->blockId = xdrInlineGet_(words, 0);
        h->metaId = xdrInlineGet_(words, 1);
        h->count = xdrInlineGet_(words, 2);
        h->len = xdrInlineGet_(words, 3);
    } else if (!xdrInt_(xdrs, &h->blockId) || !xdrInt_(xdrs, &h->metaId) || !xdrInt_(xdrs, &h->count) ||
               !xdrInt_(xdrs, &h->len)) {
        return false;
    }
    if (h->blockId == XDRC_END_ID)
        return true;
    // Contents span whole words, as the writer's estimates always do.
    return h->metaId >= 0 && h->metaId < count && h->len >= 0 && h->len % BYTES_PER_XDR_UNIT == 0 &&
           h->count >= 0;
}

// Reads the next block header: 1 with the block's entry and the position
// of its contents, 0 at the terminator, -1 on a bad or short header.
static int nextBlock(XDR *xdrs, int count, structMetadata *table, blockHeader *h,
                     structMetadata **entry, streamMark *pos)
{
    if (!readHeader(xdrs, h, count))
        return -1;
    if (h->blockId == XDRC_END_ID)
        return 0;
    *entry = &table[h->metaId];
    *pos = markOf(xdrs);
    return 1;
}

// A bound block as the first pass found it: where its contents start.
struct blockPlace {
    int blockId;
    structMetadata *entry;
    streamMark pos;
};

// What one decode works with besides the blocks it allocates.
struct decodeRoom {
    decodedBlocks blocks;
    std::vector<blockPlace> places;   // bound blocks in stream order
    streamMark end;                   // the position after the terminator
    std::vector<decodedRef> refs;
    std::vector<std::pair<int, int>> pointers;
    std::vector<char> marks;
    std::vector<int> work;
    complexPool *pool = NULL;         // NULL: each block allocated apart
    std::vector<size_t> offsets;      // pooled: per further block its place in the room
    std::vector<const descShape *> shapes;   // pooled: per block its shape, NULL for primitives
};
static thread_local decodeRoom keptDecode;
static thread_local bool keptDecodeBusy = false;

static void freeAllocatedBlocks(const decodeRoom &r)
{
    if (r.pool != NULL)
        return;   // the pool's release takes the room
    for (const recordBlock &b : r.blocks)
        if (b.blockId != 0)
            free(b.mem);
}

static const size_t POOL_ALIGN = alignof(max_align_t);

// The blocks of a pooled decode whose elements own memory, for its release.
struct complexPoolBlock_ {
    void *mem;
    int count;
    const descShape *shape;
    const xdr_prim *prim;
};

static bool noteOwning(complexPool *pool, void *mem, int count, const descShape *shape, const xdr_prim *prim)
{
    if (mem == NULL || count <= 0 || (shape != NULL ? shape->owned.empty() : !ownsMemory(prim)))
        return true;
    if (pool->numOwning == pool->owningCap) {
        int cap = pool->owningCap > 0 ? pool->owningCap * 2 : 8;
        complexPoolBlock_ *grown = (complexPoolBlock_ *)realloc(pool->owning, sizeof(complexPoolBlock_) * (size_t)cap);
        if (grown == NULL)
            return false;
        pool->owning = grown;
        pool->owningCap = cap;
    }
    pool->owning[pool->numOwning++] = {mem, count, shape, shape != NULL ? NULL : prim};
    return true;
}

// The pooled blocks of pass 1 placed in the pool's room, zeroed.
static bool placeInRoom(decodeRoom &r, size_t bytes)
{
    complexPool *pool = r.pool;
    if (bytes > pool->roomSize) {
        free(pool->room);
        pool->roomSize = 0;
        if ((pool->room = (char *)malloc(bytes)) == NULL)
            return false;
        pool->roomSize = bytes;
    }
    // A record of its root block alone needs no room, and a fresh pool
    // has none to clear.
    if (bytes > 0)
        memset(pool->room, 0, bytes);
    size_t next = 0;
    pool->numOwning = 0;
    pool->holds = true;
    for (size_t i = 0; i < r.blocks.size(); i++) {
        recordBlock &b = r.blocks[i];
        if (b.blockId != 0)
            b.mem = pool->room + r.offsets[next++];
        if (!noteOwning(pool, b.mem, b.count, r.shapes[i], b.prim))
            return false;
    }
    return true;
}

// Pass 1: allocates every bound block, skipping all contents, and notes
// where their contents lie; the blocks come back in order of id, each id
// once.
static bool allocateBlocks(XDR *xdrs, void *record, const structinfo *si, int count,
                           structMetadata *table, decodeRoom &r)
{
    decodedBlocks &blocks = r.blocks;
    r.places.clear();
    r.offsets.clear();
    r.shapes.clear();
    size_t room = 0;
    blockHeader h;
    structMetadata *entry;
    streamMark pos;
    for (;;) {
        int next = nextBlock(xdrs, count, table, &h, &entry, &pos);
        if (next < 0)
            return false;
        if (next == 0)
            break;
        if (!seekFromMark(xdrs, pos, h.len))
            return false;
        if ((entry->si == NULL) == (entry->prim == NULL))
            continue;
        r.places.push_back({h.blockId, entry, pos});
        int64_t unit = entry->si != NULL ? entryShape(entry)->size : entry->prim->size;
        int64_t bytes = unit * h.count;
        if ((h.count > 0 && minElementWire(entry) > h.len / h.count) || bytes > INT_MAX)
            return false;
        if (h.blockId == 0 && (entry->si != si || h.count != 1))
            return false;
        void *mem = record;
        if (h.blockId == 0) {
            memset(record, 0, (size_t)bytes);
        } else if (r.pool != NULL) {
            // Placed once all are known; every block takes its own bytes,
            // so that no two share an address.
            mem = NULL;
            r.offsets.push_back(room);
            room += ((size_t)(bytes > 0 ? bytes : 1) + POOL_ALIGN - 1) & ~(POOL_ALIGN - 1);
        } else if ((mem = calloc((size_t)(bytes > 0 ? bytes : 1), 1)) == NULL) {
            return false;
        }
        blocks.push_back({h.blockId, mem, 0, entry->si, entry->prim, h.count});
        if (r.pool != NULL)
            r.shapes.push_back(entry->si != NULL ? entryShape(entry) : NULL);
    }
    r.end = markOf(xdrs);
    if (r.pool != NULL && !placeInRoom(r, room))
        return false;
    // Writers send the blocks in order of id; any other order is sorted.
    auto byId = [](const recordBlock &a, const recordBlock &b) { return a.blockId < b.blockId; };
    if (!std::is_sorted(blocks.begin(), blocks.end(), byId))
        std::sort(blocks.begin(), blocks.end(), byId);
    for (size_t i = 1; i < blocks.size(); i++)
        if (blocks[i].blockId == blocks[i - 1].blockId)
            return false;
    return true;
}

// Whether the record reaches every block whole through those pointers.
static bool reachesAllWhole(decodeRoom &r)
{
    const decodedBlocks &blocks = r.blocks;
    std::vector<std::pair<int, int>> &pointers = r.pointers;
    const recordBlock *root = decodedBlock(blocks, 0);
    if (root == NULL)
        return false;
    if (pointers.size() + 1 < blocks.size())
        return false;
    std::vector<char> &marks = r.marks;
    marks.assign(blocks.size(), 0);
    // The collection numbers a block before the blocks it points to, so
    // a writer's record usually shows every block pointed to whole from a
    // block of a lower index, the record at index 0: then, block by block
    // upwards, each is reached.
    if (root == blocks.data()) {
        size_t shown = 1;
        for (const auto &p : pointers)
            if (p.first < p.second && !marks[(size_t)p.second]) {
                marks[(size_t)p.second] = 1;
                shown++;
            }
        if (shown == blocks.size())
            return true;
        marks.assign(blocks.size(), 0);
    }
    std::sort(pointers.begin(), pointers.end());
    std::vector<int> &work = r.work;
    work.clear();
    int start = (int)(root - blocks.data());
    marks[(size_t)start] = 1;
    work.push_back(start);
    size_t reached = 1;
    while (!work.empty()) {
        int from = work.back();
        work.pop_back();
        auto at = std::lower_bound(pointers.begin(), pointers.end(), std::make_pair(from, INT_MIN));
        for (; at != pointers.end() && at->first == from; ++at) {
            if (marks[(size_t)at->second])
                continue;
            marks[(size_t)at->second] = 1;
            reached++;
            work.push_back(at->second);
        }
    }
    return reached == blocks.size();
}

// Pass 2: decodes the contents of every bound block at the place the
// first pass found; *allWhole tells whether every block is known to be
// reached whole from the record.
static bool readContents(XDR *xdrs, decodeRoom &r, bool *allWhole)
{
    const decodedBlocks &blocks = r.blocks;
    std::vector<decodedRef> &refs = r.refs;
    std::vector<std::pair<int, int>> &pointers = r.pointers;
    refs.clear();
    pointers.clear();
    reachedWhole whole = {blocks.data(), &pointers, -1};
    // A pooled decode releases every block it read, reached or not: it
    // needs not know which are.
    reachedWhole *track = r.pool == NULL ? &whole : NULL;
    *allWhole = false;
    for (size_t i = 0; i < r.places.size(); i++) {
        const blockPlace &p = r.places[i];
        // Blocks sent in order of id sit at their place's index.
        const recordBlock *rb = i < blocks.size() && blocks[i].blockId == p.blockId ? &blocks[i]
                                                                                    : decodedBlock(blocks, p.blockId);
        if (rb == NULL || !seekFromMark(xdrs, p.pos, 0))
            return false;
        whole.from = (int)(rb - blocks.data());
        if (!codeCheckedContents(xdrs, rb->mem, rb->count, p.entry, {NULL, &blocks, track}, refs))
            return false;
    }
    if (!seekFromMark(xdrs, r.end, 0))
        return false;
    *allWhole = track == NULL || reachesAllWhole(r);
    return true;
}

// Blocks that no pointer reachable from the record leads to (sent but never
// referenced, or only by each other), and elements past the count that
// the record gives a block, are released here, or nothing would.
static void dropUnreachable(void *record, const structinfo *si, const decodedBlocks &blocks)
{
    if (blocks.empty() || (blocks.size() == 1 && blocks[0].blockId == 0))
        return;
    keptRoom<reachSet> room(keptReach, keptReachBusy);
    reachSet &reach = *room.room;
    reachFrom(reach, record, si, false);
    for (const recordBlock &rb : blocks) {
        if (rb.blockId == 0)
            continue;
        int seen = findReached(reach, rb.mem);
        if (seen < 0) {
            freeRecordContents(rb.mem, rb.count, rb.si, rb.prim);
            free(rb.mem);
            continue;
        }
        int used = reach.blocks[(size_t)seen].count;
        if (used < 0)
            used = 0;
        if (used < rb.count) {
            size_t unit = rb.si != NULL ? (size_t)shapeOf(rb.si)->size : (size_t)rb.prim->size;
            freeRecordContents((char *)rb.mem + unit * (size_t)used, rb.count - used, rb.si, rb.prim);
        }
    }
}

// decodeRecordOnly on a memory stream over an aligned buffer, the one
// kind whose window xdr_inline shows: its header, contents and terminator
// are found by the stream's pointer, with the same checks and moves.
static int decodeRecordOnlyIn(XDR *xdrs, void *record, const structinfo *si, int count,
                              structMetadata *table, decodeRoom &r)
{
    char *at = (char *)xdrs->x_private;
    u_int left = xdrs->x_handy;
    if (left < XDRC_BLOCK_HEADER_SIZE)
        return -1;
    blockHeader h = {xdrInlineGet_(at, 0), xdrInlineGet_(at, 1), xdrInlineGet_(at, 2), xdrInlineGet_(at, 3)};
    if (h.blockId != 0 || h.count != 1 || h.metaId < 0 || h.metaId >= count || h.len < 0
        || h.len % BYTES_PER_XDR_UNIT != 0)
        return -1;
    structMetadata *entry = &table[h.metaId];
    u_int body = left - XDRC_BLOCK_HEADER_SIZE;
    if (entry->si != si || entry->prim != NULL || minElementWire(entry) > h.len || (u_int)h.len > body
        || body - (u_int)h.len < XDRC_TERMINATOR_SIZE
        || xdrInlineGet_(at + XDRC_BLOCK_HEADER_SIZE + h.len, 0) != XDRC_END_ID)
        return -1;
    memset(record, 0, (size_t)entryShape(entry)->size);
    r.blocks.push_back({0, record, 0, si, NULL, 1});
    r.refs.clear();
    xdrs->x_private = at + XDRC_BLOCK_HEADER_SIZE;
    xdrs->x_handy = body;
    if (!codeCheckedContents(xdrs, record, 1, entry, {NULL, &r.blocks, NULL}, r.refs))
        return 0;
    u_int whole = XDRC_BLOCK_HEADER_SIZE + (u_int)h.len + XDRC_TERMINATOR_SIZE;
    xdrs->x_private = at + whole;
    xdrs->x_handy = left - whole;
    return 1;
}

// A record that owns no further block travels as block 0 alone, then the
// terminator; most records of a long list are such. Both headers are read
// at once and the contents decoded in one pass. 1: decoded; 0: failed;
// -1: the section is some other one, and the position is back where it
// was.
static int decodeRecordOnly(XDR *xdrs, void *record, const structinfo *si, int count,
                            structMetadata *table, decodeRoom &r)
{
    if (xdrs->x_ops == xdrMemOps_[0] && xdrs->x_op == XDR_DECODE)
        return decodeRecordOnlyIn(xdrs, record, si, count, table, r);
    u_int start = xdr_getpos(xdrs);
    blockHeader h;
    structMetadata *entry;
    streamMark pos;
    const int32_t *end;
    // The terminator is told by its first word, as any reader tells it.
    if (nextBlock(xdrs, count, table, &h, &entry, &pos) == 1 && h.blockId == 0 && h.count == 1 &&
        entry->si == si && entry->prim == NULL && minElementWire(entry) <= h.len && seekFromMark(xdrs, pos, h.len) &&
        (end = xdr_inline(xdrs, XDRC_TERMINATOR_SIZE)) != NULL && xdrInlineGet_(end, 0) == XDRC_END_ID) {
        u_int after = xdr_getpos(xdrs);
        memset(record, 0, (size_t)entryShape(entry)->size);
        r.blocks.push_back({0, record, 0, si, NULL, 1});
        r.refs.clear();
        if (!seekFromMark(xdrs, pos, 0) || !codeCheckedContents(xdrs, record, 1, entry, {NULL, &r.blocks, NULL}, r.refs))
            return 0;
        return xdr_setpos(xdrs, after) ? 1 : 0;
    }
    return xdr_setpos(xdrs, start) ? -1 : 0;
}

void releaseComplexPool_(complexPool *pool)
{
    if (pool == NULL || !pool->holds)
        return;
    for (int i = 0; i < pool->numOwning; i++) {
        const complexPoolBlock_ &b = pool->owning[i];
        releaseContents(b.mem, b.count, b.shape, b.prim, false);
    }
    pool->numOwning = 0;
    pool->holds = false;
}

static bool_t decodeComplexIn(XDR *xdrs, void *record, const structinfo *si, int count,
                              structMetadata *table, complexPool *pool);

bool_t decodeComplex(XDR *xdrs, void *record, const structinfo *si, int count,
                     structMetadata *table)
{
    return decodeComplexIn(xdrs, record, si, count, table, NULL);
}

static bool_t decodeComplexIn(XDR *xdrs, void *record, const structinfo *si, int count,
                              structMetadata *table, complexPool *pool)
{
    if (xdrs == NULL || record == NULL || si == NULL || table == NULL || count < 1)
        return FALSE;
    keptRoom<decodeRoom> room(keptDecode, keptDecodeBusy);
    decodeRoom &r = *room.room;
    r.pool = pool;
    decodedBlocks &blocks = r.blocks;
    blocks.clear();
    // Records of one list tend to look alike: after one that had further
    // blocks, the next is read the general way at once.
    const descShape *shape = table[0].si == si ? entryShape(&table[0]) : shapeOf(si);
    if (!shape->lastSpread) {
        int alone = decodeRecordOnly(xdrs, record, si, count, table, r);
        // What the record alone owns, decoded or not, is the pool's to release.
        if (alone >= 0 && pool != NULL) {
            pool->numOwning = 0;
            pool->holds = true;
            if (!noteOwning(pool, record, 1, shape, NULL)) {
                releaseContents(record, 1, shape, NULL, true);
                return FALSE;
            }
        }
        if (alone >= 0)
            return alone == 1;
        blocks.clear();
    }
    if (!allocateBlocks(xdrs, record, si, count, table, r)) {
        // No contents are decoded yet: the pool holds nothing to release.
        if (pool != NULL)
            pool->numOwning = 0;
        freeAllocatedBlocks(r);
        return FALSE;
    }
    shape->lastSpread = blocks.size() > 1;
    bool allWhole = false;
    bool ok = readContents(xdrs, r, &allWhole);
    if (pool == NULL && (!ok || !allWhole))
        dropUnreachable(record, si, blocks);
    return ok;
}

// ---- entry points ----------------------------------------------------------

// The type section of the last record decoded for a descriptor, bound, kept
// with its bytes: a reader of a long list meets the same section in every
// record, and binds it once. A few descriptors keep theirs at once, as a
// job record brings both its usage pairs and its extended block.
struct boundMetadata {
    const structinfo *si = NULL;
    std::vector<char> bytes;
    int count = 0;
    structMetadata *table = NULL;
};
static const size_t BOUND_SECTIONS = 4;
static boundMetadata boundSections[BOUND_SECTIONS];
static size_t nextBound = 0;

static boundMetadata *boundFor(const structinfo *si)
{
    for (boundMetadata &b : boundSections)
        if (b.si == si)
            return &b;
    return NULL;
}

// Bytes of the type section at the stream's position, read in place; -1
// when the stream cannot show them so (the section is then decoded as it
// comes). The position moves.
static int64_t metadataBytes(XDR *xdrs)
{
    int32_t *word = xdr_inline(xdrs, 4);
    if (word == NULL)
        return -1;
    int count = xdrInlineGet_(word, 0);
    int64_t total = 4;
    for (int i = 0; count > 0 && i < count; i++) {
        int32_t *head = xdr_inline(xdrs, 8);
        int n = head != NULL ? xdrInlineGet_(head, 1) : -1;
        if (n < 0 || (n > 0 && xdr_inline(xdrs, (u_int)(12 * (int64_t)n)) == NULL))
            return -1;
        total += 8 + 12 * (int64_t)n;
    }
    return count > 0 ? total : -1;
}

// Decodes the type section and binds it to si; a section equal to the last
// one bound for si is taken from there. The table belongs to the caller
// when *own comes back true.
static inline bool decodeMetadata(XDR *xdrs, const structinfo *si, int *count, structMetadata **table, bool *own)
{
    *own = true;
    u_int start = xdr_getpos(xdrs);
    // The kept section is a whole one: a stream that shows the same bytes
    // next holds that section, and nothing needs to be read word by word.
    boundMetadata *kept = boundFor(si);
    if (kept != NULL) {
        const char *next = (const char *)xdr_inline(xdrs, (u_int)kept->bytes.size());
        if (next != NULL && memcmp(kept->bytes.data(), next, kept->bytes.size()) == 0) {
            *count = kept->count;
            *table = kept->table;
            *own = false;
            return true;
        }
        if (!xdr_setpos(xdrs, start))
            return false;
    }
    int64_t len = metadataBytes(xdrs);
    const char *bytes = NULL;
    if (len > 0 && xdr_setpos(xdrs, start))
        bytes = (const char *)xdr_inline(xdrs, (u_int)len);
    if (!xdr_setpos(xdrs, start) || !xdr_structMetadata(xdrs, count, table) || *count <= 0 || *table == NULL)
        return false;
    mapMetadataToStruct(*count, *table, NULL, si, 0);
    if (bytes != NULL) {
        if (kept == NULL) {
            kept = &boundSections[nextBound];
            nextBound = (nextBound + 1) % BOUND_SECTIONS;
        }
        freeMetadata(kept->count, &kept->table);
        kept->si = si;
        kept->bytes.assign(bytes, bytes + len);
        kept->count = *count;
        kept->table = *table;
        *own = false;
    }
    return true;
}

static inline bool decodeSections(XDR *xdrs, void *record, const structinfo *si, complexPool *pool)
{
    int count = 0;
    structMetadata *table = NULL;
    bool own = true;
    bool ok = decodeMetadata(xdrs, si, &count, &table, &own) &&
              decodeComplexIn(xdrs, record, si, count, table, pool);
    if (own)
        freeMetadata(count, &table);
    return ok;
}

bool_t xdr_complexPooled_(XDR *xdrs, void *record, const structinfo *si, complexPool *pool)
{
    if (xdrs == NULL || xdrs->x_op != XDR_DECODE || pool == NULL)
        return xdr_complex(xdrs, record, si);
    if (record == NULL || si == NULL)
        return FALSE;
    releaseComplexPool_(pool);
    return decodeSections(xdrs, record, si, pool);
}

bool_t xdr_complex3(XDR *xdrs, void *record, const structinfo *si, hTab *blockTab, int unused)
{
    (void)unused;
    if (xdrs == NULL || record == NULL || si == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeComplex(record, si, 1);
        return TRUE;
    }
    int count = 0;
    structMetadata *table = NULL;
    if (xdrs->x_op == XDR_DECODE)
        return decodeSections(xdrs, record, si, NULL);
    if (createMetadata(si, &count, &table) != 0 || count == 0) {
        zo_syslog(LOG_WARNING, "%s: %s() failed.", "xdr_complex3", "createMetadata");
        freeMetadata(count, &table);
        return FALSE;
    }
    bool ok = xdr_structMetadata(xdrs, &count, &table) && count > 0 && table != NULL &&
              encodeComplex(xdrs, record, si, count, table, blockTab);
    freeMetadata(count, &table);
    return ok;
}

bool_t xdr_complex2(XDR *xdrs, void *record, const structinfo *si, hTab *blockTab)
{
    return xdr_complex3(xdrs, record, si, blockTab, 0);
}

bool_t xdr_complex(XDR *xdrs, void *record, const structinfo *si)
{
    return xdr_complex2(xdrs, record, si, NULL);
}

bool_t xdr_complexNamed_(const char *codec, XDR *xdrs, void *record, const structinfo *si,
                         ZORHeader *hdr)
{
    if (xdrs == NULL || record == NULL || hdr == NULL)
        return FALSE;
    if (!xdr_complex(xdrs, record, si)) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", codec, "xdr_complex",
                  xdrs->x_op == XDR_ENCODE ? "XDR_ENCODE" : "XDR_DECODE");
        return FALSE;
    }
    return TRUE;
}

int xdrsize_complex2(void *record, const structinfo *si, hTab **blockTab)
{
    int count = 0;
    structMetadata *table = NULL;
    if (createMetadata(si, &count, &table) != 0) {
        zo_syslog(LOG_WARNING, "%s: %s() failed.", "xdrsize_complex2", "createMetadata");
        return -1;
    }
    int64_t size = xdrsize_structMetadata(count, table);
    hTab *tab = NULL;
    if (collectComplex(record, si, &tab, NULL) != 0) {
        zo_syslog(LOG_WARNING, "%s: %s() failed.", "xdrsize_complex2", "collectComplex");
        freeMetadata(count, &table);
        return -1;
    }
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(tab, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        recordBlock *rb = (recordBlock *)ent->data;
        size += XDRC_BLOCK_HEADER_SIZE;
        structMetadata *entry = entryFor(count, table, rb->si, rb->prim);
        if (entry != NULL) {
            rb->contentSize = xdrsize_recordContents(rb->mem, rb->count, entry);
            size += rb->contentSize;
        }
    }
    if (blockTab != NULL)
        *blockTab = tab;
    else
        xdr_destroyMapTab(&tab);
    freeMetadata(count, &table);
    size += XDRC_TERMINATOR_SIZE;
    if (size > INT_MAX) {
        if (blockTab != NULL)
            xdr_destroyMapTab(blockTab);
        return -1;
    }
    return (int)size;
}

int xdrsize_complex(void *record, const structinfo *si)
{
    return xdrsize_complex2(record, si, NULL);
}

// ---- JSON form -------------------------------------------------------------

int convertCtoJSON(void *record, const structinfo *si, cJSON **json)
{
    if (record == NULL || si == NULL || json == NULL)
        return -1;
    return collectComplex(record, si, NULL, json) == 0 ? 0 : -1;
}

int convertCtoJSON_string(void *record, const structinfo *si, char **text)
{
    if (text == NULL)
        return -1;
    cJSON *item = NULL;
    if (convertCtoJSON(record, si, &item) != 0)
        return -1;
    *text = item != NULL ? cJSON_Print(item) : NULL;
    cJSON_Delete(item);
    return 0;
}
