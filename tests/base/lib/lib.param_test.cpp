#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>

#include "lib.param.h"
#include "param_rows.h"
#include "test_support.h"
#include "peers/quiet.h"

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
    // Every row name at its position, as code all over both libraries
    // reads them by position.
    static const char *const names[] = {
        /*   0 */ "ZOR_CONFDIR", "ZOR_SERVERDIR", "ZOR_VORN_DEBUG", "ZOR_SORV_DEBUG", "ZOR_STRIP_DOMAIN",
        /*   5 */ "ZOR_VORN_PORT", "ZOR_SORV_PORT", "ZOR_LOG_MASK", "ZOR_SERVER_HOSTS", "ZOR_AFS_CELLNAME",
        /*  10 */ "ZOR_KRB_SERVICE", "ZOR_KRB_SRVTAB_FILE", "ZOR_AUTH", "ZOR_USE_HOSTEQUIV", "ZOR_ID_PORT",
        /*  15 */ "ZOR_DCE_KEYFILE", "ZOR_DCE_PRINCIPAL", "ZOR_SORV_TIMEOUT", "ZOR_API_CONNTIMEOUT",
        /*  19 */ "ZOR_API_RECVTIMEOUT", "ZOR_AM_OPTIONS", "ZOR_TMPDIR", "ZOR_LOGDIR", "ZOR_CLUSTER_ID",
        /*  24 */ "ZOR_DB_HOST", "ZOR_EVENT_RECEIVER", "ZOR_EVENT_PROGRAM", "ZOR_SECUREDIR", "ZOR_DHCP_ENV",
        /*  29 */ "ZOR_SYMBOLIC_LINK", "ZOR_MASTER_LIST", "ZOR_MLS_LOG", "ZOR_ULDB_DOMAIN", "ZOR_ENABLE_CSA",
        /*  34 */ "ZOR_INTERACTIVE_STDERR", "ZOR_USER_DOMAIN", "ZOR_LOG_MASK_WIN", "ZOR_USE_PWM",
        /*  38 */ "ZOR_FL_NON_PRIVILEGED_PORTS", "ZOR_GET_CONF", "ZOR_GETCONF_MAX", "ZOR_SECURE_COMM",
        /*  42 */ "ZOR_DEBUG_VORN", "ZOR_TIME_VORN", "ZOR_RSH", "ZOR_STRICT_CHECKING",
        /*  46 */ "ZOR_FL_ALLOW_ADDRESS_MAPPING", "ZOR_HOST_NET_FILTER", "ZOR_DT_CLUSTER_WINDOW",
        /*  49 */ "ZOR_DT_CLUSTER_EVALUATE_INTERVAL", "ZOR_NON_PRIVILEGED_PORTS", "ZOR_USE_PWD_WIN",
        /*  52 */ "ZOR_LOGDIR_USE_WIN_REG", "ZOR_SLURM_TMPDIR", "ZOR_HOST_CACHE_DISABLE",
        /*  55 */ "ZOR_SHIFT_JIS_INPUT", "VOQ_CONFDIR", "VOQ_SERVERDIR", "VOQ_VORN_DEBUG", "VOQ_STRIP_DOMAIN",
        /*  60 */ "VOQ_VORN_PORT", "VOQ_LOG_MASK", "VOQ_MASTER_LIST", "VOQ_VORN_CONNTIMEOUT",
        /*  64 */ "VOQ_VORN_RECVTIMEOUT", "VOQ_TMPDIR", "VOQ_LOGDIR", "VOQ_CLUSTER_ID", "VOQ_GET_CONF",
        /*  69 */ "VOQ_GETCONF_MAX", "VOQ_DEBUG_VORN", "VOQ_TIME_VORN", "VOQ_PREFERRED_IP_MASK",
        /*  73 */ "VOQ_ZOR_CONFDIR", "VOQ_ZOR_ENVDIR", "VOQ_HOST_CACHE_DISABLE", "VOQ_RSH",
        /*  77 */ "ZOR_DUALSTACK_PREFER_IPV6", "ZOR_HOST_CACHE_PTTL", "ZOR_HOST_CACHE_NTTL",
        /*  80 */ "VOQ_DUALSTACK_PREFER_IPV6", "VOQ_HOST_CACHE_PTTL", "VOQ_HOST_CACHE_NTTL",
        /*  83 */ "ZOR_LINUX_LEGACY_ACCT", "VOQ_DHCP_ENV", "VOQ_ENABLE_SUPPORT_IPV6",
        /*  86 */ "ZOR_ENABLE_SUPPORT_IPV6", "ZOR_DT_CLUSTER_DISPATCH_WINDOW_ENH", "ZOR_VOQ_ENVDIR",
        /*  89 */ "ZOR_UNIT_FOR_LIMITS", "SIMU_LARGE_MEMINFO_FILE", "SIMU_LARGE_FOSKINFO_MULTIPLIED_BY",
        /*  92 */ "ZOR_GETPASSWD_RETRY_COUNT", "VOQ_LOGDIR_USE_WIN_REG", "ZOR_LOAD_USER_PROFILE",
        /*  95 */ "ZOR_IO_TIMEOUT", "ZOR_VORN_API_NTRIES", "VOQ_SIMPLIFIED_WEM", "ZOR_DULM_PORT_RANGE",
        /*  99 */ "VOQ_PREDEFINED_RESOURCES", "ZOR_ENABLE_VOQ", "ZOR_STRICT_RESREQ",
        /* 102 */ "VOQ_EXEC_PASSWORD_CIPHER", "ZOR_EXEC_PASSWORD_CIPHER", "VOQ_ENABLE_AUTO_DAEMON_SHUTDOWN",
        /* 105 */ "DAEMON_SHUTDOWN_DELAY", "ZOR_CRAY_PS_CLIENT", "VOQ_LOGFILE_OWNER", "ZOR_LOGFILE_OWNER",
        /* 109 */ "VOQ_TMPDIR_USE_WIN_REG", "ZOR_TMPDIR_USE_WIN_REG", "ZOR_SIMULATION",
        /* 112 */ "ZOR_JOB_PROC_CHKINTERVAL", "ZOR_SIMU_DISABLE_AUTODNS", "ZUK_UPPERCASE_DOMAIN_NAME",
        /* 115 */ "ZOR_SAVE_OLD_FORMAT_PASSWD", "ZOR_PASSWD_DIR", "ZOR_REMOTE_COPY_CMD",
        /* 118 */ "ZOR_FOSK_LINUX_ENHANCE", "ZOR_WINDOWS_HOST_TYPES", "ZOR_FOSK_REDHAT_LINUX_ENHANCE",
        /* 121 */ "ZOR_REG_HOSTCACHE", "ZUK_SHAREDIR", "ZOR_NON_SHARED_SERVERS", "ZOR_GD_CONFDIR",
        /* 125 */ "ZOR_OSKRA_INSTALL_DIR", "ZOR_GD_TIMEOUT", "ZOR_PROCESS_TRACKING", "ZOR_LINUX_CGROUP_ACCT",
        /* 129 */ "ZOR_WIN_USE_THREAD_TOKEN", "ZOR_GETPWNAM_RETRY", "ZUK_RESOURCE_ENFORCE",
        /* 132 */ "ZUK_FANOUT_TIMEOUT_PER_LAYER", "VOQ_WORKDIR", "ZUK_CGROUP_MEM_INCLUDE_CACHE",
        /* 135 */ "ZUK_CGROUP_MEMSWAP_USAGE", "ZOR_FL_TCP_KEEPALIVE", "ZOR_REG_FLOAT_HOSTS",
        /* 138 */ "ZOR_ENABLE_TMP_UNIT", "ZOR_CALL_VORN_WITH_TCP", "ZOR_DNS_CACHE_FLUSH_INTERVAL",
        /* 141 */ "ZOR_DNS_CACHE", "ZOR_UDP_PORT_RANGE", "ZOR_EXT_SERVERDIR", "ZOR_MQ_BROKER_HOSTS",
        /* 145 */ "MQTT_BROKER_HOST", "MQTT_BROKER_PORT", "ZOR_IMAGE_INFO_EXPIRE_INTERVAL",
        /* 148 */ "ZOR_EXT_DISPLAY_UNROUNDED", "SIMU_LARGE_MAXMEM", "SIMU_LARGE_MAXTMP",
        /* 151 */ "SIMU_LARGE_MAXMEM_MULTIPLIED_BY", "SIMU_LARGE_MAXTMP_MULTIPLIED_BY", "ZOR_GPU_AUTOCONFIG",
    };
    ASSERT_EQ(std::size(names), 154u);
    for (size_t i = 0; i < std::size(names); i++)
        EXPECT_STREQ(genParams_[i].paramName, names[i]) << i;
    EXPECT_EQ(GP_ZOR_GPU_AUTOCONFIG, 153);
    EXPECT_EQ(GP_NROWS, 154);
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
        pid_t pid = peers::forkQuiet();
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
