/*
 * Drives the client calls for reservations against a scripted peer and checks what they refuse,
 * send and return. Bad requests are stopped before a connection is made; the others are answered
 * from prepared replies in the order they were pushed, so calls, replies and the indexes into the
 * recorded requests have to stay in step. zukerrno carries the reason of a failure. Much of the
 * checking concerns ownership: which strings a call takes over, which it allocates and which stay
 * with the caller. The last test covers the routines that release policy records.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "transport_support.h"
#include "zuk.rsv.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

std::string later(int seconds)
{
    return std::to_string(time(NULL) + seconds);
}

// An add request whose strings the test owns, except desc, which the call
// takes over.
struct AddReq {
    // r points into the strings and vectors below, so an AddReq must not be copied or moved: the
    // copy would point into the old object, and desc would be freed twice.
    struct addRsvRequest r;
    std::string name = "alice", window = later(3600) + "-" + later(7200);
    std::vector<std::string> hostText;
    std::vector<char *> hosts;
    explicit AddReq(int options = RSV_OPT_USER, int procs = 2, std::vector<std::string> asked = {"hA"})
        : hostText(std::move(asked))
    {
        // maxNumProcs stays zero here; the exchange test shows it reaching the master equal to
        // minNumProcs.
        memset(&r, 0, sizeof r);
        r.options = options;
        r.name = &name[0];
        r.minNumProcs = procs;
        r.timeWindow = &window[0];
        for (std::string &h : hostText)
            hosts.push_back(&h[0]);
        r.numAskedHosts = (int)hosts.size();
        // An empty vector may still return a non-null data pointer, so the case without hosts is
        // set to NULL by hand.
        r.askedHosts = hosts.empty() ? NULL : hosts.data();
    }
    // A call that took desc over has set it to NULL, and then this frees nothing.
    ~AddReq() { free(r.desc); }
};

TEST(RsvRequests, ClientChecksRefuseBeforeSending)
{
    struct Case {
        const char *what;
        // Each change spoils an otherwise valid request. The long host case takes its pointer
        // again because assign may move the text to a new buffer. In the recurring case the window
        // starts and ends at 22:0 and so has no length; in the need day case the end names a
        // weekday and the start does not.
        std::function<void(AddReq &)> change;
        int code;
    } cases[] = {
        {"no kind", [](AddReq &a) { a.r.options = 0; }, ZUKE_BAD_ARG},
        {"no name", [](AddReq &a) { a.r.name = NULL; }, ZUKE_BAD_ARG},
        {"negative", [](AddReq &a) { a.r.minNumProcs = -1; }, ZUKE_BAD_ARG},
        {"zero slots", [](AddReq &a) { a.r.minNumProcs = 0; }, ZUKE_BAD_ARG},
        {"bad name", [](AddReq &a) { a.r.options |= RSV_OPT_NAMED; a.r.rsvName = (char *)"1rsv"; }, ZUKE_RSV_BAD_NAME},
        {"long host", [](AddReq &a) { a.hostText[0].assign(300, 'h'); a.hosts[0] = &a.hostText[0][0]; }, ZUKE_BAD_HOST},
        {"null host", [](AddReq &a) { a.hosts[0] = NULL; }, ZUKE_BAD_HOST},
        {"system unit", [](AddReq &a) { a.r.options = RSV_OPT_SYSTEM; a.r.rsvUnit = (char *)"host"; }, ZUKE_BAD_ARG},
        {"empty with window", [](AddReq &a) { a.r.options |= RSV_OPT_EMPTY; a.r.minNumProcs = 0; }, ZUKE_BAD_ARG},
        {"recurring", [](AddReq &a) { a.r.options |= RSV_OPT_RECUR; a.r.timeWindow = (char *)"22:0-22:0"; },
         ZUKE_RSV_END_PAST},
        {"need day", [](AddReq &a) { a.r.options |= RSV_OPT_RECUR; a.r.timeWindow = (char *)"10:0-2:9:0"; },
         ZUKE_RSV_NEED_DAY},
    };
    for (const Case &c : cases) {
        AddReq a;
        // desc must be on the heap because the call takes it over even when it refuses the
        // request.
        a.r.desc = strdup("d");
        c.change(a);
        char id[64] = "";
        EXPECT_EQ(zuk_addreservation(&a.r, id, sizeof id), -1) << c.what;
        EXPECT_EQ(zukerrno, c.code) << c.what;
        EXPECT_EQ(a.r.desc, nullptr) << c.what;
    }
    EXPECT_EQ(zuk_addreservation(NULL, NULL, 0), -1);
    EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);

    // The longest valid name has 40 characters and the long invalid one below has 41, which pins
    // the limit. A leading digit, a dot and an empty or null name also fail.
    const char *valid[] = {"r1", "rsv-1_a", "a234567890123456789012345678901234567890"};
    for (const char *n : valid)
        EXPECT_EQ(checkRsvName(n), 0) << n;
    const char *invalid[] = {"1rsv", "", "a2345678901234567890123456789012345678901", "r.1", NULL};
    for (const char *n : invalid)
        EXPECT_EQ(checkRsvName(n), -1);
}

TEST(RsvRequests, ModifyChecks)
{
    struct Case {
        const char *what;
        int options;
        int procs;
        bool hosts;
        const char *resReq;
        const char *dates;
        // DISABLE needs either dates or DISABLE_NODATE, not both and not neither. For ADDRES the
        // slot count and the place must come together: mem>1 without a count fails, and so does a
        // count without hosts or resReq. A one-field flag tolerates no second change beside it.
        int code;
    } cases[] = {
        {"disable and add", RSV_OPT_DISABLE | RSV_OPT_ADDRES, 1, true, NULL, NULL, ZUKE_BAD_ARG},
        {"disable both ways", RSV_OPT_DISABLE | RSV_OPT_DISABLE_NODATE, 0, false, NULL, "3:5", ZUKE_BAD_ARG},
        {"disable neither", RSV_OPT_DISABLE, 0, false, NULL, NULL, ZUKE_BAD_ARG},
        {"add res needs n", RSV_OPT_ADDRES, 0, false, "mem>1", NULL, ZUKE_RSV_ADD_NEEDS_N},
        {"add slots alone", RSV_OPT_ADDRES, 2, false, NULL, NULL, ZUKE_BAD_ARG},
        {"rm with res", RSV_OPT_RMRES, 1, true, "mem>1", NULL, ZUKE_BAD_ARG},
        {"res without kind", 0, 1, true, NULL, NULL, ZUKE_BAD_ARG},
        {"users no name", RSV_OPT_USER, 0, false, NULL, NULL, ZUKE_BAD_ARG},
        {"desc missing", RSV_OPT_DESC, 0, false, NULL, NULL, ZUKE_BAD_ARG},
        {"exec missing", RSV_OPT_EXEC, 0, false, NULL, NULL, ZUKE_BAD_ARG},
        {"one-field pair", RSV_OPT_ONEFIELD1 | RSV_OPT_ONEFIELD2, 0, false, NULL, NULL, ZUKE_BAD_ARG},
        {"one-field with more", RSV_OPT_ONEFIELD1 | RSV_OPT_DESC, 0, false, NULL, NULL, ZUKE_BAD_ARG},
    };
    for (const Case &c : cases) {
        AddReq a(c.options, c.procs, c.hosts ? std::vector<std::string>{"hA"} : std::vector<std::string>{});
        a.r.name = c.options & RSV_OPT_USER ? NULL : a.r.name;
        a.r.timeWindow = NULL;
        a.r.resReq = (char *)c.resReq;
        struct modRsvRequest m;
        memset(&m, 0, sizeof m);
        m.rsvId = strdup("alice#0");
        // This is a shallow copy: a still owns the strings in addReq, so the loop frees just the
        // id and the dates.
        m.addReq = a.r;
        m.disableDates = c.dates != NULL ? strdup(c.dates) : NULL;
        EXPECT_EQ(zuk_modreservation(&m), -1) << c.what;
        EXPECT_EQ(zukerrno, c.code) << c.what;
        free(m.rsvId);
        free(m.disableDates);
    }
}

TEST(RsvRequests, ExchangesWithTheMaster)
{
    BatchdPeer peer;
    Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
    // Thirteen replies are queued for thirteen requests: four adds, two removes, one modify, four
    // info and two policy calls. A call added or dropped below shifts the replies of those after
    // it.
    peer.push(codeAnswer(0, textBody("alice#3")));
    peer.push(codeAnswer(ZUKE_RSV_NAME_EXISTS));
    peer.push(codeAnswer(0, textBody("alice#4")));   // longer than the buffer
    peer.push(codeAnswer(0));                          // no id
    peer.push(codeAnswer(0));                          // remove
    peer.push(codeAnswer(0));                          // remove with options
    peer.push(codeAnswer(313));                        // modify
    PeerRsv r1, r2;
    r1.rsvId = "alice#3";
    r1.name = "alice";
    r1.timeWindow = "100-200";
    r1.hosts = {{"hA", 8, 8, 4, 1, 2}};
    r1.jobs = {{((uint64_t)2 << 32) | 77, 4}};
    r1.disabledDurations = {"Tue Mar 5 2024"};
    r1.creator = "alice";
    r1.rsvUnit = "Slot";
    r1.keyValues = {{"queues", "q1 "}};
    r2 = r1;
    r2.rsvId = "system#0";
    r2.hosts.clear();
    r2.jobs.clear();
    peer.push(rsvInfoAnswer({r1, r2}));
    peer.push(rsvInfoAnswer({r1, r2}));
    peer.push(rsvInfoAnswer({r1}));
    peer.push(rsvInfoAnswer({}));
    peer.push(codeAnswer(0, rsvPolicyBody(0, {{"p1", "u1", "h1", "w1"}})));
    peer.push(codeAnswer(ZUKE_RSV_BAD_POLICY, rsvPolicyBody(1, {})));
    expectInChild([&] {
        conf.start();
        AddReq a;
        a.r.desc = strdup(std::string(600, 'd').c_str());
        struct rsvExecCmd *exec = NULL;
        // pre has no command of its own and takes the one given for post, so the pairs sent are
        // pre, pretime and post.
        ASSERT_EQ(zuk_parseRsvExecOption("pre[shift=-10],post=/bin/hook", &exec), 0);
        a.r.execCmd = exec;
        char id[8] = "";
        // alice#3 and its terminating zero fill the eight bytes exactly. With size 7 below, an id
        // of the same length no longer fits.
        ASSERT_EQ(zuk_addreservation(&a.r, id, sizeof id), 0);
        EXPECT_STREQ(id, "alice#3");
        EXPECT_EQ(a.r.desc, nullptr);
        EXPECT_EQ(a.r.keyValues, nullptr);   // the command pairs were the call's own
        EXPECT_EQ(zuk_addreservation(&a.r, id, sizeof id), -1);
        EXPECT_EQ(zukerrno, ZUKE_RSV_NAME_EXISTS);
        EXPECT_EQ(zuk_addreservation(&a.r, id, 7), -1);
        EXPECT_EQ(zukerrno, ZUKE_BATCHLIB);
        EXPECT_EQ(zuk_addreservation(&a.r, id, sizeof id), -1);
        EXPECT_EQ(zukerrno, ZUKE_BATCHLIB);
        zuk_freeRsvExecCmd(&exec);
        // a.r still points at the released command, so it is cleared.
        a.r.execCmd = NULL;

        char rid[] = "alice#3";
        EXPECT_EQ(zuk_removereservation(rid), 0);
        struct rmRsvRequest rm = {rid, {5}};
        EXPECT_EQ(zuk_removereservation2(&rm), 0);
        struct modRsvRequest m;
        memset(&m, 0, sizeof m);
        m.rsvId = strdup("alice#3");
        m.addReq.options = RSV_OPT_DESC;
        m.addReq.desc = strdup("new");
        EXPECT_EQ(zuk_modreservation(&m), -1);
        // An error number from the master is passed on unchanged.
        EXPECT_EQ(zukerrno, 313);
        // An unset disableDates comes back as an allocated empty string, so it joins the strings
        // to free.
        EXPECT_STREQ(m.disableDates, "");
        for (char *t : {m.rsvId, m.disableDates, m.addReq.desc, m.addReq.name, m.addReq.resReq, m.addReq.timeWindow})
            free(t);

        int n = -1;
        struct rsvInfoEnt *all = zuk_reservationinfo(NULL, &n, 0);
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(n, 2);
        EXPECT_STREQ(all[1].rsvId, "system#0");
        for (int i = 0; i < n; i++)
            RsvInfoEnt_destroy(&all[i]);
        free(all);
        char sys[] = "system#0";
        // The master answers with both reservations; the client picks out the one asked for.
        struct rsvInfoEnt *one = zuk_reservationinfo(sys, &n, 0);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(n, 1);
        EXPECT_STREQ(one->rsvId, "system#0");
        RsvInfoEnt_destroy(one);
        free(one);
        char nosuch[] = "nosuch#1";
        EXPECT_EQ(zuk_reservationinfo(nosuch, &n, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_RSV_BAD_ID);
        EXPECT_EQ(n, 0);
        zukerrno = 0;
        // An empty list is not an error, so NULL alone does not tell failure from nothing found. A
        // caller has to clear zukerrno first and look at it afterwards.
        EXPECT_EQ(zuk_reservationinfo(NULL, &n, 0), nullptr);
        EXPECT_EQ(zukerrno, 0);
        EXPECT_EQ(n, 0);

        int numNames = 1, numPolicies = -1;
        char p1[] = "p1";
        char *names[] = {p1, p1};
        struct rsvPolicyInfoEnt *pol = zuk_reservationPolicy(&numNames, names, &numPolicies, 0);
        ASSERT_NE(pol, nullptr);
        EXPECT_EQ(numPolicies, 1);
        EXPECT_STREQ(pol[0].policyText4, "w1");
        numNames = 2;
        // numNames is both input and output: it gives the number of names, and after a refusal it
        // holds the value sent by the master, here 1. The 60-character name further down is
        // refused by the client itself, with 0.
        EXPECT_EQ(zuk_reservationPolicy(&numNames, names, &numPolicies, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_RSV_BAD_POLICY);
        EXPECT_EQ(numNames, 1);
        std::string longName(60, 'p');
        char *tooLong[] = {&longName[0]};
        numNames = 1;
        EXPECT_EQ(zuk_reservationPolicy(&numNames, tooLong, &numPolicies, 0), nullptr);
        EXPECT_EQ(zukerrno, ZUKE_RSV_BAD_POLICY);
        EXPECT_EQ(numNames, 0);

        // Refused on the client: no further connection.
        AddReq bad;
        bad.r.options |= RSV_OPT_NAMED;
        bad.r.rsvName = (char *)"1rsv";
        EXPECT_EQ(zuk_addreservation(&bad.r, id, sizeof id), -1);
        EXPECT_EQ(zukerrno, ZUKE_RSV_BAD_NAME);
    });
    auto got = peer.requests();
    // The overlong policy name and the bad reservation name opened no connection, so they add
    // nothing to the count.
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[0].header.opcode, BATCHD_RSV_ADD);
    PeerAddRsv add;
    ASSERT_TRUE(parseAddRsv(bodyPastAuth(got[0]), &add));
    EXPECT_EQ(add.options, RSV_OPT_USER);
    EXPECT_EQ(add.name, "alice");
    EXPECT_EQ(add.minNumProcs, 2);
    EXPECT_EQ(add.maxNumProcs, 2);
    EXPECT_EQ(add.askedHosts, std::vector<std::string>{"hA"});
    // The 600 characters of desc are cut to 512.
    EXPECT_EQ(add.desc, std::string(512, 'd'));
    PeerPairs pairs = {{"pre", "/bin/hook"}, {"pretime", "-10"}, {"post", "/bin/hook"}};
    EXPECT_EQ(add.keyValues, pairs);
    EXPECT_EQ(got[4].header.opcode, BATCHD_RSV_REMOVE);
    std::string rmId;
    int32_t rmOpts = -1;
    ASSERT_TRUE(parseRmRsv(bodyPastAuth(got[4]), &rmId, &rmOpts));
    EXPECT_EQ(rmId, "alice#3");
    EXPECT_EQ(rmOpts, 0);
    ASSERT_TRUE(parseRmRsv(bodyPastAuth(got[5]), &rmId, &rmOpts));
    EXPECT_EQ(rmOpts, 5);
    EXPECT_EQ(got[6].header.opcode, BATCHD_RSV_MODIFY);
    PeerModRsv mod;
    ASSERT_TRUE(parseModRsv(bodyPastAuth(got[6]), &mod));
    EXPECT_EQ(mod.rsvId, "alice#3");
    EXPECT_EQ(mod.add.desc, "new");
    EXPECT_EQ(mod.add.options, RSV_OPT_DESC);
    EXPECT_EQ(got[7].header.opcode, BATCHD_RSV_INFO);
    EXPECT_EQ(got[11].header.opcode, BATCHD_RSV_POLICY);
    PeerInfoReq preq = infoReqOf(got[11]);
    // names has two entries but numNames was 1, so one is sent.
    EXPECT_EQ(preq.names, std::vector<std::string>{"p1"});
}

}  // namespace

// Policy records release everything they hold (the leak checker sees the
// rest), clear their pointers and take a second release or NULL.
TEST(RsvPolicies, ReleaseRoutines)
{
    struct rsrcRsvPolicy policy = {};
    policy.name = strdup("night");
    for (int k = 0; k < RSRC_RSV_POLICY_ITEM_LISTS; k++) {
        policy.numItems[k] = k;
        // Lists get room for two items and hold zero, one or two of them by index. List 0 has
        // storage but no items, and that storage must be released too.
        policy.items[k] = (struct rsrcRsvPolicyItem *)calloc(2, sizeof(struct rsrcRsvPolicyItem));
        for (int i = 0; i < k && i < 2; i++)
            policy.items[k][i].name = strdup("item");
        policy.numItems[k] = k < 2 ? k : 2;
    }
    // An unset list with a count is not walked.
    policy.numNames = 3;
    rsvPolicy_clearRsrcRsvPolicy(&policy);
    EXPECT_EQ(policy.name, nullptr);
    for (int k = 0; k < RSRC_RSV_POLICY_ITEM_LISTS; k++)
        EXPECT_EQ(policy.items[k], nullptr);
    policy.names = (char **)calloc(2, sizeof(char *));
    policy.names[0] = strdup("a");
    policy.names[1] = strdup("b");
    policy.numNames = 2;
    rsvPolicy_clearRsrcRsvPolicy(&policy);
    EXPECT_EQ(policy.names, nullptr);
    rsvPolicy_clearRsrcRsvPolicy(&policy);
    rsvPolicy_clearRsrcRsvPolicy(nullptr);

    struct rsvPolicyInfoEnt ent = {strdup("1"), strdup("2"), nullptr, strdup("4")};
    rsvPolicy_clearRsvPolicyInfo(&ent);
    EXPECT_EQ(ent.policyText1, nullptr);
    EXPECT_EQ(ent.policyText4, nullptr);
    rsvPolicy_clearRsvPolicyInfo(nullptr);
}
