/*
 * Tests the GPU codecs in two wire forms: the hand-written one, compared with bytes that gpuWire
 * and allocWire assemble, and the descriptor form that xdr_complex drives from a structinfo table.
 * Records go from wire to structure and back, are cut short, or are built on the heap to check how
 * they are released. Ownership is the recurring concern: a failed allocation decode must leave
 * nothing to free, and a GPU record held by two tasks must be freed once.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "xdr_wire.h"
#include "zuk.xdrgpu.h"

namespace {

using Bytes = std::vector<char>;

// One GPU as the hand-written form sends it: id, two presence flags, the
// basic and extended data when present, then its key/value list.
Wire gpuWire(int id, bool basic, bool ext)
{
    Wire w;
    w.i(id).i(basic ? 1 : 0).i(ext ? 1 : 0);
    // The last three words are the link bits in the layout that xdr_nvlink uses: a leading value
    // of 4, a count of one mask, then the mask 0xD.
    if (basic)
        w.s("T4").i(16000).i(7).i(5).i(8000).i(100).s("0").i(4).i(1).i(0xD);
    if (ext) {
        w.i(1).i(2).i(50).i(0).i(3).f(0.5f).f(0.25f).s("ok").s("");
        // Each id travels as its low word followed by its high word, so 20[3] is sent as 20 and 3.
        // The id -1 is special: it goes out as -1 and 0, yet must come back as a full 64-bit -1.
        w.i(2).i(10).i(0).i(-1).i(0);   // running 10 and -1
        w.i(1).i(20).i(3);              // suspended 20[3]
        w.i(0);                         // none pending
    }
    w.i(1).elem(Wire().s("k").s("v"));
    return w;
}

// A job on one host, one task with two GPUs.
Wire allocWire()
{
    Wire w;
    w.i(1).s("hostG").i(0x1).i(2).i(512);
    w.i(0);                       // host key/value list
    w.i(1);                       // tasks
    w.i(0).i(0).i(2);             // task id, key/value list, GPU count
    // The first GPU has both optional blocks and the second has neither, so one message covers
    // both settings of the presence flags.
    w.add(gpuWire(0, true, true)).add(gpuWire(1, false, false));
    return w;
}

void freeAlloc(gpuJobData *job)
{
    freeGPUJobData(job);
}

} // namespace

TEST(GpuCodecs, JobAllocationTravelsInTheHandWrittenOrder)
{
    ZORHeader h = hdrOf(34);
    Bytes bytes = allocWire().bytes;
    gpuJobData job = {};
    u_int used = 0;
    ASSERT_TRUE(decodeWith(xdr_gpuAlloc, bytes, &job, &h, &used));
    // Reading to the exact end shows that no trailing word was skipped or left over.
    EXPECT_EQ(used, bytes.size());
    ASSERT_EQ(job.num_hosts, 1);
    gpuJobHostData &host = job.hData[0];
    EXPECT_STREQ(host.hostname, "hostG");
    EXPECT_EQ(host.memrsv, 512);
    ASSERT_EQ(host.num_task, 1);
    ASSERT_EQ(host.tdata[0].ngpus, 2);
    gpuData *g0 = host.tdata[0].gdata[0], *g1 = host.tdata[0].gdata[1];
    ASSERT_NE(g0->bdata, nullptr);
    EXPECT_STREQ(g0->bdata->model, "T4");
    EXPECT_EQ(g0->bdata->nvbits.mask[0], 0xD);
    ASSERT_NE(g0->edata, nullptr);
    EXPECT_STREQ(g0->edata->status, "ok");
    ASSERT_EQ(g0->edata->numRUN, 2);
    EXPECT_EQ(g0->edata->runJobIDs[1], -1);
    // Low word 20 and high word 3 join to 3 * 2^32 + 20 = 12884901908.
    EXPECT_EQ(g0->edata->suspJobIDs[0], ((int64_t)3 << 32) | 20);
    EXPECT_EQ(g1->bdata, nullptr);
    EXPECT_EQ(g1->edata, nullptr);
    EXPECT_STREQ(g1->kvs[0].val, "v");
    EXPECT_EQ(encodeWith(xdr_gpuAlloc, &job, &h), bytes);
    // The variable part is 8 bytes for each listed id: two running, one suspended and none pending
    // give 24, so 1108 in total.
    EXPECT_EQ(xdrsize_gpuExtData(g0->edata), 1084 + 8 * 3);

    // A failure past the first list leaves the record empty to its owner.
    for (size_t cut = 4; cut < bytes.size(); cut += 12) {
        gpuJobData part = {};
        EXPECT_FALSE(decodeWith(xdr_gpuAlloc, Bytes(bytes.begin(), bytes.begin() + (long)cut), &part, &h));
        EXPECT_EQ(part.hData, nullptr) << cut;
        EXPECT_EQ(part.num_hosts, 0);
    }

    gpuJobData none = {};
    EXPECT_EQ(encodeWith(xdr_gpuAlloc, &none, &h), Wire().i(0).bytes);
    EXPECT_TRUE(decodeWith(xdr_gpuAlloc, Wire().i(0).bytes, &none, &h));
    EXPECT_EQ(none.hData, nullptr);
    // One count is negative and the other, 134217728, has no bytes behind it. Both must be refused
    // with num_hosts back at 0, so that no later loop trusts the count.
    for (int bad : {-1, 1 << 27}) {
        EXPECT_FALSE(decodeWith(xdr_gpuAlloc, Wire().i(bad).bytes, &none, &h));
        EXPECT_EQ(none.num_hosts, 0);
    }
    freeAlloc(&job);
}

TEST(GpuCodecs, HostDataSendsOnlySetEntries)
{
    ZORHeader h = hdrOf(34);
    gpuData *a = (gpuData *)calloc(1, sizeof(gpuData));
    gpuData *b = (gpuData *)calloc(1, sizeof(gpuData));
    a->id = 0;
    b->id = 2;
    // Room for four GPUs with only slots 0 and 2 filled; the encoder has to step over the NULL
    // slots and send the number of filled ones.
    gpuHostData host = {4, 1, 2, 3, (gpuData **)calloc(4, sizeof(gpuData *)), 0, NULL};
    host.gdata[0] = a;
    host.gdata[2] = b;
    Wire want;
    // Count 2 and the three host integers, then four words per GPU (id, two absent blocks, empty
    // key/value list), and finally the host's own empty key/value list: 13 words.
    want.i(2).i(1).i(2).i(3).i(0).i(0).i(0).i(0).i(2).i(0).i(0).i(0).i(0);
    Bytes bytes = encodeWith(xdr_gpuHostData, &host, &h);
    EXPECT_EQ(bytes, want.bytes);
    EXPECT_EQ(xdrsize_gpuHostData(&host), 16 + 16 + 16);
    gpuHostData back = {};
    ASSERT_TRUE(decodeWith(xdr_gpuHostData, bytes, &back, &h));
    EXPECT_EQ(back.ngpus, 2);
    // The decoded array is packed, so the GPU from slot 2 now sits at index 1. Its id tells which
    // GPU it is, not its position.
    EXPECT_EQ(back.gdata[1]->id, 2);
    EXPECT_EQ(freeGPUHostData(&back), 0);
    EXPECT_EQ(back.gdata, nullptr);
    freeGPUHostData(&host);
}

TEST(GpuCodecs, FixedTextsAndLinkMaps)
{
    ZORHeader h = hdrOf(34);
    // status holds at most 19 characters.
    for (int len : {19, 20}) {
        Wire w;
        w.i(0).i(0).i(0).i(0).i(0).f(0).f(0).s(std::string(len, 's')).s("").i(0).i(0).i(0);
        gpuExtData ed = {};
        EXPECT_EQ(decodeWith(xdr_gpuExtData, w.bytes, &ed, &h), len == 19) << len;
        if (len == 19) {
            EXPECT_EQ(strlen(ed.status), 19u);
        }
        freeWith(xdr_gpuExtData, &ed, &h);
    }
    // A failed id list releases all three.
    Wire cut;
    // The running list is complete with id 5, but the suspended list ends after the low word 6.
    // The running ids, already allocated by then, have to go as well.
    cut.i(0).i(0).i(0).i(0).i(0).f(0).f(0).s("").s("").i(1).i(5).i(0).i(1).i(6);
    gpuExtData ed = {};
    EXPECT_FALSE(decodeWith(xdr_gpuExtData, cut.bytes, &ed, &h));
    EXPECT_EQ(ed.runJobIDs, nullptr);
    EXPECT_EQ(ed.numRUN + ed.numSUSP + ed.numPEND, 0);

    nvlinkBits nv = {3, 0, NULL};
    EXPECT_EQ(encodeWith(xdr_nvlink, &nv, &h), Wire().i(3).i(0).bytes);
    nvlinkBits back = {};
    ASSERT_TRUE(decodeWith(xdr_nvlink, Wire().i(3).i(0).bytes, &back, &h));
    EXPECT_EQ(back.mask, nullptr);
    EXPECT_EQ(xdrsize_nvlink(&nv), 8);

    // A 20-byte field without terminator travels whole and comes back cut.
    char field[20];
    memset(field, 'x', sizeof field);
    // The lambda adapts xdr_nchar, which takes a field size and no header, to the three-argument
    // shape that encodeWith calls.
    Bytes bytes = encodeWith([](XDR *x, char *f, ZORHeader *) { return xdr_nchar(x, f, 20); }, field,
                             (ZORHeader *)nullptr);
    EXPECT_EQ(bytes, Wire().s(std::string(20, 'x')).bytes);
    char into[20];
    ASSERT_TRUE(decodeWith([](XDR *x, char *f, ZORHeader *) { return xdr_nchar(x, f, 20); }, bytes, into,
                           (ZORHeader *)nullptr));
    // Building a string from into needs a terminator, so the decoder must give up the 20th
    // character to make room for it.
    EXPECT_EQ(std::string(into), std::string(19, 'x'));
    EXPECT_EQ(xdrsize_nchar(field, 20), 20 + 8);
}

TEST(GpuCodecs, SharedGpuRecordsAreReleasedOnceAndTravelInTheDescriptorForm)
{
    // Two tasks of one host hold the same GPU record.
    gpuJobData job = {};
    job.num_hosts = 1;
    job.hData = (gpuJobHostData *)calloc(1, sizeof(gpuJobHostData));
    gpuJobHostData &host = job.hData[0];
    // The record is built with strdup and calloc throughout because freeGPUJobData will release
    // its parts at the end.
    host.hostname = strdup("hostG");
    host.num_task = 2;
    host.tdata = (gpuTaskData *)calloc(2, sizeof(gpuTaskData));
    gpuData *shared = (gpuData *)calloc(1, sizeof(gpuData));
    shared->id = 3;
    // The count has to match the two task slots filled below, as both point at this one record.
    shared->ref = 2;
    shared->bdata = (gpuBasicData *)calloc(1, sizeof(gpuBasicData));
    shared->bdata->model = strdup("A100");
    for (int t = 0; t < 2; t++) {
        host.tdata[t].taskid = t;
        host.tdata[t].ngpus = 1;
        host.tdata[t].gdata = (gpuData **)calloc(1, sizeof(gpuData *));
        host.tdata[t].gdata[0] = shared;
    }

    Bytes bytes = encodeWith([](XDR *x, gpuJobData *j, ZORHeader *) { return xdr_complex(x, j, __structinfo_gpuJobData); },
                             &job, (ZORHeader *)nullptr);
    ASSERT_FALSE(bytes.empty());
    gpuJobData back = {};
    ASSERT_TRUE(decodeWith([](XDR *x, gpuJobData *j, ZORHeader *) { return xdr_complex(x, j, __structinfo_gpuJobData); },
                           bytes, &back, (ZORHeader *)nullptr));
    ASSERT_EQ(back.num_hosts, 1);
    ASSERT_EQ(back.hData[0].num_task, 2);
    EXPECT_STREQ(back.hData[0].tdata[1].gdata[0]->bdata->model, "A100");
    EXPECT_EQ(back.hData[0].tdata[1].gdata[0]->ref, 2);
    // The decoded copy is released through the same descriptor that built it, while the hand-built
    // job goes through freeGPUJobData.
    xdrfree_complex(&back, __structinfo_gpuJobData);

    freeGPUJobData(&job);   // ASan: the shared record goes once
    EXPECT_EQ(job.hData, nullptr);
    EXPECT_EQ(job.num_hosts, 0);
}
