// Live reconfiguration's hooks into the users reader's state: lookups that
// skip removed groups, a group added or revived, a record replaced (its
// texts released at the next read), a caller's UserConf kept in step, and
// a new host taken from the cluster summary.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.conf.h"
#include "test_support.h"
#include "users_read.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::TempDir;
using usersread::readUsersWith;

TEST(LiveConfHooks, UserGroupsFoundAddedAndReplaced)
{
    usersread::Cleanup cleanup;
    TempDir dir;
    const std::string text = "Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ng1 (u1 u2)\ng2 (u3)\nEnd UserGroup\n";
    usersread::ReadResult r = readUsersWith(dir, text, 0, NULL, NULL);
    ASSERT_NE(r.conf, nullptr) << r.log;

    struct groupInfoEnt *g1 = LiC_getUgrpData4GroupInfoEntry("g1");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry(NULL), nullptr);
    g1->options |= GRP_REMOVED;
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry("g1"), nullptr);
    EXPECT_EQ(getUgrpInfoEnt("g1"), g1);
    int before = uConf->numUgroups;
    EXPECT_EQ(LiC_addGroupInfoEnt("g1"), g1);
    EXPECT_EQ(g1->options & GRP_REMOVED, 0);
    EXPECT_EQ(uConf->numUgroups, before);

    struct groupInfoEnt *g3 = LiC_addGroupInfoEnt("g3");
    ASSERT_NE(g3, nullptr);
    EXPECT_STREQ(g3->group, "g3");
    EXPECT_EQ(uConf->numUgroups, before + 1);
    EXPECT_EQ(LiC_getUgrpData4GroupInfoEntry("g3"), &uConf->ugroups[before]);

    // The replacing record's texts are the working table's from now on and
    // go at the next read: the leak checker sees each released once.
    struct groupInfoEnt repl;
    initGroupInfo(&repl);
    repl.group = strdup("g2");
    repl.memberList = strdup("u9 ");
    EXPECT_EQ(LiC_updateUsergroups(&repl), 0);
    bool replaced = false;
    for (int i = 0; i < numofugroups; i++)
        replaced = replaced || (usergroups[i]->memberList != NULL && strcmp(usergroups[i]->memberList, "u9 ") == 0);
    EXPECT_TRUE(replaced);
    struct groupInfoEnt unknown;
    initGroupInfo(&unknown);
    unknown.group = (char *)"nosuch";
    EXPECT_EQ(LiC_updateUsergroups(&unknown), 0);

    struct UserConf *mine = uConf;
    syncUpUConf(&mine);
    EXPECT_EQ(mine, uConf);
    freeUserConf1(&mine);
    EXPECT_EQ(mine, uConf);
    struct UserConf *other = (struct UserConf *)calloc(1, sizeof(struct UserConf));
    freeUserConf1(&other);
    EXPECT_EQ(other, nullptr);
    other = (struct UserConf *)calloc(1, sizeof(struct UserConf));
    syncUpUConf(&other);
    EXPECT_EQ(other, uConf);

    r = readUsersWith(dir, text, 0, NULL, NULL);
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(LiC_getHgrpData4GroupInfoEntry("none"), nullptr);
    EXPECT_EQ(LiC_getHPData4HPInfoEntry("none"), nullptr);
}

TEST(LiveConfHooks, NewHostTakenFromTheClusterSummary)
{
    EXPECT_EQ(LiC_updateNewHost(NULL), 0);
    ASSERT_EQ(handleHostMem(), 0);
    struct clusterConf *saved = cConf;
    struct hostInfo listed;
    memset(&listed, 0, sizeof(listed));
    strcpy(listed.hostName, "localhost");
    struct clusterConf summary;
    memset(&summary, 0, sizeof(summary));
    summary.numHosts = 1;
    summary.hosts = &listed;
    cConf = &summary;
    EXPECT_EQ(LiC_updateNewHost("unlisted.invalid"), 0);
    EXPECT_EQ(hConf->numHosts, 0);
    char *official = generateHostOfficialName("localhost");
    if (official != NULL) {
        // the cluster lists the host: added once, then found in the table
        EXPECT_EQ(LiC_updateNewHost("localhost"), 0);
        ASSERT_EQ(hConf->numHosts, 1);
        EXPECT_STREQ(hConf->hosts[0].host, "localhost");
        EXPECT_EQ(LiC_updateNewHost("localhost"), 1);
        EXPECT_EQ(hConf->numHosts, 1);
        free(official);
    }
    cConf = saved;
    EXPECT_EQ(handleHostMem(), 0);
}
