// The classic job-information request decoder, the daemon's side of the
// codec, on requests from peers of any version: two requests in a row into
// one record, as a daemon reads them, the second sent on to a current
// peer, and the free direction after.
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    size_t split = in.size / 2;
    fuzz::Input first{in.data, split}, second{in.data + split, in.size - split};

    struct jobInfoReq req;
    memset(&req, 0, sizeof req);
    bool_t decoded = FALSE;
    for (const fuzz::Input *part : {&first, &second}) {
        fuzz::DecodeStream s(*part);
        decoded = xdr_jobInfoReq(&s.xdrs, &req, &hdr);
    }
    // A request whose set leaves out a member leaves that string absent,
    // and an absent string is never sent: only a complete one goes on.
    const char *strings[] = {req.userName, req.jobName, req.queueName, req.hostName,
                             req.appName, req.jobDescription, req.jobGroupName, req.projectName,
                             req.licenseProjectName, req.serviceClassName, req.sourceClusterName, req.rsvId};
    bool complete = true;
    for (const char *text : strings)
        complete = complete && text != NULL;
    if (decoded && complete)
        fuzz::checkRoundTrip(xdr_jobInfoReq, &req, &hdr, second.size);
    XDR fx;
    xdrmem_create(&fx, NULL, 0, XDR_FREE);
    xdr_jobInfoReq(&fx, &req, &hdr);
    xdr_destroy(&fx);
    return 0;
}
