// The guaranteed pool query against the master-daemon peer, whose replies
// are built by hand from the wire layout at each version and flag choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peers/batchd_peer.h"
#include "selfdesc_wire.h"
#include "transport_support.h"
#include "xdr_wire.h"
#include "zuk.xdrgpool.h"

using namespace peers;
using testsupport::expectInChild;
using transport::Conf;
using transport::portLine;

namespace {

// Two pools that all the queries share. P1 fills its lists and nested entries with distinct
// values, so a field read from the wrong place shows up. P2 has little more than a name, and that
// name comes out right only if the decoder consumed exactly the bytes of P1.
std::vector<PeerPool> twoPools()
{
    // Encoded once and kept for later calls. The entries are used by position: consumer, host, P1,
    // P2, so their order must match the indices below.
    static const std::vector<std::string> figures = selfdescBytes({
        {"extConInfo", "{\"slotUse\": 3, \"slotsLoanUse\": 9}"},
        {"extHostInfo", "{\"totalSlot\": 16, \"loanMemUse\": 5}"},
        {"extrainfo_gpoolent", "{\"admins\": \"adm\", \"memUsedByLoaning\": 4}"},
        {"extrainfo_gpoolent", "{}"},
    });
    PeerPool a;
    a.name = "P1";
    a.text2 = "desc";
    a.kind = 2;
    a.text3 = "slots";
    a.ints[5] = 6;
    PeerConsumer c;
    c.name = "sla1";
    c.ints[2] = 30;
    c.ints[3] = 40;
    c.ints[4] = 50;
    c.kvs = {{"allochosts", "hostA hostB"}};
    c.ext = figures[0];
    a.consumers = {c};
    a.text4 = "t4";
    a.text5 = "t5";
    a.list1 = {"l1a", "l1b"};
    a.int2 = 7;
    a.list2 = {"l2"};
    PeerPoolHost h;
    h.name = "hostA";
    h.ints[0] = 16;
    h.ext = figures[1];
    a.hosts = {h};
    a.list3 = {{"x", 1}, {"y", 2}};
    a.int4 = 8;
    a.extra = figures[2];
    PeerPool b;
    b.name = "P2";
    b.extra = figures[3];
    return {a, b};
}

PeerAnswer poolAnswer(int version, uint16_t flags, uint32_t reserved1)
{
    // Version, flags and reserved1 choose the layout of the body and are repeated in the header.
    // Both places must agree, as the client has to pick its decoding from the header.
    PeerAnswer a = codeAnswer(0, guarPoolBody(version, flags, reserved1, twoPools()));
    a.messages[0].version = (uint8_t)version;
    a.messages[0].flags = flags;
    a.messages[0].reserved1 = reserved1;
    return a;
}

}  // namespace

// The same pools are sent four times in different layouts. The replies are queued up front and
// used in order, so the queries below must keep the order of the pushes.
TEST(GuarPoolQuery, PoolsAtEachVersionAndFlagChoice)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(poolAnswer(34, 0x3, 0x6));
        peer.push(poolAnswer(34, 0, 0));
        peer.push(poolAnswer(33, 0x2, 0));
        peer.push(poolAnswer(24, 0x2, 0));
        // The port is known only once the peer exists, and the configuration must be in place
        // before the first query.
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();

        char name[] = "P1", empty[] = "";
        char *names[] = {name};
        // The count must match the names array. The further string is empty, not NULL, and still
        // takes its place in the request.
        struct guaranteedResourcePoolInfoReq req = {1, names, empty};
        struct guaranteedResourcePoolEnt *pools = NULL;
        int n = -1;
        ASSERT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), 0);
        ASSERT_EQ(n, 2);
        const struct guaranteedResourcePoolEnt &p = pools[0];
        EXPECT_STREQ(p.name, "P1");
        EXPECT_STREQ(p.poolText3, "slots");
        EXPECT_EQ(p.poolKind, 2);
        EXPECT_EQ(p.poolInts[5], 6);
        ASSERT_EQ(p.numConsumers, 1);
        EXPECT_EQ(p.consumers[0].conInts[4], 50);
        ASSERT_EQ(p.consumers[0].numkvs, 1);
        EXPECT_STREQ(p.consumers[0].kvs[0].val, "hostA hostB");
        EXPECT_EQ(p.consumers[0].extCon.slotsLoanUse, 9);
        EXPECT_STREQ(p.list1[1], "l1b");
        EXPECT_STREQ(p.list2[0], "l2");
        ASSERT_EQ(p.numHosts, 1);
        EXPECT_EQ(p.hosts[0].extHost.loanMemUse, 5);
        ASSERT_EQ(p.numList3, 2);
        EXPECT_STREQ(p.list3[1], "y");
        EXPECT_EQ(p.list3Ints[1], 2);
        EXPECT_EQ(p.poolInt4, 8);
        EXPECT_STREQ(p.extraInfo.admins, "adm");
        EXPECT_EQ(p.extraInfo.memUsedByLoaning, 4);
        EXPECT_STREQ(pools[1].name, "P2");
        // Released with the count it came with, before the next query overwrites the pointer;
        // otherwise this array would leak.
        zuk_freeGuaranteedResourcePoolEntArray(pools, n);

        // Version 34 without the flags: no pairs, no figures, no extra.
        ASSERT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), 0);
        EXPECT_EQ(pools[0].consumers[0].numkvs, 0);
        EXPECT_EQ(pools[0].consumers[0].extCon.slotsLoanUse, 0);
        EXPECT_EQ(pools[0].hosts[0].extHost.loanMemUse, 0);
        EXPECT_EQ(pools[0].extraInfo.admins, nullptr);
        // Still right with the optional parts left out, so the decoder skipped them without losing
        // its place in the body.
        EXPECT_EQ(pools[0].poolInt4, 8);
        zuk_freeGuaranteedResourcePoolEntArray(pools, n);

        // Version 33: hosts but no extra; version 24: no hosts, no third list.
        ASSERT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), 0);
        EXPECT_EQ(pools[0].numHosts, 1);
        EXPECT_EQ(pools[0].extraInfo.admins, nullptr);
        // The pairs arrive with flags 0x2 alone, so at this version they need neither 0x1 nor
        // reserved1.
        EXPECT_EQ(pools[0].consumers[0].numkvs, 1);
        zuk_freeGuaranteedResourcePoolEntArray(pools, n);
        ASSERT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), 0);
        EXPECT_EQ(pools[0].numHosts, 0);
        EXPECT_EQ(pools[0].hosts, nullptr);
        EXPECT_EQ(pools[0].numList3, 0);
        EXPECT_STREQ(pools[0].list2[0], "l2");
        zuk_freeGuaranteedResourcePoolEntArray(pools, n);

        // The request: the count, the names and the further string.
        auto reqs = peer.requests();
        ASSERT_EQ(reqs.size(), 4u);
        EXPECT_EQ(reqs[0].header.opcode, BATCHD_GUAR_POOL_INFO);
        PeerAuth auth;
        // The body begins with the authentication part, whose length depends on its content. Its
        // size is measured first so that the rest can be compared byte for byte.
        ASSERT_TRUE(parseAuth(reqs[0].body, &auth));
        Wire expect;
        expect.i(1).s("P1").s("");
        EXPECT_EQ(reqs[0].body.substr(auth.size), std::string(expect.bytes.begin(), expect.bytes.end()));
    });
}

// Separates three failures: arguments refused locally, an error code from the peer, and a reply
// that ends too early.
TEST(GuarPoolQuery, BadArgumentsAndErrorReplies)
{
    expectInChild([] {
        BatchdPeer peer;
        peer.push(codeAnswer(5));
        peer.push(codeAnswer(0, std::string("\0\0\0\2", 4)));   // two pools announced, none sent
        Conf conf(portLine("ZUK_KVD_PORT", peer.port()));
        conf.start();
        char empty[] = "";
        // Asking with no names is valid in itself, so the failures below come from the NULL
        // arguments or from the replies.
        struct guaranteedResourcePoolInfoReq req = {0, NULL, empty};
        struct guaranteedResourcePoolEnt *pools = NULL;
        int n = 0;
        EXPECT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, NULL), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        EXPECT_EQ(zuk_guaranteedResourcePoolInfo(NULL, &pools, &n), -1);
        EXPECT_EQ(zukerrno, ZUKE_BAD_ARG);
        // Nothing was sent for the bad arguments, so both queued replies are still there for the
        // calls below.
        EXPECT_EQ(peer.requests().size(), 0u);

        // A marker value: after an error reply the count must be untouched, and zukerrno holds the
        // peer's code.
        n = 77;
        EXPECT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), -1);
        EXPECT_EQ(zukerrno, 5);
        EXPECT_EQ(n, 77);
        EXPECT_EQ(zuk_guaranteedResourcePoolInfo(&req, &pools, &n), -1);
        EXPECT_EQ(zukerrno, ZUKE_XDR);
        // Nothing half built is handed out after a broken reply, so the caller has nothing to
        // free.
        EXPECT_EQ(pools, nullptr);
    });
}
