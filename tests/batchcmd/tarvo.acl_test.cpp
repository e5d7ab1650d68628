// Access control over job events: the loaded file, the checks and the
// decision by access mode.
#include <gtest/gtest.h>

#include <string>

#include "tarvo.h"
#include "tarvo.acl.h"
#include "test_support.h"

namespace {

const std::string fixture = std::string(TEST_DATA_DIR) + "/acl/acl.json";

struct Loaded {
    Loaded()
    {
        cleanupACL();
        EXPECT_EQ(readACLInfo(fixture.c_str()), 0);
    }
    ~Loaded() { cleanupACL(); }
};

char *s(const char *t)
{
    return const_cast<char *>(t);
}

TEST(AccessControl, FixtureIsPlainJson)
{
    int status = -1;
    testsupport::run("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + testsupport::shellQuote(fixture),
                     &status);
    EXPECT_EQ(status, 0);
}

TEST(AccessControl, DecisionByMode)
{
    Loaded l;
    struct aclJobDesc job = {s("alice"), s(""), s("normal")};
    struct {
        const char *user;
        int flags;
        int byMode[7];
    } cases[] = {
        {"alice", 0, {2, 2, 2, 2, 2, 2, 0}},
        {"bob", 0, {2, 2, 2, 1, 0, 1, 0}},    // same group, no rights
        {"dave", 0, {2, 1, 0, 0, 0, 1, 0}},   // a stranger
        {"gadmin", 0, {2, 2, 2, 1, 0, 1, 0}}, // group admin, test not enabled
        {"gadmin", 0x4, {2, 2, 2, 2, 2, 2, 0}},
        {"qa2", 0, {2, 1, 0, 0, 0, 1, 0}},
        {"qa2", 0x2, {2, 2, 2, 2, 2, 2, 0}},
        {"root", 0x6, {2, 1, 0, 0, 0, 1, 0}},
        {"root", 0x1, {2, 2, 2, 2, 2, 2, 0}},
    };
    for (auto &c : cases)
        for (int mode = 0; mode < 7; mode++)
            EXPECT_EQ(aclCheckJobEvent(&job, c.user, mode, c.flags), c.byMode[mode])
                << c.user << " flags " << c.flags << " mode " << mode;
}

TEST(AccessControl, ChecksFollowTheTables)
{
    Loaded l;
    // The first of a repeated name stays.
    ASSERT_NE(getUserInfo("alice"), nullptr);
    EXPECT_EQ(getUserInfo("alice")->userIndex, 1);
    struct aclJobDesc normal = {s("alice"), NULL, s("normal")};
    EXPECT_EQ(isAclQueAdmin(&normal, "qa1"), 1);
    EXPECT_EQ(isAclQueAdmin(&normal, "dave"), 0);
    EXPECT_EQ(isAclQueAdmin(&normal, "qa"), 0);

    // "all users" counts only where the queue test is enabled.
    struct aclJobDesc open = {s("alice"), NULL, s("open")};
    EXPECT_EQ(aclCheckJobEvent(&open, "dave", 2, 0), 0);
    EXPECT_EQ(aclCheckJobEvent(&open, "dave", 2, 0x2), 2);
    EXPECT_EQ(aclCheckJobEvent(&open, "nobody", 2, 0x2), 2);

    // A named group tests the user's index in its members; without one the
    // owner's and the user's groups are compared.
    struct aclJobDesc inB = {s("alice"), s("grpB"), s("normal")};
    EXPECT_EQ(isSameGroup(&inB, "carol"), 1);
    EXPECT_EQ(isSameGroup(&inB, "bob"), 0);
    EXPECT_EQ(isSameGroup(&normal, "bob"), 1);
    EXPECT_EQ(isSameGroup(&normal, "carol"), 0);
    EXPECT_EQ(isSameGroup(&normal, "nobody"), 0);

    // The first rights word of a repeated administrator stays.
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("grpA"), getUserInfo("gadmin"), 1), 1);
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("grpA"), getUserInfo("gadmin"), 4), 0);
    EXPECT_EQ(checkUserGroupAdminRight(getUserInfo("grpA"), getUserInfo("gadmin"), 0), 1);
    EXPECT_EQ(isUserGroupAdminEX(&normal, "gadmin"), 1);
    struct aclJobDesc aGroup = {s("alice"), s("grpA"), s("normal")};
    EXPECT_EQ(isUserGroupAdminEX(&aGroup, "gadmin"), 1);
    EXPECT_EQ(isUserGroupAdminEX(&inB, "gadmin"), 0);

    // Two admin slots, one name: the empty slot matches nobody.
    EXPECT_EQ(aclInfo->nAdmin, 2);
    EXPECT_EQ(isClusterAdmin("root"), 1);
    EXPECT_EQ(isClusterAdmin(""), 0);

    cleanupACL();
    EXPECT_EQ(getUserInfo("alice"), nullptr);
    EXPECT_EQ(isSameGroup(&normal, "bob"), 0);
    EXPECT_EQ(isAclQueAdmin(&normal, "qa1"), 0);
    EXPECT_EQ(isAclQueAdmin(&open, "dave"), 0);
    EXPECT_EQ(isUserGroupAdminEX(&normal, "gadmin"), 0);
    EXPECT_EQ(isClusterAdmin("root"), 0);
    EXPECT_EQ(aclCheckAdminRights(&open, "qa1", 0), 0);
    EXPECT_EQ(aclCheckJobEvent(&normal, "bob", 3, 0x7), 0);
}

TEST(AccessControl, FailedLoads)
{
    cleanupACL();
    testsupport::TempDir dir;
    std::string partial = dir.file("partial.json");
    testsupport::writeFile(partial, "{\"users\": [{\"name\": \"eve\", \"userIndex\": 7, \"ancestors\": [], "
                                    "\"descendants\": [], \"parents\": [], \"admins\": []}]}");
    // Users read before the missing key stay usable.
    EXPECT_EQ(readACLInfo(partial.c_str()), -1);
    ASSERT_NE(getUserInfo("eve"), nullptr);
    EXPECT_EQ(getUserInfo("eve")->userIndex, 7);
    cleanupACL();

    std::string empty = dir.file("empty.json"), bad = dir.file("bad.json"), noName = dir.file("noname.json");
    testsupport::writeFile(empty, "");
    testsupport::writeFile(bad, "{\"users\": [");
    testsupport::writeFile(noName, "{\"users\": [{\"userIndex\": 1}], \"queues\": [], "
                                   "\"clusterAdmins\": {\"nAdmin\": 0}}");
    std::string longPath(1025, 'x');
    for (const std::string &p : {empty, bad, noName, dir.file("missing.json"), longPath})
        EXPECT_EQ(readACLInfo(p.c_str()), -1) << p;
    EXPECT_EQ(getUserInfo("eve"), nullptr);
    cleanupACL();
}

} // namespace
