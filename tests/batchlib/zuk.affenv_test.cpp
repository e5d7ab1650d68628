// Task binding environment: bit masks as lists, the batch and MPI binding
// variables, and the per-task GPU variables seen by a child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"
#include "zuk.affenv.h"
#include "zuk.h"

namespace {

// Owns the cpuIds arrays of three task records, so the library calls only borrow them. Setting a
// record again first frees its earlier array.
struct Specs {
    taskAffSpec t[3]{};
    ~Specs()
    {
        for (auto &s : t)
            free(s.cpuIds);
    }
    void set(int i, int policy, int numa, std::initializer_list<int> cpus, int f1 = 1, int f2 = 1)
    {
        free(t[i].cpuIds);
        t[i] = taskAffSpec{policy, numa, f1, f2, (int)cpus.size(), nullptr};
        // One element more than the count keeps the request above zero bytes, as calloc of nothing
        // may return NULL.
        t[i].cpuIds = (unsigned short *)calloc(cpus.size() + 1, sizeof(unsigned short));
        int k = 0;
        for (int c : cpus)
            t[i].cpuIds[k++] = (unsigned short)c;
    }
};

std::string env(const char *name)
{
    const char *v = getenv(name);
    // A variable that is unset must differ from one set to an empty text, which the GPU test
    // expects in one case.
    return v != nullptr ? v : "(unset)";
}

TEST(AffinityEnv, MaskListsAndTheBatchVariables)
{
    uint32_t words[] = {3, 1};
    char *list = getAffBindList(words, 2);
    // Word 0 is 3, so bits 0 and 1 give ids 0 and 1. Bit 0 of word 1 is id 32, since each word
    // covers 32 ids.
    EXPECT_STREQ(list, "0,1,32");
    free(list);
    uint32_t none[] = {0, 0};
    // A mask without bits gives NULL, not an empty text, so a caller has to test the result before
    // using it.
    EXPECT_EQ(getAffBindList(none, 2), nullptr);
    // Every id from 0 to 4095: the list grows past its first buffer.
    uint32_t all[AFF_CPU_WORDS];
    memset(all, 0xff, sizeof(all));
    list = getAffBindList(all, AFF_CPU_WORDS);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list).substr(std::string(list).size() - 9), "4094,4095");
    free(list);

    // A value inherited from the shell that runs the tests would break the "(unset)" check below.
    for (const char *v : {"ZUK_BIND_CPU_LIST", "ZUK_BIND_MEM_LIST", "ZUK_BIND_MEM_POLICY"})
        unsetenv(v);
    Specs s;
    s.set(0, 1, 0, {});
    EXPECT_EQ(setZUKAffEnv(1, s.t), nullptr);  // a policy without CPUs sets nothing
    EXPECT_EQ(env("ZUK_BIND_CPU_LIST"), "(unset)");
    s.set(0, 1, 0, {0, 1});
    // Policy 0 leaves this task out, so its node 5 must not show in the memory list "0,1".
    s.set(1, 0, 5, {});
    s.set(2, 2, 1, {2, 3});
    affInfo *info = setZUKAffEnv(3, s.t);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(env("ZUK_BIND_CPU_LIST"), "0,1,2,3");
    EXPECT_EQ(env("ZUK_BIND_MEM_LIST"), "0,1");
    EXPECT_EQ(env("ZUK_BIND_MEM_POLICY"), "localprefer");
    char *cpus = nullptr, *numas = nullptr;
    EXPECT_EQ(getCpusandNumasList(info, &cpus, &numas), 0);
    EXPECT_STREQ(numas, "0,1");
    free(cpus);
    free(numas);
    // Ids the masks cannot hold are ignored.
    s.set(0, 1, 3000, {4096, 7});
    info = getAffInfo(1, s.t);
    ASSERT_NE(info, nullptr);
    list = getAffBindList(info->cpuMask, AFF_CPU_WORDS);
    EXPECT_STREQ(list, "7");
    free(list);
    EXPECT_EQ(getAffBindList(info->numaMask, AFF_NUMA_WORDS), nullptr);
}

TEST(AffinityEnv, MpiVariablesAndThreads)
{
    for (const char *v : {"RM_CPUTASK1", "RM_CPUTASK2", "RM_CPUTASK3", "RM_MEM_AFFINITY",
                          "OMP_NUM_THREADS", "ZUK_OMP_NUM_THREADS"})
        unsetenv(v);
    Specs s;
    s.set(0, 1, 0, {0, 1}, 2, 4);
    // A task with policy 0 takes no number: the third record becomes RM_CPUTASK2, and RM_CPUTASK3
    // stays unset.
    s.set(1, 0, 0, {});
    s.set(2, 2, 0, {5});
    setMPIAffEnv(3, s.t, nullptr);
    EXPECT_EQ(env("RM_CPUTASK1"), "0,1");
    EXPECT_EQ(env("RM_CPUTASK2"), "5");
    EXPECT_EQ(env("RM_CPUTASK3"), "(unset)");
    EXPECT_EQ(env("RM_MEM_AFFINITY"), "no");
    // The thread count is the product of the two factors of the first record, 2 * 4 = 8.
    EXPECT_EQ(env("OMP_NUM_THREADS"), "8");
    EXPECT_EQ(env("ZUK_OMP_NUM_THREADS"), "Y");
    // A count that is already set wins: 4 * 4 would give 16, but 3 stays.
    setenv("OMP_NUM_THREADS", "3", 1);
    s.set(0, 1, 0, {0}, 4, 4);
    setMPIAffEnv(1, s.t, nullptr);
    EXPECT_EQ(env("OMP_NUM_THREADS"), "3");
    EXPECT_EQ(env("RM_MEM_AFFINITY"), "yes");
    // Tests of one process share the environment, so the value is not left for the next one.
    unsetenv("OMP_NUM_THREADS");

    fanoutHostSpec host{};
    host.hostName = (char *)"localhost";
    host.numTaskAffSpec = 1;
    // The host record borrows the array; Specs still frees the CPU lists.
    host.taskAffSpecs = s.t;
    EXPECT_EQ(isAffJobfromFanoutInfo(&host, "localhost"), 1);
    EXPECT_EQ(isAffJobfromFanoutInfo(&host, "otherhost.invalid"), 0);
    EXPECT_EQ(isAffJobfromFanoutInfo(nullptr, "localhost"), 0);
}

TEST(AffinityEnv, GpuVariablesReachTheChild)
{
    for (const char *v : {"CUDA_VISIBLE_DEVICES", "CUDA_VISIBLE_DEVICES0", "CUDA_VISIBLE_DEVICES1",
                          "CUDA_VISIBLE_DEVICES2"})
        unsetenv(v);
    ASSERT_EQ(setGPUEnvFromAlloc("[[0:0,1][1:2,3]]"), 0);
    // printenv runs in a process of its own, so this shows that the variables are exported. The
    // number before the colon is the suffix of the name, the rest its value.
    EXPECT_EQ(testsupport::run("printenv CUDA_VISIBLE_DEVICES0 CUDA_VISIBLE_DEVICES1"), "0,1\n2,3\n");
    ASSERT_EQ(setGPUEnvFromAlloc("[ [2:5] ]"), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES2"), "5");
    EXPECT_EQ(setGPUEnvFromAlloc("no brackets"), -1);
    EXPECT_EQ(setGPUEnvFromAlloc(nullptr), -1);
    // A group without digits sets the bare name to "".
    ASSERT_EQ(setGPUEnvFromAlloc("[[x:1]]"), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES"), "");
    // A group past 255 characters, or a list past 63, is skipped.
    unsetenv("CUDA_VISIBLE_DEVICES2");
    // The first group has 302 characters and breaks the group limit. The second has 66, within
    // that limit, but its list of 64 is one too long. Both calls still return 0, so a skipped
    // group is no error.
    ASSERT_EQ(setGPUEnvFromAlloc(("[[2:" + std::string(300, '1') + "]]").c_str()), 0);
    ASSERT_EQ(setGPUEnvFromAlloc(("[[2:" + std::string(64, '1') + "]]").c_str()), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES2"), "(unset)");

    // The longer key stands first and begins with the shorter one, so a lookup by prefix would
    // find 9 where 7 is expected.
    keyVal kvs[2] = {{(char *)"NGPUS_NEW_TASK_LIST_ORIG", (char *)"[[1:9]]"},
                     {(char *)"NGPUS_NEW_TASK_LIST", (char *)"[[1:7]]"}};
    fanoutInfo info{};
    info.numKvs = 2;
    info.kvs = kvs;
    EXPECT_EQ(setGPUEnv4Tasks(&info), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES1"), "7");
    fanoutHostSpec host{};
    // Only the first pair is counted, so the lookup of NGPUS_NEW_TASK_LIST on this host fails
    // below with -1.
    host.numKvs = 1;
    host.kvs = kvs;
    EXPECT_EQ(setGPUEnv4OrigTasks(&host), 0);
    EXPECT_EQ(env("CUDA_VISIBLE_DEVICES1"), "9");
    EXPECT_EQ(setGPUEnv4Tasks(&host), -1);
    // The cast picks the form for a host, as the same name is also called with a fanoutInfo.
    EXPECT_EQ(setGPUEnv4Tasks((fanoutHostSpec *)nullptr), -1);
    EXPECT_EQ(resetAffBind(), 0);
    EXPECT_EQ(doAffBind(nullptr, nullptr, nullptr), 0);
}

}  // namespace
