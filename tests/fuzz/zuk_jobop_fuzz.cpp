// The decoders of the one-job requests (peek, switch, array switch, move,
// migrate, attribute) and of the resize and clean requests, on input from
// peers of any version; every decoded list is walked to its end, and what
// decodes is sent on to a current peer and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjobctl.h"
#include "zuk.xdrjobop.h"

// Decodes a record and, when it decodes, sends it on to a current peer.
template <typename T>
static bool decodeFree(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, XDR *x, XDR *, ZORHeader *hdr)
{
    memset(rec, 0, sizeof *rec);
    u_int start = xdr_getpos(x);
    bool ok = codec(x, rec, hdr);
    if (ok)
        fuzz::checkRoundTrip(codec, rec, hdr, xdr_getpos(x) - start);
    return ok;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);

    switch (which % 8) {
    case 0: {
        struct migReq r;
        if (decodeFree(xdr_migReq, &r, x, &f, &hdr))
            for (int i = 0; i < r.numAskedHosts; i++)
                (void)strlen(r.askedHosts[i]);
        xdr_migReq(&f, &r, &hdr);
        break;
    }
    case 1: {
        struct jobPeekReply r;
        if (decodeFree(xdr_jobPeekReply, &r, x, &f, &hdr))
            (void)(strlen(r.outFile) + strlen(r.outLocation));
        xdr_jobPeekReply(&f, &r, &hdr);
        break;
    }
    case 2: {
        struct jobSwitchReq r;
        if (decodeFree(xdr_jobSwitchReq, &r, x, &f, &hdr))
            (void)strlen(r.queue);
        break;
    }
    case 3: {
        struct jobArraySwitchReq r;
        if (decodeFree(xdr_jobArraySwitchReq, &r, x, &f, &hdr) && r.arrayIndex.indexRangeCnt > 0)
            (void)*(volatile int *)&r.arrayIndex.indexRangeStep[r.arrayIndex.indexRangeCnt - 1];
        xdr_jobArraySwitchReq(&f, &r, &hdr);
        break;
    }
    case 4: {
        struct jobAttrReq r;
        if (decodeFree(xdr_jobAttrReq, &r, x, &f, &hdr))
            (void)strlen(r.host);
        struct jobMoveReq m;
        decodeFree(xdr_jobMoveReq, &m, x, &f, &hdr);
        break;
    }
    case 5: {
        struct jobResizeRelease r;
        if (decodeFree(xdr_jobResizeRelease, &r, x, &f, &hdr)) {
            for (int i = 0; i < r.numResizeHosts; i++)
                (void)(strlen(r.resizeHosts[i]) + r.resizeSlots[i]);
            (void)strlen(r.notifyCmd);
        }
        xdr_jobResizeRelease(&f, &r, &hdr);
        break;
    }
    case 6: {
        struct jobCleanReq r;
        if (decodeFree(xdr_jobCleanReq, &r, x, &f, &hdr) && r.numJobs > 0)
            (void)*(volatile int64_t *)&r.jobs[r.numJobs - 1];
        xdr_jobCleanReq(&f, &r, &hdr);
        break;
    }
    default: {
        struct jobCleanReply r;
        if (decodeFree(xdr_jobCleanReply, &r, x, &f, &hdr) && r.numJobs > 0)
            (void)*(volatile int *)&r.resultCodes[r.numJobs - 1];
        xdr_jobCleanReply(&f, &r, &hdr);
        break;
    }
    }
    xdr_destroy(&f);
    return 0;
}
