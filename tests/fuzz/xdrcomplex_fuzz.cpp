// Fuzz target of the self-described record decoder: any input decodes into
// a container-image record, or a graph of nodes that may point at each
// other, or is refused; what decodes re-encodes to a form that decodes to
// the same bytes again, converts to JSON and is released without a leak.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "lib.dockerimage.h"

namespace {

struct Node {
    int value;
    Node *next;
    int n;
    Node *kids;
    char *label;
    char tag[20];
};

extern const structinfo SI_Node[];
const structinfo SI_Node[] = {
    {0, "value", offsetof(Node, value), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "next", offsetof(Node, next), FIELDTYPE_PTR, NULL, SI_Node},
    {2, "n", offsetof(Node, n), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "kids", offsetof(Node, kids), 2, NULL, SI_Node},
    {4, "label", offsetof(Node, label), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {5, "tag", offsetof(Node, tag), FIELDTYPE_ELEM, &xdr_prim_20char, NULL},
    STRUCTINFO_END(Node)};

const structinfo *const TYPES[] = {_structinfo_clsDockerImgs, _structinfo_hostDockerImgs,
                                   _structinfo_DockerImgVer, SI_Node};
const size_t RECORD_MAX = 64;

bool decode(const fuzz::Input &in, void *record, const structinfo *si)
{
    fuzz::DecodeStream stream(in);
    return xdr_complex(&stream.xdrs, record, si);
}

bool encode(void *record, const structinfo *si, std::vector<uint8_t> *out)
{
    int size = xdrsize_complex(record, si);
    if (size <= 0)
        return false;
    out->assign((size_t)size, 0);
    XDR x;
    xdrmem_create(&x, (char *)out->data(), (u_int)size, XDR_ENCODE);
    bool ok = xdr_complex(&x, record, si);
    out->resize(ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in = {data, size};
    const structinfo *si = TYPES[in.take() % (sizeof(TYPES) / sizeof(TYPES[0]))];
    alignas(16) unsigned char record[RECORD_MAX] = {};
    if (decode(in, record, si)) {
        char *text = NULL;
        if (convertCtoJSON_string(record, si, &text) != 0)
            abort();
        free(text);
        // A decoded record that can be sent again comes back the same.
        std::vector<uint8_t> once, twice;
        if (encode(record, si, &once)) {
            alignas(16) unsigned char again[RECORD_MAX] = {};
            if (!decode({once.data(), once.size()}, again, si) || !encode(again, si, &twice) ||
                once != twice)
                abort();
            xdrfree_complex(again, si);
        }
    }
    xdrfree_complex(record, si);
    return 0;
}
