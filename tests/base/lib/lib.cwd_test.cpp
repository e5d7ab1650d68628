#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "zo.h"
#include "lib.cwd.h"
#include "test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(WorkingDirectory, NameAsTheUserSeesIt)
{
    TempDir dir;
    std::string real = dir.file("real");
    std::string link = dir.file("link");
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(link.c_str()), 0);
    char physical[PATH_MAX];
    ASSERT_NE(realpath(real.c_str(), physical), nullptr);

    char buf[4096];
    {
        ScopedEnv pwd("PWD", link.c_str());
        EXPECT_EQ(std::string(mygetwd_(buf)), link);
    }
    {
        ScopedEnv pwd("PWD", dir.path().c_str());
        EXPECT_EQ(std::string(mygetwd_(buf)), physical);
    }
    {
        ScopedEnv pwd("PWD", nullptr);
        ScopedEnv cwd("CWD", link.c_str());
        EXPECT_EQ(std::string(mygetwd_(buf)), link);
    }
    {
        std::string longName = "/" + std::string(5000, 'x');
        ScopedEnv pwd("PWD", longName.c_str());
        EXPECT_EQ(std::string(mygetwd_(buf)), physical);
    }
    ASSERT_EQ(chdir(saved), 0);
}
