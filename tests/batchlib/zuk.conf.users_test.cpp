// The users file: User lines and their limits, group lines, user mappings
// to other clusters, and the one UserConf record every read refills.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.conf.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "users_read.h"

using testsupport::LogCapture;
using testsupport::TempDir;
using usersread::Cleanup;
using usersread::has;
using usersread::ReadResult;

namespace {

char c1[] = "c1", c2[] = "c2";
char *clusterNames[] = {c1, c2};

// Reads text as a users file with options 0 and clusters c1 and c2.
ReadResult readUsers(const TempDir &dir, const std::string &text)
{
    struct sharedConf shared = {};
    shared.clusterCount = 2;
    shared.clusterNames = clusterNames;
    return usersread::readUsersWith(dir, text, 0, NULL, &shared);
}

const struct userInfoEnt *user(const struct UserConf *conf, const char *name)
{
    for (int i = 0; conf != nullptr && i < conf->numUsers; i++)
        if (strcmp(conf->users[i].userName, name) == 0)
            return &conf->users[i];
    return nullptr;
}

}  // namespace

TEST(UsersFile, UserLinesAndTheirLimits)
{
    TempDir dir;
    Cleanup c;
    ReadResult r = readUsers(dir, "Begin User\n"
                                  "USER_NAME MAX_JOBS JL/P MAX_PEND_JOBS MAX_PEND_SLOTS PRIORITY\n"
                                  "alice     10       0.5  -             -              3\n"
                                  "alice@    20       -    5             6              -\n"
                                  "alice     30       -    -             -              -\n"
                                  "bob       -1       -    2147483647    0              x\n"
                                  "carol     2147483646 -1 -             -              2147483647\n"
                                  "End User\n");
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numUsers, 4) << r.log;
    const struct userInfoEnt *a = user(r.conf, "alice"), *a2 = user(r.conf, "alice@");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a->maxJobs, 10);
    EXPECT_FLOAT_EQ(a->jobsPerProcessor, 0.5f);
    EXPECT_EQ(a->maxPendJobs, 2147483647);
    EXPECT_EQ(a->priority, 3);
    EXPECT_EQ(a2->maxJobs, 20);
    EXPECT_EQ(a2->jobsPerProcessor, 2147483648.0f);
    EXPECT_EQ(a2->maxPendJobs, 5);
    EXPECT_EQ(a2->maxPendSlots, 6);
    EXPECT_EQ(a2->priority, 0);
    EXPECT_TRUE(has(r.log, "do_Users: File " + r.file + " at line 5: User name <alice> cannot be specified more than once; ignoring line."))
        << r.log;
    const struct userInfoEnt *b = user(r.conf, "bob");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->maxJobs, 2147483647);
    EXPECT_EQ(b->maxPendJobs, 2147483647);
    EXPECT_EQ(b->maxPendSlots, 0);
    EXPECT_EQ(b->priority, 2147483647);
    EXPECT_TRUE(has(r.log, "Invalid value <-1> for key <MAX_JOBS>; ignored.")) << r.log;
    EXPECT_TRUE(has(r.log, "Invalid value <2147483647> for key MAX_PEND_JOBS; ignored.")) << r.log;
    EXPECT_TRUE(has(r.log, "The value (<x>) for key PRIORITY must be an integer between 0 and 2147483646. Ignoring key..."))
        << r.log;
    const struct userInfoEnt *cr = user(r.conf, "carol");
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->maxJobs, 2147483646);
    EXPECT_EQ(cr->jobsPerProcessor, 2147483648.0f);
    EXPECT_EQ(cr->priority, 2147483647);
    EXPECT_TRUE(has(r.log, "Invalid value <-1> for key JL/P; ignored.")) << r.log;
}

TEST(UsersFile, NameLengthAndHeaderErrors)
{
    TempDir dir;
    Cleanup c;
    std::string n511(511, 'u'), n512(512, 'v');
    ReadResult r = readUsers(dir, "Begin User\nUSER_NAME MAX_JOBS\n" + n511 + " 1\n" + n512 + " 2\n" + n511 +
                                      "x@ 3\nEnd User\n"
                                      "Begin User\nMAX_JOBS\n4\nEnd User\n"
                                      "Begin User\nUSER_NAME COLOUR\nx 1\nEnd User\n"
                                      "Begin User\nEnd User\n"
                                      "Begin Users\nEnd Users\n");
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(r.conf->numUsers, 1);
    EXPECT_NE(user(r.conf, n511.c_str()), nullptr);
    EXPECT_TRUE(has(r.log, "The user name <" + n512 + "> cannot be longer than 511 characters. Ignoring line.")) << r.log;
    EXPECT_TRUE(has(r.log, "User name required for User section; ignoring section"));
    EXPECT_TRUE(has(r.log, "Keyword line format error for User section; ignoring section"));
    EXPECT_TRUE(has(r.log, "Empty user section"));
    EXPECT_TRUE(has(r.log, "zuk_readuser: File " + r.file + " at line 17: Invalid section name Users; ignoring section"))
        << r.log;
}

TEST(UsersFile, GroupLinesGiveTheirMembersLimits)
{
    TempDir dir;
    Cleanup c;
    // the group exists before the read's own table is filled, as the group
    // section would leave it
    handleUserMem();
    struct groupInfoEnt *g = addGroup(usergroups, "grp", &numofugroups, 0);
    ASSERT_NE(g, nullptr);
    g->memberList = strdup("u1 u2");
    struct groupInfoEnt *e = addGroup(usergroups, "every", &numofugroups, 0);
    ASSERT_NE(e, nullptr);
    e->memberList = strdup("all");
    std::string file = dir.write("zuk.users", "Begin User\nUSER_NAME MAX_JOBS\nu2 7\ngrp@ 3\nevery@ 4\nEnd User\n");
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    int line = 0;
    rewindConf(doc);
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    LogCapture log;
    EXPECT_EQ(do_Users(doc, file.c_str(), &line, 0), 1);
    std::string text = log.text();
    zo_freeconf(doc);
    ASSERT_NE(getUserData("u1"), nullptr);
    EXPECT_EQ(getUserData("u1")->maxJobs, 3);
    EXPECT_EQ(getUserData("u2")->maxJobs, 7);
    EXPECT_EQ(getUserData("grp@"), nullptr);
    EXPECT_TRUE(has(text, "user group <every> with no members is ignored")) << text;
    freeWorkUser(1);
}

TEST(UsersFile, UserMappings)
{
    TempDir dir;
    Cleanup c;
    std::string maps;
    for (int i = 0; i < 130; i++)
        maps += "alice bob@c1 import\n";
    ReadResult r = readUsers(dir, "Begin User\nUSER_NAME\nalice\nEnd User\n"
                                  "Begin UserMap\n"
                                  "LOCAL REMOTE DIRECTION\n"
                                  "(alice nobody1x all) (bob@c2 u@nocluster x@ y all) export\n"
                                  "alice bob@c1 Export\n"
                                  "nobody1x bob@c1 import\n"
                                  "End UserMap\n"
                                  "Begin UserMap\nLOCAL REMOTE\nalice bob@c1\nEnd UserMap\n"
                                  "Begin UserMap\nLOCAL REMOTE DIRECTION\n" +
                                      maps + "End UserMap\n");
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numUserMapping, 128) << r.log;
    EXPECT_STREQ(r.conf->userMapping[0].local, "alice all ");
    EXPECT_STREQ(r.conf->userMapping[0].remote, "bob@c2 ");
    EXPECT_STREQ(r.conf->userMapping[0].direction, "export");
    EXPECT_STREQ(r.conf->userMapping[1].direction, "import");
    EXPECT_TRUE(has(r.log, "checkUMapUserEntry: File " + r.file + " UserMap at line 7: nocluster is not a recognizable cluster name"))
        << r.log;
    EXPECT_TRUE(has(r.log, "invalid entry: x@"));
    EXPECT_TRUE(has(r.log, "invalid entry: y"));
    EXPECT_TRUE(has(r.log, "invalid entry: all"));
    EXPECT_TRUE(has(r.log, "invalid user or user group name: nobody1x; ignoring entry"));
    EXPECT_TRUE(has(r.log, "Export is an unknown direction specifier, should either be import or export"));
    EXPECT_TRUE(has(r.log, "Keyword line format error for section <usermap>; ignoring section"));
    EXPECT_TRUE(has(r.log, "the number of configured UserMapping reaches the limit <128>; ignoring the rest defined"));
}

TEST(UsersFile, EveryReadRefillsTheSameRecord)
{
    TempDir dir;
    Cleanup c;
    ReadResult first = readUsers(dir, "Begin User\nUSER_NAME MAX_JOBS\nalice 1\nbob 2\nEnd User\n");
    ASSERT_NE(first.conf, nullptr);
    EXPECT_EQ(first.conf->numUsers, 2);
    ReadResult second = readUsers(dir, "Begin USER\nUSER_NAME MAX_JOBS\ncarol 5\nEnd USER\n");
    EXPECT_EQ(second.conf, first.conf);
    ASSERT_EQ(second.conf->numUsers, 1);
    EXPECT_STREQ(second.conf->users[0].userName, "carol");
    EXPECT_EQ(second.conf->users[0].maxJobs, 5);
    EXPECT_EQ(numofusers, 1);
    EXPECT_EQ(zuk_readuser(NULL, 0, NULL), nullptr);
    EXPECT_EQ(zukerrno, ZUKE_CONF_FATAL);
}

TEST(UsersFile, UserTableGrowsFiveThenDoubles)
{
    Cleanup c;
    handleUserMem();
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(addUser(("u" + std::to_string(i)).c_str(), 1, 1.0f, 1, 1, "f", 1, 0), 1);
    EXPECT_EQ(usersize, 10);
    LogCapture log;
    EXPECT_EQ(addUser("u3", 9, 1.0f, 1, 1, "f", 0, 0), 0);
    EXPECT_TRUE(has(log.text(), "addUser: f: User <u3> is multiply defined; retaining old definition"));
    EXPECT_EQ(addUser("u3", 9, 1.0f, 1, 1, "f", 1, 0), 1);
    EXPECT_EQ(getUserData("u3")->maxJobs, 9);
    freeWorkUser(1);
}

// A mapping word of 2048 characters or more is an invalid entry; one of
// 2047 is examined as usual.
TEST(UsersFile, OverLongMappingWordIsRefused)
{
    TempDir dir;
    Cleanup c;
    std::string longWord = std::string(2040, 'x') + "@c1zzzz";   // 2047
    std::string tooLong = std::string(2041, 'y') + "@c1zzzz";    // 2048
    ReadResult r = readUsers(dir, "Begin User\nUSER_NAME\nalice\nEnd User\n"
                                  "Begin UserMap\nLOCAL REMOTE DIRECTION\n"
                                  "alice (bob@c2 " + tooLong + " " + longWord + ") export\n"
                                  "End UserMap\n");
    ASSERT_NE(r.conf, nullptr);
    ASSERT_EQ(r.conf->numUserMapping, 1) << r.log;
    EXPECT_STREQ(r.conf->userMapping[0].remote, "bob@c2 ");
    EXPECT_TRUE(has(r.log, "invalid entry: " + tooLong.substr(0, 64) + "...")) << r.log.substr(0, 500);
    EXPECT_TRUE(has(r.log, "c1zzzz is not a recognizable cluster name"));
    EXPECT_EQ(r.err, 98);
}
