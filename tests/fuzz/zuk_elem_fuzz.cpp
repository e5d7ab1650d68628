// The batch element and sub-record decoders (key/value pairs, index
// ranges, reason entries, groups and group replies, transfer files,
// requeue lists, allocated hosts, stage-in files, host usage, affinity
// trees) on input from peers of any version; pairs, groups and task
// affinities are sent on to a current peer and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrelem.h"

namespace {

// Decodes a record and releases it; a record that the codec's free mode
// releases whole is first sent on to a current peer (send).
template <typename T>
void run(XDR *x, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *), void (*release)(T *, ZORHeader *),
         bool send = false)
{
    T rec;
    memset(&rec, 0, sizeof rec);
    if (codec(x, &rec, hdr) && send)
        fuzz::checkRoundTrip(codec, &rec, hdr, xdr_getpos(x));
    release(&rec, hdr);
}

template <typename T, typename Codec> void freeWith(T *rec, ZORHeader *hdr, Codec codec)
{
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    codec(&f, rec, hdr);
    xdr_destroy(&f);
}

void freeTree(struct affinityAlloc4ResreqData *r)
{
    for (int h = 0; r->hosts != NULL && h < r->numHosts; h++) {
        struct affinityAlloc4HostData *host = &r->hosts[h];
        for (int t = 0; host->tasks != NULL && t < host->numTasks; t++) {
            struct affinityAlloc4TaskData *task = &host->tasks[t];
            for (int s = 0; task->subtasks != NULL && s < task->numSubtasks; s++) {
                struct affinityAlloc4SubtaskData *sub = &task->subtasks[s];
                for (int l = 0; sub->puLists != NULL && l < sub->numPuLists; l++)
                    free(sub->puLists[l].ids);
                free(sub->puLists);
            }
            free(task->subtasks);
        }
        free(host->tasks);
        free(host->host);
    }
    free(r->hosts);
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

    switch (which % 12) {
    case 0:
        run<struct keyVal>(
            x, &hdr, xdr_keyVal, [](struct keyVal *r, ZORHeader *h) { freeWith(r, h, xdr_keyVal); }, true);
        break;
    case 1:
        run<struct jobArrayIndex>(x, &hdr, xdr_jobArrayIndex, [](struct jobArrayIndex *r, ZORHeader *) {
            if (r->indexRangeCnt > 0 && r->indexRangeStep != NULL)
                (void)*(volatile int *)&r->indexRangeStep[r->indexRangeCnt - 1];
            free(r->indexRangeStart);
            free(r->indexRangeEnd);
            free(r->indexRangeStep);
        });
        break;
    case 2:
        run<struct reasonRefEntry>(x, &hdr, xdr_reasonRefEntry,
                                   [](struct reasonRefEntry *r, ZORHeader *) { free(r->refs); });
        break;
    case 3:
        run<struct groupInfoEnt>(x, &hdr, xdr_groupInfoEnt, [](struct groupInfoEnt *r, ZORHeader *h) {
            // Free at a version that releases every list the decoder may have filled.
            ZORHeader all = *h;
            all.version = 34;
            freeWith(r, &all, xdr_groupInfoEnt);
        }, true);
        break;
    case 4:
        run<struct groupInfoReply>(
            x, &hdr, xdr_groupInfoReply,
            [](struct groupInfoReply *r, ZORHeader *h) { freeWith(r, h, xdr_groupInfoReply); }, true);
        break;
    case 5: {
        struct id_VarStringSet set;
        set.num = 0;
        struct xFileCtx ctx = {0, &set};
        struct xFile xf;
        memset(&xf, 0, sizeof xf);
        xdr_xFile(x, &xf, &hdr, &ctx);
        free(xf.subFn);
        free(xf.execFn);
        break;
    }
    case 6:
        run<struct requeue>(x, &hdr, xdr_requeue, [](struct requeue *r, ZORHeader *) { free(r->exitValues); });
        break;
    case 7: {
        struct allocHostInfo *list = NULL;
        if (xdr_allocHostInfo(x, &list, &hdr) && list != NULL)
            (void)*(volatile int *)&list->numSlots[list->numAllocHosts - 1];
        freeAllocHostInfo(&list);
        break;
    }
    case 8:
        run<struct stinFile>(x, &hdr, xdr_stinfile_, [](struct stinFile *r, ZORHeader *) {
            free(r->host);
            free(r->name);
            free(r->hash);
        });
        break;
    case 9:
        run<struct hostRusage>(x, &hdr, xdr_hRusage, [](struct hostRusage *r, ZORHeader *h) {
            if (r->extInfo != NULL)
                freeWith(r->extInfo, h, xdr_PKVPs);
            free(r->extInfo);
            free(r->name);
        });
        break;
    case 10:
        run<struct affinityAlloc4ResreqData>(x, &hdr, xdr_affinityAlloc4ResreqData,
                                             [](struct affinityAlloc4ResreqData *r, ZORHeader *) { freeTree(r); });
        break;
    case 11:
        run<struct taskAffinityAlloc>(x, &hdr, xdr_taskAffinityAlloc, [](struct taskAffinityAlloc *r, ZORHeader *h) {
            freeWith(r, h, xdr_taskAffinityAlloc);
        }, true);
        break;
    }
    return 0;
}
