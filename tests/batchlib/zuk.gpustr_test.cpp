#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.h"

namespace {

struct allocHolder {
    struct gpuJobData job = {};
    ~allocHolder() { freeGPUJobData(&job); }
};

struct setHolder {
    GPUJobPersistAlloc *set = NULL;
    ~setHolder() { freeGPUJobPersistAlloc(&set); }
};

int decodeTexts(struct gpuJobData *job, std::vector<const char *> texts, const char *host = NULL)
{
    setHolder s;
    EXPECT_EQ(createGPUJobPersistAlloc(&s.set, "test"), 0);
    for (size_t i = 0; i < texts.size(); i++)
        s.set[i] = texts[i] != NULL ? strdup(texts[i]) : NULL;
    return parseGPUPersistAllocString(s.set, job, host);
}

TEST(GpuAllocText, DecodesHostsTasksAndSharedGpus)
{
    allocHolder a;
    ASSERT_EQ(decodeTexts(&a.job, {"hostA{1024[0:0,1][1:1]}hostB{0[0:2]}"}), 0);
    ASSERT_EQ(a.job.num_hosts, 2);
    struct gpuJobHostData *h = &a.job.hData[0];
    EXPECT_STREQ(h->hostname, "hostA");
    EXPECT_EQ(h->memrsv, 1024);
    EXPECT_EQ(h->ngpus, 2);
    ASSERT_EQ(h->num_task, 2);
    EXPECT_EQ(h->tdata[0].taskid, 0);
    ASSERT_EQ(h->tdata[0].ngpus, 2);
    EXPECT_EQ(h->tdata[0].gdata[0]->id, 0);
    EXPECT_EQ(h->tdata[0].gdata[1]->id, 1);
    EXPECT_EQ(h->tdata[1].taskid, 1);
    ASSERT_EQ(h->tdata[1].ngpus, 1);
    EXPECT_EQ(h->tdata[1].gdata[0], h->tdata[0].gdata[1]);
    EXPECT_EQ(h->tdata[1].gdata[0]->ref, 2);
    EXPECT_EQ(h->tdata[0].gdata[0]->ref, 1);
    h = &a.job.hData[1];
    EXPECT_STREQ(h->hostname, "hostB");
    EXPECT_EQ(h->num_task, 1);
    EXPECT_EQ(h->ngpus, 1);
    EXPECT_EQ(h->tdata[0].gdata[0]->id, 2);
}

TEST(GpuAllocText, DecodesOneNamedHost)
{
    const char *alloc = "hostA{1024[0:0,1][1:1]}hostB.dom{0[0:2]}";
    allocHolder a;
    ASSERT_EQ(decodeTexts(&a.job, {alloc, "M-10{0[0,1]1[2]}", "7.5{1[2]}", "s1{1[2]}", "1[2#101]"}, "hostB.other"),
              0);
    ASSERT_EQ(a.job.num_hosts, 1);
    EXPECT_STREQ(a.job.hData[0].hostname, "hostB.dom");
    struct gpuData *g = a.job.hData[0].tdata[0].gdata[0];
    ASSERT_NE(g->bdata, nullptr);
    EXPECT_STREQ(g->bdata->model, "M");
    EXPECT_EQ(g->bdata->mtotal, 10);
    EXPECT_EQ(g->bdata->major_factor, 7);
    EXPECT_EQ(g->bdata->minor_factor, 5);
    EXPECT_STREQ(g->bdata->socketid, "s1");
    EXPECT_EQ(g->bdata->nvbits.ngpus, 3);
    EXPECT_EQ(g->bdata->nvbits.mask[0], 0x5);

    // An unknown host leaves the one entry empty; the models text then
    // names GPUs the table does not hold.
    allocHolder b;
    EXPECT_EQ(decodeTexts(&b.job, {alloc}, "hostC"), 0);
    EXPECT_EQ(b.job.hData[0].hostname, nullptr);
    allocHolder c;
    EXPECT_EQ(decodeTexts(&c.job, {alloc, "M-10{0[0,1]1[2]}"}, "hostC"), -1);
    EXPECT_EQ(c.job.hData, nullptr);
}

TEST(GpuAllocText, RejectsTextsThatDoNotFit)
{
    std::string longModel = std::string(600, 'm') + "-1{0[0]}";
    struct {
        std::vector<const char *> texts;
    } cases[] = {
        {{"hostA{0[0:0]}", "M-1{0[0,5]}"}}, // GPU 5 is not allocated
        {{"hostA{0[0:0]}", "M-1{1[0]}"}},   // no host index 1
        {{"hostA{0[0:0]}", longModel.c_str()}},
        {{"hostA{0[0:0]}", NULL, NULL, NULL, "0[3#1]"}},
        {{"{0[0:0]}x]a[b"}},
    };
    for (auto &c : cases) {
        allocHolder a;
        EXPECT_EQ(decodeTexts(&a.job, c.texts), -1) << (c.texts.size() > 1 && c.texts[1] ? c.texts[1] : c.texts[0]);
        EXPECT_EQ(a.job.hData, nullptr);
        EXPECT_EQ(a.job.num_hosts, 0);
    }
}

TEST(GpuAllocText, NvlinkBitsBothWays)
{
    allocHolder a;
    ASSERT_EQ(decodeTexts(&a.job, {"h{0[0:0,1]}", NULL, NULL, NULL, "0[0#1011,1#111111111111111111111111111111111]"}),
              0);
    struct gpuBasicData *b0 = a.job.hData[0].tdata[0].gdata[0]->bdata;
    struct gpuBasicData *b1 = a.job.hData[0].tdata[0].gdata[1]->bdata;
    EXPECT_EQ(b0->nvbits.ngpus, 4);
    EXPECT_EQ(b0->nvbits.num_seg, 1);
    EXPECT_EQ(b0->nvbits.mask[0], 0xD);
    EXPECT_EQ(b1->nvbits.ngpus, 33);
    EXPECT_EQ(b1->nvbits.num_seg, 2);
    EXPECT_EQ(b1->nvbits.mask[1], 1);
    char *text = NULL;
    ASSERT_EQ(encodeNvlinkStringForGPU(&b0->nvbits, &text), 0);
    EXPECT_STREQ(text, "1011");
    free(text);
}

TEST(GpuAllocText, SplitterPieces)
{
    struct {
        const char *text;
        int level;
        int rc;
        std::vector<std::pair<const char *, const char *>> pieces;
    } cases[] = {
        {"a[b]c", 2, 0, {{"a", "b"}, {NULL, "c"}}},
        {"a[b", 2, 0, {{"a", "b"}}},
        {"a]]", 2, 0, {{NULL, "a"}, {NULL, ""}}},
        {"x]a[b", 2, -1, {}},
        {"0:1,2", 3, 0, {{"0", "1"}, {NULL, "2"}}},
        {"", 1, 0, {}},
        {"a{b}", 4, -1, {}},
    };
    for (auto &c : cases) {
        std::string text = c.text;
        char **prefix = NULL, **content = NULL;
        int n = -1;
        EXPECT_EQ(parseGPUAllocSegment(&text[0], &prefix, &content, &n, c.level), c.rc) << c.text;
        if (c.rc == 0) {
            ASSERT_EQ(n, (int)c.pieces.size()) << c.text;
            for (int i = 0; i < n; i++) {
                if (c.pieces[i].first == NULL)
                    EXPECT_EQ(prefix[i], nullptr) << c.text;
                else
                    EXPECT_STREQ(prefix[i], c.pieces[i].first) << c.text;
                EXPECT_STREQ(content[i], c.pieces[i].second) << c.text;
            }
        }
        free(prefix);
        free(content);
    }
}

// ---- Generation and the round trip ------------------------------------------

struct gpuData *newGpu(int id, bool basic)
{
    struct gpuData *g = (struct gpuData *)calloc(1, sizeof *g);
    g->id = id;
    if (basic)
        g->bdata = (struct gpuBasicData *)calloc(1, sizeof(struct gpuBasicData));
    return g;
}

// One host whose tasks hold the given GPU records, sharing them.
void addHost(struct gpuJobData *job, const char *name, int memrsv, std::vector<std::vector<struct gpuData *>> tasks)
{
    job->hData = (struct gpuJobHostData *)realloc(job->hData, (size_t)(job->num_hosts + 1) * sizeof *job->hData);
    struct gpuJobHostData *h = &job->hData[job->num_hosts++];
    memset(h, 0, sizeof *h);
    h->hostname = strdup(name);
    h->memrsv = memrsv;
    h->num_task = (int)tasks.size();
    h->tdata = (struct gpuTaskData *)calloc(tasks.size(), sizeof *h->tdata);
    std::set<struct gpuData *> distinct;
    for (size_t t = 0; t < tasks.size(); t++) {
        h->tdata[t].taskid = (int)t * 10;
        h->tdata[t].ngpus = (int)tasks[t].size();
        h->tdata[t].gdata = (struct gpuData **)calloc(tasks[t].size(), sizeof(void *));
        for (size_t g = 0; g < tasks[t].size(); g++) {
            h->tdata[t].gdata[g] = tasks[t][g];
            tasks[t][g]->ref++;
            distinct.insert(tasks[t][g]);
        }
    }
    h->ngpus = (int)distinct.size();
}

TEST(GpuAllocText, GenerationNeedsBasicDataAndRecordsSharedGpusOnce)
{
    allocHolder a;
    struct gpuData *g0 = newGpu(0, true), *g1 = newGpu(1, false);
    addHost(&a.job, "h", 5, {{g0, g1}, {g0}});
    setHolder s;
    EXPECT_EQ(generateGPUPersistAllocString(&s.set, &a.job, 2, NULL), -1);
    EXPECT_EQ(s.set, nullptr);
    ASSERT_EQ(generateGPUPersistAllocString(&s.set, &a.job, 1, "c1"), 0);
    EXPECT_STREQ(s.set[GPU_PERSIST_ALLOC], "h@c1{5:[0:0,1][10:0]}");
    EXPECT_EQ(s.set[GPU_PERSIST_MODELS], nullptr);
    freeGPUJobPersistAlloc(&s.set);

    g1->bdata = (struct gpuBasicData *)calloc(1, sizeof(struct gpuBasicData));
    g0->bdata->model = strdup("M");
    g1->bdata->model = strdup("M");
    ASSERT_EQ(generateGPUPersistAllocString(&s.set, &a.job, 2, NULL), 0);
    EXPECT_STREQ(s.set[GPU_PERSIST_ALLOC], "h{5[0:0,1][10:0]}");
    EXPECT_STREQ(s.set[GPU_PERSIST_MODELS], "M-0{0[0,1]}");
    EXPECT_EQ(s.set[GPU_PERSIST_FACTORS], nullptr);

    // A host that claims fewer GPUs than its tasks hold cannot be written.
    a.job.hData[0].ngpus = 1;
    setHolder t;
    EXPECT_EQ(generateGPUPersistAllocString(&t.set, &a.job, 2, NULL), -1);
    EXPECT_EQ(t.set, nullptr);
}

struct gpuFacts {
    std::string model;
    int mtotal, major, minor;
    std::string socket;
    std::string bits;
};

TEST(GpuAllocText, RandomAllocationsSurviveTheRoundTrip)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 200; round++) {
        allocHolder a;
        int hosts = 1 + (int)(rng() % 3);
        // expected facts by (host index, GPU id); tasks' GPU ids per host
        std::map<std::pair<int, int>, gpuFacts> facts;
        std::vector<std::vector<std::vector<int>>> taskIds;
        for (int h = 0; h < hosts; h++) {
            int n = 1 + (int)(rng() % 4);
            std::vector<struct gpuData *> gpus;
            for (int g = 0; g < n; g++) {
                struct gpuData *d = newGpu(g * 3 + h, true);
                gpuFacts f;
                f.model = "Mod" + std::to_string(rng() % 3);
                f.mtotal = (int)(rng() % 40000);
                f.major = (int)(rng() % 3);
                f.minor = f.major != 0 ? (int)(rng() % 10) : 0;
                f.socket = rng() % 2 ? "s" + std::to_string(rng() % 2) : "";
                d->bdata->model = strdup(f.model.c_str());
                d->bdata->mtotal = f.mtotal;
                d->bdata->major_factor = f.major;
                d->bdata->minor_factor = f.minor;
                if (!f.socket.empty())
                    d->bdata->socketid = strdup(f.socket.c_str());
                int nbits = (int)(rng() % 40);
                if (nbits > 0) {
                    d->bdata->nvbits.ngpus = nbits;
                    d->bdata->nvbits.num_seg = (nbits + 31) / 32;
                    d->bdata->nvbits.mask = (int *)calloc((size_t)d->bdata->nvbits.num_seg, sizeof(int));
                    for (int b = 0; b < nbits; b++) {
                        bool on = rng() % 2;
                        f.bits += on ? '1' : '0';
                        if (on)
                            d->bdata->nvbits.mask[b / 32] |= (int)(1u << (b % 32));
                    }
                }
                facts[{h, d->id}] = f;
                gpus.push_back(d);
            }
            std::vector<std::vector<struct gpuData *>> tasks;
            std::vector<std::vector<int>> ids;
            std::set<struct gpuData *> used;
            int ntasks = 1 + (int)(rng() % 3);
            for (int t = 0; t < ntasks; t++) {
                std::vector<struct gpuData *> list;
                std::vector<int> tid;
                for (struct gpuData *d : gpus)
                    if (rng() % 2 || (t == ntasks - 1 && used.count(d) == 0)) {
                        list.push_back(d);
                        tid.push_back(d->id);
                        used.insert(d);
                    }
                if (list.empty()) {
                    list.push_back(gpus[0]);
                    tid.push_back(gpus[0]->id);
                    used.insert(gpus[0]);
                }
                tasks.push_back(list);
                ids.push_back(tid);
            }
            addHost(&a.job, ("host" + std::to_string(h) + ".dom").c_str(), (int)(rng() % 5000), tasks);
            taskIds.push_back(ids);
        }

        setHolder s;
        ASSERT_EQ(generateGPUPersistAllocString(&s.set, &a.job, 2, NULL), 0);
        allocHolder b;
        ASSERT_EQ(parseGPUPersistAllocString(s.set, &b.job, NULL), 0) << s.set[0];
        ASSERT_EQ(b.job.num_hosts, hosts);
        for (int h = 0; h < hosts; h++) {
            struct gpuJobHostData *x = &a.job.hData[h], *y = &b.job.hData[h];
            EXPECT_STREQ(y->hostname, x->hostname);
            EXPECT_EQ(y->memrsv, x->memrsv);
            EXPECT_EQ(y->ngpus, x->ngpus);
            ASSERT_EQ(y->num_task, x->num_task);
            std::map<struct gpuData *, int> holders;
            for (int t = 0; t < y->num_task; t++) {
                EXPECT_EQ(y->tdata[t].taskid, x->tdata[t].taskid);
                ASSERT_EQ(y->tdata[t].ngpus, (int)taskIds[h][t].size());
                for (int g = 0; g < y->tdata[t].ngpus; g++) {
                    struct gpuData *d = y->tdata[t].gdata[g];
                    EXPECT_EQ(d->id, taskIds[h][t][g]);
                    holders[d]++;
                    const gpuFacts &f = facts[{h, d->id}];
                    ASSERT_NE(d->bdata, nullptr);
                    EXPECT_STREQ(d->bdata->model, f.model.c_str());
                    EXPECT_EQ(d->bdata->mtotal, f.mtotal);
                    EXPECT_EQ(d->bdata->major_factor, f.major);
                    EXPECT_EQ(d->bdata->minor_factor, f.minor);
                    if (f.socket.empty())
                        EXPECT_EQ(d->bdata->socketid, nullptr);
                    else
                        EXPECT_STREQ(d->bdata->socketid, f.socket.c_str());
                    char *bits = NULL;
                    ASSERT_EQ(encodeNvlinkStringForGPU(&d->bdata->nvbits, &bits), 0);
                    EXPECT_EQ(std::string(bits != NULL ? bits : ""), f.bits);
                    free(bits);
                }
            }
            for (auto &hd : holders)
                EXPECT_EQ(hd.first->ref, hd.second);
        }
    }
}

} // namespace
