/*
 * Tests the XDR codecs for limit tables, limit usage, the replies built from them and the limit
 * query. Tables are encoded, compared with hand-built bytes or with their size estimate, decoded
 * into zeroed records and freed again. Two things steer the optional parts: the header gives
 * version and flags, while the global clientReqHdr decides whether an encoded usage table ends
 * with an extra int. Tests that change that global set it back to 0. Forged counts and truncated
 * input must fail without leaving allocations.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrlimit.h"

namespace {

// A configuration table of two limits, no consumer columns and three
// resource columns.
struct Reference {
    // The pointer members refer to arrays in the same object, so a copy would still point into the
    // original, which has to outlive any use of ref. The floats are exact in binary, so they can
    // be compared with ==.
    char *rsrc[3] = {(char *)"slots", (char *)"mem", (char *)"jobs"};
    float row0[3] = {1.5f, 2, 3}, row1[3] = {4, 5, 6.25f};
    float *values[2] = {row0, row1};
    char *first[2] = {(char *)"L1", (char *)"L2"};
    char *second[2] = {(char *)"", (char *)"per user"};
    struct keyVal kv = {(char *)"ORDER", (char *)"1"};
    struct Limit_ExtraInfo extra[2] = {{1, &kv}, {0, NULL}};
    struct Limit_RL_Reference ref = {2, 0, 3, NULL, rsrc, NULL, values, first, second, extra};
};

Wire referenceWire()
{
    // Values go row by row, then both first strings, then both second strings. The extra
    // information is left out, as it is sent only under a header flag.
    Wire w;
    w.i(2).i(0).i(3).s("slots").s("mem").s("jobs");
    w.f(1.5f).f(2).f(3).f(4).f(5).f(6.25f);
    w.s("L1").s("L2").s("").s("per user");
    return w;
}

TEST(LimitReference, WireFormAndExtraInformationGate)
{
    Reference r;
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_Limit_RL_Reference, &r.ref, &hdr);
    EXPECT_EQ(got, referenceWire().bytes);
    // The size is an upper estimate, so it may exceed the encoded length but must not fall below
    // it.
    EXPECT_GE(xdrsize_Limit_RL_Reference(&r.ref), (int)got.size());

    struct Limit_RL_Reference back;
    // Zeroed first so that the decoder finds null pointers and allocates its own memory.
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_Reference, got, &back, &hdr));
    EXPECT_EQ(back.cells, nullptr);   // no consumer columns, no cell table
    EXPECT_EQ(back.consNames, nullptr);
    EXPECT_EQ(back.values[1][2], 6.25f);
    EXPECT_STREQ(back.rsrcNames[1], "mem");
    EXPECT_STREQ(back.secondStrs[1], "per user");
    // The extra array exists even though nothing was sent for it, with zero pairs per limit, so
    // readers can index it without a null check.
    EXPECT_EQ(back.extra[0].numkvs, 0);
    freeWith(xdr_Limit_RL_Reference, &back, &hdr);

    // With header flag 2 the extra information follows, both ways.
    ZORHeader flagged = hdrOf(34, LIMIT_HDR_EXTRA_INFO);
    std::vector<char> withExtra = encodeWith(xdr_Limit_RL_Reference, &r.ref, &flagged);
    ASSERT_GT(withExtra.size(), got.size());
    // The flag only appends: the plain form stays an unchanged prefix of the flagged one.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), withExtra.begin()));
    EXPECT_GE(xdrsize_Limit_RL_Reference(&r.ref), (int)withExtra.size());
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_Reference, withExtra, &back, &flagged));
    ASSERT_EQ(back.extra[0].numkvs, 1);
    EXPECT_STREQ(back.extra[0].kvs[0].key, "ORDER");
    EXPECT_STREQ(back.extra[0].kvs[0].val, "1");
    freeWith(xdr_Limit_RL_Reference, &back, &flagged);
    // A flagged header on a body without the blocks fails clean.
    memset(&back, 0, sizeof back);
    EXPECT_FALSE(decodeWith(xdr_Limit_RL_Reference, got, &back, &flagged));
    EXPECT_EQ(back.values, nullptr);
}

TEST(LimitReference, CellsAndRefusedCounts)
{
    char *names[2] = {(char *)"u1", (char *)"u2"};
    // One limit with two consumer columns gives a table of 1 x 2 cells. The second cell has no
    // names and an empty string, so empty cells are covered too.
    struct Limit_RL_ConsRef row[2] = {{2, names, (char *)"x"}, {0, NULL, (char *)""}};
    struct Limit_RL_ConsRef *cells[1] = {row};
    char *cons[2] = {(char *)"USERS", (char *)"QUEUES"};
    char *first[1] = {(char *)"a"}, *second[1] = {(char *)"b"};
    struct Limit_RL_Reference ref = {1, 2, 0, cons, NULL, cells, NULL, first, second, NULL};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_Limit_RL_Reference, &ref, &hdr);
    Wire want;
    want.i(1).i(2).i(0).s("USERS").s("QUEUES");
    want.elem(Wire().i(2).s("u1").s("u2").s("x")).elem(Wire().i(0).s(""));
    want.s("a").s("b");
    EXPECT_EQ(got, want.bytes);
    EXPECT_GE(xdrsize_Limit_RL_Reference(&ref), (int)got.size());
    struct Limit_RL_Reference back;
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_Reference, got, &back, &hdr));
    // Without resource columns there is no value table, the counterpart of the missing cell table
    // in the test above.
    EXPECT_EQ(back.values, nullptr);
    EXPECT_STREQ(back.cells[0][0].names[1], "u2");
    EXPECT_STREQ(back.cells[0][1].extra, "");
    freeWith(xdr_Limit_RL_Reference, &back, &hdr);

    // Negative counts and tables larger than the message are refused before
    // anything is allocated for them; N x M must not wrap.
    const std::vector<std::vector<int>> bad = {
        {-1, 0, 0}, {0, -1, 0}, {1, 0, -2}, {65536, 65536, 0}, {1000000, 0, 1000000}, {0x40000000, 0, 4}};
    for (const auto &counts : bad) {
        // Three counts and two zeros make 20 bytes, far too few for the large tables. 65536 x
        // 65536 and 0x40000000 x 4 are both 2^32, which is 0 in 32 bits, so a wrapped product
        // would look like an empty table.
        Wire w;
        w.i(counts[0]).i(counts[1]).i(counts[2]).i(0).i(0);
        memset(&back, 0, sizeof back);
        EXPECT_FALSE(decodeWith(xdr_Limit_RL_Reference, w.bytes, &back, &hdr)) << counts[0];
        // A refused count must not stay in the record, where a later free could take it for the
        // length of a table.
        EXPECT_EQ(back.numLimits, 0);
    }
    // Cut anywhere, a decode fails and leaves nothing (the sanitizers check).
    for (size_t cut = 0; cut < got.size(); cut += 4) {
        // XDR data comes in units of 4 bytes, so steps of 4 visit the unit boundaries short of the
        // full length. freeWith after the failure must cope with whatever the decoder left.
        std::vector<char> part(got.begin(), got.begin() + (long)cut);
        memset(&back, 0, sizeof back);
        EXPECT_FALSE(decodeWith(xdr_Limit_RL_Reference, part, &back, &hdr)) << cut;
        freeWith(xdr_Limit_RL_Reference, &back, &hdr);
    }
}

TEST(LimitUsage, ValueTypesAndVersionGates)
{
    struct Limit_RsrcInfo vals[3];
    memset(vals, 0, sizeof vals);
    // The braces set only the first member of the value union, the one used for the bool. The
    // float and the text are therefore assigned by name afterwards.
    vals[0] = {(char *)"slots", 7, LIMIT_RSRC_FLOAT, {0}};
    vals[0].value.real = 2.5f;
    vals[1] = {(char *)"gpu", 0, LIMIT_RSRC_BOOL, {1}};
    vals[2] = {(char *)"model", 1, LIMIT_RSRC_STRING, {0}};
    vals[2].value.text = (char *)"a100";
    struct Limit_RL_ResourceSet set = {3, vals};
    struct Limit_RL_RsrcUsageItem item = {(char *)"user1", &set};
    struct Limit_RL_RsrcUsage usage = {1, &item, 9};

    Wire items;
    // A value goes out as name, int, type and then the value itself, with type 1 for a float, 0
    // for a bool and 2 for a string.
    items.i(1).elem(Wire().s("user1").i(3)
                        .elem(Wire().s("slots").i(7).i(1).f(2.5f))
                        .elem(Wire().s("gpu").i(0).i(0).i(1))
                        .elem(Wire().s("model").i(1).i(2).s("a100")));
    ZORHeader hdr = hdrOf(34);
    // A plain client answers no request: no trailing int.
    EXPECT_EQ(encodeWith(xdr_Limit_RL_RsrcUsage, &usage, &hdr), items.bytes);
    // The header passed in stays at version 34; it is this global that adds the trailing 9. The
    // codec in the next line but one leaves the int out even now.
    clientReqHdr.version = 24;
    EXPECT_EQ(encodeWith(xdr_Limit_RL_RsrcUsage, &usage, &hdr), Wire().add(items).i(9).bytes);
    EXPECT_EQ(encodeWith(xdr_Limit_RL_RsrcUsage_YK, &usage, &hdr), items.bytes);
    // The global outlives the test, so it is reset before other encodings depend on it. The
    // estimate below counts the 4 bytes of the int even with the version back at 0.
    clientReqHdr.version = 0;
    EXPECT_GE(xdrsize_Limit_RL_RsrcUsage(&usage), (int)items.bytes.size() + 4);

    struct Limit_RL_RsrcUsage back;
    ZORHeader v23 = hdrOf(23), v24 = hdrOf(24);
    std::vector<char> withTrailer = Wire().add(items).i(9).bytes;
    memset(&back, 0, sizeof back);
    u_int used = 0;
    // Decoding goes by the header's version instead: at 23 the trailing int is left unread and the
    // field stays 0, while at 24 it is read as 9.
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_RsrcUsage, withTrailer, &back, &v23, &used));
    EXPECT_EQ(used, items.bytes.size());
    EXPECT_EQ(back.trailer, 0);
    ASSERT_EQ(back.items[0].rsrcSet->num, 3);
    EXPECT_STREQ(back.items[0].rsrcSet->rsrcs[2].value.text, "a100");
    EXPECT_EQ(back.items[0].rsrcSet->rsrcs[0].value.real, 2.5f);
    freeWith(xdr_Limit_RL_RsrcUsage, &back, &v23);
    // back is not zeroed again, so this relies on freeWith having reset its pointers.
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_RsrcUsage, withTrailer, &back, &v24, &used));
    EXPECT_EQ(back.trailer, 9);
    freeWith(xdr_Limit_RL_RsrcUsage, &back, &v24);
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_RsrcUsage_YK, withTrailer, &back, &v24, &used));
    EXPECT_EQ(used, items.bytes.size());
    freeWith(xdr_Limit_RL_RsrcUsage_YK, &back, &v24);

    // A value of an unknown type codes neither way.
    struct Limit_RsrcInfo odd = {(char *)"x", 0, 3, {0}};
    bool_t ok = TRUE;
    // The result is taken through ok, which tells a failed codec apart from an encoding that
    // yields no bytes.
    encodeWith(xdr_Limit_RsrcInfo, &odd, &hdr, &ok);
    EXPECT_FALSE(ok);
    Wire oddWire;
    oddWire.i(1).elem(Wire().s("u").i(1).elem(Wire().s("x").i(0).i(3).i(0)));
    memset(&back, 0, sizeof back);
    EXPECT_FALSE(decodeWith(xdr_Limit_RL_RsrcUsage_YK, oddWire.bytes, &back, &hdr));
    EXPECT_EQ(back.items, nullptr);
    // The two size functions treat null differently: -1 for a usage table but 0 for a resource
    // set.
    EXPECT_EQ(xdrsize_Limit_RL_RsrcUsage(NULL), -1);
    EXPECT_EQ(xdrsize_Limit_RL_ResourceSet(NULL), 0);
}

TEST(LimitInfo, OldPeersAndLists)
{
    ZORHeader v14 = hdrOf(14);
    // Version 14: the reference, the usage table, no group replies on the
    // wire at that version, and no resource table.
    Wire old;
    // Code 5, the reference and a usage count of 0 are the whole reply. The check on used below
    // proves that the decoder asks for nothing more.
    old.i(5).add(referenceWire()).i(0);
    struct Limit_RL_Info info;
    memset(&info, 0, sizeof info);
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_Info, old.bytes, &info, &v14, &used));
    EXPECT_EQ(used, old.bytes.size());
    EXPECT_EQ(info.code, 5);
    EXPECT_EQ(info.ref.numRsrc, 3);
    EXPECT_EQ(info.zoInfo.nRes, 0);
    EXPECT_EQ(info.zoInfo.resTable, nullptr);
    freeWith(xdr_Limit_RL_Info, &info, &v14);

    // A named list of current replies round-trips within its estimate.
    Reference r;
    struct Limit_RL_Info one;
    memset(&one, 0, sizeof one);
    one.code = 1;
    // A shallow copy: one shares its tables with r, so r has to live as long as one. Both list
    // entries point to the same reply, which is fine because encoding only reads it, but such a
    // list must not go through freeWith.
    one.ref = r.ref;
    struct Limit_RL_Info *infos[2] = {&one, &one};
    char *names[2] = {(char *)"c1", (char *)"c2"};
    struct Limit_RL_Info_List list = {2, names, infos};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_Limit_RL_Info_List, &list, &hdr);
    ASSERT_FALSE(bytes.empty());
    EXPECT_GE(xdrsize_Limit_RL_info_List(&list), (int)bytes.size());
    struct Limit_RL_Info_List backList;
    memset(&backList, 0, sizeof backList);
    ASSERT_TRUE(decodeWith(xdr_Limit_RL_Info_List, bytes, &backList, &hdr));
    ASSERT_EQ(backList.num, 2);
    EXPECT_STREQ(backList.names[1], "c2");
    EXPECT_STREQ(backList.infos[1]->ref.firstStrs[0], "L1");
    freeWith(xdr_Limit_RL_Info_List, &backList, &hdr);
    EXPECT_EQ(backList.infos, nullptr);
    // Steps of 28 bytes, seven XDR units, sample the truncation points instead of trying each
    // unit.
    for (size_t cut = 0; cut < bytes.size(); cut += 28) {
        std::vector<char> part(bytes.begin(), bytes.begin() + (long)cut);
        memset(&backList, 0, sizeof backList);
        EXPECT_FALSE(decodeWith(xdr_Limit_RL_Info_List, part, &backList, &hdr)) << cut;
        // No freeWith follows, so the decoder must release its partial list before it returns.
        EXPECT_EQ(backList.infos, nullptr);
    }
    EXPECT_FALSE(xdr_Limit_RL_Info(NULL, NULL, &hdr));
}

// Random strings up to 40 characters.
std::string randomText(std::mt19937 &rng)
{
    // The generator's sequence is fixed by the C++ standard, and taking remainders avoids
    // library-specific distributions, so a seed gives the same texts on any platform. Length 0 is
    // possible.
    std::string s(rng() % 41, 'x');
    for (char &c : s)
        c = (char)('a' + rng() % 26);
    return s;
}

// Twenty rounds build a reply with random texts and counts, encode it into a buffer of exactly the
// estimated size and decode it again. An estimate that is too small shows up as a failed encode.
TEST(LimitInfo, GlobalReplyFitsItsEstimate)
{
    std::mt19937 rng(42);
    // Encoded as a daemon answering a current client: usage tables end with their int.
    clientReqHdr.version = 34;
    for (int round = 0; round < 20; round++) {
        std::vector<std::string> texts;
        for (int i = 0; i < 64; i++)
            texts.push_back(randomText(rng));
        // Pointers are collected only after the last push_back, because growing the vector may
        // move the strings and leave earlier pointers dangling. For an empty text &t[0] points at
        // its terminator, which is a valid empty C string.
        std::vector<char *> p;
        for (std::string &t : texts)
            p.push_back(&t[0]);
        int nItems = (int)(rng() % 4);
        std::vector<struct Limit_RsrcInfo> vals(8);
        for (size_t i = 0; i < vals.size(); i++) {
            memset(&vals[i], 0, sizeof vals[i]);
            vals[i].name = p[i];
            // Types cycle through 0, 1 and 2. Only strings need a pointer; the other values keep
            // the zero from memset.
            vals[i].type = (int)(i % 3);
            if (vals[i].type == LIMIT_RSRC_STRING)
                vals[i].value.text = p[20 + i];
        }
        // The count is 0 to 8 and vals holds 8 entries, so the largest count uses them all. In the
        // same way nItems stays below the 4 items, and reply.num is at most the 3 usages.
        struct Limit_RL_ResourceSet set = {(int)(rng() % 9), vals.data()};
        std::vector<struct Limit_RL_RsrcUsageItem> items(4, {p[30], &set});
        struct Limit_RL_RsrcUsage usage = {nItems, items.data(), 0};
        std::vector<struct Limit_RL_RsrcUsage> usages(3, usage);
        char *firsts[3] = {p[40], p[41], p[42]}, *seconds[3] = {p[43], p[44], p[45]};
        char *cons[2] = {p[46], p[47]};
        char *cellNames[3] = {p[48], p[49], p[50]};
        struct Limit_RL_ConsRef cellRow[2] = {{3, cellNames, p[51]}, {1, cellNames, p[52]}};
        // The three limits share one row of cells and one row of values. Encoding only reads them,
        // and the decode builds separate tables.
        struct Limit_RL_ConsRef *cells[3] = {cellRow, cellRow, cellRow};
        float row[2] = {1, 2};
        float *values[3] = {row, row, row};
        char *rsrc[2] = {p[53], p[54]};
        struct globalLimitInfoReply reply;
        memset(&reply, 0, sizeof reply);
        reply.ref = {3, 2, 2, cons, rsrc, cells, values, firsts, seconds, NULL};
        reply.usage = usage;
        reply.num = (int)(rng() % 4);
        reply.names = &p[55];
        reply.usages = usages.data();
        // Encoding goes straight into memory here and not through encodeWith, because the buffer
        // length has to be the estimate. xdrmem encoding returns false once the room runs out.
        int estimate = xdrsize_globalLimitInfoReply(&reply);
        std::vector<char> buf((size_t)estimate);
        XDR x;
        xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        ZORHeader hdr = hdrOf(34);
        EXPECT_TRUE(xdr_globalLimitInfoReply(&x, &reply, &hdr)) << round;
        // The estimate may exceed what was written, so only the bytes up to the stream position
        // are kept. The position must be read before the stream is destroyed.
        std::vector<char> bytes(buf.begin(), buf.begin() + xdr_getpos(&x));
        xdr_destroy(&x);
        struct globalLimitInfoReply back;
        memset(&back, 0, sizeof back);
        ASSERT_TRUE(decodeWith(xdr_globalLimitInfoReply, bytes, &back, &hdr));
        EXPECT_EQ(back.num, reply.num);
        EXPECT_EQ(back.ref.cells[2][0].numNames, 3);
        freeWith(xdr_globalLimitInfoReply, &back, &hdr);
    }
    clientReqHdr.version = 0;
}

TEST(LimitQuery, RequestWireForm)
{
    struct limitConsumer cons[2] = {{1, (char *)"user1"}, {3, (char *)"q"}};
    struct limitInfoReq req = {(char *)"L1", 2, cons};
    ZORHeader hdr = hdrOf(34);
    std::vector<char> got = encodeWith(xdr_limitInfoReq, &req, &hdr);
    // The limit's name comes first, then the consumer count, then type and name for each consumer.
    EXPECT_EQ(got, Wire().s("L1").i(2).elem(Wire().i(1).s("user1")).elem(Wire().i(3).s("q")).bytes);
    EXPECT_GE(xdrsize_limitInfoReq(&req), (int)got.size());
    struct limitInfoReq back;
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_limitInfoReq, got, &back, &hdr));
    EXPECT_STREQ(back.consumerV[1].name, "q");
    freeWith(xdr_limitInfoReq, &back, &hdr);
    EXPECT_EQ(back.consumerV, nullptr);
    // A million consumers are announced with no bytes behind the count. The name was readable by
    // then, so the null check below shows that it is released when the count is refused. back is
    // reused as freeWith left it.
    Wire lying;
    lying.s("L1").i(1000000);
    EXPECT_FALSE(decodeWith(xdr_limitInfoReq, lying.bytes, &back, &hdr));
    EXPECT_EQ(back.name, nullptr);
}

}  // namespace
