#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "lib.dockerimage.h"
#include "lib.xdrcomplex.h"
#include "test_support.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Encodes into a zeroed buffer of exactly the estimated size.
Bytes encode(void *record, const structinfo *si, bool *ok = nullptr)
{
    int size = xdrsize_complex(record, si);
    EXPECT_GT(size, 0);
    Bytes buf(size > 0 ? (size_t)size : 0, 0);
    XDR x;
    xdrmem_create(&x, (char *)buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool good = xdr_complex(&x, record, si);
    buf.resize(good ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    if (ok != nullptr)
        *ok = good;
    else
        EXPECT_TRUE(good);
    return buf;
}

bool decode(const Bytes &bytes, void *record, const structinfo *si)
{
    Bytes copy = bytes;
    XDR x;
    xdrmem_create(&x, (char *)copy.data(), (u_int)copy.size(), XDR_DECODE);
    bool ok = xdr_complex(&x, record, si);
    xdr_destroy(&x);
    return ok;
}

Bytes words(const std::vector<int32_t> &w)
{
    Bytes b(w.size() * 4);
    for (size_t i = 0; i < w.size(); i++) {
        uint32_t v = htonl((uint32_t)w[i]);
        memcpy(&b[i * 4], &v, 4);
    }
    return b;
}

std::vector<int32_t> asWords(const Bytes &b)
{
    std::vector<int32_t> w(b.size() / 4);
    for (size_t i = 0; i < w.size(); i++) {
        uint32_t v;
        memcpy(&v, &b[i * 4], 4);
        w[i] = (int32_t)ntohl(v);
    }
    return w;
}

// The version record of the wire example: "1.0", two words 5 and 6.
struct Ver {
    int bitMap[2] = {5, 6};
    DockerImgVer v = {(char *)"1.0", 2, bitMap};
};

// Metadata (2 types), block 0 with padding, block 1 of two ints, end.
const std::vector<int32_t> VER_WIRE = {
    2, 0, 3, 0, -2, -1, 1, 4, -1, 2, 4, 1, 1, 0,
    0, 0, 1, 20, 3, 0x312E3000, 2, 1, 0,
    1, 1, 2, 8, 5, 6,
    -1, -1, -1, -1};

TEST(XdrComplex, VersionRecordMatchesTheWireExample)
{
    Ver ver;
    EXPECT_EQ(xdrsize_complex(&ver.v, _structinfo_DockerImgVer), 132);
    Bytes b = encode(&ver.v, _structinfo_DockerImgVer);
    EXPECT_EQ(asWords(b), VER_WIRE);

    DockerImgVer out = {};
    ASSERT_TRUE(decode(words(VER_WIRE), &out, _structinfo_DockerImgVer));
    EXPECT_STREQ(out.version, "1.0");
    ASSERT_EQ(out.bitMapLen, 2);
    EXPECT_EQ(out.hostBitMap[0], 5);
    EXPECT_EQ(out.hostBitMap[1], 6);
    xdrfree_complex(&out, _structinfo_DockerImgVer);
    EXPECT_EQ(out.version, nullptr);
    EXPECT_EQ(out.hostBitMap, nullptr);
    EXPECT_EQ(out.bitMapLen, 0);
}

TEST(XdrComplex, BlockOrderAndBlockSectionFaults)
{
    // Same blocks, block 1 first.
    std::vector<int32_t> swapped(VER_WIRE.begin(), VER_WIRE.begin() + 14);
    swapped.insert(swapped.end(), VER_WIRE.begin() + 23, VER_WIRE.begin() + 29);
    swapped.insert(swapped.end(), VER_WIRE.begin() + 14, VER_WIRE.begin() + 23);
    swapped.insert(swapped.end(), {-1, -1, -1, -1});
    DockerImgVer out = {};
    ASSERT_TRUE(decode(words(swapped), &out, _structinfo_DockerImgVer));
    EXPECT_STREQ(out.version, "1.0");
    EXPECT_EQ(out.hostBitMap[1], 6);
    xdrfree_complex(&out, _structinfo_DockerImgVer);

    // The terminator right after the metadata leaves the record as it was.
    std::vector<int32_t> empty(VER_WIRE.begin(), VER_WIRE.begin() + 14);
    empty.insert(empty.end(), {-1, -1, -1, -1});
    DockerImgVer kept = {nullptr, 7, nullptr};
    EXPECT_TRUE(decode(words(empty), &kept, _structinfo_DockerImgVer));
    EXPECT_EQ(kept.bitMapLen, 7);

    struct Case {
        const char *what;
        size_t at;
        std::vector<int32_t> put;
    } cases[] = {
        {"no metadata entry", 0, {0}},
        {"metaId out of range", 15, {2}},
        {"negative block length", 17, {-4}},
        {"negative block count", 25, {-1}},
        {"count whose bytes exceed the message", 25, {0x40000000}},
        {"root of another type", 15, {1}},
        {"root with two elements", 16, {2}},
        {"reference to a block not sent", 21, {5}},
        {"fewer ints than the count field", 20, {3}},
        {"reference to a block of another type", 21, {0}},
        {"kind below -2", 4, {-3}},
        {"string longer than the message", 18, {1000000}},
        {"negative field count", 2, {-1}},
        {"metadata count larger than the message", 0, {0x10000000}},
        {"length past the end", 26, {4096}},
        // Frames that are not whole words would leave the stream off its
        // word boundary for everything after them.
        {"block length not whole words", 17, {21}},
        {"fixed kind not whole words", 7, {6}},
        {"fixed kind of one byte", 10, {1}},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> w = VER_WIRE;
        for (size_t i = 0; i < c.put.size(); i++)
            w[c.at + i] = c.put[i];
        DockerImgVer bad = {};
        EXPECT_FALSE(decode(words(w), &bad, _structinfo_DockerImgVer)) << c.what;
        xdrfree_complex(&bad, _structinfo_DockerImgVer);
    }
    // Wide fixed fields times a huge count: refused, with no overflow.
    std::vector<int32_t> huge = VER_WIRE;
    huge[4] = huge[7] = huge[10] = huge[16] = INT32_MAX;
    DockerImgVer wide = {};
    EXPECT_FALSE(decode(words(huge), &wide, _structinfo_DockerImgVer));
    xdrfree_complex(&wide, _structinfo_DockerImgVer);

    std::vector<int32_t> twice(VER_WIRE.begin(), VER_WIRE.begin() + 29);
    twice.insert(twice.end(), VER_WIRE.begin() + 23, VER_WIRE.end());
    DockerImgVer bad = {};
    EXPECT_FALSE(decode(words(twice), &bad, _structinfo_DockerImgVer)) << "repeated block id";
    xdrfree_complex(&bad, _structinfo_DockerImgVer);

    // Cut anywhere: refused, nothing leaked.
    Bytes whole = words(VER_WIRE);
    for (size_t n = 0; n < whole.size(); n += 4) {
        DockerImgVer bad = {};
        EXPECT_FALSE(decode(Bytes(whole.begin(), whole.begin() + n), &bad, _structinfo_DockerImgVer)) << n;
        xdrfree_complex(&bad, _structinfo_DockerImgVer);
    }
}

// A record that travels alone is read by a memory stream's pointer, and
// through the operations of any other stream (here a memory stream with a
// copy of them): both take the same records, refuse the same damage and
// end at the same place.
TEST(XdrComplex, RecordAloneReadsAlikeOnAnyStream)
{
    DockerImgVer alone = {(char *)"1.0", 0, nullptr};
    Bytes whole = encode(&alone, _structinfo_DockerImgVer);
    ASSERT_FALSE(whole.empty());
    std::vector<int32_t> w = asWords(whole);
    ASSERT_GE(w.size(), 8u);
    ASSERT_EQ(w[w.size() - 4], -1) << "one block, then the terminator";
    std::vector<Bytes> forms = {whole};
    Bytes longer = whole;
    longer.resize(whole.size() + 8, 0x5a);
    forms.push_back(longer);
    for (size_t n = 0; n < whole.size(); n += 4)
        forms.push_back(Bytes(whole.begin(), whole.begin() + n));
    for (size_t i = 0; i < w.size(); i++) {
        for (int32_t put : {-1, 0, 1, 4, 1000}) {
            std::vector<int32_t> d = w;
            d[i] = put;
            forms.push_back(words(d));
        }
    }
    for (const Bytes &b : forms) {
        struct Got {
            bool ok;
            u_int pos;
            DockerImgVer v;
        } got[2];
        for (int viaOps = 0; viaOps < 2; viaOps++) {
            Got &g = got[viaOps];
            g.v = {};
            Bytes copy = b;
            XDR x;
            xdrmem_create(&x, (char *)copy.data(), (u_int)copy.size(), XDR_DECODE);
            std::remove_cv_t<std::remove_pointer_t<decltype(x.x_ops)>> ops = *x.x_ops;
            if (viaOps)
                x.x_ops = &ops;
            g.ok = xdr_complex(&x, &g.v, _structinfo_DockerImgVer);
            g.pos = xdr_getpos(&x);
            xdr_destroy(&x);
        }
        SCOPED_TRACE(testing::PrintToString(asWords(b)));
        if (&b == &forms[0] || &b == &forms[1]) {
            EXPECT_TRUE(got[0].ok && got[1].ok);
        }
        EXPECT_EQ(got[0].ok, got[1].ok);
        if (got[0].ok && got[1].ok) {
            EXPECT_EQ(got[0].pos, got[1].pos);
            EXPECT_STREQ(got[0].v.version, got[1].v.version);
            EXPECT_EQ(got[0].v.bitMapLen, got[1].v.bitMapLen);
            EXPECT_EQ(got[0].v.hostBitMap == nullptr, got[1].v.hostBitMap == nullptr);
        }
        for (Got &g : got)
            xdrfree_complex(&g.v, _structinfo_DockerImgVer);
    }
}

TEST(XdrComplex, BlocksNotReachedFromTheRecordAreReleased)
{
    // A third block that no field references, and an int block of three
    // elements for a count of two: decoding keeps what the record reaches.
    std::vector<int32_t> w(VER_WIRE.begin(), VER_WIRE.begin() + 23);
    w.insert(w.end(), {1, 1, 3, 12, 5, 6, 7});
    w.insert(w.end(), {2, 1, 1, 4, 9});
    w.insert(w.end(), {-1, -1, -1, -1});
    DockerImgVer out = {};
    ASSERT_TRUE(decode(words(w), &out, _structinfo_DockerImgVer));
    EXPECT_EQ(out.hostBitMap[1], 6);
    xdrfree_complex(&out, _structinfo_DockerImgVer);
}

// Two versions of one record: the writer's has fields of every framing
// that the reader lacks, the reader's has one the writer lacks.
struct Extra {
    int a;
};

struct Wide {
    int id;
    char *name;
    opaqueData blob;
    double ratio;
    Extra *extra;
    float f;
    float *fs;
    int nfs;
    char code[20];
    int64_t big;
    time_t when;
};

struct Narrow {
    int id;
    float f;
    int nfs;
    float *fs;
    char *note;      // field 20: the writer has none
};

const structinfo SI_Extra[] = {
    {0, "a", offsetof(Extra, a), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(Extra)};

const structinfo SI_Wide[] = {
    {0, "id", offsetof(Wide, id), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "name", offsetof(Wide, name), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "blob", offsetof(Wide, blob), FIELDTYPE_ELEM, &xdr_prim_opaque, NULL},
    {3, "ratio", offsetof(Wide, ratio), FIELDTYPE_ELEM, &xdr_prim_double, NULL},
    {4, "extra", offsetof(Wide, extra), FIELDTYPE_PTR, NULL, SI_Extra},
    {5, "f", offsetof(Wide, f), FIELDTYPE_ELEM, &xdr_prim_float, NULL},
    {6, "fs", offsetof(Wide, fs), 7, &xdr_prim_float, NULL},
    {7, "nfs", offsetof(Wide, nfs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {8, "code", offsetof(Wide, code), FIELDTYPE_ELEM, &xdr_prim_20char, NULL},
    {9, "big", offsetof(Wide, big), FIELDTYPE_ELEM, &xdr_prim_long, NULL},
    {10, "when", offsetof(Wide, when), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    STRUCTINFO_END(Wide)};

// Rows in another order than the writer's: binding goes by field id.
const structinfo SI_Narrow[] = {
    {7, "nfs", offsetof(Narrow, nfs), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {0, "id", offsetof(Narrow, id), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {20, "note", offsetof(Narrow, note), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {5, "f", offsetof(Narrow, f), FIELDTYPE_ELEM, &xdr_prim_float, NULL},
    {6, "fs", offsetof(Narrow, fs), 7, &xdr_prim_float, NULL},
    STRUCTINFO_END(Narrow)};

TEST(XdrComplex, ReadersOfOtherVersionsSkipAndZeroFields)
{
    Extra extra = {42};
    float fs[3] = {1.5f, -2.25f, 8};
    char blobBytes[5] = {1, 2, 3, 4, 5};
    Wide w = {};
    w.id = 7;
    w.name = (char *)"alpha";
    w.blob = {5, blobBytes};
    w.ratio = 0.125;
    w.extra = &extra;
    w.f = 3.5f;
    w.fs = fs;
    w.nfs = 3;
    memcpy(w.code, "ABCDEFGHIJKLMNOPQRST", 20);   // no terminator
    w.big = 0x123456789abLL;
    w.when = 1700000000;
    Bytes b = encode(&w, SI_Wide);

    Wide same = {};
    ASSERT_TRUE(decode(b, &same, SI_Wide));
    EXPECT_EQ(same.id, 7);
    EXPECT_STREQ(same.name, "alpha");
    ASSERT_EQ(same.blob.len, 5);
    EXPECT_EQ(memcmp(same.blob.data, blobBytes, 5), 0);
    EXPECT_EQ(same.ratio, 0.125);
    ASSERT_NE(same.extra, nullptr);
    EXPECT_EQ(same.extra->a, 42);
    EXPECT_EQ(same.f, 3.5f);
    ASSERT_EQ(same.nfs, 3);
    EXPECT_EQ(same.fs[1], -2.25f);
    // Twenty characters arrive, the array keeps nineteen and a terminator.
    EXPECT_STREQ(same.code, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(same.big, 0x123456789abLL);
    EXPECT_EQ(same.when, 1700000000);
    xdrfree_complex(&same, SI_Wide);

    Narrow n = {};
    n.note = nullptr;
    ASSERT_TRUE(decode(b, &n, SI_Narrow));
    EXPECT_EQ(n.id, 7);
    EXPECT_EQ(n.f, 3.5f);
    ASSERT_EQ(n.nfs, 3);
    EXPECT_EQ(n.fs[2], 8.0f);
    EXPECT_EQ(n.note, nullptr);
    xdrfree_complex(&n, SI_Narrow);
    EXPECT_EQ(n.fs, nullptr);

    // And back: the wide reader leaves what the narrow writer lacks zero.
    Narrow src = {9, 1.0f, 1, fs, (char *)"x"};
    Bytes nb = encode(&src, SI_Narrow);
    Wide wide = {};
    ASSERT_TRUE(decode(nb, &wide, SI_Wide));
    EXPECT_EQ(wide.id, 9);
    EXPECT_EQ(wide.name, nullptr);
    EXPECT_EQ(wide.extra, nullptr);
    EXPECT_EQ(wide.blob.data, nullptr);
    EXPECT_EQ(wide.fs[0], 1.5f);
    xdrfree_complex(&wide, SI_Wide);

    // Right after the narrow types, the wide ones bind again for the same
    // reader: no binding is taken from a record of other types.
    Wide again = {};
    ASSERT_TRUE(decode(b, &again, SI_Wide));
    EXPECT_STREQ(again.name, "alpha");
    ASSERT_NE(again.extra, nullptr);
    EXPECT_EQ(again.extra->a, 42);
    EXPECT_EQ(again.when, 1700000000);
    xdrfree_complex(&again, SI_Wide);
}

// One record of each framing, checked against hand-counted widths.
struct OneFloat {
    float f;
};
struct FloatArray {
    int n;
    float *fs;
};
struct OneOpaque {
    opaqueData o;
};
const structinfo SI_OneFloat[] = {
    {0, "f", offsetof(OneFloat, f), FIELDTYPE_ELEM, &xdr_prim_float, NULL}, STRUCTINFO_END(OneFloat)};
const structinfo SI_FloatArray[] = {
    {0, "n", offsetof(FloatArray, n), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "fs", offsetof(FloatArray, fs), 0, &xdr_prim_float, NULL},
    STRUCTINFO_END(FloatArray)};
const structinfo SI_OneOpaque[] = {
    {0, "o", offsetof(OneOpaque, o), FIELDTYPE_ELEM, &xdr_prim_opaque, NULL}, STRUCTINFO_END(OneOpaque)};

TEST(XdrComplex, FieldFramings)
{
    OneFloat of = {2.0f};
    std::vector<int32_t> w = asWords(encode(&of, SI_OneFloat));
    // 1 entry with one field of kind 8; block of 8 bytes: the float, padding.
    EXPECT_EQ(std::vector<int32_t>(w.begin(), w.begin() + 6), (std::vector<int32_t>{1, 0, 1, 0, 8, -1}));
    EXPECT_EQ(std::vector<int32_t>(w.begin() + 6, w.begin() + 11),
              (std::vector<int32_t>{0, 0, 1, 8, 0x40000000}));

    // Array elements take 4 bytes each on the wire (the length counts 8).
    float fs[2] = {1, 2};
    FloatArray fa = {2, fs};
    Bytes b = encode(&fa, SI_FloatArray);
    w = asWords(b);
    size_t blk1 = 11 + 4 + 2;   // metadata, block 0 header and contents
    EXPECT_EQ(std::vector<int32_t>(w.begin() + blk1, w.begin() + blk1 + 6),
              (std::vector<int32_t>{1, 1, 2, 16, 0x3f800000, 0x40000000}));
    FloatArray back = {};
    ASSERT_TRUE(decode(b, &back, SI_FloatArray));
    EXPECT_EQ(back.fs[1], 2.0f);
    xdrfree_complex(&back, SI_FloatArray);

    // Opaque of 5 bytes: length word 28, the int 5, 8 bytes, 16 of padding.
    char data[5] = {'a', 'b', 'c', 'd', 'e'};
    OneOpaque oo = {{5, data}};
    b = encode(&oo, SI_OneOpaque);
    w = asWords(b);
    EXPECT_EQ(w[4], -1);            // kind: variable size
    EXPECT_EQ(std::vector<int32_t>(w.begin() + 6, w.begin() + 12),
              (std::vector<int32_t>{0, 0, 1, 32, 28, 5}));
    EXPECT_EQ(b.size(), (6 + 4 + 8 + 4) * 4u);
    OneOpaque ob = {};
    ASSERT_TRUE(decode(b, &ob, SI_OneOpaque));
    EXPECT_EQ(std::string(ob.o.data, 5), "abcde");
    xdrfree_complex(&ob, SI_OneOpaque);
    for (int32_t len : {29, 30, 31}) {
        std::vector<int32_t> odd = w;
        odd[10] = len;
        EXPECT_FALSE(decode(words(odd), &ob, SI_OneOpaque)) << len;
        xdrfree_complex(&ob, SI_OneOpaque);
    }
    OneOpaque none = {{0, nullptr}};
    b = encode(&none, SI_OneOpaque);
    ASSERT_TRUE(decode(b, &ob, SI_OneOpaque));
    EXPECT_EQ(ob.o.len, 0);
    EXPECT_EQ(ob.o.data, nullptr);
}

TEST(XdrComplex, StringForms)
{
    struct Case {
        const char *text;
        std::vector<int32_t> wire;
    } cases[] = {
        {nullptr, {-1}},
        {"", {0}},
        {"abcd", {4, 0x61626364}},
        {"abcde", {5, 0x61626364, 0x65000000}},
    };
    for (const Case &c : cases) {
        char buf[16] = {};
        XDR x;
        xdrmem_create(&x, buf, sizeof(buf), XDR_ENCODE);
        char *s = (char *)c.text;
        ASSERT_TRUE(xdr_STRING_(&x, &s));
        Bytes b((unsigned char *)buf, (unsigned char *)buf + xdr_getpos(&x));
        EXPECT_EQ(asWords(b), c.wire) << (c.text ? c.text : "NULL");
        EXPECT_GE(xdrsize_STRING_(&s), (int)b.size());
        xdr_destroy(&x);
        xdrmem_create(&x, buf, sizeof(buf), XDR_DECODE);
        char *back = (char *)"junk";
        ASSERT_TRUE(xdr_STRING_(&x, &back));
        if (c.text == nullptr)
            EXPECT_EQ(back, nullptr);
        else
            EXPECT_STREQ(back, c.text);
        free(back);
        xdr_destroy(&x);
    }
}

// A node of a graph: a value, a pointer to another node and one to itself.
struct Node {
    int value;
    Node *next;
    Node *self;
};
const structinfo SI_Node[] = {
    {0, "value", offsetof(Node, value), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "next", offsetof(Node, next), FIELDTYPE_PTR, NULL, SI_Node},
    {2, "self", offsetof(Node, self), FIELDTYPE_PTR, NULL, SI_Node},
    STRUCTINFO_END(Node)};

TEST(XdrComplex, SharedAndCyclicPointers)
{
    // root.next and root.self... both lead to one node that points back.
    Node leaf = {2, nullptr, nullptr};
    Node root = {1, &leaf, &leaf};
    leaf.next = &root;
    leaf.self = &leaf;
    hTab *tab = nullptr;
    ASSERT_EQ(collectComplex(&root, SI_Node, &tab, nullptr), 0);
    EXPECT_EQ(tab->numEnts, 2);
    xdr_destroyMapTab(&tab);
    EXPECT_EQ(tab, nullptr);

    Bytes b = encode(&root, SI_Node);
    Node out = {};
    ASSERT_TRUE(decode(b, &out, SI_Node));
    EXPECT_EQ(out.value, 1);
    ASSERT_NE(out.next, nullptr);
    EXPECT_EQ(out.next, out.self);
    EXPECT_EQ(out.next->value, 2);
    EXPECT_EQ(out.next->next, &out);
    EXPECT_EQ(out.next->self, out.next);
    xdrfree_complex(&out, SI_Node);
    EXPECT_EQ(out.next, nullptr);
    EXPECT_EQ(out.value, 0);
    xdrfree_complex(&out, SI_Node);   // a zeroed record: nothing to do

    // A ring longer than the few blocks a release looks over one by one:
    // each node is still released once, the shared ones too.
    std::vector<Node> ring(40);
    for (size_t i = 0; i < ring.size(); i++)
        ring[i] = {(int)i, &ring[(i + 1) % ring.size()], i % 2 ? &ring[0] : &ring[i]};
    Node head = {};
    ASSERT_TRUE(decode(encode(&ring[0], SI_Node), &head, SI_Node));
    const Node *at = &head;
    for (size_t i = 0; i < ring.size(); i++, at = at->next) {
        EXPECT_EQ(at->value, (int)i);
        EXPECT_EQ(at->self, i % 2 ? &head : at);
    }
    EXPECT_EQ(at, &head);
    xdrfree_complex(&head, SI_Node);
    EXPECT_EQ(head.next, nullptr);

    // One block reached as a single value first and then as an array of
    // three: it travels with all three.
    struct Two {
        int n;
        int *one;
        int *many;
    };
    static const structinfo siTwo[] = {
        {0, "n", offsetof(Two, n), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
        {1, "one", offsetof(Two, one), FIELDTYPE_PTR, &xdr_prim_int, NULL},
        {2, "many", offsetof(Two, many), 0, &xdr_prim_int, NULL},
        STRUCTINFO_END(Two)};
    int values[3] = {4, 5, 6};
    Two two = {3, values, values};
    Two back = {};
    ASSERT_TRUE(decode(encode(&two, siTwo), &back, siTwo));
    EXPECT_EQ(back.one, back.many);
    EXPECT_EQ(back.many[2], 6);
    xdrfree_complex(&back, siTwo);
}

// What a decode keeps when every block is reached whole, and what it
// releases when a block hangs off an unreached one or holds more elements
// than its field counts. The releases show as leaks under the leak checker
// only.
TEST(XdrComplex, BlocksInAnyOrderAndBlocksHangingOffUnreachedOnes)
{
    const std::vector<int32_t> nodeType = {1, 0, 3, 0, 4, -1, 1, 4, 0, 2, 4, 0};
    const std::vector<int32_t> end = {-1, -1, -1, -1};
    auto wire = [&](std::vector<std::vector<int32_t>> blocks) {
        std::vector<int32_t> w = nodeType;
        for (const auto &b : blocks)
            w.insert(w.end(), b.begin(), b.end());
        w.insert(w.end(), end.begin(), end.end());
        return words(w);
    };
    // Children first: root.next is block 2, whose next is block 1.
    Node out = {};
    ASSERT_TRUE(decode(wire({{1, 0, 1, 12, 3, -1, -1}, {2, 0, 1, 12, 2, 1, -1}, {0, 0, 1, 12, 1, 2, -1}}), &out,
                       SI_Node));
    ASSERT_NE(out.next, nullptr);
    ASSERT_NE(out.next->next, nullptr);
    EXPECT_EQ(out.next->value * 10 + out.next->next->value, 23);
    xdrfree_complex(&out, SI_Node);
    // Block 1, never referenced, points to block 2: both go.
    ASSERT_TRUE(decode(wire({{0, 0, 1, 12, 1, -1, -1}, {1, 0, 1, 12, 2, 2, -1}, {2, 0, 1, 12, 3, -1, -1}}), &out,
                       SI_Node));
    EXPECT_EQ(out.next, nullptr);
    xdrfree_complex(&out, SI_Node);

    // Three texts for a count of two: the third is released by the decode.
    struct Names {
        int n;
        char **names;
    };
    static const structinfo siNames[] = {
        {0, "n", offsetof(Names, n), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
        {1, "names", offsetof(Names, names), 0, &xdr_prim_string, NULL},
        STRUCTINFO_END(Names)};
    Names names = {};
    ASSERT_TRUE(decode(words({2, 0, 2, 0, 4, -1, 1, 4, 1, 1, 0,
                              0, 0, 1, 8, 2, 1,
                              1, 1, 3, 24, 1, 0x61000000, 1, 0x62000000, 1, 0x63000000,
                              -1, -1, -1, -1}),
                       &names, siNames));
    ASSERT_NE(names.names, nullptr);
    EXPECT_STREQ(names.names[1], "b");
    xdrfree_complex(&names, siNames);
}

// A reader of a long list meets the type sections of more than one record
// type in turn, records of one block among records of several, and a
// section that changes within the list: each record decodes by its own.
TEST(XdrComplex, ListsMixingTypesSectionsAndRecordShapes)
{
    const std::vector<int32_t> nodeType = {1, 0, 3, 0, 4, -1, 1, 4, 0, 2, 4, 0};
    const std::vector<int32_t> noNextType = {1, 0, 2, 0, 4, -1, 2, 4, 0};
    auto wire = [](std::vector<int32_t> type, std::vector<std::vector<int32_t>> blocks) {
        for (const auto &b : blocks)
            type.insert(type.end(), b.begin(), b.end());
        type.insert(type.end(), {-1, -1, -1, -1});
        return words(type);
    };
    struct Step {
        const char *what;
        Bytes bytes;
        int value;
        int nextValue;   // -1: no next node
    };
    const Step steps[] = {
        {"two blocks", wire(nodeType, {{0, 0, 1, 12, 1, 1, -1}, {1, 0, 1, 12, 2, -1, -1}}), 1, 2},
        {"the record alone", wire(nodeType, {{0, 0, 1, 12, 3, -1, -1}}), 3, -1},
        {"a version record between", words(VER_WIRE), 0, 0},
        {"alone again", wire(nodeType, {{0, 0, 1, 12, 4, -1, -1}}), 4, -1},
        {"a section without next", wire(noNextType, {{0, 0, 1, 8, 5, -1}}), 5, -1},
        {"two blocks again", wire(nodeType, {{0, 0, 1, 12, 6, 1, -1}, {1, 0, 1, 12, 7, -1, -1}}), 6, 7},
        {"alone after them", wire(nodeType, {{0, 0, 1, 12, 8, -1, -1}}), 8, -1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.value == 0) {
            DockerImgVer v = {};
            ASSERT_TRUE(decode(s.bytes, &v, _structinfo_DockerImgVer));
            EXPECT_STREQ(v.version, "1.0");
            ASSERT_NE(v.hostBitMap, nullptr);
            EXPECT_EQ(v.hostBitMap[1], 6);
            xdrfree_complex(&v, _structinfo_DockerImgVer);
            continue;
        }
        Node out = {};
        ASSERT_TRUE(decode(s.bytes, &out, SI_Node));
        EXPECT_EQ(out.value, s.value);
        EXPECT_EQ(out.self, nullptr);
        if (s.nextValue < 0) {
            EXPECT_EQ(out.next, nullptr);
        } else {
            ASSERT_NE(out.next, nullptr);
            EXPECT_EQ(out.next->value, s.nextValue);
        }
        xdrfree_complex(&out, SI_Node);
        EXPECT_EQ(out.next, nullptr);
    }
}

// Two rows may name one member (a field that travels under two ids): both
// decode into it, and the release frees it once.
TEST(XdrComplex, TwoRowsOfOneStringMember)
{
    struct Phase {
        char *phase;
        int code;
    };
    static const structinfo siPhase[] = {
        {0, "phase", offsetof(Phase, phase), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
        {1, "code", offsetof(Phase, code), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
        {2, "phase", offsetof(Phase, phase), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
        STRUCTINFO_END(Phase)};
    Phase in = {(char *)"Running", 3};
    Phase out = {};
    ASSERT_TRUE(decode(encode(&in, siPhase), &out, siPhase));
    EXPECT_STREQ(out.phase, "Running");
    EXPECT_EQ(out.code, 3);
    xdrfree_complex(&out, siPhase);
    EXPECT_EQ(out.phase, nullptr);
    EXPECT_EQ(out.code, 0);
}

// A decode into a kept pool reads what the general decode reads, and that
// on any stream: the same result, position and record, over every cut of a
// record of several blocks and over damaged words, one pool taking record
// after record.
struct PoolLeaf {
    char *name;
    int n;
    int *vals;
    PoolLeaf *peer;
};
const structinfo SI_PoolLeaf[] = {
    {0, "name", offsetof(PoolLeaf, name), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "n", offsetof(PoolLeaf, n), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "vals", offsetof(PoolLeaf, vals), 1, &xdr_prim_int, NULL},
    {3, "peer", offsetof(PoolLeaf, peer), FIELDTYPE_PTR, NULL, SI_PoolLeaf},
    STRUCTINFO_END(PoolLeaf)};
struct PoolRoot {
    char *title;
    int nLeaves;
    PoolLeaf *leaves;
    char **label;
    Node *node;
};
const structinfo SI_PoolRoot[] = {
    {0, "title", offsetof(PoolRoot, title), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "nLeaves", offsetof(PoolRoot, nLeaves), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "leaves", offsetof(PoolRoot, leaves), 1, NULL, SI_PoolLeaf},
    {3, "label", offsetof(PoolRoot, label), FIELDTYPE_PTR, &xdr_prim_string, NULL},
    {4, "node", offsetof(PoolRoot, node), FIELDTYPE_PTR, NULL, SI_Node},
    STRUCTINFO_END(PoolRoot)};

TEST(XdrComplex, PooledDecodeReadsAsTheGeneralOne)
{
    int a[] = {1, 2, 3}, b[] = {4};
    PoolLeaf leaves[2] = {{(char *)"first", 3, a, nullptr}, {(char *)"second", 1, b, nullptr}};
    leaves[0].peer = &leaves[1];
    leaves[1].peer = &leaves[1];
    char *text = (char *)"label";
    Node leaf = {7, nullptr, nullptr};
    leaf.self = &leaf;
    PoolRoot in = {(char *)"root", 2, leaves, &text, &leaf};
    const Bytes good = encode(&in, SI_PoolRoot);
    PoolRoot lone = {(char *)"alone", 0, nullptr, nullptr, nullptr};
    const Bytes alone = encode(&lone, SI_PoolRoot);

    // The general decode also on a stream not known as a memory one: the
    // moves over the stream's buffer read as those through its operations.
    complexPool pool = {};
    auto compare = [&](const Bytes &bytes, const std::string &what) {
        Bytes one = bytes, two = bytes, three = bytes;
        XDR x1, x2, x3;
        xdrmem_create(&x1, (char *)one.data(), (u_int)one.size(), XDR_DECODE);
        xdrmem_create(&x2, (char *)two.data(), (u_int)two.size(), XDR_DECODE);
        xdrmem_create(&x3, (char *)three.data(), (u_int)three.size(), XDR_DECODE);
        std::remove_cv_t<std::remove_pointer_t<decltype(x3.x_ops)>> ops = *x3.x_ops;
        x3.x_ops = &ops;
        PoolRoot general = {}, pooled = {}, viaOps = {};
        bool ok1 = xdr_complex(&x1, &general, SI_PoolRoot);
        bool ok2 = xdr_complexPooled_(&x2, &pooled, SI_PoolRoot, &pool);
        bool ok3 = xdr_complex(&x3, &viaOps, SI_PoolRoot);
        // Alike: the same position, and the same bytes when encoded again
        // (a damaged record may not encode again; then neither does).
        auto alike = [&](XDR *x, PoolRoot *record) {
            EXPECT_EQ(xdr_getpos(&x1), xdr_getpos(x)) << what;
            bool enc1 = false, enc = false;
            Bytes back1 = encode(&general, SI_PoolRoot, &enc1), back = encode(record, SI_PoolRoot, &enc);
            EXPECT_EQ(enc1, enc) << what;
            EXPECT_EQ(back1, back) << what;
        };
        EXPECT_EQ(ok1, ok2) << what;
        EXPECT_EQ(ok1, ok3) << what;
        if (ok1 && ok2)
            alike(&x2, &pooled);
        if (ok1 && ok3)
            alike(&x3, &viaOps);
        xdr_destroy(&x3);
        xdrfree_complex(&viaOps, SI_PoolRoot);
        xdr_destroy(&x1);
        xdr_destroy(&x2);
        xdrfree_complex(&general, SI_PoolRoot);
        releaseComplexPool_(&pool);
        return ok2;
    };
    EXPECT_TRUE(compare(good, "whole"));
    EXPECT_TRUE(compare(alone, "alone"));
    for (size_t cut = 0; cut < good.size(); cut++)
        EXPECT_FALSE(compare(Bytes(good.begin(), good.begin() + (long)cut), "cut at " + std::to_string(cut)));
    const std::vector<int32_t> w = asWords(good);
    for (size_t i = 0; i < w.size(); i++) {
        for (int32_t value : {-1, 0, 1, 2, 3, 1000, 0x7fffffff}) {
            std::vector<int32_t> bad = w;
            bad[i] = value;
            compare(words(bad), "word " + std::to_string(i) + " = " + std::to_string(value));
        }
    }
    // A pooled record alone, then one of blocks, then alone again: the
    // room is kept, and what each owns is released.
    for (const Bytes *next : {&alone, &good, &alone, &good})
        EXPECT_TRUE(compare(*next, "in turn"));
    free(pool.room);
    free(pool.owning);
}

// After a record with further blocks, the next one of its shape is read
// the general way. When that one is its root block alone it takes no room:
// a fresh pool decodes it without one, and the record reads as sent.
TEST(XdrComplex, PooledRecordOfItsRootAloneNeedsNoRoom)
{
    PoolLeaf leaf = {(char *)"leaf", 0, nullptr, nullptr};
    PoolRoot spread = {(char *)"spread", 1, &leaf, nullptr, nullptr};
    PoolRoot general = {};
    ASSERT_TRUE(decode(encode(&spread, SI_PoolRoot), &general, SI_PoolRoot));
    xdrfree_complex(&general, SI_PoolRoot);

    PoolRoot lone = {(char *)"alone", 0, nullptr, nullptr, nullptr};
    Bytes bytes = encode(&lone, SI_PoolRoot);
    complexPool pool = {};
    XDR x;
    xdrmem_create(&x, (char *)bytes.data(), (u_int)bytes.size(), XDR_DECODE);
    PoolRoot out = {};
    EXPECT_TRUE(xdr_complexPooled_(&x, &out, SI_PoolRoot, &pool));
    EXPECT_EQ(xdr_getpos(&x), bytes.size());
    xdr_destroy(&x);
    EXPECT_STREQ(out.title, "alone");
    EXPECT_EQ(out.leaves, nullptr);
    EXPECT_EQ(out.node, nullptr);
    releaseComplexPool_(&pool);
    free(pool.room);
    free(pool.owning);
}

TEST(XdrComplex, SizingWithTheBlockTableAndEmptyArrays)
{
    Ver ver;
    hTab *tab = nullptr;
    int size = xdrsize_complex2(&ver.v, _structinfo_DockerImgVer, &tab);
    ASSERT_EQ(size, 132);
    Bytes buf((size_t)size, 0);
    XDR x;
    xdrmem_create(&x, (char *)buf.data(), (u_int)size, XDR_ENCODE);
    EXPECT_TRUE(xdr_complex2(&x, &ver.v, _structinfo_DockerImgVer, tab));
    EXPECT_EQ(xdr_getpos(&x), 132u);
    xdr_destroy(&x);
    xdr_destroyMapTab(&tab);
    EXPECT_EQ(asWords(buf), VER_WIRE);

    // A set pointer with no elements cannot be sent; a NULL one can.
    int one = 1;
    DockerImgVer emptyMap = {(char *)"v", 0, &one};
    bool ok = true;
    encode(&emptyMap, _structinfo_DockerImgVer, &ok);
    EXPECT_FALSE(ok);
    emptyMap.hostBitMap = nullptr;
    encode(&emptyMap, _structinfo_DockerImgVer, &ok);
    EXPECT_TRUE(ok);

    // A descriptor with an element row lacking its primitive codes nothing.
    static const structinfo bad[] = {{0, "x", 0, FIELDTYPE_ELEM, NULL, NULL}, STRUCTINFO_END(int)};
    int value = 0;
    EXPECT_EQ(xdrsize_complex(&value, bad), -1);
    char raw[64];
    xdrmem_create(&x, raw, sizeof(raw), XDR_ENCODE);
    EXPECT_FALSE(xdr_complex(&x, &value, bad));
    xdr_destroy(&x);
}

std::string pythonJson(const std::string &json, const std::string &expr)
{
    testsupport::TempDir dir;
    std::string path = dir.write("r.json", json);
    return testsupport::run("python3 -c " +
                            testsupport::shellQuote("import json,sys\nd=json.load(open(sys.argv[1]))\nprint(" +
                                                    expr + ")") +
                            " " + path);
}

TEST(XdrComplex, JsonForm)
{
    Ver ver;
    char *text = nullptr;
    ASSERT_EQ(convertCtoJSON_string(&ver.v, _structinfo_DockerImgVer, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pythonJson(text, "list(d.items())"),
              "[('version', '1.0'), ('bitMapLen', 2), ('hostBitMap', [5, 6])]\n");
    free(text);

    // Nested arrays; an element without members is left out of its array.
    int bm[1] = {3};
    DockerImgVer vers[2] = {{(char *)"2.1", 1, bm}, {(char *)"2.2", 0, nullptr}};
    DockerImgInfo imgs[2] = {{(char *)"ubuntu", 2, vers}, {nullptr, 0, nullptr}};
    char *hosts[2] = {(char *)"h1", nullptr};
    clsDockerImgs cls = {2, hosts, 2, imgs};
    ASSERT_EQ(convertCtoJSON_string(&cls, _structinfo_clsDockerImgs, &text), 0);
    EXPECT_EQ(pythonJson(text, "d == {'hostNum': 2, 'hosts': ['h1'], 'imageNum': 2, 'images': ["
                               "{'imageName': 'ubuntu', 'versionNum': 2, 'versions': ["
                               "{'version': '2.1', 'bitMapLen': 1, 'hostBitMap': [3]}, "
                               "{'version': '2.2', 'bitMapLen': 0}]}, {'versionNum': 0}]}"),
              "True\n");
    free(text);

    // Nothing to show: no item, and the text NULL.
    struct Quiet {
        char *s;
        opaqueData o;
        Extra *p;
    } quiet = {};
    static const structinfo siQuiet[] = {
        {0, "s", offsetof(Quiet, s), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
        {1, "o", offsetof(Quiet, o), FIELDTYPE_ELEM, &xdr_prim_opaque, NULL},
        {2, "p", offsetof(Quiet, p), FIELDTYPE_PTR, NULL, SI_Extra},
        STRUCTINFO_END(Quiet)};
    cJSON *item = (cJSON *)&quiet;
    EXPECT_EQ(convertCtoJSON(&quiet, siQuiet, &item), 0);
    EXPECT_EQ(item, nullptr);
    text = (char *)"x";
    EXPECT_EQ(convertCtoJSON_string(&quiet, siQuiet, &text), 0);
    EXPECT_EQ(text, nullptr);
}

} // namespace
