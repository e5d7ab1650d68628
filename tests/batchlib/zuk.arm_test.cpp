// The ARM correlator hand-over against coreutils' base64, the wrapper
// without an ARM library, and the owner and mode checks of the library's
// fixed path, planted in a private overlay of /usr/lib.
#include <gtest/gtest.h>

#include <errno.h>
#include <pwd.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file at the library's path must be owned by root or bin and not be
// writable by group or other before it is loaded; a file that passes goes
// on to the loader, which loads no library in this system.
TEST(ArmWrapper, LibraryOwnerAndModeChecks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root for a private mount namespace";
    const std::string path = "/usr/lib/libarm4.so";
    const std::string refusedOwner = "initARM4Lib: ARM4: Library " + path + " must be owned by root";
    const std::string refusedMode = "initARM4Lib: ARM4: Library " + path + " must not be writable by group or other";
    const std::string loaded = "initARM4Lib: ARM4: Failed to load ARM4 library " + path;
    struct passwd *bin = getpwnam("bin");
    ASSERT_NE(bin, nullptr);
    const struct {
        uid_t owner;
        mode_t mode;
        const std::string &log;
    } cases[] = {
        {0, 0755, loaded},
        {bin->pw_uid, 0755, loaded},
        {65534, 0755, refusedOwner},
        {0, 0775, refusedMode},
        {0, 0757, refusedMode},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("owner " + std::to_string(c.owner) + ", mode " + std::to_string(c.mode));
        expectInChild([&] {
            TempDir t;
            ASSERT_EQ(mkdir(t.file("upper").c_str(), 0755), 0);
            ASSERT_EQ(mkdir(t.file("work").c_str(), 0755), 0);
            ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
            ASSERT_EQ(mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL), 0) << strerror(errno);
            std::string options = "lowerdir=/usr/lib,upperdir=" + t.file("upper") + ",workdir=" + t.file("work");
            ASSERT_EQ(mount("overlay", "/usr/lib", "overlay", 0, options.c_str()), 0) << strerror(errno);
            testsupport::writeFile(path, "");
            ASSERT_EQ(chown(path.c_str(), c.owner, 0), 0);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
            struct arm4Lib lib = {1, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL};
            testsupport::LogCapture log;
            EXPECT_EQ(initARM4Lib(&lib), -1);
            std::string text = log.text();
            EXPECT_NE(text.find(c.log), std::string::npos) << text;
            if (&c.log != &loaded) {
                EXPECT_EQ(text.find(loaded), std::string::npos) << "refused before the loader";
            }
            EXPECT_EQ(lib.loadFailed, 1);
        });
    }
}
