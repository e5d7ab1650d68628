// Element codecs of the batch protocol: the small records that larger
// messages carry, usually one per length-framed array element. Decoders
// bound every count from a peer by the bytes left in the stream before
// they allocate for it.
#include "zuk.xdrelem.h"
#include "zuk.util.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


// Rounds the length plus one down to a multiple of 4: "ab" gives 0, "abcd" gives 4. Taken alone
// this can fall short of the padded text, so callers add a constant that covers the rest.
int xdrsize_pad_(const char *s)
{
    return s == NULL ? 0 : (int)((strlen(s) + 1) & ~(size_t)3);
}

int xdrsize_str_(const char *s)
{
    // The 8 bytes cover the length word and what the rounding dropped. "abcde" gives 4 + 8 = 12,
    // exactly its size on the wire, and "abcd" gives 12 where 8 are sent.
    return xdrsize_pad_(s) + 8;
}

// The caller has already coded the count; this function handles just the strings. A decode that
// fails part way leaves the list in place with NULL in the unread slots, so the caller can pass it
// back in free mode.
bool_t xdrCountedStrings_(XDR *xdrs, int *count, char ***list)
{
    if (xdrs->x_op == XDR_DECODE) {
        *list = NULL;
        // The count is checked against the bytes left before the allocation, at 4 bytes for the
        // length word of each string, so a huge count from the peer is refused without allocating.
        if (!countFits_(xdrs, *count, 4) ||
            (*count > 0 && (*list = (char **)calloc((size_t)*count, sizeof(char *))) == NULL)) {
            *count = 0;
            return FALSE;
        }
    }
    // A missing list is fine when freeing, as nothing is held, but an encoder that promised
    // strings has to fail.
    if (*count > 0 && *list == NULL)
        return xdrs->x_op == XDR_FREE;
    for (int i = 0; i < *count; i++)
        if (!xdr_var_string(xdrs, &(*list)[i]))
            return FALSE;
    // The loop above has released the strings by now, since xdr_var_string frees in this mode; the
    // array that held them must go last.
    if (xdrs->x_op == XDR_FREE) {
        free(*list);
        *list = NULL;
        *count = 0;
    }
    return TRUE;
}

// ---- keyVal ----------------------------------------------------------------

const structinfo __structinfo_keyVal[] = {
    {0, "key", offsetof(struct keyVal, key), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "val", offsetof(struct keyVal, val), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct keyVal),
};

// xdr_keyVal is the messaging layer's (lib.xdrvorn): one codec for both libraries.

int xdrsize_keyVal(const struct keyVal *kv)
{
    return xdrsize_str_(kv->key) + xdrsize_str_(kv->val);
}

// ---- Job-array index ranges ------------------------------------------------

void freeJobArrayIndex_(struct jobArrayIndex *idx)
{
    // Accepts a partly allocated record, because free ignores NULL. It leaves indexRangeCnt alone;
    // the free mode of xdr_jobArrayIndex resets that itself.
    free(idx->indexRangeStart);
    free(idx->indexRangeEnd);
    free(idx->indexRangeStep);
    idx->indexRangeStart = idx->indexRangeEnd = idx->indexRangeStep = NULL;
}

bool_t xdr_jobArrayIndex(XDR *xdrs, struct jobArrayIndex *idx, ZORHeader *hdr)
{
    static const char fn[] = "xdr_jobArrayIndex";

    if (xdrs->x_op == XDR_FREE) {
        freeJobArrayIndex_(idx);
        idx->indexRangeCnt = 0;
        return TRUE;
    }
    if (!xdrInt_(xdrs, &idx->indexRangeCnt)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // Three framed ints of 8 bytes each per range.
    if (!countFits_(xdrs, idx->indexRangeCnt, 24)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        // Only a decoder may clear the record here; when encoding, the arrays are still the
        // caller's.
        if (xdrs->x_op == XDR_DECODE) {
            idx->indexRangeCnt = 0;
            idx->indexRangeStart = idx->indexRangeEnd = idx->indexRangeStep = NULL;
        }
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        idx->indexRangeStart = idx->indexRangeEnd = idx->indexRangeStep = NULL;
        if (idx->indexRangeCnt > 0) {
            // The three arrays run in parallel: entry i of each gives the start, end and step of
            // range i.
            idx->indexRangeStart = (int *)calloc((size_t)idx->indexRangeCnt, sizeof(int));
            idx->indexRangeEnd = (int *)calloc((size_t)idx->indexRangeCnt, sizeof(int));
            idx->indexRangeStep = (int *)calloc((size_t)idx->indexRangeCnt, sizeof(int));
            // One check serves the three allocations, as freeJobArrayIndex_ releases whichever of
            // them succeeded.
            if (!idx->indexRangeStart || !idx->indexRangeEnd || !idx->indexRangeStep) {
                zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
                freeJobArrayIndex_(idx);
                return FALSE;
            }
        }
    }
    // Fixes the wire order: all starts, then all ends, then all steps, not range by range. Two
    // ranges travel as start, start, end, end, step, step. The names serve the log line.
    struct {
        int *values;
        const char *name;
    } lists[3] = {{idx->indexRangeStart, "indexRangeStart"},
                  {idx->indexRangeEnd, "indexRangeEnd"},
                  {idx->indexRangeStep, "indexRangeStep"}};
    for (auto &list : lists) {
        for (int i = 0; i < idx->indexRangeCnt; i++) {
            if (!xdr_arrayElement(xdrs, &list.values[i], hdr, xdrIntElem_)) {
                zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_arrayElement", list.name);
                if (xdrs->x_op == XDR_DECODE)
                    freeJobArrayIndex_(idx);
                return FALSE;
            }
        }
    }
    return TRUE;
}

int xdrsize_jobArrayIndex(const struct jobArrayIndex *idx)
{
    // Three framed ints of 8 bytes per range plus the count word: two ranges give 52.
    return xdrSizeClamp_(24 * xdrCount_(idx->indexRangeCnt) + 4);
}

// ---- Requeue exit values ---------------------------------------------------

bool_t xdr_requeueExitValue(XDR *xdrs, struct requeueExitValue *v, ZORHeader *)
{
    // The record holds just three ints, so there is nothing on the heap for a free mode to
    // release.
    if (xdrInt_(xdrs, &v->excludeFlag) && xdrInt_(xdrs, &v->exitValue) && xdrInt_(xdrs, &v->used))
        return TRUE;
    zo_syslog(LOG_ERR, failedMsg_, "xdr_requeueExitValue", "xdr_int");
    return FALSE;
}

// ---- Reason reference entries ----------------------------------------------

bool_t xdr_reasonRefEntry(XDR *xdrs, struct reasonRefEntry *e, ZORHeader *hdr)
{
    if (xdrs == NULL || e == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(e->refs);
        e->refs = NULL;
        e->numRefs = 0;
        return TRUE;
    }
    // Must come before the first read, because the failure path at the end frees refs.
    if (xdrs->x_op == XDR_DECODE)
        e->refs = NULL;
    bool_t ok = xdrInt_(xdrs, &e->numRefs);
    if (ok && e->numRefs > 0) {
        // The references are plain ints without a frame of their own, hence 4 bytes each and not
        // the 8 of a framed element.
        if (!countFits_(xdrs, e->numRefs, 4)) {
            ok = FALSE;
        } else if (xdrs->x_op == XDR_DECODE
                   && (e->refs = (int *)calloc((size_t)e->numRefs, sizeof(int))) == NULL) {
            zo_syslog(LOG_ERR, failedMsg_, "xdr_reasonRefEntry", "calloc");
            ok = FALSE;
        } else if (e->refs == NULL) {
            // Encoding a positive count without an array fails here instead of reading through
            // NULL.
            ok = FALSE;
        } else {
            ok = xdr_vector(xdrs, (char *)e->refs, (u_int)e->numRefs, sizeof(int), (xdrproc_t)xdr_int);
        }
    }
    ok = ok && xdrInt_(xdrs, &e->code1) && xdrInt_(xdrs, &e->code2) && xdrInt_(xdrs, &e->code3);
    // A failure anywhere above, even in one of the codes after the list, drops the decoded
    // references and the count together.
    if (!ok && xdrs->x_op == XDR_DECODE) {
        free(e->refs);
        e->refs = NULL;
        e->numRefs = 0;
    }
    return ok;
}

int xdrsize_reasonRefEntry(const struct reasonRefEntry *e)
{
    // The 16 bytes are the count and the three codes. Three references give 40, where 28 are sent.
    return e == NULL ? 0 : xdrSizeClamp_(8 * xdrCount_(e->numRefs) + 16);
}

// ---- Group entries ---------------------------------------------------------

bool_t xdr_userShares(XDR *xdrs, struct userShares *us, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(us->user);
        us->user = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        us->user = NULL;
        us->shares = 0;
    }
    // The string comes first on the wire, then the share count. A decoder has cleared both
    // beforehand, so a failed string read leaves no stray pointer behind.
    return xdr_var_string(xdrs, &us->user) && xdrInt_(xdrs, &us->shares);
}

// xdr_arrayElement passes its item as void *. Forwarding through a function of exactly that type
// avoids calling xdr_userShares through a pointer of a different type, which C++ leaves undefined.
static bool_t userSharesCodec(XDR *xdrs, void *us, ZORHeader *hdr)
{
    return xdr_userShares(xdrs, (struct userShares *)us, hdr);
}

// Lowest header versions at which a decoder expects the user shares, the administrators, the
// cuType field, the policy list and the priority. The encoder does not apply them to the shares
// and the policy list, which it writes for any version.
#define GROUP_SHARES_VERSION 5
#define GROUP_ADMIN_VERSION 21
#define GROUP_CUTYPE_VERSION 22
#define GROUP_FSPOLICY_VERSION 27
#define GROUP_PRIORITY_VERSION 34

// Codes one group in a fixed order: name, members, shares, options, administrators, cuType,
// policies, priority. Fields that an older peer lacks get defaults when decoding. The free mode
// follows the same path, so it needs a header with the version the entry was decoded under.
bool_t xdr_groupInfoEnt(XDR *xdrs, struct groupInfoEnt *g, ZORHeader *hdr)
{
    const int version = hdr->version;
    const bool_t decoding = xdrs->x_op == XDR_DECODE;

    if (decoding) {
        g->group = g->memberList = NULL;
        if (version >= GROUP_SHARES_VERSION) {
            g->numUserShares = 0;
            g->userShares = NULL;
        }
    }
    if (!xdr_var_string(xdrs, &g->group) || !xdr_var_string(xdrs, &g->memberList))
        return FALSE;

    if (xdrs->x_op != XDR_FREE) {
        if (xdrs->x_op == XDR_ENCODE || version >= GROUP_SHARES_VERSION) {
            if (!xdrInt_(xdrs, &g->numUserShares))
                return FALSE;
            // A framed share entry holds at least a length, an empty string and an int.
            if (!countFits_(xdrs, g->numUserShares, 12)) {
                // The count must not outlive the failure, since the free mode uses it to walk the
                // shares.
                if (decoding)
                    g->numUserShares = 0;
                return FALSE;
            }
            if (!allocItems_(xdrs, &g->userShares, g->numUserShares)) {
                g->numUserShares = 0;
                return FALSE;
            }
            for (int i = 0; i < g->numUserShares; i++)
                if (!xdr_arrayElement(xdrs, &g->userShares[i], hdr, userSharesCodec))
                    return FALSE;
        } else {
            g->numUserShares = 0;
            g->userShares = NULL;
        }
    }
    // Options has to be coded before the priority at the end, because a flag in it decides whether
    // the priority travels.
    if (!xdrInt_(xdrs, &g->options))
        return FALSE;
    // Uses the same version test as decoding. Below version 5 a decoder sets the list to NULL, so
    // there is nothing to release.
    if (xdrs->x_op == XDR_FREE && version >= GROUP_SHARES_VERSION) {
        for (int i = 0; g->userShares != NULL && i < g->numUserShares; i++)
            xdr_userShares(xdrs, &g->userShares[i], hdr);
        free(g->userShares);
        g->userShares = NULL;
    }

    if (version >= GROUP_ADMIN_VERSION) {
        if (!xdr_var_string2(xdrs, &g->adminMemberList))
            return FALSE;
    } else if (decoding) {
        // The default is allocated, so the field can be freed the same way whether it came from
        // the peer or from here.
        g->adminMemberList = strdup("");
        if (g->adminMemberList == NULL)
            return FALSE;
    } else if (xdrs->x_op == XDR_FREE) {
        // Below version 21 the string codec above is not reached, so the default string is
        // released here.
        free(g->adminMemberList);
        g->adminMemberList = NULL;
    }

    if (version >= GROUP_CUTYPE_VERSION) {
        if (!xdrInt_(xdrs, &g->cuType))
            return FALSE;
    } else if (decoding) {
        g->cuType = 0;
    }

    // Unlike the shares, the policies are released whatever the version: a decoder from an older
    // peer has left NULL and 0, which this branch handles.
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; g->fsPolicy != NULL && i < g->numFsPolicy; i++)
            free(g->fsPolicy[i]);
        free(g->fsPolicy);
        g->fsPolicy = NULL;
        g->numFsPolicy = 0;
    } else if (xdrs->x_op == XDR_ENCODE || version >= GROUP_FSPOLICY_VERSION) {
        if (decoding)
            g->fsPolicy = NULL;
        if (!xdrInt_(xdrs, &g->numFsPolicy))
            return FALSE;
        if (!countFits_(xdrs, g->numFsPolicy, 4)) {
            if (decoding)
                g->numFsPolicy = 0;
            return FALSE;
        }
        // On failure the count goes to 0 so that it matches the missing list.
        if (!allocItems_(xdrs, &g->fsPolicy, g->numFsPolicy)) {
            g->numFsPolicy = 0;
            return FALSE;
        }
        for (int i = 0; i < g->numFsPolicy; i++)
            if (!xdr_var_string(xdrs, &g->fsPolicy[i]))
                return FALSE;
    } else {
        g->numFsPolicy = 0;
        g->fsPolicy = NULL;
    }

    // Both conditions must hold. A peer at version 34 whose options lack the flag sends no
    // priority, and the decoder sets 0 instead of reading the next field by mistake.
    if (version >= GROUP_PRIORITY_VERSION && (g->options & GROUP_OPT_PRIORITY)) {
        if (!xdrInt_(xdrs, &g->priority))
            return FALSE;
    } else if (decoding) {
        g->priority = 0;
    }
    return TRUE;
}

int xdrsize_allocHostInfo(const struct allocHostInfo *info)
{
    if (info == NULL)
        return 8;
    int size = 8;
    for (int i = 0; i < info->numAllocHosts; i++) {
        const char *name = info->hostNames ? info->hostNames[i] : NULL;
        // A name counts its length word and padding, a missing one 4 bytes, and each host 12 more.
        // "node1" gives 12 + 12 = 24 and a NULL name 16, so a list of these two comes to 48 with
        // the leading 8.
        size += (name == NULL ? 4 : (int)((strlen(name) + 7) & ~(size_t)3)) + 12;
    }
    return size;
}

// ---- Group information reply -----------------------------------------------

#define GROUP_REPLY_VERSION 15

static bool_t groupEntCodec(XDR *xdrs, void *g, ZORHeader *hdr)
{
    return xdr_groupInfoEnt(xdrs, (struct groupInfoEnt *)g, hdr);
}

bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *r, ZORHeader *hdr)
{
    // Below version 15 nothing is read or written in any mode, and the count is zeroed in the
    // caller's record too, even when encoding.
    if (hdr->version < GROUP_REPLY_VERSION) {
        r->numGroups = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; r->groups != NULL && i < r->numGroups; i++) {
            struct groupInfoEnt *g = &r->groups[i];
            free(g->group);
            free(g->memberList);
            free(g->adminMemberList);
            g->group = g->memberList = g->adminMemberList = NULL;
            // The user names live inside the share array, so they must be freed before it; the
            // same order holds for the policies and for the groups array.
            for (int j = 0; g->userShares != NULL && j < g->numUserShares; j++)
                free(g->userShares[j].user);
            free(g->userShares);
            g->userShares = NULL;
            g->numUserShares = 0;
            // Policy tokens are owned by the entry as well; nothing else frees them.
            for (int j = 0; g->fsPolicy != NULL && j < g->numFsPolicy; j++)
                free(g->fsPolicy[j]);
            free(g->fsPolicy);
            g->fsPolicy = NULL;
            g->numFsPolicy = 0;
        }
        free(r->groups);
        r->groups = NULL;
        r->numGroups = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // Count and list are cleared before the first read, so a reply whose decode fails at once
        // can still go through the free mode.
        r->numGroups = 0;
        r->groups = NULL;
    }
    if (!xdrInt_(xdrs, &r->numGroups))
        return FALSE;
    // A framed entry from the oldest peer holds a length word and four words.
    if (!countFits_(xdrs, r->numGroups, 20) || !allocItems_(xdrs, &r->groups, r->numGroups)) {
        if (xdrs->x_op == XDR_DECODE)
            r->numGroups = 0;
        return FALSE;
    }
    // A failing entry leaves the list and its count with the caller, who releases them through the
    // free mode above.
    for (int i = 0; i < r->numGroups; i++)
        if (!xdr_arrayElement(xdrs, &r->groups[i], hdr, groupEntCodec))
            return FALSE;
    return TRUE;
}

// Estimates generously from the record alone. One group "grp" with nothing else gives 12 + 56 + 8
// + 4 + 8 + 12 = 100, and a share for user "bob" adds 24.
int sizeofGroupInfoReply(const struct groupInfoReply *r)
{
    // Summed in 64 bits, as a large group count times 56 could overflow an int; the clamp brings
    // it back to the return type.
    int64_t size = 12 + 56 * xdrCount_(r->numGroups);
    for (int i = 0; r->groups != NULL && i < r->numGroups; i++) {
        const struct groupInfoEnt *g = &r->groups[i];
        size += 4 + xdrsize_pad_(g->group) + 4 + xdrsize_pad_(g->memberList) + 8
                + xdrsize_pad_(g->adminMemberList) + 12;
        for (int j = 0; g->userShares != NULL && j < g->numUserShares; j++)
            size += 20 + xdrsize_pad_(g->userShares[j].user);
        for (int j = 0; g->fsPolicy != NULL && j < g->numFsPolicy; j++)
            size += 8 + xdrsize_pad_(g->fsPolicy[j]);
    }
    return xdrSizeClamp_(size);
}

const structinfo __structinfo_optRmRsvRequest[] = {
    {0, "options", offsetof(struct optRmRsvRequest, options), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct optRmRsvRequest),
};

bool_t xdrfree_complex_optRmRsvRequest(struct optRmRsvRequest *req)
{
    // Releases what the table describes, which is a single int, so a field added later needs just
    // its row here.
    return xdrfree_complex(req, __structinfo_optRmRsvRequest);
}

// ---- Transfer files --------------------------------------------------------

#define XFILE_SET_VERSION 17

// Writes a file name either straight into the stream or, when it is too long, through the string
// set in ctx. A missing name is an error, not an empty string.
static bool_t encodeXfileName(XDR *xdrs, char **name, const struct xFileCtx *ctx, int id)
{
    if (*name == NULL)
        return FALSE;
    size_t len = strlen(*name);
    // xdr_xFile reads the names back under this same limit, so a longer one cannot go inline. It
    // then needs the context's set, and without one the encoding fails instead of cutting the
    // name.
    if (len < ZO_LONGER_STRING_LEN)
        return xdr_string(xdrs, name, ZO_LONGER_STRING_LEN);
    if (ctx == NULL || ctx->set == NULL)
        return FALSE;
    // The index, one blank and the whole name.
    size_t cap = len + 24;
    // An int prints in at most 11 characters; with the blank and the terminator that makes 13,
    // which the 24 extra bytes cover.
    char *text = (char *)malloc(cap);
    if (text == NULL)
        return FALSE;
    snprintf(text, cap, "%d %s", ctx->index, *name);
    bool_t ok = xdr_longer_string(xdrs, &text, ctx->set, id);
    free(text);
    return ok;
}

bool_t xdr_xFile(XDR *xdrs, struct xFile *xf, ZORHeader *hdr, void *ctxArg)
{
    const struct xFileCtx *ctx = (const struct xFileCtx *)ctxArg;

    switch (xdrs->x_op) {
    case XDR_FREE:
        free(xf->subFn);
        free(xf->execFn);
        xf->subFn = xf->execFn = NULL;
        return TRUE;
    case XDR_ENCODE:
        if (!encodeXfileName(xdrs, &xf->subFn, ctx, XFILE_SUBFN_ID)
            || !encodeXfileName(xdrs, &xf->execFn, ctx, XFILE_EXECFN_ID) || !xdrInt_(xdrs, &xf->options))
            return FALSE;
        // Long names went to the set in ctx, so the file's own set is written empty. It cannot be
        // left out, because a decoder at version 17 or above reads a set after the options.
        if (hdr->version >= XFILE_SET_VERSION) {
            struct id_VarStringSet own;
            own.num = 0;
            return xdr_id_VarStringSet(xdrs, &own);
        }
        return TRUE;
    case XDR_DECODE:
        break;
    }

    // NULL makes xdr_string allocate the names while decoding.
    xf->subFn = xf->execFn = NULL;
    if (!xdr_string(xdrs, &xf->subFn, ZO_LONGER_STRING_LEN) || !xdr_string(xdrs, &xf->execFn, ZO_LONGER_STRING_LEN)
        || !xdrInt_(xdrs, &xf->options))
        return FALSE;
    if (hdr->version < XFILE_SET_VERSION)
        return TRUE;
    struct id_VarStringSet own;
    own.num = 0;
    if (!xdr_id_VarStringSet(xdrs, &own))
        return FALSE;
    // An entry of the set replaces the inline name that its id refers to. Entries with other ids
    // are skipped and released with the set.
    for (int i = 0; i < own.num; i++) {
        char **target = own.entries[i].id == XFILE_SUBFN_ID    ? &xf->subFn
                        : own.entries[i].id == XFILE_EXECFN_ID ? &xf->execFn
                                                               : NULL;
        if (target == NULL)
            continue;
        // The name read inline is freed before the set's string takes its place.
        free(*target);
        *target = own.entries[i].str;
        // The file now owns the string; clearing the entry keeps freeId_VarStringSet from
        // releasing it too.
        own.entries[i].str = NULL;
    }
    freeId_VarStringSet(&own);
    return TRUE;
}

// ---- Requeue list ----------------------------------------------------------

static bool_t requeueValueCodec(XDR *xdrs, void *v, ZORHeader *hdr)
{
    return xdr_requeueExitValue(xdrs, (struct requeueExitValue *)v, hdr);
}

bool_t xdr_requeue(XDR *xdrs, struct requeue *rq, ZORHeader *hdr)
{
    static const char fn[] = "xdr_requeue";

    if (xdrs->x_op == XDR_FREE) {
        // The entries are plain ints, so freeing the array is enough.
        free(rq->exitValues);
        rq->exitValues = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        rq->exitValues = NULL;
    if (!xdrInt_(xdrs, &rq->numExitValues)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // An empty list ends here, and a decoder has already set the array to NULL.
    if (rq->numExitValues == 0)
        return TRUE;
    // A framed entry is a length word and three ints.
    if (!countFits_(xdrs, rq->numExitValues, 16) || !allocItems_(xdrs, &rq->exitValues, rq->numExitValues)) {
        if (xdrs->x_op == XDR_DECODE)
            rq->numExitValues = 0;
        return FALSE;
    }
    for (int i = 0; i < rq->numExitValues; i++) {
        if (!xdr_arrayElement(xdrs, &rq->exitValues[i], hdr, requeueValueCodec)) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_arrayElement", "xdr_requeueExitValues");
            // A partly decoded list is dropped whole, so the caller does not see entries that were
            // not read. An encoder's list is left untouched.
            if (xdrs->x_op == XDR_DECODE) {
                free(rq->exitValues);
                rq->exitValues = NULL;
                rq->numExitValues = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// ---- Network requirement ---------------------------------------------------

bool_t xdr_networkReq(XDR *xdrs, struct networkReq *nr, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(nr->protocols);
        nr->protocols = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        nr->protocols = NULL;
    // If the three words can be had as one run they are picked out by position; otherwise they are
    // coded one at a time. Both ways use the order options, nInstance, nProtocol and must be
    // changed together.
    if (const char *run = xdrWordsIn_(xdrs, 3)) {
        nr->options = (int)xdrWordAt_(run, 0);
        nr->nInstance = (int)xdrWordAt_(run, 1);
        nr->nProtocol = (int)xdrWordAt_(run, 2);
    } else if (!xdrInt_(xdrs, &nr->options) || !xdrInt_(xdrs, &nr->nInstance) || !xdrInt_(xdrs, &nr->nProtocol)) {
        return FALSE;
    }
    // The protocol string travels just when the count is at least 1. Otherwise the message ends
    // here, and a decoder leaves protocols at NULL.
    if (nr->nProtocol < 1)
        return TRUE;
    return xdr_var_string(xdrs, &nr->protocols);
}

// ---- Allocated host list ---------------------------------------------------

bool_t xdr_allocHostInfo(XDR *xdrs, struct allocHostInfo **info, ZORHeader *)
{
    // Log lines from this codec appear under this name, not under the function's own.
    static const char fn[] = "xdr_hostFileInfo";

    if (info == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeAllocHostInfo(info);
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        struct allocHostInfo *list = *info;
        // A NULL list is sent as count 0. The decoder turns 0 into NULL, so an empty list and a
        // missing one look the same to the receiver.
        int count = list == NULL ? 0 : list->numAllocHosts;
        if (!xdrInt_(xdrs, &count))
            return FALSE;
        if (count < 1)
            return TRUE;
        // Checked before any name goes out, because the slot counts follow after all the names and
        // not beside them.
        if (list->hostNames == NULL || list->numSlots == NULL)
            return FALSE;
        for (int i = 0; i < count; i++)
            if (!xdr_var_string(xdrs, &list->hostNames[i]))
                return FALSE;
        return xdr_vector(xdrs, (char *)list->numSlots, (u_int)count, sizeof(int), (xdrproc_t)xdr_int);
    }

    int count;
    *info = NULL;
    if (!xdrInt_(xdrs, &count))
        return FALSE;
    if (count <= 0)
        return TRUE;
    // A name of at least a length word and a slot count of one word.
    if (!countFits_(xdrs, count, 8))
        return FALSE;
    // Built in a local pointer and handed over at the very end, so the caller gets either a
    // complete list or NULL.
    struct allocHostInfo *list = (struct allocHostInfo *)calloc(1, sizeof(*list));
    if (list == NULL) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
        return FALSE;
    }
    list->numAllocHosts = count;
    list->hostNames = (char **)calloc((size_t)count, sizeof(char *));
    list->numSlots = (int *)calloc((size_t)count, sizeof(int));
    bool_t ok = list->hostNames != NULL && list->numSlots != NULL;
    if (!ok)
        zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
    // Stops at the first failure. The loop is also skipped when an allocation failed, which keeps
    // it from writing through NULL.
    for (int i = 0; ok && i < count; i++)
        ok = xdr_var_string(xdrs, &list->hostNames[i]);
    ok = ok && xdr_vector(xdrs, (char *)list->numSlots, (u_int)count, sizeof(int), (xdrproc_t)xdr_int);
    if (!ok) {
        freeAllocHostInfo(&list);
        return FALSE;
    }
    *info = list;
    return TRUE;
}

// ---- Stage-in files and the null-tolerant string codecs --------------------

bool_t xdr_stinfile_(XDR *xdrs, struct stinFile *f, ZORHeader *)
{
    // The order of these calls is the wire order. The three strings may be NULL when encoding, as
    // xdr_var_string2 sends an empty string in their place.
    return xdrInt_(xdrs, &f->options) && xdr_var_string2(xdrs, &f->host) && xdr_var_string2(xdrs, &f->name)
           && xdr_var_string2(xdrs, &f->hash) && xdr_ulonglong(xdrs, &f->size) && xdrTime_(xdrs, &f->modifyTime);
}

int xdrsize_stinfile_(const struct stinFile *f)
{
    if (f == NULL)
        return 0;
    // The constants leave room for the fixed fields and the length words: a file with no host,
    // name or hash still counts 52 bytes.
    return xdrsize_pad_(f->host) + 16 + xdrsize_pad_(f->name) + 12 + xdrsize_pad_(f->hash) + 12 + 12;
}

bool_t xdr_var_string2(XDR *xdrs, char **str)
{
    if (str == NULL)
        return FALSE;
    // NULL goes out as an empty string, so the receiver cannot tell the two apart. Freeing and
    // decoding pass straight to xdr_var_string.
    if (xdrs->x_op == XDR_ENCODE && *str == NULL) {
        char empty[1] = "";
        char *p = empty;
        return xdr_string(xdrs, &p, 1);
    }
    return xdr_var_string(xdrs, str);
}

// Codes a string of any length without a preset limit. The decoder sizes its buffer from the
// length word and then rewinds, so the stream must support xdr_setpos.
bool_t xdr_VAR_stringA(XDR *xdrs, char **str)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        free(*str);
        *str = NULL;
        return TRUE;
    case XDR_ENCODE: {
        char empty[1] = "";
        char *p = *str == NULL ? empty : *str;
        // The limit is taken from the string itself, so a string is not refused for its length.
        if (xdr_string(xdrs, &p, (u_int)strlen(p) + 1))
            return TRUE;
        break;
    }
    case XDR_DECODE: {
        *str = NULL;
        u_int start = xdr_getpos(xdrs);
        u_int len;
        // The length comes from the peer, so it is compared with the bytes left before anything is
        // allocated for it.
        if (!xdrUInt_(xdrs, &len) || len > xdrBytesLeft_(xdrs))
            return FALSE;
        if ((*str = (char *)calloc((size_t)len + 1, 1)) == NULL)
            return FALSE;
        // Goes back over the length word so that xdr_string reads it again with the text. For
        // "node1" the length is 5, the buffer 6 bytes, and xdr_string consumes 4 + 8 = 12. As *str
        // is set, it fills that buffer.
        if (xdr_setpos(xdrs, start) && xdr_string(xdrs, str, len + 1))
            return TRUE;
        free(*str);
        *str = NULL;
        break;
    }
    }
    zo_syslog(LOG_ERR, failedMsg_, "xdr_VAR_stringA", "xdr_string");
    return FALSE;
}

// ---- Per-host usage --------------------------------------------------------

static int32_t lowCopy(int64_t v)
{
    // A value that does not fit the 32-bit field is sent as 0, not cut: 3000000000 becomes 0 here,
    // and the full value follows in the 64-bit pair at the end of the record.
    return v >= 0 && v <= INT32_MAX ? (int32_t)v : 0;
}

// Codes the usage of one host in layers: name, 32-bit memory figures, low time halves, the
// extension from HRUSAGE_EXT_VERSION on, high time halves and last the 64-bit memory figures. The
// encoder changes the header, so the header must not be sent before this has run.
bool_t xdr_hRusage(XDR *xdrs, struct hostRusage *hr, ZORHeader *hdr)
{
    if (!xdr_var_string(xdrs, &hr->name))
        return FALSE;
    int mem = 0, swap = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        mem = lowCopy(hr->mem);
        swap = lowCopy(hr->swap);
        // Tells the decoder that the 64-bit pair follows. Without the flag in the header it would
        // leave those 16 bytes unread in the stream.
        hdr->reserved0 |= ZOR_HDR_HOST_MEM64;
    }
    int ut = (int)hr->utime, st = (int)hr->stime;
    // The high halves need copies of their own, since they are coded after the extension, when ut
    // and st may already hold decoded values.
    int uh = ut, sh = st;
    if (!xdrInt_(xdrs, &mem) || !xdrInt_(xdrs, &swap) || !xdr_rusage_time_low_half(xdrs, &ut, hdr)
        || !xdr_rusage_time_low_half(xdrs, &st, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        hr->mem = mem;
        hr->swap = swap;
    }
    if (hdr->version >= HRUSAGE_EXT_VERSION) {
        if (xdrs->x_op == XDR_DECODE) {
            hr->extInfo = (PKVPs *)calloc(1, sizeof(PKVPs));
            if (hr->extInfo == NULL)
                return FALSE;
        }
        if (hr->extInfo == NULL) {
            // A reader at this version expects an extension, so an empty one with an empty name is
            // sent for a record without it.
            if (xdrs->x_op == XDR_ENCODE) {
                char empty[1] = "";
                PKVPs none;
                memset(&none, 0, sizeof none);
                none.name = empty;
                if (!xdr_PKVPs(xdrs, &none, hdr))
                    return FALSE;
            }
        } else if (!xdr_PKVPs(xdrs, hr->extInfo, hdr)) {
            return FALSE;
        }
        if (xdrs->x_op == XDR_FREE) {
            // xdr_PKVPs has released the contents by now; the block itself was allocated by the
            // decoder above and goes last.
            free(hr->extInfo);
            hr->extInfo = NULL;
        }
    }
    if (!xdr_rusage_time_high_half(xdrs, &uh, hdr) || !xdr_rusage_time_high_half(xdrs, &sh, hdr))
        return FALSE;
    // The messaging layer's time halves carry 32 bits; the high words only
    // mark -1.
    if (xdrs->x_op == XDR_DECODE) {
        hr->utime = ut;
        hr->stime = st;
    }
    // An encoder writes the pair each time, a decoder reads it just when the flag is set. The
    // values read replace the 32-bit copies stored above; without the flag those copies stand.
    if (xdrs->x_op == XDR_ENCODE || (xdrs->x_op == XDR_DECODE && (hdr->reserved0 & ZOR_HDR_HOST_MEM64))) {
        uint64_t m = (uint64_t)hr->mem, s = (uint64_t)hr->swap;
        if (!xdr_ulonglong(xdrs, &m) || !xdr_ulonglong(xdrs, &s))
            return FALSE;
        if (xdrs->x_op == XDR_DECODE) {
            hr->mem = (int64_t)m;
            hr->swap = (int64_t)s;
        }
    }
    return TRUE;
}

int xdrsize_hRusage(const struct hostRusage *hr)
{
    int ext = hr->extInfo == NULL ? 4 : xdrsize_PKVPs(hr->extInfo);
    // Sums the name, the extension rounded down to 4, and 112 bytes of fixed room. A host "hostA"
    // without extension gives 4 + 8 + 96 + 4 + 8 = 120.
    return xdrsize_pad_(hr->name) + 8 + 96 + (ext & ~3) + 8;
}

int xdrsize_debugReq(const struct debugReq *req)
{
    if (req == NULL)
        return 0;
    // logFileName goes to strlen directly and so must be a valid string, while hostName and
    // logClassStr may be NULL.
    return 24 + xdrsize_pad_(req->hostName) + (int)((strlen(req->logFileName) + 1) & ~(size_t)3) + 8
           + xdrsize_pad_(req->logClassStr) + 8;
}

int xdrsize_submit_ext(const struct submit_ext *ext)
{
    if (ext == NULL)
        return 0;
    int size = 4;
    for (int i = 0; i < ext->count; i++)
        size += 4 + 8 + xdrsize_pad_(ext->values[i]);
    return size;
}

// ---- Affinity allocations --------------------------------------------------

bool_t xdr_taskAffinityAlloc(XDR *xdrs, struct taskAffinityAlloc *t, ZORHeader *hdr)
{
    if (t == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        free(t->ids);
        t->ids = NULL;
        return TRUE;
    }
    // The id string leads, followed by five ints in this order; the string is the one member that
    // the free mode has to release.
    return xdr_var_string(xdrs, &t->ids) && xdrInt_(xdrs, &t->puType) && xdrInt_(xdrs, &t->exclType)
           && xdrInt_(xdrs, &t->memBindPolicy) && xdrInt_(xdrs, &t->numaId) && xdrInt_(xdrs, &t->cpuBindLevel);
}

// Codes a list of the tree: its count is already coded; decoding allocates
// the zeroed entries, and a failed entry releases the list.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
static bool_t elemThunk(XDR *xdrs, void *item, ZORHeader *hdr)
{
    // With the codec as a template argument, each record type gets its own function of the type
    // xdr_arrayElement expects, and the cast stays in one place.
    return Codec(xdrs, (T *)item, hdr);
}

// Deep release of tree entries, for a list that a failed decode drops and
// for the free mode: nothing else could reach what its entries hold.
static void releaseEntry(uint16_t *)
{
}

// The overloads stand from the leaf upwards, because each level calls the one declared before it.
// A new level has to be placed between its child and its parent.
static void releaseEntry(struct affinityAlloc4PU *pu)
{
    free(pu->ids);
    pu->ids = NULL;
}

static void releaseEntry(struct affinityAlloc4SubtaskData *sub)
{
    // Children go before the array that holds them. The NULL test lets a record whose list was not
    // allocated pass, whatever its count says.
    for (int i = 0; sub->puLists != NULL && i < sub->numPuLists; i++)
        releaseEntry(&sub->puLists[i]);
    free(sub->puLists);
    sub->puLists = NULL;
}

static void releaseEntry(struct affinityAlloc4TaskData *task)
{
    for (int i = 0; task->subtasks != NULL && i < task->numSubtasks; i++)
        releaseEntry(&task->subtasks[i]);
    free(task->subtasks);
    task->subtasks = NULL;
}

static void releaseEntry(struct affinityAlloc4HostData *host)
{
    for (int i = 0; host->tasks != NULL && i < host->numTasks; i++)
        releaseEntry(&host->tasks[i]);
    // The host level owns a name as well as its task list, so both are released and cleared.
    free(host->tasks);
    free(host->host);
    host->tasks = NULL;
    host->host = NULL;
}

template <typename T> static void releaseList(T **items, int *count)
{
    // The element type picks the overload. The one for uint16_t does nothing, which lets plain id
    // lists share this function with the record lists.
    for (int i = 0; *items != NULL && i < *count; i++)
        releaseEntry(&(*items)[i]);
    free(*items);
    *items = NULL;
    *count = 0;
}

template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
static bool_t codeTreeList(XDR *xdrs, const char *fn, T **items, int *count, ZORHeader *hdr,
                           const char *codecName, int minBytes)
{
    // Comes before the checks on the count, which concern the bytes of a stream and have no
    // meaning when freeing.
    if (xdrs->x_op == XDR_FREE) {
        releaseList(items, count);
        return TRUE;
    }
    // minBytes is the smallest framed size of one entry, so it has to be kept in step with the
    // fixed fields of the entry's codec.
    if (!countFits_(xdrs, *count, minBytes)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        if (xdrs->x_op == XDR_DECODE) {
            *items = NULL;
            *count = 0;
        }
        return FALSE;
    }
    if (!allocItems_(xdrs, items, *count)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
        *count = 0;
        return FALSE;
    }
    // An encoder with a positive count but no list fails here, before the loop would index through
    // NULL.
    if (*count > 0 && *items == NULL)
        return FALSE;
    for (int i = 0; i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, elemThunk<T, Codec>)) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_arrayElement", codecName);
            if (xdrs->x_op == XDR_DECODE) {
                *count = i + 1;
                // The count was cut to the entries reached so far, including the one that failed,
                // which may be half filled. A failure at index 2 releases entries 0 to 2.
                releaseList(items, count);
            }
            return FALSE;
        }
    }
    return TRUE;
}

static bool_t codeU16(XDR *xdrs, uint16_t *v, ZORHeader *)
{
    return xdr_u_short(xdrs, v);
}

bool_t xdr_affinityAlloc4PU(XDR *xdrs, struct affinityAlloc4PU *pu, ZORHeader *hdr)
{
    static const char fn[] = "xdr_affinityAlloc4PU";
    if (!xdrInt_(xdrs, &pu->numIds)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // An id takes 8 bytes: the length word of its frame and the 4-byte unit in which XDR stores a
    // short.
    return codeTreeList<uint16_t, codeU16>(xdrs, fn, &pu->ids, &pu->numIds, hdr, "xdr_u_short", 8);
}

bool_t xdr_affinityAlloc4SubtaskData(XDR *xdrs, struct affinityAlloc4SubtaskData *s, ZORHeader *hdr)
{
    static const char fn[] = "xdr_affinityAlloc4SubtaskData";
    if (!xdrInt_(xdrs, &s->puType) || !xdrInt_(xdrs, &s->exclType) || !xdrInt_(xdrs, &s->value)
        || !xdrInt_(xdrs, &s->numPuLists)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // The smallest PU list is a frame word and a count of 0, which makes 8.
    return codeTreeList<struct affinityAlloc4PU, xdr_affinityAlloc4PU>(xdrs, fn, &s->puLists, &s->numPuLists, hdr, "xdr_affinityAlloc4PU", 8);
}

bool_t xdr_affinityAlloc4TaskData(XDR *xdrs, struct affinityAlloc4TaskData *t, ZORHeader *hdr)
{
    static const char fn[] = "xdr_affinityAlloc4TaskData";
    if (!xdrInt_(xdrs, &t->numaId) || !xdrInt_(xdrs, &t->numSubtasks)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // A subtask has a frame word and four ints even when it lists nothing, hence 20.
    return codeTreeList<struct affinityAlloc4SubtaskData, xdr_affinityAlloc4SubtaskData>(xdrs, fn, &t->subtasks, &t->numSubtasks, hdr, "xdr_affinityAlloc4SubtaskData", 20);
}

bool_t xdr_affinityAlloc4HostData(XDR *xdrs, struct affinityAlloc4HostData *h, ZORHeader *hdr)
{
    static const char fn[] = "xdr_affinityAlloc4HostData";
    // Handled before the field codecs, so the name and the whole task tree are released together
    // by releaseEntry.
    if (xdrs->x_op == XDR_FREE) {
        releaseEntry(h);
        h->numTasks = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        h->host = NULL;
    if (!xdr_var_string(xdrs, &h->host)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_var_string");
        return FALSE;
    }
    if (!xdrInt_(xdrs, &h->numTasks)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    if (!xdr_float(xdrs, &h->memSize)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_float");
        return FALSE;
    }
    // A task needs at least 12 bytes: the frame word, numaId and the subtask count.
    return codeTreeList<struct affinityAlloc4TaskData, xdr_affinityAlloc4TaskData>(xdrs, fn, &h->tasks, &h->numTasks, hdr, "xdr_affinityAlloc4TaskData", 12);
}

bool_t xdr_affinityAlloc4ResreqData(XDR *xdrs, struct affinityAlloc4ResreqData *r, ZORHeader *hdr)
{
    static const char fn[] = "xdr_affinityAlloc4ResreqData";
    if (xdrs->x_op == XDR_FREE) {
        if (r != NULL)
            releaseList(&r->hosts, &r->numHosts);
        return TRUE;
    }
    // A missing record is coded as a lone count of 0, the same bytes as a record without hosts. A
    // decoder that passes NULL reads that one count and discards it.
    if (r == NULL) {
        int none = 0;
        if (xdrInt_(xdrs, &none))
            return TRUE;
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    if (!xdrInt_(xdrs, &r->numHosts)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // With no hosts, both sides stop after the count. The two binding fields are not sent, and a
    // decoder leaves them as they were.
    if (r->numHosts == 0) {
        if (xdrs->x_op == XDR_DECODE)
            r->hosts = NULL;
        return TRUE;
    }
    if (!xdrInt_(xdrs, &r->cpuBindLevel) || !xdrInt_(xdrs, &r->memBindPolicy)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // A host entry takes at least 16 bytes: the frame word, the length of an empty name, the task
    // count and the memory size.
    return codeTreeList<struct affinityAlloc4HostData, xdr_affinityAlloc4HostData>(xdrs, fn, &r->hosts, &r->numHosts, hdr, "xdr_affinityAlloc4HostData", 16);
}

// Walks the tree and adds a fixed amount per node. One host "hostA" with one task, one subtask and
// one PU list of two ids gives 20 + 24 + 12 + 24 + 24 + 12 + 16 = 132.
int xdrsize_affinityAlloc4ResreqData(const struct affinityAlloc4ResreqData *r)
{
    if (r == NULL)
        return 0;
    int64_t size = 20 + 24 * xdrCount_(r->numHosts);
    for (int h = 0; r->hosts != NULL && h < r->numHosts; h++) {
        const struct affinityAlloc4HostData *host = &r->hosts[h];
        size += (host->host ? xdrsize_str_(host->host) : 0) + 24 * xdrCount_(host->numTasks);
        for (int t = 0; host->tasks != NULL && t < host->numTasks; t++) {
            const struct affinityAlloc4TaskData *task = &host->tasks[t];
            size += 24 * xdrCount_(task->numSubtasks);
            for (int s = 0; task->subtasks != NULL && s < task->numSubtasks; s++) {
                const struct affinityAlloc4SubtaskData *sub = &task->subtasks[s];
                size += 12 * xdrCount_(sub->numPuLists);
                for (int l = 0; sub->puLists != NULL && l < sub->numPuLists; l++)
                    size += 8 * xdrCount_(sub->puLists[l].numIds);
            }
        }
    }
    return xdrSizeClamp_(size);
}

bool_t xdr_longId(XDR *xdrs, int64_t *id, ZORHeader *hdr)
{
    return codeLongId_(xdrs, id, hdr);
}

int xdrsize_networkAlloc(const struct networkAlloc *na)
{
    // A missing network id adds nothing beyond the fixed 4 bytes.
    return 4 + (na->networkID ? xdrsize_str_(na->networkID) : 0);
}

int xdrsize_networkReq(const struct networkReq *nr)
{
    // The 12 bytes are the three ints. The protocols count whenever they are set, even if
    // nProtocol below 1 keeps them off the wire, so the result can exceed what is sent.
    return 12 + (nr->protocols ? xdrsize_str_(nr->protocols) : 0);
}
