// The submission decoders (full, short, packed and forwarded submission
// requests, job modification, bulk submission replies and the master
// daemon's submission replies) on input from peers of any version; a
// record is decoded twice in a row as the job query does with its static
// record. Every decoded request and reply is sent on to a current peer and
// must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrsub.h"

namespace {

void giveBuffers(struct submitReq *r)
{
    char **small[] = {&r->fromHost, &r->jobFile, &r->inFile, &r->outFile, &r->errFile,
                      &r->inFileSpool, &r->commandSpool, &r->hostSpec, &r->cwd, &r->subHomeDir};
    for (char **b : small)
        *b = (char *)calloc(1, SUBREQ_BUF_LEN);
    r->chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN);
}

// What the owner releases between decodes and at the end.
void ownerLists(struct submitReq *r)
{
    for (int i = 0; r->xf != NULL && i < r->nxf; i++) {
        free(r->xf[i].subFn);
        free(r->xf[i].execFn);
    }
    free(r->xf);
    r->xf = NULL;
    r->nxf = 0;
    free(r->userTgt.data);
    r->userTgt.data = NULL;
    for (int i = 0; r->excludeUsrGroups != NULL && i < r->numExcludeUsrGroups; i++)
        free(r->excludeUsrGroups[i]);
    free(r->excludeUsrGroups);
    r->excludeUsrGroups = NULL;
    r->numExcludeUsrGroups = 0;
}

void freeOp(bool_t (*codec)(XDR *, struct submitReq *, ZORHeader *), struct submitReq *r, ZORHeader *hdr)
{
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, r, hdr);
    xdr_destroy(&f);
}

void dispose(struct submitReq *r, ZORHeader *hdr)
{
    freeOp(xdr_submitReq, r, hdr);
    ownerLists(r);
    for (char *b : {r->fromHost, r->jobFile, r->inFile, r->outFile, r->errFile, r->inFileSpool, r->commandSpool,
                    r->hostSpec, r->cwd, r->subHomeDir, r->chkpntDir})
        free(b);
}

// The full, modified and forwarded requests as their owner holds them: the
// decode writes into buffers the owner supplies, and the free mode below
// releases what the codec's own free mode leaves to the owner.
bool_t ownedSubmit(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        dispose(r, hdr);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE && r->fromHost == NULL)
        giveBuffers(r);
    return xdr_submitReq(xdrs, r, hdr);
}

bool_t ownedModify(XDR *xdrs, struct modifyReq *m, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(m->jobIdStr);
        free(m->jobIds);
        dispose(&m->submitReq, hdr);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE && m->submitReq.fromHost == NULL)
        giveBuffers(&m->submitReq);
    return xdr_modifyReq(xdrs, m, hdr);
}

bool_t ownedForwarded(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeOp(xdr_submitReq4Rmt, r, hdr);
        dispose(r, hdr);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE && r->fromHost == NULL)
        giveBuffers(r);
    return xdr_submitReq4Rmt(xdrs, r, hdr);
}

template <typename T> void freeWith(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, ZORHeader *hdr)
{
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, rec, hdr);
    xdr_destroy(&f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    switch (which % 7) {
    case 0: {
        struct submitReq r;
        memset(&r, 0, sizeof r);
        giveBuffers(&r);
        // Twice into the same record: the second decode writes into members
        // that the first one's set entries replaced.
        xdr_submitReq(x, &r, &hdr);
        ownerLists(&r);
        xdr_setpos(x, 0);
        if (xdr_submitReq(x, &r, &hdr))
            fuzz::checkRoundTrip(ownedSubmit, &r, &hdr, s.bytes.size());
        dispose(&r, &hdr);
        break;
    }
    case 1: {
        struct submitReq r;
        memset(&r, 0, sizeof r);
        if (xdr_submitReq_short(x, &r, &hdr))
            fuzz::checkRoundTrip(xdr_submitReq_short, &r, &hdr, s.bytes.size());
        freeOp(xdr_submitReq_short, &r, &hdr);
        break;
    }
    case 2: {
        struct packSubmitReq pack = {0, NULL};
        if (xdr_packSubmitReq(x, &pack, &hdr)) {
            fuzz::checkRoundTrip(xdr_packSubmitReq, &pack, &hdr, s.bytes.size());
            freeWith(xdr_packSubmitReq, &pack, &hdr);
        }
        break;
    }
    case 3: {
        struct modifyReq m;
        memset(&m, 0, sizeof m);
        if (ownedModify(x, &m, &hdr))
            fuzz::checkRoundTrip(ownedModify, &m, &hdr, s.bytes.size());
        freeWith(ownedModify, &m, &hdr);
        break;
    }
    case 4: {
        struct bulkSubReply reply = {0, NULL};
        if (xdr_bulkSubReply(x, &reply, &hdr))
            fuzz::checkRoundTrip(xdr_bulkSubReply, &reply, &hdr, s.bytes.size());
        freeWith(xdr_bulkSubReply, &reply, &hdr);
        break;
    }
    case 5: {
        if (which & 0x80) {
            struct packSubmitKvdReply pack = {0, NULL, NULL};
            if (xdr_packSubmitKvdReply(x, &pack, &hdr)) {
                fuzz::checkRoundTrip(xdr_packSubmitKvdReply, &pack, &hdr, s.bytes.size());
                freeWith(xdr_packSubmitKvdReply, &pack, &hdr);
            }
        } else {
            struct submitKvdReply r;
            memset(&r, 0, sizeof r);
            if (xdr_submitKvdReply(x, &r, &hdr))
                fuzz::checkRoundTrip(xdr_submitKvdReply, &r, &hdr, s.bytes.size());
            free(r.detail);
        }
        break;
    }
    case 6: {
        // The forwarded form releases its own lists; twice into one record.
        struct submitReq r;
        memset(&r, 0, sizeof r);
        giveBuffers(&r);
        xdr_submitReq4Rmt(x, &r, &hdr);
        xdr_setpos(x, 0);
        if (xdr_submitReq4Rmt(x, &r, &hdr))
            fuzz::checkRoundTrip(ownedForwarded, &r, &hdr, s.bytes.size());
        freeWith(ownedForwarded, &r, &hdr);
        break;
    }
    }
    return 0;
}
