// The decoders of the single-exchange job requests and replies: a forced
// run, the queue-jobs request and reply, and the job diagnosis request, on
// input from peers of any version; what decodes is sent on to a current
// peer and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjobctl.h"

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

    switch (which % 4) {
    case 0: {
        struct runJobReq req;
        memset(&req, 0, sizeof req);
        if (xdr_runJobReq(x, &req, &hdr)) {
            if (req.numHosts > 0)
                (void)*(volatile int *)&req.slots[req.numHosts - 1];
            // A host travels as "name#slots", split at its last '#'; a name
            // that still holds a '#' after the split cannot be sent as it
            // came, so such a request is not sent on.
            bool plain = true;
            for (int i = 0; i < req.numHosts; i++)
                plain = plain && strchr(req.hostname[i], '#') == NULL;
            if (plain)
                fuzz::checkRoundTrip(xdr_runJobReq, &req, &hdr, s.bytes.size());
        }
        xdr_runJobReq(&f, &req, &hdr);
        break;
    }
    case 1: {
        struct jobExtschInfoReq req;
        if (xdr_jobExtschInfoReq(x, &req, &hdr))
            fuzz::checkRoundTrip(xdr_jobExtschInfoReq, &req, &hdr, s.bytes.size());
        free_jobExtschInfoReq(&req);
        break;
    }
    case 2: {
        struct jobExtschInfoReply reply;
        if (xdr_jobExtschInfoReply(x, &reply, &hdr)) {
            if (reply.numJobs > 0)
                (void)*(volatile int *)&reply.jobs[reply.numJobs - 1]->value;
            fuzz::checkRoundTrip(xdr_jobExtschInfoReply, &reply, &hdr, s.bytes.size());
        }
        free_jobExtschInfoReply(&reply);
        break;
    }
    default: {
        struct jobDiagnoseReq req;
        memset(&req, 0, sizeof req);
        if (xdr_jobDiagnoseReq(x, &req, &hdr))
            fuzz::checkRoundTrip(xdr_jobDiagnoseReq, &req, &hdr, s.bytes.size());
        free(req.fileName);
        break;
    }
    }
    xdr_destroy(&f);
    return 0;
}
