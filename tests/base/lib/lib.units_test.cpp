#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "zo.h"
#include "lib.param.h"

// unifiedUnit is set once per process; each case starts it afresh.
class Units : public ::testing::Test {
protected:
    void SetUp() override { saved_ = unifiedUnit; unifiedUnit = -1; }
    void TearDown() override { unifiedUnit = saved_; }
    void setUnit(const char *u) { unifiedUnit = -1; ASSERT_EQ(getUnifiedUnit(u), 0); }
    int saved_;
};

TEST_F(Units, SettingTheUnitOnce)
{
    struct { const char *text; int rc, unit; } cases[] = {
        {"g", 0, 3}, {"GB", 0, 3}, {"gb", 0, 3}, {"K", 0, 1}, {"zb", 0, 7}, {NULL, 0, 0}, {"", 0, 0},
        {"B", -1, 0}, {"GIB", -1, 0}, {"X", -1, 0}, {"Gx", -1, 0},
    };
    for (auto &c : cases) {
        unifiedUnit = -1;
        zoerrno = 0;
        EXPECT_EQ(getUnifiedUnit(c.text), c.rc) << (c.text ? c.text : "NULL");
        EXPECT_EQ(unifiedUnit, c.unit) << (c.text ? c.text : "NULL");
        EXPECT_EQ(zoerrno, c.rc ? ZOE_BAD_ENV : 0);
    }
    setUnit("M");
    EXPECT_EQ(getUnifiedUnit("T"), 0);
    EXPECT_EQ(unifiedUnit, 2);
}

TEST_F(Units, Limits)
{
    setUnit(NULL);
    EXPECT_EQ(convCustomizedUnit4Limit64("2G", 0), 2097152);
    EXPECT_EQ(convCustomizedUnit4Limit64("1.5K", 0), 2);
    EXPECT_EQ(convCustomizedUnit4Limit64("2GB", 0), 2097152);
    EXPECT_EQ(convCustomizedUnit4Limit64("2g", 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit64("2", 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit64("G", 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit64("-2G", 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit64("xG", 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit64(NULL, 0), -1);
    EXPECT_EQ(convCustomizedUnit4Limit("2T", 1), -1);
    EXPECT_EQ(convCustomizedUnit4Limit("1.99T", 1), 2136746230);
    EXPECT_EQ(convCustomizedUnit4Limit("2047.999999M", 1), 2097152);
    EXPECT_EQ(convCustomizedUnit4Limit64("8Z", 1), -1);          // 2^63 K is past the ceiling
    EXPECT_EQ(convCustomizedUnit4Limit64("7E", 1), 7LL << 50);
    setUnit("M");
    EXPECT_EQ(convCustomizedUnit4Limit64("2G", 0), 2048);
    EXPECT_EQ(convCustomizedUnit4Limit64("2G", 3), 2);
}

TEST_F(Units, ResreqValues)
{
    setUnit(NULL);
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("1024K", 0), 1.0);
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("512", 0), -1.0);
    setUnit("G");
    EXPECT_DOUBLE_EQ(convCustomizedUnit4Resreq("512M", 0), 0.5);
}

TEST_F(Units, Conversions)
{
    EXPECT_EQ(convBase2UnifiedUnit(1536, 0, 1), 2u);        // (1536 + 512) / 1024
    EXPECT_EQ(convBase2UnifiedUnit(100, 0, 1), 0u);         // (100 + 512) / 1024 is 0
    EXPECT_EQ(convBase2UnifiedUnit(3, 2, 0), 3u << 20);
    EXPECT_EQ(convBase2UnifiedUnit(1ULL << 60, 3, 1), 9223372036854775807ULL);  // saturates
    EXPECT_EQ(convBase2UnifiedUnit(5, 2, 2), 5u);
    EXPECT_EQ(convUnifiedUnit(1536, 1), 2);
    EXPECT_EQ(convUnifiedUnit(-5, 2), -5);
    EXPECT_EQ(convUnifiedUnit(3000, -1), 3000);
    EXPECT_EQ(convUnifiedUnit(1LL << 40, 2), 1LL << 20);
    EXPECT_EQ(convUnifiedUnit2Bytes(4, 2, 1ULL << 40), 4u << 20);
    EXPECT_EQ(convUnifiedUnit2Bytes(1ULL << 35, 1, 1ULL << 40), 1ULL << 40);
    EXPECT_EQ(convUnifiedUnit2Bytes(7, 0, 100), 7u);
    EXPECT_DOUBLE_EQ(convDouble2UnifiedUnit(-5.0, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ(convDouble2UnifiedUnit(1.5, 3, 1), 1.5 * 1024 * 1024);
    EXPECT_DOUBLE_EQ(convDouble2UnifiedUnit(512.0, 0, 1), 0.5);
    EXPECT_FLOAT_EQ(convFloat2UnifiedUnit(3.0f, 2, 1), 3072.0f);
    EXPECT_FLOAT_EQ(convFloat2UnifiedUnit(-1.0f, 0, 2), 0.0f);
}

TEST_F(Units, DisplayScaling)
{
    int a, u;
    adjScaledIntValue(1536, 1, &a, &u);
    EXPECT_EQ(a, 2); EXPECT_EQ(u, 2);
    adjScaledIntValue(1023, 1, &a, &u);
    EXPECT_EQ(a, 1023); EXPECT_EQ(u, 1);
    adjScaledIntValue(5000, 7, &a, &u);
    EXPECT_EQ(a, 5000); EXPECT_EQ(u, 7);
    adjScaledIntValue(2147483647, 5, &a, &u);
    EXPECT_EQ(u, 7);
    int64_t la;
    adjScaledLongIntValue(3LL << 40, 0, &la, &u);
    EXPECT_EQ(la, 3); EXPECT_EQ(u, 4);
    float f;
    adjScaledInt2Float(2047, 1, &f, &u);
    EXPECT_FLOAT_EQ(f, 1.9f); EXPECT_EQ(u, 2);
    adjScaledInt2Float(-3000, 1, &f, &u);
    EXPECT_FLOAT_EQ(f, -3000.0f); EXPECT_EQ(u, 1);
    adjScaledLongInt2Float(INT64_MAX, 0, &f, &u);
    EXPECT_EQ(u, 6);
    adjScaledFloat2Float(3.0e38f, 7, &f, &u);
    EXPECT_FLOAT_EQ(f, 3.0e38f); EXPECT_EQ(u, 7);
    adjScaledFloatValue(2047.0f, 1, &f, &u);
    EXPECT_FLOAT_EQ(f, 2047.0f / 1024); EXPECT_EQ(u, 2);
    EXPECT_STREQ(dataSize2String(1536, 0), "1.5 KB");
    EXPECT_STREQ(dataSize2String(100, 0), "100 B");
    EXPECT_STREQ(dataSize2String(3LL << 30, 1), "3 TB");
    EXPECT_EQ(strlen(ZOR_UNIT_C), 8u);
}

static std::string rewrite(const char *in)
{
    char *s = strdup(in);
    convertCusValInResreq(&s);
    std::string out = s;
    free(s);
    return out;
}

TEST_F(Units, ResourceRequirementRewrite)
{
    setUnit("M");
    EXPECT_EQ(rewrite("select[mem>4G] rusage[mem=512MB:swp=1G]"),
              "select[mem>4096.00] rusage[mem=512.00:swp=1024.00]");
    EXPECT_EQ(rewrite("select[type==any && ncpus>2] order[ut]"), "select[type==any && ncpus>2] order[ut]");
    EXPECT_EQ(rewrite("rusage[mem=512:swap=1.5]"), "rusage[mem=512:swap=1.5]");
    EXPECT_EQ(rewrite("rusage[mem=(1G 2G)]"), "rusage[mem=(1024.00 2048.00)]");
    EXPECT_EQ(rewrite("rusage[gmem=2G]"), "rusage[gmem=2048.000000]");
    EXPECT_EQ(rewrite("select[gmodel=TeslaV100-16G]"), "select[gmodel=TeslaV100-16384.000000]");
    EXPECT_EQ(rewrite("select[maxtmp>1G]"), "select[maxtmp>1024.00]");
    std::string longer = "select[" + std::string(600, 'x') + "] rusage[mem=1T]";
    EXPECT_EQ(rewrite(longer.c_str()), "select[" + std::string(600, 'x') + "] rusage[mem=1048576.00]");
    char *empty = NULL;
    convertCusValInResreq(&empty);
    convertCusValInResreq(NULL);

    setUnit("G");
    EXPECT_EQ(rewrite("rusage[tmp=2048M]"), "rusage[tmp=2048.00]");   // tmp stays in M
    free(genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue);
    genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue = strdup("y");
    EXPECT_EQ(rewrite("rusage[tmp=2048M]"), "rusage[tmp=2.00]");
    free(genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue);
    genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue = NULL;

    char *s = convCustomizedUnitString4Resreq("  1G  5 x", 0, 0, 0);
    EXPECT_STREQ(s, "  1.00  5 x");
    free(s);
    EXPECT_EQ(convCustomizedUnitString4Resreq(NULL, 0, 0, 0), nullptr);
}
