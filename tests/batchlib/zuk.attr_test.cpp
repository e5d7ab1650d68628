/*
 * Tests host attribute requests from the rules for single names up to the exchange with a peer in
 * the master's place. Validation cleans a request's lists, the codecs turn it into bytes under
 * header version 34, and the release routines must free what a decode built, even where two fields
 * share one block. For an exchange the parent first queues the answers and writes the peer's port
 * into the configuration. The child then loads it and makes the calls, and the parent reads back
 * what the peer received, in the order sent.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "xdr_wire.h"
#include "lib.table.h"
#include "zuk.attr.h"
#include "zuk.xdrdesc.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// An empty list is NULL, the form of a request without that list. Otherwise the array and each
// text are separate heap blocks, which the library's release routines can free one by one.
char **strings(const std::vector<std::string> &list)
{
    if (list.empty())
        return NULL;
    char **out = (char **)calloc(list.size(), sizeof(char *));
    for (size_t i = 0; i < list.size(); i++)
        out[i] = strdup(list[i].c_str());
    return out;
}

// A request whose lists belong to the heap, as the checks may replace them.
struct Req {
    struct attrInfoReq r;
    Req(int action, const std::vector<std::string> &hosts, const std::vector<std::string> &attrs,
        const char *desc = NULL, const char *user = NULL)
    {
        // Fields that are not set below must be zero, since the destructor releases whatever the
        // record points to.
        memset(&r, 0, sizeof r);
        r.action = action;
        r.hosts = strings(hosts);
        r.hostNum = (int)hosts.size();
        r.attrs = strings(attrs);
        r.attrNum = (int)attrs.size();
        r.desc = desc != NULL ? strdup(desc) : NULL;
        r.user = user != NULL ? strdup(user) : NULL;
    }
    // The record is a member, so only its fields are released. The routine that also frees the
    // record would be wrong here.
    ~Req() { freeAttrInfoReqFields(&r); }
    std::vector<std::string> hosts() const { return std::vector<std::string>(r.hosts, r.hosts + r.hostNum); }
    std::vector<std::string> attrs() const { return std::vector<std::string>(r.attrs, r.attrs + r.attrNum); }
};

struct NameCase {
    const char *name;
    int result;
    const char *message;
};

TEST(AttrNames, HostNameRules)
{
    // Brackets may hold numbers, ranges and commas, but they must be closed, filled and not
    // nested, and a range needs both ends. A comma outside brackets is refused. Blanks around a
    // name do not count, so a name of blanks only is an empty one.
    const NameCase cases[] = {
        {"node[1-4]", 0, ""},
        {"node[1,3]", 0, ""},
        {" host-a.b_c ", 0, ""},
        {"node[4-]", -1, "<node[4-]> is not a valid host name"},
        {"node[]", -1, "<node[]> is not a valid host name"},
        {"node[1[2]]", -1, "<node[1[2]]> is not a valid host name"},
        {"node,1", -1, "<node,1> is not a valid host name"},
        {"node[1", -1, "<node[1> is not a valid host name"},
        {"node]", -1, "<node]> is not a valid host name"},
        {"node[-1]", -1, "<node[-1]> is not a valid host name"},
        {"   ", -1, "Empty host name specified"},
    };
    for (const NameCase &c : cases) {
        // The check takes a writable text, so it gets a copy and the message is compared with the
        // untouched name.
        std::string copy = c.name;
        char msg[ATTR_MSG_LEN] = "";
        // The error number is cleared first, as a success is expected to leave it at 0 and not
        // only to return 0.
        zukerrno = 0;
        EXPECT_EQ(checkHostName(&copy[0], msg), c.result) << c.name;
        EXPECT_STREQ(msg, c.message) << c.name;
        EXPECT_EQ(zukerrno, c.result == 0 ? 0 : ZUKE_BAD_HOST_NAME) << c.name;
    }
    // 1025 characters is the first length refused, so the longest host name has 1024. The message
    // repeats the whole name, so its buffer has to hold more than that.
    std::string longName(1025, 'h');
    char msg[ATTR_MSG_LEN] = "";
    EXPECT_EQ(checkHostName(&longName[0], msg), -1);
    EXPECT_EQ(std::string(msg), "host name <" + longName + "> must be less than 1025 characters");
}

TEST(AttrNames, AttributeNameRules)
{
    // An attribute name begins with a letter, so 1gpu fails on its first character. The name
    // samecu passes the character rules and is refused only because it is reserved.
    const NameCase cases[] = {
        {"gpu=a100", 0, ""},
        {"x.y-z_1", 0, ""},
        {"", -1, "Empty attribute name specified"},
        {"1gpu", -1, "Attribute name <1gpu> must begin with a letter"},
        {"samecu", -1, "Attribute name <samecu> is a reserved ZOR keyword"},
        {"a/b", -1,
         "Attribute name <a/b> is not valid. Attributes can only contain alphanumberic characters, or one of "
         "the following special characters: = . _ -"},
    };
    for (const NameCase &c : cases) {
        std::string copy = c.name;
        char msg[ATTR_MSG_LEN] = "";
        EXPECT_EQ(checkAttrName(&copy[0], msg), c.result) << c.name;
        EXPECT_STREQ(msg, c.message) << c.name;
    }
    // 40 characters is the first length refused; 39 is the longest.
    std::string longName(40, 'a');
    char msg[ATTR_MSG_LEN] = "";
    EXPECT_EQ(checkAttrName(&longName[0], msg), -1);
    EXPECT_EQ(std::string(msg), "attribute name <" + longName + "> must be less than 40 characters");
    EXPECT_EQ(zukerrno, ZUKE_BAD_ATTR_NAME);
}

TEST(AttrRequest, ValidationCleansTheLists)
{
    char msg[ATTR_MSG_LEN];
    {
        // For a delete, "all" at any place in the list stands for every host, so the single names
        // beside it are dropped.
        Req q(ATTR_ACTION_DELETE, {"hostA", "all", "hostB"}, {"a1"});
        ASSERT_EQ(validateAttrInfoReq(&q.r, msg), 0) << msg;
        EXPECT_EQ(q.hosts(), std::vector<std::string>{"all"});
    }
    {
        Req q(ATTR_ACTION_DELETE, {"all"}, {"a1"});
        // A list that already is just "all" must stay the same block, not be rebuilt.
        char **before = q.r.hosts;
        ASSERT_EQ(validateAttrInfoReq(&q.r, msg), 0);
        EXPECT_EQ(q.r.hosts, before);
    }
    {
        // On create "all" is a host name like any other.
        Req q(ATTR_ACTION_CREATE, {"hostA", "all"}, {"a1"});
        ASSERT_EQ(validateAttrInfoReq(&q.r, msg), 0);
        EXPECT_EQ(q.hosts(), (std::vector<std::string>{"hostA", "all"}));
    }
    {
        // Blanks around a host are cut before duplicates are looked for, so " hostA " equals
        // "hostA" and one stays. The description loses its outer blanks but keeps the inner one.
        Req q(ATTR_ACTION_CREATE, {"hostA", " hostA "}, {"a1", "a2", "a1"}, "  some text  ");
        ASSERT_EQ(validateAttrInfoReq(&q.r, msg), 0);
        EXPECT_EQ(q.hosts(), std::vector<std::string>{"hostA"});
        std::vector<std::string> attrs = q.attrs();
        // The order left after removing duplicates is no promise, so both sides are compared
        // sorted.
        std::sort(attrs.begin(), attrs.end());
        EXPECT_EQ(attrs, (std::vector<std::string>{"a1", "a2"}));
        EXPECT_STREQ(q.r.desc, "some text");
    }
    {
        Req q(ATTR_ACTION_SHOW, {}, {});
        EXPECT_EQ(validateAttrInfoReq(&q.r, msg), 0);
    }
    {
        // A leading blank empties the element: dropped, and nothing is left.
        Req q(ATTR_ACTION_CREATE, {"hostA"}, {" a1"});
        // msg is shared by all the blocks and may hold anything here. It is emptied so that the
        // last check shows that this failure writes no text and is told by zukerrno alone.
        msg[0] = '\0';
        zukerrno = 0;
        EXPECT_EQ(validateAttrInfoReq(&q.r, msg), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_STREQ(msg, "");
    }
    {
        // One usable attribute is enough: the element with the leading blank goes, the other
        // stays, and the request passes. Hosts differ, as a leading blank there is only cut.
        Req q(ATTR_ACTION_CREATE, {"hostA"}, {" a1", "a2"});
        ASSERT_EQ(validateAttrInfoReq(&q.r, msg), 0);
        EXPECT_EQ(q.attrs(), std::vector<std::string>{"a2"});
    }
}

struct OptionCase {
    int action;
    std::vector<std::string> hosts, attrs;
    const char *desc, *user;
    int result;
    const char *message;
};

TEST(AttrRequest, OptionAndDescriptionRules)
{
    // The cases keep pointers into these strings, so they must live as long as the table. 511
    // characters pass and 512 are refused.
    const std::string desc511(511, 'd'), desc512(512, 'd');
    const OptionCase cases[] = {
        {ATTR_ACTION_CREATE, {}, {"a"}, NULL, NULL, -1, "'-m host' must be specified for <create>"},
        {ATTR_ACTION_CREATE, {"h"}, {}, NULL, NULL, -1, "attribute must be specified for <create>"},
        {ATTR_ACTION_DELETE, {"h"}, {"a"}, NULL, "u1", -1, "'-u user' is not supported for <delete>"},
        {ATTR_ACTION_SHOW, {}, {}, "d", NULL, -1, "'-d description' is not supported for <show>"},
        {ATTR_ACTION_SHOW, {}, {}, NULL, "u1", 0, ""},
        {ATTR_ACTION_CREATE, {"h"}, {"a"}, desc511.c_str(), NULL, 0, ""},
        {ATTR_ACTION_CREATE, {"h"}, {"a"}, desc512.c_str(), NULL, -1,
         "Description must be less than 512 characters"},
    };
    for (const OptionCase &c : cases) {
        Req q(c.action, c.hosts, c.attrs, c.desc, c.user);
        char msg[ATTR_MSG_LEN] = "";
        zukerrno = 0;
        EXPECT_EQ(validateAttrInfoReq(&q.r, msg), c.result) << c.message;
        EXPECT_STREQ(msg, c.message);
        // A refused option or description is told by the result and the message only; zukerrno
        // stays 0. A caller that looks at the error number alone would miss it.
        EXPECT_EQ(zukerrno, 0) << c.message;
    }
    // An unknown action does set the error number, unlike the refusals above.
    Req bad(7, {"h"}, {"a"});
    char msg[ATTR_MSG_LEN] = "";
    EXPECT_EQ(validateAttrInfoReq(&bad.r, msg), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    EXPECT_STREQ(getActionName(7), "unknown");
    EXPECT_STREQ(getActionName(ATTR_ACTION_DELETE), "delete");
}

TEST(AttrRequest, RefusalMessages)
{
    // The reply record has writable text pointers, so the names are arrays. They are on the stack,
    // and this detail must not go to a release routine.
    char a1[] = "a1", hA[] = "hA";
    struct attrErrReply both = {a1, hA}, attrOnly = {a1, NULL};
    // The text depends on the code, the action and the names present. Code 853 means an existing
    // attribute on create, a missing permission on delete, and nothing on show. Codes 852 and 856
    // name the host in their text, so without a host the message stays empty.
    struct {
        int code, action;
        struct attrErrReply *detail;
        const char *message;
    } cases[] = {
        {17, ATTR_ACTION_DELETE, &attrOnly, "No permission to delete another user's attribute <a1>"},
        {852, ATTR_ACTION_CREATE, &both, "The specified host <hA> is not a valid server in cluster"},
        {852, ATTR_ACTION_CREATE, &attrOnly, ""},
        {853, ATTR_ACTION_CREATE, &both, "The specified attribute <a1> already exists on host <hA>"},
        {853, ATTR_ACTION_DELETE, &both, "No permission to delete another user's attribute <a1> on host <hA>"},
        {853, ATTR_ACTION_SHOW, &both, ""},
        {855, ATTR_ACTION_DELETE, &attrOnly, "The specified attribute <a1> was not found"},
        {856, ATTR_ACTION_DELETE, &both, "The specified attribute <a1> was not found on host <hA>"},
        {856, ATTR_ACTION_DELETE, &attrOnly, ""},
    };
    for (const auto &c : cases) {
        char msg[ATTR_MSG_LEN] = "";
        // Neither call below is given the code: both take it from zukerrno, which must therefore
        // be set first.
        zukerrno = c.code;
        EXPECT_TRUE(isAttrErrInfoNo());
        setAttrRetMsg(c.action, c.detail, msg);
        EXPECT_STREQ(msg, c.message) << c.code;
    }
    // 854 lies between codes that come with a detail but is not one of them, so a plain range test
    // would be wrong.
    zukerrno = 854;
    EXPECT_FALSE(isAttrErrInfoNo());
}

// One attribute "ssd" with one creator on two hosts. Each member points to the one declared before
// it, so the order of the members matters, and a copy would still point into the original. The
// texts are literals, so the record may be encoded but not released.
struct AttrReply {
    char *hosts[2] = {(char *)"h1", (char *)"h2"};
    struct attrUserHostInfo user = {(char *)"alice", (char *)"fast disks", 2, hosts};
    struct attrInfo info = {(char *)"ssd", 3600, 1, &user};
    struct attrInfoReply reply = {1, &info};
};

TEST(AttrRequest, RecordsRoundTrip)
{
    AttrReply r;
    ZORHeader hdr = hdrOf(34);
    std::vector<char> bytes = encodeWith(xdr_attrInfoReply, &r.reply, &hdr);
    ASSERT_FALSE(bytes.empty());
    // The size routine is an upper bound for a buffer, so it may give more than the encoding takes
    // but not less.
    EXPECT_GE(xdrsize_attrInfoReply(&r.reply), (int)bytes.size());
    struct attrInfoReply back;
    // Decoding needs a cleared record: by XDR custom a pointer that is not NULL is taken as memory
    // already there, and stale bytes would be written through.
    memset(&back, 0, sizeof back);
    ASSERT_TRUE(decodeWith(xdr_attrInfoReply, bytes, &back, &hdr));
    ASSERT_EQ(back.attrNum, 1);
    EXPECT_STREQ(back.attrInfos[0].attrName, "ssd");
    EXPECT_EQ(back.attrInfos[0].ttl, 3600);
    ASSERT_EQ(back.attrInfos[0].uNum, 1);
    EXPECT_STREQ(back.attrInfos[0].uHostInfos[0].creator, "alice");
    ASSERT_EQ(back.attrInfos[0].uHostInfos[0].hostNum, 2);
    EXPECT_STREQ(back.attrInfos[0].uHostInfos[0].hosts[1], "h2");
    freeAttrInfoReplyFields(&back);
    // The release also clears the count, so the record does not announce entries it no longer has.
    EXPECT_EQ(back.attrNum, 0);
    EXPECT_EQ(back.attrInfos, nullptr);

    // Cut short anywhere, the decode fails and leaves nothing behind.
    for (size_t cut = 0; cut < bytes.size(); cut += 4) {
        // XDR data is a run of four-byte units, so the cuts go in steps of four, from no bytes at
        // all up to one unit short of the record.
        std::vector<char> part(bytes.begin(), bytes.begin() + cut);
        // The record comes from the heap, since the release below frees it too and sets the
        // pointer to NULL.
        struct attrInfoReply *partial = (struct attrInfoReply *)calloc(1, sizeof *partial);
        // What was decoded before the cut stays reachable from the record, so the release has to
        // cope with a half-filled one.
        EXPECT_FALSE(decodeWith(xdr_attrInfoReply, part, partial, &hdr)) << cut;
        freeAttrInfoReply(&partial);
        EXPECT_EQ(partial, nullptr);
    }
    EXPECT_FALSE(xdr_attrInfoReply(NULL, &r.reply, &hdr));
    EXPECT_EQ(xdrsize_attrInfoReq(NULL), 0);
}

// Self-described records in which two array fields name one block, as
// the wire allows: each decodes with both fields on that block, and the
// record's release routine releases it once (a double free shows under
// the address sanitizer).
std::vector<char> wireWords(std::initializer_list<int> words)
{
    // Each number becomes one big-endian word of four bytes, so a record can be written as the
    // plain list of its words.
    Wire w;
    for (int v : words)
        w.i(v);
    return w.bytes;
}

TEST(AttrRequest, ReleasesFreeASharedBlockOnce)
{
    ZORHeader hdr = hdrOf(34);
    // These four words stand at the end of each record of this test.
    const int end[] = {-1, -1, -1, -1};
    // The attribute and host lists of a request on one block of one text.
    std::vector<char> req = wireWords({2, 0, 7, 0, 4, -1, 1, 4, -1, 2, 4, 1, 3, 4, -1, 4, 4, 1, 5, -2, -1, 6, -2, -1,
                                       1, 0,
                                       0, 0, 1, 28, 1, 1, 1, 1, 1, -1, -1,
                                       1, 1, 1, 8, 1, 0x61000000, end[0], end[1], end[2], end[3]});
    struct attrInfoReq *r = (struct attrInfoReq *)calloc(1, sizeof *r);
    ASSERT_TRUE(decodeWith(xdr_attrInfoReq, req, r, &hdr));
    // The test means something only if the decoder really gave both lists one block. With two
    // blocks even a plain free of each list would pass.
    ASSERT_EQ(r->attrs, r->hosts);
    // The text went out as the words 1 and 0x61000000: its length, then the letter a padded to
    // four bytes.
    EXPECT_STREQ(r->hosts[0], "a");
    freeAttrInfoReq(&r);
    EXPECT_EQ(r, nullptr);

    // Two attributes of a reply on one block of user entries (creator "b").
    std::vector<char> reply = wireWords({4, 0, 2, 0, 4, -1, 1, 4, 1,
                                         1, 4, 0, -2, -1, 1, 8, -1, 2, 4, -1, 3, 4, 2,
                                         2, 4, 0, -2, -1, 1, -2, -1, 2, 4, -1, 3, 4, 3,
                                         3, 0,
                                         0, 0, 1, 8, 2, 1,
                                         1, 1, 2, 40, -1, 0, 0, 1, 2, -1, 0, 0, 1, 2,
                                         2, 2, 1, 20, 1, 0x62000000, -1, 0, -1,
                                         end[0], end[1], end[2], end[3]});
    struct attrInfoReply *a = (struct attrInfoReply *)calloc(1, sizeof *a);
    ASSERT_TRUE(decodeWith(xdr_attrInfoReply, reply, a, &hdr));
    ASSERT_EQ(a->attrNum, 2);
    // Both attributes hold the same user entries, so a release that went attribute by attribute
    // without remembering freed blocks would free them twice.
    ASSERT_EQ(a->attrInfos[0].uHostInfos, a->attrInfos[1].uHostInfos);
    EXPECT_STREQ(a->attrInfos[1].uHostInfos[0].creator, "b");
    freeAttrInfoReply(&a);
    EXPECT_EQ(a, nullptr);

    // The succeeded and failed hosts of a lock reply on one block.
    std::vector<char> locks = wireWords({3, 0, 5, 0, 4, -1, 1, 4, 1, 2, 4, -1, 3, 4, 1, 4, 4, 2, 1, 0, 2, 0,
                                         0, 0, 1, 20, 1, 1, 1, 1, 2,
                                         1, 1, 1, 8, 1, 0x61000000,
                                         2, 2, 1, 4, 5, end[0], end[1], end[2], end[3]});
    // This record is on the stack. Its release frees the fields only and returns the pointer it
    // was given, so the cleared fields can still be read below.
    struct hclosureLockIDsReply l;
    memset(&l, 0, sizeof l);
    ASSERT_TRUE(decodeWith(xdr_hclosureLockIDsReply, locks, &l, &hdr));
    ASSERT_EQ(l.succHosts, l.failHosts);
    EXPECT_EQ(l.failReasons[0], 5);
    EXPECT_EQ(freeHclosureLockIDsReply(&l), &l);
    EXPECT_EQ(l.numsucc + l.numfail, 0);
    EXPECT_EQ(l.succHosts, nullptr);
    EXPECT_EQ(l.failHosts, nullptr);
}

// A decoded request whose two lists name one block of repeated texts, as
// the wire allows: the validation refines each list without reading or
// freeing what the other still holds, and the release frees every block
// once (the address sanitizer shows a use after free or a double free).
// The counts of the two lists may differ; the block holds the larger.
std::vector<char> listsOnOneBlock(int hostNum, int attrNum)
{
    // The block has two texts, both "a", whatever the counts say. With hostNum 1 and attrNum 2 the
    // hosts use the first text and the attributes both.
    return wireWords({2, 0, 7, 0, 4, -1, 1, 4, -1, 2, 4, 1, 3, 4, -1, 4, 4, 1, 5, -2, -1, 6, -2, -1,
                      1, 0,
                      0, 0, 1, 28, ATTR_ACTION_DELETE, attrNum, 1, hostNum, 1, -1, -1,
                      1, 1, 2, 16, 1, 0x61000000, 1, 0x61000000, -1, -1, -1, -1});
}

TEST(AttrRequest, ValidationOfListsOnOneBlock)
{
    ZORHeader hdr = hdrOf(34);
    const struct {
        // Equal counts, then each list as the longer one, since either may be cleaned while the
        // other still needs the block.
        int hostNum, attrNum;
    } cases[] = {{2, 2}, {1, 2}, {2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "hostNum " << c.hostNum << " attrNum " << c.attrNum);
        struct attrInfoReq *r = (struct attrInfoReq *)calloc(1, sizeof *r);
        ASSERT_TRUE(decodeWith(xdr_attrInfoReq, listsOnOneBlock(c.hostNum, c.attrNum), r, &hdr));
        // As above, the lists must start on one block, or the case would show nothing.
        ASSERT_EQ(r->attrs, r->hosts);
        char msg[ATTR_MSG_LEN] = "";
        EXPECT_EQ(validateAttrInfoReq(r, msg), 0) << msg;
        // After the cleaning each list has its own block. A list that counted two equal texts has
        // shrunk to one, and a list of one has kept it.
        EXPECT_NE(r->attrs, r->hosts);
        ASSERT_EQ(r->hostNum, 1);
        ASSERT_EQ(r->attrNum, 1);
        EXPECT_STREQ(r->hosts[0], "a");
        EXPECT_STREQ(r->attrs[0], "a");
        freeAttrInfoReq(&r);
    }
}

TEST(AttrRequest, DaemonSideRecordsRelease)
{
    // Record, tables and user entries all come from the heap, because the release takes the whole
    // tree including the record.
    struct attrInfoKvd *kvd = (struct attrInfoKvd *)calloc(1, sizeof *kvd);
    kvd->users = (hTab *)calloc(1, sizeof(hTab));
    // A table must be initialised before the first entry is added.
    h_initTab_(kvd->users, 5);
    int isNew;
    for (const char *name : {"alice", "bob"}) {
        struct attrUserKvd *u = (struct attrUserKvd *)calloc(1, sizeof *u);
        u->name = strdup(name);
        u->hosts = (hTab *)calloc(1, sizeof(hTab));
        h_initTab_(u->hosts, 5);
        // The data of a host entry points back to the record being released. Freeing it along with
        // the hosts table would free kvd a second time, so only the entry itself may go.
        h_addEnt_(u->hosts, "h1", &isNew)->data = kvd;   // data owned elsewhere
        h_addEnt_(kvd->users, name, &isNew)->data = u;
    }
    kvd->num = 2;
    freeAttrInfoKvd(&kvd);   // leaks or double frees show under the sanitizers
    EXPECT_EQ(kvd, nullptr);
    // The pointer is NULL by now, and a second release must accept that.
    freeAttrInfoKvd(&kvd);
}

// A host's attribute as the host query hands it out: the fields form
// leaves the record cleared, the plain form takes the record too.
TEST(AttrRequest, HostAttributeRelease)
{
    // The texts are duplicated because the release frees each one. The record is on the stack, so
    // it needs the form that leaves the record alone.
    struct hostAttrInfo kept = {strdup("fast"), 60, strdup("alice"), strdup("SSD")};
    freeHostAttrInfoFields(&kept);
    EXPECT_EQ(kept.attr, nullptr);
    EXPECT_EQ(kept.ttl, 0);
    EXPECT_EQ(kept.creator, nullptr);
    EXPECT_EQ(kept.desc, nullptr);
    freeHostAttrInfoFields(nullptr);

    struct hostAttrInfo *one = (struct hostAttrInfo *)calloc(1, sizeof *one);
    // Only two of the three texts are set; the release must accept that creator is NULL.
    one->attr = strdup("fast");
    one->desc = strdup("SSD");
    freeHostAttrInfo(&one);   // leaks show under the sanitizers
    EXPECT_EQ(one, nullptr);
    freeHostAttrInfo(&one);
}

// Decodes a request the peer received, gives back its host list and stores its action in the
// second argument.
std::vector<std::string> sentHosts(const PeerRequest &got, int *action)
{
    PeerAuth auth;
    EXPECT_TRUE(parseAuth(got.body, &auth));
    // The authentication block comes before the record in the body, so decoding starts after
    // auth.size bytes.
    std::vector<char> body(got.body.begin() + (long)auth.size, got.body.end());
    struct attrInfoReq req;
    memset(&req, 0, sizeof req);
    ZORHeader hdr = hdrOf(34);
    EXPECT_TRUE(decodeWith(xdr_attrInfoReq, body, &req, &hdr));
    *action = req.action;
    // The texts are copied before the release below frees the decoded ones.
    std::vector<std::string> hosts(req.hosts, req.hosts + req.hostNum);
    freeAttrInfoReqFields(&req);
    return hosts;
}

std::string bodyOf(struct attrErrReply *detail)
{
    ZORHeader hdr = hdrOf(34);
    std::vector<char> b = encodeWith(xdr_attrErrReply, detail, &hdr);
    // The string is built from a range, since XDR data contains zero bytes that would end a C
    // string early.
    return std::string(b.begin(), b.end());
}

TEST(AttrRequest, ExchangesWithTheMaster)
{
    // The peer must exist before the configuration, which names its port.
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    char a1[] = "a1", hA[] = "hA";
    struct attrErrReply detail = {a1, hA};
    AttrReply listed;
    ZORHeader hdr = hdrOf(34);
    std::vector<char> reply = encodeWith(xdr_attrInfoReply, &listed.reply, &hdr);
    // The six answers are used up in this order, one for each request that is sent. Calls refused
    // before sending take none, so a new call in the child needs its answer at the matching place.
    peer.push(codeAnswer(0));
    peer.push(codeAnswer(ZUKE_ATTR_EXISTS, bodyOf(&detail)));
    // One byte is less than an XDR word, so no detail can be decoded from it.
    peer.push(codeAnswer(ZUKE_ATTR_EXISTS, "\x01"));
    peer.push(codeAnswer(854));
    peer.push(codeAnswer(0, std::string(reply.begin(), reply.end())));
    peer.push(codeAnswer(855));
    expectInChild([&] {
        conf.start();
        // Starts as NULL, and the first call provides the buffer. A success leaves an empty text,
        // not NULL.
        char *msg = NULL;
        Req del(ATTR_ACTION_DELETE, {"hostA", "all", "hostB"}, {"a1"});
        ASSERT_EQ(zuk_attrReq(&del.r, &msg), 0);
        ASSERT_NE(msg, nullptr);
        EXPECT_STREQ(msg, "");

        Req create(ATTR_ACTION_CREATE, {"hA"}, {"a1"});
        EXPECT_EQ(zuk_attrReq(&create.r, &msg), -1);
        EXPECT_EQ(zukerrno, ZUKE_ATTR_EXISTS);
        EXPECT_STREQ(msg, "The specified attribute <a1> already exists on host <hA>");
        // A detail that does not decode.
        EXPECT_EQ(zuk_attrReq(&create.r, &msg), -1);
        // The peer answered with the "exists" code, but the unreadable detail replaces it with the
        // decoding error.
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        EXPECT_STREQ(msg, "");
        EXPECT_EQ(zuk_attrReq(&create.r, &msg), -1);
        // This code has no detail, so it is handed on as it came.
        EXPECT_EQ(zukerrno, 854);

        // Refused before anything is sent.
        Req bad(ATTR_ACTION_CREATE, {"node[4-]"}, {"a1"});
        EXPECT_EQ(zuk_attrReq(&bad.r, &msg), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST_NAME);
        EXPECT_STREQ(msg, "<node[4-]> is not a valid host name");
        // The refusal quotes the name, which is far longer than the message buffer, so the text
        // has to be cut to fit with its final zero.
        Req huge(ATTR_ACTION_CREATE, {std::string(100000, 'h')}, {"a1"});
        EXPECT_EQ(zuk_attrReq(&huge.r, &msg), -1);
        EXPECT_EQ(strlen(msg), (size_t)ATTR_MSG_LEN - 1);
        free(msg);

        struct attrInfoReply *got = NULL;
        // The same request is sent twice, so a call must leave its lists usable.
        Req show(ATTR_ACTION_SHOW, {}, {});
        ASSERT_EQ(zuk_attrInfo(&show.r, &got), 0);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->attrNum, 1);
        EXPECT_STREQ(got->attrInfos[0].uHostInfos[0].desc, "fast disks");
        // got still holds the first reply here; the call takes it over, and the caller must not
        // keep pointers into it.
        EXPECT_EQ(zuk_attrInfo(&show.r, &got), -1);
        EXPECT_EQ(zukerrno, 855);
        EXPECT_EQ(got, nullptr);   // the earlier reply was released first
        EXPECT_EQ(zuk_attrReq(NULL, &msg), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
    });
    auto got = peer.requests();
    // Six requests for six answers: the bad name and the huge one never reached the peer.
    ASSERT_EQ(got.size(), 6u);
    int action = -1;
    EXPECT_EQ(got[0].header.opcode, ZUK_ATTR_REQ);
    // The child gave hostA, all and hostB, so this shows that the cleaned list is sent, not the
    // caller's.
    EXPECT_EQ(sentHosts(got[0], &action), std::vector<std::string>{"all"});
    EXPECT_EQ(action, ATTR_ACTION_DELETE);
    EXPECT_EQ(sentHosts(got[1], &action), std::vector<std::string>{"hA"});
    EXPECT_EQ(action, ATTR_ACTION_CREATE);
    EXPECT_EQ(got[4].header.opcode, ZUK_ATTR_INFO);
}

// A list set but counting nothing (a caller's calloc(0)) means no list:
// the show request goes, and its bytes are those of the request without
// the list.
TEST(AttrRequest, AListCountingNothingIsSentAsNoList)
{
    // The first two cases have no list at all and serve as the measure for the others, one for
    // each call. They must stay in front, since the comparison below finds them by index.
    struct Case {
        bool info;                 // zuk_attrInfo, else zuk_attrReq
        bool emptyHosts, emptyAttrs;
    } cases[] = {
        {false, false, false},     // the request without lists, of each call
        {true, false, false},
        {false, true, false},
        {false, false, true},
        {false, true, true},
        {true, true, false},
        {true, false, true},
    };
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    AttrReply listed;
    ZORHeader hdr = hdrOf(34);
    std::vector<char> reply = encodeWith(xdr_attrInfoReply, &listed.reply, &hdr);
    // An info call expects a record in its answer; the plain request is content with the code
    // alone.
    for (const Case &c : cases)
        peer.push(codeAnswer(0, c.info ? std::string(reply.begin(), reply.end()) : ""));
    expectInChild([&] {
        conf.start();
        for (const Case &c : cases) {
            Req show(ATTR_ACTION_SHOW, {}, {});
            // The block has room for one pointer that is never set, while the count stays 0. Any
            // code that looks at the element before the count would read an unset value.
            if (c.emptyHosts)
                show.r.hosts = (char **)malloc(sizeof(char *));
            if (c.emptyAttrs)
                show.r.attrs = (char **)malloc(sizeof(char *));
            if (c.info) {
                struct attrInfoReply *got = NULL;
                EXPECT_EQ(zuk_attrInfo(&show.r, &got), 0) << c.emptyHosts << c.emptyAttrs;
                EXPECT_EQ(zukerrno, ZUKE_NO_ERROR);
                freeAttrInfoReply(&got);
            } else {
                char *msg = NULL;
                EXPECT_EQ(zuk_attrReq(&show.r, &msg), 0) << c.emptyHosts << c.emptyAttrs;
                EXPECT_EQ(zukerrno, ZUKE_NO_ERROR);
                free(msg);
            }
        }
    });
    auto got = peer.requests();
    ASSERT_EQ(got.size(), std::size(cases));
    // Leaves out the authentication block, so that only the records are compared.
    auto body = [](const PeerRequest &r) {
        PeerAuth auth;
        EXPECT_TRUE(parseAuth(r.body, &auth));
        return r.body.substr(auth.size);
    };
    for (size_t i = 0; i < got.size(); i++) {
        // Index 1 is the info call without lists, index 0 the plain request without lists.
        const PeerRequest &none = got[cases[i].info ? 1 : 0];
        EXPECT_EQ(got[i].header.opcode, cases[i].info ? ZUK_ATTR_INFO : ZUK_ATTR_REQ) << i;
        EXPECT_EQ(body(got[i]), body(none)) << i;
    }

    // Both lists on one block, one of them counting nothing: a host list
    // that shares the counted attribute list's block keeps its reference to
    // it; an attribute list counting nothing goes as none, and the host list
    // carries the block.
    char *names[] = {(char *)"a1", (char *)"a2"};
    struct {
        int attrNum, hostNum;
        bool shared;   // decoded back, the lists are one block
    } onOneBlock[] = {{2, 0, true}, {0, 2, false}};
    for (const auto &c : onOneBlock) {
        // In this record the attributes come before the hosts, each count ahead of its list.
        struct attrInfoReq req = {ATTR_ACTION_SHOW, c.attrNum, names, c.hostNum, names, NULL, NULL};
        bool_t ok = FALSE;
        std::vector<char> bytes = encodeWith(xdr_attrInfoReq, &req, &hdr, &ok);
        ASSERT_TRUE(ok) << c.attrNum;
        struct attrInfoReq back;
        memset(&back, 0, sizeof back);
        ASSERT_TRUE(decodeWith(xdr_attrInfoReq, bytes, &back, &hdr));
        // With 2 attributes and 0 hosts both pointers come back equal and set. With 0 attributes
        // and 2 hosts the attributes come back NULL and only the hosts hold the block.
        EXPECT_EQ(back.hosts == back.attrs, c.shared) << c.attrNum;
        EXPECT_EQ(back.attrs == NULL, c.attrNum == 0);
        // In the shared case the host list counts nothing but still points to the block, and the
        // release must not free it a second time.
        freeAttrInfoReqFields(&back);
    }
}

}  // namespace
