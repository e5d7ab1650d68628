// The GPU allocation table of -gpu: one row per GPU of every task, the host
// named on its first row only, memory in the display unit, a task's own
// reserved memory, placeholders for a GPU without data, and NVLink letters
// in the order the base hash table yields the linked GPUs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.table.h"
#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

std::string row(const char *host, int task, int id, const char *model, const char *mtotal, const char *factor,
                const char *mrsv, const char *socket, const char *nvlink)
{
    char buf[512];
    snprintf(buf, sizeof(buf), " %-16.16s %-4d %-3d %-12.12s %-7.7s %-6.6s %-7.7s %-6.6s %-32.32s\n", host, task, id,
             model, mtotal, factor, mrsv, socket, nvlink);
    return buf;
}

const std::string kGpuHead = "\n GPU_ALLOCATION:\n HOST             TASK ID  MODEL        MTOTAL  FACTOR MRSV    "
                             "SOCKET NVLINK                           \n";

struct Gpus {
    char model[10] = "TeslaV100", socket[2] = "0", hostName[3] = "hA", rsvKey[12] = "GPU_MEM_RSV", rsv[3] = "2G";
    int masks[3] = {0x2, 0x1, 0x3};  // 0 links to 1, 1 to 0, 2 to both
    gpuBasicData basic[3];
    gpuData gpu[4];
    gpuData *task0[2], *task1[2];
    keyVal kv = {rsvKey, rsv};
    gpuTaskData tasks[2];
    gpuJobHostData host;
    gpuJobData alloc;
    jobInfoEnt job;
    explicit Gpus(bool linked)
    {
        memset(basic, 0, sizeof(basic));
        memset(gpu, 0, sizeof(gpu));
        for (int i = 0; i < 3; i++) {
            basic[i].model = model;
            basic[i].mtotal = 16384;
            basic[i].major_factor = 7;
            basic[i].socketid = socket;
            if (linked)
                basic[i].nvbits = {3, 1, &masks[i]};
            gpu[i].id = i;
            gpu[i].bdata = &basic[i];
        }
        gpu[3].id = 3;  // sent without basic data
        task0[0] = &gpu[0];
        task0[1] = &gpu[1];
        task1[0] = &gpu[2];
        task1[1] = &gpu[3];
        tasks[0] = {0, 2, task0, 0, NULL};
        tasks[1] = {1, 2, task1, 1, &kv};
        host = {hostName, 0, 4, 1024, 2, tasks, 0, NULL};
        alloc = {1, &host};
        memset(&job, 0, sizeof(job));
        job.ext.gpuAlloc = &alloc;
    }
};

// The ids 0 to 2 in the order a table of that size yields them.
std::vector<int> tableOrder(int ngpus)
{
    hTab tab;
    h_initTab_(&tab, 2 * ngpus);
    for (const char *key : {"0", "1", "2"}) {
        int isNew = 0;
        h_addEnt_(&tab, key, &isNew);
    }
    std::vector<int> order;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&tab, &iter); e != NULL; e = h_nextEnt_(&iter))
        order.push_back(atoi(e->key));
    h_freeTab_(&tab, HTAB_KEEP_DATA);
    return order;
}

// The expected NVLink text of a GPU, letters in table order.
std::string letters(int self, const int *masks, const std::vector<int> &order)
{
    std::string text;
    for (int other : order) {
        if (!text.empty())
            text += '/';
        text += other == self ? '-' : (masks[self] >> other) & 1 ? 'Y' : 'N';
    }
    return text;
}

}  // namespace

TEST(GpuAllocation, RowsPerTaskAndGpu)
{
    expectInChild([] {
        reportInUtc();
        unifiedUnit = 0;
        Gpus g(true);
        std::vector<int> order = tableOrder(4);
        ASSERT_EQ(order.size(), 3u);
        std::string l0 = letters(0, g.masks, order), l1 = letters(1, g.masks, order), l2 = letters(2, g.masks, order);
        std::string expected = kGpuHead + row("hA", 0, 0, "TeslaV100", "16G", "7.0", "1G", "0", l0.c_str()) +
                               row(" ", 0, 1, "TeslaV100", "16G", "7.0", "1G", "0", l1.c_str()) +
                               row(" ", 1, 2, "TeslaV100", "16G", "7.0", "2G", "0", l2.c_str()) +
                               row(" ", 1, 3, "-", "0M", "0.0", "2G", "-", "N/N/N");
        EXPECT_EQ(printed([&] { prtGpuAllocation(&g.job, 1); }), expected);

        EXPECT_NE(printed([&] { prtGpuAllocation(&g.job, 0); }).find("\nGPU_ALLOCATION:\n"), std::string::npos);

        // A task's own reserved memory is cut to its cell, then to the column.
        char longRsv[] = "123456789GB";
        g.kv.val = longRsv;
        std::string cut = printed([&] { prtGpuAllocation(&g.job, 1); });
        EXPECT_NE(cut.find(" 16G     7.0    1234567 0 "), std::string::npos) << cut;

        g.alloc.num_hosts = 0;
        EXPECT_EQ(printed([&] { prtGpuAllocation(&g.job, 1); }), "");
        g.job.ext.gpuAlloc = NULL;
        EXPECT_EQ(printed([&] { prtGpuAllocation(&g.job, 1); }), "");
    });
}

TEST(GpuAllocation, NvlinkTextWithoutSets)
{
    Gpus g(false);
    EXPECT_STREQ(genNvlinkStr(&g.gpu[0], &g.host), "-");
    EXPECT_STREQ(genNvlinkStr(NULL, &g.host), "-");
    EXPECT_STREQ(genNvlinkStr(&g.gpu[0], NULL), "-");
    // Only GPU 1 carries a set: it sees itself, GPU 0 sees no link to it.
    g.basic[1].nvbits = {3, 1, &g.masks[1]};
    EXPECT_STREQ(genNvlinkStr(&g.gpu[1], &g.host), "-");
    EXPECT_STREQ(genNvlinkStr(&g.gpu[0], &g.host), "N");
}
