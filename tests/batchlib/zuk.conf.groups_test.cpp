// The group sections: UserGroup lines read through the users file, their
// refusals, columns and administrators, members from the external
// group-membership program, and the HostGroup frame.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "lib.conf.h"
#include "lib.param.h"
#include "lib.table.h"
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

// Any non-zero options value also hands the reader a cluster named c1, and options 0 passes NULL
// instead. Both cluster records are locals of this function, so the pointer is good only until
// readUsersWith returns.
ReadResult readUsers(const TempDir &dir, const std::string &text, int options = 0)
{
    struct clusterInfo local = {};
    strcpy(local.clusterName, "c1");
    struct clusterConf cluster = {};
    cluster.clinfo = &local;
    return usersread::readUsersWith(dir, text, options, options != 0 ? &cluster : NULL, NULL);
}

std::string groups(const std::string &header, const std::string &lines)
{
    return "Begin UserGroup\n" + header + "\n" + lines + "End UserGroup\n";
}

// Returns the first group of that name, or null for a null conf or a missing name. A name kept
// twice can therefore not be told from one kept once, and NameConflicts counts by hand for that
// reason. The pointer leads into conf's own array and must not outlive it.
const struct groupInfoEnt *groupOf(const struct UserConf *conf, const char *name)
{
    for (int i = 0; conf != nullptr && i < conf->numUgroups; i++)
        if (strcmp(conf->ugroups[i].group, name) == 0)
            return &conf->ugroups[i];
    return nullptr;
}

}  // namespace

// Names: reserved words only in their own spelling, slashes, length.
TEST(GroupSections, NamesRefusedAndAccepted)
{
    TempDir dir;
    Cleanup c;
    // One character above the limit of 511 that the message names.
    std::string longName(512, 'g');
    ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER",
                                         "all (u1)\nAll (u1)\ndefault (u1)\nothers (u1)\nallremote (u1)\n"
                                         "ok/ (u1)\n/ (u1)\na/b (u1)\na/b/ (u1)\n" +
                                             longName + " (u1)\n"));
    ASSERT_NE(r.conf, nullptr);
    // A refused line does not fail the read: the error is 98, yet the conf comes back with the
    // good groups in it.
    EXPECT_EQ(r.err, 98);
    std::vector<std::string> names;
    for (int i = 0; i < r.conf->numUgroups; i++)
        names.push_back(r.conf->ugroups[i].group);
    // Ten lines go in and two groups stay, in file order. "All" passes because the reserved word
    // is "all" in small letters, and "ok/" passes because its one slash is at the end. "a/b/" also
    // ends in a slash but has another inside, and "/" has no name before it.
    EXPECT_EQ(names, (std::vector<std::string>{"All", "ok/"}));
    EXPECT_TRUE(has(r.log, "do_Groups: File " + r.file +
                               " at line 3: Group name <all> conflicts with reserved word "
                               "<all/default/others/allremote>; ignoring line"))
        << r.log;
    for (const char *word : {"default", "others", "allremote"})
        EXPECT_TRUE(has(r.log, std::string("Group name <") + word + "> conflicts with reserved word")) << word;
    for (const char *bad : {"/", "a/b", "a/b/"})
        EXPECT_TRUE(has(r.log, std::string("User group name <") + bad +
                                   "> cannot contain '/' except at the end of the name. Ignoring line."))
            << bad;
    EXPECT_TRUE(has(r.log, "The group name <" + longName + "> cannot be longer than 511 characters. Ignoring line."));
}

// The frame of a section: empty, unknown column, horizontal header, a file
// that ends inside the section.
TEST(GroupSections, SectionFrame)
{
    TempDir dir;
    Cleanup c;
    struct Case {
        std::string text;
        std::string message;
        int groups;
    };
    const Case cases[] = {
        {"Begin UserGroup\nEnd UserGroup\n", " at line 2: Empty usergroup section", 0},
        {groups("GROUP_NAME GROUP_MEMBER TYPE", "g1 (u1)\n"),
         " at line 2: Keyword line format error for section <usergroup>; ignoring section", 0},
        {groups("GROUP_NAME=g1", ""),
         " at line 2: Horizontal usergroup section not implemented yet; use vertical format; section ignored", 0},
        {"Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ng1 (u1)\n", " at line 3, premature EOF", 1},
        {groups("GROUP_NAME GROUP_MEMBER", "g1 (u1) extra\n"),
         " at line 3: Values do not match keys in usergroup section; ignoring line", 0},
    };
    for (const Case &k : cases) {
        ReadResult r = readUsers(dir, k.text);
        ASSERT_NE(r.conf, nullptr) << k.text;
        EXPECT_EQ(r.err, 98) << k.text;
        // Each expected message starts with its own blank, so it joins directly to the file name.
        EXPECT_TRUE(has(r.log, "do_Groups: File " + r.file + k.message)) << k.text << r.log;
        EXPECT_EQ(r.conf->numUgroups, k.groups) << k.text;
    }
}

// CONDENSE, PRIORITY, FS_POLICY and USER_SHARES columns of a line.
TEST(GroupSections, ColumnValues)
{
    TempDir dir;
    Cleanup c;
    ReadResult r = readUsers(
        dir, groups("GROUP_NAME GROUP_MEMBER CONDENSE PRIORITY USER_SHARES FS_POLICY",
                    "gy (u1) yes 0 - -\n"
                    "gn (u1) No 2147483646 - -\n"
                    "gbad (u1) - 5 - -\n"
                    "gx (u1) x 5 - -\n"
                    "pneg (u1) Y -1 - -\n"
                    "pmax (u1) Y 2147483647 - -\n"
                    "pword (u1) Y ten - -\n"
                    "pnone (u1) Y - - -\n"
                    "fsno (u1) Y 7 - (q1 q2)\n"
                    "fs (u1 u2) Y 7 ([u1,2] [u2,3]) (q1 q2 q1)\n"));
    ASSERT_NE(r.conf, nullptr);
    // A bad CONDENSE value costs the whole group and not just the key. The "-" of gbad arrives as
    // an empty value, hence the "<>" in its message.
    EXPECT_EQ(groupOf(r.conf, "gbad"), nullptr);
    EXPECT_EQ(groupOf(r.conf, "gx"), nullptr);
    EXPECT_TRUE(has(r.log, "at line 5: Invalid value <> for key CONDENSE; ignored.")) << r.log;
    EXPECT_TRUE(has(r.log, "at line 6: Invalid value <x> for key CONDENSE; ignored."));
    ASSERT_NE(groupOf(r.conf, "gy"), nullptr);
    // Masking with both flags proves that one is set and the other clear, whatever other option
    // bits the group carries.
    EXPECT_EQ(groupOf(r.conf, "gy")->options & (GRP_CONDENSED | GRP_NOT_CONDENSED), GRP_CONDENSED);
    EXPECT_EQ(groupOf(r.conf, "gn")->options & (GRP_CONDENSED | GRP_NOT_CONDENSED), GRP_NOT_CONDENSED);
    // This is a global that the condensed groups above switch on. It is put back to 0 further down
    // so that later tests do not start with it set.
    EXPECT_EQ(haveCondHG, 1);
    // The greatest priority taken as written is 2147483646, on gn. The values -1, 2147483647 and
    // "ten" all end as 2147483647, while "-" gives 0. On fsno the 7 is lost and 0 remains,
    // together with its ignored FS_POLICY; gn shows that missing USER_SHARES alone do not reset a
    // priority.
    struct {
        const char *name;
        int priority;
    } const priorities[] = {{"gy", 0},           {"gn", 2147483646}, {"pneg", 2147483647}, {"pmax", 2147483647},
                            {"pword", 2147483647}, {"pnone", 0},      {"fsno", 0},          {"fs", 7}};
    for (const auto &p : priorities) {
        ASSERT_NE(groupOf(r.conf, p.name), nullptr) << p.name;
        EXPECT_EQ(groupOf(r.conf, p.name)->priority, p.priority) << p.name;
    }
    EXPECT_TRUE(has(r.log, "do_Groups: File " + r.file +
                               " at line 9: The value (<ten>) for key PRIORITY must be an integer between 0 and "
                               "2147483646. Ignoring key..."));
    EXPECT_TRUE(has(r.log, "at line 11: FS_POLICY is ignored because USER_SHARES is not configured."));
    const struct groupInfoEnt *fs = groupOf(r.conf, "fs");
    // The list was (q1 q2 q1): the repeated q1 is dropped and the first occurrences keep their
    // order, so two entries remain.
    ASSERT_EQ(fs->numFsPolicy, 2);
    EXPECT_STREQ(fs->fsPolicy[0], "q1");
    EXPECT_STREQ(fs->fsPolicy[1], "q2");
    ASSERT_EQ(fs->numUserShares, 2);
    // The second pair, [u2,3], becomes entry 1 with user u2 and 3 shares, so the pairs keep the
    // order in which they were written.
    EXPECT_STREQ(fs->userShares[1].user, "u2");
    EXPECT_EQ(fs->userShares[1].shares, 3);
    haveCondHG = 0;

    // Without a PRIORITY column the priority is 0.
    ReadResult plain = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER", "g (u1)\n"));
    ASSERT_NE(groupOf(plain.conf, "g"), nullptr);
    EXPECT_EQ(groupOf(plain.conf, "g")->priority, 0);
}

// Administrators: bracketed rights lists are joined into one entry; a user
// group of everyone keeps its administrators.
TEST(GroupSections, AdministratorEntries)
{
    TempDir dir;
    Cleanup c;
    std::string longAdmin(512, 'a');
    // The first rights list has blanks around its comma, which would split it into several words
    // if the brackets were not honoured. The expected result has those blanks removed and daemon
    // still separate.
    ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER GROUP_ADMIN",
                                         "g1 (u1) (root[full , usershares] daemon)\n"
                                         "g2 (all) (root daemon)\n"
                                         "g3 (u1) (ro*t)\n"
                                         "g4 (u1) (" + longAdmin + ")\n"));
    ASSERT_NE(r.conf, nullptr);
    ASSERT_NE(groupOf(r.conf, "g1"), nullptr);
    EXPECT_STREQ(groupOf(r.conf, "g1")->adminMemberList, "root[full,usershares] daemon") << r.log;
    EXPECT_STREQ(groupOf(r.conf, "g2")->adminMemberList, "root daemon");
    // Reading the field through groupOf requires that g3 still exists: a wildcard among the
    // administrators costs the group its administrator list, not its place in the table. The same
    // holds for the overlong name in g4.
    EXPECT_EQ(groupOf(r.conf, "g3")->adminMemberList, nullptr);
    EXPECT_TRUE(has(r.log, "do_Groups: FILE " + r.file +
                               " at line 5: You cannot use an asterisk (*) wildcard character in the GROUP_ADMIN in "
                               "group <g3>. The administrative privileges for this group will be ignored."));
    EXPECT_EQ(groupOf(r.conf, "g4")->adminMemberList, nullptr);
    EXPECT_TRUE(has(r.log, "The user/group name <" + longAdmin + "> in GROUP_ADMIN cannot be longer than 511"));
}

// A group named like an administrator of an earlier group is refused; one
// named like an administrator of a later group, or of a group refused
// before it, is kept.
TEST(GroupSections, NameOfAnEarlierAdministrator)
{
    TempDir dir;
    Cleanup c;
    // A NULL in refused means that no refusal is looked for. The first two cases hold the same
    // lines in opposite order, which shows that only earlier administrators count. In the third,
    // bin belongs to g2 with g3 in between, so the search must go further back than the previous
    // group. In the fourth, g1 has no members and is refused, so its administrator daemon does not
    // block the group daemon.
    const struct { const char *lines, *refused, *kept; } cases[] = {
        {"g1 (root) (daemon)\ndaemon (root) (root)\n", "daemon", "g1"},
        {"daemon (root) (root)\ng1 (root) (daemon)\n", NULL, "daemon"},
        {"g1 (root) (daemon)\ng2 (root) (bin)\ng3 (root) (root)\nbin (root) (root)\n", "bin", "g3"},
        {"g1 () (daemon)\ndaemon (root) (root)\n", NULL, "daemon"},
    };
    for (const auto &k : cases) {
        ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER GROUP_ADMIN", k.lines));
        ASSERT_NE(r.conf, nullptr) << r.log;
        EXPECT_NE(groupOf(r.conf, k.kept), nullptr) << k.lines << r.log;
        if (k.refused != NULL) {
            EXPECT_EQ(groupOf(r.conf, k.refused), nullptr) << k.lines;
            EXPECT_TRUE(has(r.log, "until you changed the name of user group <" + std::string(k.refused) + ">"))
                << k.lines << r.log;
        }
    }
}

// Name conflicts run only with a non-zero options word; a group named like
// a member of an earlier group is refused either way.
TEST(GroupSections, NameConflicts)
{
    TempDir dir;
    Cleanup c;
    // The lines are numbered g 3, g 4, root 5, sub 6 and top 7. The name root clashes because it
    // is a member of the first g.
    const std::string text = groups("GROUP_NAME GROUP_MEMBER", "g (root)\ng (daemon)\nroot (daemon)\nsub (root)\n"
                                                               "top (sub)\n");
    ReadResult off = readUsers(dir, text);
    ASSERT_NE(off.conf, nullptr);
    // groupOf would stop at the first g, so the duplicates are counted over the whole array.
    int named = 0;
    for (int i = 0; i < off.conf->numUgroups; i++)
        named += strcmp(off.conf->ugroups[i].group, "g") == 0;
    EXPECT_EQ(named, 2);
    // The check against earlier members does not depend on the options word, so root is refused
    // here even though the second g was let through.
    EXPECT_EQ(groupOf(off.conf, "root"), nullptr);
    EXPECT_TRUE(has(off.log, "at line 5: You specified a user group with the same name as a group member that may "
                             "be an unknown user account or windows user account. This user group will be ignored "
                             "until you changed the name of user group <root> to resolve this problem. "));

    // With options set, the same text meets other checks first: the second g is now refused as a
    // repeat, and root is reported as a login name instead of as a member's name.
    ReadResult on = readUsers(dir, text, 1);
    ASSERT_NE(on.conf, nullptr) << on.log;
    EXPECT_TRUE(has(on.log, "at line 4: Group name <g> cannot be specified more than once; ignoring line."))
        << on.log;
    EXPECT_TRUE(has(on.log, "at line 5: Group name <root> conflicts with user login name; ignoring line"));
    ASSERT_NE(groupOf(on.conf, "top"), nullptr);
    // The member sub is itself a group, defined one line earlier, and it is stored by name and not
    // replaced by its own members.
    EXPECT_STREQ(groupOf(on.conf, "top")->memberList, "sub");
}

// The 4097th group is refused with one message; later lines silently.
TEST(GroupSections, GroupLimit)
{
    TempDir dir;
    Cleanup c;
    std::string lines;
    // Two lines more than the table holds are needed: the first draws the message, and the second
    // shows that it is not repeated.
    for (int i = 0; i < MAX_GROUPS + 2; i++)
        lines += "g" + std::to_string(i) + " (u1)\n";
    ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER", lines));
    ASSERT_NE(r.conf, nullptr);
    EXPECT_EQ(r.conf->numUgroups, MAX_GROUPS);
    // Group number i, counted from 0, stands on line i + 3. The first one too many has i equal to
    // MAX_GROUPS, so it is reported at line MAX_GROUPS + 3, which is 4099 for the limit of 4096 in
    // the message.
    std::string message = "do_Groups: File " + r.file + " at line " + std::to_string(MAX_GROUPS + 3) +
                          ": The number of configured groups reaches the limit <4096>; ignoring the rest of groups "
                          "defined";
    EXPECT_TRUE(has(r.log, message)) << r.log.substr(0, 400);
    // The second search starts one character after the first hit. If there were no first hit, npos
    // + 1 would wrap to 0 and this check would pass as well, so it means something only together
    // with the expectation above it.
    EXPECT_EQ(r.log.find("reaches the limit", r.log.find("reaches the limit") + 1), std::string::npos);
}

// GROUP_MEMBER "!" takes the members the server directory's program prints.
TEST(GroupSections, ExternalMembers)
{
    TempDir server;
    // Mode 0755 on the directory and on the script lets accounts other than the owner enter the
    // one and run the other.
    chmod(server.path().c_str(), 0755);
    // The script fails unless its first argument is -u. For ext it prints two names; for other
    // groups it prints nothing but still exits with 0. So "none" below tests an empty answer and
    // not a failed program.
    std::string program = server.write("tundel", "#!/bin/sh\n[ \"$1\" = -u ] || exit 1\n"
                                                 "case \"$2\" in ext) echo u1 u2 ;; esac\n");
    chmod(program.c_str(), 0755);
    testsupport::expectInChild([&] {
        // The parameter is overwritten with a heap copy and not put back in this body, so code
        // that relies on the old server directory must not follow it in here.
        genParams_[GP_ZOR_SERVERDIR].paramValue = strdup(server.path().c_str());
        TempDir dir;
        Cleanup c;
        ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER", "ext !\nnone !\n"));
        ASSERT_NE(r.conf, nullptr);
        const struct groupInfoEnt *ext = groupOf(r.conf, "ext");
        ASSERT_NE(ext, nullptr) << r.log;
        std::string members = ext->memberList;
        // Either order is accepted, because the test fixes which members arrive and not how they
        // are sorted.
        EXPECT_TRUE(members == "u1 u2" || members == "u2 u1") << members;
        EXPECT_NE(ext->options & GRP_EXTERNAL, 0);
        EXPECT_EQ(groupOf(r.conf, "none"), nullptr);
        EXPECT_TRUE(has(r.log, "do_Groups: File " + r.file + " at line 4: No valid member in group <none>; "
                                                             "ignoring line"))
            << r.log;
    });
}

// A HostGroup section through the same reader: its own section name and
// columns, bracketed names refused, a pattern group kept without members.
TEST(GroupSections, HostGroupFrame)
{
    TempDir dir;
    std::string file = dir.write("zuk.hosts", "Begin HostGroup\nGROUP_NAME GROUP_MEMBER FS_POLICY\nEnd HostGroup\n"
                                              "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\n"
                                              "hg[1] (hA)\nhg1 (hA hB)\npat (node*)\nEnd HostGroup\n"
                                              "Begin HostGroup\nGROUP_NAME GROUP_MEMBER GROUP_ADMIN\n"
                                              "hall (all) -\nnest (hall) (root)\nrem (allremote) (root)\n"
                                              "End HostGroup\n"
                                              "Begin ComputeUnit\nNAME MEMBER TYPE\ncu1 (hA) rack\nEnd ComputeUnit\n");
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    // A stand-alone hook takes the place of the pattern compiler and returns a heap copy of the
    // expression. It is global state and is cleared again before the checks start.
    setRegCompFunc([](const char *expr) { return strdup(expr); });
    testsupport::spendLogRepeats();
    LogCapture log;
    int line = 0;
    int count = 0;
    // Before each do_Groups call, getBeginLine_conf has to move doc and line to the next Begin.
    // The two calls share the line counter, and this works after a refused section too.
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    // The return value is 0 for a section that was ignored and 1 for one that was read, even when
    // single lines in it, such as hg[1], were refused.
    EXPECT_EQ(do_Groups(hostgroups, doc, file.c_str(), &line, &numofhgroups, 0), 0);
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    EXPECT_EQ(do_Groups(hostgroups, doc, file.c_str(), &line, &numofhgroups, 0), 1);
    // Taken between the sections, this separates the two groups of the second section from the
    // three that the third one adds.
    count = numofhgroups;
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    EXPECT_EQ(do_Groups(hostgroups, doc, file.c_str(), &line, &numofhgroups, 0), 1);
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    EXPECT_EQ(do_Groups(hostgroups, doc, file.c_str(), &line, &numofhgroups, RDOPT_COMPUTE_UNIT), 0);
    EXPECT_EQ(zukerrno, 98);
    std::string text = log.text();
    // The group records are still read after this, so they must hold their own strings and not
    // point into doc.
    zo_freeconf(doc);
    setRegCompFunc(NULL);
    EXPECT_TRUE(has(text, "Keyword line format error for section <hostgroup>")) << text;
    EXPECT_TRUE(has(text, "do_Groups: File " + file +
                              " at line 6:  Invalid character <[> is used in group name <hg[1]>. Ignoring line."));
    EXPECT_TRUE(has(text, "do_Groups: You must define COMPUTE_UNIT_TYPES in zuk.params before you can specify a "
                          "ComputeUnit section in zuk.hosts. ComputeUnit section ignored."));
    EXPECT_TRUE(has(text, "do_Groups: FILE " + file +
                              " at line 13: You defined the keyword \"all\" as the group member for group <nest>."))
        << text;
    EXPECT_TRUE(has(text, "at line 14: You defined the keyword \"allremote\" as the group member for group <rem>."));
    ASSERT_EQ(numofhgroups, 5);
    // Slot 3 is nest and slot 4 is rem. The group nest does not name "all" itself but reaches it
    // through hall, and that is enough to lose its administrators.
    EXPECT_EQ(hostgroups[3]->adminMemberList, nullptr);
    EXPECT_EQ(hostgroups[4]->adminMemberList, nullptr);
    ASSERT_EQ(count, 2) << text;
    EXPECT_STREQ(hostgroups[0]->group, "hg1");
    // The original list is written with a blank after every word, the last one included.
    EXPECT_STREQ(hostgroups[0]->origMemberList, "hA hB ");
    EXPECT_STREQ(hostgroups[1]->group, "pat");
    // The pattern node* is not a plain member word, so memberList is an empty string here and not
    // NULL.
    EXPECT_STREQ(hostgroups[1]->memberList, "") << text;
    // freeGroupInfo releases what a record holds but not the record, so both calls are needed. The
    // slots and the count are cleared because hostgroups is shared with other tests.
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
        hostgroups[i] = NULL;
    }
    numofhgroups = 0;
}

// Blank text gives 0 and leaves the array NULL, so there is nothing to free. Otherwise words keep
// the order of their first appearance: "b a b c a" becomes b, a, c. freeSA must then be told 3,
// the number of words stored, and not the five that were read.
TEST(GroupSections, UniqueTokens)
{
    char **tokens = NULL;
    EXPECT_EQ(str2UniqueTokens("  ", &tokens), 0);
    EXPECT_EQ(tokens, nullptr);
    ASSERT_EQ(str2UniqueTokens("b a b c a", &tokens), 3);
    EXPECT_STREQ(tokens[0], "b");
    EXPECT_STREQ(tokens[1], "a");
    EXPECT_STREQ(tokens[2], "c");
    freeSA(tokens, 3);
}

// Group lines of the User section keep their limits per user group.
TEST(GroupSections, GroupLimitRecords)
{
    // A missing name must be survived without a crash; nothing more is asked of this call.
    addGroupInfo(NULL, 1, 1.0f, 1, 1, 1);
    addGroupInfo("zkg", 3, 1.5f, 4, 5, 6);
    // A second call for the same name replaces the limits instead of adding to them, so every
    // number checked below comes from this line.
    addGroupInfo("zkg", 7, 2.5f, 8, 9, 10);
    hEnt *ent = h_getEnt_(&uGroupDataTab, "zkg");
    ASSERT_NE(ent, nullptr);
    const struct userInfoEnt *rec = (const struct userInfoEnt *)ent->data;
    EXPECT_STREQ(rec->userName, "zkg");
    EXPECT_EQ(rec->maxJobs, 7);
    EXPECT_FLOAT_EQ(rec->jobsPerProcessor, 2.5f);
    EXPECT_EQ(rec->maxPendJobs, 8);
    EXPECT_EQ(rec->maxPendSlots, 9);
    EXPECT_EQ(rec->priority, 10);

    // The temporary tables come and go; the limit records stay unless asked.
    zuk_initUserHostTmpTbls(0);
    EXPECT_EQ(validUserHostCacheTab, 1);
    EXPECT_NE(h_getEnt_(&uGroupDataTab, "zkg"), nullptr);
    zuk_freeUserHostTmpTbls();
    EXPECT_EQ(validUserHostCacheTab, 0);
    EXPECT_NE(h_getEnt_(&uGroupDataTab, "zkg"), nullptr);
    // Argument 1 also throws away the limit records, where 0 kept them above. Each init is paired
    // with a free, which is what turns validUserHostCacheTab back to 0.
    zuk_initUserHostTmpTbls(1);
    EXPECT_EQ(h_getEnt_(&uGroupDataTab, "zkg"), nullptr);
    zuk_freeUserHostTmpTbls();
}

// With a timing level above 1 the section and its program runs are timed.
TEST(GroupSections, TimingLines)
{
    TempDir dir;
    Cleanup c;
    // Both timing settings are global, so they are saved here and restored straight after the
    // read, before any check can fail.
    int savedLevel = timinglevel;
    long savedTicks = clockticks;
    timinglevel = 2;
    clockticks = 100;
    ReadResult r = readUsers(dir, groups("GROUP_NAME GROUP_MEMBER", "g (u1)\n"));
    timinglevel = savedLevel;
    clockticks = savedTicks;
    EXPECT_TRUE(has(r.log, "L1 zuk_readuser_ex/do_Groups rtime ")) << r.log;
    EXPECT_TRUE(has(r.log, "L1 do_Groups/runTundel rtime ")) << r.log;
    // The count is 0 because no group uses "!", so no external program ran, yet the timing line is
    // still written.
    EXPECT_TRUE(has(r.log, " ms, count 0 user tundel")) << r.log;
}

// With the temporary tables the daemon keeps, reads repeat; member words
// enter the all-member table, which then answers the name clash test.
TEST(GroupSections, ReadsWithTemporaryTables)
{
    TempDir dir;
    Cleanup c;
    // Argument 1 starts from an empty limit table, so the record for g1 that is checked at the end
    // must come from the reads below.
    zuk_initUserHostTmpTbls(1);
    const std::string text = groups("GROUP_NAME GROUP_MEMBER", "g1 (zu1 zu2)\nzu2 (zu3)\n") +
                             "Begin User\nUSER_NAME MAX_JOBS\nzu1 4\ng1@ 2\nEnd User\n";
    // The second round runs against tables the first one already filled and must give the same
    // answers: g1 is not refused as known, and zu2 is refused again as a member of g1.
    for (int round = 0; round < 2; round++) {
        ReadResult r = readUsers(dir, text);
        ASSERT_NE(r.conf, nullptr) << round;
        EXPECT_EQ(r.conf->numUgroups, 1) << round;
        EXPECT_NE(h_getEnt_(&uAllMemberTab, "zu2"), nullptr) << round;
        EXPECT_TRUE(has(r.log, "name of user group <zu2> to resolve this problem.")) << r.log;
        ASSERT_NE(getUserData("zu2"), nullptr) << round;
        // The line "g1@ 2" gives its limit to the members of g1. zu2 has no line of its own and
        // gets 2, while zu1 keeps the 4 from its own line although the group line comes later.
        EXPECT_EQ(getUserData("zu2")->maxJobs, 2);
        EXPECT_EQ(getUserData("zu1")->maxJobs, 4);
    }
    // The limits of the "g1@" line are filed under the plain group name, without the "@".
    hEnt *limits = h_getEnt_(&uGroupDataTab, "g1");
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(((struct userInfoEnt *)limits->data)->maxJobs, 2);
    handleUserMem();
    zuk_freeUserHostTmpTbls();
    // A second round of init and free shows that the tables can be built again after being
    // released, and argument 1 drops the limit record of g1.
    zuk_initUserHostTmpTbls(1);
    zuk_freeUserHostTmpTbls();
}

// A chain of host groups as deep as the table allows is walked by the
// "all" test of the administrator column without running out of stack.
TEST(GroupSections, DeepChainOfHostGroups)
{
    TempDir dir;
    // The chain h0 to h(depth - 1) plus top makes depth + 1 groups, one below MAX_GROUPS, so the
    // group limit does not step in.
    const int depth = MAX_GROUPS - 2;
    std::string text = "Begin HostGroup\nGROUP_NAME GROUP_MEMBER GROUP_ADMIN\nh0 (all) -\n";
    // Each group names the one before it, so a member is already defined when it is used: h1 holds
    // h0, h2 holds h1, and so on.
    for (int i = 1; i < depth; i++)
        text += "h" + std::to_string(i) + " (h" + std::to_string(i - 1) + ") -\n";
    // Among all these groups only top has an administrator, so the test for "all" has to go from
    // here through the whole chain down to h0.
    text += "top (h" + std::to_string(depth - 1) + ") (root)\nEnd HostGroup\n";
    std::string file = dir.write("zuk.hosts", text);
    struct condConf *doc = zo_getconf(file.c_str());
    ASSERT_NE(doc, nullptr);
    testsupport::spendLogRepeats();
    LogCapture log;
    int line = 0;
    ASSERT_NE(getBeginLine_conf(doc, &line), nullptr);
    EXPECT_EQ(do_Groups(hostgroups, doc, file.c_str(), &line, &numofhgroups, 0), 1);
    std::string logged = log.text();
    zo_freeconf(doc);
    EXPECT_EQ(numofhgroups, depth + 1);
    // The message can appear only if the walk arrived at h0, the single group that names "all", so
    // it proves the full depth was covered.
    EXPECT_TRUE(has(logged, "as the group member for group <top>.")) << logged.substr(0, 300);
    for (int i = 0; i < numofhgroups; i++) {
        freeGroupInfo(hostgroups[i]);
        free(hostgroups[i]);
        hostgroups[i] = NULL;
    }
    numofhgroups = 0;
}
