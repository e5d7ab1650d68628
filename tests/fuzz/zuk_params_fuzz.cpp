// The batch parameters decoder on replies of any version: decoded twice
// into one record, as two parameter queries do, with or without a list of
// the caller's for the later members. What was decoded is then sent on to
// a current peer, its later members as the key/value list the library
// builds from the record: that encoding decodes into a record whose
// encoding is byte-equal to the first.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrparam.h"

namespace {

// The record as a current peer receives it; empty when it cannot be sent.
std::vector<char> encode(struct parameterInfo *param, ZORHeader *hdr, size_t room)
{
    PKVPs list;
    memset(&list, 0, sizeof list);
    std::vector<char> out;
    if (convertPost701paramsToPKVPs(param, &list)) {
        // The list's name is the time of sending; fixed here so that two
        // encodings compare by what the record holds.
        free(list.name);
        list.name = strdup("now");
        out.assign(room, 0);
        XDR x;
        xdrmem_create(&x, out.data(), (u_int)out.size(), XDR_ENCODE);
        bool ok = list.name != NULL && xdr_parameterInfo(&x, param, &list, hdr);
        out.resize(ok ? xdr_getpos(&x) : 0);
        xdr_destroy(&x);
    }
    free_PKVPs(&list);
    return out;
}

void roundTrip(struct parameterInfo *param, size_t size)
{
    ZORHeader current;
    memset(&current, 0, sizeof current);
    current.version = ZOR_HEADER_VERSION;
    // Every later member is at most a few dozen characters of text or a
    // word list no longer than what was received.
    size_t room = 4 * size + 64 * PARAM_KVP_ENTRIES + 4096;
    std::vector<char> first = encode(param, &current, room);
    if (first.empty())
        abort();   // a decoded record can always be sent on
    struct parameterInfo back;
    memset(&back, 0, sizeof back);
    XDR dec;
    xdrmem_create(&dec, first.data(), (u_int)first.size(), XDR_DECODE);
    if (!xdr_parameterInfo(&dec, &back, NULL, &current) || xdr_getpos(&dec) != first.size())
        abort();
    xdr_destroy(&dec);
    if (encode(&back, &current, room) != first)
        abort();
    freeParameterInfo(&back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();

    struct parameterInfo param;
    memset(&param, 0, sizeof param);
    PKVPs list;
    memset(&list, 0, sizeof list);
    PKVPs *given = (mode & 1) ? &list : NULL;
    fuzz::DecodeStream s(in);
    xdr_parameterInfo(&s.xdrs, &param, given, &hdr);
    free_PKVPs(given);
    xdr_setpos(&s.xdrs, 0);
    // A peer older than the attachment directory leaves it absent, and an
    // absent string cannot be sent: such a record is not sent on.
    if (xdr_parameterInfo(&s.xdrs, &param, given, &hdr) && param.JOB_ATTA_DIR != NULL)
        roundTrip(&param, size);
    free_PKVPs(given);
    freeParameterInfo(&param);
    return 0;
}
