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
#include <charconv>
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
    // The bytes follow the length exactly as an XDR string's do.
    char *buf = NULL;
    if (len >= 0 && (len <= XDRC_TRUSTED_LEN || streamHolds(xdrs, len)))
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
static bool_t primTime(XDR *x, void *v, int) { return xdr_time_t(x, (time_t *)v); }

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

void freeRecordContents(void *mem, int count, const structinfo *si, const xdr_prim *prim)
{
    if (mem == NULL || count <= 0 || (si == NULL) == (prim == NULL))
        return;
    XDR fx = freeStream();
    char *base = (char *)mem;
    size_t unit;
    if (si != NULL) {
        unit = (size_t)recordSize(si);
        for (int i = 0; i < count; i++)
            for (const structinfo *row = si; row->countField != FIELDTYPE_END; row++)
                if (row->countField == FIELDTYPE_ELEM && row->prim != NULL && ownsMemory(row->prim))
                    row->prim->xdrFunc(&fx, base + (size_t)i * unit + row->offset, 0);
    } else {
        unit = (size_t)prim->size;
        if (ownsMemory(prim))
            for (int i = 0; i < count; i++)
                prim->xdrFunc(&fx, base + (size_t)i * unit, 0);
    }
    memset(mem, 0, unit * (size_t)count);
}

// Whether a record points to no block: then its own members are all there
// is to release, and no walk over shared blocks is needed.
static bool pointsNowhere(const void *record, const structinfo *si)
{
    for (const structinfo *row = si; row->countField != FIELDTYPE_END; row++)
        if (row->countField != FIELDTYPE_ELEM && *(void *const *)((const char *)record + row->offset) != NULL)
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
    std::vector<int> slots;           // 1 + index into blocks, 0 for a free slot
    std::vector<reachWork> work;
};

// Room that the walks over one record take, kept for the next record: a
// long list decodes and releases one record after another. A walk that
// starts while another holds the room takes room of its own.
template <typename T>
struct keptRoom {
    T own;
    T *room;
    bool *held;
    keptRoom(T &kept, bool &busy) : room(busy ? &own : &kept), held(busy ? NULL : &busy)
    {
        if (held != NULL)
            *held = true;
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

static int findReached(const reachSet &set, const void *mem)
{
    if (set.slots.empty())
        return -1;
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

// Adds a block not yet in the set; the slots stay at most half full.
static void addReached(reachSet &set, const recordBlock &b)
{
    set.blocks.push_back(b);
    if (set.blocks.size() * 2 > set.slots.size()) {
        set.slots.assign(set.slots.size() * 2, 0);
        for (size_t i = 0; i < set.blocks.size(); i++)
            placeReached(set, (int)i);
    } else {
        placeReached(set, (int)set.blocks.size() - 1);
    }
}

static void reachBlock(reachSet &set, std::vector<reachWork> &work, void *mem, const structinfo *si,
                       const xdr_prim *prim, int count)
{
    int i = findReached(set, mem);
    if (i < 0) {
        addReached(set, {(int)set.blocks.size(), mem, 0, si, prim, count});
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

// Records of the engine reach a handful of blocks: room for them at once.
static const size_t REACH_ROOM = 16;

static void reachFrom(reachSet &set, void *record, const structinfo *si)
{
    std::vector<reachWork> &work = set.work;
    work.clear();
    set.blocks.clear();
    work.reserve(REACH_ROOM);
    set.blocks.reserve(REACH_ROOM);
    set.slots.assign(2 * REACH_ROOM, 0);
    reachBlock(set, work, record, si, NULL, 1);
    while (!work.empty()) {
        reachWork w = work.back();
        work.pop_back();
        const recordBlock b = set.blocks[(size_t)w.block];
        int nRows = numRows(b.si);
        size_t unit = (size_t)b.si[nRows].offset;
        for (int e = w.from; e < w.to; e++) {
            char *elem = (char *)b.mem + (size_t)e * unit;
            for (const structinfo *row = b.si; row->countField != FIELDTYPE_END; row++) {
                if (row->countField == FIELDTYPE_ELEM)
                    continue;
                void *target = *(void **)(elem + row->offset);
                if (target == NULL)
                    continue;
                int n = row->countField == FIELDTYPE_PTR ? 1 : countedElements(b.si, nRows, row, elem);
                reachBlock(set, work, target, row->nested, row->prim, n);
            }
        }
    }
}

void freeComplex(void *record, const structinfo *si, int unused)
{
    (void)unused;
    if (record == NULL || si == NULL)
        return;
    if (pointsNowhere(record, si)) {
        freeRecordContents(record, 1, si, NULL);
        return;
    }
    keptRoom<reachSet> room(keptReach, keptReachBusy);
    reachSet &set = *room.room;
    reachFrom(set, record, si);
    // The record is block 0, whose count is at least its one element:
    // releasing its contents zeroes it.
    for (const recordBlock &b : set.blocks) {
        freeRecordContents(b.mem, b.count, b.si, b.prim);
        if (b.blockId != 0)
            free(b.mem);
    }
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
static bool checkRefs(const structinfo *si, int nRows, char *elem, std::vector<decodedRef> &refs,
                      const reachedWhole *whole)
{
    bool ok = true;
    for (const decodedRef &r : refs) {
        if (*r.field != r.target->mem)
            continue;
        int n = r.row->countField < 0 ? 1 : countedElements(si, nRows, r.row, elem);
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

static const recordBlock *decodedBlock(const decodedBlocks &blocks, int id)
{
    auto at = std::lower_bound(blocks.begin(), blocks.end(), id,
                               [](const recordBlock &b, int want) { return b.blockId < want; });
    return at != blocks.end() && at->blockId == id ? &*at : NULL;
}

// Where a reference finds its block: the encoder's table by address, or
// the decoder's blocks by id (the table by id when a caller brings one).
struct blockLookup {
    hTab *tab;
    const decodedBlocks *byId;
    const reachedWhole *whole;
};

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
    if (ref == -1)
        return true;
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

static bool codeContents(XDR *xdrs, void *mem, int count, structMetadata *entry, const blockLookup &blocks,
                         std::vector<decodedRef> &refs)
{
    if (xdrs == NULL || (xdrs->x_op != XDR_ENCODE && xdrs->x_op != XDR_DECODE) || mem == NULL ||
        count < 0 || entry == NULL || (entry->si == NULL) == (entry->prim == NULL))
        return FALSE;
    char *base = (char *)mem;
    if (entry->prim != NULL) {
        const xdr_prim *prim = entry->prim;
        for (int i = 0; i < count; i++)
            if (!prim->xdrFunc(xdrs, base + (size_t)i * (size_t)prim->size, 0))
                return FALSE;
        return TRUE;
    }
    int nRows = numRows(entry->si);
    size_t unit = (size_t)entry->si[nRows].offset;
    for (int i = 0; i < count; i++) {
        char *elem = base + (size_t)i * unit;
        bool ok = true;
        for (int j = 0; ok && j < entry->numFields; j++)
            ok = codeField(xdrs, elem, rowOf(entry, j), entry->kinds[j], blocks, refs);
        if (!checkRefs(entry->si, nRows, elem, refs, blocks.whole) || !ok)
            return FALSE;
    }
    return TRUE;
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
static int64_t minElementWire(const structMetadata *entry)
{
    if (entry->prim != NULL)
        return 4;
    int64_t n = 0;
    for (int j = 0; j < entry->numFields; j++)
        n += entry->kinds[j] < 0 ? 4 : entry->kinds[j];
    return n > 0 ? n : 1;
}

struct blockHeader {
    int blockId, metaId, count, len;
};

static bool readHeader(XDR *xdrs, blockHeader *h, int count)
{
    // Every block takes two header reads: the four words in one step where
    // the stream's buffer shows them.
    const int32_t *words = xdr_inline(xdrs, XDRC_BLOCK_HEADER_SIZE);
    if (words != NULL) {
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
                     structMetadata **entry, u_int *pos)
{
    if (!readHeader(xdrs, h, count))
        return -1;
    if (h->blockId == XDRC_END_ID)
        return 0;
    *entry = &table[h->metaId];
    *pos = xdr_getpos(xdrs);
    return 1;
}

static void freeAllocatedBlocks(const decodedBlocks &blocks)
{
    for (const recordBlock &b : blocks)
        if (b.blockId != 0)
            free(b.mem);
}

// A bound block as the first pass found it: where its contents start.
struct blockPlace {
    int blockId;
    structMetadata *entry;
    u_int pos;
};

// What one decode works with besides the blocks it allocates.
struct decodeRoom {
    decodedBlocks blocks;
    std::vector<blockPlace> places;   // bound blocks in stream order
    u_int end;                        // the position after the terminator
    std::vector<decodedRef> refs;
    std::vector<std::pair<int, int>> pointers;
    std::vector<char> marks;
    std::vector<int> work;
};
static thread_local decodeRoom keptDecode;
static thread_local bool keptDecodeBusy = false;

// Pass 1: allocates every bound block, skipping all contents, and notes
// where their contents lie; the blocks come back in order of id, each id
// once.
static bool allocateBlocks(XDR *xdrs, void *record, const structinfo *si, int count,
                           structMetadata *table, decodeRoom &r)
{
    decodedBlocks &blocks = r.blocks;
    r.places.clear();
    blockHeader h;
    structMetadata *entry;
    u_int pos;
    for (;;) {
        int next = nextBlock(xdrs, count, table, &h, &entry, &pos);
        if (next < 0)
            return false;
        if (next == 0)
            break;
        if (!seekFrom(xdrs, pos, h.len))
            return false;
        if ((entry->si == NULL) == (entry->prim == NULL))
            continue;
        r.places.push_back({h.blockId, entry, pos});
        int64_t unit = entry->si != NULL ? recordSize(entry->si) : entry->prim->size;
        int64_t bytes = unit * h.count;
        if ((h.count > 0 && minElementWire(entry) > h.len / h.count) || bytes > INT_MAX)
            return false;
        if (h.blockId == 0 && (entry->si != si || h.count != 1))
            return false;
        void *mem = h.blockId == 0 ? record : calloc((size_t)(bytes > 0 ? bytes : 1), 1);
        if (mem == NULL)
            return false;
        if (mem == record)
            memset(record, 0, (size_t)bytes);
        blocks.push_back({h.blockId, mem, 0, entry->si, entry->prim, h.count});
    }
    r.end = xdr_getpos(xdrs);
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
    std::sort(pointers.begin(), pointers.end());
    std::vector<char> &marks = r.marks;
    std::vector<int> &work = r.work;
    marks.assign(blocks.size(), 0);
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
    *allWhole = false;
    for (size_t i = 0; i < r.places.size(); i++) {
        const blockPlace &p = r.places[i];
        // Blocks sent in order of id sit at their place's index.
        const recordBlock *rb = i < blocks.size() && blocks[i].blockId == p.blockId ? &blocks[i]
                                                                                    : decodedBlock(blocks, p.blockId);
        if (rb == NULL || !xdr_setpos(xdrs, p.pos))
            return false;
        whole.from = (int)(rb - blocks.data());
        if (!codeContents(xdrs, rb->mem, rb->count, p.entry, {NULL, &blocks, &whole}, refs))
            return false;
    }
    if (!xdr_setpos(xdrs, r.end))
        return false;
    *allWhole = reachesAllWhole(r);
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
    reachFrom(reach, record, si);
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
            size_t unit = rb.si != NULL ? (size_t)recordSize(rb.si) : (size_t)rb.prim->size;
            freeRecordContents((char *)rb.mem + unit * (size_t)used, rb.count - used, rb.si, rb.prim);
        }
    }
}

bool_t decodeComplex(XDR *xdrs, void *record, const structinfo *si, int count,
                     structMetadata *table)
{
    if (xdrs == NULL || record == NULL || si == NULL || table == NULL || count < 1)
        return FALSE;
    keptRoom<decodeRoom> room(keptDecode, keptDecodeBusy);
    decodeRoom &r = *room.room;
    decodedBlocks &blocks = r.blocks;
    blocks.clear();
    if (!allocateBlocks(xdrs, record, si, count, table, r)) {
        freeAllocatedBlocks(blocks);
        return FALSE;
    }
    bool allWhole = false;
    bool ok = readContents(xdrs, r, &allWhole);
    if (!ok || !allWhole)
        dropUnreachable(record, si, blocks);
    return ok;
}

// ---- entry points ----------------------------------------------------------

// The type section of the last record decoded for a descriptor, bound, kept
// with its bytes: a reader of a long list meets the same section in every
// record, and binds it once.
struct boundMetadata {
    const structinfo *si = NULL;
    std::vector<char> bytes;
    int count = 0;
    structMetadata *table = NULL;
};
static boundMetadata lastBound;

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
static bool decodeMetadata(XDR *xdrs, const structinfo *si, int *count, structMetadata **table, bool *own)
{
    *own = true;
    u_int start = xdr_getpos(xdrs);
    int64_t len = metadataBytes(xdrs);
    const char *bytes = NULL;
    if (len > 0 && xdr_setpos(xdrs, start))
        bytes = (const char *)xdr_inline(xdrs, (u_int)len);
    if (bytes != NULL && lastBound.si == si && lastBound.bytes.size() == (size_t)len &&
        memcmp(lastBound.bytes.data(), bytes, (size_t)len) == 0) {
        *count = lastBound.count;
        *table = lastBound.table;
        *own = false;
        return true;
    }
    if (!xdr_setpos(xdrs, start) || !xdr_structMetadata(xdrs, count, table) || *count <= 0 || *table == NULL)
        return false;
    mapMetadataToStruct(*count, *table, NULL, si, 0);
    if (bytes != NULL) {
        freeMetadata(lastBound.count, &lastBound.table);
        lastBound.si = si;
        lastBound.bytes.assign(bytes, bytes + len);
        lastBound.count = *count;
        lastBound.table = *table;
        *own = false;
    }
    return true;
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
    if (xdrs->x_op == XDR_DECODE) {
        bool own = true;
        bool ok = decodeMetadata(xdrs, si, &count, &table, &own) && decodeComplex(xdrs, record, si, count, table);
        if (own)
            freeMetadata(count, &table);
        return ok;
    }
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
