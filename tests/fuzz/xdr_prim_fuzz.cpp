// The XDR building blocks: length-prefixed elements, the string codecs
// with their id/string sets, string arrays, numbers, ports and addresses,
// password bytes and the debug-settings request.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.xdr.h"

namespace {

// Reads exactly two ints, matching the two-slot array that case 0 hands over; a refused first int
// stops the second read.
bool_t codeInts(XDR *xdrs, void *object, ZORHeader *)
{
    int *v = (int *)object;
    return xdr_int(xdrs, &v[0]) && xdr_int(xdrs, &v[1]);
}

// Adapts the codec to the untyped object pointer that xdr_zorfree passes to its callback.
bool_t codeString3(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_stringLen3(xdrs, (char **)object, hdr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    // Both selector bytes are taken before the stream is built from the input, so the codecs
    // decode only what follows them.
    hdr.version = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;

    switch (which % 12) {
    case 0: {
        int v[2];
        xdr_arrayElement(x, v, &hdr, codeInts);
        break;
    }
    case 1: {
        char *str = NULL;
        xdr_var_string(x, &str);
        free(str);
        break;
    }
    case 2: {
        // Bit 0x10 of the selector picks the length limit: 2 % 12 and 26 % 12 both lead here, but
        // 2 has the bit clear and gets 40, while 26 (0x1a) has it set and gets 256.
        char *arr[4] = {NULL, NULL, NULL, NULL};
        if (xdr_array_string(x, arr, (which & 0x10) ? 256 : 40, 4))
            for (char *p : arr)
                free(p);
        break;
    }
    case 3: {
        // One byte more than the limit of 40 leaves room for the terminator. The check below
        // ignores the decode result, so even a refused decode must leave a terminated text in this
        // uninitialised buffer.
        char buf[41];
        struct stringLen sl = {buf, 40};
        xdr_stringLen2(x, &sl, &hdr);
        if (strnlen(buf, sizeof buf) == sizeof buf)
            abort();
        break;
    }
    case 4: {
        char *str = NULL;
        xdr_stringLen3(x, &str, &hdr);
        xdr_zorfree(codeString3, &str, &hdr);
        break;
    }
    case 5: {
        struct id_VarStringSet set;
        // The set is released even after a refused decode, so the count has to start at zero.
        set.num = 0;
        xdr_id_VarStringSet(x, &set);
        freeId_VarStringSet(&set);
        break;
    }
    case 6: {
        struct debugReq req;
        memset(&req, 0, sizeof req);
        // Here the terminator is demanded only of a request that decoded.
        if (xdr_debugReq(x, &req, &hdr) && strnlen(req.logFileName, sizeof req.logFileName) == sizeof req.logFileName)
            abort();
        break;
    }
    case 7: {
        long l;
        uint64_t u;
        time_t t;
        // Each value is read where the previous one ended, and the first refusal ends the chain.
        xdr_ZORlong(x, &l) && xdr_ulonglong(x, &u) && xdr_time_t(x, &t);
        break;
    }
    case 8: {
        uint16_t port;
        uint32_t addr;
        struct zorLimit lim;
        xdr_portno(x, &port) && xdr_address(x, &addr) && xdr_zorLimit(x, &lim);
        break;
    }
    case 9: {
        char *pw = NULL;
        u_int len = 0;
        xdr_passwd(x, &pw, &len);
        free(pw);
        break;
    }
    case 10: {
        char buf[257];
        struct stringLen sl = {buf, 256};
        xdr_stringLen(x, &sl, &hdr);
        break;
    }
    default: {
        char *msg = NULL;
        xdr_var_errMsg(x, &msg);
        free(msg);
        break;
    }
    }
    return 0;
}
