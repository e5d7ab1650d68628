// The resource value table of one host and the GPU tables filled from it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <tuple>

#include "tarvo.h"
#include "tarvo.rscvalues.h"
#include "test_support.h"

namespace {

void values(std::initializer_list<std::pair<const char *, const char *>> list)
{
    freeAllRscHT();
    initAllRscHT((int)list.size());
    for (const auto &[name, value] : list)
        ASSERT_EQ(addRscNameValHT(name, value), 0);
}

}  // namespace

TEST(ResourceValues, ADuplicateNameKeepsTheFirstValue)
{
    values({{"x", "1"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(addRscNameValHT("x", "2"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Duplicate resource name(x).Its value(2) is ignored .\n");
    EXPECT_STREQ(getRscValHT("x"), "1");
    EXPECT_EQ(addRscNameValHT(NULL, "2"), -1);
    EXPECT_EQ(getRscValHT("y"), nullptr);
    freeAllRscHT();
}

// Formatted values: padded to their name's width unless padding is asked
// for and the value is long enough already.
TEST(ResourceValues, FormattedValuesArePadded)
{
    struct rscNameValue first[] = {{(char *)"ngpus", (char *)"2"}};
    struct rscNameValueFormat second[] = {{(char *)"ut", (char *)"12%", (char *)"%s"},
                                          {(char *)"tmp", (char *)"123456", (char *)"<%s>"},
                                          {(char *)"swp", (char *)"1", (char *)"<%s>"}};
    fillAllRscHT(4, first, 1, second, 3, 1);
    EXPECT_STREQ(getRscValHT("ngpus"), "2");
    EXPECT_STREQ(getRscValHT("ut"), " 12%");
    EXPECT_STREQ(getRscValHT("tmp"), "<123456>");
    EXPECT_STREQ(getRscValHT("swp"), "    1");
    fillAllRscHT(4, first, 1, second, 3, 0);
    EXPECT_STREQ(getRscValHT("tmp"), " 1234");
    EXPECT_EQ(getNgpus(), 2);
    freeAllRscHT();
}

// Two GPUs without a temperature for the second: a dash padded to the
// name's width; host-wide values fill their one slot.
TEST(ResourceValues, GpuTablesFromTheHostValues)
{
    values({{"ngpus", "2"}, {"ngpus_shared", "1"}, {"gpu_temp0", "40C"}, {"gpu_ut0", "5%"}, {"gpu_ut1", "7%"}});
    struct gpuResourceValue *t = NULL;
    int n = 0, ngpus = 0;
    fillLovmekGpuRVs(&t, &n, &ngpus);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(ngpus, 2);
    const char **headers = getValidGpuRscHeaders(t, n);
    ASSERT_NE(headers[0], nullptr);
    EXPECT_STREQ(headers[0], "ngpus");
    EXPECT_STREQ(headers[1], "ngpus_shared");
    EXPECT_EQ(headers[2], nullptr);

    fillLovmekGpuloadRVs(&t, &n, &ngpus);
    EXPECT_EQ(n, 11);
    const struct gpuResourceValue &temp = t[2];
    EXPECT_STREQ(temp.name, "gpu_temp");
    ASSERT_EQ(temp.valueCount, 2);
    EXPECT_STREQ(temp.values[0], "40C");
    EXPECT_STREQ(temp.values[1], std::string(10, ' ').append("-").c_str());
    EXPECT_EQ(temp.presentMask, 3u);
    testing::internal::CaptureStdout();
    displayGpuRscValues(t, 3, ngpus, 1, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(11, ' ') + "-" + std::string(10, ' ') + "-" +
                                                          std::string(10, ' ') + "-");
    freeGpuRscVal(gpuRVs, 8);
    freeGpuRscVal(gpuLoadRVs, 11);
    freeAllRscHT();
}

// Without "ngpus" there are no GPUs; a per-GPU entry is still shown when a
// value for one of the first eight indices exists.
TEST(ResourceValues, NoGpuCountProbesTheFirstIndices)
{
    values({{"gpu_mode3", "x"}});
    struct gpuResourceValue *t = NULL;
    int n = 0, ngpus = -1;
    fillLovmekGpuloadRVs(&t, &n, &ngpus);
    EXPECT_EQ(ngpus, 0);
    EXPECT_EQ(t[0].valid, 0);
    EXPECT_EQ(t[1].valid, 1);
    EXPECT_EQ(t[1].presentMask, 0u);
    freeGpuRscVal(gpuLoadRVs, 11);
    freeAllRscHT();
}

// Twelve GPUs: one-digit indices get one more blank, two-digit ones none;
// a flag puts a blank before a value that has none.
TEST(ResourceValues, IndicesLineUpFromTenGpus)
{
    struct gpuResourceValue rv[1] = {{"g", 0, NULL, 0, 0}};
    initGpuRscVal(rv, 1, 12);
    rv[0].values[3] = strdup("a");
    rv[0].values[11] = strdup("b");
    rv[0].presentMask = (1u << 3) | (1u << 11);
    for (auto [index, flag, want] : {std::tuple{3, 0, " a"}, {11, 0, "b"}, {11, 1, " b"}, {4, 1, ""}}) {
        testing::internal::CaptureStdout();
        displayGpuRscValues(rv, 1, 12, index, (char)flag, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want) << index;
    }
    freeGpuRscVal(rv, 1);
}
