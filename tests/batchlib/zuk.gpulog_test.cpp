#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"

namespace {

struct setHolder {
    GPUJobPersistAlloc *set = NULL;
    ~setHolder() { freeGPUJobPersistAlloc(&set); }
};

TEST(GpuLogMessage, EveryTextSubsetRoundTrips)
{
    const char *texts[GPU_PERSIST_TEXTS] = {"hostA{0[0:0]}", "ModelX-16160{0[0]}", "7.0{0[0]}", "s0{0[0]}",
                                            "0[0#1]"};
    for (int mask = 0; mask < (1 << GPU_PERSIST_TEXTS); mask++) {
        setHolder s;
        ASSERT_EQ(createGPUJobPersistAlloc(&s.set, "test"), 0);
        for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
            if (mask & (1 << i))
                s.set[i] = strdup(texts[i]);
        char *msg = encodeGPULogMessage(s.set);
        ASSERT_NE(msg, nullptr);
        setHolder back;
        if (mask == 0) {
            EXPECT_STREQ(msg, "");
            EXPECT_EQ(decodeGPULogMessage(&back.set, msg), -1);
        } else {
            ASSERT_EQ(decodeGPULogMessage(&back.set, msg), 0) << msg;
            for (int i = 0; i < GPU_PERSIST_TEXTS; i++)
                EXPECT_STREQ(back.set[i], s.set[i]) << msg;
        }
        free(msg);
    }
}

TEST(GpuLogMessage, MalformedMessages)
{
    struct {
        const char *msg;
        int rc;
    } cases[] = {
        {"GPU_ALLOCS=\"h{0[0:0]}\"", -1},
        {"GPU_ALLOC=\"h{0[0:0]}", -1},
        {"GPU_ALLOC=", -1},
        {"GPU_ALLOC=\"", -1},
        {"GPU_ALLOC=\"h{0[0:0]}\" trailing words", 0},
        {"GPU_ALLOC=\"a\"GPU_ALLOC=\"b\"", 0},
    };
    for (auto &c : cases) {
        setHolder s;
        EXPECT_EQ(decodeGPULogMessage(&s.set, c.msg), c.rc) << c.msg;
        if (c.rc != 0) {
            EXPECT_EQ(s.set, nullptr);
        }
    }
    setHolder s;
    ASSERT_EQ(decodeGPULogMessage(&s.set, "GPU_ALLOC=\"a\"GPU_ALLOC=\"b\""), 0);
    EXPECT_STREQ(s.set[GPU_PERSIST_ALLOC], "b");
}

// A one-host allocation of GPU 0 with a model, written as its message.
struct gpuJobData *oneGpuAlloc(void)
{
    struct gpuJobData *job = (struct gpuJobData *)calloc(1, sizeof *job);
    job->num_hosts = 1;
    job->hData = (struct gpuJobHostData *)calloc(1, sizeof *job->hData);
    struct gpuJobHostData *h = &job->hData[0];
    h->hostname = strdup("hostA");
    h->ngpus = 1;
    h->num_task = 1;
    h->tdata = (struct gpuTaskData *)calloc(1, sizeof *h->tdata);
    h->tdata[0].ngpus = 1;
    h->tdata[0].gdata = (struct gpuData **)calloc(1, sizeof(void *));
    struct gpuData *g = (struct gpuData *)calloc(1, sizeof *g);
    g->ref = 1;
    g->bdata = (struct gpuBasicData *)calloc(1, sizeof *g->bdata);
    g->bdata->model = strdup("ModelX");
    g->bdata->mtotal = 16160;
    h->tdata[0].gdata[0] = g;
    return job;
}

void dropAlloc(struct gpuJobData *job)
{
    freeGPUJobData(job);
    free(job);
}

TEST(GpuLogMessage, UsageListCarriesTheMessageBackIntoAJob)
{
    struct gpuJobData *alloc = oneGpuAlloc();
    struct gRusage *list = (struct gRusage *)calloc(2, sizeof *list);
    int count = 2;
    list[0].hostName = strdup("hostA");
    list[1].hostName = strdup("hostB");
    ASSERT_EQ(addKeyValue(&list[0].kvs, &list[0].numkvs, "a", "1"), 0);
    ASSERT_EQ(addKeyValue(&list[0].kvs, &list[0].numkvs, "b", "2"), 0);
    ASSERT_EQ(fillGPUAllocForPersistenceLog("hostA", &count, &list, alloc, "12"), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(list[0].numkvs, 3);
    EXPECT_STREQ(list[0].kvs[2].key, "JOB_GPU_ALLOC");
    EXPECT_STREQ(list[0].kvs[2].value, "GPU_ALLOC=\"hostA{0[0:0]}\"GPU_MODELS=\"ModelX-16160{0[0]}\"");

    struct jobInfoEnt job;
    memset(&job, 0, sizeof job);
    job.jobId = 12;
    job.ext.gpuAlloc = oneGpuAlloc(); // replaced by the decoded one
    ASSERT_EQ(fillGPUAllocFromJobFinishLog(&list[0], &job), 0);
    ASSERT_NE(job.ext.gpuAlloc, nullptr);
    ASSERT_EQ(job.ext.gpuAlloc->num_hosts, 1);
    EXPECT_STREQ(job.ext.gpuAlloc->hData[0].tdata[0].gdata[0]->bdata->model, "ModelX");
    EXPECT_EQ(fillGPUAllocFromJobFinishLog(&list[1], &job), -2);
    EXPECT_EQ(fillGPUAllocFromJobFinishLog(NULL, &job), 0);
    EXPECT_EQ(fillJobGpuAllocFromEventMsg("GPU_MODELS=\"x\"", &job), -1);
    EXPECT_EQ(fillJobGpuAllocFromEventMsg(NULL, &job), 0);
    dropAlloc(job.ext.gpuAlloc);

    // An empty list gets one entry for the host.
    struct gRusage *fresh = NULL;
    int freshCount = 0;
    ASSERT_EQ(fillGPUAllocForPersistenceLog("hostZ", &freshCount, &fresh, alloc, "12"), 0);
    ASSERT_EQ(freshCount, 1);
    EXPECT_STREQ(fresh[0].hostName, "hostZ");
    EXPECT_EQ(fresh[0].numkvs, 1);
    struct gpuJobData none = {};
    EXPECT_EQ(fillGPUAllocForPersistenceLog("hostZ", &freshCount, &fresh, &none, "12"), -1);
    EXPECT_EQ(fillGPUAllocForPersistenceLog("hostZ", NULL, &fresh, alloc, "12"), 0);

    freegRusage(&freshCount, &fresh);
    freegRusage(&count, &list);
    dropAlloc(alloc);
}

TEST(GpuLogMessage, MpsSharedAllocationText)
{
    struct MPSSharedAlloc rec = {((int64_t)7 << 32) | 1234, {0, -5678, 1}};
    char *text = MPSSharedAlloc2Str(&rec);
    EXPECT_STREQ(text, "30064772306:0:-5678:1");
    struct MPSSharedAlloc *back = str2MPSSharedAlloc(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->jobId, rec.jobId);
    EXPECT_EQ(back->value[0], 0);
    EXPECT_EQ(back->value[1], -5678);
    EXPECT_EQ(back->value[2], 1);
    free(back);
    free(text);

    back = str2MPSSharedAlloc("99:4");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->jobId, 99);
    EXPECT_EQ(back->value[0], 4);
    EXPECT_EQ(back->value[1], 0);
    EXPECT_EQ(back->value[2], 0);
    free(back);
    EXPECT_EQ(str2MPSSharedAlloc(":::"), nullptr);
    EXPECT_EQ(str2MPSSharedAlloc(NULL), nullptr);
}

} // namespace
