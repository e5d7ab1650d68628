/*
 * Drives the host queries against a scripted daemon and checks both directions of the exchange.
 * Small builders make the replies, a BatchdPeer hands them out in the order pushed, and Conf
 * points the library at the peer's port before the first query. A query that reaches the peer uses
 * up one reply, so pushes and calls must stay in step, while names refused by the library use
 * none. The requests the peer recorded are decoded afterwards to check what was sent. Status words
 * and the library's own encoding of the extension record are checked without a peer.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lib.host.h"
#include "lib.xdrcomplex.h"
#include "peers/batchd_peer.h"
#include "peers/sorv_peer.h"
#include "transport_support.h"
#include "zuk.xdrhost.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// Gives neighbouring fields different values so that a swapped or shifted decode shows up: counts
// run 1 to 5, countExt 10 to 50, and the load vectors hold three entries each to match the index
// count in hostAnswer. The realLoad values are exact in binary, so they can be compared with plain
// equality.
PeerHost host(const std::string &name, int status = 0)
{
    PeerHost h;
    h.name = name;
    h.hStatus = status;
    h.slotLimit = 4;
    for (int i = 0; i < 5; i++) {
        h.counts[i] = i + 1;
        h.countExt[i] = 10 * (i + 1);
    }
    h.text1 = "model-" + name;
    h.text2 = "t2";
    h.text3 = "t3";
    h.loadSched = {1, 2, 3};
    h.loadStop = {4, 5, 6};
    h.realLoad = {0.5f, 0.25f, 0.125f};
    h.load = {7, 8, 9};
    h.networks = {{"ib0", 3}};
    return h;
}

// Version and flags go into the body builder and again into the message header. The two must
// agree, because the layout of the body depends on them and the reader learns them from the
// header. The 3 is the load index count that comes back as nIdx. groups is appended behind the
// host data and stays empty for plain queries.
PeerAnswer hostAnswer(int version, uint16_t flags, const std::vector<PeerHost> &hosts, int code = 0, int badHost = 0,
                      const std::string &groups = "")
{
    PeerAnswer a = codeAnswer(code, hostDataBody(version, flags, 3, hosts, badHost) + groups);
    a.messages[0].version = (uint8_t)version;
    a.messages[0].flags = flags;
    return a;
}

}  // namespace

TEST(HostQuery, RequestsAndPlainReplies)
{
    expectInChild([] {
        BatchdPeer peer;
        // One reply for each of the five queries below, in call order: two hosts, one host for the
        // query with a requirement, version 3, version 29, and a reply without hosts.
        peer.push(hostAnswer(34, 0x4, {host("h1"), host("h2", 0x20)}));
        peer.push(hostAnswer(34, 0x4, {host("h1")}));
        peer.push(hostAnswer(3, 0, {host("old")}));
        peer.push(hostAnswer(29, 0, {host("mid")}));
        peer.push(hostAnswer(34, 0x4, {}));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        std::string local = zo_getmyhostname2();

        // A count of 0 without names asks for the whole host list. The call overwrites n with the
        // number of hosts returned, so it is set again before later queries.
        int n = 0;
        hostInfoEnt *h = zuk_hostinfo(NULL, &n);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(h[0].host, "h1");
        EXPECT_STREQ(h[0].hostText1, "model-h1");
        EXPECT_EQ(h[0].nIdx, 3);
        EXPECT_EQ(h[0].loadSched[2], 3.0f);
        EXPECT_EQ(h[0].loadStop[0], 4.0f);
        EXPECT_EQ(h[0].realLoad[1], 0.25f);
        EXPECT_EQ(h[0].load[2], 9.0f);
        EXPECT_EQ(h[0].hostFloat1, 1.5f);
        EXPECT_EQ(h[0].hostFloat6, 6.0f);
        EXPECT_EQ(h[0].hostFloat8, 8.0f);
        EXPECT_EQ(h[0].hostInt2, 12);
        EXPECT_EQ(h[0].hostInt3, 13);
        EXPECT_EQ(h[0].hostInt7, 7);
        EXPECT_EQ(h[0].count4, 4);
        EXPECT_EQ(h[0].count5, 5);
        EXPECT_EQ(h[0].countExt5, 50);
        EXPECT_STREQ(h[0].hostText2, "t2");
        EXPECT_STREQ(h[0].hostText3, "t3");
        ASSERT_EQ(h[0].numNetwork, 1);
        EXPECT_STREQ(h[0].networkInfoArray[0].name, "ib0");
        EXPECT_EQ(h[0].networkInfoArray[0].netInt1, 3);
        EXPECT_NE(h[0].gpuData, nullptr);   // flag 0x4: an empty GPU record
        EXPECT_EQ(h[1].hStatus, 0x20);

        // No names with a requirement: the local host travels as the extra name.
        n = 0;
        ASSERT_NE(zuk_hostinfo_ex(NULL, &n, "mem>1", 0), nullptr) << zukerrno;

        // A version 3 master sends no loads and no count5; before version
        // 30 the finer counters copy the plain ones.
        n = 0;
        h = zuk_hostinfo(NULL, &n);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h[0].realLoad, nullptr);
        EXPECT_EQ(h[0].load, nullptr);
        EXPECT_EQ(h[0].count5, 0);
        EXPECT_EQ(h[0].hostText2, nullptr);
        EXPECT_EQ(h[0].numNetwork, 0);
        EXPECT_EQ(h[0].gpuData, nullptr);
        int one = 1;
        h = zuk_hostinfo(NULL, &one);   // a count of one without names: the local host
        ASSERT_NE(h, nullptr);
        // The builder put 10 and 50 into countExt, so 1 and 5 here can only come from the plain
        // counters.
        EXPECT_EQ(h[0].countExt1, 1);
        EXPECT_EQ(h[0].countExt5, 5);
        EXPECT_EQ(h[0].hostInt5, 5);

        n = 0;
        // An empty list also returns NULL; zukerrno 0 is what tells it from a failed query.
        EXPECT_EQ(zuk_hostinfo(NULL, &n), nullptr);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_EQ(n, 0);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 5u);
        EXPECT_EQ(reqs[0].header.opcode, BATCHD_HOST_INFO);
        PeerInfoReq r0 = infoReqOf(reqs[0]);
        EXPECT_EQ(r0.options, 0);
        EXPECT_TRUE(r0.names.empty());
        EXPECT_TRUE(r0.extraNames.empty());
        EXPECT_EQ(r0.resReq, "");
        PeerInfoReq r1 = infoReqOf(reqs[1]);
        // The caller passed options 0, so the bits of 0x280 were added by the library for the
        // requirement and the local host name.
        EXPECT_EQ(r1.options, 0x280);
        EXPECT_TRUE(r1.names.empty());
        EXPECT_EQ(r1.extraNames, std::vector<std::string>{local});
        EXPECT_EQ(r1.resReq, "mem>1");
        EXPECT_EQ(infoReqOf(reqs[3]).names, std::vector<std::string>{local});
    });
}

// A reply cut short after its host count fails, and leaves no count
// behind for the next query's release to walk over the hosts of the one
// before; in group mode too, whose decode frees the held hosts in between.
TEST(HostQuery, CutShortReplyLeavesNoHostsBehind)
{
    expectInChild([] {
        // The whole body is one word, a host count of 2147483647 with no host behind it.
        const std::string cut = wordsBody({0x7fffffff});
        std::string groups = groupInfoBody(34, {});
        BatchdPeer peer;
        // Replies are queued in the same mode order as the queries below: a good one, the cut one,
        // and a good one again. A change to one loop needs the same change in the other.
        for (int mode : {0, HOST_QUERY_GROUPS}) {
            // In group mode the reader expects group data after the hosts, even when there are no
            // groups; a plain reply ends with the hosts.
            const std::string tail = mode != 0 ? groups : "";
            peer.push(hostAnswer(34, 0x4, {host("h1"), host("h2")}, 0, 0, tail));
            peer.push(codeAnswer(0, cut));
            peer.push(hostAnswer(34, 0x4, {host("h3")}, 0, 0, tail));
        }
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        for (int mode : {0, HOST_QUERY_GROUPS}) {
            int n = 0;
            ASSERT_NE(zuk_hostinfo_cond(NULL, &n, NULL, mode), nullptr) << zukerrno;
            EXPECT_EQ(n, 2);
            n = 0;
            EXPECT_EQ(zuk_hostinfo_cond(NULL, &n, NULL, mode), nullptr);
            EXPECT_EQ(zukerrno, ZUKE_XDR);
            n = 0;
            // This call releases what the earlier queries left behind. A stale count from the cut
            // reply would send that release far past the two hosts once held.
            hostGroupSummary *s = zuk_hostinfo_cond(NULL, &n, NULL, mode);
            ASSERT_NE(s, nullptr) << zukerrno;
            ASSERT_EQ(n, 1);
            EXPECT_STREQ(s[0].hostEnt->host, "h3");
        }
    });
}

TEST(HostQuery, RefusedNames)
{
    expectInChild([] {
        BatchdPeer peer;
        // Four replies for the four queries that get past the library's own checks. The last two
        // arguments are the daemon's code and the index of the refused name.
        peer.push(hostAnswer(34, 0x4, {host("x")}));
        peer.push(hostAnswer(34, 0x4, {}, 23, 1));
        peer.push(hostAnswer(34, 0x4, {}, 251, 7));
        peer.push(hostAnswer(34, 0x4, {}, 20));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        // 255 characters is the longest name accepted, and 256 is refused before anything is sent.
        std::string longest(255, 'h'), tooLong(256, 'h');
        char ok[] = "ok";
        char *names[] = {ok, &tooLong[0]};
        int n = 2;
        EXPECT_EQ(zuk_hostinfo(names, &n), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST);
        // n comes back as the index of the refused name, here the second one.
        EXPECT_EQ(n, 1);
        names[1] = &longest[0];
        n = 2;
        ASSERT_NE(zuk_hostinfo(names, &n), nullptr);

        // A name and a range separated by a blank are two words.
        char split[] = "a b[1-2]";
        char *bad[] = {split};
        n = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(zuk_hostinfo(bad, &n), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        // -1 instead of an index: the text is reported on stderr, but no position is given.
        EXPECT_EQ(n, -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST);
        EXPECT_NE(err.find("a b[1-2]"), std::string::npos);
        // Without names, counts of 0 and 1 have a meaning, as the first test shows, but a count of
        // 3 would promise names that are not there.
        n = 3;
        EXPECT_EQ(zuk_hostinfo(NULL, &n), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(zuk_hostinfo(NULL, NULL), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);

        // The daemon refuses the second name; an index beyond the names
        // sent prints none.
        n = 2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(zuk_hostinfo(names, &n), nullptr);
        err = testing::internal::GetCapturedStderr();
        // Code 23 with index 1 becomes ZUKE_BAD_HOST, and the message shows names[1], which is
        // longest. Codes 251 and 20 reach the caller unchanged.
        EXPECT_EQ(zukerrno, ZUKE_BAD_HOST);
        EXPECT_EQ(n, -1);
        EXPECT_NE(err.find(longest), std::string::npos);
        n = 2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(zuk_hostinfo(names, &n), nullptr);
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(zukerrno, 251);
        // Index 7 lies beyond the two names sent. Had the library picked longest anyway, its run
        // of h characters would be in the message.
        EXPECT_EQ(err.find("hhh"), std::string::npos);
        n = 2;
        EXPECT_EQ(zuk_hostinfo(names, &n), nullptr);
        EXPECT_EQ(zukerrno, 20);

        std::vector<PeerRequest> reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 4u);
        EXPECT_EQ(infoReqOf(reqs[0]).names, (std::vector<std::string>{"ok", longest}));
    });
}

TEST(HostQuery, GroupModeFoldsHostsIntoGroups)
{
    expectInChild([] {
        // Of these three groups only g1 gets an entry in the first answer: dash has the member
        // text "-" and collects no host, and users lists "all" but does not set option 0x2.
        PeerGroup g1;
        g1.name = "g1";
        g1.members = "h1 h2";
        g1.options = 0x2;
        PeerGroup dash;
        dash.name = "dash";
        dash.members = "-";
        dash.options = 0x2;
        PeerGroup users;
        users.name = "users";
        users.members = "all";
        PeerGroup every;
        every.name = "every";
        every.members = "all";
        every.options = 0x2;
        std::vector<PeerHost> hosts = {host("h1"), host("h2", 0x20), host("h3", 0x1)};
        // The limits of h1 and h2 add up to more than an int holds; the group's limit has to stay
        // at 2147483647 instead of wrapping to a negative number.
        hosts[0].slotLimit = 2147483647;
        hosts[1].slotLimit = 1;
        std::string groups = groupInfoBody(34, {g1, dash, users});
        BatchdPeer peer;
        peer.push(hostAnswer(34, 0x4, hosts, 0, 0, groups));
        peer.push(hostAnswer(34, 0x4, hosts, 0, 0, groupInfoBody(34, {every})));
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        int n = 0;
        hostGroupSummary *s = zuk_hostinfo_cond(NULL, &n, NULL, HOST_QUERY_GROUPS);
        ASSERT_NE(s, nullptr) << zukerrno;
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(s[0].name, "g1");
        EXPECT_EQ(s[0].numOk, 1);
        EXPECT_EQ(s[0].numUnreach, 1);
        EXPECT_EQ(s[0].numBusy, 0);
        // The group reads as ok although h2 is unreachable, because h1 still is.
        EXPECT_EQ(s[0].hostEnt->hStatus, 0);
        EXPECT_STREQ(s[0].hostEnt->host, "g1");
        EXPECT_EQ(s[0].hostEnt->slotLimit, 2147483647);
        // Counters are summed over the members, 1 + 1 and 50 + 50, while the load thresholds are
        // not: loadSched[1] stays 2 instead of becoming 4.
        EXPECT_EQ(s[0].hostEnt->count1, 2);
        EXPECT_EQ(s[0].hostEnt->countExt5, 100);
        EXPECT_EQ(s[0].hostEnt->loadSched[1], 2.0f);
        // h3 is in no group that collects hosts.
        EXPECT_EQ(s[1].name, nullptr);
        EXPECT_STREQ(s[1].hostEnt->host, "h3");
        EXPECT_EQ(s[1].numBusy, 0);

        // "all" collects every local host; a busy member keeps its class.
        n = 0;
        s = zuk_hostinfo_cond(NULL, &n, NULL, HOST_QUERY_GROUPS);
        ASSERT_NE(s, nullptr) << zukerrno;
        ASSERT_EQ(n, 1);
        // The three hosts fall into three different classes, one each, and the limit is still held
        // at its maximum after 2147483647, 1 and 4.
        EXPECT_EQ(s[0].numOk, 1);
        EXPECT_EQ(s[0].numUnreach, 1);
        EXPECT_EQ(s[0].numBusy, 1);
        EXPECT_EQ(s[0].hostEnt->slotLimit, 2147483647);
        EXPECT_EQ(infoReqOf(peer.requests()[0]).options, HOST_QUERY_GROUPS);
    });
}

TEST(HostQuery, StatusWords)
{
    // Several bits may be set at once, so the order of the tests in hStatusToStr decides the word.
    // 0x3 reads closed_busy although 0x2 alone is closed_wind, and 0x60 reads unreach although
    // 0x40 alone is unavail. 0x100 alone gives closed_vorn, 0x104 gives closed_adm, and adding
    // 0x4000 or 0x8000 to that turns it back into closed_vorn. A status without a known bit, such
    // as 0x80, gives NULL.
    struct {
        int status;
        const char *word;
    } cases[] = {
        {0, "ok"},           {0x100000, "ok"},          {0x40000, "closed_cu_excl"}, {0x210, "closed_excl"},
        {0x11, "closed_full"}, {0x3, "closed_busy"},     {0x2, "closed_wind"},        {0x104, "closed_adm"},
        {0x4104, "closed_vorn"}, {0x8104, "closed_vorn"}, {0x10008, "closed_voq"},    {0x8, "closed_lock"},
        {0x100, "closed_vorn"}, {0x60, "unreach"},       {0x40, "unavail"},           {0x80, NULL},
    };
    for (const auto &c : cases) {
        const char *got = hStatusToStr(c.status);
        if (c.word == NULL)
            EXPECT_EQ(got, nullptr) << c.status;
        else
            EXPECT_STREQ(got, c.word) << c.status;
    }
}

namespace {

// Calls the Python encoder: "write" turns JSON into hex and "read" turns hex back into JSON. The
// argument is put between single quotes for the shell, so it must not contain one. Trailing
// newlines are dropped so that the result can be compared as exact text.
std::string selfdesc(const std::string &mode, const std::string &arg)
{
    std::string out = testsupport::run(std::string("python3 ") + TEST_PEERS_DIR + "/selfdesc.py " + mode +
                                       " hostInfoExtEnt '" + arg + "'");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Takes two digits per byte, so "0a" becomes the byte 10. An odd last digit is dropped, and
// std::stoi throws if a pair does not begin with a hex digit.
std::string unhex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

}  // namespace

TEST(HostQuery, ExtensionBlockBothWays)
{
    // Key order and spacing matter: the last check of this test compares the reader's output with
    // this very text. The null desc covers a missing string, which must come back as NULL and not
    // as "".
    const std::string attrs = "{\"attrNum\": 2, \"attrs\": [{\"attr\": \"a1\", \"creator\": \"me\", \"desc\": null, "
                              "\"ttl\": 60}, {\"attr\": \"a2\", \"creator\": \"you\", \"desc\": \"d\", \"ttl\": 0}], "
                              "\"instanceID\": \"i-1\"}";
    std::string ext = unhex(selfdesc("write", attrs));
    // An empty result means the Python encoder gave no output, and the rest of the test would then
    // check nothing.
    ASSERT_FALSE(ext.empty());
    std::string bare = unhex(selfdesc("write", "{\"instanceID\": \"i-2\", \"attrNum\": 0}"));
    expectInChild([&] {
        PeerHost h = host("h1");
        h.ext = ext;
        PeerHost h2 = host("h2");
        h2.ext = bare;
        BatchdPeer peer;
        // 0x14 joins 0x10, which announces the extension block, with the 0x4 used by the other
        // replies.
        peer.push(hostAnswer(34, 0x14, {h, h2}));
        peer.push(hostAnswer(34, 0x4, {h}));   // without flag 0x10 no block travels
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        int n = 0;
        hostInfoEnt *got = zuk_hostinfo(NULL, &n);
        ASSERT_NE(got, nullptr) << zukerrno;
        ASSERT_EQ(n, 2);
        hostInfoExtEnt *x = &got[0].hostInfoExt;
        EXPECT_STREQ(x->instanceID, "i-1");
        ASSERT_EQ(x->attrNum, 2);
        EXPECT_STREQ(x->attrs[0].creator, "me");
        EXPECT_EQ(x->attrs[0].desc, nullptr);
        EXPECT_EQ(x->attrs[0].ttl, 60);
        EXPECT_STREQ(x->attrs[1].desc, "d");
        EXPECT_EQ(got[1].hostInfoExt.attrNum, 0);
        EXPECT_EQ(got[1].hostInfoExt.attrs, nullptr);
        // The second block can be read correctly only if the first one was consumed to its exact
        // end, since XDR data carries no marks to find the next item by.
        EXPECT_STREQ(got[1].hostInfoExt.instanceID, "i-2");
        EXPECT_STREQ(got[1].host, "h2");
        n = 0;
        got = zuk_hostinfo(NULL, &n);
        ASSERT_NE(got, nullptr);
        // The scripted host still carries its block, but the flag is off; the field must be NULL
        // and must not keep the value of the previous query.
        EXPECT_EQ(got[0].hostInfoExt.instanceID, nullptr);
    });

    // The library's own encoding reads back the same in the independent reader.
    char id[] = "i-1", a1[] = "a1", a2[] = "a2", me[] = "me", you[] = "you", d[] = "d";
    // The record points at local arrays. Encoding just reads them, so nothing here is freed
    // through XDR.
    hostAttrInfo list[2] = {{a1, 60, me, NULL}, {a2, 0, you, d}};
    hostInfoExtEnt rec = {id, 2, list};
    std::vector<char> buf(4096);
    XDR xdrs;
    xdrmem_create(&xdrs, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    ASSERT_TRUE(xdr_complex(&xdrs, &rec, __structinfo_hostInfoExtEnt));
    std::string hex;
    char two[3];
    // xdr_getpos gives the number of bytes written, so the unused rest of the 4096 byte buffer
    // stays out of the text.
    for (u_int i = 0; i < xdr_getpos(&xdrs); i++) {
        // The cast matters where char is signed: a byte such as 0xc3 would otherwise widen to
        // ffffffc3 and be cut to "ff".
        snprintf(two, sizeof two, "%02x", (unsigned char)buf[i]);
        hex += two;
    }
    xdr_destroy(&xdrs);
    EXPECT_EQ(selfdesc("read", hex), attrs) << hex;
}
