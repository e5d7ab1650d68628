/*
 * Tests the creation and removal of spool directories, the making of whole paths, an access check
 * and the splitting of two-form path strings. Each test that touches files builds its tree in its
 * own temporary directory and then looks at the file system itself, because return values alone
 * would not show wrong modes, leftovers or a followed link.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <grp.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "lib.spooldir.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

// lstat looks at a link itself, not at its target. The -1 on failure equals no expected mode.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : (mode_t)-1;
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(SpoolDir, SubDirectoryTwoLevelsWhateverTheMask)
{
    TempDir t;
    // With mask 077 a plain mkdir would turn 01777 into 01700 and 0755 into 0700, so the modes
    // below show that the mask was kept out.
    mode_t old = umask(077);
    std::string file = t.path() + "/zor_indir/h.x.1.2/job.sh";
    EXPECT_EQ(createSpoolSubDir(file.c_str()), 0);
    EXPECT_EQ(modeOf(t.path() + "/zor_indir"), 01777u);
    EXPECT_EQ(modeOf(t.path() + "/zor_indir/h.x.1.2"), 0755u);
    EXPECT_EQ(umask(old), 077u) << "the caller's mask is back";
    EXPECT_EQ(createSpoolSubDir(file.c_str()), 0) << "existing";
    for (const char *nothing : {"job.sh", "/job.sh"})
        EXPECT_EQ(createSpoolSubDir(nothing), 0) << nothing;
    EXPECT_EQ(createSpoolSubDir(nullptr), -1);
    // Only the last two directories, b and c, would be made. With a missing too, the call fails
    // and creates nothing.
    std::string deep = t.path() + "/a/b/c/job.sh";
    EXPECT_EQ(createSpoolSubDir(deep.c_str()), -1) << "a missing grandparent";
    EXPECT_FALSE(exists(t.path() + "/a"));
    std::string tooLong = "/" + std::string(5000, 'x') + "/job.sh";
    EXPECT_EQ(createSpoolSubDir(tooLong.c_str()), -1);
}

TEST(SpoolDir, RemovalKeepsLinkTargetsAndNonEmptySubdirectories)
{
    TempDir t;
    std::string d = t.path() + "/d", target = t.path() + "/target";
    ASSERT_EQ(mkdir(d.c_str(), 0500), 0);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    t.write("target/keep", "x");
    ASSERT_EQ(chmod(d.c_str(), 0700), 0);
    t.write("d/f", "x");
    ASSERT_EQ(symlink(target.c_str(), (d + "/link").c_str()), 0);
    ASSERT_EQ(mkdir((d + "/empty").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d + "/full").c_str(), 0700), 0);
    t.write("d/full/g", "x");

    // Files, links and empty directories go, but full has an entry, so d stays and the result is
    // -1.
    EXPECT_EQ(rmDirAndFiles(d.c_str()), -1);
    EXPECT_TRUE(exists(d + "/full/g"));
    EXPECT_FALSE(exists(d + "/f"));
    EXPECT_FALSE(exists(d + "/link"));
    EXPECT_FALSE(exists(d + "/empty"));
    EXPECT_TRUE(exists(target + "/keep"));

    std::string link = t.path() + "/dirlink";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(rmDirAndFiles(link.c_str()), 0);
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(target + "/keep"));

    ASSERT_EQ(symlink(target.c_str(), (d + "/full/back").c_str()), 0);
    // Mode 0500 stops an ordinary owner from deleting entries in full; the recursive form must
    // still remove it. Root is not held back by the mode.
    ASSERT_EQ(chmod((d + "/full").c_str(), 0500), 0);
    EXPECT_EQ(rmDirAndFilesEx(d.c_str(), 1), 0);
    EXPECT_FALSE(exists(d));
    EXPECT_TRUE(exists(target + "/keep")) << "a link inside is not followed";
    EXPECT_EQ(rmDirAndFiles((t.path() + "/none").c_str()), -1);
}

TEST(SpoolDir, FullPathCreatesWhatIsMissingAndUndoes)
{
    TempDir t;
    char msg[ZO_FULLPATH_MSG_LEN];
    std::string a = t.path() + "/a";
    ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
    strcpy(msg, "old");
    // The result counts the directories made, b and c; the closing slash adds none. msg starts as
    // "old", so the empty text must come from the call.
    EXPECT_EQ(createFullPath((a + "/b/c/").c_str(), msg), 2);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(modeOf(a + "/b"), 0700u);
    EXPECT_EQ(modeOf(a + "/b/c"), 0700u);
    EXPECT_EQ(createFullPath((a + "/b/c").c_str(), msg), 0);

    t.write("a/file", "x");
    EXPECT_EQ(createFullPath((a + "/file/x/y").c_str(), msg), -1);
    EXPECT_NE(strstr(msg, "createFullPathEx_: stat failed, error="), nullptr) << msg;
    EXPECT_NE(strstr(msg, (a + "/file").c_str()), nullptr) << msg;

    // A failure deeper down removes what this call made.
    std::string longName(300, 'n');
    // x and y can be made, but a 300-character name is over the usual limit of 255, so the failure
    // comes after two directories exist.
    EXPECT_EQ(createFullPathMode((a + "/x/y/" + longName).c_str(), msg, 0755), -1);
    EXPECT_NE(strstr(msg, "createFullPathEx_: mkdir() failed, error="), nullptr) << msg;
    // The mode is printed in decimal: 0755 = 7 * 64 + 5 * 8 + 5 = 493.
    EXPECT_NE(strstr(msg, " mode=493"), nullptr) << msg;
    EXPECT_FALSE(exists(a + "/x"));

    // The last directory exists as a file: -1 without a message.
    EXPECT_EQ(createFullPathEx_((a + "/file").c_str(), msg, 0700), -1);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(createFullPath("", msg), -1);
    EXPECT_EQ(createFullPath(nullptr, msg), -1);
    EXPECT_EQ(createFullPath(std::string(8192, 'a').c_str(), msg), -1);
}

TEST(SpoolDir, AccessAndPathForms)
{
    TempDir t;
    t.write("f", "x");
    std::string f = t.path() + "/f";
    ASSERT_EQ(chmod(f.c_str(), 0604), 0);
    EXPECT_EQ(my_access(f.c_str(), R_OK | W_OK, -3), 0);
    EXPECT_EQ(my_access((t.path() + "/none").c_str(), R_OK, 2), -1);
    EXPECT_EQ(my_access(nullptr, R_OK, 0), -1);

    // Effective ids apart from the real ones: the owner's and the group's
    // bits decide.
    if (getuid() == 0) {
        ASSERT_EQ(chmod(t.path().c_str(), 0755), 0);
        ASSERT_EQ(chown(f.c_str(), 4244, 4242), 0);
        testsupport::expectInChild([&f] {
            // Groups are dropped first and the user id changes last, because the earlier calls
            // need root.
            ASSERT_EQ(setgroups(0, nullptr), 0);
            ASSERT_EQ(setegid(4242), 0);
            ASSERT_EQ(seteuid(4244), 0);
            EXPECT_EQ(my_access(f.c_str(), R_OK | W_OK, 0), 0) << "owner";
            // An unprivileged process cannot go from 4244 straight to 4243, so it returns to root
            // first.
            ASSERT_EQ(seteuid(0), 0);
            ASSERT_EQ(seteuid(4243), 0);
            // User 4243 is not the owner, so group 4242 counts, and its digit in 0604 is 0.
            EXPECT_EQ(my_access(f.c_str(), W_OK, 0), -1) << "group";
            EXPECT_EQ(my_access(f.c_str(), 0, 0), 0) << "nothing asked";
        });
    }

    struct {
        const char *in;
        const char *unixForm;
        const char *ntForm;
    } forms[] = {
        {"  /home/u/job.sh |  C:\\u\\job.sh  ", "/home/u/job.sh", "C:\\u\\job.sh"},
        {"/only/unix", "/only/unix", "/only/unix"},
        {"   |   ", "", ""},
    };
    for (const auto &c : forms) {
        // Both functions cut the text in place, so each gets its own copy. Without the separator
        // the whole text serves as both forms.
        char u[128], n[128];
        strcpy(u, c.in);
        strcpy(n, c.in);
        getUnixPath(u, "|");
        getNTPath(n, "|");
        EXPECT_STREQ(u, c.unixForm) << c.in;
        EXPECT_STREQ(n, c.ntForm) << c.in;
    }
}
