// UNIX groups, group administrators and host-group members against test
// copies of /etc/group, /etc/passwd and /etc/hosts in a private /etc. The
// group cache loads once per process, so the test runs in one of its own.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lib.conf.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

void append(const char *path, const std::string &text)
{
    FILE *f = fopen(path, "a");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
}

// The members of every line of name in `getent group`, in order.
std::vector<std::string> getentMembers(const std::string &name)
{
    std::vector<std::string> out;
    std::istringstream lines(testsupport::run("getent group"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name + ":", 0) != 0)
            continue;
        std::string members = line.substr(line.rfind(':') + 1);
        std::istringstream words(members);
        for (std::string w; std::getline(words, w, ',');)
            if (!w.empty())
                out.push_back(w);
    }
    return out;
}

void clearUserGroups()
{
    for (int i = 0; i < numofugroups; i++) {
        freeGroupInfo(usergroups[i]);
        free(usergroups[i]);
        usergroups[i] = NULL;
    }
    numofugroups = 0;
}

}  // namespace

TEST(UnixGroups, CacheAdministratorsAndServerHosts)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    append("/etc/passwd", "zkalice:x:7001:7001::/tmp:/bin/sh\nzkbob:x:7002:7001::/tmp:/bin/sh\n"
                          "zkadmin1:x:7003:7001::/tmp:/bin/sh\n");
    append("/etc/group", "zkops:x:7001:zkalice\nzkops:x:7001:zkbob\nzkghosts:x:7002:nosuch1,nosuch2\n");
    testsupport::writeFile("/etc/nsswitch.conf", "passwd: files\ngroup: files\nhosts: files\n");
    append("/etc/hosts", "127.0.0.21 zkh1\n127.0.0.22 zkh0\n127.0.0.23 zkh2\n");

    // A group on two lines is cached once with the members of both.
    struct group *ops = mygetgrnam("zkops");
    ASSERT_NE(ops, nullptr);
    std::vector<std::string> cached;
    for (int i = 0; ops->gr_mem[i] != NULL; i++)
        cached.push_back(ops->gr_mem[i]);
    EXPECT_EQ(cached, getentMembers("zkops"));
    EXPECT_EQ(cached, (std::vector<std::string>{"zkalice", "zkbob"}));
    EXPECT_EQ(mygetgrnam("zkops"), ops);
    EXPECT_EQ(LiC_isANewUnixusergroup("zkops"), ops);
    EXPECT_EQ(LiC_isANewUnixusergroup("zkalice"), nullptr);
    EXPECT_EQ(LiC_isANewUnixusergroup("others"), nullptr);

    testsupport::spendLogRepeats();
    LogCapture log;
    // UNIX groups taken in as user groups, before the group being read.
    struct groupInfoEnt *reading = addGroup(usergroups, "reading", &numofugroups, 0);
    char value[] = "zkops zkalice";
    ASSERT_EQ(handleMemberAdd(reading, value, "zuk.users", NULL, USER_GRP, RDOPT_UNIX_GROUPS, 0, 0), 0);
    ASSERT_EQ(numofugroups, 2);
    EXPECT_STREQ(usergroups[0]->group, "zkops");
    std::istringstream taken(usergroups[0]->memberList);
    std::vector<std::string> members{std::istream_iterator<std::string>(taken), {}};
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"zkalice", "zkbob"}));
    EXPECT_EQ(usergroups[1], reading);
    EXPECT_EQ(std::string(reading->memberList).find("zkops") != std::string::npos, true);

    // Members all unknown: no group, one line per member, table unchanged.
    EXPECT_EQ(addUnixGrp(mygetgrnam("zkghosts"), NULL, "zuk.users", 4, "", 0), nullptr);
    EXPECT_EQ(numofugroups, 2);
    int saved = numofugroups;
    numofugroups = MAX_GROUPS;
    EXPECT_EQ(addUnixGrp(ops, "again", "zuk.users", 5, "", 0), nullptr);
    numofugroups = saved;

    // Administrators.
    struct Case {
        const char *word;
        int accepted;
    };
    const Case admins[] = {{"zkadmin1[full]", 1}, {"zkbob[ full]", 1}, {"zkalice[]", 1}, {"[full]", 0},
                           {"zkadmin1[full]x", 0}, {"all", 0}, {"others", 0}, {"default", 0}, {"x!y", 0},
                           {"zkadmin1", 0}, {"zkstranger", 1}};
    for (const Case &c : admins)
        EXPECT_EQ(zuk_addAdminMember(reading, c.word, "zuk.users", 9, 0, NULL), c.accepted) << c.word;
    EXPECT_STREQ(reading->adminMemberList, "zkadmin1[full] zkbob zkalice zkstranger");
    EXPECT_EQ(isInAdminGrp("zkbob", reading), 1);
    EXPECT_EQ(isInAdminGrp("zkadmin", reading), 0);
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(zuk_addAdminMember(reading, "reading", "zuk.users", 9, 1, msg), 1);
    EXPECT_EQ(zuk_addAdminMember(reading, "others", "zuk.users", 9, 1, msg), 0);
    EXPECT_EQ(zukerrno, ZUKE_LIVECONF_REJECTED);
    EXPECT_STREQ(msg, "Reserved word <others> is not permitted in GROUP_ADMIN of group <reading>");
    EXPECT_EQ(zuk_addAdminMember(reading, "[x", "zuk.users", 9, 1, msg), 0);
    EXPECT_STREQ(msg, "Reserved word <others> is not permitted in GROUP_ADMIN of group <reading>; The format "
                      "error in group administrator");
    LiC_msglog(LOG_ERR, "f", NULL, "dropped without a buffer");

    // Cluster hosts flagged 1, 0 and 2: only the static server joins.
    struct hostInfo hosts[3] = {};
    const char *names[] = {"zkh1", "zkh0", "zkh2"};
    const char flags[] = {1, 0, 2};
    for (int i = 0; i < 3; i++) {
        strcpy(hosts[i].hostName, names[i]);
        hosts[i].isServer = flags[i];
    }
    struct clusterConf cluster = {};
    cluster.numHosts = 3;
    cluster.hosts = hosts;
    struct clusterConf *savedConf = cConf;
    cConf = &cluster;
    EXPECT_EQ(isServerHost("zkh1"), 1);
    EXPECT_EQ(isServerHost("zkh0"), 0);
    EXPECT_EQ(isServerHost("zkh2"), 2);
    EXPECT_EQ(isServerHost("zkh9"), 0);
    EXPECT_EQ(isServerHost(NULL), 0);
    struct groupInfoEnt *hg = addGroup(hostgroups, "hg", &numofhgroups, 0);
    char hostValue[] = "zkh1 zkh0 zkh2 zknowhere";
    ASSERT_EQ(handleMemberAdd(hg, hostValue, "zuk.hosts", NULL, HOST_GRP, 1, 0, 0), 0);
    EXPECT_STREQ(hg->memberList, "zkh1");
    cConf = savedConf;

    std::string text = log.text();
    for (const char *line :
         {"addUnixGrp: File zuk.users at line 4: Bad user name <nosuch1> in group <zkghosts>; ignored",
          "addUnixGrp: File zuk.users at line 5: numofugroups <4096> is equal to or greater than MAX_GROUPS "
          "<4096>; ignoring the group <zkops>",
          "checkAdminString: File zuk.users at line 9: GROUP_ADMIN rights < full> in <zkbob[ full]> for GROUP "
          "<reading> is not valid. GROUP_ADMIN rights ignored.",
          "checkAdminString: File zuk.users at line 9: GROUP_ADMIN rights <[]> in <zkalice[]> for GROUP "
          "<reading> is not valid syntax. GROUP_ADMIN rights ignored.",
          "checkAdminString: File zuk.users at line 9: Format error. GROUP_ADMIN rights of <[full]> for GROUP "
          "<reading> ignored.",
          "checkAdminString: File zuk.users at line 9: Format error. GROUP_ADMIN rights of <zkadmin1[full]x> "
          "for GROUP <reading> ignored.",
          "zuk_addAdminMember: File zuk.users at line 9: You specified user <zkadmin1> more than once in the "
          "GROUP_ADMIN field for group <reading>. The duplicate will be ignored.",
          "zuk_addAdminMember: File zuk.users at line 9: The user or user group  <zkstranger> in group "
          "<reading> is unknown.",
          "addMember: File zuk.hosts at line 0: Host <zkh0> is not a static server; ignored",
          "addMember: File zuk.hosts at line 0: Host <zkh2> is not a static server; ignored",
          "addMember: File zuk.hosts at line 0: Bad host/group name <zknowhere> in group <hg>; entry "
          "<zknowhere> ignored"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Host <zkh1>"), std::string::npos);

    freeGroupInfo(hg);
    free(hg);
    hostgroups[0] = NULL;
    numofhgroups = 0;
    clearUserGroups();
    EXPECT_EQ(setAdminIds(NULL), 0);
    EXPECT_EQ(adminIDarray, nullptr);
    struct clusterInfo info = {};
    int ids[] = {0, 7001};
    info.nAdmins = 2;
    info.adminIds = ids;
    EXPECT_EQ(setAdminIds(&info), 0);
    ASSERT_NE(adminIDarray, nullptr);
    EXPECT_EQ(adminIDarray[1], 7001);
    setAdminIds(NULL);
}

// Exclusions and host-name tokens, with names the test's /etc/hosts
// resolves.
TEST(HostLists, ExclusionsAndHostTokens)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "passwd: files\ngroup: files\nhosts: files\n");
    append("/etc/hosts", "127.0.0.31 zka.example zka\n127.0.0.32 zkb\n127.0.0.33 zkc\n");
    struct groupInfoEnt *hg = addGroup(hostgroups, "zkg", &numofhgroups, 0);
    hg->memberList = strdup("zkb zkc");
    EXPECT_EQ(isInHGrp("zkc", "zkg"), 1);
    EXPECT_EQ(isInHGrp("zka", "zkg"), 0);
    EXPECT_EQ(excludeByConf("  zka ~zkg", "zkb"), 1);
    EXPECT_EQ(excludeByConf("~zka.example zkb", "zka"), 1);
    EXPECT_EQ(excludeByConf("~zka zkb", "zkb"), 0);
    EXPECT_EQ(excludeByConf("~zk* zkb", "zkb"), 0);
    EXPECT_EQ(excludeByConf(" \t ", "zkb"), 0);

    char **tokens = NULL;
    int n = Str2ArrayList("zkb zka.example+2", &tokens);
    EXPECT_EQ(isTokenMatch(tokens, n, "zka", 1), 1);
    EXPECT_EQ(isTokenMatch(tokens, n, "zka", 0), -1);
    freeSA(tokens, n);
    char *list = strdup("zka.example ");
    addToken2String(&list, "zka", 1);
    EXPECT_STREQ(list, "zka.example ");
    free(list);

    freeGroupInfo(hg);
    free(hg);
    hostgroups[0] = NULL;
    numofhgroups = 0;
}
