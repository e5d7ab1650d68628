/*
 * Checks live reconfiguration requests from their vocabulary and key strings through local
 * validation to the exchange with a scripted daemon. A request carries an action, an object type,
 * an identity and a key-value string; the string is read into a key list for that object type,
 * each key is matched against the action, and the values go through a grammar and then object
 * rules. Faults are gathered as text in a message buffer with zukerrno as the code, so most tests
 * compare exact messages. The last test queues replies, sends requests from a callback, and then
 * decodes what the peer received.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "peers/peer_words.h"
#include "transport_support.h"
#include "zuk.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// A request whose texts live on the heap, as callers fill them.
struct Req {
    struct liveConfRequest r;
    Req(int action, int type, const char *identity, const char *kv)
    {
        // Zeroing leaves the fields not set here, such as the comments and the sequence number,
        // empty for the calls that read or free the request.
        memset(&r, 0, sizeof r);
        r.actions = action;
        r.object_type = type;
        r.identity = identity != NULL ? strdup(identity) : NULL;
        r.key_value = kv != NULL ? strdup(kv) : NULL;
    }
    ~Req() { LiC_freeupLiveConfReq(&r); }
};

// Runs the local checks of one request: the result and the messages.
struct Checked {
    int result;
    std::string msg;
    // Owned by whoever receives the result: it outlives the request and has to be released with
    // LiC_freeKeyList. It can be NULL when the checks end early.
    struct keymap *keys;
};

Checked checkLocally(int action, int type, const char *identity, const char *kv)
{
    Req req(action, type, identity, kv);
    char msg[LIC_MSG_LEN] = "";
    struct keymap *keys = NULL;
    // Cleared first so that a code seen afterwards comes from this check and not from an earlier
    // one.
    zukerrno = 0;
    int rc = LiC_parseCheckKeyValues(&req.r, &keys, 1, msg);
    Checked out = {rc, msg, keys};
    return out;
}

std::string valueOf(struct keymap *keys, const char *key)
{
    int i = LiC_checkKeywords(keys, key);
    return i >= 0 && keys[i].value != NULL ? keys[i].value : "<none>";
}

TEST(LiveConfVocabulary, NamesAndSupportedActions)
{
    EXPECT_STREQ(LiC_dumpObjectType(LIC_OBJ_ADVRSV), "advance reservation");
    EXPECT_STREQ(LiC_dumpObjectType(15), "unknown");
    // The word for the same action depends on the object type: "add" for LIC_OBJ_HOST but "create"
    // for LIC_OBJ_HOST2. The messages further down use the same wording.
    EXPECT_STREQ(LiC_dumpActions(LIC_ACT_CREATE, LIC_OBJ_HOST), "add");
    EXPECT_STREQ(LiC_dumpActions(LIC_ACT_CREATE, LIC_OBJ_HOST2), "create");
    EXPECT_STREQ(LiC_dumpActions(LIC_ACT_DELETE2, 0), "delete");
    EXPECT_STREQ(LiC_dumpActions(9, 0), "unknown");
    struct {
        int type, action, supported;
    } cases[] = {
        {LIC_OBJ_USER, LIC_ACT_UPDATE, 1},      {LIC_OBJ_USER, LIC_ACT_ADDMEMBER, 0},
        {LIC_OBJ_USER, LIC_ACT_SET, 1},         {LIC_OBJ_USERGROUP, LIC_ACT_DELETE2, 1},
        {LIC_OBJ_HOST, LIC_ACT_CREATE, 1},      {LIC_OBJ_HOST, LIC_ACT_DELETE, 0},
        {LIC_OBJ_LIMIT, LIC_ACT_DISABLE, 0},    {LIC_OBJ_SERVICECLASS, LIC_ACT_SET, 0},
        {LIC_OBJ_ADVRSV, LIC_ACT_ADDMEMBER, 0}, {LIC_OBJ_HOST2, LIC_ACT_DELETE2, 1},
        {LIC_OBJ_QUEUE, 8, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(LiC_getObjectActions(c.type, c.action), c.supported) << c.type << " " << c.action;

    Req addUser(LIC_ACT_ADDMEMBER, LIC_OBJ_USER, "u1", NULL);
    char msg[LIC_MSG_LEN] = "";
    // Here 0 means refused, with the reason in the buffer. The trailing blank in the expected text
    // is part of the message.
    EXPECT_EQ(LiC_checkObjectActions(&addUser.r, msg), 0);
    EXPECT_STREQ(msg, "Live reconfiguration does not support <addmember> for the object <user> ");
    Req odd(LIC_ACT_UPDATE, 15, "x", NULL);
    msg[0] = '\0';
    EXPECT_EQ(LiC_checkObjectActions(&odd.r, msg), 0);
    EXPECT_STREQ(msg, "invalid Live Reconfig Request");
}

TEST(LiveConfVocabulary, OperationTable)
{
    char *table = LiC_generateOperationTableString("  ");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> lines;
    // Cuts the table at its newlines; text after the last newline would not be collected, so the
    // count below relies on the final row ending in one.
    for (char *p = table, *nl; (nl = strchr(p, '\n')) != NULL; p = nl + 1)
        lines.emplace_back(p, nl);
    free(table);
    // Eleven lines are one header, seven object rows, a blank line, a second header and the host
    // row. Host has its own header because its create column reads "add".
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "  addmember rmmember  update    create    delete    set       ");
    EXPECT_EQ(lines[1], "  -         -         Y         -         -         Y         \t#user");
    EXPECT_EQ(lines[7], "  Y         Y         Y         Y         Y         -         \t#serviceclass");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "  addmember rmmember  update    add       delete    set       ");
    EXPECT_EQ(lines[10], "  -         -         Y         Y         -         -         \t#host");
}

TEST(LiveConfKeys, ListsAndActionMatrices)
{
    int rows = 0;
    EXPECT_NE(LiC_init_limit_key_action_matrix(&rows), nullptr);
    // The 31 rows pair with key list entries 0 to 30, and entry 31 has a NULL key as the end mark.
    // A new limit key has to change the matrix, the list and these numbers together.
    EXPECT_EQ(rows, 31);
    struct keymap *limit = LiC_init_limit_keylist();
    ASSERT_NE(limit, nullptr);
    EXPECT_STREQ(limit[30].key, "JOBS_PER_SCHED_CYCLE");
    EXPECT_EQ(limit[31].key, nullptr);
    LiC_freeKeyList(limit);

    struct {
        int type, action;
        const char *kv;
        int ok;
        const char *msg;
    } cases[] = {
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=10", 1, ""},
        {LIC_OBJ_USER, LIC_ACT_CREATE, "MAX_JOBS=10", 0,
         "Live reconfiguration does not support <create> for the key <MAX_JOBS>"},
        {LIC_OBJ_HOST, LIC_ACT_CREATE, "MXJ=1;model=m", 1, ""},
        {LIC_OBJ_HOST, LIC_ACT_CREATE, "hostname=h", 0,
         "Live reconfiguration does not support <add> for the key <hostname>"},
        {LIC_OBJ_LIMIT, LIC_ACT_ADDMEMBER, "SLOTS=1", 0,
         "Live reconfiguration does not support <addmember> for the key <SLOTS>"},
        {LIC_OBJ_LIMIT, LIC_ACT_ADDMEMBER, "QUEUES=q", 1, ""},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=x;UJOB_LIMIT=1", 1, ""},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "USERS=a", 0,
         "Live reconfiguration does not support <update> for the key <USERS>"},
        {LIC_OBJ_SERVICECLASS, LIC_ACT_CREATE, "ACCESS_CONTROL=a;DESCRIPTION=d", 1, ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "USER_NAME=a;GROUP_NAME=g", 0,
         "Live reconfiguration does not support <update> for the key <USER_NAME>; "
         "Live reconfiguration does not support <update> for the key <GROUP_NAME>"},
    };
    // The table is indexed by object type, and its entries supply both the key list and the action
    // matrix, so a row in the cases above picks its functions by its type alone.
    const struct LiC_checkParseEntry *table = LiC_initCheckParseFuncs();
    for (auto &c : cases) {
        struct keymap *keys = table[c.type].initKeyList();
        char msg[LIC_MSG_LEN] = "";
        // The string must be read first, because the action check looks at the keys that received
        // a value. For USER_NAME=a;GROUP_NAME=g both keys are refused on update, and the two
        // messages are joined with "; " instead of stopping at the first.
        ASSERT_EQ(LiC_readKeyValueString(keys, c.kv, msg), 0) << c.kv;
        const LiC_keyActions *m = table[c.type].initMatrix(&rows);
        Req req(c.action, c.type, "x", c.kv);
        EXPECT_EQ(LiC_checkKeywordsActions(m, rows, keys, &req.r, msg), c.ok) << c.kv;
        EXPECT_EQ(std::string(msg), c.msg) << c.kv;
        LiC_freeKeyList(keys);
    }
    struct keymap *user = LiC_init_user_keylist();
    char msg[LIC_MSG_LEN] = "";
    LiC_readKeyValueString(user, "MAX_JOBS=3", msg);
    // A key counts as defined once it has a value, and the lookup ignores case. PRIORITY got no
    // value here, so it gives 0.
    EXPECT_EQ(LiC_isDefinedKey(user, "max_jobs"), 1);
    EXPECT_EQ(LiC_isDefinedKey(user, "PRIORITY"), 0);
    LiC_freeKeyList(user);
    // This object type has no key list function, so callers must test the pointer before calling
    // it.
    EXPECT_EQ(table[LIC_OBJ_HOSTPARTITION].initKeyList, nullptr);
}

TEST(LiveConfKeys, KeyValueStringReader)
{
    // Accepted forms lose their decoration: blanks around the key and value go, empty items
    // between semicolons are skipped, "(a b)" is stored without its parentheses, and a lone "-" is
    // stored as an empty value. An actually blank value is an error, so "-" is the way to clear a
    // key.
    struct {
        const char *kv;
        const char *key, *value;   // the value stored, when the read passes
        const char *msg;           // the message, when it fails
    } cases[] = {
        {"MAX_JOBS = 10 ", "MAX_JOBS", "10", NULL},
        {"max_jobs=10", "MAX_JOBS", "10", NULL},
        {" ; ;MAX_JOBS=1;;  ;", "MAX_JOBS", "1", NULL},
        {"MAX_JOBS=-", "MAX_JOBS", "", NULL},
        {"USERS=(a b)", "USERS", "a b", NULL},
        {"USERS=()", "USERS", "", NULL},
        {"=5", NULL, NULL, "Key-value string missing keyword "},
        {"NOPE=1", NULL, NULL, "Key-value string contains unknown keyword <NOPE>"},
        {"USERS", NULL, NULL, "Key-value string missing '=' after keyword <USERS>"},
        {"USERS=a=b", NULL, NULL, "Key-value string contains more than one '=' after keyword <USERS>"},
        {"USERS=  ", NULL, NULL, "Key-value string missing value after keyword <USERS>"},
        {"USERS=a#b", NULL, NULL, "Key-value string contains special character \"#\" "},
        {"USERS=(a b", NULL, NULL, "'(' or ')' mismatched or used inside the value for keyword <USERS>"},
        {"USERS=a(b)", NULL, NULL, "'(' or ')' mismatched or used inside the value for keyword <USERS>"},
        {"USERS=a;users=b", NULL, NULL, "Key-value string contains duplicate keyword <users>"},
    };
    for (auto &c : cases) {
        struct keymap *keys = LiC_init_limit_keylist();
        // MAX_JOBS is read against the user list and the other rows against the limit list. Rows
        // that expect a failure have no key and so stay with the limit list; their keywords must
        // exist there unless the row is about an unknown one.
        if (c.key != NULL && strcmp(c.key, "MAX_JOBS") == 0) {
            LiC_freeKeyList(keys);
            keys = LiC_init_user_keylist();
        }
        char msg[LIC_MSG_LEN] = "";
        int rc = LiC_readKeyValueString(keys, c.kv, msg);
        if (c.msg == NULL) {
            EXPECT_EQ(rc, 0) << c.kv;
            // The loop does not reset zukerrno. The passing rows stand before the failing ones, so
            // a passing row added after them would also depend on the reader clearing the code.
            EXPECT_EQ(zukerrno, 0) << c.kv;
            EXPECT_EQ(valueOf(keys, c.key), c.value) << c.kv;
        } else {
            EXPECT_EQ(zukerrno, ZUKE_BAD_ARG) << c.kv;
            EXPECT_STREQ(msg, c.msg) << c.kv;
        }
        LiC_freeKeyList(keys);
    }
    char msg[LIC_MSG_LEN] = "";
    EXPECT_EQ(LiC_readKeyValueString(NULL, "A=1", msg), -1);
    EXPECT_STREQ(msg, "Parameters error at checking key-vaule string");
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
}

TEST(LiveConfKeys, CheckDriver)
{
    // Nothing to check for an update of a group without keys, nor a delete.
    Checked ug = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_USERGROUP, "g1", NULL);
    EXPECT_EQ(ug.result, 0);
    // No key list is built when there is nothing to check. The release loop at the end of this
    // test still passes this NULL on, so LiC_freeKeyList has to accept it.
    EXPECT_EQ(ug.keys, nullptr);
    EXPECT_EQ(checkLocally(LIC_ACT_DELETE, LIC_OBJ_LIMIT, "l1", NULL).result, 0);

    Checked none = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_USER, "u1", "");
    EXPECT_EQ(none.result, -1);
    EXPECT_EQ(zukerrno, ZUKE_LIVECONF_REJECTED);
    EXPECT_EQ(none.msg, "Key-value string required.");

    Checked hash = checkLocally(LIC_ACT_CREATE, LIC_OBJ_USERGROUP, "g#1", "GROUP_MEMBER=a");
    EXPECT_EQ(hash.msg, "Cannot create or add an object with special character \"#\" ");

    // One character over the limit of 255. The name is reported rather than the empty key string,
    // and no key list is handed back.
    Checked host = checkLocally(LIC_ACT_CREATE, LIC_OBJ_HOST, std::string(256, 'h').c_str(), "");
    EXPECT_EQ(host.result, -1);
    EXPECT_EQ(host.msg, "Host name longer than the maximum allowed length 255");
    EXPECT_EQ(host.keys, nullptr);

    // Units become counts before the values are checked.
    Checked mem = checkLocally(LIC_ACT_CREATE, LIC_OBJ_LIMIT, "l1", "MEM=2G;TMP=2G;SLOTS=4");
    EXPECT_EQ(mem.result, 0) << mem.msg;
    // The two keys count in different units: 2G becomes 2 * 1024 * 1024 = 2097152 for MEM, but 2 *
    // 1024 = 2048 for TMP.
    EXPECT_EQ(valueOf(mem.keys, "MEM"), "2097152");
    EXPECT_EQ(valueOf(mem.keys, "TMP"), "2048");
    // NAME was not in the string; it is filled in from the identity of the request.
    EXPECT_EQ(valueOf(mem.keys, "NAME"), "l1");
    LiC_freeKeyList(mem.keys);

    Checked fs = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_QUEUE, "q1", "FAIRSHARE=user_shares[[a,1]]");
    // The keyword inside the value is normalised to capitals, while the share list is kept as
    // typed.
    EXPECT_EQ(valueOf(fs.keys, "FAIRSHARE"), "USER_SHARES[[a,1]]");
    LiC_freeKeyList(fs.keys);

    // A value fault: the faulty key is dropped, the other one still checked.
    Checked two = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_USER, "u1", "MAX_JOBS=abc;MAX_PEND_JOBS=2147483647");
    EXPECT_EQ(two.result, -1);
    EXPECT_EQ(zukerrno, ZUKE_LIVECONF_REJECTED);
    // The two faults come from different stages: "abc" does not fit the grammar of a number,
    // whereas 2147483647 does but lies one above the largest accepted value. Both messages appear,
    // in key order.
    EXPECT_EQ(two.msg, "<abc> is not valid value for the key <MAX_JOBS>; "
                       "<2147483647> for keyword <MAX_PEND_JOBS> must be a valid value between 0 and 2147483646");
    EXPECT_EQ(valueOf(two.keys, "MAX_JOBS"), "<none>");
    LiC_freeKeyList(two.keys);
    for (Checked *c : {&ug, &none, &hash, &host})
        LiC_freeKeyList(c->keys);
}

struct ValueCase {
    // One row of a value test: the request to check and the exact text it should produce.
    int type, action;
    const char *kv;
    const char *msg;   // "" when the request passes
};

void expectValueCases(const std::vector<ValueCase> &cases)
{
    for (const ValueCase &c : cases) {
        // Each row runs with the identity "obj", which is why that word turns up in some expected
        // messages.
        Checked got = checkLocally(c.action, c.type, "obj", c.kv);
        EXPECT_EQ(got.msg, c.msg) << c.kv;
        // The expected result follows from the message: an empty text must go with 0, anything
        // else with -1. A row therefore needs no result column of its own.
        EXPECT_EQ(got.result, c.msg[0] == '\0' ? 0 : -1) << c.kv;
        LiC_freeKeyList(got.keys);
    }
}

TEST(LiveConfValues, GrammarAndValueTypes)
{
    // The wording shows which stage refused a value. "is not valid value for the key" comes from
    // the grammar: "abc" alone fails there, but "abc 10" gets through and is stopped by the range
    // check. A semicolon ends a key's value, so in "USERS=a;b" the b is taken for a keyword.
    // Duplicates are judged by the name before the bracket, so x[1-3] and x[4] collide. Some
    // values depend on the action: GROUP_MEMBER=all passes for update but not for addmember.
    expectValueCases({
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=10", ""},
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=abc", "<abc> is not valid value for the key <MAX_JOBS>"},
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=abc 10",
         "<abc 10> for keyword <MAX_JOBS> must be a valid value between 0 and 2147483646"},
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=10%", "<10%> is not valid value for the key <MAX_JOBS>"},
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=2147483647",
         "<2147483647> for keyword <MAX_JOBS> must be a valid value between 0 and 2147483646"},
        {LIC_OBJ_USERGROUP, LIC_ACT_CREATE, "GROUP_MEMBER=a;GROUP_ADMIN=a b", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_CREATE, "GROUP_MEMBER=a;GROUP_ADMIN=a[full]", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_CREATE, "GROUP_MEMBER=a;GROUP_ADMIN=a[full,usershares]", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_CREATE, "GROUP_MEMBER=a;GROUP_ADMIN=a[full usershares]",
         "<a[full usershares]> is not valid value for the key <GROUP_ADMIN>"},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=USER_SHARES[[a,1] [b,2]]", ""},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=USER_SHARES[[a,0]]",
         "<USER_SHARES[[a,0]]> is not valid value for the key <FAIRSHARE>"},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=USER_SHARES[[a,10%]]",
         "<USER_SHARES[[a,10%]]> is not valid value for the key <FAIRSHARE>"},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "USER_SHARES=[a,1] [b,2]", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "USER_SHARES=[a,1] [a,2]",
         "<USER_SHARES> contains duplicate items <a>"},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "USER_SHARES=[others,1] [default,2]",
         "Cannot define both <others> and <default> in user shares"},
        {LIC_OBJ_USERGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=all",
         "<GROUP_MEMBER> cannot contain \"all\" with <addmember>"},
        {LIC_OBJ_USERGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=~b",
         "<GROUP_MEMBER> cannot contain member with prefixed '~' with <addmember>"},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "GROUP_MEMBER=all", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "GROUP_MEMBER=~b",
         "User group members cannot be excluded with \"~\""},
        {LIC_OBJ_USERGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=-", "Missing a valid value for the key <GROUP_MEMBER>"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=a;b", "Key-value string contains unknown keyword <b>"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=a+", "<a+> is not valid value for the key <USERS>"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=+", "<+> is not valid value for the key <USERS>"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=a$", "<a$> is not valid value for the key <USERS>"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=x[1-3,5] y[1 - 5] a~b", ""},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "USERS=x[1-3] x[4]", "<USERS> contains duplicate items <x>"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "r1m=0.5/0.8;ut=0.5;mem=100000", ""},
    });
}

TEST(LiveConfValues, SyntaxDebugPrintsRules)
{
    expectInChild([] {
        // Set before the checks so that they see it, and not unset afterwards. Outside this
        // callback the setting could make later checks print their rules too.
        setenv("ZUK_LIVCONF_SYNTAX_DEBUG", "Y", 1);
        testing::internal::CaptureStdout();
        Checked got = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_LIMIT, "l1", "USERS=abc");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got.result, 0);
        // Rules print in the order they are reduced, from the single word up to the whole value,
        // so a change in the grammar's nesting shows up as a changed line or order.
        EXPECT_EQ(out, "str_value:NORMALWORD\nnormal_item:str_value\nnormal_def_string:normal_item\n"
                       "def_string:normal_def_string\nvalue:def_string\n");
        LiC_freeKeyList(got.keys);
    });
}

TEST(LiveConfChecks, ObjectRules)
{
    // These values mostly pass the grammar and meet the rules of their object. Load bounds exclude
    // the upper end, so ut=1.0 fails. The model name has 40 characters against a limit of 39. A
    // lone "!" is accepted for MXJ and SLOTS_PER_PROCESSOR but not for JL/U or SLOTS. Percentages
    // above 100 are refused in both MEM and DISTRIBUTION. The share 99999999999 is well formed but
    // too large for a 32-bit integer, and it is reported as a FAIRSHARE syntax fault.
    expectValueCases({
        {LIC_OBJ_USER, LIC_ACT_UPDATE, "MAX_JOBS=2147483646;JL/P=0.5", ""},
        {LIC_OBJ_USERGROUP, LIC_ACT_UPDATE, "PRIORITY=2147483647",
         "<2147483647> for keyword <PRIORITY> must be an greater between 0 and 2147483646"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "r1m=0.5 / 0.8",
         "<0.5 / 0.8> is not valid value for the key <r1m>"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "ut=1.0",
         "Value <1.0> of loadSched <ut> is not a float number between 0.0 and 1.0"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "r1m=3000000000",
         "Value <3000000000> of loadSched <r1m> is not a float number between 0.0 and 2147483648.0"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "EXIT_RATE=0", "<0> is not a valid value for the key <EXIT_RATE>"},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "EXIT_RATE=0.5;MXJ=!", ""},
        {LIC_OBJ_HOST, LIC_ACT_UPDATE, "JL/U=!", "<!> is not a valid value for the key <JL/U>"},
        {LIC_OBJ_HOST, LIC_ACT_CREATE, "model=0123456789012345678901234567890123456789",
         "Host model longer than the maximum allowed length 39"},
        {LIC_OBJ_HOSTGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=a b a", "<obj> contains duplicate items <a>"},
        {LIC_OBJ_HOSTGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=hostA@cluster",
         "Cannot specify a group member with special character \"@\""},
        {LIC_OBJ_HOSTGROUP, LIC_ACT_ADDMEMBER, "GROUP_MEMBER=host*",
         "Cannot specify a group member with special character \"[\", \"]\", \"*\" or \"@\""},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "MEM=50%", ""},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "MEM=150%", "MEM value <150%> exceeds 100%"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "SLOTS=!",
         "<!> is not a valid value for the keyword <SLOTS> in limit Live Reconfig"},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "SLOTS_PER_PROCESSOR=!", ""},
        {LIC_OBJ_LIMIT, LIC_ACT_UPDATE, "ELIGIBLE_PEND_JOBS=1;JOBS_PER_SCHED_CYCLE=2",
         "ELIGIBLE_PEND_JOBS cannot be defined at the same time as JOBS_PER_SCHED_CYCLE: ignored"},
        {LIC_OBJ_GPOOL, LIC_ACT_UPDATE, "DISTRIBUTION=[a, 10] [b, 20%]", ""},
        {LIC_OBJ_GPOOL, LIC_ACT_UPDATE, "DISTRIBUTION=[a 10]",
         "<[a 10]> is not valid value for the key <DISTRIBUTION>"},
        {LIC_OBJ_GPOOL, LIC_ACT_UPDATE, "DISTRIBUTION=[b, 120%]",
         "<[b, 120%]> in <DISTRIBUTION> cannot exceed 100%"},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=USER_SHARES[[a,1]]", ""},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "FAIRSHARE=USER_SHARES[[a,99999999999]]", "FAIRSHARE syntax not valid"},
        {LIC_OBJ_QUEUE, LIC_ACT_UPDATE, "UJOB_LIMIT=2147483647",
         "UJOB_LIMIT value <2147483647> is not a non-negative integer between 0 and 2147483646"},
    });
    // Blanks around the slash of a threshold the grammar would refuse first.
    struct keymap *host = LiC_init_host_keylist();
    char msg[LIC_MSG_LEN] = "";
    ASSERT_EQ(LiC_readKeyValueString(host, "r1m=0.5 / 0.8", msg), 0);
    // Called directly to reach a message that the full check does not give for this value. A
    // result of 1 comes with a fault here, the reverse of LiC_checkObjectActions.
    EXPECT_EQ(LiC_checkLoadThreshold(host, 10, 0.0, 2147483648.0, msg), 1);
    EXPECT_STREQ(msg, "You must specify \"loadSched[/loadStop]\" for load threshold");
    LiC_freeKeyList(host);
    // An empty limit value survives an update and is dropped by a create.
    Checked upd = checkLocally(LIC_ACT_UPDATE, LIC_OBJ_LIMIT, "l1", "SLOTS=-;JOBS=1");
    EXPECT_EQ(valueOf(upd.keys, "SLOTS"), "");
    Checked cre = checkLocally(LIC_ACT_CREATE, LIC_OBJ_LIMIT, "l1", "SLOTS=-;JOBS=1");
    EXPECT_EQ(valueOf(cre.keys, "SLOTS"), "<none>");
    LiC_freeKeyList(upd.keys);
    LiC_freeKeyList(cre.keys);
}

TEST(LiveConfChecks, QueueFairShareBrackets)
{
    struct {
        const char *text;
        // The code separates the faults: 1 for a good text, -1 when no bracket follows the
        // keyword, -2 for text after the closing bracket, -3 for stray text between shares, and -4
        // for a bracket left open.
        int result, code;
    } cases[] = {
        {"USER_SHARES[[a,1] [b,2]]", 1, 1}, {"USER_SHARES[[a,1]", 0, -4},
        {"USER_SHARES[[a,1]] x", 0, -2},    {"USER_SHARES a", 0, -1},
        {"USER_SHARES[[a,1] x [b,2]]", 0, -3},
    };
    for (auto &c : cases) {
        int code = 0;
        EXPECT_EQ(LiC_checkQueueFairShare(c.text, NULL, &code), c.result) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    char msg[LIC_MSG_LEN] = "";
    // The message buffer and the code pointer are both optional: the loop above passes no buffer,
    // and this call passes no code.
    LiC_checkQueueFairShare("USER_SHARES[[a,1]", msg, NULL);
    EXPECT_STREQ(msg, " <USER_SHARES[[a,1]> in FAIRSHARE has missing or mismatched square brackets");
    char *text = strdup("USER_SHARES[[a,1] [b,2]]");
    // Strips the keyword and the outer brackets and updates the caller's pointer, so the address
    // is passed and the text must be on the heap.
    EXPECT_EQ(LiC_trimQueueFairShare(&text), 1);
    EXPECT_STREQ(text, "[a,1] [b,2]");
    free(text);
    text = strdup("USER_SHARES");
    EXPECT_EQ(LiC_trimQueueFairShare(&text), 0);
    // On failure the pointer comes back NULL, which is why no free follows here.
    EXPECT_EQ(text, nullptr);
    msg[0] = '\0';
    EXPECT_EQ(LiC_checkUGnameValid("others", msg), 0);
    EXPECT_STREQ(msg, "Group name <others> conflicts with reserved word");
    EXPECT_EQ(LiC_checkUGnameValid("g1", NULL), 1);
}

TEST(LiveConfMessages, MergesDuplicates)
{
    // Messages merge when they differ in the content of a single <...>, and the wording turns
    // plural where it is known. In "x <a> <b>; x <c> <b>; x <c> <d>" the first two differ in one
    // place and become "x <a c> <b>"; the third then differs in both and stays apart. Repeated
    // text without brackets is kept once.
    struct {
        const char *in, *out;
    } cases[] = {
        {"Unknown user <a> cannot join the group; Unknown user <b> cannot join the group",
         "Unknown users <a b> cannot join the group"},
        {"<h1> is not a direct member of host group <g>; <h2> is not a direct member of host group <g>",
         "<h1 h2> are not direct members of host group <g>"},
        {"same text; same text", "same text"},
        {"x <a> <b>; x <c> <d>", "x <a> <b>; x <c> <d>"},
        {"x <a> <b>; x <c> <b>; x <c> <d>", "x <a c> <b>; x <c> <d>"},
        {"only one <a>", "only one <a>"},
        {"a;b <1>;c", "a;b <1>;c"},
        {"m <1>;m <2>;other", "m <1 2>; other"},
        // Too long with "; ": the messages stay joined as they came.
        {"x <1>;x <2>;a;b;c;d;e;f", "x <1 2>;a;b;c;d;e;f"},
    };
    for (auto &c : cases) {
        std::string buf = c.in;
        // The merge writes into the same buffer, so its result has to fit the input's length. For
        // the last row the input has 23 characters; joining with "; " would take 25, while plain
        // ";" takes 19. The string's own size is not updated, so the comparison goes through
        // c_str.
        LiC_mergeDupMsgs(&buf[0]);
        EXPECT_STREQ(buf.c_str(), c.out) << c.in;
    }
}

// The reply text of the daemon: one XDR string.
std::string replyText(const std::string &text)
{
    std::string out;
    putWord(out, (uint32_t)text.size());
    out += text;
    // XDR pads text with zeros to a multiple of four, and the length word does not count them.
    // Five characters get three zeros; the outer % 4 keeps a text of eight from getting four more.
    out.append((4 - text.size() % 4) % 4, '\0');
    return out;
}

// The request as the daemon reads it past the authentication block.
struct SentRequest {
    int32_t action = -1, type = -1, seq = -1;
    std::string identity, keyValue, comments;
};

bool readRequest(const std::string &body, size_t *at, SentRequest *r)
{
    // The order of the reads is the wire order, and the chain stops at the first field that fails.
    // The position moves on with each field, so the caller can read a request from the middle of a
    // body.
    return takeWord(body, at, &r->action) && takeWord(body, at, &r->type) && takeBytes(body, at, &r->identity) &&
           takeBytes(body, at, &r->keyValue) && takeBytes(body, at, &r->comments) && takeWord(body, at, &r->seq);
}

TEST(LiveConfRequest, ExchangesWithTheMaster)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    // Replies are queued in the order in which requests will reach the peer. There are five, one
    // for each request that passes the local checks; refused ones must not use one up, or the
    // later expectations would shift.
    peer.push(codeAnswer(ZUKE_LIVECONF_PARTIAL,
                         replyText("Unknown user <a> cannot join the group; Unknown user <b> cannot join the group")));
    peer.push(codeAnswer(ZUKE_LIVECONF_EMPTY, replyText("ignored")));
    peer.push(codeAnswer(0));
    peer.push(codeAnswer(ZUKE_LIVECONF_RESTARTING, replyText("restarting")));
    peer.push(codeAnswer(ZUKE_LIVECONF_PARTIAL, replyText("one; two")));
    expectInChild([&] {
        conf.start();
        char *msg = NULL;
        Req grp(LIC_ACT_ADDMEMBER, LIC_OBJ_USERGROUP, "g1", " ;; GROUP_MEMBER=a b");
        grp.r.seq = 7;
        // The result groups the outcomes: 2 for a partial success, 0 for success and for an empty
        // change, 1 for a refusal or a restarting daemon. The reply's two messages about users
        // arrive merged into one.
        EXPECT_EQ(zuk_liveconfig(&grp.r, &msg), 2);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_PARTIAL);
        EXPECT_STREQ(msg, "Unknown users <a b> cannot join the group");
        free(msg);
        // The pointer is cleared between calls so that a text seen later belongs to the latest
        // call. The disable case depends on it, since it expects NULL.
        msg = NULL;

        // Refused locally: nothing is sent.
        Req user(LIC_ACT_ADDMEMBER, LIC_OBJ_USER, "u1", "MAX_JOBS=1");
        EXPECT_EQ(zuk_liveconfig(&user.r, &msg), 1);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_REJECTED);
        EXPECT_STREQ(msg, "Live reconfiguration does not support <addmember> for the object <user> ");
        free(msg);
        msg = NULL;

        Req upd(LIC_ACT_UPDATE, LIC_OBJ_USER, "u1", "MAX_JOBS=1");
        EXPECT_EQ(zuk_liveconfig(&upd.r, &msg), 0);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_EMPTY);
        free(msg);
        msg = NULL;

        // Disable: no checks, no message buffer.
        Req dis(LIC_ACT_DISABLE, LIC_OBJ_HOST, "-", NULL);
        EXPECT_EQ(zuk_liveconfig(&dis.r, &msg), 0);
        EXPECT_EQ(msg, nullptr);

        // A key list without values turns the daemon's 453 into 431.
        Req lim(LIC_ACT_DELETE2, LIC_OBJ_LIMIT, "l1", "");
        EXPECT_EQ(zuk_liveconfig(&lim.r, &msg), 1);
        // The caller's action code must be unchanged after the call; the request read from the
        // peer below shows the same code was sent.
        EXPECT_EQ(lim.r.actions, LIC_ACT_DELETE2);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_RESTARTING);
        free(msg);
        msg = NULL;

        // A pack stops at an identity of "-": its first request is not sent.
        struct liveConfRequest reqs[2];
        Req a(LIC_ACT_UPDATE, LIC_OBJ_USER, "u1", "MAX_JOBS=1"), b(LIC_ACT_UPDATE, LIC_OBJ_USER, "-", "MAX_JOBS=1");
        // These are shallow copies: the texts still belong to the two holders, which free them.
        // The array and the pack must not be released as well.
        reqs[0] = a.r;
        reqs[1] = b.r;
        struct liveConfPackRequest pack = {2, reqs};
        EXPECT_EQ(zuk_liveconfigPack(&pack, &msg), -1);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_REJECTED);
        EXPECT_STREQ(msg, "<-> is not a vaild value for object <user>");
        free(msg);
        msg = NULL;
        // Shortening the pack leaves the valid first request, which now goes out and uses the
        // fifth reply.
        pack.numRequests = 1;
        EXPECT_EQ(zuk_liveconfigPack(&pack, &msg), 2);
        EXPECT_EQ(zukerrno, ZUKE_LIVECONF_PARTIAL);
        EXPECT_STREQ(msg, "one; two");
        free(msg);
    });
    auto got = peer.requests();
    // The five are the group change, the user update, the disable, the limit delete and the
    // shortened pack. The refused user request and the refused pack are absent, which proves they
    // were stopped locally.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].header.opcode, ZUK_LIVE_CONF_REQ);
    std::string body = bodyPastAuth(got[0]);
    size_t at = 0;
    SentRequest sent;
    ASSERT_TRUE(readRequest(body, &at, &sent));
    EXPECT_EQ(sent.action, LIC_ACT_ADDMEMBER);
    EXPECT_EQ(sent.type, LIC_OBJ_USERGROUP);
    EXPECT_EQ(sent.identity, "g1");
    // The blanks and semicolons in front of the first key were dropped before sending.
    EXPECT_EQ(sent.keyValue, "GROUP_MEMBER=a b");
    // The request had no comments at all; they travel as an empty string, so the field is still on
    // the wire.
    EXPECT_EQ(sent.comments, "");
    EXPECT_EQ(sent.seq, 7);
    // Reading must end exactly at the end of the body, so an extra field after the sequence number
    // would be noticed.
    EXPECT_EQ(at, body.size());
    // The second delete code travels as it was given.
    at = 0;
    body = bodyPastAuth(got[3]);
    ASSERT_TRUE(readRequest(body, &at, &sent));
    EXPECT_EQ(sent.action, LIC_ACT_DELETE2);
    EXPECT_EQ(got[4].header.opcode, ZUK_LIVE_CONF_PACK_REQ);
    body = bodyPastAuth(got[4]);
    at = 0;
    // A pack starts with the number of requests, and a length word precedes the request. Both have
    // to be taken before readRequest, or the length would be read as the action.
    int32_t count = 0, len = 0;
    ASSERT_TRUE(takeWord(body, &at, &count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(takeWord(body, &at, &len));
    ASSERT_TRUE(readRequest(body, &at, &sent));
    EXPECT_EQ(sent.identity, "u1");
}

}  // namespace
