// The ARM correlator hand-over against coreutils' base64, and the wrapper
// without an ARM library.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "test_support.h"
#include "zuk.arm.h"

using testsupport::expectInChild;
using testsupport::TempDir;

TEST(ArmCorrelator, Base64BothWaysAsCoreutilsHasIt)
{
    TempDir t;
    unsigned char corr[ARM4_CORRELATOR_SIZE];
    for (int i = 0; i < ARM4_CORRELATOR_SIZE; i++)
        corr[i] = (unsigned char)(i * 37 + 11);
    std::string file = t.write("corr", std::string((const char *)corr, sizeof(corr)));
    std::string expected = testsupport::run("base64 -w0 " + file);
    ASSERT_EQ(expected.size(), 684u);

    char *text = nullptr;
    EXPECT_EQ(armBase64EncodeCorrelator(corr, &text), 685);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), expected);

    unsigned char back[ARM4_CORRELATOR_SIZE];
    memset(back, 0xee, sizeof(back));
    EXPECT_EQ(armBase64DecodeCorrelator(text, back), ARM4_CORRELATOR_SIZE);
    EXPECT_EQ(memcmp(back, corr, sizeof(corr)), 0);
    free(text);

    // A short text fills the start, the rest zeroed.
    EXPECT_EQ(armBase64DecodeCorrelator("QUJD", back), 3);
    EXPECT_EQ(memcmp(back, "ABC\0\0", 5), 0);
    // More than a correlator, nothing, no text.
    std::string big = testsupport::run("head -c 600 /dev/zero | base64 -w0");
    EXPECT_EQ(armBase64DecodeCorrelator(big.c_str(), back), -1);
    EXPECT_EQ(armBase64DecodeCorrelator("", back), -1);
    EXPECT_EQ(armBase64DecodeCorrelator(nullptr, back), -1);
}

TEST(ArmCorrelator, ParentCorrelatorInTheEnvironment)
{
    expectInChild([] {
        struct submit sub;
        memset(&sub, 0, sizeof(sub));
        setenv("ZOR_ARM4_PARENT", "kept", 1);
        setARM4Correlator(&sub);
        EXPECT_STREQ(getenv("ZOR_ARM4_PARENT"), "kept");
        unsigned char corr[ARM4_CORRELATOR_SIZE] = {'A', 'B', 'C'};
        sub.armCorrelator = corr;
        setARM4Correlator(&sub);
        std::string expected = "QUJD" + std::string(679, 'A') + "=";
        EXPECT_STREQ(getenv("ZOR_ARM4_PARENT"), expected.c_str());
    });
}

TEST(ArmWrapper, InactiveWithoutALibrary)
{
    expectInChild([] {
        struct arm4App app;
        struct arm4Tran tran;
        memset(&app, 0, sizeof(app));
        memset(&tran, 0, sizeof(tran));
        uint16_t len = 0;
        // Nothing enabled: every call is inactive, no library is touched.
        EXPECT_EQ(armStart(&app, &tran), ARM4_INACTIVE);
        EXPECT_EQ(armStop(&tran, 0), ARM4_INACTIVE);
        EXPECT_EQ(armDestroy(&app), ARM4_INACTIVE);
        EXPECT_EQ(armGetCorrelatorLength(tran.current, &len), ARM4_INACTIVE);
        EXPECT_EQ(armInitialize(&app, "app", NULL), ARM4_INACTIVE);
        // Enabled: the library cannot be had, once for the process.
        app.enabled = 1;
        zoerrno = 0;
        EXPECT_EQ(armInitialize(&app, "app", "tran"), ARM4_INACTIVE);
        EXPECT_EQ(zoerrno, ZOE_INTERNAL);
        EXPECT_EQ(armStart(&app, &tran), ARM4_INACTIVE);
        EXPECT_EQ(app.registered, 0);
        struct arm4Lib lib = {1, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL};
        EXPECT_EQ(checkInit(&lib), 0);
        EXPECT_EQ(lib.loadAttempted, 1);
        EXPECT_EQ(lib.loadFailed, 1);
        EXPECT_EQ(initARM4Lib(&lib), -1);
    });
}
