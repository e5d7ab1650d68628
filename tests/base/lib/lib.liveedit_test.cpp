// Edit actions, key edits, lookups, new rows and sections and group ordering
// of the live reconfiguration engine, on sample files read into the model as
// a daemon reads them and printed back as the working copy would be.
#include <gtest/gtest.h>
#include <stdio.h>
#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "lib.liveconfinit.h"
#include "lib.liveedit.h"
#include "lib.table.h"
#include "peers/liveconf_host.h"
#include "test_support.h"

using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// These ids tie things together: SetUp gives one to addType for each object type, load() files a
// text under it, and text() prints by it. User and UserGroup share USERS, and Host and HostGroup
// share HOSTS, so an edit of either type shows up in the same printed text.
enum { USERS = 1, HOSTS = 2, QUEUES = 3, RESOURCES = 4 };

// Tests rely on details here. The "()" in u2's MAX_JOBS is an empty value that lookups tell apart
// from a missing key, g2 names g3 although g3's row comes later, and the comment between g1 and g2
// shows what happens to a non-row line when rows move.
const char usersText[] =
    "# Users of the cluster\n"
    "Begin User\n"
    "USER_NAME\tMAX_JOBS\tJL/P\n"
    "u1\t10\t-\n"
    "u2\t()\t4\n"
    "default\t-\t-\n"
    "End User\n"
    "\n"
    "Begin UserGroup\n"
    "GROUP_NAME\tGROUP_MEMBER\tUSER_SHARES\n"
    "g1\t(u1 u2)\t()\n"
    "# keep me\n"
    "g2\t(u3 g3)\t-\n"
    "g3\t(u4)\t-\n"
    "End UserGroup\n";

// hg3 stands after hg1, so naming it in hg1 calls for a row move, while hg1 named in hg2 does not.
// The "!" cells and the "1" under server are also what a newly created host row gets.
const char hostsText[] =
    "Begin Host\n"
    "HOSTNAME\tmodel\ttype\tserver\tr1m\tRESOURCES\n"
    "hostA\t!\t!\t1\t()\t(linux)\n"
    "hostB\t!\t!\t1\t3.5\t()\n"
    "End Host\n"
    "\n"
    "Begin HostGroup\n"
    "GROUP_NAME\tGROUP_MEMBER\n"
    "hg1\t(hostA)\n"
    "hg2\t(hostB)\n"
    "hg3\t(hostB)\n"
    "End HostGroup\n";

// The USERS value runs over three lines with 4, 4 and 2 members. The expected texts below depend
// on that width of four and on the four-blank indent, so changing either here changes what edits
// must print.
const char queuesText[] =
    "# queues\n"
    "Begin Queue\n"
    "QUEUE_NAME = normal\n"
    "PRIORITY = 30\n"
    "USERS = u01 u02 u03 u04 \\\n"
    "    u05 u06 u07 u08 \\\n"
    "    u09 u10\n"
    "DESCRIPTION = the default queue\n"
    "FAIRSHARE = USER_SHARES[[u01, 2] [u02, 1]]\n"
    "End Queue\n";

const char resourcesText[] =
    "Begin Limit\n"
    "NAME = lim1\n"
    "USERS = u1\n"
    "JOBS = 4\n"
    "End Limit\n";

using Rows = std::vector<std::pair<const char *, const char *>>;

// Fixture for the tests below: load() writes a sample file and reads it into the engine's model,
// apply() runs one edit action on that model, and text() prints the model's lines back. Edits are
// judged by comparing that print with the sample, so untouched lines are checked along with the
// changed ones.
class LiveEdit : public ::testing::Test {
protected:
    // The engine's mapping is reached without a handle, so it is shared by the tests of one
    // process and is freed before it is built anew. The types are bound to their file ids here,
    // ahead of any load() in a test body.
    void SetUp() override
    {
        LiC_enablePersist();
        LiC_confMappingFree();
        livehost::registerHost();
        LiC_confMappingInit(tmp.path().c_str(), 0, "kvd");
        livehost::addType(LIC_OBJ_USER, "User", USERS, "zuk.users");
        livehost::addType(LIC_OBJ_USERGROUP, "UserGroup", USERS, "zuk.users");
        livehost::addType(LIC_OBJ_HOST, "Host", HOSTS, "zuk.hosts");
        livehost::addType(LIC_OBJ_HOSTGROUP, "HostGroup", HOSTS, "zuk.hosts");
        livehost::addType(LIC_OBJ_QUEUE, "Queue", QUEUES, "zuk.queues");
        livehost::addType(LIC_OBJ_LIMIT, "Limit", RESOURCES, "zuk.resources");
    }
    // gtest calls this before it destroys the fixture, so the mapping is released while the
    // directory held by tmp still exists.
    void TearDown() override { LiC_confMappingFree(); }

    // The file is written first because its path is needed both to register it under the id and to
    // read it. The name matches the one SetUp gave to addType for the same id.
    void load(int fileId, const char *name, const std::string &text)
    {
        std::string path = tmp.write(name, text);
        livehost::addFile(fileId, name, path);
        livehost::readIntoModel(fileId, path);
    }
    void loadAll()
    {
        load(USERS, "zuk.users", usersText);
        load(HOSTS, "zuk.hosts", hostsText);
        load(QUEUES, "zuk.queues", queuesText);
        load(RESOURCES, "zuk.resources", resourcesText);
    }

    // The file as the working copy would hold it.
    static std::string text(int fileId)
    {
        // open_memstream allocates and grows this buffer; the caller owns it and must free it.
        // Pointer and length are reliable only after a flush or close, which is why the string is
        // built after fclose.
        char *buf = NULL;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        listHeader *lines = LiC_getFileLineList(fileId);
        // The list is circular and its header serves as the end mark, so the walk stops on coming
        // back to it. The cast to lineEntry relies on the list links being at the start of that
        // struct.
        for (listEntry *e = lines->forw; e != (listEntry *)lines; e = e->forw)
            LiC_displayLineEntry((lineEntry *)e, fp);
        fclose(fp);
        std::string out(buf, len);
        free(buf);
        return out;
    }

    // Applies one action with the given key rows (a null value: key not given).
    static int apply(int action, int type, const char *name, const Rows &rows, char format = 0)
    {
        // Built per call, so no key row carries over from one action to the next.
        std::vector<struct keymap> keys;
        // Each given value becomes a heap copy, to match the free() loop below. A null stays null,
        // which keeps "not given" distinct from the empty string; the tests expect different
        // results for the two.
        for (const auto &r : rows)
            keys.push_back({r.first, r.second != nullptr ? strdup(r.second) : nullptr, 0});
        // The engine receives a bare pointer without a count, so a null key marks the end. With
        // empty rows this is the sole entry, as in the delete calls.
        keys.push_back({nullptr, nullptr, 0});
        // The two null members and the last 0 are the same for every action here; the name's const
        // is cast away to fit the struct's field.
        struct liveConfRequest req = {action, type, const_cast<char *>(name), nullptr, nullptr, 0};
        // An action outside the switch leaves -1, so it reads as a failure and not as success.
        int rc = -1;
        switch (action) {
        case LIC_ACT_ADDMEMBER: rc = LiC_addMember(keys.data(), &req); break;
        case LIC_ACT_RMMEMBER: rc = LiC_rmMember(keys.data(), &req); break;
        case LIC_ACT_UPDATE: rc = LiC_update(keys.data(), &req); break;
        case LIC_ACT_CREATE: rc = LiC_create(keys.data(), &req, format); break;
        case LIC_ACT_DELETE: rc = LiC_delete(keys.data(), &req); break;
        }
        // The loop also passes over the end mark and over keys without a value, where free() of a
        // null pointer does nothing.
        for (auto &k : keys)
            free(k.value);
        return rc;
    }

    // Changes the first occurrence only, so the pattern must be long enough to hit the intended
    // place. A missing pattern fails the test and returns the text unchanged; EXPECT is used since
    // gtest's ASSERT macros need a function returning void.
    static std::string replaced(std::string s, const std::string &from, const std::string &to)
    {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            s.replace(at, from.size(), to);
        return s;
    }

    // Holds the sample files; its path is also what SetUp hands to LiC_confMappingInit.
    TempDir tmp;
};

TEST_F(LiveEdit, LookupsFindObjectsAndTheirValues)
{
    loadAll();
    // Names are looked up per type: u1 is found as a user, while g1, which exists as a user group,
    // is not found as a user.
    ASSERT_NE(LiC_findItem(LIC_OBJ_USER, "u1"), nullptr);
    EXPECT_EQ(LiC_findItem(LIC_OBJ_USER, "g1"), nullptr);
    // 'H' stands for a section with a "KEY = value" line per key, 'V' for a table with a title
    // line and a row per object.
    EXPECT_EQ(LiC_getItemFormat("normal", LIC_OBJ_QUEUE), 'H');
    EXPECT_EQ(LiC_getItemFormat("g1", LIC_OBJ_USERGROUP), 'V');
    EXPECT_EQ(LiC_getObjectType("hostgroup"), LIC_OBJ_HOSTGROUP);
    struct liveConfRequest queue = {LIC_ACT_UPDATE, LIC_OBJ_QUEUE, (char *)"normal", nullptr, nullptr, 0};
    struct liveConfRequest user = {LIC_ACT_UPDATE, LIC_OBJ_USER, (char *)"u1", nullptr, nullptr, 0};
    struct liveConfRequest none = {LIC_ACT_UPDATE, LIC_OBJ_USER, (char *)"nobody", nullptr, nullptr, 0};
    // These two checks answer 0 for found and -1 for not found, so their result must not be used
    // as a truth value.
    EXPECT_EQ(LiC_itemExist(&queue), 0);
    EXPECT_EQ(LiC_itemExist(&none), -1);
    EXPECT_EQ(LiC_keyExistInItem(&queue, "PRIORITY"), 0);
    // This check is case sensitive, unlike LiC_queryItemAttrValue, which finds PRIORITY under the
    // name "priority" in the table further down.
    EXPECT_EQ(LiC_keyExistInItem(&queue, "priority"), -1);
    EXPECT_EQ(LiC_keyExistInItem(&user, "JL/P"), 0);
    EXPECT_EQ(LiC_keyExistInItem(&user, "MAX_PEND"), -1);
    EXPECT_EQ(LiC_keyExistInItem(&none, "MAX_JOBS"), -1);
    EXPECT_STREQ(LiC_getKeyWord(LIC_OBJ_HOSTGROUP, "GROUP_MEMBER"), "GROUP_MEMBER@HostGroup");
    // Two different outcomes: the type number just past the last type gives an empty section name,
    // so "X@", while LIC_OBJ_RESRSV gives null.
    EXPECT_STREQ(LiC_getKeyWord(LIC_NUM_OBJECT_TYPES, "X"), "X@");
    EXPECT_EQ(LiC_getKeyWord(LIC_OBJ_RESRSV, "X"), nullptr);
    // Key and section name of 4352 characters with the "@" are whole; one
    // more is refused.
    const std::string section = "HostGroup";
    // "HostGroup" has 9 characters and the "@" takes one, leaving 4352 - 1 - 9 = 4342 for the key.
    // One more "k" makes 4353 and the answer is null.
    std::string longest(4352 - 1 - section.size(), 'k');
    EXPECT_EQ(std::string(LiC_getKeyWord(LIC_OBJ_HOSTGROUP, longest.c_str())), longest + "@" + section);
    EXPECT_EQ(LiC_getKeyWord(LIC_OBJ_HOSTGROUP, (longest + "k").c_str()), nullptr);

    // A null value has two meanings that the flag separates: u2's "()" cell gives null with the
    // flag at 1, a key that does not exist gives null with 0. The NO_SUCH case follows the "()"
    // case directly, so it also shows that a query resets the flag.
    struct {
        int type;
        const char *name, *key, *value;
        int onlyParentheses;
    } cases[] = {
        {LIC_OBJ_USERGROUP, "g1", "GROUP_MEMBER", "u1 u2", 0},
        {LIC_OBJ_USER, "u1", "JL/P", "-", 0},
        {LIC_OBJ_USER, "u2", "MAX_JOBS", nullptr, 1},
        {LIC_OBJ_USER, "u2", "NO_SUCH", nullptr, 0},
        {LIC_OBJ_QUEUE, "normal", "priority", "30", 0},
        {LIC_OBJ_QUEUE, "normal", "USERS",
         "u01 u02 u03 u04 \\\n    u05 u06 u07 u08 \\\n    u09 u10", 0},
        {LIC_OBJ_QUEUE, "normal", "FAIRSHARE", "USER_SHARES[[u01, 2] [u02, 1]]", 0},
        {LIC_OBJ_HOST, "hostB", "r1m", "3.5", 0},
    };
    for (const auto &c : cases) {
        // The result belongs to the caller and is freed in each round. The flag is a global, so it
        // has to be read before the next query.
        char *v = LiC_queryItemAttrValue(c.type, c.name, c.key);
        if (c.value == nullptr)
            EXPECT_EQ(v, nullptr) << c.key;
        else
            EXPECT_STREQ(v, c.value) << c.key;
        EXPECT_EQ(LiC_OnlyParenthesesValue, c.onlyParentheses) << c.key;
        free(v);
    }
}

TEST_F(LiveEdit, LastOccurrenceWithAValueWins)
{
    // Queue q ends in an empty PRIORITY, which does not hide the earlier 20. Queue r has 20 and
    // then 25, and the later one counts.
    load(QUEUES, "zuk.queues",
         "Begin Queue\nQUEUE_NAME=q\nPRIORITY=20\nPRIORITY=\nEnd Queue\n"
         "Begin Queue\nQUEUE_NAME=r\nPRIORITY=20\nPRIORITY=25\nEnd Queue\n");
    char *q = LiC_queryItemAttrValue(LIC_OBJ_QUEUE, "q", "PRIORITY");
    char *r = LiC_queryItemAttrValue(LIC_OBJ_QUEUE, "r", "PRIORITY");
    EXPECT_STREQ(q, "20");
    EXPECT_STREQ(r, "25");
    free(q);
    free(r);
}

TEST_F(LiveEdit, ReplacedValueKeepsMembersPerLineAndOnlyItsKeyChanges)
{
    loadAll();
    std::string before = text(QUEUES);
    ASSERT_EQ(before, queuesText);
    // Six members at the old width of four make one line of four and one of two, so three lines
    // shrink to two. The spaces around the equal sign and the indent are taken over from the old
    // lines.
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"USERS", "a b c d e f"}}), 0);
    std::string after = text(QUEUES);
    EXPECT_EQ(after, replaced(queuesText,
                              "USERS = u01 u02 u03 u04 \\\n    u05 u06 u07 u08 \\\n    u09 u10\n",
                              "USERS = a b c d \\\n    e f\n"));
    std::string oldPath = tmp.write("old", before), newPath = tmp.write("new", after);
    std::string diff = testsupport::run("diff " + oldPath + " " + newPath);
    EXPECT_EQ(diff, "5,7c5,6\n"
                    "< USERS = u01 u02 u03 u04 \\\n"
                    "<     u05 u06 u07 u08 \\\n"
                    "<     u09 u10\n"
                    "---\n"
                    "> USERS = a b c d \\\n"
                    ">     e f\n");
}

TEST_F(LiveEdit, UpdateOfHorizontalKeys)
{
    loadAll();
    // The empty value deletes the key's lines; in a Limit it becomes "-".
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"USERS", ""}}), 0);
    // All three lines of the value must go; a leftover continuation line would become a line of
    // its own in the section.
    EXPECT_EQ(text(QUEUES),
              replaced(queuesText, "USERS = u01 u02 u03 u04 \\\n    u05 u06 u07 u08 \\\n    u09 u10\n", ""));
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_LIMIT, "lim1", {{"USERS", ""}}), 0);
    EXPECT_EQ(text(RESOURCES), replaced(resourcesText, "USERS = u1\n", "USERS = -\n"));

    // Share values stay behind USER_SHARES, in their own brackets.
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"FAIRSHARE", "[u3, 4] [u5, 1]"}}), 0);
    EXPECT_NE(text(QUEUES).find("FAIRSHARE = USER_SHARES[[u3, 4] [u5, 1]]\n"), std::string::npos) << text(QUEUES);
    // A fresh queue has no FAIRSHARE line to copy from, so the engine must supply the wrapper
    // itself: "[u1, 2]" is written as USER_SHARES[[u1, 2]], without spaces around the equal sign.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_QUEUE, "other", {{"QUEUE_NAME", "other"}}), 0);
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "other", {{"FAIRSHARE", "[u1, 2]"}}), 0);
    EXPECT_NE(text(QUEUES).find("\nBegin Queue\nQUEUE_NAME=other\nFAIRSHARE=USER_SHARES[[u1, 2]]\nEnd Queue\n"),
              std::string::npos)
        << text(QUEUES);

    // A key the queue does not hold goes on a line of its own before End.
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"QUEUE_NAME", "x"}, {"MEMLIMIT", "100"}}), 0);
    // The QUEUE_NAME row given along with MEMLIMIT does not keep the other key from being added.
    // The new line lands in the section of "normal" although "other" is now the last section of
    // the file.
    EXPECT_NE(text(QUEUES).find("FAIRSHARE = USER_SHARES[[u3, 4] [u5, 1]]\nMEMLIMIT=100\nEnd Queue\n"),
              std::string::npos);
}

TEST_F(LiveEdit, KeyWrittenOutOfTimeGetsItsNewLineAfterTheName)
{
    load(QUEUES, "zuk.queues", "");
    // The lines go to the reader one by one, as PRIORITY alone needs flag 0. DESCRIPTION stands
    // before QUEUE_NAME, so the result can tell "after the name" from "after the Begin line".
    const struct {
        const char *line;
        int flag;
    } lines[] = {
        {"Begin Queue", 1}, {"DESCRIPTION = d", 1}, {"QUEUE_NAME = night", 1},
        {"PRIORITY = 20", 0}, {"HOSTS = h1", 1}, {"End Queue", 1},
    };
    for (const auto &l : lines)
        LiC_lineListenerFunc(QUEUES, l.line, l.flag);
    // The reader has to be flushed after the last line and before the edit, as no load() finishes
    // the reading here.
    LiC_flushReader_();
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "night", {{"PRIORITY", "40"}, {"USERS", "u1"}}), 0);
    // The flag 0 line stays as it was and the new PRIORITY=40 goes right behind the name. USERS,
    // which the queue does not hold in any form, takes the usual place before End.
    EXPECT_EQ(text(QUEUES), "Begin Queue\nDESCRIPTION = d\nQUEUE_NAME = night\nPRIORITY=40\n"
                            "PRIORITY = 20\nHOSTS = h1\nUSERS=u1\nEnd Queue\n");
}

TEST_F(LiveEdit, UpdatePassesOverAKeyItCannotChange)
{
    loadAll();
    // The unbalanced "(40" is skipped without failing the call: PRIORITY keeps 30, the DESCRIPTION
    // after it is still changed, and the result is 0. A caller cannot learn from the return value
    // that a key was passed over.
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal",
                    {{"PRIORITY", "(40"}, {"DESCRIPTION", "night jobs"}}),
              0);
    char *priority = LiC_queryItemAttrValue(LIC_OBJ_QUEUE, "normal", "PRIORITY");
    EXPECT_STREQ(priority, "30");
    free(priority);
    EXPECT_EQ(text(QUEUES), replaced(queuesText, "the default queue", "night jobs"));

    // No key at all is a failure, and so is an unknown queue. A request with nothing but the name
    // key succeeds and changes nothing, so the name cannot be altered this way.
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {}), -1);
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "normal", {{"QUEUE_NAME", "x"}}), 0);
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "nosuch", {{"PRIORITY", "1"}}), -1);
    EXPECT_EQ(text(QUEUES), replaced(queuesText, "the default queue", "night jobs"));
}

TEST_F(LiveEdit, UpdateOfVerticalValues)
{
    loadAll();
    // Several words get parentheses, a single word loses its outer blanks, and a blank or empty
    // value becomes "-" so that the row keeps its number of columns. "g1(admin)" is one word
    // despite its parentheses and is not wrapped.
    struct {
        const char *value, *row;
    } cases[] = {
        {"5 6", "u1\t(5 6)\t-\n"},
        {" 7 ", "u1\t7\t-\n"},
        {"   ", "u1\t-\t-\n"},
        {"", "u1\t-\t-\n"},
        {"g1(admin)", "u1\tg1(admin)\t-\n"},
        {"8", "u1\t8\t-\n"},
    };
    // The cases build on each other, as the model is not reloaded: " 7 " replaces "(5 6)", not the
    // original 10. The expected text still starts from the sample, so leftovers of an earlier case
    // would show.
    for (const auto &c : cases) {
        ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_USER, "u1", {{"MAX_JOBS", c.value}}), 0);
        EXPECT_EQ(text(USERS), replaced(usersText, "u1\t10\t-\n", c.row)) << "<" << c.value << ">";
    }
}

TEST_F(LiveEdit, NewColumnTakesDefaultsInOtherRows)
{
    loadAll();
    // Neither column exists yet, so the title line and each row of the section grow. The filler
    // differs by type: "()" for the other host, "-" for the other users. The null server value
    // means "not given", and hostB keeps its 1.
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_HOST, "hostB", {{"mem", "4G"}, {"server", nullptr}}), 0);
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_USER, "u2", {{"MAX_PEND", "1 2"}}), 0);
    std::string hosts = text(HOSTS);
    EXPECT_NE(hosts.find("HOSTNAME\tmodel\ttype\tserver\tr1m\tRESOURCES\tmem\n"
                         "hostA\t!\t!\t1\t()\t(linux)\t()\n"
                         "hostB\t!\t!\t1\t3.5\t()\t4G\n"),
              std::string::npos)
        << hosts;
    std::string users = text(USERS);
    EXPECT_NE(users.find("USER_NAME\tMAX_JOBS\tJL/P\tMAX_PEND\n"
                         "u1\t10\t-\t-\n"
                         "u2\t()\t4\t(1 2)\n"
                         "default\t-\t-\t-\n"),
              std::string::npos)
        << users;
    // The parentheses belong to the file's layout: the cell reads "(1 2)" but the query returns "1
    // 2".
    char *v = LiC_queryItemAttrValue(LIC_OBJ_USER, "u2", "MAX_PEND");
    EXPECT_STREQ(v, "1 2");
    free(v);
}

TEST_F(LiveEdit, AddMemberKeepsLayout)
{
    loadAll();
    // A single word becomes a list of the old word and the new member; a
    // placeholder is dropped.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USER, "u1", {{"MAX_JOBS", "5"}}), 0);
    // The "-" is taken out but the blank that parts the members stays, hence "( 7)" in the
    // expected row.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USER, "default", {{"MAX_JOBS", "7"}}), 0);
    EXPECT_EQ(text(USERS), replaced(replaced(usersText, "u1\t10\t-\n", "u1\t(10 5)\t-\n"),
                                    "default\t-\t-\n", "default\t( 7)\t-\n"));

    // An existing member is replaced in place; new ones follow the last line.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_QUEUE, "normal", {{"USERS", "u03 u11 u12 u13"}}), 0);
    // u03 is already a member and keeps its place on the first line. The last line holds u09 and
    // u10, so u11 and u12 fill it up to four, and u13 starts a continuation line with the same
    // indent.
    EXPECT_EQ(text(QUEUES),
              replaced(queuesText, "    u09 u10\n", "    u09 u10 u11 u12 \\\n    u13\n"));
    // A key the queue lacks is added as a line.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_QUEUE, "normal", {{"PRIORITY", "31"}, {"HOSTS", "hostA"}}), 0);
    std::string q = text(QUEUES);
    // Values are handled as plain word lists whatever the key means: adding 31 to PRIORITY gives
    // "30 31".
    EXPECT_NE(q.find("PRIORITY = 30 31\n"), std::string::npos) << q;
    EXPECT_NE(q.find("]]\nHOSTS=hostA\nEnd Queue\n"), std::string::npos) << q;
}

TEST_F(LiveEdit, RemoveMembers)
{
    loadAll();
    // Only member of a vertical value leaves "-".
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USER, "u1", {{"MAX_JOBS", "10"}}), 0);
    EXPECT_EQ(text(USERS), replaced(usersText, "u1\t10\t-\n", "u1\t-\t-\n"));
    // u9 is not a member, yet the call succeeds and u2 is removed. The blank that stood before u2
    // remains, giving "(u1 )".
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "u2 u9"}}), 0);
    EXPECT_NE(text(USERS).find("g1\t(u1 )\t()\n"), std::string::npos) << text(USERS);
    // A key the object lacks is no failure.
    EXPECT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USER, "u1", {{"NO_KEY", "1"}}), 0);
    // A missing object is an error, in contrast to the missing key just above.
    EXPECT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USER, "nobody", {{"MAX_JOBS", "1"}}), -1);

    // Members on continuation lines: the emptied line goes with its backslash.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "normal", {{"USERS", "u09 u10"}}), 0);
    // The backslash of the line before must go too, or the DESCRIPTION line would be read as part
    // of USERS. The blank in front of the backslash stays.
    EXPECT_EQ(text(QUEUES), replaced(queuesText, " \\\n    u09 u10\n", " \n"));
    // Emptying the first line takes its continuation.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "normal", {{"USERS", "u01 u02 u03 u04"}}), 0);
    // What was the second line is joined behind the equal sign with its indent, which explains the
    // run of blanks.
    EXPECT_NE(text(QUEUES).find("USERS =     u05 u06 u07 u08 \n"), std::string::npos) << text(QUEUES);
    // Removing the last member of a horizontal key drops its line.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "normal", {{"USERS", "u05 u06 u07 u08"}}), 0);
    EXPECT_EQ(text(QUEUES).find("USERS"), std::string::npos);
    // Free text is a word list as well: "the" is removed and the other two words remain.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "normal", {{"DESCRIPTION", "the"}}), 0);
    EXPECT_NE(text(QUEUES).find("DESCRIPTION = default queue\n"), std::string::npos);
}

TEST_F(LiveEdit, RemoveMembersOfHorizontalKeys)
{
    // Three layouts of a horizontal key: one member on the first line with a continuation, a share
    // list in its wrapper, and a repeated member followed by a comment on the same line.
    load(QUEUES, "zuk.queues",
         "Begin Queue\nQUEUE_NAME=a\nHOSTS=h1 \\\n  h2\nEnd Queue\n"
         "Begin Queue\nQUEUE_NAME=b\nFAIRSHARE=USER_SHARES[[u1, 2]]\nEnd Queue\n"
         "Begin Queue\nQUEUE_NAME=c\nHOSTS=h1 h1 h2 # two\nPRIORITY=3\nEnd Queue\n");
    // The only member of the first line: the next line's first member moves
    // up behind the equal sign.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "a", {{"HOSTS", "h1"}}), 0);
    // A share is matched by its name, not its number: "[u1, 5]" removes "[u1, 2]". The emptied
    // wrapper USER_SHARES[] stays, where a plain list would lose its whole line.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "b", {{"FAIRSHARE", "[u1, 5]"}}), 0);
    // Both copies of h1 go in one call, and the comment behind the list is kept as long as a
    // member is left.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "c", {{"HOSTS", "h1"}}), 0);
    EXPECT_EQ(text(QUEUES), "Begin Queue\nQUEUE_NAME=a\nHOSTS=h2\nEnd Queue\n"
                            "Begin Queue\nQUEUE_NAME=b\nFAIRSHARE=USER_SHARES[]\nEnd Queue\n"
                            "Begin Queue\nQUEUE_NAME=c\nHOSTS=h2 # two\nPRIORITY=3\nEnd Queue\n");
    // With the last member gone the line is dropped, and its trailing comment goes with it.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_QUEUE, "c", {{"HOSTS", "h2"}}), 0);
    EXPECT_NE(text(QUEUES).find("QUEUE_NAME=c\nPRIORITY=3\nEnd Queue\n"), std::string::npos) << text(QUEUES);
}

TEST_F(LiveEdit, RemoveRepeatedMemberAndQualifiedAdmin)
{
    load(USERS, "zuk.users",
         "Begin UserGroup\n"
         "GROUP_NAME\tGROUP_MEMBER\tGROUP_ADMIN\n"
         "g1\t(a b a c)\t(x y[full] z)\n"
         "End UserGroup\n");
    // Each "a" is removed, not just the first, and the plain name "y" matches the entry "y[full]"
    // with its qualifier.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "a"}, {"GROUP_ADMIN", "y"}}), 0);
    EXPECT_NE(text(USERS).find("g1\t(b c)\t(x z)\n"), std::string::npos) << text(USERS);
}

// Returns 1 for equal, the reverse of strcasecmp, whose 0 means equal. A function registered for
// member comparison has to follow this sense.
int sameIgnoringCase(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0 ? 1 : 0;
}

TEST_F(LiveEdit, RegisteredComparisonAndPlaceholders)
{
    load(USERS, "zuk.users",
         "Begin UserGroup\n"
         "GROUP_NAME\tGROUP_MEMBER\tGROUP_ADMIN\n"
         "g1\t(u1 u2)\t(- a)\n"
         "End UserGroup\n");
    // The comparison is registered for a type and one attribute. The call with a null attribute
    // does not extend it to the others: GROUP_ADMIN is still compared by case, so removing "A"
    // below leaves "a" in place.
    LiC_registerAttrCmpFunc(LIC_OBJ_USERGROUP, "GROUP_MEMBER", sameIgnoringCase);
    LiC_registerAttrCmpFunc(LIC_OBJ_USERGROUP, NULL, sameIgnoringCase);
    // An equal member takes the old one's place; a placeholder goes.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "U1 u3"}, {"GROUP_ADMIN", "b"}}), 0);
    EXPECT_NE(text(USERS).find("g1\t(U1 u2 u3)\t( a b)\n"), std::string::npos) << text(USERS);
    // "U3" removes u3 through the registered comparison, while U1, which took over the place of
    // u1, stays.
    ASSERT_EQ(apply(LIC_ACT_RMMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "u2 U3"}, {"GROUP_ADMIN", "A"}}), 0);
    EXPECT_NE(text(USERS).find("g1\t(U1 )\t( a b)\n"), std::string::npos) << text(USERS);
}

TEST_F(LiveEdit, AddMemberGroupMovesItsRowFirst)
{
    loadAll();
    // g2 holds g3, which is defined after it: both move ahead of g1.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "g2"}}), 0);
    // The rows change places among the row positions while other lines keep theirs: the three
    // slots g1, g2, g3 now hold g3, g2, g1, and the comment is still the second line. That order
    // puts each group ahead of the one naming it.
    EXPECT_EQ(text(USERS), replaced(usersText,
                                    "g1\t(u1 u2)\t()\n# keep me\ng2\t(u3 g3)\t-\ng3\t(u4)\t-\n",
                                    "g3\t(u4)\t-\n# keep me\ng2\t(u3 g3)\t-\ng1\t(u1 u2 g2)\t()\n"));
    ASSERT_NE(LiC_findItem(LIC_OBJ_USERGROUP, "g1"), nullptr);
    // Groups already defined earlier stay.
    std::string now = text(USERS);
    // g3 already stands before g1 after the first move and u7 is no group, so only the member cell
    // changes.
    ASSERT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "g3 u7"}}), 0);
    EXPECT_EQ(text(USERS), replaced(now, "(u1 u2 g2)", "(u1 u2 g2 g3 u7)"));

    // A later edit of the moved row finds it at its new place.
    ASSERT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, "g3", {{"USER_SHARES", "[u4, 2]"}}), 0);
    EXPECT_NE(text(USERS).find("g3\t(u4)\t([u4, 2])\n"), std::string::npos) << text(USERS);

    // Tests the move by itself on five entries: taking index 4 to index 1 shifts 1, 2 and 3 back
    // by one, so 01234 becomes 04123. Equal positions are refused with -1.
    int table[] = {0, 1, 2, 3, 4};
    groupInfo rows[5];
    // Two characters per name, a digit and its end mark. The rows point into this array, so it
    // must live as long as they do.
    char names[5][2] = {"0", "1", "2", "3", "4"};
    for (int i = 0; i < 5; i++)
        rows[i] = {names[table[i]], 0};
    EXPECT_EQ(LiC_moveBackToFront(rows, 5, 1, 4), 0);
    EXPECT_EQ(std::string(rows[0].name) + rows[1].name + rows[2].name + rows[3].name + rows[4].name, "04123");
    EXPECT_EQ(LiC_moveBackToFront(rows, 5, 4, 4), -1);
}

TEST_F(LiveEdit, GroupsNamingEachOtherAreARing)
{
    load(USERS, "zuk.users",
         "Begin UserGroup\n"
         "GROUP_NAME\tGROUP_MEMBER\n"
         "g1\t(u1)\n"
         "g2\t(g1)\n"
         "End UserGroup\n");
    std::string before = text(USERS);
    // Created ahead of the edit so that the message written during it is caught.
    LogCapture log;
    // g2 already holds g1, so putting g2 into g1 would leave no order in which both are defined
    // before use. The edit fails before the file's lines are touched, as the comparison with the
    // earlier text shows.
    EXPECT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", {{"GROUP_MEMBER", "g2"}}), -1);
    EXPECT_NE(log.text().find("LiC_reOrderGroup: group<g1@UserGroup> is in a ring"), std::string::npos);
    EXPECT_EQ(text(USERS), before);
    // The check-only form says the same without writing anything.
    EXPECT_EQ(LiC_checkOrderGroup("g1", "g2", 'U'), -1);
    // u5 is no group, so it cannot close a ring.
    EXPECT_EQ(LiC_checkOrderGroup("g2", "u5", 'U'), 0);
}

TEST_F(LiveEdit, TimeBasedHostsFileRefusesAMove)
{
    loadAll();
    // Set after reading, this flag does not stop edits as such: hg2 may take hg1, which is defined
    // before it, because no row has to move.
    LiC_setTimebaseFlag(HOSTS);
    EXPECT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_HOSTGROUP, "hg2", {{"GROUP_MEMBER", "hg1"}}), 0);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    // The leading "~" does not hide the group: hg3 is defined after hg1, so its row would have to
    // move, and that is refused. The reason is kept for LiC_checkPersistFail, which gave 0 after
    // the edit before, and hg1 is left as it was.
    EXPECT_EQ(apply(LIC_ACT_ADDMEMBER, LIC_OBJ_HOSTGROUP, "hg1", {{"GROUP_MEMBER", "~hg3"}}), -1);
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PF_TIMEBASED_HG);
    EXPECT_NE(text(HOSTS).find("hg1\t(hostA)\nhg2\t(hostB hg1)\nhg3\t(hostB)\n"), std::string::npos) << text(HOSTS);
}

TEST_F(LiveEdit, CreateQueueAppendsASection)
{
    loadAll();
    // Neither the null USERS nor the empty HOSTS leads to a line. An empty line parts the new
    // section from the one before it.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_QUEUE, "q1",
                    {{"QUEUE_NAME", "q1"}, {"PRIORITY", "30"}, {"USERS", nullptr}, {"HOSTS", ""}}),
              0);
    EXPECT_EQ(text(QUEUES), std::string(queuesText) + "\nBegin Queue\nQUEUE_NAME=q1\nPRIORITY=30\nEnd Queue\n");
    char *v = LiC_queryItemAttrValue(LIC_OBJ_QUEUE, "q1", "PRIORITY");
    EXPECT_STREQ(v, "30");
    free(v);
    // A second create of the name fails and leaves the file as it is.
    std::string now = text(QUEUES);
    EXPECT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_QUEUE, "q1", {{"QUEUE_NAME", "q1"}}), -1);
    EXPECT_EQ(text(QUEUES), now);
    // A create that fails after entering its key takes the key out again.
    EXPECT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_QUEUE, "q2", {{"QUEUE_NAME", "q2"}, {"HOSTS", "(a"}}), -1);
    // The item table is keyed by name and section joined with "@". A leftover entry would make q2
    // look like an existing queue to later calls.
    EXPECT_EQ(h_getEnt_(LiC_getItemTable(), "q2@Queue"), nullptr);
    // Deleting something that does not exist counts as success, so this 0 does not mean that q2
    // was there.
    EXPECT_EQ(apply(LIC_ACT_DELETE, LIC_OBJ_QUEUE, "q2", {}), 0);
    EXPECT_EQ(text(QUEUES), now);
}

TEST_F(LiveEdit, CreateRows)
{
    loadAll();
    // An empty host row: "()" but "!" for model and type and "1" for server.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_HOST, "hostC", {{"HOSTNAME", "hostC"}}), 0);
    // The row is filled to the section's six titles although just the name was given.
    EXPECT_NE(text(HOSTS).find("hostB\t!\t!\t1\t3.5\t()\nhostC\t!\t!\t1\t()\t()\nEnd Host\n"),
              std::string::npos)
        << text(HOSTS);
    // A row that exists is reset in its place and given the keys.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USER, "u1", {{"USER_NAME", "u1"}, {"JL/P", "2"}}), 0);
    // Reset means that keys not given lose their old value: MAX_JOBS falls from 10 back to "-"
    // while JL/P takes the 2.
    EXPECT_EQ(text(USERS), replaced(usersText, "u1\t10\t-\n", "u1\t-\t2\n"));
    // A new user goes after the last row, before the End line.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USER, "u9", {{"USER_NAME", "u9"}, {"MAX_JOBS", "1 2"}}), 0);
    EXPECT_NE(text(USERS).find("default\t-\t-\nu9\t(1 2)\t-\nEnd User\n"), std::string::npos);
    ASSERT_NE(LiC_findItem(LIC_OBJ_USER, "u9"), nullptr);
}

TEST_F(LiveEdit, CreateSectionsForUsersAndGroups)
{
    load(USERS, "zuk.users", "# only a comment\n");
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USER, "u1", {{"USER_NAME", "u1"}, {"MAX_JOBS", "4"}}), 0);
    // The section's titles come from the given keys, in their order. The row of a newly made
    // section ends in a tab, while a row added to an existing section, like gb below, does not.
    EXPECT_EQ(text(USERS), "# only a comment\n\nBegin User\nUSER_NAME\tMAX_JOBS\nu1\t4\t\nEnd User\n");
    // A user group without a UserGroup section goes before the first section.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USERGROUP, "ga", {{"GROUP_NAME", "ga"}, {"GROUP_MEMBER", "u1 u2"}}), 0);
    EXPECT_EQ(text(USERS), "# only a comment\n\n"
                           "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\nga\t(u1 u2)\t\nEnd UserGroup\n\n"
                           "Begin User\nUSER_NAME\tMAX_JOBS\nu1\t4\t\nEnd User\n");
    // The next one joins that section.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USERGROUP, "gb", {{"GROUP_NAME", "gb"}, {"GROUP_MEMBER", "u3"}}), 0);
    EXPECT_NE(text(USERS).find("ga\t(u1 u2)\t\ngb\tu3\nEnd UserGroup\n"), std::string::npos) << text(USERS);
}

TEST_F(LiveEdit, CreatePicksTheSectionForANewRow)
{
    // Three User sections with 2, 3 and 4 titles lie around one UserGroup section, so that both
    // the titles and the position relative to the other type can decide where a row goes.
    load(USERS, "zuk.users",
         "Begin User\nUSER_NAME\tMAX_JOBS\nu1\t1\nEnd User\n"
         "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\ng7\t(u1)\nEnd UserGroup\n"
         "Begin User\nUSER_NAME\tMAX_JOBS\tJL/P\nu2\t1\t-\n# trailing\n\nEnd User\n"
         "Begin User\nUSER_NAME\tMAX_JOBS\tJL/P\tMAX_PEND\nu3\t1\t-\t-\nEnd User\n");
    load(RESOURCES, "zuk.resources",
         "Begin Limit\nNAME\tUSERS\tJOBS\nl1\tu1\t1\nEnd Limit\n"
         "Begin Limit\nNAME\tUSERS\tJOBS\tSLOTS\tMEM\nl2\tu2\t1\t2\t3\nEnd Limit\n");
    // Equal cover: the section with fewer titles; more cover wins.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_LIMIT, "l3", {{"NAME", "l3"}, {"JOBS", "5"}}, 'V'), 0);
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_LIMIT, "l4", {{"NAME", "l4"}, {"SLOTS", "5"}}, 'V'), 0);
    EXPECT_EQ(text(RESOURCES),
              "Begin Limit\nNAME\tUSERS\tJOBS\nl1\tu1\t1\nl3\t-\t5\nEnd Limit\n"
              "Begin Limit\nNAME\tUSERS\tJOBS\tSLOTS\tMEM\nl2\tu2\t1\t2\t3\nl4\t-\t-\t5\t()\nEnd Limit\n");
    // A user named like a user group goes to a User section after the
    // group's; the row follows a trailing comment, before empty lines.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USER, "g7", {{"USER_NAME", "g7"}, {"JL/P", "2"}}), 0);
    // The first User section lacks JL/P and stands before the group g7. Of the two after the
    // group, both have JL/P, and the one with fewer titles is taken.
    EXPECT_NE(text(USERS).find("u2\t1\t-\n# trailing\ng7\t-\t2\n\nEnd User\n"), std::string::npos)
        << text(USERS);
    // A user group named like a user defined before every UserGroup section:
    // a new section before that user's; else the section before the user.
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USERGROUP, "u1", {{"GROUP_NAME", "u1"}, {"GROUP_MEMBER", "u2"}}), 0);
    ASSERT_EQ(apply(LIC_ACT_CREATE, LIC_OBJ_USERGROUP, "u3", {{"GROUP_NAME", "u3"}, {"GROUP_MEMBER", "u2"}}), 0);
    EXPECT_EQ(text(USERS),
              "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\nu1\tu2\t\nEnd UserGroup\n\n"
              "Begin User\nUSER_NAME\tMAX_JOBS\nu1\t1\nEnd User\n"
              "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\ng7\t(u1)\nu3\tu2\nEnd UserGroup\n"
              "Begin User\nUSER_NAME\tMAX_JOBS\tJL/P\nu2\t1\t-\n# trailing\ng7\t-\t2\n\nEnd User\n"
              "Begin User\nUSER_NAME\tMAX_JOBS\tJL/P\tMAX_PEND\nu3\t1\t-\t-\nEnd User\n");
    // The set action's fall-back: a failed update of a missing object asks
    // for a create only while the force flag is up.
    forceCreateFlag = 1;
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_USER, "u9", {{"MAX_JOBS", "1"}}), -1);
    EXPECT_EQ(needCreateFlag, 1);
    forceCreateFlag = 0;
    EXPECT_EQ(apply(LIC_ACT_UPDATE, LIC_OBJ_USER, "u9", {{"MAX_JOBS", "1"}}), -1);
    EXPECT_EQ(needCreateFlag, 0);
}

TEST_F(LiveEdit, DeleteRemovesNumberedSiblings)
{
    // The numbered names leave a gap at foo003 and have bar between them, which tells counting
    // upwards from 001 apart from matching by prefix or by neighbouring rows.
    load(USERS, "zuk.users",
         "Begin User\n"
         "USER_NAME\tMAX_JOBS\n"
         "foo\t1\n"
         "foo001\t1\n"
         "bar\t1\n"
         "foo002\t1\n"
         "foo004\t1\n"
         "End User\n"
         "\n"
         "Begin UserGroup\n"
         "GROUP_NAME\tGROUP_MEMBER\n"
         "gx\t(foo)\n"
         "End UserGroup\n");
    ASSERT_EQ(apply(LIC_ACT_DELETE, LIC_OBJ_USER, "foo", {}), 0);
    // foo, foo001 and foo002 go; with foo003 absent the count ends, so foo004 stays. The member
    // foo in gx is kept too: a delete does not clean up references in other objects.
    EXPECT_EQ(text(USERS), "Begin User\nUSER_NAME\tMAX_JOBS\nbar\t1\nfoo004\t1\nEnd User\n\n"
                           "Begin UserGroup\nGROUP_NAME\tGROUP_MEMBER\ngx\t(foo)\nEnd UserGroup\n");
    EXPECT_EQ(LiC_findItem(LIC_OBJ_USER, "foo001"), nullptr);
    EXPECT_NE(LiC_findItem(LIC_OBJ_USER, "foo004"), nullptr);
    // The section's last item takes the section with it, not the empty line.
    ASSERT_EQ(apply(LIC_ACT_DELETE, LIC_OBJ_USERGROUP, "gx", {}), 0);
    // Begin, title and End lines leave with gx, so no empty section remains.
    EXPECT_EQ(text(USERS), "Begin User\nUSER_NAME\tMAX_JOBS\nbar\t1\nfoo004\t1\nEnd User\n\n");
    EXPECT_EQ(apply(LIC_ACT_DELETE, LIC_OBJ_USER, "nobody", {}), 0);
    // An absent name is accepted, but a type number that is not known is an error.
    EXPECT_EQ(apply(LIC_ACT_DELETE, 99, "foo", {}), -1);
}

} // namespace
