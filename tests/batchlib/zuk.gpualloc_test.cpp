/*
 * Exercises the life of GPU allocation records inside job, host and task structures: counting
 * holders, deep copies and release, then the text helpers and the tables keyed by host and job.
 * The fixtures use calloc and strdup because the library's own functions free what they build.
 * Several tasks may hold one record, and its ref is the number of holders. Fresh and copied
 * records start at 0, so the tests set ref, by hand or through mergeGpuData4Job, before they free
 * anything.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.table.h"
#include "zuk.h"

namespace {

// Builds a record that owns its strings. calloc leaves ref at 0, so callers have to set it before
// release. A NULL socket stays NULL, which is the case of a GPU without one.
struct gpuData *gpu(int id, const char *socket = NULL, const char *model = "ModelX")
{
    struct gpuData *g = (struct gpuData *)calloc(1, sizeof *g);
    g->id = id;
    g->bdata = (struct gpuBasicData *)calloc(1, sizeof(struct gpuBasicData));
    g->bdata->model = strdup(model);
    g->bdata->socketid = socket != NULL ? strdup(socket) : NULL;
    g->bdata->mtotal = 16160;
    return g;
}

// A host entry whose tasks each hold the listed GPU records.
void host(struct gpuJobHostData *h, const char *name, std::initializer_list<std::initializer_list<struct gpuData *>> tasks)
{
    // Clears whatever was there without freeing it, so h must not own anything yet.
    memset(h, 0, sizeof *h);
    h->hostname = strdup(name);
    h->num_task = (int)tasks.size();
    h->tdata = (struct gpuTaskData *)calloc(tasks.size(), sizeof(struct gpuTaskData));
    int t = 0;
    for (auto &list : tasks) {
        h->tdata[t].taskid = t;
        h->tdata[t].ngpus = (int)list.size();
        // The extra slot keeps the request above zero for a task without GPUs, where calloc might
        // return NULL.
        h->tdata[t].gdata = (struct gpuData **)calloc(list.size() + 1, sizeof(void *));
        int g = 0;
        for (struct gpuData *d : list)
            h->tdata[t].gdata[g++] = d;
        t++;
    }
}

}  // namespace

TEST(GpuAlloc, SharedGpuIsReleasedOnce)
{
    // One record held by both tasks of a host: the first pass leaves it.
    struct gpuData *shared = gpu(0);
    // Must equal the number of tasks that list the record, here two. A lower count would release
    // it while the second task still points to it, a higher one would leak it.
    shared->ref = 2;
    struct gpuJobHostData h;
    host(&h, "hostA", {{shared}, {shared, gpu(1)}});
    h.tdata[1].gdata[1]->ref = 1;
    freeGPUJobHostData(&h);   // ASan reports a double release or a leak
    EXPECT_EQ(h.tdata, nullptr);
    EXPECT_EQ(h.num_task, 0);
}

TEST(GpuAlloc, MergeCountsHoldersPerGpuAndWholeHostName)
{
    struct gpuJobData job;
    job.num_hosts = 3;
    job.hData = (struct gpuJobHostData *)calloc(3, sizeof(struct gpuJobHostData));
    struct gpuData *sharedRec = gpu(0);
    struct gpuData *a = gpu(0), *b = gpu(0);
    // Two names that agree in their first 70 characters stay apart.
    std::string longA(70, 'n'), longB = longA;
    longA += "-a";
    longB += "-b";
    host(&job.hData[0], "hostA", {{a}, {b}});
    host(&job.hData[1], longA.c_str(), {{sharedRec}, {sharedRec}});
    struct gpuData *c = gpu(0);
    host(&job.hData[2], longB.c_str(), {{c}});
    // The records start at 0 and the merge sets the counts. a and b share host and id but are
    // separate records, so both end at 1; sharedRec is one record in two tasks and ends at 2. If
    // host names were cut at 70 characters, c would be mixed up with the records of the other long
    // name.
    ASSERT_EQ(mergeGpuData4Job(&job, 0), 0);
    EXPECT_EQ(a->ref, 1);
    EXPECT_EQ(b->ref, 1);
    EXPECT_EQ(sharedRec->ref, 2);
    EXPECT_EQ(c->ref, 1);
    EXPECT_EQ(mergeGpuData4Job(NULL, 0), -1);
    // Releases what the job holds but not the structure, which is on the stack here.
    freeGPUJobData(&job);
    EXPECT_EQ(job.num_hosts, 0);
}

TEST(GpuAlloc, CopiesAreDeepAndFailClean)
{
    struct gpuJobData src;
    src.num_hosts = 2;
    src.hData = (struct gpuJobHostData *)calloc(2, sizeof(struct gpuJobHostData));
    // Listed by both tasks of hostA, so the copy has to deal with a record it meets twice.
    struct gpuData *shared = gpu(3, "s0");
    shared->ref = 2;
    shared->numkvs = 1;
    shared->kvs = (struct keyVal *)calloc(1, sizeof(struct keyVal));
    shared->kvs[0].key = strdup("k");
    shared->kvs[0].val = strdup("v");
    shared->bdata->nvbits.ngpus = 3;
    shared->bdata->nvbits.num_seg = 1;
    shared->bdata->nvbits.mask = (int *)calloc(1, sizeof(int));
    shared->bdata->nvbits.mask[0] = 0x6;
    host(&src.hData[0], "hostA", {{shared}, {shared}});
    host(&src.hData[1], "hostB", {{gpu(4, "s1")}});
    src.hData[1].tdata[0].gdata[0]->ref = 1;

    struct gpuJobData *dst = NULL;
    ASSERT_EQ(copyGPUJobData(&dst, &src), 0);
    ASSERT_EQ(dst->num_hosts, 2);
    struct gpuData *c0 = dst->hData[0].tdata[0].gdata[0], *c1 = dst->hData[0].tdata[1].gdata[0];
    EXPECT_NE(c0, c1);   // one copy per holder
    EXPECT_NE(c0, shared);
    // The count isn't carried over. It is set to 1 further down so that the copies can be
    // released.
    EXPECT_EQ(c0->ref, 0);
    EXPECT_STREQ(c0->kvs[0].val, "v");
    EXPECT_EQ(c0->bdata->nvbits.mask[0], 0x6);
    char *nv = NULL;
    // Bits are written from the lowest up: 0x6 has bits 1 and 2 set, so three GPUs give "011".
    ASSERT_EQ(encodeNvlinkStringForGPU(&c0->bdata->nvbits, &nv), 0);
    EXPECT_STREQ(nv, "011");
    free(nv);

    // Copying again over an allocation replaces it; a failing host (no
    // tasks) releases the hosts copied before it.
    for (int h = 0; h < 2; h++)
        for (int t = 0; t < dst->hData[h].num_task; t++)
            dst->hData[h].tdata[t].gdata[0]->ref = 1;
    // Strips hostB down to no tasks, from the inside out. freeGPUData releases what the record
    // owns; the record, the pointer array and the task array are freed one by one.
    freeGPUData(src.hData[1].tdata[0].gdata[0]);
    free(src.hData[1].tdata[0].gdata[0]);
    free(src.hData[1].tdata[0].gdata);
    src.hData[1].tdata[0].gdata = NULL;
    src.hData[1].tdata[0].ngpus = 0;
    free(src.hData[1].tdata);
    src.hData[1].tdata = NULL;
    src.hData[1].num_task = 0;
    EXPECT_EQ(copyGPUJobData(&dst, &src), -1);
    EXPECT_EQ(dst->hData, nullptr);
    EXPECT_EQ(dst->num_hosts, 0);
    // The failed copy emptied the job but left the structure allocated, so it is still ours to
    // free.
    free(dst);

    struct gpuJobHostData untouched;
    // Fills the target with a pattern. An int made of four 0x5a bytes is 0x5a5a5a5a, and finding
    // it afterwards shows that the failed copy wrote nothing there.
    memset(&untouched, 0x5a, sizeof untouched);
    EXPECT_EQ(copyGPUJobHostData(&untouched, &src.hData[1]), -1);
    EXPECT_EQ(untouched.num_task, 0x5a5a5a5a);
    freeGPUJobData(&src);
}

TEST(GpuAlloc, HostCopyDropsMissingGpus)
{
    struct gpuHostData src;
    memset(&src, 0, sizeof src);
    src.ngpus = 3;
    src.avail_excl_ngpus = 2;
    src.gdata = (struct gpuData **)calloc(3, sizeof(void *));
    src.gdata[0] = gpu(0);
    src.gdata[2] = gpu(2);
    src.gdata[0]->ref = src.gdata[2]->ref = 1;
    struct gpuHostData dst;
    memset(&dst, 0, sizeof dst);
    // The source has a gap at index 1. The copy closes it, so the GPU with id 2 moves from slot 2
    // to slot 1 and the last slot is NULL. ngpus stays 3, so code that walks the copy must expect
    // NULL slots.
    ASSERT_EQ(copyGPUHostData(&dst, &src), 0);
    EXPECT_EQ(dst.ngpus, 3);
    EXPECT_EQ(dst.avail_excl_ngpus, 2);
    ASSERT_NE(dst.gdata[0], nullptr);
    ASSERT_NE(dst.gdata[1], nullptr);
    EXPECT_EQ(dst.gdata[1]->id, 2);
    EXPECT_EQ(dst.gdata[2], nullptr);
    EXPECT_EQ(copyGPUHostData(&dst, NULL), -1);
    dst.gdata[0]->ref = dst.gdata[1]->ref = 1;
    EXPECT_EQ(freeGPUHostData(&dst), 0);
    EXPECT_EQ(freeGPUHostData(&src), 0);
}

TEST(GpuAlloc, SocketOfAGpuOnTheFirstHostOnly)
{
    struct gpuJobData job;
    job.num_hosts = 2;
    job.hData = (struct gpuJobHostData *)calloc(2, sizeof(struct gpuJobHostData));
    host(&job.hData[0], "hostA", {{gpu(0, "sock0"), gpu(1)}});
    host(&job.hData[1], "hostB", {{gpu(5, "sock5")}});
    for (int h = 0; h < 2; h++)
        for (int g = 0; g < job.hData[h].tdata[0].ngpus; g++)
            job.hData[h].tdata[0].gdata[g]->ref = 1;
    // The id is passed as text, and the result is a string of its own that the caller frees.
    char *s = findSockid4Gpu("0", &job);
    EXPECT_STREQ(s, "sock0");
    free(s);
    EXPECT_EQ(findSockid4Gpu("1", &job), nullptr);   // no socket
    EXPECT_EQ(findSockid4Gpu("5", &job), nullptr);   // second host only
    EXPECT_EQ(findSockid4Gpu(NULL, &job), nullptr);
    // Nothing is asserted here: both calls, NULL included, merely have to return.
    dumpGPUJobData(&job, 1234);
    dumpGPUJobData(NULL, 1234);
    freeGPUJobData(&job);
}

TEST(GpuAlloc, NvlinkBitsAndGrowingText)
{
    // 34 GPUs take two words of 32 bits. 0x5 sets positions 0 and 2, and 0x2 in the second word
    // sets position 33. The text is therefore 101, thirty zeros and a final 1, 34 characters in
    // all.
    struct nvlinkBits bits = {34, 2, NULL};
    int mask[2] = {0x5, 0x2};
    bits.mask = mask;
    char *text = NULL;
    ASSERT_EQ(encodeNvlinkStringForGPU(&bits, &text), 0);
    EXPECT_EQ(std::string(text), "101" + std::string(30, '0') + "1");
    free(text);
    // With no segments the call succeeds and sets the text to NULL, so there is nothing to free.
    bits.num_seg = 0;
    EXPECT_EQ(encodeNvlinkStringForGPU(&bits, &text), 0);
    EXPECT_EQ(text, nullptr);

    char *grow = NULL;
    // Room for "ab" and its terminator, but not for what follows. 602 characters need 603 bytes,
    // so the second call must enlarge the buffer and update both grow and cap.
    int cap = 4;
    std::string big(600, 'x');
    EXPECT_EQ(addGPUPersistAllocString(&grow, &cap, "ab", 2, "test"), 0);
    EXPECT_EQ(addGPUPersistAllocString(&grow, &cap, big.c_str(), (int)big.size(), "test"), 0);
    EXPECT_EQ(std::string(grow), "ab" + big);
    EXPECT_GT(cap, 602);
    // The refused call leaves the buffer with the caller, who frees it next.
    EXPECT_EQ(addGPUPersistAllocString(&grow, &cap, NULL, 0, "test"), -1);
    free(grow);
}

TEST(GpuAlloc, HostAndJobTables)
{
    hTab tab;
    h_initTab_(&tab, 11);
    struct gpuRec {
        const char *name;
        int value;
    } recA = {"no-such-host-a.invalid", 1}, recB = {"no-such-host-a.invalid", 2};
    EXPECT_EQ(add2GPUHDataTab(&recA, &tab), 0);
    EXPECT_EQ(add2GPUHDataTab(&recB, &tab), -1);   // the key is taken
    EXPECT_EQ(add2GPUHDataTab(NULL, &tab), -1);
    // The very pointer that was added comes back, so the table keeps the record itself and not a
    // copy. It also shows that the refused recB didn't replace recA.
    EXPECT_EQ(getGPUHDataFromTab("no-such-host-a.invalid", &tab), &recA);
    EXPECT_EQ(getGPUHDataFromTab("other.invalid", &tab), nullptr);
    h_freeTab_(&tab, HTAB_FREE_DATA);

    h_initTab_(&tab, 11);
    // The job number sits in the low 32 bits and the array index in the high ones, so 77 and 3
    // become the key "77[3]".
    int64_t elem = ((int64_t)3 << 32) | 77;
    EXPECT_EQ(addGPUJob2HostTab(elem, &tab), 0);
    // Adding the same job again is no error, unlike a repeated host above, and the single removal
    // below is enough to clear it.
    EXPECT_EQ(addGPUJob2HostTab(elem, &tab), 0);
    EXPECT_NE(h_getEnt_(&tab, "77[3]"), nullptr);
    EXPECT_EQ(addGPUJob2HostTab(0, &tab), -1);
    // The high half has its top bit set, which makes it negative as a signed 32-bit index, so the
    // element is refused as 0 is.
    EXPECT_EQ(addGPUJob2HostTab((int64_t)(((uint64_t)0x80000000u << 32) | 5), &tab), -1);
    EXPECT_EQ(removeGPUJobFromHostTab(elem, &tab), 0);
    EXPECT_EQ(h_getEnt_(&tab, "77[3]"), nullptr);
    EXPECT_EQ(removeGPUJobFromHostTab(elem, NULL), -1);
    h_freeTab_(&tab, HTAB_FREE_DATA);
}
