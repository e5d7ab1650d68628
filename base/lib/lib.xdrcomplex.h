// The descriptor-driven XDR engine: records described by static field
// tables are coded, sized, released and turned into JSON by one walk, and
// travel in a self-described form (type metadata, then memory blocks) that
// readers of other versions decode by field id, skipping what they lack.
#ifndef LIB_XDRCOMPLEX_H
#define LIB_XDRCOMPLEX_H

#include "zo.h"

#include <rpc/rpc.h>
#include <cjson/cJSON.h>

// Shapes of a descriptor row (structinfo.countField); 0 or more names the
// fieldIndex of the int field that counts the elements of an array field.
#define FIELDTYPE_ELEM (-1)
#define FIELDTYPE_PTR  (-2)
#define FIELDTYPE_END  (-3)

// Wire framings of a field in the metadata (structMetadata.kinds); 0 or
// more is a fixed width in bytes.
#define XDRC_KIND_STRING   (-2)
#define XDRC_KIND_VARSIZE  (-1)
#define XDRC_KIND_REF      4

typedef bool_t (*xdrPrimFunc)(XDR *xdrs, void *value, int unused);
typedef int (*xdrPrimSizeFunc)(void *value);
typedef cJSON *(*xdrPrimJsonFunc)(const void *value);

typedef struct xdr_prim {
    const char *typeName;
    int size;                  // bytes in memory: array stride, allocation unit
    xdrPrimFunc xdrFunc;
    int wireSize;              // bytes as a record field, -1 when it varies
    xdrPrimSizeFunc sizeFunc;  // upper bound of the encoded size, variable types
    xdrPrimJsonFunc jsonFunc;  // NULL: no JSON form
} xdr_prim;

typedef struct structinfo {
    int fieldIndex;            // stable field id; -1 in the end row
    const char *name;          // JSON member name; NULL in the end row
    int offset;                // in the end row: the record's size
    int countField;            // FIELDTYPE_* or the fieldIndex of the count
    const xdr_prim *prim;
    const struct structinfo *nested;
} structinfo;

#define STRUCTINFO_END(type) {-1, NULL, (int)sizeof(type), FIELDTYPE_END, NULL, NULL}

// An opaque value: len bytes at data.
typedef struct opaqueData {
    int len;
    char *data;
} opaqueData;

extern const xdr_prim xdr_prim_int;
extern const xdr_prim xdr_prim_long;
extern const xdr_prim xdr_prim_string;
extern const xdr_prim xdr_prim_time;
extern const xdr_prim xdr_prim_float;
extern const xdr_prim xdr_prim_opaque;
extern const xdr_prim xdr_prim_double;
extern const xdr_prim xdr_prim_20char;
extern const xdr_prim xdr_prim_1024char;

// One memory block of a record: the record itself (id 0) or an array or
// element reached through a pointer field.
typedef struct recordBlock {
    int blockId;
    void *mem;
    int contentSize;           // estimated encoded contents, set by sizing
    const structinfo *si;
    const xdr_prim *prim;
    int count;
} recordBlock;

// One type of the metadata section; si/prim are the local binding and
// never travel.
struct descShape;

typedef struct structMetadata {
    int id;
    int numFields;
    int *fieldIds;
    int *kinds;
    int *refs;
    const structinfo *si;
    const xdr_prim *prim;
    const structinfo **localRows;  // per field the bound local row or NULL
    int64_t minWire;               // least wire bytes of one element; 0 until worked out
    const struct descShape *shape; // the bound descriptor's shape, or NULL
} structMetadata;

// A record decoded again and again by one reader: the further blocks of a
// decode lie in one room that the pool keeps from record to record, and
// the release frees only what their elements own, keeping the room. The
// record's pointers lead into the room until the pool is released: only
// releaseComplexPool_ releases such a record, and nothing keeps them past
// it. A zeroed pool is empty.
struct complexPoolBlock_;
typedef struct complexPool {
    char *room;
    size_t roomSize;
    struct complexPoolBlock_ *owning;  // blocks whose elements own memory
    int numOwning;
    int owningCap;
    bool holds;                        // a decode's blocks are in the room
} complexPool;

// Entry points.
bool_t xdr_complex(XDR *xdrs, void *record, const structinfo *si);
// xdr_complex's decode into a pool, which it releases first; the same
// results and stream moves. Other operations are xdr_complex's.
bool_t xdr_complexPooled_(XDR *xdrs, void *record, const structinfo *si, complexPool *pool);
// Releases what the pool's last decode owns; the room is kept.
void releaseComplexPool_(complexPool *pool);
// A record codec's body: fails for a NULL stream, record or header, and
// logs a failed coding under the codec's name.
bool_t xdr_complexNamed_(const char *codec, XDR *xdrs, void *record, const structinfo *si, ZORHeader *hdr);
bool_t xdr_complex2(XDR *xdrs, void *record, const structinfo *si, hTab *blockTab);
bool_t xdr_complex3(XDR *xdrs, void *record, const structinfo *si, hTab *blockTab, int unused);
int xdrsize_complex(void *record, const structinfo *si);
int xdrsize_complex2(void *record, const structinfo *si, hTab **blockTab);
bool_t xdrfree_complex(void *record, const structinfo *si);
void freeComplex(void *record, const structinfo *si, int unused);
int collectComplex(void *record, const structinfo *si, hTab **blockTab, cJSON **json);
int collectComplex2(void *mem, const structinfo *si, const xdr_prim *prim, int count,
                    hTab *blockTab, int *lastId, cJSON **json, int isArray);
int getNumArrayElements(const structinfo *si, const structinfo *row, void *elem);

// Primitives.
bool_t xdr_STRING_(XDR *xdrs, char **field);
// A fixed text field of n bytes (at most XDR_NCHAR_MAX) as a string.
#define XDR_NCHAR_MAX 1024
bool_t xdr_nchar(XDR *xdrs, char *field, int n);
int xdrsize_nchar(const char *field, int n);
int xdrsize_STRING_(char **field);
bool_t xdr_OPAQUEDATA_(XDR *xdrs, opaqueData *value);
int xdrsize_OPAQUEDATA_(opaqueData *value);
cJSON *xdr_prim2json_int(const void *value);
cJSON *xdr_prim2json_long(const void *value);
cJSON *xdr_prim2json_time(const void *value);
cJSON *xdr_prim2json_float(const void *value);
cJSON *xdr_prim2json_double(const void *value);
cJSON *xdr_prim2json_string(const void *value);

// Metadata and blocks.
int createMetadata(const structinfo *si, int *count, structMetadata **table);
int collectStructForMetadata(const structinfo *si, hTab *typeTab);
bool_t xdr_structMetadata(XDR *xdrs, int *count, structMetadata **table);
int xdrsize_structMetadata(int count, structMetadata *table);
void freeMetadata(int count, structMetadata **table);
void mapMetadataToStruct(int count, structMetadata *table, const xdr_prim *prim,
                         const structinfo *si, int id);
bool_t encodeComplex(XDR *xdrs, void *record, const structinfo *si, int count,
                     structMetadata *table, hTab *blockTab);
bool_t decodeComplex(XDR *xdrs, void *record, const structinfo *si, int count,
                     structMetadata *table);
bool_t xdr_recordContents(XDR *xdrs, void *mem, int count, structMetadata *entry, hTab *blockTab);
int xdrsize_recordContents(void *mem, int count, structMetadata *entry);
void freeRecordContents(void *mem, int count, const structinfo *si, const xdr_prim *prim);
void xdr_destroyMapTab(hTab **blockTab);

// JSON form.
int convertCtoJSON(void *record, const structinfo *si, cJSON **json);
int convertCtoJSON_string(void *record, const structinfo *si, char **text);
int addJsonField(cJSON **array, cJSON **object, cJSON **item, const char *name, int index,
                 int isArray);

#endif
