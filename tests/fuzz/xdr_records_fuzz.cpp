// The shared records of many messages: job usage in all its forms with
// its key/value extension, parameter key/value lists, byte blocks, ticket text, file status and
// the classic usage record, from peers of any version.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "fuzz_support.h"
#include "lib.xdr.h"

namespace {

bool_t codeUsage(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_jRusage(xdrs, (struct jRusage *)object, hdr);
}

bool_t codeUsageList(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_jruKVP(xdrs, (struct jRusage *)object, hdr);
}

bool_t codeList(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_PKVPs(xdrs, (PKVPs *)object, hdr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved1 = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    switch (which % 9) {
    case 0:
    case 1:
    case 2: {
        struct jRusage ru;
        memset(&ru, 0, sizeof ru);
        bool_t ok = which % 8 == 0 ? xdr_jRusage2(x, &ru, &hdr) : which % 8 == 1 ? xdr_jRusage3(x, &ru, &hdr)
                                                                             : xdr_jRusage(x, &ru, &hdr);
        if (ok) {
            // Every element the counts promise is there to read.
            for (int i = 0; i < ru.npids; i++)
                (void)*(volatile int *)&ru.pidInfo[i].jobid;
            for (int i = 0; i < ru.npgids; i++)
                (void)*(volatile int *)&ru.pgid[i];
            xdr_jRusageExtension(x, &ru, &hdr);
        }
        xdr_zorfree(codeUsage, &ru, &hdr);
        break;
    }
    case 3: {
        PKVPs list;
        memset(&list, 0, sizeof list);
        if (xdr_PKVPs(x, &list, &hdr))
            for (int i = 0; i < list.num; i++)
                if (list.param[i].key == NULL)
                    abort();
        xdr_zorfree(codeList, &list, &hdr);
        break;
    }
    case 4: {
        struct lenData ld = {0, NULL};
        if (xdr_lenData(x, &ld) && ld.len > 0)
            (void)*(volatile char *)&ld.data[ld.len - 1];
        free(ld.data);
        break;
    }
    case 5: {
        struct ktext kt;
        xdr_ktext(x, &kt, &hdr);
        break;
    }
    case 6: {
        struct stat st;
        memset(&st, 0, sizeof st);
        xdr_stat(x, &st, &hdr);
        break;
    }
    case 7: {
        struct jRusage ru;
        memset(&ru, 0, sizeof ru);
        xdr_jruKVP(x, &ru, &hdr);
        // Every pair the count promises is there to read, decoded or not.
        for (int i = 0; i < ru.kvps.numKVP; i++)
            (void)*(char *volatile *)&ru.kvps.array[i].key;
        xdr_zorfree(codeUsageList, &ru, &hdr);
        break;
    }
    default: {
        struct zorRusage ru;
        xdr_zorRusage(x, &ru);
        break;
    }
    }
    return 0;
}
