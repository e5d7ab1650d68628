#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "lib.id.h"
#include "lib.param.h"
#include "sleep_record.h"
#include "test_support.h"
#include "zo.h"

using testsupport::TempDir;
using testsupport::ScopedEnv;

namespace {

// The identity table and the retry count are set up once per process, so
// cases that need a fresh start run in a child, with that state as a new
// process has it.
bool inChild(const std::function<void()> &body)
{
    return testsupport::passesInChild([&] {
        idLib = idLibTable{};
        getpwnamRetrytimes = 3;
        getpwnamRetrytimesFirst = 1;
        body();
    });
}


// Sets a row of the base table for the life of the object.
class ScopedParam {
public:
    ScopedParam(const char *name, const char *value) : name_(name) { setConfParam(name, value); }
    ~ScopedParam() { setConfParam(name_, nullptr); }
private:
    const char *name_;
};

const char *const missingUser = "zo_no_such_user";
const uid_t missingUid = 3999999;

} // namespace

TEST(UserIdentity, RealAccountsAndMissingOnes)
{
    char buf[64];
    ASSERT_EQ(getZORUserByUid_(0, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "root");
    ASSERT_EQ(getZORUserByUid_(65534, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "nobody");
    zoerrno = 0;
    EXPECT_EQ(getZORUserByUid_(missingUid, buf, sizeof(buf)), -1);
    EXPECT_EQ(zoerrno, ZOE_BADUSER);
    EXPECT_STREQ(buf, "");

    ASSERT_EQ(getZORUser_(buf, sizeof(buf)), 0);
    std::string me = testsupport::run("id -un");
    EXPECT_EQ(std::string(buf) + "\n", me);

    uid_t uid = 12;
    ASSERT_EQ(getOSUid_("root", &uid), 0);
    EXPECT_EQ(uid, 0u);
    ASSERT_EQ(getOSUid_("nobody", &uid), 0);
    EXPECT_EQ(uid, 65534u);
    zoerrno = 0;
    EXPECT_EQ(getOSUid_(missingUser, &uid), -1);
    EXPECT_EQ(zoerrno, ZOE_BADUSER);
    EXPECT_EQ(uid, (uid_t)-1);
}

TEST(UserIdentity, ResultMustFitTheBuffer)
{
    struct Case {
        const char *what;
        std::function<int(char *, size_t)> call;
        size_t exact; // name length + 1
    } cases[] = {
        {"by name", [](char *b, size_t n) { return getZORUserByName_("alice", b, n); }, 6},
        {"by uid", [](char *b, size_t n) { return getZORUserByUid_(65534, b, n); }, 7},
        {"os name", [](char *b, size_t n) { return getOSUserName_("bob", b, n); }, 4},
        {"process user", [](char *b, size_t n) { return getZORUser_(b, n); },
         strlen(getpwuid(getuid())->pw_name) + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char buf[64];
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(c.call(buf, c.exact), 0);
        EXPECT_EQ(strlen(buf), c.exact - 1);
        memset(buf, 'x', sizeof(buf));
        zoerrno = 0;
        EXPECT_EQ(c.call(buf, c.exact - 1), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_STREQ(buf, "");
    }
}

TEST(UserIdentity, DomainQualifiedNames)
{
    char buf[64];
    {
        ScopedParam domains("ZOR_USER_DOMAIN", "CORP: dev: lab");
        struct {
            const char *cluster;
            const char *os;
        } cases[] = {
            {"corp\\alice", "alice"},
            {"LAB\\carol", "carol"},
            {"other\\alice", "other\\alice"},
            {"bob", "bob"},
            {"dev\\x\\y", "x\\y"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.cluster);
            ASSERT_EQ(getOSUserName_(c.cluster, buf, sizeof(buf)), 0);
            EXPECT_STREQ(buf, c.os);
            EXPECT_STREQ(stripDomainFromUsrName(c.cluster), c.os);
        }
        const char *name = "dev\\root";
        EXPECT_EQ(stripDomainFromUsrName(name), name + 4);
        EXPECT_EQ(domainInUsrDomain_("Dev"), 1);
        EXPECT_EQ(domainInUsrDomain_("de"), 0);
        EXPECT_EQ(domainInUsrDomain_(nullptr), 0);
        EXPECT_EQ(isUsrInUsrDomain_("lab\\x"), 1);
        EXPECT_EQ(isUsrInUsrDomain_("other\\x"), 0);

        uid_t uid = 1;
        ASSERT_EQ(getOSUid_("dev\\root", &uid), 0);
        EXPECT_EQ(uid, 0u);
        ASSERT_EQ(getOSUid_("dev\\nobody", &uid), 0);
        EXPECT_EQ(uid, 65534u);
        // The domain part is taken from the first 79 characters only.
        std::string longDomain(100, 'd');
        EXPECT_EQ(isUsrInUsrDomain_((longDomain + "\\x").c_str()), 0);
    }
    zoerrno = 0;
    EXPECT_EQ(getOSUserName_("corp\\alice", buf, sizeof(buf)), -1);
    EXPECT_EQ(zoerrno, ZOE_BADUSER);
    EXPECT_EQ(domainInUsrDomain_("corp"), 0);
    EXPECT_STREQ(stripDomainFromUsrName("corp\\alice"), "corp\\alice");
}

TEST(UserIdentity, ExecutionDomainQualifiesTheProcessUser)
{
    ScopedParam domains("ZOR_USER_DOMAIN", "CORP: dev: lab");
    const char *me = getpwuid(getuid())->pw_name;
    char buf[64];

    EXPECT_EQ(setUseDomainName_(2), ZOE_BAD_ARGS);
    EXPECT_EQ(keepDomain4BaseCmd, 0);
    EXPECT_EQ(setUseDomainName_(1), 0);
    {
        ScopedEnv exec("ZOR_EXECUTE_DOMAIN", "dev");
        ASSERT_EQ(getZORUser_(buf, sizeof(buf)), 0);
        EXPECT_EQ(std::string(buf), std::string("dev\\") + me);
        // domain, backslash, name and the terminator
        size_t exact = strlen(me) + 5;
        EXPECT_EQ(getZORUser_(buf, exact), 0);
        zoerrno = 0;
        EXPECT_EQ(getZORUser_(buf, exact - 1), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
    }
    {
        ScopedEnv exec("ZOR_EXECUTE_DOMAIN", "elsewhere");
        ASSERT_EQ(getZORUser_(buf, sizeof(buf)), 0);
        EXPECT_STREQ(buf, me);
    }
    EXPECT_EQ(setUseDomainName_(0), 1);
    {
        ScopedEnv exec("ZOR_EXECUTE_DOMAIN", "dev");
        ASSERT_EQ(getZORUser_(buf, sizeof(buf)), 0);
        EXPECT_STREQ(buf, me);
    }
}

TEST(UserIdentity, PluginFileDecidesOnceForTheProcess)
{
    enum Kind { NONE, FILE_MODE, SYMLINK };
    struct Case {
        const char *what;
        Kind kind;
        mode_t mode;
        uid_t owner;
        bool usable;
    } cases[] = {
        {"no plug-in file", NONE, 0, 0, true},
        {"root, 0644", FILE_MODE, 0644, 0, true},
        {"root, 0664", FILE_MODE, 0664, 0, false},
        {"root, 0646", FILE_MODE, 0646, 0, false},
        {"owned by nobody", FILE_MODE, 0644, 65534, false},
        {"symbolic link", SYMLINK, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string lib = dir.file(ID_LIB_NAME);
        if (c.kind == FILE_MODE) {
            testsupport::writeFile(lib, "not a library\n");
            ASSERT_EQ(chmod(lib.c_str(), c.mode), 0);
            ASSERT_EQ(chown(lib.c_str(), c.owner, 0), 0);
        } else if (c.kind == SYMLINK) {
            std::string target = dir.write("real.so", "x");
            ASSERT_EQ(chmod(target.c_str(), 0644), 0);
            ASSERT_EQ(symlink(target.c_str(), lib.c_str()), 0);
        }
        EXPECT_TRUE(inChild([&] {
            setConfParam("ZOR_SERVERDIR", dir.path().c_str());
            char buf[64];
            uid_t uid;
            for (int round = 0; round < 2; round++) {
                zoerrno = 0;
                int results[] = {
                    getZORUser_(buf, sizeof(buf)),
                    getZORUserByName_("root", buf, sizeof(buf)),
                    getZORUserByUid_(0, buf, sizeof(buf)),
                    getOSUserName_("root", buf, sizeof(buf)),
                    getOSUid_("root", &uid),
                };
                for (int r : results)
                    EXPECT_EQ(r, c.usable ? 0 : -1);
                EXPECT_EQ(zoerrno, c.usable ? 0 : ZOE_INTERNAL);
                EXPECT_EQ(idLib.initialised, 1);
                EXPECT_EQ(idLib.failed, c.usable ? 0 : 1);
                // A later fix of the file changes nothing in this process.
                unlink((dir.path() + "/" ID_LIB_NAME).c_str());
            }
        }));
    }
}

TEST(PasswdLookup, PlainReentrantAndDirectoryForms)
{
    uint32_t before = nPERF_Getpwzoruser;
    struct passwd *pw = getpwzoruser_("nobody");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->pw_uid, 65534u);
    EXPECT_EQ(nPERF_Getpwzoruser, before + 1);

    zoerrno = 0;
    EXPECT_EQ(getpwzoruser_(missingUser), nullptr);
    EXPECT_EQ(zoerrno, ZOE_BADUSER);
    // A name that does not fit 39 characters cannot be mapped.
    std::string longName(40, 'u');
    zoerrno = 0;
    EXPECT_EQ(getpwzoruser_(longName.c_str()), nullptr);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
    EXPECT_EQ(getpwzoruser_r(longName.c_str()), nullptr);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);

    before = nPERF_Getpwzoruser;
    struct passwd *copy = getpwzoruser_r("nobody");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(nPERF_Getpwzoruser, before + 1);
    EXPECT_STREQ(copy->pw_name, "nobody");
    EXPECT_EQ(copy->pw_uid, 65534u);
    EXPECT_EQ(copy->pw_gid, 65534u);
    EXPECT_EQ(copy->pw_dir, nullptr);
    // The copy is the caller's: a later lookup does not touch it.
    ASSERT_NE(getpwzoruser_("root"), nullptr);
    EXPECT_STREQ(copy->pw_name, "nobody");
    freepw(copy);

    zoerrno = ZOE_EOF;
    EXPECT_EQ(getpwzoruser_r(missingUser), nullptr);
    EXPECT_EQ(zoerrno, ZOE_EOF);

    before = nPERF_Getpwzoruser;
    pw = getpwdirzoruser_("root");
    ASSERT_NE(pw, nullptr);
    EXPECT_STREQ(pw->pw_dir, getpwnam("root")->pw_dir);
    zoerrno = 0;
    EXPECT_EQ(getpwdirzoruser_(missingUser), nullptr);
    EXPECT_EQ(zoerrno, ZOE_BADUSER);
    EXPECT_EQ(nPERF_Getpwzoruser, before);

    ASSERT_NE(getpwnamEnforceRetry("root"), nullptr);
    EXPECT_EQ(getpwnamEnforceRetry(missingUser), nullptr);
    struct group *gr = getgrnamEnforceRetry("root");
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->gr_gid, 0u);
    EXPECT_EQ(getgrnamEnforceRetry(missingUser), nullptr);

    EXPECT_EQ(duppw(nullptr), nullptr);
    freepw(nullptr);
}

struct RetryCase {
    const char *label;   // the test's name: what the case is about
    const char *setting; // ZOR_GETPWNAM_RETRY, or NULL when unset
    const char *name;
    int lookups;         // calls of getpwzoruser_
    bool found;
};

class PasswdRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(PasswdRetry, TriesAndSleeps)
{
    const RetryCase c = GetParam();
    EXPECT_TRUE(inChild([&] {
        if (c.setting)
            setConfParam("ZOR_GETPWNAM_RETRY", c.setting);
        uint32_t before = nPERF_Getpwzoruser;
        sleeps::Record rec;
        struct passwd *pw = my_getpwnamRetry(c.name, "test");
        EXPECT_EQ(pw != nullptr, c.found);
        EXPECT_EQ(nPERF_Getpwzoruser - before, (uint32_t)c.lookups);
        // One second between tries.
        EXPECT_EQ(rec.slept(), std::vector<long>((size_t)(c.lookups - 1), 1000));
        // The setting is read once: a new value is ignored.
        setConfParam("ZOR_GETPWNAM_RETRY", "0");
        before = nPERF_Getpwzoruser;
        my_getpwnamRetry(c.name, "test");
        EXPECT_EQ(nPERF_Getpwzoruser - before, (uint32_t)c.lookups);
    }));
}

INSTANTIATE_TEST_SUITE_P(Settings, PasswdRetry, ::testing::Values(
    RetryCase{"NoRetry", "0", missingUser, 1, false},
    RetryCase{"OneRetry", "1", missingUser, 2, false},
    RetryCase{"UnsetMeansThree", nullptr, missingUser, 4, false},
    RetryCase{"NegativeMeansThree", "-1", missingUser, 4, false},
    RetryCase{"NotANumberMeansThree", "two", missingUser, 4, false},
    RetryCase{"FoundAtOnce", nullptr, "root", 1, true}),
    [](const ::testing::TestParamInfo<RetryCase> &info) { return std::string(info.param.label); });
