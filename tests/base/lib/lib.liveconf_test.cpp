// Line model, tokenizer, value layout and file output of the live
// reconfiguration engine: files read line by line come back byte for byte,
// tokens carry the kinds the editing needs, values keep their shape, and a
// failed write leaves the old file as it was.
#include <gtest/gtest.h>

#include "lib.liveconf.h"
#include "lib.liveconfinit.h"
#include "lib.logmask.h"
#include "lib.table.h"
#include "kill_writer.h"
#include "test_support.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using testsupport::readFile;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

enum { USERS = 1, HOSTS = 2, QUEUES = 3 };

operationEntry *newOp(int type, const char *sect, int fileId, const char *file)
{
    operationEntry *op = (operationEntry *)calloc(1, sizeof(*op));
    op->objectType = type;
    op->sectionName = strdup(sect);
    op->fileId = fileId;
    op->fileName = strdup(file);
    return op;
}

// Feeds a text to the listener one physical line at a time, as a host that
// reads the file itself does.
void feedRaw(int fileId, const std::string &text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        ASSERT_EQ(LiC_lineListenerFunc(fileId, line.c_str(), 1), 0) << line;
        at = lf == std::string::npos ? text.size() : lf + 1;
    }
    LiC_flushReader_();
}

std::vector<std::string> tokenTexts(listHeader *list)
{
    std::vector<std::string> out;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw) {
        if (!t->subList) {
            out.push_back((const char *)t->data);
            continue;
        }
        char *s = LiC_getStringFromItemInfoList((listHeader *)t->data);
        out.push_back("<" + std::string(s) + ">");
        free(s);
    }
    return out;
}

std::vector<int> tokenKinds(listHeader *list)
{
    std::vector<int> out;
    for (itemInfoEntry *t = LIC_LIST_FIRST(list); t != LIC_LIST_END(list); t = t->forw)
        out.push_back(t->kind);
    return out;
}

std::string listText(listHeader *list)
{
    char *s = LiC_getStringFromItemInfoList(list);
    std::string out = s != NULL ? s : "";
    free(s);
    return out;
}

class LiveModel : public ::testing::Test {
protected:
    TempDir dir;
    listHeader *files[4] = {};

    void SetUp() override
    {
        ASSERT_EQ(LiC_confMappingInit(dir.path().c_str(), 0, "kvd"), 0);
        const struct { int type; const char *sect; int file; const char *name; } ops[] = {
            {LIC_OBJ_USER, "User", USERS, "zuk.users"},
            {LIC_OBJ_USERGROUP, "UserGroup", USERS, "zuk.users"},
            {LIC_OBJ_HOST, "Host", HOSTS, "zuk.hosts"},
            {LIC_OBJ_HOSTGROUP, "HostGroup", HOSTS, "zuk.hosts"},
            {LIC_OBJ_QUEUE, "Queue", QUEUES, "zuk.queues"},
        };
        for (int id = USERS; id <= QUEUES; id++) {
            files[id] = listCreate("lineList");
            ASSERT_EQ(LiC_registerLineList(id, files[id]), 0);
        }
        for (const auto &o : ops)
            ASSERT_EQ(LiC_registerOperation(newOp(o.type, o.sect, o.file, o.name)), 0);
    }
    void TearDown() override { LiC_confMappingFree(); }

    // The file as the model prints it.
    std::string dump(int fileId)
    {
        std::string out = dir.file("dump." + std::to_string(fileId));
        EXPECT_EQ(LiC_dumpFile(out.c_str(), files[fileId]), 0);
        return readFile(out);
    }
    item *find(const std::string &key)
    {
        hEnt *e = h_getEnt_(LiC_getItemTable(), key.c_str());
        return e != NULL ? (item *)e->data : NULL;
    }
    // A section of the given format whose title list is made from a line.
    section *vertical(const char *title)
    {
        section *s = (section *)calloc(1, sizeof(*s));
        s->name = strdup("User");
        s->format = 'V';
        s->lineList = listCreate("section->lineList");
        EXPECT_EQ(LiC_createSectionTitleList(title, s), 0);
        return s;
    }
    section *horizontal()
    {
        section *s = (section *)calloc(1, sizeof(*s));
        s->name = strdup("Queue");
        s->format = 'H';
        s->lineList = listCreate("section->lineList");
        return s;
    }
};

const char USERS_FILE[] =
    "# Users of the cluster\n"
    "#\ttab comment\n"
    "\n"
    "Begin User\n"
    "USER_NAME\tMAX_JOBS   JL/P   # limits\n"
    "user1\t\t10\t   -\n"
    "user2   \\\n"
    "\t\t20   2\n"
    "   # between rows\n"
    "   \t\n"
    "default  5  1\n"
    "#if time(8:00-18:00)\n"
    "day\t\t30   3\n"
    "#else\n"
    "night\t40\t4\n"
    "#endif\n"
    "End User\n"
    "\n"
    "Begin UserGroup\n"
    "GROUP_NAME   GROUP_MEMBER        USER_SHARES\n"
    "g1           (user1 user2)       ([user1,1] [user2,2])\n"
    "g2           (user3 \\\n"
    "              user4)             ()\n"
    "g3           (g1 g2 #broken\n"
    "End UserGroup\n";

const char HOSTS_FILE[] =
    "Begin Host\n"
    "HOSTNAME  model    type   server  RESOURCES    #Keywords\n"
    "hosta     !        !      1       (linux bigmem)\n"
    "hostb\t!\t!\t1\t()\n"
    "hostc[1-3] ! ! 1 ()\n"
    "hostd     !        !      1       ()     extra\n"
    "#if A\n"
    "hoste\t!\t!\t1\t()\n"
    "#endif\n"
    "End Host\n"
    "\n"
    "Begin HostGroup\n"
    "GROUP_NAME    GROUP_MEMBER\n"
    "hg1           (hosta hostb \\\n"
    "               hostc[1-3])\n"
    "End HostGroup\n";

const char QUEUES_FILE[] =
    "# queues\n"
    "\n"
    "Begin Queue\n"
    "# before the first key\n"
    "QUEUE_NAME   = normal\n"
    "PRIORITY     = 30\n"
    "# between keys\n"
    "\n"
    "USERS        = user1 user2 \\\n"
    "               user3\n"
    "\tDESCRIPTION = tab indented  \n"
    "#if time(8:00-18:00)\n"
    "PRIORITY = 40\n"
    "#endif\n"
    "End Queue\n"
    "Begin Queue\n"
    "QUEUE_NAME = short\n"
    "End Queue\n";

// A host that reads its files itself: directive lines decide the flag of
// the lines under them and are not handed over.
void feedWithConditions(int fileId, const std::string &text)
{
    size_t at = 0;
    int flag = 1;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf - at);
        at = lf + 1;
        if (line.rfind("#if ", 0) == 0)
            flag = line == "#if time(8:00-18:00)";
        else if (line == "#else")
            flag = !flag;
        else if (line == "#endif")
            flag = 1;
        else
            ASSERT_EQ(LiC_lineListenerFunc(fileId, line.c_str(), flag), 0) << line;
    }
    LiC_flushReader_();
}

TEST_F(LiveModel, SampleFilesRoundTripAndIndexTheirObjects)
{
    const struct { int id; const char *text; } samples[] = {
        {USERS, USERS_FILE}, {HOSTS, HOSTS_FILE}, {QUEUES, QUEUES_FILE}};
    for (const auto &sample : samples) {
        feedWithConditions(sample.id, sample.text);
        dump(sample.id);
        // Equal to the input but for its directive lines, by grep and cmp.
        std::string in = dir.write("in." + std::to_string(sample.id), sample.text);
        std::string out = dir.file("dump." + std::to_string(sample.id));
        EXPECT_EQ(run("grep -v -E '^#(if|else|endif)' " + shellQuote(in) + " | cmp - " + shellQuote(out) +
                      " && echo same"),
                  "same\n")
            << sample.text;
    }
    EXPECT_EQ(LiC_getTimebaseFlag(USERS), 1);
    EXPECT_EQ(LiC_getTimebaseFlag(HOSTS), 1);
    EXPECT_NE(find("day@User"), nullptr);
    EXPECT_EQ(find("night@User"), nullptr);
    item *queued = find("normal@Queue");
    ASSERT_NE(queued, nullptr);
    EXPECT_NE(listText(queued->itemInfoList).find("PRIORITY = 40\n"), std::string::npos);

    for (const char *key : {"user1@User", "user2@User", "default@User", "g1@UserGroup", "g2@UserGroup",
                            "hosta@Host", "hostb@Host", "hostc@Host", "hg1@HostGroup", "normal@Queue",
                            "short@Queue"})
        EXPECT_NE(find(key), nullptr) << key;
    // A row that does not tokenize, or has a column too many, stays a line.
    EXPECT_EQ(find("g3@UserGroup"), nullptr);
    EXPECT_EQ(find("hostd@Host"), nullptr);

    item *user2 = find("user2@User");
    ASSERT_NE(user2, nullptr);
    EXPECT_EQ(user2->sect->format, 'V');
    EXPECT_EQ(user2->sect->titleCount, 3);
    EXPECT_EQ(user2->sect->itemCount, 5);   // the out-of-time row counts too
    EXPECT_EQ(listText(user2->itemInfoList), "user2   \\\n\t\t20   2\n");

    // A horizontal section is one item from its first key line to its end
    // line; the comment before the first key stays a line of the section.
    item *normal = find("normal@Queue");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->sect->format, 'H');
    EXPECT_EQ(normal->sect->lineList->numEnts, 4);   // begin, comment, item, end
    EXPECT_EQ(listText(normal->itemInfoList).rfind("QUEUE_NAME", 0), 0u);
    // A host name with its range is one column: two value tokens, one title.
    item *hostc = find("hostc@Host");
    ASSERT_NE(hostc, nullptr);
    itemInfoEntry *name = LIC_LIST_FIRST(hostc->itemInfoList);
    EXPECT_EQ(std::string((char *)name->data), "hostc");
    EXPECT_EQ(name->forw->subList, 1);
    EXPECT_STREQ(name->title, "HOSTNAME");
    EXPECT_STREQ(name->forw->title, "HOSTNAME");
}

TEST_F(LiveModel, ConditionalFilesRoundTripButForTheirDirectives)
{
    const std::string text =
        "# users with a time-based row\n"
        "Begin User\n"
        "USER_NAME MAX_JOBS\n"
        "#if time(8:00-18:00)\n"
        "day1 10\n"
        "#else\n"
        "night1 20\n"
        "night2 30\n"
        "#endif\n"
        "last 40 \\\n"
        "     # not continued: holds a hash\n"
        "End User\n"
        "#if never\n"
        "Begin UserGroup\n"
        "GROUP_NAME GROUP_MEMBER\n"
        "ng (a b)\n"
        "End\n"
        "#endif\n"
        "Begin Queue\n"
        "QUEUE_NAME = q1\n"
        "#if time(8:00-18:00)\n"
        "PRIORITY = 10\n"
        "#else\n"
        "PRIORITY = 20\n"
        "#endif\n"
        "End Queue\n";
    std::string path = dir.write("zuk.users", text);
    condConf *conf = zo_getconf(path.c_str());
    ASSERT_NE(conf, nullptr);
    LiC_trimCommentsInConds(conf);
    for (int i = 0; i < conf->condCount; i++)
        conf->condValues[i] = strcmp(conf->condNames[i], "time(8:00-18:00)") == 0;
    ASSERT_EQ(LiC_readFileByConf(USERS, conf, conf->confhandle->rootNode, 1), 0);
    zo_freeconf(conf);
    dump(USERS);
    std::string expected = run("grep -v -E '^#(if|else|endif)' " + shellQuote(path) + " > " +
                               shellQuote(dir.file("expected")) + "; cmp " + shellQuote(dir.file("expected")) +
                               " " + shellQuote(dir.file("dump.1")) + " && echo same");
    EXPECT_EQ(expected, "same\n");
    EXPECT_EQ(LiC_getTimebaseFlag(USERS), 1);
    EXPECT_NE(find("day1@User"), nullptr);
    // Out-of-time rows: the first takes the reserved name, the second moves
    // it to its address form (users: the row read last owns the plain key).
    item *outOfTime = find("#NO_NAME_OUTOFTIME@User");
    ASSERT_NE(outOfTime, nullptr);
    EXPECT_EQ(listText(outOfTime->itemInfoList), "night2 30\n");
    EXPECT_EQ(find("night1@User"), nullptr);
    // The section under a condition that never holds is comment lines only.
    EXPECT_EQ(find("ng@UserGroup"), nullptr);
    // Out-of-time key lines are comment text of the horizontal item (read
    // from the users file, the queue's key carries the "_").
    item *q1 = find("q1_@Queue");
    ASSERT_NE(q1, nullptr);
    EXPECT_NE(listText(q1->itemInfoList).find("PRIORITY = 20\n"), std::string::npos);
}

TEST_F(LiveModel, LinesLeftOpenStayInTheirFileAsComments)
{
    // Ends inside a section, and with a continued line.
    const std::string users = "Begin User\nUSER_NAME MAX_JOBS\nu1 1\n";
    const std::string hosts = "# hosts\nBegin Host\nHOSTNAME model\nh1 \\\n";
    for (const auto &[id, text] : {std::pair{USERS, users}, std::pair{HOSTS, hosts}}) {
        size_t at = 0;
        while (at < text.size()) {
            size_t lf = text.find('\n', at);
            ASSERT_EQ(LiC_lineListenerFunc(id, text.substr(at, lf - at).c_str(), 1), 0);
            at = lf + 1;
        }
    }
    // The switch to the second file put the first one's lines back home.
    LiC_flushReader_();
    EXPECT_EQ(dump(USERS), users);
    EXPECT_EQ(dump(HOSTS), hosts);
    EXPECT_EQ(find("u1@User"), nullptr);
}

TEST_F(LiveModel, StrayLinesAndDuplicateKeys)
{
    feedRaw(USERS,
            "End\n"
            "USER_NAME = outside\n"
            "Begin User\n"
            "USER_NAME MAX_JOBS\n"
            "dup 1\n"
            "dup 2\n"
            "End\n"
            "Begin User\n"
            "USER_NAME MAX_JOBS\n"
            "Begin User\n"
            "USER_NAME MAX_JOBS\n"
            "x 1\n"
            "End User\n");
    feedRaw(QUEUES, "Begin Queue\nQUEUE_NAME = q\nEnd Queue\nBegin Queue\nQUEUE_NAME = q\nPRIORITY = 1\nEnd Queue\n");
    // The stray End and the key line outside a section are dropped, a bare
    // End in a section names it, an unterminated section gives way.
    EXPECT_EQ(dump(USERS), "Begin User\nUSER_NAME MAX_JOBS\ndup 1\ndup 2\nEnd User\n"
                           "Begin User\nUSER_NAME MAX_JOBS\nx 1\nEnd User\n");
    item *later = find("dup@User");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(listText(later->itemInfoList), "dup 2\n");
    char moved[LIC_NAME_BUF_LEN];
    hEnt *e = NULL;
    hTabIter it;
    int dupRows = 0;
    for (e = h_firstEnt_(LiC_getItemTable(), &it); e != NULL; e = h_nextEnt_(&it))
        if (strncmp(e->key, "dup_0x", 6) == 0) {
            snprintf(moved, sizeof(moved), "%s", e->key);
            dupRows++;
            EXPECT_EQ(listText(((item *)e->data)->itemInfoList), "dup 1\n");
            EXPECT_STREQ((char *)((item *)e->data)->line->data, e->key);
        }
    EXPECT_EQ(dupRows, 1);
    // Queues: the first definition keeps the plain key.
    item *q = find("q@Queue");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(listText(q->itemInfoList), "QUEUE_NAME = q\n");
    // An item read from a file other than its type's own has "_" after its id.
    feedRaw(HOSTS, "Begin User\nUSER_NAME MAX_JOBS\nelsewhere 1\nEnd User\n");
    EXPECT_NE(find("elsewhere_@User"), nullptr);
}

TEST_F(LiveModel, OverlongKeyDisablesAndLosesNothing)
{
    const std::string ok(4352 - 68 - 4, 'a');   // with "User": 4284 in all
    feedRaw(USERS, "Begin User\nUSER_NAME MAX_JOBS\n" + ok + " 1\nEnd User\n");
    EXPECT_NE(find(ok + "@User"), nullptr);
    EXPECT_EQ(LiC_checkPersistFail(), 0);
    const std::string text = "Begin User\nUSER_NAME MAX_JOBS\n" + ok + "b 1\nEnd User\n";
    feedRaw(QUEUES, text);
    EXPECT_EQ(LiC_checkPersistFail(), 1);
    EXPECT_EQ(dump(QUEUES), text);
}

TEST(LiveLineKinds, ContinuationAndClassification)
{
    const struct { const char *line; int continued; } cont[] = {
        {"a b \\", 1}, {"a \\ ", 1}, {"a\\  x", 1}, {"a \\x y", 0}, {"a # c \\", 0}, {"", 0}, {"plain", 0},
    };
    for (const auto &c : cont)
        EXPECT_EQ(LiC_slashCheck(c.line), c.continued) << c.line;
    LiC_flushReader_();   // no begin line seen
    const struct { const char *text; int kind; } kinds[] = {
        {"# c\n", 0}, {"  \t# c\n", 0}, {"\\ # c\n", 0}, {"\n", 1}, {" \t\\\n", 1},
        {"End User\n", 6}, {"end\n", 6}, {"Endless x\n", 5}, {"BEGIN Queue\n", 3},
        {"# c\n", 0}, {"A B # c=d\n", 4}, {"x y\n", 5}, {"Begin Queue\n", 3}, {"KEY = v # x=y\n", 5},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(LiC_lineTypeCheck(k.text), k.kind) << k.text;
}


// A token's first text lives in its own block: taken over by another token
// it must outlive the token it came from, and a text set later is freed
// with the token (ASan tells a dangling or doubly freed text).
TEST(LiveTokenText, TakenTextOutlivesItsTokenAndLaterTextsAreFreed)
{
    for (const char *text : {"", "bh100000.example", "(8:00-18:00)"}) {
        itemInfoEntry *from = LiC_putTokenText_(LIC_TOK_VALUE, text, strlen(text), NULL);
        ASSERT_NE(from, nullptr);
        EXPECT_STREQ((const char *)from->data, text);
        char *taken = LiC_takeTokenText_(from);
        EXPECT_EQ(from->data, nullptr);
        LiC_freeItemInfoEntry(from);
        ASSERT_NE(taken, nullptr);
        EXPECT_STREQ(taken, text);

        itemInfoEntry *to = LiC_putTempItemEntry(LIC_TOK_VALUE, "old", NULL);
        LiC_releaseTokenText_(to);
        EXPECT_EQ(to->data, nullptr);
        to->data = taken;
        EXPECT_EQ(LiC_takeTokenText_(to), taken);   // a heap text is handed over as it is
        to->data = taken;
        LiC_freeItemInfoEntry(to);
    }
    // Only the given length is the text.
    itemInfoEntry *part = LiC_putTokenText_(LIC_TOK_WORD, "abcdef", 3, NULL);
    EXPECT_STREQ((const char *)part->data, "abc");
    LiC_freeItemInfoEntry(part);

    // A title made with the token stays its own whatever becomes of the
    // text, and a taken one outlives the token.
    for (const char *text : {"", "bh100000.example", (const char *)NULL}) {
        itemInfoEntry *a = LiC_putTitledToken_(LIC_TOK_VALUE, text, text != NULL ? strlen(text) : 0, "HOST_NAME", NULL);
        itemInfoEntry *b = LiC_putTitledToken_(LIC_TOK_VALUE, "x", 1, "MXJ", NULL);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(a->title, "HOST_NAME");
        free(LiC_takeTokenText_(a));
        a->data = strdup("later");
        char *title = LiC_takeTokenTitle_(b);
        LiC_freeItemInfoEntry(b);
        LiC_releaseTokenTitle_(a);
        a->title = title;
        EXPECT_STREQ(a->title, "MXJ");
        LiC_freeItemInfoEntry(a);
    }
}
// The tokens of a file read into the model come from the model's pool:
// texts and titles taken from them, and tokens given up one by one while
// the model lives, outlive the pool or go back to it without a free()
// (ASan tells a pooled block handed to free() or a text left in the pool).
TEST_F(LiveModel, PooledTokensHandTheirTextsOverAndGoWithTheModel)
{
    feedWithConditions(HOSTS, HOSTS_FILE);
    item *hosta = find("hosta@Host");
    ASSERT_NE(hosta, nullptr);
    itemInfoEntry *name = LIC_LIST_FIRST(hosta->itemInfoList);
    EXPECT_EQ(name->pooled, 1);
    char *text = LiC_takeTokenText_(name);
    char *title = LiC_takeTokenTitle_(name);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(title, nullptr);
    // The bracketed value's own list is pooled too; a member given up alone
    // leaves the rest of the list to the model.
    itemInfoEntry *resources = (itemInfoEntry *)hosta->itemInfoList->back;
    while (resources != LIC_LIST_END(hosta->itemInfoList) && !resources->subList)
        resources = resources->back;
    ASSERT_NE(resources, LIC_LIST_END(hosta->itemInfoList));
    listHeader *members = (listHeader *)resources->data;
    itemInfoEntry *open = LIC_LIST_FIRST(members);
    EXPECT_STREQ((char *)open->data, "(");
    listRemoveEntry(members, (listEntry *)open);
    LiC_freeItemInfoEntry(open);
    // A heap text set on a pooled token is freed with it.
    LiC_releaseTokenText_(name);
    name->data = strdup("hostz");
    EXPECT_EQ(listText(hosta->itemInfoList).rfind("hostz", 0), 0u);
    LiC_confMappingFree();
    EXPECT_STREQ(text, "hosta");
    EXPECT_STREQ(title, "HOSTNAME");
    free(text);
    free(title);
    // Tokens made outside a read are the allocator's.
    itemInfoEntry *loose = LiC_putTempItemEntry(LIC_TOK_WORD, "x", NULL);
    EXPECT_EQ(loose->pooled, 0);
    LiC_freeItemInfoEntry(loose);
}

TEST_F(LiveModel, TokenizerGivesTheKindsOfEachToken)
{
    section *h = horizontal();
    listHeader *l = listCreate("itemInfoList");
    char text[] = "A = b c \\\n  d\nE = f\n";
    char name[LIC_NAME_BUF_LEN] = "";
    ASSERT_EQ(LiC_fillListWithOneItem(text, l, h, 0, name), 0);
    EXPECT_EQ(tokenKinds(l), (std::vector<int>{10, 1, 8, 1, 11, 1, 11, 1, 3, 6, 1, 11, 6, 10, 1, 8, 1, 11, 6}));
    EXPECT_EQ(tokenTexts(l), (std::vector<std::string>{"A", " ", "=", " ", "b", " ", "c", " ", "\\", "\n",
                                                      "  ", "d", "\n", "E", " ", "=", " ", "f", "\n"}));
    EXPECT_STREQ(name, "");
    LiC_freeItemInfoList_(l);

    l = listCreate("itemInfoList");
    char named[] = "QUEUE_NAME = (x) q1 q2\n";
    ASSERT_EQ(LiC_fillListWithOneItem(named, l, h, 0, name), 0);
    EXPECT_STREQ(name, "q1");   // the first word value after a NAME key
    LiC_freeItemInfoList_(l);

    section *v = vertical("NAME VALUE\n");
    EXPECT_EQ(v->titleCount, 2);
    EXPECT_STREQ(LiC_getTitleName(v->titleList, 1), "VALUE");
    EXPECT_EQ(LiC_getTitleName(v->titleList, 2), nullptr);
    EXPECT_EQ(LiC_getTitleName(v->titleList, -1), nullptr);
    const struct { const char *row; int rc; std::vector<int> kinds; } rows[] = {
        {"a=b c\n", 0, {11, 1, 11, 6}},             // '=' is part of a vertical value
        {"h[1-2] (x (y) z)\n", 0, {11, 11, 1, 11, 6}},
        {"a b c\n", 1, {}},                          // a column too many
        {"a (b\n", -1, {}},                          // unbalanced bracket
        {"a b #c", -1, {}},                          // comment without line end
        {"a\\\rb c\n", 0, {11, 1, 11, 6}},           // backslash before CR: a word
    };
    for (const auto &r : rows) {
        l = listCreate("itemInfoList");
        std::string t = r.row;
        name[0] = '\0';
        EXPECT_EQ(LiC_fillListWithOneItem(t.data(), l, v, 0, name), r.rc) << r.row;
        if (r.rc == 0) {
            EXPECT_EQ(tokenKinds(l), r.kinds) << r.row;
            EXPECT_EQ(listText(l), r.row);
        }
        LiC_freeItemInfoList_(l);
    }
    // The name-and-range pair shares its title; the bracket value nests.
    l = listCreate("itemInfoList");
    char pair[] = "h[1-2] (x (y) z)\n";
    ASSERT_EQ(LiC_fillListWithOneItem(pair, l, v, 0, name), 0);
    EXPECT_STREQ(name, "h");
    itemInfoEntry *range = LIC_LIST_FIRST(l)->forw;
    EXPECT_STREQ(range->title, "NAME");
    itemInfoEntry *members = range->forw->forw;
    EXPECT_STREQ(members->title, "VALUE");
    ASSERT_EQ(members->subList, 1);
    listHeader *sub = (listHeader *)members->data;
    EXPECT_EQ(tokenKinds(sub), (std::vector<int>{5, 9, 1, 9, 1, 9, 5}));
    EXPECT_EQ(tokenTexts(sub), (std::vector<std::string>{"(", "x", " ", "<(y)>", " ", "z", ")"}));
    LiC_freeItemInfoList_(l);
    LiC_freeSection(v);
    LiC_freeSection(h);
}

TEST_F(LiveModel, BracketValuesAndMemberComparison)
{
    section *h = horizontal();
    char two[] = "  a   b  ";
    listHeader *l = LiC_createBracketValue(h, two);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(tokenTexts(l), (std::vector<std::string>{"(", "a", "   ", "b", ")"}));
    EXPECT_STREQ(two, "  a   b");   // trimmed in place at its end
    LiC_freeItemInfoList_(l);
    char empty[] = "";
    l = LiC_createBracketValue(h, empty);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(tokenTexts(l), (std::vector<std::string>{"(", ")"}));
    LiC_freeItemInfoList_(l);

    const struct { const char *value; int need; } needs[] = {
        {"one", -1}, {"  one\t", -1}, {"two words", 0}, {"a[1]", 0}, {"", -1}, {"   ", -1}, {"a(b)", -1},
    };
    for (const auto &n : needs)
        EXPECT_EQ(LiC_needBracket(n.value), n.need) << n.value;
    char t1[] = " \\ x y \n\\";
    EXPECT_STREQ(LiC_trim(t1), "x y");

    // Share pairs compare by the part before the comma, blanks skipped.
    char p1[] = "[a,1]", p2[] = " [a, 2] ", p3[] = "[b,1]";
    listHeader *a = LiC_createBracketValue(h, p1), *b = LiC_createBracketValue(h, p2),
               *c = LiC_createBracketValue(h, p3);
    EXPECT_EQ(LiC_itemInfoListCmp(a, b), 0);
    EXPECT_EQ(LiC_itemInfoListCmp(a, c), -1);
    EXPECT_EQ(LiC_itemInfoListCmp(NULL, NULL), 0);
    EXPECT_EQ(LiC_itemInfoListCmp(a, NULL), -1);
    // A host joined to its range never equals the bare host name.
    char hosts[] = "h1[1-2] h2";
    listHeader *members = LiC_createBracketValue(h, hosts);
    itemInfoEntry *h1 = LIC_LIST_FIRST(members)->forw, *h2 = h1->forw->forw->forw;
    itemInfoEntry *probe1 = LiC_putTempItemEntry(LIC_TOK_WORD, "h1", NULL);
    itemInfoEntry *probe2 = LiC_putTempItemEntry(LIC_TOK_WORD, "h2", NULL);
    EXPECT_EQ(LiC_itemInfoEntryCmp("GROUP_MEMBER@HostGroup", h1, probe1, members), -1);
    EXPECT_EQ(LiC_itemInfoEntryCmp("GROUP_MEMBER@UserGroup", h1, probe1, members), 0);
    EXPECT_EQ(LiC_itemInfoEntryCmp("GROUP_MEMBER@HostGroup", h2, probe2, members), 0);
    EXPECT_EQ(LiC_itemInfoEntryCmp(NULL, h1->forw, probe1, members), -1);   // sub-list vs text
    EXPECT_EQ(LiC_getAttrCmpFunc(NULL), LiC_defaultAttrCmpFunc);
    EXPECT_EQ(LiC_getMultiValueLen(members), (int)strlen("(h1[1-2] h2)"));
    LiC_freeItemInfoEntry(probe1);
    LiC_freeItemInfoEntry(probe2);
    for (listHeader *x : {a, b, c, members})
        LiC_freeItemInfoList_(x);
    LiC_freeSection(h);
}

// ---- Value layout ----

// A member list "(...)" tokenized as a value; the range is its tokens
// between the brackets' outside.
listHeader *valueOf(section *s, const std::string &text)
{
    std::string t = text;
    listHeader *l = listCreate("multiValueList");
    EXPECT_EQ(LiC_fillListWithOneItem(t.data(), l, s, 1, NULL), 0) << text;
    return l;
}

TEST_F(LiveModel, PopularNumberAndStartPoint)
{
    section *h = horizontal();
    const struct { const char *value; int popular; int start; } cases[] = {
        {"(a b c d e)", 0, 0},
        {"(a b c \\\n d e \\\n f)", 3, 1},
        {"(a b \\\n c d e \\\n f g h)", 3, 1},
        {"(a b \\\n c d \\\n e f g \\\n h i j)", 3, 1},
        {"(a \\\n\tb)", 1, 8},
        {"(a \\\n      b)", 1, 6},
    };
    for (const auto &c : cases) {
        listHeader *l = valueOf(h, c.value);
        EXPECT_EQ(LiC_calcPopularNumber(LIC_LIST_FIRST(l), LIC_LIST_END(l)), c.popular) << c.value;
        EXPECT_EQ(LiC_calcStartPoint(LIC_LIST_FIRST(l), LIC_LIST_END(l)), c.start) << c.value;
        LiC_freeItemInfoList_(l);
    }
    EXPECT_EQ(LiC_calcPopularNumber(NULL, NULL), 0);
    LiC_freeSection(h);
}

TEST_F(LiveModel, NewMembersFillTheLastLineThenBreak)
{
    section *h = horizontal();
    listHeader *l = valueOf(h, "(a b c)");
    for (const char *m : {"d", "e"})
        ASSERT_EQ(LiC_insertMemberByAdjustment(l, LIC_LIST_FIRST(l), LIC_LIST_END(l), 0, 0,
                                               LiC_putTempItemEntry(LIC_TOK_WORD, m, NULL)), 0);
    EXPECT_EQ(listText(l), "(a b c d e)");
    LiC_freeItemInfoList_(l);

    l = valueOf(h, "(a b c d \\\n    e f g h \\\n    i j)");
    int popular = LiC_calcPopularNumber(LIC_LIST_FIRST(l), LIC_LIST_END(l));
    int start = LiC_calcStartPoint(LIC_LIST_FIRST(l), LIC_LIST_END(l));
    ASSERT_EQ(popular, 4);
    ASSERT_EQ(start, 4);
    for (const char *m : {"k", "l", "m"})
        ASSERT_EQ(LiC_insertMemberByAdjustment(l, LIC_LIST_FIRST(l), LIC_LIST_END(l), popular, start,
                                               LiC_putTempItemEntry(LIC_TOK_WORD, m, NULL)), 0);
    EXPECT_EQ(listText(l), "(a b c d \\\n    e f g h \\\n    i j k l \\\n    m)");
    LiC_freeItemInfoList_(l);

    // Into an empty list: right after the opening bracket, one blank between.
    l = valueOf(h, "()");
    ASSERT_EQ(LiC_insertMemberByAdjustment(l, LIC_LIST_FIRST(l), LIC_LIST_END(l), 0, 0,
                                           LiC_putTempItemEntry(LIC_TOK_WORD, "x", NULL)), 0);
    EXPECT_EQ(listText(l), "( x)");
    LiC_freeItemInfoList_(l);
    LiC_freeSection(h);
}

TEST_F(LiveModel, ReflowKeepsThePopularShape)
{
    section *h = horizontal();
    // Seven members inserted without blanks, three per line from column 4.
    listHeader *l = listCreate("valueList");
    LiC_putTempItemEntry(LIC_TOK_BRACKET, "(", l);
    for (const char *m : {"a", "b", "c", "d", "e", "f", "g"})
        LiC_putTempItemEntry(LIC_TOK_WORD, m, l);
    LiC_putTempItemEntry(LIC_TOK_BRACKET, ")", l);
    ASSERT_EQ(LiC_adjustItemInfoList(l, LIC_LIST_FIRST(l), (itemInfoEntry *)l->back, 3, 4), 0);
    EXPECT_EQ(listText(l), "(a b c \\\n    d e f \\\n    g)");
    LiC_freeItemInfoList_(l);

    // A name and its range stay joined, two pairs get one blank, and a word
    // written right after a range stays where it was written.
    l = listCreate("valueList");
    LiC_putTempItemEntry(LIC_TOK_BRACKET, "(", l);
    LiC_putTempItemEntry(LIC_TOK_WORD, "h", l);
    itemInfoEntry *sub1 = LiC_putTempItemEntry(LIC_TOK_WORD, NULL, l);
    sub1->subList = 1;
    sub1->data = valueOf(h, "[1-2]");
    LiC_putTempItemEntry(LIC_TOK_WORD, "k", l);
    itemInfoEntry *sub2 = LiC_putTempItemEntry(LIC_TOK_WORD, NULL, l);
    sub2->subList = 1;
    sub2->data = valueOf(h, "[3]");
    LiC_putTempItemEntry(LIC_TOK_WORD, "m", l);
    LiC_putTempItemEntry(LIC_TOK_WORD, "n", l);
    LiC_putTempItemEntry(LIC_TOK_BRACKET, ")", l);
    ASSERT_EQ(LiC_adjustItemInfoList(l, LIC_LIST_FIRST(l), (itemInfoEntry *)l->back, 0, 0), 0);
    EXPECT_EQ(listText(l), "(h[1-2] k[3]m n)");
    LiC_freeItemInfoList_(l);
    EXPECT_EQ(LiC_adjustItemInfoList(NULL, NULL, NULL, 0, 0), -1);
    LiC_freeSection(h);
}

// ---- Generated files ----

std::string randomWord(std::mt19937 &rng)
{
    static const char letters[] = "abcdefghxyz0123456789_-./!";
    std::string w;
    int n = 1 + (int)(rng() % 6);
    for (int i = 0; i < n; i++)
        w += letters[rng() % (sizeof(letters) - 1)];
    return w;
}

std::string randomGap(std::mt19937 &rng)
{
    static const char *gaps[] = {" ", "  ", "\t", " \t ", "\t\t", "   "};
    return gaps[rng() % 6];
}

std::string randomValue(std::mt19937 &rng)
{
    switch (rng() % 4) {
    case 0: return "(" + randomWord(rng) + " " + randomWord(rng) + ")";
    case 1: return "()";
    case 2: return "[" + randomWord(rng) + "," + std::to_string(rng() % 9) + "]";
    default: return randomWord(rng);
    }
}

std::string randomFile(std::mt19937 &rng, const char *vertical, const char *horizontal)
{
    std::string f;
    int sections = 1 + (int)(rng() % 4);
    for (int s = 0; s < sections; s++) {
        if (rng() % 2)
            f += "# " + randomWord(rng) + randomGap(rng) + "comment\n";
        if (rng() % 2)
            f += rng() % 2 ? "\n" : randomGap(rng) + "\n";
        if (rng() % 2) {
            int cols = 1 + (int)(rng() % 4);
            f += std::string("Begin ") + vertical + "\n";
            f += "NAME";
            for (int c = 1; c < cols; c++)
                f += randomGap(rng) + "COL" + std::to_string(c);
            f += rng() % 3 == 0 ? "   # titles\n" : "\n";
            int rows = (int)(rng() % 6);
            for (int r = 0; r < rows; r++) {
                f += "n" + std::to_string(s) + "_" + std::to_string(r);
                for (int c = 1; c < cols; c++) {
                    f += randomGap(rng);
                    if (rng() % 5 == 0)
                        f += "\\\n" + randomGap(rng);
                    f += randomValue(rng);
                }
                f += rng() % 4 == 0 ? " # row\n" : "\n";
                if (rng() % 4 == 0)
                    f += "#" + randomWord(rng) + "\n";
            }
            f += std::string("End ") + vertical + "\n";
        } else {
            f += std::string("Begin ") + horizontal + "\n";
            if (rng() % 2)
                f += "# leading\n";
            f += "NAME = q" + std::to_string(s) + "\n";
            int keys = (int)(rng() % 5);
            for (int k = 0; k < keys; k++) {
                f += (rng() % 3 == 0 ? randomGap(rng) : "") + "KEY" + std::to_string(k) + randomGap(rng) + "=" +
                     randomGap(rng) + randomValue(rng);
                if (rng() % 3 == 0)
                    f += " \\\n" + randomGap(rng) + randomValue(rng);
                f += rng() % 4 == 0 ? "  # note\n" : "\n";
                if (rng() % 4 == 0)
                    f += rng() % 2 ? "\n" : "#between\n";
            }
            f += std::string("End ") + horizontal + "\n";
        }
    }
    return f;
}

TEST_F(LiveModel, GeneratedFilesRoundTrip)
{
    std::mt19937 rng(6701);
    for (int round = 0; round < 60; round++) {
        std::string users = randomFile(rng, "User", "Queue");
        std::string hosts = randomFile(rng, "Host", "Queue");
        feedRaw(USERS, users);
        feedRaw(HOSTS, hosts);
        ASSERT_EQ(dump(USERS), users) << "round " << round;
        ASSERT_EQ(dump(HOSTS), hosts) << "round " << round;
        TearDown();
        SetUp();
    }
}

// Sections whose raw lines and tokens take many pool blocks, and a row
// longer than a block, read and print back byte for byte.
TEST_F(LiveModel, FilesLargerThanAPoolBlockRoundTrip)
{
    std::string users = "Begin User\nUSER_NAME\tMAX_JOBS   JL/P\n";
    for (int u = 0; u < 3000; u++)
        users += "user" + std::to_string(u) + "\t" + std::to_string(u % 16) + "   ([a,1] [b,2])\n";
    users += "End User\n\nBegin UserGroup\nGROUP_NAME   GROUP_MEMBER\ng1 (";
    for (int u = 0; u < 12000; u++)
        users += " user" + std::to_string(u);
    users += ")\nEnd UserGroup\n";
    feedRaw(USERS, users);
    EXPECT_EQ(dump(USERS), users);
    EXPECT_NE(find("user2999@User"), nullptr);
    item *g1 = find("g1@UserGroup");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(listText(g1->itemInfoList).size(), users.size() - users.find("g1 (") - strlen("End UserGroup\n"));
}

TEST_F(LiveModel, DebugViewsLogTheModelOnlyUnderItsClass)
{
    feedRaw(USERS, "# c\n\nBegin User\nUSER_NAME MAX_JOBS\nu1 (a b)\nEnd User\n");
    std::string quiet;
    {
        testsupport::LogCapture log;
        LiC_displayFileLineList(USERS);
        quiet = log.text();
    }
    EXPECT_EQ(quiet.find("Entry:"), std::string::npos);
    ASSERT_EQ(getLogClass_("LC2_LIVECONF", nullptr), 0);
    std::string text;
    {
        testsupport::LogCapture log;
        LiC_displayFileLineList(USERS);
        text = log.text();
    }
    getLogClass_(nullptr, nullptr);
    for (const char *want : {"Comments Entry:", "data:# c", "EmptyLine Entry:", "Section Entry:", "Section Name:User",
                             "Section TitleList:", "Item title name:USER_NAME", "Common Entry:", "item data:u1@User",
                             "Item Table:", "key:u1@User", "Item data:a"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
}

// ---- Files ----

// A copy made where no file was gets the creation mode under the umask; a
// replaced file keeps its own mode.
TEST_F(LiveModel, NewCopyFollowsTheUmaskAndAReplacedOneKeepsItsMode)
{
    std::string src = dir.write("src.conf", "Begin User\nEnd User\n");
    std::string fresh = dir.file("fresh"), kept = dir.write("kept", "old\n");
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    mode_t saved = umask(027);
    int freshRc = LiC_copyFile(src.c_str(), fresh.c_str());
    int keptRc = LiC_copyFile(src.c_str(), kept.c_str());
    umask(saved);
    ASSERT_EQ(freshRc, 0);
    ASSERT_EQ(keptRc, 0);
    EXPECT_EQ(run("stat -c %a " + shellQuote(fresh)), "640\n");
    EXPECT_EQ(run("stat -c %a " + shellQuote(kept)), "600\n");
}


TEST_F(LiveModel, CopyKeepsTimesAndBackupIsMadeOnce)
{
    std::string src = dir.write("src.conf", "Begin User\nEnd User\n");
    run("touch -d '2001-02-03 04:05:06' " + shellQuote(src));
    std::string dst = dir.file("copy");
    ASSERT_EQ(LiC_copyFile(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(readFile(dst), readFile(src));
    EXPECT_EQ(run("stat -c %Y " + shellQuote(dst)), run("stat -c %Y " + shellQuote(src)));
    EXPECT_EQ(LiC_copyFile(dir.file("missing").c_str(), dst.c_str()), -1);
    EXPECT_EQ(LiC_copyFile(NULL, dst.c_str()), -1);

    static std::string readPath;
    readPath = src;
    LiC_registerwhichFileReadingFunc([](const char *) -> char * { return readPath.data(); });
    ASSERT_EQ(LiC_backUpConfFile("zuk.users"), 0);
    std::string bak = dir.file("zuk.users.bak");
    EXPECT_EQ(readFile(bak), "Begin User\nEnd User\n");
    EXPECT_EQ(run("stat -c %Y " + shellQuote(bak)), run("stat -c %Y " + shellQuote(src)));
    EXPECT_EQ(run("stat -c %g " + shellQuote(bak)), "0\n");
    testsupport::writeFile(src, "changed\n");
    ASSERT_EQ(LiC_backUpConfFile("zuk.users"), 0);
    EXPECT_EQ(readFile(bak), "Begin User\nEnd User\n");
    EXPECT_EQ(LiC_backUpConfFile(NULL), 0);
    EXPECT_EQ(run("ls -a " + shellQuote(dir.path()) + " | grep -c tmp"), "0\n");
    LiC_Psis_whichFileReading = NULL;
}

TEST_F(LiveModel, WorkingCopyIsWrittenWholeOrNotAtAll)
{
    feedRaw(USERS, USERS_FILE);
    std::string work = dir.file("zuk.users");
    testsupport::writeFile(work, "old working copy\n");
    operationEntry *op = LiC_getObjectConf(LIC_OBJ_USER);
    ASSERT_NE(op, nullptr);
    // What a killed writer left beside the file: its stale temporaries go,
    // links, fresh temporaries, other users' files and other names stay, and
    // no link is followed.
    std::string target = dir.write("target", "target text\n");
    const struct { const char *name; const char *kind; bool removed; } left[] = {
        {".tmp.4242", "stale", true},        {".tmpAb12Cd", "stale", true},
        {".tmpXy34Zw", "fresh", false},      {".tmpQq00Rr", "other user", false},
        {".tmp.77", "link", false},          {".tmpLnk000", "link", false},
        {".tmp.42x", "stale", false},        {".tmpToolong1", "stale", false},
        {".bak.4242", "stale", false},
    };
    for (const auto &l : left) {
        std::string p = work + l.name;
        if (strcmp(l.kind, "link") == 0) {
            ASSERT_EQ(symlink(target.c_str(), p.c_str()), 0);
            continue;
        }
        testsupport::writeFile(p, "left over\n");
        if (strcmp(l.kind, "fresh") != 0)
            run("touch -d '2 minutes ago' " + shellQuote(p));
        if (strcmp(l.kind, "other user") == 0) {
            ASSERT_EQ(chown(p.c_str(), geteuid() + 1, (gid_t)-1), 0);
        }
    }
    // A temporary left under this process's id by an earlier process that
    // had the same id is in nobody's way.
    std::string samePid = work + ".tmp." + std::to_string((long)getpid());
    testsupport::writeFile(samePid, "left over\n");
    ASSERT_EQ(LiC_dumpWorkingFile(op), 0);
    EXPECT_EQ(readFile(work), USERS_FILE);
    EXPECT_EQ(readFile(target), "target text\n");
    unlink(samePid.c_str());
    EXPECT_EQ(run("stat -c %g " + shellQuote(work)), "0\n");
    for (const auto &l : left) {
        struct stat st;
        EXPECT_EQ(lstat((work + l.name).c_str(), &st) != 0, l.removed) << l.name << " " << l.kind;
        unlink((work + l.name).c_str());
    }

    // A full file system: the old working copy stays byte for byte.
    testsupport::expectInChild([&] {
        std::string mnt = dir.file("full");
        ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
        bool mounted = unshare(CLONE_NEWNS) == 0 && mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0 &&
                       mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") == 0;
        std::string old(3000, 'o');
        testsupport::writeFile(mnt + "/zuk.users", old);
        if (mounted) {
            // Fill what is left.
            int fd = open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            std::string block(4096, 'f');
            while (write(fd, block.data(), block.size()) > 0)
                ;
            close(fd);
        } else {
            fprintf(stderr, "no tmpfs here: a file size limit fills the disk instead\n");
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {2048, 2048};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        }
        free(LiC_Psis_confWorkingDir);
        LiC_Psis_confWorkingDir = strdup(mnt.c_str());
        std::string big;
        for (int i = 0; i < 400; i++)
            big += "# a comment line long enough to need room on the disk\n";
        LiC_putLineEntry(files[USERS], 0, big.c_str());
        EXPECT_EQ(LiC_dumpWorkingFile(op), -1);
        EXPECT_EQ(LiC_checkPersistFail(), 5);
        EXPECT_EQ(readFile(mnt + "/zuk.users"), old);
        EXPECT_EQ(run("ls -a " + shellQuote(mnt) + " | grep -c tmp"), "0\n");
        if (mounted)
            umount(mnt.c_str());
    });
}

// A writer killed at any moment leaves the old file or the new one, whole,
// and at most its one temporary, which the next writer removes once it is
// stale; the next writer always succeeds.
TEST_F(LiveModel, KilledWriterLeavesOldOrNewFile)
{
    std::string texts[2];
    for (int i = 0; i < 2; i++) {
        listHeader *list = files[i == 0 ? USERS : QUEUES];
        for (int n = 0; n < 3000; n++) {
            std::string line = "# " + std::to_string(i) + " line " + std::to_string(n) + std::string(40 + i * 20, 'x') + "\n";
            ASSERT_EQ(LiC_putLineEntry(list, LIC_LINE_COMMENT, line.c_str()), 0);
            texts[i] += line;
        }
    }
    std::string work = dir.file("zuk.users");
    ASSERT_EQ(LiC_dumpFile(work.c_str(), files[USERS]), 0);
    killwriter::killRounds(
        100, std::chrono::milliseconds(3000), 20000,
        [&](int) {
            for (int i = 0;; i++)
                if (LiC_dumpFile(work.c_str(), files[i % 2 == 0 ? QUEUES : USERS]) != 0)
                    return;
        },
        [&](int round) {
            std::string now = readFile(work);
            ASSERT_TRUE(now == texts[0] || now == texts[1]) << "round " << round << ": " << now.size() << " bytes";
            std::vector<std::string> left = killwriter::namesWith(dir.path(), "zuk.users.tmp");
            ASSERT_LE(left.size(), 1u) << "round " << round;
            killwriter::ageFiles(dir.path(), left);
            ASSERT_EQ(LiC_dumpFile(work.c_str(), files[USERS]), 0) << "round " << round;
            EXPECT_EQ(killwriter::namesWith(dir.path(), "zuk.users.tmp").size(), 0u) << "round " << round;
        });
    EXPECT_EQ(readFile(work), texts[0]);
}

TEST(LiveFileHelpers, DirectoriesAndProbes)
{
    TempDir d;
    std::string deep = d.file("a/b/c");
    ASSERT_EQ(mkdir(d.file("a").c_str(), 0755), 0);
    EXPECT_EQ(LiC_chkCrtAPathDir(deep.c_str()), 0);
    struct stat st;
    EXPECT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(LiC_chkCrtAPathDir(deep.c_str()), 0);
    EXPECT_EQ(LiC_chkCrtAPathDir(NULL), -1);
    EXPECT_EQ(LiC_isDirWritable(deep.c_str()), 1);
    EXPECT_EQ(run("ls -A " + shellQuote(deep)), "");
    EXPECT_EQ(LiC_isDirWritable(d.file("none").c_str()), 0);
    EXPECT_EQ(LiC_isDirWritable(NULL), 0);
    std::string f = d.write("f", "x");
    EXPECT_EQ(LiC_isFileExist(f.c_str()), 1);
    EXPECT_EQ(LiC_isFileExist(d.file("g").c_str()), 0);
    EXPECT_EQ(LiC_isFileWritable(f.c_str()), 1);
    EXPECT_EQ(LiC_isFileWritable(d.file("g").c_str()), 0);
    EXPECT_EQ(LiC_mkDir(d.file("m").c_str()), 1);
    EXPECT_EQ(LiC_mkDir(d.file("m").c_str()), 0);
    EXPECT_EQ(LiC_mkDir(NULL), 0);
    EXPECT_EQ(LiC_dumpFile(NULL, NULL), -1);
}

} // namespace
