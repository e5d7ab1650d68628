// The fan-out decoders on input from peers of any version: a task binding,
// the fan-out information with its elements and pairs, and the request's
// job id. What decodes is walked, sized, encoded again and released.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "zuk.evfanout.h"

namespace {

// Takes two control bytes, one for the record kind and one for the peer version, and decodes the
// rest as that record. A record that decodes has its arrays and strings read through, so that the
// sanitizers see a bad pointer or count, and is then encoded into a buffer of its computed size
// plus some slack. The binding and the information are then released through their own codec in
// free mode.
void touch(const char *s)
{
    if (s != NULL)
        (void)strlen(s);
}

void walk(const taskAffSpec &t)
{
    for (int i = 0; t.cpuIds != NULL && i < t.numCpus; i++)
        (void)t.cpuIds[i];
}

template <typename T> void encodeAgain(bool_t (*codec)(XDR *, T *, ZORHeader *), T *rec, ZORHeader *hdr, int size)
{
    // The slack keeps the buffer non-empty even for a size of 0. The codec's result is not looked
    // at, so a refused encoding ends nothing.
    std::vector<char> buf((size_t)size + 64);
    XDR e;
    xdrmem_create(&e, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    codec(&e, rec, hdr);
    xdr_destroy(&e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    // One byte gives versions 0 to 255: input starting 04 09 picks 4 % 3 = 1, the fan-out
    // information, at version 9.
    hdr.version = in.take();
    fuzz::DecodeStream s(in);
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    switch (which % 3) {
    case 0: {
        taskAffSpec t;
        memset(&t, 0, sizeof t);
        if (xdr_taskAffSpec(&s.xdrs, &t, &hdr)) {
            walk(t);
            encodeAgain(xdr_taskAffSpec, &t, &hdr, xdrsize_taskAffSpec(&t));
        }
        // Runs after a failed decode too, which is why the record is zeroed first: members the
        // decoder never reached are then null.
        xdr_taskAffSpec(&f, &t, &hdr);
        break;
    }
    case 1: {
        fanoutInfo info;
        memset(&info, 0, sizeof info);
        if (xdr_fanoutInfo(&s.xdrs, &info, &hdr)) {
            for (int i = 0; info.taskAffSpecs != NULL && i < info.numTaskAffSpec; i++)
                walk(info.taskAffSpecs[i]);
            for (int i = 0; info.kvs != NULL && i < info.numKvs; i++) {
                touch(info.kvs[i].key);
                touch(info.kvs[i].val);
            }
            encodeAgain(xdr_fanoutInfo, &info, &hdr, xdrsize_fanoutInfo(&info));
        }
        xdr_fanoutInfo(&f, &info, &hdr);
        break;
    }
    default: {
        fanoutInfoReq req{0};
        if (xdr_fanoutInfoReq(&s.xdrs, &req, &hdr))
            encodeAgain(xdr_fanoutInfoReq, &req, &hdr, xdrsize_fanoutInfoReq(&req));
        break;
    }
    }
    xdr_destroy(&f);
    return 0;
}
