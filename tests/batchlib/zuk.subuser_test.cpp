#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/log_capture.h"
#include "identity_refusal.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "peers/kdc_peer.h"
#include "peers/batchd_param_text.h"
#include "peers/batchd_peer.h"
#include "spool_host.h"
#include "test_support.h"
#include "transport_support.h"
#include "zuk.subuser.h"

using spoolhost::inSpoolHostChild;
using testsupport::expectInChild;
using testsupport::TempDir;

TEST(AcctMap, MappingLines)
{
    struct Case {
        const char *line;
        int result;
        const char *host, *users, *direction;
    } cases[] = {
        {"hostA \"u1 u2  \"", 0, "hostA", "u1 u2", nullptr},
        {"hostA \"  u1\"   ", 0, "hostA", "u1", nullptr},
        {"hostB u3 send", 0, "hostB", "u3", "send"},
        {"hostC\tu4 recv", 0, "hostC", "u4", "recv"},
        {"hostD \"u5 u6", -1, nullptr, nullptr, nullptr},
        {"hostE", -1, nullptr, nullptr, nullptr},
        {"hostF u7 both", -1, nullptr, nullptr, nullptr},
        {"hostG \"  \"", -1, nullptr, nullptr, nullptr},
        {"hostH \"u8\"x", -1, nullptr, nullptr, nullptr},
        {"ho\"st u9", -1, nullptr, nullptr, nullptr},
        {"hostI u\"9", -1, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        char *host = nullptr, *users = nullptr, *dir = nullptr;
        ASSERT_EQ(zuk_parseAcctMappingLine(c.line, &host, &users, &dir), c.result) << c.line;
        if (c.result == 0) {
            EXPECT_STREQ(host, c.host) << c.line;
            EXPECT_STREQ(users, c.users) << c.line;
            EXPECT_STREQ(dir, c.direction) << c.line;
        }
        free(host);
        free(users);
        free(dir);
    }
    EXPECT_EQ(zuk_parseAcctMappingLine(nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(AcctMap, FileOfTheUsersHome)
{
    inSpoolHostChild([] {
        TempDir home;
        testsupport::writeFile("/etc/passwd", "root:x:0:0::/root:/bin/sh\nu:x:1234:1234::" + home.path() +
                                                  ":/bin/sh\n");
        int memFailed = 0;
        EXPECT_EQ(acctMapGet(&memFailed, "u"), nullptr) << "no file";
        std::string file = home.write(".zorhosts", "hostA \"u1 u2  \"\n\nhostB u3 send\nhostC u4 recv\n"
                                                   "hostD +\nbad\n");
        chmod(file.c_str(), 0600);
        char *map = acctMapGet(&memFailed, "u");
        ASSERT_NE(map, nullptr);
        EXPECT_STREQ(map, "hostA u1,u2 hostB u3 ");
        free(map);
        chmod(file.c_str(), 0644);
        StderrLog log;
        EXPECT_EQ(acctMapGet(&memFailed, "u"), nullptr);
        EXPECT_NE(log.text().find("acctMapGet(): Permissions on .zorhosts incorrect."), std::string::npos);
        EXPECT_EQ(memFailed, 0);
    });
}

TEST(ShellLimits, UnsetSlotsFromTheShell)
{
    struct Case {
        int64_t bytes;
        int exponent;
        int64_t result;
    } cases[] = {
        {1000000, 1, 977}, {1024, 1, 1}, {1025, 0, 2}, {1025, -1, 2}, {(int64_t)1 << 40, 3, 1024},
        {((int64_t)1 << 40) + 1, 3, 1025}, {5, 7, 1}, {0x7fffffffffffffffLL, 1, -1}, {0, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convertRlimit(c.bytes, c.exponent), c.result) << c.bytes << " " << c.exponent;
    expectInChild([] {
        struct rlimit fsize = {1000000, 1000000}, stack = {8 << 20, 8 << 20}, cpu = {100, 100};
        struct rlimit data = {RLIM_INFINITY, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fsize), 0);
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &stack), 0);
        ASSERT_EQ(setrlimit(RLIMIT_CPU, &cpu), 0);
        ASSERT_EQ(setrlimit(RLIMIT_DATA, &data), 0);
        unifiedUnit = 2;
        int lim[ZUK_RLIM_NLIMITS];
        int64_t lim64[ZUK_RLIM_NLIMITS];
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            lim[i] = -1, lim64[i] = -1;
        lim[4] = 7;
        ASSERT_EQ(getUserShellLimits(lim, lim64), 0);
        EXPECT_EQ(lim[1], 977) << "kilobytes, rounded up";
        EXPECT_EQ(lim[3], 8) << "the configured unit";
        EXPECT_EQ(lim[0], 100);
        EXPECT_EQ(lim[2], -1) << "unlimited";
        EXPECT_EQ(lim[4], 7) << "already set";
        EXPECT_EQ(lim[9], -1) << "never from the shell";
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            EXPECT_EQ(lim64[i], -1) << i;
    });
}

// A spool directory that everybody may write in, in a directory that
// everybody may search.
static std::string openSpool(const TempDir &t)
{
    chmod(t.path().c_str(), 0755);
    std::string spool = t.file("spool");
    EXPECT_EQ(mkdir(spool.c_str(), 01777), 0);
    chmod(spool.c_str(), 01777);
    return spool;
}

// A submission whose effective identity is root and whose real one is
// nobody: the copy and the removal are done as nobody.
TEST(UserSpool, CopiesAndRemovesAsTheRealUser)
{
    inSpoolHostChild([] {
        TempDir t;
        std::string spool = openSpool(t);
        spoolhost::SpoolCluster cluster(spool);
        spoolhost::startClock();
        std::string open = t.write("open.sh", "open\n");
        chmod(open.c_str(), 0644);
        std::string rootOnly = t.write("secret.sh", "secret\n");
        chmod(rootOnly.c_str(), 0600);
        ASSERT_EQ(setresuid(65534, 0, 0), 0);

        spoolFileInfoStruct *r = chUserCopySpoolFile((char *)open.c_str(), ZUK_SPOOL_INPUT_FILE);
        ASSERT_NE(r, nullptr) << zukerrno;
        std::string copy = r->spoolFilePath;
        EXPECT_EQ(testsupport::readFile(copy), "open\n");
        struct stat st;
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);

        zukerrno = 0;
        EXPECT_EQ(chUserCopySpoolFile((char *)rootOnly.c_str(), ZUK_SPOOL_INPUT_FILE), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);

        EXPECT_EQ(chUserRemoveSpoolFile((char *)"a.x", (char *)copy.c_str()), 0);
        EXPECT_NE(access(copy.substr(0, copy.rfind('/')).c_str(), F_OK), 0) << "the per-job directory";
    });
}

// A spool child that cannot take the real identity copies and removes
// nothing: the call fails with a system-call error and the files stay.
TEST(UserSpool, ChildThatCannotTakeTheRealIdsTouchesNothing)
{
    inSpoolHostChild([] {
        TempDir t;
        std::string spool = openSpool(t);
        spoolhost::SpoolCluster cluster(spool);
        spoolhost::startClock();
        std::string job = t.write("job.sh", "job\n");
        chmod(job.c_str(), 0644);
        ASSERT_EQ(mkdir(t.file("a.x.a.x.999.7").c_str(), 0755), 0);
        std::string spooled = t.write("a.x.a.x.999.7/job.sh", "x");
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        refuseIdentityChanges();

        zukerrno = 0;
        EXPECT_EQ(chUserCopySpoolFile((char *)job.c_str(), ZUK_SPOOL_INPUT_FILE), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
        EXPECT_NE(access((spool + "/zor_indir").c_str(), F_OK), 0) << "nothing was made in the spool";
        zukerrno = 0;
        EXPECT_EQ(chUserRemoveSpoolFile((char *)"a.x", (char *)spooled.c_str()), -1);
        EXPECT_EQ(zukerrno, ZUKE_SYS_CALL);
        EXPECT_EQ(testsupport::readFile(spooled), "x");
    });
}

TEST(UserSpool, DefaultSpoolDirectorySwitch)
{
    expectInChild([] {
        peers::BatchdPeer peer;
        peers::setParamRowText(20, "/spool");
        peer.push(peers::paramInfoAnswer(34, {}));
        transport::Conf conf(transport::portLine("ZUK_KVD_PORT", peer.port()) +
                             "ZUK_DISABLE_DEFAULT_SPOOL_DIR=Y\n");
        conf.start();
        EXPECT_EQ(isDefSpoolDirDisable(), 0) << "a job spool directory is configured";
        peers::setParamRowText(20, "");
        peer.push(peers::paramInfoAnswer(34, {}));
        EXPECT_EQ(isDefSpoolDirDisable(), 1);
        char *dir = getDefaultSpoolDir();
        const char *cluster = zo_getclustername();
        if (cluster != nullptr) {
            EXPECT_STREQ(dir, ("/share/" + std::string(cluster)).c_str());
        }
    });
}

// ---- getUserInfo ------------------------------------------------------------

namespace {

// A site with the master submission program, run as "mervot" exists; the
// user nobody has a home with an account map; the process is set-user-id
// root on behalf of nobody, in a directory only nobody may enter.
struct UserInfoSite {
    TempDir server, tmp, home, work;
    UserInfoSite()
    {
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.path().c_str());
        zukParams[ZP_ZOR_SERVERDIR].paramValue = strdup(server.path().c_str());
        zoTmpDir_ = strdup(tmp.path().c_str());
        chmod(tmp.path().c_str(), 01777);
        chmod(home.path().c_str(), 0755);
        chmod(server.path().c_str(), 0755);
        testsupport::writeFile("/etc/passwd", "root:x:0:0::/nonexistent:/bin/sh\nnobody:x:65534:65534::" +
                                                  home.path() + ":/bin/sh\n");
        testsupport::writeFile("/etc/group", "root:x:0:\nnogroup:x:65534:\n");
        std::string map = home.write(".zorhosts", "hostA \"u1 u2\"\n");
        chown(map.c_str(), 65534, 65534);
        chmod(map.c_str(), 0600);
        chown(work.path().c_str(), 65534, 65534);
        chmod(work.path().c_str(), 0700);
        std::string mervot = server.write("mervot", "#!/bin/sh\n");
        chmod(mervot.c_str(), 0755);
        std::string gaskol = server.write("gaskol", "#!/bin/sh\nid -u > " + tmp.file("ran") +
                                                        "\nprintf 'site words'\n");
        chmod(gaskol.c_str(), 0755);
        chdir(work.path().c_str());
        setenv("PWD", work.path().c_str(), 1);
    }
};

struct submit blankSubmit()
{
    struct submit r;
    memset(&r, 0, sizeof(r));
    return r;
}

}  // namespace

TEST(UserInfo, SameIdsReadHereWithoutAChild)
{
    inSpoolHostChild([] {
        UserInfoSite site;
        unlink(site.server.file("mervot").c_str());
        // Nobody for good, in a child of its own: this process stays root
        // to remove the site's directories afterwards.
        expectInChild([&] {
            ASSERT_EQ(setresgid(65534, 65534, 65534), 0);
            ASSERT_EQ(setresuid(65534, 65534, 65534), 0);
            struct submit sub = blankSubmit();
            struct submitReq req;
            memset(&req, 0, sizeof(req));
            ASSERT_EQ(getUserInfo(&req, &sub), 0) << zukerrno;
            EXPECT_STREQ(req.cwd, site.work.path().c_str());
            EXPECT_STREQ(req.subcwd, site.work.path().c_str());
            EXPECT_STREQ(useracctmap, "hostA u1,u2 ");
            EXPECT_NE(access(site.tmp.file("ran").c_str(), F_OK), 0) << "no site program";
            free(req.cwd);
            free(req.subcwd);
        });
    });
}

TEST(UserInfo, ChildUnderTheRealIdsRunsTheSitePrograms)
{
    inSpoolHostChild([] {
        UserInfoSite site;
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        struct submit sub = blankSubmit();
        struct submitReq req;
        memset(&req, 0, sizeof(req));
        req.cwd = (char *)calloc(1, 16);   // whatever the caller had there is replaced
        ASSERT_EQ(getUserInfo(&req, &sub), 0) << zukerrno;
        EXPECT_STREQ(req.cwd, site.work.path().c_str());
        EXPECT_STREQ(req.subcwd, site.work.path().c_str());
        EXPECT_STREQ(useracctmap, "hostA u1,u2 ");
        EXPECT_EQ(testsupport::readFile(site.tmp.file("ran")), "65534\n");
        ASSERT_NE(ed.data, nullptr);
        EXPECT_EQ(std::string(ed.data, (size_t)ed.len), "site words");

        // A pack job without the master program takes the directory found.
        packMode = 1;
        enableGaskol = 0;
        chdir("/");
        free(req.subcwd);
        req.subcwd = nullptr;
        ASSERT_EQ(getUserInfo(&req, &sub), 0);
        EXPECT_STREQ(req.subcwd, site.work.path().c_str());
        packMode = 0;
        free(req.cwd);
        free(req.subcwd);
    });
}

TEST(UserInfo, ChildThatCannotTakeTheRealIdsFails)
{
    inSpoolHostChild([] {
        UserInfoSite site;
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        refuseIdentityChanges();
        struct submit sub = blankSubmit();
        struct submitReq req;
        memset(&req, 0, sizeof(req));
        zukerrno = 0;
        EXPECT_EQ(getUserInfo(&req, &sub), -1);
        EXPECT_EQ(zukerrno, ZUKE_SETUID_FAILED);
        EXPECT_NE(access(site.tmp.file("ran").c_str(), F_OK), 0) << "nothing ran";
        free(req.cwd);
        free(req.subcwd);
    });
}

// The ticket of the submitting user's cache, for the request; none without
// one, and the submission goes on.
TEST(UserInfo, ForwardableTicket)
{
    expectInChild([] {
        peers::Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_TRUE(kdc.kinit("cc", "-l 5m"));
        setenv("KRB5CCNAME", kdc.cache("cc").c_str(), 1);
        struct lenData t = {7, nullptr};
        EXPECT_EQ(getUserTGT(&t), 0);
        ASSERT_GT(t.len, 0);
        std::string copy = kdc.dir().write("copy", std::string(t.data, (size_t)t.len));
        free(t.data);
        EXPECT_NE(kdc.klist("FILE:" + copy).find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos);
        setenv("KRB5CCNAME", kdc.cache("none").c_str(), 1);
        EXPECT_EQ(getUserTGT(&t), 0);
        EXPECT_EQ(t.len, 0);
        EXPECT_EQ(t.data, nullptr);
        krb5_unload();
    });
}
