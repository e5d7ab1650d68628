#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib.confmisc.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "param_rows.h"
#include "test_support.h"

using testsupport::expectInChild;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

const char *gp(int row)
{
    return genParams_[row].paramValue;
}

// A zor.conf that loads without the VOQ integration.
std::string baseConf(const std::string &confDir)
{
    return "ZOR_CONFDIR=" + confDir + "\nZOR_SERVERDIR=/srv/zor\nZOR_ENABLE_VOQ=N\n";
}

}  // namespace

TEST(ReadFileConfEnv, StoresGoodLinesAndReportsTheFirstBadOne)
{
    TempDir dir;
    std::string path = dir.write("zor.conf",
                                 "# a comment line\n"
                                 "ZOR_A=plain   # trailing comment\n"
                                 "ZOR_B = spaced\n"                      // line 3: bad
                                 "ZOR_C=\"two   words\"\n"
                                 "ZOR_D=\"#not a comment\"\n"
                                 "\n"
                                 "ZOR_E=one two\n"                       // line 7: bad
                                 "ZOR_F=\n"
                                 "UNKNOWN_KEY=1\n"
                                 "ZOR_A=later\n"
                                 "ZOR_G=joined\\\n"
                                 "value\n"
                                 "VOQ_SKIPPED=1\n");
    struct config_param t1[] = {{"ZOR_A", NULL}, {"ZOR_B", NULL}, {"ZOR_C", NULL}, {NULL, NULL}};
    struct config_param t2[] = {{"ZOR_D", NULL}, {"ZOR_E", NULL}, {"ZOR_F", NULL}, {"ZOR_A", NULL},
                                {"ZOR_G", NULL}, {"VOQ_SKIPPED", NULL}, {NULL, NULL}};
    zoerrno = 0;
    EXPECT_EQ(readfileconfenv(t1, t2, path.c_str(), "VOQ_"), -1);
    EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
    EXPECT_EQ(errLineNum_, 3);
    EXPECT_STREQ(t1[0].paramValue, "later");
    EXPECT_STREQ(t2[3].paramValue, "later");
    EXPECT_EQ(t1[1].paramValue, nullptr);
    EXPECT_STREQ(t1[2].paramValue, "two words");
    EXPECT_STREQ(t2[0].paramValue, "#not a comment");
    EXPECT_EQ(t2[1].paramValue, nullptr);
    EXPECT_STREQ(t2[2].paramValue, "");
    EXPECT_EQ(t2[4].paramValue, nullptr);  // "joined value" is two words
    EXPECT_EQ(t2[5].paramValue, nullptr);
    clearTable(t1);
    clearTable(t2);

    std::string good = dir.write("good.conf", "ZOR_A=1\nZOR_A=2\n");
    EXPECT_EQ(readfileconfenv(t1, NULL, good.c_str(), NULL), 0);
    EXPECT_EQ(errLineNum_, 0);
    EXPECT_STREQ(t1[0].paramValue, "2");
    clearTable(t1);

    EXPECT_EQ(readfileconfenv(t1, NULL, dir.file("missing").c_str(), NULL), -1);
    EXPECT_EQ(zoerrno, ZOE_NO_CONFFILE);
    EXPECT_EQ(readfileconfenv(t1, NULL, NULL, NULL), -1);

    std::string longLine = dir.write("long.conf", "ZOR_A=" + std::string(5000, 'x') + "\nZOR_B=b\n");
    EXPECT_EQ(readfileconfenv(t1, NULL, longLine.c_str(), NULL), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_ENV);
    EXPECT_EQ(errLineNum_, 1);
    EXPECT_STREQ(t1[1].paramValue, "b");
    clearTable(t1);
}

// The configuration is read on first use, which may come while a caller
// holds a line of the shared reader: that line stays as it was.
TEST(ReadFileConfEnv, LeavesTheLineOfAnotherReaderAlone)
{
    TempDir dir;
    std::string conf = dir.write("zor.conf", "ZOR_A=1\nZOR_B=two\n");
    FILE *fp = fopen(dir.write("list", "the caller's first line\nsecond\n").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char *line = getNextLine_(fp, 1);
    ASSERT_STREQ(line, "the caller's first line");
    struct config_param t[] = {{"ZOR_B", NULL}, {NULL, NULL}};
    EXPECT_EQ(readfileconfenv(t, NULL, conf.c_str(), NULL), 0);
    EXPECT_STREQ(t[0].paramValue, "two");
    EXPECT_STREQ(line, "the caller's first line");
    EXPECT_STREQ(getNextLine_(fp, 1), "second");
    clearTable(t);
    fclose(fp);
}

TEST(ZoReadconfenv, ReadsTheCallersKeysFromTheEnvdirFile)
{
    TempDir dir;
    dir.write("zor.conf",
              "ZOR_ENABLE_VOQ=N\n"
              "MY_TIMEOUT=30\n"
              "MY_NAME=\"a b\"\n"
              "VOQ_LOG_MASK=LOG_DEBUG\n"
              "VOQ_WORKDIR=/work\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", dir.path().c_str());
        ScopedEnv over("MY_TIMEOUT", "99");  // the environment is initenv_'s business
        struct config_param table[] = {{"MY_TIMEOUT", NULL}, {"MY_NAME", NULL}, {"VOQ_LOG_MASK", NULL},
                                       {"VOQ_WORKDIR", NULL}, {"MY_UNSET", NULL}, {NULL, NULL}};
        EXPECT_EQ(zo_readconfenv(table, NULL), 0);
        EXPECT_STREQ(table[0].paramValue, "30");
        EXPECT_STREQ(table[1].paramValue, "a b");
        EXPECT_EQ(table[2].paramValue, nullptr);  // VOQ_ keys come from voq.conf
        EXPECT_STREQ(table[3].paramValue, "/work");
        EXPECT_EQ(table[4].paramValue, nullptr);
        EXPECT_EQ(voqEnabled, 0);  // ZOR_ENABLE_VOQ=N switched it off
        EXPECT_EQ(isCalledByzo_readconfenv(), 0);

        // Tables must be empty when read.
        EXPECT_EQ(zo_readconfenv(table, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_STREQ(table[0].paramValue, "30");
        clearTable(table);
    });
}

TEST(ZoReadconfenv, ABadLineKeepsTheGoodOnesAndItsError)
{
    TempDir dir;
    dir.write("zor.conf", "ZOR_ENABLE_VOQ=N\nMY_A=1\nMY_B\nMY_C=3\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", dir.path().c_str());
        struct config_param table[] = {{"MY_A", NULL}, {"MY_C", NULL}, {NULL, NULL}};
        EXPECT_EQ(zo_readconfenv(table, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
        EXPECT_EQ(errLineNum_, 3);
        EXPECT_STREQ(table[0].paramValue, "1");
        EXPECT_STREQ(table[1].paramValue, "3");
        clearTable(table);
    });
}

TEST(ZoReadconfenv, ProposedDirectoryAndItsLimits)
{
    TempDir dir;
    dir.write("zor.conf", "ZOR_ENABLE_VOQ=N\nMY_A=dir\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", NULL);
        struct config_param table[] = {{"MY_A", NULL}, {NULL, NULL}};
        EXPECT_EQ(zo_readconfenv(table, dir.path().c_str()), 0);
        EXPECT_STREQ(table[0].paramValue, "dir");
        clearTable(table);

        // A directory too long for the path buffer is refused, not cut.
        std::string longDir = "/" + std::string(300, 'd');
        errno = 0;
        EXPECT_EQ(zo_readconfenv(table, longDir.c_str()), -1);
        EXPECT_EQ(table[0].paramValue, nullptr);
    });
}

TEST(Initenv, LoadsFileThenEnvironmentOnce)
{
    TempDir dir;
    TempDir tmp;
    dir.write("zor.conf", baseConf(dir.path()) +
              "ZOR_LOGDIR=/file/log\n"
              "ZOR_RSH=rsh\n"
              "ZOR_UNIT_FOR_LIMITS=GB\n"
              "ZOR_TMPDIR=" + tmp.path() + "\n"
              "ZOR_MASTER_LIST=hostA\"hostB\n"
              "VOQ_VORN_PORT=7000\n"
              "VOQ_WORKDIR=/work\n"
              "MY_KEY=file\n"
              "MY_OTHER=file\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", dir.path().c_str());
        ScopedEnv logdir("ZOR_LOGDIR", "/env/log");
        ScopedEnv unit("ZOR_UNIT_FOR_LIMITS", "MB");
        ScopedEnv voqPort("VOQ_VORN_PORT", "7100");
        ScopedEnv myKey("MY_KEY", "env");
        ScopedEnv empty("ZOR_AUTH", "");
        struct config_param mine[] = {{"MY_KEY", NULL}, {"MY_OTHER", NULL}, {NULL, NULL}};

        EXPECT_EQ(initenv_(mine, NULL), 0);
        EXPECT_EQ(zoerrno, 0);
        EXPECT_STREQ(gp(GP_ZOR_LOGDIR), "/env/log");
        EXPECT_STREQ(gp(GP_ZOR_RSH), "rsh");
        EXPECT_STREQ(gp(GP_ZOR_AUTH), "");
        EXPECT_STREQ(gp(GP_ZOR_UNIT_FOR_LIMITS), "GB");
        EXPECT_EQ(unifiedUnit, 3);  // from the file: G
        EXPECT_STREQ(gp(GP_ZOR_MASTER_LIST), "hostA hostB");
        EXPECT_STREQ(gp(GP_VOQ_MASTER_LIST), "hostA\"hostB");  // aligned before the quotes went
        // Without the integration VOQ_ rows take neither zor.conf nor the
        // environment, and the ZOR side fills them.
        EXPECT_EQ(gp(GP_VOQ_VORN_PORT), nullptr);
        EXPECT_STREQ(gp(GP_VOQ_WORKDIR), "/work");
        EXPECT_STREQ(gp(GP_VOQ_LOGDIR), "/env/log");
        EXPECT_STREQ(gp(GP_ZOR_KRB_SERVICE), "zord");
        EXPECT_STREQ(gp(GP_ZOR_KRB_SRVTAB_FILE), "/etc/krb-srvtab");
        EXPECT_STREQ(zoTmpDir_, tmp.path().c_str());
        EXPECT_STREQ(mine[0].paramValue, "env");
        EXPECT_STREQ(mine[1].paramValue, "file");
        EXPECT_EQ(sudoParams_[SP_ZOR_STARTUP_USERS].paramValue, nullptr);
        char path[4096];
        getDNSCachingFilePath(path, sizeof(path));
        EXPECT_EQ(std::string(path), dir.path() + "/.hosts.dnscache");

        // Later calls leave genParams_ alone and read only a caller's table.
        setenv("ZOR_RSH", "ssh", 1);
        EXPECT_EQ(initenv_(NULL, NULL), 0);
        EXPECT_STREQ(gp(GP_ZOR_RSH), "rsh");
        clearTable(mine);
        setenv("MY_OTHER", "env2", 1);
        EXPECT_EQ(initenv_(mine, NULL), 0);
        EXPECT_STREQ(mine[1].paramValue, "env2");
        clearTable(mine);
        clearTable(genParams_);
    });
}

TEST(Initenv, RequiredDirectoriesAndBadLines)
{
    TempDir noServer, badLines;
    noServer.write("zor.conf", "ZOR_CONFDIR=/c\nZOR_ENABLE_VOQ=N\n");
    badLines.write("zor.conf", baseConf("/c") + "ZOR_RSH=ssh\nZOR_LOGDIR =x\nZOR_AUTH=a\nZOR_TMPDIR=\"x\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", noServer.path().c_str());
        EXPECT_EQ(initenv_(NULL, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ENV);
        clearTable(genParams_);
    });
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", badLines.path().c_str());
        EXPECT_EQ(initenv_(NULL, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_CONF_SYNTAX);
        EXPECT_EQ(errLineNum_, 5);
        EXPECT_STREQ(gp(GP_ZOR_RSH), "ssh");
        EXPECT_STREQ(gp(GP_ZOR_AUTH), "a");
        clearTable(genParams_);
    });
}

TEST(Initenv, HostNetFilterGivesThePreferredMasks)
{
    TempDir dir;
    dir.write("zor.conf", baseConf("/c") + "ZOR_HOST_NET_FILTER=\"10.0.0.0/8 junk 192.168.0.0/16\"\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", dir.path().c_str());
        ASSERT_EQ(initenv_(NULL, NULL), 0);
        ASSERT_NE(voqPreferredIPMaskList, nullptr);
        ASSERT_EQ(voqPreferredIPMaskList->numMasks, 2);
        EXPECT_EQ(voqPreferredIPMaskList->masks[1].maskBits, 16);
        clearTable(genParams_);
    });
}

TEST(Initenv, VoqConfStandsBesideZorConf)
{
    // The configuration paths are found once per process and kept.
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    TempDir zorDir, voqDir;
    zorDir.write("zor.conf", "ZOR_CONFDIR=/c\nZOR_SERVERDIR=/s\nZOR_LOGDIR=/zor/log\nVOQ_LOGDIR=/dropped\n");
    voqDir.write("voq.conf", "VOQ_LOGDIR=/voq/log\nVOQ_VORN_PORT=7000\nZOR_RSH=ignored\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", zorDir.path().c_str());
        ScopedEnv voq("VOQ_ENVDIR", voqDir.path().c_str());
        EXPECT_EQ(initenv_(NULL, NULL), 0);
        EXPECT_EQ(voqEnabled, 1);
        EXPECT_STREQ(gp(GP_VOQ_LOGDIR), "/voq/log");
        EXPECT_STREQ(gp(GP_ZOR_LOGDIR), "/zor/log");
        EXPECT_STREQ(gp(GP_ZOR_VORN_PORT), "7000");  // the VOQ side wins
        EXPECT_EQ(gp(GP_ZOR_RSH), nullptr);
        clearTable(genParams_);
    });
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", zorDir.path().c_str());
        ScopedEnv voq("VOQ_ENVDIR", NULL);
        ScopedEnv voq2("VOQ_CONFDIR", NULL);
        // With the integration on, voq.conf must be found too.
        EXPECT_EQ(initenv_(NULL, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_VOQCONF);
        EXPECT_STREQ(confFullPath, "/etc/voq.conf");
        clearTable(genParams_);
    });
}

// The override policy and the sudoers file live in /etc.
TEST(Initenv, OverrideForbiddenInEtc)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    TempDir elsewhere;
    elsewhere.write("zor.conf", baseConf("/elsewhere"));
    testsupport::writeFile("/etc/zor.conf", baseConf("/etc-conf") + "ZOR_ENV_OVERRIDE=n\nZOR_LOGDIR=/file\nMY_KEY=file\n");
    ScopedEnv env("ZOR_ENVDIR", elsewhere.path().c_str());
    ScopedEnv logdir("ZOR_LOGDIR", "/env");
    ScopedEnv myKey("MY_KEY", "env");
    struct config_param mine[] = {{"MY_KEY", NULL}, {NULL, NULL}};
    EXPECT_EQ(initenv_(mine, elsewhere.path().c_str()), 0);
    EXPECT_EQ(getAllowOverride(), 0);
    EXPECT_STREQ(gp(GP_ZOR_CONFDIR), "/etc-conf");
    EXPECT_STREQ(gp(GP_ZOR_LOGDIR), "/file");
    EXPECT_STREQ(mine[0].paramValue, "env");  // a caller's own keys still take it
    clearTable(mine);

    EXPECT_EQ(zo_readconfenv(mine, elsewhere.path().c_str()), 0);
    EXPECT_STREQ(mine[0].paramValue, "file");
    clearTable(mine);
    clearTable(genParams_);
}

TEST(Initenv, NoZorConfInEtcAllowsOverride)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    unlink("/etc/zor.conf");
    EXPECT_EQ(getOverride_(), -1);
    EXPECT_EQ(getAllowOverride(), 1);
}

TEST(Sudoers, OnlyARootOwnedPrivateRegularFileIsRead)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    const char *path = "/etc/zor.sudoers";
    TempDir dir;
    std::string target = dir.write("target", "ZOR_STARTUP_USERS=evil\n");
    static const struct {
        const char *what;
        mode_t mode;
        uid_t owner;
        bool link;
        int ret, err;
    } cases[] = {
        {"0600 root", 0600, 0, false, 0, 0},
        {"0400 root", 0400, 0, false, 0, 0},
        {"0640 root", 0640, 0, false, -1, ZOE_SUDOERS_ROOT},
        {"0604 root", 0604, 0, false, -1, ZOE_SUDOERS_ROOT},
        {"0600 nobody", 0600, 65534, false, -1, ZOE_SUDOERS_ROOT},
        {"symlink", 0600, 0, true, -1, ZOE_SUDOERS_CONF},
    };
    for (const auto &c : cases) {
        unlink(path);
        if (c.link) {
            chmod(target.c_str(), 0600);
            ASSERT_EQ(symlink(target.c_str(), path), 0);
        } else {
            testsupport::writeFile(path, "ZOR_STARTUP_USERS=\"root admin\"\nVOQ_STARTUP_USERS=skipped\n");
            ASSERT_EQ(chmod(path, c.mode), 0);
            ASSERT_EQ(chown(path, c.owner, 0), 0);
        }
        zoerrno = 0;
        EXPECT_EQ(readfileconfenv(sudoParams_, NULL, path, "VOQ_"), c.ret) << c.what;
        EXPECT_EQ(zoerrno, c.err) << c.what;
        EXPECT_STREQ(sudoParams_[SP_ZOR_STARTUP_USERS].paramValue, c.ret == 0 ? "root admin" : NULL) << c.what;
        EXPECT_EQ(sudoParams_[SP_VOQ_STARTUP_USERS].paramValue, nullptr) << c.what;
        clearTable(sudoParams_);
    }
    unlink(path);
    EXPECT_EQ(readfileconfenv(sudoParams_, NULL, path, "VOQ_"), -1);
    EXPECT_EQ(zoerrno, ZOE_SUDOERS_CONF);

    // A sudoers file with group bits leaves its rows empty; initenv_ goes on.
    testsupport::writeFile(path, "ZOR_STARTUP_USERS=root\n");
    chmod(path, 0640);
    testsupport::writeFile("/etc/zor.conf", baseConf("/c"));
    ScopedEnv env("ZOR_ENVDIR", NULL);
    EXPECT_EQ(initenv_(NULL, NULL), 0);
    EXPECT_EQ(sudoParams_[SP_ZOR_STARTUP_USERS].paramValue, nullptr);
    clearTable(genParams_);
}

TEST(Sudoers, LoadedByInitenvWhenSound)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    testsupport::writeFile("/etc/zor.sudoers", "ZOR_STARTUP_USERS=root\nZOR_TRIVAK_KEY=secret\n");
    chmod("/etc/zor.sudoers", 0600);
    testsupport::writeFile("/etc/zor.conf", baseConf("/c"));
    ScopedEnv env("ZOR_ENVDIR", NULL);
    EXPECT_EQ(initenv_(NULL, NULL), 0);
    EXPECT_STREQ(sudoParams_[SP_ZOR_STARTUP_USERS].paramValue, "root");
    EXPECT_STREQ(sudoParams_[SP_VOQ_STARTUP_USERS].paramValue, nullptr);
    EXPECT_STREQ(sudoParams_[SP_ZOR_TRIVAK_KEY].paramValue, "secret");
    clearTable(genParams_);
    clearTable(sudoParams_);
}

// In a set-id process the environment steers nothing.
TEST(Initenv, SetIdProcessIgnoresTheEnvironment)
{
    if (!testsupport::inPrivateEtc()) {
        EXPECT_TRUE(testsupport::rerunInPrivateEtc());
        return;
    }
    TempDir elsewhere;
    chmod(elsewhere.path().c_str(), 0755);
    std::string conf = elsewhere.write("zor.conf", baseConf("/elsewhere"));
    chmod(conf.c_str(), 0644);
    testsupport::writeFile("/etc/zor.conf", baseConf("/etc-conf") + "ZOR_LOGDIR=/file\n");
    expectInChild([&] {
        ScopedEnv env("ZOR_ENVDIR", elsewhere.path().c_str());
        ScopedEnv logdir("ZOR_LOGDIR", "/env");
        ScopedEnv myKey("MY_KEY", "env");
        ASSERT_EQ(seteuid(65534), 0);
        struct config_param mine[] = {{"MY_KEY", NULL}, {NULL, NULL}};
        EXPECT_EQ(initenv_(mine, elsewhere.path().c_str()), 0);
        EXPECT_STREQ(gp(GP_ZOR_CONFDIR), "/etc-conf");
        EXPECT_STREQ(gp(GP_ZOR_LOGDIR), "/file");
        EXPECT_EQ(mine[0].paramValue, nullptr);
        clearTable(genParams_);
    });
}
