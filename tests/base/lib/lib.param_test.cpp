#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib.param.h"
#include "param_rows.h"
#include "test_support.h"

namespace {

const char *val(const struct config_param *table, int row)
{
    return table[row].paramValue;
}

class ParamTables : public ::testing::Test {
protected:
    void TearDown() override
    {
        clearTable(genParams_);
        clearTable(sudoParams_);
    }
};

}  // namespace

TEST_F(ParamTables, RowsSitAtTheirFixedPositions)
{
    static const struct {
        int pos;
        const char *name;
    } rows[] = {
        {0, "ZOR_CONFDIR"}, {1, "ZOR_SERVERDIR"}, {8, "ZOR_SERVER_HOSTS"},
        {21, "ZOR_TMPDIR"}, {30, "ZOR_MASTER_LIST"}, {47, "ZOR_HOST_NET_FILTER"},
        {56, "VOQ_CONFDIR"}, {62, "VOQ_MASTER_LIST"}, {88, "ZOR_VOQ_ENVDIR"},
        {89, "ZOR_UNIT_FOR_LIMITS"}, {100, "ZOR_ENABLE_VOQ"}, {105, "DAEMON_SHUTDOWN_DELAY"},
        {122, "ZUK_SHAREDIR"}, {145, "MQTT_BROKER_HOST"}, {153, "ZOR_GPU_AUTOCONFIG"},
    };
    for (const auto &r : rows)
        EXPECT_STREQ(genParams_[r.pos].paramName, r.name) << r.pos;
    EXPECT_EQ(genParams_[GP_ZOR_GPU_AUTOCONFIG].paramName, genParams_[153].paramName);
    EXPECT_EQ(genParams_[154].paramName, nullptr);
    for (int i = 0; i < GP_NROWS; i++)
        EXPECT_EQ(genParams_[i].paramValue, nullptr) << i;

    static const char *const sudo[] = {
        "ZOR_STARTUP_USERS", "ZOR_STARTUP_PATH", "ZUK_PRE_POST_EXEC_USER", "ZOR_OSTRIK_USER",
        "ZOR_TRIVAK_USER", "ZOR_TRIVAK_KEY", "ZOR_LOAD_PLUGINS", "ZUK_PRE_POST_EXEC_LABEL",
        "VOQ_STARTUP_USERS", "VOQ_STARTUP_PATH", "ZOR_AUDIT_ENABLE", "ZOR_AUDIT_DIR",
        "ZOR_VOQ_ADMIN_USER", "ZOR_VOQ_ADMIN_PASSWD", "VOQ_STARTUP_ALTERNATE_PATHS",
        "ZUK_IMPERSONATION_USERS",
    };
    for (int i = 0; i < 16; i++)
        EXPECT_STREQ(sudoParams_[i].paramName, sudo[i]) << i;
    EXPECT_EQ(sudoParams_[16].paramName, nullptr);

    int n = 0;
    while (zor_voq_params[n] != NULL)
        n++;
    EXPECT_EQ(n, 11);
}

TEST_F(ParamTables, StoreFillsEveryRowOfTheNameAndHonoursOverride)
{
    struct config_param table[] = {{"A", NULL}, {"B", NULL}, {"A", NULL}, {NULL, NULL}};

    EXPECT_EQ(setConfEnvOv("A", "one", table, 0), 1);
    EXPECT_STREQ(table[0].paramValue, "one");
    EXPECT_STREQ(table[2].paramValue, "one");
    EXPECT_EQ(setConfEnvOv("A", "two", table, 0), 1);  // first present value stays
    EXPECT_STREQ(table[0].paramValue, "one");
    EXPECT_EQ(setConfEnv("A", "three", table), 1);
    EXPECT_STREQ(table[0].paramValue, "three");
    EXPECT_STREQ(table[2].paramValue, "three");
    EXPECT_EQ(setConfEnv("B", NULL, table), 1);
    EXPECT_STREQ(table[1].paramValue, "");
    EXPECT_EQ(setConfEnv("C", "x", table), 1);  // no such row: nothing happens

    EXPECT_EQ(matchEnv("B", table), 1);
    EXPECT_EQ(matchEnv("C", table), 0);
    EXPECT_EQ(matchEnv(NULL, table), 0);
    EXPECT_EQ(matchEnv("B", NULL), 0);
    clearTable(table);

    EXPECT_EQ(setConfEnv2("ZOR_RSH", "ssh", NULL), 1);
    EXPECT_STREQ(val(genParams_, GP_ZOR_RSH), "ssh");
}

TEST_F(ParamTables, ReplaceCopiesTheSecondSlotOverTheFirst)
{
    static const struct {
        const char *first, *second, *wantFirst, *wantSecond;
    } cases[] = {
        {"z", "v", "v", "v"},
        {NULL, "v", "v", "v"},
        {"z", NULL, "z", "z"},
        {NULL, NULL, NULL, NULL},
    };
    for (const auto &c : cases) {
        char *a = c.first ? strdup(c.first) : NULL;
        char *b = c.second ? strdup(c.second) : NULL;
        EXPECT_EQ(replaceZorByVoq(&a, &b), 0);
        EXPECT_STREQ(a, c.wantFirst);
        EXPECT_STREQ(b, c.wantSecond);
        if (a != NULL && b != NULL) {
            EXPECT_NE(a, b);  // each slot owns its copy
        }
        free(a);
        free(b);
    }
    char *a = NULL;
    EXPECT_EQ(replaceZorByVoq(&a, NULL), -1);
    EXPECT_EQ(replaceZorByVoq(NULL, &a), -1);
}

TEST_F(ParamTables, ZorSideWinsWithoutTheIntegration)
{
    setRow(genParams_, GP_VOQ_VORN_PORT, "7000");
    setRow(genParams_, GP_VOQ_LOGDIR, "/voq/log");
    setRow(genParams_, GP_ZOR_LOGDIR, "/zor/log");
    setRow(genParams_, GP_VOQ_CONFDIR, "/voq/conf");
    convertAllToZorParams();
    EXPECT_STREQ(val(genParams_, GP_ZOR_VORN_PORT), "7000");
    EXPECT_STREQ(val(genParams_, GP_VOQ_VORN_PORT), "7000");
    EXPECT_STREQ(val(genParams_, GP_VOQ_LOGDIR), "/zor/log");
    EXPECT_STREQ(val(genParams_, GP_ZOR_LOGDIR), "/zor/log");
    // VOQ_CONFDIR pairs with ZOR_VOQ_ENVDIR, not with ZOR_CONFDIR.
    EXPECT_STREQ(val(genParams_, GP_ZOR_VOQ_ENVDIR), "/voq/conf");
    EXPECT_EQ(val(genParams_, GP_ZOR_CONFDIR), nullptr);
}

TEST_F(ParamTables, VoqSideWinsWithTheIntegration)
{
    setRow(genParams_, GP_VOQ_VORN_PORT, "7000");
    setRow(genParams_, GP_ZOR_VORN_PORT, "6879");
    setRow(genParams_, GP_ZOR_MASTER_LIST, "hostA");
    setRow(genParams_, GP_VOQ_LOGDIR, "");
    setRow(genParams_, GP_ZOR_LOGDIR, "/zor/log");
    setRow(genParams_, GP_VOQ_TMPDIR, "/voq/tmp");
    setRow(genParams_, GP_ZOR_TMPDIR, "/zor/tmp");
    setRow(genParams_, GP_ZOR_CLUSTER_ID, "c1");  // not one of the aligned pairs here
    setRow(sudoParams_, SP_ZOR_STARTUP_USERS, "alice");
    setRow(sudoParams_, SP_VOQ_STARTUP_USERS, "bob");
    convertToVoqParams();
    EXPECT_STREQ(val(genParams_, GP_ZOR_VORN_PORT), "7000");
    EXPECT_STREQ(val(genParams_, GP_VOQ_VORN_PORT), "7000");
    EXPECT_STREQ(val(genParams_, GP_VOQ_MASTER_LIST), "hostA");
    EXPECT_STREQ(val(genParams_, GP_VOQ_LOGDIR), "/zor/log");
    EXPECT_STREQ(val(genParams_, GP_ZOR_LOGDIR), "/zor/log");
    EXPECT_STREQ(val(genParams_, GP_VOQ_TMPDIR), "/voq/tmp");
    EXPECT_STREQ(val(genParams_, GP_ZOR_TMPDIR), "/zor/tmp");
    EXPECT_STREQ(val(genParams_, GP_VOQ_CLUSTER_ID), "c1");
    EXPECT_STREQ(val(sudoParams_, SP_VOQ_STARTUP_USERS), "bob alice");

    clearTable(sudoParams_);
    setRow(sudoParams_, SP_ZOR_STARTUP_USERS, "alice");
    convertToVoqParams();
    EXPECT_STREQ(val(sudoParams_, SP_VOQ_STARTUP_USERS), "alice");
}

TEST_F(ParamTables, SetConfParamReplacesOrClearsTheRow)
{
    EXPECT_EQ(setConfParam("ZOR_STRICT_CHECKING", "Y"), 0);
    EXPECT_STREQ(val(genParams_, GP_ZOR_STRICT_CHECKING), "Y");
    EXPECT_EQ(setConfParam("ZOR_STRICT_CHECKING", NULL), 0);
    EXPECT_EQ(val(genParams_, GP_ZOR_STRICT_CHECKING), nullptr);
    EXPECT_EQ(setConfParam("NO_SUCH_KEY", "x"), -1);
    EXPECT_EQ(setConfParam(NULL, "x"), -1);
}

// The directory is fixed at the first call, so each case runs in a child.
TEST_F(ParamTables, TempDirIsAnExistingZorTmpdirElseTmp)
{
    testsupport::TempDir dir;
    std::string file = dir.write("plain", "x");
    const struct {
        const char *value, *want;
    } cases[] = {
        {dir.path().c_str(), dir.path().c_str()},
        {file.c_str(), "/tmp"},
        {NULL, "/tmp"},
    };
    for (const auto &c : cases) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setRow(genParams_, GP_ZOR_TMPDIR, c.value);
            bool ok = strcmp(getTempDir_(), c.want) == 0;
            setRow(genParams_, GP_ZOR_TMPDIR, "/elsewhere");
            ok = ok && strcmp(getTempDir_(), c.want) == 0;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (c.value ? c.value : "NULL");
    }
}

TEST_F(ParamTables, GetConfParamCopiesWhatFits)
{
    char buf[8] = "junk";
    EXPECT_EQ(getConfParam("NO_SUCH_KEY", buf, sizeof buf), 0);
    EXPECT_EQ(getConfParam("ZOR_RSH", buf, sizeof buf), 1);  // unset: empty
    EXPECT_STREQ(buf, "");
    setRow(genParams_, GP_ZOR_RSH, "ssh");
    EXPECT_EQ(getConfParam("ZOR_RSH", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "ssh");
    setRow(genParams_, GP_ZOR_RSH, "/usr/bin/ssh");  // does not fit: empty
    EXPECT_EQ(getConfParam("ZOR_RSH", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(getConfParam(NULL, buf, sizeof buf), 0);
    EXPECT_EQ(getConfParam("ZOR_RSH", NULL, 8), 0);
}

TEST(ParseLine, KeyEqualsOneWordOrOneQuotedText)
{
    static const struct {
        const char *line;
        int ret, err;
        const char *key, *value;
    } cases[] = {
        {"ZOR_LOGDIR=/var/log", 0, 0, "ZOR_LOGDIR", "/var/log"},
        {"  ZOR_LOGDIR=/var/log", 0, 0, "ZOR_LOGDIR", "/var/log"},
        {"ZOR_LOGDIR=", 0, 0, "ZOR_LOGDIR", ""},
        {"ZOR_LOG_MASK=\"LOG_WARNING   LOG_ERR  x\"", 0, 0, "ZOR_LOG_MASK", "LOG_WARNING LOG_ERR x"},
        {"K=\"a\"", 0, 0, "K", "a"},
        {"K=a=b", 0, 0, "K", "a=b"},
        {"K= v", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K=\tv", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K =v", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K v", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K=a b", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K=\"a b\" c", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K=\"a b", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"K=\"a\"b", -1, ZOE_CONF_SYNTAX, NULL, NULL},
        {"", -1, ZOE_CONF_SYNTAX, NULL, NULL},
    };
    for (const auto &c : cases) {
        std::string line = c.line;
        char *key = NULL, *value = NULL;
        zoerrno = 0;
        EXPECT_EQ(parseLine(line.data(), &key, &value), c.ret) << c.line;
        if (c.ret == 0) {
            EXPECT_STREQ(key, c.key) << c.line;
            EXPECT_STREQ(value, c.value) << c.line;
        } else {
            EXPECT_EQ(zoerrno, c.err) << c.line;
        }
    }
}

TEST(ParseLine, LinesOf4095CharactersOrMoreAreRefused)
{
    char *key, *value;
    std::string ok = "K=" + std::string(4092, 'v');  // 4094 characters
    EXPECT_EQ(parseLine(ok.data(), &key, &value), 0);
    EXPECT_EQ(strlen(value), 4092u);
    for (size_t len : {4095u, 10000u}) {
        std::string line = "K=" + std::string(len - 2, 'v');
        zoerrno = 0;
        EXPECT_EQ(parseLine(line.data(), &key, &value), -1) << len;
        EXPECT_EQ(zoerrno, ZOE_BAD_ENV);
    }
}
