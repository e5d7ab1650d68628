// Group records and tables, token lists, and group membership and
// expansion over the working group tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib.conf.h"
#include "lib.table.h"
#include "test_support.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

using testsupport::LogCapture;

namespace {

// Each slot is released in two steps, contents and then record, and set to NULL so that no stale
// pointer stays in a global table.
void clearTable(struct groupInfoEnt **groups, int *count)
{
    for (int i = 0; i < *count; i++) {
        freeGroupInfo(groups[i]);
        free(groups[i]);
        groups[i] = NULL;
    }
    *count = 0;
}

// Empties both group tables and their indexes when a test ends.
struct Tables {
    // Resetting at the start as well as at the end clears whatever an earlier test left in the
    // global tables.
    Tables() { reset(); }
    ~Tables() { reset(); }
    void reset()
    {
        clearTable(usergroups, &numofugroups);
        clearTable(hostgroups, &numofhgroups);
        // The two host indexes exist only while this flag is set, so they must not be freed
        // without it. They are freed with HTAB_KEEP_DATA because the records they point to were
        // already released by clearTable, and freeing them here would be a second time.
        if (validUserHostCacheTab) {
            h_freeTab_(&hGroupInfoTab, HTAB_KEEP_DATA);
            h_freeTab_(&hGroupExpandResultTab, HTAB_KEEP_DATA);
        }
        validUserHostCacheTab = 0;
        // The index a users read left behind is released, never dropped.
        if (ugroupHT != NULL)
            h_freeTab_(ugroupHT, HTAB_KEEP_DATA);
        // The pointer may refer to an index that belongs to somebody else, so it is cleared to
        // keep later lookups away from a released table.
        ugroupHT = NULL;
    }
};

// The member text is put into the record directly, past the checks of handleMemberAdd, so a test
// can use names that are no real users or hosts. It is a heap copy because freeGroupInfo releases
// it. With NULL members the list stays as addGroup left it.
struct groupInfoEnt *makeGroup(struct groupInfoEnt **table, int *count, const char *name, const char *members)
{
    struct groupInfoEnt *g = addGroup(table, name, count, 0);
    EXPECT_NE(g, nullptr);
    if (g != NULL && members != NULL)
        g->memberList = strdup(members);
    return g;
}

// Copies the expansion into a vector so that tests can compare it whole. The isNull flag tells a
// NULL result from an array without words, which would both give an empty vector.
std::vector<std::string> expand(const char *word, int type, bool *isNull = nullptr)
{
    int count = -1;
    char **words = expandGrp(word, &count, type);
    if (isNull != nullptr)
        *isNull = words == NULL;
    std::vector<std::string> out;
    for (int i = 0; words != NULL && i < count; i++)
        out.push_back(words[i]);
    // freeSA works by the count, so the extra free covers an array that was returned with no words
    // in it. For a NULL result that free does nothing.
    freeSA(words, count);
    if (count == 0)
        free(words);
    return out;
}

using Words = std::vector<std::string>;

}  // namespace

TEST(GroupTables, InsertBeforeTheLastAndIndexes)
{
    Tables t;
    hTab index;
    h_initTab_(&index, 43);
    // From here on addGroup also enters user groups into this local index, which is why it must be
    // detached before the test ends.
    ugroupHT = &index;
    makeGroup(usergroups, &numofugroups, "g1", NULL);
    makeGroup(usergroups, &numofugroups, "g2", NULL);
    struct groupInfoEnt *third = makeGroup(usergroups, &numofugroups, "g3", NULL);
    int thirdOptions = third->options;
    // The last argument 1 places the record before the last one, so g1 g2 g3 becomes g1 g2 new g3.
    // The pointer to g3 moves from slot 2 to slot 3 while the record itself stays where it was, so
    // pointers held elsewhere remain good.
    struct groupInfoEnt *inserted = addGroup(usergroups, "new", &numofugroups, 1);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(numofugroups, 4);
    EXPECT_EQ(usergroups[2], inserted);
    EXPECT_EQ(usergroups[3], third);
    EXPECT_EQ(third->options, thirdOptions);
    EXPECT_EQ(inserted->options, GRP_IN_USER_INDEX | GRP_USER_LISTED);

    // A complete index answers a miss without scanning; a record the index
    // does not hold is still found by the scan.
    EXPECT_EQ(getUGrpData("new"), inserted);
    // User group names are compared with case, so G1 does not find g1.
    EXPECT_EQ(getUGrpData("G1"), nullptr);
    // This takes g1 out of the index but leaves it in the table, which creates the case where a
    // lookup has to fall back to the scan.
    rmGrpInfoCache(usergroups[0]);
    EXPECT_EQ(h_getEnt_(&index, "g1"), nullptr);
    EXPECT_EQ(getUGrpData("g1"), usergroups[0]);
    EXPECT_EQ(getGrpData(usergroups, NULL, numofugroups), nullptr);
    // The index is declared after t and so goes out of scope first. It has to be detached here, or
    // the destructor of t would free a table that no longer exists.
    ugroupHT = NULL;
    h_freeTab_(&index, HTAB_KEEP_DATA);

    // Host groups enter the temporary index only while it exists.
    struct groupInfoEnt *plain = makeGroup(hostgroups, &numofhgroups, "hg1", NULL);
    EXPECT_EQ(plain->options, 0);
    // Both tables are set up before the flag is raised, because reset frees both of them whenever
    // the flag is set.
    h_initTab_(&hGroupInfoTab, 43);
    h_initTab_(&hGroupExpandResultTab, 43);
    validUserHostCacheTab = 1;
    struct groupInfoEnt *indexed = makeGroup(hostgroups, &numofhgroups, "hg2", NULL);
    EXPECT_EQ(indexed->options, GRP_IN_HOST_INDEX);
    // hg1 was added before the index existed and is not in it, yet it is still found.
    EXPECT_EQ(getHGrpData("hg1"), plain);
    EXPECT_EQ(getHGrpData("hg2"), indexed);
}

TEST(GroupTables, FreeRecordTwice)
{
    struct groupInfoEnt g;
    initGroupInfo(&g);
    g.group = strdup("g");
    g.memberList = strdup("a b");
    g.origMemberList = strdup("a b ");
    g.includeRegExp = strdup("^a$");
    // The counts have to match the arrays allocated next to them, as they tell freeGroupInfo how
    // many strings to release.
    g.numUserShares = 2;
    g.userShares = (struct userShares *)calloc(2, sizeof(struct userShares));
    g.userShares[0].user = strdup("a");
    g.userShares[1].user = strdup("b");
    g.numFsPolicy = 3;
    g.fsPolicy = (char **)calloc(3, sizeof(char *));
    for (int i = 0; i < 3; i++)
        g.fsPolicy[i] = strdup("q");
    // Counts return to 0 and pointers to NULL, which is what makes the second call on the same
    // record harmless.
    freeGroupInfo(&g);
    EXPECT_EQ(g.numUserShares, 0);
    EXPECT_EQ(g.numFsPolicy, 0);
    EXPECT_EQ(g.group, nullptr);
    freeGroupInfo(&g);
    freeGroupInfo(NULL);
}

TEST(TokenLists, AddRemoveAndRebuild)
{
    struct Case {
        const char *list;
        const char *token;
        bool add;
        const char *result;
    };
    // Words match without a leading ~ or a trailing +number, so hostA is already present in
    // "~hostA hostB" and hostA+3 is removed by the name hostA. An addition that changes nothing
    // leaves the text alone, while an appended word brings a trailing blank. Removal rebuilds the
    // list with one blank after each word even when nothing matched, and taking out the last word
    // leaves NULL.
    const Case cases[] = {
        {"~hostA hostB", "hostA", true, "~hostA hostB"},
        {"~hostA hostB", "hostC", true, "~hostA hostB hostC "},
        {NULL, "hostC", true, "hostC "},
        {"hostA+3 hostB", "hostA", false, "hostB "},
        {"hostA   hostB", "hostZ", false, "hostA hostB "},
        {"hostA", "~hostA", false, NULL},
    };
    for (const Case &c : cases) {
        // The functions may replace or release the string, so they get a heap copy and never the
        // literal.
        char *list = c.list != NULL ? strdup(c.list) : NULL;
        int done = c.add ? addToken2String(&list, c.token, 0) : removeTokenFromString(&list, c.token, 0);
        // The result is 1 even when the token was already there or was not found; 0 is kept for a
        // missing list pointer, as checked after the loop.
        EXPECT_EQ(done, 1);
        if (c.result == NULL)
            EXPECT_EQ(list, nullptr) << c.token;
        else
            EXPECT_STREQ(list, c.result) << c.token;
        free(list);
    }
    EXPECT_EQ(addToken2String(NULL, "x", 0), 0);
    EXPECT_EQ(removeTokenFromString(NULL, "x", 0), 0);
    EXPECT_EQ(searchTokenInString("a+1 ~b c", "b"), 1);
    EXPECT_EQ(searchTokenInString("a+1 ~b c", "d"), 0);

    char **tokens = NULL;
    // Blanks alone separate words here, so the tab stays inside the first token and the count is
    // 2.
    EXPECT_EQ(Str2ArrayList("  a\tb  c ", &tokens), 2);
    EXPECT_STREQ(tokens[0], "a\tb");
    EXPECT_EQ(isTokenMatch(tokens, 2, "~c", 0), 1);
    char *list = strdup("old");
    // Writing zero tokens back turns the old text into NULL and not into an empty string.
    ArrayList2Str(&list, tokens, 0);
    EXPECT_EQ(list, nullptr);
    freeSA(tokens, 2);
    EXPECT_EQ(Str2ArrayList("   ", &tokens), 0);
    EXPECT_EQ(tokens, nullptr);
}

TEST(GroupMembership, ExpandAndAsk)
{
    Tables t;
    makeGroup(usergroups, &numofugroups, "inner", "all");
    makeGroup(usergroups, &numofugroups, "outer", "u1 inner u2");
    makeGroup(usergroups, &numofugroups, "plain", "u1 sub u1");
    makeGroup(usergroups, &numofugroups, "sub", "u3");
    // One nested "all" swallows everything else, so u1 and u2 disappear from the result.
    EXPECT_EQ(expand("outer", USER_GRP), Words({"all"}));
    // The nested group sub is replaced in place by its member u3, and the repeated u1 is kept:
    // expansion does not remove duplicates.
    EXPECT_EQ(expand("plain", USER_GRP), Words({"u1", "u3", "u1"}));
    EXPECT_EQ(expand("nogroup", USER_GRP), Words({"nogroup"}));
    bool isNull = false;
    makeGroup(usergroups, &numofugroups, "empty", NULL);
    expand("empty", USER_GRP, &isNull);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(expandGrp(NULL, NULL, USER_GRP), nullptr);

    // isInGrp goes down into sub and finds u3 there, while isInGrp2 looks at the words of the
    // group itself and does not.
    EXPECT_EQ(isInGrp("u3", getUGrpData("plain"), USER_GRP, 1), 1);
    EXPECT_EQ(isInGrp2("u3", getUGrpData("plain"), USER_GRP, 1), 0);
    EXPECT_EQ(isInGrp("~u1", getUGrpData("plain"), USER_GRP, 1), 0);
    EXPECT_EQ(isInGrp("anyone", getUGrpData("inner"), USER_GRP, 1), 1);
    // "all" stands for any user but not for the name of a group, so plain is not a member although
    // anyone is.
    EXPECT_EQ(isInGrp("plain", getUGrpData("inner"), USER_GRP, 1), 0);

    // Host groups: a remote cluster under "allremote" answers 2.
    struct clusterInfo local = {};
    strcpy(local.clusterName, "c1");
    struct clusterConf cluster = {};
    cluster.clinfo = &local;
    char c1[] = "c1", c2[] = "c2";
    char *names[] = {c1, c2};
    struct sharedConf shared = {};
    shared.clusterCount = 2;
    shared.clusterNames = names;
    // The configuration pointers are about to refer to locals of this test, so the old ones are
    // kept and put back at the end.
    struct clusterConf *savedC = cConf;
    struct sharedConf *savedS = sConf;
    cConf = &cluster;
    sConf = &shared;
    struct groupInfoEnt *remote = makeGroup(hostgroups, &numofhgroups, "rg", "allremote hostA");
    // The local cluster is c1, so a host at c2 is remote and matches "allremote", while one at c1
    // does not. The plain word hostA matches HOSTA, since host names are compared without case.
    EXPECT_EQ(isInGrp("hostX@c2", remote, HOST_GRP, 1), 2);
    EXPECT_EQ(isInGrp("hostX@c1", remote, HOST_GRP, 1), 0);
    EXPECT_EQ(isInGrp("HOSTA", remote, HOST_GRP, 1), 1);
    EXPECT_EQ(hasClusterName("h1 h2@c2"), 1);
    // An "@" is not enough: c9 is not among the cluster names, so the word does not count as
    // naming a cluster.
    EXPECT_EQ(hasClusterName("h1 h2@c9"), 0);
    cConf = savedC;
    sConf = savedS;
}

// Groups that name each other expand and answer without looping.
TEST(GroupMembership, MutuallyNestedGroupsEnd)
{
    Tables t;
    testsupport::spendLogRepeats();
    LogCapture log;
    struct groupInfoEnt *g1 = addGroup(usergroups, "g1", &numofugroups, 0);
    // The value is a writable array because handleMemberAdd takes a non-const string. The group g2
    // does not exist yet at this point, so it is reported as an unknown user but still kept as a
    // member.
    char value1[] = "g2 zzunknownuser";
    ASSERT_EQ(handleMemberAdd(g1, value1, "zuk.users", NULL, USER_GRP, 1, 0, 0), 0);
    struct groupInfoEnt *g2 = addGroup(usergroups, "g2", &numofugroups, 0);
    char value2[] = "g1";
    ASSERT_EQ(handleMemberAdd(g2, value2, "zuk.users", NULL, USER_GRP, 1, 0, 0), 0);
    std::string text = log.text();
    EXPECT_NE(text.find("addMember: File zuk.users at line 0: Unknown user <g2> in group <g1>; Maybe a windows "
                        "user or of another domain."),
              std::string::npos) << text;
    EXPECT_STREQ(g2->memberList, "g1");
    // The path goes from g1 to g2 and back to g1, where it must stop. What remains is the one word
    // that is not a group.
    Words all = expand("g1", USER_GRP);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, Words({"zzunknownuser"}));
    EXPECT_EQ(isInGrp("zzunknownuser", g2, USER_GRP, 1), 1);
    // A name that is nowhere is the harder case: no hit ends the search early, so it must go
    // through the whole circle and still return.
    EXPECT_EQ(isInGrp("nobody-here", g1, USER_GRP, 1), 0);
}

TEST(GroupMembership, MemberLines)
{
    Tables t;
    testsupport::spendLogRepeats();
    LogCapture log;
    struct groupInfoEnt *twice = addGroup(usergroups, "twice", &numofugroups, 0);
    char v1[] = "root root";
    handleMemberAdd(twice, v1, "f", NULL, USER_GRP, 1, 0, 0);
    EXPECT_STREQ(twice->memberList, "root");

    struct groupInfoEnt *both = addGroup(usergroups, "both", &numofugroups, 0);
    char v2[] = "all allremote";
    handleMemberAdd(both, v2, "f", NULL, USER_GRP, 1, 0, 0);
    ASSERT_NE(both->memberList, nullptr);
    // The test asks for a prefix: "allremote" is moved to the front of memberList although it was
    // written second, while origMemberList keeps the order of the line.
    EXPECT_EQ(std::string(both->memberList).rfind("allremote", 0), 0u) << both->memberList;
    EXPECT_STREQ(both->origMemberList, "all allremote ");

    struct groupInfoEnt *hosts = addGroup(hostgroups, "hall", &numofhgroups, 0);
    char v3[] = "all";
    handleMemberAdd(hosts, v3, "f", NULL, HOST_GRP, 1, 0, 0);
    EXPECT_STREQ(hosts->memberList, "all");
    EXPECT_STREQ(hosts->origMemberList, "all ");

    struct groupInfoEnt *self = addGroup(usergroups, "self", &numofugroups, 0);
    char v4[] = "self root";
    handleMemberAdd(self, v4, "f", NULL, USER_GRP, 1, 0, 0);
    // The group's own name is dropped with a message and the rest of the line is still used.
    EXPECT_STREQ(self->memberList, "root");
    std::string text = log.text();
    EXPECT_NE(text.find("addMember: File f at line 0: Recursive member in Unix group <self>; ignored"),
              std::string::npos) << text;

    // Patterns are held elsewhere; with host partitions an unknown word
    // goes in unchecked; with option 0 nothing is checked.
    struct groupInfoEnt *pat = addGroup(hostgroups, "pat", &numofhgroups, 0);
    char v5[] = "node[1-4] *x nodeZ";
    handleMemberAdd(pat, v5, "f", NULL, HOST_GRP, 0, 0, 0);
    // node[1-4] and *x are patterns and do not appear in memberList, so nodeZ is all that is left
    // of the line.
    EXPECT_STREQ(pat->memberList, "nodeZ");
    // A bracket makes a pattern only when an opening one is followed by a closing one; a lone or
    // reversed pair does not. A star is enough by itself.
    EXPECT_EQ(isRegExp("a]b["), 0);
    EXPECT_EQ(isRegExp("a[b"), 0);
    EXPECT_EQ(isRegExp("a[1]"), 1);
    EXPECT_EQ(isRegExp("*"), 1);
}

TEST(JobVmHosts, AnsweredFromTheTable)
{
    hTab table;
    h_initTab_(&table, 1000);
    h_addEnt_(&table, "vm1", NULL);
    jobvmHostsTab = &table;
    EXPECT_EQ(is_jobvmHost("vm1"), 1);
    // The table is asked for the exact word: another case or an added domain is a different name.
    EXPECT_EQ(is_jobvmHost("VM1"), 0);
    EXPECT_EQ(is_jobvmHost("vm1.example.com"), 0);
    EXPECT_EQ(is_jobvmHost(""), 0);
    struct groupInfoEnt g = {};
    // vm1 is in the table, but without the hook that enables this check the answer is 0. Once the
    // hook returns 1 the same call refuses it.
    EXPECT_EQ(check_if_member_is_a_jobvm(&g, "vm1", "f", 3, 0, 0), 0);
    setGkConfEnabledFunc([] { return 1; });
    testsupport::spendLogRepeats();
    LogCapture log;
    EXPECT_EQ(check_if_member_is_a_jobvm(&g, "vm1", "f", 3, 0, 0), 1);
    EXPECT_EQ(check_if_member_is_a_jobvm(&g, "vm2", "f", 3, 0, 0), 0);
    EXPECT_NE(log.text().find("check_if_member_is_a_jobvm: File f at line 3: jobvm <vm1> cannot be specified. "
                              "Ignoring line."),
              std::string::npos);
    setGkConfEnabledFunc(NULL);
    EXPECT_EQ(isGkConfEnabled(), 0);
    jobvmHostsTab = NULL;
    h_freeTab_(&table, HTAB_KEEP_DATA);
    jobvmHostsTab = NULL;
    // Without a table no host is a jobvm, so the lookup has to accept a NULL pointer.
    EXPECT_EQ(is_jobvmHost("vm1"), 0);
}

namespace {
int hookCalls;
// Stands in for the daemon's refresh. It swaps the member list for a new heap copy after freeing
// the old one, since the record owns its list, and counts its calls so that the test can see how
// often it ran.
int countHookCall(struct groupInfoEnt *grp, int)
{
    hookCalls++;
    free(grp->memberList);
    grp->memberList = strdup("n1 n2");
    return 0;
}
}  // namespace

// Partitions expand from their host list; a pattern group is refreshed by
// the daemon's hook once while the temporary tables live.
TEST(GroupMembership, PartitionsAndRefreshedGroups)
{
    Tables t;
    // The partitions live on this stack frame and their host lists are literals, so nothing may
    // free them, and hostparts has to be cleared before the test returns.
    struct hostPartInfoEnt parts[2] = {};
    strcpy(parts[0].partName, "p1");
    parts[0].hostList = (char *)"hA hB";
    strcpy(parts[1].partName, "p2");
    parts[1].hostList = (char *)"";
    hostparts = parts;
    numofhparts = 2;
    makeGroup(hostgroups, &numofhgroups, "top", "p1 hC pat");
    struct groupInfoEnt *pat = makeGroup(hostgroups, &numofhgroups, "pat", "old");
    // makeGroup does not look for patterns, so the mark that makes a group eligible for refreshing
    // is set by hand.
    pat->options |= GRP_HAS_PATTERN;
    EXPECT_EQ(getHpartData("P1"), nullptr);
    EXPECT_EQ(expand("p1", HOST_GRP), Words({"hA", "hB"}));
    bool isNull = false;
    expand("p2", HOST_GRP, &isNull);
    EXPECT_TRUE(isNull);

    // No hook is set yet, so the pattern group answers with the list it already has.
    EXPECT_EQ(expand("top", HOST_GRP), Words({"hA", "hB", "hC", "old"}));
    h_initTab_(&hGroupInfoTab, 43);
    h_initTab_(&hGroupExpandResultTab, 43);
    validUserHostCacheTab = 1;
    hookCalls = 0;
    setHGUpdFunc(countHookCall);
    // Expanding top reaches pat and refreshes it on the way. The direct expansion of pat that
    // follows reuses the new list, so the hook count stays at 1.
    EXPECT_EQ(expand("top", HOST_GRP), Words({"hA", "hB", "hC", "n1", "n2"}));
    EXPECT_EQ(expand("pat", HOST_GRP), Words({"n1", "n2"}));
    EXPECT_EQ(hookCalls, 1);
    setHGUpdFunc(NULL);

    // With partitions defined, a host group takes an unknown word unchecked.
    struct groupInfoEnt *open = addGroup(hostgroups, "open", &numofhgroups, 0);
    char value[] = "p1 zzunknownhost";
    ASSERT_EQ(handleMemberAdd(open, value, "f", NULL, HOST_GRP, 1, 0, 0), 0);
    ASSERT_NE(open->memberList, nullptr);
    Words members;
    char **tokens = NULL;
    int n = Str2ArrayList(open->memberList, &tokens);
    for (int i = 0; i < n; i++)
        members.push_back(tokens[i]);
    freeSA(tokens, n);
    // Sorted because the check is about which words were kept, not about their order.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, Words({"p1", "zzunknownhost"}));
    hostparts = NULL;
    numofhparts = 0;
}

// The marks of a line: all remote hosts, all hosts, and an exclusion that
// leaves nothing to add.
TEST(GroupMembership, LineMarks)
{
    Tables t;
    struct groupInfoEnt *remote = addGroup(hostgroups, "remote", &numofhgroups, 0);
    char v1[] = "hostA hostB";
    // The mark 1 in the last but one place replaces the words of the line by "allremote" in both
    // lists.
    handleMemberAdd(remote, v1, "f", NULL, HOST_GRP, 0, 1, 0);
    EXPECT_STREQ(remote->memberList, "allremote");
    EXPECT_STREQ(remote->origMemberList, "allremote ");

    struct groupInfoEnt *stars = addGroup(hostgroups, "stars", &numofhgroups, 0);
    char v2[] = "* hostA";
    // A lone "*" stands for all hosts and makes hostA redundant. The working list says "all",
    // while the original list keeps the "*" and drops hostA.
    handleMemberAdd(stars, v2, "f", NULL, HOST_GRP, 0, 0, 0);
    EXPECT_STREQ(stars->memberList, "all");
    EXPECT_STREQ(stars->origMemberList, "* ");

    struct groupInfoEnt *excluded = addGroup(hostgroups, "excluded", &numofhgroups, 0);
    char v3[] = "hostA";
    // With -3 as the last argument hostA is not added, and the list stays NULL instead of becoming
    // an empty string.
    handleMemberAdd(excluded, v3, "f", NULL, HOST_GRP, 0, 0, -3);
    EXPECT_EQ(excluded->memberList, nullptr);

    // A ~ word keeps the host group from standing for all hosts.
    struct groupInfoEnt *tilde = addGroup(hostgroups, "tilde", &numofhgroups, 0);
    char v4[] = "all ~hostA";
    handleMemberAdd(tilde, v4, "f", NULL, HOST_GRP, RDOPT_KEEP_TILDE | RDOPT_HOSTS_AS_IS, 0, 0);
    // No original list is kept for this line, so the exclusion has to be looked for in memberList.
    EXPECT_EQ(tilde->origMemberList, nullptr);
    ASSERT_NE(tilde->memberList, nullptr);
    EXPECT_NE(std::string(tilde->memberList).find("~hostA"), std::string::npos);
}
