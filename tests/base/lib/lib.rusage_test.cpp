/*
 * Checks the merging of GPU usage text, the helpers for host usage records, and some small
 * utilities for options, strings, times and the environment. For the merge tests, gpu builds
 * records in the text layout and merge runs mergeGPUUsage on a heap copy, so expected results are
 * compared as whole strings. The last test changes TZ and the CUDA variables of the whole process
 * and has to unset them again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "zo.h"
#include "lib.misc.h"

// The figures for each utilization go in the order average, maximum, minimum. The extra text is
// appended after the formatting, outside the 1024-byte buffer, so it may be of any length without
// being cut.
static std::string gpu(int id, long secs, long long joules, int sa, int sx, int sn, int ma, int mx, int mn,
                       long long bytes, const char *extra = NULL)
{
    char buf[1024];
    snprintf(buf, sizeof(buf),
             "GPU ID: %d#Total Execution Time: %ld seconds!Energy Consumed: %lld Joules!SM Utilization(%%): "
             "Avg %d, Max %d, Min %d!Memory Utilization(%%): Avg %d, Max %d, Min %d!Max GPU Memory Used: %lld bytes",
             id, secs, joules, sa, sx, sn, ma, mx, mn, bytes);
    std::string s = buf;
    if (extra)
        s += std::string("!") + extra;
    return s;
}

// mergeGPUUsage gets the address of the heap string, so it can put another block there. The
// returned pointer must equal whatever t holds afterwards, and that block is the one to free.
static std::string merge(const std::string &total, const char *add, int mode)
{
    char *t = strdup(total.c_str());
    char *r = mergeGPUUsage(&t, add, mode);
    EXPECT_EQ(r, t);
    std::string out = t;
    free(t);
    return out;
}

TEST(GpuUsage, MergeModes)
{
    std::string total = gpu(0, 10, 5, 20, 50, 1, 10, 30, 2, 100);
    std::string add = gpu(0, 30, 7, 40, 60, 0, 5, 40, 1, 300, "note");
    // Mode 0 keeps the larger time, energy and memory: 30, 7 and 300. Mode 1 adds them: 10 + 30 =
    // 40, 5 + 7 = 12 and 100 + 300 = 400. In both modes averages and maxima take the larger value
    // and minima the smaller, so the memory average stays 10 against 5.
    EXPECT_EQ(merge(total, add.c_str(), 0), gpu(0, 30, 7, 40, 60, 0, 10, 40, 1, 300, "note"));
    EXPECT_EQ(merge(total, add.c_str(), 1), gpu(0, 40, 12, 40, 60, 0, 10, 40, 1, 400, "note"));

    // Records pair by GPU id; a total record without a partner stays.
    std::string two = gpu(1, 1, 1, 1, 1, 1, 1, 1, 1, 1) + ";" + gpu(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, "x");
    std::string other = gpu(2, 5, 5, 5, 5, 5, 5, 5, 5, 5) + ";" + gpu(3, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    // GPU 2 is in both lists and adds up to 2 + 5 = 7, keeping its extra text. GPU 3 is only in
    // the added list and is dropped.
    EXPECT_EQ(merge(two, other.c_str(), 1),
              gpu(1, 1, 1, 1, 1, 1, 1, 1, 1, 1) + ";" + gpu(2, 7, 7, 5, 5, 2, 5, 5, 2, 7, "x"));
    EXPECT_EQ(merge(two, total.c_str(), 0), two);   // lengths differ
}

TEST(GpuUsage, RefusesMalformedAndErrors)
{
    // Whatever is wrong with the added text, the total must come back unchanged, not partly
    // merged.
    std::string total = gpu(0, 10, 5, 20, 50, 1, 10, 30, 2, 100);
    EXPECT_EQ(merge(total, "GPU ID: 0#Total Execution Time: 3", 0), total);
    EXPECT_EQ(merge(total, "GPU ID: 0#", 0), total);
    EXPECT_EQ(merge(total, "no hash here", 0), total);
    std::string huge = gpu(0, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    // Forty digits do not fit in a 64-bit integer, so the record has to be refused, not merged
    // with a wrapped or clamped time.
    huge.replace(huge.find("1 seconds"), 1, std::string(40, '9'));
    EXPECT_EQ(merge(total, huge.c_str(), 0), total);
    std::string trailing = gpu(0, 1, 1, 1, 1, 1, 1, 1, 1, 1) + "junk";
    EXPECT_EQ(merge(total, trailing.c_str(), 0), total);
    EXPECT_EQ(merge(total, "GPU ID: 0 Detected error", 0), total);
    EXPECT_EQ(merge(total, NULL, 0), total);
    EXPECT_EQ(mergeGPUUsage(NULL, "x", 0), nullptr);
    // Joined records of any total length are kept whole.
    std::string longExtra(3000, 'e');
    std::string big = gpu(0, 1, 1, 1, 1, 1, 1, 1, 1, 1, longExtra.c_str());
    EXPECT_EQ(merge(big, gpu(0, 2, 2, 2, 2, 2, 2, 2, 2, 2).c_str(), 1), gpu(0, 3, 3, 2, 2, 1, 2, 2, 1, 3, longExtra.c_str()));
}

// Makes a list with one entry; a NULL key or value stays NULL. All of it is on the heap because
// the host array it hangs on is later given to freeHostRusage.
static PKVPs *ext(const char *key, const char *value)
{
    PKVPs *p = (PKVPs *)calloc(1, sizeof(PKVPs));
    p->num = 1;
    p->param = (struct param_entry *)calloc(1, sizeof(struct param_entry));
    p->param[0].key = key ? strdup(key) : NULL;
    p->param[0].value = value ? strdup(value) : NULL;
    return p;
}

TEST(HostUsage, GpuErrorsAndRelease)
{
    struct hostRusage *hr = (struct hostRusage *)calloc(3, sizeof(struct hostRusage));
    hr[0].name = strdup("hostA");
    // Only hostA has both the right key and an error text. hostB has the key without an error, and
    // hostC has a matching word under another key.
    hr[0].extInfo = ext("HOST_GPU_USAGE", "GPU ID: 0 Detected Xid 79");
    hr[1].name = strdup("hostB");
    hr[1].extInfo = ext("HOST_GPU_USAGE", "fine");
    hr[2].name = strdup("hostC");
    hr[2].extInfo = ext("OTHER", "Detected");
    dumpHostRusage(3, hr, NULL);
    dumpHostRusage2(LOG_DEBUG, 3, hr, "test");

    char *names[3] = {NULL, NULL, NULL};
    int n = -1;
    // The count starts at -1 so that a written 0 can be told from no write at all. The name is
    // handed over as a heap string that the caller frees.
    EXPECT_EQ(isDetectGPUError(hr, 3, names, &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(names[0], "hostA");
    free(names[0]);
    n = -1;
    EXPECT_EQ(isDetectGPUError(hr + 1, 2, names, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(isDetectGPUError(NULL, 3, names, &n), 0);

    struct hostRusage *keep = hr;
    // A count of 0 leaves the pointer alone; a real release sets it to NULL.
    freeHostRusage(0, &hr);
    EXPECT_EQ(hr, keep);
    freeHostRusage(3, &hr);
    EXPECT_EQ(hr, nullptr);
}

TEST(HostUsage, VirtualNodes)
{
    struct hostInfo h;
    memset(&h, 0, sizeof(h));
    EXPECT_EQ(isVNode(&h), 0);
    char r1[] = "gpu", r2[] = "vnode";
    char *res[] = {r1, r2};
    h.resources = res;
    // With a count of 1 only "gpu" may be looked at, although "vnode" is next in the array. Later
    // flag10 alone is enough, with no resources counted.
    h.nResources = 1;
    EXPECT_EQ(isVNode(&h), 0);
    h.nResources = 2;
    EXPECT_EQ(isVNode(&h), 1);
    h.nResources = 0;
    h.flag10 = 1;
    EXPECT_EQ(isVNode(&h), 1);
    EXPECT_EQ(isVNode(NULL), 0);
}

TEST(RusageHelpers, OptionsCopiesTimesEnvironment)
{
    char a0[] = "tarvo", a1[] = "-sum", a2[] = "-l", a3[] = "-sum";
    char *argv[] = {a0, a1, a2, a3, NULL};
    int argc = 4;
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv, "-sum"), 1);
    // Both "-sum" arguments go, "-l" moves up to index 1, and the NULL that ends the list moves
    // along with it.
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[0], "tarvo");
    EXPECT_STREQ(argv[1], "-l");
    EXPECT_EQ(argv[2], nullptr);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv, "-sum"), 0);
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, argv, NULL), -1);
    char *solo[] = {a1, NULL};
    argc = 1;
    EXPECT_EQ(handleMultiCharOptWithoutArg(&argc, solo, "-sum"), 0);   // argv[0] is never removed

    char *s = my_strndup("abcdef", 3);
    EXPECT_STREQ(s, "abc");
    free(s);

    setenv("TZ", "UTC", 1);
    tzset();
    char *t1 = HMS(1608903900);   // 2020-12-25 13:45:00 UTC
    char *t2 = HMS(0);
    char *t3 = HMS(86400);
    // The results are compared only after the third call, so HMS may not hand out one shared
    // buffer.
    EXPECT_STREQ(t1, "Dec-25-2020_13:45:00");
    EXPECT_STREQ(t2, "Jan-01-1970_00:00:00");
    EXPECT_STREQ(t3, "Jan-02-1970_00:00:00");
    // The year of this time does not fit in struct tm, so question marks stand in for the date.
    // The backslashes keep the compiler from reading trigraphs.
    EXPECT_STREQ(HMS((time_t)INT64_MAX), "?\?-?\?-?\?\?\?_?\?:?\?:?\?");
    unsetenv("TZ");
    tzset();

    setenv("CUDA_VISIBLE_DEVICES1", "0", 1);
    setenv("CUDA_VISIBLE_DEVICES2", "1", 1);
    setenv("CUDA_VISIBLE_DEVICES4", "3", 1);
    disableMPICVD();
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES1"), nullptr);
    EXPECT_EQ(getenv("CUDA_VISIBLE_DEVICES2"), nullptr);
    EXPECT_NE(getenv("CUDA_VISIBLE_DEVICES4"), nullptr);   // stops at the first gap
    unsetenv("CUDA_VISIBLE_DEVICES4");

    struct pidInfo pids[2] = {{1, 0, 1, 7}, {2, 1, 1, 7}};
    int pgids[1] = {1};
    struct jRusage ru;
    memset(&ru, 0, sizeof(ru));
    ru.npids = 2;
    ru.pidInfo = pids;
    ru.npgids = 1;
    ru.pgid = pgids;
    // The output is not checked; the calls only have to survive, also with NULL.
    dumpJRusage(LOG_DEBUG, &ru, "job 7");
    dumpJRusage(LOG_DEBUG, NULL, "none");
}
