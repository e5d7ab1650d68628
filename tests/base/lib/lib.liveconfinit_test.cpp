// Engine set-up, persistence failure state, control sums, reference scans
// and section key lists, on files read into the model as a daemon reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "lib.table.h"
#include "peers/liveconf_host.h"
#include "test_support.h"

using testsupport::TempDir;

namespace {

const char kvdRestart[] = "You must run dorvik kvdrestart or dorvik reconfig to use sarvel.";

// Every test starts from a released engine with persistence on.
class LiveSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        LiC_enablePersist();
        LiC_confMappingFree();
        // A release before set-up leaves the failure code alone: a refused
        // set-up of an earlier test would still be seen.
        LiC_setPersistFail(LIC_PF_NONE, NULL);
        Lic_flagCaller = LIC_ROLE_UNSET;
        LiC_setPersistCheckMode(0);
        livehost::registerHost();
    }
    void TearDown() override
    {
        LiC_enablePersist();
        LiC_confMappingFree();
        Lic_flagCaller = LIC_ROLE_UNSET;
    }
    TempDir tmp;
};

TEST_F(LiveSetup, NoWorkingDirectoryDisablesWithTheRolesActionText)
{
    EXPECT_EQ(LiC_confMappingInit("", 0, "kvd"), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_NO_CONFDIR);
    EXPECT_TRUE(LiC_isPersistDisabled());
    EXPECT_STREQ(LiC_getPersistFailString(),
                 "Live reconfiguration disabled because ZOR_LIVE_CONFDIR parameter is not defined in zor.conf.\n"
                 "You must configure ZOR_LIVE_CONFDIR, run gurmesh reconfig and dorvik kvdrestart to use sarvel.");
    EXPECT_EQ(LiC_Psis_confWorkingDir, nullptr);
    LiC_confMappingFree();
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    EXPECT_STREQ(LiC_getPersistFailString(), "\n");
    EXPECT_EQ(livehost::state().resets, 1);

    EXPECT_EQ(LiC_confMappingInit(NULL, 0, "vorn"), -1);
    EXPECT_STREQ(LiC_getPersistDefActMsg(),
                 "You must configure ZOR_LIVE_CONFDIR and run gurmesh vornrestart or gurmesh reconfig to use sarvel.");
}

TEST_F(LiveSetup, WorkingDirectoryIsCreatedWithItsParentsAndProbed)
{
    std::string dir = tmp.file("a/b/c");
    EXPECT_EQ(LiC_confMappingInit(dir.c_str(), 1, "kvd"), 0);
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_STREQ(LiC_Psis_confWorkingDir, dir.c_str());
    EXPECT_EQ(LiC_Psis_newStart, 1);
    EXPECT_EQ(LiC_Psis_enableThread, 1);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    EXPECT_EQ(testsupport::run("ls -A " + testsupport::shellQuote(dir)), "");   // no probe left behind
    EXPECT_EQ(livehost::state().toManager, livehost::state().toBatch);
    EXPECT_GE(livehost::state().toManager, 1);
}

TEST_F(LiveSetup, VornRoleSkipsTheCheckAndAnswersFailureButKeepsTheModel)
{
    std::string dir = tmp.file("never");
    EXPECT_EQ(LiC_confMappingInit(dir.c_str(), 0, "vorn"), -1);
    EXPECT_EQ(access(dir.c_str(), F_OK), -1);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    EXPECT_NE(LiC_getItemTable(), nullptr);
    EXPECT_EQ(livehost::addFile(1, "zuk.users", tmp.write("u", "")), 0);
}

TEST_F(LiveSetup, UncreatableOrUnwritableDirectoryFails)
{
    // A plain file where the directory should be: it exists, so nothing
    // is created, and nothing can be created inside it.
    std::string file = tmp.write("plain", "x");
    EXPECT_EQ(LiC_confMappingInit(file.c_str(), 0, "kvd"), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_ACCESS);
    EXPECT_FALSE(LiC_isPersistDisabled());
    EXPECT_EQ(std::string(LiC_getPersistFailString()),
              "Live reconfiguration cannot access <" + file +
                  ">.\nYou must make ZOR_LIVE_CONFDIR accessible and run dorvik kvdrestart or dorvik reconfig to use "
                  "sarvel.");
    std::string under = file + "/sub";
    EXPECT_EQ(LiC_checkWorkingDir(under.c_str()), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_CREATE);
    LiC_setPersistCheckMode(1);
    EXPECT_EQ(LiC_checkWorkingDir(under.c_str()), 0);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_CREATE);   // the check mode leaves the state alone
}

TEST_F(LiveSetup, FirstDisablingFailureStays)
{
    Lic_flagCaller = LIC_ROLE_KVD;
    LiC_setPersistFail(LIC_PF_ACCESS, "f");
    LiC_setPersistFail(LIC_PF_MANUAL_CHANGE, "/x/zuk.users");
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_MANUAL_CHANGE);
    LiC_setPersistFail(LIC_PF_ACCESS, "f");
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_MANUAL_CHANGE);
    EXPECT_EQ(std::string(LiC_getPersistFailString()),
              std::string("Live reconfiguration disabled due to manual change in configuration file </x/zuk.users>.\n") +
                  kvdRestart);
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    EXPECT_FALSE(LiC_isPersistDisabled());

    struct Row { int code; bool disables; const char *act; };
    const Row rows[] = {{1, true, kvdRestart}, {3, false, nullptr}, {6, false, ""}, {9, true, kvdRestart},
                        {10, true, kvdRestart}, {11, true, nullptr}, {12, true, nullptr}, {13, false, ""}};
    for (const Row &r : rows) {
        LiC_setPersistFail(LIC_PF_NONE, NULL);
        LiC_setPersistFail(r.code, NULL);
        EXPECT_EQ(LiC_isPersistDisabled() != 0, r.disables) << r.code;
        if (r.act != nullptr) {
            EXPECT_STREQ(LiC_getPersistDefActMsg(), r.act) << r.code;
        }
    }
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    Lic_flagCaller = LIC_ROLE_VORN;
    LiC_setPersistFail(LIC_PF_TIMEBASED_UG, NULL);
    EXPECT_STREQ(LiC_getPersistDefActMsg(), "");
    LiC_setPersistFail(LIC_PF_NONE, NULL);
    Lic_flagCaller = LIC_ROLE_UNSET;
    LiC_setPersistFail(LIC_PF_INTERNAL, NULL);
    EXPECT_STREQ(LiC_getPersistFailString(),
                 "Live reconfiguration disabled because of internal persistence failure.\n");

    LiC_setPersistFail(LIC_PF_NONE, NULL);
    LiC_disablePersist();
    EXPECT_TRUE(LiC_isPersistDisabled());
    LiC_setPersistFail(LIC_PF_ACCESS, NULL);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    LiC_enablePersist();

    std::string longName(5000, 'p');
    LiC_setPersistFail(LIC_PF_ACCESS, longName.c_str());
    EXPECT_EQ(strlen(LiC_getPersistFailString()), (size_t)LIC_PERSIST_MSG_LEN - 1);
    LiC_setPersistFailString("own text");
    EXPECT_STREQ(LiC_getPersistFailString(), "own text");
}

TEST_F(LiveSetup, RegistrationsRefuseMissingFunctions)
{
    EXPECT_EQ(LiC_registerChUserFunc(livehost::toManager, NULL), -1);
    EXPECT_EQ(LiC_registerChUserFunc(NULL, livehost::toBatch), -1);
    EXPECT_EQ(LiC_registerwhichFileReadingFunc(NULL), -1);
    EXPECT_EQ(LiC_registerGetNameFunc(NULL), -1);
    EXPECT_EQ(LiC_Psis_chToManagerUser, &livehost::toManager);
}

TEST_F(LiveSetup, HistoryFailureFlagAndItsTexts)
{
    char buf[128];
    LiC_setHistFailed(LIC_HIST_WRITE_FAILED);
    LiC_getHistFailedString(buf, sizeof(buf), "/h");
    EXPECT_STREQ(buf, "Live reconfiguration disabled because of history recording failure.");
    // A directory at the history path cannot be opened for writing.
    std::string dir = tmp.file("histdir");
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    LiC_checkHistFilePermission(dir.c_str());
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_NO_ACCESS);
    LiC_getHistFailedString(buf, 20, dir.c_str());
    EXPECT_STREQ(buf, "Live reconfiguratio");
    LiC_checkHistFilePermission(tmp.file("none").c_str());
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_OK);
    LiC_getHistFailedString(buf, sizeof(buf), "/h");
    EXPECT_STREQ(buf, "");
    LiC_setHistFailed(LIC_HIST_WRITE_FAILED);
    ASSERT_EQ(LiC_confMappingInit(tmp.file("w").c_str(), 0, "kvd"), 0);
    LiC_confMappingFree();
    EXPECT_EQ(LiC_checkHistFailed(), LIC_HIST_OK);
}

// ---- Control sums -------------------------------------------------------------------

const char usersText[] =
    "# users of the cluster\n"
    "Begin UserGroup\n"
    "GROUP_NAME   GROUP_MEMBER        USER_SHARES\n"
    "g1           (a b g2)            ([g2,10] [a,5])\n"
    "g2           (c d)               ()\n"
    "End UserGroup\n"
    "\n"
    "Begin User\n"
    "USER_NAME   MAX_JOBS\n"
    "a           10\n"
    "End User\n"
    "Begin UserGroup\n"
    "GROUP_NAME   GROUP_MEMBER\n"
    "g3           (g2+2 ~g2 e ~g2)\n"
    "End UserGroup\n"
    "Begin UserGroup\n"
    "GROUP_NAME   GROUP_MEMBER\n"
    "End UserGroup\n";

const char queuesText[] =
    "Begin Queue\n"
    "QUEUE_NAME = normal\n"
    "USERS      = g2@ all\n"
    "FAIRSHARE  = USER_SHARES[[g2, 10] [default, 1]]\n"
    "End Queue\n";

class LiveFiles : public LiveSetup {
protected:
    void SetUp() override
    {
        LiveSetup::SetUp();
        work = tmp.file("live");
        users = tmp.write("zuk.users", usersText);
        queues = tmp.write("zuk.queues", queuesText);
        ASSERT_TRUE(livehost::startUsersAndQueues(work, users, queues));
    }
    std::string work, users, queues;
};

TEST_F(LiveFiles, TouchedFileIsAManualChange)
{
    LiC_CreateObjectConfControlSum();
    LiC_setPersistFail(LIC_PF_WRITE, "/x");
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
    EXPECT_EQ(LiC_checkPersistFail(), 0);   // a passing check clears even a disabling failure
    EXPECT_EQ(HTAB_NUM_ELEMENTS(LiC_ConfCheckSum), 2);   // two types share zuk.users
    testsupport::run("touch -d '2001-02-03 04:05:06' " + testsupport::shellQuote(users));
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_MANUAL_CHANGE);
    EXPECT_EQ(std::string(LiC_getPersistFailString()),
              "Live reconfiguration disabled due to manual change in configuration file <" + users +
                  ">.\nYou must run dorvik kvdrestart or dorvik reconfig to use sarvel.");
    EXPECT_TRUE(LiC_isPersistDisabled());
}

TEST_F(LiveFiles, DeletedAndForeignWorkingCopies)
{
    std::string empty = tmp.write("empty.conf", "");
    ASSERT_NE(LiC_CreateAConfControlSum(empty.c_str(), "empty.conf", 0), nullptr);
    LiC_CreateObjectConfControlSum();
    ASSERT_EQ(unlink(empty.c_str()), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);   // it was empty: skipped

    // A working copy written by hand before the engine wrote one.
    std::string foreign = work + "/zuk.queues";
    testsupport::writeFile(foreign, "Begin Queue\nEnd Queue\n");
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("<" + foreign + ">"), std::string::npos);
    unlink(foreign.c_str());
    LiC_setPersistFail(LIC_PF_NONE, NULL);

    ASSERT_EQ(unlink(queues.c_str()), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_NE(std::string(LiC_getPersistFailString()).find("<" + queues + ">"), std::string::npos);
}

TEST_F(LiveFiles, EngineWritesNeverCountAsChangesAndAnInaccessibleCopyFails)
{
    LiC_CreateObjectConfControlSum();
    operationEntry *op = LiC_getObjectConf(LIC_OBJ_QUEUE);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(LiC_dumpWorkingFile(op), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
    std::string copy = work + "/zuk.queues";
    EXPECT_EQ(testsupport::readFile(copy), queuesText);
    EXPECT_EQ(testsupport::readFile(work + "/zuk.queues.bak"), queuesText);
    ASSERT_EQ(LiC_dumpWorkingFile(op), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);

    // A directory in place of the working copy cannot be opened for writing.
    ASSERT_EQ(unlink(copy.c_str()), 0);
    ASSERT_EQ(mkdir(copy.c_str(), 0755), 0);
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_ACCESS);
    rmdir(copy.c_str());
}

TEST_F(LiveFiles, ClusterFileIsNotWatchedByTheBatchDaemon)
{
    std::string cluster = tmp.write("zor.cluster.c1", "Begin Host\nHOSTNAME model\nEnd Host\n");
    ASSERT_EQ(livehost::addFile(3, "zor.cluster.c1", cluster), 0);
    ASSERT_EQ(livehost::addType(LIC_OBJ_HOST2, "Host", 3, "zor.cluster.c1"), 0);
    LiC_CreateObjectConfControlSum();
    EXPECT_EQ(h_getEnt_(LiC_ConfCheckSum, cluster.c_str()), nullptr);
    testsupport::run("touch -d '2001-02-03 04:05:06' " + testsupport::shellQuote(cluster));
    EXPECT_EQ(LiC_CheckObjectConfControlSum(), 0);
    LiC_setPersistCheckMode(1);
    LiC_freeConfCheckSum();
    LiC_ConfCheckSum = (hTab *)calloc(1, sizeof(hTab));
    h_initTab_(LiC_ConfCheckSum, LIC_CONTROL_SUM_SLOTS);
    LiC_CreateObjectConfControlSum();
    EXPECT_EQ(HTAB_NUM_ELEMENTS(LiC_ConfCheckSum), 0);   // nothing recorded in check mode
    LiC_setPersistCheckMode(0);
}

// ---- References and key lists ---------------------------------------------------------

std::set<std::string> refsOf(const char *group)
{
    std::set<std::string> out;
    listHeader *refs = LiC_getRefInfo(group);
    if (refs == nullptr)
        return {"<null>"};
    for (listEntry *e = refs->forw; e != (listEntry *)refs; e = e->forw) {
        refInfoEntry *r = (refInfoEntry *)e;
        out.insert(std::to_string(r->objectType) + "|" + r->identity + "|" + r->key + "|" + r->member + "|" +
                   (r->value != nullptr ? r->value : "<none>"));
    }
    LiC_freeRefInfoList_(refs);
    return out;
}

TEST_F(LiveFiles, ReferencesNameEveryPlaceOnceWithItsKeyInUpperCase)
{
    std::set<std::string> want = {
        "1|g1|GROUP_MEMBER|g2|a b g2",
        "1|g1|USER_SHARES|[g2,10]|[g2,10] [a,5]",
        "1|g3|GROUP_MEMBER|g2+2|g2+2 ~g2 e ~g2",
        "1|g3|GROUP_MEMBER|~g2|g2+2 ~g2 e ~g2",
        "5|normal|USERS|g2@|g2@ all",
        "5|normal|FAIRSHARE|[g2, 10]|USER_SHARES[[g2, 10] [default, 1]]",
    };
    EXPECT_EQ(refsOf("g2"), want);
    EXPECT_EQ(refsOf(" ~g2@\n"), want);
    EXPECT_EQ(refsOf("nobody"), std::set<std::string>());
    EXPECT_EQ(refsOf(NULL), std::set<std::string>{"<null>"});
    EXPECT_EQ(refsOf(" ~@ "), std::set<std::string>{"<null>"});
}

TEST_F(LiveFiles, GroupNameForms)
{
    char **forms = nullptr;
    int n = 0;
    ASSERT_EQ(LiC_initGroupNameArray("\t~grp@\\", &forms, &n), 0);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(forms[0], "grp");
    EXPECT_STREQ(forms[1], "grp@");
    EXPECT_STREQ(forms[2], "grp!");
    EXPECT_STREQ(forms[3], "~grp");
    LiC_freeGroupNameArray(forms, n);
    EXPECT_EQ(LiC_initGroupNameArray("  ", &forms, &n), -1);
    EXPECT_EQ(LiC_initGroupNameArray(NULL, &forms, &n), -1);
}

TEST_F(LiveFiles, KeyListsFollowFileOrderWithEndMarkers)
{
    auto keys = [](int type, int markers) {
        int n = -1;
        char **k = LiC_getKeyList4LinesOfObjectSection(type, &n, markers);
        std::vector<std::string> out;
        for (int i = 0; k != nullptr && i < n; i++) {
            out.push_back(k[i]);
            free(k[i]);
        }
        free(k);
        return out;
    };
    EXPECT_EQ(keys(LIC_OBJ_USERGROUP, 0), (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_EQ(keys(LIC_OBJ_USERGROUP, 1),
              (std::vector<std::string>{"g1", "g2", "End UserGroup", "g3", "End UserGroup"}));
    EXPECT_EQ(keys(LIC_OBJ_USER, 1), (std::vector<std::string>{"a", "End User"}));
    EXPECT_EQ(keys(LIC_OBJ_HOST, 0), std::vector<std::string>());
    // Host rows of the cluster file belong to the first type of the section,
    // whose own file is zuk.hosts: they are keyed, and listed, with "_".
    std::string hosts = tmp.write("zuk.hosts", "Begin Host\nHOST_NAME MXJ\nlocalhost 1\nEnd Host\n");
    std::string cluster = tmp.write("zor.cluster.c1", "Begin Host\nHOSTNAME model\nlocalhost !\nEnd Host\n");
    ASSERT_EQ(livehost::addFile(4, "zuk.hosts", hosts), 0);
    ASSERT_EQ(livehost::addFile(3, "zor.cluster.c1", cluster), 0);
    ASSERT_EQ(livehost::addType(LIC_OBJ_HOST, "Host", 4, "zuk.hosts"), 0);
    ASSERT_EQ(livehost::addType(LIC_OBJ_HOST2, "Host", 3, "zor.cluster.c1"), 0);
    livehost::readIntoModel(4, hosts);
    livehost::readIntoModel(3, cluster);
    EXPECT_EQ(keys(LIC_OBJ_HOST, 1), (std::vector<std::string>{"localhost", "End Host"}));
    EXPECT_EQ(keys(LIC_OBJ_HOST2, 0), (std::vector<std::string>{"localhost_"}));
    EXPECT_EQ(LiC_getKeyList4LinesOfObjectSection(LIC_OBJ_USER, NULL, 0), nullptr);
}

// A Host row written with a short name is keyed by the official name the
// resolver gives (a private /etc/hosts) and found by either name; a name
// that does not resolve is its own key.
TEST_F(LiveFiles, HostRowsAreKeyedByTheResolversOfficialName)
{
    if (!testsupport::privateEtcOrRerun())
        return;
    testsupport::writeFile("/etc/nsswitch.conf", "hosts: files\n");
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n127.0.0.2 hosta.example.com hosta\n");
    std::string hosts = tmp.write("zuk.hosts", "Begin Host\nHOST_NAME MXJ\nhosta 1\nnowhere 2\nEnd Host\n");
    ASSERT_EQ(livehost::addFile(4, "zuk.hosts", hosts), 0);
    ASSERT_EQ(livehost::addType(LIC_OBJ_HOST, "Host", 4, "zuk.hosts"), 0);
    livehost::readIntoModel(4, hosts);

    int n = 0;
    char **ids = LiC_getKeyList4LinesOfObjectSection(LIC_OBJ_HOST, &n, 0);
    std::vector<std::string> listed;
    for (int i = 0; ids != nullptr && i < n; i++) {
        listed.push_back(ids[i]);
        free(ids[i]);
    }
    free(ids);
    EXPECT_EQ(listed, (std::vector<std::string>{"hosta.example.com", "nowhere"}));
    char key[LIC_NAME_BUF_LEN];
    ASSERT_EQ(LiC_itemKeyOf_(LIC_OBJ_HOST, "hosta", key), 0);
    EXPECT_STREQ(key, "hosta.example.com@Host");
    item *byShort = LiC_findItem(LIC_OBJ_HOST, "hosta");
    ASSERT_NE(byShort, nullptr);
    EXPECT_EQ(LiC_findItem(LIC_OBJ_HOST, "hosta.example.com"), byShort);
    EXPECT_NE(LiC_findItem(LIC_OBJ_HOST, "nowhere"), nullptr);
    EXPECT_EQ(LiC_findItem(LIC_OBJ_HOST, "hostb"), nullptr);
}

TEST(LiveKeyLists, ManyIdsGrowTheArray)
{
    section sect = {};
    sect.name = (char *)"Host";
    sect.lineList = listCreate("lines");
    std::vector<std::string> ids;
    for (int i = 0; i < 100; i++) {
        lineEntry *line = (lineEntry *)calloc(1, sizeof(*line));
        line->kind = LIC_LINE_ITEM;
        line->data = strdup(("h" + std::to_string(i) + "@Host").c_str());
        listInsertEntryAtBack(sect.lineList, (listEntry *)line);
    }
    char **keys = nullptr;
    int n = 0;
    ASSERT_EQ(LiC_getKeys4LineOfSection(&sect, &keys, &n, 1), 0);
    ASSERT_EQ(LiC_getKeys4LineOfSection(&sect, &keys, &n, 0), 0);
    ASSERT_EQ(n, 201);
    EXPECT_STREQ(keys[99], "h99");
    EXPECT_STREQ(keys[100], "End Host");
    EXPECT_STREQ(keys[200], "h99");
    for (int i = 0; i < n; i++)
        free(keys[i]);
    free(keys);
    listDestroy(sect.lineList, (listDestroyFn)LiC_freeLineEntry);
}

} // namespace
