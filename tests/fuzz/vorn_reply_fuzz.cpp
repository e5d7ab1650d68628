// Replies of the load-information daemon as the client takes them: the
// cluster, host and GPU replies decoded and expanded into the library's
// records (indices and bit maps come from the peer), and master records.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.info.h"
#include "lib.xdrvorn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    switch (which % 4) {
    case 0: {
        static struct shortZoInfo table;
        struct hostInfoReply reply = {0, 0, &table, NULL};
        if (xdr_hostInfoReply(x, &reply, &hdr))
            expandSHinfo(&reply);
        break;
    }
    case 1: {
        static struct shortZoInfo table;
        static struct clusterInfoReply reply;
        reply.shortZoInfo = &table;
        if (xdr_clusterInfoReply(x, &reply, &hdr))
            expandSCinfo(&reply);
        break;
    }
    case 2: {
        struct hostGpuInfoReply reply;
        memset(&reply, 0, sizeof reply);
        if (xdr_hostGpuInfoReply(x, &reply, &hdr))
            expandHostGpuInfo(&reply);
        for (int i = 0; i < reply.nHosts && reply.hosts != NULL; i++)
            zo_freeHostGpuInfo(&reply.hosts[i]);
        free(reply.hosts);
        break;
    }
    default: {
        struct masterInfo info;
        memset(&info, 0, sizeof info);
        xdr_masterInfo(x, &info, &hdr);
        struct clusterList list;
        memset(&list, 0, sizeof list);
        if (xdr_clusterList(x, &list, &hdr))
            xdr_zorfree([](XDR *xs, void *r, ZORHeader *h) { return xdr_clusterList(xs, (struct clusterList *)r, h); },
                        &list, &hdr);
        break;
    }
    }
    return 0;
}
