// The resource limit, host attribute and live-reconfiguration decoders on
// input from peers of any version and header flags; what decodes is sent
// on and must come back byte for byte, a decoded host-attribute request is
// validated and sent again as the library sends its own, and every decoded
// record is released again, so leaks and double frees show.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "zuk.attr.h"
#include "zuk.xdrlimit.h"
#include "zuk.xdrlive.h"

namespace {

// A request as its receiver takes it: validated, its lists refined, and
// then, valid, encoded into the room the library gives its own request.
void validateAndSend(struct attrInfoReq *req)
{
    char msg[ATTR_MSG_LEN] = "";
    if (validateAttrInfoReq(req, msg) < 0)
        return;
    ZORHeader current;
    memset(&current, 0, sizeof current);
    current.version = ZOR_HEADER_VERSION;
    std::vector<char> sent;
    if (!fuzz::encodeWith(xdr_attrInfoReq, req, &current, (size_t)xdrsize_attrInfoReq(req) + ATTR_MSG_LEN, &sent))
        abort();
}

template <typename T>
void run(const fuzz::Input &in, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *), bool described = true,
         void (*release)(T *) = nullptr, void (*use)(T *) = nullptr)
{
    fuzz::DecodeStream s(in);
    T rec;
    memset(&rec, 0, sizeof rec);
    if (codec(&s.xdrs, &rec, hdr)) {
        // A usage table carries its trailing word on encode only when the
        // request being answered came from a peer that reads it; answer as
        // a daemon would a current request, so that the bytes sent are the
        // ones a current peer decodes.
        // The attribute records and the limits' extra information are
        // self-described; the live-reconfiguration records are not.
        clientReqHdr.version = ZOR_HEADER_VERSION;
        fuzz::checkRoundTrip(codec, &rec, hdr, in.size, described);
        clientReqHdr.version = 0;
        if (use != nullptr)
            use(&rec);
    }
    // Records with a release routine of their own are released by it, as
    // their callers do, after a failed decode too.
    if (release != nullptr) {
        release(&rec);
        return;
    }
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, &rec, hdr);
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
    switch (which % 12) {
    case 0: run(in, &hdr, xdr_limitInfoReq); break;
    case 1: run(in, &hdr, xdr_Limit_RL_Reference); break;
    case 2: run(in, &hdr, xdr_Limit_RL_RsrcUsage); break;
    case 3: run(in, &hdr, xdr_Limit_RL_RsrcUsage_YK); break;
    case 4: run(in, &hdr, xdr_Limit_RL_Info); break;
    case 5: run(in, &hdr, xdr_Limit_RL_Info_List); break;
    case 6: run(in, &hdr, xdr_globalLimitInfoReply); break;
    case 7: run(in, &hdr, xdr_attrInfoReq, true, freeAttrInfoReqFields, validateAndSend); break;
    case 8: run(in, &hdr, xdr_attrInfoReply, true, freeAttrInfoReplyFields); break;
    case 9: run(in, &hdr, xdr_attrErrReply, true, freeAttrErrReplyFields); break;
    case 10: run(in, &hdr, xdr_liveConfRequest, false); break;
    default: run(in, &hdr, xdr_simStatusReply, false); break;
    }
    return 0;
}
