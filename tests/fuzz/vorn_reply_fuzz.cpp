// Replies of the load-information daemon as the client takes them: the
// cluster, host and GPU replies decoded and expanded into the library's
// records (indices and bit maps come from the peer), and master records
// and cluster lists, which are also sent on and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.info.h"
#include "lib.xdrvorn.h"

namespace {

void freeClusters(struct clusterList *list, ZORHeader *hdr)
{
    xdr_zorfree([](XDR *xs, void *r, ZORHeader *h) { return xdr_clusterList(xs, (struct clusterList *)r, h); },
                list, hdr);
}

// A master record sent on: it decodes to the same record and encodes to
// the same bytes again.
void sendOnMaster(struct masterInfo *info, ZORHeader *hdr)
{
    std::vector<char> first, second;
    if (!fuzz::encodeWith(xdr_masterInfo, info, hdr, 4096, &first))
        return;
    struct masterInfo back;
    memset(&back, 0, sizeof back);
    // The name is a text: what follows a terminator inside it is not sent.
    if (!fuzz::decodeAll(xdr_masterInfo, &back, hdr, first) || strcmp(back.hostName, info->hostName) != 0 ||
        back.addr != info->addr || back.portno != info->portno ||
        !fuzz::encodeWith(xdr_masterInfo, &back, hdr, 4096, &second) || second != first)
        abort();
}

// The same for a cluster list: the names come back as sent.
void sendOnClusters(struct clusterList *list, ZORHeader *hdr, size_t inputSize)
{
    std::vector<char> first, second;
    if (!fuzz::encodeWith(xdr_clusterList, list, hdr, 4 * inputSize + 4096, &first))
        return;
    struct clusterList back;
    memset(&back, 0, sizeof back);
    bool same = fuzz::decodeAll(xdr_clusterList, &back, hdr, first) && back.nClus == list->nClus;
    for (int i = 0; same && i < back.nClus; i++)
        same = strcmp(back.clusterNames[i], list->clusterNames[i]) == 0;
    if (!same || !fuzz::encodeWith(xdr_clusterList, &back, hdr, 4 * inputSize + 4096, &second) || second != first)
        abort();
    freeClusters(&back, hdr);
}

} // namespace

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
        if (xdr_masterInfo(x, &info, &hdr))
            sendOnMaster(&info, &hdr);
        struct clusterList list;
        memset(&list, 0, sizeof list);
        if (xdr_clusterList(x, &list, &hdr)) {
            sendOnClusters(&list, &hdr, in.size);
            freeClusters(&list, &hdr);
        }
        break;
    }
    }
    return 0;
}
