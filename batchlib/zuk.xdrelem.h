// Element and sub-record codecs of the batch protocol: the small records
// that larger messages embed (key/value pairs, array index ranges, group
// entries, transfer files, allocated hosts, affinity trees, ...).
#ifndef ZUK_XDRELEM_H
#define ZUK_XDRELEM_H

#include <stdint.h>
#include <stdlib.h>

#include "lib.xdrvorn.h"
#include "zuk.h"
#include "lib.xdr.h"
#include "lib.xdrcomplex.h"

// Context of a transfer file: its position in the submission's list and
// the submission's id/string set that long names go into.
struct xFileCtx {
    int index;
    struct id_VarStringSet *set;
};

#define XFILE_SUBFN_ID 8
#define XFILE_EXECFN_ID 9
#define HRUSAGE_EXT_VERSION 24
#define ZOR_HDR_HOST_MEM64 0x20

// Size of a string as the estimators count it: (len + 1) & ~3, plus 8.
int xdrsize_str_(const char *s);
// (len + 1) & ~3, 0 for NULL: the bare padded length some estimators use.
int xdrsize_pad_(const char *s);
// An estimate summed wide from counts and sizes of a record that may have
// come from outside, as the int the estimators return (at most INT_MAX).
inline int xdrSizeClamp_(int64_t size)
{
    return size > INT32_MAX ? INT32_MAX : size < 0 ? 0 : (int)size;
}
// A count of such a record as the estimators take it: none when negative.
inline int64_t xdrCount_(int count)
{
    return count > 0 ? count : 0;
}
// A decoder's count check: not negative and not more elements of at least
// minBytes each than the bytes left in the stream.
inline bool_t countFits_(XDR *xdrs, int count, int minBytes)
{
    if (count < 0)
        return FALSE;
    if (xdrs->x_op != XDR_DECODE)
        return TRUE;
    return (uint64_t)count * (uint64_t)minBytes <= xdrBytesLeft_(xdrs);
}
// The same on the copied position of a memory stream being decoded.
inline bool_t countFits_(const xdrMemIn_ &m, int count, int minBytes)
{
    return count >= 0 && (uint64_t)count * (uint64_t)minBytes <= xdrBytesLeft_(m);
}
// xdr_longId on any stream or on the copied position of a memory stream.
template <typename S> inline bool_t codeLongId_(S &xdrs, int64_t *id, ZORHeader *hdr)
{
    if (id == NULL || hdr == NULL)
        return FALSE;
    int number = 0, index = 0;
    if (!xdrDecoding_(xdrs))
        jobId64To32(*id, &number, &index);
    if (!xdrInt_(xdrs, &number) || !xdrInt_(xdrs, &index))
        return FALSE;
    // The index travels with its sign bit cleared; a set bit is no part of
    // it, or the id would go out again as another one.
    if (xdrDecoding_(xdrs))
        jobId32To64(id, number, index & INT32_MAX);
    return TRUE;
}
// Decoding allocates count zeroed items when the count is above 0.
template <typename T> bool_t allocItems_(XDR *xdrs, T **items, int count)
{
    if (xdrs->x_op != XDR_DECODE)
        return TRUE;
    *items = NULL;
    if (count <= 0)
        return TRUE;
    *items = (T *)calloc((size_t)count, sizeof(T));
    return *items != NULL;
}

// n pairs of floats, a[i] then b[i]; both arrays must be there for n > 0.
inline bool_t xdrFloatPairs_(XDR *xdrs, float *a, float *b, int n)
{
    if (n > 0 && (a == NULL || b == NULL))
        return FALSE;
    for (int i = 0; i < n; i++)
        if (!xdr_float(xdrs, &a[i]) || !xdr_float(xdrs, &b[i]))
            return FALSE;
    return TRUE;
}
// The ints behind members, in order.
inline bool_t xdrInts_(XDR *xdrs, int *const *members, int n)
{
    for (int i = 0; i < n; i++)
        if (!xdr_int(xdrs, members[i]))
            return FALSE;
    return TRUE;
}

// One int as an array element.
inline bool_t xdrIntElem_(XDR *xdrs, void *value, ZORHeader *)
{
    return xdrInt_(xdrs, (int *)value);
}

// A counted run of strings; decoding allocates the array for a count above
// 0 (a count beyond the bytes left fails), freeing releases it after its
// strings and sets the count to 0.
bool_t xdrCountedStrings_(XDR *xdrs, int *count, char ***list);

extern const structinfo __structinfo_keyVal[];
extern const structinfo __structinfo_optRmRsvRequest[];

int xdrsize_keyVal(const struct keyVal *kv);
bool_t xdr_jobArrayIndex(XDR *xdrs, struct jobArrayIndex *idx, ZORHeader *hdr);
// Releases the three range arrays a decode allocated; the count stays.
void freeJobArrayIndex_(struct jobArrayIndex *idx);
int xdrsize_jobArrayIndex(const struct jobArrayIndex *idx);
bool_t xdr_requeueExitValue(XDR *xdrs, struct requeueExitValue *v, ZORHeader *hdr);
bool_t xdr_reasonRefEntry(XDR *xdrs, struct reasonRefEntry *e, ZORHeader *hdr);
int xdrsize_reasonRefEntry(const struct reasonRefEntry *e);
bool_t xdr_userShares(XDR *xdrs, struct userShares *us, ZORHeader *hdr);
bool_t xdr_groupInfoEnt(XDR *xdrs, struct groupInfoEnt *g, ZORHeader *hdr);
int xdrsize_allocHostInfo(const struct allocHostInfo *info);

bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *r, ZORHeader *hdr);
int sizeofGroupInfoReply(const struct groupInfoReply *r);
bool_t xdrfree_complex_optRmRsvRequest(struct optRmRsvRequest *req);

bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, ZORHeader *hdr, void *ctx);
bool_t xdr_requeue(XDR *xdrs, struct requeue *rq, ZORHeader *hdr);
bool_t xdr_networkReq(XDR *xdrs, struct networkReq *nr, ZORHeader *hdr);
bool_t xdr_allocHostInfo(XDR *xdrs, struct allocHostInfo **info, ZORHeader *hdr);
bool_t xdr_stinfile_(XDR *xdrs, struct stinFile *f, ZORHeader *hdr);
bool_t xdr_var_string2(XDR *xdrs, char **str);
bool_t xdr_VAR_stringA(XDR *xdrs, char **str);
bool_t xdr_hRusage(XDR *xdrs, struct hostRusage *hr, ZORHeader *hdr);
int xdrsize_hRusage(const struct hostRusage *hr);
int xdrsize_debugReq(const struct debugReq *req);
int xdrsize_stinfile_(const struct stinFile *f);
int xdrsize_submit_ext(const struct submit_ext *ext);

bool_t xdr_taskAffinityAlloc(XDR *xdrs, struct taskAffinityAlloc *t, ZORHeader *hdr);
bool_t xdr_affinityAlloc4ResreqData(XDR *xdrs, struct affinityAlloc4ResreqData *r, ZORHeader *hdr);
bool_t xdr_affinityAlloc4HostData(XDR *xdrs, struct affinityAlloc4HostData *h, ZORHeader *hdr);
bool_t xdr_affinityAlloc4TaskData(XDR *xdrs, struct affinityAlloc4TaskData *t, ZORHeader *hdr);
bool_t xdr_affinityAlloc4SubtaskData(XDR *xdrs, struct affinityAlloc4SubtaskData *s, ZORHeader *hdr);
bool_t xdr_affinityAlloc4PU(XDR *xdrs, struct affinityAlloc4PU *pu, ZORHeader *hdr);
int xdrsize_affinityAlloc4ResreqData(const struct affinityAlloc4ResreqData *r);
bool_t xdr_longId(XDR *xdrs, int64_t *id, ZORHeader *hdr);
int xdrsize_networkAlloc(const struct networkAlloc *na);
int xdrsize_networkReq(const struct networkReq *nr);

#endif
