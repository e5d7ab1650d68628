/*
 * Checks how zuk_init fills the zukParams table and the process globals from zor.conf and the
 * environment, and what depends on it: refusal of embedded commands, the command log, the
 * exception table and the forwarding predicates. Initialisation succeeds once per process and
 * further calls do nothing, so the tests call it in child processes. A test first writes a
 * configuration directory, then sets ZOR_ENVDIR to it and then calls zuk_init. Where the local
 * cluster name matters, a scripted daemon has to be running and entered in zor.conf before that
 * call.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peers/vorn_peer.h"
#include "lib.table.h"
#include "test_support.h"
#include "zuk.h"
#include "zuk.init.h"

using testsupport::expectInChild;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// A configuration directory whose zor.conf holds the base keys the loader
// insists on plus the given lines.
struct ConfDir {
    // The directory belongs to this object, so the object must stay alive while a child reads the
    // file.
    TempDir dir;
    explicit ConfDir(const std::string &lines)
    {
        dir.write("zor.conf", "ZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_ENABLE_VOQ=N\n" + lines);
    }
    std::string path() const { return dir.path(); }
};

// The load-information daemon of one child: it names the local cluster
// (NULL: it cannot tell), and the configuration in dir points at it.
struct ClusterDaemon {
    std::unique_ptr<peers::VornPeer> peer;
    ClusterDaemon(const char *cluster, const TempDir &dir)
    {
        peers::VornFixture f;
        f.clusterName = cluster != NULL ? cluster : "";
        peer = std::make_unique<peers::VornPeer>(f);
        // An unknown cluster is more than an empty name: the peer is also told to answer request 4
        // with status 8.
        if (cluster == NULL) {
            peers::VornBehaviour noMaster;
            noMaster.status = 8;
            peer->behave(4, noMaster);
        }
        // The peer's port is known only once it runs, so its lines are added to the existing file,
        // keeping the base keys. ZOR_ENVDIR is set last, which is why this object must be built
        // before zuk_init is called.
        std::string text = testsupport::readFile(dir.file("zor.conf"));
        dir.write("zor.conf", text + peers::vornConfLines(peer->port()));
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
    }
};

// The result points into the table and is NULL for a row without a value, so it must not go into a
// std::string unchecked.
const char *zp(int r)
{
    return zukParams[r].paramValue;
}

}  // namespace

TEST(ZukInit, RowsBecomeGlobals)
{
    // expect holds addresses of globals. They are read in the child after zuk_init, where the new
    // values are; the parent's copies do not change.
    struct Case {
        std::string conf;
        std::vector<std::pair<const char *, const char *>> env;
        std::vector<std::pair<int *, int>> expect;
    };
    // Values out of range fall back to the default instead of failing: a connect timeout of -5
    // gives 10, but 0 is accepted as it stands. For the asked hosts 0, -4 and "lots" all give 512,
    // and for pack jobs "many" and -2 give 0. An unknown ZUK_MODE gives 1, the same as none.
    std::vector<Case> cases = {
        // Defaults when nothing is set.
        {"", {},
         {{&_zuk_conntimeout, 10}, {&_zuk_recvtimeout, 0}, {&_zuk_maxAskedHosts, 512}, {&zukMode_, 1},
          {&enableGaskol, 1}, {&yelmarRequeueJobDouble, 1}, {&skipErrorLine, 0}, {&maxJobsPerPack, 0},
          {&filterRecalledJobs, 0}, {&zukCommIntegrityCheck, 0}, {&zukDisplayYear, 0},
          {&zukGdDispProvisionTime, 0}, {&_zuk_nonPriviledgePort, 0}}},
        {"ZUK_API_CONNTIMEOUT=-5\nZUK_API_RECVTIMEOUT=-1\n", {},
         {{&_zuk_conntimeout, 10}, {&_zuk_recvtimeout, 0}}},
        {"ZUK_API_CONNTIMEOUT=0\nZUK_API_RECVTIMEOUT=30\n", {},
         {{&_zuk_conntimeout, 0}, {&_zuk_recvtimeout, 30}}},
        // The environment overrides the file.
        {"ZUK_API_CONNTIMEOUT=20\n", {{"ZUK_API_CONNTIMEOUT", "3"}}, {{&_zuk_conntimeout, 3}}},
        {"ZUK_MAX_ASKED_HOSTS_NUMBER=0\n", {}, {{&_zuk_maxAskedHosts, 512}}},
        {"ZUK_MAX_ASKED_HOSTS_NUMBER=-4\n", {}, {{&_zuk_maxAskedHosts, 512}}},
        {"ZUK_MAX_ASKED_HOSTS_NUMBER=lots\n", {}, {{&_zuk_maxAskedHosts, 512}}},
        {"ZUK_MAX_ASKED_HOSTS_NUMBER=100\n", {}, {{&_zuk_maxAskedHosts, 100}}},
        {"ZUK_MAX_PACK_JOBS=many\n", {}, {{&maxJobsPerPack, 0}}},
        {"ZUK_MAX_PACK_JOBS=-2\n", {}, {{&maxJobsPerPack, 0}}},
        {"ZUK_MAX_PACK_JOBS=7\n", {}, {{&maxJobsPerPack, 7}}},
        {"ZUK_PACK_GASKOL=n\nZUK_PACK_SKIP_ERROR=y\nZUK_FL_RECALLED_JOBS_HIDE=Y\n"
         "ZUK_YELMAR_REQUEUE_JOB_DOUBLE_COUNTING=N\n",
         {},
         {{&enableGaskol, 0}, {&skipErrorLine, 1}, {&filterRecalledJobs, 1}, {&yelmarRequeueJobDouble, 0}}},
        {"ZUK_MODE=QO\nZUK_COMM_INTEGRITY_CHECK=Yes\nZUK_DISPLAY_YEAR=y\nZUK_GD_DISP_PROVISION_TIME=Y\n", {},
         {{&zukMode_, 2}, {&zukCommIntegrityCheck, 1}, {&zukDisplayYear, 1}, {&zukGdDispProvisionTime, 1}}},
        {"ZUK_MODE=batch_qo\nZUK_COMM_INTEGRITY_CHECK=no\n", {},
         {{&zukMode_, 3}, {&zukCommIntegrityCheck, 0}}},
        {"ZUK_MODE=other\n", {}, {{&zukMode_, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        // ZUK_SHAREDIR is added to each case because zuk_init fails without it.
        ConfDir conf("ZUK_SHAREDIR=/share\n" + c.conf);
        expectInChild([&] {
            setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
            for (auto &e : c.env)
                setenv(e.first, e.second, 1);
            ASSERT_EQ(zuk_init("tarvo"), 0) << zuk_sysmsg();
            for (auto &e : c.expect)
                EXPECT_EQ(*e.first, e.second);
        });
    }
}

TEST(ZukInit, TableRowsAfterLoading)
{
    ConfDir conf("ZUK_SHAREDIR=/share\nZUK_RUV_DEFAULT_SMT=4\nZUK_TARVO_FORMAT=\"id user\"\n"
                 "ZUK_DISABLE_PACK_HCLOSE=y\n");
    expectInChild([&] {
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        // This key is not in the file, so finding it in the table shows that the environment also
        // fills rows the file leaves out.
        setenv("ZUK_QUERY_PORT", "6882", 1);
        ASSERT_EQ(zuk_init(NULL), 0);
        EXPECT_STREQ(zp(ZP_ZUK_SHAREDIR), "/share");
        EXPECT_STREQ(zp(ZP_ZUK_TARVO_FORMAT), "id user");
        EXPECT_STREQ(zp(ZP_ZUK_DISABLE_PACK_HCLOSE), "y");
        EXPECT_STREQ(zp(ZP_ZUK_QUERY_PORT), "6882");
        // The file sets this key to 4, yet its row ends up without a value.
        EXPECT_EQ(zp(ZP_ZUK_RUV_DEFAULT_SMT), nullptr);
        // Not set anywhere, so this is the default; the second child below shows that an explicit
        // N is kept.
        EXPECT_STREQ(zp(ZP_ZUK_TARVO_EXPAND_JOBID), "Y");
        // The variable must not remain in the environment, where programs started later would
        // inherit it. The failing calls further down check the same.
        EXPECT_EQ(getenv("ZUK_INTERNAL_DISABLE_PACK_ENV"), nullptr);
        EXPECT_EQ(zukerrno, 0);
        // Rows run from 0 to 102, and row 103 ends the table with a NULL name. Adding a row
        // changes these three checks.
        EXPECT_EQ(ZP_NROWS, 103);
        EXPECT_EQ(zukParams[103].paramName, nullptr);
        EXPECT_STREQ(zukParams[102].paramName, "ZUK_DISABLE_PACK_HCLOSE");
        // A second call does nothing.
        setenv("ZUK_SHAREDIR", "/elsewhere", 1);
        EXPECT_EQ(zuk_init("tarvo"), 0);
        EXPECT_STREQ(zp(ZP_ZUK_SHAREDIR), "/share");
    });
    ConfDir keep("ZUK_SHAREDIR=/share\nZUK_TARVO_EXPAND_JOBID=N\n");
    expectInChild([&] {
        setenv("ZOR_ENVDIR", keep.path().c_str(), 1);
        ASSERT_EQ(zuk_init("tarvo"), 0);
        EXPECT_STREQ(zp(ZP_ZUK_TARVO_EXPAND_JOBID), "N");
    });
}

TEST(ZukInit, MissingShareDirFailsAndALaterCallStartsAgain)
{
    ConfDir conf("ZUK_API_CONNTIMEOUT=4\n");
    // Both calls run in one child on purpose: a failed first load must not count as done.
    expectInChild([&] {
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        EXPECT_EQ(zuk_init("tarvo"), -1);
        EXPECT_EQ(zukerrno, ZUKE_NO_ENV);
        EXPECT_STREQ(zuk_sysmsg(), "ZUK_SHAREDIR not defined");
        EXPECT_EQ(getenv("ZUK_INTERNAL_DISABLE_PACK_ENV"), nullptr);
        setenv("ZUK_SHAREDIR", "/share", 1);
        EXPECT_EQ(zuk_init("tarvo"), 0) << zuk_sysmsg();
        EXPECT_STREQ(zp(ZP_ZUK_SHAREDIR), "/share");
        // The value from the file is there too, so the second call gave a complete table and not
        // just the missing row.
        EXPECT_STREQ(zp(ZP_ZUK_API_CONNTIMEOUT), "4");
    });
}

TEST(ZukInit, MissingConfigurationFileFailsWithTheBaseError)
{
    TempDir empty;
    expectInChild([&] {
        setenv("ZOR_ENVDIR", empty.path().c_str(), 1);
        // Set so that the missing file is the one thing that can fail.
        setenv("ZUK_SHAREDIR", "/share", 1);
        EXPECT_EQ(zuk_init("tarvo"), -1);
        // The error has two levels: zukerrno says that the base library failed, and zoerrno holds
        // the actual cause.
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        EXPECT_EQ(zoerrno, ZOE_NO_CONFFILE);
        EXPECT_EQ(getenv("ZUK_INTERNAL_DISABLE_PACK_ENV"), nullptr);
    });
}

TEST(ZukInit, EmbeddedCommandsRefusedInsideForwardedJobs)
{
    ConfDir conf("ZUK_SHAREDIR=/share\nZOR_VX=broker\n");
    // A refusal needs three things together: the last part of the path is ploven or urmaf, the
    // local cluster is known and differs from ZOR_VX, and ZOR_VX_CLUSTER is set. Its value does
    // not matter, as "anything" is refused too. Each of the other four rows breaks one of these
    // conditions.
    struct {
        const char *app;
        const char *cluster;
        const char *fromJob;
        int rc;
    } cases[] = {
        {"/opt/bin/ploven", "exec1", "broker", -1},   // execution cluster, inside a job
        {"urmaf", "exec1", "anything", -1},
        {"/opt/bin/ploven", "broker", "broker", 0},   // the broker itself
        {"/opt/bin/ploven", "exec1", NULL, 0},        // not inside a forwarded job
        {"/opt/bin/tarvo", "exec1", "broker", 0},     // not an embedded command
        {"/opt/bin/ploven", NULL, "broker", 0},       // cluster unknown: not an execution cluster
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.app);
        expectInChild([&] {
            // Made inside the child because ClusterDaemon adds its port to the file, so each case
            // needs its own copy.
            ConfDir mine("ZUK_SHAREDIR=/share\nZOR_VX=broker\n");
            ClusterDaemon daemon(c.cluster, mine.dir);
            if (c.fromJob != NULL)
                setenv("ZOR_VX_CLUSTER", c.fromJob, 1);
            EXPECT_EQ(zuk_init(c.app), c.rc);
            if (c.rc < 0) {
                EXPECT_EQ(zukerrno, ZUKE_EMBED_CMD);
                EXPECT_STREQ(zuk_sysmsg(), "This command cannot be embedded within mirt.");
            }
        });
    }
}

TEST(ZukInit, CommandLogIdentAndMask)
{
    // The file always sets ZOR_LOG_MASK to LOG_DEBUG. That is enough for tarvo and for a NULL
    // name, which logs as tozmek, but kormi writes debug lines only when ZUK_CMD_LOG_MASK asks for
    // them.
    struct {
        const char *app;
        const char *mask;      // ZUK_CMD_LOG_MASK, or NULL
        const char *logFile;   // expected file, NULL for none
        bool debugWritten;
    } cases[] = {
        {NULL, NULL, "tozmek.log.hostA.example.com", true},
        {"tarvo", NULL, "tarvo.log.hostA.example.com", true},
        {"kormi", NULL, "kormi.log.hostA.example.com", false},   // no mask: the default level
        {"kormi", "LOG_DEBUG", "kormi.log.hostA.example.com", true},
        {"tazik", NULL, NULL, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.app ? c.app : "(null)");
        TempDir logs;
        ConfDir conf("ZUK_SHAREDIR=/share\nZOR_LOG_MASK=LOG_DEBUG\nZUK_CMD_LOGDIR=" + logs.path() + "\n" +
                     (c.mask ? std::string("ZUK_CMD_LOG_MASK=") + c.mask + "\n" : ""));
        expectInChild([&] {
            setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
            ASSERT_EQ(zuk_init(c.app), 0);
            zo_syslog(LOG_DEBUG, "debug line");
            zo_syslog(LOG_ERR, "error line");
        });
        if (c.logFile == NULL) {
            // tazik leaves the directory empty: not even a log file without lines may appear.
            EXPECT_EQ(testsupport::run("ls " + testsupport::shellQuote(logs.path())), "");
            continue;
        }
        // Read in the parent after the child has ended, so the lines are already in the file.
        std::string text = testsupport::readFile(logs.file(c.logFile));
        EXPECT_NE(text.find("error line"), std::string::npos) << text;
        EXPECT_EQ(text.find("debug line") != std::string::npos, c.debugWritten) << text;
    }
}

TEST(ZukInit, NonPrivilegedPortsForAmbriskCommands)
{
    ConfDir conf("ZUK_SHAREDIR=/share\n");
    expectInChild([&] {
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        // The name has a suffix, so the check cannot be for one exact command name. Without such a
        // name the flag is 0, as the defaults table shows.
        ASSERT_EQ(zuk_init("AMBRISK_tool"), 0);
        EXPECT_EQ(_zuk_nonPriviledgePort, 1);
    });
}

TEST(ZukInit, ExceptionTableAndTheSubmissionUsageHandler)
{
    ConfDir conf("ZUK_SHAREDIR=/share\n");
    expectInChild([&] {
        // Before the table exists and with bad names.
        EXPECT_EQ(zuk_catch("X", NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_ZOLIB);
        setenv("ZOR_ENVDIR", conf.path().c_str(), 1);
        ASSERT_EQ(zuk_init("tarvo"), 0);
        EXPECT_EQ(zuk_catch(NULL, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(zuk_catch("", NULL), -1);

        // This entry was put there by zuk_init, not by the test.
        hEnt *ent = h_getEnt_(bExceptionTab, "ZUK_BAD_MIRTARGS");
        ASSERT_NE(ent, nullptr);
        auto *exc = (struct zukException *)ent->data;
        EXPECT_STREQ(exc->name, "ZUK_BAD_MIRTARGS");
        // With a message buffer the usage printer writes nothing and
        // returns, so the handler comes back.
        const char *msg = "bad -q";
        // The handler gets an array of two pointer-sized words: a number stored in the first and
        // the message in the second. The cast through intptr_t widens the number to pointer size.
        void *words[2] = {(void *)(intptr_t)0x40, (void *)msg};
        testing::internal::CaptureStderr();
        EXPECT_EQ(exc->handler(words), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        // Lambdas without a capture convert to plain function pointers, which is what zuk_catch
        // stores.
        auto one = [](void *) { return 1; };
        auto two = [](void *) { return 2; };
        int before = HTAB_NUM_ELEMENTS(bExceptionTab);
        EXPECT_EQ(zuk_catch("MINE", one), 0);
        EXPECT_EQ(zuk_catch("MINE", two), 0);
        // The second call for MINE replaced the handler in the existing entry: the table grew by
        // one, and the stored handler returns 2.
        EXPECT_EQ(HTAB_NUM_ELEMENTS(bExceptionTab), before + 1);
        exc = (struct zukException *)h_getEnt_(bExceptionTab, "MINE")->data;
        EXPECT_EQ(exc->handler(NULL), 2);
    });
}

TEST(ForwardingPredicates, BrokerExecutionClusterAndForwardedJobs)
{
    // embedded is 1 exactly where ZOR_VX_CLUSTER is set. The fifth row counts as yaskelm although
    // the local cluster is exec1, because ZOR_VX_CLUSTER names the broker; with "other" it does
    // not. If the cluster name cannot be had, two predicates return -1, so their result must not
    // be used as a plain truth value. forwarded needs ZUK_SUB_CLUSTER and a known local cluster
    // that is not an execution cluster.
    struct {
        const char *vx;          // ZOR_VX
        const char *cluster;     // local cluster name (NULL: unavailable)
        const char *vxCluster;   // ZOR_VX_CLUSTER
        const char *subCluster;  // ZUK_SUB_CLUSTER
        int embedded, yaskelm, execution, forwarded;
        const char *fromJob;
    } cases[] = {
        {NULL, "c1", NULL, "x", 0, 0, 0, 1, NULL},
        {NULL, "c1", "broker", NULL, 1, 0, 0, 0, NULL},
        {"broker", "broker", NULL, "x", 0, 1, 0, 1, NULL},
        {"broker", "exec1", NULL, "x", 0, 0, 1, 0, NULL},
        {"broker", "exec1", "broker", NULL, 1, 1, 1, 0, "broker"},
        {"broker", "exec1", "other", NULL, 1, 0, 1, 0, NULL},
        {"broker", NULL, "broker", "x", 1, -1, -1, 0, NULL},
    };
    // The cluster name is asked once per process: each case in a child.
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.vx ? c.vx : "-") + "/" + (c.cluster ? c.cluster : "-") + "/" +
                     (c.vxCluster ? c.vxCluster : "-"));
        expectInChild([&] {
        ConfDir conf("");
        ClusterDaemon daemon(c.cluster, conf.dir);
        // Written straight into the table, since zuk_init is not called here. The daemon must
        // already be running, because the predicates ask it for the cluster name.
        zukParams[ZP_ZOR_VX].paramValue = (char *)c.vx;
        ScopedEnv e1("ZOR_VX_CLUSTER", c.vxCluster);
        ScopedEnv e2("ZUK_SUB_CLUSTER", c.subCluster);
        EXPECT_EQ(isEmbCmdFromYKJob(), c.embedded);
        EXPECT_EQ(isServerYaskelm(), c.yaskelm);
        EXPECT_EQ(isServerGridExecutionCluster(), c.execution);
        EXPECT_EQ(isCmdFromFLForwardJob(), c.forwarded);
        if (c.fromJob == NULL)
            EXPECT_EQ(isCmdFromYKJob(), nullptr);
        else
            EXPECT_STREQ(isCmdFromYKJob(), c.fromJob);
        zukParams[ZP_ZOR_VX].paramValue = NULL;
        });
    }
}

TEST(ForwardingPredicates, HpcAllocationSwitch)
{
    // No child is used here, so the old value is put back at the end for the tests that follow in
    // this process.
    char *saved = zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue;
    const char *values[] = {"y", "Y", "yes", NULL};
    // The value has to be the single letter y or Y; "yes" counts as off, although
    // ZUK_COMM_INTEGRITY_CHECK accepts "Yes".
    int expect[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; i++) {
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = (char *)values[i];
        EXPECT_EQ(HPC_Allocation_configured(), expect[i]);
    }
    zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = saved;
}
