#include <gtest/gtest.h>

#include <pwd.h>
#include <time.h>

#include <set>
#include <sstream>
#include <string>

#include "lib.pwcache.h"
#include "lib.table.h"
#include "test_support.h"
#include "zo.h"

namespace {

const char *const missingUser = "zo_no_such_user";

struct userCacheEntry *recordOf(const char *osName)
{
    hEnt *ent = initFlag ? h_getEnt_(&userCache, osName) : nullptr;
    return ent ? static_cast<struct userCacheEntry *>(ent->data) : nullptr;
}

// Makes sure name has a cache record and returns it.
struct userCacheEntry *cached(const char *name)
{
    getpwzoruserEnh(name);
    return recordOf(name);
}

} // namespace

TEST(PasswdCache, LifetimesOfFoundAndMissingAccounts)
{
    struct Case {
        const char *name;
        int age;        // seconds since the record was refreshed
        bool lookedUp;  // a passwd lookup is made
    } cases[] = {
        {"root", 86399, false},
        {"root", 86400, true},
        {"nobody", 0, false},
        {missingUser, 59, false},
        {missingUser, 60, true},
        {missingUser, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " aged " + std::to_string(c.age));
        struct userCacheEntry *rec = cached(c.name);
        ASSERT_NE(rec, nullptr);
        bool found = getpwnam(c.name) != nullptr;
        ASSERT_EQ(rec->account != nullptr, found);
        struct passwd *pw;
        uint32_t lookups;
        time_t start;
        // Retried when the clock ticks in between, which would shift the age.
        for (int tries = 0; tries < 3; tries++) {
            start = time(nullptr);
            rec->refreshed = start - c.age;
            uint32_t before = nPERF_Getpwzoruser;
            zoerrno = ZOE_EOF;
            pw = getpwzoruserEnh(c.name);
            lookups = nPERF_Getpwzoruser - before;
            if (time(nullptr) == start)
                break;
        }
        EXPECT_EQ(recordOf(c.name), rec);
        EXPECT_EQ(pw != nullptr, found);
        if (c.lookedUp) {
            EXPECT_EQ(lookups, 2u); // the cached call and getpwzoruser_
            EXPECT_GE(rec->refreshed, start);
            EXPECT_EQ(zoerrno, found ? ZOE_EOF : ZOE_BADUSER);
            if (found) {
                EXPECT_NE(pw, rec->account); // the system's own record
            }
        } else {
            EXPECT_EQ(lookups, 1u);
            EXPECT_EQ(rec->refreshed, start - c.age);
            EXPECT_EQ(zoerrno, ZOE_EOF);
            if (found) {
                EXPECT_EQ(pw, rec->account);
            }
        }
        if (found) {
            struct passwd *sys = getpwnam(c.name);
            EXPECT_STREQ(rec->account->pw_name, sys->pw_name);
            EXPECT_STREQ(rec->account->pw_dir, sys->pw_dir);
            EXPECT_EQ(rec->account->pw_uid, sys->pw_uid);
            EXPECT_EQ(rec->account->pw_gid, sys->pw_gid);
        }
    }
}

TEST(PasswdCache, UnmappableNameAddsNothing)
{
    getpwzoruserEnh("root");
    int entries = userCache.numEnts;
    zoerrno = 0;
    // A domain-qualified name while no user domain is configured.
    EXPECT_EQ(getpwzoruserEnh("corp\\alice"), nullptr);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
    std::string longName(40, 'u');
    EXPECT_EQ(getpwzoruserEnh(longName.c_str()), nullptr);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
    EXPECT_EQ(userCache.numEnts, entries);
    EXPECT_EQ(recordOf("corp\\alice"), nullptr);
}

TEST(PasswdCache, PreloadHoldsEveryAccount)
{
    std::set<std::string> names;
    std::istringstream in(testsupport::run("getent passwd | cut -d: -f1"));
    for (std::string line; std::getline(in, line);)
        names.insert(line);
    ASSERT_FALSE(names.empty());

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first fill" : "rebuild");
        cached(missingUser);
        ASSERT_EQ(initUserTable(), 0);
        EXPECT_EQ(userCache.numEnts, (int)names.size());
        EXPECT_EQ(recordOf(missingUser), nullptr);
        for (const std::string &name : names) {
            struct userCacheEntry *rec = recordOf(name.c_str());
            ASSERT_NE(rec, nullptr) << name;
            ASSERT_NE(rec->account, nullptr) << name;
            EXPECT_EQ(rec->account->pw_uid, getpwnam(name.c_str())->pw_uid);
        }
        uint32_t before = nPERF_Getpwzoruser;
        struct passwd *pw = getpwzoruserEnh("root");
        EXPECT_EQ(nPERF_Getpwzoruser - before, 1u);
        EXPECT_EQ(pw, recordOf("root")->account);
    }
}

TEST(PasswdCache, RecordRefreshAndRelease)
{
    EXPECT_EQ(updateUserCacheEntry(nullptr, getpwnam("root")), ZOE_BAD_ARGS);
    auto *rec = static_cast<struct userCacheEntry *>(calloc(1, sizeof(struct userCacheEntry)));
    ASSERT_EQ(updateUserCacheEntry(rec, getpwnam("root")), 0);
    ASSERT_NE(rec->account, nullptr);
    EXPECT_STREQ(rec->account->pw_name, "root");
    EXPECT_EQ(rec->account->pw_shell, nullptr);
    ASSERT_EQ(updateUserCacheEntry(rec, getpwnam("nobody")), 0);
    EXPECT_STREQ(rec->account->pw_name, "nobody");
    EXPECT_EQ(rec->account->pw_uid, 65534u);
    rec->refreshed = 0;
    ASSERT_EQ(updateUserCacheEntry(rec, nullptr), 0);
    EXPECT_EQ(rec->account, nullptr);
    EXPECT_GT(rec->refreshed, 0);
    ASSERT_EQ(updateUserCacheEntry(rec, getpwnam("root")), 0);
    freeUserCacheEntry(rec);
    freeUserCacheEntry(nullptr);
}
