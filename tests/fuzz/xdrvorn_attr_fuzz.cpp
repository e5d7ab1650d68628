// Topology trees with typed attribute values, key/value lists, host GPU
// information and CPU binding lists from a peer; decoded trees are
// re-encoded and measured.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "lib.xdrvorn.h"

namespace {

// Taking the codec as a template argument gives each record type its own plain function with the
// untyped signature xdr_zorfree calls, so no codec pointer has to be passed along at run time.
template <class Record, bool_t (*Codec)(XDR *, Record *, ZORHeader *)>
bool_t freeAs(XDR *x, void *r, ZORHeader *h)
{
    return Codec(x, (Record *)r, h);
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
        xnode *root;
        if (xtree_new(&root) < 0)
            return 0;
        if (xtree_xdr(x, root)) {
            // The measured size, plus four spare bytes, sets the buffer, so the encoder works
            // against the tree's own estimate.
            std::vector<char> buf((size_t)xtree_xdrsize(root) + 4);
            XDR e;
            xdrmem_create(&e, buf.data(), (u_int)buf.size(), XDR_ENCODE);
            xtree_xdr(&e, root);
            xdr_destroy(&e);
        }
        // Runs after a refused decode too, so that a partly built tree is released.
        xtree_destroy(root);
        break;
    }
    case 1: {
        int n = 0;
        struct keyVal *kvs = NULL;
        if (xdr_kvs(x, &n, &kvs, &hdr)) {
            // The pairs lie inside the array, so what each one owns must be released before the
            // array itself.
            for (int i = 0; i < n; i++)
                xdr_zorfree(freeAs<struct keyVal, xdr_keyVal>, &kvs[i], &hdr);
            free(kvs);
        }
        break;
    }
    case 2: {
        struct hostGpuInfoReply reply;
        memset(&reply, 0, sizeof reply);
        xdr_hostGpuInfoReply(x, &reply, &hdr);
        // The release does not depend on the decode result; zeroing the reply first keeps pointers
        // that were never reached null.
        xdr_zorfree(freeAs<struct hostGpuInfoReply, xdr_hostGpuInfoReply>, &reply, &hdr);
        break;
    }
    default: {
        struct cpuBindInfoList list;
        memset(&list, 0, sizeof list);
        xdr_cpuBindInfoList(x, &list, &hdr);
        xdr_zorfree(freeAs<struct cpuBindInfoList, xdr_cpuBindInfoList>, &list, &hdr);
        break;
    }
    }
    return 0;
}
